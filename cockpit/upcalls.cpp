// The tables the rooms above the cockpit hand down (cockpit/upcalls.h).
#include "cockpit/upcalls.h"

CockpitDebugCalls cockpit_Debug = {};
CockpitMenuCalls cockpit_Menu = {};

void cockpit_DebugCallsSet(const CockpitDebugCalls& calls) { cockpit_Debug = calls; }
void cockpit_MenuCallsSet(const CockpitMenuCalls& calls) { cockpit_Menu = calls; }
