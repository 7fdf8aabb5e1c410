// World and physics unit conversions.
//
// Objects live in integers (world positions at 4096 units to the foot, 25-bit
// angles); the flight model, cameras and effects work in floats (metres,
// degrees, float frames). These are the conversions between the two and a
// clamp to a sphere. Float to integer goes to the nearest integer (ties to
// even) and saturates at the 32-bit range. The conversions that read a
// higher room's state live with it: an object's state and its float state
// (sim/plane.h), the view from a frame (render/view.h), heights above the
// terrain (world/terrain.h).
#pragma once
#include <cstdint>

#include "base/fix.h"
#include "base/math.h"

constexpr float FIX_FEET_PER_METRE = 3.281f;
constexpr float FIX_UNITS_PER_FOOT = 4096.0f;

// Signed integer vectors (4096 to the foot) and floats in feet or metres.
void fix_IntToFloatDiv(const FixVec3* in, MathVec3* out);        // feet
void fix_FloatToIntMul(const MathVec3* in, FixVec3* out);        // from feet
void fix_IntToFloatScaled(const FixVec3* in, MathVec3* out);     // metres
void fix_FloatToIntScaled(const MathVec3* in, FixVec3* out);     // from metres
// World positions: the value is halved (unsigned) on the way to float and
// doubled on the way back, so the lowest bit is lost and comes back 0.
void fix_WorldToFloatFeet(const FixWorldPos* in, MathVec3* out);
void fix_FloatFeetToWorld(const MathVec3* in, FixWorldPos* out);
void fix_WorldToFloat(const FixWorldPos* in, MathVec3* out);     // metres
void fix_FloatToWorld(const MathVec3* in, FixWorldPos* out);     // from metres

// Angles: degrees per unit 360 / 2^25.
float fix_AngleToDegrees(int32_t angle);
float fix_DegreesToAngleRaw(float degrees);   // neither rounded nor masked
int32_t fix_DegreesToAngle(float degrees);    // rounded and masked
// Heading, pitch, roll in degrees (out->x, y, z) and back (rounded, unmasked).
void fix_AnglesToDegrees(const FixAngles* angles, MathVec3* out);
void fix_FloatAnglesToInt(const MathVec3* degrees, FixAngles* out);

// Frames from an offset or world position and angles, and back.
void fix_VectorAnglesToFrame(const FixVec3* offset, const FixAngles* angles, MathFrame* out);
void fix_FrameToVectorAngles(const MathFrame* frame, FixVec3* offset, FixAngles* angles);
void fix_WorldAnglesToFrame(const FixWorldPos* pos, const FixAngles* angles, MathFrame* out);
void fix_FrameToWorldAngles(const MathFrame* frame, FixWorldPos* pos, FixAngles* angles);

// Moves the point onto the sphere of radius maximum about the centre when it
// lies farther out.
void fix_ClampToSphere(float maximum, const MathVec3* centre, MathVec3* point);
