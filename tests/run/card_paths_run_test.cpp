// The same flight drawn three ways: by the software renderer (SOFTWARE), by
// the card library through OpenGL (Mesa's llvmpipe here, asked for with
// KRX_HW3D_SOFTGL=1), and by the software card library put in its place. A
// player sees the same world on each; the pictures are also kept per path
// under tests/fixtures/card/. Left to itself on a software OpenGL, the card
// library draws with its software card.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "fixtures/dirs.h"
#include "run_util.h"

namespace {

constexpr int kTicks = 125;
constexpr long kCockpitTick = 50, kFollowTick = 110;
const char* const kScript = "60 key F3\n";  // the follow view

struct Path {
    std::string dump;
    std::string err;
    long peakKb = 0;
};

// One flight; `card` false flies it in software. `settings`: "KEY value"
// lines of the settings file set first. `again`: in the data folder an
// earlier flight of the same name left, as a player starts the game again.
Path Fly(const std::string& name, bool card, const std::vector<std::string>& extra = {},
         const std::vector<std::string>& settings = {}, int again = 0) {
    Path p;
    std::string dump;
    const std::string dir = again ? run_DataDirName(name) : run_FreshDataDir(name, &dump);
    if (again) {
        dump = dir + "/frames" + std::to_string(again);
        EXPECT_TRUE(std::filesystem::create_directory(dump)) << dump;
    }
    EXPECT_FALSE(dir.empty());
    if (dir.empty()) return p;
    if (!settings.empty()) EXPECT_TRUE(run_SetSettings(dir, settings)) << name;
    std::vector<std::string> env = {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10"};
    if (card) env.push_back(kRunCard);
    env.insert(env.end(), extra.begin(), extra.end());
    const RunResult r = run_SingleFlight(dir, kScript, kTicks, nullptr, env);
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
    p.err = r.err;
    p.peakKb = r.peakKb;
    if (r.exitCode == 0) p.dump = dump;
    return p;
}

// A folder holding the software card library under the default card's name.
std::string SoftwareCardDir(const std::string& name) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/krx_" + name + "_" +
                            std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::error_code ec;
    std::filesystem::remove(dir + "/libhw_pexl.so", ec);
    std::filesystem::create_symlink(test_BinDir() + "/libhw_soft.so", dir + "/libhw_pexl.so", ec);
    EXPECT_FALSE(ec) << ec.message();
    return dir;
}

// A device folder for the default library to look for a GPU's node in
// (KRX_HW3D_DEVDIR): holding a DRM render node where `gpuNode` (a plain
// file: the library goes by the name, and the probe then asks EGL as on a
// machine with a GPU), else nothing.
std::string DeviceDir(const std::string& name, bool gpuNode) {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/krx_" + name + "_" +
                            std::to_string(getpid());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir + "/dri", ec);
    EXPECT_FALSE(ec) << ec.message();
    if (gpuNode) EXPECT_TRUE(std::ofstream(dir + "/dri/renderD128").good()) << dir;
    return dir;
}

// How far two frames are apart: pixels whose channels differ by more than
// `tolerance` somewhere, in thousandths of the frame. Texel edges and the
// rounding of each path differ; a missing or misplaced surface does not.
// From row `top` down.
int32_t Apart(const _EIMAGE2* a, const _EIMAGE2* b, int tolerance = 40, int32_t top = 0) {
    if (!a || !b || a->width != b->width || a->height != b->height || top >= a->height) return 1000;
    int64_t off = 0;
    for (int32_t y = top; y < a->height; y++)
        for (int32_t x = 0; x < a->width; x++) {
            const RunRgb p = run_Rgb(a, x, y), q = run_Rgb(b, x, y);
            off += std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance;
        }
    return (int32_t)(off * 1000 / ((int64_t)a->width * (a->height - top)));
}

// The first row of the column under the cockpit window's frame that is no
// longer sky: each path's sky is bright blue, its ground dark.
int32_t Horizon(const _EIMAGE2* img, int32_t x) {
    for (int32_t y = 30; y < 250; y++)
        if (run_Rgb(img, x, y).b < 100) return y;
    return 250;
}

// The share of green among the pixels of the far terrain: the eight rows
// under the top of the ground in each column of the cockpit window (the
// HUD's bright green left out). The hills and fields are green on every
// path; a world drawn in shadow throughout shows them black into the haze.
double FarGreen(const _EIMAGE2* img) {
    int32_t green = 0, all = 0;
    for (int32_t x = 4; x < 640; x += 8) {
        const int32_t top = Horizon(img, x);
        for (int32_t y = top; y < top + 8; y++) {
            const RunRgb c = run_Rgb(img, x, y);
            all++;
            green += c.g > c.r + 12 && c.g > c.b + 12 && c.g < 200;
        }
    }
    return all ? (double)green / all : 0.0;
}

// The mean colour of the far terrain (the rows FarGreen looks at).
RunRgb FarColour(const _EIMAGE2* img) {
    int64_t r = 0, g = 0, b = 0, n = 0;
    for (int32_t x = 4; x < 640; x += 8) {
        const int32_t top = Horizon(img, x);
        for (int32_t y = top; y < top + 8; y++, n++) {
            const RunRgb c = run_Rgb(img, x, y);
            r += c.r, g += c.g, b += c.b;
        }
    }
    return n ? RunRgb{(int)(r / n), (int)(g / n), (int)(b / n)} : RunRgb{0, 0, 0};
}

// The share of paving grey in the ground ahead of the parked aircraft, a
// band under the horizon about the middle of the cockpit window (the HUD's
// bright green left out): the runway and its shoulders, grey where grass
// would be green.
double RunwayGrey(const _EIMAGE2* img) {
    int32_t grey = 0, all = 0;
    for (int32_t y = 250; y < 300; y++)
        for (int32_t x = 160; x < 480; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            if (c.g > 150 && c.g > c.r + 40) continue;
            all++;
            grey += std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) <= 16 && c.g >= 50 && c.g <= 200;
        }
    return all ? (double)grey / all : 0.0;
}

// The runway's white centre line, seen along the runway from its start:
// near-white pixels in the rows just under the horizon.
int32_t RunwayWhite(const _EIMAGE2* img) {
    int32_t n = 0;
    for (int32_t y = 225; y < 260; y++)
        for (int32_t x = 0; x < 640; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            n += c.r > 200 && c.g > 200 && c.b > 200;
        }
    return n;
}

// The pale pixels about the middle of a follow view (the aircraft) and
// their centre.
int32_t Aircraft(const _EIMAGE2* img, int32_t* cx, int32_t* cy) {
    int64_t n = 0, sx = 0, sy = 0;
    for (int32_t y = 150; y < 330; y++)
        for (int32_t x = 200; x < 440; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            if (c.r + c.g + c.b > 300) n++, sx += x, sy += y;
        }
    *cx = n ? (int32_t)(sx / n) : -1;
    *cy = n ? (int32_t)(sy / n) : -1;
    return (int32_t)n;
}

// The frame against its stored picture (KRX_GOLDEN_UPDATE=1 stores it anew).
void Stored(const std::string& dump, long tick, const char* name, int32_t allowed) {
    _EIMAGE2* got = run_LoadFrame(dump, tick);
    ASSERT_NE(got, nullptr) << name;
    const std::string path = test_FixtureDir() + "/card/" + name;
    const char* update = getenv("KRX_GOLDEN_UPDATE");
    if (update && update[0] == '1') {
        std::filesystem::create_directories(test_FixtureDir() + "/card");
        char file[64];
        snprintf(file, sizeof file, "/frame%05ld.bmp", tick);
        std::filesystem::copy_file(dump + file, path, std::filesystem::copy_options::overwrite_existing);
    } else {
        _EIMAGE2* want = img_LoadBmp(path.c_str());
        ASSERT_NE(want, nullptr) << path;
        EXPECT_LE(Apart(got, want, 8), allowed) << name << " strays from its stored picture";
        img_Free(want);
    }
    img_Free(got);
}

TEST(KrxCardPathsRun, TheSameFlightDrawsTheSameWorldOnEveryPath) {
    const Path software = Fly("paths_sw", false);
    const Path gl = Fly("paths_gl", true, {"KRX_HW3D_SOFTGL=1"});
    // The default library on a machine with a GPU's device node: its probe
    // asks EGL for the GPU.
    const std::string nodeDir = DeviceDir("paths_node", true), noNodeDir = DeviceDir("paths_nonode", false);
    const Path byDefault = Fly("paths_default", true, {"KRX_HW3D_DEVDIR=" + nodeDir});
    // Started again on the same machine, it takes the answer the probe gave
    // before; with a new device node the probe asks again.
    const Path byDefaultAgain = Fly("paths_default", true, {"KRX_HW3D_DEVDIR=" + nodeDir}, {}, 1);
    EXPECT_TRUE(std::ofstream(nodeDir + "/dri/card0").good());
    const Path byDefaultNewNode = Fly("paths_default", true, {"KRX_HW3D_DEVDIR=" + nodeDir}, {}, 2);
    const std::string cardDir = SoftwareCardDir("paths_card");
    const Path soft = Fly("paths_soft", true, {"KRX_HW3D_DIR=" + cardDir});
    // A machine whose GL has no driver: the default library says so once
    // and draws in software.
    const Path none =
        Fly("paths_nogl", true, {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json", "KRX_HW3D_DEVDIR=" + nodeDir});
    // A machine with no GPU's device node at all: no probe, and the same.
    const Path noNode = Fly("paths_nonode", true, {"KRX_HW3D_DEVDIR=" + noNodeDir});
    ASSERT_FALSE(software.dump.empty() || gl.dump.empty() || byDefault.dump.empty() || soft.dump.empty() ||
                 none.dump.empty() || noNode.dump.empty() || byDefaultAgain.dump.empty() ||
                 byDefaultNewNode.dump.empty());

    auto lines = [](const std::string& err, const std::string& what) {
        size_t n = 0;
        for (size_t at = err.find(what); at != std::string::npos; at = err.find(what, at + 1)) n++;
        return n;
    };
    const bool haveGl = lines(gl.err, "hw_pexl: drawing through OpenGL") == 1;
    EXPECT_EQ(lines(gl.err, "hw_pexl: "), 1u) << gl.err;
    EXPECT_EQ(lines(none.err, "hw_pexl: OpenGL unavailable"), 1u) << none.err;
    EXPECT_EQ(lines(none.err, "hw_pexl: "), 1u) << none.err;
    EXPECT_EQ(lines(none.err, "no graphics device node"), 0u) << none.err;  // the probe looked
    EXPECT_EQ(lines(noNode.err, "hw_pexl: OpenGL unavailable (no GPU: no graphics device node); drawing in software\n"),
              1u)
        << noNode.err;
    EXPECT_EQ(lines(noNode.err, "hw_pexl: "), 1u) << noNode.err;
    EXPECT_EQ(lines(soft.err, "hw_pexl: "), 0u) << soft.err;  // the software library says nothing
    // Without the variable a renderer on the CPU is passed over, and the one
    // line says so; a GPU's is drawn through. Passing it over costs nothing:
    // the flight takes no more memory than one where OpenGL has no driver
    // at all (loading llvmpipe to look at it took some 60 MB, for good).
    const bool cpuGl = lines(byDefault.err, " software renderer); drawing in software") == 1;
    EXPECT_EQ(lines(byDefault.err, "hw_pexl: "), 1u) << byDefault.err;
    if (haveGl && gl.err.find("llvmpipe") != std::string::npos) {
        EXPECT_TRUE(cpuGl) << byDefault.err;
    }
    // The probe's answer kept: the second start says it took it from an
    // earlier look, the third (a new node) asked anew.
    const char* const kEarlier = "no GPU: EGL's only device is its software renderer, as an earlier look found); ";
    if (lines(byDefault.err, "no GPU: EGL's only device is its software renderer); ") == 1) {
        EXPECT_EQ(lines(byDefaultAgain.err, kEarlier), 1u) << byDefaultAgain.err;
        EXPECT_EQ(lines(byDefaultNewNode.err, "no GPU: EGL's only device is its software renderer); "), 1u)
            << byDefaultNewNode.err;
    }
    EXPECT_EQ(lines(byDefault.err, kEarlier), 0u) << byDefault.err;
    EXPECT_EQ(lines(byDefaultNewNode.err, kEarlier), 0u) << byDefaultNewNode.err;
    for (const Path* again : {&byDefaultAgain, &byDefaultNewNode})
        EXPECT_EQ(lines(again->err, "hw_pexl: "), 1u) << again->err;
    if (cpuGl) {
        EXPECT_TRUE(haveGl) << "KRX_HW3D_SOFTGL=1 should draw through it: " << gl.err;
        EXPECT_LT(byDefault.peakKb, none.peakKb + 10 * 1024) << "without OpenGL's driver " << none.peakKb << " kB";
    }

    // The card paths agree with each other closely; the fallback is the
    // software card itself.
    for (long tick : {kCockpitTick, kFollowTick}) {
        SCOPED_TRACE(tick);
        _EIMAGE2* card = run_LoadFrame(soft.dump, tick);
        _EIMAGE2* fallback = run_LoadFrame(none.dump, tick);
        _EIMAGE2* gpu = run_LoadFrame(gl.dump, tick);
        _EIMAGE2* chosen = run_LoadFrame(byDefault.dump, tick);
        _EIMAGE2* nodeless = run_LoadFrame(noNode.dump, tick);
        _EIMAGE2* chosenAgain = run_LoadFrame(byDefaultAgain.dump, tick);
        ASSERT_TRUE(card && fallback && gpu && chosen && nodeless && chosenAgain);
        EXPECT_EQ(Apart(fallback, card, 0), 0);
        EXPECT_EQ(Apart(nodeless, card, 0), 0);
        EXPECT_EQ(Apart(chosenAgain, chosen, 0), 0) << "the kept answer draws as the probe's did";
        img_Free(nodeless);
        img_Free(chosenAgain);
        if (cpuGl) {
            EXPECT_EQ(Apart(chosen, card, 0), 0);
        }
        img_Free(chosen);
        if (haveGl) {
            EXPECT_LE(Apart(gpu, card), 20);
        }
        img_Free(card);
        img_Free(fallback);
        img_Free(gpu);
    }
    // The software renderer paints its sky and ground in its own way; the
    // world is the same: the horizon where it is on the cards, the far
    // terrain as green and the runway's centre line as white, the cockpit
    // and its screens, and the aircraft in the follow view.
    std::vector<const Path*> paths = {&software, &soft};
    if (haveGl) paths.push_back(&gl);
    _EIMAGE2* swCockpit = run_LoadFrame(software.dump, kCockpitTick);
    _EIMAGE2* swFollow = run_LoadFrame(software.dump, kFollowTick);
    ASSERT_TRUE(swCockpit && swFollow);
    for (const Path* p : paths) {
        SCOPED_TRACE(p == &software ? "software" : p == &soft ? "software card" : "OpenGL card");
        _EIMAGE2* cockpit = run_LoadFrame(p->dump, kCockpitTick);
        _EIMAGE2* follow = run_LoadFrame(p->dump, kFollowTick);
        ASSERT_TRUE(cockpit && follow);
        for (int32_t x = 8; x < 640; x += 48) EXPECT_NEAR(Horizon(cockpit, x), Horizon(swCockpit, x), 4) << x;
        EXPECT_GE(FarGreen(cockpit), FarGreen(swCockpit) / 2) << "the software renderer's " << FarGreen(swCockpit);
        EXPECT_GT(FarGreen(cockpit), 0.3);
        const int32_t white = RunwayWhite(cockpit), swWhite = RunwayWhite(swCockpit);
        EXPECT_GE(white, 40);
        EXPECT_GE(white * 3, swWhite);
        EXPECT_LE(white, swWhite * 3);
        // The HUD's symbols, the MFDs' lines and the attitude ball.
        const RunFlightPicture pic = run_FlightPicture(cockpit), want = run_FlightPicture(swCockpit);
        EXPECT_NEAR(pic.hud, want.hud, want.hud / 4);
        EXPECT_NEAR(pic.leftMfd, want.leftMfd, want.leftMfd / 4);
        EXPECT_NEAR(pic.rightMfd, want.rightMfd, want.rightMfd / 4);
        EXPECT_NEAR(pic.ball, want.ball, want.ball / 4);
        EXPECT_GT(want.hud + want.leftMfd + want.rightMfd + want.ball, 0);
        int32_t cx, cy, scx, scy;
        ASSERT_GT(Aircraft(follow, &cx, &cy), 200);
        ASSERT_GT(Aircraft(swFollow, &scx, &scy), 200);
        EXPECT_NEAR(cx, scx, 3);
        EXPECT_NEAR(cy, scy, 3);
        img_Free(cockpit);
        img_Free(follow);
    }
    img_Free(swCockpit);
    img_Free(swFollow);
    std::error_code ec;
    for (const std::string& dir : {cardDir, nodeDir, noNodeDir}) std::filesystem::remove_all(dir, ec);

    // Each path against its own stored picture, closely.
    Stored(software.dump, kCockpitTick, "software_cockpit.bmp", 2);
    Stored(soft.dump, kCockpitTick, "softcard_cockpit.bmp", 2);
    Stored(soft.dump, kFollowTick, "softcard_follow.bmp", 2);
    if (haveGl) {
        Stored(gl.dump, kCockpitTick, "glcard_cockpit.bmp", 5);
        Stored(gl.dump, kFollowTick, "glcard_follow.bmp", 5);
    } else {
        GTEST_SKIP() << "no OpenGL here: " << gl.err;
    }
}

// With the texture distance short, the far ground is drawn in the colour
// of the texture under each triangle rather than the texture itself: the
// hills stay green on every path (they once turned black, the card's whole
// ground at 0), and the runway ahead stays grey (it once took its tile's
// colour as a whole, mostly grass, and the aircraft sat on plain green from
// the nose to the horizon).
TEST(KrxCardPathsRun, AShortTextureDistanceKeepsTheRunwayGreyAndTheHillsGreen) {
    const std::string cardDir = SoftwareCardDir("near_card");
    for (const char* distance : {"8", "0"}) {
        SCOPED_TRACE(distance);
        const std::vector<std::string> settings = {std::string("TEXTURE_DISTANCE ") + distance};
        const Path software = Fly(std::string("near_sw") + distance, false, {}, settings);
        const Path card = Fly(std::string("near_card") + distance, true, {"KRX_HW3D_DIR=" + cardDir}, settings);
        for (const Path* p : {&software, &card}) {
            SCOPED_TRACE(p == &software ? "software" : "software card");
            ASSERT_FALSE(p->dump.empty());
            _EIMAGE2* cockpit = run_LoadFrame(p->dump, kCockpitTick);
            ASSERT_NE(cockpit, nullptr);
            const RunRgb c = FarColour(cockpit);
            EXPECT_GE(c.g, 30) << c.r << "," << c.g << "," << c.b;
            EXPECT_GT(FarGreen(cockpit), 0.3);
            EXPECT_GT(RunwayGrey(cockpit), 0.8);
            img_Free(cockpit);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(cardDir, ec);
}

// Climbing out under the cloud deck, the upper half of the view is the
// deck seen from below: clouds and the clear sky between them, so the
// colour varies along its rows, on every path (a single-player flight once
// lost the deck's texture as the client's level started, and drew the deck
// one flat colour, where a joiner of a hosted game saw clouds). Some of it
// is white cloud on every path: the card once drew its clouds as a faint
// grey veil (thin texels, faded from the eye on), where the software deck
// showed them white.
TEST(KrxCardPathsRun, TheCloudDeckShowsItsCloudsOnEveryPath) {
    const std::string cardDir = SoftwareCardDir("deck_card");
    for (bool card : {false, true}) {
        SCOPED_TRACE(card ? "software card" : "software");
        std::vector<std::string> extra = {"KRX_MISSION=NOSAM.ORF", "KRX_FRAMEDUMP_FROM=1200"};
        if (card) extra.insert(extra.end(), {kRunCard, "KRX_HW3D_DIR=" + cardDir});
        const std::string dump = run_DumpedFlight(card ? "deck_card" : "deck_sw", kRunClimbOut, 1210, 100, 0, nullptr, extra);
        ASSERT_FALSE(dump.empty());
        _EIMAGE2* img = run_LoadFrame(dump, 1200);
        ASSERT_NE(img, nullptr);
        int32_t varied = 0, rows = 0;
        for (int32_t y = 10; y < 150; y += 10, rows++) {
            double sum = 0, squares = 0;
            for (int32_t x = 0; x < 640; x++) {
                const RunRgb c = run_Rgb(img, x, y);
                const double light = c.r + c.g + c.b;
                sum += light, squares += light * light;
            }
            const double mean = sum / 640;
            varied += std::sqrt(std::max(0.0, squares / 640 - mean * mean)) > 10;
        }
        EXPECT_GE(varied * 2, rows) << varied << " of " << rows << " rows";
        // Whiteness r + g - b: the deck's clear blue about -40, white cloud
        // about 240; the whitest few hundredths of the deck's rows.
        std::vector<int32_t> white;
        for (int32_t y = 10; y < 150; y++)
            for (int32_t x = 0; x < 640; x++) {
                const RunRgb c = run_Rgb(img, x, y);
                white.push_back(c.r + c.g - c.b);
            }
        std::nth_element(white.begin(), white.begin() + white.size() * 97 / 100, white.end());
        EXPECT_GE(white[white.size() * 97 / 100], 120);
        img_Free(img);
    }
    std::error_code ec;
    std::filesystem::remove_all(cardDir, ec);
}

// How hard the ground meets the sky: in each column of a follow view (the
// aircraft about the middle left out) the largest change of a channel
// between neighbouring rows, from three rows above the first row of ground
// (below the blue sky and the deck's white clouds) to eight rows below it;
// the 90th percentile of the columns. Where the far ground fades into the
// haze it is small.
int32_t SkylineStep(const _EIMAGE2* img) {
    auto sky = [](const RunRgb& c) { return (c.b > c.g + 20 && c.b > 150) || std::min({c.r, c.g, c.b}) > 200; };
    std::vector<int32_t> steps;
    for (int32_t x = 4; x < 640; x += 8) {
        if (x >= 280 && x <= 360) continue;
        int32_t top = 150;
        while (top < 400 && sky(run_Rgb(img, x, top))) top++;
        int32_t most = 0;
        for (int32_t y = top - 3; y < top + 8; y++) {
            const RunRgb a = run_Rgb(img, x, y), b = run_Rgb(img, x, y + 1);
            most = std::max({most, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
        }
        steps.push_back(most);
    }
    std::sort(steps.begin(), steps.end());
    return steps[steps.size() * 9 / 10];
}

// The far ground fades into the level's haze on every path, as the card's
// fog fades it: the software renderer's haze rows (16 and 8 bits) once went
// to black, so the far hills met the sky in a hard, dark, stair-stepped
// band (a step of 230 a channel across the skyline, 99 in 8 bits; the card
// 50), and the same rows darkened the near world in the cloud fog where the
// card whitened it.
TEST(KrxCardPathsRun, TheFarGroundFadesIntoTheHazeOnEveryPath) {
    const std::string cardDir = SoftwareCardDir("haze_card");
    // The climb-out hands off (wings level, L, would level the jet off
    // lower, where the far ground lies closer under the skyline).
    const std::string script = "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n1000 key 7\n1900 key F3\n";
    struct Case {
        const char* name;
        int bits;
        bool card;
    } const cases[] = {{"haze_sw16", 16, false}, {"haze_sw8", 8, false}, {"haze_card", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> extra = {"KRX_MISSION=NOSAM.ORF", "KRX_FRAMEDUMP_FROM=1900"};
        if (c.card) extra.insert(extra.end(), {kRunCard, "KRX_HW3D_DIR=" + cardDir});
        const std::string dump = run_DumpedFlight(c.name, script, 2010, 100, c.bits, nullptr, extra);
        ASSERT_FALSE(dump.empty());
        _EIMAGE2* img = run_LoadFrame(dump, 2000);
        ASSERT_NE(img, nullptr);
        EXPECT_LE(SkylineStep(img), 80);
        img_Free(img);
    }
    std::error_code ec;
    std::filesystem::remove_all(cardDir, ec);
}

// The mean colour of a rectangle of a dumped frame (R, G, B), or -1s when
// the frame is missing.
RunRgb MeanColour(const std::string& dump, long tick, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    RunRgb m{-1, -1, -1};
    _EIMAGE2* img = run_LoadFrame(dump, tick);
    if (!img) return m;
    int64_t r = 0, g = 0, b = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            r += c.r, g += c.g, b += c.b;
        }
    img_Free(img);
    const int64_t n = (int64_t)(x1 - x0) * (y1 - y0);
    m.r = (int)(r / n), m.g = (int)(g / n), m.b = (int)(b / n);
    return m;
}

bool SolidWhite(RunRgb c) { return c.r > 245 && c.g > 245 && c.b > 245; }
bool LightMix(RunRgb c) { return c.r > 180 && c.b > 200 && !SolidWhite(c); }
// The vapour trail over the clear blue sky: grey to white.
bool TrailPale(RunRgb c) { return c.r > 120 && std::abs(c.r - c.g) < 40; }

// The pull's trail in the follow view at `tick`, in the clear sky of the
// rectangle x0..x1 - 1, y0..y1 - 1: in how many rows it crosses as two
// ribbons (two runs of trail, each 6 pixels wide or more, with sky between
// them), and the mean red of its pixels there.
struct TrailRows {
    int32_t twoRibbons = 0;
    int32_t red = 0;
};
TrailRows TrailAcross(const std::string& dump, long tick, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    TrailRows t;
    _EIMAGE2* img = run_LoadFrame(dump, tick);
    if (!img) return t;
    int64_t red = 0, n = 0;
    for (int32_t y = y0; y < y1; y++) {
        int32_t runs = 0, length = 0;
        for (int32_t x = x0; x <= x1; x++) {
            const RunRgb c = x < x1 ? run_Rgb(img, x, y) : RunRgb{0, 0, 0};
            if (TrailPale(c)) {
                length++, red += c.r, n++;
                continue;
            }
            runs += length >= 6;
            length = 0;
        }
        t.twoRibbons += runs == 2;
    }
    img_Free(img);
    t.red = n ? (int32_t)(red / n) : 0;
    return t;
}

// A hard pull blacks the pilot out: the cockpit darkens towards black on
// every path, in its own colours (the software renderer's darkening once
// took green away first, and its panel turned purple where the card's
// stayed grey). The vapour trails it leaves stream from the wingtips and
// thin out with age on the card as in software: the old end lies half over
// what is behind it (the card once drew it solid white).
TEST(KrxCardPathsRun, AHardPullDarkensTheCockpitAlikeOnEveryPathAndThinsItsTrailOnTheCard) {
    const std::string cardDir = SoftwareCardDir("pull_card");
    const std::string software =
        run_DumpedFlight("pull_sw", kRunHardPull, 1280, 10, 0, nullptr, {"KRX_FRAMEDUMP_FROM=1140"});
    const std::string card = run_DumpedFlight("pull_card", kRunHardPull, 1280, 10, 0, nullptr,
                                              {"KRX_FRAMEDUMP_FROM=1140", kRunCard, "KRX_HW3D_DIR=" + cardDir});
    std::error_code ec;
    std::filesystem::remove_all(cardDir, ec);
    ASSERT_FALSE(software.empty() || card.empty());
    // The panel about the attitude ball, before the pull and under it.
    auto at = [](const std::string& dump, long tick) { return MeanColour(dump, tick, 230, 360, 410, 470); };
    const RunRgb swBefore = at(software, 1140), swPulled = at(software, 1200);
    const RunRgb before = at(card, 1140), pulled = at(card, 1200);
    for (const auto& [was, now] : {std::pair{swBefore, swPulled}, std::pair{before, pulled}}) {
        ASSERT_GT(was.g, was.r);
        // Darker by a quarter, the bound taken exactly (not rounded down).
        EXPECT_LT(4 * (now.r + now.g + now.b), 3 * (was.r + was.g + was.b));
        // Its own colours, darker: the green-grey stays green-grey.
        EXPECT_GE(now.g, now.r) << now.r << " " << now.g << " " << now.b;
    }
    // The trail's old end in the follow view, at the foot of the frame over
    // the cloud deck's blue: on the card (which draws the trail's young part
    // white) no solid white there, but a light mix of the trail and the sky.
    EXPECT_LT(run_CountInFrame(card, 1250, 320, 450, 640, 480, SolidWhite), 30);
    EXPECT_GT(run_CountInFrame(card, 1250, 320, 450, 640, 480, LightMix), 150);
    EXPECT_NEAR(swPulled.r, pulled.r, 6);
    EXPECT_NEAR(swPulled.g, pulled.g, 6);
    EXPECT_NEAR(swPulled.b, pulled.b, 6);
    // The trail streams from the two wingtips: two ribbons with sky between
    // them right under the aircraft, on both paths (they once left the
    // belly and the left wing's store station as one wide ribbon).
    for (const std::string* dump : {&software, &card}) {
        SCOPED_TRACE(dump == &software ? "software" : "software card");
        EXPECT_GE(TrailAcross(*dump, 1250, 305, 266, 420, 296).twoRibbons, 24);
    }
    // On the card it fades with its life: farther down the ribbon, older,
    // more of the sky shows through it (it was once as white there as at
    // its young end).
    const TrailRows young = TrailAcross(card, 1250, 305, 266, 420, 296);
    const TrailRows old = TrailAcross(card, 1250, 380, 410, 500, 440);
    EXPECT_GT(young.red, old.red + 15) << young.red << " " << old.red;
}

}  // namespace

// Pushed over hard, the pilot reds out: the view turns the same red on the
// card as in software (the card's was once a brighter red, 239 to the
// software tint's 188).
TEST(KrxCardPathsRun, ARedoutIsTheSameRedOnTheCard) {
    const std::string cardDir = SoftwareCardDir("redout_card");
    const std::string script = run_Later(std::string(kRunClimbOut) +
                                             "1100 key 0\n1110 keydown LEFT\n1150 keyup LEFT\n1150 keydown UP\n1210 keyup UP\n",
                                         20);
    const std::vector<std::string> env = {"KRX_MISSION=NOSAM.ORF", "KRX_FRAMEDUMP_FROM=1230"};
    std::vector<std::string> cardEnv = env;
    cardEnv.insert(cardEnv.end(), {kRunCard, "KRX_HW3D_DIR=" + cardDir});
    const std::string software = run_DumpedFlight("redout_sw", script, 1235, 10, 0, nullptr, env);
    const std::string card = run_DumpedFlight("redout_card", script, 1235, 10, 0, nullptr, cardEnv);
    std::error_code ec;
    std::filesystem::remove_all(cardDir, ec);
    ASSERT_FALSE(software.empty() || card.empty());
    // The panel at the view's left edge and its bottom right corner, where
    // the card's red is deepest (it reddens the middle of the view less).
    for (const auto& [x0, y0] : {std::pair{0, 320}, std::pair{600, 440}}) {
        SCOPED_TRACE(x0);
        const RunRgb sw = MeanColour(software, 1230, x0, y0, x0 + 40, y0 + 30);
        const RunRgb c = MeanColour(card, 1230, x0, y0, x0 + 40, y0 + 30);
        ASSERT_GT(sw.r, sw.g + 60) << "no redout in software";
        EXPECT_NEAR(c.r, sw.r, 16) << c.r << "," << c.g << "," << c.b << " against " << sw.r << "," << sw.g << "," << sw.b;
        EXPECT_NEAR(c.g, sw.g, 16);
        EXPECT_NEAR(c.b, sw.b, 16);
    }
}

namespace {

// The afterburner's glow: reddish-orange pixels.
bool Glow(RunRgb c) { return c.r > c.g + 50 && c.r > c.b + 60; }

}  // namespace

// On the cards a plume of glowing particles streams from the jet's exhaust
// while its afterburner burns, seen in the follow view just behind the
// aircraft, as stored per card (tests/fixtures/card/); the software
// renderer draws none. (Nothing once turned the plume on; turned on, it was
// a ball larger than the aircraft two lengths behind it, and the software
// card's blend made it a dark disc.)
TEST(KrxCardPathsRun, TheAfterburnerPlumeGlowsBehindTheAircraftOnTheCards) {
    const std::string cardDir = SoftwareCardDir("plume_card");
    const char* const script = "60 key F3\n100 key BACK\n";  // the follow view, full afterburner
    struct Case {
        const char* name;
        std::vector<std::string> env;
        const char* stored;  // the crop about the aircraft; null: no plume
    } const cases[] = {{"plume_sw", {}, nullptr},
                       {"plume_card", {kRunCard, "KRX_HW3D_DIR=" + cardDir}, "softcard_plume.bmp"},
                       {"plume_gl", {kRunCard, "KRX_HW3D_SOFTGL=1"}, "glcard_plume.bmp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = c.env;
        env.push_back("KRX_FRAMEDUMP_FROM=300");
        const std::string dump = run_DumpedFlight(c.name, script, 305, 10, 0, nullptr, env);
        ASSERT_FALSE(dump.empty());
        _EIMAGE2* img = run_LoadFrame(dump, 300);
        ASSERT_NE(img, nullptr);
        int32_t cx, cy;
        ASSERT_GT(Aircraft(img, &cx, &cy), 200);
        // The glow near the aircraft, and elsewhere.
        int64_t n = 0, far = 0;
        for (int32_t y = 0; y < 440; y++)
            for (int32_t x = 0; x < 640; x++) {
                if (!Glow(run_Rgb(img, x, y))) continue;
                const bool near = std::abs(x - cx) < 60 && std::abs(y - cy) < 60;
                n += near, far += !near;
            }
        img_Free(img);
        EXPECT_EQ(far, 0);
        if (!c.stored) {
            EXPECT_EQ(n, 0);
            continue;
        }
        EXPECT_GT(n, 15);
        run_StoredCrop(dump, 300, 250, 220, 160, 120, "card", c.stored);
    }
    std::error_code ec;
    std::filesystem::remove_all(cardDir, ec);
}
