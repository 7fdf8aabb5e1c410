// The tables the rooms above the simulation hand down.
#include "sim/upcalls.h"

#include <cstring>

#include "sim/plane.h"

SimCockpitCalls sim_Cockpit = {};
SimDebugCalls sim_Debug = {};
SimMenuCalls sim_Menu = {};
SimNetCalls sim_Net = {};

void sim_CockpitCallsSet(const SimCockpitCalls& calls) {
    sim_Cockpit = calls;
    if (calls.hooks) memcpy(plane_TypeKrx.cockpitHooks, calls.hooks, sizeof plane_TypeKrx.cockpitHooks);
    else memset(plane_TypeKrx.cockpitHooks, 0, sizeof plane_TypeKrx.cockpitHooks);
}

void sim_DebugCallsSet(const SimDebugCalls& calls) { sim_Debug = calls; }
void sim_MenuCallsSet(const SimMenuCalls& calls) { sim_Menu = calls; }
void sim_NetCallsSet(const SimNetCalls& calls) { sim_Net = calls; }
