// The software card's triangles: the set-up of a triangle (its edges,
// its planes of values, the kind of row loop it takes) and the row loops
// with their per-pixel runs, plain, through a texel table, or in the SSE2
// lanes of soft_card_lanes.h; the AVX2 rows are chosen from here where the
// processor has them (soft_card_avx2.cpp).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

#include "hw3d/soft_card_internal.h"
#include "hw3d/soft_card_lanes.h"

namespace soft_card_internal {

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
#if defined(__SSE2__)
    if constexpr (!Tex && !Fog && Blend && !Wide) {
        // The card's fog, a tint over the screen: in lanes.
        if (g_lanes) {
            uint32_t c[3] = {c0, c1, c2}, alphas[2] = {a, da};
            const uint32_t dc[3] = {dc0, dc1, dc2}, fixed = (uint32_t)std::clamp(fixedAlpha, 0, 255);
#if defined(KRX_WIDE_LANES)
            if (g_wide && n >= 16) {
                const int64_t k = FlatBlendLanes16(dst, n, c, dc, Blend == 2 ? alphas : nullptr, fixed);
                dst += k * 2, n -= k;
            }
#endif
            if (n > 0) FlatBlendRun8(dst, n, c, dc, Blend == 2 ? alphas : nullptr, fixed);
            return;
        }
    }
#endif
    if constexpr (Tex && !Fog && Blend == 2) {
        if (grey && coverByTexel && !holes && (dc0 | dc1 | dc2) == 0) {
            // A cloud: an intensity texture covering by its texels under one
            // colour, laid over the frame by each texel (its shade a full
            // texel's). The three channels are blended at once, each in its own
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
                    o = (uint64_t)std::clamp(255 * m0 >> 15, 0, 255) * kOnes;
                } else {
                    o = (uint64_t)std::clamp(255 * m0 >> 15, 0, 255) | (uint64_t)std::clamp(255 * m1 >> 15, 0, 255) << 21 |
                        (uint64_t)std::clamp(255 * m2 >> 15, 0, 255) << 42;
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
                if (coverByTexel) cover = index, r = gr = bl = 255;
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
bool Straight(const double (*attr)[kAttrs], int n, bool alphas, bool fogged, double tw, double th, bool tex, bool grey) {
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
    const int32_t dySign[3] = {t.dySign[0], t.dySign[1], t.dySign[2]};
    const int64_t minX = t.minX, maxX = t.maxX, maxY = t.maxY;
    for (int64_t y = t.minY; y < maxY; y++) {
        int64_t first = minX, last = maxX - 1;
        for (int k = 0; k < 3; k++) {
            if (dySign[k] > 0) last = std::min(last, walk[k].q);
            else first = std::max(first, -walk[k].q);
            walk[k].Next();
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
alignas(16) int32_t g_rowBounds[kMaxRows][4];

// Each row's first and last pixel of a triangle from row minY on (none of
// its walks is level, see FillTriangle: one edge bounds each row on the
// right, one on the left, the third on one side or the other), into
// g_rowBounds: the three edges stepped together in 32-bit lanes (q + dq +
// carry and the remainder's carry, with no branch) where no walk's values
// can leave 30 bits over the rows, else one by one. The triangle's rows.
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

// The rows of a textured opaque triangle on a 16-bit frame (the terrain),
// shaded under grey corners (see TexturedLanes8), fogged or not, or read
// through a texel table (see TableLanes8), with all of it ahead of the
// eye: every row's bounds first (see TriangleBounds), then each segment's
// texel position, shade and fog worked out two at a time with the
// arithmetic of Rows (so the same values) and turned into lanes by a
// transposition.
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
            // The shade at the segment's ends (it runs straight between).
            const int64_t shadeFirst = _mm_cvtsi128_si32(_mm_shuffle_epi32(start, 0xAA));
            const int64_t shadeLast = shadeFirst + (count - 1) * (int64_t)_mm_cvtsi128_si32(_mm_shuffle_epi32(step, 0xAA));
            const bool narrow = shadeFirst >= 0 && shadeFirst < (1 << 24) && shadeLast >= 0 && shadeLast < (1 << 24);
            TerrainLanes8<Kind>(tri.sh, row + x * 2, count, start, step, narrow);
            x += count;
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
    // A triangle within a few pixels (a far model's face) often covers no
    // pixel centre: those few are tried first, and with none of them inside
    // every edge (each edge's K - t - S x at least 0, as the rows bound
    // them) nothing is set up.
    if ((t.maxX - t.minX) * (t.maxY - t.minY) <= 4) {
        bool any = false;
        for (int64_t y = t.minY; y < t.maxY && !any; y++)
            for (int64_t x = t.minX; x < t.maxX && !any; x++) {
                bool inside = true;
                for (const Edge& k : e)
                    inside = inside && k.dx * (y * 128 + 64 - k.y0) - k.dy * (x * 128 + 64 - k.x0) - k.t >= 0;
                any = inside;
            }
        if (!any) return;
    }
    // A level edge bounds rows, not pixels: the triangle's rows are kept to
    // those it lets through (its K - t at least 0, K growing by 128 dx a
    // row), and each row is bounded by the two sloped edges, one on each
    // side (a triangle of positive area has exactly one level edge or none).
    // The left edge stands in for it, so every row loop walks three sloped
    // edges and draws the rows the level edge would have left whole.
    Edge bound[3] = {e[0], e[1], e[2]};
    const int64_t firstRow = t.minY;
    for (int k = 0; k < 3; k++) {
        if (e[k].dy != 0) continue;
        const int64_t kk = e[k].dx * (t.minY * 128 + 64 - e[k].y0) - e[k].t, step = 128 * e[k].dx;
        if (step > 0 && kk < 0) t.minY += (-kk + step - 1) / step;
        if (step < 0) t.maxY = kk < 0 ? t.minY : std::min(t.maxY, t.minY + kk / -step + 1);
        if (t.minY >= t.maxY) return;
        for (const Edge& left : e)
            if (left.dy < 0) bound[k] = left;
        break;
    }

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
        // From the first row of the triangle's box, whatever rows a level
        // edge leaves out (so each row's values are those of its place).
        const double py0 = (double)(firstRow * 128 + 64);
        for (int j = 0; j < 5; j++) {
            const int i = kIntAttr[j];
            const double k = t.scale[i] * 65536.0;
            t.base[j] = whole((t.planeC[i] + t.planeY[i] * py0 + t.planeX[i] * 0.5) * k, 4503599627370496.0);  // 2^52
            t.perX[j] = whole(t.planeX[i] * k, 281474976710656.0);                                                 // 2^48
            t.perY[j] = whole(t.planeY[i] * 128.0 * k, 281474976710656.0);
            t.base[j] += t.perY[j] * (t.minY - firstRow);
        }
    }
    for (int k = 0; k < 3; k++) {
        int64_t level;  // none is level
        StartEdge(bound[k], t.minY, &t.walk[k], &t.dySign[k], &level);
    }

    t.still = Fixed{};
    for (int i = 0; i < 3; i++) t.still.c[i] = ToFixed((double)(a->colour >> (8 * i) & 0xFF) * t.scale[kRed + i]);
    t.still.a = ToFixed((double)(a->colour >> 24) * 65536.0);
#if defined(__SSE2__)
    if (cloud && g_lanes && t.still.c[0] >> 8 >= 0 && t.still.c[0] >> 8 < 65536) {
        // All of it ahead of the eye (1/z, running straight, is above 0 at
        // every corner: so it is over the triangle): rows of its own.
        const double wLow = std::min({attr[0][kW], attr[1][kW], attr[2][kW]});
        const double wHigh = std::max({attr[0][kW], attr[1][kW], attr[2][kW]});
        const bool ahead = a->z > 0 && b->z > 0 && c->z > 0 && wLow > wHigh * 1e-6;
        rows = ahead ? CloudRows : Rows<true, false, 2, false, false, true>;
    }
    if (tex && blend == 0 && !wide && (sh.lut || sh.greyLight) && g_lanes) {
        // The terrain: as clouds, rows of their own where all of it lies
        // ahead.
        const double wLow = std::min({attr[0][kW], attr[1][kW], attr[2][kW]});
        const double wHigh = std::max({attr[0][kW], attr[1][kW], attr[2][kW]});
        const bool ahead = a->z > 0 && b->z > 0 && c->z > 0 && wLow > wHigh * 1e-6;
        if (ahead) rows = sh.lut ? TexRows<kTable> : fogged ? TexRows<kFogged> : TexRows<kShaded>;
#if defined(KRX_WIDE_LANES)
        if (ahead && g_wide)
            rows = sh.lut ? (sh.holes ? TexRows16<kTable> : TableRows16) : fogged ? TexRows16<kFogged> : TexRows16<kShaded>;
#endif
    }
#endif
    rows(t);
}

}  // namespace soft_card_internal
