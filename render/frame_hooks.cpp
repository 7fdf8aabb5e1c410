// Where the client keeps the player's object, handed down at start-up, and
// the cockpit view words the eye routines and the frame share with the
// cockpit.
#include "render/frame_hooks.h"

#include "base/life.h"

FrameHooksProcess frame_hooks_Process;
LIFE_PROCESS_RECORD(frame_hooks_Process)

FrameHooksFlight frame_hooks_Flight;
LIFE_RECORD(LIFE_FLIGHT, frame_hooks_Flight)

namespace {

void FrameHooksFlightForget(void) { frame_hooks_Flight = {}; }
LIFE_RESET(LIFE_FLIGHT, FrameHooksFlightForget, "frame_hooks")

}  // namespace


