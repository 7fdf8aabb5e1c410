// The world room's records.
#include "world/world_state.h"

#include "base/life.h"

// Each record is followed by its LIFE macro; world_Process, kept for the program's run, names no
// span.
WorldProcess world_Process;
LIFE_PROCESS_RECORD(world_Process)
WorldFlight world_Flight;
LIFE_RECORD(LIFE_FLIGHT, world_Flight)
WorldServerLevel world_ServerLevel;
LIFE_RECORD(LIFE_SERVER_LEVEL, world_ServerLevel)
WorldClientLevel world_ClientLevel;
LIFE_RECORD(LIFE_CLIENT_LEVEL, world_ClientLevel)
