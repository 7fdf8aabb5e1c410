// The console's table for the world's level loads, handed down at start-up
// (world_DebugCallsSet).
#pragma once
#include "world/upcalls.h"

WorldDebugCalls con_WorldCalls(void);
