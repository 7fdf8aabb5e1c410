// Level object arrays: the fixed pools of object records each half of the
// game makes late in its level load. They live in the level memory and go
// with it; nothing frees them one by one.
#pragma once
#include <cstdint>

#include "world/dcbpool.h"

// Record counts as the game has them.
constexpr uint32_t LEVEL_SERVER_PLAYER_RECORDS = 16;
constexpr uint32_t LEVEL_SERVER_AI_RECORDS = 500;
constexpr uint32_t LEVEL_SERVER_COMMON_RECORDS = 1000;
constexpr uint32_t LEVEL_SERVER_STATIC_RECORDS = 1000;
constexpr uint32_t LEVEL_CLIENT_OBJECT_RECORDS = 200;
constexpr uint32_t LEVEL_CLIENT_PLAYER_RECORDS = 2;
constexpr uint32_t LEVEL_CLIENT_COMMON_RECORDS = 700;
constexpr uint32_t LEVEL_CLIENT_STATIC_RECORDS = 700;
constexpr uint32_t LEVEL_CLIENT_SPECIAL_RECORDS = 8;

// The server's anchor block: every server pool's group is its player pool.
struct LevelServerArrays {
    DcbPool player;    // player aircraft
    DcbPool ai;        // AI units from the mission's placed objects
    DcbPool common;    // weapons, effects
    DcbPool statics;   // static objects
    bool operator==(const LevelServerArrays&) const = default;
};
// The client's anchor block: every client pool's group is its player pool.
struct LevelClientArrays {
    DcbPool player;    // the local aircraft records
    DcbPool common;    // client-side weapons and effects
    DcbPool statics;   // static objects; made only when no server shares the process
    DcbPool special;   // a small reserve of common records
    bool operator==(const LevelClientArrays&) const = default;
};

// The server's pools, for the server's level (level_ServerArraysForget
// clears them).
struct ObjarrayServerLevel {
    LevelServerArrays level_ServerArrays{};
    bool operator==(const ObjarrayServerLevel&) const = default;
};
// The client's pools, for the client's level (level_ClientArraysForget).
struct ObjarrayClientLevel {
    LevelClientArrays level_ClientArrays{};
    // Beside the client's anchor: copies of remote objects.
    DcbPool level_ClientObjectArray{};
    // The client's static pool: its own, or the server's when both halves
    // run in this process.
    DcbPool* level_ClientStaticArray = nullptr;
    bool operator==(const ObjarrayClientLevel&) const = default;
};

// Clears the server anchor and makes its four arrays in the current heap.
// 0, or -1 when one of them does not fit (that pool stays empty).
int32_t level_ServerArraysCreate(void);
// Clears the client anchor and makes the client's arrays; with the
// shared-process flag the client takes the server's static array.
int32_t level_ClientArraysCreate(void);
// The effect fields of a record of the client's effect pools (common and
// special; a record of no pool too): the effects' own access, which the
// simulation steps them with and the renderer draws them from. Any other
// record gets a spare.
EffectObjectFields* fx_Fields(ObjectRecord* object);

// Empties the anchors once their level memory is gone: a pool then hands out
// nothing until the next level makes it again.
void level_ServerArraysForget(void);
void level_ClientArraysForget(void);
