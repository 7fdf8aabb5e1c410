// The speech player: one message at a time, missing files, the voice
// variant of the name, and messages that report no end.
#include <gtest/gtest.h>

#include "output_fixture.h"
#include "base/settings.h"
#include "base/app.h"
#include "sound/sndtrig.h"
#include "sound/speech.h"
#include "sound/sound_state.h"

namespace {

class SpeechTest : public SoundOutputTest {
protected:
    // Each test starts with the base voice variant, auxiliary dialog on and full dialog volume.
    // LONG.WAV is long enough to keep playing after several steps, while SHORT.WAV ends within
    // three. TearDown resets the variant word because the name tests change it.
    void SetUp() override {
        SoundOutputTest::SetUp();
        app_Process.app_VariantWord = 0;
        settings_Process.app_Settings.AUX_VOICE_DIALOG = 1;
        settings_Process.app_Settings.DIALOG_VOLUME = 255;
        test_WriteFile("LONG.WAV", test_Wave(60000));
        test_WriteFile("SHORT.WAV", test_Wave(3000));
        speech_Init();
    }
    void TearDown() override {
        speech_Shutdown();
        app_Process.app_VariantWord = 0;
        SoundOutputTest::TearDown();
    }
};

TEST_F(SpeechTest, ANewMessageCutsOffTheOneBefore) {
    settings_Process.app_Settings.DIALOG_VOLUME = 180;
    // A successful play returns 0 and sets a nonzero key. DIALOG_VOLUME goes into the request
    // volume unchanged (180), with pan 0.
    ASSERT_EQ(speech_Play("LONG.WAV", 1), 0);
    uint32_t first = sound_Process.speech.key;
    ASSERT_NE(first, 0u);
    int32_t voice = test_VoiceOf(static_cast<MixSample*>(sound_Process.speech.sample));
    ASSERT_GE(voice, 0);
    EXPECT_EQ((uint32_t)sound_Process.mix.mix_RequestBank[voice].flags, 1u | SPEECH_VOICE_BIT);
    EXPECT_EQ((uint32_t)sound_Process.mix.mix_RequestBank[voice].volume, 180u);
    EXPECT_EQ((uint32_t)sound_Process.mix.mix_RequestBank[voice].pan, 0u);
    Step();
    EXPECT_EQ(speech_MessagePlaying(1), 1);
    EXPECT_EQ(speech_MessagePlaying(2), 0);

    // A new play replaces the key at once. After one step the earlier voice is gone and exactly
    // one voice with a nonzero key is playing.
    ASSERT_EQ(speech_Play("SHORT.WAV", 2), 0);
    EXPECT_NE(sound_Process.speech.key, first);
    EXPECT_EQ(speech_MessagePlaying(1), 0);
    EXPECT_EQ(speech_MessagePlaying(2), 1);
    Step();
    EXPECT_EQ(snd_VoiceFind(first), 0u);
    int32_t playing = 0;
    for (int32_t v = 0; v < MIX_VOICES; v++) playing += mix_VoiceIsPlaying(v) && sound_Process.mix.mix_PlayingBank[v].key != 0u;
    EXPECT_EQ(playing, 1);
}

TEST_F(SpeechTest, AMessageThatCannotStartKeepsTheCurrentOne) {
    ASSERT_EQ(speech_Play("LONG.WAV", 1), 0);
    uint32_t key = sound_Process.speech.key;
    test_WriteFile("BAD.WAV", std::vector<uint8_t>(60, 7));
    // A missing file, a file that is not a wave, an empty name and a null name each return -1, and
    // they leave the current message's key, voice and number in place.
    for (const char* name : {"MISSING.WAV", "BAD.WAV", "", (const char*)nullptr}) {
        EXPECT_EQ(speech_Play(name, 2), -1) << (name ? name : "null");
        EXPECT_EQ(sound_Process.speech.key, key);
        EXPECT_EQ(snd_VoiceFind(key), key);
        EXPECT_EQ(speech_MessagePlaying(1), 1);
    }
}

TEST_F(SpeechTest, PlayOnlyBetweenInitAndShutdown) {
    // speech_Play returns -1 until speech_Init and again after speech_Shutdown, which also
    // releases the sample.
    speech_Shutdown();
    EXPECT_EQ(speech_Play("LONG.WAV", 1), -1);
    speech_Init();
    EXPECT_EQ(speech_Play("LONG.WAV", 1), 0);
    speech_Shutdown();
    EXPECT_EQ(sound_Process.speech.sample, nullptr);
    EXPECT_EQ(speech_Play("LONG.WAV", 1), -1);
    EXPECT_EQ(speech_MessagePlaying(1), 0);
}

TEST_F(SpeechTest, TheNameVariantFollowsTheVoiceSetting) {
    struct Case {
        int32_t variant, aux;
        const char* name;
        const char* file;  // the only file there
        int32_t result;
    } cases[] = {
        {1, 0, "MSGR01.WAV", "MSGE01.WAV", 0},  {1, 0, "msgr01.wav", "MSGE01.WAV", 0},
        {1, 1, "MSGE01.WAV", "MSGR01.WAV", 0},  {1, 1, "MSGE01.WAV", "MSGE01.WAV", -1},
        {0, 0, "MSGR01.WAV", "MSGE01.WAV", -1}, {0, 0, "MSGR01.WAV", "MSGR01.WAV", 0},
        {1, 0, "ABCR", "ABCE", -1},             {1, 0, "ABCR", "ABCR", 0},
        {1, 0, "ABXY01.WAV", "ABXY01.WAV", 0},
    };
    for (const Case& c : cases) {
        // Stopping and deleting every candidate file leaves only the case's one file, so each
        // result shows which name was tried. With variant 1 an R01 name plays the E01 file when
        // auxiliary dialog is off, and an E01 name plays the R01 file when it is on, in either
        // letter case. Names without the two digits are used unchanged.
        speech_Stop();
        for (const char* f : {"MSGE01.WAV", "MSGR01.WAV", "ABCE", "ABCR", "ABXY01.WAV"}) remove(f);
        test_WriteFile(c.file, test_Wave(1000));
        app_Process.app_VariantWord = c.variant;
        settings_Process.app_Settings.AUX_VOICE_DIALOG = c.aux;
        EXPECT_EQ(speech_Play(c.name, 0), c.result) << c.name << " with " << c.file;
    }
}

TEST_F(SpeechTest, TheEndOfAMessageIsNotTakenForASoundEntry) {
    // With sndtrig_VoiceEnded hooked, the end of the speech voice posts no platform message.
    snd_SetEndHook(sndtrig_VoiceEnded);
    Pump();
    ASSERT_EQ(speech_Play("SHORT.WAV", 5), 0);
    EXPECT_EQ(speech_MessagePlaying(5), 1);
    for (int i = 0; i < 3; i++) Step();
    EXPECT_EQ(speech_MessagePlaying(5), 0);
    EXPECT_EQ(plat_MessageCount(), 0u);
    // Stopping frees the sample; no block mixes it afterwards.
    ASSERT_EQ(speech_Play("LONG.WAV", 6), 0);
    Step();
    // After speech_Stop both the sample and the key are cleared, and the blocks that follow are
    // silent.
    speech_Stop();
    EXPECT_EQ(sound_Process.speech.sample, nullptr);
    EXPECT_EQ(sound_Process.speech.key, 0u);
    Step();
    Step();
    EXPECT_TRUE(Silent());
}

}  // namespace
