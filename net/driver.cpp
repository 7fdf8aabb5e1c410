// The transport driver table, its wrappers, the driver state and the
// session list both drivers share.
#include "net/driver.h"
#include "net/net_state.h"

#include <cstring>

#include "platform/le.h"
#include "platform/quillax.h"
#include "base/mem.h"
#include "platform/simlog.h"

// {A8417440-9359-11D2-A546-00C0F0165D06}, as its four little-endian words.
const uint8_t net_AppGuid[16] = {0x40, 0x74, 0x41, 0xA8, 0x59, 0x93, 0xD2, 0x11,
                                 0xA5, 0x46, 0x00, 0xC0, 0xF0, 0x16, 0x5D, 0x06};

namespace {

// Keeps the largest outgoing message size, which net_DriverClose logs; only net_SendToClient and
// net_DriverSend feed it.
void NoteOut(uint32_t size) {
    if (size > net_Process.driver.largestOut) net_Process.driver.largestOut = size;
}

// Session names longer than this are cut to this many characters.
constexpr uint32_t SESSION_NAME_MAX = 255;

}  // namespace

// A null table is ignored and the current table stays.
void net_DriverTableInstall(const NetDriverTable* table) {
    if (table) net_Process.driver.table = table;
}

// ---- The shared session list (slots 0-5) ----

void net_SessionListRenumber(void) {
    // Indexes follow list order from 0, so removing the entry at index 1 of three moves the old
    // index 2 to 1.
    int32_t i = 0;
    for (SessionEntry* e = net_Process.driver.net_Counters.sessionHead; e; e = e->next) e->index = i++;
}

// Returns null when the list is full or memory runs out. Otherwise the new entry goes at the tail
// with the next index.
SessionEntry* net_SessionListAdd(const char* name, const uint8_t* sessionGuid, const uint8_t* appGuid,
                                 const uint32_t* words) {
    // Answers come from the network: a host that makes up sessions without
    // end gets no more room than a full list.
    if (net_Process.driver.net_Counters.sessionCount >= NET_SESSION_LIST_MAX) return nullptr;
    // A null name is stored as an empty string.
    if (!name) name = "";
    // Names come from the network: bounded.
    size_t len = strnlen(name, SESSION_NAME_MAX);
    // The list outlives the screens and levels that free their memory by
    // ranges (an entry found by the search, then the menus let go of their
    // blocks as the flight starts): its own heap id keeps it out of them.
    SessionEntry* e = (SessionEntry*)mem_AllocWithId((uint32_t)(sizeof(SessionEntry) + len + 1), 8,
                                                     "Net Session Buffer", NET_SESSION_HEAP_ID);
    if (!e) return nullptr;
    // Only the struct is cleared; the name bytes after it are written just below.
    memset(e, 0, sizeof *e);
    // The name lives in the same block, right after the struct, so freeing the entry frees its
    // name as well.
    e->name = reinterpret_cast<char*>(e + 1);
    memcpy(e->name, name, len);
    e->name[len] = 0;
    if (sessionGuid) memcpy(e->sessionGuid, sessionGuid, 16);
    if (appGuid) memcpy(e->appGuid, appGuid, 16);
    // Null GUIDs or words stay zero from the memset.
    if (words) memcpy(e->words, words, sizeof e->words);
    e->prev = net_Process.driver.net_Counters.sessionTail;
    if (net_Process.driver.net_Counters.sessionTail)
        net_Process.driver.net_Counters.sessionTail->next = e;
    else
        net_Process.driver.net_Counters.sessionHead = e;
    net_Process.driver.net_Counters.sessionTail = e;
    net_Process.driver.net_Counters.sessionCount++;
    // Appending at the tail gives the new entry the highest index, and the rest keep theirs.
    net_SessionListRenumber();
    // The changed flag lets the session list be redrawn only when entries were added or removed.
    net_Process.driver.net_Counters.sessionsChanged = 1;
    return e;
}

// Returns -1 for null and 0 otherwise; e must be an entry of this list, since it is unlinked and
// freed without a check.
int32_t net_SessionListRemove(SessionEntry* e) {
    if (!e) return -1;
    if (e->prev)
        e->prev->next = e->next;
    else
        net_Process.driver.net_Counters.sessionHead = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        net_Process.driver.net_Counters.sessionTail = e->prev;
    net_Process.driver.net_Counters.sessionCount--;
    mem_Free(e);
    net_SessionListRenumber();
    net_Process.driver.net_Counters.sessionsChanged = 1;
    return 0;
}

// Removing the head each time empties the list, leaving the count at 0 and the changed flag set if
// anything was removed.
void net_SessionListClearAll(void) {
    while (net_Process.driver.net_Counters.sessionHead) net_SessionListRemove(net_Process.driver.net_Counters.sessionHead);
}

// Compares all 16 bytes and returns the first entry that matches, or null.
SessionEntry* net_SessionListFindGuid(const uint8_t* guid) {
    if (!guid) return nullptr;
    for (SessionEntry* e = net_Process.driver.net_Counters.sessionHead; e; e = e->next)
        if (memcmp(e->sessionGuid, guid, 16) == 0) return e;
    return nullptr;
}

// Returns null for any index not in 0 to count-1.
SessionEntry* net_SessionListFindIndex(int32_t index) {
    for (SessionEntry* e = net_Process.driver.net_Counters.sessionHead; e; e = e->next)
        if (e->index == index) return e;
    return nullptr;
}

// ---- Shared by the drivers ----

int32_t net_DriverSendLoop(int32_t (*send)(void* context), void* context, int32_t busy) {
    // Returns 0 once sent, 1 on an answer other than busy, and 2 if busy still comes back on the
    // try where tries is 2048, after 2049 calls in all.
    for (uint32_t tries = 0;; tries++) {
        int32_t r = send(context);
        if (r == 0) {
            net_Process.driver.net_Counters.sent++;
            return 0;
        }
        if (r != busy) return 1;
        if (tries >= 2048) return 2;
        // The library waits on its socket before it answers busy, so the
        // send is simply tried again: no window messages mid-frame.
        net_Process.driver.net_Counters.sendRetries++;
    }
}

// A slot out of range or with no callback set is ignored.
void net_DriverCallback(int32_t slot, const void* data, uint32_t size) {
    if (slot >= 0 && slot < NET_CALLBACK_COUNT && net_Process.driver.net_DriverCallbacks[slot])
        net_Process.driver.net_DriverCallbacks[slot](data, size);
}

// Allocates one NET_MESSAGE_BUFFER block and marks the driver open; returns 1 with the buffer null
// when that fails.
int32_t net_DriverBufferOpen(uint8_t** buffer) {
    *buffer = (uint8_t*)mem_AllocEx(NET_MESSAGE_BUFFER, 8, "Net Message Buffer");
    if (!*buffer) return 1;
    net_Process.driver.net_Counters.open = 1;
    return 0;
}

// The session list is cleared first, then the buffer is freed and the open and connection flags
// are reset; returns mem_Free's result.
int32_t net_DriverBufferClose(uint8_t** buffer) {
    net_SessionListClearAll();
    int32_t r = mem_Free(*buffer);
    *buffer = nullptr;
    net_Process.driver.net_Counters.open = 0;
    net_Process.driver.net_Counters.connection = 0;
    return r;
}

// The message is recorded even from sender 0, but lastSender is then left as it was and false is
// returned.
bool net_DriverReceived(const uint8_t* buffer, uint32_t size, uint32_t sender) {
    net_Process.driver.net_Counters.lastMessage = buffer;
    net_Process.driver.net_Counters.lastSize = size;
    net_Process.driver.net_Counters.received++;
    if (sender == 0) return false;
    net_Process.driver.net_Counters.lastSender = sender;
    return true;
}

// ---- Wrappers ----

void net_DriverSelect(int32_t kind) {
    // Kind 1 selects Quillax; any other kind selects DirectPlay and is stored as 0, e.g. 5 becomes
    // 0.
    const NetDriverTable* want = kind == 1 ? &net_DriverTableQuillax : &net_DriverTableDirectPlay;
    int32_t k = kind == 1 ? 1 : 0;
    if (want == net_Process.driver.table && k == net_Process.driver.kind) return;
    // An open driver is closed through its own table before the switch, so no counters are logged
    // for it here.
    if (net_Process.driver.net_Counters.open) net_Process.driver.table->close();
    net_Process.driver.table = want;
    net_Process.driver.kind = k;
}

// Opening twice is a no-op returning 0.
int32_t net_DriverInit(void) {
    if (net_Process.driver.net_Counters.open) return 0;
    return net_Process.driver.table->open();
}
// The counters are logged only if the driver is open, but close is called either way.
int32_t net_DriverClose(void) {
    if (net_Process.driver.net_Counters.open)
        plat_SimLog("net",
                    "close received=%u sent=%u system=%u joins=%d players=%d retries=%u largest-in=%u largest-out=%u",
                    net_Process.driver.net_Counters.received, net_Process.driver.net_Counters.sent,
                    net_Process.driver.net_Counters.systemMessages, net_Process.driver.net_Counters.joins,
                    net_Process.driver.net_Counters.players, net_Process.driver.net_Counters.sendRetries,
                    net_Process.driver.largestIn, net_Process.driver.largestOut);
    return net_Process.driver.table->close();
}

SessionEntry* net_SessionAdd(const char* name, const uint8_t* sessionGuid, const uint8_t* appGuid,
                             const uint32_t* words) {
    return net_Process.driver.table->sessionAdd(name, sessionGuid, appGuid, words);
}
void net_SessionListClear(void) { net_Process.driver.table->sessionClear(); }
// Clear and flush both empty the list through the same table call.
void net_SessionListFlush(void) { net_Process.driver.table->sessionClear(); }
SessionEntry* net_SessionFindByGuid(const uint8_t* guid) { return net_Process.driver.table->sessionFindByGuid(guid); }
SessionEntry* net_SessionFindByIndex(int32_t index) { return net_Process.driver.table->sessionFindByIndex(index); }
int32_t net_ConnectTcpip(const char* address) { return net_Process.driver.table->connectTcpip(address); }
int32_t net_ConnectModem(const char* phone) { return net_Process.driver.table->connectModem(phone); }
int32_t net_ConnectSerial(const NetSerialSettings* settings) { return net_Process.driver.table->connectSerial(settings); }
int32_t net_ConnectIpx(void) { return net_Process.driver.table->connectIpx(); }
int32_t net_ConnectionClose(void) { return net_Process.driver.table->disconnect(); }
int32_t net_EnumSessionsStart(void) { return net_Process.driver.table->enumStart(); }
int32_t net_EnumSessionsStop(void) { return net_Process.driver.table->enumStop(); }
int32_t net_JoinSession(SessionEntry* entry, const char* password) {
    return net_Process.driver.table->join(entry, password);
}

// Returns -1 when the driver is not open or no session has that index.
int32_t net_JoinSessionByIndex(int32_t index, const char* password) {
    if (!net_Process.driver.net_Counters.open) return -1;
    SessionEntry* e = net_Process.driver.table->sessionFindByIndex(index);
    if (!e) return -1;
    return net_Process.driver.table->join(e, password);
}

int32_t net_HostSession(const char* name, int32_t ignored, uint32_t maxPlayers, const char* password, uint32_t w0,
                        uint32_t w1, uint32_t w2, uint32_t w3) {
    return net_Process.driver.table->host(name, ignored, maxPlayers, password, w0, w1, w2, w3);
}
int32_t net_CloseSession(void) { return net_Process.driver.table->closeSession(); }
int32_t net_CreatePlayer(const char* name, int32_t serverFlag, const void* data, uint32_t size) {
    return net_Process.driver.table->createPlayer(name, serverFlag, data, size);
}
int32_t net_DestroyPlayer(void) { return net_Process.driver.table->destroyPlayer(); }
const uint8_t* net_Receive(void) { return net_Process.driver.table->receive(); }
int32_t net_SendToServer(const void* buffer, uint32_t size) { return net_Process.driver.table->sendToServer(buffer, size); }
int32_t net_SendToClient(const void* buffer, uint32_t size, uint32_t player) {
    // Only this send records its size; net_SendToClientEx does not.
    NoteOut(size);
    return net_Process.driver.table->sendToClient(buffer, size, player);
}
int32_t net_SendToClientEx(const void* buffer, uint32_t size, uint32_t player) {
    return net_Process.driver.table->sendToClient2(buffer, size, player);
}
const char* net_GetPlayerName(uint32_t id) { return net_Process.driver.table->playerName(id); }
int32_t net_GetServerId(int32_t seconds) { return net_Process.driver.table->serverId(seconds); }
// Uses a fixed 5-second wait.
int32_t net_GetServerIdEx(void) { return net_Process.driver.table->serverId(5); }
int32_t net_CancelJoin(void) { return net_Process.driver.table->cancelJoin(); }
int32_t net_SetPorts(uint32_t a, uint32_t b) { return net_Process.driver.table->setPorts(a, b); }
int32_t net_SetDynamicPortUsage(int32_t on) { return net_Process.driver.table->dynamicPorts(on); }
int32_t net_GetRecvPort(uint32_t* port) { return net_Process.driver.table->recvPort(port); }

void net_DriverCallbackSet(int32_t slot, NetSessionCallback callback) {
    if (slot >= 0 && slot < NET_CALLBACK_COUNT) net_Process.driver.net_DriverCallbacks[slot] = callback;
}

// Builds an 8-byte record of two little-endian 32-bit words, 0x4001 then value, and sends it to
// the last recorded sender; nothing is sent while the driver is closed.
void net_SendValueToServerPlayer(uint32_t value) {
    if (!net_Process.driver.net_Counters.open) return;
    uint8_t record[8];
    LeSpanWriter w(record, sizeof record);
    w.u32(0x4001);
    w.u32(value);
    net_SendToClientEx(record, sizeof record, net_Process.driver.net_Counters.lastSender);
}

// ---- What the game's halves call ----

const uint8_t* net_DriverReceive(int32_t, size_t* size, int32_t* sender) {
    // The first argument is unused; size and sender come from the last-message counters, and the
    // largest incoming size is tracked for the close log.
    const uint8_t* p = net_Receive();
    if (!p) return nullptr;
    if (net_Process.driver.net_Counters.lastSize > net_Process.driver.largestIn)
        net_Process.driver.largestIn = net_Process.driver.net_Counters.lastSize;
    if (size) *size = net_Process.driver.net_Counters.lastSize;
    if (sender) *sender = (int32_t)net_Process.driver.net_Counters.lastSender;
    return p;
}

// The player is destroyed before the session is closed.
void net_DriverGameClose(void) {
    net_DestroyPlayer();
    net_CloseSession();
}

int32_t net_DriverPlayerRemove(uint32_t player, const char* text) {
    // Removing a player works only with the Quillax table open; returns 0 on success and 1
    // otherwise.
    if (net_Process.driver.table != &net_DriverTableQuillax || !net_Process.driver.net_Counters.open) return 1;
    return quillax_RemovePlayer(player, text) == QX_OK ? 0 : 1;
}

uint32_t net_DriverSendRetries(void) { return net_Process.driver.net_Counters.sendRetries; }

int32_t net_DriverSend(const uint8_t* packet, size_t size) {
    // A packet larger than the message buffer is refused with 1 before anything is sent.
    if (size > NET_MESSAGE_BUFFER) return 1;
    NoteOut((uint32_t)size);
    return net_SendToServer(packet, (uint32_t)size);
}

int32_t net_DriverServerPlayer(void) { return (int32_t)net_Process.driver.net_Counters.serverPlayer; }

// The size comes back through the pointer and is skipped when it is null.
const uint8_t* net_PlayerData(uint32_t* size) {
    if (size) *size = net_Process.driver.net_Counters.joinDataSize;
    return net_Process.driver.net_Counters.joinData;
}
