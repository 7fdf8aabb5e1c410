// Fuzz target: arbitrary bytes as a client packet, parsed by a started server
// with a joined local slot (its aircraft, pools and world grid in place).
#include <cstdint>
#include <cstring>

#include "base/mem.h"
#include "net/server.h"
#include "net/net_state.h"
#include "sim/obj.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "world/objarray.h"
#include "world/terrain.h"
#include "world/world_state.h"

namespace {

// The joined slot's aircraft, rebuilt each run with 10 hit points and serial 3.
ObjectRecord g_aircraft;
// Serial 5 with the Hit callback; it heads both the server's object list and grid cell 0.
ObjectRecord g_target;
// Handed to the terrain level as its static heads; only cell 0 is filled, with the target.
ObjectRecord* g_heads[OBJ_GRID_SIZE * OBJ_GRID_SIZE];
// A heap mark taken after the server record exists, so each run's free from it leaves the record
// in place.
void* g_marker;

// Takes one hit point, so a hit that reaches the target's callback shows in its record.
void Hit(ObjectRecord* o) { o->hitPoints--; }

void Init(void) {
    mem_Process.mem_CurrentHeap = &mem_Process.mem_MainHeap;
    mem_HeapSizesSet(0x400000, 0x1000, 0x1000);
    mem_HeapInit();
    world_Process.level.level_GameMode = GameModeFlags{1, 0, 0, 0, 0};  // network rules: remote flags untrusted
    Server_RecordCreate();
    g_marker = mem_AllocEx(0, 4, "fuzz marker");
    world_Process.terrain.depth_Level.staticHeads = g_heads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        Init();
        ready = true;
    }
    // The pools are zeroed and created afresh each run, because the free from the marker at the
    // end of the run takes back their memory.
    memset(&world_ServerLevel.objarray.level_ServerArrays, 0, sizeof world_ServerLevel.objarray.level_ServerArrays);
    net_DcbPoolCreate(sizeof(_COMMON_DCB), 8, &world_ServerLevel.objarray.level_ServerArrays.player, nullptr, "player");
    net_DcbPoolCreate(sizeof(_COMMON_DCB), 8, &world_ServerLevel.objarray.level_ServerArrays.ai, &world_ServerLevel.objarray.level_ServerArrays.player, "ai");
    net_DcbPoolCreate(sizeof(_COMMON_DCB), 8, &world_ServerLevel.objarray.level_ServerArrays.common, &world_ServerLevel.objarray.level_ServerArrays.player, "common");

    // Every slot is cleared, then slot 0 alone is set up as remote player 7.
    memset(net_Flight.server.Server.player, 0, sizeof(PlayerSlot) * SERVER_PLAYERS);
    PlayerSlot* s = &net_Flight.server.Server.player[0];
    s->inUse = 1;
    s->remote = 1;
    s->netPlayerId = 7;
    g_aircraft = ObjectRecord{};
    g_aircraft.hitPoints = 10;
    g_aircraft.serial = 3;
    s->aircraft = &g_aircraft;
    g_target = ObjectRecord{};
    g_target.serial = 5;
    g_target.hit = Hit;
    g_target.position = FixWorldPos{0x100, 0, 0x200};
    g_heads[0] = &g_target;
    // The object list runs from the target to the aircraft and ends there.
    net_Flight.server.Server.objects = &g_target;
    g_aircraft.next = nullptr;
    g_target.next = &g_aircraft;

    Server_ParsePacket(data, size, 0);
    // The same bytes again: now as a repeat of the previous packet.
    Server_ParsePacket(data, size, 0);
    Server_PlayersStep();

    // Frees what the run allocated, then sets a fresh marker for the next run.
    mem_FreeFrom(g_marker);
    g_marker = mem_AllocEx(0, 4, "fuzz marker");
    return 0;
}
