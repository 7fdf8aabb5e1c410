// The player aircraft's event services: hits and systems damage, store
// counting, waypoint stepping, weapon statistics and the sight ray.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fixtures/cvar.h"
#include "sim/loadout.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sim_fixture.h"
#include "world/world_state.h"

namespace {

// Each test starts with a fresh KRX aircraft, no damaged systems, no warnings, limited stores and
// empty weapon statistics.
class PlaneEventsTest : public SimEnv {
protected:
    CvarGuard cvars_;
    void SetUp() override {
        SimEnv::SetUp();
        plane_Shutdown();
        plane_Init();
        ASSERT_NE(plane_Create(plane_TypeFind("KRX")), nullptr);
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
        sim_Flight.plane_events.plane_WarningCount = 0;
        cvar_Set(CVAR_UNLIMITED_STORES, 0);
        plane_WeaponStatsClear();
    }
    void TearDown() override {
        plane_Shutdown();
        SimEnv::TearDown();
    }
    // Adds up the damage words; since each holds 0 or 1, this counts the damaged systems.
    int32_t Damaged(void) {
        int32_t n = 0;
        for (int32_t w : sim_Flight.plane_player.plane_SystemsDamage) n += w;
        return n;
    }
};

TEST_F(PlaneEventsTest, HitsDamageSystemsAndWarnOnlyOnANewFailure) {
    // The gun's hit count is 0; a type outside the table has none.
    for (int32_t type : {0, -1, 39, 1000}) {
        // The gun has a hit count of 0, and -1, 39 and 1000 lie outside the table, so none of them
        // may damage or warn.
        plane_PlayerHit(type);
        EXPECT_EQ(Damaged(), 0) << type;
        EXPECT_EQ(sim_Flight.plane_events.plane_WarningCount, 0) << type;
    }
    // A missile hit damages a system the type can lose, often enough.
    int32_t hits = 0;
    // Damage on a hit is left to chance, so type 1 is fired up to 200 times until some system
    // fails.
    while (Damaged() == 0 && hits < 200) {
        plane_PlayerHit(1);
        hits++;
    }
    ASSERT_GT(Damaged(), 0);
    // The first failure gives exactly one warning, and every damaged system must be a bit set in
    // KRX's damageableSystems mask.
    EXPECT_EQ(sim_Flight.plane_events.plane_WarningCount, 1);
    for (int32_t i = 0; i < PLANE_SYSTEMS; i++)
        if (sim_Flight.plane_player.plane_SystemsDamage[i]) {
            EXPECT_TRUE(sim_Process.plane.plane_TypeKrx.damageableSystems & (1u << i)) << i;
        }
}

TEST_F(PlaneEventsTest, DamageSystemTable) {
    struct Case {
        int32_t index;
        int32_t newly;
        int32_t alsoSet;   // -1 none
    };
    // 3 takes 11 with it; 0 and 4 are not damageable on this type; 19..31
    // are beyond the block's systems.
    const Case cases[] = {{1, 1, -1}, {3, 1, 11}, {0, 0, -1}, {4, 0, -1}, {19, 0, -1}, {31, 0, -1}, {-1, 0, -1}};
    for (const Case& c : cases) {
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
        plane_ApplyDamageC(c.index);
        EXPECT_EQ(sim_Flight.plane_player.plane_SystemNewlyDamaged, c.newly) << c.index;
        EXPECT_EQ(Damaged(), c.newly + (c.alsoSet >= 0 ? 1 : 0)) << c.index;
        if (c.alsoSet >= 0) {
            EXPECT_EQ(sim_Flight.plane_player.plane_SystemsDamage[c.alsoSet], 1);
        }
    }
    // Again: no longer new.
    plane_DamageSystem(1);
    // Damaging system 1 a second time sets nothing new.
    plane_DamageSystem(1);
    EXPECT_EQ(sim_Flight.plane_player.plane_SystemNewlyDamaged, 0);
}

TEST_F(PlaneEventsTest, StoreDecrementFromMountsThenStoreCount) {
    PlayerAircraftBlock block{};
    ord_AddStoreType(&block.loadout, 1, 2, 2, -1);
    ord_AddMount(&block.loadout, 70, 1, 1, 1);
    ASSERT_NE(plane_LoadedMountEntry(&block.loadout, 1), nullptr);
    // The first decrement takes the store loaded on the mount at station 70: the mount entry
    // stays, but no longer as a loaded one, and the store count remains 2.
    EXPECT_EQ(plane_DecrementStore(&block.loadout, 1), 0);   // the mount's one
    EXPECT_EQ(plane_LoadedMountEntry(&block.loadout, 1), nullptr);
    EXPECT_NE(plane_MountEntry(&block.loadout, 1), nullptr);
    EXPECT_EQ(plane_StoreEntry(&block.loadout, 1)->count, 2);
    EXPECT_EQ(plane_DecrementStore(&block.loadout, 1), 0);
    EXPECT_EQ(plane_DecrementStore(&block.loadout, 1), 0);
    // Two more decrements use up the store count of 2; the fourth has nothing left.
    EXPECT_EQ(plane_DecrementStore(&block.loadout, 1), -1);  // nothing left
    EXPECT_EQ(plane_DecrementStore(&block.loadout, 2), -1);  // no such store
    EXPECT_EQ(plane_DecrementStore(nullptr, 1), -1);

    // Unlimited stores: always taken, nothing changes.
    cvar_Set(CVAR_UNLIMITED_STORES, 1);
    const PlayerAircraftBlock before = block;
    // With unlimited stores any type is taken, even 2 and 38, which the loadout does not hold, and
    // the block stays byte-for-byte unchanged.
    for (int32_t type : {1, 2, 38}) EXPECT_EQ(plane_DecrementStore(&block.loadout, type), 0);
    EXPECT_EQ(memcmp(&before, &block, sizeof block), 0);
}

TEST_F(PlaneEventsTest, WaypointStepsWrap) {
    // A pool of one player record gives the waypoint fields to work on.
    MakePool(&world_ClientLevel.objarray.level_ClientArrays.player, sizeof(_PLAYER_DCB), 1);
    ObjectRecord* p = net_DcbPoolTake(&world_ClientLevel.objarray.level_ClientArrays.player);
    ASSERT_NE(p, nullptr);
    PlanePlayerFields* f = plane_PlayerFields(p);
    f->waypointCount = 4;
    struct Case {
        uint8_t from;
        void (*step)(ObjectRecord*);
        uint8_t to;
    };
    // With four waypoints, next wraps from 3 to 0, previous wraps from 0 to 3, and home goes to 2;
    // with one waypoint, home gives 0.
    const Case cases[] = {{3, plane_WaypointNext, 0}, {0, plane_WaypointPrev, 3}, {2, plane_WaypointPrev, 1},
                          {1, plane_WaypointNext, 2}, {0, plane_WaypointHome, 2}};
    for (const Case& c : cases) {
        f->waypointIndex = c.from;
        c.step(p);
        EXPECT_EQ(f->waypointIndex, c.to) << int(c.from);
    }
    f->waypointCount = 1;
    plane_WaypointHome(p);
    EXPECT_EQ(f->waypointIndex, 0);
    // The client arrays are reset so that no later test sees this pool.
    world_ClientLevel.objarray.level_ClientArrays = LevelClientArrays{};
}

TEST_F(PlaneEventsTest, WeaponStatisticsEntries) {
    EXPECT_EQ(plane_WeaponStatsEntry(-1), nullptr);
    EXPECT_EQ(plane_WeaponStatsEntry(39), nullptr);
    PlaneWeaponStats* a = plane_WeaponStatsEntry(5);
    ASSERT_NE(a, nullptr);
    a->counter[0] = 7;
    // Asking again for type 5 returns the same entry, and the table holds one entry.
    EXPECT_EQ(plane_WeaponStatsEntry(5), a);
    EXPECT_EQ(sim_Process.plane_events.plane_WeaponStatsCount, 1);
    // An amount of 0 counts as 1, so 0 then 3 give a total of 4; type 40 lies outside the table
    // and adds no entry.
    plane_WeaponCountAdd(5, 0);   // counts at least one
    plane_WeaponCountAdd(5, 3);
    plane_WeaponCountAdd(40, 3);  // outside the table
    ASSERT_EQ(sim_Flight.plane_events.plane_WeaponCountsCount, 1);
    EXPECT_EQ(sim_Flight.plane_events.plane_WeaponCounts[0].count, 4);
    // The table holds 32 types.
    plane_WeaponStatsClear();
    // The table is filled to PLANE_WEAPON_STATS entries of another type, so a new type 6 finds no
    // room.
    sim_Process.plane_events.plane_WeaponStatsCount = PLANE_WEAPON_STATS;
    for (PlaneWeaponStats& s : sim_Process.plane_events.plane_WeaponStats) s.type = 100;
    EXPECT_EQ(plane_WeaponStatsEntry(6), nullptr);
}

TEST_F(PlaneEventsTest, FineSightPointLiesWithinOneCoarseStep) {
    // 300 metres over flat ground, looking down the sight line.
    sim_Flight.plane.plane_Current->position = {1000.0f, 300.0f, 1000.0f};
    FixWorldPos coarse{}, fine{};
    ASSERT_EQ(plane_SightGroundPoint(&coarse), 0);
    EXPECT_EQ(sim_Flight.plane_events.plane_SightHit.hit, 1);
    ASSERT_EQ(plane_SightGroundPointFine(&fine), 0);
    // One coarse step is 10.0 * 3.281 * 4096, about 134,390 world units; the fine point must lie
    // within it on x and z and at the same height.
    const double step = 10.0 * 3.281 * 4096.0;
    EXPECT_LE(std::abs((double)coarse.x - (double)fine.x), step);
    EXPECT_LE(std::abs((double)coarse.z - (double)fine.z), step);
    EXPECT_EQ(coarse.y, fine.y);
    // Too high to reach the ground in the march: no point, flag cleared.
    sim_Flight.plane.plane_Current->position = {1000.0f, 20000.0f, 1000.0f};
    // From 20000 up the march never reaches the ground, so the call fails and the hit flag is
    // cleared.
    EXPECT_EQ(plane_SightGroundPoint(&coarse), -1);
    EXPECT_EQ(sim_Flight.plane_events.plane_SightHit.hit, 0);
}

TEST_F(PlaneEventsTest, WeaponStateComesBack) {
    weapon_CurrentReset();
    sim_Flight.weapon_fly.weapon_LaunchRecord = {};  // the saved state: no launch under way
    // The saved state is the reset weapon with no launch; the changes made after it must be undone
    // by the restore.
    plane_SaveWeaponState();
    sim_Flight.weapon.weapon_CurrentId = 3;
    sim_Flight.weapon.weapon_CurrentPanelIndex = 2;
    sim_Flight.weapon_fly.weapon_LaunchRecord.value[1] = 9;
    plane_RestoreWeaponState();
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, -1);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentPanelIndex, -1);
    EXPECT_EQ(sim_Flight.weapon_fly.weapon_LaunchRecord.value[1], 0);
}

}  // namespace
