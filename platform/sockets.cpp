// UDP sockets on POSIX with Winsock error numbers.
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {
// Per thread, so a failure on the network thread does not overwrite the number another thread is
// about to read through sock_LastError.
thread_local int32_t g_lastError = 0;

// Stores the Winsock number and returns -1, so callers can write return Fail(errno) in one step.
int32_t Fail(int32_t err) {
    g_lastError = sock_ErrorFromErrno(err);
    return -1;
}

sockaddr_in ToNative(SockAddr a) {
    sockaddr_in s;
    memset(&s, 0, sizeof s);
    s.sin_family = AF_INET;
    s.sin_addr.s_addr = htonl(a.ip);
    s.sin_port = htons(a.port);
    return s;
}
}  // namespace

// Any errno value without a case here becomes WSAEINVAL; 0 stays 0. EAGAIN, what an empty
// non-blocking socket gives, becomes WSAEWOULDBLOCK.
int32_t sock_ErrorFromErrno(int32_t err) {
    switch (err) {
        case 0: return 0;
        case EINTR: return WSAEINTR;
        case EACCES: case EPERM: return WSAEACCES;
        case EFAULT: return WSAEFAULT;
        case EMFILE: case ENFILE: return WSAEMFILE;
        case EAGAIN: return WSAEWOULDBLOCK;
        case EMSGSIZE: return WSAEMSGSIZE;
        case EADDRINUSE: return WSAEADDRINUSE;
        case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
        case ENETUNREACH: return WSAENETUNREACH;
        case ECONNRESET: return WSAECONNRESET;
        case ENOBUFS: case ENOMEM: return WSAENOBUFS;
        case ECONNREFUSED: return WSAECONNREFUSED;
        case EHOSTUNREACH: return WSAEHOSTUNREACH;
        default: return WSAEINVAL;
    }
}

int32_t sock_LastError(void) { return g_lastError; }

int32_t sock_OpenUdp(uint16_t port) {
    // Non-blocking from creation, so a receive with nothing waiting fails at once instead of
    // stalling the caller.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(errno);
    sockaddr_in s = ToNative(SockAddr{INADDR_ANY, port});
    if (bind(fd, reinterpret_cast<sockaddr*>(&s), sizeof s) != 0) {
        // errno is saved before close, which may change it.
        int err = errno;
        close(fd);
        return Fail(err);
    }
    return fd;
}

void sock_Close(int32_t sock) {
    // Negative handles are ignored, so the -1 of a failed sock_OpenUdp can be passed here.
    if (sock >= 0) close(sock);
}

uint16_t sock_LocalPort(int32_t sock) {
    sockaddr_in s;
    socklen_t n = sizeof s;
    if (getsockname(sock, reinterpret_cast<sockaddr*>(&s), &n) != 0) return 0;
    return ntohs(s.sin_port);
}

int32_t sock_SendTo(int32_t sock, const void* data, size_t size, SockAddr to) {
    sockaddr_in s = ToNative(to);
    // MSG_NOSIGNAL makes a failed send return an error instead of raising SIGPIPE.
    ssize_t n = sendto(sock, data, size, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&s), sizeof s);
    if (n < 0) return Fail(errno);
    return (int32_t)n;
}

int32_t sock_RecvFrom(int32_t sock, void* buffer, size_t size, SockAddr* from) {
    sockaddr_in s;
    socklen_t n = sizeof s;
    // A datagram larger than the buffer is cut: MSG_TRUNC reports its real
    // size so the caller can drop it.
    ssize_t got = recvfrom(sock, buffer, size, MSG_TRUNC, reinterpret_cast<sockaddr*>(&s), &n);
    if (got < 0) return Fail(errno);
    // For example, a 600-byte datagram into a 512-byte buffer gives got = 600: the datagram is
    // consumed, the call fails with WSAEMSGSIZE and `from` is left untouched.
    if ((size_t)got > size) {
        g_lastError = WSAEMSGSIZE;
        return -1;
    }
    if (from) {
        from->ip = ntohl(s.sin_addr.s_addr);
        from->port = ntohs(s.sin_port);
    }
    return (int32_t)got;
}

int32_t sock_WaitWritable(int32_t sock, int32_t milliseconds) {
    pollfd p{sock, POLLOUT, 0};
    // A timeout and a failed poll both read as not ready.
    return poll(&p, 1, milliseconds) == 1 && (p.revents & POLLOUT) ? 1 : 0;
}

int32_t sock_WaitReadable(int32_t sock, int32_t milliseconds) {
    pollfd p{sock, POLLIN, 0};
    const int n = poll(&p, 1, milliseconds);
    // An interrupted wait counts as nothing having come; any other failure of poll is -1.
    if (n < 0) return errno == EINTR ? 0 : -1;
    if (n == 0) return 0;
    if (p.revents & POLLIN) return 1;
    // Woken without POLLIN, as by an error, hang-up or invalid descriptor.
    return -1;
}

int32_t sock_Resolve(const char* name, uint32_t* ip) {
    if (!name || !*name) return -1;
    in_addr a;
    // A dotted address is converted without a lookup; for a name, only the first IPv4 result is
    // used. On failure *ip is left unchanged.
    if (inet_pton(AF_INET, name, &a) == 1) {
        *ip = ntohl(a.s_addr);
        return 0;
    }
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &res) != 0 || !res) {
        g_lastError = WSAHOST_NOT_FOUND;
        return -1;
    }
    *ip = ntohl(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(res);
    return 0;
}

int32_t sock_BroadcastEnable(int32_t sock) {
    int on = 1;
    return setsockopt(sock, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 ? 0 : Fail(errno);
}

int32_t sock_BroadcastAddresses(uint32_t* out, int32_t most) {
    ifaddrs* list = nullptr;
    // A null list or a count of zero or less returns 0 without querying the interfaces.
    if (!out || most <= 0 || getifaddrs(&list) != 0) return 0;
    int32_t n = 0;
    for (const ifaddrs* a = list; a && n < most; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        uint32_t broadcast = 0;
        if ((a->ifa_flags & IFF_BROADCAST) && a->ifa_broadaddr) {
            broadcast = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr)->sin_addr.s_addr);
        } else if ((a->ifa_flags & IFF_LOOPBACK) && a->ifa_netmask) {
            const uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
            const uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr.s_addr);
            broadcast = ip | ~mask;
        }
        // Interfaces with neither a broadcast address nor loopback are skipped.
        if (!broadcast) continue;
        bool seen = false;
        // Several interfaces on one network give the same address, which is kept once.
        for (int32_t i = 0; i < n; i++) seen = seen || out[i] == broadcast;
        if (!seen) out[n++] = broadcast;
    }
    freeifaddrs(list);
    return n;
}
