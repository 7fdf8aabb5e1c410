// The input's tables handed down from the rooms above (input/upcalls.h).
#include "input/upcalls.h"

#include "input/input_state.h"

void input_DebugCallsSet(const InputDebugCalls& calls) { input_upcalls_Process.input_Debug = calls; }
