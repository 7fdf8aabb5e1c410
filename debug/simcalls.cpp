// The console's table for the simulation (sim/upcalls.h): the switches of
// the toggle block and the bomb overlay's records.
#include "debug/simcalls.h"

#include "debug/console.h"
#include "debug/dbgobj.h"

namespace {

int32_t UnlimitedStores(void) { return con_UnlimitedStores; }
int32_t NoCollision(void) { return con_ToggleBlock[CON_CHEAT_FLAG3]; }

}  // namespace

SimDebugCalls con_SimDebugCalls(void) {
    SimDebugCalls c = {};
    c.noCrash = con_NoCrash;
    c.unlimitedStores = UnlimitedStores;
    c.noCollision = NoCollision;
    c.bombDebugAdd = dbg_BombDebugAdd;
    c.bombDebugRemove = dbg_BombDebugRemove;
    c.bombPathAdd = dbg_BombPathAdd;
    c.bombPathRemove = dbg_BombPathRemove;
    return c;
}
