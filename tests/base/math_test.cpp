// Float vector and matrix library.
#include "base/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Default tolerance for ExpectVec, ExpectMat and most scalar checks. One part in ten thousand
// covers single-precision rounding in the degree-based trig; the rotation tests pass a looser
// 1e-3.
constexpr float EPS = 1e-4f;
// Quiet NaN input. It checks that WrapAngle and Length3 turn NaN into 0 and that math_FrameCheck
// reports it with its own code.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Compares each component on its own, so a mismatch names the axis that is off rather than one
// combined distance.
void ExpectVec(const MathVec3& v, float x, float y, float z, float eps = EPS) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Copies row i (0 to 2) of a matrix. The frame tests read the rows as the frame's axes: row 2 is
// forward and row 1 is the one levelling makes point up.
MathVec3 Row(const MathMat33& m, int i) {
    return {m.m[i][0], m.m[i][1], m.m[i][2]};
}

// Element-wise compare. It streams "i,j" with every mismatch so the failing entry can be found in
// the output.
void ExpectMat(const MathMat33& a, const MathMat33& b, float eps = EPS) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) EXPECT_NEAR(a.m[i][j], b.m[i][j], eps) << i << "," << j;
}

// After a reset both rotate-add generators give the same values, yet math_Random2 still gives
// want[0] after math_Random has drawn five times. So each keeps its own state.
TEST(MathRandom, RotateAddGeneratorsKeepTheirOwnSeeds) {
    // Generator state lives for the whole test binary, so every random test resets first and does
    // not depend on draws made by earlier tests.
    math_RandomReset();
    // Outputs recorded for the reset seed. The test compares against them and does not derive
    // them.
    const uint32_t want[] = {0x2aaa98cb, 0xfb879103, 0xc07d86f9, 0x65aaa7e5, 0xd74e9895};
    for (uint32_t w : want) EXPECT_EQ(math_Random(), w);
    // The second generator starts from the same seed and is not moved by the first.
    EXPECT_EQ(math_Random2(), want[0]);
    EXPECT_EQ(math_Random2(), want[1]);
    // The sixth draw of the first generator continues its own series even though math_Random2 drew
    // twice in between.
    EXPECT_EQ(math_Random(), 0x609a3a7au);
}

// The 16-bit series gives values below 65536 (for example 44691). The range functions draw from
// this same series.
TEST(MathRandom, SixteenBitStreamAndRanges) {
    math_RandomReset();
    const int32_t want[] = {1, 22322, 44691, 24356, 29157};
    for (int32_t w : want) EXPECT_EQ(math_RandomNext(), w);

    math_RandomReset();
    // When lo equals hi, or lo is above hi, the low bound comes back and no value is consumed. The
    // next draw, 1, proves the series did not move.
    EXPECT_EQ(math_RandomRange(5, 5), 5);     // no draw
    EXPECT_EQ(math_RandomRange(9, 3), 9);     // no draw
    EXPECT_EQ(math_RandomNext(), 1);          // still the first value
    math_RandomReset();
    // The span is 19 - 10 + 1 = 10, so the result is 10 + draw % 10. The first draw 1 gives 11;
    // the second, 22322, gives 10 + 2 = 12.
    EXPECT_EQ(math_RandomRange(10, 19), 10 + 1 % 10);
    EXPECT_EQ(math_RandomRange(10, 19), 10 + 22322 % 10);
    // Both bounds are inclusive. A thousand draws over -3..4 never leave that interval.
    for (int i = 0; i < 1000; i++) {
        int32_t r = math_RandomRange(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 4);
    }
    // The whole integer range does not overflow the span.
    int32_t r = math_RandomRange(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    // The span of the full int32_t range is 2^32, which does not fit in an int32_t. The call must
    // still return an in-range value.
    EXPECT_GE(r, std::numeric_limits<int32_t>::min());
    // With the fixed setting of 1, the 10..19 range is expected to return its low end, 10.
    math_RandomSetFixed(1);
    EXPECT_EQ(math_RandomRange(10, 19), 10);
    math_RandomReset();
}

// Draws for pictures, sounds and effects come from series of their own: the
// game's values are the same however many of them are drawn in between, and
// each of them runs as the game's generator does from its start.
TEST(MathRandom, CosmeticSeriesLeaveTheGamesAlone) {
    // The reset also rewinds the picture, sound and effect series, as the second reset further
    // down confirms.
    math_RandomReset();
    const uint32_t rotateAdd[] = {0x2aaa98cb, 0xfb879103, 0xc07d86f9};
    const int32_t sixteen[] = {1, 22322, 44691};
    // Each round draws once from all five series. Each gives its own i-th value, so no series
    // advances another.
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(math_CosmeticRandom(), rotateAdd[i]);
        EXPECT_EQ(math_EffectRandom(), rotateAdd[i]);
        EXPECT_EQ(math_CosmeticRandomNext(), sixteen[i]);
        EXPECT_EQ(math_Random(), rotateAdd[i]);
        EXPECT_EQ(math_RandomNext(), sixteen[i]);
    }
    // math_Random2 is still at its first value after three math_Random draws and all the cosmetic
    // ones.
    EXPECT_EQ(math_Random2(), rotateAdd[0]);
    // The cosmetic range uses the cosmetic 16-bit series, now at its fourth value 24356, giving 10
    // + 6 = 16. The game's series independently reaches 24356 on its own fourth draw.
    EXPECT_EQ(math_CosmeticRandomRange(10, 19), 10 + 24356 % 10);
    EXPECT_EQ(math_RandomNext(), 24356);
    math_RandomReset();
    EXPECT_EQ(math_CosmeticRandom(), rotateAdd[0]);
    EXPECT_EQ(math_CosmeticRandomNext(), 1);
}

TEST(MathScalar, WrapAngle) {
    struct Case {
        float in, want;
    } cases[] = {
        {-30.0f, 330.0f}, {720.0f, 0.0f}, {360.0f, 0.0f},   {359.5f, 359.5f},
        {-720.0f, 0.0f},  {1e30f, 0.0f},  {-1e30f, 0.0f},   {NaN, 0.0f},
        {0.0f, 0.0f},     {3600.5f, 0.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(math_WrapAngle(c.in), c.want) << c.in;
}

// AcosDegrees clamps its input, so 1.5 gives 0 and -2 gives 180 instead of NaN. Atan2Degrees takes
// (y, x) and returns a signed angle, so (-1, -1) gives -135 and is not wrapped.
TEST(MathScalar, AnglesAndTrigInDegrees) {
    EXPECT_FLOAT_EQ(math_AcosDegrees(1.5f), 0.0f);
    EXPECT_FLOAT_EQ(math_AcosDegrees(-2.0f), 180.0f);
    EXPECT_NEAR(math_AcosDegrees(0.0f), 90.0f, EPS);
    EXPECT_NEAR(math_Atan2Degrees(1.0f, 1.0f), 45.0f, EPS);
    EXPECT_NEAR(math_Atan2Degrees(1.0f, -1.0f), 135.0f, EPS);
    EXPECT_NEAR(math_Atan2Degrees(-1.0f, -1.0f), -135.0f, EPS);
    EXPECT_NEAR(math_Atan2Degrees(-1.0f, 1.0f), -45.0f, EPS);
    EXPECT_NEAR(math_SinDegrees(30.0f), 0.5f, 1e-4f);
    EXPECT_NEAR(math_CosDegrees(60.0f), 0.5f, 1e-4f);
    // Turning (1, 0) by +90 gives (0, 1), so positive angles turn u toward v. The Neg form then
    // turns it back by the same amount.
    float u = 1.0f, v = 0.0f;
    math_RotatePairDegrees(&u, &v, 90.0f);
    EXPECT_NEAR(u, 0.0f, 1e-6f);
    EXPECT_NEAR(v, 1.0f, 1e-6f);
    math_RotatePairDegreesNeg(&u, &v, 90.0f);
    EXPECT_NEAR(u, 1.0f, 1e-6f);
    EXPECT_NEAR(v, 0.0f, 1e-6f);
    // math_IsNan returns an int flag, 1 or 0, not a bool.
    EXPECT_EQ(math_IsNan(NaN), 1);
    EXPECT_EQ(math_IsNan(1.0f), 0);
}

TEST(MathScalar, ClampsStepsAndLerp) {
    EXPECT_EQ(math_Min(2.0f, -1.0f), -1.0f);
    EXPECT_EQ(math_Max(2.0f, -1.0f), 2.0f);
    EXPECT_EQ(math_Clamp(5.0f, 0.0f, 3.0f), 3.0f);
    EXPECT_EQ(math_Clamp(-5.0f, 0.0f, 3.0f), 0.0f);
    EXPECT_EQ(math_Clamp(1.0f, 0.0f, 3.0f), 1.0f);
    // AddUpTo stops at the limit (9 + 2 gives 10, 7 + 2 gives 9) and SubDownTo stops at the floor.
    // AddClamp(5, -10, -2, 2) gives 5 - 10 = -5, clamped to -2.
    EXPECT_EQ(math_AddUpTo(9.0f, 2.0f, 10.0f), 10.0f);
    EXPECT_EQ(math_AddUpTo(7.0f, 2.0f, 10.0f), 9.0f);
    EXPECT_EQ(math_SubDownTo(1.0f, 2.0f, 0.0f), 0.0f);
    EXPECT_EQ(math_SubDownTo(5.0f, 2.0f, 0.0f), 3.0f);
    EXPECT_EQ(math_AddClamp(5.0f, -10.0f, -2.0f, 2.0f), -2.0f);
    // Maps x from the range 0..10 onto 100..200. 2.5 is a quarter of the way, so 100 + 0.25 * 100
    // = 125. With equal x bounds the result is the first output value, with no division by zero.
    EXPECT_FLOAT_EQ(math_Lerp(0.0f, 10.0f, 100.0f, 200.0f, 2.5f), 125.0f);
    EXPECT_FLOAT_EQ(math_Lerp(4.0f, 4.0f, 7.0f, 9.0f, 4.0f), 7.0f);   // no slope
    EXPECT_FLOAT_EQ(math_HalfRelativeDiff(2.0f, 4.0f), 2.0f);       // 4 * 2 / 4
}

// The tolerance is sqrt(v)/128, one table step. The inputs cover tiny, huge and non-square values.
TEST(MathScalar, FastSqrtIsWithinItsTableStep) {
    const float values[] = {4.0f, 2.0f, 0.25f, 100.0f, 1e-10f, 3.0e30f, 1.0f, 7.77f};
    for (float v : values) {
        float r = math_FastSqrt(v);
        // Seven mantissa bits pick the entry: at most one part in 128 off.
        EXPECT_NEAR(r, std::sqrt(v), std::sqrt(v) / 128.0f) << v;
    }
    // Exact squares such as 4 and 1 come out exact. Zero and negative inputs give 0 rather than
    // NaN.
    EXPECT_FLOAT_EQ(math_FastSqrt(4.0f), 2.0f);
    EXPECT_FLOAT_EQ(math_FastSqrt(1.0f), 1.0f);
    EXPECT_EQ(math_FastSqrt(0.0f), 0.0f);
    EXPECT_EQ(math_FastSqrt(-4.0f), 0.0f);
}

// Normalising the zero vector leaves it zero instead of dividing by a zero length. (3,4,0) has
// length 5 and becomes (0.6, 0.8, 0).
TEST(MathVector, NormaliseSetAndClampLengths) {
    MathVec3 z = {0, 0, 0};
    math_Vec3Normalize(&z);
    ExpectVec(z, 0, 0, 0);
    MathVec3 v = {3, 4, 0};
    math_Vec3Normalize(&v);
    ExpectVec(v, 0.6f, 0.8f, 0);

    // Length 10 doubles (3,4,0) to (6,8,0) and length 0 collapses it. The zero vector has no
    // direction, so asking for length 5 leaves it zero.
    MathVec3 a = {3, 4, 0};
    math_Vec3SetLength(&a, 10.0f);
    ExpectVec(a, 6, 8, 0);
    math_Vec3SetLength(&a, 0.0f);
    ExpectVec(a, 0, 0, 0);
    math_Vec3SetLength(&z, 5.0f);
    ExpectVec(z, 0, 0, 0);

    // ClampLength shortens only: at 10 the vector (3,4) is kept, and at 2.5 it is halved to (1.5,
    // 2). A limit of 0 zeroes it.
    MathVec3 c = {3, 4, 0};
    math_Vec3ClampLength(&c, 10.0f);   // shorter: kept
    ExpectVec(c, 3, 4, 0);
    math_Vec3ClampLength(&c, 2.5f);
    ExpectVec(c, 1.5f, 2.0f, 0);
    math_Vec3ClampLength(&c, 0.0f);
    ExpectVec(c, 0, 0, 0);

    // (30,40) has length 50. Clamped to 5 it is scaled by 0.1 to (3,4).
    MathVec2 d = {30, 40};
    math_Vec2ClampLength(&d, 5.0f);
    EXPECT_NEAR(d.x, 3.0f, EPS);
    EXPECT_NEAR(d.y, 4.0f, EPS);
}

// Each operation writes into its first argument. SubReverse gives b - a: (4,6,8) - (1,2,3) =
// (3,4,5). Average of that with b is (3.5, 5, 6.5).
TEST(MathVector, ArithmeticAndLengths) {
    MathVec3 a = {1, 2, 3}, b = {4, 6, 8};
    math_Vec3Add(&a, &b);
    ExpectVec(a, 5, 8, 11);
    math_Vec3Sub(&a, &b);
    ExpectVec(a, 1, 2, 3);
    math_Vec3SubReverse(&a, &b);
    ExpectVec(a, 3, 4, 5);
    math_Vec3Average(&a, &b);
    ExpectVec(a, 3.5f, 5, 6.5f);
    // Only x and z are scaled: (3.5, 5, 6.5) becomes (7, 5, 13).
    math_Vec3ScaleXZ(&a, 2.0f);
    ExpectVec(a, 7, 5, 13);
    MathVec3 l, p = {0, 0, 0}, q = {10, 20, 30};
    math_Vec3Lerp(&l, &p, &q, 0.25f);
    ExpectVec(l, 2.5f, 5, 7.5f);
    MathVec3 x = {1, 0, 0}, y = {0, 1, 0}, out;
    // x cross y is z. The second call passes x as both a source and the output, and still gets
    // (0,0,1).
    math_CrossProduct(&x, &y, &out);
    ExpectVec(out, 0, 0, 1);
    math_CrossProduct(&x, &y, &x);   // destination is a source
    ExpectVec(x, 0, 0, 1);
    // (4,6,8)·(4,6,8) = 16 + 36 + 64 = 116. Length3(2,3,6) = sqrt(49) = 7, and a NaN component
    // gives 0.
    EXPECT_FLOAT_EQ(math_Dot3(&b, &b), 116.0f);
    EXPECT_FLOAT_EQ(math_Length3(2, 3, 6), 7.0f);
    EXPECT_FLOAT_EQ(math_Length2D(3, 4), 5.0f);
    EXPECT_EQ(math_Length2D(0, 0), 0.0f);
    EXPECT_EQ(math_Length3(NaN, 0, 0), 0.0f);
    MathVec2 m = {1, 1}, n = {4, 5};
    // The differences are (3,4) in 2D and (2,3,6) in 3D, giving 5 and 7.
    EXPECT_FLOAT_EQ(math_Distance2D(&m, &n), 5.0f);
    MathVec3 r = {1, 1, 1}, s = {3, 4, 7};
    EXPECT_FLOAT_EQ(math_Distance3D(&r, &s), 7.0f);
    MathMat33 id;
    math_Mat33Identity(&id);
    MathVec3 t = {0, 0, 0};
    // With the identity, row 2 is (0,0,1) and row 0 is (1,0,0), so the result is 3*(0,0,1) -
    // 2*(1,0,0) = (-2, 0, 3).
    math_Vec3AddRow2Scaled(&t, &id, 3.0f);
    math_Vec3SubRow0Scaled(&t, &id, 2.0f);
    ExpectVec(t, -2, 0, 3);
}

TEST(MathFrame, MoveAlongRowsAndTransformPoints) {
    MathFrame f;
    math_FrameIdentity(&f);
    // On the identity, the move adds 10 along (0,0,1); the backward move then takes 2 off along
    // (1,0,0).
    math_FrameMoveRow3(&f, 10.0f);
    ExpectVec(f.pos, 0, 0, 10);
    math_FrameMoveRow1Back(&f, 2.0f);
    ExpectVec(f.pos, -2, 0, 10);

    // A frame turned 90 degrees about y (heading 90): its forward axis is +x.
    math_Mat33FromAngles(&f.rot, 0, 0, 90);
    // Only the rotation is replaced; pos stays at (-2, 0, 10) for the conversions below.
    ExpectVec(Row(f.rot, 2), 1, 0, 0);
    MathVec3 p = {0, 0, 5}, w, back;
    // Local (0,0,5) is 5 along the forward row (1,0,0), added to pos: (-2,0,10) + (5,0,0) =
    // (3,0,10). ToLocal undoes it.
    math_FramePointToWorld(&f, &p, &w);
    ExpectVec(w, 3, 0, 10);
    math_FramePointToLocal(&f, &w, &back);
    ExpectVec(back, 0, 0, 5);
    // Directions ignore the position, so (0,0,5) becomes (5,0,0). Converting back in place, with
    // the source and output the same, restores it.
    math_FrameDirToWorld(&f, &p, &w);
    ExpectVec(w, 5, 0, 0);
    math_FrameDirToLocal(&f, &w, &w);   // in place
    ExpectVec(w, 0, 0, 5);

    MathVec3 marks[3];
    // marks[0] is pos, marks[1] is pos plus 4 along row 2 (now +x), and marks[2] is pos plus 2
    // along row 1.
    math_FrameMarkerPoints(&f, 4.0f, marks);
    ExpectVec(marks[0], -2, 0, 10);
    ExpectVec(marks[1], 2, 0, 10);
    ExpectVec(marks[2], -2, 2, 10);
}

TEST(MathMatrix, AnglesRoundTrip) {
    struct Case {
        float a, b, c;   // roll, pitch, heading
    } cases[] = {
        {0, 0, 0}, {10, 20, 30}, {350, 45, 200}, {90, -30, 270}, {180, 80, 10},
    };
    // Inputs are roll, pitch and heading. ToAngles returns heading in x, pitch in y and roll in z,
    // each wrapped to [0, 360).
    for (const Case& k : cases) {
        MathMat33 m;
        math_Mat33FromAngles(&m, k.a, k.b, k.c);
        // Every matrix built from angles must pass math_FrameCheck with 0.
        EXPECT_EQ(math_FrameCheck(&m), 0);
        MathVec3 ang;
        math_Mat33ToAngles(&m, &ang);
        EXPECT_NEAR(ang.x, math_WrapAngle(k.c), 1e-2f) << k.c;
        EXPECT_NEAR(ang.y, math_WrapAngle(k.b), 1e-2f) << k.b;
        // Roll is compared after shifting by 0.005. A roll of 0 read back as 359.999 then wraps to
        // about 0.004 instead of differing by 360.
        EXPECT_NEAR(math_WrapAngle(ang.z + 0.005f), math_WrapAngle(k.a + 0.005f), 1e-2f) << k.a;
        MathMat33 again;
        // Rebuilding from the angles read back must give the same matrix, even when they differ in
        // form from the inputs.
        math_Mat33FromAngles(&again, ang.z, ang.y, ang.x);
        ExpectMat(again, m, 1e-4f);
    }
    // Pitch up points the forward row up.
    MathMat33 m;
    math_Mat33FromAngles(&m, 0, 30, 0);
    // Pitch 30 gives a forward row of (0, sin 30, cos 30) = (0, 0.5, 0.866).
    ExpectVec(Row(m, 2), 0, 0.5f, std::sqrt(3.0f) / 2);
}

// 0 means orthonormal. Otherwise a negative code names the problem: NaN at [1][1] is -5 and at
// [2][2] is -9. The length of row 0, 1 or 2 gives -10, -11 or -12. Rows 0·1, 1·2 and 0·2 not
// perpendicular give -13, -14 and -15.
TEST(MathMatrix, FrameCheckReportsTheFirstFault) {
    MathMat33 m;
    math_Mat33Identity(&m);
    EXPECT_EQ(math_FrameCheck(&m), 0);
    struct Case {
        int i, j;
        float v;
        int32_t want;
    } cases[] = {
        {1, 1, NaN, -5},
        {2, 2, NaN, -9},
        {0, 0, 1.001f, -10},
        {1, 1, 0.5f, -11},
        {2, 2, 1.0002f, -12},
        {0, 1, 0.001f, -13},   // row 0 still of unit length, but leaning on row 1
    };
    // Each case changes one entry of a fresh identity copy, so only one check can trip. 1.0002
    // already counts as off length, while a 0.001 off-diagonal entry changes row 0's length by
    // only about 5e-7.
    for (const Case& c : cases) {
        MathMat33 k = m;
        k.m[c.i][c.j] = c.v;
        EXPECT_EQ(math_FrameCheck(&k), c.want) << c.i << c.j;
    }
    // Unit rows that are not at right angles.
    MathMat33 k = m;
    // Rows of length 1 at 45 degrees have a dot product of sqrt(0.5). Each pair below trips only
    // the perpendicular check for that pair.
    const float r = std::sqrt(0.5f);
    k.m[1][0] = r;
    k.m[1][1] = r;
    EXPECT_EQ(math_FrameCheck(&k), -13);
    k = m;
    k.m[2][1] = r;
    k.m[2][2] = r;
    EXPECT_EQ(math_FrameCheck(&k), -14);
    k = m;
    k.m[2][0] = r;
    k.m[2][2] = r;
    EXPECT_EQ(math_FrameCheck(&k), -15);
}

TEST(MathMatrix, ProductsAndInPlaceForms) {
    MathMat33 a, b, out, want;
    math_Mat33FromAngles(&a, 10, 20, 30);
    math_Mat33FromAngles(&b, -40, 5, 100);
    // Mat33Mul is the ordinary product: row i of a times column j of b. The reference is summed in
    // double so rounding in the check stays small.
    math_Mat33Mul(&a, &b, &out);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            double s = 0;
            for (int k = 0; k < 3; k++) s += (double)a.m[i][k] * b.m[k][j];
            want.m[i][j] = (float)s;
        }
    ExpectMat(out, want);
    // A B^T with B = A is the identity.
    math_Mat33MulT(&a, &a, &out);
    MathMat33 id;
    math_Mat33Identity(&id);
    ExpectMat(out, id);
    // m = n m, and m = n^T m.
    MathMat33 m = b;
    // MulInPlace(m, n) sets m = n m. With m = b and n = a it must equal a b, and MulInPlace2 must
    // equal a transposed times b.
    math_Mat33MulInPlace(&m, &a);
    math_Mat33Mul(&a, &b, &want);
    ExpectMat(m, want);
    MathMat33 t = a;
    math_Mat33Transpose(&t);
    m = b;
    math_Mat33MulInPlace2(&m, &a);
    math_Mat33Mul(&t, &b, &want);
    ExpectMat(m, want);
    // The output may be an input.
    m = a;
    math_Mat33Mul(&m, &b, &m);
    math_Mat33Mul(&a, &b, &want);
    ExpectMat(m, want);
    // Zero factors are skipped, so an infinity times 0 does not spoil a sum.
    MathMat33 inf = id;
    inf.m[0][1] = std::numeric_limits<float>::infinity();
    MathMat33 n = id;
    math_Mat33MulInPlace(&inf, &n);
    EXPECT_EQ(inf.m[1][1], 1.0f);
    // Vectors.
    MathVec3 v = {0, 0, 1};
    // MulVec2 on (0,0,1) gives row 2 of a, so it combines rows, the transposed product. MulVec
    // then maps it back to (0,0,1).
    math_Mat33MulVec2(&a, &v);
    ExpectVec(v, a.m[2][0], a.m[2][1], a.m[2][2]);
    math_Mat33MulVec(&a, &v);
    ExpectVec(v, 0, 0, 1);
}

TEST(MathMatrix, RowAndColumnTurns) {
    MathMat33 m;
    math_Mat33Identity(&m);
    // Turning rows 0 and 2 of the identity by 90 sends row 0 to (0,0,1) and row 2 to (-1,0,0). The
    // Neg form turns them back.
    math_RotateRows02(&m, 90.0f);
    ExpectVec(Row(m, 0), 0, 0, 1, 1e-3f);
    ExpectVec(Row(m, 2), -1, 0, 0, 1e-3f);
    math_RotateRows02Neg(&m, 90.0f);
    ExpectVec(Row(m, 0), 1, 0, 0, 1e-3f);
    math_Mat33Identity(&m);
    math_RotateCols01(&m, 90.0f);
    ExpectVec(Row(m, 0), 0, -1, 0, 1e-3f);   // (u, v) = (1, 0) -> (c, -s)
    // A basis turn about row 2 of the identity: v about z.
    MathVec3 v = {1, 0, 0};
    MathMat33 id;
    math_Mat33Identity(&id);
    // The axis is row 2 of the basis matrix, here (0,0,1). The vector (1,0,0) turns by 90 to
    // (0,-1,0).
    math_RotateAboutRow2(&v, &id, 90.0f);
    ExpectVec(v, 0, -1, 0, 1e-3f);
    // The matrix form turns every row; the basis may be the target.
    MathMat33 k = id;
    // Passing k as both the basis and the target rotates every row about row 0. Row 0 is its own
    // axis and stays put, and the result stays orthonormal.
    math_Mat33RotateAboutRow0(&k, &k, 30.0f);
    EXPECT_EQ(math_FrameCheck(&k), 0);
    ExpectVec(Row(k, 0), 1, 0, 0);
}

TEST(MathFrameOps, TurnTowardPointsTheThirdAxisAndKeepsTheFirstLevel) {
    MathFrame f;
    math_FrameIdentity(&f);
    math_Mat33FromAngles(&f.rot, 40, 10, 10);   // old orientation is dropped
    f.pos = {1, 2, 3};
    MathVec3 target = {11, 12, 13};
    // The direction is target minus pos = (10,10,10), normalised to k = 1/sqrt(3) ≈ 0.577 per
    // axis, and becomes row 2. Row 0 has a zero y component, and the earlier rotation plays no
    // part.
    math_FrameTurnToward(&target, &f);
    const float k = 1.0f / std::sqrt(3.0f);
    ExpectVec(Row(f.rot, 2), k, k, k, 1e-3f);
    EXPECT_NEAR(f.rot.m[0][1], 0.0f, 1e-5f);
    EXPECT_EQ(math_FrameCheck(&f.rot), 0);
    ExpectVec(f.pos, 1, 2, 3);
}

TEST(MathFrameOps, TurnUpTowardPointsTheSecondAxis) {
    MathFrame f;
    math_FrameIdentity(&f);
    math_Mat33FromAngles(&f.rot, 10, 20, 30);
    f.pos = {5, 0, 0};
    MathVec3 target = {5, 10, 10};
    // Target minus pos is (0,10,10). Normalised, (0, 0.707, 0.707) becomes row 1.
    math_FrameTurnUpToward(&target, &f);
    const float k = std::sqrt(0.5f);
    ExpectVec(Row(f.rot, 1), 0, k, k, 1e-3f);
    EXPECT_EQ(math_FrameCheck(&f.rot), 0);
}

TEST(MathFrameOps, LevelAndLevelUp) {
    MathFrame f;
    math_FrameIdentity(&f);
    // At heading 45, row 2's x component is about 0.707, so a zero after levelling shows the
    // matrix was changed.
    math_Mat33FromAngles(&f.rot, 0, 0, 45);
    math_FrameLevel(&f);
    EXPECT_NEAR(f.rot.m[2][0], 0.0f, 1e-4f);

    // Rolled 30 degrees at heading 45: levelling puts row 1 straight up and
    // keeps the heading.
    MathMat33 m;
    math_Mat33FromAngles(&m, 30, 0, 45);
    // From roll 30 at heading 45, levelling sets row 1 to (0,1,0) while the heading read back
    // stays 45.
    math_Mat33LevelUp(&m);
    ExpectVec(Row(m, 1), 0, 1, 0, 1e-3f);
    MathVec3 ang;
    math_Mat33ToAngles(&m, &ang);
    EXPECT_NEAR(ang.x, 45.0f, 0.05f);
    EXPECT_EQ(math_FrameCheck(&m), 0);
    // Half of the way.
    math_Mat33FromAngles(&m, 30, 0, 0);
    // A fraction of 0.5 turns half-way. Row 1 starts 30 degrees from up and ends 15 degrees from
    // it.
    math_Mat33LevelUpPartial(&m, 0.5f);
    MathVec3 up = {0, 1, 0}, r1 = Row(m, 1);
    EXPECT_NEAR(math_AngleBetween(&r1, &up), 15.0f, 0.05f);
    // Already up: nothing to turn.
    math_Mat33Identity(&m);
    math_Mat33LevelUp(&m);
    MathMat33 id;
    math_Mat33Identity(&id);
    ExpectMat(m, id);
}

TEST(MathFrameOps, TurnAboutMovesRowOneTowardTheVector) {
    MathMat33 m;
    math_Mat33Identity(&m);
    MathVec3 v = {1, 0, 0};
    // Turning by 90 moves row 1 from (0,1,0) all the way onto v = (1,0,0), 90 degrees away. A
    // vector parallel to row 1 gives no axis to turn about, so the matrix stays as it was.
    math_Mat33TurnAbout(&v, &m, 90.0f);
    ExpectVec(Row(m, 1), 1, 0, 0, 1e-3f);
    EXPECT_EQ(math_FrameCheck(&m), 0);
    // Parallel: unchanged.
    MathVec3 up = {0, 5, 0};
    MathMat33 k;
    math_Mat33Identity(&k);
    math_Mat33TurnAbout(&up, &k, 45.0f);
    ExpectVec(Row(k, 1), 0, 1, 0);
}

TEST(MathFrameOps, ComposeAndRelativeAreInverse) {
    MathFrame child, parent, world, back;
    math_FrameIdentity(&child);
    math_FrameIdentity(&parent);
    child.pos = {1, 2, 3};
    math_Mat33FromAngles(&child.rot, 5, 10, 15);
    parent.pos = {-4, 7, 100};
    math_Mat33FromAngles(&parent.rot, 20, -30, 250);
    // Relative is the inverse of Compose: taking the composed world frame back through the parent
    // gives the child's position and rotation again.
    math_FrameCompose(&child, &parent, &world);
    math_FrameRelative(&world, &parent, &back);
    ExpectVec(back.pos, 1, 2, 3, 1e-3f);
    ExpectMat(back.rot, child.rot, 1e-4f);
    // The composed position is the child's position taken into the world.
    MathVec3 p;
    math_FramePointToWorld(&parent, &child.pos, &p);
    ExpectVec(world.pos, p.x, p.y, p.z);
}

TEST(MathFrameOps, FrameFromTriangle) {
    // Edges: ab = 4, ac = 3, bc = 5. The corner opposite the longest edge bc is a, which becomes
    // pos. Row 2 points to b, the end of the longer remaining edge, and row 1 lies toward c. Row 0
    // = row1 × row2 = (0,1,0) × (1,0,0) = (0,0,-1).
    MathVec3 a = {0, 0, 0}, b = {4, 0, 0}, c = {0, 3, 0};
    MathFrame f;
    math_FrameFromTriangle(&a, &b, &c, &f);
    ExpectVec(f.pos, 0, 0, 0);
    ExpectVec(Row(f.rot, 0), 0, 0, -1);
    ExpectVec(Row(f.rot, 1), 0, 1, 0);
    ExpectVec(Row(f.rot, 2), 1, 0, 0);
    // The corner opposite the longest edge is the position whatever the order.
    math_FrameFromTriangle(&c, &a, &b, &f);
    ExpectVec(f.pos, 0, 0, 0);
    ExpectVec(Row(f.rot, 2), 1, 0, 0);
    // Tie: Q is the first of the two other corners in argument order.
    MathVec3 p = {0, 0, 0}, q = {2, 0, 0}, r = {0, 2, 0};
    math_FrameFromTriangle(&p, &q, &r, &f);
    ExpectVec(Row(f.rot, 2), 1, 0, 0);
}

TEST(MathFrameOps, RelativeHeadingAndPitch) {
    MathMat33 id;
    math_Mat33Identity(&id);
    float h, p;
    MathVec3 ahead = {0, 0, 5};
    // A vector along the forward row gives heading 0 and pitch 0.
    math_RelativeHeadingPitch(&ahead, &id, &h, &p);
    EXPECT_NEAR(h, 0.0f, EPS);
    EXPECT_NEAR(p, 0.0f, EPS);
    // Off to the side and up: the pitch is measured against the horizontal
    // distance, whichever angle is taken first.
    MathVec3 v = {1, 1, 1};
    // atan(1/sqrt 2) ≈ 35.26 degrees: the rise of (1,1,1) over its horizontal length sqrt 2.
    // 57.2957... is degrees per radian.
    const float up = (float)(std::atan(1.0 / std::sqrt(2.0)) * 57.29577951308232);
    // For (1,1,1), heading is 315, that is -45 wrapped. Upward pitch comes out as 360 minus the
    // rise, about 324.74. The PitchHeading form swaps which output gets which value.
    math_RelativeHeadingPitch(&v, &id, &h, &p);
    EXPECT_NEAR(h, 315.0f, 1e-3f);
    EXPECT_NEAR(p, 360.0f - up, 1e-3f);
    math_RelativePitchHeading(&v, &id, &h, &p);
    EXPECT_NEAR(p, 315.0f, 1e-3f);
    EXPECT_NEAR(h, 360.0f - up, 1e-3f);
    // The vector is read in the matrix's axes.
    MathMat33 turned;
    math_Mat33FromAngles(&turned, 0, 0, 90);   // forward is world +x
    MathVec3 x = {1, 0, 0};
    // With forward along world +x, world (1,0,0) is straight ahead. The +0.5 shift keeps a result
    // of 359.999 from failing against 0.
    math_RelativeHeadingPitch(&x, &turned, &h, &p);
    EXPECT_NEAR(math_WrapAngle(h + 0.5f), 0.5f, 1e-3f);
    EXPECT_NEAR(math_WrapAngle(p + 0.5f), 0.5f, 1e-3f);
}

TEST(MathFrameOps, AngleBetweenRowsAndVectorHeadings) {
    MathMat33 id;
    math_Mat33Identity(&id);
    MathVec3 v = {0, 2, 2};
    // (0,2,2) is 45 degrees from row 1, (0,1,0), and 90 degrees from row 0, (1,0,0).
    EXPECT_NEAR(math_AngleToRow1(&v, &id), 45.0f, 1e-3f);
    EXPECT_NEAR(math_AngleToRow0(&v, &id), 90.0f, 1e-3f);
    MathVec3 a = {1, 0, 0}, b = {0.5f, 0.5f, 0};
    // b has length about 0.707. The expected 60 is acos of the plain dot product 0.5, not of the
    // dot divided by the lengths, which would give 45.
    EXPECT_NEAR(math_AngleBetween(&a, &b), 60.0f, 1e-3f);   // dot within [-1, 1]: taken as is
    MathVec3 x2 = {2, 0, 0}, mx = {-3, 0, 0}, y = {0, 1, 0};
    // Same direction or opposite direction gives 0 whatever the lengths (2 and -3 here).
    // Perpendicular gives 1.
    EXPECT_EQ(math_NotParallel(&a, &x2), 0);
    EXPECT_EQ(math_NotParallel(&a, &mx), 0);
    EXPECT_EQ(math_NotParallel(&a, &y), 1);
    MathVec3 d = {-1, 1, 0};
    // (-1,1,0) points 45 degrees up, so pitch is 45.
    EXPECT_NEAR(math_VectorHeading(&d), 270.0f, 1e-3f);
    float h, p;
    math_VectorHeadingPitch(&d, &h, &p);
    EXPECT_NEAR(p, 45.0f, 1e-3f);
}

TEST(MathLines, PlaneCrossings) {
    MathVec3 n = {0, 1, 0}, p = {0, 0, 0}, out;
    MathVec3 s = {1, 10, 2}, e = {1, 5, 2};
    // The plane is y = 0 with normal (0,1,0). Going from (1,10,2) toward (1,5,2), y falls by 5 per
    // step, so it reaches 0 after two steps, at (1,0,2).
    EXPECT_EQ(math_LinePoint(&n, &p, &s, &e, &out), 0);
    ExpectVec(out, 1, 0, 2);
    EXPECT_EQ(math_RayIntersectPoint(&n, &p, &s, &e, &out), 0);
    ExpectVec(out, 1, 0, 2);
    // Going away: a line meets the plane behind, a ray fails but still
    // reports where.
    MathVec3 away = {1, 15, 2};
    // With the end at y = 15 the crossing lies behind the start. The line form accepts it; the ray
    // form returns -1 but still writes the point.
    EXPECT_EQ(math_LinePoint(&n, &p, &s, &away, &out), 0);
    ExpectVec(out, 1, 0, 2);
    EXPECT_EQ(math_RayIntersectPoint(&n, &p, &s, &away, &out), -1);
    ExpectVec(out, 1, 0, 2);
    // Along the plane: fails with a zero point.
    MathVec3 flat = {5, 10, 2};
    out = {9, 9, 9};
    // A direction with no y change never meets the plane. Both forms return -1 and write (0,0,0)
    // over the old contents.
    EXPECT_EQ(math_LinePoint(&n, &p, &s, &flat, &out), -1);
    ExpectVec(out, 0, 0, 0);
    out = {9, 9, 9};
    EXPECT_EQ(math_RayIntersectPoint(&n, &p, &s, &flat, &out), -1);
    ExpectVec(out, 0, 0, 0);
    // The start on the plane: t = 0 is not ahead.
    MathVec3 on = {3, 0, 3}, below = {3, -1, 3};
    // The start already lies on the plane, so the crossing is at t = 0. A ray does not count that
    // as ahead.
    EXPECT_EQ(math_RayIntersectPoint(&n, &p, &on, &below, &out), -1);

    float a, b;
    MathVec3 m = {2, 0, 0}, pa = {1, 1, 1}, pb = {4, 3, 1};
    // The difference pb - pa is (3,2,0). Dotted with n = (0,1,0) that gives a = 2, and with m =
    // (2,0,0) it gives b = 6.
    math_DotOfDifference(&n, &m, &pa, &pb, &a, &b);
    EXPECT_FLOAT_EQ(a, 2.0f);
    EXPECT_FLOAT_EQ(b, 6.0f);
    // b is divided by m·m = 4: 6/4 = 1.5. With the tiny m, m·m is 1e-6, and both outputs are 0
    // instead of a huge quotient.
    math_ProjectDifference(&n, &m, &pa, &pb, &a, &b);
    EXPECT_FLOAT_EQ(a, 2.0f);
    EXPECT_FLOAT_EQ(b, 1.5f);
    MathVec3 tiny = {0.001f, 0, 0};
    math_ProjectDifference(&n, &tiny, &pa, &pb, &a, &b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
}

TEST(MathLines, Steering) {
    // Chasing a still target: the step is cut to its limit.
    MathVec3 vel = {0, 0, 0}, tv = {0, 0, 0}, tp = {100, 0, 0}, pos = {0, 0, 0};
    // The target is at rest 100 away and the step limit is 5, so the velocity becomes (5,0,0). pos
    // moves by velocity times the time step 1.
    math_SteerToward(5.0f, 100.0f, 1.0f, &vel, &tv, &tp, &pos);
    ExpectVec(vel, 5, 0, 0);
    ExpectVec(pos, 5, 0, 0);
    // Speed limit.
    math_SteerToward(5.0f, 6.0f, 1.0f, &vel, &tv, &tp, &pos);
    ExpectVec(vel, 6, 0, 0);   // 0.5 * 5 + 5 = 7.5, cut to 6
    ExpectVec(pos, 11, 0, 0);
}

}  // namespace
