// Mission goals and the mission outcome: the rules of a mission game that
// the trigger runtime marks and the server's level loads and restarts. Their
// names keep the tactical map's prefix, whose pages show them
// (cockpit/tacmap.h).
#pragma once
#include <cstddef>
#include <cstdint>

// Mission goals: read from the mission text table at level load,
// re-evaluated at a level restart.
void tacmap_GoalsLoad(void);
void tacmap_GoalsUpdate(void);

// The four goal lists: primary, secondary, bonus, fail. An entry's text is
// the goal text after its condition, or null when the condition hid it.
enum : int32_t { TACMAP_GOALS_PRIMARY, TACMAP_GOALS_SECONDARY, TACMAP_GOALS_BONUS, TACMAP_GOALS_FAIL };
constexpr int32_t TACMAP_GOAL_LISTS = 4;
struct TacmapGoal {
    int32_t done;
    const char* text;
};
struct TacmapGoalList {
    TacmapGoal* entries;  // "GOAL DATA", grown by one entry per goal
    int32_t count;
    int32_t visible;      // entries with a text
    int32_t remaining;    // visible goals not yet done
    int32_t kind;
    bool operator==(const TacmapGoalList&) const = default;
};

// The goals' state of the flight.
struct GoalsFlight {
    TacmapGoalList tacmap_Goals[TACMAP_GOAL_LISTS]{};
    // Bonus goals done, the mission-complete flag and the tick it was
    // reached.
    int32_t tacmap_BonusDone = 0;
    int32_t tacmap_MissionComplete = 0;
    uint32_t tacmap_CompleteTick = 0;
    // A campaign mission counts in the campaign; set at goal load.
    int32_t tacmap_MissionCounted = 0;
    // The ticks spent paused since the flight's start.
    uint32_t tacmap_PausedTicks = 0;
    // The clock tick the outcome was last set at.
    uint32_t tacmap_OutcomeTick = 0;
    bool operator==(const GoalsFlight&) const = default;
};
// What the result screen reads after the flight: the mission outcome (0
// running, 1 success, 2 failed, 3 abandoned), the end flag that keeps the
// mission end to one run per flight, the flight's start tick.
struct GoalsProcess {
    int32_t tacmap_MissionOutcome = 0;
    int32_t tacmap_MissionEndDone = 0;
    uint32_t tacmap_FlightStartTick = 0;
};

// Reads the lists of group "MISS n GOALS" of a mission text table (none
// without a table); frees the lists before.
struct FileTable;
void tacmap_GoalsLoadFrom(const FileTable* table, int32_t missionNumber);
void tacmap_GoalsFree(void);
// The server level's reset: the lists lived in the level's memory, which its
// stop frees; they are forgotten, not freed.
void tacmap_GoalsForget(void);
// The flight's reset: its time flown counts from here, with no pause yet.
void tacmap_FlightClockReset(void);
// The mission's byte counters 0..511 that goal conditions test; any other
// number reads 0.
constexpr int32_t TACMAP_MISSION_COUNTERS = 512;
int32_t tacmap_MissionCounter(int32_t n);

// The player is lost: the mission fails unless it is decided already (a
// success taken in this very tick does not stand against the loss).
void tacmap_MissionFailed(void);

// A label's condition: a mode byte and a trigger counter number. Mode 0 is
// false, 1 true while the counter is 0, any other true while it is not.
struct TacmapLabelCondition {
    uint8_t mode;
    uint16_t counter;
};
int32_t tacmap_LabelConditionTest(const TacmapLabelCondition* condition);
// A goal text's leading condition "(CV n)+" (shown while mission counter n
// is nonzero) or "(CV !n)+" (while it is 0): the text after the condition,
// the whole text when it has none, or null when the condition fails.
const char* tacmap_GoalConditionTest(const char* text);
// The trigger runtime's goal action: goal n of goal list `list` (0 primary,
// 1 secondary, 2 bonus, 3 fail) is done, and the mission outcome follows.
// 0 when there is no such goal.
int32_t tacmap_GoalAction(int32_t list, int32_t goal);
