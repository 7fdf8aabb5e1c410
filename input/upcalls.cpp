// The input's tables handed down from the rooms above (input/upcalls.h).
#include "input/upcalls.h"

InputDebugCalls input_Debug = {};

void input_DebugCallsSet(const InputDebugCalls& calls) { input_Debug = calls; }
