// The simulation's records, one per span, and their registration.
#include "sim/sim_state.h"

#include "base/life.h"

SimProcess sim_Process;
LIFE_PROCESS_RECORD(sim_Process)

SimFlight sim_Flight;
LIFE_RECORD(LIFE_FLIGHT, sim_Flight)

SimServerLevel sim_ServerLevel;
LIFE_RECORD(LIFE_SERVER_LEVEL, sim_ServerLevel)

SimClientLevel sim_ClientLevel;
LIFE_RECORD(LIFE_CLIENT_LEVEL, sim_ClientLevel)
