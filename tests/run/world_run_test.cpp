// The real program's world picture in 8 and 16 bits: the start view shows
// the sky's gradient above the horizon and the ground below it, and the
// follow view shows the player's aircraft standing on the runway.
#include <gtest/gtest.h>

#include <string>

#include "base/bmp.h"
#include "run_util.h"

namespace {

using Rgb = RunRgb;
Rgb At(const _EIMAGE2* img, int32_t x, int32_t y) { return run_Rgb(img, x, y); }
constexpr auto Blue = run_Blue;
constexpr auto Dark = run_Dark;

// The follow view from tick 60; frames every 10 ticks.
std::string Fly(const std::string& name, int bits) { return run_DumpedFlight(name, "60 key F3\n", 120, 10, bits); }

class KrxWorldRun : public ::testing::TestWithParam<int> {};

TEST_P(KrxWorldRun, SkyGroundAndTheAircraftAreDrawn) {
    const int bits = GetParam();
    std::string dump = Fly("world" + std::to_string(bits), bits);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* cockpit = run_LoadFrame(dump, 50);
    _EIMAGE2* follow = run_LoadFrame(dump, 110);
    ASSERT_NE(cockpit, nullptr);
    ASSERT_NE(follow, nullptr);
    ASSERT_EQ(cockpit->width, 640);
    ASSERT_EQ(cockpit->height, 480);

    // The start view: sky above the horizon, a gradient (the colour high up
    // is not the one near the horizon), and the ground between the horizon
    // and the console, which is neither sky nor black.
    EXPECT_GT(run_Count(cockpit, 0, 40, 640, 180, Blue), 640 * 140 * 9 / 10);
    const Rgb high = At(cockpit, 320, 40), low = At(cockpit, 320, 190);
    EXPECT_TRUE(high.r != low.r || high.g != low.g || high.b != low.b);
    const int32_t ground = run_Count(cockpit, 0, 240, 640, 290, run_Ground);
    EXPECT_GT(ground, 640 * 50 * 9 / 10);

    // The follow view looks down on the aircraft: the ground fills the
    // frame, and the middle holds pixels the ground around it has not.
    EXPECT_EQ(run_Count(follow, 0, 8, 640, 440, Dark), 0);
    EXPECT_GT(run_AircraftPixels(follow), 200);
    img_Free(cockpit);
    img_Free(follow);
}

INSTANTIATE_TEST_SUITE_P(Depths, KrxWorldRun, ::testing::Values(8, 16));

}  // namespace

namespace {

// The SNAPSHOT key (Ctrl+Shift+Insert) pressed twice: the first free
// numbers are taken, the first picture is not written again, and each
// save is reported.
std::string Snap() {
    return "60 keydown CONTROL\n60 keydown SHIFT\n61 keydown INSERT ext\n62 keyup INSERT ext\n"
           "70 keydown INSERT ext\n71 keyup INSERT ext\n72 keyup SHIFT\n72 keyup CONTROL\n";
}

TEST_P(KrxWorldRun, SnapshotKeyWritesNumberedPictures) {
    const int bits = GetParam();
    std::string dir = run_FreshDataDir("snap" + std::to_string(bits));
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(run_SetSoftwareDepth(dir, bits));
    std::string log;
    RunResult r = run_SingleFlight(dir, Snap(), 100, &log);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string ext = bits == 8 ? ".PCX" : ".RAW";
    const std::string first = run_ReadAll(dir + "/SNAP0000" + ext);
    const std::string second = run_ReadAll(dir + "/SNAP0001" + ext);
    if (bits == 16) {
        // Headerless: 640 x 480 pixels of three bytes.
        EXPECT_EQ(first.size(), 640u * 480u * 3u);
    } else {
        ASSERT_GT(first.size(), 128u + 769u);
        EXPECT_EQ((uint8_t)first[0], 10);  // the PCX mark
    }
    EXPECT_EQ(second.size() > 0, true);
    const long saved0 = run_LogTick(log, "screen Saved 'SNAP0000" + ext + "'");
    const long saved1 = run_LogTick(log, "screen Saved 'SNAP0001" + ext + "'");
    EXPECT_GE(saved0, 61) << log;
    EXPECT_GT(saved1, saved0) << log;
    EXPECT_EQ(run_LogTick(log, "SNAP0002"), -1) << log;
}

}  // namespace

namespace {

// The start view (tick 40) of a flight of the mission `mission` at the depth
// `bits`; null when the run or the frame failed.
_EIMAGE2* StartView(const std::string& name, const std::string& mission, int bits) {
    const std::string dump = run_DumpedFlight(name, "", 45, 20, bits, nullptr, {"KRX_MISSION=" + mission});
    return dump.empty() ? nullptr : run_LoadFrame(dump, 40);
}

// The mean brightness (0..255) of the ground between the horizon and the
// console in that start view; -1 when the run or the frame failed.
int32_t GroundBrightness(const std::string& name, const std::string& mission, int bits) {
    _EIMAGE2* img = StartView(name, mission, bits);
    if (!img) return -1;
    int64_t sum = 0;
    for (int32_t y = 240; y < 290; y++)
        for (int32_t x = 0; x < 640; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            sum += c.r + c.g + c.b;
        }
    img_Free(img);
    return (int32_t)(sum / (3 * 640 * 50));
}

// The night mission's land lies in the dark: the same start view as a
// day mission's, at most two thirds as bright, in either colour depth.
class KrxWorldNight : public ::testing::TestWithParam<int> {};

TEST_P(KrxWorldNight, NightMissionLandIsDark) {
    const int bits = GetParam();
    const int32_t day = GroundBrightness("day" + std::to_string(bits), "F2M1.ORF", bits);
    const int32_t night = GroundBrightness("night" + std::to_string(bits), "F3M2.ORF", bits);
    ASSERT_GT(day, 0);
    ASSERT_GE(night, 0);
    EXPECT_LT(night, day * 2 / 3) << day;
}

INSTANTIATE_TEST_SUITE_P(Depths, KrxWorldNight, ::testing::Values(8, 16));

// Pixels of the start view's sky (rows 20..150) that stand alone: their
// colour lies more than 120 apart (of 441, black to white) from each of
// their eight neighbours. Stars are such pixels; -1 when the run failed.
int32_t LonePixels(const std::string& name, const std::string& mission, int bits) {
    _EIMAGE2* img = StartView(name, mission, bits);
    if (!img) return -1;
    int32_t lone = 0;
    for (int32_t y = 20; y < 150; y++)
        for (int32_t x = 1; x < 639; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            bool alone = true;
            for (int32_t dy = -1; dy <= 1 && alone; dy++)
                for (int32_t dx = -1; dx <= 1 && alone; dx++)
                    if ((dx || dy) && run_Apart(c, run_Rgb(img, x + dx, y + dy)) <= 120) alone = false;
            lone += alone;
        }
    img_Free(img);
    return lone;
}

// Stars belong to the night: "Low Level", which its briefing calls a day
// flight, shows a clear sky with no specks, and "Night Watch" its stars.
TEST_P(KrxWorldNight, StarsShowInTheNightSkyAndNotByDay) {
    const int bits = GetParam();
    const int32_t day = LonePixels("dayspecks" + std::to_string(bits), "F29M2.ORF", bits);
    const int32_t night = LonePixels("nightstars" + std::to_string(bits), "F3M2.ORF", bits);
    EXPECT_EQ(day, 0);
    EXPECT_GT(night, 3);
}

}  // namespace
