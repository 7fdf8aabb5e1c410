// Two copies of the program meet through the front end: one hosts a
// deathmatch from the host screen over TCP/IP, the other types the
// address on the multiplayer screen, searches, finds the session on its
// first session button and joins it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>
#include <sstream>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "menu/golden_compare.h"
#include "run_util.h"

namespace {

// A left click at (x, y): down, and up four ticks later.
std::string Click(int tick, int x, int y) {
    return std::to_string(tick) + " lbutton down " + std::to_string(x) + " " + std::to_string(y) + "\n" +
           std::to_string(tick + 4) + " lbutton up " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// Typed text: key down, its character and key up for each letter.
std::string Type(int tick, const std::string& text) {
    std::string out;
    for (char c : text) {
        std::string vk = c == '.' ? "0xBE" : c == ':' ? "0xBA" : std::string(1, c);
        std::string t = std::to_string(tick);
        out += t + " keydown " + vk + "\n" + t + " char " + std::to_string((int)(unsigned char)c) + "\n" + t +
               " keyup " + vk + "\n";
        tick += 2;
    }
    return out;
}

// The main screen's Multiplayer button; on the multiplayer screen the
// connection type's right arrow, the address button, Search, Join and Host.
constexpr int kMultiX = 320, kMultiY = 222;
constexpr int kTypeRightX = 612, kTypeRightY = 78;
constexpr int kAddressX = 530, kAddressY = 230;
constexpr int kSearchX = 120, kSearchY = 330;
constexpr int kJoinX = 330, kJoinY = 330;
constexpr int kHostX = 530, kHostY = 440;

TEST(KrxMultiRun, HostScreenAndMultiplayerScreenMeetOnLoopback) {
    // Both start on the online service (the settings' default): two steps
    // right give TCP/IP. The host's Return is the screen's accept key. Each
    // side acts when the screen it clicks on is shown: the program's start-up
    // and the menus' pace on the wall clock vary with the machine's load.
    const std::string hostSim = run_DataDirName("multi_host") + "/sim.log";
    std::string hostScript = "0 wait screen WndMain\n" + Click(10, kMultiX, kMultiY) + "0 wait screen WndMulti\n" +
                             Click(20, kTypeRightX, kTypeRightY) + Click(70, kTypeRightX, kTypeRightY) +
                             Click(120, kHostX, kHostY) + "0 wait screen WndHost\n20 key RETURN\n" +
                             kRunAfterTheJoiner;
    // The joiner searches once the host's server runs; the first enumeration
    // goes out 80 frames into the search and its answer is read with the
    // next one: Join once the session is on its button.
    std::string joinScript = "0 wait screen WndMain\n" + Click(10, kMultiX, kMultiY) + "0 wait screen WndMulti\n" +
                             Click(20, kTypeRightX, kTypeRightY) + Click(70, kTypeRightX, kTypeRightY) +
                             Click(120, kAddressX, kAddressY) + Type(170, "127.0.0.1") +
                             run_WaitFile(hostSim, "server start mode=host") + Click(10, kSearchX, kSearchY) +
                             "0 wait log menu sessions 1\n" + Click(10, kJoinX, kJoinY) +
                             "0 wait log client startup number=\n100 close\n";
    // Tick limits only bound a run that goes wrong.
    RunPeer hostPeer{"multi_host", hostScript, 6000, {}};
    const std::string joinDump = run_DataDirName("multi_join") + "/frames";
    RunPeer joinPeer{"multi_join", joinScript, 6000, {"KRX_FRAMEDUMP=" + joinDump, "KRX_FRAMEDUMP_TICKS=1"}};
    const RunGamePortLock port;
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    const RunResult &host = hostPeer.result, &joiner = joinPeer.result;
    EXPECT_EQ(host.exitCode, 0) << host.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    // The host plays through the local bridge; its server took the joiner
    // as its second player.
    EXPECT_NE(hostLog.find("client start mode=bridge"), std::string::npos) << hostLog;
    EXPECT_NE(hostLog.find(" slot join 1 net=2 players=2"), std::string::npos) << hostLog;
    // The joiner passed the loading screen into the flight as a client only,
    // loaded the level the host named in its start-up record and flew.
    size_t remote = joinLog.find("client start mode=remote");
    ASSERT_NE(remote, std::string::npos) << joiner.err;
    EXPECT_NE(joinLog.find(" client startup number=", remote), std::string::npos) << joiner.err << joinLog;
    EXPECT_EQ(joiner.err.find("depth_Init"), std::string::npos) << joiner.err;
    EXPECT_EQ(joiner.exitCode, 0) << joiner.err;
    // The session found shows its name on the first session button.
    run_ExpectSessionListed(joiner.err, joinDump);
}

// One process flies a single-player mission through the menus, bombs a
// radar site on its take-off line, leaves the flight, goes back to the main
// screen and joins a host's game on the multiplayer screen: the site's loss
// cleared it from the single flight's radar list, and the joined game (whose
// level holds the same site) starts and flies on without anything of the
// single flight in its way. The game is capture the flag: the host picks the
// second squadron, whose aircraft carry bombs, and once the joiner is in he
// takes off and bombs the site in the joined game; the joiner's client
// strikes it off its own radar list and flies on.
TEST(KrxMultiRun, ASinglePlayerFlightThenAJoinedGameInOneProcess) {
    const std::string port = run_FreePort();
    // The flight: the take-off roll, the rotation, a bomb just off the
    // ground (the quick mission's aircraft, without the inner tanks, is off
    // it sooner); then Escape, Y and 2 back to the briefing, and Escape
    // twice to the main screen.
    const std::string flight = "100 key BACK\n580 keydown DOWN\n640 keyup DOWN\n550 key 5\n618 key SPACE\n" +
                               run_LeaveFlight(900) + "1150 key ESCAPE\n1300 key ESCAPE\n";
    // Back on the main screen: the multiplayer screen's road, Join once the
    // search has put the host's session on its button; he leaves once the
    // host's bomb has taken the site in the joined game and he has flown on.
    const std::string join = "0 wait screen WndMain\n" + Click(10, kMultiX, kMultiY) + "0 wait screen WndMulti\n" +
                             Click(20, kTypeRightX, kTypeRightY) + Click(70, kTypeRightX, kTypeRightY) +
                             Click(120, kAddressX, kAddressY) + Type(170, "127.0.0.1:" + port) +
                             Click(250, kSearchX, kSearchY) + "0 wait log menu sessions 1\n" +
                             Click(10, kJoinX, kJoinY) + "0 wait log client radar gone\n0 wait log player pos\n" +
                             "20 close\n";
    // The squadron's choice (the page shows at the start of a capture-the-flag
    // game; a second '2' once it has gone only selects the cannon), then the
    // bombing run once the joiner flies.
    const std::string squadron = run_TypeLine(40, "2") + run_TypeLine(120, "2");
    const std::string bombing = run_WaitFile(run_DataDirName("single_then_join") + "/sim.log", "client start mode=remote") +
                                kRunBombTheTakeOffLine;
    RunPeer hostPeer{"single_then_host", squadron + bombing + kRunAfterTheJoiner, 8000,
                     {"KRX_LAUNCH=host:" + port, "KRX_MISSION=RADAR.ORF"}};
    hostPeer.settings = {"HOST_GAME_TYPE 1"};
    RunPeer joinPeer{"single_then_join", flight + join, 8000, {"KRX_LAUNCH=single", "KRX_MISSION=RADAR.ORF"}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    // The bomb took the site: its loss reached the flight's own client,
    // which struck it off the radar list.
    // (Dropped in the rotation, the bomb leaves with the aircraft's motion
    // and bursts on the site past the runway's end.)
    const long gone = run_LogTick(joinLog, " client radar gone ");
    ASSERT_GT(gone, 618) << joinLog;
    EXPECT_LT(gone, 900) << joinLog;
    // The same process then joined as a client only and flies the host's
    // level: its start-up record came, its player was placed and its frames
    // run on.
    const size_t remote = joinLog.find("client start mode=remote");
    ASSERT_NE(remote, std::string::npos) << joinPeer.result.err << joinLog.substr(joinLog.size() > 4000 ? joinLog.size() - 4000 : 0);
    EXPECT_NE(joinLog.find(" client startup number=", remote), std::string::npos) << joinLog.substr(remote);
    EXPECT_NE(joinLog.find(" player placed ", remote), std::string::npos) << joinLog.substr(remote);
    EXPECT_NE(joinLog.find(" client frame=256 ", remote), std::string::npos) << joinLog.substr(remote);
    // The host's bomb took the site in the joined game: the joiner's client
    // struck it off the radar list of that level and flew on.
    EXPECT_NE(hostLog.find(" weapon send bomb type=30 "), std::string::npos) << hostLog;
    const size_t joinedGone = joinLog.find(" client radar gone ", remote);
    ASSERT_NE(joinedGone, std::string::npos) << joinLog.substr(remote);
    const long goneInGame = atol(joinLog.c_str() + joinLog.rfind('\n', joinedGone) + 1);
    EXPECT_GT(goneInGame, run_LogTick(joinLog.substr(remote), " client startup number=")) << joinLog.substr(remote);
    const size_t after = joinLog.find(" player pos ", joinedGone);
    ASSERT_NE(after, std::string::npos) << joinLog.substr(joinedGone);
    EXPECT_GE(atol(joinLog.c_str() + joinLog.rfind('\n', after) + 1), goneInGame) << joinLog.substr(joinedGone);
    EXPECT_NE(hostLog.find(" slot active "), std::string::npos) << hostLog;
    EXPECT_EQ(hostLog.find(" slot leave "), hostLog.rfind(" slot leave ")) << hostLog;
}

}  // namespace

namespace {

// Lines of the log holding `what`.
int Count(const std::string& log, const std::string& what) {
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
    return n;
}

// The third number after `what` on the first log line after `from` that
// holds it (a position's z), or -1.
long long ZAfter(const std::string& log, size_t from, const std::string& what) {
    const size_t at = log.find(what, from);
    if (at == std::string::npos) return -1;
    char* p = const_cast<char*>(log.c_str()) + at + what.size();
    strtoll(p, &p, 10);
    strtoll(p, &p, 10);
    return strtoll(p, nullptr, 10);
}

// In a deathmatch with respawns a host that plays takes off, then pushes
// the nose down into the ground; the joiner does the same a little later.
// Every player is told of each crash once, the game goes on without the
// server's record of a wreck crashing again, and each pilot takes off again
// in his own aircraft from his own start: the joiner's is not moved onto
// the host's.
// The joiner's keys count from his flight's start (the push over from the
// climb takes about 320 ticks to reach the ground). He leaves 60 ticks after
// the server's line about his crash has come (which comes after his respawn,
// a tick after the crash; his position is logged every 40 ticks) and the
// host's log holds the host's crash (on a loaded machine the host's clock
// falls behind the joiner's, and the joiner can come down first), and the
// host stays on until he has gone.
TEST(KrxMultiRun, ACrashIsToldOnceAndThePilotRespawnsInHisOwnAircraft) {
    std::string port = run_FreePort();
    RunPeer hostPeer{"crash_host", std::string(kRunClimbOut) + "1150 keydown UP\n" + kRunAfterTheJoiner, 8000,
                     {"KRX_LAUNCH=host:" + port}};
    hostPeer.settings = {"DEATHMATCH_SPIN_DEATHS 1"};
    RunPeer joinPeer{"crash_join",
                     std::string(kRunJoinerFlies) + kRunClimbOut + "1200 keydown UP\n" +
                         "0 wait log client text Joiner\n" +
                         run_WaitFile(run_DataDirName("crash_host") + "/sim.log", "player crash") + "60 close\n",
                     8000, {"KRX_LAUNCH=join:127.0.0.1:" + port}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    ASSERT_GT(run_WaitEnd(joinPeer.result.err, kRunJoinerFlown), 0) << joinPeer.result.err;
    ASSERT_EQ(Count(hostLog, " player crash "), 1) << hostLog;
    ASSERT_EQ(Count(joinLog, " player crash "), 1) << joinLog;
    for (const std::string* log : {&hostLog, &joinLog}) {
        for (const char* who : {"KRX Player", "Joiner"}) EXPECT_EQ(run_CrashLines(*log, who), 1) << who << "\n" << *log;
        // Each crash on land leaves one wreck where it happened, made by the
        // crashing pilot's own client.
        EXPECT_EQ(Count(*log, " fx wreck "), 1) << *log;
        EXPECT_EQ(run_LogTick(*log, " fx wreck "), run_LogTick(*log, " player crash land\n")) << *log;
    }
    // Each respawns at his own start, the joiner beside the host, and flies
    // on from there.
    const long long hostStart = ZAfter(hostLog, 0, " player placed ");
    const long long joinStart = ZAfter(joinLog, 0, " player placed ");
    ASSERT_GT(joinStart, hostStart + (1 << 19)) << joinLog;
    const size_t hostCrash = hostLog.find(" player crash "), joinCrash = joinLog.find(" player crash ");
    EXPECT_EQ(ZAfter(hostLog, hostCrash, " player respawn "), hostStart) << hostLog.substr(hostCrash);
    EXPECT_EQ(ZAfter(joinLog, joinCrash, " player respawn "), joinStart) << joinLog.substr(joinCrash);
    const size_t respawn = joinLog.find(" player respawn ", joinCrash);
    ASSERT_NE(respawn, std::string::npos) << joinLog.substr(joinCrash);
    const long long flying = ZAfter(joinLog, respawn, " player pos ");
    EXPECT_LT(std::llabs(flying - joinStart), 1 << 18) << joinLog.substr(respawn);
}

}  // namespace

namespace {

// The tick of the first log line after `from` holding `what`, or -1.
long TickAfter(const std::string& log, size_t from, const std::string& what) {
    const size_t at = log.find(what, from);
    if (at == std::string::npos) return -1;
    return atol(log.c_str() + log.rfind('\n', at) + 1);
}

// A deathmatch of one kill a round and one round a map: the joiner takes
// off first, the host follows him up, locks him with the AIM120 and shoots
// him down. The kill is told to both players; the round ends, and after its
// pause the host's server and his own client and the joiner all go on to
// the next map and fly there.
// The server's record of a player's aircraft takes its hit radius from the
// PAK it wears, "paper.pak", which the sample data makes half a foot across:
// a missile seldom comes that close. The host's copy of the data gives it an
// aircraft's size (the first size value of its header, at +48 of the member
// in KRX.PFF), as large as the AI's aircraft.
bool PlayerRecordsOfAircraftSize(const std::string& dir) {
    std::fstream f(dir + "/KRX.PFF", std::ios::in | std::ios::out | std::ios::binary);
    std::vector<uint8_t> pff((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        return at + 4 <= pff.size() ? (uint32_t)pff[at] | pff[at + 1] << 8 | pff[at + 2] << 16 | (uint32_t)pff[at + 3] << 24
                                    : 0u;
    };
    const uint32_t count = u32(8), directory = u32(16);
    for (uint32_t i = 0; i < count; i++) {
        const size_t entry = directory + (size_t)i * 32;
        if (entry + 32 > pff.size() || strncmp((const char*)&pff[entry + 16], "paper.pak", 16) != 0) continue;
        if (pff[entry + 2] != 0) return false;  // scrambled
        const uint32_t size = 0x18000, at = u32(entry + 4) + 48;
        if (at + 4 > pff.size()) return false;
        f.clear();
        f.seekp(at);
        const char bytes[4] = {(char)size, (char)(size >> 8), (char)(size >> 16), (char)(size >> 24)};
        f.write(bytes, 4);
        return (bool)f;
    }
    return false;
}

// The host's keys that shoot the joiner (the run `joiner`) down: he rolls
// once the joiner has flown 512 frames, takes the AIM120 and the shoot list
// up and level, fires each of its two rounds once the radar has locked the
// joiner, then the AIM9Ms at fixed ticks.
std::string ShootDown(const std::string& joiner) {
    const std::string shot = "0 keydown SPACE\n10 keyup SPACE\n";
    return run_WaitFile(run_DataDirName(joiner) + "/sim.log", "client frame=512") + run_Later(kRunClimbOut, -100) +
           "900 key 3\n960 key 0xDE\n960 wait log weapon lock 2\n" + shot + "10 wait log weapon lock 2\n" + shot +
           "40 key 3\n60 key 0xDE\n100 keydown SPACE\n110 keyup SPACE\n"
           "160 keydown SPACE\n170 keyup SPACE\n220 keydown SPACE\n230 keyup SPACE\n"
           "280 keydown SPACE\n290 keyup SPACE\n";
}

// The row of the cockpit panel's rim in column x of a 640x480 cockpit view:
// a grey line a few rows thick between the panel's dark rows (the first such
// row from the middle of the screen down), or -1.
int32_t PanelRimRow(const _EIMAGE2* img, int32_t x) {
    auto sum = [&](int32_t y) {
        const RunRgb c = run_Rgb(img, x, y);
        return c.r + c.g + c.b;
    };
    for (int32_t y = 240; y < 470; y++)
        if (sum(y) >= 150 && sum(y) <= 260 && sum(y - 3) < 130 && sum(y + 3) < 130) return y;
    return -1;
}

// The number of characters of the last word of a line of the readout's red
// text whose top row is y in a 640x480 frame: its digits are 6 pixels wide
// with a blank column between them, and the words stand further apart.
int32_t LastRedWordLength(const _EIMAGE2* img, int32_t y) {
    auto red = [&](int32_t x) {
        for (int32_t row = y; row < y + 8; row++)
            if (run_PixelAt(img, x, row) == 0xFF0000u) return true;
        return false;
    };
    int32_t end = 470;
    while (end > 0 && !red(end)) end--;
    int32_t start = end;
    while (start > 1 && (red(start - 1) || red(start - 2))) start--;
    return (end - start + 2) / 7;
}

TEST(KrxMultiRun, AKillEndsTheRoundAndEveryoneFliesTheNextMap) {
    std::string port = run_FreePort();
    const std::vector<std::string> rules = {"DEATHMATCH_KILLS_PER_ROUND 1", "DEATHMATCH_ROUNDS_PER_CHANGE 1"};
    // Two processes on a busy machine keep no common pace, so the host's
    // keys follow what the joiner and his own weapons show: he rolls once
    // the joiner has flown 512 frames (the joiner rolled from about frame
    // 200), takes the AIM120 and the shoot list up and level, and fires
    // each of its two rounds once the radar has locked the joiner (the lock
    // comes back some 40 ticks after a shot). The AIM9Ms follow at fixed
    // ticks: by then the joiner may be down and no lock would come. Each side
    // flies on until it has flown 256 frames of the next map; the host stays
    // on until the joiner has gone.
    // On the next map the host shows the net statistics page.
    const std::string fly = "0 wait log client startup number=2\n0 wait log client frame=256\n";
    const std::string hostDump = run_DataDirName("kill_host") + "/frames";
    RunPeer hostPeer{"kill_host",
                     ShootDown("kill_join") + fly + run_Say(0, "page net") + "0 wait log client frame=512\n" +
                         kRunAfterTheJoiner,
                     8000,
                     {"KRX_LAUNCH=host:" + port, "KRX_MISSION=QJDM01.ORF", "KRX_FRAMEDUMP=" + hostDump,
                      "KRX_FRAMEDUMP_TICKS=1", "KRX_FRAMEDUMP_EVERY=20"}};
    hostPeer.settings = rules;
    hostPeer.prepare = PlayerRecordsOfAircraftSize;
    // The joiner's frames every 20 ticks: his cockpit before the hits and
    // after his death.
    const std::string joinDump = run_DataDirName("kill_join") + "/frames";
    RunPeer joinPeer{"kill_join", kRunJoinerFlies + run_Later(kRunClimbOut, 100) + fly + "20 close\n", 8000,
                     {"KRX_LAUNCH=join:127.0.0.1:" + port, "KRX_FRAMEDUMP=" + joinDump, "KRX_FRAMEDUMP_TICKS=1",
                      "KRX_FRAMEDUMP_EVERY=20"}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    // The host's missile took the joiner down: the round is over on its
    // first kill, and both players read who shot down whom.
    const long fires = run_WaitEnd(hostPeer.result.err, "log \"weapon lock 2\"");
    ASSERT_GT(fires, 0) << hostPeer.result.err;
    const long over = run_LogTick(hostLog, " rules dm over slot=0 score=1");
    ASSERT_GT(over, fires) << hostPeer.result.err << hostLog;
    for (const std::string* log : {&hostLog, &joinLog}) {
        // The kill line is one of several wordings; each names the shooter
        // first and the victim after him.
        bool told = false;
        std::istringstream lines(*log);
        for (std::string line; std::getline(lines, line);)
            told = told || (line.find(" client text KRX Player ") != std::string::npos &&
                            line.find(" Joiner") != std::string::npos);
        EXPECT_TRUE(told) << *log;
    }
    // Shot down in the air, the joiner's pilot climbs away while his view
    // stays in the cockpit over the round's pause: the panel is drawn where
    // it was in flight, its rim on the same row at both edges of the screen
    // (not tilted and slid up the screen with its lower gauges cut off).
    const long hit = run_LogTick(joinLog, " client been hit ");
    const long gameOver = run_LogTick(joinLog, " client game over ");
    ASSERT_GT(hit, 0) << joinLog;
    ASSERT_GE(gameOver, hit) << joinLog;
    _EIMAGE2* flying = run_LoadFrameBefore(joinDump, hit - 1, 40);
    _EIMAGE2* dead = run_LoadFrameBefore(joinDump, gameOver + 200, 40);
    ASSERT_NE(flying, nullptr);
    ASSERT_NE(dead, nullptr);
    for (int32_t x : {5, 634}) {
        const int32_t rim = PanelRimRow(flying, x);
        EXPECT_GT(rim, 240) << x;
        EXPECT_EQ(PanelRimRow(dead, x), rim) << x;
    }
    img_Free(flying);
    img_Free(dead);
    // After the round's pause the server loads the next map; the host's own
    // client and the joiner load it from their start-up records and fly on.
    const size_t reload = hostLog.find(" server reload ");
    ASSERT_NE(reload, std::string::npos) << hostLog;
    EXPECT_GE(TickAfter(hostLog, reload - 8, " server reload "), over + 600);
    const std::string map = hostLog.substr(reload + 15, hostLog.find('\n', reload) - reload - 15);
    EXPECT_NE(map, "QJDM01.ORF");
    for (const std::string* log : {&hostLog, &joinLog}) {
        const size_t level = log->find(" client level " + map);
        ASSERT_NE(level, std::string::npos) << *log;
        EXPECT_NE(log->find(" client startup number=2 ", level), std::string::npos) << *log;
        EXPECT_NE(log->find(" client frame=256 ", level), std::string::npos) << *log;
    }
    EXPECT_LT(joinLog.find(" next\n"), joinLog.find(" client level " + map)) << joinLog;
    // The host's own client has the static objects the server made for the
    // new map: his net page's "static = N" (the last word of its first red
    // line) has as many digits as the count the server's level made.
    const size_t made = hostLog.find(" level statics=", reload);
    ASSERT_NE(made, std::string::npos) << hostLog.substr(reload);
    const std::string statics = std::to_string(atol(hostLog.c_str() + made + 15));
    ASSERT_GE(statics.size(), 2u) << "a map of fewer than ten statics would not tell them from none";
    const long paged = run_WaitEnd(hostPeer.result.err, "log \"client frame=512\"");
    ASSERT_GT(paged, 0) << hostPeer.result.err;
    _EIMAGE2* page = run_LoadFrameBefore(hostDump, paged, 100);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LastRedWordLength(page, 178), (int32_t)statics.size()) << "static = " << statics;
    img_Free(page);
}

// A deathmatch with respawns, five kills a round: the host shoots the joiner
// down as above. The joiner is back at his spawn point at once, but his
// record on the server takes no hit for the respawn wait of five seconds
// (200 ticks), after which he is told he may take off again. He leaves once
// told; the host stays on until he has gone.
TEST(KrxMultiRun, AShotDownPlayerCannotBeHitForTheRespawnWait) {
    std::string port = run_FreePort();
    RunPeer hostPeer{"respawn_host", ShootDown("respawn_join") + kRunAfterTheJoiner,
                     8000,
                     {"KRX_LAUNCH=host:" + port, "KRX_MISSION=QJDM01.ORF"}};
    hostPeer.settings = {"DEATHMATCH_KILLS_PER_ROUND 5", "DEATHMATCH_SPIN_DEATHS 1"};
    hostPeer.prepare = PlayerRecordsOfAircraftSize;
    RunPeer joinPeer{"respawn_join",
                     kRunJoinerFlies + run_Later(kRunClimbOut, 100) +
                         "0 wait log client text You may take off again.\n20 close\n",
                     8000, {"KRX_LAUNCH=join:127.0.0.1:" + port}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    // The kill on the server, and the joiner's aircraft it was.
    const size_t kill = hostLog.find(" hp=0\n", hostLog.find(" player hit "));
    ASSERT_NE(kill, std::string::npos) << hostLog.substr(0, 4000);
    const size_t line = hostLog.rfind('\n', kill) + 1;
    const long killed = atol(hostLog.c_str() + line);
    const size_t serialAt = hostLog.find(" serial=", line);
    const std::string serial = hostLog.substr(serialAt, hostLog.find(' ', serialAt + 1) - serialAt);
    // No hit on his record for the respawn wait.
    for (size_t at = hostLog.find(" player hit" + serial + " ", kill); at != std::string::npos;
         at = hostLog.find(" player hit" + serial + " ", at + 1))
        EXPECT_GE(atol(hostLog.c_str() + hostLog.rfind('\n', at) + 1), killed + 200) << hostLog.substr(line, 3000);
    // He came back at once and was told to go 200 ticks on.
    const long back = run_LogTick(joinLog, " player respawn ");
    ASSERT_GT(back, 0) << joinLog.substr(0, 4000);
    const long go = run_LogTick(joinLog, " client text You may take off again.");
    EXPECT_GE(go, back + 180) << joinLog.substr(0, 4000);
}

}  // namespace

namespace {

// ---- The host screen as a player sees it ----

int32_t Light(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return run_Count(img, x0, y0, x1, y1, [](RunRgb c) { return c.r + c.g + c.b > 500; });
}
int32_t Amber(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return run_Count(img, x0, y0, x1, y1, [](RunRgb c) { return c.r > 150 && c.g > 120 && c.b < 130; });
}

// The light pixels of the arrow's first and last inked columns: an arrow
// pointing left is narrow on its left side.
bool PointsLeft(const _EIMAGE2* img, int32_t x, int32_t y) {
    std::vector<int32_t> cols;
    for (int32_t cx = x + 2; cx < x + 14; cx++)
        if (int32_t n = Light(img, cx, y + 2, cx + 1, y + 14)) cols.push_back(n);
    return cols.size() > 2 && cols.front() < cols.back();
}

TEST(KrxMultiRun, HostScreenKeepsItsButtonsCaptionsAndRowArrows) {
    std::string dump;
    const std::string dir = run_FreshDataDir("host_screen", &dump);
    ASSERT_FALSE(dir.empty());
    // Multiplayer, its connection type one step on (the pointer aside while
    // it is taken), Host (deathmatch); row 1 one step left, row 2 one step
    // right; the game type's right arrow (capture the flag).
    const std::string script = run_Click(140, kMultiX, kMultiY) + run_Click(230, kTypeRightX, kTypeRightY) +
                               "270 mouse 600 470\n" +
                               run_Click(340, kHostX, kHostY) + "400 mouse 320 420\n" +
                               run_Click(440, 48, 84) + run_Click(480, 252, 110) + run_Click(540, 612, 110) +
                               "600 mouse 320 420\n";
    const RunResult r = run_Krx(dir, script, 700, nullptr, {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    _EIMAGE2* dm = run_LoadFrameBefore(dump, 430);
    _EIMAGE2* ctf = run_LoadFrameBefore(dump, 700);
    ASSERT_NE(dm, nullptr);
    ASSERT_NE(ctf, nullptr);
    // Every caption button shows its frame (top and bottom border lines
    // beside its caption) in both game types.
    const int32_t buttons[][2] = {{530, 146}, {530, 204}, {530, 378}, {110, 456}, {320, 456}, {530, 456}};
    for (const auto& b : buttons) {
        EXPECT_GE(Light(dm, b[0] - 95, b[1] - 16, b[0] - 94, b[1] + 16), 2) << "deathmatch " << b[0] << "," << b[1];
        EXPECT_GE(Light(ctf, b[0] - 95, b[1] - 16, b[0] - 94, b[1] + 16), 2) << "flag " << b[0] << "," << b[1];
    }
    // The side password buttons show their captions.
    EXPECT_GT(Light(ctf, 440, 250, 620, 274), 100);
    EXPECT_GT(Light(ctf, 440, 308, 620, 332), 100);
    // Row arrows: left steps down and points left, right steps up and points right.
    EXPECT_TRUE(PointsLeft(dm, 40, 76));
    EXPECT_FALSE(PointsLeft(dm, 244, 76));
    // Row 10 is locked for capture the flag only: a padlock beside it.
    EXPECT_EQ(Amber(dm, 16, 310, 32, 326), 0);
    EXPECT_GT(Amber(ctf, 16, 310, 32, 326), 20);
    // Both pages as stored (KRX_GOLDEN_UPDATE=1 stores them anew), and the
    // multiplayer screen before them, stepped from the settings' connection
    // type (the online service) to IPX: its empty session buttons stay
    // disabled.
    test_GoldenCompare(run_RectRgb(dm, 0, 0, 640, 480), 640, 480, "host_deathmatch.bmp");
    test_GoldenCompare(run_RectRgb(ctf, 0, 0, 640, 480), 640, 480, "host_flag.bmp");
    img_Free(dm);
    img_Free(ctf);
    _EIMAGE2* multi = run_LoadFrameBefore(dump, 330);
    ASSERT_NE(multi, nullptr);
    test_GoldenCompare(run_RectRgb(multi, 0, 0, 640, 480), 640, 480, "multiplayer.bmp");
    // The disabled Join still reads on its face.
    EXPECT_GE(run_TextContrast(multi, 268, 318, 464, 342), 4.5);
    img_Free(multi);
    const std::string ini = run_ReadAll(dir + "/KRX.INI");
    EXPECT_NE(ini.find("DEATHMATCH_MAX_PLAYERS 15"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DEATHMATCH_BLACKOUTS 1"), std::string::npos);
    EXPECT_NE(ini.find("HOST_GAME_TYPE 1"), std::string::npos);
}

}  // namespace

namespace {

// The units named by the lines of `log` that begin with `head`, up to the
// blank after the number.
std::vector<std::string> Numbers(const std::string& log, const std::string& head) {
    std::vector<std::string> v;
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        const size_t from = at + head.size();
        v.push_back(log.substr(from, log.find_first_of(" \n", from) - from));
    }
    return v;
}

// A joiner who never fires sits on the runway of the armed patrols' mission
// while their guns come at him. He is told of their rounds and sees them
// fly, but reports no hit of theirs: every hit the server counts, on him or
// on anyone, is credited to a unit that fired, and no kill to him.
TEST(KrxMultiRun, AUnitsRoundsCreditNoHitToAPlayerWhoNeverFired) {
    const std::string port = run_FreePort();
    RunPeer hostPeer{"rounds_host", std::string(kRunJoinerIn) + kRunAfterTheJoiner, 12000,
                     {"KRX_LAUNCH=dedicated:" + port, "KRX_MISSION=PATROLS.ORF"}};
    RunPeer joinPeer{"rounds_join",
                     std::string(kRunJoinerFlies) +
                         run_WaitFile(run_DataDirName("rounds_host") + "/sim.log", " weapon=0 by=") + "200 close\n",
                     12000, {"KRX_LAUNCH=join:127.0.0.1:" + port}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    // The patrols' guns found him, and he was told of their rounds.
    ASSERT_NE(hostLog.find(" weapon=0 by="), std::string::npos) << hostLog.substr(0, 4000);
    EXPECT_NE(joinLog.find(" weapon bullet serial="), std::string::npos) << joinLog.substr(0, 4000);
    // None of them is his to report.
    const size_t reported = joinLog.find(" weapon hit serial=");
    EXPECT_EQ(reported, std::string::npos) << joinLog.substr(reported == std::string::npos ? 0 : reported, 200);
    std::vector<std::string> shooters = Numbers(hostLog, " ai fire unit=");
    for (const std::string& u : Numbers(hostLog, " ai engage unit=")) shooters.push_back(u);
    const auto fired = [&](const std::string& u) {
        return std::find(shooters.begin(), shooters.end(), u) != shooters.end();
    };
    for (const std::string& from : Numbers(hostLog, " from=")) EXPECT_TRUE(fired(from)) << "a hit from " << from;
    for (size_t at = hostLog.find(" ai hit object="); at != std::string::npos; at = hostLog.find(" ai hit object=", at + 1)) {
        const size_t b = hostLog.find(" by=", at) + 4;
        const std::string by = hostLog.substr(b, hostLog.find(' ', b) - b);
        EXPECT_TRUE(fired(by)) << hostLog.substr(at, 80);
    }
    for (size_t at = hostLog.find(" ai destroyed object="); at != std::string::npos;
         at = hostLog.find(" ai destroyed object=", at + 1)) {
        const size_t b = hostLog.find(" by=", at) + 4;
        const std::string by = hostLog.substr(b, hostLog.find(' ', b) - b);
        EXPECT_TRUE(fired(by)) << hostLog.substr(at, 80);
    }
    // No kill is told in his name.
    for (const char* verb : {"shot down", "destroyed", "got the better of", "sent", "splashed", "scored a kill on",
                             "brought down", "outflew"})
        EXPECT_EQ(joinLog.find(std::string(" client text Joiner ") + verb + " "), std::string::npos) << verb;
}

}  // namespace
