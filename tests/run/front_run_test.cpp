// The real program's front end: the intro movie, the main screen drawn
// from the menu script, its music and button sounds, the credits and back,
// the update program run beside it, and the exit button.
#include <gtest/gtest.h>


#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/bmp.h"
#include "base/file.h"
#include "fixtures/dirs.h"
#include "platform/le.h"
#include "fixtures/heaps.h"
#include "shell/mainloop.h"
#include "fixtures/workdir.h"
#include "menu/golden_compare.h"
#include "run_util.h"

namespace {

// The loudest sample of the dump's frames [from, to).
int32_t Peak(const std::string& wav, uint32_t from, uint32_t to) {
    int32_t peak = 0;
    for (uint64_t i = 44 + (uint64_t)from * 4; i + 2 <= wav.size() && i < 44 + (uint64_t)to * 4; i += 2) {
        int16_t v = (int16_t)((uint8_t)wav[i] | (uint8_t)wav[i + 1] << 8);
        peak = std::max(peak, std::abs((int32_t)v));
    }
    return peak;
}

// The main screen as shown before the pointer moves, and the credits half
// way up (frame numbers in the dump).
constexpr const char* kMainFrame = "/frame00060.bmp";
constexpr long kCreditsFrame = 250;

TEST(KrxFrontRun, IntroMainScreenCreditsUpdateAndExit) {
    std::string dump;
    std::string dir = run_FreshDataDir("front", &dump);
    ASSERT_FALSE(dir.empty());
    // Credits (hover, press; the pointer then aside), back by themselves;
    // update; exit.
    test_WriteText(dir + "/script.txt",
                   "150 mouse 320 330\n"
                   "160 lbutton down 320 330\n"
                   "164 lbutton up 320 330\n"
                   "200 mouse 600 20\n"
                   "560 mouse 320 366\n"
                   "570 lbutton down 320 366\n"
                   "574 lbutton up 320 366\n"
                   "700 mouse 320 400\n"
                   "710 lbutton down 320 400\n"
                   "714 lbutton up 320 400\n");
    RunResult r = run_Program("krx", {}, dir,
                              {"KRX_SCRIPT=" + dir + "/script.txt", "KRX_MAXTICKS=5000", "KRX_FRAMEDUMP=" + dump,
                               "KRX_AUDIODUMP=" + dir + "/run.wav"});
    // The exit button ends the run long before the tick limit.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    size_t at = r.err.find("krx: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_LT(strtol(r.err.c_str() + at + 5, nullptr, 10), 1000) << r.err;
    EXPECT_NE(r.err.find("loading: closed"), std::string::npos);

    // The intro movie comes first.
    _EIMAGE2* intro = run_LoadFrame(dump, 10);
    ASSERT_NE(intro, nullptr);

    // Then the main screen, as stored.
    std::string main = dump + kMainFrame;
    const std::string golden = test_FixtureDir() + "/menu/main_screen.bmp";
    if (getenv("KRX_GOLDEN_UPDATE")) std::filesystem::copy_file(main, golden, std::filesystem::copy_options::overwrite_existing);
    _EIMAGE2* got = img_LoadBmp(main.c_str());
    _EIMAGE2* want = img_LoadBmp(golden.c_str());
    ASSERT_NE(got, nullptr);
    ASSERT_NE(want, nullptr);
    ASSERT_EQ(got->width, want->width);
    ASSERT_EQ(got->height, want->height);
    int32_t differ = 0;
    for (int32_t y = 0; y < got->height; y++)
        for (int32_t x = 0; x < got->width; x++) differ += run_PixelAt(got, x, y) != run_PixelAt(want, x, y);
    EXPECT_EQ(differ, 0) << main;
    // It differs from the intro's pictures.
    EXPECT_NE(run_PixelAt(got, 320, 100), run_PixelAt(intro, std::min(320, intro->width - 1), std::min(100, intro->height - 1)));
    img_Free(got);
    img_Free(want);
    // The credits half way up their viewport, as stored.
    _EIMAGE2* credits = run_LoadFrame(dump, kCreditsFrame);
    ASSERT_NE(credits, nullptr);
    test_GoldenCompare(run_RectRgb(credits, 0, 0, 640, 480), 640, 480, "credits.bmp");
    img_Free(credits);
    img_Free(intro);


    // The update program ran beside the game (its status lines) and its
    // output file is gone.
    EXPECT_NE(r.err.find("status: All done."), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir + "/$$TMPEXE.$$"));
    // The game's archive mount then finds the member the update put into
    // UPDATED.PFF, expanded (the file beside it is still compressed).
    {
        ASSERT_EQ(test_HeapsFresh(0x100000, 0, 0x40000, TEST_HEAP1), 0);
        std::filesystem::path was = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        file_StateInit();
        app_ArchivesMount();
        file_DiskFirstSet(0);
        char text[128] = {};
        int32_t n = file_RawLoaderEx("UPDMSG.TXT", text, sizeof text - 1);
        std::filesystem::current_path(was);
        file_StateInit();
        ASSERT_GT(n, 0);
        EXPECT_EQ(std::string(text, (size_t)n), "The updated member of UPDATED.PFF.\r\n");
    }

    // Sound: the menu music plays once the main screen shows, and the
    // button sounds of the hover and press come on top.
    std::string wav = test_ReadText(dir + "/run.wav");
    ASSERT_GT(wav.size(), 44u + 4u * 22050u * 5u);
    // Tick t starts near frame t x 551.25 of the dump.
    EXPECT_GT(Peak(wav, 120 * 551, 150 * 551), 0);
    EXPECT_GT(Peak(wav, 150 * 551, 175 * 551), 0);
}

// The screens a player passes on the way to a flight, each as stored
// (KRX_GOLDEN_UPDATE=1 stores them anew): the options' six pages (stepped
// through with the page title's right arrow), the quick mission list, the
// briefing and the loadout with its preview. The pointer waits in the top
// right corner while each is taken.
TEST(KrxFrontRun, ScreensOnTheWayToAFlightAsStored) {
    std::string dump;
    const std::string dir = run_FreshDataDir("screens", &dump);
    ASSERT_FALSE(dir.empty());
    std::string pages;
    for (int k = 0; k < 5; k++) pages += run_Click(420 + 60 * k, 432, 71) + std::to_string(450 + 60 * k) + " mouse 600 20\n";
    const std::string script = run_Click(150, 320, 258) + "380 mouse 600 20\n" + pages + run_Click(740, 320, 439) +
                               run_Click(920, 320, 150) + "1100 mouse 600 20\n1170 key RETURN\n" +
                               run_Click(1320, 110, 400) + "1420 mouse 600 20\n";
    const RunResult r = run_Krx(dir, script, 1520, nullptr,
                                {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const struct {
        long tick;
        const char* name;
    } kScreens[] = {{400, "options_video.bmp"},    {470, "options_sound.bmp"},    {530, "options_controls.bmp"},
                    {590, "options_flight.bmp"},   {650, "options_keyboard.bmp"}, {710, "options_joystick.bmp"},
                    {1160, "quick_missions.bmp"},  {1310, "briefing.bmp"},        {1510, "loadout.bmp"}};
    for (const auto& s : kScreens) {
        _EIMAGE2* img = run_LoadFrame(dump, s.tick);
        ASSERT_NE(img, nullptr) << s.name;
        test_GoldenCompare(run_RectRgb(img, 0, 0, 640, 480), 640, 480, s.name);
        img_Free(img);
    }
}

}  // namespace
