// The triangle path: far and near clipping, software subdivision, the
// shading modes and the terrain's texture-distance fallback.
#include "display/hw3d.h"
#include "display/rast.h"
#include "render/object_fixture.h"
#include "render/terrain_draw.h"

#include <cstring>

#include "base/settings.h"
#include "display/project.h"
#include "world/terrain.h"

namespace {

// Builds a corner from view-space coordinates. The point is projected with fix_ProjectToScreen,
// the two fields after the screen point start at zero, and the level is stored in the last field
// shifted up 16 bits, so the default 12 is stored as 0xC0000.
RenderVertex V(int32_t x, int32_t y, int32_t z, int32_t level = 12) {
    RenderVertex v{};
    v.viewX = x, v.viewY = y, v.viewZ = z;
    const FixVec3 p = {x, y, z};
    FixScreenPoint s;
    fix_ProjectToScreen(&p, &s);
    v.screen = PolyVertex{s.x, s.y, 0, 0, (uint32_t)level << 16};
    return v;
}

// Twice the signed screen area: positive for the rasteriser's own order.
int64_t Orientation(const _HW3D_VERTEX& a, const _HW3D_VERTEX& b, const _HW3D_VERTEX& c) {
    // Each difference is widened to 64 bits before multiplying, because screen coordinates far off
    // the frame can make the products overflow 32 bits.
    return ((int64_t)b.x - a.x) * ((int64_t)c.y - a.y) - ((int64_t)b.y - a.y) * ((int64_t)c.x - a.x);
}

using TriangleClip = ObjectDrawTest;

TEST_F(TriangleClip, FarClipCutsAtTheFarDepth) {
    CardOn();
    // The near plane sits far under every corner's depth, so only the far cut can act on these
    // triangles.
    render_Tri.nearPlane = 0x1000;
    constexpr int32_t F = RENDER_FAR_DEPTH;
    // Each case gives the three depths, the expected return and how many triangles reach the card.
    // Wholly at or beyond F returns 1 and wholly in front returns 0, and neither draws anything
    // here. Two corners in front leave a four-sided piece sent as two triangles; one corner in
    // front leaves a single triangle. Both cut cases return 2.
    const struct {
        int32_t z[3];
        int32_t result;
        size_t pieces;
    } cases[] = {
        {{F, F, F + 0x100000}, 1, 0},
        {{F - 1, F - 1, F - 0x100000}, 0, 0},
        {{F - 0x400000, F - 0x400000, F + 0x400000}, 2, 2},
        {{F - 0x400000, F + 0x400000, F + 0x400000}, 2, 1},
    };
    for (const auto& c : cases) {
        g_cardCalls.clear();
        RenderVertex a = V(-0x1000000, 0, c.z[0]), b = V(0x1000000, 0, c.z[1]), d = V(0, 0x1000000, c.z[2]);
        EXPECT_EQ(render_TriangleClipFar(&a, &b, &d, 0x55), c.result) << c.z[2];
        ASSERT_EQ(g_cardCalls.size(), c.pieces) << c.z[2];
        // Every corner sent must lie at or in front of F. A cut makes at least two new corners
        // exactly on F, and atLimit counts them across all the pieces.
        int32_t atLimit = 0;
        for (const CardCall& k : g_cardCalls)
            for (int32_t i = 0; i < 3; i++) {
                EXPECT_LE(k.v[i].z, F);
                atLimit += k.v[i].z == F;
            }
        // The uncut cases send nothing, so the count at F only means something when pieces were
        // drawn.
        if (c.pieces) {
            EXPECT_GE(atLimit, 2);
        }
    }
}

TEST_F(TriangleClip, NearClipKeepsTheFacing) {
    CardOn();
    // Corners at 0x8000 lie behind this near plane of 0x10000 and corners at 0x40000 lie in front,
    // so the two rows cut away one corner and then two.
    render_Tri.nearPlane = 0x10000;
    // Corners behind and in front of the near plane, and the same triangle
    // moved wholly in front for the reference facing.
    const int32_t z[2][3] = {{0x8000, 0x40000, 0x40000}, {0x8000, 0x8000, 0x40000}};
    for (const auto& zs : z) {
        // Each triangle is also tried with two corners swapped, so both windings are checked
        // against their own reference.
        for (bool swapped : {false, true}) {
            g_cardCalls.clear();
            RenderVertex a = V(-0x10000, -0x10000, zs[0]), b = V(0x10000, -0x10000, zs[1]), c = V(0, 0x10000, zs[2]);
            if (swapped) std::swap(b, c);
            // Adding 0x80000 puts the nearest corner at 0x88000, well in front of the plane. The
            // same triangle is then sent uncut, and its single card triangle gives the facing that
            // the clipped pieces must keep.
            RenderVertex fa = V(a.viewX, a.viewY, a.viewZ + 0x80000), fb = V(b.viewX, b.viewY, b.viewZ + 0x80000),
                         fc = V(c.viewX, c.viewY, c.viewZ + 0x80000);
            render_TriangleSubmit(&fa, &fb, &fc, 0x55);
            ASSERT_EQ(g_cardCalls.size(), 1u);
            const bool reference = Orientation(g_cardCalls[0].v[0], g_cardCalls[0].v[1], g_cardCalls[0].v[2]) > 0;
            g_cardCalls.clear();
            // The clipped call returns 2 whether one or two corners were cut. Each piece must keep
            // the reference's sign of area and have every depth at or in front of the plane.
            EXPECT_EQ(render_TriangleClipNear(&a, &b, &c, 0x55), 2);
            ASSERT_FALSE(g_cardCalls.empty());
            for (const CardCall& k : g_cardCalls) {
                EXPECT_EQ(Orientation(k.v[0], k.v[1], k.v[2]) > 0, reference) << swapped;
                for (int32_t i = 0; i < 3; i++) EXPECT_GE(k.v[i].z, 0x10000);
            }
        }
    }
}

TEST_F(TriangleClip, SoftwareSubdividesByTheSixthOfTheDepth) {
    // Without CardOn the triangles go to the software rasteriser, and render_Tri.submitted counts
    // how many it is given.
    render_Tri.nearPlane = 0x1000;
    const struct {
        int32_t nearZ, farZ, triangles;
    } cases[] = {{0x100000, 0x118000, 1}, {0x100000, 0x140000, 4}};
    for (const auto& c : cases) {
        render_Tri.submitted = 0;
        RenderVertex a = V(-0x40000, -0x40000, c.nearZ), b = V(0, 0x40000, c.farZ), d = V(0x40000, -0x40000, c.farZ);
        render_ModelTriangleDraw(&a, &b, &d, 0x55);
        EXPECT_EQ(render_Tri.submitted, c.triangles) << std::hex << c.farZ;
    }
    EXPECT_GT(Covered(), 100);
}

TEST_F(TriangleClip, ShadingModes) {
    render_Tri.nearPlane = 0x1000;
    // A 16 by 16 texture holding only the value 50 matches the shifts of 4 (1 << 4 = 16). Every
    // texel sampled reads 50, so the expected pixels follow from the shade alone.
    std::vector<uint8_t> texture(16 * 16, 50);
    render_Tri.texture = texture.data();
    rast_Process.poly_SpanState.textureShiftU = rast_Process.poly_SpanState.textureShiftV = 4;
    // Equal levels choose a single-shade mode and report that shade in lastShade; unequal levels
    // choose a mode without it and leave lastShade 0. Flat colour 0x40 at level 12 paints 0x4C,
    // and the texture at level 12 paints 62. Level 16 on every corner leaves the texel's 50 and
    // sets no shading bits.
    const struct {
        int32_t colour;
        int32_t levels[3];
        uint32_t mode;
        int32_t single;
        uint32_t pixel;  // at the centre; 0: not checked
    } cases[] = {
        {0x40, {12, 12, 12}, 6, 12, 0x40 + 12},
        {0x40, {12, 13, 12}, 5, 0, 0},
        {-1, {16, 16, 16}, 0, 0, 50},  // the texture as it is: only the textured bit
        {-1, {12, 12, 12}, 2, 12, 50 + 12},
        {-1, {12, 16, 12}, 1, 0, 0},
    };
    for (const auto& c : cases) {
        screen.assign(screen.size(), 0);
        RenderVertex a = V(-0x40000, -0x40000, 0x200000, c.levels[0]), b = V(0, 0x40000, 0x200000, c.levels[1]),
                     d = V(0x40000, -0x40000, 0x200000, c.levels[2]);
        // u runs 0, 0x8000 and 0x10000 across the corners, so the triangle samples across the
        // texture.
        a.screen.u = 0, b.screen.u = 0x8000, d.screen.u = 0x10000;
        render_TriangleSubmit(&a, &b, &d, c.colour);
        // Only the low three bits carry the mode. The textured bit is checked separately and must
        // be set exactly when the colour is -1.
        EXPECT_EQ(render_Tri.lastFlags & 7, c.mode & 7) << c.colour << " " << c.levels[1];
        EXPECT_EQ((render_Tri.lastFlags & POLY_TEXTURED) != 0, c.colour == -1);
        EXPECT_EQ(render_Tri.lastShade, c.single);
        if (c.pixel) {
            EXPECT_EQ(Pixel(W / 2, H / 2 + 2), c.pixel) << c.colour << " " << c.levels[0];
        }
    }
    // A corner in front of the near plane rejects the triangle.
    render_Tri.submitted = 0;
    // The first corner's depth of 0x800 lies under the near plane of 0x1000, so
    // render_TriangleSubmit sends nothing and submitted stays 0.
    RenderVertex a = V(-0x40000, -0x40000, 0x800), b = V(0, 0x40000, 0x200000), d = V(0x40000, -0x40000, 0x200000);
    render_TriangleSubmit(&a, &b, &d, 0x40);
    EXPECT_EQ(render_Tri.submitted, 0);
}

// While a cover record is set, the card's opaque triangles are gathered
// there (their corners as the card would get them) and nothing is drawn or
// counted: blended ones, holed or blended textures and textures without
// pixels are left out.
TEST_F(TriangleClip, CoverGathersTheOpaqueTrianglesInsteadOfDrawingThem) {
    CardOn();
    render_Tri.nearPlane = 0x1000;
    std::vector<uint8_t> texels(16 * 16, 50);
    PakTextureImage tex{};
    tex.pixels = texels.data();
    tex.log2Width = tex.log2Height = 4;
    const struct {
        int32_t colour;  // -1: textured
        uint32_t renderFlags, textureFlags;
        bool pixels, gathered;
    } cases[] = {
        {0x40, 0, 0, true, true},
        {0x40, POLY_BLEND, 0, true, false},
        {0x40, HW3D_FLAG_ALPHA, 0, true, false},
        {-1, POLY_TEXTURED, 0, true, true},
        {-1, POLY_TEXTURED | POLY_TRANSPARENT, 0, true, false},
        {-1, POLY_TEXTURED, RENDER_FLAG_CARD_ALPHA, true, false},
        {-1, POLY_TEXTURED, 0, false, false},
    };
    // The cover record starts empty. Pointing render_Tri.cover at it switches
    // render_TriangleSubmit from drawing to gathering.
    RenderCover cover{};
    render_Tri.cover = &cover;
    int32_t want = 0;
    for (const auto& c : cases) {
        render_Tri.renderFlags = c.renderFlags;
        tex.renderFlags = c.textureFlags;
        // The last case drops the pixels, so a textured triangle with no image is left out.
        tex.pixels = c.pixels ? texels.data() : nullptr;
        render_Tri.cardTexture = &tex;
        RenderVertex a = V(-0x40000, -0x40000, 0x200000), b = V(0, 0x40000, 0x200000), d = V(0x40000, -0x40000, 0x200000);
        render_TriangleSubmit(&a, &b, &d, c.colour);
        // want follows the number of gathered cases so far, so each case checks that it added
        // exactly one record or none.
        want += c.gathered ? 1 : 0;
        ASSERT_EQ(cover.count, want) << c.colour << " " << c.renderFlags << " " << c.textureFlags << " " << c.pixels;
        if (c.gathered) {
            // The gathered corners are the screen coordinates of the vertices passed: here b's x
            // as the second corner and d's y as the third.
            EXPECT_EQ(cover.x[want - 1][1], b.screen.x);
            EXPECT_EQ(cover.y[want - 1][2], d.screen.y);
        }
    }
    // Across all cases nothing reached the card and nothing was counted, and the seven cases never
    // fill the record.
    EXPECT_TRUE(g_cardCalls.empty());
    EXPECT_EQ(render_Tri.submitted, 0);
    EXPECT_FALSE(cover.full);
    // With cover cleared, the same flat triangle goes to the card again as one call.
    render_Tri.cover = nullptr;
    RenderVertex a = V(-0x40000, -0x40000, 0x200000), b = V(0, 0x40000, 0x200000), d = V(0x40000, -0x40000, 0x200000);
    render_TriangleSubmit(&a, &b, &d, 0x40);
    EXPECT_EQ(g_cardCalls.size(), 1u);
}

// The rows render_CoveredRows finds taken whole are the last rows the
// software card paints whole with those triangles: cockpits of a panel
// (two triangles on a diagonal) whose top runs level or sloped, on rows
// of pixel centres or off them, cut in two down a shared edge or with a
// sliver left between the halves, short of the frame's last column, and
// with loose triangles over them.
TEST(CoverTest, CoveredRowsAreTheRowsTheSoftwareCardPaintsWhole) {
    // The software card is loaded and set to 640 by 480 at 16 bits, which is the pixel format the
    // frame scan below reads.
    ASSERT_EQ(hw3d_Load(0, 0, "hw_soft.dll"), 0);
    ASSERT_EQ(hw3d_Enable(), 0);
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    ASSERT_EQ(d.setMode(640, 480, 16, 1), 0);
    // A linear congruential generator with a fixed seed, so each round's shapes are the same on
    // every run. Dropping the low 8 bits avoids the short-period low bits before the modulus is
    // taken.
    uint32_t seed = 2024;
    auto next = [&seed](int32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (int32_t)((seed >> 8) % (uint32_t)n);
    };
    int32_t banded = 0;
    for (int32_t round = 0; round < 60; round++) {
        RenderCover cover{};
        auto add = [&](int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
            const int32_t x[3] = {x0, x1, x2}, y[3] = {y0, y1, y2};
            for (int32_t k = 0; k < 3; k++) cover.x[cover.count][k] = x[k], cover.y[cover.count][k] = y[k];
            cover.count++;
        };
        // On a row of pixel centres now and then, else anywhere.
        auto height = [&] { return next(3) == 0 ? (280 + next(80)) * 128 + 64 : 280 * 128 + next(80 * 128); };
        // The left edge lies either up to 100 pixels off the frame or at the centre of the first
        // or second column (64 or 192). The right edge lies either up to 100 pixels beyond 640 or
        // half a pixel short of it.
        const int32_t left = next(2) ? -next(100 * 128) : 64 + next(2) * 128, right = 640 * 128 + (next(4) ? next(100 * 128) : -64);
        // The top runs level one time in three. The bottom at row 600 lies below the frame, so the
        // panel reaches the last row.
        const int32_t topLeft = height(), topRight = next(3) == 0 ? topLeft : height(), bottom = 600 * 128;
        const int32_t split = next(3);  // 0: whole; 1: two halves on a shared edge; 2: a sliver between them
        if (split == 0) {
            add(left, topLeft, right, topRight, right, bottom);
            add(left, topLeft, right, bottom, left, bottom);
        } else {
            // The cut runs from cutTop, 200 to 439 pixels across at the top, to cutBottom, within
            // 20 pixels of cutTop either way at the bottom.
            const int32_t cutTop = 200 * 128 + next(240 * 128), cutBottom = cutTop + next(40 * 128) - 20 * 128;
            // midTop is the top edge's height at cutTop, interpolated in 64 bits. For example,
            // left 0, right 81920, tops 35840 and 40960, and cutTop 40960 give 38400.
            const int32_t midTop = topLeft + (int32_t)((int64_t)(topRight - topLeft) * (cutTop - left) / (right - left));
            // In split 2 a sliver of 1 to 3 units, under a pixel's width, is left between the
            // halves.
            const int32_t gap = split == 2 ? 1 + next(3) : 0;
            add(left, topLeft, cutTop, midTop, cutBottom, bottom);
            add(left, topLeft, cutBottom, bottom, left, bottom);
            add(cutTop + gap, midTop, right, topRight, right, bottom);
            add(cutTop + gap, midTop, right, bottom, cutBottom + gap, bottom);
        }
        // Zero to three loose triangles, each up to 60 pixels across, are placed over rows 250 to
        // 479.
        for (int32_t i = next(4); i > 0; i--) {
            const int32_t cx = next(640 * 128), cy = 250 * 128 + next(230 * 128);
            add(cx, cy, cx + next(60 * 128), cy + next(60 * 128), cx - next(60 * 128), cy + next(60 * 128));
        }
        d.colourRegister(3, 0, 0, 0);
        d.clear();
        for (int32_t i = 0; i < cover.count; i++) {
            _HW3D_VERTEX v[3] = {};
            // Every triangle goes in white at one depth, so any row whose 640 pixels all read
            // 0xFFFF was painted whole.
            for (int32_t k = 0; k < 3; k++) v[k].x = cover.x[i][k], v[k].y = cover.y[i][k], v[k].z = 0x10000, v[k].colour = 0xFFFFFFFF;
            d.triangle(&v[0], &v[1], &v[2], 0xFFFFFF, 0, 0);
        }
        int32_t pitch = 0;
        const uint8_t* frame = d.lock(&pitch);
        ASSERT_NE(frame, nullptr);
        // The scan runs upward from the last row, so whole ends at the top of the unbroken run of
        // full rows. If the last row has a gap, whole stays 480.
        int32_t whole = 480;
        for (int32_t y = 479; y >= 0; y--) {
            bool all = true;
            for (int32_t x = 0; x < 640 && all; x++) {
                uint16_t p;
                memcpy(&p, frame + (size_t)y * (size_t)pitch + (size_t)x * 2, 2);
                all = p == 0xFFFF;
            }
            if (!all) break;
            whole = y;
        }
        d.unlock();
        // render_CoveredRows must give the same first row as the painted frame.
        EXPECT_EQ(render_CoveredRows(cover, 0, 0, 640, 480), whole) << "round " << round;
        banded += whole < 480;
    }
    // More than 20 of the 60 rounds must cover some rows, so the comparison is not passed by the
    // answer 480 alone.
    EXPECT_GT(banded, 20);
    hw3d_Unload();
}

TEST_F(TriangleClip, FarTexturedTerrainTakesItsAverageColour) {
    // A 128 by 128 texture of 50 matches the shifts of 7. The triangle's attribute of 77 is what
    // the pixel shows once the texture is not used.
    std::vector<uint8_t> texture(128 * 128, 50);
    DepthTile tile{};
    tile.pixels = texture.data();
    PatchVertex pv[3] = {};
    PatchTriangle t{};
    t.attribute = 77;
    t.tile = &tile;
    rast_Process.poly_SpanState.textureShiftU = rast_Process.poly_SpanState.textureShiftV = 7;
    // Depth 0x700000 is therefore drawn textured and shows 50, while 0x800000 shows the attribute
    // 77.
    settings_Process.app_Settings.TEXTURE_DISTANCE = 1;  // from 0x800000 on
    for (int32_t depth : {0x700000, 0x800000}) {
        screen.assign(screen.size(), 0);
        // Terrain triangles that face the eye run anticlockwise on the
        // screen: lower left, lower right, top.
        const RenderVertex corners[3] = {V(-0x100000, -0x100000, depth, 0), V(0x100000, -0x100000, depth, 0),
                                         V(0, 0x100000, depth, 0)};
        for (int32_t k = 0; k < 3; k++) {
            const RenderVertex& r = corners[k];
            pv[k].viewX = r.viewX, pv[k].viewY = r.viewY, pv[k].viewZ = r.viewZ;
            pv[k].screen = r.screen;
            t.vertex[k] = &pv[k];
        }
        // render_TriangleDraw(-1) takes its corners and tile from render_CurrentPolygon, and the
        // textured flag from the span state.
        render_CurrentPolygon = &t;
        rast_Process.poly_SpanState.renderFlags = POLY_TEXTURED;
        render_TriangleDraw(-1);
        EXPECT_EQ(Pixel(W / 2, H / 2), depth < 0x800000 ? 50u : 77u) << std::hex << depth;
    }
    // Both globals are put back so that later tests see no current polygon and no texture
    // distance.
    render_CurrentPolygon = nullptr;
    settings_Process.app_Settings.TEXTURE_DISTANCE = 0;
}

}  // namespace
