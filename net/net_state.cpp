// The room's records, one per span, each registered with its span.
#include "net/net_state.h"

#include "base/life.h"

constinit NetProcess net_Process;
LIFE_PROCESS_RECORD(net_Process)

constinit NetFlight net_Flight;
LIFE_RECORD(LIFE_FLIGHT, net_Flight)

constinit NetClientLevel net_ClientLevel;
LIFE_RECORD(LIFE_CLIENT_LEVEL, net_ClientLevel)
