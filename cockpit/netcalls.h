// The cockpit's table for the network, handed down at start-up
// (net_CockpitCallsSet).
#pragma once
#include "net/upcalls.h"

NetCockpitCalls cockpit_NetCalls(void);
