// The tables the rooms above the world hand down.
#include "world/upcalls.h"

// Every entry starts null, so the world does nothing for a room whose table is never handed down.
WorldRenderCalls world_Render = {};
WorldSimCalls world_Sim = {};
WorldNetCalls world_Net = {};
WorldCockpitCalls world_Cockpit = {};

// Each setter copies the whole table, replacing any earlier one.
void world_RenderCallsSet(const WorldRenderCalls& calls) { world_Render = calls; }
void world_SimCallsSet(const WorldSimCalls& calls) { world_Sim = calls; }
void world_NetCallsSet(const WorldNetCalls& calls) { world_Net = calls; }
void world_CockpitCallsSet(const WorldCockpitCalls& calls) { world_Cockpit = calls; }
