// The network's tables handed down.
#include "shell/netcalls.h"

#include "cockpit/netcalls.h"
#include "debug/netcalls.h"

void app_NetCallsSet(void) {
    net_CockpitCallsSet(cockpit_NetCalls());
    net_DebugCallsSet(con_NetDebugCalls());
}
