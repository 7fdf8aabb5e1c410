// The sample-data builder run again over a game folder (as ./run.sh does at
// every start): the data files are made anew, the player's files are kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fixtures/workdir.h"
#include "mkdata.h"
#include "run_util.h"

namespace {

TEST(KrxDataSet, BuiltAgainOverAGameFolderKeepsThePlayersFiles) {
    std::string dir = run_FreshDataDir("dataset_again");
    ASSERT_FALSE(dir.empty());
    // What a player's games leave: chat macros and a "don't show again" tick
    // in APP.INI, settings, a pilot and its campaign, a remapped key, the
    // force-feedback settings, a copy kept of a damaged file.
    const std::string app = test_ReadText(dir + "/APP.INI");
    ASSERT_NE(app.find("SKIP_BAD3DFXDLLS_CHECK 0"), std::string::npos);
    std::string played = app;
    played.replace(played.find("SKIP_BAD3DFXDLLS_CHECK 0"), 24, "SKIP_BAD3DFXDLLS_CHECK 1");
    played.replace(played.find("CHAT 3 \"\""), 9, "CHAT 3 \"Cover me!\"");
    const struct {
        const char* name;
        std::string text;
    } player[] = {
        {"APP.INI", played},
        {"KRX.INI", "VERSION 1\r\nSFX_VOLUME 90\r\n"},
        {"KRX.CFG", "[AUDIO]\r\nDIRECTSOUND=0\r\n"},
        {"KRX.SAV", "SAVD"},
        {"krx.inp", "VERSION_NUMBER 56\r\n"},
        {"KRX.FFB", "VERSION 1\r\n"},
        {"FSLOT01.sav", "a pilot"},
        {"FSLOT01.cmp", "a campaign"},
        {"KRX.INI.bak", "an old copy"},
    };
    for (const auto& p : player) test_WriteText(dir + "/" + p.name, p.text);
    // A data file damaged meanwhile is made anew.
    const std::string script = test_ReadText(dir + "/KRX.MNU");
    test_WriteText(dir + "/KRX.MNU", "");

    RunResult r = run_Program("mkdata", {dir}, "/tmp", {});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const auto& p : player) EXPECT_EQ(test_ReadText(dir + "/" + p.name), p.text) << p.name;
    EXPECT_EQ(test_ReadText(dir + "/KRX.MNU"), script);

    // The names the builder takes for the player's own.
    for (const char* name : {"APP.INI", "app.ini", "KRX.INP", "FSLOT10.SAV", "FSLOT02.cmp", "APPSTR.BIN.bak"})
        EXPECT_TRUE(mkdata_IsPlayerFile(name)) << name;
    for (const char* name : {"APPSTR.BIN", "KRX.MNU", "FCAMP01.bin", "KRXUPD.CFG", "ART.CFG", "FSLOT1.sav"})
        EXPECT_FALSE(mkdata_IsPlayerFile(name)) << name;
    std::filesystem::remove_all(dir);
}

}  // namespace
