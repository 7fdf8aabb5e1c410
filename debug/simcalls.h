// The console's table for the simulation, handed down at start-up
// (sim_DebugCallsSet).
#pragma once
#include "sim/upcalls.h"

SimDebugCalls con_SimDebugCalls(void);
