// The state runner: one state at a time, 40 fixed steps per second of
// counted timer time, messages pumped before every step.
#include "base/runner.h"
#include "base/cvar.h"

#include <cstring>

#include "platform/timer.h"
#include "base/app.h"
#include "base/life.h"

constinit RunnerProcess runner_Process;
LIFE_PROCESS_RECORD(runner_Process)

namespace {
// The period handed to plat_TimerBeginPeriod, kept so app_TimerStop ends the same one.
uint32_t g_timerPeriod = 0;
uint32_t g_timerId = 0;
uintptr_t g_timerUser = 0;
void (*g_stopCallback)(void) = nullptr;
AppRunnerResets g_resets{};
}  // namespace

// Runs on the timer thread once per app_TimerInterval. While the window has no focus and ticks are
// not kept running, the tick is dropped entirely, so both the clock and the tick count stand
// still.
void app_TimerCallback(uint32_t, uintptr_t) {
    if (!runner_Process.app_FocusFlag.load(std::memory_order_acquire) && !runner_Process.app_KeepRunningFlag.load(std::memory_order_acquire))
        return;
    // The clock words are only ever written here, so a plain
    // read-modify-write is enough; readers tolerate a torn pair.
    uint32_t lo = runner_Process.app_ClockLow.load(std::memory_order_relaxed);
    uint32_t newLo = lo + runner_Process.app_ClockIncLow;
    // The low word's wrap carries into the high one, so the two words act as one 64-bit count.
    uint32_t carry = newLo < lo ? 1u : 0u;
    runner_Process.app_ClockLow.store(newLo, std::memory_order_relaxed);
    runner_Process.app_ClockHigh.store(runner_Process.app_ClockHigh.load(std::memory_order_relaxed) + runner_Process.app_ClockIncHigh + carry,
                        std::memory_order_release);
    // The tick count advances by app_TickIncrement, not 1, so a larger increment makes the
    // fixed-rate runner step more often per real tick.
    runner_Process.app_TickCount.fetch_add(runner_Process.app_TickIncrement, std::memory_order_release);
}

// The high word is loaded first, with acquire, pairing with the release store that ends each tick.
uint64_t app_ClockRead(void) {
    uint64_t hi = runner_Process.app_ClockHigh.load(std::memory_order_acquire);
    return (hi << 32) | runner_Process.app_ClockLow.load(std::memory_order_relaxed);
}

uint32_t app_ClockTicks(void) { return runner_Process.app_ClockHigh.load(std::memory_order_acquire); }

void app_TimerStart(void) {
    uint32_t periodMin = 1, periodMax = 1;
    plat_TimerGetDevCaps(&periodMin, &periodMax);
    // The period is the device minimum, at least 1 ms, then capped by the device maximum.
    uint32_t period = periodMin > 1 ? periodMin : 1;
    if (period > periodMax) period = periodMax;
    g_timerPeriod = period;
    plat_TimerBeginPeriod(period);
    // interval x 0x78000000 / 1000, taken as 32 bits: 1/120 s in the high
    // word, the fraction in the low one. 25 ms gives exactly 3:0.
    uint32_t q = (uint32_t)(int32_t)(((int64_t)runner_Process.app_TimerInterval * 0x78000000LL) / 1000);
    // Example at 10 ms: q = 0x1333333, so each tick adds 1 to the high word and 0x33333300 to the
    // low, whose carries make 1.2 per 10 ms, or 120 per second.
    runner_Process.app_ClockIncHigh = q >> 24;
    runner_Process.app_ClockIncLow = q << 8;
    // The clock is zeroed before the timer event is created, so the first callback counts from
    // zero.
    runner_Process.app_ClockHigh.store(0);
    runner_Process.app_ClockLow.store(0);
    g_timerId = plat_TimerSetEvent(runner_Process.app_TimerInterval, app_TimerCallback, g_timerUser);
    runner_Process.app_TimerRunning = 1;
}

void app_TimerStop(void) {
    if (!runner_Process.app_TimerRunning) return;
    plat_TimerEndPeriod(g_timerPeriod);
    // The kill is retried, at most 5000 times, until it succeeds or the platform reports the id as
    // invalid.
    for (int i = 0; i < 5000; i++) {
        int r = plat_TimerKillEvent(g_timerId);
        if (r == 0 || r == PLAT_MMSYSERR_INVALPARAM) break;
    }
    g_timerId = 0;
    runner_Process.app_TimerRunning = 0;
}

void app_TimerStopCallbackSet(void (*callback)(void)) { g_stopCallback = callback; }

// The stop callback runs after the timer is gone, so no tick arrives while it works.
// app_TimerStopped is set even when no timer was running.
void app_TimerStopAndNotify(void) {
    app_TimerStop();
    if (g_stopCallback) g_stopCallback();
    runner_Process.app_TimerStopped = 1;
}

// Lets ticks count while the window has no focus.
void app_TimerTickEnable(int32_t flag) { runner_Process.app_KeepRunningFlag.store(flag, std::memory_order_release); }

void app_TimeCompressionReset(void) {
    cvar_Set(CVAR_TIME_COMPRESSION, 1);
    runner_Process.app_TickIncrement = 1;
}

void app_RunnerResetsSet(const AppRunnerResets& resets) { g_resets = resets; }

static void StateEnterReset(void) {
    if (g_resets.stateEnter) g_resets.stateEnter();
}

static void FramePostReset(void) {
    if (g_resets.framePost) g_resets.framePost();
}

static uint32_t Ticks(void) { return runner_Process.app_TickCount.load(std::memory_order_acquire); }

// Sets both words so that app_StateChainRun stops after this state instead of starting another.
static void EndByDone(void) {
    runner_Process.app_Runner.nextState = nullptr;
    runner_Process.app_Runner.chainEnded = 1;
}

// mark is the tick count up to which frames have been run. While no tick is owed, the loop idles
// and pumps messages. Once ticks pass mark, it runs one frame per owed tick, then draws once.
// Example: mark 95 and tick count 100 give five frames and one draw.
void app_StateRunFixed(const AppStateRecord* state) {
    if (!state || !state->frame) return;
    uint32_t mark = Ticks();
    for (;;) {
        if (runner_Process.app_Runner.done) {
            EndByDone();
            return;
        }
        // Unsigned distance, so that the tick count may wrap.
        if ((int32_t)(mark - Ticks()) >= 0) {
            plat_IdleWait();
            app_PumpMessagesEx();
            if (app_Process.app_QuitFlag) return;
            continue;
        }
        uint32_t steps = 0;
        for (;;) {
            app_PumpMessagesEx();
            if (app_Process.app_QuitFlag) return;
            int32_t result = state->frame();
            runner_Process.app_FrameStepCount++;
            // A nonzero result ends the state at once, before the post-frame reset and without a
            // draw.
            if (result != 0) return;
            mark++;
            steps++;
            FramePostReset();
            // A burst longer than 20 x app_TickIncrement frames gives up the backlog. mark jumps
            // to the current tick count, so the burst ends after this step instead of chasing the
            // clock.
            if (steps > 20 * runner_Process.app_TickIncrement) mark = Ticks();
            if (runner_Process.app_Runner.done) {
                EndByDone();
                return;
            }
            if ((int32_t)(mark - Ticks()) >= 0) break;
        }
        if (state->draw) state->draw();
    }
}

// No tick pacing and no draw routine: a frame runs on every pass, and the post-frame reset runs
// even after the frame that ends the state.
void app_StateRunVariable(const AppStateRecord* state) {
    if (!state || !state->frame) return;
    for (;;) {
        app_PumpMessagesEx();
        if (app_Process.app_QuitFlag) return;
        if (runner_Process.app_Runner.done) {
            EndByDone();
            return;
        }
        int32_t result = state->frame();
        runner_Process.app_FrameStepCount++;
        FramePostReset();
        if (result != 0) return;
    }
}

void app_StateChainRun(const AppStateRecord* first) {
    if (!first) return;
    // Zeroing the runner's words means a state that does not set nextState ends the chain after
    // it.
    memset(&runner_Process.app_Runner, 0, sizeof runner_Process.app_Runner);
    const AppStateRecord* current = first;
    while (current && !app_Process.app_QuitFlag) {
        runner_Process.app_Runner.word5 = 0;
        StateEnterReset();
        if (current->enter) current->enter();
        if (current->variableRate)
            app_StateRunVariable(current);
        else
            app_StateRunFixed(current);
        // When the done flag ended the state, its leave routine is skipped, and chainEnded then
        // stops the loop.
        if (current->leave && !runner_Process.app_Runner.done) current->leave();
        runner_Process.app_Runner.prevState = current;
        current = runner_Process.app_Runner.nextState;
        if (runner_Process.app_Runner.chainEnded) break;
    }
}
