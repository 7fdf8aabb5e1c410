// The state runner on the headless backend's virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/app.h"
#include "platform/harness.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "base/runner.h"
#include "shell/wndproc.h"

namespace {

// Counts each state routine's calls. burstSizes holds, for each draw, how many frame steps ran
// since the previous draw, so a catch-up burst after a stall shows up as one large entry.
struct Log {
    int frames = 0, draws = 0, enters = 0, leaves = 0;
    std::vector<int> burstSizes;  // frames between draws
    int sinceDraw = 0;
};
Log g_log;
// Each test may set this to a routine that receives the 1-based frame number. Its result becomes
// Frame's result, and the tests return 1 to end the running state. SetUp clears it, so a routine
// never leaks into the next test.
int (*g_frameHook)(int frame) = nullptr;

void Enter() { g_log.enters++; }
void Leave() { g_log.leaves++; }
// The counters go up before the hook runs, so the first call sees n == 1.
int32_t Frame() {
    g_log.frames++;
    g_log.sinceDraw++;
    return g_frameHook ? g_frameHook(g_log.frames) : 0;
}
void Draw() {
    g_log.draws++;
    g_log.burstSizes.push_back(g_log.sinceDraw);
    g_log.sinceDraw = 0;
}

// The two records differ only in their last field, which is 0 or 1. The chain test moves from the
// first into the second through nextState.
const AppStateRecord kFixed = {Enter, Frame, Draw, Leave, 0};
const AppStateRecord kVariable = {Enter, Frame, Draw, Leave, 1};

// A second timer that stops the run after a number of firings.
int g_stopAfter = 0;
// Counts down and raises the runner's done flag on exactly the g_stopAfter-th firing. It is the
// only way a run ends when no frame ever runs.
void StopTimer(uint32_t, uintptr_t) {
    if (--g_stopAfter == 0) runner_Process.app_Runner.done = 1;
}

class RunnerTest : public ::testing::Test {
protected:
    // The headless backend is picked through the environment before plat_Init. Script and
    // tick-limit variables from the environment are cleared so they cannot change a run. The
    // counters and flags are set before app_TimerStart, so the first tick sees them. An interval
    // of 25 gives 40 ticks per second, which is why the stall test calls 80 ticks two seconds.
    void SetUp() override {
        // The shell's pumps, as start-up hands them down.
        app_PumpsSet({app_ShellPumpEx, app_ShellPump});
        setenv("KRX_PLATFORM", "headless", 1);
        unsetenv("KRX_MAXTICKS");
        unsetenv("KRX_SCRIPT");
        plat_HarnessReset();
        ASSERT_EQ(plat_Init(), 0);
        g_log = Log{};
        g_frameHook = nullptr;
        app_Process.app_QuitFlag = 0;
        runner_Process.app_TickCount = 0;
        runner_Process.app_FocusFlag = 1;
        runner_Process.app_KeepRunningFlag = 0;
        runner_Process.app_TimerInterval = 25;
        runner_Process.app_TickIncrement = 1;
        app_TimerStart();
    }
    // The timer is stopped before the platform shuts down, and the pumps are taken away first.
    void TearDown() override {
        app_PumpsSet({});
        app_TimerStop();
        plat_Shutdown();
    }
};

// Frame 5 returns 1. The ending step is not drawn, so 5 frames give 4 draws. Enter and leave each
// run once, and prevState is left pointing at the state that ran.
TEST_F(RunnerTest, FrameEndsStateWithoutDrawAndLeaveRuns) {
    g_frameHook = [](int n) { return n == 5 ? 1 : 0; };
    app_StateChainRun(&kFixed);
    EXPECT_EQ(g_log.frames, 5);
    EXPECT_EQ(g_log.draws, 4);  // one per tick, none after the ending step
    EXPECT_EQ(g_log.enters, 1);
    EXPECT_EQ(g_log.leaves, 1);
    EXPECT_EQ(runner_Process.app_Runner.prevState, &kFixed);
}

// At frame 1 the tick count jumps by 80. The runner then steps frame 1 and 20 more, 21 in all,
// before drawing. It drops the rest of the backlog, so every later draw follows a single frame.
TEST_F(RunnerTest, StallRunsTwentyOneStepsThenDropsBacklog) {
    g_frameHook = [](int n) {
        if (n == 1) runner_Process.app_TickCount += 80;  // two seconds of ticks fall due at once
        return n == 30 ? 1 : 0;
    };
    app_StateChainRun(&kFixed);
    ASSERT_GE(g_log.burstSizes.size(), 2u);
    EXPECT_EQ(g_log.burstSizes[0], 21);
    for (size_t i = 1; i < g_log.burstSizes.size(); i++) EXPECT_EQ(g_log.burstSizes[i], 1);
}

// Without focus no tick falls due, so no frame runs and the clock stays at 0. Only the stopper's
// done flag ends the run, after 40 firings.
TEST_F(RunnerTest, UnfocusedClockStandsStill) {
    runner_Process.app_FocusFlag = 0;
    g_stopAfter = 40;
    uint32_t stopper = plat_TimerSetEvent(10, StopTimer, 0);
    app_StateChainRun(&kFixed);
    plat_TimerKillEvent(stopper);
    EXPECT_EQ(g_log.frames, 0);
    EXPECT_EQ(runner_Process.app_TickCount.load(), 0u);
    EXPECT_EQ(app_ClockRead(), 0u);
    // Stopped by the done flag: no leave, next state cleared.
    EXPECT_EQ(g_log.leaves, 0);
    EXPECT_EQ(runner_Process.app_Runner.nextState, nullptr);
    EXPECT_EQ(runner_Process.app_Runner.chainEnded, 1);
}

// With tick counting enabled, ticks fall due without focus, and the state runs its 10 frames.
// Counting is switched off again at the end.
TEST_F(RunnerTest, KeepRunningCountsWithoutFocus) {
    runner_Process.app_FocusFlag = 0;
    app_TimerTickEnable(1);
    g_frameHook = [](int n) { return n == 10 ? 1 : 0; };
    app_StateChainRun(&kFixed);
    EXPECT_EQ(g_log.frames, 10);
    app_TimerTickEnable(0);
}

// After 40 ticks, the high 32 bits of the clock hold 3 × 40 = 120, and the low increment adds
// nothing.
TEST_F(RunnerTest, ClockAdvancesThreeHundredTwentiethsPerTick) {
    g_frameHook = [](int n) { return n == 40 ? 1 : 0; };
    app_StateChainRun(&kFixed);
    EXPECT_EQ(runner_Process.app_ClockIncHigh, 3u);
    EXPECT_EQ(runner_Process.app_ClockIncLow, 0u);
    EXPECT_EQ(app_ClockRead() >> 32, 3u * runner_Process.app_TickCount.load());
    EXPECT_EQ(runner_Process.app_TickCount.load(), 40u);
}

// Setting done from inside frame 3 wins over the nextState set in the same step. The chain ends
// with no leave, and nextState is cleared, so kFixed is not entered again.
TEST_F(RunnerTest, DoneFlagFromFrameSkipsLeaveAndEndsChain) {
    g_frameHook = [](int n) {
        if (n == 3) {
            runner_Process.app_Runner.nextState = &kFixed;
            runner_Process.app_Runner.done = 1;
        }
        return 0;
    };
    app_StateChainRun(&kFixed);
    EXPECT_EQ(g_log.frames, 3);
    EXPECT_EQ(g_log.leaves, 0);
    EXPECT_EQ(g_log.enters, 1);
    EXPECT_EQ(runner_Process.app_Runner.nextState, nullptr);
}

// kSeed has no frame or draw routine; its enter sets kFixed next and its leave counts 1. kFixed
// then runs frames 1 and 2, the second ending with kVariable next (leave 2). kVariable runs frames
// 3 to 5, and frame 5 ends with no next state (leave 3), which stops the chain.
TEST_F(RunnerTest, ChainFollowsNextStateAndNullFrameStatePassesThrough) {
    g_frameHook = [](int n) {
        if (n == 2) {
            runner_Process.app_Runner.nextState = &kVariable;
            return 1;
        }
        if (n == 5) {
            runner_Process.app_Runner.nextState = nullptr;
            return 1;
        }
        return 0;
    };
    // A state without a frame routine runs enter and leave and passes on.
    static const AppStateRecord kSeed = {[] { runner_Process.app_Runner.nextState = &kFixed; }, nullptr, nullptr, Leave, 0};
    app_StateChainRun(&kSeed);
    EXPECT_EQ(g_log.frames, 5);  // 2 fixed + 3 variable
    EXPECT_EQ(g_log.leaves, 3);
    // A null starting state runs nothing.
    app_StateChainRun(nullptr);  // returns at once
    EXPECT_EQ(g_log.frames, 5);
}

// The quit posted during frame 2 is seen by the pump, which sets the quit flag, and no third frame
// runs.
TEST_F(RunnerTest, WmQuitStopsThePump) {
    g_frameHook = [](int n) {
        if (n == 2) plat_PostQuitMessage(0);
        return 0;
    };
    app_StateChainRun(&kFixed);
    EXPECT_EQ(g_log.frames, 2);
    EXPECT_EQ(app_Process.app_QuitFlag, 1);
}

}  // namespace
