// The tables the rooms above the input fill for it (input/upcalls.h): handed
// down at start-up (app_WinMainBody), and by the tests that run the input
// without it.
#pragma once

void app_InputCallsSet(void);
