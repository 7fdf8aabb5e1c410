// Frame composition: one picture of the flight per client draw, on the 3D
// card's path or the software path, each in its fixed order of world,
// cockpit layers, tints, overlays and the in-game screen state.
#include <algorithm>
#include <cstring>

#include "base/cvar.h"
#include "base/life.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pal_hicolor.h"
#include "display/project.h"
#include "display/rast.h"
#include "display/vid.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "render/frame_hooks.h"
#include "render/levelcolours.h"
#include "render/particle.h"
#include "render/render.h"
#include "render/screenshot.h"
#include "render/sky.h"
#include "platform/simlog.h"
#include "render/terrain_draw.h"
#include "render/tri.h"
#include "render/view.h"
#include "base/runner.h"
#include "world/objrec.h"
#include "world/level.h"
#include "world/world_state.h"

FrameFlight frame_Flight;
LIFE_RECORD(LIFE_FLIGHT, frame_Flight)
FrameProcess frame_Process;
LIFE_PROCESS_RECORD(frame_Process)

namespace {

void FrameFlightForget(void) { frame_Flight = {}; }
LIFE_RESET(LIFE_FLIGHT, FrameFlightForget, "frame")

void ViewedMark(bool on) {
    ObjectRecord* o = view_Process.ViewedObject;
    if (!o) return;
    if (on) {
        if (view_Process.ViewFlags & (VIEW_OPT_HIDE_COCKPIT | VIEW_OPT_HIDE_VIEWED)) o->drawFlags |= 2;
    } else {
        o->drawFlags &= (uint8_t)~2u;
    }
}

// The stars show outside the cloud layer at night, and above the deck at
// every time of day but the sun's (time 0, whose sky above the deck is a
// daylight blue: stars there would be stray specks).
bool StarsWanted(void) {
    return !sky_ClientLevel.sky_InsideCloud && (world_Process.level.level_TimeOfDay == 1 || (frame_Flight.render_AboveCloudDeck && world_Process.level.level_TimeOfDay != 0));
}

// The terrain and its objects with the world's near plane; the span state
// takes the level's shade table first.
void WorldTerrainPass(void) {
    if (world_Flight.level.level_ShadeTable) {
        frame_Process.render_ShadeTables[0] = frame_Process.render_ShadeTables[1] = world_Flight.level.level_ShadeTable;
        rast_Process.poly_SpanState.shadeTable = world_Flight.level.level_ShadeTable;
        rast_Process.poly_SpanState.shadeRows = 32;
    }
    const int32_t near = view_Process.view_NearPlane;
    view_Process.view_NearPlane = 0x1000;
    terrain_DrawFrame();
    view_Process.view_NearPlane = near;
}

void ParticlesPass(void) {
    if (particle_Process.render_ParticleFieldReady && particle_Process.render_ParticleFieldShown) render_ParticleFieldDraw();
}

// The console's blur softens the world under the cockpit layers; on the 3D
// card through the frame locked back from it.
void BlurWorld(void) {
    if (!cvar_Get(CVAR_BLUR)) return;
    const bool here = !render_Locked();
    if (here && !otw_LockSurface()) return;
    pal_BlurView();
    if (here) otw_UnlockSurface();
}

// One card vertex of a full-view fill: position in 1/128 pixel.
_HW3D_VERTEX CardPoint(int32_t x, int32_t y, int32_t depth, uint32_t colour) {
    _HW3D_VERTEX v{};
    v.x = x * 128;
    v.y = y * 128;
    v.z = depth;
    v.weight = 256;
    v.colour = colour;
    return v;
}

void CardTriangle(const _HW3D_VERTEX& a, const _HW3D_VERTEX& b, const _HW3D_VERTEX& c, uint32_t colour) {
    if (hw3d_Process.hw3d_Descriptor.triangle) hw3d_Process.hw3d_Descriptor.triangle(&a, &b, &c, colour, 0x20000, 0);
}

// The view rectangle: the current surface's clip rectangle.
void ViewRect(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    *x1 = s.clipX1;
    *y1 = s.clipY1;
    *x2 = s.clipX2;
    *y2 = s.clipY2;
}

// The redout's red, in software and on the card.
constexpr int32_t kRedoutRed = 0xC0;

// Clamps and stores back the g level; the shifted amount, or 0 when the
// vignette draws nothing.
int32_t VignetteLevel(void) {
    if (!frame_Flight.render_GEffectKind || !(view_Process.ViewFlags & VIEW_OPT_COCKPIT_LAYERS)) return -1;
    frame_Flight.render_GEffectLevel = std::clamp(frame_Flight.render_GEffectLevel, 0, 0xFFF);
    return frame_Flight.render_GEffectLevel >> 4;
}

// The frame's working palette starts as the base one: the cloud fog and the
// glare change some of its entries, and the whole of it is uploaded when they
// do (the cockpit's inks among them).
void WorkingPaletteReset(void) {
    memcpy(frame_Process.render_WorkingPalette, frame_Process.render_BasePalette, sizeof frame_Process.render_WorkingPalette);
}

}  // namespace

bool render_Locked(void) { return otw_Process.otw_State.locked != 0; }

bool render_WorldWanted(void) {
    const bool wanted = (view_Process.ViewFlags & VIEW_OPT_PANEL) ? view_Process.view_Words.cockpitToCockpit != 0 : true;
    frame_Process.render_WorldWanted = wanted ? 1 : 0;
    return wanted;
}

// With panel-first views, or panel views during a change between cockpit
// views.
bool render_InstrumentsWanted(void) {
    return (view_Process.ViewFlags & VIEW_OPT_PANEL_FIRST) || ((view_Process.ViewFlags & VIEW_OPT_PANEL) && view_Process.view_Words.cockpitToCockpit);
}

bool render_CockpitWanted(void) {
    return view_Process.ViewedObject && view_Process.ViewedObject == render_PlayerObject() && (view_Process.ViewFlags & VIEW_OPT_COCKPIT_LAYERS) &&
           !(view_Process.ViewFlags & VIEW_OPT_HIDE_COCKPIT);
}

RenderHudScope render_HudPassStart(void) {
    RenderHudScope scope{input_Process.actions.inmap_NavOverlay, view_Process.view_NearPlane, ViewNearDistance};
    input_Process.actions.inmap_NavOverlay = 0;
    if (!render_Locked()) otw_LockSurface();
    view_Process.view_NearPlane = ViewNearDistance = 0x670;
    frame_hooks_Flight.hud_ProjectionFlag = 1;
    return scope;
}

void render_HudPassFinish(const RenderHudScope& scope) {
    frame_hooks_Flight.hud_ProjectionFlag = 0;
    view_Process.view_NearPlane = scope.nearPlane;
    ViewNearDistance = scope.nearDistance;
    input_Process.actions.inmap_NavOverlay = scope.navOverlay;
}

void render_EndOfFlightMark(void) {
    if (!frame_Flight.render_EndOfFlight) return;
    frame_Flight.render_EndNotice = 0;
    if (!frame_Flight.render_EndStampFlag) {
        frame_Flight.render_EndStamp = runner_Process.app_TickCount.load(std::memory_order_acquire);
        frame_Flight.render_EndStampFlag = 1;
        plat_SimLog("frame", "end of flight state=%d stamp=%u", frame_Flight.render_EndOfFlight, frame_Flight.render_EndStamp);
    }
}

bool render_CoverWanted(void) { return render_CockpitWanted() && !cvar_Get(CVAR_BLUR); }

void render_CoverStart(void) {
    RenderCover& now = frame_Process.cover[0];
    now.count = 0;
    now.full = false;
    render_Tri.cover = &now;
}

// This frame's triangles, and the last frame's with the rows they took (a
// cockpit that has not moved takes the same rows).
int32_t render_CoverFinish(void) {
    render_Tri.cover = nullptr;
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    RenderCover (&cover)[2] = frame_Process.cover;
    int32_t (&coverRows)[5] = frame_Process.coverRows;
    const RenderCover& now = cover[0];
    const RenderCover& last = cover[1];
    const int32_t clip[4] = {s.clipX1, s.clipY1, s.clipX2, s.clipY2};
    const size_t corners = (size_t)now.count * sizeof now.x[0];
    if (now.count != last.count || now.full != last.full || memcmp(clip, coverRows, sizeof clip) != 0 ||
        memcmp(now.x, last.x, corners) != 0 || memcmp(now.y, last.y, corners) != 0) {
        coverRows[4] = render_CoveredRows(now, s.clipX1, s.clipY1, s.clipX2, s.clipY2);
        memcpy(coverRows, clip, sizeof clip);
        cover[1] = now;
    }
    return coverRows[4] < s.clipY2 ? coverRows[4] + 1 : s.clipY2;
}

void render_CardWorldStart(void) {
    WorkingPaletteReset();
    if (sky_ClientLevel.sky_InsideCloud || frame_Flight.render_AboveCloudDeck) {
        if (hw3d_Process.hw3d_Descriptor.colourRegister)
            hw3d_Process.hw3d_Descriptor.colourRegister(3, sky_ClientLevel.sky_ClearColour[0], sky_ClientLevel.sky_ClearColour[1], sky_ClientLevel.sky_ClearColour[2]);
        if (hw3d_Process.hw3d_Descriptor.clear) hw3d_Process.hw3d_Descriptor.clear();
    }
}

void render_ViewedObjectHide(void) { ViewedMark(true); }

void render_CardWorld(int32_t coverTop) {
    // The world is drawn only above what the cockpit will cover: the card
    // clips it there (its pixels above are the same however far down the
    // clip reaches).
    const _DRAW_SURFACE& view = otw_Process.otw_State.screen;
    const bool covered = coverTop < view.clipY2 && hw3d_Process.hw3d_Descriptor.viewWindow;
    if (covered) hw3d_Process.hw3d_Descriptor.viewWindow(view.clipX1, view.clipY1, view.clipX2, coverTop);
    if (hw3d_Process.hw3d_Active) {
        if (hw3d_Process.hw3d_Descriptor.colourRegister)
            hw3d_Process.hw3d_Descriptor.colourRegister(2, sky_Process.sky_GlareColourCard[0], sky_Process.sky_GlareColourCard[1], sky_Process.sky_GlareColourCard[2]);
        sky_CardDraw();
        fix_TrigToDouble(&view_State.viewMatrix);
    }
    sky_SunDraw();
    if (StarsWanted()) sky_StarFieldDraw();
    WorldTerrainPass();
    sky_FogOverlay();
    ViewedMark(false);
    ParticlesPass();
    if (covered) hw3d_Process.hw3d_Descriptor.viewWindow(view.clipX1, view.clipY1, view.clipX2, view.clipY2);
    BlurWorld();
}

void render_CardWorldFinish(void) {
    render_PaletteApply();
    const bool wasLocked = render_Locked();
    if (wasLocked) otw_UnlockSurface();
    sky_LensFlareDraw();
    render_GlareWashCard();
    if (wasLocked) otw_LockSurface();
    render_VignetteCard();
}

void render_SoftWorldStart(void) {
    if (sky_ClientLevel.sky_InsideCloud || frame_Flight.render_AboveCloudDeck) render_FrameBufferFill(sky_ClientLevel.sky_ClearFill);
    WorkingPaletteReset();
}

void render_SoftWorld(void) {
    sky_SoftDraw();
    if (StarsWanted()) sky_StarFieldDraw();
    sky_SunDraw();
    ViewedMark(true);
    WorldTerrainPass();
    sky_FogOverlay();
    ParticlesPass();
    BlurWorld();
    ViewedMark(false);
}

void render_SoftWorldFinish(void) {
    render_PaletteApply();
    sky_LensFlareDraw();
    render_VignetteSoft();
}

bool render_OneShotRun(void) {
    if (!frame_Flight.render_OneShotAction) return false;
    const int32_t code = frame_Flight.render_OneShotAction;
    // Cleared first: the action runs once even if it sets a new code.
    frame_Flight.render_OneShotAction = 0;
    return code == RENDER_ACTION_SNAPSHOT && render_Screenshot();
}

void render_ViewModeSwitch(void) {
    if (view_Process.view_Words.pending) view_ModeSelect();
}

int32_t render_FrameRateMeasure(void) {
    const uint32_t now = runner_Process.app_TickCount.load(std::memory_order_acquire);
    if (frame_Process.render_RateFrames == -1) {
        frame_Process.render_RateFrames = 0;
        frame_Process.render_RateTick = now;
        return frame_Process.render_FrameRate;
    }
    frame_Process.render_RateFrames++;
    const uint32_t elapsed = now - frame_Process.render_RateTick;
    if (elapsed >= 40) {
        frame_Process.render_FrameRate = (int32_t)(((int64_t)frame_Process.render_RateFrames * 0x280000 + elapsed / 2) / elapsed);
        frame_Process.render_RateFrames = 0;
        frame_Process.render_RateTick = now;
    }
    return frame_Process.render_FrameRate;
}

void render_FrameStart(const RenderFrameInput& in) {
    frame_Flight.render_GEffectKind = in.gEffectKind;
    frame_Flight.render_GEffectLevel = in.gEffectLevel;
    shake_Process.render_ShakeRequest = in.shake;
    frame_Flight.render_EndOfFlight = in.endOfFlight;
    render_FrameRateMeasure();
    frame_Process.render_FrameCounter++;
    render_ShakeApply();
}

void render_FrameFinish(void) { render_ShakeRemove(); }

void render_FrameBufferFill(uint32_t value) {
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    if (!s.base || s.width < 1 || s.height < 1) return;
    // Row by row: the pitch may be wider than the picture.
    const size_t rowBytes = (size_t)s.width * (size_t)s.bytesPerPixel;
    for (int32_t y = 0; y < s.height; y++) {
        uint8_t* row = s.base + (size_t)y * (size_t)s.bytesPerRow;
        for (size_t i = 0; i < rowBytes; i += 4) {
            const size_t n = std::min<size_t>(4, rowBytes - i);
            memcpy(row + i, &value, n);
        }
    }
}

void render_PaletteApply(void) {
    if (frame_Flight.render_PaletteRequest) {
        pal_SetRange(frame_Process.render_WorkingPalette, 0, 256);
        vid_RealizePalette();
        frame_Flight.render_PaletteRequest = 0;
        frame_Flight.render_PaletteFlash = 1;
    } else if (frame_Flight.render_PaletteFlash) {
        pal_SetRange(frame_Process.render_BasePalette, 0, 256);
        vid_RealizePalette();
        frame_Flight.render_PaletteFlash = 0;
    }
}

void render_PixelMode2C(void) {
    poly_SetPixelMode(2);
    poly_ResetState();
}

void render_PixelMode1C(void) {
    poly_SetPixelMode(1);
    poly_ResetState();
}

void render_GlareTint(void) {
    const int32_t amount = sky_ClientLevel.sky_GlareLevel >> 8;
    if (amount <= 8) return;
    // The tint blends high-colour pixels only; 8-bit frames keep theirs.
    if (dsurf_Process.draw_CurrentSurface.bytesPerPixel != 2) return;
    pal_TintView16(sky_Process.sky_GlareColourSoft[0], sky_Process.sky_GlareColourSoft[1], sky_Process.sky_GlareColourSoft[2], std::min(amount, 0xF0));
}

void render_VignetteSoft(void) {
    const int32_t amount = VignetteLevel();
    if (amount <= 8) return;
    if (dsurf_Process.draw_CurrentSurface.bytesPerPixel != 2) return;
    const int32_t a = std::min(amount, 0xFA);
    if (frame_Flight.render_GEffectKind == 1)
        pal_TintView16(0, 0, 0, a);
    else
        pal_TintView16(kRedoutRed, 0, 0, a);
}

void render_VignetteCard(void) {
    const int32_t amount = VignetteLevel();
    if (amount < 0 || !hw3d_Process.hw3d_Active) return;
    int32_t x1, y1, x2, y2;
    ViewRect(&x1, &y1, &x2, &y2);
    const uint32_t corner = (uint32_t)std::min(amount, 255) << 24 | 0xFFFFFFu;
    const uint32_t centre = (uint32_t)std::max(amount - 64, 0) << 24 | 0xFFFFFFu;
    const _HW3D_VERTEX c = CardPoint((x1 + x2) / 2, (y1 + y2) / 2, 0x1000, centre);
    const _HW3D_VERTEX tl = CardPoint(x1, y1, 0x1000, corner), tr = CardPoint(x2, y1, 0x1000, corner),
                       br = CardPoint(x2, y2, 0x1000, corner), bl = CardPoint(x1, y2, 0x1000, corner);
    // The redout's red is the software tint's (0xC0), so that it looks the
    // same on either path.
    const uint32_t colour = frame_Flight.render_GEffectKind == 1 ? 0 : kRedoutRed;
    CardTriangle(c, tl, tr, colour);
    CardTriangle(c, tr, br, colour);
    CardTriangle(c, br, bl, colour);
    CardTriangle(c, bl, tl, colour);
}

void render_GlareWashCard(void) {
    if (!hw3d_Process.hw3d_Active) return;
    const int32_t alpha = sky_ClientLevel.sky_GlareLevel >> 8;
    if (alpha <= 8) return;
    const uint32_t a = (uint32_t)std::min(alpha, 0xF0);
    const uint32_t colour = a << 24 | (uint32_t)sky_Process.sky_GlareColourCard[2] << 16 | (uint32_t)sky_Process.sky_GlareColourCard[1] << 8 |
                            sky_Process.sky_GlareColourCard[0];
    int32_t x1, y1, x2, y2;
    ViewRect(&x1, &y1, &x2, &y2);
    const _HW3D_VERTEX tl = CardPoint(x1, y1, 0x100, colour), tr = CardPoint(x2, y1, 0x100, colour),
                       br = CardPoint(x2, y2, 0x100, colour), bl = CardPoint(x1, y2, 0x100, colour);
    CardTriangle(tl, tr, br, 0xFFFFFF);
    CardTriangle(tl, br, bl, 0xFFFFFF);
}

void render_TextsDraw(const RenderTexts& texts) {
    for (const RenderText& t : texts) {
        if (!t.font) continue;
        if (t.shadowed)
            font_DrawShadowedString(t.text.c_str(), t.font, t.x, t.y, t.colour, t.mode);
        else
            font_DrawString(t.text.c_str(), t.font, t.x, t.y, t.colour, t.mode);
    }
}

void render_BorderRowsClear(void) {
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    if (!s.base || s.height < 1) return;
    const size_t rowBytes = (size_t)s.width * (size_t)s.bytesPerPixel;
    const int32_t top = std::min(s.clipY1, s.height - 1);
    for (int32_t y = 0; y <= top; y++) memset(s.base + (size_t)y * (size_t)s.bytesPerRow, 0, rowBytes);
    for (int32_t y = std::max(s.height - 2, 0); y < s.height; y++)
        memset(s.base + (size_t)y * (size_t)s.bytesPerRow, 0, rowBytes);
}

void render_WindowedToggle(void) {
    if (otw_Process.otw_FixedMode) return;
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    const int32_t windowed = otw_Process.otw_State.windowed ? 0 : 1;
    if (otw_CheckMode(s.width, s.height, s.bytesPerPixel, windowed, 0) != 0) return;
    if (otw_SetDisplayMode(OTW_MODE_WINDOWED, 0, 0, 0, windowed, 0) != 0) return;
    level_ColourTablesBuild();
    if (otw_Process.otw_State.screen.bytesPerPixel == 1) vid_RealizePalette();
}
