// The debug displays' passes of the flight's frame (shell/flight_frame.cpp
// calls them in the frame's order).
#pragma once

#include "render/render.h"

// The text lines the frame draws last in its overlay pass: the engine
// message block and the client's debug keys and command lines, listed anew
// for each frame.
void dbg_OverlayTexts(RenderTexts* out);
// First in the screen pass: the overlay and readout frames.
void dbg_ScreenHead(void);
// Last in the screen pass: the object labels and the bomb display.
void dbg_ScreenTail(void);
