// Force feedback: settings file, requests, composition, dispatch and the
// aircraft frame.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "input/input_state.h"
#include "input/instate.h"
#include "joy_fixture.h"
#include "base/settings.h"

namespace {

// The process id is part of the name so that concurrent runs sharing the temp directory do not
// overwrite each other's files.
std::string TempPath(const char* name) {
    return testing::TempDir() + "krx_ffb_" + std::to_string(getpid()) + "_" + name;
}

// Returns an empty string when the file cannot be opened, so a missing file and an empty one read
// the same.
std::string ReadAll(const std::string& path) {
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}

// ASSERT_NE in a void helper returns only from this helper; the calling test carries on.
void WriteAll(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// Compares bytewise with the defaults array, so every field of every pair has to match exactly.
bool TableIsDefault() { return memcmp(input_Process.ffb.ffb_SettingsTable, ffb_SettingsDefaults, sizeof input_Process.ffb.ffb_SettingsTable) == 0; }

// ---- settings file ----

TEST_F(JoyTest, SettingsFileIsWrittenAsSpecifiedAndReadBack) {
    // JOLT is switched off and CRASH given a scale of 2.5 so that a non-default pair shows up in
    // both the header section and the last line.
    std::string path = TempPath("write.ffb");
    input_Process.ffb.ffb_SettingsTable[FFB_JOLT] = {0, 0.75f};
    input_Process.ffb.ffb_SettingsTable[FFB_CRASH] = {1, 2.5f};
    ASSERT_EQ(ffb_SettingsWrite(path.c_str()), 0);
    std::string text = ReadAll(path);
    std::string expectStart =
        "//############################################\r\n"
        "// Tarvesk Force Feedback Settings File\r\n"
        "//############################################\r\n"
        "\r\n"
        "VERSION 1\r\n"
        "\r\n"
        "// OVERALL SCALARS\r\n"
        "FORCE 1 1.000000\r\n"
        "RESISTENCE 1 1.000000\r\n"
        "VIBRATE 1 1.000000\r\n"
        "TWITCH 1 1.000000\r\n"
        "JOLT 0 0.750000\r\n"
        "SHOCK 1 1.000000\r\n"
        "\r\n"
        "// FORCE\r\n"
        "YAW 1 1.000000\r\n";
    // Only the head and tail are compared in full; the middle sections are checked by the find
    // below and by the line count.
    EXPECT_EQ(text.substr(0, expectStart.size()), expectStart);
    std::string expectEnd =
        "// TWITCH\r\n"
        "FIRE_CANNON 1 1.000000\r\n"
        "\r\n"
        "// JOLT\r\n"
        "LAUNCH_MISSILE 1 1.000000\r\n"
        "DROP_BOMB 1 1.000000\r\n"
        "JETTISON_ORDNANCE 1 1.000000\r\n"
        "TOUCHDOWN 1 1.000000\r\n"
        "EJECT 1 1.000000\r\n"
        "PARACHUTE 1 1.000000\r\n"
        "\r\n"
        "// SHOCK\r\n"
        "AFTERBURNER 1 1.000000\r\n"
        "BULLET_HIT 1 1.000000\r\n"
        "MISSILE_HIT 1 1.000000\r\n"
        "EXPLODE 1 1.000000\r\n"
        "CRASH 1 2.500000\r\n";
    // Guards the substr below from running with a start position past the beginning of the text.
    ASSERT_GE(text.size(), expectEnd.size());
    EXPECT_EQ(text.substr(text.size() - expectEnd.size()), expectEnd);
    EXPECT_NE(text.find("\r\n// VIBRATE\r\nSTRESS 1 1.000000\r\nENGINE 1 1.000000\r\nGROUND_FRICTION 1 "
                        "1.000000\r\n\r\n"),
              std::string::npos);
    // Every line ends in CR LF, and nothing is left beside the file.
    size_t lf = 0;
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n') {
            lf++;
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << i;
        }
    // 44 line feeds, each one checked above to be preceded by a carriage return.
    EXPECT_EQ(lf, 44u);
    // The name of the settings file plus a dot; a file left in the temp directory starting with
    // this would mean a temporary file from the write was never renamed or removed. rfind with
    // position 0 is a starts-with test.
    std::string prefix = TempPath("write.ffb.").substr(testing::TempDir().size());
    for (const auto& e : std::filesystem::directory_iterator(testing::TempDir()))
        EXPECT_NE(e.path().filename().string().rfind(prefix, 0), 0u) << e.path();

    // The written table is saved, then the live table is reset to defaults, so a successful read
    // has to restore every pair from the file.
    FfbSetting written[FFB_SETTING_COUNT];
    memcpy(written, input_Process.ffb.ffb_SettingsTable, sizeof written);
    memcpy(input_Process.ffb.ffb_SettingsTable, ffb_SettingsDefaults, sizeof input_Process.ffb.ffb_SettingsTable);
    ASSERT_EQ(ffb_SettingsRead(path.c_str()), 0);
    EXPECT_EQ(memcmp(input_Process.ffb.ffb_SettingsTable, written, sizeof written), 0);
    remove(path.c_str());
    // A file that cannot be written leaves -1.
    EXPECT_EQ(ffb_SettingsWrite((testing::TempDir() + "no/such/dir/KRX.FFB").c_str()), -1);
}

TEST_F(JoyTest, SettingsReadTakesTheLastVersionAndKeepsDefaultsOtherwise) {
    // Rules shown by the rows: the last VERSION line decides, keywords are case-insensitive, lines
    // starting with // are skipped, a line with too few words or a bad number keeps the default, a
    // repeated name takes its last value and a missing final newline is accepted.
    struct Case {
        const char* text;
        int32_t result;
        int32_t pair;  // checked pair after a successful read, -1 none
        FfbSetting value;
    } cases[] = {
        {"VERSION 1\nJOLT 0 0.5\n", 0, FFB_JOLT, {0, 0.5f}},
        {"VERSION 2\nJOLT 0 0.5\n", -1, -1, {}},
        {"JOLT 0 0.5\n", -1, -1, {}},
        {"VERSION 2\nJOLT 0 0.5\nVERSION 1\n", 0, FFB_JOLT, {0, 0.5f}},
        {"VERSION 1\nJOLT 0 0.5\nVERSION 2\n", -1, -1, {}},
        {"VERSION\nJOLT 0 0.5\n", -1, -1, {}},
        {"VERSION one\n", -1, -1, {}},
        {"version 1\njolt 3 0.25\n", 0, FFB_JOLT, {3, 0.25f}},
        {"// VERSION 2\nVERSION 1\r\nG 0 2.0\r\n", 0, FFB_G, {0, 2.0f}},
        {"VERSION 1\n\n\t  YAW   0   -1.5   trailing words\n", 0, FFB_YAW, {0, -1.5f}},
        {"VERSION 1\nYAW 0\n", 0, FFB_YAW, {1, 1.0f}},             // too few words
        {"VERSION 1\nYAW x 0.5\n", 0, FFB_YAW, {1, 1.0f}},         // damaged number
        {"VERSION 1\nYAW 0 nan\n", 0, FFB_YAW, {1, 1.0f}},
        {"VERSION 1\nYAW 0 1e999\n", 0, FFB_YAW, {1, 1.0f}},
        {"VERSION 1\nYAW 99999999999 1\n", 0, FFB_YAW, {1, 1.0f}},
        {"VERSION 1\nYAWN 0 0.5\n", 0, FFB_YAW, {1, 1.0f}},
        {"VERSION 1\nYAW 0 0.5\nYAW 1 0.25\n", 0, FFB_YAW, {1, 0.25f}},
        {"VERSION 1\nCRASH 0 0.5", 0, FFB_CRASH, {0, 0.5f}},  // no final newline
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // SHOCK is spoiled before each parse; reading enabled as 1 afterwards proves a successful
        // parse starts from the defaults, and TableIsDefault proves a failed one leaves the
        // defaults too.
        input_Process.ffb.ffb_SettingsTable[FFB_SHOCK] = {0, 9.0f};  // whatever was there before is replaced
        EXPECT_EQ(ffb_SettingsParse(c.text, strlen(c.text)), c.result);
        if (c.pair < 0) {
            EXPECT_TRUE(TableIsDefault());
            continue;
        }
        EXPECT_EQ(input_Process.ffb.ffb_SettingsTable[c.pair].enabled, c.value.enabled);
        EXPECT_FLOAT_EQ(input_Process.ffb.ffb_SettingsTable[c.pair].scale, c.value.scale);
        EXPECT_EQ(input_Process.ffb.ffb_SettingsTable[FFB_SHOCK].enabled, 1);
    }
}

TEST_F(JoyTest, SettingsReadOfMissingLargeOrDamagedFiles) {
    // A missing file and a null path both fail with -1 and leave the defaults.
    EXPECT_EQ(ffb_SettingsRead(TempPath("missing.ffb").c_str()), -1);
    EXPECT_TRUE(TableIsDefault());
    EXPECT_EQ(ffb_SettingsRead(nullptr), -1);

    std::string path = TempPath("damaged.ffb");
    // Binary junk, a NUL that ends its line's text, a huge line, and a good
    // line after them.
    std::string text = "VERSION 1\n";
    // The length is given so the embedded NUL is kept; the text after it is ignored, leaving a
    // bare "JOLT" with too few words.
    text += std::string("JOLT\0 0 0.5\n", 12);
    // A single 50000-character line of junk that the reader has to step over.
    text.append(100000 / 2, 'x').append("\n");
    text += "\xff\xfe\x01 2 3\n";
    text += "TOUCHDOWN 0 0.125\n";
    WriteAll(path, text.substr(0, FFB_SETTINGS_MAX_SIZE));
    EXPECT_EQ(ffb_SettingsRead(path.c_str()), 0);
    // JOLT keeps its default because its line was cut short by the NUL.
    EXPECT_EQ(input_Process.ffb.ffb_SettingsTable[FFB_JOLT].enabled, 1);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_SettingsTable[FFB_TOUCHDOWN].scale, 0.125f);
    // Past the size a settings file can have: refused, defaults stay.
    WriteAll(path, std::string("VERSION 1\nJOLT 0 0.5\n").append(FFB_SETTINGS_MAX_SIZE, '\n'));
    EXPECT_EQ(ffb_SettingsRead(path.c_str()), -1);
    EXPECT_TRUE(TableIsDefault());
    remove(path.c_str());
}

// Start-up writes the defaults over a settings file it could not read: the
// player's old file is kept as NAME.bak first, and only then.
TEST_F(JoyTest, UnreadSettingsFileIsKeptBeforeTheDefaultsReplaceIt) {
    std::string path = TempPath("KRX.FFB");
    std::string bak = path + ".bak";
    remove(bak.c_str());
    // The O in VERSION is a zero, so the read fails and the file counts as unread.
    const std::string damaged = "VERSI0N 1\r\nJOLT 0 0.5\r\n";
    WriteAll(path, damaged);
    ASSERT_EQ(ffb_SettingsRead(path.c_str()), -1);
    // The backup is expected to be reported as exactly one line on stderr that names the .bak
    // path.
    testing::internal::CaptureStderr();
    ASSERT_EQ(ffb_SettingsWrite(path.c_str()), 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadAll(bak), damaged);
    EXPECT_NE(err.find(bak), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The defaults written over the damaged file must read back cleanly.
    EXPECT_EQ(ffb_SettingsRead(path.c_str()), 0);
    // A file that was read is replaced without a copy; so is a missing one.
    remove(bak.c_str());
    // The file was just read successfully, so this write must not create a .bak.
    ASSERT_EQ(ffb_SettingsWrite(path.c_str()), 0);
    remove(path.c_str());
    EXPECT_EQ(ffb_SettingsRead(path.c_str()), -1);
    ASSERT_EQ(ffb_SettingsWrite(path.c_str()), 0);
    // Neither the write after a successful read nor the write over a missing file left a backup,
    // so the removed .bak is still absent and reads as empty.
    EXPECT_EQ(ReadAll(bak), "");
    remove(path.c_str());
}

// ---- pool and requests ----

class RequestTest : public JoyTest {
protected:
    // A pool of four requests keeps the exhaustion test short.
    void SetUp() override {
        JoyTest::SetUp();
        ASSERT_EQ(ffb_Init(4), 0);
    }
    // Walks from the tail back along prev, which yields the requests in the order they were
    // queued.
    static std::vector<_FEEDBACK_EVENT> Queue() {  // oldest first
        std::vector<_FEEDBACK_EVENT> out;
        for (_FEEDBACK_EVENT* e = input_Process.ffb.ffb_ActiveList.tail; e; e = e->prev) out.push_back(*e);
        return out;
    }
};

TEST_F(RequestTest, PoolOfRequestsRunsOutAndComesBack) {
    EXPECT_EQ(input_Process.ffb.ffb_FreeList.count, 4);
    // Four requests fill the pool; the fifth and the crash event both fail with -1 and queue
    // nothing.
    for (int i = 0; i < 4; i++) EXPECT_EQ(ffb_ShockRequest(0.1f * (float)i, 100), 0);
    EXPECT_EQ(ffb_ShockRequest(1.0f, 100), -1);
    EXPECT_EQ(ffb_EventCrash(), -1);
    EXPECT_EQ(input_Process.ffb.ffb_ActiveList.count, 4);
    auto q = Queue();
    EXPECT_FLOAT_EQ(q[0].shock.magnitude, 0.0f);
    EXPECT_FLOAT_EQ(q[3].shock.magnitude, 0.3f);
    EXPECT_EQ(q[0].active, 1);
    ffb_FrameDispatch();  // no joystick: every request is dropped
    EXPECT_EQ(input_Process.ffb.ffb_ActiveList.count, 0);
    EXPECT_EQ(input_Process.ffb.ffb_FreeList.count, 4);
    // A pool of at least one.
    ASSERT_EQ(ffb_Init(0), 0);
    EXPECT_EQ(input_Process.ffb.ffb_FreeList.count, 1);
    // After shutdown both lists are empty and any request fails.
    ffb_Shutdown();
    EXPECT_EQ(input_Process.ffb.ffb_FreeList.count + input_Process.ffb.ffb_ActiveList.count, 0);
    EXPECT_EQ(ffb_ForceRequest(0, 0), -1);
}

// Continuous kinds (force, resistance, vibration) that are switched off still queue a request
// carrying zeros, while twitch, jolt and shock that are switched off queue nothing and still
// return 0.
TEST_F(RequestTest, DisabledKindsQueueZerosOrNothing) {
    input_Process.ffb.ffb_SettingsTable[FFB_FORCE].enabled = 0;
    input_Process.ffb.ffb_SettingsTable[FFB_RESISTENCE].enabled = 0;
    input_Process.ffb.ffb_SettingsTable[FFB_VIBRATE].enabled = 0;
    EXPECT_EQ(ffb_ForceRequest(0.5f, 0.5f), 0);
    EXPECT_EQ(ffb_ResistenceRequest(1, 1, 1, 1), 0);
    EXPECT_EQ(ffb_VibrateRequest(0.7f), 0);
    auto q = Queue();
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].kind, EJOY_EFFECT_FORCE);
    // Summing the components checks both of them for zero in one comparison.
    EXPECT_EQ(q[0].force.x + q[0].force.y, 0.0f);
    EXPECT_EQ(q[1].resistence.a + q[1].resistence.d, 0.0f);
    EXPECT_EQ(q[2].vibrate.magnitude, 0.0f);
    ffb_StopAll();
    // Twitch off: the cannon queues nothing though its own pair is on.
    input_Process.ffb.ffb_SettingsTable[FFB_TWITCH].enabled = 0;
    EXPECT_EQ(ffb_EventFireCannon(), 0);
    EXPECT_EQ(ffb_TwitchRequest(0, 1, 100, 0), 0);
    input_Process.ffb.ffb_SettingsTable[FFB_JOLT].enabled = 0;
    EXPECT_EQ(ffb_JoltRequest(0, 1, 100, 0), 0);
    input_Process.ffb.ffb_SettingsTable[FFB_SHOCK].enabled = 0;
    EXPECT_EQ(ffb_ShockRequest(1, 100), 0);
    EXPECT_EQ(input_Process.ffb.ffb_ActiveList.count, 0);
    // The event's own pair off: nothing, whatever its kind says.
    memcpy(input_Process.ffb.ffb_SettingsTable, ffb_SettingsDefaults, sizeof input_Process.ffb.ffb_SettingsTable);
    input_Process.ffb.ffb_SettingsTable[FFB_EXPLODE].enabled = 0;
    EXPECT_EQ(ffb_EventExplode(), 0);
    EXPECT_EQ(input_Process.ffb.ffb_ActiveList.count, 0);
}

// Each event's own pair is given a scale of 2, so y or the magnitude is twice the event's base
// value; for example, the missile launch's 1.8 comes from a base of 0.9.
TEST_F(RequestTest, EventsQueueTheirEffectScaled) {
    struct Case {
        int32_t (*event)(void);
        int32_t pair;
        int32_t kind;
        float y;  // or the shock's magnitude, for a scale of 2
        int32_t ms, flag;
    } cases[] = {
        {ffb_EventFireCannon, FFB_FIRE_CANNON, EJOY_EFFECT_TWITCH, 1.0f, 100, 0},
        {ffb_EventLaunchMissile, FFB_LAUNCH_MISSILE, EJOY_EFFECT_JOLT, 1.8f, 600, 1},
        {ffb_EventDropBomb, FFB_DROP_BOMB, EJOY_EFFECT_JOLT, 1.8f, 700, 1},
        {ffb_EventJettison, FFB_JETTISON_ORDNANCE, EJOY_EFFECT_JOLT, 1.6f, 1000, 1},
        {ffb_EventTouchdown, FFB_TOUCHDOWN, EJOY_EFFECT_JOLT, -2.0f, 3000, 0},
        {ffb_EventEject, FFB_EJECT, EJOY_EFFECT_JOLT, 2.0f, 1500, 0},
        {ffb_EventParachute, FFB_PARACHUTE, EJOY_EFFECT_JOLT, -2.0f, 1500, 0},
        {ffb_EventAfterburner, FFB_AFTERBURNER, EJOY_EFFECT_SHOCK, 0.7f, 1000, 0},
        {ffb_EventBulletHit, FFB_BULLET_HIT, EJOY_EFFECT_SHOCK, 2.0f, 400, 0},
        {ffb_EventMissileHit, FFB_MISSILE_HIT, EJOY_EFFECT_SHOCK, 2.0f, 500, 0},
        {ffb_EventExplode, FFB_EXPLODE, EJOY_EFFECT_SHOCK, 2.0f, 1000, 0},
        {ffb_EventCrash, FFB_CRASH, EJOY_EFFECT_SHOCK, 2.0f, 1500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ffb_SettingNames[c.pair]);
        // The scale is not reset between rows; each row touches only its own pair, so earlier rows
        // cannot change its result.
        input_Process.ffb.ffb_SettingsTable[c.pair].scale = 2.0f;
        ASSERT_EQ(c.event(), 0);
        auto q = Queue();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].kind, c.kind);
        if (c.kind == EJOY_EFFECT_SHOCK) {
            EXPECT_FLOAT_EQ(q[0].shock.magnitude, c.y);
            EXPECT_EQ(q[0].shock.milliseconds, c.ms);
        } else {
            EXPECT_EQ(q[0].twitch.x, 0.0f);
            EXPECT_FLOAT_EQ(q[0].twitch.y, c.y);
            EXPECT_EQ(q[0].twitch.milliseconds, c.ms);
            EXPECT_EQ(q[0].twitch.flag, c.flag);
        }
        // Emptying the queue lets the next row expect exactly one request.
        ffb_StopAll();
    }
}

// ---- composition ----

TEST_F(RequestTest, ForceComposition) {
    // Degrees to radians.
    const float k = 0.017453f;
    struct Case {
        float yaw, pitch, velocity, g, balance, level;
        float x, y;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0, 0, 1, 0.5f, 0, 0, 0, 0.45f + 0.1f},  // yaw term and velocity
        {90, 0, 1, 0, 0, 0, 0.45f * std::sin(90 * k), 0.45f * std::cos(90 * k) + 0.1f},
        {100, 0, 1, 0, 0, 0, 0, 0.1f},  // yaw beyond 90: no yaw term; pitch 0: none either
        {100, 60, 1, 0, 0, 0, 0.35f * std::sin(100 * k), 0.1f + 0.35f * std::cos(100 * k)},
        {0, 60, 1, 0, 0, 0, 0, 0.45f + 0.35f + 0.1f},
        {0, -60, 1, 0, 0, 0, 0, 0.45f - 0.35f + 0.1f},
        {0, 15, 1, 0, 0, 0, 0, 0.45f + 0.35f * std::sin(30 * k) + 0.1f},
        {0, 0, 0, 5, 0, 0, 0, -0.125f},
        {0, 0, 0, -3, 0, 0, 0, 1.0f},
        {0, 0, 0, -1.5f, 0, 0, 0, 0.125f},
        {0, 0, 0, -4, 0, 0, 0, 1.0f},
        {0, 0, 0, 9, 0, 0, 0, -1.0f},
        {0, 0, 0, 0.99f, 0, 0, 0, 0},
        {0, 0, 0, 0, 0.5f, 0.4f, 0.5f + 0.2f, 0},
    };
    // Rows show a 0.45 yaw term only for yaws up to 90 degrees, a 0.35 pitch term that follows the
    // sine of twice the pitch (15 degrees gives 0.35 x sin 30 = 0.175), 0.1 for velocity 1, and a
    // g term that for example gives -0.125 at 5 g and 1.0 at -3 g.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yaw << " " << c.pitch << " " << c.velocity << " " << c.g);
        ffb_YawSet(c.yaw);
        ffb_PitchSet(c.pitch);
        ffb_VelocitySet(c.velocity);
        ffb_GSet(c.g);
        ffb_BalanceSet(c.balance);
        ffb_LevelSet(c.level);
        ASSERT_EQ(ffb_ForceCompose(), 0);
        auto q = Queue();
        ASSERT_EQ(q.size(), 1u);
        EXPECT_NEAR(q[0].force.x, c.x, 1e-5);
        EXPECT_NEAR(q[0].force.y, c.y, 1e-5);
        ffb_StopAll();
    }
    // Each source's own scale, and a source switched off.
    input_Process.ffb.ffb_SettingsTable[FFB_G].scale = 0.5f;
    input_Process.ffb.ffb_SettingsTable[FFB_VELOCITY].enabled = 0;
    ffb_GSet(5);
    ffb_VelocitySet(1);
    ffb_ForceCompose();
    EXPECT_NEAR(Queue()[0].force.y, 0.45f - 0.0625f, 1e-5);
}

// Negative stress counts as zero; with stress 0.1, the engine raises the magnitude to 0.25 and
// ground friction to 0.35, while stress 0.3 or 0.5 passes through unchanged.
TEST_F(RequestTest, VibrationComposition) {
    struct Case {
        float stress, engine, friction, expect;
    } cases[] = {
        {0, 0, 0, 0},
        {-0.5f, 0, 0, 0},
        {0.3f, 1.0f, 0, 0.3f},
        {0.1f, 1.0f, 0, 0.25f},
        {0.1f, 0, 1.0f, 0.35f},
        {0.5f, 1.0f, 1.0f, 0.5f},
    };
    for (const Case& c : cases) {
        ffb_StressSet(c.stress);
        ffb_EngineSet(c.engine);
        ffb_GroundFrictionSet(c.friction);
        ASSERT_EQ(ffb_VibrateCompose(), 0);
        EXPECT_FLOAT_EQ(Queue()[0].vibrate.magnitude, c.expect);
        ffb_StopAll();
    }
    // A stress source that is switched off contributes nothing, whatever stress was set.
    input_Process.ffb.ffb_SettingsTable[FFB_STRESS].enabled = 0;
    ffb_StressSet(0.9f);
    ffb_VibrateCompose();
    EXPECT_FLOAT_EQ(Queue()[0].vibrate.magnitude, 0.0f);
}

// ---- dispatch to the effects ----

class DispatchTest : public JoyTest {
protected:
    // Adds a stick with or without force feedback and starts the input layer with it.
    void Begin(bool ffb = true) {
        dev_ = Add("Force Stick", ffb);
        Start(true);
    }
    // -1 until Begin has added a device.
    int32_t dev_ = -1;
};

TEST_F(DispatchTest, InitCreatesTheSixEffectsWithTheirGainsAndDefaults) {
    // Added first, so the plain device is the list head and the force stick comes next.
    Add("Plain");
    Begin();
    _EJOY_INFO* plain = input_Process.ejoy.ejoy_InfoHead;
    _EJOY_INFO* stick = plain->next;
    EXPECT_EQ(plain->effectCount, 0);
    ASSERT_EQ(stick->effectCount, 6);
    const char* names[] = {"Force", "Resistence", "Vibrate", "Twitch", "Jolt", "Shock"};
    int32_t kind = 0;
    // The six effects are linked in kind order, 0 through 5.
    for (_EJOY_EFFECT* e = stick->effectHead; e; e = e->next, kind++) {
        EXPECT_EQ(e->kind, kind);
        EXPECT_STREQ(e->name, names[kind]);
    }
    auto* force = (_EJOY_EFFECT_FORCE*)ejoy_EffectFind(stick, EJOY_EFFECT_FORCE);
    auto* twitch = (_EJOY_EFFECT_TWITCH*)ejoy_EffectFind(stick, EJOY_EFFECT_TWITCH);
    auto* shock = (_EJOY_EFFECT_SHOCK*)ejoy_EffectFind(stick, EJOY_EFFECT_SHOCK);
    // The gains point into the live settings table, so a later scale change takes effect without
    // creating the effects again.
    EXPECT_EQ(force->gain, &input_Process.ffb.ffb_SettingsTable[FFB_FORCE].scale);
    EXPECT_EQ(shock->gain, &input_Process.ffb.ffb_SettingsTable[FFB_SHOCK].scale);
    EXPECT_FLOAT_EQ(((_EJOY_EFFECT_RESISTENCE*)ejoy_EffectFind(stick, 1))->c, 0.5f);
    EXPECT_FLOAT_EQ(((_EJOY_EFFECT_VIBRATE*)ejoy_EffectFind(stick, 2))->magnitude, 0.25f);
    EXPECT_FLOAT_EQ(twitch->y, 1.0f);
    EXPECT_EQ(twitch->milliseconds, 500);
    EXPECT_EQ(twitch->directionFlag, 1);
    EXPECT_FLOAT_EQ(shock->magnitude, 1.0f);
    EXPECT_EQ(ffb_DeviceEffectsCreate(nullptr), -1);
    // The feedback flag follows the active joystick and the setting.
    EXPECT_EQ(ffb_ActiveCompute(1), 1);
    EXPECT_EQ(ffb_ActiveCompute(0), 0);
    ejoy_DeviceSelect(plain);
    EXPECT_EQ(ffb_ActiveCompute(1), 0);
}

TEST_F(DispatchTest, OldestRequestFirstAndGainsFromTheSettings) {
    // The shock is queued before the force and has to reach the device first.
    Begin();
    input_Process.ffb.ffb_SettingsTable[FFB_SHOCK].scale = 0.5f;
    ffb_ShockRequest(1.0f, 200);
    ffb_ForceRequest(0.25f, 0.0f);
    ffb_FrameDispatch();
    EXPECT_EQ(input_Process.ffb.ffb_ActiveList.count, 0);
    auto params = Log(PLAT_JOYLOG_SETPARAMS);
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].kind, PLAT_EFFECT_SQUARE);
    // A magnitude of 1.0 at scale 0.5 is sent as 5000, and 200 ms as a duration of 200000.
    EXPECT_EQ(params[0].params.periodMagnitude, 5000u);
    EXPECT_EQ(params[0].params.duration, 200000u);
    EXPECT_EQ(params[1].kind, PLAT_EFFECT_CONSTANT);
    // A force x of 0.25 is sent as direction -2500.
    EXPECT_EQ(params[1].params.direction[0], -2500);
}

TEST_F(DispatchTest, JoltFallsBackToTheShock) {
    Begin();
    _EJOY_INFO* stick = input_Process.ejoy.ejoy_ActiveDevice;
    ejoy_EffectDestroy(ejoy_EffectFind(stick, EJOY_EFFECT_JOLT));
    // Clears the log so earlier entries from effect setup are not counted.
    plat_JoyHeadlessLogClear();
    input_Process.ffb.ffb_SettingsTable[FFB_LAUNCH_MISSILE].scale = 0.5f;
    ASSERT_EQ(ffb_EventLaunchMissile(), 0);
    ffb_FrameDispatch();
    auto params = Log(PLAT_JOYLOG_SETPARAMS);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].kind, PLAT_EFFECT_SQUARE);
    // 0.5 x |(0, 0.9 x 0.5)| = 0.225, for half of 600 ms.
    EXPECT_EQ(params[0].params.periodMagnitude, 2250u);
    EXPECT_EQ(params[0].params.duration, 300000u);
    // Without a shock either, the request goes unplayed.
    ejoy_EffectDestroy(ejoy_EffectFind(stick, EJOY_EFFECT_SHOCK));
    plat_JoyHeadlessLogClear();
    ffb_EventLaunchMissile();
    ffb_FrameDispatch();
    EXPECT_TRUE(Log(PLAT_JOYLOG_SETPARAMS).empty());
    EXPECT_EQ(input_Process.ffb.ffb_ActiveList.count, 0);
}

TEST_F(DispatchTest, JoystickWithoutForceFeedbackPlaysNothing) {
    Begin(false);
    ffb_ForceRequest(1, 1);
    ffb_EventCrash();
    ffb_FrameDispatch();
    EXPECT_TRUE(Log(PLAT_JOYLOG_SETPARAMS).empty());
    // Every request goes back to the pool, 20 requests after the device was started through Begin.
    EXPECT_EQ(input_Process.ffb.ffb_FreeList.count, 20);
}

TEST_F(DispatchTest, StopAllStopsDropsAndZeroes) {
    Begin();
    ffb_GSet(3.0f);
    ffb_EventExplode();
    ffb_StopAll();
    EXPECT_EQ(input_Process.ffb.ffb_ActiveList.count, 0);
    // Both force channels set through GSet and the values from the queued explosion have to be
    // gone afterwards.
    EXPECT_EQ(Log(PLAT_JOYLOG_STOP).size(), 8u);  // six effects and the two squares
    for (float v : input_Process.ffb.ffb_ForceValues) EXPECT_EQ(v, 0.0f);
}

// ---- the aircraft frame ----

TEST_F(RequestTest, AircraftFrameRunsEachHalfEveryEighthCall) {
    // A large pool, so queued requests never run out while the frames are counted.
    ASSERT_EQ(ffb_Init(200), 0);
    std::string kinds;
    // Each call adds the kind digit of every queued request, then a bar, and StopAll empties the
    // queue for the next call.
    for (int call = 1; call <= 17; call++) {
        // A null aircraft is passed; the test only looks at which kinds are queued on each call.
        ffb_AircraftFrame(nullptr);
        std::string now;
        for (const _FEEDBACK_EVENT& e : Queue()) now += (char)('0' + e.kind);
        kinds += now + "|";
        ffb_StopAll();
    }
    // The vibration on calls 1, 9, 17; force and resistance on 5 and 13.
    EXPECT_EQ(kinds, "2||||01||||2||||01||||2|");
}

TEST_F(RequestTest, AircraftHalvesReadThePlayersAircraft) {
    // Speed 300 over a reference of 200 would be 1.5, but the velocity channel reads 1.0.
    PlaneFeedbackState p{};
    p.yawForce = 10;
    p.pitchForce = -20;
    p.speed = 300;
    p.referenceSpeed = 200;
    p.gLoad = 4.2f;
    p.level = -0.5f;
    p.balanceFactor = 0.5f;
    p.hasOrdnanceManager = 1;
    p.imbalance = 1500;
    // A global setting, switched back off at the end so later tests see its default.
    settings_Process.app_Settings.UNBALANCED_LOADOUTS = 1;
    ffb_AircraftHalf(0, &p);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_YAW], 10);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_PITCH], -20);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_VELOCITY], 1.0f);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_G], 4.2f);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_BALANCE], 0.25f);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_LEVEL], 0.25f);
    auto q = Queue();
    ASSERT_EQ(q.size(), 2u);
    EXPECT_EQ(q[0].kind, EJOY_EFFECT_FORCE);
    EXPECT_EQ(q[1].kind, EJOY_EFFECT_RESISTENCE);
    EXPECT_FLOAT_EQ(q[1].resistence.a, 0.13f);
    EXPECT_FLOAT_EQ(q[1].resistence.d, 0.7f);
    EXPECT_FLOAT_EQ(q[1].resistence.c, 0.35f);
    ffb_StopAll();

    // Resistance against g: negative loads stiffen the other way; both
    // clamped to 0.13..1.
    struct Case {
        float g, c, d;
    } cases[] = {{-1.5f, 0.5f, 0.25f}, {-6, 1.0f, 1.0f}, {0, 0.13f, 0.13f}, {0.5f, 0.13f, 0.13f}, {12, 1.0f, 1.0f}};
    for (const Case& c : cases) {
        p.gLoad = c.g;
        ffb_AircraftHalf(0, &p);
        EXPECT_FLOAT_EQ(Queue()[1].resistence.c, c.c) << c.g;
        EXPECT_FLOAT_EQ(Queue()[1].resistence.d, c.d) << c.g;
        ffb_StopAll();
    }

    // On the ground: no balance or level; engine and ground friction count.
    p.onGround = 1;
    p.engineOutput = 0.5f;
    p.groundReferenceSpeed = 600;
    p.stress = 0.1f;
    // The afterburner throttle preset is read together with the engine output; it is zeroed again
    // below to show no engine term comes out of it.
    input_Process.actions.inmap_ThrottlePresets[INMAP_THROTTLE_AB] = 1.0f;
    ffb_AircraftHalf(0, &p);
    EXPECT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_BALANCE], 0.0f);
    EXPECT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_LEVEL], 0.0f);
    ffb_StopAll();
    ffb_AircraftHalf(1, &p);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_STRESS], 0.1f);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_ENGINE], 0.5f);
    EXPECT_FLOAT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_GROUND_FRICTION], 0.5f);
    // Stress 0.1 with engine 0.5 and ground friction 0.5 composes to 0.175.
    EXPECT_FLOAT_EQ(Queue()[0].vibrate.magnitude, 0.175f);
    ffb_StopAll();
    // No AB preset: no engine term rather than a division by zero.
    input_Process.actions.inmap_ThrottlePresets[INMAP_THROTTLE_AB] = 0.0f;
    ffb_AircraftHalf(1, &p);
    EXPECT_EQ(input_Process.ffb.ffb_ForceValues[FFB_CH_ENGINE], 0.0f);
    ffb_StopAll();

    // A player who cannot fly: every channel 0 and a light resistance.
    p.noControl = 1;
    // G is set beforehand to show that a plane without control overwrites the channel with 0.
    ffb_GSet(3);
    ffb_AircraftHalf(0, &p);
    for (int ch = FFB_CH_YAW; ch <= FFB_CH_LEVEL; ch++) EXPECT_EQ(input_Process.ffb.ffb_ForceValues[ch], 0.0f);
    auto q2 = Queue();
    EXPECT_FLOAT_EQ(q2[0].force.y, 0.0f);
    EXPECT_FLOAT_EQ(q2[1].resistence.c, 0.13f);
    ffb_StopAll();
    // The vibration half with a null aircraft queues a zero magnitude.
    ffb_AircraftHalf(1, nullptr);
    EXPECT_FLOAT_EQ(Queue()[0].vibrate.magnitude, 0.0f);
    settings_Process.app_Settings.UNBALANCED_LOADOUTS = 0;
}

}  // namespace
