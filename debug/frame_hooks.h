// The debug displays' passes handed down to the renderer's frame.
#pragma once

#include "render/render.h"

// The text lines the frame draws last in its overlay pass: the engine
// message block and the client's debug keys and command lines (the client
// lists them for each frame, con_NetDebugCalls).
void dbg_OverlayTexts(RenderTexts* out);

// Hands the renderer the debug passes and words (start-up,
// app_FrameHooksRegister).
void dbg_FrameHooksRegister(void);
