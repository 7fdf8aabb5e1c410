// The console's table for the simulation (sim/upcalls.h): the bomb
// overlay's records (the switches the simulation reads are the registry's,
// base/cvar.h).
#include "debug/simcalls.h"

#include "debug/dbgobj.h"

SimDebugCalls con_SimDebugCalls(void) {
    SimDebugCalls c = {};
    c.bombDebugAdd = dbg_BombDebugAdd;
    c.bombDebugRemove = dbg_BombDebugRemove;
    c.bombPathAdd = dbg_BombPathAdd;
    c.bombPathRemove = dbg_BombPathRemove;
    return c;
}
