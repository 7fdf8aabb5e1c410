// Bombs: released with the launcher's motion, they fall under gravity,
// tumble, and a guided bomb steers its predicted impact onto the aim point.
#include "base/math.h"
#include "platform/simlog.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/sndtrig.h"
#include "world/objarray.h"
#include "sim/upcalls.h"
#include "world/world_state.h"
#include "world/terrain.h"

namespace {

// The amount added to or taken from the pitch on each tumbling step.
constexpr int32_t kTumbleRate = 0x18000;
// A pitch strictly between these two values reverses the tumble direction.
constexpr uint32_t kTumbleLow = 0x320000, kTumbleHigh = 0x1CE0000;

}  // namespace

// Predicts where a bomb lands. Each step takes gravity off the vertical speed first and then
// moves, the same order as weapon_StoreStep. Horizontal speed stays constant. For example,
// starting at rest 6 gravities above flat ground, y falls by g, 3g, 6g, so the call returns 3. It
// returns -1 and leaves *impact unchanged if no ground is reached within WEAPON_IMPACT_STEPS.
int32_t weapon_BombFall(const FixWorldPos& from, const FixVec3& velocity, FixWorldPos* impact) {
    // Works in 64 bits with y read as signed, so the sums cannot overflow. x and z wrap when cast
    // back.
    int64_t x = from.x, y = static_cast<int32_t>(from.y), z = from.z;
    int64_t vy = velocity.y;
    for (int32_t i = 0; i < WEAPON_IMPACT_STEPS; i++) {
        vy -= WEAPON_BOMB_GRAVITY;
        x += velocity.x;
        y += vy;
        z += velocity.z;
        FixWorldPos p{static_cast<uint32_t>(x), 0, static_cast<uint32_t>(z)};
        // Ground height is sampled at each step's x and z.
        const int32_t ground = terrain_HeightBilinear(&p);
        if (y <= ground) {
            p.y = static_cast<uint32_t>(ground);
            *impact = p;
            return i + 1;
        }
    }
    return -1;
}

void weapon_BombStep(ObjectRecord* w) {
    WeaponObjectFields* f = weapon_Fields(w);
    const FixWorldPos from = w->position;
    if (f->hasAimPoint && f->row) {
        // Where the bomb falls from here: the steering of the steps before
        // moved its path over other ground, higher or lower than under the
        // impact predicted at the release.
        FixWorldPos impact;
        // If the new prediction finds no ground, the last stored impact point is kept.
        if (weapon_BombFall(w->position, w->velocity, &impact) >= 0) f->impactPoint = impact;
        MathVec2 d{static_cast<float>(static_cast<int32_t>(f->aimPoint.x - f->impactPoint.x)),
                   static_cast<float>(static_cast<int32_t>(f->aimPoint.z - f->impactPoint.z))};
        // The aim error is limited to bombSteeringStep per step. For example, an error of (300,
        // -400) with a step of 100 becomes (60, -80).
        math_Vec2ClampLength(&d, static_cast<float>(f->row->bombSteeringStep));
        // Casting through int32 lets negative corrections wrap into the unsigned coordinates.
        const uint32_t dx = static_cast<uint32_t>(static_cast<int32_t>(d.x));
        const uint32_t dz = static_cast<uint32_t>(static_cast<int32_t>(d.y));
        f->impactPoint.x += dx;
        f->impactPoint.z += dz;
        // The bomb and its predicted impact move by the same amount, which shifts the whole path
        // sideways.
        w->position.x += dx;
        w->position.z += dz;
    }
    weapon_StoreStep(w);
    // The debug path gets the position before and after this step.
    call_IfSet(sim_Process.upcalls.sim_Debug.bombPathAdd, w->serial, &from, &w->position);
}

// Unguided flight: gravity, then one step of velocity. A nonzero tumbleRate swings the pitch
// inside FIX_ANGLE_MASK.
void weapon_StoreStep(ObjectRecord* w) {
    WeaponObjectFields* f = weapon_Fields(w);
    w->velocity.y -= WEAPON_BOMB_GRAVITY;
    w->position.x += static_cast<uint32_t>(w->velocity.x);
    w->position.y += static_cast<uint32_t>(w->velocity.y);
    w->position.z += static_cast<uint32_t>(w->velocity.z);
    if (f->tumbleRate) {
        const uint32_t step = static_cast<uint32_t>(f->tumbleRate);
        const uint32_t p = static_cast<uint32_t>(w->angles.pitch);
        w->angles.pitch = static_cast<int32_t>((f->tumbleDirection ? p - step : p + step) & FIX_ANGLE_MASK);
        const uint32_t np = static_cast<uint32_t>(w->angles.pitch);
        if (np > kTumbleLow && np < kTumbleHigh) f->tumbleDirection ^= 1;
    }
}

void weapon_InitBomb(ObjectRecord* w, ObjectRecord* l, const FixWorldPos* aim) {
    // Uses the type the caller last selected with weapon_SetCurrentType.
    const _WEAPON_TYPE* row = sim_Flight.weapon.weapon_ProcessedType;
    WeaponObjectFields* f = weapon_FieldsInit(w, row);
    w->owner = l;
    FixSinCosBlock b;
    fix_SinCosAngles(l->angles.heading, l->angles.pitch, l->angles.roll, &b);
    fix_TrigToDouble(&b);
    FixVec3 off;
    fix_RotateAllInverse(&off, &sim_Flight.weapon_fly.weapon_LaunchRecord.position);
    w->position = l->position;
    // The start point is the launcher position plus the rotated launch offset plus one frame of
    // launcher motion.
    w->position.x += static_cast<uint32_t>(off.x) + static_cast<uint32_t>(l->motion.x);
    w->position.y += static_cast<uint32_t>(off.y) + static_cast<uint32_t>(l->motion.y);
    w->position.z += static_cast<uint32_t>(off.z) + static_cast<uint32_t>(l->motion.z);
    w->velocity = l->motion;
    // Its first step, from which its impact is predicted.
    w->motion = l->motion;
    w->angles = l->angles;
    w->speed = l->speed;
    w->think = weapon_BombStep;
    w->secondPass = weapon_AreaBlast;
    w->aiClass = OBJ_CLASS_BOMB;
    weapon_FlightFlagsSet(w);
    f->areaBlast = (row->kind & WEAPON_AREA_BLAST) ? 1 : 0;
    w->target = nullptr;
    // The row's index in weapon_Types selects its model state.
    w->model = sim_Process.weapon.weapon_RowState[row - weapon_Types].model;
    f->tumbleRate = kTumbleRate;
    if (aim) {
        f->aimPoint = *aim;
        f->hasAimPoint = 1;
        // A prediction result of 0 stores the predicted impact. Any other result turns guidance
        // off and clears the aim point.
        if (weapon_BombImpactPredict(w, 0) == 0) {
            f->impactPoint = sim_Flight.weapon_seek.weapon_Impact.point;
        } else {
            f->hasAimPoint = 0;
            f->aimPoint = FixWorldPos{};
        }
    }
    call_IfSet(sim_Process.upcalls.sim_Debug.bombDebugAdd, w);
}

// Returns null for a null launcher or an empty common pool. Otherwise it sets up, links and
// records the bomb in that order.
ObjectRecord* weapon_LaunchBombObject(ObjectRecord* launcher, const FixWorldPos* aimPoint) {
    if (!launcher) return nullptr;
    ObjectRecord* w = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.common);
    if (!w) return nullptr;
    weapon_InitBomb(w, launcher, aimPoint);
    Client_PoolLinkToOwner(w);
    weapon_NoteOwnLaunch(launcher, w);
    plat_SimLog("weapon", "bomb serial=%u type=%d aim=%u", w->serial,
                static_cast<int32_t>(weapon_Fields(w)->row - weapon_Types), weapon_Fields(w)->hasAimPoint);
    return w;
}

// Built like an unguided bomb, then switched to weapon_StoreStep (no steering, no debug path) and
// weapon_DirectBlast.
ObjectRecord* weapon_SpawnReleasedStore(ObjectRecord* launcher) {
    if (!launcher) return nullptr;
    ObjectRecord* w = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.common);
    if (!w) return nullptr;
    weapon_InitBomb(w, launcher, nullptr);
    w->think = weapon_StoreStep;
    w->secondPass = weapon_DirectBlast;
    w->aiClass = 0x00;
    w->flags = 0x10;
    Client_PoolLinkToOwner(w);
    sndtrig_RequestAtObject(w);
    // The sound number comes from the row that weapon_InitBomb used.
    weapon_Sound(16, sim_Flight.weapon.weapon_ProcessedType->soundNumber);
    plat_SimLog("weapon", "store serial=%u type=%d", w->serial, static_cast<int32_t>(sim_Flight.weapon.weapon_ProcessedType - weapon_Types));
    return w;
}
