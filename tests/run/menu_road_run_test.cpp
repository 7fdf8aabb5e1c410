// The player's roads from the main screen into a flight and back, checked by
// what a player sees and hears: Single Mission, the briefing, the loadout,
// Fly, leaving through the abort menu and the debriefing, back out to the
// main screen; and Campaign, a new pilot, Fly. The flight's frames must show
// the world, the HUD, both MFDs and the attitude ball; the dump's sound must
// carry the menus' music and the flight's sound.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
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

// The left MFD's screen of the defence view at the tick against its stored
// picture tests/fixtures/cockpit/NAME.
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

// How far apart two colours are (the length of their difference).
int32_t Apart(RunRgb a, RunRgb b) {
    const int32_t dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return (int32_t)std::lround(std::sqrt((double)(dr * dr + dg * dg + db * db)));
}

// The most common colour of the rectangle's pixels that pass `test`.
template <typename Test>
RunRgb Commonest(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test test) {
    std::map<uint32_t, int32_t> seen;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            if (test(c)) seen[(uint32_t)c.r << 16 | (uint32_t)c.g << 8 | (uint32_t)c.b]++;
        }
    uint32_t best = 0;
    int32_t most = 0;
    for (const auto& [rgb, n] : seen)
        if (n > most) best = rgb, most = n;
    return {(int32_t)(best >> 16), (int32_t)(best >> 8 & 255), (int32_t)(best & 255)};
}

// How far the strokes stand out: the HUD's ink from the sky in the cockpit
// view; a page's ink (its commonest colour other than the screen's) from
// the left MFD's screen in the defence view.
int32_t HudContrast(const std::string& dump, long tick) {
    _EIMAGE2* img = run_LoadFrameBefore(dump, tick, 0);
    if (!img) return -1;
    const RunRgb ink = Commonest(img, 180, 120, 460, 240, [](RunRgb c) { return c.g >= 200 && c.r < 120 && c.b < 120; });
    const RunRgb sky = Commonest(img, 180, 120, 460, 240, run_Blue);
    img_Free(img);
    return Apart(ink, sky);
}
int32_t PageContrast(const std::string& dump, long tick) {
    _EIMAGE2* img = run_LoadFrameBefore(dump, tick, 0);
    if (!img) return -1;
    const RunRgb screen = Commonest(img, 80, 60, 560, 420, [](RunRgb) { return true; });
    const RunRgb ink = Commonest(img, 80, 60, 560, 420, [&](RunRgb c) { return Apart(c, screen) > 24; });
    img_Free(img);
    return Apart(ink, screen);
}

TEST(KrxMenuRoad, QuickMissionLoadoutFlyLeaveAndBackToTheMainScreen) {
    std::string log, dump, wav;
    // In the flight the defence view shows the left MFD, and U steps it
    // through the six pages of its ring. Out of the briefing and the quick
    // mission list with Escape.
    const std::string pages = "1210 key NUMPAD4\n1311 key U\n1321 key U\n1331 key U\n1341 key U\n1351 key U\n";
    const RunResult r = Road("menuroad",
                             run_MenuRoadToFlight() + pages + run_LeaveFlight(1400) + "1700 key ESCAPE\n1850 key ESCAPE\n",
                             2000, &log, &dump, &wav);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long start = run_LogTick(log, "server start mode=single");
    ASSERT_GE(start, kRunMenuFlyTick) << log.substr(0, 2000);
    ASSERT_LT(start, 1100) << log.substr(0, 2000);
    EXPECT_GT(run_LogTick(log, "client end of flight choice=1"), 1400) << log.substr(0, 2000);

    ExpectFlightPicture(dump, 1200);
    // Each page of the left MFD as stored: the situation display, the pod
    // video, the ring's first, the systems, the status and the stores pages.
    const char* const kPages[6] = {"page_situation.bmp", "page_pod_video.bmp", "page_ring_first.bmp",
                                   "page_systems.bmp",   "page_status.bmp",    "page_stores.bmp"};
    for (int32_t k = 0; k < 6; k++) ExpectMfdPage(dump, 1310 + 10 * k, kPages[k]);
    // Every page's strokes stand out from its screen at least as well as
    // the HUD's from the sky (the pod video is a picture, not strokes).
    const int32_t hud = HudContrast(dump, 1200);
    EXPECT_GT(hud, 100);
    for (int32_t k = 0; k < 6; k++)
        if (k != 1) {
            EXPECT_GE(PageContrast(dump, 1310 + 10 * k), hud) << kPages[k] << " against the HUD's " << hud;
        }
    // The pod video keeps inside the screen: the bezel beside it, between
    // two buttons at the height of the horizon, shows none of its picture.
    _EIMAGE2* pod = run_LoadFrameBefore(dump, 1320, 0);
    ASSERT_NE(pod, nullptr);
    EXPECT_EQ(run_Count(pod, 14, 180, 70, 225, run_Green) + run_Count(pod, 570, 180, 626, 225, run_Green), 0);
    img_Free(pod);
    // The situation page's own strokes, which the bezel art does not carry.
    EXPECT_GT(LeftMfdPageInk(dump, 1310), 300);

    // The main screen again at the end, as it was before the road.
    _EIMAGE2* before = run_LoadFrameBefore(dump, 150);
    _EIMAGE2* after = run_LoadFrameBefore(dump, 2000);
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
// the climb.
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
    for (_EIMAGE2* f : {level, climb, bank, panelLevel, panelClimb}) img_Free(f);
}

}  // namespace
