// The SDL display's side of the pointer: where a point of the main window
// falls in the frame last shown there.
#pragma once
#include <cstdint>

// Brings a pointer position of the window `windowId` (SDL's window points)
// to the pixel of the last frame drawn in the display's window: the bars
// around a scaled frame fall on its nearest edge. Positions in any other
// window, or before a frame was shown, are left as they are.
void sdl_DisplayWindowToFrame(uint32_t windowId, int32_t* x, int32_t* y);
