// Two copies of the program meet through the front end: one hosts a
// deathmatch from the host screen over TCP/IP, the other types the
// address on the multiplayer screen, searches, finds the session on its
// first session button and joins it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/bmp.h"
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
        std::string vk = c == '.' ? "0xBE" : std::string(1, c);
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
constexpr int kHostX = 530, kHostY = 370;

TEST(KrxMultiRun, HostScreenAndMultiplayerScreenMeetOnLoopback) {
    // Both start on the online service (the settings' default): two steps
    // right give TCP/IP. The host's Return is the screen's accept key.
    // Clicks are far apart: two programs paced by the wall clock may draw
    // fewer frames than ticks pass.
    std::string hostScript = Click(150, kMultiX, kMultiY) + Click(250, kTypeRightX, kTypeRightY) +
                             Click(300, kTypeRightX, kTypeRightY) + Click(350, kHostX, kHostY) + "450 key RETURN\n";
    // The first enumeration goes out 80 frames into the search; its answer
    // is read with the next one.
    std::string joinScript = Click(150, kMultiX, kMultiY) + Click(250, kTypeRightX, kTypeRightY) +
                             Click(300, kTypeRightX, kTypeRightY) + Click(350, kAddressX, kAddressY) +
                             Type(400, "127.0.0.1") + Click(460, kSearchX, kSearchY) + Click(800, kJoinX, kJoinY);
    RunPeer hostPeer{"multi_host", hostScript, 1300, {}};
    RunPeer joinPeer{"multi_join", joinScript, 1200, {}};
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
}

}  // namespace

namespace {

// Lines of the log holding `what`.
int Count(const std::string& log, const std::string& what) {
    int n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
    return n;
}

// The crash lines the player was shown.
int CrashLines(const std::string& log) {
    int n = 0;
    for (size_t at = log.find(" client text "); at != std::string::npos; at = log.find(" client text ", at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        for (const char* end : {" crashed.", " flew into the ground.", " made a very hard landing.", " forgot to pull up.",
                                " found the ground.", " is a smoking hole.", " lost control.", " went down on his own."})
            if (line.size() > strlen(end) && line.compare(line.size() - strlen(end), std::string::npos, end) == 0) n++;
    }
    return n;
}

// A host that plays takes off, then pushes the nose down into the ground
// while a joiner sits on the runway: both players are told of the crash
// once, and the game goes on without the server's record of the wreck
// crashing again.
TEST(KrxMultiRun, AHostsCrashIsToldOnceToEveryPlayer) {
    std::string port = std::to_string(20000 + (getpid() + 7000) % 10000);
    RunPeer hostPeer{"crash_host", std::string(kRunClimbOut) + "1150 keydown UP\n", 1700,
                     {"KRX_LAUNCH=host:" + port}};
    RunPeer joinPeer{"crash_join", "", 1640, {"KRX_LAUNCH=join:127.0.0.1:" + port}};
    ASSERT_TRUE(run_HostAndJoin(hostPeer, joinPeer));
    ASSERT_EQ(hostPeer.result.exitCode, 0) << hostPeer.result.err;
    ASSERT_EQ(joinPeer.result.exitCode, 0) << joinPeer.result.err;
    const std::string &hostLog = hostPeer.log, &joinLog = joinPeer.log;
    ASSERT_EQ(Count(hostLog, " player crash "), 1) << hostLog;
    EXPECT_EQ(CrashLines(hostLog), 1) << hostLog;
    EXPECT_EQ(CrashLines(joinLog), 1) << joinLog;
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
    // Multiplayer, Host (deathmatch); row 1 one step left, row 2 one step
    // right; the game type's right arrow (capture the flag).
    const std::string script = run_Click(140, kMultiX, kMultiY) + run_Click(340, kHostX, kHostY) + "400 mouse 320 420\n" +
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
    img_Free(dm);
    img_Free(ctf);
    const std::string ini = run_ReadAll(dir + "/KRX.INI");
    EXPECT_NE(ini.find("DEATHMATCH_MAX_PLAYERS 15"), std::string::npos) << ini;
    EXPECT_NE(ini.find("DEATHMATCH_BLACKOUTS 1"), std::string::npos);
    EXPECT_NE(ini.find("HOST_GAME_TYPE 1"), std::string::npos);
}

}  // namespace
