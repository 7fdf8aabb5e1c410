// The software mixer. See mix.h for who writes what; the mixer's own thread
// alone advances positions, takes requests over and moves the stream's read
// index.
#include "sound/mix.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include "sound/sound_state.h"

namespace {

// In record positions 1024 is one byte of data per output frame. The silence record spans 1023
// bytes, so at 4096 it ends on the 256th output frame; streamed blocks hold left/right byte pairs,
// so 2048 moves one pair per output frame.
constexpr uint32_t kStreamSilenceStep = 4096;
constexpr uint32_t kStreamStep = 2048;
// Frames over which a stream that falls silent fades out (about 12 ms).
constexpr int32_t kStreamTail = 256;

// Little-endian 32-bit read and write, used for SAMP and WAVE header fields.
uint32_t Le32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}
void Put32(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

// ---- Pan table --------------------------------------------------------------

struct PanRow {
    int32_t left, right;
};

// Both gains of a row are at least 0: a source behind the listener is
// heard as ahead, never with one side in opposite phase to the other,
// which a mono speaker (the two sides summed) would cancel.
constexpr PanRow PanRowOf(int32_t i) {
    // Worked rows: i = 0 gives left 63, right 64; i = 64 gives 127 and 0; i = 80 gives d = 32, so
    // 95 and 32; i = 128 gives 64 and 63 once both clamps apply.
    if (i <= 64) return {63 + i, 64 - i};  // ahead to full left
    if (i <= 128) {                        // full left to behind: the right comes back
        int32_t d = 2 * (i - 64);
        return {127 - d < 64 ? 64 : 127 - d, d > 63 ? 63 : d};
    }
    if (i < 192) {  // behind to full right, the mirror of the rear left
        // 257 - i maps 129..191 onto 128..66, so row 129 is row 128 swapped (63, 64) and row 191
        // is row 66 swapped (4, 123).
        PanRow m = PanRowOf(257 - i);
        return {m.right, m.left};
    }
    // i = 192 is full right (0, 127); the left then climbs by one per row, so i = 255 gives 63 and
    // 64, next to row 0.
    int32_t j = i - 192;  // full right to ahead
    int32_t left = j == 0 ? 0 : (j + 1 > 63 ? 63 : j + 1);
    return {left, 127 - left};
}

// Holds each row as right gain then left gain; Gains reads element 1 as the left.
struct PanTableInit {
    int8_t rows[256][2];
    constexpr PanTableInit() : rows() {
        for (int32_t i = 0; i < 256; i++) {
            PanRow r = PanRowOf(i);
            rows[i][0] = (int8_t)r.right;
            rows[i][1] = (int8_t)r.left;
        }
    }
};
// Evaluated at compile time, so the exported table below needs no start-up code.
constexpr PanTableInit kPan;

}  // namespace

// The macros expand to kPan's 256 rows in order, sixteen runs of sixteen, each row given as
// {right, left}.
const int8_t mix_PanTable[256][2] = {
#define R(i) {kPan.rows[i][0], kPan.rows[i][1]}
#define R4(i) R(i), R(i + 1), R(i + 2), R(i + 3)
#define R16(i) R4(i), R4(i + 4), R4(i + 8), R4(i + 12)
    R16(0),   R16(16),  R16(32),  R16(48),  R16(64),  R16(80),  R16(96),  R16(112),
    R16(128), R16(144), R16(160), R16(176), R16(192), R16(208), R16(224), R16(240),
#undef R16
#undef R4
#undef R
};

// 128 is the zero level of unsigned 8-bit frames, so these bytes mix as nothing once 128 is
// subtracted. Records ending here read only the bytes before element 1024, since positions stay
// negative.
const uint8_t mix_SilenceFrames[1025] = {
#define S4 128, 128, 128, 128
#define S16 S4, S4, S4, S4
#define S64 S16, S16, S16, S16
#define S256 S64, S64, S64, S64
    S256, S256, S256, S256, 128,
#undef S256
#undef S64
#undef S16
#undef S4
};

namespace {

// End pointer of the silence record; Mix and mix_VoiceChain compare a record's end with it to tell
// silence from a sample.
const uint8_t* SilenceEnd(void) { return mix_SilenceFrames + 1024; }

// ---- Records ----------------------------------------------------------------

// Moves the first 13 words, never the state bytes.
void CopyRecord(MixVoice& to, const MixVoice& from) {
    // The atomic state, reserved and updated bytes are left alone, so callers store state
    // themselves after the copy.
    to.end = from.end;
    to.length = from.length;
    to.step = from.step;
    to.position = from.position;
    to.key = from.key;
    to.rateWord = from.rateWord;
    to.pan = from.pan;
    to.volume = from.volume;
    to.shift = from.shift;
    to.leftGain = from.leftGain;
    to.rightGain = from.rightGain;
    to.flags = from.flags;
    to.chain = from.chain;
}

// A cleared record has a null end and zero step; request and stream slots hold such records while
// not pending.
void ClearRecord(MixVoice& r) {
    r.end = nullptr;
    r.length = 0;
    r.step = 0;
    r.position = 0;
    r.key = 0;
    r.rateWord = 0;
    r.pan = 0;
    r.volume = 0;
    r.shift = 0;
    r.leftGain = 0;
    r.rightGain = 0;
    r.flags = 0;
    r.chain = 0;
}

// Reads the 128 bytes before SilenceEnd at one byte per output frame, starting 1023 bytes back, so
// a silent voice reaches its end on the 1023rd frame; the rate word is the one snd_SampleConvert
// gives a 22050 Hz file.
void SilenceRecord(MixVoice& r) {
    ClearRecord(r);
    r.end = SilenceEnd();
    r.length = 1024;
    r.step = 1024;
    r.position = -(1024 - 1) * 1024;
    r.rateWord = 0x10000000;
}

int32_t ClampVolume(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Each gain is the pan row's entry times volume times master volume, both clamped to 0..255,
// shifted right by 16 plus the sample's shift (at most 62). Row entry 127 at full volume and
// master gives 127 * 255 * 255 >> 16 = 126, so one voice peaks near 128 * 126 = 16128.
void Gains(uint32_t pan, int32_t volume, uint32_t shift, int32_t* left, int32_t* right) {
    const int8_t* row = mix_PanTable[pan & 0xFF];
    int64_t base = (int64_t)ClampVolume(volume) * ClampVolume(sound_Process.mix.mix_MasterVolume);
    uint32_t s = 16 + shift;
    if (s > 62) s = 62;
    *left = (int32_t)((row[1] * base) >> s);
    *right = (int32_t)((row[0] * base) >> s);
}

// Steps are in 1/1024 of a frame and pitch 0 means MIX_NATURAL_PITCH. With rate word 0x10000000
// the step is pitch / 64, so pitch 65536 gives 1024, one frame per output frame.
uint32_t StepOf(int32_t pitch, uint32_t rateWord) {
    uint64_t p = pitch == 0 ? MIX_NATURAL_PITCH : (uint32_t)pitch;
    return (uint32_t)((p * rateWord) >> 34);
}

// Returns the counter's value before the increment; once the counter wraps it is set to 1, so keys
// after the wrap skip 0.
uint32_t NextKey(void) {
    uint32_t key = sound_Process.mix.mix_KeyCounter++;
    if (sound_Process.mix.mix_KeyCounter == 0) sound_Process.mix.mix_KeyCounter = 1;  // 0 names no sound
    return key;
}

// Accepts only a non-null image tagged SAMP whose header length lies in the allowed frame range.
bool SampleUsable(const MixSample* sample) {
    if (!sample || memcmp(sample->header, "SAMP", 4) != 0) return false;
    uint32_t length = mix_SampleLength(sample);
    return length >= MIX_SAMPLE_MIN_FRAMES && length <= MIX_SAMPLE_MAX_FRAMES;
}

// Fills a request record for the sample (everything but the pending byte).
void FillRecord(MixVoice& r, const MixSample* sample, int32_t pan, int32_t volume, int32_t pitch, uint32_t flags,
                uint8_t chain) {
    // Header byte 12 is the gain shift; pan keeps its low byte and volume is clamped, and both are
    // stored so Rederive can reuse them.
    uint32_t length = mix_SampleLength(sample);
    uint32_t shift = sample->header[12];
    uint32_t rate = mix_SampleRateWord(sample);
    int32_t l, rr;
    Gains((uint32_t)pan, volume, shift, &l, &rr);
    r.shift = shift;
    r.pan = (uint32_t)pan & 0xFF;
    r.volume = (uint32_t)ClampVolume(volume);
    r.leftGain = l;
    r.rightGain = rr;
    // End points past the last frame and position counts up toward 0 from -(length - 1) frames;
    // the voice ends when a step would reach 0. With step 1024 a 1000-frame sample mixes 998
    // frames and takes its follow-on on the 999th.
    r.end = mix_SampleFrames(sample) + length;
    r.length = length;
    r.position = (int32_t)(-(int64_t)(length - 1) * 1024);
    r.rateWord = rate;
    r.step = StepOf(pitch, rate);
    // Each filled record gets a fresh key, which the start and chain calls hand back to the
    // caller.
    r.key = NextKey();
    r.flags = flags;
    r.chain = chain;
}

// Turns a request slot into a pending silence record, so the mixer's next TakeRequests replaces
// that bank's record with silence; any request already waiting there is overwritten.
void PostStop(MixVoice& r) {
    SilenceRecord(r);
    r.state.store(1, std::memory_order_release);
}

// New gains from pan and volume (-1: those given at start, which stay
// stored). Where the new pair would change the sign of a channel, the
// negated pair is kept when it is nearer the old one, so the voice does not
// click. (The pan table's gains are never negative, so a voice swinging
// through the rear keeps its signs as it is.)
void Rederive(MixVoice& r, int32_t pan, int32_t volume, int32_t pitch) {
    uint32_t p = pan == -1 ? (uint32_t)r.pan : (uint32_t)pan;
    int32_t v = volume == -1 ? (int32_t)(uint32_t)r.volume : volume;
    int32_t l, rr;
    Gains(p, v, r.shift, &l, &rr);
    int32_t oldL = r.leftGain, oldR = r.rightGain;
    auto cost = [](int32_t from, int32_t to) -> int64_t {
        if ((from < 0) == (to < 0)) return 0;
        int64_t d = (int64_t)from - to;
        return d < 0 ? -d : d;
    };
    // Example: old gains (-20, -20) and new (30, 30) cost 100 with signs kept and 0 flipped, so
    // (-30, -30) is stored.
    if (cost(oldL, -l) + cost(oldR, -rr) < cost(oldL, l) + cost(oldR, rr)) {
        l = -l;
        rr = -rr;
    }
    r.leftGain = l;
    r.rightGain = rr;
    if (pitch != -1) r.step = StepOf(pitch, r.rateWord);
}

bool VoiceValid(int32_t voice) { return voice >= 0 && voice < MIX_VOICES; }

// Half the stream volume shifted right by the block's shift; shifts outside 0..30, such as 255
// from a byte-masked argument, give 0. Volume 200 with shift 2 gives 100 >> 2 = 25.
int32_t StreamGain(int32_t shift) {
    if (shift < 0 || shift > 30) return 0;
    return (sound_Process.mix.mix_StreamVolume >> 1) >> shift;
}

// Whole-table rewrite, away from the mixer.
void RewriteBegin(void) {
    // Silence is requested first, then rewriting is flagged and the caller spins while a block
    // runs. mix_MixBlock stores inBlock before reading rewriting, both sequentially consistent, so
    // either the block sees the flag and writes zeros or this loop sees inBlock and waits.
    sound_Process.mix.mix_OutputSilence.store(1, std::memory_order_release);
    sound_Process.mix.rewriting.store(1, std::memory_order_seq_cst);
    while (sound_Process.mix.inBlock.load(std::memory_order_seq_cst)) std::this_thread::yield();
}
void RewriteEnd(void) {
    // Rewriting is cleared before output silence, so a block starting between the two stores takes
    // requests but still writes zeros.
    sound_Process.mix.rewriting.store(0, std::memory_order_seq_cst);
    sound_Process.mix.mix_OutputSilence.store(0, std::memory_order_release);
}

// ---- Mixing -------------------------------------------------------------------

// What the mixing loop uses of a record, refreshed when one is taken over.
struct Live {
    const uint8_t* end;
    int32_t step;
    int32_t left, right;
    // The position as the block goes on, and the record's position as the
    // mixer last read or wrote it: the main thread may set it meanwhile.
    int32_t position, seen;
};

// Copies what the loop reads per frame; each caller sets the position itself.
void LiveOf(Live& live, const MixVoice& r) {
    live.end = r.end;
    live.step = (int32_t)(uint32_t)r.step;
    live.left = r.leftGain;
    live.right = r.rightGain;
}

// The voice's sample ran out: report it, take the follow-on record over
// (a looping one starts at a random frame the first time).
int32_t EndOfVoice(int32_t v, Live& live) {
    // The finished record's flags, when nonzero, go to the end hook on the mixer's thread before
    // the record is replaced.
    MixVoice& p = sound_Process.mix.mix_PlayingBank[v];
    MixVoice& f = sound_Process.mix.mix_FollowOnBank[v];
    if (uint32_t flags = p.flags)
        if (MixEndHook hook = sound_Process.mix.endHook.load(std::memory_order_acquire)) hook(flags);
    // The follow-on record is copied, not moved: it stays in its bank, so a chained sample plays
    // again each time it ends. Clearing its chain byte limits the random start to the first play,
    // and playing state 0 marks the voice as no longer playing a started sound.
    CopyRecord(p, f);
    p.state.store(0, std::memory_order_release);
    f.chain = 0;
    int32_t position = p.position;
    if (p.chain) {
        // A rotate-and-add step advances the shared random word; the mask keeps a whole number of
        // frames from 0 to 255, in 1024ths.
        uint32_t x = sound_Process.mix.mix_ChainRandom;
        x = ((x << 11) | (x >> 21)) + x + 1;
        sound_Process.mix.mix_ChainRandom = x;
        int64_t offset = x & 0x3FC00;
        // A sample shorter than the offset wraps instead of running past
        // its end.
        if (position < 0 && position + offset >= 0) offset %= -(int64_t)position;
        // Example: at position -100 * 1024 an offset of 150 * 1024 becomes 153600 % 102400 =
        // 51200, starting halfway through.
        position = (int32_t)(position + offset);
    }
    // A position at or past 0 would read at or beyond end, so it becomes -1 and the record ends on
    // the next frame.
    if (position >= 0) position = -1;
    p.position = position;
    LiveOf(live, p);
    live.seen = position;
    return position;
}

// The stream ran out: the next queued block, or silence for 256 frames.
int32_t StreamNext(Live& live) {
    // Only the mixer moves the read index, so a relaxed load sees its own last store.
    uint32_t read = sound_Process.mix.mix_StreamRead.load(std::memory_order_relaxed);
    MixVoice& next = sound_Process.mix.mix_StreamRing[read];
    // A pending slot is copied into the stream voice, released to the writer and passed by the
    // read index; otherwise the stream plays 256 frames of silence and looks again.
    if (next.state.load(std::memory_order_acquire)) {
        CopyRecord(sound_Process.mix.mix_StreamVoice, next);
        next.state.store(0, std::memory_order_release);
        sound_Process.mix.mix_StreamRead.store((read + 1) % MIX_RING, std::memory_order_release);
    } else {
        SilenceRecord(sound_Process.mix.mix_StreamVoice);
        sound_Process.mix.mix_StreamVoice.step = kStreamSilenceStep;
    }
    int32_t position = sound_Process.mix.mix_StreamVoice.position;
    // As in EndOfVoice, a non-negative position becomes -1.
    if (position >= 0) position = sound_Process.mix.mix_StreamVoice.position = -1;
    LiveOf(live, sound_Process.mix.mix_StreamVoice);
    return position;
}

void TakeRequests(void) {
    // Update marks set by mix_VoiceUpdate are cleared as each block begins; the new gains were
    // already written straight into the playing records.
    for (int32_t v = 0; v < MIX_VOICES; v++) {
        MixVoice& p = sound_Process.mix.mix_PlayingBank[v];
        if (p.updated.load(std::memory_order_acquire)) p.updated.store(0, std::memory_order_relaxed);
    }
    // A pending start or stop replaces the playing record and marks the voice playing; clearing
    // the request's state afterwards frees the slot for the main thread's next request.
    for (int32_t v = 0; v < MIX_VOICES; v++) {
        MixVoice& r = sound_Process.mix.mix_RequestBank[v];
        if (!r.state.load(std::memory_order_acquire)) continue;
        MixVoice& p = sound_Process.mix.mix_PlayingBank[v];
        CopyRecord(p, r);
        p.state.store(1, std::memory_order_release);
        p.updated.store(0, std::memory_order_relaxed);
        r.state.store(0, std::memory_order_release);
    }
    // Pending chains replace the follow-on record, which takes over when the playing one ends.
    for (int32_t v = 0; v < MIX_VOICES; v++) {
        MixVoice& r = sound_Process.mix.mix_FollowOnRequestBank[v];
        if (!r.state.load(std::memory_order_acquire)) continue;
        CopyRecord(sound_Process.mix.mix_FollowOnBank[v], r);
        r.state.store(0, std::memory_order_release);
    }
}

// Gains, ends and steps are read once per block, so main-thread changes reach the mix at the next
// block or when EndOfVoice refreshes a voice. A frame is read at end + (position >> 10); the
// arithmetic shift floors, so -1 reads the last byte.
void Mix(int16_t* out, int32_t frames) {
    Live voices[MIX_VOICES];
    for (int32_t v = 0; v < MIX_VOICES; v++) {
        LiveOf(voices[v], sound_Process.mix.mix_PlayingBank[v]);
        voices[v].position = voices[v].seen = sound_Process.mix.mix_PlayingBank[v].position;
    }
    Live stream;
    LiveOf(stream, sound_Process.mix.mix_StreamVoice);
    int32_t streamPos = sound_Process.mix.mix_StreamVoice.position;
    int32_t lastL = sound_Process.mix.mix_LastLeft, lastR = sound_Process.mix.mix_LastRight;
    int32_t tailL = sound_Process.mix.mix_StreamTailLeft, tailR = sound_Process.mix.mix_StreamTailRight;
    int32_t tail = sound_Process.mix.mix_StreamTailFrames;
    const uint8_t* const silence = SilenceEnd();
    for (int32_t f = 0; f < frames; f++) {
        // Each output frame starts from a quarter of the previous one, carried across blocks in
        // mix_LastLeft and mix_LastRight.
        int32_t L = lastL >> 2, R = lastR >> 2;

        int64_t sp = (int64_t)streamPos + stream.step;
        streamPos = sp >= 0 ? StreamNext(stream) : (int32_t)sp;
        if (stream.end != silence) {
            // Stream data is left/right byte pairs; clearing bit 0 keeps the index on a pair's
            // left byte.
            const uint8_t* pair = stream.end + ((streamPos >> 10) & ~1);
            tailL = ((int32_t)pair[0] - 128) * stream.left;
            tailR = ((int32_t)pair[1] - 128) * stream.right;
            tail = kStreamTail;
            L += tailL;
            R += tailR;
        } else if (tail > 0) {
            // Fallen silent: what it last played, fading out.
            tail--;
            // The fade is linear: the first silent frame keeps 255/256 of the last pair and the
            // 256th keeps none.
            L += tailL * tail / kStreamTail;
            R += tailR * tail / kStreamTail;
        }

        for (int32_t v = 0; v < MIX_VOICES; v++) {
            Live& live = voices[v];
            int64_t np = (int64_t)live.position + live.step;
            // A voice whose next position reaches 0 takes its follow-on record over and plays from
            // that record's position in the same frame.
            int32_t pos = np >= 0 ? EndOfVoice(v, live) : (int32_t)np;
            live.position = pos;
            int32_t s = (int32_t)live.end[pos >> 10] - 128;
            L += s * live.left;
            R += s * live.right;
        }

        // Clamped symmetrically to 32767 either way, so -32768 is never written.
        if (L > 32767) L = 32767;
        if (L < -32767) L = -32767;
        if (R > 32767) R = 32767;
        if (R < -32767) R = -32767;
        out[2 * f] = (int16_t)L;
        out[2 * f + 1] = (int16_t)R;
        lastL = L;
        lastR = R;
    }
    // A position the main thread set during the block (-1: take the
    // follow-on record over) wins over the mixer's.
    for (int32_t v = 0; v < MIX_VOICES; v++) {
        MixVoice& p = sound_Process.mix.mix_PlayingBank[v];
        if ((int32_t)p.position == voices[v].seen) p.position = voices[v].position;
    }
    // The stream's position and fade state are written only by the mixer, so they are stored back
    // unconditionally.
    sound_Process.mix.mix_StreamVoice.position = streamPos;
    sound_Process.mix.mix_LastLeft = lastL;
    sound_Process.mix.mix_LastRight = lastR;
    sound_Process.mix.mix_StreamTailLeft = tailL;
    sound_Process.mix.mix_StreamTailRight = tailR;
    sound_Process.mix.mix_StreamTailFrames = tail;
}

}  // namespace

// ---- Samples ------------------------------------------------------------------

uint32_t mix_SampleLength(const MixSample* sample) { return Le32(sample->header + 4); }
// The header keeps the length at byte 4 and the rate word at byte 8, both little-endian; frames
// start MIX_SAMPLE_HEADER bytes in.
uint32_t mix_SampleRateWord(const MixSample* sample) { return Le32(sample->header + 8); }
const uint8_t* mix_SampleFrames(const MixSample* sample) {
    return reinterpret_cast<const uint8_t*>(sample) + MIX_SAMPLE_HEADER;
}

// Converts in place and returns the same buffer, or null when the image is rejected. A SAMP image
// is only checked: its length must lie in the frame range and fit in the image, and its rate word
// must be nonzero.
MixSample* snd_SampleConvert(void* image, uint32_t size) {
    uint8_t* b = static_cast<uint8_t*>(image);
    if (!b || size < MIX_SAMPLE_HEADER) return nullptr;
    if (memcmp(b, "SAMP", 4) == 0) {
        uint32_t length = Le32(b + 4);
        if (length < MIX_SAMPLE_MIN_FRAMES || length > MIX_SAMPLE_MAX_FRAMES ||
            length > size - MIX_SAMPLE_HEADER || Le32(b + 8) == 0)
            return nullptr;
        return reinterpret_cast<MixSample*>(b);
    }
    // A RIFF WAVE image: its chunks are walked to "fmt " and "data"
    // (docs/formats.md); PCM, one or two channels, 8 or 16 bits.
    if (size < 12 || memcmp(b, "RIFF", 4) != 0 || memcmp(b + 8, "WAVE", 4) != 0) return nullptr;
    const uint8_t* fmt = nullptr;
    uint32_t dataAt = 0, dataSize = 0;
    // The walk stops at the first data chunk; chunks after it are never looked at.
    for (uint32_t at = 12; at <= size - 8 && !dataAt;) {
        uint32_t chunk = Le32(b + at + 4);
        if (chunk > size - at - 8) return nullptr;  // runs past the image
        if (memcmp(b + at, "fmt ", 4) == 0) {
            if (chunk < 16) return nullptr;
            fmt = b + at + 8;
        } else if (memcmp(b + at, "data", 4) == 0) {
            if (!fmt) return nullptr;  // the frames before their format
            dataAt = at + 8;
            dataSize = chunk;
        }
        at += 8 + chunk + (chunk & 1);  // chunks are padded to even lengths
        if (at < 12) break;             // wrapped
    }
    if (!fmt || !dataAt) return nullptr;
    // PCM fields sit at fixed fmt offsets: tag at 0, channels at 2, rate at 4, bits per sample at
    // 14.
    uint32_t format = (uint32_t)fmt[0] | ((uint32_t)fmt[1] << 8);
    uint32_t channels = (uint32_t)fmt[2] | ((uint32_t)fmt[3] << 8);
    uint32_t rate = Le32(fmt + 4);
    uint32_t bits = (uint32_t)fmt[14] | ((uint32_t)fmt[15] << 8);
    if (format != 1 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return nullptr;
    // The rate word keeps rate x 16 / 22050 in its top byte.
    uint64_t ratio = (uint64_t)rate * 16 / 22050;
    if (ratio == 0 || ratio > 255) return nullptr;
    const uint32_t frameBytes = channels * (bits / 8);
    // A partial frame at the end of the data is dropped.
    uint32_t length = dataSize / frameBytes;
    if (length < MIX_SAMPLE_MIN_FRAMES || length > MIX_SAMPLE_MAX_FRAMES) return nullptr;

    // Frame i as one signed 16-bit value (8-bit data scaled up), the two
    // channels of a stereo file mixed down to their mean.
    const uint8_t* in = b + dataAt;
    auto frame = [&](uint32_t i) -> int32_t {
        const uint8_t* f = in + (size_t)i * frameBytes;
        int32_t sum = 0;
        for (uint32_t c = 0; c < channels; c++)
            sum += bits == 8 ? ((int32_t)f[c] - 128) * 256 : (int16_t)(uint16_t)(f[2 * c] | (f[2 * c + 1] << 8));
        // The stereo mean uses an arithmetic shift, so odd sums round toward negative infinity.
        return channels == 2 ? (sum >> 1) : sum;
    };
    // The frames are written from byte 16 on, behind the ones still to be
    // read (the data starts at byte 44 at the earliest, after the format,
    // and is read at least as fast as it is written).
    uint8_t* out = b + MIX_SAMPLE_HEADER;
    if (bits == 8) {
        // Mono 8-bit data is already in the unsigned format and is moved as it is.
        if (channels == 1) memmove(out, in, length);
        else
            for (uint32_t i = 0; i < length; i++) out[i] = (uint8_t)((frame(i) >> 8) + 128);
    } else {
        // Normalised to its own peak.
        int32_t peak = 0;
        for (uint32_t i = 0; i < length; i++) {
            int32_t x = frame(i);
            if (x < 0) x = -x;
            if (x > peak) peak = x;
        }
        // The peak maps to 127 in the top byte, stored as 255 once subtracting 128 wraps; 0 gives
        // 128 and -peak gives 1. Silent data (peak 0) gives scale 0 and all bytes 128.
        int64_t scale = peak ? 0x7EFF0000LL / peak : 0;
        for (uint32_t i = 0; i < length; i++) {
            int64_t x = frame(i);
            out[i] = (uint8_t)(((x * scale + 0x800000) >> 24) - 128);
        }
    }
    // New header: tag, length, rate word with the ratio in its top byte, gain shift 0 in byte 12,
    // and 1 in byte 13.
    memcpy(b, "SAMP", 4);
    Put32(b + 4, length);
    Put32(b + 8, (uint32_t)ratio << 24);
    b[12] = 0;
    b[13] = 1;
    b[14] = b[15] = 0;
    return reinterpret_cast<MixSample*>(b);
}

// ---- Operations ---------------------------------------------------------------

void mix_Init(void) {
    // Playing, follow-on and follow-on request records become silence with every atomic byte
    // cleared, reservations included; request and stream slots are cleared and not pending.
    for (int32_t v = 0; v < MIX_VOICES; v++) {
        MixVoice* silent[] = {&sound_Process.mix.mix_PlayingBank[v], &sound_Process.mix.mix_FollowOnBank[v], &sound_Process.mix.mix_FollowOnRequestBank[v]};
        for (MixVoice* r : silent) {
            SilenceRecord(*r);
            r->state.store(0, std::memory_order_relaxed);
            r->reserved.store(0, std::memory_order_relaxed);
            r->updated.store(0, std::memory_order_relaxed);
        }
        ClearRecord(sound_Process.mix.mix_RequestBank[v]);
        sound_Process.mix.mix_RequestBank[v].state.store(0, std::memory_order_relaxed);
    }
    for (MixVoice& r : sound_Process.mix.mix_StreamRing) {
        ClearRecord(r);
        r.state.store(0, std::memory_order_relaxed);
    }
    // The stream starts on 256 frames of silence with no fade tail.
    SilenceRecord(sound_Process.mix.mix_StreamVoice);
    sound_Process.mix.mix_StreamVoice.step = kStreamSilenceStep;
    sound_Process.mix.mix_StreamTailLeft = sound_Process.mix.mix_StreamTailRight = sound_Process.mix.mix_StreamTailFrames = 0;
    sound_Process.mix.mix_StreamRead.store(0, std::memory_order_relaxed);
    sound_Process.mix.mix_StreamWrite.store(0, std::memory_order_release);
}

// Reinitialises every bank under the rewrite handshake, so no block mixes while the records
// change; blocks meanwhile write zeros.
void mix_StopAll(void) {
    RewriteBegin();
    mix_Init();
    RewriteEnd();
}

// Each frame is two int16 values, hence frames * 4 bytes. Requests are taken even while output
// silence is set, but positions then do not advance.
void mix_MixBlock(int16_t* output, int32_t frames) {
    if (!output || frames <= 0) return;
    sound_Process.mix.inBlock.store(1, std::memory_order_seq_cst);
    if (sound_Process.mix.rewriting.load(std::memory_order_seq_cst)) {
        memset(output, 0, (size_t)frames * 4);
        sound_Process.mix.inBlock.store(0, std::memory_order_release);
        return;
    }
    TakeRequests();
    if (sound_Process.mix.mix_OutputSilence.load(std::memory_order_acquire))
        memset(output, 0, (size_t)frames * 4);
    else
        Mix(output, frames);
    sound_Process.mix.inBlock.store(0, std::memory_order_release);
}

uint32_t mix_VoiceStartOn(int32_t voice, const MixSample* sample, int32_t pan, int32_t volume, int32_t pitch,
                          uint32_t flags) {
    // Returns 0 for a bad voice or sample, or while the voice has a request the mixer has not yet
    // taken; otherwise the new key. The record is filled before state is published with release,
    // so the mixer's acquire load sees it whole.
    if (!VoiceValid(voice) || !SampleUsable(sample)) return 0;
    MixVoice& r = sound_Process.mix.mix_RequestBank[voice];
    if (r.state.load(std::memory_order_acquire)) return 0;
    FillRecord(r, sample, pan, volume, pitch, flags, 0);
    uint32_t key = r.key;
    r.state.store(1, std::memory_order_release);
    return key;
}

uint32_t mix_VoiceStart(const MixSample* sample, int32_t pan, int32_t volume, int32_t pitch, uint32_t flags) {
    if (!SampleUsable(sample)) return 0;
    // A voice can be taken when it is not reserved and has no request waiting; the first pass
    // wants one whose playing state is 0.
    auto takeable = [](int32_t v) {
        return !sound_Process.mix.mix_PlayingBank[v].reserved.load(std::memory_order_relaxed) &&
               !sound_Process.mix.mix_RequestBank[v].state.load(std::memory_order_acquire);
    };
    int32_t chosen = -1;
    for (int32_t v = 0; v < MIX_VOICES && chosen < 0; v++)
        if (takeable(v) && !sound_Process.mix.mix_PlayingBank[v].state.load(std::memory_order_acquire)) chosen = v;
    // All busy: the first quieter voice gives way.
    for (int32_t v = 0; v < MIX_VOICES && chosen < 0; v++)
        if (takeable(v) && (int32_t)(uint32_t)sound_Process.mix.mix_PlayingBank[v].volume < ClampVolume(volume)) chosen = v;
    // Returns 0 when every takeable voice plays at least as loud as the requested, clamped volume.
    if (chosen < 0) return 0;
    return mix_VoiceStartOn(chosen, sample, pan, volume, pitch, flags);
}

// Sets the record that plays after the current one and again each time it ends. A chain request
// still waiting is replaced; its state is cleared first so it does not read as pending while
// refilled.
uint32_t mix_VoiceChain(int32_t voice, const MixSample* sample, int32_t pan, int32_t volume, int32_t pitch) {
    if (!VoiceValid(voice) || !SampleUsable(sample)) return 0;
    MixVoice& r = sound_Process.mix.mix_FollowOnRequestBank[voice];
    r.state.store(0, std::memory_order_relaxed);
    FillRecord(r, sample, pan, volume, pitch, 0, 1);
    uint32_t key = r.key;
    r.state.store(1, std::memory_order_release);
    // An idle voice takes the loop over at its next frame.
    MixVoice& p = sound_Process.mix.mix_PlayingBank[voice];
    if ((const uint8_t*)p.end == SilenceEnd()) p.position = -1;
    return key;
}

// Playing records with the key are rederived in place and marked updated, then follow-on records
// with it. With no playing match, a waiting request with the key only makes the call return the
// key, unchanged. Returns 0 for key 0 or an unknown key.
uint32_t mix_VoiceUpdate(uint32_t key, int32_t pan, int32_t volume, int32_t pitch) {
    if (key == 0) return 0;
    bool found = false;
    for (MixVoice& p : sound_Process.mix.mix_PlayingBank)
        if (p.key == key) {
            Rederive(p, pan, volume, pitch);
            p.updated.store(1, std::memory_order_release);
            found = true;
        }
    if (found) {
        for (MixVoice& f : sound_Process.mix.mix_FollowOnBank)
            if (f.key == key) Rederive(f, pan, volume, pitch);
        return key;
    }
    for (int32_t v = 0; v < MIX_VOICES; v++)
        if ((sound_Process.mix.mix_RequestBank[v].state.load(std::memory_order_acquire) && sound_Process.mix.mix_RequestBank[v].key == key) ||
            (sound_Process.mix.mix_FollowOnRequestBank[v].state.load(std::memory_order_acquire) &&
             sound_Process.mix.mix_FollowOnRequestBank[v].key == key))
            return key;
    return 0;
}

// Acts on the key in the voice's follow-on record, so it reaches the voice's chained sound; a
// silence record's key is 0, making this do nothing.
uint32_t mix_VoiceUpdateOn(int32_t voice, int32_t pan, int32_t volume, int32_t pitch) {
    if (!VoiceValid(voice)) return 0;
    return mix_VoiceUpdate(sound_Process.mix.mix_FollowOnBank[voice].key, pan, volume, pitch);
}

// Reports whether a key is in a playing record or a waiting start or chain request; the follow-on
// bank is not searched.
uint32_t mix_VoiceFind(uint32_t key) {
    if (key == 0) return 0;
    for (int32_t v = 0; v < MIX_VOICES; v++) {
        if (sound_Process.mix.mix_PlayingBank[v].key == key) return key;
        if (sound_Process.mix.mix_RequestBank[v].state.load(std::memory_order_acquire) && sound_Process.mix.mix_RequestBank[v].key == key) return key;
        if (sound_Process.mix.mix_FollowOnRequestBank[v].state.load(std::memory_order_acquire) &&
            sound_Process.mix.mix_FollowOnRequestBank[v].key == key)
            return key;
    }
    return 0;
}

// A playing match gets a pending silence request. A follow-on match silences both request slots
// and sets both positions to -1, so neither the playing record nor the stored loop goes on.
void mix_VoiceStop(uint32_t key) {
    if (key == 0) return;  // idle records carry no key
    for (int32_t v = 0; v < MIX_VOICES; v++)
        if (sound_Process.mix.mix_PlayingBank[v].key == key) PostStop(sound_Process.mix.mix_RequestBank[v]);
    for (int32_t v = 0; v < MIX_VOICES; v++)
        if (sound_Process.mix.mix_FollowOnBank[v].key == key) {
            PostStop(sound_Process.mix.mix_RequestBank[v]);
            PostStop(sound_Process.mix.mix_FollowOnRequestBank[v]);
            sound_Process.mix.mix_FollowOnBank[v].position = -1;
            sound_Process.mix.mix_PlayingBank[v].position = -1;
        }
}

// Stops whatever key the voice's follow-on record holds; key 0 does nothing.
void mix_VoiceStopOn(int32_t voice) {
    if (VoiceValid(voice)) mix_VoiceStop(sound_Process.mix.mix_FollowOnBank[voice].key);
}

// Records are matched by end pointer, so one voice can count up to three times: its playing record
// and a waiting start and chain request.
int32_t mix_CountSampleVoices(const MixSample* sample) {
    if (!SampleUsable(sample)) return 0;
    const uint8_t* end = mix_SampleFrames(sample) + mix_SampleLength(sample);
    int32_t count = 0;
    for (int32_t v = 0; v < MIX_VOICES; v++) {
        if ((const uint8_t*)sound_Process.mix.mix_PlayingBank[v].end == end) count++;
        if (sound_Process.mix.mix_RequestBank[v].state.load(std::memory_order_acquire) &&
            (const uint8_t*)sound_Process.mix.mix_RequestBank[v].end == end)
            count++;
        if (sound_Process.mix.mix_FollowOnRequestBank[v].state.load(std::memory_order_acquire) &&
            (const uint8_t*)sound_Process.mix.mix_FollowOnRequestBank[v].end == end)
            count++;
    }
    return count;
}

// Any voice holding the sample in its playing, follow-on or waiting records is silenced in both
// request slots and counted once.
int32_t mix_VoiceStopSample(const MixSample* sample) {
    if (!SampleUsable(sample)) return 0;
    const uint8_t* end = mix_SampleFrames(sample) + mix_SampleLength(sample);
    int32_t stopped = 0;
    for (int32_t v = 0; v < MIX_VOICES; v++) {
        MixVoice& r = sound_Process.mix.mix_RequestBank[v];
        MixVoice& f = sound_Process.mix.mix_FollowOnRequestBank[v];
        bool pending = r.state.load(std::memory_order_acquire) && (const uint8_t*)r.end == end;
        bool chained = f.state.load(std::memory_order_acquire) && (const uint8_t*)f.end == end;
        if ((const uint8_t*)sound_Process.mix.mix_PlayingBank[v].end == end || (const uint8_t*)sound_Process.mix.mix_FollowOnBank[v].end == end ||
            pending || chained) {
            PostStop(r);
            PostStop(f);
            sound_Process.mix.mix_FollowOnBank[v].position = -1;
            sound_Process.mix.mix_PlayingBank[v].position = -1;
            stopped++;
        }
    }
    if (stopped) {
        // The stops are taken before the next block mixes; only the block
        // running now may still read the sample.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        while (sound_Process.mix.inBlock.load(std::memory_order_seq_cst)) std::this_thread::yield();
    }
    return stopped;
}

// mix_VoiceStart skips a voice while this is nonzero; mix_VoiceStartOn and mix_VoiceChain do not
// check it.
void mix_VoiceReserve(int32_t voice, int32_t value) {
    if (VoiceValid(voice)) sound_Process.mix.mix_PlayingBank[voice].reserved.store((uint8_t)value, std::memory_order_relaxed);
}

// 1 from the block that takes a start request until that record ends; playing a follow-on record
// reads as 0.
int32_t mix_VoiceIsPlaying(int32_t voice) {
    return VoiceValid(voice) ? sound_Process.mix.mix_PlayingBank[voice].state.load(std::memory_order_acquire) : 0;
}

// Writes one line with each record's pending state and end address; an invalid voice gives an
// empty string.
void mix_VoiceDump(int32_t voice, char* text, size_t size) {
    if (!text || size == 0) return;
    if (!VoiceValid(voice)) {
        text[0] = 0;
        return;
    }
    // Addresses show their low 32 bits.
    const MixVoice& r = sound_Process.mix.mix_RequestBank[voice];
    const MixVoice& p = sound_Process.mix.mix_PlayingBank[voice];
    snprintf(text, size, "%2ld:  REQUEST %01ld - %8X    PLAYING %01ld - %8X", (long)voice,
             (long)r.state.load(std::memory_order_relaxed), (unsigned)(uint32_t)(uintptr_t)(const uint8_t*)r.end,
             (long)p.state.load(std::memory_order_relaxed), (unsigned)(uint32_t)(uintptr_t)(const uint8_t*)p.end);
}

// Returns 0 while the slot at the write index or either of the next two is still waiting. data is
// left/right byte pairs and length counts bytes; the pan and volume fields keep the two channel
// shifts so mix_StreamSetVolume can recompute the gains.
int32_t mix_StreamQueue(const uint8_t* data, uint32_t length, int32_t leftShift, int32_t rightShift) {
    uint32_t w = sound_Process.mix.mix_StreamWrite.load(std::memory_order_relaxed);
    for (uint32_t ahead : {1u, 2u, 0u})
        if (sound_Process.mix.mix_StreamRing[(w + ahead) % MIX_RING].state.load(std::memory_order_acquire)) return 0;
    if (!data || length < 2 || length > MIX_SAMPLE_MAX_FRAMES) return 0;
    MixVoice& r = sound_Process.mix.mix_StreamRing[w];
    ClearRecord(r);
    r.end = data + length;
    r.length = length;
    r.position = (int32_t)(-(int64_t)(length - 1) * 1024);
    r.step = kStreamStep;
    r.rateWord = 0x10000000;
    r.pan = (uint32_t)leftShift & 0xFF;
    r.volume = (uint32_t)rightShift & 0xFF;
    r.leftGain = StreamGain((int32_t)(uint32_t)r.pan);
    r.rightGain = StreamGain((int32_t)(uint32_t)r.volume);
    // The slot is published before the write index moves; the mixer follows each slot's state, not
    // the write index.
    r.state.store(1, std::memory_order_release);
    sound_Process.mix.mix_StreamWrite.store((w + 1) % MIX_RING, std::memory_order_release);
    return 1;
}

int32_t mix_StreamCount(void) {
    // Blocks queued and not yet taken, from the distance between the write and read indices.
    uint32_t w = sound_Process.mix.mix_StreamWrite.load(std::memory_order_acquire);
    uint32_t r = sound_Process.mix.mix_StreamRead.load(std::memory_order_acquire);
    return (int32_t)((w - r) % MIX_RING);
}

// Recomputes every ring slot's gains from its stored shifts after the stream volume changes; the
// block now playing keeps its gains. Returns 1.
int32_t mix_StreamSetVolume(void) {
    for (MixVoice& r : sound_Process.mix.mix_StreamRing) {
        r.leftGain = StreamGain((int32_t)(uint32_t)r.pan);
        r.rightGain = StreamGain((int32_t)(uint32_t)r.volume);
    }
    return 1;
}

// Under the rewrite handshake, drops every queued block and restarts the stream on silence. The
// fade tail is kept, so what the stream last played fades out over the following frames.
void mix_StreamStop(void) {
    RewriteBegin();
    for (MixVoice& r : sound_Process.mix.mix_StreamRing) r.state.store(0, std::memory_order_relaxed);
    SilenceRecord(sound_Process.mix.mix_StreamVoice);
    sound_Process.mix.mix_StreamVoice.step = kStreamSilenceStep;
    sound_Process.mix.mix_StreamRead.store(0, std::memory_order_relaxed);
    sound_Process.mix.mix_StreamWrite.store(0, std::memory_order_relaxed);
    RewriteEnd();
}

// The hook runs on the mixer's thread from EndOfVoice, with the finished record's nonzero flags.
void mix_SetEndHook(MixEndHook hook) { sound_Process.mix.endHook.store(hook, std::memory_order_release); }
