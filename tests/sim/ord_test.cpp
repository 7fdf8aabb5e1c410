// The ordnance manager: ready checks and releases, mount choice, fuel, the
// store lists and the loadout hardpoints.
#include <algorithm>
#include <cstring>
#include <set>

#include "base/runner.h"
#include "ord_fixture.h"
#include "sim/loadout.h"
#include "sim/sim_state.h"

namespace {

using Ord = OrdEnv;

// The ready codes seen here: -1 when no panel has the type, 0 ready, -3 too soon after a release,
// -2 nothing left.
TEST_F(Ord, ReadyStatuses) {
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    EXPECT_EQ(ord_CheckReady(1), -1);  // no panel
    ASSERT_NE(ord_PanelAdd(1, 1, 1, -1), nullptr);
    EXPECT_EQ(ord_CheckReady(1), 0);
    ASSERT_EQ(ord_ConsumeStore(1), 0);
    // After the release at tick 1000, tick 1040 still gives -3 and only 1041 moves on, so a
    // release needs more than 40 ticks since the last; at 1040 the panel is already empty, so the
    // timing check comes before the empty check.
    EXPECT_EQ(ord_CheckReady(1), -3);  // 40 frames between two releases
    runner_Process.app_TickCount += 40;
    EXPECT_EQ(ord_CheckReady(1), -3);
    runner_Process.app_TickCount += 1;
    EXPECT_EQ(ord_CheckReady(1), -2);  // empty
    // With unlimited stores an empty panel reports ready and available; turning the setting off
    // makes it unavailable again.
    cvar_Set(CVAR_UNLIMITED_STORES, 1);  // the registry only: no console below
    EXPECT_EQ(ord_CheckReady(1), 0);
    EXPECT_EQ(ord_StoreAvailable(1), 1);
    cvar_Set(CVAR_UNLIMITED_STORES, 0);
    EXPECT_EQ(ord_StoreAvailable(1), 0);
    // Rearming restores the count of 1 but also stamps a release time, so the panel is too soon
    // again until ord_AllReady clears it.
    ord_RearmAll();
    EXPECT_EQ(ord_CountById(1), 1);
    EXPECT_EQ(ord_CheckReady(1), -3);  // rearmed now
    ord_AllReady();
    EXPECT_EQ(ord_CheckReady(1), 0);
}

TEST_F(Ord, AnIntervalOfFourGivesAtMostTenBulletsASecond) {
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    // Counts of -1 take the type's own values, here 480 rounds.
    ASSERT_NE(ord_PanelAdd(0, -1, -1, -1), nullptr);  // the M61A1: 480 rounds, interval 4
    EXPECT_EQ(ord_CountById(0), 480);
    int fired = 0;
    for (int frame = 0; frame < 40; frame++, runner_Process.app_TickCount++)
        if (ord_CheckReady(0) == 0 && ord_ConsumeStore(0) == 0) fired++;
    // A release needs more than the interval since the last one: every
    // fifth frame.
    EXPECT_LE(fired, 10);
    // From tick 1000, releases happen at frames 0, 5, 10 and so on up to 35, which is 8 in 40
    // frames.
    EXPECT_EQ(fired, 8);
    EXPECT_EQ(ord_CountById(0), 480 - fired);
    // Carried without mounts: released from no station.
    EXPECT_EQ(sim_ClientLevel.ord.ord_StoreRelease.mode, 0);
    EXPECT_EQ(sim_ClientLevel.ord.ord_StoreRelease.launchPoint.x, 0);
}

// Stations 77 and 79 sit on the left with negative arms, 88 and 90 on the right with positive
// ones.
TEST_F(Ord, StoresOnBothSidesAlternate) {
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    ASSERT_NE(ord_PanelAdd(30, 0, 0, -1), nullptr);
    _ORDNANCE_MOUNT* left[2] = {ord_MountAddByType(77, 30, 1, 0), ord_MountAddByType(79, 30, 1, 0)};
    _ORDNANCE_MOUNT* right[2] = {ord_MountAddByType(88, 30, 1, 0), ord_MountAddByType(90, 30, 1, 0)};
    left[0]->arm = -3.0f;
    left[1]->arm = -2.0f;
    right[0]->arm = 3.0f;
    right[1]->arm = 2.0f;
    ord_Recount();
    // The arms sum to -3 - 2 + 3 + 2 = 0, so the moment is zero; the mass is four stores of 227,
    // 908 in all.
    EXPECT_NEAR(sim_ClientLevel.ord.ord_Manager->balanceMoment, 0.0f, 0.01f);
    EXPECT_FLOAT_EQ(sim_ClientLevel.ord.ord_Manager->storeMass, 4 * 227.0f);
    EXPECT_EQ(ord_CountById(30), 4);
    std::vector<int32_t> stations;
    for (int i = 0; i < 4; i++) {
        ord_AllReady();
        ASSERT_EQ(ord_ConsumeStore(30), 0);
        EXPECT_EQ(sim_ClientLevel.ord.ord_StoreRelease.mode, 0);
        // A mount counts as released this round when its last release is the current tick and its
        // amount has fallen to 0; each station is recorded once.
        for (_ORDNANCE_MOUNT* m : {left[0], left[1], right[0], right[1]})
            if (m->lastRelease == runner_Process.app_TickCount && m->amount == 0 &&
                std::find(stations.begin(), stations.end(), m->station) == stations.end())
                stations.push_back(m->station);
    }
    // Balanced: the smallest arm goes; then the heavy side by its largest
    // arm, and back: left, right, left, right.
    EXPECT_EQ(stations, (std::vector<int32_t>{77, 88, 79, 90}));
    EXPECT_EQ(ord_CountById(30), 0);
    // Releasing from an empty type still returns 0 and the count stays at 0; the release just done
    // makes it too soon, and an unknown type 5 gives -1.
    EXPECT_EQ(ord_ConsumeStore(30), 0);  // nothing left: no count below 0 kept
    EXPECT_EQ(ord_CheckReady(30), -3);
    EXPECT_EQ(ord_ConsumeStore(5), -1);
}

TEST_F(Ord, MountChoiceLeansAgainstTheMoment) {
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    _ORDNANCE_PANEL* p = ord_PanelAdd(1, 0, 0, -1);
    _ORDNANCE_MOUNT* a = ord_MountAddByType(69, 1, 1, 1);
    _ORDNANCE_MOUNT* b = ord_MountAddByType(80, 1, 1, 1);
    _ORDNANCE_MOUNT* c = ord_MountAddByType(71, 1, 1, 1);
    a->arm = -4.0f;
    b->arm = 4.0f;
    c->arm = -1.0f;
    // The arms sum to -4 + 4 - 1 = -1, times a store mass of 85.5 gives a moment of -85.5.
    ord_Recount();  // leaning left: -1 x 85.5
    // The chosen mount is the one with the lowest signed arm, -4, not the one nearest the centre.
    EXPECT_EQ(ord_MountChoose(p), a);  // below 0.0001: the smallest arm
}

TEST_F(Ord, FuelDrawsFromTheLoadedPodsElseTheInternalFuel) {
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    sim_ClientLevel.ord.ord_Manager->internalFuel = sim_ClientLevel.ord.ord_Manager->internalFuelCapacity = 100.0f;
    ASSERT_NE(ord_PanelAdd(12, 0, 0, -1), nullptr);
    _ORDNANCE_MOUNT* a = ord_MountAddByType(78, 12, 1, 0);
    _ORDNANCE_MOUNT* b = ord_MountAddByType(89, 12, 1, 0);
    ord_MountAddNamed(70, "rail.pak", 1);
    ord_Recount();
    // Two pods of 935 each plus 100 internal give 1970; the rail mount adds no fuel.
    EXPECT_FLOAT_EQ(sim_ClientLevel.ord.ord_Manager->fuelWithInternal, 100.0f + 2 * 935.0f);
    ord_FuelDraw(10.0f);
    // A draw of 10 is split between the two loaded pods, 5 from each, and the internal fuel stays
    // at 100.
    EXPECT_FLOAT_EQ(a->fuel, 930.0f);
    EXPECT_FLOAT_EQ(b->fuel, 930.0f);
    EXPECT_FLOAT_EQ(sim_ClientLevel.ord.ord_Manager->internalFuel, 100.0f);
    b->fuel = 2.0f;
    ord_FuelDraw(10.0f);
    // Each pod is asked for its half of 10: a gives 5, b stops at 0 after giving its 2, and a does
    // not make up the rest.
    EXPECT_FLOAT_EQ(a->fuel, 925.0f);
    EXPECT_FLOAT_EQ(b->fuel, 0.0f);  // not below 0
    a->fuel = 0.0f;
    ord_Recount();
    // With both pods empty after the recount, draws come from the internal fuel: 100 - 30 = 70.
    ord_FuelDraw(30.0f);
    EXPECT_FLOAT_EQ(sim_ClientLevel.ord.ord_Manager->internalFuel, 70.0f);
    ord_FuelDraw(500.0f);
    // A draw larger than what is left stops at 0.
    EXPECT_FLOAT_EQ(sim_ClientLevel.ord.ord_Manager->internalFuel, 0.0f);
    ord_RefuelAll();
    // Refuelling fills both pods and the internal tank back to 1970.
    EXPECT_FLOAT_EQ(sim_ClientLevel.ord.ord_Manager->fuelWithInternal, 100.0f + 2 * 935.0f);
    ord_FuelDraw(1.0f);  // without a manager nothing happens
    ord_ManagerDestroy();
    // After the manager is destroyed the draw must return without touching anything.
    ord_FuelDraw(1.0f);
}

TEST_F(Ord, TheDefaultLoadoutGivesItsPanels) {
    PlayerAircraftBlock block;
    loadout_PlayerSetup(&block);
    ord_StoreListSet(&block.loadout);
    ASSERT_EQ(ord_StoreListRestore(), 0);
    struct Want {
        int32_t type, count;
    } want[] = {{0, 500}, {2, 2}, {1, 2}, {16, 6}, {30, 4}, {10, 1}, {12, 2}};
    // The default setup makes seven panels, in index order, with these types and counts; each
    // panel's release interval is its type's interval from weapon_Types.
    ASSERT_EQ(sim_ClientLevel.ord.ord_Manager->panels.count, 7);
    int32_t i = 0;
    for (const _ORDNANCE_PANEL* p = sim_ClientLevel.ord.ord_Manager->panels.head; p; p = p->next, i++) {
        EXPECT_EQ(p->index, i);
        EXPECT_EQ(p->weaponId, want[i].type);
        EXPECT_EQ(p->count, want[i].count);
        EXPECT_EQ(p->releaseInterval, weapon_Types[p->weaponId].releaseInterval);
    }
    // Station 70 holds a mount with no store type, while 77 and 69 differ in launch kind.
    EXPECT_EQ(sim_ClientLevel.ord.ord_Manager->mounts.count, 23);
    EXPECT_EQ(ord_MountByStation(70)->type, -1);
    EXPECT_EQ(ord_MountByStation(77)->launchKind, 0);
    EXPECT_EQ(ord_MountByStation(69)->launchKind, 1);

    // Saved and restored, the manager is the same.
    ord_StoreListSave();
    OrdLoadout saved = sim_Process.ord.ord_SavedStoreList;
    ASSERT_EQ(ord_StoreListRestore(), 0);
    ord_StoreListSave();
    // Saving, restoring and saving again must give a byte-for-byte identical list.
    EXPECT_EQ(memcmp(&saved, &sim_Process.ord.ord_SavedStoreList, sizeof saved), 0);
}

TEST_F(Ord, ARestoredListIsBounded) {
    OrdLoadout l;
    // Every byte not set below holds 0x7F, so counts are far too large and names have no
    // terminator; the restore must clip all of it.
    memset(&l, 0x7F, sizeof l);  // counts far too large, names without an end
    l.stores[0] = {2, 3, 3, 40};
    l.stores[1] = {99, 1, 1, 1};
    ord_MountInitByType(&l.mounts[0], 69, 2, 1, 1);
    ord_MountInitByType(&l.mounts[1], 91, 2, 1, 1);  // no such station
    ord_MountInitByType(&l.mounts[2], 80, 2, 1, 1);
    l.mounts[2].type = 500;                          // no such type: an empty mount
    ord_MountInitNamed(&l.mounts[3], 70, "a-name-too-long-for-it", 1);
    ord_StoreListSet(&l);
    ASSERT_EQ(ord_StoreListRestore(), 0);
    // Only the store entry of type 2 becomes a panel; type 99 is dropped.
    EXPECT_EQ(sim_ClientLevel.ord.ord_Manager->panels.count, 1);
    EXPECT_EQ(ord_CountById(2), 4);
    // Of the four mount entries, the one at station 91 is dropped, leaving three; the one with
    // type 500 is kept as an empty mount.
    EXPECT_EQ(sim_ClientLevel.ord.ord_Manager->mounts.count, 3);
    EXPECT_EQ(ord_MountByStation(80)->type, -1);
    EXPECT_EQ(ord_MountByStation(91), nullptr);
}

TEST_F(Ord, StoreListEntriesAsTheManagerTakesThem) {
    OrdLoadout l{};
    for (int i = 0; i < 10; i++) ord_AddStoreType(&l, 1, -1, -1, -1);
    // The list holds at most 8 store entries and 24 mounts; extra adds are refused and the count
    // stays at its limit.
    EXPECT_EQ(l.storeCount, 8u);
    for (int i = 0; i < 30; i++) EXPECT_LE(ord_AddMount(&l, 69, 15, 1, -1), 24);
    EXPECT_EQ(l.mountCount, 24u);
    // A mount added by type gets that type's model name, amount 1 and flagA 1.
    EXPECT_STREQ(l.mounts[0].modelName, "maverick.pak");
    EXPECT_EQ(l.mounts[0].amount, 1);
    EXPECT_EQ(l.mounts[0].flagA, 1);
    OrdMountEntry e;
    ord_MountInitByType(&e, 71, 40, 0, 2);
    // Types 40 here and 39 below are turned into -1, while the other fields are still set, such as
    // interval 7.
    EXPECT_EQ(e.type, -1);
    EXPECT_EQ(e.modelName[0], 0);
    ord_MountInitNamed(&e, 70, "rail.pak", 1);
    EXPECT_EQ(e.type, -1);
    EXPECT_EQ(e.amount, 1);
    EXPECT_STREQ(e.modelName, "rail.pak");
    OrdStoreEntry s;
    ord_StoreEntryInit(&s, 39, 5, 6, 7);
    EXPECT_EQ(s.type, -1);
    EXPECT_EQ(s.interval, 7);
}

TEST_F(Ord, FiveStoresOnAThreeASidePairLoadThreeAndThree) {
    ord_LoadoutBegin();
    // Five are asked for but six are loaded, three on each hardpoint of the pair.
    ord_LoadoutAddStores(16, 5);  // AGM65G x3 on "HardPoint 7" and "HardPoint 3"
    EXPECT_EQ(test_HardpointStores("HardPoint 7", 16), 3);
    EXPECT_EQ(test_HardpointStores("HardPoint 3", 16), 3);
    // The first station of each carries the rail.
    EXPECT_EQ(ord_HardpointFind("HardPoint 7")->mounts[0]->type, -1);
    // Each hardpoint of the pair carries 3 stores, and the first station of HardPoint 7 holds the
    // rail, whose type is -1.
    EXPECT_EQ(ord_HardpointGetStore("HardPoint 3")->count, 3);
    // Two more: the pair that offers them one each.
    ord_LoadoutAddStores(16, 2);
    EXPECT_EQ(test_HardpointStores("HardPoint 6", 16), 1);
    EXPECT_EQ(test_HardpointStores("HardPoint 4", 16), 1);
    ord_LoadoutEnd(1);
    EXPECT_EQ(sim_Process.ord.ord_SavedStoreList.storeCount, 1u);
    EXPECT_EQ(sim_Process.ord.ord_SavedStoreList.stores[0].type, 16);
    ASSERT_EQ(ord_StoreListRestore(), 0);
    // The saved list keeps one store entry of type 16, and restoring it gives 3 + 3 + 1 + 1 = 8
    // stores.
    EXPECT_EQ(ord_CountById(16), 8);
}

TEST_F(Ord, CyclingTheOptions) {
    ord_LoadoutBegin();
    // Options are pushed at the front: the last added comes first, the
    // empty option last.
    const OrdOption* first = ord_HardpointCycleStore("HardPoint 1", 99, 9, 1);
    // With 99, which is not among the options, the first option in the list is returned, type 2.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, 2);
    // Forward, the options run 2, 1, -1 and then wrap back to 2; with the last argument 0 they run
    // the other way, so from 2 comes -1 and from -1 comes 1.
    EXPECT_EQ(ord_HardpointCycleStore("HardPoint 1", 2, 1, 1)->type, 1);
    EXPECT_EQ(ord_HardpointCycleStore("HardPoint 1", 1, 1, 1)->type, -1);
    EXPECT_EQ(ord_HardpointCycleStore("HardPoint 1", -1, 0, 1)->type, 2);
    EXPECT_EQ(ord_HardpointCycleStore("HardPoint 1", 2, 1, 0)->type, -1);
    EXPECT_EQ(ord_HardpointCycleStore("HardPoint 1", -1, 0, 0)->type, 1);
    // An unknown hardpoint gives no option.
    EXPECT_EQ(ord_HardpointCycleStore("Nowhere", -1, 0, 0), nullptr);
}

TEST_F(Ord, PreviewPutsTheMountsOnTheStationsAndBack) {
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    ord_MountAddByType(69, 2, 1, 1);
    // Attaching does nothing while ord_PreviewEnabled is 0.
    ord_PreviewAttach();  // not enabled
    EXPECT_EQ(sim_ClientLevel.ord.ord_Manager->preview, 0);
    sim_ClientLevel.ord.ord_PreviewEnabled = 1;
    ord_PreviewAttach();
    EXPECT_EQ(sim_ClientLevel.ord.ord_Manager->preview, 1);
    // Attached, the mount's part is its own station 69; detaching sets it back to -1 and the
    // station holds nothing.
    EXPECT_EQ(ord_MountByStation(69)->attachedPart, 69);
    ord_PreviewDetach();
    EXPECT_EQ(ord_MountByStation(69)->attachedPart, -1);
    EXPECT_EQ(ord_StationContent(69), nullptr);
    sim_ClientLevel.ord.ord_PreviewEnabled = 0;
    FixVec3 p{1, 2, 3};
    ord_StationPosition(69, &p);  // no aircraft model: zero
    // Without an aircraft model the station position is written as zero, overwriting the 1, 2, 3
    // it held before.
    EXPECT_EQ(p.x | p.y | p.z, 0);
    int32_t out[3];
    EXPECT_EQ(ord_StationFindByName("Mount Nowhere", out), -1);
}

}  // namespace
