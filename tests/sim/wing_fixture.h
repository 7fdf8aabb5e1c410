// A player's aircraft with a wingman ready to take orders, both in the
// server's pools.
#pragma once
#include <gtest/gtest.h>

#include "sim/ai.h"
#include "sim/plane.h"
#include "sim_fixture.h"
#include "world/level.h"
#include "world/world_state.h"

// Each test gets one KRX plane, a one-slot player pool and a four-slot AI pool, with the player
// and wingman taken from them and linked; the spare AI slots let a test take more records, such as
// a target.
class WingEnv : public SimEnv {
protected:
    ObjectRecord* player = nullptr;
    ObjectRecord* wingman = nullptr;

    void SetUp() override {
        SimEnv::SetUp();
        plane_Shutdown();
        plane_Init();
        ASSERT_NE(plane_Create(plane_TypeFind("KRX")), nullptr);
        MakePool(&world_ServerLevel.objarray.level_ServerArrays.player, sizeof(_PLAYER_DCB), 1);
        MakePool(&world_ServerLevel.objarray.level_ServerArrays.ai, sizeof(_AI_DCB), 4);
        player = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.player);
        ASSERT_NE(player, nullptr);
        player->flags = OBJ_FLAG_PLAYER;
        wingman = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.ai);
        ASSERT_NE(wingman, nullptr);
        // With engagement 0x01 the wingman takes orders; the wing tests clear it to show that
        // orders are then ignored.
        W()->engagement = 0x01;
        plane_PlayerFields(player)->wingman = wingman;
        test_PlayerObject = player;
        world_Flight.level.level_GameData = nullptr;
    }
    void TearDown() override {
        test_PlayerObject = nullptr;
        // Puts the server pools back to a default LevelServerArrays, so the next test's MakePool
        // starts over.
        world_ServerLevel.objarray.level_ServerArrays = LevelServerArrays{};
        plane_Shutdown();
        SimEnv::TearDown();
    }
    // The wingman was taken from the pool sized for _AI_DCB, so its record can be viewed as one.
    _AI_DCB* W() { return reinterpret_cast<_AI_DCB*>(wingman); }
};
