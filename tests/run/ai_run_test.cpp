// A single-player launch of the sample mission, left to run with the player
// standing on the runway: the AI flight taxis, takes off and flies its route,
// the SAM site engages him until he is shot down, and the mission's triggers
// fire in order; its patrols hold their fire. A second mission's fighter
// hunts the player in the air, and a third's armed patrols attack him.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// Every tick at which a line holding `what` was logged.
long TickOf(const std::string& log, size_t at) { return atol(log.c_str() + log.rfind('\n', at) + 1); }

std::vector<long> Ticks(const std::string& log, const std::string& what) {
    std::vector<long> ticks;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1))
        ticks.push_back(atol(log.c_str() + log.rfind('\n', at) + 1));
    return ticks;
}

// The mission objects of the patrol fours (groups 10 and up, type 5), as
// made at mission start.
std::vector<std::string> PatrolUnits(const std::string& log) {
    std::vector<std::string> units;
    for (size_t at = log.find(" ai create aircraft 5 object="); at != std::string::npos;
         at = log.find(" ai create aircraft 5 object=", at + 1)) {
        const size_t group = log.find(" group=", at);
        const int g = atoi(log.c_str() + group + 7);
        if (g >= 10 && g < 20) units.push_back(log.substr(at + 29, log.find(' ', at + 29) - at - 29));
    }
    return units;
}

// The mission object of the leader of AI group g, as made at mission start.
std::string LeaderOf(const std::string& log, int g) {
    const size_t line = log.find(" group=" + std::to_string(g) + " member=1 lead\n");
    if (line == std::string::npos) return "";
    const size_t at = log.rfind(" object=", line) + 8;
    return log.substr(at, line - at);
}

// The units of the log's lines that begin with `what` followed by the unit.
std::vector<std::string> UnitsOf(const std::string& log, const std::string& what, const std::string& tail) {
    std::vector<std::string> units;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) {
        const size_t end = log.find(' ', at + what.size());
        const size_t eol = log.find('\n', at);
        if (log.compare(end, tail.size(), tail) == 0 && end + tail.size() == eol)
            units.push_back(log.substr(at + what.size(), end - at - what.size()));
    }
    return units;
}

bool Among(const std::vector<std::string>& units, const std::string& unit) {
    return std::find(units.begin(), units.end(), unit) != units.end();
}

// Patrols armed and hunting engage: standing on the
// runway, the player is inside their search range from the start. The
// fours' leaders turn to attack him one after another, launch their
// missiles, and their guns find him: rounds of the AI's gun row hit his
// aircraft until it is destroyed.
TEST(KrxRun, ArmedPatrolsAttackThePlayerInTheirArea) {
    const std::string dir = run_FreshDataDir("ai_patrols");
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir, "", 1320, &log, {"KRX_MISSION=PATROLS.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(log.find(" ai error "), std::string::npos) << log;
    const std::vector<std::string> patrols = PatrolUnits(log);
    ASSERT_EQ(patrols.size(), 36u) << log.substr(0, 4000);

    std::vector<std::string> attackers;
    for (const std::string& u : UnitsOf(log, " ai attack unit=", " target=1 player"))
        if (Among(patrols, u) && !Among(attackers, u)) attackers.push_back(u);
    EXPECT_GE(attackers.size(), 4u) << log;
    int shots = 0;
    for (const std::string& u : UnitsOf(log, " ai fire unit=", " weapon=5 at player")) shots += Among(attackers, u);
    EXPECT_GT(shots, 10) << log;
    const size_t hit = log.find(" weapon=0 by=");
    ASSERT_NE(hit, std::string::npos) << log;

    // Their missiles come from the units' own rows, each launched at him: a
    // patrol that finds him beyond its short-range missiles' reach launches
    // its long-range missile (row 7), a nearer one a short-range missile
    // (row 6).
    const size_t victim = log.find(" player hit serial=");
    ASSERT_NE(victim, std::string::npos) << log;
    const std::string player = log.substr(victim + 19, log.find(' ', victim + 19) - victim - 19);
    for (const char* row : {"7", "6"}) {
        const size_t fire = log.find(std::string(" weapon=") + row + " at player\n");
        ASSERT_NE(fire, std::string::npos) << row << "\n" << log;
        const size_t unit = log.rfind(" ai fire unit=", fire) + 14;
        EXPECT_TRUE(Among(attackers, log.substr(unit, fire - unit))) << log.substr(unit, 20);
        const std::string made = std::to_string(TickOf(log, fire)) + " weapon missile serial=";
        const size_t missile = log.find("\n" + made);
        ASSERT_NE(missile, std::string::npos) << row;
        const size_t type = log.find(" type=", missile);
        EXPECT_EQ(log.substr(type, log.find('\n', type) - type), std::string(" type=") + row + " target=" + player);
        // How far he was at the unit's last report before the launch.
        const size_t report = log.rfind(" ai height unit=" + log.substr(unit, fire - unit) + " ", fire);
        ASSERT_NE(report, std::string::npos);
        const long range = atol(log.c_str() + log.find(" range=", report) + 7);
        if (row[0] == '7') {
            EXPECT_GT(range, 0x8E80000);
        } else {
            EXPECT_LT(range, 0x8E80000);
        }
    }
    EXPECT_GT(TickOf(log, hit), run_LogTick(log, " ai fire unit=")) << log;
    const long destroyed = run_LogTick(log, " player destroyed\n");
    EXPECT_GT(destroyed, TickOf(log, hit)) << log;
}

TEST(KrxRun, AiFlightAndMissionTriggers) {
    const std::string dir = run_FreshDataDir("ai_triggers");
    ASSERT_FALSE(dir.empty());
    const std::string wav = dir + "/run.wav";
    std::string log;
    // Long enough for trigger 3, which fires some 3950 ticks in.
    const RunResult r = run_SingleFlight(dir, "", 4000, &log, {"KRX_AUDIODUMP=" + wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(log.find(" ai error "), std::string::npos) << log;
    // A fired trigger is done for the mission: each of those that fire does
    // so once in the whole run.
    for (int n : {1, 2, 3}) EXPECT_EQ(Ticks(log, " trig trigger " + std::to_string(n) + " fired\n").size(), 1u) << n;

    // The ground units stand on the terrain: the bottoms of their models
    // rest on the ground under them.
    int ground = 0;
    for (size_t at = log.find(" ai create ground "); at != std::string::npos; at = log.find(" ai create ground ", at + 1)) {
        const size_t agl = log.find(" agl=", at);
        ASSERT_LT(agl, log.find('\n', at)) << log.substr(at, 80);
        EXPECT_LT(std::labs(atol(log.c_str() + agl + 5)), 4096) << log.substr(at, 80);
        ground++;
    }
    EXPECT_EQ(ground, 3);

    // The parked flight: the leader taxis and releases its wingman on the
    // way, both take off; the group's airborne event fires trigger 1, whose
    // message goes to the player.
    const long taxi = run_LogTick(log, " ai program unit=70 program=taxi state=1");
    const long lead = run_LogTick(log, " ai takeoff unit=69");
    const long wing = run_LogTick(log, " ai takeoff unit=70");
    const long airborne = run_LogTick(log, " trig trigger 1 fired");
    ASSERT_GT(taxi, 0) << log;
    EXPECT_GT(lead, taxi);
    EXPECT_GE(wing, lead);
    EXPECT_EQ(airborne, wing);
    EXPECT_EQ(run_LogTick(log, " trig message 1 AIRBORNE text"), airborne);
    EXPECT_EQ(run_LogTick(log, " client text Blue flight is airborne."), airborne);

    // Past the field's end the leader reaches the first waypoint of its
    // route: trigger 2 reports the flight outbound.
    const long outbound = run_LogTick(log, " trig trigger 2 fired");
    EXPECT_GT(outbound, airborne) << log;
    EXPECT_EQ(run_LogTick(log, " trig message 2 OUTBOUND text"), outbound);
    // Counter 0 started there passes 19 twenty seconds (800 ticks) later:
    // trigger 3 plays its speech-only message.
    // Trigger 4 asks for the moment the flight became airborne together
    // with its arrival at the waypoint: the moment has passed, it never fires.
    EXPECT_EQ(log.find(" trig trigger 4 fired"), std::string::npos) << log;
    const long counted = run_LogTick(log, " trig trigger 3 fired");
    EXPECT_GE(counted, airborne + 19 * 40);
    EXPECT_LE(counted, airborne + 21 * 40);
    EXPECT_EQ(run_LogTick(log, " trig message 3 NULLMSG\n"), counted);
    // Trigger 5 asks for the moment patrol four 10 or 11 comes round to the
    // first corner of its box, with the flight airborne. The fours pass it
    // again and again: the passes before the flight was up had gone by when
    // it was, the first one after it fires the trigger, and a later pass
    // fires nothing more.
    std::vector<long> passes;
    for (int g : {10, 11}) {
        const std::string leader = LeaderOf(log, g);
        ASSERT_FALSE(leader.empty()) << g;
        for (size_t at = log.find(" ai waypoint unit=" + leader + " "); at != std::string::npos;
             at = log.find(" ai waypoint unit=" + leader + " ", at + 1))
            if (log.compare(log.find('\n', at) - 11, 11, " waypoint=0") == 0) passes.push_back(TickOf(log, at));
    }
    std::sort(passes.begin(), passes.end());
    const auto after = std::upper_bound(passes.begin(), passes.end(), airborne);
    ASSERT_GE(after - passes.begin(), 2) << "passes before the flight was airborne";
    ASSERT_GE(passes.end() - after, 2) << "passes after it";
    const std::vector<long> lap = Ticks(log, " trig trigger 5 fired\n");
    ASSERT_EQ(lap.size(), 1u) << log;
    EXPECT_EQ(lap[0], *after);

    // The sample mission's patrols hold their fire: none of them attacks.
    const std::vector<std::string> patrols = PatrolUnits(log);
    EXPECT_EQ(patrols.size(), 36u);
    for (const std::string& u : UnitsOf(log, " ai attack unit=", " target=1 player")) EXPECT_FALSE(Among(patrols, u)) << u;

    // The first patrol four (group 10) flies its box: its leader reaches the
    // four corners in turn, and after the last the first again.
    const size_t patrol = log.rfind(" ai create aircraft 5 object=", log.find(" group=10 member=1 lead\n"));
    ASSERT_NE(patrol, std::string::npos) << log;
    const std::string leader = log.substr(patrol + 29, log.find(' ', patrol + 29) - patrol - 29);
    std::string corners;
    for (size_t at = log.find(" ai waypoint unit=" + leader + " "); at != std::string::npos;
         at = log.find(" ai waypoint unit=" + leader + " ", at + 1))
        corners += log[log.find(" waypoint=", at + 12) + 10];
    EXPECT_EQ(corners.substr(0, 5), "01230") << corners;

    // The SAM site north of the field engages the player's aircraft again
    // as it reloads (about 40 seconds later), each time with a missile; the
    // search radar by the lake, far out of its range, and the flak site (the
    // climb-out run shows it) leave him alone. No site shoots at its own side.
    const std::vector<long> engaged = Ticks(log, " ai engage unit=72 site=defence target=1 player\n");
    ASSERT_GE(engaged.size(), 2u) << log;
    EXPECT_GE(engaged[1] - engaged[0], 1600);
    EXPECT_LE(engaged[1] - engaged[0], 1700);
    EXPECT_EQ(log.find(" ai engage unit=74"), std::string::npos) << log;
    EXPECT_EQ(log.find(" ai engage unit=73"), std::string::npos) << log;

    // The site stands on its hill and its first missile turns to the player
    // on the runway and hits him some twenty seconds later: the damage is the
    // server's, the hit's crack (noise over a 150 Hz thump) and the damage
    // warning's beeps (2400 Hz) are heard in the cockpit at that moment.
    const size_t sam = log.find(" weapon sam serial=");
    ASSERT_NE(sam, std::string::npos) << log;
    EXPECT_EQ(atol(log.c_str() + log.rfind('\n', sam) + 1), engaged[0]);
    const std::string serial = log.substr(sam + 19, log.find(' ', sam + 19) - sam - 19);
    const size_t player = log.find(" player hit serial=");
    ASSERT_NE(player, std::string::npos) << log;
    const std::string victim = log.substr(player + 19, log.find(' ', player + 19) - player - 19);
    const long hit = run_LogTick(log, " weapon hit serial=" + serial + " victim=" + victim + "\n");
    EXPECT_GT(hit, engaged[0] + 400) << log;
    EXPECT_LT(hit, engaged[0] + 1200) << log;
    EXPECT_EQ(run_LogTick(log, " player hit serial=" + victim + " weapon=4 by=" + serial + " from=72 damage="), hit)
        << log;
    EXPECT_GT(run_WavRmsAbove(wav, hit - 4, hit + 8, 5000), 5 * run_WavRmsAbove(wav, hit - 40, hit - 20, 5000));
    EXPECT_GT(run_WavTone(wav, hit - 4, hit + 16, 150), 5 * run_WavTone(wav, hit - 40, hit - 20, 150));
    EXPECT_GT(run_WavTone(wav, hit - 4, hit + 16, 2400), 20 * run_WavTone(wav, hit - 40, hit - 20, 2400));

    // The second missile finishes him: his aircraft is destroyed once, by
    // the site, one wreck, and only then; it is no crash of his own (no
    // crash counted or told). Standing on the runway until then, it never
    // tipped over.
    const long last = run_LogTick(log, " hp=0\n");
    ASSERT_GT(last, engaged[1]) << log;
    const std::vector<long> destroyed = Ticks(log, " player destroyed\n");
    ASSERT_EQ(destroyed.size(), 1u) << log;
    EXPECT_GE(destroyed[0], last);
    EXPECT_LE(destroyed[0], last + 2);
    EXPECT_EQ(Ticks(log, " fx wreck ").size(), 1u) << log;
    // Its explosion booms over the idling engine and the warnings, unclipped,
    // and is still heard over them a second later.
    const double idle = run_WavRms(wav, destroyed[0] - 80, destroyed[0] - 40);
    EXPECT_GE(run_WavLoudestTenth(wav, destroyed[0] - 2, destroyed[0] + 40), 2 * idle) << idle;
    EXPECT_GT(run_WavRms(wav, destroyed[0] + 40, destroyed[0] + 44), idle) << idle;
    EXPECT_EQ(run_WavClipped(wav, destroyed[0] - 2, destroyed[0] + 80), 0);
    EXPECT_EQ(log.find(" crash"), std::string::npos) << log.substr(log.find(" crash") - 200, 400);
    EXPECT_EQ(log.find("went down on his own"), std::string::npos);
}

// Ten minutes of the sample mission without its SAM site, on a dedicated
// server with nobody in it (the units fly as in any game, and nothing is
// drawn, so the ten minutes take seconds): the blue flight's leader flies
// its route, comes back and lands on the field, rolls out and stops (idle,
// state 0). Every airborne AI aircraft keeps on or above the terrain under
// it the whole time, the leader through its landing roll too (its heights
// are reported on the roll, and every 16th frame were it under the terrain).
TEST(KrxRun, AiAircraftKeepAboveTheTerrainThroughALanding) {
    const std::string dir = run_FreshDataDir("ai_landing");
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r =
        run_Krx(dir, "", 24000, &log, {"KRX_LAUNCH=dedicated:" + run_FreePort(), "KRX_MISSION=NOSAM.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t landing = log.find(" program=landing state=");
    ASSERT_NE(landing, std::string::npos) << log.substr(log.size() > 8000 ? log.size() - 8000 : 0);
    const std::string unit = log.substr(log.rfind(" unit=", landing) + 6, landing - log.rfind(" unit=", landing) - 6);
    const size_t stopped = log.find(" ai program unit=" + unit + " program=idle state=0\n", landing);
    ASSERT_NE(stopped, std::string::npos) << log.substr(landing, 8000);
    int rolling = 0;
    for (size_t at = log.find(" ai height unit=" + unit + " ", landing); at < stopped;
         at = log.find(" ai height unit=" + unit + " ", at + 1))
        if (log.compare(log.find('\n', at) - 8, 8, " state=8") == 0) rolling++;
    EXPECT_GE(rolling, 10);
    const size_t under = log.find(" agl=-");
    EXPECT_EQ(under, std::string::npos) << log.substr(under == std::string::npos ? 0 : log.rfind('\n', under), 120);
}

// The climb-out of the climb run, then cruise power and the wings held
// level.
// Hands off after the gear: the aircraft holds its climbing path (wings
// level, L, would level it off, and the fighter's rounds then pass under it
// for longer).
constexpr const char* kClimbOutAtCruise = "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n"
                                          "1000 key 9\n";

// The duel mission: the player takes off and climbs out; the enemy fighter
// patrolling about the field finds him, closes, launches its short-range
// missiles from its own row (the threat warning's warble heard in the
// cockpit while they come) and goes on with its gun until a round hits him,
// which he hears. Through the whole fight it keeps above the ground.
TEST(KrxRun, AFighterHuntsThePlayerInTheAir) {
    const std::string dir = run_FreshDataDir("ai_duel");
    ASSERT_FALSE(dir.empty());
    const std::string wav = dir + "/run.wav";
    std::string log;
    const RunResult r =
        run_SingleFlight(dir, run_Later(kClimbOutAtCruise, 16), 2800, &log, {"KRX_AUDIODUMP=" + wav, "KRX_MISSION=DUEL.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(log.find(" ai error "), std::string::npos) << log;
    const long takeoff = run_LogTick(log, " player takeoff\n");
    ASSERT_GT(takeoff, 0) << log;

    const long attack = run_LogTick(log, " ai attack unit=76 target=1 player\n");
    ASSERT_GT(attack, 0) << log;
    const long fire = run_LogTick(log, " ai fire unit=76 weapon=6 at player\n");
    EXPECT_GT(fire, attack) << log;
    // The unit's weapon index is the missile's row: the AI short-range row.
    const size_t missile = log.find(" weapon missile serial=");
    ASSERT_NE(missile, std::string::npos);
    EXPECT_EQ(atol(log.c_str() + log.rfind('\n', missile) + 1), fire);
    EXPECT_NE(log.substr(missile, log.find('\n', missile) - missile).find(" type=6 "), std::string::npos)
        << log.substr(missile, 80);

    // The threat warning sounds in flight while a missile comes; its warble
    // alternates 1000 and 1400 Hz.
    long warned = -1, quiet = -1;
    for (size_t at = log.find(" client tone 1 WARN_THREAT "); at != std::string::npos;
         at = log.find(" client tone 1 WARN_THREAT ", at + 1)) {
        const long on = atol(log.c_str() + log.rfind('\n', at) + 1);
        const size_t off = log.find(" client tone 1 off ", at);
        if (off == std::string::npos) break;
        if (atol(log.c_str() + log.rfind('\n', off) + 1) - on >= 40) {
            warned = on;
            // Before the fighter's launch: its missile's motor is heard as
            // it lights.
            quiet = std::min(on - 60, fire - 36);
            break;
        }
    }
    ASSERT_GT(warned, fire) << log;
    EXPECT_GT(warned, takeoff);
    EXPECT_GT(run_WavTone(wav, warned + 4, warned + 36, 1000), 20 * run_WavTone(wav, quiet, quiet + 32, 1000));
    EXPECT_GT(run_WavTone(wav, warned + 4, warned + 36, 1400), 20 * run_WavTone(wav, quiet, quiet + 32, 1400));

    // Its gun finds him: a round of the AI's row, fired by the fighter, hits
    // the player's aircraft and he hears the crack above what he heard
    // before the gun opened (its rounds' own reports come on from then).
    // Every hit he takes is the fighter's.
    const size_t hitLine = log.find(" player hit serial=");
    ASSERT_NE(hitLine, std::string::npos) << log;
    const long hit = atol(log.c_str() + log.rfind('\n', hitLine) + 1);
    const long gun = run_LogTick(log, " ai fire unit=76 weapon=5 at player\n");
    EXPECT_GT(hit, gun) << log;
    const std::string line = log.substr(hitLine, log.find('\n', hitLine) - hitLine);
    EXPECT_NE(line.find(" weapon=0 "), std::string::npos) << line;
    EXPECT_NE(line.find(" from=76 "), std::string::npos) << line;
    EXPECT_EQ(Ticks(log, " player hit serial=").size(), Ticks(log, " from=76 damage=").size()) << log;
    EXPECT_GT(run_WavRmsAbove(wav, hit - 4, hit + 8, 5000), 5 * run_WavRmsAbove(wav, gun - 24, gun - 4, 5000));

    // It closes on him through the attack: from beyond its short-range
    // missiles' reach at the hand-over to within its gun's by the hit.
    std::vector<long> ranges;
    for (size_t at = log.find(" ai height unit=76 agl="); at != std::string::npos && TickOf(log, at) < hit;
         at = log.find(" ai height unit=76 agl=", at + 1))
        if (log.compare(log.find('\n', at) - 8, 8, " state=5") == 0) ranges.push_back(atol(log.c_str() + log.find(" range=", at) + 7));
    ASSERT_GE(ranges.size(), 10u) << log;
    EXPECT_GT(ranges.front(), 0x2F80000) << ranges.front();
    EXPECT_LT(ranges.back(), 0x17C0000) << ranges.back();
    for (size_t i = 4; i < ranges.size(); i++) EXPECT_LT(ranges[i], ranges[i - 4]) << i;

    // Every airborne AI aircraft, the fighter through its attack included
    // (some thirty seconds of it, from the hand-over to its gun's hits, which
    // end the attack about tick 2350), stays above the terrain under it.
    EXPECT_EQ(log.find(" agl=-"), std::string::npos) << log.substr(log.find(" agl=-") - 40, 120);
    int attacking = 0;
    for (size_t at = log.find(" ai height unit=76 agl="); at != std::string::npos;
         at = log.find(" ai height unit=76 agl=", at + 1))
        if (log.compare(log.find('\n', at) - 8, 8, " state=5") == 0) attacking++;
    EXPECT_GE(attacking, 15);
}

// The AI page of the duel's fighter names its target: the player takes off,
// selects the AIM120, switches the page on ("dev ai"), builds the radar's
// candidates (Enter) and steps through them (]). Once a step lands on the
// fighter, which is attacking him, the page's red "TARGET:" line (layout
// 20, 140) runs on past where "TARGET: NONE" of the unit before it ended,
// with his aircraft's name. Which step reaches the fighter depends on the
// candidates' order (nearest first), so every step's page is looked at.
TEST(KrxRun, TheAiPageNamesTheFightersTarget) {
    std::string dump;
    const std::string dir = run_FreshDataDir("ai_page_target", &dump);
    ASSERT_FALSE(dir.empty());
    std::string script = run_Later(kRunClimbOut, 16) + "1100 key 3\n1106 key T\n" + run_TypeLine(1108, "dev ai") +
                         "1110 keydown RETURN\n1110 char 13\n1110 keyup RETURN\n";
    std::vector<int> steps;
    for (int t : {1120, 1160, 1200}) {
        script += std::to_string(t) + " key RETURN\n";
        for (int step : {10, 20, 30})
            if (t + step <= 1230) {
                script += std::to_string(t + step) + " key 0xDD\n";
                steps.push_back(t + step);
            }
    }
    std::string log;
    // Frames named by tick, one every ten: each step's key is seen by the
    // frame of its own tick.
    const RunResult r = run_SingleFlight(
        dir, script, 1240, &log,
        {"KRX_MISSION=DUEL.ORF", "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=10"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(run_LogTick(log, " ai attack unit=76 target=1 player\n"), 0) << log;
    const auto red = [](RunRgb c) { return c.r > 200 && c.g < 80 && c.b < 80; };
    const auto frame = [&](int tick) {
        char name[32];
        snprintf(name, sizeof name, "/frame%05d.bmp", tick);
        return dump + name;
    };
    // The first step onto a page whose target line is long: the page before
    // it showed the red lines too, with a short target line.
    int onto = 0;
    for (int t : steps)
        if (run_CountInFile(frame(t), 140, 278, 300, 291, red) > 300) {
            onto = t;
            break;
        }
    ASSERT_NE(onto, 0) << "no step reached the fighter's page";
    const std::string before = frame(onto - 10), after = frame(onto);
    EXPECT_GT(run_CountInFile(before, 40, 278, 140, 291, red), 300);
    EXPECT_GT(run_CountInFile(after, 40, 278, 140, 291, red), 300);
    EXPECT_LT(run_CountInFile(before, 140, 278, 300, 291, red), 150);
}

}  // namespace
