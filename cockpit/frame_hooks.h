// The cockpit's passes handed down to the renderer's frame, and its screen
// states' keys.
#pragma once

// Hands the renderer the cockpit's passes (start-up, app_FrameHooksRegister).
void cockpit_FrameHooksRegister(void);
// The open screen state's key routine: the client's own (the chat line's)
// or the cockpit's screen's, when it has one.
void cockpit_ScreenStateKeys(void);
