// The real program's cockpit: the start view shows the 3D cockpit with its
// panel images below the view ahead, the defence view shows the left MFD's
// panel filling the screen, and every other panel view key its panel.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "menu/golden_compare.h"
#include "run_util.h"

namespace {

using Rgb = RunRgb;
Rgb PixelAt(const _EIMAGE2* img, int32_t x, int32_t y) { return run_Rgb(img, x, y); }
// The MFD screens' dark green.
bool MfdGreen(Rgb c) { return c.g >= 24 && c.g <= 64 && c.r < 16 && c.b < 16; }
// Runs the single-player flight with the script and returns the frame dump
// folder.
std::string Fly(const std::string& name, const std::string& script, int ticks) {
    return run_DumpedFlight(name, script, ticks, 10);
}

// The rectangle (x, y, w, h) of a frame against its stored picture
// tests/fixtures/cockpit/NAME.
void Stored(const _EIMAGE2* f, int32_t x, int32_t y, int32_t w, int32_t h, const char* name) {
    test_GoldenCompareIn("cockpit", run_RectRgb(f, x, y, w, h), w, h, name);
}

// Where the gauges are seen, (x, y, w, h): the threat scope in the status
// view, the standby ball in the horizon view, the heading panel with its
// drums and the angle of attack and vertical velocity tapes (left and right
// of it) in the navigation panel view.
constexpr int32_t kThreatScope[4] = {174, 90, 296, 300};
constexpr int32_t kStandbyBall[4] = {190, 110, 126, 126};
constexpr int32_t kHeadingPanel[4] = {190, 110, 260, 260};
constexpr int32_t kTapes[4] = {0, 312, 640, 124};

// Pixels of the panel views' instruments, and the console of the start view.
bool Rim(Rgb c) { return c.r >= 185 && c.r <= 210 && std::abs(c.r - c.g) < 6 && std::abs(c.g - c.b) < 6; }
bool BallSky(Rgb c) { return c.b > c.r + 30 && c.b < c.r + 80 && c.g > c.r; }
bool BallGround(Rgb c) { return c.r > c.b + 30 && c.g > c.b && c.r > c.g; }
bool Red(Rgb c) { return c.r > 120 && c.g < 80 && c.b < 80; }
bool DrumDigit(Rgb c) { return c.r > 160 && std::abs(c.r - c.g) < 4 && std::abs(c.g - c.b) < 4; }
bool StartView(const _EIMAGE2* f) {
    return run_Count(f, 0, 380, 240, 480, MfdGreen) > 5000 && run_Count(f, 400, 380, 640, 480, MfdGreen) > 5000;
}

TEST(KrxCockpitRun, StartViewShowsTheCockpitAndEveryPanelViewKeyItsPanel) {
    // The flight starts in the cockpit view; the follow view, then the
    // defence panel view, and back to the start view (F1). Then each other
    // panel view key of the default map, in turn, from the start view, with
    // F1 back to it after the eye has come to the panel: status, horizon,
    // throttle, stores, stick and attack.
    const char* const kKeys[6] = {"NUMPAD7", "NUMPAD9", "NUMPAD1", "NUMPAD2", "NUMPAD3", "NUMPAD6"};
    std::string script = "100 key F3\n120 key NUMPAD4\n190 key F1\n";
    for (int32_t k = 0; k < 6; k++) {
        const long at = 300 + 210 * k;
        script += std::to_string(at) + " key " + kKeys[k] + "\n" + std::to_string(at + 101) + " key F1\n";
    }
    std::string dump = Fly("cockpit", script, 1460);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* cockpit = run_LoadFrame(dump, 80);
    _EIMAGE2* defence = run_LoadFrame(dump, 180);
    ASSERT_NE(cockpit, nullptr);
    ASSERT_NE(defence, nullptr);
    ASSERT_EQ(cockpit->width, 640);
    ASSERT_EQ(cockpit->height, 480);
    // Both MFD screens on the console at the bottom, on the left and on
    // the right; the view ahead above it holds no panel.
    EXPECT_TRUE(StartView(cockpit));
    // (The grass of the ground ahead may share the dark green here and there.)
    EXPECT_LT(run_Count(cockpit, 0, 0, 640, 240, MfdGreen), 640 * 240 / 100);
    // The HUD stands above the glare shield: its strokes and texts down to
    // the steerpoint label, none on the console between the shield's edge
    // and the MFD screens.
    const auto hud = [](Rgb c) { return c.g >= 200 && c.r < 120 && c.b < 120; };
    EXPECT_GT(run_Count(cockpit, 180, 120, 460, 320, hud), 500);
    EXPECT_GT(run_Count(cockpit, 190, 290, 230, 318, hud), 10);  // the steerpoint label
    EXPECT_EQ(run_Count(cockpit, 0, 320, 640, 382, hud), 0);
    // The defence view: the left MFD's screen fills the middle of the
    // screen, its bezel buttons along the top edge.
    EXPECT_GT(run_Count(defence, 0, 0, 640, 480, MfdGreen), 640 * 480 / 2);
    EXPECT_TRUE(MfdGreen(PixelAt(defence, 200, 200)));
    EXPECT_FALSE(MfdGreen(PixelAt(defence, 320, 20)));

    // Each key, pressed in the start view, brings its panel: the pixels of
    // its instrument, which the start view does not show there.
    const struct {
        int32_t rect[4];  // x0, y0, x1, y1
        bool (*test)(Rgb);
        int32_t least;
        const char* what;
    } kPanels[6] = {{{174, 90, 470, 390}, Rim, 3000, "the threat scope's rim"},
                    {{190, 110, 316, 236}, BallGround, 2000, "the standby ball's ground"},
                    {{280, 170, 640, 280}, Rim, 1500, "the round gauges' rims"},
                    {{190, 130, 440, 350}, BallSky, 8000, "the attitude ball's sky"},
                    {{260, 150, 370, 200}, Red, 200, "the stick's red button"},
                    {{80, 60, 560, 360}, MfdGreen, 120000, "the right MFD's screen"}};
    _EIMAGE2* panel[6] = {};
    for (int32_t k = 0; k < 6; k++) {
        const long at = 300 + 210 * k;
        _EIMAGE2* before = run_LoadFrame(dump, at - 10);
        panel[k] = run_LoadFrame(dump, at + 100);
        ASSERT_TRUE(before && panel[k]) << kKeys[k];
        EXPECT_TRUE(StartView(before)) << kKeys[k];
        const auto& p = kPanels[k];
        const int32_t* r = p.rect;
        EXPECT_GT(run_Count(panel[k], r[0], r[1], r[2], r[3], p.test), p.least) << kKeys[k] << ": " << p.what;
        EXPECT_LT(run_Count(before, r[0], r[1], r[2], r[3], p.test), p.least / 4) << kKeys[k] << ": " << p.what;
        img_Free(before);
    }
    _EIMAGE2* const status = panel[0];
    _EIMAGE2* const horizon = panel[1];
    _EIMAGE2* const stores = panel[3];
    _EIMAGE2* const attack = panel[5];
    // The status view looks from its own eye over the left console: the
    // left MFD's page (its light strokes, not the HUD's) is drawn on that
    // MFD's screen at the right edge, its left part in view (its title and
    // the first labels of its lower range ladder), and nowhere else.
    const auto ink = [](Rgb c) { return c.g > 180 && c.r > 100 && c.b > 100 && c.g > c.r + 50; };
    const int32_t onScreen = run_Count(status, 560, 40, 640, 360, ink);
    EXPECT_GT(onScreen, 8);
    EXPECT_EQ(run_Count(status, 0, 0, 640, 480, ink), onScreen);
    // The stores view: the heading panel's range and course drums below
    // the attitude ball show light digits in their dark windows.
    EXPECT_GT(run_Count(stores, 205, 368, 300, 393, DrumDigit), 150);
    EXPECT_GT(run_Count(stores, 350, 368, 440, 393, DrumDigit), 150);
    // The attack view: the right MFD's page stands out from its screen at
    // least as well as the HUD from the sky.
    const int32_t hudContrast = run_HudContrast(cockpit);
    EXPECT_GT(hudContrast, 100);
    EXPECT_GE(run_PageContrast(attack), hudContrast);
    // Level on the runway: the threat scope in the status view, the
    // standby attitude ball in the horizon view, as stored.
    Stored(status, kThreatScope[0], kThreatScope[1], kThreatScope[2], kThreatScope[3], "threat_level.bmp");
    Stored(horizon, kStandbyBall[0], kStandbyBall[1], kStandbyBall[2], kStandbyBall[3], "standby_level.bmp");
    img_Free(cockpit);
    img_Free(defence);
    for (_EIMAGE2* f : panel) img_Free(f);
}

}  // namespace

namespace {


// A flight worked as a player works the cockpit: the default keys page the
// MFDs, a click on a drawn bezel button presses it, the defence panel view
// shows from the start view, and after the take-off the attitude ball
// follows the climb and the bank (its horizon slopes), and so do the tapes,
// the threat scope and the standby ball in their panel views.
TEST(KrxCockpitRun, KeysAndBezelClicksPageTheMfdsAndTheBallFollowsTheAircraft) {
    std::string log;
    const std::string dump = run_DumpedFlight("cockpitwork",
                                              "30 key U\n"
                                              "40 keydown SHIFT\n40 key U\n41 keyup SHIFT\n"
                                              "50 keydown SHIFT\n50 key U\n51 keyup SHIFT\n"
                                              "60 mouse 55 390\n70 lbutton down 55 390\n74 lbutton up 55 390\n"
                                              "80 key I\n"
                                              "90 key NUMPAD4\n"
                                              "100 key BACK\n"
                                              "200 key NUMPAD5\n"
                                              "310 key F1\n"
                                              "560 keydown DOWN\n600 keyup DOWN\n"
                                              "650 keydown LEFT\n690 keyup LEFT\n"
                                              "705 key NUMPAD5\n825 key NUMPAD7\n935 key NUMPAD9\n",
                                              1045, 10, 0, &log);
    ASSERT_FALSE(dump.empty());
    // U and Shift+U step the left MFD's pages (situation, pod video, back,
    // stores), I the right one's (status to stores).
    EXPECT_EQ(run_LogTick(log, " cockpit mfd left record=5 page=3"), 30) << log.substr(0, 3000);
    EXPECT_EQ(run_LogTick(log, " cockpit mfd left record=4 page=2"), 40);
    EXPECT_EQ(run_LogTick(log, " cockpit mfd left record=3 page=7"), 50);
    EXPECT_EQ(run_LogTick(log, " cockpit mfd right record=3 page=7"), 80);
    // The cursor over the stores page's second left-column button picks its
    // code, and the click takes the left MFD to the air stores page.
    EXPECT_EQ(run_LogTick(log, " cockpit vcursor pick id=14 label=\"OSB L2\" panel=0 "), 60);
    EXPECT_EQ(run_LogTick(log, " cockpit mfd left record=9 page=8"), 70);

    // The defence view, straight from the start view: the left MFD's screen
    // fills the screen.
    _EIMAGE2* defence = run_LoadFrame(dump, 190);
    ASSERT_NE(defence, nullptr);
    EXPECT_GT(run_Count(defence, 0, 0, 640, 480, MfdGreen), 640 * 480 / 2);
    // Its page's strokes (the air stores page's title and labels) stand
    // out bright from the dark screen.
    const auto ink = [](RunRgb c) { return c.g >= 150 && c.g >= c.r + 40 && c.g >= c.b + 40; };
    EXPECT_GT(run_Count(defence, 80, 60, 560, 420, ink), 100);
    Stored(defence, 74, 52, 496, 372, "mfd_air_stores.bmp");
    // They stand out at least as well as the HUD's from the sky ahead.
    _EIMAGE2* ahead = run_LoadFrame(dump, 450);
    ASSERT_NE(ahead, nullptr);
    const int32_t hud = run_HudContrast(ahead);
    EXPECT_GT(hud, 100);
    EXPECT_GE(run_PageContrast(defence), hud);
    img_Free(ahead);
    img_Free(defence);

    // The attitude ball in the middle of the console: more sky in the
    // climb than on the runway; in the bank its white bars slope.
    _EIMAGE2* runway = run_LoadFrame(dump, 450);
    _EIMAGE2* climb = run_LoadFrame(dump, 640);
    _EIMAGE2* bank = run_LoadFrame(dump, 700);
    ASSERT_NE(runway, nullptr);
    ASSERT_NE(climb, nullptr);
    ASSERT_NE(bank, nullptr);
    EXPECT_GT(run_BallSky(climb), run_BallSky(runway) + 300);
    EXPECT_LT(std::fabs(run_BallBarSlope(runway)), 0.1) << run_BallBarSlope(runway);
    EXPECT_LT(std::fabs(run_BallBarSlope(climb)), 0.1) << run_BallBarSlope(climb);
    EXPECT_GT(std::fabs(run_BallHorizonSlope(bank)), 0.25) << run_BallHorizonSlope(bank);
    EXPECT_LT(std::fabs(run_BallHorizonSlope(runway)), 0.1) << run_BallHorizonSlope(runway);
    // The console's gauges (attitude ball, heading drums) as stored.
    Stored(runway, 240, 356, 160, 124, "gauges_runway.bmp");
    Stored(climb, 240, 356, 160, 124, "gauges_climb.bmp");
    Stored(bank, 240, 356, 160, 124, "gauges_bank.bmp");
    img_Free(runway);
    img_Free(climb);
    img_Free(bank);

    // The navigation panel view on the runway and again after the climb and
    // the bank: the angle of attack and vertical velocity tapes have moved
    // in their windows.
    _EIMAGE2* level = run_LoadFrame(dump, 300);
    _EIMAGE2* up = run_LoadFrame(dump, 820);
    ASSERT_NE(level, nullptr);
    ASSERT_NE(up, nullptr);
    const auto tick = [](RunRgb c) { return c.r > 150 && c.g > 150 && c.b > 100; };
    for (const int32_t* w : {kRunAoaWindow, kRunVviWindow}) {
        EXPECT_GT(run_Count(level, w[0], w[1], w[0] + w[2], w[1] + w[3], tick), 20) << w[0];  // a tape is seen
        EXPECT_GT(run_Differ(level, up, w), 40) << w[0];
    }
    Stored(level, kTapes[0], kTapes[1], kTapes[2], kTapes[3], "tapes_level.bmp");
    Stored(up, kTapes[0], kTapes[1], kTapes[2], kTapes[3], "tapes_climb.bmp");
    Stored(level, kHeadingPanel[0], kHeadingPanel[1], kHeadingPanel[2], kHeadingPanel[3], "heading_level.bmp");
    Stored(up, kHeadingPanel[0], kHeadingPanel[1], kHeadingPanel[2], kHeadingPanel[3], "heading_climb.bmp");
    img_Free(level);
    img_Free(up);
    // In the climb: the threat scope and the standby ball as stored.
    _EIMAGE2* status = run_LoadFrame(dump, 930);
    _EIMAGE2* horizon = run_LoadFrame(dump, 1040);
    ASSERT_NE(status, nullptr);
    ASSERT_NE(horizon, nullptr);
    Stored(status, kThreatScope[0], kThreatScope[1], kThreatScope[2], kThreatScope[3], "threat_climb.bmp");
    Stored(horizon, kStandbyBall[0], kStandbyBall[1], kStandbyBall[2], kStandbyBall[3], "standby_climb.bmp");
    img_Free(status);
    img_Free(horizon);
}

// The navigation panel view from the start view: the eye glides inside the
// 3D cockpit down to the heading panel, which comes to fill the middle of
// the screen while the world stays ahead, and once the eye is there the 2D
// panel shows alone. Then the stores view (over the centre console): the
// heading panel's range and course drums show light digits in their dark
// windows.
TEST(KrxCockpitRun, NavigationPanelGlidesInFromTheStartViewAndTheStoresViewShowsTheDrumDigits) {
    const std::string dump = run_DumpedFlight("hsidrums", "40 key NUMPAD5\n170 key NUMPAD2\n", 310, 10, 0, nullptr,
                                              {"KRX_FRAMEDUMP_TICKS=1"});
    ASSERT_FALSE(dump.empty());
    const auto white = [](RunRgb c) { return c.r > 180 && std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8; };
    _EIMAGE2* start = run_LoadFrame(dump, 30);
    _EIMAGE2* gliding = run_LoadFrame(dump, 80);
    _EIMAGE2* panel = run_LoadFrame(dump, 160);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(gliding, nullptr);
    ASSERT_NE(panel, nullptr);
    // The heading dial's white ring and marks in the middle of the screen:
    // none from the head (the only white there the runway's centre line
    // along the horizon, some hundreds of pixels from the pilot's height),
    // many a second after the key, more on the panel.
    const auto dial = [&](const _EIMAGE2* f) { return run_Count(f, 200, 120, 440, 360, white); };
    EXPECT_LT(dial(start), 600);
    EXPECT_GT(dial(gliding), 2000);
    EXPECT_GT(dial(panel), 5000);
    // While gliding the world is still seen through the canopy above the
    // panel; the panel view draws none of it.
    EXPECT_GT(run_Count(gliding, 0, 0, 640, 240, run_Blue), 5000);
    EXPECT_EQ(run_Count(panel, 0, 0, 640, 480, run_Blue), 0);
    // The eye comes to rest on the panel's own eye, not held a little off
    // it: a little over two seconds after the key the panel view already
    // shows as it does at rest.
    _EIMAGE2* arrived = run_LoadFrame(dump, 130);
    ASSERT_NE(arrived, nullptr);
    const int32_t screen[4] = {0, 0, 640, 480};
    EXPECT_EQ(run_Differ(arrived, panel, screen), 0);
    img_Free(arrived);
    img_Free(start);
    img_Free(gliding);
    img_Free(panel);

    _EIMAGE2* view = run_LoadFrame(dump, 300);
    ASSERT_NE(view, nullptr);
    const auto digit = [](RunRgb c) { return c.r > 160 && std::abs(c.r - c.g) < 4 && std::abs(c.g - c.b) < 4; };
    EXPECT_GT(run_Count(view, 205, 368, 300, 393, digit), 150);  // range
    EXPECT_GT(run_Count(view, 350, 368, 440, 393, digit), 150);  // course
    Stored(view, 200, 362, 240, 34, "hsi_drums.bmp");
    img_Free(view);
}


// The MFD's texts read in the defence view, where its screen fills the
// frame: the text list page's capitals stand 8 pixels tall or more (its first
// line, the data link's, from its top row of ink to its bottom), and the
// ground mode menu and the other stores page, reached by clicks on the
// bezel's left column, show their labels as stored.
TEST(KrxCockpitRun, TheMfdTextsReadInThePanelView) {
    // The left column's second and fourth buttons in the defence view.
    const int32_t x = 40, l2 = 166, l4 = 316;
    const std::string script = "30 key NUMPAD4\n150 key U\n155 key U\n160 key U\n"
                               "180 keydown SHIFT\n180 key U\n180 keyup SHIFT\n" +
                               run_Click(190, x, l2) + run_Click(210, x, l4) +
                               "240 keydown SHIFT\n240 key U\n240 keyup SHIFT\n" + run_Click(250, x, l4);
    std::string log;
    const std::string dump = run_DumpedFlight("mfdtexts", script, 280, 10, 0, &log);
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(run_LogTick(log, " cockpit mfd left record=1 "), 160) << log.substr(0, 3000);
    EXPECT_EQ(run_LogTick(log, " cockpit mfd left record=6 "), 200) << log.substr(0, 3000);
    EXPECT_EQ(run_LogTick(log, " cockpit mfd left record=14 "), 220) << log.substr(0, 3000);
    EXPECT_EQ(run_LogTick(log, " cockpit mfd left record=11 "), 260) << log.substr(0, 3000);
    _EIMAGE2* list = run_LoadFrame(dump, 170);
    ASSERT_NE(list, nullptr);
    const auto ink = [](RunRgb c) { return c.g >= 150 && c.g >= c.r + 40 && c.g >= c.b + 40; };
    int32_t top = -1, bottom = -1;
    for (int32_t y = 120; y < 160; y++)
        if (run_Count(list, 250, y, 340, y + 1, ink) > 0) {
            if (top < 0) top = y;
            bottom = y;
        } else if (top >= 0) {
            break;
        }
    EXPECT_GE(bottom - top + 1, 8) << top << " " << bottom;
    EXPECT_LE(bottom - top + 1, 11) << top << " " << bottom;
    img_Free(list);
    for (const auto& [tick, stored] : {std::pair{230L, "page_ground_modes.bmp"}, std::pair{270L, "page_other_stores.bmp"}}) {
        _EIMAGE2* img = run_LoadFrame(dump, tick);
        ASSERT_NE(img, nullptr) << tick;
        test_GoldenCompareIn("cockpit", run_MfdPageRgb(img), kRunMfdPageWidth, kRunMfdPageHeight, stored);
        img_Free(img);
    }
}

// The left MFD's pages below the ring, reached as a player reaches them: in
// the cockpit view U and Shift+U step the ring and a click on the bezel's
// left column follows a button; the defence view then shows the page
// filling the screen, as stored. There the bezel is seen close up, and a
// click on its lowest left buttons presses them too.
TEST(KrxCockpitRun, BezelClicksReachTheMfdPagesBelowTheRing) {
    // L2 and L3 of the left column in the cockpit view; L4 and L5 in the
    // defence view.
    const std::string script = "60 keydown SHIFT\n60 key U\n61 keyup SHIFT\n" + run_Click(60, 55, 408) +
                               "80 key NUMPAD4\n200 key F1\n"
                               "210 keydown SHIFT\n210 key U\n211 keyup SHIFT\n220 key U\n230 key U\n240 key U\n" +
                               run_Click(300, 55, 390) + "320 key NUMPAD4\n430 key F1\n" + run_Click(530, 55, 390) +
                               "550 key NUMPAD4\n" + run_Click(660, 20, 315) + "700 key U\n705 key U\n" +
                               run_Click(710, 20, 390);
    std::string log;
    const std::string dump = run_DumpedFlight("mfdpages", script, 770, 10, 0, &log);
    ASSERT_FALSE(dump.empty());
    // The stores page's L3 leads to the ground stores page, the menu page's
    // L2 to the situation display's menu, and its L2 to the air modes.
    const struct {
        long press, shown;
        const char* record;
        const char* stored;
    } pages[] = {{70, 190, "record=10 ", "page_ground_stores.bmp"},
                 {310, 420, "record=6 ", "page_situation_menu.bmp"},
                 {540, 650, "record=13 ", "page_air_modes.bmp"}};
    // Each page's strokes stand out from its screen at least as well as the
    // HUD's from the sky ahead before the first key.
    _EIMAGE2* ahead = run_LoadFrame(dump, 50);
    ASSERT_NE(ahead, nullptr);
    const int32_t hud = run_HudContrast(ahead);
    img_Free(ahead);
    EXPECT_GT(hud, 100);
    for (const auto& p : pages) {
        EXPECT_EQ(run_LogTick(log, std::string(" cockpit mfd left ") + p.record), p.press) << p.stored;
        _EIMAGE2* img = run_LoadFrame(dump, p.shown);
        ASSERT_NE(img, nullptr) << p.shown;
        test_GoldenCompareIn("cockpit", run_MfdPageRgb(img), kRunMfdPageWidth, kRunMfdPageHeight, p.stored);
        EXPECT_GE(run_PageContrast(img), hud) << p.stored;
        img_Free(img);
    }
    // In the defence view the cursor picks L4 (code 16) on the air modes
    // page, and the click takes the MFD back to the situation display; then
    // on the ring's first page it picks L5 (code 17), whose click shows the
    // status page.
    // (The log from the defence view on: the cursor picked these buttons
    // before, in the cockpit view.)
    size_t from = 0;
    while (from < log.size() && atol(log.c_str() + from) < 650) {
        from = log.find('\n', from);
        from = from == std::string::npos ? log.size() : from + 1;
    }
    const std::string defence = log.substr(from);
    EXPECT_EQ(run_LogTick(defence, " cockpit vcursor pick id=16 label=\"OSB L4\" panel=0 "), 660) << defence;
    EXPECT_EQ(run_LogTick(defence, " cockpit mfd left record=4 "), 670);
    EXPECT_EQ(run_LogTick(defence, " cockpit vcursor pick id=17 label=\"OSB L5\" panel=0 "), 710);
    EXPECT_EQ(run_LogTick(defence, " cockpit mfd left record=2 "), 720);
    _EIMAGE2* modes = run_LoadFrame(dump, 650);
    _EIMAGE2* display = run_LoadFrame(dump, 690);
    _EIMAGE2* status = run_LoadFrame(dump, 760);
    ASSERT_NE(modes, nullptr);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(status, nullptr);
    const int32_t screen[4] = {74, 52, 496, 372};
    EXPECT_GT(run_Differ(modes, display, screen), 1000);
    test_GoldenCompareIn("cockpit", run_MfdPageRgb(status), kRunMfdPageWidth, kRunMfdPageHeight,
                         "page_status_clicked.bmp");
    for (const _EIMAGE2* f : {display, status}) EXPECT_GE(run_PageContrast(f), hud);
    img_Free(modes);
    img_Free(display);
    img_Free(status);
}

}  // namespace
