// The cockpit's table for the world's level loads, handed down at start-up
// (world_CockpitCallsSet).
#pragma once
#include "world/upcalls.h"

WorldCockpitCalls cockpit_WorldCalls(void);
