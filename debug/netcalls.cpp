// The console's table for the network (net/upcalls.h): the console's and
// the cheats' commands, the debug text, keys and paths and the bomb
// recording.
#include "debug/netcalls.h"

#include "base/cvar.h"
#include "debug/cheat.h"
#include "debug/console.h"
#include "debug/dbgobj.h"
#include "debug/dbgtext.h"
#include "debug/debug_state.h"
#include "input/ekey.h"
#include "net/client.h"

namespace {

// Paths of the server's kind (the client's are CLIENT_DEBUG_PATHS).
constexpr int32_t SERVER_PATHS = 1;

void KeysTake(void) {
    if (debug_Process.dbgobj.dbg_DebugKeyTextShown)
        while (uint32_t key = ekey_EventPop()) dbg_VirtualKeyAdd(key);
}

void PathPoint(int32_t kind, int32_t key, uint32_t colour, const FixWorldPos* point) {
    DbgDebugObject* path = dbg_DebugObjectFind(kind, key);
    // A full store makes no path and takes no point.
    if (!path) path = dbg_DebugObjectCreate(kind, key, colour);
    if (path) dbg_DebugObjectAddCoord(path, point);
}

void PathRemove(int32_t kind, int32_t key) {
    if (DbgDebugObject* path = dbg_DebugObjectFind(kind, key)) dbg_DebugObjectDestroy(path);
}

void ClientPathAdd(uint32_t serial, const FixWorldPos* point) {
    if (debug_Process.dbgobj.dbg_DebugObjectsShown) PathPoint(CLIENT_DEBUG_PATHS, (int32_t)serial, debug_Process.dbgobj.dbg_DebugColour, point);
}
void ClientPathRemove(uint32_t serial) { PathRemove(CLIENT_DEBUG_PATHS, (int32_t)serial); }
void ServerPathPoint(uint32_t key, uint32_t colour, const FixWorldPos* point) {
    PathPoint(SERVER_PATHS, (int32_t)key, colour, point);
}
void ServerPathRemove(uint32_t key) { PathRemove(SERVER_PATHS, (int32_t)key); }

void BombDebugStart(void) {
    if (cvar_Get(CVAR_BOMB_OVERLAY)) dbg_BombDebugOn();
}

}  // namespace

NetDebugCalls con_NetDebugCalls(void) {
    NetDebugCalls c = {};
    c.consoleCommand = con_Execute;
    c.cheatCommand = cheat_Command;
    c.textLineAdd = dbg_TextLineAdd;
    c.keysTake = KeysTake;
    c.keysClear = dbg_VirtualKeysClear;
    c.clientPathAdd = ClientPathAdd;
    c.clientPathRemove = ClientPathRemove;
    c.serverPathPoint = ServerPathPoint;
    c.serverPathRemove = ServerPathRemove;
    c.bombDebugStart = BombDebugStart;
    c.bombDebugStop = dbg_BombDebugOff;
    c.textReset = dbg_TextReset;
    return c;
}
