// The HUD's moving symbols: the velocity marker held to the field, the
// pitch ladder's rungs and labels, the smoothed gun lead sight, the missile
// symbols that need a store, the approach test, and the target information
// leaving the player object alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/filetable.h"
#include "cockpit/avion.h"
#include "cockpit/avion_cue.h"
#include "display/dsurf.h"
#include "fixtures/cvar.h"
#include "display/rast.h"
#include "display/stroke.h"
#include "fixtures/simcalls.h"
#include "hud_fixture.h"
#include "sim/sim_state.h"
#include "world/plane_fields.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

constexpr int32_t kCentre = 128 * 128;
constexpr int32_t kDegree = 0x2000000 / 360;

class HudSymbolTest : public HudTest {
protected:
    CvarGuard cvars_;
    const ScopedValue<FixSinCosBlock> keepMatrix{view_State.viewMatrix};
    const ScopedValue<FixWorldPos> keepEye{view_State.position};
    const ScopedValue<int32_t> keepGunElevation{sim_Process.plane.plane_CurrentDescriptor.gunParameters[3]};
    const ScopedValue<ObjCategoryList[OBJ_CATEGORY_LISTS]> keepLists{sim_ServerLevel.obj.obj_CategoryLists};
    ObjCategoryList* landing = nullptr;

    void SetUp() override {
        HudTest::SetUp();
        test_SimCallsSet();  // the console's unlimited-stores switch
        dsurf_Process.draw_CurrentSurface.xScale = 250;  // the HUD's focal length
        dsurf_Process.draw_CurrentSurface.centreXF = dsurf_Process.draw_CurrentSurface.centreYF = kCentre;
        hud_frame_Flight.HudTextSize[0] = hud_frame_Flight.HudTextSize[1] = 6 * 256;
        font_SetStrokeRotation(0, hud_frame_Flight.HudTextSize[0], hud_frame_Flight.HudTextSize[1], 0);
        hud_ClipWindowSet(0);
        const int32_t h = 90 * 128;
        hud_frame_Flight.HudFieldLeft = kCentre - h;
        hud_frame_Flight.HudFieldRight = kCentre + h;
        hud_frame_Flight.HudFieldTop = kCentre - h;
        hud_frame_Flight.HudFieldBottom = kCentre + h;
        hud_symbol_Flight.HudVelocityMarker = {kCentre, kCentre};
        fix_SinCosAngles(0, 0, 0, &view_State.viewMatrix);
        player.position = {0x40000000u, 0x1000000u, 0x40000000u};
        view_State.position = player.position;
        sim_Process.plane_player.plane_AttitudeChange = {0, 0, 0};
        sim_Process.plane.plane_CurrentDescriptor.gunParameters[3] = 0;
        for (ObjCategoryList& l : sim_ServerLevel.obj.obj_CategoryLists)
            if (l.bit == OBJ_CATEGORY_LANDING) landing = &l;
        landing->count = 0;
        sim_Flight.weapon_seek.weapon_LockState = 0;
        hud_symbol_Flight.hud_InfoShown = hud_symbol_Flight.hud_InfoAirShown = 1;
    }
    void TearDown() override {
        sim_Flight.weapon.weapon_CurrentId = -1;
        sim_Flight.weapon.weapon_Current = _WEAPON_TYPE{};
        sim_Flight.weapon.weapon_Current.index = -1;
        sim_Flight.weapon_seek.weapon_LockState = 0;
        hud_symbol_Flight.hud_InfoShown = hud_symbol_Flight.hud_InfoAirShown = 1;
        hud_symbol_weapon_Flight.HudGunPipper = {0, 0};
        test_SimCallsClear();
        HudTest::TearDown();
    }
    bool LitNear(int32_t x, int32_t y, int32_t r = 1) const {
        for (int32_t dy = -r; dy <= r; dy++)
            for (int32_t dx = -r; dx <= r; dx++)
                if (x + dx >= 0 && x + dx < 256 && y + dy >= 0 && y + dy < 256 && Lit(x + dx, y + dy)) return true;
        return false;
    }
    int32_t LitIn(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
        int32_t n = 0;
        for (int32_t y = y1; y <= y2; y++)
            for (int32_t x = x1; x <= x2; x++) n += Lit(x, y);
        return n;
    }
};

TEST_F(HudSymbolTest, VelocityMarkerIsHeldToTheFieldWithTheClampCross) {
    struct Case {
        FixVec3 motion;
        int32_t x, y, clamped;
    } cases[] = {
        {{0, 0, 50000}, kCentre, kCentre, 0},
        {{2000, -1000, 50000}, kCentre + 2000 * 250 * 128 / 50000, kCentre + 1000 * 250 * 128 / 50000, 0},
        {{50000, 0, 50000}, kCentre + 90 * 128, kCentre, 1},          // 45 degrees right
        {{0, 50000, 50000}, kCentre, kCentre - 90 * 128, 1},          // 45 degrees up
        {{-10, -10, -50000}, kCentre - 90 * 128, kCentre + 90 * 128, 1},  // behind: off to its side
    };
    for (const Case& c : cases) {
        Clear();
        player.motion = c.motion;
        hud_VelocityGroup();
        EXPECT_NEAR(hud_symbol_Flight.HudVelocityMarker.x, c.x, 2) << c.motion.x << " " << c.motion.y;
        EXPECT_NEAR(hud_symbol_Flight.HudVelocityMarker.y, c.y, 2) << c.motion.x << " " << c.motion.y;
        EXPECT_EQ(hud_symbol_Flight.HudVelocityClamped, c.clamped);
        // The cross's arms run through the diagonals of the marker.
        const int32_t mx = hud_symbol_Flight.HudVelocityMarker.x >> 7, my = hud_symbol_Flight.HudVelocityMarker.y >> 7;
        EXPECT_EQ(LitNear(mx + 12, my + 12) && LitNear(mx - 12, my - 12), c.clamped == 1) << c.motion.x;
        // The marker's circle and its three strokes are there in any case.
        EXPECT_TRUE(LitNear(mx, my - 6) && LitNear(mx - 6, my) && LitNear(mx + 6, my));
        EXPECT_FALSE(LitNear(mx, my + 6, 0));
    }
}

TEST_F(HudSymbolTest, LadderRungsFoldTheirLabelsAndMarkTheHorizon) {
    const FixScreenPoint left = {98 * 128, 128 * 128}, right = {158 * 128, 128 * 128};
    auto draw = [&](int32_t degrees) {
        Clear();
        hud_LadderRung(degrees * kDegree + (degrees > 0 ? 1 : 0), left, right);
        return pixels;
    };
    struct Case {
        int32_t degrees;
        bool label, solid;
        int32_t tick;  // direction of the end ticks, 0 none
    } cases[] = {{0, false, true, 0}, {10, true, true, 1}, {-10, true, false, -1}, {100, true, true, 1},
                 {-170, true, false, -1}, {180, false, true, 0}};
    for (const Case& c : cases) {
        draw(c.degrees);
        // The labels stand 8 units beyond the ends.
        EXPECT_EQ(LitIn(162, 120, 175, 126) > 0, c.label) << c.degrees;
        EXPECT_EQ(LitIn(81, 120, 94, 126) > 0, c.label) << c.degrees;
        // Half-rungs run 24 units inwards: solid above the horizon, dashed below.
        const int32_t run = LitIn(99, 128, 121, 128);
        EXPECT_EQ(run == 23, c.solid) << c.degrees << " " << run;
        EXPECT_GT(run, 0);
        EXPECT_EQ(Lit(98, 130), c.tick > 0) << c.degrees;
        EXPECT_EQ(Lit(98, 126), c.tick < 0) << c.degrees;
        // The horizon's strokes are centred on the ends.
        EXPECT_EQ(Lit(80, 128) && Lit(176, 128), c.tick == 0) << c.degrees;
    }
    // Past the vertical the numbers run back: 100 degrees reads as 80.
    const std::vector<uint8_t> eighty = draw(80);
    EXPECT_EQ(draw(100), eighty);
    EXPECT_NE(draw(70), eighty);
}

TEST_F(HudSymbolTest, LadderFollowsThePitchFromTheMarker) {
    struct Case {
        int32_t pitch, horizonY;
    } cases[] = {{0, 128}, {5, 150}, {-5, 106}};
    for (const Case& c : cases) {
        Clear();
        player.angles.pitch = c.pitch * kDegree;
        hud_PitchLadder();
        // The horizon's stroke centred on the left end, 29.8 pixels out.
        EXPECT_TRUE(LitNear(80, c.horizonY)) << c.pitch;
        EXPECT_TRUE(LitNear(176, c.horizonY)) << c.pitch;
        // The rung 10 degrees up, with its labels, one step higher.
        const int32_t up = c.horizonY - 44;
        EXPECT_TRUE(LitNear(110, up)) << c.pitch;
        EXPECT_GT(LitIn(158, up - 8, 178, up + 4), 0) << c.pitch;
    }
    // The ladder moves with the marker.
    Clear();
    player.angles.pitch = 0;
    hud_symbol_Flight.HudVelocityMarker = {kCentre + 20 * 128, kCentre + 10 * 128};
    hud_PitchLadder();
    EXPECT_TRUE(LitNear(100, 138) && LitNear(196, 138));
    EXPECT_FALSE(LitNear(80, 128, 0));
}

TEST_F(HudSymbolTest, LeadSightClosesAQuarterOfTheGapEachFrame) {
    sim_Process.plane_player.plane_AttitudeChange.heading = 0x2000;  // turning right
    sim_Flight.weapon.weapon_CurrentId = 0;
    auto settle = [&](int32_t frames) {
        for (int32_t i = 0; i < frames; i++) hud_GunLeadSight();
        return hud_symbol_weapon_Flight.HudGunPipper;
    };
    // Without a target the sight rests at the 190.0 range.
    const FixScreenPoint far = settle(60);
    EXPECT_NE(far.x, kCentre);
    ObjectRecord target{};
    target.position = {player.position.x, player.position.y, player.position.z + (100u << 16)};
    player.target = &target;
    const FixScreenPoint first = settle(1);
    const FixScreenPoint near = settle(60);
    player.target = nullptr;
    // Less lead at the shorter range; the first frame took a quarter of it.
    EXPECT_LT(std::abs(near.x - kCentre), std::abs(far.x - kCentre));
    EXPECT_NEAR(first.x - far.x, (near.x - far.x) / 4, 4);
    EXPECT_NEAR(first.y - far.y, (near.y - far.y) / 4, 4);
    // The sight's ring is drawn round the pipper.
    EXPECT_TRUE(LitNear(near.x >> 7, (near.y >> 7) - 6));
}

TEST_F(HudSymbolTest, MissileSymbolsNeedAStoreOrTheUnlimitedSwitch) {
    struct Case {
        int32_t weapon, unlimited;
        bool armed, drawn;
        int32_t radius;  // of the circle about the centre
    } cases[] = {{2, 0, true, false, 55}, {2, 1, true, true, 55}, {17, 1, true, true, 55},
                 {1, 0, true, false, 20}, {1, 1, true, true, 20}, {2, 1, false, false, 55}};
    for (const Case& c : cases) {
        Clear();
        sim_Flight.weapon.weapon_CurrentId = c.weapon;
        sim_Flight.weapon.weapon_Current = weapon_Types[c.weapon];
        cvar_Set(CVAR_UNLIMITED_STORES, c.unlimited);
        jet->head.flags = c.armed ? (uint32_t)PLANE_ARMED : 0u;
        hud_SymbolSequencer();
        EXPECT_EQ(LitNear(128, 128 - c.radius), c.drawn) << c.weapon << " " << c.unlimited;
        EXPECT_EQ(LitNear(128 - c.radius, 128), c.drawn) << c.weapon << " " << c.unlimited;
    }
}

// The range scale's bracket (48 units of scale for the row's second range)
// reaches the seeker's range, or the missile's reach where a missile
// launched at the aircraft's speed would fall short of it: the AGM-88 and
// the AGM-65G lock farther out than they fly, the AGM-65B does not.
TEST_F(HudSymbolTest, RangeBracketEndsAtTheMissilesReach) {
    auto row = [](const char* id) {
        for (int32_t i = 0; i < WEAPON_TYPES; i++)
            if (strcmp(weapon_Types[i].id, id) == 0) return i;
        return 0;
    };
    struct Case {
        const char* id;
        int32_t speed;
        bool short_;  // the reach ends the bracket
    } cases[] = {{"AGM88", 0x16000, true}, {"AGM88", 0, true}, {"AGM65G", 0x16000, true}, {"AGM65B", 0x16000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Clear();
        sim_Flight.weapon.weapon_CurrentId = row(c.id);
        sim_Flight.weapon.weapon_Current = weapon_Types[sim_Flight.weapon.weapon_CurrentId];
        player.speed = c.speed;
        hud_RangeScale();
        // The bracket's top: the first lit row of column 206 (its top stroke
        // runs from x 205 as wide as the bracket is tall, a quarter of the
        // scale's width at least) below the scale's top (y 92) and its label.
        int32_t top = -1;
        for (int32_t y = 100; y < 137 && top < 0; y++)
            if (Lit(206, y)) top = y;
        const double m = sim_Flight.weapon.weapon_Current.secondRange / 380;
        const double seeker = sim_Flight.weapon.weapon_Current.seekerRange / 380;
        const double reach = (double)weapon_MissileReach(&sim_Flight.weapon.weapon_Current, c.speed) / 380 / 65536;
        EXPECT_EQ(reach < seeker, c.short_) << reach << " against " << seeker;
        EXPECT_NEAR(top, 140 - 48 * std::min(seeker, reach) / m, 1.5);
    }
}

// The medium-range missile's steering circle lies off the HUD centre by the
// target's direction less the seeker's, 12 units a degree, held within 60
// units: on the centre once the head looks at the target, on whichever side
// the target lies. (A target left of or below the nose once pinned the
// circle to the right or top edge.)
TEST_F(HudSymbolTest, SteeringCircleLiesTowardTheTargetOffTheSeeker) {
    struct Case {
        float right, up;          // the target's direction, degrees
        float headRight, headUp;  // the seeker head's
        int32_t x, y;             // the circle's centre off the HUD centre, pixels (y up)
    } cases[] = {{-3, 0, -3, 0, 0, 0},   {-2, -1, 0, 0, -24, -12}, {2, 1, 0, 0, 24, 12},
                 {-9, 0, 0, 0, -60, 0},  {0, -8, 0, 0, 0, -60},    {-4, -2, -3, -2, -12, 0}};
    ObjectRecord target{};
    player.target = &target;
    sim_Flight.weapon.weapon_CurrentId = 2;
    sim_Flight.weapon.weapon_Current = weapon_Types[2];
    cvar_Set(CVAR_UNLIMITED_STORES, 1);
    jet->head.flags = PLANE_ARMED;
    const double ahead = 0x4000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << " right, " << c.up << " up");
        Clear();
        const double r = c.right * 0.017453292519943295, u = c.up * 0.017453292519943295;
        target.position = {player.position.x + (uint32_t)(int32_t)std::lround(ahead * std::tan(r)),
                           player.position.y + (uint32_t)(int32_t)std::lround(ahead * std::tan(u) / std::cos(r)),
                           player.position.z + (uint32_t)ahead};
        sim_Flight.weapon.weapon_SeekerHead[0] = c.headRight;
        sim_Flight.weapon.weapon_SeekerHead[1] = c.headUp;
        hud_SymbolSequencer();
        const int32_t x = 128 + c.x, y = 128 - c.y;
        // Its radius of 2: lit two pixels either side, dark at its middle.
        EXPECT_TRUE(LitNear(x - 2, y) && LitNear(x + 2, y) && LitNear(x, y - 2) && LitNear(x, y + 2))
            << "no circle at " << x << "," << y;
        EXPECT_FALSE(LitNear(x, y, 0));
    }
    sim_Flight.weapon.weapon_SeekerHead[0] = sim_Flight.weapon.weapon_SeekerHead[1] = 0;
    player.target = nullptr;
}

TEST_F(HudSymbolTest, ApproachTestChoosesAnAlignedFriendlyRunway) {
    ObjectRecord runway{};
    landing->items[0] = &runway;
    landing->count = 1;
    struct Case {
        bool armed;
        int32_t headingDegrees;
        uint8_t alliance, stateFlags, info;
        uint32_t ahead;  // world units
        bool chosen, wrongEnd;
    } cases[] = {
        {false, 0, 0x08, 0, 1, 0x4000000, true, false},
        {false, 44, 0x08, 0, 1, 0x4000000, true, false},
        {true, 0, 0x08, 0, 1, 0x4000000, false, false},     // armed: no approach
        {false, 0, 0x04, 0, 1, 0x4000000, false, false},    // not the landing side
        {false, 0, 0x08, OBJ_STATE_WAITING, 1, 0x4000000, false, false},
        {false, 0, 0x08, 0, 1, 149422080u + 65536u, false, false},  // too far
        {false, 60, 0x08, 0, 1, 0x4000000, false, false},
        {false, 180, 0x08, 0, 0, 0x4000000, false, true},   // from the far end
        {false, 140, 0x08, 0, 0, 0x4000000, false, true},
        {false, 180, 0x08, 0, 1, 0x4000000, false, false},  // the information byte set
    };
    for (const Case& c : cases) {
        Clear();
        jet->head.flags = c.armed ? (uint32_t)PLANE_ARMED : 0u;
        runway.flags = c.alliance;
        runway.angles.heading = c.headingDegrees * kDegree;
        runway.position = {player.position.x, player.position.y, player.position.z + c.ahead};
        player.stateFlags = c.stateFlags;
        hud_symbol_Flight.hud_InfoShown = c.info;
        hud_frame_Flight.HudApproachShown = 0;
        hud_SymbolSequencer();
        EXPECT_EQ(hud_symbol_ClientLevel.HudApproachRunway == &runway, c.chosen) << c.headingDegrees << " " << c.armed;
        EXPECT_EQ(hud_frame_Flight.HudApproachShown == 1, c.chosen) << c.headingDegrees;
        EXPECT_EQ(hud_symbol_Flight.HudWrongEndCue == 1, c.wrongEnd) << c.headingDegrees;
        if (c.chosen) {
            // Lined up on the runway: the course bar and the glide-path bar
            // stand near the marker.
            EXPECT_GT(LitIn(100, 90, 156, 166), 0);
        }
    }
    player.stateFlags = 0;
}

TEST_F(HudSymbolTest, TargetSymbolsLeaveThePlayerObjectAlone) {
    ObjectRecord target{};
    target.known = 1;
    target.position = {player.position.x + 0x100000u, player.position.y, player.position.z + 0x4000000u};
    target.velocity = {0, 0, -0x8000};
    player.target = &target;
    player.velocity = {0x1234, -0x5678, 0x9ABC};
    player.motion = {0x20000, 0x1000, 0x300000};
    const ObjectRecord before = player;
    sim_Flight.weapon.weapon_CurrentId = 2;
    sim_Flight.weapon.weapon_Current = weapon_Types[2];
    sim_Flight.weapon_seek.weapon_LockState = 2;
    hud_TargetInfo();
    hud_ContactBoxes();
    EXPECT_EQ(memcmp(&player.velocity, &before.velocity, sizeof player.velocity), 0);
    EXPECT_EQ(memcmp(&player.motion, &before.motion, sizeof player.motion), 0);
    // In view: the locked target's diamond round its box, nothing left out.
    EXPECT_EQ(hud_symbol_weapon_Flight.HudTargetOffscreen, 0);
    EXPECT_GT(LitCount(), 0);
    // Behind the aircraft the box is left out and the arrow is wanted.
    target.position.z = player.position.z - 0x4000000u;
    hud_ContactBoxes();
    EXPECT_EQ(hud_symbol_weapon_Flight.HudTargetOffscreen, 1);
    player.target = nullptr;
}

TEST_F(HudSymbolTest, WrongEndTextNeedsTheSpeedLimitAndNoWarning) {
    // The game data texts: only item 423.
    std::vector<FileTableEntry> entries(430, FileTableEntry{"", 0, 0, 0});
    entries[423].text = "WRONG END";
    FileTable table{};
    table.count = (uint32_t)entries.size();
    table.entries = entries.data();
    const ScopedValue keepData(world_Flight.level.level_GameData, static_cast<void*>(&table));
    ObjectRecord runway{};
    runway.flags = OBJ_FLAG_ALLIANCE_B;
    runway.angles.heading = 180 * kDegree;
    runway.position = {player.position.x, player.position.y, player.position.z + 0x4000000u};
    landing->items[0] = &runway;
    landing->count = 1;
    hud_symbol_Flight.hud_InfoShown = 0;
    struct Case {
        float knots;
        int32_t lights;
        bool shown;
    } cases[] = {{300.0f, 0, true}, {790.0f, 0, true}, {791.0f, 0, false}, {300.0f, 4, false}};
    for (const Case& c : cases) {
        Clear();
        jet->state.knots = c.knots;
        avion_cue_Flight.avion_WarningLights = c.lights;
        hud_SymbolSequencer();
        EXPECT_EQ(hud_symbol_Flight.HudWrongEndCue, 1);
        // The text is centred on the HUD.
        EXPECT_EQ(LitIn(100, 120, 156, 136) > 0, c.shown) << c.knots << " " << c.lights;
    }
    avion_cue_Flight.avion_WarningLights = 0;
}

TEST_F(HudSymbolTest, NumberFormatsTakeOnlyOneNumericConversion) {
    struct Case {
        const char* format;
        const char* text;
    } cases[] = {{"RNG %d", "RNG 12"}, {"%3d NM", " 12 NM"}, {"RNG", "RNG 12"}, {"RNG %s", "RNG %s 12"},
                 {"%d %d", "%d %d 12"}, {"%x", "%x 12"}, {"50%% %d", "50% 12"}};
    char out[HUD_SCRATCH_SIZE];
    for (const Case& c : cases) {
        hud_InsertNumber(c.format, 12, out, sizeof out);
        EXPECT_STREQ(out, c.text) << c.format;
    }
}

TEST_F(HudSymbolTest, SteeringCueFollowsTheSteerpointBearing) {
    PlanePlayerFields* f = plane_PlayerFields(&player);
    const PlanePlayerFields savedFields = *f;
    const ScopedValue keepRoute(world_Process.level.level_WaypointList);
    f->waypointCount = 1;
    f->waypointIndex = 0;
    world_Process.level.level_WaypointList.entries[0] = {(int32_t)(player.position.x + 0x1000000u), (int32_t)player.position.z};
    const FixWorldPos point = {player.position.x + 0x1000000u, player.position.y, player.position.z};
    const int32_t bearing = obj_Bearing(&player.position, &point);
    struct Case {
        int32_t offDegrees;  // steerpoint bearing minus heading
        uint32_t aircraftFlags;
        int32_t dx;          // pixels from the marker
    } cases[] = {{0, 0, 0}, {45, 0, 16}, {-45, 0, -16}, {120, 0, 32}, {-170, 0, -32}, {45, PLANE_ON_GROUND, 0}};
    for (const Case& c : cases) {
        Clear();
        player.angles.heading = (int32_t)(((uint32_t)bearing - (uint32_t)(c.offDegrees * kDegree)) & FIX_ANGLE_MASK);
        jet->head.flags = c.aircraftFlags;
        hud_SteeringCue();
        EXPECT_TRUE(LitNear(128 + c.dx, 127)) << c.offDegrees;
        EXPECT_FALSE(LitNear(128 - c.dx, 124, 0) && c.dx != 0) << c.offDegrees;
    }
    *f = savedFields;
}

TEST_F(HudSymbolTest, TargetArrowPointsToTheTargetLeftOut) {
    const ScopeExit restoreMode([mode = rast_Process.poly_PixelMode] { poly_SetPixelMode(mode); });
    poly_SetPixelMode(POLY_MODE_8);
    ObjectRecord target{};
    player.target = &target;
    struct Case {
        int32_t dx, dy;   // the target's offset (behind the aircraft)
        int32_t x, y;     // the arrow's tip: 110 units at 0.8 pixels each
        bool offscreen;
    } cases[] = {{0x100000, 0, 128 + 88, 128, true},
                 {-0x100000, 0, 128 - 88, 128, true},
                 {0, 0x100000, 128, 128 - 88, true},
                 {0x100000, 0, 0, 0, false}};
    for (const Case& c : cases) {
        Clear();
        target.position = {player.position.x + (uint32_t)c.dx, player.position.y + (uint32_t)c.dy,
                           player.position.z - 0x10000u};
        hud_symbol_weapon_Flight.HudTargetOffscreen = c.offscreen ? 1 : 0;
        hud_TargetArrow();
        if (!c.offscreen) {
            EXPECT_EQ(LitCount(), 0);
            continue;
        }
        EXPECT_TRUE(LitNear(c.x - (c.x - 128) / 20, c.y - (c.y - 128) / 20, 2)) << c.dx << " " << c.dy;
        EXPECT_GT(LitCount(), 10);
        EXPECT_FALSE(LitNear(256 - c.x, 256 - c.y, 4)) << c.dx << " " << c.dy;
    }
    player.target = nullptr;
    hud_symbol_weapon_Flight.HudTargetOffscreen = 0;
}

}  // namespace
