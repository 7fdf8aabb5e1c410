// The view's key actions and the screen states as the input's poll sees them.
#include "render/view_keys.h"

#include "input/upcalls.h"
#include "render/render.h"
#include "render/view.h"
#include "world/gamemode.h"

// The camera keys' view modes are the table's numbers.
static_assert(INPUT_VIEW_COCKPIT == VIEW_MODE_COCKPIT && INPUT_VIEW_HUD == VIEW_MODE_HUD &&
              INPUT_VIEW_DEFAULT == VIEW_MODE_DEFAULT && INPUT_VIEW_FLY_BY == VIEW_MODE_FLY_BY &&
              INPUT_VIEW_WINGMAN == VIEW_MODE_WINGMAN && INPUT_VIEW_MISSILE == VIEW_MODE_MISSILE &&
              INPUT_VIEW_TARGET == VIEW_MODE_TARGET && INPUT_VIEW_TARGET_LOCK == VIEW_MODE_TARGET_LOCK &&
              INPUT_VIEW_STATUS == VIEW_MODE_STATUS && INPUT_VIEW_HORIZON == VIEW_MODE_HORIZON &&
              INPUT_VIEW_DEFENSE == VIEW_MODE_DEFENSE && INPUT_VIEW_STORES == VIEW_MODE_STORES &&
              INPUT_VIEW_ATTACK == VIEW_MODE_ATTACK && INPUT_VIEW_NAVIGATION == VIEW_MODE_NAVIGATION &&
              INPUT_VIEW_STICK == VIEW_MODE_STICK && INPUT_VIEW_THROTTLE == VIEW_MODE_THROTTLE);

bool view_FlightRuns(void) { return view_ActiveFlag != 0; }
bool view_SinglePlayer(void) { return level_GameMode.singlePlayer != 0; }
bool view_SinglePlayerFlight(void) { return view_SinglePlayer() && view_FlightRuns(); }

void view_KeySnapshot(int32_t, float) { render_OneShotAction = 3; }
void view_KeyToggleWindowed(int32_t, float) { render_WindowedToggleRequest = 1; }
void view_KeyParkCamera(int32_t, float) { view_CameraPark(view_CameraCurrentGet()); }
void view_KeyAutoSpinCamera(int32_t, float) { view_CameraAutoSpin = view_CameraAutoSpin ? 0 : 1; }

void view_KeyCameraFollow(int32_t, float) {
    if (view_ModeCurrentGet() != VIEW_MODE_FOLLOW) {
        if (view_FlightRuns()) view_ModeRequest(VIEW_MODE_FOLLOW);
        return;
    }
    int32_t sub = view_FollowSubMode + 1;
    if (sub < 0 || sub > 2) sub = 0;
    view_FollowSubMode = sub;
    if (input_Debug.print) input_Debug.print(924 + sub);
}

void view_KeyMode(int32_t mode, int32_t singlePlayerOnly) {
    if (singlePlayerOnly ? !view_SinglePlayerFlight() : !view_FlightRuns()) return;
    view_ModeRequest(mode);
}

int32_t view_ScreenFlags(void) {
    const ScreenStateEntry* st = render_ScreenStateCurrent;
    return st ? (int32_t)(st->flags & 0x7FFFFFFFu) : -1;
}

void view_ScreenKeys(void) {
    const ScreenStateEntry* st = render_ScreenStateCurrent;
    if (st && st->keys) st->keys();
}

void view_ScreenBack(void) { render_ScreenStateCurrent = render_ScreenStatePrevious; }
