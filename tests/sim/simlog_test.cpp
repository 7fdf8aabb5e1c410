// The simulation log falls back to standard error.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/crash.h"
#include "platform/simlog.h"

namespace {

// Without KRX_SIMLOG, or with a path that cannot be opened, each line goes to standard error as 0,
// the category and the formatted text. An unopenable path adds one warning line naming it first. A
// null format writes the category alone.
TEST(SimLog, LinesGoToStandardErrorWithoutAWritableFile) {
    setenv("KRX_PLATFORM", "headless", 0);
    struct Case {
        const char* file;   // null: no KRX_SIMLOG
        const char* expected;
    } cases[] = {
        {nullptr, "0 plane create KRX\n0 level\n"},
        {"/nonexistent-krx-dir/simlog.txt",
         "krx: cannot write the simulation log \"/nonexistent-krx-dir/simlog.txt\"\n0 plane create KRX\n0 level\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "unset");
        if (c.file)
            setenv("KRX_SIMLOG", c.file, 1);
        else
            unsetenv("KRX_SIMLOG");
        // Resetting makes the log read KRX_SIMLOG again, so each case sees its own setting.
        plat_SimLogReset();
        testing::internal::CaptureStderr();
        plat_SimLog("plane", "create %s", "KRX");
        plat_SimLog("level", nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
    unsetenv("KRX_SIMLOG");
    plat_SimLogReset();
}

// The file's lines are kept and written together: a run that ends, or
// crashes, right after a line still leaves every line in the file.
TEST(SimLog, TheFileKeepsEveryLineAtExitAndOnACrash) {
    setenv("KRX_PLATFORM", "headless", 0);
    // The process id in the file name keeps concurrent runs from sharing a file.
    const std::string path = testing::TempDir() + "krx_simlog_" + std::to_string(getpid()) + ".txt";
    const auto read = [&] {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    const auto writeLines = [] {
        plat_SimLogReset();
        for (int i = 0; i < 3; i++) plat_SimLog("plane", "line %d", i);
    };
    const char* expected = "0 plane line 0\n0 plane line 1\n0 plane line 2\n";
    setenv("KRX_SIMLOG", path.c_str(), 1);
    // The lines are written in a child process that exits with code 3; the parent then reads what
    // the child left in the file.
    EXPECT_EXIT({ writeLines(); exit(3); }, testing::ExitedWithCode(3), "");
    EXPECT_EQ(read(), expected);
    // The installed crash hook does nothing itself, so the file's contents after SIGSEGV show only
    // what the log saves on a crash.
    EXPECT_DEATH(
        {
            plat_CrashHookInstall([](const PlatCrashContext*) {});
            writeLines();
            raise(SIGSEGV);
        },
        "");
    EXPECT_EQ(read(), expected);
    std::remove(path.c_str());
    unsetenv("KRX_SIMLOG");
    plat_SimLogReset();
}

}  // namespace
