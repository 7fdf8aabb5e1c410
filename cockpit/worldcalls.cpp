// The cockpit's part of a level's load.
#include "cockpit/worldcalls.h"

#include "cockpit/avion.h"
#include "cockpit/tacmap.h"
#include "cockpit/vcursor.h"

WorldCockpitCalls cockpit_WorldCalls(void) {
    WorldCockpitCalls c = {};
    c.goalsLoad = tacmap_GoalsLoad;
    c.cursorsLoad = vcursor_Load;
    c.greenTableInit = avionkrx_InitGreenTable;
    return c;
}
