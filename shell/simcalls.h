// The tables the rooms above the simulation fill for it (sim/upcalls.h):
// handed down at start-up (app_WinMainBody), and by the tests that run the
// simulation without it.
#pragma once

void app_SimCallsSet(void);
