// The input's tables handed down.
#include "shell/inputcalls.h"

#include "debug/inputcalls.h"

void app_InputCallsSet(void) {
    input_DebugCallsSet(con_InputDebugCalls());
}
