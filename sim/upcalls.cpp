// The tables the rooms above the simulation hand down.
#include "base/life.h"
#include "sim/upcalls.h"

#include <cstring>

#include "sim/plane.h"

UpcallsProcess upcalls_Process;
LIFE_PROCESS_RECORD(upcalls_Process)

void sim_CockpitCallsSet(const SimCockpitCalls& calls) {
    sim_Cockpit = calls;
    if (calls.hooks) memcpy(plane_TypeKrx.cockpitHooks, calls.hooks, sizeof plane_TypeKrx.cockpitHooks);
    else memset(plane_TypeKrx.cockpitHooks, 0, sizeof plane_TypeKrx.cockpitHooks);
}

void sim_DebugCallsSet(const SimDebugCalls& calls) { sim_Debug = calls; }
void sim_MenuCallsSet(const SimMenuCalls& calls) { sim_Menu = calls; }
void sim_NetCallsSet(const SimNetCalls& calls) { sim_Net = calls; }
