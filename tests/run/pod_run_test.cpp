// The targeting pod as a pilot uses it, from the keys the README gives: on
// the Hangar Raid, at the route's turn point the briefing fires from, the
// pilot takes the first hangar as the target, turns the pod on, slaves it to
// the hangar and lights it with the laser; where the route turns for home he
// flies on, and the laser bomb he drops once it locks on the spot destroys
// the hangar.
#include <gtest/gtest.h>

#include <string>

#include "run_util.h"

namespace {

TEST(KrxPodRun, ALaserBombFallsOnTheHangarThePodDesignates) {
    const std::string dir = run_FreshDataDir("pod_hangar");
    ASSERT_FALSE(dir.empty());
    // The menus to the Hangar Raid (the fifth quick mission) and the
    // briefing's take-off and route on the autopilot; at the route's first
    // turn point, the firing point, it heads straight at the hangars.
    const std::string script =
        "0 wait screen WndMain\n0 lbutton click 320 160\n0 wait screen WndQuickMis\n"
        "60 lbutton click 190 321\n100 key RETURN\n0 wait screen WndMisBrief\n40 key RETURN\n"
        "0 wait log client start mode=bridge\n"
        "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n760 keydown UP\n800 keyup UP\n820 key L\n"
        "900 key 9\n1200 key A\n1300 key F12\n"
        "0 wait log player trigger 2 value=1\n1 key F12\n"
        // The bombs (5), the pod on (J); ' takes the target ahead: the first
        // hangar.
        "10 key 5\n20 key J\n50 key 0xDE\n"
        // Shift+K slaves the pod to it, Shift+D lights it with the laser.
        "60 keydown SHIFT\n61 key K\n62 key D\n63 keyup SHIFT\n"
        // At the next turn point the route turns for home, short of the
        // bomb's reach: the pilot holds the wings level (L) and flies on at
        // the spot.
        "0 wait log player trigger 2 value=2\n1 key L\n"
        // Space once the bomb locks on the spot.
        "0 wait log weapon lock 4\n5 keydown SPACE\n15 keyup SPACE\n"
        "0 wait log ai destroyed\n100 close\n";
    std::string log;
    const RunResult r = run_Krx(dir, script, 9000, &log);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The pod held the first hangar (object 37) and the laser lit it.
    const size_t target = log.find(" target id=37\n");
    ASSERT_NE(target, std::string::npos) << log.substr(0, 3000);
    const size_t slaved = log.find(" pod lock target ", target);
    ASSERT_NE(slaved, std::string::npos);
    const size_t lasing = log.find(" pod laser 1\n", slaved);
    ASSERT_NE(lasing, std::string::npos);
    // The bomb went on the laser's lock, with the spot as its aim point.
    const size_t locked = log.find(" weapon lock 4 ", lasing);
    ASSERT_NE(locked, std::string::npos);
    const size_t sent = log.find(" weapon send bomb type=30 aim=1\n", locked);
    ASSERT_NE(sent, std::string::npos);
    // The hangar falls to the player's bomb: its kill line is the pilot's
    // and the mission's first goal is done.
    const size_t dead = log.find(" ai destroyed object=37 by=1 ground\n", sent);
    ASSERT_NE(dead, std::string::npos) << log.substr(sent, 4000);
    EXPECT_NE(log.find(" client text HANGAR STRIP 1 (killed)\n", dead), std::string::npos);
    EXPECT_NE(log.find(" goals done list=0 goal=0 ", sent), std::string::npos);
}

}  // namespace
