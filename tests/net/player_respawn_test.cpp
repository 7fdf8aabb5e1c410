// The player's aircraft placed again at the start-up's place that the
// network works out from its start-up record.
#include <gtest/gtest.h>

#include "fixtures/simcalls.h"
#include "input/ffb.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/player.h"
#include "net/net_state.h"
#include "sim/player_fixture.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"

namespace {

// The simulation's player fixture with the rooms' tables handed down as the
// start-up does.
class PlayerRespawn : public PlayerTest {
protected:
    void TablesSet() override { test_SimCallsSet(); }
};

TEST_F(PlayerRespawn, RespawnRestoresTheAircraft) {
    weapon_SetCurrentType(1);
    input_Process.ffb.ffb_ForceValues[0] = 1.0f;
    plane_Crash(player);
    PlayerStartupView v = {};
    v.startPosition[0] = (int32_t)(kX + 0x1000000);
    v.startPosition[2] = (int32_t)kZ;
    v.startOrientation[0] = 0x400000;
    const SimStartPlace place = player_StartPlace(&v);
    plane_PlaceForRespawn(player, &place);
    EXPECT_EQ(player->hitPoints, 0x400);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, -1);
    EXPECT_EQ(input_Process.ffb.ffb_ForceValues[0], 0.0f);
    EXPECT_EQ(player->think, plane_PlayerThink);
    EXPECT_EQ(player->secondPass, plane_GroundContact);
    EXPECT_EQ(player->position.x, kX + 0x1000000);
    EXPECT_EQ(player->position.y, kGround);
    EXPECT_EQ(player->angles.heading, 0x400000);
    EXPECT_EQ(F()->onGround, 1);
    EXPECT_NE(sim_Flight.plane.plane_Current->flags & PLANE_FLYING, 0u);
}

// The pilot's head angles live in the local player object and start level
// with each placement; without a player object there are none.
TEST_F(PlayerRespawn, HeadAnglesBelongToThePlayerObject) {
    float yaw = -1.0f, pitch = -1.0f;
    ObjectRecord stranger{};
    for (ObjectRecord* none : {(ObjectRecord*)nullptr, &stranger}) {
        net_Process.client.Client_PlayerObject = none;
        EXPECT_EQ(plane_PlayerHeadGet(&yaw, &pitch), -1);
        plane_PlayerHeadSet(10.0f, 20.0f);
    }
    net_Process.client.Client_PlayerObject = player;
    ASSERT_EQ(plane_PlayerHeadGet(&yaw, &pitch), 0);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(pitch, 0.0f);
    plane_PlayerHeadSet(90.0f, 350.0f);
    ASSERT_EQ(plane_PlayerHeadGet(&yaw, &pitch), 0);
    EXPECT_EQ(yaw, 90.0f);
    EXPECT_EQ(pitch, 350.0f);
    PlayerStartupView v = {};
    v.startPosition[0] = (int32_t)kX;
    v.startPosition[2] = (int32_t)kZ;
    const SimStartPlace place = player_StartPlace(&v);
    plane_PlaceForRespawn(player, &place);
    ASSERT_EQ(plane_PlayerHeadGet(&yaw, &pitch), 0);
    EXPECT_EQ(yaw, 0.0f);
    EXPECT_EQ(pitch, 0.0f);
    net_Process.client.Client_PlayerObject = nullptr;
}

}  // namespace
