// The debug room's table for the input (input/upcalls.h): the console's
// lines and the time compression's setter.
#include "debug/inputcalls.h"

#include "debug/console.h"
#include "debug/timecomp.h"

InputDebugCalls con_InputDebugCalls(void) {
    InputDebugCalls c = {};
    c.print = con_PrintString;
    c.timeCompression = dbg_ShowValue;
    return c;
}
