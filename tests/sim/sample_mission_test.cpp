// The data set's sample mission loaded whole, its compiled actions bound to
// the game's own table of action keywords.
#include <cstring>

#include "base/filetable.h"
#include "mkdata.h"
#include "mission_write.h"
#include "sim/trig.h"
#include "world/orf.h"
#include "world/trigaction.h"
#include "world/world_fixture.h"

namespace {

class SampleMission : public WorldEnv {};

TEST_F(SampleMission, LoadsWholeWithTheGamesActions) {
    MkMission sample = mkdata_SampleMission();
    Write(MK_SAMPLE_MISSION, mkdata_MissionBuild(sample));
    _ORF* m = orf_Load(MK_SAMPLE_MISSION, 0, trig_ActionTable);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, MK_SAMPLE_MISSION);
    EXPECT_EQ(m->header[ORF_TIME_OF_DAY], 0);  // made 0-based

    // The header names are the ones a joining client forms from the region.
    const struct {
        uint32_t offset;
        const char* name;
    } names[] = {{ORF_DEPTH_NAME, "depth01.pcx"},  {ORF_WATER_NAME, "water01.bmp"},
                 {ORF_SHADOW_NAME, "shadow01.pcx"}, {ORF_TILES_NAME, "bmp01.bms"},
                 {ORF_REFERENCE_NAME, "F1M1.REF"},  {ORF_SKY_NAME, "skymono.pcx"},
                 {ORF_TEXT_NAME, ""}};
    char text[32];
    for (const auto& n : names) {
        orf_HeaderName(m, n.offset, text, sizeof text);
        EXPECT_STREQ(text, n.name) << n.offset;
    }

    EXPECT_EQ(m->models.count, 6u);
    EXPECT_EQ(memcmp(m->models.records + 16, "TOWER.PAK", 10), 0);
    EXPECT_EQ(memcmp(m->models.records + 16 * MK_MODEL_FLAK, "FLAKSITE.PAK", 13), 0);
    // Every player slot 0 to 15 has exactly one start, on its side's group.
    int starts[16] = {};
    int statics = 0, units = 0;
    OrfPlaced p;
    for (uint32_t i = 0; orf_PlacedGet(m, i, &p); i++) {
        if (p.category == 2) {
            ASSERT_LT(p.playerSlot, 16);
            starts[p.playerSlot]++;
            EXPECT_EQ(p.side, p.playerSlot >= 8 ? 1 : 0);
            EXPECT_LT(p.side, m->starts.count);
        } else if (p.dynamic == 0) {
            statics++;
            EXPECT_LT(p.modelIndex, m->models.count);
        } else {
            units++;
        }
    }
    for (int s : starts) EXPECT_EQ(s, 1);
    EXPECT_GT(statics, 0);
    EXPECT_GT(units, 0);
    EXPECT_EQ(m->placed.count, sample.placed.size());
    OrfStartItem item;
    ASSERT_TRUE(orf_StartItemGet(m, 1, 1, &item));
    EXPECT_EQ(item.heading, sample.starts[1][1].heading);
    // The AI routes follow the sides' start groups.
    EXPECT_EQ(m->starts.count, sample.starts.size() + sample.routes.size());
    EXPECT_FALSE(orf_StartItemGet(m, m->starts.count, 0, &item));

    // The trigger, its compiled action bound to play_m, the message text.
    OrfTrigger t;
    ASSERT_TRUE(orf_TriggerGet(m, 0, &t));
    EXPECT_EQ(t.conditionCount, 1);
    EXPECT_EQ(t.actionClass, 3);
    EXPECT_EQ(t.conditions[0].type, 6);
    ASSERT_EQ(m->nodeCount, sample.nodes.size());
    ASSERT_NE(m->nodes[0].action, nullptr);
    ASSERT_NE(m->nodes[0].action->handler, nullptr);
    EXPECT_STREQ(m->nodes[0].action->handler->keyword, "play_m");
    EXPECT_EQ(m->nodes[0].action->arguments, &m->arguments[0]);
    EXPECT_EQ(m->nodes[0].node1, nullptr);
    // The AI flight's airborne trigger: play_m, then start_c.
    ASSERT_TRUE(orf_TriggerGet(m, 1, &t));
    ASSERT_LT(t.actionList, m->nodeCount);
    const OrfTriggerNode* n = &m->nodes[t.actionList];
    ASSERT_NE(n->node1, nullptr);
    EXPECT_STREQ(n->action->handler->keyword, "play_m");
    EXPECT_STREQ(n->node1->action->handler->keyword, "start_c");
    EXPECT_EQ(n->node1->node1, nullptr);
    ASSERT_NE(m->textData, nullptr);
    FileTableEntry* e = file_TableFindNamed(m->textData, "MESSAGES", "WELCOME");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->text, "Welcome to the range.");
    orf_Free(m);
}

}  // namespace
