// The real program's air-to-air kill: after take-off the player selects the
// AIM120, takes the aircraft ahead in the boresight, locks it with the radar
// seeker and fires. The missile flies out to it and destroys it; the HUD
// shows the missile's steering circle while locked; the mission's goal of
// shooting it down is marked and the mission is won. The AI page names the
// unit once it is the target. Left then, the debriefing counts the kill as
// an aircraft destroyed.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdlib>
#include <string>

#include "base/bmp.h"
#include "run_util.h"

namespace {

std::string Field(const std::string& log, size_t at, const std::string& key) {
    const size_t k = log.find(key, at);
    if (k == std::string::npos) return "";
    const size_t end = log.find_first_of(" \n", k + key.size());
    return log.substr(k + key.size(), end - k - key.size());
}


// The debug pages' red.
bool Red(RunRgb c) { return c.r > 200 && c.g < 80 && c.b < 80; }

// The HUD's bright green, not the darker green of the land.
bool HudInk(RunRgb c) { return c.g > 200 && c.r < 120 && c.b < 120; }

// HUD ink at the left and right edges of the large steering circle about
// the HUD's centre.
int32_t CircleEdges(const std::string& file) {
    _EIMAGE2* img = img_LoadBmp(file.c_str());
    if (!img) return -1;
    const int32_t n = run_Count(img, 262, 201, 269, 229, HudInk) + run_Count(img, 371, 201, 378, 229, HudInk);
    img_Free(img);
    return n;
}

// The mean of the rows of x0..x1 that hold a box's horizontal edge: a run of
// at least `run` pixels of the colour; -1 without such a row.
template <typename Test>
double EdgeRowsCentre(const _EIMAGE2* img, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t run, Test test) {
    double sum = 0;
    int32_t rows = 0;
    for (int32_t y = y0; y < y1; y++) {
        int32_t length = 0, longest = 0;
        for (int32_t x = x0; x < x1; x++) {
            length = test(run_Rgb(img, x, y)) ? length + 1 : 0;
            longest = std::max(longest, length);
        }
        if (longest >= run) {
            sum += y;
            rows++;
        }
    }
    return rows ? sum / rows : -1;
}

TEST(KrxKillRun, RadarMissileShootsDownTheAircraftAheadAndWinsTheMission) {
    std::string dump;
    const std::string dir = run_FreshDataDir("kill", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    // Take-off and climb as in the climb run, but rotated for 35 ticks:
    // the quick mission's lighter aircraft, pulled for the 80 ticks the
    // fully tanked one was, climbs so steeply that the aircraft ahead is
    // out of the boresight under its nose; rotated for the other runs' 40 it
    // still flies faster and nearer to it than the heavier jet did, sees it
    // lower, and the seeker locks only after tick 1300. Then the AIM120 (3),
    // the boresight key (') on the aircraft ahead, and the fire key.
    // All of it 16 ticks on: the script was timed for a flight that started
    // before the loading screen's page showed. The climb hands off: wings
    // level (L) would level the jet off, and the aircraft ahead would stand
    // higher in the view.
    const RunResult r = run_SingleFlight(dir,
                                         run_Later(std::string("100 key BACK\n560 keydown DOWN\n595 keyup DOWN\n"
                                                               "700 key G\n1000 key 7\n") +
                                         "1060 key RETURN\n" + run_Say(1064, "page targets") + run_Say(1084, "page targets") +
                                         "1100 key 3\n" + run_Say(1110, "page readouts") + run_Say(1140, "page readouts") +
                                         run_Say(1160, "test shot") +
                                         "1200 key 0xDE\n" + run_Say(1202, "weapon overlay") +
                                         run_Say(1240, "dev ai") +
                                         "1300 keydown SPACE\n"
                                         "1310 keyup SPACE\n" +
                                         run_Say(1320, "dev ai") + run_Say(1330, "weapon overlay") +
                                         run_LeaveFlight(1920), 16),
                                         2150, &log,
                                         {"KRX_MISSION=KILL.ORF", "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10",
                                          "KRX_FRAMEDUMP_TICKS=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(log.find(" goals load group=\"MISS 1 GOALS\" primary=1 "), std::string::npos) << log.substr(0, 3000);

    // Locked before the launch, and the launch names the locked target.
    const size_t lock = log.find(" weapon lock 2 target=");
    ASSERT_NE(lock, std::string::npos) << log.substr(0, 4000);
    const std::string target = Field(log, lock, "target=");
    const size_t send = log.find(" weapon send missile type=2 target=" + target + "\n", lock);
    ASSERT_NE(send, std::string::npos) << log.substr(lock, 4000);
    const size_t made = log.find(" weapon missile serial=", send);
    ASSERT_NE(made, std::string::npos);
    const std::string missile = Field(log, made, "serial=");
    EXPECT_EQ(Field(log, made, "target="), target);

    // The missile hits its target, and the aircraft ahead (mission object
    // 71) dies by the player's hand (object 1) in the air.
    const size_t hit = log.find(" weapon hit serial=" + missile + " victim=" + target + "\n", made);
    ASSERT_NE(hit, std::string::npos) << log.substr(made, 6000);
    const size_t dead = log.find(" ai destroyed object=71 by=1 air\n", made);
    ASSERT_NE(dead, std::string::npos);
    const auto tickAt = [&](size_t at) { return atol(log.c_str() + log.rfind('\n', at) + 1); };
    EXPECT_EQ(tickAt(hit), tickAt(dead));
    // Its death events go to the triggers, and the kill's text ends with the
    // "killed" suffix.
    for (const char* event : {" ai event object=71 0\n", " ai event object=71 9\n", " ai event object=71 11\n"}) {
        const size_t e = log.find(event, hit);
        ASSERT_NE(e, std::string::npos) << event;
        EXPECT_EQ(tickAt(e), tickAt(hit)) << event;
    }
    const size_t text = log.find(" client text ", hit);
    ASSERT_NE(text, std::string::npos);
    EXPECT_EQ(log.compare(log.find('\n', text) - 9, 9, " (killed)"), 0) << log.substr(text, 80);
    EXPECT_EQ(log.find(" weapon event 0xe serial=" + missile + "\n"), std::string::npos) << "no miss into the ground";

    // The goal of shooting it down is marked, and with it the mission won.
    const size_t goal = log.find(" goals done list=0 goal=0 remaining=0 outcome=1\n", hit);
    ASSERT_NE(goal, std::string::npos) << log.substr(hit, 2000);
    EXPECT_EQ(tickAt(goal), tickAt(dead));

    // The AIM120's steering circle on the HUD while locked (tick 1400), none
    // before the missile was selected (tick 1000).
    EXPECT_GT(CircleEdges(dump + "/frame01400.bmp"), 20);
    EXPECT_GE(CircleEdges(dump + "/frame01000.bmp"), 0);
    EXPECT_LT(CircleEdges(dump + "/frame01000.bmp"), 10);

    // The AI page, switched on by "dev ai" while the aircraft ahead is the
    // target, names it: its "ID:" line (layout 20, 120) runs on past the word
    // with the unit's name (tick 1300). Switched off again before the
    // steering circle is looked at; not on at tick 1000.
    EXPECT_GT(run_CountInFile(dump + "/frame01300.bmp", 80, 238, 200, 250, HudInk), 15);
    EXPECT_EQ(run_CountInFile(dump + "/frame01000.bmp", 80, 238, 200, 250, HudInk), 0);

    // The shoot-list key (Enter) builds the radar's candidates, and the
    // target page lists them under "Shootlist:" (lines 16 pixels apart from
    // (10, 10)): red lines past the fourth, none before the page was on.
    EXPECT_GT(run_CountInFile(dump + "/frame01100.bmp", 10, 74, 300, 106, Red), 100);
    EXPECT_EQ(run_CountInFile(dump + "/frame01070.bmp", 10, 10, 300, 106, Red), 0);
    // The readouts page: the eleven filled templates and the two counter
    // lines, the thirteenth at y 202.
    EXPECT_GT(run_CountInFile(dump + "/frame01150.bmp", 10, 194, 200, 210, Red), 20);
    EXPECT_EQ(run_CountInFile(dump + "/frame01120.bmp", 10, 10, 300, 210, Red), 0);
    EXPECT_GT(run_LogTick(log, "debug text ~5TEST SHOT: "), 1176) << log.substr(0, 2000);
    // The weapon overlay's seeker box (red while locked) slews from the
    // boresight towards the target below the nose: locked (from about tick
    // 1230), it lies under the HUD's boresight cross (about y 237), nothing
    // of it above.
    EXPECT_GT(run_CountInFile(dump + "/frame01250.bmp", 270, 236, 370, 310, Red), 40);
    EXPECT_EQ(run_CountInFile(dump + "/frame01250.bmp", 270, 120, 370, 233, Red), 0);
    EXPECT_EQ(run_CountInFile(dump + "/frame01210.bmp", 270, 120, 370, 310, Red), 0);
    // There it lies between the boresight and the green box around the
    // target lower down: the centre of its edges above the centre of the
    // target box's edges (whole green lines, which the HUD's ladder and
    // circle are not).
    _EIMAGE2* slewed = img_LoadBmp((dump + "/frame01250.bmp").c_str());
    ASSERT_NE(slewed, nullptr);
    const double seeker = EdgeRowsCentre(slewed, 270, 370, 200, 360, 56, Red);
    const double targetBox = EdgeRowsCentre(slewed, 270, 370, 200, 360, 56, HudInk);
    img_Free(slewed);
    EXPECT_GT(seeker, 245) << seeker;
    EXPECT_GT(targetBox, seeker + 10) << targetBox << " " << seeker;

    // Left after the kill, the debriefing counts one aircraft destroyed: on
    // the missile's row one shot, one hit, one air kill and no ground kill.
    const size_t counts = log.find(" pages debrief counts destroyed air=1 ground=0 rows ", hit);
    ASSERT_NE(counts, std::string::npos) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    const std::string rows = log.substr(counts, log.find('\n', counts) - counts);
    EXPECT_NE(rows.find(" 1/1/1/0"), std::string::npos) << rows;
    EXPECT_EQ(rows.find("/1\n"), std::string::npos) << rows;
}

}  // namespace
