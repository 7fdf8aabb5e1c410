// The cockpit's table for the simulation, handed down at start-up
// (sim_CockpitCallsSet).
#pragma once
#include "sim/upcalls.h"

SimCockpitCalls avion_SimCockpitCalls(void);
