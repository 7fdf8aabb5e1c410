// The tables the rooms above the network hand down.
#include "net/upcalls.h"
#include "net/net_state.h"

void net_CockpitCallsSet(const NetCockpitCalls& calls) { net_Process.upcalls.net_Cockpit = calls; }
void net_DebugCallsSet(const NetDebugCalls& calls) { net_Process.upcalls.net_Debug = calls; }
