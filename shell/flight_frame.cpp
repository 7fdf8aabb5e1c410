// The flight's frame: on the 3D card's path or the software path, each in
// its fixed order of world, cockpit layers, tints, overlays and the in-game
// screen state. The renderer draws the world and the tints; the cockpit and
// the debug displays draw their passes between, in this order.
#include "shell/flight_frame.h"

#include "cockpit/avion.h"
#include "cockpit/frame_passes.h"
#include "cockpit/tacmap.h"
#include "cockpit/vcp.h"
#include "cockpit/vcursor.h"
#include "debug/dbgtext.h"
#include "debug/frame_passes.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "input/input_state.h"
#include "platform/simlog.h"
#include "render/frame_hooks.h"
#include "render/screenshot.h"
#include "render/view.h"

namespace {

// The instruments of the panel-first views, before the world.
void Instruments(void) {
    if (render_InstrumentsWanted()) avion_InstrumentsHookCall();
}

void HudPass(void) {
    const RenderHudScope scope = render_HudPassStart();
    cockpit_HudPass();
    render_HudPassFinish(scope);
}

// The 3D cockpit, the HUD pass and the MFDs over the frame; the virtual
// cursor placed with the cockpit's model.
void CockpitLayers(void) {
    const int32_t panel = frame_hooks_Flight.vcp_CockpitPanel;
    if (render_CockpitWanted()) {
        vcp_Cockpit3dPass();
        vcursor_FrameUpdate();
    }
    HudPass();
    if (view_Process.ViewFlags & VIEW_OPT_COCKPIT_LAYERS) avion_MfdOverlayHookCall();
    frame_hooks_Flight.vcp_CockpitPanel = panel;
}

// After the world's terrain pass: the objects it saw marked on the sensor
// image, and the virtual cursor placed.
void AfterWorld(void) {
    avion_SensorMarksTake();
    vcursor_FrameUpdate();
}

// The labels, the aircraft's own frame drawing and the text lines last.
void OverlayPass(const RenderTexts& texts) {
    otw_LockIfFlag(0x100);
    cockpit_OverlayPass();
    cockpit_AircraftFrameDraw();
    render_TextsDraw(texts);
}

void CardWorld(const RenderTexts& texts) {
    render_CardWorldStart();
    Instruments();
    render_ViewedObjectHide();
    // The rows the 3D cockpit covers, from its model's opaque triangles.
    int32_t coverTop = otw_Process.otw_State.screen.clipY2;
    if (render_CoverWanted()) {
        render_CoverStart();
        vcp_Cockpit3dModel();
        coverTop = render_CoverFinish();
    }
    render_CardWorld(coverTop);
    AfterWorld();
    CockpitLayers();
    render_CardWorldFinish();
    OverlayPass(texts);
    render_EndOfFlightMark();
}

void SoftWorld(const RenderTexts& texts) {
    render_SoftWorldStart();
    Instruments();
    render_SoftWorld();
    AfterWorld();
    CockpitLayers();
    render_SoftWorldFinish();
    OverlayPass(texts);
    render_EndOfFlightMark();
}

// The panel views without the world: the cockpit model, the 2D cockpit view
// and the cockpit layers over it.
void PanelLayers(bool card, const RenderTexts& texts) {
    const int32_t panel = frame_hooks_Flight.vcp_CockpitPanel;
    vcp_CockpitModelPass();
    vcursor_FrameUpdate();
    if (card) {
        if (render_Locked()) otw_UnlockSurface();
    } else {
        render_GlareTint();
    }
    avion_PanelViewHookCall(render_PlayerObject());
    bool lockedHere = false;
    if (card) {
        otw_LockSurface();
    } else if (!render_Locked()) {
        otw_LockSurface();
        lockedHere = true;
    }
    HudPass();
    avion_MfdOverlayHookCall();
    otw_LockSurface();
    frame_hooks_Flight.vcp_CockpitPanel = panel;
    if (card) {
        render_VignetteCard();
    } else {
        render_VignetteSoft();
    }
    OverlayPass(texts);
    if (lockedHere && render_Locked()) otw_UnlockSurface();
}

// The enlarged MFD view over everything while the navigation overlay is on.
void NavOverlay(void) {
    if (!input_Process.actions.inmap_NavOverlay || frame_Flight.render_EjectionSequence) return;
    frame_Flight.render_LockedHere = 0;
    if (!render_Locked()) {
        otw_LockSurface();
        frame_Flight.render_LockedHere = 1;
    }
    const int32_t panel = frame_hooks_Flight.vcp_CockpitPanel;
    avion_MfdEnlargedHookCall();
    frame_hooks_Flight.vcp_CockpitPanel = panel;
    if (frame_Flight.render_LockedHere) {
        otw_UnlockSurface();
        frame_Flight.render_LockedHere = 0;
    }
}

// The world, or the panel views, or the full-screen tactical map in place of
// the world; the navigation overlay over them.
void Picture(bool card, const RenderTexts& texts) {
    if (frame_hooks_Flight.tacmap_Shown) {
        tacmap_Draw();
        return;
    }
    if (render_WorldWanted()) {
        if (card) {
            CardWorld(texts);
        } else {
            SoftWorld(texts);
            render_GlareTint();
        }
    } else {
        PanelLayers(card, texts);
    }
    NavOverlay();
}

// The screen pass over the picture: the one-shot action, the debug
// readouts, the open screen state, the pages and the debug text while
// flying, the object labels and the bomb display.
void ScreenPass(const RenderFrameInput& in) {
    frame_Process.render_ScreenCaptured = 0;
    if (!render_Locked()) otw_LockSurface();
    if (render_OneShotRun()) {
        dbg_TextLineAdd(screenshot_Process.render_ScreenMessage);
        plat_SimLog("screen", "%s", screenshot_Process.render_ScreenMessage);
    }
    dbg_ScreenHead();
    // Over the ending only the debriefing still draws: a mission left in the
    // air ejects the pilot, and the player must see its outcome all the same.
    const ScreenStateEntry* screen = in.screen;
    if (screen && (frame_Flight.render_EndOfFlight == 0 || in.screenOverEnding)) {
        bool drew = false;
        if (screen->draw) {
            screen->draw();
            drew = true;
        } else {
            drew = cockpit_ScreenDraw(screen);
        }
        if (drew && !(screen->flags & RENDER_SCREEN_FLAG_FLIGHT_HAT)) frame_Process.render_ScreenCaptured = 1;
    }
    if (frame_Flight.render_EndOfFlight == 0) {
        cockpit_Pages();
        dbg_TextDraw();
    }
    dbg_ScreenTail();
}

// The virtual cursor's panel hit, then the present; the view mode asked for
// during the frame.
void Present(void) {
    vcursor_PanelHitUpdate();
    otw_PresentFrame();
    render_ViewModeSwitch();
}

void CardPath(const RenderFrameInput& in, const RenderTexts& texts) {
    frame_hooks_Flight.vcp_CockpitGlass = 0;
    Picture(true, texts);
    ScreenPass(in);
    otw_UnlockSurface();
    if (render_Locked()) otw_UnlockSurface();
    Present();
}

void SoftPath(const RenderFrameInput& in, const RenderTexts& texts) {
    frame_hooks_Flight.vcp_CockpitGlass = 0;
    otw_LockSurface();
    if (render_Locked() && otw_Process.otw_State.screen.base) {
        Picture(false, texts);
        ScreenPass(in);
        if (!frame_hooks_Flight.tacmap_Shown) render_BorderRowsClear();
        otw_UnlockSurface();
    }
    Present();
}

}  // namespace

void app_FlightFrame(const RenderFrameInput& in) {
    RenderTexts texts;
    dbg_OverlayTexts(&texts);
    // A switch between window and full screen sets the display mode, and
    // with it the view's window and centre, afresh: it goes before the frame
    // shakes the centre, so that taking the shake off puts it back.
    if (!hw3d_Process.hw3d_Active && frame_Flight.render_WindowedToggleRequest) {
        render_WindowedToggle();
        frame_Flight.render_WindowedToggleRequest = 0;
    }
    render_FrameStart(in);
    if (hw3d_Process.hw3d_Active)
        CardPath(in, texts);
    else
        SoftPath(in, texts);
    render_FrameFinish();
}
