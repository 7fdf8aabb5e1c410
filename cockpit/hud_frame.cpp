// The HUD frame draw (cockpit hook 7): visibility, the frame on the 256 x 256
// HUD panel, the drawing order and the tear-down; the HUD's centre, colour
// and clip window.
#include "cockpit/hud_draw.h"
#include "render/frame_hooks.h"

#include "cockpit/avion.h"
#include "cockpit/hud.h"
#include "cockpit/mfd.h"
#include "cockpit/vcp.h"
#include "cockpit/vcursor.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/otw.h"
#include "base/life.h"
#include "display/stroke.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/view.h"
#include "sim/obj.h"
#include "world/level.h"
#include "world/world_state.h"

HudFrameFlight hud_frame_Flight;
LIFE_RECORD(LIFE_FLIGHT, hud_frame_Flight)

namespace {

// The switches and the frame's words start each flight as the program's
// start left them.
void HudFrameFlightForget(void) { hud_frame_Flight = {}; }
LIFE_RESET(LIFE_FLIGHT, HudFrameFlightForget, "hud_frame")

// The HUD panel is cockpit view 21.
constexpr int32_t kHudView = 21;
constexpr int32_t kHudFocal = 250;

// 512 steps a turn, folded to the distance from 0 (0..256).
int32_t OffNose(uint32_t angle) {
    const int32_t steps = (int32_t)((angle & 0x1FFFFFF) >> 16);
    return steps > 256 ? 512 - steps : steps;
}

// Hides the HUD when the view looks more than 90 degrees away from the nose.
bool LooksAway(const ObjectRecord* player) {
    if ((view_Process.ViewFlags & VIEW_OPT_TRACKING) && player->target) {
        return OffNose((uint32_t)view_State.angles.heading - (uint32_t)player->angles.heading) > 128 ||
               OffNose((uint32_t)view_State.angles.pitch - (uint32_t)player->angles.pitch) > 128;
    }
    return OffNose((uint32_t)view_Process.view_LookYaw) > 128 || OffNose((uint32_t)view_Process.view_LookPitch) > 128;
}

}  // namespace

void hud_CentreFixed(void) {
    hud_frame_Flight.HudCentre = {16384, 16384};
    hud_frame_Flight.HudCentrePixel = {128, 128};
    hud_frame_Flight.HudCentreOffset = {hud_frame_Flight.HudCentre.x - dsurf_Process.draw_CurrentSurface.centreXF, hud_frame_Flight.HudCentre.y - dsurf_Process.draw_CurrentSurface.centreYF};
}

void hud_ColourSelect(void) {
    // The brightness keys change the level in use: the night one on a night
    // mission.
    hud_frame_Flight.hud_ColourMode = world_Process.level.level_Night == 1 ? 1 : 0;
    int32_t level = hud_frame_Flight.hud_ShadeIndex[hud_frame_Flight.hud_ColourMode];
    level = level < 0 ? 0 : level > 6 ? 6 : level;
    hud_frame_Flight.HudColour = (uint8_t)(16 + level);
    // The slot carries the stroke colour: green, dimmer at higher levels.
    const int32_t g = 255 - 28 * level;
    draw_SetColourSlot(hud_frame_Flight.HudColour, g / 4, g, g / 4);
}

void hud_ClipWindowSet(int32_t mode) {
    if (mode == 1) draw_SetFloatScale(35 * 256.0f, 52 * 256.0f, 206 * 256.0f, 202 * 256.0f);
    else if (view_Process.ViewFlags & VIEW_OPT_HIDE_COCKPIT) draw_SetFloatScale(-256 * 256.0f, -256 * 256.0f, 256 * 256.0f, 256 * 256.0f);
    else draw_SetFloatScale(0.0f, 20 * 256.0f, 255 * 256.0f, 235 * 256.0f);
}

void hud_FrameDraw(void) {
    if (!hud_frame_Flight.HudShownFlag) return;
    ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player) return;
    if (LooksAway(player)) {
        mfd_Process.mfd_EnlargedFlag = 0;
        return;
    }
    if (!(view_Process.ViewFlags & (VIEW_OPT_PANEL_FIRST | VIEW_OPT_TURN_FOLLOW | VIEW_OPT_PANEL))) return;
    if (frame_hooks_Flight.vcp_CockpitGlass) {
        avion_HudGlassDraw();
        return;
    }
    if (view_Process.ViewFlags & VIEW_OPT_HIDE_COCKPIT) avion_HudGlassDraw();

    // Frame set-up on the HUD panel.
    hud_frame_Flight.HudApproachShown = 0;
    hud_frame_Flight.HudDrawing = 1;
    hud_ColourSelect();
    const _DRAW_SURFACE frame = dsurf_Process.draw_CurrentSurface;
    const int32_t view = frame_hooks_Flight.vcp_CockpitPanel;
    vcp_DrawStatePush();
    frame_hooks_Flight.vcp_CockpitPanel = kHudView;
    int32_t focal = 256 * 256 / 320, centreX = 255 * 64, centreY = 255 * 64;
    if (vcp_PanelTargetSelect() == 0) {
        focal = dsurf_Process.draw_CurrentSurface.xScale;
        centreX = dsurf_Process.draw_CurrentSurface.centreXF;
        centreY = dsurf_Process.draw_CurrentSurface.centreYF;
    } else {
        // No panel image: the panel still measures 256 x 256.
        dsurf_Process.draw_CurrentSurface.xScale = focal;
        dsurf_Process.draw_CurrentSurface.centreXF = centreX;
        dsurf_Process.draw_CurrentSurface.centreYF = centreY;
    }
    hud_frame_Flight.HudSavedTextScale = dsurf_Process.draw_CurrentSurface.widthScale;
    hud_frame_Flight.HudScaleX = hud_frame_Flight.HudScaleY = 65536;
    hud_CentreFixed();
    hud_frame_Flight.HudTextSize[0] = (6 * hud_frame_Flight.HudScaleX) >> 8;
    hud_frame_Flight.HudTextSize[1] = (6 * hud_frame_Flight.HudScaleY) >> 8;
    font_SetStrokeRotation(0, hud_frame_Flight.HudTextSize[0], hud_frame_Flight.HudTextSize[1], 0);
    vcp_DrawStatePop();
    frame_hooks_Flight.vcp_CockpitPanel = view;
    if (!otw_Process.otw_State.locked) {
        otw_LockSurface();
        hud_frame_Flight.HudSurfaceLocked = 1;
    }
    // The panel's corners on the screen: panel lines in 1/256 pixel land on
    // the projected panel. The float window runs top-left, top-right,
    // bottom-right, bottom-left; the panel's corners 0, 1, 3, 2.
    FixScreenPoint c[4];
    vcursor_ProjectPanelC(vcursor_HudPanel(), c);
    draw_SetFloatClipWindow(c[0], c[1], c[3], c[2]);
    dsurf_Process.draw_CurrentSurface.xScale = focal;
    dsurf_Process.draw_CurrentSurface.centreXF = centreX;
    dsurf_Process.draw_CurrentSurface.centreYF = centreY;
    const int32_t savedFocal = dsurf_Process.draw_CurrentSurface.xScale;
    dsurf_Process.draw_CurrentSurface.xScale = kHudFocal;
    const int32_t hx = (int32_t)((90 * (int64_t)hud_frame_Flight.HudScaleX) >> 9), hy = (int32_t)((90 * (int64_t)hud_frame_Flight.HudScaleY) >> 9);
    hud_frame_Flight.HudFieldRight = hud_frame_Flight.HudCentre.x + hx;
    hud_frame_Flight.HudFieldLeft = hud_frame_Flight.HudCentre.x - hx;
    hud_frame_Flight.HudFieldBottom = hud_frame_Flight.HudCentre.y + hy;
    hud_frame_Flight.HudFieldTop = hud_frame_Flight.HudCentre.y - hy;

    // The fixed symbols and readouts, then the moving symbols.
    hud_ClipWindowSet(0);
    hud_WeaponLine();
    hud_VelocityGroup();
    hud_ShapeDraw(HudShapeBoresightCross, {hud_frame_Flight.HudCentrePixel.x, hud_frame_Flight.HudCentrePixel.y - 50}, 0, hud_frame_Flight.HudColour);
    hud_AirspeedTape();
    hud_AltitudeTape();
    hud_HeadingTape();
    hud_SecondAltitudeBox();
    hud_MachReadout();
    hud_GReadout();
    hud_ModeText();
    hud_SteerpointBlock();
    hud_SteeringCue();
    hud_Warnings();
    hud_TargetInfo();
    hud_ContactBoxes();
    hud_SymbolSequencer();

    // Tear-down.
    hud_frame_Flight.HudDrawing = 0;
    dsurf_Process.draw_CurrentSurface.widthScale = hud_frame_Flight.HudSavedTextScale;
    if (hud_frame_Flight.HudSurfaceLocked) {
        otw_UnlockSurface();
        hud_frame_Flight.HudSurfaceLocked = 0;
    }
    dsurf_Process.draw_CurrentSurface.xScale = savedFocal;
    draw_SelectSurface(&frame);
    if (hud_frame_Flight.hud_TargetArrowOption) hud_TargetArrow();
}
