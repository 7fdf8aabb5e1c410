// Sound-trigger files (SNDTRIG) and the menu's table: what a test of the
// sound room builds, which needs nothing of the rooms above it. The file's
// order: header, sound entries, trigger entries, set block, set array,
// layers, members, then the WAVE images.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/le.h"
#include "mkdata.h"

namespace {

// Byte sizes of each record as written below; a sound is a 24-byte name, an offset, a size, four
// bytes and 16 zero bytes, which makes 52. The offsets are computed from these sizes before
// anything is written, so a change to a record must change its size here too.
constexpr uint32_t kHeader = 28;
constexpr uint32_t kSound = 52, kTrigger = 12, kBlock = 12, kSet = 80, kLayer = 48, kMember = 28;

// A short click: a few cycles of a high tone that die away at once.
std::vector<uint8_t> Click(double hz) { return mkdata_WaveBuild(8, 22050, mkdata_WaveTone(22050, hz, 25, 26000)); }

}  // namespace

// (mkdata.h)
std::vector<uint8_t> mkdata_WaveSweep(double from, double to, int32_t ms) {
    // Frame count at 22050 per second: 300 ms gives 6615 frames. The frequency moves linearly from
    // `from` to `to` and the phase is accumulated, so the tone glides without jumps.
    int32_t count = 22050 * ms / 1000;
    std::vector<int16_t> frames((size_t)count);
    double phase = 0;
    for (int32_t i = 0; i < count; i++) {
        double t = (double)i / count;
        phase += 2 * M_PI * (from + (to - from) * t) / 22050.0;
        // Linear fade over the first and last 220 frames, about 10 ms, so the sound starts and
        // stops without a click; frame 110 has gain 0.5.
        double gain = i < 220 ? i / 220.0 : (count - 1 - i < 220 ? (count - 1 - i) / 220.0 : 1.0);
        frames[(size_t)i] = (int16_t)lround(18000 * gain * sin(phase));
    }
    return mkdata_WaveBuild(8, 22050, frames);
}

// Checks the limits first (at most 9 layers per set, at most 8 members per layer, each member
// naming an existing sound) and counts the layers and members, so all offsets are known before
// writing. Any error prints a message and returns empty.
std::vector<uint8_t> mkdata_SndTrigBuild(const MkSndTrig& table) {
    uint32_t S = (uint32_t)table.sounds.size(), T = (uint32_t)table.triggers.size();
    uint32_t sets = (uint32_t)table.sets.size();
    uint32_t layers = 0, members = 0;
    for (const MkSndSet& set : table.sets) {
        if (set.layers.size() > 9) {
            fprintf(stderr, "mkdata: a sound set has more than 9 layers\n");
            return {};
        }
        for (const MkSndLayer& layer : set.layers) {
            if (layer.members.size() > 8) {
                fprintf(stderr, "mkdata: a sound layer has more than 8 members\n");
                return {};
            }
            for (const MkSndMember& m : layer.members)
                if (m.sound >= S) {
                    fprintf(stderr, "mkdata: a sound member names no sound\n");
                    return {};
                }
            members += (uint32_t)layer.members.size();
        }
        layers += (uint32_t)set.layers.size();
    }
    // The sections follow one another. For the menu table (7 sounds, 5 triggers, one set with one
    // layer of three members), blockAt = 28 + 7*52 + 5*12 = 452, arrayAt is 464, layerAt 544,
    // memberAt 592 and the waves start at 676.
    uint32_t blockAt = kHeader + S * kSound + T * kTrigger;
    uint32_t arrayAt = blockAt + kBlock;
    uint32_t layerAt = arrayAt + sets * kSet;
    uint32_t memberAt = layerAt + layers * kLayer;
    uint32_t sampleAt = memberAt + members * kMember;
    // With no sets neither the block nor its array is written, so the waves follow the triggers
    // and the header's block offset is 0.
    if (sets == 0) sampleAt = blockAt;

    LeWriter w;
    w.u32(kHeader);
    w.u32(0);
    w.u32(S);
    w.u32(T);
    w.u32(sets ? blockAt : 0);
    w.zeros(kHeader - 20);
    // Wave offsets run in sound order, the same order the waves are appended at the end; a sound
    // without a wave gets offset 0 and takes no room.
    uint32_t at = sampleAt;
    for (const MkSndSound& s : table.sounds) {
        if (s.name.size() >= 24) {
            fprintf(stderr, "mkdata: sound name \"%s\" is too long\n", s.name.c_str());
            return {};
        }
        w.fixedString(s.name.c_str(), 24);
        w.u32(s.wave.empty() ? 0 : at);
        w.u32((uint32_t)s.wave.size());
        w.u8(0);
        w.u8(s.volume);
        w.u8(s.preload);
        w.u8(0);  // loaded
        w.zeros(16);
        at += (uint32_t)s.wave.size();
    }
    for (const MkSndTrigger& g : table.triggers) {
        w.u16(g.type);
        w.u16(g.subtype);
        w.u16(g.id);
        w.u16(g.isSet ? 1 : 0);
        w.u16(g.index);
        w.u16(0);
    }
    if (sets) {
        w.u32(kBlock);
        w.u32(sets);
        w.u32(arrayAt);
        uint32_t nextLayer = layerAt;
        for (const MkSndSet& set : table.sets) {
            w.zeros(28);
            w.i32(set.pitchBase);
            w.u32(set.pitchSpread);
            w.u32((uint32_t)set.layers.size());
            // Nine layer slots: the used ones point at consecutive layer records and the rest are
            // 0. The layers are written below in the same set order.
            for (size_t l = 0; l < 9; l++) w.u32(l < set.layers.size() ? nextLayer + (uint32_t)l * kLayer : 0);
            w.u32(set.flags);
            nextLayer += (uint32_t)set.layers.size() * kLayer;
        }
        uint32_t nextMember = memberAt;
        for (const MkSndSet& set : table.sets)
            for (const MkSndLayer& layer : set.layers) {
                w.u16((uint16_t)layer.members.size());
                w.u16(layer.next);
                w.u32(layer.range);
                w.u32(layer.flags);
                w.u32(0);
                for (size_t m = 0; m < 8; m++)
                    w.u32(m < layer.members.size() ? nextMember + (uint32_t)m * kMember : 0);
                nextMember += (uint32_t)layer.members.size() * kMember;
            }
        for (const MkSndSet& set : table.sets)
            for (const MkSndLayer& layer : set.layers)
                for (const MkSndMember& m : layer.members) {
                    w.u32(m.sound);
                    w.i32(m.pitchBase);
                    w.u32(m.pitchSpread);
                    w.u32(m.volume);
                    w.u32(m.volumeCap);
                    w.zeros(8);
                }
    }
    for (const MkSndSound& s : table.sounds) w.bytes(s.wave.data(), s.wave.size());
    return w.buf;
}

MkSndTrig mkdata_MenuSoundTable(void) {
    MkSndTrig t;
    t.sounds = {
        {"CLICK", Click(2200), 0, 0},
        {"HOVER", Click(1400), 160, 0},
        {"TRANSITION_IN", mkdata_WaveSweep(300, 900, 300), 0, 0},
        {"TRANSITION_OUT", mkdata_WaveSweep(900, 300, 300), 0, 0},
        {"TYPING", Click(3000), 200, 0},
        {"KEY2", Click(2600), 200, 0},
        {"KEY3", Click(3400), 200, 0},
    };
    // Every trigger shares the menu sound type and subtype 0; index is a sound number, or a set
    // number when isSet is true.
    auto event = [](uint16_t id, bool isSet, uint16_t index) {
        return MkSndTrigger{MK_MENU_SOUND_TYPE, 0, id, isSet, index};
    };
    t.triggers = {event(MK_MENU_SOUND_CLICK, false, 0), event(MK_MENU_SOUND_HOVER, false, 1),
                  event(MK_MENU_SOUND_TRANSITION_IN, false, 2), event(MK_MENU_SOUND_TRANSITION_OUT, false, 3),
                  event(MK_MENU_SOUND_TYPING, true, 0)};
    // Typing steps through three key clicks, in every situation.
    MkSndLayer keys;
    keys.flags = 0x02 | 0x04 | 0x10;
    keys.members = {{4}, {5}, {6}};
    t.sets = {{0x10000, 0, 0, {keys}}};
    return t;
}
