// The seekers of the player's current weapon, the bomb impact prediction,
// the air-to-ground target list and the per-frame weapon step that runs
// them. Everything works on the client's player object.
#include <cmath>
#include <cstdlib>

#include "base/life.h"
#include "platform/simlog.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/terrain.h"
#include "sim/upcalls.h"

namespace {
// The seekers' lock, the aim and impact points and the target list point at
// the flight's objects: forgotten where the flight ends.
void WeaponSeekFlightForget(void) { sim_Flight.weapon_seek = {}; }
}  // namespace
LIFE_RESET(LIFE_FLIGHT, WeaponSeekFlightForget, "weapon_seek")

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

bool Damaged(int32_t system) { return sim_Flight.plane_player.plane_SystemsDamage[system] != 0; }
bool IsBomb() { return (sim_Flight.weapon.weapon_Current.kind & WEAPON_BOMB) != 0; }
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// The larger of |dx|, |dz| plus half the smaller.
int64_t GroundDistance(const FixWorldPos* a, const FixWorldPos* b) {
    const int64_t dx = Abs64(static_cast<int32_t>(b->x - a->x));
    const int64_t dz = Abs64(static_cast<int32_t>(b->z - a->z));
    return dx > dz ? dx + dz / 2 : dz + dx / 2;
}

// A world position relative to the aircraft, turned into its frame.
FixVec3 ToAircraftFrame(const ObjectRecord* aircraft, const FixWorldPos* p) {
    // The vector from the aircraft to the point, each axis narrowed to 32 bits.
    FixVec3 v{static_cast<int32_t>(p->x - aircraft->position.x), static_cast<int32_t>(p->y - aircraft->position.y),
              static_cast<int32_t>(p->z - aircraft->position.z)};
    FixSinCosBlock b;
    // The angles are negated so the rotation undoes the aircraft's own orientation. This turns a
    // world offset into the aircraft's frame, with z pointing along the nose.
    fix_SinCosAngles(-aircraft->angles.heading, -aircraft->angles.pitch, -aircraft->angles.roll, &b);
    fix_TrigToDouble(&b);
    FixVec3 out;
    fix_RotateAll(&out, &v);
    return out;
}

// A square cone ahead of the nose: |x| and |y| must each be at most half of z. The doubling is
// done in 64 bits so it cannot overflow. With z = 1000, x = 500 passes and x = 501 fails. Anything
// behind the aircraft (z < 0) always fails.
bool InCone(const FixVec3& v) {
    const int64_t z = v.z;
    return Abs64(2 * static_cast<int64_t>(v.x)) <= z && Abs64(2 * static_cast<int64_t>(v.y)) <= z;
}

// Moves value toward target by at most step and never overshoots. For example, value 10, target 3
// and step 4 give 6, and the next call gives 3.
float Toward(float value, float target, float step) {
    if (value < target) return value + step < target ? value + step : target;
    return value - step > target ? value - step : target;
}

// Head tracking onto a direction in the aircraft's frame: 1 locked.
int32_t TrackDirection(const FixVec3& v, uint32_t instant, float slew) {
    const double x = v.x, y = v.y, z = v.z;
    const float heading = static_cast<float>(std::atan2(x, z) * kDegreesPerRadian);
    const float pitch = static_cast<float>(std::atan2(y, std::sqrt(x * x + z * z)) * kDegreesPerRadian);
    float* head = sim_Flight.weapon.weapon_SeekerHead;
    if (instant) {
        head[0] = sim_Flight.weapon.weapon_SeekerTrack[0] = heading;
        head[1] = sim_Flight.weapon.weapon_SeekerTrack[1] = pitch;
        sim_Flight.weapon.weapon_SeekerTrack[2] = 0.0f;
        return 1;
    }
    head[0] = Toward(head[0], heading, slew);
    head[1] = Toward(head[1], pitch, slew);
    const float field = sim_Flight.weapon.weapon_Current.seekerField;
    const float length = std::sqrt(head[0] * head[0] + head[1] * head[1]);
    // Both axes are scaled by the same factor, so the head keeps its direction. For example, field
    // 30 and head (30, 40), length 50, become (18, 24).
    if (length > field && length > 0.0f) {
        head[0] *= field / length;
        head[1] *= field / length;
    }
    // The miss is measured after the field clamp, so a target outside the field can never lock.
    const float dh = head[0] - heading, dp = head[1] - pitch;
    const float off = std::sqrt(dh * dh + dp * dp);
    sim_Flight.weapon.weapon_SeekerTrack[0] = heading;
    sim_Flight.weapon.weapon_SeekerTrack[1] = pitch;
    sim_Flight.weapon.weapon_SeekerTrack[2] = off;
    return off <= sim_Flight.weapon.weapon_Current.lockTolerance ? 1 : 0;
}

// State 3 needs a bomb whose predicted impact reach covers the target; every other lock is 2.
// weapon_LaunchBomb aims at the target only for state 3.
uint8_t LockResult() { return IsBomb() && weapon_BombTargetInReach() ? 3 : 2; }

bool RadarChecks() { return !Damaged(PLANE_SYS_RADAR) && sim_Flight.weapon_seek.weapon_RadarMode == 1; }

// A failed sight test on a bomb also drops the impact prediction, so weapon_BombTargetInReach and
// weapon_BombSpotInReach give 0 for the rest of the frame.
bool SightTest(ObjectRecord* player, ObjectRecord* target) {
    if (obj_LineOfSight(player, &target->position)) return true;
    if (IsBomb()) sim_Flight.weapon_seek.weapon_Impact.valid = 0;
    return false;
}

// Reads viewPosition, which is only current after weapon_SeekerViewTransform has run, as it does
// in SeekerStart. The target must be at least 0x1000 ahead along the nose and within
// weapon_SeekerRange.
bool FrontAndRange(const ObjectRecord* player, const ObjectRecord* target) {
    return target->viewPosition.z >= 0x1000 && obj_Distance(player, target) <= sim_Flight.weapon_seek.weapon_SeekerRange;
}

// The current weapon's seeker range in world units.
void SeekerRangeSet() {
    // The row's range is shifted left by 16 bits and saturated at INT32_MAX. For example, 5
    // becomes 0x50000; any value of 0x8000 or more saturates.
    const int64_t range = static_cast<int64_t>(sim_Flight.weapon.weapon_Current.seekerRange) << 16;
    sim_Flight.weapon_seek.weapon_SeekerRange = range > INT32_MAX ? INT32_MAX : static_cast<int32_t>(range);
}

// Steps 1 to 5 shared by every seeker: the target, or null.
ObjectRecord* SeekerStart(ObjectRecord* player) {
    if (!player) return nullptr;
    ObjectRecord* t = player->target;
    if (!t || !t->known) return nullptr;
    weapon_SeekerPointCheck();
    weapon_SeekerViewTransform(t);
    SeekerRangeSet();
    if (!(t->aiClass & sim_Flight.weapon.weapon_Current.targetClasses)) return nullptr;
    return t;
}

// Looks through every category list with this bit, one item at a time.
bool InCategory(const ObjectRecord* o, uint8_t bit) {
    for (const ObjCategoryList& l : sim_ServerLevel.obj.obj_CategoryLists) {
        if (l.bit != bit) continue;
        for (int32_t i = 0; i < l.count; i++)
            if (l.items[i] == o) return true;
    }
    return false;
}

// The plane's seekerOption. It serves as the instant flag for head tracking, and it also lets the
// infrared seeker skip the radar checks.
uint32_t SeekerOption() { return sim_Process.plane.plane_CurrentDescriptor.seekerOption; }

// Centring moves the head one slew step and does not reset it. The lock is always cleared.
void Fail(bool centre) {
    if (centre) weapon_SeekerHeadCentre();
    sim_Flight.weapon_seek.weapon_LockState = 0;
}

// Tracking seekers: head tracking gives 1 or the lock result.
void TrackOrLock(const ObjectRecord* target) {
    sim_Flight.weapon_seek.weapon_LockState = weapon_SeekerHeadTrack(&target->position, SeekerOption()) ? LockResult() : 1;
}

bool ListHas(const ObjectRecord* o) {
    for (int32_t i = 0; i < sim_Flight.weapon_seek.weapon_TargetCount; i++)
        if (sim_Flight.weapon_seek.weapon_TargetList[i].object == o) return true;
    return false;
}

// A null object or a full list is ignored silently. No duplicate check is made.
void ListAppend(ObjectRecord* o, uint8_t flags) {
    if (!o || sim_Flight.weapon_seek.weapon_TargetCount >= WEAPON_TARGET_LIST_SIZE) return;
    sim_Flight.weapon_seek.weapon_TargetList[sim_Flight.weapon_seek.weapon_TargetCount++] = WeaponTargetEntry{o, flags};
}

// Later entries shift down by one, and the chosen index follows its entry. For example, with the
// choice at 3, removing entry 1 moves it to 2. Removing the chosen entry itself sets the index to
// -1.
void ListRemoveAt(int32_t i) {
    for (int32_t k = i; k + 1 < sim_Flight.weapon_seek.weapon_TargetCount; k++) sim_Flight.weapon_seek.weapon_TargetList[k] = sim_Flight.weapon_seek.weapon_TargetList[k + 1];
    sim_Flight.weapon_seek.weapon_TargetCount--;
    if (sim_Flight.weapon_seek.weapon_TargetIndex == i) sim_Flight.weapon_seek.weapon_TargetIndex = -1;
    else if (sim_Flight.weapon_seek.weapon_TargetIndex > i) sim_Flight.weapon_seek.weapon_TargetIndex--;
}

// An alsoCategory of 0 means no filter. Every offer still passes through weapon_TargetListAdd's
// distance and sight checks.
void OfferCategory(uint8_t bit, uint8_t alsoCategory) {
    for (const ObjCategoryList& l : sim_ServerLevel.obj.obj_CategoryLists) {
        if (l.bit != bit) continue;
        for (int32_t i = 0; i < l.count; i++)
            if (!alsoCategory || (l.items[i]->category & alsoCategory)) weapon_TargetListAdd(l.items[i]);
    }
}

// The index is stored even with no player. An index of -1 hands obj_TargetChoose a null target.
void Choose(int32_t index) {
    sim_Flight.weapon_seek.weapon_TargetIndex = index;
    if (!sim_PlayerObject()) return;
    ObjectRecord* t = index >= 0 ? sim_Flight.weapon_seek.weapon_TargetList[index].object : nullptr;
    obj_TargetChoose(sim_PlayerObject(), t);
}

// Wraps at both ends. From -1, next picks 0 and previous picks n - 1; with n = 3 and i = 2, next
// gives 0. An empty list chooses -1. When skipping and every entry is flagged, the choice is left
// unchanged after n tries.
void Cycle(int32_t direction, bool skipFlagged) {
    const int32_t n = sim_Flight.weapon_seek.weapon_TargetCount;
    if (n <= 0) return Choose(-1);
    int32_t i = sim_Flight.weapon_seek.weapon_TargetIndex;
    for (int32_t tries = 0; tries < n; tries++) {
        if (direction > 0) i = i + 1 >= n ? 0 : i + 1;
        else i = i <= 0 ? n - 1 : i - 1;
        if (!skipFlagged || !(sim_Flight.weapon_seek.weapon_TargetList[i].flags & 1)) return Choose(i);
    }
}

}  // namespace

// ---- Seeker head and cone ----

void weapon_SeekerViewTransform(ObjectRecord* target) {
    // Writes the aircraft-frame vector into the target, where the cone and front tests read it.
    if (!target || !sim_PlayerObject()) return;
    target->viewPosition = ToAircraftFrame(sim_PlayerObject(), &target->position);
}

// The range test runs first and short-circuits the cone test.
int32_t weapon_SeekerConeRangeTest(const ObjectRecord* target) {
    return weapon_SeekerRangeTest(target) && weapon_SeekerConeTest(target);
}
int32_t weapon_SeekerRangeTest(const ObjectRecord* target) {
    return target && sim_PlayerObject() && FrontAndRange(sim_PlayerObject(), target) ? 1 : 0;
}
int32_t weapon_SeekerConeTest(const ObjectRecord* target) { return target && InCone(target->viewPosition) ? 1 : 0; }

// A null position or a missing player gives 0, which means not locked.
int32_t weapon_SeekerHeadTrack(const FixWorldPos* position, uint32_t instant) {
    if (!position || !sim_PlayerObject()) return 0;
    return TrackDirection(ToAircraftFrame(sim_PlayerObject(), position), instant, sim_Flight.weapon.weapon_Current.slewRate);
}

// Callers in this file ignore the lock result this returns.
int32_t weapon_SeekerHeadTrackPoint(const FixWorldPos* position) {
    // The head follows the point at the row's slew rate, never jumping.
    return weapon_SeekerHeadTrack(position, 0);
}

// One slew step per call, so centring takes frames. For example, head 10 with slew 4 goes 6, 2, 0.
void weapon_SeekerHeadCentre(void) {
    sim_Flight.weapon.weapon_SeekerHead[0] = Toward(sim_Flight.weapon.weapon_SeekerHead[0], 0.0f, sim_Flight.weapon.weapon_Current.slewRate);
    sim_Flight.weapon.weapon_SeekerHead[1] = Toward(sim_Flight.weapon.weapon_SeekerHead[1], 0.0f, sim_Flight.weapon.weapon_Current.slewRate);
}

// Unlike weapon_SeekerHeadCentre, this snaps both axes to zero at once.
void weapon_SeekerHeadReset(void) { sim_Flight.weapon.weapon_SeekerHead[0] = sim_Flight.weapon.weapon_SeekerHead[1] = 0.0f; }

// An aim point that leaves the forward cone is reset to a value-initialized position.
void weapon_SeekerPointCheck(void) {
    if (!sim_PlayerObject()) return;
    if (!InCone(ToAircraftFrame(sim_PlayerObject(), &sim_Flight.weapon_seek.weapon_AimPoint))) sim_Flight.weapon_seek.weapon_AimPoint = FixWorldPos{};
}

// A count of 0 gives 0.
int32_t weapon_ArrayContains(const ObjectRecord* object, ObjectRecord* const* array, int32_t count) {
    for (int32_t i = 0; i < count; i++)
        if (array[i] == object) return 1;
    return 0;
}

// ---- The eight seekers ----

void weapon_SeekerActiveRadar(void) {
    // Radar health and mode are tested before any target. Every failure here also centres the
    // head.
    ObjectRecord* p = sim_PlayerObject();
    if (!RadarChecks()) return Fail(true);
    ObjectRecord* t = SeekerStart(p);
    if (!t || !weapon_SeekerConeRangeTest(t) || !SightTest(p, t)) return Fail(true);
    TrackOrLock(t);
}

void weapon_SeekerSemiActiveRadar(void) {
    // No head tracking: range, cone and sight alone decide the lock. A failure leaves the head
    // where it is.
    ObjectRecord* p = sim_PlayerObject();
    if (!RadarChecks()) return Fail(false);
    ObjectRecord* t = SeekerStart(p);
    if (!t || !weapon_SeekerConeRangeTest(t) || !SightTest(p, t)) return Fail(false);
    sim_Flight.weapon_seek.weapon_LockState = LockResult();
}

void weapon_SeekerAntiRadiation(void) {
    // There is no radar check. A seen target that is not in the category 01 lists only reaches
    // state 1.
    ObjectRecord* p = sim_PlayerObject();
    ObjectRecord* t = SeekerStart(p);
    if (!t || !weapon_SeekerConeRangeTest(t) || !SightTest(p, t)) return Fail(false);
    sim_Flight.weapon_seek.weapon_LockState = InCategory(t, OBJ_CATEGORY_01) ? LockResult() : 1;
}

void weapon_SeekerInfrared(void) {
    ObjectRecord* p = sim_PlayerObject();
    ObjectRecord* t = SeekerStart(p);
    if (!t) return Fail(true);
    // A nonzero seekerOption frees the infrared seeker from the radar checks.
    if (!SeekerOption() && !RadarChecks()) return Fail(true);
    if (!SightTest(p, t)) return Fail(true);
    // Sight is tested before range here. A seen target that is behind or too far keeps the head
    // slewing toward it with no lock.
    if (!FrontAndRange(p, t)) {
        weapon_SeekerHeadTrackPoint(&t->position);
        sim_Flight.weapon_seek.weapon_LockState = 0;
        return;
    }
    TrackOrLock(t);
}

void weapon_SeekerImagingInfrared(void) {
    ObjectRecord* p = sim_PlayerObject();
    ObjectRecord* t = SeekerStart(p);
    if (!t || !FrontAndRange(p, t) || !SightTest(p, t)) return Fail(false);
    // A frame that does not lock first slews toward the target and then takes one step back toward
    // centre.
    if (weapon_SeekerHeadTrack(&t->position, SeekerOption())) {
        sim_Flight.weapon_seek.weapon_LockState = LockResult();
    } else {
        weapon_SeekerHeadCentre();
        sim_Flight.weapon_seek.weapon_LockState = 1;
    }
}

void weapon_SeekerTelevision(void) {
    ObjectRecord* p = sim_PlayerObject();
    ObjectRecord* t = SeekerStart(p);
    if (!t) return Fail(true);
    // Unlike infrared, range is tested before sight. A target out of range is still followed by
    // the head.
    if (!FrontAndRange(p, t)) {
        weapon_SeekerHeadTrackPoint(&t->position);
        sim_Flight.weapon_seek.weapon_LockState = 0;
        return;
    }
    if (!SightTest(p, t)) return Fail(true);
    TrackOrLock(t);
}

void weapon_SeekerLaser(void) {
    ObjectRecord* p = sim_PlayerObject();
    // The ground spot has priority over the target. A bomb needs the spot within the impact reach
    // predicted earlier this frame; any other weapon needs it within weapon_SeekerRange set at the
    // frame's start. State 4 makes weapon_LaunchBomb aim at the ground point.
    if (sim_Flight.plane.plane_Current && plane_SightWanted(sim_Flight.plane.plane_Current) && sim_Flight.weapon_seek.weapon_GroundPoint.valid &&
        (IsBomb() ? weapon_BombSpotInReach() : weapon_SpotInRange())) {
        sim_Flight.weapon_seek.weapon_LockState = 4;
        return;
    }
    // Without the spot, the target must appear in a category 40 list.
    if (!p || !p->target || !InCategory(p->target, OBJ_CATEGORY_40)) return Fail(false);
    ObjectRecord* t = SeekerStart(p);
    if (!t || !weapon_SeekerConeRangeTest(t) || !SightTest(p, t)) return Fail(false);
    sim_Flight.weapon_seek.weapon_LockState = LockResult();
}

void weapon_SeekerSatellite(void) {
    ObjectRecord* p = sim_PlayerObject();
    // Damage to the satellite system fails the lock before any target is looked at.
    if (Damaged(WEAPON_SYS_SATELLITE)) return Fail(false);
    ObjectRecord* t = SeekerStart(p);
    if (!t || !weapon_SeekerConeRangeTest(t) || !SightTest(p, t)) return Fail(false);
    sim_Flight.weapon_seek.weapon_LockState = LockResult();
}

void weapon_SeekerRun(WeaponSeekerKind kind) {
    switch (kind) {
    case WEAPON_SEEKER_ACTIVE_RADAR: return weapon_SeekerActiveRadar();
    case WEAPON_SEEKER_SEMI_ACTIVE_RADAR: return weapon_SeekerSemiActiveRadar();
    case WEAPON_SEEKER_ANTI_RADIATION: return weapon_SeekerAntiRadiation();
    case WEAPON_SEEKER_INFRARED: return weapon_SeekerInfrared();
    case WEAPON_SEEKER_INFRARED_IMAGING: return weapon_SeekerImagingInfrared();
    case WEAPON_SEEKER_TELEVISION: return weapon_SeekerTelevision();
    case WEAPON_SEEKER_LASER: return weapon_SeekerLaser();
    case WEAPON_SEEKER_SATELLITE: return weapon_SeekerSatellite();
    // An unknown kind leaves the lock state as it was.
    default: return;
    }
}

// ---- Bomb impact ----

int32_t weapon_BombImpactPredict(const ObjectRecord* launcher, int32_t reachStep) {
    // Cleared first, so every early return leaves no impact prediction.
    sim_Flight.weapon_seek.weapon_Impact.valid = 0;
    if (!launcher) return -1;
    auto steep = [](int32_t angle) {
        const uint32_t a = static_cast<uint32_t>(angle) & FIX_ANGLE_MASK;
        // Pitch or roll whose masked angle lies strictly between 0x780000 and 0x1880000 gives no
        // prediction; for example, 0x800000 is too steep.
        return a > 0x780000 && a < 0x1880000;
    };
    if (steep(launcher->angles.pitch) || steep(launcher->angles.roll)) return -1;
    // The bomb leaves with the launcher's motion; the reach grows by its step
    // for every frame of the fall.
    FixWorldPos point;
    const int32_t frames = weapon_BombFall(launcher->position, launcher->motion, &point);
    // A negative frame count from weapon_BombFall means no impact was found.
    if (frames < 0) return -1;
    // For example, 40 frames with a step of 0x2000 give a reach of 0x50000. The product is formed
    // in 64 bits and saturated at INT32_MAX.
    const int64_t reach = static_cast<int64_t>(frames) * reachStep;
    sim_Flight.weapon_seek.weapon_Impact.point = point;
    sim_Flight.weapon_seek.weapon_Impact.reach = reach > INT32_MAX ? INT32_MAX : static_cast<int32_t>(reach);
    sim_Flight.weapon_seek.weapon_Impact.valid = 1;
    return 0;
}

int32_t weapon_BombTargetInReach(void) {
    const ObjectRecord* p = sim_PlayerObject();
    if (!sim_Flight.weapon_seek.weapon_Impact.valid || !p || !p->target) return 0;
    return GroundDistance(&sim_Flight.weapon_seek.weapon_Impact.point, &p->target->position) <= sim_Flight.weapon_seek.weapon_Impact.reach ? 1 : 0;
}

int32_t weapon_BombSpotInReach(void) {
    if (!sim_Flight.weapon_seek.weapon_Impact.valid || !sim_Flight.weapon_seek.weapon_GroundPoint.valid) return 0;
    return GroundDistance(&sim_Flight.weapon_seek.weapon_Impact.point, &sim_Flight.weapon_seek.weapon_GroundPoint.point) <= sim_Flight.weapon_seek.weapon_Impact.reach ? 1 : 0;
}

// Uses the true distance from the aircraft against the seeker range; no impact prediction is
// needed.
int32_t weapon_SpotInRange(void) {
    const ObjectRecord* p = sim_PlayerObject();
    if (!p || !sim_Flight.weapon_seek.weapon_GroundPoint.valid) return 0;
    return obj_PosDistance(&p->position, &sim_Flight.weapon_seek.weapon_GroundPoint.point) <= sim_Flight.weapon_seek.weapon_SeekerRange ? 1 : 0;
}

// ---- Air-to-ground target list ----

void weapon_TargetListClear(void) {
    // The player's chosen target is not touched here.
    sim_Flight.weapon_seek.weapon_TargetCount = 0;
    sim_Flight.weapon_seek.weapon_TargetIndex = -1;
}

ObjectRecord* weapon_TargetListGet(int32_t index) {
    return index >= 0 && index < sim_Flight.weapon_seek.weapon_TargetCount ? sim_Flight.weapon_seek.weapon_TargetList[index].object : nullptr;
}

// Walks from the end, so the shifts in ListRemoveAt skip nothing. Every copy of the object is
// removed.
void weapon_TargetListRemove(ObjectRecord* object) {
    for (int32_t i = sim_Flight.weapon_seek.weapon_TargetCount - 1; i >= 0; i--)
        if (sim_Flight.weapon_seek.weapon_TargetList[i].object == object) ListRemoveAt(i);
}

void weapon_TargetListSeed(void) {
    weapon_TargetListClear();
    // Seeding needs an intact satellite system and a weapon of the WEAPON_SEED_LIST kind.
    if (Damaged(WEAPON_SYS_SATELLITE) || !(sim_Flight.weapon.weapon_Current.kind & WEAPON_SEED_LIST)) return;
    for (const ObjCategoryList& l : sim_ServerLevel.obj.obj_CategoryLists)
        if (l.bit == OBJ_CATEGORY_PLAYER_TARGET)
            for (int32_t i = 0; i < l.count; i++) ListAppend(l.items[i], 1);
    plat_SimLog("target", "list count=%d", sim_Flight.weapon_seek.weapon_TargetCount);
}

void weapon_TargetListAdd(ObjectRecord* object) {
    ObjectRecord* p = sim_PlayerObject();
    if (!object || !p) return;
    const int32_t d = obj_Distance(p, object);
    // An anti-ship weapon doubles the limit for objects with missionBit bit 0 set: 0x3B600000
    // against 0x1DB00000. Objects closer than 0x1000 are refused.
    const int32_t limit =
        (sim_Flight.weapon.weapon_Current.kind & WEAPON_ANTI_SHIP) && (object->missionBit & 1) ? 0x3B600000 : 0x1DB00000;
    if (d < 0x1000 || d > limit) return;
    if (!obj_FindNearestFiltered(p, object) || !obj_LineOfSight(p, &object->position)) return;
    ListAppend(object, 2);
}

void weapon_TargetListRebuild(void) {
    const int32_t remembered = sim_Flight.weapon_seek.weapon_TargetIndex;
    const ObjectRecord* current = weapon_TargetListGet(remembered);
    // Entries added by weapon_TargetListAdd carry flag 2 and are rebuilt every call. Seeded
    // entries (flag 1) survive unless the satellite system is damaged.
    const uint8_t drop = static_cast<uint8_t>(2 | 4 | 8 | (Damaged(WEAPON_SYS_SATELLITE) ? 1 : 0));
    for (int32_t i = sim_Flight.weapon_seek.weapon_TargetCount - 1; i >= 0; i--)
        if (sim_Flight.weapon_seek.weapon_TargetList[i].flags & drop) ListRemoveAt(i);
    const uint32_t kind = sim_Flight.weapon.weapon_Current.kind;
    // Radar damage stops the category 20, road and category 01 offers. Category 40 is offered
    // regardless.
    if (!Damaged(PLANE_SYS_RADAR)) {
        if (kind & WEAPON_LIST_CAT20) {
            OfferCategory(OBJ_CATEGORY_20, 0);
            // Walks the object chain only from the object after the player onward.
            for (ObjectRecord* o = sim_PlayerObject() ? sim_PlayerObject()->next : nullptr; o; o = o->next)
                if (o->aiClass & OBJ_CLASS_ROAD) weapon_TargetListAdd(o);
        }
        if (kind & WEAPON_LIST_CAT01) OfferCategory(OBJ_CATEGORY_01, OBJ_CATEGORY_AI_PROGRAM);
    }
    if (kind & WEAPON_LIST_CAT40) OfferCategory(OBJ_CATEGORY_40, 0);
    // The chosen entry keeps its place when it came back.
    if (current && sim_Flight.weapon_seek.weapon_TargetIndex < 0)
        for (int32_t i = 0; i < sim_Flight.weapon_seek.weapon_TargetCount; i++)
            if (sim_Flight.weapon_seek.weapon_TargetList[i].object == current) sim_Flight.weapon_seek.weapon_TargetIndex = i;
    // Afterwards, a player target missing from the list is cleared.
    weapon_TargetValidate();
}

void weapon_TargetPrev(void) { Cycle(-1, false); }
void weapon_TargetNext(void) { Cycle(1, false); }
// Unflagged means skipping entries with flag bit 1, that is, the seeded ones.
void weapon_TargetPrevUnflagged(void) { Cycle(-1, true); }
void weapon_TargetNextUnflagged(void) { Cycle(1, true); }

// Picks the entry with the smallest angle off the nose and skips those behind. For example, (100,
// 0, 1000), at about 5.7 degrees, beats (300, 400, 1000), at about 26.6 degrees. Ties keep the
// earlier entry.
void weapon_TargetNearestOnScreen(void) {
    const ObjectRecord* p = sim_PlayerObject();
    if (!p) return;
    int32_t best = -1;
    double bestAngle = 0.0;
    for (int32_t i = 0; i < sim_Flight.weapon_seek.weapon_TargetCount; i++) {
        const FixVec3 v = ToAircraftFrame(p, &sim_Flight.weapon_seek.weapon_TargetList[i].object->position);
        if (v.z <= 0) continue;
        const double off = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y);
        const double angle = std::atan2(off, static_cast<double>(v.z));
        if (best < 0 || angle < bestAngle) {
            best = i;
            bestAngle = angle;
        }
    }
    if (best >= 0) Choose(best);
}

void weapon_TargetValidate(void) {
    ObjectRecord* p = sim_PlayerObject();
    if (!p || !p->target) return;
    // List weapons keep a target only if it is in the list; others need an obj_CandidateIndex of 0
    // or more. A failing target is cleared directly, without obj_TargetChoose.
    const bool kept = (sim_Flight.weapon.weapon_Current.kind & WEAPON_TARGET_LIST) ? ListHas(p->target)
                                                                 : obj_CandidateIndex(p->target) >= 0;
    if (!kept) p->target = nullptr;
}

// ---- The per-frame weapon step ----

void weapon_PlayerStep(ObjectRecord* player) {
    // The seeker range is the frame's value whether or not a seeker runs:
    // the radar's scan finds aircraft inside it before any is known.
    SeekerRangeSet();
    // Both are invalidated every frame so stale points never last. They are recomputed only when
    // their conditions hold.
    sim_Flight.weapon_seek.weapon_Impact.valid = 0;
    sim_Flight.weapon_seek.weapon_GroundPoint.valid = 0;
    const _PLANE* plane = sim_Flight.plane.plane_Current;
    if (plane && !Damaged(PLANE_SYS_SIGHT) && plane_SightWanted(plane))
        sim_Flight.weapon_seek.weapon_GroundPoint.valid = plane_SightGroundPoint(&sim_Flight.weapon_seek.weapon_GroundPoint.point) == 0 ? 1 : 0;
    bool reached = false;
    // Seekers run only for an armed plane whose current store passes ord_CheckReady.
    if (plane && (plane->flags & PLANE_ARMED) && sim_Flight.weapon.weapon_CurrentId >= 0 && ord_CheckReady(sim_Flight.weapon.weapon_CurrentId) == 0) {
        // Weapons with designation rebuild the target list every frame, before the seeker reads
        // it.
        if (sim_Flight.weapon.weapon_Current.designation) weapon_TargetListRebuild();
        bool ready = true;
        // Bombs predict impact before the seeker runs, because LockResult and the laser spot read
        // it. A failed prediction skips the seeker, so the lock becomes 0.
        if (IsBomb()) ready = weapon_BombImpactPredict(player, sim_Flight.weapon.weapon_Current.bombSteeringStep) == 0;
        if (ready && sim_Flight.weapon.weapon_Current.seeker != WEAPON_SEEKER_NONE) {
            weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
            reached = true;
        }
    }
    if (!reached) {
        // Only a weapon with WEAPON_BIT25 set centres its head while idle.
        if (sim_Flight.weapon.weapon_Current.kind & WEAPON_BIT25) weapon_SeekerHeadCentre();
        sim_Flight.weapon_seek.weapon_LockState = 0;
    }
    // A line at every change of the lock or of the target it is on.
    const uint32_t target = player && player->target ? player->target->serial : 0u;
    WeaponSeekFlight& f = sim_Flight.weapon_seek;
    // Logs when the lock state changes, or while locked when the target's serial changes; no
    // target counts as serial 0.
    if (f.weapon_LockState != f.logged || (f.weapon_LockState && target != f.loggedTarget)) {
        f.logged = f.weapon_LockState;
        f.loggedTarget = target;
        plat_SimLog("weapon", "lock %d target=%u", sim_Flight.weapon_seek.weapon_LockState, target);
    }
}
