// The real program's quick mission screen: reached from the main screen's
// first button, listing the data set's quick missions; Enter accepts the
// first one (the briefing, not built yet, returns to the main screen). A
// listed mission chosen as a file through User Mission flies with its own
// goals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

TEST(KrxQuickRun, MainScreenToQuickMissionsAndAccept) {
    std::string dump;
    std::string dir = run_FreshDataDir("quick", &dump);
    ASSERT_FALSE(dir.empty());
    RunResult r = run_Krx(dir,
                          std::string(kRunToBriefing),
                          700, nullptr, {"KRX_FRAMEDUMP=" + dump});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    _EIMAGE2* quick = run_LoadFrame(dump, 200);
    _EIMAGE2* back = run_LoadFrame(dump, 390);
    ASSERT_NE(quick, nullptr);
    ASSERT_NE(back, nullptr);
    // The first row is latched (its button's picture), the main screen has
    // no button there.
    EXPECT_NE(run_PixelAt(quick, 62, 82), run_PixelAt(back, 62, 82));
    EXPECT_EQ(run_PixelAt(back, 62, 82), run_PixelAt(back, 40, 82));
}

// Damaged mission files are named in one box as the list is read, and the
// rest of the list is there: Enter on the list and Fly take the first
// mission left.
TEST(KrxQuickRun, DamagedMissionsAreNamedAndTheRestListed) {
    struct Case {
        const char* name;
        std::vector<const char*> garbled;  // F29M1.ORF is cut short in each
        const char* box;
    } cases[] = {
        {"cut", {}, "The mission file F29M1.ORF is damaged and could not be read; it is left out of the mission list."},
        {"cut_and_garbled",
         {"F29M3.ORF"},
         "The mission files F29M1.ORF, F29M3.ORF are damaged and could not be read; they are left out of the mission "
         "list."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = run_FreshDataDir(std::string("quick_damaged_") + c.name);
        ASSERT_FALSE(dir.empty());
        const std::string first = dir + "/F29M1.ORF";
        ASSERT_GT(std::filesystem::file_size(first), 300u);
        std::filesystem::resize_file(first, 300);
        for (const char* g : c.garbled) {
            std::ofstream f(dir + "/" + g, std::ios::binary | std::ios::trunc);
            f << "not a mission";
        }
        std::string log;
        RunResult r = run_Krx(dir, std::string(kRunToBriefing) + "600 key RETURN\n", 620, &log);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find(std::string("box: KRX: ") + c.box + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("box: KRX: The mission file", r.err.find("box: KRX: The mission file") + 1),
                  std::string::npos)
            << r.err;
        EXPECT_NE(log.find("600 route F29M2.ORF "), std::string::npos) << log;
    }
}

// The main screen's Single Mission, then User Mission with the open-file
// dialog answered by a listed mission's file (the dialog lists every
// mission file), and Enter on its briefing: the flight loads the goals of
// the file's own group.
class KrxUserMissionRun : public ::testing::TestWithParam<const char*> {};

TEST_P(KrxUserMissionRun, AListedMissionChosenAsAFileFliesWithItsOwnGoals) {
    const std::string file = GetParam();
    const std::string dir = run_FreshDataDir("user_" + file);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_Krx(dir,
                                "0 wait screen WndMain\n10 lbutton down 320 160\n14 lbutton up 320 160\n"
                                "0 wait screen WndQuickMis\n0 openfile " +
                                    file +
                                    ".ORF\n10 lbutton down 320 430\n14 lbutton up 320 430\n"
                                    "0 wait screen WndMisBrief\n20 key RETURN\n"
                                    "0 wait log goals load\n5 close\n",
                                2000, &log);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("dialog: open-file: "), std::string::npos) << r.err;
    const char mission = file[3];
    const std::string goals = std::string(" goals load group=\"MISS ") + mission + " GOALS\" primary=";
    const size_t at = log.find(goals);
    ASSERT_NE(at, std::string::npos) << log.substr(0, 4000);
    EXPECT_GE(atoi(log.c_str() + at + goals.size()), 1) << log.substr(at, 120);
}

// A mission file of the player's own that cannot be read (cut short,
// empty), picked in User Mission's chooser, is named in a box (with the
// path the chooser gave) and the quick mission screen stays.
TEST(KrxUserMissionDamaged, DamagedFileIsNamedInABox) {
    struct Case {
        const char* name;
        size_t keep;  // bytes of F2M2.ORF kept
    } cases[] = {{"MINE.ORF", 300}, {"EMPTY.ORF", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = run_FreshDataDir(std::string("user_damaged_") + c.name);
        ASSERT_FALSE(dir.empty());
        std::filesystem::copy_file(dir + "/F2M2.ORF", dir + "/" + c.name);
        ASSERT_GT(std::filesystem::file_size(dir + "/" + c.name), c.keep);
        std::filesystem::resize_file(dir + "/" + c.name, c.keep);
        const RunResult r = run_Krx(dir,
                                    "0 wait screen WndMain\n10 lbutton down 320 160\n14 lbutton up 320 160\n"
                                    "0 wait screen WndQuickMis\n0 openfile " +
                                        std::string(c.name) +
                                        "\n10 lbutton down 320 430\n14 lbutton up 320 430\n"
                                        "0 wait log dialog: open-file\n0 wait screen WndQuickMis\n5 close\n",
                                    2000, nullptr);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string box =
            "box: KRX: The mission file " + dir + "/" + c.name + " is damaged and could not be read.\n";
        const size_t at = r.err.find(box);
        EXPECT_NE(at, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("box: ", at + 1), std::string::npos) << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(ListedFiles, KrxUserMissionRun, ::testing::Values("F2M2", "F3M2"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
