// The real program on the SDL backend with neither a screen nor a sound card:
// SDL's offscreen video driver and its disk audio driver, which writes what
// it plays into a file. A flight handed over through the menus' own launch
// route is heard in that file, and KRX_MAXTICKS ends the run as it does
// headless. Under an X server of its own (Xvfb), the card draws a flight
// in the window through the window's OpenGL (a software one there, taken
// with KRX_HW3D_SOFTGL=1).
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/dirs.h"
#include "run_util.h"

namespace {

// Whether the SDL library the program loads offers both drivers.
bool SdlHasDrivers(const char* video, const char* audio) {
    // Kept loaded: SDL does not unload cleanly.
    void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (!sdl) return false;
    auto has = [sdl](const char* count, const char* name, const char* want) {
        auto n = reinterpret_cast<int (*)(void)>(dlsym(sdl, count));
        auto get = reinterpret_cast<const char* (*)(int)>(dlsym(sdl, name));
        for (int i = 0; n && get && i < n(); i++)
            if (const char* d = get(i); d && strcmp(d, want) == 0) return true;
        return false;
    };
    return has("SDL_GetNumVideoDrivers", "SDL_GetVideoDriver", video) &&
           has("SDL_GetNumAudioDrivers", "SDL_GetAudioDriver", audio);
}

// The root mean square of the 16-bit samples of a raw dump from byte `from`
// to its end; -1 when there are none.
double RawRms(const std::string& raw, size_t from) {
    if (from >= raw.size() / 2 * 2) return -1;
    double sum = 0;
    size_t n = 0;
    for (size_t i = from & ~(size_t)1; i + 1 < raw.size(); i += 2, n++) {
        const int16_t v = (int16_t)((uint8_t)raw[i] | (uint8_t)raw[i + 1] << 8);
        sum += (double)v * v;
    }
    return n ? std::sqrt(sum / (double)n) : -1;
}

TEST(KrxSdlRun, LaunchedFlightIsHeardThroughTheDiskDriverAndTheTickLimitEndsIt) {
    if (!SdlHasDrivers("offscreen", "disk")) GTEST_SKIP() << "SDL without the offscreen video or disk audio driver";
    const std::string dir = run_FreshDataDir("sdldisk");
    ASSERT_FALSE(dir.empty());
    const std::string raw = dir + "/audio.raw";
    // The wall clock paces the run: a bound on it, well above its 16 seconds,
    // tells a run that never ends from one that ends late. The sound opens
    // again for the flight, which starts the file anew; on a loaded machine
    // the flight can start late in the run.
    const RunResult r = run_Program("/usr/bin/timeout", {"-s", "KILL", "240", test_BinDir() + "/krx", "SOFTWARE"},
                                    dir,
                                    {"KRX_PLATFORM=sdl", "KRX_LAUNCH=single", "KRX_MAXTICKS=640",
                                     "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw,
                                     // What SDL and the libraries it loads and unloads again keep at
                                     // the end cannot be told apart from a leak of ours: the headless
                                     // runs keep the leak check.
                                     "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    if (r.err.find("krx: the SDL platform cannot be loaded") != std::string::npos)
        GTEST_SKIP() << "no SDL side beside the program";
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The disk driver writes 22050 stereo 16-bit frames a second as they are
    // played: the last two seconds are the flight's, its engine heard.
    const std::string sound = run_ReadAll(raw);
    const size_t second = 22050 * 4;
    ASSERT_GT(sound.size(), 4 * second) << r.err;
    EXPECT_GT(RawRms(sound, sound.size() - 2 * second), 100.0);
    // What is heard in the last two seconds, well after the start-up's
    // sweep, is the engine: its idle drone on 90 Hz, not the afterburner's
    // 120 Hz. The clearest second of them is measured: on a machine busy
    // with other work the wall clock can outrun the mixer for a moment, and
    // the driver then writes a stretch of silence that smears a tone.
    double drone = 0, afterburner = 0;
    for (size_t start = sound.size() - 2 * second; start + second <= sound.size(); start += second / 10) {
        std::vector<double> mixed;
        for (size_t i = start & ~(size_t)3; i + 3 < start + second; i += 4) {
            const int16_t l = (int16_t)((uint8_t)sound[i] | (uint8_t)sound[i + 1] << 8);
            const int16_t r = (int16_t)((uint8_t)sound[i + 2] | (uint8_t)sound[i + 3] << 8);
            mixed.push_back((l + r) / 2.0);
        }
        const double low = run_Tone(mixed, 90), high = run_Tone(mixed, 120);
        if (low - 5 * high > drone - 5 * afterburner) drone = low, afterburner = high;
    }
    EXPECT_GT(drone, 100.0);
    EXPECT_GT(drone, 5 * afterburner);
}

bool OnPath(const std::string& tool) { return system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// An X server of `screen` ("WxHxD") on a display it picks itself; its
// number, or -1.
int StartXvfb(pid_t* pid, const char* screen) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    *pid = fork();
    if (*pid == 0) {
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        freopen("/dev/null", "w", stderr);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char ch;
    while (*pid > 0 && read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
    close(fds[0]);
    return number.empty() ? -1 : atoi(number.c_str());
}

// The screen as xwd dumps it (ZPixmap, least significant byte first), as
// 0xRRGGBB pixels; empty when the dump is not of that kind.
std::vector<uint32_t> Screenshot(int display, const std::string& file, int32_t* w, int32_t* h) {
    // Bounded: an X server that a client holds grabbed would keep xwd waiting.
    const std::string command =
        "timeout 20 xwd -display :" + std::to_string(display) + " -root -silent > " + file + " 2>/dev/null";
    if (system(command.c_str()) != 0) return {};
    const std::string d = run_ReadAll(file);
    auto word = [&d](size_t i) {
        const auto* p = reinterpret_cast<const uint8_t*>(d.data()) + i * 4;
        return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    };
    if (d.size() < 100 || word(2) != 2 || word(7) != 0) return {};
    const uint32_t bytes = word(11) / 8, pitch = word(12);
    *w = (int32_t)word(4), *h = (int32_t)word(5);
    const size_t start = word(0) + (size_t)word(19) * 12;
    if (bytes < 3 || bytes > 4 || *w < 1 || *h < 1 || start + (size_t)pitch * (size_t)*h > d.size()) return {};
    std::vector<uint32_t> out((size_t)*w * (size_t)*h);
    for (int32_t y = 0; y < *h; y++)
        for (int32_t x = 0; x < *w; x++) {
            const auto* p = reinterpret_cast<const uint8_t*>(d.data()) + start + (size_t)y * pitch + (size_t)x * bytes;
            out[(size_t)y * *w + x] = (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
        }
    return out;
}

// Where on the screen the flight's picture is looked for.
struct ScreenRect {
    int32_t x, y, w, h;
};

bool Sky(uint32_t p) {
    const int r = p >> 16 & 0xFF, b = p & 0xFF;
    return b > 150 && b > r + 40;
}

// A flight seen from the cockpit, scaled into `at`: blue sky over the upper
// rows and dark ground under it, from one side of the picture to the other,
// and no sky beside it (the picture is no wider than `at`).
bool ShowsFlight(const std::vector<uint32_t>& px, int32_t w, int32_t h, ScreenRect at) {
    if (w < 640 || h < 480 || at.x < 0 || at.y < 0 || at.x + at.w > w || at.y + at.h > h) return false;
    const int32_t upY = at.y + 100 * at.h / 480, downY = at.y + 280 * at.h / 480;
    int sky = 0, ground = 0, n = 0;
    for (int32_t fx = 8; fx < 640; fx += 16, n++) {
        const int32_t x = at.x + fx * at.w / 640;
        const uint32_t up = px[(size_t)upY * w + x], down = px[(size_t)downY * w + x];
        sky += Sky(up);
        ground += ((down >> 16 & 0xFF) + (down >> 8 & 0xFF) + (down & 0xFF)) < 3 * 110;
    }
    if (at.x > 0 && Sky(px[(size_t)upY * w + at.x / 2])) return false;
    const int32_t right = at.x + at.w;
    if (right < w && Sky(px[(size_t)upY * w + right + (w - right) / 2])) return false;
    return sky > n * 3 / 4 && ground > n * 3 / 4;
}

// One flight on the card under an X server of its own (see below): whether
// the window showed it, the run's result and the folder it ran in. Skipped
// (false, `skip` says why) where the server does not start.
struct WindowRun {
    bool seen = false;
    RunResult r;
    std::string dir;
    std::string skip;
};
// Who draws the flight: the card through the window's OpenGL, the card in
// software (OpenGL not asked for on a software renderer), or the software
// display without the card.
enum class Drawn { GlCard, SoftCard, Software };
const char* NameOf(Drawn d) { return d == Drawn::GlCard ? "gl card" : d == Drawn::SoftCard ? "soft card" : "software"; }

// The X server's screen, the settings changed for the run, where the flight
// must show and who draws it.
struct WindowSetup {
    const char* screen;
    std::vector<std::string> settings;
    ScreenRect flight;
    Drawn drawn = Drawn::GlCard;
};
WindowRun FlyInTheWindow(const std::string& name, const WindowSetup& setup) {
    WindowRun out;
    pid_t xvfb = -1;
    const int display = StartXvfb(&xvfb, setup.screen);
    if (display < 0) {
        if (xvfb > 0) kill(xvfb, SIGTERM), waitpid(xvfb, nullptr, 0);
        out.skip = "Xvfb did not start";
        return out;
    }
    out.dir = run_FreshDataDir(name);
    EXPECT_FALSE(out.dir.empty());
    if (out.dir.empty()) {
        kill(xvfb, SIGTERM), waitpid(xvfb, nullptr, 0);
        return out;
    }
    const std::string dir = out.dir;
    if (!setup.settings.empty()) EXPECT_TRUE(run_SetSettings(dir, setup.settings));
    // The run is long enough for a loaded machine to reach the flight; once
    // the flight is seen the X server goes, which ends the run.
    std::atomic<bool> done{false};
    RunResult r;
    std::vector<std::string> args = {"-s", "KILL", "240", test_BinDir() + "/krx"};
    std::vector<std::string> env = {"KRX_PLATFORM=sdl", "DISPLAY=:" + std::to_string(display), "KRX_LAUNCH=single",
                                    "KRX_MAXTICKS=1600", "SDL_AUDIODRIVER=dummy",
                                    "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    if (setup.drawn == Drawn::Software) args.push_back("SOFTWARE");
    if (setup.drawn != Drawn::Software) env.push_back(kRunCard);
    if (setup.drawn == Drawn::GlCard) env.push_back("KRX_HW3D_SOFTGL=1");
    std::thread run([&] {
        r = run_Program("/usr/bin/timeout", args, dir, env);
        done = true;
    });
    bool seen = false;
    int32_t w = 0, h = 0;
    while (!done && !seen) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const std::vector<uint32_t> px = Screenshot(display, dir + "/screen.xwd", &w, &h);
        seen = !px.empty() && ShowsFlight(px, w, h, setup.flight);
        // The last picture with anything on it is kept for a failure's message.
        if (!px.empty() && std::any_of(px.begin(), px.end(), [](uint32_t p) { return p != 0; }))
            rename((dir + "/screen.xwd").c_str(), (dir + "/shown.xwd").c_str());
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    run.join();
    out.seen = seen;
    out.r = r;
    return out;
}

// A flight on the card under Xvfb, run once more on a new server when the
// first one showed nothing: once in a while on a loaded machine the X
// server's window took neither the card's OpenGL nor any picture for the
// whole run, and both must fail for the test to. Fails the test when the
// flight was not seen where `setup` says; skips where it cannot run.
void ExpectFlightShown(const std::string& name, const WindowSetup& setup) {
    if (!OnPath("Xvfb") || !OnPath("xwd")) GTEST_SKIP() << "no Xvfb or xwd";
    if (!SdlHasDrivers("x11", "dummy")) GTEST_SKIP() << "SDL without the x11 video or dummy audio driver";
    WindowRun run = FlyInTheWindow(name, setup);
    if (run.skip.empty() && !run.seen && run.r.err.find("krx: the SDL platform cannot be loaded") == std::string::npos) {
        std::string said = run.r.err;
        while (!said.empty() && said.back() == '\n') said.pop_back();
        fprintf(stderr, "the window never showed the flight (the run said: %s); once more on a new X server\n", said.c_str());
        run = FlyInTheWindow(name + "_again", setup);
    }
    if (!run.skip.empty()) GTEST_SKIP() << run.skip;
    const RunResult& r = run.r;
    if (r.err.find("krx: the SDL platform cannot be loaded") != std::string::npos)
        GTEST_SKIP() << "no SDL side beside the program";
    if (!run.seen) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    if (setup.drawn == Drawn::GlCard) {
        if (r.err.find("hw_pexl: OpenGL unavailable") != std::string::npos) GTEST_SKIP() << "no OpenGL here: " << r.err;
        EXPECT_NE(r.err.find("hw_pexl: drawing through OpenGL ("), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(", in the window)"), std::string::npos) << r.err;
    } else if (setup.drawn == Drawn::SoftCard) {
        EXPECT_NE(r.err.find("drawing in software"), std::string::npos) << r.err;
    }
    EXPECT_TRUE(run.seen) << "the flight was not shown where expected; the last picture shown: " << run.dir
                          << "/shown.xwd";
}

// The desktop is the size of the frame, so the frame fills the screen.
TEST(KrxSdlRun, TheCardDrawsTheFlightInTheWindowThroughItsOpenGl) {
    ExpectFlightShown("sdlwindow", {"640x480x24", {}, {0, 0, 640, 480}});
}

// "Full screen game" on (as by default): a 640x480 flight fills a larger
// screen, scaled as the menus are, whoever draws it.
TEST(KrxSdlRun, AFullScreenFlightFillsTheScreen) {
    for (Drawn d : {Drawn::GlCard, Drawn::SoftCard, Drawn::Software}) {
        SCOPED_TRACE(NameOf(d));
        ExpectFlightShown(std::string("sdlfull") + std::to_string((int)d), {"1024x768x24", {}, {0, 0, 1024, 768}, d});
    }
}

// "Full screen game" off: a 1024x768 flight is a 1024x768 window in the
// middle of the screen (no window manager here: no frame), showing the
// whole picture, whoever draws it.
TEST(KrxSdlRun, AWindowedFlightIsAWindowOfItsSize) {
    for (Drawn d : {Drawn::GlCard, Drawn::SoftCard, Drawn::Software}) {
        SCOPED_TRACE(NameOf(d));
        ExpectFlightShown(std::string("sdlwindowed") + std::to_string((int)d),
                          {"1280x1024x24", {"GAME_FULLSCREEN 0", "GAME_RESOLUTION 1024"}, {128, 128, 1024, 768}, d});
    }
}

// ---- "User Mission" under a window manager ----

// The output of a shell command; empty when it failed.
std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = popen((command + " 2>/dev/null").c_str(), "r")) {
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        if (pclose(p) != 0) out.clear();
    }
    return out;
}

// Starts `argv` in `cwd` with the entries `env` ("NAME=value") set in this
// environment, its standard output and error into the file `log`; its pid,
// or -1.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd,
            const std::string& log) {
    std::vector<std::string> all;
    for (char** e = environ; *e; e++) {
        const std::string entry = *e;
        const size_t name = entry.find('=') + 1;
        if (std::none_of(env.begin(), env.end(), [&](const std::string& v) { return v.compare(0, name, entry, 0, name) == 0; }))
            all.push_back(entry);
    }
    all.insert(all.end(), env.begin(), env.end());
    std::vector<char*> envp, args;
    for (std::string& v : all) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = argv;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(log.c_str(), "w", stdout) || chdir(cwd.c_str()) != 0) _exit(126);
        dup2(1, 2);
        execvpe(args[0], args.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// Asks `done` every tenth of a second until it holds; false when it still
// does not after `seconds` (a bound for a run that went wrong, never a pace).
template <typename Done> bool Until(Done done, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The briefing's map (the green terrain right of its text) on a screen of
// w x h showing the 640x480 menus scaled to its height.
bool ShowsBriefingMap(const std::vector<uint32_t>& px, int32_t w, int32_t h) {
    if (px.empty() || w * 3 != h * 4) return false;
    int green = 0, n = 0;
    for (int32_t fy = 110; fy < 330; fy += 20)
        for (int32_t fx = 360; fx < 600; fx += 20, n++) {
            const uint32_t p = px[(size_t)(fy * h / 480) * w + fx * w / 640];
            const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
            green += g > r + 20 && g > b + 20;
        }
    return green > n * 3 / 4;
}

// An X server with a real window manager (openbox) on it, and the game
// started there; `stop` ends them all (the game's child too, such as a
// chooser it still waits for).
struct ManagedDesktop {
    pid_t xvfb = -1, wm = -1, game = -1;
    int display = -1;
    std::string x;  // "DISPLAY=:N"
    std::vector<std::string> env;
    std::string window;  // the game's window, once it showed

    void stop() {
        for (pid_t p : {game, wm})
            if (p > 0) {
                const std::string child = Output("pgrep -P " + std::to_string(p));
                if (!child.empty()) kill(atoi(child.c_str()), SIGKILL);
                kill(p, SIGKILL);
                waitpid(p, nullptr, 0);
            }
        game = wm = -1;
        if (xvfb > 0) kill(xvfb, SIGTERM), waitpid(xvfb, nullptr, 0);
        xvfb = -1;
    }
    std::vector<uint32_t> screenshot(const std::string& file, int32_t* w, int32_t* h) const {
        return Screenshot(display, file, w, h);
    }
    // Keys typed into the game's window (xdotool's names): the one it shows
    // now (the loading window it showed first is gone).
    void keys(const std::string& names) const {
        std::string shown = Output(x + " timeout 20 xdotool search --onlyvisible --pid " + std::to_string(game));
        shown = shown.substr(0, shown.find('\n'));
        if (shown.empty()) return;
        // Bounded: --sync waits for the window manager to give the focus.
        system((x + " timeout 20 xdotool windowactivate --sync " + shown + " key --delay 60 " + names).c_str());
    }
};

// Starts the X server of `screen` and the window manager, then the game in
// `dir` with `gameEnv` added and `args` after the program's name; an empty
// result when all runs, else what went wrong ("skip: ..." where the tools or
// the SDL side are missing).
std::string DesktopStart(ManagedDesktop* d, const char* screen, const std::string& dir,
                         const std::vector<std::string>& gameEnv, const std::vector<std::string>& args = {}) {
    // Servers that start together may be handed the same free display, and
    // the one that loses it goes: a window manager that cannot reach its
    // server is tried again on a new one.
    for (int attempt = 1;; attempt++) {
        d->display = StartXvfb(&d->xvfb, screen);
        if (d->display < 0) {
            d->stop();
            return "skip: Xvfb did not start";
        }
        d->x = "DISPLAY=:" + std::to_string(d->display);
        d->env = {d->x, "HOME=" + dir, "XDG_RUNTIME_DIR=" + dir, "NO_AT_BRIDGE=1"};
        d->wm = Spawn({"openbox"}, d->env, dir, dir + "/openbox.txt");
        // The window manager owns the screen once its check window is on the
        // root; it is gone at once when it cannot open the display.
        const std::string x = d->x;
        const pid_t wm = d->wm;
        bool gone = false;
        if (Until([&] {
                gone = waitpid(wm, nullptr, WNOHANG) == wm;
                return gone || Output(x + " xprop -root _NET_SUPPORTING_WM_CHECK").find("window id") != std::string::npos;
            }, 60) && !gone)
            break;
        if (gone) d->wm = -1;
        d->stop();
        if (!gone || attempt == 3) return "the window manager did not start: " + run_ReadAll(dir + "/openbox.txt");
    }
    std::vector<std::string> all = d->env;
    all.insert(all.end(), {"KRX_PLATFORM=sdl", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"});
    all.insert(all.end(), gameEnv.begin(), gameEnv.end());
    std::vector<std::string> argv = {test_BinDir() + "/krx"};
    argv.insert(argv.end(), args.begin(), args.end());
    d->game = Spawn(argv, all, dir, dir + "/krx.txt");
    const std::string pid = std::to_string(d->game), x = d->x;
    std::string window;
    if (!Until([&] { return !(window = Output(x + " xdotool search --pid " + pid)).empty(); }, 120)) {
        d->stop();
        const std::string said = run_ReadAll(dir + "/krx.txt");
        if (said.find("krx: the SDL platform cannot be loaded") != std::string::npos)
            return "skip: no SDL side beside the program";
        return "the game's window never showed: " + said;
    }
    d->window = window.substr(0, window.find('\n'));
    return "";
}

// The tools the runs under a window manager need.
std::string DesktopTools(std::initializer_list<const char*> more = {}) {
    for (const char* tool : {"Xvfb", "openbox", "xdotool", "xprop", "xwd", "pgrep"})
        if (!OnPath(tool)) return std::string(tool) + " is not installed (./test.sh installs it)";
    for (const char* tool : more)
        if (!OnPath(tool)) return std::string(tool) + " is not installed (./test.sh installs it)";
    if (!SdlHasDrivers("x11", "dummy")) return "SDL without the x11 video or dummy audio driver";
    return "";
}

// The player picks his own mission with "User Mission" under a real window
// manager (openbox) and the desktop's own chooser (zenity): the full-screen
// menus go to a window for the chooser, which takes the focus; the mission
// is typed into it by its path. Then the game is back in front in full
// screen: its window in the normal state (not an icon) and the mission's
// briefing on the screen. Skipped where a tool is missing.
TEST(KrxSdlRun, TheGameIsBackInFrontAfterTheUserMissionChooser) {
    if (const std::string missing = DesktopTools({"zenity"}); !missing.empty()) GTEST_SKIP() << missing;
    const std::string dir = run_FreshDataDir("sdlchooser");
    ASSERT_FALSE(dir.empty());
    ManagedDesktop desk;
    const std::string failed = DesktopStart(&desk, "1024x768x24", dir, {});
    if (failed.rfind("skip: ", 0) == 0) GTEST_SKIP() << failed.substr(6);
    ASSERT_EQ(failed, "");
    const std::string& x = desk.x;
    const int display = desk.display;
    const std::string pid = std::to_string(desk.game);
    std::string window = desk.window;
    auto stop = [&] { desk.stop(); };
    // Single Mission on the main screen, then User Mission on the quick
    // mission screen (both at x 320 of the 640x480 menus, scaled by 1.6):
    // clicks lost to the intro movie or a page's transition are made again
    // until the game says it opens the chooser.
    auto opened = [&] { return run_ReadAll(dir + "/krx.txt").find("dialog: open-file:") != std::string::npos; };
    const bool asked = Until([&] {
        system((x + " xdotool mousemove --sync 512 240 click 1 mousemove --sync 512 688 click 1").c_str());
        return Until(opened, 2);
    }, 120);
    std::string chooser;
    const bool shown = asked && Until([&] {
        const std::string child = Output("pgrep -P " + pid + " -x zenity");
        chooser = child.empty() ? "" : Output(x + " xdotool search --onlyvisible --pid " + std::to_string(atoi(child.c_str())));
        return !chooser.empty();
    }, 120);
    if (!shown) {
        stop();
        FAIL() << "no chooser: " << run_ReadAll(dir + "/krx.txt");
    }
    chooser = chooser.substr(0, chooser.find('\n'));
    // The mission's path typed into the chooser's location line.
    system((x + " xdotool windowactivate --sync " + chooser + " key ctrl+l type --delay 20 '" + dir +
            "/F29M2.ORF'").c_str());
    system((x + " xdotool key Return").c_str());
    // The briefing shown on the screen, the game's window not an icon.
    int32_t w = 0, h = 0;
    const bool briefed = Until([&] {
        return ShowsBriefingMap(Screenshot(display, dir + "/screen.xwd", &w, &h), w, h);
    }, 120);
    const std::string state = Output(x + " xprop -id " + window + " WM_STATE");
    stop();
    EXPECT_TRUE(briefed) << "the briefing never showed; the game's window: " << state << "\nthe last screen: " << dir
                         << "/screen.xwd";
    EXPECT_NE(state.find("window state: Normal"), std::string::npos) << state;
}

// ---- Flying again after the debriefing, in the window ----

// The pixels of the 640 x 480 screen `px` in the box x0..x1, y0..y1 that
// `test` holds for.
template <typename Test>
int32_t CountOnScreen(const std::vector<uint32_t>& px, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test test) {
    if (px.size() != 640u * 480u) return -1;
    int32_t n = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) n += test(px[(size_t)y * 640 + x]) ? 1 : 0;
    return n;
}
int32_t Channel(uint32_t p, int shift) { return (int32_t)(p >> shift & 0xFF); }
// The leave menu's white question in its box across the middle.
bool LeaveMenuShown(const std::vector<uint32_t>& px) {
    return CountOnScreen(px, 190, 220, 450, 250, [](uint32_t p) {
               return Channel(p, 16) > 230 && Channel(p, 8) > 230 && Channel(p, 0) > 230;
           }) > 600;
}
// The debriefing's yellow result line near the top of its page.
int32_t ResultLine(const std::vector<uint32_t>& px) {
    return CountOnScreen(px, 60, 95, 300, 115,
                         [](uint32_t p) { return Channel(p, 16) >= 200 && Channel(p, 8) >= 200 && Channel(p, 0) < 80; });
}
// The pixels that differ between two screens in the box x0..x1, y0..y1.
int32_t Changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int32_t x0, int32_t y0, int32_t x1,
                int32_t y1) {
    if (a.size() != b.size()) return -1;
    int32_t n = 0;
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) n += a[(size_t)y * 640 + x] != b[(size_t)y * 640 + x];
    return n;
}

// In a real window under a window manager, the player flies, leaves (Escape,
// Y) and flies the mission again with 1 on the debriefing: the new flight
// runs. With full power (0) the aircraft rolls: the runway moves under the
// nose and the HUD's speed readout changes between two pictures.
TEST(KrxSdlRun, FlyAgainOnTheDebriefingFliesInTheWindow) {
    if (const std::string missing = DesktopTools(); !missing.empty()) GTEST_SKIP() << missing;
    const std::string dir = run_FreshDataDir("sdlagain");
    ASSERT_FALSE(dir.empty());
    ManagedDesktop desk;
    const std::string failed = DesktopStart(&desk, "640x480x24", dir, {"KRX_LAUNCH=single"}, {"SOFTWARE"});
    if (failed.rfind("skip: ", 0) == 0) GTEST_SKIP() << failed.substr(6);
    ASSERT_EQ(failed, "");
    int32_t w = 0, h = 0;
    std::vector<uint32_t> px;
    auto shot = [&] {
        px = desk.screenshot(dir + "/screen.xwd", &w, &h);
        return w == 640 && h == 480 && px.size() == 640u * 480u;
    };
    // Each step waits for what the last one showed; a key lost to a busy
    // machine is pressed again.
    auto step = [&](const std::string& keys, auto shown) {
        return Until([&] {
            desk.keys(keys);
            return Until([&] { return shot() && shown(); }, 5);
        }, 120);
    };
    const bool flying = Until([&] { return shot() && ShowsFlight(px, w, h, {0, 0, 640, 480}); }, 180);
    const bool asked = flying && step("Escape", [&] { return LeaveMenuShown(px); });
    const bool debriefed = asked && step("y", [&] { return ResultLine(px) > 100; });
    const bool again = debriefed && step("1", [&] {
        return ResultLine(px) == 0 && ShowsFlight(px, w, h, {0, 0, 640, 480});
    });
    // Full power, then two pictures of the rolling aircraft.
    std::vector<uint32_t> first;
    bool rolls = false;
    if (again) {
        desk.keys("0");
        rolls = Until([&] {
            if (!shot()) return false;
            if (first.empty()) first = px;
            return Changed(first, px, 0, 250, 640, 315) > 2000 && Changed(first, px, 196, 204, 240, 224) > 20;
        }, 60);
    }
    if (!px.empty()) rename((dir + "/screen.xwd").c_str(), (dir + "/last.xwd").c_str());
    desk.stop();
    const std::string said = run_ReadAll(dir + "/krx.txt");
    ASSERT_TRUE(flying) << "the flight never showed: " << said;
    ASSERT_TRUE(asked) << "Escape showed no leave menu: " << said;
    ASSERT_TRUE(debriefed) << "Y showed no debriefing: " << said;
    ASSERT_TRUE(again) << "1 did not fly again: " << said;
    EXPECT_TRUE(rolls) << "the aircraft flown again stands still; the last screen: " << dir << "/last.xwd";
}

}  // namespace
