/*
 * Tests the server's announce path and its console helpers against the process-wide records
 * (net_Process, net_Flight, settings_Process, world_Process), which each test sets directly before
 * calling the code under test. The announce tests cover how a datagram is framed with its CRC
 * check word, the announce and delete texts, the defaults taken from KRX_MASTER_SERVER, the UDP
 * port search, and a full send that a local socket receives in place of the master server.
 * OpenMasterServer has to run before Server_AnnounceOpen, because the open reads the address the
 * defaults stored. The other tests cover the chat log ring, the console command tables, clock and
 * date text, the window title, and the console's input line. Tests that point shared records at
 * local data reset those records before returning, so later tests never read freed memory.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "base/app.h"
#include "base/filetable.h"
#include "fixtures/heaps.h"
#include "mkdata.h"
#include "net/announce.h"
#include "net/rules.h"
#include "net/server.h"
#include "display/hw3d.h"
#include "display/vid.h"
#include "shell/startup.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "net/console.h"
#include "net/server_calls.h"
#include "net/net_state.h"
#include "platform/sockets.h"
#include "base/settings.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

// A text of three bytes comes out as seven: the CRC of the text as a little-endian word, followed
// by the text bytes unchanged.
TEST(AnnounceCheckWord, ShortTextKeepsItsBytesAndCarriesTheCrc) {
    EXPECT_EQ(net_Crc32Mpeg2((const uint8_t*)"123456789", 9), 0x0376E6E7u);  // published check value
    uint8_t out[16];
    ASSERT_EQ(net_DatagramBuild(out, sizeof out, "abc", 3), 7);
    uint32_t crc = net_Crc32Mpeg2((const uint8_t*)"abc", 3);
    // out[0] is the word's lowest byte, so the check word is stored little-endian.
    EXPECT_EQ(out[0] | out[1] << 8 | out[2] << 16 | (uint32_t)out[3] << 24, crc);
    EXPECT_EQ(memcmp(out + 4, "abc", 3), 0);
}

// When the text is at least 32 bytes long, the check word and the low bits trade places: bit i of
// the word carries bit 0 of text byte i, and bit 0 of output byte 4+i carries CRC bit i.
TEST(AnnounceCheckWord, LongTextSwapsBitZeroOfItsFirst32Bytes) {
    // Alternate even and odd bytes so that every bit 0 is known.
    char text[40];
    // 'a' is 97, so it gives bit 1, and 'b' is 98, so it gives bit 0; index 26 starts again at
    // 'a'.
    for (int i = 0; i < 40; ++i) text[i] = (char)('a' + (i % 26));
    // At a length of 32, every text byte takes part in the swap. At 40, the last 8 bytes come
    // after the swapped block and are copied unchanged.
    for (size_t n : {size_t(32), size_t(40)}) {
        uint8_t out[64];
        ASSERT_EQ(net_DatagramBuild(out, sizeof out, text, n), (int32_t)(n + 4));
        // The CRC is taken over the text before the swap, so it is compared here with the text as
        // the caller passed it.
        uint32_t crc = net_Crc32Mpeg2((const uint8_t*)text, n);
        uint32_t word = out[0] | out[1] << 8 | out[2] << 16 | (uint32_t)out[3] << 24;
        for (int i = 0; i < 32; ++i) {
            EXPECT_EQ((word >> i) & 1u, (uint32_t)(text[i] & 1)) << i;
            EXPECT_EQ(out[4 + i] & 1u, (crc >> i) & 1u) << i;
            // Only bit 0 of each of the first 32 bytes is traded; the upper seven bits keep the
            // text's value.
            EXPECT_EQ(out[4 + i] & 0xFE, text[i] & 0xFE) << i;
        }
        // For n = 32 this compares zero bytes.
        EXPECT_EQ(memcmp(out + 36, text + 32, n - 32), 0);
        char back[64];
        size_t got = 0;
        // Decoding reverses the swap and reports the text length as the datagram length minus the
        // 4-byte word.
        ASSERT_EQ(net_DatagramDecode(out, n + 4, back, sizeof back, &got), 0);
        EXPECT_EQ(got, n);
        EXPECT_EQ(memcmp(back, text, n), 0);
        // Byte 10 is text byte 6, and 0x40 is not one of the traded bits, so the flip changes the
        // text and the CRC no longer matches.
        out[10] ^= 0x40;  // a damaged byte fails the check
        EXPECT_EQ(net_DatagramDecode(out, n + 4, back, sizeof back, &got), -1);
    }
}

TEST(AnnounceCheckWord, BuildAndDecodeRefuseWhatDoesNotFit) {
    uint8_t out[8];
    // Five text bytes plus the 4-byte word make 9, one more than the 8-byte buffer holds.
    EXPECT_EQ(net_DatagramBuild(out, sizeof out, "abcde", 5), -1);
    // A 3-byte buffer cannot hold the word even when the text is empty.
    EXPECT_EQ(net_DatagramBuild(out, 3, "", 0), -1);
    char text[4];
    // Three received bytes are fewer than the check word needs.
    EXPECT_EQ(net_DatagramDecode(out, 3, text, sizeof text, nullptr), -1);
    EXPECT_EQ(net_DatagramDecode((const uint8_t*)"\0\0\0\0abcdef", 10, text, sizeof text, nullptr), -1);
}

// In the text, spaces and '=' both become '+': "Region=1" reads "Region+1". The returned count
// excludes the terminator.
TEST(AnnounceText, ItemsAreEscapedAndAnEmptyCountryReadsDashes) {
    AnnounceFields f = {"brenumo", 2300, 7, "Blue Sky", "", "Capture the flag", "Region=1", "Dawn",
                        3, 16, 1, 2, 0};
    char out[512];
    int32_t n = Server_AnnounceTextBuild(out, sizeof out, &f);
    ASSERT_GT(n, 0);
    EXPECT_STREQ(out,
                 "brenumo Port = 2300 AppId = 7 ServerName = Blue+Sky Country = --- GameType = "
                 "Capture+the+flag Region = Region+1 TimeOfDay = Dawn Players = 3 MaxPlayers = 16 "
                 "KRX = 1 TVLAR = 2 WXN = 0");
    EXPECT_EQ(n, (int32_t)strlen(out));
    f.country = "NZ";
    ASSERT_GT(Server_AnnounceTextBuild(out, sizeof out, &f), 0);
    EXPECT_NE(strstr(out, "Country = NZ "), nullptr);
    // A buffer too small for the whole text gives -1; the text is never cut short.
    EXPECT_EQ(Server_AnnounceTextBuild(out, 20, &f), -1);
    // The 26 characters are the 7-letter id, the 8 of " Port = ", the 4 digits and the 7 of "
    // Delete".
    ASSERT_EQ(Server_AnnounceDeleteText(out, sizeof out, "qolvatz", 2300), 26);
    EXPECT_STREQ(out, "qolvatz Port = 2300 Delete");
}

TEST(AnnounceDefaults, PortsIdentifiersAndTheMasterServerFromTheEnvironment) {
    unsetenv("KRX_MASTER_SERVER");
    app_ServerDefaultsSet();
    EXPECT_EQ(net_Process.announce.Announce.enable, 1);
    EXPECT_EQ(net_Process.announce.Announce.masterPort, 3875);
    EXPECT_STREQ(net_Process.announce.Announce.idPassword, "qolvatz");
    EXPECT_STREQ(net_Process.announce.Announce.idOpen, "brenumo");
    EXPECT_STREQ(net_Process.announce.Announce.masterAddress, "");
    setenv("KRX_MASTER_SERVER", "127.0.0.1:4000", 1);
    app_ServerDefaultsSet();
    EXPECT_STREQ(net_Process.announce.Announce.masterAddress, "127.0.0.1");
    EXPECT_EQ(net_Process.announce.Announce.masterPort, 4000);
    unsetenv("KRX_MASTER_SERVER");
    EXPECT_EQ(net_ResolveHost("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(net_ResolveHost(""), 0u);
}

// With 1026 and 5122 taken, the search steps 1026, then 1026 + 4096 = 5122, then 5122 + 4096 =
// 9218, and writes the port it bound back through &port.
TEST(AnnounceSockets, TakenPortsMoveUpBy4096AndGiveUpAfterSixteen) {
    // Hold 1026 and 5122 so that the open lands on 9218.
    int32_t held[2] = {sock_OpenUdp(1026), sock_OpenUdp(5122)};
    // The expected port depends on both ports being free before the test begins.
    if (held[0] < 0 || held[1] < 0) GTEST_SKIP() << "ports in use on this machine";
    uint16_t port = 1026;
    ASSERT_EQ(net_SocketsOpen(2, &port, 3875), 0);
    EXPECT_EQ(port, 9218);
    // The length is passed separately from the text. A length of 0 is sent, while 0x10001 (65537)
    // is larger than a UDP datagram can be.
    EXPECT_EQ(net_DatagramSend("x", 0, 0x7F000001u), 0);
    EXPECT_EQ(net_DatagramSend("x", 0x10001, 0x7F000001u), WSAEMSGSIZE);
    EXPECT_EQ(net_SocketsClose(), 0);
    port = 1026;
    // With a first argument of 1 and port 1026 still held, the open reports WSAEADDRINUSE instead
    // of moving up to 5122.
    EXPECT_EQ(net_SocketsOpen(1, &port, 3875), WSAEADDRINUSE);
    // The ports are released so that later tests can open them.
    for (int32_t s : held) sock_Close(s);
}

// Waits for one datagram on the socket and decodes it; "" when none came.
std::string Receive(int32_t sock) {
    uint8_t buf[2048];
    SockAddr from;
    int32_t got = -1;
    // Polls up to 200 times, 5 ms apart, which is about one second, before giving up.
    for (int i = 0; i < 200 && got < 0; ++i) {
        got = sock_RecvFrom(sock, buf, sizeof buf, &from);
        if (got < 0) usleep(5000);
    }
    char text[2048];
    size_t n = 0;
    // A datagram shorter than 4 bytes cannot hold the check word, and one that fails the check
    // also reads as "".
    if (got < 4 || net_DatagramDecode(buf, (size_t)got, text, sizeof text, &n) != 0) return "";
    return std::string(text, n);
}

// A local socket standing in for the master server, which the server
// defaults then name; -1 when it could not be opened.
int32_t OpenMasterServer() {
    // Port 0 lets the system pick a free port; sock_LocalPort then reads which port was given.
    const int32_t master = sock_OpenUdp(0);
    if (master < 0) return -1;
    const std::string env = "127.0.0.1:" + std::to_string(sock_LocalPort(master));
    setenv("KRX_MASTER_SERVER", env.c_str(), 1);
    app_ServerDefaultsSet();
    // The defaults have already stored the address and port, so the variable is removed to keep it
    // from reaching later tests.
    unsetenv("KRX_MASTER_SERVER");
    return master;
}

// The game-data table gets 841 items in group QJGAME. Only items 833, 452 and 468 have text, and
// they show up as the game type for 1, the region for 2 and the time of day for 1.
TEST(AnnounceSockets, SendReadsTheGameDataTextsAndCountsAircraft) {
    ASSERT_EQ(test_HeapsFresh(0x400000, 0x1000, 0x1000), 0);
    MkTableGroup group{"QJGAME", {}};
    for (uint32_t i = 0; i <= 840; i++) group.items.push_back({"ITEM" + std::to_string(i), "", 0, 0, 0});
    group.items[833].text = "Capture the flag";
    group.items[452].text = "Desert";
    group.items[468].text = "Dusk";
    const std::vector<uint8_t> image = mkdata_TableBuild({group});
    // The built image is relocated into a FileTable, which the level's game-data pointer is set to
    // further down.
    FileTable* table = file_TableRelocate(image.data(), (uint32_t)image.size());
    ASSERT_NE(table, nullptr);

    const int32_t master = OpenMasterServer();
    ASSERT_GE(master, 0);
    net_Process.announce.Announce.gamePort = 2300;
    // Provider -1 is the case in which the open takes effect; with provider 0 the open does
    // nothing.
    settings_Process.app_Settings.CURRENT_PROVIDER = -1;
    snprintf(settings_Process.app_Settings.HOST_GAME_NAME, sizeof settings_Process.app_Settings.HOST_GAME_NAME, "%s", "Blue Sky");
    // With a password set, the announce starts with idPassword "qolvatz" instead of idOpen
    // "brenumo"; the password is cleared again below.
    snprintf(settings_Process.app_Settings.HOST_GAME_PASSWORD, sizeof settings_Process.app_Settings.HOST_GAME_PASSWORD, "%s", "pw");
    settings_Process.app_Settings.HOST_COUNTRY_NAME[0] = 0;
    settings_Process.app_Settings.HOST_GAME_TYPE = 1;
    world_Process.level.level_Region = 2;
    world_Process.level.level_TimeOfDay = 1;
    std::vector<PlayerSlot> slots(SERVER_PLAYERS);
    const char* planes[4] = {"krx", "TVLAR", "Hornet", "KRX"};
    // Slots 0, 2, 4 and 6 are in use. Plane names are counted without regard to case, so "krx" and
    // "KRX" make KRX = 2, "TVLAR" makes 1, and "Hornet" counts toward none.
    for (int i = 0; i < 4; ++i) {
        slots[i * 2].inUse = 1;
        snprintf(slots[i * 2].block.name, sizeof slots[i * 2].block.name, "%s", planes[i]);
    }
    net_Flight.server.Server.player = slots.data();
    // The text takes Players from playerCount, AppId from gameNumber (5) and MaxPlayers from
    // playerSlots (8).
    net_Flight.server.Server.playerCount = 4;
    net_Flight.server.Server.gameNumber = 5;
    net_Process.rules.rules_Settings.playerSlots = 8;

    world_Flight.level.level_GameData = nullptr;  // no game data file: nothing is sent
    Server_AnnounceOpen();
    ASSERT_EQ(net_Process.announce.Announce.open, 1);
    // Because no game data is set, this send produces no datagram; the first one the master
    // receives is the refresh's.
    Server_AnnounceSend();
    world_Flight.level.level_GameData = table;
    Server_AnnounceRefresh();
    EXPECT_EQ(Receive(master),
              "qolvatz Port = 2300 AppId = 5 ServerName = Blue+Sky Country = --- GameType = "
              "Capture+the+flag Region = Desert TimeOfDay = Dusk Players = 4 MaxPlayers = 8 KRX = 2 "
              "TVLAR = 1 WXN = 0");
    EXPECT_EQ(net_Process.console.Server_PlaneCounts[3], 1);
    EXPECT_EQ(net_Process.console.Server_PlaneCounts[4], 4);
    Server_AnnounceClose();
    // Closing sends nothing, so Receive waits its full second and returns "".
    EXPECT_EQ(Receive(master), "");
    world_Flight.level.level_GameData = nullptr;
    // The slot vector is destroyed when the test returns, so the server record must not keep its
    // pointer.
    net_Flight.server.Server.player = nullptr;
    net_Flight.server.Server.playerCount = 0;
    settings_Process.app_Settings.HOST_GAME_PASSWORD[0] = 0;
    sock_Close(master);
}

// Without a master server named, a hosted internet game holds no announce
// port: nothing is opened, sent or closed.
TEST(AnnounceSockets, NoMasterServerOpensNothing) {
    unsetenv("KRX_MASTER_SERVER");
    app_ServerDefaultsSet();
    settings_Process.app_Settings.CURRENT_PROVIDER = -1;
    Server_AnnounceOpen();
    EXPECT_EQ(net_Process.announce.Announce.open, 1);
    // No master server is named, so both socket handles stay -1 even though the open flag reads 1.
    EXPECT_EQ(net_Process.announce.AnnounceSock.a, -1);
    EXPECT_EQ(net_Process.announce.AnnounceSock.b, -1);
    Server_AnnounceDelete();
    Server_AnnounceClose();
    EXPECT_EQ(net_Process.announce.Announce.open, 0);
}

TEST(AnnounceSockets, OpenSendsTheDeleteToTheMasterServerOnlyForInternetGames) {
    const int32_t master = OpenMasterServer();
    ASSERT_GE(master, 0);
    net_Process.announce.Announce.otherCopies = 0;
    net_Process.announce.Announce.gamePort = 2300;
    // An empty password makes the delete line use idOpen "brenumo".
    settings_Process.app_Settings.HOST_GAME_PASSWORD[0] = 0;

    settings_Process.app_Settings.CURRENT_PROVIDER = 0;  // a DirectPlay provider: nothing happens
    Server_AnnounceOpen();
    EXPECT_EQ(net_Process.announce.Announce.open, 0);

    settings_Process.app_Settings.CURRENT_PROVIDER = -1;
    Server_AnnounceOpen();
    ASSERT_EQ(net_Process.announce.Announce.open, 1);
    // Local ports below 1025 are never used.
    EXPECT_GE(net_Process.announce.Announce.localPort, 1025);
    Server_AnnounceDelete();
    uint8_t buf[256];
    SockAddr from;
    int32_t got = -1;
    for (int i = 0; i < 200 && got < 0; ++i) {
        got = sock_RecvFrom(master, buf, sizeof buf, &from);
        if (got < 0) usleep(5000);
    }
    ASSERT_GT(got, 4);
    char text[256];
    size_t n = 0;
    // One byte of the buffer is held back for the terminator written on the next line.
    ASSERT_EQ(net_DatagramDecode(buf, (size_t)got, text, sizeof text - 1, &n), 0);
    text[n] = 0;
    EXPECT_STREQ(text, "brenumo Port = 2300 Delete");
    Server_AnnounceClose();
    EXPECT_EQ(net_Process.announce.Announce.open, 0);
    sock_Close(master);
}

// The log holds four entries. The fifth add drops "one", whose sequence was 0, and the numbers
// carry on from 1 to 4, listed from head (oldest) to tail.
TEST(ServerChatLog, AFullLogDropsItsOldestAndSequencesKeepGrowing) {
    ASSERT_NE(Server_ChatLogCreateArray(4), nullptr);
    const char* lines[5] = {"one", "two", "three", "four", "five"};
    for (const char* l : lines) EXPECT_EQ(Server_ChatLogAdd(l), 0);
    std::string seen;
    uint32_t prev = 0;
    for (ServerChatEntry* e = net_Process.console.Server_Chat.used.head; e; e = e->next) {
        seen += std::string(e->text) + "/" + std::to_string(e->sequence) + " ";
        EXPECT_EQ(e->inUse, 1);
        EXPECT_GE(e->sequence, prev);
        prev = e->sequence;
    }
    EXPECT_EQ(seen, "two/1 three/2 four/3 five/4 ");
    EXPECT_EQ(net_Process.console.Server_Chat.used.count, 4);
    EXPECT_EQ(net_Process.console.Server_Chat.freeList.count, 0);
    std::string longLine(300, 'x');
    // A 300-character line is stored cut to 127 characters.
    Server_ChatLogAdd(longLine.c_str());
    EXPECT_EQ(strlen(net_Process.console.Server_Chat.used.tail->text), 127u);
    Server_ChatLogFree();
    // Once the log is freed, an add still returns 0 and stores nothing. A log of 0 entries is
    // refused with null.
    EXPECT_EQ(net_Process.console.Server_Chat.entries, nullptr);
    EXPECT_EQ(Server_ChatLogAdd("no log"), 0);
    EXPECT_EQ(Server_ChatLogCreateArray(0), nullptr);
}

// These count how many times each handler ran, and the find handler also keeps the line it was
// given.
int g_exactRan, g_findRan;
std::string g_findLine;
void ExactCmd(void) { g_exactRan++; }
void FindCmd(const char* line) {
    g_findRan++;
    g_findLine = line;
}

// Exact entries match the whole line in any case. Find entries match a substring with case taken
// into account and receive the whole line. Both tables end with a null entry.
TEST(ServerConsole, ExactTextsIgnoreCaseAndFoundTextsGetTheLine) {
    static const ServerConsoleExact exact[] = {{"kick all", ExactCmd}, {nullptr, nullptr}};
    static const ServerConsoleFind find[] = {{"Msg", FindCmd}, {nullptr, nullptr}};
    const ScopedValue keepExact(net_Process.console_command.Server_ConsoleExactTable, nullptr);
    const ScopedValue keepFind(net_Process.console_command.Server_ConsoleFindTable, nullptr);
    EXPECT_EQ(Server_ConsoleCommand("KICK ALL"), 0);  // empty tables
    net_Process.console_command.Server_ConsoleExactTable = exact;
    net_Process.console_command.Server_ConsoleFindTable = find;
    EXPECT_EQ(Server_ConsoleCommand("KICK ALL"), 1);
    EXPECT_EQ(g_exactRan, 1);
    EXPECT_EQ(Server_ConsoleCommand("say Msg hello"), 1);
    EXPECT_EQ(g_findLine, "say Msg hello");
    // "msg" does not match "Msg", so g_findRan stays at 1.
    EXPECT_EQ(Server_ConsoleCommand("say msg hello"), 0);  // the search minds case
    EXPECT_EQ(g_findRan, 1);
}

TEST(ServerConsole, ClocksAndDates) {
    struct {
        uint32_t ticks;
        const char* text;
    } clocks[] = {{144000, "01:00:00"}, {2400, "00:01:00"}, {40, "00:00:01"}, {0, "00:00:00"}};
    // The clock counts 40 ticks per second: 40 is one second, 2400 one minute and 144000 one hour.
    for (auto& c : clocks) {
        char out[16];
        Server_FormatClock(out, sizeof out, c.ticks);
        EXPECT_STREQ(out, c.text) << c.ticks;
    }
    // The fields run month, day, year, hour, minute, second, weekday. Weekday 0 reads "Sun" and 6
    // reads "Sat", while 9 and -1 drop the day name. Month 13 reads "Dec" and month 0 reads "Jan".
    // Hour 0 reads 12am, 12 reads 12pm and 13 reads 01pm.
    struct {
        SysDateTime t;
        const char* text;
    } dates[] = {
        {{3, 7, 1999, 0, 5, 9, 0}, "Sun Mar 07, 1999 12:05:09am"},
        {{3, 7, 1999, 13, 0, 0, 9}, "Mar 07, 1999 01:00:00pm"},
        {{13, 1, 2000, 12, 0, 0, 6}, "Sat Dec 01, 2000 12:00:00pm"},
        {{0, 1, 2000, 11, 59, 0, -1}, "Jan 01, 2000 11:59:00am"},
    };
    for (auto& d : dates) {
        char out[64];
        sys_DateTimeFormat(out, sizeof out, &d.t);
        EXPECT_STREQ(out, d.text);
    }
    SysDateTime now;
    EXPECT_EQ(sys_LocalTimeGet(&now), 0);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_GE(now.year, 2000);
    // A null target still returns 0.
    EXPECT_EQ(sys_LocalTimeGet(nullptr), 0);
}

}  // namespace

namespace {

// A title is made only on frames that are multiples of 32, so 64 gets one and 65 does not. A
// minimised window gets "players/peak name" even without a surface. A window that is not minimised
// needs modeSetDone and gets the app's title. A shared process or an active hw3d gives 0 in every
// case.
TEST(ServerConsole, WindowTitleEveryThirtySecondFrame) {
    snprintf(settings_Process.app_Settings.HOST_GAME_NAME, sizeof settings_Process.app_Settings.HOST_GAME_NAME, "%s", "Blue Sky");
    net_Flight.server.Server.playerCount = 3;
    net_Flight.server.Server.peakPlayers = 7;
    world_Process.level.level_GameMode.sharedProcess = 0;
    hw3d_Process.hw3d_Active = 0;
    char title[160];
    struct {
        uint32_t frame;
        int32_t minimised, surface, result;
        const char* text;
    } cases[] = {
        {64, 1, 0, 1, "3/7 Blue Sky"},
        {65, 1, 1, 0, nullptr},   // not every 32nd frame
        {64, 0, 0, 0, nullptr},   // no surface yet
        {64, 0, 1, 1, app_Process.app_Title},
    };
    for (auto& c : cases) {
        net_Flight.server.Server.frame = c.frame;
        vid_Process.vid_State.modeSetDone = c.surface;
        EXPECT_EQ(Server_WindowTitleText(title, sizeof title, c.minimised), c.result) << c.frame;
        if (c.text) {
            EXPECT_STREQ(title, c.text);
        }
    }
    net_Flight.server.Server.frame = 64;
    world_Process.level.level_GameMode.sharedProcess = 1;
    EXPECT_EQ(Server_WindowTitleText(title, sizeof title, 1), 0);
    world_Process.level.level_GameMode.sharedProcess = 0;
    hw3d_Process.hw3d_Active = 1;
    EXPECT_EQ(Server_WindowTitleText(title, sizeof title, 1), 0);
    hw3d_Process.hw3d_Active = 0;
    // The server record is cleared so that later tests start from zeros.
    net_Flight.server.Server = {};
    vid_Process.vid_State.modeSetDone = 0;
}

}  // namespace

namespace {

// The console's input line: printable characters up to 511, backspace takes
// the last one back, anything else is ignored.
TEST(ServerConsoleLine, EditsWithinItsBounds) {
    net_Process.server.Server_Line[0] = 0;
    // 0x7F, 0x1F, tab and 0xE9 fall outside the printable range and are dropped, which leaves "aB
    // ~".
    for (int32_t c : {(int32_t)'a', (int32_t)'B', (int32_t)' ', (int32_t)'~', 0x7F, 0x1F, (int32_t)'\t', 0xE9})
        Server_ConsoleEditLine(c);
    EXPECT_STREQ(net_Process.server.Server_Line, "aB ~");
    Server_ConsoleEditLine('\b');
    EXPECT_STREQ(net_Process.server.Server_Line, "aB ");
    // Three characters plus 600 more stop at 511, the limit of the line.
    for (int i = 0; i < 600; i++) Server_ConsoleEditLine('x');
    EXPECT_EQ(strlen(net_Process.server.Server_Line), 511u);
    // 520 backspaces on 511 characters also shows that a backspace on an empty line leaves it
    // empty.
    for (int i = 0; i < 520; i++) Server_ConsoleEditLine('\b');
    EXPECT_STREQ(net_Process.server.Server_Line, "");
}

}  // namespace
