// The client's in-game screen states: the overlay that owns the screen and
// the keys (the menus, the chat line, the pages, the ejection's keys). The
// client keeps the table, the open screen and the one before it, and hands
// the frame the open one to draw (RenderFrameInput); the entry's type and
// the screens' numbers are the renderer's (render/render.h). The table and
// its setter keep the renderer's prefix of their names.
#pragma once
#include <cstdint>

#include "render/render.h"

// The screens' state, of the program's run: the binding of a player object
// and the screens' own keys put the open one back.
struct ClientScreenProcess {
    // The screens' flags, and the routines of the client's own screen (the
    // chat line); the cockpit's screens are drawn and keyed by the cockpit.
    ScreenStateEntry render_ScreenStateTable[RENDER_SCREEN_STATES]{};
    // The open screen state, null while none is; the one before it.
    const ScreenStateEntry* Client_ScreenStateCurrent = nullptr;
    const ScreenStateEntry* Client_ScreenStatePrevious = nullptr;
};
extern ClientScreenProcess client_screen_Process;

// Names kept for the rooms that still read them by name.
inline ScreenStateEntry (&render_ScreenStateTable)[RENDER_SCREEN_STATES] =
    client_screen_Process.render_ScreenStateTable;
inline const ScreenStateEntry*& Client_ScreenStateCurrent = client_screen_Process.Client_ScreenStateCurrent;
inline const ScreenStateEntry*& Client_ScreenStatePrevious = client_screen_Process.Client_ScreenStatePrevious;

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
// Closes the map when the view switched mode since view_Words.switches was
// `switches`: run straight after a call into the view that may switch.
void Client_MapCloseOnSwitch(uint32_t switches);
