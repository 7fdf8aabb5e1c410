// The targeting pod under the player's aircraft and its laser designator:
// the pod looks where the pilot slews it, or holds a ground point once
// locked (or slaved to the current target); the laser lights the point the
// pod looks at, which the laser seekers, the bombs' aim and the HUD read.
#pragma once
#include <cstdint>

#include "base/fix.h"
#include "base/math.h"

struct _PLANE;
struct ObjectRecord;
struct _INPUT_STATE;

// Pod flags.
enum : uint32_t {
    POD_ON = 0x1,        // powered
    POD_LOCKED = 0x2,    // holds the spot
    POD_LASER = 0x4,     // the designator fires
    POD_NARROW = 0x100,  // narrow field of view
};

// The pod: failure flag (1 failed), its offsets from the aircraft (world
// units), its look heading and pitch relative to the aircraft (25-bit
// angles, positive right and up), the flags above and the locked spot.
struct PlanePod {
    int32_t failed;
    int32_t offset[3];
    int32_t look[2];
    uint32_t flags;
    FixWorldPos spot;
    bool operator==(const PlanePod&) const = default;
};
struct PodFlight {
    PlanePod pod{};
    bool operator==(const PodFlight&) const = default;
};

// The pod's command codes: power, field of view, slave to the target,
// lock, laser designator and park.
enum : int32_t {
    POD_CMD_ENABLE = 63,
    POD_CMD_FIELD = 64,
    POD_CMD_SLAVE = 65,
    POD_CMD_LOCK = 66,
    POD_CMD_LASER = 67,
    POD_CMD_PARK = 68,
};

// Parked, off, laser off (the aircraft's start).
void pod_Reset(void);
// One of the six command codes; false for any other code.
bool pod_Command(_PLANE* plane, ObjectRecord* object, int32_t code);
// The frame's step: slews the pod by the input's pod bits (slewing lets a
// lock go), keeps a locked pod on its spot, and keeps the laser's sight
// bits and the HUD's designation bit in step with the pod.
void pod_Step(_PLANE* plane, const _INPUT_STATE& in);
// The unit direction the pod looks in, in the aircraft's axes (x right,
// y up, z ahead).
MathVec3 pod_BodyDirection(const _PLANE* plane);
// The pod's look as world angles (roll 0) for an aircraft object.
FixAngles pod_WorldAngles(const ObjectRecord* object);
