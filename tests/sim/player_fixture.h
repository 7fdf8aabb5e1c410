// The player's aircraft object on a small terrain of our own (flat at one
// height step, dry unless a case wets it), a simulation log of its own, and
// a runway where a case asks for one.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/runner.h"
#include "platform/simlog.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim_fixture.h"
#include "world/terrain.h"
#include "world/world_state.h"

inline constexpr uint32_t kX = 0x40000000, kZ = 0x40000000;
inline constexpr int32_t kHeightStep = 10;
inline constexpr uint32_t kGround = kHeightStep * TERRAIN_HEIGHT_SCALE;

class PlayerTest : public SimEnv {
protected:
    std::vector<uint8_t> heights = std::vector<uint8_t>(TERRAIN_SIZE * TERRAIN_SIZE, kHeightStep);
    std::vector<uint8_t> water = std::vector<uint8_t>(TERRAIN_SIZE * TERRAIN_SIZE / 8, 0);
    ObjectRecord* player = nullptr;
    std::string logFile;

    void SetUp() override {
        SimEnv::SetUp();
        world_Process.terrain.depth_Level.heightMap = heights.data();
        world_Process.terrain.depth_Level.waterMap = water.data();
        world_Process.level.level_GameMode.singlePlayer = 1;
        MakePool(&world_ClientLevel.objarray.level_ClientArrays.player, sizeof(_PLAYER_DCB), 2);
        plane_Shutdown();
        plane_Init();
        ord_ManagerCreate();
        ASSERT_NE(plane_Create(plane_TypeFind("KRX")), nullptr);
        sim_Flight.plane_player.plane_Stats = {};
        runner_Process.app_TickCount = 1000;
        player = net_DcbPoolTake(&world_ClientLevel.objarray.level_ClientArrays.player);
        ASSERT_NE(player, nullptr);
        player->flags = OBJ_FLAG_PLAYER;
        plane_PlaceForRespawn(player, nullptr);
        player->position.x = kX;
        player->position.z = kZ;
        // Tests may run side by side: a file of this process's own.
        logFile = testing::TempDir() + "krx_player_simlog_" + std::to_string(getpid()) + ".txt";
        setenv("KRX_SIMLOG", logFile.c_str(), 1);
        plat_SimLogReset();
    }
    void TearDown() override {
        plane_Shutdown();
        sim_ClientLevel.ord.ord_Manager = nullptr;
        world_ClientLevel.objarray.level_ClientArrays = LevelClientArrays{};
        std::remove(logFile.c_str());
        SimEnv::TearDown();
    }
    // The log written so far; the next line starts a new file.
    std::string Log() {
        plat_SimLogReset();
        std::ifstream in(logFile);
        std::stringstream s;
        s << in.rdbuf();
        std::remove(logFile.c_str());
        return s.str();
    }
    PlanePlayerFields* F() { return plane_PlayerFields(player); }
    // In the air just above the ground, about to meet it.
    void Approach(void) {
        F()->onGround = 0;
        F()->groundCount = 0;
        player->position.y = kGround - 0x100;
        player->think = plane_PlayerThink;
        player->secondPass = plane_GroundContact;
        player->hitPoints = 0x400;
    }
    void Water(bool wet) { std::fill(water.begin(), water.end(), wet ? 0xFF : 0x00); }
    ObjectRecord* Runway(uint32_t dx) {
        sim_ServerLevel.obj.obj_PendingType = 0;
        ObjectRecord* r = obj_StaticCreate(kX + dx, kZ, nullptr, 0x0800);
        if (!r) return nullptr;
        r->category = OBJ_CATEGORY_LANDING;
        obj_CategoryListsAdd(r);
        return r;
    }
};
