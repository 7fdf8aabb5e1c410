// The simulation's tables handed down.
#include "shell/simcalls.h"

#include "cockpit/simcalls.h"
#include "debug/simcalls.h"
#include "menu/simcalls.h"
#include "net/simcalls.h"

// Hands the simulation the tables it calls upward through, each one taken from the network,
// cockpit, debug or menu module.
void app_SimCallsSet(void) {
    sim_NetCallsSet(net_SimNetCalls());
    sim_CockpitCallsSet(avion_SimCockpitCalls());
    sim_DebugCallsSet(con_SimDebugCalls());
    sim_MenuCallsSet(mnu_SimMenuCalls());
}
