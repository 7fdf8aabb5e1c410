// Flares and chaff: the drop's counter and pool checks, the decoy lists and
// the 200-frame life.
#include <gtest/gtest.h>

#include "sim/sim_state.h"
#include "target_fixture.h"
#include "world/dcbpool.h"
#include "world/objarray.h"

namespace {

// Each case gets a player record of its own. Both decoy lists are emptied in SetUp and TearDown,
// so records from another case are never walked.
class WeaponDecoy : public TargetEnv {
protected:
    // Its object is the drop's launcher, and its fields hold the flare and chaff stock.
    _PLAYER_DCB plane{};
    void SetUp() override {
        TargetEnv::SetUp();
        sim_Flight.weapon.weapon_FlareList = sim_Flight.weapon.weapon_ChaffList = nullptr;
        plane.object.position = FixWorldPos{kMid, kAlt, kMid};
    }
    void TearDown() override {
        sim_Flight.weapon.weapon_FlareList = sim_Flight.weapon.weapon_ChaffList = nullptr;
        TargetEnv::TearDown();
    }
};

}  // namespace

TEST_F(WeaponDecoy, DropsOnlyWithStockAndAPoolRecord) {
    // With no flares, the drop adds nothing to the list.
    plane.fields.flares = 0;
    weapon_DropFlare(&plane.object);
    EXPECT_EQ(sim_Flight.weapon.weapon_FlareList, nullptr);

    // The client's pool holds four records: the fifth drop finds none.
    plane.fields.flares = 10;
    plane.fields.chaff = 10;
    // Three flares and one chaff use the four pool records. Each drop takes one from its own
    // stock.
    for (int32_t i = 0; i < 3; i++) weapon_DropFlare(&plane.object);
    weapon_DropChaff(&plane.object);
    EXPECT_EQ(plane.fields.flares, 7);
    EXPECT_EQ(plane.fields.chaff, 9);
    // The pool is full, so the stock stays at 7.
    weapon_DropFlare(&plane.object);
    EXPECT_EQ(plane.fields.flares, 7) << "a full pool drops nothing";

    int32_t flares = 0;
    // The flare list is walked through typeNext.
    for (ObjectRecord* o = sim_Flight.weapon.weapon_FlareList; o; o = o->typeNext) {
        flares++;
        EXPECT_EQ(o->owner, &plane.object);
        // Each flare sits 0x6000 above and 0x10000 along -z from the plane, within 4.
        EXPECT_NEAR(o->position.y, kAlt + 0x6000, 4);   // above and behind
        EXPECT_NEAR(o->position.z, kMid - 0x10000, 4);
    }
    EXPECT_EQ(flares, 3);
    ASSERT_NE(sim_Flight.weapon.weapon_ChaffList, nullptr);
    EXPECT_EQ(sim_Flight.weapon.weapon_ChaffList->typeNext, nullptr);
}

TEST_F(WeaponDecoy, LivesTwoHundredFramesThenLeavesItsList) {
    // With a null owner, FlareCreate places the flare from the launch record's position.
    sim_Flight.weapon_fly.weapon_LaunchRecord.position = FixVec3{static_cast<int32_t>(kMid), static_cast<int32_t>(kAlt), static_cast<int32_t>(kMid)};
    ObjectRecord* a = weapon_FlareCreate(nullptr);
    ObjectRecord* b = weapon_FlareCreate(nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The newest flare heads the list.
    EXPECT_EQ(sim_Flight.weapon.weapon_FlareList, b);
    // After 199 thinks the frame is 199 and no removal is pending. The 200th think marks a for
    // removal and unlinks it.
    for (int32_t i = 1; i < 200; i++) a->think(a);
    EXPECT_FALSE(a->pending & OBJECT_PENDING_REMOVAL);
    EXPECT_EQ(a->frame, 199);
    a->think(a);
    EXPECT_TRUE(a->pending & OBJECT_PENDING_REMOVAL);
    EXPECT_EQ(sim_Flight.weapon.weapon_FlareList, b);
    EXPECT_EQ(b->typeNext, nullptr);
    // After its own 200 thinks b leaves too, emptying the list.
    for (int32_t i = 0; i < 200; i++) b->think(b);
    EXPECT_EQ(sim_Flight.weapon.weapon_FlareList, nullptr);
}
