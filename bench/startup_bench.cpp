// Start-up time: from starting krx (headless) to its main screen, that is
// until the front end closes the loading window; and from starting a flight
// launched straight from the command line (KRX_LAUNCH=single) to its first
// frame, with the run's peak memory (the largest resident set), drawn by
// the software renderer (SOFTWARE), by the default card library as it
// chooses, and by the same library on a machine whose OpenGL has no driver
// (glvnd's vendor list pointed at nothing), by the software card library
// in its place, and by the default library on a machine with a GPU's device
// node whose EGL offers only its software renderer (a device folder of its
// own holding a render node), started again (the probe's answer kept from
// the start before) and for the first time (the probe asks EGL). On a
// machine whose only OpenGL runs on the CPU the default library passes it
// over without loading it, so the default library and the software card
// cost the same; where the machine has no GPU's device node at all it
// starts no probe either; with the node its probe asks EGL once, and the
// last case pays for that at every start.
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data_copy.h"

namespace {

std::string DataCopy(void) { return bench_DataCopy("startup"); }

struct Started {
    double seconds = -1;  // until the marker, negative when it never came
    long peakKb = 0;      // the run's largest resident set
    double cpuSeconds = 0;  // the run's user and system time, its probe's included
};

// How long until `marker` appears on the program's standard error, run with
// `word` on its command line (none when null) and the environment entries
// `env` ("NAME=value").
Started TimeTo(const std::string& dir, const char* marker, const char* word,
               const std::vector<std::string>& env, int ticks) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 2);
        close(fds[0]);
        if (chdir(dir.c_str()) != 0) _exit(126);
        std::string runtime = dir + "/runtime";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("KRX_PLATFORM", "headless", 1);
        setenv("KRX_MAXTICKS", std::to_string(ticks).c_str(), 1);
        for (const std::string& e : env) putenv(strdup(e.c_str()));
        std::string bin = std::string(KRX_BIN_DIR) + "/krx";
        execl(bin.c_str(), bin.c_str(), word, (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string seen;
    Started r;
    char buf[4096];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) {
        seen.append(buf, (size_t)n);
        if (r.seconds < 0 && seen.find(marker) != std::string::npos)
            r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    close(fds[0]);
    int status = 0;
    struct rusage use {};
    wait4(pid, &status, 0, &use);
    r.peakKb = use.ru_maxrss;
    r.cpuSeconds = (double)use.ru_utime.tv_sec + (double)use.ru_stime.tv_sec +
                   ((double)use.ru_utime.tv_usec + (double)use.ru_stime.tv_usec) / 1e6;
    return r;
}

void BM_StartupToMainScreen(benchmark::State& state) {
    std::string dir = DataCopy();
    if (dir.empty()) {
        state.SkipWithError("no copy of the data set");
        return;
    }
    for (auto _ : state) {
        const Started s = TimeTo(dir, "loading: closed", nullptr, {}, 1);
        if (s.seconds < 0) {
            state.SkipWithError("krx did not reach its main screen");
            return;
        }
        state.SetIterationTime(s.seconds);
    }
}
BENCHMARK(BM_StartupToMainScreen)->UseManualTime()->Unit(benchmark::kMillisecond);

// Argument 0: SOFTWARE; 1: the default card library; 2: the same with no
// OpenGL driver to be found; 3: the software card library; 4: the default
// card library with a GPU's device node (a plain file named as a render
// node is enough: the library goes by the name), started again after a
// start that kept the probe's answer; 5: the same at its first start, the
// kept answer removed before each run. Reports the peak memory
// of the last run as peak_MB, and the runs' mean CPU time (user and system,
// a child the program waited for included; to the run's end, 100 ticks) as
// cpu_ms.
void BM_StartToFirstFlightFrame(benchmark::State& state) {
    std::string dir = DataCopy();
    if (dir.empty()) {
        state.SkipWithError("no copy of the data set");
        return;
    }
    const int64_t kind = state.range(0);
    std::vector<std::string> env = {"KRX_LAUNCH=single"};
    if (kind == 2) env.push_back("__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json");
    if (kind == 3) {
        // The software card library under the default card's name.
        const std::string cards = dir + "/softcard";
        mkdir(cards.c_str(), 0700);
        unlink((cards + "/libhw_pexl.so").c_str());
        if (symlink(KRX_BIN_DIR "/libhw_soft.so", (cards + "/libhw_pexl.so").c_str()) != 0) {
            state.SkipWithError("no link to the software card library");
            return;
        }
        env.push_back("KRX_HW3D_DIR=" + cards);
    }
    if (kind >= 4) {
        const std::string nodes = dir + "/devnode";
        mkdir(nodes.c_str(), 0700);
        mkdir((nodes + "/dri").c_str(), 0700);
        FILE* node = fopen((nodes + "/dri/renderD128").c_str(), "w");
        if (!node) {
            state.SkipWithError("no device folder");
            return;
        }
        fclose(node);
        env.push_back("KRX_HW3D_DEVDIR=" + nodes);
    }
    const std::string kept = dir + "/GPULOOK.DAT";
    unlink(kept.c_str());
    // The camera is placed as the first flight frame is drawn.
    const char* const marker = " camera mode=";
    if (kind == 4 && (TimeTo(dir, marker, nullptr, env, 30).seconds < 0 || access(kept.c_str(), R_OK) != 0)) {
        state.SkipWithError("no answer kept by a first start");
        return;
    }
    long peak = 0;
    double cpu = 0;
    for (auto _ : state) {
        if (kind == 5) unlink(kept.c_str());
        const Started s = TimeTo(dir, marker, kind == 0 ? "SOFTWARE" : nullptr, env, 100);
        if (s.seconds < 0) {
            state.SkipWithError("krx drew no flight frame");
            return;
        }
        state.SetIterationTime(s.seconds);
        peak = s.peakKb;
        cpu += s.cpuSeconds;
    }
    state.counters["peak_MB"] = (double)peak / 1024.0;
    state.counters["cpu_ms"] = benchmark::Counter(cpu * 1000.0, benchmark::Counter::kAvgIterations);
    const char* const labels[] = {"SOFTWARE", "default card", "card, no OpenGL driver", "software card",
                                  "default card, GPU node", "default card, GPU node, first start"};
    state.SetLabel(labels[kind]);
}
BENCHMARK(BM_StartToFirstFlightFrame)->DenseRange(0, 5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
