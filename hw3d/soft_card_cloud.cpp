// The software card's clouds: a cloud triangle's rows, a cloud quad drawn
// in one pass, and the cloud deck's strips of quads held back and drawn
// together a frame row at a time, all in the SSE2 lanes of
// soft_card_lanes.h, or in the AVX2 ones (soft_card_avx2.cpp) where the
// processor has them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "hw3d/soft_card_internal.h"
#include "hw3d/soft_card_lanes.h"

#if defined(__SSE2__)
namespace soft_card_internal {

// A cloud triangle's planes two at a time, (1/z, alpha) and (u, v), as its
// rows read them (see CloudRows).
struct CloudPlanes {
    __m128d cWA, yWA, xWA, hWA, cUV, yUV, xUV, hUV, sWA, sUV, wx;
    __m128i keep, still;  // one alpha at every corner: its lane is that alpha, its step 0
    bool affine;
    void Set(const double* planeX, const double* planeY, const double* planeC, double scaleU, double scaleV, bool straight,
             bool sameAlpha, int32_t alpha) {
        cWA = _mm_setr_pd(planeC[kW], planeC[kAlpha]), cUV = _mm_setr_pd(planeC[kU], planeC[kV]);
        yWA = _mm_setr_pd(planeY[kW], planeY[kAlpha]), yUV = _mm_setr_pd(planeY[kU], planeY[kV]);
        xWA = _mm_setr_pd(planeX[kW], planeX[kAlpha]), xUV = _mm_setr_pd(planeX[kU], planeX[kV]);
        hWA = _mm_mul_pd(xWA, _mm_set1_pd(0.5)), hUV = _mm_mul_pd(xUV, _mm_set1_pd(0.5));
        sWA = _mm_setr_pd(0.0, 65536.0), sUV = _mm_setr_pd(scaleU, scaleV);
        wx = _mm_set1_pd(planeX[kW]);
        keep = sameAlpha ? _mm_setr_epi32(-1, -1, 0, -1) : _mm_set1_epi32(-1);
        still = sameAlpha ? _mm_setr_epi32(0, 0, alpha, 0) : _mm_setzero_si128();
        affine = straight;
    }
    // The planes' values at a row whose pixel centres lie at height py
    // (1/128 pixel), at its pixel 0: (1/z, alpha) and (u, v).
    [[gnu::always_inline]] inline void Row(double py, __m128d* wa, __m128d* uv) const {
        const __m128d pyy = _mm_set1_pd(py);
        *wa = _mm_add_pd(_mm_add_pd(cWA, _mm_mul_pd(yWA, pyy)), hWA);
        *uv = _mm_add_pd(_mm_add_pd(cUV, _mm_mul_pd(yUV, pyy)), hUV);
    }
    // The pixels a segment from x takes before the next divide.
    [[gnu::always_inline]] int64_t Count(int64_t x, int64_t last) const {
        return affine ? last - x + 1 : std::min(kSegment, last - x + 1);
    }
    // A segment's starts (u, v, a) and steps (du, dv, da) in 16.16 lanes,
    // with one divide, as in Rows.
    [[gnu::always_inline]] inline void Segment(int64_t x, int64_t count, __m128d wa, __m128d uv, __m128i* start, __m128i* step) const {
        const double half = (double)(count - 1) * 0.5;
        const __m128d mid = _mm_set1_pd((double)x + half), halves = _mm_set1_pd(half);
        const __m128d nwa = _mm_add_pd(wa, _mm_mul_pd(xWA, mid)), nuv = _mm_add_pd(uv, _mm_mul_pd(xUV, mid));
        const __m128d inv = _mm_set1_pd(affine ? 1.0 : 1.0 / _mm_cvtsd_f64(nwa));
        __m128d swa, dwa, suv, duv;
        SegmentPair(_mm_mul_pd(nwa, inv), xWA, wx, inv, sWA, halves, &swa, &dwa);
        SegmentPair(_mm_mul_pd(nuv, inv), xUV, wx, inv, sUV, halves, &suv, &duv);
        const __m128d fa = FixedRange(_mm_unpackhi_pd(swa, dwa)), fd = FixedRange(duv);
        const __m128i ad = _mm_cvttpd_epi32(fa);  // a, da
        const __m128i uv32 = TexelStart(suv);
        *start = _mm_or_si128(_mm_and_si128(_mm_unpacklo_epi64(uv32, ad), keep), still);
        *step = _mm_and_si128(_mm_unpacklo_epi64(_mm_cvttpd_epi32(fd), _mm_srli_si128(ad, 4)), keep);
    }
    // Pixels first..last of a row whose pixel centres lie at height py
    // (1/128 pixel), with the same arithmetic as Rows, so the same pixels.
    [[gnu::always_inline]] inline void Run(uint8_t* row, int64_t first, int64_t last, double py, const CloudTexture& k) const {
        __m128d wa, uv;
        Row(py, &wa, &uv);
        for (int64_t x = first; x <= last;) {
            const int64_t count = Count(x, last);
            // Starts and steps, then the first four pixels' values turned
            // into a lane each.
            __m128i start, step;
            Segment(x, count, wa, uv, &start, &step);
            const Transposed l(start, step);
            CloudLanes8(row + x * 2, count, k.texels, l.value[0], l.value[1], l.value[2], l.four[0], l.four[1], l.four[2], k.uMask, k.vMask,
                        k.log2w, k.m, k.end);
            x += count;
        }
    }
};

// The rows of a cloud (see CloudRun8) with all of it ahead of the eye:
// every row's bounds first (see TriangleBounds), then
// each row's segments, their values worked out two at a time, (1/z, alpha)
// and (u, v). What the rows need is held in locals: the frame's stores
// could otherwise alias the triangle's state.
void CloudRows(Setup& t) {
    const int32_t rows = TriangleBounds(t);
    const int64_t minY = t.minY;
    CloudPlanes planes;
    planes.Set(t.planeX, t.planeY, t.planeC, t.scale[kU], t.scale[kV], t.affine, t.sameAlpha, t.still.a);
    uint8_t* const pixels = g.pixels;
    const size_t pitch = (size_t)g.width * 2;
    const CloudTexture k = {t.sh.texels, t.sh.uMask, t.sh.vMask, t.sh.log2w, t.still.c[0] >> 8, pixels + pitch * (size_t)g.height};
    for (int32_t i = 0; i < rows; i++) {
        const int64_t first = g_rowBounds[i][0], last = g_rowBounds[i][1];
        if (first > last) continue;
        const int64_t y = minY + i;
        planes.Run(pixels + (size_t)y * pitch, first, last, (double)(y * 128 + 64), k);
    }
}

QuadSetup g_quad;
CloudStrip g_strip;

// The rows of a cloud quad whose corners lie in one plane: each one run,
// with the alpha of both triangles in lanes (u, v, left a, right a), the
// pixels left of the split taking the left one's.
[[gnu::noinline]] void CloudQuadOnePlane(const QuadSetup& q) {
    const CloudTexture k = q.texture;
    OnePlaneSegments(q, [&](uint8_t* dst, int64_t count, __m128i start, __m128i step, int32_t split) __attribute__((always_inline)) {
        // The first four pixels' values turned into a lane each.
        const Transposed l(start, step);
        CloudLanes8<true>(dst, count, k.texels, l.value[0], l.value[1], l.value[2], l.four[0], l.four[1], l.four[2], k.uMask, k.vMask,
                          k.log2w, k.m, k.end, l.value[3], l.four[3], split);
    });
}

// The rows of a cloud quad whose corners lie off one plane: on each row the
// left triangle's pixels as one run and the right one's as another, each
// as CloudRows draws it (the same pixels as the triangles).
[[gnu::noinline]] void CloudQuadTwoPlanes(const QuadSetup& q) {
    CloudPlanes left, right;
    const QuadSetup::Side &l = q.side[0], &r = q.side[1];
    left.Set(l.planeX, l.planeY, l.planeC, q.scaleU, q.scaleV, l.affine, l.sameAlpha, l.alpha);
    right.Set(r.planeX, r.planeY, r.planeC, q.scaleU, q.scaleV, r.affine, r.sameAlpha, r.alpha);
    const CloudTexture k = q.texture;
    uint8_t* const pixels = g.pixels;
    const size_t pitch = (size_t)g.width * 2;
    const int64_t minX = q.minX, maxX = q.maxX;
    for (int32_t i = 0; i < q.rows; i++) {
        const int64_t first = std::max<int64_t>(minX, q.row[i][0]), last = std::min<int64_t>(maxX, q.row[i][1]);
        if (first > last) continue;
        const int64_t split = q.row[i][2];
        const int64_t y = q.minY + i;
        uint8_t* const line = pixels + (size_t)y * pitch;
        const double py = (double)(y * 128 + 64);
        if (first < split) left.Run(line, first, std::min(last, split - 1), py, k);
        if (split <= last) right.Run(line, std::max(first, split), last, py, k);
    }
}

// Rows of a band of a cloud quad (see QuadBounds): each row's record from
// the walks l and r and the diagonal's (on the right of the first
// triangle, sign 1: the split is q + 1; on its left, -1: -q), the three
// stepped at once in 32-bit lanes with no branch. The lanes hold the
// records themselves (-l.q, r.q, split): a row adds the step and the
// remainder's carry (each negated in a negated lane). Four rows
// are stepped apart, each by four rows at once, so that no row waits on
// the one before; up to three rows past the band are written (the rows
// after it are written later, and the row array has room past its last).
// False, writing nothing, where a walk's values could leave 30 bits over
// the band.
bool BandLanes(const Walk& l, const Walk& r, Walk* diagonal, int32_t sign, int32_t (*row)[4], int32_t rows) {
    Walk& d = *diagonal;
    const Walk* w[3] = {&l, &r, &d};
    constexpr int64_t kLimit = int64_t(1) << 30;
    for (const Walk* k : w) {
        const int64_t reach = (std::abs(k->dq) + 1) * rows;
        if (k->d >= kLimit || std::abs(k->q) + reach >= kLimit) return false;
    }
    const __m128i flip = _mm_setr_epi32(-1, 0, sign < 0 ? -1 : 0, 0), bias = _mm_setr_epi32(0, 0, sign > 0 ? 1 : 0, 0);
    const __m128i carryStep = _mm_or_si128(flip, _mm_setr_epi32(1, 1, 1, 0));  // 1, or -1 in a negated lane
    const __m128i below = _mm_setr_epi32((int)(l.d - 1), (int)(r.d - 1), (int)(d.d - 1), 0);
    const __m128i div = _mm_setr_epi32((int)l.d, (int)r.d, (int)d.d, 1);
    auto negate = [&](__m128i v) { return _mm_sub_epi32(_mm_xor_si128(v, flip), flip); };
    // One row's step (dq, dr), and two steps' as one: dr + dr less d where
    // it reaches d, that carry added to dq + dq.
    __m128i dq = _mm_setr_epi32((int)l.dq, (int)r.dq, (int)d.dq, 0), dr = _mm_setr_epi32((int)l.dr, (int)r.dr, (int)d.dr, 0);
    auto twice = [&](__m128i* q, __m128i* rem) {
        const __m128i sum = _mm_add_epi32(*rem, *rem), carry = _mm_cmpgt_epi32(sum, below);
        *rem = _mm_sub_epi32(sum, _mm_and_si128(div, carry));
        *q = _mm_sub_epi32(_mm_add_epi32(*q, *q), carry);
    };
    // The four rows' records and remainders: row 0's, each next one
    // stepped by a row.
    const __m128i dq1 = negate(dq), past1 = _mm_sub_epi32(below, dr);
    __m128i rec[4], rem[4];
    rec[0] = _mm_add_epi32(negate(_mm_setr_epi32((int)l.q, (int)r.q, (int)d.q, 0)), bias);
    rem[0] = _mm_setr_epi32((int)l.r, (int)r.r, (int)d.r, 0);
    for (int j = 1; j < 4; j++) {
        const __m128i carry = _mm_cmpgt_epi32(rem[j - 1], past1);
        rem[j] = _mm_sub_epi32(_mm_add_epi32(rem[j - 1], dr), _mm_and_si128(div, carry));
        rec[j] = _mm_add_epi32(_mm_add_epi32(rec[j - 1], dq1), _mm_and_si128(carry, carryStep));
    }
    twice(&dq, &dr), twice(&dq, &dr);
    const __m128i dq4 = negate(dq), dr4 = dr, past4 = _mm_sub_epi32(below, dr4);  // a remainder above past4 carries
    for (int32_t i = 0; i < rows; i += 4) {
        for (int j = 0; j < 4; j++) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row[i + j]), rec[j]);
            const __m128i carry = _mm_cmpgt_epi32(rem[j], past4);
            rem[j] = _mm_sub_epi32(_mm_add_epi32(rem[j], dr4), _mm_and_si128(div, carry));
            rec[j] = _mm_add_epi32(_mm_add_epi32(rec[j], dq4), _mm_and_si128(carry, carryStep));
        }
    }
    // The diagonal, on from the band: `rows` steps at once.
    const int64_t total = d.r + (int64_t)rows * d.dr, carries = total / d.d;
    d.q += (int64_t)rows * d.dq + carries, d.r = total - carries * d.d;
    return true;
}

// Each row's bounds and split (see QuadSetup) for a strictly convex quad
// whose outer edges run one way round, from minY to maxY. Between two
// corners' heights one edge bounds the rows on the left and one on the
// right (the quad is convex: the others' bounds lie outside theirs), so
// only those two and the diagonal are walked; a row through a corner's
// height takes every edge's bound, as the triangles would. The diagonal:
// where the first triangle's edge along it (q2 -> q0) bounds that triangle
// on the right, the first triangle is the left one; a level diagonal gives
// each row to one triangle (the first while K - t is not below 0). The
// records go to `rows` (room for three past the last, see BandLanes).
void QuadBounds(const Edge edge[4], const Edge& diagonal, int64_t minY, int64_t maxY, const QuadSetup* q, int32_t (*rows)[4]) {
    Walk diag{};
    int32_t diagSign;
    int64_t diagLevel;
    StartEdge(diagonal, minY, &diag, &diagSign, &diagLevel);
    const int64_t minX = q->minX, maxX = q->maxX;
    auto split = [&]() {
        int64_t at;
        if (diagSign > 0) at = diag.q + 1, diag.Next();
        else if (diagSign < 0) at = -diag.q, diag.Next();
        else at = diagLevel >= 0 ? maxX + 1 : minX - 1, diagLevel += diag.dq;
        return (int32_t)std::clamp<int64_t>(at, minX - 1, maxX + 1);  // past the row's ends it is as good as at them
    };
    auto record = [&](int64_t y, int64_t from, int64_t to, int32_t at) {
        int32_t* r = rows[y - minY];
        r[0] = (int32_t)std::clamp<int64_t>(from, minX, maxX + 1), r[1] = (int32_t)std::clamp<int64_t>(to, minX - 1, maxX), r[2] = at;
    };
    const int64_t corner[4] = {edge[0].y0, edge[1].y0, edge[2].y0, edge[3].y0};
    for (int64_t y = minY; y < maxY;) {
        const int64_t py = y * 128 + 64;
        if (py == corner[0] || py == corner[1] || py == corner[2] || py == corner[3]) {
            // Every edge's bound, straight from its value on this row.
            int64_t from = minX, to = maxX;
            for (int k = 0; k < 4; k++) {
                const Edge& e = edge[k];
                const int64_t v = e.dx * (py - e.y0) - e.dy * (64 - e.x0) - e.t;
                if (e.dy > 0) to = std::min(to, FloorDiv(v, 128 * e.dy));
                else if (e.dy < 0) from = std::max(from, -FloorDiv(v, -128 * e.dy));
                else if (v < 0) to = from - 1;
            }
            record(y, from, to, split());
            y++;
            continue;
        }
        // The edges whose heights hold this row's, and the rows above the
        // next corner's height.
        int pick[2] = {-1, -1};
        int64_t next = INT64_MAX;
        for (int k = 0; k < 4; k++) {
            const Edge& e = edge[k];
            const int64_t top = std::min(e.y0, e.y0 + e.dy), bottom = std::max(e.y0, e.y0 + e.dy);
            if (e.dy != 0 && top < py && py < bottom) pick[e.dy > 0] = k;
            if (corner[k] > py) next = std::min(next, corner[k]);
        }
        const int64_t stop = next == INT64_MAX ? maxY : std::min(maxY, FloorDiv(next - 64 + 127, 128));
        if (pick[0] < 0 || pick[1] < 0) {
            for (; y < stop; y++) record(y, 1, 0, split());  // above or below the quad
            continue;
        }
        Walk l{}, r{};
        int32_t sign;
        int64_t level;
        StartEdge(edge[pick[0]], y, &l, &sign, &level);
        StartEdge(edge[pick[1]], y, &r, &sign, &level);
        if (diagSign != 0 && BandLanes(l, r, &diag, diagSign, rows + (y - minY), (int32_t)(stop - y))) {
            y = stop;
            continue;
        }
        for (; y < stop; y++) {
            record(y, -l.q, r.q, split());
            l.Next(), r.Next();
        }
    }
}

// Whether the quad entry's a, b, c, d under `fill` are a cloud for the lane
// loops: a blended intensity texture under one grey colour at every corner,
// on a 16-bit frame.
bool CloudQuadFill(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const _HW3D_VERTEX* d, const Fill& fill) {
    const _HW3D_TEXTURE* tex = fill.texture;
    if (!g_lanes || g.bytes != 2 || !tex || !tex->pixels || fill.alpha != 256 ||
        (tex->renderFlags & (HW3D_FLAG_INTENSITY | HW3D_FLAG_TRANSPARENT)) != HW3D_FLAG_INTENSITY)
        return false;
    const uint32_t rgb = a->colour & 0xFFFFFF;
    return (b->colour & 0xFFFFFF) == rgb && (c->colour & 0xFFFFFF) == rgb && (d->colour & 0xFFFFFF) == rgb &&
           (rgb & 0xFF) == (rgb >> 8 & 0xFF) && (rgb & 0xFF) == (rgb >> 16);
}

// A cloud quad's corners turned to run one way round (q0..q3), their
// positions and values, and its triangles q0-q1-q2 and q0-q2-q3: their
// edges, twice their areas, and which of them is the left one.
struct CloudShape {
    const _HW3D_VERTEX* q[4];
    int64_t x[4], y[4];
    double attr[4][kAttrs];
    Edge first[3], second[3];
    int64_t area[2];
    int firstSide;
};

enum ShapeResult { kShapeEmpty, kShapeOther, kShapeReady };

// Whether the quad a, b, c, d lies wholly outside the clip x1, y1, x2, y2
// (where no triangle of it draws a pixel).
inline bool QuadOutside(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const _HW3D_VERTEX* d, int32_t x1,
                        int32_t y1, int32_t x2, int32_t y2) {
    const int32_t left = std::min(std::min(a->x, b->x), std::min(c->x, d->x)) >> 7;
    const int32_t right = std::max(std::max(a->x, b->x), std::max(c->x, d->x)) >> 7;
    const int32_t top = std::min(std::min(a->y, b->y), std::min(c->y, d->y)) >> 7;
    const int32_t bottom = std::max(std::max(a->y, b->y), std::max(c->y, d->y)) >> 7;
    return right < x1 || left >= x2 || bottom < y1 || top >= y2;
}

// The shape of the cloud quad a, b, c, d (see CloudQuadFill) and all of its
// setup but its planes, within the columns x1..x2 - 1 and rows y1..y2 - 1
// (the clip's where none are given): each row's bounds and split (into
// `rows`, with room for kMaxRows + 3; the setup's own where none are
// given), the sides' one alpha, the texture. Empty: nothing of it is drawn;
// other: it is to be drawn as two triangles (not strictly convex, behind
// the eye, too tall).
ShapeResult CloudQuadShape(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const _HW3D_VERTEX* d,
                           const _HW3D_TEXTURE* tex, QuadSetup* setup, CloudShape* shape, int32_t (*rows)[4] = nullptr,
                           const int32_t* within = nullptr) {
    // Nothing to draw outside the clip (as for each triangle), or where the
    // alpha is 0 at every corner (so everywhere). Kept to the range of
    // Place or not, a corner is on the same side of the clip.
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
    if (within) x1 = within[0], y1 = within[1], x2 = within[2], y2 = within[3];
    if (QuadOutside(a, b, c, d, x1, y1, x2, y2)) return kShapeEmpty;
    CloudShape& k = *shape;
    const _HW3D_VERTEX** q = k.q;
    q[0] = a, q[1] = b, q[2] = c, q[3] = d;
    int64_t* x = k.x;
    int64_t* y = k.y;
    for (int i = 0; i < 4; i++) x[i] = Place(q[i]->x), y[i] = Place(q[i]->y);
    const int64_t minX = std::max<int64_t>(std::min({x[0], x[1], x[2], x[3]}) >> 7, x1);
    const int64_t maxX = std::min<int64_t>((std::max({x[0], x[1], x[2], x[3]}) >> 7) + 1, x2);
    const int64_t minY = std::max<int64_t>(std::min({y[0], y[1], y[2], y[3]}) >> 7, y1);
    const int64_t maxY = std::min<int64_t>((std::max({y[0], y[1], y[2], y[3]}) >> 7) + 1, y2);
    if (minX >= maxX || minY >= maxY) return kShapeEmpty;
    if (((a->colour | b->colour | c->colour | d->colour) >> 24) == 0) return kShapeEmpty;
    if (a->z <= 0 || b->z <= 0 || c->z <= 0 || d->z <= 0 || maxY - minY > kMaxRows) return kShapeOther;
    // Strictly convex, and turned to run one way round: q[0..3]. The
    // triangles as FillTriangle turns them are then q0-q1-q2 (the first,
    // with the diagonal's edge q2 -> q0) and q0-q2-q3.
    int32_t turns = 0;
    for (int i = 0; i < 4; i++) {
        const int j = (i + 1) & 3, l = (i + 2) & 3;
        const int64_t turn = (x[j] - x[i]) * (y[l] - y[j]) - (y[j] - y[i]) * (x[l] - x[j]);
        turns += turn > 0 ? 1 : turn < 0 ? -1 : 0;
    }
    if (turns != 4 && turns != -4) return kShapeOther;
    if (turns < 0) std::swap(q[1], q[3]), std::swap(x[1], x[3]), std::swap(y[1], y[3]);
    const int log2w = tex->log2Width & 15, log2h = tex->log2Height & 15;
    for (int i = 0; i < 4; i++) CornerValues(q[i], k.attr[i]);
    const double wLow = std::min({k.attr[0][kW], k.attr[1][kW], k.attr[2][kW], k.attr[3][kW]});
    const double wHigh = std::max({k.attr[0][kW], k.attr[1][kW], k.attr[2][kW], k.attr[3][kW]});
    if (!(wLow > wHigh * 1e-6)) return kShapeOther;
    const int32_t m = ToFixed((double)(a->colour & 0xFF) * (65536.0 * 128.0 / 255.0)) >> 8;
    if (m < 0 || m >= 65536) return kShapeOther;
    k.first[0] = MakeEdge(x[0], y[0], x[1], y[1]), k.first[1] = MakeEdge(x[1], y[1], x[2], y[2]);
    k.first[2] = MakeEdge(x[2], y[2], x[0], y[0]);
    k.second[0] = MakeEdge(x[0], y[0], x[2], y[2]), k.second[1] = MakeEdge(x[2], y[2], x[3], y[3]);
    k.second[2] = MakeEdge(x[3], y[3], x[0], y[0]);
    k.area[0] = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    k.area[1] = (x[2] - x[0]) * (y[3] - y[0]) - (y[2] - y[0]) * (x[3] - x[0]);
    QuadSetup& s = *setup;
    // The first triangle is the left one where its edge along the diagonal
    // bounds it on the right, or the diagonal is level (see QuadBounds).
    k.firstSide = k.first[2].dy < 0 ? 1 : 0;
    static constexpr int kCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int t = 0; t < 2; t++) {
        QuadSetup::Side& side = s.side[t == 0 ? k.firstSide : 1 - k.firstSide];
        const int* i = kCorners[t];
        side.sameAlpha = (q[i[0]]->colour >> 24) == (q[i[1]]->colour >> 24) && (q[i[0]]->colour >> 24) == (q[i[2]]->colour >> 24);
        side.alpha = ToFixed((double)(q[0]->colour >> 24) * 65536.0);
    }
    s.scaleU = (double)(1 << log2w), s.scaleV = (double)(1 << log2h);
    s.texture = {tex->pixels, (1u << log2w) - 1, (1u << log2h) - 1, log2w, m, g.pixels + (size_t)g.width * (size_t)g.height * 2};
    s.minY = minY, s.minX = minX, s.maxX = maxX - 1, s.rows = (int32_t)(maxY - minY);
    Edge outer[4];
    for (int i = 0; i < 4; i++) outer[i] = MakeEdge(x[i], y[i], x[(i + 1) & 3], y[(i + 1) & 3]);
    QuadBounds(outer, k.first[2], minY, maxY, &s, rows ? rows : s.row);
    return kShapeReady;
}

// A quad of cloud (see CloudRows) a, b, c, d drawn in one pass rather than
// as its triangles a-b-c and a-c-d: the same pixels (the outer edges are
// theirs, and the diagonal gives each pixel on it to the triangle that
// owns it), each taking its alpha from its own triangle's plane. Where the
// four corners lie in one plane (the cloud deck's cells) 1/z and the
// texel position come from one plane, the first triangle's, and a row is
// one run across both, set up once; elsewhere each triangle's part of a
// row is its own run, as CloudRows draws it. False for any other quad (not
// strictly convex, behind the eye, or not a grey cloud on a 16-bit frame):
// it is drawn as two triangles.
bool FillCloudQuad(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const _HW3D_VERTEX* d, const Fill& fill) {
    if (!CloudQuadFill(a, b, c, d, fill)) return false;
    QuadSetup& s = g_quad;
    CloudShape k;
    const ShapeResult shaped = CloudQuadShape(a, b, c, d, fill.texture, &s, &k);
    if (shaped != kShapeReady) return shaped == kShapeEmpty;
    const double tw = s.scaleU, th = s.scaleV;
    const int firstSide = k.firstSide;
    const Edge* edges[2] = {k.first, k.second};
    const int corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    // The quad drawn straight or not as a whole, and the first triangle's
    // planes; the fourth corner on them, near enough that the second
    // triangle's pixels move by no more than a rounding (1/z within one
    // part in 1024, a quarter of an alpha level; the texel position within
    // 1/16 texel), gives one plane of 1/z and texel position, with the
    // second triangle's alpha beside it.
    {
        double whole[4][kAttrs];
        memcpy(whole, k.attr, sizeof whole);
        s.affine = Straight(whole, 4, true, false, tw, th, true);
        if (s.affine)
            for (auto& v : whole) {
                for (int i = 1; i < kAttrs; i++) v[i] /= v[kW];
                v[kW] = 1.0;
            }
        QuadSetup::Side& one = s.side[firstSide];
        const double* const firstCorners[3] = {whole[0], whole[1], whole[2]};
        Planes(k.first, k.area[0], firstCorners, kW, kAttrs, one.planeX, one.planeY, one.planeC);
        auto at = [&](int i) { return PlaneAt(one.planeX, one.planeY, one.planeC, i, k.x[3], k.y[3]); };
        const double w = at(kW), want = whole[3][kW];
        const double u = at(kU) / w, v = at(kV) / w;
        s.onePlane = std::fabs(w - want) <= want * (1.0 / 1024.0) && std::fabs(u - whole[3][kU] / want) * tw <= 4096.0 &&
                     std::fabs(v - whole[3][kV] / want) * th <= 4096.0;
        if (s.onePlane) {
            // Both sides read the first triangle's planes but for alpha.
            QuadSetup::Side& other = s.side[1 - firstSide];
            memcpy(other.planeX, one.planeX, sizeof one.planeX), memcpy(other.planeY, one.planeY, sizeof one.planeY);
            memcpy(other.planeC, one.planeC, sizeof one.planeC);
            const double* const secondCorners[3] = {whole[0], whole[2], whole[3]};
            Planes(k.second, k.area[1], secondCorners, kAlpha, kAlpha + 1, other.planeX, other.planeY, other.planeC);
        }
    }
    if (!s.onePlane) {
        // Each triangle's own planes, straight or not, as FillTriangle has them.
        for (int t = 0; t < 2; t++) {
            QuadSetup::Side& side = s.side[t == 0 ? firstSide : 1 - firstSide];
            double own[3][kAttrs];
            for (int i = 0; i < 3; i++) memcpy(own[i], k.attr[corners[t][i]], sizeof own[i]);
            side.affine = Straight(own, 3, true, false, tw, th, true);
            if (side.affine)
                for (auto& v : own) {
                    for (int i = 1; i < kAttrs; i++) v[i] /= v[kW];
                    v[kW] = 1.0;
                }
            const double* const ownCorners[3] = {own[0], own[1], own[2]};
            Planes(edges[t], k.area[t], ownCorners, kW, kAttrs, side.planeX, side.planeY, side.planeC);
        }
    }
#if defined(KRX_WIDE_LANES)
    if (s.onePlane && g_wide) CloudQuadOnePlane16(s);
    else
#endif
    if (s.onePlane) CloudQuadOnePlane(s);
    else CloudQuadTwoPlanes(s);
    return true;
}

// ---- Cloud strips ----------------------------------------------------------
// The cloud deck comes as rows of cells, each a quad whose first and last
// corners are the second and third of the one before. Such a run of quads
// is held back (until a quad that does not follow, or any other entry) and
// drawn together, each frame row across them as one run: its texels, then
// its alpha levels, cell by cell, then the blend over the whole run. Where
// the corners lie in one plane of 1/z and texel position the run's texel
// positions come from that plane a segment at a time, and each pixel's
// alpha from its own cell's triangle over that plane's 1/z (within a
// rounding of the cell drawn alone), or from one plane shared by cells next
// to each other (within a level); a cell off the plane takes its own
// triangles' planes, as alone.


// A cell of a strip as its rows read it: its rows' bounds and splits (see
// QuadSetup) from `at` in g_stripRows, and for each side (left, right)
// alpha x 1/z as a plane (on the strip's plane) or all its own planes. A
// cell on the plane with one alpha at every corner has that level at every
// pixel, as the cell drawn alone has (the deck's near cells).
struct StripCell {
    int64_t minY, minX, maxX;
    int32_t rows, at;
    int32_t index;  // in the strip
    bool own;
    int32_t level;  // the one alpha level of every corner, or -1
    double aX[2], aY[2], aC[2];
    CloudPlanes planes[2];
};
std::vector<StripCell> g_stripCells, g_stripGroups;
// The cells' and groups' rows: the first g_stripRowCount in use, the
// list only ever grown (its records are written in place).
std::vector<std::array<int32_t, 4>> g_stripRows;
size_t g_stripRowCount;

// Room in g_stripRows for n more records past those in use; where they
// start.
int32_t (*StripRowRoom(size_t n))[4] {
    const size_t need = g_stripRowCount + n;
    if (g_stripRows.size() < need) g_stripRows.resize(std::max(need, 2 * g_stripRows.size()));
    return reinterpret_cast<int32_t(*)[4]>(g_stripRows[g_stripRowCount].data());
}
// A draw's working lists, kept from one to the next: the cells and groups
// in order of their first row, the runs of cells still to group, those on
// the row being drawn.
std::vector<const StripCell*> g_stripOrder, g_stripActive;
std::vector<std::pair<size_t, size_t>> g_stripRuns;
QuadSetup g_stripQuad;

// The strip's texture copied into tiles of 8 x 8 texels, each tile 64
// bytes (a cache line), the tiles of a tile row one after another: a
// frame row of the deck runs across the texture in any direction, and down
// its columns the texture as it is takes a new line at nearly every pixel.
// A texture narrower or lower than 8 texels is repeated to 8 in the copy
// (its texels repeat anyway); one over 1 MB is read as it is. Once an
// epoch (a frame) the texels are compared with those the copy was made
// from, and the copy made again where they changed; each copy made has a
// version of its own (0: none, or a texture read as it is).
std::vector<uint8_t> g_tiles, g_tilesFrom;
const uint8_t* g_tilesOf;
uint32_t g_tilesWidth, g_tilesHeight;
uint64_t g_tilesEpoch, g_tilesVersion, g_tilesMade;

void TilesUpdate(const _HW3D_TEXTURE& tex) {
    const uint32_t w = 1u << (tex.log2Width & 15), h = 1u << (tex.log2Height & 15), tw = std::max(w, 8u), th = std::max(h, 8u);
    const size_t n = (size_t)w * h;
    if ((size_t)tw * th > (size_t(1) << 20)) {
        g_tilesVersion = 0;
        return;
    }
    const bool same = g_tilesVersion != 0 && g_tilesOf == tex.pixels && g_tilesWidth == w && g_tilesHeight == h;
    if (same && g_tilesEpoch == g_textureEpoch) return;
    g_tilesEpoch = g_textureEpoch;
    if (same && memcmp(g_tilesFrom.data(), tex.pixels, n) == 0) return;
    g_tilesFrom.assign(tex.pixels, tex.pixels + n);
    g_tiles.resize((size_t)tw * th);
    for (uint32_t ty = 0; ty < th; ty += 8)
        for (uint32_t tx = 0; tx < tw; tx += 8) {
            uint8_t* const tile = g_tiles.data() + (size_t)ty * tw + (size_t)tx * 8;
            for (uint32_t r = 0; r < 8; r++) {
                const uint8_t* const from = tex.pixels + (size_t)((ty + r) & (h - 1)) * w;
                if (w >= 8) memcpy(tile + r * 8, from + tx, 8);
                else
                    for (uint32_t c = 0; c < 8; c++) tile[r * 8 + c] = from[(tx + c) & (w - 1)];
            }
        }
    g_tilesOf = tex.pixels, g_tilesWidth = w, g_tilesHeight = h, g_tilesVersion = ++g_tilesMade;
}

// The strip's texture k (see CloudTexture) as its tiled copy, where
// TilesUpdate made one of it.
CloudTexture StripTexture(CloudTexture k) {
    const uint32_t w = k.uMask + 1, h = k.vMask + 1;
    if (g_tilesVersion == 0 || g_tilesOf != k.texels || g_tilesWidth != w || g_tilesHeight != h) return k;
    const uint32_t tw = std::max(w, 8u), th = std::max(h, 8u);
    k.texels = g_tiles.data();
    k.uMask = (tw - 1) & ~7u, k.vMask = (th - 1) & ~7u, k.low = 7, k.inner = 3;
    k.log2w = 0;
    while ((1u << k.log2w) < tw) k.log2w++;
    return k;
}

// A strip as the frame before drew it. With the view at rest (an aircraft
// parked on the runway) the deck's strips come again frame after frame:
// the same cells and texture within the same clip over the same pixels
// give the same pixels. A strip that comes again keeps the rows it may
// draw on (its corners' rows within the clip) as they were before it and
// as it left them; when it comes once more over rows as they were, it puts
// them back as it left them instead of drawing. A strip is known by its
// place among the epoch's strips; one that differs from the strip in its
// place before costs a comparison of its corners.
struct StripMemo {
    std::vector<_HW3D_VERTEX> cells;  // the corners, four a cell
    std::vector<int64_t> shifts;
    _HW3D_TEXTURE texture;
    uint64_t version;  // the texture's tiled copy's
    int32_t clip[4], width, height;
    uint8_t* pixels;
    int32_t top, rows;  // the rows kept
    bool kept;          // before and after hold them
    std::vector<uint8_t> before, after;
};
constexpr int32_t kStripMemos = 32;
constexpr size_t kMemoBytes = size_t(8) << 20;  // the most the memos keep
StripMemo g_memo[kStripMemos];
int32_t g_memoNext;
uint64_t g_memoEpoch;

// The memo of the strip of n cells in its place (see StripMemo), which
// it now matches; null where there is none. Same: it matched before.
StripMemo* StripMemoOf(int32_t n, const int32_t clip[4], bool* same) {
    if (g_memoEpoch != g_textureEpoch) g_memoEpoch = g_textureEpoch, g_memoNext = 0;
    *same = false;
    if (g_memoNext >= kStripMemos) return nullptr;
    StripMemo& m = g_memo[g_memoNext++];
    const CloudStrip& st = g_strip;
    const size_t corners = (size_t)n * 4;
    const _HW3D_TEXTURE& t = st.texture;
    *same = g_tilesVersion != 0 && m.version == g_tilesVersion && m.cells.size() == corners && m.pixels == g.pixels &&
            m.width == g.width && m.height == g.height && memcmp(m.clip, clip, sizeof m.clip) == 0 && m.texture.pixels == t.pixels &&
            m.texture.log2Width == t.log2Width && m.texture.log2Height == t.log2Height && m.texture.renderFlags == t.renderFlags &&
            memcmp(m.cells.data(), st.cell, corners * sizeof(_HW3D_VERTEX)) == 0 &&
            memcmp(m.shifts.data(), st.shift, (size_t)n * 2 * sizeof(int64_t)) == 0;
    if (!*same) {
        m.cells.assign(&st.cell[0][0], &st.cell[0][0] + corners);
        m.shifts.assign(&st.shift[0][0], &st.shift[0][0] + (size_t)n * 2);
        m.texture = t, m.version = g_tilesVersion, m.pixels = g.pixels, m.width = g.width, m.height = g.height;
        memcpy(m.clip, clip, sizeof m.clip);
        m.kept = false;
    }
    return &m;
}

// The frame rows the strip's cells may draw on within the clip rows y1..y2 - 1
// (a row more at either end): from *top, *rows of them.
void StripRows(int32_t n, int32_t y1, int32_t y2, int32_t* top, int32_t* rows) {
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (int32_t i = 0; i < n; i++)
        for (int c = 0; c < 4; c++) low = std::min(low, g_strip.cell[i][c].y >> 7), high = std::max(high, g_strip.cell[i][c].y >> 7);
    const int32_t from = std::max(y1, low - 1), to = std::min(y2, high + 2);
    *top = from, *rows = std::max(0, to - from);
}

// One row's alpha levels (0..255), texels and texel places by column, with
// room for a load past the last column.
alignas(32) int16_t g_levelRow[kMaxWidth + 32];
alignas(32) uint8_t g_texelRow[kMaxWidth + 32];
alignas(32) uint32_t g_placeRow[kMaxWidth + 32];

// Levels l (eight) on n columns from x of the row, the others kept.
[[gnu::always_inline]] inline void PutLevels(int64_t x, int64_t n, __m128i l) {
    int16_t* out = g_levelRow + x;
    const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes[std::min<int64_t>(8, n)]));
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_or_si128(_mm_and_si128(mask, l), _mm_andnot_si128(mask, old)));
}

// The strip's z (one over its plane's 1/z, w0 at `from`, stepping by dw)
// by column of the run from..to of a row, in single floats: exact at each
// sixteen-pixel segment's first and last pixel (the two in one divide),
// straight between.
alignas(32) float g_invRow[kMaxWidth + 32];
void InverseDepths(int64_t from, int64_t to, float w0, float dw) {
    const __m128 steps = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    for (int64_t x = from; x <= to; x += kSegment) {
        const int64_t n = std::min(kSegment, to - x + 1);
        const float wa = w0 + dw * (float)(x - from), wb = wa + dw * (float)(n - 1);
        const __m128 z = _mm_div_ps(_mm_set1_ps(1.0f), _mm_setr_ps(wa, wb, 1.0f, 1.0f));
        // 1 / (n - 1) for n pixels (none for one).
        static constexpr float kApart[kSegment + 1] = {0.0f,        0.0f,        1.0f,        1.0f / 2,  1.0f / 3,  1.0f / 4,
                                                       1.0f / 5,    1.0f / 6,    1.0f / 7,    1.0f / 8,  1.0f / 9,  1.0f / 10,
                                                       1.0f / 11,   1.0f / 12,   1.0f / 13,   1.0f / 14, 1.0f / 15};
        const float za = _mm_cvtss_f32(z), dz = (_mm_cvtss_f32(_mm_shuffle_ps(z, z, 1)) - za) * kApart[n];
        __m128 v = _mm_add_ps(_mm_set1_ps(za), _mm_mul_ps(steps, _mm_set1_ps(dz)));
        const __m128 four = _mm_set1_ps(4.0f * dz);
        for (int64_t j = 0; j < n; j += 4, v = _mm_add_ps(v, four)) _mm_storeu_ps(g_invRow + x + j, v);
    }
}

// The alpha levels of columns from..to of a row on a cell's side on the
// strip's plane: alpha x 1/z from the side's plane (n0 at `from`, stepping
// by dn) times the strip's z (g_invRow) at each pixel in single floats,
// each level (int32) kept to 0..255.
void PieceLevels(int64_t from, int64_t to, float n0, float dn) {
    const __m128 low = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f), high = _mm_setr_ps(4.0f, 5.0f, 6.0f, 7.0f);
    const __m128 sn = _mm_set1_ps(dn), n = _mm_set1_ps(n0);
    for (int64_t x = from; x <= to; x += 8) {
        const __m128 at = _mm_set1_ps((float)(x - from));
        const __m128 na = _mm_add_ps(n, _mm_mul_ps(_mm_add_ps(at, low), sn)), nb = _mm_add_ps(n, _mm_mul_ps(_mm_add_ps(at, high), sn));
        const __m128i a = _mm_packs_epi32(_mm_cvttps_epi32(_mm_mul_ps(na, _mm_loadu_ps(g_invRow + x))),
                                          _mm_cvttps_epi32(_mm_mul_ps(nb, _mm_loadu_ps(g_invRow + x + 4))));
        PutLevels(x, to - x + 1, _mm_min_epi16(_mm_max_epi16(a, _mm_setzero_si128()), _mm_set1_epi16(255)));
    }
}

// Each pixel's texel of columns from..to of the row from its place in
// g_placeRow (past `to` the places are not read): four at a time into one
// store, where a store of each byte (which may alias anything) would hold
// the loads after it back.
void FetchTexels(int64_t from, int64_t to, const uint8_t* texels) {
    int64_t x = from;
    for (; x + 3 <= to; x += 4) {
        const uint32_t* const at = g_placeRow + x;
        const uint32_t four = (uint32_t)texels[at[0]] | (uint32_t)texels[at[1]] << 8 | (uint32_t)texels[at[2]] << 16 |
                              (uint32_t)texels[at[3]] << 24;
        memcpy(g_texelRow + x, &four, 4);
    }
    for (; x <= to; x++) g_texelRow[x] = texels[g_placeRow[x]];
}

// The texels of columns from..to of one row of a strip into g_texelRow:
// their texel positions from the plane's values at the row (uv, and w for
// 1/z) a segment at a time (one divide each), each pixel's place in the
// texture, then the texels, one pass for each, so that no pass waits on
// the one before pixel by pixel.
void StripTexels(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV, const CloudTexture& k) {
    const __m128d wx = _mm_set1_pd(xW);
    const __m128i uLanes = _mm_set1_epi32((int)k.uMask), vLanes = _mm_set1_epi32((int)k.vMask), rowShift = _mm_cvtsi32_si128(k.log2w);
    const __m128i low = _mm_set1_epi32((int)k.low), innerShift = _mm_cvtsi32_si128(k.inner);
    for (int64_t x = from; x <= to;) {
        const int64_t count = std::min(kSegment, to - x + 1);
        __m128d suv, duv;
        SegmentPairs(false, w, xW, wx, x, count, uv, xUV, sUV, uv, xUV, sUV, &suv, &duv, &suv, &duv);
        const __m128i uv32 = TexelStart(suv), d32 = _mm_cvttpd_epi32(FixedRange(duv));
        __m128i fourU, fourV;
        __m128i u = _mm_add_epi32(_mm_shuffle_epi32(uv32, 0x00), Steps4((uint32_t)_mm_cvtsi128_si32(d32), &fourU));
        __m128i v = _mm_add_epi32(_mm_shuffle_epi32(uv32, 0x55), Steps4((uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(d32, 4)), &fourV));
        // Whole fours (past the segment's end they are the next one's to
        // write, or room).
        for (int64_t j = 0; j < count; j += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g_placeRow + x + j), StripPlaces4(u, v, uLanes, vLanes, low, rowShift, innerShift));
            u = _mm_add_epi32(u, fourU), v = _mm_add_epi32(v, fourV);
        }
        x += count;
    }
    FetchTexels(from, to, k.texels);
}

// Columns from..to of a row (pixel centres at height py) on the side of a
// cell off the strip's plane, from that side's own planes (p): texels and
// alpha levels, a segment at a time with the arithmetic of
// CloudPlanes::Run, so the pixels of the cell drawn alone.
struct OwnSegment {
    __m128i start, step;
    int64_t x, count;
};
struct OwnPart {
    const CloudPlanes* planes;
    int64_t from, to;
    size_t first, end;  // its segments in g_ownSegments
};
std::vector<OwnPart> g_ownParts;
std::vector<OwnSegment> g_ownSegments;

// The parts of a row (pixel centres at height py) in g_ownParts: first
// every segment's starts and steps (none waits on another's divide), then
// each part's places, levels and texels.
void OwnPieces(double py, const CloudTexture& k) {
    g_ownSegments.clear();
    for (OwnPart& part : g_ownParts) {
        const CloudPlanes& p = *part.planes;
        __m128d wa, uv;
        p.Row(py, &wa, &uv);
        part.first = g_ownSegments.size();
        for (int64_t x = part.from; x <= part.to;) {
            OwnSegment& seg = g_ownSegments.emplace_back();
            seg.x = x, seg.count = p.Count(x, part.to);
            p.Segment(x, seg.count, wa, uv, &seg.start, &seg.step);
            x += seg.count;
        }
        part.end = g_ownSegments.size();
    }
    const __m128i uLanes = _mm_set1_epi32((int)k.uMask), vLanes = _mm_set1_epi32((int)k.vMask), rowShift = _mm_cvtsi32_si128(k.log2w);
    const __m128i low = _mm_set1_epi32((int)k.low), innerShift = _mm_cvtsi32_si128(k.inner);
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    for (const OwnPart& part : g_ownParts) {
        for (size_t i = part.first; i < part.end; i++) {
            const OwnSegment& seg = g_ownSegments[i];
            const __m128i start = seg.start, step = seg.step;
            const int64_t x = seg.x, count = seg.count;
            __m128i fourU, fourV, fourA;
            __m128i u = _mm_add_epi32(_mm_shuffle_epi32(start, 0x00), Steps4((uint32_t)_mm_cvtsi128_si32(step), &fourU));
            __m128i v = _mm_add_epi32(_mm_shuffle_epi32(start, 0x55), Steps4((uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(step, 4)), &fourV));
            __m128i a = _mm_add_epi32(_mm_shuffle_epi32(start, 0xAA), Steps4((uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(step, 8)), &fourA));
            for (int64_t j = 0; j < count; j += 8) {
                const __m128i u1 = _mm_add_epi32(u, fourU), v1 = _mm_add_epi32(v, fourV), a1 = _mm_add_epi32(a, fourA);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(g_placeRow + x + j), StripPlaces4(u, v, uLanes, vLanes, low, rowShift, innerShift));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(g_placeRow + x + j + 4),
                                 StripPlaces4(u1, v1, uLanes, vLanes, low, rowShift, innerShift));
                const __m128i levels = _mm_packs_epi32(_mm_srai_epi32(a, 16), _mm_srai_epi32(a1, 16));
                PutLevels(x + j, count - j, _mm_min_epi16(_mm_max_epi16(levels, zero), full));
                u = _mm_add_epi32(u1, fourU), v = _mm_add_epi32(v1, fourV), a = _mm_add_epi32(a1, fourA);
            }
        }
        // Before the next part's places, which may run over this one's.
        FetchTexels(part.from, part.to, k.texels);
    }
}

// The run from..to of one row of a strip blended over the frame: texels
// from g_texelRow, alpha levels from g_levelRow.
template <bool Wide>
void StripBlend(uint8_t* line, int64_t from, int64_t to, const CloudTexture& k);

template <>
void StripBlend<false>(uint8_t* line, int64_t from, int64_t to, const CloudTexture& k) {
    const __m128i mul = _mm_set1_epi16((short)(uint16_t)k.m);
    for (int64_t x = from; x <= to; x += 8) {
        const int64_t n = std::min<int64_t>(8, to - x + 1);
        const __m128i t = _mm_and_si128(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(g_texelRow + x)), _mm_setzero_si128()),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes[n])));
        const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_levelRow + x));
        // Clear sky between the clouds (a texel or a level of 0 at every
        // pixel): each pixel stays as it is.
        const __m128i cover = _mm_mullo_epi16(t, levels);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(cover, _mm_setzero_si128())) == 0xFFFF) continue;
        CloudBlend8(line + x * 2, n, t, levels, mul, k.end);
    }
}


// The cells a..b of g_stripCells (next to each other in the strip, on its
// plane of 1/z, planeX/Y/C) as one (see DrawStrip), added to g_stripGroups
// with its rows: the plane of alpha x 1/z through the first cell's first
// corner and the last cell's second and third, each row one run. False
// where a corner's alpha strays from it by more than a level, or a row of
// the cells would not be one run.
bool StripGroup(const CloudStrip& st, size_t a, size_t b, const double* planeX, const double* planeY, const double* planeC) {
    const StripCell &first = g_stripCells[a], &last = g_stripCells[b];
    const _HW3D_VERTEX* const p[3] = {&st.cell[first.index][0], &st.cell[last.index][1], &st.cell[last.index][2]};
    double attr[3][kAttrs];
    for (int i = 0; i < 3; i++) CornerValues(p[i], attr[i]);
    double nX[kAttrs], nY[kAttrs], nC[kAttrs];
    if (!PlanesThrough(p, attr, kAlpha, kAlpha + 1, nX, nY, nC)) return false;
    int64_t minY = INT64_MAX, maxY = INT64_MIN, minX = INT64_MAX, maxX = INT64_MIN;
    for (size_t i = a; i <= b; i++) {
        const StripCell& c = g_stripCells[i];
        for (int k = 0; k < 4; k++) {
            const _HW3D_VERTEX& v = st.cell[c.index][k];
            const int64_t x = Place(v.x), y = Place(v.y);
            const double want = (double)(v.colour >> 24) * (v.z > 0 ? 65536.0 / v.z : 1.0);
            if (!(std::fabs(PlaneAt(nX, nY, nC, kAlpha, x, y) - want) <= PlaneAt(planeX, planeY, planeC, kW, x, y))) return false;
        }
        minY = std::min(minY, c.minY), maxY = std::max(maxY, c.minY + c.rows);
        minX = std::min(minX, c.minX), maxX = std::max(maxX, c.maxX);
    }
    const int64_t rows = maxY - minY;
    if (rows > kMaxRows) return false;
    // Each row's first and last pixel over the cells, and how many pixels
    // the cells give it: columns lie within the clip (0..kMaxWidth), so 16
    // bits hold them, eight rows a step: a cell's records' firsts and
    // lasts gathered into lanes and kept
    // to 16 bits (saturating, as good as clamped: the cell's columns are
    // within them); a row empty in a cell adds nothing (its last taken as
    // 0, below any of the row's real lasts).
    alignas(16) static int16_t from[kMaxRows], to[kMaxRows], length[kMaxRows];
    std::fill(from, from + rows, INT16_MAX), std::fill(to, to + rows, int16_t{0}), std::fill(length, length + rows, int16_t{0});
    for (size_t i = a; i <= b; i++) {
        const StripCell& c = g_stripCells[i];
        const int16_t lo = (int16_t)c.minX, hi = (int16_t)c.maxX;
        const std::array<int32_t, 4>* rec = &g_stripRows[(size_t)c.at];
        const int64_t k = c.minY - minY;
        int16_t* const f0 = from + k;
        int16_t* const t0 = to + k;
        int16_t* const n0 = length + k;
        int32_t r = 0;
        const __m128i low = _mm_set1_epi16(lo), high = _mm_set1_epi16(hi), one = _mm_set1_epi16(1), none = _mm_set1_epi16(INT16_MAX);
        auto load = [&](int32_t j) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(rec[j].data())); };
        for (; r + 8 <= c.rows; r += 8) {
            const __m128i a01 = _mm_unpacklo_epi32(load(r), load(r + 1)), a23 = _mm_unpacklo_epi32(load(r + 2), load(r + 3));
            const __m128i a45 = _mm_unpacklo_epi32(load(r + 4), load(r + 5)), a67 = _mm_unpacklo_epi32(load(r + 6), load(r + 7));
            const __m128i f = _mm_max_epi16(low, _mm_packs_epi32(_mm_unpacklo_epi64(a01, a23), _mm_unpacklo_epi64(a45, a67)));
            const __m128i l = _mm_min_epi16(high, _mm_packs_epi32(_mm_unpackhi_epi64(a01, a23), _mm_unpackhi_epi64(a45, a67)));
            const __m128i empty = _mm_cmpgt_epi16(f, l);
            __m128i* const pf = reinterpret_cast<__m128i*>(f0 + r);
            __m128i* const pt = reinterpret_cast<__m128i*>(t0 + r);
            __m128i* const pn = reinterpret_cast<__m128i*>(n0 + r);
            _mm_storeu_si128(pf, _mm_min_epi16(_mm_loadu_si128(pf), _mm_or_si128(f, _mm_and_si128(empty, none))));
            _mm_storeu_si128(pt, _mm_max_epi16(_mm_loadu_si128(pt), _mm_andnot_si128(empty, l)));
            _mm_storeu_si128(pn, _mm_add_epi16(_mm_loadu_si128(pn), _mm_andnot_si128(empty, _mm_add_epi16(_mm_sub_epi16(l, f), one))));
        }
        for (; r < c.rows; r++) {
            const int32_t f = std::max<int32_t>(lo, rec[r][0]), l = std::min<int32_t>(hi, rec[r][1]);
            if (f > l) continue;
            f0[r] = (int16_t)std::min<int32_t>(f0[r], f), t0[r] = (int16_t)std::max<int32_t>(t0[r], l);
            n0[r] = (int16_t)(n0[r] + l - f + 1);
        }
    }
    for (int64_t k = 0; k < rows; k++)
        if (length[k] > 0 && length[k] != to[k] - from[k] + 1) return false;
    StripCell& group = g_stripGroups.emplace_back();
    group.minY = minY, group.minX = minX, group.maxX = maxX, group.rows = (int32_t)rows, group.at = (int32_t)g_stripRowCount;
    group.index = first.index, group.own = false, group.level = first.level;
    for (size_t i = a; i <= b; i++)
        if (g_stripCells[i].level != first.level) group.level = -1;
    for (int side = 0; side < 2; side++) group.aX[side] = nX[kAlpha], group.aY[side] = nY[kAlpha], group.aC[side] = nC[kAlpha];
    // All of each row on the left of its split.
    int32_t (*out)[4] = StripRowRoom((size_t)rows);
    const int32_t split = (int32_t)maxX + 1;
    for (int64_t k = 0; k < rows; k++) {
        const bool some = length[k] > 0;
        out[k][0] = some ? from[k] : 1, out[k][1] = some ? to[k] : 0, out[k][2] = split, out[k][3] = 0;
    }
    g_stripRowCount += (size_t)rows;
    return true;
}

void DrawCells(int32_t n);

// Whatever the strips keep from one draw to the next (the rows a strip
// left, the tiled copy, the working lists) given back, as when the card
// shuts down or its frame goes: a strip drawn after it is drawn afresh.
void FreeStrips(void) {
    for (StripMemo& m : g_memo) m = StripMemo{};
    g_memoNext = 0, g_memoEpoch = 0;
    g_tiles = {}, g_tilesFrom = {};
    g_tilesOf = nullptr, g_tilesWidth = g_tilesHeight = 0, g_tilesEpoch = g_tilesVersion = 0;
    g_stripCells = {}, g_stripGroups = {}, g_stripRows = {}, g_stripRowCount = 0;
    g_stripOrder = {}, g_stripActive = {}, g_stripRuns = {};
    g_ownParts = {}, g_ownSegments = {};
}

// Draws the held cells (see CloudStrip), or puts back the rows that the
// same strip left over the same rows before (see StripMemo).
void DrawStrip(int32_t n) {
    TilesUpdate(g_strip.texture);
    int32_t clip[4];
    Clip(&clip[0], &clip[1], &clip[2], &clip[3]);
    bool same;
    StripMemo* m = StripMemoOf(n, clip, &same);
    if (!m || !same) {
        DrawCells(n);
        return;
    }
    const size_t pitch = (size_t)g.width * 2;
    if (!m->kept) StripRows(n, clip[1], clip[3], &m->top, &m->rows);
    uint8_t* const rows = g.pixels + (size_t)m->top * pitch;
    const size_t bytes = (size_t)m->rows * pitch;
    if (m->kept && memcmp(m->before.data(), rows, bytes) == 0) {
        memcpy(rows, m->after.data(), bytes);
        return;
    }
    size_t held = 0;
    for (const StripMemo& k : g_memo) held += k.kept && &k != m ? k.before.size() + k.after.size() : 0;
    if (bytes == 0 || held + 2 * bytes > kMemoBytes) {
        m->kept = false;
        DrawCells(n);
        return;
    }
    m->before.assign(rows, rows + bytes);
    DrawCells(n);
    m->after.assign(rows, rows + bytes);
    m->kept = true;
}

// Draws the held cells (see CloudStrip).
void DrawCells(int32_t n) {
    const CloudStrip& st = g_strip;
    const Fill fill = {0xFFFFFFu, &st.texture, 256};
    auto alone = [&](int32_t i) {
        const _HW3D_VERTEX* v = st.cell[i];
        if (FillCloudQuad(&v[0], &v[1], &v[2], &v[3], fill)) return;
        FillTriangle(&v[0], &v[1], &v[2], fill);
        FillTriangle(&v[0], &v[2], &v[3], fill);
    };
    if (n < 2 || g.width > kMaxWidth) {
        for (int32_t i = 0; i < n; i++) alone(i);
        return;
    }
    // A corner's values with its cell's texel positions moved onto the
    // first cell's repeat.
    auto values = [&](int32_t i, int c, double out[kAttrs]) {
        CornerValues(&st.cell[i][c], out);
        out[kU] += (double)st.shift[i][0] * out[kW], out[kV] += (double)st.shift[i][1] * out[kW];
    };
    // The plane of 1/z and texel position through the first cell's first
    // corner and the last cell's second and third.
    double planeX[kAttrs] = {}, planeY[kAttrs] = {}, planeC[kAttrs] = {};
    bool plane;
    {
        const _HW3D_VERTEX* const p[3] = {&st.cell[0][0], &st.cell[n - 1][1], &st.cell[n - 1][2]};
        double attr[3][kAttrs];
        values(0, 0, attr[0]), values(n - 1, 1, attr[1]), values(n - 1, 2, attr[2]);
        plane = p[0]->z > 0 && p[1]->z > 0 && p[2]->z > 0 && PlanesThrough(p, attr, kW, kAttrs, planeX, planeY, planeC);
    }
    const double tw = (double)(1 << (st.texture.log2Width & 15)), th = (double)(1 << (st.texture.log2Height & 15));
    // Each cell set up: its rows, and on the plane (as FillCloudQuad tells
    // one plane) its sides' alpha planes, else its own planes.
    g_stripCells.clear();
    g_stripRowCount = 0;
    CloudTexture texture{};
    static constexpr int kCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    // Most of a deck row's cells lie beyond the clip's columns: those are
    // passed over here, before any of their setup. The cells are chosen
    // and shaped over all the frame's rows, the clip's or not, so that
    // which cells the strip holds and how they group (and so each pixel)
    // does not follow how far up or down the clip reaches; only the rows
    // drawn are kept to it.
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
    const int32_t within[4] = {x1, 0, x2, g.height};
    for (int32_t i = 0; i < n; i++) {
        QuadSetup& s = g_stripQuad;
        CloudShape k;
        const _HW3D_VERTEX* v = st.cell[i];
        if (QuadOutside(&v[0], &v[1], &v[2], &v[3], x1, 0, x2, g.height)) continue;
        const ShapeResult shaped =
            CloudQuadShape(&v[0], &v[1], &v[2], &v[3], &st.texture, &s, &k, StripRowRoom(kMaxRows + 3), within);
        if (shaped == kShapeEmpty) continue;
        if (shaped == kShapeOther) {
            alone(i);
            continue;
        }
        bool on = plane;
        for (int c = 0; on && c < 4; c++) {
            const _HW3D_VERTEX& corner = v[c];
            double want[kAttrs];
            values(i, c, want);
            auto at = [&](int a) { return PlaneAt(planeX, planeY, planeC, a, Place(corner.x), Place(corner.y)); };
            const double w = at(kW);
            on = std::fabs(w - want[kW]) <= want[kW] * (1.0 / 1024.0) && std::fabs(at(kU) / w - want[kU] / want[kW]) * tw <= 4096.0 &&
                 std::fabs(at(kV) / w - want[kV] / want[kW]) * th <= 4096.0;
        }
        StripCell& cell = g_stripCells.emplace_back();
        cell.minY = s.minY, cell.minX = s.minX, cell.maxX = s.maxX, cell.rows = s.rows, cell.at = (int32_t)g_stripRowCount;
        cell.index = i, cell.own = !on;
        const uint32_t alpha = v[0].colour >> 24;
        cell.level = on && (v[1].colour >> 24) == alpha && (v[2].colour >> 24) == alpha && (v[3].colour >> 24) == alpha ? (int32_t)alpha : -1;
        const Edge* edges[2] = {k.first, k.second};
        for (int t = 0; t < 2; t++) {
            const int side = t == 0 ? k.firstSide : 1 - k.firstSide;
            double own[3][kAttrs];
            for (int c = 0; c < 3; c++) memcpy(own[c], k.attr[kCorners[t][c]], sizeof own[c]);
            double px[kAttrs], py[kAttrs], pc[kAttrs];
            if (on) {
                const double* const corners[3] = {own[0], own[1], own[2]};
                Planes(edges[t], k.area[t], corners, kAlpha, kAlpha + 1, px, py, pc);
                cell.aX[side] = px[kAlpha], cell.aY[side] = py[kAlpha], cell.aC[side] = pc[kAlpha];
                continue;
            }
            // As FillCloudQuad's triangles off one plane, straight or not.
            const bool straight = Straight(own, 3, true, false, tw, th, true);
            if (straight)
                for (auto& c : own) {
                    for (int a = 1; a < kAttrs; a++) c[a] /= c[kW];
                    c[kW] = 1.0;
                }
            const double* const corners[3] = {own[0], own[1], own[2]};
            Planes(edges[t], k.area[t], corners, kW, kAttrs, px, py, pc);
            cell.planes[side].Set(px, py, pc, tw, th, straight, s.side[side].sameAlpha, s.side[side].alpha);
        }
        g_stripRowCount += (size_t)s.rows;  // written in place by CloudQuadShape
        texture = s.texture;
    }
    if (g_stripCells.empty()) return;
    texture = StripTexture(texture);
    // Cells on the plane next to each other whose corners' alpha x 1/z lies
    // on one plane, near enough that no pixel's alpha moves by more than a
    // level (the difference of two planes over a triangle over its 1/z is
    // largest at a corner), take their alpha from that plane as one part of
    // each row: the run of such cells, else its halves in turn.
    std::vector<const StripCell*>& cells = g_stripOrder;
    cells.clear();
    g_stripGroups.clear();
    g_stripGroups.reserve(g_stripCells.size());
    std::vector<std::pair<size_t, size_t>>& runs = g_stripRuns;
    runs.clear();
    for (size_t a = 0; a < g_stripCells.size();) {
        size_t b = a;
        if (!g_stripCells[a].own)
            while (b + 1 < g_stripCells.size() && !g_stripCells[b + 1].own && g_stripCells[b + 1].index == g_stripCells[b].index + 1) b++;
        if (g_stripCells[a].own) cells.push_back(&g_stripCells[a]);
        else runs.emplace_back(a, b);
        a = b + 1;
    }
    while (!runs.empty()) {
        const auto [a, b] = runs.back();
        runs.pop_back();
        if (StripGroup(st, a, b, planeX, planeY, planeC)) {
            cells.push_back(&g_stripGroups.back());
            continue;
        }
        if (a == b) {
            cells.push_back(&g_stripCells[a]);
            continue;
        }
        const size_t m = (a + b) / 2;
        runs.emplace_back(a, m), runs.emplace_back(m + 1, b);
    }
    // The rows: the cells on each, in order of their first row.
    std::stable_sort(cells.begin(), cells.end(), [](const StripCell* a, const StripCell* b) { return a->minY < b->minY; });
    int64_t top = cells.front()->minY, bottom = top;
    for (const StripCell* c : cells) bottom = std::max(bottom, c->minY + c->rows);
    const double cW = planeC[kW], yW = planeY[kW], xW = planeX[kW];
    const __m128d cUV = _mm_setr_pd(planeC[kU], planeC[kV]), yUV = _mm_setr_pd(planeY[kU], planeY[kV]);
    const __m128d xUV = _mm_setr_pd(planeX[kU], planeX[kV]), hUV = _mm_mul_pd(xUV, _mm_set1_pd(0.5));
    const __m128d sUV = _mm_setr_pd(tw, th);
    const size_t pitch = (size_t)g.width * 2;
    size_t next = 0;
    std::vector<const StripCell*>& active = g_stripActive;
    active.clear();
    for (int64_t y = std::max<int64_t>(top, y1); y < std::min<int64_t>(bottom, y2); y++) {
        while (next < cells.size() && cells[next]->minY <= y) active.push_back(cells[next++]);
        const double py = (double)(y * 128 + 64);
        const double w = cW + yW * py + xW * 0.5;
        // The cells on the row (those done dropped from the list), the
        // row's run, and whether its parts meet.
        int64_t lo = INT64_MAX, hi = INT64_MIN, length = 0;
        size_t kept = 0;
        bool rowOn = false, sloped = false;
        for (const StripCell* c : active) {
            const int64_t i = y - c->minY;
            if (i >= c->rows) continue;
            active[kept++] = c;
            const int32_t* r = g_stripRows[(size_t)(c->at + i)].data();
            const int64_t first = std::max<int64_t>(c->minX, r[0]), last = std::min<int64_t>(c->maxX, r[1]);
            if (first > last) continue;
            lo = std::min(lo, first), hi = std::max(hi, last), length += last - first + 1;
            rowOn = rowOn || !c->own;
            sloped = sloped || (!c->own && c->level < 0);
        }
        active.resize(kept);
        if (lo > hi) continue;
        // Columns between the cells' parts of the row keep the frame's
        // pixels: alpha 0.
        if (length != hi - lo + 1) std::fill(g_levelRow + lo, g_levelRow + hi + 1, int16_t{0});
        if (rowOn) {
            const __m128d uvRow = _mm_add_pd(_mm_add_pd(cUV, _mm_mul_pd(yUV, _mm_set1_pd(py))), hUV);
#if defined(KRX_WIDE_LANES)
            if (g_wide512) StripTexels512(lo, hi, w, xW, uvRow, xUV, sUV, texture);
            else if (g_wide) StripTexelsWide(lo, hi, w, xW, uvRow, xUV, sUV, texture);
            else
#endif
                StripTexels(lo, hi, w, xW, uvRow, xUV, sUV, texture);
            if (sloped) InverseDepths(lo, hi, (float)(w + xW * (double)lo), (float)xW);
        }
        for (const StripCell* c : active) {
            const int32_t* r = g_stripRows[(size_t)(c->at + (y - c->minY))].data();
            const int64_t first = std::max<int64_t>(c->minX, r[0]), last = std::min<int64_t>(c->maxX, r[1]);
            if (first > last) continue;
            if (c->level >= 0) {
                std::fill(g_levelRow + first, g_levelRow + last + 1, (int16_t)c->level);
                continue;
            }
            const int64_t split = std::clamp<int64_t>(r[2], c->minX - 1, c->maxX + 1);
            const int64_t from[2] = {first, std::max(first, split)}, to[2] = {std::min(last, split - 1), last};
            for (int side = 0; side < 2; side++) {
                if (from[side] > to[side]) continue;
                if (c->own) {
                    g_ownParts.push_back({&c->planes[side], from[side], to[side], 0, 0});
                    continue;
                }
                const float n0 = (float)(c->aC[side] + c->aY[side] * py + c->aX[side] * ((double)from[side] + 0.5));
#if defined(KRX_WIDE_LANES)
                if (g_wide) {
                    PieceLevelsWide(from[side], to[side], n0, (float)c->aX[side]);
                    continue;
                }
#endif
                PieceLevels(from[side], to[side], n0, (float)c->aX[side]);
            }
        }
        if (!g_ownParts.empty()) {
            OwnPieces(py, texture);
            g_ownParts.clear();
        }
        uint8_t* line = g.pixels + (size_t)y * pitch;
#if defined(KRX_WIDE_LANES)
        if (g_wide512) {
            StripBlend512(line, lo, hi, texture);
            continue;
        }
        if (g_wide) {
            StripBlend<true>(line, lo, hi, texture);
            continue;
        }
#endif
        StripBlend<false>(line, lo, hi, texture);
    }
}

// Holds the cloud quad a, b, c, d under `fill` (see CloudQuadFill) with
// the quads before it where it follows them, else draws those first.
void StripAdd(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const _HW3D_VERTEX* d, const Fill& fill) {
    CloudStrip& st = g_strip;
    const _HW3D_TEXTURE& tex = *fill.texture;
    int64_t shift[2] = {0, 0};
    if (st.count > 0) {
        const _HW3D_VERTEX* last = st.cell[st.count - 1];
        auto same = [](const _HW3D_VERTEX& p, const _HW3D_VERTEX& q) {
            return p.x == q.x && p.y == q.y && p.z == q.z && p.colour == q.colour;
        };
        bool follows = st.count < kStripCells && st.texture.pixels == tex.pixels && st.texture.log2Width == tex.log2Width &&
                       st.texture.log2Height == tex.log2Height && st.texture.renderFlags == tex.renderFlags && same(last[1], *a) &&
                       same(last[2], *d);
        for (int k = 0; follows && k < 2; k++) {
            const int64_t moved = (int64_t)last[1].reserved[k] - a->reserved[k];
            follows = moved == (int64_t)last[2].reserved[k] - d->reserved[k] && (moved & 0xFFFF) == 0;
            shift[k] = st.shift[st.count - 1][k] + moved;
        }
        if (!follows) {
            soft_Flush();
            shift[0] = shift[1] = 0;
        }
    }
    if (st.count == 0) st.texture = tex;
    _HW3D_VERTEX* cell = st.cell[st.count];
    cell[0] = *a, cell[1] = *b, cell[2] = *c, cell[3] = *d;
    st.shift[st.count][0] = shift[0], st.shift[st.count][1] = shift[1];
    st.count++;
}

}  // namespace soft_card_internal
#endif
