// The flight's table for the input (input/upcalls.h): the key actions that
// set the view's, the cockpit's and the network's state, and what the
// input's frame poll reads of them; handed down at start-up
// (input_FlightCallsSet).
#pragma once
#include "input/upcalls.h"

InputFlightCalls cockpit_InputFlightCalls(void);
