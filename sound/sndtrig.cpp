// Sound triggers and the SNDTRIG file (layout in docs/formats.md).
#include "sound/sndtrig.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/file.h"
#include "base/life.h"
#include "platform/le.h"
#include "base/mem.h"
#include "platform/simlog.h"
#include "sound/snd.h"
#include "sound/sound_state.h"

namespace {

// The start value of the random state. A state of 0 would stay 0 for good, since NextRandom maps 0
// to 0, so sndtrig_RandomSeed(0) restores this value instead.
constexpr uint32_t kRandomStart = 0x2B0749C1u;
uint32_t g_random = kRandomStart;
LIFE_OBJECT(LIFE_PROCESS, g_random)
int32_t g_conditionMask = 6;
// The starting mask 6 is SNDTRIG_LAYER_COCKPIT | SNDTRIG_LAYER_OUTSIDE with bit 5 clear. Layers of
// either kind play, and in sets with SNDTRIG_SET_VOICE_CONDITION only layers without
// SNDTRIG_LAYER_VOICE play.
LIFE_OBJECT(LIFE_PROCESS, g_conditionMask)
bool g_hookInstalled = false;

// One voice that PlaySet lists before starting any. key receives what StartVoice returns, and
// entries left below the minimum volume keep key 0.
struct PlayEntry {
    uint32_t key;
    MixSample* sample;
    int32_t pitch;
    int32_t volume;
    int32_t pan;
};
PlayEntry g_playList[SNDTRIG_PLAY_LIST];
LIFE_OBJECT(LIFE_PROCESS, g_playList)

const char* const kTagData = "SNDTRIG DATA";
const char* const kTagTriggers = "SNDTRIG TRIGGERS";
const char* const kTagSets = "SNDTRIG SETS";
const char* const kTagLayers = "SET LAYERS";
const char* const kTagMembers = "LAYER MEMBERS";
const char* const kTagSound = "SNDTRIG SOUND";

// ---- Reading the file ---------------------------------------------------------

// The file layer's current file, read at checked offsets.
bool ReadAt(uint32_t fileSize, uint64_t offset, void* buffer, uint32_t count) {
    // offset is tested first so that fileSize - offset cannot wrap. For example, with fileSize
    // 100, offset 90 and count 20 the read fails, because 20 > 10.
    if (offset > fileSize || count > fileSize - offset) return false;
    if (file_Seek((int32_t)offset, 0) != (int32_t)offset) return false;
    return file_Read(buffer, (int32_t)count) == (int32_t)count;
}

void* AllocTable(uint64_t size, const char* tag, uint32_t heapId) {
    // Sizes of 0 or above 0x7FFFFFFF give null, just like memory that could not be had.
    if (size == 0 || size > 0x7FFFFFFF) return nullptr;
    return mem_AllocWithId((uint32_t)size, 4, tag, heapId);
}

void Damaged(const char* name, const char* what) {
    fprintf(stderr, "krx: sound-trigger file \"%s\" is damaged (%s)\n", name, what);
}

// Also takes sets whose layers or members were only partly built, because those records were
// zeroed before filling. setCount is left for the caller to clear.
void FreeSets(SndTrigFile* t) {
    if (!t->sets) return;
    for (uint32_t s = 0; s < t->setCount; s++) {
        SndTrigSet& set = t->sets[s];
        if (!set.layers) continue;
        for (uint32_t l = 0; l < set.layerCount; l++)
            if (set.layers[l].members) mem_Free(set.layers[l].members);
        mem_Free(set.layers);
    }
    mem_Free(t->sets);
    t->sets = nullptr;
}

// Reads the set block, sets, layers and members. 1 when done (sets may be
// missing when their memory could not be had), 0 when the file is damaged.
int32_t LoadSets(SndTrigFile* t) {
    // An offset of 0 means the file has no set block, which is not damage.
    if (t->setOffset == 0) return 1;
    uint8_t block[SNDTRIG_SET_BLOCK_SIZE];
    if (!ReadAt(t->fileSize, t->setOffset, block, sizeof block)) return Damaged(t->fileName, "set block"), 0;
    LeReader b(block, sizeof block);
    t->blockLength = b.u32();
    t->setCount = b.u32();
    t->setArrayOffset = b.u32();
    // The block read succeeded, so setOffset + 12 <= fileSize and the subtraction cannot wrap.
    if (t->blockLength < SNDTRIG_SET_BLOCK_SIZE || t->blockLength > t->fileSize - t->setOffset)
        return Damaged(t->fileName, "set block length"), 0;
    // Computed in 64 bits: a 32-bit setCount times 80 can pass 2^32.
    uint64_t arrayBytes = (uint64_t)t->setCount * SNDTRIG_SET_SIZE;
    if (t->setArrayOffset > t->fileSize || arrayBytes > t->fileSize - t->setArrayOffset)
        return Damaged(t->fileName, "set array"), 0;
    if (t->setCount == 0) return 1;
    std::vector<uint8_t> raw((size_t)arrayBytes);
    if (!ReadAt(t->fileSize, t->setArrayOffset, raw.data(), (uint32_t)arrayBytes))
        return Damaged(t->fileName, "set array"), 0;

    // Failing to get the set array is not damage: the table loads without sets.
    t->sets = (SndTrigSet*)AllocTable((uint64_t)t->setCount * sizeof(SndTrigSet), kTagSets, t->heapId);
    if (!t->sets) {
        // No sets and no preloading, as when the file names none.
        t->setCount = 0;
        return 1;
    }
    // Zeroed so that FreeSets sees null layers for every set not yet reached.
    memset(t->sets, 0, (size_t)t->setCount * sizeof(SndTrigSet));
    bool full = false;
    LeReader r(raw.data(), raw.size());
    for (uint32_t s = 0; s < t->setCount; s++) {
        SndTrigSet& set = t->sets[s];
        // Each 80-byte record is read from byte 28: pitch base, spread and layer count (12 bytes),
        // nine layer offsets (36) and flags (4) make 52 bytes, and 28 + 52 = 80.
        r.seek((size_t)s * SNDTRIG_SET_SIZE + 28);
        set.pitchBase = r.i32();
        set.pitchSpread = r.u32();
        set.layerCount = r.u32();
        uint32_t layerOffsets[SNDTRIG_MAX_LAYERS];
        for (uint32_t& o : layerOffsets) o = r.u32();
        set.flags = r.u32();
        if (set.layerCount > (uint32_t)SNDTRIG_MAX_LAYERS) {
            set.layerCount = 0;
            return Damaged(t->fileName, "layer count"), 0;
        }
        if (set.layerCount == 0) continue;
        // layerCount is at most 9 here, so the product cannot overflow.
        set.layers = (SndTrigLayer*)AllocTable(set.layerCount * sizeof(SndTrigLayer), kTagLayers, t->heapId);
        if (!set.layers) {
            full = true;
            break;
        }
        memset(set.layers, 0, set.layerCount * sizeof(SndTrigLayer));
        for (uint32_t l = 0; l < set.layerCount; l++) {
            SndTrigLayer& layer = set.layers[l];
            uint8_t lb[SNDTRIG_LAYER_SIZE];
            // Layer offsets are absolute file offsets, each checked by ReadAt.
            if (!ReadAt(t->fileSize, layerOffsets[l], lb, sizeof lb)) return Damaged(t->fileName, "layer"), 0;
            LeReader lr(lb, sizeof lb);
            // Layer record: member count, next, range, flags, 4 skipped bytes and eight member
            // offsets, 2+2+4+4+4+32 = 48 bytes.
            uint16_t members = lr.u16();
            uint16_t next = lr.u16();
            layer.range = lr.u32();
            layer.flags = lr.u32();
            lr.skip(4);
            uint32_t memberOffsets[SNDTRIG_MAX_MEMBERS];
            for (uint32_t& o : memberOffsets) o = lr.u32();
            if (members > SNDTRIG_MAX_MEMBERS) return Damaged(t->fileName, "member count"), 0;
            if (members == 0) continue;
            layer.members =
                (SndTrigMember*)AllocTable(members * sizeof(SndTrigMember), kTagMembers, t->heapId);
            if (!layer.members) {
                full = true;
                break;
            }
            layer.memberCount = members;
            // A stored start position outside the members starts sequential play at 0.
            layer.next = next < members ? next : 0;
            for (uint32_t m = 0; m < members; m++) {
                uint8_t mb[SNDTRIG_MEMBER_SIZE];
                if (!ReadAt(t->fileSize, memberOffsets[m], mb, sizeof mb))
                    return Damaged(t->fileName, "member"), 0;
                LeReader mr(mb, sizeof mb);
                uint32_t index = mr.u32();
                SndTrigMember& member = layer.members[m];
                member.pitchBase = mr.i32();
                member.pitchSpread = mr.u32();
                member.volume = mr.u32();
                member.volumeCap = mr.u32();
                // The file's sound index is resolved to a pointer here. When soundCount is 0,
                // every member counts as damage.
                if (index >= t->soundCount) return Damaged(t->fileName, "member sound index"), 0;
                member.sound = &t->sounds[index];
                // Members of preload layers mark their sound unless it is already loaded. The
                // loading itself happens in sndtrig_LoadMarked after the file is closed.
                if ((layer.flags & SNDTRIG_LAYER_PRELOAD) && !member.sound->owner.playing)
                    member.sound->preload = 1;
            }
        }
        // Carries the inner loop's out-of-memory break out of the set loop.
        if (full) break;
    }
    // Clearing preload on every sound also drops the preload bytes read from the sound records. As
    // a result, sndtrig_LoadMarked loads nothing for this table.
    if (full) {
        // Out of memory part-way: no sets at all rather than half of them.
        FreeSets(t);
        t->setCount = 0;
        for (uint32_t i = 0; i < t->soundCount; i++) t->sounds[i].preload = 0;
        return 1;
    }
    return 1;
}

// The sample of an entry from the open trigger file; the entry stays
// unloaded when it cannot be had.
void LoadSample(SndTrigFile* t, SndTrigSound* e, bool transient) {
    // An entry already loaded is left as it is, including its heap.
    if (e->owner.playing) return;
    e->owner.sample = nullptr;
    // Zero size or an image reaching past the end of the file leaves the entry unloaded and its
    // sample null.
    if (e->size == 0 || (uint64_t)e->offset + e->size > t->fileSize) return;
    // Transient samples come from alternate heap 2; others come from the tagged heap and later get
    // the table's heap id.
    void* block = transient ? mem_AllocInHeap2(e->size) : mem_AllocEx(e->size, 4, kTagSound);
    if (!block) return;
    MixSample* sample = nullptr;
    if (ReadAt(t->fileSize, e->offset, block, e->size)) sample = snd_SampleConvert(block, e->size);
    // When the read or the conversion fails, the block goes back to the heap it came from.
    if (!sample) {
        if (transient)
            mem_FreeInHeap2(block);
        else
            mem_Free(block);
        return;
    }
    if (!transient) mem_IdSet(block, t->heapId);
    e->owner.sample = sample;
    // owner.playing is the entry's loaded flag, which EnsureSample and ReleaseSample test.
    e->owner.playing = 1;
    e->transient = transient ? 1 : 0;
}

// Opens the table's file around loading one entry's sample.
MixSample* EnsureSample(SndTrigFile* t, SndTrigSound* e, bool transient) {
    // ReadAt works on the file layer's current file, so the table's file is opened by name around
    // each single load.
    if (!e->owner.playing) {
        if (file_OpenEx(t->fileName) == -1) return nullptr;
        LoadSample(t, e, transient);
        file_Close();
    }
    // Null when the load failed, so callers skip the sound.
    return e->owner.playing ? static_cast<MixSample*>(e->owner.sample) : nullptr;
}

void ReleaseSample(SndTrigSound* e) {
    if (!e->owner.playing || !e->owner.sample) return;
    MixSample* sample = static_cast<MixSample*>(e->owner.sample);
    // Voices still playing the sample are stopped before it is freed.
    if (snd_CountSampleVoices(sample)) mix_VoiceStopSample(sample);
    if (e->transient)
        mem_FreeInHeap2(sample);
    else
        mem_Free(sample);
    e->owner.sample = nullptr;
    e->owner.playing = 0;
}

// ---- Playing ------------------------------------------------------------------

uint32_t NextRandom(void) {
    // Multiply by 2049, add the top 11 bits, then rotate left by 3. For example, 1 becomes 2049,
    // and the rotate gives 16392.
    uint32_t x = g_random;
    x = (x >> 21) + x * 2049u;
    x = (x << 3) | (x >> 29);
    g_random = x;
    return x;
}

// The state advances even for n <= 1. Only the low byte is used, as n × byte / 256. For example, n
// = 3 with byte 200 gives 600 >> 8 = 2. The result stays below n, and at most 256 distinct values
// occur.
uint32_t RandomBelow(uint32_t n) {
    uint32_t x = NextRandom();
    if (n <= 1) return 0;
    return (uint32_t)(((uint64_t)n * (x & 0xFF)) >> 8);
}

uint32_t StartVoice(const SndTrigEvent* ev, const MixSample* sample, int32_t pan, int32_t volume, int32_t pitch,
                    uint32_t flags) {
    // A voice of -1 takes any free voice; any other value plays on that voice.
    if (ev->voice == -1) return snd_VoiceStart(sample, pan, volume, pitch, flags);
    return snd_VoicePlayOnEx(ev->voice, sample, pan, volume, pitch, flags);
}

int32_t PlaySound(SndTrigSound* e, SndTrigEvent* ev, SndTrigFile* t) {
    bool transient = (ev->flags & SNDTRIG_TRANSIENT) != 0;
    MixSample* sample = EnsureSample(t, e, transient);
    if (!sample) return 0;
    // Entry volume 0 counts as 255. For example, entry 128 and event 200 give 25600 >> 8 = 100,
    // which must reach minVolume.
    int64_t volume = ((int64_t)(e->volume ? e->volume : 255) * ev->volume) >> 8;
    if (volume < t->minVolume) return 0;
    // Only a sample of alternate heap 2 is released at its end; one that
    // stays loaded plays as an ordinary sound.
    uint32_t flags = 0;
    // Both conditions are needed: a sample already loaded from the ordinary heap stays there, so
    // its entry's transient byte is 0 even when the event asks for transient.
    if (transient && e->transient) {
        // The handle is made once per entry and kept. It becomes the voice's flags word, which
        // sndtrig_VoiceEnded posts to the main thread.
        if (!e->handle) e->handle = snd_OwnerHandleAdd(&e->owner);
        if (e->handle) {
            flags = e->handle;
            if (ev->completion) {
                e->owner.completion = ev->completion;
                e->owner.user = ev->completionArgument;
            }
        }
    }
    // With the limit reached, -1 is returned after the handle and completion routine have been
    // recorded.
    if (!(ev->flags & SNDTRIG_IGNORE_LIMIT) && t->maxInstances > 0 && snd_CountSampleVoices(sample) >= t->maxInstances)
        return -1;
    // Clamped, because an event volume above 255 can push the product past 255.
    return (int32_t)StartVoice(ev, sample, ev->pan, (int32_t)(volume > 255 ? 255 : volume), ev->pitch, flags);
}

// The fraction distance / (range << 16) in 16.16 selects the curve entry by its top 8 bits. For
// example, range 100 and distance 3,276,800 give f 32768 and index 128, so factor 17, and volume
// 200 gives 13. At or beyond the range the factor is 0.
int32_t CurveVolume(uint32_t distance, uint32_t range, uint32_t volume, uint32_t cap) {
    uint64_t scaled = (uint64_t)range << 16;
    uint32_t factor = 0;
    if (distance <= scaled) {
        uint64_t f = ((uint64_t)distance << 16) / scaled;
        factor = f >= 65536 ? 0 : sndtrig_VolumeCurve[f >> 8];
    }
    uint64_t v = ((uint64_t)volume * factor) >> 8;
    if (v > cap) v = cap;
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)v;
}

int32_t PlaySet(SndTrigSet* set, SndTrigEvent* ev, SndTrigFile* t) {
    // Cleared on every call; the list holds at most SNDTRIG_PLAY_LIST entries.
    memset(g_playList, 0, sizeof g_playList);
    int32_t listed = 0;
    uint32_t mask = (uint32_t)g_conditionMask;
    for (uint32_t l = 0; l < set->layerCount && listed < SNDTRIG_PLAY_LIST; l++) {
        SndTrigLayer& layer = set->layers[l];
        if (layer.memberCount == 0 || !layer.members) continue;
        // A layer plays only when one of its cockpit or outside bits is also set in the condition
        // mask.
        if (!(layer.flags & mask & (SNDTRIG_LAYER_COCKPIT | SNDTRIG_LAYER_OUTSIDE))) continue;
        // With the set's voice condition, the layer's bit 0x20 must equal the mask's.
        if ((set->flags & SNDTRIG_SET_VOICE_CONDITION) && ((layer.flags ^ mask) & SNDTRIG_LAYER_VOICE)) continue;
        uint32_t pick;
        if (layer.flags & SNDTRIG_LAYER_SEQUENTIAL) {
            // For example, with 3 members and next 2, member 2 is picked and next wraps to 0.
            pick = layer.next < layer.memberCount ? layer.next : 0;
            layer.next = (uint16_t)(pick + 1 >= layer.memberCount ? 0 : pick + 1);
        } else {
            pick = RandomBelow(layer.memberCount);
        }
        SndTrigMember& m = layer.members[pick];
        // Set members are always loaded into the ordinary heap, never as transient.
        MixSample* sample = EnsureSample(t, m.sound, false);
        // A member without a sample is left out: an empty entry would end
        // the list for the layers behind it.
        if (!sample) continue;
        PlayEntry& p = g_playList[listed++];
        p.sample = sample;
        p.pan = (layer.flags & SNDTRIG_LAYER_PAN) ? ev->pan : 0;
        // RandomBelow uses only the low byte, so a spread adds base + spread × k / 256 for k from
        // 0 to 255.
        int64_t setPitch = (int64_t)RandomBelow(set->pitchSpread) + set->pitchBase;
        int64_t memberPitch = (int64_t)RandomBelow(m.pitchSpread) + m.pitchBase;
        // Event pitch 0 means natural pitch, 1.0 in 16.16.
        int64_t eventPitch = ev->pitch ? ev->pitch : 0x10000;
        // The spreads are 32-bit: the products may need more than 64 bits.
        __int128 product = (((__int128)setPitch * memberPitch) >> 16) * eventPitch >> 16;
        p.pitch = product <= 0 ? 0 : product > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)product;
        // Range 0 takes the event's volume and ignores the member's volume and cap.
        p.volume = layer.range == 0 ? ev->volume : CurveVolume((uint32_t)ev->distance, layer.range, m.volume, m.volumeCap);
    }
    // Every member is chosen and loaded before the first voice starts. Entries below minVolume are
    // counted in the result but not started.
    for (int32_t i = 0; i < listed; i++) {
        PlayEntry& p = g_playList[i];
        if (p.volume >= t->minVolume) p.key = StartVoice(ev, p.sample, p.pan, p.volume, p.pitch, 0);
    }
    return listed;
}

// Installed again at every load while output runs: output may have been
// opened after the first table, and the hook is set only while it runs.
void InstallHook(void) {
    // Without running output no hook is set, and a later load installs it.
    if (!sound_Process.snd.snd_Running) return;
    snd_SetEndHook(sndtrig_VoiceEnded);
    g_hookInstalled = true;
}

// Anchors of the volume curve; the entries between them lie on straight
// lines.
struct CurvePoint {
    int32_t index, value;
};
// The curve falls from 255 at index 0 to 0 at index 255.
constexpr CurvePoint kCurve[] = {{0, 255},  {1, 238},   {2, 223},   {3, 210},   {4, 199},   {8, 164},
                                 {15, 127}, {32, 81},   {44, 63},   {64, 44},   {96, 27},   {128, 17},
                                 {160, 10}, {192, 6},   {224, 3},   {240, 2},   {254, 1},   {255, 0}};

struct Curve {
    uint8_t v[256];
    constexpr Curve() : v() {
        // Linear interpolation rounded by subtracting half the span, which rounds because the
        // numerators are negative. For example, between {4,199} and {8,164} at i = 6: (-70 - 2) /
        // 4 = -18 gives 181.
        for (size_t k = 0; k + 1 < sizeof kCurve / sizeof kCurve[0]; k++) {
            CurvePoint a = kCurve[k], b = kCurve[k + 1];
            for (int32_t i = a.index; i <= b.index; i++)
                v[i] = (uint8_t)(a.value + ((b.value - a.value) * (i - a.index) - (b.index - a.index) / 2) /
                                               (b.index - a.index));
        }
        // Each anchor is written last, so the table holds it exactly at its index.
        for (CurvePoint p : kCurve) v[p.index] = (uint8_t)p.value;
    }
};
// Built at compile time, which sndtrig_VolumeCurve copies entry by entry.
constexpr Curve kCurveTable;

}  // namespace

// Sixteen C16 groups of 16 give all 256 entries, 0..255 in order.
const uint8_t sndtrig_VolumeCurve[256] = {
#define C(i) kCurveTable.v[i]
#define C4(i) C(i), C(i + 1), C(i + 2), C(i + 3)
#define C16(i) C4(i), C4(i + 4), C4(i + 8), C4(i + 12)
    C16(0),   C16(16),  C16(32),  C16(48),  C16(64),  C16(80),  C16(96),  C16(112),
    C16(128), C16(144), C16(160), C16(176), C16(192), C16(208), C16(224), C16(240),
#undef C16
#undef C4
#undef C
};

// ---- Loading ------------------------------------------------------------------

int32_t sndtrig_LoadEx(const char* name, SndTrigFile* table, uint32_t heapId) {
    if (!table) return 0;
    // Zeroed first, so every failing return leaves an empty table.
    memset(table, 0, sizeof *table);
    // The name must fit with its terminator in the 128-byte fileName.
    if (!name || strlen(name) >= sizeof table->fileName) return 0;
    int32_t size = file_FileSizeEx(name);
    if (size < 0 || file_OpenEx(name) == -1) return 0;
    table->heapId = heapId;
    snprintf(table->fileName, sizeof table->fileName, "%s", name);
    table->fileSize = (uint32_t)size;

    SndTrigFile* t = table;
    bool ok = false;
    // Each break jumps to closing the file and freeing what was built.
    do {
        uint8_t header[SNDTRIG_HEADER_MIN];
        if (!ReadAt(t->fileSize, 0, header, sizeof header)) {
            Damaged(name, "header");
            break;
        }
        LeReader h(header, sizeof header);
        t->headerLength = h.u32();
        h.skip(4);
        t->soundCount = h.u32();
        t->triggerCount = h.u32();
        t->setOffset = h.u32();
        // Sound records follow the header, and trigger records follow them directly. The sums are
        // in 64 bits, and headerLength <= fileSize keeps the subtraction from wrapping.
        uint64_t soundBytes = (uint64_t)t->soundCount * SNDTRIG_SOUND_SIZE;
        uint64_t triggerBytes = (uint64_t)t->triggerCount * SNDTRIG_TRIGGER_SIZE;
        if (t->headerLength < SNDTRIG_HEADER_MIN || t->headerLength > t->fileSize ||
            soundBytes + triggerBytes > t->fileSize - t->headerLength) {
            Damaged(name, "header");
            break;
        }
        if (t->soundCount) {
            std::vector<uint8_t> raw((size_t)soundBytes);
            t->sounds = (SndTrigSound*)AllocTable((uint64_t)t->soundCount * sizeof(SndTrigSound), kTagData, heapId);
            // Unlike the sets, missing memory here fails the load, without a damage message.
            if (!t->sounds || !ReadAt(t->fileSize, t->headerLength, raw.data(), (uint32_t)soundBytes)) break;
            memset(t->sounds, 0, (size_t)t->soundCount * sizeof(SndTrigSound));
            LeReader r(raw.data(), raw.size());
            bool bad = false;
            for (uint32_t i = 0; i < t->soundCount; i++) {
                SndTrigSound& e = t->sounds[i];
                r.bytes(e.name, SNDTRIG_NAME_SIZE);
                // Names are 24 bytes in the file and are terminated here.
                e.name[SNDTRIG_NAME_SIZE] = 0;
                e.offset = r.u32();
                e.size = r.u32();
                r.skip(1);
                e.volume = r.u8();
                e.preload = r.u8();
                // Sound record: name 24, offset 4, size 4, then four bytes (skip, volume, preload,
                // skip) and 16 skipped bytes, 52 in all.
                r.skip(1 + 4 + 4 + 4 + 4);  // the run-time words start cleared
                // Entries with size 0 are not checked; they stay unusable by name.
                if (e.size && (uint64_t)e.offset + e.size > t->fileSize) bad = true;
            }
            if (bad) {
                Damaged(name, "sample outside the file");
                break;
            }
        }
        if (t->triggerCount) {
            std::vector<uint8_t> raw((size_t)triggerBytes);
            t->triggers =
                (SndTrigTrigger*)AllocTable((uint64_t)t->triggerCount * sizeof(SndTrigTrigger), kTagTriggers, heapId);
            if (!t->triggers || !ReadAt(t->fileSize, t->headerLength + soundBytes, raw.data(), (uint32_t)triggerBytes))
                break;
            LeReader r(raw.data(), raw.size());
            for (uint32_t i = 0; i < t->triggerCount; i++) {
                // Trigger record: five 16-bit fields and 2 skipped bytes, 12 bytes. Every field is
                // written, so the block needs no clearing.
                SndTrigTrigger& g = t->triggers[i];
                g.type = r.u16();
                g.subtype = r.u16();
                g.id = r.u16();
                g.isSet = r.u16();
                g.index = r.u16();
                r.skip(2);
            }
        }
        // Sets are read while the file is still open; ReadAt needs it current.
        ok = LoadSets(t) == 1;
    } while (false);
    // Closed before sndtrig_LoadMarked, which reopens the file by name.
    file_Close();
    if (!ok) {
        FreeSets(table);
        if (table->triggers) mem_Free(table->triggers);
        if (table->sounds) mem_Free(table->sounds);
        memset(table, 0, sizeof *table);
        return 0;
    }
    // Loads the sounds marked by their preload byte or by a preload layer.
    sndtrig_LoadMarked(table);
    InstallHook();
    return 1;
}

// Heap id 0xFFFFFFFF stamps nothing.
int32_t sndtrig_Load(const char* name, SndTrigFile* table) { return sndtrig_LoadEx(name, table, 0xFFFFFFFFu); }

void sndtrig_Free(SndTrigFile* table) {
    if (!table) return;
    // Member samples are released before FreeSets drops the member pointers. A sound shared by
    // several members is freed once, because ReleaseSample returns when it is not loaded.
    for (uint32_t s = 0; table->sets && s < table->setCount; s++) {
        SndTrigSet& set = table->sets[s];
        for (uint32_t l = 0; set.layers && l < set.layerCount; l++)
            for (uint32_t m = 0; m < set.layers[l].memberCount; m++) ReleaseSample(set.layers[l].members[m].sound);
    }
    FreeSets(table);
    for (uint32_t i = 0; table->sounds && i < table->soundCount; i++) {
        SndTrigSound& e = table->sounds[i];
        // Transient samples would otherwise wait for an end report that
        // can no longer find their entry.
        if (e.transient) ReleaseSample(&e);
        if (e.handle) snd_OwnerHandleRemove(e.handle);
        // Cleared before the call, so each routine runs at most once, with its stored argument.
        if (void (*done)(uint32_t) = e.owner.completion) {
            e.owner.completion = nullptr;
            done(e.owner.user);
        }
    }
    if (table->sounds) mem_Free(table->sounds);
    if (table->triggers) mem_Free(table->triggers);
    memset(table, 0, sizeof *table);
}

SndTrigSound* sndtrig_FindSound(const char* name, SndTrigFile* table) {
    if (!name || !table || !table->sounds) return nullptr;
    for (uint32_t i = 0; i < table->soundCount; i++)
        if (strcasecmp(table->sounds[i].name, name) == 0) return table->sounds[i].size ? &table->sounds[i] : nullptr;
    return nullptr;
}

int32_t sndtrig_MarkSound(const char* name, SndTrigFile* table) {
    SndTrigSound* e = sndtrig_FindSound(name, table);
    if (!e) return 0;
    // Only marks; loading waits for sndtrig_LoadMarked.
    e->preload = 1;
    return 1;
}

// Counts every marked entry, already loaded ones included, and opens the file once for all of
// them. If the open fails, the count so far is returned.
int32_t sndtrig_LoadMarked(SndTrigFile* table) {
    if (!table || !table->sounds) return 0;
    int32_t marked = 0;
    bool open = false;
    for (uint32_t i = 0; i < table->soundCount; i++) {
        SndTrigSound& e = table->sounds[i];
        if (!e.preload) continue;
        marked++;
        if (e.owner.playing) continue;
        if (!open) {
            if (file_OpenEx(table->fileName) == -1) return marked;
            open = true;
        }
        LoadSample(table, &e, false);
    }
    if (open) file_Close();
    return marked;
}

MixSample* sndtrig_GetSample(const char* name, SndTrigFile* table) {
    SndTrigSound* e = sndtrig_FindSound(name, table);
    return e ? EnsureSample(table, e, false) : nullptr;
}

int32_t sndtrig_Trigger(SndTrigEvent* event, SndTrigFile* table) {
    if (!event || !table) return 0;
    if (!table->triggers || table->triggerCount == 0) return -1;
    // Linear search; the first entry matching all three fields wins.
    for (uint32_t i = 0; i < table->triggerCount; i++) {
        const SndTrigTrigger& g = table->triggers[i];
        if (g.type != event->type || g.subtype != event->subtype || g.id != event->id) continue;
        // A nonzero isSet makes index a set index, otherwise a sound index.
        return g.isSet ? sndtrig_PlaySetIndexed(g.index, event, table) : sndtrig_PlayIndexed(g.index, event, table);
    }
    // An event the table has no sound for stays silent; the log says so.
    plat_SimLog("sound", "unmatched %u %u %u", (unsigned)event->type, (unsigned)event->subtype, (unsigned)event->id);
    return -1;
}

int32_t sndtrig_PlayIndexed(int32_t index, SndTrigEvent* event, SndTrigFile* table) {
    if (!event || !table || !table->sounds || index < 0 || (uint32_t)index >= table->soundCount) return 0;
    return PlaySound(&table->sounds[index], event, table);
}

int32_t sndtrig_PlaySetIndexed(int32_t index, SndTrigEvent* event, SndTrigFile* table) {
    if (!event || !table || !table->sets || index < 0 || (uint32_t)index >= table->setCount) return 0;
    return PlaySet(&table->sets[index], event, table);
}

void sndtrig_SetMaxInstances(int32_t limit, SndTrigFile* table) {
    if (table) table->maxInstances = limit;
}

void sndtrig_SetMinVolume(int32_t volume, SndTrigFile* table) {
    if (table) table->minVolume = volume;
}

int32_t sndtrig_SetConditionMask(int32_t mask) {
    int32_t previous = g_conditionMask;
    g_conditionMask = mask;
    return previous;
}

// Any n up to 1, negatives included, gives 0.
int32_t sndtrig_Random(int32_t n) { return (int32_t)RandomBelow(n > 1 ? (uint32_t)n : 0); }

void sndtrig_RandomSeed(uint32_t state) { g_random = state ? state : kRandomStart; }

void sndtrig_VoiceEnded(uint32_t flags) {
    // Speech voices carry bit 31 and report nothing.
    if (flags == 0 || (flags & 0x80000000u)) return;
    // The word, which is the owner handle for a transient sound, goes to the main thread as a
    // deferred call.
    vid_PostDeferredCall((intptr_t)flags);
}
