// The situation display's geometry: the world-to-display transform, the
// circle and mark routines, the range rings and ladders and the bearing
// scale, on the cockpit MFD and on the enlarged 256 x 256 view.
#include "cockpit/mfd.h"

#include <climits>

#include "base/life.h"
#include "base/text.h"
#include "cockpit/vcp.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/pal.h"
#include "display/stroke.h"
#include "net/client.h"
#include "net/net_state.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"

MfdGeomProcess mfd_geom_Process;
LIFE_PROCESS_RECORD(mfd_geom_Process)

namespace {

// Cockpit colour entries: 0 the rings, 3 the map colour.
constexpr int32_t kRingColour = 0;
constexpr int32_t kMapColour = 3;
// A plane's on-ground flag: no bearing is shown while it is set.
constexpr uint32_t kOnGround = 0x20;

const DrawShapeCommand kVerticalTick[] = {{0, 1, 0, 0}, {1, 13, 0, 0}, {2, 0, 0, 0}};
const DrawShapeCommand kHorizontalTick[] = {{0, 0, 1, 0}, {1, 0, 13, 0}, {2, 0, 0, 0}};
const DrawShapeCommand kBearingScale[] = {{0, -18, 0, 0}, {1, -6, 0, 0}, {1, -3, 6, 0}, {1, 0, 0, 0},
                                          {1, 3, 6, 0},   {1, 6, 0, 0},  {1, 18, 0, 0}, {2, 0, 0, 0}};
const DrawShapeCommand kBearingCaret[] = {{0, 0, 6, 0}, {1, 0, -6, 0}, {2, 0, 0, 0}};

int32_t Scale(void) { return vcp_Process.vcp_DisplayScale[0]; }
int32_t Scaled(int32_t v, int32_t shift = 16) { return (int32_t)(((int64_t)v * Scale()) >> shift); }
int32_t RangePixels(int32_t range) { return (int32_t)(((int64_t)range * vcp_Process.vcp_DisplayFactor) >> 16); }
bool Enlarged(void) { return mfd_Process.mfd_EnlargedFlag != 0; }

// A circle around the current point in the current colour.
void Circle(int32_t radius) {
    if (Enlarged())
        draw_Circle(mfd_geom_Process.mfd_PointX * 256, mfd_geom_Process.mfd_PointY * 256, radius * 256, mfd_geom_Process.mfd_Colour);
    else
        draw_CircleMidpoint(mfd_geom_Process.mfd_PointX, mfd_geom_Process.mfd_PointY, radius, mfd_geom_Process.mfd_Colour);
}

// The glyph scale of the ladders and the bearing scale.
void GlyphScale(void) {
    const int32_t g = mfd_TextSize(4, Scale());
    font_SetStrokeRotation(0, g, g, 0);
}

// Whether a tick label laid out by the flags (right-aligned and centred
// across, or centred and half a line up) lies wholly inside the window:
// the tick itself is always issued and clipped by the line primitive, but a
// number cut by the edge would misread ("8" for a cut "80").
bool LabelFits(int32_t x, int32_t y, int32_t flags) {
    const FontStrokeState& f = font_StrokeState;
    // Grid steps of the stroke text are in half the text position units.
    const int64_t unit = 2 * (Enlarged() ? 256 : 128);
    int64_t chars = 0;
    while (mfd_geom_Process.mfd_LabelText[chars]) chars++;
    const int64_t width = (chars * (f.advanceX < 0 ? -f.advanceX : f.advanceX) + unit - 1) / unit;
    const int64_t height = ((f.lineY < 0 ? -f.lineY : f.lineY) + unit - 1) / unit;
    int64_t x0, x1, y0, y1;
    if (flags & FONT_STROKE_RIGHT) {
        x0 = x - width, x1 = x;
    } else {
        x0 = x - width / 2, x1 = x + width / 2;
    }
    if (flags & FONT_STROKE_UP) {
        y0 = y - height, y1 = y;
    } else {
        y0 = y - height / 2, y1 = y + height / 2;
    }
    const MfdWindow w = mfd_DisplayWindow();
    return x0 >= w.left && x1 <= w.right && y0 >= w.top && y1 <= w.bottom;
}

// The label of one tick, drawn at the tick's position when it fits.
void TickLabel(int32_t x, int32_t y, int32_t value, int32_t flags) {
    text_Format("%2d", mfd_geom_Process.mfd_LabelText, sizeof mfd_geom_Process.mfd_LabelText, value);
    if (!LabelFits(x, y, flags)) return;
    const int32_t unit = Enlarged() ? 256 : 128;
    mfd_geom_Process.mfd_TextX = x * unit;
    mfd_geom_Process.mfd_TextY = y * unit;
    if (Enlarged())
        font_DrawStrokeTextC(mfd_geom_Process.mfd_LabelText, mfd_geom_Process.mfd_TextX, mfd_geom_Process.mfd_TextY, mfd_geom_Process.mfd_Colour, flags);
    else
        font_DrawStrokeText(mfd_geom_Process.mfd_LabelText, mfd_geom_Process.mfd_TextX, mfd_geom_Process.mfd_TextY, mfd_geom_Process.mfd_Colour, flags);
}

void LadderStart(void) {
    mfd_geom_Process.mfd_Colour = mfd_CockpitColourSlot(kMapColour);
    GlyphScale();
}

// The eight tick distances (range units) and their labels.
constexpr int32_t kTicks[8][2] = {{3800, 10},  {7600, 20},  {11400, 30}, {15200, 40},
                                  {19000, 50}, {22800, 60}, {26600, 70}, {29640, 80}};

}  // namespace

MfdWindow mfd_DisplayWindow(void) {
    if (Enlarged()) return {0, 0, 255, 255};
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    return {s.clipX1, s.clipY1, s.clipX2 - 1, s.clipY2 - 1};
}

uint8_t mfd_CockpitColourSlot(int32_t entry) {
    const uint8_t index = vcp_Process.vcp_ColourTable[entry < 0 || entry > 8 ? 0 : entry];
    const uint8_t* rgb = &pal_Process.pal_Current.palette[index * 3];
    draw_SetColourSlot(MFD_COLOUR_SLOT, rgb[0], rgb[1], rgb[2]);
    // On 8-bit surfaces the entry's own palette index.
    dsurf_Process.draw_Context.slots[MFD_COLOUR_SLOT].index = index;
    return (uint8_t)MFD_COLOUR_SLOT;
}

void mfd_WorldToDisplay(const FixWorldPos* point, const ObjectRecord* reference) {
    if (!point || !reference) return;
    const int64_t k = vcp_Process.vcp_DisplayFactor;
    const int32_t ex = (int32_t)(point->x - reference->position.x);
    const int32_t ez = (int32_t)(point->z - reference->position.z);
    FixVec3 v = {(int32_t)((ex * k) >> 16), 0, (int32_t)(-(ez * k) >> 16)};
    fix_RotateAboutY(&v, &v);
    mfd_geom_Process.mfd_PointX = (v.x >> 16) + vcp_Process.vcp_DisplayCentre[0];
    mfd_geom_Process.mfd_PointY = (v.z >> 16) + vcp_Process.vcp_DisplayCentre[1];
}

void mfd_ObjectToDisplay(const ObjectRecord* object, const ObjectRecord* reference) {
    if (object) mfd_WorldToDisplay(&object->position, reference);
}

void mfd_CircleWorld(int32_t range) { Circle(RangePixels(range)); }
void mfd_CircleFixed(int32_t radius) { Circle(Scaled(radius)); }
void mfd_CircleFixedWide(int32_t radius) { Circle(Scaled(radius) + 1); }

void mfd_MarkCircle(int32_t kind) {
    mfd_geom_Process.mfd_MarkKind = (uint8_t)kind;
    mfd_geom_Process.mfd_LabelX = mfd_geom_Process.mfd_PointX - (Scale() >> 16);
    mfd_geom_Process.mfd_LabelY = mfd_geom_Process.mfd_PointY - (Scale() >> 15);
    Circle(Scaled(mfd_geom_Process.mfd_CompactFlag ? 5 : 10));
}

void mfd_RangeRingsDraw(void) {
    mfd_geom_Process.mfd_PointX = vcp_Process.vcp_DisplayCentre[0];
    mfd_geom_Process.mfd_PointY = vcp_Process.vcp_DisplayCentre[1];
    mfd_geom_Process.mfd_Colour = mfd_CockpitColourSlot(kRingColour);
    const uint32_t zoom = (uint32_t)mfd_MapZoom;
    if (zoom >= 218234u) mfd_CircleWorld(3800);
    if (zoom >= 108789u) mfd_CircleWorld(7600);
    if (zoom <= 218234u) mfd_CircleWorld(14820);
    if (zoom <= 108789u) mfd_CircleWorld(29640);
}

void mfd_RangeLadderVertical(void) {
    LadderStart();
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const int32_t edge = Enlarged() ? 255 : s.clipX2 - 1;
    const int32_t x = edge - Scaled(13);
    for (const auto& t : kTicks) {
        const int32_t y = vcp_Process.vcp_DisplayCentre[1] - RangePixels(t[0]);
        mfd_DrawShape(kVerticalTick, x, y, mfd_geom_Process.mfd_Colour);
        TickLabel(x, y, t[1], FONT_STROKE_RIGHT);
    }
}

void mfd_RangeLadderHorizontal(void) {
    LadderStart();
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const int32_t edge = Enlarged() ? 255 : s.clipY2 - 1;
    const int32_t y = edge - Scaled(13) - mfd_BottomLabelRow();
    for (int32_t side = -1; side <= 1; side += 2) {
        for (const auto& t : kTicks) {
            const int32_t x = vcp_Process.vcp_DisplayCentre[0] + side * RangePixels(t[0]);
            mfd_DrawShape(kHorizontalTick, x, y, mfd_geom_Process.mfd_Colour);
            TickLabel(x, y, t[1], FONT_STROKE_UP);
        }
    }
}

void mfd_BearingScaleDraw(void) {
    mfd_geom_Process.mfd_Colour = mfd_CockpitColourSlot(kMapColour);
    GlyphScale();
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const int32_t x = (Enlarged() ? 0 : s.clipX1) + Scaled(30);
    // Where the bottom row of labels lifts the furniture, the scale also
    // keeps its lower points off the height and heading footer's letters.
    const int32_t row = mfd_BottomLabelRow();
    const int32_t y = (Enlarged() ? 255 : s.clipY2 - 1) - Scaled(32) - (row ? row + Scaled(4) : 0);
    mfd_DrawShape(kBearingScale, x, y, mfd_geom_Process.mfd_Colour);
    const int32_t caret = mfd_BearingCaret();
    if (caret != INT32_MIN) mfd_DrawShape(kBearingCaret, x + caret, y, mfd_geom_Process.mfd_Colour);
}

int32_t mfd_BearingCaret(void) {
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player || !player->target) return INT32_MIN;
    if (sim_Flight.plane.plane_Current && (sim_Flight.plane.plane_Current->flags & kOnGround)) return 0;
    const int32_t bearing = obj_Bearing(&player->position, &player->target->position);
    // The relative bearing in 512 steps a turn, signed, a quarter turn
    // either way at most.
    const uint32_t rel = ((uint32_t)bearing - (uint32_t)player->angles.heading) & 0x1FFFFFFu;
    int32_t steps = (int32_t)(rel << 7) >> 23;
    if (steps < -128) steps = -128;
    if (steps > 128) steps = 128;
    return Scaled(steps, 19);
}
