// The quillax transport driver: TCP/IP games through the quillax library;
// modem, serial and IPX through the DirectPlay driver's routines.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/le.h"
#include "net/driver.h"
#include "net/net_state.h"
#include "platform/quillax.h"
#include "base/life.h"

namespace {

// KRX_NETSWAP=N (test runs): every Nth game packet is held back and handed
// over after the one that follows it, as a network that reorders would.
struct HeldPacket {
    // every is the KRX_NETSWAP period (0 off) and count the game packets seen while none was held;
    // bytes and sender are the held copy; held marks a packet kept back, due marks that the packet
    // after it has gone out.
    uint32_t every = 0, count = 0;
    std::vector<uint8_t> bytes;
    uint32_t sender = 0;
    bool held = false, due = false;
};

// The driver's state, for the program's run (a session lasts from the
// multiplayer screens through the flight).
struct DriverQuillaxProcess {
    // The receive buffer; Receive returns pointers into it and also copies a held packet back into
    // it, so a returned message is valid only until the next Receive.
    uint8_t* buffer = nullptr;
    HeldPacket swap;
    // Returned by PlayerName and overwritten on each call.
    char playerName[QX_PLAYER_RECORD]{};  // the last name PlayerName read
};
DriverQuillaxProcess driver_quillax_Process;
LIFE_PROCESS_RECORD(driver_quillax_Process)

constexpr size_t REC_FLAGS = 4, REC_WORD8 = 8, REC_WORD12 = 12, REC_NAME = 16, REC_PASSWORD = 144,
                 REC_SESSION = 208, REC_APP = 224, REC_USER = 240;
// The name field spans offsets 16 to 143 and the password 144 to 207, each written with a
// terminator inside.
constexpr size_t NAME_SIZE = 128, PASSWORD_SIZE = 64;

// Writes v little-endian: 0x12345678 becomes the bytes 78 56 34 12.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
// v starts at 0, so the result is 0 unless le_Read32At fills it from the offset within size.
uint32_t Get32(const uint8_t* p, size_t size, size_t at) {
    uint32_t v = 0;
    le_Read32At(p, size, at, &v);
    return v;
}
// Copies at most size-1 characters and a terminator: a 100-character password into the 64-byte
// field keeps 63 characters and puts 0 at byte 63. A null text leaves the field as it was, zero in
// the records here.
void PutText(uint8_t* p, const char* text, size_t size) {
    if (!text) return;
    size_t n = strnlen(text, size - 1);
    memcpy(p, text, n);
    p[n] = 0;
}

// The library opens first, then the shared buffer. The reorder test state is reset on each open
// and its period read from KRX_NETSWAP; a value strtoul cannot read gives 0, which leaves
// reordering off.
int32_t Open(void) {
    if (net_Process.driver.net_Counters.open) return 0;
    if (quillax_Init() != 0) return 1;
    if (net_DriverBufferOpen(&driver_quillax_Process.buffer) != 0) {
        // Without its buffer the driver cannot receive: report the failure.
        quillax_Close();
        return 1;
    }
    HeldPacket& swap = driver_quillax_Process.swap;
    swap = HeldPacket{};
    if (const char* every = getenv("KRX_NETSWAP")) swap.every = (uint32_t)strtoul(every, nullptr, 10);
    return 0;
}

// The library closes before the buffer close empties the session list and marks the state closed.
int32_t Close(void) {
    if (!net_Process.driver.net_Counters.open) return 0;
    quillax_Close();
    return net_DriverBufferClose(&driver_quillax_Process.buffer);
}

int32_t ConnectTcpip(const char* address) {
    // The library's refusal is a failure, not a connection.
    if (!net_Process.driver.net_Counters.open || quillax_InitTCPIP(address) != 0) return 1;
    // 2 is the TCP/IP value of connection.
    net_Process.driver.net_Counters.connection = 2;
    return 0;
}

// Succeeds whenever the driver is open, connected or not; the library's TCP/IP side is closed only
// when a connection is marked.
int32_t Disconnect(void) {
    if (!net_Process.driver.net_Counters.open) return 1;
    if (net_Process.driver.net_Counters.connection != 0) {
        quillax_CloseTCPIP();
        net_Process.driver.net_Counters.connection = 0;
    }
    return 0;
}

// Called with each 256-byte session record the library finds; the result is 0 for another
// application's session or a failed add, 1 when the session is listed already or now.
int32_t EnumCallback(const uint8_t* record, void*) {
    if (memcmp(record + REC_APP, net_AppGuid, 16) != 0) return 0;
    if (net_SessionListFindGuid(record + REC_SESSION)) return 1;
    // Words: 1 when bit 0x8 of the flags is set else 0, the word at offset 12 (where Host writes
    // the maximum players), the word at 8, then the four user words from offset 240.
    uint32_t words[7] = {(Get32(record, 256, REC_FLAGS) & 0x8) ? 1u : 0u, Get32(record, 256, REC_WORD12),
                         Get32(record, 256, REC_WORD8)};
    for (int i = 0; i < 4; i++) words[3 + i] = Get32(record, 256, REC_USER + 4 * i);
    char name[NAME_SIZE];
    // The name field is copied and cut at 127 characters in case it lacks a terminator.
    memcpy(name, record + REC_NAME, NAME_SIZE);
    name[NAME_SIZE - 1] = 0;
    return net_SessionListAdd(name, record + REC_SESSION, record + REC_APP, words) ? 1 : 0;
}

// The query record carries its own size and the application guid, so the search is for this
// program's sessions; the library's result is not checked, so an open driver always gets 0.
int32_t EnumStart(void) {
    if (!net_Process.driver.net_Counters.open) return -1;
    uint8_t record[QX_SESSION_RECORD] = {};
    Put32(record, QX_SESSION_RECORD);
    memcpy(record + REC_APP, net_AppGuid, 16);
    quillax_EnumSessions(record, 0, EnumCallback, nullptr, 0);
    return 0;
}

int32_t EnumStop(void) { return quillax_StopEnumSessions(); }

// Enumeration is stopped before joining. Results: 0 joined, 1 pending, -2 wrong password, -3 full
// session, -1 otherwise, when closed or when given no entry.
int32_t Join(SessionEntry* entry, const char* password) {
    if (!net_Process.driver.net_Counters.open || !entry) return -1;
    quillax_StopEnumSessions();
    uint8_t record[QX_SESSION_RECORD] = {};
    Put32(record, QX_SESSION_RECORD);
    memcpy(record + REC_SESSION, entry->sessionGuid, 16);
    memcpy(record + REC_APP, net_AppGuid, 16);
    PutText(record + REC_PASSWORD, password, PASSWORD_SIZE);
    // hosting is cleared before the attempt, whatever its result.
    net_Process.driver.net_Counters.hosting = 0;
    switch (quillax_JoinSession(record)) {
        case QX_OK: return 0;
        case QX_PENDING: return 1;
        case QX_BAD_PASSWORD: return -2;
        case QX_SESSION_FULL: return -3;
        default: return -1;
    }
}

// The second argument is unused. The record holds its size, flags 7, the maximum players at offset
// 12, the four user words from 240, the password, the application guid and the name, at the
// offsets EnumCallback reads.
int32_t Host(const char* name, int32_t, uint32_t maxPlayers, const char* password, uint32_t w0, uint32_t w1,
             uint32_t w2, uint32_t w3) {
    // Not open, or the library refuses: failed, never "hosted".
    if (!net_Process.driver.net_Counters.open) return -1;
    uint8_t record[QX_SESSION_RECORD] = {};
    Put32(record, QX_SESSION_RECORD);
    Put32(record + REC_FLAGS, 7);
    Put32(record + REC_WORD12, maxPlayers);
    uint32_t user[4] = {w0, w1, w2, w3};
    for (int i = 0; i < 4; i++) Put32(record + REC_USER + 4 * i, user[i]);
    PutText(record + REC_PASSWORD, password, PASSWORD_SIZE);
    memcpy(record + REC_APP, net_AppGuid, 16);
    PutText(record + REC_NAME, name, NAME_SIZE);
    if (quillax_HostSession(record) != 0) return -1;
    net_Process.driver.net_Counters.hosting = 1;
    return 0;
}

// The library's result as it stands.
int32_t CloseSession(void) { return quillax_CloseSession(); }

// The player record holds the name (128 bytes) and the data size at offset 132, the offset
// SystemMessage reads a joined player's second word from. The new id becomes localPlayer, and
// serverPlayer too for the server's player.
int32_t CreatePlayer(const char* name, int32_t server, const void* data, uint32_t size) {
    if (!net_Process.driver.net_Counters.open) return 1;
    uint8_t record[QX_PLAYER_RECORD] = {};
    PutText(record, name, NAME_SIZE);
    Put32(record + 132, size);
    uint32_t id = 0;
    if (quillax_CreatePlayer(&id, record, server ? 1 : 0, data, size) != 0) return 1;
    net_Process.driver.net_Counters.localPlayer = id;
    if (server) net_Process.driver.net_Counters.serverPlayer = id;
    return 0;
}

// Always 0, open or not.
int32_t DestroyPlayer(void) {
    if (net_Process.driver.net_Counters.open) quillax_DestroyPlayer(net_Process.driver.net_Counters.localPlayer);
    return 0;
}

// Fills the message-count slot, so this driver always reports no waiting messages there; Receive
// does not use it.
int32_t Zero(void) { return 0; }

// The type is a 16-bit word at offset 0 and a player id follows at offset 2; unreadable or unknown
// messages are only counted.
void SystemMessage(const uint8_t* m, uint32_t size) {
    net_Process.driver.net_Counters.systemMessages++;
    uint16_t type = 0;
    if (!le_Read16At(m, size, 0, &type)) return;
    uint32_t id = 0;
    switch (type) {
        case QX_MSG_PLAYER_JOINED: {
            if (!le_Read32At(m, size, 2, &id)) return;
            net_Process.driver.net_Counters.lastSender = id;
            net_Process.driver.net_Counters.players++;
            net_Process.driver.net_Counters.joins++;
            uint8_t record[QX_PLAYER_RECORD] = {};
            // Both words and the data size are reset first, so when the library has no record for
            // the player the callback gets 0 and no data is kept.
            net_Process.driver.net_Counters.joinWords[0] = net_Process.driver.net_Counters.joinWords[1] = 0;
            net_Process.driver.net_Counters.joinDataSize = 0;
            if (quillax_GetPlayerName(id, record) == 0) {
                net_Process.driver.net_Counters.joinWords[0] = Get32(record, sizeof record, 128);
                net_Process.driver.net_Counters.joinWords[1] = Get32(record, sizeof record, 132);
                // n goes in as joinData's capacity, 2048, and comes back as the length read; it is
                // kept only when the read succeeds.
                uint32_t n = sizeof net_Process.driver.net_Counters.joinData;
                if (quillax_GetPlayerData(net_Process.driver.net_Counters.joinWords[0],
                                          net_Process.driver.net_Counters.joinData, &n) == 0)
                    net_Process.driver.net_Counters.joinDataSize = n;
            }
            net_DriverCallback(NET_CALLBACK_PLAYER_JOINED, &net_Process.driver.net_Counters.joinWords[0], 4);
            break;
        }
        case QX_MSG_PLAYER_LEFT:
            // Departures are handled only on the host; on a client they are just counted as system
            // messages. The callback gets the whole message.
            if (!net_Process.driver.net_Counters.hosting || !le_Read32At(m, size, 2, &id)) return;
            net_Process.driver.net_Counters.lastSender = id;
            net_Process.driver.net_Counters.players--;
            net_DriverCallback(NET_CALLBACK_PLAYER_LEFT, m, size);
            break;
        case QX_MSG_SESSION_LOST:
            net_DriverCallback(NET_CALLBACK_SESSION_LOST, m, size);
            break;
        case QX_MSG_NOTICE: {
            // The text after the type, cut at its end or the message's.
            char text[128] = {};
            // A 10-byte message gives 8 bytes of text; a 500-byte one is cut to 127, the last byte
            // staying zero; strlen then stops at the first zero.
            size_t n = size - 2 < sizeof text - 1 ? size - 2 : sizeof text - 1;
            memcpy(text, m + 2, n);
            net_DriverCallback(NET_CALLBACK_NOTICE, text, (uint32_t)strlen(text) + 1);
            break;
        }
        default:
            break;
    }
}

// Reads from the library until a player's message arrives, handling system messages on the way;
// null when the driver is closed or nothing waits.
const uint8_t* Receive(void) {
    uint8_t* const buffer = driver_quillax_Process.buffer;
    HeldPacket& swap = driver_quillax_Process.swap;
    if (!net_Process.driver.net_Counters.open || !buffer) return nullptr;
    // A held packet is handed over on the call after the one that returned its successor, copied
    // back into the buffer with its size and sender.
    if (swap.due) {
        swap.held = swap.due = false;
        memcpy(buffer, swap.bytes.data(), swap.bytes.size());
        net_Process.driver.net_Counters.lastMessage = buffer;
        net_Process.driver.net_Counters.lastSize = (uint32_t)swap.bytes.size();
        net_Process.driver.net_Counters.lastSender = swap.sender;
        return buffer;
    }
    for (;;) {
        uint32_t size = NET_MESSAGE_BUFFER;
        uint32_t sender = 0;
        if (quillax_GetMessage(buffer, &size, &sender) != 0) return nullptr;
        if (net_DriverReceived(buffer, size, sender)) {
            // With every 3: packets 1 and 2 return at once; 3 is held and the loop reads on; 4
            // returns and marks 3 due; the next call returns 3. count does not rise while a packet
            // is held, so the next one held is the seventh.
            if (swap.held) {
                swap.due = true;
            } else if (swap.every && ++swap.count % swap.every == 0 && size <= NET_MESSAGE_BUFFER) {
                swap.bytes.assign(buffer, buffer + size);
                swap.sender = sender;
                swap.held = true;
                continue;
            }
            return buffer;
        }
        SystemMessage(buffer, size);
    }
}

struct SendArgs {
    const void* buffer;
    uint32_t size;
    uint32_t player;
};
// One library send each; net_DriverSendLoop repeats it while it returns QX_BUSY.
int32_t SendServer(void* c) {
    SendArgs* a = (SendArgs*)c;
    return quillax_SendToServer(a->buffer, a->size);
}
int32_t SendClient(void* c) {
    SendArgs* a = (SendArgs*)c;
    return quillax_SendToClient(a->buffer, a->size, a->player);
}

// 0 when the driver is closed, otherwise the send loop's 0, 1 or 2; this routine fills both server
// slots of the table, and SendToClient both client slots.
int32_t SendToServer(const void* buffer, uint32_t size) {
    if (!net_Process.driver.net_Counters.open) return 0;
    SendArgs a{buffer, size, 0};
    return net_DriverSendLoop(SendServer, &a, QX_BUSY);
}
int32_t SendToClient(const void* buffer, uint32_t size, uint32_t player) {
    if (!net_Process.driver.net_Counters.open) return 0;
    SendArgs a{buffer, size, player};
    return net_DriverSendLoop(SendClient, &a, QX_BUSY);
}
// Sends nothing.
int32_t SendToAll(const void*, uint32_t) { return 0; }

// Copies the name's 128 bytes from the library's player record into the process record, cut at
// 127; the pointer stays valid until the next call.
const char* PlayerName(uint32_t id) {
    char (&name)[QX_PLAYER_RECORD] = driver_quillax_Process.playerName;
    if (!net_Process.driver.net_Counters.open) return nullptr;
    uint8_t record[QX_PLAYER_RECORD];
    if (quillax_GetPlayerName(id, record) != 0) return nullptr;
    memcpy(name, record, NAME_SIZE);
    name[NAME_SIZE - 1] = 0;
    return name;
}
// Changes nothing and reports success.
int32_t SetPlayerName(uint32_t, const char*) { return 0; }

// Asks the library once, with no wait; on failure serverPlayer keeps its value and -2 is returned.
int32_t ServerId(int32_t) {
    uint32_t id = 0;
    if (quillax_GetServerId(&id) != 0) return -2;
    net_Process.driver.net_Counters.serverPlayer = id;
    return 0;
}

int32_t CancelJoin(void) { return quillax_CancelJoin(); }
// The two ports are passed in reverse order and cut to 16 bits each, so a = 70000 becomes 4464.
int32_t SetPorts(uint32_t a, uint32_t b) { return quillax_SetPorts((uint16_t)b, (uint16_t)a) != 0 ? 1 : 0; }
int32_t DynamicPorts(int32_t on) { return quillax_SetDynamicPortUsage(on) != 0 ? 1 : 0; }
int32_t RecvPort(uint32_t* port) { return quillax_GetRecvPort(port) != 0 ? 1 : 0; }
int32_t Compression(int32_t on) { return quillax_EnableServerCompression(on) != 0 ? 1 : 0; }
// 0 found, 4 when the library reports no such player, 1 for other failures.
int32_t PlayerAddress(uint32_t id, uint32_t* address) {
    int32_t r = quillax_GetPlayerIPAddress(id, address);
    return r == 0 ? 0 : r == QX_NO_PLAYER ? 4 : 1;
}

}  // namespace

// The modem, serial and IPX slots are the DirectPlay driver's routines, which fail unless that
// driver's objects exist; Zero fills the message-count slot.
const NetDriverTable net_DriverTableQuillax = {
    net_SessionListAdd, net_SessionListRemove, net_SessionListClearAll, net_SessionListFindGuid,
    net_SessionListFindIndex, net_SessionListRenumber, Open, Close, ConnectTcpip, dplay_ConnectModem,
    dplay_ConnectSerial, dplay_ConnectIpx, Disconnect, EnumStart, EnumStop, Join, Host, CloseSession,
    CreatePlayer, DestroyPlayer, Zero, Receive, SendToServer, SendToServer, SendToClient, SendToClient,
    SendToAll, PlayerName, SetPlayerName, ServerId, CancelJoin, SetPorts, DynamicPorts, RecvPort,
    Compression, PlayerAddress,
};
