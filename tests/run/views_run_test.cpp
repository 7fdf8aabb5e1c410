// The views and the clock of a single-player flight on the runway: time
// compression given back to 1x by the stick, the missile camera on the
// missile just launched, the target camera on the target just chosen; the
// blackout of a hard pull and the redout of a push; the shake of an
// overstressed airframe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// Pixels of the panel band at the bottom of the frame that are the same as
// in the cockpit frame `cockpit`: many of them in another cockpit
// frame, few in an outside view; -1 when a frame is missing.
int32_t PanelLike(const std::string& dump, long cockpit, long frame) {
    _EIMAGE2* a = run_LoadFrame(dump, cockpit);
    _EIMAGE2* b = run_LoadFrame(dump, frame);
    int32_t n = -1;
    if (a && b) {
        n = 0;
        for (int32_t y = 380; y < 470; y++)
            for (int32_t x = 0; x < 640; x++) n += run_PixelAt(a, x, y) == run_PixelAt(b, x, y);
    }
    if (a) img_Free(a);
    if (b) img_Free(b);
    return n;
}

// The target vehicle's olive drab: red and green alike, little blue.
bool Olive(RunRgb c) { return c.r > 60 && std::abs(c.r - c.g) < 8 && c.b * 3 < c.r * 2; }

// The falling particles' light grey.
bool ParticleGrey(RunRgb c) {
    return c.r > 150 && std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12;
}

int32_t CountIn(const std::string& dump, long frame, int32_t y0, int32_t y1, bool (*test)(RunRgb)) {
    return run_CountInFrame(dump, frame, 0, y0, 640, y1, test);
}

TEST(KrxViewsRun, StickEndsTimeCompressionMissileAndTargetCameras) {
    std::string log;
    const std::string dump = run_DumpedFlight("views",
                                              // Time compression on; the stick moved.
                                              // (All of it 20 ticks on, past the loading screen's page.)
                                              run_Later("40 key F12\n80 keydown LEFT\n84 keyup LEFT\n"
                                                        // The AIM120 launched without a lock; the missile camera.
                                                        "100 key 3\n110 key SPACE\n120 key F7\n"
                                                        // An AGM65 and the next target; the target camera.
                                                        "170 key 4\n180 key 0xDD\n190 key F8\n",
                                                        20),
                                              250, 5, 0, &log, {"KRX_MISSION=RAIN.ORF"});
    ASSERT_FALSE(dump.empty());

    // 6x, then back to 1x as the stick leaves the centre.
    const long fast = run_LogTick(log, " debug timecomp factor=6");
    ASSERT_EQ(fast, 60) << log;
    EXPECT_EQ(run_LogTick(log, " debug timecomp factor=1"), 100) << log;

    // The missile camera places its eye by the missile, well away from the
    // aircraft, and the frame is no cockpit.
    ASSERT_NE(run_LogTick(log, " weapon missile serial="), -1) << log;
    const long missile = run_LogTick(log, " camera mode=6 ");
    EXPECT_GT(missile, 130) << log;
    EXPECT_LT(missile, 150) << log;
    const int32_t cockpit = PanelLike(dump, 30, 115);
    EXPECT_GT(cockpit, 640 * 90 / 3);
    EXPECT_LT(PanelLike(dump, 30, 165), cockpit / 3);

    // The target camera watches the chosen target.
    const long chosen = run_LogTick(log, " target id=");
    ASSERT_GE(chosen, 200) << log;
    EXPECT_EQ(log.find(" target id=-1", log.find(" target id=")), std::string::npos) << log;
    const long target = run_LogTick(log, " camera mode=7 ");
    EXPECT_GT(target, 210) << log;
    EXPECT_LT(target, 220) << log;
    EXPECT_LT(PanelLike(dump, 30, 235), cockpit / 3);
    // The chosen target, a vehicle by the lake, stands in that view; neither
    // the cockpit nor the missile camera shows it.
    EXPECT_LT(CountIn(dump, 115, 0, 380, Olive), 100);
    EXPECT_LT(CountIn(dump, 165, 0, 380, Olive), 100);
    EXPECT_GT(CountIn(dump, 235, 0, 380, Olive), 1000);
    // The mission's overcast sky sends a shower over the lake: its light grey
    // particles are all about the target camera.
    EXPECT_GT(CountIn(dump, 225, 0, 410, ParticleGrey) + CountIn(dump, 235, 0, 410, ParticleGrey) +
                  CountIn(dump, 245, 0, 410, ParticleGrey),
              300);
}

}  // namespace

namespace {

// The mean of the three channels over the rectangle, 0..255; -1 when the
// frame is missing.
int32_t Brightness(const std::string& dump, long frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    _EIMAGE2* img = run_LoadFrame(dump, frame);
    if (!img) return -1;
    int64_t sum = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            sum += c.r + c.g + c.b;
        }
    img_Free(img);
    return (int32_t)(sum / (3 * (int64_t)(x1 - x0) * (y1 - y0)));
}

// The vapour trail's light grey against the sky.
bool TrailGrey(RunRgb c) {
    return std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16 && c.r > 120 && c.r < 215;
}

// The trail's old end, thinned to see-through over the sea: white mixed with
// its deep blue.
bool ThinTrail(RunRgb c) { return c.b > c.r + 25 && c.r > 150 && c.b > 220; }

TEST(KrxViewsRun, HardPullBlacksOutAndLeavesVapourTrails) {
    std::string log;
    // The follow view while the pull goes on, and after it.
    const std::string dump = run_DumpedFlight("pull", kRunHardPull, 1280, 10, 0, &log, {"KRX_FRAMEDUMP_FROM=1140"});
    ASSERT_FALSE(dump.empty());
    EXPECT_LT(run_LogTick(log, " player takeoff\n"), 800) << log;
    // The blackout pulls the cockpit towards black: the left screen of the
    // panel (the same picture before the pull) darkens.
    const int32_t before = Brightness(dump, 1140, 10, 380, 110, 470);
    const int32_t pulled = Brightness(dump, 1200, 10, 380, 110, 470);
    ASSERT_GT(before, 0);
    EXPECT_LT(pulled, before * 3 / 4) << before;
    // Behind the aircraft in the follow view, the trail through the sky
    // while the pull lasts; none once it has ended.
    const auto trail = [&](long frame) { return run_CountInFrame(dump, frame, 320, 260, 560, 380, TrailGrey); };
    EXPECT_GT(trail(1250), 800);
    EXPECT_LT(trail(1270), 100);
    // Its young part near the aircraft stays solid; its older end, nearer
    // the camera and over the sea, fades: the sea shows through it.
    const int32_t thin = run_CountInFrame(dump, 1250, 320, 380, 640, 480, ThinTrail);
    EXPECT_GT(thin, 150) << thin;
    EXPECT_GT(run_CountInFrame(dump, 1250, 320, 380, 640, 480, TrailGrey), 150);
}

}  // namespace

namespace {

// The redout's pull towards dark red.
bool Reddened(RunRgb c) { return c.r > c.g + 60 && c.r > c.b + 60; }

TEST(KrxViewsRun, PushOverRedsOut) {
    // The climb-out at full power, a little bank, then the stick pushed
    // hard forward: negative g in the cockpit view.
    const std::string dump = run_DumpedFlight("push",
                                              run_Later(std::string(kRunClimbOut) +
                                                        "1100 key 0\n1110 keydown LEFT\n1150 keyup LEFT\n"
                                                        "1150 keydown UP\n1210 keyup UP\n",
                                                        20),
                                              1235, 10, 0, nullptr, {"KRX_MISSION=NOSAM.ORF"});
    ASSERT_FALSE(dump.empty());
    const auto reddened = [&](long frame) { return run_CountInFrame(dump, frame, 0, 0, 640, 480, Reddened); };
    // Before the push the view keeps its colours; under it the whole view,
    // sky, ground and panel, turns red.
    EXPECT_LT(reddened(1160), 5000);
    EXPECT_GT(reddened(1230), 640 * 480 / 3);
}

}  // namespace

namespace {

struct Shift {
    int32_t dx = 0, dy = 0;
    bool clear = false;  // the best shift matches far better than none
};

// The skyline: for each column, the first row below the sky where the land
// begins. It stands still under the textures' shimmer as the aircraft rolls
// on, so it tells how the view moved on either renderer. A column whose sky
// ends on a light grey, a falling particle before the sky or the land, has none
// (-1); the dark land at the horizon is no particle.
// The clouds' near-white belongs to the sky.
bool Neutral(RunRgb c) { return std::abs(c.r - c.g) < 12 && std::abs(c.g - c.b) < 12 && c.r > 80; }
bool SkyOrCloud(RunRgb c) { return run_Blue(c) || (Neutral(c) && c.r >= 190); }
// The first row, below the sky and above `end`, that begins eight rows
// with neither sky nor cloud in them: the land. A cloud's grey rim, or a
// line of the HUD, is thinner.
int32_t SkyEnd(const _EIMAGE2* img, int32_t x, int32_t end) {
    int32_t y = 40;
    while (y < end && !run_Blue(run_Rgb(img, x, y))) y++;
    for (; y < end; y++) {
        int32_t k = 0;
        while (k < 8 && y + k < end && !SkyOrCloud(run_Rgb(img, x, y + k))) k++;
        if (k == 8) return y;
        y += k;
    }
    return end;
}
std::vector<int32_t> Skyline(const _EIMAGE2* img) {
    std::vector<int32_t> rows;
    for (int32_t x = 0; x < 640; x++) {
        const int32_t y = SkyEnd(img, x, 340);
        rows.push_back(y >= 340 || Neutral(run_Rgb(img, x, y)) ? -1 : y);
    }
    return rows;
}

// How the outside world moved from one frame to the next: the shift of at
// most two pixels each way that lays the most columns of the skyline on
// the one before.
Shift FrameShift(const std::string& dump, long tick) {
    _EIMAGE2* a = run_LoadFrame(dump, tick - 1);
    _EIMAGE2* b = run_LoadFrame(dump, tick);
    Shift best;
    if (a && b) {
        const std::vector<int32_t> before = Skyline(a), after = Skyline(b);
        int32_t bestMiss = -1, still = 0;
        for (int32_t dy = -2; dy <= 2; dy++)
            for (int32_t dx = -2; dx <= 2; dx++) {
                int32_t miss = 0;
                for (int32_t x = 20; x < 620; x++)
                    miss += before[x] >= 0 && after[x + dx] >= 0 && after[x + dx] != before[x] + dy;
                if (dx == 0 && dy == 0) still = miss;
                if (bestMiss < 0 || miss < bestMiss) {
                    bestMiss = miss;
                    best.dx = dx;
                    best.dy = dy;
                }
            }
        best.clear = bestMiss * 4 < still;
    }
    if (a) img_Free(a);
    if (b) img_Free(b);
    return best;
}

// The same run drawn by the 3D card and by the software renderer.
class KrxShakeRun : public testing::TestWithParam<bool> {};

TEST_P(KrxShakeRun, OverstressOnTheGroundRollShakesTheView) {
    const bool card = GetParam();
    // Full afterburner and the stick held forward: the aircraft stays on the
    // runway past the ground speed limit and the airframe is overstressed.
    // The power comes late enough that the overstress grows through the
    // frames looked at.
    std::string log;
    std::vector<std::string> env = {"KRX_MISSION=NOSAM.ORF", "KRX_FRAMEDUMP_FROM=994"};
    if (card) env.push_back(kRunCard);
    const std::string dump = run_DumpedFlight(card ? "shake_card" : "shake_soft", "205 key BACK\n850 keydown UP\n",
                                              1098, 1, 0, &log, env);
    ASSERT_FALSE(dump.empty());
    EXPECT_EQ(log.find(" player takeoff\n"), std::string::npos) << log;
    // Early in the overstress the shake is still under a pixel: the view
    // keeps still from frame to frame.
    for (long t = 995; t < 1005; t++) {
        const Shift s = FrameShift(dump, t);
        EXPECT_TRUE(s.dx == 0 && s.dy == 0) << t << ": " << s.dx << "," << s.dy;
    }
    // Later the whole view jumps a pixel or two every frame, in a pattern of
    // eight frames.
    Shift seen[16];
    for (long i = 0; i < 16; i++) {
        seen[i] = FrameShift(dump, 1081 + i);
        EXPECT_TRUE(seen[i].clear && (seen[i].dx != 0 || seen[i].dy != 0))
            << 1081 + i << ": " << seen[i].dx << "," << seen[i].dy;
    }
    for (int i = 0; i < 8; i++)
        EXPECT_TRUE(seen[i].dx == seen[i + 8].dx && seen[i].dy == seen[i + 8].dy)
            << 1081 + i << ": " << seen[i].dx << "," << seen[i].dy << " then " << seen[i + 8].dx << "," << seen[i + 8].dy;
}

INSTANTIATE_TEST_SUITE_P(Renderers, KrxShakeRun, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& i) { return i.param ? "Card" : "Software"; });

}  // namespace

namespace {

// The sample missile's light grey and its smoke trail's: a pale neutral
// grey, unlike the apron's bluish greys, the asphalt's dark one and the
// white of the runway's markings.
bool MissileGrey(RunRgb c) {
    return std::abs(c.r - c.b) <= 4 && std::abs(c.g - c.r) <= 5 && c.r >= 150 && c.r <= 230;
}

// The first row of the skyline at the column, counted from the top.
int32_t SkylineAt(const std::string& dump, long frame, int32_t x) {
    _EIMAGE2* img = run_LoadFrame(dump, frame);
    if (!img) return -1;
    const int32_t y = SkyEnd(img, x, 470);
    img_Free(img);
    return y;
}

TEST(KrxViewsRun, MissileCameraFollowsAnAirborneLaunch) {
    // The climb-out (a shorter rotation for the quick mission's lighter
    // aircraft), then an AIM120 launched without a lock once airborne, and
    // the missile camera.
    std::string log;
    const std::string dump = run_DumpedFlight("missilecam",
                                              "100 key BACK\n560 keydown DOWN\n620 keyup DOWN\n700 key G\n"
                                              "1000 key 7\n1050 key L\n1100 key 3\n1110 key SPACE\n1120 key F7\n",
                                              1166, 4, 0, &log, {"KRX_FRAMEDUMP_FROM=1100"});
    ASSERT_FALSE(dump.empty());
    EXPECT_LT(run_LogTick(log, " player takeoff\n"), 800) << log;
    ASSERT_NE(run_LogTick(log, " weapon missile serial="), -1) << log;
    EXPECT_EQ(run_LogTick(log, " camera mode=6 "), 1121) << log;
    // Out of the cockpit, the camera waits ahead of the missile and keeps
    // it in the middle of the view as it closes in: the missile grows there
    // while the land behind it swings past.
    const int32_t cockpit = PanelLike(dump, 1100, 1108);
    EXPECT_GT(cockpit, 640 * 90 / 3);
    const auto middle = [&](long frame) { return run_CountInFrame(dump, frame, 300, 200, 340, 280, MissileGrey); };
    EXPECT_EQ(middle(1108), 0);
    for (long frame = 1124; frame <= 1164; frame += 8) {
        EXPECT_LT(PanelLike(dump, 1100, frame), cockpit / 3) << frame;
        EXPECT_GT(middle(frame), 8) << frame;
    }
    EXPECT_GT(middle(1148), 3 * middle(1124));
    // Behind it the motor's smoke draws a trail back to the launch: pale
    // puffs down a long stretch of the middle columns, not a speck.
    const auto trailRows = [&](long frame) {
        _EIMAGE2* img = run_LoadFrame(dump, frame);
        int32_t rows = 0;
        for (int32_t y = 0; img && y < 440; y++) rows += run_Count(img, 300, y, 360, y + 1, MissileGrey) > 0;
        if (img) img_Free(img);
        return rows;
    };
    EXPECT_GT(trailRows(1164), 80);
    EXPECT_GT(SkylineAt(dump, 1164, 600), SkylineAt(dump, 1124, 600) + 10);
}

}  // namespace

namespace {

// Where falling particles pass while the aircraft stands on the runway or
// rolls down it with its view level: the pixels of the view above the
// horizon (rows 0..170) that grew lighter by more than 40 in a channel since
// the frame dumped ten ticks earlier (a particle came in front of the sky or
// the clouds, which stand still so far above), the HUD's green left out in
// either frame. The number of them and the width of the widest patch they
// make.
struct Arrivals {
    int32_t count = 0, widest = 0;
};
Arrivals ArrivalsIn(const std::string& dump, long frame) {
    Arrivals out;
    _EIMAGE2* before = run_LoadFrame(dump, frame - 10);
    _EIMAGE2* after = run_LoadFrame(dump, frame);
    if (before && after) {
        constexpr int32_t w = 640, h = 170;
        auto hud = [](RunRgb c) { return c.g > c.r + 60 && c.g > c.b + 60; };
        std::vector<uint8_t> left(w * h);
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++) {
                const RunRgb a = run_Rgb(before, x, y), b = run_Rgb(after, x, y);
                left[y * w + x] = !hud(a) && !hud(b) && (b.r > a.r + 40 || b.g > a.g + 40 || b.b > a.b + 40);
                out.count += left[y * w + x];
            }
        std::vector<int32_t> stack;
        for (int32_t start = 0; start < w * h; start++) {
            if (!left[start]) continue;
            int32_t lo = start % w, hi = lo;
            left[start] = 0;
            stack.push_back(start);
            while (!stack.empty()) {
                const int32_t at = stack.back(), x = at % w, y = at / w;
                stack.pop_back();
                lo = std::min(lo, x);
                hi = std::max(hi, x);
                const int32_t next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
                for (const auto& n : next)
                    if (n[0] >= 0 && n[0] < w && n[1] >= 0 && n[1] < h && left[n[1] * w + n[0]]) {
                        left[n[1] * w + n[0]] = 0;
                        stack.push_back(n[1] * w + n[0]);
                    }
            }
            out.widest = std::max(out.widest, hi - lo + 1);
        }
    } else {
        ADD_FAILURE() << "no frames " << frame - 10 << " and " << frame << " in " << dump;
    }
    if (before) img_Free(before);
    if (after) img_Free(after);
    return out;
}

// The tallest narrow bar of falling-particle grey in the view above the
// horizon (rows 0..230): a column of such pixels with none 10 pixels to
// either side (the clouds' greys are wide). A streak near the eye once
// stood there 8 pixels wide and 80 tall for a frame.
int32_t TallestBar(const std::string& dump, long frame) {
    _EIMAGE2* img = run_LoadFrame(dump, frame);
    if (!img) return -1;
    int32_t tallest = 0;
    for (int32_t x = 10; x < 630; x++)
        for (int32_t y = 0, run = 0; y < 230; y++) {
            const bool bar = ParticleGrey(run_Rgb(img, x, y)) && !ParticleGrey(run_Rgb(img, x - 10, y)) &&
                             !ParticleGrey(run_Rgb(img, x + 10, y));
            run = bar ? run + 1 : 0;
            tallest = std::max(tallest, run);
        }
    img_Free(img);
    return tallest;
}

struct Weather {
    const char* name;
    const char* mission;
    bool overcast;
};

class KrxWeatherRun : public ::testing::TestWithParam<Weather> {};

// The weather follows the mission's time of day: rain falls from an
// overcast sky, none from a clear one (it once fell from the clear day of
// "Range Practice", and at night and dawn, while an overcast mission's start
// stayed dry). The view level down the runway, from the aircraft standing at
// its west end (ticks 60 to 100): under a clear sky no particle; under an
// overcast sky rain, and then on the take-off roll into the heavier shower
// over the runway's east half (from about tick 620) more, each particle a
// streak or a flake a few pixels wide, none a patch that hides a part of
// the view, nor a tall bar where a streak passes close by the eye.
TEST_P(KrxWeatherRun, RainFallsOnlyFromAnOvercastSky) {
    const Weather& c = GetParam();
    const std::string dump =
        run_DumpedFlight(std::string("weather_") + c.name, "100 key BACK\n", c.overcast ? 725 : 105, 10, 0, nullptr,
                         {"KRX_MISSION=" + std::string(c.mission), "KRX_FRAMEDUMP_FROM=60"});
    ASSERT_FALSE(dump.empty());
    int32_t standing = 0, rolling = 0, shower = 0, widest = 0;
    // Frames 70 to 100 standing, then 580 to 720 on the roll.
    for (long frame = 70; frame <= (c.overcast ? 720 : 100); frame += frame == 100 ? 480 : 10) {
        const Arrivals a = ArrivalsIn(dump, frame);
        (frame <= 100 ? standing : frame < 620 ? rolling : shower) += a.count;
        widest = std::max(widest, a.widest);
    }
    if (c.overcast) {
        // Every dumped frame of the flight, the roll's middle too.
        for (long frame = 60; frame <= 720; frame += 10) EXPECT_LT(TallestBar(dump, frame), 36) << frame;
        EXPECT_GT(standing, 40) << "no rain about the standing aircraft";
        // (From the pilot's height the field, which stands on the ground,
        // shows some hundreds of pixels' change above the horizon.)
        EXPECT_GT(shower, 250);
        // Eight frames before the shower, eleven under it.
        EXPECT_GT(shower * 8, (standing + rolling) * 11) << standing << " " << rolling << " " << shower;
        EXPECT_LT(widest, 640 * 4 / 100);
    } else {
        EXPECT_LT(standing, 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Times, KrxWeatherRun,
                         ::testing::Values(Weather{"day", "F29M1.ORF", false}, Weather{"night", "F3M2.ORF", false},
                                           Weather{"dawn", "F29M5.ORF", false},
                                           Weather{"overcast", "F29M6.ORF", true}),
                         [](const ::testing::TestParamInfo<Weather>& p) { return std::string(p.param.name); });

}  // namespace
