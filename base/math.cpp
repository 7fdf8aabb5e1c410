// Float vector and matrix library.
#include "base/math.h"
#include "base/life.h"
#include "platform/timer.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace {

// The row and column turns use this single-precision factor; the pair turn
// uses pi / 180 in double precision.
constexpr float DEG_TO_RAD = 0.017453f;
// Converts the radian results of atan2 and acos into degrees, in double so those results keep
// their precision.
constexpr double RAD_TO_DEG = 57.29577951308232;
constexpr double PI = 3.14159265358979323846;
// Starting value of every rotate-add stream, written back by math_RandomReset; the 16-bit streams
// start from zero instead.
constexpr uint32_t RANDOM_SEED_START = 0x2B0749C1;

// Module record: the random state and the angles left for the caller by the
// relative heading/pitch routines.
struct MathModule {
    // Only the low 16 bits are ever kept, so math_RandomNext returns 0..65535.
    uint32_t randomSeed16;   // the 16-bit stream
    // Nonzero makes every range draw, main and cosmetic alike, return its lower bound;
    // math_RandomNext and the rotate-add streams do not look at it.
    int32_t randomFixed;     // range draws return their lower bound
    uint32_t randomSeed;     // math_Random
    uint32_t randomSeed2;    // math_Random2
    // The cosmetic series: the same generators with seeds of their own, one
    // set for the pictures and sounds, one for the client's effects.
    uint32_t cosmeticSeed16;
    // Rotate-add stream behind math_CosmeticRandom, apart from randomSeed so cosmetic draws do not
    // move the main sequence.
    uint32_t cosmeticSeed;
    // Rotate-add stream behind math_EffectRandom.
    uint32_t effectSeed;
};
// In field order: randomSeed16, randomFixed, randomSeed, randomSeed2, cosmeticSeed16,
// cosmeticSeed, effectSeed; math_RandomReset writes back these same values.
MathModule math_Module = {0, 0, RANDOM_SEED_START, RANDOM_SEED_START, 0, RANDOM_SEED_START, RANDOM_SEED_START};
LIFE_OBJECT(LIFE_PROCESS, math_Module)

float& at(MathVec3& v, int i) {
    // Indexes a vector as an array: 0 is x, 1 is y, and any other index is z.
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

MathVec3 row(const MathMat33* m, int i) {
    return {m->m[i][0], m->m[i][1], m->m[i][2]};
}

void setRow(MathMat33* m, int i, const MathVec3& v) {
    m->m[i][0] = v.x;
    m->m[i][1] = v.y;
    m->m[i][2] = v.z;
}

// Sums in double so the three products round only once, at the caller's cast.
double dot(const MathVec3& a, const MathVec3& b) {
    return (double)a.x * b.x + (double)a.y * b.y + (double)a.z * b.z;
}

// Rows weighted by v: local to world.
MathVec3 weighRows(const MathMat33* m, const MathVec3& v) {
    // Component j sums v.x, v.y and v.z times entry j of rows 0, 1 and 2, so the result is
    // v.x*row0 + v.y*row1 + v.z*row2; with orthonormal rows applyRows undoes it.
    MathVec3 r;
    for (int j = 0; j < 3; j++)
        at(r, j) = (float)((double)m->m[0][j] * v.x + (double)m->m[1][j] * v.y +
                           (double)m->m[2][j] * v.z);
    return r;
}

// M v: world to local.
MathVec3 applyRows(const MathMat33* m, const MathVec3& v) {
    MathVec3 r;
    // Each component is the dot of one row with v, the projection of v onto that local axis.
    for (int i = 0; i < 3; i++) at(r, i) = (float)dot(row(m, i), v);
    return r;
}

void normalize3(MathVec3& v) {
    double len = std::sqrt((double)v.x * v.x + (double)v.y * v.y + (double)v.z * v.z);
    // A zero vector has no direction and is left as it is, so callers get zero back rather than
    // NaN.
    if (len == 0.0) return;
    double k = 1.0 / len;
    v.x = (float)(v.x * k);
    v.y = (float)(v.y * k);
    v.z = (float)(v.z * k);
}

void rotateRows(MathMat33* m, int i, int j, float angle) {
    // Rows i and j turn in their shared plane: row i becomes c*row_i + s*row_j and row j becomes
    // c*row_j - s*row_i, so at 90 degrees row i takes row j's place and row j takes the negated
    // old row i.
    float t = angle * DEG_TO_RAD;
    double c = std::cos((double)t), s = std::sin((double)t);
    for (int k = 0; k < 3; k++) {
        double a = m->m[i][k], b = m->m[j][k];
        m->m[i][k] = (float)(c * a + s * b);
        m->m[j][k] = (float)(c * b - s * a);
    }
}

// The same turn applied to columns u and v, mixing the two entries within each row instead of two
// whole rows.
void rotateCols(MathMat33* m, int u, int v, float angle) {
    float t = angle * DEG_TO_RAD;
    double c = std::cos((double)t), s = std::sin((double)t);
    for (int k = 0; k < 3; k++) {
        double a = m->m[k][u], b = m->m[k][v];
        m->m[k][u] = (float)(c * a + s * b);
        m->m[k][v] = (float)(c * b - s * a);
    }
}

void rotateAboutRow(MathVec3* v, const MathMat33* m, int axis, float angle) {
    double a[3];
    // Expresses v in the basis by projecting it on each row; the basis must be orthonormal for the
    // map back below to restore the untouched component.
    for (int i = 0; i < 3; i++) a[i] = dot(row(m, i), *v);
    // j and k are the two axes other than axis, in ascending order: axis 0 turns 1 and 2, axis 1
    // turns 0 and 2, axis 2 turns 0 and 1.
    int j = axis == 0 ? 1 : 0;
    int k = axis == 2 ? 1 : 2;
    float t = angle * DEG_TO_RAD;
    double c = std::cos((double)t), s = std::sin((double)t);
    double aj = a[j] * c + a[k] * s;
    double ak = a[k] * c - a[j] * s;
    a[j] = aj;
    a[k] = ak;
    // Maps the turned coordinates back to world space as a weighted sum of the basis rows.
    for (int n = 0; n < 3; n++)
        at(*v, n) = (float)(a[0] * m->m[0][n] + a[1] * m->m[1][n] + a[2] * m->m[2][n]);
}

void mat33RotateAboutRow(MathMat33* target, const MathMat33* basis, int axis, float angle) {
    MathMat33 b = *basis;  // the target may be the basis itself
    // Each row of the target is turned as a vector, so the whole orientation turns about the
    // chosen basis row.
    for (int i = 0; i < 3; i++) {
        MathVec3 r = row(target, i);
        rotateAboutRow(&r, &b, axis, angle);
        setRow(target, i, r);
    }
}

float angleToRow(const MathVec3* v, const MathMat33* m, int i, bool negate) {
    MathVec3 r = row(m, i);
    if (negate) math_Vec3Negate(&r);
    return math_AngleBetween(v, &r);
}

// The s > 0 test sends zero and NaN to 0 without calling sqrt.
float length2(double x, double y) {
    double s = x * x + y * y;
    return s > 0.0 ? (float)std::sqrt(s) : 0.0f;
}

float length3(double x, double y, double z) {
    double s = x * x + y * y + z * z;
    return s > 0.0 ? (float)std::sqrt(s) : 0.0f;
}

// Rotates left by n bits; the callers pass 11 and 3.
uint32_t rol(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

// Square-root mantissas: the lowest exponent bit and the top 7 mantissa bits
// pick the entry.
struct SqrtTable {
    // The 23 mantissa bits of sqrt(x) for each entry; math_FastSqrt supplies the exponent.
    uint32_t v[256];
    SqrtTable() {
        for (int i = 0; i < 256; i++) {
            // Entries below 128 stand for an even biased exponent (low exponent bit clear), whose
            // odd power of two leaves a spare factor of 2, so x covers [2,4); entries from 128
            // cover [1,2).
            double x = i < 128 ? 2.0 * (1.0 + i / 128.0) : 1.0 + (i - 128) / 128.0;
            float r = (float)std::sqrt(x);
            uint32_t bits;
            std::memcpy(&bits, &r, 4);
            v[i] = bits & 0x7FFFFF;
        }
    }
};

}  // namespace

// ---- Frames ----

void math_FrameIdentity(MathFrame* f) {
    f->pos = {0.0f, 0.0f, 0.0f};
    math_Mat33Identity(&f->rot);
}

void math_Mat34Copy(MathFrame* dst, const MathFrame* src) {
    *dst = *src;
}

void math_FramePointToWorld(const MathFrame* f, const MathVec3* p, MathVec3* out) {
    // Rotates p by the rows of rot (local to world), then adds the frame's origin.
    MathVec3 r = weighRows(&f->rot, *p);
    out->x = r.x + f->pos.x;
    out->y = r.y + f->pos.y;
    out->z = r.z + f->pos.z;
}

void math_FrameDirToWorld(const MathFrame* f, const MathVec3* d, MathVec3* out) {
    *out = weighRows(&f->rot, *d);
}

// Adds the origin only; the rotation is not applied.
void math_FrameTranslate(const MathFrame* f, const MathVec3* p, MathVec3* out) {
    out->x = p->x + f->pos.x;
    out->y = p->y + f->pos.y;
    out->z = p->z + f->pos.z;
}

// Takes the origin off first, then projects on each row: the inverse of math_FramePointToWorld
// when rot is orthonormal.
void math_FramePointToLocal(const MathFrame* f, const MathVec3* p, MathVec3* out) {
    MathVec3 d = {p->x - f->pos.x, p->y - f->pos.y, p->z - f->pos.z};
    *out = applyRows(&f->rot, d);
}

void math_FrameDirToLocal(const MathFrame* f, const MathVec3* d, MathVec3* out) {
    *out = applyRows(&f->rot, *d);
}

void math_FrameUntranslate(const MathFrame* f, const MathVec3* p, MathVec3* out) {
    out->x = p->x - f->pos.x;
    out->y = p->y - f->pos.y;
    out->z = p->z - f->pos.z;
}

// Moves pos along row 0 of rot by distance; the Row2 and Row3 variants use rows 1 and 2, and the
// Back variants move the other way.
void math_FrameMoveRow1(MathFrame* f, float distance) {
    math_Vec3AddRow0Scaled(&f->pos, &f->rot, distance);
}
void math_FrameMoveRow2(MathFrame* f, float distance) {
    math_Vec3AddRow1Scaled(&f->pos, &f->rot, distance);
}
void math_FrameMoveRow3(MathFrame* f, float distance) {
    math_Vec3AddRow2Scaled(&f->pos, &f->rot, distance);
}
void math_FrameMoveRow1Back(MathFrame* f, float distance) {
    math_Vec3SubRow0Scaled(&f->pos, &f->rot, distance);
}
void math_FrameMoveRow2Back(MathFrame* f, float distance) {
    math_Vec3SubRow1Scaled(&f->pos, &f->rot, distance);
}
void math_FrameMoveRow3Back(MathFrame* f, float distance) {
    math_Vec3SubRow2Scaled(&f->pos, &f->rot, distance);
}

// ---- Matrices ----

void math_Mat33Identity(MathMat33* m) {
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) m->m[i][j] = i == j ? 1.0f : 0.0f;
}

void math_Mat33Copy(MathMat33* dst, const MathMat33* src) {
    *dst = *src;
}

// Swaps each entry above the diagonal with its mirror exactly once; the diagonal stays.
void math_Mat33Transpose(MathMat33* m) {
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 3; j++) {
            float t = m->m[i][j];
            m->m[i][j] = m->m[j][i];
            m->m[j][i] = t;
        }
}

// Starts from identity and turns every row through three pair rotations, in order: a in (x,y),
// then -b in (y,z), then -c in (x,z).
void math_Mat33FromAngles(MathMat33* m, float a, float b, float c) {
    math_Mat33Identity(m);
    for (int i = 0; i < 3; i++) {
        math_RotatePairDegrees(&m->m[i][0], &m->m[i][1], a);
        math_RotatePairDegrees(&m->m[i][1], &m->m[i][2], -b);
        math_RotatePairDegrees(&m->m[i][0], &m->m[i][2], -c);
    }
}

void math_Mat33ToAngles(const MathMat33* m, MathVec3* out) {
    // Works on a copy and peels the angles off one at a time: each angle is read from row 2 or row
    // 1, wrapped into [0,360), and turned out of the copy before the next one is read.
    MathMat33 w = *m;
    float first = math_WrapAngle(math_Atan2Degrees(w.m[2][0], w.m[2][2]));
    math_RotatePairDegrees(&w.m[1][0], &w.m[1][2], first);
    math_RotatePairDegrees(&w.m[2][0], &w.m[2][2], first);
    float second = math_WrapAngle(math_Atan2Degrees(w.m[2][1], w.m[2][2]));
    math_RotatePairDegrees(&w.m[1][1], &w.m[1][2], second);
    float third = math_WrapAngle(-math_Atan2Degrees(w.m[1][0], w.m[1][1]));
    out->x = first;
    out->y = second;
    out->z = third;
}

// The Neg variants turn by -angle, so math_RotateRows01Neg(m, x) undoes math_RotateRows01(m, x) on
// the same rows.
void math_RotateRows01(MathMat33* m, float angle) { rotateRows(m, 0, 1, angle); }
void math_RotateRows02(MathMat33* m, float angle) { rotateRows(m, 0, 2, angle); }
void math_RotateRows12(MathMat33* m, float angle) { rotateRows(m, 1, 2, angle); }
void math_RotateRows01Neg(MathMat33* m, float angle) { rotateRows(m, 0, 1, -angle); }
void math_RotateRows02Neg(MathMat33* m, float angle) { rotateRows(m, 0, 2, -angle); }
void math_RotateRows12Neg(MathMat33* m, float angle) { rotateRows(m, 1, 2, -angle); }

void math_RotateCols01(MathMat33* m, float angle) { rotateCols(m, 0, 1, angle); }
void math_RotateCols02(MathMat33* m, float angle) { rotateCols(m, 0, 2, angle); }
void math_RotateCols12(MathMat33* m, float angle) { rotateCols(m, 1, 2, angle); }
void math_RotateCols02Neg(MathMat33* m, float angle) { rotateCols(m, 0, 2, -angle); }

void math_RotateAboutRow0(MathVec3* v, const MathMat33* m, float angle) { rotateAboutRow(v, m, 0, angle); }
void math_RotateAboutRow1(MathVec3* v, const MathMat33* m, float angle) { rotateAboutRow(v, m, 1, angle); }
void math_RotateAboutRow2(MathVec3* v, const MathMat33* m, float angle) { rotateAboutRow(v, m, 2, angle); }

void math_Mat33RotateAboutRow0(MathMat33* t, const MathMat33* b, float angle) { mat33RotateAboutRow(t, b, 0, angle); }

void math_Mat33Mul(const MathMat33* a, const MathMat33* b, MathMat33* out) {
    // Row i of the product is row i of a weighted over the rows of b, which gives a times b;
    // building into r lets out alias a or b.
    MathMat33 r;
    for (int i = 0; i < 3; i++) setRow(&r, i, weighRows(b, row(a, i)));
    *out = r;
}

void math_Mat33MulT(const MathMat33* a, const MathMat33* b, MathMat33* out) {
    // Row i is b applied to row i of a, which gives a times b transposed; with orthonormal b this
    // takes b's rotation off.
    MathMat33 r;
    for (int i = 0; i < 3; i++) setRow(&r, i, applyRows(b, row(a, i)));
    *out = r;
}

void math_Mat33MulInPlace(MathMat33* m, const MathMat33* n) {
    // Computes n times the old m, with n on the left, reading from the copy c so the result can be
    // written into m as it goes.
    MathMat33 c = *m;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            double s = 0.0;
            for (int k = 0; k < 3; k++) {
                float p = n->m[i][k], q = c.m[k][j];
                // Terms with a zero factor are skipped, so a zero against an infinite entry adds
                // nothing instead of NaN.
                if (p != 0.0f && q != 0.0f) s += (double)p * q;
            }
            m->m[i][j] = (float)s;
        }
}

void math_Mat33MulInPlace2(MathMat33* m, const MathMat33* n) {
    // Same as math_Mat33MulInPlace but with n transposed: the result is n transposed times the old
    // m.
    MathMat33 c = *m;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            double s = 0.0;
            for (int k = 0; k < 3; k++) {
                float p = n->m[k][i], q = c.m[k][j];
                if (p != 0.0f && q != 0.0f) s += (double)p * q;
            }
            m->m[i][j] = (float)s;
        }
}

// Returns 0 for an orthonormal matrix. -1..-9 name the first NaN entry in row-major order (entry i
// sits at row i/3, column i%3). -10..-12 name the first row whose length is outside
// 0.9999..1.0001, and -13..-15 the first row i not orthogonal to row (i+1)%3 within 0.0001.
int32_t math_FrameCheck(const MathMat33* m) {
    for (int i = 0; i < 9; i++)
        if (std::isnan(m->m[i / 3][i % 3])) return -1 - i;
    for (int i = 0; i < 3; i++) {
        MathVec3 r = row(m, i);
        double len = std::sqrt(dot(r, r));
        if (!(len > 0.9999 && len < 1.0001)) return -10 - i;
    }
    for (int i = 0; i < 3; i++) {
        double d = dot(row(m, i), row(m, (i + 1) % 3));
        if (!(d > -0.0001 && d < 0.0001)) return -13 - i;
    }
    return 0;
}

void math_FrameFromTriangle(const MathVec3* a, const MathVec3* b, const MathVec3* c, MathFrame* out) {
    const MathVec3* corner[3] = {a, b, c};
    // Length of the edge opposite each corner.
    float opp[3] = {math_Distance3D(b, c), math_Distance3D(c, a), math_Distance3D(a, b)};
    // pi becomes the corner facing the longest edge; on a tie the lower index wins, since only a
    // strictly longer edge replaces it.
    int pi = 0;
    for (int i = 1; i < 3; i++)
        if (opp[i] > opp[pi]) pi = i;
    // o1 and o2 are the other two corners, put in index order so the tie below resolves the same
    // way whichever corner pi is.
    int o1 = (pi + 1) % 3, o2 = (pi + 2) % 3;
    if (o1 > o2) {
        int t = o1;
        o1 = o2;
        o2 = t;
    }
    const MathVec3* P = corner[pi];
    float d1 = math_Distance3D(P, corner[o1]), d2 = math_Distance3D(P, corner[o2]);
    // Q is whichever other corner is farther from P, and R the nearer; at equal distances Q is the
    // lower-indexed one. Example: in a right triangle the right-angle corner faces the hypotenuse,
    // so P is that corner and Q ends the longer leg.
    const MathVec3* Q = d2 > d1 ? corner[o2] : corner[o1];
    const MathVec3* R = d2 > d1 ? corner[o1] : corner[o2];
    MathVec3 u = {Q->x - P->x, Q->y - P->y, Q->z - P->z};
    MathVec3 w = {R->x - P->x, R->y - P->y, R->z - P->z};
    MathVec3 r0, r1;
    // Row 0 is the normal w x u, row 1 is u x row0 and lies in the plane, and row 2 points from P
    // to Q, so the rows are orthogonal before normalising. A degenerate triangle gives zero rows,
    // which normalize3 leaves as zero.
    math_CrossProduct(&w, &u, &r0);
    math_CrossProduct(&u, &r0, &r1);
    MathVec3 r2 = u;
    normalize3(r0);
    normalize3(r1);
    normalize3(r2);
    // The frame's origin is P.
    out->pos = *P;
    setRow(&out->rot, 0, r0);
    setRow(&out->rot, 1, r1);
    setRow(&out->rot, 2, r2);
}

void math_FrameMarkerPoints(const MathFrame* f, float d, MathVec3 out[3]) {
    // out[0] is the origin, out[1] lies d along the frame's local z (row 2), and out[2] lies d/2
    // along local y (row 1).
    MathVec3 fwd = {0.0f, 0.0f, d};
    MathVec3 up = {0.0f, d * 0.5f, 0.0f};
    out[0] = f->pos;
    math_FramePointToWorld(f, &fwd, &out[1]);
    math_FramePointToWorld(f, &up, &out[2]);
}

// Angle in degrees between v and row i of m; math_AngleBetween decides whether the inputs are
// normalised.
float math_AngleToRow0(const MathVec3* v, const MathMat33* m) { return angleToRow(v, m, 0, false); }
float math_AngleToRow1(const MathVec3* v, const MathMat33* m) { return angleToRow(v, m, 1, false); }
float math_AngleToRow2(const MathVec3* v, const MathMat33* m) { return angleToRow(v, m, 2, false); }

void math_RelativeHeadingPitch(const MathVec3* v, const MathMat33* m, float* heading, float* pitch) {
    // Moves v into the frame's local axes, then reads the heading from x and z with x negated,
    // wrapped to [0,360).
    MathVec3 l = applyRows(m, *v);
    float h = math_WrapAngle(math_Atan2Degrees(-l.x, l.z));
    // Turn the direction back by the heading so that its x vanishes and z
    // holds the horizontal length the pitch is measured against.
    math_RotatePairDegreesNeg(&l.x, &l.z, h);
    // The pitch also has y negated, so a local direction above the horizontal gives a wrapped
    // negative angle near 360.
    float p = math_WrapAngle(math_Atan2Degrees(-l.y, l.z));
    if (heading) *heading = h;
    if (pitch) *pitch = p;
}

void math_RelativePitchHeading(const MathVec3* v, const MathMat33* m, float* heading, float* pitch) {
    // The same two readings in the opposite order: the pitch is read from y and z and turned out
    // first, then the heading is read from what is left.
    MathVec3 l = applyRows(m, *v);
    float p = math_WrapAngle(math_Atan2Degrees(-l.y, l.z));
    math_RotatePairDegreesNeg(&l.y, &l.z, p);
    float h = math_WrapAngle(math_Atan2Degrees(-l.x, l.z));
    if (heading) *heading = h;
    if (pitch) *pitch = p;
}

void math_FrameTurnToward(const MathVec3* target, MathFrame* f) {
    // Discards the old rotation, roll included, and builds a fresh one from identity; pos is not
    // changed.
    MathVec3 t = {target->x - f->pos.x, target->y - f->pos.y, target->z - f->pos.z};
    math_Mat33Identity(&f->rot);
    float h = math_Atan2Degrees(t.x, t.z);
    math_RotateRows02Neg(&f->rot, h);
    // Turning t by its own heading zeroes its x and leaves the horizontal length in z, so the
    // pitch that follows is read against that length. Example: t = (3,4,4) gives z = 5, so p =
    // atan2(4,5), about 38.7 degrees.
    math_RotatePairDegrees(&t.x, &t.z, h);
    float p = math_Atan2Degrees(t.y, t.z);
    math_RotateRows12Neg(&f->rot, p);
}

void math_FrameTurnUpToward(const MathVec3* target, MathFrame* f) {
    MathVec3 t;
    // Works in the frame's current local axes and keeps the existing rotation, unlike
    // math_FrameTurnToward.
    math_FramePointToLocal(f, target, &t);
    // Subtracting 90 aims row 1 rather than row 2 at the target: the pair turn below moves the
    // whole local length into y and leaves z at zero, and the roll b is then read from x against
    // y.
    float a = math_Atan2Degrees(t.y, t.z) - 90.0f;
    math_RotateRows12Neg(&f->rot, a);
    math_RotatePairDegrees(&t.y, &t.z, a);
    float b = math_Atan2Degrees(t.x, t.y);
    math_RotateRows01Neg(&f->rot, b);
}

void math_FrameLevel(MathFrame* f) {
    // h is the heading of row 2, read from its x and z; turning columns 0 and 2 by -h makes row
    // 2's x zero and leaves every row's y as it was.
    float h = math_WrapAngle(math_Atan2Degrees(f->rot.m[2][0], f->rot.m[2][2]));
    math_RotateCols02Neg(&f->rot, h);
}

void math_Mat33TurnAbout(const MathVec3* v, MathMat33* m, float angle) {
    MathVec3 r1 = row(m, 1);
    // Returns with m untouched when v and row 1 are parallel, since their cross product would give
    // no axis.
    if (math_NotParallel(&r1, v) == 0) return;
    MathMat33 basis;
    MathVec3 p, q;
    // p is perpendicular to both v and row 1, and q completes the basis with row 1; m is then
    // turned about p.
    math_CrossProduct(v, &r1, &p);
    math_CrossProduct(&p, &r1, &q);
    normalize3(p);
    normalize3(r1);
    normalize3(q);
    setRow(&basis, 0, p);
    setRow(&basis, 1, r1);
    setRow(&basis, 2, q);
    math_Mat33RotateAboutRow0(m, &basis, angle);
}

void math_Mat33LevelUp(MathMat33* m) {
    math_Mat33LevelUpPartial(m, 1.0f);
}

void math_Mat33LevelUpPartial(MathMat33* m, float fraction) {
    // A fraction of 1 turns through the whole angle between row 1 and world up, 0.5 through half
    // of it. The turn goes about the axis perpendicular to both, and nothing happens when row 1 is
    // already parallel to up.
    MathVec3 up = {0.0f, 1.0f, 0.0f};
    MathVec3 r1 = row(m, 1);
    float angle = math_AngleBetween(&r1, &up);
    math_Mat33TurnAbout(&up, m, angle * fraction);
}

void math_FrameCompose(const MathFrame* child, const MathFrame* parent, MathFrame* out) {
    MathVec3 pos;
    // The child's origin goes through the whole parent frame, and its rotation is multiplied by
    // the parent's with the child on the left; the locals let out be the child or the parent.
    math_FramePointToWorld(parent, &child->pos, &pos);
    MathMat33 rot;
    math_Mat33Mul(&child->rot, &parent->rot, &rot);
    out->pos = pos;
    out->rot = rot;
}

void math_FrameRelative(const MathFrame* f, const MathFrame* reference, MathFrame* out) {
    MathVec3 pos;
    // Inverse of math_FrameCompose: f's origin moves into the reference's local axes, and the
    // reference's rotation is taken off f's on the right. Locals again allow out to alias either
    // input.
    math_FramePointToLocal(reference, &f->pos, &pos);
    MathMat33 rot;
    math_Mat33MulT(&f->rot, &reference->rot, &rot);
    out->pos = pos;
    out->rot = rot;
}

// M v: each result component is one row's dot with v.
void math_Mat33MulVec(const MathMat33* m, MathVec3* v) {
    *v = applyRows(m, *v);
}

// M transposed v: the rows weighted by v's components.
void math_Mat33MulVec2(const MathMat33* m, MathVec3* v) {
    *v = weighRows(m, *v);
}

// ---- Vectors ----

void math_Vec3Zero(MathVec3* v) { *v = {0.0f, 0.0f, 0.0f}; }
void math_Vec3Set(MathVec3* v, float x, float y, float z) { *v = {x, y, z}; }
void math_Vec3Copy(MathVec3* dst, const MathVec3* src) { *dst = *src; }
void math_Vec3Negate(MathVec3* v) { *v = {-v->x, -v->y, -v->z}; }

void math_Vec3Add(MathVec3* dst, const MathVec3* src) {
    dst->x += src->x;
    dst->y += src->y;
    dst->z += src->z;
}

void math_Vec3Sub(MathVec3* dst, const MathVec3* src) {
    dst->x -= src->x;
    dst->y -= src->y;
    dst->z -= src->z;
}

// dst becomes src minus dst, not dst minus src.
void math_Vec3SubReverse(MathVec3* dst, const MathVec3* src) {
    *dst = {src->x - dst->x, src->y - dst->y, src->z - dst->z};
}

void math_Vec3Average(MathVec3* dst, const MathVec3* src) {
    *dst = {(dst->x + src->x) * 0.5f, (dst->y + src->y) * 0.5f, (dst->z + src->z) * 0.5f};
}

void math_Vec3Scale(MathVec3* v, float s) { *v = {v->x * s, v->y * s, v->z * s}; }

// y is left as it is.
void math_Vec3ScaleXZ(MathVec3* v, float s) {
    v->x *= s;
    v->z *= s;
}

// t of 0 gives a and t of 1 gives b; values outside 0..1 extrapolate along the line.
void math_Vec3Lerp(MathVec3* dst, const MathVec3* a, const MathVec3* b, float t) {
    double u = 1.0 - (double)t;
    *dst = {(float)(a->x * u + (double)b->x * t), (float)(a->y * u + (double)b->y * t),
            (float)(a->z * u + (double)b->z * t)};
}

void math_Vec3Normalize(MathVec3* v) {
    normalize3(*v);
}

// A zero vector or a zero target length gives the zero vector; a negative length reverses the
// direction.
void math_Vec3SetLength(MathVec3* v, float length) {
    float len = math_Vec3Length(v);
    if (len == 0.0f || length == 0.0f) {
        math_Vec3Zero(v);
        return;
    }
    math_Vec3Scale(v, length / len);
}

// Only shortens: a vector already within limit is left alone, and a limit of zero zeroes it.
void math_Vec3ClampLength(MathVec3* v, float limit) {
    if (limit == 0.0f) {
        math_Vec3Zero(v);
        return;
    }
    float len = math_Vec3Length(v);
    if (len > limit) math_Vec3Scale(v, limit / len);
}

// The Sub variants below pass -s.
static void addRowScaled(MathVec3* v, const MathMat33* m, int r, float s) {
    v->x += s * m->m[r][0];
    v->y += s * m->m[r][1];
    v->z += s * m->m[r][2];
}

void math_Vec3AddRow0Scaled(MathVec3* v, const MathMat33* m, float s) { addRowScaled(v, m, 0, s); }
void math_Vec3AddRow1Scaled(MathVec3* v, const MathMat33* m, float s) { addRowScaled(v, m, 1, s); }
void math_Vec3AddRow2Scaled(MathVec3* v, const MathMat33* m, float s) { addRowScaled(v, m, 2, s); }
void math_Vec3SubRow0Scaled(MathVec3* v, const MathMat33* m, float s) { addRowScaled(v, m, 0, -s); }
void math_Vec3SubRow1Scaled(MathVec3* v, const MathMat33* m, float s) { addRowScaled(v, m, 1, -s); }
void math_Vec3SubRow2Scaled(MathVec3* v, const MathMat33* m, float s) { addRowScaled(v, m, 2, -s); }

void math_Vec2Zero(MathVec2* v) { *v = {0.0f, 0.0f}; }

void math_Vec2Scale(MathVec2* v, float s) { *v = {v->x * s, v->y * s}; }

void math_Vec2ClampLength(MathVec2* v, float limit) {
    if (limit == 0.0f) {
        math_Vec2Zero(v);
        return;
    }
    float len = math_Vec2Length(v);
    if (len > limit) math_Vec2Scale(v, limit / len);
}

float math_Vec3Length(const MathVec3* v) { return length3(v->x, v->y, v->z); }
float math_Vec2Length(const MathVec2* v) { return length2(v->x, v->y); }
float math_Length3(float x, float y, float z) { return length3(x, y, z); }
float math_Length2D(float x, float y) { return length2(x, y); }

float math_Distance2D(const MathVec2* a, const MathVec2* b) {
    return length2((double)b->x - a->x, (double)b->y - a->y);
}

// The differences are taken in double before squaring.
float math_Distance3D(const MathVec3* a, const MathVec3* b) {
    return length3((double)b->x - a->x, (double)b->y - a->y, (double)b->z - a->z);
}

float math_Dot3(const MathVec3* a, const MathVec3* b) {
    return (float)dot(*a, *b);
}

void math_CrossProduct(const MathVec3* a, const MathVec3* b, MathVec3* out) {
    MathVec3 r = {(float)((double)a->y * b->z - (double)a->z * b->y),
                  (float)((double)a->z * b->x - (double)a->x * b->z),
                  (float)((double)a->x * b->y - (double)a->y * b->x)};
    *out = r;
}

// ---- Scalars and angles ----

float math_Min(float a, float b) { return a < b ? a : b; }
float math_Max(float a, float b) { return a > b ? a : b; }

// NaN fails both tests and comes back unchanged.
float math_Clamp(float value, float low, float high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

// Clamps only from above; a negative step can take the value below anything.
float math_AddUpTo(float value, float step, float high) {
    float v = value + step;
    return v > high ? high : v;
}

float math_SubDownTo(float value, float step, float low) {
    float v = value - step;
    return v < low ? low : v;
}

float math_AddClamp(float value, float step, float low, float high) {
    return math_Clamp(value + step, low, high);
}

float math_Lerp(float x0, float x1, float y0, float y1, float x) {
    // Equal breakpoints would divide by zero: the segment has no slope.
    if (x1 == x0) return y0;
    // Linear through (x0,y0) and (x1,y1), extrapolating outside them. Example: (0, 10, 0, 100,
    // 2.5) gives 0 + 2.5*100/10 = 25.
    return (float)(y0 + ((double)x - x0) * ((double)y1 - y0) / ((double)x1 - x0));
}

float math_WrapAngle(float degrees) {
    // NaN gives 0 rather than entering the loop.
    if (std::isnan(degrees)) return 0.0f;
    float a = degrees;
    // Adds or takes 360 one step at a time until the value is in [0,360): -30 gives 330, and 725
    // gives 365 then 5. A value too far out to arrive within 20000 steps, infinities included,
    // yields 0.
    for (int steps = 0; steps < 20000; steps++) {
        if (a < 0.0f)
            a += 360.0f;
        else if (a >= 360.0f)
            a -= 360.0f;
        else
            return a;
    }
    return (a >= 0.0f && a < 360.0f) ? a : 0.0f;
}

float math_AcosDegrees(float v) {
    // Clamps into [-1,1] first, so inputs pushed just outside by rounding give 0 or 180 rather
    // than NaN.
    double c = v;
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    return (float)(std::acos(c) * RAD_TO_DEG);
}

float math_Atan2Degrees(float y, float x) {
    // Degrees in [-180,180]; callers wrap the result when they need [0,360).
    return (float)(std::atan2((double)y, (double)x) * RAD_TO_DEG);
}

float math_SinDegrees(float degrees) {
    return (float)std::sin((double)(degrees * DEG_TO_RAD));
}

float math_CosDegrees(float degrees) {
    return (float)std::cos((double)(degrees * DEG_TO_RAD));
}

void math_RotatePairDegrees(float* u, float* v, float angle) {
    // u' = u cos - v sin and v' = u sin + v cos: a counter-clockwise turn of the (u,v) pair, so
    // (1,0) turned by 90 becomes (0,1).
    double t = angle * PI / 180.0;
    double c = std::cos(t), s = std::sin(t);
    double a = *u, b = *v;
    *u = (float)(a * c - b * s);
    *v = (float)(a * s + b * c);
}

void math_RotatePairDegreesNeg(float* u, float* v, float angle) {
    math_RotatePairDegrees(u, v, -angle);
}

int32_t math_IsNan(float v) {
    return std::isnan(v) ? 1 : 0;
}

float math_HalfRelativeDiff(float a, float b) {
    // b times (b - a), over twice a. Example: a = 2, b = 4 gives 4*2/4 = 2.
    return (float)((double)b * ((double)b - a) / (2.0 * a));
}

float math_FastSqrt(float v) {
    // Built once, on the first call.
    static const SqrtTable table;
    // The bit trick only holds for positive numbers; zero and below have no
    // exponent to halve.
    if (!(v > 0.0f)) return 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    // The exponent field is shifted down one bit and re-biased, halving the power of two, and the
    // table supplies a mantissa picked by only 7 bits, so the result is coarse. Example: 4.0 has
    // index 128, table entry 0 and exponent bits that give 2.0.
    uint32_t e = ((bits >> 1) + 0x1FC00000) & 0x7F800000;
    uint32_t r = e | table.v[(bits >> 16) & 0xFF];
    float out;
    std::memcpy(&out, &r, 4);
    return out;
}

float math_VectorHeading(const MathVec3* v) {
    // The heading is read from x and z and wrapped: +z gives 0, +x gives 90 and -x gives 270.
    return math_WrapAngle(math_Atan2Degrees(v->x, v->z));
}

void math_VectorHeadingPitch(const MathVec3* v, float* heading, float* pitch) {
    if (heading) *heading = math_VectorHeading(v);
    // The pitch is read against the horizontal length, so straight up gives 90 and 45 degrees down
    // gives 315.
    if (pitch) *pitch = math_WrapAngle(math_Atan2Degrees(v->y, math_Length2D(v->x, v->z)));
}

// ---- Random numbers ----

void math_RandomSeedFromClock(void) {
    // Seeds only the 16-bit main stream; the rotate-add streams and the cosmetic series keep their
    // state.
    math_Module.randomSeed16 = (uint32_t)plat_ClockSeconds();
}

namespace {

uint32_t Next16(uint32_t* seed) {
    *seed = (*seed * 0x04B05731u + 1u) & 0xFFFF;
    return *seed;
}

int32_t Range(uint32_t* seed, int32_t low, int32_t high) {
    // An empty or reversed range gives low, and so does the fixed mode. span is 64-bit so high -
    // low + 1 cannot overflow; ranges wider than 65536 never reach their top values. Example:
    // Range(1, 6) gives 1 + draw % 6, one of 1..6.
    if (high <= low || math_Module.randomFixed) return low;
    const int64_t span = (int64_t)high - low + 1;
    return (int32_t)(low + (int64_t)Next16(seed) % span);
}

uint32_t RotateAdd(uint32_t* seed) {
    *seed = rol(rol(*seed, 11) + *seed, 3);
    return *seed;
}

}  // namespace

int32_t math_RandomNext(void) { return (int32_t)Next16(&math_Module.randomSeed16); }

int32_t math_RandomRange(int32_t low, int32_t high) { return Range(&math_Module.randomSeed16, low, high); }

void math_RandomSetFixed(int32_t fixed) {
    math_Module.randomFixed = fixed;
}

uint32_t math_Random(void) { return RotateAdd(&math_Module.randomSeed); }

uint32_t math_Random2(void) { return RotateAdd(&math_Module.randomSeed2); }

uint32_t math_CosmeticRandom(void) { return RotateAdd(&math_Module.cosmeticSeed); }

int32_t math_CosmeticRandomNext(void) { return (int32_t)Next16(&math_Module.cosmeticSeed16); }

int32_t math_CosmeticRandomRange(int32_t low, int32_t high) {
    return Range(&math_Module.cosmeticSeed16, low, high);
}

uint32_t math_EffectRandom(void) { return RotateAdd(&math_Module.effectSeed); }

// Restores every stream and clears fixed mode, matching the values math_Module starts with.
void math_RandomReset(void) {
    math_Module.randomSeed = RANDOM_SEED_START;
    math_Module.randomSeed2 = RANDOM_SEED_START;
    math_Module.randomSeed16 = 0;
    math_Module.randomFixed = 0;
    math_Module.cosmeticSeed = RANDOM_SEED_START;
    math_Module.cosmeticSeed16 = 0;
    math_Module.effectSeed = RANDOM_SEED_START;
}

// ---- Projection, lines and rays ----

void math_DotOfDifference(const MathVec3* n, const MathVec3* m, const MathVec3* a,
                          const MathVec3* b, float* nd, float* md) {
    // Plain dots of b - a with n and with m, not divided by their lengths; math_ProjectDifference
    // gives the scaled form.
    MathVec3 d = {b->x - a->x, b->y - a->y, b->z - a->z};
    *nd = (float)dot(*n, d);
    *md = (float)dot(*m, d);
}

void math_ProjectDifference(const MathVec3* n, const MathVec3* m, const MathVec3* a,
                            const MathVec3* b, float* pn, float* pm) {
    double nn = dot(*n, *n), mm = dot(*m, *m);
    // Near-zero or NaN squared lengths give zeros; the tests are negated so that NaN also takes
    // this path.
    if (!(nn > 0.0001) || !(mm > 0.0001)) {
        *pn = 0.0f;
        *pm = 0.0f;
        return;
    }
    // Each result is the coefficient of b - a along that vector, n·d over n·n: with n = (2,0,0)
    // and d = (4,0,0), pn is 8/4 = 2.
    MathVec3 d = {b->x - a->x, b->y - a->y, b->z - a->z};
    *pn = (float)(dot(*n, d) / nn);
    *pm = (float)(dot(*m, d) / mm);
}

// The line parameter t of the plane crossing; false when the line runs along
// the plane.
static bool lineParameter(const MathVec3* n, const MathVec3* p, const MathVec3* s,
                          const MathVec3* e, MathVec3* d, double* t) {
    *d = {e->x - s->x, e->y - s->y, e->z - s->z};
    // n·d near zero means the line runs parallel to the plane with normal n through p.
    double nd = dot(*n, *d);
    if (nd >= -0.00001 && nd < 0.00001) return false;
    // t = n·(p - s) / n·d, where t of 0 is s and t of 1 is e. Example: n = (0,1,0), p = (0,5,0), s
    // at the origin and e = (0,10,0) give t = 5/10 = 0.5 and the point (0,5,0).
    MathVec3 ps = {p->x - s->x, p->y - s->y, p->z - s->z};
    *t = dot(*n, ps) / nd;
    return true;
}

int32_t math_LinePoint(const MathVec3* n, const MathVec3* p, const MathVec3* s,
                       const MathVec3* e, MathVec3* out) {
    MathVec3 d;
    double t;
    // A parallel line writes the zero vector and returns -1; otherwise out is the crossing on the
    // unbounded line, even outside s..e.
    if (!lineParameter(n, p, s, e, &d, &t)) {
        *out = {0.0f, 0.0f, 0.0f};
        return -1;
    }
    *out = {(float)(s->x + t * d.x), (float)(s->y + t * d.y), (float)(s->z + t * d.z)};
    return 0;
}

int32_t math_RayIntersectPoint(const MathVec3* n, const MathVec3* p, const MathVec3* s,
                               const MathVec3* e, MathVec3* out) {
    MathVec3 d;
    double t;
    if (!lineParameter(n, p, s, e, &d, &t)) {
        *out = {0.0f, 0.0f, 0.0f};
        return -1;
    }
    MathVec3 r = {(float)(s->x + t * d.x), (float)(s->y + t * d.y), (float)(s->z + t * d.z)};
    *out = r;
    // The point is written whatever t is, but only a crossing strictly ahead of s (t above 0.0001)
    // returns 0; there is no upper bound at e.
    return t > 0.0001 ? 0 : -1;
}

void math_SteerToward(float stepLimit, float speedLimit, float dt, MathVec3* velocity,
                      const MathVec3* targetVelocity, const MathVec3* targetPosition,
                      MathVec3* position) {
    // The velocity that would reach the point where the target will be after dt; dt must be
    // nonzero.
    MathVec3 desired = {(targetVelocity->x * dt + targetPosition->x - position->x) / dt,
                        (targetVelocity->y * dt + targetPosition->y - position->y) / dt,
                        (targetVelocity->z * dt + targetPosition->z - position->z) / dt};
    math_Vec3ClampLength(&desired, stepLimit);
    // Half the old velocity plus the clamped desired step, capped at speedLimit; the position then
    // advances by the velocity itself, not by velocity times dt. Example: at rest, with a still
    // target 10 ahead, dt 1 and stepLimit 2, desired clamps to 2, so velocity becomes 2 and the
    // position moves 2.
    MathVec3 v = {0.5f * velocity->x + desired.x, 0.5f * velocity->y + desired.y,
                  0.5f * velocity->z + desired.z};
    math_Vec3ClampLength(&v, speedLimit);
    *velocity = v;
    math_Vec3Add(position, velocity);
}

float math_AngleBetween(const MathVec3* a, const MathVec3* b) {
    // A dot inside [-1,1] is used as it stands, with no normalising; only a dot outside that range
    // has both vectors normalised first.
    double d = dot(*a, *b);
    if (d >= -1.0 && d <= 1.0) return math_AcosDegrees((float)d);
    MathVec3 na = *a, nb = *b;
    normalize3(na);
    normalize3(nb);
    return math_AcosDegrees((float)dot(na, nb));
}

int32_t math_NotParallel(const MathVec3* a, const MathVec3* b) {
    MathVec3 na = *a, nb = *b;
    normalize3(na);
    normalize3(nb);
    // The vectors count as parallel only when the rounded dot of their normalised forms is exactly
    // 1 or -1; a zero vector normalises to zero, gives 0 and counts as not parallel.
    float d = (float)dot(na, nb);
    return (d == 1.0f || d == -1.0f) ? 0 : 1;
}
