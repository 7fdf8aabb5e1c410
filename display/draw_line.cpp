// Lines, points, circles and arcs on the current surface.
#include "display/draw_line.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/life.h"
#include "display/draw_local.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "display/stroke.h"

namespace {

// The line record open, if any.
DrawLineRecord* g_record = nullptr;

// Something drawn that the open record cannot play back.
inline void RecordSpoil(void) {
    if (g_record) g_record->usable = false;
}

// ---------------------------------------------------------------------------
// Clipping and stepping.

// The other coordinate where the line from the inside end (ao, bo) to the
// outside end (at, bt) meets a = bound; ao != at since only one end is
// beyond the bound. The product needs more than 64 bits for far-off ends.
int32_t Cut(int64_t ao, int64_t bo, int64_t at, int64_t bt, int64_t bound) {
    // Worked example: inside end (0, 0), outside end (10, 20), bound 5. num = (0 - 5) * (0 - 20) =
    // 100, divided by (0 - 10) gives -10, so the result is 0 - (-10) = 10, the y where x = 5. The
    // division truncates toward zero.
    __int128 num = (__int128)(ao - bound) * (bo - bt);
    return (int32_t)(bo - (int64_t)(num / (ao - at)));
}

// Moves the ends onto the clip box (tests in the order x1, x2, y1, y2, each
// against its low then high bound); false when the line lies wholly outside.
bool ClipEnds(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, const DrawClipBox& c) {
    // The clip box's x2 and y2 are exclusive, so the last writable column and row are one less.
    const int32_t left = c.x1, right = c.x2 - 1, top = c.y1, bottom = c.y2 - 1;
    // Each end is tested in turn. A line with both ends past the same bound is rejected at once.
    // Otherwise the outside end slides along the line to the bound and keeps the other coordinate
    // from Cut. A moved end may still be outside on the other axis; the later tests handle that.
    if (x1 < left) {
        if (x2 < left) return false;
        y1 = Cut(x2, y2, x1, y1, left);
        x1 = left;
    }
    if (x1 > right) {
        if (x2 > right) return false;
        y1 = Cut(x2, y2, x1, y1, right);
        x1 = right;
    }
    // These tests see x1 as already moved, so the cut for x2 is taken from the clipped first end.
    if (x2 < left) {
        if (x1 < left) return false;
        y2 = Cut(x1, y1, x2, y2, left);
        x2 = left;
    }
    if (x2 > right) {
        if (x1 > right) return false;
        y2 = Cut(x1, y1, x2, y2, right);
        x2 = right;
    }
    // The y passes swap the roles in Cut (y as the clipped coordinate, x as the other one). They
    // work on ends already brought inside in x.
    if (y1 < top) {
        if (y2 < top) return false;
        x1 = Cut(y2, x2, y1, x1, top);
        y1 = top;
    }
    if (y1 > bottom) {
        if (y2 > bottom) return false;
        x1 = Cut(y2, x2, y1, x1, bottom);
        y1 = bottom;
    }
    if (y2 < top) {
        if (y1 < top) return false;
        x2 = Cut(y1, x1, y2, x2, top);
        y2 = top;
    }
    if (y2 > bottom) {
        if (y1 > bottom) return false;
        x2 = Cut(y1, x1, y2, x2, bottom);
        y2 = bottom;
    }
    // Each cut lies between the two ends, so this holds; kept as the last
    // word on what may be written.
    return x1 >= left && x1 <= right && x2 >= left && x2 <= right && y1 >= top && y1 <= bottom && y2 >= top &&
           y2 <= bottom;
}

// Writes the low Bytes bytes of v at p.
template <int Bytes>
inline void Put(uint8_t* p, uint32_t v) {
    if constexpr (Bytes == 1) *p = (uint8_t)v;
    else if constexpr (Bytes == 2) draw_Store16(p, (uint16_t)v);
    else draw_Store32(p, v);
}

// Bresenham from (x1, y1) to (x2, y2), both drawn, ends inside the surface:
// one pixel pointer moved by precomputed major and minor steps.
template <int Bytes, typename Plot>
void StepLine(const _DRAW_SURFACE& s, int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plot plot) {
    // Lines with dx <= dy, diagonals included, step by rows. The ends are swapped so the walk
    // always runs toward increasing y (y-major) or increasing x (x-major). That keeps majorStep
    // positive; only the minor step carries a sign.
    int32_t dx = x2 >= x1 ? x2 - x1 : x1 - x2;
    int32_t dy = y2 >= y1 ? y2 - y1 : y1 - y2;
    const intptr_t row = s.bytesPerRow;
    intptr_t majorStep, minorStep;
    int32_t major, minor;
    if (dx <= dy) {
        if (y1 >= y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        major = dy;
        minor = dx;
        majorStep = row;
        minorStep = x2 >= x1 ? Bytes : -Bytes;
    } else {
        if (x1 >= x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        major = dx;
        minor = dy;
        majorStep = Bytes;
        minorStep = y2 >= y1 ? row : -row;
    }
    uint8_t* p = draw_PixelAt(s, x1, y1);
    // count starts at major, so major + 1 pixels are plotted, both ends included.
    int32_t count = major;
    // Starting the error at half of major centres the minor steps. Trace for (0,0)-(4,2): the
    // pixels are (0,0), (1,0), (2,1), (3,1), (4,2).
    int32_t error = major >> 1;
    for (;;) {
        plot(p);
        if (--count < 0) break;
        p += majorStep;
        error -= minor;
        if (error < 0) {
            p += minorStep;
            error += major;
        }
    }
}

// The same walk by coordinates, for the brush lines.
template <typename Visit>
void WalkLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Visit visit) {
    // This is the same choice of major axis and the same swap as StepLine, so a brush line visits
    // the pixels a plain line would light. The differences are taken in 64 bits so that ends at
    // opposite extremes of int32 do not overflow.
    int64_t dx = x2 >= x1 ? (int64_t)x2 - x1 : (int64_t)x1 - x2;
    int64_t dy = y2 >= y1 ? (int64_t)y2 - y1 : (int64_t)y1 - y2;
    int64_t x, y, major, minor, ax, ay, bx, by;  // major step (ax, ay), minor step (bx, by)
    if (dx <= dy) {
        if (y1 >= y2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        major = dy, minor = dx, ax = 0, ay = 1, bx = x2 >= x1 ? 1 : -1, by = 0;
    } else {
        if (x1 >= x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        major = dx, minor = dy, ax = 1, ay = 0, bx = 0, by = y2 >= y1 ? 1 : -1;
    }
    x = x1, y = y1;
    int64_t count = major, error = major >> 1;
    for (;;) {
        visit((int32_t)x, (int32_t)y);
        if (--count < 0) break;
        x += ax, y += ay;
        error -= minor;
        if (error < 0) {
            x += bx, y += by;
            error += major;
        }
    }
}

// Draws a line already clipped to the surface, solid in the slot's colour or
// shaded at the slot number's level; one loop per depth and kind.
void DrawClipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool shaded, int32_t slot) {
    // An open record gets the unshaded line with its pixel value at the current depth, before
    // drawing. A shaded line spoils the record instead. The level is the slot's low five bits:
    // slot 37 gives level 5.
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const DrawColourSlot& c = draw_Slot(slot);
    const int32_t level = slot & 31;
    if (g_record) {
        if (shaded) RecordSpoil();
        else g_record->lines.push_back({x1, y1, x2, y2, draw_SlotPixel(slot, s.bytesPerPixel)});
    }
    // Depths other than 1, 2 and 4 bytes draw nothing.
    switch (s.bytesPerPixel) {
    case 1:
        if (shaded) {
            // 8-bit shading needs the context's shade table; without it the line is skipped.
            const uint8_t* t = dsurf_Process.draw_Context.shadeTable;
            if (!t) return;
            StepLine<1>(s, x1, y1, x2, y2, [t, level](uint8_t* p) { *p = draw_Shade8(t, level, *p); });
        } else {
            const uint8_t v = c.index;
            StepLine<1>(s, x1, y1, x2, y2, [v](uint8_t* p) { *p = v; });
        }
        break;
    case 2:
        if (shaded) {
            StepLine<2>(s, x1, y1, x2, y2,
                        [level](uint8_t* p) { draw_Store16(p, draw_Shade16(level, draw_Load16(p))); });
        } else {
            const uint16_t v = c.value16;
            // The last solid colour is kept in the draw context. draw_LineRecordClose copies it
            // into the record, and playback restores it.
            dsurf_Process.draw_Context.lastColour16 = v;
            StepLine<2>(s, x1, y1, x2, y2, [v](uint8_t* p) { draw_Store16(p, v); });
        }
        break;
    case 4:
        if (shaded) {
            // The level becomes a factor for draw_Scale32: level 31 gives 496.
            const uint32_t factor = (uint32_t)level * 16;
            StepLine<4>(s, x1, y1, x2, y2,
                        [factor](uint8_t* p) { draw_Store32(p, draw_Scale32(draw_Load32(p), factor)); });
        } else {
            const uint32_t v = c.value32;
            dsurf_Process.draw_Context.lastColour32 = v;
            StepLine<4>(s, x1, y1, x2, y2, [v](uint8_t* p) { draw_Store32(p, v); });
        }
        break;
    }
}

// ---------------------------------------------------------------------------
// Rectangles on the current surface.

// Corners inclusive, cut to the clip box.
bool CutToBox(int64_t& x1, int64_t& y1, int64_t& x2, int64_t& y2, const DrawClipBox& b) {
    // Cuts inclusive corners to the box, whose x2/y2 are exclusive. It returns false when nothing
    // is left, for example when x1 lies right of the box.
    if (x1 < b.x1) x1 = b.x1;
    if (y1 < b.y1) y1 = b.y1;
    if (x2 > b.x2 - 1) x2 = b.x2 - 1;
    if (y2 > b.y2 - 1) y2 = b.y2 - 1;
    return x1 <= x2 && y1 <= y2;
}

// Corners are inclusive and held in 64 bits, so brush corners such as x - w/2 cannot overflow.
// Every fill spoils an open record.
void FillCurrent(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t value) {
    RecordSpoil();
    DrawClipBox b;
    if (!draw_CurrentBox(&b) || !CutToBox(x1, y1, x2, y2, b)) return;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    draw_FillRows(draw_PixelAt(s, (int32_t)x1, (int32_t)y1), s.bytesPerRow, s.bytesPerPixel, (int32_t)(x2 - x1 + 1),
                  (int32_t)(y2 - y1 + 1), value);
}

// Like a solid line, this also updates lastColour16 or lastColour32 for the surface's depth.
uint32_t CurrentSlotPixel() {
    const int32_t slot = dsurf_Process.draw_Context.colourSlot;
    const int32_t bpp = dsurf_Process.draw_CurrentSurface.bytesPerPixel;
    uint32_t v = draw_SlotPixel(slot, bpp);
    if (bpp == 2) dsurf_Process.draw_Context.lastColour16 = (uint16_t)v;
    if (bpp == 4) dsurf_Process.draw_Context.lastColour32 = v;
    return v;
}

// ---------------------------------------------------------------------------
// Circles.

// Midpoint walk: visit(x, y) gets the offsets of each step's eight points.
// The walk stops early once x has passed `reach`: from there every point
// lies farther than reach from the centre on both axes.
template <typename Eight>
void MidpointWalk(int64_t r, int64_t reach, Eight eight) {
    // d is the midpoint decision value. Trace for r = 3: (0,3) with d = -2, then d becomes 1 and
    // the walk visits (1,3), then d becomes 2, y becomes 2 and it visits (2,2). The loop test
    // comes before the step, so one more step visits (3,1), whose mirrored points repeat ones
    // already plotted.
    int64_t x = 0, y = r, d = 1 - r;
    eight(x, y);
    while (y >= x) {
        if (d < 0) {
            d += 2 * x + 3;
        } else {
            d += 2 * (x - y) + 5;
            y -= 1;
        }
        x += 1;
        // A radius of 0 steps to y = -1: its circle is the centre alone.
        if (y < 0 || x > reach + 1) return;
        eight(x, y);
    }
}

// Gives the larger distance from the centre to either bound. With centre 10 and bounds 0 and 640
// the result is 630.
int64_t Reach(int64_t centre, int64_t low, int64_t high) {
    int64_t a = centre - low, b = high - centre;
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    return a > b ? a : b;
}

template <int Bytes>
void CircleT(const DrawClipBox& b, int64_t cx, int64_t cy, int64_t r, uint32_t v) {
    RecordSpoil();
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    // The walk covers the whole circle, so each point is tested against the clip box before it is
    // written.
    auto plot = [&](int64_t x, int64_t y) {
        if (x >= b.x1 && x < b.x2 && y >= b.y1 && y < b.y2) Put<Bytes>(draw_PixelAt(s, (int32_t)x, (int32_t)y), v);
    };
    // The walk is cut short by the larger of the two axis reaches, so no point that could fall
    // inside the box is skipped.
    int64_t reachX = Reach(cx, b.x1, b.x2), reachY = Reach(cy, b.y1, b.y2);
    MidpointWalk(r, reachX > reachY ? reachX : reachY, [&](int64_t x, int64_t y) {
        plot(cx + x, cy + y);
        plot(cx - x, cy + y);
        plot(cx + x, cy - y);
        plot(cx - x, cy - y);
        plot(cx + y, cy + x);
        plot(cx - y, cy + x);
        plot(cx + y, cy - x);
        plot(cx - y, cy - x);
    });
}

// These hold the leftmost and rightmost x of the disc on each row, indexed by absolute surface
// row. -1 means the row has no point yet. Because of this indexing, discs are drawn only on rows
// below DRAW_DISC_ROWS.
int32_t g_discLeft[DRAW_DISC_ROWS];
int32_t g_discRight[DRAW_DISC_ROWS];

// ---------------------------------------------------------------------------
// Brush lines.

struct BrushState {
    // width is the side of the square stamp. spacing is the pixel interval between stamps
    // (plotted) or the dash length (dashed). mode holds the DRAW_BRUSH flags. phase is the
    // countdown to the next stamp and carries across lines with DRAW_BRUSH_KEEP. slot is the
    // colour slot or shade source.
    int32_t width, spacing, mode, phase, slot;
};
BrushState g_brush = {1, 1, 0, 1, 0};
LIFE_OBJECT(LIFE_PROCESS, g_brush)

void Brush(int32_t x, int32_t y) {
    // The stamp is a width-by-width square placed around (x, y), with even widths reaching one
    // more pixel right and down. For example width 4 at x = 10 covers columns 8 to 11. A width of
    // 0 or less stamps nothing.
    const int32_t w = g_brush.width;
    if (w <= 0) return;
    int64_t x1 = (int64_t)x - (w >> 1), y1 = (int64_t)y - (w >> 1);
    int64_t x2 = x1 + w - 1, y2 = y1 + w - 1;
    RecordSpoil();
    // Solid stamps fill with the slot's colour. Shaded stamps use slot >> 3 as the level (slot 40
    // gives level 5) and are skipped on 32-bit surfaces.
    if (!(g_brush.mode & DRAW_BRUSH_SHADED)) {
        FillCurrent(x1, y1, x2, y2, draw_SlotPixel(g_brush.slot, dsurf_Process.draw_CurrentSurface.bytesPerPixel));
        return;
    }
    DrawClipBox b;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    if (s.bytesPerPixel == 4 || !draw_CurrentBox(&b) || !CutToBox(x1, y1, x2, y2, b)) return;
    draw_ShadeRows(draw_PixelAt(s, (int32_t)x1, (int32_t)y1), s.bytesPerRow, s.bytesPerPixel, (int32_t)(x2 - x1 + 1),
                   (int32_t)(y2 - y1 + 1), g_brush.slot >> 3, 0);
}

// ---------------------------------------------------------------------------
// Vector shapes.

int32_t g_penX, g_penY;

// A float truncated toward zero, kept within reach of 64-bit sums; NaN is 0.
int64_t TruncFloat(double v) {
    // Only NaN fails v == v. The ±4e12 bound keeps later additions of int32 coordinates far inside
    // int64.
    if (!(v == v)) return 0;
    if (v > 4.0e12) return (int64_t)4.0e12;
    if (v < -4.0e12) return (int64_t)-4.0e12;
    return (int64_t)v;
}

// Commands are read until DRAW_SHAPE_END or DRAW_SHAPE_MAX_COMMANDS, and ops other than move and
// line are skipped. Every offset is taken from the shape origin (x, y), not from the previous
// point. The pen lives in g_penX/g_penY across calls, so a shape that opens with a line draws it
// from wherever the last shape ended.
void WalkShape(const DrawShapeCommand* commands, int32_t x, int32_t y, int32_t slot, bool scaled, float scale) {
    if (!commands) return;
    for (int32_t i = 0; i < DRAW_SHAPE_MAX_COMMANDS; i++) {
        const DrawShapeCommand& c = commands[i];
        if (c.op == DRAW_SHAPE_END) return;
        if (c.op != DRAW_SHAPE_MOVE && c.op != DRAW_SHAPE_LINE) continue;
        // The scale is applied in double and truncated toward zero, so offset 3 at scale 0.5 gives
        // 1.
        int64_t dx = scaled ? TruncFloat((double)c.dx * scale) : c.dx;
        int64_t dy = scaled ? TruncFloat((double)c.dy * scale) : c.dy;
        int32_t nx = draw_Sat32(x + dx), ny = draw_Sat32(y + dy);
        if (c.op == DRAW_SHAPE_LINE) draw_ClipLineC(g_penX, g_penY, nx, ny, slot);
        g_penX = nx;
        g_penY = ny;
    }
}

// ---------------------------------------------------------------------------
// The 3D card.

uint32_t RedBlueSwapped(uint32_t c) { return (c & 0x00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16); }

// Screen coordinates are shifted left 7 bits, which is ×128 (3 becomes 384), the same factor
// draw_MapPoint divides by. The shift is done unsigned so negative coordinates shift without
// signed overflow.
_HW3D_VERTEX CardVertex(int32_t x, int32_t y, uint32_t colour) {
    _HW3D_VERTEX v = {};
    v.x = (int32_t)((uint32_t)x << 7);
    v.y = (int32_t)((uint32_t)y << 7);
    v.weight = 256;
    v.colour = colour;
    return v;
}

// Nothing is drawn when the driver has no line entry. The slot's 32-bit colour is passed with red
// and blue exchanged, so 0x00112233 becomes 0x00332211.
void CardLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t vertexColour, int32_t slot, int32_t mode) {
    RecordSpoil();
    if (!hw3d_Process.hw3d_Descriptor.line) return;
    _HW3D_VERTEX a = CardVertex(x1, y1, vertexColour), b = CardVertex(x2, y2, vertexColour);
    hw3d_Process.hw3d_Descriptor.line(&a, &b, RedBlueSwapped(draw_Slot(slot).value32), mode, 0);
}

// Whether the card draws this primitive itself (its flag bit clear on a
// card surface).
bool CardDraws(int32_t bit) {
    // This is true only on a card surface whose lockMask leaves this primitive's bit clear.
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    return s.hw3d && !(s.lockMask & bit);
}

// Whether software may draw it: always off the card, into the card's frame
// only while the driver grants access.
bool SoftwareMay(void) {
    // A refusal also spoils an open record, since the primitive then goes undrawn.
    if (!dsurf_Process.draw_CurrentSurface.hw3d || hw3d_FrameAccess()) return true;
    RecordSpoil();
    return false;
}

// ---------------------------------------------------------------------------
// Arcs.

int32_t ArcOffset(int32_t r, int32_t index) {
    // The sine table has 512 steps per turn, with the cosine read 128 entries on. Callers
    // therefore index up to 639 (ArcWalk) or 640 (draw_Circle).
    float v = (float)r * dsurf_Process.draw_SineTable[index];
    return draw_Sat32(TruncFloat(v));
}

// Points at start, start + 8, ... below end, and the end itself, each
// joined to the one before by segment(x1, y1, x2, y2).
template <typename Segment>
void ArcWalk(int32_t cx, int32_t cy, int32_t r, int32_t startStep, int32_t endStep, Segment segment) {
    // Steps wrap at 512, and an end before the start is moved one turn on. Start 500 and end 20
    // give end 532 and points at 500, 508, 516, 524 and 532. Equal steps, including 0 and 512,
    // draw nothing, so a full turn cannot be drawn through ArcWalk.
    int32_t start = startStep & 511, end = endStep & 511;
    if (end < start) end += 512;
    if (start == end) return;
    // The y offset is subtracted, so increasing steps turn the arc upward on screen from the
    // positive x axis.
    auto point = [&](int32_t step, int32_t* x, int32_t* y) {
        int32_t i = step & 511;
        *x = draw_Sat32((int64_t)cx + ArcOffset(r, i));
        *y = draw_Sat32((int64_t)cy - ArcOffset(r, i + 128));
    };
    int32_t px, py, x, y;
    point(start, &px, &py);
    for (int32_t step = start + 8; step < end; step += 8) {
        point(step, &x, &y);
        segment(px, py, x, y);
        px = x, py = y;
    }
    point(end, &x, &y);
    segment(px, py, x, y);
}

// ---------------------------------------------------------------------------
// Mapped drawing space.

struct MapState {
    // These fields map the unit square bilinearly onto the four corners set by
    // draw_SetFloatClipWindow. uMin to vMax is the clip rectangle in u, v units, where 65536 spans
    // one side.
    float p0x, p0y;  // P0
    float ax, ay;    // P1 - P0
    float bx, by;    // P3 - P0
    float cx, cy;    // P2 - P3 - P1 + P0
    float uMin, vMin, uMax, vMax;
};
// All corners start at zero, so every mapped point lands on the origin until a window is set.
MapState g_map = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 65536, 65536};
LIFE_OBJECT(LIFE_PROCESS, g_map)

// Mapped and truncated end points; false when they are not numbers a
// line can take.
bool MapEnds(float ua, float va, float ub, float vb, int32_t out[4]) {
    // Any infinite or NaN coordinate rejects the whole line, so no partial end is passed to a line
    // routine.
    float p[4];
    draw_MapPoint(&p[0], &p[1], ua, va);
    draw_MapPoint(&p[2], &p[3], ub, vb);
    for (int i = 0; i < 4; i++) {
        if (!std::isfinite(p[i])) return false;
        out[i] = draw_Sat32(TruncFloat(p[i]));
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Current-surface primitives.

void draw_ClipLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // lineShade lasts for one line only. It is read and cleared before clipping, so even a line
    // wholly outside the box uses it up.
    const bool shaded = dsurf_Process.draw_Context.lineShade != 0;
    dsurf_Process.draw_Context.lineShade = 0;
    DrawClipBox box;
    if (!draw_CurrentBox(&box) || !ClipEnds(x1, y1, x2, y2, box)) return;
    DrawClipped(x1, y1, x2, y2, shaded, dsurf_Process.draw_Context.colourSlot);
}

void draw_ClipLineC(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t slot) {
    // The slot is stored in the context as a byte (slot 260 becomes 4) and stays there for later
    // lines, outlines and fills.
    dsurf_Process.draw_Context.colourSlot = (uint8_t)slot;
    draw_ClipLine(x1, y1, x2, y2);
}

// Writes a single byte at the pixel's address, whatever the surface depth.
void draw_PlotPixelClipped(int32_t x, int32_t y, int32_t value) {
    RecordSpoil();
    DrawClipBox b;
    if (!draw_CurrentBox(&b) || x < b.x1 || x >= b.x2 || y < b.y1 || y >= b.y2) return;
    *draw_PixelAt(dsurf_Process.draw_CurrentSurface, x, y) = (uint8_t)value;
}

// Corners are inclusive and may come in either order. The four one-pixel-wide fills overlap at the
// corners, and each is still cut to the clip box by FillCurrent.
void draw_RectOutline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!dsurf_Process.draw_CurrentSurface.base || !draw_SurfaceUsable(dsurf_Process.draw_CurrentSurface)) return;
    const uint32_t v = CurrentSlotPixel();
    FillCurrent(x1, y1, x2, y1, v);
    FillCurrent(x1, y2, x2, y2, v);
    FillCurrent(x1, y1, x1, y2, v);
    FillCurrent(x2, y1, x2, y2, v);
}

// FillCurrent still cuts the rectangle to the clip box.
void draw_FillRectUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (!dsurf_Process.draw_CurrentSurface.base || !draw_SurfaceUsable(dsurf_Process.draw_CurrentSurface)) return;
    FillCurrent(x1, y1, x2, y2, CurrentSlotPixel());
}

// A circle whose bounding square misses the clip box is rejected before any walk. A negative
// radius is measured by its magnitude here.
void draw_CircleMidpoint(int32_t cx, int32_t cy, int32_t r, int32_t slot) {
    DrawClipBox b;
    if (!draw_CurrentBox(&b)) return;
    const int64_t ar = r < 0 ? -(int64_t)r : r;
    if ((int64_t)cx + ar < b.x1 || (int64_t)cx - ar >= b.x2 || (int64_t)cy + ar < b.y1 || (int64_t)cy - ar >= b.y2)
        return;
    const int32_t bpp = dsurf_Process.draw_CurrentSurface.bytesPerPixel;
    const uint32_t v = draw_SlotPixel(slot, bpp);
    if (bpp == 1) CircleT<1>(b, cx, cy, r, v);
    else if (bpp == 2) CircleT<2>(b, cx, cy, r, v);
    else CircleT<4>(b, cx, cy, r, v);
}

void draw_CircleMidpointC(int32_t cx, int32_t cy, int32_t r, int32_t slot) { draw_CircleMidpoint(cx, cy, r, slot); }

// Rows are limited to the clip box and to DRAW_DISC_ROWS before the span tables are touched. A
// radius below zero leaves top above bottom and draws nothing.
void draw_FillDisc(int32_t cx, int32_t cy, int32_t r, int32_t slot) {
    RecordSpoil();
    DrawClipBox b;
    if (!draw_CurrentBox(&b)) return;
    int64_t top = (int64_t)cy - r, bottom = (int64_t)cy + r;
    if (top < b.y1) top = b.y1;
    if (bottom > b.y2 - 1) bottom = b.y2 - 1;
    if (bottom > DRAW_DISC_ROWS - 1) bottom = DRAW_DISC_ROWS - 1;
    if (top > bottom) return;
    // Only the rows about to be filled are reset, so the tables need no clearing between discs.
    for (int64_t row = top; row <= bottom; row++) g_discLeft[row] = g_discRight[row] = -1;
    // Points left or right of the clip box count at its edge, so that a disc
    // crossing a side still fills the rows inside.
    auto record = [&](int64_t x, int64_t y) {
        if (y < top || y > bottom) return;
        // The right edge clamps to the exclusive b.x2 because a span's right end is itself
        // exclusive.
        int32_t px = (int32_t)(x < b.x1 ? b.x1 : x > b.x2 ? b.x2 : x);
        int32_t& left = g_discLeft[y];
        int32_t& right = g_discRight[y];
        if (left < 0) {
            left = right = px;
        } else {
            if (px < left) left = px;
            if (px > right) right = px;
        }
    };
    // The reach is measured only over the rows kept, since columns outside the box are clamped
    // rather than dropped.
    MidpointWalk(r, Reach(cy, top, bottom), [&](int64_t x, int64_t y) {
        record(cx + x, cy + y);
        record(cx - x, cy + y);
        record(cx + x, cy - y);
        record(cx - x, cy - y);
        record(cx + y, cy + x);
        record(cx - y, cy + x);
        record(cx + y, cy - x);
        record(cx - y, cy - x);
    });
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const uint32_t v = draw_SlotPixel(slot, s.bytesPerPixel);
    for (int64_t row = top; row <= bottom; row++) {
        int32_t left = g_discLeft[row], right = g_discRight[row];
        // The fill covers left up to, but not including, right. A disc with cx 5 and r 3 fills
        // columns 2 to 7 on its centre row. Rows with a single point, such as the top and bottom,
        // are skipped.
        if (left < 0 || right <= left) continue;
        draw_FillRows(draw_PixelAt(s, left, (int32_t)row), s.bytesPerRow, s.bytesPerPixel, right - left, 1, v);
    }
}

// RESTART (phase 0) and the default (phase 1) both stamp the first pixel. KEEP carries the
// countdown on from the previous line, so the spacing stays even across joined segments. The brush
// settings persist for draw_LinePlotted and draw_LineDashed called directly.
void draw_BrushLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t slot, int32_t width, int32_t spacing,
                    int32_t mode) {
    g_brush.slot = slot;
    g_brush.width = width;
    g_brush.spacing = spacing;
    g_brush.mode = mode;
    if (mode & DRAW_BRUSH_RESTART) g_brush.phase = 0;
    else if (!(mode & DRAW_BRUSH_KEEP)) g_brush.phase = 1;
    DrawClipBox box;
    if (!draw_CurrentBox(&box) || !ClipEnds(x1, y1, x2, y2, box)) return;
    if (mode & DRAW_BRUSH_DASHED) draw_LineDashed(x1, y1, x2, y2);
    else draw_LinePlotted(x1, y1, x2, y2);
}

// With spacing 3 the stamps fall on the 1st, 4th, 7th pixel and so on. A spacing of 0 or less
// stamps every pixel.
void draw_LinePlotted(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    WalkLine(x1, y1, x2, y2, [](int32_t x, int32_t y) {
        if (--g_brush.phase <= 0) {
            Brush(x, y);
            g_brush.phase = g_brush.spacing;
        }
    });
}

// Dashes alternate runs of spacing pixels on and off. Every line starts on a visible run and
// ignores the phase. With spacing 2 the pattern is on, on, off, off.
void draw_LineDashed(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    bool visible = true;
    int32_t counter = g_brush.spacing;
    WalkLine(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        if (visible) Brush(x, y);
        if (--counter <= 0) {
            visible = !visible;
            counter = g_brush.spacing;
        }
    });
}

void draw_VectorShape(const DrawShapeCommand* commands, int32_t x, int32_t y, int32_t slot) {
    WalkShape(commands, x, y, slot, false, 1.0f);
}

void draw_VectorShapeScaled(const DrawShapeCommand* commands, int32_t x, int32_t y, int32_t slot, float scale) {
    WalkShape(commands, x, y, slot, true, scale);
}

// ---------------------------------------------------------------------------
// Colour-slot entries.

void draw_Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t slot) {
    // On a card surface that draws lines itself, the line goes to the driver. Otherwise software
    // draws it only when SoftwareMay allows, and nothing is drawn when it refuses.
    if (CardDraws(DSURF_SOFT_LINES)) {
        CardLine(x1, y1, x2, y2, 0xFF7F7F7Fu, slot, 4);
        // A card line goes with a card point up and left of its start.
        draw_Point(draw_Sat32((int64_t)x1 - 1), draw_Sat32((int64_t)y1 - 1), slot);
        return;
    }
    if (SoftwareMay()) draw_ClipLineC(x1, y1, x2, y2, slot);
}

void draw_Point(int32_t x, int32_t y, int32_t slot) {
    // The card draws a point as a line from the point to itself.
    if (CardDraws(DSURF_SOFT_POINTS)) {
        CardLine(x, y, x, y, 0x7F7F7Fu, slot, 0x30000004);
        return;
    }
    if (SoftwareMay()) draw_ClipLineC(x, y, x, y, slot);
}

void draw_ArcSegments(int32_t cx, int32_t cy, int32_t r, int32_t slot, int32_t startStep, int32_t endStep) {
    // On the card each chord of the arc becomes one card line; otherwise the chords are clipped
    // software lines.
    if (CardDraws(DSURF_SOFT_ARCS)) {
        ArcWalk(cx, cy, r, startStep, endStep, [slot](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
            CardLine(x1, y1, x2, y2, 0x7F7F7Fu, slot, 4);
        });
        return;
    }
    if (!SoftwareMay()) return;
    ArcWalk(cx, cy, r, startStep, endStep,
            [slot](int32_t x1, int32_t y1, int32_t x2, int32_t y2) { draw_ClipLineC(x1, y1, x2, y2, slot); });
}

// The text is drawn with FONT_STROKE_SLOT_LINES added to the caller's flags.
void font_DrawStrokeTextC(const char* text, int32_t x, int32_t y, int32_t colour, int32_t flags) {
    font_DrawStrokeText(text, x, y, colour, flags | FONT_STROKE_SLOT_LINES);
}

// ---------------------------------------------------------------------------
// Mapped drawing space.

void draw_SetFloatClipWindow(FixScreenPoint p0, FixScreenPoint p1, FixScreenPoint p2, FixScreenPoint p3) {
    // Setting a window also resets the scale to the full 0 to 65536 square, so any
    // draw_SetFloatScale must follow it.
    RecordSpoil();
    // Differences in double first: corners near the ends of the int32 range
    // must not wrap.
    g_map.p0x = (float)p0.x;
    g_map.p0y = (float)p0.y;
    g_map.ax = (float)((double)p1.x - p0.x);
    g_map.ay = (float)((double)p1.y - p0.y);
    g_map.bx = (float)((double)p3.x - p0.x);
    g_map.by = (float)((double)p3.y - p0.y);
    g_map.cx = (float)((double)p2.x - p3.x - p1.x + p0.x);
    g_map.cy = (float)((double)p2.y - p3.y - p1.y + p0.y);
    draw_SetFloatScale(0.0f, 0.0f, 65536.0f, 65536.0f);
}

void draw_SetFloatScale(float uMin, float vMin, float uMax, float vMax) {
    RecordSpoil();
    g_map.uMin = uMin;
    g_map.vMin = vMin;
    g_map.uMax = uMax;
    g_map.vMax = vMax;
}

// s and t are u and v as fractions of a side. At u = v = 32768 the result is the average of the
// four corners. The division by 128 turns the mapped coordinate into pixels.
void draw_MapPoint(float* outX, float* outY, float u, float v) {
    const float s = u / 65536.0f, t = v / 65536.0f;
    const float x = g_map.p0x + s * g_map.ax + t * g_map.bx + s * t * g_map.cx;
    const float y = g_map.p0y + s * g_map.ay + t * g_map.by + s * t * g_map.cy;
    if (outX) *outX = x / 128.0f;
    if (outY) *outY = y / 128.0f;
}

// The ends are edited in place and clipped against u bounds first, then v. The result is -1 when
// the line lies outside or any pointer is null.
int32_t draw_ClipMappedLine(float* ua, float* va, float* ub, float* vb) {
    if (!ua || !va || !ub || !vb) return -1;
    // One bound at a time: a is the clipped coordinate, b the other one.
    auto pass = [](float& a1, float& b1, float& a2, float& b2, float bound, bool low) {
        const bool out1 = low ? a1 < bound : a1 > bound;
        const bool out2 = low ? a2 < bound : a2 > bound;
        if (out1 && out2) return false;
        if (out1) {
            // Division by zero cannot happen here: equal a values would put both ends out
            // together, and that case has already returned. Example: ends (-10, 0) and (10, 20)
            // against bound 0 give b1 = 10.
            b1 = b2 + (bound - a2) * (b1 - b2) / (a1 - a2);
            a1 = bound;
        } else if (out2) {
            b2 = b1 + (bound - a1) * (b2 - b1) / (a2 - a1);
            a2 = bound;
        }
        return true;
    };
    if (!pass(*ua, *va, *ub, *vb, g_map.uMin, true)) return -1;
    if (!pass(*ua, *va, *ub, *vb, g_map.uMax, false)) return -1;
    if (!pass(*va, *ua, *vb, *ub, g_map.vMin, true)) return -1;
    if (!pass(*va, *ua, *vb, *ub, g_map.vMax, false)) return -1;
    return 0;
}

// The result is 0 even when the mapped ends are not finite and no line is drawn.
int32_t draw_ClipLineF(int32_t ua, int32_t va, int32_t ub, int32_t vb, int32_t slot) {
    float a = (float)ua, b = (float)va, c = (float)ub, d = (float)vb;
    if (draw_ClipMappedLine(&a, &b, &c, &d) < 0) return -1;
    int32_t p[4];
    if (MapEnds(a, b, c, d, p)) draw_Line(p[0], p[1], p[2], p[3], slot);
    return 0;
}

int32_t draw_ClipShapeLine(int32_t ua, int32_t va, int32_t ub, int32_t vb, int32_t slot, int32_t width,
                           int32_t spacing, int32_t mode) {
    float a = (float)ua, b = (float)va, c = (float)ub, d = (float)vb;
    if (draw_ClipMappedLine(&a, &b, &c, &d) < 0) return -1;
    int32_t p[4];
    if (MapEnds(a, b, c, d, p)) draw_BrushLine(p[0], p[1], p[2], p[3], slot, width, spacing, mode);
    return 0;
}

// The circle is drawn as 64 chords, steps 0 to 512 inclusive, so the last chord closes on the
// first point. Here v adds the cosine offset, unlike ArcWalk's screen y.
void draw_Circle(int32_t cu, int32_t cv, int32_t r, int32_t slot) {
    int32_t pu = 0, pv = 0;
    for (int32_t step = 0; step <= 512; step += 8) {
        int32_t u = draw_Sat32((int64_t)cu + ArcOffset(r, step));
        int32_t v = draw_Sat32((int64_t)cv + ArcOffset(r, step + 128));
        if (step > 0) draw_ClipLineF(pu, pv, u, v, slot);
        pu = u, pv = v;
    }
}

// Arc ends follow ArcWalk's step rules and are clipped and mapped like draw_ClipLineF.
void draw_Arc(int32_t cu, int32_t cv, int32_t r, int32_t slot, int32_t startStep, int32_t endStep) {
    ArcWalk(cu, cv, r, startStep, endStep,
            [slot](int32_t u1, int32_t v1, int32_t u2, int32_t v2) { draw_ClipLineF(u1, v1, u2, v2, slot); });
}

// ---------------------------------------------------------------------------
// Line records.

namespace {

// These surface fields must match exactly for playback: size, clip rectangle, depth, row width,
// and card state.
void ShapeOf(const _DRAW_SURFACE& s, int32_t out[10]) {
    const int32_t v[10] = {s.width,         s.height,      s.clipX1, s.clipY1, s.clipX2,
                           s.clipY2,        s.bytesPerPixel, s.bytesPerRow, s.hw3d, s.lockMask};
    for (int32_t i = 0; i < 10; i++) out[i] = v[i];
}

void SpaceOf(float out[12]) {
    const float v[12] = {g_map.p0x, g_map.p0y, g_map.ax, g_map.ay, g_map.bx,   g_map.by,
                         g_map.cx,  g_map.cy,  g_map.uMin, g_map.vMin, g_map.uMax, g_map.vMax};
    for (int32_t i = 0; i < 12; i++) out[i] = v[i];
}

// Recorded values are pixels at the recording depth. They are written straight through StepLine
// without clipping, which relies on the shape match.
template <int Bytes>
void PlayLines(const _DRAW_SURFACE& s, const std::vector<DrawRecordedLine>& lines) {
    for (const DrawRecordedLine& l : lines) {
        const uint32_t v = l.value;
        StepLine<Bytes>(s, l.x1, l.y1, l.x2, l.y2, [v](uint8_t* p) { Put<Bytes>(p, v); });
    }
}

}  // namespace

// Passing null closes recording without collecting anything. Opening clears any earlier lines and
// captures the surface and mapped-space state that playback compares.
void draw_LineRecordOpen(DrawLineRecord* record) {
    g_record = record;
    if (!record) return;
    record->lines.clear();
    ShapeOf(dsurf_Process.draw_CurrentSurface, record->shape);
    SpaceOf(record->space);
    // A pending lineShade would shade the next line, so the record starts unusable.
    record->usable = dsurf_Process.draw_Context.lineShade == 0;
}

// The context's colour state after the last recorded line is saved so that playback leaves the
// context as drawing did.
void draw_LineRecordClose(void) {
    DrawLineRecord* r = g_record;
    g_record = nullptr;
    if (!r) return;
    const DrawContext& c = dsurf_Process.draw_Context;
    r->colourSlot = c.colourSlot;
    r->lastColour16 = c.lastColour16;
    r->lastColour32 = c.lastColour32;
}

bool draw_LineRecordPlay(const DrawLineRecord& record) {
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    DrawContext& c = dsurf_Process.draw_Context;
    if (!record.usable || !s.base || c.lineShade != 0) return false;
    int32_t shape[10];
    float space[12];
    ShapeOf(s, shape);
    SpaceOf(space);
    // The comparison is exact, floats included. Any change of surface, clip or mapped space since
    // recording refuses playback.
    if (!std::equal(shape, shape + 10, record.shape) || !std::equal(space, space + 12, record.space)) return false;
    switch (s.bytesPerPixel) {
    case 1: PlayLines<1>(s, record.lines); break;
    case 2: PlayLines<2>(s, record.lines); break;
    case 4: PlayLines<4>(s, record.lines); break;
    default: return false;
    }
    // The context's colour state is restored only when the lines were actually played.
    c.colourSlot = record.colourSlot;
    c.lastColour16 = record.lastColour16;
    c.lastColour32 = record.lastColour32;
    return true;
}
