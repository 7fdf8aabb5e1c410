// The debug text ring, the console's lookup and commands, the cheat unlock
// and the time-compression setter, on the sample data set's texts.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/app.h"
#include "base/file.h"
#include "base/filetable.h"
#include "cockpit/hud.h"
#include "debug/cheat.h"
#include "debug/console.h"
#include "debug/dbgtext.h"
#include "debug/timecomp.h"
#include "debug/debug_state.h"
#include "display/rast.h"
#include "fixtures/cvar.h"
#include "fixtures/heaps.h"
#include "fixtures/inputcalls.h"
#include "fixtures/workdir.h"
#include "input/inmap.h"
#include "input/inmapfile.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "mkdata.h"
#include "net/client.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "render/render.h"
#include "shell/cmdline.h"
#include "base/runner.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "render/frame_hooks.h"
#include "shell/frame_hooks.h"
#include "fixtures/scoped.h"
#include "net/client_screen.h"
#include "world/world_state.h"
#include "net/net_state.h"

namespace {

// Looks up a console text of the sample data by item number and returns it as the ring shows it,
// with the "~5" prefix every shown line carries. It returns "?" when the sample has no such item.
std::string Text(uint32_t item) {
    for (const MkGameText& t : mkdata_ConsoleTexts())
        if (t.item == item) return std::string("~5") + t.text;
    return "?";
}

// Builds a game-data table from the sample console texts and relocates it as the level's game
// data. Each case then starts in single-player display mode with a fresh text ring, fast mode off
// and time compression 1, inside its own working directory for the marker file.
class ConsoleTest : public ::testing::Test {
protected:
    // Start-up registers the screens' routines in the client's table.
    const ScopedValue<ScreenStateEntry[RENDER_SCREEN_STATES]> keepScreens_{net_Process.client_screen.render_ScreenStateTable};
    CvarGuard cvars_;
    // The cheats' unlock stage and state byte live for the process: each
    // case starts locked and gives them back as it found them.
    const ScopedValue<int32_t> keepStage_{debug_Process.cheat.cheat_Stage, 0};
    const ScopedValue<uint8_t> keepState_{net_Process.client.Client_PlayerFlags, 0};
    // The table's bytes are kept for the whole case, since file_TableRelocate is handed them in
    // place of a file.
    std::vector<uint8_t> image_;
    TestWorkDir dir_;

    void SetUp() override {
        // One group of 1022 items, ITEM0 upwards, all with empty texts. Each console text goes in
        // at its own item number, which must be below 1022.
        MkTableGroup group{"QJGAME", {}};
        for (uint32_t i = 0; i < 1022; i++) group.items.push_back({"ITEM" + std::to_string(i), "", 0, 0, 0});
        for (const MkGameText& t : mkdata_ConsoleTexts()) group.items[t.item].text = t.text;
        image_ = mkdata_TableBuild({group});
        ASSERT_EQ(test_HeapsFresh(1u << 20, 0, 0), 0);
        world_Flight.level.level_GameData = file_TableRelocate(image_.data(), (uint32_t)image_.size());
        ASSERT_NE(world_Flight.level.level_GameData, nullptr);
        world_Process.level.level_GameMode = GameModeFlags{};
        // The gated words and the time-compression setter need both flags, as the tests below
        // find.
        world_Process.level.level_GameMode.display = world_Process.level.level_GameMode.singlePlayer = 1;
        runner_Process.app_TickCount = 5000;
        app_FrameHooksRegister();  // as start-up does
        test_InputCallsSet();
        hud_RepeaterInit();
        dbg_TextInit();
        con_ClearToggles();
        app_Process.app_StartupOptions = 0;
        // A tick increment of 1 matches the compression factor 1 set below. A factor of 6 later
        // makes it 6.
        runner_Process.app_TickIncrement = 1;
        cvar_Set(CVAR_FAST_MODE, 0);
        cvar_Set(CVAR_TIME_COMPRESSION, 1);
        net_Process.client.Client_PlayerObject = nullptr;
        // No system starts damaged, so each damage case sees only what its own command set.
        memset(sim_Flight.plane_player.plane_SystemsDamage, 0, sizeof sim_Flight.plane_player.plane_SystemsDamage);
        ASSERT_TRUE(dir_.Enter("krx_console"));
    }
    void TearDown() override {
        dir_.Leave();
        // The hooks, the frame-draw call and the input calls are process-wide, so they are cleared
        // before later tests run.
        frame_hooks_Process = {};
        net_Process.upcalls.net_FrameDraw = nullptr;
        test_InputCallsClear();
        world_Flight.level.level_GameData = nullptr;
        runner_Process.app_TickIncrement = 1;
        app_Process.app_StartupOptions = 0;
    }
    // The lines the ring would draw now, oldest first.
    static std::vector<std::string> Shown() {
        std::vector<std::string> out;
        // Once the ring has expired or been reset nothing is shown, whatever it still holds.
        if (!dbg_TextShowing()) return out;
        // dbg_TextShownLine returns null past the last shown line, which ends the loop.
        for (int32_t i = 0; const char* line = dbg_TextShownLine(i); i++) out.push_back(line);
        return out;
    }
    static std::string Last() {
        const std::vector<std::string> s = Shown();
        return s.empty() ? "" : s.back();
    }
};

TEST_F(ConsoleTest, RingKeepsTheFourNewestOldestFirstAndExpires) {
    EXPECT_EQ(dbg_TextDraw(), 0) << "nothing right after the reset";
    for (const char* t : {"one", "two", "three", "four", "five"}) dbg_TextPrint(t);
    // Five prints into four slots: "one" is dropped and the rest keep their order.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"~5two", "~5three", "~5four", "~5five"}));
    // Each line also went to the HUD repeater.
    ASSERT_EQ(hud_repeat_Process.hud_Repeater->count, 5);
    EXPECT_STREQ(hud_repeat_Process.hud_Repeater->lines[4], "~5five");

    // Counted from the prints, the lines still show exactly DBG_TEXT_TICKS later and expire one
    // tick after that.
    runner_Process.app_TickCount += DBG_TEXT_TICKS;
    EXPECT_EQ(dbg_TextShowing(), 1) << "still fresh at 400 ticks";
    runner_Process.app_TickCount += 1;
    EXPECT_EQ(dbg_TextDraw(), 0);
    EXPECT_EQ(debug_ClientLevel.dbgtext.dbg_Text.shown, 0);
    // A print after expiry starts a fresh ring holding only the new line.
    dbg_TextPrint("six");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"~5six"}));

    // A long line is cut to the slot; the text is never read as a format.
    dbg_TextPrint(std::string(300, 'x').c_str());
    dbg_TextPrint("%s%s%n");
    // Index 1 is the 300-character line, after "six". It is cut to DBG_TEXT_LINE_SIZE − 1
    // characters, the "~5" prefix included.
    EXPECT_EQ(Shown()[1].size(), (size_t)DBG_TEXT_LINE_SIZE - 1);
    EXPECT_EQ(Last(), "~5%s%s%n");
    dbg_TextReset();
    // A reset hides the ring at once.
    EXPECT_EQ(dbg_TextShowing(), 0);
}

// "mmx" switches the 8-bit rasteriser between its MMX span loops (as start-up
// chose them) and its integer ones; without MMX, or at other depths, the
// pixel mode stays.
TEST_F(ConsoleTest, MmxSwitchesThePixelMode) {
    const ScopedValue keepMmx(app_Process.app_Record.mmxPresent);
    // Without MMX, mode 2 stays and text 947 shows. With MMX, mode 2 goes to 1 with 948, and 1
    // goes back to 2 with 949. Mode 3 stays put but still shows 948.
    struct Case {
        int32_t mmx;
        int32_t modeBefore, modeAfter;
        std::string line;
    } cases[] = {
        {0, 2, 2, Text(947)}, {1, 2, 1, Text(948)}, {1, 1, 2, Text(949)}, {1, 3, 3, Text(948)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mmx " << c.mmx << " mode " << c.modeBefore);
        app_Process.app_Record.mmxPresent = c.mmx;
        poly_SetPixelMode(c.modeBefore);
        // The MMX blitter switch is on only when the starting mode is 1.
        cvar_Set(CVAR_MMX_BLITTERS, c.modeBefore == 1 ? 1 : 0);
        dbg_TextReset();
        EXPECT_EQ(con_Execute("mmx"), 1);
        EXPECT_EQ(rast_Process.poly_PixelMode, c.modeAfter);
        EXPECT_EQ(Last(), c.line);
    }
    // Leaves the rasteriser in mode 1 after the cases.
    poly_SetPixelMode(1);
}

// The hat-mode and follow-camera messages printed from the flight actions
// are in the data set's message table.
TEST_F(ConsoleTest, FlightActionMessagesHaveTheirTexts) {
    // Each item must exist in the sample texts and show exactly as printed.
    for (int32_t n : {486, 487, 924, 925, 926}) {
        dbg_TextReset();
        con_PrintString(n);
        EXPECT_NE(Text((uint32_t)n), "?") << n;
        EXPECT_EQ(Last(), Text((uint32_t)n)) << n;
    }
}

TEST_F(ConsoleTest, LookupOrderAndCaseOfThePlainWords) {
    // Lower and upper case reach the same toggle, and the second call turns it back. "off" matches
    // only in lower case. A trailing space and unknown or empty lines are not handled.
    struct Case {
        const char* typed;
        int32_t handled;
        std::string line;
    } cases[] = {
        {"blur", 1, Text(938)},
        {"BLUR", 1, Text(939)},
        {"JOYSTICK", 1, "~5JOYSTICK DISABLED"},
        {"joystick ", 0, ""},
        {"joystick reset", 1, Text(966)},
        {"bottomless", 1, Text(960)},   // a hidden word
        {"BottomLess", 1, Text(961)},
        {"off", 1, ""},                 // the overlay toggle
        {"OFF", 0, ""},
        {"hello there", 0, ""},
        {"", 0, ""},
    };
    // The joystick starts enabled, so "JOYSTICK" turns it off; this is checked after the loop.
    settings_Process.app_Settings.JOYSTICK_ENABLE = 1;
    for (const Case& c : cases) {
        dbg_TextReset();
        EXPECT_EQ(con_Execute(c.typed), c.handled) << c.typed;
        EXPECT_EQ(Last(), c.line) << c.typed;
    }
    EXPECT_EQ(settings_Process.app_Settings.JOYSTICK_ENABLE, 0);
    EXPECT_EQ(debug_Process.console.con_OverlayHook, nullptr);
}

TEST_F(ConsoleTest, GatedWordsDoNothingOutsideSinglePlayer) {
    // Outside single player each gated word is still consumed, returning 1, but it prints nothing
    // and changes nothing.
    world_Process.level.level_GameMode.singlePlayer = 0;
    const int32_t blackouts = settings_Process.app_Settings.BLACKOUTS;
    for (const char* w : {"fast", "blackout", "weapon overlay", "bomb overlay", "object overlay", "bottomless",
                          "feather", "gremlin", "overdrive", "restock", "topoff", "patchup"}) {
        EXPECT_EQ(con_Execute(w), 1) << w;
        EXPECT_EQ(dbg_TextShowing(), 0) << w;
    }
    EXPECT_EQ(settings_Process.app_Settings.BLACKOUTS, blackouts);
    EXPECT_EQ(app_Process.app_StartupOptions, 0u);
    // Every registered switch still holds its default.
    for (const CvarSwitch& sw : cvar_Switches) EXPECT_EQ(sw.value, sw.defaultValue) << sw.name;

    // Back in single player the same words act and print their texts: 1014 for fast, 1016 for
    // feather turning on.
    world_Process.level.level_GameMode.singlePlayer = 1;
    EXPECT_EQ(con_Execute("fast"), 1);
    EXPECT_EQ(cvar_Get(CVAR_FAST_MODE), 1);
    EXPECT_EQ(Last(), Text(1014));
    EXPECT_EQ(con_Execute("feather"), 1);
    EXPECT_EQ(con_NoCrash(), 1);
    EXPECT_EQ(Last(), Text(1016));
}

// The hidden words of the cheat flags are the rooms' switches below the
// console: the stores' count, the server's damage and collisions. The rooms
// read them from the switch registry, with no table handed down; the state
// byte stays as it was.
TEST_F(ConsoleTest, HiddenFlagWordsSwitchTheRoomsBelow) {
    // No stores at all, for this case only.
    const ScopedValue noStores(sim_ClientLevel.ord.ord_Manager, nullptr);
    // Each word flips a switch that the room below reads: ord_StoreAvailable(1) with no store
    // manager, and the server's no-damage and no-collision queries.
    struct Case {
        const char* word;
        bool (*below)(void);
        std::string on, off;
    } cases[] = {{"bottomless", [] { return ord_StoreAvailable(1) == 1; }, Text(960), Text(961)},
                 {"gremlin", Server_NoDamage, Text(942), Text(943)},
                 {"overdrive", Server_NoCollision, Text(945), Text(946)}};
    // Two calls per word: the first turns it on with its first text, the second turns it off with
    // its second.
    for (Case& c : cases) {
        EXPECT_FALSE(c.below()) << c.word;
        EXPECT_EQ(con_Execute(c.word), 1) << c.word;
        EXPECT_TRUE(c.below()) << c.word;
        EXPECT_EQ(Last(), c.on);
        EXPECT_EQ(con_Execute(c.word), 1) << c.word;
        EXPECT_FALSE(c.below()) << c.word;
        EXPECT_EQ(Last(), c.off);
    }
    // The console words leave the player's state byte at 0.
    EXPECT_EQ(net_Process.client.Client_PlayerFlags, 0);
}

TEST_F(ConsoleTest, LayoutWordsWrapAndShowTheStoredName) {
    // Starting at the last layout, "next" wraps to 0 and "prev" wraps back again.
    input_Process.inmap.inmap_JoystickLayout = INMAP_JOYSTICK_LAYOUT_COUNT - 1;
    EXPECT_EQ(con_Execute("joystick layout next"), 1);
    EXPECT_EQ(input_Process.inmap.inmap_JoystickLayout, 0);
    EXPECT_EQ(Last(), std::string("~5") + inmap_JoystickLayouts[0].name);
    EXPECT_EQ(con_Execute("joystick layout prev"), 1);
    EXPECT_EQ(input_Process.inmap.inmap_JoystickLayout, INMAP_JOYSTICK_LAYOUT_COUNT - 1);
    EXPECT_EQ(Last(), std::string("~5") + inmap_JoystickLayouts[INMAP_JOYSTICK_LAYOUT_COUNT - 1].name);
}

TEST_F(ConsoleTest, DamageIsTakenAnywhereButAppliedOnlyFromTheStart) {
    // Every system is damageable, so only the command decides which one is hit.
    sim_Process.plane.plane_CurrentDescriptor.damageableSystems = 0xFFFFFFFFu;
    // "damage" at the start takes a number with or without a space. A missing, non-numeric or
    // overflowing number is handled but damages nothing and prints nothing. −1 prints its line but
    // lies outside the systems. The word later in the line, or as "damages", is handled with no
    // effect, and "dmg" is not handled at all.
    struct Case {
        const char* typed;
        int32_t handled;
        int32_t system;  // -1: nothing damaged
        const char* line;
    } cases[] = {
        {"damage 6", 1, 6, "~5Damage 6 Set"},
        {"DAMAGE2", 1, 2, "~5Damage 2 Set"},
        {"damage", 1, -1, ""},
        {"damage lots", 1, -1, ""},
        {"damage 99999999999", 1, -1, ""},
        {"damage -1", 1, -1, "~5Damage -1 Set"},
        {"took damage 6", 1, -1, ""},
        {"no DAMAGE here", 1, -1, ""},
        {"damages 6", 1, -1, ""},
        {"dmg 6", 0, -1, ""},
    };
    for (const Case& c : cases) {
        dbg_TextReset();
        memset(sim_Flight.plane_player.plane_SystemsDamage, 0, sizeof sim_Flight.plane_player.plane_SystemsDamage);
        EXPECT_EQ(con_Execute(c.typed), c.handled) << c.typed;
        // All 19 systems are checked except the airbrake.
        for (int32_t i = 0; i < 19; i++)
            if (i != PLANE_SYS_AIRBRAKE) {
                EXPECT_EQ(sim_Flight.plane_player.plane_SystemsDamage[i], i == c.system ? 1 : 0) << c.typed << " " << i;
            }
        EXPECT_EQ(Last(), c.line) << c.typed;
    }
    // Gives the descriptor back its empty mask for later tests.
    sim_Process.plane.plane_CurrentDescriptor.damageableSystems = 0;
}

TEST_F(ConsoleTest, CheatsUnlockOnlyWithTheMarkerAndTheWordsInOrder) {
    // Unlocking needs the marker file in the working directory.
    EXPECT_EQ(cheat_Command("harbour"), 0) << "no marker file";
    { std::ofstream("KRXDEV.KEY") << "x"; }
    // The words must come in the order harbour, meadow, compass, and case does not matter
    // ("Harbour" passes).
    EXPECT_EQ(cheat_Command("meadow"), 0) << "the second word first";
    EXPECT_EQ(cheat_Command("hurry"), 0);
    EXPECT_EQ(cheat_Command("Harbour"), 1);
    // A wrong word after harbour leaves the stage at 1 rather than resetting it.
    EXPECT_EQ(cheat_Command("compass"), 0) << "a wrong word keeps the stage";
    EXPECT_EQ(debug_Process.cheat.cheat_Stage, 1);
    EXPECT_EQ(cheat_Command("meadow"), 1);
    // Cheats are refused until the third word has been given.
    EXPECT_EQ(cheat_Command("endless"), 0) << "a cheat before the third word";
    EXPECT_EQ(cvar_Get(CVAR_UNLIMITED_STORES), 0);
    EXPECT_EQ(cheat_Command("compass"), 1);
    EXPECT_EQ(Last(), "~5CHEATS ENABLED.");
    // Once unlocked, the first word is no longer accepted.
    EXPECT_EQ(cheat_Command("harbour"), 0);

    // "endless" sets both the unlimited-stores switch and its bit in the state byte.
    EXPECT_EQ(cheat_Command("endless"), 1);
    EXPECT_EQ(cvar_Get(CVAR_UNLIMITED_STORES), 1);
    EXPECT_EQ(net_Process.client.Client_PlayerFlags, CHEAT_STATE_UNLIMITED);
    EXPECT_EQ(Last(), "~5UNLIMITED AMMO : ENABLED");
    // The console's word toggles the flag but not the state byte.
    EXPECT_EQ(con_Execute("bottomless"), 1);
    EXPECT_EQ(cvar_Get(CVAR_UNLIMITED_STORES), 0);
    EXPECT_EQ(net_Process.client.Client_PlayerFlags, CHEAT_STATE_UNLIMITED);

    // The no-crash cheat and the hidden word share the option bit.
    EXPECT_EQ(cheat_Command("unbreakable"), 1);
    EXPECT_EQ(app_Process.app_StartupOptions, APP_OPTION_CONSOLE_TOGGLE);
    EXPECT_EQ(Last(), "~5NO CRASH : ENABLED");
    EXPECT_EQ(con_Execute("feather"), 1);
    EXPECT_EQ(app_Process.app_StartupOptions, 0u);
    EXPECT_EQ(Last(), Text(1017));

    // "hurry" sets the same fast-mode switch as the console's "fast".
    EXPECT_EQ(cheat_Command("hurry"), 1);
    EXPECT_EQ(cvar_Get(CVAR_FAST_MODE), 1);
    // "gremlins" adds the second state bit and shows the same text as the console's "gremlin".
    EXPECT_EQ(cheat_Command("gremlins"), 1);
    EXPECT_EQ(net_Process.client.Client_PlayerFlags, CHEAT_STATE_UNLIMITED | CHEAT_STATE_FLAG2);
    EXPECT_EQ(Last(), Text(942));
    // The state byte is what the player data reports to the server: the
    // no-damage bit of the player's slot.
    EXPECT_EQ(net_Process.client.Client_PlayerFlags, SLOT_FLAG_UNLIMITED_STORES | SLOT_FLAG_NO_DAMAGE);
    EXPECT_TRUE(Server_NoDamage());

    // The one-shot actions need a player object.
    sim_Flight.plane.plane_PendingRoutine = nullptr;
    EXPECT_EQ(cheat_Command("aboutface"), 1);
    EXPECT_EQ(sim_Flight.plane.plane_PendingRoutine, nullptr);
}

TEST_F(ConsoleTest, EngineMessageComesUnscrambledAndGoesAgain) {
    { std::ofstream("KRXDEV.KEY") << "x"; }
    // The three words unlock the cheats first.
    for (const char* w : {"harbour", "meadow", "compass"}) ASSERT_EQ(cheat_Command(w), 1);
    EXPECT_EQ(cheat_Command("engineer"), 1);
    EXPECT_EQ(debug_Process.cheat.dbg_EngineMessage, nullptr) << "no file";
    // Writes the message file into the working directory, where "engineer" looks for it.
    ASSERT_EQ(mkdata_WriteEngineMessage("."), 0);
    EXPECT_EQ(cheat_Command("engineer"), 1);
    ASSERT_NE(debug_Process.cheat.dbg_EngineMessage, nullptr);
    // The loaded text equals the plain form that the sample data gives.
    EXPECT_EQ(std::string(debug_Process.cheat.dbg_EngineMessage), mkdata_EngineMessagePlain());
    // Words drawn one a line: no line ends for the font to show as boxes.
    EXPECT_EQ(std::string(debug_Process.cheat.dbg_EngineMessage).find_first_of("\r\n"), std::string::npos);
    // A third call takes the message away again.
    EXPECT_EQ(cheat_Command("engineer"), 1);
    EXPECT_EQ(debug_Process.cheat.dbg_EngineMessage, nullptr);
}

TEST_F(ConsoleTest, TimeCompressionOnlyInSinglePlayerWithItsLine) {
    // Factor 6 sets the switch and the tick increment together and prints its line.
    dbg_ShowValue(6);
    EXPECT_EQ(cvar_Get(CVAR_TIME_COMPRESSION), 6);
    EXPECT_EQ(runner_Process.app_TickIncrement, 6u);
    EXPECT_EQ(Last(), "~5TIME COMPRESSION 6X");
    // The same factor prints its line again, so two lines are shown.
    dbg_ShowValue(6);
    EXPECT_EQ(debug_ClientLevel.dbgtext.dbg_Text.shown, 2) << "the same factor shows again";

    // Brings the factor back to 1, which is the value the refused cases' checks find.
    dbg_ShowValueLine(1);
    // Either flag off refuses the setter: factor and increment stay 1, and no line shows.
    struct Case {
        int32_t display, singlePlayer;
    } refused[] = {{0, 1}, {1, 0}, {0, 0}};
    for (const Case& c : refused) {
        dbg_TextReset();
        world_Process.level.level_GameMode.display = c.display;
        world_Process.level.level_GameMode.singlePlayer = c.singlePlayer;
        dbg_ShowValue(4);
        EXPECT_EQ(cvar_Get(CVAR_TIME_COMPRESSION), 1);
        EXPECT_EQ(runner_Process.app_TickIncrement, 1u);
        EXPECT_EQ(dbg_TextShowing(), 0);
    }

    // Stick movement during compressed time: back to real time, one line.
    world_Process.level.level_GameMode.display = world_Process.level.level_GameMode.singlePlayer = 1;
    dbg_ShowValue(6);
    dbg_TextReset();
    input_Process.actions.inmap_InputCurrent = _INPUT_STATE{};
    // Any stick movement in compressed time cancels it.
    input_Process.actions.inmap_InputCurrent.stickX = 0.5f;
    inmap_TimeCompressionCancel();
    // The second call finds real time already set and adds no second line.
    inmap_TimeCompressionCancel();
    // The stick is cleared so later cases start with no input.
    input_Process.actions.inmap_InputCurrent = _INPUT_STATE{};
    EXPECT_EQ(cvar_Get(CVAR_TIME_COMPRESSION), 1);
    EXPECT_EQ(runner_Process.app_TickIncrement, 1u);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"~5TIME COMPRESSION 1X"}));

    // Without the text the factor is still set.
    dbg_TextReset();
    // Without game data there is no text to show, yet the factor is still set.
    world_Flight.level.level_GameData = nullptr;
    dbg_ShowValue(2);
    EXPECT_EQ(cvar_Get(CVAR_TIME_COMPRESSION), 2);
    EXPECT_EQ(dbg_TextShowing(), 0);
}

}  // namespace
