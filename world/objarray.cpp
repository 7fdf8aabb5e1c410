// Level object arrays.
#include "world/objarray.h"

#include <cstdio>
#include <cstring>

#include "base/life.h"
#include "world/gamemode.h"
#include "world/world_state.h"

namespace {

// The heap keeps the tag pointer, so each tag text has its own buffer for
// the life of the level (and the blocks may outlive it: the program's run).
struct ObjarrayProcess {
    struct {
        char player[64], ai[64], common[64], statics[64];
    } serverTags;
    struct {
        char object[64], player[64], common[64], statics[64], special[64];
    } clientTags;
    // What fx_Fields hands a record that carries no effect fields.
    EffectObjectFields spare;
};
ObjarrayProcess objarray_Process;
LIFE_PROCESS_RECORD(objarray_Process)

// The tags name the counts and sizes the game has always shown, whatever
// the native record size.
int32_t Make(DcbPool* pool, DcbPool* group, uint32_t count, uint32_t nativeSize, const char* format,
             uint32_t shownSize, char* tag, size_t tagSize) {
    snprintf(tag, tagSize, format, (long)count, (long)shownSize);
    return net_DcbPoolCreate(nativeSize, count, pool, group, tag);
}

}  // namespace

int32_t level_ServerArraysCreate(void) {
    LevelServerArrays* a = &world_ServerLevel.objarray.level_ServerArrays;
    auto& tags = objarray_Process.serverTags;
    memset(a, 0, sizeof *a);
    DcbPool* group = &a->player;
    int32_t rc = 0;
    rc |= Make(&a->player, group, LEVEL_SERVER_PLAYER_RECORDS, sizeof(_PLAYER_DCB),
               "_PLAYER_DCB [SERVER] array (%ldx%ld)", 306, tags.player, sizeof tags.player);
    rc |= Make(&a->ai, group, LEVEL_SERVER_AI_RECORDS, sizeof(_AI_DCB), "_AI_DCB [SERVER] array (%ldx%ld)", 338,
               tags.ai, sizeof tags.ai);
    rc |= Make(&a->common, group, LEVEL_SERVER_COMMON_RECORDS, sizeof(_COMMON_DCB),
               "_COMMON_DCB [SERVER] array (%ldx%ld)", 324, tags.common, sizeof tags.common);
    rc |= Make(&a->statics, group, LEVEL_SERVER_STATIC_RECORDS, sizeof(_STATIC_DCB),
               "_STATIC_DCB [SERVER] array (%ldx%ld)", 136, tags.statics, sizeof tags.statics);
    return rc ? -1 : 0;
}

int32_t level_ClientArraysCreate(void) {
    LevelClientArrays* a = &world_ClientLevel.objarray.level_ClientArrays;
    auto& tags = objarray_Process.clientTags;
    memset(a, 0, sizeof *a);
    memset(&world_ClientLevel.objarray.level_ClientObjectArray, 0, sizeof world_ClientLevel.objarray.level_ClientObjectArray);
    DcbPool* group = &a->player;
    int32_t rc = 0;
    rc |= Make(&world_ClientLevel.objarray.level_ClientObjectArray, group, LEVEL_CLIENT_OBJECT_RECORDS, sizeof(_CLIENT_DCB),
               "_CLIENT_DCB [CLIENT OBJECT] array (%ldx%ld)", 240, tags.object, sizeof tags.object);
    rc |= Make(&a->player, group, LEVEL_CLIENT_PLAYER_RECORDS, sizeof(_PLAYER_DCB),
               "_PLAYER_DCB [CLIENT AI] array (%ldx%ld)", 306, tags.player, sizeof tags.player);
    rc |= Make(&a->common, group, LEVEL_CLIENT_COMMON_RECORDS, sizeof(_COMMON_DCB),
               "_COMMON_DCB [CLIENT] array (%ldx%ld)", 324, tags.common, sizeof tags.common);
    rc |= Make(&a->special, group, LEVEL_CLIENT_SPECIAL_RECORDS, sizeof(_COMMON_DCB),
               "_COMMON_DCB [CLIENT SPECIAL] array (%ldx%ld)", 324, tags.special,
               sizeof tags.special);
    if (world_Process.level.level_GameMode.sharedProcess) {
        world_ClientLevel.objarray.level_ClientStaticArray = &world_ServerLevel.objarray.level_ServerArrays.statics;
    } else {
        rc |= Make(&a->statics, group, LEVEL_CLIENT_STATIC_RECORDS, sizeof(_STATIC_DCB),
                   "_STATIC_DCB [CLIENT] array (%ldx%ld)", 136, tags.statics, sizeof tags.statics);
        world_ClientLevel.objarray.level_ClientStaticArray = &a->statics;
    }
    return rc ? -1 : 0;
}

void level_ServerArraysForget(void) { world_ServerLevel.objarray = {}; }
LIFE_RESET(LIFE_SERVER_LEVEL, level_ServerArraysForget, "objarray")

EffectObjectFields* fx_Fields(ObjectRecord* object) {
    // Only records of the effect pools carry the fields; anything else
    // shares a spare so that a stray call corrupts nothing.
    EffectObjectFields& spare = objarray_Process.spare;
    if (!object) return &spare;
    const DcbPool* pool = object->pool;
    if (pool && pool != &world_ClientLevel.objarray.level_ClientArrays.common && pool != &world_ClientLevel.objarray.level_ClientArrays.special) return &spare;
    return &reinterpret_cast<_COMMON_DCB*>(object)->effect;
}

void level_ClientArraysForget(void) { world_ClientLevel.objarray = {}; }
LIFE_RESET(LIFE_CLIENT_LEVEL, level_ClientArraysForget, "objarray")
