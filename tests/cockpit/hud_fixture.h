// The HUD tests' surface: a 256 x 256 surface onto which the float line
// space maps one panel pixel to one surface pixel, with the player object,
// the aircraft record and the drawing state put back after each test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cockpit/hud.h"
#include "cockpit/hud_draw.h"
#include "cockpit/mfd.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/otw.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/view.h"
#include "base/runner.h"
#include "sim/flight_jet.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/level.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

// Background fill; Lit and LitCount treat any byte other than this as drawn, so kInk must differ
// from it.
constexpr uint8_t kBack = 0xEE;
constexpr uint8_t kInk = 0xC8;

class HudTest : public ::testing::Test {
protected:
    // One byte per pixel, row-major with a stride of 256, matching the width and height given to
    // draw_InitSurfaceDesc.
    std::vector<uint8_t> pixels = std::vector<uint8_t>(256 * 256, kBack);
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    const ScopedValue<DrawColourSlot[DRAW_COLOUR_SLOTS]> keepSlots{dsurf_Process.draw_Context.slots};
    std::unique_ptr<_PLANE_JET> jet = std::make_unique<_PLANE_JET>();
    ObjectRecord player{};
    // Members are destroyed in reverse order, so these restore the global pointers before player
    // and jet are freed.
    const ScopedValue<_PLANE*> keepPlane{sim_Flight.plane.plane_Current};
    const ScopedValue<ObjectRecord*> keepPlayer{net_Process.client.Client_PlayerObject};
    const ScopedValue<uint32_t> keepFlags{view_Process.ViewFlags};
    const ScopedValue<int32_t> keepLocked{otw_Process.otw_State.locked};

    void SetUp() override {
        _DRAW_SURFACE s;
        draw_InitSurfaceDesc(&s, pixels.data(), 256, 256, 1);
        s.xScale = 204;
        // Float line space runs 128 units to a pixel, so 128 * 128 puts the centre at pixel (128,
        // 128).
        s.centreXF = s.centreYF = 128 * 128;
        draw_SelectSurface(&s);
        const int32_t side = 256 * 128;
        // 256 * 128 units is the full 256-pixel side, so the clip covers the whole surface.
        draw_SetFloatClipWindow({0, 0}, {side, 0}, {side, side}, {0, side});
        hud_frame_Flight.HudScaleX = hud_frame_Flight.HudScaleY = 65536;
        hud_CentreFixed();
        // Slot 16 is the lowest of the slots that Ink fills.
        hud_frame_Flight.HudColour = 16;
        Ink();
        hud_shape_Flight.hud_ShapeFractional = 0;
        hud_shape_Flight.hud_LineSolid = 1;
        sim_Flight.plane.plane_Current = &jet->head;
        net_Process.client.Client_PlayerObject = &player;
        sim_Flight.weapon.weapon_CurrentId = -1;
        // Tests measure tick gaps from 1000; for example, the airspeed blink checks 1008 against
        // 1009.
        runner_Process.app_TickCount = 1000;
    }
    void TearDown() override {
        // These fields are changed by tests but are not kept by any ScopedValue above.
        view_Process.view_LookYaw = view_Process.view_LookPitch = 0;
        hud_frame_Flight.HudShownFlag = 1;
        world_Process.level.level_Night = 0;
        hud_shape_Flight.hud_ShapeFractional = 0;
        hud_text_Flight.hud_SpeedOver = hud_text_Flight.hud_SpeedBlinkShown = 0;
    }
    // Every HUD slot draws the one ink index.
    static void Ink() {
        // HUD colours select slots 16 to 22; pointing all seven at kInk makes every level paint
        // one byte.
        for (int32_t s = 16; s <= 22; s++) {
            dsurf_Process.draw_Context.slots[s].handle = (uint8_t)s;
            dsurf_Process.draw_Context.slots[s].index = kInk;
        }
    }
    // x and y must lie in 0 to 255; there is no bounds check here.
    bool Lit(int32_t x, int32_t y) const { return pixels[(size_t)y * 256 + x] != kBack; }
    int32_t LitCount() const {
        int32_t n = 0;
        for (uint8_t p : pixels) n += p != kBack;
        return n;
    }
    void Clear() { std::fill(pixels.begin(), pixels.end(), kBack); }
};

