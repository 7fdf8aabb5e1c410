// The real program on the SDL backend with neither a screen nor a sound card:
// SDL's offscreen video driver and its disk audio driver, which writes what
// it plays into a file. A flight handed over through the menus' own launch
// route is heard in that file, and KRX_MAXTICKS ends the run as it does
// headless.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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
    // The wall clock paces the run: a bound on it, well above its 8 seconds,
    // tells a run that never ends from one that ends late.
    const RunResult r = run_Program("/usr/bin/timeout", {"-s", "KILL", "240", std::string(KRX_BIN_DIR) + "/krx", "SOFTWARE"},
                                    dir,
                                    {"KRX_PLATFORM=sdl", "KRX_LAUNCH=single", "KRX_MAXTICKS=320",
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
    // What is heard in the last second, well after the start-up's sweep, is
    // the engine: its idle drone on 90 Hz, not the afterburner's 120 Hz.
    std::vector<double> mixed;
    for (size_t i = (sound.size() - second) & ~(size_t)3; i + 3 < sound.size(); i += 4) {
        const int16_t l = (int16_t)((uint8_t)sound[i] | (uint8_t)sound[i + 1] << 8);
        const int16_t r = (int16_t)((uint8_t)sound[i + 2] | (uint8_t)sound[i + 3] << 8);
        mixed.push_back((l + r) / 2.0);
    }
    EXPECT_GT(run_Tone(mixed, 90), 100.0);
    EXPECT_GT(run_Tone(mixed, 90), 5 * run_Tone(mixed, 120));
}

}  // namespace
