// Application states and the 40-per-second game clock.
#pragma once
#include <atomic>
#include <cstdint>

// One screen, in-flight mode, loading or movie screen.
struct AppStateRecord {
    void (*enter)(void);     // may be null
    int32_t (*frame)(void);  // nonzero ends the state; null: never stepped
    void (*draw)(void);      // run by the fixed-rate runner after each burst
    void (*leave)(void);     // may be null
    int32_t variableRate;    // 0 = tick-paced, nonzero = as fast as possible
};

// The runner's words, zeroed at the start of every chain.
struct AppRunnerState {
    int32_t chainEnded;               // the done flag stopped a state
    const AppStateRecord* prevState;  // the state that ran last
    const AppStateRecord* nextState;  // the state to run next; null ends the chain
    const AppStateRecord* followOn1;  // first follow-on state (front end, flight stop)
    int32_t word5;                    // cleared before every state
    const AppStateRecord* followOn2;  // second follow-on state
    int32_t done;                     // the application must stop (window destroyed)
    int32_t frontEndWord;             // the front end's and start-up record's own word
};

// The runner's state for the program's run. The timer thread writes the
// tick count and the clock; the main thread only reads them.
struct RunnerProcess {
    AppRunnerState app_Runner{};
    std::atomic<uint32_t> app_TickCount{0};
    uint32_t app_TickIncrement = 1;   // 1
    uint32_t app_TimerInterval = 25;  // 25 ms
    std::atomic<uint32_t> app_ClockHigh{0};  // counts 1/120 s
    std::atomic<uint32_t> app_ClockLow{0};
    uint32_t app_ClockIncHigh = 0, app_ClockIncLow = 0;
    std::atomic<int32_t> app_FocusFlag{0};        // written by the window procedure
    std::atomic<int32_t> app_KeepRunningFlag{0};  // app_TimerTickEnable
    int32_t app_TimerRunning = 0;
    int32_t app_TimerStopped = 0;  // read by the movie player and the front end
    // Frame routines run since start (for diagnostics and headless runs).
    uint32_t app_FrameStepCount = 0;
};
extern RunnerProcess runner_Process;

void app_TimerStart(void);
void app_TimerStop(void);
void app_TimerStopAndNotify(void);
void app_TimerStopCallbackSet(void (*callback)(void));
void app_TimerTickEnable(int32_t flag);
// The timer routine itself (exposed for tests that drive the clock by hand).
void app_TimerCallback(uint32_t id, uintptr_t user);
// 64-bit clock as one value (high word: 1/120 s).
uint64_t app_ClockRead(void);
// The clock's high word alone: 1/120 s since the timer started (three per
// 25 ms tick). The low word only carries a fraction and never moves at the
// 25 ms interval, so simulation time stamps are taken from this.
uint32_t app_ClockTicks(void);

// Time compression off: the game clock back to real time.
void app_TimeCompressionReset(void);

void app_StateChainRun(const AppStateRecord* first);
void app_StateRunFixed(const AppStateRecord* state);
void app_StateRunVariable(const AppStateRecord* state);

// What the runner clears of the input state: everything at a state's
// enter, the edges after each frame routine. The input room hands these
// down at start-up (app_StateEnterReset and app_FramePostReset of
// input/resets.h); null: nothing is cleared.
struct AppRunnerResets {
    void (*stateEnter)(void);
    void (*framePost)(void);
};
void app_RunnerResetsSet(const AppRunnerResets& resets);
