// The player's roads from the main screen into a flight and back, checked by
// what a player sees and hears: Single Mission, the briefing, the loadout,
// Fly, leaving through the abort menu and the debriefing, back out to the
// main screen; and Campaign, a new pilot, Fly. The flight's frames must show
// the world, the HUD, both MFDs and the attitude ball, and the cockpit must
// work as in a flight launched straight away: the wing menu, both MFDs'
// pages and a bezel click, the gauges; the dump's sound must carry the
// menus' music and the flight's sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "menu/golden_compare.h"
#include "run_util.h"

namespace {

// The flight frame at the tick shows every part of the cockpit view.
void ExpectFlightPicture(const std::string& dump, long tick) {
    _EIMAGE2* img = run_LoadFrameBefore(dump, tick);
    ASSERT_NE(img, nullptr) << tick;
    const RunFlightPicture p = run_FlightPicture(img);
    EXPECT_GT(p.sky, 20000) << tick;     // of 48400: the world is drawn
    EXPECT_GT(p.hud, 300) << tick;       // the HUD's ladder, scales and texts
    // The pages' own strokes on the MFD screens (the art paints a plain
    // screen): the situation page's ladder and route on the left, the
    // status page's aircraft on the right: its outline and station ticks
    // alone (about 210 pixels, a campaign aircraft with no stores loaded),
    // more with stores on the stations.
    EXPECT_GT(p.leftMfd, 80) << tick;
    EXPECT_GT(p.rightMfd, 150) << tick;
    // Inside the screens: the left MFD's right bezel column (the page's
    // range ladder runs close beside it) carries none of the page.
    EXPECT_EQ(run_Count(img, 212, 392, 226, 476, [](RunRgb c) { return run_Green(c) && c.g > 80; }), 0) << tick;
    EXPECT_GT(p.ball, 1200) << tick;  // of 1600
    img_Free(img);
}

// Pixels of the main screen's button column alike in both frames.
int32_t Alike(const _EIMAGE2* a, const _EIMAGE2* b) {
    int32_t n = 0;
    for (int32_t y = 136; y < 416; y += 2)
        for (int32_t x = 220; x < 420; x += 2) n += run_PixelAt(a, x, y) == run_PixelAt(b, x, y);
    return n;
}

// The MFD screen filling the frame at the tick (the left one in the defence
// view, the right one in the attack view) against its stored picture
// tests/fixtures/cockpit/NAME.
void ExpectMfdPage(const std::string& dump, long tick, const char* name) {
    _EIMAGE2* img = run_LoadFrameBefore(dump, tick, 0);
    ASSERT_NE(img, nullptr) << tick;
    const std::vector<uint8_t> rgb = run_MfdPageRgb(img);
    img_Free(img);
    test_GoldenCompareIn("cockpit", rgb, kRunMfdPageWidth, kRunMfdPageHeight, name);
}

// A run of the road in a fresh data folder, its frames dumped by tick every
// 10 ticks into *dump and its sound into *wav.
RunResult Road(const std::string& name, const std::string& script, int ticks, std::string* log, std::string* dump,
               std::string* wav) {
    const std::string dir = run_FreshDataDir(name, dump);
    if (dir.empty()) return RunResult{};
    *wav = dir + "/run.wav";
    return run_Krx(dir, script, ticks, log,
                   {"KRX_FRAMEDUMP=" + *dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=10", "KRX_AUDIODUMP=" + *wav});
}

// The left MFD's own page strokes in the defence view, where its screen
// fills the frame: the situation page's title, scales and numbers in their
// light green, which neither the bezel art nor its painted circles carry.
int32_t LeftMfdPageInk(const std::string& dump, long tick) {
    _EIMAGE2* img = run_LoadFrameBefore(dump, tick);
    if (!img) return -1;
    const int32_t n = run_Count(img, 80, 60, 560, 420,
                                [](RunRgb c) { return c.g > 180 && c.r > 100 && c.b > 100 && c.g > c.r + 50; });
    img_Free(img);
    return n;
}

TEST(KrxMenuRoad, QuickMissionLoadoutFlyLeaveAndBackToTheMainScreen) {
    std::string log, dump, wav;
    // In the flight the defence view shows the left MFD, and U steps it
    // through the six pages of its ring; the attack view the right one, and
    // I steps it likewise, up to the page before its first (the text list);
    // a click on that page's lowest right bezel button (R5) takes it to the
    // ring's first page. Then W opens the wing menu and 0 gives its first
    // order. Out of the briefing and the quick mission list with Escape.
    const std::string keys = "1210 key NUMPAD4\n1311 key U\n1321 key U\n1331 key U\n1341 key U\n1351 key U\n"
                             "1361 key NUMPAD6\n1461 key I\n1471 key I\n1481 key I\n1491 key I\n1501 key I\n" +
                             run_Click(1505, 600, 388) + "1521 key W\n1531 key 0\n";
    const std::string out = run_LeaveFlight(1550) + "1850 key ESCAPE\n2000 key ESCAPE\n";
    const RunResult r = Road("menuroad", run_MenuRoadToFlight() + keys + out, 2150, &log, &dump, &wav);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long start = run_LogTick(log, "server start mode=single");
    ASSERT_GE(start, kRunMenuFlyTick) << log.substr(0, 2000);
    ASSERT_LT(start, 1100) << log.substr(0, 2000);
    EXPECT_GT(run_LogTick(log, "client end of flight choice=1"), 1550) << log.substr(0, 2000);

    ExpectFlightPicture(dump, 1200);
    // Each page of each MFD's ring as stored: on the left the situation
    // display, the pod video, the ring's first, the text list, the status
    // and the stores pages; on the right the status, the stores, the
    // situation display, the pod video, the ring's first and the text list.
    // Each step of a ring is logged with the page's record as the key
    // goes down.
    struct Page {
        long tick;
        const char* stored;
        const char* logged;  // "" for the page the MFD starts on
        bool pod;
    };
    const Page kPages[12] = {{1310, "page_situation.bmp", "", false},
                             {1320, "page_pod_video.bmp", "left record=5 page=3", true},
                             {1330, "page_ring_first.bmp", "left record=0 page=6", false},
                             {1340, "page_systems.bmp", "left record=1 page=0", false},
                             {1350, "page_status.bmp", "left record=2 page=1", false},
                             {1360, "page_stores.bmp", "left record=3 page=7", false},
                             {1460, "right_page_status.bmp", "", false},
                             {1470, "right_page_stores.bmp", "right record=3 page=7", false},
                             {1480, "right_page_situation.bmp", "right record=4 page=2", false},
                             {1490, "right_page_pod_video.bmp", "right record=5 page=3", true},
                             {1500, "right_page_ring_first.bmp", "right record=0 page=6", false},
                             {1510, "right_page_systems.bmp", "right record=1 page=0", false}};
    for (const Page& p : kPages) {
        ExpectMfdPage(dump, p.tick, p.stored);
        if (*p.logged) {
            EXPECT_EQ(run_LogTick(log, std::string(" cockpit mfd ") + p.logged), p.tick - 9) << p.stored;
        }
    }
    // Every page's strokes stand out from its screen at least as well as
    // the HUD's from the sky: the pod video's cross-hair from its picture.
    _EIMAGE2* cockpit = run_LoadFrameBefore(dump, 1200, 0);
    ASSERT_NE(cockpit, nullptr);
    const int32_t hud = run_HudContrast(cockpit);
    img_Free(cockpit);
    EXPECT_GT(hud, 100);
    for (const Page& p : kPages) {
        _EIMAGE2* img = run_LoadFrameBefore(dump, p.tick, 0);
        ASSERT_NE(img, nullptr) << p.tick;
        EXPECT_GE(p.pod ? run_PodCrossContrast(img) : run_PageContrast(img), hud) << p.stored << " against the HUD's "
                                                                                  << hud;
        // The pod video keeps inside the screen: the bezel beside it,
        // between two buttons at the height of the horizon, shows none of
        // its picture.
        if (p.pod) {
            EXPECT_EQ(run_Count(img, 14, 180, 70, 225, run_Green) + run_Count(img, 570, 180, 626, 225, run_Green), 0)
                << p.stored;
        }
        img_Free(img);
    }
    // The situation page's own strokes, which the bezel art does not carry.
    EXPECT_GT(LeftMfdPageInk(dump, 1310), 300);

    // The pointer over the right MFD's lowest right button picks its code,
    // and the click takes that MFD from the text list to the ring's first
    // page: the screen shows that page again.
    EXPECT_EQ(run_LogTick(log, " cockpit vcursor pick id=34 label=\"OSB R5\" panel=1 "), 1505) << log.substr(0, 4000);
    const std::string clicked = run_LogFrom(log, 1511);
    EXPECT_EQ(run_LogTick(clicked, " cockpit mfd right record=0 page=6"), 1515) << clicked.substr(0, 2000);
    _EIMAGE2* first = run_LoadFrameBefore(dump, 1500, 0);
    _EIMAGE2* list = run_LoadFrameBefore(dump, 1510, 0);
    _EIMAGE2* again = run_LoadFrameBefore(dump, 1520, 0);
    ASSERT_TRUE(first && list && again);
    const int32_t screen[4] = {80, 60, 480, 360};
    EXPECT_GT(run_Differ(list, again, screen), 1000);
    EXPECT_LT(run_Differ(first, again, screen), 50);
    for (_EIMAGE2* f : {first, list, again}) img_Free(f);

    // The open wing menu shows the orders available at the start apart from
    // the others; the wingman takes order 0.
    _EIMAGE2* menu = run_LoadFrameBefore(dump, 1530, 0);
    run_ExpectWingMenuAtTheStart(menu);
    img_Free(menu);
    const long order = run_LogTick(log, " wing order 0 unit=");
    EXPECT_GT(order, 1530) << log.substr(0, 3000);
    EXPECT_LT(order, 1540);

    // Back on the briefing after the flight, the pointer still rests where
    // the click left it, over the briefing's Statistics button: the click
    // made on the cockpit does not press it, the briefing stays.
    _EIMAGE2* briefing = run_LoadFrameBefore(dump, 990);
    _EIMAGE2* back = run_LoadFrameBefore(dump, 1840);
    ASSERT_TRUE(briefing && back);
    const int32_t title[4] = {160, 20, 320, 40};
    EXPECT_LT(run_Differ(briefing, back, title), 100);
    img_Free(briefing);
    img_Free(back);

    // The main screen again at the end, as it was before the road.
    _EIMAGE2* before = run_LoadFrameBefore(dump, 150);
    _EIMAGE2* after = run_LoadFrameBefore(dump, 2150);
    _EIMAGE2* flight = run_LoadFrameBefore(dump, 1250);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(flight, nullptr);
    EXPECT_GT(Alike(before, after), 10500);  // of 14000, the pointer's button aside
    EXPECT_LT(Alike(before, flight), 5000);
    img_Free(before);
    img_Free(after);
    img_Free(flight);

    // The menus' music plays; the flight is heard.
    EXPECT_GT(run_WavRms(wav, 200, 900), 300.0);
    EXPECT_GT(run_WavRms(wav, 1100, 1290), 100.0);
}

// The campaign's road, then the flight: the navigation panel view on the
// runway, the cockpit view for the take-off roll, the pull-up and a bank to
// the left, and the navigation panel view again. The attitude ball follows
// the climb and the bank, and the angle of attack and vertical velocity tapes
// the climb; the heading panel's drums show their digits.
TEST(KrxMenuRoad, CampaignPilotFliesAndTheGaugesFollowTheClimbAndTheBank) {
    std::string dump;
    const std::string dir = run_FreshDataDir("camproad", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const std::string wav = dir + "/run.wav";
    const std::string flight = "990 key NUMPAD5\n1040 key BACK\n1125 key F1\n1500 keydown DOWN\n1580 keyup DOWN\n"
                               "1590 keydown LEFT\n1630 keyup LEFT\n1645 key NUMPAD5\n";
    const RunResult r = run_Krx(dir, run_CampaignRoadToFlight("Maverick") + flight, 1760, &log,
                                {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=10",
                                 "KRX_AUDIODUMP=" + wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long start = run_LogTick(log, "server start mode=single");
    ASSERT_GT(start, kRunCampaignFlyTick) << log.substr(0, 2000);
    ASSERT_LT(start, 1050) << log.substr(0, 2000);
    // A pilot who never opens the loadout screen flies the briefing's
    // default loadout, drawn from the campaign's stock: missiles, not the
    // gun alone.
    const size_t stores = log.find(" player stores ");
    ASSERT_NE(stores, std::string::npos);
    const std::string line = log.substr(stores, log.find('\n', stores) - stores);
    EXPECT_NE(line.find(" 1x"), std::string::npos) << line;
    ExpectFlightPicture(dump, 1300);
    EXPECT_GT(run_WavRms(wav, start + 20, 1140), 100.0);

    _EIMAGE2* level = run_LoadFrame(dump, 1300);
    _EIMAGE2* climb = run_LoadFrame(dump, 1590);
    _EIMAGE2* bank = run_LoadFrame(dump, 1640);
    _EIMAGE2* panelLevel = run_LoadFrame(dump, 1120);
    _EIMAGE2* panelClimb = run_LoadFrame(dump, 1750);
    ASSERT_TRUE(level && climb && bank && panelLevel && panelClimb);
    EXPECT_GT(run_BallSky(climb), run_BallSky(level) + 300);
    // Steep in the climb, the ball shows little ground: its white bars slope.
    EXPECT_LT(std::fabs(run_BallHorizonSlope(level)), 0.1) << run_BallHorizonSlope(level);
    EXPECT_LT(std::fabs(run_BallBarSlope(climb)), 0.1) << run_BallBarSlope(climb);
    EXPECT_GT(std::fabs(run_BallBarSlope(bank)), 0.25) << run_BallBarSlope(bank);
    for (const int32_t* w : {kRunAoaWindow, kRunVviWindow}) EXPECT_GT(run_Differ(panelLevel, panelClimb, w), 40) << w[0];
    // Above the heading dial the range and course drums show light digits
    // in their dark windows.
    const auto digit = [](RunRgb c) { return c.r > 160 && std::abs(c.r - c.g) < 4 && std::abs(c.g - c.b) < 4; };
    for (const _EIMAGE2* f : {panelLevel, panelClimb}) {
        EXPECT_GT(run_Count(f, 200, 118, 292, 148, digit), 300);  // range
        EXPECT_GT(run_Count(f, 370, 118, 442, 148, digit), 200);  // course
    }
    for (_EIMAGE2* f : {level, climb, bank, panelLevel, panelClimb}) img_Free(f);
}

}  // namespace
