// Explosions in a single-player flight: a bomb's blast makes its 64 delayed
// explosion sprites, and they show in the fly-by view; an aircraft that
// crashes on land bursts into flames and its fires trail smoke.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// The explosion sprites' fire colours.
bool Fire(RunRgb c) { return c.r >= 200 && c.g >= 100 && c.g < 200 && c.b < 100; }

TEST(KrxBlastRun, BombBlastShowsItsSprites) {
    std::string dump;
    std::string dir = run_FreshDataDir("blast", &dump);
    ASSERT_FALSE(dir.empty());
    // Afterburner and the stick back, a bomb just off the ground, then the
    // fly-by camera that looks back along the runway.
    const std::string script = "100 key BACK\n580 keydown DOWN\n680 keyup DOWN\n730 key 5\n740 key SPACE\n742 key F4\n";
    std::string log;
    RunResult r = run_SingleFlight(dir, script, 880, &log,
                                   {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long blast = run_LogTick(log, " fx blast ");
    ASSERT_GT(blast, 740) << log;
    EXPECT_NE(log.find(" sprites=64\n", log.find(" fx blast ")), std::string::npos) << log;

    _EIMAGE2* before = run_LoadFrame(dump, 820);
    _EIMAGE2* after = run_LoadFrame(dump, 860);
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
    // Afterburner, the rotation, then just off the ground a hard roll and
    // the stick pushed: the aircraft hits the ground banked.
    const std::string dump = run_DumpedFlight(
        "crashfx", "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n680 keydown LEFT\n690 keydown UP\n", 900, 10,
        0, &log);
    ASSERT_FALSE(dump.empty());
    const long crash = run_LogTick(log, " player crash land\n");
    ASSERT_GT(crash, 700) << log;
    ASSERT_LT(crash, 840) << log;
    EXPECT_EQ(run_LogTick(log, " fx kill "), crash) << log;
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

}  // namespace
