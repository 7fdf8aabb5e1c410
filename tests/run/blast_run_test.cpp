// Explosions in a single-player flight: a bomb's blast is heard and makes
// its 64 delayed explosion sprites, and they show in the fly-by view; an aircraft that
// crashes on land bursts into flames and its fires trail smoke; the flak
// site by the field bursts its shells about an aircraft climbing out.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// The explosion sprites' fire colours.
bool Fire(RunRgb c) { return c.r >= 200 && c.g >= 100 && c.g < 200 && c.b < 100; }

TEST(KrxBlastRun, BombBlastShowsItsSprites) {
    std::string dump;
    std::string dir = run_FreshDataDir("blast", &dump);
    ASSERT_FALSE(dir.empty());
    // Afterburner and the stick back, a bomb just off the ground (it leaves
    // with the aircraft's motion and bursts past the runway's end), then the
    // fly-by camera that looks back along the runway.
    const std::string script = "100 key BACK\n580 keydown DOWN\n680 keyup DOWN\n630 key 5\n640 key SPACE\n642 key F4\n";
    std::string log;
    const std::string wav = dir + "/run.wav";
    RunResult r = run_SingleFlight(dir, script, 940, &log,
                                   {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10", "KRX_AUDIODUMP=" + wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long blast = run_LogTick(log, " fx blast ");
    ASSERT_GT(blast, 640) << log;
    EXPECT_NE(log.find(" sprites=64\n", log.find(" fx blast ")), std::string::npos) << log;
    // It is heard at once: a burst of broadband noise over the engine (the
    // SAM's hit on the aircraft a little before it is left out).
    EXPECT_GT(run_WavRmsAbove(wav, blast - 2, blast + 6, 5000), 5 * run_WavRmsAbove(wav, blast - 60, blast - 30, 5000));
    // A boom well above the engine at full power, unclipped.
    const double engine = run_WavRms(wav, blast - 60, blast - 30);
    EXPECT_GE(run_WavLoudestTenth(wav, blast - 2, blast + 40), 2 * engine) << engine;
    EXPECT_EQ(run_WavClipped(wav, blast - 2, std::min(blast + 80, 936L)), 0);

    // Just before the blast, and some twenty ticks into it.
    _EIMAGE2* before = run_LoadFrameBefore(dump, blast - 1);
    _EIMAGE2* after = run_LoadFrameBefore(dump, blast + 24);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(run_Count(before, 0, 0, 640, 480, Fire), 0);
    EXPECT_GT(run_Count(after, 0, 0, 640, 480, Fire), 20);
    img_Free(before);
    img_Free(after);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// The kill explosion's orange under the debriefing's shade.
bool ShadedFire(RunRgb c) { return c.r >= 70 && c.g >= 25 && c.g * 3 <= c.r * 2 && c.b < 20; }
// The smoke puffs' dark grey under the same shade.
bool ShadedSmoke(RunRgb c) {
    return c.r >= 28 && c.r < 40 && std::abs(c.r - c.g) <= 2 && std::abs(c.r - c.b) <= 2;
}

TEST(KrxBlastRun, ACrashOnLandBurstsIntoFlamesAndSmoke) {
    std::string log;
    // Afterburner, a short rotation (the trim then holds the shallow climb),
    // then just off the ground a hard roll and the stick pushed: the
    // aircraft hits the ground banked.
    const std::string dump = run_DumpedFlight(
        "crashfx", "100 key BACK\n520 keydown DOWN\n570 keyup DOWN\n630 keydown LEFT\n640 keydown UP\n", 900, 10,
        0, &log);
    ASSERT_FALSE(dump.empty());
    const long crash = run_LogTick(log, " player crash land\n");
    ASSERT_GT(crash, 700) << log;
    ASSERT_LT(crash, 840) << log;
    EXPECT_EQ(run_LogTick(log, " fx kill "), crash) << log;
    // One crash: counted once, one wreck where it happened, and one crash
    // line told.
    const auto lines = [&](const std::string& what) {
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
        return n;
    };
    EXPECT_EQ(lines(" player crash "), 1) << log;
    EXPECT_EQ(lines(" fx wreck "), 1) << log;
    EXPECT_EQ(run_LogTick(log, " fx wreck "), crash) << log;
    EXPECT_EQ(run_CrashLines(log, "KRX Player"), 1) << log;
    const long before = crash / 10 * 10 - 10, after = before + 30, later = after + 50;
    const auto count = [&](long frame, bool (*test)(RunRgb)) {
        return run_CountInFrame(dump, frame, 0, 0, 640, 480, test);
    };
    // The death camera looks at the fireball where the cockpit showed none.
    EXPECT_EQ(count(before, ShadedFire), 0);
    EXPECT_GT(count(after, ShadedFire), 1000);
    // The fires thrown out of it leave trails of smoke puffs that spread.
    const int32_t smoke = count(after - 10, ShadedSmoke);
    EXPECT_GT(count(later, ShadedSmoke), std::max(3 * smoke, 8000)) << smoke;
}

// A flak burst's dark grey against the cloud deck.
bool FlakGrey(RunRgb c) { return c.r >= 40 && c.r <= 80 && std::abs(c.r - c.g) <= 3 && std::abs(c.r - c.b) <= 3; }

TEST(KrxBlastRun, FlakBurstsAboutAnAircraftClimbingOut) {
    std::string log;
    // The climb-out, then the follow view turned up to the sky above the
    // aircraft, where the shells burst.
    const std::string dump = run_DumpedFlight("flak",
                                              std::string(kRunClimbOut) +
                                                  "1120 key F3\n1125 keydown CONTROL\n1125 keydown DOWN\n"
                                                  "1215 keyup DOWN\n1215 keyup CONTROL\n",
                                              1420, 5, 0, &log, {"KRX_FRAMEDUMP_FROM=1190"});
    ASSERT_FALSE(dump.empty());
    std::vector<long> bursts;
    for (size_t at = log.find(" fx flak "); at != std::string::npos; at = log.find(" fx flak ", at + 1))
        bursts.push_back(atol(log.c_str() + log.rfind('\n', at) + 1));
    ASSERT_GE(bursts.size(), 3u) << log;
    // Once the view shows only sky, a burst is seen while one lives (its
    // four frames of eight ticks each), and nothing else of its colour.
    int32_t seen = 0;
    for (long frame = 1190; frame <= 1420; frame += 5) {
        const bool live = std::any_of(bursts.begin(), bursts.end(), [&](long b) { return frame >= b && frame < b + 33; });
        const int32_t n = run_CountInFrame(dump, frame, 0, 0, 640, 440, FlakGrey);
        if (n > 100) seen++;
        if (!live) {
            EXPECT_LT(n, 20) << frame;
        }
    }
    EXPECT_GE(seen, 1);
}

}  // namespace
