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

// A crop of the frame against its stored picture under tests/fixtures/fx
// (KRX_GOLDEN_UPDATE=1 stores it anew): at most 2% of its pixels may stray
// by more than 8 in a channel. A stray crop is written to the test's folder.
void StoredCrop(const std::string& dump, long tick, int32_t x, int32_t y, int32_t w, int32_t h, const char* name) {
    _EIMAGE2* img = run_LoadFrame(dump, tick);
    ASSERT_NE(img, nullptr) << name;
    const std::vector<uint8_t> got = run_RectRgb(img, x, y, w, h);
    img_Free(img);
    ASSERT_EQ(got.size(), (size_t)w * h * 3) << name;
    const std::string path = test_FixtureDir() + "/fx/" + name;
    const char* update = getenv("KRX_GOLDEN_UPDATE");
    if (update && update[0] == '1') {
        std::filesystem::create_directories(test_FixtureDir() + "/fx");
        ASSERT_EQ(bmp_Write24(path.c_str(), w, h, got.data()), 0) << path;
        return;
    }
    _EIMAGE2* want = img_LoadBmp(path.c_str());
    ASSERT_NE(want, nullptr) << path;
    ASSERT_EQ(want->width, w) << path;
    ASSERT_EQ(want->height, h) << path;
    int32_t stray = 0;
    for (int32_t row = 0; row < h; row++)
        for (int32_t col = 0; col < w; col++) {
            const RunRgb q = run_Rgb(want, col, row);
            const uint8_t* p = &got[((size_t)row * w + col) * 3];
            stray += std::abs(p[0] - q.r) > 8 || std::abs(p[1] - q.g) > 8 || std::abs(p[2] - q.b) > 8;
        }
    img_Free(want);
    EXPECT_LE(stray * 50, w * h) << name << " strays from its stored picture in " << stray << " pixels";
    if (stray * 50 > w * h) bmp_Write24(name, w, h, got.data());
}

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
    StoredCrop(crash, 770, 220, 210, 160, 120, "fireball.bmp");
    EXPECT_GT(CountInCrop(crash, 850, 320, 100, 160, 120, DarkGrey), 1500);
    StoredCrop(crash, 850, 320, 100, 160, 120, "smoke.bmp");

    // An ejection: the shards thrown off as the seat leaves, beside the pilot.
    const std::string eject = run_DumpedFlight("fxeject",
                                               "100 key BACK\n560 keydown DOWN\n600 keyup DOWN\n"
                                               "727 keydown CONTROL\n728 keydown E\n729 keyup E\n730 keyup CONTROL\n",
                                               732, 2, 0, nullptr, {"KRX_FRAMEDUMP_FROM=730"});
    ASSERT_FALSE(eject.empty());
    StoredCrop(eject, 730, 150, 160, 120, 90, "debris.bmp");

    // The gun fired on the take-off roll: a round's flash on the runway,
    // then the dust of the strikes.
    const std::string gun = run_DumpedFlight("fxgunshot", "100 key BACK\n300 keydown Z\n330 keyup Z\n", 342, 2, 0, nullptr,
                                             {"KRX_FRAMEDUMP_FROM=302"});
    ASSERT_FALSE(gun.empty());
    EXPECT_GT(CountInCrop(gun, 302, 220, 190, 160, 120, Flash), 10);
    StoredCrop(gun, 302, 220, 190, 160, 120, "impact_flash.bmp");
    EXPECT_GT(CountInCrop(gun, 340, 200, 210, 160, 120, Dust), 1000);
    StoredCrop(gun, 340, 200, 210, 160, 120, "impact_dust.bmp");

    // A missile launched once airborne, seen by the missile camera: its
    // motor's smoke drawn back along its path.
    const std::string missile = run_DumpedFlight("fxmissile",
                                                 "100 key BACK\n560 keydown DOWN\n620 keyup DOWN\n700 key G\n"
                                                 "1000 key 7\n1050 key L\n1100 key 3\n1110 key SPACE\n1120 key F7\n",
                                                 1166, 4, 0, nullptr, {"KRX_FRAMEDUMP_FROM=1164"});
    ASSERT_FALSE(missile.empty());
    EXPECT_GT(CountInCrop(missile, 1164, 250, 100, 160, 120, PaleTrail), 40);
    StoredCrop(missile, 1164, 250, 100, 160, 120, "missile_trail.bmp");

    if (!::testing::Test::HasFailure())
        for (const char* name : {"fxcrash", "fxeject", "fxgunshot", "fxmissile"})
            std::filesystem::remove_all(run_DataDirName(name));
}

}  // namespace
