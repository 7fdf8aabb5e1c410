// The player's aircraft in a whole single-player run: full afterburner, the
// stick held back at rotation speed, the gear up, then idle throttle and the
// wings-level autopilot. It leaves the runway once, climbs some thousands of
// feet without touching the ground again and levels off, the altimeter
// panel repainted as the height changes; up there the gun's two sight modes
// show on the HUD.
#include <gtest/gtest.h>


#include <cstdio>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

constexpr long kFoot = 4096;  // world units

struct Pos {
    long tick;
    long y;
    long agl;
};

std::vector<Pos> Positions(const std::string& log) {
    std::vector<Pos> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        long tick = 0, x = 0, y = 0, z = 0, agl = 0;
        if (sscanf(line.c_str(), "%ld player pos %ld %ld %ld agl=%ld", &tick, &x, &y, &z, &agl) == 5)
            out.push_back({tick, y, agl});
    }
    return out;
}

// Sky pixels in a band of rows below the runway's horizon.
long SkyBelowStartHorizon(const std::string& file) { return run_CountInFile(file, 0, 200, 640, 280, run_Blue); }

TEST(KrxClimbRun, TakesOffClimbsAndLevelsOff) {
    std::string dump;
    const std::string dir = run_FreshDataDir("climb", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir,
                                         std::string(kRunClimbOut) +
                                         "1100 key 3\n"
                                         "1150 key RETURN\n"
                                         "1200 key 0xDD\n"
                                         "1250 key 2\n"
                                         "1550 key 2\n",
                                         3600, &log,
                                         // The sample mission's SAM site would shoot the climbing
                                         // aircraft down.
                                         {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=300", "KRX_MISSION=NOSAM.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // One take-off, no touchdown or crash after it.
    const size_t takeoff = log.find(" player takeoff\n");
    ASSERT_NE(takeoff, std::string::npos) << log.substr(0, 4000);
    EXPECT_EQ(log.find(" player takeoff\n", takeoff + 1), std::string::npos);
    EXPECT_EQ(log.find(" player touchdown"), std::string::npos);
    EXPECT_EQ(log.find(" crash"), std::string::npos);
    EXPECT_LT(run_LogTick(log, " player takeoff\n"), 800);
    // The climb-out passes the flak site north of the runway, which fires.
    EXPECT_GT(run_LogTick(log, " ai engage unit=73 site=flak"), run_LogTick(log, " player takeoff\n")) << log;

    const std::vector<Pos> pos = Positions(log);
    ASSERT_GT(pos.size(), 60u);
    const Pos& start = pos.front();
    const Pos& last = pos.back();
    // Some thousands of feet above the field and the ground below.
    EXPECT_GT(last.y - start.y, 2500 * kFoot);
    EXPECT_GT(last.agl, 2000 * kFoot);
    // The height gained over ten log lines (400 ticks) at the steepest
    // climb, against the last ten: nearly level at the end.
    long steepest = 0;
    for (size_t i = 10; i < pos.size(); i++) steepest = std::max(steepest, pos[i].y - pos[i - 10].y);
    const long final = last.y - pos[pos.size() - 11].y;
    EXPECT_GT(steepest, 500 * kFoot);
    EXPECT_LT(std::labs(final), steepest / 5) << final / kFoot << " ft in the last 400 ticks";

    // The altimeter panel (view 15) is repainted again and again as the
    // height changes in the climb.
    const long airborne = run_LogTick(log, " player takeoff\n");
    int altimeter = 0;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        long tick = 0;
        int view = 0;
        if (sscanf(line.c_str(), "%ld panel repaint %d", &tick, &view) == 2 && view == 15 && tick > airborne)
            altimeter++;
    }
    EXPECT_GE(altimeter, 20);

    // The cockpit view in the climb shows sky where the runway view shows
    // the ground below the horizon.
    const long runway = SkyBelowStartHorizon(dump + "/frame00300.bmp");
    const long climb = SkyBelowStartHorizon(dump + "/frame01200.bmp");
    ASSERT_GE(runway, 0);
    ASSERT_GE(climb, 0);
    EXPECT_GT(climb, runway + 640 * 40);

    // Up and level, the AIM120 (key 3) and the shoot list (Return) make the
    // nearest AI aircraft ahead the target, and the target key steps to the
    // next one; never the player's own aircraft (mission object 1), whose
    // server record flies beside him. (The lock and the kill: kill_run_test.)
    const auto tickAt = [&](size_t at) { return atol(log.c_str() + log.rfind('\n', at) + 1); };
    const size_t aim = log.find(" weapon select 2 AIM120 ");
    ASSERT_NE(aim, std::string::npos) << log.substr(0, 4000);
    const size_t list = log.find(" target id=", aim);
    ASSERT_NE(list, std::string::npos);
    EXPECT_EQ(tickAt(list), 1150);
    EXPECT_NE(log.compare(list, 14, " target id=-1\n"), 0) << "an aircraft on the shoot list";
    const size_t next = log.find(" target id=", list + 1);
    ASSERT_NE(next, std::string::npos);
    EXPECT_EQ(tickAt(next), 1200);
    EXPECT_NE(log.compare(next, 14, " target id=-1\n"), 0) << "the key steps to another aircraft";
    EXPECT_EQ(log.find(" target id=1\n"), std::string::npos);

    // The gun key selects the gun in its air-to-air mode; pressed again it
    // switches the gun to air to ground: the weapon's class bits become the
    // ground attack's with the target list's, its designation routines are
    // bound and the sight words set to 2. The HUD's mode line turns from
    // "GUN A-A" to "GUN A-G".
    EXPECT_EQ(run_LogTick(log, " weapon gun mode=0 kind=0x101 designation=0 sight=1\n"), 1250) << log;
    EXPECT_EQ(run_LogTick(log, " weapon select 0 M61A1 "), 1250);
    EXPECT_EQ(run_LogTick(log, " weapon gun mode=1 kind=0x580601 designation=1 sight=2\n"), 1550) << log;
    _EIMAGE2* air = img_LoadBmp((dump + "/frame01500.bmp").c_str());
    _EIMAGE2* ground = img_LoadBmp((dump + "/frame01800.bmp").c_str());
    ASSERT_NE(air, nullptr);
    ASSERT_NE(ground, nullptr);
    const auto hud = [](RunRgb c) { return c.g >= 200 && c.r < 120 && c.b < 120; };
    // The longest stroke across the top of the line's last letter: the
    // crossbar of a G, a single point for the apex of an A.
    const auto topStroke = [&](const _EIMAGE2* img) {
        int32_t longest = 0;
        for (int32_t y = 261; y < 264; y++) {
            int32_t run = 0;
            for (int32_t x = 243; x < 252; x++) {
                run = hud(run_Rgb(img, x, y)) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    for (const _EIMAGE2* img : {air, ground}) EXPECT_GT(run_Count(img, 216, 260, 236, 268, hud), 15) << "GUN";
    EXPECT_LE(topStroke(air), 2);
    EXPECT_GE(topStroke(ground), 3);
    img_Free(air);
    img_Free(ground);
}

// The stick on the parked aircraft does nothing: the view over the nose
// stays as it was while it is held back. Then the take-off with the stick
// released after the rotation and the gear up, and nothing more: hands off,
// the aircraft settles into a steady climb, neither looping over nor
// falling back to the ground.
TEST(KrxClimbRun, ParkedTheStickDoesNothingAndHandsOffTheClimbHolds) {
    std::string dump;
    const std::string dir = run_FreshDataDir("handsoff", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir,
                                         run_Later("50 keydown DOWN\n120 keyup DOWN\n130 key BACK\n"
                                                   "590 keydown DOWN\n670 keyup DOWN\n730 key G\n",
                                                   16),
                                         2400, &log,
                                         {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10", "KRX_FRAMEDUMP_TICKS=1",
                                          "KRX_MISSION=NOSAM.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long before = SkyBelowStartHorizon(dump + "/frame00060.bmp");
    const long held = SkyBelowStartHorizon(dump + "/frame00130.bmp");
    ASSERT_GE(before, 0);
    ASSERT_GE(held, 0);
    EXPECT_LT(std::labs(held - before), 640 * 4) << before << " sky pixels before, " << held << " with the stick back";

    const long takeoff = run_LogTick(log, " player takeoff\n");
    ASSERT_GT(takeoff, 0) << log.substr(0, 4000);
    EXPECT_EQ(log.find(" player touchdown"), std::string::npos);
    EXPECT_EQ(log.find(" crash"), std::string::npos);
    // The climb angle of each 400 ticks from 10 s after the take-off: always a
    // climb, never past 45 degrees, and the last within a degree and a half
    // of the one before (the height gained grows with the speed, the angle
    // holds).
    std::vector<double> angles;
    std::istringstream in(log);
    std::string line;
    std::vector<std::array<double, 4>> at;
    while (std::getline(in, line)) {
        long tick = 0;
        unsigned long x = 0, y = 0, z = 0;
        if (sscanf(line.c_str(), "%ld player pos %lu %lu %lu ", &tick, &x, &y, &z) == 4)
            at.push_back({(double)tick, (double)x, (double)y, (double)z});
    }
    for (size_t i = 10; i < at.size(); i += 10) {
        if (at[i - 10][0] <= takeoff + 400) continue;
        const double up = at[i][2] - at[i - 10][2];
        const double along = std::hypot(at[i][1] - at[i - 10][1], at[i][3] - at[i - 10][3]);
        angles.push_back(std::atan2(up, along) * 57.29578);
    }
    ASSERT_GE(angles.size(), 2u);
    for (double a : angles) {
        EXPECT_GT(a, 3.0);
        EXPECT_LT(a, 45.0);
    }
    EXPECT_LT(std::fabs(angles.back() - angles[angles.size() - 2]), 1.5)
        << angles[angles.size() - 2] << " degrees, then " << angles.back();
}

// Wings level (L) pressed low in the climb-out, at cruise power: the jet
// levels off and holds that height for a minute, rising only to clear the
// hills ahead by the autopilot's clearance, and neither climbs away nor
// sinks. (It once held the nose 2.5 degrees up and climbed without end,
// 8.5 km within the minute.)
TEST(KrxClimbRun, WingsLevelHoldsTheHeightItLevelledAt) {
    const std::string dir = run_FreshDataDir("wings_level");
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir,
                                         "0 wait log client start mode=bridge\n"
                                         "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n"
                                         "760 keydown UP\n800 keyup UP\n820 key L\n900 key 9\n",
                                         4500, &log, {"KRX_MISSION=NOSAM.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(log.find(" crash"), std::string::npos);
    const long start = run_LogTick(log, "client start mode=bridge");
    ASSERT_GT(start, 0);
    const long pressed = start + 820;
    constexpr long kMetre = 13438;  // world units
    const std::vector<Pos> pos = Positions(log);
    // The height 30 s after L, the path level by then; then a minute.
    long levelled = -1, highestGround = 0, lines = 0;
    for (const Pos& p : pos) {
        if (p.tick < pressed) continue;
        highestGround = std::max(highestGround, p.y - p.agl);
        if (p.tick < pressed + 1200) continue;
        if (levelled < 0) levelled = p.y;
        if (p.tick > pressed + 1200 + 2400) break;
        lines++;
        const long ceiling = std::max(levelled, highestGround + 61 * kMetre) + 150 * kMetre;
        EXPECT_LT(p.y, ceiling) << "at tick " << p.tick << ": " << p.y / kMetre << " m, levelled at "
                                << levelled / kMetre << " m";
        EXPECT_GT(p.y, levelled - 150 * kMetre) << "at tick " << p.tick;
        if (p.y >= ceiling) break;
    }
    EXPECT_GE(lines, 55);
    EXPECT_LT(levelled, 800 * kMetre) << "levelled off low";
}

}  // namespace
