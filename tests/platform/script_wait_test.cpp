// Script steps that wait for a screen, a window, a log line or a file: the
// steps after a wait count their ticks from the tick at which it ended.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "fixtures/headless.h"
#include "fixtures/workdir.h"
#include "platform/harness.h"
#include "platform/simlog.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "platform/winmsg.h"

namespace {

intptr_t Proc(PlatHwnd h, uint32_t m, uintptr_t w, intptr_t l) { return plat_DefWindowProc(h, m, w, l); }

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool g_screenShown = false;
int FakeScreen(const char* name) { return g_screenShown && std::string(name) == "WndMulti"; }

// Runs the script for `ticks` ticks in a fresh headless platform with a main
// window; `atTick` is called as each tick is reached (after its steps were
// posted). Gives the tick of each key's first key-down and everything
// written to standard error.
struct Ran {
    std::map<char, uint32_t> keyTick;
    std::string err;
};
Ran RunScript(const std::string& script, uint32_t ticks, const std::function<void(uint32_t)>& atTick,
              bool tickLimit = false) {
    Ran ran;
    std::ofstream("script.txt") << script;
    fflush(stderr);
    const int saved = dup(2);
    const int file = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 2);
    close(file);
    setenv("KRX_PLATFORM", "headless", 1);
    setenv("KRX_SIMLOG", "sim.log", 1);
    setenv("KRX_SCRIPT", "script.txt", 1);
    if (tickLimit) setenv("KRX_MAXTICKS", std::to_string(ticks).c_str(), 1);
    plat_Shutdown();
    plat_HarnessReset();
    plat_SimLogReset();
    g_screenShown = false;
    plat_HarnessScreenQuerySet(FakeScreen);
    if (plat_Init() == 0) {
        PlatHwnd main = plat_WindowCreate("M", "KRX", 64, 64, Proc, 1);
        uint32_t timer = plat_TimerSetEvent(25, [](uint32_t, uintptr_t) {}, 0);
        for (uint32_t tick = 1; tick <= ticks; tick++) {
            while (plat_HarnessTick() < tick) plat_Sleep(1);
            PlatMsg m;
            while (plat_PeekMessage(&m, 0, 0, 0, PM_REMOVE))
                if (m.message == WM_KEYDOWN && !ran.keyTick.count((char)m.wParam))
                    ran.keyTick[(char)m.wParam] = plat_HarnessTick();
            atTick(tick);
        }
        // With a tick limit, the next tick closes the run.
        if (tickLimit) plat_Sleep(100);
        plat_TimerKillEvent(timer);
        plat_WindowDestroy(main);
    }
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    unsetenv("KRX_SCRIPT");
    unsetenv("KRX_SIMLOG");
    unsetenv("KRX_MAXTICKS");
    plat_SimLogReset();
    plat_HarnessScreenQuerySet(nullptr);
    plat_Shutdown();
    plat_HarnessReset();
    ran.err = ReadText("stderr.txt");
    return ran;
}

// A log wait ends at the first tick after a line holding its text was written
// to the simulation log or to standard error, counting only lines written since
// it began; the steps after it are timed from that tick, and a file wait reads
// the file as it grows.
TEST(ScriptWait, LogAndFileWaitsTimeTheStepsAfterThem) {
    TestWorkDir work;
    ASSERT_TRUE(work.Enter("krx_script_wait_log"));
    const Ran ran = RunScript(
        "2 key A\n"
        "1 wait log server start\n"
        "3 key B\n"
        "0 wait log server start\n"  // begins at 14: the lines before do not end it
        "0 key C\n"
        "0 wait log hosting on port\n"
        "2 key D\n"
        "5 wait file out.txt ready to go\n"
        "1 key E\n",
        60, [](uint32_t tick) {
            if (tick == 10 || tick == 12) plat_SimLog("server", "start mode=host");
            if (tick == 20) plat_SimLog("server", "start mode=host");
            if (tick == 25) fprintf(stderr, "krx: hosting on port 4533\n");
            // The text comes in two writes, the first before the wait began.
            if (tick == 27) std::ofstream("out.txt") << "not ready ";
            if (tick == 40) std::ofstream("out.txt", std::ios::app) << "yet; ready to go\n";
        });
    EXPECT_EQ(ran.keyTick.at('A'), 2u);
    EXPECT_EQ(ran.keyTick.at('B'), 14u);
    EXPECT_EQ(ran.keyTick.at('C'), 21u);
    EXPECT_EQ(ran.keyTick.at('D'), 28u);
    EXPECT_EQ(ran.keyTick.at('E'), 42u);
    EXPECT_NE(ran.err.find("krx: waited for log \"server start\" until tick 11\n"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("krx: waited for log \"server start\" until tick 21\n"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("krx: waited for log \"hosting on port\" until tick 26\n"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("krx: waited for file \"out.txt\" holding \"ready to go\" until tick 41\n"),
              std::string::npos)
        << ran.err;
    // What the program wrote still reaches standard error.
    EXPECT_NE(ran.err.find("krx: hosting on port 4533\n"), std::string::npos) << ran.err;
}

// A screen wait ends once the screen is shown and a frame has been presented
// since; a window wait once a window of the program has the title.
TEST(ScriptWait, ScreenAndWindowWaits) {
    TestWorkDir work;
    ASSERT_TRUE(work.Enter("krx_script_wait_screen"));
    PlatHwnd console = 0;
    const Ran ran = RunScript(
        "0 wait screen WndMulti\n"
        "0 key A\n"
        "0 wait window Server Console\n"
        "2 key B\n",
        30, [&](uint32_t tick) {
            if (tick == 3) plat_HarnessFramePresented();  // before the screen shows
            if (tick == 5) g_screenShown = true;
            if (tick == 6) g_screenShown = false;  // gone before a frame showed it
            if (tick == 7) plat_HarnessFramePresented();
            if (tick == 8) g_screenShown = true;
            if (tick == 10) plat_HarnessFramePresented();
            if (tick == 15) console = plat_WindowCreate("C", "KRX Server Console 1.0", 64, 64, Proc, 1);
        });
    EXPECT_EQ(ran.keyTick.at('A'), 11u);
    EXPECT_EQ(ran.keyTick.at('B'), 18u);
    EXPECT_NE(ran.err.find("krx: waited for screen \"WndMulti\" until tick 11\n"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("krx: waited for window \"Server Console\" until tick 16\n"), std::string::npos)
        << ran.err;
    if (console) plat_WindowDestroy(console);
}

// A wait that never ends holds back the steps after it; a run cut off by
// its tick limit says what it was waiting for. Malformed waits are refused
// with their line, and the steps before a wait keep their ticks.
TEST(ScriptWait, UnendedAndMalformedWaits) {
    TestWorkDir work;
    ASSERT_TRUE(work.Enter("krx_script_wait_bad"));
    const Ran ran = RunScript(
        "3 key A\n"
        "0 wait\n"
        "0 wait screen\n"
        "0 wait file only.txt\n"
        "0 wait sound 1\n"
        "0 wait log never written\n"
        "1 joyaxis 0 x 0\n"
        "0 key B\n",
        20, [](uint32_t) {}, true);
    EXPECT_EQ(ran.keyTick.at('A'), 3u);
    EXPECT_EQ(ran.keyTick.count('B'), 0u);
    for (int line : {2, 3, 4, 5})
        EXPECT_NE(ran.err.find("krx: script.txt:" + std::to_string(line) + ": expected \"wait screen NAME\""),
                  std::string::npos)
            << line << ran.err;
    EXPECT_NE(ran.err.find("krx: script.txt:7: a joystick step cannot follow a wait"), std::string::npos) << ran.err;
    EXPECT_EQ(ran.err.find("krx: waited for"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("krx: still waiting for log \"never written\" at tick 20\n"), std::string::npos)
        << ran.err;
}

}  // namespace
