// Fresh heap, pools, game mode, cell grid and view for the object and
// aircraft tests.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/mem.h"
#include "fixtures/heaps.h"
#include "fixtures/simtables.h"
#include "platform/simlog.h"
#include "render/view.h"
#include "sim/ai.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/sim_state.h"
#include "sim/viewreq.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "world/objarray.h"
#include "world/terrain.h"
#include "world/world_state.h"

class SimEnv : public ::testing::Test {
protected:
    std::vector<ObjectRecord*> heads = std::vector<ObjectRecord*>(OBJ_GRID_SIZE * OBJ_GRID_SIZE, nullptr);

    void SetUp() override {
        setenv("KRX_PLATFORM", "headless", 0);
        TablesSet();
        ASSERT_EQ(test_HeapsFresh(0x400000, 0x1000, 0x1000), 0);
        // The fresh heaps took the last test's manager with them.
        sim_ClientLevel.ord.ord_Manager = nullptr;
        world_Process.terrain.depth_Level = DepthLevel{};
        world_Process.terrain.depth_Level.heightMap = depth_FlatHeights();
        world_Process.terrain.depth_Level.waterMap = depth_DryWater();
        world_Process.terrain.depth_Level.staticHeads = heads.data();
        world_Process.level.level_GameMode = GameModeFlags{};
        world_Process.level.level_GameMode.hosting = 1;  // single player: server and client here
        world_Process.level.level_GameMode.sharedProcess = 1;
        world_ServerLevel.objarray.level_ServerArrays = LevelServerArrays{};
        world_ClientLevel.objarray.level_ClientArrays = LevelClientArrays{};
        MakePool(&world_ServerLevel.objarray.level_ServerArrays.statics, sizeof(_STATIC_DCB), 8);
        MakePool(&world_ClientLevel.objarray.level_ClientArrays.common, sizeof(_COMMON_DCB), 4);
        MakePool(&world_ClientLevel.objarray.level_ClientArrays.special, sizeof(_COMMON_DCB), 1);
        world_ClientLevel.objarray.level_ClientStaticArray = &world_ServerLevel.objarray.level_ServerArrays.statics;
        obj_ListsReset();
        obj_ReferencesForget();
        // The units' groups pointed into the last test's heap.
        ai_ClearModuleData();
        sim_ServerLevel.obj.obj_PlayerTargetsEnabled = 1;
        sim_ServerLevel.obj.obj_Current = nullptr;
        view_Process.ViewedObject = nullptr;
        view_ModeRequest(VIEW_MODE_COCKPIT);
        viewreq_Clear();
    }
    // The simulation's tables: here only the client's aircraft object
    // (test_PlayerObject); the fixtures of the rooms above hand theirs down.
    virtual void TablesSet() { test_SimPlayerTableSet(); }
    void TearDown() override {
        // The flat dry ground the queries see with no level loaded.
        world_Process.terrain.depth_Level = DepthLevel{};
        world_Process.terrain.depth_Level.heightMap = depth_FlatHeights();
        world_Process.terrain.depth_Level.waterMap = depth_DryWater();
        world_ClientLevel.objarray.level_ClientStaticArray = nullptr;
        world_Process.level.level_GameMode = GameModeFlags{};
        obj_ReferencesForget();
        obj_ListsReset();
        view_Process.ViewedObject = nullptr;
        viewreq_Clear();
        unsetenv("KRX_SIMLOG");
        plat_SimLogReset();
        test_SimCallsClear();
    }
    static void MakePool(DcbPool* pool, uint32_t size, uint32_t count) {
        ASSERT_EQ(net_DcbPoolCreate(size, count, pool, nullptr, "test pool"), 0);
    }
};
