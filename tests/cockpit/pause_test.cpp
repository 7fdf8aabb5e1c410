// The pause: the PAUSE action holds the single-player world and silences the
// output; the pause page's Pause key (or leaving the flight) undoes both and
// adds the time spent to the pause total. The HUD repeater page's keys.
#include <gtest/gtest.h>

#include <cstring>

#include "cockpit/frame_passes.h"
#include "cockpit/hud.h"
#include "cockpit/tacmap.h"
#include "fixtures/inputcalls.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "net/client.h"
#include "net/server.h"
#include "render/render.h"
#include "render/view.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "base/runner.h"
#include "sound/mix.h"
#include "sound/snd.h"
#include "sound/sound_state.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/levelseq.h"
#include "render/frame_hooks.h"
#include "shell/frame_hooks.h"
#include "fixtures/scoped.h"
#include "net/client_screen.h"
#include "world/world_state.h"
#include "net/net_state.h"

namespace {

// Tests that the PAUSE action in a single-player flight sets the HUD and server pause flags,
// silences the mixer and records the pause clock, and that while paused the server's world step
// runs no object think routines. The pause screen's key 0x13, or leaving the flight, clears all
// three and adds the paused time, in game ticks, to tacmap_PausedTicks. The fixture sets
// single-player mode, an active view, the frame hooks, the input calls, running sound output and a
// fixed clock, and TearDown resets them. PauseNow must come before Key, because Key dispatches
// through whichever screen state is current. Other tests check which keys leave the ejection
// screen and the HUD repeater page.
int32_t g_thinks = 0;
// Counts calls, so a test can tell whether Server_WorldStep ran an object's think routine.
void CountThink(ObjectRecord*) { g_thinks++; }

class Pause : public ::testing::Test {
protected:
    // Start-up registers the screens' routines in the client's table.
    const ScopedValue<ScreenStateEntry[RENDER_SCREEN_STATES]> keepScreens_{net_Process.client_screen.render_ScreenStateTable};
    void SetUp() override {
        world_Process.level.level_GameMode.singlePlayer = 1;
        view_Process.view_ActiveFlag = 1;
        app_FrameHooksRegister();  // as start-up does
        test_InputCallsSet();
        sound_Process.snd.snd_Running = 1;  // the silence flag is only stored while output runs
        sound_Process.mix.mix_OutputSilence.store(0);
        hud_menu_Flight.hud_Paused = 0;
        net_Process.server.Server_Paused = 0;
        net_Process.client_screen.Client_ScreenStateCurrent = net_Process.client_screen.Client_ScreenStatePrevious = nullptr;
        sim_Flight.goals.tacmap_PausedTicks = 0;
        sim_Process.goals.tacmap_MissionOutcome = 0;
        net_Process.client.Client_PlayerObject = nullptr;
        // A fixed clock makes hud_PauseClock comparable with app_ClockRead, and lets paused ticks
        // be worked out from the high word alone.
        runner_Process.app_ClockHigh.store(3000);
        runner_Process.app_ClockLow.store(0x1234);
    }
    void TearDown() override {
        sound_Process.snd.snd_Running = 0;
        sound_Process.mix.mix_OutputSilence.store(0);
        // Clears the hooks that app_FrameHooksRegister set up in SetUp.
        frame_hooks_Process = {};
        net_Process.upcalls.net_FrameDraw = nullptr;
        test_InputCallsClear();
        hud_menu_Flight.hud_Paused = 0;
        net_Process.server.Server_Paused = 0;
        view_Process.view_ActiveFlag = 0;
        net_Process.client_screen.Client_ScreenStateCurrent = net_Process.client_screen.Client_ScreenStatePrevious = nullptr;
        runner_Process.app_ClockHigh.store(0);
        runner_Process.app_ClockLow.store(0);
    }
    // The action's name is streamed into the failure message, so a failing run shows which action
    // was not found.
    static void Action(const char* name) { ASSERT_TRUE(test_InputActionRun(name)) << name; }
    void PauseNow() {
        // The request is cleared first, so the check below proves that PAUSE itself asked for
        // screen 6.
        input_Process.actions.inmap_ScreenStateRequest = 0;
        Action("PAUSE");
        ASSERT_EQ(input_Process.actions.inmap_ScreenStateRequest, 6);
        // The action only records the request; applying it here makes the pause screen current for
        // cockpit_ScreenStateKeys.
        render_ScreenStateSet(6);
    }
    // Puts the key into the poll event, then runs the key handler of the current screen state.
    static void Key(uint16_t value) {
        input_Process.poll.inmap_KeyEvent.keyValue = value;
        cockpit_ScreenStateKeys();
    }
};

TEST_F(Pause, HoldsTheWorldAndResumesWithThePauseKey) {
    PauseNow();
    EXPECT_EQ(hud_menu_Flight.hud_Paused, 1);
    EXPECT_EQ(net_Process.server.Server_Paused, 1);
    EXPECT_EQ(sound_Process.mix.mix_OutputSilence.load(), 1);
    EXPECT_EQ(hud_menu_Flight.hud_PauseClock, app_ClockRead());
    // The server's objects stand still while paused.
    ObjectRecord object{};
    object.think = CountThink;
    // The list points at a stack object, so it is cleared again before the test ends.
    world_Flight.levelseq.level_ServerTables.objectList = &object;
    g_thinks = 0;
    Server_WorldStep();
    EXPECT_EQ(g_thinks, 0);

    // Ten seconds of clock later (1/120 s in the high word): 400 game ticks.
    runner_Process.app_ClockHigh.store(3000 + 1200);
    // Any key other than 0x13 leaves the pause in place.
    Key('A');
    EXPECT_EQ(hud_menu_Flight.hud_Paused, 1);
    Key(0x13);
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, nullptr);
    EXPECT_EQ(hud_menu_Flight.hud_Paused, 0);
    EXPECT_EQ(net_Process.server.Server_Paused, 0);
    EXPECT_EQ(sound_Process.mix.mix_OutputSilence.load(), 0);
    EXPECT_EQ(sim_Flight.goals.tacmap_PausedTicks, 400u);
    Server_WorldStep();
    // After resuming, one step runs the object's think routine exactly once.
    EXPECT_EQ(g_thinks, 1);
    world_Flight.levelseq.level_ServerTables.objectList = nullptr;

    // A second pause adds to the total.
    PauseNow();
    // 120 more high-word units is one second, which is 40 ticks, so the total becomes 400 + 40 =
    // 440.
    runner_Process.app_ClockHigh.store(3000 + 1200 + 120);
    Key(0x13);
    EXPECT_EQ(sim_Flight.goals.tacmap_PausedTicks, 440u);
}

TEST_F(Pause, LeavingThePausedMissionRunsTheWorldAgain) {
    PauseNow();
    Key(27);  // Escape: the leave-flight menu over the pause
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[1]);
    // Leaving sets the mission outcome to 3, switches to table entry 4 and undoes the pause, even
    // though the resume key was never pressed.
    hud_LeaveFlight();
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[4]);
    EXPECT_EQ(sim_Process.goals.tacmap_MissionOutcome, 3);
    EXPECT_EQ(hud_menu_Flight.hud_Paused, 0);
    EXPECT_EQ(net_Process.server.Server_Paused, 0);
    EXPECT_EQ(sound_Process.mix.mix_OutputSilence.load(), 0);
}

TEST_F(Pause, OnlyInASinglePlayerFlight) {
    // Outside single-player mode, PAUSE changes neither the server flag nor the mixer.
    world_Process.level.level_GameMode.singlePlayer = 0;
    Action("PAUSE");
    EXPECT_EQ(net_Process.server.Server_Paused, 0);
    EXPECT_EQ(sound_Process.mix.mix_OutputSilence.load(), 0);
}

// The ejection's screen, with the cockpit's keys: only Escape opens the
// command menu.
TEST(EjectionScreen, EscapeOpensTheCommandMenu) {
    // This test has no fixture, so these scoped values restore the screen pointers and the key
    // event when it ends.
    const ScopedValue keepCurrent(net_Process.client_screen.Client_ScreenStateCurrent), keepPrevious(net_Process.client_screen.Client_ScreenStatePrevious);
    const ScopedValue keepEvent(input_Process.poll.inmap_KeyEvent);
    for (uint16_t key : {uint16_t{'A'}, uint16_t{13}, uint16_t{27}}) {
        // Both pointers are cleared on each pass, so every key starts from the ejection screen
        // alone.
        net_Process.client_screen.Client_ScreenStateCurrent = net_Process.client_screen.Client_ScreenStatePrevious = nullptr;
        render_ScreenStateSet(RENDER_SCREEN_EJECT);
        input_Process.poll.inmap_KeyEvent.keyValue = key;
        cockpit_ScreenStateKeys();
        // Only key 27 opens the command menu; every other key keeps the ejection screen.
        const int32_t open = key == 27 ? RENDER_SCREEN_COMMAND_MENU : RENDER_SCREEN_EJECT;
        EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[open]) << key;
    }
}

TEST(RepeaterPage, EnterEscapeOrYCloseIt) {
    test_InputCallsSet();
    for (uint16_t key : {uint16_t{13}, uint16_t{27}, uint16_t{89}, uint16_t{65}, uint16_t{121}}) {
        // Opening screen 1 before screen 9 makes 1 the previous screen, and a closing key returns
        // to it.
        render_ScreenStateSet(1);
        render_ScreenStateSet(9);
        input_Process.poll.inmap_KeyEvent.keyValue = key;
        hud_RepeaterKeys();
        // Uppercase 89 closes the page, but lowercase 121 does not.
        const bool closes = key == 13 || key == 27 || key == 89;
        EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[closes ? 1 : 9]) << key;
    }
    // The screen pointers are reset by hand, since no TearDown runs here.
    net_Process.client_screen.Client_ScreenStateCurrent = net_Process.client_screen.Client_ScreenStatePrevious = nullptr;
    test_InputCallsClear();
}

}  // namespace
