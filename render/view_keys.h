// The view's key actions and what the flight's input poll reads of the view:
// run by the cockpit's poll (cockpit_InputPoll) for the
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
