// The console's table for the network, handed down at start-up
// (net_DebugCallsSet).
#pragma once
#include "net/upcalls.h"

NetDebugCalls con_NetDebugCalls(void);
