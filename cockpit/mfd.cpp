// MFD drawing: the two MFDs into their panels, the pod video and situation
// pages, the enlarged MFD view and the MFDs over the out-the-window frame;
// the threat panel.
#include "cockpit/mfd.h"
#include "cockpit/avion.h"
#include "render/frame_hooks.h"

#include <cmath>

#include "cockpit/avionkrx.h"
#include "cockpit/mfd_sitpage.h"
#include "cockpit/mfd_threat.h"
#include "cockpit/vcp.h"
#include "cockpit/vcursor.h"
#include "display/draw_fill.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/project.h"
#include "display/stroke.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/terrain_draw.h"
#include "render/view.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/level.h"
#include "base/life.h"
#include "world/world_state.h"

MfdFlight mfd_Flight;
LIFE_RECORD(LIFE_FLIGHT, mfd_Flight)

MfdProcess mfd_Process;
LIFE_PROCESS_RECORD(mfd_Process)

namespace {

// Set while the pod video page is drawn.
uint8_t g_podVideo = 0;
// The page of the MFD being drawn.
MfdPageRecord* g_page = nullptr;
LIFE_OBJECT(LIFE_PROCESS, g_page)
// Set once the radar sweep picture has been drawn.
uint8_t g_sweepValid = 0;

bool Locked(void) { return otw_Process.otw_State.locked != 0; }

// The display layer's screen scale (16.16).
int64_t ScreenScale(void) { return dsurf_Process.draw_CurrentSurface.widthScale ? dsurf_Process.draw_CurrentSurface.widthScale : 65536; }

// The panel's background, only into a panel that has pixels.
void RestoreBackground(void) {
    if (vcp_Flight.vcp_PanelTarget && vcp_Process.vcp_CurrentPixels) avionkrx_RestoreLoresBackgrounds();
}

// Pops and pushes the drawing state and makes the current view's panel the
// target again; false when the panel has no image.
bool PanelReselect(void) {
    vcp_DrawStatePop();
    vcp_DrawStatePush();
    return vcp_PanelTargetSelect() == 0;
}

// The situation page's mode button leads to the menu of its mode group.
void SituationLink(void) {
    mfd_PageTable[MFD_REC_SITUATION].buttons[9] = mfd_SubMode <= 1 ? MFD_REC_AIR_MENU : MFD_REC_GROUND_MENU;
}

// True when the page draws nothing into its cockpit panel beyond the plain
// screen the repaint clears it to.
bool PlainInPanel(const MfdPageRecord* page) {
    if (page->page == MFD_PAGE_POD_VIDEO || mfd_PageKeepsPicture(page)) return false;
    return sim_Flight.plane_player.plane_SystemsDamage[AVION_DISPLAY_SYSTEM] == 0;
}

void MfdDraw(bool right) {
    MfdPageRecord* page = right ? mfd_RightPage : mfd_LeftPage;
    if (!page) return;
    // Any draw of a page with a picture of its own may reach the panel.
    if (!PlainInPanel(page)) mfd_Flight.panelDrawn[right] = {};
    const uint8_t declutter = right ? mfd_RightDeclutter : mfd_LeftDeclutter;
    const bool enlarged = mfd_Process.mfd_EnlargedFlag != 0;
    if (page->page == MFD_PAGE_POD_VIDEO) g_podVideo = 1;
    bool lockedHere = false;
    bool drawable = true;
    if (!enlarged) {
        const bool cockpit3d = (view_Process.ViewFlags & VIEW_OPT_HIDE_VIEWED) && !view_Process.view_Words.cockpitToCockpit;
        if ((g_podVideo || mfd_PageKeepsPicture(page)) && cockpit3d) {
            drawable = PanelReselect();
        } else if (hw3d_Process.hw3d_Active && !vcp_Flight.vcp_PanelTarget && !Locked()) {
            otw_LockSurface();
            lockedHere = true;
            vcp_DrawStatePop();
            vcp_DrawStatePush();
            vcp_ScreenTargetSelect();
        }
    }
    g_page = page;
    // The enlarged pages draw in a 256-unit frame: its centre and the scale
    // of the enlarged view.
    const int32_t centre[2] = {vcp_Process.vcp_DisplayCentre[0], vcp_Process.vcp_DisplayCentre[1]};
    const int32_t scale[2] = {vcp_Process.vcp_DisplayScale[0], vcp_Process.vcp_DisplayScale[1]};
    const int32_t factor = vcp_Process.vcp_DisplayFactor;
    if (enlarged) {
        vcp_Process.vcp_DisplayCentre[0] = vcp_Process.vcp_DisplayCentre[1] = 128;
        vcp_Process.vcp_DisplayScale[0] = vcp_Process.vcp_DisplayScale[1] = (int32_t)((0x6AAB * ScreenScale()) >> 16);
        vcp_DisplayFactorUpdate();
    }
    if (drawable) {
        if (g_podVideo) {
            mfd_PodVideoDraw();
        } else if (page->page == MFD_PAGE_TEXT_LIST) {
            if (enlarged) mfd_DrawSystemsPage();
        } else if (page->page == MFD_PAGE_SITUATION) {
            mfd_SituationPageDraw();
        } else if (page->page == MFD_PAGE_STATUS) {
            mfd_DrawStoresPage();
            if (!enlarged) vcp_Flight.vcp_PanelDirty = 1;
        }
        if (enlarged && !declutter) {
            if (mfd_IsStorePage(page)) mfd_Process.mfd_StoresFrameFlag = 1;
            if (!Locked()) {
                otw_LockSurface();
                lockedHere = true;
            }
            mfd_PartDraw(
                MFD_PART_LABELS,
                [page] { return mfd_ButtonLabelsKey(page); }, [page] { mfd_DrawButtonLabels(page); });
            if (g_podVideo) {
                mfd_DrawPage3Labels();
                mfd_TitleDraw(0x34E);
            } else if (page->page == MFD_PAGE_SITUATION && mfd_SubMode == MFD_SUBMODE_RADAR) {
                mfd_TitleDraw(0x349);
                mfd_Process.mfd_RadarPictureWord = 0;
            }
            mfd_Process.mfd_StoresFrameFlag = 0;
        }
    }
    if (enlarged) {
        vcp_Process.vcp_DisplayCentre[0] = centre[0];
        vcp_Process.vcp_DisplayCentre[1] = centre[1];
        vcp_Process.vcp_DisplayScale[0] = scale[0];
        vcp_Process.vcp_DisplayScale[1] = scale[1];
        vcp_Process.vcp_DisplayFactor = factor;
    }
    g_podVideo = 0;
    g_page = nullptr;
    if (lockedHere) otw_UnlockSurface();
}

// An MFD's page drawn over the frame, its parts kept; a page not drawn for
// a failed display keeps nothing.
void KeptDraw(bool right) {
    if (avion_DisplayFailed() || sim_Flight.plane_player.plane_SystemsDamage[AVION_DISPLAY_SYSTEM] != 0) mfd_PartsForget(right);
    mfd_Process.mfd_KeptSide = right;
    MfdDraw(right);
    mfd_Process.mfd_KeptSide = -1;
}

// Screen point of a design-space panel point (1/128 pixel).
FixScreenPoint OverlayPoint(int32_t x, int32_t y) {
    return {(int32_t)((x * ScreenScale()) >> 9), (int32_t)((y * ScreenScale()) >> 9)};
}

// The point at fractions (s, t) across and down a projected panel whose
// corners are top left, top right, bottom left, bottom right.
FixScreenPoint QuadPoint(const FixScreenPoint c[4], float s, float t) {
    const float w[4] = {(1 - s) * (1 - t), s * (1 - t), (1 - s) * t, s * t};
    float x = 0, y = 0;
    for (int32_t i = 0; i < 4; i++) x += w[i] * (float)c[i].x, y += w[i] * (float)c[i].y;
    return {(int32_t)std::lround(x), (int32_t)std::lround(y)};
}

// 512 steps a turn of a 25-bit angle.
int32_t Steps(int32_t angle) { return (int32_t)(((uint32_t)angle & 0x1FFFFFFu) >> 16); }
bool AwayFrom(int32_t steps, int32_t limit) { return steps > limit && steps < 512 - limit; }

}  // namespace

bool mfd_PageKeepsPicture(const MfdPageRecord* page) {
    if (!page) return false;
    return page->page == MFD_PAGE_POD_VIDEO || (page->page == MFD_PAGE_SITUATION && mfd_SubMode == MFD_SUBMODE_RADAR);
}

void mfd_LeftDraw(void) { MfdDraw(false); }
void mfd_RightDraw(void) { MfdDraw(true); }

void mfd_MapFrameSetup(void) {
    vcp_Process.vcp_DisplayScale[0] = vcp_Process.vcp_DisplayScale[1] = (int32_t)ScreenScale();
    vcp_DisplayFactorUpdate();
    fix_SinCosAngles(0, 0, 0, &vcp_Process.vcp_DisplayTrig);
    fix_TrigToDouble(&vcp_Process.vcp_DisplayTrig);
    if (const ObjectRecord* player = net_Process.client.Client_PlayerObject) vcp_Process.vcp_PlotAngles = player->angles;
}

void mfd_PodVideoDraw(void) {
    if (mfd_Process.mfd_EnlargedFlag) return;
    if (sim_Flight.pod.pod.failed == 1) {
        RestoreBackground();
        mfd_DrawFailureBar(0);
        return;
    }
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player || !dsurf_Process.draw_CurrentSurface.base) return;
    const ViewState view = view_State;
    const uint32_t flags = view_Process.ViewFlags;
    const int32_t nearA = view_Process.view_NearPlane, nearB = ViewNearDistance;
    const int32_t card = hw3d_Process.hw3d_Active;
    // The pod's eye: the aircraft's frame moved by the pod's offsets and
    // turned to where the pod looks.
    FixSinCosBlock turn;
    fix_SinCosAngles(player->angles.heading, player->angles.pitch, player->angles.roll, &turn);
    fix_TrigToDouble(&turn);
    FixVec3 offset = {sim_Flight.pod.pod.offset[0], sim_Flight.pod.pod.offset[1], sim_Flight.pod.pod.offset[2]};
    fix_RotateAllInverse(&offset, &offset);
    view_State.position = player->position;
    view_State.position.x += (uint32_t)offset.x;
    view_State.position.y += (uint32_t)offset.y;
    view_State.position.z += (uint32_t)offset.z;
    FixAngles& a = view_State.angles;
    a = pod_WorldAngles(player);
    fix_SinCosAngles(a.heading, a.pitch, a.roll, &view_State.cameraTrig);
    fix_SinCosAngles((int32_t)(0u - (uint32_t)a.heading), (int32_t)(0u - (uint32_t)a.pitch),
                     (int32_t)(0u - (uint32_t)a.roll), &view_State.viewMatrix);
    const bool narrow = (sim_Flight.pod.pod.flags & POD_NARROW) != 0;
    // In a panel the picture fills the cleared screen: the terrain pass
    // draws no sky, so nothing of the page before may stay above the
    // horizon.
    const _DRAW_SURFACE surface = dsurf_Process.draw_CurrentSurface;
    RestoreBackground();
    dsurf_Process.draw_CurrentSurface.xScale = narrow ? 8627 : 2442;
    view_Process.view_NearPlane = ViewNearDistance = narrow ? 0x2A0000 : 0xC0000;
    hw3d_Process.hw3d_Active = 0;
    // The pod's video: the terrain and its objects in the sensor's greens.
    terrain_draw_Process.terrain_LantirnPass = 1;
    terrain_DrawFrame();
    terrain_draw_Process.terrain_LantirnPass = 0;
    avion_SensorMarksTake();
    hw3d_Process.hw3d_Active = card;
    dsurf_Process.draw_CurrentSurface = surface;
    view_Process.view_NearPlane = nearA;
    ViewNearDistance = nearB;
    view_Process.ViewFlags = flags;
    view_State = view;
    fix_TrigToDouble(&view_State.viewMatrix);
    static const int32_t kCross[8][4] = {
        {127, 108, 127, 124}, {128, 108, 128, 124}, {108, 127, 124, 127}, {108, 128, 124, 128},
        {132, 127, 148, 127}, {132, 128, 148, 128}, {127, 132, 127, 148}, {128, 132, 128, 148},
    };
    dsurf_Process.draw_Context.colourSlot = mfd_Process.mfd_PodColour;
    for (const auto& l : kCross) draw_ClipLine(l[0], l[1], l[2], l[3]);
    vcp_Flight.vcp_PanelDirty = 1;
}

void mfd_SituationPageDraw(void) {
    SituationLink();
    if (mfd_SubMode == MFD_SUBMODE_RADAR) {
        if (mfd_Process.mfd_RadarFailed == 1) {
            RestoreBackground();
            mfd_DrawFailureBar(0);
        } else {
            mfd_RadarSweepStep();
            g_sweepValid = 1;
        }
        return;
    }
    // Enlarged, the picture; it stays empty while the display has failed.
    if (mfd_Process.mfd_EnlargedFlag) {
        if (!avion_DisplayFailed()) mfd_DrawSituationPage();
        return;
    }
    if (!PanelReselect()) return;
    // The bar rolls over a clean panel, not over its earlier frames.
    RestoreBackground();
    if (avion_DisplayFailed()) mfd_DrawFailureBar(0);
}

void vcp_MfdEnlargedDraw(void) {
    const int32_t saved = frame_hooks_Flight.vcp_CockpitPanel;
    frame_hooks_Flight.vcp_CockpitPanel = 22;
    vcp_DrawStatePush();
    vcp_ScreenTargetSelect();
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    if (hw3d_Process.hw3d_Active) {
        // The view's rectangle as selected: unlocking the surface for the
        // card gives the draw state the whole screen again.
        const int32_t x1 = s.clipX1, y1 = s.clipY1, x2 = s.clipX2, y2 = s.clipY2;
        otw_UnlockSurface();
        if (hw3d_Process.hw3d_Descriptor.shadedRect) hw3d_Process.hw3d_Descriptor.shadedRect(x1, y1, x2, y2, world_Process.level.level_MfdColour);
        vcp_DrawStatePop();
        otw_LockSurface();
    } else {
        dsurf_Process.draw_Context.destX = s.clipX1;
        dsurf_Process.draw_Context.destY = s.clipY1;
        dsurf_Process.draw_Context.width = s.clipX2 - s.clipX1;
        dsurf_Process.draw_Context.height = s.clipY2 - s.clipY1;
        draw_BevelPanel(world_Process.level.level_MfdColour);
        vcp_DrawStatePop();
    }
    vcp_DrawStatePush();
    vcp_ScreenTargetSelect();
    vcp_Process.vcp_DisplayScale[0] = vcp_Process.vcp_DisplayScale[1] = (int32_t)((0x6AAB * ScreenScale()) >> 16);
    vcp_DisplayFactorUpdate();
    dsurf_Process.draw_Context.colourSlot = (uint8_t)world_Process.level.level_MfdColour;
    const uint8_t enlarged = mfd_Process.mfd_EnlargedFlag;
    // The view's window is the 256-unit frame of the sub-pixel path.
    draw_SetFloatClipWindow({s.clipX1 * 128, s.clipY1 * 128}, {s.clipX2 * 128, s.clipY1 * 128},
                            {s.clipX2 * 128, s.clipY2 * 128}, {s.clipX1 * 128, s.clipY2 * 128});
    mfd_Process.mfd_EnlargedFlag = 1;
    vcp_Process.vcp_DisplayCentre[0] = 128;
    mfd_DrawEnlargedSituation();
    mfd_Process.mfd_EnlargedFlag = enlarged;
    vcp_DrawStatePop();
    frame_hooks_Flight.vcp_CockpitPanel = saved;
}

void vcp_MfdOverlayDraw(void) {
    mfd_Process.mfd_EnlargedFlag = 1;
    bool lockedHere = false;
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if ((view_Process.ViewFlags & VIEW_OPT_PANEL) && !view_Process.view_Words.cockpitToCockpit) {
        const int32_t view = frame_hooks_Flight.vcp_CockpitPanel;
        if (view == 3 || view == 5) {
            const bool right = view == 5;
            const int32_t x0 = right ? 69 : 68, y0 = right ? 28 : 30;
            if (!Locked()) {
                otw_LockSurface();
                lockedHere = true;
            }
            draw_SetFloatClipWindow(OverlayPoint(x0, y0), OverlayPoint(252, y0), OverlayPoint(252, 212),
                                    OverlayPoint(x0, 212));
            vcp_DrawStatePush();
            vcp_ScreenTargetSelect();
            KeptDraw(right);
            vcp_DrawStatePop();
        }
    } else if (player) {
        bool away;
        if ((view_Process.ViewFlags & VIEW_OPT_TRACKING) && player->target) {
            away = AwayFrom(Steps(view_State.angles.heading - player->angles.heading), 64) ||
                   AwayFrom(Steps(view_State.angles.pitch - player->angles.pitch), 64);
        } else {
            away = AwayFrom(Steps(view_Process.view_LookPitch), 128) || AwayFrom(Steps(view_Process.view_LookYaw), 128);
        }
        if (!away) {
            const int32_t saved = frame_hooks_Flight.vcp_CockpitPanel;
            for (int32_t side = 0; side < 2; side++) {
                vcp_DrawStatePush();
                frame_hooks_Flight.vcp_CockpitPanel = side ? 5 : 3;
                // The first two panels of the set are the MFDs; the clip
                // window runs round the outline 0-1-3-2.
                const VcursorPanel* p = vcursor_PanelSet;
                if (p && side) p = p->next;
                // The corners project through the frame's view (not the
                // panel's), and the page's strokes map through them onto the
                // frame, where the panel lies in the picture.
                FixScreenPoint c[4];
                if (p) vcursor_ProjectPanelC(p, c);
                if (vcp_PanelTargetSelect() == 0 && p) {
                    // The panel's outline takes in the bezel and its
                    // buttons: the page's frame is the screen inside it.
                    const AvionRect r = avionkrx_MfdScreen(256, 256);
                    const float a = r.x0 / 256.0f, b = (r.x1 + 1) / 256.0f;
                    draw_SetFloatClipWindow(QuadPoint(c, a, a), QuadPoint(c, b, a), QuadPoint(c, b, b),
                                            QuadPoint(c, a, b));
                    draw_SelectSurface(&otw_Process.otw_State.screen);
                    KeptDraw(side != 0);
                }
                vcp_DrawStatePop();
            }
            frame_hooks_Flight.vcp_CockpitPanel = saved;
        }
    }
    if (lockedHere && Locked()) otw_UnlockSurface();
    mfd_Process.mfd_EnlargedFlag = 0;
    draw_SelectSurface(&otw_Process.otw_State.screen);
}

namespace {

// The instrument's own image as the current surface while the scope lasts.
struct ThreatSurfaceScope {
    const _DRAW_SURFACE saved = dsurf_Process.draw_CurrentSurface;
    ThreatSurfaceScope() {
        _DRAW_SURFACE threat;
        draw_InitSurfaceDesc(&threat, mfd_Process.mfd_ThreatBuffer, 128, 128, 1);
        draw_SelectSurface(&threat);
    }
    ~ThreatSurfaceScope() { dsurf_Process.draw_CurrentSurface = saved; }
};

// What the threat panel's picture is drawn from, the picture itself aside:
// the panel image it lands in (none when no panel is selected), the light
// table of the mask's shading and the markers' colour.
MfdThreatDrawn ThreatDrawnNow(const AvionThreatPicture& picture) {
    MfdThreatDrawn d;
    d.picture = picture;
    d.panel = vcp_Flight.vcp_PanelTarget && dsurf_Process.draw_CurrentSurface.base ? vcp_Process.vcp_CurrentPixels : nullptr;
    d.shadeTable = dsurf_Process.draw_Context.shadeTable;
    d.colour = dsurf_Process.draw_Context.slots[MFD_GREEN].index;
    return d;
}

void MfdFlightForget(void) { mfd_Flight = {}; }

}  // namespace
LIFE_RESET(LIFE_FLIGHT, MfdFlightForget, "mfd")

namespace {

bool PanelUnchanged(bool right) {
    MfdPanelDrawn& drawn = mfd_Flight.panelDrawn[right];
    const MfdPageRecord* page = right ? mfd_RightPage : mfd_LeftPage;
    const uint8_t* panel = vcp_Flight.vcp_PanelTarget && dsurf_Process.draw_CurrentSurface.base ? vcp_Process.vcp_CurrentPixels : nullptr;
    if (!page || !panel || !PlainInPanel(page)) {
        drawn = {};
        return false;
    }
    if (drawn.plainPanel == panel && !mfd_Process.mfd_EnlargedFlag) {
        // What the page's draw does besides its picture.
        if (page->page == MFD_PAGE_SITUATION) SituationLink();
        if (page->page == MFD_PAGE_STATUS) vcp_Flight.vcp_PanelDirty = 1;
        return true;
    }
    // The repaint that follows clears the panel and leaves it plain.
    drawn.plainPanel = panel;
    return false;
}

}  // namespace

bool mfd_LeftPanelUnchanged(void) { return PanelUnchanged(false); }
bool mfd_RightPanelUnchanged(void) { return PanelUnchanged(true); }

void mfd_PanelPicturesForget(void) {
    mfd_Flight.panelDrawn[0] = mfd_Flight.panelDrawn[1] = {};
    mfd_PartsForget(0);
    mfd_PartsForget(1);
    mfd_Flight.threatDrawn = {};
    mfd_Flight.threatFoundValid = false;
}

bool mfd_ThreatPanelUnchanged(void) {
    MfdFlight& f = mfd_Flight;
    {
        ThreatSurfaceScope threat;
        avion_ThreatPictureFind(&f.threatFound);
    }
    // The failure bar rolls on every frame.
    const MfdThreatDrawn now = ThreatDrawnNow(f.threatFound);
    const bool same = !f.threatFound.failed && now.panel && now == f.threatDrawn;
    // Kept for the draw that follows when the picture changed.
    f.threatFoundValid = !same;
    return same;
}

void vcp_DrawThreatPanel(void) {
    MfdFlight& f = mfd_Flight;
    {
        ThreatSurfaceScope threat;
        mem_FillDwords(mfd_Process.mfd_ThreatBuffer, 0, sizeof mfd_Process.mfd_ThreatBuffer);
        // The change check has just found what the panel shows, or nothing
        // has yet this frame.
        if (f.threatFoundValid)
            avion_ThreatPictureDraw(f.threatFound);
        else
            avion_ThreatDisplayDraw(&f.threatFound);
    }
    f.threatFoundValid = false;
    f.threatDrawn = ThreatDrawnNow(f.threatFound);
    f.threatDraws++;
    avionkrx_ThreatMaskDraw();
}

// ---- Parts of a page over the frame ----

namespace {

struct StateRegion {
    void* at;
    size_t size;
};
// The drawing words each part may leave behind: the geometry's points and
// texts, the stroke font's state and the colour slot the cockpit colours
// are set into; their number.
constexpr int32_t kStateRegions = 7;
int32_t PartState(int32_t part, StateRegion out[kStateRegions]) {
    DrawColourSlot* slot = &dsurf_Process.draw_Context.slots[MFD_COLOUR_SLOT];
    const StateRegion font = {&font_StrokeState, sizeof font_StrokeState};
    const StateRegion colour = {&mfd_geom_Process.mfd_Colour, sizeof mfd_geom_Process.mfd_Colour};
    const StateRegion label = {mfd_geom_Process.mfd_LabelText, sizeof mfd_geom_Process.mfd_LabelText};
    const StateRegion textX = {&mfd_geom_Process.mfd_TextX, sizeof mfd_geom_Process.mfd_TextX}, textY = {&mfd_geom_Process.mfd_TextY, sizeof mfd_geom_Process.mfd_TextY};
    const StateRegion colourSlot = {slot, sizeof *slot};
    int32_t n = 0;
    auto add = [&](const StateRegion& r) { out[n++] = r; };
    add(font);
    switch (part) {
    case MFD_PART_ROUTE:
        for (const StateRegion& r : {colour, label, textX, textY}) add(r);
        add({&mfd_geom_Process.mfd_PointX, sizeof mfd_geom_Process.mfd_PointX});
        add({&mfd_geom_Process.mfd_PointY, sizeof mfd_geom_Process.mfd_PointY});
        break;
    case MFD_PART_LADDERS:
        for (const StateRegion& r : {colour, label, textX, textY, colourSlot}) add(r);
        break;
    case MFD_PART_FOOTER:
        for (const StateRegion& r : {colour, colourSlot}) add(r);
        add({&mfd_picture_Process.mfd_SymbolAngle, sizeof mfd_picture_Process.mfd_SymbolAngle});
        add({mfd_TitleBuffer, sizeof mfd_TitleBuffer});
        add({mfd_picture_Process.mfd_LineBuffer[1], sizeof mfd_picture_Process.mfd_LineBuffer[1]});
        break;
    case MFD_PART_BODY: add(colourSlot); break;
    default:
        add(colourSlot);
        add({mfd_picture_Process.mfd_LineBuffer[0], sizeof mfd_picture_Process.mfd_LineBuffer[0]});
        break;
    }
    return n;
}

MfdKeptPart& Part(int32_t part) { return mfd_Flight.kept[mfd_Process.mfd_KeptSide != 0].parts[part]; }

}  // namespace

bool mfd_PartsKept(void) { return mfd_Process.mfd_KeptSide >= 0; }

void mfd_PartsForget(int32_t side) { mfd_Flight.kept[side != 0] = {}; }

MfdKey mfd_PartKey(void) {
    MfdKey k;
    const MfdPageRecord* page = mfd_Process.mfd_KeptSide == 1 ? mfd_RightPage : mfd_LeftPage;
    k.Add((uintptr_t)page).Add(mfd_SubMode).Add(mfd_Process.mfd_EnlargedFlag).Add(mfd_picture_Process.mfd_ColourPicture);
    k.Add(vcp_Process.vcp_DisplayScale[0]).Add(vcp_Process.vcp_DisplayScale[1]).Add(vcp_Process.vcp_DisplayCentre[0]).Add(vcp_Process.vcp_DisplayCentre[1]);
    k.Add(vcp_Process.vcp_DisplayFactor).Add((uintptr_t)dsurf_Process.draw_Context.shadeTable);
    // The cockpit colours' slot and the picture's violet are set by the
    // page before they are drawn with.
    for (int32_t i = 0; i < DRAW_COLOUR_SLOTS; i++)
        if (i != MFD_COLOUR_SLOT && i != MFD_VIOLET) k.Add(dsurf_Process.draw_Context.slots[i]);
    for (uint8_t index : vcp_Process.vcp_ColourTable) {
        k.Add(index);
        for (int32_t c = 0; c < 3; c++) k.Add(pal_Process.pal_Current.palette[index * 3 + c]);
    }
    return k;
}

bool mfd_PartPlayed(int32_t part, const MfdKey& key) {
    MfdKeptPart& p = Part(part);
    const bool same = !key.full && p.key.size() == key.size && memcmp(p.key.data(), key.bytes, key.size) == 0;
    if (same && p.lines.usable && draw_LineRecordPlay(p.lines)) {
        StateRegion state[kStateRegions];
        const int32_t n = PartState(part, state);
        const uint8_t* from = p.after.data();
        for (int32_t i = 0; i < n; i++) {
            memcpy(state[i].at, from, state[i].size);
            from += state[i].size;
        }
        mfd_Flight.partsPlayed++;
        return true;
    }
    if (key.full) p.key.clear();
    else p.key.assign(key.bytes, key.bytes + key.size);
    draw_LineRecordOpen(&p.lines);
    mfd_Process.mfd_RecordedPart = part;
    return false;
}

void mfd_PartDrawn(int32_t part) {
    if (mfd_Process.mfd_RecordedPart != part) return;
    draw_LineRecordClose();
    mfd_Process.mfd_RecordedPart = -1;
    MfdKeptPart& p = Part(part);
    StateRegion state[kStateRegions];
    const int32_t n = PartState(part, state);
    size_t size = 0;
    for (int32_t i = 0; i < n; i++) size += state[i].size;
    p.after.resize(size);
    uint8_t* to = p.after.data();
    for (int32_t i = 0; i < n; i++) {
        memcpy(to, state[i].at, state[i].size);
        to += state[i].size;
    }
    mfd_Flight.partsDrawn++;
}
