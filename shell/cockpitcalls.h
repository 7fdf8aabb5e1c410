// The tables the rooms above the cockpit fill for it (cockpit/upcalls.h):
// handed down at start-up (app_WinMainBody), and by the tests that run the
// cockpit without it.
#pragma once

void app_CockpitCallsSet(void);
