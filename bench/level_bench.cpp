// Level load time: the sample level's server and client halves in one
// process (single player), then the level freed again. Goal: under 200 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/file.h"
#include "sample_data.h"
#include "base/mem.h"
#include "display/pal.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "net/levelseq.h"
#include "world/levelseq.h"
#include "world/model.h"
#include "world/pak.h"
#include "world/world_state.h"

namespace {

bool Ready(void) { return bench_SampleDataReady(); }

void BM_LevelLoadSinglePlayer(benchmark::State& state) {
    if (!Ready()) {
        state.SkipWithError("no data set");
        return;
    }
    // Each iteration times one load of both halves: the mode and mission names are set afresh,
    // then the server half loads before the client half.
    for (auto _ : state) {
        world_Process.level.level_GameMode = GameModeFlags{1, 1, 1, 1, 0};
        snprintf(world_Process.level.level_MissionNames.mission, sizeof world_Process.level.level_MissionNames.mission, "SAMPLE.ORF");
        snprintf(world_Process.level.level_MissionNames.reference, sizeof world_Process.level.level_MissionNames.reference, "F1M1.REF");
        level_LoadServer();
        level_LoadClient(nullptr, 0);
        // Timing stops here, so the freeing below is left out of the measured load time.
        state.PauseTiming();
        level_ClientModelsFree();
        // The memory is freed from the server start marker before the markers are cleared, since
        // clearing them first would lose that marker.
        mem_FreeFrom(world_Process.level.level_Markers.serverStart);
        world_Process.level.level_Markers = LevelMarkers{};
        pak_UnloadAll();
        level_PalrefRelease();
        level_TablesClear();
        // Timing resumes only once everything is freed, so the next iteration's load is timed from
        // the start.
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelLoadSinglePlayer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
