// The tables the rooms above the network hand down.
#include "net/upcalls.h"

#include "base/life.h"

NetUpcallsProcess net_upcalls_Process;
LIFE_PROCESS_RECORD(net_upcalls_Process)

void net_CockpitCallsSet(const NetCockpitCalls& calls) { net_upcalls_Process.net_Cockpit = calls; }
void net_DebugCallsSet(const NetDebugCalls& calls) { net_upcalls_Process.net_Debug = calls; }
