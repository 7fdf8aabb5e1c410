// The streamed music player on the headless audio device: opening, one
// block per frame behind the script, volume and fades, and the music files
// it refuses or plays safely.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/app.h"
#include "fixtures/workdir.h"
#include "music_fixture.h"
#include "platform/harness.h"
#include "platform/window.h"
#include "sound/snd.h"
#include "sound/sound_state.h"
#include "sound_fixture.h"

namespace {

// Writes x little-endian at byte offset `at` of a built file; the tests use it to reshape or
// damage one field.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; i++) v[at + i] = (uint8_t)(x >> (8 * i));
}

// Entry fields in a built file.
constexpr size_t EntryField(int entry, int field) { return 24 + 32 * (size_t)entry + (size_t)field; }

// Builds an entry whose frame data is frames x 2 bytes, all set to level. With the default
// 1032-byte block, each 512 frames fill one block, as bytesToQueue of 3 x 1032 for Entry(512 * 3)
// shows.
MkSbfEntry Entry(uint32_t frames, uint32_t blockSize = 1032, uint8_t level = 200) {
    MkSbfEntry e;
    e.name = std::string("E");
    e.blockSize = blockSize;
    e.frames.assign((size_t)frames * 2, level);
    return e;
}

class StreamTest : public ::testing::Test {
protected:
    TestWorkDir work;
    PlatHwnd hwnd = 0;

    void SetUp() override {
        // The headless platform is chosen through KRX_PLATFORM. KRX_AUDIO and KRX_AUDIODUMP are
        // cleared, so only a test that sets KRX_AUDIO before snd_Init changes the output.
        setenv("KRX_PLATFORM", "headless", 1);
        unsetenv("KRX_AUDIO");
        unsetenv("KRX_AUDIODUMP");
        plat_HarnessReset();
        ASSERT_EQ(plat_Init(), 0);
        test_MusicReset();
        ASSERT_EQ(mem_Heap1Init(), 0);
        hwnd = plat_WindowCreate("MUSICTEST", "KRX", 64, 64, plat_DefWindowProc, 0);
        app_Process.app_MainHwnd = hwnd;
        ASSERT_TRUE(work.Enter("krx_music"));
        test_MixReset();
    }
    void TearDown() override {
        // The stream is closed before sound shuts down, and KRX_AUDIO is cleared so that a test
        // which set it leaves nothing behind.
        music_StreamClose();
        snd_Shutdown();
        unsetenv("KRX_AUDIO");
        work.Leave();
        plat_Shutdown();
        app_Process.app_MainHwnd = 0;
    }
    // Writes M.SBF and M.BIN (program "T") and opens them.
    void Open(const std::vector<uint8_t>& sbf, const std::string& code) {
        test_WriteFile("M.SBF", sbf);
        test_WriteFile("M.BIN", test_Assemble(test_Program(code)));
        // music_StreamOpen gives 0 whether or not the files open, so the tests read
        // music_stream.open to learn the result.
        EXPECT_EQ(music_StreamOpen("M.SBF", "M.BIN", "T"), 0);
    }
    void Updates(int n) {
        for (int i = 0; i < n; i++) music_StreamUpdate();
    }
};

TEST_F(StreamTest, WithoutSoundOutputNothingOpens) {
    // With KRX_AUDIO set to none, sound never runs. Open then leaves the player closed with handle
    // -1 and loads no programs, and the updates and the variable write that follow must queue
    // nothing.
    setenv("KRX_AUDIO", "none", 1);
    snd_Init(0);
    ASSERT_EQ(sound_Process.snd.snd_Running, 0);
    Open(mkdata_SbfBuild({Entry(2000)}), "play 0\nyield");
    EXPECT_EQ(sound_Process.music_stream.open, 0);
    EXPECT_EQ(sound_Process.music_stream.handle, -1);
    EXPECT_EQ(music_ScriptProgramCount(), 0);
    Updates(3);
    music_SetVariable(0, 3);
    EXPECT_EQ(mix_StreamCount(), 0);
}

TEST_F(StreamTest, MissingOrDamagedFilesLeaveItClosed) {
    snd_Init(0);
    ASSERT_EQ(sound_Process.snd.snd_Running, 1);
    test_WriteFile("M.BIN", test_Assemble(test_Program("play 0\nyield")));
    test_WriteFile("M.SBF", mkdata_SbfBuild({Entry(2000)}));
    std::vector<uint8_t> many = mkdata_SbfBuild({Entry(2000)});
    Put32(many, 20, 101);  // more entries than the table holds
    test_WriteFile("MANY.SBF", many);
    test_WriteFile("CUT.SBF", std::vector<uint8_t>(many.begin(), many.begin() + 40));
    // The cases are a missing SBF, a missing BIN, an entry count of 101 and a file cut to 40
    // bytes. Each must leave the player closed and the script idle.
    const std::pair<const char*, const char*> cases[] = {
        {"NONE.SBF", "M.BIN"}, {"M.SBF", "NONE.BIN"}, {"MANY.SBF", "M.BIN"}, {"CUT.SBF", "M.BIN"}};
    for (auto& c : cases) {
        EXPECT_EQ(music_StreamOpen(c.first, c.second, "T"), 0);
        EXPECT_EQ(sound_Process.music_stream.open, 0) << c.first;
        EXPECT_EQ(sound_Process.music_stream.handle, -1) << c.first;
        EXPECT_EQ(sound_Process.music_script.state, MUSIC_SCRIPT_IDLE) << c.first;
    }
    // Setting a variable while closed changes nothing.
    music_SetVariable(0, 3);
    EXPECT_EQ(sound_Process.music_script.vars, nullptr);
}

TEST_F(StreamTest, TheDataSetsMenuMusicPlays) {
    snd_Init(0);
    // mkdata_WriteMusic writes the data set's music files into the work directory. The menu
    // program takes its entry from variable 0, as current reading 2 shows.
    ASSERT_EQ(mkdata_WriteMusic("."), 0);
    music_StreamOpen("KRXMUSIC.SBF", "KRXMUSIC.BIN", "KRX_Menu");
    ASSERT_EQ(sound_Process.music_stream.open, 1);
    EXPECT_EQ(sound_Process.music_stream.entryCount, 5);
    music_SetVariable(0, 2);
    music_StreamUpdate();  // the script picks the entry; no block this frame
    EXPECT_EQ(sound_Process.music_stream.current, 2);
    EXPECT_EQ(mix_StreamCount(), 0);
    EXPECT_EQ(sound_Process.music_stream.fadeLevel, 0);  // fades in from silence
    int32_t before = sound_Process.music_stream.fadeLevel;
    // Nothing is pulled from the device during these 40 frames, so the fade only rises and the
    // queue fills to 13 blocks and no further.
    for (int i = 0; i < 40; i++) {
        music_StreamUpdate();
        EXPECT_LE(mix_StreamCount(), 13);
        EXPECT_GE(sound_Process.music_stream.fadeLevel, before);
        before = sound_Process.music_stream.fadeLevel;
    }
    EXPECT_EQ(mix_StreamCount(), 13);  // never more than 13 wait
    std::vector<int16_t> block(2205 * 2);
    // One device step of 2205 frames takes blocks from the queue and must produce some non-zero
    // sample.
    ASSERT_EQ(plat_HarnessAudioStep(block.data(), 2205), 2205);
    bool sound = false;
    for (int16_t s : block) sound |= s != 0;
    EXPECT_TRUE(sound);
    EXPECT_LT(mix_StreamCount(), 13);

    // A sub-choice fades the next entry towards a random level of 144..255.
    music_SetVariable(1, 1);
    music_SetVariable(0, 4);
    // Each frame also steps the device, so queued blocks drain and the current entry can end. The
    // 200-frame bound keeps the loop finite. fadeTarget has 16 fraction bits, so 144 << 16 is
    // level 144.
    for (int i = 0; i < 200 && sound_Process.music_stream.current != 4; i++) {
        music_StreamUpdate();
        plat_HarnessAudioStep(nullptr, 0);
    }
    EXPECT_EQ(sound_Process.music_stream.current, 4);
    EXPECT_GE(sound_Process.music_stream.fadeTarget, 144 << 16);

    music_StreamClose();
    // Closing drops the queued blocks, idles the script and unloads its programs.
    EXPECT_EQ(sound_Process.music_stream.open, 0);
    EXPECT_EQ(mix_StreamCount(), 0);
    EXPECT_EQ(sound_Process.music_script.state, MUSIC_SCRIPT_IDLE);
    EXPECT_EQ(music_ScriptProgramCount(), 0);
}

TEST_F(StreamTest, VolumeScalesTheFadeLevel) {
    snd_Init(0);
    Open(mkdata_SbfBuild({Entry(5000)}), "push 255\nout 8\nclear\nplay 0\nyield");
    // A volume of 128 with a fade level of 255 gives a mixer volume of (255 x 128) >> 8 = 127.
    music_SetVolume(128);
    Updates(2);
    EXPECT_EQ(mix_StreamCount(), 1);
    EXPECT_EQ(sound_Process.mix.mix_StreamVolume, 127);
    const std::pair<int32_t, int32_t> clamp[] = {{-3, 0}, {300, 255}, {77, 77}};
    for (auto& c : clamp) {
        // Volumes are clamped to 0..255: -3 becomes 0, 300 becomes 255, and 77 stays.
        music_SetVolume(c.first);
        EXPECT_EQ(sound_Process.music_stream.masterVolume, c.second);
    }
}

TEST_F(StreamTest, FadesNeverGoBelowZero) {
    snd_Init(0);
    // Two blocks, but a length of one and a half: the step is taken over one
    // block and the second would go below 0.
    std::vector<uint8_t> sbf = mkdata_SbfBuild({Entry(1024 * 2)});
    // A length of 1032 + 516 is one and a half blocks. The fall from 255 to 0 is taken over the
    // one whole block, so fadeStep is -255 in 16.16 fixed point, and the second block ends at 0
    // instead of going below it.
    Put32(sbf, EntryField(0, 20), 1032 + 516);
    Open(sbf, "push 255\nout 8\nclear\npush 0\nout 9\nclear\nplay 0\nyield");
    music_StreamUpdate();
    EXPECT_EQ(sound_Process.music_stream.fadeStep, -(255 << 16));
    for (int i = 0; i < 2; i++) {
        music_StreamUpdate();
        EXPECT_GE(sound_Process.music_stream.fadeLevel, 0);
        EXPECT_GE(sound_Process.mix.mix_StreamVolume, 0);
    }
    EXPECT_EQ(mix_StreamCount(), 2);
    EXPECT_EQ(sound_Process.music_stream.fadeLevel, 0);
}

TEST_F(StreamTest, AnEntryShorterThanABlockTakesItsFadeAtOnce) {
    snd_Init(0);
    std::vector<uint8_t> sbf = mkdata_SbfBuild({Entry(512)});
    Put32(sbf, EntryField(0, 20), 100);
    Open(sbf, "push 0\nout 8\nclear\npush 200\nout 9\nclear\nplay 0\nyield");
    music_StreamUpdate();
    // 200 << 16 is level 200 in 16.16 fixed point, reached on the first update, leaving no step to
    // take.
    EXPECT_EQ(sound_Process.music_stream.fadeLevel, 200 << 16);
    EXPECT_EQ(sound_Process.music_stream.fadeStep, 0);
    music_StreamUpdate();
    EXPECT_EQ(mix_StreamCount(), 1);  // still one whole block
    EXPECT_EQ(sound_Process.mix.mix_StreamVolume, 199);  // (200 x 255) >> 8
}

// An entry that plays nothing, or ends early, has the script stepped again.
struct EntryCase {
    const char* what;
    uint32_t blockSize;  // patched in; 0 keeps the built one
    uint32_t length;     // patched in; 0 keeps it
    uint32_t lengthWord; // patched into the first block; 0 keeps it
    int32_t queued;      // blocks on the mixer's stream after the updates
    int32_t steps;       // script steps in 12 updates
};

TEST_F(StreamTest, EntriesThePlayerCannotPlay) {
    snd_Init(0);
    const EntryCase cases[] = {
        {"playable", 0, 0, 0, 9, 3},
        {"block size 0x10000", 0x10000, 0, 0, 0, 12},
        {"block over a ring buffer", 20000, 0, 0, 0, 12},
        {"block without room for its header", 8, 0, 0, 0, 12},
        {"shorter than a block", 0, 100, 0, 6, 6},
        {"length word past its block", 0, 0, 1025, 6, 3},
        {"file ends inside the entry", 0, 1032 * 40, 0, 8, 2},
        {"empty", 0, 0xFFFFFFFF, 0, 0, 12},
    };
    // An update that steps the script queues no block. The playable four-block entry therefore
    // gives steps at updates 1, 6 and 11 and nine blocks between them. Entries the player refuses
    // queue nothing and have the script stepped on all 12 updates. An entry shorter than a block
    // alternates one step and one block.
    for (const EntryCase& c : cases) {
        // The mixer count is reset for each case, and Open rewrites both files and reopens them,
        // so no count carries over.
        test_MixReset();
        std::vector<uint8_t> sbf = mkdata_SbfBuild({Entry(512 * 4)});
        if (c.blockSize) Put32(sbf, EntryField(0, 24), c.blockSize);
        // A length of 0 in the table means the built length is kept, so 0xFFFFFFFF stands for
        // patching in a real 0, the empty entry.
        if (c.length) Put32(sbf, EntryField(0, 20), c.length == 0xFFFFFFFF ? 0 : c.length);
        // In a one-entry file, offset 24 + 32 is where the first block begins.
        if (c.lengthWord) Put32(sbf, 24 + 32, c.lengthWord);
        Open(sbf, "loop:\nincg 0\nplay 0\njmp loop");
        ASSERT_EQ(sound_Process.music_stream.open, 1) << c.what;
        Updates(12);
        EXPECT_EQ(mix_StreamCount(), c.queued) << c.what;
        EXPECT_EQ(test_Global(0), c.steps) << c.what;
        EXPECT_GE(sound_Process.music_stream.fadeLevel, 0) << c.what;
    }
}

TEST_F(StreamTest, AnEntryPastTheEndPlaysEntryZero) {
    snd_Init(0);
    Open(mkdata_SbfBuild({Entry(512 * 3), Entry(512 * 5)}), "play 7\nplay 1\nyield");
    // play 7 is past the two entries, so entry 0 plays its three blocks of 1032 bytes. Updates 2
    // to 4 queue those blocks, and update 5 steps the script on to play 1, giving 5 x 1032 bytes.
    music_StreamUpdate();
    EXPECT_EQ(sound_Process.music_stream.current, 0);
    EXPECT_EQ(sound_Process.music_stream.bytesToQueue, 3 * 1032);
    Updates(4);
    EXPECT_EQ(sound_Process.music_stream.current, 1);
    EXPECT_EQ(sound_Process.music_stream.bytesToQueue, 5 * 1032);
}

TEST_F(StreamTest, AStoppedScriptLetsTheEntryFinish) {
    snd_Init(0);
    Open(mkdata_SbfBuild({Entry(512 * 2)}), "play 0\nbyte 200");
    // play ends the step, so the first update only starts entry 0, and the next two queue its two
    // blocks.
    Updates(3);
    EXPECT_EQ(mix_StreamCount(), 2);
    music_StreamUpdate();  // the unknown opcode stops the machine
    EXPECT_EQ(sound_Process.music_script.state, MUSIC_SCRIPT_IDLE);
    EXPECT_EQ(sound_Process.music_script.fault, MUSIC_FAULT_OPCODE);
    // With the machine idle, the stream stays open, and the entry's two queued blocks are all that
    // remain; no more are added.
    Updates(3);
    EXPECT_EQ(sound_Process.music_stream.open, 1);
    EXPECT_EQ(mix_StreamCount(), 2);
}

}  // namespace
