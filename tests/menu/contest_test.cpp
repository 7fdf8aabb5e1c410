// The contest screen: the drive from "setup.cd", the first or second
// picture by the time since the launch and the CONTEST setting, the picture
// unscrambled and decoded, and every failure leaving at once.
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "base/runner.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "menu/loadout.h"
#include "menu/newcamp.h"
#include "menu/menu_state.h"
#include "mission_fixture.h"
#include "base/settings.h"

namespace {

// Small pictures keep the pixel-by-pixel comparison with the plain decode cheap.
constexpr int32_t kW = 32, kH = 24;

// The start tick and the tick count both begin at 1000, so Enter's argument is exactly the ticks
// since the launch. The directories "D:" and "D:/autorun" stand for the drive named in setup.cd.
class ContestTest : public MissionScreensTest {
protected:
    void SetUp() override {
        MissionScreensTest::SetUp();
        settings_Process.app_Settings.CONTEST = 0;
        menu_Process.mnu_loadout.mnu_FlightStartTick = 1000;
        runner_Process.app_TickCount.store(1000);
        // The same palette builds the scrambled file and the plain PCX it is compared against.
        mkdata_GamePalette(palette);
        ASSERT_EQ(mkdir("D:", 0755), 0);
        ASSERT_EQ(mkdir("D:/autorun", 0755), 0);
    }
    void TearDown() override {
        // Only a screen that was entered is left, so its background is freed once.
        if (entered) WndContest.leave();
        settings_Process.app_Settings.CONTEST = 0;
        menu_Process.mnu_loadout.mnu_FlightStartTick = 0;
        MissionScreensTest::TearDown();
    }
    uint8_t palette[768];
    bool entered = false;
    // Picture n: a block of one colour on another, different for each.
    std::vector<uint8_t> Pixels(int32_t n) {
        // The ground is the palette entry nearest a dark blue. The mark is red for picture 1 and
        // green otherwise, filling x 8 to 17 on rows 4 to 11.
        std::vector<uint8_t> px((size_t)kW * kH, (uint8_t)mkdata_PaletteNearest(palette, 20, 20, 90));
        const uint8_t mark = (uint8_t)(n == 1 ? mkdata_PaletteNearest(palette, 230, 40, 40)
                                              : mkdata_PaletteNearest(palette, 40, 230, 40));
        for (int32_t y = 4; y < 12; y++) memset(&px[(size_t)y * kW + 8], mark, 10);
        return px;
    }
    // Writes contest<n>.pcx scrambled under the given key. The failure test passes another key to
    // get a file that decodes wrongly.
    void Picture(int32_t n, const char* key = mnu_ContestKey) {
        std::vector<uint8_t> px = Pixels(n);
        const std::string name = "D:/autorun/contest" + std::to_string(n) + ".pcx";
        test_WriteFile(name, mkdata_ContestPictureBuild(".", kW, kH, px.data(), palette, key));
    }
    // The picture decoded straight from its plain PCX.
    std::vector<uint16_t> Plain(int32_t n) {
        std::vector<uint8_t> px = Pixels(n);
        std::vector<uint8_t> file = mkdata_PcxBuild(".", kW, kH, px.data(), palette);
        pal_SetRgbMasks(0x7C00, 0x3E0, 0x1F);
        auto* p = static_cast<uint16_t*>(pcx_LoadIntoBuffer(file.data(), (int32_t)file.size(), 16));
        std::vector<uint16_t> out(p, p + kW * kH);
        mem_Free(p);
        return out;
    }
    void Enter(uint32_t since) {
        // Sets the tick count to the start tick plus the given ticks and clears the leave flag, so
        // a failure shows up as the flag becoming 1.
        runner_Process.app_TickCount.store(menu_Process.mnu_loadout.mnu_FlightStartTick + since);
        menu_Process.mnu_main.mnu_LeaveFlag = 0;
        WndContest.enter();
        entered = true;
    }
};

TEST_F(ContestTest, PictureByTimeAndSetting) {
    test_WriteText("setup.cd", "D:");
    Picture(1);
    Picture(2);
    struct Case {
        uint32_t since;
        uint8_t contestBefore;
        int32_t picture;
        uint8_t contestAfter;
    } cases[] = {
        {0, 0, 1, 0}, {7200, 0, 1, 0}, {7201, 0, 2, 1}, {10, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.since);
        settings_Process.app_Settings.CONTEST = c.contestBefore;
        Enter(c.since);
        EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 0);
        EXPECT_EQ(menu_Process.mnu_contest.mnu_Contest.picture, c.picture);
        EXPECT_EQ(settings_Process.app_Settings.CONTEST, c.contestAfter);
        ASSERT_NE(menu_Process.mnu_contest.mnu_Contest.background, nullptr);
        ASSERT_EQ(menu_Process.mnu_contest.mnu_Contest.width, kW);
        ASSERT_EQ(menu_Process.mnu_contest.mnu_Contest.height, kH);
        EXPECT_EQ(std::vector<uint16_t>(menu_Process.mnu_contest.mnu_Contest.background, menu_Process.mnu_contest.mnu_Contest.background + kW * kH), Plain(c.picture));
        WndContest.leave();
        entered = false;
        // Leaving goes on to the briefing and frees the background.
        EXPECT_EQ(runner_Process.app_Runner.nextState, &WndMisBrief);
        EXPECT_EQ(menu_Process.mnu_contest.mnu_Contest.background, nullptr);
    }
    // The back button only raises the leave flag.
    cbCONTESTBack(0);
    EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 1);
}

// Each failure leaves at once: leave flag 1, no picture number, no background, CONTEST still 0,
// and the frame call returns 1.
TEST_F(ContestTest, FailuresLeaveAtOnce) {
    struct Case {
        const char* what;
        const char* setup;  // null: no "setup.cd"
        bool picture;
        const char* key;
    } cases[] = {
        {"no setup.cd", nullptr, true, mnu_ContestKey},
        {"setup.cd too short", "D", true, mnu_ContestKey},
        {"no picture on the drive", "D:", false, mnu_ContestKey},
        {"another drive", "E:", true, mnu_ContestKey},
        {"scrambled under another key", "D:", true, "Another phrase, not ours!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the files left by the previous case means each case holds only what it sets up.
        std::remove("setup.cd");
        std::remove("D:/autorun/contest1.pcx");
        if (c.setup) test_WriteText("setup.cd", c.setup);
        if (c.picture) Picture(1, c.key);
        Enter(0);
        EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 1);
        EXPECT_EQ(menu_Process.mnu_contest.mnu_Contest.picture, 0);
        EXPECT_EQ(menu_Process.mnu_contest.mnu_Contest.background, nullptr);
        EXPECT_EQ(settings_Process.app_Settings.CONTEST, 0);
        EXPECT_EQ(WndContest.frame(), 1);
    }
}

}  // namespace
