// The tables the rooms above the simulation hand down.
#include "base/life.h"
#include "sim/upcalls.h"

#include "sim/plane.h"
#include "sim/sim_state.h"

// The hook table is copied onto the player's aircraft type, and empty hooks are used when the
// pointer is null. Handing down an empty table therefore clears those hooks too.
void sim_CockpitCallsSet(const SimCockpitCalls& calls) {
    sim_Process.upcalls.sim_Cockpit = calls;
    sim_Process.plane.plane_TypeKrx.cockpitHooks = calls.hooks ? *calls.hooks : PlaneCockpitHooks{};
}

void sim_DebugCallsSet(const SimDebugCalls& calls) { sim_Process.upcalls.sim_Debug = calls; }
void sim_MenuCallsSet(const SimMenuCalls& calls) { sim_Process.upcalls.sim_Menu = calls; }
void sim_NetCallsSet(const SimNetCalls& calls) { sim_Process.upcalls.sim_Net = calls; }

// Each returns null until the network hands down the matching routine.
ObjectRecord* sim_PlayerObject(void) { return sim_Process.upcalls.sim_Net.playerObject ? sim_Process.upcalls.sim_Net.playerObject() : nullptr; }
ObjectRecord* sim_PacketObjects(void) { return sim_Process.upcalls.sim_Net.packetObjects ? sim_Process.upcalls.sim_Net.packetObjects() : nullptr; }
ObjectRecord* sim_KnownObjects(void) { return sim_Process.upcalls.sim_Net.knownObjects ? sim_Process.upcalls.sim_Net.knownObjects() : nullptr; }
