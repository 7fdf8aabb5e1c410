// The game-type rules as players meet them: deaths in a deathmatch by
// every cause, capture-the-flag rounds that end and move on, and the first
// quick mission's range.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "mission_write.h"
#include "run_util.h"

namespace {

// The sample mission with a second launcher beside the SAM site that stands
// in reach of the runway, written into a data folder as "SITES.ORF": one
// missile leaves a player's aircraft damaged, the second shoots it down.
bool TwoLaunchersInReach(const std::string& dir) {
    MkMission m = mkdata_SampleMission();
    uint16_t next = 0;
    const OrfPlaced* site = nullptr;
    for (const OrfPlaced& p : m.placed) {
        if (p.objectNumber >= next) next = (uint16_t)(p.objectNumber + 1);
        if (p.dynamic && p.kind == 1 && p.ai.group == 20 && p.ai.subtype == 2) site = &p;
    }
    if (!site) return false;
    OrfPlaced second = *site;
    second.x += 2u << 23;
    second.ai.member = 2;
    second.objectNumber = second.serial = next;
    m.placed.push_back(second);
    const std::vector<uint8_t> orf = mkdata_MissionBuild(m);
    std::ofstream out(dir + "/SITES.ORF", std::ios::binary);
    out.write(reinterpret_cast<const char*>(orf.data()), (std::streamsize)orf.size());
    const std::string reference = run_ReadAll(dir + "/" + MK_SAMPLE_REFERENCE);
    std::ofstream ref(dir + "/SITES.REF", std::ios::binary);
    ref << reference;
    return out.good() && ref.good() && !reference.empty();
}

// The tick of the first text the player was shown that ends with `end`, or -1.
long TextTick(const std::string& log, const std::string& end) {
    for (size_t at = log.find(" client text "); at != std::string::npos; at = log.find(" client text ", at + 1)) {
        const size_t eol = log.find('\n', at);
        if (eol != std::string::npos && eol >= end.size() && log.compare(eol - end.size(), end.size(), end) == 0)
            return atol(log.c_str() + log.rfind('\n', at) + 1);
    }
    return -1;
}

// A deathmatch with respawns on a map whose SAM site reaches the runway: the
// joiner sits at his spawn point until the site shoots him down. Everyone is
// told, he comes back at his spawn point at once, the server takes him as
// alive again (his record is hit again) and he is told when he may take off.
// The server stays until the kill and the joiner's end; the joiner until he
// may take off again. (How many salvoes the kill takes depends on when he
// comes in: on a loaded machine the first can be gone before he is there.)
TEST(KrxRulesRun, ASiteKillInADeathmatchIsToldAndThePilotFliesAgain) {
    const std::string port = run_FreePort();
    RunPeer hostPeer{"dmsite_host", std::string(kRunJoinerIn) + "0 wait log hp=0\n" + kRunAfterTheJoiner, 12000,
                     {"KRX_LAUNCH=dedicated:" + port, "KRX_MISSION=SITES.ORF"}};
    hostPeer.settings = {"DEATHMATCH_SPIN_DEATHS 1"};
    hostPeer.prepare = TwoLaunchersInReach;
    RunPeer joinPeer{"dmsite_join", "0 wait log You may take off again.\n20 close\n", 12000,
                     {"KRX_LAUNCH=join:127.0.0.1:" + port}};
    joinPeer.prepare = TwoLaunchersInReach;
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    // The second missile shot him down.
    const size_t kill = hostLog.find(" hp=0\n", hostLog.find(" player hit "));
    ASSERT_NE(kill, std::string::npos) << hostLog.substr(0, 4000);
    // Everyone is told: a kill line ends with the victim's name.
    const long told = TextTick(joinLog, " Joiner.");
    EXPECT_GT(told, 0) << joinLog.substr(0, 4000);
    // He is back at his spawn point at once, whole, and says so to the
    // server; five seconds on he may take off again.
    const size_t respawn = joinLog.find(" player respawn ");
    ASSERT_NE(respawn, std::string::npos) << joinLog.substr(0, 4000);
    const long back = run_LogTick(joinLog, " player respawn ");
    EXPECT_LE(std::labs(back - told), 40);
    EXPECT_EQ(run_LogTick(joinLog.substr(respawn), " player reset 0xffff"), back);
    const size_t flying = joinLog.find(" player pos ", respawn);
    ASSERT_NE(flying, std::string::npos);
    EXPECT_NE(joinLog.substr(flying, joinLog.find('\n', flying) - flying).find(" hp=1024"), std::string::npos)
        << joinLog.substr(flying, 200);
    EXPECT_GT(run_LogTick(joinLog, "client text You may take off again."), back);
    // He never left.
    EXPECT_EQ(joinLog.find("has left the game"), std::string::npos);
    EXPECT_EQ(hostLog.find(" slot leave "), hostLog.rfind(" slot leave "));
}

// The victim's own client counts his hit points as the server does: the
// joiner sits at his spawn point on the sites' map with the developer
// readouts up ("page readouts", typed once he flies); the first missile
// leaves him damaged, and his readout's hit points fall from 1024 to what
// the server left him. He leaves 40 ticks after the first hit; the server stays
// until he has gone.
TEST(KrxRulesRun, TheVictimsOwnReadoutShowsHisHitPointsFall) {
    const std::string port = run_FreePort();
    RunPeer hostPeer{"dmhp_host", std::string(kRunJoinerIn) + kRunAfterTheJoiner, 12000,
                     {"KRX_LAUNCH=dedicated:" + port, "KRX_MISSION=SITES.ORF"}};
    hostPeer.settings = {"DEATHMATCH_SPIN_DEATHS 1"};
    hostPeer.prepare = TwoLaunchersInReach;
    const std::string dump = run_DataDirName("dmhp_join") + "/frames";
    RunPeer joinPeer{"dmhp_join",
                     std::string(kRunJoinerFlies) + "0 wait log client frame=256\n" + run_Say(10, "page readouts") +
                         "0 wait log client been hit\n40 close\n",
                     12000,
                     {"KRX_LAUNCH=join:127.0.0.1:" + port, "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1"}};
    joinPeer.prepare = TwoLaunchersInReach;
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    // What the server left him after each hit. A hit that lands while his
    // client still loads is not told to it: the first hit his client is
    // told of carries one of these counts.
    std::set<long> counts;
    for (size_t at = hostLog.find(" player hit "); at != std::string::npos; at = hostLog.find(" player hit ", at + 1))
        counts.insert(atol(hostLog.c_str() + hostLog.find(" hp=", at) + 4));
    ASSERT_FALSE(counts.empty()) << hostLog.substr(0, 4000);
    // The readouts' hit-point line (the fifth, at y 74) in red ink: the page
    // is up.
    auto red = [](RunRgb c) { return c.r > 200 && c.g < 80 && c.b < 80; };
    auto pageUp = [&red](const _EIMAGE2* img) { return img && run_Count(img, 10, 74, 200, 90, red) > 20; };
    auto tickOf = [&joinLog](size_t at) { return atol(joinLog.c_str() + joinLog.rfind('\n', at) + 1); };
    // The hit taken is the first he is told of with the page up: on a slow
    // machine an earlier salvo may find him before he has typed it.
    size_t told = std::string::npos;
    _EIMAGE2* before = nullptr;
    for (size_t at = joinLog.find(" client been hit "); at != std::string::npos && !before;
         at = joinLog.find(" client been hit ", at + 1)) {
        _EIMAGE2* img = run_LoadFrameBefore(dump, tickOf(at) - 1);
        if (pageUp(img)) {
            told = at;
            before = img;
        } else if (img) {
            img_Free(img);
        }
    }
    ASSERT_NE(told, std::string::npos) << joinLog.substr(0, 4000);
    // His own client took it: the hit points fell from whole to the server's count.
    const long left = atol(joinLog.c_str() + joinLog.find(" hp=", told) + 4);
    EXPECT_LT(left, 1024) << joinLog.substr(told, 200);
    EXPECT_TRUE(counts.count(left)) << joinLog.substr(told, 200) << hostLog.substr(hostLog.find(" player hit "), 600);
    // The line reads otherwise just after the hit than before it, the page
    // still up. The second missile may follow within a few ticks, fewer of
    // his the slower his machine runs: its kill brings him back whole, so
    // the frame taken is one before he is next told of a hit or comes back.
    const long hit = tickOf(told);
    long shown = hit + 2;
    for (const char* next : {" client been hit ", " player respawn "}) {
        const long at = run_LogTick(joinLog.substr(told + 1), next);
        if (at > 0) shown = std::min(shown, at - 1);
    }
    _EIMAGE2* after = run_LoadFrameBefore(dump, shown);
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(pageUp(after));
    const int32_t line[4] = {10, 74, 190, 16};
    EXPECT_GT(run_Differ(before, after, line), 10);
    img_Free(before);
    img_Free(after);
}

// A capture-the-flag game on a dedicated server: "end game" on its console
// ends the round; after the round's pause the server and the joiner go on to
// the next capture-the-flag map and fly there. The command goes once the
// joiner is in; the server stays on until his slot has gone active on the
// next map and he has gone, and he leaves once he flies there.
TEST(KrxRulesRun, ACaptureTheFlagRoundEndsAndTheGameMovesToTheNextMap) {
    const std::string port = run_FreePort();
    RunPeer hostPeer{"ctfend_host",
                     std::string(kRunJoinerIn) + "0 key F3\n" + run_TypeLine(2, "end game") + "4 key RETURN\n" +
                         "0 wait log server reload\n" + kRunJoinerIn + kRunAfterTheJoiner,
                     8000, {"KRX_LAUNCH=dedicated:" + port, "KRX_MISSION=QJCTF01.ORF"}};
    hostPeer.settings = {"HOST_GAME_TYPE 1"};
    RunPeer joinPeer{"ctfend_join", "0 wait log client startup number=2\n0 wait log player pos\n20 close\n", 8000,
                     {"KRX_LAUNCH=join:127.0.0.1:" + port}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    ASSERT_GT(run_LogTick(hostLog, " slot active 0"), 0) << hostLog.substr(0, 4000);
    ASSERT_GT(run_LogTick(joinLog, " client level QJCTF01.ORF"), 0) << joinLog.substr(0, 4000);
    // The round ends at the command, the joiner is shown its result page.
    const long over = run_LogTick(hostLog, " rules ctf over winner=");
    EXPECT_GE(over, run_WaitEnd(hostPeer.result.err, "log \"slot active 0\"") + 4) << hostLog.substr(0, 4000);
    const size_t result = joinLog.find(" client game over result=");
    ASSERT_NE(result, std::string::npos) << joinLog.substr(0, 4000);
    EXPECT_NE(joinLog.find(" screen=10\n", result), std::string::npos);
    // Fifteen seconds on, the next capture-the-flag map: the server loads it,
    // the joiner's slot goes active there and he flies on it.
    const size_t reload = hostLog.find(" server reload QJCTF");
    ASSERT_NE(reload, std::string::npos) << hostLog.substr(0, 4000);
    const long reloaded = atol(hostLog.c_str() + hostLog.rfind('\n', reload) + 1);
    EXPECT_EQ(reloaded, over + 600);
    const std::string next = hostLog.substr(reload + 15, hostLog.find('\n', reload) - reload - 15);
    EXPECT_NE(next, "QJCTF01.ORF");
    EXPECT_GT(run_LogTick(hostLog.substr(reload), " slot active 0"), 0) << hostLog.substr(reload, 2000);
    const size_t level = joinLog.find(" client level " + next);
    ASSERT_NE(level, std::string::npos) << next << "\n" << joinLog.substr(result, 4000);
    EXPECT_NE(joinLog.find(" client startup number=2 ", level), std::string::npos);
    EXPECT_NE(joinLog.find(" player placed ", level), std::string::npos);
}

// Capture the flag as players win it: each team has its flag at an end of
// the runway, team B's on the take-off line of the host's start. The host
// (team A, the first slot) takes the second squadron, whose aircraft carry
// bombs, takes off once the joiner (team B) flies, and bombs team B's flag
// in the climb: team B has no flag left and team A wins the round;
// the joiner is shown the result page. He leaves 40 ticks after it shows;
// the host stays until he has gone.
TEST(KrxRulesRun, ATeamWinsACaptureTheFlagRoundByTheOthersFlag) {
    const std::string port = run_FreePort();
    const std::string squadron = run_TypeLine(40, "2") + run_TypeLine(120, "2");
    const std::string bombing = run_WaitFile(run_DataDirName("ctfwin_join") + "/sim.log", "client startup number=") +
                                kRunBombTheTakeOffLine;
    RunPeer hostPeer{"ctfwin_host", squadron + bombing + kRunAfterTheJoiner, 8000,
                     {"KRX_LAUNCH=host:" + port, "KRX_MISSION=QJCTF01.ORF"}};
    hostPeer.settings = {"HOST_GAME_TYPE 1"};
    const std::string dump = run_DataDirName("ctfwin_join") + "/frames";
    RunPeer joinPeer{"ctfwin_join", std::string(kRunJoinerFlies) + "0 wait log client game over\n40 close\n", 8000,
                     {"KRX_LAUNCH=join:127.0.0.1:" + port, "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1"}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    // The bomb took team B's one flag, and with it the round.
    EXPECT_NE(hostLog.find(" weapon send bomb "), std::string::npos) << hostLog.substr(0, 4000);
    const long lost = run_LogTick(hostLog, " rules ctf flag lost team=1 left=0");
    ASSERT_GT(lost, 0) << hostLog.substr(hostLog.size() > 6000 ? hostLog.size() - 6000 : 0);
    EXPECT_EQ(run_LogTick(hostLog, " rules ctf over winner=0"), lost);
    EXPECT_EQ(hostLog.find(" rules ctf flag lost team=0"), std::string::npos);
    // The joiner's result page: the winning team's name in the box, in red
    // for a player of the team that lost.
    const long over = run_WaitEnd(joinPeer.result.err, "log \"client game over\"");
    ASSERT_GT(over, 0) << joinPeer.result.err << joinLog.substr(0, 3000);
    EXPECT_NE(joinLog.find(" screen=10\n"), std::string::npos) << joinLog.substr(0, 3000);
    _EIMAGE2* page = run_LoadFrameBefore(dump, over + 30, 30);
    ASSERT_NE(page, nullptr);
    EXPECT_GT(run_Count(page, 110, 290, 530, 330, [](RunRgb c) { return c.r > 180 && c.g < 100 && c.b < 100; }), 200);
    img_Free(page);
}

// The first quick mission, "Range Practice", is where a newcomer learns: he
// may sit on the runway for a minute before he takes off and nothing shoots
// at him; the range's SAM site stands further out.
TEST(KrxRulesRun, ANewcomerSitsOnTheRangesRunwayForAMinuteUnharmed) {
    const std::string dir = run_FreshDataDir("range_sit");
    ASSERT_FALSE(dir.empty());
    std::string log;
    const RunResult r = run_SingleFlight(dir, "", 2700, &log, {"KRX_MISSION=F29M1.ORF"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const long start = run_LogTick(log, "server start mode=single");
    ASSERT_GT(start, 0) << log.substr(0, 2000);
    // Still flying a minute after the start, with his hit points whole.
    const size_t last = log.rfind(" player pos ");
    ASSERT_NE(last, std::string::npos) << log.substr(0, 2000);
    EXPECT_GE(atol(log.c_str() + log.rfind('\n', last) + 1), start + 2400) << log.substr(last, 200);
    const size_t hit = log.find(" player hit ");
    EXPECT_EQ(hit, std::string::npos) << (hit == std::string::npos ? "" : log.substr(hit, 400));
    EXPECT_EQ(log.find(" player destroyed"), std::string::npos);
    EXPECT_EQ(log.find("FAILED"), std::string::npos);
}

}  // namespace
