// The view's key actions and the view as the input's poll sees it.
#include "render/view_keys.h"

#include "input/input_state.h"
#include "input/upcalls.h"
#include "render/render.h"
#include "render/view.h"
#include "world/gamemode.h"
#include "world/world_state.h"

// The camera keys' view modes are the table's numbers.
static_assert((int)INPUT_VIEW_COCKPIT == (int)VIEW_MODE_COCKPIT);
static_assert((int)INPUT_VIEW_HUD == (int)VIEW_MODE_HUD);
static_assert((int)INPUT_VIEW_DEFAULT == (int)VIEW_MODE_DEFAULT);
static_assert((int)INPUT_VIEW_FLY_BY == (int)VIEW_MODE_FLY_BY);
static_assert((int)INPUT_VIEW_WINGMAN == (int)VIEW_MODE_WINGMAN);
static_assert((int)INPUT_VIEW_MISSILE == (int)VIEW_MODE_MISSILE);
static_assert((int)INPUT_VIEW_TARGET == (int)VIEW_MODE_TARGET);
static_assert((int)INPUT_VIEW_TARGET_LOCK == (int)VIEW_MODE_TARGET_LOCK);
static_assert((int)INPUT_VIEW_STATUS == (int)VIEW_MODE_STATUS);
static_assert((int)INPUT_VIEW_HORIZON == (int)VIEW_MODE_HORIZON);
static_assert((int)INPUT_VIEW_DEFENSE == (int)VIEW_MODE_DEFENSE);
static_assert((int)INPUT_VIEW_STORES == (int)VIEW_MODE_STORES);
static_assert((int)INPUT_VIEW_ATTACK == (int)VIEW_MODE_ATTACK);
static_assert((int)INPUT_VIEW_NAVIGATION == (int)VIEW_MODE_NAVIGATION);
static_assert((int)INPUT_VIEW_STICK == (int)VIEW_MODE_STICK);
static_assert((int)INPUT_VIEW_THROTTLE == (int)VIEW_MODE_THROTTLE);

// Flight counts as running while the view's active flag is set; the ejection camera's start clears
// that flag, so the mode keys below do nothing during an ejection.
bool view_FlightRuns(void) { return view_Process.view_ActiveFlag != 0; }
bool view_SinglePlayer(void) { return world_Process.level.level_GameMode.singlePlayer != 0; }
bool view_SinglePlayerFlight(void) { return view_SinglePlayer() && view_FlightRuns(); }

void view_KeySnapshot(int32_t, float) { frame_Flight.render_OneShotAction = RENDER_ACTION_SNAPSHOT; }
void view_KeyToggleWindowed(int32_t, float) { frame_Flight.render_WindowedToggleRequest = 1; }
// Parks only the camera that holds the focus; when the focus object is not a listed camera, the
// getter gives null and parking ignores it.
void view_KeyParkCamera(int32_t, float) { view_CameraPark(view_CameraCurrentGet()); }
// Any nonzero value turns auto-spin off, and zero turns it on.
void view_KeyAutoSpinCamera(int32_t, float) { view_Process.view_CameraAutoSpin = view_Process.view_CameraAutoSpin ? 0 : 1; }

// Outside the follow view, a press only asks for that view, and only while flight runs. Inside it,
// each press moves to the next sub-mode: 0, then 1, then 2, then back to 0.
void view_KeyCameraFollow(int32_t, float) {
    if (view_ModeCurrentGet() != VIEW_MODE_FOLLOW) {
        if (view_FlightRuns()) view_ModeRequest(VIEW_MODE_FOLLOW);
        return;
    }
    int32_t sub = view_Process.view_FollowSubMode + 1;
    if (sub < 0 || sub > 2) sub = 0;
    view_Process.view_FollowSubMode = sub;
    // The debug hook, when one is set, gets 924 plus the new sub-mode, so 924 to 926.
    if (input_Process.upcalls.input_Debug.print) input_Process.upcalls.input_Debug.print(924 + sub);
}

// A nonzero singlePlayerOnly also needs a single-player game. The key's mode goes to the request
// unchanged, since the asserts above make the numbers match.
void view_KeyMode(int32_t mode, int32_t singlePlayerOnly) {
    if (singlePlayerOnly ? !view_SinglePlayerFlight() : !view_FlightRuns()) return;
    view_ModeRequest(mode);
}
