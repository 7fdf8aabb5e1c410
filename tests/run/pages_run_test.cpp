// A single-player flight through the information pages: the goals page, the
// pause notice and its end, then leaving the flight for the debriefing and
// its choice. The pages' yellow titles show in the dumped frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// Yellow page text: red and green high, blue low.
int32_t YellowIn(const _EIMAGE2* img, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    int32_t n = 0;
    for (int32_t y = y1; y < y2; y++)
        for (int32_t x = x1; x < x2; x++) {
            const uint32_t p = run_PixelAt(img, x, y);
            n += ((p >> 16) & 0xFF) >= 200 && ((p >> 8) & 0xFF) >= 200 && (p & 0xFF) < 80;
        }
    return n;
}

int32_t YellowInFrame(const std::string& file, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    _EIMAGE2* img = img_LoadBmp(file.c_str());
    if (!img) return -1;
    const int32_t n = YellowIn(img, x1, y1, x2, y2);
    img_Free(img);
    return n;
}

TEST(KrxRun, GoalsPausePagesAndTheDebriefing) {
    std::string dump;
    std::string dir = run_FreshDataDir("pages", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    RunResult r = run_SingleFlight(dir,
                                   "60 key O\n100 key O\n110 key PAUSE\n140 key PAUSE\n160 key ESCAPE\n"
                                   "170 keydown Y\n170 char Y\n171 keyup Y\n200 key 2\n200 char 2\n",
                                   210, &log, {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(log.find(" goals load group=\"MISS 1 GOALS\" primary=2 secondary=1 bonus=1 fail=1\n"),
              std::string::npos)
        << log.substr(0, 2000);
    // The goals page's primary title, only while the page is open.
    EXPECT_GT(YellowInFrame(dump + "/frame00080.bmp", 40, 95, 220, 115), 100);
    EXPECT_EQ(YellowInFrame(dump + "/frame00050.bmp", 40, 95, 220, 115), 0);
    EXPECT_EQ(YellowInFrame(dump + "/frame00100.bmp", 40, 95, 220, 115), 0);
    // The pause notice across the middle, gone after the second press.
    EXPECT_GT(YellowInFrame(dump + "/frame00120.bmp", 100, 230, 540, 256), 100);
    EXPECT_EQ(YellowInFrame(dump + "/frame00150.bmp", 100, 230, 540, 256), 0);
    EXPECT_NE(log.find(" pages pause off\n"), std::string::npos);
    // The pause holds the single-player world from the first press to the
    // second.
    const size_t on = log.find(" flight pause on\n"), off = log.find(" flight pause off\n");
    EXPECT_NE(on, std::string::npos) << log;
    EXPECT_NE(off, std::string::npos) << log;
    EXPECT_LT(on, off);
    // Leaving the flight opens the debriefing with the abandoned result.
    size_t leave = log.find(" flight leave mission outcome=3 screen=4\n");
    ASSERT_NE(leave, std::string::npos) << log;
    EXPECT_GT(YellowInFrame(dump + "/frame00180.bmp", 60, 95, 300, 115), 100);
    EXPECT_NE(log.find(" pages debrief choice=1 outcome=3 landings=0 crashes=0\n", leave), std::string::npos) << log;
}

// A bomb released just off the runway destroys the radar site on the
// take-off line (a ground unit): the debriefing counts it as one ground
// target destroyed and, on the bombs' row, one shot, one hit, no air kill
// and one ground kill.
TEST(KrxRun, ABombedGroundSiteIsOneGroundKillOnTheDebriefing) {
    const std::string dir = run_FreshDataDir("groundkill");
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(
        dir, "100 key BACK\n580 keydown DOWN\n680 keyup DOWN\n550 key 5\n622 key SPACE\n" + run_LeaveFlight(1000),
        1120, &log, {"KRX_MISSION=RADAR.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Dropped in the rotation, the bomb leaves with the aircraft's motion and
    // bursts on the site past the runway's end, so low that its blast also
    // takes the aircraft that dropped it (a hit, and an aircraft destroyed).
    const long destroyed = run_LogTick(log, " ai destroyed object=76 by=1 ground\n");
    ASSERT_GT(destroyed, 622) << log;
    ASSERT_LT(destroyed, 1000) << log;
    // Rows: gun, the two missile families, bombs; each shots/hits/air/ground:
    // the one bomb is the one ground kill.
    EXPECT_NE(log.find(" pages debrief counts destroyed air=1 ground=1 rows 0/0/0/0 0/0/0/0 0/0/0/0 1/2/1/1\n"),
              std::string::npos)
        << log.substr(log.rfind('\n', log.find(" pages debrief")) + 1, 200);
}

struct PosLine {
    long tick;
    unsigned long x, y, z;
    bool operator==(const PosLine& o) const { return x == o.x && y == o.y && z == o.z; }
};

std::vector<PosLine> PosLines(const std::string& log) {
    std::vector<PosLine> v;
    for (size_t at = log.find(" player pos "); at != std::string::npos; at = log.find(" player pos ", at + 1)) {
        PosLine p{};
        if (sscanf(log.c_str() + log.rfind('\n', at) + 1, "%ld player pos %lu %lu %lu", &p.tick, &p.x, &p.y, &p.z) == 4)
            v.push_back(p);
    }
    return v;
}

// Paused in the climb-out, the aircraft stands where the pause found it at
// every line logged until Pause is pressed again, and then flies on from
// there.
TEST(KrxRun, ThePauseHoldsTheAircraftUntilPauseAgain) {
    const std::string dir = run_FreshDataDir("pause_hold");
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r =
        run_SingleFlight(dir, std::string(kRunClimbOut) + "1200 key PAUSE\n1500 key PAUSE\n", 1700, &log);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long on = run_LogTick(log, " flight pause on\n"), off = run_LogTick(log, " flight pause off\n");
    ASSERT_GT(on, 0) << log.substr(0, 2000);
    ASSERT_GT(off, on + 200) << log.substr(0, 2000);
    std::vector<PosLine> before, held, after;
    for (const PosLine& p : PosLines(log)) (p.tick < on ? before : p.tick <= off ? held : after).push_back(p);
    ASSERT_GE(before.size(), 2u);
    ASSERT_GE(held.size(), 6u) << "a line every 40 frames of the pause";
    ASSERT_GE(after.size(), 3u);
    // Flying before: every line at a new place.
    EXPECT_FALSE(before[before.size() - 2] == before.back());
    for (const PosLine& p : held) EXPECT_TRUE(p == held.front()) << "tick " << p.tick << ": " << p.x << " " << p.y << " "
                                                                   << p.z << " against " << held.front().x << " "
                                                                   << held.front().y << " " << held.front().z;
    // No farther from the last line flown than one line's flight: no jump at
    // the pause.
    const auto apart = [](const PosLine& a, const PosLine& b) {
        return std::labs((long)(a.x - b.x)) + std::labs((long)(a.y - b.y)) + std::labs((long)(a.z - b.z));
    };
    EXPECT_LE(apart(held.front(), before.back()), apart(before.back(), before[before.size() - 2]) * 3 / 2);
    // Flying again after it, each line at a new place.
    EXPECT_FALSE(after[0] == held.back());
    for (size_t i = 1; i < after.size(); i++) EXPECT_FALSE(after[i] == after[i - 1]) << "tick " << after[i].tick;
}

}  // namespace
