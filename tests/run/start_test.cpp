// Whole-program runs of krx, headless, on the sample data set.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/workdir.h"
#include "run_util.h"

TEST(KrxRun, StopsCleanlyAfterMaxTicks) {
    std::string dir = run_FreshDataDir("maxticks");
    ASSERT_FALSE(dir.empty());
    RunResult r = run_Program("krx", {}, dir, {"KRX_MAXTICKS=200"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The intro movie takes the first ticks; the main screen's frames the rest.
    size_t at = r.err.find("krx: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    long steps = strtol(r.err.c_str() + at + 5, nullptr, 10);
    EXPECT_GT(steps, 0) << r.err;
    EXPECT_LT(steps, 200) << r.err;
}

// A headless run that no tick limit ends (a player's, not a test's) keeps
// the wall clock's pace rather than running its clock flat out on a whole
// core: two seconds of the game's clock are mostly waited.
TEST(KrxRun, RunWithoutATickLimitKeepsTheWallClocksPace) {
    std::string dir = run_FreshDataDir("openrun");
    ASSERT_FALSE(dir.empty());
    test_WriteText(dir + "/script.txt", "80 close\n");
    RunResult r = run_Program("krx", {}, dir, {"KRX_SCRIPT=" + dir + "/script.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(" frame steps\n"), std::string::npos) << r.err;
    EXPECT_LT(r.cpuSeconds, 0.5 * r.wallSeconds) << r.cpuSeconds << " s of " << r.wallSeconds << " s";
    std::filesystem::remove_all(dir);
}
