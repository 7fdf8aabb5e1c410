// The tactical map: zoom limits, grid names, the grid around the aircraft,
// panning and recentring, and a draw that leaves the player object alone.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cockpit/avion.h"
#include "cockpit/mfd.h"
#include "cockpit/tacmap.h"
#include "cockpit/vcp.h"
#include "display/dsurf.h"
#include "input/ekey.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/net_state.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/level.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

class TacMap : public ::testing::Test {
protected:
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 240, 0);
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    _DRAW_SURFACE surface{};
    ObjectRecord player{};
    void SetUp() override {
        draw_InitSurfaceDesc(&surface, pixels.data(), 320, 240, 1);
        surface.widthScale = 65536;  // the 320 x 240 layout at its own size
        draw_SelectSurface(&surface);
        vcp_Process.vcp_ColourTable[3] = 0x5A;
        tacmap_map_Process.tacmap_MapInitialised = 0;
        // Column 5, row 9, a quarter into both squares.
        player.position = {(5u << 27) + (1u << 25), 0x100000, 0u - ((9u << 27) + (1u << 25))};
        net_Process.client.Client_PlayerObject = &player;
        memset(input_Screen.ekey.ekey_StateTable, 0, sizeof input_Screen.ekey.ekey_StateTable);
        input_Process.poll.inmap_KeyEvent.keyValue = 0;
    }
    void TearDown() override {
        net_Process.client.Client_PlayerObject = nullptr;
        memset(input_Screen.ekey.ekey_StateTable, 0, sizeof input_Screen.ekey.ekey_StateTable);
        input_Process.poll.inmap_KeyEvent.keyValue = 0;
        tacmap_map_Process.tacmap_MapInitialised = 0;
        vcp_Process.vcp_ColourTable[3] = 0;
        draw_SelectSurface(&keepSurface.Saved());
    }
};

TEST_F(TacMap, ZoomStepsStopAtTheLimits) {
    const struct {
        int32_t from, fast;
        bool in;
        int32_t to;
    } cases[] = {{131072, 0, true, 133120},       {131072, 1, false, 124928},  {951296, 0, true, 951296},
                 {950000, 1, true, 951296},       {81920, 0, false, 81920},    {84000, 1, false, 81920}};
    for (const auto& c : cases) {
        tacmap_map_Process.tacmap_Map.zoom = c.from;
        if (c.in)
            tacmap_ZoomIn(c.fast);
        else
            tacmap_ZoomOut(c.fast);
        EXPECT_EQ(tacmap_map_Process.tacmap_Map.zoom, c.to) << c.from << " " << c.fast << " " << c.in;
    }
}

TEST_F(TacMap, ColumnsAndRowsWrapThroughThirtyTwo) {
    const struct {
        int32_t index;
        const char* name;
    } columns[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {31, "FF"}, {32, "A"}, {-1, "FF"}};
    for (const auto& c : columns) {
        char out[4];
        tacmap_ColumnLetter(c.index, out, sizeof out);
        EXPECT_STREQ(out, c.name) << c.index;
    }
    EXPECT_EQ(tacmap_ColumnOf(31u << 27), 31);
    EXPECT_EQ(tacmap_ColumnOf(32u << 27), 0);  // wraps past the world's edge
    EXPECT_EQ(tacmap_ColumnOf(0xFFFFFFFFu), 31);
    EXPECT_EQ(tacmap_RowOf(0), 0);
    EXPECT_EQ(tacmap_RowOf(0u - (31u << 27)), 31);
    EXPECT_EQ(tacmap_RowOf(1), 31);  // just north of row 0
}

TEST_F(TacMap, TheGridCentresOnTheAircraftAndTheDrawLeavesItInPlace) {
    const FixWorldPos before = player.position;
    tacmap_Draw();
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.zoom, TACMAP_ZOOM_START);
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.factor, 512);
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.cell, 16);
    // The screen centre lies inside the aircraft's square, a quarter in.
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.originX + 17 * tacmap_map_Process.tacmap_Map.cell, 160 - 4);
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.originY + 17 * tacmap_map_Process.tacmap_Map.cell, 120 - 4);
    EXPECT_EQ((tacmap_map_Process.tacmap_Map.firstColumn + 17) & 31, 5);
    EXPECT_EQ((tacmap_map_Process.tacmap_Map.firstRow + 17) & 31, 9);
    EXPECT_EQ(memcmp(&player.position, &before, sizeof before), 0);
    // Grid lines are drawn through the origin's columns.
    EXPECT_EQ(pixels[(size_t)(10 * 320 + 156)], 0x5A);

    // A pan moves the grid; the draw still leaves the object alone.
    input_Screen.ekey.ekey_StateTable[0x27] = 1;  // right
    input_Screen.ekey.ekey_StateTable[0x26] = 1;  // up
    for (int32_t i = 0; i < 4; i++) tacmap_PanKeys();
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.panX, 4 * 0x800000);
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.panZ, 4 * 0x800000);
    tacmap_Draw();
    EXPECT_EQ(memcmp(&player.position, &before, sizeof before), 0);
    EXPECT_EQ(tacmap_map_Process.tacmap_MapCentre.x, before.x + 4u * 0x800000u);
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.originX + 17 * tacmap_map_Process.tacmap_Map.cell, 160 - 8);
    // C brings the centre back; the state survives a reopening.
    input_Screen.ekey.ekey_StateTable[0x27] = input_Screen.ekey.ekey_StateTable[0x26] = 0;
    input_Process.poll.inmap_KeyEvent.keyValue = 'C';
    tacmap_PanKeys();
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.panX, 0);
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.panZ, 0);
    tacmap_map_Process.tacmap_Map.zoom = 200000;
    tacmap_Draw();
    EXPECT_EQ(tacmap_map_Process.tacmap_Map.zoom, 200000);
}

// The route drawn through the aircraft's map-content hook moves with the
// grid: panned east by one grid square, every pixel of the route is one
// square further west on the screen, where the grid lines (one square
// apart) look the same as before.
TEST_F(TacMap, PanningMovesTheRouteWithTheGrid) {
    const ScopedValue keepHook(sim_Process.plane.plane_CurrentDescriptor.cockpitHooks.tacMap);
    const ScopedValue keepRoute(world_Process.level.level_WaypointList);
    const ScopedValue keepSlot(dsurf_Process.draw_Context.slots[MFD_DARK_GREEN]);
    sim_Process.plane.plane_CurrentDescriptor.cockpitHooks.tacMap = avion_CockpitHookTable.tacMap;
    dsurf_Process.draw_Context.slots[MFD_DARK_GREEN].index = 0x33;  // the route's colour
    // A route from the aircraft's square two squares north-east and on.
    const int32_t x = (int32_t)player.position.x, z = (int32_t)player.position.z;
    world_Process.level.level_WaypointList = {};
    world_Process.level.level_WaypointList.count = 3;
    world_Process.level.level_WaypointList.entries[0] = {x, z};
    world_Process.level.level_WaypointList.entries[1] = {x + (2 << 27), z + (2 << 27)};
    world_Process.level.level_WaypointList.entries[2] = {x + (3 << 27), z - (1 << 27)};
    auto routePixels = [&] {
        std::vector<uint8_t> route(pixels.size(), 0);
        for (size_t i = 0; i < pixels.size(); i++) route[i] = pixels[i] == 0x33;
        return route;
    };
    tacmap_Draw();
    const std::vector<uint8_t> before = routePixels();
    const int32_t cell = tacmap_map_Process.tacmap_Map.cell;
    ASSERT_GT(cell, 0);
    int32_t drawn = 0;
    for (uint8_t p : before) drawn += p;
    ASSERT_GT(drawn, 50);  // the route's legs are on the map

    std::fill(pixels.begin(), pixels.end(), 0);
    tacmap_map_Process.tacmap_Map.panX = 1 << 27;
    tacmap_Draw();
    const std::vector<uint8_t> after = routePixels();
    int32_t moved = 0, missing = 0;
    for (int32_t py = 20; py < 220; py++)
        for (int32_t px = 40; px + cell < 300; px++) {
            if (!before[(size_t)(py * 320 + px + cell)]) continue;
            if (after[(size_t)(py * 320 + px)])
                moved++;
            else
                missing++;
        }
    EXPECT_GT(moved, 30);
    EXPECT_LT(missing, moved / 10) << "the route stayed where it was drawn before the pan";
}

}  // namespace
