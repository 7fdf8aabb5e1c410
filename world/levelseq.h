// The level's tables of both halves: the server's per-placed record, type
// and start-point tables, the client's lists; the pools made free again at
// a restart; whether a placed record is made at the level's start. The
// server's set-up that fills them is the network's (net/levelplace.h).
#pragma once
#include <cstdint>

#include "base/fix.h"

struct DcbPool;
struct ObjectRecord;

constexpr int32_t LEVEL_PLACED_MAX = 1000;   // per-placed table entries
constexpr int32_t LEVEL_PLAYER_STARTS = 128;
constexpr int32_t LEVEL_TYPES = 256;          // object type indices (a byte)

// Category bytes of the per-placed table.
constexpr uint8_t LEVEL_CATEGORY_PLAYER_START = 2;
constexpr uint8_t LEVEL_CATEGORY_AI = 4;
constexpr uint8_t LEVEL_CATEGORY_SPECIAL_AI = 8;
constexpr uint8_t LEVEL_CATEGORY_NOTHING = 16;

struct LevelPlacedEntry {
    uint8_t created;    // 1 for a static object
    uint8_t typeIndex;
    uint8_t instance;   // per-type instance number
    uint8_t category;   // LEVEL_CATEGORY_*
    const void* model;  // the model of a static or AI object
    int32_t value;      // player starts: the player slot + 1
    bool operator==(const LevelPlacedEntry&) const = default;
};

struct LevelPlayerStart {
    FixWorldPos position;   // x, 0, z
    int32_t heading;        // 25-bit angle
    uint16_t objectNumber;
    const uint8_t* record;  // the placed record, null for none
    ObjectRecord* object;   // the player object
    int32_t placedIndex;    // of the record in the mission
    const uint8_t* startItems;  // the side's start group, null for none
    uint32_t startItemCount;
    bool operator==(const LevelPlayerStart&) const = default;
};

// The server half's per-level tables (cleared at every start and stop).
struct LevelServerTables {
    LevelPlacedEntry placed[LEVEL_PLACED_MAX];
    ObjectRecord* typeLast[LEVEL_TYPES];
    int32_t typeCount[LEVEL_TYPES];
    int32_t typeStarts[LEVEL_TYPES];
    LevelPlayerStart starts[LEVEL_PLAYER_STARTS];
    int32_t startCount;
    ObjectRecord* playerObjects[LEVEL_PLAYER_STARTS];
    ObjectRecord* newestPlayer;
    ObjectRecord* objectList;   // the server object list
    ObjectRecord** staticList;  // "Level.static_list", one entry a placed object
    int32_t staticCount;
    bool operator==(const LevelServerTables&) const = default;
};
// The client half's.
struct LevelClientTables {
    ObjectRecord* objectList;
    ObjectRecord* staticList;
    int32_t staticCount;
    bool operator==(const LevelClientTables&) const = default;
};
// Hit points of static objects by hit class 0..9.
extern const int16_t level_StaticHitPoints[10];

// For the program's run.
struct LevelseqProcess {
    // Raised at every server start and replay.
    uint32_t level_Counter = 0;
    // The type the game set-up excludes outside single player (-1: none).
    int32_t level_ExcludedType = -1;
};
// The server half's tables, for the flight: a client of a later game in
// this process finds none of them.
struct LevelseqFlight {
    LevelServerTables level_ServerTables{};
    bool operator==(const LevelseqFlight&) const = default;
};
// The client half's, for the client's level.
struct LevelseqClientLevel {
    LevelClientTables level_ClientTables{};
    // The client's 1176- and 20-byte state blocks.
    uint8_t level_ClientState[1176]{};
    uint8_t level_ClientState2[20]{};
    bool operator==(const LevelseqClientLevel&) const = default;
};

void level_TablesClear(void);
void level_RandomWarmUp(void);
// Every record of the pool free again, chained in address order.
void level_PoolRechain(DcbPool* pool);
// The depth sorter's per-patch heads and stamps cleared.
void level_WorkTablesClear(void);
void level_ClientPoolReset(void);
// 1 when the placed record (76 bytes) would be created now, 0 when its
// mission-state test fails, 2 when it was destroyed before.
int32_t level_ObjectMarkQuery(const uint8_t* placed);
struct OrfPlaced;
int32_t level_PlacedMark(const OrfPlaced& p);
