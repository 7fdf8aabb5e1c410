// Whole launched flights (headless, KRX_LAUNCH=single, the sample data set)
// drawn on the default card library and by the software renderer
// (SOFTWARE), in turn: the CPU time of each run (user and system, from the
// finished process) and, pair by pair, the card's over the software
// renderer's. Five flights: parked on the runway for 1,800 ticks; a climb
// out at full power through the cloud deck (about 24,600 feet) to 40,000
// feet (3,480 ticks); the duel flown by the recorded stick of
// tests/fixtures/run/gun_duel.txt (2,305 ticks, into and out of the deck);
// a pan, parked with Ctrl+Left held so that the view turns all round and
// round (1,800 ticks); and a taxi, down the runway at the landing throttle
// and then off it on the afterburner (1,800 ticks). The last two are views
// that move from frame to frame, where nothing drawn stays the same.
// Where the machine has no GPU the default library draws with its software
// card, which is what these pairs weigh against the software renderer.
//
// Each benchmark runs five pairs (which of the two runs first alternating)
// and reports the medians: card_s and software_s, the CPU seconds of each,
// and ratio, the median of the pairs' ratios. Pin it to one core for
// figures that mean something (taskset -c N build/bench_flight_bench).
// BM_SoftwareFlight flies the same flights drawn by the software renderer
// alone, in the cockpit view they start in (the 3D cockpit with its panels,
// the MFD pages over it and the HUD), five times, and reports the median CPU
// seconds: the cockpit's share of a software frame that the frame benchmark's
// scene, which has no cockpit, leaves out. Two trees are weighed against each
// other by running their benchmarks in turn on one core.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "data_copy.h"

namespace {

std::string DataCopy(void) { return bench_DataCopy("flight"); }

// The climb: full power and the roll, the stick back for the rotation, gear
// up, a little back stick from tick 1100 to 1400 (a steeper climb), then
// the stick let go: the aircraft climbs on through the deck and passes
// 40,000 feet at about tick 3,470.
constexpr const char* kClimb =
    "0 joydevice Stick axes=4\n100 key BACK\n560 keydown DOWN\n640 keyup DOWN\n700 key G\n"
    "1100 joyaxis 0 x 32768\n1100 joyaxis 0 y 37400\n1100 joyaxis 0 rz 32768\n1400 joyaxis 0 y 32768\n";

// The recorded duel, its ticks moved on by the 16 the launch takes (as its
// run test moves them), comments left out.
std::string DuelScript(void) {
    std::ifstream in(KRX_SOURCE_DIR "/tests/fixtures/run/gun_duel.txt");
    std::string out, line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t word = line.find(' ');
        if (word == std::string::npos) continue;
        out += std::to_string(atol(line.c_str()) + 16) + line.substr(word) + "\n";
    }
    return out;
}

// The pan: the camera turned left from the first frames to the last.
constexpr const char* kPan = "30 keydown CONTROL\n30 keydown LEFT\n";

// The taxi: the landing throttle rolls the aircraft along the runway, the
// afterburner takes it up to flying speed, the stick back lifts it off and
// the gear comes up.
constexpr const char* kTaxi =
    "100 key 8\n900 key BACK\n1380 keydown DOWN\n1460 keyup DOWN\n1560 key G\n";

struct Flight {
    const char* name;
    int ticks;
    const char* mission;  // null: the quick mission
    std::string script;   // empty: none
};

const Flight& FlightOf(int64_t kind) {
    static const Flight flights[] = {
        {"parked", 1800, nullptr, ""},
        {"climb", 3480, "NOSAM.ORF", kClimb},
        {"duel", 2305, "DUEL.ORF", DuelScript()},
        {"pan", 1800, nullptr, kPan},
        {"taxi", 1800, nullptr, kTaxi},
    };
    return flights[kind % 5];
}

// The CPU seconds of one flight, drawn in software or on the card; negative
// when the run did not end well.
double FlightSeconds(const std::string& dir, const Flight& f, bool software) {
    const std::string script = dir + "/bench_" + f.name + ".txt";
    if (!f.script.empty()) {
        std::ofstream out(script, std::ios::binary);
        out << f.script;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) dup2(null, 1), dup2(null, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        const std::string runtime = dir + "/runtime";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("KRX_PLATFORM", "headless", 1);
        setenv("KRX_LAUNCH", "single", 1);
        setenv("KRX_MAXTICKS", std::to_string(f.ticks).c_str(), 1);
        unsetenv("KRX_FRAMEDUMP");
        unsetenv("KRX_SIMLOG");
        if (f.mission) setenv("KRX_MISSION", f.mission, 1);
        else unsetenv("KRX_MISSION");
        if (!f.script.empty()) setenv("KRX_SCRIPT", script.c_str(), 1);
        else unsetenv("KRX_SCRIPT");
        const std::string bin = std::string(KRX_BIN_DIR) + "/krx";
        execl(bin.c_str(), bin.c_str(), software ? "SOFTWARE" : (char*)nullptr, (char*)nullptr);
        _exit(127);
    }
    if (pid < 0) return -1;
    int status = 0;
    struct rusage use {};
    if (wait4(pid, &status, 0, &use) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return (double)use.ru_utime.tv_sec + use.ru_utime.tv_usec * 1e-6 + (double)use.ru_stime.tv_sec + use.ru_stime.tv_usec * 1e-6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Argument: 0 parked, 1 the climb, 2 the duel, 3 the pan, 4 the taxi. The
// iteration's time is the card run's CPU time.
void BM_FlightPair(benchmark::State& state) {
    const std::string dir = DataCopy();
    if (dir.empty()) {
        state.SkipWithError("no copy of the data set");
        return;
    }
    const Flight& f = FlightOf(state.range(0));
    std::vector<double> card, software, ratio;
    for (auto _ : state) {
        const bool cardFirst = card.size() % 2 == 0;
        double c = -1, s = -1;
        if (cardFirst) c = FlightSeconds(dir, f, false);
        s = FlightSeconds(dir, f, true);
        if (!cardFirst) c = FlightSeconds(dir, f, false);
        if (c <= 0 || s <= 0) {
            state.SkipWithError("a flight did not end well");
            return;
        }
        state.SetIterationTime(c);
        card.push_back(c), software.push_back(s), ratio.push_back(c / s);
    }
    state.counters["card_s"] = Median(card);
    state.counters["software_s"] = Median(software);
    state.counters["ratio"] = Median(ratio);
    state.SetLabel(f.name);
}
BENCHMARK(BM_FlightPair)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);

// Argument: 0 parked, 2 the duel. The iteration's time is the flight's CPU
// time.
void BM_SoftwareFlight(benchmark::State& state) {
    const std::string dir = DataCopy();
    if (dir.empty()) {
        state.SkipWithError("no copy of the data set");
        return;
    }
    const Flight& f = FlightOf(state.range(0));
    std::vector<double> software;
    for (auto _ : state) {
        const double s = FlightSeconds(dir, f, true);
        if (s <= 0) {
            state.SkipWithError("a flight did not end well");
            return;
        }
        state.SetIterationTime(s);
        software.push_back(s);
    }
    state.counters["software_s"] = Median(software);
    state.SetLabel(f.name);
}
BENCHMARK(BM_SoftwareFlight)->Arg(0)->Arg(2)->Iterations(5)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
