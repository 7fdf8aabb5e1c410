// The client's in-game screen states and the full-screen tactical map.
#include "net/client_screen.h"

#include "input/instate.h"
#include "net/chat.h"
#include "net/net_state.h"
#include "render/frame_hooks.h"
#include "render/view.h"

// The screen states the input's actions request are the table's numbers.
static_assert((int)INPUT_SCREEN_ABORT_MENU == (int)RENDER_SCREEN_COMMAND_MENU);
static_assert((int)INPUT_SCREEN_WINGMAN == (int)RENDER_SCREEN_WING_MENU);
static_assert((int)INPUT_SCREEN_CHAT == (int)RENDER_SCREEN_CHAT);
static_assert((int)INPUT_SCREEN_PAUSE == (int)RENDER_SCREEN_PAUSE);
static_assert((int)INPUT_SCREEN_PLAYER_NAMES == (int)RENDER_SCREEN_SCORES);
static_assert((int)INPUT_SCREEN_TACTICAL_MAP == (int)RENDER_SCREEN_MAP_PAN);

void render_ScreenStateSet(int32_t n) {
    // Only 1..13 name a screen; anything else would point off the table.
    if (n < 1 || n >= RENDER_SCREEN_STATES) return;
    net_Process.client_screen.Client_ScreenStatePrevious = net_Process.client_screen.Client_ScreenStateCurrent;
    net_Process.client_screen.Client_ScreenStateCurrent = &net_Process.client_screen.render_ScreenStateTable[n];
    frame_hooks_Flight.tacmap_GoalsShown = 0;
    frame_hooks_Flight.tacmap_KeysShown = 0;
}

void Client_ScreenStateBack(void) {
    net_Process.client_screen.Client_ScreenStateCurrent = net_Process.client_screen.Client_ScreenStatePrevious;
}

int32_t Client_ScreenStateFlags(void) {
    // The top bit is dropped so that an open screen's flags are never -1,
    // which says no screen is open.
    constexpr uint32_t kFlagsShown = 0x7FFFFFFFu;
    const ScreenStateEntry* st = net_Process.client_screen.Client_ScreenStateCurrent;
    return st ? (int32_t)(st->flags & kFlagsShown) : -1;
}

int32_t Client_ScreenStateNumber(const ScreenStateEntry* entry) {
    for (int32_t n = 1; n < RENDER_SCREEN_STATES; n++)
        if (entry == &net_Process.client_screen.render_ScreenStateTable[n]) return n;
    return 0;
}

void Client_MapClose(void) {
    if (!frame_hooks_Flight.tacmap_Shown) return;
    frame_hooks_Flight.tacmap_Shown = 0;
    net_Process.client_screen.Client_ScreenStateCurrent = nullptr;
}

void Client_MapCloseOnSwitch(uint32_t switches) {
    if (view_Process.view_Words.switches != switches) Client_MapClose();
}
