// quillax over UDP or the in-memory hub. Every datagram starts "QX", a
// version, a kind, a sequence number counted per peer and a tag. The join
// gives each side of a session a random tag and a random first number: a
// numbered datagram is taken only with the tag its receiver chose (nobody
// else has seen it) and a number newer than the last one from that peer
// (duplicates and late arrivals are dropped, since game packets are only
// checked against the one before) but not so far ahead that only a forger
// would send it. The handshake (enumeration, join, challenge, refusal) is
// unnumbered and idempotent: the host answers a join with a challenge worked
// out from a secret of its own and the joiner's address, and takes the
// joiner in only when a join comes back with it, so that no address that
// cannot hear the host holds anything there; joins and player records are
// resent until answered. What a peer sends waits in
// a bounded queue of its own, and the program takes the peers' messages in
// turn, so that one peer's flood neither grows the memory nor holds back
// the others; a peer that floods (counted on the datagrams its numbers let
// through) is dropped.
#include "platform/quillax.h"

#include <sys/random.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/le.h"
#include "platform/simlog.h"
#include "platform/sockets.h"

namespace {

enum : uint8_t {
    QXK_ENUM_REQ = 1,
    QXK_ENUM_REPLY = 2,
    QXK_JOIN = 3,
    QXK_ACCEPT = 4,
    QXK_REFUSE = 5,
    QXK_PLAYER = 6,
    QXK_PLAYER_ACK = 7,
    QXK_DATA = 8,
    QXK_LEAVE = 9,
    QXK_CLOSE = 10,
    QXK_PING = 11,
    QXK_CHALLENGE = 12,
};

constexpr uint8_t VERSION = 2;
constexpr uint32_t HEADER = 12;
constexpr uint32_t JOIN_SIZE = 32 + 64 + 8;
constexpr uint32_t NAME_SIZE = 128;
constexpr uint32_t PASSWORD_SIZE = 64;
constexpr uint32_t CLOSE_TEXT = 63;
constexpr uint32_t SERVER_ID = 1;
constexpr uint32_t RESEND_MS = 200;
constexpr uint32_t ENUM_RESEND_MS = 1000;
constexpr uint32_t KEEPALIVE_MS = 1000;
// The keeper serves a session on its own once the program has not called
// for this long (a level load), and looks this often. Between looks it
// empties the socket as datagrams come, so that a peer who floods cannot
// fill the system's receive buffer and crowd out the others between two
// frames; it waits on the socket this long at a time.
constexpr uint32_t KEEPER_IDLE_MS = 500;
constexpr uint32_t KEEPER_PERIOD_MS = 100;
constexpr int32_t KEEPER_WAIT_MS = 20;
// At most this many datagrams per turn of the keeper: the program's own
// calls get the lock in between.
constexpr uint32_t KEEPER_DRAIN_DATAGRAMS = 256;
constexpr uint32_t LOOPBACK = 0x7F000001;
// The networks a search without an address asks, and the sessions it keeps
// the addresses of.
constexpr int32_t SEARCH_NETWORKS = 16;
constexpr size_t SEARCH_FOUND = 64;

struct HubPacket {
    SockAddr from;
    std::vector<uint8_t> bytes;
};

}  // namespace

struct QuillaxHub {
    uint32_t rng = 1;
    uint32_t loss = 0, duplicate = 0, reorder = 0;
    uint32_t busy = 0;
    uint16_t nextPort = 49152;
    std::map<uint16_t, std::deque<HubPacket>> queues;
};

namespace {

struct Peer {
    SockAddr addr{};
    uint32_t id = 0;
    // The tag its datagrams must carry and the one ours to it carry.
    uint32_t tagIn = 0, tagOut = 0;
    uint32_t seqIn = 0;
    uint32_t seqOut = 0;
    // Numbers behind seqIn that followed each other, for a resynchronisation.
    uint32_t behindLast = 0, behindRun = 0;
    uint64_t heard = 0;
    uint64_t sent = 0;
    uint64_t acceptSent = 0;
    uint64_t joined = 0;
    bool player = false;
    char name[NAME_SIZE] = {};
    std::vector<uint8_t> data;
    // Its game messages waiting for the program, and what the bounds dropped
    // since the last one taken in.
    std::deque<std::vector<uint8_t>> queue;
    size_t queueBytes = 0;
    uint32_t dropped = 0;
    // What it sent in the current second.
    uint64_t windowStart = 0;
    uint32_t windowDatagrams = 0;
    uint64_t windowBytes = 0;
};

struct Message {
    uint32_t sender;
    std::vector<uint8_t> bytes;
};

enum Role { ROLE_NONE, ROLE_HOSTING, ROLE_JOINING, ROLE_JOINED };

// What was sent or refused within the current second.
struct Window {
    uint64_t start = 0;
    uint32_t count = 0;
    // Counts one in the second that `now` is in: false beyond `most`.
    bool Take(uint64_t now, uint32_t most) {
        if (now - start >= 1000) {
            start = now;
            count = 0;
        }
        return ++count <= most;
    }
};

}  // namespace

struct QuillaxInstance {
    bool open = false;
    const uint64_t* clock = nullptr;
    QuillaxHub* hub = nullptr;
    uint32_t hubAddress = LOOPBACK;
    int32_t sock = -1;
    uint16_t port = 0;  // bound port, 0 when none
    uint16_t hostPort = QX_DEFAULT_PORT;
    uint16_t clientPort = 0;
    bool dynamicPorts = true;
    bool compression = false;
    bool haveTarget = false;
    SockAddr target{};
    Role role = ROLE_NONE;
    // Hosting.
    uint8_t session[QX_SESSION_RECORD] = {};
    std::vector<Peer> peers;
    uint32_t nextId = SERVER_ID + 1;
    // The key of the challenges, new with every hosted session.
    uint64_t secret[2] = {};
    // Session replies sent, to each address and to all; joins refused.
    std::map<uint32_t, Window> enumReplies;
    Window enumAll;
    Window refusals;
    // Joining: the host as a peer.
    Peer host;
    uint8_t joinGuid[16] = {};
    char joinPassword[PASSWORD_SIZE] = {};
    uint32_t joinBase = 0;
    int32_t refused = 0;
    uint64_t joinSent = 0;
    uint32_t localId = 0;
    uint32_t serverId = 0;
    bool playerPending = false;
    uint64_t playerSent = 0;
    // The own player.
    bool ownPlayer = false;
    char ownName[NAME_SIZE] = {};
    std::vector<uint8_t> ownData;
    // Enumeration.
    bool enumerating = false;
    QuillaxEnumCallback enumCallback = nullptr;
    void* enumContext = nullptr;
    uint8_t enumApp[16] = {};
    uint64_t enumSent = 0;
    // A search without an address asks every network of the machine at the
    // host port; the sessions that answer are joined at the address that
    // answered.
    bool searching = false;
    struct Found {
        uint8_t guid[16];
        SockAddr from;
    };
    std::vector<Found> found;
    // System messages; the peers' game messages wait in their own queues,
    // taken in turn from `nextPeer` on.
    std::deque<Message> inbox;
    size_t nextPeer = 0;
    // Lines for the trace, written from the program's own calls.
    std::deque<std::string> traces;
    std::vector<uint8_t> rx = std::vector<uint8_t>(HEADER + QX_MAX_MESSAGE + 1);
    // The keeper: a thread that reads, answers and keeps a UDP session alive
    // while the program is busy elsewhere (loading a level sends nothing for
    // seconds), as a networking library does on threads of its own. Every
    // entry point and the keeper hold `lock`.
    std::recursive_mutex lock;
    uint64_t lastCall = 0;
    std::thread keeper;
    std::mutex keeperWait;
    std::condition_variable keeperWake;
    bool keeperStop = false;
    bool keeping = false;  // the keeper pumps: no callback into the program
    ~QuillaxInstance();
};

namespace {

QuillaxInstance g_default;
QuillaxInstance* g_q = &g_default;

uint64_t Now(const QuillaxInstance* q) {
    if (q->clock) return *q->clock;
    return (uint64_t)std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

uint32_t HubRandom(QuillaxHub* h) {
    uint32_t x = h->rng ? h->rng : 0x9E3779B9u;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    h->rng = x;
    return x % 100;
}

// ---- Secrets ----

// A word from the system's random source (the clock mixed in should that
// ever fail); never 0.
uint32_t RandomWord(void) {
    uint32_t w = 0;
    if (getrandom(&w, sizeof w, 0) != (ssize_t)sizeof w) {
        static uint64_t mix = 0x9E3779B97F4A7C15ull;
        mix += (uint64_t)std::chrono::steady_clock::now().time_since_epoch().count();
        mix ^= mix >> 31;
        mix *= 0xBF58476D1CE4E5B9ull;
        w = (uint32_t)(mix >> 32);
    }
    return w ? w : 1;
}

// A first sequence number: random, and far from the wrap to 0 (which only
// the handshake carries).
uint32_t RandomBase(void) { return RandomWord() & 0x3FFFFFFFu; }

uint64_t Rotl(uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

// SipHash-2-4 of `n` bytes under a 128-bit key.
uint64_t SipHash(const uint64_t key[2], const uint8_t* m, size_t n) {
    uint64_t v0 = 0x736f6d6570736575ull ^ key[0], v1 = 0x646f72616e646f6dull ^ key[1];
    uint64_t v2 = 0x6c7967656e657261ull ^ key[0], v3 = 0x7465646279746573ull ^ key[1];
    auto round = [&] {
        v0 += v1, v1 = Rotl(v1, 13), v1 ^= v0, v0 = Rotl(v0, 32);
        v2 += v3, v3 = Rotl(v3, 16), v3 ^= v2;
        v0 += v3, v3 = Rotl(v3, 21), v3 ^= v0;
        v2 += v1, v1 = Rotl(v1, 17), v1 ^= v2, v2 = Rotl(v2, 32);
    };
    auto word = [&](uint64_t w) {
        v3 ^= w;
        round();
        round();
        v0 ^= w;
    };
    const size_t whole = n - n % 8;
    for (size_t i = 0; i < whole; i += 8) {
        uint64_t w = 0;
        for (int k = 0; k < 8; k++) w |= (uint64_t)m[i + k] << (8 * k);
        word(w);
    }
    uint64_t last = (uint64_t)n << 56;
    for (size_t k = 0; k < n % 8; k++) last |= (uint64_t)m[whole + k] << (8 * k);
    word(last);
    v2 ^= 0xFF;
    for (int r = 0; r < 4; r++) round();
    return v0 ^ v1 ^ v2 ^ v3;
}

// The challenge of a join from `from` with the joiner's tag and first
// number: only who hears the host at that address learns it. Never 0.
uint32_t Challenge(const QuillaxInstance* q, SockAddr from, uint32_t joinerTag, uint32_t joinerBase);

void AddrText(SockAddr a, char* text, size_t size) {
    snprintf(text, size, "%u.%u.%u.%u:%u", a.ip >> 24, (a.ip >> 16) & 255, (a.ip >> 8) & 255, a.ip & 255,
             a.port);
}

// ---- The link: a UDP socket or a hub port ----

int32_t LinkOpen(QuillaxInstance* q, uint16_t port) {
    if (q->port) return 0;
    if (q->hub) {
        if (port == 0) {
            while (q->hub->queues.count(q->hub->nextPort)) q->hub->nextPort++;
            port = q->hub->nextPort++;
        }
        if (q->hub->queues.count(port)) return -1;
        q->hub->queues[port];
        q->port = port;
        return 0;
    }
    int32_t s = sock_OpenUdp(port);
    if (s < 0) return -1;
    q->sock = s;
    q->port = sock_LocalPort(s);
    return q->port ? 0 : -1;
}

void LinkClose(QuillaxInstance* q) {
    if (q->hub && q->port) q->hub->queues.erase(q->port);
    if (q->sock >= 0) sock_Close(q->sock);
    q->sock = -1;
    q->port = 0;
}

int32_t LinkSend(QuillaxInstance* q, SockAddr to, const uint8_t* data, size_t size) {
    if (!q->port) return QX_FAIL;
    if (q->hub) {
        QuillaxHub* h = q->hub;
        if (h->busy) {
            h->busy--;
            return QX_BUSY;
        }
        auto it = h->queues.find(to.port);
        if (it == h->queues.end()) return QX_OK;  // nobody there: lost
        if (HubRandom(h) < h->loss) return QX_OK;
        HubPacket p{SockAddr{q->hubAddress, q->port}, std::vector<uint8_t>(data, data + size)};
        int copies = HubRandom(h) < h->duplicate ? 2 : 1;
        for (int i = 0; i < copies; i++) {
            if (!it->second.empty() && HubRandom(h) < h->reorder)
                it->second.insert(it->second.end() - 1, p);
            else
                it->second.push_back(p);
        }
        return QX_OK;
    }
    if (sock_SendTo(q->sock, data, size, to) >= 0) return QX_OK;
    int32_t err = sock_LastError();
    if (err != WSAEWOULDBLOCK && err != WSAENOBUFS) return QX_FAIL;
    // The send queue is full: wait a moment on the socket, not longer.
    if (sock_WaitWritable(q->sock, 1) && sock_SendTo(q->sock, data, size, to) >= 0) return QX_OK;
    return QX_BUSY;
}

// Size of the datagram, 0 when none waits, -1 for one to skip.
int32_t LinkReceive(QuillaxInstance* q, SockAddr* from) {
    if (!q->port) return 0;
    if (q->hub) {
        auto it = q->hub->queues.find(q->port);
        if (it == q->hub->queues.end() || it->second.empty()) return 0;
        HubPacket p = std::move(it->second.front());
        it->second.pop_front();
        // An empty or oversized datagram is skipped, not mistaken for none.
        if (p.bytes.empty() || p.bytes.size() > q->rx.size()) return -1;
        memcpy(q->rx.data(), p.bytes.data(), p.bytes.size());
        *from = p.from;
        return (int32_t)p.bytes.size();
    }
    int32_t n = sock_RecvFrom(q->sock, q->rx.data(), q->rx.size(), from);
    if (n > 0) return n;
    if (n == 0) return -1;
    return sock_LastError() == WSAEWOULDBLOCK ? 0 : -1;
}

bool SameAddr(SockAddr a, SockAddr b) { return a.ip == b.ip && a.port == b.port; }

void PutWord(uint8_t* record, size_t offset, uint32_t v) {
    for (int i = 0; i < 4; i++) record[offset + i] = (uint8_t)(v >> (8 * i));
}

uint32_t Challenge(const QuillaxInstance* q, SockAddr from, uint32_t joinerTag, uint32_t joinerBase) {
    uint8_t m[14];
    PutWord(m, 0, from.ip);
    m[4] = (uint8_t)from.port;
    m[5] = (uint8_t)(from.port >> 8);
    PutWord(m, 6, joinerTag);
    PutWord(m, 10, joinerBase);
    const uint32_t c = (uint32_t)SipHash(q->secret, m, sizeof m);
    return c ? c : 1;
}

// ---- Bounds on what peers send ----

void Trace(QuillaxInstance* q, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Trace(QuillaxInstance* q, const char* format, ...) {
    if (q->traces.size() >= 16) return;
    char line[160];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    q->traces.emplace_back(line);
}

// The keeper's thread writes nothing: its lines wait for the next call.
void TracesFlush(QuillaxInstance* q) {
    if (q->keeping) return;
    while (!q->traces.empty()) {
        plat_SimLog("quillax", "%s", q->traces.front().c_str());
        q->traces.pop_front();
    }
}

// A numbered datagram's number: true when it is taken (newer than the last
// one taken, and not so far ahead that only a forger would send it).
bool SequenceTake(Peer* p, uint32_t seq) {
    const uint32_t ahead = seq - p->seqIn;
    if (ahead == 0) return false;
    if (ahead <= QX_SEQUENCE_WINDOW) {
        p->seqIn = seq;
        p->behindRun = 0;
        return true;
    }
    if (p->seqIn - seq >= QX_SEQUENCE_WINDOW) return false;
    // Behind the last one taken: a late datagram, or the peer's own after a
    // forged number was taken. Only the peer's follow each other.
    const uint32_t step = seq - p->behindLast;
    p->behindRun = p->behindRun && step != 0 && step <= QX_SEQUENCE_WINDOW ? p->behindRun + 1 : 1;
    p->behindLast = seq;
    if (p->behindRun < QX_SEQUENCE_RESYNC) return false;
    p->seqIn = seq;
    p->behindRun = 0;
    return true;
}

// Counts a datagram from the peer: true when the peer floods.
bool Floods(QuillaxInstance* q, Peer* p, size_t size) {
    const uint64_t now = Now(q);
    if (now - p->windowStart >= 1000) {
        p->windowStart = now;
        p->windowDatagrams = 0;
        p->windowBytes = 0;
    }
    p->windowDatagrams++;
    p->windowBytes += size;
    if (p->windowDatagrams <= QX_FLOOD_DATAGRAMS && p->windowBytes <= QX_FLOOD_BYTES) return false;
    Trace(q, "flood peer=%u datagrams=%u bytes=%llu: dropped", p->id, p->windowDatagrams,
          (unsigned long long)p->windowBytes);
    return true;
}

// A game message for the program, or a loss when the peer's queue is full.
void Enqueue(QuillaxInstance* q, Peer* p, const uint8_t* data, size_t size) {
    if (p->queue.size() >= QX_QUEUE_MESSAGES || p->queueBytes + size > QX_QUEUE_BYTES) {
        if (p->dropped++ == 0) Trace(q, "queue full peer=%u: dropped as lost", p->id);
        return;
    }
    if (p->dropped) {
        Trace(q, "queue peer=%u dropped=%u", p->id, p->dropped);
        p->dropped = 0;
    }
    p->queue.emplace_back(data, data + size);
    p->queueBytes += size;
}

void QueueClear(Peer* p) {
    p->queue.clear();
    p->queueBytes = 0;
    p->dropped = 0;
}

// The next game message, the peers taken in turn; false when none waits.
bool TakeQueued(QuillaxInstance* q, Message* m) {
    auto take = [m](Peer& p, uint32_t sender) {
        m->sender = sender;
        m->bytes = std::move(p.queue.front());
        p.queue.pop_front();
        p.queueBytes -= m->bytes.size();
    };
    if (!q->host.queue.empty()) {
        take(q->host, q->serverId);
        return true;
    }
    const size_t n = q->peers.size();
    for (size_t k = 0; k < n; k++) {
        const size_t i = (q->nextPeer + k) % n;
        if (q->peers[i].queue.empty()) continue;
        take(q->peers[i], q->peers[i].id);
        q->nextPeer = i + 1;
        return true;
    }
    return false;
}

// ---- Sending datagrams ----

int32_t SendRaw(QuillaxInstance* q, SockAddr to, uint8_t kind, uint32_t seq, uint32_t tag, const void* payload,
                size_t size) {
    std::vector<uint8_t> d(HEADER + size);
    d[0] = 'Q';
    d[1] = 'X';
    d[2] = VERSION;
    d[3] = kind;
    PutWord(d.data(), 4, seq);
    PutWord(d.data(), 8, tag);
    if (size) memcpy(d.data() + HEADER, payload, size);
    return LinkSend(q, to, d.data(), d.size());
}

int32_t SendTo(QuillaxInstance* q, Peer* p, uint8_t kind, const void* payload, size_t size) {
    p->sent = Now(q);
    return SendRaw(q, p->addr, kind, ++p->seqOut, p->tagOut, payload, size);
}

int32_t SendWord(QuillaxInstance* q, Peer* p, uint8_t kind, uint32_t w) {
    LeWriter out;
    out.u32(w);
    return SendTo(q, p, kind, out.buf.data(), out.size());
}

void SendAccept(QuillaxInstance* q, Peer* p, uint64_t now) {
    p->acceptSent = now;
    LeWriter out;
    out.u32(p->id);
    out.u32(SERVER_ID);
    SendTo(q, p, QXK_ACCEPT, out.buf.data(), out.size());
}

void Raise(QuillaxInstance* q, uint16_t type, uint32_t id, const char* text) {
    LeWriter m;
    m.u16(type);
    if (text)
        m.cString(text);
    else if (type == QX_MSG_PLAYER_JOINED || type == QX_MSG_PLAYER_LEFT)
        m.u32(id);
    q->inbox.push_back(Message{0, std::move(m.buf)});
}

Peer* PeerByAddr(QuillaxInstance* q, SockAddr a) {
    for (Peer& p : q->peers)
        if (SameAddr(p.addr, a)) return &p;
    return nullptr;
}
Peer* PeerById(QuillaxInstance* q, uint32_t id) {
    for (Peer& p : q->peers)
        if (p.id == id) return &p;
    return nullptr;
}

// The host went silent, closed the session or flooded: a join that was
// under way fails, a joined session is lost.
void HostGone(QuillaxInstance* q) {
    if (q->role == ROLE_JOINED) Raise(q, QX_MSG_SESSION_LOST, 0, nullptr);
    if (q->role == ROLE_JOINING) q->refused = QX_FAIL;
    q->role = ROLE_NONE;
    QueueClear(&q->host);
}

void RemovePeer(QuillaxInstance* q, Peer* p) {
    uint32_t id = p->id;
    bool player = p->player;
    q->peers.erase(q->peers.begin() + (p - q->peers.data()));
    if (player) Raise(q, QX_MSG_PLAYER_LEFT, id, nullptr);
}

uint32_t SessionWord(const uint8_t* record, size_t offset) {
    uint32_t v = 0;
    le_Read32At(record, QX_SESSION_RECORD, offset, &v);
    return v;
}

// ---- Handling what arrives ----

// The session ends for the peer: two copies of the text.
void SendClose(QuillaxInstance* q, Peer* p, const char* text) {
    LeWriter out;
    const size_t n = strnlen(text, CLOSE_TEXT);
    out.u8((uint8_t)n);
    out.bytes(text, n);
    for (int i = 0; i < 2; i++) SendTo(q, p, QXK_CLOSE, out.buf.data(), out.size());
}

// A join refused: the reason goes to the log, at most a few lines a second.
void JoinRefused(QuillaxInstance* q, SockAddr from, const char* why) {
    if (!q->refusals.Take(Now(q), 4)) return;
    char addr[32];
    AddrText(from, addr, sizeof addr);
    Trace(q, "join refused from %s: %s", addr, why);
}

uint32_t PlayersIn(const QuillaxInstance* q) {
    uint32_t n = 0;
    for (const Peer& p : q->peers) n += p.player;
    return n;
}

// True when the session holds no more players (the server's own counts).
bool SessionFull(const QuillaxInstance* q) {
    const uint32_t max = SessionWord(q->session, 12);
    return max && PlayersIn(q) + 1 >= max;
}

// The joins from `from`'s address (and from all) that wait for their
// player record.
void HalfOpen(const QuillaxInstance* q, SockAddr from, uint32_t* sameAddress, uint32_t* all) {
    *sameAddress = *all = 0;
    for (const Peer& p : q->peers) {
        if (p.player) continue;
        ++*all;
        *sameAddress += p.addr.ip == from.ip;
    }
}

void HostEnumerate(QuillaxInstance* q, SockAddr from, const QxDatagram& d) {
    if (memcmp(d.payload, q->session + 224, 16) != 0) return;
    // A reply is ten times the request: to one address, and to all, only so
    // many a second, so that nobody can aim the host's replies at another.
    const uint64_t now = Now(q);
    if (q->enumReplies.size() >= 1024)
        for (auto it = q->enumReplies.begin(); it != q->enumReplies.end();)
            it = now - it->second.start >= 1000 ? q->enumReplies.erase(it) : std::next(it);
    if (q->enumReplies.size() >= 1024 && !q->enumReplies.count(from.ip)) return;
    Window& w = q->enumReplies[from.ip];
    const bool toAddress = w.Take(now, QX_ENUM_REPLIES_PER_ADDRESS);
    if (!toAddress || !q->enumAll.Take(now, QX_ENUM_REPLIES)) {
        if (w.count == QX_ENUM_REPLIES_PER_ADDRESS + 1 || q->enumAll.count == QX_ENUM_REPLIES + 1) {
            char addr[32];
            AddrText(from, addr, sizeof addr);
            Trace(q, "enumeration from %s: no reply (%s)", addr, toAddress ? "all addresses" : "its address");
        }
        return;
    }
    uint8_t reply[QX_SESSION_RECORD];
    memcpy(reply, q->session, sizeof reply);
    memset(reply + 144, 0, PASSWORD_SIZE);
    PutWord(reply, 8, PlayersIn(q) + 1);
    SendRaw(q, from, QXK_ENUM_REPLY, 0, 0, reply, sizeof reply);
}

void HostJoin(QuillaxInstance* q, SockAddr from, const QxDatagram& d) {
    if (memcmp(d.payload, q->session + 208, 16) != 0 || memcmp(d.payload + 16, q->session + 224, 16) != 0) return;
    uint32_t joinerTag = 0, joinerBase = 0;
    le_Read32At(d.payload, d.payloadSize, 96, &joinerTag);
    le_Read32At(d.payload, d.payloadSize, 100, &joinerBase);
    if (!joinerTag) return;
    const uint32_t challenge = Challenge(q, from, joinerTag, joinerBase);
    const uint64_t now = Now(q);
    if (Peer* p = PeerByAddr(q, from)) {
        if (p->tagOut == joinerTag) {
            // Its accept went astray: it goes again, but not more often than
            // a joiner asks, so that copies of a join neither keep a gone
            // peer alive nor flood the peer with accepts.
            if (d.tag == p->tagIn && now - p->acceptSent >= RESEND_MS / 2) SendAccept(q, p, now);
            return;
        }
        // A new join from the address of a peer: once it is proven (it
        // carries the challenge to this join), the peer there went without
        // a word and this one takes its place.
    }
    LeWriter refusal;
    if (strncmp((const char*)d.payload + 32, (const char*)q->session + 144, PASSWORD_SIZE) != 0) {
        JoinRefused(q, from, "bad password");
        refusal.u32(QX_BAD_PASSWORD);
        SendRaw(q, from, QXK_REFUSE, 0, joinerTag, refusal.buf.data(), refusal.size());
        return;
    }
    if (SessionFull(q)) {
        JoinRefused(q, from, "the session is full");
        refusal.u32(QX_SESSION_FULL);
        SendRaw(q, from, QXK_REFUSE, 0, joinerTag, refusal.buf.data(), refusal.size());
        return;
    }
    if (d.tag != challenge) {
        // Nothing is kept until the joiner shows it heard this.
        LeWriter out;
        out.u32(challenge);
        SendRaw(q, from, QXK_CHALLENGE, 0, joinerTag, out.buf.data(), out.size());
        return;
    }
    if (Peer* p = PeerByAddr(q, from)) RemovePeer(q, p);
    uint32_t fromAddress = 0, all = 0;
    HalfOpen(q, from, &fromAddress, &all);
    if (fromAddress >= QX_HALF_OPEN_PER_ADDRESS || all >= QX_HALF_OPEN_MOST) {
        // Not answered: a joiner asks again, and gets in once the joins
        // before it came in or went.
        char why[64];
        snprintf(why, sizeof why, "%u joins of its address and %u in all wait for their players", fromAddress,
                 all);
        JoinRefused(q, from, why);
        return;
    }
    Peer n;
    n.addr = from;
    n.id = q->nextId++;
    n.heard = n.joined = now;
    n.tagIn = challenge;
    n.tagOut = joinerTag;
    n.seqIn = joinerBase;
    n.seqOut = RandomBase();
    q->peers.push_back(n);
    SendAccept(q, &q->peers.back(), now);
}

void HostDatagram(QuillaxInstance* q, SockAddr from, const QxDatagram& d) {
    if (d.kind == QXK_ENUM_REQ) {
        HostEnumerate(q, from, d);
        return;
    }
    if (d.kind == QXK_JOIN) {
        HostJoin(q, from, d);
        return;
    }
    Peer* p = PeerByAddr(q, from);
    LeReader r(d.payload, d.payloadSize);
    // Everything else comes numbered from a peer; strangers are ignored.
    // Only what carries the peer's tag and passes its sequence check counts
    // toward a flood or as hearing from it: anyone can write the peer's
    // address on a datagram, but only the peer knows its tag.
    if (!p || d.tag != p->tagIn || !SequenceTake(p, d.sequence)) return;
    if (Floods(q, p, d.payloadSize)) {
        RemovePeer(q, p);
        return;
    }
    p->heard = Now(q);
    switch (d.kind) {
        case QXK_PLAYER:
            if (!p->player && SessionFull(q)) {
                // More joins were answered than places were left: the late
                // player is told, as a closed session tells him.
                JoinRefused(q, from, "the session filled while it joined");
                SendClose(q, p, "The session is full");
                RemovePeer(q, p);
                return;
            }
            if (!p->player) {
                r.bytes(p->name, NAME_SIZE);
                p->name[NAME_SIZE - 1] = 0;
                uint32_t size = r.u32();
                p->data.assign(d.payload + NAME_SIZE + 4, d.payload + NAME_SIZE + 4 + size);
                p->player = true;
                Raise(q, QX_MSG_PLAYER_JOINED, p->id, nullptr);
            }
            SendWord(q, p, QXK_PLAYER_ACK, p->id);
            break;
        case QXK_DATA:
            if (p->player) Enqueue(q, p, d.payload, d.payloadSize);
            break;
        case QXK_LEAVE:
            RemovePeer(q, p);
            break;
        default:
            break;
    }
}

void SendJoin(QuillaxInstance* q);
// The address a session answered a search without an address from (the
// latest answer counts).
void FoundKeep(QuillaxInstance* q, const uint8_t* guid, SockAddr from) {
    for (QuillaxInstance::Found& f : q->found)
        if (memcmp(f.guid, guid, 16) == 0) {
            f.from = from;
            return;
        }
    if (q->found.size() >= SEARCH_FOUND) return;
    QuillaxInstance::Found f{};
    memcpy(f.guid, guid, 16);
    f.from = from;
    q->found.push_back(f);
}

void JoinerDatagram(QuillaxInstance* q, SockAddr from, const QxDatagram& d) {
    const bool fromTarget = q->haveTarget && SameAddr(from, q->target);
    LeReader r(d.payload, d.payloadSize);
    if (d.kind == QXK_ENUM_REPLY) {
        if (!fromTarget && !q->searching) return;
        if (q->enumerating && q->enumCallback && !q->keeping && memcmp(d.payload + 224, q->enumApp, 16) == 0) {
            if (q->searching) FoundKeep(q, d.payload + 208, from);
            q->enumCallback(d.payload, q->enumContext);
        }
        return;
    }
    if (!fromTarget) return;
    // Everything else carries the tag this joiner chose for its join.
    if (d.tag != q->host.tagIn) return;
    if (d.kind == QXK_CHALLENGE) {
        if (q->role == ROLE_JOINING) {
            q->host.tagOut = r.u32();
            SendJoin(q);
        }
        return;
    }
    if (d.kind == QXK_REFUSE) {
        if (q->role == ROLE_JOINING) {
            uint32_t code = r.u32();
            q->refused = code == QX_BAD_PASSWORD || code == QX_SESSION_FULL ? (int32_t)code : QX_FAIL;
            q->role = ROLE_NONE;
        }
        return;
    }
    if (q->role != ROLE_JOINING && q->role != ROLE_JOINED) return;
    // The host's numbers start where its accept says.
    if (q->role == ROLE_JOINING && d.kind == QXK_ACCEPT)
        q->host.seqIn = d.sequence;
    else if (!SequenceTake(&q->host, d.sequence))
        return;
    if (Floods(q, &q->host, d.payloadSize)) {
        HostGone(q);
        return;
    }
    q->host.heard = Now(q);
    switch (d.kind) {
        case QXK_ACCEPT:
            if (q->role == ROLE_JOINING) {
                q->localId = r.u32();
                q->serverId = r.u32();
                q->host.id = q->serverId;
                q->role = ROLE_JOINED;
            }
            break;
        case QXK_PLAYER_ACK:
            q->playerPending = false;
            break;
        case QXK_DATA:
            if (q->role == ROLE_JOINED) Enqueue(q, &q->host, d.payload, d.payloadSize);
            break;
        case QXK_CLOSE: {
            char text[CLOSE_TEXT + 1] = {};
            uint8_t n = r.u8();
            r.bytes(text, n);
            Raise(q, QX_MSG_NOTICE, 0, text);
            HostGone(q);
            break;
        }
        default:
            break;
    }
}

void SendJoin(QuillaxInstance* q) {
    LeWriter out;
    out.bytes(q->joinGuid, 16);
    out.bytes(q->session + 224, 16);
    out.fixedString(q->joinPassword, PASSWORD_SIZE);
    out.u32(q->host.tagIn);
    out.u32(q->joinBase);
    q->joinSent = Now(q);
    SendRaw(q, q->target, QXK_JOIN, 0, q->host.tagOut, out.buf.data(), out.size());
}

void SendPlayer(QuillaxInstance* q) {
    LeWriter out;
    out.fixedString(q->ownName, NAME_SIZE);
    out.u32((uint32_t)q->ownData.size());
    out.bytes(q->ownData.data(), q->ownData.size());
    q->playerSent = Now(q);
    SendTo(q, &q->host, QXK_PLAYER, out.buf.data(), out.size());
}

void SendEnum(QuillaxInstance* q) {
    q->enumSent = Now(q);
    if (!q->searching) {
        SendRaw(q, q->target, QXK_ENUM_REQ, 0, 0, q->enumApp, 16);
        return;
    }
    // The hub is one machine.
    uint32_t networks[SEARCH_NETWORKS] = {LOOPBACK};
    const int32_t n = q->hub ? 1 : sock_BroadcastAddresses(networks, SEARCH_NETWORKS);
    for (int32_t i = 0; i < n; i++) SendRaw(q, SockAddr{networks[i], q->hostPort}, QXK_ENUM_REQ, 0, 0, q->enumApp, 16);
}

// Reads up to `most` datagrams that wait and handles them.
void Drain(QuillaxInstance* q, uint32_t most) {
    for (uint32_t k = 0; k < most; k++) {
        SockAddr from{};
        int32_t n = LinkReceive(q, &from);
        if (n == 0) break;
        if (n < 0) continue;
        QxDatagram d;
        if (quillax_DatagramRead(q->rx.data(), (size_t)n, &d) != 0) continue;
        if (q->role == ROLE_HOSTING)
            HostDatagram(q, from, d);
        else
            JoinerDatagram(q, from, d);
    }
}

// Reads what waits, resends what is unanswered, keeps quiet links alive and
// notices silent ones. Every entry point runs it first.
void Pump(QuillaxInstance* q) {
    if (!q->open) return;
    Drain(q, QX_PUMP_DATAGRAMS);
    uint64_t now = Now(q);
    if (q->enumerating && (q->haveTarget || q->searching) && now - q->enumSent >= ENUM_RESEND_MS) SendEnum(q);
    if (q->role == ROLE_JOINING && now - q->joinSent >= RESEND_MS) SendJoin(q);
    if (q->role == ROLE_JOINED) {
        if (q->playerPending && now - q->playerSent >= RESEND_MS) SendPlayer(q);
        if (now - q->host.heard >= QX_SILENCE_MS) {
            HostGone(q);
        } else if (now - q->host.sent >= KEEPALIVE_MS) {
            SendTo(q, &q->host, QXK_PING, nullptr, 0);
        }
    }
    if (q->role == ROLE_HOSTING) {
        for (size_t i = 0; i < q->peers.size();) {
            Peer* p = &q->peers[i];
            if (now - p->heard >= QX_SILENCE_MS) {
                RemovePeer(q, p);
                continue;
            }
            if (!p->player && now - p->joined >= QX_HALF_OPEN_MS) {
                Trace(q, "join of peer=%u expired without its player", p->id);
                RemovePeer(q, p);
                continue;
            }
            if (now - p->sent >= KEEPALIVE_MS) SendTo(q, p, QXK_PING, nullptr, 0);
            i++;
        }
    }
}

bool KeeperStopped(QuillaxInstance* q, int32_t waitMs) {
    std::unique_lock<std::mutex> wait(q->keeperWait);
    return q->keeperWake.wait_for(wait, std::chrono::milliseconds(waitMs), [q] { return q->keeperStop; });
}

void KeeperRun(QuillaxInstance* q) {
    uint64_t looked = 0;
    for (;;) {
        int32_t sock = -1;
        {
            std::lock_guard<std::recursive_mutex> guard(q->lock);
            if (q->open && q->port && (q->role == ROLE_HOSTING || q->role == ROLE_JOINED)) sock = q->sock;
        }
        // The socket may close while the keeper waits on it: a wait that
        // fails is a pause, not a datagram.
        const int32_t ready = sock >= 0 ? sock_WaitReadable(sock, KEEPER_WAIT_MS) : -1;
        if (KeeperStopped(q, ready < 0 ? KEEPER_WAIT_MS : 0)) return;
        std::lock_guard<std::recursive_mutex> guard(q->lock);
        if (!q->open || (q->role != ROLE_HOSTING && q->role != ROLE_JOINED)) continue;
        q->keeping = true;
        if (ready > 0) Drain(q, KEEPER_DRAIN_DATAGRAMS);
        const uint64_t now = Now(q);
        if (now - q->lastCall >= KEEPER_IDLE_MS && now - looked >= KEEPER_PERIOD_MS) {
            looked = now;
            Pump(q);
        }
        q->keeping = false;
    }
}

// Only a session over UDP on the wall clock has a keeper: the hub and a
// caller's clock are the tests' own, and move only when they call.
void KeeperStart(QuillaxInstance* q) {
    if (q->keeper.joinable() || q->hub || q->clock) return;
    q->keeperStop = false;
    q->keeper = std::thread(KeeperRun, q);
}

// Called without `lock` held: the keeper may be waiting for it.
void KeeperStop(QuillaxInstance* q) {
    if (!q->keeper.joinable()) return;
    {
        std::lock_guard<std::mutex> wait(q->keeperWait);
        q->keeperStop = true;
    }
    q->keeperWake.notify_all();
    q->keeper.join();
}

// Held by every entry point: the instance's lock, and the time of the call.
struct Entry {
    std::lock_guard<std::recursive_mutex> guard;
    explicit Entry(QuillaxInstance* q) : guard(q->lock) { q->lastCall = Now(q); }
};

void LeaveSession(QuillaxInstance* q) {
    if (q->role == ROLE_JOINED) {
        // Unacknowledged: three copies, numbered apart, give it a fair chance.
        for (int i = 0; i < 3; i++) SendWord(q, &q->host, QXK_LEAVE, q->localId);
    }
    if (q->role == ROLE_HOSTING) {
        for (Peer& p : q->peers) SendClose(q, &p, "The host closed the session");
        q->peers.clear();
        LinkClose(q);
    }
    q->role = ROLE_NONE;
    QueueClear(&q->host);
    q->playerPending = false;
    q->ownPlayer = false;
    q->ownData.clear();
    q->localId = q->serverId = 0;
}

}  // namespace

// ---- Instances and the hub ----

QuillaxInstance::~QuillaxInstance() { KeeperStop(this); }

QuillaxInstance* quillax_InstanceCreate(void) { return new QuillaxInstance; }

void quillax_InstanceDestroy(QuillaxInstance* q) {
    if (!q) return;
    KeeperStop(q);
    LinkClose(q);
    if (g_q == q) g_q = &g_default;
    if (q != &g_default) delete q;
}

void quillax_InstanceSelect(QuillaxInstance* q) { g_q = q ? q : &g_default; }
void quillax_InstanceSetClock(QuillaxInstance* q, const uint64_t* ms) {
    KeeperStop(q);
    q->clock = ms;
}
void quillax_InstanceUseHub(QuillaxInstance* q, QuillaxHub* hub) {
    KeeperStop(q);
    LinkClose(q);
    q->hub = hub;
}


QuillaxHub* quillax_HubCreate(uint32_t seed) {
    QuillaxHub* h = new QuillaxHub;
    h->rng = seed;
    return h;
}
void quillax_HubDestroy(QuillaxHub* hub) { delete hub; }
void quillax_HubSetFaults(QuillaxHub* h, uint32_t loss, uint32_t duplicate, uint32_t reorder) {
    h->loss = loss;
    h->duplicate = duplicate;
    h->reorder = reorder;
}
void quillax_HubSetBusy(QuillaxHub* h, uint32_t sends) { h->busy = sends; }
void quillax_HubInject(QuillaxHub* h, uint16_t fromPort, uint16_t toPort, const void* data, size_t size) {
    auto it = h->queues.find(toPort);
    if (it == h->queues.end()) return;
    const uint8_t* b = (const uint8_t*)data;
    it->second.push_back(HubPacket{SockAddr{LOOPBACK, fromPort}, std::vector<uint8_t>(b, b + size)});
}

// ---- What the tests look into (tests/fixtures/quillax_probe.h) ----

void quillax_InstanceHubAddress(QuillaxInstance* q, uint32_t address) { q->hubAddress = address; }

int32_t quillax_PeerWatermark(uint32_t player, uint32_t* tag, uint32_t* sequence) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    const Peer* p = q->role == ROLE_HOSTING ? PeerById(q, player)
                    : (q->role == ROLE_JOINED && player == q->serverId) ? &q->host
                                                                        : nullptr;
    if (!p || !tag || !sequence) return QX_NO_PLAYER;
    *tag = p->tagIn;
    *sequence = p->seqIn;
    return QX_OK;
}

// ---- The datagram reader ----

int32_t quillax_DatagramRead(const uint8_t* data, size_t size, QxDatagram* out) {
    if (!data || size < HEADER || data[0] != 'Q' || data[1] != 'X' || data[2] != VERSION) return -1;
    uint32_t seq = 0, tag = 0;
    le_Read32At(data, size, 4, &seq);
    le_Read32At(data, size, 8, &tag);
    size_t n = size - HEADER;
    const uint8_t* p = data + HEADER;
    bool ok = false;
    switch (data[3]) {
        case QXK_ENUM_REQ: ok = n == 16; break;
        case QXK_ENUM_REPLY: ok = n == QX_SESSION_RECORD; break;
        case QXK_JOIN: ok = n == JOIN_SIZE; break;
        case QXK_ACCEPT: ok = n == 8; break;
        case QXK_REFUSE: case QXK_PLAYER_ACK: case QXK_LEAVE: case QXK_CHALLENGE: ok = n == 4; break;
        case QXK_PLAYER: {
            uint32_t len = 0;
            ok = le_Read32At(p, n, NAME_SIZE, &len) && len <= QX_MAX_PLAYER_DATA && n == NAME_SIZE + 4 + len;
            break;
        }
        case QXK_DATA: ok = n >= 1 && n <= QX_MAX_MESSAGE; break;
        case QXK_CLOSE: ok = n >= 1 && p[0] <= CLOSE_TEXT && n == 1u + p[0]; break;
        case QXK_PING: ok = n == 0; break;
        default: break;
    }
    if (!ok) return -1;
    // Numbered kinds never carry 0; the handshake kinds always do.
    bool unnumbered = data[3] == QXK_ENUM_REQ || data[3] == QXK_ENUM_REPLY || data[3] == QXK_JOIN ||
                      data[3] == QXK_REFUSE || data[3] == QXK_CHALLENGE;
    if (unnumbered != (seq == 0)) return -1;
    out->kind = data[3];
    out->sequence = seq;
    out->tag = tag;
    out->payload = p;
    out->payloadSize = (uint32_t)n;
    return 0;
}

// ---- The entry points ----

int32_t quillax_Init(void) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    q->open = true;
    return QX_OK;
}

int32_t quillax_Close(void) {
    QuillaxInstance* q = g_q;
    KeeperStop(q);
    Entry entry(q);
    quillax_CloseTCPIP();
    LeaveSession(q);
    LinkClose(q);
    q->inbox.clear();
    q->enumerating = false;
    q->open = false;
    return QX_OK;
}

namespace {

// A joiner's own port only needs to be free: when the fixed client port is
// taken (a host on the same machine holds it), any free port serves, since
// the host answers the port a request came from.
int32_t JoinerLinkOpen(QuillaxInstance* q) {
    if (LinkOpen(q, q->dynamicPorts ? 0 : q->clientPort) != 0 && (q->dynamicPorts || LinkOpen(q, 0) != 0)) return -1;
    return 0;
}

void SearchForget(QuillaxInstance* q) {
    q->searching = false;
    q->found.clear();
}

}  // namespace

int32_t quillax_InitTCPIP(const char* address) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open) return QX_FAIL;
    q->haveTarget = false;
    SearchForget(q);
    if (!address || !*address) return QX_OK;  // a host listens only
    char name[128];
    size_t len = strnlen(address, sizeof name - 1);
    memcpy(name, address, len);
    name[len] = 0;
    uint16_t port = q->hostPort;
    if (char* colon = strrchr(name, ':')) {
        *colon = 0;
        char* end = nullptr;
        unsigned long v = strtoul(colon + 1, &end, 10);
        if (!*(colon + 1) || *end || v == 0 || v > 65535) return QX_FAIL;
        port = (uint16_t)v;
    }
    uint32_t ip = LOOPBACK;
    if (!q->hub && sock_Resolve(name, &ip) != 0) return QX_FAIL;
    if (JoinerLinkOpen(q) != 0) return QX_FAIL;
    q->target = SockAddr{ip, port};
    q->haveTarget = true;
    return QX_OK;
}

int32_t quillax_CloseTCPIP(void) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (q->role != ROLE_HOSTING) {
        LeaveSession(q);
        LinkClose(q);
    }
    q->haveTarget = false;
    q->enumerating = false;
    SearchForget(q);
    return QX_OK;
}

int32_t quillax_EnumSessions(const uint8_t* record, uint32_t, QuillaxEnumCallback callback, void* context,
                             uint32_t) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || !record) return QX_FAIL;
    if (!q->haveTarget) {
        // No address: the search asks the machine's networks, as a joiner.
        if (q->role == ROLE_HOSTING || JoinerLinkOpen(q) != 0) return QX_FAIL;
        if (!q->hub && sock_BroadcastEnable(q->sock) != 0) return QX_FAIL;
        q->searching = true;
    }
    memcpy(q->enumApp, record + 224, 16);
    q->enumCallback = callback;
    q->enumContext = context;
    q->enumerating = true;
    SendEnum(q);
    Pump(q);
    return QX_OK;
}

int32_t quillax_StopEnumSessions(void) {
    Entry entry(g_q);
    g_q->enumerating = false;
    return QX_OK;
}

int32_t quillax_JoinSession(const uint8_t* record) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || !record) return QX_FAIL;
    if (!q->haveTarget && q->searching && q->role != ROLE_HOSTING) {
        // A session a search without an address found: joined where it
        // answered from.
        for (const QuillaxInstance::Found& f : q->found)
            if (memcmp(f.guid, record + 208, 16) == 0) {
                q->target = f.from;
                q->haveTarget = true;
            }
    }
    if (!q->haveTarget) return QX_FAIL;
    Pump(q);
    bool same = memcmp(q->joinGuid, record + 208, 16) == 0;
    if (q->role == ROLE_JOINED && same) return QX_OK;
    if (q->role == ROLE_HOSTING) return QX_FAIL;
    if (q->refused && same) {
        int32_t r = q->refused;
        q->refused = 0;
        return r;
    }
    if (q->role != ROLE_JOINING || !same) {
        if (q->role == ROLE_JOINED) LeaveSession(q);
        memcpy(q->joinGuid, record + 208, 16);
        memcpy(q->session + 224, record + 224, 16);
        memcpy(q->joinPassword, record + 144, PASSWORD_SIZE);
        q->joinPassword[PASSWORD_SIZE - 1] = 0;
        q->refused = 0;
        q->host = Peer{};
        q->host.addr = q->target;
        q->host.heard = Now(q);
        // This join's tag and first number: the host's datagrams carry the
        // tag, the challenge it answers with becomes the tag of ours.
        q->host.tagIn = RandomWord();
        q->host.seqOut = q->joinBase = RandomBase();
        q->role = ROLE_JOINING;
        SendJoin(q);
        Pump(q);
        KeeperStart(q);
    }
    if (q->role == ROLE_JOINED) return QX_OK;
    if (q->refused) {
        int32_t r = q->refused;
        q->refused = 0;
        return r;
    }
    return QX_PENDING;
}

int32_t quillax_HostSession(const uint8_t* record) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || !record || q->role != ROLE_NONE) return QX_FAIL;
    LinkClose(q);
    if (LinkOpen(q, q->hostPort) != 0) return QX_FAIL;
    memcpy(q->session, record, QX_SESSION_RECORD);
    q->session[16 + NAME_SIZE - 1] = 0;
    q->session[144 + PASSWORD_SIZE - 1] = 0;
    // A fresh session id for every hosted session.
    uint64_t seed = Now(q) ^ ((uint64_t)q->port << 32) ^ (uint64_t)(uintptr_t)q;
    for (int i = 0; i < 16; i++) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        q->session[208 + i] = (uint8_t)(seed >> 56);
    }
    q->peers.clear();
    q->nextId = SERVER_ID + 1;
    for (uint64_t& w : q->secret) w = (uint64_t)RandomWord() << 32 | RandomWord();
    q->enumReplies.clear();
    q->role = ROLE_HOSTING;
    KeeperStart(q);
    return QX_OK;
}

int32_t quillax_CloseSession(void) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    LeaveSession(q);
    return QX_OK;
}

int32_t quillax_CreatePlayer(uint32_t* id, const uint8_t* record, int32_t server, const void* data,
                             uint32_t size) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || !id || !record || size > QX_MAX_PLAYER_DATA || (size && !data)) return QX_FAIL;
    Pump(q);
    if (q->role == ROLE_HOSTING) {
        *id = server ? SERVER_ID : q->nextId++;
    } else if (q->role == ROLE_JOINED && !server) {
        *id = q->localId;
    } else {
        return QX_FAIL;
    }
    memcpy(q->ownName, record, NAME_SIZE);
    q->ownName[NAME_SIZE - 1] = 0;
    q->ownData.assign((const uint8_t*)data, (const uint8_t*)data + size);
    q->ownPlayer = true;
    if (q->role == ROLE_JOINED) {
        q->playerPending = true;
        SendPlayer(q);
    }
    return QX_OK;
}

int32_t quillax_DestroyPlayer(uint32_t id) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open) return QX_FAIL;
    if (q->role == ROLE_JOINED && id == q->localId) {
        LeaveSession(q);
    } else if (q->role == ROLE_HOSTING) {
        q->ownPlayer = false;
    }
    return QX_OK;
}

int32_t quillax_GetMessage(void* buffer, uint32_t* size, uint32_t* sender) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || !buffer || !size || !sender) return QX_FAIL;
    Pump(q);
    TracesFlush(q);
    Message m;
    if (!q->inbox.empty()) {
        m = std::move(q->inbox.front());
        q->inbox.pop_front();
    } else if (!TakeQueued(q, &m)) {
        return QX_NO_MESSAGE;
    }
    if (m.bytes.size() > *size) return QX_FAIL;
    memcpy(buffer, m.bytes.data(), m.bytes.size());
    *size = (uint32_t)m.bytes.size();
    *sender = m.sender;
    return QX_OK;
}

int32_t quillax_SendToServer(const void* buffer, uint32_t size) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || q->role != ROLE_JOINED || !buffer || size == 0 || size > QX_MAX_MESSAGE) return QX_FAIL;
    int32_t r = SendTo(q, &q->host, QXK_DATA, buffer, size);
    // A busy send is not numbered: the retry takes the same number.
    if (r == QX_BUSY) q->host.seqOut--;
    return r;
}

int32_t quillax_SendToClient(const void* buffer, uint32_t size, uint32_t player) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || q->role != ROLE_HOSTING || !buffer || size == 0 || size > QX_MAX_MESSAGE) return QX_FAIL;
    Peer* p = PeerById(q, player);
    if (!p) return QX_FAIL;
    int32_t r = SendTo(q, p, QXK_DATA, buffer, size);
    if (r == QX_BUSY) p->seqOut--;
    return r;
}

int32_t quillax_GetPlayerName(uint32_t id, uint8_t* record) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || !record) return QX_FAIL;
    const char* name = nullptr;
    uint32_t size = 0;
    if (q->ownPlayer && ((q->role == ROLE_HOSTING && id == SERVER_ID) || (q->role == ROLE_JOINED && id == q->localId))) {
        name = q->ownName;
        size = (uint32_t)q->ownData.size();
    } else if (Peer* p = q->role == ROLE_HOSTING ? PeerById(q, id) : nullptr; p && p->player) {
        name = p->name;
        size = (uint32_t)p->data.size();
    }
    if (!name) return QX_NO_PLAYER;
    memset(record, 0, QX_PLAYER_RECORD);
    memcpy(record, name, strnlen(name, NAME_SIZE - 1));
    PutWord(record, 128, id);
    PutWord(record, 132, size);
    return QX_OK;
}

int32_t quillax_GetPlayerData(uint32_t index, void* buffer, uint32_t* size) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!size) return QX_FAIL;
    const std::vector<uint8_t>* data = nullptr;
    if (q->ownPlayer && ((q->role == ROLE_HOSTING && index == SERVER_ID) || (q->role == ROLE_JOINED && index == q->localId)))
        data = &q->ownData;
    else if (Peer* p = q->role == ROLE_HOSTING ? PeerById(q, index) : nullptr; p && p->player)
        data = &p->data;
    if (!data) return QX_NO_PLAYER;
    uint32_t n = (uint32_t)data->size() < *size ? (uint32_t)data->size() : *size;
    if (n) memcpy(buffer, data->data(), n);
    *size = n;
    return QX_OK;
}

int32_t quillax_RemovePlayer(uint32_t id, const char* text) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    Peer* p = q->open && q->role == ROLE_HOSTING ? PeerById(q, id) : nullptr;
    if (!p) return QX_NO_PLAYER;
    SendClose(q, p, text ? text : "");
    q->peers.erase(q->peers.begin() + (p - q->peers.data()));
    return QX_OK;
}

int32_t quillax_GetServerId(uint32_t* id) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || !id) return QX_FAIL;
    Pump(q);
    if (q->role == ROLE_JOINED) {
        *id = q->serverId;
        return QX_OK;
    }
    if (q->role == ROLE_HOSTING && q->ownPlayer) {
        *id = SERVER_ID;
        return QX_OK;
    }
    return QX_FAIL;
}

int32_t quillax_CancelJoin(void) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (q->role == ROLE_JOINING) q->role = ROLE_NONE;
    q->refused = 0;
    return QX_OK;
}

int32_t quillax_SetPorts(uint16_t clientPort, uint16_t hostPort) {
    Entry entry(g_q);
    g_q->clientPort = clientPort;
    g_q->hostPort = hostPort ? hostPort : QX_DEFAULT_PORT;
    return QX_OK;
}

int32_t quillax_SetDynamicPortUsage(int32_t on) {
    Entry entry(g_q);
    g_q->dynamicPorts = on != 0;
    return QX_OK;
}

int32_t quillax_GetRecvPort(uint32_t* port) {
    Entry entry(g_q);
    if (!port) return QX_FAIL;
    *port = g_q->port;
    return QX_OK;
}

int32_t quillax_EnableServerCompression(int32_t on) {
    Entry entry(g_q);
    // Game packets are sent as they are; the switch is only remembered.
    g_q->compression = on != 0;
    return QX_OK;
}

int32_t quillax_GetPlayerIPAddress(uint32_t id, uint32_t* address) {
    QuillaxInstance* q = g_q;
    Entry entry(q);
    if (!q->open || !address) return QX_FAIL;
    if (q->role == ROLE_HOSTING) {
        if (id == SERVER_ID) {
            *address = LOOPBACK;
            return QX_OK;
        }
        if (Peer* p = PeerById(q, id)) {
            *address = p->addr.ip;
            return QX_OK;
        }
    } else if (q->role == ROLE_JOINED && id == q->serverId) {
        *address = q->target.ip;
        return QX_OK;
    }
    return QX_NO_PLAYER;
}
