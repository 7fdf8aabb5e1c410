// A single-player flight in the HUD view: the dumped frames show the HUD's
// boresight cross and its airspeed, altitude and heading tapes in the HUD
// colour around the middle of the screen, and nothing of it far outside;
// during the take-off the pitch ladder moves with the pitch; a locked
// medium-range missile's steering circle lies inside its range circle;
// N and Shift+N step the steerpoint readout forward and back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

bool HudInk(const _EIMAGE2* img, int32_t x, int32_t y) {
    const uint8_t* p = img->rows[y] + x * 3;  // blue, green, red
    return p[1] >= 200 && p[0] < 120 && p[2] < 120;
}

int32_t InkIn(const _EIMAGE2* img, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t n = 0;
    for (int32_t y = y1; y < y2; y++)
        for (int32_t x = x1; x < x2; x++) n += HudInk(img, x, y);
    return n;
}

// A single-player flight run with the script, its frames dumped every
// `every` frames into the returned folder ("" when the run failed).
std::string HudRun(const std::string& name, const std::string& keys, int32_t ticks, int32_t every, int bits = 16) {
    return run_DumpedFlight(name, keys, ticks, every, bits == 16 ? 0 : bits);
}

class KrxHudRun : public ::testing::TestWithParam<int> {};

TEST_P(KrxHudRun, HudViewShowsTapesAndBoresight) {
    const int bits = GetParam();
    const std::string dump = HudRun("hud" + std::to_string(bits), "30 key NUMPAD8\n", 100, 20, bits);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* img = run_LoadFrame(dump, 80);
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->width, 640);
    ASSERT_EQ(img->height, 480);
    // In the 3D cockpit the HUD's cross and tapes stand over the view ahead,
    // above the console, around the panel's projection.
    EXPECT_GT(InkIn(img, 200, 220, 450, 345), 150);
    EXPECT_EQ(InkIn(img, 0, 0, 150, 480), 0);        // nothing far from the HUD
    EXPECT_EQ(InkIn(img, 500, 0, 640, 200), 0);
    img_Free(img);
}

INSTANTIATE_TEST_SUITE_P(Depths, KrxHudRun, ::testing::Values(8, 16));

// The rows of the HUD's long horizontal strokes (at least `least` pixels)
// over the HUD panel's middle, top down: the pitch ladder's rungs.
std::vector<std::pair<int32_t, int32_t>> LadderRows(const _EIMAGE2* img, int32_t least) {
    std::vector<std::pair<int32_t, int32_t>> rows;
    for (int32_t y = 120; y < 320; y++) {
        int32_t run = 0, longest = 0;
        for (int32_t x = 250; x < 390; x++) {
            run = HudInk(img, x, y) ? run + 1 : 0;
            if (run > longest) longest = run;
        }
        if (longest >= least) rows.push_back({y, longest});
    }
    return rows;
}

// The horizon rung: the longest stroke of the ladder.
int32_t HorizonRow(const _EIMAGE2* img) {
    int32_t row = -1, longest = 0;
    for (const auto& r : LadderRows(img, 8))
        if (r.second > longest) row = r.first, longest = r.second;
    return longest >= 40 ? row : -1;
}

TEST(KrxRun, HudLadderMovesWithThePitchDuringTakeOff) {
    // The HUD view, full power, and the stick back once the speed is up.
    const std::string dump =
        HudRun("hudladder", "30 key NUMPAD8\n100 key BACK\n560 keydown DOWN\n600 keyup DOWN\n", 1010, 100);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* parked = run_LoadFrame(dump, 200);
    _EIMAGE2* climbing = run_LoadFrame(dump, 1000);
    ASSERT_NE(parked, nullptr);
    ASSERT_NE(climbing, nullptr);
    const int32_t before = HorizonRow(parked), after = HorizonRow(climbing);
    ASSERT_GT(before, 0);
    ASSERT_GT(after, 0);
    // Nose up and off the ground, the horizon rung has dropped well below
    // where it stood while parked.
    EXPECT_GT(after - before, 20) << before << " " << after;
    // The 10-degree rung (solid half-rungs) stands one ladder step above it.
    for (const _EIMAGE2* img : {parked, climbing}) {
        const int32_t horizon = HorizonRow(img);
        bool rungAbove = false;
        for (const auto& row : LadderRows(img, 20))
            if (row.first < horizon - 30 && row.first > horizon - 60 && row.second < 40) rungAbove = true;
        EXPECT_TRUE(rungAbove) << horizon;
    }
    img_Free(parked);
    img_Free(climbing);
}

// The glare shield's face, the topmost part of the cockpit: all below it in
// a column is the cockpit's own.
bool Shield(RunRgb c) { return c.r < 24 && c.g < 28 && c.b < 34 && c.b > c.r + 4; }

// The HUD's own green (red and blue a quarter of it), which the panels'
// symbols (the threat scope's pure green) and the MFD pages' lighter green
// do not share.
bool HudGreen(RunRgb c) { return c.g >= 200 && c.r >= 40 && c.r < 100 && c.b >= 40 && c.b < 100; }

// HUD pixels in the frame that lie on the cockpit: at or below the glare
// shield's face in their column, or anywhere in a column where the face has
// risen out of the frame (the cockpit then fills it; on these glides the
// console never leaves the frame's foot). The count of HUD pixels goes to
// *hud.
int32_t HudOnTheCockpit(const _EIMAGE2* img, int32_t* hud) {
    int32_t on = 0;
    *hud = 0;
    for (int32_t x = 0; x < img->width; x++) {
        int32_t edge = 0;
        for (int32_t y = 0; y < img->height; y++)
            if (Shield(run_Rgb(img, x, y))) {
                edge = y;
                break;
            }
        for (int32_t y = 0; y < img->height; y++)
            if (HudGreen(run_Rgb(img, x, y))) {
                ++*hud;
                if (y >= edge) on++;
            }
    }
    return on;
}

// The eye glides from the cockpit view to the defence, navigation and
// status panels and back: in no frame of the glides does the HUD lie over
// the glare shield, the instrument panel or the MFDs (it is seen above the
// shield, and slides out of the frame as the eye goes down). The mouse,
// parked where it started, picks no bezel button the glides slide under it;
// once the eye is at rest in the cockpit view, the cursor moved over a
// button picks it.
TEST(KrxRun, PanelGlidesKeepTheHudAboveTheCockpitAndPickNothing) {
    std::string log;
    const std::string dump = run_DumpedFlight(
        "hudglide", "100 key NUMPAD4\n200 key F1\n300 key NUMPAD5\n400 key F1\n500 key NUMPAD7\n600 key F1\n"
                    "700 mouse 55 408\n",
        720, 2, 0, &log, {"KRX_FRAMEDUMP_FROM=96"});
    ASSERT_FALSE(dump.empty());
    int32_t frames = 0, withHud = 0;
    for (long tick = 96; tick <= 698; tick += 2) {
        _EIMAGE2* img = run_LoadFrame(dump, tick);
        ASSERT_NE(img, nullptr) << tick;
        int32_t hud = 0;
        EXPECT_EQ(HudOnTheCockpit(img, &hud), 0) << tick;
        frames++;
        withHud += hud > 100;
        img_Free(img);
    }
    // The HUD was seen (before, between and after the glides).
    EXPECT_GT(withHud, frames / 4) << frames;
    const std::string glides = log.substr(0, log.find("\n700 "));
    EXPECT_EQ(glides.find(" vcursor pick id="), std::string::npos) << glides;
    EXPECT_EQ(run_LogTick(log, " cockpit vcursor pick id=15 label=\"OSB L3\" panel=0 "), 700) << log.substr(glides.size());
}

// The HUD's steerpoint readout (distance and waypoint number) under the
// speed and heading lines right of the middle.
constexpr int32_t kSteerpointReadout[4] = {400, 258, 50, 20};

// N steps to the next waypoint and Shift+N back again (README): the HUD's
// steerpoint readout changes with the first and is again what it was with
// the second, on an aircraft standing at the runway's end.
TEST(KrxRun, ShiftNStepsBackAWaypoint) {
    const std::string dump = HudRun("hudwaypoint",
                                    "62 key N\n"
                                    "82 keydown SHIFT\n82 key N\n83 keyup SHIFT\n",
                                    100, 1);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* first = run_LoadFrame(dump, 60);
    _EIMAGE2* next = run_LoadFrame(dump, 80);
    _EIMAGE2* back = run_LoadFrame(dump, 100);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(back, nullptr);
    EXPECT_GT(InkIn(first, 400, 258, 450, 278), 20);
    EXPECT_GT(run_Differ(first, next, kSteerpointReadout), 10);
    EXPECT_EQ(run_Differ(first, back, kSteerpointReadout), 0);
    img_Free(first);
    img_Free(next);
    img_Free(back);
}

}  // namespace

// Dusk Intercept's bomber taken with the AIM-120 as the briefing's road
// takes it (the route on the autopilot to the first turn point, the missile,
// the shoot list's first): once the seeker has locked on, its steering
// circle lies inside the missile's range circle, off the HUD centre by the
// little that the target lies off the seeker's head. (It once sat pinned at
// the right edge, 60 units out, for a bomber left of the nose.)
TEST(KrxRun, TheLockedMediumRangeMissilesSteeringCircleLiesInsideItsCircle) {
    std::string dump;
    const std::string dir = run_FreshDataDir("aam_steering", &dump);
    ASSERT_FALSE(dir.empty());
    const std::string script = "0 wait log client start mode=bridge\n"
                               "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n"
                               "760 keydown UP\n800 keyup UP\n820 key L\n900 key 9\n1200 key A\n1300 key F12\n"
                               "0 wait log player trigger 2 value=0\n1 key F12\n10 key 3\n50 key RETURN\n"
                               "0 wait log weapon lock 2\n70 close\n";
    std::string log;
    const RunResult r = run_SingleFlight(dir, script, 6000, &log,
                                         {"KRX_MISSION=F3M1.ORF", "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10",
                                          "KRX_FRAMEDUMP_FROM=1300"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long locked = run_LogTick(log, " weapon lock 2 ");
    ASSERT_GT(locked, 0) << log.substr(0, 4000);
    // The range circle's right edge: the rightmost column right of the
    // middle with a vertical stroke near the HUD centre's height (the view
    // sways a few pixels). The steering circle pinned 60 units out would lie
    // just beyond it, where the range circle's 55 end.
    for (long tick = locked + 10; tick <= locked + 60; tick += 10) {
        SCOPED_TRACE(tick);
        _EIMAGE2* img = run_LoadFrameBefore(dump, tick, 10);
        ASSERT_NE(img, nullptr);
        ASSERT_EQ(img->width, 640);
        int32_t edge = -1;
        for (int32_t x = 340; x < 392; x++) {
            int32_t run = 0, longest = 0;
            for (int32_t y = 190; y < 240; y++) {
                run = HudInk(img, x, y) ? run + 1 : 0;
                longest = run > longest ? run : longest;
            }
            if (longest >= 6) edge = x;
        }
        EXPECT_GT(edge, 0) << "no range circle";
        if (edge > 0)
            EXPECT_EQ(InkIn(img, edge + 2, 184, edge + 10, 245), 0) << "the steering circle outside the range circle";
        img_Free(img);
    }
}
