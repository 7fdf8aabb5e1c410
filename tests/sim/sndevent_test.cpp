// The game's sound events against a level's trigger table: the sample data
// set's table plays every event the game fires, and a table that leaves an
// event silent (no trigger, a sound without data, a set without members)
// is told which one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "sound/output_fixture.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/sndevent.h"
#include "sound/sndtrig.h"

namespace {

// One silent event as the check reports it: its type, subtype and id, plus the event's name.
struct Gap {
    uint16_t type, subtype, id;
    std::string name;
};

class SndEventTest : public SoundOutputTest {
protected:
    SndTrigFile table = {};
    // Holds the sound number of each weapon row; it is passed to the check through the context.
    uint16_t rowSounds[WEAPON_TYPES] = {};
    SndEventContext context = {};

    void SetUp() override {
        SoundOutputTest::SetUp();
        for (int32_t i = 0; i < WEAPON_TYPES; i++) rowSounds[i] = (uint16_t)weapon_Types[i].soundNumber;
        // The context carries the KRX type's aircraft and order sound types, the row sounds and
        // their count. It is built once here and reused by every check.
        context = {(uint16_t)sim_Process.plane.plane_TypeKrx.aircraftSoundType, (uint16_t)sim_Process.plane.plane_TypeKrx.orderSoundType, rowSounds,
                   WEAPON_TYPES};
    }
    void TearDown() override {
        sndtrig_Free(&table);
        SoundOutputTest::TearDown();
    }
    // The events the table built from `t` leaves silent.
    std::vector<Gap> Gaps(const MkSndTrig& t) {
        // The table member is reused across calls, so the previous load is freed first; TearDown
        // frees the last one.
        sndtrig_Free(&table);
        test_WriteFile("LEVEL.PWF", mkdata_SndTrigBuild(t));
        EXPECT_EQ(sndtrig_Load("LEVEL.PWF", &table), 1);
        std::vector<Gap> gaps;
        // The check calls the callback once per silent event, with the vector as user data, and
        // returns how many events it found. That count must match the number of entries collected.
        const int32_t n = snd_EventsCheck(
            &table, &context,
            [](const SndEvent* e, uint16_t type, uint16_t id, void* user) {
                static_cast<std::vector<Gap>*>(user)->push_back({type, e->subtype, id, e->name});
            },
            &gaps);
        EXPECT_EQ(n, (int32_t)gaps.size());
        return gaps;
    }
};

std::string Describe(const std::vector<Gap>& gaps) {
    std::string out;
    for (const Gap& g : gaps) {
        char line[160];
        snprintf(line, sizeof line, "(%u, %u, %u) %s\n", (unsigned)g.type, (unsigned)g.subtype, (unsigned)g.id,
                 g.name.c_str());
        out += line;
    }
    return out;
}

TEST_F(SndEventTest, TheSampleLevelTablePlaysEveryEventTheGameFires) {
    const std::vector<Gap> gaps = Gaps(mkdata_LevelSoundTable());
    EXPECT_TRUE(gaps.empty()) << Describe(gaps);
}

// Each way of leaving one event silent is found, and only that event.
TEST_F(SndEventTest, AnEventLeftSilentIsNamed) {
    // Each dropTrigger call returns a change that erases every trigger matching the given type,
    // subtype and id.
    const auto dropTrigger = [](uint16_t type, uint16_t subtype, uint16_t id) {
        return [=](MkSndTrig& t) {
            t.triggers.erase(std::remove_if(t.triggers.begin(), t.triggers.end(),
                                            [&](const MkSndTrigger& g) {
                                                return g.type == type && g.subtype == subtype && g.id == id;
                                            }),
                             t.triggers.end());
        };
    };
    // Finds the sound behind the type-12 trigger with this subtype and id; if no such trigger
    // exists, it falls back to the first sound.
    const auto soundOf = [](MkSndTrig& t, uint16_t subtype, uint16_t id) -> MkSndSound& {
        for (const MkSndTrigger& g : t.triggers)
            if (g.type == 12 && g.subtype == subtype && g.id == id) return t.sounds[g.index];
        return t.sounds[0];
    };
    const struct {
        const char* what;
        std::function<void(MkSndTrig&)> change;
        uint16_t type, subtype, id;
        const char* name;
    } kCases[] = {
        {"no trigger for the crash", dropTrigger(12, 1, 0x11), 12, 1, 0x11, "crash on land"},
        {"no trigger for the GSH301's rounds hitting the player (a per-row event)", dropTrigger(12, 3, 61), 12, 3,
         61, "hit on the player"},
        {"the splash's sound without data", [&](MkSndTrig& t) { soundOf(t, 1, 0x12).wave.clear(); }, 12, 1, 0x12,
         "crash into water"},
        {"the engine stop set without members",
         [](MkSndTrig& t) {
             // Emptying every layer of the engine-stopped set leaves the trigger in place but
             // gives it nothing to play.
             for (MkSndTrigger& g : t.triggers)
                 if (g.type == 12 && g.subtype == 0x13 && g.id == 2)
                     for (MkSndLayer& l : t.sets[g.index].layers) l.members.clear();
         },
         12, 0x13, 2, "engine stopped"},
        {"no trigger for the wingman's answer to order 8", dropTrigger(10, 0x0B, 0x49), 10, 0x0B, 0x49,
         "wingman: order 8"},
    };
    for (const auto& c : kCases) {
        // Each case starts from a fresh sample table, so only its one change can leave an event
        // silent.
        MkSndTrig t = mkdata_LevelSoundTable();
        c.change(t);
        const std::vector<Gap> gaps = Gaps(t);
        ASSERT_EQ(gaps.size(), 1u) << c.what << "\n" << Describe(gaps);
        EXPECT_EQ(gaps[0].type, c.type) << c.what;
        EXPECT_EQ(gaps[0].subtype, c.subtype) << c.what;
        EXPECT_EQ(gaps[0].id, c.id) << c.what;
        EXPECT_EQ(gaps[0].name, c.name) << c.what;
    }
}

SndTrigEvent TriggerEvent(uint16_t type, uint16_t subtype, uint16_t id) {
    // Every event built here gets full volume 255 and voice -1; only the type, subtype and id
    // vary.
    SndTrigEvent e = {};
    e.volume = 255;
    e.voice = -1;
    e.type = type, e.subtype = subtype, e.id = id;
    return e;
}

// The data set's two tables as the builder writes them (the level's carries
// every weapon row's sounds): they load, and their events play.
TEST_F(SndEventTest, TheDataSetsTablesLoadAndPlay) {
    sndtrig_SetConditionMask(6);
    sndtrig_RandomSeed(0);
    // Both the menu table and the level table are written into the work directory before either is
    // loaded.
    ASSERT_EQ(mkdata_WriteSoundTriggers(work.dir), 0);
    ASSERT_EQ(sndtrig_Load(MK_MENU_SOUND_FILE, &table), 1);
    for (const char* name : {"CLICK", "HOVER", "TRANSITION_IN", "TRANSITION_OUT", "TYPING"})
        EXPECT_NE(sndtrig_GetSample(name, &table), nullptr) << name;
    for (uint16_t id : {MK_MENU_SOUND_CLICK, MK_MENU_SOUND_HOVER, MK_MENU_SOUND_TRANSITION_IN,
                        MK_MENU_SOUND_TRANSITION_OUT, MK_MENU_SOUND_TYPING}) {
        SndTrigEvent e = TriggerEvent(MK_MENU_SOUND_TYPE, 0, id);
        EXPECT_GT(sndtrig_Trigger(&e, &table), 0) << id;
    }
    sndtrig_Free(&table);

    ASSERT_EQ(sndtrig_Load(MK_LEVEL_SOUND_FILE, &table), 1);
    sndtrig_SetMaxInstances(3, &table);
    sndtrig_SetMinVolume(32, &table);
    // ENGINE is already playing right after the load, before any event fires.
    EXPECT_EQ(sndtrig_FindSound("ENGINE", &table)->owner.playing, 1);  // preloaded
    struct Case {
        int32_t mask;
        uint16_t type, subtype, id;
        int32_t listed;
    } cases[] = {{0x03, 12, 0, 2, 1}, {0x05, 12, 0, 2, 2}, {0x03, 12, 0x13, 2, 1},
                 {0x23, 14, 11, 14, 1}, {0x03, 14, 11, 14, 1}};
    // The number of sounds listed depends on the condition mask. Event 12/0/2 lists 1 under 0x03
    // and 2 under 0x05, while 14/11/14 lists 1 under both 0x23 and 0x03.
    for (const Case& c : cases) {
        sndtrig_SetConditionMask(c.mask);
        SndTrigEvent e = TriggerEvent(c.type, c.subtype, c.id);
        EXPECT_EQ(sndtrig_Trigger(&e, &table), c.listed) << c.type << "," << c.subtype << "," << c.id;
    }
    sndtrig_SetConditionMask(0x23);
    // Stopping every voice first means any voice found below belongs to this cue.
    snd_StopAllVoices();
    SndTrigEvent cue = TriggerEvent(14, 11, 14);
    sndtrig_Trigger(&cue, &table);
    // Under mask 0x23 the fuel cue plays CUE_FUEL_R and leaves CUE_FUEL_E silent.
    EXPECT_NE(test_VoiceOf(sndtrig_GetSample("CUE_FUEL_R", &table)), -1);
    EXPECT_EQ(test_VoiceOf(sndtrig_GetSample("CUE_FUEL_E", &table)), -1);
}

}  // namespace
