// The server's world made from the mission's placed records: static
// objects, player start points and AI units, registered on the server's
// lists, and the units linked to their groups.
#include "net/levelplace.h"

#include <cstring>

#include "base/mem.h"
#include "net/rules.h"
#include "sim/ai.h"
#include "world/dcbpool.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/pose.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "sim/weapon.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/levelseq.h"
#include "world/model.h"
#include "world/objarray.h"
#include "world/orf.h"
#include "world/world_state.h"

namespace {

// Bits 2 and 3 of an object's flag byte: its capture-the-flag team.
constexpr uint8_t LEVEL_TEAM_BITS = 0x0C;

// The model of a placed record: its index counts from the first level slot.
_PAK_HEADER* PlacedModel(const OrfPlaced& p, int32_t* slot) {
    // The model index counts from the level's first slot: with firstLevelSlot 40 and modelIndex 3
    // the slot is 43.
    int32_t s = world_Flight.level.level_Models.firstLevelSlot + p.modelIndex;
    // A slot outside the table gives a null model and slot 0, so the caller's slot is always set.
    if (s < 0 || s >= LEVEL_MODEL_SLOTS) {
        *slot = 0;
        return nullptr;
    }
    *slot = s;
    return world_Flight.level.level_Models.pak[s];
}

// Makes the static object at the record's x and z, fills the record's placed entry and numbers the
// object within its type. If obj_StaticCreate fails, it returns null and leaves the entry and
// counts untouched.
ObjectRecord* StaticMake(int32_t index, const OrfPlaced& p) {
    LevelServerTables* t = &world_Flight.levelseq.level_ServerTables;
    int32_t slot = 0;
    _PAK_HEADER* model = PlacedModel(p, &slot);
    ObjectRecord* o = obj_StaticCreate(p.x, p.z, model, 0);
    if (!o) return nullptr;
    // The heading is shifted left 17 and kept to 25 bits: heading 2 becomes 0x40000.
    o->angles.heading = static_cast<int32_t>((static_cast<uint32_t>(p.heading) << 17) & 0x1FFFFFF);
    o->position.y = static_cast<uint32_t>(p.height);
    o->modelSlot = static_cast<uint16_t>(slot);
    LevelPlacedEntry* e = &t->placed[index];
    e->created = 1;
    e->typeIndex = p.type;
    // The instance is the type's count before this object, so the first of a type gets 0 and the
    // second 1, truncated to a byte.
    e->instance = static_cast<uint8_t>(t->typeCount[p.type]);
    e->category = p.category;
    e->model = model;
    o->typeIndex = p.type;
    o->instance = e->instance;
    t->typeCount[p.type]++;
    // The record's category flags are the object's category bits; the team
    // bits of the second side byte are its flags before it joins the lists,
    // as the player target list admits only objects flagged 0x04.
    o->category = p.categoryFlags;
    o->flags = static_cast<uint8_t>(o->flags | (p.sides[1] & LEVEL_TEAM_BITS));
    // Kind 3 objects are the landing places the touchdown test looks for.
    if (p.kind == 3) o->category = static_cast<uint8_t>(o->category | OBJ_CATEGORY_LANDING);
    obj_CategoryListsAdd(o);
    o->missionObject = p.objectNumber;
    o->side = p.sides[0];
    int16_t hp = level_StaticHitPoints[0];
    // Kind 3 gets no hit points. Kind 2 takes its hit class's entry, with classes 10 and above
    // falling back to entry 0. Every other kind takes entry 0.
    if (p.kind == 3) hp = 0;
    else if (p.kind == 2) hp = level_StaticHitPoints[p.hitClass < 10 ? p.hitClass : 0];
    o->hitPoints = hp;
    o->hitPointsMax = hp;
    if (RulesRecord* r = rules_Current(); r && r->countObject) r->countObject(o);
    // The list has one pointer per mission record, so it cannot overrun. Without a list the object
    // is made but not recorded.
    if (t->staticList) t->staticList[t->staticCount++] = o;
    return o;
}

// Stores a start point under the record's player slot; the object is made later by
// level_PlayerObjectCreate from this entry. startCount counts records, so two records with the
// same slot count twice while the later one's point remains.
void PlayerStart(int32_t index, const OrfPlaced& p, const uint8_t* record) {
    LevelServerTables* t = &world_Flight.levelseq.level_ServerTables;
    // Only 128 start slots exist.
    if (p.playerSlot >= LEVEL_PLAYER_STARTS) return;
    t->startCount++;
    LevelPlayerStart* s = &t->starts[p.playerSlot];
    s->position = FixWorldPos{p.x, 0, p.z};
    s->heading = static_cast<int32_t>((static_cast<uint32_t>(p.heading) << 17) & 0x1FFFFFF);
    s->objectNumber = p.objectNumber;
    s->record = record;
    s->placedIndex = index;
    LevelPlacedEntry* e = &t->placed[index];
    e->category = LEVEL_CATEGORY_PLAYER_START;
    e->typeIndex = p.type;
    t->typeStarts[p.type]++;
    // value is the slot plus one: slot 5 stores 6.
    e->value = p.playerSlot + 1;
}

// Kind 2 units are built by StaticMake, which also lists them as statics; other units come from
// the server's AI pool. An empty pool drops the record with no placed entry.
void AiUnit(int32_t index, const OrfPlaced& p, const uint8_t* record, bool special) {
    LevelServerTables* t = &world_Flight.levelseq.level_ServerTables;
    ObjectRecord* o = nullptr;
    int32_t slot = 0;
    _PAK_HEADER* model = PlacedModel(p, &slot);
    if (p.kind == 2) {
        o = StaticMake(index, p);
    } else {
        o = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.ai);
        if (!o) return;
        o->position = FixWorldPos{p.x, static_cast<uint32_t>(p.height), p.z};
        o->angles = FixAngles{static_cast<int32_t>((static_cast<uint32_t>(p.heading) << 17) & 0x1FFFFFF), 0, 0};
        o->modelSlot = static_cast<uint16_t>(slot);
        o->model = model;
        o->drawKind = OBJ_DRAW_OBJECT;
        model_PoseBind(o);
        o->typeIndex = p.type;
    }
    if (!o) return;
    // Special units take side 4 and others 8, replacing the side StaticMake set.
    o->side = special ? 4 : 8;
    // The flags are rebuilt from the record, so team bits that StaticMake set are not kept.
    o->flags = static_cast<uint8_t>(p.categoryFlags | ((p.options & 1) ? OBJ_FLAG_STARTED_AIRBORNE : 0) |
                                    (special ? OBJ_FLAG_WINGMAN : 0));
    o->missionObject = p.objectNumber;
    ai_InitObjectByKind(o, record);
    LevelPlacedEntry* e = &t->placed[index];
    e->category = special ? LEVEL_CATEGORY_SPECIAL_AI : LEVEL_CATEGORY_AI;
    e->typeIndex = p.type;
    e->model = model;
    // With option bit 2 set, the unit goes only on its type list: it is not on the object list, is
    // not counted, and is not moved to a start place.
    if (!(p.options & 2)) {
        level_ObjectRegister(o);
    } else {
        obj_TypeListPush(o);
    }
    obj_LabelAdd(o);
}

}  // namespace

void level_PlacedObjectsWalk(void) {
    LevelServerTables* t = &world_Flight.levelseq.level_ServerTables;
    // The tables are cleared even when no mission is loaded; the walk then ends with empty tables
    // and no static list.
    memset(t->placed, 0, sizeof t->placed);
    memset(t->typeCount, 0, sizeof t->typeCount);
    memset(t->typeLast, 0, sizeof t->typeLast);
    memset(t->typeStarts, 0, sizeof t->typeStarts);
    t->startCount = 0;
    t->staticCount = 0;
    t->staticList = nullptr;
    obj_ListsReset();
    if (!world_ServerLevel.level.level_Mission) return;
    uint32_t count = world_ServerLevel.level.level_Mission->placed.count;
    t->staticList = static_cast<ObjectRecord**>(
        mem_AllocEx(static_cast<uint32_t>((count ? count : 1) * sizeof(ObjectRecord*)), 4, "Level.static_list"));
    // The per-placed table has 1000 entries: records beyond it are not made.
    if (count > static_cast<uint32_t>(LEVEL_PLACED_MAX)) count = LEVEL_PLACED_MAX;
    for (uint32_t i = 0; i < count; i++) {
        OrfPlaced p;
        if (!orf_PlacedGet(world_ServerLevel.level.level_Mission, i, &p)) continue;
        const uint8_t* record = world_ServerLevel.level.level_Mission->placed.records + i * ORF_PLACED_SIZE;
        // Outside single player, kind-0 records of the excluded type are skipped unless category
        // flag bit 2 is set.
        if (!world_Process.level.level_GameMode.singlePlayer && !(p.categoryFlags & 2) && p.kind == 0 &&
            static_cast<int32_t>(p.type) == world_Process.levelseq.level_ExcludedType)
            continue;
        // Mark 0 skips the record. Mark 2 posts a trigger event carrying the record's object
        // number instead of making anything; other marks go on.
        int32_t mark = level_PlacedMark(p);
        if (mark == 0) continue;
        if (mark == 2) {
            sim_ServerLevel.trig.trig_Event = TriggerEvent{};
            sim_ServerLevel.trig.trig_Event.type = 0;
            sim_ServerLevel.trig.trig_Event.id = p.objectNumber;
            sim_ServerLevel.trig.trig_Event.code = 11;
            sim_ServerLevel.trig.trig_Event.argument = 0;
            trig_PostEvent();
            continue;
        }
        // Non-dynamic records become static objects whatever their category.
        if (p.dynamic == 0) {
            StaticMake(static_cast<int32_t>(i), p);
            continue;
        }
        switch (p.category) {
        case LEVEL_CATEGORY_PLAYER_START: PlayerStart(static_cast<int32_t>(i), p, record); break;
        case LEVEL_CATEGORY_AI: AiUnit(static_cast<int32_t>(i), p, record, false); break;
        case LEVEL_CATEGORY_SPECIAL_AI: AiUnit(static_cast<int32_t>(i), p, record, true); break;
        // Dynamic records of any other category make nothing.
        default: break;
        }
    }
    obj_LevelLog();
}

// The object becomes its type's last and is counted, so its typeIndex must be within the type
// tables.
void level_ObjectRegister(ObjectRecord* object) {
    if (!object) return;
    LevelServerTables* t = &world_Flight.levelseq.level_ServerTables;
    net_ObjectListLink(&t->objectList, object);
    obj_TypeListPush(object);
    t->typeLast[object->typeIndex] = object;
    t->typeCount[object->typeIndex]++;
    plane_PlaceAtLevelStart(object);
}

void level_AiGroupsLink(void) {
    ai_LinkWaygroups();
    ai_AttachNearbyUnits();
    ai_SaveGroupCounters();
}

// The placed walk comes after the trigger reset and the AI data clear, so the events it posts and
// the units it initialises follow them. The group link needs those units made first. Mission
// options are zeroed only outside single player.
void level_ServerSetUp(void) {
    level_RandomWarmUp();
    obj_ClearLabelCache();
    if (!world_Process.level.level_GameMode.singlePlayer) memset(world_Process.level.level_MissionOptions, 0, sizeof world_Process.level.level_MissionOptions);
    ai_ClearModuleData();
    trig_Reset();
    level_PlacedObjectsWalk();
    level_AiGroupsLink();
    weapon_DecoyListsReset();
}

