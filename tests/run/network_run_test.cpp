// Two copies of the program on loopback, paced by the wall clock: a host
// (dedicated, or one that plays too) and a joiner that finds its session
// and joins it through the quillax driver.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include <string>
#include <thread>

#include "run_util.h"

namespace {

// The number after "name=" on the log's "net close" line, or -1.
long Field(const std::string& log, const std::string& name) {
    size_t line = log.find(" net close ");
    if (line == std::string::npos) return -1;
    size_t at = log.find(" " + name + "=", line);
    if (at == std::string::npos) return -1;
    return strtol(log.c_str() + at + name.size() + 2, nullptr, 10);
}

// The joiner searches and joins as the multiplayer screen does; he leaves
// once the host has seen his slot go active (the first remote one: a host
// that plays has his own player in slot 0), and the host stays on until he
// has gone. The tick limits only bound a run that goes wrong.
TEST(KrxNetworkRun, JoinerFindsAndJoinsAHost) {
    for (const char* mode : {"dedicated", "host"}) {
        std::string port = run_FreePort();
        const std::string hostName = std::string("net_host_") + mode;
        const std::string joinerActive = std::string("slot active ") + (strcmp(mode, "host") == 0 ? "1" : "0");
        RunPeer hostPeer{hostName, kRunAfterTheJoiner, 6000, {"KRX_LAUNCH=" + std::string(mode) + ":" + port}};
        RunPeer joinPeer{std::string("net_join_") + mode,
                         run_WaitFile(run_DataDirName(hostName) + "/sim.log", joinerActive) + "20 close\n", 6000,
                         {"KRX_LAUNCH=join:127.0.0.1:" + port}};
        ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
        const RunResult &host = hostPeer.result, &joiner = joinPeer.result;
        ASSERT_EQ(host.exitCode, 0) << host.err;
        ASSERT_EQ(joiner.exitCode, 0) << joiner.err;
        EXPECT_NE(host.err.find("krx: hosting on port " + port), std::string::npos) << mode << host.err;
        EXPECT_NE(joiner.err.find("krx: joined \"127.0.0.1:" + port + "\" as player 2"), std::string::npos)
            << mode << joiner.err;
        const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
        EXPECT_NE(joinLog.find("client start mode=remote"), std::string::npos) << joinLog;
        // The host saw the joiner's player arrive and, when the joiner's run
        // ended, leave; no game packet over 16384 bytes went either way.
        EXPECT_EQ(Field(hostLog, "joins"), 1) << hostLog;
        // The joiner's slot went active after its start-up record, and game
        // packets went both ways.
        EXPECT_NE(hostLog.find(" " + joinerActive + "\n"), std::string::npos) << hostLog;
        EXPECT_NE(hostLog.find(" slot leave "), std::string::npos) << hostLog;
        EXPECT_NE(joinLog.find(" client startup number=1 "), std::string::npos) << joinLog;
        EXPECT_GT(Field(hostLog, "received"), 0) << hostLog;
        EXPECT_GT(Field(joinLog, "received"), 0) << joinLog;
        EXPECT_EQ(Field(hostLog, "players"), 0) << hostLog;
        EXPECT_EQ(Field(hostLog, "system"), 2) << hostLog;
        for (const std::string* log : {&hostLog, &joinLog}) {
            EXPECT_GE(Field(*log, "largest-in"), 0) << *log;
            EXPECT_LE(Field(*log, "largest-in"), 16384) << *log;
            EXPECT_LE(Field(*log, "largest-out"), 16384) << *log;
        }
    }
}

// A hostile peer on loopback: random, truncated, oversized, replayed and
// forged datagrams at the server's port until told to stop (and never more
// than a bounded count).
void Flood(uint16_t port, const std::atomic<bool>& stop) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::mt19937 rng(1234);
    std::vector<std::vector<uint8_t>> sent;
    for (int n = 0; n < 20000 && !stop; n++) {
        std::vector<uint8_t> d;
        switch (n % 6) {
        case 0:  // noise
            d.resize(1 + rng() % 600);
            for (uint8_t& b : d) b = (uint8_t)rng();
            break;
        case 1:  // a header cut short
            d = {'Q', 'X', 2};
            d.resize(1 + rng() % 11, 0);
            break;
        case 2:  // larger than any message
            d.assign(60000, 0xAB);
            d[0] = 'Q', d[1] = 'X', d[2] = 2, d[3] = 8, d[4] = 1;
            break;
        case 3:  // well formed game data from a stranger, with a high sequence
            d = {'Q', 'X', 2, 8, 0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
            for (int i = 0; i < 64; i++) d.push_back((uint8_t)rng());
            break;
        case 4:  // handshake kinds with garbage
            d = {'Q', 'X', 2, (uint8_t)(1 + rng() % 12), 0, 0, 0, 0, 0, 0, 0, 0};
            for (int i = 0; i < 300; i++) d.push_back((uint8_t)rng());
            break;
        default:  // a replay of something sent before
            d = sent.empty() ? std::vector<uint8_t>{0} : sent[rng() % sent.size()];
            break;
        }
        sendto(fd, d.data(), d.size(), 0, (const sockaddr*)&to, sizeof to);
        if (sent.size() < 64) sent.push_back(d);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    close(fd);
}

// The dedicated server's console keys act on a joiner's game while a
// hostile peer floods the server: a typed line to all players reaches the
// joiner, F2 announces the end of the game, Escape ends the server's state
// in the frame that saw it; the joiner stays in the game throughout. The
// flood and the keys begin once the joiner is in; the joiner leaves after
// the server's Escape.
TEST(KrxNetworkRun, DedicatedConsoleKeysReachAJoinerThroughAFlood) {
    uint16_t port = (uint16_t)std::stoi(run_FreePort());
    const std::string hostSim = run_DataDirName("console_host") + "/sim.log";
    RunPeer hostPeer{"console_host",
                     std::string(kRunJoinerIn) +
                         "0 key F4\n2 char h\n3 char e\n4 char l\n5 char l\n6 char o\n8 key RETURN\n"
                         "100 key F2\n140 key ESCAPE\n" + kRunAfterTheJoiner,
                     6000,
                     {"KRX_LAUNCH=dedicated:" + std::to_string(port)}};
    RunPeer joinPeer{"console_join", run_WaitFile(hostSim, "server escape") + "20 close\n", 6000,
                     {"KRX_LAUNCH=join:127.0.0.1:" + std::to_string(port)}};
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        if (run_Await(hostSim, " slot active 0", "", &stop)) Flood(port, stop);
    });
    const bool ran = run_HostAndJoin(hostPeer, joinPeer);
    stop = true;
    flood.join();
    ASSERT_TRUE(ran);
    const RunResult &host = hostPeer.result, &joiner = joinPeer.result;
    ASSERT_EQ(host.exitCode, 0) << host.err;
    ASSERT_EQ(joiner.exitCode, 0) << joiner.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    const long in = run_WaitEnd(host.err, "log \"slot active 0\"");
    ASSERT_GT(in, 0) << host.err;
    // The joiner was never dropped while the server ran.
    const size_t leave = hostLog.find(" slot leave ");
    EXPECT_TRUE(leave == std::string::npos || leave > hostLog.find(" server stop ")) << hostLog;
    EXPECT_GT(run_LogTick(joinLog, "client text hello"), 0) << joinLog;
    long over = run_LogTick(joinLog, "client text The server has ended the game.");
    EXPECT_GT(over, 0) << joinLog;
    EXPECT_EQ(run_LogTick(joinLog, "client text Thank you for playing."), over) << joinLog;
    EXPECT_EQ(run_LogTick(hostLog, "server escape"), in + 140) << hostLog;
    EXPECT_GE(run_LogTick(hostLog, "server stop"), in + 140) << hostLog;
}

// A joiner opens the chat line and sends two lines to all: the clean one
// reaches the dedicated server's chat log and comes back to the joiner as a
// text; the one holding a listed word comes back as the refusal instead.
// The first line goes once the server has taken his slot, the second 80 of
// his ticks after the first came back (beyond the server's flood control);
// he leaves when the refusal has come back.
TEST(KrxNetworkRun, ChatLinesGoThroughTheServersCensor) {
    uint16_t port = (uint16_t)std::stoi(run_FreePort());
    const std::string hostSim = run_DataDirName("chat_host") + "/sim.log";
    RunPeer hostPeer{"chat_host", kRunAfterTheJoiner, 6000, {"KRX_LAUNCH=dedicated:" + std::to_string(port)}};
    RunPeer joinPeer{"chat_join",
                     std::string(kRunJoinerFlies) + run_WaitFile(hostSim, "slot active 0") + "4 key T\n" +
                         run_TypeLine(6, "check six") + "8 keydown RETURN\n8 char 13\n8 keyup RETURN\n" +
                         "0 wait log ~0- check six\n80 key T\n" + run_TypeLine(82, "what the FRAAACK") +
                         "84 keydown RETURN\n84 char 13\n84 keyup RETURN\n0 wait log Your message was not sent\n"
                         "20 close\n",
                     6000,
                     {"KRX_LAUNCH=join:127.0.0.1:" + std::to_string(port), "KRX_NETTRACE=1"}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    const RunResult &host = hostPeer.result, &joiner = joinPeer.result;
    ASSERT_EQ(host.exitCode, 0) << host.err;
    ASSERT_EQ(joiner.exitCode, 0) << joiner.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    ASSERT_GT(run_WaitEnd(joiner.err, kRunJoinerFlown), 0) << joiner.err;
    const long in = run_WaitEnd(joiner.err, "file \"" + hostSim + "\" holding \"slot active 0\"");
    ASSERT_GT(in, 0) << joiner.err;
    long logged = run_LogTick(hostLog, " server chat ");
    ASSERT_GT(logged, 0) << hostLog;
    EXPECT_NE(hostLog.find("~0- check six"), std::string::npos) << hostLog;
    EXPECT_EQ(hostLog.find("FRAAACK"), std::string::npos) << hostLog;
    long back = run_LogTick(joinLog, "~0- check six");
    EXPECT_GT(back, in + 8) << joinLog;
    EXPECT_NE(joinLog.find(" client text "), std::string::npos) << joinLog;
    EXPECT_GT(run_LogTick(joinLog, "client text Your message was not sent"), back + 84) << joinLog;
    EXPECT_EQ(joinLog.find("FRAAACK"), std::string::npos) << joinLog;
    // The joiner traced what it received: its first packet came from the
    // server's join reply on, each named by its first record.
    EXPECT_GT(run_LogTick(joinLog, " nettrace 0 "), 0) << joinLog;
    EXPECT_EQ(hostLog.find(" nettrace "), std::string::npos) << hostLog;
    // The two copies of the data set are kept only to look into a failure.
    if (!::testing::Test::HasFailure()) {
        std::filesystem::remove_all(hostPeer.dir);
        std::filesystem::remove_all(joinPeer.dir);
    }
}

// Console commands typed on the dedicated server (F3, the line, Enter)
// change a joiner's game and answer on the console: "say" reaches the
// joiner, "status" lists him, "end game" ends his round, "kick" takes him
// out of the game. The joiner flies with the host's stores.
TEST(KrxNetworkRun, DedicatedConsoleCommandsChangeTheGame) {
    uint16_t port = (uint16_t)std::stoi(run_FreePort());
    auto command = [](int tick, const std::string& line) {
        return std::to_string(tick) + " key F3\n" + run_TypeLine(tick + 2, line) + std::to_string(tick + 4) +
               " key RETURN\n";
    };
    // The commands begin once the joiner is in; he leaves once he has been
    // kicked out.
    RunPeer hostPeer{"command_host",
                     kRunJoinerIn + command(0, "say wheels up") + command(40, "status") + command(80, "end game") +
                         command(160, "kick Joiner") + command(200, "kick Nobody") + kRunAfterTheJoiner,
                     6000,
                     {"KRX_LAUNCH=dedicated:" + std::to_string(port)}};
    RunPeer joinPeer{"command_join", "0 wait log You were removed from the game.\n20 close\n", 6000,
                     {"KRX_LAUNCH=join:127.0.0.1:" + std::to_string(port)}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    const long in = run_WaitEnd(hostPeer.result.err, "log \"slot active 0\"");
    ASSERT_GT(in, 0) << hostPeer.result.err;
    // The joiner's aircraft carries the host's deathmatch stores (the host
    // screen's four of the first missile and two of the second), not the
    // single-player load: no bombs.
    const size_t stores = joinLog.find(" player stores ");
    ASSERT_NE(stores, std::string::npos) << joinLog;
    const std::string storesLine = joinLog.substr(stores, joinLog.find('\n', stores) - stores) + " ";
    EXPECT_NE(storesLine.find(" 1x4 "), std::string::npos) << storesLine;
    EXPECT_NE(storesLine.find(" 2x2 "), std::string::npos) << storesLine;
    EXPECT_EQ(storesLine.find(" 16x"), std::string::npos) << storesLine;
    EXPECT_NE(storesLine.find(" 0x"), std::string::npos) << storesLine;  // the gun
    EXPECT_GT(run_LogTick(joinLog, "client text wheels up"), 0) << joinLog;
    EXPECT_GE(run_LogTick(hostLog, " console Players 1 of 16 on "), in + 40) << hostLog;
    EXPECT_GE(run_LogTick(hostLog, " console  0: Joiner score 0"), in + 40) << hostLog;
    // The round ended on the joiner's screen.
    EXPECT_GE(run_LogTick(hostLog, " rules dm over "), in + 80) << hostLog;
    EXPECT_GT(run_LogTick(joinLog, "client text The server has ended the game."), 0) << joinLog;
    EXPECT_GE(run_LogTick(hostLog, " slot leave 0"), in + 160) << hostLog;
    EXPECT_GE(run_LogTick(hostLog, " console Kicked Joiner"), in + 160) << hostLog;
    EXPECT_GT(run_LogTick(joinLog, "client text You were removed from the game."), 0) << joinLog;
    EXPECT_GE(run_LogTick(hostLog, " console No remote player \"Nobody\""), in + 200) << hostLog;
}

// "next map" on the dedicated server's console: the server loads the next
// deathmatch map, the joiner ends his flight on the old one, loads the new
// one from the server's start-up record and flies on it.
TEST(KrxNetworkRun, NextMapLoadsOnServerAndJoiner) {
    uint16_t port = (uint16_t)std::stoi(run_FreePort());
    // The command once the joiner is in; he leaves once he has flown 256
    // frames of the next map (a server that closed would end his game), and
    // the server stops after him.
    RunPeer hostPeer{"nextmap_host",
                     std::string(kRunJoinerIn) + "0 key F3\n" + run_TypeLine(2, "next map") + "4 key RETURN\n" +
                         kRunJoinerIn + kRunAfterTheJoiner,
                     6000,
                     {"KRX_LAUNCH=dedicated:" + std::to_string(port), "KRX_MISSION=QJDM01.ORF"}};
    RunPeer joinPeer{"nextmap_join", "0 wait log client level QJDM04.ORF\n0 wait log client frame=256\n20 close\n",
                     6000, {"KRX_LAUNCH=join:127.0.0.1:" + std::to_string(port)}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    const long reload = run_LogTick(hostLog, " server reload QJDM04.ORF");
    ASSERT_GE(reload, run_WaitEnd(hostPeer.result.err, "log \"slot active 0\"") + 4) << hostPeer.result.err;
    // The joiner was sent the new level, left the old one and flies on the
    // new one: his slot went active again and his client's frames go on.
    EXPECT_GT(run_LogTick(hostLog.substr(hostLog.find(" server reload ")), " slot active 0"), reload) << hostLog;
    const size_t level = joinLog.find(" client level QJDM04.ORF");
    ASSERT_NE(level, std::string::npos) << joinLog;
    EXPECT_LT(joinLog.find(" next\n"), level) << joinLog;
    EXPECT_NE(joinLog.find(" client startup number=2 ", level), std::string::npos) << joinLog;
    EXPECT_NE(joinLog.find(" client frame=256 ", level), std::string::npos) << joinLog;
    EXPECT_EQ(joinLog.find(" client level QJDM01.ORF", level), std::string::npos) << joinLog;
}


// The number after "outoforder=" on the log's last client frame line, or -1.
long OutOfOrder(const std::string& log) {
    const size_t line = log.rfind(" client frame=");
    const size_t at = line == std::string::npos ? line : log.find(" outoforder=", line);
    return at == std::string::npos ? -1 : strtol(log.c_str() + at + 12, nullptr, 10);
}

// A network that hands every fifth game packet over after the one behind
// it: the joiner counts the server's player information that came no later
// than what it had, and flies on. He leaves at the first frame line (one
// every 256 frames) after his trace has numbered 40 received packets: however
// the machine paces the two programs, five or so of them were swapped.
TEST(KrxNetworkRun, AJoinerCountsPacketsThatCameOutOfOrder) {
    const uint16_t port = (uint16_t)std::stoi(run_FreePort());
    RunPeer hostPeer{"swap_host", kRunAfterTheJoiner, 6000, {"KRX_LAUNCH=dedicated:" + std::to_string(port)}};
    RunPeer joinPeer{"swap_join", "0 wait file sim.log nettrace 40\n0 wait log client frame=\n20 close\n", 6000,
                     {"KRX_LAUNCH=join:127.0.0.1:" + std::to_string(port), "KRX_NETSWAP=5", "KRX_NETTRACE=1"}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    EXPECT_GE(OutOfOrder(joinPeer.log), 2) << joinPeer.log;
}

// A dedicated server and sixteen joiners, each a process of its own on
// loopback: all sixteen are admitted, each as a player of his own, and fly;
// a seventeenth who tries while they are in is turned away and stays on the
// main screen. The joiners start once the server runs, the seventeenth once
// the server has taken all sixteen; the sixteen stay in the game until he
// has tried, and the server until they have gone.
TEST(KrxNetworkRun, SixteenJoinersFillADedicatedServerAndASeventeenthIsTurnedAway) {
    const std::string port = run_FreePort();
    constexpr int kJoiners = 16;
    std::vector<std::string> dirs;
    for (int i = 0; i <= kJoiners + 1; i++) {
        dirs.push_back(run_FreshDataDir("full_" + std::to_string(i)));
        ASSERT_FALSE(dirs.back().empty());
    }
    const std::string& serverDir = dirs[0];
    const std::string lateTried = serverDir + "/late.end", joinersGone = serverDir + "/joiners.end";
    RunResult server, late;
    std::vector<RunResult> joiners(kJoiners);
    std::string serverLog, lateLog;
    std::vector<std::string> joinLogs(kJoiners);
    std::thread serverRun([&] {
        server = run_Krx(serverDir, run_WaitFile(joinersGone, "gone") + "20 close\n", 12000, &serverLog,
                         {"KRX_REALTIME=1", "KRX_LAUNCH=dedicated:" + port});
    });
    EXPECT_TRUE(run_Await(serverDir + "/sim.log", " server start "));
    std::vector<std::thread> runs;
    for (int i = 0; i < kJoiners; i++)
        runs.emplace_back([&, i] {
            joiners[i] = run_Krx(dirs[1 + i], "0 wait log player placed\n" + run_WaitFile(lateTried, "tried") + "10 close\n",
                                 12000, &joinLogs[i], {"KRX_REALTIME=1", "KRX_LAUNCH=join:127.0.0.1:" + port});
        });
    // The seventeenth tries once the server has taken all sixteen.
    EXPECT_TRUE(run_Await(serverDir + "/sim.log", " players=16"));
    late = run_Krx(dirs[kJoiners + 1], "", 120, &lateLog, {"KRX_REALTIME=1", "KRX_LAUNCH=join:127.0.0.1:" + port});
    std::ofstream(lateTried) << "tried\n";
    for (std::thread& t : runs) t.join();
    std::ofstream(joinersGone) << "gone\n";
    serverRun.join();

    ASSERT_EQ(server.exitCode, 0) << server.err;
    std::vector<int> players;
    for (int i = 0; i < kJoiners; i++) {
        EXPECT_EQ(joiners[i].exitCode, 0) << i << joiners[i].err;
        const std::string said = "krx: joined \"127.0.0.1:" + port + "\" as player ";
        const size_t joined = joiners[i].err.find(said);
        ASSERT_NE(joined, std::string::npos) << i << joiners[i].err;
        players.push_back(atoi(joiners[i].err.c_str() + joined + said.size()));
        EXPECT_NE(joinLogs[i].find(" client startup number=1 "), std::string::npos) << i << joinLogs[i];
        EXPECT_NE(joinLogs[i].find(" player placed "), std::string::npos) << i << joinLogs[i];
    }
    std::sort(players.begin(), players.end());
    EXPECT_EQ(std::unique(players.begin(), players.end()), players.end()) << "each joiner a player of his own";
    // The server gave out sixteen slots, each went active, and never more.
    int joins = 0, active = 0;
    for (size_t at = serverLog.find(" slot join "); at != std::string::npos; at = serverLog.find(" slot join ", at + 1)) joins++;
    for (size_t at = serverLog.find(" slot active "); at != std::string::npos; at = serverLog.find(" slot active ", at + 1))
        active++;
    EXPECT_EQ(joins, kJoiners) << serverLog;
    EXPECT_GE(active, kJoiners) << serverLog;
    EXPECT_NE(serverLog.find(" players=16"), std::string::npos) << serverLog;
    EXPECT_EQ(serverLog.find(" players=17"), std::string::npos) << serverLog;
    // The seventeenth was told no, by the full session or by the server,
    // and never flew.
    EXPECT_EQ(late.exitCode, 0) << late.err;
    EXPECT_TRUE(late.err.find("krx: cannot join the game at \"127.0.0.1:" + port + "\"") != std::string::npos ||
                lateLog.find(" client refused ") != std::string::npos)
        << late.err << lateLog;
    EXPECT_EQ(lateLog.find(" client startup "), std::string::npos) << lateLog;
    EXPECT_EQ(lateLog.find(" player placed "), std::string::npos) << lateLog;
}

}  // namespace
