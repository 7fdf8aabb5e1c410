// Flares and chaff: short-lived decoys kept on two lists that the guidance
// of infrared and radar missiles searches.
#include <cstring>

#include "base/life.h"
#include "platform/simlog.h"
#include "sim/events.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/sndtrig.h"
#include "world/dcbpool.h"
#include "world/level.h"
#include "world/objarray.h"
#include "sim/upcalls.h"
#include "world/world_state.h"

namespace {
// The decoys' types are the level's: a level whose data set has no flare
// or chaff model must not take the last level's.
void WeaponDecoyServerLevelForget(void) { sim_ServerLevel.weapon_decoy = {}; }
}  // namespace
// Ties WeaponDecoyServerLevelForget to the server level's reset, which zeroes the decoy types, the
// pending spawn settings and the cue bits together.
LIFE_RESET(LIFE_SERVER_LEVEL, WeaponDecoyServerLevelForget, "weapon_decoy")

void weapon_DecoyTypeFromModel(const char* name, int32_t slot) {
    // A null name is ignored, and a name that matches neither file leaves both slots as they were;
    // the match is on the whole name.
    if (!name) return;
    // Index 0 is the flare and index 1 the chaff, the same kind numbers DecoyCreate and Head use.
    if (!strcmp(name, "flare.pak")) sim_ServerLevel.weapon_decoy.weapon_DecoyTypes[0] = slot;
    if (!strcmp(name, "chaff.pak")) sim_ServerLevel.weapon_decoy.weapon_DecoyTypes[1] = slot;
}

namespace {

// Each weapon_DecoyStep takes one off before testing, so a decoy starting at 200 is freed on its
// 200th step: 200 goes to 199 on the first, and to 0 on the 200th.
constexpr int32_t kDecoyLifetime = 200;

// Returns a reference to the head so push and remove can rewrite it; kind 0 is flares, and any
// other kind is chaff.
ObjectRecord*& Head(int32_t kind) { return kind == 0 ? sim_Flight.weapon.weapon_FlareList : sim_Flight.weapon.weapon_ChaffList; }

ObjectRecord* DecoyCreate(ObjectRecord* owner, int32_t kind) {
    // A pool preset in the spawn record wins, as Drop presets the client pool. Otherwise a decoy
    // with an owner goes to the server's common pool and one without goes to the client's.
    DcbPool* pool = sim_ServerLevel.weapon_decoy.weapon_DecoySpawn.pool ? sim_ServerLevel.weapon_decoy.weapon_DecoySpawn.pool
                                           : (owner ? &world_ServerLevel.objarray.level_ServerArrays.common : &world_ClientLevel.objarray.level_ClientArrays.common);
    // Silent is read, then the whole record is cleared, so both presets apply to this one creation
    // only, even when the take below fails.
    const bool silent = sim_ServerLevel.weapon_decoy.weapon_DecoySpawn.silent != 0;
    sim_ServerLevel.weapon_decoy.weapon_DecoySpawn = WeaponDecoySpawn{};
    ObjectRecord* o = net_DcbPoolTake(pool);
    // An empty pool gives null before anything is linked, listed or sounded.
    if (!o) return nullptr;
    WeaponObjectFields* f = weapon_Fields(o);
    *f = WeaponObjectFields{};
    f->lifetime = kDecoyLifetime;
    f->hitKind = kind;   // decoy kind: 0 flare, 1 chaff
    o->owner = owner;
    // The point comes from the launch record that weapon_DecoySpawnPosition fills, so callers set
    // it first; otherwise the last value written there is used.
    const FixVec3& at = sim_Flight.weapon_fly.weapon_LaunchRecord.position;
    // The signed vector's bits become unsigned world coordinates, so positions wrap rather than
    // saturate.
    o->position = FixWorldPos{static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y), static_cast<uint32_t>(at.z)};
    o->velocity = FixVec3{0, 0, 0};
    o->angles = FixAngles{0, 0, 0};
    o->speed = 0;
    o->secondPass = nullptr;
    o->frame = 0;
    o->aiClass = 0;
    o->think = weapon_DecoyStep;
    const int32_t type = sim_ServerLevel.weapon_decoy.weapon_DecoyTypes[kind];
    // A slot outside 0..LEVEL_MODEL_SLOTS-1 gives no model, and a negative slot is stored as 0.
    o->model = type >= 0 && type < LEVEL_MODEL_SLOTS ? world_Flight.level.level_Models.pak[type] : nullptr;
    o->modelSlot = static_cast<uint16_t>(type >= 0 ? type : 0);
    o->drawKind = kind == 0 ? OBJ_DRAW_FLARE : OBJ_DRAW_OBJECT;
    Client_PoolLinkToOwner(o);
    // Silent creation skips both the positional request and the kind's sound.
    if (!silent) {
        sndtrig_RequestAtObject(o);
        weapon_Sound(0, kind == 0 ? 8 : 9);
    }
    // The decoy is listed under its kind, the list that weapon_GuidanceStep searches through
    // DecoyList.
    weapon_DecoyListPush(o, &Head(kind));
    plat_SimLog("weapon", "decoy serial=%u kind=%d%s", o->serial, kind, silent ? " silent" : "");
    return o;
}

}  // namespace

// Pushes at the front. The object's old links are overwritten, so an object still on a list must
// be removed first.
void weapon_DecoyListPush(ObjectRecord* o, ObjectRecord** head) {
    if (!o || !head) return;
    o->typePrev = nullptr;
    o->typeNext = *head;
    if (*head) (*head)->typePrev = o;
    *head = o;
}

// When o has no predecessor and is not the head, it is not on this list and the head is left
// alone. Clearing the links makes a second removal harmless.
void weapon_DecoyListRemove(ObjectRecord* o, ObjectRecord** head) {
    if (!o || !head) return;
    if (o->typePrev) o->typePrev->typeNext = o->typeNext;
    else if (*head == o) *head = o->typeNext;
    if (o->typeNext) o->typeNext->typePrev = o->typePrev;
    o->typeNext = o->typePrev = nullptr;
}

// The frame counter only ages the decoy. On the last count the decoy leaves its list before it is
// freed, so guidance never walks a freed record.
void weapon_DecoyStep(ObjectRecord* o) {
    WeaponObjectFields* f = weapon_Fields(o);
    o->frame++;
    if (--f->lifetime > 0) return;
    plat_SimLog("weapon", "decoy end serial=%u", o->serial);
    // hitKind holds the decoy kind given at creation, which picks the same list it was pushed on.
    weapon_DecoyListRemove(o, &Head(f->hitKind));
    o->think = nullptr;
    obj_Free(o);
}

ObjectRecord* weapon_FlareCreate(ObjectRecord* owner) { return DecoyCreate(owner, 0); }

ObjectRecord* weapon_ChaffCreate(ObjectRecord* owner) { return DecoyCreate(owner, 1); }

// Writes the spawn point into the launch record, where DecoyCreate reads it.
void weapon_DecoySpawnPosition(const ObjectRecord* l) {
    FixSinCosBlock b;
    fix_SinCosAngles(l->angles.heading, l->angles.pitch, l->angles.roll, &b);
    fix_TrigToDouble(&b);
    // The object-space offset is 0x6000 on y and -0x10000 on z; it is turned into world axes by
    // the aircraft's angles.
    const FixVec3 in{0, 0x6000, -0x10000};
    FixVec3 out;
    fix_RotateAllInverse(&out, &in);
    // The add wraps in unsigned arithmetic, and the sum is cast back to signed to fit FixVec3.
    sim_Flight.weapon_fly.weapon_LaunchRecord.position = FixVec3{static_cast<int32_t>(l->position.x + static_cast<uint32_t>(out.x)),
                                           static_cast<int32_t>(l->position.y + static_cast<uint32_t>(out.y)),
                                           static_cast<int32_t>(l->position.z + static_cast<uint32_t>(out.z))};
}

namespace {

// Counter - 1 and a decoy behind the aircraft; a full pool drops nothing and
// keeps the count.
void Drop(ObjectRecord* aircraft, int32_t kind) {
    // Nothing drops without an aircraft or while the dispenser is damaged.
    if (!aircraft || sim_Flight.plane_player.plane_SystemsDamage[WEAPON_SYS_DISPENSER]) return;
    // The aircraft must be a player record, since its fields are read through the player layout.
    PlanePlayerFields* p = &reinterpret_cast<_PLAYER_DCB*>(aircraft)->fields;
    // A reference, so the decrement below changes the aircraft's own count.
    uint8_t& left = kind == 0 ? p->flares : p->chaff;
    if (left == 0) return;
    // Drops go to the client's common pool through the one-shot preset.
    sim_ServerLevel.weapon_decoy.weapon_DecoySpawn.pool = &world_ClientLevel.objarray.level_ClientArrays.common;
    weapon_DecoySpawnPosition(aircraft);
    ObjectRecord* o = DecoyCreate(aircraft, kind);
    if (!o) return;
    // The count falls only after a decoy exists.
    left--;
    // The event carries the decoy's world position and its kind.
    sim_RaiseEcmDrop(&o->position, static_cast<uint16_t>(kind));
    plat_SimLog("weapon", "send ecm kind=%d", kind);
    // The cue bits accumulate: a flare sets 2 and chaff sets 1, so both kinds together leave 3.
    sim_ServerLevel.weapon_decoy.weapon_DecoyCues |= kind == 0 ? 2u : 1u;
}

}  // namespace

void weapon_DropFlare(ObjectRecord* aircraft) { Drop(aircraft, 0); }
void weapon_DropChaff(ObjectRecord* aircraft) { Drop(aircraft, 1); }
