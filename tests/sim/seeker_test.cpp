// Seekers, the bomb impact prediction and the air-to-ground target list.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/sim_state.h"
#include "target_fixture.h"

using Seeker = TargetEnv;

// The cases put the cone's edge where the x or y offset reaches half the forward distance. At z
// 0x10000 an offset of 0x8000 is inside, on one axis or on both at once. An offset of 0x8001 is
// outside, and so is any point with negative z.
TEST_F(Seeker, ConeEdgeIsInside) {
    ObjectRecord* t = Make(0, 0, 0);
    struct Case {
        int32_t x, y, z;
        int32_t inside;
    } cases[] = {
        {0x8000, 0, 0x10000, 1},  {-0x8000, 0x8000, 0x10000, 1}, {0x8001, 0, 0x10000, 0},
        {0, -0x8001, 0x10000, 0}, {0, 0, -0x10000, 0},
    };
    for (const Case& c : cases) {
        t->viewPosition = FixVec3{c.x, c.y, c.z};
        // The message names each case by its x and y offsets, which are the fields that tell the
        // forward cases apart.
        EXPECT_EQ(weapon_SeekerConeTest(t), c.inside) << c.x << "," << c.y;
    }
}

TEST_F(Seeker, Aim9mHeadNeedsTenFramesForFiveDegreesBeyondTolerance) {
    Current("AIM9M");
    // At a slew rate of 0.5 degrees a frame, the 5 degrees the head must turn beyond the lock
    // tolerance take 5 / 0.5 = 10 frames, and the checks below allow 10 or 11.
    ASSERT_FLOAT_EQ(sim_Flight.weapon.weapon_Current.slewRate, 0.5f);
    const float tolerance = sim_Flight.weapon.weapon_Current.lockTolerance;
    // The target must lie inside the seeker's field; otherwise the head could never reach it and
    // the loop would run to its cap.
    ASSERT_LT(tolerance + 5.0f, sim_Flight.weapon.weapon_Current.seekerField);
    // A target tolerance + 5 degrees to the right of the nose.
    const double angle = (tolerance + 5.0) * 3.14159265358979 / 180.0;
    // The target sits on a circle of radius 0x100000, with x to the right and z ahead, so its
    // bearing is exactly tolerance + 5 degrees off the nose.
    ObjectRecord* t = Aircraft(static_cast<int32_t>(0x100000 * std::sin(angle)), 0,
                               static_cast<int32_t>(0x100000 * std::cos(angle)));
    // frames starts at 1 so the count includes the call that finally returns nonzero. The cap of
    // 100 ends the loop if the head never locks.
    int32_t frames = 1;
    while (!weapon_SeekerHeadTrack(&t->position, 0) && frames < 100) frames++;
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 11);
    // The instant-lock option jumps onto the target.
    weapon_SeekerHeadReset();
    EXPECT_EQ(weapon_SeekerHeadTrack(&t->position, 1), 1);
    // Centring never passes 0.
    sim_Flight.weapon.weapon_SeekerHead[0] = 0.3f;
    weapon_SeekerHeadCentre();
    EXPECT_EQ(sim_Flight.weapon.weapon_SeekerHead[0], 0.0f);
}

TEST_F(Seeker, InfraredTracksThenLocks) {
    Current("AIM9M");
    // With 0x250000 across and 0x800000 ahead, the target is about 16 degrees off the nose. The
    // first run only reports tracking (state 1). The loop then keeps running the seeker, at most
    // 100 times, until it reports a lock (state 2).
    ObjectRecord* t = Aircraft(0x250000, 0, 0x800000);  // 16 degrees right
    player->target = t;
    weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 1);
    for (int32_t i = 0; i < 100 && sim_Flight.weapon_seek.weapon_LockState != 2; i++) weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 2);
    // Radar off: the infrared seeker needs it while the option word is 0.
    sim_Flight.weapon_seek.weapon_RadarMode = 0;
    weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 0);
    sim_Flight.weapon_seek.weapon_RadarMode = 1;
    // An unknown target, or none: no lock.
    t->known = 0;
    weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 0);
}

TEST_F(Seeker, ActiveRadarLocksAtOnceWithTheOption) {
    Current("AIM120");
    ObjectRecord* t = Aircraft(0x200000, 0, 0x800000);
    player->target = t;
    // With the descriptor's seeker option set, the active radar seeker reports a lock on its first
    // run. With the option cleared and the radar damaged, the same target gives no lock at all.
    sim_Process.plane.plane_CurrentDescriptor.seekerOption = 1;
    weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 2);
    sim_Process.plane.plane_CurrentDescriptor.seekerOption = 0;
    sim_Flight.plane_player.plane_SystemsDamage[PLANE_SYS_RADAR] = 1;
    weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 0);
}

// The semi-active, anti-radiation, laser and satellite seekers go straight to
// the lock result: never 1 from tracking.
TEST_F(Seeker, SeekersWithoutHeadNeverTrack) {
    // Each row pairs a weapon with a target class inside that weapon's target classes. For the
    // seekers that pick from a category list, the row also carries that list's category bit.
    struct Case {
        const char* row;
        uint8_t aiClass;
        uint8_t categoryList;
    } cases[] = {
        {"AA10", 1, 0},
        {"AGM88", 2, OBJ_CATEGORY_01},
        {"AS10", 2, OBJ_CATEGORY_40},
        {"JDAM2000", 2, 0},
    };
    for (const Case& c : cases) {
        // Resetting the lists on each pass keeps the last row's target out of this row's category
        // list.
        obj_ListsReset();
        Current(c.row);
        ObjectRecord* t = Aircraft(0x10000, 0, 0x400000);
        t->aiClass = c.aiClass;
        t->category = static_cast<uint8_t>(c.categoryList | 1);
        // Only the rows with a category list add the target to it; the other rows leave it
        // unlisted.
        if (c.categoryList) obj_CategoryListsAdd(t);
        ASSERT_TRUE(t->aiClass & sim_Flight.weapon.weapon_Current.targetClasses) << c.row;
        player->target = t;
        // The head is reset so no angle left over from the last row carries into this one.
        weapon_SeekerHeadReset();
        weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
        // The result is 2 or above: while the target is ahead, these seekers never stop at 1.
        EXPECT_GE(sim_Flight.weapon_seek.weapon_LockState, 2) << c.row;
        // Behind the aircraft: state 0, not 1.
        t->position.z = kMid - 0x400000;
        weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
        EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 0) << c.row;
    }
    // The anti-radiation seeker reports 1 for a target outside its list.
    obj_ListsReset();
    Current("AGM88");
    // This uses the same weapon and class as the AGM88 row above, but the target is never added to
    // the category-01 list.
    ObjectRecord* t = Aircraft(0x10000, 0, 0x400000);
    t->aiClass = 2;
    player->target = t;
    weapon_SeekerRun(sim_Flight.weapon.weapon_Current.seeker);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 1);
}

TEST_F(Seeker, BombImpactPrediction) {
    // The bomber starts level and moves 0x1000 along z each step.
    ObjectRecord* bomber = Make(0, 0, 0);
    bomber->motion = FixVec3{0, 0, 0x1000};
    // With a step argument of 0 the reach is 0, yet the point still lies ahead of kMid with y at
    // 0.
    ASSERT_EQ(weapon_BombImpactPredict(bomber, 0), 0);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_Impact.reach, 0);
    EXPECT_GT(sim_Flight.weapon_seek.weapon_Impact.point.z, kMid);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_Impact.point.y, 0u);
    // With an argument of 3 the reach is three times the number of fall steps. A 20-step fall, for
    // example, gives a reach of 60 and a point 20 * 0x1000 ahead of kMid.
    EXPECT_EQ(weapon_BombImpactPredict(bomber, 3), 0);
    const int32_t steps = sim_Flight.weapon_seek.weapon_Impact.reach / 3;
    EXPECT_GT(steps, 0);
    EXPECT_LE(steps, WEAPON_IMPACT_STEPS);
    // The reach counts the frames of the fall, each one a motion step ahead.
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_Impact.point.z, kMid + static_cast<uint32_t>(steps) * 0x1000u);
    // Banked beyond 84.375 degrees: no prediction.
    struct Case {
        int32_t pitch, roll, ok;
    } cases[] = {{0x790000, 0, 0}, {0, 0x1000000, 0}, {0x780000, 0, 1}, {0, 0x1880000, 1}, {0, 0x1890000, 1}};
    // Pitch 0x790000 and roll 0x1000000 give no prediction, while pitch 0x780000 and rolls
    // 0x1880000 and 0x1890000 still predict. Each time, the valid flag follows the result.
    for (const Case& c : cases) {
        bomber->angles.pitch = c.pitch;
        bomber->angles.roll = c.roll;
        EXPECT_EQ(weapon_BombImpactPredict(bomber, 0) == 0, c.ok == 1) << std::hex << c.pitch << " " << c.roll;
        EXPECT_EQ(sim_Flight.weapon_seek.weapon_Impact.valid, c.ok);
    }
    // Never reaching the ground: climbing fast for 4000 steps fails.
    bomber->angles = FixAngles{};
    // A steady climb of 0x7FFFF per step never comes back down, so the prediction returns -1 and
    // clears the valid flag.
    bomber->motion = FixVec3{0, 0x7FFFF, 0};
    EXPECT_EQ(weapon_BombImpactPredict(bomber, 0), -1);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_Impact.valid, 0);
}

TEST_F(Seeker, UnguidedBombLocksOnlyOnTheImpactPoint) {
    Current("JDAM");
    player->motion = FixVec3{0, 0, 0x1000};
    // The impact point is predicted first so the target can be placed exactly on it.
    ASSERT_EQ(weapon_BombImpactPredict(player, 0), 0);
    ObjectRecord* t = Aircraft(0, 0, 0);
    t->aiClass = 2;
    t->position = sim_Flight.weapon_seek.weapon_Impact.point;
    player->target = t;
    EXPECT_EQ(weapon_BombTargetInReach(), 1);
    // Moving the target a single unit in x already takes it out of reach: the match is exact, not
    // within a radius.
    t->position.x += 1;
    EXPECT_EQ(weapon_BombTargetInReach(), 0);
}

TEST_F(Seeker, TargetListSeedCycleAndRemove) {
    Current("JDAM");
    // The test stops here if the JDAM row does not seed its list, since everything below depends
    // on seeding.
    ASSERT_TRUE(sim_Flight.weapon.weapon_Current.kind & WEAPON_SEED_LIST);
    ObjectRecord* a = Make(0, -static_cast<int32_t>(kAlt), 0x400000);
    ObjectRecord* b = Make(0x100000, -static_cast<int32_t>(kAlt), 0x400000);
    for (ObjectRecord* o : {a, b}) {
        // Both objects get the player-target category and alliance A, and both enter the category
        // lists that the seed walks.
        o->category = OBJ_CATEGORY_PLAYER_TARGET;
        o->flags = OBJ_FLAG_ALLIANCE_A;
        obj_CategoryListsAdd(o);
    }
    weapon_TargetListSeed();
    // Seeded entries carry flag 1, and index -1 means no entry has been chosen yet.
    ASSERT_EQ(sim_Flight.weapon_seek.weapon_TargetCount, 2);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetList[0].flags, 1);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetIndex, -1);
    // Each step moves the index and sets the player's target to that entry. The first step gives
    // index 0 (a); the next two go to 1 and then wrap back to 0.
    weapon_TargetNext();
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetIndex, 0);
    EXPECT_EQ(player->target, a);
    weapon_TargetNext();
    weapon_TargetNext();
    EXPECT_EQ(player->target, a);  // wraps to the first
    weapon_TargetPrev();
    EXPECT_EQ(player->target, b);  // and back to the last
    // Any index outside 0 to count - 1 returns null rather than an entry.
    EXPECT_EQ(weapon_TargetListGet(2), nullptr);
    EXPECT_EQ(weapon_TargetListGet(-1), nullptr);
    // The unflagged steps skip every seeded entry and keep the index.
    weapon_TargetNextUnflagged();
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetIndex, 1);
    // Removing the current entry: index -1, the target stays until validated.
    weapon_TargetListRemove(b);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetIndex, -1);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetCount, 1);
    EXPECT_EQ(player->target, b);
    weapon_TargetValidate();
    EXPECT_EQ(player->target, nullptr);
    // Satellite damage: nothing is seeded.
    sim_Flight.plane_player.plane_SystemsDamage[WEAPON_SYS_SATELLITE] = 1;
    weapon_TargetListSeed();
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetCount, 0);
}

TEST_F(Seeker, RebuildOffersCategoryObjectsInRange) {
    Current("AS10");
    ASSERT_TRUE(sim_Flight.weapon.weapon_Current.kind & WEAPON_LIST_CAT40);
    // AS10 builds its list from category-40 objects. Of these three, only the one near and ahead
    // is offered; the one behind and the one 0x1E000000 ahead are left out.
    ObjectRecord* nearAhead = Make(0, -0x100000, 0x400000);
    ObjectRecord* behind = Make(0, -0x100000, -0x400000);
    ObjectRecord* tooFar = Make(0, -0x100000, 0x1E000000);
    for (ObjectRecord* o : {nearAhead, behind, tooFar}) {
        o->category = OBJ_CATEGORY_40;
        obj_CategoryListsAdd(o);
    }
    weapon_TargetListRebuild();
    ASSERT_EQ(sim_Flight.weapon_seek.weapon_TargetCount, 1);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetList[0].object, nearAhead);
    // Rebuilt entries carry flag 2, unlike the flag 1 of seeded entries.
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetList[0].flags, 2);
    weapon_TargetListRebuild();  // rebuilt, not doubled
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetCount, 1);
    // The full list drops further objects.
    for (int32_t i = 0; i < WEAPON_TARGET_LIST_SIZE + 4; i++) weapon_TargetListAdd(nearAhead);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_TargetCount, WEAPON_TARGET_LIST_SIZE);
}

TEST_F(Seeker, WeaponStepResetsWithoutTrigger) {
    Current("AIM9M");
    // A lock is set first so that the step's reset of the lock state and of the impact flag can be
    // observed.
    sim_Flight.weapon_seek.weapon_LockState = 2;
    weapon_PlayerStep(player);  // no aircraft record: nothing fires
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 0);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_Impact.valid, 0);
}
