// Bitmap and proportional fonts.
#include "display/font.h"

#include <cstring>

#include "base/life.h"
#include "base/mem.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/pal.h"
#include "display/pal_hicolor.h"
#include "display/pcx.h"
#include "display/vid.h"

// Stop i is placed at (i + 1) x FONT_DEFAULT_TAB_WIDTH, the same layout that font_SetTabWidth
// produces for that width.
FontState font_State = [] {
    FontState s{};
    for (int32_t i = 0; i < FONT_TAB_STOPS; i++) s.tabStops[i] = (i + 1) * FONT_DEFAULT_TAB_WIDTH;
    return s;
}();
LIFE_OBJECT(LIFE_PROCESS, font_State)

namespace {

// Colour slot whose handle the shadows are drawn with.
constexpr int32_t kShadowSlot = 10;

// Pixels a text may be written to: x1, y1 inclusive, x2, y2 exclusive.
struct Box {
    int32_t x1, y1, x2, y2;
};

// What the row blitters need besides the pixels.
struct BlitColours {
    // One of the FONT_MODE_ values; DrawText replaces out-of-range modes with the one-colour mode
    // before any row is drawn.
    int32_t mode;
    uint32_t pixel;           // modes 1 and 4: the slot's value at the surface depth
    uint8_t offset;           // mode 3
    const uint32_t* table;    // modes 0 and 3 at 16 and 32 bits
};

// The surface's pixels, or with `clipped` its clip rectangle cut to them;
// false when there is nothing to draw on.
bool SurfaceBox(bool clipped, Box* box) {
    // This makes the same depth and size checks as draw_SurfaceUsable. Without `clipped` the box
    // is the whole buffer, so plain strings are cut to the pixels and not to the clip rectangle.
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    if (!s.base) return false;
    const int32_t bpp = s.bytesPerPixel;
    if (!(bpp == 1 || bpp == 2 || bpp == 4) || s.bitsPerPixel != bpp * 8) return false;
    if (s.width <= 0 || s.height <= 0 || s.bytesPerRow < bpp) return false;
    // The width is limited to the pixels a row holds: width 640 with 1200 bytes a row at 2 bytes a
    // pixel gives 600 columns.
    int32_t w = s.width < s.bytesPerRow / bpp ? s.width : s.bytesPerRow / bpp;
    *box = Box{0, 0, w, s.height};
    if (clipped) {
        if (s.clipX1 > box->x1) box->x1 = s.clipX1;
        if (s.clipY1 > box->y1) box->y1 = s.clipY1;
        if (s.clipX2 < box->x2) box->x2 = s.clipX2;
        if (s.clipY2 < box->y2) box->y2 = s.clipY2;
    }
    return box->x1 < box->x2 && box->y1 < box->y2;
}

uint32_t SlotPixel(int32_t slot, int32_t bytesPerPixel) {
    // The slot is taken modulo 32, so any int selects one of the 32 slots.
    const DrawColourSlot& s = dsurf_Process.draw_Context.slots[slot & (DRAW_COLOUR_SLOTS - 1)];
    return bytesPerPixel == 1 ? s.index : bytesPerPixel == 2 ? s.value16 : s.value32;
}

// Wider pixels are written with memcpy, because rows need not be aligned to the pixel size.
void Store(uint8_t* p, uint32_t v, int32_t bytes) {
    if (bytes == 1) {
        *p = (uint8_t)v;
    } else if (bytes == 2) {
        uint16_t w = (uint16_t)v;
        memcpy(p, &w, 2);
    } else {
        memcpy(p, &v, 4);
    }
}

// One glyph row: count source pixels to dest, pixels of value 0 skipped.
// Raw mode steps one byte per pixel at every depth.
template <int Bytes>
void BlitRow(uint8_t* dest, const uint8_t* src, int32_t count, const BlitColours& c) {
    switch (c.mode) {
    // At 8 bits the glyph byte is written as a palette index; at deeper depths it indexes the
    // colour table. A byte of 0 is always transparent.
    case FONT_MODE_IMAGE:
        for (int32_t i = 0; i < count; i++)
            if (src[i]) Store(dest + i * Bytes, Bytes == 1 ? src[i] : c.table[src[i]], Bytes);
        break;
    // count is taken as bytes here, not pixels; DrawGlyph cuts raw-mode columns in bytes to match.
    case FONT_MODE_RAW:
        for (int32_t i = 0; i < count; i++)
            if (src[i]) dest[i] = src[i];
        break;
    // The offset is added in 8 bits and wraps: a glyph byte of 250 with offset 16 gives entry 10.
    case FONT_MODE_RAMP:
        for (int32_t i = 0; i < count; i++) {
            if (!src[i]) continue;
            uint8_t v = (uint8_t)(src[i] + c.offset);
            Store(dest + i * Bytes, Bytes == 1 ? v : c.table[v], Bytes);
        }
        break;
    // One-colour and coded modes both write the single pixel that DrawText put in c.pixel.
    default:  // one colour, coded colour
        for (int32_t i = 0; i < count; i++)
            if (src[i]) Store(dest + i * Bytes, c.pixel, Bytes);
        break;
    }
}

typedef void (*RowBlitter)(uint8_t*, const uint8_t*, int32_t, const BlitColours&);

// The row blitter of the current surface's depth.
RowBlitter g_rowBlitter = BlitRow<1>;
LIFE_OBJECT(LIFE_PROCESS, g_rowBlitter)

RowBlitter SelectBlitter(int32_t bytesPerPixel) {
    // Any depth other than 1 or 2 gets the 4-byte version; SurfaceBox has already turned away
    // depths other than 1, 2 and 4.
    return bytesPerPixel == 1 ? BlitRow<1> : bytesPerPixel == 2 ? BlitRow<2> : BlitRow<4>;
}

const FontEntry* EntryFor(const BitmapFont* font, uint8_t code) {
    const FontEntry* e = &font->entries[code];
    // A code whose entry is not present draws entry 0's glyph instead.
    return e->present ? e : &font->entries[0];
}

// The pen step is the glyph width plus 1, less the font's spacing: width 6 with spacing 2 moves 5
// pixels.
int64_t Advance(const BitmapFont* font, const FontEntry& e) { return (int64_t)e.width + 1 - font->spacing; }

// A glyph with its top-left at (penX, y), cut to the box.
void DrawGlyph(const BitmapFont* font, const FontEntry& e, int64_t penX, int64_t y, const Box& box,
               const BlitColours& colours) {
    // Entries of an earlier scan may not fit an image loaded since.
    if ((int64_t)e.x + e.width > font->width || (int64_t)e.top + e.height > font->height) return;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const int32_t bpp = s.bytesPerPixel;
    // Raw mode writes one byte per pixel, so its columns are cut in bytes.
    const int64_t unit = colours.mode == FONT_MODE_RAW ? bpp : 1;
    // In raw mode the pen is turned into a byte column: penX 10 at 2 bytes a pixel is byte 20.
    const int64_t start = penX * unit;
    // These are the glyph columns that fall inside the box. With penX 6, box columns 0..20 and a
    // glyph 8 wide, c0 = -6 rises to 0 and c1 = 14 drops to 8, so the whole glyph is drawn.
    int64_t c0 = (int64_t)box.x1 * unit - start, c1 = (int64_t)box.x2 * unit - start;
    if (c0 < 0) c0 = 0;
    if (c1 > e.width) c1 = e.width;
    // Rows are cut the same way against the box's top and bottom, relative to the glyph's top at
    // y.
    int64_t r0 = box.y1 - y, r1 = box.y2 - y;
    if (r0 < 0) r0 = 0;
    if (r1 > e.height) r1 = e.height;
    if (c0 >= c1 || r0 >= r1) return;
    // Clipped rows and columns are skipped in the source too, so the first pixel read is the first
    // one drawn.
    const uint8_t* src = font->image + ((int64_t)e.top + r0) * font->width + e.x + c0;
    // Raw mode already counts in bytes; the other modes turn the pixel column into bytes here.
    const int64_t destColumn = colours.mode == FONT_MODE_RAW ? start + c0 : (penX + c0) * bpp;
    // y + r0 is at least box.y1, which is never negative, so the row offset stays inside the
    // buffer.
    uint8_t* dest = s.base + (y + r0) * s.bytesPerRow + destColumn;
    for (int64_t r = r0; r < r1; r++) {
        g_rowBlitter(dest, src, (int32_t)(c1 - c0), colours);
        src += font->width;
        dest += s.bytesPerRow;
    }
}

// The character loop shared by the plain and the clipped string.
void DrawText(const char* text, const BitmapFont* font, int32_t x, int32_t y, int32_t colour, int32_t mode,
              const Box& box) {
    if (!text || !font || !font->image || !font->entries) return;
    // The counter goes up once per string that passes the checks above, whether or not any glyph
    // of it ends up visible.
    vid_Process.vid_FrameCounters.texts++;
    const int32_t bpp = dsurf_Process.draw_CurrentSurface.bytesPerPixel;
    // The depth is read again on each call, because the current surface may have been switched
    // since the last string.
    g_rowBlitter = SelectBlitter(bpp);
    BlitColours colours{};
    colours.mode = mode >= 0 && mode < FONT_MODES ? mode : FONT_MODE_ONE_COLOUR;
    // An override table comes first; otherwise the 16-bit palette table is used at 2 bytes and
    // table32 at other depths. BlitRow<1> never reads the table.
    colours.table = font_State.tableOverride ? font_State.tableOverride
                    : bpp == 2                   ? pal_Hc.palette16
                                                 : font_State.table32;
    // In one-colour mode the pixel is fixed for the whole string; coded mode picks it again for
    // each glyph below.
    if (colours.mode == FONT_MODE_ONE_COLOUR) colours.pixel = SlotPixel(colour, bpp);

    int64_t penX = x;
    const unsigned char* s = (const unsigned char*)text;
    while (*s) {
        unsigned char c = *s;
        // "~" followed by a digit sets the colour offset to digit x 8 ("~3" gives 24), draws
        // nothing, and leaves the offset in font_State after the string ends.
        if (c == '~') {
            if (s[1] >= '0' && s[1] <= '9') {
                font_State.colourOffset = (uint8_t)((s[1] - '0') * 8);
                s += 2;
                continue;
            }
            // Any other character after it is drawn as it is, a "~" too.
            if (!*++s) break;
            c = *s;
        }
        s++;
        // A tab moves the pen to the first stop, in list order, that lies right of it. Past the
        // last stop the tab is dropped and the pen stays where it is.
        if (c == '\t') {
            for (int32_t i = 0; i < FONT_TAB_STOPS; i++) {
                if (font_State.tabStops[i] > penX) {
                    penX = font_State.tabStops[i];
                    break;
                }
            }
            continue;
        }
        const FontEntry* e = EntryFor(font, c);
        // The offset is read for each glyph because a colour code earlier in the string may have
        // changed it.
        colours.offset = font_State.colourOffset;
        if (colours.mode == FONT_MODE_CODED) {
            // Offset / 8 selects a slot, and that slot's handle selects the pixel. "~5" gives
            // offset 40, then slot 5, then the pixel of slot 5's handle, which is 5 once the slot
            // has been set.
            uint8_t handle = dsurf_Process.draw_Context.slots[(font_State.colourOffset / 8) & (DRAW_COLOUR_SLOTS - 1)].handle;
            colours.pixel = SlotPixel(handle, bpp);
        }
        DrawGlyph(font, *e, penX, y, box, colours);
        // The pen advances even when the glyph was clipped away or skipped as not fitting the
        // image.
        penX += Advance(font, *e);
    }
}

// Each ink pixel becomes (2R + 5G + B) / 8 of its palette colour's linear values; linear 80, 160,
// 40 gives 125. Pixels below FONT_PIXEL_GLYPH take palette entry 0's colour.
void Grey(BitmapFont* font, const uint8_t* palette) {
    const uint8_t* toLinear = pal_ToLinearTable();
    const int64_t count = (int64_t)font->width * font->height;
    for (int64_t i = 0; i < count; i++) {
        uint8_t p = font->image[i];
        if (!p) continue;
        const uint8_t* e = palette + (p < FONT_PIXEL_GLYPH ? 0 : p) * 3;
        font->image[i] = (uint8_t)((2 * toLinear[e[0]] + 5 * toLinear[e[1]] + toLinear[e[2]]) >> 3);
    }
}

int32_t Clamp255(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// The scan's glyph-column flags of one band.
uint8_t g_columnMarks[FONT_MAX_IMAGE_WIDTH];
// Sized to the widest image allowed, which is why font_ScanGrid turns away wider images.
LIFE_OBJECT(LIFE_PROCESS, g_columnMarks)

}  // namespace

// Bands end at a row whose first pixel is FONT_PIXEL_BAND_END, and the next band starts two rows
// later. Column and baseline markers are cleared from the image as they are read; spacing pixels
// stay and are counted over all bands. Returns 0 even when no glyph is found.
int32_t font_ScanGrid(BitmapFont* font) {
    if (!font || !font->image || font->width <= 0 || font->height <= 0) return -1;
    if (font->width > FONT_MAX_IMAGE_WIDTH) return -1;
    if (!font->entries) {
        font->entries = (FontEntry*)mem_AllocEx(FONT_ENTRIES * sizeof(FontEntry), 4, "font entry table");
        if (!font->entries) return -1;
    }
    // Entries of an earlier scan must not outlive the image they described.
    memset(font->entries, 0, FONT_ENTRIES * sizeof(FontEntry));
    font->spacing = 0;
    font->scanMarker = 2;
    font->glyphCount = 0;
    font->baseline = 0;

    const int32_t w = font->width, h = font->height;
    uint8_t* img = font->image;
    int64_t top = 0;
    for (int32_t band = 0; band < FONT_BANDS && top < h; band++) {
        int64_t end = top;
        while (end < h && img[end * w] != FONT_PIXEL_BAND_END) end++;
        const bool last = end >= h;
        const int64_t bandHeight = end - top;
        // This is shared state: after the scan it holds the last band's height, and
        // font_DrawStringClipped uses it as the text height.
        font_State.textHeight = (int32_t)bandHeight;

        // Mark the glyph columns row by row (the image is stored in rows);
        // the baseline is the last 2 met walking the columns left to right.
        memset(g_columnMarks, 0, (size_t)w);
        // baseCol stays -1 while no baseline marker has been met in this band.
        int64_t baseCol = -1, baseRow = 0;
        for (int64_t r = top; r < end; r++) {
            uint8_t* row = img + r * w;
            for (int32_t col = 0; col < w; col++) {
                switch (row[col]) {
                case FONT_PIXEL_BASELINE:
                    // Using >= lets the rightmost marker win; within one column the lowest row
                    // wins, because rows are walked from the top.
                    if (col >= baseCol) {
                        baseCol = col;
                        baseRow = r - top;
                    }
                    row[col] = 0;
                    break;
                case FONT_PIXEL_COLUMN:
                    g_columnMarks[col] = 1;
                    row[col] = 0;
                    break;
                case FONT_PIXEL_SPACING:
                    font->spacing++;
                    break;
                default:
                    if (row[col] >= FONT_PIXEL_GLYPH) g_columnMarks[col] = 1;
                    break;
                }
            }
        }
        // The font's baseline comes from the last band that holds a marker.
        if (baseCol >= 0) font->baseline = (uint16_t)baseRow;

        int32_t found = 0;
        int32_t start = -1;
        // The extra step at col == w closes a run of marked columns that reaches the right edge.
        for (int32_t col = 0; col <= w; col++) {
            const bool marked = col < w && g_columnMarks[col];
            if (marked && start < 0) {
                start = col;
            } else if (!marked && start >= 0) {
                // A band holds 16 character codes; glyphs past the 16th
                // would land on the next band's codes and are left out.
                if (found < FONT_BAND_GLYPHS) {
                    // The entry is band x FONT_BAND_GLYPHS plus the glyph's place in its band;
                    // with 16 a band, the third glyph of band 2 goes to entry 34.
                    FontEntry& e = font->entries[band * FONT_BAND_GLYPHS + found];
                    e.x = (uint16_t)start;
                    e.width = (uint16_t)(col - start);
                    e.height = (uint8_t)(bandHeight > 255 ? 255 : bandHeight);
                    e.present = 1;
                    e.top = (uint16_t)top;
                    found++;
                    // glyphCount stops at 255, though entries go on being filled.
                    if (font->glyphCount < 255) font->glyphCount++;
                }
                start = -1;
            }
        }
        if (last) break;
        // The band-end row and the row after it are both skipped.
        top = end + 2;
    }
    return 0;
}

int32_t font_Load(const char* fileName, BitmapFont* font, int32_t flags) {
    if (!font) return -1;
    // The old image is freed before loading, so a failed load leaves the font with no image;
    // entries from an earlier scan are left untouched.
    if (font->image) mem_Free(font->image);
    font->image = nullptr;
    font->width = font->height = 0;
    uint8_t* image = fileName ? pcx_Load(fileName) : nullptr;
    if (!image) return -1;
    font->image = image;
    // The image size is taken from pal_Process.pal_Second, read right after pcx_Load.
    font->width = pal_Process.pal_Second.width;
    font->height = pal_Process.pal_Second.height;
    // The scan runs before any remap, so marker pixels are read with their values as loaded. A
    // failed scan returns -1 but keeps the image.
    if ((flags & FONT_LOAD_SCAN) && font_ScanGrid(font) != 0) return -1;
    const uint8_t* palette = pal_Process.pal_Second.palette;
    if (flags & FONT_LOAD_REMAP) {
        const int64_t count = (int64_t)font->width * font->height;
        // Only images of at most INT32_MAX pixels are remapped; the palette used for greying
        // changes either way.
        if (count <= INT32_MAX) pal_BuildRemapTable(image, (int32_t)count);
        palette = pal_Process.pal_Current.palette;
    }
    if (flags & FONT_LOAD_GREY) Grey(font, palette);
    return 0;
}

// Each "~" and the character after it, whatever that is, count nothing here. Tabs count their
// entry's width, and the sum stops at the int32 limits.
int32_t font_StringWidth(const char* text, const BitmapFont* font) {
    if (!text || !font) return 0;
    int64_t width = 0;
    for (const unsigned char* s = (const unsigned char*)text; *s; s++) {
        if (*s == '~') {
            if (!s[1]) break;
            s++;
            continue;
        }
        // A missing glyph counts its own (empty) entry here, though it draws
        // the glyph of code 0.
        int64_t w = font->entries ? font->entries[*s].width : 0;
        width += w + 1 - font->spacing;
        if (width > INT32_MAX || width < INT32_MIN) return width > 0 ? INT32_MAX : INT32_MIN;
    }
    return (int32_t)width;
}

// Returns the tallest present entry, or 0 for a null font or one without entries.
int32_t font_LineHeight(const BitmapFont* font) {
    int32_t h = 0;
    if (font && font->entries)
        for (int32_t i = 0; i < FONT_ENTRIES; i++)
            if (font->entries[i].present && font->entries[i].height > h) h = font->entries[i].height;
    return h;
}

int32_t font_MeasureString(const char* text, const BitmapFont* font) {
    font_State.measuredWidth = font_StringWidth(text, font);
    return font_State.measuredWidth;
}

int32_t font_CentredX(const char* text, const BitmapFont* font) {
    // centreXF >> 7 is half the clip width in pixels. With centreXF 40960 and a string 100 wide,
    // this gives 320 - 50 = 270.
    return (dsurf_Process.draw_CurrentSurface.centreXF >> 7) - font_StringWidth(text, font) / 2;
}

int32_t font_MeasureCentredX(const char* text, const BitmapFont* font) {
    font_State.measuredX = font_CentredX(text, font);
    return font_State.measuredX;
}

void font_DrawString(const char* text, const BitmapFont* font, int32_t x, int32_t y, int32_t colour, int32_t mode) {
    Box box;
    // Plain strings are cut to the buffer only, not to the surface's clip rectangle.
    if (!SurfaceBox(false, &box)) return;
    DrawText(text, font, x, y, colour, mode, box);
}

void font_DrawStringC(const char* text, const BitmapFont* font, int32_t x, int32_t y, int32_t colour,
                      int32_t mode) {
    font_DrawString(text, font, x, y, colour, mode);
}

void font_DrawShadowedString(const char* text, const BitmapFont* font, int32_t x, int32_t y, int32_t colour,
                             int32_t mode) {
    // The shadow pass reads the colour codes too; the text itself starts
    // from the offset the caller left.
    const uint8_t offset = font_State.colourOffset;
    // The shadow is drawn one pixel right and down, in one colour: the handle of slot 10.
    font_DrawString(text, font, x + 1, y + 1, dsurf_Process.draw_Context.slots[kShadowSlot].handle, FONT_MODE_ONE_COLOUR);
    font_State.colourOffset = offset;
    font_DrawString(text, font, x, y, colour, mode);
}

int32_t font_WrapText(const char* text, const BitmapFont* font, FontTextArea* area) {
    if (!area) return -1;
    area->lineCount = 0;
    // lineCount is already 0 when there is no buffer.
    if (!area->lines || area->bufferSize == 0) return -1;
    char* out = area->lines;
    const uint32_t size = area->bufferSize;
    uint32_t used = 0;        // bytes of the buffer written
    uint32_t lineStart = 0;   // where the current line began
    bool room = true;
    // The count includes the line being built, so it starts at 1.
    uint32_t lines = 1;
    int64_t lineWidth = 0;

    // Closes the current line; false when its zero byte had no room.
    auto closeLine = [&]() {
        if (used >= size) return false;
        out[used++] = 0;
        lineStart = used;
        return true;
    };
    const unsigned char* s = (const unsigned char*)(text ? text : "");
    while (*s && room) {
        // One word: up to and including the next space, or up to a carriage
        // return or the end of the text.
        const unsigned char* word = s;
        int64_t wordWidth = 0;
        bool forced = false;
        while (*s) {
            if (*s == '\r') {
                forced = true;
                break;
            }
            // Colour codes have no width but are copied into the buffer with the word, so the
            // drawn line keeps them.
            if (*s == '~' && s[1] >= '0' && s[1] <= '9') {
                s += 2;
                continue;
            }
            // Without entries, each character is counted as 1 - spacing wide.
            if (font && font->entries) wordWidth += Advance(font, font->entries[*s]);
            else if (font) wordWidth += 1 - font->spacing;
            if (*s++ == ' ') break;
        }
        const uint32_t wordLength = (uint32_t)(s - word);
        // A word wider than the limit stands alone on its line.
        if (used > lineStart && lineWidth + wordWidth > area->widthLimit) {
            if (!closeLine()) {
                room = false;
                break;
            }
            lines++;
            lineWidth = 0;
        }
        // Leave room for the line's zero byte.
        if (size - used < wordLength + 1) {
            room = false;
            break;
        }
        memcpy(out + used, word, wordLength);
        used += wordLength;
        lineWidth += wordWidth;
        if (forced) {
            // The carriage return and the character after it, whatever that is, are both dropped.
            s++;            // the carriage return
            if (*s) s++;    // and the character after it
            if (!closeLine()) {
                room = false;
                break;
            }
            lines++;
            lineWidth = 0;
        }
    }
    if (!room) {
        // Keep what fits: the buffer ends on a terminated line, and a line
        // with nothing in the buffer is not counted.
        if (lineStart >= size) {
            lines--;
        } else {
            // used is moved back so that the zero byte lands inside the buffer; a line left empty
            // by this is not counted.
            if (used >= size) used = size - 1;
            out[used] = 0;
            if (used == lineStart && lines > 1) lines--;
        }
        area->lineCount = (uint16_t)(lines > 65535 ? 65535 : lines);
        return -1;
    }
    if (!closeLine()) {
        // Without room for the last zero byte, the final byte is overwritten so the buffer still
        // ends in one.
        out[size - 1] = 0;
        area->lineCount = (uint16_t)(lines > 65535 ? 65535 : lines);
        return -1;
    }
    area->lineCount = (uint16_t)(lines > 65535 ? 65535 : lines);
    return 0;
}

void font_DrawWrappedText(const FontTextArea* area, const BitmapFont* font, int32_t colour, int32_t mode,
                          int32_t skip, int32_t count) {
    Box box;
    if (!area || !SurfaceBox(false, &box)) return;
    // The pending offset becomes the starting colour offset and is set back to 0 at the end, even
    // when nothing was drawn.
    font_State.colourOffset = font_State.pendingOffset;
    if (area->lines && area->bufferSize) {
        int32_t total = area->lineCount;
        if (skip < 0) skip = 0;
        int32_t n = total - skip;
        // A count of 0 or less draws every line after the skipped ones.
        if (count > 0 && count < n) n = count;
        const char* p = area->lines;
        const char* end = area->lines + area->bufferSize;
        // Lines are read only up to the end of the buffer.
        auto next = [&](const char* line) -> const char* {
            // memchr is bounded by the buffer's end, so a line with no zero byte ends the walk
            // instead of reading past the buffer.
            const char* z = (const char*)memchr(line, 0, (size_t)(end - line));
            return z ? z + 1 : nullptr;
        };
        for (int32_t i = 0; i < skip && p && p < end; i++) p = next(p);
        int64_t penY = area->y;
        for (int32_t i = 0; i < n && p && p < end; i++) {
            const char* after = next(p);
            if (!after) break;
            // Empty lines draw nothing but still move the pen down by lineHeight.
            if (*p) DrawText(p, font, area->x, (int32_t)penY, colour, mode, box);
            penY += area->lineHeight;
            p = after;
        }
    }
    font_State.pendingOffset = 0;
}

void font_DrawStringClipped(const char* text, const BitmapFont* font, int32_t x, int32_t y, int32_t colour,
                            int32_t mode, int32_t background) {
    Box box;
    if (!text || !font || !SurfaceBox(false, &box)) return;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const int64_t h = font_State.textHeight;
    const int64_t width = font_StringWidth(text, font);
    // The string is rejected only when it lies wholly outside the clip rectangle, using the shared
    // textHeight: y 190 with height 10 and clipY2 200 still goes on to be drawn.
    if (y >= s.clipY2 || y + h < s.clipY1 || x >= s.clipX2 || x + width < s.clipX1) return;
    // The low byte of background is the fill slot. The fill covers (x - 1, y - 1) to width + 3 by
    // height + 2, on the surface pixels, and is not cut to the clip.
    if (background & FONT_BACKGROUND_FILL) {
        // The fill works on the blit destination; the caller's stays as it was.
        uint8_t* dest = dsurf_Process.draw_Context.blitDest;
        int32_t destRowWidth = dsurf_Process.draw_Context.destRowWidth;
        auto sat = [](int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; };
        dsurf_Process.draw_Context.blitDest = s.base;
        // The fill takes its row width in pixels; destX, destY, width and height are left as set
        // here afterwards.
        dsurf_Process.draw_Context.destRowWidth = s.bytesPerRow / s.bytesPerPixel;
        dsurf_Process.draw_Context.destX = sat((int64_t)x - 1);
        dsurf_Process.draw_Context.destY = sat((int64_t)y - 1);
        dsurf_Process.draw_Context.width = sat(width + 3);
        dsurf_Process.draw_Context.height = sat(h + 2);
        draw_FillRectSlot(background & 0xFF);
        dsurf_Process.draw_Context.blitDest = dest;
        dsurf_Process.draw_Context.destRowWidth = destRowWidth;
    }
    // The text itself, unlike plain strings, is cut to the clip rectangle.
    if (!SurfaceBox(true, &box)) return;
    DrawText(text, font, x, y, colour, mode, box);
}

void font_DrawBoxTextShadowed(const char* text, const BitmapFont* font, int32_t x, int32_t y, int32_t colour,
                              int32_t mode, int32_t background) {
    const uint8_t offset = font_State.colourOffset;
    // Only the shadow pass fills the background, so the text pass that follows does not paint over
    // the shadow.
    font_DrawStringClipped(text, font, x + 1, y + 1, dsurf_Process.draw_Context.slots[kShadowSlot].handle, FONT_MODE_ONE_COLOUR,
                           background);
    font_State.colourOffset = offset;
    font_DrawStringClipped(text, font, x, y, colour, mode, background & ~FONT_BACKGROUND_FILL);
}

void font_SetTabWidth(int32_t width) {
    // Each stop is worked out in 64 bits and then narrowed.
    for (int32_t i = 0; i < FONT_TAB_STOPS; i++) font_State.tabStops[i] = (int32_t)((int64_t)(i + 1) * width);
}

void font_SetTabStops(const int32_t* stops, int32_t count) {
    // The stops are first reset to the default, then the first count are replaced; a count of 0 or
    // less leaves all the defaults.
    font_SetTabWidth(FONT_DEFAULT_TAB_WIDTH);
    if (!stops) return;
    if (count > FONT_TAB_STOPS) count = FONT_TAB_STOPS;
    for (int32_t i = 0; i < count; i++) font_State.tabStops[i] = stops[i];
}

void font_SetPalette(const uint8_t* rgb768) {
    if (!rgb768) return;
    // At 16 bits the masks are derived first, so the palette table is built in the surface's
    // format. At 32 bits entries are packed as 0xRRGGBB. At 8 bits nothing changes.
    if (vid_Process.vid_State.bitsPerPixel == 16) {
        pal_DeriveSurfaceMasks();
        pal_PaletteTo16Table(rgb768, pal_Hc.palette16);
    } else if (vid_Process.vid_State.bitsPerPixel == 32) {
        for (int32_t n = 0; n < 256; n++)
            font_State.table32[n] =
                (uint32_t)rgb768[n * 3] << 16 | (uint32_t)rgb768[n * 3 + 1] << 8 | rgb768[n * 3 + 2];
    }
}

void font_SetColourRamp(int32_t red1, int32_t green1, int32_t blue1, int32_t red2, int32_t green2, int32_t blue2) {
    const int32_t first[3] = {Clamp255(red1), Clamp255(green1), Clamp255(blue1)};
    const int32_t second[3] = {Clamp255(red2), Clamp255(green2), Clamp255(blue2)};
    // At 16 bits the ramp is mixed in linear values; at every other depth table32 is filled from
    // the values as given.
    if (vid_Process.vid_State.bitsPerPixel == 16) {
        const uint8_t* toLinear = pal_ToLinearTable();
        const uint8_t* fromLinear = pal_FromLinearTable();
        for (int32_t i = 0; i < 256; i++) {
            int32_t c[3];
            for (int k = 0; k < 3; k++) {
                int32_t a = toLinear[first[k]], b = toLinear[second[k]];
                c[k] = fromLinear[b + ((a - b) * i >> 8)];
            }
            pal_Hc.palette16[i] = pal_RgbTo16(c[0], c[1], c[2]);
        }
        return;
    }
    for (int32_t i = 0; i < 256; i++) {
        uint32_t v = 0;
        // Entry i runs from the second colour at 0 toward the first, without quite reaching it:
        // red1 255, red2 0 at i = 128 gives 127.
        for (int k = 0; k < 3; k++) v = v << 8 | (uint32_t)(second[k] + ((first[k] - second[k]) * i >> 8));
        font_State.table32[i] = v;
    }
}
