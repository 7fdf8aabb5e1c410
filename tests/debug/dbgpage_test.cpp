// The AI information block, the mission trigger page and the counter page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "cockpit/hud.h"
#include "dbgpage_fixture.h"
#include "debug/dbgpage.h"
#include "display/hw3d.h"
#include "sim/ai.h"
#include "sim/obj.h"
#include "sim/trig.h"
#include "world/objarray.h"
#include "world/orf.h"
#include "world/world_state.h"
#include "net/net_state.h"

namespace {

// One AI unit forms the whole server object list, and the client player targets a separate record
// carrying the unit's serial 77. The page reaches the server-side unit through that serial; the
// case that changes the copy to 78 gets nothing drawn.
class AiPageTest : public PageTest {
public:
    // The fixture owns the unit and keeps it across the SetUp re-runs in the case loop below, so
    // any field SetUp does not assign keeps what an earlier case wrote.
    std::unique_ptr<_AI_DCB> unit = std::make_unique<_AI_DCB>();
    // player is the client's aircraft, copy is its target as the client holds it, and own is a
    // target the unit chases in the first test.
    ObjectRecord player{}, copy{}, own{};
    int32_t waypoint[6] = {};

    void SetUp() override {
        PageTest::SetUp();
        ObjectRecord& o = unit->object;
        o.pool = &world_ServerLevel.objarray.level_ServerArrays.ai;
        o.serial = 77;
        o.aiClass = 1;
        o.speed = 88212;  // 1.346 a tick: 510 knots
        o.position = FixWorldPos{0x1000000, 0x200000, 0x1000000};
        // Each byte picks one line of the block. State 5 reads ATTACKING TARGET, and route 3 with
        // waypoint 12 gives the WAYGROUP line. The missile and burst counts give the SR, MR and
        // BOMBS lines, ownTargets 1 reads CAN PATROL, engagement 3 reads ANY RANGE, and weapon 6
        // reads AI SR MISSILE.
        unit->aiState = 5;
        unit->routeNumber = 3;
        unit->waypointNumber = 12;
        unit->shortMissiles = 2;
        unit->longMissiles = 4;
        unit->gunBursts = 6;
        unit->ownTargets = 1;
        unit->engagement = 3;
        unit->weapon = 6;
        // A value of 1 draws WINGMAN in yellow at the head of the right column and adds the
        // waypoint distance; 0 draws FLIGHT LEADER in green and drops that distance.
        unit->isMember = 1;
        // The unit's record heads the server list, so it is the only object the serial lookup can
        // find; TearDown nulls this pointer again.
        net_Flight.server.Server.objects = &o;
        copy.serial = 77;
        player.target = &copy;
        net_Process.client.Client_PlayerObject = &player;
    }
};

TEST_F(AiPageTest, ShowsTheTargetsServerSideState) {
    // A target of its own 2 NM away along x (half the difference / 190).
    own.position = unit->object.position;
    // The offset is 760 × 65536; half of it is 380 × 65536, and that over 190 is 2 × 65536,
    // printed as 2.00.
    own.position.x += 2 * 380 * 65536;
    unit->object.target = &own;
    // A waypoint 1 NM away along z.
    waypoint[0] = 0x1000000;
    waypoint[1] = 0x200000;
    // By the same rule, 380 × 65536 along z halves to 190 × 65536 and divides to 1.00.
    waypoint[2] = 0x1000000 + 380 * 65536;
    // Only the first three entries, a position, are filled; the rest stay zero.
    unit->waypoint = waypoint;
    dbg_DrawAiInfo();
    // The first seven lines form the left column, and WINGMAN starts the right one. The ID and
    // TARGET lines end right after their label here.
    const std::vector<std::string> want = {
        "ID: ",
        "ATTACKING TARGET",
        "WAYGROUP_NUMBER= 3  WAYPOINT_NUMBER=12",
        "SPEED: 510 kts",
        "TARGET: ",
        "DISTANCE TO TARGET:  2.00 NM",
        "DISTANCE TO WAYPOINT:  1.00 NM",
        "WINGMAN",
        "SR = 2",
        "MR = 4",
        "BOMBS = 6",
        "PATROL = CAN PATROL",
        "RANGE = ANY RANGE",
        "WEAPON ARMED = AI SR MISSILE",
    };
    EXPECT_EQ(Texts(), want);
    // Left column from layout (20, 120), step 5; right column from (140, 120).
    ASSERT_EQ(lines.size(), want.size());
    EXPECT_EQ(lines[0].x, 20);
    EXPECT_EQ(lines[0].y, 120);
    EXPECT_EQ(lines[1].y, 125);
    EXPECT_EQ(lines[0].colour, DBG_GREEN);
    EXPECT_EQ(lines[4].colour, DBG_RED);
    EXPECT_EQ(lines[7].x, 140);
    EXPECT_EQ(lines[7].y, 120);
    EXPECT_EQ(lines[7].colour, DBG_YELLOW);
}

TEST_F(AiPageTest, NoOwnTargetReadsNoneAndZero) {
    // The unit has no target of its own, so the target line reads NONE with a zero distance. As a
    // non-member it shows no waypoint distance and names itself leader.
    unit->isMember = 0;
    dbg_DrawAiInfo();
    EXPECT_TRUE(Has("TARGET: NONE"));
    EXPECT_TRUE(Has("DISTANCE TO TARGET:  0.00 NM"));
    EXPECT_EQ(Find("DISTANCE TO WAYPOINT"), nullptr);
    ASSERT_NE(Find("FLIGHT LEADER"), nullptr);
    EXPECT_EQ(Find("FLIGHT LEADER")->colour, DBG_GREEN);
}

TEST_F(AiPageTest, TargetsThatAreNoAiAircraftGiveNoBlock) {
    struct Case {
        const char* name;
        void (*set)(AiPageTest*);
    } cases[] = {
        {"no target", [](AiPageTest* t) { t->player.target = nullptr; }},
        {"unknown to the server", [](AiPageTest* t) { t->copy.serial = 78; }},
        {"human player", [](AiPageTest* t) { t->unit->object.flags = OBJ_FLAG_PLAYER; }},
        {"AI class 2", [](AiPageTest* t) { t->unit->object.aiClass = 2; }},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case; the last is taken down by the framework,
        // so the drawing state put back is the one from before the test.
        TearDown();
        // SetUp rebuilds the surface and empties the line list before the case changes one field.
        SetUp();
        c.set(this);
        // A copy of the untouched background, used to show that not even the panel is drawn when
        // the target is rejected.
        std::vector<uint8_t> before = pixels;
        dbg_DrawAiInfo();
        EXPECT_TRUE(lines.empty()) << c.name;
        EXPECT_EQ(pixels, before) << c.name << ": no panel either";
    }
}

TEST_F(AiPageTest, ArmedWeaponOutsideTheTableLeavesOnlyItsLineOut) {
    // Both 39 and 255 lie past the weapon names. Only that line is dropped, while the lines around
    // it are still drawn.
    for (uint8_t w : {39, 255}) {
        // The tap list only grows, so it is emptied before each draw.
        lines.clear();
        unit->weapon = w;
        dbg_DrawAiInfo();
        EXPECT_EQ(Find("WEAPON ARMED"), nullptr) << (int)w;
        EXPECT_TRUE(Has("RANGE = ANY RANGE")) << (int)w;
    }
}

// From these rows and the first test: states 0 to 10 have names while 11 and up read ?. Patrol 0
// and 1 have names. Range has names for 1, 2 and 3, while 0 and 4 read ?.
TEST_F(AiPageTest, NameBytesOutsideTheirTablesShowAQuestionMark) {
    struct Case {
        uint8_t state, patrol, range;
        const char *stateText, *patrolText, *rangeText;
    } cases[] = {
        {0, 0, 1, "WAITING FOR TRIGGER", "PATROL = NO PATROL", "RANGE = SR ONLY"},
        {10, 1, 2, "ESCORTING", "PATROL = CAN PATROL", "RANGE = LR ONLY"},
        {11, 2, 0, "?", "PATROL = ?", "RANGE = ?"},
        {255, 255, 4, "?", "PATROL = ?", "RANGE = ?"},
    };
    for (const Case& c : cases) {
        lines.clear();
        unit->aiState = c.state;
        unit->ownTargets = c.patrol;
        unit->engagement = c.range;
        dbg_DrawAiInfo();
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].text, c.stateText);
        EXPECT_TRUE(Has(c.patrolText)) << c.patrolText;
        EXPECT_TRUE(Has(c.rangeText)) << c.rangeText;
    }
}

// ---- Trigger and counter pages ----

class MissionPageTest : public PageTest {
protected:
    // SetUp aims the level's mission pointer at this record, and the base TearDown nulls it.
    _ORF mission{};
    std::vector<uint8_t> triggers, counters;

    void SetUp() override {
        PageTest::SetUp();
        // hud_ListPosition is the trigger page's scroll index, and the page writes it back.
        // Zeroing it here and in TearDown keeps one test's scroll out of the next.
        hud_frame_Flight.hud_ListPosition = 0;
        world_ServerLevel.level.level_Mission = &mission;
    }
    void TearDown() override {
        hud_frame_Flight.hud_ListPosition = 0;
        PageTest::TearDown();
    }
    // Builds count zeroed records of ORF_TRIGGER_SIZE bytes each. Zero bytes read as unmatched,
    // unfired and link 0 in every slot.
    void Triggers(uint32_t count) {
        triggers.assign((size_t)count * ORF_TRIGGER_SIZE, 0);
        mission.triggers = OrfArray{triggers.data(), count};
    }
    // Condition slots start TRIG_SLOTS bytes into a record and take TRIG_SLOT_SIZE bytes each.
    uint8_t* Slot(uint32_t trigger, uint32_t slot) {
        return triggers.data() + (size_t)trigger * ORF_TRIGGER_SIZE + TRIG_SLOTS + slot * TRIG_SLOT_SIZE;
    }
};

// From these rows: a scroll at or past the count drops by one page of 20 and stops at 0, a
// negative scroll becomes 0, and any other scroll stays. The page then lists min(20, count −
// first) records, so 45 at 47 gives 27 and 18 lines, and 5 at 5 gives 0 and 5.
TEST_F(MissionPageTest, ScrollIndexStepsBackIntoRange) {
    struct Case {
        int32_t count, scroll, first, shown;
    } cases[] = {
        {30, 30, 10, 20}, {5, 5, 0, 5}, {30, 0, 0, 20}, {30, 25, 25, 5}, {30, -3, 0, 20}, {45, 47, 27, 18},
    };
    for (const Case& c : cases) {
        lines.clear();
        Triggers((uint32_t)c.count);
        hud_frame_Flight.hud_ListPosition = c.scroll;
        dbg_DrawTriggerPage();
        EXPECT_EQ(hud_frame_Flight.hud_ListPosition, c.first) << c.count << " at " << c.scroll;
        ASSERT_EQ((int32_t)lines.size(), c.shown) << c.count << " at " << c.scroll;
        char first[32];
        // Each line begins with its record number in two columns, so this prefix shows which
        // record the list starts on.
        snprintf(first, sizeof first, "TRIGGER %2d =   ", c.first);
        EXPECT_EQ(lines[0].text.substr(0, strlen(first)), first);
    }
}

// Marks in the expected text: 1 means met, * means met and momentary, and 0 means unmet. After a
// link-4 slot, the next slot shows x after a double space, and a chain is cut after four slots.
TEST_F(MissionPageTest, ConditionMarks) {
    Triggers(4);
    // 0: met, then an unmet continuation of it.
    Slot(0, 0)[TRIG_SLOT_MATCHED] = 1;
    Slot(0, 0)[TRIG_SLOT_LINK] = 4;
    // 1: momentary and met, AND unmet.
    Slot(1, 0)[TRIG_SLOT_MATCHED] = 1;
    Slot(1, 0)[TRIG_SLOT_MOMENTARY] = 1;
    Slot(1, 0)[TRIG_SLOT_LINK] = 1;
    // 2: links that never end stop after the four records.
    for (uint32_t s = 0; s < 4; s++) Slot(2, s)[TRIG_SLOT_LINK] = 2;
    // 3: fired, one unmet condition.
    triggers[3 * ORF_TRIGGER_SIZE + TRIG_FIRED] = 1;
    dbg_DrawTriggerPage();
    const std::vector<std::string> want = {
        "TRIGGER  0 =   - 1  - x -",
        "TRIGGER  1 =   - * - 0 -",
        "TRIGGER  2 =   - 0 - 0 - 0 - 0 -",
        "TRIGGER  3 =   - 0 -",
    };
    EXPECT_EQ(Texts(), want);
    ASSERT_EQ(lines.size(), 4u);
    // Unfired records are cyan and fired ones dark green, and the list sits at x 160.
    EXPECT_EQ(lines[0].colour, DBG_CYAN);
    EXPECT_EQ(lines[3].colour, DBG_DARK_GREEN);
    EXPECT_EQ(lines[0].x, 160);
    EXPECT_EQ(lines[1].y, 25);
}

TEST_F(MissionPageTest, CountersAllShownYellowWhileRunning) {
    // Counter records are four bytes: a little-endian 16-bit value in bytes 0 and 1 and a running
    // flag in byte 3. So bytes 4 and 5 give 0x012C = 300, and 0xFFFF gives 65535.
    uint8_t c[3 * ORF_COUNTER_SIZE] = {};
    c[0] = 7;
    c[4] = 0x2C;
    c[5] = 0x01;  // 300
    c[7] = 1;     // running
    c[8] = 0xFF;
    c[9] = 0xFF;  // 65535
    mission.counters = OrfArray{c, 3};
    dbg_DrawCounterPage();
    // Values are right-aligned in four columns; 65535 needs five and runs past them.
    const std::vector<std::string> want = {"COUNTER  0 =    7", "COUNTER  1 =  300", "COUNTER  2 = 65535"};
    EXPECT_EQ(Texts(), want);
    ASSERT_EQ(lines.size(), 3u);
    // Only counter 1, which is running, is yellow; counter 0 is stopped and cyan.
    EXPECT_EQ(lines[0].colour, DBG_CYAN);
    EXPECT_EQ(lines[1].colour, DBG_YELLOW);
    EXPECT_EQ(lines[0].x, 20);
    EXPECT_EQ(lines[0].y, 20);
}

TEST_F(MissionPageTest, WithoutRecordsOnlyThePanelAndNoPanelOnACard) {
    // The mission is set but both arrays are empty, so no line is tapped, yet the shaded panels
    // still change pixels.
    dbg_DrawTriggerPage();
    dbg_DrawCounterPage();
    EXPECT_TRUE(lines.empty());
    EXPECT_NE(pixels, std::vector<uint8_t>(320 * 240, kBack)) << "the panels are drawn";
    // With the 3D card flag set, neither page touches the surface at all.
    hw3d_Process.hw3d_Active = 1;
    Surface(320, 240);
    dbg_DrawTriggerPage();
    dbg_DrawCounterPage();
    EXPECT_EQ(pixels, std::vector<uint8_t>(320 * 240, kBack));
    hw3d_Process.hw3d_Active = 0;
}

// Stored images of the three pages on the 320 x 240 surface. A change meant
// to alter a page prints its new hash.
TEST_F(AiPageTest, StoredImages) {
    // A local mission for this test only; the base TearDown nulls the level pointer before this
    // record goes out of scope.
    _ORF mission{};
    std::vector<uint8_t> t(3 * ORF_TRIGGER_SIZE, 0);
    // Marks trigger 0's first slot as met.
    t[TRIG_SLOTS + TRIG_SLOT_MATCHED] = 1;
    t[ORF_TRIGGER_SIZE] = 1;
    // Counter 0 is 5 and running; counter 1 is 9 and stopped.
    uint8_t c[2 * ORF_COUNTER_SIZE] = {5, 0, 0, 1, 9, 0, 0, 0};
    mission.triggers = OrfArray{t.data(), 3};
    mission.counters = OrfArray{c, 2};
    world_ServerLevel.level.level_Mission = &mission;
    hud_frame_Flight.hud_ListPosition = 0;
    CheckStoredImages(
        {
            {"ai", dbg_DrawAiInfo, 0x2a055a911920b977ull},
            {"trigger", dbg_DrawTriggerPage, 0xe7a7b3529bf7a85bull},
            {"counter", dbg_DrawCounterPage, 0x2f039576c9464679ull},
        },
        {}, [this](const StoredImage& k) {
            // Cyan text over a shaded panel, whatever the stored image says.
            EXPECT_GT(std::count(pixels.begin(), pixels.end(), (uint8_t)(100 + DBG_CYAN)), 50) << k.name;
            // The fixture's shade table maps every entry of level L to L + 1, so byte 6 can only
            // come from a level-5 lookup, the one behind the text.
            EXPECT_GT(std::count(pixels.begin(), pixels.end(), (uint8_t)6), 1000) << k.name;
        });
}

}  // namespace
