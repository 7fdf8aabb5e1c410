// The MFD situation page: the situation picture in one of its sub-modes,
// the own aircraft three quarters of the way down, heading up, with the
// target readout, an attitude symbol and the sub-mode's title.
#include "cockpit/mfd_sitpage.h"
#include "render/frame_hooks.h"

#include "base/text.h"
#include "cockpit/avion.h"
#include "cockpit/mfd.h"
#include "cockpit/vcp.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/stroke.h"
#include "net/client.h"
#include "net/net_state.h"
#include "sim/obj.h"
#include "world/level.h"

int32_t mfd_PageShown[2] = {0, 0};

namespace {

constexpr uint8_t kDarkGreen = 8;
// The object pass takes state bits 1, 2 and 3 in every sub-mode.
constexpr uint8_t kStateMask = 0x0E;
constexpr uint32_t kRangeText = 410, kClosureText = 412;

// Per sub-mode: class mask, map scale doubled, route drawn, title texts
// (-1 none). Sub-mode 4 is the radar picture and never reaches the page.
struct SubMode {
    uint8_t classMask;
    bool doubled, route;
    int32_t first, second;
};
constexpr SubMode kSubModes[6] = {
    {1, false, true, 840, 851}, {1, true, false, 854, -1}, {2, true, false, 839, -1},
    {2, false, false, 838, -1}, {0, false, false, -1, -1}, {2, false, true, 840, 852},
};

constexpr DrawShapeCommand M(int16_t x, int16_t y) { return {0, x, y, 0}; }
constexpr DrawShapeCommand L(int16_t x, int16_t y) { return {1, x, y, 0}; }
constexpr DrawShapeCommand E = {2, 0, 0, 0};
const DrawShapeCommand kNoseUp[] = {M(-5, 0), L(-45, 0), L(-45, 3), M(5, 0), L(45, 0), L(45, 3), E};
const DrawShapeCommand kNoseDown[] = {M(-5, 0), L(-45, 0), L(-45, -3), M(5, 0), L(45, 0), L(45, -3), E};
const DrawShapeCommand kLevel[] = {M(-5, 0), L(-45, 0), M(5, 0), L(45, 0), E};

char g_line[256];

bool Enlarged(void) { return mfd_Process.mfd_EnlargedFlag != 0; }
int32_t Scaled(int32_t v) { return (int32_t)(((int64_t)v * vcp_Process.vcp_DisplayScale[0]) >> 16); }
// An aircraft still waiting to take off is not active.
bool Active(const ObjectRecord* o) { return !(o->stateFlags & OBJ_STATE_WAITING); }

// The sub-mode's title into the title buffer; false when a text is missing.
bool Title(const SubMode& m) {
    const char* a = m.first >= 0 ? level_GameText((uint32_t)m.first) : nullptr;
    if (!a) return false;
    if (m.second < 0) {
        text_Format("%s", mfd_TitleBuffer, sizeof mfd_TitleBuffer, a);
        return true;
    }
    const char* b = level_GameText((uint32_t)m.second);
    if (!b) return false;
    text_Format("%s %s", mfd_TitleBuffer, sizeof mfd_TitleBuffer, a, b);
    return true;
}

void ReadoutLine(const char* text, int32_t x, int32_t y) {
    const int32_t unit = Enlarged() ? 256 : 128;
    if (Enlarged())
        font_DrawStrokeTextC(text, x * unit, y * unit, kDarkGreen, FONT_STROKE_RIGHT);
    else
        font_DrawStrokeText(text, x * unit, y * unit, kDarkGreen, FONT_STROKE_RIGHT);
}

}  // namespace

namespace {

// The readout's lines for the own target: its name, then the range and
// the closure when their texts are there.
struct Readout {
    bool shown = false;
    bool present[3] = {false, false, false};
    char lines[3][256]{};
};
Readout TargetReadout(void) {
    Readout r;
    const ObjectRecord* own = net_Process.client.Client_PlayerObject;
    const ObjectRecord* target = own ? own->target : nullptr;
    if (!target || !Active(target)) return r;
    r.shown = r.present[0] = true;
    obj_DisplayName(target, r.lines[0], sizeof r.lines[0]);
    if (const char* t = level_GameText(kRangeText)) {
        text_Format(t, r.lines[1], sizeof r.lines[1], obj_DistanceHalf(own, target) / 190);
        r.present[1] = true;
    }
    if (const char* t = level_GameText(kClosureText)) {
        text_Format(t, r.lines[2], sizeof r.lines[2], avion_ClosureRate(own, target));
        r.present[2] = true;
    }
    return r;
}

void ReadoutDraw(const Readout& r) {
    if (!r.shown) return;
    const int32_t size = mfd_TextSize(4, vcp_Process.vcp_DisplayScale[0]);
    font_SetStrokeRotation(0, size, size, 0);
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const int32_t right = Enlarged() ? 255 : s.clipX2 - 1;
    const int32_t bottom = (Enlarged() ? 255 : s.clipY2 - 1) - mfd_BottomLabelRow();
    const int32_t x = right - Scaled(8);
    static const int32_t kRows[3] = {38, 33, 28};
    for (int32_t i = 0; i < 3; i++) {
        if (!r.present[i]) continue;
        text_Format("%s", g_line, sizeof g_line, r.lines[i]);
        ReadoutLine(g_line, x, bottom - Scaled(kRows[i]));
    }
}

// The attitude symbol by the own pitch in 512ths of a turn, signed.
const DrawShapeCommand* AttitudeShape(const ObjectRecord* own) {
    const int32_t pitch = (int32_t)((uint32_t)own->angles.pitch << 7) >> 23;
    if (pitch > 8 && pitch < 248) return kNoseUp;
    if (pitch < -8 && pitch > -248) return kNoseDown;
    return kLevel;
}

bool Titled(void) {
    const int32_t view = frame_hooks_Flight.vcp_CockpitPanel;
    return (view == 3 && !mfd_PageShown[0]) || (view == 5 && !mfd_PageShown[1]);
}

// What the page draws over its contacts is drawn from: the target
// readout's lines, the attitude, the bearing caret, the height and heading
// and the title's texts.
MfdKey FooterKey(const SubMode& m, const Readout& r, int32_t windowX, int32_t windowY) {
    MfdKey k = mfd_PartKey();
    k.Add((uint8_t)r.shown);
    for (int32_t i = 0; i < 3; i++) k.Add((uint8_t)r.present[i]).Text(r.lines[i]);
    const ObjectRecord* own = net_Process.client.Client_PlayerObject;
    k.Add(windowX).Add(windowY).Add((uint8_t)(own != nullptr));
    if (own) k.Add((uintptr_t)AttitudeShape(own)).Add(own->angles.roll);
    k.Add(mfd_BearingCaret());
    mfd_HeightHeadingKeyAdd(k);
    k.Add((uint8_t)Titled());
    k.Text(m.first >= 0 ? level_GameText((uint32_t)m.first) : nullptr);
    k.Text(m.second >= 0 ? level_GameText((uint32_t)m.second) : nullptr);
    return k;
}

}  // namespace

void mfd_DrawTargetReadout(void) { ReadoutDraw(TargetReadout()); }

void mfd_DrawSituationPage(void) {
    const int32_t sub = mfd_SubMode;
    if (sub < 0 || sub > 5 || sub == MFD_SUBMODE_RADAR) return;
    const SubMode& m = kSubModes[sub];
    const ObjectRecord* own = net_Process.client.Client_PlayerObject;
    const int32_t factor = vcp_Process.vcp_DisplayFactor;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    // The window's centre, kept for the attitude symbol; the picture centre
    // moves down to a quarter of the height above the bottom.
    const int32_t windowX = vcp_Process.vcp_DisplayCentre[0], windowY = vcp_Process.vcp_DisplayCentre[1];
    vcp_Process.vcp_DisplayCentre[1] = Enlarged() ? 192 : (s.clipY2 - 1) - ((s.clipY2 - 1) - s.clipY1) / 4;
    if (m.doubled) vcp_Process.vcp_DisplayFactor = (int32_t)((uint32_t)vcp_Process.vcp_DisplayFactor * 2u);
    if (m.route) mfd_PartDraw(MFD_PART_ROUTE, [own] { return mfd_RouteKey(own); }, [own] { mfd_DrawRoute(own); });
    // The ownship and the ladders are drawn from the display's scale, centre,
    // factor and colours alone.
    mfd_PartDraw(MFD_PART_LADDERS, [] { return mfd_PartKey(); },
                 [] {
                     mfd_DrawOwnship();
                     mfd_RangeLadderHorizontal();
                     mfd_RangeLadderVertical();
                 });
    mfd_picture_Process.mfd_ClassMask = m.classMask;
    mfd_picture_Process.mfd_StateMask = kStateMask;
    mfd_PlotObjects(own);
    const Readout readout = TargetReadout();
    mfd_PartDraw(
        MFD_PART_FOOTER, [&] { return FooterKey(m, readout, windowX, windowY); },
        [&] {
            mfd_DrawTargetReadout();
            if (own) {
                mfd_picture_Process.mfd_SymbolAngle = (int32_t)(0u - (uint32_t)own->angles.roll);
                mfd_DrawShapeRotated(AttitudeShape(own), windowX, windowY, kDarkGreen);
            }
            mfd_BearingScaleDraw();
            mfd_DrawHeightHeading();
            if (Titled() && Title(m)) mfd_DrawTitleLine();
        });
    vcp_Process.vcp_DisplayFactor = factor;
}
