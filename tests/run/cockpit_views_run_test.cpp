// The cockpit's views as a pilot uses them: the navigation overlay's
// enlarged MFD on the card.
#include <gtest/gtest.h>

#include <string>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// F11 on the card puts the enlarged MFD at the top right, over the world:
// the sky stays in view beside it.
TEST(KrxCockpitViewsRun, TheNavigationOverlayOnTheCardKeepsTheWorldInView) {
    std::string dump;
    const std::string dir = run_FreshDataDir("navoverlay_card", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir, "60 key F11\n", 85, &log,
                                         {kRunCard, "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(log.find("card=1"), std::string::npos);
    _EIMAGE2* frame = run_LoadFrame(dump, 80);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->width, 640);
    // The sky left of the inset and below it, the HUD's greens, the panel's
    // MFDs: the world is drawn.
    EXPECT_GT(run_Count(frame, 0, 20, 470, 150, run_Blue), 470 * 130 / 2);
    EXPECT_GT(run_Count(frame, 0, 170, 640, 200, run_Blue), 640 * 30 / 2);
    EXPECT_GT(run_Count(frame, 30, 380, 210, 470, run_Green), 30 * 90);
    // The inset: view 22's rectangle (241,5)-(316,80) at twice the scale,
    // dark with the map's lines in it.
    EXPECT_GT(run_Count(frame, 484, 12, 630, 158, run_Dark), 146 * 146 / 2);
    EXPECT_EQ(run_Count(frame, 484, 12, 630, 158, run_Blue), 0);
    img_Free(frame);
}

}  // namespace
