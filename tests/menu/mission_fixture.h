// The data set's menu script, missions and flight-screen files in the test
// folder, the mission list built, and the menus bound to the context.
#pragma once
#include <cstring>

#include "display/otw.h"
#include "display/pal_hicolor.h"
#include "menu/brief.h"
#include "menu/camp.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "menu_fixture.h"
#include "mission_write.h"
#include "base/runner.h"
#include "sim/ord.h"
#include "sim/sim_state.h"

class MissionScreensTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        menu_Process.mnu_quick.mnu_MissionList = nullptr;  // its records went with the last test's heaps
        menu_Process.mnu_quick.mnu_MissionCount = 0;
        ASSERT_EQ(otw_OpenDisplay(640, 480, 2, 0, 0), 0);
        pal_BuildHighColourTables();
        ASSERT_EQ(mkdata_WriteSoundTriggers("."), 0);
        ASSERT_EQ(mkdata_WriteMenuScript("."), 0);
        ASSERT_EQ(mkdata_WriteMissions("."), 0);
        ASSERT_EQ(mkdata_WriteFlightScreens("."), 0);
        test_WriteFile("KRXMENU.BIN", mkdata_MenuDataBuild());
        mnu_ScriptLoad("KRX.MNU", &ctx);
        menu_Process.mnu_tables.mnu_Context = &ctx;
        menu_Process.mnu_main.mnu_LeaveFlag = 0;
        runner_Process.app_Runner = AppRunnerState{};
        menu_Process.mnu_pilot.mnu_Pilot = MnuPilot{};
        sim_Process.ord.ord_SavedStoreList = OrdLoadout{};  // an accepted briefing of an earlier test set it
        mnu_MissionListReset();
    }
    void TearDown() override {
        mnu_CampLoadoutFree();
        mnu_TransitionFree();
        mnu_CursorRelease();
        mnu_AcceptKeyCallbackSet(nullptr);
        mnu_CancelKeyCallbackSet(nullptr);
        menu_Process.mnu_tables.mnu_Context = nullptr;
        menu_Process.mnu_quick.mnu_GameMode = 0;
        MenuTest::TearDown();
        otw_CloseDisplay();
    }
    const char* AreaText(const char* name) {
        MnuTextArea* a = mnu_TextAreaFind(&ctx, name);
        return a && a->text ? a->text : "";
    }
};
