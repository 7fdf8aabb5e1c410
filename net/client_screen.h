// The client's in-game screen states: the overlay that owns the screen and
// the keys (the menus, the chat line, the pages, the ejection's keys). The
// client keeps the table, the open screen and the one before it, and hands
// the frame the open one to draw (RenderFrameInput); the entry's type and
// the screens' numbers are the renderer's (render/render.h). The table and
// its setter keep the renderer's prefix of their names.
#pragma once
#include <cstdint>

#include "net/chat.h"
#include "render/render.h"

// The screens' state, of the program's run: the binding of a player object
// and the screens' own keys put the open one back.
struct ClientScreenProcess {
    // The screens' flags, and the routines of the client's own screen (the
    // chat line); the cockpit's screens are drawn and keyed by the cockpit,
    // by the open entry (cockpit/frame_hooks.h).
    ScreenStateEntry render_ScreenStateTable[RENDER_SCREEN_STATES] = {
        {nullptr, nullptr, 0},
        {nullptr, nullptr, RENDER_SCREEN_FLAG_MODAL},  // 1 command menu
        {nullptr, nullptr, 0},                         // 2 wingman menu
        {chat_LineDraw, chat_LineKeys, 0},             // 3 chat line
        {nullptr, nullptr, RENDER_SCREEN_FLAG_MODAL},  // 4 debriefing
        {nullptr, nullptr, RENDER_SCREEN_FLAG_MODAL},  // 5 ejection
        {nullptr, nullptr, RENDER_SCREEN_FLAG_MODAL | RENDER_SCREEN_FLAG_FLIGHT_HAT},  // 6 pause page
        {nullptr, nullptr, 0},  // 7 aircraft choice
        {nullptr, nullptr, 0},  // 8 player list
        {nullptr, nullptr, 0},  // 9 message repeater
        {nullptr, nullptr, 0},  // 10 result page
        {nullptr, nullptr, 0},  // 11 result scores
        {nullptr, nullptr, 0},  // 12 score page
        {nullptr, nullptr, RENDER_SCREEN_FLAG_KEYS_EACH_FRAME | RENDER_SCREEN_FLAG_MAP},  // 13 map panning
    };
    // The open screen state, null while none is; the one before it.
    const ScreenStateEntry* Client_ScreenStateCurrent = nullptr;
    const ScreenStateEntry* Client_ScreenStatePrevious = nullptr;
};

// Previous = current; current = entry n (1..13; other numbers change
// nothing); clears the goals-page and keys-page toggles.
void render_ScreenStateSet(int32_t n);
// Back to the screen state before the open one.
void Client_ScreenStateBack(void);
// The open screen state's flags, -1 when there is none.
int32_t Client_ScreenStateFlags(void);
// The number (1..13) of an entry of the table; 0 for any other pointer.
int32_t Client_ScreenStateNumber(const ScreenStateEntry* entry);

// Closes the full-screen map, when it is open, and the screen open over it.
void Client_MapClose(void);
// Closes the map when the view switched mode since view_Process.view_Words.switches was
// `switches`: run straight after a call into the view that may switch.
void Client_MapCloseOnSwitch(uint32_t switches);
