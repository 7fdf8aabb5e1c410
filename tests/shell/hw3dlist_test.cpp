// The 3D-card driver candidate list on real libraries copied into a
// directory of the test's own, which stands for the program's directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/app.h"
#include "base/mem.h"
#include "display/hw3d.h"
#include "fixtures/dirs.h"
#include "platform/dynlib.h"
#include "platform/harness.h"
#include "platform/window.h"
#include "shell/cmdline.h"
#include "display/hw3dlist.h"
#include "base/settings.h"

namespace fs = std::filesystem;

namespace {

// Each case gets a fresh directory from mkdtemp, set as the library directory, with start-up
// options cleared and settings and ini reset to defaults. TearDown frees the list, clears the
// library directory, stops any platform a case started and deletes the directory, so no library or
// setting carries over into the next case.
class Hw3dListTest : public ::testing::Test {
protected:
    std::string dir;
    // Whether StopPlatform has a platform to shut down; TearDown calls StopPlatform in every case,
    // and this flag turns it into a no-op for cases that never called StartPlatform.
    bool platform = false;

    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the template must be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/krx_hw3dlist_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // From here on only the libraries a case copies in with Install are visible to the list
        // build and to driver loading.
        plat_LibrarySetDir(dir.c_str());
        // Cases set APP_OPTION_SOFTWARE, CARD_NUMBER, COUNTRY_CODE and the ini skip flag; clearing
        // the options and reloading both sets of defaults keeps one case's values from reaching
        // the next.
        app_Process.app_StartupOptions = 0;
        cfg_SettingsDefaults();
        app_IniDefaults();
    }
    void TearDown() override {
        // The list is freed while the library directory is still set; the selection case shows
        // that freeing also unloads the selected driver and turns the card off.
        app_Hw3dListFree();
        plat_LibrarySetDir(nullptr);
        app_Process.app_StartupOptions = 0;
        StopPlatform();
        std::error_code ec;
        // The error_code overload reports failure through ec instead of throwing, so a failed
        // removal cannot throw out of TearDown.
        fs::remove_all(dir, ec);
    }
    // Puts one of the built libraries into the directory under a name.
    void Install(const char* built, const char* as) {
        // Copies from the build's binary directory; the target name decides which file name the
        // scan sees, so the same built library can pose as a different driver.
        fs::copy_file(fs::path(test_BinDir()) / built, fs::path(dir) / as, fs::copy_options::overwrite_existing);
    }
    void StartPlatform(const std::string& script) {
        // The script lives in the case's directory, so remove_all in TearDown deletes it too.
        std::string path = dir + "/input.txt";
        FILE* f = fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs(script.c_str(), f);
        fclose(f);
        // KRX_PLATFORM picks the headless platform and KRX_SCRIPT names the file of scripted input
        // that plat_Init reads; in the dialog case its lines decide the dialog's answer.
        setenv("KRX_PLATFORM", "headless", 1);
        setenv("KRX_SCRIPT", path.c_str(), 1);
        platform = true;  // stopped (and the script's name dropped) even where the start fails
        // The harness is reset before every start, so each dialog case reads its own script from
        // the beginning.
        plat_HarnessReset();
        ASSERT_EQ(plat_Init(), 0);
    }
    void StopPlatform() {
        if (!platform) return;
        plat_Shutdown();
        // Only KRX_SCRIPT is removed; KRX_PLATFORM stays "headless" for the rest of the process.
        unsetenv("KRX_SCRIPT");
        platform = false;
    }
};

// The scan maps libhw_pexl.so to the entry file name "hw_pexl.dll" and leaves libhw_other.so out
// even though it is a working driver. The common name follows COUNTRY_CODE, and lowercase "fr"
// still matches. cardName stays empty until a mode is applied.
TEST_F(Hw3dListTest, ListsTheDriverByItsNameInTheCountrysLanguage) {
    Install("libhw_pexl.so", "libhw_pexl.so");
    Install("libhw_refuse.so", "libhw_other.so");  // not a candidate's name
    struct Case {
        const char* country;
        const char* name;
    } cases[] = {{"US", "KRX 3D Card"}, {"DE", "KRX 3D-Karte"}, {"fr", "Carte 3D KRX"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        // snprintf bounds the copy by the size of the COUNTRY_CODE array.
        snprintf(settings_Process.app_Settings.COUNTRY_CODE, sizeof settings_Process.app_Settings.COUNTRY_CODE, "%s", c.country);
        // The list is rebuilt on each pass; the count staying at 1 over three passes shows a
        // rebuild replaces the list instead of appending to it.
        app_Hw3dListBuild();
        EXPECT_EQ(hw3dlist_Process.app_Hw3dList.built, 1);
        ASSERT_EQ(hw3dlist_Process.app_Hw3dList.count, 1);
        _APP_HW3D_ENTRY* e = hw3dlist_Process.app_Hw3dList.head;
        EXPECT_EQ(e, hw3dlist_Process.app_Hw3dList.tail);
        EXPECT_STREQ(e->commonName, c.name);
        EXPECT_STREQ(e->fileName, "hw_pexl.dll");
        EXPECT_STREQ(e->cardName, "");
        // Each header records the tag its block was allocated under: the entry and each of its
        // strings are separate tagged allocations.
        EXPECT_STREQ(mem_GlobalHeaderOf(e)->name, "_APP_HW3D_ENTRY");
        EXPECT_STREQ(mem_GlobalHeaderOf(e->commonName)->name, "_APP_HW3D_ENTRY common_name");
        EXPECT_STREQ(mem_GlobalHeaderOf(e->fileName)->name, "_APP_HW3D_ENTRY filename");
        EXPECT_EQ(hw3d_Process.hw3d_Loaded, 0);  // asked for its name, then let go
        // Lookup by file name ignores case, and hw_other.dll finds nothing because the scan never
        // listed it.
        EXPECT_EQ(app_Hw3dFindByFile("HW_PEXL.DLL"), e);
        EXPECT_EQ(app_Hw3dFindByFile("hw_other.dll"), nullptr);
    }
}

// Under APP_OPTION_SOFTWARE the build still marks the list as built but adds nothing. Even an
// entry added by hand is not taken: select returns 0 yet leaves nothing selected or loaded, and
// applying a mode returns -1.
TEST_F(Hw3dListTest, SoftwareOptionLoadsNothing) {
    Install("libhw_pexl.so", "libhw_pexl.so");
    app_Process.app_StartupOptions = APP_OPTION_SOFTWARE;
    app_Hw3dListBuild();
    EXPECT_EQ(hw3dlist_Process.app_Hw3dList.built, 1);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dList.count, 0);
    // app_Hw3dEntryAdd takes a common name and a file name and appends an entry without any
    // directory scan.
    _APP_HW3D_ENTRY* e = app_Hw3dEntryAdd("Card", "hw_pexl.dll");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(app_Hw3dSelect(e), 0);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dSelected, nullptr);
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 0);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dLoadResult, 0);
    EXPECT_EQ(app_Hw3dModeApply(), -1);
}

// With no libraries, the lookup of the default HW3D_DLL_FILENAME gives null; selecting null still
// returns 0, with no selection and a load result of 0.
TEST_F(Hw3dListTest, EmptyDirectoryGivesNoCandidates) {
    app_Hw3dListBuild();
    EXPECT_EQ(hw3dlist_Process.app_Hw3dList.count, 0);
    EXPECT_EQ(app_Hw3dSelect(app_Hw3dFindByFile(settings_Process.app_Settings.HW3D_DLL_FILENAME)), 0);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dSelected, nullptr);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dLoadResult, 0);
}

// Selecting loads the library, fills the entry's usable flag, version, mode count and texts, and
// mirrors usable, load result, description and mode count into hw3dlist_Process. CARD_NUMBER then
// picks the mode index and the cardName text.
TEST_F(Hw3dListTest, SelectionBindsTheDriverAndChoosesItsMode) {
    Install("libhw_pexl.so", "libhw_pexl.so");
    app_Hw3dListBuild();
    _APP_HW3D_ENTRY* e = app_Hw3dFindByFile(settings_Process.app_Settings.HW3D_DLL_FILENAME);  // the default "hw_pexl.dll"
    ASSERT_NE(e, nullptr);
    // With three modes, card number 1 picks index 1, "Up to 800x600".
    settings_Process.app_Settings.CARD_NUMBER = 1;
    EXPECT_EQ(app_Hw3dSelect(e), 0);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dSelected, e);
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 1);
    EXPECT_EQ(e->usable, 1);
    EXPECT_EQ(e->loadResult, 0);
    EXPECT_EQ(e->version, 16);
    EXPECT_EQ(e->modeCount, 3);
    EXPECT_NE(e->description, nullptr);
    EXPECT_NE(e->text2, nullptr);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dUsable, 1);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dLoadResult, 0);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dDescription, e->description);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dModeCount, 3);
    EXPECT_EQ(e->modeIndex, 1);
    EXPECT_STREQ(e->cardName, "Up to 800x600");
    // Mode 1 was chosen on the card: it now refuses 1024x768.
    EXPECT_NE(hw3d_Process.hw3d_Descriptor.modeTest(1024, 768, 16, 0), 0);

    struct Case {
        int32_t cardNumber, index;
        const char* name;
    } cases[] = {{7, 2, "Up to 640x480"}, {-3, 0, "Up to 1024x768"}};
    for (const Case& c : cases) {
        settings_Process.app_Settings.CARD_NUMBER = c.cardNumber;
        // app_Hw3dModeApply reapplies CARD_NUMBER to the already selected entry without loading
        // again.
        EXPECT_EQ(app_Hw3dModeApply(), 0);
        EXPECT_EQ(e->modeIndex, c.index);
        EXPECT_STREQ(e->cardName, c.name);
        EXPECT_STREQ(mem_GlobalHeaderOf(e->cardName)->name, "_APP_HW3D_ENTRY card_name");
    }

    // Selecting it again keeps the loaded library (an unload would have
    // turned the enabled card off).
    ASSERT_EQ(hw3d_Enable(), 0);
    EXPECT_EQ(app_Hw3dSelect(e), 0);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 1);

    // Freeing the list also drops the selection, unloads the driver, turns the active card off and
    // clears the mirrored usable flag.
    app_Hw3dListFree();
    EXPECT_EQ(hw3dlist_Process.app_Hw3dList.count, 0);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dList.head, nullptr);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dSelected, nullptr);
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 0);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 0);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dUsable, 0);
}

// The refusing library is installed under the default name, so the scan lists it and reports
// "Refusing card". Selecting it keeps it selected but records -4, leaves it unusable with no modes
// or card name, and does not keep the library loaded.
TEST_F(Hw3dListTest, RefusingDriverStaysUnusable) {
    Install("libhw_refuse.so", "libhw_pexl.so");
    app_Hw3dListBuild();
    _APP_HW3D_ENTRY* e = app_Hw3dFindByFile("hw_pexl.dll");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->commonName, "Refusing card");
    EXPECT_EQ(app_Hw3dSelect(e), 0);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dSelected, e);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dLoadResult, -4);
    EXPECT_EQ(e->usable, 0);
    EXPECT_EQ(e->modeCount, 0);
    EXPECT_EQ(e->cardName, nullptr);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dUsable, 0);
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 0);
}

// Each switch unloads the previous driver. The load results traced here are -4 for the refusing
// library, -3 for the broken one, -2 for a file that does not exist and 0 for the working card.
TEST_F(Hw3dListTest, SwitchingDriversUnloadsThePreviousOne) {
    Install("libhw_pexl.so", "libhw_pexl.so");
    Install("libhw_refuse.so", "libhw_refuse.so");
    Install("libhw_broken.so", "libhw_broken.so");
    app_Hw3dListBuild();
    _APP_HW3D_ENTRY* card = app_Hw3dFindByFile("hw_pexl.dll");
    // The count of 4 below shows the scan listed only hw_pexl even though the refuse and broken
    // libraries are present; the other three entries are appended in order, which makes missing
    // the tail.
    _APP_HW3D_ENTRY* refusing = app_Hw3dEntryAdd("Refusing", "hw_refuse.dll");
    _APP_HW3D_ENTRY* broken = app_Hw3dEntryAdd("Broken", "hw_broken.dll");
    _APP_HW3D_ENTRY* missing = app_Hw3dEntryAdd("Missing", "hw_gone.dll");
    ASSERT_TRUE(card && refusing && broken && missing);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dList.count, 4);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dList.tail, missing);

    // The return value is ignored; the loaded flag is what shows the card was bound.
    app_Hw3dSelect(card);
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 1);
    struct Case {
        _APP_HW3D_ENTRY* entry;
        int32_t result;
    } cases[] = {{refusing, -4}, {broken, -3}, {missing, -2}, {card, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry->commonName);
        app_Hw3dSelect(c.entry);
        EXPECT_EQ(hw3dlist_Process.app_Hw3dLoadResult, c.result);
        EXPECT_EQ(hw3d_Process.hw3d_Loaded, c.result == 0 ? 1 : 0);
        // The card's texts went with its library.
        if (c.result != 0) {
            EXPECT_EQ(card->description, nullptr);
        }
    }

    // Removing the selected entry lets its library go.
    app_Hw3dEntryRemove(card);
    // Removing the head makes the next entry the head, with a null prev.
    EXPECT_EQ(hw3dlist_Process.app_Hw3dSelected, nullptr);
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 0);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dList.count, 3);
    EXPECT_EQ(hw3dlist_Process.app_Hw3dList.head, refusing);
    EXPECT_EQ(refusing->prev, nullptr);
    // Removing a middle entry links its two neighbours to each other.
    app_Hw3dEntryRemove(broken);
    EXPECT_EQ(refusing->next, missing);
    EXPECT_EQ(missing->prev, refusing);
}

// A mode text of the same length ("800x600" becomes "640x480") is written into the existing
// cardName block, which the pointer equality shows. For a longer text only the content is checked,
// not where it is stored.
TEST_F(Hw3dListTest, EntryTextsKeepTheirBlockWhenTheLengthStays) {
    Install("libhw_pexl.so", "libhw_pexl.so");
    app_Hw3dListBuild();
    _APP_HW3D_ENTRY* e = hw3dlist_Process.app_Hw3dList.head;
    ASSERT_NE(e, nullptr);
    settings_Process.app_Settings.CARD_NUMBER = 1;  // "...800x600"
    app_Hw3dSelect(e);
    char* block = e->cardName;
    settings_Process.app_Settings.CARD_NUMBER = 2;  // "...640x480": same length
    app_Hw3dModeApply();
    EXPECT_EQ(e->cardName, block);
    EXPECT_STREQ(e->cardName, "Up to 640x480");
    settings_Process.app_Settings.CARD_NUMBER = 0;  // "...1024x768": longer
    app_Hw3dModeApply();
    EXPECT_STREQ(e->cardName, "Up to 1024x768");
}

// Each script line gives the dialog's answer, and the table pairs it with the expected return
// value and the skip flag left afterwards. Whether the dialog was shown is read from its line on
// stderr. With the skip flag already 1 the dialog is not shown and the call returns 0.
TEST_F(Hw3dListTest, BadDriverDialog) {
    struct Case {
        int32_t skip;
        const char* script;
        int32_t result;
        int32_t skipAfter;
        bool shown;
    } cases[] = {
        {0, "", 0, 0, true},                // go on by default
        {0, "0 dialog 66557\n", 0, 1, true},  // go on with the box ticked
        {0, "0 dialog 1022\n", -1, 0, true},  // quit
        {0, "0 dialog 2\n", -1, 0, true},     // closed
        {1, "0 dialog 1022\n", 0, 1, false},  // told not to ask again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The platform is started per case and stopped at the end of the same pass, so each pass's
        // script is read fresh.
        StartPlatform(c.script);
        settings_Process.app_Ini.SKIP_BAD3DFXDLLS_CHECK = c.skip;
        // stderr is captured around the one call so the log holds only what the dialog wrote.
        testing::internal::CaptureStderr();
        EXPECT_EQ(app_BadDriverDialog(), c.result);
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(log.find("dialog: BAD3DFXDLLS: ") != std::string::npos, c.shown) << log;
        EXPECT_EQ(settings_Process.app_Ini.SKIP_BAD3DFXDLLS_CHECK, c.skipAfter);
        StopPlatform();
    }
}

// In these rows both tests hold when the card is active without APP_OPTION_HWNOCRUNCH. Apart from
// that, below2 holds for MEMORY_USAGE under 2 and zero only for MEMORY_USAGE 0. For example,
// active 0 with memory 1 gives below2 true and zero false.
TEST_F(Hw3dListTest, ReducedArt) {
    struct Case {
        int32_t active, noCrunch, memory, below2, zero;
    } cases[] = {
        {0, 0, 2, 0, 0}, {0, 0, 1, 1, 0}, {0, 0, 0, 1, 1}, {1, 0, 2, 1, 1}, {1, 1, 2, 0, 0}, {1, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        hw3d_Process.hw3d_Active = c.active;
        app_Process.app_StartupOptions = c.noCrunch ? APP_OPTION_HWNOCRUNCH : 0;
        settings_Process.app_Settings.MEMORY_USAGE = c.memory;
        EXPECT_EQ(app_Hw3dOrDetailBelow2() != 0, c.below2 != 0);
        EXPECT_EQ(app_Hw3dOrDetailZero() != 0, c.zero != 0);
    }
    // TearDown does not touch hw3d_Active itself, so the last row's value is put back here.
    hw3d_Process.hw3d_Active = 0;
}

}  // namespace
