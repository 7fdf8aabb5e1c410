// The front end's table for the simulation, handed down at start-up
// (sim_MenuCallsSet).
#pragma once
#include "sim/upcalls.h"

SimMenuCalls mnu_SimMenuCalls(void);
