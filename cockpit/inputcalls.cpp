// The flight's table for the input: the key actions on the HUD, the pages and
// the overlays, and the poll's view of the screen states, the virtual cursor,
// the player and the pilot's head.
#include "cockpit/inputcalls.h"

#include <cmath>
#include <cstring>

#include "base/math.h"
#include "base/runner.h"
#include "cockpit/hud.h"
#include "cockpit/mfd.h"
#include "cockpit/tacmap.h"
#include "input/inmap.h"
#include "input/instate.h"
#include "net/chat.h"
#include "net/client.h"
#include "render/render.h"
#include "render/view.h"
#include "render/view_keys.h"
#include "sim/plane.h"

namespace {

// Any nonzero value becomes 0 and zero becomes 1, so a word holding a value other than 0 or 1
// still switches off on the first press.
void Toggle(int32_t& word) { word = word ? 0 : 1; }
void Toggle(uint8_t& byte) { byte = byte ? 0 : 1; }

// --- zoom: one rule with four step sizes -------------------------------------
struct ZoomStep {
    int32_t out;          // 0 in, 1 out
    int32_t fast;
    int32_t list;         // list position and keys-page step
    float camera;         // external camera distance
    int32_t viewZoom;     // zoom word of a 0x800 view
    int32_t mfdZoom;      // MFD map zoom of a 0x100 view
};
// Indexed by the zoom step: 0 is a slow zoom in, 1 a fast zoom in, 2 a slow zoom out and 3 a fast
// zoom out; the in-steps move lists up and bring the camera closer.
constexpr ZoomStep kZoom[4] = {
    {0, 0, -1, -1.0f, -4096, -4096},
    {0, 1, -1, -4.0f, -0x9000, -0x4000},
    {1, 0, 1, 1.0f, 4096, 4096},
    {1, 1, 1, 4.0f, 0x9000, 0x4000},
};

// Targets are tried in order: the tactical map, then the HUD list, then the keys page, and each of
// those takes the whole step; only when none is open do the external camera and the flight view
// zoom, and both of those may apply together.
void Zoom(int32_t step) {
    if (step < 0 || step > 3) return;
    const ZoomStep& z = kZoom[step];
    if (tacmap_Shown) {
        if (z.out)
            tacmap_ZoomOut(z.fast);
        else
            tacmap_ZoomIn(z.fast);
        return;
    }
    if (hud_ListMode) {
        // The list position is not clamped here, so whatever reads it must bound it.
        hud_ListPosition += z.list;
        return;
    }
    if (tacmap_KeysShown) {
        int32_t last = inmap_ActiveMap ? inmap_ActiveMap->inputCount - 1 : 0;
        if (last < 0) last = 0;
        int32_t line = tacmap_KeysScroll + z.list;
        tacmap_KeysScroll = line < 0 ? 0 : (line > last ? last : line);
        return;
    }
    _CAM* cam = view_CameraCurrentGet();
    if (cam && view_CameraIsExternal(cam)) {
        float d = view_CameraDistanceGet(cam) + z.camera;
        // Written as a negated test so a NaN distance also lands on 14; e.g. a distance of 16 with
        // step 1 gives 12, which is raised to 14.
        if (!(d >= 14.0f)) d = 14.0f;
        if (d > 2000.0f) d = 2000.0f;
        view_CameraDistanceSet(cam, d);
    }
    // The camera distance above is already applied even when this returns early.
    if (!view_FlightRuns()) return;
    if (ViewFlags & VIEW_OPT_COCKPIT_LAYERS)
        mfd_MapZoomAdjust(z.mfdZoom);
    else if (ViewFlags & VIEW_OPT_ZOOM_DISTANCE)
        view_CameraDistance = (int32_t)((uint32_t)view_CameraDistance + (uint32_t)z.viewZoom);
}

// --- HUD, screens and pages ---------------------------------------------------
void ToggleHud(int32_t, float) { Toggle(HudShownFlag); }

void HudShade(int32_t step) {
    // Colour mode 1 has its own shade slot, and every other mode shares slot 0; e.g. a shade of 5
    // with step +3 gives 8, which is held to 6.
    int32_t& shade = hud_ShadeIndex[hud_ColourMode == 1 ? 1 : 0];
    int32_t v = shade + step;
    shade = v < 0 ? 0 : (v > 6 ? 6 : v);
}

void Chat(uint32_t target) {
    inmap_ScreenStateRequest = INPUT_SCREEN_CHAT;
    chat_Mode = target;
    chat_InputClear();
}

void AbortMission(int32_t, float) {
    // With no player object the key does nothing, whether or not the menu is open.
    if (Client_PlayerObjectIndex == -1) return;
    // A second press closes the menu at once by clearing the current screen state, rather than
    // queuing a request.
    if (hud_CommandMenuShown) {
        render_ScreenStateCurrent = nullptr;
        hud_CommandMenuShown = 0;
        return;
    }
    inmap_ScreenStateRequest = INPUT_SCREEN_ABORT_MENU;
    hud_CommandMenuReset();
}

void WingmanCommands(int32_t, float) {
    if (view_SinglePlayerFlight()) inmap_ScreenStateRequest = INPUT_SCREEN_WINGMAN;
}

void PlayerNames(int32_t, float) {
    if (!view_SinglePlayer()) inmap_ScreenStateRequest = INPUT_SCREEN_PLAYER_NAMES;
}

void SquadronNames(int32_t, float) {
    // The player list is offered only when team-play mode is 2, or when it is 1 and the player has
    // a squadron.
    if (tacmap_TeamPlay == 2 || (tacmap_TeamPlay == 1 && tacmap_OwnSquadron != -1)) Toggle(tacmap_PlayerListShown);
}

void RecentMessages(int32_t, float) {
    // The key is ignored while any screen state is current; the goals and keys pages are hidden
    // even when the messages are being turned off.
    if (render_ScreenStateCurrent) return;
    Toggle(tacmap_RecentShown);
    tacmap_GoalsShown = 0;
    tacmap_KeysShown = 0;
}

void MissionObjectives(int32_t, float) {
    if (view_SinglePlayerFlight()) Toggle(tacmap_GoalsShown);
}

void TacticalMap(int32_t, float) {
    // A second press closes the map directly, while opening it goes through the screen-state
    // request.
    if (tacmap_Shown) {
        tacmap_Shown = 0;
        render_ScreenStateCurrent = nullptr;
        return;
    }
    tacmap_Shown = 1;
    inmap_ScreenStateRequest = INPUT_SCREEN_TACTICAL_MAP;
}

void Score(int32_t, float) {
    if (!view_SinglePlayer()) Toggle(tacmap_ScoreShown);
}

void Keys(int32_t, float) { Toggle(tacmap_KeysShown); }

void Pause(int32_t, float) {
    // The pause works only in single-player flight, and setting hud_Paused makes a repeated press
    // do nothing until it is cleared elsewhere.
    if (!view_SinglePlayerFlight() || hud_Paused) return;
    inmap_ScreenStateRequest = INPUT_SCREEN_PAUSE;
    hud_Paused = 1;
    hud_PauseSwitch(1);
    hud_PauseClock = app_ClockRead();
    view_CameraMotionHold(view_CameraCurrentGet());
}

// --- the frame poll's ---------------------------------------------------------
void ScreenOpen(int32_t state) {
    // The per-screen key state is cleared before the switch, so keys held on one screen do not
    // carry into the next.
    memset(hud_ScreenKeyState, 0, sizeof hud_ScreenKeyState);
    render_ScreenStateSet(state);
}

bool DebugRequested(void) { return hud_DebugRequest != 0; }

void HotKey(void) {
    if (Client_OptionWord & CLIENT_OPTION_HOT_KEY) hud_HotKeyRequest = 1;
}

bool PlayerAbsent(void) { return Client_PlayerObjectIndex == -1; }

// To the nearest integer; the camera words are -1..+1, anything else
// (written by hand into the record) is held to the 32-bit range.
int32_t Nearest(float v) {
    // NaN and infinities give 0; values past the float range that fits in int32 are clamped, and
    // lround rounds halves away from zero.
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return (int32_t)std::lround(v);
}

// Camera axes turn the pilot's head in free look, else the view.
void CameraAxes(void) {
    const _INPUT_STATE& s = inmap_InputCurrent;
    if ((s.cameraX == 0.0f && s.cameraY == 0.0f) || !(ViewFlags & VIEW_OPT_LOOK_KEYS)) return;
    float yaw, pitch;
    // The head is turned only when the viewed object is the player, free look is on and reading
    // the head succeeds; otherwise the view turns.
    if (view_ViewedIsPlayer() && hud_FreeLook && plane_PlayerHeadGet(&yaw, &pitch) == 0) {
        plane_PlayerHeadSet(math_WrapAngle(yaw + s.cameraX * 2.0f), math_WrapAngle(pitch - s.cameraY));
        return;
    }
    // Angles wrap, so the sums are taken modulo 2^32.
    uint32_t dYaw = (uint32_t)Nearest(s.cameraX * 1023.0f) << 7;
    uint32_t dPitch = (uint32_t)Nearest(s.cameraY * 1023.0f) << 6;
    // In chase view the pitch direction is reversed.
    if (ViewFlags & VIEW_OPT_CHASE) dPitch = 0u - dPitch;
    view_LookYaw = (int32_t)((uint32_t)view_LookYaw + dYaw);
    view_LookPitch = (int32_t)((uint32_t)view_LookPitch + dPitch);
}

}  // namespace

InputFlightCalls cockpit_InputFlightCalls(void) {
    // Value-initialised, so any member not assigned below stays null or zero.
    InputFlightCalls c = {};
    c.snapshot = view_KeySnapshot;
    c.toggleWindowed = view_KeyToggleWindowed;
    c.parkCamera = view_KeyParkCamera;
    c.autoSpinCamera = view_KeyAutoSpinCamera;
    c.cameraFollow = view_KeyCameraFollow;
    c.toggleHud = ToggleHud;
    c.abortMission = AbortMission;
    c.wingmanCommands = WingmanCommands;
    c.playerNames = PlayerNames;
    c.squadronNames = SquadronNames;
    c.recentMessages = RecentMessages;
    c.missionObjectives = MissionObjectives;
    c.tacticalMap = TacticalMap;
    c.score = Score;
    c.keys = Keys;
    c.pause = Pause;
    c.viewMode = view_KeyMode;
    c.zoom = Zoom;
    c.chat = Chat;
    c.hudShade = HudShade;
    c.screenFlags = view_ScreenFlags;
    c.screenKeys = view_ScreenKeys;
    c.screenOpen = ScreenOpen;
    c.screenBack = view_ScreenBack;
    c.debugRequested = DebugRequested;
    c.hotKey = HotKey;
    c.cameraAxes = CameraAxes;
    c.playerAbsent = PlayerAbsent;
    c.feedbackStateGet = plane_FeedbackStateGet;
    return c;
}
