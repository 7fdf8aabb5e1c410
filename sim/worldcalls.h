// The simulation's table for the world, handed down at start-up
// (world_SimCallsSet).
#pragma once
#include "world/upcalls.h"

WorldSimCalls sim_WorldCalls(void);
