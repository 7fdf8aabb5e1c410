// Cockpit panels: the redraw scheduler, the panel target and the hooks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cockpit/avion.h"
#include "cockpit/avion_gauge.h"
#include "cockpit/avionkrx.h"
#include "cockpit/hud_draw.h"
#include "cockpit/mfd.h"
#include "cockpit/vcp.h"
#include "display/dsurf.h"
#include "display/pal.h"
#include "display/rast.h"
#include "display/vid.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/frame_hooks.h"
#include "render/view.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/pak.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

// Heading word of the view for a heading in 512 steps a turn.
int32_t Heading(int32_t steps) { return steps << 16; }

// Fixture for the instrument redraw scheduler. SetUp makes the local player the viewed object with
// view flags 4 and heading 0, which is a state where the scheduler runs. It then loads the art and
// sets up the cockpit, and runs one draw to use up the background reload. Last, it zeroes the
// budget, phase and MFD alternator, so each test starts one step before the full repaint.
class Scheduler : public ::testing::Test {
protected:
    // Each ScopedValue holds a value that the tests change. The panel-target test reads the saved
    // surface back through Saved().
    const ScopedValue<ObjectRecord*> keepViewed{view_Process.ViewedObject};
    const ScopedValue<ObjectRecord*> keepPlayer{net_Process.client.Client_PlayerObject};
    const ScopedValue<uint32_t> keepFlags{view_Process.ViewFlags};
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    ObjectRecord player{};

    void SetUp() override {
        // The scheduler acts only when the viewed object is the client's player. Another object's
        // view leaves every group dirty.
        view_Process.ViewedObject = net_Process.client.Client_PlayerObject = &player;
        view_Process.ViewFlags = 4;
        view_Process.view_Words.cockpitToCockpit = 0;
        // Heading 0 lies in the forward band, steps 0 to 40, where the panels are drawn.
        view_State.angles.heading = 0;
        // The gauges as a fresh cockpit load leaves them: nothing drawn yet.
        avion_gauge_Process.avion_GaugeDrawn = AvionGaugeSample{};
        pak_TextureTableReset();  // no panel pictures loaded
        vcp_PanelArtLoad();
        // Setup marks the backgrounds pending, so the draw that follows only reloads them and arms
        // the full repaint.
        vcp_CockpitSetup();  // runs the background reload
        vcp_InstrumentsDraw();  // the full repaint
        // With the alternator at 0, the right MFD is the first one repainted when both are dirty.
        vcp_Flight.vcp_FrameBudget = vcp_Process.vcp_FramePhase = vcp_Flight.vcp_MfdAlternator = 0;
    }
    void TearDown() override {
        // Emptying the panel cache stops a picture found in one test from serving the next one.
        vcp_PanelCacheClear();
    }
    // This sets every byte to 1. It marks each group only while each flag is one byte wide, which
    // the per-group checks for 1 confirm.
    static void AllDirty() { memset(vcp_Process.vcp_DirtyFlags, 1, sizeof vcp_Process.vcp_DirtyFlags); }
};

// After an art load, the first run only reloads the backgrounds and arms the full repaint, with
// every dirty flag left set. The second run does the repaint: it clears the fifteen listed groups
// and marks the panel dirty.
TEST_F(Scheduler, FirstRunAfterArtLoadOnlyReloadsBackgroundsThenRepaintsAll) {
    vcp_PanelArtLoad();
    AllDirty();
    vcp_InstrumentsDraw();
    EXPECT_EQ(vcp_Flight.vcp_BackgroundsPending, 0);
    EXPECT_EQ(vcp_Process.vcp_FullRepaintPending, 1);
    for (int32_t g = 0; g < VCP_GROUPS; g++) EXPECT_EQ(vcp_Process.vcp_DirtyFlags[g], 1) << g;
    vcp_InstrumentsDraw();
    EXPECT_EQ(vcp_Process.vcp_FullRepaintPending, 0);
    // These are the groups checked after the repaint. Groups beyond these are not checked.
    const int32_t repainted[] = {VCP_GROUP_ODOMETER, VCP_GROUP_MFD_LEFT, VCP_GROUP_ATTITUDE, VCP_GROUP_AIRSPEED,
                                 VCP_GROUP_ALTIMETER, VCP_GROUP_AOA, VCP_GROUP_VVI, VCP_GROUP_MFD_RIGHT,
                                 VCP_GROUP_HEADING, VCP_GROUP_NOZZLE, VCP_GROUP_RPM, VCP_GROUP_TEMPERATURE,
                                 VCP_GROUP_STICK, VCP_GROUP_THREAT, VCP_GROUP_GEAR};
    for (int32_t g : repainted) EXPECT_EQ(vcp_Process.vcp_DirtyFlags[g], 0) << g;
    EXPECT_EQ(vcp_Flight.vcp_PanelDirty, 1);
}

// Each run clears exactly one of the two dirty MFD flags, and the side alternates. The test
// records 3 for left and 5 for right, so the order begins with the right MFD.
TEST_F(Scheduler, BothMfdsDirtyAlternate) {
    std::vector<int32_t> order;
    for (int32_t run = 0; run < 6; run++) {
        vcp_Process.vcp_DirtyFlags[VCP_GROUP_MFD_LEFT] = vcp_Process.vcp_DirtyFlags[VCP_GROUP_MFD_RIGHT] = 1;
        vcp_InstrumentsDraw();
        const bool left = !vcp_Process.vcp_DirtyFlags[VCP_GROUP_MFD_LEFT], right = !vcp_Process.vcp_DirtyFlags[VCP_GROUP_MFD_RIGHT];
        ASSERT_NE(left, right) << "exactly one MFD per run, run " << run;
        order.push_back(left ? 3 : 5);
    }
    EXPECT_EQ(order, (std::vector<int32_t>{5, 3, 5, 3, 5, 3}));
}

// Headings are 512 steps to a turn. Steps 0 to 40 and 400 to 511 run the scheduler, and 41 to 399
// skip it. Within the running band, only 401 to 507 also repaint the heading group: 400 and 508 do
// not.
TEST_F(Scheduler, HeadingAwayFromThePanelsSkipsEverything) {
    struct Case {
        int32_t steps;
        bool runs;
        bool view6;
    } cases[] = {{0, true, false},    {40, true, false},   {41, false, false}, {200, false, false},
                 {399, false, false}, {400, true, false},  {401, true, true},  {507, true, true},
                 {508, true, false},  {511, true, false}};
    for (const Case& c : cases) {
        AllDirty();
        // Budget and phase are reset for each case, so a nonzero phase can only come from this
        // case's run.
        vcp_Flight.vcp_FrameBudget = vcp_Process.vcp_FramePhase = 0;
        view_State.angles.heading = Heading(c.steps);
        vcp_InstrumentsDraw();
        EXPECT_EQ(vcp_Process.vcp_DirtyFlags[VCP_GROUP_ALTIMETER] == 0, c.runs) << c.steps;
        EXPECT_EQ(vcp_Process.vcp_FramePhase != 0, c.runs) << c.steps;
        EXPECT_EQ(vcp_Process.vcp_DirtyFlags[VCP_GROUP_HEADING] == 0, c.view6) << c.steps;
    }
    // The sign bits above the 25-bit angle do not matter.
    AllDirty();
    // Step 450 shifted by 16 gives 0x01C20000, inside 25 bits. ORing in 0xFE000000 sets the bits
    // above, and the heading group is still repainted as for step 450.
    view_State.angles.heading = (int32_t)0xFE000000 | Heading(450);
    vcp_InstrumentsDraw();
    EXPECT_EQ(vcp_Process.vcp_DirtyFlags[VCP_GROUP_HEADING], 0);
}

// Another object's view skips the scheduler. So does the player's own view with view flags 0,
// unless the cockpit-to-cockpit word is set.
TEST_F(Scheduler, RunsOnlyForTheViewedPlayerOrWhenPending) {
    ObjectRecord other{};
    AllDirty();
    view_Process.ViewedObject = &other;
    vcp_InstrumentsDraw();
    EXPECT_EQ(vcp_Process.vcp_DirtyFlags[VCP_GROUP_ALTIMETER], 1);
    view_Process.ViewedObject = net_Process.client.Client_PlayerObject;
    view_Process.ViewFlags = 0;
    vcp_InstrumentsDraw();
    EXPECT_EQ(vcp_Process.vcp_DirtyFlags[VCP_GROUP_ALTIMETER], 1);
    view_Process.view_Words.cockpitToCockpit = 1;
    vcp_InstrumentsDraw();
    EXPECT_EQ(vcp_Process.vcp_DirtyFlags[VCP_GROUP_ALTIMETER], 0);
    // The fixture does not keep the view words, so the test puts this one back itself.
    view_Process.view_Words.cockpitToCockpit = 0;
}

TEST_F(Scheduler, AnIdleRunDefersTheNextAttitudeRepaint) {
    // A run that repaints nothing with the phase set carries a budget of 1:
    // the next run skips the attitude group and clears budget and phase.
    // In the heading view the change detector marks no MFD or threat group.
    frame_hooks_Flight.vcp_CockpitPanel = 6;
    // With no flag set, the run repaints nothing and leaves a budget of 1.
    memset(vcp_Process.vcp_DirtyFlags, 0, sizeof vcp_Process.vcp_DirtyFlags);
    vcp_InstrumentsDraw();
    EXPECT_EQ(vcp_Flight.vcp_FrameBudget, 1);
    std::vector<int32_t> attitude, threat;
    for (int32_t run = 0; run < 3; run++) {
        vcp_Process.vcp_DirtyFlags[VCP_GROUP_ATTITUDE] = vcp_Process.vcp_DirtyFlags[VCP_GROUP_THREAT] = 1;
        vcp_InstrumentsDraw();
        attitude.push_back(vcp_Process.vcp_DirtyFlags[VCP_GROUP_ATTITUDE] == 0);
        EXPECT_EQ(vcp_Process.vcp_DirtyFlags[VCP_GROUP_THREAT], 1) << "the threat group stays set";
    }
    // The first run after the idle one skips the attitude group (0). The next two runs repaint it
    // (1, 1) because the budget has been cleared.
    EXPECT_EQ(attitude, (std::vector<int32_t>{0, 1, 1}));
}

// A positive step lowers the zoom and a negative one raises it, each clamped to the range from
// MFD_ZOOM_MIN to MFD_ZOOM_MAX. For example, 200000 - 4096 = 195904. The cases with step
// ±0x7FFFFFFF and 0x80000000 would leave 32 bits, and they must still end at a bound.
TEST(MapZoom, StopsAtBothBounds) {
    struct Case {
        int32_t start, step, want;
    } cases[] = {{MFD_ZOOM_MIN, 4096, MFD_ZOOM_MIN},          {MFD_ZOOM_MIN + 100, 4096, MFD_ZOOM_MIN},
                 {MFD_ZOOM_MAX, -4096, MFD_ZOOM_MAX},         {MFD_ZOOM_MAX - 100, -4096, MFD_ZOOM_MAX},
                 {100000, -0x7FFFFFFF, MFD_ZOOM_MAX},         {100000, (int32_t)0x80000000, MFD_ZOOM_MAX},
                 {100000, 0x7FFFFFFF, MFD_ZOOM_MIN},          {200000, 4096, 195904}};
    for (const Case& c : cases) {
        mfd_MapZoom = c.start;
        mfd_MapZoomAdjust(c.step);
        EXPECT_EQ(mfd_MapZoom, c.want) << c.start << " " << c.step;
    }
    // The panels' pictures come from the texture table: none loaded here.
    pak_TextureTableReset();
    // Cockpit setup puts the zoom back to the minimum even when no panel picture can be found.
    vcp_CockpitSetup();
    EXPECT_EQ(mfd_MapZoom, MFD_ZOOM_MIN);
}

// For each value and length, only the first n bytes change. The bytes from n to 80 keep their
// 0xEE. Lengths 37 and 3 exercise a tail shorter than a block, and 0 writes nothing.
TEST(FillDwords, FillsWholeBlocksAndTheTail) {
    // Four bytes apart, and one colour in all four (the panels' clears).
    for (uint32_t value : {0x44332211u, 0x5A5A5A5Au})
        for (size_t n : {size_t(0), size_t(32), size_t(64), size_t(37), size_t(3)}) {
            std::vector<uint8_t> buffer(80, 0xEE);
            mem_FillDwords(buffer.data(), value, n);
            // Byte i holds byte (i & 3) of the value. For 0x44332211 at i = 5, that is 0x22.
            for (size_t i = 0; i < n; i++) ASSERT_EQ(buffer[i], (uint8_t)(value >> (8 * (i & 3)))) << n << " " << i;
            for (size_t i = n; i < buffer.size(); i++) ASSERT_EQ(buffer[i], 0xEE) << n << " " << i;
        }
}

// Fixture with two texture-table entries, a day image and a night image under separate keys, each
// 128 bytes to a row. The panel cache is emptied so lookups start from the table.
class PanelTarget : public ::testing::Test {
protected:
    uint8_t day[128 * 129] = {}, night[128 * 129] = {};
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    void SetUp() override {
        pak_TextureTableReset();
        world_Flight.pak.pak_Textures.count = 2;
        PakTextureEntry* e = world_Flight.pak.pak_Textures.entries;
        // Zeroing the entries leaves every field except the key and image at 0. It also means
        // strncpy with size minus one always leaves a terminator.
        memset(e, 0, 2 * sizeof *e);
        strncpy(e[0].key, "krxvrtc:krxg04.pcx", sizeof e[0].key - 1);
        e[0].image = day;
        strncpy(e[1].key, "KRXVRTCN:KRXG04N.PCX", sizeof e[1].key - 1);
        e[1].image = night;
        vcp_PanelCacheClear();
    }
    void TearDown() override {
        // The table and cache are emptied so later tests cannot reach the entries that point at
        // this fixture's arrays.
        world_Flight.pak.pak_Textures.count = 0;
        vcp_Flight.vcp_NightByte = 0;
        vcp_PanelCacheClear();
    }
};

// Panel 4 is drawn into the night image only when the night byte is set. Selecting the target
// points the current surface at that image as 8-bit pixels, 128 wide, and raises the panel-target
// flag. Popping puts the saved surface back and lowers the flag.
TEST_F(PanelTarget, NightBytePicksTheNightSet) {
    for (uint8_t night : {0, 1}) {
        // The cache is emptied on each pass, so the night pass selects from the table and not from
        // what the day pass found.
        vcp_PanelCacheClear();
        vcp_Flight.vcp_NightByte = night;
        frame_hooks_Flight.vcp_CockpitPanel = 4;
        vcp_DrawStatePush();
        ASSERT_EQ(vcp_PanelTargetSelect(), 0);
        EXPECT_EQ(vcp_Process.vcp_CurrentPixels, night ? this->night : day);
        EXPECT_EQ(dsurf_Process.draw_CurrentSurface.base, vcp_Process.vcp_CurrentPixels);
        EXPECT_EQ(dsurf_Process.draw_CurrentSurface.bytesPerRow, 128);
        EXPECT_EQ(dsurf_Process.draw_CurrentSurface.bitsPerPixel, 8);
        EXPECT_EQ(dsurf_Process.draw_CurrentSurface.clipX2, 128);
        EXPECT_EQ(vcp_Flight.vcp_PanelTarget, 1);
        // S = image width over the screen rect's width, in 16.16.
        EXPECT_EQ(vcp_Process.vcp_DisplayScale[0], (128 << 16) / 319);
        vcp_DrawStatePop();
        EXPECT_EQ(dsurf_Process.draw_CurrentSurface.base, keepSurface.Saved().base);
        EXPECT_EQ(vcp_Flight.vcp_PanelTarget, 0);
    }
}

// Panels 14, 0 and 25 all return a negative result. For 14, the surface base is unchanged and no
// pixels are made current.
TEST_F(PanelTarget, MissingImageLeavesTheSurfaceAlone) {
    frame_hooks_Flight.vcp_CockpitPanel = 14;  // no such texture in the table
    const _DRAW_SURFACE before = dsurf_Process.draw_CurrentSurface;
    EXPECT_LT(vcp_PanelTargetSelect(), 0);
    EXPECT_EQ(dsurf_Process.draw_CurrentSurface.base, before.base);
    EXPECT_EQ(vcp_Process.vcp_CurrentPixels, nullptr);
    frame_hooks_Flight.vcp_CockpitPanel = 0;
    EXPECT_LT(vcp_PanelTargetSelect(), 0);
    frame_hooks_Flight.vcp_CockpitPanel = 25;
    EXPECT_LT(vcp_PanelTargetSelect(), 0);
}

// The HUD panel's clear: the panel image is the target only while it runs,
// and the HUD's drawing word is cleared.
TEST_F(PanelTarget, HudPanelClearPutsTheDrawingStateBack) {
    // This 256 by 256 image is the HUD panel's picture, added as a third table entry.
    uint8_t lant[256 * 256] = {};
    PakTextureEntry* e = world_Flight.pak.pak_Textures.entries;
    // Raising the count to 3 lets the lookup reach the added entry. TearDown puts the count back
    // to 0.
    world_Flight.pak.pak_Textures.count = 3;
    memset(&e[2], 0, sizeof e[2]);
    strncpy(e[2].key, "KRXVRTC:KRX_LANT.PCX", sizeof e[2].key - 1);
    e[2].image = lant;
    hud_frame_Flight.HudDrawing = 1;
    const _DRAW_SURFACE before = dsurf_Process.draw_CurrentSurface;
    vcp_HudPanelClear();
    EXPECT_EQ(hud_frame_Flight.HudDrawing, 0);
    EXPECT_EQ(vcp_Process.vcp_CurrentPixels, lant);
    EXPECT_EQ(vcp_Flight.vcp_PanelTarget, 0);
    EXPECT_EQ(dsurf_Process.draw_CurrentSurface.base, before.base);
    EXPECT_EQ(dsurf_Process.draw_CurrentSurface.width, before.width);
}

// Record<N> stores its argument plus one in slot N, so 0 means no call was made. A call with
// argument 41 leaves 42.
int32_t g_calls[11];
template <int N>
int32_t Record(intptr_t argument) {
    g_calls[N] = (int32_t)argument + 1;
    return 0;
}

// An MFD panel before a page is cleared whole to the screen colour: neither
// the art nor what a page drew before shows through.
TEST(MfdRestore, PanelClearedWholeToTheScreenColour) {
    // Static storage keeps the two 64 KiB buffers off the stack.
    static uint8_t art[256 * 256], panel[256 * 256];
    memset(art, 0x40, sizeof art);
    const ScopedValue keepSurface(dsurf_Process.draw_CurrentSurface);
    // The cleanup lambda releases the avionic assets, empties the table and cache, and resets the
    // panel number.
    const ScopeExit release([] {
        avionkrx_ReleaseAvionicAssets();
        world_Flight.pak.pak_Textures.count = 0;
        vcp_PanelCacheClear();
        frame_hooks_Flight.vcp_CockpitPanel = 0;
    });
    pak_TextureTableReset();
    world_Flight.pak.pak_Textures.count = 1;
    PakTextureEntry& e = world_Flight.pak.pak_Textures.entries[0];
    memset(&e, 0, sizeof e);
    strncpy(e.key, "krxvrtc:krxg03.pcx", sizeof e.key - 1);
    e.image = art;
    e.width = e.height = 256;
    vcp_PanelCacheClear();
    avionkrx_ReleaseAvionicAssets();  // the background buffers are built anew
    frame_hooks_Flight.vcp_CockpitPanel = 3;
    vcp_DrawStatePush();
    ASSERT_EQ(vcp_PanelTargetSelect(), 0);
    // Draw on the art's copy in the panel cache as a page would.
    memcpy(panel, art, sizeof panel);
    // Both the current pixels and the surface base point at the copy, so the restore works on it.
    vcp_Process.vcp_CurrentPixels = dsurf_Process.draw_CurrentSurface.base = panel;
    // These writes stand in for a page's drawing: rows 0 to 2 and row 128 of the 256-byte rows
    // become 0x77.
    memset(panel, 0x77, 256 * 3);
    memset(panel + 128 * 256, 0x77, 256);
    avionkrx_RestoreLoresBackgrounds();
    EXPECT_EQ(AVIONKRX_MFD_SCREEN, 0x1B);
    size_t other = 0;
    // Any byte still holding 0x40 from the art or 0x77 from the page would be counted here.
    for (uint8_t b : panel) other += b != AVIONKRX_MFD_SCREEN;
    EXPECT_EQ(other, 0u);
    vcp_DrawStatePop();
}

// These hold the last coordinates passed to the mark hook.
int32_t g_markX, g_markY;
void RecordMark(int32_t x, int32_t y) {
    g_markX = x;
    g_markY = y;
}

// With every slot null, each wrapper returns without calling anything. With the slots bound, the
// reset wrapper reaches the setup slot. Each wrapper passes argument 0, except the map wrapper,
// which passes its own argument, and the mark wrapper, which passes x and y unchanged, including
// negative values.
TEST(CockpitHooks, WrappersCallTheirSlotsAndSkipNullOnes) {
    const ScopedValue keepDescriptor(sim_Process.plane.plane_CurrentDescriptor);
    sim_Process.plane.plane_CurrentDescriptor.cockpitHooks = {};
    avion_CockpitSetupHookCall();
    avion_InstrumentsHookCall();
    avion_MfdOverlayHookCall();
    avion_HookTacMapMarkCall(1, 2);
    PlaneCockpitHooks& h = sim_Process.plane.plane_CurrentDescriptor.cockpitHooks;
    h.setup = Record<2>;
    h.instruments = Record<3>;
    h.panelView = Record<4>;
    h.mfdEnlarged = Record<5>;
    h.mfdOverlay = Record<8>;
    h.tacMap = Record<9>;
    h.tacMapMark = RecordMark;
    // The counters are cleared only after binding, so just the calls below are counted.
    memset(g_calls, 0, sizeof g_calls);
    avion_HookResetCall();
    avion_InstrumentsHookCall();
    avion_PanelViewHookCall(nullptr);
    avion_MfdEnlargedHookCall();
    avion_MfdOverlayHookCall();
    avion_HookTacMapCall(41);
    avion_HookTacMapMarkCall(-3, 250);
    EXPECT_EQ(g_calls[2], 1);
    EXPECT_EQ(g_calls[3], 1);
    EXPECT_EQ(g_calls[4], 1);
    EXPECT_EQ(g_calls[5], 1);
    EXPECT_EQ(g_calls[8], 1);
    EXPECT_EQ(g_calls[9], 42);
    EXPECT_EQ(g_markX, -3);
    EXPECT_EQ(g_markY, 250);
    // The shipped table binds the panel hooks and the map's.
    EXPECT_NE(avion_CockpitHookTable.artLoad, nullptr);
    EXPECT_NE(avion_CockpitHookTable.instruments, nullptr);
    EXPECT_NE(avion_CockpitHookTable.viewSelect, nullptr);
    // The map's mark slot is bound to the ownship hook itself.
    EXPECT_EQ(avion_CockpitHookTable.tacMapMark, avion_MapOwnshipHook);
}

}  // namespace

namespace {

// The two objects are 0x1000000 apart along z, with the other ahead. A positive rate means
// closing: own moving toward it, or the other moving back. Equal speeds give 0, and a null pair
// gives 0.
TEST(ClosureRate, SignFollowsTheChangeOfDistance) {
    struct Case {
        int32_t ownVz, otherVz;
        int32_t sign;  // of the rate
    } cases[] = {{0x40000, 0, 1}, {0, 0x40000, -1}, {0x40000, 0x40000, 0}, {0, -0x40000, 1}};
    for (const Case& c : cases) {
        ObjectRecord own{}, other{};
        own.position = {0x40000000u, 0x100000u, 0x40000000u};
        other.position = {0x40000000u, 0x100000u, 0x40000000u + 0x1000000u};
        own.velocity.z = c.ownVz;
        other.velocity.z = c.otherVz;
        const int32_t rate = avion_ClosureRate(&own, &other);
        EXPECT_EQ((rate > 0) - (rate < 0), c.sign) << c.ownVz << " " << c.otherVz;
    }
    EXPECT_EQ(avion_ClosureRate(nullptr, nullptr), 0);
    // Most of the world apart and moving apart: the frame ahead stays the
    // far side of the world, opening.
    ObjectRecord own{}, other{};
    // The x gap of 0x81300000 is past half the 32-bit range. With own moving +x and the other -x,
    // the rate is still expected to be negative.
    own.position = {0x10000000u, 0x100000u, 0x40000000u};
    other.position = {0x10000000u + 0x81300000u, 0x100000u, 0x40000000u};
    own.velocity.x = 0x1000000;
    other.velocity.x = -0x3000000;
    EXPECT_LT(avion_ClosureRate(&own, &other), 0);
}

// One sweep step copies the map zoom into the radar range and marks the panel dirty.
TEST(RadarSweepStep, CopiesTheZoomAndMarksThePanel) {
    mfd_MapZoom = 300000;
    vcp_Flight.vcp_PanelDirty = 0;
    mfd_RadarSweepStep();
    EXPECT_EQ(avionkrx_Flight.avion_RadarRange, 300000);
    EXPECT_EQ(vcp_Flight.vcp_PanelDirty, 1);
}

// The last view changes only when a view that has a routine differs from the one before, and the
// panel stays clean. A view without a routine (7), or another object's view, leaves the last view
// at 3.
TEST_F(Scheduler, PanelViewDrawRestoresOnlyOnAChangeOfView) {
    frame_hooks_Flight.vcp_CockpitPanel = 6;
    vcp_Flight.vcp_PanelDirty = 0;
    vcp_Flight.vcp_LastView = 6;
    vcp_PanelViewDraw();
    EXPECT_EQ(vcp_Flight.vcp_LastView, 6);
    frame_hooks_Flight.vcp_CockpitPanel = 3;
    vcp_PanelViewDraw();
    EXPECT_EQ(vcp_Flight.vcp_LastView, 3);
    EXPECT_EQ(vcp_Flight.vcp_PanelDirty, 0);
    // Views without a routine draw nothing; another object's view nothing.
    frame_hooks_Flight.vcp_CockpitPanel = 7;
    vcp_Flight.vcp_PanelDirty = 1;
    vcp_PanelViewDraw();
    EXPECT_EQ(vcp_Flight.vcp_LastView, 3);
    ObjectRecord other{};
    view_Process.ViewedObject = &other;
    frame_hooks_Flight.vcp_CockpitPanel = 5;
    vcp_PanelViewDraw();
    EXPECT_EQ(vcp_Flight.vcp_LastView, 3);
}

}  // namespace

namespace {

// Pop restores the surface depth that was pushed, and picks the pixel mode from that depth and the
// screen depth. 32 bits gives 5 and 16 gives 3. 8 bits gives 2 on a 16-bit screen and 1 on an
// 8-bit screen.
TEST(DrawState, PopReselectsThePixelModeFromTheRestoredDepth) {
    const ScopedValue keepSurface(dsurf_Process.draw_CurrentSurface);
    const ScopedValue keepScreen(vid_Process.vid_State.bitsPerPixel);
    struct Case {
        int32_t bits, screen, mode;
    } cases[] = {{32, 8, 5}, {16, 8, 3}, {8, 16, 2}, {8, 8, 1}};
    for (const Case& c : cases) {
        vid_Process.vid_State.bitsPerPixel = c.screen;
        dsurf_Process.draw_CurrentSurface.bitsPerPixel = c.bits;
        vcp_DrawStatePush();
        // Overwriting the depth between push and pop proves that the restored value comes from the
        // push.
        dsurf_Process.draw_CurrentSurface.bitsPerPixel = 8;
        vcp_DrawStatePop();
        EXPECT_EQ(dsurf_Process.draw_CurrentSurface.bitsPerPixel, c.bits);
        EXPECT_EQ(rast_Process.poly_PixelMode, c.mode) << c.bits << " " << c.screen;
    }
    vcp_DrawStatePop();  // nothing pushed: harmless
}

}  // namespace

namespace {

// The palette is black except entry 200, which is white, so the white search finds 200. Setup also
// sets the red and blue of entry 23 (bytes 69 and 71) to 128. It drops the deferred upload
// pointer, resets the zoom and arms a full repaint.
TEST(CockpitSetup, ResetsZoomAndFindsWhite) {
    const ScopedValue keepPalette(pal_Process.pal_Current.palette);
    uint8_t upload[PAL_BYTES] = {};  // a deferred upload, not ours to free
    memset(pal_Process.pal_Current.palette, 0, sizeof pal_Process.pal_Current.palette);
    // Entry 200's three colour bytes start at 3 × 200 = 600.
    memset(pal_Process.pal_Current.palette + 3 * 200, 255, 3);
    pal_SelectMatcher(PAL_MATCH_FULL);
    mfd_MapZoom = 500000;
    vcp_Flight.vcp_DeferredUpload = upload;
    vcp_Process.vcp_FullRepaintPending = 0;
    vcp_Flight.vcp_BackgroundsPending = 0;
    vcp_CockpitSetup();
    EXPECT_EQ(mfd_MapZoom, MFD_ZOOM_MIN);
    EXPECT_EQ(vcp_Process.vcp_WhiteIndex, 200);
    EXPECT_EQ(pal_Process.pal_Current.palette[69], 128);
    EXPECT_EQ(pal_Process.pal_Current.palette[71], 128);
    EXPECT_EQ(vcp_Flight.vcp_DeferredUpload, nullptr);
    EXPECT_EQ(vcp_Process.vcp_FullRepaintPending, 1);
}

}  // namespace
