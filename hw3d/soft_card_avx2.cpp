// The software card's rows for processors with AVX2, sixteen pixels at a
// time: the Gouraud and one-colour runs, the triangle bounds, the cloud
// quads on one plane, the terrain's rows, the cloud strip's texels and
// blend, and the particles' puffs. This file alone is compiled with
// -mavx2; the others call into it through the functions
// soft_card_internal.h declares, only where g_wide says the processor has
// AVX2 (see soft_InitOnce). It uses nothing inline from a header that
// another file shares (std:: function templates included) but the lane
// helpers of soft_card_lanes.h, which are its own copies.
#include "hw3d/soft_card_internal.h"

#if defined(KRX_WIDE_LANES)
#if !defined(__AVX2__)
#error "soft_card_avx2.cpp is to be compiled with -mavx2"
#endif
#include <immintrin.h>

#include "hw3d/soft_card_lanes.h"

namespace soft_card_internal {

// GouraudLanes8 sixteen pixels at a time where the processor has AVX2: each
// value's lanes hold pixels 0-3 and 8-11 in one register and 4-7 and 12-15
// in the other, so that packing them (within each half) leaves the pixels
// in order. Each lane's value is the start plus its place times the step,
// wrapping as the pixel loop's sums do.
[[gnu::noinline]] int64_t GouraudLanes16(uint8_t* dst, int64_t n, uint32_t* c0, uint32_t dc0, uint32_t* c1, uint32_t dc1,
                                                  uint32_t* c2, uint32_t dc2) {
    const int64_t whole = n & ~int64_t(15);
    const __m256i place = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
    auto lanes = [&](uint32_t c, uint32_t dc, __m256i* hi, __m256i* sixteen) {
        const __m256i step = _mm256_set1_epi32((int)dc);
        const __m256i lo = _mm256_add_epi32(_mm256_set1_epi32((int)c), _mm256_mullo_epi32(step, place));
        *hi = _mm256_add_epi32(lo, _mm256_slli_epi32(step, 2));
        *sixteen = _mm256_slli_epi32(step, 4);
        return lo;
    };
    __m256i hi0, hi1, hi2, sixteen0, sixteen1, sixteen2;
    __m256i lo0 = lanes(*c0, dc0, &hi0, &sixteen0), lo1 = lanes(*c1, dc1, &hi1, &sixteen1), lo2 = lanes(*c2, dc2, &hi2, &sixteen2);
    for (int64_t k = 0; k < whole; k += 16, dst += 32) {
        const __m256i r = _mm256_packs_epi32(_mm256_srli_epi32(lo0, 19), _mm256_srli_epi32(hi0, 19));
        const __m256i gr = _mm256_packs_epi32(_mm256_srli_epi32(lo1, 18), _mm256_srli_epi32(hi1, 18));
        const __m256i b = _mm256_packs_epi32(_mm256_srli_epi32(lo2, 19), _mm256_srli_epi32(hi2, 19));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst),
                            _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(r, 11), _mm256_slli_epi16(gr, 5)), b));
        lo0 = _mm256_add_epi32(lo0, sixteen0), lo1 = _mm256_add_epi32(lo1, sixteen1), lo2 = _mm256_add_epi32(lo2, sixteen2);
        hi0 = _mm256_add_epi32(hi0, sixteen0), hi1 = _mm256_add_epi32(hi1, sixteen1), hi2 = _mm256_add_epi32(hi2, sixteen2);
    }
    *c0 += (uint32_t)whole * dc0, *c1 += (uint32_t)whole * dc1, *c2 += (uint32_t)whole * dc2;
    return whole;
}

// n pixels (at least sixteen) of one 16-bit colour from dst on, sixteen at
// a time where the processor has AVX2; the last sixteen end at the run's
// end, over pixels already done.
[[gnu::noinline]] void FillLanes16(uint8_t* dst, int64_t n, uint16_t pixel) {
    const __m256i all = _mm256_set1_epi16((short)pixel);
    int64_t k = 0;
    for (; k + 32 <= n; k += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * 2), all);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * 2 + 32), all);
    }
    if (k + 16 <= n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * 2), all), k += 16;
    if (k < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + (n - 16) * 2), all);
}
namespace {
// Segments' starts and steps, and whether each one's shade is narrow, for
// TexRows16.
constexpr int32_t kMaxSegments = 2048;
alignas(16) int32_t g_segmentValues[kMaxSegments][8];
bool g_segmentNarrow[kMaxSegments];
}  // namespace

// The lane loop of TriangleBounds where the processor has AVX2: the rows
// cut in two halves walked side by side, the first half in the low 128 bits
// and the second in the high ones (each half's walks start where the rows
// before it leave them, so every row's q is the one row-by-row stepping
// gives), and each row kept to the clip in the same pass. The remainder
// steps by min(r + dr, r + dr - d) as unsigned words: below d the second
// wraps past 2^31 and the first is the smaller, else the second is; q adds
// dq + 1 less one where the second is below 0 (no carry).
[[gnu::always_inline]] inline __m256i both(int32_t a, int32_t b, int32_t c, int32_t d) {
    return _mm256_setr_epi32(a, b, c, d, a, b, c, d);
}
template <bool ThirdRight>
void BoundsWide(const Walk* const w[3], int32_t rows, int32_t x0, int32_t x1) {
    const int32_t half = (rows + 1) / 2;
    int32_t q[2][4], rem[2][4];
    for (int k = 0; k < 3; k++) {
        q[0][k] = (int32_t)w[k]->q, rem[0][k] = (int32_t)w[k]->r;
        const int64_t r = w[k]->r + (int64_t)half * w[k]->dr;
        q[1][k] = (int32_t)(w[k]->q + (int64_t)half * w[k]->dq + r / w[k]->d), rem[1][k] = (int32_t)(r % w[k]->d);
    }
    q[0][3] = q[1][3] = rem[0][3] = rem[1][3] = 0;
    __m256i qq = _mm256_setr_epi32(q[0][0], q[0][1], q[0][2], 0, q[1][0], q[1][1], q[1][2], 0);
    __m256i rr = _mm256_setr_epi32(rem[0][0], rem[0][1], rem[0][2], 0, rem[1][0], rem[1][1], rem[1][2], 0);
    const __m256i dr = both((int)w[0]->dr, (int)w[1]->dr, (int)w[2]->dr, 0);
    const __m256i drd = both((int)(w[0]->dr - w[0]->d), (int)(w[1]->dr - w[1]->d), (int)(w[2]->dr - w[2]->d), -1);
    const __m256i dq1 = both((int)w[0]->dq + 1, (int)w[1]->dq + 1, (int)w[2]->dq + 1, 0);
    // Lanes (left, right, third): a left edge bounds the first pixel by -q.
    const __m256i flip = both(-1, 0, ThirdRight ? 0 : -1, 0);
    const __m256i low = both(x0, INT32_MIN, INT32_MIN, INT32_MIN), high = both(INT32_MAX, x1, INT32_MAX, INT32_MAX);
    for (int32_t i = 0; i < half; i++) {
        const __m256i b = _mm256_sub_epi32(_mm256_xor_si256(qq, flip), flip);
        // The third lane moved to the side it bounds.
        const __m256i third = _mm256_shuffle_epi32(b, ThirdRight ? 0xEA : 0xE2);
        __m256i out = _mm256_min_epi32(_mm256_max_epi32(b, low), high);
        out = ThirdRight ? _mm256_min_epi32(out, _mm256_blend_epi32(high, third, 0x22))
                         : _mm256_max_epi32(out, _mm256_blend_epi32(low, third, 0x11));
        _mm_store_si128(reinterpret_cast<__m128i*>(g_rowBounds[i]), _mm256_castsi256_si128(out));
        // With rows odd the second half's last row is the one past them,
        // inside the table (rows is then below kMaxRows) and not read.
        _mm_store_si128(reinterpret_cast<__m128i*>(g_rowBounds[i + half]), _mm256_extracti128_si256(out, 1));
        const __m256i next = _mm256_add_epi32(rr, drd);
        rr = _mm256_min_epu32(_mm256_add_epi32(rr, dr), next);
        qq = _mm256_add_epi32(_mm256_add_epi32(qq, dq1), _mm256_srai_epi32(next, 31));
    }
}
template void BoundsWide<true>(const Walk* const w[3], int32_t rows, int32_t x0, int32_t x1);
template void BoundsWide<false>(const Walk* const w[3], int32_t rows, int32_t x0, int32_t x1);

// Lanes 0..n-1 of sixteen 16-bit lanes set, for n from 0 to 16.
struct Lanes16 {
    alignas(32) uint16_t mask[17][16];
    constexpr Lanes16() : mask{} {
        for (int n = 0; n <= 16; n++)
            for (int i = 0; i < 16; i++) mask[n][i] = i < n ? 0xFFFF : 0;
    }
};
constexpr Lanes16 kLanes16{};

[[gnu::always_inline]] inline __m256i Div255x16(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16((short)0x8081)), 7);
}

// FlatBlendRun8's whole sixteens where the processor has AVX2, the lanes
// laid out as GouraudLanes16's: c (the three channels) and alphas (the
// alpha and its step, or null for the fixed alpha) move on past the pixels
// done, which it returns.
[[gnu::noinline]] int64_t FlatBlendLanes16(uint8_t* dst, int64_t n, uint32_t c[3], const uint32_t dc[3], uint32_t* alphas,
                                           uint32_t fixedAlpha) {
    const int64_t whole = n & ~int64_t(15);
    const __m256i place = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
    __m256i lo[4], hi[4], sixteen[4];
    const int values = alphas ? 4 : 3;
    for (int i = 0; i < values; i++) {
        const uint32_t start = i < 3 ? c[i] : alphas[0], d = i < 3 ? dc[i] : alphas[1];
        const __m256i step = _mm256_set1_epi32((int)d);
        lo[i] = _mm256_add_epi32(_mm256_set1_epi32((int)start), _mm256_mullo_epi32(step, place));
        hi[i] = _mm256_add_epi32(lo[i], _mm256_slli_epi32(step, 2));
        sixteen[i] = _mm256_slli_epi32(step, 4);
    }
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i hi5 = _mm256_set1_epi16(0xF8), hi6 = _mm256_set1_epi16(0xFC);
    const __m256i fixedLanes = _mm256_set1_epi16((short)fixedAlpha);
    auto level = [&](int i) {
        const __m256i v = _mm256_packs_epi32(_mm256_srai_epi32(lo[i], 16), _mm256_srai_epi32(hi[i], 16));
        return _mm256_min_epi16(_mm256_max_epi16(v, zero), full);
    };
    // Sixteen pixels from dst toward the colour's share (each channel's
    // level times alpha) by alpha.
    auto blend16 = [&](uint8_t* at, __m256i alpha, __m256i tr, __m256i tg, __m256i tb) {
        const __m256i rest = _mm256_sub_epi16(full, alpha);
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i r = _mm256_and_si256(_mm256_srli_epi16(old, 8), hi5);
        const __m256i gr = _mm256_and_si256(_mm256_srli_epi16(old, 3), hi6);
        const __m256i b = _mm256_and_si256(_mm256_slli_epi16(old, 3), hi5);
        const __m256i nr = Div255x16(_mm256_add_epi16(tr, _mm256_mullo_epi16(r, rest)));
        const __m256i ng = Div255x16(_mm256_add_epi16(tg, _mm256_mullo_epi16(gr, rest)));
        const __m256i nb = Div255x16(_mm256_add_epi16(tb, _mm256_mullo_epi16(b, rest)));
        const __m256i packed = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(nr, hi5), 8), _mm256_slli_epi16(_mm256_and_si256(ng, hi6), 3)),
            _mm256_srli_epi16(nb, 3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), packed);
    };
    if ((dc[0] | dc[1] | dc[2]) == 0 && (!alphas || alphas[1] == 0)) {
        // Nothing moves along the run (a tint over the screen): the
        // colour's share once.
        const __m256i alpha = alphas ? level(3) : fixedLanes;
        const __m256i tr = _mm256_mullo_epi16(level(0), alpha), tg = _mm256_mullo_epi16(level(1), alpha);
        const __m256i tb = _mm256_mullo_epi16(level(2), alpha);
        for (int64_t k = 0; k < whole; k += 16, dst += 32) blend16(dst, alpha, tr, tg, tb);
        return whole;
    }
    for (int64_t k = 0; k < whole; k += 16, dst += 32) {
        const __m256i alpha = alphas ? level(3) : fixedLanes;
        blend16(dst, alpha, _mm256_mullo_epi16(level(0), alpha), _mm256_mullo_epi16(level(1), alpha), _mm256_mullo_epi16(level(2), alpha));
        for (int i = 0; i < values; i++) lo[i] = _mm256_add_epi32(lo[i], sixteen[i]), hi[i] = _mm256_add_epi32(hi[i], sixteen[i]);
    }
    for (int i = 0; i < 3; i++) c[i] += (uint32_t)whole * dc[i];
    if (alphas) alphas[0] += (uint32_t)whole * alphas[1];
    return whole;
}

[[gnu::always_inline]] inline __m256i Places16(__m256i u, __m256i v, __m256i uMask, __m256i vMask, __m128i rowShift) {
    return _mm256_or_si256(_mm256_sll_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 16), vMask), rowShift),
                           _mm256_and_si256(_mm256_srli_epi32(u, 16), uMask));
}

// Texels8 sixteen at a time (eight places in each of lo and hi).
[[gnu::always_inline]] inline __m256i Texels16(const uint8_t* texels, __m256i lo, __m256i hi) {
    alignas(32) uint32_t at[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(at), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 8), hi);
    __m128i tl = _mm_cvtsi32_si128(texels[at[0]]), th = _mm_cvtsi32_si128(texels[at[8]]);
    tl = _mm_insert_epi16(tl, texels[at[1]], 1), th = _mm_insert_epi16(th, texels[at[9]], 1);
    tl = _mm_insert_epi16(tl, texels[at[2]], 2), th = _mm_insert_epi16(th, texels[at[10]], 2);
    tl = _mm_insert_epi16(tl, texels[at[3]], 3), th = _mm_insert_epi16(th, texels[at[11]], 3);
    tl = _mm_insert_epi16(tl, texels[at[4]], 4), th = _mm_insert_epi16(th, texels[at[12]], 4);
    tl = _mm_insert_epi16(tl, texels[at[5]], 5), th = _mm_insert_epi16(th, texels[at[13]], 5);
    tl = _mm_insert_epi16(tl, texels[at[6]], 6), th = _mm_insert_epi16(th, texels[at[14]], 6);
    tl = _mm_insert_epi16(tl, texels[at[7]], 7), th = _mm_insert_epi16(th, texels[at[15]], 7);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(tl), th, 1);
}

// CloudBlend8 sixteen pixels at a time.
[[gnu::always_inline]] inline void CloudBlend16(uint8_t* dst, int64_t count, __m256i t, __m256i at16, __m256i mul,
                                                          const uint8_t* end) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alpha = Div255x16(_mm256_mullo_epi16(at16, t));
    const __m256i rest = _mm256_sub_epi16(full, alpha);
    // The shade, a full texel's: 255 x m >> 15 from the product's two halves.
    const __m256i lo = _mm256_mullo_epi16(full, mul), hi = _mm256_mulhi_epu16(full, mul);
    const __m256i o = _mm256_min_epi16(_mm256_or_si256(_mm256_slli_epi16(hi, 1), _mm256_srli_epi16(lo, 15)), full);
    const __m256i shade = _mm256_mullo_epi16(o, alpha);
    alignas(32) uint16_t spare[16];
    uint8_t* to = dst + 32 <= end ? dst : reinterpret_cast<uint8_t*>(spare);
    if (to != dst) memcpy(spare, dst, (size_t)count * 2);
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
    const __m256i r = _mm256_and_si256(_mm256_srli_epi16(old, 8), _mm256_set1_epi16(0xF8));
    const __m256i gr = _mm256_and_si256(_mm256_srli_epi16(old, 3), _mm256_set1_epi16(0xFC));
    const __m256i b = _mm256_and_si256(_mm256_slli_epi16(old, 3), _mm256_set1_epi16(0xF8));
    const __m256i nr = Div255x16(_mm256_add_epi16(shade, _mm256_mullo_epi16(r, rest)));
    const __m256i ng = Div255x16(_mm256_add_epi16(shade, _mm256_mullo_epi16(gr, rest)));
    const __m256i nb = Div255x16(_mm256_add_epi16(shade, _mm256_mullo_epi16(b, rest)));
    const __m256i packed =
        _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(nr, _mm256_set1_epi16(0xF8)), 8),
                                         _mm256_slli_epi16(_mm256_and_si256(ng, _mm256_set1_epi16(0xFC)), 3)),
                        _mm256_srli_epi16(nb, 3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), packed);
    if (to != dst) memcpy(dst, spare, (size_t)count * 2);
}

// CloudLanes8<true> sixteen pixels at a time: the values' lanes for pixels
// 0..7 (u, v, the left triangle's alpha a and the right one's b) and their
// steps across eight pixels; the lanes from `split` on take b.
[[gnu::always_inline]] inline void CloudLanes16(uint8_t* dst, int64_t n, const uint8_t* texels, __m256i u0, __m256i v0,
                                                          __m256i a0, __m256i b0, __m256i eightU, __m256i eightV, __m256i eightA,
                                                          __m256i eightB, uint32_t uMask, uint32_t vMask, int32_t log2w, int32_t m,
                                                          const uint8_t* end, int32_t split) {
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    const __m256i mul = _mm256_set1_epi16((short)(uint16_t)m);
    const __m256i uLanes = _mm256_set1_epi32((int)uMask), vLanes = _mm256_set1_epi32((int)vMask);
    const __m128i rowShift = _mm_cvtsi32_si128(log2w);
    const __m256i low = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), high = _mm256_setr_epi32(8, 9, 10, 11, 12, 13, 14, 15);
    __m256i left = _mm256_set1_epi32(split);  // split less each lane's place
    for (int64_t k = 0; k < n; k += 16, dst += 32) {
        const int64_t count = Least(16, n - k);
        const __m256i u1 = _mm256_add_epi32(u0, eightU), v1 = _mm256_add_epi32(v0, eightV);
        const __m256i a1 = _mm256_add_epi32(a0, eightA), b1 = _mm256_add_epi32(b0, eightB);
        // Each pixel's alpha from its side, (int32) a >> 16 kept to 0..255
        // (the pack works within each half: the quarters put back in order).
        const __m256i aLow = _mm256_blendv_epi8(b0, a0, _mm256_cmpgt_epi32(left, low));
        const __m256i aHigh = _mm256_blendv_epi8(b1, a1, _mm256_cmpgt_epi32(left, high));
        __m256i at16 = _mm256_permute4x64_epi64(_mm256_packs_epi32(_mm256_srai_epi32(aLow, 16), _mm256_srai_epi32(aHigh, 16)), 0xD8);
        at16 = _mm256_min_epi16(_mm256_max_epi16(at16, zero), full);
        const __m256i u = u0, v = v0;
        u0 = _mm256_add_epi32(u1, eightU), v0 = _mm256_add_epi32(v1, eightV);
        a0 = _mm256_add_epi32(a1, eightA), b0 = _mm256_add_epi32(b1, eightB);
        left = _mm256_sub_epi32(left, _mm256_set1_epi32(16));
        // A cover of 0 at every pixel leaves the frame as it is (see
        // CloudLanes8): sixteen pixels with no alpha fetch no texels, and
        // clear sky between the clouds (texels 0) is not blended.
        if (_mm256_testz_si256(at16, at16)) continue;
        const __m256i t = _mm256_and_si256(Texels16(texels, Places16(u, v, uLanes, vLanes, rowShift), Places16(u1, v1, uLanes, vLanes, rowShift)),
                                           _mm256_load_si256(reinterpret_cast<const __m256i*>(kLanes16.mask[count])));
        const __m256i cover = _mm256_mullo_epi16(t, at16);
        if (_mm256_testz_si256(cover, cover)) continue;
        CloudBlend16(dst, count, t, at16, mul, end);
    }
}

// CloudQuadOnePlane sixteen pixels at a time: the same values, each lane's
// stepped from the segment's start as there.
[[gnu::noinline]] void CloudQuadOnePlane16(const QuadSetup& q) {
    const CloudTexture k = q.texture;
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
    OnePlaneSegments(q, [&](uint8_t* dst, int64_t count, __m128i start, __m128i step, int32_t split) __attribute__((always_inline)) {
        // Lane j of each value is its start plus j steps.
        const __m256i starts = _mm256_broadcastsi128_si256(start), steps = _mm256_broadcastsi128_si256(step);
        const __m256i su = _mm256_shuffle_epi32(starts, 0x00), sv = _mm256_shuffle_epi32(starts, 0x55);
        const __m256i sl = _mm256_shuffle_epi32(starts, 0xAA), sr = _mm256_shuffle_epi32(starts, 0xFF);
        const __m256i du = _mm256_shuffle_epi32(steps, 0x00), dv = _mm256_shuffle_epi32(steps, 0x55);
        const __m256i dl = _mm256_shuffle_epi32(steps, 0xAA), dr = _mm256_shuffle_epi32(steps, 0xFF);
        CloudLanes16(dst, count, k.texels, _mm256_add_epi32(su, _mm256_mullo_epi32(lanes, du)),
                     _mm256_add_epi32(sv, _mm256_mullo_epi32(lanes, dv)), _mm256_add_epi32(sl, _mm256_mullo_epi32(lanes, dl)),
                     _mm256_add_epi32(sr, _mm256_mullo_epi32(lanes, dr)), _mm256_slli_epi32(du, 3), _mm256_slli_epi32(dv, 3),
                     _mm256_slli_epi32(dl, 3), _mm256_slli_epi32(dr, 3), k.uMask, k.vMask, k.log2w, k.m, k.end, split);
    });
}

// Four doubles truncated towards zero (each under 2^51 in size) as the
// low 32 bits of each, in four lanes: the low word of x + 1.5 x 2^52 once x
// is whole, exact as that sum's unit is 1.
[[gnu::always_inline]] inline __m128i LowWords4(__m256d x) {
    const __m256d whole = _mm256_round_pd(x, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m256i bits = _mm256_castpd_si256(_mm256_add_pd(whole, _mm256_set1_pd(6755399441055744.0)));
    return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bits, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
}

// TexRows with the values of a segment worked out four at a time, (u, v,
// shade, fog) in 256-bit doubles with TexRows' arithmetic (so the same
// values: each start truncated as TexelStart and FixedRange do it, through
// the low word of x + 1.5 x 2^52 once x is whole), and a segment of more
// than eight pixels drawn sixteen at a time: the 32-bit lanes of pixels
// 0..3 and 8..11 in one register and those of 4..7 and 12..15 in another,
// so that packing the two to 16 bits puts the pixels in order.
template <TexKind Kind>
[[gnu::noinline]] void TexRows16(Setup& t) {
    constexpr bool Fog = Kind == kFogged;
    const TexRowsCommon tri(t, Fog);
    const uint8_t* const end = tri.pixels + tri.pitch * (size_t)g.height;
    const __m256d cV = _mm256_setr_pd(t.planeC[kU], t.planeC[kV], t.planeC[kRed], t.planeC[kFog]);
    const __m256d yV = _mm256_setr_pd(t.planeY[kU], t.planeY[kV], t.planeY[kRed], t.planeY[kFog]);
    const __m256d xV = _mm256_setr_pd(t.planeX[kU], t.planeX[kV], t.planeX[kRed], t.planeX[kFog]);
    const __m256d sV = _mm256_setr_pd(t.scale[kU], t.scale[kV], t.scale[kRed], t.scale[kFog]);
    const __m256d hV = _mm256_mul_pd(xV, _mm256_set1_pd(0.5)), wx = _mm256_set1_pd(tri.xW);
    const __m256d low = _mm256_setr_pd(-kTexelLimit, -kTexelLimit, -kFixedLimit, -kFixedLimit);
    const __m256d high = _mm256_setr_pd(kTexelLimit, kTexelLimit, kFixedLimit, kFixedLimit);
    const __m256d repeat = _mm256_setr_pd(kRepeat, kRepeat, 0.0, 0.0);
    const __m256d fixedLow = _mm256_set1_pd(-kFixedLimit), fixedHigh = _mm256_set1_pd(kFixedLimit);
    const __m256i order = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
    const __m256i uMask = _mm256_set1_epi32((int)tri.sh.uMask), vMask = _mm256_set1_epi32((int)tri.sh.vMask);
    const __m128i rowShift = _mm_cvtsi32_si128(tri.sh.log2w);
    const __m256i full = _mm256_set1_epi16(255), zero = _mm256_setzero_si256();
    // A segment's starts and steps (u, v, shade, fog) in 16.16 lanes, from
    // x on a row (rowV its values at pixel 0, w its 1/z there), and whether
    // its shade stays in 0..2^24 - 1.
    auto segment = [&](__m256d rowV, double w, int64_t x, int64_t count, __m128i* start, __m128i* step) {
        // One divide a segment, as in SegmentPairs.
        const double half = (double)(count - 1) * 0.5;
        const __m256d mid = _mm256_set1_pd((double)x + half), halves = _mm256_set1_pd(half);
        const __m256d inv = _mm256_set1_pd(tri.affine ? 1.0 : 1.0 / (w + tri.xW * ((double)x + half)));
        const __m256d v = _mm256_mul_pd(_mm256_add_pd(rowV, _mm256_mul_pd(xV, mid)), inv);
        const __m256d dv = _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(xV, _mm256_mul_pd(v, wx)), inv), sV);
        const __m256d sv = _mm256_sub_pd(_mm256_mul_pd(v, sV), _mm256_mul_pd(dv, halves));
        const __m256d kept = _mm256_add_pd(_mm256_min_pd(_mm256_max_pd(sv, low), high), repeat);
        *start = _mm_or_si128(_mm_and_si128(LowWords4(kept), tri.keep), tri.still);
        *step = _mm_and_si128(_mm256_cvttpd_epi32(_mm256_min_pd(_mm256_max_pd(dv, fixedLow), fixedHigh)), tri.keep);
        // The shade at the segment's ends (it runs straight between).
        const int64_t shadeFirst = _mm_extract_epi32(*start, 2);
        const int64_t shadeLast = shadeFirst + (count - 1) * (int64_t)_mm_extract_epi32(*step, 2);
        return shadeFirst >= 0 && shadeFirst < (1 << 24) && shadeLast >= 0 && shadeLast < (1 << 24);
    };
    auto rowValues = [&](int64_t y, __m256d* rowV) {
        const double py = (double)(y * 128 + 64);
        *rowV = _mm256_add_pd(_mm256_add_pd(cV, _mm256_mul_pd(yV, _mm256_set1_pd(py))), hV);
        return tri.cW + tri.yW * py + tri.xW * 0.5;
    };
    // Rows as many at a time as the segments' store holds: every segment's
    // values first, then the pixels, so that no segment's lanes wait on its
    // divide and double arithmetic.
    for (int32_t batch = 0, past = 0; batch < tri.rows; batch = past) {
        int32_t made = 0;
        for (; past < tri.rows; past++) {
            const int64_t first = g_rowBounds[past][0], last = g_rowBounds[past][1];
            if (first > last) continue;
            const int64_t segments = tri.affine ? 1 : (last - first + kSegment) >> kSegmentShift;
            if (made > 0 && made + segments > kMaxSegments) break;
            __m256d rowV;
            const double w = rowValues(tri.minY + past, &rowV);
            for (int64_t x = first; x <= last && made < kMaxSegments; made++) {
                const int64_t count = tri.affine ? last - x + 1 : Least(kSegment, last - x + 1);
                __m128i start, step;
                g_segmentNarrow[made] = segment(rowV, w, x, count, &start, &step);
                _mm_store_si128(reinterpret_cast<__m128i*>(g_segmentValues[made]), start);
                _mm_store_si128(reinterpret_cast<__m128i*>(g_segmentValues[made] + 4), step);
                x += count;
            }
        }
        int32_t used = 0;
        for (int32_t i = batch; i < past; i++) {
            const int64_t first = g_rowBounds[i][0], last = g_rowBounds[i][1];
            if (first > last) continue;
            uint8_t* row = tri.pixels + (size_t)(tri.minY + i) * tri.pitch;
            for (int64_t x = first; x <= last;) {
                const int64_t count = tri.affine ? last - x + 1 : Least(kSegment, last - x + 1);
                __m128i start, step;
                bool narrow;
                if (used < made) {
                    start = _mm_load_si128(reinterpret_cast<const __m128i*>(g_segmentValues[used]));
                    step = _mm_load_si128(reinterpret_cast<const __m128i*>(g_segmentValues[used] + 4));
                    narrow = g_segmentNarrow[used++];
                } else {
                    __m256d rowV;
                    const double w = rowValues(tri.minY + i, &rowV);
                    narrow = segment(rowV, w, x, count, &start, &step);
                }
                uint8_t* dst = row + x * 2;
                x += count;
                if (count <= 8) {
                    // Eight lanes, as in TexRows.
                    TerrainLanes8<Kind>(tri.sh, dst, count, start, step, narrow);
                    continue;
                }
                // Each value's lanes: lo for pixels 0..3 and 8..11, hi four on.
                const __m256i starts = _mm256_broadcastsi128_si256(start), steps = _mm256_broadcastsi128_si256(step);
                auto lanes = [&](int k, __m256i* lo, __m256i* hi, __m256i* sixteen) {
                    const __m256i s = _mm256_permutevar8x32_epi32(starts, _mm256_set1_epi32(k));
                    const __m256i d = _mm256_permutevar8x32_epi32(steps, _mm256_set1_epi32(k));
                    *lo = _mm256_add_epi32(s, _mm256_mullo_epi32(order, d));
                    *hi = _mm256_add_epi32(*lo, _mm256_slli_epi32(d, 2));
                    *sixteen = _mm256_slli_epi32(d, 4);
                };
                __m256i uLo, uHi, du, vLo, vHi, dv16, cLo{}, cHi{}, dc{}, fLo{}, fHi{}, df{};
                lanes(0, &uLo, &uHi, &du), lanes(1, &vLo, &vHi, &dv16);
                if constexpr (Kind != kTable) lanes(2, &cLo, &cHi, &dc);
                if constexpr (Fog) lanes(3, &fLo, &fHi, &df);
                for (int64_t k = 0; k < count; k += 16, dst += 32) {
                    const int64_t n = Least(16, count - k);
                    // Places: at[0..7] pixels 0..3 and 8..11, at[8..15] pixels 4..7 and 12..15.
                    alignas(32) uint32_t at[16];
                    _mm256_store_si256(reinterpret_cast<__m256i*>(at), Places16(uLo, vLo, uMask, vMask, rowShift));
                    _mm256_store_si256(reinterpret_cast<__m256i*>(at + 8), Places16(uHi, vHi, uMask, vMask, rowShift));
                    uLo = _mm256_add_epi32(uLo, du), uHi = _mm256_add_epi32(uHi, du);
                    vLo = _mm256_add_epi32(vLo, dv16), vHi = _mm256_add_epi32(vHi, dv16);
                    // Pixel p's place.
                    constexpr int kAt[16] = {0, 1, 2, 3, 8, 9, 10, 11, 4, 5, 6, 7, 12, 13, 14, 15};
                    __m256i pixel, index;
                    if constexpr (Kind == kTable) {
                        const uint16_t* const lut = static_cast<const uint16_t*>(tri.sh.lut);
                        uint32_t texel[16];
                        for (int p = 0; p < 16; p++) texel[p] = tri.sh.texels[at[kAt[p]]];
                        const __m128i pl = InsertLanes(_mm_cvtsi32_si128(lut[texel[0]]), [&](int p) { return (int)lut[texel[p]]; });
                        const __m128i ph = InsertLanes(_mm_cvtsi32_si128(lut[texel[8]]), [&](int p) { return (int)lut[texel[p + 8]]; });
                        pixel = _mm256_inserti128_si256(_mm256_castsi128_si256(pl), ph, 1);
                        index = zero;
                        if (tri.sh.holes) {
                            const __m128i il = InsertLanes(_mm_cvtsi32_si128((int)texel[0]), [&](int p) { return (int)texel[p]; });
                            const __m128i ih = InsertLanes(_mm_cvtsi32_si128((int)texel[8]), [&](int p) { return (int)texel[p + 8]; });
                            index = _mm256_inserti128_si256(_mm256_castsi128_si256(il), ih, 1);
                        }
                    } else {
                        __m256i tr, tg, tb;
                        if (tri.sh.grey) {
                            const __m128i tl = InsertLanes(_mm_cvtsi32_si128(tri.sh.texels[at[0]]), [&](int p) { return (int)tri.sh.texels[at[kAt[p]]]; });
                            const __m128i th =
                                InsertLanes(_mm_cvtsi32_si128(tri.sh.texels[at[4]]), [&](int p) { return (int)tri.sh.texels[at[kAt[p + 8]]]; });
                            index = tr = tg = tb = _mm256_inserti128_si256(_mm256_castsi128_si256(tl), th, 1);
                        } else {
                            // As TexturedLanes8, the two halves at once.
                            const uint64_t* const palLanes = tri.sh.palLanes;
                            auto two = [&](int p) {
                                auto pair = [&](int q) {
                                    const __m128i lo = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(palLanes + tri.sh.texels[at[kAt[q]]]));
                                    return _mm_castpd_si128(
                                        _mm_loadh_pd(_mm_castsi128_pd(lo), reinterpret_cast<const double*>(palLanes + tri.sh.texels[at[kAt[q + 1]]])));
                                };
                                return _mm256_inserti128_si256(_mm256_castsi128_si256(pair(p)), pair(p + 8), 1);
                            };
                            const __m256i p01 = two(0), p23 = two(2), p45 = two(4), p67 = two(6);
                            const __m256i a = _mm256_unpacklo_epi16(p01, p23), b = _mm256_unpackhi_epi16(p01, p23);
                            const __m256i c = _mm256_unpacklo_epi16(p45, p67), e = _mm256_unpackhi_epi16(p45, p67);
                            const __m256i rg03 = _mm256_unpacklo_epi16(a, b), bi03 = _mm256_unpackhi_epi16(a, b);
                            const __m256i rg47 = _mm256_unpacklo_epi16(c, e), bi47 = _mm256_unpackhi_epi16(c, e);
                            tr = _mm256_unpacklo_epi64(rg03, rg47), tg = _mm256_unpackhi_epi64(rg03, rg47);
                            tb = _mm256_unpacklo_epi64(bi03, bi47), index = _mm256_unpackhi_epi64(bi03, bi47);
                        }
                        __m256i o0, o1, o2;
                        if (narrow) {
                            const __m256i bias = _mm256_set1_epi32(32768);
                            const __m256i m = _mm256_xor_si256(_mm256_packs_epi32(_mm256_sub_epi32(_mm256_srli_epi32(cLo, 8), bias),
                                                                                  _mm256_sub_epi32(_mm256_srli_epi32(cHi, 8), bias)),
                                                               _mm256_set1_epi16(-32768));
                            auto narrowShade = [&](__m256i texel) {
                                const __m256i lo = _mm256_mullo_epi16(texel, m), hi = _mm256_mulhi_epu16(texel, m);
                                return _mm256_min_epi16(_mm256_or_si256(_mm256_slli_epi16(hi, 1), _mm256_srli_epi16(lo, 15)), full);
                            };
                            o0 = narrowShade(tr), o1 = narrowShade(tg), o2 = narrowShade(tb);
                        } else {
                            auto m = [&](__m256i c) {
                                c = _mm256_srai_epi32(c, 8);
                                return _mm256_and_si256(c, _mm256_cmpgt_epi32(c, _mm256_set1_epi32(-1)));
                            };
                            auto low16 = [&](__m256i v) { return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16); };
                            const __m256i mLo = m(cLo), mHi = m(cHi);
                            const __m256i ml = _mm256_packs_epi32(low16(mLo), low16(mHi));
                            const __m256i mh = _mm256_packs_epi32(_mm256_srli_epi32(mLo, 16), _mm256_srli_epi32(mHi, 16));
                            auto shade = [&](__m256i texel) {
                                const __m256i lo = _mm256_mullo_epi16(texel, ml), hi = _mm256_mulhi_epu16(texel, ml);
                                const __m256i extra = _mm256_mullo_epi16(texel, mh);
                                const __m256i sum = _mm256_adds_epu16(_mm256_or_si256(_mm256_slli_epi16(hi, 1), _mm256_srli_epi16(lo, 15)),
                                                                      _mm256_adds_epu16(extra, extra));
                                return _mm256_sub_epi16(sum, _mm256_subs_epu16(sum, full));
                            };
                            o0 = shade(tr), o1 = shade(tg), o2 = shade(tb);
                        }
                        cLo = _mm256_add_epi32(cLo, dc), cHi = _mm256_add_epi32(cHi, dc);
                        if constexpr (Fog) {
                            // As TexturedLanes8: t >> 2 kept to 0..16384.
                            const __m256i t14 = _mm256_min_epi16(
                                _mm256_max_epi16(_mm256_packs_epi32(_mm256_srai_epi32(fLo, 2), _mm256_srai_epi32(fHi, 2)), zero),
                                _mm256_set1_epi16(16384));
                            fLo = _mm256_add_epi32(fLo, df), fHi = _mm256_add_epi32(fHi, df);
                            auto towards = [&](__m256i o, int32_t fogLevel) {
                                return _mm256_add_epi16(
                                    o, _mm256_mulhi_epi16(_mm256_slli_epi16(_mm256_sub_epi16(_mm256_set1_epi16((short)fogLevel), o), 2), t14));
                            };
                            o0 = towards(o0, tri.sh.fog[0]), o1 = towards(o1, tri.sh.fog[1]), o2 = towards(o2, tri.sh.fog[2]);
                        }
                        pixel = _mm256_or_si256(_mm256_or_si256(_mm256_slli_epi16(_mm256_srli_epi16(o0, 3), 11),
                                                                _mm256_slli_epi16(_mm256_srli_epi16(o1, 2), 5)),
                                                _mm256_srli_epi16(o2, 3));
                    }
                    // Holes and lanes past the run keep the frame's pixel.
                    alignas(32) uint16_t spare[16];
                    uint8_t* to = dst + 32 <= end ? dst : reinterpret_cast<uint8_t*>(spare);
                    if (n < 16 || tri.sh.holes) {
                        __m256i mine = _mm256_load_si256(reinterpret_cast<const __m256i*>(kLanes16.mask[n]));
                        if (tri.sh.holes) mine = _mm256_andnot_si256(_mm256_cmpeq_epi16(index, zero), mine);
                        if (to != dst) memcpy(spare, dst, (size_t)n * 2);
                        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(to));
                        pixel = _mm256_blendv_epi8(old, pixel, mine);
                    }
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), pixel);
                    if (to != dst) memcpy(dst, spare, (size_t)n * 2);
                }
            }
        }
    }
}
template void TexRows16<kShaded>(Setup& t);
template void TexRows16<kFogged>(Setup& t);
template void TexRows16<kTable>(Setup& t);

// The same with AVX2: first every segment's texel position and steps, four
// segments at a time with StripTexels' arithmetic in the same order (so the
// same values; see LowWords4), then each segment's places eight at a time.
alignas(64) int32_t g_segRow[4][kMaxWidth / 16 + 16];  // by segment: u, v, du, dv

// Four segments' start (16.16, in the repeat range) and step of one value
// of a row (r at pixel 0, stepping by d, scaled by `scale`), from their
// middles, half their lengths less a half, and 1/z there (inv).
[[gnu::always_inline]] inline void SegmentLanes4(__m256d r, __m256d d, __m256d scale, __m256d mid, __m256d half, __m256d inv,
                                                          __m256d wx, int32_t* start, int32_t* step) {
    const __m256d v = _mm256_mul_pd(_mm256_add_pd(r, _mm256_mul_pd(d, mid)), inv);
    const __m256d st = _mm256_mul_pd(_mm256_mul_pd(_mm256_sub_pd(d, _mm256_mul_pd(v, wx)), inv), scale);
    const __m256d sa = _mm256_sub_pd(_mm256_mul_pd(v, scale), _mm256_mul_pd(st, half));
    // In the repeat range, so above 0: truncated as TexelStart does.
    const __m256d kept = _mm256_min_pd(_mm256_max_pd(sa, _mm256_set1_pd(-kTexelLimit)), _mm256_set1_pd(kTexelLimit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(start), LowWords4(_mm256_add_pd(kept, _mm256_set1_pd(kRepeat))));
    const __m256d fixed = _mm256_min_pd(_mm256_max_pd(st, _mm256_set1_pd(-kFixedLimit)), _mm256_set1_pd(kFixedLimit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(step), _mm256_cvttpd_epi32(fixed));
}
// Each pixel's place in the texture of columns from..to of a row (the
// plane's values at the row: uv, w for 1/z, stepping by xUV and xW a
// pixel) into g_placeRow, places past `to` up to the next eight written
// too: sixteen-pixel segments, or the whole run as one where it is drawn
// straight. Tiled: places in a strip's tiled copy (see CloudTexture; low
// and inner are its).
template <bool Tiled>
void RowPlaces(int64_t from, int64_t to, bool straight, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV, uint32_t uMask,
               uint32_t vMask, int32_t log2w, uint32_t low = 0, int32_t inner = 0) {
    const int64_t length = to - from + 1, size = straight ? length : 16;
    const int64_t n = (length + size - 1) / size;  // segments, the last one short
    const __m256d wx = _mm256_set1_pd(xW), w4 = _mm256_set1_pd(w), one = _mm256_set1_pd(1.0), halfOne = _mm256_set1_pd(0.5);
    const __m256d ru = _mm256_set1_pd(_mm_cvtsd_f64(uv)), rv = _mm256_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv)));
    const __m256d du = _mm256_set1_pd(_mm_cvtsd_f64(xUV)), dv = _mm256_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(xUV, xUV)));
    const __m256d su = _mm256_set1_pd(_mm_cvtsd_f64(sUV)), sv = _mm256_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(sUV, sUV)));
    const __m256d sizes = _mm256_set1_pd((double)size), last = _mm256_set1_pd((double)(to + 1));
    __m256d x = _mm256_add_pd(_mm256_set1_pd((double)from), _mm256_mul_pd(sizes, _mm256_setr_pd(0.0, 1.0, 2.0, 3.0)));
    const __m256d four = _mm256_mul_pd(sizes, _mm256_set1_pd(4.0));
    for (int64_t s = 0; s < n; s += 4, x = _mm256_add_pd(x, four)) {
        const __m256d count = _mm256_min_pd(sizes, _mm256_sub_pd(last, x));
        const __m256d half = _mm256_mul_pd(_mm256_sub_pd(count, one), halfOne);
        const __m256d mid = _mm256_add_pd(x, half);
        const __m256d inv = straight ? one : _mm256_div_pd(one, _mm256_add_pd(w4, _mm256_mul_pd(wx, mid)));
        SegmentLanes4(ru, du, su, mid, half, inv, wx, g_segRow[0] + s, g_segRow[2] + s);
        SegmentLanes4(rv, dv, sv, mid, half, inv, wx, g_segRow[1] + s, g_segRow[3] + s);
    }
    const __m256i uLanes = _mm256_set1_epi32((int)uMask), vLanes = _mm256_set1_epi32((int)vMask);
    const __m128i rowShift = _mm_cvtsi32_si128(log2w), innerShift = _mm_cvtsi32_si128(inner);
    const __m256i lowLanes = _mm256_set1_epi32((int)low);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int64_t s = 0; s < n; s++) {
        const __m256i dU = _mm256_set1_epi32(g_segRow[2][s]), dV = _mm256_set1_epi32(g_segRow[3][s]);
        __m256i u = _mm256_add_epi32(_mm256_set1_epi32(g_segRow[0][s]), _mm256_mullo_epi32(dU, steps));
        __m256i v = _mm256_add_epi32(_mm256_set1_epi32(g_segRow[1][s]), _mm256_mullo_epi32(dV, steps));
        const __m256i eightU = _mm256_slli_epi32(dU, 3), eightV = _mm256_slli_epi32(dV, 3);
        uint32_t* out = g_placeRow + from + s * size;
        for (int64_t j = 0; j < Least(size, length - s * size); j += 8, out += 8) {
            const __m256i u16 = _mm256_srli_epi32(u, 16), v16 = _mm256_srli_epi32(v, 16);
            __m256i places;
            if constexpr (Tiled) {
                // As StripPlaces4.
                const __m256i tile = _mm256_sll_epi32(_mm256_or_si256(_mm256_and_si256(u16, uLanes), _mm256_and_si256(v16, lowLanes)), innerShift);
                places = _mm256_or_si256(_mm256_or_si256(_mm256_sll_epi32(_mm256_and_si256(v16, vLanes), rowShift), tile),
                                         _mm256_and_si256(u16, lowLanes));
            } else {
                places = _mm256_or_si256(_mm256_sll_epi32(_mm256_and_si256(v16, vLanes), rowShift), _mm256_and_si256(u16, uLanes));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), places);
            u = _mm256_add_epi32(u, eightU), v = _mm256_add_epi32(v, eightV);
        }
    }
}

void StripTexelsWide(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV,
                              const CloudTexture& k) {
    RowPlaces<true>(from, to, false, w, xW, uv, xUV, sUV, k.uMask, k.vMask, k.log2w, k.low, k.inner);
    FetchTexels(from, to, k.texels);
}

// The rows of a triangle through a texel table with no holes where the
// processor has AVX2 (see TexRows16, whose values it takes: its straight
// rows one segment, the others sixteen-pixel ones): each row's places in
// the texture first, then each pixel straight from its texel's entry of
// the table into the frame. The terrain's textures are mostly drawn
// magnified, so that sixteen pixels mostly take at most two places (the
// first's and the last's): those are looked up once each.
void TableRows16(Setup& t) {
    const int32_t rows = TriangleBounds(t);
    const uint16_t* const lut = static_cast<const uint16_t*>(t.sh.lut);
    const uint8_t* const texels = t.sh.texels;
    const __m128d cUV = _mm_setr_pd(t.planeC[kU], t.planeC[kV]), yUV = _mm_setr_pd(t.planeY[kU], t.planeY[kV]);
    const __m128d xUV = _mm_setr_pd(t.planeX[kU], t.planeX[kV]), sUV = _mm_setr_pd(t.scale[kU], t.scale[kV]);
    const __m128d hUV = _mm_mul_pd(xUV, _mm_set1_pd(0.5));
    const double cW = t.planeC[kW], yW = t.planeY[kW], xW = t.planeX[kW];
    const size_t pitch = (size_t)g.width * 2;
    for (int32_t i = 0; i < rows; i++) {
        const int64_t first = g_rowBounds[i][0], last = g_rowBounds[i][1];
        if (first > last) continue;
        const int64_t y = t.minY + i;
        const double py = (double)(y * 128 + 64);
        const __m128d uv = _mm_add_pd(_mm_add_pd(cUV, _mm_mul_pd(yUV, _mm_set1_pd(py))), hUV);
        if (g_wide512 && !t.affine) TablePlaces512(first, last, cW + yW * py + xW * 0.5, xW, uv, xUV, sUV, t.sh.uMask, t.sh.vMask, t.sh.log2w);
        else RowPlaces<false>(first, last, t.affine, cW + yW * py + xW * 0.5, xW, uv, xUV, sUV, t.sh.uMask, t.sh.vMask, t.sh.log2w);
        uint8_t* const row = g.pixels + (size_t)y * pitch;
        uint16_t* const out = reinterpret_cast<uint16_t*>(row);
        int64_t x = first;
        for (; x + 16 <= last + 1; x += 16) {
            const uint32_t a = g_placeRow[x], b = g_placeRow[x + 15];
            const __m256i p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g_placeRow + x));
            const __m256i p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g_placeRow + x + 8));
            const __m256i pa = _mm256_set1_epi32((int)a), pb = _mm256_set1_epi32((int)b);
            const __m256i a0 = _mm256_cmpeq_epi32(p0, pa), a1 = _mm256_cmpeq_epi32(p1, pa);
            const __m256i both = _mm256_and_si256(_mm256_or_si256(a0, _mm256_cmpeq_epi32(p0, pb)), _mm256_or_si256(a1, _mm256_cmpeq_epi32(p1, pb)));
            if (_mm256_movemask_epi8(both) != -1) {
#pragma GCC unroll 4
                for (int64_t k = x; k < x + 16; k++) out[k] = lut[texels[g_placeRow[k]]];
                continue;
            }
            // The pixels at the first's place (the masks packed to 16 bits
            // within each half, the quarters put back in order).
            const __m256i atA = _mm256_permute4x64_epi64(_mm256_packs_epi32(a0, a1), 0xD8);
            const __m256i pixels = _mm256_blendv_epi8(_mm256_set1_epi16((short)lut[texels[b]]), _mm256_set1_epi16((short)lut[texels[a]]), atA);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixels);
        }
        for (; x <= last; x++) out[x] = lut[texels[g_placeRow[x]]];
    }
}

// Row y of a particle's puff on a 16-bit frame from pixel `from` up to
// `to` by the weights laid out from `from` on and 0 for sixteen past `to`
// (see PuffRows16).
[[gnu::always_inline]] static inline void PuffRow16(const PuffShape& p, int32_t y, int32_t from, int32_t to, const uint16_t* weights) {
    // The constants kept in registers or read from the stack, not made
    // again for each sixteen pixels.
    __m256i golden = _mm256_set1_epi32((int)0x9E3779B1u), mix = _mm256_set1_epi32((int)0x2C1B3C6Du);
    __m256i divide = _mm256_set1_epi16((short)0x8081), sixteenNoise = _mm256_set1_epi32((int)(16u * 0x9E3779B1u));
    __m256i redBits = _mm256_set1_epi16((short)0xF800), greenBits = _mm256_set1_epi16((short)0xFC00);
    __m256i mask11 = _mm256_set1_epi16(2047), mask10 = _mm256_set1_epi16(1023);
    __asm__("" : "+x"(golden), "+x"(mix), "+x"(divide), "+x"(sixteenNoise), "+x"(redBits), "+x"(greenBits), "+x"(mask11), "+x"(mask10));
    const __m256i sr = _mm256_set1_epi16((short)p.colour[0]), sg = _mm256_set1_epi16((short)p.colour[1]);
    const __m256i sb = _mm256_set1_epi16((short)p.colour[2]);
    // The level D (0..255) of a channel toward sv by w, as D * 256 + v plus
    // the noise (see PuffRows16); `base` is D * 256, kept to 16 bits.
    auto toward = [&](__m256i level, __m256i base, __m256i sv, __m256i w, __m256i noise) {
        const __m256i apart = _mm256_sub_epi16(sv, level);
        const __m256i m = _mm256_mullo_epi16(_mm256_abs_epi16(apart), w);
        const __m256i v = _mm256_add_epi16(m, _mm256_srli_epi16(_mm256_mulhi_epu16(m, divide), 7));
        return _mm256_adds_epu16(_mm256_add_epi16(base, _mm256_sign_epi16(v, apart)), noise);
    };
    uint16_t* const line = reinterpret_cast<uint16_t*>(g.pixels + (size_t)y * (size_t)g.width * 2);
    const __m256i rowN = _mm256_set1_epi32((int)((uint32_t)y * 0x85EBCA77u ^ p.noise));
    // Each group's even pixels' noise factors in one register and its odd
    // ones' in the other, so that their halves blend into sixteen 16-bit
    // lanes in order.
    __m256i xEven = _mm256_mullo_epi32(_mm256_add_epi32(_mm256_set1_epi32(from), _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14)), golden);
    __m256i xOdd = _mm256_add_epi32(xEven, golden);
    // Sixteen pixels at x by the weights there.
    auto blend = [&](__m256i px, int32_t x) {
        const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + (x - from)));
        auto hash = [&](__m256i noise) {
            noise = _mm256_xor_si256(noise, rowN);
            noise = _mm256_xor_si256(noise, _mm256_srli_epi32(noise, 15));
            noise = _mm256_mullo_epi32(noise, mix);
            return _mm256_xor_si256(noise, _mm256_srli_epi32(noise, 12));
        };
        const __m256i hEven = hash(xEven), hOdd = hash(xOdd);
        xEven = _mm256_add_epi32(xEven, sixteenNoise), xOdd = _mm256_add_epi32(xOdd, sixteenNoise);
        // Bits 0-15 and 16-31 of each pixel's noise; red takes bits 0-10,
        // green 8-17 and blue 16-26.
        const __m256i low = _mm256_blend_epi16(hEven, _mm256_slli_epi32(hOdd, 16), 0xAA);
        const __m256i high = _mm256_blend_epi16(_mm256_srli_epi32(hEven, 16), hOdd, 0xAA);
        const __m256i redBase = _mm256_and_si256(px, redBits);
        const __m256i red = toward(_mm256_srli_epi16(redBase, 8), redBase, sr, w, _mm256_and_si256(low, mask11));
        const __m256i greenBase = _mm256_and_si256(_mm256_slli_epi16(px, 5), greenBits);
        const __m256i greenNoise = _mm256_and_si256(_mm256_or_si256(_mm256_srli_epi16(low, 8), _mm256_slli_epi16(high, 8)), mask10);
        const __m256i green = toward(_mm256_srli_epi16(greenBase, 8), greenBase, sg, w, greenNoise);
        const __m256i blueBase = _mm256_slli_epi16(px, 11);
        const __m256i blue = toward(_mm256_srli_epi16(blueBase, 8), blueBase, sb, w, _mm256_and_si256(high, mask11));
        return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(red, redBits), _mm256_slli_epi16(_mm256_srli_epi16(green, 10), 5)),
                               _mm256_srli_epi16(blue, 11));
    };
    // Sixteen whole pixels within the clip are read and written whole: those
    // past the row's last lie outside ring 1, under a weight of 0, and come
    // out as they were.
    const int32_t whole = to < p.right - 15 ? to : p.right - 15;
    int32_t x = from;
    for (; x < whole; x += 16) {
        __m256i* const at = reinterpret_cast<__m256i*>(line + x);
        _mm256_storeu_si256(at, blend(_mm256_loadu_si256(at), x));
    }
    if (x < to) {
        const int32_t n = to - x;
        alignas(32) uint16_t held[16] = {};
        __builtin_memcpy(held, line + x, (size_t)n * 2);
        _mm256_store_si256(reinterpret_cast<__m256i*>(held), blend(_mm256_load_si256(reinterpret_cast<const __m256i*>(held)), x));
        __builtin_memcpy(line + x, held, (size_t)n * 2);
    }
}

// A particle's puff on a 16-bit frame, with the weights and blend of Puff
// (in soft_card_entries.cpp), sixteen pixels at a time.
//
// A pixel's weight is the number of the puff's rings it lies within (see
// PuffRings): on a row dy from the centre, ring w holds the pixels whose
// dx^2 is at most ring[w] - dy^2, that is |dx| up to its whole square root
// (single floats give that root exactly: below 2^24 an integer is a float,
// and a square below 2^16 lies too far from the next one for the root to
// round up to it). A row's pixels are those within ring 1 and the clip;
// their weights are laid out first, the rings' stretches from the left
// edge in to the centre and out again, sixteen at a time with each next
// stretch written over the last one's overrun.
//
// The blend of a channel of level D toward s by w is the whole part of
// (D * 256 + v + noise) / 2^u, where v is t * 256 / 255 cut toward 0 for
// t = (s - D) w, and 2^u = 256 times the channel's step of levels, kept to
// the channel's top step. With m = |t| (at most 255 * 255, a 16-bit
// product) v is m + m / 255 with t's sign, and D * 256 + v a level in
// 256ths (at most 255 * 256): all in 16-bit lanes, m / 255 the high half
// of m * 0x8081 shifted right by 7. Adding the noise saturates at 2^16 - 1,
// whose whole part is the top step: where the sum would pass 2^16, it is
// the step past the top, kept to the top.
void PuffRows16(const PuffShape& p) {
    const int32_t cx = p.cx;
    const __m256i zero = _mm256_setzero_si256();
    alignas(32) int32_t half[256 + 8];
    alignas(32) uint16_t weights[512 + 32];
    // Rows dy and -dy from the centre take the same weights: each pair's
    // are laid out once.
    const int32_t top = p.top, bottom = p.top + p.rows, cy = p.cy;
    if (top >= bottom) return;
    const int32_t first = cy < top ? top - cy : cy >= bottom ? cy - bottom + 1 : 0;
    const int32_t last = bottom - 1 - cy > cy - top ? bottom - 1 - cy : cy - top;
    for (int32_t dy = first; dy <= last; dy++) {
        const bool below = cy + dy >= top && cy + dy < bottom, above = dy > 0 && cy - dy >= top && cy - dy < bottom;
        if (!below && !above) continue;
        // Each ring's half-width on these rows; `most` rings reach them
        // (the weight at their middle).
        const __m256i dd = _mm256_set1_epi32(dy * dy);
        int32_t most = 0;
        for (int32_t w = 1;; w += 8) {
            const __m256i rest = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p.ring + w)), dd);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(half + w),
                                _mm256_cvttps_epi32(_mm256_sqrt_ps(_mm256_cvtepi32_ps(_mm256_max_epi32(rest, zero)))));
            const int reached = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(zero, rest)));
            most += __builtin_ctz((unsigned)reached | 0x100);
            if (reached) break;
        }
        if (most == 0) continue;
        const int32_t from = cx - half[1] > p.left ? cx - half[1] : p.left, to = cx + half[1] + 1 < p.right ? cx + half[1] + 1 : p.right;
        if (from >= to) continue;
        // The weights from the rows' first pixel on, stretch by stretch:
        // weight w up to the pixel before ring w + 1 on the left, then from
        // the middle out, weight w up to ring w's last pixel on the right.
        int32_t at = from;
        auto lay = [&](int32_t end, int32_t w) {
            end = end < to ? end : to;
            if (at >= end) return;
            const __m256i lanes = _mm256_set1_epi16((short)w);
            for (int32_t x = at; x < end; x += 16) _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights + (x - from)), lanes);
            at = end;
        };
        for (int32_t w = 1; w < most; w++) lay(cx - half[w + 1], w);
        for (int32_t w = most; w > 0; w--) lay(cx + half[w] + 1, w);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(weights + (to - from)), zero);  // past the rows' last
        if (below) PuffRow16(p, cy + dy, from, to, weights);
        if (above) PuffRow16(p, cy - dy, from, to, weights);
    }
}

// PieceLevels sixteen pixels at a time, each level from the same single
// float products (no fused multiply-add), the lanes past `to` kept.
void PieceLevelsWide(int64_t from, int64_t to, float n0, float dn) {
    const __m256 low = _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f);
    const __m256 high = _mm256_setr_ps(8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f);
    const __m256 sn = _mm256_set1_ps(dn), n = _mm256_set1_ps(n0);
    const __m256i zero = _mm256_setzero_si256(), full = _mm256_set1_epi16(255);
    for (int64_t x = from; x <= to; x += 16) {
        const __m256 at = _mm256_set1_ps((float)(x - from));
        const __m256 na = _mm256_add_ps(n, _mm256_mul_ps(_mm256_add_ps(at, low), sn));
        const __m256 nb = _mm256_add_ps(n, _mm256_mul_ps(_mm256_add_ps(at, high), sn));
        const __m256i a = _mm256_cvttps_epi32(_mm256_mul_ps(na, _mm256_loadu_ps(g_invRow + x)));
        const __m256i b = _mm256_cvttps_epi32(_mm256_mul_ps(nb, _mm256_loadu_ps(g_invRow + x + 8)));
        // Packed within each half, the quarters put back in order.
        const __m256i levels = _mm256_min_epi16(_mm256_max_epi16(_mm256_permute4x64_epi64(_mm256_packs_epi32(a, b), 0xD8), zero), full);
        int16_t* const out = g_levelRow + x;
        const __m256i mine = _mm256_load_si256(reinterpret_cast<const __m256i*>(kLanes16.mask[Least(16, to - x + 1)]));
        const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(old, levels, mine));
    }
}

template <>
void StripBlend<true>(uint8_t* line, int64_t from, int64_t to, const CloudTexture& k) {
    const __m256i mul = _mm256_set1_epi16((short)(uint16_t)k.m);
    for (int64_t x = from; x <= to; x += 16) {
        const int64_t count = Least(16, to - x + 1);
        const __m256i t = _mm256_and_si256(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g_texelRow + x))),
                                           _mm256_load_si256(reinterpret_cast<const __m256i*>(kLanes16.mask[count])));
        const __m256i levels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g_levelRow + x));
        // Clear sky between the clouds (a texel or a level of 0 at every
        // pixel): each pixel stays as it is.
        const __m256i cover = _mm256_mullo_epi16(t, levels);
        if (_mm256_testz_si256(cover, cover)) continue;
        CloudBlend16(line + x * 2, count, t, levels, mul, k.end);
    }
}

}  // namespace soft_card_internal
#endif
