// The in-flight command menu's wingman orders: which orders it offers, its
// keys, and its texts.
#include <gtest/gtest.h>

#include "cockpit/hud.h"
#include "fixtures/simcalls.h"
#include "input/ekey.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/net_state.h"
#include "platform/winmsg.h"
#include "render/render.h"
#include "sim/ai_program.h"
#include "sim/ai_wing.h"
#include "sim/wing_fixture.h"
#include "world/world_state.h"

namespace {

// The simulation's wingman fixture with the rooms' tables handed down as the
// start-up does, the player's aircraft the client's, and the command menu's
// screen shown.
class WingTest : public WingEnv {
protected:
    void TablesSet() override { test_SimCallsSet(); }
    void SetUp() override {
        WingEnv::SetUp();
        net_Process.client.Client_PlayerObject = player;
        net_Process.client_screen.Client_ScreenStateCurrent = nullptr;
        render_ScreenStateSet(2);
    }
    void TearDown() override {
        net_Process.client.Client_PlayerObject = nullptr;
        net_Process.client_screen.Client_ScreenStateCurrent = net_Process.client_screen.Client_ScreenStatePrevious = nullptr;
        WingEnv::TearDown();
    }
    void Key(uint8_t key) {
        input_Process.poll.inmap_KeyEvent = InputKeyEvent{};
        input_Process.poll.inmap_KeyEvent.key = key;
        input_Process.poll.inmap_KeyEvent.keyValue = key;
    }
    bool MenuOpen() { return net_Process.client_screen.Client_ScreenStateCurrent == &net_Process.client_screen.render_ScreenStateTable[2]; }
};

// The unit attacking the player is the wingman's: "engage my attacker"
// keeps it as the target under the attack program, and the wingman's own
// searches (engage, cover me, the menu's check) find it though its side
// masks take nobody for hostile.
TEST_F(WingTest, TheWingmanTakesTheUnitAttackingThePlayer) {
    obj_TypeListReset();
    ObjectRecord* attacker = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.ai);
    ASSERT_NE(attacker, nullptr);
    attacker->target = player;
    attacker->hitPoints = 100;
    attacker->stateFlags = OBJ_STATE_AIRBORNE;
    obj_TypeListPush(attacker);
    obj_TypeListPush(wingman);
    wingman->flags |= OBJ_FLAG_WINGMAN;
    W()->leader = player;
    W()->aiState = 4;
    EXPECT_EQ(ai_NearestHostileOf(wingman), attacker);
    EXPECT_TRUE(hud_WingOrderAvailable(player, 2));
    plane_WingmanOrder(player, 6);
    EXPECT_EQ(wingman->target, attacker);
    EXPECT_EQ(W()->pendingProgram, ai_BuiltinProgram(AI_PROGRAM_ATTACK));
    // Gone from the sky, it is nobody's hostile.
    attacker->hitPoints = 0;
    EXPECT_EQ(ai_NearestHostileOf(wingman), nullptr);
    obj_TypeListReset();
}

TEST_F(WingTest, AvailabilityFollowsTheWingmansState) {
    W()->aiState = 4;
    EXPECT_FALSE(hud_WingOrderAvailable(player, 0));   // already following
    EXPECT_TRUE(hud_WingOrderAvailable(player, 9));
    W()->aiState = 2;
    EXPECT_TRUE(hud_WingOrderAvailable(player, 0));
    EXPECT_FALSE(hud_WingOrderAvailable(player, 9));   // already on its route
    EXPECT_FALSE(hud_WingOrderAvailable(player, 3));   // no target
    EXPECT_FALSE(hud_WingOrderAvailable(player, 1));   // nobody attacks it
    W()->engagement = 0;
    EXPECT_FALSE(hud_WingOrderAvailable(player, 0));
    EXPECT_FALSE(hud_WingOrderAvailable(player, -1));
    EXPECT_FALSE(hud_WingOrderAvailable(player, 10));
}

TEST_F(WingTest, MenuKeysSendOnlyAvailableOrders) {
    W()->aiState = 4;
    Key('0');   // unavailable: the menu stays
    hud_WingMenuKeys();
    EXPECT_TRUE(MenuOpen());
    Key('9');   // available: sent, the menu closes
    hud_WingMenuKeys();
    EXPECT_FALSE(MenuOpen());
}

// Alt with a digit is the order's own key (the action gives the order):
// the menu sends nothing more (a sent order would close it).
TEST_F(WingTest, AltDigitsAreTheOrdersOwnKeys) {
    W()->aiState = 4;
    input_Screen.ekey.ekey_StateTable[VK_MENU] = 1;
    Key('9');
    hud_WingMenuKeys();
    input_Screen.ekey.ekey_StateTable[VK_MENU] = 0;
    EXPECT_TRUE(MenuOpen());
    Key('9');
    hud_WingMenuKeys();
    EXPECT_FALSE(MenuOpen());
}

TEST_F(WingTest, WithoutAWingmanDigitsDoNothing) {
    plane_PlayerFields(player)->wingman = nullptr;
    for (uint8_t k = '0'; k <= '9'; k++) {
        Key(k);
        hud_WingMenuKeys();
        EXPECT_TRUE(MenuOpen()) << k;
    }
    Key(27);
    hud_WingMenuKeys();
    EXPECT_FALSE(MenuOpen());
}

TEST_F(WingTest, MissingMenuTextsShowAsQuestionMarks) {
    EXPECT_STREQ(hud_MenuItemText(474), "???");
    hud_CommandMenuReset();
    ASSERT_NE(hud_menu_Flight.hud_MenuState.menu, nullptr);
    EXPECT_EQ(hud_menu_Flight.hud_MenuState.menu[0].item, 474u);
    EXPECT_EQ(hud_menu_Flight.hud_MenuState.menu[1].item, 0u);
    // With no fonts the pass still counts its lines.
    EXPECT_EQ(hud_CommandMenuLinesDraw(), 1);
}

}  // namespace
