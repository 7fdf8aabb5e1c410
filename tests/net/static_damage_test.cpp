// Static objects take the server's damage routine, as the network's table
// hands it down, when they are made or listed in their cell.
#include <gtest/gtest.h>

#include "fixtures/simcalls.h"
#include "net/rules.h"
#include "sim/obj.h"
#include "sim/sim_fixture.h"
#include "sim/sim_state.h"
#include "world/pak.h"

namespace {

class StaticDamage : public SimEnv {
protected:
    void TablesSet() override { test_SimCallsSet(); }
};

TEST_F(StaticDamage, StaticCreationFillsTheRecord) {
    _PAK_HEADER model = {};
    model.baseHeight = 0x3000;
    sim_ServerLevel.obj.obj_PendingAngles = {0x2000123, 7, 9};
    sim_ServerLevel.obj.obj_PendingType = 42;
    ObjectRecord* first = obj_StaticCreate(0x100000, 0x200000, &model, 0x4205);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(sim_ServerLevel.obj.obj_Current, first);
    EXPECT_EQ(first->angles.heading, 0x123);  // kept to 25 bits
    EXPECT_EQ(first->angles.pitch, 0);
    EXPECT_EQ(first->angles.roll, 0);
    EXPECT_EQ(sim_ServerLevel.obj.obj_PendingAngles.heading, 0);
    EXPECT_EQ(sim_ServerLevel.obj.obj_PendingAngles.pitch, 0);
    EXPECT_EQ(sim_ServerLevel.obj.obj_PendingAngles.roll, 0);
    EXPECT_EQ(first->drawFlags, 0x05);
    EXPECT_EQ(first->flags, 0x42 | OBJ_FLAG_STATIC | OBJ_FLAG_UNLISTED);
    EXPECT_EQ(first->position.y, 0x3000u);  // flat ground plus the model's base
    EXPECT_EQ(first->model, &model);
    EXPECT_EQ(first->drawKind, OBJ_DRAW_OBJECT);
    EXPECT_EQ(first->hit, Server_StaticDamage);
    EXPECT_EQ(first->death, nullptr);
    EXPECT_EQ(first->hitPoints, 100);
    EXPECT_EQ(first->hitPointsMax, 100);
    EXPECT_EQ(first->targetClass, OBJ_TARGET_STRUCTURE);
    EXPECT_EQ(first->modelSlot, 42);
    EXPECT_EQ(first->category, 0);  // the lists are the caller's
    EXPECT_EQ(sim_ServerLevel.obj.obj_CategoryLists[0].count, 0);

    // A second object of the cell goes in front and links on to the first.
    ObjectRecord* second = obj_StaticCreate(0x1FFFFFF, 0, nullptr, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(heads[0], second);
    EXPECT_EQ(second->freeLink, first);
    EXPECT_EQ(second->hit, Server_StaticDamage);
    EXPECT_EQ(sim_ServerLevel.obj.obj_StaticCount, 2);
}

TEST_F(StaticDamage, CellListPushSetsTheDamageRoutineAndListsTheObject) {
    ObjectRecord o = {};
    o.position = {0x06000000, 0, 0x04000000};
    o.category = OBJ_CATEGORY_LANDING | OBJ_CATEGORY_01;
    obj_CellListPush(&o);
    EXPECT_EQ(heads[2 * 128 + 3], &o);
    EXPECT_EQ(o.hit, Server_StaticDamage);
    EXPECT_EQ(sim_ServerLevel.obj.obj_CategoryLists[0].count, 1);
    EXPECT_EQ(sim_ServerLevel.obj.obj_CategoryLists[3].count, 1);
}

}  // namespace
