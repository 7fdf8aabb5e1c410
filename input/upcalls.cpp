// The input's tables handed down from the rooms above (input/upcalls.h).
#include "input/upcalls.h"

#include "input/input_state.h"

void input_DebugCallsSet(const InputDebugCalls& calls) { input_Process.upcalls.input_Debug = calls; }
