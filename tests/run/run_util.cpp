/*
 * Launches the krx program as a child process in a copied data folder and inspects what it leaves
 * behind: its log, its dumped frames and its audio dump. run_Program is the base launcher; run_Krx
 * adds the tick limit, log and script settings on top of it, and run_SingleFlight and
 * run_DumpedFlight add the launch and frame-dump settings on top of that. Scripts are plain text,
 * one "tick command" per line, and run_TypeLine, run_Say, run_Click and the other script builders
 * produce such lines. Host and joiner runs go on separate threads and keep in step only through
 * files: run_Await polls a peer's sim.log, and marker files are written that the peers' scripts
 * wait for. Every folder made by run_FreshDataDir is recorded in one shared list, and that list is
 * removed at exit when every test passed.
 */
#include "run_util.h"

#include "base/bmp.h"
#include "fixtures/dirs.h"
#include "fixtures/workdir.h"
#include "menu/brief.h"
#include "menu/newcamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <fstream>
#include <map>
#include <chrono>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <filesystem>
#include <vector>

// Relative program names are looked up under test_BinDir(). The child's stdout and stderr go to
// temporary files, which are read into r.out and r.err after the child ends. A chdir failure gives
// exit code 126 and an exec failure gives 127.
RunResult run_Program(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                      const std::vector<std::string>& env) {
    RunResult r;
    // mkstemp replaces the XXXXXX in these arrays in place, so the same arrays later name the
    // files that are read and unlinked.
    char outTmpl[] = "/tmp/krx_run_outXXXXXX";
    char errTmpl[] = "/tmp/krx_run_errXXXXXX";
    int outFd = mkstemp(outTmpl);
    int errFd = mkstemp(errTmpl);
    // Everything the child needs is made before the fork: a test may run
    // programs from two threads, and a child of a threaded process may only
    // make plain system calls until it starts the program.
    static std::atomic<int> serial{0};
    // A runtime folder of its own, so that runs in parallel do not take each
    // other for a running copy (a test may pass its own).
    const std::string runtime =
        "/tmp/krx_run_rt_" + std::to_string(getpid()) + "_" + std::to_string(serial.fetch_add(1));
    mkdir(runtime.c_str(), 0700);
    // The environment with the entries set here, then the test's, each
    // replacing an entry of the same name.
    std::vector<std::string> all;
    // Two entries have the same name when they agree up to and including the '='. For example,
    // "KRX_MAXTICKS=700" replaces an inherited "KRX_MAXTICKS=50", while an entry with no '=' must
    // match a whole entry.
    auto set = [&all](const std::string& entry) {
        const size_t eq = entry.find('=');
        const size_t n = eq == std::string::npos ? entry.size() : eq + 1;
        for (std::string& v : all)
            if (v.compare(0, n, entry, 0, n) == 0) {
                v = entry;
                return;
            }
        all.push_back(entry);
    };
    // The inherited environment goes in first, so every set() below replaces its entries rather
    // than adding duplicates.
    for (char** e = environ; *e; e++) all.push_back(*e);
    set("KRX_PLATFORM=headless");
    set("XDG_RUNTIME_DIR=" + runtime);
    // Launched flights are drawn in software unless the test asks for the
    // card: their pictures are checked in 8 and 16 bits.
    bool launched = false, card = false;
    std::string fileLimit;
    for (const auto& e : env) {
        // Only the test's own entries are looked at here, so a KRX_LAUNCH inherited from the
        // parent environment does not count as a launch.
        launched = launched || e.rfind("KRX_LAUNCH=", 0) == 0;
        card = card || e == kRunCard;
        // What follows the kRunFileLimit prefix is handed unchanged to the shell's ulimit -f.
        if (e.rfind(kRunFileLimit, 0) == 0) fileLimit = e.substr(strlen(kRunFileLimit));
    }
    // The test's entries come after the two fixed ones, so a test can replace either of them.
    for (const std::string& e : env) set(e);
    std::vector<char*> envp;
    // envp points into the strings held by `all`, so `all` must not change from here until the
    // execve.
    for (std::string& v : all) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::string bin = program[0] == '/' ? program : test_BinDir() + "/" + program;
    std::vector<std::string> words = {bin};
    words.insert(words.end(), args.begin(), args.end());
    // SOFTWARE is added only when the caller passed no arguments of its own.
    if (launched && !card && args.empty()) words.push_back("SOFTWARE");
    if (!fileLimit.empty()) {
        // The program runs under bash so that the file limit applies to it alone. "$0" is bin and
        // "$@" are the original words. Its stderr is merged into its stdout and piped through cat
        // onto stderr, so both streams end up in r.err. With pipefail, the exit status is the
        // program's, and a kill by a signal comes back as bash's 128-plus-signal status.
        words.insert(words.begin(), {"/bin/bash", "-c",
                                     "set -o pipefail; (ulimit -f " + fileLimit +
                                         "; exec \"$0\" \"$@\") 2>&1 | cat >&2"});
        // execve must now start the shell, and the program's own path becomes the shell's $0.
        bin = words[0];
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = fork();
    // In the child, only dup2, chdir, execve and _exit run, which keeps to the rule stated above
    // for children of threaded processes.
    if (pid == 0) {
        dup2(outFd, 1);
        dup2(errFd, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        execve(bin.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    // wait4 reports the resources used by this one child; on Linux, ru_maxrss is given in
    // kilobytes.
    wait4(pid, &status, 0, &usage);
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    r.cpuSeconds = (double)usage.ru_utime.tv_sec + (double)usage.ru_stime.tv_sec +
                   ((double)usage.ru_utime.tv_usec + (double)usage.ru_stime.tv_usec) / 1e6;
    r.peakKb = usage.ru_maxrss;
    // A child killed by a signal gets 128 plus the signal number, the same way a shell reports it.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The descriptors are closed first; the output is then read back through the template paths.
    close(outFd);
    close(errFd);
    // The runtime folder holds only the run's lock; it goes with the run.
    std::error_code gone;
    std::filesystem::remove_all(runtime, gone);
    r.out = run_ReadAll(outTmpl);
    r.err = run_ReadAll(errTmpl);
    unlink(outTmpl);
    unlink(errTmpl);
    return r;
}

namespace {
// The run folders of this test program; they go when it ends with every test
// passed (a failure leaves them for a look).
std::vector<std::string>& RunDirs() {
    // A function-local static, so the list exists before any test's first call to
    // run_FreshDataDir.
    static std::vector<std::string> dirs;
    return dirs;
}
void RemoveRunDirs() {
    // Folders are kept when any test failed or when KRX_KEEP_RUNS is set, whatever its value.
    if (!::testing::UnitTest::GetInstance()->Passed() || getenv("KRX_KEEP_RUNS")) return;
    for (const std::string& d : RunDirs()) {
        std::error_code failed;
        std::filesystem::remove_all(d, failed);
        // A folder that cannot be removed is only reported; the remaining folders are still tried.
        if (failed) fprintf(stderr, "could not remove %s: %s\n", d.c_str(), failed.message().c_str());
    }
}
}  // namespace

std::string run_DataDirName(const std::string& name) {
    // The process id keeps concurrent test programs apart, while the same name within one program
    // always maps to the same folder.
    return std::string("/tmp/krx_run_") + name + "_" + std::to_string(getpid());
}

std::string run_WaitFile(const std::string& path, const std::string& text) {
    // Tick 0 relative to the script's previous line: the run waits until `text` appears in `path`.
    return "0 wait file " + path + " " + text + "\n";
}

// Any earlier folder of the same name is deleted, and then the test data set is copied in through
// the shell. An empty string is returned when the copy or the frames folder fails, and *frames is
// then left empty.
std::string run_FreshDataDir(const std::string& name, std::string* frames) {
    if (frames) frames->clear();
    std::string dir = run_DataDirName(name);
    std::string cmd = "rm -rf '" + dir + "' && cp -r '" + test_DataDir() + "' '" + dir + "'";
    if (system(cmd.c_str()) != 0) return std::string();
    // The list is empty only before the first folder is recorded, so RemoveRunDirs is registered
    // exactly once per program.
    if (RunDirs().empty()) atexit(RemoveRunDirs);
    RunDirs().push_back(dir);
    if (frames) {
        const std::string dump = dir + "/frames";
        if (mkdir(dump.c_str(), 0755) != 0) return std::string();
        *frames = dump;
    }
    return dir;
}

// The entries are added in this order: the tick limit, the log, the script, then `extra`. Because
// run_Program's set() lets a later entry replace an earlier one of the same name, `extra` can
// override any of them.
RunResult run_Krx(const std::string& dir, const std::string& script, int ticks, std::string* log,
                  const std::vector<std::string>& extra) {
    std::vector<std::string> env = {"KRX_MAXTICKS=" + std::to_string(ticks)};
    // A log is asked of the run only when the caller wants one; it is read back from sim.log once
    // the run has ended.
    if (log) env.push_back("KRX_SIMLOG=" + dir + "/sim.log");
    // An empty script leaves KRX_SCRIPT unset, so nothing is written to script.txt.
    if (!script.empty()) {
        std::ofstream out(dir + "/script.txt", std::ios::binary);
        out << script;
        env.push_back("KRX_SCRIPT=" + dir + "/script.txt");
    }
    env.insert(env.end(), extra.begin(), extra.end());
    RunResult r = run_Program("krx", {}, dir, env);
    if (log) *log = run_ReadAll(dir + "/sim.log");
    return r;
}

RunResult run_SingleFlight(const std::string& dir, const std::string& script, int ticks, std::string* log,
                           const std::vector<std::string>& extra) {
    // Frames named by tick: a flight shows more than one frame in a tick
    // while its cursor is drawn on the screen.
    std::vector<std::string> env = {"KRX_LAUNCH=single", "KRX_FRAMEDUMP_TICKS=1"};
    env.insert(env.end(), extra.begin(), extra.end());
    std::string unread;
    return run_Krx(dir, script, ticks, log ? log : &unread, env);
}

// The log is returned only for a run that exited with 0. sim.log is deleted after reading, so only
// the frames and other files remain in the folder.
std::string run_FlightLog(const std::string& name, const std::string& script, int ticks) {
    const std::string dir = run_FreshDataDir(name);
    EXPECT_FALSE(dir.empty()) << name;
    if (dir.empty()) return "";
    std::string log;
    const RunResult r = run_SingleFlight(dir, script, ticks, &log);
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
    (void)remove((dir + "/sim.log").c_str());
    return r.exitCode == 0 ? log : "";
}

// The script with every line's tick moved on by `ticks`.
std::string run_Later(const std::string& script, int ticks) {
    std::string out;
    for (size_t at = 0; at < script.size();) {
        const size_t end = script.find('\n', at);
        const std::string line = script.substr(at, end - at);
        const size_t word = line.find(' ');
        out += std::to_string(atol(line.c_str()) + ticks) + line.substr(word) + "\n";
        at = end == std::string::npos ? script.size() : end + 1;
    }
    return out;
}

// Returns the frame folder's path, or "" after a recorded failure. A bits value of 0 leaves the
// data set's depth setting unchanged. Frames are dumped every `every` ticks.
std::string run_DumpedFlight(const std::string& name, const std::string& script, int ticks, int every, int bits,
                             std::string* log, const std::vector<std::string>& extra) {
    std::string dump;
    const std::string dir = run_FreshDataDir(name, &dump);
    EXPECT_FALSE(dir.empty()) << name;
    if (dir.empty()) return "";
    // run_SetSoftwareDepth first needs a short krx run to write KRX.INI; "no settings file" covers
    // both that run failing and the key being absent.
    if (bits != 0 && !run_SetSoftwareDepth(dir, bits)) {
        ADD_FAILURE() << name << ": no settings file for " << bits << " bits";
        return "";
    }
    std::vector<std::string> env = {"KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_EVERY=" + std::to_string(every)};
    env.insert(env.end(), extra.begin(), extra.end());
    const RunResult r = run_SingleFlight(dir, script, ticks, log, env);
    EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
    return r.exitCode == 0 ? dump : "";
}

namespace {

// Fresh data folders for the peers, with their settings and preparations;
// false when any fails.
bool PeersPrepare(const std::vector<RunPeer*>& peers) {
    // Every folder is made before any settings are changed or any prepare callback runs. A prepare
    // callback therefore works on a fresh copy with its settings already applied.
    for (RunPeer* peer : peers) {
        peer->dir = run_FreshDataDir(peer->name);
        if (peer->dir.empty()) return false;
    }
    for (RunPeer* peer : peers)
        if ((!peer->settings.empty() && !run_SetSettings(peer->dir, peer->settings)) ||
            (peer->prepare && !peer->prepare(peer->dir)))
            return false;
    return true;
}

// One peer's run, paced by the wall clock.
void PeerRun(RunPeer& peer) {
    // KRX_REALTIME comes first, so a peer's own env entries may replace it.
    std::vector<std::string> env = {"KRX_REALTIME=1"};
    env.insert(env.end(), peer.env.begin(), peer.env.end());
    peer.result = run_Krx(peer.dir, peer.script, peer.ticks, &peer.log, env);
}

}  // namespace

// The host runs on its own thread and the joiner on this one. The result is false only when
// preparation fails; each run's outcome is stored in that peer's result, log and dir.
bool run_HostAndJoin(RunPeer& host, RunPeer& joiner) {
    if (!PeersPrepare({&host, &joiner})) return false;
    std::atomic<bool> hostEnded{false};
    // hostEnded lets the wait below give up if the host exits before its server starts.
    std::thread hostRun([&] {
        PeerRun(host);
        hostEnded = true;
    });
    // A joiner launched straight into a join searches for 20 seconds of his
    // clock: he starts once the host's server runs (a loaded machine can take
    // longer than that to start it).
    const bool launchedHost = std::any_of(host.env.begin(), host.env.end(), [](const std::string& e) {
        return e.rfind("KRX_LAUNCH=dedicated:", 0) == 0 || e.rfind("KRX_LAUNCH=host:", 0) == 0;
    });
    const bool launchedJoin = std::any_of(joiner.env.begin(), joiner.env.end(),
                                          [](const std::string& e) { return e.rfind("KRX_LAUNCH=join:", 0) == 0; });
    // When the wait runs out, after four minutes or because the host ended, the joiner is started
    // anyway.
    if (launchedHost && launchedJoin) run_Await(host.dir + "/sim.log", " server start ", "", &hostEnded);
    PeerRun(joiner);
    // The host's script may stay on until now (kRunAfterTheJoiner).
    std::ofstream(host.dir + "/joiner.end") << "the joiner's run ended\n";
    hostRun.join();
    return true;
}

// Unlike run_HostAndJoin, every joiner here waits for the host's server to start. Each joiner
// after the first also waits until the slot before its own is active: with firstSlot 0, joiner 1
// waits for " slot active 0\n".
bool run_HostAndJoiners(RunPeer& host, const std::vector<RunPeer*>& joiners, int firstSlot) {
    std::vector<RunPeer*> all = {&host};
    all.insert(all.end(), joiners.begin(), joiners.end());
    if (!PeersPrepare(all)) return false;
    std::atomic<bool> hostEnded{false};
    std::thread hostRun([&] {
        PeerRun(host);
        hostEnded = true;
    });
    const std::string hostLog = host.dir + "/sim.log";
    run_Await(hostLog, " server start ", "", &hostEnded);
    std::vector<std::thread> runs;
    for (size_t i = 0; i < joiners.size(); i++) {
        if (i > 0) run_Await(hostLog, " slot active " + std::to_string(firstSlot + (int)i - 1) + "\n", "", &hostEnded);
        // i is captured by value, since the loop variable changes while the threads are still
        // running.
        runs.emplace_back([&, i] {
            PeerRun(*joiners[i]);
            // Each joiner writes its own marker file, joiner0.end, joiner1.end and so on, for the
            // host's script to wait on.
            std::ofstream(host.dir + "/joiner" + std::to_string(i) + ".end") << "ended\n";
        });
    }
    for (std::thread& t : runs) t.join();
    hostRun.join();
    return true;
}

// Reads back krx's stderr report of a finished wait, "krx: waited for <what> … until tick N", and
// returns N, or -1 when there is no such report. The 12 is the length of " until tick ".
long run_WaitEnd(const std::string& err, const std::string& what) {
    const std::string line = "krx: waited for " + what;
    const size_t at = err.find(line);
    if (at == std::string::npos) return -1;
    const size_t tick = err.find(" until tick ", at);
    return tick == std::string::npos ? -1 : atol(err.c_str() + tick + 12);
}

// Each character becomes three script lines, all at the same tick. Example: "a " at tick 5 gives
// "5 keydown A", "5 char 97", "5 keyup A", then "5 keydown SPACE", "5 char 32", "5 keyup SPACE".
std::string run_TypeLine(int tick, const std::string& text) {
    std::string out;
    for (char c : text) {
        std::string key = c == ' ' ? "SPACE" : std::string(1, (char)toupper((unsigned char)c));
        out += std::to_string(tick) + " keydown " + key + "\n" + std::to_string(tick) + " char " +
               std::to_string((int)(unsigned char)c) + "\n" + std::to_string(tick) + " keyup " + key + "\n";
    }
    return out;
}

// Example with tick 10: T at 10, the text at 12, and Return with char 13 at 14.
std::string run_Say(int tick, const std::string& text) {
    const std::string t = std::to_string(tick + 4);
    return std::to_string(tick) + " key T\n" + run_TypeLine(tick + 2, text) + t + " keydown RETURN\n" + t +
           " char 13\n" + t + " keyup RETURN\n";
}

bool run_SetSoftwareDepth(const std::string& dir, int bits) {
    return run_SetSettings(dir, {"BITDEPTH_SOFTWARE " + std::to_string(bits)});
}

// A two-tick run makes krx write KRX.INI. Each line's key is its text up to and including the
// first space, and that key must begin a line of the file. The rest of that line, up to CR, LF or
// the end of the file, is replaced by the whole given line. The result is false when the run
// fails, the file is empty, or a key is not found.
bool run_SetSettings(const std::string& dir, const std::vector<std::string>& lines) {
    RunResult first = run_Program("krx", {}, dir, {"KRX_MAXTICKS=2"});
    std::string ini = run_ReadAll(dir + "/KRX.INI");
    if (first.exitCode != 0 || ini.empty()) return false;
    for (const std::string& line : lines) {
        const std::string key = line.substr(0, line.find(' ') + 1);
        // The key is matched either at the very start of the file or just after a newline, so
        // "HOST_GAME_TYPE " cannot match inside a longer key.
        size_t at = ini.compare(0, key.size(), key) == 0 ? 0 : ini.find("\n" + key);
        if (at == std::string::npos) return false;
        if (ini[at] == '\n') at++;
        ini.replace(at, ini.find_first_of("\r\n", at) - at, line);
    }
    std::ofstream out(dir + "/KRX.INI", std::ios::binary);
    out << ini;
    return (bool)out;
}

// The whole file is reread every 50 ms for up to four minutes. `text` must occur at or after the
// first occurrence of `after`, and a set stop flag ends the wait early with false.
bool run_Await(const std::string& file, const std::string& text, const std::string& after,
               const std::atomic<bool>* stop) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    while (std::chrono::steady_clock::now() < end && !(stop && *stop)) {
        const std::string log = run_ReadAll(file);
        const size_t from = after.empty() ? 0 : log.find(after);
        if (from != std::string::npos && log.find(text, from) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The whole file is returned as bytes, and a file that cannot be opened gives an empty string.
std::string run_ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Log lines begin with their tick, so this returns the number that starts the line holding the
// first match, or -1 when there is no match.
long run_LogTick(const std::string& log, const std::string& what) {
    size_t at = log.find(what);
    if (at == std::string::npos) return -1;
    size_t line = log.rfind('\n', at);
    line = line == std::string::npos ? 0 : line + 1;
    return strtol(log.c_str() + line, nullptr, 10);
}

// Lines are skipped while their leading number is below `tick`; a line with no leading number
// reads as 0. The result starts at the first line at or after `tick`.
std::string run_LogFrom(const std::string& log, long tick) {
    size_t from = 0;
    while (from < log.size() && strtol(log.c_str() + from, nullptr, 10) < tick) {
        from = log.find('\n', from);
        from = from == std::string::npos ? log.size() : from + 1;
    }
    return log.substr(from);
}

// Only " client text <who> " lines are counted, and only those whose text ends with one of the
// listed phrases. The size check keeps a line that is nothing but the phrase from counting.
int run_CrashLines(const std::string& log, const std::string& who) {
    int n = 0;
    const std::string text = " client text " + who + " ";
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) {
        const std::string line = log.substr(at, log.find('\n', at) - at);
        for (const char* end : {" crashed.", " flew into the ground.", " made a very hard landing.", " forgot to pull up.",
                                " found the ground.", " is a smoking hole.", " lost control.", " went down on his own."})
            if (line.size() > strlen(end) && line.compare(line.size() - strlen(end), std::string::npos, end) == 0) n++;
    }
    return n;
}

_EIMAGE2* run_LoadFrame(const std::string& dump, long tick) {
    char name[32];
    // Example: tick 200 gives the name "/frame00200.bmp".
    snprintf(name, sizeof name, "/frame%05ld.bmp", tick);
    return img_LoadBmp((dump + name).c_str());
}

// The record is all zeros apart from these fields. The callsign's six bytes include its
// terminating NUL.
void run_PilotWrite(const std::string& dir, int campaign, int mission) {
    std::vector<uint8_t> pilot(MNU_PILOT_SIZE, 0);
    pilot[MNU_PILOT_SLOT] = 1;
    memcpy(&pilot[MNU_PILOT_CALLSIGN], "Goose", 6);
    pilot[MNU_PILOT_CAMPAIGN] = (uint8_t)campaign;
    pilot[MNU_PILOT_MISSION] = (uint8_t)mission;
    test_WriteFile(dir + "/FSLOT01.sav", pilot);
}

// Binding to port 0 makes the system pick a free UDP port on loopback. The socket is then closed,
// so the port is only known to have been free at that moment. The result is "0" on failure.
std::string run_FreePort(void) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return "0";
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    const bool ok = bind(fd, (const sockaddr*)&a, sizeof a) == 0 && getsockname(fd, (sockaddr*)&a, &size) == 0;
    close(fd);
    return ok ? std::to_string(ntohs(a.sin_port)) : "0";
}

// The first row of the menu, y 66 to 78, has white ink. The second row, y 78 to 90, has none and
// is drawn in grey.
void run_ExpectWingMenuAtTheStart(const _EIMAGE2* menu) {
    ASSERT_NE(menu, nullptr);
    const auto white = [](RunRgb c) { return c.r > 200 && c.g > 200 && c.b > 200; };
    EXPECT_GT(run_Count(menu, 30, 66, 200, 78, white), 20);
    EXPECT_EQ(run_Count(menu, 30, 78, 200, 90, white), 0);
    // The orders that cannot be given are grey.
    const auto grey = [](RunRgb c) {
        return c.r > 100 && c.r < 160 && std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16;
    };
    EXPECT_GT(run_Count(menu, 30, 78, 200, 90, grey), 100);
}

// The exclusive lock is held for the object's lifetime, and closing the descriptor in the
// destructor releases it. O_CLOEXEC keeps launched krx children from inheriting the descriptor.
RunGamePortLock::RunGamePortLock() {
    fd = open("/tmp/krx-test-game-port.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd >= 0) flock(fd, LOCK_EX);
}

RunGamePortLock::~RunGamePortLock() {
    if (fd >= 0) close(fd);
}

// Searches backward for the newest frame: with tick 100 and back 30, it tries frames 100 down to
// 70.
_EIMAGE2* run_LoadFrameBefore(const std::string& dump, long tick, long back) {
    for (long t = tick; t >= 0 && t >= tick - back; t--)
        if (_EIMAGE2* img = run_LoadFrame(dump, t)) return img;
    return nullptr;
}

// Rows hold three bytes per pixel, in blue, green, red order; the result is packed as 0xRRGGBB.
uint32_t run_PixelAt(const _EIMAGE2* img, int32_t x, int32_t y) {
    const uint8_t* p = img->rows[y] + x * 3;
    return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
}

RunRgb run_Rgb(const _EIMAGE2* img, int32_t x, int32_t y) {
    const uint32_t p = run_PixelAt(img, x, y);
    return {(int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF), (int)(p & 0xFF)};
}

// The bytes come out row by row, red, green, blue per pixel, in the same layout bmp_Write24 is
// given below.
std::vector<uint8_t> run_RectRgb(const _EIMAGE2* img, int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<uint8_t> rgb;
    rgb.reserve((size_t)w * h * 3);
    for (int32_t j = y; j < y + h; j++)
        for (int32_t i = x; i < x + w; i++) {
            const RunRgb c = run_Rgb(img, i, j);
            rgb.insert(rgb.end(), {(uint8_t)c.r, (uint8_t)c.g, (uint8_t)c.b});
        }
    return rgb;
}

// With KRX_GOLDEN_UPDATE=1 the crop is stored as the new reference. Otherwise a pixel is counted
// as stray when any channel is more than 8 away from the stored picture's. At most one pixel in 50
// may be stray, so a 100×20 crop allows 40.
void run_StoredCrop(const std::string& dump, long tick, int32_t x, int32_t y, int32_t w, int32_t h, const char* folder,
                    const char* name) {
    _EIMAGE2* img = run_LoadFrame(dump, tick);
    ASSERT_NE(img, nullptr) << name;
    const std::vector<uint8_t> got = run_RectRgb(img, x, y, w, h);
    img_Free(img);
    ASSERT_EQ(got.size(), (size_t)w * h * 3) << name;
    const std::string path = test_FixtureDir() + "/" + folder + "/" + name;
    const char* update = getenv("KRX_GOLDEN_UPDATE");
    if (update && update[0] == '1') {
        std::filesystem::create_directories(test_FixtureDir() + "/" + folder);
        ASSERT_EQ(bmp_Write24(path.c_str(), w, h, got.data()), 0) << path;
        return;
    }
    _EIMAGE2* want = img_LoadBmp(path.c_str());
    ASSERT_NE(want, nullptr) << path;
    ASSERT_EQ(want->width, w) << path;
    ASSERT_EQ(want->height, h) << path;
    int32_t stray = 0;
    for (int32_t row = 0; row < h; row++)
        for (int32_t col = 0; col < w; col++) {
            const RunRgb q = run_Rgb(want, col, row);
            const uint8_t* p = &got[((size_t)row * w + col) * 3];
            stray += std::abs(p[0] - q.r) > 8 || std::abs(p[1] - q.g) > 8 || std::abs(p[2] - q.b) > 8;
        }
    img_Free(want);
    EXPECT_LE(stray * 50, w * h) << name << " strays from its stored picture in " << stray << " pixels";
    // On failure the crop is written under `name` in the current folder, so it can be compared
    // with the stored picture.
    if (stray * 50 > w * h) bmp_Write24(name, w, h, got.data());
}

// The reference ground colour is sampled at (100, 400). A pixel in the middle box counts when its
// channel differences from that colour add up to more than 60.
int32_t run_AircraftPixels(const _EIMAGE2* follow) {
    const RunRgb ground = run_Rgb(follow, 100, 400);
    return run_Count(follow, 290, 230, 350, 300, [ground](RunRgb c) {
        return std::abs(c.r - ground.r) + std::abs(c.g - ground.g) + std::abs(c.b - ground.b) > 60;
    });
}

// Returns -1 when the file cannot be loaded, which is distinct from a count of 0.
int32_t run_CountInFile(const std::string& file, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                        bool (*test)(RunRgb)) {
    _EIMAGE2* img = img_LoadBmp(file.c_str());
    if (!img) return -1;
    const int32_t n = run_Count(img, x0, y0, x1, y1, test);
    img_Free(img);
    return n;
}

int32_t run_CountInFrame(const std::string& dump, long tick, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                         bool (*test)(RunRgb)) {
    char name[32];
    snprintf(name, sizeof name, "/frame%05ld.bmp", tick);
    return run_CountInFile(dump + name, x0, y0, x1, y1, test);
}

// The mouse moves at `tick`, the button goes down 10 ticks later and comes up 4 ticks after that.
std::string run_Click(int tick, int x, int y) {
    char at[32];
    snprintf(at, sizeof at, " %d %d\n", x, y);
    return std::to_string(tick) + " mouse" + at + std::to_string(tick + 10) + " lbutton down" + at +
           std::to_string(tick + 14) + " lbutton up" + at;
}

// Two ticks per character, with each key released one tick after it is pressed. Example: "ab" at
// 340 gives A down at 340 and up at 341, then B down at 342 and up at 343.
std::string run_TypeSlowly(int tick, const std::string& text) {
    std::string out;
    for (char c : text) {
        const std::string key = c == ' ' ? "SPACE" : std::string(1, (char)toupper((unsigned char)c));
        out += std::to_string(tick) + " keydown " + key + "\n" + std::to_string(tick) + " char " +
               std::to_string((int)(unsigned char)c) + "\n" + std::to_string(tick + 1) + " keyup " + key + "\n";
        tick += 2;
    }
    return out;
}

std::string run_MenuRoadToFlight(void) {
    return std::string(kRunToBriefing) +
           // The briefing's Loadout button, then a store on the third station.
           run_Click(500, 110, 400) + run_Click(620, 248, 318) +
           // Accept the loadout, then Fly from the briefing.
           "800 key RETURN\n" + std::to_string(kRunMenuFlyTick) + " key RETURN\n";
}

// The name is typed from tick 340 on, at two ticks per character; the two Returns at 380 and 420
// assume it is typed by then.
std::string run_CampaignRoadToFlight(const std::string& name) {
    return run_Click(150, 320, 186) + run_Click(300, 120, 64) + run_TypeSlowly(340, name) +
           "380 key RETURN\n420 key RETURN\n" + std::to_string(kRunCampaignFlyTick) + " key RETURN\n";
}

// Escape at `tick`, then Y at tick+10 with its key released one tick later, then 2 at tick+100.
std::string run_LeaveFlight(int tick) {
    const std::string t = std::to_string(tick), y = std::to_string(tick + 10), up = std::to_string(tick + 11),
                      two = std::to_string(tick + 100);
    return t + " key ESCAPE\n" + y + " keydown Y\n" + y + " char Y\n" + up + " keyup Y\n" + two + " key 2\n" + two +
           " char 2\n";
}

RunFlightPicture run_FlightPicture(const _EIMAGE2* cockpit) {
    RunFlightPicture p{};
    // With no picture, every count stays 0.
    if (!cockpit) return p;
    p.sky = run_Count(cockpit, 100, 40, 540, 150, run_Blue);
    // The HUD's bright green over the world.
    p.hud = run_Count(cockpit, 200, 240, 440, 330, [](RunRgb c) { return c.g > 200 && c.r < 120 && c.b < 120; });
    // A page's lines are lighter than the screens' dark green ground.
    auto page = [](RunRgb c) { return run_Green(c) && c.g > 80; };
    p.leftMfd = run_Count(cockpit, 60, 362, 182, 454, page);
    p.rightMfd = run_Count(cockpit, 458, 362, 580, 454, page);
    // The ball's middle: sky or ground there, never the black of a ball drawn
    // without its shade tables.
    p.ball = run_Count(cockpit, 300, 400, 340, 440, [](RunRgb c) { return !run_Dark(c); });
    return p;
}

namespace {

// The least-squares slope of the points, 0 when too few.
struct SlopeFit {
    // Running sums for a least-squares line: the slope is (n·Σxy − Σx·Σy) / (n·Σxx − (Σx)²).
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    void add(double x, double y) { n++, sx += x, sy += y, sxx += x * x, sxy += x * y; }
    double slope() const {
        const double d = n * sxx - sx * sx;
        // Fewer than 11 points, or x values that are all equal (d of 0), give a slope of 0.
        return n > 10 && d > 0 ? (n * sxy - sx * sy) / d : 0.0;
    }
};

}  // namespace

std::vector<uint8_t> run_MfdPageRgb(const _EIMAGE2* img) {
    return run_RectRgb(img, 74, 52, kRunMfdPageWidth, kRunMfdPageHeight);
}

int32_t run_BallSky(const _EIMAGE2* f) { return run_Count(f, 290, 392, 350, 448, run_Blue); }

double run_BallBarSlope(const _EIMAGE2* f) {
    // The bars one by one (8-connected white pixels): a line through two
    // parallel bars side by side would slope less than either.
    constexpr int32_t x0 = 290, y0 = 392, w = 60, h = 56;
    // A pixel counts as white when all three of its channels are at least 160.
    std::vector<int8_t> white((size_t)w * h);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++) {
            const RunRgb c = run_Rgb(f, x0 + x, y0 + y);
            white[(size_t)y * w + x] = c.r >= 160 && c.g >= 160 && c.b >= 160;
        }
    SlopeFit best;
    // A flood fill from each white pixel not yet visited. Visited pixels are cleared, so each
    // pixel belongs to exactly one bar, and the bar with the most pixels gives the slope.
    for (int32_t start = 0; start < w * h; start++) {
        if (!white[start]) continue;
        SlopeFit bar;
        std::vector<int32_t> todo = {start};
        white[start] = 0;
        while (!todo.empty()) {
            const int32_t at = todo.back();
            todo.pop_back();
            const int32_t x = at % w, y = at / w;
            bar.add(x, y);
            for (int32_t dy = -1; dy <= 1; dy++)
                for (int32_t dx = -1; dx <= 1; dx++) {
                    const int32_t nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h || !white[(size_t)ny * w + nx]) continue;
                    white[(size_t)ny * w + nx] = 0;
                    todo.push_back(ny * w + nx);
                }
        }
        if (bar.n > best.n) best = bar;
    }
    return best.slope();
}

// In each column, the topmost pixel of ground colour (red above blue by more than 20, and green
// above blue) marks the horizon. Columns without such a pixel add no point.
double run_BallHorizonSlope(const _EIMAGE2* f) {
    SlopeFit fit;
    for (int32_t x = 296; x < 344; x++)
        for (int32_t y = 392; y < 448; y++) {
            const RunRgb c = run_Rgb(f, x, y);
            if (!(c.r > c.b + 20 && c.g > c.b)) continue;
            fit.add(x, y);
            break;
        }
    return fit.slope();
}

// r holds {x, y, width, height}, and the result is the number of pixels in that rectangle that
// differ at all.
int32_t run_Differ(const _EIMAGE2* a, const _EIMAGE2* b, const int32_t* r) {
    int32_t n = 0;
    for (int32_t y = r[1]; y < r[1] + r[3]; y++)
        for (int32_t x = r[0]; x < r[0] + r[2]; x++) n += run_PixelAt(a, x, y) != run_PixelAt(b, x, y);
    return n;
}

// The straight-line distance between two colours in RGB space, rounded.
int32_t run_Apart(RunRgb a, RunRgb b) {
    const int32_t dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return (int32_t)std::lround(std::sqrt((double)(dr * dr + dg * dg + db * db)));
}

// The sRGB relative-luminance contrast ratio, ranging from 1 to 21. Black against white gives (1 +
// 0.05) / (0 + 0.05) = 21.
double run_ContrastRatio(RunRgb a, RunRgb b) {
    auto luminance = [](RunRgb c) {
        auto lin = [](int32_t v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The background is the most common colour in the box, and ink is any colour at least 80 away from
// it. The ratio compares the most common ink colour with the background, and is 0 when there is no
// ink.
double run_TextContrast(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* inkPixels) {
    const RunRgb back = run_Commonest(img, x0, y0, x1, y1, [](RunRgb) { return true; });
    auto ink = [&](RunRgb c) { return run_Apart(c, back) >= 80; };
    const int32_t n = run_Count(img, x0, y0, x1, y1, ink);
    if (inkPixels) *inkPixels = n;
    return n ? run_ContrastRatio(run_Commonest(img, x0, y0, x1, y1, ink), back) : 0.0;
}

void run_ExpectSessionListed(const std::string& err, const std::string& dump) {
    const long found = run_WaitEnd(err, "log \"menu sessions 1\"");
    ASSERT_GT(found, 0) << err;
    // The picture used is the newest frame at most 9 ticks after the wait for the listed session
    // ended.
    _EIMAGE2* listed = run_LoadFrameBefore(dump, found + 9);
    ASSERT_NE(listed, nullptr);
    int32_t ink = 0;
    EXPECT_GE(run_TextContrast(listed, 14, 68, 210, 92, &ink), 4.5);
    EXPECT_GT(ink, 80);
    img_Free(listed);
}

// std::map iterates in ascending order and the comparison is strict, so a tie goes to the lower
// packed colour. When no pixel passes the test, the result is black.
RunRgb run_Commonest(const _EIMAGE2* img, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                     const std::function<bool(RunRgb)>& test) {
    std::map<uint32_t, int32_t> seen;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            const RunRgb c = run_Rgb(img, x, y);
            if (test(c)) seen[(uint32_t)c.r << 16 | (uint32_t)c.g << 8 | (uint32_t)c.b]++;
        }
    uint32_t best = 0;
    int32_t most = 0;
    for (const auto& [rgb, n] : seen)
        if (n > most) best = rgb, most = n;
    return {(int32_t)(best >> 16), (int32_t)(best >> 8 & 255), (int32_t)(best & 255)};
}

// The distance between the most common HUD green and the most common sky blue in the upper middle
// of the screen.
int32_t run_HudContrast(const _EIMAGE2* img) {
    const auto hud = [](RunRgb c) { return c.g >= 200 && c.r < 120 && c.b < 120; };
    const RunRgb ink = run_Commonest(img, 180, 120, 460, 240, hud);
    const RunRgb sky = run_Commonest(img, 180, 120, 460, 240, run_Blue);
    return run_Apart(ink, sky);
}

int32_t run_PageContrast(const _EIMAGE2* img) {
    const RunRgb screen = run_Commonest(img, 80, 60, 560, 420, [](RunRgb) { return true; });
    // Ink here is any colour more than 24 away from the screen's most common colour.
    const RunRgb ink = run_Commonest(img, 80, 60, 560, 420, [&](RunRgb c) { return run_Apart(c, screen) > 24; });
    return run_Apart(ink, screen);
}

int32_t run_PodCrossContrast(const _EIMAGE2* img) {
    // The picture is all greens; the cross-hair is not.
    const auto green = [](RunRgb c) { return c.g > c.r + 16 && c.g > c.b + 16; };
    const RunRgb picture = run_Commonest(img, 270, 190, 370, 290, [&](RunRgb c) { return green(c) || run_Dark(c); });
    const RunRgb cross = run_Commonest(img, 270, 190, 370, 290, [&](RunRgb c) { return !green(c) && !run_Dark(c); });
    return run_Apart(cross, picture);
}

namespace {

// The samples of a KRX_AUDIODUMP file between two ticks, left and right
// interleaved; false when the file is short or not a 22050 Hz 16-bit stereo
// dump.
bool WavWindow(const std::string& wavFile, long fromTick, long toTick, std::vector<double>* out) {
    // The header is checked for two channels (offset 22), 22050 Hz (offset 24) and 16 bits (offset
    // 34), and the sample data is taken to begin at byte 44. Samples are read as signed 16-bit
    // little-endian values.
    const std::string wav = run_ReadAll(wavFile);
    auto u16 = [&wav](size_t at) { return (uint32_t)(uint8_t)wav[at] | (uint32_t)(uint8_t)wav[at + 1] << 8; };
    auto u32 = [&u16](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || u16(22) != 2 || u32(24) != 22050 || u16(34) != 16)
        return false;
    // 22050 frames a second of four bytes each; a tick is 1/40 s.
    const uint64_t from = 44 + (uint64_t)fromTick * 22050 / 40 * 4, to = 44 + (uint64_t)toTick * 22050 / 40 * 4;
    if (fromTick < 0 || to <= from || to > wav.size()) return false;
    for (uint64_t i = from; i + 1 < to; i += 2) out->push_back((int16_t)u16(i));
    return true;
}

// Both channels of the window mixed.
bool WavMixed(const std::string& wavFile, long fromTick, long toTick, std::vector<double>* out) {
    std::vector<double> x;
    if (!WavWindow(wavFile, fromTick, toTick, &x)) return false;
    // Each left and right pair is averaged into one mono sample.
    for (size_t i = 0; i + 1 < x.size(); i += 2) out->push_back((x[i] + x[i + 1]) / 2);
    return true;
}

}  // namespace

double run_WavRms(const std::string& wavFile, long fromTick, long toTick) {
    std::vector<double> x;
    if (!WavWindow(wavFile, fromTick, toTick, &x) || x.empty()) return -1;
    double sum = 0;
    for (double v : x) sum += v * v;
    return std::sqrt(sum / (double)x.size());
}

double run_WavLoudestTenth(const std::string& wavFile, long fromTick, long toTick) {
    double most = -1;
    // The RMS over every four-tick window, a tenth of a second, stepping one tick at a time; -1
    // when no window fits.
    for (long t = fromTick; t + 4 <= toTick; t++) most = std::max(most, run_WavRms(wavFile, t, t + 4));
    return most;
}

double run_WavTone(const std::string& wavFile, long fromTick, long toTick, double hz) {
    std::vector<double> x;
    if (!WavMixed(wavFile, fromTick, toTick, &x) || x.empty()) return -1;
    return run_Tone(x, hz);
}

double run_Tone(const std::vector<double>& x, double hz) {
    if (x.empty()) return 0;
    // Goertzel's filter on the one frequency.
    const double k = 2 * std::cos(2 * M_PI * hz / 22050);
    double s1 = 0, s2 = 0;
    for (double v : x) {
        const double s0 = v + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / (double)x.size();
}

namespace {

// The mixed window above `hz` (two Butterworth-like high-pass sections one
// after the other), the filters settled on the twentieth of a second
// before the window; false as WavWindow.
bool WavAbove(const std::string& wavFile, long fromTick, long toTick, double hz, std::vector<double>* out) {
    std::vector<double> x;
    // Up to two ticks before the window are fed through the filters first, and fewer when the
    // window starts at tick 0 or 1.
    const long settle = fromTick >= 2 ? 2 : fromTick;
    if (!WavMixed(wavFile, fromTick - settle, toTick, &x) || x.empty()) return false;
    // A high-pass biquad with Q of 1/√2. The same section is run twice over the samples, each pass
    // starting from zero state, for a steeper cut.
    const double w = 2 * M_PI * hz / 22050, c = std::cos(w), alpha = std::sin(w) / (2 * M_SQRT1_2), a0 = 1 + alpha;
    const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    for (int pass = 0; pass < 2; pass++) {
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : x) {
            const double y = b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = y;
            v = y;
        }
    }
    // The settling samples are dropped afterwards: two ticks are 2·22050/40 = 1102 samples.
    const size_t first = (size_t)(settle * 22050 / 40);
    if (x.size() <= first) return false;
    out->assign(x.begin() + (long)first, x.end());
    return true;
}

}  // namespace

double run_WavRmsAbove(const std::string& wavFile, long fromTick, long toTick, double hz) {
    std::vector<double> x;
    if (!WavAbove(wavFile, fromTick, toTick, hz, &x)) return -1;
    double sum = 0;
    for (double v : x) sum += v * v;
    return std::sqrt(sum / (double)x.size());
}

std::vector<double> run_WavRmsAboveByTick(const std::string& wavFile, long fromTick, long toTick, double hz) {
    std::vector<double> x, out;
    if (!WavAbove(wavFile, fromTick, toTick, hz, &x)) return out;
    for (long t = fromTick; t < toTick; t++) {
        // Each tick gets its own slice of the filtered samples, as the integer division gives:
        // tick offset 0 covers samples 0 to 551, and offset 1 covers 551 to 1102.
        const size_t a = (size_t)((t - fromTick) * 22050 / 40), b = (size_t)((t + 1 - fromTick) * 22050 / 40);
        double sum = 0;
        for (size_t i = a; i < b && i < x.size(); i++) sum += x[i] * x[i];
        out.push_back(b > a ? std::sqrt(sum / (double)(b - a)) : 0);
    }
    return out;
}

// The filtered signal is squared into power, and the power's Goertzel magnitude at `rate` is
// divided by its mean. A steady sound scores near 0, and a sound that pulses at `rate` scores
// higher.
double run_WavPulsing(const std::string& wavFile, long fromTick, long toTick, double hz, double rate) {
    std::vector<double> x;
    if (!WavAbove(wavFile, fromTick, toTick, hz, &x)) return -1;
    double mean = 0;
    for (double& v : x) mean += (v = v * v);
    mean /= (double)x.size();
    return mean > 0 ? 2 * run_Tone(x, rate) / mean : 0;
}

long run_WavClipped(const std::string& wavFile, long fromTick, long toTick) {
    std::vector<double> x;
    if (!WavWindow(wavFile, fromTick, toTick, &x)) return -1;
    // Counts the samples of either channel that reach full scale.
    return (long)std::count_if(x.begin(), x.end(), [](double v) { return std::fabs(v) >= 32767; });
}

double run_WavHiss(const std::string& wavFile, long fromTick, long toTick) {
    std::vector<double> x;
    // The RMS of the change from one mixed sample to the next, which weighs high frequencies far
    // above low ones; -1 for fewer than two samples.
    if (!WavMixed(wavFile, fromTick, toTick, &x) || x.size() < 2) return -1;
    double sum = 0;
    for (size_t i = 1; i < x.size(); i++) sum += (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
    return std::sqrt(sum / (double)(x.size() - 1));
}
