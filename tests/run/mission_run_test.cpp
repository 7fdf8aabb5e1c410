// The first quick mission and the first campaign mission flown as a
// newcomer flies them, through the menus: the take-off, the practice target
// on the range destroyed with an air-to-ground missile (4, ' for the tank
// ahead, Space once locked), then the route on the autopilot (A) for the
// rest of the first two minutes. Nothing reaches him in that time; the
// goals page shows the primary goal completed, the debriefing reports
// SUCCESS, and the campaign's pilot file holds the won mission. The sample
// multiplayer maps' sites leave a player parked at his spawn alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/bmp.h"
#include "fixtures/workdir.h"
#include "menu/brief.h"
#include "menu/golden_compare.h"
#include "menu/newcamp.h"
#include "run_util.h"

namespace {

// From the flight's start: the take-off, the nose eased down and the wings
// levelled, the air-to-ground missiles, the target nearest the middle of
// the screen (the tank ahead), the missile once locked, the autopilot on the
// route; the goals page looked at (O) once the tank is hit; the flight left
// two minutes in. The run ends once the flight has (its server stopped,
// after the debriefing's choice).
constexpr int kGoalsTick = 1500, kLeaveTick = 4800;
const std::string kNewcomer = std::string("0 wait log client start mode=bridge\n") +
                              "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n"
                              "760 keydown UP\n800 keyup UP\n820 key L\n"
                              "900 key 4\n950 key 0xDE\n1000 keydown SPACE\n1010 keyup SPACE\n"
                              "1200 key A\n" +
                              std::to_string(kGoalsTick) + " key O\n" + std::to_string(kGoalsTick) + " char o\n" +
                              std::to_string(kGoalsTick + 100) + " key O\n" + std::to_string(kGoalsTick + 100) +
                              " char o\n" + run_LeaveFlight(kLeaveTick) + "0 wait log server stop\n1 close\n";
// Both roads press Fly at tick 700 (kRunCampaignFlyTick), so the flight
// starts later: no frame the checks look at is dumped before this tick.
constexpr int kFirstDump = kRunCampaignFlyTick + kGoalsTick;

struct Flown {
    std::string dir, dump, log;
    long start = -1;  // the flight's first tick
};

Flown Fly(const std::string& name, const std::string& road, int ticks) {
    Flown f;
    f.dir = run_FreshDataDir(name, &f.dump);
    if (f.dir.empty()) return f;
    const RunResult r = run_Krx(f.dir, road + kNewcomer, ticks, &f.log,
                                {"KRX_FRAMEDUMP=" + f.dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=10",
                                 "KRX_FRAMEDUMP_FROM=" + std::to_string(kFirstDump)});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    f.start = run_LogTick(f.log, "client start mode=bridge");
    return f;
}

// What the newcomer met: no hit and no shot at him for two minutes; the
// target destroyed by his missile; the primary goal done and the mission
// won. What he is shown of it: the flight-end banner ("MISSION
// ACCOMPLISHED") over the goals page, whose primary goal reads COMPLETED,
// as stored (its inks only: the world behind the page is left out). Left in
// the air, his aircraft is ejected from, and over the ending the debriefing
// he leaves from (2) shows its title and SUCCESS, as stored, and reports
// outcome 1 through its own lines.
// A pixel is ink when each of its channels is full or off, not all off, and
// a neighbour has its colour: the texts' black shadows lie on the world,
// whose dark ground may be black too, and its white clouds or a lone light
// may give a stray pixel of an ink's colour, never a stroke.
std::vector<uint8_t> Inks(const _EIMAGE2* img, int32_t x, int32_t y, int32_t w, int32_t h) {
    const std::vector<uint8_t> rgb = run_RectRgb(img, x, y, w, h);
    auto pure = [&](int32_t px, int32_t py) {
        const size_t i = ((size_t)py * (size_t)w + (size_t)px) * 3;
        for (int k = 0; k < 3; k++)
            if (rgb[i + k] != 0 && rgb[i + k] != 255) return false;
        return rgb[i] + rgb[i + 1] + rgb[i + 2] > 0;
    };
    auto same = [&](int32_t ax, int32_t ay, int32_t bx, int32_t by) {
        const size_t i = ((size_t)ay * (size_t)w + (size_t)ax) * 3, j = ((size_t)by * (size_t)w + (size_t)bx) * 3;
        return rgb[i] == rgb[j] && rgb[i + 1] == rgb[j + 1] && rgb[i + 2] == rgb[j + 2];
    };
    std::vector<uint8_t> out(rgb.size(), 128);
    for (int32_t py = 0; py < h; py++)
        for (int32_t px = 0; px < w; px++) {
            if (!pure(px, py)) continue;
            bool stroke = false;
            for (int32_t dy = -1; dy <= 1 && !stroke; dy++)
                for (int32_t dx = -1; dx <= 1 && !stroke; dx++) {
                    const int32_t nx = px + dx, ny = py + dy;
                    if ((dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h) stroke = same(px, py, nx, ny);
                }
            if (!stroke) continue;
            const size_t i = ((size_t)py * (size_t)w + (size_t)px) * 3;
            for (int k = 0; k < 3; k++) out[i + k] = rgb[i + k];
        }
    return out;
}

void ExpectWon(const Flown& f) {
    ASSERT_GT(f.start, 0) << f.log.substr(0, 4000);
    const std::string flight = run_LogFrom(f.log, f.start);
    const size_t hit = flight.find(" player hit ");
    EXPECT_EQ(hit, std::string::npos) << flight.substr(hit == std::string::npos ? 0 : hit, 300);
    const size_t shot = flight.find(" player\n");
    EXPECT_EQ(shot, std::string::npos) << flight.substr(flight.rfind('\n', shot == std::string::npos ? 0 : shot) + 1, 300);
    const long leave = run_LogTick(flight, " flight leave mission");
    EXPECT_GE(leave, f.start + kLeaveTick) << flight.substr(0, 4000);
    const size_t won = flight.find(" goals done list=0 goal=0 remaining=0 outcome=1\n");
    ASSERT_NE(won, std::string::npos) << flight.substr(0, 6000);
    // By his missile, in the same tick.
    const size_t destroyed = flight.find(" ai destroyed object=", won);
    ASSERT_NE(destroyed, std::string::npos);
    EXPECT_EQ(run_LogTick(flight, " ai destroyed object="), run_LogTick(flight, " goals done list=0 goal=0 "));
    EXPECT_NE(flight.find(" by=1 ground\n", destroyed), std::string::npos);
    EXPECT_LT(run_LogTick(flight, " goals done list=0 goal=0 "), f.start + kGoalsTick);
    EXPECT_NE(flight.find(" flight leave mission outcome=1 screen=4\n"), std::string::npos);
    EXPECT_NE(flight.find(" pages debrief choice=1 outcome=1 "), std::string::npos);
    _EIMAGE2* page = run_LoadFrameBefore(f.dump, f.start + kGoalsTick + 60, 40);
    ASSERT_NE(page, nullptr);
    // The banner, the page's title and its primary goal.
    std::vector<uint8_t> goals = Inks(page, 0, 0, 640, 132);
    img_Free(page);
    // Around the page's dark box (x 20 to 619, from y 20) the world shows
    // as it is, its clouds' pure white too: there white is not ink (the
    // page's white title lies inside the box).
    for (int32_t y = 0; y < 132; y++)
        for (int32_t x = 0; x < 640; x++) {
            uint8_t* c = &goals[((size_t)y * 640 + (size_t)x) * 3];
            if ((x < 20 || x >= 620 || y < 20) && c[0] == 255 && c[1] == 255 && c[2] == 255) c[0] = c[1] = c[2] = 128;
        }
    test_GoldenCompare(goals, 640, 132, "goals_won.bmp");
    // The debriefing between leaving and the choice: its title and result.
    _EIMAGE2* debriefing = run_LoadFrameBefore(f.dump, leave + 80, 40);
    ASSERT_NE(debriefing, nullptr);
    const std::vector<uint8_t> result = Inks(debriefing, 40, 40, 560, 90);
    img_Free(debriefing);
    test_GoldenCompare(result, 560, 90, "debriefing_won.bmp");
}

TEST(KrxMissionRun, ANewcomerWinsTheFirstQuickMission) {
    const Flown f = Fly("mission_quick", std::string(kRunToBriefing) + "700 key RETURN\n", 7000);
    ASSERT_FALSE(f.dir.empty());
    ExpectWon(f);
    // A quick mission keeps no pilot file; the won mission's score is
    // worked out all the same.
    EXPECT_NE(f.log.find(" goals mission score="), std::string::npos);
}

TEST(KrxMissionRun, ANewcomerWinsTheFirstCampaignMission) {
    const Flown f = Fly("mission_camp", run_CampaignRoadToFlight("Goose"), 7000);
    ASSERT_FALSE(f.dir.empty());
    ExpectWon(f);
    // The pilot file: the mission's score, and the campaign moved on from
    // its one mission to the next campaign's first.
    const std::vector<uint8_t> p = test_ReadFile(f.dir + "/FSLOT01.sav");
    ASSERT_EQ(p.size(), (size_t)MNU_PILOT_SIZE);
    auto u32 = [&](int32_t at) { return (uint32_t)(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | (uint32_t)p[at + 3] << 24); };
    EXPECT_GT(u32(MNU_PILOT_SCORE), 0u);
    EXPECT_EQ(u32(MNU_PILOT_GROUND_KILLS), 1u);
    EXPECT_EQ(p[MNU_PILOT_CAMPAIGN], 2);
    EXPECT_EQ(p[MNU_PILOT_MISSION], 1);
}

// The first campaign mission lost as a newcomer might lose it: airborne, he
// ejects (Ctrl+E). His aircraft is lost: the failing goal "Your aircraft is
// lost." is done and the mission failed at once; once he is down, the
// flight's end is stamped with the ejection's end-of-flight state (3) and
// the debriefing reads FAILED (it read INCOMPLETE, with no goal counted).
// Back to the menus (2), the campaign has not moved on.
TEST(KrxMissionRun, AnEjectionLosesTheCampaignMission) {
    std::string dump;
    const std::string dir = run_FreshDataDir("mission_eject", &dump);
    ASSERT_FALSE(dir.empty());
    const std::string script = run_CampaignRoadToFlight("Goose") +
                               "0 wait log client start mode=bridge\n"
                               "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n"
                               "0 wait log player trigger 5\n"
                               "40 keydown CONTROL\n41 keydown E\n42 keyup E\n43 keyup CONTROL\n"
                               "0 wait log eject end\n60 key 2\n60 char 2\n0 wait log server stop\n1 close\n";
    std::string log;
    const RunResult r = run_Krx(dir, script, 4000, &log,
                                {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=10",
                                 "KRX_FRAMEDUMP_FROM=1500"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long eject = run_LogTick(log, " eject start ");
    const long down = run_LogTick(log, " eject end ");
    ASSERT_GT(eject, 0) << log.substr(0, 4000);
    ASSERT_GT(down, eject);
    EXPECT_EQ(run_LogTick(log, " player trigger 11 "), eject);
    EXPECT_NE(log.find(" goals done list=3 goal=0 remaining=0 outcome=2\n"), std::string::npos);
    EXPECT_EQ(run_LogTick(log, " frame end of flight state=3 stamp="), down);
    EXPECT_NE(log.find(" pages debrief choice=1 outcome=2 "), std::string::npos);
    EXPECT_NE(log.find(" goals mission end outcome=2 "), std::string::npos);
    _EIMAGE2* debriefing = run_LoadFrameBefore(dump, down + 50, 40);
    ASSERT_NE(debriefing, nullptr);
    const std::vector<uint8_t> result = Inks(debriefing, 40, 40, 560, 90);
    img_Free(debriefing);
    test_GoldenCompare(result, 560, 90, "debriefing_failed.bmp");
    // The pilot is still at the campaign's first mission.
    const std::vector<uint8_t> p = test_ReadFile(dir + "/FSLOT01.sav");
    ASSERT_EQ(p.size(), (size_t)MNU_PILOT_SIZE);
    EXPECT_EQ(p[MNU_PILOT_CAMPAIGN], 1);
    EXPECT_EQ(p[MNU_PILOT_MISSION], 1);
}

// The height of the highest " player pos " line from the take-off to the
// tick given, in metres over the ground (0 when there is none).
double HighestOverGround(const std::string& log, long from, long to) {
    constexpr double kUnitsPerMetre = 4096 / 0.3048;
    long highest = 0;
    std::istringstream in(run_LogFrom(log, from));
    for (std::string line; std::getline(in, line);) {
        const size_t at = line.find(" player pos ");
        if (at == std::string::npos) continue;
        if (atol(line.c_str()) > to) break;
        const size_t agl = line.find(" agl=", at);
        if (agl != std::string::npos) highest = std::max(highest, atol(line.c_str() + agl + 5));
    }
    return highest / kUnitsPerMetre;
}

// Tank Hunt's route on the autopilot, as a newcomer flies it: the take-off
// at full power, the wings levelled, cruise power (9), then A. The autopilot flies each turn
// point at its height: from the take-off to the route's last point the jet
// stays within 1,500 m of the ground (it once climbed away without end,
// 17.9 km up). The time compression (F12) flies the route in a sixth of the
// frames, but for the run in from the first turn point to the second, flown
// at the pace a strike flies it. Flown on full afterburner (the take-off's
// Backspace left on) and compressed all the way, the route reaches its last
// turn point too, short of the flak: the jet once circled that point for
// good, a turn's width away.
TEST(KrxMissionRun, TheAutopilotFliesTankHuntsRouteAtItsHeights) {
    const std::string takeOff = "0 wait log client start mode=bridge\n"
                                "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n"
                                "760 keydown UP\n800 keyup UP\n820 key L\n";
    const struct {
        const char* name;
        std::string flight;
        int last;  // the route point flown to
    } flights[] = {
        {"cruise",
         "900 key 9\n1200 key A\n1300 key F12\n0 wait log player trigger 2 value=1\n1 key F12\n"
         "0 wait log player trigger 2 value=2\n1 key F12\n",
         3},
        {"afterburner", "1200 key A\n1300 key F12\n", 2},
    };
    for (const auto& f : flights) {
        SCOPED_TRACE(f.name);
        const std::string dir = run_FreshDataDir(std::string("autopilot_route_") + f.name);
        ASSERT_FALSE(dir.empty());
        const std::string last = " player trigger 2 value=" + std::to_string(f.last) + " ";
        std::string log;
        const RunResult r = run_SingleFlight(dir, takeOff + f.flight + "0 wait log" + last + "\n1 close\n", 8000, &log,
                                             {"KRX_MISSION=F29M3.ORF"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const long end = run_LogTick(log, last);
        ASSERT_GT(end, 0) << "the route's point " << f.last << " not reached\n"
                          << r.err.substr(r.err.size() > 2000 ? r.err.size() - 2000 : 0);
        EXPECT_EQ(log.find(" player crash "), std::string::npos);
        const long takeOffTick = run_LogTick(log, " player trigger 5 ");
        ASSERT_GT(takeOffTick, 0);
        long lines = 0;
        std::istringstream in(run_LogFrom(log, takeOffTick));
        for (std::string line; std::getline(in, line) && atol(line.c_str()) <= end;)
            lines += line.find(" player pos ") != std::string::npos ? 1 : 0;
        EXPECT_GT(lines, 50);
        EXPECT_LT(HighestOverGround(log, takeOffTick, end), 1500);
    }
}

// The listed missions, each flown from the menus as a player flies it and
// won as its briefing says. A quick mission is taken from the quick mission
// list (its row clicked, the list scrolled for the seventh), a campaign
// mission from the campaign screen with a pilot who has reached it; the
// briefing's Fly. Then the take-off, the wings levelled, the route on the
// autopilot (A) under time compression (F12). The route missions (Lake
// Patrol, Low Level, Escort) are won by flying it: their goals are turn
// points reached, by the player or by the transport he escorts; Free
// Flight's one primary goal is the take-off, and its suggested route is
// flown to its first turn. The strike missions are flown by their
// briefing's words alone: at the turn point it names, compression off, the
// air-to-ground missiles (4), the target nearest the middle of the screen
// ('), a missile once the seeker locks (Space); the next target (') once
// the kill of the first is shown. Each primary goal's target falls to the
// one missile fired at it: a flight fires as many missiles as its primary
// goals have targets, each locked on its target (guided: the missile
// carries the target), and so the guarding flak sites are never taken. The
// intercept (Dusk Intercept) takes the AIM-120s (3) and the shoot list's
// first (Return), ] stepping on after each launch. Range Practice is flown
// as its briefing tells a first flight: the tank just past the runway, then
// the route to its turn south.
// Each mission is won, and the autopilot kept the jet near the ground on
// the way (within 1,500 m, SAM Suppression's high run over the hills within
// 2,500 m; it once climbed away above the targets, and the air-to-ground
// missiles never locked), Low Level's under the 400 m its briefing gives
// all the way back to the route's last turn point.
// Escort is won as the transport reaches the route's end, some minutes
// after the player: its briefing tells him to stay until then. The flight is then left (Escape, Y) for the
// debriefing, which reads SUCCESS, and the menus (2); a won campaign mission
// moves the pilot's campaign on. The strike and intercept missions and the
// route missions are two tables, each flying two flights side by side.
struct Listed {
    int file, mission;
    std::string tail;         // the script from the autopilot on
    int missiles;             // the missiles that win it, each at a primary goal's target (0: not by missiles)
    std::string named;        // the word the HUD and the kill lines name those targets by, after the model's
    std::string until = " outcome=1";  // the log line after which the flight is left
    std::string climb = "";            // the take-off and climb, when not the common one
    double ceiling = 1500;             // the autopilot's highest over the ground, in metres
};

std::string Shots(int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += "0 wait log weapon lock 2\n5 keydown SPACE\n15 keyup SPACE\n100 key 0xDD\n";
    return out;
}

// The road through the menus to the mission's flight, from the main screen.
std::string MenuRoad(const Listed& l) {
    std::string road = "0 wait screen WndMain\n";
    if (l.file == 29) {
        // Six rows show: the seventh mission is the last row once the list
        // has scrolled down by one.
        const int row = l.mission <= 6 ? l.mission - 1 : 5;
        road += "0 lbutton click 320 160\n0 wait screen WndQuickMis\n";
        if (l.mission > 6) road += "20 lbutton click 34 400\n";
        road += "60 lbutton click 190 " + std::to_string(101 + 55 * row) + "\n100 key RETURN\n";
    } else {
        road += "0 lbutton click 320 186\n0 wait screen WndNewCamp\n20 lbutton click 120 64\n60 key RETURN\n";
    }
    return road + "0 wait screen WndMisBrief\n40 key RETURN\n";
}

// Flies the missions of the table, two side by side, and checks each won.
void ExpectListedWon(const std::vector<Listed>& listed) {
    const int kListed = (int)listed.size();
    const std::string climbOut = "0 wait log client start mode=bridge\n"
                                 "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n"
                                 "760 keydown UP\n800 keyup UP\n820 key L\n900 key 9\n1200 key A\n1300 key F12\n";
    const std::string leave = "100 key ESCAPE\n110 keydown Y\n110 char Y\n111 keyup Y\n210 key 2\n210 char 2\n"
                              "0 wait log server stop\n1 close\n";
    std::vector<std::string> dirs(kListed), logs(kListed), names(kListed);
    std::vector<RunResult> runs(kListed);
    for (int i = 0; i < kListed; i++) {
        names[i] = "F" + std::to_string(listed[i].file) + "M" + std::to_string(listed[i].mission) + ".ORF";
        dirs[i] = run_FreshDataDir("listed_" + names[i]);
        ASSERT_FALSE(dirs[i].empty());
        if (listed[i].file != 29) run_PilotWrite(dirs[i], listed[i].file, listed[i].mission);
    }
    auto fly = [&](int i) {
        const Listed& l = listed[i];
        runs[i] = run_Krx(dirs[i],
                          MenuRoad(l) + (l.climb.empty() ? climbOut : l.climb) + l.tail + "0 wait log" + l.until + "\n" + leave,
                          8000, &logs[i]);
    };
    std::thread second([&] {
        for (int i = 1; i < kListed; i += 2) fly(i);
    });
    for (int i = 0; i < kListed; i += 2) fly(i);
    second.join();
    for (int i = 0; i < kListed; i++) {
        SCOPED_TRACE(names[i]);
        const std::string& log = logs[i];
        ASSERT_EQ(runs[i].exitCode, 0) << runs[i].err;
        EXPECT_NE(log.find(" client level " + names[i] + "\n"), std::string::npos) << log.substr(0, 2000);
        const long won = run_LogTick(log, " remaining=0 outcome=1\n");
        if (won <= 0) {
            // The other missions of the table are still looked at.
            ADD_FAILURE() << "not won\n" << runs[i].err.substr(runs[i].err.size() > 2000 ? runs[i].err.size() - 2000 : 0);
            continue;
        }
        EXPECT_EQ(log.find(" player crash "), std::string::npos);
        const long takeOff = run_LogTick(log, " player trigger 5 ");
        ASSERT_GT(takeOff, 0);
        // To the win, or on to the line the flight is left after when that
        // comes later (Low Level's route flown back to its end).
        const long flown = std::max(won, run_LogTick(log, listed[i].until));
        EXPECT_LT(HighestOverGround(log, takeOff, flown), listed[i].ceiling);
        // The debriefing the player leaves from reads SUCCESS.
        EXPECT_NE(log.find(" Mission result: SUCCESS\n"), std::string::npos) << runs[i].err;
        EXPECT_NE(log.find(" pages debrief choice=1 outcome=1 "), std::string::npos);
        if (listed[i].file != 29) {
            // The pilot's campaign moved on from the won mission; after the
            // last campaign's last mission it stays there, finished (2).
            const std::vector<uint8_t> p = test_ReadFile(dirs[i] + "/FSLOT01.sav");
            ASSERT_EQ(p.size(), (size_t)MNU_PILOT_SIZE);
            const bool movedOn = p[MNU_PILOT_CAMPAIGN] * 256 + p[MNU_PILOT_MISSION] != listed[i].file * 256 + listed[i].mission;
            EXPECT_TRUE(movedOn || p[MNU_PILOT_RETURNED] == 2);
        }
        if (listed[i].missiles == 0) continue;
        // Each primary goal's target destroyed by the player, one missile
        // each, every missile locked on its target.
        EXPECT_NE(log.find(" by=1 "), std::string::npos);
        // What the HUD showed as the target at each launch, and each kill
        // line, name one object: its model, its group's word, its number
        // ("TANK COLUMN 2"), never another object's word or an empty one.
        const std::regex named("[A-Z]+ " + listed[i].named + " [1-9][0-9]*");
        std::istringstream lines(log);
        int launched = 0;
        std::string shown;
        for (std::string line; std::getline(lines, line);) {
            if (atol(line.c_str()) > won) break;
            const size_t hud = line.find(" hud target text ");
            if (hud != std::string::npos) shown = line.substr(hud + 17);
            const size_t kill = line.find(" client text ");
            if (kill != std::string::npos && line.size() > kill + 22 && line.compare(line.size() - 9, 9, " (killed)") == 0 &&
                !listed[i].named.empty())
                EXPECT_TRUE(std::regex_match(line.substr(kill + 13, line.size() - 9 - kill - 13), named)) << line;
            const size_t at = line.find(" weapon missile serial=");
            if (at == std::string::npos) continue;
            launched++;
            EXPECT_EQ(line.find(" target=0"), std::string::npos) << "launched with no target: " << line;
            if (!listed[i].named.empty()) EXPECT_TRUE(std::regex_match(shown, named)) << "the HUD showed " << shown;
        }
        EXPECT_EQ(launched, listed[i].missiles);
    }
}

// A strike by its briefing's words: at the route's turn point `point` (the
// HUD's steerpoint moves on past it), compression off, the air-to-ground
// missiles (4), the target nearest the middle of the screen (') and a
// missile once the seeker locks (Space); for each further target, once the
// kill of the one before is shown, the next nearest the middle (') and a
// missile once locked.
std::string Strike(int point, int targets) {
    const std::string fire = "0 wait log weapon lock 2\n5 keydown SPACE\n15 keyup SPACE\n";
    std::string out = "0 wait log player trigger 2 value=" + std::to_string(point) + "\n1 key F12\n10 key 4\n50 key 0xDE\n" + fire;
    for (int i = 1; i < targets; i++) out += "0 wait log (killed)\n10 key 0xDE\n" + fire;
    return out;
}

TEST(KrxMissionRun, TheStrikeAndInterceptMissionsAreWonFromTheMenusAsBriefed) {
    const std::string duskIntercept = "0 wait log player trigger 2 value=0\n1 key F12\n10 key 3\n50 key RETURN\n" + Shots(2);
    const std::string firstFlight = "0 wait log client start mode=bridge\n"
                                    "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n"
                                    "760 keydown UP\n800 keyup UP\n820 key L\n"
                                    "900 key 4\n950 key 0xDE\n1000 keydown SPACE\n1010 keyup SPACE\n"
                                    "1200 key A\n1300 key F12\n";
    ExpectListedWon({{29, 3, Strike(1, 2), 2, "COLUMN"},
                     {29, 4, Strike(1, 1), 1, "BATTERY", " outcome=1", "", 2500},
                     {29, 5, Strike(1, 2), 2, "STRIP"},
                     {3, 1, duskIntercept, 2, ""},
                     {2, 2, Strike(1, 1), 1, "STRIP"},
                     {3, 2, Strike(2, 2), 2, "COLUMN"},
                     {29, 1, "", 1, "RANGE", " goals done list=1 goal=0 ", firstFlight}});
}

TEST(KrxMissionRun, TheRouteMissionsAreWonFromTheMenusAsBriefed) {
    ExpectListedWon({{2, 1, "", 0, ""},
                     {29, 2, "", 0, "", " player trigger 2 value=5 ", "", 400},
                     {29, 6, "", 0, ""},
                     {29, 7, "", 0, "", " player trigger 2 value=1 "}});
}

// A player waiting at his spawn point on the sample deathmatch and
// capture-the-flag maps for five minutes: no site engages him, no unit fires
// at him, nothing hits him. The two maps are flown side by side.
TEST(KrxMissionRun, NoSiteReachesAPlayerParkedOnTheMultiplayerMaps) {
    const char* const maps[] = {"QJCTF01.ORF", "QJDM01.ORF"};
    std::string dirs[2], logs[2];
    RunResult runs[2];
    for (int i = 0; i < 2; i++) {
        dirs[i] = run_FreshDataDir(std::string("parked_") + maps[i]);
        ASSERT_FALSE(dirs[i].empty());
    }
    std::thread second(
        [&] { runs[1] = run_SingleFlight(dirs[1], "", 12000, &logs[1], {std::string("KRX_MISSION=") + maps[1]}); });
    runs[0] = run_SingleFlight(dirs[0], "", 12000, &logs[0], {std::string("KRX_MISSION=") + maps[0]});
    second.join();
    for (int i = 0; i < 2; i++) {
        const char* map = maps[i];
        const std::string& log = logs[i];
        EXPECT_EQ(runs[i].exitCode, 0) << map << ": " << runs[i].err;
        if (runs[i].exitCode != 0) continue;
        const long start = run_LogTick(log, "server start mode=single");
        EXPECT_GT(start, 0) << map;
        // Still there at the end.
        const size_t last = log.rfind(" player pos ");
        EXPECT_NE(last, std::string::npos) << map;
        if (start <= 0 || last == std::string::npos) continue;
        EXPECT_GT(atol(log.c_str() + log.rfind('\n', last) + 1), 12000 - 100) << map;
        const size_t hit = log.find(" player hit ");
        EXPECT_EQ(hit, std::string::npos) << map << log.substr(hit == std::string::npos ? 0 : hit, 300);
        // No site engages him, no unit fires at him.
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line)) {
            const bool engaged = line.find(" ai engage unit=") != std::string::npos &&
                                 line.size() > 7 && line.compare(line.size() - 7, 7, " player") == 0;
            const bool fired = line.find(" ai fire unit=") != std::string::npos && line.find(" at player") != std::string::npos;
            EXPECT_FALSE(engaged || fired) << map << ": " << line;
            if (engaged || fired) break;
        }
    }
}

}  // namespace
