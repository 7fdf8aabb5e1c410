// The steering controller of the autopilot modes: a terrain look-ahead along
// the velocity, then targets, commands and rate-limited control outputs.
#include <cmath>

#include "base/life.h"
#include "sim/flight.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/terrain.h"


float flight_Toward(float value, float target, float rate) {
    if (value < target) return math_AddUpTo(value, rate, target);
    if (value > target) return math_SubDownTo(value, rate, target);
    return value;
}

namespace {

constexpr float kCommandRate = 90.0f;
constexpr float kSmoothRate = 90.0f;

float Clamp(float v, float limit) { return math_Clamp(v, -limit, limit); }

float Toward(float value, float target, float rate) { return flight_Toward(value, target, rate); }

float Degrees(double radians) { return (float)(radians * 57.29577951308232); }

// Degrees of the nose over the flight path in trimmed flight.
constexpr float kTrimmedNose = 2.5f;

// Whether the steering turns away from the point at v from the aircraft
// rather than toward it. A point well inside the circle of the aircraft's
// steepest turn on the point's side is never reached by turning toward it:
// the turn goes round it for good (as on afterburner, which keeps the speed
// up through the turn). Once the aircraft has gone past such a point (from
// ahead to abeam or behind) a second time, it turns away until the point lies outside
// that circle with a margin for rolling in, then turns in and comes at it
// from outside. A point within the waypoint report's reach of the circle is
// left to the turn, which passes close enough; a turn that only bleeds
// speed until it gets there is left alone too, as nothing is missed. At 35
// degrees of bank the aircraft turns as tightly as a level turn at some 41
// degrees would.
bool Widening(const MathVec3& v, const MathVec3& velocity) {
    constexpr float kTurnTan = 0.87f;  // tan 41 degrees
    constexpr float kReach = 300.0f;   // metres, inside the waypoint report's reach
    constexpr float kLeave = 1.1f;
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    const float speed2 = velocity.x * velocity.x + velocity.z * velocity.z;
    if (speed2 < 1e-6f) {
        s.widening = 0;
        return false;
    }
    const float speed = std::sqrt(speed2);
    const float ahead = (v.x * velocity.x + v.z * velocity.z) / speed;
    const float abeam = std::fabs(v.x * velocity.z - v.z * velocity.x) / speed;
    const float turn = speed2 / (FLIGHT_GRAVITY * kTurnTan);
    // The point's distance from the centre of the turn on its side.
    const float centre = std::hypot(ahead, abeam - turn);
    if (s.widening) {
        s.widening = centre < turn * kLeave ? 1 : 0;
    } else if (s.pointAhead > 0 && ahead <= 0 && centre < turn - kReach) {
        // Gone past it: a turn that bleeds speed may still close on it, a
        // second pass shows it does not.
        s.pointMisses++;
        s.widening = s.pointMisses >= 2 ? 1 : 0;
    }
    s.pointAhead = ahead;
    return s.widening != 0;
}

// The mode values are the bearing of the steering point in the aircraft's
// axes (signed degrees, right positive; while widening, a right angle away
// from the point's side) and its pitch seen from the aircraft (world, up
// positive). The references are the aircraft's own attitude the targets are
// measured against: the bank (right wing down positive) and a pitch. The
// hold routine's forms are the ones its final flip expects: heading
// 180 - bank, pitch minus the nose pitch. Wings level and the
// steering modes take the bank and the pitch the nose takes when trimmed on
// the present flight path (the path angle and the 2.5 degrees the
// weathervane holds the nose above it), so that they fly the path: wings
// level a level one (its reference takes the 2.5 degrees off again), the
// steering modes one toward the point. Measured against the nose itself, a
// fast aircraft climbs away, as the weathervane holds its nose 2.5 degrees
// over a path that its speed lifts.
void References(const _PLANE* p, bool hold) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    const MathVec3 v = {s.point.x - p->position.x, s.point.y - p->position.y, s.point.z - p->position.z};
    const MathMat33& m = p->orientation;
    const float right = m.m[0][0] * v.x + m.m[0][1] * v.y + m.m[0][2] * v.z;
    const float ahead = m.m[2][0] * v.x + m.m[2][1] * v.y + m.m[2][2] * v.z;
    s.modeValue[0] = Degrees(std::atan2(right, ahead));
    if (!hold && Widening(v, p->velocity)) s.modeValue[0] = s.modeValue[0] > 0 ? -90.0f : 90.0f;
    s.modeValue[1] = Degrees(std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)));
    const float bank = -Degrees(std::asin(m.m[0][1] < -1 ? -1.0 : (m.m[0][1] > 1 ? 1.0 : m.m[0][1])));
    const float nose = Degrees(std::asin(m.m[2][1] < -1 ? -1.0 : (m.m[2][1] > 1 ? 1.0 : m.m[2][1])));
    s.headingRef = hold ? 180.0f - bank : -bank;
    s.pitchRef = hold ? -nose : nose;
    const MathVec3& u = p->velocity;
    const float horizontal = std::sqrt(u.x * u.x + u.z * u.z);
    if (!hold && (horizontal > 1e-4f || std::fabs(u.y) > 1e-4f))
        s.pitchRef = Degrees(std::atan2(u.y, horizontal)) + kTrimmedNose;
}

// With the look-ahead short of its clearance, the climb (degrees over the
// present path) that passes the point it found at the clearance: the
// modes' margin.
void ClimbPastClearance(const _PLANE* p) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    if (!s.terrainWarning) return;
    const MathVec3 d = {s.predicted.x - p->position.x, s.predicted.y - p->position.y, s.predicted.z - p->position.z};
    const float along = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (along > 1.0f) s.climb[0] = Degrees(std::atan2(FLIGHT_CLEARANCE - s.predictedHeight, along));
}

// A point far ahead on the current horizontal heading, at the given height
// offset: the wings-level modes steer toward it.
void LevelPoint(const _PLANE* p, float rise) {
    const float* f = p->orientation.m[2];
    float hx = f[0], hz = f[2];
    const float len = std::sqrt(hx * hx + hz * hz);
    if (len > 1e-6f) {
        hx /= len;
        hz /= len;
    } else {
        hx = 0.0f;
        hz = 1.0f;
    }
    sim_Flight.flight_steer.flight_Steer.point = {p->position.x + hx * 1000.0f, p->position.y + rise, p->position.z + hz * 1000.0f};
}

}  // namespace

void flight_PredictTerrainClearance(void) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    s.terrainWarning = 0;
    s.earlyWarning = 0;
    s.climb[0] = s.climb[1] = 0.0f;
    const _PLANE* p = sim_Flight.plane.plane_Current;
    if (!p) return;
    const MathVec3 step = {p->velocity.x * FLIGHT_LOOKAHEAD_FRAMES, p->velocity.y * FLIGHT_LOOKAHEAD_FRAMES,
                           p->velocity.z * FLIGHT_LOOKAHEAD_FRAMES};
    MathVec3 at = p->position;
    for (int32_t i = 0; i < FLIGHT_LOOKAHEAD_STEPS; i++) {
        at.x += step.x;
        at.y += step.y;
        at.z += step.z;
        s.predicted = at;
        s.predictedHeight = fix_HeightAboveTerrain(&at);
        if (s.predictedHeight < FLIGHT_CLEARANCE) {
            s.terrainWarning = 1;
            if (i < FLIGHT_EARLY_STEPS) s.earlyWarning = 1;
            return;
        }
    }
}

void flight_SteerReset(void) { sim_Flight.flight_steer = {}; }

// A new flight starts with the controller at rest, not with the outputs and
// look-ahead of the last one.
LIFE_RESET(LIFE_FLIGHT, flight_SteerReset, "flight_steer")

void flight_SteerTargets(int32_t warning, float climbMargin) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    s.target[0] = Clamp(s.modeValue[0], 50.0f);
    const float pv = Clamp(s.modeValue[1], 30.0f);
    const float c = s.command[0];
    const float g = Clamp(-(c * c * c), FLIGHT_STEER_BANK_LIMIT);
    s.target[1] = -(s.pitchRef - 2.5f - pv * (1.0f - std::fabs(g / FLIGHT_STEER_BANK_LIMIT) * 0.5f));
    s.target[2] = s.headingRef - g;
    if (warning && climbMargin > s.target[1]) s.target[1] = 6.0f * climbMargin;
}

void flight_SteerApproach(void) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    for (int i = 0; i < 3; i++) s.command[i] = Toward(s.command[i], s.target[i], kCommandRate);
}

void flight_SteerOutputs(int32_t flag) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    s.output[0] = Clamp(s.command[2] * 0.008333334f, 1.0f);
    s.output[1] = Clamp(s.command[1] * (flag ? 0.05f : 0.0125f), 1.0f);
    s.output[2] = Clamp(s.command[0] * 0.016666668f, 0.2f);
}

void flight_SteerSmooth(void) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    for (int i = 0; i < 3; i++) s.smoothed[i] = Toward(s.smoothed[i], s.output[i], kSmoothRate);
}

void flight_SteerAltitudeHold(float reference) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    flight_PredictTerrainClearance();
    if (sim_Flight.plane.plane_Current) {
        LevelPoint(sim_Flight.plane.plane_Current, 0.0f);
        References(sim_Flight.plane.plane_Current, true);
    }
    const float margin = s.climb[1] - reference;
    s.target[2] = s.headingRef;
    s.target[1] = -reference - s.pitchRef;
    if (s.terrainWarning && s.target[1] < margin) s.target[1] = 6.0f * margin;
    s.target[2] = -(180.0f - s.target[2]);
    s.target[1] = -s.target[1];
    flight_SteerApproach();
    flight_SteerOutputs(0);
    flight_SteerSmooth();
}

void flight_SteerClimb(float reference) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    flight_PredictTerrainClearance();
    if (sim_Flight.plane.plane_Current) {
        LevelPoint(sim_Flight.plane.plane_Current, 0.0f);
        References(sim_Flight.plane.plane_Current, false);
        ClimbPastClearance(sim_Flight.plane.plane_Current);
    }
    // The target is a change of path (the reference takes off the trimmed
    // nose's 2.5 degrees), and so is the margin: the climb over the path
    // that passes the clearance. Only a margin that climbs pulls the nose
    // up (below the path it would push the aircraft on toward the ground it
    // warned of).
    const float margin = s.climb[0] + reference + kTrimmedNose;
    s.target[2] = s.headingRef;
    s.target[1] = -reference - s.pitchRef;
    if (s.terrainWarning && margin > 0.0f && s.target[1] < margin) s.target[1] = 6.0f * margin;
    flight_SteerApproach();
    flight_SteerOutputs(s.terrainWarning);
    flight_SteerSmooth();
}

void flight_SteerSelect(float reference) {
    if (sim_Flight.flight_steer.flight_Steer.holdFlag) {
        flight_SteerAltitudeHold(reference);
    } else {
        flight_SteerClimb(reference);
    }
}

float flight_SteerMode(const MathVec3* point) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    flight_PredictTerrainClearance();
    if (point && (point->x != s.point.x || point->y != s.point.y || point->z != s.point.z)) {
        // A new point: nothing has been missed yet.
        s.point = *point;
        s.widening = 0;
        s.pointAhead = 0.0f;
        s.pointMisses = 0;
    }
    if (sim_Flight.plane.plane_Current) {
        ClimbPastClearance(sim_Flight.plane.plane_Current);
        References(sim_Flight.plane.plane_Current, false);
    }
    flight_SteerTargets(s.terrainWarning, s.climb[0]);
    flight_SteerApproach();
    flight_SteerOutputs(s.terrainWarning);
    flight_SteerSmooth();
    return s.modeValue[0];
}

void flight_SetStateFromObject(_PLANE* plane, const ObjectRecord* object) {
    if (!plane || !object) return;
    FloatStateRecord state = {};
    fix_ObjectToFloatState(object, &state);
    plane->position = state.frame.pos;
    plane->orientation = state.frame.rot;
    const float above = fix_HeightAboveTerrain(&plane->position);
    if (above < 0.0f) plane->position.y -= above;
}
