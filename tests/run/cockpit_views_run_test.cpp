// The cockpit's views as a pilot uses them: the navigation overlay's
// enlarged MFD on the card, the radar sweep picture of the situation page,
// the wingman menu's orders, the recent messages page, the look keys, the
// situation page's bottom row in the defence view, the standby ball in the
// horizon view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// F11 on the card puts the enlarged MFD at the top right, over the world:
// the sky stays in view beside it.
TEST(KrxCockpitViewsRun, TheNavigationOverlayOnTheCardKeepsTheWorldInView) {
    std::string dump;
    const std::string dir = run_FreshDataDir("navoverlay_card", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir, "60 key F11\n", 85, &log,
                                         {kRunCard, "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(log.find("card=1"), std::string::npos);
    _EIMAGE2* frame = run_LoadFrame(dump, 80);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 640);
    // The sky left of the inset and below it, the HUD's greens, the panel's
    // MFDs: the world is drawn.
    EXPECT_GT(run_Count(frame, 0, 20, 470, 150, run_Blue), 470 * 130 / 2);
    EXPECT_GT(run_Count(frame, 0, 170, 640, 200, run_Blue), 640 * 30 / 2);
    EXPECT_GT(run_Count(frame, 30, 380, 210, 470, run_Green), 30 * 90);
    // The inset: view 22's rectangle (241,5)-(316,80) at twice the scale,
    // dark with the map's lines in it.
    EXPECT_GT(run_Count(frame, 484, 12, 630, 158, run_Dark), 146 * 146 / 2);
    EXPECT_EQ(run_Count(frame, 484, 12, 630, 158, run_Blue), 0);
    img_Free(frame);
}

// V steps the left MFD's situation page to its radar picture: the beam
// sweeps over the ground, so the picture moves from one tick to the next and
// shows more than one shade of green.
TEST(KrxCockpitViewsRun, TheRadarSweepPictureMoves) {
    std::string log;
    const std::string dump = run_DumpedFlight(
        "radarsweep", std::string(kRunClimbOut) + "1100 key V\n1110 key V\n1120 key V\n1130 key V\n", 1400, 10, 0, &log);
    ASSERT_FALSE(dump.empty());
    const long radar = run_LogTick(log, " mfd submode 4\n");
    ASSERT_GT(radar, 0) << log.substr(0, 2000);
    // Long after the picture has been swept once over (both ways): what
    // changes now is the beam's own doing.
    const long at = (radar / 10 + 20) * 10;
    _EIMAGE2* a = run_LoadFrameBefore(dump, at);
    _EIMAGE2* b = run_LoadFrameBefore(dump, at + 10);
    _EIMAGE2* c = run_LoadFrameBefore(dump, at + 100);
    ASSERT_TRUE(a && b && c);
    // The left MFD's screen.
    constexpr int32_t x0 = 62, y0 = 366, x1 = 176, y1 = 452;
    int32_t changed = 0, changedLater = 0;
    std::set<uint32_t> greens;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            changed += run_PixelAt(a, x, y) != run_PixelAt(b, x, y);
            changedLater += run_PixelAt(b, x, y) != run_PixelAt(c, x, y);
            if (run_Green(run_Rgb(b, x, y))) greens.insert(run_PixelAt(b, x, y));
        }
    EXPECT_GT(changed, 20);
    EXPECT_GT(changedLater, 20);
    EXPECT_GE(greens.size(), 4u);
    img_Free(a);
    img_Free(b);
    img_Free(c);
}

// The wingman menu (W): the orders that can be given and those that cannot
// both read against the menu's dark box.
TEST(KrxCockpitViewsRun, TheWingmanMenusOrdersStandOutFromItsBox) {
    const std::string dump = run_DumpedFlight("wingmenu", "60 key W\n", 160, 10);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* menu = run_LoadFrameBefore(dump, 150);
    ASSERT_NE(menu, nullptr);
    // "0) Tight formation" can be given, "1) Loose formation" not (the
    // wingman keeps formation at the start).
    int32_t ink = 0;
    EXPECT_GE(run_TextContrast(menu, 30, 64, 180, 77, &ink), 4.5);
    EXPECT_GT(ink, 100);
    EXPECT_GE(run_TextContrast(menu, 30, 77, 180, 89, &ink), 3.0);
    EXPECT_GT(ink, 100);
    img_Free(menu);
}

// The recent messages page (Y) over the shaded sky, in software and on the
// card: the screenshot's "Saved" line reads against the page.
class KrxRecentMessagesRun : public ::testing::TestWithParam<bool> {};

TEST_P(KrxRecentMessagesRun, TheKeptLinesReadAgainstThePage) {
    const bool card = GetParam();
    std::vector<std::string> extra;
    if (card) extra.push_back(kRunCard);
    const std::string dump = run_DumpedFlight(card ? "recent_card" : "recent_soft",
                                              "60 keydown CONTROL\n60 keydown SHIFT\n61 key INSERT ext\n"
                                              "62 keyup SHIFT\n62 keyup CONTROL\n200 key Y\n",
                                              260, 10, 0, nullptr, extra);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* page = run_LoadFrameBefore(dump, 250);
    ASSERT_NE(page, nullptr);
    // The first kept line under the title, at the page's left edge.
    int32_t ink = 0;
    EXPECT_GE(run_TextContrast(page, 2, 52, 240, 68, &ink), 4.5);
    EXPECT_GT(ink, 60);
    img_Free(page);
}

INSTANTIATE_TEST_SUITE_P(Paths, KrxRecentMessagesRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Card" : "Software"; });

// The keypad's look keys snap the pilot's head about in the cockpit, parked
// on the runway: to the right (*) and back (+) the sky fills the top of the
// view, the ground the bottom down to the last row (none of the sky's
// colour under the runway near the aircraft), and the console is out of
// sight; forward (-) the console and its MFDs' pages are back.
class KrxLookKeysRun : public ::testing::TestWithParam<bool> {};

TEST_P(KrxLookKeysRun, TheViewTurnsAwayFromTheConsoleOverTheGroundAndBack) {
    const bool card = GetParam();
    std::vector<std::string> extra;
    if (card) extra.push_back(kRunCard);
    const std::string dump = run_DumpedFlight(card ? "looks_card" : "looks_soft", "60 key MULTIPLY\n200 key ADD\n340 key SUBTRACT\n",
                                              420, 10, 0, nullptr, extra);
    ASSERT_FALSE(dump.empty());
    // The left MFD's screen in the view ahead.
    constexpr int32_t x0 = 62, y0 = 366, x1 = 176, y1 = 452;
    for (const long tick : {190L, 330L}) {
        _EIMAGE2* look = run_LoadFrameBefore(dump, tick);
        ASSERT_NE(look, nullptr);
        EXPECT_GT(run_Count(look, 0, 20, 640, 120, run_Blue), 640 * 100 / 2) << tick;
        // (The software view window leaves the frame's last two rows.)
        EXPECT_GE(run_Count(look, 0, 400, 640, 478, run_Ground), 640 * 78 * 99 / 100) << tick;
        EXPECT_EQ(run_Count(look, x0, y0, x1, y1, run_Green), 0) << tick;
        img_Free(look);
    }
    _EIMAGE2* ahead = run_LoadFrameBefore(dump, 410);
    ASSERT_NE(ahead, nullptr);
    EXPECT_GT(run_Count(ahead, x0, y0, x1, y1, run_Green), 100);
    img_Free(ahead);
}

INSTANTIATE_TEST_SUITE_P(Paths, KrxLookKeysRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Card" : "Software"; });

// The defence view (keypad 4) shows the left MFD enlarged, its situation
// page in its first radar mode (V): the bezel's "DCLT" label stands alone in
// the bottom row, clear of the range ladder's ticks and numbers above it.
TEST(KrxCockpitViewsRun, TheSituationPagesBottomLabelStandsClearOfTheLadder) {
    std::string log;
    const std::string dump = run_DumpedFlight("sitlabels", "60 key NUMPAD4\n100 key V\n", 140, 10, 0, &log);
    ASSERT_FALSE(dump.empty());
    ASSERT_GT(run_LogTick(log, " mfd submode 1\n"), 0);
    _EIMAGE2* page = run_LoadFrameBefore(dump, 130);
    ASSERT_NE(page, nullptr);
    // The page's lines, bright green on the screen's dark green.
    const auto ink = [](RunRgb c) { return c.g > 100 && c.r < c.g && c.b < c.g; };
    // The bottom row, from under the ladder's ticks to the screen's edge:
    // the label's letters near the fifth button, nothing else.
    constexpr int32_t y0 = 409, y1 = 426, labelX0 = 445, labelX1 = 490;
    EXPECT_GT(run_Count(page, labelX0, y0, labelX1, y1, ink), 30);
    EXPECT_EQ(run_Count(page, 75, y0, labelX0, y1, ink), 0);
    EXPECT_EQ(run_Count(page, labelX1, y0, 535, y1, ink), 0);
    // The ladder is still drawn, above the row.
    EXPECT_GT(run_Count(page, 75, 380, 535, y0, ink), 100);
    img_Free(page);
}

// The horizon view (keypad 9) looks at the upper right console: the standby
// attitude ball sits in its own instrument, the case's light rim circling
// it at an even distance all round (not half over another dial's face).
TEST(KrxCockpitViewsRun, TheStandbyBallSitsInItsCase) {
    const std::string dump = run_DumpedFlight("standbycase", "100 key NUMPAD9\n", 220, 10);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* view = run_LoadFrameBefore(dump, 200);
    ASSERT_NE(view, nullptr);
    // The ball's extent: its sky and ground, on the console below the view
    // ahead.
    const auto ball = [](RunRgb c) {
        return (c.b > c.r + 30 && c.b < c.r + 80 && c.g > c.r) || (c.r > c.b + 30 && c.g > c.b && c.r > c.g);
    };
    int32_t x0 = 640, x1 = -1, y0 = 480, y1 = -1;
    for (int32_t y = 110; y < 380; y++)
        for (int32_t x = 176; x < 466; x++)
            if (ball(run_Rgb(view, x, y))) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GT(x1 - x0, 80);
    const double cx = (x0 + x1) / 2.0, cy = (y0 + y1) / 2.0, r = (x1 - x0) / 2.0;
    // A light, neutral rim a few pixels outside the ball, found nearly all
    // the way round.
    int32_t rimmed = 0;
    for (int32_t a = 0; a < 360; a++) {
        bool rim = false;
        for (double d = r + 3; d <= r + 14 && !rim; d += 1) {
            const int32_t x = (int32_t)std::lround(cx + d * std::cos(a * M_PI / 180));
            const int32_t y = (int32_t)std::lround(cy + d * std::sin(a * M_PI / 180));
            const RunRgb c = run_Rgb(view, x, y);
            rim = c.r >= 150 && std::abs(c.r - c.g) < 8 && std::abs(c.g - c.b) < 8;
        }
        rimmed += rim;
    }
    EXPECT_GT(rimmed, 330);
    img_Free(view);
}

}  // namespace
