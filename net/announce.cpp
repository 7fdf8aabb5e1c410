// The dedicated server's announcement to the master server: the default
// settings, the check word and datagrams, the two UDP sockets, and the
// texts that add, refresh and delete the game on the master's list.
#include "net/announce.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/console.h"
#include "net/driver.h"
#include "net/rules.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "net/net_state.h"
#include "platform/sockets.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "base/settings.h"
#include "base/app.h"
#include "world/level.h"
#include "world/world_state.h"

// Copies at most cap - 1 characters and always ends dst with a terminator; a null src gives an
// empty string, and a longer src is cut short rather than overrunning dst.
static void CopyBounded(char* dst, size_t cap, const char* src) {
    size_t i = 0;
    for (; src && src[i] && i + 1 < cap; ++i) dst[i] = src[i];
    dst[i] = 0;
}

// The master server is a deployment value: KRX_MASTER_SERVER=ADDRESS[:PORT].
void app_ServerDefaultsSet(void) {
    // The sockets start closed and announcing starts enabled, but nothing is sent until a master
    // address is set below.
    net_Process.announce.Announce.open = 0;
    net_Process.announce.Announce.enable = 1;
    net_Process.announce.Announce.masterPort = 3875;
    // Copies on one machine announce from different ports.
    net_Process.announce.Announce.otherCopies = app_Process.app_VersionRecord.instance > 1 ? app_Process.app_VersionRecord.instance - 1 : 0;
    // An empty address with masterIp 0 keeps Announcing false, so by default no socket is opened.
    net_Process.announce.Announce.masterAddress[0] = 0;
    net_Process.announce.Announce.masterIp = 0;
    CopyBounded(net_Process.announce.Announce.idPassword, sizeof net_Process.announce.Announce.idPassword, "qolvatz");
    CopyBounded(net_Process.announce.Announce.idOpen, sizeof net_Process.announce.Announce.idOpen, "brenumo");
    // "host:4000", for example, leaves "host" in masterAddress and sets masterPort to 4000; a port
    // outside 1..65535 or not a number keeps 3875, and an address longer than 31 characters is
    // cut.
    const char* env = getenv("KRX_MASTER_SERVER");
    if (env && *env) {
        CopyBounded(net_Process.announce.Announce.masterAddress, sizeof net_Process.announce.Announce.masterAddress, env);
        char* colon = strchr(net_Process.announce.Announce.masterAddress, ':');
        if (colon) {
            *colon = 0;
            long p = strtol(colon + 1, nullptr, 10);
            if (p > 0 && p < 65536) net_Process.announce.Announce.masterPort = (uint16_t)p;
        }
    }
}

static void CrcTableInit(void) {
    // Entry 1 always works out to the polynomial itself and so is nonzero once the table is built,
    // while entry 0 is always 0; entry 1 therefore marks a finished table.
    if (net_Process.announce.CrcTable[1]) return;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i << 24;
        for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        net_Process.announce.CrcTable[i] = c;
    }
}

uint32_t net_Crc32Mpeg2(const uint8_t* data, size_t n) {
    CrcTableInit();
    uint32_t c = 0xFFFFFFFFu;
    // Table-driven, most significant byte first: the top byte of the running value xored with the
    // data byte picks the entry, which is xored into the value shifted left by 8.
    for (size_t i = 0; i < n; ++i) c = (c << 8) ^ net_Process.announce.CrcTable[((c >> 24) ^ data[i]) & 0xFF];
    return c;
}

int32_t net_DatagramBuild(uint8_t* out, size_t cap, const char* text, size_t n) {
    // The output needs four bytes for the check word before the text, and an empty text may come
    // with a null pointer.
    if (!out || (n && !text) || cap < 4 || n > cap - 4 || n > 0x7FFFFFF0u) return -1;
    memcpy(out + 4, text, n);
    uint32_t c = net_Crc32Mpeg2(out + 4, n);
    uint32_t word = c;
    // A text shorter than 32 bytes carries the CRC as it is; a longer one swaps each CRC bit with
    // the low bit of one of its first 32 bytes, so byte i's low bit holds CRC bit i and the word
    // holds the former low bits.
    if (n >= 32) {
        // Bit i of the check word and bit 0 of text byte i change places.
        word = 0;
        for (int i = 0; i < 32; ++i) {
            uint8_t* b = out + 4 + i;
            word |= (uint32_t)(*b & 1u) << i;
            *b = (uint8_t)((*b & 0xFEu) | ((c >> i) & 1u));
        }
    }
    // The check word is stored little-endian whatever the host's byte order.
    out[0] = (uint8_t)word;
    out[1] = (uint8_t)(word >> 8);
    out[2] = (uint8_t)(word >> 16);
    out[3] = (uint8_t)(word >> 24);
    return (int32_t)(n + 4);
}

int32_t net_DatagramDecode(const uint8_t* data, size_t size, char* text, size_t cap, size_t* n) {
    // Every byte after the word must fit in text; no terminator is added, so callers that want a
    // string need room for one and must write it themselves.
    if (!data || !text || size < 4 || size - 4 > cap) return -1;
    size_t len = size - 4;
    uint32_t word = (uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 |
                    (uint32_t)data[3] << 24;
    memcpy(text, data + 4, len);
    uint32_t want = word;
    // Reverses the swap: the low bits of the first 32 bytes rebuild the expected CRC, and the
    // word's bits go back into those bytes before the CRC is computed over the restored text.
    if (len >= 32) {
        want = 0;
        for (int i = 0; i < 32; ++i) {
            want |= (uint32_t)(text[i] & 1) << i;
            text[i] = (char)((text[i] & 0xFE) | ((word >> i) & 1u));
        }
    }
    if (net_Crc32Mpeg2((const uint8_t*)text, len) != want) return -1;
    if (n) *n = len;
    return 0;
}

int32_t net_SocketsOpen(int32_t mode, uint16_t* localPort, uint16_t destPort) {
    if (!localPort) return WSAEFAULT;
    uint16_t port = *localPort;
    int32_t a = -1;
    // A taken port moves up by 4096; the cycle has only 16 ports, so it
    // gives up after those.
    for (int tries = 0; tries < 16; ++tries) {
        a = sock_OpenUdp(port);
        if (a >= 0) break;
        int32_t err = sock_LastError();
        // Mode 1 gives up on the first failure, and any error other than a taken port ends the
        // search in every mode; an error code of 0 is reported as WSAEINVAL.
        if (mode == 1 || err != WSAEADDRINUSE) return err ? err : WSAEINVAL;
        port = (uint16_t)(port + 4096);
    }
    if (a < 0) return WSAEADDRINUSE;
    *localPort = port;
    // The second socket takes any free port and is the one datagrams go out on.
    int32_t b = sock_OpenUdp(0);
    if (b < 0) {
        int32_t err = sock_LastError();
        sock_Close(a);
        return err ? err : WSAEINVAL;
    }
    // The platform sockets already use 64 KiB buffers; the send buffer is
    // sized as the receive buffer plus the check word.
    int32_t size = 0x10000 + 4;
    uint8_t* buffer = (uint8_t*)malloc((size_t)size);
    if (!buffer) {
        sock_Close(a);
        sock_Close(b);
        return WSAEFAULT;
    }
    // The buffer of an earlier open is released before the new state replaces it.
    free(net_Process.announce.AnnounceSock.buffer);
    net_Process.announce.AnnounceSock = {a, b, buffer, size, mode, port, destPort};
    return 0;
}

int32_t net_DatagramSend(const char* text, size_t n, uint32_t address) {
    if (n == 0) return 0;
    // A text must leave four bytes of the buffer for the check word; with no buffer (sockets never
    // opened or closed) the send reports WSAEMSGSIZE.
    if (!net_Process.announce.AnnounceSock.buffer || n > (size_t)net_Process.announce.AnnounceSock.bufferSize - 4) return WSAEMSGSIZE;
    int32_t size = net_DatagramBuild(net_Process.announce.AnnounceSock.buffer, (size_t)net_Process.announce.AnnounceSock.bufferSize, text, n);
    if (size < 0) return WSAEMSGSIZE;
    // An unresolved master server gets nothing.
    if (address == 0) return 0;
    SockAddr to = {address, net_Process.announce.AnnounceSock.destPort};
    if (sock_SendTo(net_Process.announce.AnnounceSock.b, net_Process.announce.AnnounceSock.buffer, (size_t)size, to) < 0) return sock_LastError();
    return 0;
}

int32_t net_SocketsClose(void) {
    // Each socket is closed only if it is open, so a second close is harmless and leaves both at
    // -1.
    if (net_Process.announce.AnnounceSock.a >= 0) sock_Close(net_Process.announce.AnnounceSock.a);
    if (net_Process.announce.AnnounceSock.b >= 0) sock_Close(net_Process.announce.AnnounceSock.b);
    net_Process.announce.AnnounceSock.a = net_Process.announce.AnnounceSock.b = -1;
    free(net_Process.announce.AnnounceSock.buffer);
    net_Process.announce.AnnounceSock.buffer = nullptr;
    net_Process.announce.AnnounceSock.bufferSize = 0;
    return 0;
}

uint32_t net_ResolveHost(const char* text) {
    uint32_t ip = 0;
    // An empty or null name and a failed lookup both give 0, which Server_AnnounceSend treats as
    // having no master to send to.
    if (!text || !*text || sock_Resolve(text, &ip) != 0) return 0;
    return ip;
}

void Server_AnnounceEscape(char* text) {
    // Blanks and '=' would split the "Key = Value" pairs of the announcement, so "My Game" goes
    // out as "My+Game".
    for (; text && *text; ++text)
        if (*text == ' ' || *text == '=') *text = '+';
}

int32_t Server_AnnounceDeleteText(char* out, size_t cap, const char* id, int32_t port) {
    // With an identifier ID and port 2000 the text is "ID Port = 2000 Delete"; a text cut short by
    // cap gives -1 and nothing is sent.
    int r = snprintf(out, cap, "%s Port = %ld Delete", id ? id : "", (long)port);
    return (r < 0 || (size_t)r >= cap) ? -1 : r;
}

int32_t Server_AnnounceTextBuild(char* out, size_t cap, const AnnounceFields* f) {
    if (!out || !f || cap == 0) return -1;
    char item[5][128];
    // An empty or missing country goes out as "---"; each item is cut to 127 characters before
    // escaping.
    const char* src[5] = {f->serverName, (f->country && *f->country) ? f->country : "---",
                          f->gameType, f->region, f->timeOfDay};
    for (int i = 0; i < 5; ++i) {
        CopyBounded(item[i], sizeof item[i], src[i] ? src[i] : "");
        Server_AnnounceEscape(item[i]);
    }
    int r = snprintf(out, cap,
                     "%s Port = %ld AppId = %ld ServerName = %s Country = %s GameType = %s Region = %s "
                     "TimeOfDay = %s Players = %ld MaxPlayers = %ld KRX = %ld TVLAR = %ld WXN = %ld",
                     f->id ? f->id : "", (long)f->port, (long)f->appId, item[0], item[1], item[2],
                     item[3], item[4], (long)f->players, (long)f->maxPlayers, (long)f->krx,
                     (long)f->tvlar, (long)f->wxn);
    return (r < 0 || (size_t)r >= cap) ? -1 : r;
}

static bool InternetGame(void) { return settings_Process.app_Settings.CURRENT_PROVIDER == -1; }

// Sockets are opened and datagrams sent only when there is a master server
// to send them to: a server without one holds no port it never reads.
static bool Announcing(void) { return net_Process.announce.Announce.enable && net_Process.announce.Announce.masterAddress[0]; }

// The game's network port: the one the multiplayer screens set, else the
// transport's receive port.
static int32_t GamePort(void) {
    if (net_Process.announce.Announce.gamePort) return net_Process.announce.Announce.gamePort;
    uint32_t port = 0;
    return net_GetRecvPort(&port) == 0 ? (int32_t)port : 0;
}

void Server_AnnounceOpen(void) {
    // A second open while already open does nothing, and nothing opens unless the provider setting
    // is -1.
    if (net_Process.announce.Announce.open || !InternetGame()) return;
    if (Announcing()) {
        // The first copy binds port 1025 and each other copy starts one higher; mode 2 lets the
        // port climb by 4096 when it is taken.
        net_Process.announce.Announce.localPort = (uint16_t)(1025 + net_Process.announce.Announce.otherCopies);
        if (net_SocketsOpen(2, &net_Process.announce.Announce.localPort, net_Process.announce.Announce.masterPort) != 0) {
            plat_MessageBox(0,
                            "Error!  Can't initialize winsock.\n\nEither you don't have a winsock dll, or\n"
                            "the receive port is already used.",
                            app_Process.app_Title, MB_ICONERROR);
            // open stays 0 after a failure, so a later call tries again.
            return;
        }
        net_Process.announce.Announce.masterIp = net_ResolveHost(net_Process.announce.Announce.masterAddress);
    }
    // Without a master server the announcement still counts as open, though it holds no sockets.
    net_Process.announce.Announce.open = 1;
}

void Server_AnnounceDelete(void) {
    if (!net_Process.announce.Announce.open || !InternetGame() || !Announcing()) return;
    char text[64];
    // The identifier depends on whether the hosted game has a password, matching the one
    // Server_AnnounceSend puts in the announcement.
    const char* id = settings_Process.app_Settings.HOST_GAME_PASSWORD[0] ? net_Process.announce.Announce.idPassword : net_Process.announce.Announce.idOpen;
    int32_t n = Server_AnnounceDeleteText(text, sizeof text, id, GamePort());
    if (n > 0) net_DatagramSend(text, (size_t)n, net_Process.announce.Announce.masterIp);
}

void Server_AnnounceClose(void) {
    if (!net_Process.announce.Announce.open || !InternetGame()) return;
    // Sockets are closed only in the case Server_AnnounceOpen opened them.
    if (Announcing()) net_SocketsClose();
    net_Process.announce.Announce.open = 0;
}

// Text of item n of the game data file; empty when it is missing.
static const char* GameDataText(uint32_t n) {
    const char* text = level_GameText(n);
    return text ? text : "";
}

void Server_AnnounceSend(void) {
    if (!net_Process.announce.Announce.open || !InternetGame() || !Announcing() || !world_Flight.level.level_GameData) return;
    // The plane counts are brought up to date before being copied into the announcement fields.
    Server_PlaneCountsUpdate();
    AnnounceFields f = {};
    f.id = settings_Process.app_Settings.HOST_GAME_PASSWORD[0] ? net_Process.announce.Announce.idPassword : net_Process.announce.Announce.idOpen;
    f.port = GamePort();
    f.appId = net_Flight.server.Server.gameNumber;
    f.serverName = settings_Process.app_Settings.HOST_GAME_NAME;
    f.country = settings_Process.app_Settings.HOST_COUNTRY_NAME;
    // Game type, region and time of day go out as texts from the game data file, looked up from
    // three bases offset by the current setting.
    f.gameType = GameDataText(832u + (uint32_t)settings_Process.app_Settings.HOST_GAME_TYPE);
    f.region = GameDataText(450u + (uint32_t)world_Process.level.level_Region);
    f.timeOfDay = GameDataText(467u + (uint32_t)world_Process.level.level_TimeOfDay);
    f.players = net_Flight.server.Server.playerCount;
    f.maxPlayers = net_Process.rules.rules_Settings.playerSlots;
    f.krx = net_Process.console.Server_PlaneCounts[0];
    f.tvlar = net_Process.console.Server_PlaneCounts[1];
    f.wxn = net_Process.console.Server_PlaneCounts[2];
    char text[1024];
    int32_t n = Server_AnnounceTextBuild(text, sizeof text, &f);
    if (n > 0) net_DatagramSend(text, (size_t)n, net_Process.announce.Announce.masterIp);
}

// A refresh sends the full announcement again.
void Server_AnnounceRefresh(void) { Server_AnnounceSend(); }
