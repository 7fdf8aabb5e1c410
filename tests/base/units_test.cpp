// World and physics unit conversions.
#include "base/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


namespace {

// Fixed vectors hold 4096 units per foot, so 4096 converts to 1.0. The Scaled conversions also
// apply 3.281 feet per metre, so 1 m becomes 13439.
TEST(UnitsVector, FeetAndMetres) {
    FixVec3 v = {4096, -8192, 2048};
    MathVec3 f;
    fix_IntToFloatDiv(&v, &f);
    EXPECT_FLOAT_EQ(f.x, 1.0f);
    EXPECT_FLOAT_EQ(f.y, -2.0f);
    EXPECT_FLOAT_EQ(f.z, 0.5f);
    FixVec3 back;
    fix_FloatToIntMul(&f, &back);
    EXPECT_EQ(back.x, 4096);
    EXPECT_EQ(back.y, -8192);

    MathVec3 m = {1.0f, -10.0f, 0.0f};
    fix_FloatToIntScaled(&m, &back);
    EXPECT_EQ(back.x, 13439);    // 3.281 x 4096 = 13438.98
    EXPECT_EQ(back.y, -134390);
    fix_IntToFloatScaled(&back, &f);
    EXPECT_NEAR(f.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.y, -10.0f, 1e-4f);
    // Far out of range saturates instead of overflowing.
    MathVec3 huge = {1e20f, -1e20f, std::numeric_limits<float>::quiet_NaN()};
    fix_FloatToIntScaled(&huge, &back);
    EXPECT_EQ(back.x, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(back.y, std::numeric_limits<int32_t>::min());
    // A NaN component converts to 0, not to either limit.
    EXPECT_EQ(back.z, 0);
}

// World coordinates are unsigned with 4096 units per foot, and they are halved before conversion,
// so 0xFFFFFFFE becomes 0x7FFFFFFF and stays positive at about 319,590 m instead of wrapping
// negative.
TEST(UnitsWorld, HalvedOnTheWayOutAndDoubledOnTheWayBack) {
    FixWorldPos w = {0xFFFFFFFEu, 0, 4097};
    MathVec3 m;
    fix_WorldToFloat(&w, &m);
    EXPECT_NEAR(m.x, 0x7FFFFFFF / 2048.0 / 3.281, 0.05);   // about 319,590 m, positive
    EXPECT_GT(m.x, 319000.0f);
    FixWorldPos odd = {4097, 12345, 0x00100001u}, back;
    fix_WorldToFloat(&odd, &m);
    fix_FloatToWorld(&m, &back);
    // The halving drops the low bit, so odd values come back one less: 4097 gives 4096 and 12345
    // gives 12344.
    EXPECT_EQ(back.x, 4096u);
    EXPECT_EQ(back.y, 12344u);
    EXPECT_EQ(back.z, 0x00100000u);

    fix_WorldToFloatFeet(&odd, &m);
    EXPECT_FLOAT_EQ(m.x, 1.0f);
    fix_FloatFeetToWorld(&m, &back);
    EXPECT_EQ(back.x, 4096u);
    // A point west of the origin wraps onto the top of the world.
    MathVec3 west = {-1.0f, 0, 0};
    fix_FloatFeetToWorld(&west, &back);
    // -1 ft is -4096 units, which as an unsigned world coordinate is 0xFFFFF000.
    EXPECT_EQ(back.x, 0xFFFFF000u);
}

// A full turn is 0x2000000, so 90 degrees is 0x800000. fix_DegreesToAngle masks the result to
// 0x1FFFFFF, giving 0 for 360, 0x1800000 for -90 and 0 for NaN, while fix_AngleToDegrees reads the
// angle as signed.
TEST(UnitsAngle, Conversions) {
    EXPECT_EQ(fix_DegreesToAngle(360.0f), 0);
    EXPECT_EQ(fix_DegreesToAngle(-90.0f), 0x1800000);
    EXPECT_EQ(fix_DegreesToAngle(90.0f), 0x800000);
    EXPECT_EQ(fix_DegreesToAngle(720.0f + 45.0f), 0x400000);
    EXPECT_EQ(fix_DegreesToAngle(1e30f), fix_DegreesToAngle(1e30f) & 0x1FFFFFF);
    EXPECT_EQ(fix_DegreesToAngle(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_FLOAT_EQ(fix_AngleToDegrees(0x800000), 90.0f);
    EXPECT_FLOAT_EQ(fix_AngleToDegrees(-0x800000), -90.0f);
    EXPECT_FLOAT_EQ(fix_DegreesToAngleRaw(450.0f), (float)0x2800000);   // not masked
    FixAngles a = {0x800000, 0x1000000, -0x400000};
    MathVec3 d;
    fix_AnglesToDegrees(&a, &d);
    EXPECT_FLOAT_EQ(d.x, 90.0f);
    EXPECT_FLOAT_EQ(d.y, 180.0f);
    EXPECT_FLOAT_EQ(d.z, -45.0f);
    FixAngles b;
    MathVec3 deg = {360.0f, -45.0f, 0.001f};
    // fix_FloatAnglesToInt does not mask, so 360 gives 0x2000000 and -45 stays negative.
    fix_FloatAnglesToInt(&deg, &b);
    EXPECT_EQ(b.heading, 0x2000000);   // not masked
    EXPECT_EQ(b.pitch, -0x400000);
    EXPECT_EQ(b.roll, 93);             // 0.001 x 93206.76 = 93.2
}

TEST(UnitsFrame, WorldAnglesRoundTripAndMatchTheIntegerAxes) {
    FixWorldPos pos = {0x40000000u, 0x01000000u, 0xC0000000u};
    FixAngles ang = {0x300000, 0x100000, 0x1F00000};   // heading 33.75, pitch 11.25, roll -11.25
    MathFrame f;
    fix_WorldAnglesToFrame(&pos, &ang, &f);
    // A return of 0 from math_FrameCheck is taken here as the rotation built from the angles being
    // accepted.
    EXPECT_EQ(math_FrameCheck(&f.rot), 0);
    FixWorldPos p2;
    FixAngles a2;
    fix_FrameToWorldAngles(&f, &p2, &a2);
    // Position tolerances of 256 units, about 1/16 ft, and angle tolerances of 64 units allow for
    // float rounding in the round trip.
    EXPECT_NEAR((double)p2.x, (double)pos.x, 256.0);
    EXPECT_NEAR((double)p2.z, (double)pos.z, 256.0);
    EXPECT_NEAR(a2.heading, ang.heading, 64);
    EXPECT_NEAR(a2.pitch, ang.pitch, 64);
    EXPECT_NEAR(a2.roll, ang.roll, 64);

    // The float frame's up and forward rows give back the same angles
    // through the integer routine.
    const double k = 1 << 20;
    FixVec3 up = {(int32_t)(f.rot.m[1][0] * k), (int32_t)(f.rot.m[1][1] * k), (int32_t)(f.rot.m[1][2] * k)};
    FixVec3 fwd = {(int32_t)(f.rot.m[2][0] * k), (int32_t)(f.rot.m[2][1] * k), (int32_t)(f.rot.m[2][2] * k)};
    FixAngles a3;
    fix_AnglesFromVectors(&up, &fwd, &a3);
    // The wider 4096 tolerance covers truncating each row element to 20 fraction bits.
    EXPECT_NEAR(a3.heading, ang.heading, 4096);
    EXPECT_NEAR(a3.pitch, ang.pitch, 4096);
    EXPECT_NEAR(a3.roll, ang.roll, 4096);

    // 13439 units is 1 m, as in FeetAndMetres, so the frame position comes out in metres and
    // converts back exactly.
    FixVec3 off = {13439, 0, -13439};
    fix_VectorAnglesToFrame(&off, &ang, &f);
    EXPECT_NEAR(f.pos.x, 1.0f, 1e-4f);
    EXPECT_NEAR(f.pos.z, -1.0f, 1e-4f);
    FixVec3 off2;
    fix_FrameToVectorAngles(&f, &off2, &a2);
    EXPECT_EQ(off2.x, 13439);
    EXPECT_EQ(off2.z, -13439);
    EXPECT_NEAR(a2.heading, ang.heading, 64);
}

// A point 10 from the centre is pulled in along its direction to radius 4, so z goes from 11 to 5.
// A point already inside stays put, and radius 0 moves the point onto the centre.
TEST(UnitsTerrain, ClampToSphere) {
    MathVec3 c = {1, 1, 1}, p = {1, 1, 11};
    fix_ClampToSphere(4.0f, &c, &p);
    EXPECT_NEAR(p.z, 5.0f, 1e-5f);
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    MathVec3 in = {2, 2, 2};
    fix_ClampToSphere(4.0f, &c, &in);
    EXPECT_FLOAT_EQ(in.x, 2.0f);
    fix_ClampToSphere(0.0f, &c, &in);
    EXPECT_FLOAT_EQ(in.x, 1.0f);
}

}  // namespace
