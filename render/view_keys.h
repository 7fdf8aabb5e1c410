// The view's key actions and what the flight's input poll reads of the screen
// states and the view: run by the cockpit's poll (cockpit_InputPoll) for the
// actions the input queues.
#pragma once
#include <cstdint>

// The flight is running while the view takes camera actions.
bool view_FlightRuns(void);
// A single-player game, and one whose flight is running.
bool view_SinglePlayer(void);
bool view_SinglePlayerFlight(void);

// Key actions (action handlers).
void view_KeySnapshot(int32_t frames, float value);
void view_KeyToggleWindowed(int32_t frames, float value);
void view_KeyParkCamera(int32_t frames, float value);
void view_KeyAutoSpinCamera(int32_t frames, float value);
void view_KeyCameraFollow(int32_t frames, float value);
// A view mode asked for; only in a single-player flight when singlePlayerOnly,
// else in any running flight.
void view_KeyMode(int32_t mode, int32_t singlePlayerOnly);

// The open screen state's flags, -1 when there is none.
int32_t view_ScreenFlags(void);
// The open screen state's key routine, when it has one.
void view_ScreenKeys(void);
// Back to the screen state before the open one.
void view_ScreenBack(void);
