// The sky's two renderers: the software blocks by region of the screen in
// 8 and 16 bits, and the card's bands, deck strips and fog quad.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>
#include <vector>

#include "display/dsurf.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "render/render.h"
#include "render/sky.h"
#include "render/view.h"
#include "world/pak.h"
#include "sky_fixture.h"
#include "fixtures/scoped.h"

namespace {
constexpr int32_t kDeck = 0x20000000;
constexpr int32_t kW = 640, kH = 480;

// Which ramp an entry number lies in: 0 A, 1 B or C, 3 D, 4 E.
int32_t RampOf(int32_t entry) {
    const int32_t* f = sky_ClientLevel.sky_Ramps.first;
    if (entry >= f[4]) return 4;
    if (entry >= f[3]) return 3;
    if (entry >= f[1]) return 1;
    return 0;
}

struct SkyDrawTest : ::testing::Test {
    std::vector<uint8_t> pixels;
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    std::vector<uint8_t> texture = std::vector<uint8_t>(256 * 256, 0xFF);
    const ScopedValue<SkyRamps> keepRamps{sky_ClientLevel.sky_Ramps};
    // A camera left at the deck would draw it into a later test's frame.
    const ScopedValue<ViewState> keepView{view_State};
    const ScopedValue<int32_t> keepCloudHeight{sky_ClientLevel.sky_CloudHeight};
    const ScopedValue<decltype(hw3d_Process.hw3d_Descriptor)> keepCard{hw3d_Process.hw3d_Descriptor};

    void SetUp() override {
        sky_ClientLevel.sky_CloudHeight = kDeck;
        sky_ClientLevel.sky_View = SkyView{};
        view_State = ViewState{};
        // Every ramp entry its own pixel value: entry n is n + 1 (0 stays
        // "not drawn").
        for (int32_t i = 0; i < SKY_RAMP_ENTRIES; i++) {
            sky_ClientLevel.sky_Ramps.colour16[i] = (uint16_t)(i + 1);
            sky_ClientLevel.sky_Ramps.index8[i] = (uint8_t)(i + 1);
        }
        int32_t at = 0;
        for (int32_t r = 0; r < 5; r++) {
            sky_ClientLevel.sky_Ramps.first[r] = at;
            at += 2 * SKY_RAMP_STEPS[r];
        }
        sky_ClientLevel.sky_Texture = nullptr;
    }
    void TearDown() override {
        sky_ClientLevel.sky_Texture = nullptr;
        test_SkyFrameStateClear();
    }
    void Surface(int32_t bytes) {
        pixels.assign((size_t)kW * kH * bytes, 0);
        draw_InitSurfaceDesc(&dsurf_Process.draw_CurrentSurface, pixels.data(), kW, kH, bytes);
    }
    int32_t At(int32_t x, int32_t y) const {
        const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
        const uint8_t* p = pixels.data() + (size_t)y * s.bytesPerRow + (size_t)x * s.bytesPerPixel;
        if (s.bytesPerPixel == 2) {
            uint16_t v;
            memcpy(&v, p, 2);
            return v;
        }
        return *p;
    }
    // Ramp of the pixel, -1 when nothing was drawn there.
    int32_t Ramp(int32_t x, int32_t y) const {
        const int32_t v = At(x, y);
        return v ? RampOf(v - 1) : -1;
    }
    // A 16-bit frame, and the card's triangles and quads recorded in
    // g_calls (below).
    void RecordCard();
    void Look(int64_t y, int32_t pitch, int32_t roll) {
        view_State.position = {0x12345678u, (uint32_t)y, 0x9ABCDEF0u};
        view_State.angles = {0x300000, pitch, roll};
    }
};

TEST_F(SkyDrawTest, SoftwareSkyRegionsInBothDepths) {
    struct Probe {
        int32_t x, y, ramp;
    };
    struct Case {
        const char* name;
        int64_t y;
        int32_t pitch, roll;
        std::vector<Probe> probes;
    } cases[] = {
        // Level below the deck: the deck's far edge near the top, ramp A
        // down to the horizon, the haze band below it; above the deck the
        // mirrored sky, the deck below and ramp D above it.
        {"below", 0x400000, 0, 0, {{320, 10, 4}, {5, 150, 0}, {634, 150, 0}, {320, 249, 1}, {320, 470, 1}}},
        {"above", kDeck + 0x1C00000, 0, 0, {{320, 470, 4}, {320, 300, 4}, {320, 200, 3}, {5, 100, 3}, {634, 20, 3}}},
        {"rolled", 0x400000, 0, 0x400000, {}},  // 45 degrees
    };
    for (int32_t bytes : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << " bytes " << bytes);
            Surface(bytes);
            Look(c.y, c.pitch, c.roll);
            sky_SoftDraw();
            for (const Probe& p : c.probes) EXPECT_EQ(Ramp(p.x, p.y), p.ramp) << p.x << "," << p.y;
            if (!strcmp(c.name, "rolled")) {
                // Bands follow the rolled horizon: the deck in one top
                // corner, ramp A in the bottom corner beside it, the haze in
                // the other two.
                const int32_t tl = Ramp(2, 2), tr = Ramp(637, 2), bl = Ramp(2, 477), br = Ramp(637, 477);
                EXPECT_TRUE((tl == 4 && tr == 1 && bl == 0 && br == 1) || (tr == 4 && tl == 1 && br == 0 && bl == 1))
                    << tl << " " << tr << " " << bl << " " << br;
            }
            // Every pixel of the window is written, each 2x2 block a
            // checkerboard of one ramp pair.
            int32_t unset = 0;
            for (int32_t y = 0; y < kH; y++)
                for (int32_t x = 0; x < kW; x++) unset += At(x, y) == 0;
            EXPECT_EQ(unset, 0);
            for (int32_t y = 0; y < kH; y += 34)
                for (int32_t x = 0; x < kW; x += 46) {
                    EXPECT_EQ(At(x, y), At(x + 1, y + 1));
                    EXPECT_EQ(At(x + 1, y), At(x, y + 1));
                }
        }
    }
}

TEST_F(SkyDrawTest, SoftwareSkyLeavesTheFrameAloneWithoutASky) {
    struct Case {
        int64_t y;
        int32_t pitch;
    } cases[] = {
        {kDeck, 0},                     // inside the layer
        {kDeck - 0xFFFFFF, 0},
        {0x400000, 0x1800000},          // looking straight down
    };
    for (const Case& c : cases) {
        Surface(2);
        Look(c.y, c.pitch, 0);
        sky_SoftDraw();
        int32_t drawn = 0;
        for (uint8_t b : pixels) drawn += b != 0;
        EXPECT_EQ(drawn, 0) << std::hex << c.y;
    }
}

TEST_F(SkyDrawTest, DeckTexelsPickRampEAndAMissingTextureDrawsItPlain) {
    // Looking up from below the deck: the deck overhead is near, so a dense
    // texel picks ramp E's last step; no texture gives its start colour.
    const int32_t e = sky_ClientLevel.sky_Ramps.first[4];
    struct Case {
        bool textured;
        int32_t a, b;
    } cases[] = {{true, e + 30 + 1, e + 31 + 1}, {false, e + 1, e + 1}};
    for (const Case& c : cases) {
        Surface(2);
        sky_ClientLevel.sky_Texture = c.textured ? texture.data() : nullptr;
        Look(kDeck - 0x1200000, 0x700000, 0);
        sky_SoftDraw();
        EXPECT_EQ(At(320, 240), c.a) << c.textured;
        EXPECT_EQ(At(321, 240), c.b) << c.textured;
    }
}

TEST_F(SkyDrawTest, GradientBlocksDitherBetweenNeighbouringSteps) {
    const ScopedValue<uint32_t> keepSeed{sky_Span.seed};
    // The noise seed's fixed point (no noise) and a running seed.
    for (uint32_t seed : {0u, 0x2B0749C1u}) {
        SCOPED_TRACE(seed);
        sky_Span.seed = seed;
        Surface(2);
        Look(0x400000, 0, 0);
        sky_SoftDraw();
        // Along a row inside ramp A the pairs chosen differ by at most one
        // step.
        const int32_t y = 150;
        int32_t low = 1 << 30, high = -1;
        for (int32_t x = 0; x < kW; x += 2) {
            const int32_t entry = At(x, y) - 1;
            ASSERT_EQ(RampOf(entry), 0);
            ASSERT_EQ(entry % 2, 0);  // the first row starts with the step's colour
            low = std::min(low, entry / 2), high = std::max(high, entry / 2);
        }
        EXPECT_LE(high - low, 1);
        // Far below the horizon, past the haze band's end, every block shows
        // the band's last step whatever the noise.
        const int32_t last = sky_ClientLevel.sky_Ramps.first[1] + 2 * (SKY_RAMP_STEPS[1] + SKY_RAMP_STEPS[2] - 1);
        int32_t other = 0;
        for (int32_t py = 400; py < kH; py++)
            for (int32_t x = 0; x < kW; x++) other += At(x, py) != last + ((x ^ py) & 1) + 1;
        EXPECT_EQ(other, 0);
    }
}

// The deck's texels are stepped along each block row between points worked
// out exactly: on a rolled view looking up at the deck, nearly every near
// deck block shows the texel its own ray meets, a checker of big squares
// whose edges run across the rows at a slant.
TEST_F(SkyDrawTest, DeckBlocksShowTheTexelsTheirRaysMeet) {
    for (int32_t z = 0; z < 256; z++)
        for (int32_t x = 0; x < 256; x++) texture[(size_t)z * 256 + x] = ((x >> 4) ^ (z >> 4)) & 1 ? 0xFF : 0x10;
    struct Case {
        int32_t heading, pitch, roll;
    } cases[] = {{0x300000, 0x500000, 0x300000}, {0x1100000, 0x280000, -0x500000}, {0x900000, 0x400000, 0xC00000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pitch << " " << c.roll);
        Surface(2);
        sky_ClientLevel.sky_Texture = texture.data();
        Look(kDeck - 0x1200000, c.pitch, c.roll);
        view_State.angles.heading = c.heading;
        sky_SoftDraw();
        // Each block's own ray through its centre, in the view's axes.
        const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
        double axes[3][3], level[3][3];
        sky_ViewAxes(sky_ClientLevel.sky_View.heading, sky_ClientLevel.sky_View.pitch, sky_ClientLevel.sky_View.roll, axes);
        sky_ViewAxes(0, sky_ClientLevel.sky_View.pitch, sky_ClientLevel.sky_View.roll, level);
        const double f = s.xScale, cx = s.centreXF / 128.0, cy = s.centreYF / 128.0;
        const double d = (double)sky_ClientLevel.sky_CloudHeight - sky_ClientLevel.sky_View.eye, qDeck = d / 0x4E200000;
        const int32_t e = sky_ClientLevel.sky_Ramps.first[4];
        int32_t deck = 0, wrong = 0;
        for (int32_t y = 0; y < kH; y += 2)
            for (int32_t x = 0; x < kW; x += 2) {
                const double px = x + 1 - cx, py = y + 1 - cy;
                auto along = [&](const double (*a)[3], int32_t i) { return px * a[0][i] - py * a[1][i] + f * a[2][i]; };
                const double Y = along(level, 1), Z = along(level, 2);
                const int32_t got = At(x, y) - 1;
                if (got < e || Y <= 0 || Y <= qDeck * Z) continue;  // not the textured deck
                const double t = d / Y;
                const uint32_t u = (uint32_t)(int64_t)(view_State.position.x * 16.0 + t * along(axes, 0) * 16);
                const uint32_t v = (uint32_t)(int64_t)(view_State.position.z * 16.0 + t * along(axes, 2) * 16);
                // Near (an eighth of the way to the far edge), where a
                // square spans several blocks; farther off they shrink to a
                // block and less.
                if (Z > 0 && 8 * qDeck * Z / Y > 1) continue;
                const int32_t want = e + 2 * sky_Span.deckLookup[0][texture[(u >> 24) * 256 + (v >> 24)]];
                deck++;
                wrong += got != want;
            }
        EXPECT_GT(deck, 10000);
        EXPECT_LT(wrong, deck / 50) << deck;
    }
}

// The deck's blocks side by side go four at a time in vector lanes; a
// part of a row with a block across the clip's edge goes block by block.
// With the clip one pixel in from the left every part that starts at the
// edge takes the second way: each pixel right of the edge block is the same.
// The gradient's blocks (no noise, looking level) go four at a time too,
// from the first block inside the clip: one block in, each lane draws other
// blocks, and the run's last blocks are others.
TEST_F(SkyDrawTest, DeckLanesDrawWhatBlockByBlockDraws) {
    for (int32_t z = 0; z < 256; z++)
        for (int32_t x = 0; x < 256; x++) texture[(size_t)z * 256 + x] = (uint8_t)(x * 7 + z * 13 + (x * z >> 3));
    for (const int32_t bytes : {2, 1})
        for (const int32_t pitch : {0x500000, 0})
            for (const int32_t roll : {0, 0x100000, -0x180000}) {
                SCOPED_TRACE(testing::Message() << bytes << " " << std::hex << pitch << " " << roll);
                auto draw = [&](int32_t x1) {
                    Surface(bytes);
                    draw_SetSurfaceClip(&dsurf_Process.draw_CurrentSurface, x1, 0, kW, kH);
                    sky_ClientLevel.sky_Texture = texture.data();
                    Look(kDeck - 0x1200000, pitch, roll);
                    sky_SoftDraw();
                    return pixels;
                };
                const std::vector<uint8_t> lanes = draw(0);
                draw(1);
                const int32_t e = sky_ClientLevel.sky_Ramps.first[4];
                int32_t deck = 0, gradient = 0, differ = 0;
                for (int32_t y = 0; y < kH; y++)
                    for (int32_t x = 2; x < kW; x++) {
                        const size_t at = ((size_t)y * kW + x) * bytes;
                        int32_t want = lanes[at];
                        if (bytes == 2) want |= lanes[at + 1] << 8;
                        (want - 1 < e ? gradient : deck)++;
                        differ += At(x, y) != want;
                    }
                EXPECT_GT(pitch ? deck : gradient, 20000);
                EXPECT_EQ(differ, 0) << deck << " " << gradient;
            }
}

// The card: triangles and textured corners as the driver would see them (a
// quad entry's call with its last two corners the same is a triangle).
struct CardCall {
    bool textured;
    int32_t corners;
    _HW3D_VERTEX v[4];
    uint32_t colour, flags;
};
std::vector<CardCall> g_calls;
void RecordTriangle(const void* a, const void* b, const void* c, uint32_t colour, uint32_t flags, int32_t) {
    CardCall k{false, 3, {*(const _HW3D_VERTEX*)a, *(const _HW3D_VERTEX*)b, *(const _HW3D_VERTEX*)c, {}}, colour, flags};
    g_calls.push_back(k);
}
void RecordQuad(const void* a, const void* b, const void* c, const void* d, const void*, int32_t) {
    const bool triangle = d == c || memcmp(c, d, sizeof(_HW3D_VERTEX)) == 0;
    CardCall k{true, triangle ? 3 : 4,
               {*(const _HW3D_VERTEX*)a, *(const _HW3D_VERTEX*)b, *(const _HW3D_VERTEX*)c, *(const _HW3D_VERTEX*)d}, 0, 0};
    g_calls.push_back(k);
}

void SkyDrawTest::RecordCard() {
    Surface(2);
    hw3d_Process.hw3d_Descriptor.triangle = RecordTriangle;
    hw3d_Process.hw3d_Descriptor.quad = RecordQuad;
}

TEST_F(SkyDrawTest, CardBandsDeckAndFog) {
    RecordCard();
    sky_ClientLevel.sky_Ramps.packed[0] = 0x00C0C0C0;  // P4 start
    sky_ClientLevel.sky_Ramps.packed[5] = 0x00FF8040;  // P3 end
    struct Case {
        const char* name;
        int64_t y;
        int32_t pitch;
        bool textured;
        int32_t bandTriangles, deckCells, deckPlain;
        uint32_t firstColour;
    } cases[] = {
        // The strips lay the plain colour under all their clouds at once;
        // each cloud cell is one quad.
        {"below", 0x400000, 0, true, 8, 16 * 20, 2, 0x606060},
        {"above", kDeck + 0x1C00000, 0, true, 6, 16 * 20, 2, 0x7F4020},
        {"overhead", 0x400000, 0x600000, true, 8 + 2, 1, 0, 0x606060},
        {"untextured", 0x400000, 0, false, 8, 0, 2, 0x606060},
        {"inside", kDeck, 0, true, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_calls.clear();
        sky_ClientLevel.sky_Texture = c.textured ? texture.data() : nullptr;
        Look(c.y, c.pitch, 0);
        sky_CardDraw();
        int32_t plain = 0, textured = 0;
        for (const CardCall& k : g_calls) {
            (k.textured ? textured : plain)++;
            if (k.textured) {
                EXPECT_EQ(k.corners, 4);
            }
        }
        EXPECT_EQ(plain, c.bandTriangles + c.deckPlain);
        EXPECT_EQ(textured, c.deckCells);
        if (c.bandTriangles) {
            // The first band in the start colour, halved, every corner alike.
            EXPECT_EQ(g_calls[0].colour, 0xFFFFFFu);
            for (const _HW3D_VERTEX& v : std::span(g_calls[0].v, (size_t)g_calls[0].corners)) EXPECT_EQ(v.colour, c.firstColour);
        }
    }
    // Along a deck strip's row the texture runs one way, as the meeting
    // points do: a cell whose corners wrapped apart would run backwards over
    // the whole texture (stepped, smeared cells at the deck's corners).
    for (int32_t heading : {0x300000, 0xB00000, 0x1300000}) {
        SCOPED_TRACE(heading);
        g_calls.clear();
        sky_ClientLevel.sky_Texture = texture.data();
        Look(0x400000, 0, 0);
        view_State.angles.heading = heading;
        sky_CardDraw();
        int32_t pairs = 0;
        for (int32_t coordinate = 0; coordinate < 2; coordinate++) {
            int32_t forward = 0, backward = 0;
            for (const CardCall& k : g_calls) {
                if (!k.textured) continue;
                for (const _HW3D_VERTEX& a : std::span(k.v, (size_t)k.corners))
                    for (const _HW3D_VERTEX& b : std::span(k.v, (size_t)k.corners)) {
                        const int32_t ta = a.reserved[coordinate], tb = b.reserved[coordinate];
                        // Corners on the deck's far edge (clear) meet the far line, not the plane.
                        if (a.y != b.y || b.x <= a.x || ta == tb || !(a.colour >> 24) || !(b.colour >> 24)) continue;
                        (tb > ta ? forward : backward)++;
                    }
            }
            EXPECT_EQ(std::min(forward, backward), 0) << coordinate << ": " << forward << " " << backward;
            pairs += forward + backward;
        }
        EXPECT_GT(pairs, 1000);
    }
    // The fog quad: the cloud colour with the level as its alpha.
    g_calls.clear();
    {
        const ScopedValue keepActive(hw3d_Process.hw3d_Active, 1);
        sky_ClientLevel.sky_Pairs[4][1][0] = 0x11, sky_ClientLevel.sky_Pairs[4][1][1] = 0x22, sky_ClientLevel.sky_Pairs[4][1][2] = 0x33;
        sky_ClientLevel.sky_View.density = 0x2000000;
        sky_FogOverlay();
    }
    keepCard.Restore();
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].flags, 0x20000u);
    EXPECT_EQ(g_calls[0].v[0].colour, 0xF0332211u);
}

// Each of a deck row's corners must be the one its screen point gives.
// Along a row the values change smoothly from corner to corner: a cell's
// step (corner 0 to 1) is near the mean of its two neighbours' steps, where
// a corner that took its neighbour's values would make the steps jump
// between nothing and twice their size. The depth along a row (a level
// line of the deck) stays the same but for the rounding of each corner's
// place to 1/128 pixel, which moves it by up to about 1/4096 of itself
// near the far edge.
TEST_F(SkyDrawTest, DeckCornersChangeSmoothlyAlongARow) {
    RecordCard();
    sky_ClientLevel.sky_Texture = texture.data();
    struct Case {
        int64_t y;
        int32_t roll, heading;
    } cases[] = {{0x400000, 0, 0x300000}, {0x400000, 0x100000, 0xB00000}, {kDeck + 0x1C00000, -0x80000, 0x1300000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        g_calls.clear();
        Look(c.y, 0, c.roll);
        view_State.angles.heading = c.heading;
        sky_CardDraw();
        // Each value's step across a cell, along its row (corner 0 to 1).
        auto steps = [](const CardCall& k) {
            const _HW3D_VERTEX &a = k.v[0], &b = k.v[1];
            return std::array<double, 4>{(double)(int32_t)(b.reserved[0] - a.reserved[0]), (double)(int32_t)(b.reserved[1] - a.reserved[1]),
                                         (double)b.z - a.z, (double)(b.colour >> 24) - (a.colour >> 24)};
        };
        // Cells on the deck plane (clear of its far edge, where the rays
        // meet a circle and the alpha is 0).
        auto follows = [](const CardCall& k, const CardCall& n) {
            auto seen = [](const CardCall& c) {
                return std::all_of(c.v, c.v + 4, [](const _HW3D_VERTEX& v) { return (v.colour >> 24) > 0; });
            };
            return k.textured && n.textured && k.v[1].x == n.v[0].x && k.v[1].y == n.v[0].y && seen(k) && seen(n);
        };
        int32_t neighbours = 0;
        for (size_t i = 1; i + 1 < g_calls.size(); i++) {
            const CardCall &p = g_calls[i - 1], &k = g_calls[i], &n = g_calls[i + 1];
            if (!follows(p, k) || !follows(k, n)) continue;
            neighbours++;
            const std::array<double, 4> a = steps(p), b = steps(k), d = steps(n);
            for (int32_t j = 0; j < 4; j++) {
                const double most = std::max({std::fabs(a[j]), std::fabs(b[j]), std::fabs(d[j])});
                const double placed = j == 2 ? (double)k.v[0].z / 4096 : 0;
                EXPECT_LE(std::fabs(b[j] - (a[j] + d[j]) / 2), most / 8 + placed + 4)
                    << i << " " << j << ": " << a[j] << " " << b[j] << " " << d[j];
            }
        }
        EXPECT_GT(neighbours, 200);  // 16 strips of 20 cells, less the far edge's and those off the screen
    }
}

// Each deck strip's cells lie in one plane of 1/z and texel position over
// the screen, so that a card may draw a strip as one piece: the far strip
// too, whose far corners are held to the deck's far edge (the line at the
// far distance ahead, parallel to the rows, not the circle about the eye,
// whose corners lie off any plane through the next row), and the strips
// wholly past the far edge when the eye is close under the deck. Each
// corner is checked against the plane through the strip's first corner
// and its last cell's second and third ones (its texel positions carried
// by the whole repeats between cells), to a part in 2^16 of 1/z and 1/64
// texel.
TEST_F(SkyDrawTest, DeckStripsLieInOnePlane) {
    RecordCard();
    sky_ClientLevel.sky_Texture = texture.data();
    struct Case {
        int64_t y;
        int32_t pitch, roll, heading;
    } cases[] = {
        {0x400000, 0, 0, 0x300000},
        {0x400000, 0x80000, 0x100000, 0xB00000},
        {0x400000, -0x100000, -0x300000, 0x1300000},
        {kDeck - 0x1000000, 0x40000, 0x80000, 0x700000},  // close under the deck: strips past the far edge
        {kDeck + 0x1C00000, 0x40000, -0x80000, 0x1300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        g_calls.clear();
        Look(c.y, c.pitch, c.roll);
        view_State.angles.heading = c.heading;
        sky_CardDraw();
        // The strips: runs of cells each starting where the one before ends.
        std::vector<std::vector<const CardCall*>> strips;
        for (const CardCall& k : g_calls) {
            if (!k.textured) continue;
            const bool follows = !strips.empty() && strips.back().back()->v[1].x == k.v[0].x && strips.back().back()->v[1].y == k.v[0].y &&
                                 strips.back().back()->v[2].x == k.v[3].x && strips.back().back()->v[2].y == k.v[3].y;
            if (!follows) strips.emplace_back();
            strips.back().push_back(&k);
        }
        ASSERT_EQ(strips.size(), 16u);
        int32_t checked = 0;
        for (size_t s = 0; s < strips.size(); s++) {
            const std::vector<const CardCall*>& cells = strips[s];
            // Each cell's corners with its texel positions moved onto the
            // first cell's repeat: x, y (1/128 pixel), 1/z, u/z, v/z.
            std::vector<std::array<double, 5>> corners;
            int64_t shift[2] = {0, 0};
            for (size_t i = 0; i < cells.size(); i++) {
                for (int32_t k = 0; i > 0 && k < 2; k++) {
                    const int64_t moved = (int64_t)cells[i - 1]->v[1].reserved[k] - cells[i]->v[0].reserved[k];
                    ASSERT_EQ(moved % 65536, 0) << s << " " << i;
                    shift[k] += moved;
                }
                for (const _HW3D_VERTEX& v : cells[i]->v) {
                    const double w = 1.0 / v.z;
                    corners.push_back({(double)v.x, (double)v.y, w, (double)(v.reserved[0] + shift[0]) * w, (double)(v.reserved[1] + shift[1]) * w});
                }
            }
            // The plane through corners p, q and r of the strip.
            const std::array<double, 5>&p = corners[0], &q = corners[corners.size() - 3], &r = corners[corners.size() - 2];
            const double det = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
            ASSERT_NE(det, 0.0) << s;
            auto at = [&](int32_t i, double x, double y) {
                const double a = ((x - p[0]) * (r[1] - p[1]) - (y - p[1]) * (r[0] - p[0])) / det;
                const double b = ((q[0] - p[0]) * (y - p[1]) - (q[1] - p[1]) * (x - p[0])) / det;
                return p[i] + a * (q[i] - p[i]) + b * (r[i] - p[i]);
            };
            for (const std::array<double, 5>& k : corners) {
                const double w = at(2, k[0], k[1]);
                EXPECT_NEAR(w, k[2], k[2] / 65536) << "strip " << s;
                EXPECT_NEAR(at(3, k[0], k[1]) / w, k[3] / k[2], 65536.0 / 256 / 64) << "strip " << s;
                EXPECT_NEAR(at(4, k[0], k[1]) / w, k[4] / k[2], 65536.0 / 256 / 64) << "strip " << s;
                checked++;
            }
        }
        EXPECT_GT(checked, 16 * 20 * 4 / 2);
    }
}

}  // namespace

// A star on the card is a sprite around its projected point; a point that
// the projection throws far off the screen (its extreme values) draws
// nothing, and its corners are never worked out.
TEST_F(SkyDrawTest, CardStarsFarOffTheScreenAreNotDrawn) {
    Surface(2);
    hw3d_Process.hw3d_Descriptor.quad = RecordQuad;
    PakTextureImage star{};
    struct Case {
        int32_t x, y;
        size_t quads;
    } cases[] = {{kW / 2 * 128, kH / 2 * 128, 2},
                 {INT32_MIN, kH / 2 * 128, 0},
                 {kW / 2 * 128, INT32_MAX, 0},
                 {INT32_MAX, INT32_MIN, 0},
                 {-(8 * 32) - 1, kH / 2 * 128, 0},
                 {-(8 * 32) + 1, kH / 2 * 128, 2}};
    for (const Case& c : cases) {
        g_calls.clear();
        sky_CardStarDraw(FixScreenPoint{c.x, c.y}, 7, &star);
        EXPECT_EQ(g_calls.size(), c.quads) << c.x << ", " << c.y;
    }
}
