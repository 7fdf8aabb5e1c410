// The action keywords of the mission language: the mission loader binds
// each compiled action to the entry of its id in the table its caller gives
// (the simulation's trig_ActionTable, at the server's load). The routine receives the action's
// argument words; nonzero when the action was performed.
#pragma once
#include <cstdint>

typedef int32_t (*TriggerActionRoutine)(const int32_t* arguments);
struct TriggerActionEntry {
    const char* keyword;  // null ends the table
    int32_t id;
    int32_t argumentCount;
    TriggerActionRoutine routine;
};
