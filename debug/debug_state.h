// The debug room's state: one record per span, whose members are the
// records of the room's modules (docs/architecture.md, "Module state and
// its lifetimes"). Code names each module's record and member through the
// room's record (debug_ClientLevel.dbgobj.dbg_DebugObjectHead). The module headers
// define the records' types; the sources that read a record include this.
#pragma once

#include "debug/cheat.h"
#include "debug/console.h"
#include "debug/dbgmono.h"
#include "debug/dbgobj.h"
#include "debug/dbgopt.h"
#include "debug/dbgoverlay.h"
#include "debug/dbgreadout.h"
#include "debug/dbgtext.h"
#include "net/net_state.h"

// The program's run: the console, the cheats, the overlays, the readouts
// and the debug keys are set anew where they are used.
struct DebugProcess {
    CheatProcess cheat;
    DebugConsoleProcess console;
    DbgmonoProcess dbgmono;
    DbgobjProcess dbgobj;
    DbgobjLabelsProcess dbgobj_labels;
    DbgoptProcess dbgopt;
    DbgoverlayProcess dbgoverlay;
    DbgreadoutProcess dbgreadout;
};
extern DebugProcess debug_Process;

// The client's level: the debug paths of the objects and the debug text's
// ring, cleared where the client level ends.
struct DebugClientLevel {
    DbgobjClientLevel dbgobj;
    DbgtextClientLevel dbgtext;
    bool operator==(const DebugClientLevel&) const = default;
};
extern DebugClientLevel debug_ClientLevel;
