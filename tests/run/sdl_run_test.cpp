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
    const std::string command = "xwd -display :" + std::to_string(display) + " -root -silent > " + file + " 2>/dev/null";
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

}  // namespace
