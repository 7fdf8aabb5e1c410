// Time compression: the application clock advances several ticks per timer
// period in a single-player game.
#include "debug/timecomp.h"

#include "base/cvar.h"
#include "base/text.h"
#include "debug/console.h"
#include "debug/dbgtext.h"
#include "platform/simlog.h"
#include "base/runner.h"
#include "world/gamemode.h"
#include "world/world_state.h"

namespace {
// The game text number con_PrintNumber is given to show the new factor.
constexpr uint32_t kFactorText = 377;
}  // namespace

void dbg_ShowValueLine(int32_t factor) {
    if (!world_Process.level.level_GameMode.display) return;
    if (!world_Process.level.level_GameMode.singlePlayer && !dbg_TimeCompressionAnyGame) return;
    // A factor of 0 or below becomes 1, real time: 0 and -5 both set an increment of one tick per
    // period.
    if (factor < 1) factor = 1;
    // The registry and the clock's tick increment are set from the same value, so the two stay
    // equal.
    cvar_Set(CVAR_TIME_COMPRESSION, factor);
    runner_Process.app_TickIncrement = (uint32_t)factor;
    plat_SimLog("debug", "timecomp factor=%d clock=%u", factor, runner_Process.app_TickCount.load(std::memory_order_acquire));
    con_PrintNumber(kFactorText, factor);
}

void dbg_ShowValue(int32_t factor) { dbg_ShowValueLine(factor); }

