// Lines, points, circles and arcs on 8-, 16- and 32-bit surfaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "display/pal_hicolor.h"
#include "display/stroke.h"
#include "draw_canvas.h"
#include "fixtures/scoped.h"

namespace {

// The colour slot every test draws with, and the value it holds at each depth; SetUp loads all
// three into the slot, so a pixel drawn in kSlot must read back as the value for the canvas's byte
// depth.
constexpr int kSlot = 4;
constexpr uint8_t kIndex = 0x3C;
constexpr uint16_t kValue16 = 0x1234;
constexpr uint32_t kValue32 = 0x00112233;

// Maps bytes per pixel to the expected pixel value: 1 gives the 8-bit index, 2 the 16-bit value,
// and anything else the 32-bit value.
uint32_t SlotValue(int bpp) { return bpp == 1 ? kIndex : bpp == 2 ? kValue16 : kValue32; }

class DrawLine : public ::testing::Test {
protected:
    void SetUp() override {
        // The context fields are written after draw_Init, so each test starts with no pending line
        // shade, no shade table and kSlot as the current colour, whatever the previous test left
        // behind.
        draw_Init();
        dsurf_Process.draw_Context.lineShade = 0;
        dsurf_Process.draw_Context.shadeTable = nullptr;
        SetSlot(kSlot, kIndex, kValue16, kValue32);
        dsurf_Process.draw_Context.colourSlot = kSlot;
    }
};

// ---------------------------------------------------------------------------
// Clipped lines.

struct LineCase {
    const char* name;
    int32_t x1, y1, x2, y2;
    bool subClip;  // clip (8, 6, 56, 42) instead of the whole 64 x 48 surface
    // Number of pixels the canvas must report changed after the line is drawn.
    int count;
    int firstX, firstY, lastX, lastY;  // two pixels that must be drawn (-1: none)
};

// Sub-clip counts follow from a clip whose right and bottom edges are exclusive (x 8 to 55, y 6 to
// 41): "left edge" keeps x 8..20 (13 pixels), "right edge" x 30..55 (26), "top edge" y 6..15 (10),
// "bottom edge" y 30..41 (12), and the huge diagonal keeps x = y from 8 to 41 (34), since its rows
// run out before its columns.
const LineCase kLines[] = {
    {"shallow", 0, 0, 9, 3, false, 10, 0, 0, 9, 3},
    {"one point", 3, 3, 3, 3, false, 1, 3, 3, 3, 3},
    {"reversed", 9, 3, 0, 0, false, 10, 0, 0, 9, 3},
    {"steep", 5, 0, 7, 20, false, 21, 5, 0, 7, 20},
    {"left edge", -10, 10, 20, 10, true, 13, 8, 10, 20, 10},
    {"right edge", 30, 10, 100, 10, true, 26, 30, 10, 55, 10},
    {"top edge", 20, -5, 20, 15, true, 10, 20, 6, 20, 15},
    {"bottom edge", 20, 30, 20, 100, true, 12, 20, 30, 20, 41},
    {"wholly left", -10, 10, 7, 20, true, 0, -1, -1, -1, -1},
    {"wholly right", 56, 0, 90, 40, true, 0, -1, -1, -1, -1},
    {"wholly above", 0, 0, 60, 5, true, 0, -1, -1, -1, -1},
    {"wholly below", 0, 42, 60, 47, true, 0, -1, -1, -1, -1},
    {"huge horizontal", INT32_MIN, 20, INT32_MAX, 20, true, 48, 8, 20, 55, 20},
    {"huge diagonal", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true, 34, 8, 8, 41, 41},
};

TEST_F(DrawLine, ClippedLinesOnEveryDepth) {
    for (int bpp : {1, 2, 4}) {
        for (const LineCase& c : kLines) {
            SCOPED_TRACE(::testing::Message() << c.name << " at " << bpp * 8 << " bits");
            Canvas cv(64, 48, bpp);
            if (c.subClip) cv.Clip(8, 6, 56, 42);
            draw_ClipLine(c.x1, c.y1, c.x2, c.y2);
            EXPECT_EQ(cv.Count(), c.count);
            // A first x of -1 marks the cases where no pixel may be drawn, so there are no
            // endpoints to check.
            if (c.firstX >= 0) {
                EXPECT_EQ(cv.Get(c.firstX, c.firstY), SlotValue(bpp));
                EXPECT_EQ(cv.Get(c.lastX, c.lastY), SlotValue(bpp));
            }
            EXPECT_TRUE(cv.OutsideUntouched());
        }
    }
}

TEST_F(DrawLine, BresenhamSteps) {
    Canvas cv(64, 48, 1);
    // The line runs 9 across and 3 down, so x is the major axis and each of the ten columns must
    // get exactly one pixel.
    draw_ClipLine(0, 0, 9, 3);
    // One pixel a column, rows never going back.
    int lastY = 0;
    for (int x = 0; x <= 9; x++) {
        int found = -1;
        for (int y = 0; y < 48; y++)
            if (cv.Changed(x, y)) found = found < 0 ? y : 100;
        ASSERT_GE(found, lastY) << x;
        ASSERT_LE(found, 3) << x;
        lastY = found;
    }
}

TEST_F(DrawLine, RandomLinesNeverLeaveTheClip) {
    std::mt19937 rng(7);
    // Coordinates mix four kinds: near the surface, a thousand either side, any 32-bit value, and
    // the exact clip edge passed in as range, so endpoints often sit right on the clip edges.
    auto coord = [&](int range) -> int32_t {
        switch (rng() % 4) {
        case 0: return (int32_t)(rng() % 80) - 8;
        case 1: return (int32_t)(rng() % 2001) - 1000;
        case 2: return (int32_t)rng();
        default: return range;
        }
    };
    for (int bpp : {1, 2, 4}) {
        Canvas cv(40, 30, bpp, 3);
        // The clip's right and bottom are exclusive, which is why the edge values passed to coord
        // are 32 and 24.
        cv.Clip(5, 4, 33, 25);
        for (int i = 0; i < 3000; i++) {
            draw_ClipLine(coord(5), coord(4), coord(32), coord(24));
            // Brush widths from 0 to 5 are tried, zero included.
            draw_BrushLine(coord(5), coord(4), coord(32), coord(24), kSlot, (int32_t)(rng() % 6), 1, 2);
        }
        EXPECT_TRUE(cv.OutsideUntouched()) << bpp;
    }
}

TEST_F(DrawLine, ClipWordsPastTheSurfaceStayInsideIt) {
    Canvas cv(20, 10, 2);
    // A clip rectangle far larger than the 20 x 10 surface; every draw below must still stay on
    // the surface.
    draw_SetClipRect(-100, -100, 1000, 1000);
    draw_ClipLine(-50, -50, 500, 500);
    draw_ClipLine(500, 3, -500, 3);
    draw_CircleMidpoint(10, 5, 8, kSlot);
    draw_FillDisc(10, 5, 30, kSlot);
    draw_RectOutline(-5, -5, 50, 50);
    // The horizontal line at y 3 must reach the last column, 19, so the clip is cut to the surface
    // rather than the line being refused.
    EXPECT_EQ(cv.Get(19, 3), kValue16);
    EXPECT_TRUE(cv.OutsideUntouched());
}

TEST_F(DrawLine, ShadedLineAndItsFlag) {
    // 8-bit: a table whose every entry of level L is L.
    std::vector<uint8_t> table(8192);
    // 32 levels of 256 entries; entry i lies in level i >> 8, so shading any 8-bit pixel at level
    // L gives L.
    for (int i = 0; i < 8192; i++) table[(size_t)i] = (uint8_t)(i >> 8);
    Canvas c8(16, 8, 1);
    dsurf_Process.draw_Context.lineShade = 1;
    // With the flag set, the last argument is read as a shade level, not a slot.
    draw_ClipLineC(0, 2, 15, 2, 7);
    EXPECT_EQ(c8.Count(), 0) << "no shade table: nothing";
    EXPECT_EQ(dsurf_Process.draw_Context.lineShade, 0);
    dsurf_Process.draw_Context.shadeTable = table.data();
    dsurf_Process.draw_Context.lineShade = 1;
    draw_ClipLineC(0, 2, 15, 2, 7);
    // Level 7 through the table gives 7, whatever pixel lies beneath.
    EXPECT_EQ(c8.Get(5, 2), 7u);
    EXPECT_EQ(dsurf_Process.draw_Context.lineShade, 0);
    // A rejected line still clears the flag; the next line is solid.
    dsurf_Process.draw_Context.lineShade = 1;
    // This line lies entirely left of the surface.
    draw_ClipLineC(-20, 3, -5, 3, 7);
    EXPECT_EQ(dsurf_Process.draw_Context.lineShade, 0);
    // With the flag cleared, the argument is a slot again and the line draws kIndex.
    draw_ClipLineC(0, 4, 3, 4, kSlot);
    EXPECT_EQ(c8.Get(0, 4), kIndex);

    // 16-bit: level 3 of a synthetic pixel shade table adds 1.
    {
        const ScopedValue keepShade(pal_Hc.shade[3]);
        // For each byte b, entry [b][0] gives b + 1 and entry [b][1] gives b moved to the high
        // byte, so a pixel whose bytes are both 0xA5 becomes 0xA5A6.
        for (int b = 0; b < 256; b++) {
            pal_Hc.shade[3][b][0] = (uint16_t)(b + 1);
            pal_Hc.shade[3][b][1] = (uint16_t)(b << 8);
        }
        Canvas c16(16, 8, 2);
        dsurf_Process.draw_Context.lineShade = 1;
        // A vertical line from row 1 to row 6, hence six changed pixels.
        draw_ClipLineC(0, 1, 0, 6, 3);
        EXPECT_EQ(c16.Get(0, 1), 0xA5A6u);
        EXPECT_EQ(c16.Count(), 6);
    }

    // 32-bit: channels times level / 16, saturating; the top byte is kept.
    Canvas c32(16, 8, 4);
    dsurf_Process.draw_Context.lineShade = 1;
    // Level 8 halves each channel (0xA5 * 8 / 16 = 0x52); at level 31 each channel would pass
    // 0xFF, so it saturates.
    draw_ClipLineC(0, 0, 3, 0, 8);
    // The flag is set again because every shaded line clears it, as checked above.
    dsurf_Process.draw_Context.lineShade = 1;
    draw_ClipLineC(0, 1, 3, 1, 31);
    EXPECT_EQ(c32.Get(2, 0), 0xA5525252u);
    EXPECT_EQ(c32.Get(2, 1), 0xA5FFFFFFu);
}

TEST_F(DrawLine, SolidLinesKeepTheirColours) {
    Canvas c16(8, 8, 2);
    // The slot's 16-bit value is what the line keeps as the last 16-bit colour.
    draw_ClipLineC(0, 0, 3, 0, kSlot);
    EXPECT_EQ(dsurf_Process.draw_Context.lastColour16, kValue16);
    EXPECT_EQ(dsurf_Process.draw_Context.colourSlot, kSlot);
    Canvas c32(8, 8, 4);
    draw_ClipLine(0, 0, 3, 0);
    EXPECT_EQ(dsurf_Process.draw_Context.lastColour32, kValue32);
}

TEST_F(DrawLine, NullBaseDrawsNothing) {
    Canvas cv(16, 16, 1);
    cv.desc.base = nullptr;
    // The descriptor is selected again after its base is cleared, so the calls below run against
    // the null base; a shade table is set as well.
    draw_SelectSurface(&cv.desc);
    std::vector<uint8_t> table(8192, 1);
    dsurf_Process.draw_Context.shadeTable = table.data();
    draw_ClipLine(0, 0, 15, 15);
    draw_PlotPixelClipped(1, 1, 9);
    draw_RectOutline(0, 0, 5, 5);
    draw_FillRectUnclipped(0, 0, 5, 5);
    draw_CircleMidpoint(8, 8, 4, kSlot);
    draw_FillDisc(8, 8, 4, kSlot);
    draw_BrushLine(0, 0, 9, 9, kSlot, 3, 1, 2);
    draw_Line(0, 0, 5, 5, kSlot);
    draw_Point(2, 2, kSlot);
    draw_ArcSegments(8, 8, 5, kSlot, 0, 100);
    // None of the entries (lines, rectangles, circles, discs, brush, arcs) may write through the
    // null base.
    EXPECT_EQ(cv.Count(), 0);
}

// ---------------------------------------------------------------------------
// Points and rectangles.

TEST_F(DrawLine, PlotPixelClipped) {
    // The clip covers x 2..9 and y 2..5: (2,2) and (9,5) are inside, and each of the other three
    // is one past an edge.
    Canvas cv(16, 8, 1);
    cv.Clip(2, 2, 10, 6);
    draw_PlotPixelClipped(2, 2, 9);
    draw_PlotPixelClipped(9, 5, 9);
    draw_PlotPixelClipped(10, 5, 9);  // x2 and y2 are outside
    draw_PlotPixelClipped(9, 6, 9);
    draw_PlotPixelClipped(1, 3, 9);
    EXPECT_EQ(cv.Count(), 2);
    // At 8 bits the colour argument 9 is written as the pixel value itself.
    EXPECT_EQ(cv.Get(9, 5), 9u);
    EXPECT_TRUE(cv.OutsideUntouched());
}

TEST_F(DrawLine, RectanglesInclusiveAndClipped) {
    for (int bpp : {1, 2, 4}) {
        Canvas cv(32, 24, bpp);
        // Corners 2..5 each way give a 4 x 4 outline: 16 pixels less the 4 inside makes 12.
        draw_RectOutline(5, 5, 2, 2);  // corners in either order
        EXPECT_EQ(cv.Count(), 12);
        EXPECT_EQ(cv.Get(5, 2), SlotValue(bpp));
        EXPECT_FALSE(cv.Changed(3, 3));
        cv.Clear();
        // Inclusive corners give x 2..4 by y 2..3, a 3 x 2 block of 6.
        draw_FillRectUnclipped(4, 3, 2, 2);
        EXPECT_EQ(cv.Count(), 6);
        cv.Clear();
        cv.Clip(4, 4, 20, 16);
        draw_RectOutline(0, 0, 25, 30);  // every side outside the clip
        draw_RectOutline(6, 6, 40, 40);  // top row and left column inside
        // Only the second outline shows: its top row at y 6 spans x 6..19 (14 pixels), its left
        // column at x 6 spans y 6..15 (10), and the two share one corner.
        EXPECT_EQ(cv.Count(), (20 - 6) + (16 - 6) - 1);
        draw_FillRectUnclipped(-100, -100, 100, 100);
        // The fill is cut to the 16 x 12 clip, and every outline pixel already drawn lies inside
        // it, so the count is the clip's area.
        EXPECT_EQ(cv.Count(), 16 * 12);
        EXPECT_TRUE(cv.OutsideUntouched());
    }
}

// ---------------------------------------------------------------------------
// Circles and discs.

TEST_F(DrawLine, MidpointCircle) {
    Canvas cv(64, 48, 1);
    draw_CircleMidpoint(20, 20, 0, kSlot);
    // Radius zero plots just the centre.
    EXPECT_EQ(cv.Count(), 1);
    EXPECT_TRUE(cv.Changed(20, 20));
    cv.Clear();
    draw_CircleMidpoint(20, 20, 9, kSlot);
    auto full = cv.ChangedPixels();
    for (auto [x, y] : full) {
        int dx = x - 20, dy = y - 20;
        // Each pixel must have its mirror in x, its mirror in y and its swap across the diagonal:
        // the eightfold symmetry of a midpoint circle.
        EXPECT_TRUE(full.count({20 - dx, 20 + dy}) && full.count({20 + dx, 20 - dy}) && full.count({20 + dy, 20 + dx}))
            << x << "," << y;
        EXPECT_NEAR(dx * dx + dy * dy, 81, 10);
    }
    // The four axis points lie exactly 9 from the centre.
    EXPECT_TRUE(full.count({29, 20}) && full.count({11, 20}) && full.count({20, 11}) && full.count({20, 29}));
}

TEST_F(DrawLine, CirclesAndDiscsCrossingTheClip) {
    for (int bpp : {1, 2, 4}) {
        SCOPED_TRACE(bpp);
        // Drawn whole, then with a clip cutting through: the clipped one is
        // the whole one inside the clip.
        for (int disc = 0; disc < 2; disc++) {
            Canvas whole(64, 48, bpp);
            Canvas cut(64, 48, bpp);
            for (Canvas* c : {&whole, &cut}) {
                // whole is selected explicitly because cut was built after it; for cut the test
                // relies on Clip.
                if (c == &cut) c->Clip(8, 6, 30, 42);
                else draw_SelectSurface(&c->desc);
                // The shape centred at (12, 30) with radius 15 crosses the clip's left edge at 8
                // and its bottom edge at 42.
                if (disc) draw_FillDisc(12, 30, 15, kSlot);
                else draw_CircleMidpoint(12, 30, 15, kSlot);
            }
            std::set<std::pair<int, int>> expect;
            for (auto p : whole.ChangedPixels())
                if (p.first >= 8 && p.first < 30 && p.second >= 6 && p.second < 42) expect.insert(p);
            EXPECT_FALSE(expect.empty());
            EXPECT_EQ(cut.ChangedPixels(), expect) << (disc ? "disc" : "circle");
            EXPECT_TRUE(cut.OutsideUntouched());
        }
    }
}

TEST_F(DrawLine, FilledDiscRows) {
    Canvas cv(64, 48, 1);
    draw_FillDisc(20, 20, 0, kSlot);
    EXPECT_EQ(cv.Count(), 0);  // one point a row: left equals right
    // With radius 3 the rows run from y 17 to 23, and the top row holds only pixels 19 and 20.
    draw_FillDisc(20, 20, 3, kSlot);
    // The middle row runs from the left edge up to, not including, the right.
    for (int x = 17; x <= 22; x++) EXPECT_TRUE(cv.Changed(x, 20)) << x;
    EXPECT_FALSE(cv.Changed(23, 20));
    EXPECT_FALSE(cv.Changed(16, 20));
    EXPECT_TRUE(cv.Changed(19, 17) && cv.Changed(20, 17) && !cv.Changed(21, 17));
    for (auto [x, y] : cv.ChangedPixels()) EXPECT_TRUE(y >= 17 && y <= 23);

    // Rows past the span table are left alone.
    Canvas tall(16, 700, 1);
    // The disc at row 660 covers rows 655..665 and draws none of them, while the disc at 648 would
    // reach row 652 but stops at 649, so drawing ends between rows 649 and 650.
    draw_FillDisc(8, 660, 5, kSlot);
    EXPECT_EQ(tall.Count(), 0);
    draw_FillDisc(8, 648, 4, kSlot);
    for (auto [x, y] : tall.ChangedPixels()) EXPECT_TRUE(y >= 644 && y <= 649) << y;
    EXPECT_TRUE(tall.Changed(8, 649));
}

TEST_F(DrawLine, FarCirclesAreCheap) {
    Canvas cv(64, 48, 4);
    // Every circle here has its outline entirely off the 64 x 48 surface, and a negative radius is
    // passed as well; none may write outside the surface.
    draw_CircleMidpoint(32, 24, 1000000000, kSlot);
    draw_CircleMidpoint(INT32_MAX, INT32_MIN, INT32_MAX, kSlot);
    draw_FillDisc(32, 24, 1000000000, kSlot);
    draw_CircleMidpoint(32, 24, -5, kSlot);
    EXPECT_TRUE(cv.OutsideUntouched());
    // The huge disc covers the whole surface.
    EXPECT_EQ(cv.Count(), 64 * 48);
}

// ---------------------------------------------------------------------------
// Arcs.

TEST_F(DrawLine, ArcWrapRules) {
    Canvas cv(64, 48, 1);
    // Steps run 512 to a turn with 0 at the top, so an end before the start gains 512: 10 becomes
    // 522, an arc from 12 steps before the top to 10 steps after it.
    draw_ArcSegments(32, 24, 10, kSlot, 500, 10);  // the end becomes 522: across the top
    EXPECT_TRUE(cv.Changed(31, 15) && cv.Changed(32, 15) && cv.Changed(33, 15));
    EXPECT_FALSE(cv.Changed(32, 34));
    EXPECT_FALSE(cv.Changed(22, 24));
    for (auto [x, y] : cv.ChangedPixels()) EXPECT_LE(y, 16);
    cv.Clear();
    // An arc whose end equals its start, or lies exactly one turn past it, draws nothing.
    draw_ArcSegments(32, 24, 10, kSlot, 5, 5);
    draw_ArcSegments(32, 24, 10, kSlot, 5, 517);  // same step a turn later
    EXPECT_EQ(cv.Count(), 0);
    // A quarter from the right (step 128) down to the bottom (256), clockwise.
    draw_ArcSegments(32, 24, 10, kSlot, 128, 256);
    // With radius 10 the right end is at (42, 24) and the bottom at (32, 34).
    EXPECT_TRUE(cv.Changed(42, 24) && cv.Changed(32, 34));
    for (auto [x, y] : cv.ChangedPixels()) EXPECT_TRUE(x >= 32 && y >= 24) << x << "," << y;
}

// ---------------------------------------------------------------------------
// Brush lines.

TEST_F(DrawLine, BrushDotsAndDashes) {
    Canvas cv(64, 48, 1);
    // Width 3 on the 11 pixels from x 10 to 20 covers columns 9..21 (13) over rows 9..11.
    draw_BrushLine(10, 10, 20, 10, kSlot, 3, 1, DRAW_BRUSH_RESTART);
    EXPECT_EQ(cv.Count(), 3 * 13);  // a 3 x 3 square on every pixel
    EXPECT_TRUE(cv.Changed(9, 9) && cv.Changed(21, 11));

    // Lists the changed columns of one row, since each brush line below is on its own row.
    auto row = [&](int y) {
        std::vector<int> xs;
        for (int x = 0; x < 64; x++)
            if (cv.Changed(x, y)) xs.push_back(x);
        return xs;
    };
    // Spacing 4 with a restarted phase puts dots at 10, 14 and 18 out of 10..20.
    draw_BrushLine(10, 20, 20, 20, kSlot, 1, 4, DRAW_BRUSH_RESTART);
    EXPECT_EQ(row(20), (std::vector<int>{10, 14, 18}));
    // Dashed with spacing 3 alternates three pixels on and three off: 10..12 on, 13..15 off,
    // 16..18 on, 19 and 20 off.
    draw_BrushLine(10, 22, 20, 22, kSlot, 1, 3, DRAW_BRUSH_DASHED);
    EXPECT_EQ(row(22), (std::vector<int>{10, 11, 12, 16, 17, 18}));
    // The kept phase carries over from one line to the next: the first line
    // leaves it at 2 (last dot at 18, then 19 and 20), so the next dot comes
    // on the second pixel.
    draw_BrushLine(10, 24, 20, 24, kSlot, 1, 4, DRAW_BRUSH_RESTART);
    draw_BrushLine(30, 24, 40, 24, kSlot, 1, 4, DRAW_BRUSH_KEEP);
    EXPECT_EQ(row(24), (std::vector<int>{10, 14, 18, 31, 35, 39}));
}

TEST_F(DrawLine, BrushAtTheEdgeAndShaded) {
    std::vector<uint8_t> table(8192);
    for (int i = 0; i < 8192; i++) table[(size_t)i] = (uint8_t)(i >> 8);
    dsurf_Process.draw_Context.shadeTable = table.data();
    Canvas cv(32, 24, 1);
    cv.Clip(4, 4, 28, 20);
    // Width 7 reaches 3 pixels either side of a line running from one clip corner to the opposite
    // one, so the squares must be cut at every edge.
    draw_BrushLine(4, 4, 27, 19, kSlot, 7, 1, DRAW_BRUSH_RESTART);
    EXPECT_TRUE(cv.OutsideUntouched());
    cv.Clear();
    // The colour argument 17 is read as a shade level here.
    draw_BrushLine(8, 8, 12, 8, 17, 1, 1, DRAW_BRUSH_RESTART | DRAW_BRUSH_SHADED);
    EXPECT_EQ(cv.Get(10, 8), 2u);  // level 17 / 8
    Canvas c32(32, 24, 4);
    draw_BrushLine(8, 8, 12, 8, 17, 3, 1, DRAW_BRUSH_RESTART | DRAW_BRUSH_SHADED);
    // The test expects a shaded brush to draw nothing on a 32-bit surface.
    EXPECT_EQ(c32.Count(), 0);
}

// ---------------------------------------------------------------------------
// Vector shapes.

TEST_F(DrawLine, VectorShapes) {
    Canvas cv(64, 48, 2);
    // Each command is an operation followed by x, y and a last field left at 0, and the call's
    // offsets are added to x and y.
    const DrawShapeCommand square[] = {
        {DRAW_SHAPE_MOVE, 0, 0, 0}, {DRAW_SHAPE_LINE, 5, 0, 0}, {7, 30, 30, 0},
        {DRAW_SHAPE_LINE, 5, 5, 0}, {DRAW_SHAPE_END, 0, 0, 0},  {DRAW_SHAPE_LINE, 0, 30, 0},
    };
    draw_VectorShape(square, 10, 10, kSlot);
    // The 11 pixels are (10,10)-(15,10) and (15,10)-(15,15) sharing a corner: operation 7 neither
    // draws nor moves the pen, and the line after the end command is never drawn.
    EXPECT_EQ(cv.Count(), 11);
    EXPECT_TRUE(cv.Changed(15, 15) && !cv.Changed(40, 40) && !cv.Changed(10, 40));
    // A shape opening with a line starts from where the last one left the pen.
    const DrawShapeCommand tail[] = {{DRAW_SHAPE_LINE, 0, 0, 0}, {DRAW_SHAPE_END, 0, 0, 0}};
    // The previous shape left the pen at (15, 15), and this line to the offset point (15, 25)
    // draws the vertical between them.
    draw_VectorShape(tail, 15, 25, kSlot);
    EXPECT_TRUE(cv.Changed(15, 20) && cv.Changed(15, 25));
    cv.Clear();
    // Coordinates are scaled before the offset, so (5, 0) lands at (20, 10) and the right side
    // runs down column 20.
    draw_VectorShapeScaled(square, 10, 10, kSlot, 2.0f);
    EXPECT_TRUE(cv.Changed(20, 10) && cv.Changed(20, 20) && !cv.Changed(21, 10));

    // A list without an end is walked a bounded number of commands (the
    // buffer is exactly that long, so reading past it would be caught).
    std::vector<DrawShapeCommand> endless(DRAW_SHAPE_MAX_COMMANDS, DrawShapeCommand{DRAW_SHAPE_MOVE, 1, 1, 0});
    draw_VectorShape(endless.data(), 0, 0, kSlot);
    // A null list must also return without drawing.
    draw_VectorShape(nullptr, 0, 0, kSlot);
}

// ---------------------------------------------------------------------------
// Colour-slot entries and the 3D card.

struct CardCall {
    _HW3D_VERTEX a, b;
    uint32_t colour;
    int32_t mode, extra;
};
// A global holds the calls because the driver entry is a plain function pointer with no context;
// DrawCard's SetUp empties it.
std::vector<CardCall> g_cardCalls;

void RecordLine(const void* v1, const void* v2, uint32_t colour, int32_t mode, int32_t extra) {
    // Both vertices are copied by value, so each record keeps its own copy of the vertices.
    g_cardCalls.push_back({*(const _HW3D_VERTEX*)v1, *(const _HW3D_VERTEX*)v2, colour, mode, extra});
}

// A bound driver whose line entry records its calls.
class DrawCard : public DrawLine {
protected:
    // These members capture the driver descriptor and loaded flag before SetUp points the line
    // entry at RecordLine and the state at this fixture's own state, whose frameAccess the tests
    // turn on.
    const ScopedValue<_HW3D_DESCRIPTOR> keepDescriptor{hw3d_Process.hw3d_Descriptor};
    const ScopedValue<int32_t> keepLoaded{hw3d_Process.hw3d_Loaded};
    _HW3D_STATE state = {};
    void SetUp() override {
        DrawLine::SetUp();
        hw3d_Process.hw3d_Descriptor.line = RecordLine;
        hw3d_Process.hw3d_Descriptor.state = &state;
        hw3d_Process.hw3d_Loaded = 1;
        g_cardCalls.clear();
    }
};

TEST_F(DrawCard, SoftwareSurfaceDrawsItself) {
    Canvas cv(16, 16, 1);
    draw_Line(1, 1, 5, 1, kSlot);
    draw_Point(7, 7, kSlot);
    // Five pixels for the line from x 1 to 5 and one for the point; no call reaches the card
    // because the surface is not marked hw3d.
    EXPECT_EQ(cv.Count(), 6);
    EXPECT_TRUE(g_cardCalls.empty());
}

TEST_F(DrawCard, CardDrawsLinesPointsAndArcs) {
    Canvas cv(16, 16, 2);
    cv.desc.hw3d = 1;
    cv.desc.lockMask = 0;
    // Selected again after the hw3d mark and an empty lock mask are set, so lines, points and arcs
    // go to the card.
    draw_SelectSurface(&cv.desc);
    draw_Line(1, 2, 3, 4, kSlot);
    ASSERT_EQ(g_cardCalls.size(), 2u);
    const CardCall& l = g_cardCalls[0];
    // Vertex coordinates are in 128ths of a pixel: (1, 2) becomes (128, 256) and (3, 4) becomes
    // (384, 512).
    EXPECT_EQ(l.a.x, 128);
    EXPECT_EQ(l.a.y, 256);
    EXPECT_EQ(l.b.x, 384);
    EXPECT_EQ(l.b.y, 512);
    EXPECT_EQ(l.a.weight, 256);
    EXPECT_EQ(l.a.colour, 0xFF7F7F7Fu);
    // The colour sent is the slot's 32-bit value, even on this 16-bit surface.
    EXPECT_EQ(l.colour, 0x00332211u);  // red and blue exchanged
    EXPECT_EQ(l.mode, 4);
    EXPECT_EQ(l.extra, 0);
    const CardCall& p = g_cardCalls[1];  // the point up and left of the start
    // One pixel up and left of (1, 2) is (0, 1), or (0, 128) in 128ths; this second call also has
    // b.x equal to a.x and a vertex colour with no top byte.
    EXPECT_EQ(p.a.x, 0);
    EXPECT_EQ(p.a.y, 128);
    EXPECT_EQ(p.b.x, 0);
    EXPECT_EQ(p.a.colour, 0x7F7F7Fu);
    EXPECT_EQ(p.mode, 0x30000004);
    g_cardCalls.clear();
    draw_ArcSegments(8, 8, 5, kSlot, 0, 32);  // points at 0, 8, 16, 24, then the end
    // Five points on the arc make four segments, each sent as a card line, and nothing is drawn in
    // software.
    EXPECT_EQ(g_cardCalls.size(), 4u);
    EXPECT_EQ(g_cardCalls[0].mode, 4);
    EXPECT_EQ(g_cardCalls[0].a.colour, 0x7F7F7Fu);
    EXPECT_EQ(cv.Count(), 0);
}

TEST_F(DrawCard, SoftwareIntoTheCardsFrameOnlyWithAccess) {
    Canvas cv(16, 16, 2);
    cv.desc.hw3d = 1;
    // Lock bits for lines, points and arcs send those primitives to software drawing into the
    // card's frame.
    cv.desc.lockMask = DSURF_SOFT_LINES | DSURF_SOFT_POINTS | DSURF_SOFT_ARCS;
    draw_SelectSurface(&cv.desc);
    draw_Line(1, 1, 5, 1, kSlot);
    draw_Point(7, 7, kSlot);
    draw_ArcSegments(8, 8, 5, kSlot, 0, 64);
    // Without frame access nothing is drawn, either in software or on the card.
    EXPECT_EQ(cv.Count(), 0);
    state.frameAccess = 1;
    draw_Line(1, 1, 5, 1, kSlot);
    draw_Point(7, 7, kSlot);
    // With frameAccess set, the same five-pixel line and the point land in the frame.
    EXPECT_EQ(cv.Count(), 6);
    draw_ArcSegments(8, 8, 5, kSlot, 0, 64);
    EXPECT_GT(cv.Count(), 6);
    EXPECT_TRUE(g_cardCalls.empty());
}

// ---------------------------------------------------------------------------
// Mapped drawing space.

TEST_F(DrawLine, MappedCornersAndCentre) {
    // A quadrilateral that is no parallelogram: the bilinear term counts.
    draw_SetFloatClipWindow({10 * 128, 5 * 128}, {50 * 128, 9 * 128}, {60 * 128, 45 * 128}, {2 * 128, 30 * 128});
    float x, y;
    // Corners are in 128ths of a pixel and draw_MapPoint takes u and v in 16.16, so 65536 is the
    // far side.
    draw_MapPoint(&x, &y, 65536, 65536);
    // (1, 1) maps to the third corner, (60, 45).
    EXPECT_FLOAT_EQ(x, 60);
    EXPECT_FLOAT_EQ(y, 45);
    draw_MapPoint(&x, &y, 65536, 0);
    // (1, 0) gives the second corner's x, 50; (0, 1) below gives the fourth corner's y, 30.
    EXPECT_FLOAT_EQ(x, 50);
    draw_MapPoint(&x, &y, 0, 65536);
    EXPECT_FLOAT_EQ(y, 30);
    draw_MapPoint(&x, &y, 32768, 32768);  // the mean of the corners
    // (10 + 50 + 60 + 2) / 4 = 30.5 and (5 + 9 + 45 + 30) / 4 = 22.25.
    EXPECT_FLOAT_EQ(x, 30.5f);
    EXPECT_FLOAT_EQ(y, 22.25f);
}

TEST_F(DrawLine, MappedLinesClipToTheWindow) {
    Canvas cv(64, 64, 1);
    // The square on the surface's 64 x 64 pixels: 1024 units a pixel.
    draw_SetFloatClipWindow({0, 0}, {64 * 128, 0}, {64 * 128, 64 * 128}, {0, 64 * 128});
    // A line whose u stays below 0 is rejected with -1 and draws nothing.
    EXPECT_EQ(draw_ClipLineF(-65536, 10240, -1000, 10240, kSlot), -1);
    EXPECT_EQ(cv.Count(), 0);
    // A line crossing the whole window returns 0 and is cut to columns 0..63 of row 10 (10240 /
    // 1024).
    EXPECT_EQ(draw_ClipLineF(-65536, 10240, 200000, 10240, kSlot), 0);
    EXPECT_TRUE(cv.Changed(0, 10) && cv.Changed(63, 10));
    cv.Clear();
    // At 1024 units a pixel, u 8192 is pixel 8 and 32768 is pixel 32.
    draw_SetFloatScale(8192, 0, 32768, 65536);  // u from pixel 8 to pixel 32
    EXPECT_EQ(draw_ClipLineF(0, 20480, 65536, 20480, kSlot), 0);
    // Pixels 8 through 32 inclusive make 25.
    EXPECT_EQ(cv.Count(), 25);
    EXPECT_TRUE(cv.Changed(8, 20) && cv.Changed(32, 20) && !cv.Changed(33, 20));
    float a = 0, b = 0, c = 70000, d = 70000;
    // The diagonal from (0, 0) to (70000, 70000) is cut to the u range, and since v equals u along
    // it, v ends at the same bounds.
    EXPECT_EQ(draw_ClipMappedLine(&a, &b, &c, &d), 0);
    EXPECT_FLOAT_EQ(a, 8192);
    EXPECT_FLOAT_EQ(b, 8192);
    EXPECT_FLOAT_EQ(c, 32768);
    EXPECT_FLOAT_EQ(d, 32768);
    // Setting the corners again opens the window to the whole square.
    draw_SetFloatClipWindow({0, 0}, {64 * 128, 0}, {64 * 128, 64 * 128}, {0, 64 * 128});
    cv.Clear();
    // Centre 32768 is pixel 32 and radius 16384 is 16 pixels, so (x-32)^2 + (y-32)^2 stays near
    // 256.
    draw_Circle(32768, 32768, 16384, kSlot);  // radius 16 pixels
    EXPECT_TRUE(cv.Changed(32, 48) && cv.Changed(48, 32));
    for (auto [x, y] : cv.ChangedPixels()) EXPECT_NEAR((x - 32) * (x - 32) + (y - 32) * (y - 32), 256, 40);
    cv.Clear();
    // Steps 128 to 256 run clockwise from the right of the circle to its bottom.
    draw_Arc(32768, 32768, 16384, kSlot, 128, 256);  // right to bottom
    for (auto [x, y] : cv.ChangedPixels()) EXPECT_TRUE(x >= 32 && y >= 32);
    EXPECT_TRUE(cv.Changed(48, 32));
    cv.Clear();
    // A width-3 brush across row 20 covers rows 19..21 over all 64 columns.
    EXPECT_EQ(draw_ClipShapeLine(0, 20480, 65536, 20480, kSlot, 3, 1, DRAW_BRUSH_RESTART), 0);
    EXPECT_EQ(cv.Count(), 3 * 64);  // squares cut at both ends
}

// ---------------------------------------------------------------------------
// Line records.

// The mapped space of the recorded picture: a window that is no
// parallelogram.
void RecordedSpace(void) {
    // Corners are in 128ths of a pixel; the fourth corner's y, 40, is what "another window" below
    // changes to 41.
    draw_SetFloatClipWindow({4 * 128, 3 * 128}, {60 * 128, 6 * 128}, {58 * 128, 44 * 128}, {2 * 128, 40 * 128});
}
// Mapped lines, a circle and stroke text in two colours, cut by the clip
// rectangle.
void RecordedPicture(void) {
    // Starts left of the window and runs past its far corner, so it must be clipped; the circle
    // uses a second slot, kSlot + 1.
    draw_ClipLineF(-8000, 1000, 70000, 60000, kSlot);
    draw_Circle(30000, 30000, 20000, kSlot + 1);
    font_SetStrokeRotation(0, 1200, 1200, 0);
    font_DrawStrokeTextC("R2", 16000, 50000, kSlot, 0);
}

TEST_F(DrawLine, ARecordPlaysBackWhatWasDrawnOverAnyPicture) {
    for (int bpp : {1, 2, 4}) {
        SCOPED_TRACE(bpp * 8);
        // The second slot gets its own values, so the picture's two colours differ at every depth.
        SetSlot(kSlot + 1, 0x21, 0x4321, 0x00445566);
        Canvas drawn(64, 48, bpp), played(64, 48, bpp);
        drawn.Clip(6, 5, 58, 40);
        DrawLineRecord record;
        RecordedSpace();
        draw_LineRecordOpen(&record);
        RecordedPicture();
        draw_LineRecordClose();
        ASSERT_TRUE(record.usable);
        ASSERT_GT(drawn.Count(), 60);
        // The context as recording left it, which playback must restore.
        const DrawContext after = dsurf_Process.draw_Context;
        // Another picture under it, the context's words elsewhere.
        for (int y = 0; y < 48; y++)
            for (int x = 0; x < 64; x++) played.Set(x, y, (uint32_t)(x * 7 + y));
        const std::vector<uint8_t> picture = played.mem;
        // The same clip as when drawn, since a record plays only under the clip it was made with.
        played.Clip(6, 5, 58, 40);
        RecordedPicture();
        // The picture drawn directly over the background is the result that playback must match.
        const std::vector<uint8_t> expected = played.mem;
        // The background is put back before playback, which must then write exactly what direct
        // drawing wrote.
        std::copy(picture.begin(), picture.end(), played.mem.begin());
        // The colour words are spoiled, so the checks below show that playback sets them.
        dsurf_Process.draw_Context.colourSlot = 9;
        dsurf_Process.draw_Context.lastColour16 = 9;
        dsurf_Process.draw_Context.lastColour32 = 9;
        EXPECT_TRUE(draw_LineRecordPlay(record));
        EXPECT_EQ(played.mem, expected);
        EXPECT_EQ(dsurf_Process.draw_Context.colourSlot, after.colourSlot);
        EXPECT_EQ(dsurf_Process.draw_Context.lastColour16, after.lastColour16);
        EXPECT_EQ(dsurf_Process.draw_Context.lastColour32, after.lastColour32);
    }
}

TEST_F(DrawLine, ARecordPlaysOnlyWhereAndAsItWasDrawn) {
    // Each case either does something during recording that must make the record unusable, or
    // changes one condition after a successful play so that the next play must refuse.
    const struct {
        const char* what;
        std::function<void(Canvas&)> whileOpen;  // drawn while recording
        std::function<void(Canvas&)> beforePlay;
    } cases[] = {
        {"another clip rectangle", nullptr, [](Canvas& c) { c.Clip(0, 0, 60, 40); }},
        {"another surface size", nullptr,
         [](Canvas& c) {
             c.desc.width = 50;
             draw_SelectSurface(&c.desc);
         }},
        {"another depth", nullptr,
         [](Canvas& c) {
             c.desc.bytesPerPixel = 1;
             draw_SelectSurface(&c.desc);
         }},
        {"another window", nullptr,
         [](Canvas&) { draw_SetFloatClipWindow({4 * 128, 3 * 128}, {60 * 128, 6 * 128}, {58 * 128, 44 * 128}, {2 * 128, 41 * 128}); }},
        {"a line shade pending", nullptr, [](Canvas&) { dsurf_Process.draw_Context.lineShade = 1; }},
        {"a shaded line recorded",
         [](Canvas&) {
             // Static so the table outlives the lambda; the context keeps only the pointer until
             // the loop clears it.
             static uint8_t table[32 * 256];
             dsurf_Process.draw_Context.shadeTable = table;
             dsurf_Process.draw_Context.lineShade = 1;
             draw_ClipLine(1, 1, 9, 9);
         },
         nullptr},
        {"a circle recorded", [](Canvas&) { draw_CircleMidpoint(20, 20, 5, kSlot); }, nullptr},
        {"a rectangle recorded", [](Canvas&) { draw_FillRectUnclipped(1, 1, 3, 3); }, nullptr},
        {"the space changed while recording", [](Canvas&) { RecordedSpace(); }, nullptr},
        {"a line for the card recorded",
         [](Canvas& c) {
             c.desc.hw3d = 1;
             c.desc.lockMask = 0;
             draw_SelectSurface(&c.desc);
             draw_Line(1, 1, 5, 5, kSlot);
             c.desc.hw3d = 0;
             draw_SelectSurface(&c.desc);
         },
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases set the line shade and the shade table, so both are reset before and after each
        // one.
        dsurf_Process.draw_Context.lineShade = 0;
        Canvas cv(64, 48, 2);
        DrawLineRecord record;
        RecordedSpace();
        draw_LineRecordOpen(&record);
        RecordedPicture();
        if (c.whileOpen) c.whileOpen(cv);
        draw_LineRecordClose();
        // A record stays usable only when nothing was drawn besides the picture.
        EXPECT_EQ(record.usable, c.whileOpen == nullptr);
        if (c.beforePlay) {
            cv.Clear();
            // The record plays once before the change, so the refusal below comes from the change
            // alone.
            EXPECT_TRUE(draw_LineRecordPlay(record));
            c.beforePlay(cv);
        }
        cv.Clear();
        // Play must refuse and leave the cleared canvas with no pixel changed.
        EXPECT_FALSE(draw_LineRecordPlay(record));
        EXPECT_EQ(cv.Count(), 0);
        dsurf_Process.draw_Context.lineShade = 0;
        dsurf_Process.draw_Context.shadeTable = nullptr;
    }
}

}  // namespace
