// The update program run headless on copies of the sample data set.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "fixtures/dirs.h"
#include "mkdata.h"
#include "run_util.h"
#include "update/wiz_ui.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary | std::ios::ate);
    if (!f) return std::string();
    std::string text((size_t)f.tellg(), '\0');
    f.seekg(0);
    f.read(text.data(), (std::streamsize)text.size());
    return text;
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) files[e.path().string()] = ReadText(e.path().string());
    return files;
}

int64_t MTime(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_mtime : -1;
}

bool Exists(const std::string& path) { return fs::exists(path); }

struct UpdateRun : public ::testing::Test {
    std::string dir;
    void SetUp() override {
        dir = run_FreshDataDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    RunResult Run(const std::vector<std::string>& env = {}) {
        // As the game starts it; only "/DIR=" is read.
        return run_Program("update", {"12345", "/FORCE", "/LOG", "/WIZ:KRX.WIZ", "/DIR=" + dir}, "/tmp", env);
    }
};

TEST_F(UpdateRun, InstallsTheUpdate) {
    // Into a folder whose path has blanks: the resource utility's command
    // line names it unquoted.
    const std::string game = dir + "/Krx  Game Folder";
    fs::create_directory(game);
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path() != game) fs::rename(e.path(), game + "/" + e.path().filename().string());
    dir = game;
    RunResult r = Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("dialog: LICENSE:"), std::string::npos);
    EXPECT_NE(r.err.find("status: Examining resource file. (UPDATED.PFF)"), std::string::npos);
    EXPECT_NE(r.err.find("status: Processing resource file 1 of 1."), std::string::npos);
    EXPECT_NE(r.err.find("status: All done."), std::string::npos);
    EXPECT_EQ(r.err.find("box:"), std::string::npos) << r.err;
    // COPY: expanded and stamped; a file that was not compressed only stamped.
    EXPECT_EQ(ReadText(dir + "/KRXNEWS.TXT"),
              "News of the update: news news news, the same words again and again, news news news.\r\n");
    EXPECT_EQ(MTime(dir + "/KRXNEWS.TXT"), 946684800);
    EXPECT_EQ(ReadText(dir + "/KRXHELP.TXT"), mkdata_HelpText);
    EXPECT_EQ(MTime(dir + "/KRXHELP.TXT"), 978307200);
    // REMOVE.
    EXPECT_FALSE(Exists(dir + "/KRXOLD.TXT"));
    // EXECUTE put KRXNOTE.TXT into the archive; the resource file went in
    // expanded and was deleted.
    std::string pff = ReadText(dir + "/UPDATED.PFF");
    EXPECT_NE(pff.find("KRXNOTE.TXT"), std::string::npos);
    EXPECT_NE(pff.find("A note the update's command puts into UPDATED.PFF."), std::string::npos);
    EXPECT_NE(pff.find("UPDMSG.TXT"), std::string::npos);
    EXPECT_NE(pff.find("The updated member of UPDATED.PFF.\r\n"), std::string::npos);
    EXPECT_FALSE(Exists(dir + "/UPDMSG.TXT"));
    // update.dmp's entries deleted at clean-up; nothing of the run is left.
    EXPECT_FALSE(Exists(dir + "/KRXUPD.SRC"));
    EXPECT_FALSE(Exists(dir + "/KRXUPD.TXT"));
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        EXPECT_TRUE(name.rfind("WIZ", 0) != 0 && name.rfind("!tmpexec", 0) != 0 && name != "update.lst" &&
                    name != "update.dmp")
            << name;
    }
    EXPECT_TRUE(Exists(dir + "/KRX.PFF"));
}

TEST_F(UpdateRun, WorksInItsCurrentFolderWithoutDir) {
    RunResult r = run_Program("update", {}, dir, {});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("status: All done."), std::string::npos);
    EXPECT_FALSE(Exists(dir + "/KRXOLD.TXT"));
}

TEST_F(UpdateRun, FailedExpansionIsNeitherEncodedNorDeleted) {
    // Cut short, with a length field short of its data, or (a file of the
    // outside compressor that ends in a back-reference) with a length that
    // ends inside its last copy: each would give a shortened file, so the
    // file stays as it was.
    enum Damage { kDataCut, kLengthShort, kLengthInCopy };
    struct Case {
        const char* file;
        Damage damage;
        bool encoded;  // a resource file would otherwise go into the archive
    } cases[] = {{"UPDMSG.TXT", kDataCut, true},
                 {"UPDMSG.TXT", kLengthShort, true},
                 {"KRXNEWS.TXT", kLengthShort, false},
                 {"KRXNEWS.TXT", kLengthInCopy, false}};
    const std::string original = dir + "_original";
    fs::remove_all(original);
    fs::copy(dir, original, fs::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " damage " + std::to_string(c.damage));
        fs::remove_all(dir);
        fs::copy(original, dir, fs::copy_options::recursive);
        std::string damaged = ReadText(dir + "/" + c.file);
        if (c.damage == kDataCut) {
            damaged.resize(damaged.size() - 4);
        } else if (c.damage == kLengthShort) {
            damaged[10] = (char)(damaged[10] - 1);
        } else {
            damaged = ReadText(test_FixtureDir() + "/szdd/endcopy.txt_");
            ASSERT_GT(damaged.size(), 14u);
            damaged[10] = (char)(damaged[10] - 3);
        }
        {
            std::ofstream f(dir + "/" + c.file, std::ios::binary);
            f << damaged;
        }
        RunResult r = Run();
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // One box, naming the file and what is wrong with it.
        const size_t box = r.err.find("box: ");
        EXPECT_EQ(r.err.find("box: ", box + 1), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find(std::string("box: Tarvesk Local File Update Wizard v1.0.05: An error occured during "
                                         "decompression of file (") +
                             c.file + "). Skipping.\n\nFile (" + c.file + ") is damaged"),
                  box)
            << r.err;
        EXPECT_EQ(ReadText(dir + "/" + c.file), damaged);
        if (c.encoded) {
            EXPECT_EQ(ReadText(dir + "/UPDATED.PFF").find("UPDMSG.TXT"), std::string::npos);
        }
        // The rest of the update still happened, but it is not called done,
        // and the update's own files stay for another try.
        EXPECT_EQ(r.err.find("status: All done."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("status: The update is incomplete"), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(dir + "/KRXOLD.TXT"));
        EXPECT_TRUE(Exists(dir + "/KRXUPD.SRC"));
        EXPECT_TRUE(Exists(dir + "/KRXUPD.TXT"));
    }
    fs::remove_all(original);
}

// A file an entry installs that is not there is named as missing (not as a
// failed decompression); the other entries are installed.
TEST_F(UpdateRun, MissingEntryFileIsNamedAndTheRestInstalled) {
    struct Case {
        const char* file;
        bool resource;  // from update.lst: put into the archive when there
    } cases[] = {{"KRXHELP.TXT", false}, {"UPDMSG.TXT", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string copy = dir + "_missing";
        fs::remove_all(copy);
        fs::copy(dir, copy, fs::copy_options::recursive);
        fs::remove(copy + "/" + c.file);
        RunResult r = run_Program("update", {"/DIR=" + copy}, "/tmp", {});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(std::string("box: Tarvesk Local File Update Wizard v1.0.05: File (") + c.file +
                             ") could not be located. Skipping.\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("decompression"), std::string::npos) << r.err;
        EXPECT_FALSE(Exists(copy + "/" + c.file));
        if (c.resource) EXPECT_EQ(ReadText(copy + "/UPDATED.PFF").find("UPDMSG.TXT"), std::string::npos);
        // The other entries: the news expanded and stamped, the old file
        // removed; the update is not called done.
        EXPECT_EQ(r.err.find("status: All done."), std::string::npos);
        EXPECT_EQ(MTime(copy + "/KRXNEWS.TXT"), 946684800);
        EXPECT_FALSE(Exists(copy + "/KRXOLD.TXT"));
        fs::remove_all(copy);
    }
}

TEST_F(UpdateRun, AbortsBeforeAnyChange) {
    struct Case {
        const char* remove;
        const char* box;
    } cases[] = {
        {"krxres", "Resource Utility (krxres) could not be located. Aborting."},
        // The name as read, with the blank before its comment.
        {"KRXUPD.CFG", "Configuration file (KRXUPD.CFG ) could not be located. Aborting."},
        {"KRX.WIZ", "Configuration file (.WIZ) could not be located. Aborting."},
        {"UPDATED.PFF", "Resource file (UPDATED.PFF) could not be located. Aborting."},
    };
    for (const Case& c : cases) {
        std::string copy = dir + "_" + c.remove;
        fs::remove_all(copy);
        fs::copy(dir, copy, fs::copy_options::recursive);
        fs::remove(copy + "/" + c.remove);
        auto before = Snapshot(copy);
        RunResult r = run_Program("update", {"/DIR=" + copy}, "/tmp", {});
        EXPECT_EQ(r.exitCode, 1) << c.remove << r.err;
        EXPECT_NE(r.err.find(std::string("box: Tarvesk Local File Update Wizard v1.0.05: ") + c.box), std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("status: Decompressing"), std::string::npos);
        EXPECT_TRUE(Snapshot(copy) == before) << c.remove;
        fs::remove_all(copy);
    }
}

TEST_F(UpdateRun, TheFirstWizFileByNameIsRead) {
    {
        std::ofstream f(dir + "/a.Wiz", std::ios::binary);
        f << "[HEADER]\r\nCMD=OTHER.CFG\r\n";
    }
    RunResult r = Run();
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Configuration file (OTHER.CFG) could not be located. Aborting."), std::string::npos);
}

TEST_F(UpdateRun, CancelledAgreementChangesNothing) {
    std::string script = dir + ".script";
    {
        std::ofstream f(script);
        f << "0 dialog 2\n";
    }
    auto before = Snapshot(dir);
    RunResult r = Run({"KRX_SCRIPT=" + script});
    fs::remove(script);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("dialog: LICENSE:"), std::string::npos);
    EXPECT_EQ(r.err.find("status:"), std::string::npos);
    EXPECT_TRUE(Snapshot(dir) == before);
}

TEST_F(UpdateRun, CancelButtonAsksFirst) {
    struct Case {
        const char* answer;  // to "Are you sure you want to cancel?"
        bool done;
    } cases[] = {{"6", false}, {"7", true}};
    for (const Case& c : cases) {
        std::string copy = dir + "_cancel" + c.answer;
        fs::remove_all(copy);
        fs::copy(dir, copy, fs::copy_options::recursive);
        std::string script = copy + ".script";
        {
            std::ofstream f(script);
            int32_t x = 0, y = 0;
            ASSERT_EQ(wizui_ControlCentre(WIZ_ID_CANCEL_BUTTON, &x, &y), 0);
            f << "0 lbutton click " << x << " " << y << "\n0 box " << c.answer << "\n";
        }
        auto before = Snapshot(copy);
        RunResult r = run_Program("update", {"/DIR=" + copy}, "/tmp", {"KRX_SCRIPT=" + script});
        fs::remove(script);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.err.find("Are you sure you want to cancel?"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("status: All done.") != std::string::npos, c.done) << r.err;
        if (c.done) {
            EXPECT_FALSE(Exists(copy + "/KRXOLD.TXT"));
        } else {
            EXPECT_TRUE(Snapshot(copy) == before);
        }
        fs::remove_all(copy);
    }
}

// A run killed in the middle of an expansion leaves its temporary behind
// (as large as the file it expanded); the next run removes it, and only it:
// the player's files that merely look like one stay.
TEST_F(UpdateRun, TemporariesOfAKilledRunAreRemoved) {
    const std::vector<std::string> stale = {"WIZ!tmp.$$$.k3Xq9a", "WIZ!tmp.$$$.000001"};
    const std::vector<std::string> kept = {"WIZ.README", "WIZ.NOTES1", "WIZ.k3Xq9a", "WIZ.NOTE", "WIZARD.TXT",
                                           "WIZ!tmp.$$$.k3Xq9a.TXT", "WIZ!tmp.$$$.short"};
    for (const std::string& name : stale) {
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f << "half of an expanded file";
    }
    for (const std::string& name : kept) {
        std::ofstream f(dir + "/" + name, std::ios::binary);
        f << "the player's own";
    }
    RunResult r = Run();
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& name : stale) EXPECT_FALSE(Exists(dir + "/" + name)) << name;
    for (const std::string& name : kept) EXPECT_EQ(ReadText(dir + "/" + name), "the player's own") << name;
}

// A configuration file that is there but cannot be used is named with what
// is wrong with it, and an entry's time that no file can carry is refused;
// either way nothing is changed.
TEST_F(UpdateRun, DamagedConfigurationIsNamedWithItsFault) {
    const std::string cfg = ReadText(dir + "/KRXUPD.CFG");
    ASSERT_NE(cfg.find("[COPY]\r\n"), std::string::npos);
    auto withCopy = [&](const std::string& line) {
        std::string text = cfg;
        text.insert(text.find("[COPY]\r\n") + 8, line + "\r\n");
        return text;
    };
    struct Case {
        const char* file;
        std::string text;
        const char* box;
        bool unreadable = false;
    } cases[] = {
        {"KRXUPD.CFG", cfg + "REM=" + std::string(124, 'x') + "\r\n",
         "Configuration file (KRXUPD.CFG ) is damaged: line "},
        {"KRXUPD.CFG", "", "Configuration file (KRXUPD.CFG ) could not be read. Aborting.", true},
        {"KRXUPD.CFG", "",
         "Configuration file (KRXUPD.CFG ) names no resource utility (RESEXE in section [PRECHECK]). Aborting."},
        {"KRXUPD.CFG", "[PRECHECK]\r\nRESEXE=krxres\r\n",
         "Configuration file (KRXUPD.CFG ) names no resource file (DST in section [HEADER]). Aborting."},
        {"KRX.WIZ", "", "Configuration file (KRX.WIZ) names no configuration file (CMD in section [HEADER]). Aborting."},
        {"KRX.WIZ", "[HEADER]\nCMD=KRXUPD.CFG\n", "Configuration file (KRX.WIZ) is damaged: line 1 is not text"},
        {"KRX.WIZ", std::string("\x89PNG\0\0junk", 10), "Configuration file (KRX.WIZ) is damaged: line 1 is not text"},
        {"KRX.WIZ", "[HEADER]\r\nCMD=" + std::string(200, 'A') + "\r\n",
         "Configuration file (KRX.WIZ) is damaged: line 2 is 128 characters or longer. Aborting."},
        {"KRXUPD.CFG", withCopy("COPY=KRXNEWS.TXT,99999999999999999999,-5"),
         "Entry (COPY=KRXNEWS.TXT,99999999999999999999,-5) of file (KRXUPD.CFG ) has a time or number out of range"},
        {"KRXUPD.CFG", withCopy("COPY=KRXNEWS.TXT,-5"), "Entry (COPY=KRXNEWS.TXT,-5) of file (KRXUPD.CFG )"},
        {"KRXUPD.CFG", withCopy("COPY=KRXNEWS.TXT,2147483648"), "Entry (COPY=KRXNEWS.TXT,2147483648) of file"},
        // No time: the file would be dated 1970.
        {"KRXUPD.CFG", withCopy("COPY=KRXNEWS.TXT"),
         "Entry (COPY=KRXNEWS.TXT) of file (KRXUPD.CFG ) has no time (seconds since 1970, after the file name). "
         "Aborting."},
    };
    const bool root = geteuid() == 0;
    for (const Case& c : cases) {
        if (c.unreadable && root) continue;  // root reads any file
        std::string copy = dir + "_damaged";
        fs::remove_all(copy);
        fs::copy(dir, copy, fs::copy_options::recursive);
        if (c.unreadable) {
            fs::permissions(copy + "/" + c.file, fs::perms::none);
        } else {
            std::ofstream f(copy + "/" + c.file, std::ios::binary | std::ios::trunc);
            f << c.text;
        }
        auto before = Snapshot(copy);
        RunResult r = run_Program("update", {"/DIR=" + copy}, "/tmp", {});
        EXPECT_EQ(r.exitCode, 1) << c.box << r.err;
        EXPECT_NE(r.err.find(c.box), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("could not be located"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("status: Decompressing"), std::string::npos);
        if (c.unreadable) fs::permissions(copy + "/" + c.file, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_TRUE(Snapshot(copy) == before) << c.box;
        fs::remove_all(copy);
    }
}

// A step that fails stops the update with a box naming the step and its
// file, and a non-zero exit: the resource utility that fails to put a file
// into the archive (a stand-in that refuses one file), a command of the
// update that fails, a REMOVE outside the folder. Nothing is deleted that
// was not safely replaced, and the update is not called done.
TEST_F(UpdateRun, FailedStepStopsWithItsBox) {
    const std::string victim = dir + "_victim.txt";
    struct Case {
        const char* name;
        const char* refused;  // the file the stand-in utility refuses; null: the configuration is changed
        std::string box;
        bool executed;  // the EXECUTE step (KRXNOTE.TXT into the archive) was done
    } cases[] = {
        {"encode", "UPDMSG.TXT",
         "File (UPDMSG.TXT) could not be put into resource file (UPDATED.PFF): the command (" + dir +
             "\\krxres UPDATED.PFF UPDMSG.TXT /ENCODE) failed (exit code 3).  Aborting.",
         true},
        // The command names a file that is not there: the utility fails.
        {"execute", nullptr,
         "An update command (EXECUTE) failed: the command (krxres UPDATED.PFF KRXGONE.TXT /ENCODE) failed (exit code "
         "1).  Aborting.",
         false},
        {"remove", nullptr,
         "File (../" + fs::path(victim).filename().string() +
             ") is outside the update's folder; it was not removed. Aborting.",
         false},
    };
    const std::string original = dir + "_original";
    fs::remove_all(original);
    fs::copy(dir, original, fs::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir);
        fs::copy(original, dir, fs::copy_options::recursive);
        const std::string& box = c.box;
        if (c.refused) {
            // The stand-in: the real utility, but for the one file it
            // refuses.
            fs::rename(dir + "/krxres", dir + "/krxres.real");
            std::ofstream f(dir + "/krxres", std::ios::binary);
            f << "#!/bin/sh\ncase \"$2\" in " << c.refused << ") echo \"stand-in: refused $2\" >&2; exit 3;; esac\nexec \""
              << dir << "/krxres.real\" \"$@\"\n";
            f.close();
            fs::permissions(dir + "/krxres", fs::perms::owner_all);
        } else {
            std::ofstream(victim, std::ios::binary) << "not the update's";
            std::string cfg = ReadText(dir + "/KRXUPD.CFG");
            if (std::string(c.name) == "execute")
                cfg.replace(cfg.find("KRXNOTE.TXT /ENCODE"), 11, "KRXGONE.TXT");
            else
                cfg += "REMOVE=../" + fs::path(victim).filename().string() + "\r\n";
            std::ofstream(dir + "/KRXUPD.CFG", std::ios::binary) << cfg;
        }
        const std::string archive = ReadText(dir + "/UPDATED.PFF");
        RunResult r = Run();
        EXPECT_EQ(r.exitCode, 2) << r.err;
        const size_t first = r.err.find("box: ");
        EXPECT_EQ(first, r.err.find("box: Tarvesk Local File Update Wizard v1.0.05: " + box)) << r.err;
        EXPECT_EQ(r.err.find("box: ", first + 1), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("status: All done."), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("status: The update stopped"), std::string::npos) << r.err;
        // The resource file stays until the archive holds it, the update's
        // own files are not cleaned up, and the archive gained only what
        // the steps that were done put in.
        EXPECT_TRUE(Exists(dir + "/UPDMSG.TXT"));
        EXPECT_TRUE(Exists(dir + "/KRXUPD.SRC"));
        EXPECT_TRUE(Exists(dir + "/KRXUPD.TXT"));
        const std::string pff = ReadText(dir + "/UPDATED.PFF");
        EXPECT_EQ(pff.find("UPDMSG.TXT"), std::string::npos);
        if (c.executed) {
            EXPECT_NE(pff.find("KRXNOTE.TXT"), std::string::npos);
        } else {
            EXPECT_EQ(pff, archive);
            // Nothing after the failed step was done: the news is still
            // compressed.
            EXPECT_EQ(ReadText(dir + "/KRXNEWS.TXT"), ReadText(original + "/KRXNEWS.TXT"));
        }
        if (!c.refused) EXPECT_EQ(ReadText(victim), "not the update's");
    }
    fs::remove(victim);
    fs::remove_all(original);
}

// Under a file-size limit (as `ulimit -f` sets one, the signal left as the
// shell leaves it) the expansion that crosses it is named with its cause,
// and nothing is changed.
TEST_F(UpdateRun, SizeLimitIsNamedAndNothingChanged) {
    auto before = Snapshot(dir);
    RunResult r = run_Program("update", {"/DIR=" + dir}, "/tmp", {std::string(kRunFileLimit) + "0"});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("box: Tarvesk Local File Update Wizard v1.0.05: An error occured during decompression of "
                         "file (KRXUPD.SRC). Skipping.\n\nThe expanded data of file (KRXUPD.SRC) could not be "
                         "written: the file is larger than the size allowed for files."),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("File size limit"), std::string::npos) << r.err;
    EXPECT_TRUE(Snapshot(dir) == before);
}

TEST_F(UpdateRun, BadDirectoryIsReportedAndTheRunGoesOn) {
    RunResult r = run_Program("update", {"/DIR=/nonexistent/folder"}, dir, {});
    EXPECT_NE(r.err.find("Could not set current directory to (/nonexistent/folder)."), std::string::npos);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("status: All done."), std::string::npos);
}

}  // namespace
