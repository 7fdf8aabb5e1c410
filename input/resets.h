// The input state the state runner clears: every key, button and mouse
// state as a state is entered, the edges after each frame routine. Handed
// to the runner at start-up (app_RunnerResetsSet).
#pragma once

void app_StateEnterReset(void);
void app_FramePostReset(void);
