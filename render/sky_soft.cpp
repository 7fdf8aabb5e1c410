// The software sky: 2x2 pixel blocks at half the screen's resolution. Each
// block row is split where it crosses the line of the far edge of the cloud
// deck: on the sky side dithered gradient blocks from the colour ramps, on the
// deck side the deck texture through ramp E. Bands and deck lie parallel to
// the rolled horizon because every value is a function of a block's ray.
// Along a row the ramp position and the deck's texel position step linearly,
// worked out from the ray (a divide) only at the ends of short segments, and
// the deck's distance level is held for each segment; the loops that draw
// the blocks take no divide.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/fix.h"
#include "base/life.h"
#include "display/dsurf.h"
#include "display/span.h"
#include "display/vid.h"
#include "render/sky.h"
#include "render/view.h"

SkySpanState sky_Span = {};
LIFE_OBJECT(LIFE_PROCESS, sky_Span)

namespace {

constexpr int32_t kDeckFar = 0x4E200000;   // distance of the deck's far edge
constexpr int32_t kHorizonFar = 0x75300000;
constexpr int32_t kLowFar = 0x8000000;
constexpr int32_t kAboveDrop = 0x3E80000;   // the mirrored horizon lies this much lower
constexpr int32_t kTexelShift = 4;          // 2^20 world units a texel: world << 4 is 8.24
constexpr int32_t kLevels = 16;

// Four lanes of 32 bits (SSE2 on x86-64, plain code elsewhere).
typedef uint32_t SkyU32x4 __attribute__((vector_size(16)));

inline uint32_t Rol(uint32_t v, int32_t n) { return v << n | v >> (32 - n); }

// The deck's texel-to-ramp table: near, a texel's intensity (its high four
// bits) picks a step of ramp E; with distance every texel fades towards the
// ramp's start, the colour of the far deck.
void DeckLookupBuild(void) {
    for (int32_t level = 0; level < kLevels; level++)
        for (int32_t t = 0; t < 256; t++)
            sky_Span.deckLookup[level][t] = (uint8_t)(((t >> 4) * (kLevels - 1 - level)) / (kLevels - 1));
}

// What a frame's rows need: the four linear ray terms by screen pixel, the
// band lines as height-over-depth ratios and the deck plane.
struct Frame {
    // Ray term = a + bx * x + by * y over the screen pixel (x, y).
    double y[3], zh[3], xw[3], zw[3];
    double qDeck, qHorizon, qLow;
    double deckHeight;    // deck above the sky eye
    double camU, camV;    // camera in texture units (8.24)
    int32_t above;
};

// A block's two pixels of one row as one word: (a, b) for the first row,
// (b, a) for the second, so that each 2x2 block is a checkerboard.
template <typename P>
struct PairWord;
template <>
struct PairWord<uint16_t> {
    using W = uint32_t;
    using D = uint64_t;  // both rows' words: the first row's low
    static W Of(uint16_t a, uint16_t b) { return (uint32_t)a | (uint32_t)b << 16; }
};
template <>
struct PairWord<uint8_t> {
    using W = uint16_t;
    using D = uint32_t;
    static W Of(uint8_t a, uint8_t b) { return (uint16_t)(a | b << 8); }
};

// Writes a block: its first row's word at p, its second's `pitch` bytes on.
template <typename W, typename D>
[[gnu::always_inline]] inline void PutBlock(uint8_t* p, ptrdiff_t pitch, D rows) {
    const W a = (W)rows, b = (W)(rows >> (8 * sizeof(W)));
    memcpy(p, &a, sizeof a);
    memcpy(p + pitch, &b, sizeof b);
}

template <typename P>
struct Writer {
    using W = typename PairWord<P>::W;
    const P* pairs;  // ramp entries: colour, three-quarter colour
    uint8_t* base;
    int32_t pitch;
    int32_t x1, y1, x2, y2;  // pixel clip
    // Every ramp entry's pair as the block's two row words (entry e is the
    // pair e, e + 1), and after them the plain block of the far deck.
    using D = typename PairWord<P>::D;
    D rows[SKY_RAMP_ENTRIES + 1];
    P first[SKY_RAMP_ENTRIES + 1], second[SKY_RAMP_ENTRIES + 1];
    // The deck ramp's steps (from entry `plain`) one after another: a step
    // number picks its block with no scaling.
    D deckSteps[SKY_RAMP_STEPS[4]];
    void Build(int32_t plain) {
        for (int32_t e = 0; e <= SKY_RAMP_ENTRIES; e++) {
            const P a = pairs[e < SKY_RAMP_ENTRIES ? e : plain];
            const P b = e + 1 < SKY_RAMP_ENTRIES ? pairs[e + 1] : a;
            first[e] = a, second[e] = b;
            rows[e] = (D)PairWord<P>::Of(a, b) | (D)PairWord<P>::Of(b, a) << (8 * sizeof(W));
        }
        for (int32_t k = 0; k < SKY_RAMP_STEPS[4]; k++) deckSteps[k] = rows[std::min(plain + 2 * k, SKY_RAMP_ENTRIES)];
    }
    // A block across the clip's edge: only its pixels inside.
    [[gnu::noinline]] void ClippedBlock(int32_t x, int32_t y, int32_t e) const {
        for (int32_t dy = 0; dy < 2; dy++)
            for (int32_t dx = 0; dx < 2; dx++) {
                const int32_t px = x + dx, py = y + dy;
                if (px < x1 || px >= x2 || py < y1 || py >= y2) continue;
                ((P*)(base + (size_t)py * (size_t)pitch))[px] = (dx ^ dy) ? second[e] : first[e];
            }
    }
};
// The far deck's plain block, among the pairs.
constexpr int32_t kPlain = SKY_RAMP_ENTRIES;

// The block loops. Each writes `count` blocks from p on, `step` bytes
// apart, each block's rows from a double word of `rows` by ramp entry.

// Four blocks side by side from their double words: their first rows'
// words and their second rows' gathered by two shuffles and each stored at
// once.
template <typename W, typename D>
[[gnu::always_inline]] inline void PutFourBlocks(uint8_t* p, ptrdiff_t pitch, D r0, D r1, D r2, D r3) {
    if constexpr (sizeof(W) == 4) {
        typedef uint64_t U64x2 __attribute__((vector_size(16)));
        const U64x2 a = {r0, r1}, b = {r2, r3};
        const SkyU32x4 first = __builtin_shufflevector((SkyU32x4)a, (SkyU32x4)b, 0, 2, 4, 6);
        const SkyU32x4 second = __builtin_shufflevector((SkyU32x4)a, (SkyU32x4)b, 1, 3, 5, 7);
        memcpy(p, &first, sizeof first);
        memcpy(p + pitch, &second, sizeof second);
    } else if constexpr (sizeof(W) == 2) {
        const SkyU32x4 r = {r0, r1, r2, r3};
        typedef uint16_t U16x8 __attribute__((vector_size(16)));
        typedef uint16_t U16x4 __attribute__((vector_size(8)));
        const U16x4 first = __builtin_shufflevector((U16x8)r, (U16x8)r, 0, 2, 4, 6);
        const U16x4 second = __builtin_shufflevector((U16x8)r, (U16x8)r, 1, 3, 5, 7);
        memcpy(p, &first, sizeof first);
        memcpy(p + pitch, &second, sizeof second);
    } else {
        const D r[4] = {r0, r1, r2, r3};
        W first[4], second[4];
        for (int32_t j = 0; j < 4; j++) {
            first[j] = (W)r[j];
            second[j] = (W)(r[j] >> (8 * sizeof(W)));
        }
        memcpy(p, first, sizeof first);
        memcpy(p + pitch, second, sizeof second);
    }
}

// Gradient blocks without noise (a seed of 0, the generator's fixed point,
// which the sky's seed keeps): each block's step follows from its own
// position, so that no block waits on the one before; blocks side by side
// go four at a time, their positions in vector lanes.
template <typename W, typename D, bool kKeep>
[[gnu::always_inline]] inline void PlainGradientRun(uint8_t* __restrict p, ptrdiff_t step, ptrdiff_t pitch,
                                                    int32_t count, int32_t pos, int32_t dp, int32_t last,
                                                    const D* __restrict rows) {
    typedef int32_t SkyI32x4 __attribute__((vector_size(16)));
    if (step == (ptrdiff_t)sizeof(W) && count >= 4) {
        SkyI32x4 at4 = pos + SkyI32x4{0, dp, 2 * dp, 3 * dp};
        for (; count >= 4; count -= 4, p += 4 * step, at4 += 4 * dp) {
            SkyI32x4 at = at4;
            if constexpr (kKeep) {
                at = at < 0 ? 0 : at;
                at = at > last ? last : at;
            }
            const SkyU32x4 e = (((SkyU32x4)at >> 16) & 0xFF) * 2;
            PutFourBlocks<W, D>(p, pitch, rows[e[0]], rows[e[1]], rows[e[2]], rows[e[3]]);
        }
        pos = at4[0];
    }
    for (; count > 0; count--, p += step, pos += dp) {
        const uint32_t at = (uint32_t)(kKeep ? std::clamp(pos, 0, last) : pos);
        PutBlock<W>(p, pitch, rows[(at >> 16 & 0xFF) * 2]);
    }
}

// Dithered gradient blocks: the ramp position (16.16) steps by dp; with
// kKeep it is kept within 0..last at each block (else the caller knows it
// stays there). Returns the noise seed after the run.
template <typename W, typename D, bool kKeep>
[[gnu::always_inline]] inline uint32_t GradientRunOf(uint8_t* __restrict p, ptrdiff_t step, ptrdiff_t pitch,
                                                     int32_t count, int32_t pos, int32_t dp, int32_t last,
                                                     uint32_t seed, const D* __restrict rows) {
    if (seed == 0) {
        PlainGradientRun<W, D, kKeep>(p, step, pitch, count, pos, dp, last, rows);
        return 0;
    }
    for (; count > 0; count--, p += step, pos += dp) {
        seed = Rol(Rol(seed, 11) + seed, 3);
        const uint32_t at = (uint32_t)(kKeep ? std::clamp(pos, 0, last) : pos);
        PutBlock<W>(p, pitch, rows[(((seed & 0xFF) + (at >> 8)) >> 8 & 0xFF) * 2]);
    }
    return seed;
}

// GradientRunOf for each pixel size, kept within the ramp or not, each
// compiled twice (see KRX_AVX2_CLONES).
KRX_AVX2_CLONES uint32_t GradientRun16(uint8_t* __restrict p, ptrdiff_t step, ptrdiff_t pitch, int32_t count,
                                       int32_t pos, int32_t dp, int32_t last, bool keep, uint32_t seed,
                                       const uint64_t* __restrict rows) {
    return keep ? GradientRunOf<uint32_t, uint64_t, true>(p, step, pitch, count, pos, dp, last, seed, rows)
                : GradientRunOf<uint32_t, uint64_t, false>(p, step, pitch, count, pos, dp, last, seed, rows);
}
KRX_AVX2_CLONES uint32_t GradientRun8(uint8_t* __restrict p, ptrdiff_t step, ptrdiff_t pitch, int32_t count,
                                      int32_t pos, int32_t dp, int32_t last, bool keep, uint32_t seed,
                                      const uint32_t* __restrict rows) {
    return keep ? GradientRunOf<uint16_t, uint32_t, true>(p, step, pitch, count, pos, dp, last, seed, rows)
                : GradientRunOf<uint16_t, uint32_t, false>(p, step, pitch, count, pos, dp, last, seed, rows);
}

// Blocks of one ramp entry: with blocks side by side along a screen row
// each of the block's two rows is one word repeated, stored in wide runs.
template <typename W, typename D>
[[gnu::noinline]] void FillRun(uint8_t* __restrict p, ptrdiff_t step, ptrdiff_t pitch, int32_t count, D rows) {
    if (step == (ptrdiff_t)sizeof(W)) {
        const W a = (W)rows, b = (W)(rows >> (8 * sizeof(W)));
        uint8_t* __restrict q = p + pitch;
        for (int32_t i = 0; i < count; i++) {
            memcpy(p + (size_t)i * sizeof(W), &a, sizeof a);
            memcpy(q + (size_t)i * sizeof(W), &b, sizeof b);
        }
        return;
    }
    for (; count > 0; count--, p += step) PutBlock<W>(p, pitch, rows);
}

// The noise seed `count` blocks on; 0 is the generator's fixed point.
inline uint32_t SeedAfter(uint32_t seed, int32_t count) {
    if (seed)
        for (; count > 0; count--) seed = Rol(Rol(seed, 11) + seed, 3);
    return seed;
}

// A run of deck segments: each segment's texel position and steps and its
// distance level's lookup.
struct DeckSegment {
    uint32_t u, v, du, dv;
    const uint8_t* lookup;
};

// The deck blocks of a part of a row: `segments` segments of `length`
// blocks, the last one `lastLength`, each block's rows from `steps` by its
// texel's step of the deck ramp.
template <typename W, typename D>
[[gnu::always_inline]] inline void DeckRunsOf(uint8_t* __restrict p, ptrdiff_t step, ptrdiff_t pitch, const DeckSegment* seg,
                                int32_t segments, int32_t length, int32_t lastLength, const uint8_t* __restrict tex,
                                const D* __restrict steps) {
    // Blocks side by side along a screen row: four at a time, their texel
    // positions and indices in vector lanes and each of their two rows
    // stored at once.
    const bool sideBySide = step == (ptrdiff_t)sizeof(W);
    for (int32_t i = 0; i < segments; i++) {
        const DeckSegment& s = seg[i];
        uint32_t u = s.u, v = s.v;
        const uint32_t du = s.du, dv = s.dv;
        const uint8_t* __restrict lookup = s.lookup;
        int32_t count = i + 1 < segments ? length : lastLength;
        if (sideBySide && count >= 4) {
            SkyU32x4 u4 = u + SkyU32x4{0, du, 2 * du, 3 * du}, v4 = v + SkyU32x4{0, dv, 2 * dv, 3 * dv};
            for (; count >= 4; count -= 4, p += 4 * step, u4 += 4 * du, v4 += 4 * dv) {
                const SkyU32x4 at = ((u4 >> 16) & 0xFF00) | (v4 >> 24);
                PutFourBlocks<W, D>(p, pitch, steps[lookup[tex[at[0]]]], steps[lookup[tex[at[1]]]],
                                    steps[lookup[tex[at[2]]]], steps[lookup[tex[at[3]]]]);
            }
            u = u4[0], v = v4[0];
        }
        for (; count > 0; count--, p += step, u += du, v += dv)
            PutBlock<W>(p, pitch, steps[lookup[tex[(u >> 16 & 0xFF00) | v >> 24]]]);
    }
}

// DeckRunsOf for each pixel size, each compiled twice (see KRX_AVX2_CLONES).
KRX_AVX2_CLONES void DeckRuns16(uint8_t* __restrict p, ptrdiff_t step, ptrdiff_t pitch, const DeckSegment* seg,
                                int32_t segments, int32_t length, int32_t lastLength, const uint8_t* __restrict tex,
                                const uint64_t* __restrict steps) {
    DeckRunsOf<uint32_t, uint64_t>(p, step, pitch, seg, segments, length, lastLength, tex, steps);
}
KRX_AVX2_CLONES void DeckRuns8(uint8_t* __restrict p, ptrdiff_t step, ptrdiff_t pitch, const DeckSegment* seg,
                               int32_t segments, int32_t length, int32_t lastLength, const uint8_t* __restrict tex,
                               const uint32_t* __restrict steps) {
    DeckRunsOf<uint16_t, uint32_t>(p, step, pitch, seg, segments, length, lastLength, tex, steps);
}

// One block row: its blocks, where they go in the frame, and which of them
// lie wholly inside the clip; blocks across the clip's edge are drawn one
// by one.
template <typename P>
struct Row {
    using W = typename Writer<P>::W;
    using D = typename Writer<P>::D;
    const Writer<P>* w;
    uint8_t* at;      // the first block's top-left pixel
    ptrdiff_t step;   // bytes from one block to the next
    int32_t inFrom, inTo;  // blocks [inFrom, inTo) lie inside the clip
    int32_t firstX, firstY, stepX, stepY;  // pixel of block 0, and of each step
    void Clipped(int32_t k, int32_t e) const { w->ClippedBlock(firstX + stepX * k, firstY + stepY * k, e); }
    // The part of [k, k + len) inside the clip: [*a, *b).
    void Inside(int32_t k, int32_t len, int32_t* a, int32_t* b) const {
        *a = std::clamp(inFrom, k, k + len);
        *b = std::clamp(inTo, *a, k + len);
    }
    // Blocks of entry e throughout.
    void Fill(int32_t k, int32_t len, int32_t e) const {
        int32_t a, b;
        Inside(k, len, &a, &b);
        for (int32_t j = k; j < a; j++) Clipped(j, e);
        if (b > a) FillRun<W, D>(at + step * a, step, w->pitch, b - a, w->rows[e]);
        for (int32_t j = b; j < k + len; j++) Clipped(j, e);
    }
    void Plain(int32_t k, int32_t len) const { Fill(k, len, kPlain); }
    // Gradient blocks of the ramp from entry `first`, position pos + j x dp
    // at block k + j.
    uint32_t Gradient(int32_t k, int32_t len, int32_t pos, int32_t dp, int32_t first, int32_t last, bool keep,
                      uint32_t seed) const {
        int32_t a, b;
        Inside(k, len, &a, &b);
        auto one = [&](int32_t j) {
            seed = Rol(Rol(seed, 11) + seed, 3);
            const uint32_t place = (uint32_t)std::clamp(pos + (j - k) * dp, 0, last);
            Clipped(j, first + (int32_t)((((seed & 0xFF) + (place >> 8)) >> 8) & 0xFF) * 2);
        };
        for (int32_t j = k; j < a; j++) one(j);
        if (b > a) {
            const int32_t p0 = pos + (a - k) * dp;
            if constexpr (sizeof(P) == 2)
                seed = GradientRun16(at + step * a, step, w->pitch, b - a, p0, dp, last, keep, seed, w->rows + first);
            else
                seed = GradientRun8(at + step * a, step, w->pitch, b - a, p0, dp, last, keep, seed, w->rows + first);
        }
        for (int32_t j = b; j < k + len; j++) one(j);
        return seed;
    }
    // The deck blocks of [k, k + segments x length), the last segment
    // `lastLength` long.
    void Deck(int32_t k, const DeckSegment* seg, int32_t segments, int32_t length, int32_t lastLength,
              const uint8_t* tex, int32_t first) const {
        const int32_t end = k + (segments - 1) * length + lastLength;
        if (k >= inFrom && end <= inTo) {
            if constexpr (sizeof(P) == 2)
                DeckRuns16(at + step * k, step, w->pitch, seg, segments, length, lastLength, tex, w->deckSteps);
            else
                DeckRuns8(at + step * k, step, w->pitch, seg, segments, length, lastLength, tex, w->deckSteps);
            return;
        }
        for (int32_t j = k; j < end; j++) {
            const DeckSegment& s = seg[(j - k) / length];
            const uint32_t n = (uint32_t)((j - k) % length);
            const uint32_t u = s.u + n * s.du, v = s.v + n * s.dv;
            const int32_t e = first + 2 * s.lookup[tex[(u >> 16 & 0xFF00) | v >> 24]];
            if (j >= inFrom && j < inTo) {
                PutBlock<W>(at + step * j, w->pitch, w->rows[e]);
            } else {
                Clipped(j, e);
            }
        }
    }
};

// Blocks along a row are worked out exactly at the ends of segments of at
// most this many blocks and stepped linearly in between: the deck's texels
// in short ones, the gradient, which changes slowly, in longer ones.
constexpr int32_t kDeckSegment = 16, kBandSegment = 64;
// 1 / n for the n steps of a segment (a segment of one block takes none).
constexpr auto kPer = [] {
    std::array<double, kBandSegment + 1> per{};
    per[0] = 0.0;
    for (int32_t n = 1; n <= kBandSegment; n++) per[n] = 1.0 / n;
    return per;
}();

// The most blocks a row has (a surface 8192 pixels across).
constexpr int32_t kMostBlocks = 4096;

// A deck block's texel position (8.24) and distance level.
struct Deck {
    int64_t u, v;
    double level;
};

// The values that change along a row, as a + b * k at block k.
struct Line {
    double a, b;
    double At(double k) const { return a + b * k; }
};

template <typename P>
[[gnu::always_inline]] inline void RowsOf(const Frame& f, Writer<P>& w) {
    SkySpanState& st = sky_Span;
    const SkyRamps& r = sky_ClientLevel.sky_Ramps;
    const uint8_t* tex = st.texture;
    const int32_t deckFirst = r.first[4];
    w.Build(deckFirst);
    // Rows along screen rows while the horizon is nearer horizontal, else
    // along columns; a row's blocks step along the major axis.
    const bool alongRows = st.alongRows;
    const int32_t minorFrom = (alongRows ? w.y1 : w.x1) >> 1, minorTo = ((alongRows ? w.y2 : w.x2) + 1) >> 1;
    const int32_t majorFrom = (alongRows ? w.x1 : w.y1) >> 1, majorTo = ((alongRows ? w.x2 : w.y2) + 1) >> 1;
    const int32_t majorLo = alongRows ? w.x1 : w.y1, majorHi = alongRows ? w.x2 : w.y2;
    const int32_t minorLo = alongRows ? w.y1 : w.x1, minorHi = alongRows ? w.y2 : w.x2;
    const int32_t n = std::min(majorTo - majorFrom, kMostBlocks);
    if (n <= 0) return;
    // The sky side's ramps: its position s (0..1) along the ramp is linear
    // in a ray's height-over-depth q, s = (q - q0) x scale (1 throughout
    // where the band has no height).
    struct Band {
        int32_t first;
        int32_t last;  // the ramp's last step, 16.16
        double q0, scale, bias;
    };
    auto band = [](int32_t first, int32_t steps, double q0, double span, double sign) {
        const int32_t last = (steps - 1) << 16;
        return span > 0 ? Band{first, last, q0, sign / span, 0.0} : Band{first, last, 0.0, 0.0, 1.0};
    };
    // Above the deck ramp D runs from the horizon up to the deck line; below
    // it ramp A from the deck line down to the horizon, then the haze band
    // (B and C as one ramp) from the horizon down to the low line.
    const Band above = band(r.first[3], SKY_RAMP_STEPS[3], f.qHorizon, f.qDeck - f.qHorizon, 1.0);
    const Band high = band(r.first[0], SKY_RAMP_STEPS[0], f.qDeck, f.qDeck - f.qHorizon, -1.0);
    const Band haze = band(r.first[1], SKY_RAMP_STEPS[1] + SKY_RAMP_STEPS[2], f.qHorizon, f.qHorizon - f.qLow, -1.0);
    const double texScale = (double)(1 << kTexelShift);
    // The values at the ends of a row's segments.
    constexpr int32_t kEnds = kMostBlocks / kDeckSegment + 2;
    Deck ends[kEnds];
    double places[kEnds];
    DeckSegment segs[kEnds];
    uint32_t seed = st.seed;
    for (int32_t m = minorFrom; m < minorTo; m++) {
        // The block centre of the row's first block, in pixels, and the
        // step of one block along the row.
        const double mc = 2.0 * m + 1.0, kc = 2.0 * majorFrom + 1.0;
        auto line = [&](const double* t) {
            return alongRows ? Line{t[0] + t[1] * kc + t[2] * mc, 2.0 * t[1]}
                             : Line{t[0] + t[1] * mc + t[2] * kc, 2.0 * t[2]};
        };
        const Line Y = line(f.y), Z = line(f.zh), X = line(f.xw), W = line(f.zw);
        Row<P> row;
        row.w = &w;
        row.firstX = 2 * (alongRows ? majorFrom : m), row.firstY = 2 * (alongRows ? m : majorFrom);
        row.stepX = alongRows ? 2 : 0, row.stepY = alongRows ? 0 : 2;
        row.at = w.base + (ptrdiff_t)row.firstY * w.pitch + (ptrdiff_t)row.firstX * (ptrdiff_t)sizeof(P);
        row.step = alongRows ? 2 * (ptrdiff_t)sizeof(P) : 2 * (ptrdiff_t)w.pitch;
        const bool minorIn = 2 * m >= minorLo && 2 * m + 1 < minorHi;
        row.inFrom = minorIn ? (2 * majorFrom >= majorLo ? 0 : 1) : n;
        row.inTo = minorIn ? (2 * majorTo <= majorHi ? n : n - 1) : n;
        if (row.inTo < row.inFrom) row.inTo = row.inFrom;

        // The lines that cut the row into parts of one kind: the deck line
        // (Y = qDeck Z), the horizon (Y = qHorizon Z), the rays level with
        // the view (Z = 0) and with the deck plane (Y = 0), and the deck's
        // far edge to either side (Y kDeckFar = deck height x |X| or |W|).
        const Line deckSide{Y.a - f.qDeck * Z.a, Y.b - f.qDeck * Z.b};
        const Line horizon{Y.a - f.qHorizon * Z.a, Y.b - f.qHorizon * Z.b};
        const double far = (double)kDeckFar, d = f.deckHeight;
        const Line edges[4] = {{Y.a * far - d * X.a, Y.b * far - d * X.b}, {Y.a * far + d * X.a, Y.b * far + d * X.b},
                               {Y.a * far - d * W.a, Y.b * far - d * W.b}, {Y.a * far + d * W.a, Y.b * far + d * W.b}};
        double cuts[10];
        int32_t cutCount = 0;
        auto cut = [&](const Line& l) {
            if (l.b == 0) return;
            const double k = -l.a / l.b;
            if (k > 0 && k < n) cuts[cutCount++] = k;
        };
        cut(deckSide);
        if (!f.above) cut(horizon);
        cut(Z);
        cut(Y);
        if (tex)
            for (const Line& e : edges) cut(e);
        for (int32_t i = 1; i < cutCount; i++)  // a few: sorted in place
            for (int32_t j = i; j > 0 && cuts[j - 1] > cuts[j]; j--) std::swap(cuts[j - 1], cuts[j]);
        cuts[cutCount++] = n;

        int32_t from = 0;
        for (int32_t c = 0; c < cutCount && from < n; c++) {
            const int32_t to = std::min(n, (int32_t)std::ceil(cuts[c]));
            if (to <= from) continue;
            // The part's kind, from its middle block.
            const double mid = (from + to - 1) * 0.5;
            const bool deck = deckSide.At(mid) > 0;
            const bool ahead = Z.At(mid) > 0;
            if (deck) {
                // Beyond the deck's far edge (and without a texture) the deck
                // shows its far colour.
                bool inside = tex != nullptr;
                for (const Line& e : edges) inside = inside && e.At(mid) > 0;
                if (!inside) {
                    row.Plain(from, to - from);
                    from = to;
                    continue;
                }
                // The deck's texel position at block k (8.24), and its
                // distance level: the texture in full up to half the far
                // edge's distance, then fading to the far colour (rays
                // looking up and back are near).
                const double levelScale = 2 * kLevels * f.qDeck / d;
                auto at = [&](double k) {
                    const double t = d / Y.At(k);
                    const double z = ahead ? levelScale * Z.At(k) * t - kLevels : 0.0;
                    return Deck{(int64_t)(f.camU + t * X.At(k) * texScale), (int64_t)(f.camV + t * W.At(k) * texScale), z};
                };
                // Each segment's first block and, last, the part's last
                // block: their values are worked out before any block is
                // drawn, so that no divide waits on the drawing.
                constexpr int32_t kSegment = kDeckSegment;
                const int32_t segments = (to - from + kSegment - 1) / kSegment;
                for (int32_t i = 0; i <= segments; i++) ends[i] = at(i < segments ? from + i * kSegment : to - 1);
                for (int32_t i = 0; i < segments; i++) {
                    const int32_t len = std::min(kSegment, to - from - i * kSegment);
                    // The segment's far end: the next one's first block, or
                    // the part's last.
                    const Deck& a = ends[i];
                    const Deck& b = ends[i + 1];
                    const int32_t steps = i + 1 < segments ? kSegment : len - 1;
                    DeckSegment& g = segs[i];
                    g.u = (uint32_t)a.u, g.v = (uint32_t)a.v;
                    g.du = steps == kSegment ? (uint32_t)((b.u - a.u) / kSegment)
                                             : steps > 0 ? (uint32_t)((b.u - a.u) / steps) : 0;
                    g.dv = steps == kSegment ? (uint32_t)((b.v - a.v) / kSegment)
                                             : steps > 0 ? (uint32_t)((b.v - a.v) / steps) : 0;
                    // One distance level for the segment, from its middle.
                    g.lookup = st.deckLookup[std::clamp((int32_t)((a.level + b.level) * 0.5), 0, kLevels - 1)];
                }
                row.Deck(from, segs, segments, kSegment, to - from - (segments - 1) * kSegment, tex, deckFirst);
            } else {
                // Behind the viewer (looking up and over) the ratio is taken
                // as the band below the deck line.
                const bool up = Y.At(mid) > 0;
                auto ratio = [&](double k) { return ahead ? Y.At(k) / Z.At(k) : (up ? f.qDeck : -1.0); };
                const Band& g = f.above ? above : horizon.At(mid) > 0 ? high : haze;
                auto position = [&](double k) { return ((ratio(k) - g.q0) * g.scale + g.bias) * g.last; };
                constexpr int32_t kSegment = kBandSegment;
                const int32_t segments = (to - from + kSegment - 1) / kSegment;
                for (int32_t i = 0; i <= segments; i++)
                    places[i] = position(i < segments ? from + i * kSegment : to - 1);
                for (int32_t i = 0; i < segments; i++) {
                    const int32_t k = from + i * kSegment, len = std::min(kSegment, to - k);
                    const double pa = places[i], pb = places[i + 1];
                    // The ramp position (16.16) stepped along the segment and
                    // kept within the ramp.
                    const int32_t p = (int32_t)std::clamp(pa, -1e9, 1e9);
                    const int32_t dp = (int32_t)std::clamp((pb - pa) * kPer[i + 1 < segments ? kSegment : len - 1],
                                                           -1e9 / kSegment, 1e9 / kSegment);
                    // Kept within the ramp block by block only where the
                    // segment leaves it.
                    const int32_t pEnd = p + (len - 1) * dp;
                    const bool keep = std::min(p, pEnd) < 0 || std::max(p, pEnd) > g.last;
                    if (keep && (std::min(p, pEnd) >= g.last || std::max(p, pEnd) <= 0)) {
                        // Wholly beyond one end: that end's step throughout,
                        // whatever the noise (it moves a position by less
                        // than a step, and none is below 0 or past the
                        // last), though the noise runs on.
                        row.Fill(k, len, g.first + (p > 0 ? 2 * (g.last >> 16) : 0));
                        seed = SeedAfter(seed, len);
                    } else {
                        seed = row.Gradient(k, len, p, dp, g.first, g.last, keep, seed);
                    }
                }
            }
            from = to;
        }
    }
    st.seed = seed;
}

// RowsOf for each pixel size, each compiled twice (see KRX_AVX2_CLONES).
KRX_AVX2_CLONES void Rows16(const Frame& f, Writer<uint16_t>& w) { RowsOf(f, w); }
KRX_AVX2_CLONES void Rows8(const Frame& f, Writer<uint8_t>& w) { RowsOf(f, w); }

}  // namespace

void sky_SoftDraw(void) {
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    if (!s.base || (s.bytesPerPixel != 1 && s.bytesPerPixel != 2)) return;
    SkySpanState& st = sky_Span;
    // The row pitch and the texture are set once for the block writers when
    // they change.
    if (st.pitch != s.bytesPerRow) st.pitch = s.bytesPerRow;
    if (st.texture != sky_ClientLevel.sky_Texture) st.texture = sky_ClientLevel.sky_Texture;
    if (!st.lookupBuilt) {
        DeckLookupBuild();
        st.lookupBuilt = 1;
    }
    if (sky_FrameSetup() != 0) return;
    const SkyView& sv = sky_ClientLevel.sky_View;
    double axes[3][3], level[3][3];
    sky_ViewAxes(sv.heading, sv.pitch, sv.roll, axes);
    sky_ViewAxes(0, sv.pitch, sv.roll, level);
    fix_TrigToDouble(&view_State.viewMatrix);

    // A pixel's ray: (x - cx) * right - (y - cy) * up + f * ahead.
    const double f = s.xScale > 0 ? s.xScale : 1, cx = s.centreXF / 128.0, cy = s.centreYF / 128.0;
    Frame fr{};
    auto terms = [&](const double (*ax)[3], int32_t c, double* t) {
        t[1] = ax[0][c];
        t[2] = -ax[1][c];
        t[0] = f * ax[2][c] - cx * t[1] - cy * t[2];
    };
    terms(level, 1, fr.y);
    terms(level, 2, fr.zh);
    terms(axes, 0, fr.xw);
    terms(axes, 2, fr.zw);
    const double e = sv.eye;
    fr.above = sv.above;
    fr.deckHeight = (double)sky_ClientLevel.sky_CloudHeight - e;
    fr.qDeck = fr.deckHeight / kDeckFar;
    if (sv.above) {
        fr.qHorizon = (-(double)kAboveDrop - e) / kDeckFar;
        fr.qLow = fr.qHorizon;
    } else {
        fr.qHorizon = -e / kHorizonFar;
        fr.qLow = -e / kLowFar;
    }
    fr.camU = (double)view_State.position.x * (1 << kTexelShift);
    fr.camV = (double)view_State.position.z * (1 << kTexelShift);
    // The deck line's slope on the screen decides the rows' direction.
    const double hx = fr.y[1] - fr.qDeck * fr.zh[1], hy = fr.y[2] - fr.qDeck * fr.zh[2];
    st.alongRows = std::abs(hy) >= std::abs(hx);

    const int32_t x1 = std::max(s.clipX1, 0), y1 = std::max(s.clipY1, 0);
    const int32_t x2 = std::min(s.clipX2, s.width), y2 = std::min(s.clipY2, s.height);
    if (x1 >= x2 || y1 >= y2) return;
    if (s.bytesPerPixel == 2) {
        Writer<uint16_t> w{sky_ClientLevel.sky_Ramps.colour16, s.base, st.pitch, x1, y1, x2, y2, {}, {}, {}};
        Rows16(fr, w);
    } else {
        Writer<uint8_t> w{sky_ClientLevel.sky_Ramps.index8, s.base, st.pitch, x1, y1, x2, y2, {}, {}, {}};
        Rows8(fr, w);
    }
}
