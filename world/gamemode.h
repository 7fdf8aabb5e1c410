// Game-mode flags, set by the front end before a launch: world_Process.level.level_GameMode,
// which lives in the level's record of the program's run.
#pragma once
#include "world/level.h"
