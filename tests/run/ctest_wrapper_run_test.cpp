// The wrapper CTest runs every sanitized test program through
// (tools/lsan_retry.sh), run by CTest itself on tiny programs of the shell:
// one that hangs past a short time-out, one that fails, one that passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/dirs.h"
#include "fixtures/workdir.h"
#include "run_util.h"

namespace {

TEST(CtestWrapper, AHangingTestShowsItsOutputAndLeavesNoFile) {
    if (std::system("command -v ctest >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ctest on the PATH";
    TestWorkDir work;
    ASSERT_TRUE(work.Enter("krx_wrapper"));
    const std::string dir = work.dir;
    const std::string tmp = dir + "/tmp";
    std::filesystem::create_directory(tmp);
    const std::string wrapper = test_SourceDir() + "/tools/lsan_retry.sh";
    {
        std::ofstream f(dir + "/CTestTestfile.cmake");
        f << "add_test(hang \"sh\" \"" << wrapper << "\" \"sh\" \"-c\" \"echo printed before the hang; sleep 120\")\n"
          << "set_tests_properties(hang PROPERTIES TIMEOUT 3)\n"
          << "add_test(fails \"sh\" \"" << wrapper << "\" \"sh\" \"-c\" \"echo printed before failing >&2; exit 3\")\n"
          << "add_test(passes \"sh\" \"" << wrapper << "\" \"true\")\n";
    }
    RunResult r = run_Program("/bin/sh", {"-c", "ctest --output-on-failure 2>&1"}, dir, {"TMPDIR=" + tmp});
    const std::string& out = r.out;
    EXPECT_NE(out.find("***Timeout"), std::string::npos) << out;
    // What the hanging test printed before CTest killed it.
    EXPECT_NE(out.find("printed before the hang"), std::string::npos) << out;
    // The failing test's exit code came through; its output too.
    EXPECT_NE(out.find("fails ...."), std::string::npos) << out;
    EXPECT_NE(out.find("***Failed"), std::string::npos) << out;
    EXPECT_NE(out.find("printed before failing"), std::string::npos) << out;
    EXPECT_NE(out.find("33% tests passed, 2 tests failed out of 3"), std::string::npos) << out;
    // No copy of the output is left, not even by the test that was killed.
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << std::filesystem::directory_iterator(tmp)->path();
    work.Leave();
}

}  // namespace
