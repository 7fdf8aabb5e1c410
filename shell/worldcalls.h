// The tables the rooms above the world fill for it (world/upcalls.h):
// handed down at start-up (app_WinMainBody), and by the tests that load a
// level or a mission without it.
#pragma once

void app_WorldCallsSet(void);
