// The input's tables handed down.
#include "shell/inputcalls.h"

#include "cockpit/inputcalls.h"
#include "debug/inputcalls.h"

void app_InputCallsSet(void) {
    input_FlightCallsSet(cockpit_InputFlightCalls());
    input_DebugCallsSet(con_InputDebugCalls());
}
