// A square 8-bit test image with the MFD picture state of the cockpit:
// S = 1.0, the starting zoom, the display centre in the middle, a north-up
// display rotation, the player's aircraft and every system working. The
// level's green and dark green and the cockpit colours get their own
// indices. The cockpit's drawing state (surface, colours, scale, centre,
// zoom, rotation) is put back after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cockpit/avion_gauge.h"
#include "cockpit/mfd.h"
#include "cockpit/vcp.h"
#include "render/view.h"
#include "world/pak.h"
#include "display/dsurf.h"
#include "fixtures/simcalls.h"
#include "net/client.h"
#include "net/net_state.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

constexpr uint8_t kMfdGreen = 0x5A, kMfdDark = 0x33, kMfdLine = 0x77;

template <int32_t W>
struct MfdSurface : ::testing::Test {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(W * W, 0);
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    _DRAW_SURFACE surface{};
    ObjectRecord own{};
    // The cockpit's drawing state as the test found it.
    const ScopedValue<int32_t> keepZoom{mfd_MapZoom};
    const ScopedValue<decltype(vcp_Process.vcp_ColourTable)> keepTable{vcp_Process.vcp_ColourTable};
    const ScopedValue<decltype(vcp_Process.vcp_DisplayScale)> keepScale{vcp_Process.vcp_DisplayScale};
    const ScopedValue<decltype(vcp_Process.vcp_DisplayCentre)> keepCentre{vcp_Process.vcp_DisplayCentre};
    const ScopedValue<DrawColourSlot[DRAW_COLOUR_SLOTS]> keepSlots{dsurf_Process.draw_Context.slots};
    const ScopedValue<FixSinCosBlock> keepTrig{vcp_Process.vcp_DisplayTrig};
    void SetUp() override {
        test_SimCallsSet();  // the object chain the displays walk
        draw_InitSurfaceDesc(&surface, pixels.data(), W, W, 1);
        draw_SelectSurface(&surface);
        for (uint8_t& c : vcp_Process.vcp_ColourTable) c = kMfdLine;
        dsurf_Process.draw_Context.slots[4].index = kMfdGreen;
        dsurf_Process.draw_Context.slots[8].index = kMfdDark;
        vcp_Process.vcp_DisplayScale[0] = vcp_Process.vcp_DisplayScale[1] = 65536;
        vcp_Process.vcp_DisplayCentre[0] = vcp_Process.vcp_DisplayCentre[1] = W / 2;
        mfd_MapZoom = MFD_ZOOM_MIN;
        vcp_DisplayFactorUpdate();
        mfd_Process.mfd_EnlargedFlag = 0;
        fix_SinCosAngles(0, 0, 0, &vcp_Process.vcp_DisplayTrig);
        fix_TrigToDouble(&vcp_Process.vcp_DisplayTrig);
        own.position = {0x40000000u, 0x100000u, 0x40000000u};
        own.flags = OBJ_FLAG_PLAYER | OBJ_FLAG_ALLIANCE_A;
        net_Process.client.Client_PlayerObject = &own;
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
    }
    void TearDown() override {
        net_Process.client.Client_PlayerObject = nullptr;
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
        // The factor is worked out from the zoom and scale as they were.
        keepZoom.Restore();
        keepScale.Restore();
        vcp_DisplayFactorUpdate();
        mfd_Process.mfd_EnlargedFlag = 0;
        draw_SelectSurface(&keepSurface.Saved());
        test_SimCallsClear();
    }
    void Clear() { std::fill(pixels.begin(), pixels.end(), 0); }
    // Pixels of the value in the rectangle (x0, y0)-(x1, y1), ends excluded.
    int32_t LitIn(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v) const {
        int32_t n = 0;
        for (int32_t y = y0; y < y1; y++)
            for (int32_t x = x0; x < x1; x++) n += pixels[(size_t)(y * W + x)] == v;
        return n;
    }
};

// One cockpit panel image, square, as the only texture of the table.
inline void mfd_TestPanelTexture(const char* key, uint8_t* image, int32_t side) {
    pak_TextureTableReset();
    world_Flight.pak.pak_Textures.count = 1;
    PakTextureEntry* e = world_Flight.pak.pak_Textures.entries;
    memset(e, 0, sizeof *e);
    strncpy(e->key, key, sizeof e->key - 1);
    e->image = image;
    e->width = e->height = side;
}

// The cockpit as a flight starts it in the given view with the viewed
// aircraft: the panel art loaded, the backgrounds taken from the panel
// images and the full repaint done, so that the scheduler's next run is
// one of its frames.
inline void mfd_TestCockpitStart(ObjectRecord* viewed, int32_t view) {
    view_Process.ViewedObject = viewed;
    view_Process.ViewFlags = 4;
    view_Process.view_Words.cockpitToCockpit = 0;
    view_State.angles.heading = 0;
    frame_hooks_Flight.vcp_CockpitPanel = view;
    avion_gauge_Process.avion_GaugeDrawn = AvionGaugeSample{};
    vcp_PanelArtLoad();
    vcp_CockpitSetup();
    vcp_InstrumentsDraw();
}
