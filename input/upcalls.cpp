// The input's tables handed down from the rooms above (input/upcalls.h).
#include "input/upcalls.h"

InputFlightCalls input_Flight = {};
InputDebugCalls input_Debug = {};

void input_FlightCallsSet(const InputFlightCalls& calls) { input_Flight = calls; }
void input_DebugCallsSet(const InputDebugCalls& calls) { input_Debug = calls; }
