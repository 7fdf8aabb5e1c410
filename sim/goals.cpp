// Mission goals: the four goal lists read from the mission text table with
// the server's level, their conditions on the mission counters, the goal
// marks of the trigger runtime and the mission outcome they decide. The
// cockpit's pages and debriefing show them; the mission's end is the
// cockpit's (cockpit/tacmap.h).
#include "sim/goals.h"

#include <cstdio>
#include <cstring>

#include "base/filetable.h"
#include "base/life.h"
#include "base/mem.h"
#include "base/runner.h"
#include "platform/simlog.h"
#include "sim/sim_state.h"
#include "sim/upcalls.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/world_state.h"


namespace {

const char* const kListWord[TACMAP_GOAL_LISTS] = {"PRIMARY", "SECONDARY", "BONUS", "FAIL"};

// Resets the list to all zeros after freeing. A later free then finds null entries, and a later
// load starts from count, visible and remaining at 0.
void ListFree(TacmapGoalList& list) {
    if (list.entries) mem_Free(list.entries);
    list = TacmapGoalList{};
}

// Reads the leading "(CV n)+" or "(CV !n)+": true with n and the negation
// when the text begins with a well-formed condition.
bool ConditionParse(const char* text, int32_t* counter, bool* negated) {
    // The item word of each goal list, in enum order. Goal n of list PRIMARY is item "PRIMARY n"
    // of the mission's goal group.
    if (strncmp(text, "(CV ", 4) != 0) return false;
    const char* p = text + 4;
    *negated = *p == '!';
    if (*negated) p++;
    bool minus = *p == '-';
    if (minus || *p == '+') p++;
    if (*p < '0' || *p > '9') return false;
    int64_t n = 0;
    while (*p >= '0' && *p <= '9') {
        // Digits stop adding once n reaches 0x7FFFFFFF, so n stays well inside int64 however long
        // the number is. The clamp below then caps it, so "(CV 99999999999)+" reads counter
        // 0x7FFFFFFF.
        if (n < 0x7FFFFFFF) n = n * 10 + (*p - '0');
        p++;
    }
    // The ')' and '+' must follow the digits directly. With "(CV 5) +" the condition does not
    // parse.
    if (p[0] != ')' || p[1] != '+') return false;
    if (n > 0x7FFFFFFF) n = 0x7FFFFFFF;
    *counter = static_cast<int32_t>(minus ? -n : n);
    return true;
}

// Callers cast the result to uint32_t, so the stored ticks are the low 32 bits of the count.
int32_t Now(void) { return static_cast<int32_t>(runner_Process.app_TickCount.load(std::memory_order_acquire)); }

// The goal lists (freed with the server level's memory), the outcome and
// the paused ticks go with the flight.
void GoalsFlightForget(void) { sim_Flight.goals = {}; }

}  // namespace
LIFE_RESET(LIFE_FLIGHT, GoalsFlightForget, "goals")

int32_t tacmap_MissionCounter(int32_t n) {
    // Mission counters sit in level_MissionOptions right after the destroyed table. Counter n is
    // element LEVEL_DESTROYED_TABLE_SIZE + n, and out-of-range numbers such as -3 or 512 read 0
    // instead of indexing.
    if (n < 0 || n >= TACMAP_MISSION_COUNTERS) return 0;
    return world_Process.level.level_MissionOptions[LEVEL_DESTROYED_TABLE_SIZE + n];
}

const char* tacmap_GoalConditionTest(const char* text) {
    if (!text) return nullptr;
    int32_t counter = 0;
    bool negated = false;
    if (ConditionParse(text, &counter, &negated)) {
        // The goal is hidden when the counter's state equals the negation. For "(CV 3)+..." with
        // counter 3 at 0: set is false and negated is false, so the result is null. "(CV !3)+..."
        // shows in that case.
        const bool set = tacmap_MissionCounter(counter) != 0;
        if (set == negated) return nullptr;
    }
    // A text whose condition is missing or malformed is not hidden; it is cut after its first '+',
    // or returned whole when it has none. "(CV 7)+Take the bridge" gives "Take the bridge".
    const char* plus = strchr(text, '+');
    return plus ? plus + 1 : text;
}

int32_t tacmap_LabelConditionTest(const TacmapLabelCondition* condition) {
    // Null and mode 0 both give 0. The counter is a uint16_t, so numbers 512 and above read 0:
    // mode 1 is then true and other modes false.
    if (!condition || condition->mode == 0) return 0;
    const bool zero = tacmap_MissionCounter(condition->counter) == 0;
    return condition->mode == 1 ? zero : !zero;
}

// Free returns the entries to the heap. Forget below only drops the pointers, for when the level's
// memory is released as a whole.
void tacmap_GoalsFree(void) {
    for (TacmapGoalList& list : sim_Flight.goals.tacmap_Goals) ListFree(list);
}

void tacmap_GoalsForget(void) {
    for (TacmapGoalList& list : sim_Flight.goals.tacmap_Goals) list = TacmapGoalList{};
}

void tacmap_FlightClockReset(void) {
    // The start tick is process state, so the result screen can still read it after the flight's
    // state is reset.
    sim_Process.goals.tacmap_FlightStartTick = static_cast<uint32_t>(Now());
    sim_Flight.goals.tacmap_PausedTicks = 0;
}

void tacmap_GoalsLoadFrom(const FileTable* table, int32_t missionNumber) {
    // Freeing first also zeroes count, visible and remaining, which the loop below only
    // increments.
    tacmap_GoalsFree();
    char group[32];
    snprintf(group, sizeof group, "MISS %d GOALS", (int)missionNumber);
    for (int32_t kind = 0; kind < TACMAP_GOAL_LISTS; kind++) {
        TacmapGoalList& list = sim_Flight.goals.tacmap_Goals[kind];
        list.kind = kind;
        // Each list starts with a zero-size "GOAL DATA" block and is grown by one entry per goal
        // found.
        list.entries = static_cast<TacmapGoal*>(mem_AllocEx(0, 4, "GOAL DATA"));
        // Items are looked up as "PRIMARY 1", "PRIMARY 2" and so on in group "MISS n GOALS". The
        // first missing number ends the list, so a gap hides every later item. Without a table the
        // loop never runs and the list stays empty.
        for (int32_t n = 1; table; n++) {
            char item[32];
            snprintf(item, sizeof item, "%s %d", kListWord[kind], (int)n);
            const FileTableEntry* e = file_TableFindNamed(table, group, item);
            if (!e) break;
            const uint32_t size = static_cast<uint32_t>(sizeof(TacmapGoal)) * static_cast<uint32_t>(list.count + 1);
            void* grown = list.entries ? mem_Realloc(list.entries, size, 4) : mem_AllocEx(size, 4, "GOAL DATA");
            if (!grown) break;  // the heap is full: the goals read so far stay
            list.entries = static_cast<TacmapGoal*>(grown);
            TacmapGoal& g = list.entries[list.count++];
            g.done = 0;
            // The text points into the table entry and is not copied, so it is valid only while
            // the table lives.
            g.text = tacmap_GoalConditionTest(e->text);
            if (g.text) {
                list.visible++;
                list.remaining++;
            }
        }
    }
    // A fresh load starts the mission undecided, with no bonus goals done and no completion.
    sim_Process.goals.tacmap_MissionOutcome = 0;
    sim_Flight.goals.tacmap_BonusDone = 0;
    sim_Flight.goals.tacmap_MissionComplete = 0;
    sim_Flight.goals.tacmap_CompleteTick = 0;
    plat_SimLog("goals", "load group=\"%s\" primary=%d secondary=%d bonus=%d fail=%d", group, sim_Flight.goals.tacmap_Goals[0].count,
                sim_Flight.goals.tacmap_Goals[1].count, sim_Flight.goals.tacmap_Goals[2].count, sim_Flight.goals.tacmap_Goals[3].count);
}

void tacmap_GoalsLoad(void) {
    // Without the menu upcall the goals of mission group 1 are read.
    const int32_t group = sim_Process.upcalls.sim_Menu.missionGroupNumber ? sim_Process.upcalls.sim_Menu.missionGroupNumber() : 1;
    tacmap_GoalsLoadFrom(world_ServerLevel.level.level_Mission ? world_ServerLevel.level.level_Mission->textData : nullptr, group);
    // Only a single-player game that is neither a quick mission nor a user mission (empty name)
    // counts in the campaign.
    sim_Flight.goals.tacmap_MissionCounted = world_Process.level.level_GameMode.singlePlayer && !world_Process.level.level_GameMode.quickMission && !world_Process.level.level_UserMission[0];
    sim_Process.goals.tacmap_MissionEndDone = 0;
}

void tacmap_GoalsUpdate(void) {
    for (TacmapGoalList& list : sim_Flight.goals.tacmap_Goals) {
        // A restart does not retest the conditions. It clears the done marks and restores
        // remaining from visible, so hidden goals stay hidden.
        list.remaining = list.visible;
        for (int32_t i = 0; i < list.count; i++) list.entries[i].done = 0;
    }
    sim_Process.goals.tacmap_MissionOutcome = 0;
    sim_Flight.goals.tacmap_BonusDone = 0;
    sim_Flight.goals.tacmap_MissionComplete = 0;
    sim_Flight.goals.tacmap_CompleteTick = 0;
    sim_Process.goals.tacmap_FlightStartTick = static_cast<uint32_t>(Now());
    sim_Flight.goals.tacmap_PausedTicks = 0;
}

void tacmap_MissionFailed(void) {
    const uint32_t now = static_cast<uint32_t>(Now());
    // A success taken in the same tick is undone before the failure is applied. At tick 1000,
    // success then loss gives outcome 2; the same loss at tick 1001 leaves the success.
    if (sim_Process.goals.tacmap_MissionOutcome == 1 && sim_Flight.goals.tacmap_OutcomeTick == now) sim_Process.goals.tacmap_MissionOutcome = 0;
    if (sim_Process.goals.tacmap_MissionOutcome == 0) {
        sim_Process.goals.tacmap_MissionOutcome = 2;
        sim_Flight.goals.tacmap_OutcomeTick = now;
    }
}

int32_t tacmap_GoalAction(int32_t kind, int32_t goal) {
    if (kind < 0 || kind >= TACMAP_GOAL_LISTS) return 0;
    TacmapGoalList& list = sim_Flight.goals.tacmap_Goals[kind];
    // The goal number is the entry's index: goal 0 is the list's item 1 of
    // the mission text.
    if (goal < 0 || goal >= list.count) return 0;
    TacmapGoal& g = list.entries[goal];
    // The second mark still returns 1, since the goal exists.
    if (g.done) return 1;  // a second mark would count the goal twice
    g.done = 1;
    // A fail goal decides failure only while the outcome is 0. A decided success or failure
    // stands.
    if (kind == TACMAP_GOALS_FAIL && sim_Process.goals.tacmap_MissionOutcome == 0) {
        sim_Process.goals.tacmap_MissionOutcome = 2;
        sim_Flight.goals.tacmap_OutcomeTick = static_cast<uint32_t>(Now());
    }
    if (kind == TACMAP_GOALS_BONUS) sim_Flight.goals.tacmap_BonusDone++;
    // Only goals with a text count against remaining. When every primary goal is hidden, remaining
    // is already 0, so marking any primary goal completes the mission.
    if (g.text) list.remaining--;
    if (kind == TACMAP_GOALS_PRIMARY && list.remaining <= 0 && sim_Process.goals.tacmap_MissionOutcome == 0) {
        sim_Process.goals.tacmap_MissionOutcome = 1;
        sim_Flight.goals.tacmap_OutcomeTick = static_cast<uint32_t>(Now());
        sim_Flight.goals.tacmap_MissionComplete = 1;
        // The first completion tick is kept. A tick value of 0 is stored as 1, because 0 means not
        // reached.
        if (!sim_Flight.goals.tacmap_CompleteTick) sim_Flight.goals.tacmap_CompleteTick = sim_Flight.goals.tacmap_OutcomeTick ? sim_Flight.goals.tacmap_OutcomeTick : 1;
    }
    plat_SimLog("goals", "done list=%d goal=%d remaining=%d outcome=%d", kind, goal, list.remaining,
                sim_Process.goals.tacmap_MissionOutcome);
    return 1;
}
