// A game of several players on loopback as they meet it: a host that plays
// and two joiners, each in a process of his own.
#include <gtest/gtest.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

// The player list (P) in a 640x480 frame: a row of a player in the game
// reads his slot number and his name, a free slot's row "-----". The ink of
// a row to the right of where the dashes end tells them apart.
int32_t NameInk(const _EIMAGE2* frame, int32_t row) {
    const int32_t y = 2 * (30 + 11 * row);
    return run_Count(frame, 2 * 90 + 64, y, 2 * 240, y + 20,
                     [](RunRgb c) { return c.r + c.g + c.b > 360 || (c.r > 150 && c.g > 120); });
}

// A host who plays and two joiners: the second joiner, the last to come in,
// opens his player list once he flies and sees all three named, the host's
// own and the first joiner's rows among them, which he was never in the game
// to hear announced. The host stays until both joiners have gone; the first
// joiner until the second one's list was drawn.
TEST(KrxPlayersRun, TheLastJoinersPlayerListNamesEveryone) {
    const std::string port = run_FreePort();
    RunPeer hostPeer{"names_host", "0 wait file joiner0.end ended\n0 wait file joiner1.end ended\n20 close\n", 8000,
                     {"KRX_LAUNCH=host:" + port}};
    RunPeer firstPeer{"names_first",
                      std::string(kRunJoinerFlies) +
                          run_WaitFile(run_DataDirName("names_second") + "/sim.log", "client frame=512") +
                          "20 close\n",
                      8000, {"KRX_LAUNCH=join:127.0.0.1:" + port}};
    // He opens the list once his client has flown 256 frames.
    const std::string dump = run_DataDirName("names_second") + "/frames";
    RunPeer secondPeer{"names_second",
                       std::string(kRunJoinerFlies) + "0 wait log client frame=256\n10 key P\n0 wait log client frame=512\n"
                                                       "20 close\n",
                       8000,
                       {"KRX_LAUNCH=join:127.0.0.1:" + port, "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1"}};
    ASSERT_TRUE(run_HostAndJoiners(hostPeer, {&firstPeer, &secondPeer}, 1));
    for (const RunPeer* p : {&hostPeer, &firstPeer, &secondPeer}) ASSERT_EQ(p->result.exitCode, 0) << p->result.err;
    ASSERT_GT(run_LogTick(hostPeer.log, " slot active 2"), 0) << hostPeer.log.substr(0, 4000);
    const long opened = run_WaitEnd(secondPeer.result.err, "log \"client frame=256\"");
    ASSERT_GT(opened, 0) << secondPeer.result.err;
    _EIMAGE2* list = run_LoadFrameBefore(dump, opened + 40, 25);
    ASSERT_NE(list, nullptr);
    // Slots 0 to 2 are the three players, slot 3 is free.
    for (int32_t row = 0; row < 3; row++) EXPECT_GT(NameInk(list, row), 40) << "row " << row;
    EXPECT_LT(NameInk(list, 3), 10);
    img_Free(list);
}

// Runs `body` on a thread of its own in a new network namespace that holds
// its loopback interface alone, brought up; the programs that `body` starts
// (from that thread or threads it makes) live there and reach nothing else.
// False, with the reason, when no such namespace can be made here.
bool InANetworkOfItsOwn(const std::function<void()>& body, std::string* why) {
    bool made = false;
    std::thread own([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            *why = std::string("unshare(CLONE_NEWNET): ") + strerror(errno);
            return;
        }
        struct if_nameindex* names = if_nameindex();
        bool loopbackOnly = names != nullptr;
        for (struct if_nameindex* n = names; n && n->if_index; n++) loopbackOnly = loopbackOnly && strcmp(n->if_name, "lo") == 0;
        if (names) if_freenameindex(names);
        if (!loopbackOnly) {
            *why = "the new namespace holds interfaces other than lo";
            return;
        }
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        ifreq r{};
        strcpy(r.ifr_name, "lo");
        const bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &r) == 0 && (r.ifr_flags |= IFF_UP, true) &&
                        ioctl(fd, SIOCSIFFLAGS, &r) == 0;
        if (fd >= 0) close(fd);
        if (!up) {
            *why = std::string("lo cannot be brought up: ") + strerror(errno);
            return;
        }
        made = true;
        body();
    });
    own.join();
    return made;
}

// A player on a local network searches with no address typed in: his
// search asks the network at the game's port and lists the dedicated server
// that a machine of that network hosts, which he then joins. Both programs
// run in a network of their own (loopback only), where the search's
// broadcast goes to 127.255.255.255. The multiplayer screen starts on the
// online service: two steps right give TCP/IP.
TEST(KrxPlayersRun, ASearchWithNoAddressListsAHostOnTheSameMachine) {
    const std::string hostSim = run_DataDirName("lan_host") + "/sim.log";
    const std::string dump = run_DataDirName("lan_join") + "/frames";
    RunPeer hostPeer{"lan_host", kRunAfterTheJoiner, 6000, {"KRX_LAUNCH=dedicated"}};
    RunPeer joinPeer{"lan_join",
                     "0 wait screen WndMain\n" + run_Click(10, 320, 222) + "0 wait screen WndMulti\n" +
                         run_Click(20, 612, 78) + run_Click(70, 612, 78) +
                         run_WaitFile(hostSim, "server start mode=") + run_Click(10, 120, 330) +
                         "0 wait log menu sessions 1\n" + run_Click(10, 330, 330) +
                         "0 wait log client startup number=\n100 close\n",
                     6000,
                     {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1"}};
    joinPeer.settings = {"IP_ADDRESS \"\""};
    std::string why;
    bool ran = false;
    if (!InANetworkOfItsOwn([&] { ran = run_HostAndJoin(hostPeer, joinPeer); }, &why))
        GTEST_SKIP() << "no network namespace of its own: " << why;
    ASSERT_TRUE(ran);
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    // The session found shows its name on the first session button.
    run_ExpectSessionListed(joinPeer.result.err, dump);
    // He joined it and flew.
    EXPECT_NE(hostPeer.log.find(" slot active 0"), std::string::npos) << hostPeer.log.substr(0, 3000);
    EXPECT_NE(joinPeer.log.find(" client startup number="), std::string::npos) << joinPeer.log.substr(0, 3000);
}

}  // namespace
