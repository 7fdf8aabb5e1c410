// The input room's records.
#include "input/input_state.h"

#include "base/life.h"

InputProcess input_Process;
LIFE_PROCESS_RECORD(input_Process)
InputScreen input_Screen;
// Registered for LIFE_SCREEN, the span app_StateEnterReset ends and begins at each state's enter.
LIFE_RECORD(LIFE_SCREEN, input_Screen)
InputClientLevel input_ClientLevel;
LIFE_RECORD(LIFE_CLIENT_LEVEL, input_ClientLevel)
