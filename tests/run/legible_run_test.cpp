// Texts of a flight that a player must be able to read, on the software
// renderer and on the card at 640x480: the autopilot's caption over the
// cockpit's lower edge, the keys page over a bright sky with its scrolling
// hint, the HUD's boxed airspeed and altitude clear of their boxes, and both
// MFDs whole in the forward cockpit view.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

bool HudInk(RunRgb c) { return c.g >= 200 && c.r < 120 && c.b < 120; }

// The MFD screens' dark green.
bool MfdScreen(RunRgb c) { return c.g >= 30 && c.g <= 70 && c.r < 20 && c.b < 20; }

// A HUD readout box in the rectangle (x0, y0)-(x1, y1): its outline is the
// largest 8-connected group of HUD ink there; the digits are the other
// groups inside the outline's bounds. How many digit pixels there are, the
// least distance (in whole pixels, the larger of the two axes) from a digit
// pixel to the outline, and the rows between the outline's top and bottom
// lines where the outline is more than its two sides: a digit that ran into
// the box (or its pointer) became part of the outline there.
struct BoxFit {
    int32_t digitPixels = 0, distance = 0, mergedRows = 0;
};
BoxFit DigitsInBox(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t w = x1 - x0, h = y1 - y0;
    std::vector<int32_t> group((size_t)w * h, -1);
    std::vector<int32_t> sizes;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            if (group[(size_t)y * w + x] >= 0 || !HudInk(run_Rgb(img, x0 + x, y0 + y))) continue;
            const int32_t id = (int32_t)sizes.size();
            sizes.push_back(0);
            std::vector<int32_t> stack = {y * w + x};
            group[(size_t)y * w + x] = id;
            while (!stack.empty()) {
                const int32_t at = stack.back();
                stack.pop_back();
                sizes[id]++;
                for (int32_t dy = -1; dy <= 1; dy++)
                    for (int32_t dx = -1; dx <= 1; dx++) {
                        const int32_t nx = at % w + dx, ny = at / w + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h || group[(size_t)ny * w + nx] >= 0) continue;
                        if (!HudInk(run_Rgb(img, x0 + nx, y0 + ny))) continue;
                        group[(size_t)ny * w + nx] = id;
                        stack.push_back(ny * w + nx);
                    }
            }
        }
    BoxFit fit;
    if (sizes.empty()) return fit;
    const int32_t outline = (int32_t)(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
    int32_t bx0 = w, by0 = h, bx1 = -1, by1 = -1;
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            if (group[(size_t)y * w + x] == outline)
                bx0 = std::min(bx0, x), bx1 = std::max(bx1, x), by0 = std::min(by0, y), by1 = std::max(by1, y);
    for (int32_t y = by0 + 1; y < by1; y++) {
        int32_t runs = 0, pixels = 0;
        for (int32_t x = bx0; x <= bx1; x++) {
            const bool on = group[(size_t)y * w + x] == outline;
            pixels += on;
            runs += on && (x == bx0 || group[(size_t)y * w + x - 1] != outline);
        }
        // A line of the box's top or bottom is no side row.
        if (pixels < (bx1 - bx0) / 2) fit.mergedRows += runs > 2;
    }
    fit.distance = w + h;
    for (int32_t y = by0; y <= by1; y++)
        for (int32_t x = bx0; x <= bx1; x++) {
            const int32_t g = group[(size_t)y * w + x];
            if (g < 0 || g == outline) continue;
            fit.digitPixels++;
            for (int32_t oy = by0; oy <= by1; oy++)
                for (int32_t ox = bx0; ox <= bx1; ox++)
                    if (group[(size_t)oy * w + ox] == outline)
                        fit.distance = std::min(fit.distance, std::max(std::abs(ox - x), std::abs(oy - y)));
        }
    if (!fit.digitPixels) fit.distance = 0;
    return fit;
}

// The contrast of the keys page's yellow action text against the brighter
// part of its panel: the panel pixels (all but the yellow and the white
// inks; a cloud seen through the panel is lighter than either) of the
// rectangle sorted by that contrast, the one at 1 in 100 taken (the HUD's
// green seen through a light panel is among them).
double YellowOverPanel(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    std::vector<double> ratios;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            const bool yellow = c.r > 200 && c.g > 200 && c.b < 120, white = c.r > 235 && c.g > 235 && c.b > 235;
            if (yellow || white) continue;
            ratios.push_back(run_ContrastRatio({255, 255, 0}, c));
        }
    if (ratios.empty()) return 0.0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 100];
}

class KrxLegibleRun : public ::testing::TestWithParam<bool> {};

// The climb-out, then the autopilot flies the route (A): its caption shows
// at the bottom left. The keys page (/) from tick 1250.
TEST_P(KrxLegibleRun, FlightTextsStandOutFromWhatTheyAreDrawnOn) {
    const bool card = GetParam();
    std::vector<std::string> extra = {"KRX_FRAMEDUMP_FROM=1150"};
    if (card) extra.push_back(kRunCard);
    // The climb-out without wings level: the autopilot takes the climb. The
    // altitude tape's labels pass close under the box at some heights (the
    // box hides only those from two hundred feet below to three above); the
    // frame checked must show the digits, not such a crossing.
    std::string climbOut = kRunClimbOut;
    climbOut.erase(climbOut.find("1050 key L\n"), 11);
    const std::string dump = run_DumpedFlight(card ? "legible_card" : "legible_soft",
                                              climbOut + "1100 key A\n1250 key 0xBF\n", 1300, 10, 0,
                                              nullptr, extra);
    ASSERT_FALSE(dump.empty());
    _EIMAGE2* flight = run_LoadFrameBefore(dump, 1220);
    ASSERT_NE(flight, nullptr);
    // "AUTOPILOT: WAYPOINT" in the 8x8 text at (16, 460).
    int32_t ink = 0;
    EXPECT_GE(run_TextContrast(flight, 16, 460, 16 + 19 * 8, 468, &ink), 4.5);
    EXPECT_GT(ink, 60);
    // The airspeed and altitude digits sit in their boxes with a pixel or
    // more to spare all round.
    for (const int32_t x0 : {185, 395}) {
        const BoxFit fit = DigitsInBox(flight, x0, 195, x0 + 70, 235);
        EXPECT_GT(fit.digitPixels, 20) << x0;
        EXPECT_GE(fit.distance, 2) << x0;
        EXPECT_EQ(fit.mergedRows, 0) << x0;
    }
    // Both MFDs whole: their screens' green well inside the frame, and none
    // of it in the frame's last rows, where the bezels' lower edges are.
    for (const int32_t x0 : {60, 460}) {
        EXPECT_GT(run_Count(flight, x0, 380, x0 + 120, 440, MfdScreen), 3000) << x0;
        EXPECT_EQ(run_Count(flight, x0, 470, x0 + 120, 480, MfdScreen), 0) << x0;
    }
    img_Free(flight);

    _EIMAGE2* keys = run_LoadFrameBefore(dump, 1290);
    ASSERT_NE(keys, nullptr);
    // The first binding's key name, the panel dark enough under the sky for
    // the actions' yellow, and the hint in the box's last row.
    EXPECT_GE(run_TextContrast(keys, 120, 40, 300, 56), 4.5);
    EXPECT_GE(YellowOverPanel(keys, 300, 40, 500, 420), 4.5);
    EXPECT_GE(run_TextContrast(keys, 200, 432, 440, 450, &ink), 4.5);
    EXPECT_GT(ink, 150);
    // The hint is centred in its row, which no binding's white key name
    // shares.
    EXPECT_EQ(run_Count(keys, 120, 432, 190, 450, [](RunRgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }), 0);
    img_Free(keys);
}

INSTANTIATE_TEST_SUITE_P(Paths, KrxLegibleRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Card" : "Software"; });

}  // namespace
