// Rasteriser span loops: every set of every table, each checked pixel by
// pixel against a reference worked out here from the tables, the texel and
// the destination; the dither, the smear and the 32-bit lane arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "display/rast.h"
#include "display/span.h"
#include "raster_fixture.h"

namespace {

using raster_test::Surface;
using raster_test::V;

// A 16 x 4 rectangle at (2, 1) of a 20 x 6 surface, one texel a pixel of a
// 16 x 16 texture: pixel (2 + x, 1 + y) samples texel y x 16 + x.
constexpr int kW = 20, kH = 6, kX = 2, kY = 1, kRectW = 16, kRectH = 4;

// The reference of one pixel: from the texture and texel index, and the
// destination before drawing.
typedef std::function<uint32_t(const uint8_t* tex, uint32_t idx, uint32_t d)> Expect;

// One row of a span table: renderFlags for the draw, the colour word given to all four corners,
// the untextured fifth argument, the texture choice and the per-pixel reference. Run passes colour
// to the rasteriser only when POLY_TEXTURED is clear; otherwise the texture pointer takes its
// place.
struct Case {
    const char* name;
    uint32_t flags;
    uint32_t shade;     // every corner's colour word
    uint32_t colour;    // the fifth argument when untextured
    bool uniform;       // jittered sets: a texture of one value, so the jitter cannot show
    Expect expect;
};

// A fixed integer mixer. Equal inputs give equal outputs, so textures, palettes and destination
// patterns are pseudo-random yet the same on every run, and a failing pixel can be reproduced.
uint32_t Hash(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352du;
    x ^= x >> 15;
    x *= 0x846ca68bu;
    return x ^ (x >> 16);
}

// Adds two 512-byte textures to the raster fixture and a Run that draws one Case. Sets 13 and 14
// read two bytes a texel, so 512 bytes covers all 256 texels of a 16 x 16 texture at either width.
class Span : public raster_test::RasterTest {
protected:
    void SetUp() override {
        RasterTest::SetUp();
        // A shift of 4 gives the 16 x 16 texture that the pixel-to-texel mapping of kW, kX and the
        // rest assumes.
        rast_Process.poly_SpanState.textureShiftU = rast_Process.poly_SpanState.textureShiftV = 4;
        texture_.resize(512);
        // About one index in five is forced to zero, so transparent sets both skip and draw within
        // one rectangle. Other texels take the low byte of a second hash, which can also happen to
        // be zero.
        for (size_t i = 0; i < texture_.size(); i++) texture_[i] = Hash((uint32_t)i) % 5 == 0 ? 0 : (uint8_t)Hash((uint32_t)i + 999);
        // Every texel 0x17. Span32 makes colour 0x17 equal 0xFF00FF, so a jittered sample shows no
        // change wherever it lands.
        uniform_.assign(512, 0x17);
    }

    // Draws the rectangle as two clockwise triangles and checks every pixel.
    void Run(int32_t mode, int bpp, const Case& c) {
        // Tags each failure with the mode and the case, since one test body runs many cases.
        SCOPED_TRACE(testing::Message() << "mode " << mode << ": " << c.name);
        // The mode is set before the surface exists, and the case's flags are set after it. The
        // fixture's TearDown restores the mode through the same setter.
        poly_SetPixelMode(mode);
        Surface s(kW, kH, bpp);
        // At 4 bytes the top byte is cleared in every fill value and every reference. The
        // assertion therefore also requires drawn pixels to leave that byte at zero.
        const uint32_t mask = bpp == 4 ? 0x00FFFFFFu : bpp == 2 ? 0xFFFFu : 0xFFu;
        // Each pixel gets a different destination value, so blending and darkening references see
        // varied d and a wrongly indexed destination shows.
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) s.Set(x, y, Hash((uint32_t)(y * kW + x) * 7 + 1) & mask);
        // The pre-draw snapshot. References take d from here rather than from the surface, so a
        // pixel drawn twice by the two triangles fails any case that reads the destination.
        std::vector<uint32_t> before(kW * kH);
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) before[y * kW + x] = s.Get(x, y);
        const uint8_t* tex = c.uniform ? uniform_.data() : texture_.data();
        // Positions are pixels times 128. The rectangle spans x from 256 to 2304 and y from 128 to
        // 640, which is pixels 2..17 by 1..4.
        const int32_t x0 = kX * 128, y0 = kY * 128, x1 = (kX + kRectW) * 128, y1 = (kY + kRectH) * 128;
        // Jittered sets: half a texel a pixel, or the minification would
        // cancel the jitter.
        const int32_t step = c.uniform ? 2048 : 4096;
        // Every corner carries c.shade, so flat and Gouraud sets see one constant level and the
        // reference needs no interpolation. Across the rectangle u runs 0 to 65536 (16 x 4096), or
        // 0 to 32768 for uniform cases.
        PolyVertex tl = V(x0, y0, 0, 0, c.shade), tr = V(x1, y0, kRectW * step, 0, c.shade),
                   br = V(x1, y1, kRectW * step, kRectH * step, c.shade), bl = V(x0, y1, 0, kRectH * step, c.shade);
        // Textured cases pass the texture address; untextured ones pass the colour as an integer
        // in the same slot.
        const uintptr_t arg = (c.flags & POLY_TEXTURED) ? (uintptr_t)tex : c.colour;
        rast_Process.poly_SpanState.renderFlags = c.flags;
        // Both triangles share the diagonal tl-br. The check below requires each pixel of that
        // edge to be written exactly once.
        poly_DrawPolygon(&tl, &tr, &br, s.base, arg);
        poly_DrawPolygon(&tl, &br, &bl, s.base, arg);
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                // Only pixels inside the rectangle take the reference. All others must keep their
                // snapshot value.
                const bool in = x >= kX && x < kX + kRectW && y >= kY && y < kY + kRectH;
                const uint32_t d = before[y * kW + x];
                // Texel index for pixel (x, y) is (y - 1) x 16 + (x - 2). For example, pixel (5,
                // 3) samples texel 35.
                const uint32_t want = in ? c.expect(tex, (uint32_t)((y - kY) * 16 + (x - kX)), d) & mask : d;
                // ASSERT stops at the first bad pixel, so one broken set reports one pixel, not up
                // to 64.
                ASSERT_EQ(s.Get(x, y), want) << "pixel " << x << "," << y;
            }
        // Checks that no span wrote before or after the surface buffer.
        EXPECT_TRUE(s.GuardsIntact());
    }

    std::vector<uint8_t> texture_, uniform_;
};

// Short names for the flags used throughout the case tables.
constexpr uint32_t T = POLY_TEXTURED, FLAT = POLY_FLAT_SHADE, G = POLY_GOURAUD;
constexpr uint32_t kLevel5 = 0x00050000;  // level 5, no fraction: the dither cannot change it

// ---- 8 bits ----

class Span8 : public Span {
protected:
    // Installs three 8-bit tables. shade_ is indexed by level and texel, trans_ by level and
    // destination, blend_ by texel and destination. trans_ goes into the draw context rather than
    // the span state.
    void SetUp() override {
        Span::SetUp();
        shade_.resize(32 * 256);
        trans_.resize(32 * 256);
        blend_.resize(65536);
        for (int l = 0; l < 32; l++)
            for (int t = 0; t < 256; t++) {
                // Multipliers 7 and 5 are odd, so each row is a permutation of 0..255. Rows of
                // adjacent levels differ by 13 or 29 at every entry. A wrong index or a wrong
                // level therefore always gives a different byte.
                shade_[l * 256 + t] = (uint8_t)(l * 13 + t * 7 + 1);
                trans_[l * 256 + t] = (uint8_t)(l * 29 + t * 5 + 3);
            }
        // For texel t and destination d the byte is (3t & 0xFF) ^ d. B(t, d) and B(d, t) differ in
        // general, so swapped arguments are caught.
        for (int i = 0; i < 65536; i++) blend_[i] = (uint8_t)(((i >> 8) * 3) ^ i);
        rast_Process.poly_SpanState.shadeTable = shade_.data();
        rast_Process.poly_SpanState.shadeRows = 32;
        rast_Process.poly_SpanState.blendTable = blend_.data();
        dsurf_Process.draw_Context.shadeTable = trans_.data();
    }
    // S, Tr and B read the tables with the same row-major layout SetUp filled.
    uint32_t S(uint32_t l, uint32_t t) const { return shade_[l * 256 + t]; }
    uint32_t Tr(uint32_t l, uint32_t d) const { return trans_[l * 256 + d]; }
    uint32_t B(uint32_t t, uint32_t d) const { return blend_[t * 256 + d]; }
    std::vector<uint8_t> shade_, trans_, blend_;
};

// The common cases run under both 8-bit modes, the integer one and the lane one, against one
// reference each.
TEST_F(Span8, EverySetAgainstItsReference) {
    const uint32_t c = 0x42;
    // A zero texel leaves the destination; any other texel gives v.
    auto skip = [](const uint8_t* tex, uint32_t i, uint32_t d, uint32_t v) { return tex[i] ? v : d; };
    const std::vector<Case> common = {
        {"set 0", T, 0, 0, false, [](const uint8_t* x, uint32_t i, uint32_t) { return (uint32_t)x[i]; }},
        {"set 0 flat", T | FLAT, kLevel5, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return S(5, x[i]); }},
        {"set 0 gouraud", T | G, kLevel5, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return S(5, x[i]); }},
        {"set 1", T | POLY_TRANSPARENT, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, x[i]); }},
        {"set 1 flat", T | POLY_TRANSPARENT | FLAT, kLevel5, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, S(5, x[i])); }},
        {"set 1 gouraud", T | POLY_TRANSPARENT | G, kLevel5, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, S(5, x[i])); }},
        {"set 2", T | POLY_JITTER | FLAT, kLevel5, 0, true, [&](const uint8_t* x, uint32_t i, uint32_t) { return S(5, x[i]); }},
        {"set 3", T | POLY_JITTER | POLY_TRANSPARENT, 0, 0, true, [](const uint8_t* x, uint32_t i, uint32_t) { return (uint32_t)x[i]; }},
        {"set 4", T | POLY_JITTER | POLY_TRANSLUCENT, 0, 0, true,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return Tr(x[i] & 31, d); }},
        {"set 5", T | POLY_BLEND, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return B(x[i], d); }},
        {"set 6", T | POLY_BLEND | POLY_TRANSPARENT, 0, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, B(x[i], d)); }},
        {"set 7", T | POLY_TRANSLUCENT | G, kLevel5, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return Tr(x[i] & 31, d); }},
        {"set 8", 0, 0, c, false, [&](const uint8_t*, uint32_t, uint32_t) { return c; }},
        {"set 8 flat", FLAT, kLevel5, c, false, [&](const uint8_t*, uint32_t, uint32_t) { return S(5, c); }},
        {"set 8 gouraud", G, kLevel5, c, false, [&](const uint8_t*, uint32_t, uint32_t) { return S(5, c); }},
        {"set 9", POLY_DARKEN, kLevel5, c, false, [](const uint8_t*, uint32_t, uint32_t d) { return d; }},
        {"set 9 flat", POLY_DARKEN | FLAT, kLevel5, c, false, [&](const uint8_t*, uint32_t, uint32_t d) { return Tr(5, d); }},
        {"set 9 gouraud", POLY_DARKEN | G, kLevel5, c, false, [&](const uint8_t*, uint32_t, uint32_t d) { return S(5, d); }},
        {"set 11", POLY_BLEND, 0, c, false, [&](const uint8_t*, uint32_t, uint32_t d) { return B(c, d); }},
        {"set 12", POLY_TRANSLUCENT, 0, 0x2D, false, [&](const uint8_t*, uint32_t, uint32_t d) { return Tr(0x2D & 31, d); }},
        {"set 16", T | POLY_NO_DRAW, 0, 0, false, [](const uint8_t*, uint32_t, uint32_t d) { return d; }},
        {"set 17 (none at 8 bits)", T | POLY_ALPHA_COLOUR, 0, 0, false, [](const uint8_t*, uint32_t, uint32_t d) { return d; }},
    };
    // Both modes must match the same reference for every common case.
    for (int32_t mode : {POLY_MODE_8, POLY_MODE_8_MMX})
        for (const Case& k : common) Run(mode, 1, k);
    // Sets 13, 14 and 15 repeat sets 5, 0 and 9 in the integer table; the
    // lane table stops at set 12.
    const std::vector<Case> extra = {
        {"set 13", T | POLY_ALPHA_TEXEL, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return B(x[i], d); }},
        {"set 14", T | POLY_COPY16, 0, 0, false, [](const uint8_t* x, uint32_t i, uint32_t) { return (uint32_t)x[i]; }},
        {"set 15", POLY_CHANNEL | FLAT, kLevel5, c, false, [&](const uint8_t*, uint32_t, uint32_t d) { return Tr(5, d); }},
    };
    // Sets 13 to 15 exist only in the integer table. Each extra case is checked against its
    // reference there, then in the lane mode against an unchanged destination.
    for (const Case& k : extra) {
        Run(POLY_MODE_8, 1, k);
        Case none = k;
        none.expect = [](const uint8_t*, uint32_t, uint32_t d) { return d; };
        Run(POLY_MODE_8_MMX, 1, none);
    }
}

TEST_F(Span8, TransparentSpanOverZeroTexelsLeavesTheDestination) {
    std::fill(texture_.begin(), texture_.end(), 0);
    // The flag list starts with 0, so the plain transparent set is checked too, followed by flat,
    // Gouraud and blended variants.
    for (uint32_t extra : {0u, (uint32_t)FLAT, (uint32_t)G, (uint32_t)POLY_BLEND})
        Run(POLY_MODE_8, 1, {"zeros", T | POLY_TRANSPARENT | extra, kLevel5, 0, false,
                             [](const uint8_t*, uint32_t, uint32_t d) { return d; }});
}

// Levels beyond the table's rows read its last row.
TEST_F(Span8, LevelsPastTheShadeTableReadTheLastRow) {
    // Level 200 sits in the colour word's upper half. With shadeRows at 32 the expected row is 31,
    // the last one.
    Run(POLY_MODE_8, 1, {"level 200", T | FLAT, 200u << 16, 0, false,
                         [&](const uint8_t* x, uint32_t i, uint32_t) { return S(31, x[i]); }});
}

// A Gouraud span of constant intensity 0x0F80 (level 15 and a half): the
// dither byte, growing by 0xA3 a pixel, picks 15 or 16.
TEST_F(Span8, GouraudDitherAlternatesLevels) {
    // A 256-row table where every entry equals its row. The written byte is then the level the
    // span picked, whatever the colour.
    std::vector<uint8_t> shade(256 * 256);
    for (int l = 0; l < 256; l++) std::fill_n(&shade[l * 256], 256, (uint8_t)l);  // S[L][c] = L
    // 40 bytes of 0xEE with the span at 4..35. Bytes 3 and 36 show any write past either end.
    std::vector<uint8_t> row(40, 0xEE);
    // Zeroed parameters with only the fields this loop reads, calling the table entry directly
    // without the rasteriser.
    SpanParams p{};
    p.dest = row.data() + 4;
    p.count = 32;
    p.colour = 9;
    p.intensity[0] = 0x0F80;
    p.dither = 0x40;
    p.shade = shade.data();
    // 255 rows allowed, so level 16 is never clamped and only the dither decides.
    p.shadeMaxRow = 255;
    // Entry 2 of set 8's pairs, driven here as the untextured Gouraud loop the heading describes.
    span_Table8.sets[8].pairs[2].loop(p);
    uint32_t dither = 0x40;
    int fifteen = 0, sixteen = 0;
    for (int k = 0; k < 32; k++) {
        // The fraction byte 0x80 plus the dither byte carries into the level when the sum reaches
        // 0x100. For example, dither 0x40 gives 0xC0, so level 15. The next dither 0xE3 gives
        // 0x163, so level 16.
        const uint32_t want = dither + 0x80 >= 0x100 ? 16 : 15;
        EXPECT_EQ(row[4 + k], want) << "pixel " << k;
        (want == 15 ? fifteen : sixteen)++;
        // The reference steps its dither as the span should: +0xA3, wrapped to a byte.
        dither = (dither + 0xA3) & 0xFF;
    }
    EXPECT_EQ(p.dither, dither);  // kept for the next span
    // A half-way fraction must give a real mix. Each level must appear on more than a quarter of
    // the 32 pixels.
    EXPECT_GT(fifteen, 8);
    EXPECT_GT(sixteen, 8);
    EXPECT_EQ(row[3], 0xEE);
    EXPECT_EQ(row[36], 0xEE);
}

// ---- 16 bits (5-6-5) ----

class Span16 : public Span {
protected:
    // Builds the 5-6-5 tables. pal16_ maps texels to 16-bit colours, and shade16_ holds 64 rows so
    // level 40 stays inside it. pal_Hc.shade holds one plane for the destination's low byte and
    // one for its high byte.
    void SetUp() override {
        Span::SetUp();
        pal16_.resize(256);
        for (int i = 0; i < 256; i++) pal16_[i] = Hash((uint32_t)i + 77) & 0xFFFF;
        shade16_.resize(64 * 256);
        // Row r adds r x 1000 on top of i x 37, truncated to 16 bits, so neighbouring rows and
        // columns differ.
        for (int i = 0; i < 64 * 256; i++) shade16_[i] = (uint16_t)(i * 37 + (i >> 8) * 1000);
        pal_Process.pal_DrawTables.master = pal16_.data();
        pal_Process.pal_DrawTables.shade16 = shade16_.data();
        for (int k = 0; k < 32; k++)
            for (int n = 0; n < 256; n++) {
                pal_Hc.shade[k][n][0] = (uint16_t)(k * 100 + n);
                pal_Hc.shade[k][n][1] = (uint16_t)((k * 7 + n * 3) << 8);
            }
        // 0xF7DE clears the lowest bit of red, green and blue in a 5-6-5 word (bits 11, 5 and 0),
        // here in both halfwords.
        pal_Hc.blendMask1 = 0xF7DEF7DEu;
        // Channel 1 is given the green field mask. The Channel reference transforms green and
        // halves red and blue.
        pal_Hc.channels[1].mask = 0x07E0;  // green
    }
    uint32_t Pal(uint32_t t) const { return pal16_[t]; }
    uint32_t Sh(uint32_t l, uint32_t t) const { return shade16_[l * 256 + t]; }
    // Darkening by level k adds the low-byte plane entry of d and the high-byte plane entry of d,
    // then keeps 16 bits.
    static uint32_t Dark(uint32_t k, uint32_t d) {
        return (uint16_t)(pal_Hc.shade[k][d & 0xFF][0] + pal_Hc.shade[k][d >> 8][1]);
    }
    // The exact average, channel by channel.
    static uint32_t Avg(uint32_t n, uint32_t d) {
        // Each channel is averaged and rounded down. For example, red 31 and 0 gives 15, and green
        // 63 and 62 gives 62.
        uint32_t r = (((n >> 11) & 31) + ((d >> 11) & 31)) / 2, g = (((n >> 5) & 63) + ((d >> 5) & 63)) / 2,
                 b = ((n & 31) + (d & 31)) / 2;
        return r << 11 | g << 5 | b;
    }
    static uint32_t Channel(uint32_t d, bool zero) {
        // Red and blue are halved whatever the colour; only green depends on it.
        uint32_t r = ((d >> 11) & 31) >> 1, g = (d >> 5) & 63, b = (d & 31) >> 1;
        // For green 10: colour 0 gives 20 and colour 5 gives 47. Green 20 gives 40 and min(87, 63)
        // = 63.
        g = zero ? std::min(2 * g, 63u) : std::min(4 * g + 7, 63u);  // (m >> 3) & m is 7 green steps
        return r << 11 | g << 5 | b;
    }
    std::vector<uint32_t> pal16_;
    std::vector<uint16_t> shade16_;
};

TEST_F(Span16, EverySetAgainstItsReference) {
    const uint32_t c = 0x42;
    auto skip = [](const uint8_t* tex, uint32_t i, uint32_t d, uint32_t v) { return tex[i] ? v : d; };
    // Unchanged destination, the reference for sets the 16-bit table draws as nothing.
    auto same = [](const uint8_t*, uint32_t, uint32_t d) { return d; };
    const std::vector<Case> cases = {
        {"set 0", T, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return Pal(x[i]); }},
        {"set 0 flat", T | FLAT, kLevel5, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return Sh(5, x[i]); }},
        {"set 0 gouraud", T | G, kLevel5, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return Sh(5, x[i]); }},
        {"set 0 flat level 40", T | FLAT, 40u << 16, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return Sh(40, x[i]); }},
        {"set 1", T | POLY_TRANSPARENT, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, Pal(x[i])); }},
        {"set 1 gouraud", T | POLY_TRANSPARENT | G, kLevel5, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, Sh(5, x[i])); }},
        {"set 2", T | POLY_JITTER, 0, 0, true, [&](const uint8_t* x, uint32_t i, uint32_t) { return Pal(x[i]); }},
        {"set 3", T | POLY_JITTER | POLY_TRANSPARENT | FLAT, kLevel5, 0, true,
         [&](const uint8_t* x, uint32_t i, uint32_t) { return Sh(5, x[i]); }},
        {"set 4", T | POLY_JITTER | POLY_TRANSLUCENT, 0, 0, true,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return Dark(x[i] & 31, d); }},
        {"set 5", T | POLY_BLEND, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return Avg(Pal(x[i]), d); }},
        {"set 6", T | POLY_BLEND | POLY_TRANSPARENT, 0, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, Avg(Pal(x[i]), d)); }},
        {"set 7", T | POLY_TRANSLUCENT, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return Dark(x[i] & 31, d); }},
        {"set 8", 0, 0, c, false, [&](const uint8_t*, uint32_t, uint32_t) { return Pal(c); }},
        {"set 8 flat", FLAT, kLevel5, c, false, [&](const uint8_t*, uint32_t, uint32_t) { return Sh(5, c); }},
        {"set 8 gouraud", G, kLevel5, c, false, [&](const uint8_t*, uint32_t, uint32_t) { return Sh(5, c); }},
        {"set 9", POLY_DARKEN, kLevel5, c, false, same},
        {"set 9 flat", POLY_DARKEN | FLAT, kLevel5, c, false, [&](const uint8_t*, uint32_t, uint32_t d) { return Dark(5, d); }},
        {"set 9 gouraud", POLY_DARKEN | G, kLevel5, c, false, [&](const uint8_t*, uint32_t, uint32_t d) { return Dark(5, d); }},
        {"set 11", POLY_BLEND, 0, c, false, [&](const uint8_t*, uint32_t, uint32_t d) { return Avg(Pal(c), d); }},
        {"set 12", POLY_TRANSLUCENT, 0, 0x2D, false, [&](const uint8_t*, uint32_t, uint32_t d) { return Dark(0x2D & 31, d); }},
        {"set 13", T | POLY_ALPHA_TEXEL, 0, 0, false, same},
        {"set 14", T | POLY_COPY16, 0, 0, false,
         [](const uint8_t* x, uint32_t i, uint32_t) { return (uint32_t)(x[2 * i] | x[2 * i + 1] << 8); }},
        {"set 15 colour 0", POLY_CHANNEL, 0, 0, false, [](const uint8_t*, uint32_t, uint32_t d) { return Channel(d, true); }},
        {"set 15 colour 5", POLY_CHANNEL, 0, 5, false, [](const uint8_t*, uint32_t, uint32_t d) { return Channel(d, false); }},
        {"set 16", T | POLY_NO_DRAW, 0, 0, false, same},
        {"set 17", T | POLY_ALPHA_COLOUR, 0, 0, false, same},
        {"set 18", T | POLY_MIX, 0, 0, false, same},
        {"set 19", T | POLY_ADD, 0, 0, false, same},
        {"set 20", T | POLY_ADD_SCALED, 0, 0, false, same},
    };
    // Each case runs in the one 16-bit mode on a 2-byte surface.
    for (const Case& k : cases) Run(POLY_MODE_16, 2, k);
}

// ---- 32 bits ----

class Span32 : public Span {
protected:
    // Sets the 32-bit master table to four int16 words per colour: blue, green and red times 128,
    // then 0. colours_ keeps the same colours packed, for the references.
    void SetUp() override {
        Span::SetUp();
        master_.resize(256 * 4);
        for (int i = 0; i < 256; i++) {
            uint32_t rgb = Hash((uint32_t)i + 5) & 0xFFFFFF;
            // Every seventh index gets a full red channel, so shading, mixing and adding are
            // tested at the 255 end.
            if (i % 7 == 0) rgb |= 0xFF0000;  // some full channels
            if (i == 0x17) rgb = 0xFF00FF;
            colours_.push_back(rgb);
            // 255 x 128 = 32640 fits in int16, so no channel word overflows.
            master_[i * 4 + 0] = (int16_t)((rgb & 0xFF) * 128);
            master_[i * 4 + 1] = (int16_t)(((rgb >> 8) & 0xFF) * 128);
            master_[i * 4 + 2] = (int16_t)(((rgb >> 16) & 0xFF) * 128);
            master_[i * 4 + 3] = 0;
        }
        pal_Process.pal_DrawTables.master = master_.data();
        // The haze is set through its setter. HazeWord then reads rast_Process.poly_HazeColour
        // back, so references follow whatever the setter stored.
        poly_SetHazeColourA(0x20, 0x90, 0xE0);
    }
    // Byte k of a pixel: 0 is blue, 1 green, 2 red.
    static uint32_t Ch(uint32_t px, int k) { return (px >> (8 * k)) & 0xFF; }
    // Clamps each channel to 0..255 before packing, so an overflowing reference saturates rather
    // than spilling into the next byte.
    static uint32_t Join(const int32_t v[3]) {
        uint32_t out = 0;
        for (int k = 0; k < 3; k++) out |= (uint32_t)std::clamp(v[k], 0, 255) << (8 * k);
        return out;
    }
    // Per channel, with the word arithmetic written out: floor everywhere.
    template <class F>
    static uint32_t PerChannel(F f) {
        int32_t v[3];
        for (int k = 0; k < 3; k++) v[k] = f(k);
        return Join(v);
    }
    // A negative product also rounds toward minus infinity. For example, Hi(-1, 1) is -1, not 0.
    static int32_t Hi(int64_t a, int64_t b) { return (int32_t)((a * b) >> 16); }  // high half, rounded down
    // c shaded by I: c x 128 x (I >> 1) >> 16, written >> 6.
    static int32_t Shade(uint32_t c, uint32_t i) { return Hi(c * 128, i >> 1); }
    int32_t HazeWord(int k) const { return (int32_t)Ch(rast_Process.poly_HazeColour, k) * 128; }
    // haze + 2 ((w - haze) x ((0xFFFF - H) >> 1) >> 16)
    int32_t Hazed(int32_t w, int k, uint32_t h) const {
        // With h 0xFFFF the weight is 0 and the result is pure haze. Smaller h keeps more of w.
        return HazeWord(k) + 2 * Hi(w - HazeWord(k), (0xFFFF - h) >> 1);
    }
    // d + (x - d) alpha(n), written.
    static uint32_t MixPx(uint32_t x, uint32_t d, uint32_t n) {
        // For alpha 128, x 255 and d 0: dw 0, Hi(32640, 16384) = 8160, twice that is 16320, and >>
        // 7 gives 127, the blend figure in ChannelFigures.
        return PerChannel([&](int k) {
            int32_t dw = (int32_t)Ch(d, k) * 128;
            return (dw + 2 * Hi((int32_t)Ch(x, k) * 128 - dw, (int64_t)n * 128)) >> 7;
        });
    }
    uint32_t Colour(uint32_t t) const { return colours_[t]; }
    std::vector<int16_t> master_;
    std::vector<uint32_t> colours_;
};

TEST_F(Span32, EverySetAgainstItsReference) {
    // P's top byte 0x80 is the mix amount for set 9 flat. remembered's top byte 0x90 drives set
    // 12, and its low byte 0x40 is the level of sets 18 and 20.
    const uint32_t P = 0x80336699, remembered = 0x9080FF40;
    const uint32_t I = 0x8000, H = 0x4080, K = 0x20;
    // Corner word layout as the cases use it: intensity in bits 8..23 and highlight in the low
    // byte. wH is built but not used.
    const uint32_t wI = I << 8, wH = H << 16, wK = K;  // corner colour words
    const uint32_t wHI = (0x40u << 24) | wI;          // haze amount 0x40 with I = 0x8000: H = 0x4080
    auto skip = [](const uint8_t* tex, uint32_t i, uint32_t d, uint32_t v) { return tex[i] ? v : d; };
    auto same = [](const uint8_t*, uint32_t, uint32_t d) { return d; };
    auto shaded = [&](uint32_t c, uint32_t i) { return PerChannel([&](int k) { return Shade(Ch(c, k), i) >> 6; }); };
    auto hazed = [&](uint32_t c, uint32_t i, uint32_t h) {
        return PerChannel([&](int k) { return Hazed(2 * Shade(Ch(c, k), i), k, h) >> 7; });
    };
    auto lit = [&](uint32_t c, uint32_t i, uint32_t kk) {
        // The highlight byte K adds (K << 8) >> 1 to the doubled word, capped at 32767. K 0x20
        // adds 4096, which is 32 after >> 7.
        return PerChannel([&](int k) { return std::min(2 * Shade(Ch(c, k), i) + (int32_t)(kk << 8 >> 1), 32767) >> 7; });
    };
    auto both = [&](uint32_t c, uint32_t i, uint32_t h, uint32_t kk) {
        return PerChannel([&](int k) {
            // Highlight first, then haze: the capped lit word is what Hazed pulls toward the haze
            // colour.
            return Hazed(std::min(2 * Shade(Ch(c, k), i) + (int32_t)(kk << 8 >> 1), 32767), k, h) >> 7;
        });
    };
    (void)wH;
    // Each case's reference as the 32-bit table should give it. Sets that should draw nothing use
    // same.
    const std::vector<Case> cases = {
        {"set 0", T, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return Colour(x[i]); }},
        {"set 0 flat", T | FLAT, kLevel5, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return shaded(Colour(x[i]), 0x500); }},
        {"set 0 gouraud", T | G, wI, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return shaded(Colour(x[i]), I); }},
        {"set 0 haze", T | G, wHI, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return hazed(Colour(x[i]), I, H); }},
        {"set 0 highlight", T | G, wI | wK, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return lit(Colour(x[i]), I, K); }},
        {"set 0 both", T | G, wHI | wK, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t) { return both(Colour(x[i]), I, H, K); }},
        {"set 1", T | POLY_TRANSPARENT, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, Colour(x[i])); }},
        // Transparent: haze and highlight are not drawn.
        {"set 1 both", T | POLY_TRANSPARENT | G, wHI | wK, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, shaded(Colour(x[i]), I)); }},
        {"set 2 gouraud", T | POLY_JITTER | G, wI, 0, true, [&](const uint8_t* x, uint32_t i, uint32_t) { return shaded(Colour(x[i]), I); }},
        {"set 2 haze", T | POLY_JITTER | G, wHI, 0, true, [&](const uint8_t* x, uint32_t i, uint32_t) { return hazed(Colour(x[i]), I, H); }},
        {"set 2 plain", T | POLY_JITTER, 0, 0, true, [&](const uint8_t* x, uint32_t i, uint32_t) { return Colour(x[i]); }},
        {"set 4", T | POLY_JITTER | POLY_TRANSLUCENT, 0, 0, true,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return MixPx(remembered, d, x[i]); }},
        {"set 7", T | POLY_TRANSLUCENT, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return MixPx(remembered, d, x[i]); }},
        {"set 7 flat", T | POLY_TRANSLUCENT | FLAT, kLevel5, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, MixPx(remembered, 0, x[i])); }},
        {"set 5", T | POLY_BLEND, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return MixPx(Colour(x[i]), d, 128); }},
        {"set 6", T | POLY_BLEND | POLY_TRANSPARENT, 0, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, MixPx(Colour(x[i]), d, 128)); }},
        {"set 8", 0, 0, 0x00336699, false, [](const uint8_t*, uint32_t, uint32_t) { return 0x00336699u; }},
        {"set 8 gouraud", G, wHI, 0x00336699, false, [&](const uint8_t*, uint32_t, uint32_t) { return hazed(0x336699, I, H); }},
        {"set 9", POLY_DARKEN, 0, P, false, same},
        {"set 9 flat", POLY_DARKEN | FLAT, kLevel5, P, false, [&](const uint8_t*, uint32_t, uint32_t d) { return MixPx(P, d, P >> 24); }},
        {"set 9 gouraud", POLY_DARKEN | G, 0x000000F0, P, false,
         [&](const uint8_t*, uint32_t, uint32_t d) {
             // Shade word 0xF0 is a highlight of 240 with zero intensity. For a channel of 0x10:
             // 2048 + 30720 = 32768, capped to 32767, giving 255.
             return PerChannel([&](int k) { return std::min((int32_t)Ch(d, k) * 128 + (0xF000 >> 1), 32767) >> 7; });
         }},
        {"set 11", POLY_BLEND, 0, P, false, [&](const uint8_t*, uint32_t, uint32_t d) { return MixPx(P, d, 128); }},
        {"set 12", POLY_TRANSLUCENT, 0, 0x99AABBCC, false, [&](const uint8_t*, uint32_t, uint32_t d) { return MixPx(remembered, d, remembered >> 24); }},
        {"set 13", T | POLY_ALPHA_TEXEL, 0, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return x[2 * i + 1] ? MixPx(Colour(x[2 * i]), d, x[2 * i + 1]) : d; }},
        {"set 14", T | POLY_COPY16, 0, 0, false, same},
        {"set 15", POLY_CHANNEL, 0, 1, false, same},
        {"set 16", T | POLY_NO_DRAW, 0, 0, false, same},
        {"set 17", T | POLY_ALPHA_COLOUR, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) { return MixPx(remembered, d, x[i]); }},
        {"set 18", T | POLY_MIX, 0, 0, false,
         [&](const uint8_t* x, uint32_t i, uint32_t d) { return skip(x, i, d, MixPx(Colour(x[i]), d, remembered & 0xFF)); }},
        {"set 19", T | POLY_ADD, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) {
             // Channels add and saturate at 255, and zero texels are skipped.
             return skip(x, i, d, PerChannel([&](int k) { return (int32_t)std::min(Ch(Colour(x[i]), k) + Ch(d, k), 255u); }));
         }},
        {"set 20", T | POLY_ADD_SCALED, 0, 0, false, [&](const uint8_t* x, uint32_t i, uint32_t d) {
             const uint32_t level = remembered & 0xFF;
             return skip(x, i, d, PerChannel([&](int k) {
                 // The texel channel is scaled by the level, then added to the destination at 256
                 // times scale and capped at 65535 before >> 8. Level 0x40 adds texel / 4 x 2 /
                 // 256 per unit.
                 return (int32_t)(std::min(Ch(d, k) * 256 + 2 * ((Ch(Colour(x[i]), k) * level) >> 2), 65535u) >> 8);
             }));
         }},
    };
    // rememberedWord is reset before every case, because sets that remember their fifth argument
    // overwrite it.
    for (const Case& k : cases) {
        // The translucent and effect sets read the remembered word; the
        // others remember their fifth argument.
        rast_Process.poly_SpanState.rememberedWord = remembered;
        Run(POLY_MODE_32, 4, k);
    }
}

// The figures the lane arithmetic must give.
TEST_F(Span32, ChannelFigures) {
    // Texel 0x17 is colour 0xFF00FF, so bits 16..23 of a result are the red channel from 255.
    const uint32_t white = 0x17;  // colour 0xFF00FF
    std::fill(texture_.begin(), texture_.begin() + 256, white);
    // Draws a small triangle with all texture coordinates 0 onto a fresh zeroed surface. Each
    // pixel samples texel 0 over destination 0, and pixel (1, 1) is returned.
    auto first = [&](uint32_t flags, uint32_t shade) {
        Surface s(kW, kH, 4);
        poly_SetPixelMode(POLY_MODE_32);
        PolyVertex a = V(0, 0, 0, 0, shade), b = V(8 * 128, 0, 0, 0, shade), c = V(0, 8 * 128, 0, 0, shade);
        // Unlike Run, flags go in as the last argument here rather than through renderFlags.
        poly_DrawPolygonTex(&a, &b, &c, s.base, (uintptr_t)texture_.data(), flags);
        return s.Get(1, 1);
    };
    // Intensity 0xFFFF in bits 8..23. Shade(255, 0xFFFF) >> 6 is 254, one short of 255.
    EXPECT_EQ(first(T | G, 0x00FFFF00) >> 16, 254u);  // 255 at 0xFFFF
    EXPECT_EQ(first(T | G, 0x00800000) >> 16, 127u);  // 255 at 0x8000
    EXPECT_EQ(first(T | POLY_BLEND, 0) >> 16, 127u);  // 255 over 0
    EXPECT_EQ(first(T | POLY_BLEND | POLY_TRANSPARENT, 0) >> 16, 127u);
    // Set 13: an alpha byte of 0 leaves the destination.
    std::fill(texture_.begin(), texture_.end(), 0);
    for (size_t i = 0; i < texture_.size(); i += 2) texture_[i] = white;
    EXPECT_EQ(first(T | POLY_ALPHA_TEXEL, 0), 0u);
}

// Set 2 at 32 bits: the four texels around the sample, mixed by the u and
// then the v fraction; the next column and row wrap inside the texture.
TEST_F(Span32, BilinearFilter) {
    std::vector<uint8_t> tex(16 * 16, 0);
    // Colours 0 (black) and 0x17 (0xFF00FF) in a 2 x 2 block at the texture's
    // right and bottom edge, wrapping to column 0 and row 0.
    tex[15 * 16 + 15] = 0x17;  // (15, 15)
    tex[15 * 16 + 0] = 0x17;   // (0, 15)
    tex[0 * 16 + 15] = 0;      // (15, 0)
    tex[0] = 0x17;             // (0, 0)
    // The span writes one pixel at index 2. The 0xDEADBEEF words on either side show stray writes.
    std::vector<uint32_t> row(8, 0xDEADBEEF);
    SpanParams p{};
    p.dest = reinterpret_cast<uint8_t*>(row.data() + 2);
    p.count = 1;
    p.texture = tex.data();
    // A shift of 4 on both axes: a 16 x 16 texture with the texel number in the top four bits of u
    // and v.
    p.su = p.sv = 4;
    // Colour 0 black, colour 0x17 0xFF00FF.
    std::vector<int16_t> master(256 * 4, 0);
    // Colour 0x17 sets blue and red to 255 x 128 with green 0. All other colours are black.
    master[0x17 * 4 + 0] = master[0x17 * 4 + 2] = 0xFF * 128;
    p.master = reinterpret_cast<const int16_t(*)[4]>(master.data());
    // Column 15 and row 15, each a quarter of the way to the next.
    p.u = (15u << 28) | (1u << 26);
    p.v = (15u << 28) | (1u << 26);
    // Entry 0 of set 2 in the 32-bit table, one pixel, called directly.
    span_Table32.sets[2].pairs[0].loop(p);
    // Red: top row 0xFF -> 0xFF stays 0xFF x 128; bottom row 0 -> 0xFF at
    // a quarter: 2 x ((0xFF x 128 x 0x2000) >> 16) = 8160; then a quarter of
    // the way from top to bottom.
    const int32_t top = 0xFF * 128, bottom = 2 * ((0xFF * 128 * 0x2000) >> 16);
    const int32_t red = (top + 2 * (((bottom - top) * 0x2000) >> 16)) >> 7;
    EXPECT_EQ(row[2] >> 16, (uint32_t)red);
    EXPECT_EQ(row[2] & 0xFF, (uint32_t)red);  // blue likewise
    // Only row[2] may change.
    EXPECT_EQ(row[1], 0xDEADBEEFu);
    EXPECT_EQ(row[3], 0xDEADBEEFu);
}

// At 32 bits the highlight cancels the jitter flag: drawn as without it.
TEST_F(Span32, HighlightCancelsTheFilter) {
    // Varied texels, so filtered and unfiltered sampling give different pixels.
    for (size_t i = 0; i < 256; i++) texture_[i] = (uint8_t)(i * 5 + 1);
    auto draw = [&](uint32_t flags, uint32_t shade) {
        Surface s(kW, kH, 4);
        poly_SetPixelMode(POLY_MODE_32);
        // Texture coordinates change across x and y, so samples fall between texels and the filter
        // has something to mix.
        PolyVertex a = V(0, 0, 100, 300, shade), b = V(19 * 128, 0, 19 * 2000, 900, shade),
                   c = V(0, 6 * 128, 200, 6 * 2000, shade);
        poly_DrawPolygonTex(&a, &b, &c, s.base, (uintptr_t)texture_.data(), flags);
        return s.Pixels();
    };
    // Low byte 0x10 is a highlight, and the images must match. With highlight 0 at the same
    // intensity 0xC000 the jitter flag must change the image.
    EXPECT_EQ(draw(T | G | POLY_JITTER, 0x00C00010), draw(T | G, 0x00C00010));
    EXPECT_NE(draw(T | G | POLY_JITTER, 0x00C00000), draw(T | G, 0x00C00000));
}

// ---- Smear, every depth ----

// The smear reads one pixel left and two right of each pixel it writes: it
// keeps two pixels inside the clip edges and never reads outside the clip
// rectangle (where a marker value waits).
TEST_F(Span, SmearNeverReadsOutsideTheClip) {
    // The same check at each depth, with its own mode and pixel size.
    for (auto [mode, bpp] : {std::pair{POLY_MODE_8, 1}, {POLY_MODE_16, 2}, {POLY_MODE_32, 4}}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        // The marker fits each depth. At 32 bits the top byte stays 0, like every other filled
        // value.
        const uint32_t marker = bpp == 1 ? 0xEE : bpp == 2 ? 0xEEEE : 0x00EEEEEE;
        // Twenty rounds, each on a fresh surface. Every round must pass every check.
        for (int iter = 0; iter < 20; iter++) {
            Surface s(24, 10, bpp);
            std::vector<uint32_t> original(24 * 10);
            for (int y = 0; y < 10; y++)
                for (int x = 0; x < 24; x++) {
                    const bool in = x >= 4 && x < 20 && y >= 2 && y < 8;
                    // Inside the clip, column x holds x + 1, so values run 5 to 20. A smeared
                    // pixel's value therefore tells which column it was read from.
                    uint32_t v = in ? (uint32_t)(x + 1) : marker;  // the column, inside
                    s.Set(x, y, v);
                    original[y * 24 + x] = v;
                }
            // Clip 4..19 by 2..7, right and bottom edges exclusive.
            s.Clip(4, 2, 20, 8);
            poly_SetPixelMode(mode);
            // Coordinates are pixels times 128, so the two triangles cover the whole surface and
            // more. Only the clip limits what is drawn.
            PolyVertex a = V(-2000, -2000), b = V(9000, -1000), c = V(-1000, 9000), d = V(9000, 9000);
            poly_DrawPolygonTex(&a, &b, &c, s.base, 0, POLY_SMEAR);
            poly_DrawPolygonTex(&b, &d, &c, s.base, 0, POLY_SMEAR);
            int changed = 0;
            for (int y = 0; y < 10; y++)
                for (int x = 0; x < 24; x++) {
                    const uint32_t v = s.Get(x, y);
                    // The smear writes only columns 6..17, two inside each clip edge. Columns 4,
                    // 5, 18 and 19 fall to the else branch and must not change.
                    if (x >= 6 && x < 18 && y >= 2 && y < 8) {
                        // Taken from the span's row, from one left of its
                        // start up to two right of the pixel: never the marker.
                        ASSERT_NE(v, marker) << x << "," << y;
                        // The lowest source is column 5, one left of the span's start, with value
                        // 6. The highest is x + 2, with value x + 3.
                        ASSERT_GE(v, 6u) << x << "," << y;
                        ASSERT_LE(v, (uint32_t)x + 3) << x << "," << y;
                        changed += v != original[y * 24 + x];
                    } else {
                        ASSERT_EQ(v, original[y * 24 + x]) << x << "," << y;
                    }
                }
            // The smear must move something, or the bounds above would pass with no drawing at
            // all.
            EXPECT_GT(changed, 0);
            EXPECT_TRUE(s.GuardsIntact());
        }
    }
}

// ---- The jittered skeleton ----

// An operation that writes each pixel's texel index as a 32-bit word.
struct IndexOp : SpanOpBase {
    // Four bytes a pixel, so each output word holds one texel index.
    static constexpr int kBytes = 4;
    explicit IndexOp(const SpanParams&) {}
    // Ignores the texel and writes the index, so the test sees where each pixel sampled.
    void Pixel(uint8_t* d, const uint8_t*, uint32_t idx) { memcpy(d, &idx, 4); }
};
// The same, marked as one whose pixels may be drawn twice (spans of four or
// more then end with a block over the one before).
struct IndexOpRedraw : IndexOp {
    // Sets kRedraw; the span loop itself decides how it treats pixels of the same op.
    static constexpr bool kRedraw = true;
    using IndexOp::IndexOp;
};

// A jittered span in lanes samples each pixel where the pixel loop does,
// (u + j, v + j) with j stepped and masked pixel by pixel, and hands on the
// jitter the pixel loop would; also where its pixels may be drawn twice.
template <class Op>
void CheckJitterLanes(const char* name) {
    // Shift pairs (su, sv) and a jitter width e. For e 0 the mask is all 32 bits and the step is
    // 0xA3 << 24. For e 4 they are 0x0FFFFFFF and 0xA3 << 20.
    for (auto [su, sv, e] : {std::tuple{4, 4, 4}, {8, 8, 0}, {6, 3, 5}}) {
        // Counts 1..13 cover spans shorter than four pixels, exact multiples 4, 8 and 12, and each
        // remainder.
        for (int32_t count = 1; count <= 13; count++) {
            SCOPED_TRACE(testing::Message() << name << " " << su << " " << sv << " " << e << " count " << count);
            SpanParams p{};
            p.su = su;
            p.sv = sv;
            p.index.Set(su, sv);
            p.dudx = 0x01234567u, p.dvdx = 0xFEDCBA98u;
            // Lane k starts k steps along, so four lanes cover four adjacent pixels.
            p.uLanes = SpanU32x4{0, p.dudx, 2 * p.dudx, 3 * p.dudx};
            p.vLanes = SpanU32x4{0, p.dvdx, 2 * p.dvdx, 3 * p.dvdx};
            // Odd start values and steps make u and v wrap within the span.
            p.u = 0x89ABCDEFu, p.v = 0x13579BDFu;
            p.jitterStep = 0xA3u << (24 - e);
            p.jitterMask = (uint32_t)((1ull << (32 - e)) - 1);
            // The starting jitter is masked like every later value, so the reference and the loop
            // begin alike.
            p.jitter = 0x1460000u & p.jitterMask;
            // One extra word after the span: it must still hold 0xDEADBEEF afterwards.
            std::vector<uint32_t> out((size_t)count + 1, 0xDEADBEEFu);
            // A single texel byte. IndexOp never reads it; only the index matters.
            const uint8_t texel = 0;
            p.texture = &texel;
            p.dest = reinterpret_cast<uint8_t*>(out.data());
            p.count = count;
            const uint32_t j0 = p.jitter;
            span_LoopTex<Op, true>(p);
            // Steps u, v and the jitter pixel by pixel, the order the lane code must reproduce.
            uint32_t u = 0x89ABCDEFu, v = 0x13579BDFu, j = j0;
            for (int32_t k = 0; k < count; k++) {
                // Each pixel's index comes from u and v both offset by that pixel's jitter.
                EXPECT_EQ(out[(size_t)k], p.index(u + j, v + j)) << k;
                u += p.dudx, v += p.dvdx, j = (j + p.jitterStep) & p.jitterMask;
            }
            EXPECT_EQ(out[(size_t)count], 0xDEADBEEFu);
            // The loop must leave p.jitter at the value after the last pixel, ready for the next
            // span.
            EXPECT_EQ(p.jitter, j);
        }
    }
}

TEST(SpanJitter, LanesSampleWhereThePixelLoopDoes) {
    // The plain op is expected to finish the remainder pixel by pixel; the redraw op is expected
    // to overlap blocks. Both must match the same reference.
    CheckJitterLanes<IndexOp>("pixel by pixel at the end");
    CheckJitterLanes<IndexOpRedraw>("overlapping blocks");
}

}  // namespace
