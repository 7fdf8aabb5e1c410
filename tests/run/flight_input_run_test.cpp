// The player's keys in a single-player flight: throttle and stick take the
// aircraft off and set it down on the runway again, which the debriefing
// counts; the weapon and target keys change the weapon and the target, the
// wing menu orders the wingman, and the leave-flight menu ends the mission
// with the debriefing and the ejection.
#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "menu/golden_compare.h"
#include "run_util.h"

namespace {

// The debriefing's yellow lines in the row of its landings and crashes
// line (under the goal lists: the kills line before it takes no place when
// nothing was destroyed), which is left out when there was no landing.
int32_t LandingsLine(const std::string& dump, long tick) {
    _EIMAGE2* img = run_LoadFrameBefore(dump, tick);
    if (!img) return -1;
    const int32_t n = run_Count(img, 50, 205, 400, 227, [](RunRgb c) { return c.r >= 200 && c.g >= 200 && c.b < 80; });
    img_Free(img);
    return n;
}

// Afterburner (Backspace), then the stick back once the speed is up: the
// aircraft takes off. With the gear left down, the throttle back and the
// stick pushed, it settles onto the runway again: a landing, which the
// debriefing counts when the flight is left. Flown again (1 on the
// debriefing) and left on the ground, the next flight's debriefing counts
// none.
TEST(KrxRun, ThrottleAndStickTakeTheAircraftOffAndItLandsAgain) {
    std::string dump;
    const std::string dir = run_FreshDataDir("takeoff", &dump);
    ASSERT_FALSE(dir.empty());
    const std::string script = "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n690 key 7\n700 key 8\n"
                               "700 keydown UP\n800 keyup UP\n1000 key ESCAPE\n1010 keydown Y\n1010 char Y\n"
                               "1011 keyup Y\n1100 key 1\n1100 char 1\n" +
                               run_LeaveFlight(1300);
    std::string log;
    const RunResult r = run_SingleFlight(dir, script, 1450, &log,
                                         {"KRX_MISSION=NOSAM.ORF", "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=50",
                                          "KRX_FRAMEDUMP_FROM=1000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long takeoff = run_LogTick(log, " player takeoff\n");
    ASSERT_GT(takeoff, 0) << log.substr(0, 4000);
    EXPECT_EQ(log.find(" player crash "), std::string::npos) << log;
    // One touchdown, after the take-off, well down the runway.
    const size_t touchdown = log.find(" player touchdown speed=");
    ASSERT_NE(touchdown, std::string::npos) << log;
    EXPECT_EQ(log.find(" player touchdown", touchdown + 1), std::string::npos) << log;
    EXPECT_GT(run_LogTick(log, " player touchdown speed="), takeoff + 100);
    // The first flight's debriefing counts the landing; the second, the
    // mission flown again, counts its own: none.
    const size_t first = log.find(" pages debrief choice=2 outcome=3 ");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.compare(first, log.find('\n', first) - first, " pages debrief choice=2 outcome=3 landings=1 crashes=0"),
              0)
        << log.substr(first, 80);
    EXPECT_NE(log.find(" pages debrief choice=1 outcome=3 landings=0 crashes=0\n", first), std::string::npos) << log;
    EXPECT_GT(LandingsLine(dump, 1090), 300);
    EXPECT_EQ(LandingsLine(dump, 1390), 0);
}

// The speed word of the aircraft's first position line within a few ticks
// from the tick on (the lines come every 40 frames; where they fall depends
// on when the flight started).
long SpeedAt(const std::string& log, long tick) {
    size_t at = std::string::npos;
    for (long t = tick; t < tick + 8 && at == std::string::npos; t++) {
        char line[48];
        snprintf(line, sizeof line, "\n%ld player pos ", t);
        at = log.find(line);
    }
    if (at == std::string::npos) return -1;
    const size_t speed = log.find(" speed=", at);
    return speed == std::string::npos ? -1 : atol(log.c_str() + speed + 7);
}

TEST(KrxRun, ThrottleUpHeldRollsTheAircraftDownTheRunway) {
    // The equals key held for five seconds opens the throttle step by step:
    // standing still before, rolling and gathering speed after.
    const std::string log = run_FlightLog("throttleup", "66 keydown 0xBB\n266 keyup 0xBB\n", 346);
    const long before = SpeedAt(log, 60), after = SpeedAt(log, 340);
    ASSERT_GE(before, 0) << log.substr(0, 3000);
    EXPECT_LT(before, 200);
    EXPECT_GT(after, 5000) << log.substr(0, 6000);
}

// The aircraft's position lines: tick, place, speed and heading.
struct PosLine {
    long tick, x, z, speed, heading;
};

std::vector<PosLine> PosLines(const std::string& log) {
    std::vector<PosLine> out;
    for (size_t at = log.find(" player pos "); at != std::string::npos; at = log.find(" player pos ", at + 1)) {
        const size_t start = log.rfind('\n', at) + 1;
        PosLine p = {};
        if (sscanf(log.c_str() + start, "%ld player pos %ld %*d %ld agl=%*d ground=%*d speed=%ld flags=%*x heading=%ld",
                   &p.tick, &p.x, &p.z, &p.speed, &p.heading) == 5)
            out.push_back(p);
    }
    return out;
}

// Parked on the runway with the stick held over, the aircraft stays where
// it stands, its nose where it pointed.
TEST(KrxRun, ParkedTheStickHeldOverTurnsNothing) {
    const std::string log = run_FlightLog("parkedstick", "60 keydown RIGHT\n300 keyup RIGHT\n", 320);
    const std::vector<PosLine> pos = PosLines(log);
    std::vector<PosLine> held;
    for (const PosLine& p : pos)
        if (p.tick > 70 && p.tick <= 300) held.push_back(p);
    ASSERT_GE(held.size(), 4u) << log.substr(0, 4000);
    const PosLine& first = held.front();
    for (const PosLine& p : held) {
        SCOPED_TRACE(p.tick);
        EXPECT_LT(std::labs(p.heading - first.heading), 0x2000000 / 3600);  // a tenth of a degree
        EXPECT_EQ(p.x, first.x);
        EXPECT_EQ(p.z, first.z);
    }
}

// Rolling fast down the runway, the throttle back to idle and the brake
// key held: the aircraft stops and stays stopped where it stopped, on the
// ground.
TEST(KrxRun, WheelBrakesStopTheRollingAircraft) {
    const std::string log = run_FlightLog("brakes", "60 key BACK\n500 key 7\n500 keydown B\n", 2000);
    const std::vector<PosLine> pos = PosLines(log);
    ASSERT_GE(pos.size(), 10u) << log.substr(0, 4000);
    size_t fastest = 0;
    std::string speeds;
    for (size_t i = 0; i < pos.size(); i++) {
        if (pos[i].speed > pos[fastest].speed) fastest = i;
        speeds += " " + std::to_string(pos[i].tick) + ":" + std::to_string(pos[i].speed);
    }
    EXPECT_GT(pos[fastest].speed, 30000) << speeds;
    // Stopped: below the ground's stop speed (the weight settling the
    // wheels onto the ground moves nothing along it).
    constexpr long kStopped = 0x10000 / 64;
    size_t stop = fastest;
    while (stop < pos.size() && pos[stop].speed >= kStopped) stop++;
    ASSERT_LT(stop + 3, pos.size()) << "still rolling:" << speeds;
    for (size_t i = stop; i < pos.size(); i++) {
        EXPECT_LT(pos[i].speed, kStopped) << pos[i].tick;
        EXPECT_EQ(pos[i].x, pos[stop].x) << pos[i].tick;
        EXPECT_EQ(pos[i].z, pos[stop].z) << pos[i].tick;
    }
    EXPECT_EQ(log.find(" player takeoff\n"), std::string::npos);
}

// At idle the engine still pushes the aircraft along the runway; the brake
// key stops it, and with the throttle off (6) it stays where it stopped once
// the brake is let go.
TEST(KrxRun, IdleRollsTheAircraftAndWithTheThrottleOffItStaysPut) {
    const std::string log = run_FlightLog("idleroll", "40 key 7\n400 keydown B\n700 key 6\n800 keyup B\n", 1300);
    const std::vector<PosLine> pos = PosLines(log);
    ASSERT_GE(pos.size(), 20u) << log.substr(0, 4000);
    std::vector<PosLine> idle, off;
    for (const PosLine& p : pos) {
        if (p.tick > 40 && p.tick <= 400) idle.push_back(p);
        if (p.tick > 820) off.push_back(p);
    }
    ASSERT_GE(idle.size(), 4u);
    ASSERT_GE(off.size(), 4u);
    EXPECT_GT(idle.back().speed, 2000);
    EXPECT_NE(idle.back().x, idle.front().x);
    for (const PosLine& p : off) {
        EXPECT_EQ(p.x, off.front().x) << p.tick;
        EXPECT_EQ(p.z, off.front().z) << p.tick;
    }
}

TEST(KrxRun, WeaponAndTargetKeysAct) {
    // Tilde selects the next weapon; the closing bracket the next target.
    const std::string log = run_FlightLog("weaponkeys", "60 key 0xC0\n80 key 0xDD\n", 120);
    size_t select = log.find(" weapon select 0 M61A1 ");
    EXPECT_NE(select, std::string::npos) << log;
    EXPECT_NE(log.find(" target id=", select), std::string::npos) << log;
}

TEST(KrxRun, WingMenuOrdersTheWingman) {
    std::string log;
    const std::string dump =
        run_DumpedFlight("wingorder", "60 key W\n70 key 0\n", 120, 1, 0, &log, {"KRX_FRAMEDUMP_TICKS=1"});
    ASSERT_FALSE(dump.empty());
    // The open menu shows the orders available at the start apart from the
    // others.
    _EIMAGE2* menu = run_LoadFrameBefore(dump, 68, 8);
    run_ExpectWingMenuAtTheStart(menu);
    img_Free(menu);
    // The loading screen, the last page before the flight, as stored
    // (KRX_GOLDEN_UPDATE=1 stores it anew).
    const long start = run_LogTick(log, "server start mode=single");
    ASSERT_GT(start, 0) << log;
    _EIMAGE2* loading = run_LoadFrameBefore(dump, start - 1, 8);
    ASSERT_NE(loading, nullptr);
    test_GoldenCompare(run_RectRgb(loading, 0, 0, 640, 480), 640, 480, "loading.bmp");
    img_Free(loading);
    size_t wingman = log.find(" ai wingman unit=");
    ASSERT_NE(wingman, std::string::npos) << log;
    size_t order = log.find(" wing order 0 unit=", wingman);
    ASSERT_NE(order, std::string::npos) << log;
    EXPECT_NE(log.find(" ai program unit=", order), std::string::npos) << log;
    EXPECT_NE(log.find(" program=follow state=4\n", order), std::string::npos) << log;
}

TEST(KrxRun, LeavingTheMissionShowsTheDebriefingAndEjects) {
    std::string log;
    const std::string dump = run_DumpedFlight("leave", "60 key ESCAPE\n70 keydown Y\n70 char Y\n71 keyup Y\n", 120, 10,
                                              0, &log, {"KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_FROM=110"});
    ASSERT_FALSE(dump.empty());
    size_t leave = log.find(" flight leave mission outcome=3 screen=4\n");
    ASSERT_NE(leave, std::string::npos) << log;
    EXPECT_NE(log.find(" player eject ground\n", leave), std::string::npos) << log;
    // The debriefing's texts as stored: within its page, the pixels of its
    // inks (white title, yellow lines, the black shadow that outlines every
    // letter); the world seen through the page, which moves, is left out.
    _EIMAGE2* page = run_LoadFrame(dump, 110);
    ASSERT_NE(page, nullptr);
    std::vector<uint8_t> rgb = run_RectRgb(page, 40, 40, 560, 400);
    img_Free(page);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const uint8_t r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        const bool ink = (r == 255 && g == 255 && (b == 255 || b == 0)) || (r == 0 && g == 0 && b == 0);
        if (!ink) rgb[i] = rgb[i + 1] = rgb[i + 2] = 128;
    }
    test_GoldenCompare(rgb, 560, 400, "debriefing.bmp");
}

}  // namespace
