// Developer readout pages and their switches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dbgpage_fixture.h"
#include "fixtures/scoped.h"
#include "debug/console.h"
#include "debug/dbgobj.h"
#include "debug/dbgoverlay.h"
#include "debug/dbgreadout.h"
#include "debug/dbgtext.h"
#include "debug/debug_state.h"
#include "input/ffb.h"
#include "input/input_state.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "net/net_state.h"

namespace {

using ReadoutTest = PageTest;

// With no player object the page returns before touching the surface, so no lines appear and every
// pixel keeps the fixture's background.
TEST_F(ReadoutTest, PositionPageWithoutPlayerDrawsAndClearsNothing) {
    net_Process.client.Client_PlayerObject = nullptr;
    dbg_DrawPositionPage();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(pixels, std::vector<uint8_t>(320 * 240, kBack));
}

TEST_F(ReadoutTest, PositionPageClearsOnlyTheSelectedFrame) {
    ObjectRecord player{};
    // Positions carry 12 fraction bits a foot and a tile spans 1 << 25. So x = (3 << 25) + (100 <<
    // 12) reads 24676 feet, tile 3, 100 feet into it. In the same way, z reads 57364 feet, tile 7,
    // offset 20.
    player.position = FixWorldPos{(3u << 25) + (100u << 12), 5000u << 12, (7u << 25) + (20u << 12)};
    // Angles are shown divided by 0x10000, so 0x40000 reads as yaw 4 and 0x20000 as pitch 2.
    player.angles = FixAngles{0x40000, 0x20000, 0};
    net_Process.client.Client_PlayerObject = &player;
    // A 320 x 240 frame of 16 bits (153,600 bytes) inside a larger block:
    // the bytes past the frame stay as they were.
    std::vector<uint8_t> block(300000, 0x55);
    _DRAW_SURFACE s;
    draw_InitSurfaceDesc(&s, block.data(), 320, 240, 2);
    draw_SelectSurface(&s);
    dbg_DrawPositionPage();
    // Only the frame's bytes are cleared: its first and last byte become 0, while the first byte
    // past it and the block's end keep 0x55.
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[320 * 240 * 2 - 1], 0);
    EXPECT_EQ(block[320 * 240 * 2], 0x55);
    EXPECT_EQ(block.back(), 0x55);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].text, "POSITION = x=24676feet, y=5000feet, z=57364feet");
    EXPECT_EQ(lines[1].text, "ORIENTATION = yaw=4, pitch=2, roll=0");
    EXPECT_EQ(lines[2].text, "TILE = (3, 7)");
    EXPECT_EQ(lines[3].text, "POSITION IN TILE = (100, 20)");
    // Lines start at (10, 10) and step down 16 pixels each.
    EXPECT_EQ(lines[0].x, 10);
    EXPECT_EQ(lines[0].y, 10);
    EXPECT_EQ(lines[1].y, 26);
}

TEST_F(ReadoutTest, ObjectListsGoOnInTheClientColumn) {
    // 40 server objects overflow the column (10 + 16 n passes 464 at n = 29).
    std::vector<ObjectRecord> server(40), client(3);
    for (size_t i = 0; i + 1 < server.size(); i++) server[i].next = &server[i + 1];
    for (size_t i = 0; i + 1 < client.size(); i++) client[i].next = &client[i + 1];
    // Each flag word is followed by a space, so a line ends in a space even when no flag is set,
    // as the last client line shows.
    server[0].flags = OBJ_FLAG_STATIC | OBJ_FLAG_ALLIANCE_A | 0x80;
    client[1].flags = OBJ_FLAG_PLAYER | OBJ_FLAG_WINGMAN;
    net_Flight.server.Server.objects = server.data();
    const ScopedValue keepKnown(net_Flight.client.Client.knownObjects, client.data());
    dbg_DrawObjectLists();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].text, "SERVER");
    EXPECT_EQ(lines[1].text, "0 : DCB STATIC ENEMY NOAI ");
    const PageLine* c = Find("CLIENT");
    ASSERT_NE(c, nullptr);
    // The client list starts its own column at x = 320, back at the top row.
    EXPECT_EQ(c->x, 320);
    EXPECT_EQ(c->y, 10);
    const PageLine& last = lines.back();
    EXPECT_EQ(last.text, "2 : DCB ");
    // No line of either list may be placed below y = 464.
    for (const PageLine& l : lines) EXPECT_LE(l.y, 464) << l.text;
    EXPECT_TRUE(Has("1 : DCB PLAYER WINGMAN "));
}

TEST_F(ReadoutTest, TargetListMarksTheFirstBitThatIsSet) {
    ObjectRecord a{}, b{}, c{};
    const ScopedValue keepTargets(sim_Flight.weapon_seek.weapon_TargetList);
    const ScopedValue keepCount(sim_Flight.weapon_seek.weapon_TargetCount);
    // Entry a carries bits 0 and 1, b bits 2 and 3, c none; only the lowest set bit picks the tag
    // shown.
    sim_Flight.weapon_seek.weapon_TargetList[0] = WeaponTargetEntry{&a, 1 | 2};
    sim_Flight.weapon_seek.weapon_TargetList[1] = WeaponTargetEntry{&b, 4 | 8};
    sim_Flight.weapon_seek.weapon_TargetList[2] = WeaponTargetEntry{&c, 0};
    sim_Flight.weapon_seek.weapon_TargetCount = 3;
    // The shoot list: the candidates the radar built; a stale entry past
    // the count is not shown.
    const ScopedValue keepCandidates(sim_ServerLevel.obj_target.obj_Candidates);
    const ScopedValue keepCandidateCount(sim_ServerLevel.obj_target.obj_CandidateCount);
    sim_ServerLevel.obj_target.obj_Candidates[0] = &c;
    sim_ServerLevel.obj_target.obj_Candidates[1] = &a;
    // A count of 1 leaves the stale candidate in slot 1 out of the listing.
    sim_ServerLevel.obj_target.obj_CandidateCount = 1;
    dbg_DrawTargetLists();
    // Seven lines in all: the current target, the shoot list header, one candidate, the target
    // list header and three targets.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0].text, "CURRENT TARGET : NONE");
    EXPECT_EQ(lines[1].text, "Shootlist:");
    char listing[DBG_LINE_SIZE];
    // The candidate line must match the object listing format exactly. It is erased afterwards so
    // the target list lines keep fixed indices.
    dbg_ObjectListingLine(&c, listing, sizeof listing);
    EXPECT_EQ(lines[2].text, listing);
    lines.erase(lines.begin() + 2);
    EXPECT_EQ(lines[2].text, "Target List:");
    auto ends = [](const std::string& s, const std::string& tail) {
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    };
    EXPECT_TRUE(ends(lines[3].text, " (GPS)")) << lines[3].text;
    EXPECT_TRUE(ends(lines[4].text, " (SAM)")) << lines[4].text;
    // An entry with no bit set gets no tag in parentheses.
    EXPECT_EQ(lines[5].text.find('('), std::string::npos) << lines[5].text;
}

TEST_F(ReadoutTest, FeedbackPageShowsScalesAndValuesInDegreesOrPercent) {
    const ScopedValue keepSettings(input_Process.ffb.ffb_SettingsTable);
    const ScopedValue keepForces(input_Process.ffb.ffb_ForceValues);
    // Scales show as percent, so 0.5 gives 50.00%. The yaw force shows in degrees (12.00), and the
    // level force shows as a percent of 1 (0.75 gives 75.00%).
    input_Process.ffb.ffb_SettingsTable[FFB_YAW].scale = 0.5f;
    input_Process.ffb.ffb_SettingsTable[FFB_LEVEL].scale = 0.25f;
    input_Process.ffb.ffb_ForceValues[FFB_CH_YAW] = 12.0f;
    input_Process.ffb.ffb_ForceValues[FFB_CH_LEVEL] = 0.75f;
    dbg_DrawFeedbackPage();
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0].text, "Yaw = 50.00%  (12.00 degrees)");
    EXPECT_EQ(lines[5].text, "Level = 25.00%  (75.00%)");
    EXPECT_EQ(lines[8].text.rfind("Ground Friction = ", 0), 0u);
    // The ninth line sits eight steps of 16 below y = 10, at y = 138.
    EXPECT_EQ(lines[8].y, 10 + 8 * 16);
}

TEST_F(ReadoutTest, DeveloperWordsSwitchThePagesTheFrameDraws) {
    // With no page bit set, the frame draws nothing at all.
    debug_Process.dbgreadout.dbg_ReadoutPages = 0;
    dbg_ReadoutFrame();
    EXPECT_TRUE(lines.empty());
    // Page names match in any case. Each known name returns 1 and flips its page, so a second call
    // turns it off again.
    EXPECT_EQ(con_Execute("page locale"), 1);
    EXPECT_EQ(con_Execute("PAGE TIMING"), 1);
    EXPECT_EQ(debug_Process.dbgreadout.dbg_TimingPageShown, 1);
    dbg_ReadoutFrame();
    EXPECT_NE(Find("locale = "), nullptr);
    EXPECT_NE(Find("TICKS = "), nullptr);
    lines.clear();
    con_Execute("page locale");
    con_Execute("page timing");
    EXPECT_EQ(debug_Process.dbgreadout.dbg_TimingPageShown, 0);
    dbg_ReadoutFrame();
    EXPECT_TRUE(lines.empty());
    // An unknown page name returns 0 and changes nothing.
    EXPECT_EQ(con_Execute("page nothing"), 0);
}

}  // namespace

namespace {

// Stored images of the readout pages on the 320 x 240 surface, drawn over
// a fixed state: a player with a target, two server objects, fixed force
// values. A change meant to alter a page prints its new hash.
TEST_F(ReadoutTest, StoredImages) {
    ObjectRecord player{}, target{}, server[2]{};
    // The player sits in tile (3, 5) at 2000 feet. Its target and the two server objects are
    // zeroed apart from the link and one player flag.
    player.position = FixWorldPos{3u << 25, 2000u << 12, 5u << 25};
    player.target = &target;
    net_Process.client.Client_PlayerObject = &player;
    server[0].next = &server[1];
    server[1].flags = OBJ_FLAG_PLAYER;
    net_Flight.server.Server.objects = server;
    const ScopedValue keepForces(input_Process.ffb.ffb_ForceValues);
    // Every force value is fixed and the settings are copied from the defaults, so the images
    // depend only on the state set here.
    for (float& v : input_Process.ffb.ffb_ForceValues) v = 0.5f;
    const ScopedValue keepSettings(input_Process.ffb.ffb_SettingsTable);
    memcpy(input_Process.ffb.ffb_SettingsTable, ffb_SettingsDefaults, sizeof input_Process.ffb.ffb_SettingsTable);
    CheckStoredImages({
        {"position", dbg_DrawPositionPage, 0x182d372ff6d6408cull},
        {"objects", dbg_DrawObjectLists, 0xb1366aa7ade3915cull},
        {"feedback", dbg_DrawFeedbackPage, 0x8167b21ed491ae0cull},
    });
}

}  // namespace

namespace {

TEST(ReadoutFill, DigitsFillTheRunOfTheTemplate) {
    // The run of # sets the width. Values are zero-padded to it and clamped to all nines when too
    // wide. A negative value gives one place to its sign (-7 gives -007, -123456789 gives
    // -9999999). A template with no run is copied unchanged.
    struct Case {
        const char* templ;
        int32_t value;
        const char* out;
    } cases[] = {
        {"FRAME=######", 42, "FRAME=000042"},
        {"BEHIND=####", 12345, "BEHIND=9999"},
        {" HP=####", -7, " HP=-007"},
        {"AOA=########", -123456789, "AOA=-9999999"},
        {"DIFF=########", 0, "DIFF=00000000"},
        {"no digits", 5, "no digits"},
    };
    for (const Case& c : cases) {
        char out[64];
        dbg_ReadoutFill(c.templ, c.value, out, sizeof out);
        EXPECT_STREQ(out, c.out) << c.templ << " " << c.value;
    }
    // A buffer too small for the run keeps the template cut, never overruns.
    char small[8];
    // Seven characters and the terminator fill the eight bytes, and the six-place run cannot fit,
    // so only the template's first # survives.
    dbg_ReadoutFill("FRAME=######", 1, small, sizeof small);
    EXPECT_STREQ(small, "FRAME=#");
}

TEST_F(ReadoutTest, ReadoutsPageFillsEveryTemplate) {
    ObjectRecord player{};
    // 250 hit points fill the four places of the HP template as 0250.
    player.hitPoints = 250;
    net_Process.client.Client_PlayerObject = &player;
    dbg_DrawReadoutTemplates();
    // Eleven filled templates, then the SYNC line and the avail DCBS line, make 13 lines.
    ASSERT_EQ(lines.size(), 13u);
    for (int i = 0; i < 11; i++) {
        // Each filled line keeps its template's length and has no # left over.
        EXPECT_EQ(lines[i].text.size(), strlen(dbg_ReadoutTemplates[i])) << lines[i].text;
        EXPECT_EQ(lines[i].text.find('#'), std::string::npos) << lines[i].text;
    }
    EXPECT_EQ(lines[4].text, " HP=0250");
    EXPECT_EQ(lines[11].text.rfind("SYNC=", 0), 0u);
    EXPECT_EQ(lines[12].text.rfind("avail DCBS = ", 0), 0u);
    EXPECT_EQ(lines[1].y, lines[0].y + 16);
}

// The test shot falls from the player onto flat ground: straight down onto
// a target below hits; a target beside the fall, a shot carried past it by
// the player's speed, and no target at all miss.
TEST_F(ReadoutTest, TestShotFallsOntoTheTarget) {
    ObjectRecord player{}, target{};
    target.position = FixWorldPos{0x40000000u, 0, 0x40000000u};
    net_Process.client.Client_PlayerObject = &player;
    struct Case {
        uint32_t dx;
        int32_t vx;
        ObjectRecord* target;
        int32_t hit;
    } cases[] = {
        {0, 0, &target, 1},
        {0x200000, 0, &target, 0},
        {0, 0x4000, &target, 0},
        {(uint32_t)-0x50000, 0x1000, &target, 1},  // about 160 frames of fall carry it over the target
        {0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        // dx is added as unsigned, so the negative case wraps to a start point short of the target
        // on x; the player always starts 0x100000 above the ground.
        player.position = FixWorldPos{target.position.x + c.dx, 0x100000, target.position.z};
        player.velocity = FixVec3{c.vx, 0, 0};
        player.target = c.target;
        // dbg_TestShot returns 1 for a hit and 0 for a miss, and it also returns 0 when the player
        // has no target.
        EXPECT_EQ(dbg_TestShot(), c.hit) << c.dx << " " << c.vx;
    }
    // The word runs it and says what came of it.
    player.position = FixWorldPos{target.position.x, 0x100000, target.position.z};
    player.velocity = FixVec3{};
    player.target = &target;
    EXPECT_EQ(dbg_ReadoutWord("TEST SHOT"), 1);
    // The word prints its result to the debug text ring. The newest shown line is at shown - 1 and
    // starts with the ~5 colour code.
    EXPECT_STREQ(dbg_TextShownLine(debug_ClientLevel.dbgtext.dbg_Text.shown - 1), "~5TEST SHOT: HIT");
}

}  // namespace
