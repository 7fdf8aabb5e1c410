// The cockpit's part of the frame: its passes, which the flight's frame
// calls in their order, and its screens: drawn in the frame's screen pass and
// keyed from the flight's input poll.
#include "cockpit/frame_passes.h"

#include "cockpit/avion.h"
#include "cockpit/hud.h"
#include "cockpit/tacmap.h"
#include "cockpit/vcp.h"
#include "cockpit/vcursor.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/net_state.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"

// The labels and the status banner share one condition.
void cockpit_OverlayPass(void) {
    if (!net_Process.client_screen.Client_ScreenStateCurrent && net_Process.client.Client_PlayerObject && net_Process.client.Client_PlayerObject->hitPoints > 0) {
        hud_ObjectLabelsDraw();
        hud_StatusBannerDraw();
    }
    if (tacmap_page_Flight.tacmap_ScoreShown) tacmap_PlayerScoresDraw();
}

void cockpit_Pages(void) {
    if (frame_hooks_Flight.tacmap_GoalsShown)
        tacmap_GoalsPageDraw();
    else if (frame_hooks_Flight.tacmap_KeysShown)
        tacmap_KeysPageDraw();
    if (tacmap_page_Flight.tacmap_PlayerListShown) tacmap_PlayerListDraw();
    if (tacmap_page_Flight.tacmap_RecentShown) hud_RepeaterDraw();
}

// The map's pan goes back on the aircraft, whose offset from it would show
// the new flight's map somewhere else. The zoom is kept, as from one opening
// to the next.
void cockpit_ViewReset(void) {
    tacmap_page_Flight.tacmap_ScoreShown = tacmap_page_Flight.tacmap_PlayerListShown = tacmap_page_Flight.tacmap_RecentShown = 0;
    tacmap_map_Process.tacmap_Map.panX = tacmap_map_Process.tacmap_Map.panZ = 0;
}

void cockpit_HudPass(void) { plane_HookHud(0); }

void cockpit_AircraftFrameDraw(void) {
    if (sim_Flight.plane.plane_Current && (sim_Flight.plane.plane_Current->flags & PLANE_FLYING)) plane_HookFrameDraw(0);
}

namespace {

// The cockpit's screen states by number: their draw and key routines (the
// client's table holds their flags, and the chat line's own routines).
struct CockpitScreen {
    void (*draw)(void);
    void (*keys)(void);
};
const CockpitScreen kScreens[RENDER_SCREEN_STATES] = {
    {nullptr, nullptr},
    {hud_CommandMenuDraw, hud_CommandMenuKeys},        // command menu
    {hud_WingMenuDraw, hud_WingMenuKeys},              // wingman menu
    {nullptr, nullptr},                                // chat line: the client's
    {tacmap_DebriefDraw, tacmap_DebriefKeys},          // debriefing
    {nullptr, hud_EjectionKeys},                       // ejection
    {tacmap_PausePageDraw, tacmap_PausePageKeys},      // pause page
    {tacmap_PlayerTypeDraw, tacmap_PlayerTypeKeys},    // aircraft choice
    {tacmap_PlayerListDraw, tacmap_PlayerListKeys},    // player list
    {hud_RepeaterDraw, hud_RepeaterKeys},              // message repeater
    {tacmap_ResultPageDraw, tacmap_ResultPageKeys},    // result page
    {tacmap_ResultScoresDraw, tacmap_ResultPageKeys},  // result scores
    {tacmap_ScorePageDraw, tacmap_ScorePageKeys},      // score page
    {nullptr, tacmap_PanKeys},                         // map panning
};

}  // namespace

bool cockpit_ScreenDraw(const ScreenStateEntry* open) {
    void (*draw)(void) = kScreens[Client_ScreenStateNumber(open)].draw;
    if (!draw) return false;
    draw();
    return true;
}

void cockpit_ScreenStateKeys(void) {
    const ScreenStateEntry* open = net_Process.client_screen.Client_ScreenStateCurrent;
    if (!open) return;
    if (open->keys) {
        open->keys();
        return;
    }
    void (*keys)(void) = kScreens[Client_ScreenStateNumber(open)].keys;
    if (keys) keys();
}
