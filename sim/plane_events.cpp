// Event-level services around the player's aircraft: the input-driven
// rotations, the sight ray marched to the ground, store counting, the
// weapon statistics, the saved weapon state, damage by hits and the hit
// jolt.
#include <cstring>

#include "base/cvar.h"
#include "base/math.h"
#include "base/units.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "sim/flight.h"
#include "sim/flight_jet.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "base/life.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/upcalls.h"
#include "sim/weapon.h"
#include "sound/sndtrig.h"
#include "sound/sound_state.h"
#include "world/terrain.h"


namespace {

// Degrees per frame at full stick deflection, reached from the dynamic
// pressure of about 250 knots at sea level (kilograms per metre and frame
// squared); below it the rate falls with the pressure, to none at rest.
constexpr float kStickRate = 1.0f;
constexpr float kStickFullPressure = 6.0f;
// With kSightStepMetres the coarse march reaches 1600 × 10 = 16000 metres before giving up, and
// each test point may lie up to 10 metres past the true crossing.
constexpr int32_t kSightSteps = 1600;
// The fine march takes 50 steps of 10 × 62.5 = 625 metres each, 31250 metres in all. Ten halvings
// then narrow the crossing to 625 / 1024, about 0.6 metres.
constexpr int32_t kFineSteps = 50;
constexpr float kFineFactor = 62.5f;
constexpr int32_t kFineHalvings = 10;
constexpr float kSightStepMetres = 10.0f;

// At or below the terrain: the four-corner maximum first, then the
// interpolated height.
bool Below(const FixWorldPos& p, int32_t* ground) {
    // The coordinate is made signed so that it compares with the signed terrain heights. The cheap
    // four-corner maximum rejects most points before the bilinear height is sampled, and ground is
    // written only when true is returned.
    const int32_t y = (int32_t)p.y;
    if (y > terrain_HeightMax4(&p)) return false;
    const int32_t h = terrain_HeightBilinear(&p);
    if (y > h) return false;
    *ground = h;
    return true;
}

// The ray's origin in world units and its step (world units, 64-bit so
// that long marches cannot overflow), from the hook's ray.
bool RayStart(int64_t origin[3], int64_t step[3], float length) {
    // The hook runs before the ray flag, the ray and the current plane are read.
    plane_HookSightRay(0);
    if (!sim_Process.plane.plane_SightRayFlag || !sim_Flight.plane.plane_Current) return false;
    FixWorldPos o;
    fix_FloatToWorld(&sim_Process.plane_events.plane_SightRay.origin, &o);
    const MathMat33& m = sim_Flight.plane.plane_Current->orientation;
    const MathVec3& d = sim_Process.plane_events.plane_SightRay.direction;
    // Each w[i] sums row j's i-th entry times the direction's j-th component, so the direction is
    // taken as coordinates along the orientation's three rows.
    const float w[3] = {m.m[0][0] * d.x + m.m[1][0] * d.y + m.m[2][0] * d.z,
                        m.m[0][1] * d.x + m.m[1][1] * d.y + m.m[2][1] * d.z,
                        m.m[0][2] * d.x + m.m[1][2] * d.y + m.m[2][2] * d.z};
    const float unitsPerMetre = FIX_FEET_PER_METRE * FIX_UNITS_PER_FOOT;
    origin[0] = o.x;
    // Going through int32_t sign-extends y, so a height below zero stays negative in the 64-bit
    // arithmetic; At narrows it back the same way.
    origin[1] = (int32_t)o.y;
    origin[2] = o.z;
    // One step is the direction times length metres times units per metre, truncated toward zero.
    for (int i = 0; i < 3; i++) step[i] = (int64_t)(w[i] * length * unitsPerMetre);
    return true;
}

// Gives origin + step × n / den. A den of 1024 lets the fine search address 1/1024 fractions of a
// step without losing precision, because the product is formed in 64 bits before the division.
FixWorldPos At(const int64_t origin[3], const int64_t step[3], int64_t n, int64_t den = 1) {
    return FixWorldPos{(uint32_t)(origin[0] + step[0] * n / den), (uint32_t)(int32_t)(origin[1] + step[1] * n / den),
                       (uint32_t)(origin[2] + step[2] * n / den)};
}

// Snaps the point's height onto the ground, records it as the flight's sight hit and returns 0.
// Miss clears the hit flag and returns -1.
int32_t Hit(FixWorldPos p, int32_t ground, FixWorldPos* out) {
    p.y = (uint32_t)ground;
    sim_Flight.plane_events.plane_SightHit.point = p;
    sim_Flight.plane_events.plane_SightHit.hit = 1;
    if (out) *out = p;
    return 0;
}

int32_t Miss(void) {
    sim_Flight.plane_events.plane_SightHit.hit = 0;
    return -1;
}

OrdStoreEntry* StoreOf(OrdLoadout* loadout, int32_t type) {
    if (!loadout) return nullptr;
    OrdLoadout& l = *loadout;
    // The scan is clamped to the array size, so a count above ORD_STORES_MAX never reads past it.
    // With duplicate types only the first entry is ever found.
    const uint32_t n = l.storeCount < (uint32_t)ORD_STORES_MAX ? l.storeCount : (uint32_t)ORD_STORES_MAX;
    for (uint32_t i = 0; i < n; i++)
        if (l.stores[i].type == type) return &l.stores[i];
    return nullptr;
}

OrdMountEntry* MountOf(OrdLoadout* loadout, int32_t type, bool loaded) {
    if (!loadout) return nullptr;
    OrdLoadout& l = *loadout;
    const uint32_t n = l.mountCount < (uint32_t)ORD_MOUNTS_MAX ? l.mountCount : (uint32_t)ORD_MOUNTS_MAX;
    for (uint32_t i = 0; i < n; i++)
        if (l.mounts[i].type == type && (!loaded || l.mounts[i].amount > 0)) return &l.mounts[i];
    return nullptr;
}

// The flight's weapon counts, warnings, sight hit and saved weapon go with
// the flight.
void PlaneEventsFlightForget(void) { sim_Flight.plane_events = {}; }

}  // namespace
LIFE_RESET(LIFE_FLIGHT, PlaneEventsFlightForget, "plane_events")

// ---- Input rotations ----

float plane_StickRateScale(const _PLANE* plane) {
    // No plane gives a zero scale, and so no rotation at all.
    if (!plane) return 0.0f;
    const float v2 = plane->velocity.x * plane->velocity.x + plane->velocity.y * plane->velocity.y +
                     plane->velocity.z * plane->velocity.z;
    // q = ½ρv², with the height passed as position.y × FIX_FEET_PER_METRE. At q = 3 the scale is
    // 0.5 and the stick turns half a degree per frame; at q = 9 it is clamped to 1.
    const float q = 0.5f * flight_AirDensity(plane->position.y * FIX_FEET_PER_METRE, 0.0f) * v2;
    return q >= kStickFullPressure ? 1.0f : q / kStickFullPressure;
}

void plane_ApplyInputRotations(void) {
    _PLANE* plane = sim_Flight.plane.plane_Current;
    ObjectRecord* object = sim_PlayerObject();
    const _INPUT_STATE& in = input_Process.actions.inmap_InputCurrent;
    // With Ctrl held the stick rotates nothing.
    if (!plane || (in.flags & INPUT_CTRL)) return;
    const bool roll = (in.flags & (INPUT_STICK_LEFT | INPUT_STICK_RIGHT)) != 0;
    const bool pitch = (in.flags & (INPUT_STICK_UP | INPUT_STICK_DOWN)) != 0;
    if (!roll && !pitch) return;
    // The rotation works on the plane record's orientation. It must be loaded from the object
    // first and written back after, or the object keeps its old attitude.
    plane_RecordFromObject(plane, object);
    MathMat33* m = &plane->orientation;
    const float rate = kStickRate * plane_StickRateScale(plane);
    // An axis without its direction flag contributes zero, whatever its stick value.
    const float x = roll ? in.stickX * rate : 0.0f;
    const float y = pitch ? in.stickY * rate : 0.0f;
    // Stick back raises the nose; stick right rolls (or with Shift yaws,
    // with Alt rolls about the nose while the stick's pitch turns the
    // heading) to the right.
    if (in.flags & INPUT_SHIFT) {
        if (x != 0.0f) math_RotateRows02(m, -x);
        if (y != 0.0f) math_RotateRows12(m, -y);
    } else if (in.flags & INPUT_ALT) {
        if (x != 0.0f) math_RotateRows01(m, -x);
        if (y != 0.0f) math_RotateRows02(m, -y);
    } else {
        if (y != 0.0f) math_RotateRows12(m, -y);
        if (x != 0.0f) math_RotateRows01(m, -x);
    }
    plane_RecordToObject(plane, object);
}

// ---- The sight ray ----

int32_t plane_SightGroundPoint(FixWorldPos* hit) {
    int64_t origin[3], step[3];
    if (!RayStart(origin, step, kSightStepMetres)) return Miss();
    // Counting starts at 1, so the ray's origin itself is never tested.
    for (int64_t i = 1; i <= kSightSteps; i++) {
        const FixWorldPos p = At(origin, step, i);
        int32_t ground;
        // The first sample at or below the ground is taken as the hit, so it can lie up to one
        // step beyond the true crossing.
        if (Below(p, &ground)) return Hit(p, ground, hit);
    }
    return Miss();
}

int32_t plane_SightGroundPointFine(FixWorldPos* hit) {
    int64_t origin[3], step[3];
    if (!RayStart(origin, step, kSightStepMetres * kFineFactor)) return Miss();
    for (int64_t i = 1; i <= kFineSteps; i++) {
        int32_t ground;
        if (!Below(At(origin, step, i), &ground)) continue;
        // Halve the interval between the last point above and the first
        // below, in 1/1024 steps.
        int64_t above = (i - 1) << kFineHalvings, below = i << kFineHalvings;
        for (int32_t h = 0; h < kFineHalvings; h++) {
            const int64_t mid = (above + below) / 2;
            int32_t g;
            if (Below(At(origin, step, mid, 1 << kFineHalvings), &g)) below = mid;
            else above = mid;
        }
        // The height of the bracket's midpoint is replaced by the bilinear terrain height when Hit
        // records it.
        const FixWorldPos p = At(origin, step, (above + below) / 2, 1 << kFineHalvings);
        return Hit(p, terrain_HeightBilinear(&p), hit);
    }
    return Miss();
}

// ---- Players and stores ----

OrdStoreEntry* plane_StoreEntry(OrdLoadout* loadout, int32_t type) { return StoreOf(loadout, type); }
OrdMountEntry* plane_MountEntry(OrdLoadout* loadout, int32_t type) { return MountOf(loadout, type, false); }
OrdMountEntry* plane_LoadedMountEntry(OrdLoadout* loadout, int32_t type) { return MountOf(loadout, type, true); }

int32_t plane_DecrementStore(OrdLoadout* loadout, int32_t weaponType) {
    // With the cvar set nothing is taken and success is reported.
    if (cvar_Get(CVAR_UNLIMITED_STORES)) return 0;
    OrdStoreEntry* store = StoreOf(loadout, weaponType);
    // A type with no store entry fails, even if a mount carries it.
    if (!store) return -1;
    // A loaded mount of the type takes the decrement first, and the store's count is left alone.
    // Otherwise the store count drops, and it fails once the count is at zero.
    if (OrdMountEntry* m = MountOf(loadout, weaponType, true)) {
        m->amount--;
        return 0;
    }
    if (store->count <= 0) return -1;
    store->count--;
    return 0;
}

// ---- Saved weapon state ----

void plane_SaveWeaponState(void) {
    PlaneSavedWeapon& saved = sim_Flight.plane_events.saved;
    saved.current = sim_Flight.weapon.weapon_Current;
    saved.row = sim_Flight.weapon.weapon_CurrentRow;
    saved.id = sim_Flight.weapon.weapon_CurrentId;
    saved.panel = sim_Flight.weapon.weapon_CurrentPanelIndex;
    saved.mount = sim_Flight.weapon.weapon_CurrentMount;
    saved.lockState = sim_Flight.weapon_seek.weapon_LockState;
    // With no player object a null target is saved; restoring writes the target back only when a
    // player object exists.
    saved.target = sim_PlayerObject() ? sim_PlayerObject()->target : nullptr;
    saved.launch[0] = sim_Flight.weapon_fly.weapon_LaunchRecord.value[0];
    saved.launch[1] = sim_Flight.weapon_fly.weapon_LaunchRecord.value[1];
}

void plane_RestoreWeaponState(void) {
    const PlaneSavedWeapon& saved = sim_Flight.plane_events.saved;
    sim_Flight.weapon.weapon_Current = saved.current;
    sim_Flight.weapon.weapon_CurrentRow = saved.row;
    sim_Flight.weapon.weapon_CurrentId = saved.id;
    sim_Flight.weapon.weapon_CurrentPanelIndex = saved.panel;
    sim_Flight.weapon.weapon_CurrentMount = saved.mount;
    sim_Flight.weapon_seek.weapon_LockState = saved.lockState;
    if (sim_PlayerObject()) sim_PlayerObject()->target = saved.target;
    sim_Flight.weapon_fly.weapon_LaunchRecord.value[0] = saved.launch[0];
    sim_Flight.weapon_fly.weapon_LaunchRecord.value[1] = saved.launch[1];
}

// ---- Weapon statistics ----

PlaneWeaponStats* plane_WeaponStatsEntry(int32_t type) {
    if (type < 0 || type >= WEAPON_TYPES) return nullptr;
    // The statistics live in sim_Process, so the flight reset leaves them alone, and only
    // plane_WeaponStatsClear empties them. Lookup is linear by type.
    for (int32_t i = 0; i < sim_Process.plane_events.plane_WeaponStatsCount; i++)
        if (sim_Process.plane_events.plane_WeaponStats[i].type == type) return &sim_Process.plane_events.plane_WeaponStats[i];
    // A full table returns null. A new entry is zeroed before its type is set, so one reused after
    // a clear starts from nothing.
    if (sim_Process.plane_events.plane_WeaponStatsCount >= PLANE_WEAPON_STATS) return nullptr;
    PlaneWeaponStats* e = &sim_Process.plane_events.plane_WeaponStats[sim_Process.plane_events.plane_WeaponStatsCount++];
    *e = PlaneWeaponStats{};
    e->type = type;
    return e;
}

void plane_WeaponCountAdd(int32_t type, int32_t count) {
    if (type < 0 || type >= WEAPON_TYPES) return;
    // A zero or negative count still adds one.
    if (count < 1) count = 1;
    for (int32_t i = 0; i < sim_Flight.plane_events.plane_WeaponCountsCount; i++) {
        if (sim_Flight.plane_events.plane_WeaponCounts[i].type == type) {
            sim_Flight.plane_events.plane_WeaponCounts[i].count += count;
            return;
        }
    }
    // A new type is dropped silently once the table is full.
    if (sim_Flight.plane_events.plane_WeaponCountsCount >= PLANE_WEAPON_STATS) return;
    sim_Flight.plane_events.plane_WeaponCounts[sim_Flight.plane_events.plane_WeaponCountsCount++] = PlaneWeaponCount{type, count};
}

void plane_WeaponStatsClear(void) {
    // Only the counts are reset; entries are overwritten as types are added again.
    sim_Process.plane_events.plane_WeaponStatsCount = 0;
    sim_Flight.plane_events.plane_WeaponCountsCount = 0;
}

void plane_FlightStatisticsClear(void) {
    sim_Flight.plane_player.plane_Stats = PlanePlayerStats{};
    sim_Process.weapon_hit.weapon_Stats = WeaponStats{};
    plane_WeaponStatsClear();
}

// ---- Damage ----

void plane_ApplyDamageC(int32_t index) { plane_DamageSystem(index); }

void plane_PlayerHit(int32_t weaponType) {
    const _WEAPON_TYPE* row = weapon_TypeGet(weaponType);
    // A type without a row gives no hits and so no damage.
    const int32_t hits = row ? row->hitKind : 0;
    bool newly = false;
    for (int32_t i = 0; i < hits; i++) {
        // plane_DamageSystem resets the newly-damaged flag on every call and ignores indices
        // outside 0–18 or not in the descriptor's damageable set, so many draws do nothing. The
        // flag is read right after each call for that reason.
        plane_DamageSystem(math_RandomRange(0, 31));
        if (sim_Flight.plane_player.plane_SystemNewlyDamaged) newly = true;
    }
    // The warning count and the sound follow only when at least one hit damaged a system not
    // damaged before.
    if (!newly) return;
    sim_Flight.plane_events.plane_WarningCount++;
    plane_PlaySound(sim_PlayerObject(), sim_Process.plane.plane_CurrentDescriptor.aircraftSoundType, 0x0B, 0x13);
}

void plane_PlaySound(const ObjectRecord* object, uint32_t type, int32_t subtype, int32_t id) {
    // Without an object no position is requested; volume is always 255 and the ids are cut to 16
    // bits.
    if (object) sndtrig_RequestAtObject(object);
    sound_Process.sndtrig.volume = 255;
    sound_Process.sndtrig.type = (uint16_t)type;
    sound_Process.sndtrig.subtype = (uint16_t)subtype;
    sound_Process.sndtrig.id = (uint16_t)id;
    // Without a sound table the fields are set but nothing is triggered.
    if (sim_Flight.flight_jet.jet_SoundTable) sndtrig_Trigger(&sound_Process.sndtrig, sim_Flight.flight_jet.jet_SoundTable);
}

void flight_HitJolt(void) {
    ObjectRecord* o = sim_PlayerObject();
    if (!o) return;
    // On its wheels the aircraft is shaken about its heading only: its gear
    // holds it level, and a hit that rolled it over would read as a crash
    // on the ground and take the kill from the shooter.
    const bool grounded = plane_PlayerFields(o)->onGround != 0;
    int32_t* r[3] = {&o->rates.heading, &o->rates.pitch, &o->rates.roll};
    for (int32_t* v : r) {
        // The random value goes into the rate's upper 16 bits. The sum is formed unsigned so that
        // it wraps instead of overflowing a signed int.
        const uint32_t jolt = (uint32_t)math_RandomRange(-15, 16) << 16;
        // Grounded, only the heading rate receives its jolt; in the air all three rates do.
        if (!grounded || v == &o->rates.heading) *v = (int32_t)((uint32_t)*v + jolt);
    }
}
