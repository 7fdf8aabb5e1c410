// The debug room's state: one record per span, whose members are the
// records of the room's modules (docs/architecture.md, "Module state and
// its lifetimes"). Each module's record keeps its name as a reference to its
// member, and the names other rooms read follow it. The module headers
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

inline CheatProcess& cheat_Process = debug_Process.cheat;
// The cheat state byte: 1 unlimited stores, 2 no damage. It is the byte of
// player flags that every player data carries to the server.
inline uint8_t& cheat_StateByte = net_Process.client.Client_PlayerFlags;
inline DebugConsoleProcess& debug_console_Process = debug_Process.console;
inline DbgmonoProcess& dbgmono_Process = debug_Process.dbgmono;
inline DbgobjProcess& dbgobj_Process = debug_Process.dbgobj;
inline int32_t& dbg_DebugKeyTextShown = dbgobj_Process.dbg_DebugKeyTextShown;
inline DbgobjLabelsProcess& dbgobj_labels_Process = debug_Process.dbgobj_labels;
inline DbgoptProcess& dbgopt_Process = debug_Process.dbgopt;
inline int32_t& dbg_OptionBits = dbgopt_Process.dbg_OptionBits;
inline DbgoverlayProcess& dbgoverlay_Process = debug_Process.dbgoverlay;
inline DbgreadoutProcess& dbgreadout_Process = debug_Process.dbgreadout;

// The client's level: the debug paths of the objects and the debug text's
// ring, cleared where the client level ends.
struct DebugClientLevel {
    DbgobjClientLevel dbgobj;
    DbgtextClientLevel dbgtext;
    bool operator==(const DebugClientLevel&) const = default;
};
extern DebugClientLevel debug_ClientLevel;

inline DbgobjClientLevel& dbgobj_ClientLevel = debug_ClientLevel.dbgobj;
inline DbgtextClientLevel& dbgtext_ClientLevel = debug_ClientLevel.dbgtext;
