// The flight's input poll: the input's steps in their order, the key actions
// of the view, the HUD, the pages and the overlays carried out, the screen
// states given their keys, and the camera axes applied to the pilot's head or
// the view.
#include "cockpit/inputpoll.h"
#include "render/frame_hooks.h"

#include <cmath>
#include <cstring>

#include "base/math.h"
#include "base/runner.h"
#include "cockpit/frame_passes.h"
#include "cockpit/hud.h"
#include "cockpit/mfd.h"
#include "cockpit/tacmap.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "net/chat.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/net_state.h"
#include "render/render.h"
#include "render/view.h"
#include "render/view_keys.h"
#include "sim/plane.h"

namespace {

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
constexpr ZoomStep kZoom[4] = {
    {0, 0, -1, -1.0f, -4096, -4096},
    {0, 1, -1, -4.0f, -0x9000, -0x4000},
    {1, 0, 1, 1.0f, 4096, 4096},
    {1, 1, 1, 4.0f, 0x9000, 0x4000},
};

void Zoom(int32_t step) {
    if (step < 0 || step > 3) return;
    const ZoomStep& z = kZoom[step];
    if (frame_hooks_Flight.tacmap_Shown) {
        if (z.out)
            tacmap_ZoomOut(z.fast);
        else
            tacmap_ZoomIn(z.fast);
        return;
    }
    if (hud_frame_Flight.hud_ListMode) {
        hud_frame_Flight.hud_ListPosition += z.list;
        return;
    }
    if (frame_hooks_Flight.tacmap_KeysShown) {
        int32_t last = input_Process.inmap.inmap_ActiveMap ? input_Process.inmap.inmap_ActiveMap->inputCount - 1 : 0;
        if (last < 0) last = 0;
        int32_t line = tacmap_page_Flight.tacmap_KeysScroll + z.list;
        tacmap_page_Flight.tacmap_KeysScroll = line < 0 ? 0 : (line > last ? last : line);
        return;
    }
    _CAM* cam = view_CameraCurrentGet();
    if (cam && view_CameraIsExternal(cam)) {
        float d = view_CameraDistanceGet(cam) + z.camera;
        if (!(d >= 14.0f)) d = 14.0f;
        if (d > 2000.0f) d = 2000.0f;
        view_CameraDistanceSet(cam, d);
    }
    if (!view_FlightRuns()) return;
    if (view_Process.ViewFlags & VIEW_OPT_COCKPIT_LAYERS)
        mfd_MapZoomAdjust(z.mfdZoom);
    else if (view_Process.ViewFlags & VIEW_OPT_ZOOM_DISTANCE)
        view_Process.view_CameraDistance = (int32_t)((uint32_t)view_Process.view_CameraDistance + (uint32_t)z.viewZoom);
}

// --- HUD, screens and pages ---------------------------------------------------
void HudShade(int32_t step) {
    int32_t& shade = hud_frame_Flight.hud_ShadeIndex[hud_frame_Flight.hud_ColourMode == 1 ? 1 : 0];
    int32_t v = shade + step;
    shade = v < 0 ? 0 : (v > 6 ? 6 : v);
}

void Chat(uint32_t target) {
    input_Process.actions.inmap_ScreenStateRequest = INPUT_SCREEN_CHAT;
    net_ClientLevel.chat.chat_Mode = target;
    chat_InputClear();
}

void AbortMission(void) {
    if (net_Process.client.Client_PlayerObjectIndex == -1) return;
    // Over the map, Escape closes the map: the flight is not left from it.
    if (frame_hooks_Flight.tacmap_Shown) {
        Client_MapClose();
        return;
    }
    if (hud_menu_Flight.hud_CommandMenuShown) {
        net_Process.client_screen.Client_ScreenStateCurrent = nullptr;
        hud_menu_Flight.hud_CommandMenuShown = 0;
        return;
    }
    input_Process.actions.inmap_ScreenStateRequest = INPUT_SCREEN_ABORT_MENU;
    hud_CommandMenuReset();
}

void WingmanCommands(void) {
    if (view_SinglePlayerFlight()) input_Process.actions.inmap_ScreenStateRequest = INPUT_SCREEN_WINGMAN;
}

void PlayerNames(void) {
    if (!view_SinglePlayer()) input_Process.actions.inmap_ScreenStateRequest = INPUT_SCREEN_PLAYER_NAMES;
}

void SquadronNames(void) {
    if (tacmap_page_Flight.tacmap_TeamPlay == 2 || (tacmap_page_Flight.tacmap_TeamPlay == 1 && tacmap_page_Flight.tacmap_OwnSquadron != -1)) Toggle(tacmap_page_Flight.tacmap_PlayerListShown);
}

void RecentMessages(void) {
    if (net_Process.client_screen.Client_ScreenStateCurrent) return;
    Toggle(tacmap_page_Flight.tacmap_RecentShown);
    frame_hooks_Flight.tacmap_GoalsShown = 0;
    frame_hooks_Flight.tacmap_KeysShown = 0;
}

void MissionObjectives(void) {
    if (view_SinglePlayerFlight()) Toggle(frame_hooks_Flight.tacmap_GoalsShown);
}

void TacticalMap(void) {
    if (frame_hooks_Flight.tacmap_Shown) {
        Client_MapClose();
        return;
    }
    frame_hooks_Flight.tacmap_Shown = 1;
    input_Process.actions.inmap_ScreenStateRequest = INPUT_SCREEN_TACTICAL_MAP;
}

void Score(void) {
    if (!view_SinglePlayer()) Toggle(tacmap_page_Flight.tacmap_ScoreShown);
}

void Pause(void) {
    if (!view_SinglePlayerFlight() || hud_menu_Flight.hud_Paused) return;
    input_Process.actions.inmap_ScreenStateRequest = INPUT_SCREEN_PAUSE;
    hud_menu_Flight.hud_Paused = 1;
    hud_PauseSwitch(1);
    hud_menu_Flight.hud_PauseClock = app_ClockRead();
    view_CameraMotionHold(view_CameraCurrentGet());
}

// --- the frame poll's ---------------------------------------------------------
void ScreenOpen(int32_t state) {
    memset(hud_frame_Flight.hud_ScreenKeyState, 0, sizeof hud_frame_Flight.hud_ScreenKeyState);
    render_ScreenStateSet(state);
}

// To the nearest integer; the camera words are -1..+1, anything else
// (written by hand into the record) is held to the 32-bit range.
int32_t Nearest(float v) {
    if (!std::isfinite(v)) return 0;
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return (int32_t)std::lround(v);
}

// Camera axes turn the pilot's head in free look, else the view.
void CameraAxes(void) {
    const _INPUT_STATE& s = input_Process.actions.inmap_InputCurrent;
    if ((s.cameraX == 0.0f && s.cameraY == 0.0f) || !(view_Process.ViewFlags & VIEW_OPT_LOOK_KEYS)) return;
    float yaw, pitch;
    if (view_ViewedIsPlayer() && hud_frame_Flight.hud_FreeLook && plane_PlayerHeadGet(&yaw, &pitch) == 0) {
        plane_PlayerHeadSet(math_WrapAngle(yaw + s.cameraX * 2.0f), math_WrapAngle(pitch - s.cameraY));
        return;
    }
    // Angles wrap, so the sums are taken modulo 2^32.
    uint32_t dYaw = (uint32_t)Nearest(s.cameraX * 1023.0f) << 7;
    uint32_t dPitch = (uint32_t)Nearest(s.cameraY * 1023.0f) << 6;
    if (view_Process.ViewFlags & VIEW_OPT_CHASE) dPitch = 0u - dPitch;
    view_Process.view_LookYaw = (int32_t)((uint32_t)view_Process.view_LookYaw + dYaw);
    view_Process.view_LookPitch = (int32_t)((uint32_t)view_Process.view_LookPitch + dPitch);
}

// The look keys (the hat, or the keypad's four) snap the pilot's head to
// the left, right or back from the cockpit, and forward again; a press
// sets its bit on its first frame only, so a look stays until another.
void LookSnaps(void) {
    const uint32_t flags = input_Process.actions.inmap_InputCurrent.flags;
    if (flags & INPUT_LOOK_FORWARD) view_ModeRequest(VIEW_MODE_COCKPIT);
    else if (flags & INPUT_LOOK_LEFT) view_ModeRequest(VIEW_MODE_SNAP_LEFT);
    else if (flags & INPUT_LOOK_RIGHT) view_ModeRequest(VIEW_MODE_SNAP_RIGHT);
    else if (flags & INPUT_LOOK_BACKWARD) view_ModeRequest(VIEW_MODE_SNAP_BACK);
}

}  // namespace

void cockpit_InputAction(const InputAction& a) {
    switch (a.kind) {
    case INPUT_ACTION_SNAPSHOT: view_KeySnapshot(0, 0.0f); break;
    case INPUT_ACTION_TOGGLE_WINDOWED: view_KeyToggleWindowed(0, 0.0f); break;
    case INPUT_ACTION_PARK_CAMERA: view_KeyParkCamera(0, 0.0f); break;
    case INPUT_ACTION_AUTO_SPIN_CAMERA: view_KeyAutoSpinCamera(0, 0.0f); break;
    case INPUT_ACTION_CAMERA_FOLLOW: view_KeyCameraFollow(0, 0.0f); break;
    case INPUT_ACTION_TOGGLE_HUD: Toggle(hud_frame_Flight.HudShownFlag); break;
    case INPUT_ACTION_ABORT_MISSION: AbortMission(); break;
    case INPUT_ACTION_WINGMAN_COMMANDS: WingmanCommands(); break;
    case INPUT_ACTION_PLAYER_NAMES: PlayerNames(); break;
    case INPUT_ACTION_SQUADRON_NAMES: SquadronNames(); break;
    case INPUT_ACTION_RECENT_MESSAGES: RecentMessages(); break;
    case INPUT_ACTION_MISSION_OBJECTIVES: MissionObjectives(); break;
    case INPUT_ACTION_TACTICAL_MAP: TacticalMap(); break;
    case INPUT_ACTION_SCORE: Score(); break;
    case INPUT_ACTION_KEYS: Toggle(frame_hooks_Flight.tacmap_KeysShown); break;
    case INPUT_ACTION_PAUSE: Pause(); break;
    case INPUT_ACTION_VIEW_MODE: view_KeyMode(a.parameter, a.flag); break;
    case INPUT_ACTION_ZOOM: Zoom(a.parameter); break;
    case INPUT_ACTION_CHAT: Chat((uint32_t)a.parameter); break;
    case INPUT_ACTION_HUD_SHADE: HudShade(a.parameter); break;
    default: break;
    }
}

void cockpit_InputPoll(void) {
    _INPUT_STATE& cur = input_Process.actions.inmap_InputCurrent;
    inmap_PollBegin();
    // The actions queued by the resolution, in their order.
    for (int32_t i = 0; i < input_Process.actions.inmap_ActionCount && i < INPUT_ACTIONS_MAX; i++) cockpit_InputAction(input_Process.actions.inmap_Actions[i]);

    const int32_t screen = Client_ScreenStateFlags();
    if (screen < 0) {
        inmap_EndMissionKeyPoll();
    } else if (screen & RENDER_SCREEN_FLAG_KEYS_EACH_FRAME) {
        inmap_KeyEventNone();
        cockpit_ScreenStateKeys();
    }
    while (inmap_KeyWordNext()) cockpit_ScreenStateKeys();

    inmap_PollCursor();
    if (hud_frame_Flight.hud_DebugRequest) cur.command = INPUT_CMD_DEBUG;
    if (input_Process.actions.inmap_ScreenStateRequest) ScreenOpen(input_Process.actions.inmap_ScreenStateRequest);
    CameraAxes();
    if (net_Process.client.Client_PlayerObjectIndex == -1) inmap_PollClear();
    else LookSnaps();

    // The debug command pressed: the cockpit's hot key, where allowed.
    if (cur.command == INPUT_CMD_DEBUG && (net_Process.client.Client_OptionWord & CLIENT_OPTION_HOT_KEY)) hud_frame_Flight.hud_HotKeyRequest = 1;
}
