// The AI units' launches and flak, and the tanker a player calls up: made
// directly in the server's world.
#include "base/math.h"
#include "sim/objmove.h"
#include "platform/simlog.h"
#include "base/runner.h"
#include "sim/hit.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/dcbpool.h"
#include "world/objarray.h"
#include "sim/upcalls.h"
#include "sim/events.h"
#include "world/world_state.h"

namespace {

// Written into the first two values of the shared launch record before each AI missile is created.
constexpr int32_t kAiDropFrames = 20;
constexpr int32_t kAiDropValue = 512;
// Rows of the weapon type table that weapon_SetCurrentType selects for SAMs, AI bombs and flak.
constexpr int32_t kSamRow = 4;
constexpr int32_t kAiBombRow = 8;
constexpr int32_t kFlakRow = 9;
constexpr int32_t kSamPitch = 0x5A0000;   // 63.28 degrees up
constexpr uint32_t kFlakSize = 0x4740000;
// The lifetime value at which a flak burst starts checking for hits and sends its event.
constexpr int32_t kFlakDangerous = 3;     // the last frames of a burst

// Treats a record as an AI unit only if it was taken from the server's AI pool. Any other owner,
// and a null one, gives null, so callers skip their AI-only bookkeeping.
_AI_DCB* AiUnit(ObjectRecord* o) {
    return o && o->pool == &world_ServerLevel.objarray.level_ServerArrays.ai ? reinterpret_cast<_AI_DCB*>(o) : nullptr;
}

// The missile is gone or blind: its launcher may fire again.
void AiMissileLost(ObjectRecord* w) {
    if (_AI_DCB* u = AiUnit(w->owner)) u->gunCountdown = 0;
    // The handler unhooks itself, so the missile no longer refers to it.
    weapon_Fields(w)->targetLost = nullptr;
}

}  // namespace

// Sets up the shared flight state (launch lock, type, offset, the two AI values), then has
// weapon_CreateMissile build the missile from the unit. With no offset, the launch point is the
// zero vector. If creation fails, the function returns null and leaves the unit's gunCountdown
// alone.
ObjectRecord* weapon_AiLaunchMissile(ObjectRecord* unit, int32_t type, const FixVec3* launchOffset) {
    if (!unit) return nullptr;
    sim_Flight.weapon_fly.weapon_LaunchLock = 2;
    weapon_SetCurrentType(type);
    sim_Flight.weapon_fly.weapon_LaunchRecord.position = launchOffset ? *launchOffset : FixVec3{0, 0, 0};
    sim_Flight.weapon_fly.weapon_LaunchRecord.value[0] = kAiDropFrames;
    sim_Flight.weapon_fly.weapon_LaunchRecord.value[1] = kAiDropValue;
    ObjectRecord* w = weapon_CreateMissile(unit);
    if (!w) return nullptr;
    weapon_Fields(w)->targetLost = AiMissileLost;
    // An AI launcher's countdown stays 1 while its missile is alive; AiMissileLost puts it back to
    // 0.
    if (_AI_DCB* u = AiUnit(unit)) u->gunCountdown = 1;
    return w;
}

// The SAM is built here from the common pool. It takes the launcher's heading at a fixed upward
// pitch with no roll, and its velocity comes from that orientation.
ObjectRecord* weapon_AiLaunchSam(ObjectRecord* l) {
    if (!l) return nullptr;
    weapon_SetCurrentType(kSamRow);
    const _WEAPON_TYPE* row = sim_Flight.weapon.weapon_ProcessedType;
    ObjectRecord* w = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.common);
    if (!w) return nullptr;
    WeaponObjectFields* f = weapon_FieldsInit(w, row);
    f->lifetime = row->lifetime;
    f->groundHit = weapon_Explode;
    f->launchLock = 2;
    w->owner = l;
    w->position = l->position;
    w->angles = FixAngles{l->angles.heading, kSamPitch, 0};
    w->speed = 0;
    w->think = weapon_MissileThink;
    w->secondPass = nullptr;
    w->model = sim_Process.weapon.weapon_RowState[kSamRow].model;
    w->aiClass = OBJ_CLASS_MISSILE;
    weapon_FlightFlagsSet(w);
    w->side = l->side;
    w->target = l->target;
    Client_PoolLinkToOwner(w);
    obj_VelocityFromOrientation(w);
    // Only an AI launcher records the launch time.
    if (_AI_DCB* u = AiUnit(l)) u->timeStamp = static_cast<int32_t>(app_ClockTicks());
    // Logs target serial 0 when the launcher has no target.
    plat_SimLog("weapon", "sam serial=%u target=%u", w->serial, w->target ? w->target->serial : 0);
    return w;
}

ObjectRecord* weapon_AiDropBomb(ObjectRecord* unit, const FixVec3* launchOffset) {
    if (!unit) return nullptr;
    weapon_SetCurrentType(kAiBombRow);
    sim_Flight.weapon_fly.weapon_LaunchRecord.position = launchOffset ? *launchOffset : FixVec3{0, 0, 0};
    // The aim is a copy of the target's position at release. With no target, a null aim makes the
    // bomb unguided.
    FixWorldPos aim{};
    const FixWorldPos* at = nullptr;
    if (unit->target) {
        aim = unit->target->position;
        at = &aim;
    }
    return weapon_LaunchBombObject(unit, at);
}

ObjectRecord* weapon_FlakCreate(ObjectRecord* l, const FixWorldPos* at) {
    // Returns before taking a pool record when no point is given.
    if (!at) return nullptr;
    ObjectRecord* o = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.common);
    if (!o) return nullptr;
    weapon_SetCurrentType(kFlakRow);
    const _WEAPON_TYPE* row = sim_Flight.weapon.weapon_ProcessedType;
    WeaponObjectFields* f = weapon_FieldsInit(o, row);
    // Random lifetime of 4 to 7 frames.
    f->lifetime = 4 + static_cast<int32_t>(math_Random() & 3);
    o->owner = l;
    o->position = *at;
    o->velocity = FixVec3{0, 0, 0};
    o->angles = FixAngles{0, 0, 0};
    o->speed = 0;
    o->model = nullptr;
    o->think = weapon_FlakStep;
    o->secondPass = nullptr;
    o->aiClass = 0;
    o->target = nullptr;
    // Clients see the burst through its event only.
    o->serverFlags |= OBJ_SERVER_NO_SEND;
    Client_PoolLinkToOwner(o);
    return o;
}

void weapon_FlakStep(ObjectRecord* o) {
    WeaponObjectFields* f = weapon_Fields(o);
    // Every burst starts above kFlakDangerous, so it passes through exactly that value once. For
    // example, a lifetime of 5 counts down 4, 3 (armed, event queued), 2, 1, 0 (freed).
    --f->lifetime;
    if (f->lifetime == kFlakDangerous) {
        o->secondPass = weapon_HitCheck;
        call_IfSet(sim_Process.upcalls.sim_Net.queueEvent, EVENT_FLAK, 0, &o->position, SERVER_IN_RANGE, 0, kFlakSize, 2);
    }
    if (f->lifetime <= 0) {
        // The hooks are cleared before the record is freed.
        o->think = nullptr;
        o->secondPass = nullptr;
        obj_Free(o);
    }
}

// The tanker holds its place; its frame counter is the frames it has left,
// and at the end its record goes back to the pool.
void weapon_TankerThink(ObjectRecord* tanker) {
    // A counter of 1 frees the tanker on this call, and so does a counter already at 0 or below.
    if (--tanker->frameCounter > 0) return;
    tanker->think = nullptr;
    tanker->secondPass = nullptr;
    obj_Free(tanker);
}
