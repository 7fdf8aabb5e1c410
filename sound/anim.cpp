// The KDV movie player. The file is read through a chunk buffer that always
// starts at the current chunk: each step drops the chunk just handled, reads
// what the next one needs (plus the head of the one after) and spreads the
// rest of the reading over the time a frame waits to be due.
#include "sound/anim.h"

#include <cstring>

#include "base/file.h"
#include "base/life.h"
#include "base/mem.h"
#include "display/vid.h"
#include "platform/timer.h"
#include "input/keyqueue.h"
#include "base/runner.h"
#include "base/app.h"
#include "sound/mix.h"

namespace {

// Fail keeps only the first error, so the first check that fails decides which of these texts
// anim_ErrorText reports.
constexpr const char* kInvalid = "ANIMMGR: Invalid KDV File";
constexpr const char* kMismatched = "ANIMMGR: Mismatched Player and KDV file";
constexpr const char* kOverrun = "ANIMMGR: [BRE] Invalid KDV File";

// Open reads kFirstRead bytes. While a frame waits, the player reads kReadAhead bytes at a time,
// until the buffer holds kReadAheadMost (256 KB), so waiting never pulls in the whole file.
constexpr uint32_t kFirstRead = 4096;
constexpr uint32_t kReadAhead = 4096;
constexpr uint32_t kReadAheadMost = 262144;
// kCache has 128 entries, matching the 7-bit index of a cache byte. kLateShown is the number of
// late frames in a row after which one is shown anyway. kStreamBusy is the mixer stream count at
// which pending audio is dropped.
constexpr int32_t kAudioSlots = 16;
constexpr int32_t kCache = 128;
constexpr int32_t kLateShown = 6;
constexpr int32_t kStreamBusy = 10;

// The kind of the last coloured block; a repeat code (3) redraws it: four-colour and two-colour
// read new pattern bits, fill reuses its colour.
enum BlockKind : int32_t { KIND_NONE, KIND_FOUR, KIND_TWO, KIND_FILL };

// A colour as a block draws it: both 16-bit conversions, or transparent.
struct AnimColour {
    // truncated packs each channel as it is; rounded packs it after adding 4, 2 and 4 to red,
    // green and blue, clamped at 255. Put16 alternates the two in a checker pattern.
    uint16_t truncated;
    uint16_t rounded;
    uint8_t transparent;
};

// Decoding state of one frame (the 24-bit colour cache and the block
// colours a repeat code reuses).
struct AnimDecoder {
    // Has compares size - pos, and pos only moves after a Has check, so pos never passes size.
    const uint8_t* data;
    uint32_t size;
    uint32_t pos;
    // Literal colours of two-colour and fill blocks enter this ring; bytes with the top bit set
    // refer back to it. Decode24 clears it to transparent at each frame.
    AnimColour cache[kCache];
    int32_t cachePos;
    // The colours of the last coloured block, in 16-bit form (24-bit frames) or as palette indices
    // (8-bit frames), kept for repeat codes.
    AnimColour colours[4];
    uint8_t colours8[4];
    int32_t kind;
    // 16-bit packing: shift and width of each channel.
    int32_t redShift, redBits, greenShift, greenBits, blueShift, blueBits;
};

struct AnimAudio {
    // capacity only grows (Grow never shrinks). payload is the chunk's byte count after its head;
    // QueueAudio's output fits below it.
    uint8_t* buffer;  // payload in the upper half, the queued frames below
    uint32_t capacity;
    uint32_t payload;
    uint8_t stereo;
};

struct AnimState {
    int32_t open;      // buffers held
    int32_t fileOpen;
    char error[64];
    int32_t hasError;
    int32_t width, height, depth;
    // period is the clock ticks between frames, from the header. due is the clock value the
    // current frame is timed against. late counts frames in a row that were not shown.
    uint32_t period;
    uint32_t due;
    int32_t late;
    int32_t screenWidth, screenHeight;  // 0 until the mode is chosen
    // 2 for 24-bit movies, which are drawn into a 16-bit mode; 1 for 8-bit movies.
    int32_t bytesPerPixel;
    int32_t drawable;  // the mode was set as chosen
    int32_t centre;  // pixels
    uint8_t palette[768];
    int32_t palettePending;
    // A ring of audio chunk copies: audioSlot is the newest, and audioPending counts the chunks
    // filled since the last QueueAudio.
    AnimAudio audio[kAudioSlots];
    int32_t audioSlot;
    int32_t audioPending;
    int32_t stereo;
    // buffer[0] is always the current chunk's head. drop is that chunk's length, which the next
    // Advance removes.
    uint8_t* buffer;  // "Anim video buffer"
    uint32_t capacity;
    uint32_t buffered;
    uint32_t drop;
    uint32_t chunkStart;  // file offset of buffer[0]
    uint32_t filePos;     // end of the current chunk
    uint32_t fileSize;
    // The head of the chunk after the current one, read from buffer[length]; zero while it is not
    // yet buffered.
    uint32_t nextTag, nextLength;
    uint32_t tag, length;  // the current chunk
    // Where frames decode; null when the mode is not drawable, and then Decode only parses.
    uint8_t* dest;
    AnimDecoder decoder;
};

// One movie plays at a time; anim_Open resets the whole state, error text included.
AnimState g;
LIFE_OBJECT(LIFE_PROCESS, g)
void (*g_frameCallback)(void) = nullptr;

// The text is cut to 63 characters and terminated. Later errors are ignored until the next
// anim_Open.
void Fail(const char* text) {
    if (g.hasError) return;
    size_t n = strnlen(text, sizeof g.error - 1);
    memcpy(g.error, text, n);
    g.error[n] = 0;
    g.hasError = 1;
}

// Little-endian 32-bit read; every header and chunk field goes through it.
uint32_t Rd32(const uint8_t* p) {
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint32_t Now(void) { return runner_Process.app_ClockHigh.load(std::memory_order_acquire); }

// The clock moves only while the timer runs and the window is active (or
// kept running); waiting on a standing clock would never end.
bool ClockMoves(void) {
    if (!runner_Process.app_TimerRunning || runner_Process.app_TimerStopped) return false;
    return runner_Process.app_FocusFlag.load(std::memory_order_acquire) || runner_Process.app_KeepRunningFlag.load(std::memory_order_acquire);
}

// ---- Frame decoding ---------------------------------------------------------

int32_t MaskShift(uint32_t mask) {
    // Counts trailing zero bits; a zero mask gives 0. Example: 0xF800 gives 11.
    int32_t s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        s++;
    }
    return s;
}
// Length of the run of ones from the lowest set bit, capped at 8 so that 8 - bits in Pack never
// goes negative. Example: 0xF800 gives 5, 0x07E0 gives 6.
int32_t MaskBits(uint32_t mask) {
    mask >>= MaskShift(mask);
    int32_t b = 0;
    while (mask & 1) {
        mask >>= 1;
        b++;
    }
    return b > 8 ? 8 : b;
}

// Runs at each 24-bit frame, so packing follows the masks of the mode that is current when the
// frame decodes.
void DecoderFormat(AnimDecoder& d) {
    d.redShift = MaskShift(vid_Process.vid_State.redMask);
    d.redBits = MaskBits(vid_Process.vid_State.redMask);
    d.greenShift = MaskShift(vid_Process.vid_State.greenMask);
    d.greenBits = MaskBits(vid_Process.vid_State.greenMask);
    d.blueShift = MaskShift(vid_Process.vid_State.blueMask);
    d.blueBits = MaskBits(vid_Process.vid_State.blueMask);
}

// Keeps the top bits of each 8-bit channel. Example, 5-6-5: r=255, g=255, b=254 gives
// (31<<11)|(63<<5)|31 = 0xFFFF. Black packs to 0 and comes back as 1.
uint16_t Pack(const AnimDecoder& d, uint32_t r, uint32_t g8, uint32_t b) {
    uint32_t v = ((r >> (8 - d.redBits)) << d.redShift) | ((g8 >> (8 - d.greenBits)) << d.greenShift) |
                 ((b >> (8 - d.blueBits)) << d.blueShift);
    // 0 is the transparent pixel of the program's blits.
    return v & 0xFFFF ? (uint16_t)v : 1;
}

uint32_t Sat(uint32_t v) { return v > 255 ? 255 : v; }

// A red byte of 0 marks a transparent colour. Blue arrives as 7 bits and is doubled. Example for
// 5-bit red: red 100 truncates to 100>>3 = 12 and rounds to 104>>3 = 13.
AnimColour Convert(const AnimDecoder& d, uint8_t b0, uint8_t green, uint8_t red) {
    if (red == 0) return AnimColour{0, 0, 1};
    uint32_t blue = (uint32_t)b0 * 2;
    return AnimColour{Pack(d, red, green, blue), Pack(d, Sat(red + 4u), Sat(green + 2u), Sat(blue + 4u)), 0};
}

bool Has(const AnimDecoder& d, uint32_t n) { return d.size - d.pos >= n; }

// One colour of a 24-bit block: a cache reference or a three-byte literal.
bool ReadColour(AnimDecoder& d, AnimColour* out, bool* literal) {
    if (!Has(d, 1)) return false;
    uint8_t b0 = d.data[d.pos];
    // Top bit set: the low 7 bits index the cache and one byte is used. Otherwise the byte is
    // blue, with green and red following.
    if (b0 & 0x80) {
        d.pos++;
        *out = d.cache[b0 & 0x7F];
        *literal = false;
        return true;
    }
    if (!Has(d, 3)) return false;
    *out = Convert(d, b0, d.data[d.pos + 1], d.data[d.pos + 2]);
    d.pos += 3;
    *literal = true;
    return true;
}

// Round-robin; once the ring is full, the 129th literal overwrites the oldest.
void CacheAdd(AnimDecoder& d, const AnimColour& c) {
    d.cache[d.cachePos] = c;
    d.cachePos = (d.cachePos + 1) % kCache;
}

template <bool kWrite>
void Put8(uint8_t* b, int32_t pitch, int32_t p, uint8_t v) {
    // Pixel p (0..15) of a 4×4 block lies at row p>>2, column p&3. Index 0 is skipped as
    // transparent. With kWrite false, b is null and nothing is touched.
    if (kWrite && v) b[(p >> 2) * pitch + (p & 3)] = v;
}

template <bool kWrite>
void Put16(uint8_t* b, int32_t pitch, int32_t p, const AnimColour& c, bool checker) {
    // With checker set, a pixel whose row+col is even takes rounded and the others take truncated.
    // Example: p=5 is row 1, column 1, so it takes rounded.
    if (!kWrite || c.transparent) return;
    int32_t row = p >> 2, col = p & 3;
    uint16_t v = checker && ((row + col) & 1) == 0 ? c.rounded : c.truncated;
    reinterpret_cast<uint16_t*>(b + (size_t)row * pitch)[col] = v;
}

template <bool kWrite>
void Four8(AnimDecoder& d, uint8_t* b, int32_t pitch, uint32_t word) {
    // Two selector bits per pixel, pixel 0 in the lowest bits, choosing one of four indices.
    for (int32_t p = 0; p < 16; p++) Put8<kWrite>(b, pitch, p, d.colours8[(word >> (2 * p)) & 3]);
}
template <bool kWrite>
void Two8(AnimDecoder& d, uint8_t* b, int32_t pitch, uint32_t mask) {
    // One bit per pixel chooses between two indices.
    for (int32_t p = 0; p < 16; p++) Put8<kWrite>(b, pitch, p, d.colours8[(mask >> p) & 1]);
}
template <bool kWrite>
void Fill8(AnimDecoder& d, uint8_t* b, int32_t pitch) {
    for (int32_t p = 0; p < 16; p++) Put8<kWrite>(b, pitch, p, d.colours8[0]);
}

template <bool kWrite>
int32_t Decode8(AnimDecoder& d, uint8_t* dest, int32_t width, int32_t height) {
    // dest is taken as rows of width bytes. Columns and rows beyond a multiple of 4 are never
    // decoded.
    int32_t pitch = width;
    int32_t across = width / 4, down = height / 4;
    uint32_t codes = 0;
    // Each code byte holds four 2-bit codes, lowest first, and is read at every fourth block.
    // Example: 0xE4 gives the codes 0, 1, 2, 3 in order.
    int32_t k = 0;
    for (int32_t by = 0; by < down; by++)
        for (int32_t bx = 0; bx < across; bx++, k++) {
            if ((k & 3) == 0) {
                if (!Has(d, 1)) return -1;
                codes = d.data[d.pos++];
            }
            uint32_t code = codes & 3;
            codes >>= 2;
            uint8_t* b = kWrite ? dest + ((size_t)by * 4 * pitch + (size_t)bx * 4) : nullptr;
            const uint8_t* s = d.data + d.pos;
            switch (code) {
            // Four indices, then a 32-bit selector word: 8 bytes.
            case 0:
                if (!Has(d, 8)) return -1;
                memcpy(d.colours8, s, 4);
                d.pos += 8;
                d.kind = KIND_FOUR;
                Four8<kWrite>(d, b, pitch, Rd32(s + 4));
                break;
            // Two differing indices plus a 16-bit mask take 4 bytes. Two equal bytes instead start
            // a raw block of 16 indices (18 bytes), which leaves kind unchanged, so a later repeat
            // repeats the last coloured block.
            case 1:
                if (!Has(d, 2)) return -1;
                if (s[0] != s[1]) {
                    if (!Has(d, 4)) return -1;
                    d.colours8[0] = s[0];
                    d.colours8[1] = s[1];
                    d.pos += 4;
                    d.kind = KIND_TWO;
                    Two8<kWrite>(d, b, pitch, (uint32_t)s[2] | ((uint32_t)s[3] << 8));
                } else {
                    if (!Has(d, 18)) return -1;
                    d.pos += 18;
                    for (int32_t p = 0; p < 16; p++) Put8<kWrite>(b, pitch, p, s[2 + p]);
                }
                break;
            // Fill: one index for all 16 pixels.
            case 2:
                if (!Has(d, 1)) return -1;
                d.colours8[0] = s[0];
                d.pos += 1;
                d.kind = KIND_FILL;
                Fill8<kWrite>(d, b, pitch);
                break;
            // Code 3 repeats the last coloured block: four-colour reads a new 4-byte word,
            // two-colour a new 2-byte mask, fill reads nothing.
            default:
                if (d.kind == KIND_FOUR) {
                    if (!Has(d, 4)) return -1;
                    d.pos += 4;
                    Four8<kWrite>(d, b, pitch, Rd32(s));
                } else if (d.kind == KIND_TWO) {
                    if (!Has(d, 2)) return -1;
                    d.pos += 2;
                    Two8<kWrite>(d, b, pitch, (uint32_t)s[0] | ((uint32_t)s[1] << 8));
                } else if (d.kind == KIND_FILL) {
                    Fill8<kWrite>(d, b, pitch);
                }
                // Before any coloured block a repeat has nothing to repeat.
                break;
            }
        }
    // 0 once every block is done, -1 if the data ran out mid-frame; bytes after the last block are
    // ignored.
    return 0;
}

template <bool kWrite>
void Four16(AnimDecoder& d, uint8_t* b, int32_t pitch, uint32_t word) {
    for (int32_t p = 0; p < 16; p++) Put16<kWrite>(b, pitch, p, d.colours[(word >> (2 * p)) & 3], false);
}
template <bool kWrite>
void Two16(AnimDecoder& d, uint8_t* b, int32_t pitch, uint32_t mask) {
    for (int32_t p = 0; p < 16; p++) Put16<kWrite>(b, pitch, p, d.colours[(mask >> p) & 1], true);
}
template <bool kWrite>
void Fill16(AnimDecoder& d, uint8_t* b, int32_t pitch) {
    if (d.colours[0].transparent) return;
    for (int32_t p = 0; p < 16; p++) Put16<kWrite>(b, pitch, p, d.colours[0], true);
}

template <bool kWrite>
int32_t Decode24(AnimDecoder& d, uint8_t* dest, int32_t width, int32_t height) {
    // Two bytes per pixel, so a block spans 8 bytes across.
    int32_t pitch = width * 2;
    int32_t across = width / 4, down = height / 4;
    // The cache starts transparent at each frame, so a reference to an unfilled entry draws
    // nothing and references never reach colours of earlier frames.
    for (AnimColour& c : d.cache) c = AnimColour{0, 0, 1};
    d.cachePos = 0;
    uint32_t codes = 0;
    int32_t k = 0;
    bool literal = false;
    for (int32_t by = 0; by < down; by++)
        for (int32_t bx = 0; bx < across; bx++, k++) {
            if ((k & 3) == 0) {
                if (!Has(d, 1)) return -1;
                codes = d.data[d.pos++];
            }
            uint32_t code = codes & 3;
            codes >>= 2;
            uint8_t* b = kWrite ? dest + ((size_t)by * 4 * pitch + (size_t)bx * 8) : nullptr;
            switch (code) {
            case 0:
                // Four colours, each a cache reference or a literal; none of them enter the cache.
                for (AnimColour& c : d.colours) {
                    if (!ReadColour(d, &c, &literal)) return -1;
                    // Cached colours show rounded, literals truncated.
                    uint16_t v = literal ? c.truncated : c.rounded;
                    c.truncated = c.rounded = v;
                }
                if (!Has(d, 4)) return -1;
                d.kind = KIND_FOUR;
                Four16<kWrite>(d, b, pitch, Rd32(d.data + d.pos));
                d.pos += 4;
                break;
            case 1: {
                // Six zero bytes mark a raw block of 16 three-byte colours. The top bit of blue is
                // masked and the value doubled. These pixels are never transparent, never cached,
                // and leave kind unchanged.
                if (Has(d, 6) && !memcmp(d.data + d.pos, "\0\0\0\0\0\0", 6)) {
                    if (!Has(d, 6 + 48)) return -1;
                    const uint8_t* s = d.data + d.pos + 6;
                    d.pos += 6 + 48;
                    for (int32_t p = 0; p < 16; p++) {
                        const uint8_t* c = s + 3 * p;
                        AnimColour raw{Pack(d, c[2], c[1], (uint32_t)(c[0] & 0x7F) * 2), 0, 0};
                        Put16<kWrite>(b, pitch, p, raw, false);
                    }
                    break;
                }
                // Literal colours enter the cache, so later blocks of the same frame can refer to
                // them with one byte.
                for (int32_t i = 0; i < 2; i++) {
                    if (!ReadColour(d, &d.colours[i], &literal)) return -1;
                    if (literal) CacheAdd(d, d.colours[i]);
                }
                if (!Has(d, 2)) return -1;
                d.kind = KIND_TWO;
                Two16<kWrite>(d, b, pitch, (uint32_t)d.data[d.pos] | ((uint32_t)d.data[d.pos + 1] << 8));
                d.pos += 2;
                break;
            }
            case 2:
                // A transparent fill colour makes Fill16 draw nothing, yet a later repeat still
                // refers to it.
                if (!ReadColour(d, &d.colours[0], &literal)) return -1;
                if (literal) CacheAdd(d, d.colours[0]);
                d.kind = KIND_FILL;
                Fill16<kWrite>(d, b, pitch);
                break;
            default:
                if (d.kind == KIND_FOUR) {
                    if (!Has(d, 4)) return -1;
                    Four16<kWrite>(d, b, pitch, Rd32(d.data + d.pos));
                    d.pos += 4;
                } else if (d.kind == KIND_TWO) {
                    if (!Has(d, 2)) return -1;
                    Two16<kWrite>(d, b, pitch, (uint32_t)d.data[d.pos] | ((uint32_t)d.data[d.pos + 1] << 8));
                    d.pos += 2;
                } else if (d.kind == KIND_FILL) {
                    Fill16<kWrite>(d, b, pitch);
                }
                break;
            }
        }
    return 0;
}

// Resets the cursor and kind for each frame, so a repeat code before any coloured block draws
// nothing. A null dest selects the parse-only instantiation, which still returns -1 on a short
// frame.
int32_t Decode(AnimDecoder& d, uint32_t tag, const uint8_t* data, uint32_t size, uint8_t* dest, int32_t width,
               int32_t height) {
    d.data = data;
    d.size = size;
    d.pos = 0;
    d.kind = KIND_NONE;
    if (tag == ANIM_TAG_FRAME8) return dest ? Decode8<true>(d, dest, width, height) : Decode8<false>(d, dest, width, height);
    DecoderFormat(d);
    return dest ? Decode24<true>(d, dest, width, height) : Decode24<false>(d, dest, width, height);
}

// ---- The chunk buffer -------------------------------------------------------

void* Grow(void* block, uint32_t* capacity, uint32_t want, const char* tag) {
    // Returns the same block when it is big enough. On failure it returns null and capacity is not
    // changed.
    if (block && *capacity >= want) return block;
    void* p = block ? mem_Realloc(block, want, 4) : mem_AllocEx(want, 4, tag);
    if (p) *capacity = want;
    return p;
}

// Room for `want` bytes in the chunk buffer; it grows by halves at least,
// so that reading ahead 4 KB at a time does not move it every time.
bool Reserve(uint32_t want) {
    if (g.buffer && g.capacity >= want) return true;
    // Grows to 1.5 times the capacity when that exceeds want and stays within half the 32-bit
    // range, otherwise to want exactly. Example: capacity 8192 with want 9000 gives 12288.
    uint64_t more = (uint64_t)g.capacity + g.capacity / 2;
    uint32_t size = more > want && more <= UINT32_MAX / 2 ? (uint32_t)more : want;
    void* p = Grow(g.buffer, &g.capacity, size, "Anim video buffer");
    // If the larger size cannot be had, tries again with exactly what is needed.
    if (!p && size != want) p = Grow(g.buffer, &g.capacity, want, "Anim video buffer");
    if (!p) return false;
    g.buffer = (uint8_t*)p;
    return true;
}

// Reads up to `count` more bytes of the file behind what is buffered.
uint32_t ReadMore(uint32_t count) {
    // Every file_Read goes through here in order, so the file position is chunkStart + buffered.
    // Returns the bytes added, or 0 at the file's end, on a failed reserve or on a read error.
    uint32_t readPos = g.chunkStart + g.buffered;
    uint32_t left = g.fileSize - readPos;
    if (count > left) count = left;
    if (count == 0) return 0;
    if (!Reserve(g.buffered + count)) return 0;
    int32_t got = file_Read(g.buffer + g.buffered, (int32_t)count);
    if (got <= 0) return 0;
    g.buffered += (uint32_t)got;
    return (uint32_t)got;
}

void NoteNext(void) {
    g.nextTag = g.nextLength = 0;
    // The current chunk starts at buffer[0], so the next head begins at buffer[length].
    if (g.buffered >= g.length + ANIM_CHUNK_HEAD) {
        g.nextTag = Rd32(g.buffer + g.length);
        g.nextLength = Rd32(g.buffer + g.length + 4);
    }
}

enum AdvanceResult { ADVANCE_CHUNK, ADVANCE_END, ADVANCE_ERROR };

AdvanceResult Advance(void) {
    // drop is larger than buffered only if the previous chunk was not fully buffered.
    if (g.drop > g.buffered) {
        Fail(kOverrun);
        return ADVANCE_ERROR;
    }
    // Moves the remaining bytes to the front, so buffer[0] becomes the next chunk's head and
    // buffer stays in step with chunkStart.
    memmove(g.buffer, g.buffer + g.drop, g.buffered - g.drop);
    g.buffered -= g.drop;
    g.chunkStart += g.drop;
    g.drop = 0;
    // The file ends when the last chunk ended exactly at fileSize; the next head is not checked
    // then.
    if (g.filePos >= g.fileSize) return ADVANCE_END;
    uint32_t tag = g.nextTag, length = g.nextLength;
    // A length below the chunk head would never move on.
    if ((tag >> 24) != 0x4B || length < ANIM_CHUNK_HEAD) {
        Fail(kInvalid);
        return ADVANCE_ERROR;
    }
    // A chunk must end within the file.
    if (length > g.fileSize - g.filePos) {
        Fail(kOverrun);
        return ADVANCE_ERROR;
    }
    g.filePos += length;
    g.tag = tag;
    g.length = length;
    // The chunk plus the next chunk's head, clipped to what the file still holds; 64-bit so that
    // length + head cannot wrap.
    uint64_t want = (uint64_t)length + ANIM_CHUNK_HEAD;
    if (want > g.fileSize - g.chunkStart) want = g.fileSize - g.chunkStart;
    if (want > g.buffered) ReadMore((uint32_t)want - g.buffered);
    if (g.buffered < length) {
        Fail(kOverrun);
        return ADVANCE_ERROR;
    }
    NoteNext();
    // Set only after the whole chunk is buffered, so the next Advance can drop it.
    g.drop = length;
    return ADVANCE_CHUNK;
}

// ---- Chunks -----------------------------------------------------------------

void Recentre(void) {
    // Does nothing until a screen height is chosen. The result is in pixels; anim_Step multiplies
    // it by bytesPerPixel.
    if (g.screenHeight) g.centre = ((g.screenHeight - g.height) >> 1) * g.width;
}

// Sizes the chosen mode can show: multiples of 4 that fit the screen.
bool SizeFits(int64_t w, int64_t h) {
    // Before the mode is chosen, the screen size is inferred from the width as anim_Open chooses
    // it: up to 320 gives 320×240, wider gives 640×480. Example: 320×200 fits, 400×300 fits
    // 640×480, 322 wide fails the multiple-of-4 test.
    if (w <= 0 || h <= 0 || (w & 3) || (h & 3)) return false;
    int64_t sw = g.screenWidth ? g.screenWidth : (w <= 320 ? 320 : 640);
    int64_t sh = g.screenHeight ? g.screenHeight : (w <= 320 ? 240 : 480);
    return w <= sw && h <= sh;
}

enum HandleResult { HANDLE_MORE, HANDLE_FRAME };

// The header holds width at +8, height at +12, period at +20 and version at +24. The version must
// match once the 24-bit flag is masked out.
HandleResult HandleHeader(const uint8_t* c) {
    if (g.length < ANIM_HEADER_SIZE) {
        Fail(kInvalid);
        return HANDLE_MORE;
    }
    uint32_t version = Rd32(c + 24);
    if ((version & ~ANIM_VERSION_24BIT) != ANIM_VERSION) {
        Fail(kMismatched);
        return HANDLE_MORE;
    }
    uint32_t period = Rd32(c + 20);
    int32_t depth = version & ANIM_VERSION_24BIT ? 24 : 8;
    // The display's depth is chosen once, at open.
    if (period > ANIM_PERIOD_MAX || (g.screenHeight && depth != g.depth)) {
        Fail(kInvalid);
        return HANDLE_MORE;
    }
    g.period = period;
    g.depth = depth;
    int32_t w = (int32_t)Rd32(c + 8), h = (int32_t)Rd32(c + 12);
    // An unchanged size asks for nothing more. A new size returns HANDLE_FRAME, so anim_Step stops
    // there and times it like a frame.
    if (w == g.width && h == g.height) return HANDLE_MORE;
    if (!SizeFits(w, h)) {
        Fail(kInvalid);
        return HANDLE_MORE;
    }
    g.width = w;
    g.height = h;
    Recentre();
    return HANDLE_FRAME;
}

// A payload is a 16-byte head, with the sample count at +4, followed by n samples; stereo repeats
// head and samples for the right channel. Example: stereo with n=1000 needs 2032 bytes.
void HandleAudio(const uint8_t* c) {
    uint32_t payload = g.length - ANIM_CHUNK_HEAD;
    const uint8_t* p = c + ANIM_CHUNK_HEAD;
    bool stereo = g.tag == ANIM_TAG_STEREO;
    uint64_t n = payload >= 16 ? Rd32(p + 4) : 0;
    uint64_t need = (16 + n) * (stereo ? 2 : 1);
    if (payload < 16 || need > payload) {
        Fail(kInvalid);
        return;
    }
    g.stereo = stereo;
    // The ring moves before filling, so audioSlot always names the newest copy.
    g.audioSlot = (g.audioSlot + 1) % kAudioSlots;
    AnimAudio& a = g.audio[g.audioSlot];
    // Twice the payload: the copy goes into the upper half and QueueAudio writes the interleaved
    // samples into the lower.
    void* block = Grow(a.buffer, &a.capacity, payload * 2, "Anim audio buffer");
    if (!block) {
        Fail(kOverrun);
        return;
    }
    a.buffer = (uint8_t*)block;
    memcpy(a.buffer + payload, p, payload);
    a.payload = payload;
    a.stereo = stereo ? 1 : 0;
    g.audioPending++;
}

HandleResult HandleChunk(void) {
    const uint8_t* c = g.buffer;
    switch (g.tag) {
    case ANIM_TAG_HEADER: return HandleHeader(c);
    case ANIM_TAG_PALETTE:
        // 768 bytes of palette, held until Present applies it just after the next flip.
        if (g.length < ANIM_CHUNK_HEAD + 768) {
            Fail(kInvalid);
            break;
        }
        memcpy(g.palette, c + ANIM_CHUNK_HEAD, 768);
        g.palettePending = 1;
        break;
    case ANIM_TAG_MONO:
    case ANIM_TAG_STEREO: HandleAudio(c); break;
    case ANIM_TAG_FRAME8:
    case ANIM_TAG_FRAME24: {
        // The back buffer's depth was set for the header's frames.
        if ((g.tag == ANIM_TAG_FRAME24) != (g.depth == 24)) {
            Fail(kInvalid);
            break;
        }
        // A short frame sets the error but still counts as a frame, so the chunk loop stops; what
        // was decoded stays in the back buffer.
        if (Decode(g.decoder, g.tag, c + ANIM_CHUNK_HEAD, g.length - ANIM_CHUNK_HEAD, g.dest, g.width, g.height))
            Fail(kInvalid);
        return HANDLE_FRAME;
    }
    default: {
        // Characters 10 to 13 are replaced by the tag's four bytes, most significant first.
        char text[64] = "ANIMMGR: \"xxxx\" Invalid Digital Video Token";
        // A byte that is no letter would cut or garble the text.
        for (int32_t i = 0; i < 4; i++) {
            uint8_t c = (uint8_t)(g.tag >> (24 - 8 * i));
            text[10 + i] = c >= 0x20 && c < 0x7F ? (char)c : '?';
        }
        Fail(text);
        break;
    }
    }
    return HANDLE_MORE;
}

// ---- Audio ------------------------------------------------------------------

void QueueAudio(void) {
    // Runs once for each frame, shown or late.
    if (g.audioPending == 0) return;
    // When the mixer is busy, the pending chunks are discarded, not kept for later.
    if (mix_StreamCount() >= kStreamBusy) {
        g.audioPending = 0;
        return;
    }
    // Stereo takes the oldest pending slot, wrapped to a non-negative index; mono takes the
    // newest. Example: audioSlot 1 with 3 pending gives (-1 % 16 + 16) % 16 = 15. Only one chunk
    // is queued per call.
    int32_t slot = g.stereo ? ((g.audioSlot - g.audioPending + 1) % kAudioSlots + kAudioSlots) % kAudioSlots
                            : g.audioSlot;
    g.audioPending = 0;
    AnimAudio& a = g.audio[slot];
    if (!a.buffer || a.payload < 16) return;
    // Interleaved from the payload copy in the upper half into the lower:
    // each pair written lies below every sample still to be read.
    const uint8_t* left = a.buffer + a.payload;
    uint32_t n = Rd32(left + 4);
    // Mono uses the same samples for both channels. Each channel's head byte at +12 goes to the
    // mixer as its shift.
    const uint8_t* right = a.stereo ? left + 16 + n : left;
    int32_t leftShift = left[12], rightShift = right[12];
    uint8_t* out = a.buffer;
    for (uint32_t i = 0; i < n; i++) {
        uint8_t l = left[16 + i], r = right[16 + i];
        out[2 * i] = l;
        out[2 * i + 1] = r;
    }
    mix_StreamQueue(out, 2 * n, leftShift, rightShift);
}

// ---- Timing -----------------------------------------------------------------

void Present(void) {
    // Relocks after the flip, so anim_Step's final unlock has a lock to match.
    vid_UnlockBackBuffer();
    vid_Flip();
    vid_LockBackBuffer();
    g.late = 0;
    if (g.palettePending) {
        vid_SetPalette(g.palette);
        g.palettePending = 0;
    }
    QueueAudio();
}

// False when the read-ahead cap is reached or nothing more could be read; Time then idles instead.
bool ReadAhead(void) {
    if (g.buffered + kReadAhead > kReadAheadMost) return false;
    return ReadMore(kReadAhead) > 0;
}

void Time(void) {
    // due moves on from the previous due, not from now, so frame times do not drift. Example:
    // period 66 and due 1000 give 1066.
    g.due += g.period;
    uint32_t now = Now();
    if ((int32_t)(g.due - now) > 0) {
        // Waits only until three quarters of a period before due. Example: due 1066 with period 66
        // gives early = 1066 - 49 = 1017.
        uint32_t early = g.due - (3 * g.period) / 4;
        while ((int32_t)(early - now) >= 0 && ClockMoves()) {
            if (!ReadAhead()) {
                plat_IdleWait();
                // A window closed while the frame waits ends the wait: the
                // clock may never reach the frame's time again.
                app_PumpMessagesEx();
                if (app_Process.app_QuitFlag || runner_Process.app_Runner.done) break;
            }
            now = Now();
        }
        Present();
        return;
    }
    // Each late frame adds one. The kLateShown-th one in a row is shown and due restarts at now,
    // so lateness does not pile up.
    if (++g.late >= kLateShown) {
        g.due = now;
        Present();
        return;
    }
    // A late frame is not shown: the next one is decoded over it.
    QueueAudio();
}

// Stops the mixer stream before freeing the audio buffers whose lower halves were queued to it.
void Release(void) {
    mix_StreamStop();
    for (AnimAudio& a : g.audio) {
        if (a.buffer) mem_Free(a.buffer);
        a = AnimAudio{};
    }
    if (g.fileOpen) file_Close();
    g.fileOpen = 0;
    if (g.buffer) mem_Free(g.buffer);
    g.buffer = nullptr;
    g.capacity = 0;
    // The error text stays readable until the next anim_Open.
    g.open = 0;
}

}  // namespace

// Null while no error is recorded.
const char* anim_ErrorText(void) { return g.hasError ? g.error : nullptr; }

// anim_PlayMovie calls the routine once per loop pass, before it checks for a skip.
void anim_SetFrameCallback(void (*routine)(void)) { g_frameCallback = routine; }

// Decodes a single frame payload outside the player, with its own static decoder; a null dest only
// checks the data. Returns 0, or -1 on a bad tag, null data, negative size or short data.
int32_t anim_DecodeFrame(uint32_t tag, const uint8_t* data, uint32_t size, uint8_t* dest, int32_t width,
                         int32_t height) {
    if ((tag != ANIM_TAG_FRAME8 && tag != ANIM_TAG_FRAME24) || !data || width < 0 || height < 0) return -1;
    static AnimDecoder decoder;
    return Decode(decoder, tag, data, size, dest, width, height);
}

void anim_Stop(void) {
    if (g.open) Release();
}

int32_t anim_Open(const char* name) {
    // Ends any earlier movie before the whole state is reset.
    anim_Stop();
    g = AnimState{};
    g.audioSlot = 7;
    g.open = 1;
    // Each slot starts with a 4-byte block, so HandleAudio only ever reallocates.
    for (AnimAudio& a : g.audio) {
        a.buffer = (uint8_t*)Grow(nullptr, &a.capacity, 4, "Anim audio buffer");
        if (!a.buffer) Fail(kOverrun);
    }
    if (!Reserve(4)) Fail(kOverrun);
    // -1 marks a missing name or file.
    int32_t size = name && file_Exists(name) ? file_FileSizeEx(name) : -1;
    if (g.hasError || size < 0 || file_OpenEx(name) < 0) {
        Fail(kInvalid);
        return -1;
    }
    g.fileOpen = 1;
    g.fileSize = (uint32_t)size;
    ReadMore(kFirstRead);
    if (g.buffered >= ANIM_CHUNK_HEAD) {
        g.nextTag = Rd32(g.buffer);
        g.nextLength = Rd32(g.buffer + 4);
    }
    // The file must begin with a header chunk.
    if (g.nextTag != ANIM_TAG_HEADER) {
        Fail(kInvalid);
        return -1;
    }
    // Makes the header the current chunk. If Advance has already failed, Fail keeps that earlier
    // text.
    if (Advance() != ADVANCE_CHUNK) {
        Fail(kInvalid);
        return -1;
    }
    HandleChunk();
    if (g.hasError) return -1;
    // A palette right after the header is taken at open, so the first Present applies it.
    if (g.nextTag == ANIM_TAG_PALETTE && g.filePos < g.fileSize) {
        if (Advance() != ADVANCE_CHUNK) return -1;
        HandleChunk();
        if (g.hasError) return -1;
    }
    // The mode follows the width alone. 24-bit movies are drawn in 16-bit mode, 8-bit movies in
    // 8-bit mode.
    g.screenWidth = g.width <= 320 ? 320 : 640;
    g.screenHeight = g.width <= 320 ? 240 : 480;
    g.bytesPerPixel = g.depth == 24 ? 2 : 1;
    vid_SetPixelDepth(g.depth == 24 ? 16 : 8);
    // Without the mode asked for there is no back buffer of the movie's
    // size and depth: frames are then read and timed but not drawn.
    g.drawable = vid_SetModeWithFallback(g.screenWidth, g.screenHeight) == 0 &&
                 vid_Process.vid_State.surfaceWidth == g.screenWidth && vid_Process.vid_State.surfaceHeight == g.screenHeight &&
                 vid_Process.vid_State.bitsPerPixel == g.bytesPerPixel * 8;
    Recentre();
    // Time adds a period before comparing, so the first frame is due one period after open.
    g.due = Now();
    return 0;
}

// Returns 0 when not open or at the file's end, otherwise 1, even after an error. Handles chunks
// until a frame or a size change, then times it.
int32_t anim_Step(void) {
    if (!g.open) return 0;
    if (g.hasError) return 1;
    // The back buffer stays locked for the whole step; Present unlocks it only around the flip.
    uint8_t* pixels = g.drawable ? vid_LockBackBuffer() : nullptr;
    g.dest = pixels ? pixels + (size_t)g.centre * g.bytesPerPixel : nullptr;
    for (;;) {
        AdvanceResult r = Advance();
        if (r == ADVANCE_END) {
            // At the end the pending audio and frame are not presented.
            vid_UnlockBackBuffer();
            return 0;
        }
        if (r == ADVANCE_ERROR) break;
        HandleResult h = HandleChunk();
        if (g.hasError || h == HANDLE_FRAME) break;
    }
    // After an error the frame is neither timed nor shown.
    if (!g.hasError) Time();
    vid_UnlockBackBuffer();
    return 1;
}

// Returns -1 for a missing file, -2 on an error at open or during play, and 0 when the movie ends,
// is skipped, or the program quits.
int32_t anim_PlayMovie(const char* name, int32_t skipAllowed) {
    if (!name || !file_Exists(name)) return -1;
    anim_Open(name);
    if (g.hasError) return -2;
    app_KeyQueueClear();
    // The clock stands while the window is inactive during a movie.
    int32_t keepRunning = runner_Process.app_KeepRunningFlag.load(std::memory_order_acquire);
    // The timer tick is off during the movie and is set back to the saved keep-running value on
    // every exit after this point.
    app_TimerTickEnable(0);
    int32_t result = 1;
    for (;;) {
        app_PumpMessagesEx();
        // A program that is closing does not wait for the movie's end.
        if (app_Process.app_QuitFlag || runner_Process.app_Runner.done) break;
        if (g_frameCallback) g_frameCallback();
        // Any key in the queue ends the movie when skipping is allowed.
        if (skipAllowed && app_KeyQueuePop() != 0) break;
        if (g.hasError) {
            app_TimerTickEnable(keepRunning);
            return -2;
        }
        // Steps only while the window has focus; otherwise it idles and the movie waits.
        if (runner_Process.app_FocusFlag.load(std::memory_order_acquire))
            result = anim_Step();
        else
            plat_IdleWait();
        // Ends when the timer is stopped or anim_Step reports the file's end.
        if (runner_Process.app_TimerStopped || result == 0) break;
    }
    app_TimerTickEnable(keepRunning);
    anim_Stop();
    return 0;
}
