// The real program's options screen: from the main screen to the sound
// page, the effects slider dragged to its right end, then the keyboard page
// where the first action is bound to Ctrl+F11; Escape goes back. The
// settings file and the input map file hold the changes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "input/inmapfile.h"
#include "platform/winmsg.h"
#include "run_util.h"

namespace {

TEST(KrxOptionRun, SliderAndKeyBindingReachTheirFiles) {
    // The binding made here is none of the defaults.
    for (const InmapBinding* b = inmap_DefaultBindings; b->action; b++)
        ASSERT_FALSE(b->kind == INMAP_KIND_KEYBOARD && b->code == VK_F11 && b->modifiers == INMAP_MOD_CTRL);
    std::string dir = run_FreshDataDir("options");
    ASSERT_FALSE(dir.empty());
    std::string simLog;
    RunResult r = run_Krx(dir,
                          // Options, then the next page (sound).
                          "150 mouse 320 258\n160 lbutton down 320 258\n164 lbutton up 320 258\n"
                          "300 mouse 434 72\n310 lbutton down 434 72\n314 lbutton up 434 72\n"
                          // The effects slider (row 203..220) dragged to the right.
                          "400 mouse 360 210\n410 lbutton down 360 210\n414 mouse 450 210\n420 mouse 500 210\n"
                          "426 mouse 550 210\n450 lbutton up 550 210\n"
                          // Three pages on: the keyboard.
                          "460 mouse 434 72\n470 lbutton down 434 72\n474 lbutton up 434 72\n"
                          "500 lbutton down 434 72\n504 lbutton up 434 72\n"
                          "530 lbutton down 434 72\n534 lbutton up 434 72\n"
                          // The first row, then Ctrl+F11.
                          "600 mouse 200 130\n610 lbutton down 200 130\n614 lbutton up 200 130\n"
                          "640 keydown CONTROL\n642 key F11\n644 keyup CONTROL\n"
                          "700 key ESCAPE\n",
                          900, &simLog);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    EXPECT_NE(run_ReadAll(dir + "/KRX.INI").find("SFX_VOLUME 255"), std::string::npos);
    // The mixer's master volume followed the knob on its way.
    std::istringstream log(simLog);
    std::vector<int> volumes;
    for (std::string line; std::getline(log, line);) {
        size_t at = line.find(" sound master=");
        if (at != std::string::npos) volumes.push_back(atoi(line.c_str() + at + 14));
    }
    ASSERT_GE(volumes.size(), 3u) << simLog;
    EXPECT_EQ(volumes.back(), 255);
    for (size_t i = 1; i < volumes.size(); i++) EXPECT_GT(volumes[i], volumes[i - 1]);

    // One action of the keyboard section now answers Ctrl+F11.
    std::istringstream inp(run_ReadAll(dir + "/" + INMAP_FILE_DEFAULT));
    int32_t found = 0;
    bool keyboard = false;
    for (std::string line; std::getline(inp, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("KEYBOARD", 0) == 0 || line.rfind("JOYSTICK ", 0) == 0) keyboard = line[0] == 'K';
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string one; words >> one;) w.push_back(one);
        found += keyboard && w.size() == 3 && w[1] == "CTRL" && w[2] == "F11";
    }
    EXPECT_EQ(found, 1) << run_ReadAll(dir + "/" + INMAP_FILE_DEFAULT);
}

}  // namespace

namespace {

// The options screen's keyboard page: from the main screen, Options, four
// pages on; with `bind`, the first action bound to Ctrl+F11; Escape back.
std::string KeyboardPage(bool bind) {
    std::string script =
        "150 mouse 320 258\n160 lbutton down 320 258\n164 lbutton up 320 258\n"
        "300 mouse 434 72\n310 lbutton down 434 72\n314 lbutton up 434 72\n"
        "340 lbutton down 434 72\n344 lbutton up 434 72\n"
        "370 lbutton down 434 72\n374 lbutton up 434 72\n"
        "400 lbutton down 434 72\n404 lbutton up 434 72\n";
    if (bind)
        script += "600 mouse 200 130\n610 lbutton down 200 130\n614 lbutton up 200 130\n"
                  "640 keydown CONTROL\n642 key F11\n644 keyup CONTROL\n";
    return script + "700 key ESCAPE\n";
}

// Key bindings that cannot be written (a file-size limit smaller than the
// map's file, as `ulimit -f` sets one; a read-only folder for a user other
// than root) are told in a box naming the file, and the old file is kept.
TEST(KrxOptionRun, KeyBindingsThatCannotBeWrittenAreToldAndTheOldFileKept) {
    struct Case {
        const char* name;
        bool readOnly;
    };
    std::vector<Case> cases = {{"size_limit", false}};
    if (geteuid() != 0) cases.push_back({"read_only_folder", true});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = run_FreshDataDir(std::string("inmap_") + c.name);
        ASSERT_FALSE(dir.empty());
        // A first visit writes the default bindings.
        RunResult r = run_Krx(dir, KeyboardPage(false), 800, nullptr);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string path = dir + "/" + INMAP_FILE_DEFAULT;
        const std::string old = run_ReadAll(path);
        ASSERT_GT(old.size(), 1024u);
        std::vector<std::string> env;
        if (c.readOnly)
            chmod(dir.c_str(), 0555);
        else
            env.push_back(std::string(kRunFileLimit) + std::to_string(old.size() / 1024 - 1));
        r = run_Krx(dir, KeyboardPage(true), 900, nullptr, env);
        chmod(dir.c_str(), 0755);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        const std::string box = std::string("box: KRX: The key bindings file ") + INMAP_FILE_DEFAULT +
                                " could not be written (";
        size_t at = r.err.find(box);
        EXPECT_NE(at, std::string::npos) << r.err;
        EXPECT_NE(r.err.find("); the old file is kept.\n", at), std::string::npos) << r.err;
        // Told once, though the screen's leaving tries again.
        EXPECT_EQ(r.err.find(box, at + 1), std::string::npos) << r.err;
        EXPECT_TRUE(run_ReadAll(path) == old);
        for (const auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_NE(e.path().filename().string().rfind(std::string(INMAP_FILE_DEFAULT) + ".", 0), 0u)
                << e.path();
    }
}

}  // namespace
