// The real program's console, cheats and time compression: words typed on
// the in-flight input line of a single-player flight.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/bmp.h"
#include "run_util.h"

namespace {

std::string Enter(int tick) {
    const std::string t = std::to_string(tick);
    return t + " keydown RETURN\n" + t + " char 13\n" + t + " keyup RETURN\n";
}
// A line to all (T) and a command-code line (Ctrl+Return).
std::string Say(int tick, const std::string& text) {
    return std::to_string(tick) + " key T\n" + run_TypeLine(tick + 2, text) + Enter(tick + 4);
}
std::string Code(int tick, const std::string& word) {
    const std::string t = std::to_string(tick);
    // The colon is typed with Shift held on its key.
    const std::string c = std::to_string(tick + 1);
    return t + " keydown CONTROL\n" + t + " key RETURN\n" + t + " keyup CONTROL\n" + c + " keydown SHIFT\n" + c +
           " char 58\n" + c + " keyup SHIFT\n" + run_TypeLine(tick + 2, word) + Enter(tick + 4);
}

// The mean brightness of a block of a frame dump.
double Brightness(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    double sum = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            const uint32_t c = run_PixelAt(img, x, y);
            sum += ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
        }
    return sum / ((x1 - x0) * (y1 - y0) * 3.0);
}

// The clock count of the time-compression line of that factor, or -1.
long Clock(const std::string& log, const std::string& factor) {
    const std::string key = "timecomp factor=" + factor + " clock=";
    const size_t at = log.find(key);
    return at == std::string::npos ? -1 : std::stol(log.substr(at + key.size()));
}

// "blur" answers with its message on the debug text over a darkened band and
// goes out as no chat line; "fast" switches fast mode; the three code words
// unlock the cheats while the marker file is there and a cheat then acts;
// F12 compresses time twelvefold in fast mode, and F12 again ends it.
TEST(KrxConsoleRun, WordsOnTheInputLineActAndTimeCompresses) {
    std::string dump;
    std::string dir = run_FreshDataDir("console", &dump);
    ASSERT_FALSE(dir.empty());
    { std::ofstream(dir + "/KRXDEV.KEY") << "on\n"; }
    const std::string script = Say(200, "blur") + Say(240, "fast") + Code(280, "harbour") + Code(290, "meadow") +
                               Code(300, "compass") + Code(310, "endless") + "400 key F12\n480 key F12\n";
    std::string log;
    RunResult r = run_SingleFlight(dir, script, 560, &log,
                                   {"KRX_NETTRACE=1", "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=20"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const long blur = run_LogTick(log, "debug text ~5BLUR ON");
    EXPECT_GE(blur, 204) << log;
    EXPECT_LT(blur, 210) << log;
    EXPECT_EQ(log.find("server chat"), std::string::npos) << log;
    EXPECT_EQ(log.find("MSG_CHAT"), std::string::npos) << log;
    EXPECT_GE(run_LogTick(log, "debug text ~5FAST MODE ON"), 244) << log;
    EXPECT_GE(run_LogTick(log, "debug text ~5CHEATS ENABLED."), 304) << log;
    EXPECT_GE(run_LogTick(log, "debug text ~5UNLIMITED AMMO : ENABLED"), 314) << log;

    // The band under the lines is darker while they show than once they
    // have gone (the picture is the same cockpit view either way).
    _EIMAGE2* shown = run_LoadFrame(dump, 220);
    _EIMAGE2* before = run_LoadFrame(dump, 180);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(before, nullptr);
    const double inBand = Brightness(shown, 0, 425, 640, 475), plain = Brightness(before, 0, 425, 640, 475);
    EXPECT_LT(inBand, plain * 0.8) << inBand << " " << plain;
    img_Free(shown);
    img_Free(before);

    // Twelve game ticks to each timer tick while compressed.
    const long from = Clock(log, "12"), to = Clock(log, "1");
    ASSERT_GT(from, 0) << log;
    EXPECT_GE(to - from, 12 * 78) << log;
    EXPECT_LE(to - from, 12 * 82) << log;
    EXPECT_NE(r.err.find("frame steps"), std::string::npos);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// The mean squared difference of neighbouring pixels (right and below) of
// a block: the sharpness of the picture there, large where edges are steep.
double Sharpness(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    double sum = 0;
    for (int32_t y = y0; y + 1 < y1; y++)
        for (int32_t x = x0; x + 1 < x1; x++) {
            const uint32_t a = run_PixelAt(img, x, y), b = run_PixelAt(img, x + 1, y), c = run_PixelAt(img, x, y + 1);
            for (int shift : {0, 8, 16}) {
                const int32_t pa = (a >> shift) & 0xFF, pb = (b >> shift) & 0xFF, pc = (c >> shift) & 0xFF;
                sum += (pa - pb) * (pa - pb) + (pa - pc) * (pa - pc);
            }
        }
    return sum / ((x1 - x0 - 1) * (y1 - y0 - 1));
}

// White pixels on one row of the runway ahead, left of the HUD.
int32_t WhiteOnRow(const _EIMAGE2* img, int32_t y) {
    return run_Count(img, 0, y, 200, y + 1, [](RunRgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
}

// The horizon and the land below it, left of the HUD's ink: its sharpness
// in the frames before "blur" (tick 96), while on (140) and after the second
// "blur" (200) of a flight that says it at 100 and 160.
void ExpectBlurredOnlyBetween(const std::string& dump) {
    _EIMAGE2* frames[3] = {run_LoadFrameBefore(dump, 96, 10), run_LoadFrameBefore(dump, 140, 10),
                           run_LoadFrameBefore(dump, 200, 10)};
    double sharp[3] = {0, 0, 0};
    for (int i = 0; i < 3; i++) {
        ASSERT_NE(frames[i], nullptr) << i;
        sharp[i] = Sharpness(frames[i], 0, 200, 240, 250);
        img_Free(frames[i]);
    }
    EXPECT_LT(sharp[1], sharp[0] * 0.7) << sharp[1] << " " << sharp[0];
    EXPECT_LT(sharp[1], sharp[2] * 0.7) << sharp[1] << " " << sharp[2];
}

// "blur" softens the world under the cockpit while it is on; the hidden
// debug word draws the outline of the particle field's box, whose floor
// lies on the runway around the aircraft.
TEST(KrxConsoleRun, BlurAndTheDebugSwitchChangeTheWorldPicture) {
    std::string dump;
    std::string dir = run_FreshDataDir("console_blur", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    RunResult r = run_SingleFlight(dir, Say(100, "blur") + Say(160, "blur") + Say(220, "lanterns"), 280, &log,
                                   {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(run_LogTick(log, "debug text ~5DEBUG SWITCH ON"), 224) << log;
    ExpectBlurredOnlyBetween(dump);
    _EIMAGE2* frames[2] = {run_LoadFrameBefore(dump, 200, 10), run_LoadFrameBefore(dump, 270, 10)};
    for (const _EIMAGE2* f : frames) ASSERT_NE(f, nullptr);
    // The box's near edge: a white line across the runway, only once the
    // switch is on (below the runway's own white centre line, which lies
    // along the horizon, and above the console).
    int32_t line = 0, none = 0;
    for (int32_t y = 255; y < 320; y++) {
        line = std::max(line, WhiteOnRow(frames[1], y));
        none = std::max(none, WhiteOnRow(frames[0], y));
    }
    EXPECT_GT(line, 150);
    EXPECT_LT(none, 20);
    for (_EIMAGE2* f : frames) img_Free(f);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// Pixels of the rows y0..y1 (y1 excluded) that differ between two frames.
int32_t Differing(const _EIMAGE2* a, const _EIMAGE2* b, int32_t y0, int32_t y1) {
    int32_t n = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = 0; x < 640; x++) n += run_PixelAt(a, x, y) != run_PixelAt(b, x, y) ? 1 : 0;
    return n;
}

// "mmx" in an 8-bit flight, seen from the follow view (no cockpit panel
// pass there to put the integer loops back each frame): the first word
// answers that the lane loops are off and keeps the integer loops the
// cockpit's first frame chose; the second turns the lane loops on, and the
// world goes on being drawn by them. The two families draw the same pixels:
// the aircraft stands still on the runway, so only the answer's band at the
// bottom differs between a frame of each.
TEST(KrxConsoleRun, MmxSwitchesTheEightBitLoopsAndThePictureStaysTheSame) {
    std::string dump;
    std::string dir = run_FreshDataDir("console_mmx", &dump);
    ASSERT_FALSE(dir.empty());
    ASSERT_TRUE(run_SetSoftwareDepth(dir, 8));
    std::string log;
    RunResult r = run_SingleFlight(dir, "40 key F3\n" + Say(60, "mmx") + Say(100, "mmx"), 145, &log,
                                   {"KRX_FRAMEDUMP=" + dump});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(log.find("display width=640 height=480 bits=8"), std::string::npos) << log;
    const long off = run_LogTick(log, "debug text ~5MMX BLITTERS OFF");
    const long on = run_LogTick(log, "debug text ~5MMX BLITTERS ON");
    EXPECT_GE(off, 64) << log;
    EXPECT_GE(on, 104) << log;
    // The integer loops since the cockpit's first frame; the lane loops
    // from the second word to the end.
    const size_t offAt = log.find("~5MMX BLITTERS OFF");
    const size_t integerAt = log.rfind(" display pixelmode=", offAt);
    ASSERT_NE(integerAt, std::string::npos) << log;
    EXPECT_EQ(log.compare(integerAt, 21, " display pixelmode=1\n"), 0) << log;
    const size_t lanes = log.find(" display pixelmode=2\n", offAt);
    ASSERT_NE(lanes, std::string::npos) << log;
    EXPECT_EQ(atol(log.c_str() + log.rfind('\n', lanes) + 1), on) << log;
    EXPECT_EQ(log.find(" display pixelmode=1\n", lanes), std::string::npos) << log;

    _EIMAGE2* integer = run_LoadFrame(dump, 95);
    _EIMAGE2* lane = run_LoadFrame(dump, 140);
    ASSERT_NE(integer, nullptr);
    ASSERT_NE(lane, nullptr);
    const int32_t world = 420;
    EXPECT_EQ(Differing(integer, lane, 0, world), 0);
    EXPECT_GT(Differing(integer, lane, world, 480), 0);
    img_Free(integer);
    img_Free(lane);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// The hidden no-damage word: the field's SAM, launched at the aircraft
// standing on the runway before the word was typed, hits it some twenty
// seconds later, and nothing comes of it: no damage, neither the hit's crack
// nor the damage warning's beeps (without the word the same hit is heard
// and damages, as the AI run shows).
TEST(KrxConsoleRun, TheNoDamageWordLetsAMissileHitHarmlessly) {
    std::string dir = run_FreshDataDir("console_nodamage");
    ASSERT_FALSE(dir.empty());
    const std::string wav = dir + "/run.wav";
    std::string log;
    RunResult r = run_SingleFlight(dir, Say(100, "gremlin"), 940, &log, {"KRX_AUDIODUMP=" + wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_GE(run_LogTick(log, "debug text ~5NO DAMAGE ON"), 104) << log;
    const size_t sam = log.find(" weapon sam serial=");
    ASSERT_NE(sam, std::string::npos) << log;
    const size_t serialAt = sam + 19, targetAt = log.find(" target=", sam) + 8;
    const std::string serial = log.substr(serialAt, log.find(' ', serialAt) - serialAt);
    const std::string target = log.substr(targetAt, log.find('\n', targetAt) - targetAt);
    const long hit = run_LogTick(log, " weapon hit serial=" + serial + " victim=" + target + "\n");
    ASSERT_GT(hit, 104) << log;
    EXPECT_EQ(log.find(" player hit "), std::string::npos) << log;
    EXPECT_LT(run_WavTone(wav, hit - 4, hit + 16, 2400), 3 * run_WavTone(wav, hit - 40, hit - 20, 2400));
    EXPECT_LT(run_WavRmsAbove(wav, hit - 4, hit + 8, 5000), 2 * run_WavRmsAbove(wav, hit - 40, hit - 20, 5000));
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// On the 3D card the world is softened the same way, in the frame the card
// hands back for the cockpit layers.
TEST(KrxConsoleRun, BlurSoftensTheCardsWorldToo) {
    std::string dump;
    std::string dir = run_FreshDataDir("console_blur_card", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    RunResult r = run_SingleFlight(dir, Say(100, "blur") + Say(160, "blur"), 210, &log,
                                   {kRunCard, "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(log.find("card=1"), std::string::npos) << log.substr(0, 2000);
    ExpectBlurredOnlyBetween(dump);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// In a joined network game the words that only act in single player do
// nothing and show nothing, time compression stays off, and the words are
// not sent as chat either.
TEST(KrxConsoleRun, SinglePlayerWordsDoNothingInAJoinedGame) {
    const uint16_t port = (uint16_t)std::stoi(run_FreePort());
    // The joiner's words once his flight has started; the server stays on
    // until he has gone.
    RunPeer hostPeer{"console_host", kRunAfterTheJoiner, 6000, {"KRX_LAUNCH=dedicated:" + std::to_string(port)}};
    RunPeer joinPeer{"console_join",
                     kRunJoinerFlies + Say(100, "fast") + Say(120, "blackout") + Say(140, "blur") +
                         "160 key F12\n200 close\n",
                     6000, {"KRX_LAUNCH=join:127.0.0.1:" + std::to_string(port)}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    const RunResult &host = hostPeer.result, &joiner = joinPeer.result;
    ASSERT_EQ(host.exitCode, 0) << host.err;
    ASSERT_EQ(joiner.exitCode, 0) << joiner.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    ASSERT_GT(run_LogTick(joinLog, "plane create"), 0) << joinLog;
    const long flown = run_WaitEnd(joiner.err, kRunJoinerFlown);
    ASSERT_GT(flown, 0) << joiner.err;
    // The plain word acts; the gated ones and the time compression do not.
    EXPECT_GE(run_LogTick(joinLog, "debug text ~5BLUR ON"), flown + 144) << joinLog;
    EXPECT_EQ(joinLog.find("FAST MODE"), std::string::npos) << joinLog;
    EXPECT_EQ(joinLog.find("BLACKOUTS"), std::string::npos) << joinLog;
    EXPECT_EQ(joinLog.find("timecomp"), std::string::npos) << joinLog;
    std::istringstream lines(hostLog);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" server chat ") == std::string::npos) continue;
        for (const char* word : {"fast", "blackout", "blur"}) EXPECT_EQ(line.find(word), std::string::npos) << line;
    }
    if (!::testing::Test::HasFailure()) {
        std::filesystem::remove_all(hostPeer.dir);
        std::filesystem::remove_all(joinPeer.dir);
    }
}

}  // namespace

namespace {

// On the 3D card the mode words ask the card: "800" takes the card to
// 800 x 600 and the flight goes on drawing there.
TEST(KrxConsoleRun, ModeWordSizesTheCardDisplay) {
    std::string dump;
    std::string dir = run_FreshDataDir("console_card", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    RunResult r = run_SingleFlight(dir, Say(100, "800"), 180, &log,
                                   {kRunCard, "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=40"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(log.find("display width=640 height=480 bits=16 card=1"), std::string::npos) << log;
    _EIMAGE2* before = run_LoadFrame(dump, 80);
    _EIMAGE2* after = run_LoadFrame(dump, 160);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(before->width, 640);
    EXPECT_EQ(after->width, 800);
    EXPECT_EQ(after->height, 600);
    // Still the sky over the ground, not a blank frame.
    EXPECT_GT(run_Count(after, 0, 100, 800, 200, run_Blue), 800 * 100 / 2);
    img_Free(before);
    img_Free(after);
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
