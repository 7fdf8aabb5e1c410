// The world's tables handed down.
#include "shell/worldcalls.h"

#include "cockpit/worldcalls.h"
#include "net/worldcalls.h"
#include "render/worldcalls.h"
#include "sim/worldcalls.h"

// Passes the tables returned by the render, sim, net and cockpit modules to the matching world
// setters, one call each.
void app_WorldCallsSet(void) {
    world_RenderCallsSet(render_WorldCalls());
    world_SimCallsSet(sim_WorldCalls());
    world_NetCallsSet(net_WorldCalls());
    world_CockpitCallsSet(cockpit_WorldCalls());
}
