// What the player sees of the gun's rounds striking the ground: frames of a
// whole flight, told apart by their colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "run_util.h"

namespace {

// The impact's first frame: a yellow-white flash.
bool Flash(RunRgb c) { return c.r >= 200 && c.g >= 180 && c.b >= 100 && c.b + 40 < c.r; }
// Its later frames: tan dust, warm unlike the grass, the asphalt and the sky.
bool Dust(RunRgb c) { return c.r > 100 && c.r < 200 && c.r >= c.g && c.g > c.b + 15 && c.r > c.b + 40; }

TEST(KrxEffectsRun, GunRoundsFlashAndRaiseDustOnTheRunwayAhead) {
    // The take-off roll on afterburner, the gun held for 30 ticks: the
    // rounds strike the runway ahead, seen from the cockpit.
    std::string log;
    const std::string dump = run_DumpedFlight("fxgun", "100 key BACK\n300 keydown Z\n330 keyup Z\n", 400, 2, 0, &log,
                                              {"KRX_FRAMEDUMP_FROM=296"});
    ASSERT_FALSE(dump.empty());
    ASSERT_EQ(run_LogTick(log, " weapon send bullet type=0\n"), 300) << log;
    // The windscreen above the panel, round the boresight.
    const auto count = [&](long frame, bool (*test)(RunRgb)) {
        return run_CountInFrame(dump, frame, 160, 120, 480, 300, test);
    };
    // (A few pixels of the fields on the horizon pass for dust.)
    EXPECT_EQ(count(298, Flash), 0);
    EXPECT_LT(count(298, Dust), 40);
    // Each strike flashes, then its dust hangs over the runway in a patch
    // of some tens of pixels a side; the last is gone some 30 ticks after
    // the gun stops.
    int32_t flash = 0, dust = 0;
    for (long frame = 300; frame <= 346; frame += 2) {
        flash = std::max(flash, count(frame, Flash));
        dust = std::max(dust, count(frame, Dust));
    }
    EXPECT_GT(flash, 10);
    EXPECT_GT(dust, 10 * 40);
    EXPECT_EQ(count(396, Flash), 0);
    EXPECT_LT(count(396, Dust), 40);
}

}  // namespace
