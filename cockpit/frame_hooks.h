// The cockpit's passes handed down to the renderer's frame, and its screens
// registered in the client's table.
#pragma once

// Hands the renderer the cockpit's passes and registers its screen states
// with the client (start-up, app_FrameHooksRegister).
void cockpit_FrameHooksRegister(void);
