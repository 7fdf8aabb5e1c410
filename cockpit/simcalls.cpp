// The cockpit's table for the simulation (sim/upcalls.h): the aircraft's
// cockpit hooks, the displays' keys and steps, the warning cues and the
// mission's goals.
#include "cockpit/simcalls.h"

#include "cockpit/avion.h"
#include "cockpit/avion_cue.h"
#include "cockpit/mfd.h"
#include "cockpit/tacmap.h"

SimCockpitCalls avion_SimCockpitCalls(void) {
    SimCockpitCalls c = {};
    c.hooks = &avion_CockpitHookTable;
    c.storePagesSetup = mfd_StorePagesSetup;
    c.pagesReset = mfd_PagesReset;
    c.gameKey = mfd_GameKey;
    c.controlsStep = mfd_ControlsStep;
    c.warningCuesUpdate = avion_WarningCuesUpdate;
    c.subModeFollowWeapon = mfd_SubModeFollowWeapon;
    c.hookReset = avion_HookResetCall;
    return c;
}
