// The flight model's part of the renderer's view.
#pragma once

// Hands the renderer where the flight keeps the player's last launch
// (start-up, app_FrameHooksRegister).
void sim_FrameHooksRegister(void);
