// The tables the rooms above the network hand down.
#include "net/upcalls.h"

NetCockpitCalls net_Cockpit = {};
NetDebugCalls net_Debug = {};

void net_CockpitCallsSet(const NetCockpitCalls& calls) { net_Cockpit = calls; }
void net_DebugCallsSet(const NetDebugCalls& calls) { net_Debug = calls; }
