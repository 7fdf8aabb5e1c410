// The software card: draws into a frame buffer in memory and shows it
// through the present routine the program lends it (the _HW3D_HOST record
// passed as the instance). It keeps the whole contract of the descriptor
// table so that the program's card path runs for real, without a 3D card.
#include "hw3d/soft_card.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Code for processors with AVX2, chosen at run time.
#define KRX_WIDE_LANES 1
#define KRX_AVX2 __attribute__((target("avx2")))
#endif

#include "display/hw3d.h"
#include "display/hw3d_draw.h"

SoftCard soft_Card;

namespace {
// The loops that work on eight pixels at a time in SSE2 lanes (clouds and
// textured opaque runs on a 16-bit frame) give the same pixels as the pixel
// loops; KRX_SOFTCARD_LANES=0 leaves them out, for the tests that compare.
// Where the processor has AVX2 the rows of cloud quads and of the terrain
// take sixteen pixels at a time, with the same arithmetic and so the same
// pixels as eight;
// KRX_SOFTCARD_LANES=8 keeps them to eight.
bool g_lanes = true;
bool g_wide = false;
}  // namespace

SoftFill soft_TriangleFill(uint32_t colour, uint32_t flags) {
    return SoftFill{colour & 0xFFFFFFu, nullptr, flags & HW3D_FLAG_ALPHA ? 256 : -1};
}

uint32_t soft_ShadeCorner(uint32_t colour) {
    // 128 x (g / 128)^(2/3): a channel c times this over 128 is
    // (c^1.5 x g / 128)^(2/3).
    static const auto kLinear = [] {
        std::array<uint8_t, 128> t{};
        for (int32_t g = 0; g < 128; g++) t[g] = (uint8_t)std::lround(128.0 * std::pow(g / 128.0, 2.0 / 3.0));
        return t;
    }();
    const uint32_t r = colour & 0xFF, gr = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF;
    if (r != gr || gr != b || r >= 128) return colour;
    const uint32_t l = kLinear[r];
    return (colour & 0xFF000000u) | l << 16 | l << 8 | l;
}

SoftFill soft_QuadFill(const void* texture, int32_t word) {
    const auto* t = static_cast<const _HW3D_TEXTURE*>(texture);
    SoftFill fill = {0xFFFFFFu, t, -1};
    if (t && (t->renderFlags & HW3D_FLAG_ALPHA)) fill.alpha = word > 0 && word < 255 ? word : 256;
    return fill;
}

int32_t soft_QuadSplit(const void* p1, const void* p2, const void* p3, const void* p4, const _HW3D_VERTEX* tri[2][3]) {
    auto* a = static_cast<const _HW3D_VERTEX*>(p1);
    auto* b = static_cast<const _HW3D_VERTEX*>(p2);
    auto* c = static_cast<const _HW3D_VERTEX*>(p3);
    auto* d = static_cast<const _HW3D_VERTEX*>(p4);
    tri[0][0] = a, tri[0][1] = b, tri[0][2] = c;
    if (!d || d == c || !c || memcmp(c, d, sizeof *c) == 0) return 1;
    tri[1][0] = a, tri[1][1] = c, tri[1][2] = d;
    return 2;
}

void soft_Clip(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const SoftCard& c = soft_Card;
    *x1 = c.clipX1 > 0 ? c.clipX1 : 0;
    *y1 = c.clipY1 > 0 ? c.clipY1 : 0;
    *x2 = c.clipX2 < c.width ? c.clipX2 : c.width;
    *y2 = c.clipY2 < c.height ? c.clipY2 : c.height;
}

namespace {

// The card's devices, chosen by control code 32 + n: each takes modes up to
// its size.
struct Device {
    const char* name;
    int32_t maxWidth, maxHeight;
};
constexpr Device kDevices[] = {
    {"Up to 1024x768", 1024, 768},
    {"Up to 800x600", 800, 600},
    {"Up to 640x480", 640, 480},
};
constexpr int32_t kDeviceCount = (int32_t)(sizeof kDevices / sizeof kDevices[0]);

struct Size {
    int32_t width, height;
};
constexpr Size kModes[] = {{640, 480}, {800, 600}, {1024, 768}};

// Passes that need the frame buffer locked: the same as the software path,
// since every pixel of ours is in memory.
constexpr intptr_t kLockMask = 0x10F;

SoftCard& g = soft_Card;

void FreeFrame(void) {
    free(g.pixels);
    g.pixels = nullptr;
    g.width = g.height = g.bytes = 0;
    g.locked = 0;
}

bool Listed(int32_t width, int32_t height) {
    for (const Size& s : kModes)
        if (s.width == width && s.height == height) return true;
    return false;
}

bool Fits(int32_t width, int32_t height) {
    const Device& d = kDevices[g.device];
    return width >= 1 && height >= 1 && width <= d.maxWidth && height <= d.maxHeight;
}

uint32_t Pack(int32_t r, int32_t gr, int32_t b) {
    if (g.bytes == 4) return (uint32_t)r << 16 | (uint32_t)gr << 8 | (uint32_t)b;
    return (uint32_t)(r >> 3) << 11 | (uint32_t)(gr >> 2) << 5 | (uint32_t)(b >> 3);
}

void Unpack(uint32_t p, int32_t* r, int32_t* gr, int32_t* b) {
    if (g.bytes == 4) {
        *r = (int32_t)(p >> 16 & 0xFF), *gr = (int32_t)(p >> 8 & 0xFF), *b = (int32_t)(p & 0xFF);
    } else {
        *r = (int32_t)(p >> 11 & 0x1F) << 3, *gr = (int32_t)(p >> 5 & 0x3F) << 2, *b = (int32_t)(p & 0x1F) << 3;
    }
}

uint8_t* At(int32_t x, int32_t y) { return g.pixels + ((size_t)y * (size_t)g.width + (size_t)x) * (size_t)g.bytes; }

uint32_t Get(int32_t x, int32_t y) {
    uint8_t* p = At(x, y);
    if (g.bytes == 4) {
        uint32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

void Put(int32_t x, int32_t y, uint32_t pixel) {
    uint8_t* p = At(x, y);
    if (g.bytes == 4) {
        memcpy(p, &pixel, 4);
    } else {
        uint16_t v = (uint16_t)pixel;
        memcpy(p, &v, 2);
    }
}

void Clip(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) { soft_Clip(x1, y1, x2, y2); }

int32_t ClampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

using Fill = SoftFill;
double Unit(const Fill& f) { return f.alpha < 0 ? 128.0 : 255.0; }

int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// floor(n / d) for an n that grows by the same amount each row, kept as a
// quotient and a remainder so that a row costs no division.
struct Walk {
    int64_t q, r, d, dq, dr;  // n = q*d + r, 0 <= r < d; a row adds dq*d + dr
    void Start(int64_t n, int64_t divisor, int64_t perRow) {
        d = divisor;
        q = FloorDiv(n, d), r = n - q * d;
        dq = FloorDiv(perRow, d), dr = perRow - dq * d;
    }
    void Next(void) {
        // Without a branch: whether the remainder carries changes from row
        // to row with no pattern a predictor could follow.
        r += dr;
        const int64_t carry = r >= d;
        r -= d & -carry;
        q += dq + carry;
    }
};

// What is interpolated across a triangle: 1/z, the four colour channels,
// the texture coordinates and the fog amount, each times 1/z.
constexpr int kAttrs = 8;
constexpr int kSegmentShift = 4;
constexpr int64_t kSegment = 1 << kSegmentShift;  // pixels between two perspective divides

// What the pixels of a triangle are made of, fixed for the triangle.
struct Shader {
    const uint8_t* texels;
    uint32_t uMask, vMask;  // the texture's columns and rows less one
    int32_t log2w;
    const uint8_t* pal;
    bool grey, holes;
    bool cover;        // a blended intensity texture: the texel is also its cover
    int32_t flat[3];   // the fill colour without a texture
    int32_t alpha;
    int32_t fog[3];
    const void* lut;   // each texel's finished pixel (see TableRun), or null
    const uint64_t* palLanes;  // each texel's colour as 16-bit lanes (see PaletteLanes), or null
    bool greyLight;    // a texture under grey corners: one shade for the three channels
};

// The interpolated values at a pixel, in 1/65536: the corner colour (under
// a texture scaled so that 128 modulates by one; without one, the finished
// channel level), the alpha, the texel position (wrapping with the texture,
// whose size divides 2^32) and the fog amount (65536 all fog).
struct Fixed {
    int32_t c[3];
    int32_t a;
    uint32_t u, v;
    int32_t f;
};

#if defined(__SSE2__)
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
    // texel x m >> 15 from the product's two halves.
    const __m128i lo = _mm_mullo_epi16(t, mul), hi = _mm_mulhi_epu16(t, mul);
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
// shade (texel x m >> 15, at most 255) and blend over the frame in 16-bit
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
        const int64_t count = std::min<int64_t>(8, n - k);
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
#endif

#if defined(__SSE2__)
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
        const int64_t count = std::min<int64_t>(8, n - k);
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
        alignas(16) uint16_t spare[8];
        uint8_t* to = dst + 16 <= end ? dst : reinterpret_cast<uint8_t*>(spare);
        __m128i keep = _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(kLanes[count])), _mm_set1_epi16(-1));
        if (holes) keep = _mm_or_si128(keep, _mm_cmpeq_epi16(t, _mm_setzero_si128()));
        if (count < 8 || holes) {
            if (to != dst) memcpy(spare, dst, (size_t)count * 2);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
            pixel = _mm_or_si128(_mm_andnot_si128(keep, pixel), _mm_and_si128(keep, old));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), pixel);
        if (to != dst) memcpy(dst, spare, (size_t)count * 2);
    }
}
#endif

#if defined(__SSE2__)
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

#if defined(KRX_WIDE_LANES)
// GouraudLanes8 sixteen pixels at a time where the processor has AVX2: each
// value's lanes hold pixels 0-3 and 8-11 in one register and 4-7 and 12-15
// in the other, so that packing them (within each half) leaves the pixels
// in order. Each lane's value is the start plus its place times the step,
// wrapping as the pixel loop's sums do.
[[gnu::noinline]] KRX_AVX2 int64_t GouraudLanes16(uint8_t* dst, int64_t n, uint32_t* c0, uint32_t dc0, uint32_t* c1, uint32_t dc1,
                                                  uint32_t* c2, uint32_t dc2) {
    const int64_t whole = n & ~int64_t(15);
    const __m256i place = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
    auto lanes = [&](uint32_t c, uint32_t dc, __m256i* hi, __m256i* sixteen) KRX_AVX2 {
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
#endif

#if defined(KRX_WIDE_LANES)
// n pixels (at least sixteen) of one 16-bit colour from dst on, sixteen at
// a time where the processor has AVX2; the last sixteen end at the run's
// end, over pixels already done.
[[gnu::noinline]] KRX_AVX2 void FillLanes16(uint8_t* dst, int64_t n, uint16_t pixel) {
    const __m256i all = _mm256_set1_epi16((short)pixel);
    int64_t k = 0;
    for (; k + 32 <= n; k += 32) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * 2), all);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * 2 + 32), all);
    }
    if (k + 16 <= n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + k * 2), all), k += 16;
    if (k < n) _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + (n - 16) * 2), all);
}
#endif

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
        const int64_t count = std::min<int64_t>(8, n - k);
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
        alignas(16) uint16_t spare[8];
        uint8_t* to = dst + 16 <= end ? dst : reinterpret_cast<uint8_t*>(spare);
        __m128i keep = _mm_xor_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(kLanes[count])), _mm_set1_epi16(-1));
        if (holes) {
            const __m128i t = _mm_setr_epi16((short)index[0], (short)index[1], (short)index[2], (short)index[3], (short)index[4],
                                             (short)index[5], (short)index[6], (short)index[7]);
            keep = _mm_or_si128(keep, _mm_cmpeq_epi16(t, _mm_setzero_si128()));
        }
        if (count < 8 || holes) {
            if (to != dst) memcpy(spare, dst, (size_t)count * 2);
            const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
            pixel = _mm_or_si128(_mm_andnot_si128(keep, pixel), _mm_and_si128(keep, old));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), pixel);
        if (to != dst) memcpy(dst, spare, (size_t)count * 2);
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
#endif

// n pixels of a row from dst on, starting at p and moving by d a pixel.
// Made for each kind of triangle and inlined into its row loop, so that the
// loop carries only what the triangle needs.
template <bool Tex, bool Fog, int Blend, bool Wide>
[[gnu::always_inline]] inline void ShadeRun(const Shader& sh, uint8_t* dst, int64_t n, const Fixed& p, const Fixed& d) {
    constexpr int kBytes = Wide ? 4 : 2;
    // The values in locals: the frame's stores could otherwise alias them.
    // They step as unsigned words, so a runaway step wraps where it would
    // overflow; what they give is clamped to a channel's range.
    uint32_t c0 = (uint32_t)p.c[0], c1 = (uint32_t)p.c[1], c2 = (uint32_t)p.c[2];
    const uint32_t dc0 = (uint32_t)d.c[0], dc1 = (uint32_t)d.c[1], dc2 = (uint32_t)d.c[2];
    [[maybe_unused]] uint32_t a = (uint32_t)p.a, f = (uint32_t)p.f;
    [[maybe_unused]] const uint32_t da = (uint32_t)d.a, df = (uint32_t)d.f;
    [[maybe_unused]] uint32_t u = p.u, v = p.v;
    [[maybe_unused]] const uint32_t du = d.u, dv = d.v;
    [[maybe_unused]] const uint8_t* texels = sh.texels;
    [[maybe_unused]] const uint8_t* pal = sh.pal;
    [[maybe_unused]] const uint32_t uMask = sh.uMask, vMask = sh.vMask;
    [[maybe_unused]] const int32_t log2w = sh.log2w;
    [[maybe_unused]] const bool holes = sh.holes, grey = sh.grey, coverByTexel = sh.cover;
    [[maybe_unused]] const int32_t fog0 = sh.fog[0], fog1 = sh.fog[1], fog2 = sh.fog[2], fixedAlpha = sh.alpha;
#if defined(__SSE2__)
    if constexpr (Tex && !Blend && !Wide) {
        if (n >= 3 && g_lanes) {
            TexturedRun8<Fog>(sh, dst, n, p, d);
            return;
        }
    }
#endif
    if constexpr (!Tex && !Fog && !Blend) {
        if ((dc0 | dc1 | dc2) == 0) {
            // One colour all along: the pixel once, then copies.
            const int32_t o0 = std::clamp((int32_t)c0 >> 16, 0, 255), o1 = std::clamp((int32_t)c1 >> 16, 0, 255),
                          o2 = std::clamp((int32_t)c2 >> 16, 0, 255);
            if constexpr (Wide) {
                const uint32_t pixel = (uint32_t)o0 << 16 | (uint32_t)o1 << 8 | (uint32_t)o2;
                for (int64_t k = 0; k < n; k++) memcpy(dst + k * 4, &pixel, 4);
            } else {
                const uint16_t pixel = (uint16_t)((o0 >> 3) << 11 | (o1 >> 2) << 5 | (o2 >> 3));
#if defined(KRX_WIDE_LANES)
                if (g_wide && n >= 16) {
                    FillLanes16(dst, n, pixel);
                    return;
                }
#endif
                for (int64_t k = 0; k < n; k++) memcpy(dst + k * 2, &pixel, 2);
            }
            return;
        }
        // Values move in a straight line along the run: when both its ends
        // are levels, so is every pixel between, and none needs clamping.
        auto inside = [n](uint32_t c, uint32_t dc) {
            const int64_t first = (int32_t)c, last = first + (int64_t)(int32_t)dc * (n - 1);
            return first >= 0 && first < (256 << 16) && last >= 0 && last < (256 << 16);
        };
        if (n > 1 && inside(c0, dc0) && inside(c1, dc1) && inside(c2, dc2)) {
            int64_t k = 0;
#if defined(__SSE2__)
            if constexpr (!Wide) {
#if defined(KRX_WIDE_LANES)
                if (g_wide && n >= 16) k = GouraudLanes16(dst, n, &c0, dc0, &c1, dc1, &c2, dc2), dst += k * 2;
#endif
                if (g_lanes) {
                    const int64_t more = GouraudLanes8(dst, n - k, &c0, dc0, &c1, dc1, &c2, dc2);
                    k += more, dst += more * 2;
                }
            }
#endif
            for (; k < n; k++, dst += kBytes, c0 += dc0, c1 += dc1, c2 += dc2) {
                if constexpr (Wide) {
                    const uint32_t pixel = (c0 >> 16) << 16 | (c1 >> 16) << 8 | c2 >> 16;
                    memcpy(dst, &pixel, 4);
                } else {
                    const uint16_t pixel = (uint16_t)((c0 >> 19) << 11 | (c1 >> 18) << 5 | c2 >> 19);
                    memcpy(dst, &pixel, 2);
                }
            }
            return;
        }
    }
    if constexpr (Tex && !Fog && Blend == 2) {
        if (grey && coverByTexel && !holes && (dc0 | dc1 | dc2) == 0) {
            // A cloud: an intensity texture covering by its texels under one
            // colour. The three channels are blended at once, each in its own
            // 21 bits of a 64-bit word: x / 255 is (x + 1 + (x >> 8)) >> 8
            // for every x up to 255 * 255, so no lane carries into the next.
            constexpr uint64_t kOnes = 1u | 1ull << 21 | 1ull << 42, kBytes8 = 0xFFu * kOnes;
            const int32_t m0 = (int32_t)c0 >> 8, m1 = (int32_t)c1 >> 8, m2 = (int32_t)c2 >> 8;
            const bool one = m0 == m1 && m1 == m2;
#if defined(__SSE2__)
            if constexpr (!Wide) {
                if (one && m0 >= 0 && m0 < 65536 && g_lanes) {
                    CloudRun8(dst, n, texels, u, du, v, dv, uMask, vMask, log2w, a, da, m0,
                              g.pixels + (size_t)g.width * (size_t)g.height * 2);
                    return;
                }
            }
#endif
            for (int64_t k = 0; k < n; k++, dst += kBytes) {
                const int32_t index = texels[(v >> 16 & vMask) << log2w | (u >> 16 & uMask)];
                u += du, v += dv;
                const uint32_t at = (uint32_t)std::clamp((int32_t)a >> 16, 0, 255);
                a += da;
                const uint32_t alpha = at * (uint32_t)index / 255;
                if (alpha == 0) continue;  // leaves the pixel as it is
                uint64_t o;
                if (one) {
                    o = (uint64_t)std::clamp(index * m0 >> 15, 0, 255) * kOnes;
                } else {
                    o = (uint64_t)std::clamp(index * m0 >> 15, 0, 255) | (uint64_t)std::clamp(index * m1 >> 15, 0, 255) << 21 |
                        (uint64_t)std::clamp(index * m2 >> 15, 0, 255) << 42;
                }
                uint64_t old;
                if constexpr (Wide) {
                    uint32_t p32;
                    memcpy(&p32, dst, 4);
                    old = (uint64_t)(p32 >> 16 & 0xFF) | (uint64_t)(p32 >> 8 & 0xFF) << 21 | (uint64_t)(p32 & 0xFF) << 42;
                } else {
                    uint16_t p16;
                    memcpy(&p16, dst, 2);
                    old = (uint64_t)(p16 >> 11 & 0x1F) << 3 | (uint64_t)(p16 >> 5 & 0x3F) << 23 | (uint64_t)(p16 & 0x1F) << 45;
                }
                const uint64_t sum = o * alpha + old * (255 - alpha);
                const uint64_t out = (sum + kOnes + (sum >> 8 & kBytes8)) >> 8 & kBytes8;
                if constexpr (Wide) {
                    const uint32_t pixel = (uint32_t)(out & 0xFF) << 16 | (uint32_t)(out >> 21 & 0xFF) << 8 | (uint32_t)(out >> 42);
                    memcpy(dst, &pixel, 4);
                } else {
                    const uint16_t pixel = (uint16_t)((out >> 3 & 0x1F) << 11 | (out >> 23 & 0x3F) << 5 | out >> 45);
                    memcpy(dst, &pixel, 2);
                }
            }
            return;
        }
    }
    for (int64_t k = 0; k < n; k++, dst += kBytes) {
        [[maybe_unused]] uint32_t cover = 255;
        int32_t o0, o1, o2;
        if constexpr (!Tex) {
            // The flat colour is in the corners' values already.
            o0 = std::clamp((int32_t)c0 >> 16, 0, 255), o1 = std::clamp((int32_t)c1 >> 16, 0, 255);
            o2 = std::clamp((int32_t)c2 >> 16, 0, 255);
            c0 += dc0, c1 += dc1, c2 += dc2;
        } else {
            const int32_t m0 = (int32_t)c0 >> 8, m1 = (int32_t)c1 >> 8, m2 = (int32_t)c2 >> 8;
            c0 += dc0, c1 += dc1, c2 += dc2;
            int32_t r, gr, bl;
            const uint32_t tx = u >> 16 & uMask, ty = v >> 16 & vMask;
            u += du, v += dv;
            const uint8_t index = texels[ty << log2w | tx];
            if (index == 0 && holes) {
                if constexpr (Blend == 2) a += da;
                if constexpr (Fog) f += df;
                continue;
            }
            if (grey) {
                r = gr = bl = index;
                if (coverByTexel) cover = index;
            } else {
                const uint8_t* rgb = pal + index * 3;
                r = rgb[0], gr = rgb[1], bl = rgb[2];
            }
            o0 = std::clamp(r * m0 >> 15, 0, 255), o1 = std::clamp(gr * m1 >> 15, 0, 255);
            o2 = std::clamp(bl * m2 >> 15, 0, 255);
        }
        if constexpr (Fog) {
            // Towards the fog colour by the corners' fog amount, taken in
            // 14 bits (as the lane loops take it).
            const int32_t t = std::clamp((int32_t)f, 0, 65536) >> 2;
            f += df;
            o0 += (fog0 - o0) * t >> 14, o1 += (fog1 - o1) * t >> 14, o2 += (fog2 - o2) * t >> 14;
        }
        if constexpr (Blend) {
            uint32_t alpha = (uint32_t)fixedAlpha;
            if constexpr (Blend == 2) alpha = (uint32_t)std::clamp((int32_t)a >> 16, 0, 255), a += da;
            alpha = alpha * cover / 255;
            if (alpha == 0) continue;  // leaves the pixel as it is
            if (alpha < 255) {
                uint32_t dr, dg, db;
                if constexpr (Wide) {
                    uint32_t old;
                    memcpy(&old, dst, 4);
                    dr = old >> 16 & 0xFF, dg = old >> 8 & 0xFF, db = old & 0xFF;
                } else {
                    uint16_t old;
                    memcpy(&old, dst, 2);
                    dr = (uint32_t)(old >> 11 & 0x1F) << 3, dg = (uint32_t)(old >> 5 & 0x3F) << 2, db = (uint32_t)(old & 0x1F) << 3;
                }
                const uint32_t rest = 255 - alpha;
                o0 = (int32_t)(((uint32_t)o0 * alpha + dr * rest) / 255);
                o1 = (int32_t)(((uint32_t)o1 * alpha + dg * rest) / 255);
                o2 = (int32_t)(((uint32_t)o2 * alpha + db * rest) / 255);
            }
        }
        if constexpr (Wide) {
            const uint32_t pixel = (uint32_t)o0 << 16 | (uint32_t)o1 << 8 | (uint32_t)o2;
            memcpy(dst, &pixel, 4);
        } else {
            const uint16_t p16 = (uint16_t)((o0 >> 3) << 11 | (o1 >> 2) << 5 | (o2 >> 3));
            memcpy(dst, &p16, 2);
        }
    }
}

// An opaque, unfogged texture under one colour at every corner: each
// texel's finished pixel comes from the triangle's table.
template <bool Wide>
[[gnu::always_inline]] inline void TableRun(const Shader& sh, uint8_t* dst, int64_t n, const Fixed& p, const Fixed& d) {
    using Pixel = std::conditional_t<Wide, uint32_t, uint16_t>;
    const auto* lut = static_cast<const Pixel*>(sh.lut);
    const uint8_t* texels = sh.texels;
    const uint32_t uMask = sh.uMask, vMask = sh.vMask, du = d.u, dv = d.v;
    const int32_t log2w = sh.log2w;
    const bool holes = sh.holes;
#if defined(__SSE2__)
    if constexpr (!Wide) {
        if (n >= 4 && g_lanes) {
            TableRun8(sh, dst, n, p, d);
            return;
        }
    }
#endif
    uint32_t u = p.u, v = p.v;
    for (int64_t k = 0; k < n; k++, dst += sizeof(Pixel), u += du, v += dv) {
        const uint8_t index = texels[(v >> 16 & vMask) << log2w | (u >> 16 & uMask)];
        if (index == 0 && holes) continue;
        memcpy(dst, &lut[index], sizeof(Pixel));
    }
}
// Each palette colour and its index as four 16-bit lanes (r, g, b, index)
// for the lane loop of textured runs, made anew whenever the palette's
// colours are not those it was made from (the program may change them
// between any two triangles).
alignas(16) uint64_t g_palLanes[256];
uint8_t g_palLanesFrom[768];
bool g_palLanesMade = false;
uint64_t g_palLanesMadeCount = 0;  // how many times they were made: a new count, new colours
const uint64_t* PaletteLanes(const uint8_t* pal) {
    if (!g_palLanesMade || memcmp(pal, g_palLanesFrom, sizeof g_palLanesFrom) != 0) {
        memcpy(g_palLanesFrom, pal, sizeof g_palLanesFrom);
        g_palLanesMadeCount++;
        for (uint64_t i = 0; i < 256; i++)
            g_palLanes[i] = pal[i * 3] | (uint64_t)pal[i * 3 + 1] << 16 | (uint64_t)pal[i * 3 + 2] << 32 | i << 48;
        g_palLanesMade = true;
    }
    return g_palLanes;
}

uint16_t g_lut16[256];
uint32_t g_lut32[256];
#if defined(__SSE2__)
// The last tables of a 16-bit frame with the unit 128, kept from one
// triangle to the next with what each was made from: the corner colour,
// grey texels or the palette's colours (as the count of PaletteLanes when
// it was made: the palette as it was then).
struct KeptTable {
    alignas(16) uint16_t pixel[256];
    uint32_t rgb;
    uint64_t palette;
    bool grey, made;
};
constexpr int kKeptTables = 8;
KeptTable g_kept[kKeptTables];
int g_keptNext = 0;
#endif
// The table of TableRun for a texture read through `sh` under the corner
// colour (each channel 0..255, `unit` as it is). On a 16-bit frame with
// the unit 128 it is one of the kept tables, made only where none of them
// fits, so that a triangle of any size may take one; else it is made anew,
// for a triangle big enough to pay for it.
const void* BuildTable(const Shader& sh, const int32_t colour[3], int32_t unit, bool wide) {
#if defined(__SSE2__)
    if (!wide && unit == 128) {
        const uint64_t* lanes = sh.grey ? nullptr : PaletteLanes(sh.pal);
        const uint32_t rgb = (uint32_t)colour[0] | (uint32_t)colour[1] << 8 | (uint32_t)colour[2] << 16;
        const uint64_t palette = lanes ? g_palLanesMadeCount : 0;
        for (const KeptTable& k : g_kept)
            if (k.made && k.rgb == rgb && k.grey == sh.grey && k.palette == palette) return k.pixel;
        KeptTable& kept = g_kept[g_keptNext];
        g_keptNext = (g_keptNext + 1) % kKeptTables;
        kept.rgb = rgb, kept.palette = palette, kept.grey = sh.grey, kept.made = true;
        // Eight entries at a time: each channel's texel x colour (at most
        // 255 x 255) >> 7, at most 255.
        const __m128i k0 = _mm_set1_epi16((short)colour[0]), k1 = _mm_set1_epi16((short)colour[1]);
        const __m128i k2 = _mm_set1_epi16((short)colour[2]), full = _mm_set1_epi16(255);
        for (int32_t i = 0; i < 256; i += 8) {
            __m128i r, gr, b;
            if (lanes) {
                auto two = [&](int j) {
                    return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes + j))),
                                                         reinterpret_cast<const double*>(lanes + j + 1)));
                };
                const __m128i p01 = two(i), p23 = two(i + 2), p45 = two(i + 4), p67 = two(i + 6);
                const __m128i a = _mm_unpacklo_epi16(p01, p23), bb = _mm_unpackhi_epi16(p01, p23);
                const __m128i c = _mm_unpacklo_epi16(p45, p67), e = _mm_unpackhi_epi16(p45, p67);
                const __m128i rg03 = _mm_unpacklo_epi16(a, bb), bi03 = _mm_unpackhi_epi16(a, bb);
                const __m128i rg47 = _mm_unpacklo_epi16(c, e), bi47 = _mm_unpackhi_epi16(c, e);
                r = _mm_unpacklo_epi64(rg03, rg47), gr = _mm_unpackhi_epi64(rg03, rg47), b = _mm_unpacklo_epi64(bi03, bi47);
            } else {
                r = gr = b = _mm_add_epi16(_mm_set1_epi16((short)i), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
            }
            auto level = [&](__m128i t, __m128i k) { return _mm_min_epi16(_mm_srli_epi16(_mm_mullo_epi16(t, k), 7), full); };
            const __m128i o0 = level(r, k0), o1 = level(gr, k1), o2 = level(b, k2);
            const __m128i pixel = _mm_or_si128(_mm_or_si128(_mm_slli_epi16(_mm_srli_epi16(o0, 3), 11), _mm_slli_epi16(_mm_srli_epi16(o1, 2), 5)),
                                               _mm_srli_epi16(o2, 3));
            _mm_store_si128(reinterpret_cast<__m128i*>(kept.pixel + i), pixel);
        }
        return kept.pixel;
    }
#endif
    for (int32_t i = 0; i < 256; i++) {
        int32_t rgb[3] = {i, i, i};
        if (!sh.grey)
            for (int k = 0; k < 3; k++) rgb[k] = sh.pal[i * 3 + k];
        int32_t o[3];
        for (int k = 0; k < 3; k++) o[k] = std::min(rgb[k] * colour[k] / unit, 255);
        if (wide) g_lut32[i] = (uint32_t)o[0] << 16 | (uint32_t)o[1] << 8 | (uint32_t)o[2];
        else g_lut16[i] = (uint16_t)((o[0] >> 3) << 11 | (o[1] >> 2) << 5 | (o[2] >> 3));
    }
    return wide ? static_cast<const void*>(g_lut32) : static_cast<const void*>(g_lut16);
}

// Texture coordinates are 1/65536 of the texture's size; an offset that is
// a whole number of repeats keeps them positive, so truncation floors.
constexpr double kRepeat = 1099511627776.0;  // 2^40
// A value or a step kept to a range in which a segment's steps cannot
// overflow the loop's 32 bits.
constexpr double kFixedLimit = 67108864.0;  // 2^26
int32_t ToFixed(double v) { return (int32_t)(v < -kFixedLimit ? -kFixedLimit : v > kFixedLimit ? kFixedLimit : v); }
constexpr double kTexelLimit = 549755813888.0;  // 2^39
uint32_t ToTexel(double v) {
    v = v < -kTexelLimit ? -kTexelLimit : v > kTexelLimit ? kTexelLimit : v;
    return (uint32_t)(uint64_t)(int64_t)(v + kRepeat);
}

#if defined(__SSE2__)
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
#endif

// Edge k of a triangle runs from corner k to the next one. Its value at a
// pixel centre (px, py) is dx * (py - y0) - dy * (px - x0); a pixel belongs
// to the triangle when every edge's value is positive, or zero on an edge
// that owns its pixels (going down, or level going right).
struct Edge {
    int64_t dx, dy, x0, y0, t;
};

// Indices of the interpolated values (each times 1/z unless the triangle is
// drawn straight): 1/z, the three colour channels, alpha, the texel
// position and the fog amount.
enum { kW, kRed, kGreen, kBlue, kAlpha, kU, kV, kFog };

// What a triangle's rows need, worked out once for the triangle.
struct Setup {
    Shader sh;
    int64_t minX, maxX, minY, maxY;
    Walk walk[3];
    int64_t level[3];  // K - t of a level edge
    int32_t dySign[3];
    bool affine, integerRows, sameColour, sameAlpha;
    double planeX[kAttrs], planeY[kAttrs], planeC[kAttrs];
    double scale[kAttrs];  // from a value to its fixed-point form
    Fixed still;           // the values that are the same at every corner
    int64_t base[5], perX[5], perY[5];
};


// A corner position kept to a range whose edge products cannot overflow.
int64_t Place(int32_t v) { return v < -(1 << 28) ? -(1 << 28) : v > (1 << 28) ? (1 << 28) : v; }

Edge MakeEdge(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    const int64_t dx = x1 - x0, dy = y1 - y0;
    return Edge{dx, dy, x0, y0, (dy > 0 || (dy == 0 && dx > 0)) ? 0 : 1};
}

// A corner's interpolated values, each times its 1/z.
void CornerValues(const _HW3D_VERTEX* v, double out[kAttrs]) {
    const double w = v->z > 0 ? 65536.0 / v->z : 1.0;
    out[kW] = w;
    for (int i = 0; i < 4; i++) out[kRed + i] = (double)(v->colour >> (8 * i) & 0xFF) * w;
    out[kU] = v->reserved[0] * w;
    out[kV] = v->reserved[1] * w;
    out[kFog] = (v->reserved[2] & 0xFF) * w;
}

// Whether depth varies too little across the corners to move any value by
// more than about one step (a colour or fog level, a quarter texel): the
// values are then interpolated straight across the screen, a row one run
// with no divide. Along a line from corner 0 to 1 the perspective value
// departs from the straight one by at most about
// (a1 - a0) (w1 - w0) / (2 (w0 + w1)).
bool Straight(const double (*attr)[kAttrs], int n, bool alphas, bool fogged, double tw, double th, bool tex, bool grey = false) {
    double wMin = attr[0][kW], wMax = attr[0][kW];
    for (int k = 1; k < n; k++) wMin = std::min(wMin, attr[k][kW]), wMax = std::max(wMax, attr[k][kW]);
    const double spread = (wMax - wMin) / (2.0 * (wMax + wMin));
    double most = 0;
    if (spread > 0) {
        double z[4] = {1, 1, 1, 1};
        for (int k = 0; k < n && k < 4; k++) z[k] = 1.0 / attr[k][kW];
        auto range = [&](int i) {
            double lo = attr[0][i] * z[0], hi = lo;
            for (int k = 1; k < n; k++) {
                const double v = attr[k][i] * z[k];
                lo = std::min(lo, v), hi = std::max(hi, v);
            }
            return hi - lo;
        };
        most = grey ? range(kRed) : std::max({range(kRed), range(kGreen), range(kBlue)});  // grey: the three the same
        if (alphas) most = std::max(most, range(kAlpha));
        if (fogged) most = std::max(most, range(kFog));
        if (tex) most = std::max({most, range(kU) * tw * (4.0 / 65536.0), range(kV) * th * (4.0 / 65536.0)});
    }
    return most * spread <= 1.0;
}

// Values [from, to) of a triangle's corners (each times 1/z unless drawn
// straight) as planes over the pixels: the corner weights are the opposite
// edges' values / area (corner 0: edge 1, 1: edge 2, 2: edge 0), an edge's
// value dx * (py - y0) - dy * (px - x0), so each value is a plane in px and
// py; planeX is a pixel's step.
void Planes(const Edge e[3], int64_t area, const double* const attr[3], int from, int to, double* planeX, double* planeY,
            double* planeC) {
    const double* weightOf[3] = {attr[2], attr[0], attr[1]};
    for (int i = from; i < to; i++) {
        double px = 0, py = 0, pc = 0;
        for (int k = 0; k < 3; k++) {
            const double wv = weightOf[k][i];
            px += (double)-e[k].dy * wv;
            py += (double)e[k].dx * wv;
            pc += ((double)e[k].dy * (double)e[k].x0 - (double)e[k].dx * (double)e[k].y0) * wv;
        }
        planeX[i] = px / (double)area * 128.0;
        planeY[i] = py / (double)area, planeC[i] = pc / (double)area;
    }
}

#if defined(__SSE2__)
// All the values' planes as Planes has them, two values at a time with
// the same arithmetic (so the same numbers), but only the pairs (1/z and
// red, green and blue, alpha and u, v and fog) with a value whose bit is
// set in `mask`; the others' planes are 0.
void PlanePairs(const Edge e[3], int64_t area, const double* const attr[3], uint32_t mask, double* planeX, double* planeY,
                double* planeC) {
    const double* weightOf[3] = {attr[2], attr[0], attr[1]};
    __m128d ex[3], ey[3], ec[3];
    for (int k = 0; k < 3; k++) {
        ex[k] = _mm_set1_pd((double)-e[k].dy), ey[k] = _mm_set1_pd((double)e[k].dx);
        ec[k] = _mm_set1_pd((double)e[k].dy * (double)e[k].x0 - (double)e[k].dx * (double)e[k].y0);
    }
    const __m128d whole = _mm_set1_pd((double)area), eighth = _mm_set1_pd(128.0);
    for (int i = 0; i < kAttrs; i += 2) {
        __m128d px = _mm_setzero_pd(), py = px, pc = px;
        if (mask >> i & 3) {
            for (int k = 0; k < 3; k++) {
                const __m128d wv = _mm_loadu_pd(weightOf[k] + i);
                px = _mm_add_pd(px, _mm_mul_pd(ex[k], wv));
                py = _mm_add_pd(py, _mm_mul_pd(ey[k], wv));
                pc = _mm_add_pd(pc, _mm_mul_pd(ec[k], wv));
            }
            px = _mm_mul_pd(_mm_div_pd(px, whole), eighth), py = _mm_div_pd(py, whole), pc = _mm_div_pd(pc, whole);
        }
        _mm_storeu_pd(planeX + i, px), _mm_storeu_pd(planeY + i, py), _mm_storeu_pd(planeC + i, pc);
    }
}
#endif

// Value i of planes (planeX/Y/C, see Planes) at the position (x, y), in
// 1/128 pixel.
double PlaneAt(const double* planeX, const double* planeY, const double* planeC, int i, int64_t x, int64_t y) {
    return planeC[i] + planeY[i] * (double)y + planeX[i] * ((double)x / 128.0);
}

// Values [from, to) (attr, one row a corner) as planes through the corners
// p; false, writing nothing, where the three lie on one line.
bool PlanesThrough(const _HW3D_VERTEX* const p[3], const double (*attr)[kAttrs], int from, int to, double* planeX, double* planeY,
                   double* planeC) {
    int64_t x[3], y[3];
    for (int i = 0; i < 3; i++) x[i] = Place(p[i]->x), y[i] = Place(p[i]->y);
    const int64_t area = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
    if (area == 0) return false;
    const Edge e[3] = {MakeEdge(x[0], y[0], x[1], y[1]), MakeEdge(x[1], y[1], x[2], y[2]), MakeEdge(x[2], y[2], x[0], y[0])};
    const double* const corners[3] = {attr[0], attr[1], attr[2]};
    Planes(e, area, corners, from, to, planeX, planeY, planeC);
    return true;
}

// An edge's bound on the rows from minY on: value(x) = K - S*x with px =
// 128x + 64, and K grows by 128*dx a row. S > 0 bounds the last pixel by
// floor((K - t) / S), S < 0 the first by -floor((K - t) / -S); a level
// edge (S = 0) keeps K - t in `level`, the row empty while it is below 0,
// and its row step in the walk's dq.
void StartEdge(const Edge& e, int64_t minY, Walk* walk, int32_t* sign, int64_t* level) {
    const int64_t kk = e.dx * (minY * 128 + 64 - e.y0) - e.dy * (64 - e.x0) - e.t;
    *sign = e.dy > 0 ? 1 : e.dy < 0 ? -1 : 0;
    *level = kk;
    if (e.dy != 0) walk->Start(kk, 128 * (e.dy > 0 ? e.dy : -e.dy), 128 * e.dx);
    else walk->dq = 128 * e.dx;
}

// The rows of one kind of triangle. Cloud: clouds on a 16-bit frame under
// one grey colour (see CloudRun8), which go straight to their own loop.
template <bool Tex, bool Fog, int Blend, bool Wide, bool Table, bool Cloud = false>
void Rows(Setup& t) {
    constexpr int64_t kBytes = Wide ? 4 : 2;
    const Shader& sh = t.sh;
    auto run = [&sh](uint8_t* dst, int64_t n, const Fixed& p, const Fixed& d) __attribute__((always_inline)) {
        if constexpr (Table) TableRun<Wide>(sh, dst, n, p, d);
        else ShadeRun<Tex, Fog, Blend, Wide>(sh, dst, n, p, d);
    };
    [[maybe_unused]] const uint8_t* end = g.pixels + (size_t)g.width * (size_t)g.height * kBytes;
    [[maybe_unused]] const int32_t cloudShade = t.still.c[0] >> 8;
    const double* planeX = t.planeX;
    const bool shade = !t.sameColour, alphas = Blend == 2 && !t.sameAlpha, affine = t.affine;
    // Under grey corners a texture's three channels share one shade.
    const bool blue = (shade && !sh.greyLight) || alphas;
    // The edges' walks in locals, which the frame's stores cannot alias, so
    // that they step in registers.
    Walk walk[3] = {t.walk[0], t.walk[1], t.walk[2]};
    int64_t level[3] = {t.level[0], t.level[1], t.level[2]};
    const int32_t dySign[3] = {t.dySign[0], t.dySign[1], t.dySign[2]};
    const int64_t minX = t.minX, maxX = t.maxX, maxY = t.maxY;
    for (int64_t y = t.minY; y < maxY; y++) {
        int64_t first = minX, last = maxX - 1;
        for (int k = 0; k < 3; k++) {
            if (dySign[k] > 0) {
                last = std::min(last, walk[k].q);
                walk[k].Next();
            } else if (dySign[k] < 0) {
                first = std::max(first, -walk[k].q);
                walk[k].Next();
            } else {
                if (level[k] < 0) last = first - 1;
                level[k] += walk[k].dq;  // a level edge keeps its row step there
            }
        }
        if (first > last) continue;
        uint8_t* row = g.pixels + (size_t)y * (size_t)g.width * kBytes;
        if constexpr (!Tex) {
            if (t.integerRows) {
                int32_t start[5], step[5];
                auto word = [](int64_t v) { return (int32_t)std::clamp(v >> 16, -(int64_t)kFixedLimit, (int64_t)kFixedLimit); };
                for (int j = 0; j < 5; j++) {
                    start[j] = word(t.base[j] + t.perY[j] * (y - t.minY) + t.perX[j] * first);
                    step[j] = word(t.perX[j]);
                }
                const Fixed p = {{start[0], start[1], start[2]}, start[3], 0, 0, start[4]};
                const Fixed d = {{step[0], step[1], step[2]}, step[3], 0, 0, step[4]};
                run(row + first * kBytes, last - first + 1, p, d);
                continue;
            }
        }
        const double py = (double)(y * 128 + 64);
        // Only the values this kind of triangle reads (the rest stay 0).
        double rowBase[kAttrs] = {};
        auto base = [&](int i) { rowBase[i] = t.planeC[i] + t.planeY[i] * py + planeX[i] * 0.5; };
        base(kW);
        if (shade) base(kRed), base(kGreen);
        if (shade || alphas) base(kBlue), base(kAlpha);  // read as a pair
        if constexpr (Tex) base(kU), base(kV);
        if constexpr (Fog) base(kFog);
        // 1/z runs straight along the row: when it is above 0 at both ends,
        // so is it everywhere between.
        const bool ahead = affine || (rowBase[kW] + planeX[kW] * (double)first > 0 && rowBase[kW] + planeX[kW] * (double)last > 0);
        for (int64_t x = first; x <= last;) {
            const int64_t count = affine ? last - x + 1 : std::min(kSegment, last - x + 1);
            // One divide a segment: the values and their slopes at its middle
            // (a perspective-correct value's slope is (N' - value * W') / W).
            const double half = (double)(count - 1) * 0.5, mid = (double)x + half;
            const double w = rowBase[kW] + planeX[kW] * mid;
            if (ahead || (w > 0 && rowBase[kW] + planeX[kW] * (double)x > 0 &&
                          rowBase[kW] + planeX[kW] * (double)(x + count - 1) > 0)) {
                const double inv = affine ? 1.0 : 1.0 / w;
                double v0, dv;
                auto at = [&](int i) {
                    const double value = (rowBase[i] + planeX[i] * mid) * inv;
                    dv = (planeX[i] - value * planeX[kW]) * inv * t.scale[i];
                    v0 = value * t.scale[i] - dv * half;
                };
                Fixed p = t.still, d = {};
#if defined(__SSE2__)
                // Two values at a time (the indices i and i + 1), in the
                // same order as `at`, so the same values.
                const __m128d inv2 = _mm_set1_pd(inv), mid2 = _mm_set1_pd(mid), half2 = _mm_set1_pd(half);
                const __m128d wx2 = _mm_set1_pd(planeX[kW]);
                __m128d v02, dv2;
                auto pair = [&](int i) {
                    const __m128d px = _mm_loadu_pd(planeX + i);
                    const __m128d value = _mm_mul_pd(_mm_add_pd(_mm_loadu_pd(rowBase + i), _mm_mul_pd(px, mid2)), inv2);
                    SegmentPair(value, px, wx2, inv2, _mm_loadu_pd(t.scale + i), half2, &v02, &dv2);
                };
                auto fixed = [](__m128d v) { return _mm_cvttpd_epi32(FixedRange(v)); };
                if (shade) {
                    pair(kRed);
                    const __m128i rg = fixed(v02), drg = fixed(dv2);
                    p.c[0] = _mm_cvtsi128_si32(rg), p.c[1] = _mm_cvtsi128_si32(_mm_srli_si128(rg, 4));
                    d.c[0] = _mm_cvtsi128_si32(drg), d.c[1] = _mm_cvtsi128_si32(_mm_srli_si128(drg, 4));
                }
                if (blue) {
                    pair(kBlue);  // and alpha
                    const __m128i ba = fixed(v02), dba = fixed(dv2);
                    if (shade) p.c[2] = _mm_cvtsi128_si32(ba), d.c[2] = _mm_cvtsi128_si32(dba);
                    if (alphas) p.a = _mm_cvtsi128_si32(_mm_srli_si128(ba, 4)), d.a = _mm_cvtsi128_si32(_mm_srli_si128(dba, 4));
                }
                if (shade && sh.greyLight) p.c[2] = p.c[0], d.c[2] = d.c[0];
                if constexpr (Tex) {
                    pair(kU);  // and v
                    const __m128i uv = TexelStart(v02);
                    p.u = (uint32_t)_mm_cvtsi128_si32(uv), p.v = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(uv, 4));
                    const __m128i duv = fixed(dv2);
                    d.u = (uint32_t)_mm_cvtsi128_si32(duv), d.v = (uint32_t)_mm_cvtsi128_si32(_mm_srli_si128(duv, 4));
                }
#else
                if (shade)
                    for (int i = 0; i < 3; i++) at(kRed + i), p.c[i] = ToFixed(v0), d.c[i] = ToFixed(dv);
                if (alphas) at(kAlpha), p.a = ToFixed(v0), d.a = ToFixed(dv);
                if constexpr (Tex) {
                    at(kU), p.u = ToTexel(v0), d.u = (uint32_t)ToFixed(dv);
                    at(kV), p.v = ToTexel(v0), d.v = (uint32_t)ToFixed(dv);
                }
#endif
                if constexpr (Fog) at(kFog), p.f = ToFixed(v0), d.f = ToFixed(dv);
#if defined(__SSE2__)
                if constexpr (Cloud) {
                    CloudRun8(row + x * kBytes, count, sh.texels, p.u, d.u, p.v, d.v, sh.uMask, sh.vMask, sh.log2w, (uint32_t)p.a,
                              (uint32_t)d.a, cloudShade, end);
                } else {
                    run(row + x * kBytes, count, p, d);
                }
#else
                run(row + x * kBytes, count, p, d);
#endif
            } else {
                // Near the eye's plane: each pixel on its own.
                for (int64_t i = x; i < x + count; i++) {
                    const double wi = rowBase[kW] + planeX[kW] * (double)i;
                    if (wi <= 0) continue;
                    const double inv = 1.0 / wi;
                    auto value = [&](int k) { return (rowBase[k] + planeX[k] * (double)i) * inv * t.scale[k]; };
                    Fixed one = t.still;
                    if (shade)
                        for (int k = 0; k < 3; k++) one.c[k] = ToFixed(value(kRed + k));
                    if (alphas) one.a = ToFixed(value(kAlpha));
                    if constexpr (Tex) one.u = ToTexel(value(kU)), one.v = ToTexel(value(kV));
                    if constexpr (Fog) one.f = ToFixed(value(kFog));
                    run(row + i * kBytes, 1, one, Fixed{});
                }
            }
            x += count;
        }
    }
}

#if defined(__SSE2__)
// Rows of the tallest frame, and each row's first and last pixel for the
// rows of CloudRows and TexRows.
constexpr int32_t kMaxRows = 1024;
alignas(16) int32_t g_rowBounds[kMaxRows][4];
#if defined(KRX_WIDE_LANES)
// Segments' starts and steps, and whether each one's shade is narrow, for
// TexRows16.
constexpr int32_t kMaxSegments = 2048;
alignas(16) int32_t g_segmentValues[kMaxSegments][8];
bool g_segmentNarrow[kMaxSegments];
#endif

#if defined(KRX_WIDE_LANES)
// The lane loop of TriangleBounds where the processor has AVX2: the rows
// cut in two halves walked side by side, the first half in the low 128 bits
// and the second in the high ones (each half's walks start where the rows
// before it leave them, so every row's q is the one row-by-row stepping
// gives), and each row kept to the clip in the same pass. The remainder
// steps by min(r + dr, r + dr - d) as unsigned words: below d the second
// wraps past 2^31 and the first is the smaller, else the second is; q adds
// dq + 1 less one where the second is below 0 (no carry).
[[gnu::always_inline]] KRX_AVX2 inline __m256i both(int32_t a, int32_t b, int32_t c, int32_t d) {
    return _mm256_setr_epi32(a, b, c, d, a, b, c, d);
}
template <bool ThirdRight>
KRX_AVX2 void BoundsWide(const Walk* const w[3], int32_t rows, int32_t x0, int32_t x1) {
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
#endif

// Each row's first and last pixel of a triangle with no level edge from
// row minY on (see CloudRows: one edge bounds each row on the right, one on
// the left, the third on one side or the other), into g_rowBounds: the
// three edges stepped together in 32-bit lanes (q + dq + carry and the
// remainder's carry, with no branch) where no walk's values can leave 30
// bits over the rows, else one by one. The triangle's rows.
int32_t TriangleBounds(const Setup& t) {
    int right = -1, left = -1, third = -1;
    for (int k = 0; k < 3; k++) {
        if (t.dySign[k] > 0 && right < 0) right = k;
        else if (t.dySign[k] < 0 && left < 0) left = k;
        else third = k;
    }
    const int32_t rows = (int32_t)std::min<int64_t>(t.maxY - t.minY, kMaxRows);
    const int64_t minX = t.minX, maxX = t.maxX - 1;
    const bool thirdRight = t.dySign[third] > 0;
    const Walk* w[3] = {&t.walk[left], &t.walk[right], &t.walk[third]};
    constexpr int64_t kLimit = int64_t(1) << 30;
    bool fits = true;
    for (const Walk* k : w) fits = fits && k->d < kLimit && std::abs(k->q) + (std::abs(k->dq) + 1) * rows < kLimit;
#if defined(KRX_WIDE_LANES)
    if (fits && g_wide) {
        if (thirdRight) BoundsWide<true>(w, rows, (int32_t)minX, (int32_t)maxX);
        else BoundsWide<false>(w, rows, (int32_t)minX, (int32_t)maxX);
        return rows;
    }
#endif
    if (fits) {
        // Lanes (left, right, third): a left edge bounds the first pixel by -q.
        const __m128i flip = _mm_setr_epi32(-1, 0, thirdRight ? 0 : -1, 0);
        __m128i q = _mm_setr_epi32((int)w[0]->q, (int)w[1]->q, (int)w[2]->q, 0);
        __m128i rem = _mm_setr_epi32((int)w[0]->r, (int)w[1]->r, (int)w[2]->r, 0);
        const __m128i dr = _mm_setr_epi32((int)w[0]->dr, (int)w[1]->dr, (int)w[2]->dr, 0);
        const __m128i dq = _mm_setr_epi32((int)w[0]->dq, (int)w[1]->dq, (int)w[2]->dq, 0);
        const __m128i below = _mm_setr_epi32((int)(w[0]->d - 1), (int)(w[1]->d - 1), (int)(w[2]->d - 1), 0);
        const __m128i div = _mm_setr_epi32((int)w[0]->d, (int)w[1]->d, (int)w[2]->d, 1);
        for (int32_t i = 0; i < rows; i++) {
            _mm_store_si128(reinterpret_cast<__m128i*>(g_rowBounds[i]), _mm_sub_epi32(_mm_xor_si128(q, flip), flip));
            rem = _mm_add_epi32(rem, dr);
            const __m128i carry = _mm_cmpgt_epi32(rem, below);
            rem = _mm_sub_epi32(rem, _mm_and_si128(div, carry));
            q = _mm_sub_epi32(_mm_add_epi32(q, dq), carry);
        }
        // Kept to the clip, the third lane bounding its side.
        const int32_t x0 = (int32_t)minX, x1 = (int32_t)maxX;
        for (int32_t i = 0; i < rows; i++) {
            int32_t* b = g_rowBounds[i];
            int32_t first = b[0] > x0 ? b[0] : x0, last = b[1] < x1 ? b[1] : x1;
            if (thirdRight) last = b[2] < last ? b[2] : last;
            else first = b[2] > first ? b[2] : first;
            b[0] = first, b[1] = last;
        }
        return rows;
    }
    Walk l = *w[0], r = *w[1], o = *w[2];
    for (int32_t i = 0; i < rows; i++) {
        int64_t first = std::max(minX, -l.q), last = std::min(maxX, r.q);
        if (thirdRight) last = std::min(last, o.q);
        else first = std::max(first, -o.q);
        r.Next(), l.Next(), o.Next();
        g_rowBounds[i][0] = (int32_t)first, g_rowBounds[i][1] = (int32_t)std::max(last, first - 1);
    }
    return rows;
}

// A cloud triangle's texture and shade as its rows read them.
struct CloudTexture {
    const uint8_t* texels;
    uint32_t uMask, vMask;
    int32_t log2w, m;
    const uint8_t* end;  // the frame's end
};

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
            const __m128i p1 = _mm_add_epi32(start, step), p2 = _mm_add_epi32(p1, step), p3 = _mm_add_epi32(p2, step);
            const __m128i t0 = _mm_unpacklo_epi32(start, p1), t1 = _mm_unpacklo_epi32(p2, p3);
            const __m128i t2 = _mm_unpackhi_epi32(start, p1), t3 = _mm_unpackhi_epi32(p2, p3);
            const __m128i four = _mm_slli_epi32(step, 2);
            CloudLanes8(row + x * 2, count, k.texels, _mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_unpacklo_epi64(t2, t3),
                        _mm_shuffle_epi32(four, 0x00), _mm_shuffle_epi32(four, 0x55), _mm_shuffle_epi32(four, 0xAA), k.uMask, k.vMask,
                        k.log2w, k.m, k.end);
            x += count;
        }
    }
};

// The rows of a cloud (see CloudRun8) with no level edge and all of it
// ahead of the eye: every row's bounds first (see TriangleBounds), then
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
// The rows of a textured opaque triangle on a 16-bit frame (the terrain),
// shaded under grey corners (see TexturedLanes8), fogged or not, or read
// through a texel table (see TableLanes8), with no level edge and all of
// it ahead of the eye: every row's bounds first (see TriangleBounds), then
// each segment's texel position, shade and fog worked out two at a time
// with the arithmetic of Rows (so the same values) and turned into lanes
// by a transposition.
enum TexKind { kShaded, kFogged, kTable };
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

template <TexKind Kind>
void TexRows(Setup& t) {
    constexpr bool Fog = Kind == kFogged;
    const TexRowsCommon tri(t, Fog);
    const __m128d cUV = _mm_setr_pd(t.planeC[kU], t.planeC[kV]), yUV = _mm_setr_pd(t.planeY[kU], t.planeY[kV]);
    const __m128d xUV = _mm_setr_pd(t.planeX[kU], t.planeX[kV]), sUV = _mm_setr_pd(t.scale[kU], t.scale[kV]);
    const __m128d cCF = _mm_setr_pd(t.planeC[kRed], t.planeC[kFog]), yCF = _mm_setr_pd(t.planeY[kRed], t.planeY[kFog]);
    const __m128d xCF = _mm_setr_pd(t.planeX[kRed], t.planeX[kFog]), sCF = _mm_setr_pd(t.scale[kRed], t.scale[kFog]);
    const __m128d hUV = _mm_mul_pd(xUV, _mm_set1_pd(0.5)), hCF = _mm_mul_pd(xCF, _mm_set1_pd(0.5));
    const __m128d wx = _mm_set1_pd(tri.xW);
    for (int32_t i = 0; i < tri.rows; i++) {
        const int64_t first = g_rowBounds[i][0], last = g_rowBounds[i][1];
        if (first > last) continue;
        const int64_t y = tri.minY + i;
        uint8_t* row = tri.pixels + (size_t)y * tri.pitch;
        const double py = (double)(y * 128 + 64);
        const double w = tri.cW + tri.yW * py + tri.xW * 0.5;
        const __m128d pyy = _mm_set1_pd(py);
        const __m128d uv = _mm_add_pd(_mm_add_pd(cUV, _mm_mul_pd(yUV, pyy)), hUV);
        const __m128d cf = _mm_add_pd(_mm_add_pd(cCF, _mm_mul_pd(yCF, pyy)), hCF);
        for (int64_t x = first; x <= last;) {
            const int64_t count = tri.affine ? last - x + 1 : std::min(kSegment, last - x + 1);
            // One divide a segment, as in Rows.
            __m128d suv, duv, scf, dcf;
            SegmentPairs(tri.affine, w, tri.xW, wx, x, count, uv, xUV, sUV, cf, xCF, sCF, &suv, &duv, &scf, &dcf);
            auto fixed = [](__m128d v) { return _mm_cvttpd_epi32(FixedRange(v)); };
            const __m128i uv32 = TexelStart(suv);
            const __m128i start = _mm_or_si128(_mm_and_si128(_mm_unpacklo_epi64(uv32, fixed(scf)), tri.keep), tri.still);
            const __m128i step = _mm_and_si128(_mm_unpacklo_epi64(fixed(duv), fixed(dcf)), tri.keep);
            const __m128i p1 = _mm_add_epi32(start, step), p2 = _mm_add_epi32(p1, step), p3 = _mm_add_epi32(p2, step);
            const __m128i t0 = _mm_unpacklo_epi32(start, p1), t1 = _mm_unpacklo_epi32(p2, p3);
            const __m128i t2 = _mm_unpackhi_epi32(start, p1), t3 = _mm_unpackhi_epi32(p2, p3);
            const __m128i four = _mm_slli_epi32(step, 2);
            const __m128i fourC = _mm_shuffle_epi32(four, 0xAA);
            // The shade at the segment's ends (it runs straight between).
            const int64_t shadeFirst = _mm_cvtsi128_si32(_mm_shuffle_epi32(start, 0xAA));
            const int64_t shadeLast = shadeFirst + (count - 1) * (int64_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(step, 0xAA));
            const bool narrow = shadeFirst >= 0 && shadeFirst < (1 << 24) && shadeLast >= 0 && shadeLast < (1 << 24);
            if constexpr (Kind == kTable) {
                TableLanes8(tri.sh, row + x * 2, count, _mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_shuffle_epi32(four, 0x00),
                            _mm_shuffle_epi32(four, 0x55));
            } else {
                TexturedLanes8<Fog, true>(tri.sh, row + x * 2, count, _mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                          _mm_unpacklo_epi64(t2, t3), _mm_setzero_si128(), _mm_setzero_si128(),
                                          _mm_unpackhi_epi64(t2, t3), _mm_shuffle_epi32(four, 0x00), _mm_shuffle_epi32(four, 0x55), fourC,
                                          fourC, fourC, _mm_shuffle_epi32(four, 0xFF), narrow);
            }
            x += count;
        }
    }
}

// What the rows of a cloud quad need (see FillCloudQuad): each row's first
// and last pixel and its split (the pixels left of it lie in the left
// triangle), and the planes: those of the triangle on each side.
struct QuadSetup {
    int64_t minY, minX, maxX;  // maxX the last column
    int32_t rows;
    // Each row's first pixel, last pixel and split, before they are kept
    // to the columns minX..maxX (the split to one outside them).
    // Room for three rows past the last (see BandLanes).
    alignas(16) int32_t row[kMaxRows + 3][4];
    bool onePlane;  // 1/z and the texel position: one plane over both sides (the left one's)
    bool affine;    // of the whole quad, when onePlane
    struct Side {
        bool affine, sameAlpha;
        int32_t alpha;
        double planeX[kAttrs], planeY[kAttrs], planeC[kAttrs];
    } side[2];      // left, right
    double scaleU, scaleV;
    CloudTexture texture;
};
QuadSetup g_quad;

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
        return affine ? last - x + 1 : std::min(kSegment, last - x + 1);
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
    *first = std::max<int64_t>(q.minX, q.row[i][0]), *last = std::min<int64_t>(q.maxX, q.row[i][1]);
    if (*first > *last) return false;
    *split = std::clamp<int64_t>(q.row[i][2], q.minX - 1, q.maxX + 1);
    *line = g.pixels + (size_t)(q.minY + i) * (size_t)g.width * 2;
    return true;
}

// Where the split lies from a segment's first pixel, as the lane loops
// take it.
constexpr int64_t kSplitBeyond = 1 << 20;
[[gnu::always_inline]] inline int32_t SplitFrom(int64_t split, int64_t x) {
    return (int32_t)std::clamp<int64_t>(split - x, -1, kSplitBeyond);
}

// The rows of a cloud quad whose corners lie in one plane: each one run,
// with the alpha of both triangles in lanes (u, v, left a, right a), the
// pixels left of the split taking the left one's.
[[gnu::noinline]] void CloudQuadOnePlane(const QuadSetup& q) {
    const CloudTexture k = q.texture;
    OnePlaneValues v(q);
    for (int32_t i = 0; i < q.rows; i++) {
        int64_t first, last, split;
        uint8_t* line;
        if (!QuadRow(q, i, &first, &last, &split, &line)) continue;
        v.Row(q.minY + i);
        for (int64_t x = first; x <= last;) {
            const int64_t count = v.Count(x, last);
            // Starts and steps, then the first four pixels' values turned
            // into a lane each.
            __m128i start, step;
            v.Segment(x, count, &start, &step);
            const __m128i p1 = _mm_add_epi32(start, step), p2 = _mm_add_epi32(p1, step), p3 = _mm_add_epi32(p2, step);
            const __m128i t0 = _mm_unpacklo_epi32(start, p1), t1 = _mm_unpacklo_epi32(p2, p3);
            const __m128i t2 = _mm_unpackhi_epi32(start, p1), t3 = _mm_unpackhi_epi32(p2, p3);
            const __m128i four = _mm_slli_epi32(step, 2);
            CloudLanes8<true>(line + x * 2, count, k.texels, _mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                              _mm_unpacklo_epi64(t2, t3), _mm_shuffle_epi32(four, 0x00), _mm_shuffle_epi32(four, 0x55),
                              _mm_shuffle_epi32(four, 0xAA), k.uMask, k.vMask, k.log2w, k.m, k.end, _mm_unpackhi_epi64(t2, t3),
                              _mm_shuffle_epi32(four, 0xFF), SplitFrom(split, x));
            x += count;
        }
    }
}

#if defined(KRX_WIDE_LANES)
// Lanes 0..n-1 of sixteen 16-bit lanes set, for n from 0 to 16.
struct Lanes16 {
    alignas(32) uint16_t mask[17][16];
    constexpr Lanes16() : mask{} {
        for (int n = 0; n <= 16; n++)
            for (int i = 0; i < 16; i++) mask[n][i] = i < n ? 0xFFFF : 0;
    }
};
constexpr Lanes16 kLanes16{};

[[gnu::always_inline]] KRX_AVX2 inline __m256i Div255x16(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16((short)0x8081)), 7);
}

[[gnu::always_inline]] KRX_AVX2 inline __m256i Places16(__m256i u, __m256i v, __m256i uMask, __m256i vMask, __m128i rowShift) {
    return _mm256_or_si256(_mm256_sll_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 16), vMask), rowShift),
                           _mm256_and_si256(_mm256_srli_epi32(u, 16), uMask));
}

// Texels8 sixteen at a time (eight places in each of lo and hi).
[[gnu::always_inline]] KRX_AVX2 inline __m256i Texels16(const uint8_t* texels, __m256i lo, __m256i hi) {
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
[[gnu::always_inline]] KRX_AVX2 inline void CloudBlend16(uint8_t* dst, int64_t count, __m256i t, __m256i at16, __m256i mul,
                                                          const uint8_t* end) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alpha = Div255x16(_mm256_mullo_epi16(at16, t));
    const __m256i rest = _mm256_sub_epi16(full, alpha);
    // texel x m >> 15 from the product's two halves.
    const __m256i lo = _mm256_mullo_epi16(t, mul), hi = _mm256_mulhi_epu16(t, mul);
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
[[gnu::always_inline]] KRX_AVX2 inline void CloudLanes16(uint8_t* dst, int64_t n, const uint8_t* texels, __m256i u0, __m256i v0,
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
        const int64_t count = std::min<int64_t>(16, n - k);
        const __m256i u1 = _mm256_add_epi32(u0, eightU), v1 = _mm256_add_epi32(v0, eightV);
        const __m256i a1 = _mm256_add_epi32(a0, eightA), b1 = _mm256_add_epi32(b0, eightB);
        const __m256i t = _mm256_and_si256(Texels16(texels, Places16(u0, v0, uLanes, vLanes, rowShift), Places16(u1, v1, uLanes, vLanes, rowShift)),
                                           _mm256_load_si256(reinterpret_cast<const __m256i*>(kLanes16.mask[count])));
        // Each pixel's alpha from its side, (int32) a >> 16 kept to 0..255
        // (the pack works within each half: the quarters put back in order).
        const __m256i aLow = _mm256_blendv_epi8(b0, a0, _mm256_cmpgt_epi32(left, low));
        const __m256i aHigh = _mm256_blendv_epi8(b1, a1, _mm256_cmpgt_epi32(left, high));
        __m256i at16 = _mm256_permute4x64_epi64(_mm256_packs_epi32(_mm256_srai_epi32(aLow, 16), _mm256_srai_epi32(aHigh, 16)), 0xD8);
        at16 = _mm256_min_epi16(_mm256_max_epi16(at16, zero), full);
        u0 = _mm256_add_epi32(u1, eightU), v0 = _mm256_add_epi32(v1, eightV);
        a0 = _mm256_add_epi32(a1, eightA), b0 = _mm256_add_epi32(b1, eightB);
        left = _mm256_sub_epi32(left, _mm256_set1_epi32(16));
        CloudBlend16(dst, count, t, at16, mul, end);
    }
}

// CloudQuadOnePlane sixteen pixels at a time: the same values, each lane's
// stepped from the segment's start as there.
[[gnu::noinline]] KRX_AVX2 void CloudQuadOnePlane16(const QuadSetup& q) {
    const CloudTexture k = q.texture;
    OnePlaneValues v(q);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
    for (int32_t i = 0; i < q.rows; i++) {
        int64_t first, last, split;
        uint8_t* line;
        if (!QuadRow(q, i, &first, &last, &split, &line)) continue;
        v.Row(q.minY + i);
        for (int64_t x = first; x <= last;) {
            const int64_t count = v.Count(x, last);
            // Lane j of each value is its start plus j steps.
            __m128i start, step;
            v.Segment(x, count, &start, &step);
            const __m256i starts = _mm256_broadcastsi128_si256(start), steps = _mm256_broadcastsi128_si256(step);
            const __m256i su = _mm256_shuffle_epi32(starts, 0x00), sv = _mm256_shuffle_epi32(starts, 0x55);
            const __m256i sl = _mm256_shuffle_epi32(starts, 0xAA), sr = _mm256_shuffle_epi32(starts, 0xFF);
            const __m256i du = _mm256_shuffle_epi32(steps, 0x00), dv = _mm256_shuffle_epi32(steps, 0x55);
            const __m256i dl = _mm256_shuffle_epi32(steps, 0xAA), dr = _mm256_shuffle_epi32(steps, 0xFF);
            CloudLanes16(line + x * 2, count, k.texels, _mm256_add_epi32(su, _mm256_mullo_epi32(lanes, du)),
                         _mm256_add_epi32(sv, _mm256_mullo_epi32(lanes, dv)), _mm256_add_epi32(sl, _mm256_mullo_epi32(lanes, dl)),
                         _mm256_add_epi32(sr, _mm256_mullo_epi32(lanes, dr)), _mm256_slli_epi32(du, 3), _mm256_slli_epi32(dv, 3),
                         _mm256_slli_epi32(dl, 3), _mm256_slli_epi32(dr, 3), k.uMask, k.vMask, k.log2w, k.m, k.end,
                         SplitFrom(split, x));
            x += count;
        }
    }
}

// Four doubles truncated towards zero (each under 2^51 in size) as the
// low 32 bits of each, in four lanes: the low word of x + 1.5 x 2^52 once x
// is whole, exact as that sum's unit is 1.
[[gnu::always_inline]] KRX_AVX2 inline __m128i LowWords4(__m256d x) {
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
[[gnu::noinline]] KRX_AVX2 void TexRows16(Setup& t) {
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
    auto segment = [&](__m256d rowV, double w, int64_t x, int64_t count, __m128i* start, __m128i* step) KRX_AVX2 {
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
    auto rowValues = [&](int64_t y, __m256d* rowV) KRX_AVX2 {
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
                const int64_t count = tri.affine ? last - x + 1 : std::min(kSegment, last - x + 1);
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
                const int64_t count = tri.affine ? last - x + 1 : std::min(kSegment, last - x + 1);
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
                    // Eight lanes: each value's lanes for pixels 0..3 by a
                    // transposition, as in TexRows.
                    const __m128i p1 = _mm_add_epi32(start, step), p2 = _mm_add_epi32(p1, step), p3 = _mm_add_epi32(p2, step);
                    const __m128i t0 = _mm_unpacklo_epi32(start, p1), t1 = _mm_unpacklo_epi32(p2, p3);
                    const __m128i t2 = _mm_unpackhi_epi32(start, p1), t3 = _mm_unpackhi_epi32(p2, p3);
                    const __m128i four = _mm_slli_epi32(step, 2);
                    const __m128i fourC = _mm_shuffle_epi32(four, 0xAA);
                    if constexpr (Kind == kTable) {
                        TableLanes8(tri.sh, dst, count, _mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1), _mm_shuffle_epi32(four, 0x00),
                                    _mm_shuffle_epi32(four, 0x55));
                    } else {
                        TexturedLanes8<Fog, true>(tri.sh, dst, count, _mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                                                  _mm_unpacklo_epi64(t2, t3), _mm_setzero_si128(), _mm_setzero_si128(),
                                                  _mm_unpackhi_epi64(t2, t3), _mm_shuffle_epi32(four, 0x00), _mm_shuffle_epi32(four, 0x55),
                                                  fourC, fourC, fourC, _mm_shuffle_epi32(four, 0xFF), narrow);
                    }
                    continue;
                }
                // Each value's lanes: lo for pixels 0..3 and 8..11, hi four on.
                const __m256i starts = _mm256_broadcastsi128_si256(start), steps = _mm256_broadcastsi128_si256(step);
                auto lanes = [&](int k, __m256i* lo, __m256i* hi, __m256i* sixteen) KRX_AVX2 {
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
                    const int64_t n = std::min<int64_t>(16, count - k);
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
                            auto two = [&](int p) KRX_AVX2 {
                                auto pair = [&](int q) KRX_AVX2 {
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
                            auto narrowShade = [&](__m256i texel) KRX_AVX2 {
                                const __m256i lo = _mm256_mullo_epi16(texel, m), hi = _mm256_mulhi_epu16(texel, m);
                                return _mm256_min_epi16(_mm256_or_si256(_mm256_slli_epi16(hi, 1), _mm256_srli_epi16(lo, 15)), full);
                            };
                            o0 = narrowShade(tr), o1 = narrowShade(tg), o2 = narrowShade(tb);
                        } else {
                            auto m = [&](__m256i c) KRX_AVX2 {
                                c = _mm256_srai_epi32(c, 8);
                                return _mm256_and_si256(c, _mm256_cmpgt_epi32(c, _mm256_set1_epi32(-1)));
                            };
                            auto low16 = [&](__m256i v) KRX_AVX2 { return _mm256_srai_epi32(_mm256_slli_epi32(v, 16), 16); };
                            const __m256i mLo = m(cLo), mHi = m(cHi);
                            const __m256i ml = _mm256_packs_epi32(low16(mLo), low16(mHi));
                            const __m256i mh = _mm256_packs_epi32(_mm256_srli_epi32(mLo, 16), _mm256_srli_epi32(mHi, 16));
                            auto shade = [&](__m256i texel) KRX_AVX2 {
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
                            auto towards = [&](__m256i o, int32_t fogLevel) KRX_AVX2 {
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
#endif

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
#endif

using RowsFn = void (*)(Setup&);
template <bool Tex, bool Fog, int Blend>
RowsFn PickWide(bool wide) { return wide ? Rows<Tex, Fog, Blend, true, false> : Rows<Tex, Fog, Blend, false, false>; }
template <bool Tex, bool Fog>
RowsFn PickBlend(int blend, bool wide) {
    return blend == 2 ? PickWide<Tex, Fog, 2>(wide) : blend == 1 ? PickWide<Tex, Fog, 1>(wide) : PickWide<Tex, Fog, 0>(wide);
}
RowsFn PickRows(bool tex, bool fog, int blend, bool wide) {
    if (tex) return fog ? PickBlend<true, true>(blend, wide) : PickBlend<true, false>(blend, wide);
    return fog ? PickBlend<false, true>(blend, wide) : PickBlend<false, false>(blend, wide);
}

// A triangle over the pixel centres inside the clip, positions in 1/128
// pixel; corner colours and texture coordinates are interpolated in
// perspective (by the corners' depth): a row is cut into runs of up to
// sixteen pixels, each taking its values and their slopes from one divide
// at its middle and stepping them in fixed point.
void FillTriangle(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const Fill& fill) {
    if (!g.pixels || !a || !b || !c) return;
    if (fill.texture && !fill.texture->pixels) return;
    int64_t area = (Place(b->x) - Place(a->x)) * (Place(c->y) - Place(a->y)) - (Place(b->y) - Place(a->y)) * (Place(c->x) - Place(a->x));
    if (area == 0) return;
    // Turned to run one way round, so that an edge two triangles share is
    // walked in opposite directions and its pixels go to one of them only.
    if (area < 0) std::swap(b, c), area = -area;
    // Blended by corner alphas that are all 0: every pixel stays as it is.
    if (fill.alpha == 256 && ((a->colour | b->colour | c->colour) >> 24) == 0) return;
    const int64_t ax = Place(a->x), ay = Place(a->y), bx = Place(b->x), by = Place(b->y), cx = Place(c->x), cy = Place(c->y);
    Setup t;
    {
        int32_t x1, y1, x2, y2;
        Clip(&x1, &y1, &x2, &y2);
        auto lo = [](int64_t p, int64_t q, int64_t r) { return (p < q ? (p < r ? p : r) : (q < r ? q : r)) >> 7; };
        auto hi = [](int64_t p, int64_t q, int64_t r) { return ((p > q ? (p > r ? p : r) : (q > r ? q : r)) >> 7) + 1; };
        t.minX = std::max<int64_t>(lo(ax, bx, cx), x1), t.maxX = std::min<int64_t>(hi(ax, bx, cx), x2);
        t.minY = std::max<int64_t>(lo(ay, by, cy), y1), t.maxY = std::min<int64_t>(hi(ay, by, cy), y2);
        if (t.minX >= t.maxX || t.minY >= t.maxY) return;
    }
    const Edge e[3] = {MakeEdge(ax, ay, bx, by), MakeEdge(bx, by, cx, cy), MakeEdge(cx, cy, ax, ay)};

    // Each value times 1/z at the corners, and its plane over the pixels.
    double attr[3][kAttrs];
    CornerValues(a, attr[0]), CornerValues(b, attr[1]), CornerValues(c, attr[2]);
    const bool fogged = fill.alpha < 0 && (a->reserved[2] | b->reserved[2] | c->reserved[2]) & 0xFF;
    const _HW3D_TEXTURE* tex = fill.texture;
    const int32_t log2w = tex ? tex->log2Width & 15 : 0, log2h = tex ? tex->log2Height & 15 : 0;
    const double tw = (double)(1 << log2w), th = (double)(1 << log2h);
    const int blend = fill.alpha == 256 ? 2 : (fill.alpha >= 0 && fill.alpha < 255) ? 1 : 0;
    auto grey = [](uint32_t colour) { return (colour & 0xFF) == (colour >> 8 & 0xFF) && (colour & 0xFF) == (colour >> 16 & 0xFF); };
    const bool greyCorners = grey(a->colour) && grey(b->colour) && grey(c->colour);
    t.affine = Straight(attr, 3, blend == 2, fogged, tw, th, tex != nullptr, greyCorners);
    // Values the same at every corner stay put: they are worked out once,
    // and a row evaluates only the planes it needs.
    t.sameColour = (a->colour & 0xFFFFFF) == (b->colour & 0xFFFFFF) && (a->colour & 0xFFFFFF) == (c->colour & 0xFFFFFF);
    t.sameAlpha = (a->colour >> 24) == (b->colour >> 24) && (a->colour >> 24) == (c->colour >> 24);
    // An untextured triangle drawn straight is stepped in integers down its
    // rows too (see below), from all of its planes.
    t.integerRows = t.affine && !tex;
    // The planes the rows read: the rest are left 0. Under grey corners the
    // green and blue planes are the red one (the corners' values are the
    // same numbers, so their planes would be too).
    uint32_t need = 1u << kW | 1u << kRed;
    const bool colours = !t.sameColour || t.integerRows;
    if (colours && !greyCorners) need |= 1u << kGreen | 1u << kBlue;
    if ((blend == 2 && !t.sameAlpha) || t.integerRows) need |= 1u << kAlpha;
    if (tex) need |= 1u << kU | 1u << kV;
    if (fogged || t.integerRows) need |= 1u << kFog;
#if !defined(__SSE2__)
    need = ~0u;
#endif
    if (t.affine)
        for (auto& k : attr) {
            for (int i = 1; i < kAttrs; i++)
                if (need >> i & 1) k[i] /= k[kW];
            k[kW] = 1.0;
        }
    const double* const corners[3] = {attr[0], attr[1], attr[2]};
#if defined(__SSE2__)
    PlanePairs(e, area, corners, need, t.planeX, t.planeY, t.planeC);
#else
    Planes(e, area, corners, 0, kAttrs, t.planeX, t.planeY, t.planeC);
#endif
    if (colours && greyCorners)
        for (int i = kGreen; i <= kBlue; i++) t.planeX[i] = t.planeX[kRed], t.planeY[i] = t.planeY[kRed], t.planeC[i] = t.planeC[kRed];

    const uint8_t* pal = g.shared.palette;
    Shader& sh = t.sh;
    sh.texels = tex ? tex->pixels : nullptr;
    sh.uMask = (1u << log2w) - 1, sh.vMask = (1u << log2h) - 1, sh.log2w = log2w;
    sh.pal = pal;
    sh.grey = tex && (!pal || (tex->renderFlags & HW3D_FLAG_INTENSITY));
    sh.holes = tex && (tex->renderFlags & HW3D_FLAG_TRANSPARENT);
    sh.cover = tex && (tex->renderFlags & HW3D_FLAG_INTENSITY);
    sh.flat[0] = (int32_t)(fill.colour & 0xFF), sh.flat[1] = (int32_t)(fill.colour >> 8 & 0xFF);
    sh.flat[2] = (int32_t)(fill.colour >> 16 & 0xFF);
    sh.alpha = fill.alpha;
    for (int i = 0; i < 3; i++) sh.fog[i] = g.colour[i];
    sh.lut = nullptr;
    sh.palLanes = nullptr;
    sh.greyLight = tex && greyCorners;
    const bool wide = g.bytes == 4;
    RowsFn rows = PickRows(tex != nullptr, fogged, blend, wide);
    const uint32_t rgb = a->colour & 0xFFFFFF;
    // One colour at every corner: a texel table, a kept one (see BuildTable)
    // whatever the triangle's size, else one made for a big triangle.
#if defined(__SSE2__)
    const bool keptTable = Unit(fill) == 128 && !wide;
#else
    const bool keptTable = false;
#endif
    if (tex && !fogged && blend == 0 && (b->colour & 0xFFFFFF) == rgb && (c->colour & 0xFFFFFF) == rgb &&
        (keptTable || (t.maxX - t.minX) * (t.maxY - t.minY) >= 2048)) {
        const int32_t colour[3] = {(int32_t)(rgb & 0xFF), (int32_t)(rgb >> 8 & 0xFF), (int32_t)(rgb >> 16)};
        sh.lut = BuildTable(sh, colour, (int32_t)Unit(fill), wide);
        rows = wide ? Rows<true, false, 0, true, true> : Rows<true, false, 0, false, true>;
    }
    if (tex && !sh.lut && !sh.grey && blend == 0 && !wide && g_lanes) sh.palLanes = PaletteLanes(pal);
#if defined(__SSE2__)
    // Clouds under one grey colour on a 16-bit frame (the shade's factor
    // is worked out below, once the corners' colour is known).
    const bool cloud = tex && !fogged && blend == 2 && !wide && sh.grey && sh.cover && !sh.holes &&
                       (b->colour & 0xFFFFFF) == rgb && (c->colour & 0xFFFFFF) == rgb && (rgb & 0xFF) == (rgb >> 8 & 0xFF) &&
                       (rgb & 0xFF) == (rgb >> 16);
#endif
    // A textured triangle's corner colours modulate its texels by one at 128
    // << 16; an untextured one's carry its flat colour already, one channel
    // level at 1 << 16.
    for (int i = 0; i < 3; i++) t.scale[kRed + i] = 65536.0 * (tex ? 128.0 : sh.flat[i]) / Unit(fill);
    t.scale[kW] = 0, t.scale[kAlpha] = 65536.0, t.scale[kU] = tw, t.scale[kV] = th, t.scale[kFog] = 65536.0 / 255.0;

    // An untextured triangle drawn straight is stepped in integers down its
    // rows too: each value and its steps along x and y in 1/2^32.
    if (t.integerRows) {
        constexpr int kIntAttr[5] = {kRed, kGreen, kBlue, kAlpha, kFog};
        auto whole = [](double v, double limit) { return (int64_t)std::clamp(v, -limit, limit); };
        const double py0 = (double)(t.minY * 128 + 64);
        for (int j = 0; j < 5; j++) {
            const int i = kIntAttr[j];
            const double k = t.scale[i] * 65536.0;
            t.base[j] = whole((t.planeC[i] + t.planeY[i] * py0 + t.planeX[i] * 0.5) * k, 4503599627370496.0);  // 2^52
            t.perX[j] = whole(t.planeX[i] * k, 281474976710656.0);                                                 // 2^48
            t.perY[j] = whole(t.planeY[i] * 128.0 * k, 281474976710656.0);
        }
    }
    for (int k = 0; k < 3; k++) StartEdge(e[k], t.minY, &t.walk[k], &t.dySign[k], &t.level[k]);

    t.still = Fixed{};
    for (int i = 0; i < 3; i++) t.still.c[i] = ToFixed((double)(a->colour >> (8 * i) & 0xFF) * t.scale[kRed + i]);
    t.still.a = ToFixed((double)(a->colour >> 24) * 65536.0);
#if defined(__SSE2__)
    if (cloud && g_lanes && t.still.c[0] >> 8 >= 0 && t.still.c[0] >> 8 < 65536) {
        // All of it ahead of the eye (1/z, running straight, is above 0 at
        // every corner: so it is over the triangle) and no level edge: rows
        // of its own.
        const double wLow = std::min({attr[0][kW], attr[1][kW], attr[2][kW]});
        const double wHigh = std::max({attr[0][kW], attr[1][kW], attr[2][kW]});
        const bool ahead = a->z > 0 && b->z > 0 && c->z > 0 && wLow > wHigh * 1e-6;
        const bool sloped = e[0].dy != 0 && e[1].dy != 0 && e[2].dy != 0;
        rows = ahead && sloped ? CloudRows : Rows<true, false, 2, false, false, true>;
    }
    if (tex && blend == 0 && !wide && (sh.lut || sh.greyLight) && g_lanes) {
        // The terrain: as clouds, rows of their own where all of it lies
        // ahead and no edge is level.
        const double wLow = std::min({attr[0][kW], attr[1][kW], attr[2][kW]});
        const double wHigh = std::max({attr[0][kW], attr[1][kW], attr[2][kW]});
        const bool ahead = a->z > 0 && b->z > 0 && c->z > 0 && wLow > wHigh * 1e-6;
        const bool sloped = e[0].dy != 0 && e[1].dy != 0 && e[2].dy != 0;
        if (ahead && sloped) rows = sh.lut ? TexRows<kTable> : fogged ? TexRows<kFogged> : TexRows<kShaded>;
#if defined(KRX_WIDE_LANES)
        if (ahead && sloped && g_wide) rows = sh.lut ? TexRows16<kTable> : fogged ? TexRows16<kFogged> : TexRows16<kShaded>;
#endif
    }
#endif
    rows(t);
}

#if defined(__SSE2__)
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
// setup but its planes: each row's bounds and split (into `rows`, with
// room for kMaxRows + 3; the setup's own where none are given), the
// sides' one alpha, the texture. Empty: nothing of it is drawn; other: it
// is to be drawn as two triangles (not strictly convex, behind the eye,
// too tall).
ShapeResult CloudQuadShape(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const _HW3D_VERTEX* d,
                           const _HW3D_TEXTURE* tex, QuadSetup* setup, CloudShape* shape, int32_t (*rows)[4] = nullptr) {
    // Nothing to draw outside the clip (as for each triangle), or where the
    // alpha is 0 at every corner (so everywhere). Kept to the range of
    // Place or not, a corner is on the same side of the clip.
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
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

constexpr int32_t kStripCells = 160;
constexpr int32_t kMaxWidth = 1024;

struct CloudStrip {
    _HW3D_TEXTURE texture;
    int32_t count;
    _HW3D_VERTEX cell[kStripCells][4];
    int64_t shift[kStripCells][2];  // added to the cell's texel positions: whole repeats onto the first cell's
};
CloudStrip g_strip;

// A cell of a strip as its rows read it: its rows' bounds and splits (see
// QuadSetup) from `at` in g_stripRows, and for each side (left, right)
// alpha x 1/z as a plane (on the strip's plane) or all its own planes.
struct StripCell {
    int64_t minY, minX, maxX;
    int32_t rows, at;
    int32_t index;  // in the strip
    bool own;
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
// g_placeRow (past `to` the places are not read).
void FetchTexels(int64_t from, int64_t to, const uint8_t* texels) {
    for (int64_t x = from; x <= to; x++) g_texelRow[x] = texels[g_placeRow[x]];
}

// The texels of columns from..to of one row of a strip into g_texelRow:
// their texel positions from the plane's values at the row (uv, and w for
// 1/z) a segment at a time (one divide each), each pixel's place in the
// texture, then the texels, one pass for each, so that no pass waits on
// the one before pixel by pixel.
void StripTexels(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV, const CloudTexture& k) {
    const __m128d wx = _mm_set1_pd(xW);
    const __m128i uLanes = _mm_set1_epi32((int)k.uMask), vLanes = _mm_set1_epi32((int)k.vMask), rowShift = _mm_cvtsi32_si128(k.log2w);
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
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g_placeRow + x + j), CloudPlaces8(u, v, uLanes, vLanes, rowShift));
            u = _mm_add_epi32(u, fourU), v = _mm_add_epi32(v, fourV);
        }
        x += count;
    }
    FetchTexels(from, to, k.texels);
}

#if defined(KRX_WIDE_LANES)
// The same with AVX2: first every segment's texel position and steps, four
// segments at a time with StripTexels' arithmetic in the same order (so the
// same values; see LowWords4), then each segment's places eight at a time.
alignas(32) int32_t g_segRow[4][kMaxWidth / 16 + 8];  // by segment: u, v, du, dv

// Four segments' start (16.16, in the repeat range) and step of one value
// of a row (r at pixel 0, stepping by d, scaled by `scale`), from their
// middles, half their lengths less a half, and 1/z there (inv).
[[gnu::always_inline]] KRX_AVX2 inline void SegmentLanes4(__m256d r, __m256d d, __m256d scale, __m256d mid, __m256d half, __m256d inv,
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
KRX_AVX2 void StripTexelsWide(int64_t from, int64_t to, double w, double xW, __m128d uv, __m128d xUV, __m128d sUV,
                              const CloudTexture& k) {
    const int64_t n = (to - from + 16) / 16;  // segments, the last one short
    const __m256d wx = _mm256_set1_pd(xW), w4 = _mm256_set1_pd(w), one = _mm256_set1_pd(1.0), halfOne = _mm256_set1_pd(0.5);
    const __m256d ru = _mm256_set1_pd(_mm_cvtsd_f64(uv)), rv = _mm256_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv)));
    const __m256d du = _mm256_set1_pd(_mm_cvtsd_f64(xUV)), dv = _mm256_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(xUV, xUV)));
    const __m256d su = _mm256_set1_pd(_mm_cvtsd_f64(sUV)), sv = _mm256_set1_pd(_mm_cvtsd_f64(_mm_unpackhi_pd(sUV, sUV)));
    const __m256d sixteen = _mm256_set1_pd(16.0), last = _mm256_set1_pd((double)(to + 1));
    __m256d x = _mm256_add_pd(_mm256_set1_pd((double)from), _mm256_setr_pd(0.0, 16.0, 32.0, 48.0));
    for (int64_t s = 0; s < n; s += 4, x = _mm256_add_pd(x, _mm256_set1_pd(64.0))) {
        const __m256d count = _mm256_min_pd(sixteen, _mm256_sub_pd(last, x));
        const __m256d half = _mm256_mul_pd(_mm256_sub_pd(count, one), halfOne);
        const __m256d mid = _mm256_add_pd(x, half);
        const __m256d inv = _mm256_div_pd(one, _mm256_add_pd(w4, _mm256_mul_pd(wx, mid)));
        SegmentLanes4(ru, du, su, mid, half, inv, wx, g_segRow[0] + s, g_segRow[2] + s);
        SegmentLanes4(rv, dv, sv, mid, half, inv, wx, g_segRow[1] + s, g_segRow[3] + s);
    }
    const __m256i uLanes = _mm256_set1_epi32((int)k.uMask), vLanes = _mm256_set1_epi32((int)k.vMask);
    const __m128i rowShift = _mm_cvtsi32_si128(k.log2w);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (int64_t s = 0; s < n; s++) {
        const __m256i dU = _mm256_set1_epi32(g_segRow[2][s]), dV = _mm256_set1_epi32(g_segRow[3][s]);
        __m256i u = _mm256_add_epi32(_mm256_set1_epi32(g_segRow[0][s]), _mm256_mullo_epi32(dU, steps));
        __m256i v = _mm256_add_epi32(_mm256_set1_epi32(g_segRow[1][s]), _mm256_mullo_epi32(dV, steps));
        const __m256i eightU = _mm256_slli_epi32(dU, 3), eightV = _mm256_slli_epi32(dV, 3);
        uint32_t* out = g_placeRow + from + s * 16;
        for (int j = 0; j < 2; j++, out += 8) {
            const __m256i places = _mm256_or_si256(_mm256_sll_epi32(_mm256_and_si256(_mm256_srli_epi32(v, 16), vLanes), rowShift),
                                                   _mm256_and_si256(_mm256_srli_epi32(u, 16), uLanes));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), places);
            u = _mm256_add_epi32(u, eightU), v = _mm256_add_epi32(v, eightV);
        }
    }
    FetchTexels(from, to, k.texels);
}
#endif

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
                _mm_storeu_si128(reinterpret_cast<__m128i*>(g_placeRow + x + j), CloudPlaces8(u, v, uLanes, vLanes, rowShift));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(g_placeRow + x + j + 4), CloudPlaces8(u1, v1, uLanes, vLanes, rowShift));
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
        CloudBlend8(line + x * 2, n, t, _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_levelRow + x)), mul, k.end);
    }
}

#if defined(KRX_WIDE_LANES)
template <>
KRX_AVX2 void StripBlend<true>(uint8_t* line, int64_t from, int64_t to, const CloudTexture& k) {
    const __m256i mul = _mm256_set1_epi16((short)(uint16_t)k.m);
    for (int64_t x = from; x <= to; x += 16) {
        const int64_t count = std::min<int64_t>(16, to - x + 1);
        const __m256i t = _mm256_and_si256(_mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g_texelRow + x))),
                                           _mm256_load_si256(reinterpret_cast<const __m256i*>(kLanes16.mask[count])));
        CloudBlend16(line + x * 2, count, t, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g_levelRow + x)), mul, k.end);
    }
}
#endif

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
    group.index = first.index, group.own = false;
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

// Draws the held cells (see CloudStrip).
void DrawStrip(int32_t n) {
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
    // Most of a deck row's cells lie beyond the clip: those are passed over
    // here, before any of their setup.
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
    for (int32_t i = 0; i < n; i++) {
        QuadSetup& s = g_stripQuad;
        CloudShape k;
        const _HW3D_VERTEX* v = st.cell[i];
        if (QuadOutside(&v[0], &v[1], &v[2], &v[3], x1, y1, x2, y2)) continue;
        const ShapeResult shaped = CloudQuadShape(&v[0], &v[1], &v[2], &v[3], &st.texture, &s, &k, StripRowRoom(kMaxRows + 3));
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
    for (int64_t y = top; y < bottom; y++) {
        while (next < cells.size() && cells[next]->minY <= y) active.push_back(cells[next++]);
        const double py = (double)(y * 128 + 64);
        const double w = cW + yW * py + xW * 0.5;
        // The cells on the row (those done dropped from the list), the
        // row's run, and whether its parts meet.
        int64_t lo = INT64_MAX, hi = INT64_MIN, length = 0;
        size_t kept = 0;
        bool rowOn = false;
        for (const StripCell* c : active) {
            const int64_t i = y - c->minY;
            if (i >= c->rows) continue;
            active[kept++] = c;
            const int32_t* r = g_stripRows[(size_t)(c->at + i)].data();
            const int64_t first = std::max<int64_t>(c->minX, r[0]), last = std::min<int64_t>(c->maxX, r[1]);
            if (first > last) continue;
            lo = std::min(lo, first), hi = std::max(hi, last), length += last - first + 1;
            rowOn = rowOn || !c->own;
        }
        active.resize(kept);
        if (lo > hi) continue;
        // Columns between the cells' parts of the row keep the frame's
        // pixels: alpha 0.
        if (length != hi - lo + 1) std::fill(g_levelRow + lo, g_levelRow + hi + 1, int16_t{0});
        if (rowOn) {
            const __m128d uvRow = _mm_add_pd(_mm_add_pd(cUV, _mm_mul_pd(yUV, _mm_set1_pd(py))), hUV);
#if defined(KRX_WIDE_LANES)
            if (g_wide) StripTexelsWide(lo, hi, w, xW, uvRow, xUV, sUV, texture);
            else
#endif
                StripTexels(lo, hi, w, xW, uvRow, xUV, sUV, texture);
            InverseDepths(lo, hi, (float)(w + xW * (double)lo), (float)xW);
        }
        for (const StripCell* c : active) {
            const int32_t* r = g_stripRows[(size_t)(c->at + (y - c->minY))].data();
            const int64_t first = std::max<int64_t>(c->minX, r[0]), last = std::min<int64_t>(c->maxX, r[1]);
            if (first > last) continue;
            const int64_t split = std::clamp<int64_t>(r[2], c->minX - 1, c->maxX + 1);
            const int64_t from[2] = {first, std::max(first, split)}, to[2] = {std::min(last, split - 1), last};
            for (int side = 0; side < 2; side++) {
                if (from[side] > to[side]) continue;
                if (c->own) {
                    g_ownParts.push_back({&c->planes[side], from[side], to[side], 0, 0});
                    continue;
                }
                PieceLevels(from[side], to[side], (float)(c->aC[side] + c->aY[side] * py + c->aX[side] * ((double)from[side] + 0.5)),
                            (float)c->aX[side]);
            }
        }
        if (!g_ownParts.empty()) {
            OwnPieces(py, texture);
            g_ownParts.clear();
        }
        uint8_t* line = g.pixels + (size_t)y * pitch;
#if defined(KRX_WIDE_LANES)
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
#endif

// ---- Descriptor entries ----------------------------------------------------

int32_t Enable(void) {
    if (!g.initialised) return -1;
    g.enabled = 1;
    return 0;
}

int32_t ModeTest(int32_t width, int32_t height, int32_t bits, int32_t) {
    return bits == 16 && Listed(width, height) && Fits(width, height) ? 0 : 1;
}

int32_t SetMode(int32_t width, int32_t height, int32_t bits, int32_t exact) {
    if (!g.enabled || !Fits(width, height)) return -1;
    if (exact && (bits != 16 || !Listed(width, height))) return -1;
    int32_t bytes = bits == 32 ? 4 : 2;
    size_t size = (size_t)width * (size_t)height * (size_t)bytes;
    auto* pixels = static_cast<uint8_t*>(calloc(size, 1));
    if (!pixels) return -1;
    FreeFrame();
    g.pixels = pixels;
    g.width = width, g.height = height, g.bytes = bytes;
    g.clipX1 = g.clipY1 = 0;
    g.clipX2 = g.screenW = width;
    g.clipY2 = g.screenH = height;
    return 0;
}

void Disable(void) {
    g.enabled = 0;
    FreeFrame();
}

intptr_t Control(int32_t code) {
    switch (code) {
    case HW3D_CTL_RESET: g.frames = g.triangles = g.lines = g.records = 0; return 0;
    case HW3D_CTL_LOCK_MASK: return kLockMask;
    case HW3D_CTL_DESCRIPTION: return (intptr_t) "KRX software card: draws in system memory";
    case HW3D_CTL_ACTIVATED: g.activated = 1; return 0;
    case HW3D_CTL_DEACTIVATED: g.activated = 0; return 0;
    case HW3D_CTL_NO_CURSOR_CLIP: return 0;
    case HW3D_CTL_RED_MASK: return g.bytes == 4 ? 0xFF0000 : 0xF800;
    case HW3D_CTL_GREEN_MASK: return g.bytes == 4 ? 0x00FF00 : 0x07E0;
    case HW3D_CTL_BLUE_MASK: return g.bytes == 4 ? 0x0000FF : 0x001F;
    case HW3D_CTL_TEXT2: return (intptr_t) "16-bit frame buffer";
    case HW3D_CTL_VERSION: return 16;
    case HW3D_CTL_MODE_COUNT: return kDeviceCount;
    default: break;
    }
    if (code >= HW3D_CTL_MODE_NAME && code < HW3D_CTL_MODE_NAME + kDeviceCount)
        return (intptr_t)kDevices[code - HW3D_CTL_MODE_NAME].name;
    if (code >= HW3D_CTL_MODE_SELECT && code < HW3D_CTL_MODE_SELECT + kDeviceCount) {
        g.device = code - HW3D_CTL_MODE_SELECT;
        return 0;
    }
    return 0;
}

void SelectPalette(int32_t palette) { g.palette = palette; }

void SetColour(int32_t r, int32_t gr, int32_t b) {
    g.colour[0] = (uint8_t)ClampByte(r), g.colour[1] = (uint8_t)ClampByte(gr), g.colour[2] = (uint8_t)ClampByte(b);
}

void SetValue(int32_t value) { g.value = value; }

void ViewWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    g.clipX1 = x1, g.clipY1 = y1, g.clipX2 = x2, g.clipY2 = y2;
}

void ScreenRect(int32_t, int32_t, int32_t x2, int32_t y2) { g.screenW = x2, g.screenH = y2; }

// Images are read through the state's palette when drawn; nothing is kept.
void UploadImage(void*, const void*, int32_t, int32_t) {}
void PrepareImage(void*) {}
void AfterSwap(void) {}

void Clear(void) {
    if (!g.pixels) return;
    // The first row pixel by pixel, the others copied from it.
    const uint32_t pixel = Pack(g.registers[3][0], g.registers[3][1], g.registers[3][2]);
    for (int32_t x = 0; x < g.width; x++) Put(x, 0, pixel);
    const size_t pitch = (size_t)g.width * (size_t)g.bytes;
    for (int32_t y = 1; y < g.height; y++) memcpy(g.pixels + pitch * (size_t)y, g.pixels, pitch);
}

void Swap(void) {
    if (!g.pixels) return;
    g.frames++;
    if (g.host && g.host->present) g.host->present(g.pixels, g.width, g.height, g.width * g.bytes, g.bytes * 8);
}

void SetState(int32_t code) { g.stateCode = code; }

// Corners whose light level is to be taken in linear light are replaced by
// copies in `room` (soft_ShadeCorner).
void ShadeCorners(const _HW3D_VERTEX** v, int32_t n, _HW3D_VERTEX* room) {
    for (int32_t i = 0; i < n; i++) {
        if (!v[i]) continue;
        const uint32_t colour = soft_ShadeCorner(v[i]->colour);
        if (colour == v[i]->colour) continue;
        room[i] = *v[i];
        room[i].colour = colour;
        v[i] = &room[i];
    }
}

// The colour comes as 0x??BBGGRR; with the alpha flag the corners' alpha
// blends the triangle over the frame.
void Triangle(const void* p1, const void* p2, const void* p3, uint32_t colour, uint32_t flags, int32_t) {
    g.triangles++;
    if (!g.pixels) return;
    const Fill fill = soft_TriangleFill(colour, flags);
    const _HW3D_VERTEX* v[3] = {static_cast<const _HW3D_VERTEX*>(p1), static_cast<const _HW3D_VERTEX*>(p2),
                                static_cast<const _HW3D_VERTEX*>(p3)};
    _HW3D_VERTEX shaded[3];
    if (fill.alpha < 0) ShadeCorners(v, 3, shaded);
    FillTriangle(v[0], v[1], v[2], fill);
}

// A textured quad (a triangle when its last two corners are the same). A
// texture with the alpha flag blends by `word` when it is 1..255, else by
// the corners' alpha; without a texture the quad is white.
void Quad(const void* p1, const void* p2, const void* p3, const void* p4, const void* texture, int32_t word) {
    g.triangles += 2;
    if (!g.pixels) return;
    const Fill fill = soft_QuadFill(texture, word);
    const _HW3D_VERTEX* tri[2][3];
    const int32_t n = soft_QuadSplit(p1, p2, p3, p4, tri);
#if defined(__SSE2__)
    // Clouds are held to be drawn with the quads that follow them.
    if (n == 2 && CloudQuadFill(tri[0][0], tri[0][1], tri[0][2], tri[1][2], fill)) {
        StripAdd(tri[0][0], tri[0][1], tri[0][2], tri[1][2], fill);
        return;
    }
#endif
    soft_Flush();
    // The corners' light levels, taken in linear light (shared by both
    // triangles: corners 1 and 3 are in each).
    _HW3D_VERTEX shaded[4];
    if (fill.alpha < 0) {
        const _HW3D_VERTEX* v[4] = {tri[0][0], tri[0][1], tri[0][2], n == 2 ? tri[1][2] : tri[0][2]};
        ShadeCorners(v, 4, shaded);
        tri[0][0] = tri[1][0] = v[0], tri[0][1] = v[1], tri[0][2] = tri[1][1] = v[2], tri[1][2] = v[3];
    }
    if (n == 2) {
        // Wholly outside the clip, neither triangle draws a pixel (kept to
        // the range of Place or not, a corner is on the same side of it).
        const _HW3D_VERTEX *a = tri[0][0], *b = tri[0][1], *c = tri[0][2], *d = tri[1][2];
        int32_t x1, y1, x2, y2;
        Clip(&x1, &y1, &x2, &y2);
        if ((std::max(std::max(a->x, b->x), std::max(c->x, d->x)) >> 7) < x1 ||
            (std::min(std::min(a->x, b->x), std::min(c->x, d->x)) >> 7) >= x2 ||
            (std::max(std::max(a->y, b->y), std::max(c->y, d->y)) >> 7) < y1 ||
            (std::min(std::min(a->y, b->y), std::min(c->y, d->y)) >> 7) >= y2)
            return;
    }
    for (int32_t i = 0; i < n; i++) FillTriangle(tri[i][0], tri[i][1], tri[i][2], fill);
}

// The colour comes as 0x00BBGGRR.
void Line(const void* v1, const void* v2, uint32_t colour, int32_t, int32_t) {
    g.lines++;
    auto* a = static_cast<const _HW3D_VERTEX*>(v1);
    auto* b = static_cast<const _HW3D_VERTEX*>(v2);
    if (!g.pixels || !a || !b) return;
    uint32_t pixel = Pack((int32_t)(colour & 0xFF), (int32_t)(colour >> 8 & 0xFF), (int32_t)(colour >> 16 & 0xFF));
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
    if (x1 >= x2 || y1 >= y2) return;
    // Cut the line to the clip first (in pixels), so far ends cost nothing.
    double ax = a->x / 128.0, ay = a->y / 128.0, bx = b->x / 128.0, by = b->y / 128.0;
    double t0 = 0, t1 = 1, dxf = bx - ax, dyf = by - ay;
    const double p[4] = {-dxf, dxf, -dyf, dyf};
    const double q[4] = {ax - x1, (x2 - 1) - ax, ay - y1, (y2 - 1) - ay};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return;
            if (t < t1) t1 = t;
        }
    }
    int32_t x = (int32_t)(ax + t0 * dxf), y = (int32_t)(ay + t0 * dyf);
    int32_t ex = (int32_t)(ax + t1 * dxf), ey = (int32_t)(ay + t1 * dyf);
    int32_t dx = ex > x ? ex - x : x - ex, dy = ey > y ? y - ey : ey - y;
    int32_t sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1, err = dx + dy;
    for (;;) {
        if (x >= x1 && x < x2 && y >= y1 && y < y2) Put(x, y, pixel);
        if (x == ex && y == ey) break;
        int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

void ShadedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) {
    if (!g.pixels) return;
    if (level < 0) level = 0;
    if (level > 16) level = 16;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > g.width) x2 = g.width;
    if (y2 > g.height) y2 = g.height;
    const uint32_t keep = (uint32_t)(16 - level);
    // Row by row with the pixel size fixed, so that the loops run several
    // pixels at a time.
    for (int32_t y = y1; y < y2; y++) {
        uint8_t* row = At(0, y);
        if (g.bytes == 4) {
            for (int32_t x = x1; x < x2; x++) {
                uint32_t p;
                memcpy(&p, row + (size_t)x * 4, 4);
                p = ((p >> 16 & 0xFF) * keep / 16) << 16 | ((p >> 8 & 0xFF) * keep / 16) << 8 | (p & 0xFF) * keep / 16;
                memcpy(row + (size_t)x * 4, &p, 4);
            }
        } else {
            for (int32_t x = x1; x < x2; x++) {
                uint16_t p;
                memcpy(&p, row + (size_t)x * 2, 2);
                const uint32_t r = ((uint32_t)(p >> 11) << 3) * keep / 16, gr = ((uint32_t)(p >> 5 & 0x3F) << 2) * keep / 16,
                               b = ((uint32_t)(p & 0x1F) << 3) * keep / 16;
                p = (uint16_t)((r >> 3) << 11 | (gr >> 2) << 5 | (b >> 3));
                memcpy(row + (size_t)x * 2, &p, 2);
            }
        }
    }
}

uint8_t* Lock(int32_t* pitch) {
    if (!g.enabled || !g.pixels) return nullptr;
    if (pitch) *pitch = g.width * g.bytes;
    g.locked = 1;
    return g.pixels;
}

void Unlock(void) { g.locked = 0; }

void ReadCounters(void* a, void* b, void* c) {
    if (a) memcpy(a, &g.frames, sizeof(int32_t));
    if (b) memcpy(b, &g.triangles, sizeof(int32_t));
    if (c) memcpy(c, &g.lines, sizeof(int32_t));
}

void ColourRegister(int32_t reg, int32_t r, int32_t gr, int32_t b) {
    if (reg < 0 || reg > 4) return;
    g.registers[reg][0] = (uint8_t)ClampByte(r);
    g.registers[reg][1] = (uint8_t)ClampByte(gr);
    g.registers[reg][2] = (uint8_t)ClampByte(b);
}

int32_t Option(int32_t option, int32_t value) {
    if (option == HW3D_OPTION_PIXEL32) {
        g.pixel32 = value;
        return 1;
    }
    if (option == HW3D_OPTION_LEVEL) {
        g.level = value;
        return 1;
    }
    return 0;
}

// Particles: a square of each active one's radius round its screen
// position, blended by its alpha.
void RecordList(const void* records, int32_t count, int32_t recordSize) {
    if (count <= 0) return;
    g.records += count;
    if (!g.pixels || !records || recordSize != (int32_t)sizeof(_HW3D_PARTICLE)) return;
    const auto* list = static_cast<const _HW3D_PARTICLE*>(records);
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
    for (int32_t i = 0; i < count; i++) {
        const _HW3D_PARTICLE& p = list[i];
        if (!p.active || p.radius <= 0 || p.alpha == 0) continue;
        const int32_t cx = p.screenX >> 7, cy = p.screenY >> 7, r = std::min(p.radius, 256);
        const int32_t a = p.alpha;
        const int32_t sr = (int32_t)(p.colour & 0xFF), sg = (int32_t)(p.colour >> 8 & 0xFF),
                      sb = (int32_t)(p.colour >> 16 & 0xFF);
        for (int32_t y = std::max(cy - r, y1); y < std::min(cy + r, y2); y++)
            for (int32_t x = std::max(cx - r, x1); x < std::min(cx + r, x2); x++) {
                int32_t dr, dg, db;
                Unpack(Get(x, y), &dr, &dg, &db);
                Put(x, y, Pack((sr * a + dr * (255 - a)) / 255, (sg * a + dg * (255 - a)) / 255,
                               (sb * a + db * (255 - a)) / 255));
            }
    }
}

// An entry that draws the held clouds first (see CloudStrip), so that
// everything reaches the frame in the order it came.
template <auto Entry>
constexpr auto Flushed() {
    return []<typename R, typename... A>(R (*)(A...)) {
        return +[](A... a) -> R {
            soft_Flush();
            return Entry(a...);
        };
    }(Entry);
}

}  // namespace

void soft_Flush(void) {
#if defined(__SSE2__)
    const int32_t n = g_strip.count;
    if (n == 0) return;
    g_strip.count = 0;
    if (g.pixels && g.bytes == 2) DrawStrip(n);
#endif
}

int32_t soft_GetDescriptor(uintptr_t instance, _HW3D_DESCRIPTOR* d, int32_t version) {
    if (!d || d->size != HW3D_DESCRIPTOR_SIZE || version != HW3D_INTERFACE_VERSION) return -1;
    const auto* host = reinterpret_cast<const _HW3D_HOST*>(instance);
    g.host = host && host->size >= (int32_t)sizeof(_HW3D_HOST) ? host : nullptr;
    d->state = &g.shared;
    d->enable = Flushed<Enable>();
    d->setMode = Flushed<SetMode>();
    d->modeTest = Flushed<ModeTest>();
    d->disable = Flushed<Disable>();
    d->control = Flushed<Control>();
    d->selectPalette = Flushed<SelectPalette>();
    d->setColour = Flushed<SetColour>();
    d->setValue = Flushed<SetValue>();
    d->viewWindow = Flushed<ViewWindow>();
    d->screenRect = Flushed<ScreenRect>();
    d->uploadImage = Flushed<UploadImage>();
    d->prepareImage = Flushed<PrepareImage>();
    d->afterSwap = Flushed<AfterSwap>();
    d->clear = Flushed<Clear>();
    d->swap = Flushed<Swap>();
    d->setState = Flushed<SetState>();
    d->triangle = Flushed<Triangle>();
    d->quad = Quad;
    d->line = Flushed<Line>();
    d->shadedRect = Flushed<ShadedRect>();
    d->lock = Flushed<Lock>();
    d->unlock = Flushed<Unlock>();
    d->readCounters = Flushed<ReadCounters>();
    d->colourRegister = Flushed<ColourRegister>();
    d->option = Flushed<Option>();
    d->recordList = Flushed<RecordList>();
    return 0;
}

void soft_InitOnce(void) {
    const _HW3D_HOST* host = g.host;
    FreeFrame();
    memset(&g, 0, sizeof g);
    g.host = host;
    g.initialised = 1;
#if defined(__SSE2__)
    g_strip.count = 0;
#endif
    g.shared.frameAccess = 1;  // the frame is plain memory
    const char* lanes = getenv("KRX_SOFTCARD_LANES");
    g_lanes = !(lanes && strcmp(lanes, "0") == 0);
#if defined(KRX_WIDE_LANES)
    g_wide = g_lanes && !(lanes && strcmp(lanes, "8") == 0) && __builtin_cpu_supports("avx2");
#endif
}

void soft_UninitOnce(void) {
#if defined(__SSE2__)
    g_strip.count = 0;
#endif
    FreeFrame();
    memset(&g, 0, sizeof g);
}
