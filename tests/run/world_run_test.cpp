// The real program's world picture in 8 and 16 bits: the start view shows
// the sky's gradient above the horizon and the ground below it, and the
// follow view shows the player's aircraft standing on the runway.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

using Rgb = RunRgb;
Rgb At(const _EIMAGE2* img, int32_t x, int32_t y) { return run_Rgb(img, x, y); }
constexpr auto Blue = run_Blue;
constexpr auto Dark = run_Dark;

// The follow view from tick 60; frames every 10 ticks.
std::string Fly(const std::string& name, int bits) { return run_DumpedFlight(name, "60 key F3\n", 120, 10, bits); }

class KrxWorldRun : public ::testing::TestWithParam<int> {};

TEST_P(KrxWorldRun, SkyGroundAndTheAircraftAreDrawn) {
    const int bits = GetParam();
    std::string dump = Fly("world" + std::to_string(bits), bits);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* cockpit = run_LoadFrame(dump, 50);
    _EIMAGE2* follow = run_LoadFrame(dump, 110);
    ASSERT_NE(cockpit, nullptr);
    ASSERT_NE(follow, nullptr);
    ASSERT_EQ(cockpit->width, 640);
    ASSERT_EQ(cockpit->height, 480);

    // The start view: sky above the horizon, a gradient (the colour high up
    // is not the one near the horizon), and the ground between the horizon
    // and the console, which is neither sky nor black.
    EXPECT_GT(run_Count(cockpit, 0, 40, 640, 180, Blue), 640 * 140 * 9 / 10);
    const Rgb high = At(cockpit, 320, 40), low = At(cockpit, 320, 190);
    EXPECT_TRUE(high.r != low.r || high.g != low.g || high.b != low.b);
    const int32_t ground = run_Count(cockpit, 0, 240, 640, 290, run_Ground);
    EXPECT_GT(ground, 640 * 50 * 9 / 10);

    // The follow view looks down on the aircraft: the ground fills the
    // frame, and the middle holds pixels the ground around it has not.
    EXPECT_EQ(run_Count(follow, 0, 8, 640, 440, Dark), 0);
    EXPECT_GT(run_AircraftPixels(follow), 200);
    img_Free(cockpit);
    img_Free(follow);
}

INSTANTIATE_TEST_SUITE_P(Depths, KrxWorldRun, ::testing::Values(8, 16));

}  // namespace

namespace {

// The SNAPSHOT key (Ctrl+Shift+Insert) pressed twice: the first free
// numbers are taken, the first picture is not written again, and each
// save is reported.
std::string Snap() {
    return "60 keydown CONTROL\n60 keydown SHIFT\n61 keydown INSERT ext\n62 keyup INSERT ext\n"
           "70 keydown INSERT ext\n71 keyup INSERT ext\n72 keyup SHIFT\n72 keyup CONTROL\n";
}

TEST_P(KrxWorldRun, SnapshotKeyWritesNumberedPictures) {
    const int bits = GetParam();
    std::string dir = run_FreshDataDir("snap" + std::to_string(bits));
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(run_SetSoftwareDepth(dir, bits));
    std::string log;
    RunResult r = run_SingleFlight(dir, Snap(), 100, &log);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string ext = bits == 8 ? ".PCX" : ".RAW";
    const std::string first = run_ReadAll(dir + "/SNAP0000" + ext);
    const std::string second = run_ReadAll(dir + "/SNAP0001" + ext);
    if (bits == 16) {
        // Headerless: 640 x 480 pixels of three bytes.
        EXPECT_EQ(first.size(), 640u * 480u * 3u);
    } else {
        ASSERT_GT(first.size(), 128u + 769u);
        EXPECT_EQ((uint8_t)first[0], 10);  // the PCX mark
    }
    EXPECT_EQ(second.size() > 0, true);
    const long saved0 = run_LogTick(log, "screen Saved 'SNAP0000" + ext + "'");
    const long saved1 = run_LogTick(log, "screen Saved 'SNAP0001" + ext + "'");
    EXPECT_GE(saved0, 61) << log;
    EXPECT_GT(saved1, saved0) << log;
    EXPECT_EQ(run_LogTick(log, "SNAP0002"), -1) << log;
}

}  // namespace

namespace {

// The start view (tick 40) of a flight of the mission `mission` at the depth
// `bits`; null when the run or the frame failed.
_EIMAGE2* StartView(const std::string& name, const std::string& mission, int bits) {
    const std::string dump = run_DumpedFlight(name, "", 45, 20, bits, nullptr, {"KRX_MISSION=" + mission});
    return dump.empty() ? nullptr : run_LoadFrame(dump, 40);
}

// The mean brightness (0..255) of the ground between the horizon and the
// console in that start view; -1 when the run or the frame failed.
int32_t GroundBrightness(const std::string& name, const std::string& mission, int bits) {
    _EIMAGE2* img = StartView(name, mission, bits);
    if (!img) return -1;
    int64_t sum = 0;
    for (int32_t y = 240; y < 290; y++)
        for (int32_t x = 0; x < 640; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            sum += c.r + c.g + c.b;
        }
    img_Free(img);
    return (int32_t)(sum / (3 * 640 * 50));
}

// The night mission's land lies in the dark: the same start view as a
// day mission's, at most two thirds as bright, in either colour depth.
class KrxWorldNight : public ::testing::TestWithParam<int> {};

TEST_P(KrxWorldNight, NightMissionLandIsDark) {
    const int bits = GetParam();
    const int32_t day = GroundBrightness("day" + std::to_string(bits), "F2M1.ORF", bits);
    const int32_t night = GroundBrightness("night" + std::to_string(bits), "F3M2.ORF", bits);
    ASSERT_GT(day, 0);
    ASSERT_GE(night, 0);
    EXPECT_LT(night, day * 2 / 3) << day;
}

INSTANTIATE_TEST_SUITE_P(Depths, KrxWorldNight, ::testing::Values(8, 16));

// Pixels of the rectangle (x0, y0)-(x1, y1), ends excluded, that stand
// alone: their colour lies more than 120 apart (of 441, black to white) from
// each of their eight neighbours. Stars are such pixels.
int32_t LonePixels(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t lone = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            bool alone = true;
            for (int32_t dy = -1; dy <= 1 && alone; dy++)
                for (int32_t dx = -1; dx <= 1 && alone; dx++)
                    if ((dx || dy) && run_Apart(c, run_Rgb(img, x + dx, y + dy)) <= 120) alone = false;
            lone += alone;
        }
    return lone;
}

// The lone pixels of the start view's sky (rows 20..150); -1 when the run
// failed.
int32_t LonePixels(const std::string& name, const std::string& mission, int bits) {
    _EIMAGE2* img = StartView(name, mission, bits);
    if (!img) return -1;
    const int32_t lone = LonePixels(img, 1, 20, 639, 150);
    img_Free(img);
    return lone;
}

// Stars belong to the night: "Low Level", which its briefing calls a day
// flight, shows a clear sky with no specks, and "Night Watch" its stars.
TEST_P(KrxWorldNight, StarsShowInTheNightSkyAndNotByDay) {
    const int bits = GetParam();
    const int32_t day = LonePixels("dayspecks" + std::to_string(bits), "F29M2.ORF", bits);
    const int32_t night = LonePixels("nightstars" + std::to_string(bits), "F3M2.ORF", bits);
    EXPECT_EQ(day, 0);
    EXPECT_GT(night, 3);
}

}  // namespace

namespace {

// The ways a flight is drawn: the software renderer (in 16 bits, the
// settings' depth), the card library drawing in software (its device folder,
// the flight's own data folder, holds no GPU's device node), and the card
// library through OpenGL (Mesa's llvmpipe here; skipped where no OpenGL is
// to be had).
enum class SkyPath { Software, SoftwareCard, OpenGl };

std::string PathName(SkyPath p) {
    switch (p) {
    case SkyPath::Software: return "software";
    case SkyPath::SoftwareCard: return "softcard";
    case SkyPath::OpenGl: return "gl";
    }
    return "";
}

struct SkyFlight {
    std::string dump, log;
    bool skipped = false;
};

// A single-player flight of the mission on the path, in the data folder
// `name`, its frames dumped every 10 ticks from `from` on.
SkyFlight FlyOn(SkyPath path, const std::string& name, const std::string& mission, const std::string& script,
                int ticks, long from) {
    SkyFlight f;
    std::string dump;
    const std::string dir = run_FreshDataDir(name, &dump);
    EXPECT_FALSE(dir.empty()) << name;
    if (dir.empty()) return f;
    std::vector<std::string> env = {"KRX_MISSION=" + mission, "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10",
                                    "KRX_FRAMEDUMP_FROM=" + std::to_string(from)};
    if (path == SkyPath::SoftwareCard) env.insert(env.end(), {kRunCard, "KRX_HW3D_DEVDIR=" + dir});
    if (path == SkyPath::OpenGl) env.insert(env.end(), {kRunCard, "KRX_HW3D_SOFTGL=1"});
    const RunResult r = run_SingleFlight(dir, script, ticks, &f.log, env);
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
    if (path == SkyPath::OpenGl && r.err.find("hw_pexl: drawing through OpenGL") == std::string::npos) f.skipped = true;
    if (r.exitCode == 0) f.dump = dump;
    return f;
}

// The player's height at the tick (or the last logged before it), from the
// simulation log's "player pos" lines; 0 when none.
long PlayerHeight(const std::string& log, long upTo) {
    long height = 0;
    for (size_t at = log.find(" player pos "); at != std::string::npos; at = log.find(" player pos ", at + 1)) {
        long tick = 0, x = 0, y = 0;
        if (sscanf(log.c_str() + log.rfind('\n', at) + 1, "%ld player pos %ld %ld", &tick, &x, &y) == 3 && tick <= upTo)
            height = y;
    }
    return height;
}

class KrxSkyPaths : public ::testing::TestWithParam<SkyPath> {};

// Full afterburner, the stick pulled back into a steep climb, the gear up,
// then the time compressed: the aircraft is inside the cloud deck about tick
// 1110 and climbs through 42,000 feet by tick 1280.
constexpr const char* kSteepClimb = "100 key BACK\n560 keydown DOWN\n700 key G\n720 keyup DOWN\n730 key F12\n";

// High above the cloud deck by day the sky is a deep blue with no stray
// specks, on every path: the card once cleared it with the cloud's
// near-white and showed the stars' sprites on it as some thirty dark specks
// in this patch, and the stars showed in the daylight sky above the deck.
TEST_P(KrxSkyPaths, TheDaySkyAboveTheDeckIsDeepBlue) {
    const std::string name = "abovedeck_" + PathName(GetParam());
    // At tick 1280 the view above the panel is all sky.
    const SkyFlight f = FlyOn(GetParam(), name, "NOSAM.ORF", kSteepClimb, 1285, 1280);
    if (f.skipped) GTEST_SKIP() << "no OpenGL here";
    ASSERT_FALSE(f.dump.empty());
    // Above the deck (0x600 << 16) and its fog (0x2000000 beyond it).
    EXPECT_GT(PlayerHeight(f.log, 1280), (0x600L << 16) + 0x2000000L);
    _EIMAGE2* img = run_LoadFrame(f.dump, 1280);
    ASSERT_NE(img, nullptr);
    const int32_t blue = run_Count(img, 140, 20, 500, 100, [](RunRgb c) { return c.b >= c.r + 40; });
    EXPECT_GE(blue, 360 * 80 * 99 / 100) << run_Rgb(img, 320, 60).r << "," << run_Rgb(img, 320, 60).g << ","
                                        << run_Rgb(img, 320, 60).b;
    EXPECT_LE(LonePixels(img, 140, 20, 500, 100), 3);
    img_Free(img);
}

// Climbing through the cloud deck, the world outside is the cloud's white
// fog, and the MFDs still show their pages' bright green strokes, as many as
// below the deck, on every path (on the cards they once went black on their
// dark green: the frame's palette was uploaded with only the fogged entries
// filled in).
TEST_P(KrxSkyPaths, TheMfdsKeepTheirStrokesInTheCloud) {
    const std::string name = "mfdfog_" + PathName(GetParam());
    const SkyFlight f = FlyOn(GetParam(), name, "NOSAM.ORF", kSteepClimb, 1115, 900);
    if (f.skipped) GTEST_SKIP() << "no OpenGL here";
    ASSERT_FALSE(f.dump.empty());
    const long height = PlayerHeight(f.log, 1110);
    EXPECT_LT(std::abs(height - (0x600L << 16)), 0x1000000L) << height;
    _EIMAGE2* below = run_LoadFrame(f.dump, 900);
    _EIMAGE2* inside = run_LoadFrame(f.dump, 1110);
    ASSERT_TRUE(below && inside);
    // The fog: the view above the panel all near-white.
    EXPECT_GE(run_Count(inside, 0, 20, 640, 120, [](RunRgb c) { return std::min({c.r, c.g, c.b}) > 200; }),
              640 * 100 * 9 / 10);
    const RunFlightPicture clear = run_FlightPicture(below), fogged = run_FlightPicture(inside);
    EXPECT_GT(clear.leftMfd, 300);
    EXPECT_GT(clear.rightMfd, 300);
    EXPECT_GE(fogged.leftMfd, clear.leftMfd * 3 / 4);
    EXPECT_GE(fogged.rightMfd, clear.rightMfd * 3 / 4);
    img_Free(below);
    img_Free(inside);
}

// The colour of the clouds overhead in a start view: the mean of the sky's
// pixels (rows 10..150, the HUD's green left out) from the 92nd to the 98th
// hundredth by brightness, above the clear sky between them and below the
// few stars and the moon.
RunRgb CloudColour(const _EIMAGE2* img) {
    std::vector<RunRgb> sky;
    for (int32_t y = 10; y < 150; y++)
        for (int32_t x = 0; x < 640; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            if (!(c.g > c.r + 60 && c.g > c.b + 60)) sky.push_back(c);
        }
    std::sort(sky.begin(), sky.end(), [](RunRgb a, RunRgb b) { return a.r + a.g + a.b < b.r + b.g + b.b; });
    RunRgb mean = {0, 0, 0};
    const size_t from = sky.size() * 92 / 100, to = sky.size() * 98 / 100;
    for (size_t i = from; i < to; i++) mean.r += sky[i].r, mean.g += sky[i].g, mean.b += sky[i].b;
    const int n = (int)std::max<size_t>(to - from, 1);
    return {mean.r / n, mean.g / n, mean.b / n};
}

// The clouds take the light of their time of day on every path: grey and
// dark at night, warm at dawn (the card once drew them pure white whatever
// the time, and the software renderer's dawn clouds were white).
TEST_P(KrxSkyPaths, CloudsTakeTheLightOfTheirTimeOfDay) {
    struct Time {
        const char* name;
        const char* mission;
        RunRgb cloud;
    } times[] = {{"day", "F29M1.ORF", {}}, {"night", "F3M2.ORF", {}}, {"dawn", "F29M5.ORF", {}}};
    for (Time& t : times) {
        const SkyFlight f = FlyOn(GetParam(), std::string("clouds_") + t.name + "_" + PathName(GetParam()), t.mission, "",
                                  45, 40);
        if (f.skipped) GTEST_SKIP() << "no OpenGL here";
        ASSERT_FALSE(f.dump.empty()) << t.name;
        _EIMAGE2* img = run_LoadFrame(f.dump, 40);
        ASSERT_NE(img, nullptr) << t.name;
        t.cloud = CloudColour(img);
        img_Free(img);
    }
    const RunRgb day = times[0].cloud, night = times[1].cloud;
    auto light = [](RunRgb c) { return c.r + c.g + c.b; };
    auto warmth = [](RunRgb c) { return c.r - c.b; };
    EXPECT_GT(light(day), 600);
    EXPECT_LT(light(night) * 2, light(day)) << light(night);
    const RunRgb dawn = times[2].cloud;
    EXPECT_GE(warmth(dawn), warmth(day) + 40) << dawn.r << "," << dawn.g << "," << dawn.b;
}

// A clear day's clouds fade into the blue about them on every path: no
// pixel of the sky overhead is darker than the clear sky (its brightest
// channel 25 below the sky's middle value), as the software renderer's
// clouds, whose edges blend the sky's blue into the cloud's white. (The
// cards once gave every cloud a grey rim: the texel that gave a pixel its
// cover also darkened its colour.)
TEST_P(KrxSkyPaths, AClearDaysCloudsHaveNoRimDarkerThanTheSky) {
    const SkyFlight f = FlyOn(GetParam(), "cloudrim_" + PathName(GetParam()), "F29M1.ORF", "", 45, 40);
    if (f.skipped) GTEST_SKIP() << "no OpenGL here";
    ASSERT_FALSE(f.dump.empty());
    _EIMAGE2* img = run_LoadFrame(f.dump, 40);
    ASSERT_NE(img, nullptr);
    std::vector<int32_t> light;
    for (int32_t y = 10; y < 150; y++)
        for (int32_t x = 0; x < 640; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            if (!(c.g > c.r + 60 && c.g > c.b + 60)) light.push_back(std::max({c.r, c.g, c.b}));  // the HUD left out
        }
    img_Free(img);
    ASSERT_FALSE(light.empty());
    std::vector<int32_t> sorted = light;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const int32_t sky = sorted[sorted.size() / 2];
    EXPECT_GT(sky, 150);  // a bright sky, with white clouds in it
    EXPECT_EQ(std::count_if(light.begin(), light.end(), [sky](int32_t l) { return l < sky - 25; }), 0) << sky;
    EXPECT_GT(std::count_if(light.begin(), light.end(), [](int32_t l) { return l > 245; }), 2000);
}

INSTANTIATE_TEST_SUITE_P(Paths, KrxSkyPaths,
                         ::testing::Values(SkyPath::Software, SkyPath::SoftwareCard, SkyPath::OpenGl),
                         [](const ::testing::TestParamInfo<SkyPath>& p) { return PathName(p.param); });

}  // namespace

namespace {

// Low and fast in software, the far ground is whole: no lone pixel of the
// sky's bright blue shows through it (thin far triangles facing the eye
// were once dropped as facing away, by a test of their corners at an
// eighth of a pixel: a row of bright specks 16 pixels apart along their
// edges, flickering from frame to frame).
TEST(KrxWorldRun, TheFarGroundShowsNoSkyThroughItLowAndFast) {
    // Full afterburner, wings level just after the climb-out: from tick
    // 2,900 the jet races along at some 900 knots, 2,500 feet up.
    const std::string dump =
        run_DumpedFlight("farcracks", "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n760 key L\n", 3005, 10, 0,
                         nullptr, {"KRX_MISSION=NOSAM.ORF", "KRX_FRAMEDUMP_FROM=2900"});
    ASSERT_FALSE(dump.empty());
    int32_t specks = 0, frames = 0;
    for (long tick = 2900; tick <= 3000; tick += 10) {
        _EIMAGE2* img = run_LoadFrame(dump, tick);
        if (!img) continue;
        frames++;
        // The far ground, the rows under the horizon.
        for (int32_t y = 236; y < 266; y++)
            for (int32_t x = 1; x < 639; x++) {
                const auto hud = [](RunRgb k) { return k.g > k.r + 60 && k.g > k.b + 60; };
                const RunRgb c = run_Rgb(img, x, y);
                if (c.b < 200 || hud(c)) continue;  // the HUD left out
                // A pixel of the sky's last row hemmed in by the HUD's ink
                // is no speck of the ground's either.
                bool alone = true, inked = false;
                for (int32_t dy = -1; dy <= 1 && alone; dy++)
                    for (int32_t dx = -1; dx <= 1 && alone; dx++) {
                        if (!dx && !dy) continue;
                        const RunRgb n = run_Rgb(img, x + dx, y + dy);
                        inked = inked || hud(n);
                        if (run_Apart(c, n) <= 120) alone = false;
                    }
                specks += alone && !inked;
            }
        img_Free(img);
    }
    EXPECT_GE(frames, 10);
    // (Nine in these frames before.)
    EXPECT_EQ(specks, 0);
}

}  // namespace
