// Sound output on the headless audio device: both modes, the guarded
// operations without a device, wave-out buffers coming back through the
// window, failures, and loading samples from files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/app.h"
#include "base/mem.h"
#include "fixtures/headless.h"
#include "fixtures/workdir.h"
#include "platform/harness.h"
#include "platform/window.h"
#include "sound/snd.h"
#include "sound/sound_state.h"
#include "sound_fixture.h"

namespace {

// Window procedure for the test window: an MM_WOM_DONE message, which reports a wave-out buffer
// that has come back, goes to snd_WaveOutDone so the sound code can refill that buffer; every
// other message gets default handling.
intptr_t TestProc(PlatHwnd hwnd, uint32_t msg, uintptr_t w, intptr_t l) {
    if (msg == MM_WOM_DONE) {
        snd_WaveOutDone();
        return 0;
    }
    return plat_DefWindowProc(hwnd, msg, w, l);
}

// Dispatches every queued message until the queue is empty. In wave-out tests this is what
// delivers the MM_WOM_DONE posts to TestProc; without it, finished buffers are never refilled.
void Pump(void) {
    PlatMsg m;
    while (plat_PeekMessage(&m, 0, 0, 0, PM_REMOVE)) plat_DispatchMessage(&m);
}

// True when every value in the block is 0, meaning the step produced silence. An empty vector also
// counts as silent.
bool AllZero(const std::vector<int16_t>& v) {
    for (int16_t x : v)
        if (x) return false;
    return true;
}

// Each test gets a headless device, freshly initialised heaps, a window registered as the main
// window, its own working directory and a reset mixer. TearDown shuts sound down before the
// platform, while the heaps and the window still exist.
class SndTest : public ::testing::Test {
protected:
    // Directory the tests write their WAV files into; it is entered in SetUp and left in TearDown.
    TestWorkDir work;
    PlatHwnd hwnd = 0;
    // One step of output: 2205 stereo frames interleaved left and right, so 4410 int16 values.
    std::vector<int16_t> block = std::vector<int16_t>(2205 * 2);

    void SetUp() override {
        // Both variables are cleared so each test starts with the default device choice; a test
        // that wants no device sets KRX_AUDIO itself.
        unsetenv("KRX_AUDIO");
        unsetenv("KRX_AUDIODUMP");
        ASSERT_EQ(test_HeadlessStart(), 0);
        // The heap sizes must be set before mem_HeapInit, and each init must return 0 before the
        // test goes on.
        mem_HeapSizesSet(0x400000, 0x10000, 0x100000);
        ASSERT_EQ(mem_HeapInit(), 0);
        ASSERT_EQ(mem_Heap1Init(), 0);
        hwnd = plat_WindowCreate("SNDTEST", "KRX", 64, 64, TestProc, 0);
        ASSERT_NE(hwnd, 0u);
        // The sound code reaches the window through app_MainHwnd, so wave-out completions land in
        // TestProc.
        app_Process.app_MainHwnd = hwnd;
        ASSERT_TRUE(work.Enter("krx_snd"));
        // Sets master and stream volume to 255, clears output silence and the end hook, and
        // rebuilds the mixer tables, so no state carries over from an earlier test.
        test_MixReset();
    }
    void TearDown() override {
        // This also runs after tests that already shut sound down themselves, so a second
        // snd_Shutdown must be tolerated.
        snd_Shutdown();
        unsetenv("KRX_AUDIO");
        work.Leave();
        plat_Shutdown();
        app_Process.app_MainHwnd = 0;
    }
    // Has the harness pull 2205 frames into block. It returns the number of frames delivered,
    // which is 0 when no output is open.
    int32_t Step(void) { return plat_HarnessAudioStep(block.data(), 2205); }
};

// With KRX_AUDIO=none, snd_Init leaves snd_Running at 0 in both modes. The checks after the
// setters show those calls changed nothing: master volume is still the 255 that test_MixReset
// stored, silence is 0, voice 3 is not reserved and every request slot is idle.
TEST_F(SndTest, WithoutADeviceEveryOperationReturnsZero) {
    setenv("KRX_AUDIO", "none", 1);
    // The sample is converted straight from memory, so it exists even though no device is open.
    auto s = test_Constant8(200, 1000);
    test_WriteFile("S.WAV", mkdata_WaveBuild(8, 22050, std::vector<int16_t>(100, 1000)));
    for (int32_t mode : {0, 2}) {
        snd_Init(mode);
        ASSERT_EQ(sound_Process.snd.snd_Running, 0) << mode;
        EXPECT_EQ(snd_VoicePlay(s->sample, 0, 255, 0), 0u);
        EXPECT_EQ(snd_VoiceStart(s->sample, 0, 255, 0, 7), 0u);
        EXPECT_EQ(snd_VoicePlayOn(3, s->sample, 0, 255, 0), 0u);
        EXPECT_EQ(snd_VoicePlayOnEx(3, s->sample, 0, 255, 0, 7), 0u);
        EXPECT_EQ(snd_VoiceFind(1), 0u);
        EXPECT_EQ(snd_VoiceStop(1), 0);
        EXPECT_EQ(snd_CountSampleVoices(s->sample), 0);
        EXPECT_EQ(snd_VoiceSetFlag(3, 1), 0);
        EXPECT_EQ(snd_SetEndHook(nullptr), 0);
        EXPECT_EQ(snd_SetStreamVolume(100), 0);
        EXPECT_EQ(snd_SampleLoad("S.WAV"), nullptr);
        snd_SetMasterVolume(10);
        snd_SetSilence(1);
        snd_SetBufferLength(5);
        snd_StopAllVoices();
        snd_WaveOutDone();
        EXPECT_EQ(sound_Process.mix.mix_MasterVolume, 255);
        EXPECT_EQ(sound_Process.mix.mix_OutputSilence.load(), 0);
        EXPECT_EQ(sound_Process.mix.mix_PlayingBank[3].reserved.load(), 0);
        for (const MixVoice& r : sound_Process.mix.mix_RequestBank) EXPECT_EQ(r.state.load(), 0);
        EXPECT_EQ(Step(), 0);
    }
}

// Mode 0 with a real device sets snd_DirectSound to 1, and the harness then pulls mixed frames
// straight from the mixer.
TEST_F(SndTest, ModeZeroLetsTheDevicePullTheMixer) {
    snd_Init(0);
    ASSERT_EQ(sound_Process.snd.snd_Running, 1);
    EXPECT_EQ(sound_Process.snd.snd_DirectSound, 1);
    test_WriteFile("TONE.WAV", mkdata_WaveBuild(16, 22050, mkdata_WaveTone(22050, 440, 500, 20000)));
    MixSample* tone = snd_SampleLoad("TONE.WAV");
    ASSERT_NE(tone, nullptr);
    // A nonzero key identifies the started voice. While the voice plays, snd_VoiceFind returns
    // that same key.
    uint32_t key = snd_VoicePlay(tone, 0, 255, 0);
    ASSERT_NE(key, 0u);
    EXPECT_EQ(snd_VoiceFind(key), key);
    EXPECT_EQ(snd_CountSampleVoices(tone), 1);
    ASSERT_EQ(Step(), 2205);
    EXPECT_FALSE(AllZero(block));

    // Paused: zeros, and the voice waits.
    snd_SetSilence(1);
    // The position of the voice in playing slot 0 is recorded before the silent step. Getting the
    // same value afterwards shows that silence held the voice in place rather than skipping it
    // ahead.
    int32_t position = sound_Process.mix.mix_PlayingBank[0].position;
    Step();
    EXPECT_TRUE(AllZero(block));
    EXPECT_EQ((int32_t)sound_Process.mix.mix_PlayingBank[0].position, position);
    snd_SetSilence(0);
    Step();
    EXPECT_FALSE(AllZero(block));

    // The master volume is clamped to 0..255: 300 gives 255 and -5 gives 0.
    snd_SetMasterVolume(300);
    EXPECT_EQ(sound_Process.mix.mix_MasterVolume, 255);
    snd_SetMasterVolume(-5);
    EXPECT_EQ(sound_Process.mix.mix_MasterVolume, 0);
    // With a device open, snd_SetStreamVolume returns 1 and clamps 999 to 255.
    EXPECT_EQ(snd_SetStreamVolume(999), 1);
    EXPECT_EQ(sound_Process.mix.mix_StreamVolume, 255);
    snd_SetBufferLength(5);  // the pulling device takes what it needs
    // 8820 bytes is 2205 frames × 2 channels × 2 bytes.
    EXPECT_EQ(sound_Process.snd.snd_BlockBytes, 8820);

    // The device pulls every fourth tick of the game clock.
    uint32_t before = plat_HarnessAudioFrames();
    for (int i = 0; i < 8; i++) plat_HarnessTimerFired(25);
    // Eight ticks at one pull per four ticks give two pulls, so the frame count grows by 2 × 2205
    // = 4410.
    EXPECT_EQ(plat_HarnessAudioFrames(), before + 2 * 2205);

    snd_StopAllVoices();
    // Once all voices are stopped, the old key is no longer found.
    EXPECT_EQ(snd_VoiceFind(key), 0u);
    snd_Shutdown();
    EXPECT_EQ(sound_Process.snd.snd_Running, 0);
    EXPECT_EQ(Step(), 0);
    // A sample returned by snd_SampleLoad is a heap block that the caller frees with mem_Free.
    mem_Free(tone);
}

// Mode 2 queues wave-out buffers that start out filled with silence; each one is refilled only
// when its completion reaches snd_WaveOutDone.
TEST_F(SndTest, WaveOutRefillsEachBufferAsItComesBack) {
    snd_Init(2);
    ASSERT_EQ(sound_Process.snd.snd_Running, 1);
    EXPECT_EQ(sound_Process.snd.snd_DirectSound, 0);
    EXPECT_EQ(sound_Process.snd.snd_BlockBytes, 8820);
    // 100000 frames at 22050 Hz last about 4.5 seconds, so the voice is still playing once the 3
    // seconds of queued silence have gone by.
    auto s = test_Constant8(200, 100000);
    ASSERT_NE(snd_VoicePlay(s->sample, 0, 255, 0), 0u);
    // Three seconds of silence first; each finished buffer is refilled with
    // one tenth of a second of the mix.
    for (int i = 0; i < 30; i++) {
        // Each Step consumes one 2205-frame buffer. The Pump after it delivers that buffer's
        // completion so it is refilled with the mix.
        ASSERT_EQ(Step(), 2205);
        EXPECT_TRUE(AllZero(block)) << i;
        Pump();
    }
    EXPECT_EQ(mix_VoiceIsPlaying(0), 1);
    // The buffers refilled during the silent loop now come back carrying the tone.
    for (int i = 0; i < 6; i++) {
        Step();
        EXPECT_FALSE(AllZero(block)) << i;
        Pump();
    }

    snd_SetBufferLength(12);
    // Length 12 gives 22050 frames, which is 22050 × 4 = 88200 bytes. Length 0 goes back to the
    // default 8820 bytes.
    EXPECT_EQ(sound_Process.snd.snd_BlockBytes, 88200);
    EXPECT_EQ(sound_Process.snd.snd_BlockFrames, 22050);
    snd_SetBufferLength(0);
    EXPECT_EQ(sound_Process.snd.snd_BlockBytes, 8820);

    snd_Shutdown();
    EXPECT_EQ(sound_Process.snd.snd_Running, 0);
    Pump();  // buffers coming back now are not refilled
    // With sound shut down, the harness gets no frames.
    EXPECT_EQ(Step(), 0);
    // The buffers went back to their heap: all three fit again.
    snd_Init(2);
    EXPECT_EQ(sound_Process.snd.snd_Running, 1);
}

TEST_F(SndTest, ModeZeroOnAnEmulatedDeviceUsesWaveOut) {
    // The emulated flag is set only around snd_Init, because it matters only when the device is
    // opened.
    plat_HarnessAudioEmulatedSet(1);
    snd_Init(0);
    plat_HarnessAudioEmulatedSet(0);
    ASSERT_EQ(sound_Process.snd.snd_Running, 1);
    EXPECT_EQ(sound_Process.snd.snd_DirectSound, 0);
    // The wave-out buffers' silence plays first.
    auto s = test_Constant8(200, 100000);
    snd_VoicePlay(s->sample, 0, 255, 0);
    // The first buffer played is one of the buffers queued with silence at open, even though a
    // voice has already started.
    Step();
    EXPECT_TRUE(AllZero(block));
}

// Filling alternate heap 1 with 0x8000-byte blocks until allocation fails means the wave-out
// buffers cannot be allocated, so preparing them fails.
TEST_F(SndTest, AFailedPrepareShowsItsBoxAndLeavesOutputClosed) {
    // The buffers cannot be had: alternate heap 1 is full.
    std::vector<void*> taken;
    while (void* p = mem_AllocInHeap1(0x8000, "filler")) taken.push_back(p);
    // In headless mode the error box is written to stderr, so the test captures stderr to look for
    // its text.
    testing::internal::CaptureStderr();
    snd_Init(2);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("box: Audio Error: Could not prep audio"), std::string::npos) << err;
    EXPECT_EQ(sound_Process.snd.snd_Running, 0);
    EXPECT_EQ(Step(), 0);
    // Once the filler blocks are freed, a second snd_Init(2) succeeds only if the failed attempt
    // closed the device.
    for (void* p : taken) mem_FreeInHeap1(p);
    // The device was closed again: the next open works.
    snd_Init(2);
    EXPECT_EQ(sound_Process.snd.snd_Running, 1);
}

TEST_F(SndTest, SampleLoadRefusesDamagedFilesWithoutKeepingThem) {
    snd_Init(0);
    ASSERT_EQ(sound_Process.snd.snd_Running, 1);
    std::vector<uint8_t> bad = mkdata_WaveBuild(16, 22050, std::vector<int16_t>(100000, 5));
    // Offset 20 of a canonical WAVE file is the fmt chunk's audio format field, where 1 means PCM.
    bad[20] = 3;  // not PCM
    test_WriteFile("BAD.WAV", bad);
    test_WriteFile("GOOD.WAV", mkdata_WaveBuild(8, 11025, std::vector<int16_t>(1000, 256)));
    testing::internal::CaptureStderr();
    // A refused file is freed each time; kept, they would fill the heap.
    for (int i = 0; i < 100; i++) ASSERT_EQ(snd_SampleLoad("BAD.WAV"), nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("\"BAD.WAV\" is not a sound sample"), std::string::npos) << err;
    MixSample* good = snd_SampleLoad("GOOD.WAV");
    ASSERT_NE(good, nullptr);
    // The loaded length is 1000, one byte per frame for 8-bit data.
    EXPECT_EQ(mix_SampleLength(good), 1000u);
    EXPECT_EQ(mix_SampleRateWord(good), 0x08000000u);
    // A 16-bit value of 256 is written as the 8-bit byte 128 + 256/256 = 129, the reverse of the
    // (b - 128) × 256 mapping in test_Sample8.
    EXPECT_EQ(mix_SampleFrames(good)[0], 129);
    mem_Free(good);
}

}  // namespace
