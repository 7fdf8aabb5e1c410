// The cockpit's part of the frame: its passes, handed down to the renderer
// at start-up, and its screens, registered with the client.
#include "cockpit/frame_hooks.h"

#include "cockpit/avion.h"
#include "cockpit/hud.h"
#include "cockpit/tacmap.h"
#include "cockpit/vcp.h"
#include "cockpit/vcursor.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/trig.h"

namespace {

// The overlay pass's cockpit part: the labels and the status banner (they
// share one condition), then the score lines.
void Overlay(void) {
    if (!Client_ScreenStateCurrent && Client_PlayerObject && Client_PlayerObject->hitPoints > 0) {
        hud_ObjectLabelsDraw();
        hud_StatusBannerDraw();
    }
    if (tacmap_ScoreShown) tacmap_PlayerScoresDraw();
}

// The screen pass's pages while flying.
void Pages(void) {
    if (tacmap_GoalsShown)
        tacmap_GoalsPageDraw();
    else if (tacmap_KeysShown)
        tacmap_KeysPageDraw();
    if (tacmap_PlayerListShown) tacmap_PlayerListDraw();
    if (tacmap_RecentShown) hud_RepeaterDraw();
}

// A new flight (and a mission flown again): the lists closed, and the map's
// pan back on the aircraft, whose offset from it would show the new flight's
// map somewhere else. The zoom is kept, as from one opening to the next.
void ViewReset(void) {
    tacmap_ScoreShown = tacmap_PlayerListShown = tacmap_RecentShown = 0;
    tacmap_Map.panX = tacmap_Map.panZ = 0;
}

void HudPass(void) { plane_HookHud(0); }

// The aircraft's frame-draw hook, while it flies.
void FrameDraw(void) {
    if (plane_Current && (plane_Current->flags & PLANE_FLYING)) plane_HookFrameDraw(0);
}

// A renderer message posted to the main thread: mission trigger event
// (5, value, 0, 0).
void UserEvent(uint16_t value) {
    trig_Event = TriggerEvent{};
    trig_Event.type = 5;
    trig_Event.id = value;
    trig_PostEvent();
}

}  // namespace

void cockpit_FrameHooksRegister(void) {
    RenderCockpitHooks h = {};
    h.mapDraw = tacmap_Draw;
    h.cockpit3dPass = vcp_Cockpit3dPass;
    h.cockpit3dModel = vcp_Cockpit3dModel;
    h.cockpitModelPass = vcp_CockpitModelPass;
    h.instruments = avion_InstrumentsHookCall;
    h.mfdOverlay = avion_MfdOverlayHookCall;
    h.mfdEnlarged = avion_MfdEnlargedHookCall;
    h.panelView = avion_PanelViewHookCall;
    h.overlay = Overlay;
    h.pages = Pages;
    h.panelHitUpdate = vcursor_PanelHitUpdate;
    h.cursorFrameUpdate = vcursor_FrameUpdate;
    h.viewReset = ViewReset;
    h.sensorMapMark = avion_SensorMapMark;
    h.lantirnTerrainGreenTable = &avionLantirnTerrainGreenTable;
    h.lantirnObjectGreenTable = &avionLantirnObjectGreenTable;
    h.hudPass = HudPass;
    h.frameDraw = FrameDraw;
    h.userEvent = UserEvent;
    render_CockpitHooksSet(h);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_COMMAND_MENU, hud_CommandMenuDraw, hud_CommandMenuKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_WING_MENU, hud_WingMenuDraw, hud_WingMenuKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_DEBRIEF, tacmap_DebriefDraw, tacmap_DebriefKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_EJECT, nullptr, hud_EjectionKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_PAUSE, tacmap_PausePageDraw, tacmap_PausePageKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_AIRCRAFT_CHOICE, tacmap_PlayerTypeDraw, tacmap_PlayerTypeKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_PLAYER_LIST, tacmap_PlayerListDraw, tacmap_PlayerListKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_REPEATER, hud_RepeaterDraw, hud_RepeaterKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_RESULT, tacmap_ResultPageDraw, tacmap_ResultPageKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_RESULT_SCORES, tacmap_ResultScoresDraw, tacmap_ResultPageKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_SCORES, tacmap_ScorePageDraw, tacmap_ScorePageKeys);
    Client_ScreenStateRoutinesSet(RENDER_SCREEN_MAP_PAN, nullptr, tacmap_PanKeys);
}
