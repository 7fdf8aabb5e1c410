// Games on loopback with a hostile player in the middle: a dedicated server,
// joiner A whose datagrams pass through a proxy of the test (which can
// renumber, forge and flood them either way) and joiner B who plays
// straight. Every datagram goes to 127.0.0.1, and every flood is bounded in
// count and time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "run_util.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint8_t kData = 8;  // the transport's game-data datagram
constexpr uint8_t kLeave = 9;  // a joiner's leave
constexpr uint8_t kClose = 10;  // the host's close
constexpr uint8_t kPing = 11;  // and its bare keep-alive
constexpr size_t kHeader = 12;  // "QX", version, kind, number, tag

uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int OpenUdp() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = Loopback(0);
    if (fd >= 0 && bind(fd, (const sockaddr*)&a, sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The proxy: joiners send to its port; each joiner gets a socket of its own
// toward the server, so the server sees the proxy as that player. It numbers
// what it passes on after what it put in itself, as a man in the middle
// would, and keeps the tag each way, the last game packet each way and the
// start-up packet the server sent. Held, it hands the server's game packets to the first joiner
// on as bare pings of the same numbers: he hears his server all along, but
// nothing of the game.
struct Proxy {
    struct Peer {
        sockaddr_in addr{};
        int up = -1;
        uint32_t upLast = 0, downLast = 0, upOffset = 0, downOffset = 0, upTag = 0, downTag = 0;
        std::vector<uint8_t> upData, downData, startup;
    };
    int front = -1;
    uint16_t port = 0;
    sockaddr_in server{};
    std::vector<Peer> peers;
    // The hold begins after the next start-up packet to the first joiner and
    // lasts while he sends this many more game packets.
    bool holdArmed = false;
    int holdPackets = 0;
    // What the proxy does to every start-up packet to the first joiner.
    std::function<void(std::vector<uint8_t>&)> startupRewrite;
    std::mutex lock;
    std::atomic<bool> stop{false};
    std::thread loop;

    bool Open(uint16_t serverPort) {
        server = Loopback(serverPort);
        front = OpenUdp();
        if (front < 0) return false;
        sockaddr_in a{};
        socklen_t n = sizeof a;
        getsockname(front, (sockaddr*)&a, &n);
        port = ntohs(a.sin_port);
        loop = std::thread([this] { Run(); });
        return true;
    }
    ~Proxy() {
        stop = true;
        if (loop.joinable()) loop.join();
        for (Peer& p : peers) close(p.up);
        if (front >= 0) close(front);
    }

    // A numbered datagram's number moved on by the offset; what it carries
    // is kept.
    static void Pass(std::vector<uint8_t>& d, uint32_t offset, uint32_t* last, uint32_t* tag,
                     std::vector<uint8_t>* data, std::vector<uint8_t>* startup) {
        if (d.size() < kHeader || d[0] != 'Q' || d[1] != 'X') return;
        const uint32_t seq = Get32(d.data() + 4);
        if (seq == 0) return;
        Put32(d.data() + 4, seq + offset);
        *last = seq + offset;
        *tag = Get32(d.data() + 8);
        if (d[3] != kData || d.size() <= kHeader) return;
        data->assign(d.begin() + kHeader, d.end());
        if (startup && IsStartup(d)) *startup = *data;
    }
    static bool IsStartup(const std::vector<uint8_t>& d) {
        return d.size() >= kHeader + 2 && d[3] == kData && d[kHeader] == 4 && d[kHeader + 1] == 0;
    }

    void Run() {
        std::vector<uint8_t> buf(70000);
        while (!stop) {
            std::vector<pollfd> fds{{front, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> g(lock);
                for (const Peer& p : peers) fds.push_back({p.up, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), 5) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                sockaddr_in from{};
                socklen_t n = sizeof from;
                ssize_t got = recvfrom(front, buf.data(), buf.size(), 0, (sockaddr*)&from, &n);
                if (got > 0) {
                    std::lock_guard<std::mutex> g(lock);
                    Peer* p = nullptr;
                    for (Peer& q : peers)
                        if (q.addr.sin_port == from.sin_port) p = &q;
                    if (!p) {
                        peers.push_back(Peer{});
                        p = &peers.back();
                        p->addr = from;
                        p->up = OpenUdp();
                    }
                    std::vector<uint8_t> d(buf.begin(), buf.begin() + got);
                    if (p == &peers[0] && !holdArmed && holdPackets > 0 && d.size() > kHeader && d[3] == kData)
                        holdPackets--;
                    Pass(d, p->upOffset, &p->upLast, &p->upTag, &p->upData, nullptr);
                    sendto(p->up, d.data(), d.size(), 0, (const sockaddr*)&server, sizeof server);
                }
            }
            for (size_t i = 1; i < fds.size(); i++) {
                if (!(fds[i].revents & POLLIN)) continue;
                ssize_t got = recv(fds[i].fd, buf.data(), buf.size(), 0);
                if (got <= 0) continue;
                std::lock_guard<std::mutex> g(lock);
                Peer& p = peers[i - 1];
                std::vector<uint8_t> d(buf.begin(), buf.begin() + got);
                const bool startup = IsStartup(d);
                if (i == 1 && startup && startupRewrite) startupRewrite(d);
                Pass(d, p.downOffset, &p.downLast, &p.downTag, &p.downData, &p.startup);
                if (i == 1 && !holdArmed && holdPackets > 0 && d.size() > kHeader && d[3] == kData) {
                    d.resize(kHeader);
                    d[3] = kPing;
                }
                if (i == 1 && holdArmed && startup) holdArmed = false;
                sendto(front, d.data(), d.size(), 0, (const sockaddr*)&p.addr, sizeof p.addr);
            }
        }
    }

    // A datagram (game data unless another kind is given) put in toward the
    // server (as the joiner) or toward the joiner (as the server): numbered
    // next (the genuine ones after it move on by one), or with the number
    // given; with the tag the proxy saw that way, or the one given (a
    // stranger's guess).
    bool Inject(bool toServer, const std::vector<uint8_t>& payload, const uint32_t* seq = nullptr,
                uint8_t kind = kData, const uint32_t* tag = nullptr) {
        std::lock_guard<std::mutex> g(lock);
        if (peers.empty()) return false;
        Peer& p = peers[0];
        std::vector<uint8_t> d = {'Q', 'X', 2, kind, 0, 0, 0, 0, 0, 0, 0, 0};
        Put32(d.data() + 8, tag ? *tag : toServer ? p.upTag : p.downTag);
        d.insert(d.end(), payload.begin(), payload.end());
        uint32_t& last = toServer ? p.upLast : p.downLast;
        uint32_t& offset = toServer ? p.upOffset : p.downOffset;
        if (seq) {
            Put32(d.data() + 4, *seq);
        } else {
            Put32(d.data() + 4, ++last);
            offset++;
        }
        if (toServer) return sendto(p.up, d.data(), d.size(), 0, (const sockaddr*)&server, sizeof server) > 0;
        return sendto(front, d.data(), d.size(), 0, (const sockaddr*)&p.addr, sizeof p.addr) > 0;
    }
    // Bare pings with numbers the first joiner (or the server) is not at:
    // far ahead and far behind in turn, `count` of them, 16 every 2 ms.
    void Spoof(bool toServer, int count) {
        uint32_t last;
        {
            std::lock_guard<std::mutex> g(lock);
            if (peers.empty()) return;
            last = toServer ? peers[0].upLast : peers[0].downLast;
        }
        for (int n = 0; n < count; n++) {
            const uint32_t seq = n % 2 ? last - 5000 - (uint32_t)n : last + 0x40000000u + (uint32_t)n;
            Inject(toServer, {}, &seq, kPing);
            if (n % 16 == 15) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    void Hold(int packets) {
        std::lock_guard<std::mutex> g(lock);
        holdArmed = true;
        holdPackets = packets;
    }
    bool Holding() {
        std::lock_guard<std::mutex> g(lock);
        return holdArmed || holdPackets > 0;
    }
    std::vector<uint8_t> Last(bool toServer, bool startup = false) {
        std::lock_guard<std::mutex> g(lock);
        if (peers.empty()) return {};
        return startup ? peers[0].startup : toServer ? peers[0].upData : peers[0].downData;
    }
    // Renumbered copies of the last game packet that way, `size` bytes each,
    // as fast as the machine takes them, for `seconds` and never more than
    // `most`.
    void Flood(bool toServer, size_t size, double seconds, int most) {
        std::vector<uint8_t> payload = Last(toServer);
        payload.resize(size);
        const auto end = Clock::now() + std::chrono::duration<double>(seconds);
        for (int n = 0; n < most && Clock::now() < end; n++) {
            Inject(toServer, payload);
            if (n % 64 == 63) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
};

// ---- The processes ----

// The pid of the krx whose working folder is `dir`, or -1.
int PidIn(const std::string& dir) {
    DIR* d = opendir("/proc");
    if (!d) return -1;
    int found = -1;
    while (dirent* e = readdir(d)) {
        char link[512];
        const std::string cwd = std::string("/proc/") + e->d_name + "/cwd";
        ssize_t n = readlink(cwd.c_str(), link, sizeof link - 1);
        if (n <= 0) continue;
        link[n] = 0;
        if (dir == link) found = atoi(e->d_name);
    }
    closedir(d);
    return found;
}

long RssKb(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmRSS:", 0) == 0) return atol(line.c_str() + 6);
    return -1;
}

// Looks at a process's resident set every 50 ms: the growth over the first
// sample.
struct RssWatch {
    int pid;
    long first = -1, most = -1;
    std::atomic<bool> stop{false};
    std::thread t;
    explicit RssWatch(int p) : pid(p) {
        first = most = RssKb(pid);
        t = std::thread([this] {
            while (!stop) {
                const long kb = RssKb(pid);
                if (kb > most) most = kb;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    long GrowthKb() {
        stop = true;
        if (t.joinable()) t.join();
        return most - first;
    }
    ~RssWatch() { GrowthKb(); }
};

size_t Count(const std::string& log, const std::string& text) {
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) n++;
    return n;
}

// The game: the server starts, then B and A join; `Play` runs while both
// fly; then, once B has flown 512 frames, both joiners close, and the server
// once they have gone.
struct Game {
    std::string name;
    // Steps of the server's script before it waits for the joiners' end, and
    // its further environment entries.
    std::string serverScript;
    std::vector<std::string> serverEnv;
    // Steps of A's script before he waits for the end; whether B flies on
    // through what the test does (he is not put out of the game).
    std::string aScript;
    bool bFliesOn = true;
    // Settings of the server's folder; what runs once the server has
    // started and before the joiners start (on the server's game port).
    std::vector<std::string> serverSettings;
    std::function<void(uint16_t)> beforeJoiners;
    std::string serverDir, aDir, bDir;
    RunResult server, a, b;
    std::string serverLog, aLog, bLog;
    Proxy proxy;

    bool Run(const std::string& bScript, const std::function<void()>& play) {
        const std::string port = run_FreePort();
        serverDir = run_FreshDataDir(name + "_server");
        aDir = run_FreshDataDir(name + "_a");
        bDir = run_FreshDataDir(name + "_b");
        if (serverDir.empty() || aDir.empty() || bDir.empty() || !proxy.Open((uint16_t)std::stoi(port))) return false;
        if (!serverSettings.empty() && !run_SetSettings(serverDir, serverSettings)) return false;
        std::thread serverRun([&] {
            std::vector<std::string> env{"KRX_REALTIME=1", "KRX_LAUNCH=dedicated:" + port};
            env.insert(env.end(), serverEnv.begin(), serverEnv.end());
            server = run_Krx(serverDir, serverScript + run_WaitFile(serverDir + "/joiners.end", "gone") + "20 close\n",
                             12000, &serverLog, env);
        });
        const bool started = run_Await(serverDir + "/sim.log", " server start ");
        if (started && beforeJoiners) beforeJoiners((uint16_t)std::stoi(port));
        const std::string done = aScript + "0 wait file " + aDir + "/done yes\n20 close\n";
        std::thread bRun([&] {
            b = run_Krx(bDir, bScript + "0 wait file " + bDir + "/done yes\n20 close\n", 12000, &bLog,
                        {"KRX_REALTIME=1", "KRX_LAUNCH=join:127.0.0.1:" + port});
        });
        std::thread aRun([&] {
            a = run_Krx(aDir, done, 12000, &aLog,
                        {"KRX_REALTIME=1", "KRX_LAUNCH=join:127.0.0.1:" + std::to_string(proxy.port)});
        });
        if (started && run_Await(aDir + "/sim.log", " client frame=256 ") &&
            run_Await(bDir + "/sim.log", " client frame=256 ")) {
            play();
            // B plays on through what A's game went through: however slow
            // the machine made him, he flies on to frame 512.
            if (bFliesOn) run_Await(bDir + "/sim.log", " client frame=512 ");
        }
        std::ofstream(aDir + "/done") << "yes\n";
        std::ofstream(bDir + "/done") << "yes\n";
        aRun.join();
        bRun.join();
        std::ofstream(serverDir + "/joiners.end") << "gone\n";
        serverRun.join();
        return started;
    }
    // The processes ran to their ends; the log texts are as the test expects.
    void ExpectClean() {
        EXPECT_EQ(server.exitCode, 0) << server.err;
        EXPECT_EQ(a.exitCode, 0) << a.err;
        EXPECT_EQ(b.exitCode, 0) << b.err;
        // B never lost the game.
        EXPECT_EQ(bLog.find("client session lost"), std::string::npos) << bLog;
        EXPECT_NE(bLog.find(" client frame=512 "), std::string::npos) << bLog;
    }
};

constexpr long kRssGrowthKb = 64 * 1024;

// A flood from a joined peer: A's proxy sends the server renumbered copies of
// A's game packet, 1400 bytes each, as fast as it can for 12 seconds. The
// server drops A as it drops a silent player (B is told he left) and its
// memory stays flat; B's chat line, typed as the flood begins, comes back
// through the server at once, not behind A's backlog.
TEST(KrxHostileRun, AJoinedPeersFloodIsDroppedAndTheOthersPlayOn) {
    Game g{"hostile_upflood"};
    long growth = -1, flooded = 0;
    const std::string bScript = "0 wait file " + run_DataDirName("hostile_upflood_b") + "/flood now\n" + "4 key T\n" +
                                run_TypeLine(6, "still here") + "8 keydown RETURN\n8 char 13\n8 keyup RETURN\n";
    ASSERT_TRUE(g.Run(bScript, [&] {
        const int pid = PidIn(g.serverDir);
        ASSERT_GT(pid, 0);
        RssWatch watch(pid);
        std::ofstream(g.bDir + "/flood") << "now\n";
        const auto start = Clock::now();
        g.proxy.Flood(true, 1400, 12, 400000);
        flooded = (long)std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        growth = watch.GrowthKb();
        run_Await(g.bDir + "/sim.log", "~0- still here");
    }));
    g.ExpectClean();
    EXPECT_GT(flooded, 5000);
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, kRssGrowthKb) << "the server's resident set grew by " << growth << " kB";
    EXPECT_NE(g.serverLog.find(" quillax flood peer="), std::string::npos) << g.serverLog;
    EXPECT_NE(g.serverLog.find(" slot leave "), std::string::npos) << g.serverLog;
    EXPECT_NE(g.bLog.find("has left the game."), std::string::npos) << "B is told A left" << g.bLog;
    const long typed = run_WaitEnd(g.b.err, "file \"" + g.bDir + "/flood\" holding \"now\"");
    const long back = run_LogTick(g.bLog, "~0- still here");
    ASSERT_GT(typed, 0) << g.b.err;
    EXPECT_GT(back, typed) << g.bLog;
    EXPECT_LT(back, typed + 200) << "the chat line waited behind the flood";
}

// A flood from the host: A's proxy sends A renumbered 32 KB game packets as
// if from the server for 12 seconds. A drops the server as a silent one,
// his game is over and he is back on the multiplayer screen, which says the
// game was lost; his memory stays flat; B plays on.
TEST(KrxHostileRun, AHostsFloodLosesTheGameForTheJoinerOnly) {
    Game g{"hostile_downflood"};
    g.aScript = "0 wait log client game ended\n0 wait screen WndMulti\n";
    long growth = -1;
    ASSERT_TRUE(g.Run("", [&] {
        const int pid = PidIn(g.aDir);
        ASSERT_GT(pid, 0);
        RssWatch watch(pid);
        g.proxy.Flood(false, 32768, 12, 100000);
        growth = watch.GrowthKb();
        run_Await(g.aDir + "/sim.log", "menu multiplayer game ended");
    }));
    g.ExpectClean();
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, kRssGrowthKb) << "the joiner's resident set grew by " << growth << " kB";
    const size_t lost = g.aLog.find(" client session lost");
    ASSERT_NE(lost, std::string::npos) << g.aLog;
    EXPECT_NE(g.aLog.find(" quillax flood peer="), std::string::npos) << g.aLog;
    EXPECT_NE(g.aLog.find("menu multiplayer game ended: The connection to the game was lost.", lost), std::string::npos)
        << "A is back on the multiplayer screen" << g.aLog;
}

// Forged and far-ahead datagrams: a game datagram numbered 0xFFFFFFF0 each
// way costs the session nothing; a start-up record forged from the server's
// for a far run is refused while A flies; one for the next run makes A leave
// his level (his flight stops and starts again to wait for it), and the
// server, hearing that he waits, sends him its own again: he flies on within
// seconds.
TEST(KrxHostileRun, FarAheadNumbersAndForgedStartupsCostTheGameNothing) {
    Game g{"hostile_forge"};
    long growth = -1;
    ASSERT_TRUE(g.Run("", [&] {
        const int pid = PidIn(g.aDir);
        ASSERT_GT(pid, 0);
        RssWatch watch(pid);
        const uint32_t far = 0xFFFFFFF0u;
        ASSERT_TRUE(g.proxy.Inject(true, g.proxy.Last(true), &far));
        ASSERT_TRUE(g.proxy.Inject(false, g.proxy.Last(false), &far));
        // A flies on past the time the transport waits for a silent peer.
        ASSERT_TRUE(run_Await(g.aDir + "/sim.log", " client frame=1024 "));
        std::vector<uint8_t> startup = g.proxy.Last(false, true);
        ASSERT_GT(startup.size(), 50u);
        const uint32_t run = Get32(startup.data() + 42), number = Get32(startup.data() + 46);
        Put32(startup.data() + 42, run + 100);
        Put32(startup.data() + 46, number + 100);
        ASSERT_TRUE(g.proxy.Inject(false, startup));
        ASSERT_TRUE(run_Await(g.aDir + "/sim.log", "client startup refused while flying"));
        Put32(startup.data() + 42, run + 1);
        Put32(startup.data() + 46, number + 200);
        ASSERT_TRUE(g.proxy.Inject(false, startup));
        // A leaves his level for the next one.
        ASSERT_TRUE(run_Await(g.aDir + "/sim.log", " next\n"));
        ASSERT_TRUE(run_Await(g.aDir + "/sim.log", " client startup number=2 "));
        // He flies the level again; his memory is watched over that and
        // eight seconds at least.
        const auto watched = Clock::now() + std::chrono::seconds(8);
        run_Await(g.aDir + "/sim.log", " client frame=256 ", " client startup number=2 ");
        std::this_thread::sleep_until(watched);
        growth = watch.GrowthKb();
    }));
    g.ExpectClean();
    EXPECT_GE(growth, 0);
    EXPECT_LT(growth, kRssGrowthKb) << "the joiner's resident set grew by " << growth << " kB";
    for (const std::string* log : {&g.aLog, &g.bLog})
        EXPECT_EQ(log->find("client session lost"), std::string::npos) << *log;
    EXPECT_EQ(Count(g.aLog, " next\n"), 1u) << g.aLog;
    const size_t again = g.serverLog.find(" slot startup again ");
    ASSERT_NE(again, std::string::npos) << g.serverLog;
    EXPECT_GT(g.serverLog.find(" slot leave "), again) << "nobody left before the game's end" << g.serverLog;
    // Flying again on the server's record: his frames count afresh.
    const size_t flies = g.aLog.find(" client startup number=2 ");
    ASSERT_NE(flies, std::string::npos) << g.aLog;
    EXPECT_NE(g.aLog.find(" client frame=256 ", flies), std::string::npos) << g.aLog;
}

// Datagrams with A's address and numbers A is not at, 4,000 each way within
// a second or so (to the server as A, then to A as the server), cost nobody
// anything: neither side counts them as a flood, A is not dropped and flies
// on, and B is not told he left before the game's end.
TEST(KrxHostileRun, SpoofedDatagramsDropNobody) {
    Game g{"hostile_spoof"};
    ASSERT_TRUE(g.Run("", [&] {
        for (bool toServer : {true, false}) g.proxy.Spoof(toServer, 4000);
        // A flies on past the time the transport waits for a silent peer.
        run_Await(g.aDir + "/sim.log", " client frame=768 ", " client frame=256 ");
    }));
    g.ExpectClean();
    for (const std::string* log : {&g.serverLog, &g.aLog, &g.bLog})
        EXPECT_EQ(log->find(" quillax flood "), std::string::npos) << *log;
    EXPECT_EQ(g.aLog.find("client session lost"), std::string::npos) << g.aLog;
    EXPECT_NE(g.aLog.find(" client frame=768 "), std::string::npos) << "A flies on" << g.aLog;
    const long end = run_WaitEnd(g.b.err, "file \"" + g.bDir + "/done\" holding \"yes\"");
    ASSERT_GT(end, 0) << g.b.err;
    const long left = run_LogTick(g.bLog, "has left the game.");
    EXPECT_TRUE(left < 0 || left >= end) << g.bLog;
}

// A stranger who writes A's address on his datagrams (toward the server)
// or the server's (toward A), and even numbers them next after the last
// ones that passed, but has not seen the tag their join gave the session:
// a thousand leaves, closes and pings of each case cost nobody anything.
// A is not dropped and flies on, his session is not closed, and B is not
// told he left before the game's end.
TEST(KrxHostileRun, ForgedLeavesClosesAndPingsEndNobody) {
    struct Case {
        const char* what;
        bool toServer;
        uint8_t kind;
        std::vector<uint8_t> payload;
    };
    const Case cases[] = {
        {"leave as A", true, kLeave, {2, 0, 0, 0}},
        {"ping as A", true, kPing, {}},
        {"close as the server", false, kClose, {4, 'g', 'o', 'n', 'e'}},
        {"ping as the server", false, kPing, {}},
    };
    Game g{"hostile_forged"};
    ASSERT_TRUE(g.Run("", [&] {
        uint32_t guess = 0x2545F491u;
        for (const Case& c : cases) {
            uint32_t last, tag;
            {
                std::lock_guard<std::mutex> lock(g.proxy.lock);
                ASSERT_FALSE(g.proxy.peers.empty());
                last = c.toServer ? g.proxy.peers[0].upLast : g.proxy.peers[0].downLast;
                tag = c.toServer ? g.proxy.peers[0].upTag : g.proxy.peers[0].downTag;
            }
            for (uint32_t n = 1; n <= 1000; n++) {
                guess = guess * 1664525u + 1013904223u;
                const uint32_t forged = guess == tag ? guess + 1 : guess, seq = last + n;
                std::vector<uint8_t> payload = c.payload;
                if (c.kind == kLeave) Put32(payload.data(), 2 + n % 4);  // the ids joiners get
                ASSERT_TRUE(g.proxy.Inject(c.toServer, payload, &seq, c.kind, &forged)) << c.what;
                if (n % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        // A flies on past the time the transport waits for a silent peer.
        run_Await(g.aDir + "/sim.log", " client frame=768 ", " client frame=256 ");
    }));
    g.ExpectClean();
    EXPECT_EQ(g.aLog.find("client session lost"), std::string::npos) << g.aLog;
    EXPECT_EQ(g.aLog.find("gone"), std::string::npos) << "no close reached A" << g.aLog;
    EXPECT_NE(g.aLog.find(" client frame=768 "), std::string::npos) << "A flies on" << g.aLog;
    const long end = run_WaitEnd(g.b.err, "file \"" + g.bDir + "/done\" holding \"yes\"");
    ASSERT_GT(end, 0) << g.b.err;
    const long left = run_LogTick(g.bLog, "has left the game.");
    EXPECT_TRUE(left < 0 || left >= end) << g.bLog;
}

// The first model archive a start-up packet names (the level's models
// follow the record's head), given another name of the same length that no
// copy has: "QZNGAR.PAK" for a name of ten letters. The name, or empty when
// the packet names none.
std::string MissingArchive(std::vector<uint8_t>& d, size_t from) {
    for (size_t at = from; at + 5 <= d.size(); at++) {
        if (d[at] != '.' || toupper(d[at + 1]) != 'P' || toupper(d[at + 2]) != 'A' || toupper(d[at + 3]) != 'K' ||
            d[at + 4] != 0)
            continue;
        size_t start = at;
        while (start > from && d[start - 1] != 0) start--;
        std::string name = std::string("QZNGAR").substr(0, at - start);
        name.resize(at - start, 'Q');
        std::copy(name.begin(), name.end(), d.begin() + start);
        return name + ".PAK";
    }
    return {};
}

// A game that ends for a joiner takes him back to the multiplayer screen,
// which says why, and his program runs on until he closes it: a start-up
// record that names a model archive he lacks (the proxy puts "QZNGAR.PAK"
// into every one to A, then a forged one for the next level makes him leave
// his), the host's window closed, the server's console kicking both
// players. Each joiner put out waits for the screen and its line, then for
// his end; the others fly on.
TEST(KrxHostileRun, AGameThatEndsTakesTheJoinerBackToTheMultiplayerScreen) {
    enum What { MISSING_ARCHIVE, HOST_CLOSED, KICKED };
    struct Case {
        const char* name;
        What what;
        std::string reason;
        bool bOut;
    } cases[] = {
        {"hostile_missing", MISSING_ARCHIVE, "is missing", false},
        {"hostile_closed", HOST_CLOSED, "The host closed the session", true},
        {"hostile_kicked", KICKED, "You were removed from the game.", true},
    };
    const std::string back = "0 wait log menu multiplayer game ended\n0 wait screen WndMulti\n";
    for (Case& c : cases) {
        Game g{c.name};
        g.aScript = back;
        g.bFliesOn = !c.bOut;
        const std::string act = run_DataDirName(std::string(c.name) + "_server") + "/act";
        if (c.what == HOST_CLOSED) g.serverScript = run_WaitFile(act, "now") + "20 close\n";
        if (c.what == KICKED)
            g.serverScript = run_WaitFile(act, "now") + "0 key F3\n" + run_TypeLine(2, "kick 0") + "6 key RETURN\n" +
                             "0 wait log console\n0 key F3\n" + run_TypeLine(2, "kick 1") + "6 key RETURN\n";
        std::string archive;
        ASSERT_TRUE(g.Run(c.bOut ? back : "", [&] {
            if (c.what == MISSING_ARCHIVE) {
                {
                    std::lock_guard<std::mutex> lock(g.proxy.lock);
                    g.proxy.startupRewrite = [](std::vector<uint8_t>& d) { MissingArchive(d, kHeader + 70); };
                }
                std::vector<uint8_t> startup = g.proxy.Last(false, true);
                ASSERT_GT(startup.size(), 70u);
                archive = MissingArchive(startup, 70);
                ASSERT_FALSE(archive.empty());
                Put32(startup.data() + 42, Get32(startup.data() + 42) + 1);
                Put32(startup.data() + 46, Get32(startup.data() + 46) + 200);
                ASSERT_TRUE(g.proxy.Inject(false, startup));
            } else {
                std::ofstream(g.serverDir + "/act") << "now\n";
            }
            ASSERT_TRUE(run_Await(g.aDir + "/sim.log", "menu multiplayer game ended")) << c.name;
            if (c.bOut) ASSERT_TRUE(run_Await(g.bDir + "/sim.log", "menu multiplayer game ended")) << c.name;
        }));
        // Each program ran to the end its script gave it: a joiner put out
        // reached his multiplayer screen and closed from there.
        EXPECT_EQ(g.server.exitCode, 0) << c.name << g.server.err;
        EXPECT_EQ(g.a.exitCode, 0) << c.name << g.a.err;
        EXPECT_EQ(g.b.exitCode, 0) << c.name << g.b.err;
        if (c.what == MISSING_ARCHIVE) c.reason = archive + "\" " + c.reason;
        const size_t over = g.aLog.find("menu multiplayer game ended: ");
        if (over == std::string::npos) {
            ADD_FAILURE() << c.name << ": A never came back to the multiplayer screen" << g.aLog;
            continue;
        }
        EXPECT_NE(g.aLog.find(c.reason, over), std::string::npos) << c.name << ": the screen says why" << g.aLog;
        if (c.bOut) {
            EXPECT_NE(g.bLog.find("menu multiplayer game ended: " + c.reason), std::string::npos) << c.name << g.bLog;
        } else {
            EXPECT_EQ(g.bLog.find("game ended"), std::string::npos) << c.name << g.bLog;
            EXPECT_NE(g.bLog.find(" client frame=512 "), std::string::npos) << c.name << g.bLog;
        }
    }
}

// A stranger on his own loopback address, with raw sockets: the header of
// a datagram of the transport, and its parts.
std::vector<uint8_t> Datagram(uint8_t kind, uint32_t seq, uint32_t tag, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> d = {'Q', 'X', 2, kind, 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(d.data() + 4, seq);
    Put32(d.data() + 8, tag);
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}

int OpenOn(uint32_t ip) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = Loopback(0);
    a.sin_addr.s_addr = htonl(ip);
    if (fd >= 0 && bind(fd, (const sockaddr*)&a, sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The next datagram of the kind on the socket within the time, or empty.
std::vector<uint8_t> AwaitKind(int fd, uint8_t kind, int ms) {
    std::vector<uint8_t> buf(2048);
    for (const auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        const ssize_t n = recv(fd, buf.data(), buf.size(), 0);
        if (n >= (ssize_t)kHeader && buf[3] == kind) return std::vector<uint8_t>(buf.begin(), buf.begin() + n);
    }
    return {};
}

// The stranger's half-open joins: every 200 ms each of his ports that is
// not in asks (answering the challenge it gets), each one in is kept
// alive with a ping; until `stop`, and never longer than `seconds`. A join
// the server answered counts as in for 4.5 s (the server lets it go after
// 5 s without a player), so that the most counted in at once is never more
// than the server held.
struct HalfOpener {
    static constexpr int kPorts = 12;
    std::atomic<bool> stop{false};
    std::atomic<int> mostIn{0};
    std::thread t;
    void Start(uint16_t port, const std::vector<uint8_t>& session, double seconds) {
        t = std::thread([=, this] {
            struct Port {
                int fd = -1;
                uint32_t tag = 0, base = 0, challenge = 0, seq = 0;
                bool in = false;
                Clock::time_point acceptedAt{};
            };
            std::vector<Port> ports(kPorts);
            const sockaddr_in server = Loopback(port);
            for (int i = 0; i < kPorts; i++) {
                ports[i].fd = OpenOn(0x7F000002u);
                ports[i].tag = 0x51000000u + (uint32_t)i;
                ports[i].base = ports[i].seq = 0x1000u * (uint32_t)(i + 1);
            }
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            while (!stop && Clock::now() < end) {
                int in = 0;
                for (Port& p : ports) {
                    if (p.fd < 0) continue;
                    if (p.in && Clock::now() - p.acceptedAt > std::chrono::milliseconds(4500)) {
                        // Counted out: a join of its own from here on.
                        p.in = false;
                        p.tag += 0x100;
                        p.challenge = 0;
                    }
                    std::vector<uint8_t> d;
                    if (!p.in) {
                        std::vector<uint8_t> join(session.begin() + 208, session.begin() + 240);
                        join.resize(join.size() + 64 + 8);
                        Put32(join.data() + 96, p.tag);
                        Put32(join.data() + 100, p.base);
                        d = Datagram(3, 0, p.challenge, join);
                    } else {
                        d = Datagram(kPing, ++p.seq, p.challenge, {});
                    }
                    sendto(p.fd, d.data(), d.size(), 0, (const sockaddr*)&server, sizeof server);
                    std::vector<uint8_t> buf(2048);
                    ssize_t n;
                    while ((n = recv(p.fd, buf.data(), buf.size(), MSG_DONTWAIT)) >= (ssize_t)kHeader) {
                        if (Get32(buf.data() + 8) != p.tag) continue;  // for a join before
                        if (buf[3] == 12 && n == (ssize_t)kHeader + 4) p.challenge = Get32(buf.data() + kHeader);
                        if (buf[3] == 4 && !p.in) p.in = true, p.acceptedAt = Clock::now();
                        if (buf[3] == kClose) p.in = false, p.challenge = 0;
                    }
                    in += p.in;
                }
                if (in > mostIn) mostIn = in;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
            for (Port& p : ports) close(p.fd);
        });
    }
    ~HalfOpener() {
        stop = true;
        if (t.joinable()) t.join();
    }
};

// A stranger on an address of his own (127.0.0.2) cannot keep players out
// of a server that takes two, nor aim its replies at anyone: his joins from
// a dozen ports, each answering the server's challenge and kept alive by
// pings all game long, are answered only a few at a time and hold no
// place, so A and B both join and fly, and the server's log says it refused
// him; of 300 enumeration requests sent within a second to the server with
// one address, only a few are answered.
TEST(KrxHostileRun, AStrangersHalfOpenJoinsAndEnumerationsCostNobody) {
    Game g{"hostile_halfopen"};
    g.serverSettings = {"DEATHMATCH_MAX_PLAYERS 2", "HOST_GAME_TYPE 0"};
    HalfOpener stranger;
    int replies = -1;
    g.beforeJoiners = [&](uint16_t port) {
        const int fd = OpenOn(0x7F000003u);
        ASSERT_GE(fd, 0);
        const sockaddr_in server = Loopback(port);
        const uint8_t app[16] = {0x40, 0x74, 0x41, 0xA8, 0x59, 0x93, 0xD2, 0x11, 0xA5, 0x46, 0x00, 0xC0, 0xF0, 0x16, 0x5D, 0x06};
        const std::vector<uint8_t> request = Datagram(1, 0, 0, std::vector<uint8_t>(app, app + 16));
        std::vector<uint8_t> session;
        for (int k = 0; k < 20 && session.empty(); k++) {
            sendto(fd, request.data(), request.size(), 0, (const sockaddr*)&server, sizeof server);
            std::vector<uint8_t> d = AwaitKind(fd, 2, 500);
            if (d.size() == kHeader + 256) session.assign(d.begin() + kHeader, d.end());
        }
        ASSERT_FALSE(session.empty()) << "the server answers an enumeration";
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        for (int n = 0; n < 300; n++) {
            sendto(fd, request.data(), request.size(), 0, (const sockaddr*)&server, sizeof server);
            if (n % 30 == 29) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        replies = 0;
        while (!AwaitKind(fd, 2, 300).empty()) replies++;
        close(fd);
        stranger.Start(port, session, 200);
        // The stranger's joins are in before the players come.
        const auto end = Clock::now() + std::chrono::seconds(10);
        while (stranger.mostIn < (int)4 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    };
    ASSERT_TRUE(g.Run("", [&] { run_Await(g.aDir + "/sim.log", " client frame=512 "); }));
    stranger.stop = true;
    g.ExpectClean();
    EXPECT_NE(g.aLog.find(" client frame=512 "), std::string::npos) << "A joined and flies" << g.aLog;
    EXPECT_GE(replies, 1);
    EXPECT_LE(replies, 16) << "session replies to one address in a second";
    EXPECT_GE(stranger.mostIn.load(), 1);
    EXPECT_LE(stranger.mostIn.load(), 4) << "the stranger's joins answered at a time";
    EXPECT_NE(g.serverLog.find("quillax join refused from 127.0.0.2"), std::string::npos) << g.serverLog;
}

// A map change on a server that is late for A: after the new level's
// start-up packet, which makes A leave his level, the server's game packets
// reach A as bare pings while he waits for 480 of his frames (30 of his
// packets), far beyond what a waiting joiner used to allow. A hears his
// server all along, so he waits; then he takes the server's start-up record
// and flies the new map, as B does.
TEST(KrxHostileRun, AJoinerWaitsForALateServerAsLongAsItIsHeard) {
    Game g{"hostile_late"};
    g.serverEnv = {"KRX_MISSION=QJDM01.ORF"};
    g.serverScript = run_WaitFile(run_DataDirName("hostile_late_server") + "/next", "map") + "0 key F3\n" +
                     run_TypeLine(2, "next map") + "4 key RETURN\n";
    bool held = false;
    ASSERT_TRUE(g.Run("", [&] {
        g.proxy.Hold(30);
        std::ofstream(g.serverDir + "/next") << "map\n";
        ASSERT_TRUE(run_Await(g.aDir + "/sim.log", " next\n"));
        const auto end = Clock::now() + std::chrono::seconds(120);
        while (g.proxy.Holding() && Clock::now() < end &&
               run_ReadAll(g.aDir + "/sim.log").find(" client wait ended") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        held = !g.proxy.Holding();
        run_Await(g.aDir + "/sim.log", " client frame=256 ", " next\n");
        run_Await(g.bDir + "/sim.log", " client frame=256 ", " next\n");
    }));
    g.ExpectClean();
    EXPECT_TRUE(held) << "A never sent the packets of the hold" << g.aLog;
    const size_t reload = g.serverLog.find(" server reload QJDM");
    ASSERT_NE(reload, std::string::npos) << g.serverLog;
    for (int slot = 0; slot < 2; slot++)
        EXPECT_NE(g.serverLog.find(" slot active " + std::to_string(slot), reload), std::string::npos)
            << "slot " << slot << " came back\n" << g.serverLog;
    for (const std::string* log : {&g.aLog, &g.bLog}) {
        const size_t next = log->find(" next\n");
        ASSERT_NE(next, std::string::npos) << *log;
        EXPECT_EQ(log->find(" client wait ended", next), std::string::npos) << *log;
        EXPECT_NE(log->find(" client level QJDM", next), std::string::npos) << *log;
        EXPECT_NE(log->find(" client frame=256 ", next), std::string::npos) << "flies the new map" << *log;
    }
}

}  // namespace
