// Force feedback events, composition, dispatch and the settings file.
#include "input/ffb.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>
#include <strings.h>

#include "base/dlist.h"
#include "base/efile.h"
#include "base/mem.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "platform/files.h"
#include "base/settings.h"

// By default every pair is enabled with a scale of 1.0.
#define FFB_ON {1, 1.0f}
const FfbSetting ffb_SettingsDefaults[FFB_SETTING_COUNT] = {
    FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON,
    FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON, FFB_ON,
};
#undef FFB_ON

namespace {

bool On(int32_t pair) { return input_Process.ffb.ffb_SettingsTable[pair].enabled != 0; }
float Scale(int32_t pair) { return input_Process.ffb.ffb_SettingsTable[pair].scale; }

void RestoreDefaults(void) { memcpy(input_Process.ffb.ffb_SettingsTable, ffb_SettingsDefaults, sizeof input_Process.ffb.ffb_SettingsTable); }

// Moves the head of the free list to the head of the active list, zeroed and tagged with its kind.
// Returns null when the pool is used up. ffb_FrameDispatch takes events from the tail, so requests
// are sent in the order they were made.
_FEEDBACK_EVENT* Take(int32_t kind) {
    _FEEDBACK_EVENT* e = input_Process.ffb.ffb_FreeList.head;
    if (!e) return nullptr;
    dlist_Unlink(&input_Process.ffb.ffb_FreeList, e);
    memset(e, 0, sizeof *e);
    e->active = 1;
    e->kind = kind;
    dlist_AddHead(&input_Process.ffb.ffb_ActiveList, e);
    return e;
}

void Give(_FEEDBACK_EVENT* e) {
    dlist_Unlink(&input_Process.ffb.ffb_ActiveList, e);
    e->active = 0;
    dlist_AddHead(&input_Process.ffb.ffb_FreeList, e);
}

// NaN becomes 0 rather than passing the comparisons unchanged.
float Clamp01(float v) {
    if (std::isnan(v)) return 0.0f;
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

// A word of a line: start and length.
struct Word {
    const char* p;
    size_t n;
};

// NUL counts as blank, so embedded zero bytes split words.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == 0; }

// Splits one line into at most `max` words; returns how many.
int SplitLine(const char* line, size_t length, Word* words, int max) {
    int count = 0;
    size_t i = 0;
    while (i < length && count < max) {
        while (i < length && IsBlank(line[i])) i++;
        if (i >= length) break;
        size_t start = i;
        while (i < length && !IsBlank(line[i])) i++;
        words[count++] = Word{line + start, i - start};
    }
    return count;
}

// Case-insensitive and whole-word: "vib" does not match "VIBRATE".
bool WordIs(const Word& w, const char* name) { return strlen(name) == w.n && strncasecmp(w.p, name, w.n) == 0; }

// Whole-word numbers; a word that is not one is refused.
bool WordLong(const Word& w, long* out) {
    char buf[32];
    // The word is not terminated, so it is copied into a buffer first. Words of 32 or more
    // characters are refused.
    if (w.n == 0 || w.n >= sizeof buf) return false;
    memcpy(buf, w.p, w.n);
    buf[w.n] = 0;
    char* end = nullptr;
    errno = 0;
    long v = strtol(buf, &end, 10);
    // Trailing characters, as in "12x", and values outside int32 are refused.
    if (*end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
    *out = v;
    return true;
}

bool WordFloat(const Word& w, float* out) {
    char buf[48];
    if (w.n == 0 || w.n >= sizeof buf) return false;
    memcpy(buf, w.p, w.n);
    buf[w.n] = 0;
    char* end = nullptr;
    float v = strtof(buf, &end);
    // Refuses trailing characters, infinities and NaN. Finite values of any size are accepted, so
    // scales are not clamped.
    if (*end || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// Calls `fn` for every line that is not empty and does not begin with "//".
template <typename Fn>
void ForEachLine(const char* text, size_t length, Fn fn) {
    size_t i = 0;
    while (i < length) {
        size_t start = i;
        while (i < length && text[i] != '\n') i++;
        size_t n = i - start;
        if (i < length) i++;  // the '\n'
        const char* line = text + start;
        // A NUL ends the line, so "//" is tested, and words are split, only on the text before it.
        n = strnlen(line, n);  // a NUL ends the line's text
        if (n >= 2 && line[0] == '/' && line[1] == '/') continue;
        Word words[3];
        int count = SplitLine(line, n, words, 3);
        if (count) fn(words, count);
    }
}

}  // namespace

// ---- settings file ----

int32_t ffb_SettingsParse(const char* text, size_t length) {
    // Defaults are restored first, so every failure below leaves all pairs at their defaults.
    RestoreDefaults();
    if (!text) return -1;
    // The last VERSION line decides.
    long version = -1;
    ForEachLine(text, length, [&](const Word* w, int count) {
        if (!WordIs(w[0], "VERSION")) return;
        long v = -1;
        // A later VERSION line without a readable number sets the version back to -1 and rejects
        // the file.
        version = count >= 2 && WordLong(w[1], &v) ? v : -1;
    });
    if (version != FFB_SETTINGS_VERSION) return -1;
    // Lines with fewer than three words are skipped. The first word is matched against each
    // setting name, and a later line for the same name overwrites an earlier one.
    ForEachLine(text, length, [&](const Word* w, int count) {
        if (count < 3) return;
        for (int32_t i = 0; i < FFB_SETTING_COUNT; i++) {
            if (!WordIs(w[0], ffb_SettingNames[i])) continue;
            long enabled = 0;
            float scale = 0.0f;
            // A line with a damaged number keeps its pair's default.
            if (WordLong(w[1], &enabled) && WordFloat(w[2], &scale)) {
                input_Process.ffb.ffb_SettingsTable[i].enabled = (int32_t)enabled;
                input_Process.ffb.ffb_SettingsTable[i].scale = scale;
            }
            return;
        }
    });
    return 0;
}

int32_t ffb_SettingsRead(const char* fileName) {
    RestoreDefaults();
    // unreadFile names a file that exists but has not been taken in. It is cleared only by a
    // successful parse, which lets ffb_SettingsWrite keep a backup before overwriting that file.
    input_Process.ffb.unreadFile[0] = 0;
    if (!fileName) return -1;
    if (plat_FileExists(fileName)) snprintf(input_Process.ffb.unreadFile, sizeof input_Process.ffb.unreadFile, "%s", fileName);
    FILE* f = plat_FOpen(fileName, "rb");
    if (!f) return -1;
    // One byte more than the limit is read, so a length above FFB_SETTINGS_MAX_SIZE shows the file
    // is larger.
    std::vector<char> read(FFB_SETTINGS_MAX_SIZE + 1);
    char* buffer = read.data();
    size_t length = fread(buffer, 1, read.size(), f);
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed) return -1;
    if (length > FFB_SETTINGS_MAX_SIZE) {
        fprintf(stderr, "krx: \"%s\" is too large for a force feedback settings file\n", fileName);
        return -1;
    }
    int32_t result = ffb_SettingsParse(buffer, length);
    if (result == 0) input_Process.ffb.unreadFile[0] = 0;
    return result;
}

int32_t ffb_SettingsWrite(const char* fileName) {
    if (!fileName) return -1;
    // Before a file that existed but could not be taken in is overwritten, it is kept as a backup.
    // If the backup fails, nothing is written.
    if (input_Process.ffb.unreadFile[0] && strcasecmp(input_Process.ffb.unreadFile, fileName) == 0) {
        if (efile_KeepBackup(fileName) != 0) return -1;
        input_Process.ffb.unreadFile[0] = 0;
    }
    // Each heading covers the pairs from first through last, inclusive, in enum order.
    static const struct {
        const char* heading;
        int32_t first, last;
    } kGroups[] = {
        {"// OVERALL SCALARS", FFB_FORCE, FFB_SHOCK},
        {"// FORCE", FFB_YAW, FFB_LEVEL},
        {"// VIBRATE", FFB_STRESS, FFB_GROUND_FRICTION},
        {"// TWITCH", FFB_FIRE_CANNON, FFB_FIRE_CANNON},
        {"// JOLT", FFB_LAUNCH_MISSILE, FFB_PARACHUTE},
        {"// SHOCK", FFB_AFTERBURNER, FFB_CRASH},
    };
    // Lines end in CR LF, as in every settings file the program writes.
    std::string text;
    auto line = [&](const char* s) {
        text += s;
        text += "\r\n";
    };
    line("//############################################");
    line("// Tarvesk Force Feedback Settings File");
    line("//############################################");
    line("");
    char buf[160];
    // The version line is written so that ffb_SettingsParse accepts the file again.
    snprintf(buf, sizeof buf, "VERSION %ld", (long)FFB_SETTINGS_VERSION);
    line(buf);
    line("");
    for (size_t g = 0; g < sizeof kGroups / sizeof kGroups[0]; g++) {
        line(kGroups[g].heading);
        for (int32_t i = kGroups[g].first; i <= kGroups[g].last; i++) {
            // "%f" writes six decimals (for example "1.000000"), which WordFloat reads back.
            snprintf(buf, sizeof buf, "%s %ld %f", ffb_SettingNames[i], (long)input_Process.ffb.ffb_SettingsTable[i].enabled,
                     (double)input_Process.ffb.ffb_SettingsTable[i].scale);
            line(buf);
        }
        if (g + 1 < sizeof kGroups / sizeof kGroups[0]) line("");
    }
    // Written to a temporary beside the file and renamed over it, so a
    // failed write keeps the old one.
    return efile_SaveReplacing(fileName, text.data(), (int32_t)text.size());
}

// ---- pool and effects ----

int32_t ffb_Init(int32_t count) {
    // Any previous pool is freed and both lists are emptied, so no event of the old pool stays
    // linked.
    if (input_Process.ffb.pool) mem_Free(input_Process.ffb.pool);
    input_Process.ffb.pool = nullptr;
    input_Process.ffb.ffb_FreeList = FfbEventList{};
    input_Process.ffb.ffb_ActiveList = FfbEventList{};
    // The count is kept within 1..4096.
    if (count < 1) count = 1;
    if (count > 4096) count = 4096;
    input_Process.ffb.pool = (_FEEDBACK_EVENT*)mem_AllocEx((uint32_t)(sizeof(_FEEDBACK_EVENT) * (size_t)count), 4,
                                           "_FEEDBACK_EVENT array");
    if (!input_Process.ffb.pool) return -1;
    memset(input_Process.ffb.pool, 0, sizeof(_FEEDBACK_EVENT) * (size_t)count);
    // Linked in reverse, so pool[0] ends up at the head of the free list.
    for (int32_t i = count - 1; i >= 0; i--) dlist_AddHead(&input_Process.ffb.ffb_FreeList, &input_Process.ffb.pool[i]);
    // The settings go back to their defaults here, so a settings file read before ffb_Init is
    // lost.
    RestoreDefaults();
    // The two halves of ffb_AircraftFrame run 8 calls apart from themselves and 4 apart from each
    // other. Counter 2 drops to -1 on the first call (the vibration half). Counter 1 reaches -1 on
    // the fifth call (the force half).
    input_Process.ffb.frameCounter1 = 4;
    input_Process.ffb.frameCounter2 = 0;
    // Effects are made for devices that are already listed, so joysticks must be found before this
    // call.
    for (_EJOY_INFO* d = input_Process.ejoy.ejoy_InfoHead; d; d = d->next) ffb_DeviceEffectsCreate(d);
    return 0;
}

void ffb_Shutdown(void) {
    if (input_Process.ffb.pool) mem_Free(input_Process.ffb.pool);
    input_Process.ffb.pool = nullptr;
    input_Process.ffb.ffb_FreeList = FfbEventList{};
    input_Process.ffb.ffb_ActiveList = FfbEventList{};
    input_Process.ffb.ffb_FeedbackActive = 0;
    memset(input_Process.ffb.ffb_ForceValues, 0, sizeof input_Process.ffb.ffb_ForceValues);
}

int32_t ffb_ActiveCompute(int32_t feedbackEnabled) {
    input_Process.ffb.ffb_FeedbackActive = input_Process.ejoy.ejoy_ActiveDevice && input_Process.ejoy.ejoy_ActiveDevice->forceFeedback && feedbackEnabled ? 1 : 0;
    return input_Process.ffb.ffb_FeedbackActive;
}

// Each kind is created on its own, so a failed create leaves only that kind missing, and the
// result is 0 regardless. The gain pointers point into the settings table, so later setting
// changes apply without recreating the effects.
int32_t ffb_DeviceEffectsCreate(_EJOY_INFO* device) {
    if (!device) return -1;
    if (auto* e = (_EJOY_EFFECT_FORCE*)ejoy_EffectCreate(device, "Force", EJOY_EFFECT_FORCE, sizeof(_EJOY_EFFECT_FORCE),
                                                          ejoy_EffectForceFunction)) {
        e->x = 0.0f;
        e->y = 0.0f;
        e->gain = &input_Process.ffb.ffb_SettingsTable[FFB_FORCE].scale;
    }
    if (auto* e = (_EJOY_EFFECT_RESISTENCE*)ejoy_EffectCreate(device, "Resistence", EJOY_EFFECT_RESISTENCE,
                                                               sizeof(_EJOY_EFFECT_RESISTENCE),
                                                               ejoy_EffectResistenceFunction)) {
        e->a = e->b = e->c = e->d = 0.5f;
        e->gain = &input_Process.ffb.ffb_SettingsTable[FFB_RESISTENCE].scale;
    }
    if (auto* e = (_EJOY_EFFECT_VIBRATE*)ejoy_EffectCreate(device, "Vibrate", EJOY_EFFECT_VIBRATE,
                                                            sizeof(_EJOY_EFFECT_VIBRATE), ejoy_EffectVibrateFunction)) {
        e->magnitude = 0.25f;
        e->gain = &input_Process.ffb.ffb_SettingsTable[FFB_VIBRATE].scale;
    }
    if (auto* e = (_EJOY_EFFECT_TWITCH*)ejoy_EffectCreate(device, "Twitch", EJOY_EFFECT_TWITCH,
                                                           sizeof(_EJOY_EFFECT_TWITCH), ejoy_EffectTwitchFunction)) {
        e->x = 0.0f;
        e->y = 1.0f;
        e->milliseconds = 500;
        e->directionFlag = 1;
        e->gain = &input_Process.ffb.ffb_SettingsTable[FFB_TWITCH].scale;
    }
    if (auto* e = (_EJOY_EFFECT_TWITCH*)ejoy_EffectCreate(device, "Jolt", EJOY_EFFECT_JOLT,
                                                           sizeof(_EJOY_EFFECT_TWITCH), ejoy_EffectJoltFunction)) {
        e->x = 0.0f;
        e->y = 1.0f;
        e->milliseconds = 500;
        e->directionFlag = 1;
        e->gain = &input_Process.ffb.ffb_SettingsTable[FFB_JOLT].scale;
    }
    if (auto* e = (_EJOY_EFFECT_SHOCK*)ejoy_EffectCreate(device, "Shock", EJOY_EFFECT_SHOCK, sizeof(_EJOY_EFFECT_SHOCK),
                                                          ejoy_EffectShockFunction)) {
        e->magnitude = 1.0f;
        e->milliseconds = 500;
        e->gain = &input_Process.ffb.ffb_SettingsTable[FFB_SHOCK].scale;
    }
    return 0;
}

// ---- requests ----

int32_t ffb_ForceRequest(float x, float y) {
    // The event is queued even when the pair is off; Take zeroed it, so the stick's force is
    // driven back to 0. Resistance and vibration behave the same way.
    _FEEDBACK_EVENT* e = Take(EJOY_EFFECT_FORCE);
    if (!e) return -1;
    if (On(FFB_FORCE)) {
        e->force.x = x;
        e->force.y = y;
    }
    return 0;
}

int32_t ffb_ResistenceRequest(float a, float b, float c, float d) {
    _FEEDBACK_EVENT* e = Take(EJOY_EFFECT_RESISTENCE);
    if (!e) return -1;
    if (On(FFB_RESISTENCE)) e->resistence = {a, b, c, d};
    return 0;
}

int32_t ffb_VibrateRequest(float magnitude) {
    _FEEDBACK_EVENT* e = Take(EJOY_EFFECT_VIBRATE);
    if (!e) return -1;
    if (On(FFB_VIBRATE)) e->vibrate.magnitude = magnitude;
    return 0;
}

// One-shot kinds differ: with the pair off nothing is queued and 0 is returned. -1 means only that
// the pool is empty.
static int32_t PairRequest(int32_t kind, int32_t pair, float x, float y, int32_t milliseconds, int32_t flag) {
    if (!On(pair)) return 0;
    _FEEDBACK_EVENT* e = Take(kind);
    if (!e) return -1;
    e->twitch = {x, y, milliseconds, flag};
    return 0;
}

int32_t ffb_TwitchRequest(float x, float y, int32_t milliseconds, int32_t flag) {
    return PairRequest(EJOY_EFFECT_TWITCH, FFB_TWITCH, x, y, milliseconds, flag);
}

int32_t ffb_JoltRequest(float x, float y, int32_t milliseconds, int32_t flag) {
    return PairRequest(EJOY_EFFECT_JOLT, FFB_JOLT, x, y, milliseconds, flag);
}

int32_t ffb_ShockRequest(float magnitude, int32_t milliseconds) {
    if (!On(FFB_SHOCK)) return 0;
    _FEEDBACK_EVENT* e = Take(EJOY_EFFECT_SHOCK);
    if (!e) return -1;
    e->shock = {magnitude, milliseconds};
    return 0;
}

// ---- channels ----

int32_t ffb_YawSet(float value) { return input_Process.ffb.ffb_ForceValues[FFB_CH_YAW] = value, 0; }
int32_t ffb_PitchSet(float value) { return input_Process.ffb.ffb_ForceValues[FFB_CH_PITCH] = value, 0; }
int32_t ffb_VelocitySet(float value) { return input_Process.ffb.ffb_ForceValues[FFB_CH_VELOCITY] = value, 0; }
int32_t ffb_GSet(float value) { return input_Process.ffb.ffb_ForceValues[FFB_CH_G] = value, 0; }
int32_t ffb_BalanceSet(float value) { return input_Process.ffb.ffb_ForceValues[FFB_CH_BALANCE] = value, 0; }
int32_t ffb_LevelSet(float value) { return input_Process.ffb.ffb_ForceValues[FFB_CH_LEVEL] = value, 0; }
int32_t ffb_StressSet(float value) { return input_Process.ffb.ffb_ForceValues[FFB_CH_STRESS] = value, 0; }
int32_t ffb_EngineSet(float value) { return input_Process.ffb.ffb_ForceValues[FFB_CH_ENGINE] = value, 0; }
int32_t ffb_GroundFrictionSet(float value) { return input_Process.ffb.ffb_ForceValues[FFB_CH_GROUND_FRICTION] = value, 0; }

int32_t ffb_ForceCompose(void) {
    // k converts degrees to radians.
    const float k = 0.017453f;
    const float* c = input_Process.ffb.ffb_ForceValues;
    float a = c[FFB_CH_YAW], b = c[FFB_CH_PITCH], v = c[FFB_CH_VELOCITY];
    float x = 0.0f, y = 0.0f;
    if (On(FFB_YAW)) {
        // The yaw term applies only for yaw within ±90 degrees. With yaw 30, velocity 1 and scale
        // 1: y = 0.45·cos30 ≈ 0.39 and x = 0.45·0.5 = 0.225.
        if (a >= -90.0f && a <= 90.0f) {
            y = 0.45f * v * std::cos(a * k) * Scale(FFB_YAW);
            x = 0.45f * v * std::sin(a * k) * Scale(FFB_YAW);
        }
    }
    if (On(FFB_PITCH)) {
        // The pitch factor is sin(2·pitch) within ±45 degrees and saturates at ±1 beyond. For
        // example, pitch 15 gives 0.5. The term is still steered by the yaw angle.
        float u = b < -45.0f ? -1.0f : b > 45.0f ? 1.0f : std::sin(2.0f * b * k);
        x += u * v * std::sin(a * k) * 0.35f * Scale(FFB_PITCH);
        y += u * v * std::cos(a * k) * 0.35f * Scale(FFB_PITCH);
    }
    if (On(FFB_VELOCITY)) y += v * 0.1f * Scale(FFB_VELOCITY);
    if (On(FFB_G)) {
        float g = c[FFB_CH_G];
        // G mapping: below -3 it is 1. From -3 to 0 it is (-g/3)³, so g -1.5 gives 0.125. From 0
        // to 1 it is 0. From 1 to 9 it is -((g-1)/8)³, so g 5 gives -0.125. From 9 up it is -1.
        float u;
        if (g < -3.0f)
            u = 1.0f;
        else if (g < 0.0f)
            u = (-g / 3.0f) * (-g / 3.0f) * (-g / 3.0f);
        else if (g < 1.0f)
            u = 0.0f;
        else if (g < 9.0f) {
            float t = (g - 1.0f) * 0.125f;
            u = -(t * t * t);
        } else
            u = -1.0f;
        y += u * Scale(FFB_G);
    }
    if (On(FFB_BALANCE)) x += c[FFB_CH_BALANCE] * Scale(FFB_BALANCE);
    if (On(FFB_LEVEL)) x += c[FFB_CH_LEVEL] * 0.5f * Scale(FFB_LEVEL);
    // Queued even when every term is off, which sends a zero force.
    return ffb_ForceRequest(x, y);
}

int32_t ffb_VibrateCompose(void) {
    float m = 0.0f;
    // Takes the largest weighted channel, never below 0. Stress 0.2 with engine 1 gives max(0.2,
    // 0.25) = 0.25.
    if (On(FFB_STRESS)) m = std::fmax(0.0f, input_Process.ffb.ffb_ForceValues[FFB_CH_STRESS] * Scale(FFB_STRESS));
    if (On(FFB_ENGINE)) m = std::fmax(m, input_Process.ffb.ffb_ForceValues[FFB_CH_ENGINE] * Scale(FFB_ENGINE) * 0.25f);
    if (On(FFB_GROUND_FRICTION))
        m = std::fmax(m, input_Process.ffb.ffb_ForceValues[FFB_CH_GROUND_FRICTION] * Scale(FFB_GROUND_FRICTION) * 0.35f);
    return ffb_VibrateRequest(m);
}

// ---- events ----

int32_t ffb_EventFireCannon(void) {
    // Each event checks its own pair, and the request then checks its kind's pair, so both must be
    // on.
    return On(FFB_FIRE_CANNON) ? ffb_TwitchRequest(0.0f, 0.5f * Scale(FFB_FIRE_CANNON), 100, 0) : 0;
}
int32_t ffb_EventLaunchMissile(void) {
    return On(FFB_LAUNCH_MISSILE) ? ffb_JoltRequest(0.0f, 0.9f * Scale(FFB_LAUNCH_MISSILE), 600, 1) : 0;
}
int32_t ffb_EventDropBomb(void) {
    return On(FFB_DROP_BOMB) ? ffb_JoltRequest(0.0f, 0.9f * Scale(FFB_DROP_BOMB), 700, 1) : 0;
}
int32_t ffb_EventJettison(void) {
    return On(FFB_JETTISON_ORDNANCE) ? ffb_JoltRequest(0.0f, 0.8f * Scale(FFB_JETTISON_ORDNANCE), 1000, 1) : 0;
}
int32_t ffb_EventTouchdown(void) {
    // Touchdown and parachute push y negative, while eject pushes it positive.
    return On(FFB_TOUCHDOWN) ? ffb_JoltRequest(0.0f, -Scale(FFB_TOUCHDOWN), 3000, 0) : 0;
}
int32_t ffb_EventEject(void) { return On(FFB_EJECT) ? ffb_JoltRequest(0.0f, Scale(FFB_EJECT), 1500, 0) : 0; }
int32_t ffb_EventParachute(void) {
    return On(FFB_PARACHUTE) ? ffb_JoltRequest(0.0f, -Scale(FFB_PARACHUTE), 1500, 0) : 0;
}
int32_t ffb_EventAfterburner(void) {
    return On(FFB_AFTERBURNER) ? ffb_ShockRequest(0.35f * Scale(FFB_AFTERBURNER), 1000) : 0;
}
int32_t ffb_EventBulletHit(void) { return On(FFB_BULLET_HIT) ? ffb_ShockRequest(Scale(FFB_BULLET_HIT), 400) : 0; }
int32_t ffb_EventMissileHit(void) { return On(FFB_MISSILE_HIT) ? ffb_ShockRequest(Scale(FFB_MISSILE_HIT), 500) : 0; }
int32_t ffb_EventExplode(void) { return On(FFB_EXPLODE) ? ffb_ShockRequest(Scale(FFB_EXPLODE), 1000) : 0; }
int32_t ffb_EventCrash(void) { return On(FFB_CRASH) ? ffb_ShockRequest(Scale(FFB_CRASH), 1500) : 0; }

// ---- dispatch ----

void ffb_FrameDispatch(void) {
    // Drains the active list from its oldest event. Each event is copied into the active device's
    // effect of that kind, which is then sent update. Later events of the same kind overwrite
    // earlier ones and send again. Every event goes back to the free list, even when the device
    // has no matching effect.
    _EJOY_INFO* device = input_Process.ejoy.ejoy_ActiveDevice;
    while (_FEEDBACK_EVENT* r = input_Process.ffb.ffb_ActiveList.tail) {
        _EJOY_EFFECT* e = ejoy_EffectFind(device, r->kind);
        switch (r->kind) {
        case EJOY_EFFECT_FORCE:
            if (e) {
                auto* f = (_EJOY_EFFECT_FORCE*)e;
                f->x = r->force.x;
                f->y = r->force.y;
            }
            break;
        case EJOY_EFFECT_RESISTENCE:
            if (e) {
                auto* f = (_EJOY_EFFECT_RESISTENCE*)e;
                f->a = r->resistence.a;
                f->b = r->resistence.b;
                f->c = r->resistence.c;
                f->d = r->resistence.d;
            }
            break;
        case EJOY_EFFECT_VIBRATE:
            if (e) ((_EJOY_EFFECT_VIBRATE*)e)->magnitude = r->vibrate.magnitude;
            break;
        case EJOY_EFFECT_TWITCH:
        case EJOY_EFFECT_JOLT:
            if (e) {
                auto* f = (_EJOY_EFFECT_TWITCH*)e;
                f->x = r->twitch.x;
                f->y = r->twitch.y;
                f->milliseconds = r->twitch.milliseconds;
                f->directionFlag = r->twitch.flag;
            } else if ((e = ejoy_EffectFind(device, EJOY_EFFECT_SHOCK)) != nullptr) {
                // A stick without the pair feels it as a shock.
                auto* f = (_EJOY_EFFECT_SHOCK*)e;
                float x = r->twitch.x, y = r->twitch.y;
                // Half the vector length for half the time. A jolt of (0, 0.9) for 600 ms becomes
                // a shock of 0.45 for 300 ms.
                f->magnitude = 0.5f * std::sqrt(x * x + y * y);
                f->milliseconds = r->twitch.milliseconds / 2;
            }
            break;
        case EJOY_EFFECT_SHOCK:
            if (e) {
                auto* f = (_EJOY_EFFECT_SHOCK*)e;
                f->magnitude = r->shock.magnitude;
                f->milliseconds = r->shock.milliseconds;
            }
            break;
        default:
            // An unknown kind sends nothing and is simply freed.
            e = nullptr;
            break;
        }
        if (e) ejoy_EffectSend(e, EJOY_MSG_UPDATE);
        Give(r);
    }
}

// Stops the device's effects, drops the queued events and zeroes every channel. Nothing is left to
// resend an old force.
void ffb_StopAll(void) {
    if (input_Process.ejoy.ejoy_ActiveDevice) ejoy_InfoEffectsStop(input_Process.ejoy.ejoy_ActiveDevice);
    while (input_Process.ffb.ffb_ActiveList.tail) Give(input_Process.ffb.ffb_ActiveList.tail);
    memset(input_Process.ffb.ffb_ForceValues, 0, sizeof input_Process.ffb.ffb_ForceValues);
}

// ---- aircraft ----

void ffb_AircraftHalf(int32_t half, const PlaneFeedbackState* plane) {
    // A null plane is treated like one without control. Half 0 drives force and resistance, and
    // any other half drives vibration.
    bool noControl = !plane || plane->noControl;
    if (half == 0) {
        if (noControl) {
            // Zeroes the channels from yaw through level.
            for (int32_t ch = FFB_CH_YAW; ch <= FFB_CH_LEVEL; ch++) input_Process.ffb.ffb_ForceValues[ch] = 0.0f;
        } else {
            bool airborne = !plane->onGround;
            ffb_YawSet(plane->yawForce);
            ffb_PitchSet(plane->pitchForce);
            float velocity = 0.0f;
            // The speed ratio is kept within 0..1. It stays 0 below 0.001 or without a positive
            // reference.
            if (plane->speed >= 0.001f && plane->referenceSpeed > 0.0f)
                velocity = Clamp01(plane->speed / plane->referenceSpeed);
            ffb_VelocitySet(velocity);
            ffb_GSet(plane->gLoad);
            float balance = 0.0f;
            if (airborne && settings_Process.app_Settings.UNBALANCED_LOADOUTS && plane->hasOrdnanceManager)
                balance = Clamp01(plane->imbalance / 3000.0f) * plane->balanceFactor;
            ffb_BalanceSet(balance);
            float r = plane->level;
            // -|r|·r squares the size and flips the sign. r 0.5 gives -0.25, and r -0.5 gives
            // 0.25.
            ffb_LevelSet(airborne ? -(std::fabs(r) * r) : 0.0f);
        }
        ffb_ForceCompose();
        if (noControl) {
            ffb_ResistenceRequest(0.13f, 0.13f, 0.13f, 0.13f);
        } else {
            float g = plane->gLoad, c, d;
            // g 3 gives d 0.5 and c 0.25. g -1.5 gives c 0.5 and d 0.25. Both are then kept within
            // 0.13..1, so g 1 gives c 0.083, which becomes 0.13.
            if (g <= 0.0f) {
                c = g / -3.0f;
                d = c * 0.5f;
            } else {
                d = g / 6.0f;
                c = d * 0.5f;
            }
            c = std::isnan(c) ? 0.13f : c < 0.13f ? 0.13f : c > 1.0f ? 1.0f : c;
            d = std::isnan(d) ? 0.13f : d < 0.13f ? 0.13f : d > 1.0f ? 1.0f : d;
            ffb_ResistenceRequest(0.13f, 0.13f, c, d);
        }
    } else {
        if (noControl) {
            ffb_StressSet(0.0f);
            ffb_EngineSet(0.0f);
            ffb_GroundFrictionSet(0.0f);
        } else {
            ffb_StressSet(plane->stress);
            float engine = 0.0f, friction = 0.0f;
            if (plane->onGround) {
                // Engine output is measured against the afterburner throttle preset. Both engine
                // and friction count only on the ground.
                float ab = input_Process.actions.inmap_ThrottlePresets[INMAP_THROTTLE_AB];
                if (ab > 0.0f) engine = Clamp01(plane->engineOutput / ab);
                if (plane->groundReferenceSpeed > 0.0f) friction = Clamp01(plane->speed / plane->groundReferenceSpeed);
            }
            ffb_EngineSet(engine);
            ffb_GroundFrictionSet(friction);
        }
        ffb_VibrateCompose();
    }
}

void ffb_AircraftFrame(const PlaneFeedbackState* plane) {
    // Each counter is lowered on every call. When it passes below 0, its half runs and 8 is added
    // back.
    bool first = --input_Process.ffb.frameCounter1 < 0;
    bool second = --input_Process.ffb.frameCounter2 < 0;
    if (!first && !second) return;
    if (first) {
        input_Process.ffb.frameCounter1 += 8;
        ffb_AircraftHalf(0, plane);
    }
    if (second) {
        input_Process.ffb.frameCounter2 += 8;
        ffb_AircraftHalf(1, plane);
    }
}
