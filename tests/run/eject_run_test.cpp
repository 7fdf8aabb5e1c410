// An ejection in a single-player flight: the seat, the parachute and the
// landing run with the camera circling, the pilot and the canopy in sight,
// and the sequence ends on the information page.
#include <gtest/gtest.h>

#include <string>

#include "run_util.h"

namespace {

// The pilot's orange survival suit, and the canopy's white.
bool Suit(RunRgb c) { return c.r > 90 && c.g * 2 < c.r && c.b * 3 < c.r; }
bool CanopyWhite(RunRgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }

int32_t CountIn(const std::string& dump, long frame, bool (*test)(RunRgb)) {
    return run_CountInFrame(dump, frame, 0, 0, 640, 480, test);
}

TEST(KrxRun, EjectionRunsToTheGroundAndTheInformationPage) {
    // Take off, then Ctrl+E.
    std::string log;
    const std::string dump = run_DumpedFlight("eject",
                                              "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n"
                                              "720 keydown CONTROL\n721 keydown E\n722 keyup E\n723 keyup CONTROL\n",
                                              1100, 10, 0, &log, {"KRX_FRAMEDUMP_FROM=710"});
    ASSERT_FALSE(dump.empty());
    const long start = run_LogTick(log, " eject start ");
    const long chute = run_LogTick(log, " eject parachute ");
    const long descent = run_LogTick(log, " eject descent ");
    const long touchdown = run_LogTick(log, " eject touchdown ");
    const long end = run_LogTick(log, " eject end show=0 screen=4 ");
    ASSERT_GT(start, 0) << log.substr(0, 4000);
    EXPECT_GE(chute, start);
    EXPECT_EQ(descent, chute + 64);  // the canopy takes 64 frames to open
    EXPECT_GT(touchdown, descent);
    EXPECT_EQ(end, touchdown);
    // The camera went round: its yaw is no longer the launch yaw.
    const size_t at = log.find(" eject end ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(log.find(" yaw=14680064 ", at), std::string::npos) << log.substr(at, 200);
    // The low chase camera shows the pilot in the suit under the opening
    // parachute, then the canopy coming down; the cockpit before had
    // neither.
    EXPECT_LT(CountIn(dump, 710, Suit), 1000);
    EXPECT_GT(CountIn(dump, 740, Suit), 3000);
    EXPECT_GT(CountIn(dump, 850, CanopyWhite), 3000);
}

}  // namespace
