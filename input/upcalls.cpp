// The input's tables handed down from the rooms above (input/upcalls.h).
#include "input/upcalls.h"

#include "base/life.h"

InputUpcallsProcess input_upcalls_Process;
LIFE_PROCESS_RECORD(input_upcalls_Process)

void input_DebugCallsSet(const InputDebugCalls& calls) { input_upcalls_Process.input_Debug = calls; }
