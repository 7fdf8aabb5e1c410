// The cockpit's passes and screens handed down to the renderer's frame.
#pragma once

// Hands the renderer the cockpit's passes and registers its screen states
// (start-up, app_FrameHooksRegister).
void cockpit_FrameHooksRegister(void);
