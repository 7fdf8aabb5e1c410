// Projection of view-space points to the screen.
#include "display/project.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "display/dsurf.h"
#include "display/evp.h"
#include "fixtures/scoped.h"

namespace {

constexpr int32_t IMIN = std::numeric_limits<int32_t>::min();
constexpr int32_t IMAX = std::numeric_limits<int32_t>::max();

class ProjectToScreen : public ::testing::Test {
protected:
    void View(int32_t focal, int32_t cx, int32_t cy, int32_t nearZ) {
        dsurf_Process.draw_CurrentSurface.xScale = focal;
        dsurf_Process.draw_CurrentSurface.centreXF = cx;
        dsurf_Process.draw_CurrentSurface.centreYF = cy;
        ViewNearDistance = nearZ;
    }
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    const ScopedValue<int32_t> keepNear{ViewNearDistance};
};

TEST_F(ProjectToScreen, ScalesByFocalOverDepthInSevenBitFractions) {
    View(256, 160 * 128, 100 * 128, 16);
    FixVec3 p = {100, 50, 1000};
    FixScreenPoint s;
    fix_ProjectToScreen(&p, &s);
    EXPECT_EQ(s.x, 160 * 128 + 3276);
    EXPECT_EQ(s.y, 100 * 128 - 1639);   // arithmetic shift floors
    // Depth below the near distance is raised to it.
    FixVec3 q = {1, 1, -50};
    FixVec3 qn = {1, 1, 16};
    FixScreenPoint a, b;
    fix_ProjectToScreenC(&q, &a);
    fix_ProjectToScreen(&qn, &b);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
}

TEST_F(ProjectToScreen, ExtremePointsSaturate) {
    // A focal factor too large for the depth holds the largest scale, and a
    // near distance of 0 does not divide by zero.
    View(256, 0, 0, 0);
    FixVec3 z = {IMAX, IMIN, 0};
    FixScreenPoint a;
    fix_ProjectToScreen(&z, &a);
    EXPECT_EQ(a.x, IMAX);
    EXPECT_EQ(a.y, IMAX);
    FixVec3 w = {IMIN, IMAX, 1};
    fix_ProjectToScreen(&w, &a);
    EXPECT_EQ(a.x, IMIN);
    EXPECT_EQ(a.y, IMIN);
}

TEST(ProjectPoint, ThroughTheViewportOnlyInFront) {
    const ScopedValue keepEvp(evp_Current);
    evp_Current.projCentreX = 160.0f;
    evp_Current.projCentreY = 100.0f;
    evp_Current.scaleX = 100.0f;
    evp_Current.scaleY = 80.0f;
    int32_t s[2] = {-7, -7};
    MathVec3 behind = {1, 1, 0};
    EXPECT_EQ(math_ProjectPoint(&behind, s), -1);
    EXPECT_EQ(s[0], -7);
    MathVec3 p = {2, 1, 4};
    EXPECT_EQ(math_ProjectPoint(&p, s), 0);
    EXPECT_EQ(s[0], 210);
    EXPECT_EQ(s[1], 80);
}

}  // namespace
