// The cockpit panel module: the panel views and their caches, the drawing
// target and state save, the MFD zoom and the panel redraw scheduler.
#include "cockpit/vcp.h"
#include "render/frame_hooks.h"

#include <algorithm>
#include <cstring>

#include "cockpit/avionkrx.h"
#include "cockpit/hud_draw.h"
#include "cockpit/mfd.h"
#include "display/dsurf.h"
#include "display/hw3d.h"
#include "display/pal.h"
#include "display/rast.h"
#include "display/vid.h"
#include "base/fix.h"
#include "sim/obj.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/view.h"
#include "world/level.h"
#include "world/pak.h"
#include "base/life.h"
#include "world/world_state.h"

// The flight's panel state; VcpFlightForget resets it to these defaults when the flight ends.
VcpFlight vcp_Flight;
LIFE_RECORD(LIFE_FLIGHT, vcp_Flight)
VcpProcess vcp_Process;
LIFE_PROCESS_RECORD(vcp_Process)
int32_t mfd_MapZoom = MFD_ZOOM_MIN;

namespace {

// The whole 320 x 240 design space as a screen rect, used by table rows that fill the screen;
// undefined after the table.
#define FULL {0, 0, 319, 239}

// Pushes deeper than this still count in g_depth but save nothing, and the pops at those depths
// restore nothing.
constexpr int32_t kStackDepth = 8;

struct VcpFlightLocal {
    // The screen scale (16.16) panel selection sets to 1.0 for the image rects.
    int32_t g_screenScale = 65536;
    // Nesting count of vcp_DrawStatePush against vcp_DrawStatePop; it may exceed kStackDepth and
    // never goes below zero.
    int32_t g_depth = 0;
    bool operator==(const VcpFlightLocal&) const = default;
};
VcpFlightLocal g_flight;
// References to the members, so the code reads them as plain globals while the flight reset clears
// them with the struct.
constexpr int32_t& g_screenScale = g_flight.g_screenScale;
constexpr int32_t& g_depth = g_flight.g_depth;
struct VcpProcessLocal {
    // Holds the texture key copied for lookup, cut to PAK_TEXTURE_KEY_SIZE - 1 characters and
    // always terminated.
    char g_nameBuffer[PAK_TEXTURE_KEY_SIZE]{};
    _DRAW_SURFACE g_stack[kStackDepth]{};
    uint8_t g_slotStack[kStackDepth]{};
    // Image heights of the cached panels.
    int32_t g_heightCache[VCP_VIEWS]{};
};
VcpProcessLocal g_process;
constexpr char (&g_nameBuffer)[PAK_TEXTURE_KEY_SIZE] = g_process.g_nameBuffer;
constexpr _DRAW_SURFACE (&g_stack)[kStackDepth] = g_process.g_stack;
constexpr uint8_t (&g_slotStack)[kStackDepth] = g_process.g_slotStack;
constexpr int32_t (&g_heightCache)[VCP_VIEWS] = g_process.g_heightCache;


// Does nothing unless hardware 3D is active, the entry is non-null and the descriptor has an
// upload routine.
void Upload(void* entry) {
    if (hw3d_Process.hw3d_Active && entry && hw3d_Process.hw3d_Descriptor.uploadImage) hw3d_Process.hw3d_Descriptor.uploadImage(entry, nullptr, 0, 0);
}

// True when the MFD of group g shows a page whose background is not restored.
bool MfdKeepsPicture(int32_t group) {
    // Only the right MFD group reads the right page; every other group, the left one included,
    // reads the left page.
    return mfd_PageKeepsPicture(group == VCP_GROUP_MFD_RIGHT ? mfd_RightPage : mfd_LeftPage);
}

// One panel repaint: push, select the panel, restore, gauges, pop, upload.
// A panel without image pixels is skipped whole, and so is one whose
// `unchanged` test, asked once the panel is selected, says it would show
// what it shows.
void Repaint(int32_t view, bool restore, int32_t routines, bool defer, int32_t group, bool count = true,
             bool (*unchanged)(void) = nullptr) {
    // The push comes first so that the pop in either branch below puts back the caller's surface.
    // The view number is 1-based: Repaint(3, ...) selects vcp_Views[2], the left MFD row.
    vcp_DrawStatePush();
    frame_hooks_Flight.vcp_CockpitPanel = view;
    // The unchanged test runs only after a successful select, so it sees the panel target, and is
    // never asked about a missing image.
    if (vcp_PanelTargetSelect() == 0 && !(unchanged && unchanged())) {
        if (restore) avionkrx_RestoreLoresBackgrounds();
        if (view == 3) {
            mfd_LeftDraw();
        } else if (view == 5) {
            mfd_RightDraw();
        } else {
            for (int32_t r = 0; r < routines; r++) avionkrx_GaugesDraw(view, r);
        }
        vcp_DrawStatePop();
        // A deferred texture is uploaded once at the end of vcp_InstrumentsDraw; a second deferred
        // repaint before then replaces it, so only the last one is uploaded.
        if (defer) vcp_Flight.vcp_DeferredUpload = vcp_Flight.vcp_CurrentTexture;
        else Upload(vcp_Flight.vcp_CurrentTexture);
    } else {
        vcp_DrawStatePop();
    }
    // A group of -1 clears no dirty byte; callers pass it when they clear the byte themselves or
    // the panel has none.
    if (group >= 0) vcp_Process.vcp_DirtyFlags[group] = 0;
    // The frame budget counts this frame's repaints; the scheduler's thresholds in
    // vcp_InstrumentsDraw read it.
    if (count) vcp_Flight.vcp_FrameBudget++;
}

void RepaintMfd(int32_t side) {
    // Side 1 is the right MFD (view 5), side 0 the left (view 3); the background is restored only
    // when the page does not keep its picture.
    const int32_t group = side ? VCP_GROUP_MFD_RIGHT : VCP_GROUP_MFD_LEFT;
    Repaint(side ? 5 : 3, !MfdKeepsPicture(group), 1, false, group, true,
            side ? mfd_RightPanelUnchanged : mfd_LeftPanelUnchanged);
}

// The flight's panel state cleared where the flight ends: the texture the
// last panel drew into is gone with the flight's memory.
void VcpFlightForget(void) {
    // Both structs go back to their defaults, which also empties the image and entry caches and
    // drops any deferred upload.
    vcp_Flight = {};
    g_flight = {};
}

};  // namespace
LIFE_RECORD(LIFE_FLIGHT, g_flight)
LIFE_PROCESS_RECORD(g_process)
LIFE_RESET(LIFE_FLIGHT, VcpFlightForget, "vcp")

const VcpView vcp_Views[VCP_VIEWS] = {
    {"KRXVRTC:KRXG02.PCX", "KRXVRTCN:KRXG02N.PCX", 256, {0, 0, 255, 255}, FULL, nullptr},
    {"KRXVRTC:KRXG02.PCX", "KRXVRTCN:KRXG02N.PCX", 256, {0, 0, 255, 255}, FULL, vcp_InstrumentsDraw},
    {"KRXVRTC:KRXG03.PCX", "KRXVRTCN:KRXG03N.PCX", 256, {0, 0, 255, 255}, {66, 25, 254, 214}, mfd_LeftDraw},
    {"KRXVRTC:KRXG04.PCX", "KRXVRTCN:KRXG04N.PCX", 128, {0, 0, 128, 128}, FULL, vcp_InstrumentsDraw},
    {"KRXVRTC:KRXG05.PCX", "KRXVRTCN:KRXG05N.PCX", 256, {0, 0, 255, 255}, {66, 25, 254, 214}, mfd_RightDraw},
    {"KRXVRTC:KRXG08.PCX", "KRXVRTCN:KRXG08N.PCX", 128, {0, 0, 127, 127}, FULL, vcp_CentreConsoleRepaint},
    {"KRXVRTC:KRXG06.PCX", "KRXVRTCN:KRXG06N.PCX", 32, {0, 0, 31, 31}, FULL, nullptr},
    {"KRXVRTC:KRXG02.PCX", "KRXVRTCN:KRXG02N.PCX", 32, {0, 0, 31, 31}, FULL, nullptr},
    {"KRXVRTC:KRXG02.PCX", "KRXVRTCN:KRXG02N.PCX", 32, {0, 0, 31, 31}, FULL, vcp_InstrumentsDraw},
    {"KRXVRTC:KRXG11.PCX", "KRXVRTCN:KRXG11N.PCX", 64, {0, 0, 63, 63}, FULL, vcp_InstrumentsDraw},
    {"KRXVRTC:KRXG12.PCX", "KRXVRTCN:KRXG12N.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRXG13.PCX", "KRXVRTCN:KRXG13N.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRXG02.PCX", "KRXVRTCN:KRXG02N.PCX", 32, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRXG14.PCX", "KRXVRTCN:KRXG14N.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRXG15.PCX", "KRXVRTCN:KRXG15N.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRXG16.PCX", "KRXVRTCN:KRXG16N.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRXG17.PCX", "KRXVRTCN:KRXG17N.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRXV12.PCX", "KRXVRTCN:KRXV12N.PCX", 32, {0, 0, 31, 63}, FULL, nullptr},
    {"KRXVRTC:KRXG09.PCX", "KRXVRTCN:KRXG09N.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRXG01.PCX", "KRXVRTCN:KRXG01N.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRX_LANT.PCX", "KRXVRTCN:KRX_LANT.PCX", 256, {0, 0, 255, 255}, FULL, nullptr},
    {"KRXVRTC:KRX_LANT.PCX", "KRXVRTCN:KRX_LANT.PCX", 128, {0, 0, 127, 127}, {241, 5, 316, 80}, nullptr},
    {"KRXVRTC:KRX_LANT.PCX", "KRXVRTCN:KRX_LANT.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
    {"KRXVRTC:KRXG07.PCX", "KRXVRTCN:KRXG07N.PCX", 128, {0, 0, 127, 127}, FULL, nullptr},
};
#undef FULL

void vcp_DisplayFactorUpdate(void) {
    // K = ((256 * S.x) >> 16) * zoom >> 16, with S.x in 16.16. For example, S.x = 65536 gives 256,
    // and a zoom of 65536 then gives K = 256.
    vcp_Process.vcp_DisplayFactor = (int32_t)(((int64_t)((256 * (int64_t)vcp_Process.vcp_DisplayScale[0]) >> 16) * mfd_MapZoom) >> 16);
}

void vcp_PanelCacheClear(void) {
    // Empty caches make vcp_PanelTargetSelect look every image up again. The pending flag makes
    // the next vcp_InstrumentsDraw restore the backgrounds and schedule a full repaint.
    memset(vcp_Flight.vcp_PixelCache, 0, sizeof vcp_Flight.vcp_PixelCache);
    memset(vcp_Flight.vcp_EntryCache, 0, sizeof vcp_Flight.vcp_EntryCache);
    vcp_Flight.vcp_BackgroundsPending = 1;
    mfd_PanelPicturesForget();
}

void vcp_PanelArtLoad(void) {
    // The background table is cleared before the gauge module loads its art.
    memset(avionkrx_Flight.avionkrx_Backgrounds, 0, sizeof avionkrx_Flight.avionkrx_Backgrounds);
    avionkrx_LoadAvionicAssets();
    vcp_PanelCacheClear();
}

void vcp_PanelArtFree(void) {
    // The background buffers are the gauge module's; it frees them with its art.
    avionkrx_ReleaseAvionicAssets();
    vcp_PanelCacheClear();
}

void vcp_ViewportFromRect(int32_t view) {
    if (view < 0 || view >= VCP_VIEWS) return;
    const int32_t* r = vcp_Process.vcp_RectTable ? vcp_Views[view].image : vcp_Views[view].screen;
    int32_t c[4];
    for (int32_t i = 0; i < 4; i++) c[i] = (int32_t)(((int64_t)r[i] * g_screenScale) >> 16);
    _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    s.clipX1 = c[0];
    s.clipY1 = c[1];
    s.clipX2 = c[2];
    s.clipY2 = c[3];
    // The fractional clip copies are in 1/128 units.
    s.clipX1F = c[0] * 128;
    s.clipY1F = c[1] * 128;
    s.clipX2F = c[2] * 128;
    s.clipY2F = c[3] * 128;
    vcp_Process.vcp_DisplayCentre[0] = (c[0] + c[2]) / 2;
    vcp_Process.vcp_DisplayCentre[1] = (c[1] + c[3]) / 2;
}

int32_t vcp_PanelTargetSelect(void) {
    // The panel word is 1-based; 0 selects nothing and returns -1 before anything is touched.
    const int32_t view = frame_hooks_Flight.vcp_CockpitPanel - 1;
    if (view < 0 || view >= VCP_VIEWS) return -1;
    const VcpView& v = vcp_Views[view];
    // This is set before the image check, so a failed select leaves it set until the next pop
    // clears it.
    vcp_Flight.vcp_PanelTarget = 1;
    // The lookup runs once per view until the caches are cleared, so a change of the night byte
    // shows only after vcp_PanelCacheClear.
    if (!vcp_Flight.vcp_PixelCache[view]) {
        const char* name = vcp_Flight.vcp_NightByte ? v.nightImage : v.dayImage;
        strncpy(g_nameBuffer, name, sizeof g_nameBuffer - 1);
        g_nameBuffer[sizeof g_nameBuffer - 1] = 0;
        vcp_Flight.vcp_PixelCache[view] = pak_TextureFind(g_nameBuffer);
        // The height is read from the pak state the find just set, and is 0 when no image was
        // found.
        g_heightCache[view] = vcp_Flight.vcp_PixelCache[view] ? world_Process.pak.pak_TextureHeight : 0;
        if (hw3d_Process.hw3d_Active) vcp_Flight.vcp_EntryCache[view] = pak_TextureEntryFind(g_nameBuffer);
    }
    vcp_Process.vcp_CurrentPixels = const_cast<uint8_t*>(vcp_Flight.vcp_PixelCache[view]);
    // In software mode the texture is null, so neither the direct nor the deferred upload does
    // anything.
    vcp_Flight.vcp_CurrentTexture = hw3d_Process.hw3d_Active ? vcp_Flight.vcp_EntryCache[view] : nullptr;
    if (vcp_Flight.vcp_CurrentTexture && hw3d_Process.hw3d_Descriptor.prepareImage) hw3d_Process.hw3d_Descriptor.prepareImage(vcp_Flight.vcp_CurrentTexture);
    // A missing image: nothing may draw through a null surface.
    if (!vcp_Process.vcp_CurrentPixels) return -1;
    _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    s.base = vcp_Process.vcp_CurrentPixels;
    vcp_Process.vcp_RectTable = 1;
    // An 8-bit image: the row width serves as both width and stride.
    s.width = s.bytesPerRow = v.rowWidth;
    // Never past the image: a rect row beyond its height is left out.
    s.height = std::min(v.image[3] + 1, g_heightCache[view]);
    s.size = s.width * s.height;
    // Width relative to the 320-wide design space in 1/256: a 256 row gives 204, a 128 row gives
    // 102.
    s.xScale = v.rowWidth * 256 / 320;
    s.bitsPerPixel = 8;
    s.bytesPerPixel = 1;
    dsurf_Process.draw_Context.colourSlot = 8;
    poly_SetPixelMode(vid_Process.vid_State.bitsPerPixel == 16 ? 2 : 1);
    // The image rect is taken at 1.0, then the screen scale is put back so that later screen
    // selects keep it.
    const int32_t scale = g_screenScale;
    g_screenScale = 65536;
    vcp_ViewportFromRect(view);
    g_screenScale = scale;
    s.clipY2 = std::min(s.clipY2, s.height);
    s.clipY2F = s.clipY2 * 128;
    const int32_t* im = v.image;
    const int32_t* sc = v.screen;
    // Image span over screen span in 16.16. For the left MFD: (255 << 16) / 188 = 88891 across and
    // (255 << 16) / 189 = 88421 down.
    vcp_Process.vcp_DisplayScale[0] = ((im[2] - im[0]) << 16) / (sc[2] - sc[0]);
    vcp_Process.vcp_DisplayScale[1] = ((im[3] - im[1]) << 16) / (sc[3] - sc[1]);
    // Half the image span in 1/128 units: a span of 255 gives 16320.
    s.centreXF = (im[2] - im[0]) * 64;
    s.centreYF = (im[3] - im[1]) * 64;
    vcp_DisplayFactorUpdate();
    return 0;
}

void vcp_ScreenTargetSelect(void) {
    // A cleared rect table makes vcp_ViewportFromRect use the screen rects.
    vcp_Process.vcp_RectTable = 0;
    vcp_Flight.vcp_PanelTarget = 0;
    // Fills on the screen write through the blit destination, which a panel
    // drawn before may have left on its own pixels.
    const _DRAW_SURFACE& d = dsurf_Process.draw_CurrentSurface;
    // The blit width is the row length in pixels, not bytes.
    if (d.base && d.bytesPerPixel > 0) draw_SetBlitDest(d.base, d.bytesPerRow / d.bytesPerPixel);
    // A zero width scale is taken as 1.0.
    g_screenScale = dsurf_Process.draw_CurrentSurface.widthScale ? dsurf_Process.draw_CurrentSurface.widthScale : 65536;
    // Panel 0 gives view -1, which vcp_ViewportFromRect rejects, leaving the clip as it was.
    vcp_ViewportFromRect(frame_hooks_Flight.vcp_CockpitPanel - 1);
    vcp_Process.vcp_DisplayScale[0] = vcp_Process.vcp_DisplayScale[1] = g_screenScale;
    vcp_DisplayFactorUpdate();
}

void vcp_DrawStatePush(void) {
    // Past depth 8 the surface and colour slot are not saved, but the depth still rises so that
    // the pops stay paired.
    if (g_depth < kStackDepth) {
        g_stack[g_depth] = dsurf_Process.draw_CurrentSurface;
        g_slotStack[g_depth] = dsurf_Process.draw_Context.colourSlot;
    }
    g_depth++;
    // The MFD plots' rotation block: the player's angles, or those the
    // cockpit model pass kept while the 3D cockpit view is on.
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    FixAngles a{};
    // With the viewed object hidden and outside cockpit-to-cockpit, the angles
    // vcp_CockpitModelPass saved are used; with no player, zero angles.
    if ((view_Process.ViewFlags & VIEW_OPT_HIDE_VIEWED) && !view_Process.view_Words.cockpitToCockpit) a = vcp_Flight.vcp_SavedAngles;
    else if (player) a = player->angles;
    fix_SinCosAngles(a.heading, a.pitch, a.roll, &vcp_Process.vcp_DisplayTrig);
    fix_TrigToDouble(&vcp_Process.vcp_DisplayTrig);
    // Without a player the plot position and angles keep their last values, while the trig block
    // is still rebuilt.
    if (player) {
        vcp_Process.vcp_PlotPosition = player->position;
        vcp_Process.vcp_PlotAngles = a;
    }
}

void vcp_DrawStatePop(void) {
    // An unmatched pop does nothing.
    if (g_depth <= 0) return;
    g_depth--;
    if (g_depth < kStackDepth) {
        dsurf_Process.draw_CurrentSurface = g_stack[g_depth];
        dsurf_Process.draw_Context.colourSlot = g_slotStack[g_depth];
    }
    vcp_Flight.vcp_PanelTarget = 0;
    const int32_t bits = dsurf_Process.draw_CurrentSurface.bitsPerPixel;
    // The pixel mode follows the restored surface: 32-bit gives 5, 16-bit gives 3, an 8-bit
    // surface on 16-bit video gives 2, and otherwise 1.
    poly_SetPixelMode(bits == 32 ? 5 : bits == 16 ? 3 : vid_Process.vid_State.bitsPerPixel == 16 ? 2 : 1);
}

void mfd_MapZoomAdjust(int32_t step) {
    // The step is subtracted in 64 bits, so a positive step lowers the zoom value with no overflow
    // before the clamp. K is not recomputed here; the next target select does that.
    const int64_t z = (int64_t)mfd_MapZoom - step;
    mfd_MapZoom = (int32_t)std::clamp<int64_t>(z, MFD_ZOOM_MIN, MFD_ZOOM_MAX);
}

void mem_FillDwords(void* dest, uint32_t value, size_t bytes) {
    uint8_t* p = static_cast<uint8_t*>(dest);
    uint8_t v[4];
    memcpy(v, &value, 4);
    // The panels' clears are one colour in all four bytes: a plain fill.
    if (v[0] == v[1] && v[0] == v[2] && v[0] == v[3]) {
        memset(p, v[0], bytes);
        return;
    }
    size_t i = 0;
    // Whole 4-byte words first, then a tail of 1 to 3 bytes taken from the value's bytes in memory
    // order. For example, 7 bytes gives one word and then v[0], v[1], v[2].
    for (; i + 4 <= bytes; i += 4) memcpy(p + i, v, 4);
    for (; i < bytes; i++) p[i] = v[i & 3];
}
void mem_FillDwordsC(void* dest, uint32_t value, size_t bytes) { mem_FillDwords(dest, value, bytes); }

// View 2 with two gauge routines, clearing the odometer's dirty byte.
void vcp_DrawUpperRightConsole(void) { Repaint(2, true, 2, false, VCP_GROUP_ODOMETER); }

void vcp_DrawCentreConsole(void) {
    // Views and groups pair by index.
    static const int32_t views[5] = {4, 14, 15, 16, 17};
    static const int32_t groups[5] = {VCP_GROUP_ATTITUDE, VCP_GROUP_AIRSPEED, VCP_GROUP_ALTIMETER, VCP_GROUP_AOA,
                                      VCP_GROUP_VVI};
    for (int32_t i = 0; i < 5; i++) Repaint(views[i], true, 1, false, groups[i]);
}

void vcp_DrawRightGauges(void) {
    Repaint(10, true, 1, false, VCP_GROUP_NOZZLE);
    Repaint(11, true, 1, false, VCP_GROUP_RPM);
    Repaint(12, true, 1, false, VCP_GROUP_TEMPERATURE);
}

void vcp_CentreConsoleRepaint(void) {
    // Ends the drawing state pushed before it, then repaints the five centre gauges, each with its
    // own push and pop.
    vcp_DrawStatePop();
    vcp_DrawCentreConsole();
}

void vcp_HudPanelClear(void) {
    // With no routines, this restores the background and uploads; it clears no group and does not
    // count against the budget.
    Repaint(VCP_HUD_VIEW, true, 0, false, -1, false);
    hud_frame_Flight.HudDrawing = 0;
}

void vcp_InstrumentsDraw(void) {
    const bool pending = vcp_Flight.vcp_BackgroundsPending || vcp_Process.vcp_FullRepaintPending;
    // Nothing is drawn unless the view is cockpit-to-cockpit, a repaint is pending or the
    // panel-first flag is set.
    if (!view_Process.view_Words.cockpitToCockpit && !pending && !(view_Process.ViewFlags & VIEW_OPT_PANEL_FIRST)) return;
    if (!pending && view_Process.ViewedObject != net_Process.client.Client_PlayerObject) return;
    // After the art loads, the first call only restores the backgrounds and schedules the full
    // repaint for the next call.
    if (vcp_Flight.vcp_BackgroundsPending) {
        vcp_Flight.vcp_BackgroundsPending = 0;
        avionkrx_RestoreLoresBackgrounds();
        vcp_Process.vcp_FullRepaintPending = 1;
        return;
    }
    bool carry = false;
    // The full repaint draws every group whatever its dirty byte, and each repaint clears its own
    // byte.
    if (vcp_Process.vcp_FullRepaintPending) {
        vcp_DrawUpperRightConsole();
        Repaint(3, true, 1, false, VCP_GROUP_MFD_LEFT);
        vcp_DrawCentreConsole();
        Repaint(5, true, 1, false, VCP_GROUP_MFD_RIGHT);
        Repaint(6, true, 1, false, VCP_GROUP_HEADING);
        vcp_DrawRightGauges();
        Repaint(19, true, 2, false, VCP_GROUP_STICK);
        Repaint(20, true, 1, false, VCP_GROUP_THREAT);
        Repaint(24, true, 1, false, VCP_GROUP_GEAR);
        vcp_Process.vcp_FullRepaintPending = 0;
    } else {
        // The view's heading as the pilot turns his head: away from the
        // aircraft's nose by more than 40 steps, the panels are out of sight.
        const ObjectRecord* player = net_Process.client.Client_PlayerObject;
        const uint32_t nose = player ? (uint32_t)player->angles.heading : 0u;
        // The head's turn from the nose, masked to 25 bits and shifted down 16, falls in 0..511;
        // values 41 to 399 skip the panels. For example, 0x300000 gives 48 and returns.
        const int32_t heading = (int32_t)((((uint32_t)view_State.angles.heading - nose) & 0x1FFFFFF) >> 16);
        if (heading > 40 && heading < 400) return;
        avionkrx_GaugeChangeDetect();
        uint8_t* d = vcp_Process.vcp_DirtyFlags;
        // When the last frame left a budget and the phase is nonzero, both are reset and the
        // attitude pair waits. Otherwise the phase advances, and a dirty attitude repaints views 2
        // (deferred) and 4, starting the budget at 2.
        if (vcp_Flight.vcp_FrameBudget && vcp_Process.vcp_FramePhase) {
            vcp_Flight.vcp_FrameBudget = 0;
            vcp_Process.vcp_FramePhase = 0;
        } else {
            vcp_Flight.vcp_FrameBudget = 0;
            vcp_Process.vcp_FramePhase++;
            if (d[VCP_GROUP_ATTITUDE]) {
                Repaint(2, false, 1, true, -1, false);
                Repaint(4, true, 1, false, -1, false);
                d[VCP_GROUP_ATTITUDE] = 0;
                vcp_Flight.vcp_FrameBudget = 2;
            }
        }
        // The phase splits the budget-limited gauges between alternate frames.
        const bool phase = vcp_Process.vcp_FramePhase != 0;
        if (d[VCP_GROUP_THREAT] && phase) {
            Repaint(20, true, 1, false, -1, false, mfd_ThreatPanelUnchanged);
        }
        // When both MFDs are dirty, only one repaints per frame: the left when the alternator is
        // nonzero, otherwise the right.
        if (d[VCP_GROUP_MFD_LEFT] && d[VCP_GROUP_MFD_RIGHT]) {
            if (vcp_Flight.vcp_MfdAlternator) {
                RepaintMfd(0);
                vcp_Flight.vcp_MfdAlternator = 0;
            } else {
                RepaintMfd(1);
                vcp_Flight.vcp_MfdAlternator++;
            }
        } else if (d[VCP_GROUP_MFD_LEFT]) {
            RepaintMfd(0);
            vcp_Flight.vcp_MfdAlternator = 0;
        } else if (d[VCP_GROUP_MFD_RIGHT]) {
            RepaintMfd(1);
            vcp_Flight.vcp_MfdAlternator++;
        }
        if (d[VCP_GROUP_ALTIMETER]) Repaint(15, true, 1, false, VCP_GROUP_ALTIMETER);
        if (d[VCP_GROUP_AIRSPEED]) Repaint(14, true, 1, false, VCP_GROUP_AIRSPEED);
        // The heading gauge repaints only for head turns of 401 to 507, which sit near the nose
        // from the other side.
        if (d[VCP_GROUP_HEADING] && heading > 400 && heading < 508) Repaint(6, true, 1, false, VCP_GROUP_HEADING);
        // Past 4 repaints this frame, AOA and category wait on phase frames, and VVI and odometer
        // wait on the others. Past 5 repaints, nozzle waits on non-phase frames, RPM on phase
        // frames, and the rest are carried over.
        if (!(vcp_Flight.vcp_FrameBudget > 4 && phase) && d[VCP_GROUP_AOA]) {
            Repaint(16, false, 1, false, VCP_GROUP_AOA);
            if (d[VCP_GROUP_CATEGORY]) Repaint(18, true, 1, false, VCP_GROUP_CATEGORY);
        }
        if (!(vcp_Flight.vcp_FrameBudget > 4 && !phase)) {
            if (d[VCP_GROUP_VVI]) Repaint(17, false, 1, false, VCP_GROUP_VVI);
            if (d[VCP_GROUP_ODOMETER]) Repaint(2, false, 1, true, VCP_GROUP_ODOMETER);
        }
        if (!(vcp_Flight.vcp_FrameBudget > 5 && !phase) && d[VCP_GROUP_NOZZLE]) Repaint(10, true, 1, false, VCP_GROUP_NOZZLE);
        if (!(vcp_Flight.vcp_FrameBudget > 5 && phase) && d[VCP_GROUP_RPM]) Repaint(11, true, 1, false, VCP_GROUP_RPM);
        if (vcp_Flight.vcp_FrameBudget > 5 && !phase) {
            carry = true;
        } else {
            if (d[VCP_GROUP_TEMPERATURE]) Repaint(12, true, 1, false, VCP_GROUP_TEMPERATURE);
            if (d[VCP_GROUP_STICK]) Repaint(19, true, 2, false, VCP_GROUP_STICK);
            if (d[VCP_GROUP_GEAR]) Repaint(24, true, 1, false, VCP_GROUP_GEAR);
        }
    }
    // Without a carry, the budget becomes 1 only on a phase frame that repainted nothing, which
    // makes the next frame take the reset branch. Otherwise it becomes 0.
    if (!carry) vcp_Flight.vcp_FrameBudget = (vcp_Flight.vcp_FrameBudget == 0 && vcp_Process.vcp_FramePhase) ? 1 : 0;
    if (vcp_Flight.vcp_DeferredUpload) {
        Upload(vcp_Flight.vcp_DeferredUpload);
        vcp_Flight.vcp_DeferredUpload = nullptr;
    }
    // This makes vcp_PanelViewDraw restore its panel's background the next time it draws.
    vcp_Flight.vcp_PanelDirty = 1;
}

void vcp_CockpitSetup(void) {
    mfd_MapZoom = MFD_ZOOM_MIN;
    // Eight colour entries take the level's MFD colour, and the ninth is zero.
    memset(vcp_Process.vcp_ColourTable, (uint8_t)world_Process.level.level_MfdColour, 8);
    vcp_Process.vcp_ColourTable[8] = 0;
    vcp_Flight.vcp_PanelTarget = 0;
    // The stored colour is set to white before the match, so the white index is whatever palette
    // entry matches it.
    pal_Process.pal_Current.work.red = pal_Process.pal_Current.work.green = pal_Process.pal_Current.work.blue = 255;
    vcp_Process.vcp_WhiteIndex = (uint8_t)pal_MatchStoredRgb();
    // Palette entry 23's three components are set to 128.
    memset(pal_Process.pal_Current.palette + 23 * 3, 128, 3);
    vcp_Flight.vcp_DeferredUpload = nullptr;
    // The full repaint is scheduled here. While the backgrounds are still pending, the call below
    // only restores them.
    vcp_Process.vcp_FullRepaintPending = 1;
    avion_DisplayStateReset();
    if (vcp_Flight.vcp_BackgroundsPending) vcp_InstrumentsDraw();
}

void vcp_PanelViewSelect(int32_t mode) {
    // Mode 1 targets the screen and mode 2 only refreshes the glass reflection; any other mode
    // targets the panel image.
    if (mode == 1) {
        vcp_ScreenTargetSelect();
    } else if (mode == 2) {
        avionkrx_GlassReflectionRefresh();
        return;
    } else {
        vcp_PanelTargetSelect();
    }
    vcp_PanelViewDraw();
}

void vcp_PanelViewDraw(void) {
    // Only the player's own object gets its panel views drawn.
    if (!net_Process.client.Client_PlayerObject || view_Process.ViewedObject != net_Process.client.Client_PlayerObject) return;
    if (vcp_Process.vcp_FullRepaintPending) {
        // vcp_InstrumentsDraw repaints change the panel word, so it is saved and put back.
        const int32_t view = frame_hooks_Flight.vcp_CockpitPanel;
        vcp_InstrumentsDraw();
        frame_hooks_Flight.vcp_CockpitPanel = view;
    }
    const int32_t view = frame_hooks_Flight.vcp_CockpitPanel;
    if (view < 1 || view > VCP_VIEWS) return;
    void (*routine)(void) = vcp_Views[view - 1].draw;
    if (!routine) return;
    // Instrument views draw into the panel image itself.
    if (routine == vcp_InstrumentsDraw) {
        vcp_DrawStatePush();
        vcp_PanelTargetSelect();
        routine();
        vcp_DrawStatePop();
    } else {
        // Other routines draw on the screen. The panel image's background is restored first when
        // the panel is dirty or the view has changed, except for view 6 and for an MFD whose page
        // keeps its picture.
        if (vcp_Flight.vcp_PanelDirty || view != vcp_Flight.vcp_LastView) {
            vcp_DrawStatePush();
            const int32_t group = view == 3 ? VCP_GROUP_MFD_LEFT : VCP_GROUP_MFD_RIGHT;
            if (vcp_PanelTargetSelect() == 0 && view != 6 && !((view == 3 || view == 5) && MfdKeepsPicture(group)))
                avionkrx_RestoreLoresBackgrounds();
            vcp_DrawStatePop();
            vcp_Flight.vcp_PanelDirty = 0;
            vcp_Flight.vcp_LastView = view;
        }
        vcp_DrawStatePush();
        vcp_ScreenTargetSelect();
        routine();
        vcp_DrawStatePop();
    }
    // Uploads whatever texture the last target select left; in software mode it is null and
    // nothing happens.
    Upload(vcp_Flight.vcp_CurrentTexture);
}
