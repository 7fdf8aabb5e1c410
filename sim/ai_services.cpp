// Unit AI services: one frame of work each for the command programs
// (steering, routes, taxi, take-off, landing, formation, attacks, air
// defence), weapon choice and attacker assignment, evasion, threat
// reaction, waypoint actions, road movement and the transient flyer.
#include <algorithm>

#include <cmath>
#include <cstring>
#include <utility>

#include "base/math.h"
#include "platform/simlog.h"
#include "sim/objmove.h"
#include "base/runner.h"
#include "sim/ai.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "sim/weapon.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/objarray.h"
#include "world/orf.h"
#include "world/terrain.h"
#include "world/world_state.h"

namespace {

// Half-size, on each axis, of the box within which a flying unit counts as having reached its
// waypoint; Within tests each axis separately, so this is a box, not a sphere.
constexpr int32_t kWaypointReach = 0xC80000;    // 200.0
// The range for taking on hostiles: ai_AssignAttackers searches within it, and ReactToThreat sends
// escorts only when the attacker is closer than this.
constexpr int32_t kAcquireRange = 0x2C880000;
// The search radius of the air-defence guns and flak. It is also the attack range a ground attack
// run uses when the unit has no type.
constexpr int32_t kGunRange = 0x4740000;
// A threat this close (760.0) makes the unit it comes at evade.
constexpr int32_t kEvadeRange = 0x2F80000;
// Beyond this distance ai_ChooseWeapon prefers short missiles to the gun, and ai_AirAttack flies
// at cruise speed instead of matching the target's speed.
constexpr int32_t kCloseRange = 0x2F80000;
// Beyond this distance long missiles are preferred. FiringRange gives the short missile this same
// value as its reach.
constexpr int32_t kLongRange = 0x8E80000;
// Both the heading error and the pitch error must be below this before an aimed attack counts as
// lined up.
constexpr int32_t kAimWindow = 0x200000;
// Marks a commanded angle as unset. ai_SteerToCommand puts it back once the angle is reached, and
// skips that axis while it holds this value.
constexpr int32_t kNone = INT32_MIN;
// A quarter of the 25-bit angle range (0x2000000 / 4). Adding it to a heading turns fix_Sin into
// the cosine of that heading.
constexpr int32_t kQuarterTurn = 0x800000;
// A frame's step of an air-defence gun's shell and of an aircraft gun's
// bullet (two moves of 2.0 a frame).
constexpr int32_t kShellStep = 0x30000;
constexpr int32_t kBulletStep = 0x40000;
// The least height over the ground of a formation slot.
constexpr int32_t kFormationClearance = 0x100000;

// Search filters: every class and category of hostile.
constexpr uint8_t kAllClasses = 0xFF;
constexpr uint8_t kAllCategories = 0xFF;

// Sign-extends bit 24, so an angle difference becomes the signed short way round. For example
// 0x1FFFFFF gives -1 and 0x0FFFFFF stays 0x0FFFFFF.
int32_t Signed25(int64_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) << 7) >> 7; }
// Keeps the low 25 bits, so an angle stays in 0..0x1FFFFFF. For example -0x100 becomes 0x1FFFF00.
int32_t Wrap25(int64_t a) { return static_cast<int32_t>(static_cast<uint32_t>(a) & 0x1FFFFFF); }
// The largest negative value has no opposite: it gives the largest positive.
int32_t Abs(int32_t v) { return v >= 0 ? v : v == INT32_MIN ? INT32_MAX : -v; }
// `limit` is expected to be non-negative; the result lies in [-limit, limit].
int32_t Clamp(int32_t v, int32_t limit) { return v > limit ? limit : v < -limit ? -limit : v; }
// A 16.16 product computed in 64 bits. For example Mul16(0x20000, 0x8000) gives 0x10000 (2.0 times
// 0.5).
int32_t Mul16(int64_t a, int64_t b) { return static_cast<int32_t>((a * b) >> 16); }
// World coordinates are unsigned and wrap, so the difference is taken unsigned and then read as
// signed. For example 0x10 - 0xFFFFFFF0 gives 32.
int32_t Diff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

// Fills the single shared trigger-event slot and posts it at once. The slot is overwritten by
// every call, so the post has to follow the fill directly.
void Post(uint16_t type, uint16_t id, uint16_t code, uint16_t argument = 0) {
    sim_ServerLevel.trig.trig_Event = TriggerEvent{type, id, code, argument, 0, 0};
    trig_PostEvent();
}

// Declared here because ai_AirAttack calls it before its definition in the later anonymous
// namespace.
void ReactToThreat(ObjectRecord* a, ObjectRecord* b, bool forced);

// Works only when period is a power of two, since it masks the frame counter. For 64 it is true on
// frames 0, 64, 128 and so on.
bool Every(const ObjectRecord* o, int32_t period) { return (o->frameCounter & (period - 1)) == 0; }

int32_t HeightAboveTerrain(const ObjectRecord* o) {
    return static_cast<int32_t>(o->position.y) - terrain_HeightBilinear(&o->position);
}

// Only records the next program from the built-in table; the service that calls it still finishes
// its frame.
void SetPending(_AI_DCB* u, int32_t program) { u->pendingProgram = ai_BuiltinProgram(program); }

// Can be null. Every caller checks for null and falls back to fixed values.
const AiUnitType* TypeOf(_AI_DCB* u) { return static_cast<const AiUnitType*>(u->unitType); }

// Zeroes the record first, so a caller that ignores a false result still reads zeros. The result
// is false when the unit has no waypoint.
bool ReadWaypoint(_AI_DCB* u, OrfWaypoint* w) {
    memset(w, 0, sizeof *w);
    if (!u->waypoint) return false;
    orf_WaypointDecode(static_cast<const uint8_t*>(u->waypoint), w);
    return true;
}

// Same contract as ReadWaypoint, for the unit's route step.
bool ReadStep(_AI_DCB* u, OrfRouteStep* s) {
    memset(s, 0, sizeof *s);
    if (!u->routeStep) return false;
    orf_RouteStepDecode(static_cast<const uint8_t*>(u->routeStep), s);
    return true;
}

// The item count of the start group chosen by routeNumber. It is 0 with no mission or an
// out-of-range group, and ai_WaypointSet then falls back to item 0.
uint32_t RouteCount(const _AI_DCB* u) {
    if (!world_ServerLevel.level.level_Mission || u->routeNumber >= world_ServerLevel.level.level_Mission->starts.count) return 0;
    return world_ServerLevel.level.level_Mission->starts.groups[u->routeNumber].itemCount;
}

// The limit of a turn this frame: the rate (halved when damaged) times the
// speed's turn factor.
int32_t TurnLimit(const ObjectRecord* o, int32_t rate) {
    if (o->aiFlags & OBJ_AI_DAMAGED) rate /= 2;
    // The speed picks the turn-factor row, clamped to the table. For example, a speed of 0x2000
    // gives row 8, and a negative speed gives row 0.
    int32_t index = o->speed >> 10;
    if (index < 0) index = 0;
    if (index > AI_TURN_FACTORS - 1) index = AI_TURN_FACTORS - 1;
    // The table entry is scaled by a fixed 16.16 factor, and the result then scales the rate.
    const int32_t factor = Mul16(ai_TurnFactor[index], 0x88B8);
    return Mul16(rate, factor);
}

// Heading change toward the wanted heading, with the slow-down and the roll.
int32_t TurnHeading(ObjectRecord* o, _AI_DCB* u, int32_t wanted) {
    // Because the error is sign-extended, the turn goes the short way. For example, wanted 0x10
    // with heading 0x1FFFFF0 gives +0x20, not a near-full turn the other way.
    const int32_t error = Signed25(static_cast<int64_t>(wanted) - o->angles.heading);
    const int32_t change = Clamp(error, TurnLimit(o, u->turnLimits.heading));
    o->angles.heading = Wrap25(static_cast<int64_t>(o->angles.heading) + change);
    const AiUnitType* t = TypeOf(u);
    // Turning costs speed (|change| >> 10, so a change of 0x4000 costs 0x10) only while the unit
    // is faster than its type's slow speed.
    if (t && o->speed > t->slowSpeed) o->speed -= Abs(change) >> 10;
    const int32_t roll = Signed25(o->angles.roll);
    const int32_t target = Signed25(static_cast<int64_t>(change) * 64);
    // The roll eases one sixteenth of the way per frame toward 64 times this frame's heading
    // change, so harder turns bank further. For example, a change of 0x1000 from level moves the
    // roll by 0x4000.
    o->angles.roll = Wrap25(roll + (target - roll) / 16);
    // Returns the error measured before this frame's turn. Callers compare it with the turn limit
    // to tell whether the turn finished.
    return error;
}

// The pitch counterpart of TurnHeading, with no speed loss and no roll.
int32_t TurnPitch(ObjectRecord* o, _AI_DCB* u, int32_t wanted) {
    const int32_t error = Signed25(static_cast<int64_t>(wanted) - o->angles.pitch);
    const int32_t change = Clamp(error, TurnLimit(o, u->turnLimits.pitch));
    o->angles.pitch = Wrap25(static_cast<int64_t>(o->angles.pitch) + change);
    return error;
}

// The pitch toward the point. Steering takes the quick ground range
// (longer axis and half the shorter); `exact` takes the true one, for guns:
// the quick range reads up to an eighth long, which at gun range lifts the
// rounds over an aircraft.
int32_t PitchTo(const ObjectRecord* o, const FixWorldPos* p, bool exact = false) {
    // Both deltas are halved so that their squares and sums stay within 64 bits and the later
    // casts.
    const int64_t dx = Abs(Diff(p->x, o->position.x)) / 2, dz = Abs(Diff(p->z, o->position.z)) / 2;
    const int64_t ground = exact ? static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dz * dz)))
                           : dx > dz ? dx + dz / 2
                                     : dz + dx / 2;
    const int64_t dy = Diff(p->y, o->position.y) / 2;
    // When any term would overflow the int32 arguments, both terms are halved again. The angle
    // depends only on their ratio, so it does not change.
    const int64_t scale = ground > 0x3FFFFFFF || dy > 0x3FFFFFFF || dy < -0x3FFFFFFF ? 2 : 1;
    return fix_Atan2(static_cast<int32_t>(-dy / scale), static_cast<int32_t>(-ground / scale));
}

// Where a gun's round meets the target: ahead of it along its heading by
// its speed over the round's flight time (the distance over the round's
// step a frame).
FixWorldPos LeadPoint(const ObjectRecord* t, int32_t distance, int32_t roundStep) {
    // Along the way the target moves (its direction of motion), which for an
    // aircraft at a high angle of attack is not where its nose points.
    const bool moving = t->velocity.x || t->velocity.y || t->velocity.z;
    const FixVec3 dir = moving ? t->velocity : obj_ForwardOf(&t->angles);
    // The lead grows with the target's speed and the distance, and shrinks with the round's step.
    // For example, speed 0x10000, distance 0x400000 and step 0x40000 give a lead of 0x100000,
    // which each direction component then scales by component >> 16.
    const int64_t lead = (static_cast<int64_t>(t->speed) * distance) / roundStep;
    return FixWorldPos{t->position.x + static_cast<uint32_t>((dir.x * lead) >> 16),
                       t->position.y + static_cast<uint32_t>((dir.y * lead) >> 16),
                       t->position.z + static_cast<uint32_t>((dir.z * lead) >> 16)};
}

// Strict per-axis box test; a difference exactly equal to range is outside.
bool Within(const FixWorldPos* a, const FixWorldPos* b, int32_t range) {
    return Abs(Diff(a->x, b->x)) < range && Abs(Diff(a->y, b->y)) < range && Abs(Diff(a->z, b->z)) < range;
}

// The collision check and the countermeasure step that start most
// services: nonzero when either switched the unit's program.
int32_t SafetySteps(ObjectRecord* o) {
    // The two results are combined with |, so countermeasures still run in a frame where the
    // collision check has already switched programs.
    int32_t switched = ai_CollisionAhead(o);
    switched |= ai_Countermeasures(o);
    return switched;
}

// The type filter of a hostile search: aircraft only while units of the
// other side are in the air, else anything.
uint8_t HostileClasses(const ObjectRecord* o) {
    // A B-side unit reads count 0 and any other unit reads count 1.
    return sim_ServerLevel.ai.ai_AirStartCount[(o->flags & OBJ_FLAG_ALLIANCE_B) ? 0 : 1] ? 0x01 : kAllClasses;
}

ObjectRecord* NearestHostile(ObjectRecord* o, int32_t range, uint8_t classes) {
    return obj_FindNearest(o, classes, kAllCategories, range, nullptr);
}

}  // namespace

// Walks the whole type list. It returns the airborne, living AI unit other than `from` that
// targets `victim` and lies nearest to `from`, strictly closer than range. It returns null when
// there is none.
ObjectRecord* ai_AttackerOf(const ObjectRecord* victim, const ObjectRecord* from, int32_t range) {
    if (!victim || !from) return nullptr;
    ObjectRecord* best = nullptr;
    int32_t bestD = range;
    for (ObjectRecord* a = sim_ServerLevel.obj_query.obj_TypeList.head; a; a = a->typeNext) {
        if (a == from || a->target != victim || !ai_Unit(a) || a->hitPoints <= 0) continue;
        if (!(a->stateFlags & OBJ_STATE_AIRBORNE)) continue;
        const int32_t d = obj_Distance(from, a);
        if (d < bestD) {
            best = a;
            bestD = d;
        }
    }
    return best;
}

ObjectRecord* ai_LeaderHostile(ObjectRecord* o, int32_t range) {
    _AI_DCB* u = ai_Unit(o);
    // Only a wingman whose leader is the player gets a hostile from here; every other unit falls
    // through to the plain search.
    if (!u || !(o->flags & OBJ_FLAG_WINGMAN) || !u->leader || !(u->leader->flags & OBJ_FLAG_PLAYER)) return nullptr;
    ObjectRecord* l = u->leader;
    if (ObjectRecord* a = ai_AttackerOf(l, o, range)) return a;
    ObjectRecord* t = l->target;
    // The leader's own target counts only if it is alive, is not the wingman itself and is within
    // range.
    if (t && t != o && t->hitPoints > 0 && obj_Distance(o, t) < range) return t;
    return nullptr;
}

ObjectRecord* ai_NearestHostile(ObjectRecord* o, int32_t range) {
    // The player's wingman fights for him: his attackers, then his target.
    if (ObjectRecord* h = ai_LeaderHostile(o, range)) return h;
    return NearestHostile(o, range, HostileClasses(o));
}

namespace {

// Searches from 10.0 above the unit.
ObjectRecord* SearchFromAbove(ObjectRecord* o, int32_t range) {
    // Raises the unit for the search and restores it right after, so its stored height is
    // unchanged when the search returns.
    const uint32_t y = o->position.y;
    o->position.y = y + 0xA0000;
    ObjectRecord* h = NearestHostile(o, range, kAllClasses);
    o->position.y = y;
    return h;
}

// The ground under the unit plus its model's base height.
int32_t GroundHeight(ObjectRecord* o) {
    const uint32_t y = o->position.y;
    // obj_GroundHeightSet writes its result into position.y, so the height is read from there and
    // the old value put back.
    obj_GroundHeightSet(o, -1);
    const int32_t ground = static_cast<int32_t>(o->position.y);
    o->position.y = y;
    return ground;
}

void Step(ObjectRecord* o) {
    // Velocity has to be rebuilt from the current heading and speed before integration, or the
    // move would use last frame's direction.
    obj_VelocityFromOrientation(o);
    obj_MotionIntegrate(o);
}

bool Chasing(const ObjectRecord* escort, const ObjectRecord* a) { return escort->target == a; }

// Swaps the member with the group's leader: the member leads from now on.
void SwapWithLeader(ObjectRecord* m) {
    _AI_DCB* mu = ai_Unit(m);
    ObjectRecord* l = mu ? mu->leader : nullptr;
    _AI_DCB* lu = ai_Unit(l);
    // Nothing is done when m has no leader, when the leader is itself a member, or when the two
    // are in different groups.
    if (!lu || lu->isMember || l->group != m->group) return;
    // The low seven bits of the group select its entry in the module's leader and member tables.
    const int32_t g = m->group & 127;
    // Chain: the member takes the leader's place and the leader the member's.
    ObjectRecord* order[AI_GROUP_MEMBERS + 1];
    int32_t n = 0;
    // Collects the chain from the leader, bounded to the table size. A record without a unit ends
    // it before its groupNext is read.
    for (ObjectRecord* p = l; p && n <= AI_GROUP_MEMBERS; p = ai_Unit(p)->groupNext) {
        if (!ai_Unit(p)) break;
        order[n++] = p;
    }
    // Exchanges the two in the chain order. For example l, a, m, b becomes m, a, l, b.
    for (int32_t i = 0; i < n; i++) order[i] = order[i] == m ? l : order[i] == l ? m : order[i];
    for (int32_t i = 0; i < n; i++) ai_Unit(order[i])->groupNext = i + 1 < n ? order[i + 1] : nullptr;
    // Every record after the new head follows m; m itself gets no leader on the next line.
    for (int32_t i = 1; i < n; i++) ai_Unit(order[i])->leader = m;
    mu->leader = nullptr;
    // The per-unit state (slot, program, state, membership, death handling and route position) is
    // exchanged, so the old leader flies the member's slot and m carries on the group's route.
    std::swap(mu->formationSlot, lu->formationSlot);
    std::swap(mu->slotIndex, lu->slotIndex);
    std::swap(mu->pendingProgram, lu->pendingProgram);
    std::swap(mu->programCounter, lu->programCounter);
    std::swap(mu->aiState, lu->aiState);
    std::swap(mu->isMember, lu->isMember);
    std::swap(m->death, l->death);
    std::swap(mu->route, lu->route);
    std::swap(mu->routeNumber, lu->routeNumber);
    std::swap(mu->waypoint, lu->waypoint);
    std::swap(mu->waypointNumber, lu->waypointNumber);
    // The module tables follow the swap: m becomes the group's leader and takes l's place in the
    // member list.
    sim_ServerLevel.ai.ai_Module.leader[g] = m;
    for (ObjectRecord*& e : sim_ServerLevel.ai.ai_Module.members[g])
        if (e == m) e = l;
}

}  // namespace

// ---- Steering ----

namespace {

// Either error pointer may be null. With exact set, the pitch uses the true ground range.
void SteerTo(ObjectRecord* o, const FixWorldPos* p, bool exact, int32_t* headingError, int32_t* pitchError) {
    _AI_DCB* u = ai_Unit(o);
    if (!u || !p) return;
    const int32_t h = TurnHeading(o, u, obj_Bearing(&o->position, p));
    const int32_t v = TurnPitch(o, u, PitchTo(o, p, exact));
    if (headingError) *headingError = h;
    if (pitchError) *pitchError = v;
}

}  // namespace

void ai_SteerToPoint(ObjectRecord* o, const FixWorldPos* p, int32_t* headingError, int32_t* pitchError) {
    SteerTo(o, p, false, headingError, pitchError);
}

// Moves the speed by at most step and never past value. For example, speed 100 toward 130 with
// step 50 ends at 130. A step of 0 leaves the speed unchanged.
void ai_SpeedToward(ObjectRecord* o, int32_t value, int32_t step) {
    if (o->speed < value) o->speed = o->speed + step < value ? o->speed + step : value;
    else if (o->speed > value) o->speed = o->speed - step > value ? o->speed - step : value;
}

// Each set axis is turned this frame and reset to kNone once its remaining error fits within one
// frame's limit. The result is 1 only when no axis still needs turning.
int32_t ai_SteerToCommand(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    int32_t done = 1;
    if (u->commanded.heading != kNone) {
        const int32_t e = TurnHeading(o, u, u->commanded.heading);
        if (Abs(e) > TurnLimit(o, u->turnLimits.heading)) done = 0;
        else u->commanded.heading = kNone;
    }
    if (u->commanded.pitch != kNone) {
        const int32_t e = TurnPitch(o, u, u->commanded.pitch);
        if (Abs(e) > TurnLimit(o, u->turnLimits.pitch)) done = 0;
        else u->commanded.pitch = kNone;
    }
    // Roll uses the raw roll limit, not TurnLimit, so damage and speed do not slow it.
    if (u->commanded.roll != kNone) {
        const int32_t e = Signed25(static_cast<int64_t>(u->commanded.roll) - o->angles.roll);
        const int32_t change = Clamp(e, u->turnLimits.roll);
        o->angles.roll = Wrap25(static_cast<int64_t>(o->angles.roll) + change);
        if (change != e) done = 0;
        else u->commanded.roll = kNone;
    }
    return done;
}

// Drives roll and pitch toward zero within their limits. It returns 1 when both reached zero this
// frame.
int32_t ai_LevelOut(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    const int32_t roll = Signed25(o->angles.roll), pitch = Signed25(o->angles.pitch);
    const int32_t r = Clamp(-roll, u->turnLimits.roll), p = Clamp(-pitch, u->turnLimits.pitch);
    o->angles.roll = Wrap25(roll + r);
    o->angles.pitch = Wrap25(pitch + p);
    return r == -roll && p == -pitch;
}

// Turns at a fixed 0xC000 per frame, ignoring the unit's limits, damage and speed. It returns 1
// once the heading matches.
int32_t ai_TurnToHeading(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u || u->commanded.heading == kNone) return 1;
    const int32_t error = Signed25(static_cast<int64_t>(u->commanded.heading) - o->angles.heading);
    const int32_t change = Clamp(error, 0xC000);
    o->angles.heading = Wrap25(static_cast<int64_t>(o->angles.heading) + change);
    return change == error;
}

// ---- Routes ----

void ai_WaypointSet(ObjectRecord* o, int32_t n) {
    _AI_DCB* u = ai_Unit(o);
    if (!u || !u->route) return;
    const uint32_t count = RouteCount(u);
    // An index out of range restarts the route. With 4 items, n = 4 gives waypoint 0. With no
    // items the pointer still lands on item 0.
    if (n < 0 || static_cast<uint32_t>(n) >= count) n = 0;
    u->waypointNumber = static_cast<uint8_t>(n);
    // Items are fixed-size, so waypoint n starts n * ORF_START_ITEM_SIZE bytes into the route.
    u->waypoint = static_cast<const uint8_t*>(u->route) + static_cast<size_t>(n) * ORF_START_ITEM_SIZE;
}

int32_t ai_FlyToWaypoint(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    // A program switch ends the route leg without reaching the waypoint.
    if (SafetySteps(o)) return 0;
    // With behaviour 1 the unit looks for hostiles to hand out every 64 frames while flying the
    // leg.
    if (u->waypointBehaviour == 1 && Every(o, 64)) ai_AssignAttackers(o);
    OrfWaypoint w;
    if (!ReadWaypoint(u, &w)) return 1;
    // The waypoint's height is used directly as the world y of the goal.
    const FixWorldPos p{w.x, static_cast<uint32_t>(w.height), w.z};
    if (Within(&o->position, &p, kWaypointReach)) {
        plat_SimLog("ai", "waypoint unit=%u route=%u waypoint=%u", (unsigned)o->missionObject, (unsigned)u->routeNumber,
                    (unsigned)u->waypointNumber);
        // The argument packs route and waypoint as (route << 8) + waypoint; for example, route 2
        // and waypoint 3 give 0x203. The service reports arrival but does not advance the waypoint
        // itself.
        Post(1, o->group, 5, static_cast<uint16_t>((u->routeNumber << 8) + u->waypointNumber));
        Post(0, o->missionObject, 6, static_cast<uint16_t>((u->routeNumber << 8) + u->waypointNumber));
        return 1;
    }
    ai_SteerToPoint(o, &p, nullptr, nullptr);
    const AiUnitType* t = TypeOf(u);
    // Only speeds up toward cruise; a faster unit keeps its speed here.
    if (t && o->speed < t->cruiseSpeed) ai_SpeedToward(o, t->cruiseSpeed, t->acceleration);
    return 0;
}

int32_t ai_TurnToStep(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    OrfRouteStep s;
    if (!u || !ReadStep(u, &s)) return 1;
    // The unit's own height is used, so only the bearing matters.
    const FixWorldPos p{s.x, o->position.y, s.z};
    const int32_t error = Signed25(static_cast<int64_t>(obj_Bearing(&o->position, &p)) - o->angles.heading);
    const int32_t change = Clamp(error, 0xC000);
    o->angles.heading = Wrap25(static_cast<int64_t>(o->angles.heading) + change);
    // Turning in place: the slower the bigger the error.
    o->speed = Abs(error) >= 0xC000 ? 0x100 : 0x100 + ((0xC000 - Abs(error)) >> 4);
    return change == error;
}

int32_t ai_TaxiToStep(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    OrfRouteStep s;
    if (!u || !ReadStep(u, &s)) return 1;
    const FixWorldPos p{s.x, o->position.y, s.z};
    // On the ground the heading snaps straight to the step, with no turn limit.
    o->angles.heading = obj_Bearing(&o->position, &p);
    if (Within(&o->position, &p, 0x40000)) {
        // Inside the 0x40000 box speed drops by a thirty-second each frame. Below 0x100 it is
        // zeroed and the step counts as done.
        o->speed -= o->speed / 32;
        if (o->speed < 0x100) {
            o->speed = 0;
            return 1;
        }
        return 0;
    }
    // Away from the step the unit accelerates by 0x40 a frame, up to 0x2000.
    o->speed = o->speed + 0x40 < 0x2000 ? o->speed + 0x40 : 0x2000;
    return 0;
}

int32_t ai_ClimbOut(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    const int32_t wanted = terrain_HeightBilinear(&o->position) + 0x60000;
    const int32_t y = static_cast<int32_t>(o->position.y);
    // The state check makes the group, flag and state changes happen once, on the first frame of
    // the climb.
    if (u->aiState != AI_STATE_ROUTE) {
        ai_GroupAirborne(o);
        o->stateFlags = static_cast<uint8_t>((o->stateFlags & ~OBJ_STATE_WAITING) | OBJ_STATE_AIRBORNE);
        o->aiFlags |= OBJ_AI_RUNNING;
        u->aiState = AI_STATE_ROUTE;
    }
    if (y < wanted) {
        // Climbs at most 0x800 a frame toward 0x60000 above the terrain under the unit.
        o->position.y = static_cast<uint32_t>(y + (wanted - y < 0x800 ? wanted - y : 0x800));
        return 0;
    }
    // At height: the next member waiting on the ground follows.
    _AI_DCB* n = ai_Unit(u->groupNext);
    // Only a member still idle is started, so each member wakes the next one once, giving a chain
    // of take-offs.
    if (n && n->aiState == AI_STATE_IDLE) {
        const AiUnitType* t = TypeOf(n);
        // Without a type, the next member falls back to the climb-out program.
        SetPending(n, t ? t->defaultProgram : static_cast<int32_t>(AI_PROGRAM_CLIMBOUT));
        n->aiState = AI_STATE_GROUND;
        n->object.aiFlags |= OBJ_AI_RUNNING;
    }
    return 1;
}

int32_t ai_LandingRoll(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    OrfWaypoint w;
    if (!u || !ReadWaypoint(u, &w)) return 1;
    const int32_t dx = Diff(w.x, o->position.x), dz = Diff(w.z, o->position.z);
    // x and z close on the waypoint at most 0x4000 a frame per axis, while speed decays by 1/256 a
    // frame.
    o->position.x += static_cast<uint32_t>(Clamp(dx, 0x4000));
    o->position.z += static_cast<uint32_t>(Clamp(dz, 0x4000));
    o->speed -= o->speed / 256;
    if (o->speed < 0x100) o->speed = 0;
    const bool near = Abs(dx) < 0x20000 && Abs(dz) < 0x20000;
    // The roll continues until the unit has both stopped and come within the 0x20000 box.
    if (o->speed || !near) {
        // Sinking toward the runway on the way. A unit that has come down
        // on it (or, gliding on, under it) rolls on it, nose level: its own
        // motion would take it on down the glide path.
        const int32_t ground = GroundHeight(o);
        const int32_t y = static_cast<int32_t>(o->position.y);
        // Above the ground by more than one frame's sink, the unit drops 0x2EE0; otherwise it is
        // placed on the ground.
        if (y - ground > 0x2EE0) {
            o->position.y = static_cast<uint32_t>(y - 0x2EE0);
        } else {
            o->position.y = static_cast<uint32_t>(ground);
            o->angles.pitch = 0;
        }
        return 0;
    }
    const int32_t ground = GroundHeight(o);
    const int32_t y = static_cast<int32_t>(o->position.y);
    // Once stopped, the unit settles onto the ground by at most 0x1000 a frame before landing
    // counts as finished.
    if (y != ground) {
        o->position.y = static_cast<uint32_t>(y + Clamp(ground - y, 0x1000));
        if (static_cast<int32_t>(o->position.y) != ground) return 0;
    }
    // Landing ends: the unit is idle and waiting on the ground, a group event is posted and the
    // route moves on one waypoint.
    u->aiState = AI_STATE_IDLE;
    o->stateFlags = static_cast<uint8_t>((o->stateFlags & ~OBJ_STATE_AIRBORNE) | OBJ_STATE_WAITING);
    SetPending(u, AI_PROGRAM_IDLE);
    Post(1, o->group, 2);
    ai_WaypointSet(o, u->waypointNumber + 1);
    return 1;
}

// ---- Formation ----

int32_t ai_FlyFormation(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    // The leader is looked up from the group's table on first need. A unit that finds no leader,
    // or finds itself, reports a mission error.
    if (!u->leader) {
        u->leader = sim_ServerLevel.ai.ai_Module.leader[o->group & 127];
        if (!u->leader || u->leader == o) {
            u->leader = nullptr;
            ai_MissionError("Mission Error!\n\n%s has no leader!", o);
            return 1;
        }
    }
    ObjectRecord* l = u->leader;
    // A member whose leader is on the ground (and is not the player) leaves formation and flies
    // the route alone.
    if (!(l->stateFlags & OBJ_STATE_AIRBORNE) && !(l->flags & OBJ_FLAG_PLAYER)) {
        SetPending(u, AI_PROGRAM_SOLO_ROUTE);
        return 1;
    }
    // On its way to the slot a member meets the hills its leader passed by.
    if (ai_CollisionAhead(o)) return 0;
    const AiFormationSlot* slot = static_cast<const AiFormationSlot*>(u->formationSlot);
    // With no slot, the member sits 0x60000 back along z.
    FixVec3 offset = slot ? slot->offset : FixVec3{0, 0, -0x60000};
    const int64_t s = fix_Sin(l->angles.heading), c = fix_Sin(l->angles.heading + kQuarterTurn);
    // Rotates the slot offset by the leader's heading, with s the sine and c the cosine: x' = x*c
    // + z*s and z' = z*c - x*s. y is unchanged.
    const FixVec3 turned{static_cast<int32_t>((offset.x * c + offset.z * s) >> 16), offset.y,
                         static_cast<int32_t>((offset.z * c - offset.x * s) >> 16)};
    FixWorldPos p{l->position.x + static_cast<uint32_t>(turned.x), l->position.y + static_cast<uint32_t>(turned.y),
                  l->position.z + static_cast<uint32_t>(turned.z)};
    // A slot over rising ground is flown above it: only the leader looks
    // ahead for the terrain.
    const int32_t floor = terrain_HeightBilinear(&p) + kFormationClearance;
    if (static_cast<int32_t>(p.y) < floor) p.y = static_cast<uint32_t>(floor);
    const AiUnitType* t = TypeOf(u);
    const int32_t maximum = t ? t->maxSpeed : 0x20000;
    // Near the slot the member stops steering at the point. It levels out, turns its heading
    // toward the leader's within its limit, and closes a quarter of the speed gap each frame.
    if (Within(&o->position, &p, 0x40000)) {
        ai_LevelOut(o);
        o->angles.heading = Wrap25(static_cast<int64_t>(o->angles.heading) +
                                   Clamp(Signed25(static_cast<int64_t>(l->angles.heading) - o->angles.heading),
                                         u->turnLimits.heading));
        const int32_t step = Abs(l->speed - o->speed) / 4;
        ai_SpeedToward(o, l->speed, step);
    } else {
        int32_t he = 0, pe = 0;
        ai_SteerToPoint(o, &p, &he, &pe);
        // A large heading or pitch error means a sharp turn, so the member aims slower than the
        // leader (less 0x500, plus distance >> 10) and eases by 1/128 of the gap.
        if (Abs(he) >= 0x40000 || Abs(pe) >= 0x40000) {
            const int32_t wanted = l->speed - 0x500 + (obj_PosDistance(&o->position, &p) >> 10);
            ai_SpeedToward(o, wanted, Abs(wanted - o->speed) / 128);
        } else {
            // Otherwise it flies faster than the leader by distance >> 10; for example, 0x400000
            // away adds 0x1000.
            ai_SpeedToward(o, l->speed + (obj_PosDistance(&o->position, &p) >> 10), t ? t->acceleration : 50);
        }
    }
    // Whatever the branch, speed is capped at the type's maximum, or at 0x20000 with no type.
    if (o->speed > maximum) o->speed = maximum;
    return 0;
}

int32_t ai_Rejoin(ObjectRecord* o) { return ai_FlyFormation(o); }

// ---- Weapons and attacks ----

int32_t ai_ChooseWeapon(ObjectRecord* o, ObjectRecord* target) {
    _AI_DCB* u = ai_Unit(o);
    if (!u || !target) return 0;
    const int32_t d = obj_Distance(o, target);
    int32_t w = 0;
    // Strike units use only the gun (5). Air-combat units pick long missiles (7), short missiles
    // (6) or the gun by distance and engagement bits. For example, beyond long range with only bit
    // 1 set and short missiles left, the choice is 6. A result of 0 means no weapon.
    if (o->targetClass & OBJ_TARGET_STRIKE) {
        if (u->gunBursts) w = 5;
    } else if (o->targetClass & OBJ_TARGET_AIR_COMBAT) {
        if (d > kLongRange && (u->engagement & 2) && u->longMissiles) w = 7;
        else if (d > kCloseRange && (u->engagement & 1) && u->shortMissiles) w = 6;
        else if (u->engagement & 1) w = 5;
    }
    // The choice is stored in the unit, and Aim, FiringRange and ai_FireAtTarget read it from
    // there.
    u->weapon = static_cast<uint8_t>(w);
    return w;
}

namespace {

// How much faster than its target an attacker out of reach flies.
constexpr int32_t kClosingSpeed = 0x4000;

int32_t FiringRange(int32_t weapon) {
    // Any weapon other than 5, 6 or 7 has a reach of 0, so it never counts as in range.
    return weapon == 7 ? 0x1DB00000 : weapon == 6 ? 0x8E80000 : weapon == 5 ? 0x17C0000 : 0;
}

// Aims at the target: heading and pitch toward it, with the gun toward
// where its rounds meet it; the two errors.
void Aim(ObjectRecord* o, int32_t* he, int32_t* pe) {
    *he = *pe = 0;
    _AI_DCB* u = ai_Unit(o);
    ObjectRecord* t = o->target;
    if (!u || !t) return;
    const bool gun = u->weapon == 5;
    // Only the gun leads the target and uses the exact pitch. Missiles are pointed at the target's
    // current position.
    const FixWorldPos p = gun ? LeadPoint(t, obj_Distance(o, t), kBulletStep) : t->position;
    SteerTo(o, &p, gun, he, pe);
}

}  // namespace

int32_t ai_AimAtTarget(ObjectRecord* o) {
    int32_t he = 0, pe = 0;
    Aim(o, &he, &pe);
    // 1 when both errors are inside the aim window.
    return Abs(he) < kAimWindow && Abs(pe) < kAimWindow;
}

int32_t ai_AirAttack(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    if (SafetySteps(o)) return 0;
    ObjectRecord* target = o->target;
    // A dead or missing target, or no usable weapon, drops the target and queues the target-lost
    // program.
    if (!target || target->hitPoints <= 0 || !ai_ChooseWeapon(o, target)) {
        o->target = nullptr;
        SetPending(u, AI_PROGRAM_TARGET_LOST);
        return 0;
    }
    // Not forced: the target's escorts are sent only on the attacker's every-64th frame.
    ReactToThreat(o, target, false);
    int32_t he = 0, pe = 0;
    Aim(o, &he, &pe);
    const int32_t d = obj_Distance(o, target);
    // The attack step finishes only when the target is within the weapon's reach and both aim
    // errors are inside the window.
    const int32_t done = d < FiringRange(u->weapon) && Abs(he) < kAimWindow && Abs(pe) < kAimWindow;
    const AiUnitType* t = TypeOf(u);
    if (t) {
        if (d > kCloseRange) {
            if (o->speed < t->cruiseSpeed) ai_SpeedToward(o, t->cruiseSpeed, t->acceleration);
        } else {
            // Out of the chosen weapon's reach the attacker keeps closing;
            // in reach it sits on the target's speed.
            int32_t want = target->speed;
            // Out of reach the attacker closes at the target's speed plus kClosingSpeed, but not
            // above its type's maximum.
            if (d >= FiringRange(u->weapon)) want = std::min(target->speed + kClosingSpeed, t->maxSpeed);
            ai_SpeedToward(o, want, t->acceleration);
            // Close in, speed is also held to a fixed floor.
            if (o->speed < 0x871C) o->speed = 0x871C;
        }
    }
    return done;
}

int32_t ai_GroundAttackRun(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    if (SafetySteps(o)) return 0;
    if (!o->target) {
        SetPending(u, AI_PROGRAM_ROUTE);
        return 0;
    }
    const AiUnitType* t = TypeOf(u);
    // attackHeight is used as an absolute world y, not a height above the target.
    const FixWorldPos p{o->target->position.x, static_cast<uint32_t>(t ? t->attackHeight : 0), o->target->position.z};
    ai_SteerToPoint(o, &p, nullptr, nullptr);
    const FixWorldPos ground{o->target->position.x, o->position.y, o->target->position.z};
    // Done when the horizontal distance to the target is under the type's attack range.
    return obj_PosDistance(&o->position, &ground) < (t ? t->attackRange : kGunRange);
}

int32_t ai_FireAtTarget(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    ai_AimAtTarget(o);
    switch (u->weapon) {
    case 7:
    case 6: {
        // A reference, so the decrement below lowers the counter of the missile actually chosen.
        uint8_t& count = u->weapon == 7 ? u->longMissiles : u->shortMissiles;
        if (count) count--;
        // A countdown of 1 makes ai_BurstDone wait after a launch; a failed launch clears it so
        // nothing is waited for.
        u->gunCountdown = 1;
        // The unit's weapon index is the row: the AI short- and medium-range
        // missiles. Without a missile there is nothing to wait for.
        if (!weapon_AiLaunchMissile(o, u->weapon, nullptr))
            u->gunCountdown = 0;
        break;
    }
    case 5:
        if (u->gunBursts) u->gunBursts--;
        weapon_AiGunShot(o, 0);
        // The first shot is fired here; ai_BurstDone fires the rest of the burst from this
        // countdown.
        u->gunCountdown = 10;
        break;
    default: break;
    }
    return 1;
}

int32_t ai_GroundFire(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    // Strike units drop a bomb and others fire one gun shot; the countdown is cleared, so nothing
    // is waited for.
    if (o->targetClass & OBJ_TARGET_STRIKE) weapon_AiDropBomb(o, nullptr);
    else weapon_AiGunShot(o, 0);
    u->gunCountdown = 0;
    return 1;
}

int32_t ai_BurstDone(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return 1;
    // Waiting on a burst or a missile is no reason to fly into a hill.
    if (ai_CollisionAhead(o)) return 0;
    ai_AimAtTarget(o);
    if (u->weapon == 5) {
        if (u->gunCountdown) u->gunCountdown--;
        // Each frame lowers the countdown and fires while it is nonzero, alternating the shot
        // argument. From 10 it fires nine more shots (arguments 1, 0, 1 and so on) and is done at
        // 0.
        if (u->gunCountdown) weapon_AiGunShot(o, u->gunCountdown & 1);
        return u->gunCountdown == 0;
    }
    // For missiles the countdown is only reported here, never lowered.
    return u->gunCountdown == 0;
}

// ---- Air defence ----

int32_t ai_GunDefence(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u || !Every(o, 32)) return 0;
    int32_t d = 0;
    ObjectRecord* h = obj_FindNearest(o, kAllClasses, kAllCategories, kGunRange, &d);
    // The target is overwritten each search, so it is null when nothing is in range.
    o->target = h;
    if (!h) return 0;
    const FixWorldPos aim = LeadPoint(h, d, kShellStep);
    const int32_t error = Signed25(static_cast<int64_t>(obj_Bearing(&o->position, &aim)) - o->angles.heading);
    // The heading turns at most 0x400000 a search while the pitch snaps to the lead point. The
    // shot is fired whatever heading error remains.
    o->angles.heading = Wrap25(static_cast<int64_t>(o->angles.heading) + Clamp(error, 0x400000));
    o->angles.pitch = PitchTo(o, &aim);
    weapon_AiGunShot(o, 0);
    return 1;
}

int32_t ai_FlakFire(ObjectRecord* o) {
    if (!ai_Unit(o) || !Every(o, 4)) return 0;
    ObjectRecord* h = obj_FindNearest(o, kAllClasses, kAllCategories, kGunRange, nullptr);
    if (!h) return 0;
    // Uniform offset per axis in [-0xFF0000, 0xFF0000]: the remainder lies in 0..0x1FE0000 and the
    // constant centres it.
    auto spread = [](void) { return static_cast<int32_t>(math_Random() % 0x1FE0001u) - 0xFF0000; };
    FixWorldPos p{h->position.x + static_cast<uint32_t>(spread()), h->position.y + static_cast<uint32_t>(spread()),
                  h->position.z + static_cast<uint32_t>(spread())};
    // A burst that would fall within 0xBE0000 of the ground is skipped.
    if (static_cast<int32_t>(p.y) - terrain_HeightBilinear(&p) <= 0xBE0000) return 0;
    weapon_FlakCreate(o, &p);
    return 1;
}

namespace {

// The hostile a search site sees from 10.0 above it every period frames,
// after its sighting events; null when none or off the period.
ObjectRecord* SiteSearch(ObjectRecord* o, int32_t period) {
    // Without a unit, or off the period, no search is made.
    if (!ai_Unit(o) || !Every(o, period)) return nullptr;
    ObjectRecord* h = SearchFromAbove(o, AI_DEFENCE_RANGE);
    if (h) ai_SightingEvents(o, h);
    return h;
}

void LaunchSam(ObjectRecord* launcher, ObjectRecord* hostile, int32_t now) {
    launcher->target = hostile;
    // The rail turns toward the hostile: the missile leaves along the
    // launcher's heading, and one that leaves facing away loses its target.
    launcher->angles.heading = obj_Bearing(&launcher->position, &hostile->position);
    // The stamp starts this launcher's reload wait, which ai_DefenceSearch checks.
    ai_Unit(launcher)->timeStamp = now;
    weapon_AiLaunchSam(launcher);
}

}  // namespace

int32_t ai_DefenceSearch(ObjectRecord* o) {
    ObjectRecord* h = SiteSearch(o, 32);
    if (!h) return 0;
    // The launcher of the chain that faces the hostile best and has not
    // fired for a while.
    const int32_t now = static_cast<int32_t>(app_ClockTicks());
    ObjectRecord* best = nullptr;
    int32_t bestError = 0;
    // Walks the launchers of the chain from o, including o itself.
    for (_AI_DCB* mu = ai_Unit(o); mu; mu = ai_Unit(mu->groupNext)) {
        ObjectRecord* m = &mu->object;
        // Skips launchers that fired within 0x12C0 ticks. Unsigned subtraction keeps this right
        // when the clock wraps.
        if (static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(mu->timeStamp)) <= 0x12C0) continue;
        const int32_t e = Abs(Signed25(static_cast<int64_t>(obj_Bearing(&m->position, &h->position)) - m->angles.heading));
        // Picks the smallest absolute bearing error; on a tie the earlier launcher in the chain is
        // kept.
        if (!best || e < bestError) {
            best = m;
            bestError = e;
        }
    }
    // If every launcher is still reloading, nothing fires.
    if (!best) return 0;
    LaunchSam(best, h, now);
    return 1;
}

int32_t ai_AreaSearch(ObjectRecord* o) {
    // A lone site searches only every 512 frames and launches from itself.
    ObjectRecord* h = SiteSearch(o, 512);
    if (!h) return 0;
    LaunchSam(o, h, static_cast<int32_t>(app_ClockTicks()));
    return 1;
}

// ---- Evasion ----

int32_t ai_CollisionAhead(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    // Every 16 frames of the unit, whichever service runs on them: a program
    // cycle of a fixed length could otherwise never meet the phase.
    if (!u || !(o->stateFlags & OBJ_STATE_AIRBORNE)) return 0;
    // Unsigned subtraction keeps the 16-frame spacing right when the counter wraps.
    if (static_cast<uint32_t>(o->frameCounter) - static_cast<uint32_t>(u->lookAheadFrame) < 16) return 0;
    u->lookAheadFrame = o->frameCounter;
    const FixVec3 dir = obj_ForwardOf(&o->angles);
    // The look-ahead point is 200 times the forward vector ahead of the unit.
    const FixWorldPos ahead{o->position.x + static_cast<uint32_t>(dir.x * 200), o->position.y + static_cast<uint32_t>(dir.y * 200),
                            o->position.z + static_cast<uint32_t>(dir.z * 200)};
    if (obj_TerrainLineOfSight(o, &ahead)) return 0;
    // A unit already pulling up is not re-triggered, so savedState keeps the state from before the
    // first pull-up.
    if (u->aiState == AI_STATE_PULLUP) return 0;
    u->savedState = u->aiState;
    u->aiState = AI_STATE_PULLUP;
    SetPending(u, AI_PROGRAM_PULLUP);
    return 1;
}

int32_t ai_EvasionBand(int32_t height) {
    // For example, a height of 0x2000000 lies between the thresholds and gives band 1.
    if (height >= 0x7080000) return 2;
    if (height > 0x1770000) return 1;
    return 0;
}

int32_t ai_EvasionPick(uint8_t mask, uint32_t random) {
    if (!mask) return 0;
    // Scans the eight bits starting at random and wrapping. For example, mask 0b00100100 with
    // random 3 tests bits 3 and 4 and returns 5. An empty mask gives 0.
    for (int32_t i = 0; i < 8; i++) {
        const int32_t bit = static_cast<int32_t>((random + static_cast<uint32_t>(i)) & 7);
        if (mask & (1 << bit)) return bit;
    }
    return 0;
}

void ai_Evade(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    // Players, units on the ground and units already evading are left alone.
    if (!u || (o->flags & OBJ_FLAG_PLAYER) || !(o->stateFlags & OBJ_STATE_AIRBORNE) || u->aiState == AI_STATE_EVADE)
        return;
    const AiUnitType* t = TypeOf(u);
    if (!t) return;
    const int32_t band = ai_EvasionBand(HeightAboveTerrain(o));
    // The type's table has four columns per height band, chosen by the low two bits of skill.
    const uint8_t mask = static_cast<uint8_t>(t->evasion[band * 4 + (u->skill & 3)] & 0xFF);
    const int32_t pick = ai_EvasionPick(mask, math_Random() & 7);
    // The current state is saved before evasion takes over.
    u->savedState = u->aiState;
    u->aiState = AI_STATE_EVADE;
    SetPending(u, AI_PROGRAM_EVADE0 + pick);
}

int32_t ai_Countermeasures(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    // Released at most every 128 frames, and only by units of skill above 1 that have a
    // countermeasure request.
    if (!u || !Every(o, 128) || u->skill <= 1 || !u->countermeasure) return 0;
    weapon_DecoySpawnPosition(o);
    // Bit 0 of the request chooses a flare; any other request chooses chaff.
    if (u->countermeasure & 1) weapon_FlareCreate(o);
    else weapon_ChaffCreate(o);
    // One release a frame, however many services of the frame ask.
    u->countermeasure = 0;
    if (u->aiState == AI_STATE_EVADE) return 0;
    ai_Evade(o);
    // 1 only when this call put the unit into evasion.
    return u->aiState == AI_STATE_EVADE;
}

// ---- Threats and targets ----

namespace {

void ReactToThreat(ObjectRecord* a, ObjectRecord* b, bool forced) {
    if (!a || !b) return;
    // A threatened player gets only the cockpit warning bit, and only when its record comes from
    // the player pool.
    if (b->flags & OBJ_FLAG_PLAYER) {
        // The cockpit shows the warning.
        if (b->pool == &world_ServerLevel.objarray.level_ServerArrays.player) reinterpret_cast<_PLAYER_DCB*>(b)->fields.countermeasures |= 0x04;
        return;
    }
    _AI_DCB* bu = ai_Unit(b);
    if (!bu || !(b->stateFlags & OBJ_STATE_AIRBORNE)) return;
    const int32_t d = obj_Distance(a, b);
    // Inside acquire range the first airborne escort of b (a unit led by b but in another group)
    // that is not already chasing a is sent after a. This happens on a's every-64th frame, or at
    // once when forced.
    if ((forced || Every(a, 64)) && d < kAcquireRange) {
        for (ObjectRecord* e = sim_ServerLevel.obj_query.obj_TypeList.head; e; e = e->typeNext) {
            _AI_DCB* eu = ai_Unit(e);
            if (!eu || e == b || eu->leader != b || e->group == b->group) continue;
            if (!(e->stateFlags & OBJ_STATE_AIRBORNE) || Chasing(e, a)) continue;
            ai_AssignTarget(e, a);
            break;
        }
    }
    // A close threat also makes b itself evade.
    if (d < kEvadeRange) ai_Evade(b);
}

}  // namespace

void ai_ReactToThreat(ObjectRecord* a, ObjectRecord* b) { ReactToThreat(a, b, true); }

int32_t ai_AssignTarget(ObjectRecord* o, ObjectRecord* hostile) {
    if (!o || !hostile) return 0;
    ObjectRecord* lead = o;
    // A member hands the search to its leader, so the offer runs down the whole group from its
    // head.
    if (_AI_DCB* u = ai_Unit(o); u && u->leader && u->isMember) lead = u->leader;
    for (ObjectRecord* m = lead; m;) {
        _AI_DCB* mu = ai_Unit(m);
        if (!mu) break;
        // A member is free only on route, following or rejoining, and with no target of its own.
        const bool free = (mu->aiState == AI_STATE_ROUTE || mu->aiState == AI_STATE_FOLLOW ||
                           mu->aiState == AI_STATE_REJOIN) &&
                          !m->target;
        // The member's first side mask must share a bit with the hostile's targetClass, and it
        // must have a weapon for it.
        if (free && (mu->sideMasks[0] & hostile->targetClass) && ai_ChooseWeapon(m, hostile)) {
            // A member that takes the target is swapped to lead first, so the attacker heads the
            // group.
            if (mu->isMember && mu->leader && ai_Unit(mu->leader) && mu->leader->group == m->group) SwapWithLeader(m);
            m->target = hostile;
            plat_SimLog("ai", "attack unit=%u target=%u%s", (unsigned)m->missionObject, (unsigned)hostile->missionObject,
                        (hostile->flags & OBJ_FLAG_PLAYER) ? " player" : "");
            const AiUnitType* t = TypeOf(mu);
            SetPending(mu, t ? t->attackProgram : static_cast<int32_t>(AI_PROGRAM_ATTACK));
            mu->ownTargets = 0;
            const AiFormationSlot* slot = static_cast<const AiFormationSlot*>(mu->formationSlot);
            // The commanded turn starts from the member's current angles plus its slot's heading
            // and pitch offsets, and ai_SteerToCommand flies it.
            mu->commanded.heading = Wrap25(static_cast<int64_t>(m->angles.heading) + (slot ? slot->heading : 0));
            mu->commanded.pitch = Wrap25(static_cast<int64_t>(m->angles.pitch) + (slot ? slot->pitch : 0));
            // Only the first member that qualifies gets the hostile.
            return 1;
        }
        m = mu->groupNext;
    }
    return 0;
}

void ai_AssignAttackers(ObjectRecord* o) {
    if (!ai_Unit(o)) return;
    const uint8_t classes = HostileClasses(o);
    int32_t minimum = 0;
    for (int32_t i = 0; i < 8; i++) {
        int32_t d = 0;
        // Each search starts just past the last hostile's distance, so up to eight different
        // hostiles, nearest first, are each offered to the group once.
        ObjectRecord* h = obj_FindNextNearest(o, classes, kAllCategories, minimum, kAcquireRange, &d);
        if (!h) break;
        ai_SightingEvents(o, h);
        ai_AssignTarget(o, h);
        minimum = d + 1;
    }
}

// ---- Waypoint actions ----

void ai_WaypointAction(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    OrfWaypoint w;
    if (!u || !ReadWaypoint(u, &w)) return;
    // Behaviour and engagement reach every member of the chain from this unit.
    for (_AI_DCB* m = u; m; m = ai_Unit(m->groupNext)) {
        m->waypointBehaviour = w.behaviour;
        m->engagement = w.engagement;
    }
    switch (w.action) {
    case 1:
        if (!u->route) {
            ai_MissionError("Mission Error!\n\n%s has no waygroup!", o);
            return;
        }
        // Action 1 jumps to the waypoint in the argument; ai_WaypointSet sends an index out of
        // range back to 0.
        ai_WaypointSet(o, w.argument);
        break;
    case 3: {
        for (_AI_DCB* m = u; m; m = ai_Unit(m->groupNext)) m->engagement = 3;
        for (ObjectRecord* t = sim_ServerLevel.obj_query.obj_TypeList.head; t; t = t->typeNext)
            if (t->missionObject == w.argument && t->hitPoints > 0) {
                ai_AssignTarget(o, t);
                break;
            }
        ai_WaypointSet(o, u->waypointNumber + 1);
        break;
    }
    case 4: {
        for (_AI_DCB* m = u; m; m = ai_Unit(m->groupNext)) m->engagement = 3;
        const int32_t g = w.argument & 127;
        // Action 4 offers the target group's leader and then each of its members.
        if (ObjectRecord* l = sim_ServerLevel.ai.ai_Module.leader[g]) ai_AssignTarget(o, l);
        for (ObjectRecord* m : sim_ServerLevel.ai.ai_Module.members[g])
            if (m) ai_AssignTarget(o, m);
        ai_WaypointSet(o, u->waypointNumber + 1);
        break;
    }
    case 6: {
        // An unknown formation number falls back to formation 0.
        const int32_t f = w.argument < AI_FORMATIONS ? w.argument : 0;
        // The chain after the unit takes the new formation; the unit itself keeps its own.
        for (_AI_DCB* m = ai_Unit(u->groupNext); m; m = ai_Unit(m->groupNext)) {
            m->formation = static_cast<uint8_t>(f);
            if (m->slotIndex < AI_GROUP_MEMBERS) m->formationSlot = &ai_Formations[f][m->slotIndex];
        }
        ai_WaypointSet(o, u->waypointNumber + 1);
        break;
    }
    // Action 7 starts the landing without advancing the waypoint; ai_LandingRoll advances it when
    // the landing ends.
    case 7: SetPending(u, AI_PROGRAM_LANDING); break;
    case 8: {
        ObjectRecord* l = sim_ServerLevel.ai.ai_Module.leader[w.argument & 127];
        // Action 8 escorts another group's leader, unless none is found or the leader is this
        // unit.
        if (l && l != o) {
            u->leader = l;
            u->aiState = AI_STATE_REJOIN;
            SetPending(u, AI_PROGRAM_ESCORT);
        }
        ai_WaypointSet(o, u->waypointNumber + 1);
        break;
    }
    // Action 2 leaves the waypoint unchanged.
    case 2: break;
    default:  // 0, 5
        ai_WaypointSet(o, u->waypointNumber + 1);
        break;
    }
}

// ---- Road movement and the transient flyer ----

void ai_RoadThink(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u) return;
    // The road unit counts its own frames here.
    o->frameCounter++;
    OrfWaypoint w;
    if (!ReadWaypoint(u, &w)) return;
    const FixWorldPos p{w.x, o->position.y, w.z};
    o->angles.heading = obj_BearingHalfScale(&o->position, &p);
    // Road units move at a fixed speed, held to the terrain height after each step.
    o->speed = 0x1800;
    Step(o);
    o->position.y = static_cast<uint32_t>(terrain_HeightBilinear(&o->position));
    // Within 0x10000 on x and z the waypoint counts as reached. Action 1 sends the unit back to
    // waypoint 0; any other action moves it to the next.
    if (Abs(Diff(w.x, o->position.x)) < 0x10000 && Abs(Diff(w.z, o->position.z)) < 0x10000)
        ai_WaypointSet(o, w.action == 1 ? 0 : u->waypointNumber + 1);
}
