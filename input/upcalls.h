// What the input needs of the rooms above it: tables that the flight's rooms
// and the debug room fill and the shell hands down at start-up
// (app_InputCallsSet, shell/inputcalls.cpp). A null entry means nothing to
// do, so the input runs, and is tested, without those rooms.
#pragma once
#include <cstdint>

#include "input/instate.h"

struct PlaneFeedbackState;

// The flight's (view, cockpit, network and simulation): the key actions that
// set their state, and what the frame's poll reads of the screen states, the
// player and the aircraft.
struct InputFlightCalls {
    // Key actions, each an action handler of its own.
    InmapHandler snapshot;
    InmapHandler toggleWindowed;
    InmapHandler parkCamera;
    InmapHandler autoSpinCamera;
    InmapHandler cameraFollow;
    InmapHandler toggleHud;
    InmapHandler abortMission;
    InmapHandler wingmanCommands;
    InmapHandler playerNames;
    InmapHandler squadronNames;
    InmapHandler recentMessages;
    InmapHandler missionObjectives;
    InmapHandler tacticalMap;
    InmapHandler score;
    InmapHandler keys;
    InmapHandler pause;
    // Key actions with a parameter: the view mode asked for (only in a
    // single-player flight when singlePlayerOnly), the zoom step (0 in,
    // 1 in fast, 2 out, 3 out fast), the chat's target, the HUD shade step.
    void (*viewMode)(int32_t mode, int32_t singlePlayerOnly);
    void (*zoom)(int32_t step);
    void (*chat)(uint32_t target);
    void (*hudShade)(int32_t step);

    // The poll's: the open screen state's flags, -1 when there is none; its
    // key routine run; a screen state opened (its key state cleared); the
    // one before it back.
    int32_t (*screenFlags)(void);
    void (*screenKeys)(void);
    void (*screenOpen)(int32_t state);
    void (*screenBack)(void);
    // The cockpit asks for the debug command.
    bool (*debugRequested)(void);
    // The debug command pressed: the cockpit's hot key, where allowed.
    void (*hotKey)(void);
    // The camera axes applied to the pilot's head or the view.
    void (*cameraAxes)(void);
    // No player object: the input is cleared.
    bool (*playerAbsent)(void);
    // 0 with the state of the player's aircraft, -1 when there is none.
    int32_t (*feedbackStateGet)(PlaneFeedbackState* state);
};

// The debug room's: a console line, and the time compression's setter
// (the factor and fast mode are read from the registry, base/cvar.h).
struct InputDebugCalls {
    void (*print)(int32_t line);
    // The compression shown and set to a factor.
    void (*timeCompression)(int32_t factor);
};

extern InputFlightCalls input_Flight;
extern InputDebugCalls input_Debug;

void input_FlightCallsSet(const InputFlightCalls& calls);
void input_DebugCallsSet(const InputDebugCalls& calls);
