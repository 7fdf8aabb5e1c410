// The debug room's table for the input (input/upcalls.h): the console's
// lines and the time compression keys.
#include "debug/inputcalls.h"

#include "debug/console.h"
#include "debug/timecomp.h"

namespace {

// Between 1 and the fast factor.
void TimeCompressionToggle(void) {
    if (dbg_TimeCompression == 1)
        dbg_ShowValue(dbg_FastMode ? 12 : 6);
    else
        dbg_ShowValue(1);
}

}  // namespace

InputDebugCalls con_InputDebugCalls(void) {
    InputDebugCalls c = {};
    c.print = con_PrintString;
    c.timeCompression = dbg_ShowValue;
    c.timeCompressionToggle = TimeCompressionToggle;
    return c;
}
