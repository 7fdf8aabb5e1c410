// Flight after flight in one process, through the menus: main screen, quick
// mission, briefing, Fly; the gun fired on the runway (its rounds strike the
// ground at once, their impacts in sight); Escape and yes, the debriefing left, Fly again from the
// briefing. Every flight starts, is drawn and ends cleanly.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

long Count(const std::string& log, const std::string& what) {
    long n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
    return n;
}

// The ticks of every log line holding `what`.
std::vector<long> Ticks(const std::string& log, const std::string& what) {
    std::vector<long> ticks;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
        ticks.push_back(std::stol(log.substr(log.rfind('\n', at) + 1)));
    return ticks;
}

std::vector<std::string> Frames(const std::string& dump) {
    std::vector<std::string> frames;
    if (DIR* d = opendir(dump.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(".bmp") != std::string::npos) frames.push_back(dump + "/" + e->d_name);
        closedir(d);
    }
    std::sort(frames.begin(), frames.end());
    return frames;
}

// A flight frame: bright sky above the nose (the menus' blues are dark; the
// cloud deck's clear blue sums some 370), the ground under it.
bool Sky(RunRgb c) { return run_Blue(c) && c.r + c.g + c.b > 330; }
// The rounds' impacts on the runway ahead: a yellow-white flash, then tan
// dust (warm, unlike the grass, the asphalt and the sky).
bool Impact(RunRgb c) { return c.r > 120 && c.r >= c.g && c.g > c.b + 15 && c.r > c.b + 40; }
bool FlightFrame(const _EIMAGE2* img) {
    return run_Count(img, 200, 60, 440, 120, Sky) > 8000 && run_Count(img, 200, 250, 440, 300, run_Ground) > 8000;
}

constexpr int kFlights = 3;
constexpr int kFirstFly = 700;
constexpr int kFlightGap = 700;

std::string ThreeFlights() {
    std::string s = kRunToBriefing;
    for (int i = 0; i < kFlights; i++) {
        const int t = kFirstFly + i * kFlightGap;
        s += std::to_string(t) + " key RETURN\n";
        // The gun held for a second from the pilot's point of view (F2),
        // which the cockpit's console does not hide, then the flight left.
        s += std::to_string(t + 50) + " key F2\n";
        s += std::to_string(t + 60) + " keydown Z\n" + std::to_string(t + 90) + " keyup Z\n";
        s += std::to_string(t + 300) + " key ESCAPE\n" + std::to_string(t + 310) + " keydown Y\n" +
             std::to_string(t + 310) + " char Y\n" + std::to_string(t + 311) + " keyup Y\n";
        // The debriefing's choice back to the briefing.
        s += std::to_string(t + 400) + " key 2\n" + std::to_string(t + 400) + " char 2\n";
    }
    return s;
}

TEST(KrxFlightsRun, ThreeFlightsInOneProcessWithTheGunFiredInEach) {
    std::string dump;
    std::string dir = run_FreshDataDir("flights", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    RunResult r = run_Krx(dir, ThreeFlights(), kFirstFly + kFlights * kFlightGap - 150, &log,
                          {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=25"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Each flight's server starts after its Fly, its client takes the
    // start-up record, and the flight ends through the debriefing.
    const std::vector<long> starts = Ticks(log, " server start mode=single");
    const std::vector<long> startups = Ticks(log, " client startup number=");
    const std::vector<long> stops = Ticks(log, " client stop ");
    ASSERT_EQ(starts.size(), (size_t)kFlights) << log;
    ASSERT_EQ(startups.size(), (size_t)kFlights) << log;
    ASSERT_EQ(stops.size(), (size_t)kFlights) << log;
    for (int i = 0; i < kFlights; i++) {
        EXPECT_GE(starts[i], kFirstFly + i * kFlightGap) << i;
        EXPECT_GE(startups[i], starts[i]) << i;
        EXPECT_LT(startups[i], starts[i] + 20) << i;
        EXPECT_GT(stops[i], startups[i]) << i;
        // The gun's rounds, sent in this flight.
        const std::vector<long> rounds = Ticks(log, " weapon send bullet type=0");
        EXPECT_GE(std::count_if(rounds.begin(), rounds.end(),
                                [&](long t) { return t > startups[i] && t < stops[i]; }),
                  3)
            << i << "\n" << log;
    }
    EXPECT_EQ(Count(log, "client end of flight choice=1"), kFlights) << log;

    // Three runs of flight frames, each after a stretch of the menus, and
    // in each the impacts of the gun's rounds ahead of the aircraft.
    int flights = 0;
    bool inFlight = false;
    std::vector<int> impacts(kFlights + 1, 0);
    for (const std::string& f : Frames(dump)) {
        _EIMAGE2* img = img_LoadBmp(f.c_str());
        if (!img) continue;
        const bool flying = FlightFrame(img);
        if (flying && !inFlight) flights++;
        inFlight = flying;
        if (flying && flights <= kFlights && run_Count(img, 200, 260, 440, 470, Impact) > 100) impacts[flights]++;
        img_Free(img);
    }
    EXPECT_EQ(flights, kFlights);
    for (int i = 1; i <= kFlights; i++) EXPECT_GT(impacts[i], 0) << "no impact seen in flight " << i;
}

}  // namespace
