// Pilot files and the campaign screen: load rules, the round trip of bytes
// the screens do not read, quick missions never writing, a failed save,
// clearing a slot, naming a pilot, campaign stepping, medals and the
// statistics texts; the statistics and splash screens.
#include <sys/stat.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/app.h"
#include "base/filetable.h"
#include "menu/newcamp.h"
#include "menu/menu_state.h"
#include "mission_fixture.h"
#include "input/keyqueue.h"
#include "base/runner.h"

namespace {

// Fixture for the new-campaign screen tests. The pilot files live in the working directory as
// FSLOTnn.sav. Screen slot index i stands for slot i+1: cbNCSlot(1) sets slot 2 and writes
// FSLOT02.sav, and names[4] shows FSLOT05.sav.
class NewCampTest : public MissionScreensTest {
protected:
    // The base fixture goes first, then the camp screen data is written, so the data exists before
    // any test calls Enter. The new-campaign state is reset each time so no choice from one test
    // leaks into the next. selected is then set to -1, because a value-initialised state would
    // leave it at zero.
    void SetUp() override {
        MissionScreensTest::SetUp();
        ASSERT_EQ(mkdata_WriteCampScreens("."), 0);
        menu_Process.mnu_newcamp.mnu_NewCamp = MnuNewCampState{};
        menu_Process.mnu_newcamp.mnu_NewCamp.selected = -1;
    }
    // leave runs only when Enter ran and was not undone by hand. Key capture and the key queue are
    // cleared so a test that stopped during name entry cannot leave capture on for the next test.
    // The base fixture is torn down last.
    void TearDown() override {
        if (entered) WndNewCamp.leave();
        mnu_KeyCaptureSet(0);
        app_KeyQueueClear();
        MissionScreensTest::TearDown();
    }
    // Set by Enter. A test that calls WndNewCamp.leave itself must clear it so TearDown does not
    // leave the screen a second time.
    bool entered = false;
    // The mission list is reset before enter so the screen builds its lists from the files the
    // test has just written. The transition is freed after enter, the same order the options
    // fixture uses.
    void Enter() {
        mnu_MissionListReset();
        WndNewCamp.enter();
        entered = true;
        mnu_TransitionFree();
    }
    // A pilot file for slot n with a callsign and a byte pattern over the
    // rest of the record.
    static std::vector<uint8_t> PilotFile(const char* name, size_t size = MNU_PILOT_SIZE) {
        // Each byte gets (i * 7 + 3) mod 256: byte 0 is 3, byte 1 is 10, byte 37 is 262 mod 256 =
        // 6. Bytes the screens never read therefore hold a known pattern, which a round trip can
        // compare exactly.
        std::vector<uint8_t> f(size);
        for (size_t i = 0; i < size; i++) f[i] = (uint8_t)(i * 7 + 3);
        // Files shorter than the record (100 bytes, 1 byte) keep the bare pattern. The callsign
        // field is zeroed over its 22 bytes before the name is copied, so any name up to 21
        // letters ends with a zero inside the field.
        if (size >= (size_t)MNU_PILOT_SIZE) {
            memset(&f[MNU_PILOT_CALLSIGN], 0, 22);
            memcpy(&f[MNU_PILOT_CALLSIGN], name, strlen(name));
        }
        // Empty store lists.
        if (size >= (size_t)MNU_PILOT_SIZE) memset(&f[MNU_PILOT_USED], 0, MNU_PILOT_GAINED + 260 - MNU_PILOT_USED);
        // The fields a record is checked by, in range: slot, campaign,
        // mission and campaigns completed small, counts and minutes (and the
        // earlier layout's totals) not below zero.
        if (size >= (size_t)MNU_PILOT_SIZE) {
            // Slot 3 is stored little-endian. The loader keeps the slot it was asked for, not this
            // value: a record written as FSLOT02.sav is saved back with slot 2.
            f[MNU_PILOT_SLOT] = 3, f[MNU_PILOT_SLOT + 1] = 0;
            // With the high bytes zero and the campaign's low byte masked to 0x3F, the campaign is
            // at most 63, below the 96 that is rejected. The mission keeps a pattern low byte and
            // so is at most 255.
            f[MNU_PILOT_CAMPAIGN + 1] = f[MNU_PILOT_MISSION + 1] = 0;
            f[MNU_PILOT_CAMPAIGN] &= 0x3F;
            // Campaigns completed is 32 bits wide. The upper three bytes are zeroed and the low
            // byte is masked to 0x3F, so the value is at most 63.
            f[MNU_PILOT_CAMPAIGNS_DONE + 1] = f[MNU_PILOT_CAMPAIGNS_DONE + 2] = f[MNU_PILOT_CAMPAIGNS_DONE + 3] = 0;
            f[MNU_PILOT_CAMPAIGNS_DONE] &= 0x3F;
            // Each four-byte word from the air kills up to the store lists is little-endian, so
            // byte at+3 is the most significant. Clearing its top bit keeps every count a
            // non-negative int32.
            for (int32_t at = MNU_PILOT_AIR_KILLS; at < MNU_PILOT_USED; at += 4) f[at + 3] &= 0x7F;
            // Minutes get the same top-bit clear, so the pattern never reads as a negative time.
            f[MNU_PILOT_TIME + 3] &= 0x7F;
            // Fourteen more words from byte 5356 get the same top-bit clear, so none of them reads
            // below zero.
            for (int32_t at = 5356; at < 5356 + 14 * 4; at += 4) f[at + 3] &= 0x7F;
        }
        // A file of the earlier layout is longer than the record. Its tail from MNU_PILOT_SIZE +
        // MNU_PILOT_COUNTERS to the end is zeroed, so only the part before that keeps the pattern.
        if (size == MNU_PILOT_OLD_FILE_SIZE)
            memset(&f[MNU_PILOT_SIZE + MNU_PILOT_COUNTERS], 0, size - MNU_PILOT_SIZE - MNU_PILOT_COUNTERS);
        return f;
    }
    // stat succeeds for any directory entry, so this is true for a directory as well as a file.
    static bool Exists(const char* name) {
        struct stat st;
        return stat(name, &st) == 0;
    }
    // Gives the animation frame an image area shows: the byte distance from frameBase to
    // framePixels divided by bytesPerFrame. An offset of two frames' bytes gives 2. It returns -1
    // when the area is missing or has no frame data.
    int32_t Frame(const char* area) {
        MnuImageArea* a = mnu_ImageAreaFind(&ctx, area);
        if (!a || !a->frameBase || a->bytesPerFrame <= 0) return -1;
        return (int32_t)((reinterpret_cast<uint8_t*>(a->framePixels) - reinterpret_cast<uint8_t*>(a->frameBase)) /
                         a->bytesPerFrame);
    }
};

// read is the expected result of the load: 1 read, 0 no file, -1 rejected. setAside says whether
// the file should end up as .bad. The re-read after the load expects 0 for rejected files, because
// the load has already moved them away.
TEST_F(NewCampTest, PilotFileLoadRules) {
    struct Case {
        const char* what;
        size_t size;  // 0: no file
        int32_t read;
        bool setAside;
    } cases[] = {
        {"no file", 0, 0, false},
        {"record alone", MNU_PILOT_SIZE, 1, false},
        {"earlier layout", MNU_PILOT_OLD_FILE_SIZE, 1, false},
        {"short", 100, -1, true},
        {"one byte long", MNU_PILOT_SIZE + 1, -1, true},
        {"empty", 1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Leftovers from the previous case are removed first. A .bad left behind would otherwise
        // make the setAside check pass by accident.
        std::remove("FSLOT03.sav");
        std::remove("FSLOT03.sav.bad");
        if (c.size) test_WriteFile("FSLOT03.sav", PilotFile("Ace", c.size));
        // The pilot is cleared and slot 3 is set before the load, because the load takes the slot
        // number from the pilot in memory.
        menu_Process.mnu_pilot.mnu_Pilot = MnuPilot{};
        mnu_PilotSet16(MNU_PILOT_SLOT, 3);
        mnu_PilotLoad();
        MnuPilot p;
        EXPECT_EQ(mnu_PilotFileRead(3, &p), c.read == 1 ? 1 : 0);  // a set-aside file is gone
        EXPECT_EQ(Exists("FSLOT03.sav.bad"), c.setAside);
        // A file of the earlier layout is rewritten once, the old one kept.
        const bool old = c.size == MNU_PILOT_OLD_FILE_SIZE;
        // Only the earlier-layout case leaves a .bak, and it holds the exact original bytes. The
        // .sav is rewritten at the current record size, which the size check after it confirms.
        EXPECT_EQ(test_ReadFile("FSLOT03.sav.bak"), old ? PilotFile("Ace", c.size) : std::vector<uint8_t>{});
        if (c.read == 1) {
            EXPECT_EQ(test_ReadFile("FSLOT03.sav").size(), (size_t)MNU_PILOT_SIZE);
        }
        std::remove("FSLOT03.sav.bak");
        // Whatever the file held, the slot stays 3 and the returned, completed and runtime fields
        // come back zero.
        EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_SLOT), 3);
        for (int32_t at : {MNU_PILOT_RETURNED, MNU_PILOT_COMPLETED}) EXPECT_EQ(mnu_PilotGet16(at), 0);
        EXPECT_EQ(mnu_PilotGet32(MNU_PILOT_RUNTIME), 0u);
        if (c.read == 1) {
            char name[32];
            mnu_PilotCallsign(&menu_Process.mnu_pilot.mnu_Pilot, name, sizeof name);
            EXPECT_STREQ(name, "Ace");
            const std::vector<uint8_t> f = PilotFile("Ace", c.size);
            // The campaign read back is the file's little-endian 16-bit value: the masked low byte
            // with a zero high byte.
            EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_CAMPAIGN), f[MNU_PILOT_CAMPAIGN] | f[MNU_PILOT_CAMPAIGN + 1] << 8);
        } else {
            // Nothing loaded: campaign and mission 0 read as 1.
            EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_CAMPAIGN), 1);
            EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_MISSION), 1);
        }
    }
}

// A record of the right size is read only when its fields are a pilot's;
// any other is set aside as .bad like a cut file, and the slot is empty.
TEST_F(NewCampTest, PilotRecordIsCheckedFieldByField) {
    // Writes v little-endian: 96 becomes the bytes 96, 0, 0, 0.
    auto put32 = [](std::vector<uint8_t>& f, int32_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) f[at + i] = (uint8_t)(v >> (8 * i));
    };
    std::vector<uint8_t> junk(MNU_PILOT_SIZE);
    uint32_t seed = 99;
    // A linear congruential generator seeded with 99 supplies bits 16 to 23 of each state. The
    // junk record is therefore the same on every run.
    for (uint8_t& b : junk) b = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 16);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    } cases[] = {
        {"random bytes", [&](std::vector<uint8_t>& f) { f = junk; }},
        {"callsign without an end", [](std::vector<uint8_t>& f) { memset(&f[MNU_PILOT_CALLSIGN], 'A', 22); }},
        {"callsign of control bytes", [](std::vector<uint8_t>& f) { f[MNU_PILOT_CALLSIGN + 1] = 0x07; }},
        {"air kills below zero", [&](std::vector<uint8_t>& f) { put32(f, MNU_PILOT_AIR_KILLS, 0x88332266u); }},
        {"bombs hit below zero", [&](std::vector<uint8_t>& f) { put32(f, MNU_PILOT_BOMBS + 4, 0xFFFFFFFFu); }},
        {"minutes below zero", [&](std::vector<uint8_t>& f) { put32(f, MNU_PILOT_TIME, 0xC7654321u); }},
        {"slot 11", [](std::vector<uint8_t>& f) { f[MNU_PILOT_SLOT] = 11; }},
        {"campaign 96", [](std::vector<uint8_t>& f) { f[MNU_PILOT_CAMPAIGN] = 96; }},
        {"mission 257", [](std::vector<uint8_t>& f) { f[MNU_PILOT_MISSION] = 1, f[MNU_PILOT_MISSION + 1] = 1; }},
        {"campaigns completed 96", [&](std::vector<uint8_t>& f) { put32(f, MNU_PILOT_CAMPAIGNS_DONE, 96); }},
        {"store list of 65", [&](std::vector<uint8_t>& f) { put32(f, MNU_PILOT_GAINED, 65); }},
    };
    // Each case starts from a valid PilotFile and damages exactly one thing, so the rejection can
    // only come from that change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("FSLOT03.sav.bad");
        std::vector<uint8_t> file = PilotFile("Ace");
        c.damage(file);
        test_WriteFile("FSLOT03.sav", file);
        MnuPilot p;
        // The damaged-file message is expected on stderr, prefixed "box: " and the application
        // title. Capturing stderr lets the test check the exact wording.
        testing::internal::CaptureStderr();
        EXPECT_EQ(mnu_PilotFileRead(3, &p), -1);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(std::string("box: ") + app_Process.app_Title +
                           ": The pilot file FSLOT03.sav is damaged and could not be read; it is kept as "
                           "FSLOT03.sav.bad."),
                  std::string::npos)
            << err;
        // The damaged file is moved whole to .bad, the .sav is gone, and the output record's
        // callsign starts with zero, so the slot reads as empty.
        EXPECT_EQ(test_ReadFile("FSLOT03.sav.bad"), file);
        EXPECT_FALSE(Exists("FSLOT03.sav"));
        EXPECT_EQ(p.record[MNU_PILOT_CALLSIGN], 0);
    }
    std::remove("FSLOT03.sav.bad");
    // The ends of each range still read.
    std::vector<uint8_t> edge = PilotFile("~ Twenty-one letters~");
    edge[MNU_PILOT_SLOT] = 10;
    edge[MNU_PILOT_CAMPAIGN] = 95;
    edge[MNU_PILOT_MISSION] = 0, edge[MNU_PILOT_MISSION + 1] = 1;
    put32(edge, MNU_PILOT_AIR_KILLS, 0x7FFFFFFFu);
    put32(edge, MNU_PILOT_TIME, 0x7FFFFFFFu);
    put32(edge, MNU_PILOT_CAMPAIGNS_DONE, 95);
    put32(edge, MNU_PILOT_USED, 64);
    test_WriteFile("FSLOT03.sav", edge);
    MnuPilot p;
    EXPECT_EQ(mnu_PilotFileRead(3, &p), 1);
    // usedCount comes from the 32-bit count stored at MNU_PILOT_USED.
    EXPECT_EQ(p.usedCount, 64);
    std::remove("FSLOT03.sav");
}

TEST_F(NewCampTest, SaveKeepsUnreadBytesAndQuickModeNeverWrites) {
    std::vector<uint8_t> file = PilotFile("Keeper");
    test_WriteFile("FSLOT02.sav", file);
    mnu_PilotSet16(MNU_PILOT_SLOT, 2);
    mnu_PilotLoad();
    // Loading zeroes the run-time fields; everything else goes back as read.
    for (int32_t at : {MNU_PILOT_RETURNED, MNU_PILOT_COMPLETED}) file[at] = file[at + 1] = 0;
    memset(&file[MNU_PILOT_RUNTIME], 0, 4);
    // The saved record carries slot 2, the slot it was loaded under, rather than the 3 that
    // PilotFile wrote.
    file[MNU_PILOT_SLOT] = 2, file[MNU_PILOT_SLOT + 1] = 0;
    // With game mode 1 the save reports 0. The file is then removed, so its absence after
    // mnu_PilotSave shows that nothing was written.
    menu_Process.mnu_quick.mnu_GameMode = 1;
    EXPECT_EQ(mnu_PilotSaveResult(), 0);
    std::remove("FSLOT02.sav");
    mnu_PilotSave();
    EXPECT_FALSE(Exists("FSLOT02.sav"));
    menu_Process.mnu_quick.mnu_GameMode = 0;
    // Back in game mode 0 the save reports 1. The file matches the original byte for byte except
    // the zeroed run-time fields and the slot.
    EXPECT_EQ(mnu_PilotSaveResult(), 1);
    EXPECT_EQ(test_ReadFile("FSLOT02.sav"), file);
    // Without a slot nothing is written either.
    mnu_PilotSet16(MNU_PILOT_SLOT, 0);
    EXPECT_EQ(mnu_PilotSaveResult(), 0);
}

// A directory named FSLOT04.sav.tmp blocks the side file the save writes first. The save reports 0
// and the existing .sav keeps its old bytes untouched.
TEST_F(NewCampTest, FailedSaveLeavesTheOldFile) {
    const std::vector<uint8_t> old = PilotFile("Old");
    test_WriteFile("FSLOT04.sav", old);
    ASSERT_EQ(mkdir("FSLOT04.sav.tmp", 0755), 0);  // the write aside cannot be made
    mnu_PilotSet16(MNU_PILOT_SLOT, 4);
    mnu_PilotCallsignSet("New");
    EXPECT_EQ(mnu_PilotSaveResult(), 0);
    EXPECT_EQ(test_ReadFile("FSLOT04.sav"), old);
}

TEST_F(NewCampTest, CallsignIsBounded) {
    std::vector<uint8_t> file = PilotFile("");
    // Forty 'x' bytes from the callsign run past its 22-byte field, leaving no terminator. Enter
    // rejects the file, shows slot index 4 with an empty name and moves the file to .bad.
    memset(&file[MNU_PILOT_CALLSIGN], 'x', 40);  // no terminator within the field: no pilot's
    test_WriteFile("FSLOT05.sav", file);
    Enter();
    EXPECT_STREQ(menu_Process.mnu_newcamp.mnu_NewCamp.names[4], "");
    EXPECT_EQ(test_ReadFile("FSLOT05.sav.bad"), file);
    std::remove("FSLOT05.sav.bad");
    // The setter keeps 21 letters and writes a zero as the 22nd byte: "abcdefghijklmnopqrstu"
    // followed by the terminator.
    mnu_PilotCallsignSet("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(memcmp(menu_Process.mnu_pilot.mnu_Pilot.record + MNU_PILOT_CALLSIGN, "abcdefghijklmnopqrstu\0", 22), 0);
}

TEST_F(NewCampTest, EmptySlotStartsNameEntryAndAnEmptyNameClearsIt) {
    Enter();
    // An empty slot reads "Empty", and Accept stays disabled while no pilot is chosen.
    EXPECT_STREQ(AreaText("EntryNCSlot1"), "Empty");
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnNCAccept"), MNU_STATE_DISABLED);
    // Choosing an empty slot starts name entry at once and sets the pilot's slot to the index plus
    // one.
    cbNCSlot(1);
    MnuEntry* e = mnu_EntryFind(&ctx, "EntryNCSlot1");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->editing);
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_SLOT), 2);
    // Return on an empty name: the slot is empty again and nothing is left on disk.
    e->callback(0);
    EXPECT_FALSE(e->editing);
    EXPECT_FALSE(Exists("FSLOT02.sav"));
    EXPECT_STREQ(AreaText("EntryNCSlot1"), "Empty");
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnNCEdit"), MNU_STATE_DISABLED);
    // Accept with no named pilot does not set the leave flag.
    cbNCAccept(0);
    EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 0);  // no unnamed pilot flies
    // A name: saved, shown, and the pilot buttons come alive.
    cbNCEdit(0);
    // The name is written straight into names[1], the buffer the entry edits, bounded by
    // MNU_SLOT_NAME.
    snprintf(menu_Process.mnu_newcamp.mnu_NewCamp.names[1], MNU_SLOT_NAME, "%s", "Goose");
    e->callback(0);
    EXPECT_EQ(test_ReadFile("FSLOT02.sav").size(), (size_t)MNU_PILOT_SIZE);
    EXPECT_STREQ(AreaText("TxtNCCallsignStats"), "Goose");
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnNCAccept"), MNU_STATE_NORMAL);
    // Accept sets the briefing as the next state and this screen as the follow-on, so the briefing
    // comes back here.
    cbNCAccept(0);
    EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 1);
    EXPECT_EQ(runner_Process.app_Runner.nextState, &WndMisBrief);
    EXPECT_EQ(runner_Process.app_Runner.followOn1, &WndNewCamp);
}

TEST_F(NewCampTest, ClearingDeletesThePilotAndItsCampaignFile) {
    test_WriteFile("FSLOT06.sav", PilotFile("Iceman"));
    // The campaign file's four bytes are arbitrary; only its existence is checked.
    test_WriteFile("FSLOT06.cmp", {'P', 'L', 'T', '1'});
    Enter();
    cbNCSlot(5);
    EXPECT_STREQ(AreaText("EntryNCSlot5"), "Iceman");
    // Cancel keeps both files.
    cbNCClear(0);
    EXPECT_EQ(menu_Process.mnu_newcamp.mnu_NewCamp.dialogOpen, 1);
    cbNCCancel(0);
    EXPECT_TRUE(Exists("FSLOT06.sav"));
    EXPECT_TRUE(Exists("FSLOT06.cmp"));
    cbNCClear(0);
    // Ok deletes both files and resets the slot. It reads Empty, the stats name is blank, campaign
    // and mission read 1, and Clear is disabled.
    cbNCOk(0);
    EXPECT_FALSE(Exists("FSLOT06.sav"));
    EXPECT_FALSE(Exists("FSLOT06.cmp"));
    EXPECT_STREQ(AreaText("EntryNCSlot5"), "Empty");
    EXPECT_STREQ(AreaText("TxtNCCallsignStats"), "");
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_CAMPAIGN), 1);
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_MISSION), 1);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnNCClear"), MNU_STATE_DISABLED);
}

// Coming back from the briefing, the pilot in memory (moved on by a skipped
// mission) is committed before its file is read again.
TEST_F(NewCampTest, ReturningFromTheBriefingKeepsThePilotInMemory) {
    test_WriteFile("FSLOT01.sav", PilotFile("Viper"));
    std::vector<uint8_t> f = test_ReadFile("FSLOT01.sav");
    // The file is set to campaign 1, mission 1, so a re-read from disk would bring back campaign
    // 1.
    f[MNU_PILOT_CAMPAIGN] = 1, f[MNU_PILOT_CAMPAIGN + 1] = 0, f[MNU_PILOT_MISSION] = 1, f[MNU_PILOT_MISSION + 1] = 0;
    test_WriteFile("FSLOT01.sav", f);
    Enter();
    cbNCSlot(0);
    WndNewCamp.leave();
    // The screen was left by hand, so TearDown must not leave it again.
    entered = false;
    mnu_PilotSet16(MNU_PILOT_CAMPAIGN, 2);  // the briefing moved the campaign on
    Enter();
    // Campaign 2 survives in memory and is also in the file. The pilot was written before the file
    // was read again; in the other order the re-read would restore campaign 1.
    EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_CAMPAIGN), 2);
    EXPECT_EQ(test_ReadFile("FSLOT01.sav")[MNU_PILOT_CAMPAIGN], 2);
}

TEST_F(NewCampTest, CampaignSteppingWrapsAndResumes) {
    test_WriteFile("FSLOT01.sav", PilotFile("Viper", MNU_PILOT_SIZE));
    std::vector<uint8_t> f = test_ReadFile("FSLOT01.sav");
    memset(&f[MNU_PILOT_CAMPAIGN], 0, 4);  // campaign and mission 0: read as 1
    memset(&f[MNU_PILOT_REACHED], 0, MNU_PILOT_REACHED_COUNT);
    f[MNU_PILOT_REACHED + 2] = 1;  // campaign 2: mission 1 reached
    test_WriteFile("FSLOT01.sav", f);
    Enter();
    cbNCSlot(0);
    // The first mission file count gives the number of campaigns found in the data set.
    const int32_t found = menu_Process.mnu_quick.mnu_MissionFileCounts[0];
    ASSERT_EQ(found, 3);  // campaigns 1, 2 and 3 in the data set
    struct Step {
        int32_t step, campaign, mission;
        const char* title;
    } steps[] = {{-1, 3, 1, "Dusk Intercept"}, {+1, 1, 1, "Range Day"}, {+1, 2, 2, "Tower Strike"},
                 {+1, 3, 1, "Dusk Intercept"}, {+1, 1, 1, "Range Day"}};
    // Starting at campaign 1, -1 wraps to 3 and +1 from 3 wraps to 1. Campaign 2 resumes at
    // mission 2, one past the mission its reached byte holds. The mission title and the current
    // quick mission's file number follow the campaign.
    for (const Step& s : steps) {
        cbNCCampTog(s.step);
        EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_CAMPAIGN), s.campaign);
        EXPECT_EQ(mnu_PilotGet16(MNU_PILOT_MISSION), s.mission);
        EXPECT_STREQ(AreaText("TxtNCCurMis"), s.title);
        EXPECT_EQ(mnu_QuickMissionCurrent()->fileNumber, s.campaign);
    }
    cbNCCampTog(+1);
    EXPECT_STREQ(AreaText("TxtNCCurCamp"), "Lake Campaign");
    EXPECT_STREQ(AreaText("TxtNCCampDesc"), "Patrol the lake and strike the tower.");
    EXPECT_STREQ(AreaText("TxtNCLeftMis"), "1");  // two missions, at the second
}

TEST_F(NewCampTest, CompletedCampaignsShowThatManyMedals) {
    std::vector<uint8_t> f = PilotFile("Hollywood");
    f[MNU_PILOT_CAMPAIGNS_DONE] = 3;
    f[MNU_PILOT_CAMPAIGNS_DONE + 1] = f[MNU_PILOT_CAMPAIGNS_DONE + 2] = f[MNU_PILOT_CAMPAIGNS_DONE + 3] = 0;
    test_WriteFile("FSLOT07.sav", f);
    Enter();
    cbNCSlot(6);
    // From sub-page 0, stepping back gives 2 and stepping forward from 2 gives 0, so the sub-pages
    // wrap over 0 to 2.
    cbNCStatTog(-1);  // wraps to the medals
    EXPECT_EQ(menu_Process.mnu_newcamp.mnu_NewCamp.subPage, 2);
    EXPECT_STREQ(AreaText("TxtNCSubPage"), "Medals");
    for (int32_t m = 1; m <= MNU_MEDALS; m++) {
        const std::string area = "WndNCMedal" + std::to_string(m);
        // Medals up to the completed count of 3 show frame 1 and get a hover zone. The rest show
        // frame 0 and have no zone.
        EXPECT_EQ(Frame(area.c_str()), m <= 3 ? 1 : 0) << area;
        EXPECT_EQ(menu_Process.mnu_newcamp.mnu_NewCamp.medalZones[m - 1] != nullptr, m <= 3) << area;
    }
    // Hovering a medal lights it and names it; leaving clears the name.
    chs_Zone* z = menu_Process.mnu_newcamp.mnu_NewCamp.medalZones[1];
    chs_ZoneSend(z, CHS_ENTER);
    EXPECT_EQ(Frame("WndNCMedal2"), 2);
    EXPECT_STREQ(AreaText("TxtNCMedalText"), "Silver Wing");
    chs_ZoneSend(z, CHS_LEAVE);
    EXPECT_EQ(Frame("WndNCMedal2"), 1);
    EXPECT_STREQ(AreaText("TxtNCMedalText"), "");
    cbNCStatTog(+1);  // back to the statistics: the zones go
    EXPECT_EQ(menu_Process.mnu_newcamp.mnu_NewCamp.subPage, 0);
    for (chs_Zone* zone : menu_Process.mnu_newcamp.mnu_NewCamp.medalZones) EXPECT_EQ(zone, nullptr);
}

TEST_F(NewCampTest, StatisticsTexts) {
    struct Case {
        uint32_t fired, hits;
        const char* text;
    } pairs[] = {
        {0, 0, "Fired 0      Hit 0      Ratio 0.0"},
        {0, 5, "Fired 0      Hit 5      Ratio 0.0"},  // hits without shots: no division
        {8, 2, "Fired 8      Hit 2      Ratio 25.0"},
        {3, 1, "Fired 3      Hit 1      Ratio 33.3"},
    };
    for (const Case& c : pairs) {
        char out[96];
        mnu_StatsPairFormat(&ctx, c.fired, c.hits, out, sizeof out);
        EXPECT_STREQ(out, c.text);
    }
    struct Time {
        uint32_t minutes;
        const char* text;
    } times[] = {{0, "00:00"}, {59, "00:59"}, {61, "01:01"}, {6000, "100:00"}};
    for (const Time& t : times) {
        char out[16];
        mnu_StatsTimeFormat(t.minutes, out, sizeof out);
        EXPECT_STREQ(out, t.text);
    }
    // The flights' totals into the table; value areas move right once.
    mnu_PilotCallsignSet("Jester");
    mnu_PilotSet32(MNU_PILOT_AIR_KILLS, 4);
    mnu_PilotSet32(MNU_PILOT_GROUND_KILLS, 2);
    mnu_PilotSet32(MNU_PILOT_CANNON, 100);
    mnu_PilotSet32(MNU_PILOT_CANNON + 4, 25);
    mnu_PilotSet32(MNU_PILOT_TIME, 75);
    mnu_PilotSet32(MNU_PILOT_SCORE, 1234);
    // A retired byte of 1 shows as "Retired"; a fresh pilot reads "Active" on the statistics
    // screen.
    menu_Process.mnu_pilot.mnu_Pilot.record[MNU_PILOT_RETIRED] = 1;
    MnuTextArea* v = mnu_TextAreaFind(&ctx, "TxtStScoreStats");
    ASSERT_NE(v, nullptr);
    const int32_t left = v->left;
    // The fill runs twice. The value area must still have moved right by the widest label only
    // once, not twice.
    for (int32_t i = 0; i < 2; i++) mnu_StatsFill(&ctx, "TxtSt");
    int32_t widest = 0;
    // The widest of the thirteen label texts, measured in ARIAL10, is the distance the value areas
    // move.
    for (const char* row : {"Callsign", "Status", "Time", "AirKills", "GroundKills", "Landed", "Ejected", "Crashed",
                            "ShortRange", "MedRange", "Cannon", "Bombs", "Score"}) {
        int32_t w = 0;
        mnu_TextMeasure(&ctx, "ARIAL10", AreaText((std::string("TxtSt") + row).c_str()), &w, nullptr);
        widest = w > widest ? w : widest;
    }
    ASSERT_GT(widest, 0);
    EXPECT_EQ(v->left, left + widest);
    const struct {
        const char* area;
        const char* text;
    } shown[] = {{"TxtStCallsignStats", "Jester"},
                 {"TxtStStatusStats", "Retired"},
                 {"TxtStTimeStats", "01:15"},
                 {"TxtStAirKillsStats", "4"},
                 {"TxtStGroundKillsStats", "2"},
                 {"TxtStCannonStats", "Fired 100    Hit 25     Ratio 25.0"},
                 {"TxtStScoreStats", "1234"}};
    for (const auto& s : shown) EXPECT_STREQ(AreaText(s.area), s.text) << s.area;
    mnu_StatsClear(&ctx, "TxtSt");
    EXPECT_STREQ(AreaText("TxtStScoreStats"), "");
}

TEST_F(NewCampTest, StatsBackSwitchesOnce) {
    WndStats.enter();
    EXPECT_STREQ(AreaText("TxtStStatusStats"), "Active");
    cbStatsBack(0);
    EXPECT_EQ(runner_Process.app_Runner.nextState, &WndMisBrief);
    runner_Process.app_Runner.nextState = nullptr;
    // A second Back in the same frame sets no next state, because the screen is already on its way
    // out.
    cbStatsBack(0);  // the same frame: the screen is already leaving
    EXPECT_EQ(runner_Process.app_Runner.nextState, nullptr);
    EXPECT_EQ(WndStats.frame(), 1);
}

TEST_F(NewCampTest, SplashEndsAfterItsTimeOrOnItsCallback) {
    // The tick count starts 256 ticks before the 32-bit wrap. At 1200 ticks later the stored value
    // is 944, yet the elapsed time still works out to 1200.
    runner_Process.app_TickCount.store(0xFFFFFF00u);  // across the wrap
    WndSplash.enter();
    mnu_TransitionFree();
    runner_Process.app_TickCount.store(0xFFFFFF00u + 1199);
    // After 1199 ticks the splash is still showing; at 1200 its frame returns 1.
    EXPECT_EQ(WndSplash.frame(), 0);
    runner_Process.app_TickCount.store(0xFFFFFF00u + 1200);
    EXPECT_EQ(WndSplash.frame(), 1);
    // Leaving the splash clears a next state that was already set and marks the screen chain as
    // ended.
    runner_Process.app_Runner.nextState = &WndMain;
    WndSplash.leave();
    EXPECT_EQ(runner_Process.app_Runner.nextState, nullptr);
    EXPECT_EQ(runner_Process.app_Runner.chainEnded, 1);

    // The runner and ticks are reset, so the second half shows that the exit callback ends the
    // splash before its time is up.
    runner_Process.app_Runner = AppRunnerState{};
    runner_Process.app_TickCount.store(0);
    WndSplash.enter();
    mnu_TransitionFree();
    EXPECT_EQ(WndSplash.frame(), 0);
    cbSplashExit(0);
    EXPECT_EQ(WndSplash.frame(), 1);
    EXPECT_EQ(runner_Process.app_Runner.chainEnded, 1);
}

}  // namespace
