// The campaign loadout lists and their "PLT1" file: counts and adjustments,
// a fresh slot seeded from the campaigns' first missions, the round trip,
// damaged files and a failed save.
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/le.h"
#include "base/app.h"
#include "menu/camp.h"
#include "menu/loadout.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "menu_fixture.h"
#include "mission_write.h"

namespace {

class CampTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // Mode 0 is the campaign path; the quick-mission path (mode 1) stores nothing, so each
        // test starts from campaign behaviour.
        menu_Process.mnu_camp.mnu_CampLoadout = MnuCampBlock{MNU_CAMP_MAGIC, {}};  // the last test's heaps are gone
        menu_Process.mnu_quick.mnu_GameMode = 0;
    }
    void TearDown() override {
        // Frees the lists and puts the game mode back to 0, so a test that switched to
        // quick-mission mode cannot carry that over into the next test.
        mnu_CampLoadoutFree();
        menu_Process.mnu_quick.mnu_GameMode = 0;
        MenuTest::TearDown();
    }
    // Returns the whole file as bytes. A missing file opens no stream and gives an empty vector,
    // so a size of 0 means either gone or emptied.
    static std::vector<uint8_t> ReadAll(const char* name) {
        std::ifstream f(name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    // Points at one of the block's lists. The file holds 64 counts, one per list, and these tests
    // use lists 0, 1, 3 and 63.
    MnuCampList* List(int32_t i) { return &menu_Process.mnu_camp.mnu_CampLoadout.lists[i]; }
};

TEST_F(CampTest, AdjustSetAndCount) {
    struct Case {
        int32_t start;  // -1: absent
        int32_t delta;
        // A stored value of -1 means key 7 must never get an entry of its own.
        int32_t returned, stored;  // stored -1: still absent
    } cases[] = {
        {-1, -3, -3, -1},  // nothing stored, the delta returned
        {-1, 3, 3, 3},     // appended
        {2, -5, 0, 0},     // not below 0
        {2, 4, 6, 6},
    };
    // Each case starts from a list holding only key 9, so the list's count shows whether key 7 was
    // appended: 1 if it was not, 2 if it was. Trace {2, -5}: key 7 starts at 2, the adjustment
    // would reach -3, it stops at 0, and the entry stays, so count is 2 and Count gives 0.
    for (const Case& c : cases) {
        mnu_CampLoadoutFree();
        MnuCampList* l = List(0);
        mnu_CampLoadoutSet(l, 9, 1);  // another key first
        if (c.start >= 0) mnu_CampLoadoutSet(l, 7, c.start);
        EXPECT_EQ(mnu_CampLoadoutAdjust(l, 7, c.delta), c.returned) << c.start << " " << c.delta;
        EXPECT_EQ(l->count, c.stored < 0 ? 1 : 2) << c.start << " " << c.delta;
        EXPECT_EQ(mnu_CampLoadoutCount(l, 7), c.stored < 0 ? 0 : c.stored) << c.start << " " << c.delta;
    }
    // A quick mission: every store once, nothing stored.
    menu_Process.mnu_quick.mnu_GameMode = 1;
    // In a quick mission Count gives 1 for any key, even one never stored, and Adjust and Set
    // leave the lists alone. So after going back to mode 0, key 7 still holds the 6 left by the
    // last table case (2 + 4) and key 8 is still absent.
    EXPECT_EQ(mnu_CampLoadoutCount(List(0), 1234), 1);
    mnu_CampLoadoutAdjust(List(0), 7, 5);
    mnu_CampLoadoutSet(List(0), 8, 5);
    menu_Process.mnu_quick.mnu_GameMode = 0;
    EXPECT_EQ(mnu_CampLoadoutCount(List(0), 7), 6);
    EXPECT_EQ(mnu_CampLoadoutCount(List(0), 8), 0);
}

TEST_F(CampTest, FreshSlotSeededSavedAndReadBack) {
    MkMission m;
    // Builds one 8-byte record (u16 key, u16 count, u32 zero), the size the file check counts per
    // pair.
    auto pair = [](uint16_t key, uint16_t count) {
        LeWriter w;
        w.u16(key);
        w.u16(count);
        w.u32(0);
        return w.buf;
    };
    std::vector<uint8_t> stores = pair(21, 4);
    std::vector<uint8_t> second = pair(35, 2);
    stores.insert(stores.end(), second.begin(), second.end());
    m.array2 = stores;
    m.text = mkdata_TableBuild({{"MISS 1 HEADERS", {{"TITLE", "First"}}}});
    test_WriteFile("F2M1.ORF", mkdata_MissionBuild(m));
    // With no FSLOT00.cmp, loading seeds the lists from the mission's pairs and writes the slot
    // file at once. Both pairs land in list 1 and list 0 stays empty.
    ASSERT_EQ(mnu_CampLoadoutLoad(0), 1);
    std::vector<uint8_t> file = ReadAll("FSLOT00.cmp");
    // Magic, 64 counts, two pairs of campaign 2.
    ASSERT_EQ(file.size(), 4u + 64 * 4 + 2 * 8);
    EXPECT_EQ(memcmp(file.data(), "PLT1", 4), 0);
    EXPECT_EQ(List(1)->count, 2);
    EXPECT_EQ(mnu_CampLoadoutCount(List(1), 35), 2);
    EXPECT_EQ(List(0)->count, 0);

    // Round trip with a change.
    mnu_CampLoadoutAdjust(List(63), 5, 9);
    // Save, Free, then Load must give back both the seeded pair and the adjusted count. The
    // in-memory image must equal the bytes on disk, so Image and Save produce the same layout.
    ASSERT_EQ(mnu_CampLoadoutSave(0), 1);
    mnu_CampLoadoutFree();
    ASSERT_EQ(mnu_CampLoadoutLoad(0), 1);
    EXPECT_EQ(mnu_CampLoadoutCount(List(63), 5), 9);
    EXPECT_EQ(mnu_CampLoadoutCount(List(1), 21), 4);
    EXPECT_EQ(mnu_CampLoadoutImage(), ReadAll("FSLOT00.cmp"));

    // Deleting the slot leaves nothing readable under its name and also empties the lists held in
    // memory.
    mnu_CampLoadoutDelete(0);
    EXPECT_EQ(ReadAll("FSLOT00.cmp").size(), 0u);
    EXPECT_EQ(List(1)->count, 0);
}

TEST_F(CampTest, DamagedFilesAreKeptAsideAndLeaveEmptyLists) {
    std::vector<uint8_t> good;
    // The reference image holds one pair in list 3: 4 + 64 * 4 + 8 = 268 bytes.
    mnu_CampLoadoutSet(List(3), 4, 4);
    good = mnu_CampLoadoutImage();
    const std::vector<uint8_t> badMagic = [&] {
        std::vector<uint8_t> v = good;
        v[0] = 'X';
        return v;
    }();
    const std::vector<uint8_t> huge = [&] {
        std::vector<uint8_t> v = good;
        // Bytes 4 to 7 are list 0's count. Read little-endian they give 0x7FFFFFFF, far more pairs
        // than the file's remaining bytes can hold.
        v[4] = 0xFF, v[5] = 0xFF, v[6] = 0xFF, v[7] = 0x7F;  // list 0 claims far more than the file holds
        return v;
    }();
    // Dropping 4 bytes cuts the only pair in half.
    const std::vector<uint8_t> shortFile(good.begin(), good.end() - 4);
    const std::vector<uint8_t> empty;
    // Each damaged file is told in a box and kept beside the earlier ones.
    const char* kept[] = {"FSLOT01.cmp.bad", "FSLOT01.cmp.bad2", "FSLOT01.cmp.bad3", "FSLOT01.cmp.bad4"};
    const std::vector<uint8_t>* files[] = {&badMagic, &huge, &shortFile, &empty};
    for (int i = 0; i < 4; i++) {
        const std::vector<uint8_t>& image = *files[i];
        test_WriteFile("FSLOT01.cmp", image);
        // Storing a count before each load means a count of 0 afterwards shows the failed load
        // emptied the list, not merely left it untouched.
        mnu_CampLoadoutSet(List(3), 4, 4);
        testing::internal::CaptureStderr();
        EXPECT_EQ(mnu_CampLoadoutLoad(1), 0);
        const std::string err = testing::internal::GetCapturedStderr();
        // In the test build a message box is printed to stderr as "box: " followed by the
        // application title.
        EXPECT_NE(err.find(std::string("box: ") + app_Process.app_Title + ": The campaign file FSLOT01.cmp is damaged and could "
                           "not be read; it is kept as " + kept[i] + "."),
                  std::string::npos)
            << err;
        EXPECT_EQ(List(3)->count, 0);
        // The damaged file no longer reads under its own name; its bytes are found only under the
        // kept name.
        EXPECT_EQ(ReadAll("FSLOT01.cmp").size(), 0u);
    }
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(ReadAll(kept[i]), *files[i]) << kept[i];
        std::remove(kept[i]);
    }
}

TEST_F(CampTest, FailedSaveKeepsTheOldFile) {
    mnu_CampLoadoutSet(List(0), 1, 1);
    ASSERT_EQ(mnu_CampLoadoutSave(2), 1);
    std::vector<uint8_t> before = ReadAll("FSLOT02.cmp");
    // A directory already holding the temporary file's name stops that file from being made. The
    // failed save then returns 0 and the slot keeps its earlier bytes, which shows the save writes
    // the temporary file before the slot file changes.
    ASSERT_EQ(mkdir("FSLOT02.cmp.tmp", 0755), 0);  // the temporary file cannot be made
    mnu_CampLoadoutSet(List(0), 1, 5);
    EXPECT_EQ(mnu_CampLoadoutSave(2), 0);
    EXPECT_EQ(ReadAll("FSLOT02.cmp"), before);
}

}  // namespace
