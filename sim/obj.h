// Object records (world/objrec.h): every thing in the simulated world is one, taken from one
// of the level's record pools (world/dcbpool.h). The common header is shared by
// the simulation, the AI and the renderer; AI units extend it. Static objects
// live in the world cell grid; the category lists give fast access to the
// objects of one kind. Main thread only.
//
// The AI command programs address the fields by the byte offsets the
// compiled missions were made with: obj_FieldTable maps each such offset to
// the native field (docs/formats.md, "Object record fields").
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/fix.h"
#include "world/objgeom.h"
#include "world/objrec.h"

// Category lists, in the order of the flag bits below; each drops what does
// not fit. Filled only on the side that simulates the world.
constexpr int32_t OBJ_CATEGORY_LISTS = 6;
constexpr uint8_t OBJ_CATEGORY_01 = 0x01;
constexpr uint8_t OBJ_CATEGORY_AI_PROGRAM = 0x02;   // a ground unit that runs an AI program
constexpr uint8_t OBJ_CATEGORY_PLAYER_TARGET = 0x04;
constexpr uint8_t OBJ_CATEGORY_LANDING = 0x08;      // landing places
constexpr uint8_t OBJ_CATEGORY_10 = 0x10;
constexpr uint8_t OBJ_CATEGORY_20 = 0x20;
constexpr uint8_t OBJ_CATEGORY_40 = 0x40;
struct ObjCategoryList {
    uint8_t bit;
    int32_t capacity;
    int32_t count;
    ObjectRecord* items[256];
    bool operator==(const ObjCategoryList&) const = default;
};

// The client's static objects, in creation order.
constexpr int32_t OBJ_CLIENT_STATICS = 1000;

// Level start, before the static objects are created: empties the category
// lists and the client's static list (its count: the client level's end
// clears the list whole).
void obj_ListsReset(void);
// Writes the simulation log's "level" line: the static objects and the
// count of each category list.
void obj_LevelLog(void);

// Mission start: the label module's state and the label table.
void obj_ClearLabelCache(void);

// A static object at (x, z) in world units with the model; the low byte of
// the type word is its draw flags, the high byte its flags. Taken from the
// client's static pool when this process runs a client, else from the
// server's; null when the pool is empty (the caller skips the object).
ObjectRecord* obj_StaticCreate(uint32_t x, uint32_t z, _PAK_HEADER* model, uint32_t typeWord);
// Pushes the object on its grid cell, gives it the static damage routine and
// adds it to the category lists.
void obj_CellListPush(ObjectRecord* object);
// Adds the object to the category lists its category flags select.
void obj_CategoryListsAdd(ObjectRecord* object);

// Effect records: from the common pool with the source's position, direction
// and attitude; from the first or the second effect pool at rest at the
// position. Null when the pool is empty.
ObjectRecord* fx_EffectSpawnMoving(int32_t type, const ObjectRecord* source);
ObjectRecord* fx_EffectTake(int32_t type, const FixWorldPos* position);
ObjectRecord* fx_EffectSpawnAtObject(int32_t type, const FixWorldPos* position);

// Clears a record just taken from its pool of everything its last object
// left in it, keeping only its pool links and its serial.
void obj_RecordClear(ObjectRecord* record);
// Queues the record on its pool's release list, once.
void obj_Free(ObjectRecord* object);
// Every reference to the object becomes the replacement (may be null), the
// view leaves it, then obj_Free.
void obj_Remove(ObjectRecord* object, ObjectRecord* replacement);
// Every registered reference variable equal to the object becomes the
// replacement (may be null).
void obj_ReferencesReplace(ObjectRecord* object, ObjectRecord* replacement);
// The reference table: variables holding an object pointer that a removal
// rewires. 0, or -1 when the table is full; adding one twice keeps one. A
// variable stays listed until the table is emptied at the client level's
// end: each one listed lives at least that long.
constexpr int32_t OBJ_REFERENCE_SLOTS = 64;
int32_t obj_ReferenceAdd(ObjectRecord** variable);
void obj_ReferencesForget(void);

// Turns the attitude by the angular rates (when any is set).
void obj_ApplyAngularRates(ObjectRecord* object);
void obj_ComposeAttitude(FixAngles* attitude, const FixAngles* rates);

// The object lists by type: push at the head, append at the tail, take out.
// Every listed object (aircraft, units, weapons, decoys) shares the one type
// record, so one list serves every search; objects with OBJ_FLAG_UNLISTED
// never join it.
struct ObjTypeList {
    ObjectRecord* head;
    ObjectRecord* tail;
    int32_t count;
    bool operator==(const ObjTypeList&) const = default;
};
void obj_TypeListPush(ObjectRecord* object);
void obj_TypeListAppend(ObjectRecord* object);
void obj_TypeListUnlink(ObjectRecord* object);
int32_t obj_TypeListCount(const ObjectRecord* searcher);
// Empties the list (level start: the pools are made anew).
void obj_TypeListReset(void);

// A destroyed object stops being anyone's target.
void obj_ReplaceTargetRefs(ObjectRecord* object);
// The listed or static live object with the id, or null.
ObjectRecord* obj_FindById(uint16_t id);

// The object's display name, cut to size bytes with the terminator: the
// empty text for a null object, "NOPAK" without a model.
void obj_FormatName(char* buffer, size_t size, const ObjectRecord* object);
void obj_DisplayName(const ObjectRecord* object, char* buffer, size_t size);
// Label table entry (filled at level start): "name ", then unless flag bit 1
// the string-table text of its kind's base + index, " " and the number.
struct ObjLabelEntry {
    uint8_t kind;          // 0 aircraft groups (base 27), 1 ground groups (base 177)
    uint8_t index;
    uint8_t number;
    uint8_t flags;
    const ObjectRecord* record;
    bool operator==(const ObjLabelEntry&) const = default;
};
constexpr int32_t OBJ_LABELS = 128;
// 0 with the label composed, -1 for an unknown entry or no buffer.
int32_t obj_ComposeLabel(int32_t entry, char* buffer, size_t size);
// Gives a unit of the mission or a player's aircraft the next entry of the
// label table (the table is emptied at mission start by
// obj_ClearLabelCache); nothing once full or when it has one.
void obj_LabelAdd(const ObjectRecord* object);

// Geometry on world positions (x, height, z). Angles are 25-bit; heading 0
// looks along +z. Distances are the approximate 3-D length (largest
// difference + 5/16 of the other two), never 0.
// The bearings and elevations are world/objgeom.h's.
int32_t obj_PosDistance(const FixWorldPos* a, const FixWorldPos* b);
int32_t obj_Distance(const ObjectRecord* a, const ObjectRecord* b);
int32_t obj_DistanceHalf(const ObjectRecord* a, const ObjectRecord* b);
// Exact length of the halved differences, in 16.16.
int64_t obj_DistanceExactHalf(const ObjectRecord* a, const ObjectRecord* b);
inline int32_t obj_HalfDistance(const ObjectRecord* a, const ObjectRecord* b) { return obj_DistanceHalf(a, b); }

// Terrain line of sight from the object to the position: 1 clear, 0 blocked.
int32_t obj_LineOfSight(const ObjectRecord* from, const FixWorldPos* to);
// The same march in steps of the given length (world units); the MFD picture
// samples every half terrain cell.
int32_t obj_LineOfSightStep(const ObjectRecord* from, const FixWorldPos* to, int32_t stepLength);
inline int32_t obj_TerrainLineOfSight(const ObjectRecord* from, const FixWorldPos* to) {
    return obj_LineOfSight(from, to);
}

// Search filter: wanted flags (the kinds) against the object's class byte
// (aiClass: 1 aircraft, 2 ground unit or structure, 8 missile), wanted
// categories against its state byte (stateFlags: 1 airborne, 2 on the
// ground): the air search 1/1 wants an airborne aircraft. The object
// records carry both bytes to the clients (their category and status
// bytes), so a search finds a client's copies as it finds the server's
// objects; the category flags (+0x5e) only fill the category lists. Never
// the searcher itself nor the object that launched it. A
// searcher controlled by a player sees every side; any other searcher sees
// objects whose side shares a bit with its side mask, never those of
// alliance A (friendly to all). Aircraft are subject to the detection
// range, scaled by their signature.
struct ObjSearchState {
    int64_t bestDistance;
    ObjectRecord* best;
    int32_t minDistance;
    // -1 none: only the player's target searches set a range, so the AI's
    // searches never depend on whether the player has searched yet.
    int32_t detectRange = -1;
    int32_t cone;            // 1/512 turns
    FixVec3 forward;         // 16.16
    uint8_t sideMask;
    bool operator==(const ObjSearchState&) const = default;
};
// Nonzero for the server's own record of an aircraft, AI unit or weapon. In a
// game whose server shares the process the player's searches skip these and
// see the client's copies, as a client of a remote server does.
int32_t obj_ServerRecord(const ObjectRecord* object);
int32_t obj_CandidateFilter(const ObjectRecord* searcher, const ObjectRecord* object, uint8_t wantedFlags,
                            uint8_t wantedCategories);
int32_t obj_IsDetected(const ObjectRecord* object, int32_t distance, int32_t range);
// Cone about sim_ServerLevel.obj_query.obj_Search.forward of half-angle sim_ServerLevel.obj_query.obj_Search.cone.
int32_t obj_InCone(const ObjectRecord* searcher, const ObjectRecord* object);
// The signature factor (16.16) of an object: 0x10000 unless it is an AI unit.
int32_t obj_SignatureFactor(const ObjectRecord* object);
// The side mask a searcher compares: an AI unit's first mask, else all.
uint8_t obj_SideMask(const ObjectRecord* searcher);

// Searches over the type list; the best object (null when none) and its
// distance in *distance when given. A tie keeps the earlier object.
ObjectRecord* obj_FindNearest(const ObjectRecord* searcher, uint8_t flags, uint8_t categories, int32_t maximum,
                              int32_t* distance);
ObjectRecord* obj_FindNextNearest(const ObjectRecord* searcher, uint8_t flags, uint8_t categories,
                                  int32_t minimum, int32_t maximum, int32_t* distance);
ObjectRecord* obj_FindNearestInCell(const ObjectRecord* searcher, int32_t maximum, int32_t* distance);
ObjectRecord* obj_FindNearestVisible(const ObjectRecord* searcher, uint8_t flags, uint8_t categories,
                                     int32_t maximum, int32_t* distance);
ObjectRecord* obj_FindNextNearestInCone(const ObjectRecord* searcher, uint8_t flags, uint8_t categories,
                                        int32_t minimum, int32_t maximum, int32_t* distance);
ObjectRecord* obj_FindNextNearestDetected(const ObjectRecord* searcher, uint8_t flags, uint8_t categories,
                                          int32_t minimum, int32_t maximum, int32_t* distance);
ObjectRecord* obj_NearestAttackerOf(const ObjectRecord* searcher, const ObjectRecord* victim, int32_t* distance);
ObjectRecord* obj_BestInBoresight(const ObjectRecord* searcher, uint8_t flags, uint8_t categories);
// The radar filter: the 56/512-turn cone about the searcher's nose.
int32_t obj_FindNearestFiltered(const ObjectRecord* searcher, const ObjectRecord* object);

// The player's target candidates: up to 8, nearest first.
constexpr int32_t OBJ_CANDIDATES = 8;
constexpr int32_t OBJ_CANDIDATE_RANGE = 0x3B600000;   // 243200 feet
constexpr int32_t OBJ_SYS_DEGRADED_SEARCH = 21;
int32_t obj_BuildCandidates(ObjectRecord* searcher, uint8_t flags, uint8_t categories);
// The searcher takes the target (null: none), logged; a change of the
// player's target is given to the target camera.
void obj_TargetChoose(ObjectRecord* searcher, ObjectRecord* target);
int32_t obj_CandidateIndex(const ObjectRecord* object);
void obj_TargetNext(ObjectRecord* searcher);
void obj_TargetPrev(ObjectRecord* searcher);
// Takes the object out of the 8-entry target candidate list.
void obj_TargetCandidateRemove(ObjectRecord* object);
ObjectRecord* obj_ConeTargetPrev(ObjectRecord* searcher, uint8_t flags, uint8_t categories);
ObjectRecord* obj_ConeTargetNext(ObjectRecord* searcher, uint8_t flags, uint8_t categories);

// The player aircraft's target selection: the entry at sim_ServerLevel.obj_target.plane_TargetListIndex
// of the player target list (category 0x04); the cue (counted in
// sim_ServerLevel.obj_target.plane_TargetCues while sim_ServerLevel.obj_target.plane_TargetCueOption is on); the automatic
// reacquisition with the gear up and the radar working.
void plane_TargetFromList(ObjectRecord* player);
void plane_TargetCue(void);
void plane_TargetReacquire(ObjectRecord* player);
// The target keys 0x23..0x28 of the flying controls: 1 when the code was
// one of them (the operation ran), else 0.
int32_t plane_TargetKey(ObjectRecord* player, int32_t code);

// The objects' state of the server level.
struct ObjServerLevel {
    // The object the last creation made.
    ObjectRecord* obj_Current = nullptr;
    // While 0, objects stay off the player target list.
    int32_t obj_PlayerTargetsEnabled = 1;
    // The values the next obj_StaticCreate takes: its heading (the two
    // angles after it are cleared with it) and its type number.
    FixAngles obj_PendingAngles{};
    uint16_t obj_PendingType = 0;
    // Static objects created since the last reset.
    int32_t obj_StaticCount = 0;
    // The category lists, emptied by obj_ListsReset.
    ObjCategoryList obj_CategoryLists[OBJ_CATEGORY_LISTS] = {
        {OBJ_CATEGORY_01, 128, 0, {}},       {OBJ_CATEGORY_PLAYER_TARGET, 128, 0, {}},
        {OBJ_CATEGORY_10, 64, 0, {}},        {OBJ_CATEGORY_LANDING, 256, 0, {}},
        {OBJ_CATEGORY_20, 128, 0, {}},       {OBJ_CATEGORY_40, 128, 0, {}},
    };
    bool operator==(const ObjServerLevel&) const = default;
};

// The objects' state of the client's level: the reference table, variables
// holding an object pointer (a null entry ends it). The player's set-up
// (plane_PlaceAtLevelStart) fills it with the variables of the player's
// flight, the target in the level's player record among them, so it is
// emptied where the level ends (obj_ReferencesForget).
struct ObjClientLevel {
    ObjectRecord** references[OBJ_REFERENCE_SLOTS + 1]{};
    bool operator==(const ObjClientLevel&) const = default;
};

// The searches' state of the server level: the type list and the last
// search's filter.
struct ObjQueryServerLevel {
    ObjTypeList obj_TypeList{};
    ObjSearchState obj_Search{};
    bool operator==(const ObjQueryServerLevel&) const = default;
};

// The target selection's state of the server level.
struct ObjTargetServerLevel {
    ObjectRecord* obj_Candidates[OBJ_CANDIDATES]{};
    int32_t obj_CandidateCount = 0;
    // The label table, emptied at each mission start (obj_ClearLabelCache).
    ObjLabelEntry obj_LabelTable[OBJ_LABELS]{};
    int32_t obj_LabelCount = 0;
    int32_t plane_TargetListIndex = 0;
    int32_t plane_TargetCueOption = 1;
    int32_t plane_RadarLockOption = 0;
    int32_t plane_TargetCues = 0;
    bool operator==(const ObjTargetServerLevel&) const = default;
};

// A checked reference to a pooled record: stale once the record has gone
// back to its pool or been taken again.
struct ObjHandle {
    DcbPool* pool;
    uint32_t index;
    uint32_t serial;
    bool operator==(const ObjHandle&) const = default;
};
// The handle of a pooled record; the empty handle for null.
ObjHandle obj_HandleMake(const ObjectRecord* object);
// The record, or null for the empty handle, a stale one or a record on its
// way back to the pool.
ObjectRecord* obj_HandleResolve(const ObjHandle* handle);

// Fields by the byte offset the AI programs use.
enum ObjFieldKind : uint8_t {
    OBJ_FIELD_UNSIGNED,  // read zero-extended, written truncated
    OBJ_FIELD_SIGNED,    // read sign-extended, written truncated
    OBJ_FIELD_CONSTANT,  // the pool's bookkeeping: read zero-extended, never written
    OBJ_FIELD_OBJECT,    // an object: read and written as a handle
    OBJ_FIELD_ROUTINE,   // read-only: 1 when set, 0 when null
    OBJ_FIELD_LINK,      // read-only: 1 when set, 0 when null
    OBJ_FIELD_KIND,      // a one-byte kind read as a routine: 1 when set, 0 for none; read-only
};
struct ObjFieldEntry {
    uint16_t offset;     // as the programs know it
    uint8_t width;       // bytes at that offset
    ObjFieldKind kind;
    const char* field;   // the native field's name
    uint32_t native;     // its offset in the native record
    uint8_t aiOnly;      // in the AI extension: only AI records have it
};
extern const ObjFieldEntry obj_FieldTable[];
extern const int32_t obj_FieldCount;
// The entry at exactly that offset, or null.
const ObjFieldEntry* obj_FieldFind(uint32_t offset);
// 0, or -1 for an unknown offset, an object field, an AI field of a record
// that is not an AI unit, or (writes) a read-only field.
int32_t obj_FieldRead(const ObjectRecord* object, uint32_t offset, int32_t* value);
int32_t obj_FieldWrite(ObjectRecord* object, uint32_t offset, int32_t value);
// Object fields: 0, or -1 for any other offset and (writes) a stale handle.
int32_t obj_FieldReadObject(const ObjectRecord* object, uint32_t offset, ObjHandle* handle);
int32_t obj_FieldWriteObject(ObjectRecord* object, uint32_t offset, const ObjHandle* handle);

// The 16.16 unit vector of the heading and pitch (x east, y up, z north).
FixVec3 obj_ForwardOf(const FixAngles* angles);

// The client object chain: the copies named in the packet being read, then
// the known copies, then the client's static objects; and the own (player)
// aircraft, which the chain does not hold. The walk calls visit for each
// object in that order.
struct ObjClientChain {
    ObjectRecord* head;
    ObjectRecord* own;
};
ObjClientChain obj_ClientChain(void);
void obj_ClientChainWalk(void (*visit)(ObjectRecord* object, void* context), void* context);

// The client's static objects, in creation order (the chain's last part).
// Each static object made while this process runs a client is added: a
// server in this process makes them in its level load, before the client's
// level begins, and a client of a remote game in its own level from the
// server's batches. So the list is no reset's: the client level's start
// would drop a host's list. It is cleared whole where the client's level
// ends (obj_ClientStaticsForget), and emptied when the statics are made
// again (obj_ListsReset).
struct ObjChainClientLevel {
    ObjectRecord* statics[OBJ_CLIENT_STATICS]{};
    int32_t staticCount = 0;
    bool operator==(const ObjChainClientLevel&) const = default;
};
void obj_ClientStaticsForget(void);
