// What the input needs of the rooms above it: a table that the debug room
// fills and the shell hands down at start-up (app_InputCallsSet,
// shell/inputcalls.cpp). A null entry means nothing to do, so the input runs,
// and is tested, without that room. The key actions of the rooms above are
// not handed down: the input queues them (input_Process.actions.inmap_Actions) and the flight's
// poll runs them (cockpit_InputPoll).
#pragma once
#include <cstdint>

#include "input/instate.h"

// The debug room's: a console line, and the time compression's setter
// (the factor and fast mode are read from the registry, base/cvar.h).
struct InputDebugCalls {
    void (*print)(int32_t line);
    // The compression shown and set to a factor.
    void (*timeCompression)(int32_t factor);
};

struct InputUpcallsProcess {
    InputDebugCalls input_Debug{};
};

void input_DebugCallsSet(const InputDebugCalls& calls);
