// The flight model's and the object pools' part of the renderer's frame and
// view.
#pragma once

// Hands the renderer the aircraft's hooks, the object services and where
// the flight keeps the player's aircraft (start-up, app_FrameHooksRegister).
void sim_FrameHooksRegister(void);
