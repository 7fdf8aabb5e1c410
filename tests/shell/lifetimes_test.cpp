// The spans' resets as the start-up registers them.
#include <gtest/gtest.h>

#include "base/life.h"
#include "shell/lifetimes.h"
#include "sim/ai.h"
#include "sim/sim_state.h"
#include "world/objrec.h"

namespace {

// The server's level ends (its stop, or a reload): the units' groups, which
// point into the level's pools, are forgotten, so that the player's take-off
// in a later game of this process (a joiner's, with no server here) wakes no
// unit of the old level.
TEST(Lifetimes, TheServerLevelsEndForgetsTheUnitsGroups) {
    ASSERT_EQ(app_LifetimesRegister(), 0);
    static ObjectRecord gone{};
    sim_ServerLevel.ai.ai_Module.members[AI_PLAYER_GROUP][0] = &gone;
    sim_ServerLevel.ai.ai_Module.leader[AI_PLAYER_GROUP] = &gone;
    sim_ServerLevel.ai.ai_Wingman = &gone;
    life_End(LIFE_SERVER_LEVEL);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.members[AI_PLAYER_GROUP][0], nullptr);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.leader[AI_PLAYER_GROUP], nullptr);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Wingman, nullptr);
}

}  // namespace
