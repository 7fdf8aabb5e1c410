// The level's sound table, built from the weapon rows' sounds, and the radio
// messages of the data set (the file's format and the menu's table:
// sndtrig_format.cpp).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/le.h"
#include "mkdata.h"
#include "sim/weapon.h"

namespace {

std::vector<uint8_t> Tone(double hz, int32_t ms, int32_t amplitude = 20000) {
    return mkdata_WaveBuild(8, 22050, mkdata_WaveTone(22050, hz, ms, amplitude));
}

// A spoken-like message: a carrier whose loudness rises and falls like
// syllables; the two voice variants differ in pitch.
std::vector<uint8_t> Message(double hz, int32_t syllables) {
    int32_t count = 22050 * syllables / 5;
    std::vector<int16_t> frames((size_t)count);
    for (int32_t i = 0; i < count; i++) {
        double t = (double)i / 22050.0;
        double envelope = fabs(sin(M_PI * 5 * t));
        double v = sin(2 * M_PI * hz * t) + 0.4 * sin(2 * M_PI * 2 * hz * t) + 0.2 * sin(2 * M_PI * 3 * hz * t);
        frames[(size_t)i] = (int16_t)lround(12000 * envelope * v);
    }
    return mkdata_WaveBuild(8, 22050, frames);
}

// Noise shaped for the blasts and bumps of the flight: white noise through
// a one-pole low-pass (`bright` 0..1, the share of each new sample; low
// values give a dull rumble), a rise of 5 ms and an exponential fall
// (`decay` e-folds over the whole length), with an optional low thump of
// `thumpHz` under it.
std::vector<int16_t> Burst(int32_t ms, double amplitude, double bright, double decay, uint32_t seed,
                           double thumpHz = 0, double thump = 0) {
    const int32_t count = 22050 * ms / 1000;
    std::vector<int16_t> frames((size_t)count);
    double low = 0, peak = 0;
    std::vector<double> raw((size_t)count);
    for (int32_t i = 0; i < count; i++) {
        seed = seed * 1103515245u + 12345u;
        low += bright * ((((int32_t)(seed >> 16) & 0xFFFF) - 32768) / 32768.0 - low);
        raw[(size_t)i] = low;
        peak = std::max(peak, fabs(low));
    }
    for (int32_t i = 0; i < count; i++) {
        const double t = (double)i / count;
        const double envelope = (i < 110 ? i / 110.0 : 1.0) * exp(-decay * t);
        const double v = (peak > 0 ? raw[(size_t)i] / peak : 0) * amplitude +
                         thump * sin(2 * M_PI * thumpHz * i / 22050.0);
        frames[(size_t)i] = (int16_t)lround(std::clamp(v * envelope, -32767.0, 32767.0));
    }
    return frames;
}

std::vector<uint8_t> Wave(const std::vector<int16_t>& frames) { return mkdata_WaveBuild(8, 22050, frames); }

// The cockpit's four looping warning tones, fetched by name: the threat
// warble, the attack mark's beeps, the steady lock tone and the seeker's
// low growl.
std::vector<MkSndSound> WarningSounds(void) {
    std::vector<int16_t> warble, beeps;
    for (int32_t half = 0; half < 4; half++) {
        std::vector<int16_t> part = mkdata_WaveTone(22050, half & 1 ? 1400 : 1000, 125, 26000);
        warble.insert(warble.end(), part.begin(), part.end());
        std::vector<int16_t> beep = mkdata_WaveTone(22050, 1800, 125, half & 1 ? 0 : 26000);
        beeps.insert(beeps.end(), beep.begin(), beep.end());
    }
    return {
        {"WARN_THREAT", mkdata_WaveBuild(8, 22050, warble), 0, 0},
        {"WARN_MARK", mkdata_WaveBuild(8, 22050, beeps), 0, 0},
        {"MISSILE_LOCK", Tone(1600, 500, 24000), 0, 0},
        {"SEEKER_TONE", Tone(400, 500, 22000), 0, 0},
    };
}

}  // namespace

MkSndTrig mkdata_LevelSoundTable(void) {
    MkSndTrig t;
    const MkSynthSounds& synth = mkdata_SynthSounds();
    // The damage warning: three short beeps.
    std::vector<int16_t> damage;
    for (int32_t beep = 0; beep < 6; beep++) {
        std::vector<int16_t> part = mkdata_WaveTone(22050, 2400, 80, beep & 1 ? 0 : 26000);
        damage.insert(damage.end(), part.begin(), part.end());
    }
    t.sounds = {
        // The engine loop comes as sound tools write it: two channels (a
        // little louder on the right) and an INFO list before the frames.
        {"ENGINE", mkdata_WaveBuildStereo(16, 22050, synth.engineLeft, synth.engineRight), 0, 1},
        {"ENGINE_START", Wave(synth.engineStart), 0, 0},
        {"ENGINE_STOP", Wave(synth.engineStop), 0, 0},
        {"BOOM", Wave(synth.explodeNear), 0, 0},
        {"GUN", Wave(synth.cannon), 0, 0},
        {"CUE_FUEL_E", Message(180, 3), 0, 0},
        {"CUE_FUEL_R", Message(240, 3), 0, 0},
        {"WIND", Wave(synth.wind), 120, 0},
    };
    for (MkSndSound& w : WarningSounds()) t.sounds.push_back(std::move(w));
    t.sounds.push_back({"LAUNCH", Wave(synth.launch), 0, 0});                       // 12
    t.sounds.push_back({"WARN_DAMAGE", mkdata_WaveBuild(8, 22050, damage), 0, 0});  // 13
    t.sounds.push_back({"CUE_FLARES", Message(330, 2), 0, 0});                       // 14
    t.sounds.push_back({"CUE_CHAFF", Message(370, 2), 0, 0});                        // 15
    // A hit on the player's aircraft: a hard crack of low noise over a 150 Hz
    // thump, a fifth of a second.
    std::vector<int16_t> crack(22050 / 5);
    uint32_t grit = 0x13579BDu;
    for (size_t i = 0; i < crack.size(); i++) {
        grit = grit * 1103515245u + 12345u;
        const double fall = exp(-5.0 * (double)i / crack.size());
        crack[i] = (int16_t)lround((((int32_t)(grit >> 16) - 32768) * 0.5 + 14000 * sin(2 * M_PI * 150 * i / 22050.0)) *
                                   fall);
    }
    t.sounds.push_back({"HIT", mkdata_WaveBuild(8, 22050, crack), 0, 0});  // 16
    // The events of the flight that make a noise rather than a tone: a
    // crash is metal crunching over a long roar, a splash a hiss that washes
    // away; explosions are a crack over a body of noise and a rumble, a far
    // one dull; flak a short hard crack.
    const size_t kFirstEvent = t.sounds.size();
    const MkSndSound events[] = {
        {"CRASH", Wave(synth.crash), 0, 0},       // 17
        {"SPLASH", Wave(synth.splash), 0, 0},       // 18
        {"EXPLODE_AIR", Wave(synth.explodeNear), 0, 0},   // 19
        {"EXPLODE_GROUND", Wave(synth.explodeGround), 0, 0},  // 20
        {"EXPLODE_SMALL", Wave(synth.explodeFar), 0, 0},   // 21
        {"FLAK", Wave(synth.flak), 0, 0},       // 22
        {"TOUCHDOWN", Wave(Burst(250, 14000, 0.3, 6.0, 0x70Du, 60, 8000)), 0, 0},     // 23
        {"EJECT", Wave(Burst(600, 24000, 0.8, 3.0, 0xE1Eu, 80, 6000)), 0, 0},         // 24
        {"CHUTE", Wave(Burst(400, 12000, 0.15, 2.0, 0xC4Du)), 0, 0},                  // 25
        {"AB_LIGHT", Wave(synth.abLight), 0, 0},      // 26
        {"AB_OUT", Wave(synth.abOut), 0, 0},       // 27
        {"FLAMEOUT", mkdata_WaveSweep(400, 80, 800), 0, 0},                                      // 28
        {"RELEASE", Wave(Burst(100, 14000, 0.2, 8.0, 0x4E1u, 180, 9000)), 0, 0},      // 29
        {"RACK", Wave(Burst(150, 18000, 0.3, 6.0, 0x4ACu, 110, 9000)), 0, 0},         // 30
        {"DECOY", Wave(Burst(150, 14000, 0.9, 6.0, 0xDEC0u)), 0, 0},                  // 31
        {"GUN_SPIN", mkdata_WaveSweep(300, 700, 200), 180, 0},                                   // 32
        {"GUN_ROLL", Wave(synth.cannonWhirr), 0, 0},                                  // 33
        {"CHIME", Tone(880, 150, 14000), 0, 0},                                       // 34
        {"RADIO", Message(300, 2), 0, 0},                                             // 35
        {"CUE_COUNTER", Message(350, 2), 0, 0},                                       // 36
        {"CUE_WARNING", Message(260, 3), 0, 0},                                       // 37
        {"CUE_CAUTION", Message(300, 3), 0, 0},                                       // 38
    };
    for (const MkSndSound& e : events) t.sounds.push_back(e);
    const auto sound = [&](const char* name) {
        for (size_t i = 0; i < t.sounds.size(); i++)
            if (t.sounds[i].name == name) return (uint16_t)i;
        fprintf(stderr, "mkdata: no sound \"%s\"\n", name);
        return (uint16_t)kFirstEvent;
    };
    // Engine start: the start sweep inside, the sweep and wind outside,
    // fading with distance.
    MkSndLayer inside, outside, wind;
    inside.flags = 0x02;
    inside.members = {{1}};
    outside.flags = 0x04 | 0x01;
    outside.range = 0x4000;
    outside.members = {{1, 0x10000, 0x2000, 255, 255}};
    wind.flags = 0x04 | 0x01 | 0x40;
    wind.range = 0x2000;
    wind.members = {{7, 0x10000, 0, 200, 160}};
    MkSndSet start{0x10000, 0x1000, 0, {inside, outside, wind}};
    MkSndLayer stopInside, stopOutside;
    stopInside.flags = 0x02;
    stopInside.members = {{2}};
    stopOutside.flags = 0x04 | 0x01;
    stopOutside.range = 0x4000;
    stopOutside.members = {{2}};
    MkSndSet stop{0x10000, 0, 0, {stopInside, stopOutside}};
    // The fuel cue: a layer for each voice variant, chosen by mask bit 5.
    MkSndLayer cueE, cueR;
    cueE.flags = 0x02 | 0x04;
    cueE.members = {{5}};
    cueR.flags = 0x02 | 0x04 | 0x20;
    cueR.members = {{6}};
    MkSndSet cue{0x10000, 0, 1, {cueE, cueR}};
    // The player's crash on land: the crunch and a ground blast at once,
    // the loudest moment of a flight.
    MkSndLayer crunch, blast;
    crunch.flags = blast.flags = 0x02 | 0x04 | 0x01;
    crunch.members = {{sound("CRASH")}};
    blast.members = {{sound("EXPLODE_GROUND")}};
    MkSndSet crash{0x10000, 0, 0, {crunch, blast}};
    t.sets = {start, stop, cue, crash};
    t.triggers = {
        {12, 0, 2, true, 0},      // engine now running
        {12, 0x13, 2, true, 1},   // engine now stopped
        {12, 1, 0, false, 3},     // explosion
        {12, 12, 33, false, 4},   // gun
        {12, 14, 34, false, 12},  // AIM9M launched
        {12, 14, 35, false, 12},  // AIM120 launched
        {12, 0x0B, 0x13, false, 13},  // a system newly damaged
        {12, 3, 33, false, 16},   // hits on the player: the gun's rounds,
        {12, 3, 37, false, 16},   // the SAM,
        {12, 3, 38, false, 16},   // the AI's rounds,
        {12, 3, 39, false, 16},   // the AI's two missiles
        {12, 3, 40, false, 16},
        {12, 3, 42, false, 16},   // and flak
        {12, 1, 0x11, true, 3},   // the crash on land
        {14, 11, 14, true, 2},    // the cockpit's cues: low fuel,
        {14, 11, 8, false, 14},   // flares released,
        {14, 11, 9, false, 15},   // chaff released
    };
    // Every further event the flight fires (12 is the aircraft's sound type,
    // 10 its radio-order type).
    const struct {
        uint16_t type, subtype, id;
        const char* sound;
    } kEvents[] = {
        {12, 0, 0x4A, "AB_LIGHT"},     {12, 0x13, 0x4A, "AB_OUT"},    {12, 0x0D, 0x48, "FLAMEOUT"},
        {12, 4, 0, "TOUCHDOWN"},       {12, 1, 0x12, "SPLASH"},
        {12, 2, 0, "EXPLODE_AIR"},     {12, 9, 0, "EJECT"},           {10, 5, 0, "CHUTE"},
        {2, 5, 7, "EXPLODE_GROUND"},   {16, 5, 7, "EXPLODE_GROUND"},  {17, 5, 7, "EXPLODE_SMALL"},
        {21, 5, 7, "EXPLODE_GROUND"},  {7, 2, 0, "FLAK"},             {4, 0, 6, "GUN"},
        {9, 12, 33, "GUN"},            {3, 6, 0, "CHIME"},            {12, 7, 11, "RADIO"},
        {12, 8, 11, "RADIO"},          {12, 0, 8, "DECOY"},           {12, 0, 9, "DECOY"},
        {14, 11, 75, "CUE_COUNTER"},   {14, 11, 13, "CUE_WARNING"},   {14, 11, 76, "CUE_CAUTION"},
        {14, 11, 77, "CUE_WARNING"},   {14, 11, 78, "CUE_CAUTION"},   {14, 11, 12, "CUE_WARNING"},
    };
    for (const auto& e : kEvents) t.triggers.push_back({e.type, e.subtype, e.id, false, sound(e.sound)});
    // The wingman answers each of the ten orders on the radio.
    for (uint16_t id : {0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1B, 0x1A, 0x49, 0x1C})
        t.triggers.push_back({10, 0x0B, id, false, sound("RADIO")});
    // Every weapon row: firing, after firing, the missile's motor, the store
    // released and jettisoned (by its index), and a hit on the player.
    const auto add = [&](uint16_t subtype, uint16_t id, const char* name) {
        for (const MkSndTrigger& g : t.triggers)
            if (g.type == 12 && g.subtype == subtype && g.id == id) return;  // the first one plays
        t.triggers.push_back({12, subtype, id, false, sound(name)});
    };
    for (int32_t r = 0; r < WEAPON_TYPES; r++) {
        const _WEAPON_TYPE& row = weapon_Types[r];
        const uint16_t n = (uint16_t)row.soundNumber;
        const bool gun = row.kind & WEAPON_GUN, missile = row.kind & WEAPON_MISSILE;
        add(14, n, gun ? "GUN_SPIN" : missile ? "LAUNCH" : "RACK");
        add(15, n, gun ? "GUN_ROLL" : missile ? "LAUNCH" : "RACK");
        add(12, n, gun ? "GUN" : "RELEASE");
        add(20, n, "LAUNCH");
        add(16, n, "RELEASE");
        add(16, (uint16_t)r, "RELEASE");
        add(3, n, "HIT");
    }
    return t;
}

int mkdata_WriteSoundTriggers(const std::string& dir) {
    for (auto [name, table] : {std::pair{MK_MENU_SOUND_FILE, mkdata_MenuSoundTable()},
                               std::pair{MK_LEVEL_SOUND_FILE, mkdata_LevelSoundTable()}}) {
        std::vector<uint8_t> image = mkdata_SndTrigBuild(table);
        if (image.empty() || mkdata_WriteFile(dir, name, image) != 0) return -1;
    }
    const struct {
        const char* name;
        double hz;
        int32_t syllables;
    } kMessages[] = {{"MSGE01.WAV", 170, 4}, {"MSGR01.WAV", 230, 4}, {"MSGE02.WAV", 160, 6}, {"MSGR02.WAV", 220, 6}};
    for (const auto& m : kMessages)
        if (mkdata_WriteFile(dir, m.name, Message(m.hz, m.syllables)) != 0) return -1;
    return 0;
}
