// The quillax library: sessions, players, messages and the system messages
// between a host and joiners, on the in-memory hub (with loss, duplication
// and reordering) and on loopback UDP.
#include "platform/quillax.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/quillax_probe.h"
#include "platform/sockets.h"

namespace {

const uint8_t kApp[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

// A datagram as the library writes it: the header, then the payload.
std::vector<uint8_t> Datagram(uint8_t kind, uint32_t seq, uint32_t tag, const std::vector<uint8_t>& payload = {}) {
    std::vector<uint8_t> d = {'Q', 'X', 2, kind, 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(d.data() + 4, seq);
    Put32(d.data() + 8, tag);
    d.insert(d.end(), payload.begin(), payload.end());
    return d;
}
constexpr size_t kHeader = 12;

struct Msg {
    uint32_t sender;
    std::vector<uint8_t> bytes;
    uint16_t type() const { return (uint16_t)(bytes[0] | bytes[1] << 8); }
    uint32_t word() const { return Get32(bytes.data() + 2); }
};

// A host and joiners, each an instance; every call selects the one it is
// made for.
struct Net {
    QuillaxHub* hub = nullptr;
    uint64_t clock = 1000;
    std::vector<QuillaxInstance*> peers;
    uint8_t sessionGuid[16] = {};

    explicit Net(int joiners, QuillaxHub* h) : hub(h) {
        for (int i = 0; i <= joiners; i++) {
            QuillaxInstance* q = quillax_InstanceCreate();
            quillax_InstanceSetClock(q, &clock);
            if (hub) quillax_InstanceUseHub(q, hub);
            peers.push_back(q);
            Use(i);
            EXPECT_EQ(quillax_Init(), 0);
        }
    }
    ~Net() {
        for (QuillaxInstance* q : peers) {
            quillax_InstanceSelect(q);
            quillax_Close();
            quillax_InstanceDestroy(q);
        }
        quillax_InstanceSelect(nullptr);
    }
    void Use(int i) { quillax_InstanceSelect(peers[i]); }

    int32_t Host(uint16_t port, const char* password, uint32_t maxPlayers) {
        Use(0);
        quillax_SetPorts(0, port);
        uint8_t r[QX_SESSION_RECORD] = {};
        Put32(r, 256);
        Put32(r + 4, 7);
        Put32(r + 12, maxPlayers);
        strncpy((char*)r + 16, "Test game", 127);
        if (password) strncpy((char*)r + 144, password, 63);
        memcpy(r + 224, kApp, 16);
        int32_t result = quillax_HostSession(r);
        uint32_t id = 0;
        uint8_t player[QX_PLAYER_RECORD] = {'S', 'r', 'v'};
        if (result == 0) {
            EXPECT_EQ(quillax_CreatePlayer(&id, player, 1, nullptr, 0), 0);
            EXPECT_EQ(id, 1u);
        }
        return result;
    }
    // Finds the session by enumeration, then joins it: the last result.
    int32_t Join(int i, const char* address, const char* password, int rounds = 200) {
        Use(i);
        EXPECT_EQ(quillax_InitTCPIP(address), 0);
        uint8_t r[QX_SESSION_RECORD] = {};
        memcpy(r + 224, kApp, 16);
        bool found = false;
        auto cb = [](const uint8_t* rec, void* ctx) -> int32_t {
            auto* f = (std::pair<bool*, uint8_t*>*)ctx;
            *f->first = true;
            memcpy(f->second, rec + 208, 16);
            EXPECT_EQ(std::string((const char*)rec + 16), "Test game");
            EXPECT_EQ(rec[144], 0) << "the password never travels in a reply";
            return 1;
        };
        std::pair<bool*, uint8_t*> ctx{&found, sessionGuid};
        EXPECT_EQ(quillax_EnumSessions(r, 0, cb, &ctx, 0), 0);
        for (int k = 0; k < rounds && !found; k++) Step(i, 1000);
        quillax_StopEnumSessions();
        if (!found) return -100;
        memcpy(r + 208, sessionGuid, 16);
        if (password) strncpy((char*)r + 144, password, 63);
        int32_t result = QX_PENDING;
        for (int k = 0; k < rounds && result == QX_PENDING; k++) {
            Use(i);
            result = quillax_JoinSession(r);
            if (result == QX_PENDING) Step(i, 200);
        }
        return result;
    }
    // Lets the host and then the instance run, and advances the clock.
    void Step(int i, uint64_t ms) {
        Use(0);
        uint32_t id;
        quillax_GetServerId(&id);
        clock += ms;
        Use(i);
        quillax_GetServerId(&id);
    }
    std::vector<Msg> Drain(int i) {
        Use(i);
        std::vector<Msg> out;
        std::vector<uint8_t> buf(QX_MAX_MESSAGE);
        for (;;) {
            uint32_t size = (uint32_t)buf.size(), sender = 0;
            if (quillax_GetMessage(buf.data(), &size, &sender) != 0) break;
            out.push_back(Msg{sender, std::vector<uint8_t>(buf.begin(), buf.begin() + size)});
        }
        return out;
    }
};

std::vector<uint8_t> Packet(uint32_t n) {
    std::vector<uint8_t> p(64);
    Put32(p.data(), n);
    return p;
}

TEST(Quillax, JoinResultsOnTheHub) {
    struct Case {
        const char* what;
        const char* hostPassword;
        uint32_t maxPlayers;
        const char* joinPassword;
        int32_t second;  // the second joiner's result
    } cases[] = {
        {"open session", nullptr, 0, nullptr, 0},
        {"password given", "secret", 0, "secret", 0},
        {"wrong password", "secret", 0, "guess", QX_BAD_PASSWORD},
        {"host and one joiner only", nullptr, 2, nullptr, QX_SESSION_FULL},
    };
    for (const Case& c : cases) {
        QuillaxHub* hub = quillax_HubCreate(7);
        {
            Net net(2, hub);
            ASSERT_EQ(net.Host(4533, c.hostPassword, c.maxPlayers), 0) << c.what;
            EXPECT_EQ(net.Join(1, "127.0.0.1", c.hostPassword), 0) << c.what;
            // Only a joiner whose player came in holds a place.
            uint32_t own = 0;
            uint8_t rec[QX_PLAYER_RECORD] = {'A'};
            EXPECT_EQ(quillax_CreatePlayer(&own, rec, 0, nullptr, 0), 0);
            net.Step(1, 10);
            EXPECT_EQ(net.Join(2, "127.0.0.1:4533", c.joinPassword), c.second) << c.what;
            uint32_t id = 0;
            net.Use(1);
            EXPECT_EQ(quillax_GetServerId(&id), 0);
            EXPECT_EQ(id, 1u);
        }
        quillax_HubDestroy(hub);
    }
}

// A search without an address asks the machine's networks (the hub is one
// machine) at the host port, and the session it finds is joined where it
// answered from; a host has nothing to search.
TEST(Quillax, ASearchWithoutAnAddressFindsAndJoinsTheHost) {
    QuillaxHub* hub = quillax_HubCreate(3);
    {
        Net net(1, hub);
        ASSERT_EQ(net.Host(4533, nullptr, 0), 0);
        EXPECT_EQ(net.Join(1, "", nullptr), 0);
        uint32_t id = 0;
        net.Use(1);
        EXPECT_EQ(quillax_GetServerId(&id), 0);
        EXPECT_EQ(id, 1u);
        net.Use(0);
        uint8_t r[QX_SESSION_RECORD] = {};
        memcpy(r + 224, kApp, 16);
        auto cb = [](const uint8_t*, void*) -> int32_t { return 1; };
        EXPECT_EQ(quillax_EnumSessions(r, 0, cb, nullptr, 0), QX_FAIL);
    }
    quillax_HubDestroy(hub);
}

// With loss, duplication and reordering a joiner still gets in, its player
// reaches the host once, every game packet arrives at most once and in
// order, and its leave (or its silence) frees it.
TEST(Quillax, FaultyHubJoinsAndDeliversOnceInOrder) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        QuillaxHub* hub = quillax_HubCreate(seed);
        quillax_HubSetFaults(hub, 20, 20, 30);
        {
            Net net(2, hub);
            ASSERT_EQ(net.Host(4533, nullptr, 0), 0);
            ASSERT_EQ(net.Join(1, "127.0.0.1", nullptr), 0) << seed;
            ASSERT_EQ(net.Join(2, "127.0.0.1", nullptr), 0) << seed;
            uint8_t data[300];
            for (uint32_t i = 0; i < sizeof data; i++) data[i] = (uint8_t)i;
            for (int j = 1; j <= 2; j++) {
                net.Use(j);
                uint32_t id = 0;
                uint8_t rec[QX_PLAYER_RECORD] = {};
                strncpy((char*)rec, j == 1 ? "Ann" : "Bob", 127);
                ASSERT_EQ(quillax_CreatePlayer(&id, rec, 0, data, sizeof data), 0);
                EXPECT_EQ(id, (uint32_t)j + 1);
            }
            std::vector<Msg> joined;
            for (int k = 0; k < 100 && joined.size() < 2; k++) {
                for (int j = 1; j <= 2; j++) {
                    net.Use(j);
                    uint32_t id;
                    quillax_GetServerId(&id);  // resends the player record
                }
                net.clock += 200;
                for (Msg& m : net.Drain(0)) joined.push_back(m);
            }
            ASSERT_EQ(joined.size(), 2u) << seed;
            for (const Msg& m : joined) {
                EXPECT_EQ(m.sender, 0u);
                EXPECT_EQ(m.type(), QX_MSG_PLAYER_JOINED);
                uint8_t rec[QX_PLAYER_RECORD];
                ASSERT_EQ(quillax_GetPlayerName(m.word(), rec), 0);
                EXPECT_EQ(Get32(rec + 128), m.word());
                EXPECT_EQ(Get32(rec + 132), sizeof data);
                uint8_t back[QX_MAX_PLAYER_DATA];
                uint32_t n = sizeof back;
                ASSERT_EQ(quillax_GetPlayerData(Get32(rec + 128), back, &n), 0);
                ASSERT_EQ(n, sizeof data);
                EXPECT_EQ(memcmp(back, data, n), 0);
            }
            // Game packets both ways.
            std::vector<uint32_t> atHost, atJoiner;
            for (uint32_t n = 1; n <= 200; n++) {
                net.Use(1);
                std::vector<uint8_t> p = Packet(n);
                EXPECT_EQ(quillax_SendToServer(p.data(), (uint32_t)p.size()), 0);
                net.Use(0);
                EXPECT_EQ(quillax_SendToClient(p.data(), (uint32_t)p.size(), 2), 0);
                for (const Msg& m : net.Drain(0))
                    if (m.sender == 2) atHost.push_back(Get32(m.bytes.data()));
                for (const Msg& m : net.Drain(1)) {
                    EXPECT_EQ(m.sender, 1u);
                    atJoiner.push_back(Get32(m.bytes.data()));
                }
            }
            for (const auto* got : {&atHost, &atJoiner}) {
                EXPECT_GT(got->size(), 100u) << seed;
                for (size_t i = 1; i < got->size(); i++) EXPECT_LT((*got)[i - 1], (*got)[i]) << seed;
            }
            // Joiner 1 leaves; joiner 2 goes silent.
            net.Use(1);
            EXPECT_EQ(quillax_DestroyPlayer(2), 0);
            std::vector<uint32_t> left;
            for (int k = 0; k < 30; k++) {
                net.clock += 500;
                for (const Msg& m : net.Drain(0))
                    if (m.type() == QX_MSG_PLAYER_LEFT) left.push_back(m.word());
            }
            ASSERT_EQ(left.size(), 2u) << seed;
            EXPECT_EQ(left[1], 3u) << "the silent one goes last";
            // The host that dropped it says nothing more: the joiner loses
            // the session once that silence lasts.
            bool lost = false;
            for (const Msg& m : net.Drain(2)) lost |= m.type() == QX_MSG_SESSION_LOST;
            EXPECT_FALSE(lost) << "the host's last keep-alives are still fresh";
            net.clock += QX_SILENCE_MS;
            for (const Msg& m : net.Drain(2)) lost |= m.type() == QX_MSG_SESSION_LOST;
            EXPECT_TRUE(lost) << seed;
        }
        quillax_HubDestroy(hub);
    }
}

TEST(Quillax, StrangersAndBadCallsGetNothing) {
    QuillaxHub* hub = quillax_HubCreate(5);
    {
        Net net(1, hub);
        ASSERT_EQ(net.Host(4533, nullptr, 0), 0);
        net.Use(1);
        ASSERT_EQ(quillax_InitTCPIP("127.0.0.1"), 0);
        uint8_t p[8] = {};
        EXPECT_EQ(quillax_SendToServer(p, sizeof p), QX_FAIL) << "not joined";
        net.Use(0);
        EXPECT_EQ(quillax_SendToClient(p, sizeof p, 2), QX_FAIL) << "no such player";
        EXPECT_EQ(quillax_SendToClient(p, QX_MAX_MESSAGE + 1, 2), QX_FAIL);
        uint8_t rec[QX_PLAYER_RECORD] = {};
        uint32_t id = 0;
        std::vector<uint8_t> big(QX_MAX_PLAYER_DATA + 1);
        EXPECT_EQ(quillax_CreatePlayer(&id, rec, 0, big.data(), (uint32_t)big.size()), QX_FAIL);
        EXPECT_EQ(quillax_GetPlayerIPAddress(9, &id), QX_NO_PLAYER);
        EXPECT_TRUE(net.Drain(0).empty()) << "no system message for the host's own server player";
        net.Use(1);
        EXPECT_EQ(quillax_InitTCPIP("127.0.0.1:0"), QX_FAIL);
        EXPECT_EQ(quillax_InitTCPIP("127.0.0.1:99999"), QX_FAIL);
    }
    quillax_HubDestroy(hub);
}

// Datagrams made by hand: a stranger's game data is dropped, and of a
// peer's, a repeated or late number is dropped.
TEST(Quillax, StrangersRepeatsAndLateDatagramsAreDropped) {
    QuillaxHub* hub = quillax_HubCreate(3);
    {
        Net net(1, hub);
        ASSERT_EQ(net.Host(4533, nullptr, 0), 0);
        ASSERT_EQ(net.Join(1, "127.0.0.1", nullptr), 0);
        uint32_t id = 0, port = 0;
        uint8_t rec[QX_PLAYER_RECORD] = {'A'};
        ASSERT_EQ(quillax_CreatePlayer(&id, rec, 0, nullptr, 0), 0);
        quillax_GetRecvPort(&port);
        ASSERT_EQ(net.Drain(0).size(), 1u);  // joined
        net.Use(0);
        uint32_t tag = 0, base = 0;
        ASSERT_EQ(quillax_PeerWatermark(id, &tag, &base), 0);
        auto data = [&](uint32_t seq, uint8_t value) { return Datagram(8, base + seq, tag, {value}); };
        struct Step {
            uint16_t from;
            uint32_t seq;
            bool delivered;
        } steps[] = {
            {40000, 500, false},  // a stranger
            {(uint16_t)port, 100, true},
            {(uint16_t)port, 100, false},  // repeated
            {(uint16_t)port, 99, false},   // late
            {(uint16_t)port, 101, true},
            {(uint16_t)port, 0x80000000u, false},  // far ahead: forged, and not the new base
            {(uint16_t)port, 102, true},
            {(uint16_t)port, 102 + QX_SEQUENCE_WINDOW, true},  // a jump within the window is taken...
            {(uint16_t)port, 103, false},
            {(uint16_t)port, 104, false},
            {(uint16_t)port, 105, true},  // ...until three of the peer's own in a row take the base back
            {(uint16_t)port, 106, true},
            {(uint16_t)port, 105, false},
        };
        for (const Step& st : steps) {
            std::vector<uint8_t> d = data(st.seq, (uint8_t)st.seq);
            if (st.from == 40000) Put32(d.data() + 8, tag + 1);
            quillax_HubInject(hub, st.from, 4533, d.data(), d.size());
            std::vector<Msg> got = net.Drain(0);
            EXPECT_EQ(got.size(), st.delivered ? 1u : 0u) << st.from << " " << st.seq;
            if (!got.empty()) {
                EXPECT_EQ(got[0].sender, id);
            }
        }
    }
    quillax_HubDestroy(hub);
}

// A host and two joiners with their players in: the joiners' ids.
std::vector<uint32_t> TwoPlayersIn(Net& net) {
    std::vector<uint32_t> ids;
    EXPECT_EQ(net.Host(4533, nullptr, 0), 0);
    for (int j = 1; j <= 2; j++) {
        EXPECT_EQ(net.Join(j, "127.0.0.1", nullptr), 0);
        uint32_t id = 0;
        uint8_t rec[QX_PLAYER_RECORD] = {(uint8_t)('A' + j)};
        EXPECT_EQ(quillax_CreatePlayer(&id, rec, 0, nullptr, 0), 0);
        ids.push_back(id);
    }
    size_t joined = 0;
    for (int k = 0; k < 20 && joined < 2; k++) {
        for (const Msg& m : net.Drain(0)) joined += m.type() == QX_MSG_PLAYER_JOINED;
        net.Step(1, 100);
        net.Step(2, 100);
    }
    EXPECT_EQ(joined, 2u);
    return ids;
}

// A hub of the seed with a host and two joiners whose players are in:
// body(net, hub, the joiners' ids); the hub goes when the body returns.
template <typename Body>
void OnTwoPlayers(uint32_t seed, Body body) {
    QuillaxHub* hub = quillax_HubCreate(seed);
    {
        Net net(2, hub);
        const std::vector<uint32_t> ids = TwoPlayersIn(net);
        if (ids.size() == 2u) body(net, hub, ids);
        else ADD_FAILURE() << "two players are not in";
    }
    quillax_HubDestroy(hub);
}

// What one joiner sends beyond its queue's bounds (by count, then by bytes)
// is lost, while the host reads nothing; the other joiner's packet is taken
// second, not behind the first one's backlog.
TEST(Quillax, EachPeerWaitsInABoundedQueueAndPeersAreTakenInTurn) {
    OnTwoPlayers(11, [&](Net& net, QuillaxHub* hub, const std::vector<uint32_t>& ids) {
        struct Case {
            uint32_t count, size, kept;
        } cases[] = {
            {QX_QUEUE_MESSAGES + 40, 64, QX_QUEUE_MESSAGES},
            {40, QX_MAX_MESSAGE, QX_QUEUE_BYTES / QX_MAX_MESSAGE},
        };
        for (const Case& c : cases) {
            std::vector<uint8_t> p(c.size, 0x5A);
            net.Use(1);
            for (uint32_t n = 0; n < c.count; n++) ASSERT_EQ(quillax_SendToServer(p.data(), c.size), 0);
            net.Use(2);
            ASSERT_EQ(quillax_SendToServer(p.data(), 8), 0);
            std::vector<Msg> got = net.Drain(0);
            ASSERT_GE(got.size(), 2u);
            EXPECT_NE(got[0].sender, got[1].sender) << "the second joiner waits for one packet at most";
            uint32_t first = 0;
            for (const Msg& m : got) first += m.sender == ids[0];
            EXPECT_EQ(first, c.kept) << c.count << " x " << c.size;
            EXPECT_EQ(got.size(), c.kept + 1u);
            net.clock += 1000;
        }
    });
}

// A host that loads a level reads nothing for as long as that takes (more
// than a minute on a loaded machine) while its joiners send a few game
// packets a second each: every one of them waits for it, none is lost.
TEST(Quillax, JoinersPacketsWaitThroughALongLevelLoad) {
    OnTwoPlayers(15, [&](Net& net, QuillaxHub* hub, const std::vector<uint32_t>& ids) {
        constexpr uint32_t kSeconds = 90, kPerSecond = 3;
        for (uint32_t t = 0; t < kSeconds * kPerSecond; t++) {
            for (int j = 1; j <= 2; j++) {
                net.Use(j);
                std::vector<uint8_t> p = Packet(t);
                p.resize(130);
                ASSERT_EQ(quillax_SendToServer(p.data(), (uint32_t)p.size()), 0);
            }
            // The host's program takes no message; the library reads and
            // keeps the links alive on its own (here a call that takes
            // nothing stands in for its thread, which the hub has not).
            net.Use(0);
            uint32_t id;
            quillax_GetServerId(&id);
            net.clock += 1000 / kPerSecond;
        }
        std::vector<uint32_t> got[2];
        for (const Msg& m : net.Drain(0))
            for (int j = 0; j < 2; j++)
                if (m.sender == ids[j]) got[j].push_back(Get32(m.bytes.data()));
        for (int j = 0; j < 2; j++) {
            ASSERT_EQ(got[j].size(), kSeconds * kPerSecond) << "joiner " << j;
            for (uint32_t t = 0; t < got[j].size(); t++) EXPECT_EQ(got[j][t], t);
        }
    });
}

// A peer that sends more in a second than any game does is dropped as a
// silent one is (the others hear it left), and what it sends afterwards is
// a stranger's; the other joiner plays on. A host that floods a joiner, by
// count or by bytes, loses the session for it.
TEST(Quillax, AFloodingPeerIsDropped) {
    OnTwoPlayers(12, [&](Net& net, QuillaxHub* hub, const std::vector<uint32_t>& ids) {
        std::vector<uint8_t> p = Packet(1);
        net.Use(1);
        for (uint32_t n = 0; n <= QX_FLOOD_DATAGRAMS; n++) ASSERT_EQ(quillax_SendToServer(p.data(), 64), 0);
        net.Use(2);
        ASSERT_EQ(quillax_SendToServer(p.data(), 64), 0);
        std::vector<uint32_t> left;
        uint32_t fromFirst = 0, fromSecond = 0;
        for (const Msg& m : net.Drain(0)) {
            if (m.sender == 0 && m.type() == QX_MSG_PLAYER_LEFT) left.push_back(m.word());
            fromFirst += m.sender == ids[0];
            fromSecond += m.sender == ids[1];
        }
        EXPECT_EQ(left, std::vector<uint32_t>{ids[0]});
        EXPECT_EQ(fromSecond, 1u);
        EXPECT_LE(fromFirst, QX_QUEUE_MESSAGES);
        net.clock += 1000;
        net.Use(1);
        quillax_SendToServer(p.data(), 64);
        for (const Msg& m : net.Drain(0)) EXPECT_NE(m.sender, ids[0]) << "a dropped peer is a stranger";
    });
    // The host floods a joiner, by count or by bytes.
    struct Case {
        uint32_t count, size;
    } cases[] = {{QX_FLOOD_DATAGRAMS + 1, 64}, {QX_FLOOD_BYTES / QX_MAX_MESSAGE + 1, QX_MAX_MESSAGE}};
    for (const Case& c : cases) {
        OnTwoPlayers(13, [&](Net& net, QuillaxHub*, const std::vector<uint32_t>& ids) {
            net.Use(0);
            std::vector<uint8_t> big(c.size, 1);
            for (uint32_t n = 0; n < c.count; n++) quillax_SendToClient(big.data(), c.size, ids[1]);
            bool lost = false;
            uint32_t taken = 0;
            for (const Msg& m : net.Drain(2)) {
                lost |= m.sender == 0 && m.type() == QX_MSG_SESSION_LOST;
                taken += m.sender != 0;
            }
            EXPECT_TRUE(lost) << c.count << " x " << c.size;
            EXPECT_LE(taken, QX_QUEUE_MESSAGES);
        });
    }
}

// Datagrams with a player's address (or toward a joiner, the host's) but
// without the tag their session's join gave it, thousands in a second with
// any numbers (the very next ones, far ahead, far behind) cost him nothing:
// a leave drops nobody, a close ends no session, pings move no window and
// count toward no flood, copies of a join take nothing; the game packets
// both ways still pass.
TEST(Quillax, ForgedDatagramsWithoutTheTagCostAPlayerNothing) {
    OnTwoPlayers(14, [&](Net& net, QuillaxHub* hub, const std::vector<uint32_t>& ids) {
        uint32_t port[3] = {4533, 0, 0};
        for (int j = 1; j <= 2; j++) {
            net.Use(j);
            quillax_GetRecvPort(&port[j]);
        }
        enum Numbers { NEXT, FAR_AHEAD, FAR_BEHIND };
        struct Case {
            const char* what;
            int from, to;
            uint8_t kind;
            std::vector<uint8_t> payload;
            Numbers numbers;
        } cases[] = {
            {"leave, the next numbers, to the host", 1, 0, 9, {0, 0, 0, 0}, NEXT},
            {"ping, the next numbers, to the host", 1, 0, 11, {}, NEXT},
            {"ping, far ahead, to the host", 1, 0, 11, {}, FAR_AHEAD},
            {"ping, far behind, to the host", 1, 0, 11, {}, FAR_BEHIND},
            {"close, the next numbers, to a joiner", 0, 2, 10, {1, 'x'}, NEXT},
            {"ping, the next numbers, to a joiner", 0, 2, 11, {}, NEXT},
            {"ping, far ahead, to a joiner", 0, 2, 11, {}, FAR_AHEAD},
            {"the join, to the host", 1, 0, 3, {}, NEXT},
        };
        uint32_t guess = 0x12345678u;
        for (Case& c : cases) {
            // The numbers the receiver is at and the tag it takes.
            const uint32_t sender = c.to == 0 ? ids[c.from - 1] : 1;
            uint32_t tag = 0, at = 0;
            net.Use(c.to);
            ASSERT_EQ(quillax_PeerWatermark(sender, &tag, &at), 0) << c.what;
            if (c.kind == 9) Put32(c.payload.data(), sender);
            for (uint32_t n = 0; n < 4 * QX_FLOOD_DATAGRAMS; n++) {
                guess = guess * 1664525u + 1013904223u;
                const uint32_t forged = guess == tag ? guess + 1 : guess;
                const uint32_t seq = c.numbers == NEXT ? at + 1 + n : c.numbers == FAR_AHEAD ? at + 0x40000000u + n
                                                                                            : at - 8000 + n;
                std::vector<uint8_t> d;
                if (c.kind == 3) {
                    std::vector<uint8_t> join(net.sessionGuid, net.sessionGuid + 16);
                    join.insert(join.end(), kApp, kApp + 16);
                    join.resize(join.size() + 64);
                    for (uint32_t w : {forged, seq}) join.insert(join.end(), {(uint8_t)w, (uint8_t)(w >> 8), (uint8_t)(w >> 16), (uint8_t)(w >> 24)});
                    d = Datagram(3, 0, n % 2 ? forged : 0, join);
                } else {
                    d = Datagram(c.kind, seq ? seq : 1, forged, c.payload);
                }
                quillax_HubInject(hub, (uint16_t)port[c.from], (uint16_t)port[c.to], d.data(), d.size());
            }
            for (int i = 0; i <= 2; i++)
                for (const Msg& m : net.Drain(i)) {
                    EXPECT_FALSE(m.sender == 0 && m.type() == QX_MSG_PLAYER_LEFT) << c.what;
                    EXPECT_FALSE(m.sender == 0 && m.type() == QX_MSG_SESSION_LOST) << c.what << ", joiner " << i;
                    EXPECT_FALSE(m.sender == 0 && m.type() == QX_MSG_NOTICE) << c.what << ", joiner " << i;
                }
            uint32_t tagAfter = 0, atAfter = 0;
            net.Use(c.to);
            ASSERT_EQ(quillax_PeerWatermark(sender, &tagAfter, &atAfter), 0) << c.what;
            EXPECT_EQ(atAfter, at) << c.what << ": the window moved";
            std::vector<uint8_t> p = Packet(7);
            net.Use(1);
            ASSERT_EQ(quillax_SendToServer(p.data(), 64), 0) << c.what;
            net.Use(0);
            ASSERT_EQ(quillax_SendToClient(p.data(), 64, ids[1]), 0) << c.what;
            const std::vector<Msg> atHost = net.Drain(0), atJoiner = net.Drain(2);
            ASSERT_EQ(atHost.size(), 1u) << c.what;
            EXPECT_EQ(atHost[0].sender, ids[0]) << c.what;
            ASSERT_EQ(atJoiner.size(), 1u) << c.what;
            EXPECT_EQ(atJoiner[0].sender, 1u) << c.what;
            net.clock += 500;
        }
    });
}

TEST(Quillax, BusySendsAnswerSixteen) {
    QuillaxHub* hub = quillax_HubCreate(9);
    {
        Net net(1, hub);
        ASSERT_EQ(net.Host(4533, nullptr, 0), 0);
        ASSERT_EQ(net.Join(1, "127.0.0.1", nullptr), 0);
        quillax_HubSetBusy(hub, 2);
        net.Use(1);
        std::vector<uint8_t> p = Packet(5);
        EXPECT_EQ(quillax_SendToServer(p.data(), 64), QX_BUSY);
        EXPECT_EQ(quillax_SendToServer(p.data(), 64), QX_BUSY);
        EXPECT_EQ(quillax_SendToServer(p.data(), 64), 0);
    }
    quillax_HubDestroy(hub);
}

// The library over loopback UDP: two instances in one process, the host on
// a port of its own (bound only when hosting), the joiner on an ephemeral
// one.
TEST(Quillax, LoopbackUdp) {
    Net net(1, nullptr);
    net.Use(0);
    uint32_t port = 1;
    EXPECT_EQ(quillax_GetRecvPort(&port), 0);
    EXPECT_EQ(port, 0u) << "Init binds nothing";
    uint16_t hostPort = (uint16_t)(20000 + getpid() % 20000);
    int32_t hosted = -1;
    for (int k = 0; k < 20 && hosted != 0; k++) hosted = net.Host(hostPort = (uint16_t)(hostPort + 1), nullptr, 0);
    ASSERT_EQ(hosted, 0);
    EXPECT_EQ(quillax_GetRecvPort(&port), 0);
    EXPECT_EQ(port, hostPort);
    std::string address = "127.0.0.1:" + std::to_string(hostPort);
    // Real sockets deliver between calls: give them a moment each round.
    int32_t result = QX_PENDING;
    net.Use(1);
    ASSERT_EQ(quillax_InitTCPIP(address.c_str()), 0);
    EXPECT_EQ(quillax_GetRecvPort(&port), 0);
    EXPECT_NE(port, 0u);
    EXPECT_NE(port, hostPort);
    uint8_t r[QX_SESSION_RECORD] = {};
    memcpy(r + 224, kApp, 16);
    bool found = false;
    auto cb = [](const uint8_t* rec, void* ctx) -> int32_t {
        memcpy(ctx, rec + 208, 16);
        return 1;
    };
    uint8_t guid[16] = {};
    ASSERT_EQ(quillax_EnumSessions(r, 0, cb, guid, 0), 0);
    for (int k = 0; k < 200 && !found; k++) {
        net.Step(1, 1000);
        usleep(2000);
        uint32_t id;
        quillax_GetServerId(&id);
        found = memcmp(guid, "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16) != 0;
    }
    ASSERT_TRUE(found);
    memcpy(r + 208, guid, 16);
    for (int k = 0; k < 200 && result == QX_PENDING; k++) {
        net.Use(1);
        result = quillax_JoinSession(r);
        net.Step(1, 200);
        usleep(2000);
    }
    ASSERT_EQ(result, 0);
    uint8_t rec[QX_PLAYER_RECORD] = {'J', 'o'};
    uint32_t id = 0;
    ASSERT_EQ(quillax_CreatePlayer(&id, rec, 0, "xyz", 3), 0);
    std::vector<Msg> got;
    for (int k = 0; k < 200 && got.empty(); k++) {
        usleep(2000);
        got = net.Drain(0);
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].type(), QX_MSG_PLAYER_JOINED);
    EXPECT_EQ(got[0].word(), id);
    std::vector<uint8_t> big(16384, 0xAB);
    net.Use(1);
    ASSERT_EQ(quillax_SendToServer(big.data(), (uint32_t)big.size()), 0);
    got.clear();
    for (int k = 0; k < 200 && got.empty(); k++) {
        usleep(2000);
        got = net.Drain(0);
    }
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].sender, id);
    EXPECT_EQ(got[0].bytes, big);
    uint32_t address32 = 0;
    net.Use(0);
    EXPECT_EQ(quillax_GetPlayerIPAddress(id, &address32), 0);
    EXPECT_EQ(address32, 0x7F000001u);
}

// Selects the instance and hosts a session on UDP, on the first port above
// `from` that is free: the port, 0 when none was.
uint16_t UdpHost(QuillaxInstance* q, uint16_t from) {
    quillax_InstanceSelect(q);
    if (quillax_Init() != 0) return 0;
    uint8_t r[QX_SESSION_RECORD] = {};
    memcpy(r + 224, kApp, 16);
    for (int k = 0; k < 20; k++) {
        quillax_SetPorts(0, ++from);
        if (quillax_HostSession(r) == 0) return from;
    }
    return 0;
}

// A host that stops calling (a level load) still keeps its joiners: the
// library reads and pings on its own, so a joiner (here a bare socket that
// speaks the datagrams) hears from it about every second: pings keep coming
// while the program makes not one call.
TEST(Quillax, AHostBusyElsewhereKeepsPinging) {
    QuillaxInstance* q = quillax_InstanceCreate();  // the wall clock, UDP
    const uint16_t hostPort = UdpHost(q, (uint16_t)(30000 + getpid() % 20000));
    ASSERT_NE(hostPort, 0);
    const int32_t sock = sock_OpenUdp(0);
    ASSERT_GE(sock, 0);
    const SockAddr host{0x7F000001, hostPort};
    auto send = [&](uint8_t kind, uint32_t tag, const std::vector<uint8_t>& payload) {
        const std::vector<uint8_t> d = Datagram(kind, 0, tag, payload);
        ASSERT_GE(sock_SendTo(sock, d.data(), d.size(), host), 0);
    };
    // The payload of the next datagram of a kind from the host, the host
    // called meanwhile only when `call`; none when none came within the time.
    auto await = [&](uint8_t kind, bool call, int ms) {
        std::vector<uint8_t> buf(QX_MAX_MESSAGE + 64);
        for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
             std::chrono::steady_clock::now() < end;) {
            uint32_t id;
            if (call) quillax_GetServerId(&id);
            SockAddr from{};
            const int32_t n = sock_RecvFrom(sock, buf.data(), buf.size(), &from);
            if (n >= (int32_t)kHeader && buf[3] == kind)
                return std::optional(std::vector<uint8_t>(buf.begin() + kHeader, buf.begin() + n));
            if (n <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return std::optional<std::vector<uint8_t>>();
    };
    send(1, 0, std::vector<uint8_t>(kApp, kApp + 16));
    const std::vector<uint8_t> reply = await(2, true, 5000).value_or(std::vector<uint8_t>{});
    ASSERT_EQ(reply.size(), QX_SESSION_RECORD);
    std::vector<uint8_t> join(reply.begin() + 208, reply.begin() + 224);
    join.insert(join.end(), kApp, kApp + 16);
    join.resize(join.size() + 64 + 8);
    Put32(join.data() + 96, 0x5EC7E7u);  // the joiner's tag
    Put32(join.data() + 100, 1000);      // and the number before its first
    send(3, 0, join);
    const std::vector<uint8_t> challenge = await(12, true, 5000).value_or(std::vector<uint8_t>{});
    ASSERT_EQ(challenge.size(), 4u) << "challenged";
    send(3, Get32(challenge.data()), join);
    ASSERT_TRUE(await(4, true, 5000).has_value()) << "accepted";
    // The host's program is busy from here on: not one call. What the
    // calls so far may have sent is read away first; then two pings come
    // (the second surely sent while no call was made).
    std::vector<uint8_t> old(QX_MAX_MESSAGE + 64);
    SockAddr from{};
    while (sock_RecvFrom(sock, old.data(), old.size(), &from) > 0) {
    }
    EXPECT_TRUE(await(11, false, 10000).has_value()) << "no ping while the host was busy";
    EXPECT_TRUE(await(11, false, 10000).has_value()) << "no second ping while the host was busy";
    sock_Close(sock);
    quillax_Close();
    quillax_InstanceDestroy(q);
    quillax_InstanceSelect(nullptr);
}

TEST(Quillax, DatagramReader) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t result;
    } cases[] = {
        {"ping", Datagram(11, 1, 7), 0},
        {"ping numbered 0", Datagram(11, 0, 7), -1},
        {"join numbered", Datagram(3, 1, 0, std::vector<uint8_t>(104)), -1},
        {"join", Datagram(3, 0, 0, std::vector<uint8_t>(104)), 0},
        {"join of the first version", Datagram(3, 0, 0, std::vector<uint8_t>(96)), -1},
        {"challenge", Datagram(12, 0, 5, {1, 2, 3, 4}), 0},
        {"challenge numbered", Datagram(12, 1, 5, {1, 2, 3, 4}), -1},
        {"short header", {'Q', 'X', 2, 11, 1, 0, 0, 0}, -1},
        {"bad magic", {'Q', 'Y', 2, 11, 1, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"first version", {'Q', 'X', 1, 11, 1, 0, 0, 0, 0, 0, 0, 0}, -1},
        {"unknown kind", Datagram(99, 1, 0), -1},
        {"empty data", Datagram(8, 1, 0), -1},
        {"accept too short", Datagram(4, 1, 0, {2, 0, 0, 0}), -1},
        {"close text longer than its datagram", Datagram(10, 1, 0, {5, 'a'}), -1},
        {"close", Datagram(10, 1, 0, {1, 'a'}), 0},
    };
    for (const Case& c : cases) {
        QxDatagram d;
        EXPECT_EQ(quillax_DatagramRead(c.bytes.data(), c.bytes.size(), &d), c.result) << c.what;
    }
    QxDatagram d;
    const std::vector<uint8_t> tagged = Datagram(11, 9, 0xA1B2C3D4u);
    ASSERT_EQ(quillax_DatagramRead(tagged.data(), tagged.size(), &d), 0);
    EXPECT_EQ(d.sequence, 9u);
    EXPECT_EQ(d.tag, 0xA1B2C3D4u);
    // A player record whose data size disagrees with the datagram.
    std::vector<uint8_t> player = Datagram(6, 1, 0, std::vector<uint8_t>(128 + 4 + 10));
    Put32(player.data() + kHeader + 128, 10);
    EXPECT_EQ(quillax_DatagramRead(player.data(), player.size(), &d), 0);
    Put32(player.data() + kHeader + 128, 11);
    EXPECT_EQ(quillax_DatagramRead(player.data(), player.size(), &d), -1);
    Put32(player.data() + kHeader + 128, 0xFFFFFFF0u);
    EXPECT_EQ(quillax_DatagramRead(player.data(), player.size(), &d), -1);
}

// Joins from one address that never bring their player (a stranger's, on
// as many ports as he likes): only a few are answered at a time, they hold
// no place and go after a while; players from other addresses get in
// meanwhile, up to the session's size.
TEST(Quillax, HalfOpenJoinsOfOneAddressKeepNobodyOut) {
    QuillaxHub* hub = quillax_HubCreate(21);
    {
        constexpr int kStrangers = 8;
        Net net(kStrangers + 2, hub);
        ASSERT_EQ(net.Host(4533, nullptr, 4), 0);
        for (int i = 1; i <= kStrangers; i++) quillax_InstanceHubAddress(net.peers[i], 0x0A000042u);
        // The first finds the session; then all of them join at once.
        ASSERT_EQ(net.Join(1, "127.0.0.1", nullptr, 10), 0);
        uint8_t r[QX_SESSION_RECORD] = {};
        memcpy(r + 208, net.sessionGuid, 16);
        memcpy(r + 224, kApp, 16);
        std::vector<int32_t> result(kStrangers + 1, QX_PENDING);
        result[1] = QX_OK;
        for (int i = 2; i <= kStrangers; i++) {
            net.Use(i);
            ASSERT_EQ(quillax_InitTCPIP("127.0.0.1"), 0);
        }
        for (int k = 0; k < 20; k++)
            for (int i = 2; i <= kStrangers; i++) {
                net.Use(i);
                result[i] = quillax_JoinSession(r);
                net.Step(i, 1);
            }
        int answered = 0;
        for (int i = 1; i <= kStrangers; i++) answered += result[i] == QX_OK;
        EXPECT_EQ(answered, (int)QX_HALF_OPEN_PER_ADDRESS);
        // Two players from other addresses: both in, though the stranger's
        // joins outnumber the places left.
        for (int j = kStrangers + 1; j <= kStrangers + 2; j++) {
            quillax_InstanceHubAddress(net.peers[j], 0x0A000001u + (uint32_t)j);
            ASSERT_EQ(net.Join(j, "127.0.0.1", nullptr, 10), 0) << j;
            uint32_t id = 0;
            uint8_t rec[QX_PLAYER_RECORD] = {'P'};
            ASSERT_EQ(quillax_CreatePlayer(&id, rec, 0, nullptr, 0), 0);
        }
        net.Step(kStrangers + 2, 10);
        size_t joined = 0;
        for (const Msg& m : net.Drain(0)) joined += m.sender == 0 && m.type() == QX_MSG_PLAYER_JOINED;
        EXPECT_EQ(joined, 2u);
        // The stranger's first joins (ids 2 to 5) expire, keep-alives or
        // not; those still asking take their turn.
        for (uint32_t t = 0; t <= QX_HALF_OPEN_MS; t += 500)
            for (int i = 1; i <= kStrangers; i++) net.Step(i, 500 / kStrangers);
        net.Use(0);
        uint32_t tag, seq;
        for (uint32_t id = 2; id < 2 + QX_HALF_OPEN_PER_ADDRESS; id++)
            EXPECT_NE(quillax_PeerWatermark(id, &tag, &seq), 0) << id;
        for (uint32_t id = 2 + QX_HALF_OPEN_PER_ADDRESS; id < 4 + QX_HALF_OPEN_PER_ADDRESS; id++)
            EXPECT_EQ(quillax_PeerWatermark(id, &tag, &seq), 0) << "the player " << id << " stays";
    }
    quillax_HubDestroy(hub);
}

// Enumeration requests (24 bytes) get session replies of 264: to one
// address only so many a second, to all addresses only so many; the next
// second answers again. Requests come from raw sockets on loopback
// addresses.
TEST(Quillax, EnumerationRepliesAreCapped) {
    QuillaxInstance* q = quillax_InstanceCreate();  // the wall clock, UDP
    const uint16_t hostPort = UdpHost(q, (uint16_t)(40000 + getpid() % 20000));
    ASSERT_NE(hostPort, 0);
    const SockAddr host{0x7F000001, hostPort};
    constexpr int kAddresses = 6;
    std::vector<int> socks;
    for (int a = 0; a < kAddresses; a++) {
        const int s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(0x7F000002u + (uint32_t)a);
        ASSERT_EQ(bind(s, (const sockaddr*)&at, sizeof at), 0);
        fcntl(s, F_SETFL, O_NONBLOCK);
        socks.push_back(s);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(host.port);
    to.sin_addr.s_addr = htonl(host.ip);
    const std::vector<uint8_t> request = Datagram(1, 0, 0, std::vector<uint8_t>(kApp, kApp + 16));
    auto round = [&](int perAddress) {
        for (int n = 0; n < perAddress; n++)
            for (int s : socks) sendto(s, request.data(), request.size(), 0, (const sockaddr*)&to, sizeof to);
        std::vector<int> got(kAddresses);
        std::vector<uint8_t> buf(2048);
        for (int k = 0; k < 100; k++) {
            uint32_t id;
            quillax_GetServerId(&id);  // the host reads
            usleep(2000);
        }
        for (int a = 0; a < kAddresses; a++)
            while (recv(socks[a], buf.data(), buf.size(), 0) > 0) got[a]++;
        return got;
    };
    const std::vector<int> flood = round(100);
    int all = 0;
    for (int n : flood) {
        EXPECT_LE(n, (int)QX_ENUM_REPLIES_PER_ADDRESS);
        all += n;
    }
    EXPECT_LE(all, (int)QX_ENUM_REPLIES);
    EXPECT_GT(all, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::vector<int> later = round(1);
    for (int n : later) EXPECT_EQ(n, 1) << "a request in the next second is answered";
    for (int s : socks) close(s);
    quillax_Close();
    quillax_InstanceDestroy(q);
    quillax_InstanceSelect(nullptr);
}

}  // namespace
