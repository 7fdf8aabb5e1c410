// Simulation log of headless runs.
#include "platform/simlog.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/harness.h"
#include "platform/window.h"

namespace {
// The KRX_SIMLOG file, or -1: the lines go to standard error as they come.
int g_fd = -1;
bool g_opened = false;
bool g_atExit = false;
// Lines not yet written to the file: written when the buffer is full, with
// the first line or game tick 20 ms after the last write, when the run waits
// on the wall clock, at exit and on a crash. A write a line cost a system
// call a line (thousands a flight); another process that waits for a line
// (a script's file wait) still sees it within about 20 ms.
char g_buf[1 << 16];
size_t g_used = 0;
int64_t g_lastFlushUs = 0;
constexpr int64_t kFlushIntervalUs = 20000;
// Lines may come from the network's keeper thread as well.
std::mutex g_lock;

int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// write(2) alone: safe in the crash handler.
void WriteOut() {
    const char* p = g_buf;
    size_t left = g_used;
    while (left > 0) {
        const ssize_t n = write(g_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= (size_t)n;
    }
    g_used = 0;
}

void FlushIfDue(bool waiting) {
    if (g_used == 0) return;
    const int64_t now = NowUs();
    if (!waiting && now - g_lastFlushUs < kFlushIntervalUs) return;
    WriteOut();
    g_lastFlushUs = now;
}

void FlushAtExit() {
    std::lock_guard<std::mutex> hold(g_lock);
    plat_SimLogFlush();
}

void Open() {
    g_opened = true;
    const char* path = getenv("KRX_SIMLOG");
    if (!path || !*path) return;
    g_fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (g_fd < 0) {
        fprintf(stderr, "krx: cannot write the simulation log \"%s\"\n", path);
        return;
    }
    g_lastFlushUs = NowUs();
    if (!g_atExit) {
        g_atExit = true;
        atexit(FlushAtExit);
    }
}
}  // namespace

void plat_SimLog(const char* kind, const char* format, ...) {
    if (!kind || !plat_IsHeadless()) return;
    char fields[512] = "";
    if (format) {
        va_list args;
        va_start(args, format);
        vsnprintf(fields, sizeof fields, format, args);
        va_end(args);
    }
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_opened) Open();
    char line[640];
    int len;
    if (fields[0])
        len = snprintf(line, sizeof line, "%u %s %s\n", plat_HarnessTick(), kind, fields);
    else
        len = snprintf(line, sizeof line, "%u %s\n", plat_HarnessTick(), kind);
    if (len < 0) return;
    if ((size_t)len >= sizeof line) len = (int)sizeof line - 1;
    if (g_fd < 0) {
        fputs(line, stderr);
    } else {
        if (g_used + (size_t)len > sizeof g_buf) WriteOut();
        memcpy(g_buf + g_used, line, (size_t)len);
        g_used += (size_t)len;
        FlushIfDue(false);
    }
    plat_HarnessLogLine(line);
}

void plat_SimLogIdle(bool waiting) {
    std::lock_guard<std::mutex> hold(g_lock);
    FlushIfDue(waiting);
}

void plat_SimLogFlush(void) {
    if (g_fd >= 0 && g_used > 0) WriteOut();
}

void plat_SimLogReset(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    plat_SimLogFlush();
    if (g_fd >= 0) close(g_fd);
    g_fd = -1;
    g_used = 0;
    g_opened = false;
}
