// An ejection in a single-player flight: the seat, the parachute and the
// landing run with the camera circling, the pilot and the canopy in sight,
// the empty seat falling away, and the sequence ends on the information
// page.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// The pilot's orange survival suit, and the canopy's white.
bool Suit(RunRgb c) { return c.r > 90 && c.g * 2 < c.r && c.b * 3 < c.r; }
bool CanopyWhite(RunRgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }

int32_t CountIn(const std::string& dump, long frame, bool (*test)(RunRgb)) {
    return run_CountInFrame(dump, frame, 0, 0, 640, 480, test);
}

// Suit pixels of the frame that are not part of its largest suit figure
// (pixels touching, diagonals too); -1 when the frame is missing.
int32_t SuitOutsideTheLargestFigure(const std::string& dump, long frame) {
    _EIMAGE2* img = run_LoadFrame(dump, frame);
    if (!img) return -1;
    const int32_t w = img->width, h = img->height;
    std::vector<uint8_t> seen((size_t)w * h, 0);
    int32_t total = 0, largest = 0;
    std::vector<int32_t> stack;
    for (int32_t start = 0; start < w * h; start++) {
        if (seen[start] || !Suit(run_Rgb(img, start % w, start / w))) continue;
        int32_t size = 0;
        seen[start] = 1;
        stack.push_back(start);
        while (!stack.empty()) {
            const int32_t at = stack.back();
            stack.pop_back();
            size++;
            for (int32_t dy = -1; dy <= 1; dy++)
                for (int32_t dx = -1; dx <= 1; dx++) {
                    const int32_t x = at % w + dx, y = at / w + dy;
                    if (x < 0 || y < 0 || x >= w || y >= h || seen[y * w + x] || !Suit(run_Rgb(img, x, y))) continue;
                    seen[y * w + x] = 1;
                    stack.push_back(y * w + x);
                }
        }
        total += size;
        largest = std::max(largest, size);
    }
    img_Free(img);
    return total - largest;
}

TEST(KrxRun, EjectionRunsToTheGroundAndTheInformationPage) {
    // Take off, then Ctrl+E: the parachute opens at once, so the frame of
    // tick 730 is the first after the seat fell away. The quick mission's
    // lighter aircraft is rotated for 40 ticks, so it climbs as the fully
    // tanked one did and the seat leaves it at the same height and attitude
    // (the 80-tick pull timed for the heavier jet threw the pilot out higher
    // and steeper, where a cord of the opening canopy crossed his suit in
    // that frame and cut it in two).
    std::string log;
    const std::string dump = run_DumpedFlight("eject",
                                              "100 key BACK\n560 keydown DOWN\n600 keyup DOWN\n"
                                              "727 keydown CONTROL\n728 keydown E\n729 keyup E\n730 keyup CONTROL\n",
                                              1100, 10, 0, &log, {"KRX_FRAMEDUMP_FROM=710"});
    ASSERT_FALSE(dump.empty());
    const long start = run_LogTick(log, " eject start ");
    const long chute = run_LogTick(log, " eject parachute ");
    const long descent = run_LogTick(log, " eject descent ");
    const long touchdown = run_LogTick(log, " eject touchdown ");
    const long end = run_LogTick(log, " eject end show=0 screen=4 ");
    ASSERT_GT(start, 0) << log.substr(0, 4000);
    EXPECT_EQ(chute, 729);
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
    // The seat falls away empty beside him: one pilot in sight.
    EXPECT_LT(SuitOutsideTheLargestFigure(dump, 730), 20);
    EXPECT_GT(CountIn(dump, 740, Suit), 3000);
    EXPECT_GT(CountIn(dump, 850, CanopyWhite), 3000);
    // Standing, the pilot's ending opens the information page: its yellow
    // result line is up in the frames after the sequence's end.
    _EIMAGE2* page = run_LoadFrameBefore(dump, end + 30, 30);
    ASSERT_NE(page, nullptr) << end;
    EXPECT_GT(run_Count(page, 60, 95, 300, 115, [](RunRgb c) { return c.r >= 200 && c.g >= 200 && c.b < 80; }), 100)
        << end;
    img_Free(page);
}

}  // namespace
