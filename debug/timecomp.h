// Time compression of single-player flight.
#pragma once
#include <cstdint>

// The factor (game ticks per timer period, 1 for real time) is the
// registry's CVAR_TIME_COMPRESSION, which the application clock's tick
// increment follows; fast mode (CVAR_FAST_MODE) doubles the compressed rate.
// Allows time compression outside single player too: off in this program.
constexpr int32_t dbg_TimeCompressionAnyGame = 0;
// Sets the factor (only where this process shows the game and it is a
// single-player game) and shows it with game text 377.
void dbg_ShowValueLine(int32_t factor);
void dbg_ShowValue(int32_t factor);
