// The room's records, one per span, each registered with its span.
#include "debug/debug_state.h"

#include "base/life.h"

constinit DebugProcess debug_Process;
LIFE_PROCESS_RECORD(debug_Process)

constinit DebugClientLevel debug_ClientLevel;
LIFE_RECORD(LIFE_CLIENT_LEVEL, debug_ClientLevel)
