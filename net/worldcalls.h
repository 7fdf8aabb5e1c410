// The network's table for the world (world/upcalls.h), handed down at
// start-up (world_NetCallsSet).
#pragma once
#include "world/upcalls.h"

WorldNetCalls net_WorldCalls(void);
