// The duel mission from the player's side: the enemy fighter that hunts him
// is shot down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/dirs.h"
#include "run_util.h"

namespace {

long TickAt(const std::string& log, size_t at) { return atol(log.c_str() + log.rfind('\n', at) + 1); }

std::string Field(const std::string& log, size_t at, const std::string& key) {
    const size_t k = log.find(key, at);
    if (k == std::string::npos) return "";
    const size_t end = log.find_first_of(" \n", k + key.size());
    return log.substr(k + key.size(), end - k - key.size());
}

// The attitude the fighter's height lines give while it attacks (state 5),
// in degrees: the largest change of its heading from the first such line,
// and the largest bank either way.
struct Manoeuvre {
    int lines = 0;
    double turned = 0, banked = 0;
};
Manoeuvre FighterManoeuvre(const std::string& log) {
    Manoeuvre m;
    double first = 0;
    for (size_t at = log.find(" ai height unit=76 "); at != std::string::npos;
         at = log.find(" ai height unit=76 ", at + 1)) {
        if (Field(log, at, "state=") != "5") continue;
        const double degrees = 360.0 / 0x2000000;
        const double heading = atof(Field(log, at, "heading=").c_str()) * degrees;
        double roll = atof(Field(log, at, "roll=").c_str()) * degrees;
        if (roll > 180) roll -= 360;
        if (m.lines++ == 0) first = heading;
        double turn = heading - first;
        while (turn > 180) turn -= 360;
        while (turn < -180) turn += 360;
        m.turned = std::max(m.turned, std::abs(turn));
        m.banked = std::max(m.banked, std::abs(roll));
    }
    return m;
}

// After the fighter's death (its line at `dead`): the kill is told with the
// "killed" suffix within two ticks (the text searched from `from`), the
// fighter flies and fires no more, and before it died it turned and banked
// as it came at the player.
void ExpectTheKillToldAndTheFighterGone(const std::string& log, size_t from, size_t dead) {
    const long kill = TickAt(log, dead);
    const size_t told = log.find(" client text ", from);
    ASSERT_NE(told, std::string::npos);
    EXPECT_LE(TickAt(log, told), kill + 2);
    EXPECT_EQ(log.compare(log.find('\n', told) - 9, 9, " (killed)"), 0) << log.substr(told, 80);
    for (const char* after : {" ai height unit=76 ", " ai fire unit=76 "}) {
        const size_t later = log.find(after, dead);
        EXPECT_EQ(later, std::string::npos) << log.substr(later, 80);
    }
    const Manoeuvre m = FighterManoeuvre(log.substr(0, dead));
    EXPECT_GE(m.lines, 4);
    EXPECT_GT(m.turned, 30) << m.turned;
    EXPECT_GT(m.banked, 20) << m.banked;
}

// Take-off and climb-out at cruise power, as in the hunt run; then a left
// turn (bank, pull, wings level) and the nose lowered, which brings the
// fighter coming to meet him near the nose.
constexpr const char* kTurnToTheFighter = "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n1000 key 9\n"
                                          "1050 keydown LEFT\n1090 keyup LEFT\n1090 keydown DOWN\n1130 keyup DOWN\n"
                                          "1130 key L\n1200 keydown UP\n1215 keyup UP\n";

// The AIM120 selected, the radar's candidates built (Enter) and two
// missiles fired at the fighter (below).
const std::string kMissileDuel = std::string(kTurnToTheFighter) +
                                 "1100 key 3\n1300 key RETURN\n1454 keydown SPACE\n1464 keyup SPACE\n"
                                 "1480 keydown UP\n1500 keyup UP\n1600 keydown SPACE\n1610 keyup SPACE\n";

// The player selects the AIM120, builds the radar's candidates (Enter),
// whose nearest, the fighter, becomes his target; the seeker's head slews
// onto it and locks, and he fires. The fighter breaks away as the missile
// leaves the rail (an evasive manoeuvre, state 6) and drops chaff while it
// comes (he drops none); that missile loses it. He lowers the nose, the
// seeker locks on again as the fighter pulls up into a loop, and his
// second, fired while it climbs, brings it down: the hit on its serial is
// the unit's death by the player's hand, the kill is told, no lock on it is
// left, and the fighter flies and fires no more. Before that it turned and
// banked as it came at him.
TEST(KrxDuelRun, AMissileShootsDownTheHuntingFighter) {
    const std::string dir = run_FreshDataDir("duel_missile");
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(
        dir, run_Later(kMissileDuel, 16), 1920, &log, {"KRX_MISSION=DUEL.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(run_LogTick(log, " ai attack unit=76 target=1 player\n"), 0) << log;

    const size_t lock = log.find(" weapon lock 2 target=");
    ASSERT_NE(lock, std::string::npos) << log;
    const std::string target = Field(log, lock, "target=");
    const std::string sent = " weapon send missile type=2 target=" + target + "\n";
    const size_t send = log.find(sent, lock);
    ASSERT_NE(send, std::string::npos) << log.substr(lock, 4000);
    const size_t first = log.find(" weapon missile serial=", send);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(Field(log, first, "target="), target);
    const std::string missed = Field(log, first, "serial=");

    // The break comes with the launch; the chaff while the missile flies.
    const size_t broke = log.find(" ai program unit=76 program=evade", first);
    ASSERT_NE(broke, std::string::npos) << log.substr(first, 4000);
    EXPECT_LE(TickAt(log, broke), TickAt(log, first) + 2);
    EXPECT_EQ(Field(log, broke, "state="), "6");
    const size_t chaff = log.find(" weapon decoy serial=", first);
    ASSERT_NE(chaff, std::string::npos) << log.substr(first, 8000);
    EXPECT_EQ(log.compare(log.find('\n', chaff) - 7, 7, " kind=1"), 0) << log.substr(chaff, 60);
    const size_t over = log.find(" weapon end serial=" + missed + " server\n", first);
    EXPECT_LT(chaff, over);
    EXPECT_EQ(log.find(" weapon hit serial=" + missed + " "), std::string::npos);

    const size_t again = log.find(sent, send + 1);
    ASSERT_NE(again, std::string::npos) << log.substr(send, 8000);
    const size_t made = log.find(" weapon missile serial=", again);
    ASSERT_NE(made, std::string::npos);
    EXPECT_EQ(Field(log, made, "target="), target);
    const std::string missile = Field(log, made, "serial=");

    const size_t hit = log.find(" weapon hit serial=" + missile + " victim=" + target + "\n", made);
    ASSERT_NE(hit, std::string::npos) << log.substr(made, 6000);
    const long kill = TickAt(log, hit);
    const size_t dead = log.find(" ai destroyed object=76 by=1 air\n", made);
    ASSERT_NE(dead, std::string::npos);
    EXPECT_EQ(TickAt(log, dead), kill);
    ExpectTheKillToldAndTheFighterGone(log, hit, dead);
    // No lock on the fighter outlives it (the launch let his go already).
    std::string held;
    for (size_t at = log.find(" weapon lock "); at != std::string::npos && TickAt(log, at) <= kill + 2;
         at = log.find(" weapon lock ", at + 1))
        held = log.substr(at, log.find('\n', at) - at);
    EXPECT_EQ(held.compare(0, 15, " weapon lock 0 "), 0) << held;
}

// The player's wingman takes off after him and follows him; with the
// fighter at him, he orders it to engage, or to cover him (W and the order's
// number): the wingman turns on his attacker and fires on it, a missile
// aimed at another than him, which the fighter answers (it breaks away) or
// which brings it down, before that missile ends.
TEST(KrxDuelRun, TheWingmanOrderedToAttackFiresOnThePlayersAttacker) {
    for (const char* order : {"2", "8"}) {
        const std::string dir = run_FreshDataDir(std::string("duel_wing") + order);
        ASSERT_FALSE(dir.empty());
        const std::string script = "100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n1000 key 9\n1050 key L\n"
                                   "1400 key W\n1410 key " + std::string(order) + "\n";
        std::string log;
        const RunResult r = run_SingleFlight(dir, run_Later(script, 16), 2000, &log, {"KRX_MISSION=DUEL.ORF"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const size_t wing = log.find(" ai wingman unit=");
        ASSERT_NE(wing, std::string::npos) << log;
        const std::string wingman = Field(log, wing, "unit=");
        const long attack = run_LogTick(log, " ai attack unit=76 target=1 player\n");
        ASSERT_GT(attack, 0) << log;
        const size_t given = log.find(" wing order " + std::string(order) + " unit=" + wingman + " ");
        ASSERT_NE(given, std::string::npos) << order << log.substr(log.size() > 8000 ? log.size() - 8000 : 0);
        EXPECT_GT(TickAt(log, given), attack);

        const size_t fire = log.find(" ai fire unit=" + wingman + " weapon=6", given);
        ASSERT_NE(fire, std::string::npos) << order << log.substr(given, 8000);
        EXPECT_EQ(log.compare(fire, log.find('\n', fire) - fire, " ai fire unit=" + wingman + " weapon=6"), 0)
            << log.substr(fire, 60);
        const size_t made = log.rfind(" weapon missile serial=", fire);
        ASSERT_NE(made, std::string::npos);
        EXPECT_EQ(TickAt(log, made), TickAt(log, fire));
        const std::string missile = Field(log, made, "serial="), target = Field(log, made, "target=");
        EXPECT_NE(target, "0");
        const size_t aimed = log.rfind(" weapon missile serial=", log.find(" ai fire unit=76 weapon=6 at player\n"));
        ASSERT_NE(aimed, std::string::npos);
        EXPECT_NE(target, Field(log, aimed, "target=")) << "the wingman fired at the player";

        const size_t end = std::min(log.find(" weapon end serial=" + missile + " server\n", fire), log.size());
        const size_t broke = log.find(" ai program unit=76 program=evade", fire);
        const size_t downed = log.find(" ai destroyed object=76 by=" + wingman + " air\n", fire);
        EXPECT_LT(std::min(broke, downed), end) << order << log.substr(fire, 8000);
    }
}

// The same duel flown with a stick and fought with the gun alone (a recorded
// flight): the player lives through the fighter's two missiles and meets it
// head on with the trigger held. The gun's rounds hit it until it goes down
// by his hand; every hit on it is a round of the gun (the server's copy of
// one of his rounds, or his own round that met its copy), he launches no
// missile, and the fighter, which turned and banked as it came, flies and
// fires no more. (Its rounds still in the air bring him down a few ticks
// later; nothing here depends on that.)
TEST(KrxDuelRun, TheGunShootsDownTheHuntingFighter) {
    const std::string dir = run_FreshDataDir("duel_gun");
    ASSERT_FALSE(dir.empty());
    std::ifstream in(test_FixtureDir() + "/run/gun_duel.txt");
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(script.empty());
    std::string log;
    // The kill comes at tick 2235; a full height-report period after it, so
    // that a fighter still flying would show.
    const RunResult r = run_SingleFlight(dir, run_Later(script, 16), 2305, &log, {"KRX_MISSION=DUEL.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_GT(run_LogTick(log, " ai attack unit=76 target=1 player\n"), 0) << log;

    const size_t dead = log.find(" ai destroyed object=76 by=1 air\n");
    ASSERT_NE(dead, std::string::npos) << log.substr(log.size() > 8000 ? log.size() - 8000 : 0);
    EXPECT_EQ(log.find(" weapon send missile"), std::string::npos);
    EXPECT_NE(log.find(" weapon send bullet type=0\n"), std::string::npos);

    // Every hit on the fighter is the player's and one of the gun's rounds:
    // his own round (no serial on his side) that met the fighter's copy, or
    // the server's bullet made from one of his rounds.
    const size_t first = log.find(" weapon hit serial=0 victim=");
    ASSERT_LT(first, dead);
    const std::string fighter = Field(log, first, "victim=");
    int hits = 0;
    for (size_t at = log.find(" ai hit object=76 "); at < dead; at = log.find(" ai hit object=76 ", at + 1)) {
        hits++;
        EXPECT_EQ(Field(log, at, "by="), "1") << log.substr(at, 60);
    }
    for (size_t at = log.find(" weapon hit serial="); at < dead; at = log.find(" weapon hit serial=", at + 1)) {
        if (Field(log, at, "victim=") != fighter) continue;
        const std::string round = Field(log, at, "serial=");
        if (round != "0") {
            EXPECT_NE(log.rfind(" weapon bullet serial=" + round + " server\n", at), std::string::npos) << round;
        }
    }
    EXPECT_GE(hits, 4);
    ExpectTheKillToldAndTheFighterGone(log, dead, dead);
}

// Parked on the runway, the player is found by the hunting fighter's
// missiles. The first leaves his jet damaged where it stands: its jolt does
// not tip the jet over into a crash of his own. The next destroys it, and
// the kill is the fighter's: destroyed by its missile, not crashed.
TEST(KrxDuelRun, AParkedJetIsShotDownByTheFightersMissilesNotCrashed) {
    const std::string dir = run_FreshDataDir("duel_parked");
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir, "", 2450, &log, {"KRX_MISSION=DUEL.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const size_t first = log.find(" player hit serial=");
    ASSERT_NE(first, std::string::npos) << log.substr(log.size() > 8000 ? log.size() - 8000 : 0);
    EXPECT_EQ(Field(log, first, "from="), "76");
    EXPECT_NE(Field(log, first, "hp="), "0") << "the first missile only damages it";
    // He stood on the ground when it hit.
    const size_t before = log.rfind(" player pos ", first);
    ASSERT_NE(before, std::string::npos);
    EXPECT_EQ(Field(log, before, "ground="), "1") << log.substr(before, 200);
    EXPECT_EQ(log.find(" player roll crash"), std::string::npos) << log.substr(first, 2000);
    EXPECT_EQ(log.find(" player crash "), std::string::npos);
    // The fighter's next missile takes him down, and that is how he dies.
    const size_t kill = log.find(" hp=0\n", first);
    ASSERT_NE(kill, std::string::npos) << log.substr(first, 8000);
    const size_t line = log.rfind('\n', kill) + 1;
    EXPECT_EQ(Field(log, line, "from="), "76") << log.substr(line, 200);
    const size_t destroyed = log.find(" player destroyed\n", line);
    ASSERT_NE(destroyed, std::string::npos) << log.substr(line, 2000);
    EXPECT_LE(TickAt(log, destroyed) - TickAt(log, line), 1);
}

// The lines of what happens in a flight: the AI's, the weapons' and the
// player's aircraft's, each with its tick.
std::string HappeningLines(const std::string& log) {
    std::string lines;
    for (size_t at = 0; at < log.size();) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        const size_t tag = line.find(' ');
        for (const char* t : {" ai ", " weapon ", " player ", " plane "})
            if (tag != std::string::npos && line.compare(tag, strlen(t), t) == 0) lines += line + "\n";
        at = end + 1;
    }
    return lines;
}

// What the player looks at and how it is drawn change nothing that happens:
// the missile duel flown in the cockpit, then again with a look through the
// follow, point-of-view and fly-by views as he turns to the fighter, and so
// again drawn by the card, logs the same lines of the fighter, the missiles
// and the hits, tick for tick (the fighter's first missile hits him at
// about 1674, each time with the same damage).
TEST(KrxDuelRun, TheViewAndTheDrawingChangeNothingThatHappens) {
    const std::string looks = "1150 key F3\n1200 key F2\n1250 key F4\n1300 key F1\n";
    struct Flight {
        const char* name;
        bool looks, card;
    };
    std::string first;
    for (const Flight f : {Flight{"duel_same", false, false}, Flight{"duel_looks", true, false},
                           Flight{"duel_card", true, true}}) {
        const std::string dir = run_FreshDataDir(f.name);
        ASSERT_FALSE(dir.empty());
        std::vector<std::string> env = {"KRX_MISSION=DUEL.ORF"};
        if (f.card) env.push_back(kRunCard);
        std::string log;
        const RunResult r =
            run_SingleFlight(dir, run_Later(kMissileDuel + (f.looks ? looks : ""), 16), 1700, &log, env);
        ASSERT_EQ(r.exitCode, 0) << f.name << r.err;
        if (f.looks) EXPECT_NE(log.find(" camera mode=3 "), std::string::npos) << f.name << " never looked out";
        const std::string lines = HappeningLines(log);
        if (first.empty()) {
            first = lines;
            ASSERT_NE(first.find(" player hit serial="), std::string::npos) << first;
            continue;
        }
        // The first line that differs, with the lines before it.
        size_t differ = 0;
        while (differ < first.size() && differ < lines.size() && first[differ] == lines[differ]) differ++;
        if (differ == first.size() && differ == lines.size()) continue;
        const size_t from = first.rfind('\n', differ > 400 ? differ - 400 : 0);
        ADD_FAILURE() << f.name << " went another way from\n"
                      << first.substr(from == std::string::npos ? 0 : from, 600) << "\nagainst\n"
                      << lines.substr(from == std::string::npos ? 0 : from, 600);
    }
}

}  // namespace
