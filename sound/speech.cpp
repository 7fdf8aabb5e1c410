// The speech player. Messages report no end: callers that wait for one ask
// speech_MessagePlaying.
#include "sound/speech.h"

#include <cstring>

#include "base/file.h"
#include "base/mem.h"
#include "base/settings.h"
#include "base/app.h"
#include "sound/snd.h"
#include "sound/sound_state.h"

namespace {

constexpr size_t kVariantName = 32;  // 31 characters and the terminator

// The file's name for the voice variant in force: the 4th letter of a
// variant name ('E' or 'R') follows the AUX_VOICE_DIALOG setting.
const char* VariantName(const char* name, char* buffer) {
    if (app_Process.app_VariantWord != 1) return name;
    size_t length = strlen(name);
    if (length <= 4) return name;
    char c = name[3];
    if (c != 'E' && c != 'R' && c != 'e' && c != 'r') return name;
    size_t n = length < kVariantName - 1 ? length : kVariantName - 1;
    memcpy(buffer, name, n);
    buffer[n] = 0;
    buffer[3] = settings_Process.app_Settings.AUX_VOICE_DIALOG == 1 ? 'R' : 'E';
    return buffer;
}

}  // namespace

void speech_Init(void) {
    if (sound_Process.speech.initialised) return;
    sound_Process.speech = SpeechState{};
    sound_Process.speech.volume = 255;
    sound_Process.speech.initialised = 1;
}

int32_t speech_Play(const char* name, uint32_t flags) {
    if (!sound_Process.speech.initialised || !name || !name[0]) return -1;
    char buffer[kVariantName];
    const char* file = VariantName(name, buffer);
    if (!file_Exists(file)) return -1;
    MixSample* sample = snd_SampleLoad(file);
    if (!sample) return -1;
    speech_Stop();
    sound_Process.speech.flags = flags;
    sound_Process.speech.sample = sample;
    int32_t volume = settings_Process.app_Settings.DIALOG_VOLUME;
    sound_Process.speech.volume = volume < 0 ? 0 : volume > 255 ? 255 : volume;
    sound_Process.speech.key = snd_VoiceStart(sample, sound_Process.speech.pan, sound_Process.speech.volume, sound_Process.speech.pitch,
                                      flags | SPEECH_VOICE_BIT);
    return 0;
}

void speech_Stop(void) {
    if (!sound_Process.speech.initialised || !sound_Process.speech.sample) return;
    MixSample* sample = static_cast<MixSample*>(sound_Process.speech.sample);
    if (snd_VoiceFind(sound_Process.speech.key)) snd_VoiceStop(sound_Process.speech.key);
    // The stop takes effect at the mixer's next block: the sample is freed
    // only once no block can mix it any more.
    if (snd_CountSampleVoices(sample)) mix_VoiceStopSample(sample);
    mem_Free(sample);
    sound_Process.speech.sample = nullptr;
    sound_Process.speech.key = 0;
    sound_Process.speech.flags = 0;
}

void speech_Shutdown(void) {
    speech_Stop();
    sound_Process.speech.initialised = 0;
}

int32_t speech_MessagePlaying(uint32_t flags) {
    if (!sound_Process.speech.initialised || !sound_Process.speech.sample || sound_Process.speech.flags != flags) return 0;
    return snd_VoiceFind(sound_Process.speech.key) ? 1 : 0;
}
