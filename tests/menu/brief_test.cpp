// The briefing screen on the data set's missions: texts and headers, the
// mission file it names, the arrow keys, the map zone, the campaign
// bookkeeping after a flight and the hand-over to the teletype screen.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "base/filetable.h"
#include "display/otw.h"
#include "display/pal_hicolor.h"
#include "fixtures/workdir.h"
#include "input/input_state.h"
#include "menu/brief.h"
#include "menu/newcamp.h"
#include "menu/camp.h"
#include "menu/loadout.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "mission_fixture.h"
#include "mission_write.h"
#include "net/bridge.h"
#include "platform/winmsg.h"
#include "input/keyqueue.h"
#include "base/runner.h"
#include "base/settings.h"
#include "sim/ord.h"
#include "sim/sim_state.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

class BriefScreen : public MissionScreensTest {
protected:
    void SetUp() override {
        MissionScreensTest::SetUp();
        menu_Process.mnu_brief.mnu_Brief = MnuBriefState{1, 0, 0, 0, {}, nullptr, nullptr};
        menu_Process.mnu_quick.mnu_UserMissionName[0] = 0;
    }
    void TearDown() override {
        if (entered) WndMisBrief.leave();
        memset(input_Process.keyqueue.app_KeyState.downTable, 0, sizeof input_Process.keyqueue.app_KeyState.downTable);
        settings_Process.app_Settings.LOADOUT_TYPE = 0;
        MissionScreensTest::TearDown();
    }
    bool entered = false;
    void Quick(int32_t file, int32_t mission) {
        menu_Process.mnu_quick.mnu_GameMode = 1;
        mnu_MissionSelect(file, mission);
        Enter();
    }
    void Enter() {
        menu_Process.mnu_main.mnu_LeaveFlag = 0;
        WndMisBrief.enter();
        entered = true;
        mnu_TransitionFree();
    }
    // Campaign play of pilot slot 1 on campaign 2, mission m.
    void Campaign(int32_t m, uint16_t returned) {
        menu_Process.mnu_quick.mnu_GameMode = 0;
        mnu_PilotSet16(MNU_PILOT_SLOT, 1);
        mnu_PilotSet16(MNU_PILOT_CAMPAIGN, 2);
        mnu_PilotSet16(MNU_PILOT_MISSION, (uint16_t)m);
        mnu_PilotSet16(MNU_PILOT_RETURNED, returned);
    }
};

TEST_F(MenuTest, BriefTextConditionsAndMarkup) {
    struct Case {
        std::vector<MkTableItem> lines;
        const char* text;
    } cases[] = {
        {{{"LINE 1", "Plain.<CR>"}, {"LINE 2", "<TAB>Tab."}}, "Plain.\r\n     Tab."},
        {{{"LINE 1", "(CV 5)+Hidden."}, {"LINE 2", "(CV !5)+Shown."}}, "Shown."},
        {{{"LINE 1", "(CV 1)+A"}, {"LINE 3", "Not read: line 2 is missing... but 3 is."}}, "Not read: line 2 is missing... but 3 is."},
        {{{"LINE 1", "(CV 2)+Nothing passes."}}, ""},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = mkdata_TableBuild({{"MISS 4 BRIEF", c.lines}});
        FileTable* t = file_TableRelocate(image.data(), (uint32_t)image.size());
        ASSERT_NE(t, nullptr);
        char out[256];
        mnu_BriefTextFrom(t, 4, out, sizeof out);
        EXPECT_STREQ(out, c.text);
        mnu_BriefTextFrom(t, 3, out, sizeof out);  // another mission's group
        EXPECT_STREQ(out, "");
        char tiny[8];
        mnu_BriefTextFrom(t, 4, tiny, sizeof tiny);  // bounded
        EXPECT_LT(strlen(tiny), sizeof tiny);
    }
}

TEST_F(BriefScreen, QuickMissionHeaderTextAndMissionName) {
    Quick(29, 1);
    EXPECT_STREQ(world_Process.level.level_MissionNames.mission, "F29M1.ORF");
    EXPECT_STREQ(AreaText("TxtMBBriefHeader"), "Mission\r\nRange Practice\r\nTime: Day | Region: Coast\r\n");
    // Its own lines as one paragraph for the area to wrap, the last one a
    // paragraph of its own after an empty line, not indented.
    EXPECT_EQ(strncmp(AreaText("ScrollMB"), "A first flight to learn the aircraft. Take off eastwards.", 57), 0)
        << AreaText("ScrollMB");
    EXPECT_NE(strstr(AreaText("ScrollMB"), "come back to land.\r\n\r\nKeep south of the airfield"), nullptr)
        << AreaText("ScrollMB");
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnMisSkip"), MNU_STATE_DISABLED);
    MnuImageArea* map = mnu_ImageAreaFind(&ctx, "ImageMisBriefMap");
    ASSERT_NE(map, nullptr);
    EXPECT_STREQ(map->imageName, "ImageSMap1");
    EXPECT_EQ(map->left, 339);
    // The default loadout was built once: the store list holds the mission's
    // stores (none here) and the flag keeps it from being rebuilt.
    EXPECT_EQ(menu_Process.mnu_brief.mnu_Brief.loadoutBuilt, 1);
}

TEST_F(BriefScreen, AllLinesFailingShowNoDescription) {
    // The last quick mission with one briefing line, behind a counter that
    // is not set.
    MkMission m = mkdata_ListedMission(29, 7, "Free Flight", "No orders.");
    m.text = mkdata_TableBuild({{"MISS 7 HEADERS", {{"TITLE", "Free Flight"}, {"DESCRIPTION", "No orders."}}},
                                {"MISS 7 BRIEF", {{"LINE 1", "(CV 3)+Only after the third goal."}}}});
    test_WriteFile("F29M7.ORF", mkdata_MissionBuild(m));
    Quick(29, 7);
    EXPECT_STREQ(AreaText("ScrollMB"), "No briefing for this mission.");
}

TEST_F(BriefScreen, UserMissionNamesItsFileAndReadsBriefOne) {
    menu_Process.mnu_quick.mnu_GameMode = 1;
    snprintf(menu_Process.mnu_quick.mnu_UserMissionName, sizeof menu_Process.mnu_quick.mnu_UserMissionName, "%s", "USERMIS.ORF");
    snprintf(menu_Process.mnu_quick.mnu_UserMission.title, sizeof menu_Process.mnu_quick.mnu_UserMission.title, "%s", "My Own Mission");
    Enter();
    EXPECT_STREQ(world_Process.level.level_MissionNames.mission, "USERMIS.ORF");
    EXPECT_NE(strstr(AreaText("TxtMBBriefHeader"), "My Own Mission"), nullptr);
    EXPECT_STREQ(AreaText("ScrollMB"), "A mission of your own.");
    menu_Process.mnu_quick.mnu_UserMissionName[0] = 0;
}

TEST_F(BriefScreen, HeldArrowPressesTheScrollButtonUnlessDisabled) {
    Quick(29, 1);
    mnu_ButtonSetState(&ctx, "BtnMBUp", MNU_STATE_NORMAL);
    mnu_ButtonSetState(&ctx, "BtnMBDown", MNU_STATE_NORMAL);
    input_Process.keyqueue.app_KeyState.downTable[128 + (VK_UP & 0x7F)] = 1;
    mnu_BriefArrowKeys();
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnMBUp"), MNU_STATE_PRESSED);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnMBDown"), MNU_STATE_NORMAL);
    mnu_ButtonSetState(&ctx, "BtnMBUp", MNU_STATE_DISABLED);
    mnu_BriefArrowKeys();
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnMBUp"), MNU_STATE_DISABLED);
    MnuButton* up = mnu_ButtonFind(&ctx, "BtnMBUp");
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->pressTime, 8);
    EXPECT_EQ(up->repeatTime, 1);
}

TEST_F(BriefScreen, MapZoneOpensTheMapOnTheButtonPress) {
    Quick(29, 1);
    ASSERT_NE(menu_Process.mnu_brief.mnu_Brief.mapZone, nullptr);
    EXPECT_EQ(menu_Process.mnu_brief.mnu_Brief.mapZone->left, 339);
    EXPECT_EQ(menu_Process.mnu_brief.mnu_Brief.mapZone->bottom, 350);
    // Event 2 is the left button going down.
    chs_ListDispatch(&menu_Process.mnu_tables.mnu_ZoneList, 2, 400, 200);
    EXPECT_EQ(runner_Process.app_Runner.nextState, &WndMap);
    EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 1);
}

TEST_F(BriefScreen, AcceptHandsOverToTheTeletypeAndBackGoesToTheChoice) {
    Quick(29, 1);
    settings_Process.app_Settings.LOADOUT_TYPE = 1;
    sim_Process.ord.ord_SavedStoreList.storeCount = 2;
    sim_Process.ord.ord_SavedStoreList.stores[0] = OrdStoreEntry{1, 2, 4, -1};
    sim_Process.ord.ord_SavedStoreList.stores[1] = OrdStoreEntry{-1, 3, 3, -1};
    cbMisAccept(0);
    EXPECT_EQ(runner_Process.app_Runner.nextState, &WndAnime);
    EXPECT_EQ(runner_Process.app_Runner.followOn1, &WndMisBrief);
    EXPECT_EQ(runner_Process.app_Runner.followOn2, &net_InFlightStates[NET_STATE_BRIDGE]);
    EXPECT_EQ(world_Process.level.level_GameMode.singlePlayer, 1);
    EXPECT_EQ(world_Process.level.level_GameMode.quickMission, 1);
    EXPECT_EQ(menu_Process.mnu_brief.mnu_Brief.loadoutBuilt, 0);
    EXPECT_EQ(sim_Process.ord.ord_SavedStoreList.stores[0].count, 4);
    EXPECT_EQ(sim_Process.ord.ord_SavedStoreList.stores[0].capacity, 8);
    EXPECT_EQ(sim_Process.ord.ord_SavedStoreList.stores[1].count, 3);  // unused entries stay
    sim_Process.ord.ord_SavedStoreList = OrdLoadout{};
    // After the flight the briefing is the return state; back leaves it for
    // the quick mission screen.
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    cbMisBack(0);
    EXPECT_EQ(runner_Process.app_Runner.nextState, &WndQuickMis);
}

// With no map screen seen, the flight flies the mission's player start
// group (side 0's, the first placed player start's), in place of any route
// left from before; a mission file that cannot be read leaves none.
TEST_F(BriefScreen, AcceptWithoutTheMapFliesTheMissionsStartGroup) {
    Quick(29, 1);
    world_Process.level.level_WaypointList.count = 2;
    world_Process.level.level_WaypointList.entries[0] = {1, 2};
    cbMisAccept(0);
    const MkMission mission = mkdata_ListedMission(29, 1, "Range Practice", "");
    const auto& group = mission.starts[0];
    ASSERT_EQ(world_Process.level.level_WaypointList.count, (int32_t)group.size());
    for (size_t i = 0; i < group.size(); i++) {
        EXPECT_EQ((uint32_t)world_Process.level.level_WaypointList.entries[i].x, group[i].x) << i;
        EXPECT_EQ((uint32_t)world_Process.level.level_WaypointList.entries[i].z, group[i].z) << i;
    }
    mnu_RouteLoad("NOSUCH.ORF");
    EXPECT_EQ(world_Process.level.level_WaypointList.count, 0);
    world_Process.level.level_WaypointList = LevelWaypointList{};
}

TEST_F(BriefScreen, FlownCampaignMissionBooksUsedAndGainedStores) {
    // Flying takes the stores the accepted loadout hangs on its stations as
    // the used list, by store type, and saves it with the pilot; the panels'
    // own counts (the gun's rounds) and empty pylons are not from the stock.
    Campaign(1, 0);
    Enter();
    sim_Process.ord.ord_SavedStoreList = OrdLoadout{};
    sim_Process.ord.ord_SavedStoreList.storeCount = 2;
    sim_Process.ord.ord_SavedStoreList.stores[0] = OrdStoreEntry{0, 500, 500, -1};
    sim_Process.ord.ord_SavedStoreList.stores[1] = OrdStoreEntry{1, 0, 4, -1};
    sim_Process.ord.ord_SavedStoreList.mountCount = 3;
    sim_Process.ord.ord_SavedStoreList.mounts[0].part = 84;
    sim_Process.ord.ord_SavedStoreList.mounts[0].type = 1;
    sim_Process.ord.ord_SavedStoreList.mounts[0].amount = 2;
    sim_Process.ord.ord_SavedStoreList.mounts[1].part = 83;
    sim_Process.ord.ord_SavedStoreList.mounts[1].type = -1;
    sim_Process.ord.ord_SavedStoreList.mounts[1].amount = 1;
    sim_Process.ord.ord_SavedStoreList.mounts[2].part = 74;
    sim_Process.ord.ord_SavedStoreList.mounts[2].type = 1;
    sim_Process.ord.ord_SavedStoreList.mounts[2].amount = 1;  // used 3 of key 1 (8 in stock)
    cbMisAccept(0);
    sim_Process.ord.ord_SavedStoreList = OrdLoadout{};
    ASSERT_EQ(menu_Process.mnu_pilot.mnu_Pilot.usedCount, 1);
    EXPECT_EQ(menu_Process.mnu_pilot.mnu_Pilot.used[0].key, 1);
    EXPECT_EQ(menu_Process.mnu_pilot.mnu_Pilot.used[0].count, 3);
    const std::vector<uint8_t> saved = test_ReadFile("FSLOT01.sav");
    ASSERT_EQ(saved.size(), (size_t)MNU_PILOT_SIZE);
    EXPECT_EQ(saved[MNU_PILOT_USED], 1);
    EXPECT_EQ(saved[MNU_PILOT_USED + 6], 3);
    WndMisBrief.leave();
    entered = false;

    // Back from the flight.
    mnu_PilotSet16(MNU_PILOT_RETURNED, 1);
    mnu_PilotSet16(MNU_PILOT_COMPLETED, 1);
    mnu_PilotSet32(MNU_PILOT_CAMPAIGNS_DONE, 2);  // two campaign files: capped
    mnu_PilotStoreAdd(1, 16, 2);  // gained 2 of key 16 (4 in stock)
    mnu_PilotStoreAdd(1, 30, 5);  // gained a key not in stock
    Enter();
    EXPECT_EQ(menu_Process.mnu_pilot.mnu_Pilot.gainedCount, 0);
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_RETURNED), 0);
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_COMPLETED), 0);
    EXPECT_EQ(mnu_PilotGet32(MNU_PILOT_CAMPAIGNS_DONE), 2u);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnMisSkip"), MNU_STATE_DISABLED);
    EXPECT_NE(strstr(AreaText("TxtMBBriefHeader"), "Campaign 2 Mission 1\r\nLake Patrol"), nullptr);
    // The booking was saved before the default loadout took its stores
    // from the stock in memory.
    WndMisBrief.leave();
    entered = false;
    ASSERT_EQ(mnu_CampLoadoutLoad(1), 1);
    MnuCampList& list = menu_Process.mnu_camp.mnu_CampLoadout.lists[1];
    EXPECT_EQ(mnu_CampLoadoutCount(&list, 1), 5);
    EXPECT_EQ(mnu_CampLoadoutCount(&list, 16), 6);
    EXPECT_EQ(mnu_CampLoadoutCount(&list, 30), 5);
}

// Skipping moves the campaign on and keeps that in the pilot file.
TEST_F(BriefScreen, SkippedCampaignMissionIsSaved) {
    Campaign(1, 0);
    mnu_PilotCallsignSet("Skipper");
    Enter();
    cbMBSkip(0);
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_MISSION), 2);
    const std::vector<uint8_t> saved = test_ReadFile("FSLOT01.sav");
    ASSERT_EQ(saved.size(), (size_t)MNU_PILOT_SIZE);
    EXPECT_EQ(saved[MNU_PILOT_CAMPAIGN], 2);
    EXPECT_EQ(saved[MNU_PILOT_MISSION], 2);
}

TEST_F(BriefScreen, ReturnedTwoGoesBackToTheMainScreen) {
    Campaign(2, 2);
    Enter();
    EXPECT_EQ(runner_Process.app_Runner.nextState, &WndMain);
    EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 1);
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_RETURNED), 0);
}

TEST(PilotRecord, ImageRoundTripAndShortFile) {
    menu_Process.mnu_pilot.mnu_Pilot = MnuPilot{};
    mnu_PilotSet16(MNU_PILOT_CAMPAIGN, 3);
    mnu_PilotSet32(MNU_PILOT_CAMPAIGNS_DONE, 7);
    menu_Process.mnu_pilot.mnu_Pilot.record[MNU_PILOT_COUNTERS_AT + 100] = 9;
    mnu_PilotStoreAdd(0, 4, 2);
    mnu_PilotStoreAdd(1, 5, 6);
    std::vector<uint8_t> image = mnu_PilotImage();
    ASSERT_EQ(image.size(), (size_t)MNU_PILOT_SIZE);
    // The lists lie in the record: used count at 112, its first entry at 116.
    EXPECT_EQ(image[MNU_PILOT_USED], 1);
    EXPECT_EQ(image[MNU_PILOT_USED + 4], 4);
    EXPECT_EQ(image[MNU_PILOT_USED + 6], 2);
    EXPECT_EQ(image[MNU_PILOT_GAINED], 1);
    menu_Process.mnu_pilot.mnu_Pilot = MnuPilot{};
    ASSERT_EQ(mnu_PilotParseInto(&menu_Process.mnu_pilot.mnu_Pilot, image.data(), image.size()), 1);
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_CAMPAIGN), 3);
    EXPECT_EQ(mnu_PilotGet32(MNU_PILOT_CAMPAIGNS_DONE), 7u);
    EXPECT_EQ(menu_Process.mnu_pilot.mnu_Pilot.record[MNU_PILOT_COUNTERS_AT + 100], 9);
    EXPECT_EQ(menu_Process.mnu_pilot.mnu_Pilot.usedCount, 1);
    EXPECT_EQ(menu_Process.mnu_pilot.mnu_Pilot.gained[0].count, 6);
    EXPECT_EQ(mnu_PilotParseInto(&menu_Process.mnu_pilot.mnu_Pilot, image.data(), MNU_PILOT_SIZE + 1), 0);
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_CAMPAIGN), 0);
}

// A file of the earlier layout: totals at 5356, score at 5412, reached
// bytes at 5416, then the counters and the store lists after the record.
TEST(PilotRecord, EarlierLayoutIsConvertedField_by_field) {
    std::vector<uint8_t> old(MNU_PILOT_OLD_FILE_SIZE, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) old[at + i] = (uint8_t)(v >> (8 * i));
    };
    for (int i = 0; i < 14; i++) put(5356 + 4 * i, 100 + i);
    put(5412, 4321);
    old[5416] = 3;       // campaign 1: mission 3 reached
    old[5416 + 35] = 7;  // campaign 36
    old[MNU_PILOT_CAMPAIGN] = 2;
    memcpy(&old[1180], "Iceman", 7);
    const size_t lists = MNU_PILOT_SIZE + MNU_PILOT_COUNTERS;
    put(lists, 1);
    old[lists + 4] = 11, old[lists + 6] = 2;  // used: key 11, count 2
    MnuPilot p{};
    ASSERT_EQ(mnu_PilotConvertOld(&p, old.data(), old.size()), 1);
    menu_Process.mnu_pilot.mnu_Pilot = p;
    struct Want {
        int32_t at;
        uint32_t value;
    } wants[] = {
        {4, 100},  {12, 101}, {8, 102},  {20, 103}, {16, 104},  // air, landings, ground, crashes, ejections
        {32, 105}, {36, 106}, {56, 107}, {60, 108}, {80, 109}, {84, 110}, {104, 111}, {108, 112},
        {4056, 113}, {24, 4321},
    };
    for (const Want& w : wants) EXPECT_EQ(mnu_PilotGet32(w.at), w.value) << w.at;
    EXPECT_EQ(p.record[5356 + 1], 3);
    EXPECT_EQ(p.record[5356 + 36], 7);
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_CAMPAIGN), 2);
    EXPECT_EQ(memcmp(&p.record[1180], "Iceman", 7), 0);
    EXPECT_EQ(p.usedCount, 1);
    EXPECT_EQ(p.used[0].key, 11);
    EXPECT_EQ(p.record[MNU_PILOT_USED], 1);
    // A damaged list count refuses the file.
    put(lists, 500);
    EXPECT_EQ(mnu_PilotConvertOld(&p, old.data(), old.size()), 0);
}

}  // namespace
