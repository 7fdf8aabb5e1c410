// The renderer's table for the world's level loads, handed down at start-up
// (world_RenderCallsSet).
#pragma once
#include "world/upcalls.h"

WorldRenderCalls render_WorldCalls(void);
