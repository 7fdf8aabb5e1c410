// Object queries: geometry, the type list, the searches and their tie rule,
// the target candidates and their cycling, the target keys and the labels.
#include <gtest/gtest.h>

#include "base/filetable.h"
#include "base/mem.h"
#include "sim/sim_state.h"
#include "world/level.h"
#include "target_fixture.h"
#include "mkdata.h"
#include "world/pak.h"
#include "world/world_state.h"

using TargetQuery = TargetEnv;

// Each expected value below is traced through obj_Bearing and its neighbours. A position measured
// against itself gives zero angles but a distance of 1, never 0.
TEST_F(TargetQuery, GeometryOfPositions) {
    const FixWorldPos a{kMid, kAlt, kMid};
    EXPECT_EQ(obj_Bearing(&a, &a), 0);
    EXPECT_EQ(obj_BearingHalfScale(&a, &a), 0);
    EXPECT_EQ(obj_Elevation(&a, &a), 0);
    EXPECT_EQ(obj_ElevationReverse(&a, &a), 0);
    EXPECT_EQ(obj_PosDistance(&a, &a), 1);
    // Offsets are taken from a. The cases put +z at bearing 0, +x at 0x800000 and -z at 0x1000000,
    // so a full turn is 0x2000000. The 45-degree climb is 0x400000. Its expected distance of
    // 0x15000 is below the true hypotenuse of about 0x16A0A, so obj_PosDistance is pinned to an
    // approximation.
    struct Case {
        int32_t dx, dy, dz;
        int32_t bearing, elevation, distance;
    } cases[] = {
        {0, 0, 0x10000, 0, 0, 0x10000},
        {0x10000, 0, 0, 0x800000, 0, 0x10000},
        {0, 0, -0x10000, 0x1000000, 0, 0x10000},
        {0, 0x10000, 0x10000, 0, 0x400000, 0x10000 + 0x5000},
        // Across the world's wrap the short way round counts.
        {-0x10000, 0, 0, 0x1800000, 0, 0x10000},
    };
    for (const Case& c : cases) {
        // Negative offsets wrap through the uint32_t cast. For example, dx = -0x10000 gives kMid -
        // 0x10000.
        const FixWorldPos b{kMid + static_cast<uint32_t>(c.dx), kAlt + static_cast<uint32_t>(c.dy),
                            kMid + static_cast<uint32_t>(c.dz)};
        EXPECT_EQ(obj_Bearing(&a, &b), c.bearing) << c.dx << "," << c.dz;
        EXPECT_EQ(obj_BearingHalfScale(&a, &b), c.bearing);
        // Elevation is only checked to within 0x1000.
        EXPECT_NEAR(obj_Elevation(&a, &b), c.elevation, 0x1000);
        EXPECT_EQ(obj_PosDistance(&a, &b), c.distance);
    }
    // Far apart in all three: no overflow of the approximate or exact length.
    ObjectRecord* far = Make(0x7FFF0000, 0x7FFF0000, 0x7FFF0000);
    // far lies 0x7FFF0000 away on every axis. Both distance forms must stay positive instead of
    // overflowing.
    EXPECT_GT(obj_Distance(player, far), 0);
    EXPECT_EQ(obj_DistanceExactHalf(player, player), 0);
    // 0x3FFF0000 << 16 is half of one axis' separation scaled by 2^16. The three-axis length must
    // exceed it, which needs the int64_t result.
    EXPECT_GT(obj_DistanceExactHalf(player, far), static_cast<int64_t>(0x3FFF0000) << 16);
}

TEST_F(TargetQuery, TypeListNeverListsFlaggedObjects) {
    ObjectRecord* a = Aircraft(0, 0, 0x100000);
    ObjectRecord* b = Make(0, 0, 0x200000);
    b->flags = OBJ_FLAG_UNLISTED;
    // Pushing an object flagged OBJ_FLAG_UNLISTED leaves the count at 1 and a at the head.
    obj_TypeListPush(b);
    EXPECT_EQ(sim_ServerLevel.obj_query.obj_TypeList.count, 1);
    EXPECT_EQ(sim_ServerLevel.obj_query.obj_TypeList.head, a);
    // Unlinking b, which was never listed, and unlinking a twice must leave an empty list with
    // head and tail both null.
    obj_TypeListUnlink(b);
    obj_TypeListUnlink(a);
    obj_TypeListUnlink(a);
    EXPECT_EQ(sim_ServerLevel.obj_query.obj_TypeList.count, 0);
    EXPECT_EQ(sim_ServerLevel.obj_query.obj_TypeList.head, nullptr);
    EXPECT_EQ(sim_ServerLevel.obj_query.obj_TypeList.tail, nullptr);
}

TEST_F(TargetQuery, TiesKeepListOrderAndTheFilterHolds) {
    // Both aircraft are 0x100000 away. first is returned only because it was appended first.
    ObjectRecord* first = Aircraft(0x100000, 0, 0);
    ObjectRecord* second = Aircraft(-0x100000, 0, 0);
    int32_t d = 0;
    EXPECT_EQ(obj_FindNearest(player, 1, 1, 0x10000000, &d), first);
    EXPECT_EQ(d, 0x100000);
    // Dead, of another class or in another state, or beyond the bound:
    // none. The air search (1/1) wants an airborne aircraft; its category
    // flags play no part.
    first->hitPoints = 0;
    // Only the category changes here, and second is still found. So category plays no part in the
    // 1/1 search.
    second->category = 0;
    EXPECT_EQ(obj_FindNearest(player, 1, 1, 0x10000000, nullptr), second);
    EXPECT_EQ(obj_FindNearest(player, 2, 1, 0x10000000, nullptr), nullptr);
    EXPECT_EQ(obj_FindNearest(player, 1, 4, 0x10000000, nullptr), nullptr);
    // second is exactly 0x100000 away, and a bound of 0x100000 finds nothing. An object at the
    // bound is therefore excluded.
    EXPECT_EQ(obj_FindNearest(player, 1, 1, 0x100000, nullptr), nullptr);
    second->stateFlags = OBJ_STATE_WAITING;
    EXPECT_EQ(obj_FindNearest(player, 1, 1, 0x10000000, nullptr), nullptr) << "parked";
    // With the third argument at 2, the parked aircraft is found again.
    EXPECT_EQ(obj_FindNearest(player, 1, 2, 0x10000000, nullptr), second);
    second->stateFlags = OBJ_STATE_AIRBORNE;
    // A searcher that is no player sees only its side, never alliance A.
    ObjectRecord* unit = Make(0, 0, 0);
    second->side = 2;
    EXPECT_EQ(obj_FindNearest(unit, 1, 1, 0x10000000, nullptr), second);
    // A weapon never finds its own launcher.
    ObjectRecord* missile = Make(0, 0, 0x80000);
    // The missile is not in the type list. Only second can be found, and it is skipped while
    // second is the missile's owner.
    missile->owner = second;
    EXPECT_EQ(obj_FindNearest(missile, 1, 0xFF, 0x10000000, nullptr), nullptr);
    missile->owner = player;
    EXPECT_EQ(obj_FindNearest(missile, 1, 0xFF, 0x10000000, nullptr), second);
    // Once second carries OBJ_FLAG_ALLIANCE_A, the non-player unit no longer finds it.
    second->flags = OBJ_FLAG_ALLIANCE_A;
    EXPECT_EQ(obj_FindNearest(unit, 1, 1, 0x10000000, nullptr), nullptr);
}

TEST_F(TargetQuery, LineOfSightOverAHill) {
    // The y offset puts this aircraft 0x100 above the ground, 0x4000000 ahead.
    ObjectRecord* behind = Aircraft(0, -static_cast<int32_t>(kAlt) + 0x100, 0x4000000);
    EXPECT_EQ(obj_LineOfSight(player, &behind->position), 1);  // flat ground
    EXPECT_EQ(obj_LineOfSight(player, &player->position), 1);  // no steps
    // Below the ground: blocked.
    FixWorldPos under = player->position;
    under.y = 0;
    under.z += 0x100000;
    // The array is static because world state keeps the pointer after this case ends.
    static uint8_t heights[TERRAIN_SIZE * TERRAIN_SIZE];
    memset(heights, 0xFF, sizeof heights);
    world_Process.terrain.depth_Level.heightMap = heights;
    ASSERT_GT(terrain_HeightBilinear(&under), 0);
    EXPECT_EQ(obj_LineOfSight(player, &under), 0);
}

TEST_F(TargetQuery, CandidatesAtMostEightNearestFirstAndCycling) {
    std::vector<ObjectRecord*> ahead;
    // Aircraft are appended farthest first: ahead[0] sits at 0xA00000 and ahead[9] at 0x100000.
    // Nearest-first candidates therefore show sorting, not list order.
    for (int32_t i = 9; i >= 0; i--) ahead.push_back(Aircraft(0, 0, 0x100000 * (i + 1)));
    Aircraft(0, 0, -0x100000);  // behind: outside the cone
    // Ten aircraft are ahead, but only eight are kept. The one behind falls outside the cone.
    EXPECT_EQ(obj_BuildCandidates(player, 1, 1), 8);
    for (int32_t i = 0; i < 8; i++) EXPECT_EQ(sim_ServerLevel.obj_target.obj_Candidates[i], ahead[9 - i]) << i;
    // Building the candidates also makes the nearest one the target.
    EXPECT_EQ(player->target, sim_ServerLevel.obj_target.obj_Candidates[0]);

    // Stepping next from the last candidate wraps to the first, and prev wraps back.
    player->target = sim_ServerLevel.obj_target.obj_Candidates[7];
    obj_TargetNext(player);
    EXPECT_EQ(player->target, sim_ServerLevel.obj_target.obj_Candidates[0]);
    obj_TargetPrev(player);
    EXPECT_EQ(player->target, sim_ServerLevel.obj_target.obj_Candidates[7]);
    // ahead[0] is the farthest, tenth object, so it is not among the eight.
    player->target = ahead[0];  // never listed: next gives the first
    obj_TargetNext(player);
    EXPECT_EQ(player->target, sim_ServerLevel.obj_target.obj_Candidates[0]);

    // Removal shifts the later entries down. ahead[8] moves to slot 0 and the count drops to 7.
    obj_TargetCandidateRemove(sim_ServerLevel.obj_target.obj_Candidates[0]);
    EXPECT_EQ(sim_ServerLevel.obj_target.obj_CandidateCount, 7);
    EXPECT_EQ(obj_CandidateIndex(ahead[9]), -1);
    EXPECT_EQ(sim_ServerLevel.obj_target.obj_Candidates[0], ahead[8]);

    // With no candidates, next clears the target.
    sim_ServerLevel.obj_target.obj_CandidateCount = 0;
    obj_TargetNext(player);
    EXPECT_EQ(player->target, nullptr);
}

TEST_F(TargetQuery, DegradedSearchSkipsConeAndSight) {
    ObjectRecord* behind = Aircraft(0, 0, -0x100000);
    EXPECT_EQ(obj_BuildCandidates(player, 1, 1), 0);
    // With the OBJ_SYS_DEGRADED_SEARCH slot set, the same search lists the aircraft behind.
    sim_Flight.plane_player.plane_SystemsDamage[OBJ_SYS_DEGRADED_SEARCH] = 1;
    EXPECT_EQ(obj_BuildCandidates(player, 1, 1), 1);
    EXPECT_EQ(sim_ServerLevel.obj_target.obj_Candidates[0], behind);
}

TEST_F(TargetQuery, ConeCyclingWrapsAndBoresightPicksTheNose) {
    // a is 0x40000 off the nose and nearer. b is dead ahead on the nose axis.
    ObjectRecord* a = Aircraft(0x40000, 0, 0x400000);
    ObjectRecord* b = Aircraft(0, 0, 0x800000);
    Aircraft(0, 0, -0x400000);  // behind
    EXPECT_EQ(obj_ConeTargetNext(player, 1, 1), a);
    player->target = a;
    EXPECT_EQ(obj_ConeTargetNext(player, 1, 1), b);
    player->target = b;
    // With only two aircraft in the cone, next from b wraps back to a, and prev from b also gives
    // a.
    EXPECT_EQ(obj_ConeTargetNext(player, 1, 1), a);
    EXPECT_EQ(obj_ConeTargetPrev(player, 1, 1), a);
    // The boresight pick is b on the nose, even though a is nearer.
    EXPECT_EQ(obj_BestInBoresight(player, 1, 1), b);
}

TEST_F(TargetQuery, TargetKeysStepThroughCandidates) {
    ObjectRecord* near = Aircraft(0, 0, 0x100000);
    ObjectRecord* far = Aircraft(0, 0, 0x200000);
    // These two fields are set before the key calls. The test depends on these values.
    plane_PlayerFields(player)->gear = 64;
    plane_PlayerFields(player)->lockMode = 0;
    const int32_t cues = sim_ServerLevel.obj_target.plane_TargetCues;
    // Key 0x25 builds the candidates, returns 1 and targets the nearer aircraft.
    EXPECT_EQ(plane_TargetKey(player, 0x25), 1);
    EXPECT_EQ(sim_ServerLevel.obj_target.obj_CandidateCount, 2);
    EXPECT_EQ(player->target, near);
    // Key 0x23 steps forward and wraps. Key 0x24 steps back.
    plane_TargetKey(player, 0x23);
    EXPECT_EQ(player->target, far);
    plane_TargetKey(player, 0x23);
    EXPECT_EQ(player->target, near);
    plane_TargetKey(player, 0x24);
    EXPECT_EQ(player->target, far);
    // Each of the four handled key presses adds one cue.
    EXPECT_EQ(sim_ServerLevel.obj_target.plane_TargetCues, cues + 4);
    // Key 0x29 returns 0.
    EXPECT_EQ(plane_TargetKey(player, 0x29), 0);
}

TEST_F(TargetQuery, TargetFromThePlayerTargetList) {
    ObjectRecord* o = Make(0, 0, 0x100000);
    o->category = OBJ_CATEGORY_PLAYER_TARGET;
    o->flags = OBJ_FLAG_ALLIANCE_A;
    // Before o is added to the category lists, there is nothing to target.
    plane_TargetFromList(player);
    EXPECT_EQ(player->target, nullptr);
    obj_CategoryListsAdd(o);
    // The index is 5 while the list holds one entry. After the call o is chosen and the index
    // reads 0.
    sim_ServerLevel.obj_target.plane_TargetListIndex = 5;
    plane_TargetFromList(player);
    EXPECT_EQ(player->target, o);
    EXPECT_EQ(sim_ServerLevel.obj_target.plane_TargetListIndex, 0);
}

TEST_F(TargetQuery, RemovedObjectLeavesEveryList) {
    Current("JDAM");
    ObjectRecord* o = Aircraft(0, 0, 0x100000);
    ObjectRecord* other = Aircraft(0, 0, 0x200000);
    other->target = o;
    // The build makes o, the nearer aircraft, the player's target.
    obj_BuildCandidates(player, 1, 1);
    ASSERT_EQ(player->target, o);
    weapon_TargetListAdd(o);
    ASSERT_EQ(sim_Flight.weapon_seek.weapon_TargetCount, 1);
    // The removal must reach every holder: the type list, the candidates, the weapon target list,
    // other's target, and the player's target registered by the fixture through obj_ReferenceAdd.
    obj_Remove(o, nullptr);
    EXPECT_EQ(sim_ServerLevel.obj_query.obj_TypeList.count, 1);
    EXPECT_EQ(obj_CandidateIndex(o), -1);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetCount, 0);
    EXPECT_EQ(other->target, nullptr);
    EXPECT_EQ(player->target, nullptr);
}

// The detection range is set by the player's target searches; the AI's
// searches run before any of them and must still see.
TEST_F(TargetQuery, DetectionSearchNeedsNoEarlierPlayerSearch) {
    ObjectRecord* a = Aircraft(0x1000000, 0, 0);
    a->side = 4;
    ObjectRecord* unit = Make(0, 0, 0);
    int32_t d = 0;
    // The unit has never seen a player search, yet it finds a at 0x1000000.
    EXPECT_EQ(obj_FindNextNearest(unit, 1, 1, 0, 0x10000000, &d), a);
    EXPECT_EQ(d, 0x1000000);
    // Once the player has searched, his 40-mile range holds.
    obj_BuildCandidates(player, 1, 1);
    // The bound passed below is 0x7FFFFFFF. A miss at 0x3C000000 therefore comes from the range
    // the player's search set.
    a->position.x = kMid + 0x3C000000u;
    EXPECT_EQ(obj_FindNextNearest(unit, 1, 1, 0, 0x7FFFFFFF, nullptr), nullptr);
}
