// Mission files: the trigger cut, the trigger block, the
// text table, damaged files (quiet and fatal) and the region rule.
#include <unistd.h>

#include <cstring>

#include "base/filetable.h"
#include "platform/le.h"
#include "mission_write.h"
#include "mkdata.h"
#include "base/fatal.h"
#include "base/appstr.h"
#include "world/orf.h"
#include "world/trigaction.h"
#include "world/world_state.h"
#include "world_fixture.h"

namespace {

// Small builds a mission image in memory. Load writes it to T.ORF and loads it, binding its
// actions to kActions unless another table, or nullptr, is given.
class Orf : public WorldEnv {
protected:
    // A small mission with every array present; tests change it.
    static MkMission Small() {
        MkMission m;
        // The file's region 3 and time of day 2 are the values RegionRule expects a load to take
        // over.
        m.region = 3;
        m.timeOfDay = 2;
        mkdata_MissionTerrainNames(&m, "SMALL.REF");
        m.array1.assign(2 * ORF_ARRAY1_SIZE, 0x11);
        m.models = {"A.PAK", ""};
        OrfPlaced p{};
        p.x = 0x80000000;
        p.category = 1;
        m.placed = {p};
        // Three groups: two items, none, and one more, for an item total of 3. The third group's
        // items start right after the first group's.
        m.array5 = {std::vector<uint8_t>(2 * ORF_ARRAY5_ITEM_SIZE, 0x55), {}, std::vector<uint8_t>(12, 0x66)};
        // Two start groups of one and two items. Item (1,1) is {9,10,11,12}, whose first and last
        // words are read back as x and heading.
        m.starts = {{{1, 2, 3, 4}}, {{5, 6, 7, 8}, {9, 10, 11, 12}}};
        m.triggers = {OrfTrigger{}};
        m.counters = {7};
        m.messages = {{"NULLMSG", "none.wav"}};
        m.text = mkdata_TableBuild({{"MESSAGES", {{"HELLO", "Hello there."}}}});
        return m;
    }
    // The actions' table the loads bind to: one keyword, id 21.
    static int32_t Play(const int32_t*) { return 1; }
    // The table ends at the entry with a null keyword. Actions with id 21 bind to the first entry.
    static constexpr TriggerActionEntry kActions[] = {{"play_m", 21, 1, Play}, {nullptr, 0, 0, nullptr}};
    _ORF* Load(const MkMission& m, uint32_t flags = 0, const TriggerActionEntry* actions = kActions) {
        Write("T.ORF", mkdata_MissionBuild(m));
        return orf_Load("T.ORF", flags, actions);
    }
};

// As the cases show, the count is capped at four, and kind 0 marks the last condition. A last
// condition of kind 4 is dropped, one step down. For example, count 5 with kinds {1,1,1,4} is cut
// to 4; the fourth is kind 4, so the count drops to 3 and kind[2] becomes 0.
TEST_F(Orf, TriggerConditionsAreCut) {
    // Count and the four condition kinds as stored; count and kinds as read.
    struct Case {
        const char* what;
        uint8_t count;
        uint8_t kinds[4];
        uint8_t wantCount;
        uint8_t wantKinds[4];
    } cases[] = {
        {"six read as four, the fourth ends", 6, {1, 2, 3, 1}, 4, {1, 2, 3, 0}},
        {"a last extended one dropped", 2, {1, 4, 0, 0}, 1, {0, 4, 0, 0}},
        {"the cut past four sees the fourth", 5, {1, 1, 1, 4}, 3, {1, 1, 0, 4}},
        {"a single extended one leaves none", 1, {4, 0, 0, 0}, 0, {4, 0, 0, 0}},
        {"the last ends the chain", 3, {2, 1, 1, 3}, 3, {2, 1, 0, 3}},
        {"no conditions: untouched", 0, {4, 4, 4, 4}, 0, {4, 4, 4, 4}},
    };
    MkMission mission = Small();
    mission.triggers.clear();
    for (const Case& c : cases) {
        OrfTrigger t{};
        t.conditionCount = c.count;
        for (int i = 0; i < 4; i++) {
            t.conditions[i].kind = c.kinds[i];
            // A fixed type on every condition, so any edit other than to the kind shows up.
            t.conditions[i].type = 6;
        }
        mission.triggers.push_back(t);
    }
    _ORF* m = Load(mission);
    ASSERT_NE(m, nullptr);
    // Triggers were pushed in the order of the cases, so trigger i is checked against case i.
    for (uint32_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        OrfTrigger t;
        ASSERT_TRUE(orf_TriggerGet(m, i, &t));
        EXPECT_EQ(t.conditionCount, cases[i].wantCount) << cases[i].what;
        for (int k = 0; k < 4; k++) {
            EXPECT_EQ(t.conditions[k].kind, cases[i].wantKinds[k]) << cases[i].what << " " << k;
            EXPECT_EQ(t.conditions[k].type, 6) << cases[i].what;  // only the kind is edited
        }
    }
    orf_Free(m);
}

TEST_F(Orf, GroupsAndTheTextTableAfterTheArrays) {
    // Trigger-block word 0: no nodes, and the text follows array 9.
    _ORF* m = Load(Small());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nodes, nullptr);
    // Without a trigger block, the node, action and argument counts are all zero.
    EXPECT_EQ(m->nodeCount + m->actionCount + m->argumentCount, 0u);
    ASSERT_NE(m->textData, nullptr);
    EXPECT_STREQ(file_TableFindNamed(m->textData, "MESSAGES", "HELLO")->text, "Hello there.");
    // Groups bound to their items in order; an empty group has none.
    ASSERT_EQ(m->array5.count, 3u);
    EXPECT_EQ(m->array5.itemTotal, 3u);
    // The group pointers point into one shared items buffer, offset by the items of the groups
    // before them.
    EXPECT_EQ(m->array5.groups[0].items, m->array5.items);
    EXPECT_EQ(m->array5.groups[1].items, nullptr);
    EXPECT_EQ(m->array5.groups[2].items, m->array5.items + 2 * ORF_ARRAY5_ITEM_SIZE);
    EXPECT_EQ(m->array5.groups[2].items[0], 0x66);
    EXPECT_EQ(m->starts.itemTotal, 3u);
    OrfStartItem s;
    ASSERT_TRUE(orf_StartItemGet(m, 1, 1, &s));
    EXPECT_EQ(s.x, 9u);
    EXPECT_EQ(s.heading, 12u);
    EXPECT_EQ(m->array1.count, 2u);
    EXPECT_EQ(m->counters.count, 1u);
    orf_Free(m);

    // A text table in a file of its own.
    MkMission named = Small();
    // The embedded text is cleared, so the table can come only from T.TXT.
    named.textName = "T.TXT";
    Write("T.TXT", named.text);
    named.text.clear();
    m = Load(named);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(file_TableFindNamed(m->textData, "MESSAGES", "HELLO")->text, "Hello there.");
    orf_Free(m);
}

TEST_F(Orf, TriggerBlockIsBound) {
    MkMission mission = Small();
    mission.triggerBlock = true;
    mission.blockValue = 9;
    mission.closingValues = {1, 2, 3};
    // Node 0 -> action 0 (play_m), nodes 1 and 2; node 1 -> action 1
    // (unknown id 99), node 2 -> action 2 (kind 3/2: no handler).
    mission.nodes = {{0, 0, 0, 0, 0, 1, 0, 2, 0}, {0, 0, 0, 1, 0, -1, 0, -1, 0}, {0, 0, 0, 2, 0, -1, 0, 0, 0}};
    // In each action, words 1 and 2 are its kind, word 3 is its id and word 5 is its argument
    // index. Action 0 takes arguments[1], so its first word is 4.
    mission.actions = {{0, 3, 1, 21, 0, 1, 0}, {0, 3, 1, 99, 0, -1, 0}, {0, 3, 2, 21, 0, 0, 0}};
    mission.arguments = {{1, 2, 3}, {4, 5, 6}};
    _ORF* m = Load(mission);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->blockValue, 9);
    EXPECT_EQ(m->closingValues[2], 3);
    OrfTriggerNode* n = m->nodes;
    EXPECT_EQ(n[0].action, &m->actions[0]);
    EXPECT_EQ(n[0].node1, &n[1]);
    EXPECT_EQ(n[0].node2, &n[2]);
    EXPECT_EQ(n[1].node1, nullptr);
    // Node 2's second link is index 0, so it points back at node 0; links may form cycles.
    EXPECT_EQ(n[2].node2, &n[0]);
    ASSERT_NE(m->actions[0].handler, nullptr);
    EXPECT_EQ(m->actions[0].handler, &kActions[0]);
    EXPECT_EQ(m->actions[0].arguments->word[0], 4);
    EXPECT_EQ(m->actions[1].handler, nullptr);  // no such id
    EXPECT_EQ(m->actions[1].arguments, nullptr);
    EXPECT_EQ(m->actions[2].handler, nullptr);  // not kind 3/1
    // The file image keeps its indices.
    EXPECT_STREQ(file_TableFindNamed(m->textData, "MESSAGES", "HELLO")->text, "Hello there.");
    orf_Free(m);
    // No action table: the mission loads, its actions bound to nothing.
    m = Load(mission, 0, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->nodes[0].action, &m->actions[0]);
    for (uint32_t i = 0; i < m->actionCount; i++) EXPECT_EQ(m->actions[i].handler, nullptr) << i;
    orf_Free(m);
}

TEST_F(Orf, DamagedFilesFailQuietlyAndLeaveNothing) {
    std::vector<uint8_t> good = mkdata_MissionBuild(Small());
    // Returns a copy of the good image with v written little-endian at byte offset at.
    auto patched = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> f = good;
        for (int i = 0; i < 4; i++) f[at + i] = (uint8_t)(v >> (8 * i));
        return f;
    };
    MkMission badIndex = Small();
    badIndex.triggerBlock = true;
    badIndex.nodes = {{0, 0, 0, 1, 0, -1, 0, -1, 0}};  // action 1 of 1
    badIndex.actions = {{0, 3, 1, 21, 0, -1, 0}};
    MkMission badArgument = badIndex;
    badArgument.nodes[0][3] = 0;
    badArgument.actions[0][5] = -2;
    MkMission badText = Small();
    badText.text[0] = 'X';
    MkMission missingText = Small();
    missingText.textName = "NONE.TXT";
    size_t array1 = ORF_HEADER_SIZE;
    // The offset of array 5 in Small's image: the header, then each earlier array's 4-byte count
    // and its bytes as Small lays them out. The group cases patch words just past it.
    size_t array5 = array1 + (4 + 16) + 4 + (4 + 32) + (4 + 76);
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"not MISS", patched(0, 0x5353494E)},
        {"version 3", patched(4, 3)},
        {"shorter than the header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"array count past the end", patched(array1, 0x20000000)},
        {"array count wraps 32 bits", patched(array1, 0x20000001)},
        {"group items past the end", patched(array5 + 4, 0xFFFFFFFF)},
        {"group total over 32 bits", patched(array5 + 12, 0xFFFFFFFF)},
        {"trigger block flagged, absent", patched(ORF_TRIGGER_BLOCK_FLAG, 1)},
        {"node index out of range", mkdata_MissionBuild(badIndex)},
        {"argument index below -1", mkdata_MissionBuild(badArgument)},
        {"text not RTXT", mkdata_MissionBuild(badText)},
        {"text table cut", std::vector<uint8_t>(good.begin(), good.end() - 8)},
        {"text file missing", mkdata_MissionBuild(missingText)},
        {"empty file", {}},
    };
    // Taken before the loads, so FreeSince(marker) counts only what the failed loads left behind.
    void* marker = mem_AllocEx(0, 4, "marker");
    for (const Case& c : cases) {
        Write("BAD.ORF", c.file);
        EXPECT_EQ(orf_Load("BAD.ORF", 0), nullptr) << c.what;
    }
    EXPECT_EQ(orf_Load("MISSING.ORF", 0), nullptr);
    // A null name returns null even in fatal mode.
    EXPECT_EQ(orf_Load(nullptr, ORF_FATAL), nullptr);
    EXPECT_EQ(FreeSince(marker), 0);  // everything allocated was freed
}

// In a child process: the application strings, then a fatal load.
void FatalLoad(const std::vector<uint8_t>& file, const char* name) {
    // Exit codes 99 and 98 mark a set-up failure in the child, apart from APP_EXIT_DATA_ERROR and
    // 0.
    setenv("KRX_PLATFORM", "headless", 1);
    mem_HeapInit();
    if (!test_ChildWorkDirEnter("krx_orf")) test_ChildExit(99);
    if (mkdata_WriteAppStrings(".") != 0) test_ChildExit(98);
    // An empty image writes no file, which gives the missing-file case.
    if (!file.empty()) test_WriteFile(name, file);
    // The messages the fatal box shows come from this table, so it must be loaded before the fatal
    // load.
    app_StringTable = file_TableLoad("APPSTR.BIN");  // as the start-up loads it
    file_ReportSet(1);
    orf_Load(name, ORF_FATAL);
    test_ChildExit(0);
}

TEST(OrfDeath, FatalModeEndsWithTheString) {
    // The threadsafe style runs each death test in a fresh run of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MkMission sample = mkdata_SampleMission();
    std::vector<uint8_t> good = mkdata_MissionBuild(sample);
    std::vector<uint8_t> notMission = good, version = good, text = good;
    notMission[0] = 'N';
    version[4] = 1;
    // The sample's text table is the file's tail, so this byte is the first of its tag.
    text[good.size() - sample.text.size()] = 'X';  // "XTXT"
    ::testing::ExitedWithCode exited(APP_EXIT_DATA_ERROR);
    EXPECT_EXIT(FatalLoad(notMission, "N.ORF"), exited, "\"N.ORF\" is not a mission file");
    EXPECT_EXIT(FatalLoad(version, "V.ORF"), exited, "\"V.ORF\" has the wrong version");
    EXPECT_EXIT(FatalLoad(text, "X.ORF"), exited, "\"X.ORF\" has a damaged text table");
    // The fatal box is the only one: the file layer does not report the
    // missing file first.
    EXPECT_EXIT(FatalLoad({}, "GONE.ORF"), exited, "^box: KRX: orf_Load[^\n]*GONE.ORF");
    // An intact file loads, and the child reaches its own exit code 0.
    EXPECT_EXIT(FatalLoad(good, "F1M1.ORF"), ::testing::ExitedWithCode(0), "");
}

// By the cases: in single player, region -1 takes the file's region and its 0-based time (3 and
// 1). A chosen region keeps the caller's region and time. A forced time of 0 or more replaces the
// time. In multiplayer, region and time stay as the caller set them, whether or not a time is
// forced.
TEST_F(Orf, RegionRule) {
    // File region 3, time of day 2 (1 once 0-based).
    struct Case {
        const char* what;
        bool singlePlayer;
        int32_t region, timeOfDay, forced;
        int32_t wantRegion, wantTime;
    } cases[] = {
        {"single player, region open", true, -1, 4, -1, 3, 1},
        {"single player, region chosen", true, 5, 4, -1, 5, 4},
        {"single player, forced time", true, -1, 4, 2, 3, 2},
        {"forced time with the region chosen", true, 5, 4, 0, 5, 0},
        {"multiplayer keeps the rotation's choice", false, 7, 3, -1, 7, 3},
        {"multiplayer, region open", false, -1, 3, 2, -1, 3},
    };
    Write("T.ORF", mkdata_MissionBuild(Small()));
    for (const Case& c : cases) {
        // Every case sets all four inputs, so nothing carries over from the case before.
        world_Process.level.level_GameMode.singlePlayer = c.singlePlayer;
        world_Process.level.level_Region = c.region;
        world_Process.level.level_TimeOfDay = c.timeOfDay;
        world_Process.level.level_TimeOfDayForced = c.forced;
        _ORF* m = orf_Load("T.ORF", 0);
        ASSERT_NE(m, nullptr) << c.what;
        EXPECT_EQ(world_Process.level.level_Region, c.wantRegion) << c.what;
        EXPECT_EQ(world_Process.level.level_TimeOfDay, c.wantTime) << c.what;
        orf_Free(m);
    }
}

}  // namespace
