// What players chain in one process, through the menus: a visit to the
// options screen and then a flight; a campaign flight, then the quick
// mission list's first row and a hosted game; time compression and then
// the abort prompt; a campaign flight flown after a long look at its
// briefing. Whatever one screen or flight left behind must not show in the
// next: the flight's key list keeps its text, each flight loads its own
// mission, the prompt keeps its colours, and the time flown counts from the
// flight's own start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "fixtures/workdir.h"
#include "menu/brief.h"
#include "menu/newcamp.h"
#include "run_util.h"

namespace {

// The rest of every log line after `what`.
std::vector<std::string> Lines(const std::string& log, const std::string& what) {
    std::vector<std::string> out;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
        out.push_back(log.substr(at + what.size(), log.find('\n', at) - at - what.size()));
    return out;
}

// The environment of a run whose frames from the tick on are dumped, by
// tick, every 10th, into `dump`.
std::vector<std::string> DumpFrom(const std::string& dump, long tick) {
    return {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=10",
            "KRX_FRAMEDUMP_FROM=" + std::to_string(tick)};
}

uint32_t PilotMinutes(const std::string& dir) {
    const std::vector<uint8_t> p = test_ReadFile(dir + "/FSLOT01.sav");
    if (p.size() != (size_t)MNU_PILOT_SIZE) return 0xFFFFFFFFu;
    const uint8_t* t = &p[MNU_PILOT_TIME];
    return (uint32_t)(t[0] | t[1] << 8 | t[2] << 16 | (uint32_t)t[3] << 24);
}

}  // namespace

namespace {

// Pixels of the rectangle (x0, y0)-(x1, y1) of the dumped frame at or before
// the tick that pass the test; -1 without a frame.
int32_t CountBefore(const std::string& dump, long tick, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                    bool (*test)(RunRgb)) {
    _EIMAGE2* img = run_LoadFrameBefore(dump, tick, 20);
    if (!img) return -1;
    const int32_t n = run_Count(img, x0, y0, x1, y1, test);
    img_Free(img);
    return n;
}

bool Yellow(RunRgb c) { return c.r > 200 && c.g > 200 && c.b < 100; }
bool White(RunRgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool PureBlue(RunRgb c) { return c.b > 200 && c.r < 60 && c.g < 60; }

// From the main screen: Single Mission, Enter on the list (its first row),
// Fly from the briefing at the tick.
std::string QuickFlight(int tick, int fly) {
    return run_Click(tick, 320, 160) + std::to_string(fly - 200) + " key RETURN\n" + std::to_string(fly) +
           " key RETURN\n";
}

// The options screen left with its Done (the screen's cancel key does what
// Done does) and then a flight: the key list (the KEYS key, "/") shows every
// binding's key in white and its action in yellow, as it does in a process
// that never opened the options screen. The options screen loads the
// input-map texts again while the menus hold their memory, and the menus'
// shutdown before the flight freed them with it.
TEST(KrxChainRun, OptionsThenAFlightShowsTheKeyListText) {
    std::string log, dir, dump;
    const std::string script = run_Click(150, 320, 258) + "300 key ESCAPE\n" + QuickFlight(450, 900) + "1100 key 0xBF\n";
    dir = run_FreshDataDir("chain_options", &dump);
    ASSERT_FALSE(dir.empty());
    const RunResult r = run_Krx(dir, script, 1160, &log, DumpFrom(dump, 1000));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(run_LogTick(log, "server start mode=single"), 900) << log.substr(0, 2000);
    EXPECT_GT(CountBefore(dump, 1150, 300, 30, 520, 470, Yellow), 3000);
    EXPECT_GT(CountBefore(dump, 1150, 110, 30, 300, 470, White), 2000);
}

// Four flights in a row in one process, each from its own screen: a single
// mission (the list's second row), a campaign mission (campaign 2's first,
// "Lake Patrol"), the quick mission list's first row ("Range Practice"),
// and a hosted game. Each loads its own mission: the quick mission list
// after the campaign flight flies the row it shows selected, not the
// campaign's mission, and the hosted game its deathmatch map.
TEST(KrxChainRun, SingleCampaignQuickAndHostedFlightsEachLoadTheirOwnMission) {
    std::string log;
    const std::string dir = run_FreshDataDir("chain_missions");
    ASSERT_FALSE(dir.empty());
    run_PilotWrite(dir, 2, 1);  // campaign 2's first mission, "Lake Patrol" (F2M1)
    // Single Mission, the second row, Accept (Enter), Fly; out through the
    // debriefing to the briefing, the list and the main screen.
    std::string s = run_Click(150, 320, 160) + run_Click(390, 190, 156) + "450 key RETURN\n650 key RETURN\n" +
                    run_LeaveFlight(800) + "1100 key ESCAPE\n1250 key ESCAPE\n";
    // Campaign, slot 1 (the pilot above), its briefing, Fly (through the
    // teletype page); out to the campaign screen and the main screen.
    s += run_Click(1400, 320, 186) + run_Click(1550, 120, 64) + "1650 key RETURN\n1850 key RETURN\n" +
         run_LeaveFlight(2250) + "2550 key ESCAPE\n2700 key ESCAPE\n";
    // Single Mission again: Enter on the list as it opens, Fly.
    s += QuickFlight(2850, 3300) + run_LeaveFlight(3450) + "3750 key ESCAPE\n3900 key ESCAPE\n";
    // Multiplayer, TCP/IP (two steps right), Host, and the host screen's
    // accept.
    s += run_Click(4050, 320, 222) + run_Click(4200, 612, 78) + run_Click(4250, 612, 78) + run_Click(4300, 530, 440) +
         "4400 key RETURN\n";
    const RunGamePortLock port;
    const RunResult r = run_Krx(dir, s, 4800, &log);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> levels = Lines(log, " client level ");
    ASSERT_EQ(levels.size(), 4u) << r.err;
    EXPECT_EQ(levels[0], "F29M2.ORF");
    EXPECT_EQ(levels[1], "F2M1.ORF");
    EXPECT_EQ(levels[2], "F29M1.ORF");
    EXPECT_EQ(levels[3].rfind("QJDM", 0), 0u) << levels[3];
    const std::vector<std::string> starts = Lines(log, " server start mode=");
    ASSERT_EQ(starts.size(), 4u) << log;
    EXPECT_EQ(starts[3].rfind("host ", 0), 0u) << starts[3];
    // Every flight ended cleanly, the hosted game too when the run's end
    // closed its window while it was still flying.
    EXPECT_EQ(Lines(log, " client stop ").size(), 4u) << log;
}

// A campaign flight started after two minutes on its briefing: F12 (time
// compression, told on the debug text in its colour), then Escape: the
// abort prompt shows in its own colours (white over a dark shadow), not in
// the colour the debug text's line named last. Leaving the flight after a
// few seconds adds no minute to the pilot's time flown, which counts from
// the flight's own start, not the program's.
TEST(KrxChainRun, TimeCompressionThenTheAbortPromptAndTheTimeFlownAfterALongBriefing) {
    std::string log, dir, dump;
    dir = run_FreshDataDir("chain_clock", &dump);
    ASSERT_FALSE(dir.empty());
    run_PilotWrite(dir, 2, 1);  // campaign 2's first mission, "Lake Patrol" (F2M1)
    // Two minutes are 4800 ticks.
    const std::string s = run_Click(150, 320, 186) + run_Click(300, 120, 64) + "400 key RETURN\n5200 key RETURN\n" +
                          "5500 key F12\n5600 key ESCAPE\n5650 keydown Y\n5650 char Y\n5651 keyup Y\n" +
                          "5750 key 2\n5750 char 2\n";
    const RunResult r = run_Krx(dir, s, 5900, &log, DumpFrom(dump, 5550));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long start = run_LogTick(log, "server start mode=single");
    ASSERT_GT(start, 5200) << log.substr(0, 2000);
    ASSERT_LT(start, 5500) << log.substr(0, 2000);
    ASSERT_EQ(run_LogTick(log, "debug timecomp factor=6"), 5500) << log.substr(0, 2000);
    // The prompt's line across the middle of the screen.
    EXPECT_GT(CountBefore(dump, 5640, 180, 215, 460, 250, White), 1000);
    EXPECT_EQ(CountBefore(dump, 5640, 180, 215, 460, 250, PureBlue), 0);
    ASSERT_GT(run_LogTick(log, "goals mission end outcome=3 counted=1"), 5650) << log.substr(0, 2000);
    EXPECT_EQ(PilotMinutes(dir), 0u);
}

}  // namespace
