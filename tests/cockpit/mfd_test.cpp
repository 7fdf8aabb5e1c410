// MFD drawing into the MFD panels: the pod video page's cross-hair, its
// failure page, and the situation page's linked record; the panels drawn
// again by the scheduler only when their picture changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "base/life.h"
#include "cockpit/avionkrx.h"
#include "cockpit/mfd.h"
#include "cockpit/vcp.h"
#include "mfd_fixture.h"
#include "render/frame_hooks.h"
#include "sim/plane.h"
#include "display/dsurf.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/view.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "world/pak.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

class MfdPanel : public ::testing::Test {
protected:
    std::vector<uint8_t> left = std::vector<uint8_t>(256 * 256, 0);
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    ObjectRecord player{};
    MfdPageRecord page{MFD_PAGE_POD_VIDEO, -1, {}, -1, -1, nullptr, 0};
    const ScopedValue<MfdPageRecord*> keepLeft{mfd_LeftPage};
    void SetUp() override {
        mfd_LeftPage = &page;
        mfd_TestPanelTexture("KRXVRTC:KRXG03.PCX", left.data(), 256);
        vcp_PanelCacheClear();
        net_Process.client.Client_PlayerObject = &player;
        view_Process.ViewFlags = 0;
        dsurf_Process.draw_Context.slots[mfd_Process.mfd_PodColour].index = 0x5A;
        sim_Flight.pod.pod = MfdPodState{};
        mfd_Process.mfd_EnlargedFlag = 0;
        vcp_Flight.vcp_PanelDirty = 0;
    }
    void TearDown() override {
        sim_Flight.pod.pod = MfdPodState{};
        mfd_SubMode = 0;
        net_Process.client.Client_PlayerObject = nullptr;
        world_Flight.pak.pak_Textures.count = 0;
        vcp_PanelCacheClear();
    }
    // Draws the left MFD into its panel.
    void DrawLeft() {
        vcp_DrawStatePush();
        frame_hooks_Flight.vcp_CockpitPanel = 3;
        ASSERT_EQ(vcp_PanelTargetSelect(), 0);
        mfd_LeftDraw();
        vcp_DrawStatePop();
    }
    bool Lit(int32_t x, int32_t y) const { return left[(size_t)(y * 256 + x)] == 0x5A; }
};

// The pod video page draws its eight cross-hair lines, leaving the centre
// open; the panel is marked drawn over.
TEST_F(MfdPanel, PodVideoDrawsTheCrossHair) {
    DrawLeft();
    const struct {
        int32_t x, y;
        bool lit;
    } cases[] = {
        {127, 108, true}, {128, 124, true}, {108, 127, true}, {124, 128, true}, {148, 127, true},
        {132, 128, true}, {127, 148, true}, {128, 132, true}, {127, 127, false}, {128, 130, false},
        {126, 116, false}, {130, 127, false}, {127, 150, false}, {150, 128, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Lit(c.x, c.y), c.lit) << c.x << "," << c.y;
    EXPECT_EQ(vcp_Flight.vcp_PanelDirty, 1);
    // The view is put back after the pod's own eye.
    EXPECT_EQ(dsurf_Process.draw_CurrentSurface.base, keepSurface.Saved().base);
}

// A failed pod shows its failure page instead; enlarged, the pod video is
// not drawn into the panel at all.
TEST_F(MfdPanel, FailedOrEnlargedPodDrawsNoCrossHair) {
    sim_Flight.pod.pod.failed = 1;
    DrawLeft();
    EXPECT_FALSE(Lit(127, 108));
    sim_Flight.pod.pod.failed = 0;
    mfd_Process.mfd_EnlargedFlag = 1;
    DrawLeft();
    mfd_Process.mfd_EnlargedFlag = 0;
    EXPECT_FALSE(Lit(127, 108));
    EXPECT_EQ(vcp_Flight.vcp_PanelDirty, 0);
}

// Drawing the situation page points the situation record's mode button at
// the air mode menu in sub-modes 0 and 1, at the ground mode menu otherwise.
TEST_F(MfdPanel, SituationPageLinksItsModeMenuBySubMode) {
    page.page = MFD_PAGE_SITUATION;
    const struct {
        int32_t subMode, menu;
    } cases[] = {{0, MFD_REC_AIR_MENU}, {1, MFD_REC_AIR_MENU}, {2, MFD_REC_GROUND_MENU},
                 {3, MFD_REC_GROUND_MENU}, {4, MFD_REC_GROUND_MENU}};
    for (const auto& c : cases) {
        mfd_SubMode = c.subMode;
        mfd_PageTable[MFD_REC_SITUATION].buttons[9] = -1;
        DrawLeft();
        EXPECT_EQ(mfd_PageTable[MFD_REC_SITUATION].buttons[9], c.menu) << c.subMode;
    }
}

}  // namespace

// The left MFD's panel in the cockpit's redraw scheduler (the left MFD's
// own view, where only its group is marked each run): a page that shows the
// plain screen in the panel is not drawn again over the plain screen it left.
namespace {

class MfdRepaint : public MfdPanel {
public:
    using MfdPanel::DrawLeft;
    using MfdPanel::page;
    const ScopedValue<ObjectRecord*> keepViewed{view_Process.ViewedObject};
    const ScopedValue<uint32_t> keepFlags{view_Process.ViewFlags};
    void SetUp() override {
        MfdPanel::SetUp();
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
        mfd_TestCockpitStart(&player, 3);
        Plain();
    }
    void TearDown() override {
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
        view_Process.ViewedObject = nullptr;
        MfdPanel::TearDown();
    }
    // The situation page in an air mode: a plain screen in the panel.
    void Plain() {
        page.page = MFD_PAGE_SITUATION;
        mfd_LeftPage = &page;
        mfd_SubMode = 0;
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
    }
    // The panel image as the only texture.
    void Textures() { mfd_TestPanelTexture("KRXVRTC:KRXG03.PCX", left.data(), 256); }
    // One scheduler run; true when the panel was drawn (the mark left on
    // its image is gone).
    bool Repainted() {
        std::fill(left.begin(), left.end(), 0xEE);
        frame_hooks_Flight.vcp_CockpitPanel = 3;  // the frame puts the view back after the repaints
        vcp_InstrumentsDraw();
        EXPECT_EQ(vcp_Process.vcp_DirtyFlags[VCP_GROUP_MFD_LEFT], 0);
        return std::count(left.begin(), left.end(), 0xEE) != (ptrdiff_t)left.size();
    }
};

TEST_F(MfdRepaint, APlainPageIsNotDrawnAgainButStillLinksItsMenu) {
    EXPECT_TRUE(Repainted());
    EXPECT_EQ(left[0], AVIONKRX_MFD_SCREEN);
    EXPECT_FALSE(Repainted());
    // Another page that is plain in the panel changes nothing there; what
    // the situation page's draw does beside its picture still follows.
    page.page = MFD_PAGE_STATUS;
    vcp_Flight.vcp_PanelDirty = 0;
    EXPECT_FALSE(Repainted());
    EXPECT_EQ(vcp_Flight.vcp_PanelDirty, 1);
    page.page = MFD_PAGE_SITUATION;
    mfd_SubMode = 2;
    mfd_PageTable[MFD_REC_SITUATION].buttons[9] = -1;
    EXPECT_FALSE(Repainted());
    EXPECT_EQ(mfd_PageTable[MFD_REC_SITUATION].buttons[9], MFD_REC_GROUND_MENU);
}

TEST_F(MfdRepaint, EveryChangeOfWhatThePanelShowsDrawsItAgain) {
    const struct {
        const char* what;
        std::function<void(MfdRepaint&)> change;
        bool always;  // drawn at every run while it lasts
    } cases[] = {
        {"the pod video page", [](MfdRepaint& t) { t.page.page = MFD_PAGE_POD_VIDEO; }, true},
        {"the display fails", [](MfdRepaint&) { sim_Flight.plane_player.plane_SystemsDamage[AVION_DISPLAY_SYSTEM] = 1; }, true},
        {"the pod video drawn in the panel view, then a plain page again",
         [](MfdRepaint& t) {
             t.page.page = MFD_PAGE_POD_VIDEO;
             t.DrawLeft();
             t.page.page = MFD_PAGE_SITUATION;
         },
         false},
        {"the panel images made anew", [](MfdRepaint&) { vcp_PanelCacheClear(); }, false},
        {"a new flight",
         [](MfdRepaint& t) {
             life_End(LIFE_FLIGHT);
             life_Begin(LIFE_FLIGHT);
             // The textures went with the last flight's models; the new
             // flight's level load registers its panel images again.
             t.Textures();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Plain();
        Repainted();
        ASSERT_FALSE(Repainted());
        c.change(*this);
        // A cleared cache first restores the backgrounds, then repaints all.
        if (vcp_Flight.vcp_BackgroundsPending) vcp_InstrumentsDraw();
        EXPECT_TRUE(Repainted());
        if (c.always) EXPECT_TRUE(Repainted());
    }
}

}  // namespace
