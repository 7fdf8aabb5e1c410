// Developer option bits.
#include "debug/dbgopt.h"

#include "base/life.h"

DbgoptProcess dbgopt_Process;
LIFE_PROCESS_RECORD(dbgopt_Process)
