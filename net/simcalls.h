// The network's table for the simulation, handed down at start-up
// (sim_NetCallsSet).
#pragma once
#include "sim/upcalls.h"

SimNetCalls net_SimNetCalls(void);
