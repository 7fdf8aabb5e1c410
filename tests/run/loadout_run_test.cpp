// The whole front end around a flight: main screen, quick mission, the
// briefing, the loadout with its aircraft preview, back to the briefing,
// the loading page into the flight; leaving the flight through the
// debriefing returns to the briefing, from which the mission is flown again.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// Pixels of the preview rectangle (16, 17)-(625, 240) that are neither the
// black it is cleared to nor the page behind it; -1 when the corners are not
// cleared (no preview on this frame).
int32_t PreviewInk(const _EIMAGE2* img) {
    const uint32_t page = run_PixelAt(img, 8, 8);
    if (run_PixelAt(img, 17, 18) != 0 || run_PixelAt(img, 623, 238) != 0 || page == 0) return -1;
    int32_t n = 0;
    for (int32_t y = 17; y < 240; y += 2)
        for (int32_t x = 16; x < 625; x += 2) {
            uint32_t p = run_PixelAt(img, x, y);
            n += p != 0 && p != page;
        }
    return n;
}

long Count(const std::string& log, const std::string& what) {
    long n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
    return n;
}

TEST(KrxLoadoutRun, PreviewThenFlightThenBackToTheBriefingAndFlyAgain) {
    std::string dump;
    std::string dir = run_FreshDataDir("loadout", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    RunResult r = run_Krx(dir,
                          // Quick mission, then its briefing.
                          std::string(kRunToBriefing) +
                          // The briefing's loadout button; a store on the third station.
                          "500 mouse 110 400\n510 lbutton down 110 400\n514 lbutton up 110 400\n"
                          "620 mouse 248 318\n630 lbutton down 248 318\n634 lbutton up 248 318\n"
                          // Accept the loadout, fly from the briefing.
                          "800 key RETURN\n1000 key RETURN\n"
                          // Leave the flight: Escape, yes, then back to the menus.
                          "1300 key ESCAPE\n1310 keydown Y\n1310 char Y\n1311 keyup Y\n"
                          "1400 key 2\n1400 char 2\n"
                          // Fly again from the briefing.
                          "1700 key RETURN\n",
                          1900, &log, {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=25", "KRX_FRAMEDUMP_TICKS=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // The first flight starts after the loadout was accepted and the
    // briefing's Enter; the debriefing's choice ends it.
    long first = run_LogTick(log, "server start mode=single");
    EXPECT_GE(first, 1000) << log;
    long choice = run_LogTick(log, "client end of flight choice=1");
    EXPECT_GT(choice, first) << log;
    long stop = run_LogTick(log, "client stop");
    EXPECT_GE(stop, choice) << log;
    // Back in the briefing, its Enter flies the mission again.
    size_t again = log.find("server start mode=single", log.find("client stop"));
    ASSERT_NE(again, std::string::npos) << log;
    EXPECT_GE(std::stol(log.substr(log.rfind('\n', again) + 1)), 1700) << log;
    EXPECT_EQ(Count(log, "client start mode=bridge"), 2) << log;
    EXPECT_NE(log.find("player placed", again), std::string::npos) << log;

    // A frame of the loadout screen shows the aircraft in its preview.
    std::vector<std::string> frames;
    if (DIR* d = opendir(dump.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(".bmp") != std::string::npos) frames.push_back(e->d_name);
        closedir(d);
    }
    std::sort(frames.begin(), frames.end());
    int32_t best = -1;
    for (const std::string& f : frames) {
        _EIMAGE2* img = img_LoadBmp((dump + "/" + f).c_str());
        if (!img) continue;
        best = std::max(best, PreviewInk(img));
        img_Free(img);
    }
    EXPECT_GT(best, 500) << "no frame shows the aircraft in the loadout preview";

    // The store put on the third station and its partner hangs under the
    // wings on both sides of the body, seen from ahead at the wing's height
    // (the middle row of the preview): what changed between the preview
    // before and after lies in a band about that row, beside the body.
    _EIMAGE2* before = run_LoadFrameBefore(dump, 619, 120);
    _EIMAGE2* after = run_LoadFrameBefore(dump, 799, 150);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    ASSERT_GT(PreviewInk(before), 0);
    ASSERT_GT(PreviewInk(after), 0);
    const int32_t midX = 16 + 609 / 2, midY = 17 + 223 / 2;
    int32_t left = 0, right = 0, astray = 0;
    for (int32_t y = 17; y < 240; y++)
        for (int32_t x = 16; x < 625; x++) {
            if (run_PixelAt(before, x, y) == run_PixelAt(after, x, y)) continue;
            const bool near = std::abs(y - midY) < 16 && std::abs(x - midX) > 8 && std::abs(x - midX) < 120;
            if (!near)
                astray++;
            else
                (x < midX ? left : right)++;
        }
    // Seen from ahead the wings join the stations' stores to the body: one
    // unbroken run of the aircraft along a row, from wing tip to wing tip
    // (a wing of one flat face vanished edge-on, and the stores hung apart
    // in the air beside a bare body, the widest run the body's 45 pixels).
    int32_t span = 0;
    for (int32_t y = 17; y < 240; y++)
        for (int32_t x = 16, run = 0; x < 625; x++) {
            run = run_PixelAt(before, x, y) != 0 ? run + 1 : 0;
            span = std::max(span, run);
        }
    EXPECT_GE(span, 150);
    img_Free(before);
    img_Free(after);
    EXPECT_GT(left, 10);
    EXPECT_GT(right, 10);
    EXPECT_LT(std::abs(left - right), std::max(left, right) / 2 + 4) << left << " " << right;
    EXPECT_EQ(astray, 0);
}

// The stores the aircraft took off with, from the n-th "player stores" line
// of the log (0 on), as a sorted list of "type x count" words.
std::vector<std::string> Stores(const std::string& log, int n) {
    size_t at = log.find(" player stores ");
    for (; n > 0 && at != std::string::npos; n--) at = log.find(" player stores ", at + 1);
    std::vector<std::string> words;
    if (at == std::string::npos) return words;
    at += 15;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    for (size_t i = 0; i < line.size();) {
        const size_t end = std::min(line.find(' ', i), line.size());
        if (end > i) words.push_back(line.substr(i, end - i));
        i = end + 1;
    }
    std::sort(words.begin(), words.end());
    return words;
}

// Missiles of a type the pilot launched between two ticks.
int32_t Launches(const std::string& log, int32_t type, long from, long to) {
    const std::string what = " weapon send missile type=" + std::to_string(type) + " ";
    int32_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
        const long tick = std::stol(log.substr(log.rfind('\n', at) + 1));
        n += tick >= from && tick < to;
    }
    return n;
}

// A quick mission flies the loadout its briefing accepted: first as the
// briefing built it from the mission's store list (gun, centre tank, 2
// AIM-9M, 2 AIM-120, 6 AGM-65G, 4 Mk 82), then, after leaving that flight,
// with the third station stepped on the loadout screen from three AGM-65G
// to one (its partner follows). In each flight the pilot selects the
// AGM-65G and presses the trigger four times: the second flight has two.
TEST(KrxLoadoutRun, QuickMissionFliesTheAcceptedLoadout) {
    const std::string dir = run_FreshDataDir("quickstores");
    ASSERT_FALSE(dir.empty());
    std::string log;
    auto fireFrom = [](int tick) {
        std::string out = std::to_string(tick) + " key 4\n";
        for (int i = 0; i < 4; i++) out += std::to_string(tick + 20 + 60 * i) + " key SPACE\n";
        return out;
    };
    const RunResult r = run_Krx(dir,
                                std::string(kRunToBriefing) + "700 key RETURN\n" + fireFrom(760) +
                                    run_LeaveFlight(1000) + run_Click(1200, 110, 400) + run_Click(1320, 248, 318) +
                                    "1500 key RETURN\n1700 key RETURN\n" + fireFrom(1760),
                                2040, &log);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> standard = {"0x500", "10x1", "16x6", "1x2", "2x2", "30x4"};
    const std::vector<std::string> chosen = {"0x500", "10x1", "16x2", "1x2", "2x2", "30x4"};
    EXPECT_EQ(Stores(log, 0), standard) << log;
    EXPECT_EQ(Stores(log, 1), chosen) << log;
    const long stop = run_LogTick(log, "client stop");
    EXPECT_GT(stop, 1000) << log;
    EXPECT_EQ(Launches(log, 16, 0, stop), 4) << log;
    EXPECT_EQ(Launches(log, 16, stop, 2040), 2) << log;
}

}  // namespace
