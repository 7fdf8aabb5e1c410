// The level's tables of both halves, the pools made free again, and whether
// a placed record is made at the level's start.
#include "world/levelseq.h"

#include <cstring>

#include "base/life.h"
#include "base/math.h"
#include "base/mem.h"
#include "base/runner.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/model.h"
#include "world/objarray.h"
#include "world/orf.h"
#include "world/terrain.h"
#include "world/world_state.h"

// Hit points by hit class 0..9. The values do not rise with the class (class 4 has more than class
// 5, class 6 has none), so a class number is not a rank.
const int16_t level_StaticHitPoints[10] = {128, 256, 512, 1024, 16384, 4096, 0, 2048, 8192, 24576};

namespace {

// Value-initialising the whole levelseq member drops every server table pointer, count and start
// entry of the flight at once.
void ServerTablesForget(void) { world_Flight.levelseq = {}; }
LIFE_RESET(LIFE_FLIGHT, ServerTablesForget, "levelseq")
void ClientTablesForget(void) { world_ClientLevel.levelseq = {}; }
LIFE_RESET(LIFE_CLIENT_LEVEL, ClientTablesForget, "levelseq")

}  // namespace

// Walks the pool's records at a stride of pool->size and clears each one's links. It chains them
// through freeLink in address order: freeHead gets the lowest record and the last record's
// freeLink stays null. For example, count 3 and size 240 gives offsets 0 → 240 → 480 → null. A
// null pool, no memory or a zero count leaves the pool as it is, freeHead included.
void level_PoolRechain(DcbPool* pool) {
    if (!pool || !pool->memory || pool->count == 0) return;
    auto* base = static_cast<uint8_t*>(pool->memory);
    ObjectRecord* prev = nullptr;
    for (uint32_t i = 0; i < pool->count; i++) {
        // Widening before the multiply keeps index times size from wrapping in 32 bits.
        auto* r = reinterpret_cast<ObjectRecord*>(base + static_cast<size_t>(i) * pool->size);
        r->freeLink = nullptr;
        r->pendingLink = nullptr;
        r->pending = 0;
        r->next = r->prev = nullptr;
        if (prev) prev->freeLink = r;
        else pool->freeHead = r;
        prev = r;
    }
    // After every record's pending bits and links are cleared, nothing can still be on either
    // pending list.
    pool->pendingAdd = pool->pendingRemove = nullptr;
}

// Each table is checked on its own, so a table that was never allocated is skipped while the
// others are still cleared.
void level_WorkTablesClear(void) {
    if (world_Process.terrain.depth_Level.staticHeads) memset(world_Process.terrain.depth_Level.staticHeads, 0, TERRAIN_PATCHES * sizeof(ObjectRecord*));
    if (world_Process.terrain.depth_Level.dynamicHeads) memset(world_Process.terrain.depth_Level.dynamicHeads, 0, TERRAIN_PATCHES * sizeof(ObjectRecord*));
    if (world_Process.terrain.depth_Level.patchStamps) memset(world_Process.terrain.depth_Level.patchStamps, 0, TERRAIN_PATCHES * sizeof(uint32_t));
    if (world_Process.terrain.depth_Level.dynamicStamps) memset(world_Process.terrain.depth_Level.dynamicStamps, 0, TERRAIN_PATCHES * sizeof(uint32_t));
}

// The state test is checked first, so a failed test answers 0 even for a destroyed record. A
// serial at or beyond the destroyed table counts as never destroyed.
int32_t level_PlacedMark(const OrfPlaced& p) {
    if (p.stateTest) {
        // An index beyond the table fails the test.
        if (p.stateIndex >= LEVEL_STATE_TABLE_SIZE) return 0;
        // The state flags sit in the same array, right after the destroyed flags.
        bool set = world_Process.level.level_MissionOptions[LEVEL_DESTROYED_TABLE_SIZE + p.stateIndex] != 0;
        if (set != (p.stateWanted != 0)) return 0;
    }
    if (p.serial < LEVEL_DESTROYED_TABLE_SIZE && world_Process.level.level_MissionOptions[p.serial]) return 2;
    return 1;
}

// Only the table members are reset; the client's state blocks beside them are kept.
void level_TablesClear(void) {
    world_Flight.levelseq.level_ServerTables = {};
    world_ClientLevel.levelseq.level_ClientTables = {};
}

// Makes 0..127 draws from the clock's low seven bits; a clock of 0x1234 gives 0x34, which is 52
// draws.
void level_RandomWarmUp(void) {
    uint32_t n = static_cast<uint32_t>(app_ClockRead() & 127);
    for (uint32_t i = 0; i < n; i++) math_Random();
}

// The pointer must land exactly on the start of a record inside the mission's placed array; any
// other pointer answers 0, the same as a failed state test. An offset of 2 × ORF_PLACED_SIZE reads
// index 2.
int32_t level_ObjectMarkQuery(const uint8_t* placed) {
    if (!placed || !world_ServerLevel.level.level_Mission) return 0;
    const uint8_t* base = world_ServerLevel.level.level_Mission->placed.records;
    // Comparing before the subtraction keeps the offset from going negative.
    if (!base || placed < base) return 0;
    size_t offset = static_cast<size_t>(placed - base);
    if (offset % ORF_PLACED_SIZE || offset / ORF_PLACED_SIZE >= world_ServerLevel.level.level_Mission->placed.count) return 0;
    OrfPlaced p;
    if (!orf_PlacedGet(world_ServerLevel.level.level_Mission, static_cast<uint32_t>(offset / ORF_PLACED_SIZE), &p)) return 0;
    return level_PlacedMark(p);
}

void level_ClientPoolReset(void) {
    level_PoolRechain(&world_ClientLevel.objarray.level_ClientObjectArray);
    level_PoolRechain(&world_ClientLevel.objarray.level_ClientArrays.common);
    level_PoolRechain(&world_ClientLevel.objarray.level_ClientArrays.special);
    // With the shared-process flag the static pool is the server's, so neither it nor the depth
    // tables are touched from here.
    if (!world_Process.level.level_GameMode.sharedProcess) {
        level_WorkTablesClear();
        level_PoolRechain(world_ClientLevel.objarray.level_ClientStaticArray);
    }
    // Only the object list is dropped; staticList and staticCount keep their values.
    world_ClientLevel.levelseq.level_ClientTables.objectList = nullptr;
}

