// The renderer's frame and view handed what they need of the rooms above
// the renderer, in one place.
#pragma once

// The flight model's, the client's, the cockpit's and the debug displays'
// tables and screens (start-up, app_WinMainBody; the tests as start-up
// does, and clear frame_hooks_Process after).
void app_FrameHooksRegister(void);
