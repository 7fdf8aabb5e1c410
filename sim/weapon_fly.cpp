// Weapon objects in flight: bullets, and missiles from their drop off the
// rail through the motor run to guidance at top speed. The server creates
// them from the launch messages; the think pass moves them.
#include <algorithm>

#include "base/life.h"
#include "platform/simlog.h"
#include "base/runner.h"
#include "sound/sndtrig.h"
#include "sim/objmove.h"
#include "sim/ai.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "world/objarray.h"
#include "sim/upcalls.h"
#include "world/world_state.h"


namespace {

// The speed each bullet starts with in weapon_InitBullet.
constexpr int32_t kBulletSpeed = 0x20000;
// The count covers moves, two a frame: 380 ends the bullet in its 190th frame, after 379 moves.
constexpr int32_t kBulletLifetime = 380;
// Compared unsigned against the missile's y; a missile above it ends at once.
constexpr uint32_t kCeiling = 0x186A0000;

// The offset turned by the object's angles (object space to world).
FixVec3 Turned(const ObjectRecord* o, FixVec3 offset) {
    // Uses the object's full attitude, including roll.
    FixSinCosBlock b;
    fix_SinCosAngles(o->angles.heading, o->angles.pitch, o->angles.roll, &b);
    fix_TrigToDouble(&b);
    FixVec3 out;
    fix_RotateAllInverse(&out, &offset);
    return out;
}

// Unsigned adds, so world positions wrap modulo 2^32.
void Add(FixWorldPos* p, const FixVec3& v) {
    p->x += static_cast<uint32_t>(v.x);
    p->y += static_cast<uint32_t>(v.y);
    p->z += static_cast<uint32_t>(v.z);
}

// Team of an aircraft by its alliance flags: 0, 1, or -1 for none.
int32_t TeamOf(const ObjectRecord* o) {
    // Alliance A is tested first, so an object carrying both flags is team 0.
    if (o->flags & OBJ_FLAG_ALLIANCE_A) return 0;
    if (o->flags & OBJ_FLAG_ALLIANCE_B) return 1;
    return -1;
}

// The last launch's record and lock go with the flight.
void WeaponFlyFlightForget(void) { sim_Flight.weapon_fly = {}; }

}  // namespace
// Clears the launch record and lock at every flight reset.
LIFE_RESET(LIFE_FLIGHT, WeaponFlyFlightForget, "weapon_fly")

WeaponObjectFields* weapon_FieldsInit(ObjectRecord* w, const _WEAPON_TYPE* row) {
    // The fields are zeroed before the row's damage values are copied, so anything set earlier is
    // lost; the row must not be null.
    WeaponObjectFields* f = weapon_Fields(w);
    *f = WeaponObjectFields{};
    f->row = row;
    f->hitValue = row->hitValue;
    f->hitSpread = row->hitSpread;
    f->hitKind = row->hitKind;
    return f;
}

void weapon_FlightFlagsSet(ObjectRecord* w) {
    // Replaces all flags with both alliance bits.
    w->flags = OBJ_FLAG_ALLIANCE_A | OBJ_FLAG_ALLIANCE_B;
    w->copyFlags = OBJ_COPY_NEARBY_EFFECT;
}

void weapon_BulletStep(ObjectRecord* b) {
    WeaponObjectFields* f = weapon_Fields(b);
    // Two moves a frame, each paid for from the lifetime.
    for (int32_t i = 0; i < 2; i++) {
        if (--f->lifetime <= 0) {
            plat_SimLog("weapon", "bullet end serial=%u %s", b->serial, weapon_OnServer(b) ? "server" : "client");
            weapon_End(b);
            return;
        }
        obj_MotionIntegrate(b);
    }
    // The stored step spans both moves of the frame.
    b->motion.x *= 2;
    // weapon_PathDistance sweeps back along motion as the frame's step, so all three axes are
    // doubled to cover both moves.
    b->motion.y *= 2;
    b->motion.z *= 2;
}

void weapon_InitBullet(ObjectRecord* b) {
    if (!b) return;
    // The caller must have set the processed type first, as weapon_SetCurrentType does in the gun
    // code.
    const _WEAPON_TYPE* row = sim_Flight.weapon.weapon_ProcessedType;
    WeaponObjectFields* f = weapon_FieldsInit(b, row);
    f->lifetime = kBulletLifetime;
    b->speed = kBulletSpeed;
    b->think = weapon_BulletStep;
    b->secondPass = weapon_HitCheck;
    plat_SimLog("weapon", "bullet serial=%u %s", b->serial, weapon_OnServer(b) ? "server" : "client");
    b->target = nullptr;
    // The row's index in weapon_Types selects the per-row state that holds the model.
    const int32_t type = static_cast<int32_t>(row - weapon_Types);
    b->model = sim_Process.weapon.weapon_RowState[type].model;
}

void weapon_InitRemoteBullet(ObjectRecord* b) {
    if (!b) return;
    weapon_InitBullet(b);
    // Remote bullets only test the ground. groundHit is set after weapon_InitBullet because its
    // field init zeroes it.
    b->secondPass = weapon_RemoteBulletPass;
    weapon_Fields(b)->groundHit = weapon_TerrainHit;
}

// Returns 1 once the ground is met and groundHit has handled the bullet, and 0 to keep it flying;
// no object is searched.
int32_t weapon_RemoteBulletPass(ObjectRecord* b) {
    if (!fx_EffectGroundTest(b)) return 0;
    weapon_Fields(b)->groundHit(b);
    return 1;
}

void weapon_MissileThink(ObjectRecord* w) {
    WeaponObjectFields* f = weapon_Fields(w);
    // On the last count the missile ends before it moves, which weapon_MissileReach mirrors.
    if (--f->lifetime <= 0) {
        call_IfSet(sim_Process.upcalls.sim_Net.traceObject, w, 1u);
        weapon_End(w);
        return;
    }
    const _WEAPON_TYPE* row = f->row;
    // Code running during this think reads the processed type as this missile's row.
    sim_Flight.weapon.weapon_ProcessedType = row;
    // The allowance grows by turnRamp until it reaches turnLimit. With limit 100 and ramp 30 it
    // goes 30, 60, 90, 100; an allowance of 120 would drop straight to 100.
    f->turnAllowance += std::min(row->turnLimit - f->turnAllowance, row->turnRamp);
    // Guidance and hit checks start only once the motor has reached top speed. Before that
    // secondPass is the null that weapon_CreateMissile leaves.
    if (!weapon_MotorStep(row, &w->speed, &f->acceleration)) {
        w->secondPass = weapon_HitCheck;
        weapon_GuidanceRun(w);
    }
    obj_VelocityFromOrientation(w);
    obj_MotionIntegrate(w);
    if (w->position.y > kCeiling) {
        weapon_End(w);
        return;
    }
    // Traces on seven frames in eight and skips each frame whose count is a multiple of 8.
    if ((runner_Process.app_FrameStepCount & 7) != 0) call_IfSet(sim_Process.upcalls.sim_Net.traceObject, w, 0u);
}

// Acceleration grows by speedStep each frame and speed by acceleration. With speedStep 2 from
// rest, speed goes 2, 6, 12. The last step can carry speed past topSpeed, after which the function
// returns false without change.
bool weapon_MotorStep(const _WEAPON_TYPE* row, int32_t* speed, int32_t* acceleration) {
    if (*speed >= row->topSpeed) return false;
    *acceleration += row->speedStep;
    *speed += *acceleration;
    return true;
}

// Estimates distance covered: the drop frames at the launch speed, plus the speed of each motor
// frame. A null row gives 0.
int64_t weapon_MissileReach(const _WEAPON_TYPE* row, int32_t speed) {
    if (!row) return 0;
    // The drop carries the missile along at the launcher's pace; the motor
    // starts with the launcher's speed, and the lifetime's last count ends
    // the missile before it moves (weapon_MissileThink).
    int64_t reach = static_cast<int64_t>(std::max(row->dropFrames, 0)) * speed;
    int32_t acceleration = 0;
    // With lifetime 3, the loop runs frames 1 and 2.
    for (int32_t frame = 1; frame < row->lifetime; frame++) {
        weapon_MotorStep(row, &speed, &acceleration);
        reach += speed;
    }
    return reach;
}

// During the drop the lifetime counts drop frames. Velocity gains dropAcceleration and moves the
// position directly, without motion integration.
void weapon_MissileDrop(ObjectRecord* w) {
    WeaponObjectFields* f = weapon_Fields(w);
    if (f->lifetime > 0) {
        w->velocity.x += f->dropAcceleration.x;
        w->velocity.y += f->dropAcceleration.y;
        w->velocity.z += f->dropAcceleration.z;
        Add(&w->position, w->velocity);
        f->lifetime--;
        return;
    }
    sndtrig_RequestAtObject(w);
    weapon_Sound(20, f->row->soundNumber);
    // From here the lifetime counts the row's frames of powered flight.
    f->lifetime = f->row->lifetime;
    w->aiFlags |= OBJ_AI_RUNNING;
    w->think = f->motorStart;
    // The motor think runs at once, so the hand-over frame also flies.
    if (w->think) w->think(w);
}

// Needs the processed type, launch record and launch lock set beforehand. Returns null for a
// team-mate target outside single player, or when the server pool is empty.
ObjectRecord* weapon_CreateMissile(ObjectRecord* launcher) {
    if (!launcher) return nullptr;
    // Outside single player nobody fires at a team-mate.
    const ObjectRecord* t = launcher->target;
    if (!world_Process.level.level_GameMode.singlePlayer && (launcher->flags & OBJ_FLAG_PLAYER) && t && (t->flags & OBJ_FLAG_PLAYER)) {
        const int32_t a = TeamOf(launcher), b = TeamOf(t);
        // A launcher with no team, -1, is never blocked.
        if (a != -1 && a == b) return nullptr;
    }
    ObjectRecord* w = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.common);
    if (!w) return nullptr;
    const _WEAPON_TYPE* row = sim_Flight.weapon.weapon_ProcessedType;
    WeaponObjectFields* f = weapon_FieldsInit(w, row);
    w->owner = launcher;
    // A missile adds 4 to these counters where a bullet adds 1.
    if (launcher->target && (launcher->target->flags & OBJ_FLAG_PLAYER))
        sim_Flight.weapon.weapon_LaunchCounters[0] += 4;
    else if (launcher->flags & OBJ_FLAG_ALLIANCE_B)
        sim_Flight.weapon.weapon_LaunchCounters[1] += 4;

    // Off the station, carried along by the launcher's last step.
    w->angles = launcher->angles;
    w->position = launcher->position;
    // The launch record's offset is turned by the launcher's angles, then the launcher's last step
    // is added.
    Add(&w->position, Turned(launcher, sim_Flight.weapon_fly.weapon_LaunchRecord.position));
    Add(&w->position, launcher->motion);
    f->motorStart = weapon_MissileThink;
    w->velocity = launcher->motion;
    // Roll is cleared after the offset was turned with the launcher's full attitude, so the drop
    // direction below has no roll.
    w->angles.roll = 0;
    w->speed = launcher->speed;
    // A negative drop count becomes 0, and weapon_MissileDrop then hands over on its first call.
    f->lifetime = std::max(sim_Flight.weapon_fly.weapon_LaunchRecord.value[0], 0);
    w->think = weapon_MissileDrop;
    w->model = sim_Process.weapon.weapon_RowState[row - weapon_Types].model;
    w->aiClass = OBJ_CLASS_MISSILE;
    weapon_FlightFlagsSet(w);
    w->side = launcher->side;
    f->areaBlast = (row->kind & WEAPON_AREA_BLAST) ? 1 : 0;
    f->groundHit = f->areaBlast ? weapon_AreaBlastGround : weapon_Explode;
    w->secondPass = nullptr;
    f->launchLock = sim_Flight.weapon_fly.weapon_LaunchLock;
    // Only lock value 2 keeps the launcher's target.
    w->target = sim_Flight.weapon_fly.weapon_LaunchLock == 2 ? launcher->target : nullptr;
    Client_PoolLinkToOwner(w);
    FixVec3 down = Turned(w, FixVec3{0, -0x10000, 0});
    const int64_t v = sim_Flight.weapon_fly.weapon_LaunchRecord.value[1];
    // The down vector is scaled by value[1] with a shift of 16: down.y of -0x10000 and a value of
    // 0x8000 give -0x8000.
    f->dropAcceleration = FixVec3{static_cast<int32_t>(down.x * v >> 16), static_cast<int32_t>(down.y * v >> 16),
                                  static_cast<int32_t>(down.z * v >> 16)};
    // Motion stays zero until obj_MotionIntegrate first runs in weapon_MissileThink.
    w->motion = FixVec3{0, 0, 0};
    // In single player this records the player's missile as the last launch.
    weapon_NoteOwnLaunch(launcher, w);
    plat_SimLog("weapon", "missile serial=%u type=%d target=%u", w->serial, static_cast<int32_t>(row - weapon_Types),
                w->target ? w->target->serial : 0);
    return w;
}

// The server's entry for a player's launch: the message named a target only
// when the launch was locked.
ObjectRecord* weapon_LaunchMissileObject(ObjectRecord* launcher) {
    if (!launcher) return nullptr;
    // 2 keeps the target in weapon_CreateMissile, and 0 launches unguided.
    sim_Flight.weapon_fly.weapon_LaunchLock = launcher->target ? 2 : 0;
    ObjectRecord* w = weapon_CreateMissile(launcher);
    // A unit the player launches at breaks away at once.
    if (w && w->target && (launcher->flags & OBJ_FLAG_PLAYER)) ai_Evade(w->target);
    return w;
}
