// What the player sees of the visual effects: the gun's rounds striking the
// ground, told apart by their colours in frames of a whole flight, and crops
// of each effect against stored pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "fixtures/dirs.h"
#include "run_util.h"

namespace {

// The impact's first frame: a yellow-white flash.
bool Flash(RunRgb c) { return c.r >= 200 && c.g >= 180 && c.b >= 100 && c.b + 40 < c.r; }
// Its later frames: tan dust, warm unlike the grass, the asphalt and the sky.
bool Dust(RunRgb c) { return c.r > 100 && c.r < 200 && c.r >= c.g && c.g > c.b + 15 && c.r > c.b + 40; }

TEST(KrxEffectsRun, GunRoundsFlashAndRaiseDustOnTheRunwayAhead) {
    // The take-off roll on afterburner, the gun held for 30 ticks: the
    // rounds strike the runway just ahead of the nose, seen from the pilot's
    // point of view (F2), which the cockpit's console does not hide.
    std::string log;
    const std::string dump = run_DumpedFlight("fxgun", "100 key BACK\n290 key F2\n300 keydown Z\n330 keyup Z\n", 400, 2, 0,
                                              &log, {"KRX_FRAMEDUMP_FROM=296"});
    ASSERT_FALSE(dump.empty());
    ASSERT_EQ(run_LogTick(log, " weapon send bullet type=0\n"), 300) << log;
    // The runway below the boresight, between the MFDs' pages.
    const auto count = [&](long frame, bool (*test)(RunRgb)) {
        return run_CountInFrame(dump, frame, 200, 260, 440, 470, test);
    };
    // (Some tens of pixels of the brown fields on the horizon, lightened by
    // the haze, pass for dust.)
    EXPECT_EQ(count(298, Flash), 0);
    EXPECT_LT(count(298, Dust), 100);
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
    EXPECT_LT(count(396, Dust), 100);
}

}  // namespace

namespace {

// The fireball's orange, dimmed under the debriefing's shade.
bool Orange(RunRgb c) { return c.r >= 70 && c.g >= 25 && c.g * 3 <= c.r * 2 && c.b < 20; }
// Smoke puffs' dark grey under the same shade.
bool DarkGrey(RunRgb c) { return c.r >= 25 && c.r < 60 && std::abs(c.r - c.g) <= 3 && std::abs(c.r - c.b) <= 3; }
// The missile's smoke puffs, near white against grass and sky.
bool PaleTrail(RunRgb c) { return c.r > 190 && c.g > 190 && c.b > 190; }

int32_t CountInCrop(const std::string& dump, long tick, int32_t x, int32_t y, int32_t w, int32_t h,
                    bool (*test)(RunRgb)) {
    return run_CountInFrame(dump, tick, x, y, x + w, y + h, test);
}

TEST(KrxEffectsRun, EachEffectLooksAsStored) {
    // A crash on land seen by the death camera: the fireball, then the
    // smoke trailing from the fires it threw out.
    std::string log;
    const std::string crash = run_DumpedFlight(
        "fxcrash", "100 key BACK\n520 keydown DOWN\n570 keyup DOWN\n630 keydown LEFT\n640 keydown UP\n", 850, 10,
        0, &log, {"KRX_FRAMEDUMP_FROM=770"});
    ASSERT_FALSE(crash.empty());
    ASSERT_EQ(run_LogTick(log, " player crash land\n"), 759) << log;
    EXPECT_GT(CountInCrop(crash, 770, 220, 210, 160, 120, Orange), 1000);
    run_StoredCrop(crash, 770, 220, 210, 160, 120, "fx", "fireball.bmp");
    EXPECT_GT(CountInCrop(crash, 850, 320, 100, 160, 120, DarkGrey), 1500);
    run_StoredCrop(crash, 850, 320, 100, 160, 120, "fx", "smoke.bmp");

    // An ejection: the shards thrown off as the seat leaves, beside the pilot.
    const std::string eject = run_DumpedFlight("fxeject",
                                               "100 key BACK\n560 keydown DOWN\n600 keyup DOWN\n"
                                               "727 keydown CONTROL\n728 keydown E\n729 keyup E\n730 keyup CONTROL\n",
                                               732, 2, 0, nullptr, {"KRX_FRAMEDUMP_FROM=730"});
    ASSERT_FALSE(eject.empty());
    run_StoredCrop(eject, 730, 150, 160, 120, 90, "fx", "debris.bmp");

    // The gun fired on the take-off roll: a round's flash on the runway,
    // then the dust of the strikes.
    const std::string gun = run_DumpedFlight("fxgunshot", "100 key BACK\n290 key F2\n300 keydown Z\n330 keyup Z\n", 342, 2, 0,
                                             nullptr, {"KRX_FRAMEDUMP_FROM=302"});
    ASSERT_FALSE(gun.empty());
    EXPECT_GT(CountInCrop(gun, 302, 214, 230, 160, 120, Flash), 10);
    run_StoredCrop(gun, 302, 214, 230, 160, 120, "fx", "impact_flash.bmp");
    EXPECT_GT(CountInCrop(gun, 340, 200, 310, 160, 120, Dust), 1000);
    run_StoredCrop(gun, 340, 200, 310, 160, 120, "fx", "impact_dust.bmp");

    // A missile launched once airborne, seen by the missile camera: its
    // motor's smoke drawn back along its path.
    const std::string missile = run_DumpedFlight("fxmissile",
                                                 "100 key BACK\n560 keydown DOWN\n620 keyup DOWN\n700 key G\n"
                                                 "1000 key 7\n1050 key L\n1100 key 3\n1110 key SPACE\n1120 key F7\n",
                                                 1166, 4, 0, nullptr, {"KRX_FRAMEDUMP_FROM=1164"});
    ASSERT_FALSE(missile.empty());
    EXPECT_GT(CountInCrop(missile, 1164, 250, 100, 160, 120, PaleTrail), 40);
    run_StoredCrop(missile, 1164, 250, 100, 160, 120, "fx", "missile_trail.bmp");

    if (!::testing::Test::HasFailure())
        for (const char* name : {"fxcrash", "fxeject", "fxgunshot", "fxmissile"})
            std::filesystem::remove_all(run_DataDirName(name));
}

}  // namespace
