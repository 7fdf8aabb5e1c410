// The SSE2 lane loops of the software card, eight pixels at a time, and
// the set-ups of the rows that feed them. They are inlined into the row
// loops they serve (soft_card_rows.cpp, soft_card_cloud.cpp) and into the
// AVX2 rows' short runs (soft_card_avx2.cpp), so they live in a header
// rather than a file of their own; each includer gets its own copy
// (internal linkage), so that none compiled with -mavx2 stands in for
// another file's. For that reason they call no std:: function templates.
#pragma once
#include <utility>

#include "hw3d/soft_card_internal.h"

#if defined(__SSE2__)
namespace soft_card_internal {
namespace {

// min, max and clamp of 64-bit integers, as std::min, std::max and
// std::clamp give them.
[[gnu::always_inline]] constexpr int64_t Least(int64_t a, int64_t b) { return b < a ? b : a; }
[[gnu::always_inline]] constexpr int64_t Most(int64_t a, int64_t b) { return a < b ? b : a; }
[[gnu::always_inline]] constexpr int64_t Within(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : hi < v ? hi : v; }

// Lanes 0..n-1 of eight 16-bit lanes set, for n from 0 to 8.
alignas(16) constexpr uint16_t kLanes[9][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {0xFFFF, 0, 0, 0, 0, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0},
    {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF},
};

// Eight pixels of cloud from dst on (count of them before the run ends)
// blended over the frame: texels t, corner alpha levels at16 (0..255), m
// the shade in `mul`.
[[gnu::always_inline]] inline void CloudBlend8(uint8_t* dst, int64_t count, __m128i t, __m128i at16, __m128i mul, const uint8_t* end) {
    const __m128i full = _mm_set1_epi16(255);
    // x / 255, rounded down, is x * 0x8081 >> 23 for every x below 65536:
    // 0x8081 / 2^23 is 1/255 and 127 / (255 x 2^23) more, which adds less
    // than 1/255 to any such x / 255, not enough to reach the next whole
    // number.
    auto div255 = [](__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16((short)0x8081)), 7); };
    const __m128i alpha = div255(_mm_mullo_epi16(at16, t));
    const __m128i rest = _mm_sub_epi16(full, alpha);
    // The shade, a full texel's: 255 x m >> 15 from the product's two halves.
    const __m128i lo = _mm_mullo_epi16(full, mul), hi = _mm_mulhi_epu16(full, mul);
    const __m128i o = _mm_min_epi16(_mm_or_si128(_mm_slli_epi16(hi, 1), _mm_srli_epi16(lo, 15)), full);
    const __m128i shade = _mm_mullo_epi16(o, alpha);
    alignas(16) uint16_t spare[8];
    uint8_t* to = dst + 16 <= end ? dst : reinterpret_cast<uint8_t*>(spare);
    if (to != dst) memcpy(spare, dst, (size_t)count * 2);
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    const __m128i r = _mm_and_si128(_mm_srli_epi16(old, 8), _mm_set1_epi16(0xF8));
    const __m128i gr = _mm_and_si128(_mm_srli_epi16(old, 3), _mm_set1_epi16(0xFC));
    const __m128i b = _mm_and_si128(_mm_slli_epi16(old, 3), _mm_set1_epi16(0xF8));
    const __m128i nr = div255(_mm_add_epi16(shade, _mm_mullo_epi16(r, rest)));
    const __m128i ng = div255(_mm_add_epi16(shade, _mm_mullo_epi16(gr, rest)));
    const __m128i nb = div255(_mm_add_epi16(shade, _mm_mullo_epi16(b, rest)));
    const __m128i packed = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_and_si128(nr, _mm_set1_epi16(0xF8)), 8),
                                                     _mm_slli_epi16(_mm_and_si128(ng, _mm_set1_epi16(0xFC)), 3)),
                                        _mm_srli_epi16(nb, 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), packed);
    if (to != dst) memcpy(dst, spare, (size_t)count * 2);
}

// The texel places (row x width + column) of eight pixels from their 16.16
// texel positions, each wrapping with the texture.
[[gnu::always_inline]] inline __m128i CloudPlaces8(__m128i u, __m128i v, __m128i uMask, __m128i vMask, __m128i rowShift) {
    return _mm_or_si128(_mm_sll_epi32(_mm_and_si128(_mm_srli_epi32(v, 16), vMask), rowShift), _mm_and_si128(_mm_srli_epi32(u, 16), uMask));
}

// The places of four pixels in a strip's texture (see CloudTexture) from
// their 16.16 texel positions, each wrapping with the texture: in a tiled
// copy, the tile's row (v's high bits, times the texture's width), the
// tile (u's high bits, 64 texels each) and the texel in it (v's and u's
// low three bits); as it is, CloudPlaces8's.
[[gnu::always_inline]] inline __m128i StripPlaces4(__m128i u, __m128i v, __m128i uMask, __m128i vMask, __m128i low, __m128i rowShift,
                                                   __m128i innerShift) {
    const __m128i u16 = _mm_srli_epi32(u, 16), v16 = _mm_srli_epi32(v, 16);
    const __m128i tile = _mm_sll_epi32(_mm_or_si128(_mm_and_si128(u16, uMask), _mm_and_si128(v16, low)), innerShift);
    return _mm_or_si128(_mm_or_si128(_mm_sll_epi32(_mm_and_si128(v16, vMask), rowShift), tile), _mm_and_si128(u16, low));
}

// The texels at eight places (four in each of lo and hi), one by one, in
// 16-bit lanes.
[[gnu::always_inline]] inline __m128i Texels8(const uint8_t* texels, __m128i lo, __m128i hi) {
    alignas(16) uint32_t at[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(at + 4), hi);
    __m128i t = _mm_cvtsi32_si128(texels[at[0]]);
    t = _mm_insert_epi16(t, texels[at[1]], 1);
    t = _mm_insert_epi16(t, texels[at[2]], 2);
    t = _mm_insert_epi16(t, texels[at[3]], 3);
    t = _mm_insert_epi16(t, texels[at[4]], 4);
    t = _mm_insert_epi16(t, texels[at[5]], 5);
    t = _mm_insert_epi16(t, texels[at[6]], 6);
    return _mm_insert_epi16(t, texels[at[7]], 7);
}

// A cloud run on a 16-bit frame, eight pixels at a time, with the same
// arithmetic as the pixel loop below: the texels' places in 32-bit lanes
// (each lane's texel position wraps as the pixel loop's does), the texels
// fetched one by one, then each pixel's cover (corner alpha x texel / 255),
// shade (a full texel's: 255 x m >> 15, at most 255) and blend over the frame in 16-bit
// lanes, each x / 255 as the high half of x * 0x8081 >> 7 (see div255). A
// cover of 0 gives the frame's own pixel back, so lanes past the run (whose
// texels are masked to 0; their places, wrapped, are still inside the
// texture) change nothing.
//
// Split: the lanes from pixel `split` on (counted from dst) take their
// alpha from b0 and fourB rather than a0 and fourA: a quad's second
// triangle.
template <bool Split = false>
[[gnu::always_inline]] inline void CloudLanes8(uint8_t* dst, int64_t n, const uint8_t* texels, __m128i u0, __m128i v0, __m128i a0,
                                               __m128i fourU, __m128i fourV, __m128i fourA, uint32_t uMask, uint32_t vMask,
                                               int32_t log2w, int32_t m, const uint8_t* end, __m128i b0 = __m128i{},
                                               __m128i fourB = __m128i{}, int32_t split = 0) {
    [[maybe_unused]] __m128i left = _mm_set1_epi32(split);  // split less each lane's place in its half
    [[maybe_unused]] const __m128i low = _mm_setr_epi32(0, 1, 2, 3), high = _mm_setr_epi32(4, 5, 6, 7);
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i mul = _mm_set1_epi16((short)(uint16_t)m);
    const __m128i uLanes = _mm_set1_epi32((int)uMask), vLanes = _mm_set1_epi32((int)vMask), rowShift = _mm_cvtsi32_si128(log2w);
    for (int64_t k = 0; k < n; k += 8, dst += 16) {
        const int64_t count = Least(8, n - k);
        const __m128i u1 = _mm_add_epi32(u0, fourU), v1 = _mm_add_epi32(v0, fourV), a1 = _mm_add_epi32(a0, fourA);
        __m128i t = Texels8(texels, CloudPlaces8(u0, v0, uLanes, vLanes, rowShift), CloudPlaces8(u1, v1, uLanes, vLanes, rowShift));
        t = _mm_and_si128(t, _mm_load_si128(reinterpret_cast<const __m128i*>(kLanes[count])));
        // The corners' alpha at each pixel, (int32) a >> 16 kept to 0..255.
        __m128i aLow = a0, aHigh = a1;
        if constexpr (Split) {
            const __m128i b1 = _mm_add_epi32(b0, fourB);
            const __m128i l0 = _mm_cmpgt_epi32(left, low), l1 = _mm_cmpgt_epi32(left, high);
            aLow = _mm_or_si128(_mm_and_si128(l0, a0), _mm_andnot_si128(l0, b0));
            aHigh = _mm_or_si128(_mm_and_si128(l1, a1), _mm_andnot_si128(l1, b1));
            b0 = _mm_add_epi32(b1, fourB);
            left = _mm_sub_epi32(left, _mm_set1_epi32(8));
        }
        __m128i at16 = _mm_packs_epi32(_mm_srai_epi32(aLow, 16), _mm_srai_epi32(aHigh, 16));
        u0 = _mm_add_epi32(u1, fourU), v0 = _mm_add_epi32(v1, fourV), a0 = _mm_add_epi32(a1, fourA);
        at16 = _mm_min_epi16(_mm_max_epi16(at16, zero), full);
        CloudBlend8(dst, count, t, at16, mul, end);
    }
}

// The same from each value's start and step.
[[gnu::always_inline]] inline void CloudRun8(uint8_t* dst, int64_t n, const uint8_t* texels, uint32_t u, uint32_t du, uint32_t v,
                                             uint32_t dv, uint32_t uMask, uint32_t vMask, int32_t log2w, uint32_t a, uint32_t da,
                                             int32_t m, const uint8_t* end) {
    // (0, d, 2d, 3d) from d, and 4d in every lane.
    auto steps = [](uint32_t d, __m128i* four) {
        const __m128i all = _mm_set1_epi32((int)d);
        *four = _mm_slli_epi32(all, 2);
        return _mm_add_epi32(_mm_add_epi32(_mm_slli_si128(all, 4), _mm_slli_si128(all, 8)), _mm_slli_si128(all, 12));
    };
    __m128i fourA, fourU, fourV;
    const __m128i stepA = steps(da, &fourA), stepU = steps(du, &fourU), stepV = steps(dv, &fourV);
    CloudLanes8(dst, n, texels, _mm_add_epi32(_mm_set1_epi32((int)u), stepU), _mm_add_epi32(_mm_set1_epi32((int)v), stepV),
                _mm_add_epi32(_mm_set1_epi32((int)a), stepA), fourU, fourV, fourA, uMask, vMask, log2w, m, end);
}

// Eight pixels of a run stored from dst on (count of them before the
// run ends, the frame ending at `end`): the lanes past the run, and with
// holes those whose texel (of texels(), in 16-bit lanes) is 0, keep the
// frame's pixel.
template <typename T>
[[gnu::always_inline]] inline void StoreRun8(uint8_t* dst, int64_t count, __m128i pixel, bool holes, T texels, const uint8_t* end) {
    alignas(16) uint16_t spare[8];
    uint8_t* to = dst + 16 <= end ? dst : reinterpret_cast<uint8_t*>(spare);
    __m128i keep = _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(kLanes[count])), _mm_set1_epi16(-1));
    if (holes) keep = _mm_or_si128(keep, _mm_cmpeq_epi16(texels(), _mm_setzero_si128()));
    if (count < 8 || holes) {
        if (to != dst) memcpy(spare, dst, (size_t)count * 2);
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
        pixel = _mm_or_si128(_mm_andnot_si128(keep, pixel), _mm_and_si128(keep, old));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), pixel);
    if (to != dst) memcpy(dst, spare, (size_t)count * 2);
}

// v with its 16-bit lanes 1..7 set to f(1)..f(7) (each lane's number a
// constant, as the insert wants).
template <typename F, int... P>
[[gnu::always_inline]] inline __m128i InsertLanes(__m128i v, F f, std::integer_sequence<int, P...>) {
    ((v = _mm_insert_epi16(v, f(P + 1), P + 1)), ...);
    return v;
}
template <typename F>
[[gnu::always_inline]] inline __m128i InsertLanes(__m128i v, F f) {
    return InsertLanes(v, f, std::make_integer_sequence<int, 7>{});
}

// (0, d, 2d, 3d) from d, and 4d in every lane.
[[gnu::always_inline]] inline __m128i Steps4(uint32_t d, __m128i* four) {
    const __m128i all = _mm_set1_epi32((int)d);
    *four = _mm_slli_epi32(all, 2);
    return _mm_add_epi32(_mm_add_epi32(_mm_slli_si128(all, 4), _mm_slli_si128(all, 8)), _mm_slli_si128(all, 12));
}

// The lanes of TexturedRun8: each value's lanes for pixels 0..3 and its
// step across four pixels (GreyLight: the corners are grey, c0's lanes
// shade all three channels; c1 and c2 are not read). Narrow: every shade
// value of the run lies in 0..2^24 - 1, so m fits 16 bits unsigned.
template <bool Fog, bool GreyLight>
[[gnu::always_inline]] inline void TexturedLanes8(const Shader& sh, uint8_t* dst, int64_t n, __m128i u0, __m128i v0, __m128i c0,
                                                  __m128i c1, __m128i c2, __m128i f0, __m128i fourU, __m128i fourV, __m128i fourC0,
                                                  __m128i fourC1, __m128i fourC2, __m128i fourF, bool narrow = false) {
    const uint8_t* const end = g.pixels + (size_t)g.width * (size_t)g.height * 2;
    const uint8_t* const texels = sh.texels;
    const uint64_t* const palLanes = sh.palLanes;
    const bool grey = sh.grey, holes = sh.holes;
    const __m128i uLanes = _mm_set1_epi32((int)sh.uMask), vLanes = _mm_set1_epi32((int)sh.vMask);
    const __m128i rowShift = _mm_cvtsi32_si128(sh.log2w);
    const __m128i full = _mm_set1_epi16(255);
    auto places = [&](__m128i uu, __m128i vv) {
        return _mm_or_si128(_mm_sll_epi32(_mm_and_si128(_mm_srli_epi32(vv, 16), vLanes), rowShift),
                            _mm_and_si128(_mm_srli_epi32(uu, 16), uLanes));
    };
    // texel x m >> 15, at most 255, for a channel's values in the lanes of
    // pixels 0..3 and 4..7 (m their (int32) value >> 8, below 0 taken as
    // 0): with m = 65536 mh + ml, it is (texel x ml >> 15) + 2 texel x mh,
    // summed with unsigned saturation.
    auto factor = [](__m128i lo4, __m128i hi4, __m128i* ml, __m128i* mh) {
        auto m = [](__m128i c) {
            c = _mm_srai_epi32(c, 8);
            return _mm_and_si128(c, _mm_cmpgt_epi32(c, _mm_set1_epi32(-1)));
        };
        const __m128i mLo = m(lo4), mHi = m(hi4);
        auto low16 = [](__m128i x) { return _mm_srai_epi32(_mm_slli_epi32(x, 16), 16); };
        *ml = _mm_packs_epi32(low16(mLo), low16(mHi));
        *mh = _mm_packs_epi32(_mm_srli_epi32(mLo, 16), _mm_srli_epi32(mHi, 16));
    };
    auto shade = [&](__m128i texel, __m128i ml, __m128i mh) {
        const __m128i lo = _mm_mullo_epi16(texel, ml), hi = _mm_mulhi_epu16(texel, ml);
        const __m128i extra = _mm_mullo_epi16(texel, mh);
        const __m128i sum = _mm_adds_epu16(_mm_or_si128(_mm_slli_epi16(hi, 1), _mm_srli_epi16(lo, 15)), _mm_adds_epu16(extra, extra));
        return _mm_sub_epi16(sum, _mm_subs_epu16(sum, full));
    };
    for (int64_t k = 0; k < n; k += 8, dst += 16) {
        const int64_t count = Least(8, n - k);
        alignas(16) uint32_t at[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), places(u0, v0));
        _mm_store_si128(reinterpret_cast<__m128i*>(at + 4), places(_mm_add_epi32(u0, fourU), _mm_add_epi32(v0, fourV)));
        u0 = _mm_add_epi32(u0, _mm_add_epi32(fourU, fourU)), v0 = _mm_add_epi32(v0, _mm_add_epi32(fourV, fourV));
        __m128i t = _mm_setzero_si128(), tr, tg, tb;
        if (grey) {
            t = _mm_insert_epi16(t, texels[at[0]], 0), t = _mm_insert_epi16(t, texels[at[1]], 1);
            t = _mm_insert_epi16(t, texels[at[2]], 2), t = _mm_insert_epi16(t, texels[at[3]], 3);
            t = _mm_insert_epi16(t, texels[at[4]], 4), t = _mm_insert_epi16(t, texels[at[5]], 5);
            t = _mm_insert_epi16(t, texels[at[6]], 6), t = _mm_insert_epi16(t, texels[at[7]], 7);
            tr = tg = tb = t;
        } else {
            // Each texel's (r, g, b, index) from the palette's lanes, two
            // to a register, then turned into a register of each.
            auto two = [&](int i) {
                const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(palLanes + texels[at[i]]));
                return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(palLanes + texels[at[i + 1]])));
            };
            const __m128i p01 = two(0), p23 = two(2), p45 = two(4), p67 = two(6);
            const __m128i a = _mm_unpacklo_epi16(p01, p23), b = _mm_unpackhi_epi16(p01, p23);
            const __m128i c = _mm_unpacklo_epi16(p45, p67), e = _mm_unpackhi_epi16(p45, p67);
            const __m128i rg03 = _mm_unpacklo_epi16(a, b), bi03 = _mm_unpackhi_epi16(a, b);
            const __m128i rg47 = _mm_unpacklo_epi16(c, e), bi47 = _mm_unpackhi_epi16(c, e);
            tr = _mm_unpacklo_epi64(rg03, rg47), tg = _mm_unpackhi_epi64(rg03, rg47);
            tb = _mm_unpacklo_epi64(bi03, bi47), t = _mm_unpackhi_epi64(bi03, bi47);
        }
        __m128i o0, o1, o2;
        if (GreyLight && narrow) {
            // One shade for the three channels, m in 16 bits (c >> 8 less
            // 32768 packs with signed saturation untouched): texel x m >> 15
            // then stays under 2^10.
            const __m128i bias = _mm_set1_epi32(32768);
            const __m128i m = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(_mm_srli_epi32(c0, 8), bias),
                                                            _mm_sub_epi32(_mm_srli_epi32(_mm_add_epi32(c0, fourC0), 8), bias)),
                                            _mm_set1_epi16(-32768));
            auto narrowShade = [&](__m128i texel) {
                const __m128i lo = _mm_mullo_epi16(texel, m), hi = _mm_mulhi_epu16(texel, m);
                return _mm_min_epi16(_mm_or_si128(_mm_slli_epi16(hi, 1), _mm_srli_epi16(lo, 15)), full);
            };
            o0 = narrowShade(tr), o1 = narrowShade(tg), o2 = narrowShade(tb);
        } else if constexpr (GreyLight) {
            // One shade for the three channels.
            __m128i ml, mh;
            factor(c0, _mm_add_epi32(c0, fourC0), &ml, &mh);
            o0 = shade(tr, ml, mh), o1 = shade(tg, ml, mh), o2 = shade(tb, ml, mh);
        } else {
            __m128i ml, mh;
            factor(c0, _mm_add_epi32(c0, fourC0), &ml, &mh), o0 = shade(tr, ml, mh);
            factor(c1, _mm_add_epi32(c1, fourC1), &ml, &mh), o1 = shade(tg, ml, mh);
            factor(c2, _mm_add_epi32(c2, fourC2), &ml, &mh), o2 = shade(tb, ml, mh);
            c1 = _mm_add_epi32(c1, _mm_add_epi32(fourC1, fourC1)), c2 = _mm_add_epi32(c2, _mm_add_epi32(fourC2, fourC2));
        }
        c0 = _mm_add_epi32(c0, _mm_add_epi32(fourC0, fourC0));
        if constexpr (Fog) {
            const __m128i flo = f0, fhi = _mm_add_epi32(f0, fourF);
            f0 = _mm_add_epi32(f0, _mm_add_epi32(fourF, fourF));
            // t kept to 0..65536 and taken in 14 bits, t >> 2 (0..16384),
            // in 16-bit lanes: (fog - o) x (t >> 2) >> 14 is the high half
            // of ((fog - o) << 2) x (t >> 2), both inside 16 bits.
            const __m128i t14 = _mm_min_epi16(
                _mm_max_epi16(_mm_packs_epi32(_mm_srai_epi32(flo, 2), _mm_srai_epi32(fhi, 2)), _mm_setzero_si128()),
                _mm_set1_epi16(16384));
            auto towards = [&](__m128i o, int32_t fogLevel) {
                return _mm_add_epi16(o, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(_mm_set1_epi16((short)fogLevel), o), 2), t14));
            };
            o0 = towards(o0, sh.fog[0]), o1 = towards(o1, sh.fog[1]), o2 = towards(o2, sh.fog[2]);
        }
        __m128i pixel = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(o0, 3), 11), _mm_slli_epi16(_mm_srli_epi16(o1, 2), 5)),
                                     _mm_srli_epi16(o2, 3));
        StoreRun8(dst, count, pixel, holes, [&] { return t; }, end);
    }
}

// The whole eights of a Gouraud run of a 16-bit frame whose values stay
// levels all along (see ShadeRun), eight pixels at a time: each lane's
// values step from the run's start as the pixel loop's do. The pixels
// done; the values are moved on past them.
[[gnu::always_inline]] inline int64_t GouraudLanes8(uint8_t* dst, int64_t n, uint32_t* c0, uint32_t dc0, uint32_t* c1, uint32_t dc1,
                                                    uint32_t* c2, uint32_t dc2) {
    const int64_t whole = n & ~int64_t(7);
    if (whole == 0) return 0;
    __m128i four0, four1, four2;
    const __m128i step0 = Steps4(dc0, &four0), step1 = Steps4(dc1, &four1), step2 = Steps4(dc2, &four2);
    __m128i lo0 = _mm_add_epi32(_mm_set1_epi32((int)*c0), step0), lo1 = _mm_add_epi32(_mm_set1_epi32((int)*c1), step1);
    __m128i lo2 = _mm_add_epi32(_mm_set1_epi32((int)*c2), step2);
    __m128i hi0 = _mm_add_epi32(lo0, four0), hi1 = _mm_add_epi32(lo1, four1), hi2 = _mm_add_epi32(lo2, four2);
    const __m128i eight0 = _mm_add_epi32(four0, four0), eight1 = _mm_add_epi32(four1, four1), eight2 = _mm_add_epi32(four2, four2);
    for (int64_t k = 0; k < whole; k += 8, dst += 16) {
        const __m128i r = _mm_packs_epi32(_mm_srli_epi32(lo0, 19), _mm_srli_epi32(hi0, 19));
        const __m128i gr = _mm_packs_epi32(_mm_srli_epi32(lo1, 18), _mm_srli_epi32(hi1, 18));
        const __m128i b = _mm_packs_epi32(_mm_srli_epi32(lo2, 19), _mm_srli_epi32(hi2, 19));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(gr, 5)), b));
        lo0 = _mm_add_epi32(lo0, eight0), lo1 = _mm_add_epi32(lo1, eight1), lo2 = _mm_add_epi32(lo2, eight2);
        hi0 = _mm_add_epi32(hi0, eight0), hi1 = _mm_add_epi32(hi1, eight1), hi2 = _mm_add_epi32(hi2, eight2);
    }
    *c0 += (uint32_t)whole * dc0, *c1 += (uint32_t)whole * dc1, *c2 += (uint32_t)whole * dc2;
    return whole;
}

// An untextured blended run of a 16-bit frame (the card's fog, a tint over
// the screen), eight pixels at a time, with the pixel loop's arithmetic:
// each lane's colour and alpha values step from the run's start as the
// pixel loop's do, each level is (value >> 16) clamped to 0..255 (alpha the
// triangle's fixed one when `alphas` is null), and each channel is (colour
// x alpha + frame x (255 - alpha)) / 255, rounded down (see div255 above).
// An alpha of 0 gives the frame's own pixel back and one of 255 the colour,
// as the pixel loop's shortcuts do. The last pixels, fewer than eight, go
// through a copy.
[[gnu::always_inline]] inline void FlatBlendRun8(uint8_t* dst, int64_t n, const uint32_t c[3], const uint32_t dc[3],
                                                 const uint32_t* alphas, uint32_t fixedAlpha) {
    __m128i lo[4], hi[4], eight[4];
    const int values = alphas ? 4 : 3;
    for (int i = 0; i < values; i++) {
        const uint32_t start = i < 3 ? c[i] : alphas[0], step = i < 3 ? dc[i] : alphas[1];
        __m128i four;
        lo[i] = _mm_add_epi32(_mm_set1_epi32((int)start), Steps4(step, &four));
        hi[i] = _mm_add_epi32(lo[i], four);
        eight[i] = _mm_add_epi32(four, four);
    }
    const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255);
    const __m128i m8 = _mm_set1_epi16((short)0x8081), hi5 = _mm_set1_epi16(0xF8), hi6 = _mm_set1_epi16(0xFC);
    const __m128i fixedLanes = _mm_set1_epi16((short)fixedAlpha);
    auto level = [&](int i) {
        const __m128i v = _mm_packs_epi32(_mm_srai_epi32(lo[i], 16), _mm_srai_epi32(hi[i], 16));
        return _mm_min_epi16(_mm_max_epi16(v, zero), full);
    };
    auto div255 = [&](__m128i x) { return _mm_srli_epi16(_mm_mulhi_epu16(x, m8), 7); };
    auto blend8 = [&](uint8_t* at) {
        const __m128i alpha = alphas ? level(3) : fixedLanes, rest = _mm_sub_epi16(full, alpha);
        const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i r = _mm_and_si128(_mm_srli_epi16(old, 8), hi5);
        const __m128i gr = _mm_and_si128(_mm_srli_epi16(old, 3), hi6);
        const __m128i b = _mm_and_si128(_mm_slli_epi16(old, 3), hi5);
        const __m128i nr = div255(_mm_add_epi16(_mm_mullo_epi16(level(0), alpha), _mm_mullo_epi16(r, rest)));
        const __m128i ng = div255(_mm_add_epi16(_mm_mullo_epi16(level(1), alpha), _mm_mullo_epi16(gr, rest)));
        const __m128i nb = div255(_mm_add_epi16(_mm_mullo_epi16(level(2), alpha), _mm_mullo_epi16(b, rest)));
        const __m128i packed = _mm_or_si128(
            _mm_or_si128(_mm_slli_epi16(_mm_and_si128(nr, hi5), 8), _mm_slli_epi16(_mm_and_si128(ng, hi6), 3)),
            _mm_srli_epi16(nb, 3));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), packed);
        for (int i = 0; i < values; i++) lo[i] = _mm_add_epi32(lo[i], eight[i]), hi[i] = _mm_add_epi32(hi[i], eight[i]);
    };
    int64_t k = 0;
    for (; k + 8 <= n; k += 8) blend8(dst + k * 2);
    if (k < n) {
        alignas(16) uint8_t spare[16];
        memcpy(spare, dst + k * 2, (size_t)(n - k) * 2);
        blend8(spare);
        memcpy(dst + k * 2, spare, (size_t)(n - k) * 2);
    }
}

// A table run (see TableRun) of a 16-bit frame, eight pixels at a time:
// each lane's texel position steps from the run's start as the pixel
// loop's does, its texel's finished pixel is fetched, and holes (texel 0 of
// a transparent texture) and lanes past the run keep the frame's pixel.
// From each value's lanes for pixels 0..3 and its step across four.
[[gnu::always_inline]] inline void TableLanes8(const Shader& sh, uint8_t* dst, int64_t n, __m128i u0, __m128i v0, __m128i fourU,
                                               __m128i fourV) {
    const uint8_t* const end = g.pixels + (size_t)g.width * (size_t)g.height * 2;
    const uint16_t* const lut = static_cast<const uint16_t*>(sh.lut);
    const uint8_t* const texels = sh.texels;
    const bool holes = sh.holes;
    const __m128i uLanes = _mm_set1_epi32((int)sh.uMask), vLanes = _mm_set1_epi32((int)sh.vMask);
    const __m128i rowShift = _mm_cvtsi32_si128(sh.log2w);
    const __m128i eightU = _mm_add_epi32(fourU, fourU), eightV = _mm_add_epi32(fourV, fourV);
    auto places = [&](__m128i uu, __m128i vv) {
        return _mm_or_si128(_mm_sll_epi32(_mm_and_si128(_mm_srli_epi32(vv, 16), vLanes), rowShift),
                            _mm_and_si128(_mm_srli_epi32(uu, 16), uLanes));
    };
    for (int64_t k = 0; k < n; k += 8, dst += 16) {
        const int64_t count = Least(8, n - k);
        alignas(16) uint32_t at[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), places(u0, v0));
        _mm_store_si128(reinterpret_cast<__m128i*>(at + 4), places(_mm_add_epi32(u0, fourU), _mm_add_epi32(v0, fourV)));
        u0 = _mm_add_epi32(u0, eightU), v0 = _mm_add_epi32(v0, eightV);
        uint32_t index[8];
        for (int i = 0; i < 8; i++) index[i] = texels[at[i]];
        __m128i pixel = _mm_cvtsi32_si128(lut[index[0]]);
        pixel = _mm_insert_epi16(pixel, lut[index[1]], 1), pixel = _mm_insert_epi16(pixel, lut[index[2]], 2);
        pixel = _mm_insert_epi16(pixel, lut[index[3]], 3), pixel = _mm_insert_epi16(pixel, lut[index[4]], 4);
        pixel = _mm_insert_epi16(pixel, lut[index[5]], 5), pixel = _mm_insert_epi16(pixel, lut[index[6]], 6);
        pixel = _mm_insert_epi16(pixel, lut[index[7]], 7);
        StoreRun8(dst, count, pixel, holes, [&] {
            return _mm_setr_epi16((short)index[0], (short)index[1], (short)index[2], (short)index[3], (short)index[4], (short)index[5],
                                  (short)index[6], (short)index[7]);
        }, end);
    }
}

// The same from the run's start and step.
[[gnu::always_inline]] inline void TableRun8(const Shader& sh, uint8_t* dst, int64_t n, const Fixed& p, const Fixed& d) {
    __m128i fourU, fourV;
    const __m128i u0 = _mm_add_epi32(_mm_set1_epi32((int)p.u), Steps4(d.u, &fourU));
    const __m128i v0 = _mm_add_epi32(_mm_set1_epi32((int)p.v), Steps4(d.v, &fourV));
    TableLanes8(sh, dst, n, u0, v0, fourU, fourV);
}

// Textured opaque pixels of a 16-bit frame (fogged or not), eight at a
// time, with the pixel loop's arithmetic: each lane's values step from the
// run's start as the pixel loop's do, the texels and their palette colours
// are fetched one by one, and each channel is shaded (texel x m >> 15, at
// most 255, m the corner colour >> 8, which a perspective segment's steps
// can carry past 65535), fogged ((fog - o) x (t >> 2) >> 14, in 16-bit
// lanes) and packed in 16-bit lanes.
// Holes (texel 0 of a transparent texture) and lanes past the run keep the
// frame's pixel.
template <bool Fog>
[[gnu::always_inline]] inline void TexturedRun8(const Shader& sh, uint8_t* dst, int64_t n, const Fixed& p, const Fixed& d) {
    __m128i fourU, fourV, fourC0, fourC1 = _mm_setzero_si128(), fourC2 = _mm_setzero_si128(), fourF = _mm_setzero_si128();
    const __m128i u0 = _mm_add_epi32(_mm_set1_epi32((int)p.u), Steps4(d.u, &fourU));
    const __m128i v0 = _mm_add_epi32(_mm_set1_epi32((int)p.v), Steps4(d.v, &fourV));
    const __m128i c0 = _mm_add_epi32(_mm_set1_epi32(p.c[0]), Steps4((uint32_t)d.c[0], &fourC0));
    [[maybe_unused]] const __m128i f0 = Fog ? _mm_add_epi32(_mm_set1_epi32(p.f), Steps4((uint32_t)d.f, &fourF)) : _mm_setzero_si128();
    if (sh.greyLight) {
        TexturedLanes8<Fog, true>(sh, dst, n, u0, v0, c0, c0, c0, f0, fourU, fourV, fourC0, fourC0, fourC0, fourF);
    } else {
        const __m128i c1 = _mm_add_epi32(_mm_set1_epi32(p.c[1]), Steps4((uint32_t)d.c[1], &fourC1));
        const __m128i c2 = _mm_add_epi32(_mm_set1_epi32(p.c[2]), Steps4((uint32_t)d.c[2], &fourC2));
        TexturedLanes8<Fog, false>(sh, dst, n, u0, v0, c0, c1, c2, f0, fourU, fourV, fourC0, fourC1, fourC2, fourF);
    }
}

// Plane values in fixed point, kept to the range of ToFixed.
[[gnu::always_inline]] inline __m128d FixedRange(__m128d v) {
    return _mm_min_pd(_mm_max_pd(v, _mm_set1_pd(-kFixedLimit)), _mm_set1_pd(kFixedLimit));
}

// A segment's first texel position, kept to the range of ToTexel and moved
// into the repeat range, as 16.16 lanes (u, v).
[[gnu::always_inline]] inline __m128i TexelStart(__m128d suv) {
    const __m128d tex =
        _mm_add_pd(_mm_min_pd(_mm_max_pd(suv, _mm_set1_pd(-kTexelLimit)), _mm_set1_pd(kTexelLimit)), _mm_set1_pd(kRepeat));
    return _mm_unpacklo_epi32(_mm_cvtsi32_si128((int)_mm_cvttsd_si64(tex)),
                              _mm_cvtsi32_si128((int)_mm_cvttsd_si64(_mm_unpackhi_pd(tex, tex))));
}

// A perspective segment's pair of values from v, the pair at the segment's
// middle times 1/z there (inv): its step along the row, (slope - v x the
// slope of 1/z) x inv, and its start, half the segment's steps back from
// the middle, both scaled.
[[gnu::always_inline]] inline void SegmentPair(__m128d v, __m128d slope, __m128d wx, __m128d inv, __m128d scale, __m128d halves,
                                               __m128d* start, __m128d* step) {
    *step = _mm_mul_pd(_mm_mul_pd(_mm_sub_pd(slope, _mm_mul_pd(v, wx)), inv), scale);
    *start = _mm_sub_pd(_mm_mul_pd(v, scale), _mm_mul_pd(*step, halves));
}

// The same for two pairs of values at once (their row values r, slopes d
// and scales c), on a segment of count pixels from x of a row whose 1/z is
// w at pixel 0 and steps by xW a pixel (wx: xW in both lanes): one divide,
// at the segment's middle (none when the run is drawn straight).
[[gnu::always_inline]] inline void SegmentPairs(bool affine, double w, double xW, __m128d wx, int64_t x, int64_t count, __m128d r0,
                                                __m128d d0, __m128d c0, __m128d r1, __m128d d1, __m128d c1, __m128d* start0,
                                                __m128d* step0, __m128d* start1, __m128d* step1) {
    const double half = (double)(count - 1) * 0.5;
    const __m128d mid = _mm_set1_pd((double)x + half), halves = _mm_set1_pd(half);
    const __m128d inv = _mm_set1_pd(affine ? 1.0 : 1.0 / (w + xW * ((double)x + half)));
    SegmentPair(_mm_mul_pd(_mm_add_pd(r0, _mm_mul_pd(d0, mid)), inv), d0, wx, inv, c0, halves, start0, step0);
    SegmentPair(_mm_mul_pd(_mm_add_pd(r1, _mm_mul_pd(d1, mid)), inv), d1, wx, inv, c1, halves, start1, step1);
}

// A segment's four values (start and step a lane each) turned into a
// register each by a transposition: value[i] holds value i at pixels 0..3
// (its start plus 0..3 steps), four[i] its step across four pixels in
// every lane.
struct Transposed {
    __m128i value[4], four[4];
    [[gnu::always_inline]] Transposed(__m128i start, __m128i step) {
        const __m128i p1 = _mm_add_epi32(start, step), p2 = _mm_add_epi32(p1, step), p3 = _mm_add_epi32(p2, step);
        const __m128i t0 = _mm_unpacklo_epi32(start, p1), t1 = _mm_unpacklo_epi32(p2, p3);
        const __m128i t2 = _mm_unpackhi_epi32(start, p1), t3 = _mm_unpackhi_epi32(p2, p3);
        value[0] = _mm_unpacklo_epi64(t0, t1), value[1] = _mm_unpackhi_epi64(t0, t1);
        value[2] = _mm_unpacklo_epi64(t2, t3), value[3] = _mm_unpackhi_epi64(t2, t3);
        const __m128i all = _mm_slli_epi32(step, 2);
        four[0] = _mm_shuffle_epi32(all, 0x00), four[1] = _mm_shuffle_epi32(all, 0x55);
        four[2] = _mm_shuffle_epi32(all, 0xAA), four[3] = _mm_shuffle_epi32(all, 0xFF);
    }
};

// A segment of the terrain's rows (see TexRows) eight pixels at a time,
// from its starts and steps (u, v, shade, fog): through the texel table,
// or shaded under grey corners, fogged or not (narrow: see TexturedLanes8).
template <TexKind Kind>
[[gnu::always_inline]] inline void TerrainLanes8(const Shader& sh, uint8_t* dst, int64_t count, __m128i start, __m128i step,
                                                 bool narrow) {
    const Transposed l(start, step);
    if constexpr (Kind == kTable) {
        TableLanes8(sh, dst, count, l.value[0], l.value[1], l.four[0], l.four[1]);
    } else {
        TexturedLanes8<Kind == kFogged, true>(sh, dst, count, l.value[0], l.value[1], l.value[2], _mm_setzero_si128(), _mm_setzero_si128(),
                                              l.value[3], l.four[0], l.four[1], l.four[2], l.four[2], l.four[2], l.four[3], narrow);
    }
}

// What both loops of the terrain's rows take from the triangle: its rows'
// bounds (into g_rowBounds, see TriangleBounds), the lanes (u, v, shade,
// fog) they keep and hold still (a shade the same at every corner is that
// shade with no step; without fog the fog lane is not read), the frame and
// the plane of 1/z.
struct TexRowsCommon {
    int32_t rows;
    int64_t minY;
    bool affine;
    Shader sh;
    __m128i keep, still;
    uint8_t* pixels;
    size_t pitch;
    double cW, yW, xW;
    TexRowsCommon(Setup& t, bool fog)
        : rows(TriangleBounds(t)), minY(t.minY), affine(t.affine), sh(t.sh),
          keep(_mm_setr_epi32(-1, -1, t.sameColour ? 0 : -1, fog ? -1 : 0)),
          still(_mm_setr_epi32(0, 0, t.sameColour ? t.still.c[0] : 0, 0)), pixels(g.pixels), pitch((size_t)g.width * 2),
          cW(t.planeC[kW]), yW(t.planeY[kW]), xW(t.planeX[kW]) {}
};

// The values of a cloud quad whose corners lie in one plane, worked out a
// row and a segment at a time: u and v from the one plane, the alpha of
// both triangles (the left one's and the right one's), each segment's
// starts and steps in 16.16 lanes (u, v, left a, right a).
struct OnePlaneValues {
    bool affine;
    __m128i keep, still;
    double cW, yW, xW, w = 0;
    __m128d cA, cUV, yA, yUV, xA, xUV, hA, hUV, sA, sUV, wx, aa{}, uv{};

    [[gnu::always_inline]] explicit OnePlaneValues(const QuadSetup& q) : affine(q.affine) {
        const QuadSetup::Side &l = q.side[0], &r = q.side[1];
        const bool sameAlpha = l.sameAlpha && r.sameAlpha;
        keep = sameAlpha ? _mm_setr_epi32(-1, -1, 0, 0) : _mm_set1_epi32(-1);
        still = sameAlpha ? _mm_setr_epi32(0, 0, l.alpha, l.alpha) : _mm_setzero_si128();
        cW = l.planeC[kW], yW = l.planeY[kW], xW = l.planeX[kW];
        cA = _mm_setr_pd(l.planeC[kAlpha], r.planeC[kAlpha]), cUV = _mm_setr_pd(l.planeC[kU], l.planeC[kV]);
        yA = _mm_setr_pd(l.planeY[kAlpha], r.planeY[kAlpha]), yUV = _mm_setr_pd(l.planeY[kU], l.planeY[kV]);
        xA = _mm_setr_pd(l.planeX[kAlpha], r.planeX[kAlpha]), xUV = _mm_setr_pd(l.planeX[kU], l.planeX[kV]);
        hA = _mm_mul_pd(xA, _mm_set1_pd(0.5)), hUV = _mm_mul_pd(xUV, _mm_set1_pd(0.5));
        sA = _mm_set1_pd(65536.0), sUV = _mm_setr_pd(q.scaleU, q.scaleV), wx = _mm_set1_pd(xW);
    }

    // The row's values at its pixel centres' height.
    [[gnu::always_inline]] void Row(int64_t y) {
        const double py = (double)(y * 128 + 64);
        w = cW + yW * py + xW * 0.5;
        const __m128d pyy = _mm_set1_pd(py);
        aa = _mm_add_pd(_mm_add_pd(cA, _mm_mul_pd(yA, pyy)), hA);
        uv = _mm_add_pd(_mm_add_pd(cUV, _mm_mul_pd(yUV, pyy)), hUV);
    }

    // The pixels a segment from x takes before the next divide.
    [[gnu::always_inline]] int64_t Count(int64_t x, int64_t last) const {
        return affine ? last - x + 1 : Least(kSegment, last - x + 1);
    }

    // The segment's starts and steps (one divide a segment, as in Rows).
    [[gnu::always_inline]] void Segment(int64_t x, int64_t count, __m128i* start, __m128i* step) const {
        __m128d sa, da, suv, duv;
        SegmentPairs(affine, w, xW, wx, x, count, aa, xA, sA, uv, xUV, sUV, &sa, &da, &suv, &duv);
        const __m128i uv32 = TexelStart(suv);
        *start = _mm_or_si128(_mm_and_si128(_mm_unpacklo_epi64(uv32, _mm_cvttpd_epi32(FixedRange(sa))), keep), still);
        *step = _mm_and_si128(_mm_unpacklo_epi64(_mm_cvttpd_epi32(FixedRange(duv)), _mm_cvttpd_epi32(FixedRange(da))), keep);
    }
};

// A row of a cloud quad: its first and last pixel and its split (kept to
// the quad's columns; false where the row is empty), and its line.
[[gnu::always_inline]] inline bool QuadRow(const QuadSetup& q, int32_t i, int64_t* first, int64_t* last, int64_t* split,
                                           uint8_t** line) {
    *first = Most(q.minX, q.row[i][0]), *last = Least(q.maxX, q.row[i][1]);
    if (*first > *last) return false;
    *split = Within(q.row[i][2], q.minX - 1, q.maxX + 1);
    *line = g.pixels + (size_t)(q.minY + i) * (size_t)g.width * 2;
    return true;
}

// Where the split lies from a segment's first pixel, as the lane loops
// take it.
constexpr int64_t kSplitBeyond = 1 << 20;
[[gnu::always_inline]] inline int32_t SplitFrom(int64_t split, int64_t x) {
    return (int32_t)Within(split - x, -1, kSplitBeyond);
}

// The segments of the rows of a cloud quad whose corners lie in one plane
// (see OnePlaneValues), one by one: each one's place in its line, pixel
// count, starts and steps (u, v, left a, right a) and where the split lies
// from it.
template <typename F>
[[gnu::always_inline]] inline void OnePlaneSegments(const QuadSetup& q, F segment) {
    OnePlaneValues v(q);
    for (int32_t i = 0; i < q.rows; i++) {
        int64_t first, last, split;
        uint8_t* line;
        if (!QuadRow(q, i, &first, &last, &split, &line)) continue;
        v.Row(q.minY + i);
        for (int64_t x = first; x <= last;) {
            const int64_t count = v.Count(x, last);
            __m128i start, step;
            v.Segment(x, count, &start, &step);
            segment(line + x * 2, count, start, step, SplitFrom(split, x));
            x += count;
        }
    }
}

}  // namespace
}  // namespace soft_card_internal
#endif
