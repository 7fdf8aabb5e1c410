// The card's OpenGL path: the software card's descriptor with its drawing
// entries replaced by ones that draw on the GPU (OpenGL ES 2 through EGL,
// offscreen). The software card keeps the modes, the controls and the frame
// in memory, which the program's 2D passes draw into while it is locked.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/hw3d.h"

// Replaces the drawing entries of `d` (filled by the software card) with
// ones that draw through OpenGL. OpenGL itself is started at the first mode
// set; `report` is then told whether it started (`what` names the renderer)
// or not (`what` says why not, and the entries draw in software). A
// renderer that runs on the CPU (llvmpipe and the like) counts as not
// started, unless KRX_HW3D_SOFTGL=1 is in the environment. Off the window,
// a child process started here looks for a GPU first, so that OpenGL is
// loaded into this process only to be drawn through.
// 0, or -1 when `d` is missing.
int32_t gl_CardBind(_HW3D_DESCRIPTOR* d, void (*report)(bool gl, const char* what));
// Lets OpenGL go again (nothing when it was never bound).
void gl_CardRelease(void);
