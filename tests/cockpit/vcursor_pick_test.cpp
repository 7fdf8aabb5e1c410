// Picking the virtual cockpit's panels: the eye ray through the cursor, the
// panel test with its edges, the first panel of the chain winning, the
// signed hit map, the pick against the drawn corners, and the cursor's
// per-tick and per-frame updates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cockpit/vcursor.h"
#include "cockpit/vcursor_fixture.h"
#include "display/dsurf.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "display/project.h"
#include "display/vid.h"
#include "fixtures/heaps.h"
#include "fixtures/workdir.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/view.h"
#include "input/mouse.h"
#include "base/runner.h"
#include "sim/obj.h"
#include "fixtures/scoped.h"

namespace {

// A square panel of `side` metres, `texels` across, facing the eye at
// distance z, every texel naming label `fill`.
struct TestPanel {
    // The panel record the picker reads. Its hitMap and labels point into this object's own
    // vectors, so the object must outlive any chain that links the panel.
    VcursorPanel panel{};
    // The signed hit map, one byte per texel, each byte being the index of a label.
    std::vector<int8_t> map;
    std::vector<VcursorLabel> labels;
    // Corners run top-left, top-right, bottom-left, bottom-right at depth z. The u axis is +x and
    // the v axis −y, each scaled by 1/side, so corner 0 is texel (0, 0) and corner 3 is (texels,
    // texels). The normal −z faces the eye at the origin.
    TestPanel(int32_t number, float side, float z, int32_t texels, int8_t fill, int32_t firstId) {
        const float h = side / 2;
        panel.number = number;
        const float corners[4][3] = {{-h, h, z}, {h, h, z}, {-h, -h, z}, {h, -h, z}};
        memcpy(panel.corners, corners, sizeof corners);
        const float u[3] = {1 / side, 0, 0}, v[3] = {0, -1 / side, 0}, n[3] = {0, 0, -1};
        memcpy(panel.uAxis, u, sizeof u);
        memcpy(panel.vAxis, v, sizeof v);
        memcpy(panel.normal, n, sizeof n);
        panel.width = panel.height = texels;
        map.assign((size_t)(texels * texels), fill);
        // Three labels, the last with no text. Map byte 2 names it and labelCount of 3 counts it,
        // yet the tests find that it picks nothing.
        labels = {{"FIRST", firstId}, {"SECOND", firstId + 1}, {nullptr, firstId + 2}};
        panel.hitMap = map.data();
        panel.labels = labels.data();
        panel.labelCount = (int32_t)labels.size();
    }
    // The map is row-major with width bytes per row, so texel (u, v) is byte v × width + u.
    void Set(int32_t u, int32_t v, int8_t index) { map[(size_t)(v * panel.width + u)] = index; }
};

class VcursorPick : public ::testing::Test {
protected:
    // The 8-bit 320 × 240 screen that the fixture draws the view on.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 240, 0);
    ObjectRecord player{};
    // Each ScopedValue keeps a global the fixture changes and gives it back when the test ends.
    const ScopedValue<_DRAW_SURFACE> keepScreen{otw_Process.otw_State.screen};
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    const ScopedValue<ViewState> keepView{view_State};
    void SetUp() override {
        draw_InitSurfaceDesc(&otw_Process.otw_State.screen, pixels.data(), 320, 240, 1);  // focal 256, centre (160, 120)
        draw_SelectSurface(&otw_Process.otw_State.screen);
        // Level attitude: the test panels at positive z lie straight ahead and project about the
        // screen centre.
        Look({0, 0, 0});
        // The camera at the aircraft, as a cockpit eye without a cockpit
        // model puts it.
        player.position = {0x1000000, 0x200000, 0x3000000};
        view_State.position = player.position;
        net_Process.client.Client_PlayerObject = &player;
        view_Process.ViewFlags = VIEW_OPT_VCURSOR;
        ViewNearDistance = 1;
    }
    void TearDown() override {
        // The pick's inputs and outputs are globals, so they are put back by hand. Item −1 is the
        // value for no label.
        vcursor_PanelSet = nullptr;
        net_Process.client.Client_PlayerObject = nullptr;
        view_Process.ViewFlags = 0;
        input_ClientLevel.vcursor.vcursor_X = input_ClientLevel.vcursor.vcursor_Y = 0;
        input_ClientLevel.vcursor.vcursor_Item = -1;
    }
    // The aircraft and the camera share the attitude, as in the cockpit.
    void Look(FixAngles a) {
        player.angles = a;
        view_State.angles = a;
        // Aircraft and camera turn together, so the pick and vcursor_ProjectPanelC work from one
        // attitude.
        fix_SinCosAngles(-a.heading, -a.pitch, -a.roll, &view_State.viewMatrix);
    }
    static std::string Pick(int32_t x, int32_t y) {
        input_ClientLevel.vcursor.vcursor_X = x;
        input_ClientLevel.vcursor.vcursor_Y = y;
        // The pick works from the cursor position just set, not from the mouse. A null result
        // becomes "-" so the tests compare plain strings.
        const VcursorLabel* l = vcursor_PanelPick();
        return l ? l->text : "-";
    }
};

// Panel A: 1 m at 2 m, 4 x 4 texels: u = 0 at x 96 and 4 at x 224, v = 0
// at y 56 and 4 at y 184.
TEST_F(VcursorPick, FarEdgeIsOnThePanelButPicksNothingSoTheNextPanelGetsIt) {
    // A's texels are 32 pixels across (128 pixels over 4 texels). B is 4 m wide at 4 m, so it
    // spans x 32 to 288 and y −8 to 248, covering every point A misses here. It is only linked in
    // at the end.
    TestPanel a(7, 1.0f, 2.0f, 4, 0, 10), b(8, 4.0f, 4.0f, 8, 1, 20);
    vcursor_PanelSet = &a.panel;
    // The screen centre is 64 pixels in from A's corner on both axes, and 64 / 32 gives texel (2,
    // 2).
    EXPECT_EQ(Pick(160, 120), "FIRST");
    EXPECT_EQ(input_Process.vcursor.vcursor_PanelNumber, 7);
    EXPECT_EQ(input_Process.vcursor.vcursor_PanelU, 2);
    EXPECT_EQ(input_Process.vcursor.vcursor_PanelV, 2);
    EXPECT_EQ(Pick(96, 56), "FIRST");  // the near corner
    EXPECT_EQ(input_Process.vcursor.vcursor_PanelU, 0);
    EXPECT_EQ(input_Process.vcursor.vcursor_PanelV, 0);
    // (224, 120) is u = 4 and (160, 184) is v = 4: both lie on the far edges but past the last
    // texel, 3. (80, 120) and (160, 40) lie half a texel outside the near edges.
    for (auto [x, y] : {std::pair{224, 120}, {160, 184}, {80, 120}, {160, 40}}) {
        EXPECT_EQ(Pick(x, y), "-") << x << " " << y;
        // A miss writes −1 into the panel number and into both texel coordinates.
        EXPECT_EQ(input_Process.vcursor.vcursor_PanelNumber, -1);
        EXPECT_EQ(input_Process.vcursor.vcursor_PanelU, -1);
        EXPECT_EQ(input_Process.vcursor.vcursor_PanelV, -1);
    }
    // Linking B after A shows that a point on A's far edge lets the search go on rather than
    // stopping it.
    a.panel.next = &b.panel;
    EXPECT_EQ(Pick(224, 120), "SECOND");  // u = 4 on A: on to B
    EXPECT_EQ(input_Process.vcursor.vcursor_PanelNumber, 8);
}

TEST_F(VcursorPick, FirstPanelOfTheChainWins) {
    // B is nearer, at 1.5 m against 2 m, and also covers the centre, so only the chain order
    // decides.
    TestPanel a(7, 1.0f, 2.0f, 4, 0, 10), b(8, 1.0f, 1.5f, 4, 1, 20);
    a.panel.next = &b.panel;
    vcursor_PanelSet = &a.panel;
    EXPECT_EQ(Pick(160, 120), "FIRST");  // though B is nearer
    // Clearing A's link keeps the reversed chain B, A from forming a cycle.
    b.panel.next = &a.panel;
    a.panel.next = nullptr;
    vcursor_PanelSet = &b.panel;
    EXPECT_EQ(Pick(160, 120), "SECOND");
}

TEST_F(VcursorPick, MapBytesNamingNoLabelPickNothing) {
    TestPanel a(7, 1.0f, 2.0f, 4, 0, 10);
    vcursor_PanelSet = &a.panel;
    // Each case writes one byte at the centre texel (2, 2). Bytes 0 and 1 name the two texts, 2
    // names the label with no text, 3 and 127 lie past the three labels, and −1 and −128 are
    // negative.
    struct Case {
        int8_t index;
        const char* picked;
    } cases[] = {{0, "FIRST"}, {1, "SECOND"}, {-1, "-"}, {-128, "-"}, {2, "-"}, {3, "-"}, {127, "-"}};
    for (const Case& c : cases) {
        a.Set(2, 2, c.index);
        EXPECT_EQ(Pick(160, 120), c.picked) << (int)c.index;
        // vcursor_PanelAt agrees with the pick: it is non-null exactly where the pick finds text.
        EXPECT_EQ(vcursor_PanelAt(&a.panel, 2, 2) != nullptr, c.picked[0] != '-');
    }
    // Texels out of range (u = 4 is past the width, v = −1 is negative) and a null panel all give
    // null.
    EXPECT_EQ(vcursor_PanelAt(&a.panel, 4, 0), nullptr);
    EXPECT_EQ(vcursor_PanelAt(&a.panel, 0, -1), nullptr);
    EXPECT_EQ(vcursor_PanelAt(nullptr, 0, 0), nullptr);
}

TEST_F(VcursorPick, PanelsBehindOrEdgeOnAreNotHit) {
    // The behind panel sits at z = −2. edgeOn keeps A's place, but its normal is turned to +x,
    // square to the centre ray.
    TestPanel behind(7, 1.0f, -2.0f, 4, 0, 10), edgeOn(8, 1.0f, 2.0f, 4, 0, 20);
    const float side[3] = {1, 0, 0};
    memcpy(edgeOn.panel.normal, side, sizeof side);
    vcursor_PanelSet = &behind.panel;
    EXPECT_EQ(Pick(160, 120), "-");
    // Traced backwards, the ray through (100, 60) meets z = −2 about 0.47 m off centre on both
    // axes. That is inside the 0.5 m half side, so only the ray's direction keeps it from a hit.
    EXPECT_EQ(Pick(100, 60), "-");
    vcursor_PanelSet = &edgeOn.panel;
    EXPECT_EQ(Pick(160, 120), "-");  // the ray runs along the panel's plane
}

TEST_F(VcursorPick, PickMeetsTheProjectedCornersInAnyAttitude) {
    // With 16 texels, a quarter of the way in is texel 4, leaving room for rounding.
    TestPanel a(7, 1.0f, 2.0f, 16, 0, 10);
    vcursor_PanelSet = &a.panel;
    // The attitudes run from level up to one with heading, pitch and roll all set. Look turns the
    // aircraft and the camera together.
    const FixAngles attitudes[] = {{0, 0, 0}, {0x800000, 0, 0}, {0x300000, 0x120000, 0}, {0x1A00000, 0x1F00000, 0x500000}};
    for (const FixAngles& at : attitudes) {
        Look(at);
        FixScreenPoint c[4];
        vcursor_ProjectPanelC(&a.panel, c);
        // Corner 0 is texel (0, 0), corner 3 (16, 16): a point a quarter of
        // the way in from each picks the texel a quarter of the way in.
        const int32_t x = (3 * c[0].x + c[3].x) / 4 / 128, y = (3 * c[0].y + c[3].y) / 4 / 128;
        ASSERT_EQ(Pick(x, y), "FIRST") << at.heading << " " << at.pitch << " " << at.roll;
        // The one-texel tolerance allows for the point being cut to whole pixels.
        EXPECT_NEAR(input_Process.vcursor.vcursor_PanelU, 4, 1);
        EXPECT_NEAR(input_Process.vcursor.vcursor_PanelV, 4, 1);
    }
}

// Adds a loaded cursor to the picking fixture. The base case is mouse scale 1, full screen and no
// 3D card.
class VcursorUpdate : public VcursorPick {
protected:
    TestWorkDir work;
    const ScopedValue<int32_t> keepWindowed{vid_Process.vid_State.windowed};
    const ScopedValue<int32_t> keepCard{hw3d_Process.hw3d_Active};
    void SetUp() override {
        VcursorPick::SetUp();
        test_CursorFilesEnter(work, "krx_vcursor_pick", 8, 8, 9, 5, 3);
        const char* names[3] = {"A.PCX", "B.PCX", "C.PCX"};
        ASSERT_EQ(vcursor_Load(names), 0);
        otw_Process.otw_MouseScaleX = otw_Process.otw_MouseScaleY = 1.0f;
        vid_Process.vid_State.windowed = 0;
        hw3d_Process.hw3d_Active = 0;
    }
    void TearDown() override {
        // The cursor is freed so the next load starts empty, and the mouse is zeroed before the
        // base TearDown.
        vcursor_Free();
        input_Process.mouse.app_MouseState.x = input_Process.mouse.app_MouseState.y = 0;
        VcursorPick::TearDown();
    }
    static void Mouse(int32_t x, int32_t y) {
        input_Process.mouse.app_MouseState.x = x;
        input_Process.mouse.app_MouseState.y = y;
    }
};

TEST_F(VcursorUpdate, CursorMovesOncePerTick) {
    // An update moves the cursor only when the tick count differs from the one in vcursor_Ticks.
    runner_Process.app_TickCount = 500;
    Mouse(50, 60);
    vcursor_FrameUpdate();
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_X, 50);
    Mouse(70, 80);
    // Five more frames in tick 500 leave the cursor where the first update put it, even though the
    // mouse has moved.
    for (int32_t frame = 0; frame < 5; frame++) vcursor_FrameUpdate();
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_X, 50);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Ticks, 500);
    runner_Process.app_TickCount = 501;
    vcursor_FrameUpdate();
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_X, 70);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Y, 80);
}

TEST_F(VcursorUpdate, LeavingTheCursorViewHidesItAndRestoresTheSystemCursor) {
    // Only a window without a 3D card shows the system cursor again once the cursor view is left.
    struct Case {
        int32_t windowed, card, systemVisible;
    } cases[] = {{1, 0, 1}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // Each update gets a fresh tick so that it is not skipped as a second update in the same tick.
    uint32_t tick = 600;
    for (const Case& c : cases) {
        vid_Process.vid_State.windowed = c.windowed;
        hw3d_Process.hw3d_Active = c.card;
        // Each case starts with the opposite visibility, so the check proves the update set it.
        input_Process.mouse.app_MouseTrack.cursorVisible = !c.systemVisible;
        view_Process.ViewFlags = VIEW_OPT_VCURSOR;
        runner_Process.app_TickCount = ++tick;
        vcursor_FrameUpdate();
        EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Enabled, 1);
        // The cockpit view family without VIEW_OPT_VCURSOR turns the cursor off and sets image 2.
        view_Process.ViewFlags = VIEW_OPT_COCKPIT_FAMILY;
        runner_Process.app_TickCount = ++tick;
        vcursor_FrameUpdate();
        EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Enabled, 0);
        EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Image, 2);
        EXPECT_EQ(input_Process.mouse.app_MouseTrack.cursorVisible, c.systemVisible) << c.windowed << " " << c.card;
        // The frame's update does the same.
        input_Process.mouse.app_MouseTrack.cursorVisible = !c.systemVisible;
        vcursor_ImageSet(0);
        // With the cursor off, the hit update puts image 2 back over the image 0 just set, and
        // sets the system cursor's visibility the same way.
        vcursor_PanelHitUpdate();
        EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Image, 2);
        EXPECT_EQ(input_Process.mouse.app_MouseTrack.cursorVisible, c.systemVisible);
    }
}

TEST_F(VcursorUpdate, FrameUpdatePicksTheLabelAndItsImage) {
    TestPanel a(7, 1.0f, 2.0f, 4, 0, 10);
    // Texel (0, 0) names SECOND, id 11. Every other texel keeps FIRST, id 10.
    a.Set(0, 0, 1);
    vcursor_PanelSet = &a.panel;
    input_Process.mouse.app_MouseTrack.cursorVisible = 0;
    // vcursor_PanelHitUpdate takes the cursor from the mouse, and (160, 120) is texel (2, 2).
    Mouse(160, 120);
    vcursor_PanelHitUpdate();
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Item, 10);
    EXPECT_STREQ(input_ClientLevel.vcursor.vcursor_Label, "FIRST");
    // Over a label the image is 1. Off every label it is 0, with item −1 and an empty label.
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Image, 1);
    EXPECT_EQ(vcursor_PanelPickId(), 10);
    // (96, 56) is A's near corner, texel (0, 0).
    Mouse(96, 56);
    vcursor_PanelHitUpdate();
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Item, 11);
    EXPECT_STREQ(input_ClientLevel.vcursor.vcursor_Label, "SECOND");
    // (20, 20) lies off A, and there is no other panel.
    Mouse(20, 20);
    vcursor_PanelHitUpdate();
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Item, -1);
    EXPECT_STREQ(input_ClientLevel.vcursor.vcursor_Label, "");
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Image, 0);
    EXPECT_EQ(vcursor_PanelPickId(), -1);
}

// While the eye glides between cockpit views the cursor over a label picks
// nothing; once the eye is at rest it picks the label again.
TEST_F(VcursorUpdate, AGlideBetweenCockpitViewsPicksNothing) {
    TestPanel a(7, 1.0f, 2.0f, 4, 0, 10);
    a.Set(0, 0, 1);
    vcursor_PanelSet = &a.panel;
    input_Process.mouse.app_MouseTrack.cursorVisible = 0;
    Mouse(160, 120);
    vcursor_PanelHitUpdate();
    ASSERT_EQ(input_ClientLevel.vcursor.vcursor_Item, 10);
    // While this flag is set, the update clears the item, the label, the panel number and the
    // image, though the cursor has not moved.
    view_Process.view_Words.cockpitToCockpit = 1;
    vcursor_PanelHitUpdate();
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Item, -1);
    EXPECT_STREQ(input_ClientLevel.vcursor.vcursor_Label, "");
    EXPECT_EQ(input_Process.vcursor.vcursor_PanelNumber, -1);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Image, 0);
    // Clearing the flag picks the same label again without any cursor move.
    view_Process.view_Words.cockpitToCockpit = 0;
    vcursor_PanelHitUpdate();
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Item, 10);
}

}  // namespace
