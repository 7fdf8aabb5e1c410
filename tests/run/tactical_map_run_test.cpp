// The tactical map in a single-player flight (M): Escape closes it, as the
// map's own key does, rather than asking to end the flight over it; and a
// pan (the arrow keys) belongs to its flight: the next flight's map opens
// on the aircraft again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// The map's grid lines: the x of each pixel of their colour on a row near
// the foot of the screen, left of the grid-square readout.
std::vector<int32_t> GridColumns(const _EIMAGE2* img) {
    std::vector<int32_t> xs;
    for (int32_t x = 0; x < 560; x++) {
        const RunRgb c = run_Rgb(img, x, 470);
        if (c.r == 132 && c.g == 215 && c.b == 132) xs.push_back(x);
    }
    return xs;
}

std::vector<int32_t> GridColumnsAt(const std::string& dump, long tick) {
    _EIMAGE2* img = run_LoadFrameBefore(dump, tick, 4);
    if (!img) return {};
    std::vector<int32_t> xs = GridColumns(img);
    img_Free(img);
    return xs;
}

// The map opened and panned west (the left arrow held), then Escape, and Y
// a little later: the flight shows again and goes on. Left (Escape, Y) and
// flown again (1 on the debriefing), the map opened in the new flight shows
// its grid where the first opening did before the pan.
TEST(KrxTacticalMapRun, EscapeClosesTheMapAndTheNextFlightsMapIsNotPanned) {
    std::string dump;
    const std::string dir = run_FreshDataDir("tactical_map", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir,
                                         "60 key M\n70 keydown LEFT\n94 keyup LEFT\n"
                                         "100 key ESCAPE\n110 keydown Y\n110 char Y\n111 keyup Y\n"
                                         "130 key ESCAPE\n140 keydown Y\n140 char Y\n141 keyup Y\n"
                                         "200 key 1\n200 char 1\n300 key M\n",
                                         330, &log,
                                         {"KRX_MISSION=NOSAM.ORF", "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_FROM=60"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Open, then panned: the grid moved.
    const std::vector<int32_t> first = GridColumnsAt(dump, 68), panned = GridColumnsAt(dump, 98);
    ASSERT_GE(first.size(), 10u);
    ASSERT_GE(panned.size(), 10u);
    EXPECT_NE(first, panned);

    // Escape: the world and the cockpit, no map and no question; the Y
    // that follows ends nothing.
    _EIMAGE2* after = run_LoadFrameBefore(dump, 108, 4);
    ASSERT_NE(after, nullptr);
    const RunFlightPicture p = run_FlightPicture(after);
    EXPECT_GT(p.sky, 1000);
    EXPECT_GT(p.hud, 100);
    EXPECT_TRUE(GridColumns(after).empty());
    img_Free(after);
    const long leave = run_LogTick(log, " flight leave mission");
    EXPECT_GT(leave, 130) << log.substr(0, 3000);

    // The flight flown again opens its map on the aircraft.
    ASSERT_GT(run_LogTick(log, " client end of flight choice=2"), leave) << log.substr(0, 3000);
    EXPECT_EQ(GridColumnsAt(dump, 320), first);
}

}  // namespace
