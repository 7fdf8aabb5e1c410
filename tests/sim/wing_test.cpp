// Wingman orders: what they do to the wingman (the command menu that
// offers them is the cockpit's, tests/cockpit/wing_menu_test.cpp).
#include <gtest/gtest.h>

#include <cstring>

#include "sim/ai_program.h"
#include "sim/ai_wing.h"
#include "sim/plane.h"
#include "wing_fixture.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

using WingTest = WingEnv;

TEST_F(WingTest, OrdersPendTheirProgramAndState) {
    struct Case {
        int32_t order;
        int32_t program;
        int32_t state;   // -1: left as it was
    };
    const Case cases[] = {{0, AI_PROGRAM_FOLLOW, 4},  {7, AI_PROGRAM_REJOIN, 10}, {2, AI_PROGRAM_ATTACK, -1},
                          {4, AI_PROGRAM_TURN_PLUS_MINUS, -1}, {5, AI_PROGRAM_TURN_MINUS_PLUS, -1},
                          {8, AI_PROGRAM_ESCORT, -1}, {9, AI_PROGRAM_ROUTE, -1}};
    for (const Case& c : cases) {
        W()->pendingProgram = nullptr;
        W()->aiState = 2;
        plane_WingmanOrder(player, c.order);
        EXPECT_EQ(W()->pendingProgram, ai_BuiltinProgram(c.program)) << c.order;
        EXPECT_EQ(W()->aiState, c.state < 0 ? 2 : c.state) << c.order;
    }
}

TEST_F(WingTest, OrdersThatCannotBeCarriedOutAreIgnored) {
    // Outside 0..9 (as a network message may carry), a wingman unable to take
    // orders, and a player without wingman.
    for (int32_t order : {-1, 10, 0x7FFF}) {
        ai_WingCommand(player, order);
        EXPECT_EQ(W()->pendingProgram, nullptr) << order;
    }
    W()->engagement = 0;
    plane_WingmanOrder(player, 0);
    EXPECT_EQ(W()->pendingProgram, nullptr);
    plane_PlayerFields(player)->wingman = nullptr;
    plane_WingmanOrder(player, 0);
    plane_WingmanOrder(nullptr, 0);
    EXPECT_EQ(W()->pendingProgram, nullptr);
}

TEST_F(WingTest, AttackMyTargetTakesTheLeadersTargetButNeverItself) {
    ObjectRecord* t = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.ai);
    player->target = t;
    plane_WingmanOrder(player, 3);
    EXPECT_EQ(wingman->target, t);
    wingman->target = nullptr;
    player->target = wingman;
    plane_WingmanOrder(player, 3);
    EXPECT_EQ(wingman->target, nullptr);
}

}  // namespace
