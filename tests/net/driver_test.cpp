// The transport driver table and its wrappers, the session list, the
// quillax driver against the library on the in-memory hub, and the
// DirectPlay driver against our absent DirectPlay and a scripted fake.
#include "net/driver.h"
#include "net/net_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/mem.h"
#include "platform/dplay.h"
#include "platform/quillax.h"
#include "fixtures/quillax_hub.h"

namespace {

// Names of the counting table's slots in the order they ran; SetUp clears it so each test compares
// only its own calls.
std::vector<std::string> g_calls;
// One list per callback slot, each entry a copy of the bytes handed to that callback, so a test
// can inspect them after the driver's call has returned.
std::vector<std::vector<uint8_t>> g_callbackData[NET_CALLBACK_COUNT];
// Instantiated once per slot index, so one body fills every recording callback and each appends to
// its own list.
template <int Slot>
void Record(const void* data, uint32_t size) {
    g_callbackData[Slot].emplace_back((const uint8_t*)data, (const uint8_t*)data + size);
}

class DriverTest : public ::testing::Test {
protected:
    // Each test starts with a fresh main heap, zeroed driver counters (closed, no connection,
    // empty session list), the table chosen by selection 1 and every callback slot recording.
    void SetUp() override {
        mem_Process.mem_CurrentHeap = &mem_Process.mem_MainHeap;
        mem_HeapSizesSet(0x200000, 0x1000, 0x1000);
        ASSERT_EQ(mem_HeapInit(), 0);
        memset(&net_Process.driver.net_Counters, 0, sizeof net_Process.driver.net_Counters);
        // Selection 1 is the quillax table: WrappersForwardAndSelectionCloses installs that table
        // and selecting 1 then leaves it open as the same table.
        net_DriverSelect(1);
        for (int i = 0; i < NET_CALLBACK_COUNT; i++) g_callbackData[i].clear();
        net_Process.driver.net_DriverCallbacks[0] = Record<0>;
        net_Process.driver.net_DriverCallbacks[1] = Record<1>;
        net_Process.driver.net_DriverCallbacks[2] = Record<2>;
        net_Process.driver.net_DriverCallbacks[3] = Record<3>;
        net_Process.driver.net_DriverCallbacks[4] = Record<4>;
        g_calls.clear();
    }
    void TearDown() override {
        // Reselecting 1 before closing makes sure whichever driver the test used ends up closed.
        net_DriverSelect(1);
        net_DriverClose();
        for (NetSessionCallback& cb : net_Process.driver.net_DriverCallbacks) cb = nullptr;
        memset(&net_Process.driver.net_Counters, 0, sizeof net_Process.driver.net_Counters);
        // Removing the scripted DirectPlay makes later tests meet the absent one again.
        plat_DplaySet(nullptr);
    }
};

// Walks the list from sessionHead along next and collects each entry's index, so a test can see
// the numbering after adds and removals.
std::vector<int32_t> Indexes(void) {
    std::vector<int32_t> out;
    for (SessionEntry* e = net_Process.driver.net_Counters.sessionHead; e; e = e->next) out.push_back(e->index);
    return out;
}

TEST_F(DriverTest, SessionListRenumbersAfterEveryChange) {
    // The three identifiers differ only in their first byte, which is enough for lookup by
    // identifier to tell them apart.
    uint8_t guid[3][16] = {{1}, {2}, {3}};
    uint32_t words[7] = {1, 2, 3, 4, 5, 6, 7};
    SessionEntry* e[3];
    for (int i = 0; i < 3; i++) e[i] = net_SessionAdd(("game " + std::to_string(i)).c_str(), guid[i], net_AppGuid, words);
    ASSERT_TRUE(e[0] && e[1] && e[2]);
    EXPECT_EQ(Indexes(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(std::string(e[2]->name), "game 2");
    EXPECT_EQ(e[1]->words[6], 7u);
    // Cleared so the removal alone decides whether the changed flag is set.
    net_Process.driver.net_Counters.sessionsChanged = 0;
    net_Process.driver.table->sessionRemove(e[0]);
    // After the first entry goes, the others are renumbered from 0: e[1] becomes index 0 and e[2]
    // index 1, and index 2 no longer exists.
    EXPECT_EQ(Indexes(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(net_Process.driver.net_Counters.sessionCount, 2);
    EXPECT_EQ(net_Process.driver.net_Counters.sessionsChanged, 1);
    EXPECT_EQ(net_SessionFindByIndex(0), e[1]);
    EXPECT_EQ(net_SessionFindByIndex(2), nullptr);
    EXPECT_EQ(net_SessionFindByGuid(guid[2]), e[2]);
    EXPECT_EQ(net_SessionFindByGuid(guid[0]), nullptr);
    // A name from the network is kept to its bound.
    std::string longName(1000, 'x');
    // guid[0] is free again because its entry was removed, so this add is not a repeat.
    SessionEntry* l = net_SessionAdd(longName.c_str(), guid[0], net_AppGuid, words);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(strlen(l->name), 255u);
    // Flushing clears head, tail and count together.
    net_SessionListFlush();
    EXPECT_EQ(net_Process.driver.net_Counters.sessionHead, nullptr);
    EXPECT_EQ(net_Process.driver.net_Counters.sessionTail, nullptr);
    EXPECT_EQ(net_Process.driver.net_Counters.sessionCount, 0);
}

// A host that makes up a new session in every answer fills the list to its
// bound and no further; a removed entry makes room again.
TEST_F(DriverTest, ASearchListsAtMostItsBoundOfSessions) {
    uint8_t guid[16] = {};
    for (int i = 0; i < 5000; i++) {
        // The loop counter's bytes go into the start of the identifier and the rest stays zero, so
        // every answer looks like a new session.
        memcpy(guid, &i, sizeof i);
        SessionEntry* e = net_SessionAdd("made up", guid, net_AppGuid, nullptr);
        EXPECT_EQ(e != nullptr, i < NET_SESSION_LIST_MAX) << i;
    }
    EXPECT_EQ(net_Process.driver.net_Counters.sessionCount, NET_SESSION_LIST_MAX);
    // Removing one entry frees one place; the identifier still holds the last, rejected value, so
    // the next add counts as new and fits.
    net_Process.driver.table->sessionRemove(net_Process.driver.net_Counters.sessionHead);
    EXPECT_NE(net_SessionAdd("real", guid, net_AppGuid, nullptr), nullptr);
    net_SessionListFlush();
    EXPECT_EQ(net_Process.driver.net_Counters.sessionCount, 0);
}

// A table that records which slots ran.
int32_t CountOpen(void) {
    g_calls.push_back("open");
    // Sets the open counter as a real open would, so the wrappers treat the driver as open and
    // later select or close calls see it.
    net_Process.driver.net_Counters.open = 1;
    return 0;
}
int32_t CountClose(void) {
    g_calls.push_back("close");
    net_Process.driver.net_Counters.open = 0;
    return 0;
}
int32_t CountJoin(SessionEntry*, const char*) {
    g_calls.push_back("join");
    return 0;
}
// Records the argument: the expected "server id 5" shows that net_GetServerIdEx passes 5 seconds
// to this slot.
int32_t CountServerId(int32_t seconds) {
    g_calls.push_back("server id " + std::to_string(seconds));
    return 0;
}

TEST_F(DriverTest, WrappersForwardAndSelectionCloses) {
    // A copy of the quillax table with four slots replaced, so every other slot still does the
    // real work.
    NetDriverTable counting = net_DriverTableQuillax;
    counting.open = CountOpen;
    counting.close = CountClose;
    counting.join = CountJoin;
    counting.serverId = CountServerId;
    net_DriverTableInstall(&counting);
    // Join is refused with -1 while no driver is open, before the table is reached.
    EXPECT_EQ(net_JoinSessionByIndex(0, nullptr), -1) << "not open";
    EXPECT_EQ(net_DriverInit(), 0);
    // A second init on an open driver succeeds without calling open again: the recorded calls show
    // "open" once.
    EXPECT_EQ(net_DriverInit(), 0);
    uint8_t guid[16] = {9};
    net_SessionAdd("one", guid, net_AppGuid, nullptr);
    // Index 1 is beyond a list of one, and -1 is below it; neither reaches the join slot.
    EXPECT_EQ(net_JoinSessionByIndex(1, nullptr), -1) << "beyond the list";
    EXPECT_EQ(net_JoinSessionByIndex(-1, nullptr), -1);
    EXPECT_EQ(net_JoinSessionByIndex(0, "pw"), 0);
    EXPECT_EQ(net_GetServerIdEx(), 0);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"open", "join", "server id 5"}));
    // The session added here would otherwise stay on the list for the real quillax driver that
    // follows.
    net_SessionListClear();

    // Selecting another table closes the open driver first; the same table
    // twice leaves it open.
    net_DriverTableInstall(&net_DriverTableQuillax);
    ASSERT_EQ(net_DriverInit(), 0);
    net_DriverSelect(1);
    EXPECT_EQ(net_Process.driver.net_Counters.open, 1);
    // Selecting a different table closes the open driver first, then switches to the DirectPlay
    // table; an unknown selection like 7 leaves the table as it is.
    net_DriverSelect(0);
    EXPECT_EQ(net_Process.driver.net_Counters.open, 0);
    EXPECT_EQ(net_Process.driver.table, &net_DriverTableDirectPlay);
    net_DriverSelect(7);
    EXPECT_EQ(net_Process.driver.table, &net_DriverTableDirectPlay);
}

TEST_F(DriverTest, ClosedQuillaxDriverFailsEverything) {
    EXPECT_EQ(net_Process.driver.net_Counters.open, 0);
    uint8_t p[4] = {};
    // Each call's closed-driver result differs: host, enumerate and join return -1, create,
    // connect and connection close return 1, receive and player name return null, and the send
    // reports 0.
    EXPECT_EQ(net_HostSession("game", 0, 8, nullptr, 0, 0, 0, 0), -1) << "never reported as hosted";
    EXPECT_EQ(net_CreatePlayer("me", 1, nullptr, 0), 1);
    EXPECT_EQ(net_ConnectTcpip("127.0.0.1"), 1);
    EXPECT_EQ(net_ConnectionClose(), 1);
    EXPECT_EQ(net_EnumSessionsStart(), -1);
    EXPECT_EQ(net_Receive(), nullptr);
    EXPECT_EQ(net_GetPlayerName(1), nullptr);
    EXPECT_EQ(net_SendToServer(p, sizeof p), 0);
    EXPECT_EQ(net_JoinSession(nullptr, nullptr), -1);
}

using HubPair = QuillaxHubPair;

TEST_F(DriverTest, QuillaxJoinResults) {
    struct Case {
        const char* what;
        const char* password;
        uint32_t max;
        const char* given;
        int32_t result;
    } cases[] = {
        {"joined", nullptr, 0, nullptr, 0},
        {"password", "pw", 0, "pw", 0},
        {"bad password", "pw", 0, "nope", -2},
        {"full", nullptr, 1, nullptr, -3},
    };
    for (const Case& c : cases) {
        // A new hub pair per case, so one case's host and joiner state cannot carry into the next.
        HubPair hp;
        hp.HostOther(c.password, c.max);
        ASSERT_EQ(net_DriverInit(), 0);
        // A TCP/IP connection sets the connection kind to 2.
        ASSERT_EQ(net_ConnectTcpip("127.0.0.1"), 0);
        EXPECT_EQ(net_Process.driver.net_Counters.connection, 2);
        ASSERT_EQ(net_EnumSessionsStart(), 0);
        // Enumeration needs the host to run to answer; up to five rounds are tried until an entry
        // appears.
        for (int k = 0; k < 5 && !net_Process.driver.net_Counters.sessionHead; k++) {
            hp.RunOther();
            net_EnumSessionsStart();
        }
        SessionEntry* e = net_SessionFindByIndex(0);
        ASSERT_NE(e, nullptr) << c.what;
        EXPECT_EQ(std::string(e->name), "Hub game");
        EXPECT_EQ(e->words[0], 1u) << "flag bit 0x8";
        EXPECT_EQ(e->words[1], c.max) << "the word at 12";
        EXPECT_EQ(e->words[2], 1u) << "the word at 8: players now";
        EXPECT_EQ(e->words[3], 44u);
        EXPECT_EQ(net_Process.driver.net_Counters.sessionCount, 1) << "listed once however often it answers";
        // The join is first pending (1); each further call after the host has run advances the
        // handshake, up to ten rounds.
        int32_t r = net_JoinSessionByIndex(0, c.given);
        EXPECT_EQ(r, 1) << c.what << ": pending first";
        for (int k = 0; k < 10 && r == 1; k++) {
            hp.RunOther();
            r = net_JoinSessionByIndex(0, c.given);
        }
        // A finished join gives 0, a wrong password -2 and a full session -3.
        EXPECT_EQ(r, c.result) << c.what;
        EXPECT_EQ(net_Process.driver.net_Counters.hosting, 0);
        if (r == 0) {
            EXPECT_EQ(net_GetServerIdEx(), 0);
            EXPECT_EQ(net_DriverServerPlayer(), 1);
        }
    }
}

TEST_F(DriverTest, QuillaxHostSeesPlayersAndPackets) {
    HubPair hp;
    ASSERT_EQ(net_DriverInit(), 0);
    // The hosting side connects with an empty address.
    ASSERT_EQ(net_ConnectTcpip(""), 0);
    ASSERT_EQ(net_HostSession("Mine", 0, 4, nullptr, 1, 2, 3, 4), 0);
    EXPECT_EQ(net_Process.driver.net_Counters.hosting, 1);
    const uint8_t mine[] = {1, 2, 3};
    // Creating the server player gives it id 1 and, unlike a remote player, raises no joined
    // callback.
    ASSERT_EQ(net_CreatePlayer("Server", 1, mine, sizeof mine), 0);
    EXPECT_EQ(net_Process.driver.net_Counters.serverPlayer, 1u);
    EXPECT_EQ(net_Receive(), nullptr);
    EXPECT_TRUE(g_callbackData[NET_CALLBACK_PLAYER_JOINED].empty()) << "never for the own server player";

    // The other side joins through the library directly.
    quillax_InstanceSelect(hp.other);
    ASSERT_EQ(quillax_InitTCPIP("127.0.0.1"), 0);
    uint8_t guid[16];
    // Copies the 16 bytes at offset 208 of an answered session record; the join record takes them
    // back at the same offset.
    auto cb = [](const uint8_t* rec, void* ctx) -> int32_t {
        memcpy(ctx, rec + 208, 16);
        return 1;
    };
    uint8_t r[QX_SESSION_RECORD] = {};
    // The application identifier at offset 224 makes the enumeration ask for sessions of this
    // program.
    memcpy(r + 224, net_AppGuid, 16);
    quillax_EnumSessions(r, 0, cb, guid, 0);
    quillax_InstanceSelect(hp.mine);
    // The host must run its receive loop to answer the enumeration.
    net_Receive();
    quillax_InstanceSelect(hp.other);
    uint32_t id = 0;
    quillax_GetServerId(&id);
    memcpy(r + 208, guid, 16);
    // The join, the host's challenge, the join that answers it, the accept.
    ASSERT_EQ(quillax_JoinSession(r), QX_PENDING);
    quillax_InstanceSelect(hp.mine);
    net_Receive();
    quillax_InstanceSelect(hp.other);
    ASSERT_EQ(quillax_JoinSession(r), QX_PENDING);
    quillax_InstanceSelect(hp.mine);
    net_Receive();
    quillax_InstanceSelect(hp.other);
    ASSERT_EQ(quillax_JoinSession(r), 0);
    uint8_t player[QX_PLAYER_RECORD] = {'P', 'i', 'l', 'o', 't'};
    std::vector<uint8_t> descriptor(2048);
    // Byte i is i*7 mod 256, so a shifted or truncated copy of the 2048 bytes fails the compare.
    for (size_t i = 0; i < descriptor.size(); i++) descriptor[i] = (uint8_t)(i * 7);
    ASSERT_EQ(quillax_CreatePlayer(&id, player, 0, descriptor.data(), (uint32_t)descriptor.size()), 0);
    uint8_t packet[100] = {0x42};
    ASSERT_EQ(quillax_SendToServer(packet, sizeof packet), 0);
    quillax_InstanceSelect(hp.mine);

    size_t size = 0;
    int32_t sender = 0;
    // One receive handles the player's creation, raising the joined callback, and then returns the
    // 100-byte packet with its sender.
    const uint8_t* got = net_DriverReceive(0, &size, &sender);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(size, sizeof packet);
    EXPECT_EQ(sender, (int32_t)id);
    EXPECT_EQ(got[0], 0x42);
    ASSERT_EQ(g_callbackData[NET_CALLBACK_PLAYER_JOINED].size(), 1u);
    uint32_t index = 0;
    // The joined callback's first four bytes carry the new player's id.
    memcpy(&index, g_callbackData[NET_CALLBACK_PLAYER_JOINED][0].data(), 4);
    EXPECT_EQ(index, id);
    // joinWords[1] holds the size of the descriptor that came with the creation, here 2048.
    EXPECT_EQ(net_Process.driver.net_Counters.joinWords[1], 2048u);
    uint32_t n = 0;
    const uint8_t* data = net_PlayerData(&n);
    ASSERT_EQ(n, 2048u);
    EXPECT_EQ(memcmp(data, descriptor.data(), n), 0);
    EXPECT_EQ(net_Process.driver.net_Counters.players, 1);
    EXPECT_EQ(net_Process.driver.net_Counters.joins, 1);
    // One system message (the creation) and two received messages (it and the packet).
    EXPECT_EQ(net_Process.driver.net_Counters.systemMessages, 1u);
    EXPECT_EQ(net_Process.driver.net_Counters.received, 2u);
    EXPECT_EQ(std::string(net_GetPlayerName(id)), "Pilot");

    // To the client; busy sends count their retries.
    quillax_HubSetBusy(hp.hub, 3);
    // With the hub busy for three sends, the send still succeeds and the three retries are
    // counted.
    EXPECT_EQ(net_SendToClient(packet, sizeof packet, id), 0);
    EXPECT_EQ(net_DriverSendRetries(), 3u);
    quillax_HubSetBusy(hp.hub, 5000);
    // A busy count of 5000 outlasts the driver's retries, so the send gives up with 2.
    EXPECT_EQ(net_SendToClient(packet, sizeof packet, id), 2) << "gives up after 2048 retries";
    quillax_HubSetBusy(hp.hub, 0);
    // An unknown player id fails the send with 1 and the address lookup with 4.
    EXPECT_EQ(net_SendToClient(packet, sizeof packet, 77), 1) << "no such player";
    uint32_t address = 0;
    EXPECT_EQ(net_Process.driver.table->playerAddress(77, &address), 4);

    // It leaves.
    quillax_InstanceSelect(hp.other);
    uint32_t sizeIn = 0, from = 0;
    uint8_t buf[200];
    sizeIn = sizeof buf;
    // The joiner reads the message the host sent it, from sender 1, the server player's id.
    EXPECT_EQ(quillax_GetMessage(buf, &sizeIn, &from), 0);
    EXPECT_EQ(from, 1u);
    quillax_DestroyPlayer(id);
    quillax_InstanceSelect(hp.mine);
    // The player's departure is handled inside receive, which returns null: the left callback
    // fires, the player count drops to 0 and lastSender becomes that player.
    EXPECT_EQ(net_Receive(), nullptr);
    ASSERT_EQ(g_callbackData[NET_CALLBACK_PLAYER_LEFT].size(), 1u);
    EXPECT_EQ(net_Process.driver.net_Counters.players, 0);
    EXPECT_EQ(net_Process.driver.net_Counters.lastSender, id);
}

TEST_F(DriverTest, QuillaxJoinerLosesTheSession) {
    HubPair hp;
    hp.HostOther(nullptr, 0);
    ASSERT_EQ(net_DriverInit(), 0);
    ASSERT_EQ(net_ConnectTcpip("127.0.0.1"), 0);
    net_EnumSessionsStart();
    hp.RunOther();
    // The second enumeration picks up the answer the host gave when it ran.
    net_EnumSessionsStart();
    // The join, the host's challenge, the join that answers it, the accept.
    ASSERT_EQ(net_JoinSessionByIndex(0, nullptr), 1);
    hp.RunOther();
    ASSERT_EQ(net_JoinSessionByIndex(0, nullptr), 1);
    hp.RunOther();
    ASSERT_EQ(net_JoinSessionByIndex(0, nullptr), 0);
    // The host closes: a notice with its text, then the session is lost.
    quillax_InstanceSelect(hp.other);
    // The host closes from its own end of the hub.
    quillax_CloseSession();
    quillax_InstanceSelect(hp.mine);
    // The joiner's receive yields nothing but raises the notice with the host's text, then the
    // session lost callback, and no player-left.
    EXPECT_EQ(net_Receive(), nullptr);
    ASSERT_EQ(g_callbackData[NET_CALLBACK_NOTICE].size(), 1u);
    EXPECT_STREQ((const char*)g_callbackData[NET_CALLBACK_NOTICE][0].data(), "The host closed the session");
    EXPECT_EQ(g_callbackData[NET_CALLBACK_SESSION_LOST].size(), 1u);
    EXPECT_TRUE(g_callbackData[NET_CALLBACK_PLAYER_LEFT].empty()) << "left is the host's message";
}

// ---- DirectPlay ----

TEST_F(DriverTest, AbsentDirectPlayFailsCleanly) {
    // With no DirectPlay installed, selection 0 cannot open: init returns 1 and the open counter
    // stays 0.
    net_DriverSelect(0);
    EXPECT_EQ(net_DriverInit(), 1);
    EXPECT_EQ(net_Process.driver.net_Counters.open, 0);
    EXPECT_EQ(net_ConnectModem("555"), 1);
    NetSerialSettings serial{1, 57600, 0, 0, 0};
    EXPECT_EQ(net_ConnectSerial(&serial), 1);
    EXPECT_EQ(net_ConnectIpx(), 1);
    EXPECT_EQ(net_JoinSession(nullptr, nullptr), -1);
    // The failed join leaves -1 as the last error.
    EXPECT_EQ(net_Process.driver.net_LastError, -1);
    // The quillax driver borrows these routines: open, they still fail.
    net_DriverSelect(1);
    ASSERT_EQ(net_DriverInit(), 0);
    // Modem and IPX fail even with the quillax driver open, and the connection kind stays 0.
    EXPECT_EQ(net_ConnectModem("555"), 1);
    EXPECT_EQ(net_ConnectIpx(), 1);
    EXPECT_EQ(net_Process.driver.net_Counters.connection, 0);
}

// The scripted DirectPlay.
struct FakeDplay {
    // The fake's open returns this value, so each join case picks the result it needs.
    HRESULT_DP openResult = DP_OK;
    // Messages waiting for receive as (sender, bytes), handed out oldest first; sent collects
    // every send as (recipient, bytes).
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> inbox;
    std::vector<std::pair<uint32_t, std::vector<uint8_t>>> sent;
    int32_t connected = 0;
};
// The table's functions capture nothing, so the script they follow lives in this global.
FakeDplay g_fake;

const DplayApi kFake = {
    [] { return DP_OK; },
    [] { return DP_OK; },
    [] {},
    [](int32_t provider, const void*, uint32_t) {
        // Records the provider passed to connect; the connect itself always succeeds.
        g_fake.connected = provider;
        return DP_OK;
    },
    [](char* name, uint32_t size) {
        // Copies at most size-1 characters of the name.
        strncpy(name, "Modem", size - 1);
        return DP_OK;
    },
    [](const uint8_t*, uint32_t, DplayEnumCallback cb, void* ctx, uint32_t flags) {
        // Sessions are offered only when the enumeration passes the flags 0xD1: ours twice and one
        // of another program, so the driver must drop the repeat and the stranger.
        if (flags == 0xD1) {
            DplaySessionInfo a{0x400, {1}, {}, 8, 2, {5, 6, 7, 8}, "Ours"};
            memcpy(a.application, net_AppGuid, 16);
            DplaySessionInfo b{0, {2}, {9}, 8, 2, {}, "Other program"};
            cb(&a, ctx);
            cb(&b, ctx);
            cb(&a, ctx);
        }
        return DP_OK;
    },
    [](const uint8_t*, const char*, uint32_t, const char*, const uint32_t*, uint32_t) { return g_fake.openResult; },
    [] { return DP_OK; },
    [](uint32_t* id, const char*, const void*, uint32_t, uint32_t flags) {
        *id = flags & 0x100 ? 100 : 200;
        return DP_OK;
    },
    [](uint32_t) { return DP_OK; },
    [](uint32_t, uint32_t* count) {
        *count = (uint32_t)g_fake.inbox.size();
        return DP_OK;
    },
    [](uint32_t* from, uint32_t, uint32_t, void* buffer, uint32_t* size) {
        // An empty inbox answers DPERR_NOMESSAGES; otherwise the oldest message is removed and
        // copied out with its sender and size.
        if (g_fake.inbox.empty()) return DPERR_NOMESSAGES;
        auto m = g_fake.inbox.front();
        g_fake.inbox.erase(g_fake.inbox.begin());
        *from = m.first;
        memcpy(buffer, m.second.data(), m.second.size());
        *size = (uint32_t)m.second.size();
        return DP_OK;
    },
    [](uint32_t, uint32_t to, uint32_t, const void* buffer, uint32_t size) {
        // Every send is kept with its recipient so the test can check what the driver told a
        // player.
        g_fake.sent.emplace_back(to, std::vector<uint8_t>((const uint8_t*)buffer, (const uint8_t*)buffer + size));
        return DP_OK;
    },
    [](uint32_t, char* name, uint32_t* size) {
        // Copies at most *size-1 characters of the fixed player name.
        strncpy(name, "Dp pilot", *size - 1);
        return DP_OK;
    },
    [](uint32_t, const char*) { return DP_OK; },
};

// Lays each word out low byte first: 0x4001 becomes 01 40 00 00.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> w) {
    std::vector<uint8_t> out;
    for (uint32_t v : w)
        for (int i = 0; i < 4; i++) out.push_back((uint8_t)(v >> (8 * i)));
    return out;
}

TEST_F(DriverTest, DirectPlayThroughAScriptedFake) {
    g_fake = FakeDplay{};
    // Installs the scripted table; selection 0 then uses it.
    plat_DplaySet(&kFake);
    net_DriverSelect(0);
    ASSERT_EQ(net_DriverInit(), 0);
    ASSERT_EQ(net_ConnectModem("555"), 0);
    EXPECT_EQ(net_Process.driver.net_Counters.connection, 3);
    NetSerialSettings serial{1, 57600, 0, 0, 0};
    // Connecting by serial while the modem connection is up closes it first and sets the kind to 4
    // after the modem's 3.
    ASSERT_EQ(net_ConnectSerial(&serial), 0) << "the modem connection is closed first";
    EXPECT_EQ(net_Process.driver.net_Counters.connection, 4);
    ASSERT_EQ(net_EnumSessionsStart(), 0);
    // Of three offers only the first of ours is listed: the other program's session and the repeat
    // are left out.
    ASSERT_EQ(net_Process.driver.net_Counters.sessionCount, 1) << "other programs' sessions and repeats are left out";
    EXPECT_EQ(net_Process.driver.net_Counters.sessionHead->words[0], 1u);
    EXPECT_EQ(net_Process.driver.net_Counters.sessionHead->words[1], 8u);

    // Each case sets what open returns and checks the join result and the last error it leaves:
    // DP_OK joins (0), DPERR_CONNECTING is pending (1) with no error, the other values give -1, -2
    // or -3 and a distinct error.
    struct Case {
        HRESULT_DP result;
        int32_t join, lastError;
    } cases[] = {
        {DP_OK, 0, 0},           {DPERR_CONNECTING, 1, 0}, {0x8877014A, -3, -16}, {0x88770154, -2, -13},
        {0x80070057, -1, -12},   {0x887700F0, -1, -18},    {0x88770820, -1, -14}, {0x88771234, -1, -21},
    };
    for (const Case& c : cases) {
        // Cleared per case so each error comes only from that case's join.
        net_Process.driver.net_LastError = 0;
        g_fake.openResult = c.result;
        EXPECT_EQ(net_JoinSessionByIndex(0, "pw"), c.join) << std::hex << c.result;
        EXPECT_EQ(net_Process.driver.net_LastError, c.lastError) << std::hex << c.result;
    }
    g_fake.openResult = DP_OK;

    // Hosting: a created player gets the server's id, is counted and
    // reported; a destroyed one leaves; a lost session goes to the bridge's
    // callback.
    ASSERT_EQ(net_HostSession("DP game", 0, 8, nullptr, 0, 0, 0, 0), 0);
    // The server player gets 100 because the fake returns 100 when the flags carry 0x100.
    ASSERT_EQ(net_CreatePlayer("Server", 1, nullptr, 0), 0);
    EXPECT_EQ(net_Process.driver.net_Counters.serverPlayer, 100u);
    // A creation message from sender 0 for player 300 with 7 in its third word; the joined
    // callback receives the 7 and the host sends 300 the record 0x4001 with the server's id 100.
    g_fake.inbox.push_back({0, Words({DPSYS_CREATEPLAYERORGROUP, 300, 7, 136})});
    g_fake.inbox.push_back({300, {0xAA, 0xBB}});
    // One receive handles the creation and returns the data packet that follows it from 300.
    const uint8_t* m = net_Receive();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[0], 0xAA);
    EXPECT_EQ(net_Process.driver.net_Counters.lastSender, 300u);
    ASSERT_EQ(g_callbackData[NET_CALLBACK_PLAYER_JOINED].size(), 1u);
    EXPECT_EQ(g_callbackData[NET_CALLBACK_PLAYER_JOINED][0], Words({7}));
    ASSERT_EQ(g_fake.sent.size(), 1u);
    EXPECT_EQ(g_fake.sent[0].first, 300u);
    EXPECT_EQ(g_fake.sent[0].second, Words({0x4001, 100}));
    EXPECT_EQ(net_Process.driver.net_Counters.players, 1);
    g_fake.inbox.push_back({0, Words({DPSYS_DESTROYPLAYERORGROUP, 300})});
    g_fake.inbox.push_back({0, Words({DPSYS_SESSIONLOST})});
    // The destroy, the session lost, and a message too short for a type are all handled in one
    // receive that returns null.
    g_fake.inbox.push_back({0, {1}});  // too short to have a type
    EXPECT_EQ(net_Receive(), nullptr);
    EXPECT_EQ(net_Process.driver.net_Counters.players, 0);
    EXPECT_EQ(g_callbackData[NET_CALLBACK_PLAYER_LEFT].size(), 1u);
    EXPECT_EQ(g_callbackData[NET_CALLBACK_BRIDGE].size(), 1u);
    // Four system messages: the creation, the destroy, the session lost and the short one.
    EXPECT_EQ(net_Process.driver.net_Counters.systemMessages, 4u);

    // Joined: the server's destruction is the session lost; the server id
    // comes from the 0x4001 record.
    net_Process.driver.net_Counters.hosting = 0;
    // As a joiner, the server id is read from the 0x4001 record, here 100.
    g_fake.inbox.push_back({100, Words({0x4001, 100})});
    EXPECT_EQ(net_GetServerIdEx(), 0);
    EXPECT_EQ(net_Process.driver.net_Counters.serverPlayer, 100u);
    // Destroying the server's player counts as losing the session, and afterwards the server id
    // lookup returns -2.
    g_fake.inbox.push_back({0, Words({DPSYS_DESTROYPLAYERORGROUP, 100})});
    net_Receive();
    EXPECT_EQ(g_callbackData[NET_CALLBACK_SESSION_LOST].size(), 1u);
    EXPECT_EQ(net_GetServerId(0), -2);
    EXPECT_EQ(std::string(net_GetPlayerName(300)), "Dp pilot");
    // Closing the driver also empties the session list.
    net_DriverClose();
    EXPECT_EQ(net_Process.driver.net_Counters.sessionCount, 0);
}

}  // namespace
