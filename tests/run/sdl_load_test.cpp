// SDL is a library of its own that only an sdl run loads: a headless run
// maps no SDL library at all, and a program without a usable SDL library
// beside it runs headless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fixtures/dirs.h"
#include "fixtures/workdir.h"
#include "run_util.h"

namespace {

TEST(SdlLoad, HeadlessRunMapsNoSdlLibrary) {
    std::string dir = run_FreshDataDir("nosdlmap");
    ASSERT_FALSE(dir.empty());
    // The dynamic loader reports every library it maps, dlopen's included.
    RunResult r = run_Program("krx", {}, dir, {"KRX_MAXTICKS=10", "LD_DEBUG=libs"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(" frame steps\n"), std::string::npos) << r.err;
    ASSERT_NE(r.err.find("libc.so"), std::string::npos) << "the loader's report is missing";
    EXPECT_EQ(r.err.find("libSDL"), std::string::npos);
    EXPECT_EQ(r.err.find("libkrx_sdl"), std::string::npos);
    std::filesystem::remove_all(dir);
}

// The program alone in a folder, with `library` beside it as the SDL
// library (none when empty).
TEST(SdlLoad, WithoutAUsableSdlLibraryRunsHeadless) {
    struct Case {
        const char* library;
        const char* why;
    } cases[] = {
        {"", "no such file"},
        {"libhw_broken.so", "does not fit"},  // a library, but not the SDL side
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        std::string bin = "/tmp/krx_nosdl_bin_" + std::to_string(getpid());
        std::filesystem::remove_all(bin);
        ASSERT_TRUE(std::filesystem::create_directory(bin));
        std::string own = test_BinDir() + "/krx";
        if (link(own.c_str(), (bin + "/krx").c_str()) != 0)
            std::filesystem::copy_file(own, bin + "/krx");
        if (*c.library)
            std::filesystem::copy_file(test_BinDir() + "/" + c.library, bin + "/libkrx_sdl.so");
        std::string dir = run_FreshDataDir("nosdl");
        ASSERT_FALSE(dir.empty());
        RunResult r = run_Program(bin + "/krx", {}, dir, {"KRX_PLATFORM=sdl", "KRX_MAXTICKS=10"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("krx: the SDL platform cannot be loaded"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(" frame steps\n"), std::string::npos) << r.err;
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(bin);
    }
}

// A display number nobody serves here.
std::string UnusedDisplay(void) {
    for (int n = 917; n < 1000; n++) {
        const std::string x = std::to_string(n);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + x) && !std::filesystem::exists("/tmp/.X" + x + "-lock"))
            return ":" + x;
    }
    return ":999";
}

// Under sdl with no display to reach, SDL would fall back on a driver that
// draws nowhere and the game would run unseen: one line says so and the run
// goes on headless, as without the SDL library, at the wall clock's pace
// (nothing ends a run of a player's, so it must not take a whole core).
TEST(SdlLoad, WithoutADisplayRunsHeadlessAndSaysSo) {
    for (const std::string& display : {std::string(), UnusedDisplay()}) {
        SCOPED_TRACE("DISPLAY=" + display);
        std::string dir = run_FreshDataDir("nodisplay");
        ASSERT_FALSE(dir.empty());
        // The script closes the headless run; the tick limit (which sdl
        // keeps too) ends a run that went on unseen.
        test_WriteText(dir + "/script.txt", "80 close\n");
        RunResult r = run_Program("krx", {}, dir,
                                  {"KRX_PLATFORM=sdl", "DISPLAY=" + display, "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                   "KRX_SCRIPT=" + dir + "/script.txt", "KRX_MAXTICKS=200",
                                   // What SDL's start (its D-Bus library) keeps after it gave up
                                   // cannot be told from a leak of ours, as in the other sdl runs.
                                   "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
        std::filesystem::remove_all(dir);
        if (r.err.find("krx: the SDL platform cannot be loaded") != std::string::npos)
            GTEST_SKIP() << "no SDL side beside the program";
        EXPECT_EQ(r.exitCode, 0) << r.err;
        size_t said = r.err.find("running headless\n");
        ASSERT_NE(said, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("running headless", said + 1), std::string::npos) << r.err;
        const std::string line = r.err.substr(r.err.rfind('\n', said) + 1, said - r.err.rfind('\n', said) - 1);
        EXPECT_TRUE(line.find("krx: the SDL platform has no display (") == 0 ||
                    line.find("krx: SDL could not start (") == 0)
            << line;
        if (!display.empty()) EXPECT_NE(line.find(display), std::string::npos) << line;
        EXPECT_NE(r.err.find(" frame steps\n"), std::string::npos) << r.err;
        // Two seconds of the game's clock mostly waited, not worked.
        EXPECT_LT(r.cpuSeconds, 0.5 * r.wallSeconds) << r.cpuSeconds << " s of " << r.wallSeconds << " s";
    }
}

}  // namespace
