// World and physics unit conversions.
#include "base/units.h"

#include <cmath>

namespace {

// Single-precision constants, widened: the arithmetic runs in double.
const double FEET = FIX_FEET_PER_METRE;
const double UNITS = FIX_UNITS_PER_FOOT;
const double HALF_UNITS = 2048.0f;
// A full turn is 33554432 units, which is 512 x 65536, matching degreesToUnits.
const double DEGREES_PER_UNIT = 360.0 / 33554432.0;

// Nearest integer (ties to even), held within the 32-bit range; 0 for NaN.
int32_t nearest32(double v) {
    // The range checks come before the cast, because converting an out-of-range double to int32_t
    // is undefined.
    if (!(v == v)) return 0;
    double r = std::nearbyint(v);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return (int32_t)-2147483647 - 1;
    return (int32_t)r;
}

// The angle rule of the angle conversions: degrees x 512 / 360 x 65536.
double degreesToUnits(double degrees) {
    // Example: 90 degrees gives 90 x 512 / 360 x 65536 = 8388608 units, a quarter of a full turn.
    return degrees * 512.0 / 360.0 * 65536.0;
}

float halfToFloat(uint32_t v, double scale) {
    return (float)((double)(v >> 1) / scale);
}

// Rounds value x scale and shifts it left by one, so the stored low bit is always 0. halfToFloat
// drops that bit before dividing, which makes the pair inverses of each other.
uint32_t floatToHalf(float v, double scale) {
    return (uint32_t)nearest32((double)v * scale) << 1;
}

// Matrix of a frame from integer angles: roll, pitch and heading in degrees.
void anglesToMatrix(const FixAngles* angles, MathMat33* m) {
    MathVec3 d;
    fix_AnglesToDegrees(angles, &d);
    // d holds heading, pitch and roll in x, y and z, so they are passed in reverse order.
    math_Mat33FromAngles(m, d.z, d.y, d.x);
}

void matrixToAngles(const MathMat33* m, FixAngles* angles) {
    MathVec3 d;
    math_Mat33ToAngles(m, &d);  // heading, pitch, roll
    // Each angle goes through fix_DegreesToAngle, so it is rounded, folded and masked.
    angles->heading = fix_DegreesToAngle(d.x);
    angles->pitch = fix_DegreesToAngle(d.y);
    angles->roll = fix_DegreesToAngle(d.z);
}

}  // namespace

void fix_IntToFloatDiv(const FixVec3* in, MathVec3* out) {
    *out = {(float)(in->x / UNITS), (float)(in->y / UNITS), (float)(in->z / UNITS)};
}

// The inverse of fix_IntToFloatDiv, rounding each component to nearest with saturation.
void fix_FloatToIntMul(const MathVec3* in, FixVec3* out) {
    *out = {nearest32(in->x * UNITS), nearest32(in->y * UNITS), nearest32(in->z * UNITS)};
}

void fix_IntToFloatScaled(const FixVec3* in, MathVec3* out) {
    *out = {(float)(in->x / UNITS / FEET), (float)(in->y / UNITS / FEET),
            (float)(in->z / UNITS / FEET)};
}

void fix_FloatToIntScaled(const MathVec3* in, FixVec3* out) {
    *out = {nearest32(in->x * FEET * UNITS), nearest32(in->y * FEET * UNITS),
            nearest32(in->z * FEET * UNITS)};
}

void fix_WorldToFloatFeet(const FixWorldPos* in, MathVec3* out) {
    *out = {halfToFloat(in->x, HALF_UNITS), halfToFloat(in->y, HALF_UNITS),
            halfToFloat(in->z, HALF_UNITS)};
}

void fix_FloatFeetToWorld(const MathVec3* in, FixWorldPos* out) {
    *out = {floatToHalf(in->x, HALF_UNITS), floatToHalf(in->y, HALF_UNITS),
            floatToHalf(in->z, HALF_UNITS)};
}

void fix_WorldToFloat(const FixWorldPos* in, MathVec3* out) {
    // Halved first so that the whole unsigned range stays positive.
    *out = {(float)((in->x >> 1) / HALF_UNITS / FEET), (float)((in->y >> 1) / HALF_UNITS / FEET),
            (float)((in->z >> 1) / HALF_UNITS / FEET)};
}

// The inverse of fix_WorldToFloat: each component is scaled by FEET and HALF_UNITS, rounded and
// shifted left by one.
void fix_FloatToWorld(const MathVec3* in, FixWorldPos* out) {
    *out = {floatToHalf(in->x, FEET * HALF_UNITS), floatToHalf(in->y, FEET * HALF_UNITS),
            floatToHalf(in->z, FEET * HALF_UNITS)};
}

float fix_AngleToDegrees(int32_t angle) {
    return (float)(angle * DEGREES_PER_UNIT);
}

// Unlike fix_DegreesToAngle, the result is neither rounded nor masked: it is the raw unit count as
// a float.
float fix_DegreesToAngleRaw(float degrees) {
    return (float)(degrees / DEGREES_PER_UNIT);
}

// Rounds the unit count to nearest and masks the bits with FIX_ANGLE_MASK; NaN gives 0.
int32_t fix_DegreesToAngle(float degrees) {
    double u = degreesToUnits(degrees);
    if (!(u == u)) return 0;
    // Whole turns do not change an angle: fold far values before rounding
    // so that they stay within the integer range.
    if (u >= 2147483647.0 || u <= -2147483648.0) u = std::fmod(u, 33554432.0);
    return (int32_t)((uint32_t)nearest32(u) & FIX_ANGLE_MASK);
}

void fix_AnglesToDegrees(const FixAngles* angles, MathVec3* out) {
    *out = {(float)(angles->heading / 65536.0 * 360.0 / 512.0),
            (float)(angles->pitch / 65536.0 * 360.0 / 512.0),
            (float)(angles->roll / 65536.0 * 360.0 / 512.0)};
}

// Rounded and saturated, but not folded or masked, unlike fix_DegreesToAngle.
void fix_FloatAnglesToInt(const MathVec3* degrees, FixAngles* out) {
    *out = {nearest32(degreesToUnits(degrees->x)), nearest32(degreesToUnits(degrees->y)),
            nearest32(degreesToUnits(degrees->z))};
}

void fix_VectorAnglesToFrame(const FixVec3* offset, const FixAngles* angles, MathFrame* out) {
    fix_IntToFloatScaled(offset, &out->pos);
    anglesToMatrix(angles, &out->rot);
}

void fix_FrameToVectorAngles(const MathFrame* frame, FixVec3* offset, FixAngles* angles) {
    fix_FloatToIntScaled(&frame->pos, offset);
    matrixToAngles(&frame->rot, angles);
}

void fix_WorldAnglesToFrame(const FixWorldPos* pos, const FixAngles* angles, MathFrame* out) {
    fix_WorldToFloat(pos, &out->pos);
    anglesToMatrix(angles, &out->rot);
}

void fix_FrameToWorldAngles(const MathFrame* frame, FixWorldPos* pos, FixAngles* angles) {
    fix_FloatToWorld(&frame->pos, pos);
    matrixToAngles(&frame->rot, angles);
}

// Moves point onto the sphere's surface, in the same direction from centre, when it lies farther
// than maximum away. Points inside, on the surface, or at a NaN distance are left unchanged.
void fix_ClampToSphere(float maximum, const MathVec3* centre, MathVec3* point) {
    MathVec3 off = {point->x - centre->x, point->y - centre->y, point->z - centre->z};
    if (!(math_Vec3Length(&off) > maximum)) return;
    math_Vec3SetLength(&off, maximum);
    *point = {centre->x + off.x, centre->y + off.y, centre->z + off.z};
}
