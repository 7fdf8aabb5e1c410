// Quick map changes on a dedicated server with two joiners: every joiner
// comes back into the game on the last map, whatever state the changes
// caught his start-up in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "run_util.h"

namespace {

// The log from the last line holding `what` on (empty when there is none).
std::string FromLast(const std::string& log, const std::string& what) {
    const size_t at = log.rfind(what);
    return at == std::string::npos ? std::string() : log.substr(at);
}

// The number after "copies=" on the first client frame or stop line of the
// log, or -1: the server's objects the joiner had copies of then.
long Copies(const std::string& log) {
    const size_t at = log.find(" copies=");
    return at == std::string::npos ? -1 : strtol(log.c_str() + at + 8, nullptr, 10);
}

// "next map" commands on the server's console in quick succession, the first
// once both joiners' slots have gone active: three 60 server ticks (1.5 s)
// apart, then three more ever closer (52, 44, 36 ticks), so that some change
// catches each joiner just as his start-up confirm is on its way, whatever
// his level loads take on this machine. Afterwards both joiners' slots go
// active on the last map and their clients get the server's objects. The
// joiners search and join as the multiplayer screen does; each leaves once
// he has flown 256 frames of the last map, and the server once both have
// gone. The tick limits only bound a run that goes wrong.
TEST(KrxReloadRun, JoinersComeBackAfterQuickMapChanges) {
    const std::string port = run_FreePort();
    ASSERT_FALSE(port.empty());
    const std::string serverDir = run_FreshDataDir("reload_host");
    ASSERT_FALSE(serverDir.empty());
    const std::string serverSim = serverDir + "/sim.log";
    std::string serverScript = run_WaitFile(serverSim, "slot active 0") + run_WaitFile(serverSim, "slot active 1");
    for (int tick : {0, 60, 120, 172, 216, 252})
        serverScript += std::to_string(tick) + " key F3\n" + run_TypeLine(tick + 2, "next map") +
                        std::to_string(tick + 4) + " key RETURN\n";
    serverScript += run_WaitFile(serverDir + "/joiners.end", "gone") + "20 close\n";
    std::vector<std::string> joinDirs;
    for (int i = 0; i < 2; i++) {
        joinDirs.push_back(run_FreshDataDir("reload_join" + std::to_string(i)));
        ASSERT_FALSE(joinDirs.back().empty());
    }
    RunResult server;
    std::string serverLog;
    std::vector<RunResult> joiners(2);
    std::vector<std::string> joinLogs(2);
    std::thread serverRun([&] {
        server = run_Krx(serverDir, serverScript, 12000, &serverLog,
                         {"KRX_REALTIME=1", "KRX_LAUNCH=dedicated:" + port, "KRX_MISSION=QJDM01.ORF"});
    });
    // The joiners search once the server runs.
    const bool started = run_Await(serverSim, " server start ");
    std::vector<std::thread> runs;
    for (int i = 0; started && i < 2; i++)
        runs.emplace_back([&, i] {
            joiners[i] = run_Krx(joinDirs[i], run_WaitFile(joinDirs[i] + "/done", "yes") + "10 close\n", 12000,
                                 &joinLogs[i], {"KRX_REALTIME=1", "KRX_LAUNCH=join:127.0.0.1:" + port});
        });
    // The sixth change is the server's level run 6; each joiner flies 256
    // frames of its level.
    if (started && run_Await(serverSim, " slot active 0\n", " server run 6\n") &&
        run_Await(serverSim, " slot active 1\n", " server run 6\n")) {
        const std::string last = FromLast(run_ReadAll(serverSim), " server reload ");
        const std::string level = " client level " + last.substr(15, last.find('\n') - 15) + "\n";
        for (const std::string& dir : joinDirs) run_Await(dir + "/sim.log", " client frame=256 ", level);
    }
    for (const std::string& dir : joinDirs) std::ofstream(dir + "/done") << "yes\n";
    for (std::thread& t : runs) t.join();
    std::ofstream(serverDir + "/joiners.end") << "gone\n";
    serverRun.join();

    ASSERT_TRUE(started) << serverLog;
    ASSERT_EQ(server.exitCode, 0) << server.err;
    // Both joiners were in the game when the changes began: the storm
    // caught them flying.
    const long firstReload = run_LogTick(serverLog, " server reload ");
    ASSERT_GT(firstReload, 0) << serverLog;
    for (int slot = 0; slot < 2; slot++) {
        const long active = run_LogTick(serverLog, " slot active " + std::to_string(slot));
        ASSERT_GT(active, 0) << serverLog << joiners[0].err << joinLogs[0] << joiners[1].err << joinLogs[1];
        ASSERT_LT(active, firstReload) << "joiner " << slot << " came too late for the changes\n" << serverLog;
    }
    // Six changes, then both slots went active on the last map.
    int reloads = 0;
    for (size_t at = serverLog.find(" server reload "); at != std::string::npos;
         at = serverLog.find(" server reload ", at + 1))
        reloads++;
    ASSERT_EQ(reloads, 6) << serverLog;
    const std::string lastMap = FromLast(serverLog, " server reload ");
    const std::string mission = lastMap.substr(15, lastMap.find('\n') - 15);
    for (int slot = 0; slot < 2; slot++)
        EXPECT_NE(lastMap.find(" slot active " + std::to_string(slot) + "\n"), std::string::npos)
            << "slot " << slot << "\n" << serverLog;
    // Each joiner flies on the last map with the server's objects about him
    // (the other joiner's aircraft among them), not alone.
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(joiners[i].exitCode, 0) << joiners[i].err;
        const std::string onLast = FromLast(joinLogs[i], " client level ");
        ASSERT_EQ(onLast.find(" client level " + mission + "\n"), 0u) << joinLogs[i];
        EXPECT_GT(Copies(onLast), 0) << "joiner " << i << "\n" << joinLogs[i];
    }
}

}  // namespace
