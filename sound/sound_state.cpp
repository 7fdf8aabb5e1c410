// The sound room's record of the program's run (see sound_state.h).
#include "sound/sound_state.h"

#include "base/life.h"

constinit SoundProcess sound_Process{};
LIFE_PROCESS_RECORD(sound_Process)
