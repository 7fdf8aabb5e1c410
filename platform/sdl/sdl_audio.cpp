// SDL2's audio device: 22050 Hz stereo 16-bit, its callback pulls the
// frames it needs. SDL's dummy and disk drivers play nothing one can hear,
// so they count as emulated.
#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

#include "platform/audio_backend.h"

namespace {

SDL_AudioDeviceID g_device = 0;
PlatAudioPullFn g_pull = nullptr;

// ALSA reports every failed look-up on a machine without a sound card on
// standard error, a dozen lines for one open; the program says it once
// itself when no device opens. Its reports go nowhere while SDL opens.
void AlsaQuiet(const char*, int, const char*, int, const char*, ...) {}

void AlsaReports(bool quiet) {
    static void* alsa = nullptr;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    const char* driver = getenv("SDL_AUDIODRIVER");
    // Kept loaded: SDL loads the same library and keeps it.
    if (!alsa && (!driver || !*driver || strstr(driver, "alsa"))) alsa = dlopen("libasound.so.2", RTLD_LAZY);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(quiet ? AlsaQuiet : nullptr);
}

void Callback(void*, Uint8* stream, int length) {
    // The format is fixed at open (no changes allowed), so the stream is
    // whole frames of our own format.
    g_pull(reinterpret_cast<int16_t*>(stream), length / PLAT_AUDIO_FRAME_BYTES);
}

int32_t Open(PlatAudioPullFn pull) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return -1;
    g_pull = pull;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = PLAT_AUDIO_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = PLAT_AUDIO_CHANNELS;
    want.samples = 2048;  // about a tenth of a second
    want.callback = Callback;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (!g_device) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        g_pull = nullptr;
        return -1;
    }
    return 0;
}

int32_t SOpen(PlatAudioPullFn pull, int32_t* emulated) {
    if (g_device || !pull) return -1;
    AlsaReports(true);
    int32_t opened = Open(pull);
    AlsaReports(false);
    if (opened != 0) return -1;
    const char* driver = SDL_GetCurrentAudioDriver();
    *emulated = driver && (strcmp(driver, "dummy") == 0 || strcmp(driver, "disk") == 0);
    return 0;
}

void SStart(void) {
    if (g_device) SDL_PauseAudioDevice(g_device, 0);
}

void SClose(void) {
    if (!g_device) return;
    // Waits for a running callback to return.
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    g_pull = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

const PlatAudioBackend plat_SdlAudioBackend = {"sdl", SOpen, SStart, SClose};
