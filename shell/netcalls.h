// The tables the rooms above the network fill for it (net/upcalls.h):
// handed down at start-up (app_WinMainBody), and by the tests that run the
// client or the server without it.
#pragma once

void app_NetCallsSet(void);
