// The software card's texel places and the deck's blend for processors
// with AVX-512 (byte and word lanes, and their 256-bit forms): this file
// alone is compiled with -mavx512bw -mavx512vl, and is reached only where
// g_wide512 says the processor has them (see soft_InitOnce). The same
// arithmetic as the AVX2 rows in soft_card_avx2.cpp, in the same order and
// without fused multiply-adds, so the same values: eight segments' starts
// and steps at a time, sixteen places at a time, thirty-two pixels of the
// deck blended at a time.
#include "hw3d/soft_card_internal.h"

#if defined(KRX_WIDE_LANES)
#if !defined(__AVX512BW__) || !defined(__AVX512VL__)
#error "soft_card_avx512.cpp is to be compiled with -mavx512bw -mavx512vl"
#endif
// GCC 12's own AVX-512 headers start some results from an undefined
// register, which its flow analysis takes for a read of an unset one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

namespace soft_card_internal {
namespace {

// Eight segments' start (16.16, in the repeat range) and step of one value
// of a row, as SegmentLanes4 works out four.
[[gnu::always_inline]] inline void SegmentLanes8(__m512d r, __m512d d, __m512d scale, __m512d mid, __m512d half, __m512d inv, __m512d wx,
                                                 int32_t* start, int32_t* step) {
    const __m512d v = _mm512_mul_pd(_mm512_add_pd(r, _mm512_mul_pd(d, mid)), inv);
    const __m512d st = _mm512_mul_pd(_mm512_mul_pd(_mm512_sub_pd(d, _mm512_mul_pd(v, wx)), inv), scale);
    const __m512d sa = _mm512_sub_pd(_mm512_mul_pd(v, scale), _mm512_mul_pd(st, half));
    const __m512d kept = _mm512_min_pd(_mm512_max_pd(sa, _mm512_set1_pd(-kTexelLimit)), _mm512_set1_pd(kTexelLimit));
    // Truncated, then the low word of x + 1.5 x 2^52 (see LowWords4).
    const __m512d whole = _mm512_roundscale_pd(_mm512_add_pd(kept, _mm512_set1_pd(kRepeat)), _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __m512i bits = _mm512_castpd_si512(_mm512_add_pd(whole, _mm512_set1_pd(6755399441055744.0)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(start), _mm512_cvtepi64_epi32(bits));
    const __m512d fixed = _mm512_min_pd(_mm512_max_pd(st, _mm512_set1_pd(-kFixedLimit)), _mm512_set1_pd(kFixedLimit));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(step), _mm512_cvttpd_epi32(fixed));
}

// The sixteen-pixel segments of columns from..to of a row in perspective
// (see RowPlaces) eight at a time into g_segRow.
void RowSegments8(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV) {
    const int64_t length = to - from + 1, n = (length + 15) / 16;
    const __m512d wx = _mm512_set1_pd(xW), w8 = _mm512_set1_pd(w), one = _mm512_set1_pd(1.0), halfOne = _mm512_set1_pd(0.5);
    const __m512d ru = _mm512_set1_pd(_mm_cvtsd_f64(uv)), rv = _mm512_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv)));
    const __m512d du = _mm512_set1_pd(_mm_cvtsd_f64(xUV)), dv = _mm512_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(xUV, xUV)));
    const __m512d su = _mm512_set1_pd(_mm_cvtsd_f64(sUV)), sv = _mm512_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(sUV, sUV)));
    const __m512d sizes = _mm512_set1_pd(16.0), last = _mm512_set1_pd((double)(to + 1));
    __m512d x = _mm512_add_pd(_mm512_set1_pd((double)from), _mm512_mul_pd(sizes, _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0)));
    const __m512d eight = _mm512_set1_pd(128.0);
    for (int64_t s = 0; s < n; s += 8, x = _mm512_add_pd(x, eight)) {
        const __m512d count = _mm512_min_pd(sizes, _mm512_sub_pd(last, x));
        const __m512d half = _mm512_mul_pd(_mm512_sub_pd(count, one), halfOne);
        const __m512d mid = _mm512_add_pd(x, half);
        const __m512d inv = _mm512_div_pd(one, _mm512_add_pd(w8, _mm512_mul_pd(wx, mid)));
        SegmentLanes8(ru, du, su, mid, half, inv, wx, g_segRow[0] + s, g_segRow[2] + s);
        SegmentLanes8(rv, dv, sv, mid, half, inv, wx, g_segRow[1] + s, g_segRow[3] + s);
    }
}

// RowPlaces for a row in perspective, sixteen places at a time (up to the
// next sixteen past `to` written too). Tiled: places in a strip's tiled
// copy (see CloudTexture; low and inner are its).
template <bool Tiled>
void RowPlaces512(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV, uint32_t uMask, uint32_t vMask,
              int32_t log2w, uint32_t low, int32_t inner) {
    RowSegments8(from, to, w, xW, uv, xUV, sUV);
    const int64_t n = (to - from + 16) / 16;
    const __m512i uLanes = _mm512_set1_epi32((int)uMask), vLanes = _mm512_set1_epi32((int)vMask);
    const __m512i lowLanes = _mm512_set1_epi32((int)low);
    const __m128i rowShift = _mm_cvtsi32_si128(log2w), innerShift = _mm_cvtsi32_si128(inner);
    const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int64_t s = 0; s < n; s++) {
        const __m512i u = _mm512_add_epi32(_mm512_set1_epi32(g_segRow[0][s]), _mm512_mullo_epi32(_mm512_set1_epi32(g_segRow[2][s]), steps));
        const __m512i v = _mm512_add_epi32(_mm512_set1_epi32(g_segRow[1][s]), _mm512_mullo_epi32(_mm512_set1_epi32(g_segRow[3][s]), steps));
        const __m512i u16 = _mm512_srli_epi32(u, 16), v16 = _mm512_srli_epi32(v, 16);
        __m512i places;
        if constexpr (Tiled) {
            // As StripPlaces4.
            const __m512i tile = _mm512_sll_epi32(_mm512_or_si512(_mm512_and_si512(u16, uLanes), _mm512_and_si512(v16, lowLanes)), innerShift);
            places = _mm512_or_si512(_mm512_or_si512(_mm512_sll_epi32(_mm512_and_si512(v16, vLanes), rowShift), tile),
                                     _mm512_and_si512(u16, lowLanes));
        } else {
            places = _mm512_or_si512(_mm512_sll_epi32(_mm512_and_si512(v16, vLanes), rowShift), _mm512_and_si512(u16, uLanes));
        }
        _mm512_storeu_si512(g_placeRow + from + s * 16, places);
    }
}

}  // namespace

void StripTexels512(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV, const CloudTexture& k) {
    RowPlaces512<true>(from, to, w, xW, uv, xUV, sUV, k.uMask, k.vMask, k.log2w, k.low, k.inner);
    FetchTexels(from, to, k.texels);
}

void TablePlaces512(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV, uint32_t uMask, uint32_t vMask,
                    int32_t log2w) {
    RowPlaces512<false>(from, to, w, xW, uv, xUV, sUV, uMask, vMask, log2w, 0, 0);
}

// StripBlend<true> thirty-two pixels at a time (see CloudBlend16): the
// frame's pixels past `to` neither read nor written.
void StripBlend512(uint8_t* line, int64_t from, int64_t to, const CloudTexture& k) {
    const __m512i mul = _mm512_set1_epi16((short)(uint16_t)k.m), full = _mm512_set1_epi16(255);
    const __m512i divide = _mm512_set1_epi16((short)0x8081);
    auto div255 = [&](__m512i x) { return _mm512_srli_epi16(_mm512_mulhi_epu16(x, divide), 7); };
    // The shade, a full texel's: 255 x m >> 15 from the product's two halves.
    const __m512i lo = _mm512_mullo_epi16(full, mul), hi = _mm512_mulhi_epu16(full, mul);
    const __m512i o = _mm512_min_epi16(_mm512_or_si512(_mm512_slli_epi16(hi, 1), _mm512_srli_epi16(lo, 15)), full);
    uint16_t* const pixels = reinterpret_cast<uint16_t*>(line);
    for (int64_t x = from; x <= to; x += 32) {
        const int64_t count = to - x + 1 < 32 ? to - x + 1 : 32;
        const __mmask32 mine = (__mmask32)(count == 32 ? 0xFFFFFFFFu : (1u << count) - 1);
        const __m512i t = _mm512_maskz_cvtepu8_epi16(mine, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g_texelRow + x)));
        const __m512i levels = _mm512_loadu_si512(g_levelRow + x);
        // Clear sky between the clouds (a texel or a level of 0 at every
        // pixel): each pixel stays as it is.
        const __m512i cover = _mm512_mullo_epi16(t, levels);
        if (!_mm512_test_epi16_mask(cover, cover)) continue;
        const __m512i alpha = div255(cover);
        const __m512i rest = _mm512_sub_epi16(full, alpha);
        const __m512i shade = _mm512_mullo_epi16(o, alpha);
        const __m512i old = _mm512_maskz_loadu_epi16(mine, pixels + x);
        const __m512i r = _mm512_and_si512(_mm512_srli_epi16(old, 8), _mm512_set1_epi16(0xF8));
        const __m512i gr = _mm512_and_si512(_mm512_srli_epi16(old, 3), _mm512_set1_epi16(0xFC));
        const __m512i b = _mm512_and_si512(_mm512_slli_epi16(old, 3), _mm512_set1_epi16(0xF8));
        const __m512i nr = div255(_mm512_add_epi16(shade, _mm512_mullo_epi16(r, rest)));
        const __m512i ng = div255(_mm512_add_epi16(shade, _mm512_mullo_epi16(gr, rest)));
        const __m512i nb = div255(_mm512_add_epi16(shade, _mm512_mullo_epi16(b, rest)));
        const __m512i packed = _mm512_or_si512(_mm512_or_si512(_mm512_slli_epi16(_mm512_and_si512(nr, _mm512_set1_epi16(0xF8)), 8),
                                                               _mm512_slli_epi16(_mm512_and_si512(ng, _mm512_set1_epi16(0xFC)), 3)),
                                               _mm512_srli_epi16(nb, 3));
        _mm512_mask_storeu_epi16(pixels + x, mine, packed);
    }
}

}  // namespace soft_card_internal
#endif
