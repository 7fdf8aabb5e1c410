// Object records: static objects in the cell grid, the category lists,
// effects, removal and references, attitude by rates, fields by offset.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "sim/objmove.h"
#include "render/render.h"
#include "sim/flight.h"
#include "sim/sim_state.h"
#include "sim_fixture.h"
#include "world/pak.h"
#include "world/world_state.h"

namespace {

using ObjTest = SimEnv;

// Each cell spans 0x2000000 units on each axis of a 128 by 128 grid, and the index is cellZ × 128
// + cellX. For example, x 0x80000000 is 0x80000000 / 0x2000000, which is cell 64. Coordinates are
// unsigned, so 0xFFFFFFFF falls in cell 127. The new static becomes the head of its cell's list in
// `heads`.
TEST_F(ObjTest, StaticObjectsLandInTheCellOfTheirPosition) {
    struct Case {
        uint32_t x, z;
        uint32_t cellX, cellZ;
    } cases[] = {
        {0x01FFFFFF, 0x02000000, 0, 1},
        {0, 0, 0, 0},
        {0x02000000, 0x01FFFFFF, 1, 0},
        {0xFFFFFFFF, 0xFFFFFFFF, 127, 127},  // no sign: the top of the range is the last cell
        {0x80000000, 0x7FFFFFFF, 64, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.x << "," << c.z);
        ObjectRecord* r = obj_StaticCreate(c.x, c.z, nullptr, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(obj_CellIndex(c.x, c.z), c.cellZ * 128 + c.cellX);
        EXPECT_EQ(heads[c.cellZ * 128 + c.cellX], r);
        EXPECT_EQ(r->position.x, c.x);
        EXPECT_EQ(r->position.z, c.z);
    }
}

// The pool obj_StaticCreate draws from depends on hosting, sharedProcess and the client static
// array. A single-player process uses the server's statics and lists the record on the client
// chain. A dedicated server has no client array and lists nothing. A remote client draws from and
// lists in its own pool.
TEST_F(ObjTest, StaticPoolFollowsTheHalvesThisProcessRuns) {
    DcbPool clientOwn = {};
    MakePool(&clientOwn, sizeof(_STATIC_DCB), 2);
    struct Case {
        const char* name;
        int32_t hosting, shared;
        DcbPool* clientStatics;
        DcbPool* expected;
        int32_t listed;   // on the client's static list
    } cases[] = {
        {"single player", 1, 1, &world_ServerLevel.objarray.level_ServerArrays.statics, &world_ServerLevel.objarray.level_ServerArrays.statics, 1},
        {"dedicated server", 1, 0, nullptr, &world_ServerLevel.objarray.level_ServerArrays.statics, 0},
        {"remote client", 0, 0, &clientOwn, &clientOwn, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resetting the lists before each case starts the static count at 0, so statics[0] is the
        // record just made.
        obj_ListsReset();
        world_Process.level.level_GameMode.hosting = c.hosting;
        world_Process.level.level_GameMode.sharedProcess = c.shared;
        world_ClientLevel.objarray.level_ClientStaticArray = c.clientStatics;
        ObjectRecord* r = obj_StaticCreate(0, 0, nullptr, 0);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->pool, c.expected);
        EXPECT_EQ(sim_ClientLevel.obj_chain.staticCount, c.listed);
        if (c.listed) {
            EXPECT_EQ(sim_ClientLevel.obj_chain.statics[0], r);
        }
    }
}

// The server static pool gives out eight records here, and the ninth request returns null. Cell 2
// of x 0x4000000 stays empty, cell 0 still heads with the eighth record, and both counts stay at
// 8.
TEST_F(ObjTest, EmptyStaticPoolCreatesNothing) {
    for (int i = 0; i < 8; i++) ASSERT_NE(obj_StaticCreate(0, 0, nullptr, 0), nullptr);
    ObjectRecord* last = sim_ServerLevel.obj.obj_Current;
    sim_ServerLevel.obj.obj_PendingType = 5;
    EXPECT_EQ(obj_StaticCreate(0x4000000, 0, nullptr, 0), nullptr);
    EXPECT_EQ(heads[2], nullptr);
    EXPECT_EQ(heads[0], last);
    EXPECT_EQ(sim_ServerLevel.obj.obj_StaticCount, 8);
    EXPECT_EQ(sim_ClientLevel.obj_chain.staticCount, 8);
}

// The list capacities are 128, 128, 64, 256, 128 and 128. Extra adds are dropped rather than
// replacing entries, so the last stored item is the object at index capacity − 1. Category 0x04 is
// listed only when player targets are enabled and the object is of alliance A. A process that does
// not host lists nothing at all.
TEST_F(ObjTest, CategoryListsKeepTheirCapacities) {
    std::vector<ObjectRecord> objects(300);
    struct Case {
        const char* name;
        uint8_t category, flags;
        int32_t targetsEnabled, hosting;
        int32_t list, expected;
    } cases[] = {
        {"flag 0x01", 0x01, 0, 1, 1, 0, 128},
        {"player targets", 0x04, OBJ_FLAG_ALLIANCE_A, 1, 1, 1, 128},
        {"player targets off", 0x04, OBJ_FLAG_ALLIANCE_A, 0, 1, 1, 0},
        {"not of the player's alliance", 0x04, OBJ_FLAG_ALLIANCE_B, 1, 1, 1, 0},
        {"flag 0x10", 0x10, 0, 1, 1, 2, 64},
        {"landing places", 0x08, 0, 1, 1, 3, 256},
        {"flag 0x20", 0x20, 0, 1, 1, 4, 128},
        {"flag 0x40", 0x40, 0, 1, 1, 5, 128},
        {"a pure client lists nothing", 0x01, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        obj_ListsReset();
        sim_ServerLevel.obj.obj_PlayerTargetsEnabled = c.targetsEnabled;
        world_Process.level.level_GameMode.hosting = c.hosting;
        for (ObjectRecord& o : objects) {
            // Every record is reset per case, so no flags or category from the previous case leak
            // into it.
            o = ObjectRecord{};
            o.category = c.category;
            o.flags = c.flags;
        }
        // Adding 257 objects is one more than the largest capacity of 256, so every list is pushed
        // past its limit.
        for (int32_t i = 0; i < 257; i++) obj_CategoryListsAdd(&objects[i]);
        const ObjCategoryList& list = sim_ServerLevel.obj.obj_CategoryLists[c.list];
        EXPECT_EQ(list.count, c.expected);
        if (c.expected) {
            EXPECT_EQ(list.items[c.expected - 1], &objects[c.expected - 1]);
        }
        for (int32_t l = 0; l < OBJ_CATEGORY_LISTS; l++)
            if (l != c.list) {
                EXPECT_EQ(sim_ServerLevel.obj.obj_CategoryLists[l].count, 0) << "list " << l;
            }
    }
}

// obj_ReferenceAdd registers the address of a pointer variable. Removing an object nulls every
// registered variable that names it and leaves the others alone. Removing with no replacement
// queues one SIM_VIEW_OBJECT_REMOVED request and leaves `viewed` unchanged. The record is marked
// for pending removal rather than freed.
TEST_F(ObjTest, RemovingTheWatchedObjectSwitchesOrRewiresTheView) {
    ObjectRecord* watched = obj_StaticCreate(0, 0, nullptr, 0);
    ObjectRecord* other = obj_StaticCreate(0, 0, nullptr, 0);
    ObjectRecord* replacement = obj_StaticCreate(0, 0, nullptr, 0);
    ObjectRecord* target = watched;
    ObjectRecord* owner = watched;
    ObjectRecord* unrelated = other;
    ASSERT_EQ(obj_ReferenceAdd(&target), 0);
    ASSERT_EQ(obj_ReferenceAdd(&owner), 0);
    ASSERT_EQ(obj_ReferenceAdd(&unrelated), 0);
    ASSERT_EQ(obj_ReferenceAdd(&target), 0);  // once in the table

    // The view is told of the object it follows going (it falls back to
    // its default mode, view_ObjectRemoved), and still names it until then.
    sim_ClientLevel.viewreq.viewreq_State.viewed = watched;
    obj_Remove(watched, nullptr);
    ASSERT_EQ(sim_ClientLevel.viewreq.viewreq_State.count, 1);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.items[0].kind, SIM_VIEW_OBJECT_REMOVED);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.items[0].object, watched);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.items[0].other, nullptr);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.viewed, watched);
    EXPECT_EQ(target, nullptr);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(unrelated, other);
    EXPECT_TRUE(watched->pending & OBJECT_PENDING_REMOVAL);

    // With one, the view and every reference follow it; the target camera
    // is told too, an object no view watches is not.
    viewreq_Clear();
    sim_ClientLevel.viewreq.viewreq_State.viewed = other;
    sim_ClientLevel.viewreq.viewreq_State.targetViewed = other;
    target = owner = other;
    // With a replacement, both viewed and targetViewed move to it, and the single request names it
    // as `other`. Every registered variable, including `unrelated`, which named `other`, now
    // points at the replacement.
    obj_Remove(other, replacement);
    ASSERT_EQ(sim_ClientLevel.viewreq.viewreq_State.count, 1);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.items[0].other, replacement);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.viewed, replacement);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.targetViewed, replacement);
    // Removing an object that no view watches adds no request, so the count stays 1.
    obj_Remove(obj_StaticCreate(0, 0, nullptr, 0), replacement);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.count, 1);
    EXPECT_EQ(target, replacement);
    EXPECT_EQ(owner, replacement);
    EXPECT_EQ(unrelated, replacement);
}

// Once OBJ_REFERENCE_SLOTS variables are held, one more is refused with -1. A null address is
// refused the same way.
TEST_F(ObjTest, ReferenceTableRefusesWhenFull) {
    std::vector<ObjectRecord*> variables(OBJ_REFERENCE_SLOTS + 1);
    for (int32_t i = 0; i < OBJ_REFERENCE_SLOTS; i++) ASSERT_EQ(obj_ReferenceAdd(&variables[i]), 0);
    EXPECT_EQ(obj_ReferenceAdd(&variables[OBJ_REFERENCE_SLOTS]), -1);
    EXPECT_EQ(obj_ReferenceAdd(nullptr), -1);
}

// Freeing the same record twice queues it on pendingRemove only once. The flush therefore returns
// exactly one record to the free count.
TEST_F(ObjTest, FreeingTwiceQueuesOnce) {
    DcbPool& pool = world_ServerLevel.objarray.level_ServerArrays.statics;
    ObjectRecord* r = obj_StaticCreate(0, 0, nullptr, 0);
    ASSERT_NE(r, nullptr);
    const int32_t freeBefore = net_DcbPoolFreeCount(&pool);
    obj_Free(r);
    obj_Free(r);
    int32_t queued = 0;
    for (ObjectRecord* q = pool.pendingRemove; q; q = q->pendingLink) queued++;
    EXPECT_EQ(queued, 1);
    net_DcbPoolFlushRemovals(&pool, nullptr);
    EXPECT_EQ(net_DcbPoolFreeCount(&pool), freeBefore + 1);
}

// A moving effect copies position, velocity and angles from its source, and sets speed 0x30000,
// frameCounter 450, its model slot and both routines. It comes from the client's common pool and
// waits on pendingAdd. A fixed effect comes from the special pool with zero velocity and angles. A
// null source yields null.
TEST_F(ObjTest, EffectsStartFromTheirSource) {
    ObjectRecord source = {};
    source.position = {10, 20, 30};
    source.velocity = {1, 2, 3};
    source.angles = {4, 5, 6};
    ObjectRecord* moving = fx_EffectSpawnMoving(7, &source);
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->pool, &world_ClientLevel.objarray.level_ClientArrays.common);
    EXPECT_EQ(moving->position.y, 20u);
    EXPECT_EQ(moving->velocity.z, 3);
    EXPECT_EQ(moving->angles.roll, 6);
    EXPECT_EQ(moving->speed, 0x30000);
    EXPECT_EQ(moving->frameCounter, 450);
    EXPECT_EQ(moving->modelSlot, 7);
    EXPECT_EQ(moving->think, fx_EffectThink);
    EXPECT_EQ(moving->secondPass, fx_EffectGroundTest);
    EXPECT_EQ(moving->drawKind, OBJ_DRAW_OBJECT);
    EXPECT_EQ(world_ClientLevel.objarray.level_ClientArrays.common.pendingAdd, moving);  // joins the active list at the flush

    const FixWorldPos at = {100, 200, 300};
    ObjectRecord* still = fx_EffectSpawnAtObject(2, &at);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->pool, &world_ClientLevel.objarray.level_ClientArrays.special);
    EXPECT_EQ(still->position.z, 300u);
    EXPECT_EQ(still->velocity.x, 0);
    EXPECT_EQ(still->angles.heading, 0);
    // The second effect pool holds one record: the next spawn gets none.
    EXPECT_EQ(fx_EffectSpawnAtObject(2, &at), nullptr);
    EXPECT_EQ(fx_EffectSpawnMoving(1, nullptr), nullptr);
}

// The record is freed, and additions are flushed before removals to return it to the free list.
// Other free records may come first, so up to four takes are made to get it back. On reuse, every
// field is zero again apart from the pool, and its serial is odd.
TEST_F(ObjTest, ReusedRecordsKeepNothingOfTheirLastObject) {
    const FixWorldPos first = {0, 0, 0};
    ObjectRecord* r = fx_EffectTake(3, &first);
    ASSERT_NE(r, nullptr);
    r->category = 0x7F;
    r->target = r;
    r->hitPoints = -5;
    obj_Free(r);
    net_DcbPoolFlushAdditions(&world_ClientLevel.objarray.level_ClientArrays.common, nullptr);
    net_DcbPoolFlushRemovals(&world_ClientLevel.objarray.level_ClientArrays.common, nullptr);
    const FixWorldPos at = {1, 2, 3};
    ObjectRecord* again = nullptr;
    for (int i = 0; i < 4 && again != r; i++) again = fx_EffectTake(3, &at);
    ASSERT_EQ(again, r);
    EXPECT_EQ(r->category, 0);
    EXPECT_EQ(r->target, nullptr);
    EXPECT_EQ(r->hitPoints, 0);
    EXPECT_EQ(r->pool, &world_ClientLevel.objarray.level_ClientArrays.common);
    EXPECT_EQ(r->serial % 2, 1u);
}

// Angles within a few units of a 25-bit turn.
void ExpectAngle(int32_t actual, int32_t expected) {
    // The subtraction is done unsigned so it cannot overflow a signed value. The left shift by 7
    // followed by the arithmetic right shift by 7 sign-extends the low 25 bits, so the difference
    // wraps at one turn. For example, actual 0x1FFFFFF against expected 0 gives d = −1.
    int32_t d = (int32_t)(((uint32_t)actual - (uint32_t)expected) << 7) >> 7;
    EXPECT_LE(std::abs(d), 0x400) << std::hex << actual << " vs " << expected;
}

// One call adds each rate to its angle, wrapping on the 25-bit turn. For example, heading
// 0x1F00000 plus a rate of 0x200000 is 0x2100000, which wraps to 0x100000.
TEST_F(ObjTest, AngularRatesTurnTheAttitude) {
    struct Case {
        FixAngles attitude, rates, expected;
    } cases[] = {
        {{0, 0, 0}, {0x100000, 0, 0}, {0x100000, 0, 0}},
        {{0x400000, 0, 0}, {0x100000, 0, 0}, {0x500000, 0, 0}},
        {{0x1F00000, 0, 0}, {0x200000, 0, 0}, {0x100000, 0, 0}},  // wraps past a turn
        {{0, 0, 0}, {0, 0x80000, 0}, {0, 0x80000, 0}},
        {{0, 0, 0}, {0, 0, 0x40000}, {0, 0, 0x40000}},
        {{0x600000, 0x100000, 0}, {0, 0, 0}, {0x600000, 0x100000, 0}},  // no rates: untouched
    };
    for (const Case& c : cases) {
        ObjectRecord o = {};
        o.angles = c.attitude;
        o.rates = c.rates;
        obj_ApplyAngularRates(&o);
        ExpectAngle(o.angles.heading, c.expected.heading);
        ExpectAngle(o.angles.pitch, c.expected.pitch);
        ExpectAngle(o.angles.roll, c.expected.roll);
    }
}

// The length of the velocity becomes the speed, and the velocity is replaced by its unit direction
// with 0x10000 as 1. For example, (3000, 4000, 0) gives a speed of 5000 and a direction of 0.6 and
// 0.8, which is 0x9999 and 0xCCCC. Zero velocity stays zero. Components of 0x40000000 square past
// 32 bits, yet the expected length is 0x40000000 × √2.
TEST_F(ObjTest, SpeedFromVelocityIsTheExactLength) {
    struct Case {
        FixVec3 velocity;
        int32_t speed;
        FixVec3 direction;
    } cases[] = {
        {{3000, 4000, 0}, 5000, {0x9999, 0xCCCC, 0}},
        {{0, 0, -700}, 700, {0, 0, -0x10000}},
        {{0, 0, 0}, 0, {0, 0, 0}},
        {{0x40000000, 0x40000000, 0}, 0x5A827999, {0xB505, 0xB505, 0}},  // no overflow
    };
    for (const Case& c : cases) {
        ObjectRecord o = {};
        o.velocity = c.velocity;
        flight_SpeedFromVelocity(&o);
        EXPECT_NEAR(o.speed, c.speed, 1);
        EXPECT_NEAR(o.velocity.x, c.direction.x, 2);
        EXPECT_NEAR(o.velocity.y, c.direction.y, 2);
        EXPECT_NEAR(o.velocity.z, c.direction.z, 2);
    }
}

}  // namespace
