// The names of objects and their labels: a player's aircraft is named by
// its player's entry in the network's player table.
#include <gtest/gtest.h>

#include "base/filetable.h"
#include "base/mem.h"
#include "fixtures/scoped.h"
#include "fixtures/simcalls.h"
#include "mkdata.h"
#include "net/client.h"
#include "net/player.h"
#include "net/net_state.h"
#include "sim/sim_state.h"
#include "sim/target_fixture.h"
#include "world/level.h"
#include "world/pak.h"
#include "world/world_state.h"

namespace {

// The simulation's targeting fixture with the rooms' tables handed down as
// the start-up does, and the player's aircraft the client's.
class TargetNames : public TargetEnv {
protected:
    const ScopedValue<PlayerTableEntry[PLAYER_TABLE_SIZE]> keepPlayers_{net_Process.player.player_Table};
    void TablesSet() override { test_SimCallsSet(); }
    void SetUp() override {
        TargetEnv::SetUp();
        // The base setup runs first because it makes the aircraft held in the player field, which
        // is then handed to the client as its own.
        net_Process.client.Client_PlayerObject = player;
    }
    void TearDown() override {
        // The client's pointer is cleared before the base teardown so it never outlives the
        // aircraft it names.
        net_Process.client.Client_PlayerObject = nullptr;
        TargetEnv::TearDown();
    }
};

TEST_F(TargetNames, DisplayNames) {
    _PAK_HEADER model{};
    snprintf(model.name, sizeof model.name, "tank.pak");
    ObjectRecord* o = Make(0, 0, 0);
    char text[64];
    // A null object yields an empty string, and an object without a model yields the literal text
    // checked below.
    obj_FormatName(text, sizeof text, nullptr);
    EXPECT_STREQ(text, "");
    obj_FormatName(text, sizeof text, o);
    EXPECT_STREQ(text, "NOPAK");
    o->model = &model;
    o->groundUnit = 1;
    o->group = 3;
    o->member = 2;
    world_Flight.level.level_GameData = nullptr;
    obj_FormatName(text, sizeof text, o);
    EXPECT_STREQ(text, "tank.pak ??? 2");

    MkTableGroup group{"RT", {}};
    // Two hundred items, named by their index, so that items 27, 180 and 181 exist and group 100
    // falls past the end.
    for (uint32_t i = 0; i < 200; i++) group.items.push_back({std::string("I").append(std::to_string(i)), "", 0, 0, 0});
    group.items[180].text = "  +40";
    group.items[181].text = "Alpha";
    group.items[27].text = "-3";
    const std::vector<uint8_t> image = mkdata_TableBuild({group});
    world_Flight.level.level_GameData = file_TableRelocate(image.data(), static_cast<uint32_t>(image.size()));
    ASSERT_NE(world_Flight.level.level_GameData, nullptr);
    struct Case {
        uint8_t kind, group;
        const char* text;
    } cases[] = {
        {1, 3, "tank.pak 42"},
        {1, 4, "tank.pak Alpha 2"},
        {0, 0, "tank.pak -3 2"},
        {1, 100, "tank.pak ??? 2"},
    };
    // Traced: ground group 3 reads item 180, whose "+40" is added to member 2 to give 42. Group 4
    // reads item 181, printed before the member. Group 0 of a non-ground object reads item 27,
    // printed as it stands.
    for (const Case& c : cases) {
        o->groundUnit = c.kind;
        o->group = c.group;
        obj_FormatName(text, sizeof text, o);
        EXPECT_STREQ(text, c.text);
    }
    // Cut to the buffer.
    char small[6];
    obj_FormatName(small, sizeof small, o);
    // Six bytes hold five characters and the terminator.
    EXPECT_STREQ(small, "tank.");
    // A player's aircraft: the name of its player.
    o->flags = OBJ_FLAG_PLAYER;
    o->player = 1;
    snprintf(net_Process.player.player_Table[1].name, sizeof net_Process.player.player_Table[1].name, "Hawk");
    obj_DisplayName(o, text, sizeof text);
    // For a player's aircraft, the player's table name takes the place of group and member.
    EXPECT_STREQ(text, "tank.pak Hawk");
    // Labels.
    sim_ServerLevel.obj_target.obj_LabelTable[0] = ObjLabelEntry{1, 4, 7, 0, o};
    sim_ServerLevel.obj_target.obj_LabelTable[1] = ObjLabelEntry{1, 4, 7, 2, o};
    sim_ServerLevel.obj_target.obj_LabelCount = 2;
    obj_ComposeLabel(0, text, sizeof text);
    EXPECT_STREQ(text, "tank.pak Hawk Alpha 7");
    obj_ComposeLabel(1, text, sizeof text);
    EXPECT_STREQ(text, "tank.pak Hawk ");
    // Index 2 equals the label count, so it is refused.
    EXPECT_EQ(obj_ComposeLabel(2, text, sizeof text), -1);
    mem_Free(world_Flight.level.level_GameData);
    world_Flight.level.level_GameData = nullptr;
    sim_ServerLevel.obj_target.obj_LabelCount = 0;
}

}  // namespace
