// The seeker, version, chase-angle, terrain-count and label pages, the
// clearance look-ahead and ring markers in the 3D view, and the trigger
// page's developer word.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/app.h"
#include "base/text.h"
#include "base/units.h"
#include "cockpit/hud.h"
#include "dbgpage_fixture.h"
#include "fixtures/scoped.h"
#include "debug/console.h"
#include "debug/dbgobj.h"
#include "debug/dbgreadout.h"
#include "debug/debug_state.h"
#include "display/project.h"
#include "render/render.h"
#include "render/terrain_draw.h"
#include "render/view.h"
#include "base/runner.h"
#include "base/settings.h"
#include "shell/startup.h"
#include "sim/flight.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/level.h"
#include "world/terrain.h"
#include "world/world_state.h"
#include "net/net_state.h"

namespace {

using ReadoutPagesTest = PageTest;

// The readout family's lines: from (10, 10), 16 pixels apart, in red.
void ExpectColumn(const std::vector<PageLine>& lines, const std::vector<std::string>& texts) {
    // The size check runs first, so the loop never reads past the tapped lines. Row i must sit at
    // y = 10 + 16 × i, so the fifth line is at 74.
    ASSERT_EQ(lines.size(), texts.size());
    for (size_t i = 0; i < texts.size(); i++) {
        EXPECT_EQ(lines[i].text, texts[i]) << i;
        EXPECT_EQ(lines[i].x, 10) << texts[i];
        EXPECT_EQ(lines[i].y, 10 + 16 * (int32_t)i) << texts[i];
        EXPECT_EQ(lines[i].colour, DBG_RED) << texts[i];
    }
}

// The program's formatter pads a width with blanks unless it begins with 0,
// so "%6.6ld" and "%2.2ld" fill with blanks, and "%3.3f" takes the width as
// the least number of integer digits, the sign left of the fill.
TEST_F(ReadoutPagesTest, VersionPagePadsTheStampFields) {
    // The aggregate lists buildMinor last (14 here), yet the page shows it fourth. Date 31299
    // packs month 3, day 12 and year 99, as the next test checks.
    const ScopedValue keepVersion(app_Process.app_VersionRecord,
                                  AppVersionRecord{1, 1, 0, 101, 1010014, 31299, 90502, 9, 5, 2, 3, 12, 1999, 2, 14});
    dbg_DrawVersionPage();
    ExpectColumn(lines, {"major = 1", "minor = 1", "build major = 0", "build minor = 14", "network = 101",
                         "number = 1010014", "date =  31299", "time =  90502", "hours =  9", "minutes =  5",
                         "seconds =  2", "month = 3", "day = 12", "year = 1999", "instance = 2"});
}

TEST_F(ReadoutPagesTest, VersionRecordFollowsTheBuildStamp) {
    // Fills the version record and the version string from the build stamp.
    app_VersionStringBuild();
    const AppVersionRecord& v = app_Process.app_VersionRecord;
    EXPECT_EQ(v.major, APP_VERSION_MAJOR);
    EXPECT_EQ(v.buildMinor, APP_VERSION_BUILD);
    EXPECT_EQ(v.network, APP_NETWORK_VERSION);
    EXPECT_GE(v.instance, 1);
    // The record's numbers are the ones the version string shows.
    char expected[72];
    // This is the C library's snprintf, where the precision pads with zeros, so number 1010014
    // becomes 01010014. The version string must start with this prefix, which rfind at position 0
    // tests.
    snprintf(expected, sizeof expected, "%8.8ld.%6.6ld.%6.6ld-", (long)v.number, (long)v.date, (long)v.time);
    EXPECT_EQ(std::string(app_Process.app_Record.versionString).rfind(expected, 0), 0u) << app_Process.app_Record.versionString;
    // The date is month × 10000 + day × 100 + two-digit year: 3, 12 and 1999 give 30000 + 1200 +
    // 99 = 31299.
    EXPECT_EQ(v.date, (v.year % 100) + v.day * 100 + v.month * 10000);
}

TEST_F(ReadoutPagesTest, ChaseAnglesShiftSignedValues) {
    // Each value is printed raw and then shifted right 16 bits with its sign kept. So 0x1230000 is
    // 19070976 and 291, −0x20000 gives −2, and 0x10 gives 0. −1 stays −1 because the shift rounds
    // toward minus infinity.
    const ScopedValue keepView(view_State.angles, FixAngles{0x1230000, -0x20000, 0x10});
    ObjectRecord player{};
    player.rates = FixAngles{0x10000, -0x30000, -1};
    net_Process.client.Client_PlayerObject = &player;
    {
        // The attitude change is set for the first draw only. Its pitch, −0x50000, gives the
        // PLAYER DELTA_PITCH line, −327680 and −5.
        const ScopedValue keepChange(sim_Process.plane_player.plane_AttitudeChange, FixAngles{7, -0x50000, 9});
        dbg_DrawChaseAngles();
    }
    const std::vector<PageLine> withPlayer = lines;
    lines.clear();
    // Without a player the rate lines read zero, but all eight lines remain.
    net_Process.client.Client_PlayerObject = nullptr;
    dbg_DrawChaseAngles();
    ExpectColumn(withPlayer, {"CHASE ANGLES:", "YAW = 19070976 (291)", "PITCH = -131072 (-2)", "ROLL = 16 (0)",
                              "DELTA YAW = 65536 (1)", "DELTA PITCH = -196608 (-3)", "DELTA ROLL = -1 (-1)",
                              "PLAYER DELTA_PITCH = -327680 (-5)"});
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4].text, "DELTA YAW = 0 (0)");
}

TEST_F(ReadoutPagesTest, SeekerPageAddsTheTargetCoordinatesOnlyWithATarget) {
    // The seeker arrays are saved by hand and put back before any check, so a failing assertion
    // cannot leave them changed.
    const float head[2] = {sim_Flight.weapon.weapon_SeekerHead[0], sim_Flight.weapon.weapon_SeekerHead[1]};
    float track[3];
    std::copy(sim_Flight.weapon.weapon_SeekerTrack, sim_Flight.weapon.weapon_SeekerTrack + 3, track);
    sim_Flight.weapon.weapon_SeekerHead[0] = 1.5f;
    sim_Flight.weapon.weapon_SeekerHead[1] = -2.25f;
    sim_Flight.weapon.weapon_SeekerTrack[0] = 4.5f;
    sim_Flight.weapon.weapon_SeekerTrack[1] = -6.0f;
    sim_Flight.weapon.weapon_SeekerTrack[2] = 4.875f;
    ObjectRecord player{}, target{};
    // Coordinates are printed as unsigned decimals, and 2000000000 fits the 32-bit field.
    target.position = FixWorldPos{2000000000u, 40960u, 7u};
    net_Process.client.Client_PlayerObject = &player;
    dbg_DrawSeekerPage();
    const std::vector<PageLine> without = lines;
    lines.clear();
    player.target = &target;
    dbg_DrawSeekerPage();
    sim_Flight.weapon.weapon_SeekerHead[0] = head[0];
    sim_Flight.weapon.weapon_SeekerHead[1] = head[1];
    std::copy(track, track + 3, sim_Flight.weapon.weapon_SeekerTrack);
    // Negative values put the sign left of the blank fill, as in -  2.250. The fourth line is
    // blank, and the target line is added only when the player has a target.
    const std::vector<std::string> texts = {"SEEKER HEAD : YAW =   1.500 degs, PITCH = -  2.250 degs",
                                            "TARGET      : YAW =   4.500 degs, PITCH = -  6.000 degs",
                                            "DISTANCE    :   4.875 degs", ""};
    ExpectColumn(without, texts);
    std::vector<std::string> withTarget = texts;
    withTarget.push_back("TARGET COORD = (2000000000, 40960, 7)");
    ExpectColumn(lines, withTarget);
}

// The network page's target count is the length of the player aircraft's
// type list.
TEST_F(ReadoutPagesTest, NetPageCountsThePlayersTypeList) {
    // The list starts empty and is restored at the end; pushing the player and two others gives
    // the count of 3.
    const ScopedValue keepList(sim_ServerLevel.obj_query.obj_TypeList, ObjTypeList{});
    ObjectRecord player{}, others[2]{};
    const ScopedValue keepPlayer(net_Process.client.Client_PlayerObject, &player);
    for (ObjectRecord* o : {&player, &others[0], &others[1]}) obj_TypeListPush(o);
    dbg_DrawNetStatistics();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(), [](const PageLine& l) { return l.text == "Client targets = 3"; }),
              lines.end());
}

TEST_F(ReadoutPagesTest, TerrainCountAndLabelBufferAtTheirPixels) {
    // The frame stamp is printed alone at (10, 200) in cyan.
    const ScopedValue keepStamp(terrain_draw_Process.terrain_Pass.frameStamp, 4321u);
    dbg_DrawTerrainCount();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "4321");
    EXPECT_EQ(lines[0].x, 10);
    EXPECT_EQ(lines[0].y, 200);
    EXPECT_EQ(lines[0].colour, DBG_CYAN);
    lines.clear();
    // The hit-point labels leave the last one formatted in the buffer.
    ObjectRecord server[2]{};
    server[0].next = &server[1];
    server[0].hitPoints = 5;
    server[1].hitPoints = 3;
    server[1].hitPointsMax = 9;
    net_Flight.server.Server.objects = server;
    cvar_Set(CVAR_HIT_POINT_LABELS, 1);
    // The label pass taps no overlay line here; only the message page below does, which is why
    // exactly one line is expected.
    dbg_DrawBombDebug();
    cvar_Set(CVAR_HIT_POINT_LABELS, 0);
    // Draws whatever the label buffer holds at (0, 0) in red.
    dbg_DrawMessageAt();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "HP=3/9");
    EXPECT_EQ(lines[0].x, 0);
    EXPECT_EQ(lines[0].y, 0);
    EXPECT_EQ(lines[0].colour, DBG_RED);
}

TEST_F(ReadoutPagesTest, TriggerWordPutsTheZoomKeysInListMode) {
    debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_TRIGGERS] = 0;
    hud_frame_Flight.hud_ListMode = 0;
    // The word switches the trigger overlay and the HUD list mode together. A second call in
    // capitals switches both back, so the word ignores case.
    EXPECT_EQ(con_Execute("dev triggers"), 1);
    EXPECT_EQ(debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_TRIGGERS], 1);
    EXPECT_EQ(hud_frame_Flight.hud_ListMode, 1);
    EXPECT_EQ(con_Execute("DEV TRIGGERS"), 1);
    EXPECT_EQ(debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_TRIGGERS], 0);
    EXPECT_EQ(hud_frame_Flight.hud_ListMode, 0);
}

// The 3D markers on a 320 x 240 frame seen from a camera 50 m behind and
// 30 m above the aircraft, looking level along +z; the ground is at height
// 0 (no terrain loaded).
class MarkerTest : public PageTest {
protected:
    _PLANE plane{};
    ObjectRecord player{};
    // The near distance and the whole view state are put back after each test, so Place may
    // overwrite them freely.
    const ScopedValue<int32_t> keepNear{ViewNearDistance};
    const ScopedValue<ViewState> keepView{view_State};

    void SetUp() override {
        PageTest::SetUp();
        ViewNearDistance = 1 << 7;
        math_Mat33Identity(&plane.orientation);
        plane.velocity = MathVec3{0.0f, 0.0f, 0.25f};  // 10 m a look-ahead step
        sim_Flight.plane.plane_Current = &plane;
        net_Process.client.Client_PlayerObject = &player;
    }
    void TearDown() override {
        sim_Flight.plane.plane_Current = nullptr;
        // Clears the waypoint count that the clearance test sets.
        plane_PlayerFields(&player)->waypointCount = 0;
        PageTest::TearDown();
    }
    // Puts the aircraft at (1000, height, 1000) and the eye 50 m behind and 30 m above it; zero
    // angles give the level view along +z.
    void Place(float height) {
        plane.position = MathVec3{1000.0f, height, 1000.0f};
        const MathVec3 eye{1000.0f, height + 30.0f, 950.0f};
        fix_FloatToWorld(&eye, &view_State.position);
        fix_SinCosAngles(0, 0, 0, &view_State.viewMatrix);
    }
    // The fixture maps colour slot i to byte 100 + i, so counting that byte counts the pixels
    // drawn in that colour.
    int32_t Count(int32_t slot) const {
        return (int32_t)std::count(pixels.begin(), pixels.end(), (uint8_t)(100 + slot));
    }
};

TEST_F(MarkerTest, ClearancePredictionMarksStepsBelowTheClearance) {
    struct Case {
        float height;
        bool waypoint;
        bool red, white;
    } cases[] = {
        {400.0f, false, true, false},  // every step clear: red diamonds only
        {20.0f, false, true, true},    // below the clearance: raised white diamonds
        {400.0f, true, true, true},    // the current waypoint's two white diamonds
    };
    // At 400 every look-ahead step clears the ground, so only red diamonds appear. At 20, under
    // FLIGHT_CLEARANCE, white raised diamonds join them, and a waypoint adds its own white
    // diamonds.
    for (const Case& c : cases) {
        Surface(320, 240);
        Place(c.height);
        PlanePlayerFields* f = plane_PlayerFields(&player);
        f->waypointCount = c.waypoint ? 1 : 0;
        f->waypointIndex = 0;
        // 150 m ahead of the aircraft and 200 m ahead of the eye, at ground level.
        const MathVec3 ahead{1000.0f, 0.0f, 1150.0f};
        FixWorldPos w;
        fix_FloatToWorld(&ahead, &w);
        player.position = w;
        // The eye's height less its 30 m lift, written as 30 << 12, puts the player back at the
        // aircraft's height.
        player.position.y = view_State.position.y - (30u << 12);
        // The waypoint at the aircraft's height, ahead of the eye.
        world_Process.level.level_WaypointList.entries[0] = LevelWaypoint{(int32_t)w.x, (int32_t)w.z, (int32_t)player.position.y};
        dbg_DrawClearancePrediction();
        EXPECT_EQ(Count(DBG_RED) > 0, c.red) << c.height << " " << c.waypoint;
        EXPECT_EQ(Count(DBG_WHITE) > 0, c.white) << c.height << " " << c.waypoint;
        // The warning flag is set exactly when the aircraft flies below the clearance, so 20 sets
        // it and 400 does not.
        EXPECT_EQ(sim_Flight.flight_steer.flight_Steer.terrainWarning, c.height < FLIGHT_CLEARANCE ? 1 : 0);
    }
}

TEST_F(MarkerTest, RingIsDrawnInFrontOfTheEyeOnly) {
    Place(100.0f);
    // Ahead and below the eye: the whole ring, left and right alike.
    const MathVec3 ahead{1000.0f, 100.0f, 1100.0f};
    dbg_DrawRing3D(&ahead, DBG_GREEN, 20.0f);
    int32_t left = 0, right = 0;
    for (int32_t y = 0; y < 240; y++)
        for (int32_t x = 0; x < 320; x++)
            if (pixels[(size_t)y * 320 + x] == 100 + DBG_GREEN) (x < 160 ? left : right)++;
    EXPECT_GT(left, 20);
    // The left and right halves may differ by at most 4 pixels.
    EXPECT_NEAR(left, right, 4);
    // Behind the eye: no point projects, nothing is drawn.
    Surface(320, 240);
    // 100 m behind the eye, which Place put at z 950.
    const MathVec3 behind{1000.0f, 100.0f, 850.0f};
    dbg_DrawRing3D(&behind, DBG_GREEN, 20.0f);
    EXPECT_EQ(Count(DBG_GREEN), 0);
}

}  // namespace

namespace {

// Stored images of the pages on the 320 x 240 surface over a fixed state. A
// change meant to alter a page prints its new hash.
TEST_F(MarkerTest, StoredImages) {
    // The same record as the version test, but with instance 1.
    const ScopedValue keepVersion(app_Process.app_VersionRecord,
                                  AppVersionRecord{1, 1, 0, 101, 1010014, 31299, 90502, 9, 5, 2, 3, 12, 1999, 1, 14});
    // Only saves the angles; before() sets them for every page.
    const ScopedValue keepAngles(view_State.angles);
    player.rates = FixAngles{0x10000, -0x30000, 0};
    ObjectRecord target{};
    target.position = FixWorldPos{1u << 25, 4096u, 2u << 25};
    player.target = &target;
    const ScopedValue keepHead(sim_Flight.weapon.weapon_SeekerHead);
    sim_Flight.weapon.weapon_SeekerHead[0] = 2.0f;
    sim_Flight.weapon.weapon_SeekerHead[1] = -1.0f;
    // The message page draws this buffer. Nothing restores it, so it is cleared after the checks.
    text_CopyZ(debug_Process.dbgobj_labels.dbg_LabelBuffer, "HP=3/9", DBG_LABEL_SIZE);
    const ScopedValue keepStamp(terrain_draw_Process.terrain_Pass.frameStamp, 77u);
    CheckStoredImages(
        {
            {"version", dbg_DrawVersionPage, 0x6825d8d054cba6d1ull},
            {"chase", dbg_DrawChaseAngles, 0x36832ef7bec9832bull},
            {"seeker", dbg_DrawSeekerPage, 0x3f77a3802235f5a6ull},
            {"terraincount", dbg_DrawTerrainCount, 0xb578d250b71f8299ull},
            {"message", dbg_DrawMessageAt, 0xb59daafc2a752d84ull},
            {"clearance", dbg_DrawClearancePrediction, 0xe7a953afd1857a78ull},
            {"ring", [] { dbg_DrawRing3D(&sim_Flight.plane.plane_Current->position, DBG_GREEN, 20.0f); }, 0xaa93f3adad1b5fe5ull},
        },
        [this] {
            Place(20.0f);
            // Place puts the eye at z 950, so moving the aircraft to 1100 afterwards sets the ring
            // 150 m ahead of it.
            plane.position.z = 1100.0f;  // the ring ahead of the eye
            // Yaw 0x40000 shows on the chase page as 262144 (4).
            view_State.angles = FixAngles{0x40000, 0, 0};
        });
    debug_Process.dbgobj_labels.dbg_LabelBuffer[0] = 0;
}

}  // namespace

namespace {

// The terrain page reads a set cell flag as water.
TEST_F(MarkerTest, TerrainPageNamesWaterAndLand) {
    // Static to keep the large maps off the stack. The memsets clear whatever a repeated run of
    // this test left in them.
    static uint8_t heights[512 * 512];
    // One bit per cell, 64 bytes for a 512-cell row.
    static uint8_t water[512 * 64];
    memset(heights, 0, sizeof heights);
    memset(water, 0, sizeof water);
    const ScopedValue keepLevel(world_Process.terrain.depth_Level);
    world_Process.terrain.depth_Level.heightMap = heights;
    world_Process.terrain.depth_Level.waterMap = water;
    // Cell (16, 40): world cells are 1 << 23 units, tiles 1 << 25.
    player.position = FixWorldPos{16u << 23, 0, 40u << 23};
    // Row-major with 512 cells a row. Height 3 prints as 192 feet, 64 feet a step.
    heights[40 * 512 + 16] = 3;
    view_State.position = player.position;
    dbg_DrawTerrainInfo();
    // Byte 40 × 64 + 16 / 8 holds cell 16 of row 40, and its high bit 0x80 is that cell's flag, so
    // bits run from high to low across a byte.
    water[40 * 64 + 2] = 0x80;
    dbg_DrawTerrainInfo();
    // Each draw taps four lines, and the land or water name is the fourth of each, at (5, 36).
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].text, "TileX = 4, TileY = 10");
    EXPECT_EQ(lines[1].text, "Depth Height = 3      192 feet,  0.03 miles");
    EXPECT_EQ(lines[3].text, "LAND");
    EXPECT_EQ(lines[7].text, "WATER");
    EXPECT_EQ(lines[7].colour, DBG_RED);
    EXPECT_EQ(lines[3].x, 5);
    EXPECT_EQ(lines[3].y, 36);
}

// Stored images of the pages the other tests read as text only, over a
// fixed state.
TEST_F(MarkerTest, StoredImagesOfTheStatePages) {
    // Static arrays start zeroed, so the terrain page reads height 0.
    static uint8_t heights[512 * 512];
    static uint8_t water[512 * 64];
    const ScopedValue keepLevel(world_Process.terrain.depth_Level);
    world_Process.terrain.depth_Level.heightMap = heights;
    world_Process.terrain.depth_Level.waterMap = water;
    // The tick counter is atomic and has no scoped restorer, so it is saved here and written back
    // at the end.
    const uint32_t ticks = runner_Process.app_TickCount.load();
    runner_Process.app_TickCount = 1234;
    const ScopedValue keepRate(frame_Process.render_FrameRate, 25 << 16);
    const ScopedValue keepLocale(settings_Process.app_LocaleName, "English");
    ObjectRecord target{};
    player.target = &target;
    CheckStoredImages(
        {
            {"terrain", dbg_DrawTerrainInfo, 0xf724656de3fd49e7ull},
            {"framerate", dbg_DrawFrameRateLine, 0xfb0dc1d5f41c3ef6ull},
            {"net", dbg_DrawNetStatistics, 0x72c02a9f268518fdull},
            {"timing",
             [] {
                 // The shown flag is raised only around this draw, so later pages and tests see it
                 // cleared.
                 debug_Process.dbgreadout.dbg_TimingPageShown = 1;
                 dbg_DrawTimingPage();
                 debug_Process.dbgreadout.dbg_TimingPageShown = 0;
             },
             0xf8373adc319d4dcbull},
            {"locale", dbg_DrawLocale, 0x82f7ae41ca948759ull},
            {"airdata", dbg_DrawAirDataPage, 0x2dbffb0a851ecf1aull},
            {"targets", dbg_DrawTargetLists, 0x1c7d70f43d4909dcull},
            {"voices", dbg_DrawVoiceTable, 0xbf14bc2c1d6a3631ull},
        },
        [this] {
            // Every page is drawn with the aircraft 300 m up, moving 5 along +z a step.
            Place(300.0f);
            plane.velocity = MathVec3{0.0f, 0.0f, 5.0f};
        });
    runner_Process.app_TickCount = ticks;
}

}  // namespace
