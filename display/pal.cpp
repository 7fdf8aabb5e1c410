// Palettes, nearest-colour matching, shade tables and palette references.
#include "display/pal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/file.h"
#include "platform/le.h"
#include "base/mem.h"
#include "display/pal_hicolor.h"
#include "display/pcx.h"
#include "display/vid.h"
#include "base/life.h"

// Keeps one process-wide palette state and turns colours into palette indices. A colour goes
// through pal_NearestIndex, which clamps it into the work colour, then to RunMatcher, which picks
// one of three searches by the current matcher: a bucket lookup in a remap table, a flag-filtered
// search of a mask palette, or a full search of entries 1..255. Shade tables are built in linear
// light through fixed gamma tables and remember repeated colours. Palette references are kept in a
// list with the newest first; each owns its palettes, draw tables and optional CR1/CR2 remap
// files, and freeing one first clears every module pointer into its memory. pal_SetAdjust fills
// the tables that Rebuild reads, so it runs before any rebuild.
constinit PalProcess pal_Process;
LIFE_PROCESS_RECORD(pal_Process)

namespace {

// toLinear (x^1.5) and fromLinear (x^(2/3)) undo each other closely: toLinear[128] is 91 and
// fromLinear[91] is 128. curve is sqrt(255·i) − i, which is 0 at both ends and peaks near 64
// (curve[64] is 64), so it fits in int8. squares covers every difference from −256 to 256.
struct FixedTables {
    uint8_t toLinear[256];
    uint8_t fromLinear[256];
    int8_t curve[256];
    int32_t squares[513];  // index d + 256
};

FixedTables BuildFixed() {
    FixedTables t;
    for (int i = 0; i < 256; i++) {
        double x = i / 255.0;
        t.toLinear[i] = (uint8_t)std::lround(255.0 * std::pow(x, 1.5));
        t.fromLinear[i] = (uint8_t)std::lround(255.0 * std::pow(x, 2.0 / 3.0));
        t.curve[i] = (int8_t)std::lround(std::sqrt(255.0 * i) - i);
    }
    for (int d = -256; d <= 256; d++) t.squares[d + 256] = d * d;
    return t;
}

// Built once, on the first call, as a function-local static.
const FixedTables& Fixed() {
    static const FixedTables t = BuildFixed();
    return t;
}

int32_t Clamp255(int64_t v) { return v < 0 ? 0 : v > 255 ? 255 : (int32_t)v; }

// Read at each call, so the answer follows the current video mode rather than the one in use when
// a reference was made.
bool Screen16() { return vid_Process.vid_State.bitsPerPixel == 16; }

// Distance of a palette entry from (r, g, b).
inline int32_t Distance(const int32_t* sq, const uint8_t* e, int32_t r, int32_t g, int32_t b) {
    // sq points at the middle of the squares table, so negative channel differences index below
    // it. Differences stay within ±255.
    return sq[e[0] - r] + sq[e[1] - g] + sq[e[2] - b];
}

// Entries 1..255 of pal in order, keeping the first strictly smaller
// distance. want: -1 every entry, 0 entries whose flag is 0, 1 entries whose
// flag is set. 0 when no entry qualifies.
int32_t Search(const uint8_t* pal, const uint8_t* flags, int want, int32_t r, int32_t g, int32_t b) {
    const int32_t* sq = Fixed().squares + 256;
    int32_t best = INT32_MAX, index = 0;
    // Entry 0 is never searched, so a result of 0 can mean "nothing qualified".
    for (int32_t i = 1; i < PAL_ENTRIES; i++) {
        if (want >= 0) {
            bool flagged = flags && flags[i] != 0;
            // A null flags array counts every entry as unflagged: want 0 then accepts all entries
            // and want 1 accepts none.
            if (flagged != (want == 1)) continue;
        }
        int32_t d = Distance(sq, pal + i * 3, r, g, b);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

// The top two bits of each channel pick one of 64 cells. For example, (200,100,30) gives 3·16 +
// 1·4 + 0 = 52, and its offset is read at byte 208. At that offset is a count byte n followed by n
// palette indices. Distances are measured against the current palette, not the mask palette. The
// result is 0 when there is no table, the read fails or the list runs past the end.
int32_t SearchBucket(int32_t r, int32_t g, int32_t b) {
    const uint8_t* t = pal_Process.pal_Current.remapTable;
    int32_t size = pal_Process.pal_Current.remapTableSize;
    uint32_t cell = (uint32_t)((r >> 6) * 16 + (g >> 6) * 4 + (b >> 6));
    uint32_t offset;
    if (!t || size <= 0 || !le_Read32At(t, (size_t)size, cell * 4, &offset) || offset >= (uint32_t)size) return 0;
    uint32_t n = t[offset];
    if (offset + 1 + n > (uint32_t)size) return 0;
    const int32_t* sq = Fixed().squares + 256;
    int32_t best = INT32_MAX, index = 0;
    for (uint32_t k = 0; k < n; k++) {
        uint8_t i = t[offset + 1 + k];
        if (i == 0) continue;  // entry 0 is transparent black, never a match
        int32_t d = Distance(sq, pal_Process.pal_Current.palette + i * 3, r, g, b);
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

// Every path ends in a full search when the chosen search finds nothing, so the result is 0 only
// if no entry 1..255 exists to compare.
int32_t RunMatcher(int32_t r, int32_t g, int32_t b) {
    int32_t index = 0;
    switch (pal_Process.pal_Current.matcher) {
    case PAL_MATCH_BUCKET:
        index = SearchBucket(r, g, b);
        break;
    case PAL_MATCH_UNFLAGGED:
    case PAL_MATCH_FLAGGED: {
        // The mask palette, when set, replaces the current palette for both the filtered search
        // and its fallback.
        const uint8_t* pal = pal_Process.pal_Current.maskPalette ? pal_Process.pal_Current.maskPalette : pal_Process.pal_Current.palette;
        index = Search(pal, pal_Process.pal_Current.flagMask, pal_Process.pal_Current.matcher == PAL_MATCH_FLAGGED ? 1 : 0, r, g, b);
        // Nothing qualified (every entry flagged, or none): the nearest of all.
        if (index == 0) index = Search(pal, nullptr, -1, r, g, b);
        return index;
    }
    // PAL_MATCH_FULL and any unknown matcher value reach the full search below.
    default:
        break;
    }
    // The full search also serves a bucket table that has no usable entry.
    if (index == 0) index = Search(pal_Process.pal_Current.palette, nullptr, -1, r, g, b);
    return index;
}

}  // namespace

const uint8_t* pal_ToLinearTable(void) { return Fixed().toLinear; }
const uint8_t* pal_FromLinearTable(void) { return Fixed().fromLinear; }

void pal_ClearCurrent(void) {
    pal_Process.pal_Current = PalCurrentRecord{};
    // 32 levels gives the full 16 dark rows and 16 haze rows of a shade table.
    pal_Process.pal_Current.levelCount = 32;
    pal_Process.pal_Current.modeWord = 0;
    pal_Process.pal_Current.matcher = PAL_MATCH_FULL;
}

void pal_ClearSecond(void) { pal_Process.pal_Second = PalImageRecord{}; }

// The copy is clipped to the palette's end: first 250 with count 10 copies 6 entries. The video
// palette is reloaded even when the arguments are rejected.
void pal_SetRange(const uint8_t* rgb, int32_t first, int32_t count) {
    if (rgb && first >= 0 && first < PAL_ENTRIES && count > 0) {
        count = std::min(count, PAL_ENTRIES - first);
        memcpy(pal_Process.pal_Current.palette + first * 3, rgb, (size_t)count * 3);
    }
    vid_LoadPaletteEntries(pal_Process.pal_Current.palette);
}

// The clamped colour overwrites the shared work colour, which callers that keep a colour there
// must save first.
int32_t pal_NearestIndex(int32_t red, int32_t green, int32_t blue) {
    pal_Process.pal_Current.work.red = (uint8_t)Clamp255(red);
    pal_Process.pal_Current.work.green = (uint8_t)Clamp255(green);
    pal_Process.pal_Current.work.blue = (uint8_t)Clamp255(blue);
    return pal_MatchStoredRgb();
}

int32_t pal_MatchStoredRgb(void) {
    return RunMatcher(pal_Process.pal_Current.work.red, pal_Process.pal_Current.work.green, pal_Process.pal_Current.work.blue);
}

void pal_SelectMatcher(int32_t matcher) {
    // Any value outside BUCKET..FLAGGED falls back to the full search.
    pal_Process.pal_Current.matcher = (matcher >= PAL_MATCH_BUCKET && matcher <= PAL_MATCH_FLAGGED) ? matcher : PAL_MATCH_FULL;
}

void pal_SetMatchMask(const uint8_t* maskPalette, const uint8_t* flags) {
    // Only the pointers are stored; the caller's memory must outlive them, and Forget clears them
    // when their reference is freed.
    pal_Process.pal_Current.maskPalette = maskPalette;
    pal_Process.pal_Current.flagMask = flags;
}

void pal_SetRemapTable(const uint8_t* table, int32_t size) {
    pal_Process.pal_Current.remapTable = table;
    pal_Process.pal_Current.remapTableSize = table ? size : 0;
}

// Checks all 64 cells before a table is trusted. The header size check guarantees that every
// offset read is in range. The 64-bit sum keeps offset + 1 + count from wrapping.
int32_t pal_CheckRemapFile(const uint8_t* data, int32_t size) {
    if (!data || size < PAL_REMAP_CELLS * 4) return -1;
    for (uint32_t cell = 0; cell < (uint32_t)PAL_REMAP_CELLS; cell++) {
        uint32_t offset;
        le_Read32At(data, (size_t)size, cell * 4, &offset);
        if (offset >= (uint32_t)size) return -1;
        if ((uint64_t)offset + 1 + data[offset] > (uint64_t)size) return -1;
    }
    return 0;
}

namespace {

// The shade rows ask for many colours more than once (the darkest rows of a
// palette all come out black); a colour's match depends only on the colour
// while the matcher stays as it is, so each is searched once.
class MatchMemo {
public:
    // Room for `colours` colours at most half full.
    explicit MatchMemo(int32_t colours) {
        while (bits_ < 16 && (1 << bits_) < 2 * colours) bits_++;
        // The table grows from 16 slots until it is at least twice the colour count, with a cap of
        // 65536. For example, 32 levels gives 8192 colours and so 16384 slots.
        slots_.resize((size_t)1 << bits_);
    }
    int32_t Nearest(int32_t r, int32_t g, int32_t b) {
        // The key packs the clamped RGB into 24 bits. A multiplicative hash then takes the top
        // bits_ bits as the first slot, and collisions probe linearly.
        uint32_t key = (uint32_t)Clamp255(r) << 16 | (uint32_t)Clamp255(g) << 8 | (uint32_t)Clamp255(b);
        uint32_t slot = (key * 2654435761u) >> (32 - bits_);
        const uint32_t mask = ((uint32_t)1 << bits_) - 1;
        for (;; slot = (slot + 1) & mask) {
            Entry& e = slots_[slot];
            if (!e.used) {
                e.used = 1;
                e.key = key;
                e.index = (uint8_t)pal_NearestIndex(r, g, b);
                return e.index;
            }
            if (e.key == key) return e.index;
        }
    }

private:
    // used tells an empty slot from a stored black, whose key is also 0.
    struct Entry {
        uint32_t key = 0;
        uint8_t index = 0, used = 0;
    };
    int bits_ = 4;
    std::vector<Entry> slots_;
};

}  // namespace

uint8_t* pal_CreateShadeTable(void) {
    auto* table = static_cast<uint8_t*>(mem_AllocEx(PAL_SHADE_TABLE_SIZE, 0x10000, "SHADE TABLE"));
    if (!table) return nullptr;
    memset(table, 0, PAL_SHADE_TABLE_SIZE);
    const FixedTables& fx = Fixed();
    int32_t levels = pal_Process.pal_Current.levelCount;
    // Anything below 4 is replaced because s − 1 must be at least 1 for the step division. For
    // example, 5 levels gives s = 2 and uses 4 rows.
    if (levels < 4 || levels > PAL_SHADE_ROWS) levels = PAL_SHADE_ROWS;  // the table has room for 32 rows
    int32_t s = levels / 2;
    // With s = 16 the step is 4369. Row 0 is all black and row 15 (f = 65535) is nearly the
    // palette itself. Column 0 of every row stays 0 from the memset.
    int64_t step = 65535 / (s - 1);
    // Matching overwrites the work colour; the haze rows blend towards the
    // colour that was there when the build started.
    const PalColourWork saved = pal_Process.pal_Current.work;
    const int32_t w[3] = {saved.red, saved.green, saved.blue};
    const uint8_t* pal = pal_Process.pal_Current.palette;
    MatchMemo memo(2 * s * PAL_ENTRIES);
    for (int32_t row = 0; row < s; row++) {
        int64_t f = row * step;
        uint8_t* out = table + row * PAL_ENTRIES;
        for (int32_t n = 1; n < PAL_ENTRIES; n++) {
            int32_t c[3];
            for (int k = 0; k < 3; k++)
                c[k] = fx.fromLinear[std::min<int64_t>(255, (fx.toLinear[pal[n * 3 + k]] * f) >> 16)];
            out[n] = (uint8_t)memo.Nearest(c[0], c[1], c[2]);
        }
    }
    // The haze rows blend from the palette colour (row s, f = 0) towards the saved work colour
    // (row 2s − 1).
    for (int32_t row = s; row < 2 * s; row++) {
        int64_t f = (row - s) * step;
        uint8_t* out = table + row * PAL_ENTRIES;
        for (int32_t n = 1; n < PAL_ENTRIES; n++) {
            int32_t c[3];
            for (int k = 0; k < 3; k++) {
                int64_t v = (fx.toLinear[pal[n * 3 + k]] * (65536 - f) + fx.toLinear[w[k]] * f) >> 16;
                c[k] = fx.fromLinear[std::min<int64_t>(255, v)];
            }
            out[n] = (uint8_t)memo.Nearest(c[0], c[1], c[2]);
        }
    }
    pal_Process.pal_Current.work.red = saved.red;
    pal_Process.pal_Current.work.green = saved.green;
    pal_Process.pal_Current.work.blue = saved.blue;
    return table;
}

void pal_BuildRemapTable(uint8_t* pixels, int32_t count) {
    // Entry 0 maps to 0. Every other entry of the second image's palette maps to its nearest index
    // in the current palette; the work colour is left holding the last entry matched.
    uint8_t* map = pal_Process.pal_Current.work.remap;
    map[0] = 0;
    for (int32_t n = 1; n < PAL_ENTRIES; n++) {
        const uint8_t* e = pal_Process.pal_Second.palette + n * 3;
        map[n] = (uint8_t)pal_NearestIndex(e[0], e[1], e[2]);
    }
    if (!pixels) return;
    // The pixels are rewritten in place through the map.
    for (int32_t i = 0; i < count; i++) pixels[i] = map[pixels[i]];
}

namespace {

// shift is the lowest set bit and width is the run of set bits above it, so 0xF800 gives shift 11
// and width 5. A zero mask gives 0 and 0, and the first loop only runs on a nonzero mask.
void MaskInfo(uint32_t mask, int32_t* shift, int32_t* width) {
    int32_t s = 0, w = 0;
    if (mask) {
        while (!(mask & (1u << s))) s++;
        while (s + w < 32 && (mask & (1u << (s + w)))) w++;
    }
    *shift = s;
    *width = w;
}

void FillMaskSet(PalMaskSet* m, uint32_t red, uint32_t green, uint32_t blue) {
    m->redMask = (int32_t)red;
    m->greenMask = (int32_t)green;
    m->blueMask = (int32_t)blue;
    MaskInfo(red, &m->redShift, &m->redWidth);
    MaskInfo(green, &m->greenShift, &m->greenWidth);
    MaskInfo(blue, &m->blueShift, &m->blueWidth);
}

}  // namespace

void pal_SetRgbMasks(uint32_t red, uint32_t green, uint32_t blue) { FillMaskSet(&pal_Process.pal_Second.masks[0], red, green, blue); }

void pal_SetRgbMasksSecond(uint32_t red, uint32_t green, uint32_t blue) {
    FillMaskSet(&pal_Process.pal_Second.masks[1], red, green, blue);
}

// ---------------------------------------------------------------------------
// Palette references.

namespace {

// Walks the links by pointer-to-pointer so the head needs no special case. A reference not in the
// list leaves the list and its count unchanged.
void Unlink(PALREF* p) {
    for (PALREF** link = &pal_Process.pal_Palrefs.head; *link; link = &(*link)->next) {
        if (*link == p) {
            *link = p->next;
            pal_Process.pal_Palrefs.count--;
            return;
        }
    }
}

// Drops every reference the module keeps to p's memory.
void Forget(PALREF* p) {
    if (pal_Process.pal_Palrefs.current == p) pal_Process.pal_Palrefs.current = nullptr;
    if (pal_Process.pal_Palrefs.lastApplied == p) pal_Process.pal_Palrefs.lastApplied = nullptr;
    // The draw tables are matched by master because pal_SelectPalref always stores the reference's
    // master in them.
    if (pal_Process.pal_DrawTables.master == p->master) pal_Process.pal_DrawTables = PalDrawTables{};
    if (pal_Process.pal_Current.remapTable && (pal_Process.pal_Current.remapTable == p->cr1 || pal_Process.pal_Current.remapTable == p->cr2)) {
        pal_SetRemapTable(nullptr, 0);
        // Only a matcher that relied on the dropped table or mask goes back to the full search.
        if (pal_Process.pal_Current.matcher == PAL_MATCH_BUCKET) pal_Process.pal_Current.matcher = PAL_MATCH_FULL;
    }
    if (pal_Process.pal_Current.maskPalette == p->source || pal_Process.pal_Current.flagMask == p->flags) {
        pal_SetMatchMask(nullptr, nullptr);
        if (pal_Process.pal_Current.matcher == PAL_MATCH_UNFLAGGED || pal_Process.pal_Current.matcher == PAL_MATCH_FLAGGED)
            pal_Process.pal_Current.matcher = PAL_MATCH_FULL;
    }
}

// Frees the tables only; the PALREF block itself is freed by its caller.
void FreeTables(PALREF* p) {
    if (p->master) mem_Free(p->master);
    if (p->light) mem_Free(p->light);
    if (p->haze) mem_Free(p->haze);
    if (p->cr1) mem_Free(p->cr1);
    if (p->cr2) mem_Free(p->cr2);
}

// A PALREF with both palettes set to rgb and its tables allocated (zeroed:
// they are built by pal_RebuildPalref). Not linked.
PALREF* MakePalref(const uint8_t* rgb) {
    auto* p = static_cast<PALREF*>(mem_AllocEx(sizeof(PALREF), 4, "PALREF"));
    if (!p) return nullptr;
    memset(p, 0, sizeof(*p));
    memcpy(p->source, rgb, PAL_BYTES);
    memcpy(p->working, rgb, PAL_BYTES);
    p->master = mem_AllocEx(PAL_MASTER_TABLE_SIZE, 32, "palref master table");
    bool ok = p->master != nullptr;
    // The light and haze tables exist only on a 16-bit screen; Rebuild allocates them later if the
    // screen changes. Any failed allocation frees the partial reference.
    if (ok && Screen16()) {
        p->light = static_cast<uint16_t*>(mem_AllocEx(PAL_LIGHT_TABLE_SIZE, 32, "palref light table"));
        p->haze = static_cast<uint16_t*>(mem_AllocEx(PAL_LIGHT_TABLE_SIZE, 32, "palref haze table"));
        ok = p->light && p->haze;
    }
    if (!ok) {
        FreeTables(p);
        mem_Free(p);
        return nullptr;
    }
    memset(p->master, 0, PAL_MASTER_TABLE_SIZE);
    if (p->light) memset(p->light, 0, PAL_LIGHT_TABLE_SIZE);
    if (p->haze) memset(p->haze, 0, PAL_LIGHT_TABLE_SIZE);
    return p;
}

// Pushes at the head, so the list runs newest first.
void LinkHead(PALREF* p) {
    p->next = pal_Process.pal_Palrefs.head;
    pal_Process.pal_Palrefs.head = p;
    pal_Process.pal_Palrefs.count++;
}

// Loads one remap file whole; null when it is missing or damaged.
uint8_t* LoadRemapFile(const char* name, int32_t* sizeOut) {
    auto* data = static_cast<uint8_t*>(file_LoadFileEx(name));
    if (!data) return nullptr;
    // The size is taken from the file state right after the load that set it.
    int32_t size = file_State.lastSize;
    if (pal_CheckRemapFile(data, size) != 0) {
        fprintf(stderr, "pal_LoadPalref: %s: damaged remap file\n", name);
        mem_Free(data);
        return nullptr;
    }
    *sizeOut = size;
    return data;
}

void AdjustEntry(uint8_t* e) {
    int32_t r = e[0], g = e[1], b = e[2];
    // y is a weighted grey, (r + 2g + b) / 4. Contrast scales each channel's distance from y in
    // 1/128 steps. For (200,100,0), y is 100, and contrast 64 gives (150,100,50) before the
    // channel curves are applied.
    int32_t y = (r + 2 * g + b) >> 2;
    int64_t c = pal_Process.pal_Adjust.contrast;
    int32_t v[3] = {Clamp255(y + ((c * (r - y)) >> 7)), Clamp255(y + ((c * (g - y)) >> 7)),
                    Clamp255(y + ((c * (b - y)) >> 7))};
    for (int k = 0; k < 3; k++) e[k] = pal_Process.pal_Adjust.channel[k][v[k]];
}

// Starts again from the source each time, so repeated rebuilds do not compound.
void Rebuild(PALREF* p) {
    memcpy(p->working, p->source, PAL_BYTES);
    const int32_t light[3] = {Clamp255(pal_Process.pal_LightColour.red), Clamp255(pal_Process.pal_LightColour.green),
                              Clamp255(pal_Process.pal_LightColour.blue)};
    for (int32_t n = 0; n < PAL_ENTRIES; n++) {
        // Flagged entries keep their exact source colour. Every other entry is adjusted and then
        // scaled per channel by the light colour over 255.
        if (p->flags[n]) continue;
        uint8_t* e = p->working + n * 3;
        AdjustEntry(e);
        for (int32_t c = 0; c < 3; c++) e[c] = (uint8_t)(e[c] * light[c] / 255);
    }
    if (!p->master) return;
    if (Screen16()) {
        // A screen that became 16-bit after the reference was made.
        if (!p->light) p->light = static_cast<uint16_t*>(mem_AllocEx(PAL_LIGHT_TABLE_SIZE, 32, "palref light table"));
        if (!p->haze) p->haze = static_cast<uint16_t*>(mem_AllocEx(PAL_LIGHT_TABLE_SIZE, 32, "palref haze table"));
        // On a 16-bit screen the master table is built from the working palette, the light table
        // is built under fog colour 1 and the haze table under fog colour 0.
        pal_DeriveSurfaceMasks();
        pal_PaletteTo16Table(p->working, static_cast<uint32_t*>(p->master));
        pal_SelectFogColour(1);
        if (p->light) pal_BuildLightTable(p->light, p->working);
        pal_SelectFogColour(0);
        if (p->haze) pal_BuildLightTable(p->haze, p->working);
    } else {
        // On an 8-bit screen the master holds four int16 values per entry: blue, green and red,
        // each times 128, then 0.
        auto* m = static_cast<int16_t*>(p->master);
        for (int32_t n = 0; n < PAL_ENTRIES; n++) {
            m[n * 4 + 0] = (int16_t)(p->working[n * 3 + 2] * 128);
            m[n * 4 + 1] = (int16_t)(p->working[n * 3 + 1] * 128);
            m[n * 4 + 2] = (int16_t)(p->working[n * 3 + 0] * 128);
            m[n * 4 + 3] = 0;
        }
    }
}

}  // namespace

void pal_ResetPalrefs(void) {
    // The list is forgotten without being freed.
    pal_Process.pal_Palrefs = PalrefList{};
    // The forgotten references' memory goes with them: no remap table, match
    // mask or draw table may still point into it.
    pal_SetRemapTable(nullptr, 0);
    pal_SetMatchMask(nullptr, nullptr);
    pal_Process.pal_Current.matcher = PAL_MATCH_FULL;
    pal_Process.pal_DrawTables = PalDrawTables{};
}

void pal_FreeAllPalrefs(void) {
    while (pal_Process.pal_Palrefs.head) pal_FreePalref(pal_Process.pal_Palrefs.head);
}

void pal_FreePalref(PALREF* palref) {
    if (!palref) return;
    // The reference is unlinked and forgotten before its memory goes, so no module pointer is left
    // into freed memory.
    Unlink(palref);
    Forget(palref);
    FreeTables(palref);
    mem_Free(palref);
}

PALREF* pal_LoadPalref(const char* fileName) {
    if (!fileName) return nullptr;
    uint8_t* image = pcx_Load(fileName);
    if (!image) return nullptr;
    // The palette and pixel count are taken from pal_Second, so they must describe the image just
    // loaded.
    PALREF* p = MakePalref(pal_Process.pal_Second.palette);
    if (!p) {
        mem_Free(image);
        return nullptr;
    }
    // Every index used by a pixel of the image is flagged. Those entries keep their exact colour
    // in Rebuild and form the set that the FLAGGED matcher searches.
    for (int32_t i = 0; i < pal_Process.pal_Second.pixelBytes; i++) p->flags[image[i]] = 1;

    // The companions share the name up to its first ".".
    char base[260];
    // The directory part is kept and the cut is made at the first dot of the file name.
    // "DATA/SKY.PAL.PCX" becomes "DATA/SKY", giving "DATA/SKY.CR1" and "DATA/SKY.CR2". Longer
    // names are truncated to 259 characters.
    snprintf(base, sizeof base, "%s", fileName);
    char* nameStart = base;
    for (char* c = base; *c; c++)
        if (*c == '/' || *c == '\\') nameStart = c + 1;
    if (char* dot = strchr(nameStart, '.')) *dot = 0;
    char cr1[272], cr2[272];
    snprintf(cr1, sizeof cr1, "%s.CR1", base);
    snprintf(cr2, sizeof cr2, "%s.CR2", base);
    if (file_Exists(cr1) && file_Exists(cr2)) {
        p->cr1 = LoadRemapFile(cr1, &p->cr1Size);
        p->cr2 = p->cr1 ? LoadRemapFile(cr2, &p->cr2Size) : nullptr;
        if (!p->cr2 && p->cr1) {
            // Both or neither.
            mem_Free(p->cr1);
            p->cr1 = nullptr;
            p->cr1Size = 0;
        }
    }
    LinkHead(p);
    mem_Free(image);
    return p;
}

// Input entries are four bytes in blue, green, red, extra order and are reordered to RGB. No entry
// is flagged and no remap files are attached.
PALREF* pal_CreatePalrefFromRgbx(const uint8_t* rgbx) {
    if (!rgbx) return nullptr;
    uint8_t rgb[PAL_BYTES];
    for (int32_t n = 0; n < PAL_ENTRIES; n++) {
        rgb[n * 3 + 0] = rgbx[n * 4 + 2];
        rgb[n * 3 + 1] = rgbx[n * 4 + 1];
        rgb[n * 3 + 2] = rgbx[n * 4 + 0];
    }
    PALREF* p = MakePalref(rgb);
    if (p) LinkHead(p);
    return p;
}

void pal_SetAdjust(int32_t brightness, int32_t contrast, int32_t redGain, int32_t greenGain, int32_t blueGain) {
    pal_Process.pal_Adjust.brightness = brightness;
    pal_Process.pal_Adjust.contrast = contrast;
    pal_Process.pal_Adjust.redGain = redGain;
    pal_Process.pal_Adjust.greenGain = greenGain;
    pal_Process.pal_Adjust.blueGain = blueGain;
    const int8_t* curve = Fixed().curve;
    // 128 is neutral brightness: b = 0 leaves e = i. Lower values subtract the curve, weighted by
    // −2b/256 (capped at 255/256) and floored at 0; higher values add it. Brightness 192 at i = 64
    // gives 64 + 32 = 96.
    int64_t b = (int64_t)brightness - 128;
    const int64_t gains[3] = {redGain, greenGain, blueGain};
    for (int32_t i = 0; i < PAL_ENTRIES; i++) {
        int64_t e;
        if (b < 0)
            e = std::max<int64_t>(0, i - ((std::min<int64_t>(-2 * b, 255) * curve[i]) >> 8));
        else
            e = i + ((curve[i] * b * 2) >> 8);
        for (int k = 0; k < 3; k++) {
            // Gains are in 1/128 steps, so 128 leaves e unchanged. Products of 0x8000 or more,
            // which would give 256 or more after the shift, saturate at 255.
            int64_t v = gains[k] * e;
            pal_Process.pal_Adjust.channel[k][i] = (uint8_t)(v >= 0x8000 ? 255 : v < 0 ? 0 : v >> 7);
        }
    }
}

void pal_RebuildPalref(PALREF* palref, int32_t brightness, int32_t contrast, int32_t redGain, int32_t greenGain,
                       int32_t blueGain) {
    pal_SetAdjust(brightness, contrast, redGain, greenGain, blueGain);
    // The adjust tables are updated even when no reference is given.
    if (palref) Rebuild(palref);
}

void pal_RebuildAllPalrefs(int32_t brightness, int32_t contrast, int32_t redGain, int32_t greenGain,
                           int32_t blueGain) {
    pal_SetAdjust(brightness, contrast, redGain, greenGain, blueGain);
    for (PALREF* p = pal_Process.pal_Palrefs.head; p; p = p->next) Rebuild(p);
}

void pal_SelectPalref(PALREF* palref, int32_t mode) {
    if (!palref) return;
    // On a 16-bit screen, mode 1 pairs the master with the light table and mode 2 with the haze
    // table. Any other mode leaves the draw tables as they were but still sets the state palette
    // and the current reference.
    if (Screen16()) {
        if (mode == 1) pal_Process.pal_DrawTables = PalDrawTables{palref->master, palref->light};
        else if (mode == 2) pal_Process.pal_DrawTables = PalDrawTables{palref->master, palref->haze};
    } else {
        pal_Process.pal_DrawTables = PalDrawTables{palref->master, nullptr};
    }
    hw3d_SetStatePalette(palref->working);
    pal_Process.pal_Palrefs.current = palref;
}

void pal_ApplyRemap(PALREF* palref, int32_t mode) {
    if (!palref) return;
    // Mode 1 picks CR1 and every other mode picks CR2.
    uint8_t* table = mode == 1 ? palref->cr1 : palref->cr2;
    int32_t size = mode == 1 ? palref->cr1Size : palref->cr2Size;
    if (table) {
        // The bucket search compares against the current palette, so the source palette is copied
        // in only when a different reference was applied last.
        if (pal_Process.pal_Palrefs.lastApplied != palref) memcpy(pal_Process.pal_Current.palette, palref->source, PAL_BYTES);
        pal_SetRemapTable(table, size);
        pal_SelectMatcher(PAL_MATCH_BUCKET);
    } else {
        // With no remap file, the search runs over the source palette, limited to unflagged
        // entries for mode 1 and to flagged entries otherwise.
        pal_SetMatchMask(palref->source, palref->flags);
        pal_SelectMatcher(mode == 1 ? PAL_MATCH_UNFLAGGED : PAL_MATCH_FLAGGED);
    }
    pal_Process.pal_Palrefs.lastApplied = palref;
}
