// The end of a mission flight as the player meets it: the debriefing's two
// keys (1 flies the mission again, 2 goes back to the menus) and its key
// line readable on the page; a pilot who left the aircraft in the air,
// whose ending shows the debriefing and no other page over it; and the
// weapon tables of a flight that fired three kinds of store, each row
// named for what it counts, all on the page and clear of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "menu/brief.h"
#include "run_util.h"

namespace {

// The debriefing's yellow result line, near the top of its page.
bool Yellow(RunRgb c) { return c.r >= 200 && c.g >= 200 && c.b < 80; }
int32_t ResultLine(const _EIMAGE2* img) { return img ? run_Count(img, 60, 95, 300, 115, Yellow) : -1; }
// The start of the goals page's yellow primary title, left of the
// debriefing's lines.
int32_t GoalsTitle(const _EIMAGE2* img) { return img ? run_Count(img, 40, 95, 58, 115, Yellow) : -1; }

// The contrast ratio (relative luminances, 1 to 21) of the debriefing's key
// line (y = 205 of the page's 320 x 240, doubled) against the page behind
// it: the commonest colour of its band, and the commonest colour apart from
// it that is not the letters' black shadow; 0 when the line has too few
// letters' pixels.
double Luminance(RunRgb c) {
    auto linear = [](int v) { return std::pow(v / 255.0, 2.2); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double KeyLineContrast(const _EIMAGE2* img) {
    if (!img) return 0;
    const RunRgb page = run_Commonest(img, 60, 400, 580, 428, [](RunRgb) { return true; });
    auto letters = [&](RunRgb c) { return !run_Dark(c) && run_Apart(c, page) > 60; };
    if (run_Count(img, 60, 400, 580, 428, letters) < 300) return 0;
    const RunRgb ink = run_Commonest(img, 60, 400, 580, 428, letters);
    const double a = Luminance(ink) + 0.05, b = Luminance(page) + 0.05;
    return a > b ? a / b : b / a;
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// Left on the ground, the debriefing shows; 1 flies the mission again (the
// flight goes on, the page gone); left again, 2 ends the flight and the
// briefing it was flown from shows.
TEST(KrxDebriefRun, OneFliesAgainAndTwoGoesBackToTheMenus) {
    std::string dump;
    const std::string dir = run_FreshDataDir("debrief_keys", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r =
        run_SingleFlight(dir,
                         "60 key ESCAPE\n70 keydown Y\n70 char Y\n71 keyup Y\n"
                         "120 key 1\n120 char 1\n"
                         "250 key ESCAPE\n260 keydown Y\n260 char Y\n261 keyup Y\n"
                         "330 key 2\n330 char 2\n"
                         "340 wait screen WndMisBrief\n10 close\n",
                         1200, &log,
                         {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=1", "KRX_FRAMEDUMP_FROM=100"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // 1: the level again in the same flight; 2: the flight ends.
    const long again = run_LogTick(log, " client end of flight choice=2");
    const long back = run_LogTick(log, " client end of flight choice=1");
    ASSERT_GT(again, 0) << log.substr(0, 3000);
    ASSERT_GT(back, again) << log;
    EXPECT_EQ(Count(log, " client stop"), 1u) << log;
    EXPECT_GT(run_LogTick(log, " client stop"), back) << log;
    EXPECT_NE(r.err.find("waited for screen \"WndMisBrief\""), std::string::npos) << r.err;

    // The page before the choice, its key line in letters that stand out.
    _EIMAGE2* page = run_LoadFrameBefore(dump, 115, 10);
    ASSERT_NE(page, nullptr);
    EXPECT_GT(ResultLine(page), 100);
    EXPECT_GE(KeyLineContrast(page), 7.0);
    img_Free(page);
    // Flown again: the cockpit and the world, no page.
    _EIMAGE2* flight = run_LoadFrameBefore(dump, 240, 10);
    ASSERT_NE(flight, nullptr);
    EXPECT_EQ(ResultLine(flight), 0);
    const RunFlightPicture p = run_FlightPicture(flight);
    EXPECT_GT(p.sky, 1000);
    EXPECT_GT(p.hud, 100);
    img_Free(flight);
}

// The mission flown again is the whole mission again: the tactical map (M)
// shows the field's units with their labels as it did in the first flight,
// and the aircraft rolls at full power (0): the world and the player's
// aircraft both run.
TEST(KrxDebriefRun, TheMissionFlownAgainHasItsWorldAndFlies) {
    std::string dump;
    const std::string dir = run_FreshDataDir("debrief_again", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir,
                                         "60 key M\n62 key M\n"
                                         "70 key ESCAPE\n80 keydown Y\n80 char Y\n81 keyup Y\n"
                                         "120 key 1\n120 char 1\n130 key 0\n130 char 0\n"
                                         "300 key M\n",
                                         310, &log, {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_FROM=61"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(run_LogTick(log, " client end of flight choice=2"), 0) << log.substr(0, 3000);
    // The labels of the units about the field, in white.
    auto labels = [](const _EIMAGE2* img) {
        return img ? run_Count(img, 300, 225, 440, 265, [](RunRgb c) { return c.r > 200 && c.g > 200 && c.b > 200; })
                   : -1;
    };
    _EIMAGE2* first = run_LoadFrame(dump, 61);
    _EIMAGE2* again = run_LoadFrame(dump, 305);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(labels(first), 200);
    EXPECT_GT(labels(again), labels(first) / 2);
    img_Free(first);
    img_Free(again);
    // Rolling: the speed of the aircraft's lines after the choice rises.
    const std::string after = run_LogFrom(log, run_LogTick(log, " client end of flight choice=2"));
    std::vector<long> speeds;
    for (size_t at = after.find(" player pos "); at != std::string::npos; at = after.find(" player pos ", at + 1))
        speeds.push_back(atol(after.c_str() + after.find(" speed=", at) + 7));
    ASSERT_GE(speeds.size(), 2u) << after.substr(0, 3000);
    EXPECT_GT(speeds.back(), speeds.front() + 1000) << after.substr(0, 3000);
}

// Left in the air, the pilot ejects: the ending shows the debriefing over
// the aircraft and no other page (the goals page asked for with O stays
// off), and the debriefing's keys end the flight.
TEST(KrxDebriefRun, TheEndingOfAnEjectionInTheAirShowsTheDebriefingOnly) {
    std::string dump;
    const std::string dir = run_FreshDataDir("debrief_eject", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r =
        run_SingleFlight(dir,
                         "100 key BACK\n560 keydown DOWN\n600 keyup DOWN\n"
                         "800 key ESCAPE\n810 keydown Y\n810 char Y\n811 keyup Y\n"
                         "850 key O\n850 char o\n900 key 2\n900 char 2\n",
                         1000, &log,
                         {"KRX_MISSION=NOSAM.ORF", "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=1",
                          "KRX_FRAMEDUMP_FROM=780"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long eject = run_LogTick(log, " player eject air");
    ASSERT_GT(eject, 800) << log.substr(0, 3000);
    // The end of the flight is stamped once, at the first picture of it.
    const long stamp = run_LogTick(log, " frame end of flight state=3 stamp=");
    EXPECT_GE(stamp, eject) << log;
    EXPECT_LE(stamp, eject + 2) << log;
    EXPECT_EQ(Count(log, " frame end of flight "), 1u) << log;
    // Before the choice: the debriefing over the picture, its key line
    // readable, and no goals page.
    for (long tick : {eject + 5, eject + 30, 870L, 895L}) {
        _EIMAGE2* img = run_LoadFrameBefore(dump, tick, 5);
        ASSERT_NE(img, nullptr) << tick;
        EXPECT_GT(ResultLine(img), 100) << tick;
        EXPECT_GE(KeyLineContrast(img), 7.0) << tick;
        EXPECT_EQ(GoalsTitle(img), 0) << tick;
        img_Free(img);
    }
    EXPECT_GT(run_LogTick(log, " client end of flight choice=1"), 895) << log;
    EXPECT_GT(run_LogTick(log, " client stop"), 895) << log;
}

// A text of the debriefing as the choice's log gives it: its box in pixels
// (the shadow included) and its text.
struct PageText {
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
};

std::vector<PageText> DebriefTexts(const std::string& log) {
    std::vector<PageText> v;
    const std::string key = " pages debrief text ";
    for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) {
        const size_t from = at + key.size(), end = log.find('\n', from);
        PageText t;
        int used = 0;
        if (sscanf(log.c_str() + from, "%d %d %d %d %n", &t.x, &t.y, &t.w, &t.h, &used) != 4) continue;
        t.text = log.substr(from + (size_t)used, end - from - (size_t)used);
        v.push_back(t);
    }
    return v;
}

// The texts on the line of the one that reads `label`, left to right,
// joined by blanks; empty when no text reads so.
std::string LineOf(const std::vector<PageText>& texts, const std::string& label) {
    const PageText* first = nullptr;
    for (const PageText& t : texts)
        if (t.text == label) first = &t;
    if (!first) return "";
    std::vector<const PageText*> line;
    for (const PageText& t : texts)
        if (t.y == first->y) line.push_back(&t);
    std::sort(line.begin(), line.end(), [](const PageText* a, const PageText* b) { return a->x < b->x; });
    std::string out;
    for (const PageText* t : line) out += (out.empty() ? "" : " ") + t->text;
    return out;
}

// A campaign pilot crashes on take-off: the ending is the debriefing over
// the burning wreck and no other page (the goals page asked for with O
// stays off), as after an ejection. The player closes the program on the
// debriefing: the pilot's record still counts the crash.
TEST(KrxDebriefRun, ACrashEndsOnTheDebriefingAndClosingThereKeepsThePilotsRecord) {
    std::string dump;
    const std::string dir = run_FreshDataDir("debrief_crash", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    // Afterburner, a short rotation, then just off the ground a hard roll
    // and the stick pushed: the aircraft hits the ground banked.
    const RunResult r = run_Krx(dir,
                                run_CampaignRoadToFlight("Crash") +
                                    "0 wait log client start mode=bridge\n"
                                    "100 key BACK\n520 keydown DOWN\n570 keyup DOWN\n630 keydown LEFT\n640 keydown UP\n"
                                    "0 wait log player crash\n1 keyup LEFT\n1 keyup UP\n"
                                    "60 key O\n60 char o\n120 close\n",
                                4000, &log, {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_FROM=1000"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long crash = run_LogTick(log, " player crash ");
    ASSERT_GT(crash, 1000) << log.substr(0, 3000);
    // The end of the flight is stamped once, at the first picture of it.
    const long stamp = run_LogTick(log, " frame end of flight state=3 stamp=");
    EXPECT_GE(stamp, crash) << log.substr(log.find(" player crash "), 3000);
    EXPECT_LE(stamp, crash + 3) << log.substr(log.find(" player crash "), 3000);
    for (long tick : {crash + 30, crash + 100}) {
        _EIMAGE2* img = run_LoadFrameBefore(dump, tick, 5);
        ASSERT_NE(img, nullptr) << tick;
        EXPECT_GT(ResultLine(img), 100) << tick;
        EXPECT_EQ(GoalsTitle(img), 0) << tick;
        img_Free(img);
    }
    // Closed on the debriefing: the pilot's crash is on his record.
    EXPECT_EQ(log.find(" pages debrief choice="), std::string::npos);
    const std::string pilot = run_ReadAll(dir + "/FSLOT01.sav");
    ASSERT_EQ(pilot.size(), (size_t)MNU_PILOT_SIZE);
    const auto* p = reinterpret_cast<const uint8_t*>(pilot.data()) + MNU_PILOT_CRASHES;
    EXPECT_EQ(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24, 1u);
}

// The first quick mission's tank destroyed with an air-to-ground missile
// (the newcomer's road), then a burst of the gun and a bomb dropped, and the
// flight left: under the result, the three goal lists and two counts, the
// class table holds the gun, the missile's family and the bombs, and the
// weapon table the missile and the bomb. Every text lies on the page, clear
// of every other and of the key line at its foot; the missile's kill shows
// on its family's row and on its own, each named for what it counts.
TEST(KrxDebriefRun, TheWeaponTablesNameTheirRowsAndKeepClearOfTheKeyLine) {
    std::string dump;
    const std::string dir = run_FreshDataDir("debrief_tables", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(
        dir,
        "0 wait log client start mode=bridge\n"
        "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n760 keydown UP\n800 keyup UP\n820 key L\n"
        "900 key 4\n950 key 0xDE\n1000 keydown SPACE\n1010 keyup SPACE\n"
        "1300 keydown Z\n1320 keyup Z\n1330 key 5\n1340 keydown SPACE\n1345 keyup SPACE\n" +
            run_LeaveFlight(1400),
        1600, &log,
        {"KRX_MISSION=F29M1.ORF", "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=10", "KRX_FRAMEDUMP_FROM=1480"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_NE(log.find(" by=1 ground\n"), std::string::npos) << "the tank was not destroyed";
    const long choice = run_LogTick(log, " pages debrief choice=1");
    ASSERT_GT(choice, 0) << log.substr(0, 3000);
    const std::vector<PageText> texts = DebriefTexts(log);
    ASSERT_GT(texts.size(), 20u) << log.substr(log.find(" pages debrief"), 3000);

    // Each row as the player reads it.
    EXPECT_EQ(LineOf(texts, "AIM-9M, AGM-65"), "AIM-9M, AGM-65 1 1 0 1 100%");
    EXPECT_EQ(LineOf(texts, "AGM65G"), "AGM65G 1 1 0 1 100%");
    EXPECT_EQ(LineOf(texts, "Bombs"), "Bombs 1 0 0 0 0%");
    EXPECT_EQ(LineOf(texts, "MK82"), "MK82 1 0 0 0 0%");
    EXPECT_NE(LineOf(texts, "Gun").rfind("Gun ", 0), std::string::npos);
    EXPECT_NE(LineOf(texts, "Total"), "");
    EXPECT_EQ(LineOf(texts, "Air-to-air"), "");

    // On the page (40, 40 to 600, 440 at 640 x 480), and no two texts meet.
    const PageText& keys = texts.back();
    EXPECT_EQ(keys.text.rfind("1 - FLY AGAIN", 0), 0u) << keys.text;
    for (size_t i = 0; i < texts.size(); i++) {
        const PageText& a = texts[i];
        EXPECT_TRUE(a.x >= 40 && a.y >= 40 && a.x + a.w <= 600 && a.y + a.h <= 440)
            << a.text << " at " << a.x << "," << a.y;
        for (size_t j = i + 1; j < texts.size(); j++) {
            const PageText& b = texts[j];
            const bool meet = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
            EXPECT_FALSE(meet) << "\"" << a.text << "\" at " << a.x << "," << a.y << " and \"" << b.text << "\" at "
                               << b.x << "," << b.y;
        }
    }

    // Drawn where the log places them: the weapons' names in yellow, the key
    // line in white.
    _EIMAGE2* page = run_LoadFrameBefore(dump, choice - 1, 10);
    ASSERT_NE(page, nullptr);
    for (const PageText& t : texts) {
        if (t.text != "AGM65G" && t.text != "MK82") continue;
        EXPECT_GT(run_Count(page, t.x, t.y, t.x + t.w, t.y + t.h, Yellow), 20) << t.text;
    }
    const auto white = [](RunRgb c) { return c.r >= 240 && c.g >= 240 && c.b >= 240; };
    EXPECT_GT(run_Count(page, keys.x, keys.y, keys.x + keys.w, keys.y + keys.h, white), 200);
    img_Free(page);
}

}  // namespace
