// The card's OpenGL path: the software card's descriptor with its drawing
// entries replaced by ones that draw on the GPU (OpenGL ES 2 through EGL,
// offscreen). The software card keeps the modes, the controls and the frame
// in memory, which the program's 2D passes draw into while it is locked.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/hw3d.h"

// Initialises OpenGL and replaces the drawing entries of `d` (filled by the
// software card). 0: the card draws through OpenGL, `what` names the
// renderer; -1: nothing changed, `what` says why not.
int32_t gl_CardBind(_HW3D_DESCRIPTOR* d, char* what, size_t whatSize);
// Lets OpenGL go again (nothing when it was never bound).
void gl_CardRelease(void);
