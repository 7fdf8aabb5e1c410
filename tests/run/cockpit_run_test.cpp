// The real program's cockpit: the start view shows the 3D cockpit with its
// panel images below the view ahead, the defence view shows the left MFD's
// panel filling the screen, and the status view its page on its screen.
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

TEST(KrxCockpitRun, StartViewShowsTheCockpitAndPanelViewsTheLeftMfd) {
    // The flight starts in the cockpit view; the follow view, then the
    // defence panel view.
    std::string dump = Fly("cockpit", "100 key F3\n120 key NUMPAD4\n190 key NUMPAD7\n", 240);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* cockpit = run_LoadFrame(dump, 80);
    _EIMAGE2* defence = run_LoadFrame(dump, 180);
    ASSERT_NE(cockpit, nullptr);
    ASSERT_NE(defence, nullptr);
    ASSERT_EQ(cockpit->width, 640);
    ASSERT_EQ(cockpit->height, 480);
    // Both MFD screens on the console at the bottom, on the left and on
    // the right; the view ahead above it holds no panel.
    EXPECT_GT(run_Count(cockpit, 0, 380, 240, 480, MfdGreen), 5000);
    EXPECT_GT(run_Count(cockpit, 400, 380, 640, 480, MfdGreen), 5000);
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
    // The status view looks from its own eye over the left console: the
    // left MFD's page (its light strokes, not the HUD's) is drawn on that
    // MFD's screen at the right, and nowhere else.
    _EIMAGE2* status = run_LoadFrame(dump, 230);
    ASSERT_NE(status, nullptr);
    const auto ink = [](Rgb c) { return c.g > 180 && c.r > 100 && c.b > 100 && c.g > c.r + 50; };
    const int32_t onScreen = run_Count(status, 500, 80, 640, 440, ink);
    EXPECT_GT(onScreen, 200);
    EXPECT_EQ(run_Count(status, 0, 0, 640, 480, ink), onScreen);
    img_Free(cockpit);
    img_Free(defence);
    img_Free(status);
}

}  // namespace

namespace {

// The rectangle (x, y, w, h) of a frame against its stored picture
// tests/fixtures/cockpit/NAME.
void Stored(const _EIMAGE2* f, int32_t x, int32_t y, int32_t w, int32_t h, const char* name) {
    test_GoldenCompareIn("cockpit", run_RectRgb(f, x, y, w, h), w, h, name);
}

// The slope (rows per column) of the white bars inside the attitude ball:
// the least-squares line through its white pixels.
double BarSlope(const _EIMAGE2* f) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int32_t y = 392; y < 448; y++)
        for (int32_t x = 290; x < 350; x++) {
            const RunRgb c = run_Rgb(f, x, y);
            if (c.r < 180 || c.g < 180 || c.b < 180) continue;
            n++, sx += x, sy += y, sxx += (double)x * x, sxy += (double)x * y;
        }
    const double d = n * sxx - sx * sx;
    return n > 10 && d > 0 ? (n * sxy - sx * sy) / d : 0.0;
}

// The slope of the ball's horizon, the first row of ground below the sky in
// each column of the ball's middle.
double HorizonSlope(const _EIMAGE2* f) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int32_t x = 296; x < 344; x++)
        for (int32_t y = 392; y < 448; y++) {
            const RunRgb c = run_Rgb(f, x, y);
            if (!(c.r > c.b + 20 && c.g > c.b)) continue;
            n++, sx += x, sy += y, sxx += (double)x * x, sxy += (double)x * y;
            break;
        }
    const double d = n * sxx - sx * sx;
    return n > 10 && d > 0 ? (n * sxy - sx * sy) / d : 0.0;
}

// A flight worked as a player works the cockpit: the default keys page the
// MFDs, a click on a drawn bezel button presses it, the defence panel view
// shows from the start view, and after the take-off the attitude ball
// follows the climb and the bank (its horizon slopes).
TEST(KrxCockpitRun, KeysAndBezelClicksPageTheMfdsAndTheBallFollowsTheAircraft) {
    std::string log;
    const std::string dump = run_DumpedFlight("cockpitwork",
                                              "30 key U\n"
                                              "40 keydown SHIFT\n40 key U\n41 keyup SHIFT\n"
                                              "50 keydown SHIFT\n50 key U\n51 keyup SHIFT\n"
                                              "60 mouse 20 420\n70 lbutton down 20 420\n74 lbutton up 20 420\n"
                                              "80 key I\n"
                                              "90 key NUMPAD4\n"
                                              "100 key BACK\n"
                                              "200 key F1\n"
                                              "560 keydown DOWN\n600 keyup DOWN\n"
                                              "650 keydown LEFT\n690 keyup LEFT\n",
                                              710, 10, 0, &log);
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
    img_Free(defence);

    // The attitude ball in the middle of the console: more sky in the
    // climb than on the runway; in the bank its white bars slope.
    _EIMAGE2* runway = run_LoadFrame(dump, 300);
    _EIMAGE2* climb = run_LoadFrame(dump, 640);
    _EIMAGE2* bank = run_LoadFrame(dump, 700);
    ASSERT_NE(runway, nullptr);
    ASSERT_NE(climb, nullptr);
    ASSERT_NE(bank, nullptr);
    const auto sky = [](const _EIMAGE2* f) { return run_Count(f, 290, 392, 350, 448, run_Blue); };
    EXPECT_GT(sky(climb), sky(runway) + 300);
    EXPECT_LT(std::fabs(BarSlope(runway)), 0.1) << BarSlope(runway);
    EXPECT_LT(std::fabs(BarSlope(climb)), 0.1) << BarSlope(climb);
    EXPECT_GT(std::fabs(HorizonSlope(bank)), 0.25) << HorizonSlope(bank);
    EXPECT_LT(std::fabs(HorizonSlope(runway)), 0.1) << HorizonSlope(runway);
    // The console's gauges (attitude ball, heading drums) as stored.
    Stored(runway, 240, 356, 160, 124, "gauges_runway.bmp");
    Stored(climb, 240, 356, 160, 124, "gauges_climb.bmp");
    Stored(bank, 240, 356, 160, 124, "gauges_bank.bmp");
    img_Free(runway);
    img_Free(climb);
    img_Free(bank);
}

// The stores view (over the centre console) from the start view: the
// heading panel's range and course drums show light digits in their dark
// windows.
TEST(KrxCockpitRun, StoresViewShowsTheHeadingDrumDigits) {
    const std::string dump = run_DumpedFlight("hsidrums", "40 key NUMPAD2\n", 180, 10, 0, nullptr,
                                              {"KRX_FRAMEDUMP_TICKS=1"});
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* view = run_LoadFrame(dump, 170);
    ASSERT_NE(view, nullptr);
    const auto digit = [](RunRgb c) { return c.r > 160 && std::abs(c.r - c.g) < 4 && std::abs(c.g - c.b) < 4; };
    EXPECT_GT(run_Count(view, 205, 368, 300, 393, digit), 150);  // range
    EXPECT_GT(run_Count(view, 350, 368, 440, 393, digit), 150);  // course
    Stored(view, 200, 362, 240, 34, "hsi_drums.bmp");
    img_Free(view);
}

}  // namespace
