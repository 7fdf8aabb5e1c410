// A headless dedicated server announcing itself to a master server that is
// a UDP socket of the test on loopback.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "net/announce.h"
#include "net/net_state.h"
#include "platform/sockets.h"
#include "run_util.h"

namespace {

// The datagrams the master socket received, as texts, up to the first that
// does not decode (*allDecoded says whether every one did).
std::vector<std::string> MasterTexts(int32_t master, bool* allDecoded = nullptr) {
    std::vector<std::string> texts;
    if (allDecoded) *allDecoded = true;
    for (;;) {
        uint8_t buf[2048];
        SockAddr from;
        int32_t got = sock_RecvFrom(master, buf, sizeof buf, &from);
        if (got < 0) break;
        char text[2048];
        size_t n = 0;
        if (net_DatagramDecode(buf, (size_t)got, text, sizeof text, &n) != 0) {
            if (allDecoded) *allDecoded = false;
            break;
        }
        texts.emplace_back(text, n);
    }
    return texts;
}

// The game's number in an announcement, -1 when it has none.
long AppId(const std::string& text) {
    const size_t id = text.find(" AppId = ");
    return id == std::string::npos ? -1 : strtol(text.c_str() + id + 9, nullptr, 10);
}

TEST(KrxAnnounceRun, DedicatedServerAnnouncesRefreshesAndDeletes) {
    std::string dir = run_FreshDataDir("announce_dedicated");
    ASSERT_FALSE(dir.empty());
    int32_t master = sock_OpenUdp(0);
    ASSERT_GE(master, 0);
    {
        std::ofstream script(dir + "/keys.txt");
        script << "1100 key ESCAPE\n";
    }
    std::string port = run_FreePort();
    RunResult r = run_Program("krx", {}, dir,
                              {"KRX_LAUNCH=dedicated:" + port, "KRX_MAXTICKS=1300", "KRX_SCRIPT=" + dir + "/keys.txt",
                               "KRX_MASTER_SERVER=127.0.0.1:" + std::to_string(sock_LocalPort(master))});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool decoded = false;
    std::vector<std::string> texts = MasterTexts(master, &decoded);
    ASSERT_TRUE(decoded);
    sock_Close(master);
    std::string all;
    for (const std::string& t : texts) all += t + "\n";
    // The start, the refresh at frame 1024 and the delete at the stop.
    ASSERT_EQ(texts.size(), 3u) << all;
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
        const std::string& t = texts[i];
        EXPECT_EQ(t.rfind("brenumo Port = " + port + " AppId = ", 0), 0u) << t;
        EXPECT_NE(t.find(" ServerName = "), std::string::npos) << t;
        EXPECT_NE(t.find(" Players = 0 "), std::string::npos) << t;
        // The game's number, drawn at the server's start, in both.
        const size_t id = t.find(" AppId = ");
        ASSERT_NE(id, std::string::npos) << t;
        const long number = strtol(t.c_str() + id + 9, nullptr, 10);
        EXPECT_GE(number, 1000) << t;
        EXPECT_LE(number, 9999) << t;
        EXPECT_EQ(texts[0].substr(id, 14), t.substr(id, 14));
        // The game type the host chose, named from the game data.
        EXPECT_NE(t.find(" GameType = Deathmatch "), std::string::npos) << t;
        EXPECT_EQ(t.find("Region =  "), std::string::npos) << t;
        EXPECT_EQ(t.find("TimeOfDay =  "), std::string::npos) << t;
        EXPECT_NE(t.find(" KRX = 0 TVLAR = 0 WXN = 0"), std::string::npos) << t;
    }
    EXPECT_EQ(texts.back(), "brenumo Port = " + port + " Delete");
}

// Two games hosted one after the other, each ended by closing its window:
// each draws a number of its own, and each tells the master it is gone as
// leaving it does.
TEST(KrxAnnounceRun, GamesClosedByTheWindowAreDeletedAndNumberedApart) {
    struct Game {
        const char* name;
        const char* launch;
    } games[] = {{"announce_host_close", "host:"}, {"announce_dedicated_close", "dedicated:"}};
    std::vector<long> ids;
    for (const Game& g : games) {
        std::string dir = run_FreshDataDir(g.name);
        ASSERT_FALSE(dir.empty());
        int32_t master = sock_OpenUdp(0);
        ASSERT_GE(master, 0);
        {
            std::ofstream script(dir + "/keys.txt");
            script << "0 wait log server start\n200 close\n";
        }
        std::string port = run_FreePort();
        RunResult r = run_Program("krx", {}, dir,
                                  {std::string("KRX_LAUNCH=") + g.launch + port, "KRX_MAXTICKS=2000", "KRX_REALTIME=1",
                                   "KRX_SCRIPT=" + dir + "/keys.txt", "KRX_SIMLOG=" + dir + "/sim.log",
                                   "KRX_MASTER_SERVER=127.0.0.1:" + std::to_string(sock_LocalPort(master))});
        std::vector<std::string> texts = MasterTexts(master);
        sock_Close(master);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::string all;
        for (const std::string& t : texts) all += t + "\n";
        ASSERT_GE(texts.size(), 2u) << g.name << "\n" << all << r.err;
        EXPECT_EQ(texts.front().rfind("brenumo Port = " + port + " AppId = ", 0), 0u) << all;
        EXPECT_EQ(texts.back(), "brenumo Port = " + port + " Delete") << g.name << "\n" << all;
        ids.push_back(AppId(texts.front()));
        EXPECT_GE(ids.back(), 1000) << all;
        EXPECT_LE(ids.back(), 9999) << all;
    }
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_NE(ids[0], ids[1]);
}

// Two dedicated servers started together on the virtual clock, which
// starts at one moment in every run (so both seed the generator alike):
// each announces a number of its own.
TEST(KrxAnnounceRun, ServersStartedTogetherAnnounceNumbersOfTheirOwn) {
    struct RunServer {
        std::string dir, port;
        int32_t master = -1;
        RunResult run;
        std::vector<std::string> texts;
    } servers[2];
    for (int i = 0; i < 2; i++) {
        RunServer& s = servers[i];
        s.dir = run_FreshDataDir("announce_together" + std::to_string(i));
        ASSERT_FALSE(s.dir.empty());
        s.master = sock_OpenUdp(0);
        ASSERT_GE(s.master, 0);
        std::ofstream(s.dir + "/keys.txt") << "0 wait log server start\n20 close\n";
        s.port = run_FreePort();
    }
    ASSERT_NE(servers[0].port, servers[1].port);
    std::vector<std::thread> runs;
    for (RunServer& s : servers)
        runs.emplace_back([&s] {
            s.run = run_Program("krx", {}, s.dir,
                                {"KRX_LAUNCH=dedicated:" + s.port, "KRX_MAXTICKS=2000", "KRX_SCRIPT=" + s.dir + "/keys.txt",
                                 "KRX_MASTER_SERVER=127.0.0.1:" + std::to_string(sock_LocalPort(s.master))});
        });
    for (std::thread& t : runs) t.join();
    std::vector<long> ids;
    for (RunServer& s : servers) {
        s.texts = MasterTexts(s.master);
        sock_Close(s.master);
        ASSERT_EQ(s.run.exitCode, 0) << s.run.err;
        ASSERT_FALSE(s.texts.empty()) << s.run.err;
        ids.push_back(AppId(s.texts.front()));
        EXPECT_GE(ids.back(), 1000) << s.texts.front();
        EXPECT_LE(ids.back(), 9999) << s.texts.front();
    }
    EXPECT_NE(ids[0], ids[1]);
}

}  // namespace
