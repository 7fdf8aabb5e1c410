// The client's in-game screen states: the overlay that owns the screen and
// the keys (the menus, the chat line, the pages, the ejection's keys). The
// client keeps the table, the open screen and the one before it, and hands
// the frame the open one to draw (RenderFrameInput); the entry's type and
// the screens' numbers are the renderer's (render/render.h). The table and
// its setter keep the renderer's prefix of their names.
#pragma once
#include <cstdint>

#include "render/render.h"

// The screens' flags, and the routines the rooms that own the screens
// register at start-up (Client_ScreenStateRoutinesSet).
extern ScreenStateEntry render_ScreenStateTable[RENDER_SCREEN_STATES];
// The open screen state, null while none is; the one before it.
extern const ScreenStateEntry* Client_ScreenStateCurrent;
extern const ScreenStateEntry* Client_ScreenStatePrevious;

// Previous = current; current = entry n (1..13; other numbers change
// nothing); clears the goals-page and keys-page toggles.
void render_ScreenStateSet(int32_t n);
// Back to the screen state before the open one.
void Client_ScreenStateBack(void);
// The open screen state's flags, -1 when there is none.
int32_t Client_ScreenStateFlags(void);
// The open screen state's key routine, when it has one.
void Client_ScreenStateKeys(void);

// Sets the draw and key routines of screen state n (1..13), keeping its
// flags; the rooms that own the screens register them at start-up.
void Client_ScreenStateRoutinesSet(int32_t n, void (*draw)(void), void (*keys)(void));

// Closes the full-screen map, when it is open, and the screen open over it.
void Client_MapClose(void);
// Closes the map when the view switched mode since view_Words.switches was
// `switches`: run straight after a call into the view that may switch.
void Client_MapCloseOnSwitch(uint32_t switches);
