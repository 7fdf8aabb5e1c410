// In-game screen states, the one-shot key actions and the renderer's user
// message relay.
#include <cstring>

#include "base/app.h"
#include "input/instate.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "render/screenshot.h"
#include "render/view.h"
#include "sound/sample_release.h"

// The screen states the input's actions request are the table's numbers.
static_assert((int)INPUT_SCREEN_ABORT_MENU == (int)RENDER_SCREEN_COMMAND_MENU);
static_assert((int)INPUT_SCREEN_WINGMAN == (int)RENDER_SCREEN_WING_MENU);
static_assert((int)INPUT_SCREEN_CHAT == (int)RENDER_SCREEN_CHAT);
static_assert((int)INPUT_SCREEN_PAUSE == (int)RENDER_SCREEN_PAUSE);
static_assert((int)INPUT_SCREEN_PLAYER_NAMES == (int)RENDER_SCREEN_SCORES);
static_assert((int)INPUT_SCREEN_TACTICAL_MAP == (int)RENDER_SCREEN_MAP_PAN);

// The screens' flags; their routines are registered by the rooms that own
// the screens (the cockpit's menus, pages and the ejection's keys, the
// client's chat line).
ScreenStateEntry render_ScreenStateTable[RENDER_SCREEN_STATES] = {
    {nullptr, nullptr, 0},
    {nullptr, nullptr, 1},          // 1 command menu
    {nullptr, nullptr, 0},          // 2 wingman menu
    {nullptr, nullptr, 0},          // 3 chat line
    {nullptr, nullptr, 1},          // 4 debriefing
    {nullptr, nullptr, 1},          // 5 ejection
    {nullptr, nullptr, 3},          // 6 pause page
    {nullptr, nullptr, 0},          // 7 aircraft choice
    {nullptr, nullptr, 0},          // 8 player list
    {nullptr, nullptr, 0},          // 9 message repeater
    {nullptr, nullptr, 0},          // 10 result page
    {nullptr, nullptr, 0},          // 11 result scores
    {nullptr, nullptr, 0},          // 12 score page
    {nullptr, nullptr, 0xC},        // 13 map panning
};

void render_ScreenStateRoutinesSet(int32_t n, void (*draw)(void), void (*keys)(void)) {
    if (n < 1 || n >= RENDER_SCREEN_STATES) return;
    render_ScreenStateTable[n].draw = draw;
    render_ScreenStateTable[n].keys = keys;
}
const ScreenStateEntry* render_ScreenStateCurrent = nullptr;
const ScreenStateEntry* render_ScreenStatePrevious = nullptr;

void render_ScreenStateSet(int32_t n) {
    // Only 1..13 name a screen; anything else would point off the table.
    if (n < 1 || n >= RENDER_SCREEN_STATES) return;
    render_ScreenStatePrevious = render_ScreenStateCurrent;
    render_ScreenStateCurrent = &render_ScreenStateTable[n];
    tacmap_GoalsShown = 0;
    tacmap_KeysShown = 0;
}

void render_ScreenStateSetC(int32_t n) { render_ScreenStateSet(n); }

void (*const render_KeyActionTable[RENDER_KEY_ACTIONS])(void) = {
    nullptr, nullptr, render_Screenshot, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

void render_UserMessageRelay(int32_t value) {
    if (value == -1) return;
    if ((uint32_t)value & 0x80000000u)
        app_PostRendererMessage((int32_t)((uint32_t)value & 0x7FFFFFFFu));
    else
        vid_PostDeferredCall(value);
}

void render_UserMessageHookInstall(void) { app_UserMessageHook = render_UserMessageRelay; }

void render_UserMessageEventPost(uint16_t value) {
    if (render_CockpitHooks.userEvent) render_CockpitHooks.userEvent(value);
}
