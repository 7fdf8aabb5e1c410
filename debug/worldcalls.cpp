// The console's part of a level's load.
#include "debug/worldcalls.h"

#include "debug/console.h"

WorldDebugCalls con_WorldCalls(void) {
    WorldDebugCalls c = {};
    c.levelToggles = con_LevelToggles;
    return c;
}
