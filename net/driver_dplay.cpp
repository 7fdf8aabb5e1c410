// The DirectPlay transport driver: modem, serial-cable and IPX games. On
// this system the DirectPlay objects cannot be created, so the driver does
// not open and every slot answers with its failure result.
#include <cstring>

#include "platform/le.h"
#include "net/driver.h"
#include "net/net_state.h"
#include "platform/dplay.h"
#include "platform/timer.h"
#include "base/app.h"
#include "base/life.h"

namespace {

// The driver's state, for the program's run (a session lasts from the
// multiplayer screens through the flight).
struct DriverDplayProcess {
    // The receive buffer net_DriverBufferOpen hands over; every message Receive returns points
    // into it, so a returned message stays valid only until the next Receive.
    uint8_t* buffer = nullptr;
    bool objects = false;  // the lobby and DirectPlay objects exist
    // Filled by dplay_ConnectModem with the first modem name the API reports, its last byte forced
    // to zero.
    char modem[256]{};
    char playerName[256]{};  // the last name PlayerName read
};
DriverDplayProcess driver_dplay_Process;
LIFE_PROCESS_RECORD(driver_dplay_Process)

constexpr HRESULT_DP DPERR_INVALIDPASSWORD = 0x8877014Au;
constexpr HRESULT_DP DPERR_NOSESSIONS = 0x88770154u;
constexpr uint32_t DPRECEIVE_TOPLAYER = 0x2;
constexpr uint32_t DPSEND_GUARANTEED = 0x1;
constexpr uint32_t DPPLAYER_SERVERPLAYER = 0x100;

struct JoinError {
    HRESULT_DP result;
    int32_t code;
};
// Maps a failed open's result to the code Join leaves in net_LastError; the loop checks every row,
// so a result not listed keeps the default -21.
constexpr JoinError JOIN_ERRORS[] = {
    {0x80070057u, -12}, {0x88770005u, -4},  {0x8877000Au, -3},  {0x88770078u, -11}, {0x887700AAu, -15},
    {0x887700F0u, -18}, {0x88770118u, -20}, {0x88770140u, -19}, {0x887707D0u, -5},  {0x887707DAu, -8},
    {0x887707E4u, -9},  {0x887707EEu, -17}, {0x887707F8u, -7},  {0x8877080Cu, -6},  {0x88770820u, -14},
};

// Every DirectPlay call goes through the table plat_Dplay returns.
const DplayApi* Api(void) { return plat_Dplay(); }

// Any object created so far goes again.
void ReleaseObjects(void) {
    // One release call covers whatever exists, so the same routine serves a partial Open and
    // Close.
    Api()->release();
    driver_dplay_Process.objects = false;
}

// Creates the lobby object, then the play object, then the shared message buffer; a failure after
// the lobby step releases what exists, so a failed Open leaves objects false. The state is shared,
// so it returns 0 at once when either driver already opened it.
int32_t Open(void) {
    if (net_Process.driver.net_Counters.open) return 0;
    if (Api()->lobbyCreate() != DP_OK) return 1;
    if (Api()->playCreate() != DP_OK || net_DriverBufferOpen(&driver_dplay_Process.buffer) != 0) {
        ReleaseObjects();
        return 1;
    }
    driver_dplay_Process.objects = true;
    return 0;
}

// Releases the objects before the buffer close, which also empties the session list and marks the
// state closed; the result is net_DriverBufferClose's.
int32_t Close(void) {
    if (!net_Process.driver.net_Counters.open) return 0;
    ReleaseObjects();
    return net_DriverBufferClose(&driver_dplay_Process.buffer);
}

// The quillax driver borrows the connect routines while its own state is
// open: they need the DirectPlay objects too.
bool Ready(void) { return net_Process.driver.net_Counters.open && driver_dplay_Process.objects; }

// A connection is dropped by releasing and recreating both objects; when recreation fails the
// whole driver is closed and 1 returned, so it must be opened again before any connect.
int32_t Disconnect(void) {
    if (!Ready()) return 1;
    if (net_Process.driver.net_Counters.connection == 0) return 0;
    Api()->release();
    if (Api()->lobbyCreate() != DP_OK || Api()->playCreate() != DP_OK) {
        Close();
        return 1;
    }
    net_Process.driver.net_Counters.connection = 0;
    return 0;
}

// An existing connection is dropped first; on success connection holds the provider id passed in,
// and a failed initialize leaves connection at 0.
int32_t Connect(int32_t provider, const void* element, uint32_t size) {
    if (!Ready()) return 1;
    if (net_Process.driver.net_Counters.connection != 0 && Disconnect() != 0) return 1;
    if (Api()->initializeConnection(provider, element, size) != DP_OK) return 1;
    net_Process.driver.net_Counters.connection = provider;
    return 0;
}

// The address goes with its terminator: a null address becomes the empty string, sent as a single
// byte.
int32_t ConnectTcpip(const char* address) {
    const char* a = address ? address : "";
    return Connect(DP_PROVIDER_TCPIP, a, (uint32_t)strnlen(a, 255) + 1);
}

// Called once per session the enumeration reports and returns 1 in every case. Only sessions with
// this program's application guid and not yet listed are added, so a session reported twice stays
// one entry.
int32_t EnumCallback(const DplaySessionInfo* info, void*) {
    if (!info || memcmp(info->application, net_AppGuid, 16) != 0) return 1;
    if (net_SessionListFindGuid(info->session)) return 1;
    // Words: 1 when a password is needed else 0, the maximum players, the current players, then
    // the four user words Host stored.
    uint32_t words[7] = {(info->flags & DPLAY_SESSION_PASSWORD_REQUIRED) ? 1u : 0u, info->maxPlayers, info->currentPlayers,
                         info->user[0], info->user[1], info->user[2], info->user[3]};
    net_SessionListAdd(info->name, info->session, info->application, words);
    return 1;
}

// 0 when the enumeration ran, 1 while the connection is still being set up, -1 on any other
// failure or when not ready.
int32_t EnumStart(void) {
    if (!Ready()) return -1;
    HRESULT_DP r = Api()->enumSessions(net_AppGuid, 0, EnumCallback, nullptr, 0xD1);
    return r == DP_OK ? 0 : r == DPERR_CONNECTING ? 1 : -1;
}

// The same enumeration call as EnumStart with its own flag value; the result is only 0 or -1.
int32_t EnumStop(void) {
    if (!Ready()) return -1;
    return Api()->enumSessions(net_AppGuid, 0, EnumCallback, nullptr, 0xE1) == DP_OK ? 0 : -1;
}

// Results: 0 joined, 1 still connecting, -3 wrong password, -2 no such session, -1 anything else;
// every failure except connecting also sets net_LastError. The quillax driver instead uses -2 for
// a wrong password and -3 for a full session.
int32_t Join(SessionEntry* entry, const char* password) {
    if (!Ready()) {
        net_Process.driver.net_LastError = -1;
        return -1;
    }
    if (!entry) {
        net_Process.driver.net_LastError = -2;
        return -1;
    }
    // hosting is cleared before the attempt, so even a failed join leaves this side marked as not
    // hosting.
    net_Process.driver.net_Counters.hosting = 0;
    // An empty password is passed as null, the same as none.
    const char* pw = password && *password ? password : nullptr;
    HRESULT_DP r = Api()->open(entry->sessionGuid, nullptr, 0, pw, nullptr, 0x81);
    if (r == DP_OK) return 0;
    if (r == DPERR_CONNECTING) return 1;
    if (r == DPERR_INVALIDPASSWORD) {
        net_Process.driver.net_LastError = -16;
        return -3;
    }
    if (r == DPERR_NOSESSIONS) {
        net_Process.driver.net_LastError = -13;
        return -2;
    }
    // -21 stands for a result the table does not list; a matching row replaces it.
    net_Process.driver.net_LastError = -21;
    for (const JoinError& e : JOIN_ERRORS)
        if (e.result == r) net_Process.driver.net_LastError = e.code;
    return -1;
}

// The second argument is unused; the four words go to the session as its user data, which
// EnumCallback reads back into entry words 3 to 6.
int32_t Host(const char* name, int32_t, uint32_t maxPlayers, const char* password, uint32_t w0, uint32_t w1,
             uint32_t w2, uint32_t w3) {
    if (!Ready()) return -1;
    uint32_t user[4] = {w0, w1, w2, w3};
    HRESULT_DP r = Api()->open(nullptr, name, maxPlayers, password, user, 2);
    if (r == DP_OK) {
        // hosting is set only after a successful open; SystemMessage uses it to decide what a
        // player's departure means.
        net_Process.driver.net_Counters.hosting = 1;
        return 0;
    }
    // -2 no sessions, 1 still connecting, -1 otherwise.
    return r == DPERR_NOSESSIONS ? -2 : r == DPERR_CONNECTING ? 1 : -1;
}

int32_t CloseSession(void) {
    if (!Ready()) return 1;
    return Api()->close() == DP_OK ? 0 : 1;
}

// The new id becomes localPlayer, which receives and sends use from then on; a server-flagged
// player also becomes serverPlayer, so SendToServer on the host targets its own player.
int32_t CreatePlayer(const char* name, int32_t server, const void* data, uint32_t size) {
    if (!Ready()) return 1;
    uint32_t id = 0;
    if (Api()->createPlayer(&id, name, data, size, server ? DPPLAYER_SERVERPLAYER : 0) != DP_OK) return 1;
    net_Process.driver.net_Counters.localPlayer = id;
    if (server) net_Process.driver.net_Counters.serverPlayer = id;
    return 0;
}

int32_t DestroyPlayer(void) {
    if (!Ready()) return 1;
    return Api()->destroyPlayer(net_Process.driver.net_Counters.localPlayer) == DP_OK ? 0 : 1;
}

// 0 when not ready or the count fails, which also ends Receive's loop.
int32_t MessageCount(void) {
    uint32_t n = 0;
    if (!Ready() || Api()->getMessageCount(net_Process.driver.net_Counters.localPlayer, &n) != DP_OK) return 0;
    return (int32_t)n;
}

// Handles a message the driver delivered with sender 0: the first 32-bit word is its type, and
// unreadable or unknown types are only counted.
void SystemMessage(const uint8_t* m, uint32_t size) {
    net_Process.driver.net_Counters.systemMessages++;
    uint32_t type = 0, id = 0;
    if (!le_Read32At(m, size, 0, &type)) return;
    switch (type) {
        case DPSYS_CREATEPLAYERORGROUP: {
            // The player id is at offset 4, the data index and size at 8 and 12; the two words are
            // zeroed first so a short message leaves 0 rather than the previous player's values.
            if (!le_Read32At(m, size, 4, &id)) return;
            net_Process.driver.net_Counters.lastSender = id;
            net_Process.driver.net_Counters.joinWords[0] = net_Process.driver.net_Counters.joinWords[1] = 0;
            le_Read32At(m, size, 8, &net_Process.driver.net_Counters.joinWords[0]);
            le_Read32At(m, size, 12, &net_Process.driver.net_Counters.joinWords[1]);
            // This driver fetches no player data, so the last join's data size is reset to none.
            net_Process.driver.net_Counters.joinDataSize = 0;
            // Sends this side's server player id in the 0x4001 record, the record ServerId waits
            // for.
            net_SendValueToServerPlayer(net_Process.driver.net_Counters.serverPlayer);
            net_Process.driver.net_Counters.players++;
            net_Process.driver.net_Counters.joins++;
            net_DriverCallback(NET_CALLBACK_PLAYER_JOINED, &net_Process.driver.net_Counters.joinWords[0], 4);
            break;
        }
        // On the host a departure lowers the player count and reports the id; on a client only the
        // server player's departure is reported, as a lost session.
        case DPSYS_DESTROYPLAYERORGROUP:
            if (!le_Read32At(m, size, 4, &id)) return;
            if (net_Process.driver.net_Counters.hosting) {
                net_Process.driver.net_Counters.players--;
                net_Process.driver.net_Counters.lastSender = id;
                net_DriverCallback(NET_CALLBACK_PLAYER_LEFT, &id, 4);
            } else if (id == net_Process.driver.net_Counters.serverPlayer) {
                net_DriverCallback(NET_CALLBACK_SESSION_LOST, &net_Process.driver.net_Counters.serverPlayer, 4);
            }
            break;
        // A lost session goes to the bridge slot with a zero value, not to
        // NET_CALLBACK_SESSION_LOST.
        case DPSYS_SESSIONLOST: {
            uint32_t zero = 0;
            net_DriverCallback(NET_CALLBACK_BRIDGE, &zero, 4);
            break;
        }
        default:
            break;
    }
}

// Reads messages for the local player until a player's message turns up, handling each system
// message on the way; null when nothing waits, the read fails or the reported size exceeds the
// buffer.
const uint8_t* Receive(void) {
    if (!Ready() || !driver_dplay_Process.buffer) return nullptr;
    for (;;) {
        if (MessageCount() <= 0) return nullptr;
        // size goes in as the buffer's capacity and comes back as the message length.
        uint32_t from = 0, size = NET_MESSAGE_BUFFER;
        uint8_t* buffer = driver_dplay_Process.buffer;
        if (Api()->receive(&from, net_Process.driver.net_Counters.localPlayer, DPRECEIVE_TOPLAYER, buffer, &size) != DP_OK)
            return nullptr;
        if (size > NET_MESSAGE_BUFFER) return nullptr;
        if (net_DriverReceived(driver_dplay_Process.buffer, size, from)) return driver_dplay_Process.buffer;
        SystemMessage(driver_dplay_Process.buffer, size);
    }
}

struct SendArgs {
    uint32_t to;
    uint32_t flags;
    const void* buffer;
    uint32_t size;
};
// A busy result maps to 16, the busy value Send hands net_DriverSendLoop, so busy sends are
// retried and counted; any other failure gives 1.
int32_t SendOnce(void* c) {
    SendArgs* a = (SendArgs*)c;
    HRESULT_DP r = Api()->send(net_Process.driver.net_Counters.localPlayer, a->to, a->flags, a->buffer, a->size);
    return r == DP_OK ? 0 : r == DPERR_BUSY ? 16 : 1;
}
// 1 when not ready, else the loop's result: 0 sent, 2 after too many busy tries, 1 for another
// failure.
int32_t Send(uint32_t to, uint32_t flags, const void* buffer, uint32_t size) {
    if (!Ready()) return 1;
    SendArgs a{to, flags, buffer, size};
    return net_DriverSendLoop(SendOnce, &a, 16);
}
// The plain and the guaranteed variants differ only in the send flag.
int32_t SendToServer(const void* b, uint32_t n) { return Send(net_Process.driver.net_Counters.serverPlayer, 0, b, n); }
int32_t SendToServer2(const void* b, uint32_t n) {
    return Send(net_Process.driver.net_Counters.serverPlayer, DPSEND_GUARANTEED, b, n);
}
int32_t SendToClient(const void* b, uint32_t n, uint32_t p) { return Send(p, 0, b, n); }
int32_t SendToClient2(const void* b, uint32_t n, uint32_t p) { return Send(p, DPSEND_GUARANTEED, b, n); }
// Player 0 as the target.
int32_t SendToAll(const void* b, uint32_t n) { return Send(0, 0, b, n); }

// Returns a pointer into the process record, overwritten by the next call; the last byte is forced
// to zero so a full-length name is still terminated.
const char* PlayerName(uint32_t id) {
    char (&name)[256] = driver_dplay_Process.playerName;
    if (!Ready()) return nullptr;
    uint32_t size = sizeof name;
    if (Api()->getPlayerName(id, name, &size) != DP_OK) return nullptr;
    name[sizeof name - 1] = 0;
    return name;
}

int32_t SetPlayerName(uint32_t id, const char* text) {
    if (!Ready()) return 1;
    return Api()->setPlayerName(id, text) == DP_OK ? 0 : 1;
}

// Waits for the 0x4001 record that names the server player; the wait is
// in seconds.
int32_t ServerId(int32_t seconds);

// The cancel, port and address slots do nothing for this driver and report success; PlayerAddress
// also writes a zero address.
int32_t CancelJoin(void) { return 0; }
int32_t SetPorts(uint32_t, uint32_t) { return 0; }
int32_t FlagZero(int32_t) { return 0; }
int32_t RecvPort(uint32_t*) { return 0; }
int32_t PlayerAddress(uint32_t, uint32_t* address) {
    if (address) *address = 0;
    return 0;
}

}  // namespace

// Needs a ready driver and a modem name the API can report; the phone number then goes to Connect
// with its terminator, as in ConnectTcpip.
int32_t dplay_ConnectModem(const char* phone) {
    if (!Ready()) return 1;
    if (Api()->firstModem(driver_dplay_Process.modem, sizeof driver_dplay_Process.modem) != DP_OK) return 1;
    driver_dplay_Process.modem[sizeof driver_dplay_Process.modem - 1] = 0;
    const char* p = phone ? phone : "";
    return Connect(DP_PROVIDER_MODEM, p, (uint32_t)strnlen(p, 255) + 1);
}

// A null settings pointer fails before Ready is checked. The five settings go as a 20-byte
// little-endian record in declaration order: port at 0, baud rate at 4, stop bits at 8, parity at
// 12, flow control at 16.
int32_t dplay_ConnectSerial(const NetSerialSettings* settings) {
    if (!settings) return 1;
    uint8_t record[20];
    LeSpanWriter w(record, sizeof record);
    w.u32(settings->port);
    w.u32(settings->baudRate);
    w.u32(settings->stopBits);
    w.u32(settings->parity);
    w.u32(settings->flowControl);
    return Connect(DP_PROVIDER_SERIAL, record, sizeof record);
}

// IPX takes no address element.
int32_t dplay_ConnectIpx(void) { return Connect(DP_PROVIDER_IPX, nullptr, 0); }

namespace {
// serverPlayer is cleared first, so a timeout or a driver that is not ready leaves it 0. Each pass
// pumps the application's messages and reads one message; a 0x4001 record with a readable value at
// offset 4 sets serverPlayer, and any other player message read during the wait is dropped. The
// wait is seconds times 1000 ms, so 5 gives 5000; zero or a negative value still makes one pass,
// as the test follows the body.
int32_t ServerId(int32_t seconds) {
    net_Process.driver.net_Counters.serverPlayer = 0;
    if (!Ready()) return -2;
    uint32_t start = plat_TimeMs();
    uint32_t wait = (uint32_t)(seconds > 0 ? seconds : 0) * 1000u;
    do {
        app_PumpMessages();
        const uint8_t* m = Receive();
        uint16_t type = 0;
        uint32_t value = 0;
        if (m && le_Read16At(m, net_Process.driver.net_Counters.lastSize, 0, &type) && type == 0x4001 &&
            le_Read32At(m, net_Process.driver.net_Counters.lastSize, 4, &value)) {
            net_Process.driver.net_Counters.serverPlayer = value;
            return 0;
        }
    } while (plat_TimeMs() - start < wait);
    return -2;
}
}  // namespace

// Slots follow the NetDriverTable order; the session list routines are the shared ones, and
// FlagZero fills both the dynamic-port and the compression slot.
const NetDriverTable net_DriverTableDirectPlay = {
    net_SessionListAdd, net_SessionListRemove, net_SessionListClearAll, net_SessionListFindGuid,
    net_SessionListFindIndex, net_SessionListRenumber, Open, Close, ConnectTcpip, dplay_ConnectModem,
    dplay_ConnectSerial, dplay_ConnectIpx, Disconnect, EnumStart, EnumStop, Join, Host, CloseSession,
    CreatePlayer, DestroyPlayer, MessageCount, Receive, SendToServer, SendToServer2, SendToClient, SendToClient2,
    SendToAll, PlayerName, SetPlayerName, ServerId, CancelJoin, SetPorts, FlagZero, RecvPort, FlagZero,
    PlayerAddress,
};
