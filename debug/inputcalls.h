// The debug room's table for the input, handed down at start-up
// (input_DebugCallsSet).
#pragma once
#include "input/upcalls.h"

InputDebugCalls con_InputDebugCalls(void);
