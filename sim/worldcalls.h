// The simulation's table for the world's level loads, handed down at
// start-up (world_SimCallsSet).
#pragma once
#include "world/upcalls.h"

WorldSimCalls sim_WorldCalls(void);
