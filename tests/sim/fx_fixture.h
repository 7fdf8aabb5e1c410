// The client's effect pools and a model of a few frames for the effect
// tests, and the player's aircraft in the air for the ejection's.
#pragma once
#include <gtest/gtest.h>

#include "base/math.h"
#include "render/frame_hooks.h"
#include "render/fx.h"
#include "render/view.h"
#include "sim/eject.h"
#include "sim/fx.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/viewreq.h"
#include "sim_fixture.h"
#include "world/level.h"
#include "world/pak.h"
#include "world/plane_fields.h"
#include "world/world_state.h"

// Model slot that SetUp points every listed effect type at, so each effect in these cases loads
// the fixture's one model.
constexpr int32_t kFxSlot = 40;

// Shared base for the effect cases. It rebuilds the client's record pools, hangs a single model on
// kFxSlot whose frame count Frames sets, puts the camera at a fixed spot and resets the random
// source, so spawn counts and positions repeat from case to case.
class FxTest : public SimEnv {
protected:
    // Member model that slot kFxSlot points at; Frames writes its frame count into word68.
    _PAK_HEADER model{};

    void SetUp() override {
        SimEnv::SetUp();
        // Room in the small heap for the loaded-model list.
        ASSERT_EQ(test_HeapsFresh(0x800000, 0x10000, 0x10000, TEST_HEAP1), 0);
        // Empty the loaded-model list so nothing from an earlier case is still listed.
        world_Flight.pak.pak_List = PakList{};
        // 300 common records and 4 special ones by default; a case that passes 0 for the special
        // pool leaves no record for the ejecting pilot.
        Pools(300, 4);
        world_Flight.level.level_Models.pak[kFxSlot] = &model;
        // Every effect type named here resolves to the same slot, and so to the same model.
        for (int32_t* t : {&sim_Process.fx.fx_TypeSmallExplosion, &sim_Process.fx.fx_TypeFlak, &sim_Process.fx.fx_TypeGroundBurst, &sim_Process.fx.fx_TypeDebris, &sim_Process.fx.fx_TypeFragment,
                           &sim_Process.fx.fx_TypeSmoke, &sim_Process.fx.fx_TypeKillSprite, &sim_Process.fx.fx_TypeSeat, &sim_Process.fx.fx_TypeNearby})
            *t = kFxSlot;
        // Four frames unless a case asks otherwise.
        Frames(4);
        view_State.position = FixWorldPos{0x10000000, 0x400000, 0x10000000};
        // Restart the random sequence so effects that pick counts or offsets at random make the
        // same choices each run.
        math_RandomReset();
    }
    void TearDown() override {
        // The slot holds the address of a member model, so it is cleared before the fixture goes
        // away.
        world_Flight.level.level_Models.pak[kFxSlot] = nullptr;
        frame_hooks_Process = {};
        SimEnv::TearDown();
    }
    // Replaces both client pools with fresh ones whose records are each the size of a _COMMON_DCB;
    // calling it mid-case drops all earlier records, so counts taken afterwards start from zero.
    void Pools(uint32_t common, uint32_t special) {
        world_ClientLevel.objarray.level_ClientArrays = LevelClientArrays{};
        MakePool(&world_ClientLevel.objarray.level_ClientArrays.common, sizeof(_COMMON_DCB), common);
        MakePool(&world_ClientLevel.objarray.level_ClientArrays.special, sizeof(_COMMON_DCB), special);
    }
    // The frame count sits in the upper 16 bits: Frames(4) stores 0x40000.
    void Frames(int32_t f) { model.word68 = (uint32_t)f << 16; }
    // Records are not freed at once but flagged for removal, so the cases step an effect until
    // this flag shows.
    static bool Removed(const ObjectRecord* o) { return (o->pending & OBJECT_PENDING_REMOVAL) != 0; }
    // Records in use are the pool's size less its free ones.
    static int32_t Taken(const DcbPool* pool) { return (int32_t)pool->count - net_DcbPoolFreeCount(pool); }
};

// Adds an airborne player aircraft for the ejection cases and clears view requests and any
// asked-for screen both before and after each case.
class EjectTest : public FxTest {
protected:
    ObjectRecord aircraft{};
    void SetUp() override {
        FxTest::SetUp();
        viewreq_Clear();
        // No screen asked for, whatever a case before this one left.
        sim_Flight.plane_player.plane_FrameAsk.screen = 0;
        // Well above the ground so the ejection has height to fall through.
        aircraft.position = FixWorldPos{0x10000000, 0x4000000, 0x10000000};
        aircraft.flags = OBJ_FLAG_PLAYER;
        // view_EjectStart does nothing for an aircraft on the ground, so this must be 0 for the
        // sequence to start.
        plane_PlayerFields(&aircraft)->onGround = 0;
    }
    void TearDown() override {
        viewreq_Clear();
        sim_Flight.plane_player.plane_FrameAsk.screen = 0;
        // The pilot record lived in pools the next case rebuilds, so the pointer to it is dropped.
        sim_ClientLevel.eject.view_EjectPilot = nullptr;
        FxTest::TearDown();
    }
};

