// The developer overlay pass, the weapon overlay and the bomb markers drawn
// on an 8-bit surface whose colour slot n writes the value 10 + n.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "base/file_fixture.h"
#include "base/filetable.h"
#include "base/text.h"
#include "base/units.h"
#include "display/dsurf.h"
#include "fixtures/cvar.h"
#include "debug/console.h"
#include "debug/dbgobj.h"
#include "debug/dbgoverlay.h"
#include "debug/debug_state.h"
#include "display/draw_canvas.h"
#include "display/font.h"
#include "display/hw3d.h"
#include "display/project.h"
#include "mkdata.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/draw3d.h"
#include "render/render.h"
#include "render/view.h"
#include "base/appstr.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// The eye sits at (4096, 4096, 4096); Ahead gives points relative to it, with z ahead of the
// zero-angle view and y up.
constexpr uint32_t kEye = 4096;
// Because slot s is set to write 10 + s, the value of a drawn pixel tells which colour slot drew
// it.
constexpr uint32_t kValue = 10;  // + the colour slot

// Builds an 8-pixel font from generated data and installs it as level fonts 0 and 3, sets the 16
// colour slots, and puts the view and the plane at the eye with zero angles, so the screen centre
// (320, 240) on a 640 x 480 canvas looks straight along z.
class DbgOverlayTest : public FileEnv {
protected:
    CvarGuard cvars_;
    std::vector<uint8_t> image;
    BitmapFont font{};
    _PLANE plane{};
    ObjectRecord player{}, target{};

    void SetUp() override {
        FileEnv::SetUp();
        int32_t w = 0, h = 0;
        // The generated font image must stay alive in the fixture, because font.image points into
        // it.
        image = mkdata_FontImage(8, false, &w, &h);
        font.image = image.data();
        font.width = w;
        font.height = h;
        // Scanning the glyph grid must succeed, or no text could be drawn in any test.
        ASSERT_EQ(font_ScanGrid(&font), 0);
        world_Flight.level.level_Fonts[0] = world_Flight.level.level_Fonts[3] = &font;
        for (int s = 0; s < 16; s++) SetSlot(s, (uint8_t)(kValue + s), 0, 0);
        ViewNearDistance = 1 << 7;
        view_Process.ViewFlags = 0;
        view_State = ViewState{};
        view_State.position = {kEye, kEye, kEye};
        fix_SinCosAngles(0, 0, 0, &view_State.viewMatrix);
        // The game-mode flags are set here, and the network test later clears only singlePlayer.
        world_Process.level.level_GameMode = GameModeFlags{1, 1, 1, 1, 0};
        // The plane's float position equals the view position, so weapon overlays are measured
        // from the eye.
        fix_WorldToFloat(&view_State.position, &plane.position);
        math_Mat33Identity(&plane.orientation);
    }
    void TearDown() override {
        // Every global that a test sets is reset here, and FileEnv is torn down last because it
        // was set up first.
        con_ClearToggles();
        memset(debug_Process.dbgoverlay.dbg_OverlaySelect, 0, sizeof debug_Process.dbgoverlay.dbg_OverlaySelect);
        dbg_BombDebugOff();
        world_Flight.level.level_Fonts[0] = world_Flight.level.level_Fonts[3] = nullptr;
        world_Process.level.level_GameMode = GameModeFlags{};
        view_State = ViewState{};
        sim_Flight.plane.plane_Current = nullptr;
        net_Process.client.Client_PlayerObject = nullptr;
        net_Flight.client.Client.sessionLost = 0;
        sim_Flight.weapon.weapon_CurrentId = -1;
        sim_Flight.weapon.weapon_Current = _WEAPON_TYPE{};
        sim_Flight.weapon_seek.weapon_LockState = 0;
        sim_Flight.weapon_seek.weapon_DesignationMarkers = 0;
        weapon_TargetListClear();
        frame_Process.render_FrameCounter = 0;
        app_StringFileFree();
        dsurf_Process.draw_CurrentSurface = _DRAW_SURFACE{};
        FileEnv::TearDown();
    }
    // Counts the changed pixels holding the value of the given colour slot, so pixels the canvas
    // reports as unchanged never count.
    static int Count(Canvas& c, uint32_t slot) {
        int n = 0;
        for (const auto& [x, y] : c.ChangedPixels()) n += c.Get(x, y) == kValue + slot;
        return n;
    }
    // The top-left of what was drawn.
    static std::pair<int, int> Corner(Canvas& c) {
        // The 1 << 30 start is larger than any canvas coordinate, and it is returned unchanged
        // when nothing was drawn.
        int x0 = 1 << 30, y0 = 1 << 30;
        for (const auto& [x, y] : c.ChangedPixels()) x0 = std::min(x0, x), y0 = std::min(y0, y);
        return {x0, y0};
    }
    // The offset of a drawing from the same line drawn at (0, 0).
    template <class Draw>
    static std::pair<int, int> Offset(int width, int height, const char* text, Draw draw) {
        // The same text drawn at (0, 0) with the small font in cyan gives the glyphs' own top-left
        // offset; subtracting it turns the drawing's corner back into the position the overlay
        // passed, for example (10, 380) for the frame rate.
        Canvas ref(width, height, 1);
        dbg_ShadowLine(dbg_SmallFont(), 0, 0, DBG_CYAN, "%s", text);
        const auto [rx, ry] = Corner(ref);
        Canvas c(width, height, 1);
        // Each draw call lands on the canvas built just before it, so this draw goes to c and not
        // to ref.
        draw();
        const auto [x, y] = Corner(c);
        return {x - rx, y - ry};
    }
    static FixWorldPos Ahead(int32_t x, int32_t y, int32_t z) {
        return {kEye + (uint32_t)x, kEye + (uint32_t)y, kEye + (uint32_t)z};
    }
    // Runs all three overlay entry points in one go.
    void DrawAll(void) {
        dbg_OverlayFrame();
        dbg_DrawObjectLabels();
        dbg_DrawBombDebug();
    }
};

TEST_F(DbgOverlayTest, EverySwitchOffDrawsNothingAndChangesNothing) {
    Canvas c(640, 480, 1);
    // Plenty to draw, were any switch on.
    sim_Flight.plane.plane_Current = &plane;
    plane.flags = PLANE_SIGHT_WANTED | PLANE_SIGHT_WANTED2;
    net_Process.client.Client_PlayerObject = &player;
    player.target = &target;
    target.position = Ahead(0, 0, 100000);
    sim_Flight.weapon.weapon_CurrentId = 1;
    sim_Flight.weapon.weapon_Current.kind = WEAPON_BIT25 | WEAPON_BOMB;
    sim_Flight.weapon_seek.weapon_LockState = 3;
    frame_Process.render_FrameRate = 40 << 16;
    hw3d_Process.hw3d_Active = 0;
    const FixWorldPos p = Ahead(0, 0, 50000);
    dbg_BombPathAdd(5, &p, &p);
    std::vector<int32_t> toggles;
    // The switch values are saved so the test can check afterwards that drawing never changed a
    // switch.
    for (const CvarSwitch& sw : cvar_Switches) toggles.push_back(sw.value);
    // The bomb path added above was ignored, because recording is off, and recording must still be
    // off after drawing.
    DrawAll();
    EXPECT_EQ(c.Count(), 0);
    for (int32_t i = 0; i < CVAR_COUNT; i++) EXPECT_EQ(cvar_Switches[i].value, toggles[(size_t)i]) << i;
    for (uint8_t s : debug_Process.dbgoverlay.dbg_OverlaySelect) EXPECT_EQ(s, 0);
    EXPECT_EQ(debug_Process.dbgobj.dbg_BombRecording, 0);
    EXPECT_EQ(sim_Flight.weapon_seek.weapon_LockState, 3);
    EXPECT_EQ(player.target, &target);
}

TEST_F(DbgOverlayTest, FrameRateStaysAtRow380AndTheSessionNoticeScales) {
    // The string table is written to the current directory and loaded from there, so the session
    // notice has text to show.
    ASSERT_EQ(mkdata_WriteAppStrings("."), 0);
    app_StringTable = file_TableLoad("appstr.bin");
    ASSERT_NE(app_StringTable, nullptr);
    const char* notice = file_TableEntryGet(app_StringTable, DBG_SESSION_LOST_TEXT)->text;
    frame_Process.render_FrameRate = 25 << 16;
    char rate[32];
    // The rate is formatted with the same pattern as the overlay uses, so the reference line draws
    // the same text.
    text_Format("%3.2fp", rate, sizeof rate, frame_Process.render_FrameRate);
    struct Case {
        int width, height, noticeAt;
    } cases[] = {{320, 240, 5}, {640, 480, 10}, {800, 600, 12}, {1024, 768, 15}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.width);
        cvar_Set(CVAR_FRAME_RATE, 1);
        // The frame rate stays at (10, 380) at every size, and the 240-row case gets a 400-row
        // canvas so that row 380 exists.
        EXPECT_EQ(Offset(k.width, k.height < 400 ? 400 : k.height, rate, dbg_OverlayFrame), std::make_pair(10, 380));
        cvar_Set(CVAR_FRAME_RATE, 0);
        net_Flight.client.Client.sessionLost = 1;
        // The session notice moves with the screen size: 5, 10, 12 and 15 pixels from the top-left
        // for the four widths.
        EXPECT_EQ(Offset(k.width, k.height, notice, dbg_OverlayFrame), std::make_pair(k.noticeAt, k.noticeAt));
        net_Flight.client.Client.sessionLost = 0;
    }
    // Without the item nothing is drawn.
    app_StringFileFree();
    // With the string file freed, the notice item has no text and nothing is drawn.
    net_Flight.client.Client.sessionLost = 1;
    Canvas c(640, 480, 1);
    dbg_OverlayFrame();
    EXPECT_EQ(c.Count(), 0);
}

TEST_F(DbgOverlayTest, CardStatisticsNeedAnActiveCard) {
    Canvas c(640, 480, 1);
    // With the hardware 3D card inactive, the card statistics switch draws nothing.
    cvar_Set(CVAR_CARD_STATISTICS, 1);
    hw3d_Process.hw3d_Active = 0;
    dbg_OverlayFrame();
    EXPECT_EQ(c.Count(), 0);
}

// For WEAPON_BIT25, lock state 1 gives a yellow box, 2 a red box, and 3 or 4 a red box plus
// "SHOOT"; WEAPON_AAM never gets a box but still shows "SHOOT" at state 3.
TEST_F(DbgOverlayTest, SeekerBoxAndShootFollowTheLockState) {
    sim_Flight.plane.plane_Current = &plane;
    net_Process.client.Client_PlayerObject = &player;
    sim_Flight.weapon.weapon_CurrentId = 1;
    cvar_Set(CVAR_WEAPON_OVERLAY, 1);
    struct Case {
        uint32_t kind;
        uint8_t lock;
        int red, yellow;
        bool shoot;
    } cases[] = {
        {WEAPON_BIT25, 0, 0, 0, false},   {WEAPON_BIT25, 1, 0, 1, false}, {WEAPON_BIT25, 2, 1, 0, false},
        {WEAPON_BIT25, 3, 1, 0, true},    {WEAPON_BIT25, 4, 1, 0, true},  {WEAPON_AAM, 1, 0, 0, false},
        {WEAPON_AAM, 3, 0, 0, true},
    };
    // The box is 65 x 33 pixels: its outline.
    const int outline = 2 * 65 + 2 * 31;
    // An outline of 65 x 33 pixels is 65 pixels on the top and bottom rows plus 31 on each side
    // between the corners, which makes 192.
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << k.kind << " lock " << (int)k.lock);
        sim_Flight.weapon.weapon_Current.kind = k.kind;
        sim_Flight.weapon_seek.weapon_LockState = k.lock;
        Canvas c(640, 480, 1);
        dbg_DrawObjectLabels();
        EXPECT_EQ(Count(c, DBG_RED), k.red * outline);
        EXPECT_EQ(Count(c, DBG_YELLOW), k.yellow * outline);
        EXPECT_EQ(Count(c, DBG_CYAN) > 0, k.shoot);
        // "SHOOT" sits on the middle row, centred.
        if (k.shoot) {
            int minX = 640, maxX = 0;
            for (const auto& [x, y] : c.ChangedPixels())
                if (c.Get(x, y) == kValue + DBG_CYAN) {
                    // Every cyan pixel of "SHOOT" lies at or below row 240, and its horizontal
                    // middle is within 4 pixels of column 320.
                    EXPECT_GE(y, 240);
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                }
            EXPECT_NEAR((minX + maxX) / 2.0, 320.0, 4.0);
        }
    }
    // A target gets its green box; in a network game nothing is drawn.
    player.target = &target;
    // The target lies 100000 units straight ahead, so its box sits at the screen centre.
    target.position = Ahead(0, 0, 100000);
    {
        Canvas c(640, 480, 1);
        dbg_DrawObjectLabels();
        // The target's green box is 65 x 49 pixels, giving an outline of 2 * 65 + 2 * 47 = 224
        // pixels.
        EXPECT_EQ(Count(c, DBG_GREEN), 2 * 65 + 2 * 47);
    }
    // With singlePlayer cleared, even the target box is not drawn.
    world_Process.level.level_GameMode.singlePlayer = 0;
    Canvas c(640, 480, 1);
    dbg_DrawObjectLabels();
    EXPECT_EQ(c.Count(), 0);
    // Behind the eye nothing is drawn either.
    world_Process.level.level_GameMode.singlePlayer = 1;
    // The target is moved 100000 units behind the eye and the lock state is cleared, so there is
    // neither a target box nor a seeker box, and the same canvas stays empty.
    target.position = {kEye, kEye, kEye - 100000};
    sim_Flight.weapon_seek.weapon_LockState = 0;
    dbg_DrawObjectLabels();
    EXPECT_EQ(c.Count(), 0);
}

// The seeker's angles: yaw to the right and pitch up are positive, so the
// box moves the way the head looks.
TEST_F(DbgOverlayTest, SeekerBoxLiesWhereTheHeadLooks) {
    sim_Flight.plane.plane_Current = &plane;
    net_Process.client.Client_PlayerObject = &player;
    sim_Flight.weapon.weapon_CurrentId = 1;
    cvar_Set(CVAR_WEAPON_OVERLAY, 1);
    sim_Flight.weapon.weapon_Current.kind = WEAPON_BIT25;
    sim_Flight.weapon_seek.weapon_LockState = 1;
    struct Case {
        float yaw, pitch;
        int dx, dy;  // sign of the box centre's offset from the screen's centre
    } cases[] = {{0, 0, 0, 0}, {10, 0, 1, 0}, {-10, 0, -1, 0}, {0, 10, 0, -1}, {0, -10, 0, 1}, {8, -6, 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << k.yaw << " pitch " << k.pitch);
        sim_Flight.weapon.weapon_SeekerHead[0] = k.yaw;
        sim_Flight.weapon.weapon_SeekerHead[1] = k.pitch;
        Canvas c(640, 480, 1);
        dbg_DrawObjectLabels();
        int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
        for (const auto& [x, y] : c.ChangedPixels())
            if (c.Get(x, y) == kValue + DBG_YELLOW) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
        ASSERT_GE(maxX, 0);
        // The box centre is the middle of the yellow pixels' extent, measured from the screen
        // centre (320, 240).
        const int cx = (minX + maxX) / 2 - 320, cy = (minY + maxY) / 2 - 240;
        // Offsets within 8 pixels count as centred, so small rounding in the projection does not
        // flip the sign.
        auto sign = [](int v) { return v > 8 ? 1 : v < -8 ? -1 : 0; };
        EXPECT_EQ(sign(cx), k.dx) << cx;
        EXPECT_EQ(sign(cy), k.dy) << cy;
    }
    // The seeker head is global and TearDown does not reset it, so it is zeroed here.
    sim_Flight.weapon.weapon_SeekerHead[0] = sim_Flight.weapon.weapon_SeekerHead[1] = 0.0f;
}

// The air-to-ground target list the simulation keeps is marked by the weapon
// overlay while the current weapon's designation marks it: each entry by the
// kind of its flags, in that kind's colour slot.
TEST_F(DbgOverlayTest, TargetListMarkersFollowTheEntryFlags) {
    // The four objects lie 100000 units ahead at x offsets of -45000, -15000, 15000 and 45000,
    // carrying flags 1, 2, 4 and 8 in that order.
    cvar_Set(CVAR_WEAPON_OVERLAY, 1);
    ObjectRecord objects[4] = {};
    const uint8_t flags[4] = {1, 2, 4, 8};
    for (int32_t i = 0; i < 4; i++) {
        objects[i].position = Ahead(-45000 + 30000 * i, 0, 100000);
        sim_Flight.weapon_seek.weapon_TargetList[i] = WeaponTargetEntry{&objects[i], flags[i]};
    }
    sim_Flight.weapon_seek.weapon_TargetCount = 4;
    {
        Canvas c(640, 480, 1);
        dbg_DrawObjectLabels();
        EXPECT_EQ(c.Count(), 0) << "the designation marks nothing";
    }
    // With designation markers set, each entry in the list is drawn according to its flag.
    sim_Flight.weapon_seek.weapon_DesignationMarkers = 1;
    Canvas c(640, 480, 1);
    dbg_DrawObjectLabels();
    FixScreenPoint at[4];
    // A return of 0 means the point projected onto the screen, and its position is then used to
    // check the markers.
    for (int32_t i = 0; i < 4; i++) ASSERT_EQ(draw_ProjectPoint3D(&objects[i].position, &at[i]), 0);
    // Flag 1: a triangle of half-size 20, its apex above the object.
    EXPECT_GT(Count(c, WEAPON_MARKER_SLOT_LIST), 0);
    // The apex of the triangle is 20 rows above the object's projection.
    EXPECT_EQ(c.Get(at[0].x, at[0].y - 20), kValue + WEAPON_MARKER_SLOT_LIST);
    // Flag 2: a diamond of half-size 20; flag 4: a square of half-size 20.
    EXPECT_EQ(Count(c, WEAPON_MARKER_SLOT_REBUILT), 4 * 20);
    EXPECT_EQ(c.Get(at[1].x, at[1].y - 20), kValue + WEAPON_MARKER_SLOT_REBUILT);
    // A square of half-size 20 is 41 pixels on a side, so its outline is 4 * 40 = 160 pixels, with
    // a corner at (-20, -20).
    EXPECT_EQ(Count(c, WEAPON_MARKER_SLOT_4), 8 * 20);
    EXPECT_EQ(c.Get(at[2].x - 20, at[2].y - 20), kValue + WEAPON_MARKER_SLOT_4);
    // Flag 8: the square inside a diamond of half-size 32.
    EXPECT_GT(Count(c, WEAPON_MARKER_SLOT_8), 8 * 20);
    // Flag 8 draws the square at (-20, -20) and the diamond's top point 32 rows up, both in the
    // same slot.
    EXPECT_EQ(c.Get(at[3].x - 20, at[3].y - 20), kValue + WEAPON_MARKER_SLOT_8);
    EXPECT_EQ(c.Get(at[3].x, at[3].y - 32), kValue + WEAPON_MARKER_SLOT_8);
}

TEST_F(DbgOverlayTest, BombWithoutTargetShowsItsDiamondAndABlinkingMarker) {
    // The bomb is a record of a pool, as the markers find it through its
    // handle.
    std::vector<_COMMON_DCB> records(2);
    // The pool holds two records and the bomb is the second, so the markers must locate it through
    // the pool rather than at its start.
    DcbPool pool{};
    pool.memory = records.data();
    pool.count = 2;
    pool.size = sizeof(_COMMON_DCB);
    ObjectRecord* bomb = &records[1].object;
    bomb->pool = &pool;
    // The record is added while the serial is 77; changing it to 79 later makes it no longer match
    // what was recorded.
    bomb->serial = 77;
    bomb->position = Ahead(0, 0, 100000);
    dbg_BombDebugOn();
    dbg_BombDebugAdd(bomb);
    // The red release diamond stays where the bomb was when it was added, while the white marker
    // follows its current position.
    bomb->position = Ahead(0, -10000, 100000);  // it fell since its release
    const FixWorldPos release = Ahead(0, 0, 100000);
    for (int32_t frame : {1, 2}) {
        SCOPED_TRACE(frame);
        // The frame counter's parity picks the marker shape: odd frames draw a plus (white 8 rows
        // above the centre), even frames an X (white at +8, +8).
        frame_Process.render_FrameCounter = frame;
        Canvas c(640, 480, 1);
        // The projections of the release point and of the bomb now.
        FixScreenPoint r, m;
        ASSERT_EQ(draw_ProjectPoint3D(&release, &r), 0);
        ASSERT_EQ(draw_ProjectPoint3D(&bomb->position, &m), 0);
        // The release point and the bomb must project to different rows, so the diamond and the
        // marker cannot overlap.
        ASSERT_NE(r.y, m.y);
        dbg_DrawBombDebug();
        // A diamond of half-size 8 has 4 * 8 = 32 pixels, with its top point at r.y - 8.
        EXPECT_EQ(Count(c, DBG_RED), 4 * 8);  // the diamond of half-size 8
        EXPECT_EQ(Count(c, DBG_YELLOW) + Count(c, DBG_GREEN), 0) << "no target lines";
        EXPECT_EQ(c.Get(r.x, r.y - 8), kValue + DBG_RED);
        EXPECT_EQ(c.Get(m.x, m.y), kValue + DBG_WHITE);
        const bool plus = frame & 1;
        EXPECT_EQ(c.Get(m.x, m.y - 8) == kValue + DBG_WHITE, plus);
        EXPECT_EQ(c.Get(m.x + 8, m.y + 8) == kValue + DBG_WHITE, !plus);
    }
    // Once the bomb's record is gone from its pool the marker goes; the
    // release diamond stays.
    bomb->serial = 79;
    Canvas c(640, 480, 1);
    // The stale record loses its white marker, but the red release diamond is still drawn.
    dbg_DrawBombDebug();
    EXPECT_EQ(Count(c, DBG_WHITE), 0);
    EXPECT_EQ(Count(c, DBG_RED), 4 * 8);
}

}  // namespace
