// The cockpit's tables handed down.
#include "shell/cockpitcalls.h"

#include "debug/cockpitcalls.h"
#include "menu/result.h"

void app_CockpitCallsSet(void) {
    cockpit_DebugCallsSet(dbg_CockpitDebugCalls());
    cockpit_MenuCallsSet(mnu_CockpitMenuCalls());
}
