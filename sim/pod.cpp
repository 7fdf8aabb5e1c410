// The targeting pod and its laser designator.
#include "sim/pod.h"

#include <cmath>

#include "base/life.h"
#include "base/units.h"
#include "input/instate.h"
#include "platform/simlog.h"
#include "sim/flight_jet.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"

namespace {

// Clears the whole flight pod record, the failure flag included, unlike pod_Reset, which keeps it.
void PodFlightForget(void) { sim_Flight.pod = {}; }

}  // namespace
// Registers the clear with the flight span under the name "pod".
LIFE_RESET(LIFE_FLIGHT, PodFlightForget, "pod")

namespace {

constexpr double kPi = 3.14159265358979323846;
// Parked, the pod looks 10 degrees below the nose.
constexpr int32_t kParkedPitch = -0xE38E4;
// Slew per frame at full deflection (about 1.4 degrees; a quarter of it in
// the narrow field) and the gimbal's reach.
constexpr int32_t kSlewRate = 0x20000;
constexpr int32_t kHeadingLimit = 0x700000;
// The pitch range reaches much further below the nose than above it.
constexpr int32_t kPitchLow = -0x7C0000, kPitchHigh = 0x100000;
// The designation bit of the sight's first word, which the HUD reads.
constexpr uint32_t kSightDesignated = 4;

// A full turn of FIX_TURN units maps to 2π radians; Angle converts back, rounding to the nearest
// unit.
double Radians(int32_t angle) { return (double)angle * 2.0 * kPi / (double)FIX_TURN; }
int32_t Angle(double radians) { return (int32_t)std::lround(radians * (double)FIX_TURN / (2.0 * kPi)); }

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Builds a unit vector with x right, y up and z ahead: heading 0 and pitch 0 give (0, 0, 1), and a
// positive heading swings it towards +x.
MathVec3 FromAngles(int32_t heading, int32_t pitch) {
    const double h = Radians(heading), p = Radians(pitch);
    return MathVec3{(float)(std::sin(h) * std::cos(p)), (float)std::sin(p), (float)(std::cos(h) * std::cos(p))};
}

// The spot seen from the aircraft, in its axes (metres, not normalised).
MathVec3 SpotInBody(const _PLANE* plane, const FixWorldPos& spot) {
    FixWorldPos at;
    fix_FloatToWorld(&plane->position, &at);
    const float k = 1.0f / (FIX_UNITS_PER_FOOT * FIX_FEET_PER_METRE);
    // Casting each unsigned difference to int32_t gives a signed offset, so a spot just behind the
    // aircraft on an axis comes out negative rather than huge.
    const float v[3] = {(float)(int32_t)(spot.x - at.x) * k, (float)(int32_t)(spot.y - at.y) * k,
                        (float)(int32_t)(spot.z - at.z) * k};
    const MathMat33& m = plane->orientation;
    MathVec3 b;
    // Multiplies by the orientation's rows to go from world to body axes; pod_WorldAngles uses the
    // columns to go the other way.
    b.x = m.m[0][0] * v[0] + m.m[0][1] * v[1] + m.m[0][2] * v[2];
    b.y = m.m[1][0] * v[0] + m.m[1][1] * v[1] + m.m[1][2] * v[2];
    b.z = m.m[2][0] * v[0] + m.m[2][1] * v[1] + m.m[2][2] * v[2];
    return b;
}

// The look angles towards a direction in the aircraft's axes.
void LookAt(PlanePod& pod, const MathVec3& b) {
    // Heading is atan2(x, z) and pitch is the angle above the horizontal length, so a spot
    // straight ahead at the same height gives 0, 0.
    pod.look[0] = Angle(std::atan2((double)b.x, (double)b.z));
    pod.look[1] = Angle(std::atan2((double)b.y, std::sqrt((double)b.x * b.x + (double)b.z * b.z)));
}

void Lock(PlanePod& pod, const FixWorldPos& spot, const char* how) {
    pod.spot = spot;
    pod.flags |= POD_LOCKED;
    plat_SimLog("pod", "lock %s x=%u y=%u z=%u", how, spot.x, spot.y, spot.z);
}

void Laser(_PLANE* plane, PlanePod& pod, bool on) {
    if (on) {
        pod.flags |= POD_LASER;
        // Turning on sets both sight-wanted bits, but turning off clears only the second, so
        // PLANE_SIGHT_WANTED stays set.
        plane->flags |= PLANE_SIGHT_WANTED | PLANE_SIGHT_WANTED2;
    } else {
        pod.flags &= ~POD_LASER;
        plane->flags &= ~(uint32_t)PLANE_SIGHT_WANTED2;
    }
    plat_SimLog("pod", "laser %d", on ? 1 : 0);
}

// Drops any lock but leaves power, laser and field flags as they are.
void Park(PlanePod& pod) {
    pod.flags &= ~POD_LOCKED;
    pod.look[0] = 0;
    pod.look[1] = kParkedPitch;
}

}  // namespace

void pod_Reset(void) {
    // Only the failure flag survives the reset; flags become 0 (off, laser off, wide field) before
    // parking.
    const int32_t failed = sim_Flight.pod.pod.failed;
    sim_Flight.pod.pod = PlanePod{};
    sim_Flight.pod.pod.failed = failed;
    Park(sim_Flight.pod.pod);
}

bool pod_Command(_PLANE* plane, ObjectRecord* object, int32_t code) {
    // Any code from 63 to 68 returns true, even when nothing happens because there is no plane or
    // the pod is off or failed.
    if (code < POD_CMD_ENABLE || code > POD_CMD_PARK) return false;
    if (!plane) return true;
    PlanePod& pod = sim_Flight.pod.pod;
    if (code == POD_CMD_ENABLE) {
        if (pod.flags & POD_ON) {
            // Switching the laser off first clears its sight bit before the pod loses power.
            if (pod.flags & POD_LASER) Laser(plane, pod, false);
            Park(pod);
            pod.flags &= ~POD_ON;
        } else {
            pod.flags |= POD_ON;
        }
        plat_SimLog("pod", "power %d", (pod.flags & POD_ON) ? 1 : 0);
        return true;
    }
    // The other keys work the pod only while it is on and working.
    if (!(pod.flags & POD_ON) || pod.failed == 1) return true;
    switch (code) {
    case POD_CMD_FIELD:
        // Toggling the narrow field also quarters the slew rate in pod_Step.
        pod.flags ^= POD_NARROW;
        plat_SimLog("pod", "field %s", (pod.flags & POD_NARROW) ? "narrow" : "wide");
        break;
    case POD_CMD_SLAVE:
        // Stores a copy of the target's position at this moment, so the lock holds that point even
        // if the target moves.
        if (object && object->target) Lock(pod, object->target->position, "target");
        break;
    case POD_CMD_LOCK:
        if (pod.flags & POD_LOCKED) {
            pod.flags &= ~POD_LOCKED;
            plat_SimLog("pod", "unlock");
        } else {
            FixWorldPos hit;
            // The pod locks only when the sight finds a ground point (return 0); otherwise it
            // stays unlocked.
            if (plane_SightGroundPoint(&hit) == 0) Lock(pod, hit, "ground");
        }
        break;
    case POD_CMD_LASER:
        Laser(plane, pod, !(pod.flags & POD_LASER));
        break;
    case POD_CMD_PARK:
        Park(pod);
        plat_SimLog("pod", "park");
        break;
    default:
        break;
    }
    return true;
}

void pod_Step(_PLANE* plane, const _INPUT_STATE& in) {
    if (!plane) return;
    PlanePod& pod = sim_Flight.pod.pod;
    constexpr uint32_t kSlew = INPUT_POD_UP | INPUT_POD_DOWN | INPUT_POD_LEFT | INPUT_POD_RIGHT;
    if ((pod.flags & POD_ON) && pod.failed != 1 && (in.flags & kSlew)) {
        // Slewing lets the spot go: the pod turns on from where it looks.
        if (pod.flags & POD_LOCKED) {
            // Taking the look angles from the spot first makes the slew continue from where the
            // pod was looking instead of from the older angles.
            LookAt(pod, SpotInBody(plane, pod.spot));
            pod.flags &= ~POD_LOCKED;
        }
        const float rate = (float)kSlewRate * ((pod.flags & POD_NARROW) ? 0.25f : 1.0f);
        // Narrow field example: rate = 0x20000 × 0.25 = 0x8000, and podX = 0.5 gives dx = 0x4000,
        // truncated towards zero.
        const int32_t dx = (int32_t)(rate * in.podX), dy = (int32_t)(rate * in.podY);
        // If both left and right are held, the two steps cancel.
        if (in.flags & INPUT_POD_LEFT) pod.look[0] -= dx;
        if (in.flags & INPUT_POD_RIGHT) pod.look[0] += dx;
        if (in.flags & INPUT_POD_UP) pod.look[1] += dy;
        if (in.flags & INPUT_POD_DOWN) pod.look[1] -= dy;
        // Only slewed angles are clamped; angles taken from a locked spot are not.
        pod.look[0] = Clamp(pod.look[0], -kHeadingLimit, kHeadingLimit);
        pod.look[1] = Clamp(pod.look[1], kPitchLow, kPitchHigh);
    }
    // A locked pod's angles follow its spot.
    if (pod.flags & POD_LOCKED) LookAt(pod, SpotInBody(plane, pod.spot));
    // The HUD's designation: the laser lights a point on the ground.
    JetState& s = jet_Record(plane)->state;
    // The bit is set again or cleared on every step, so it drops as soon as the laser, the sight
    // request or a valid ground point goes away.
    if ((pod.flags & POD_LASER) && plane_SightWanted(plane) && sim_Flight.weapon_seek.weapon_GroundPoint.valid) s.sight[0] |= kSightDesignated;
    else s.sight[0] &= ~kSightDesignated;
}

MathVec3 pod_BodyDirection(const _PLANE* plane) {
    const PlanePod& pod = sim_Flight.pod.pod;
    // A pod that is off always reports the parked direction, whatever its look angles are.
    if (!(pod.flags & POD_ON)) return FromAngles(0, kParkedPitch);
    if ((pod.flags & POD_LOCKED) && plane) {
        const MathVec3 b = SpotInBody(plane, pod.spot);
        const float n = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
        // If the spot is at the aircraft (zero length), the stored look angles are used instead.
        if (n > 0.0f) return MathVec3{b.x / n, b.y / n, b.z / n};
    }
    return FromAngles(pod.look[0], pod.look[1]);
}

FixAngles pod_WorldAngles(const ObjectRecord* object) {
    FixAngles out{};
    // A null object gives all-zero angles.
    if (!object) return out;
    MathFrame f;
    fix_WorldAnglesToFrame(&object->position, &object->angles, &f);
    // The pod's axes in the world: ahead along its look, level sideways.
    const _PLANE* plane = sim_Flight.plane.plane_Current;
    // Without a current plane, a temporary plane placed at the object's frame supplies the
    // position and axes for the body direction.
    _PLANE here{};
    if (!plane) {
        here.position = f.pos;
        here.orientation = f.rot;
        plane = &here;
    }
    const MathVec3 b = pod_BodyDirection(plane);
    const MathMat33& m = f.rot;
    MathVec3 w{m.m[0][0] * b.x + m.m[1][0] * b.y + m.m[2][0] * b.z, m.m[0][1] * b.x + m.m[1][1] * b.y + m.m[2][1] * b.z,
               m.m[0][2] * b.x + m.m[1][2] * b.y + m.m[2][2] * b.z};
    // Right = up x ahead, up = ahead x right (rows of the frame).
    const float hl = std::sqrt(w.x * w.x + w.z * w.z);
    // Looking straight up or down leaves no horizontal heading, so right falls back to +x.
    MathVec3 right = hl > 1e-6f ? MathVec3{w.z / hl, 0.0f, -w.x / hl} : MathVec3{1.0f, 0.0f, 0.0f};
    MathVec3 up{w.y * right.z - w.z * right.y, w.z * right.x - w.x * right.z, w.x * right.y - w.y * right.x};
    MathFrame pf;
    pf.pos = f.pos;
    pf.rot = MathMat33{{{right.x, right.y, right.z}, {up.x, up.y, up.z}, {w.x, w.y, w.z}}};
    FixWorldPos pos;
    // Only the angles are returned; the position written to pos is not used.
    fix_FrameToWorldAngles(&pf, &pos, &out);
    return out;
}
