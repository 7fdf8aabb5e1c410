// The tables the rooms above the cockpit hand down (cockpit/upcalls.h).
#include "cockpit/upcalls.h"

#include "base/life.h"

CockpitUpcallsProcess cockpit_upcalls_Process;
LIFE_PROCESS_RECORD(cockpit_upcalls_Process)

void cockpit_DebugCallsSet(const CockpitDebugCalls& calls) { cockpit_upcalls_Process.cockpit_Debug = calls; }
void cockpit_MenuCallsSet(const CockpitMenuCalls& calls) { cockpit_upcalls_Process.cockpit_Menu = calls; }
