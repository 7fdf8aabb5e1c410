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

void NoteOut(uint32_t size) {
    if (size > driver_Process.largestOut) driver_Process.largestOut = size;
}

constexpr uint32_t SESSION_NAME_MAX = 255;

}  // namespace

const NetDriverTable* net_DriverTable(void) { return driver_Process.table; }
void net_DriverTableInstall(const NetDriverTable* table) {
    if (table) driver_Process.table = table;
}

// ---- The shared session list (slots 0-5) ----

void net_SessionListRenumber(void) {
    int32_t i = 0;
    for (SessionEntry* e = driver_Process.net_Counters.sessionHead; e; e = e->next) e->index = i++;
}

SessionEntry* net_SessionListAdd(const char* name, const uint8_t* sessionGuid, const uint8_t* appGuid,
                                 const uint32_t* words) {
    // Answers come from the network: a host that makes up sessions without
    // end gets no more room than a full list.
    if (driver_Process.net_Counters.sessionCount >= NET_SESSION_LIST_MAX) return nullptr;
    if (!name) name = "";
    // Names come from the network: bounded.
    size_t len = strnlen(name, SESSION_NAME_MAX);
    // The list outlives the screens and levels that free their memory by
    // ranges (an entry found by the search, then the menus let go of their
    // blocks as the flight starts): its own heap id keeps it out of them.
    SessionEntry* e = (SessionEntry*)mem_AllocWithId((uint32_t)(sizeof(SessionEntry) + len + 1), 8,
                                                     "Net Session Buffer", NET_SESSION_HEAP_ID);
    if (!e) return nullptr;
    memset(e, 0, sizeof *e);
    e->name = reinterpret_cast<char*>(e + 1);
    memcpy(e->name, name, len);
    e->name[len] = 0;
    if (sessionGuid) memcpy(e->sessionGuid, sessionGuid, 16);
    if (appGuid) memcpy(e->appGuid, appGuid, 16);
    if (words) memcpy(e->words, words, sizeof e->words);
    e->prev = driver_Process.net_Counters.sessionTail;
    if (driver_Process.net_Counters.sessionTail)
        driver_Process.net_Counters.sessionTail->next = e;
    else
        driver_Process.net_Counters.sessionHead = e;
    driver_Process.net_Counters.sessionTail = e;
    driver_Process.net_Counters.sessionCount++;
    net_SessionListRenumber();
    driver_Process.net_Counters.sessionsChanged = 1;
    return e;
}

int32_t net_SessionListRemove(SessionEntry* e) {
    if (!e) return -1;
    if (e->prev)
        e->prev->next = e->next;
    else
        driver_Process.net_Counters.sessionHead = e->next;
    if (e->next)
        e->next->prev = e->prev;
    else
        driver_Process.net_Counters.sessionTail = e->prev;
    driver_Process.net_Counters.sessionCount--;
    mem_Free(e);
    net_SessionListRenumber();
    driver_Process.net_Counters.sessionsChanged = 1;
    return 0;
}

void net_SessionListClearAll(void) {
    while (driver_Process.net_Counters.sessionHead) net_SessionListRemove(driver_Process.net_Counters.sessionHead);
}

SessionEntry* net_SessionListFindGuid(const uint8_t* guid) {
    if (!guid) return nullptr;
    for (SessionEntry* e = driver_Process.net_Counters.sessionHead; e; e = e->next)
        if (memcmp(e->sessionGuid, guid, 16) == 0) return e;
    return nullptr;
}

SessionEntry* net_SessionListFindIndex(int32_t index) {
    for (SessionEntry* e = driver_Process.net_Counters.sessionHead; e; e = e->next)
        if (e->index == index) return e;
    return nullptr;
}

// ---- Shared by the drivers ----

int32_t net_DriverSendLoop(int32_t (*send)(void* context), void* context, int32_t busy) {
    for (uint32_t tries = 0;; tries++) {
        int32_t r = send(context);
        if (r == 0) {
            driver_Process.net_Counters.sent++;
            return 0;
        }
        if (r != busy) return 1;
        if (tries >= 2048) return 2;
        // The library waits on its socket before it answers busy, so the
        // send is simply tried again: no window messages mid-frame.
        driver_Process.net_Counters.sendRetries++;
    }
}

void net_DriverCallback(int32_t slot, const void* data, uint32_t size) {
    if (slot >= 0 && slot < NET_CALLBACK_COUNT && driver_Process.net_DriverCallbacks[slot])
        driver_Process.net_DriverCallbacks[slot](data, size);
}

int32_t net_DriverBufferOpen(uint8_t** buffer) {
    *buffer = (uint8_t*)mem_AllocEx(NET_MESSAGE_BUFFER, 8, "Net Message Buffer");
    if (!*buffer) return 1;
    driver_Process.net_Counters.open = 1;
    return 0;
}

int32_t net_DriverBufferClose(uint8_t** buffer) {
    net_SessionListClearAll();
    int32_t r = mem_Free(*buffer);
    *buffer = nullptr;
    driver_Process.net_Counters.open = 0;
    driver_Process.net_Counters.connection = 0;
    return r;
}

bool net_DriverReceived(const uint8_t* buffer, uint32_t size, uint32_t sender) {
    driver_Process.net_Counters.lastMessage = buffer;
    driver_Process.net_Counters.lastSize = size;
    driver_Process.net_Counters.received++;
    if (sender == 0) return false;
    driver_Process.net_Counters.lastSender = sender;
    return true;
}

// ---- Wrappers ----

void net_DriverSelect(int32_t kind) {
    const NetDriverTable* want = kind == 1 ? &net_DriverTableQuillax : &net_DriverTableDirectPlay;
    int32_t k = kind == 1 ? 1 : 0;
    if (want == driver_Process.table && k == driver_Process.kind) return;
    if (driver_Process.net_Counters.open) driver_Process.table->close();
    driver_Process.table = want;
    driver_Process.kind = k;
}

int32_t net_DriverInit(void) {
    if (driver_Process.net_Counters.open) return 0;
    return driver_Process.table->open();
}
int32_t net_DriverClose(void) {
    if (driver_Process.net_Counters.open)
        plat_SimLog("net",
                    "close received=%u sent=%u system=%u joins=%d players=%d retries=%u largest-in=%u largest-out=%u",
                    driver_Process.net_Counters.received, driver_Process.net_Counters.sent,
                    driver_Process.net_Counters.systemMessages, driver_Process.net_Counters.joins,
                    driver_Process.net_Counters.players, driver_Process.net_Counters.sendRetries,
                    driver_Process.largestIn, driver_Process.largestOut);
    return driver_Process.table->close();
}

SessionEntry* net_SessionAdd(const char* name, const uint8_t* sessionGuid, const uint8_t* appGuid,
                             const uint32_t* words) {
    return driver_Process.table->sessionAdd(name, sessionGuid, appGuid, words);
}
void net_SessionListClear(void) { driver_Process.table->sessionClear(); }
void net_SessionListFlush(void) { driver_Process.table->sessionClear(); }
SessionEntry* net_SessionFindByGuid(const uint8_t* guid) { return driver_Process.table->sessionFindByGuid(guid); }
SessionEntry* net_SessionFindByIndex(int32_t index) { return driver_Process.table->sessionFindByIndex(index); }
int32_t net_ConnectTcpip(const char* address) { return driver_Process.table->connectTcpip(address); }
int32_t net_ConnectModem(const char* phone) { return driver_Process.table->connectModem(phone); }
int32_t net_ConnectSerial(const NetSerialSettings* settings) { return driver_Process.table->connectSerial(settings); }
int32_t net_ConnectIpx(void) { return driver_Process.table->connectIpx(); }
int32_t net_ConnectionClose(void) { return driver_Process.table->disconnect(); }
int32_t net_EnumSessionsStart(void) { return driver_Process.table->enumStart(); }
int32_t net_EnumSessionsStop(void) { return driver_Process.table->enumStop(); }
int32_t net_JoinSession(SessionEntry* entry, const char* password) {
    return driver_Process.table->join(entry, password);
}

int32_t net_JoinSessionByIndex(int32_t index, const char* password) {
    if (!driver_Process.net_Counters.open) return -1;
    SessionEntry* e = driver_Process.table->sessionFindByIndex(index);
    if (!e) return -1;
    return driver_Process.table->join(e, password);
}

int32_t net_HostSession(const char* name, int32_t ignored, uint32_t maxPlayers, const char* password, uint32_t w0,
                        uint32_t w1, uint32_t w2, uint32_t w3) {
    return driver_Process.table->host(name, ignored, maxPlayers, password, w0, w1, w2, w3);
}
int32_t net_CloseSession(void) { return driver_Process.table->closeSession(); }
int32_t net_CreatePlayer(const char* name, int32_t serverFlag, const void* data, uint32_t size) {
    return driver_Process.table->createPlayer(name, serverFlag, data, size);
}
int32_t net_DestroyPlayer(void) { return driver_Process.table->destroyPlayer(); }
const uint8_t* net_Receive(void) { return driver_Process.table->receive(); }
int32_t net_SendToServer(const void* buffer, uint32_t size) { return driver_Process.table->sendToServer(buffer, size); }
int32_t net_SendToClient(const void* buffer, uint32_t size, uint32_t player) {
    NoteOut(size);
    return driver_Process.table->sendToClient(buffer, size, player);
}
int32_t net_SendToClientEx(const void* buffer, uint32_t size, uint32_t player) {
    return driver_Process.table->sendToClient2(buffer, size, player);
}
const char* net_GetPlayerName(uint32_t id) { return driver_Process.table->playerName(id); }
int32_t net_GetServerId(int32_t seconds) { return driver_Process.table->serverId(seconds); }
int32_t net_GetServerIdEx(void) { return driver_Process.table->serverId(5); }
int32_t net_CancelJoin(void) { return driver_Process.table->cancelJoin(); }
int32_t net_SetPorts(uint32_t a, uint32_t b) { return driver_Process.table->setPorts(a, b); }
int32_t net_SetDynamicPortUsage(int32_t on) { return driver_Process.table->dynamicPorts(on); }
int32_t net_GetRecvPort(uint32_t* port) { return driver_Process.table->recvPort(port); }

void net_DriverCallbackSet(int32_t slot, NetSessionCallback callback) {
    if (slot >= 0 && slot < NET_CALLBACK_COUNT) driver_Process.net_DriverCallbacks[slot] = callback;
}

void net_SendValueToServerPlayer(uint32_t value) {
    if (!driver_Process.net_Counters.open) return;
    uint8_t record[8];
    LeSpanWriter w(record, sizeof record);
    w.u32(0x4001);
    w.u32(value);
    driver_Process.table->sendToClient2(record, sizeof record, driver_Process.net_Counters.lastSender);
}

// ---- What the game's halves call ----

const uint8_t* net_DriverReceive(int32_t, size_t* size, int32_t* sender) {
    const uint8_t* p = driver_Process.table->receive();
    if (!p) return nullptr;
    if (driver_Process.net_Counters.lastSize > driver_Process.largestIn)
        driver_Process.largestIn = driver_Process.net_Counters.lastSize;
    if (size) *size = driver_Process.net_Counters.lastSize;
    if (sender) *sender = (int32_t)driver_Process.net_Counters.lastSender;
    return p;
}

void net_DriverGameClose(void) {
    driver_Process.table->destroyPlayer();
    driver_Process.table->closeSession();
}

int32_t net_DriverPlayerRemove(uint32_t player, const char* text) {
    if (driver_Process.table != &net_DriverTableQuillax || !driver_Process.net_Counters.open) return 1;
    return quillax_RemovePlayer(player, text) == QX_OK ? 0 : 1;
}

uint32_t net_DriverSendRetries(void) { return driver_Process.net_Counters.sendRetries; }

int32_t net_DriverSend(const uint8_t* packet, size_t size) {
    if (size > NET_MESSAGE_BUFFER) return 1;
    NoteOut((uint32_t)size);
    return driver_Process.table->sendToServer(packet, (uint32_t)size);
}

int32_t net_DriverServerPlayer(void) { return (int32_t)driver_Process.net_Counters.serverPlayer; }

const uint8_t* net_PlayerData(uint32_t* size) {
    if (size) *size = driver_Process.net_Counters.joinDataSize;
    return driver_Process.net_Counters.joinData;
}
