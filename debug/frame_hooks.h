// The debug displays' passes handed down to the renderer's frame.
#pragma once

// Hands the renderer the debug passes and words (start-up,
// app_FrameHooksRegister).
void dbg_FrameHooksRegister(void);
