// The bitmap fonts of the data set: the built-in 8x8 glyphs drawn at the
// size of each font, trimmed to proportional widths and laid out in the
// band grid the font scanner reads (docs/formats.md, "Bitmap fonts").
#include <algorithm>
#include <cstring>

#include "display/dtext.h"
#include "display/font.h"
#include "mkdata.h"

namespace {

// Glyph pixels of the data set's fonts: the light end of the grey ramp.
constexpr uint8_t kInk = 15;

struct Glyph {
    int32_t width = 0;
    std::vector<uint8_t> pixels;  // width x cellHeight
};

// Letters drawn differently from the built-in glyphs, whose small "g"
// reads as a 9, whose "r" reads as a c once scaled, whose "p" stands as
// tall as a P, whose "q", "y" and "j" lose their tails with the cell's
// last glyph row and whose "V" reads as a U: seven rows each, and for a
// letter that descends, the columns of its stroke in the rows below the
// letters, and those of the cell's last row where it turns (the tail of a
// "g").
struct ArtOverride {
    int code;
    const char* rows[7];
    const char* descender = nullptr;
    const char* tail = nullptr;
};
constexpr ArtOverride kOverrides[] = {
    {'g', {"........", "........", "..#####.", ".##..##.", ".##..##.", "..#####.", ".....##."}, ".....##.", "..####.."},
    {'r', {"........", "........", ".##.###.", ".###....", ".##.....", ".##.....", ".##....."}},
    {'p', {"........", "........", ".#####..", ".##..##.", ".##..##.", ".##..##.", ".#####.."}, ".##....."},
    {'q', {"........", "........", "..#####.", ".##..##.", ".##..##.", ".##..##.", "..#####."}, ".....##.", ".....###"},
    {'y', {"........", "........", ".##..##.", ".##..##.", ".##..##.", ".##..##.", "..#####."}, ".....##.", ".#####.."},
    {'j', {".....##.", "........", "....###.", ".....##.", ".....##.", ".....##.", ".....##."}, ".....##.", ".####..."},
    {'V', {".##..##.", ".##..##.", ".##..##.", ".##..##.", "..####..", "..####..", "...##..."}},
};

const ArtOverride* Override(int code) {
    for (const ArtOverride& o : kOverrides)
        if (o.code == code) return &o;
    return nullptr;
}

bool ArtInk(int code, int row, int col) {
    if (const ArtOverride* o = Override(code)) return o->rows[row][col] == '#';
    return dtext_Glyphs[(size_t)(code - DTEXT_FIRST) * 64 + row * 8 + col] != 0;
}

// Rows of a cell that letters use: below them a free row and the row of the
// underscore (the menus underline a hot key with it), for cells of 10 rows
// and more; the 8-row cells keep the built-in glyphs' own rows.
int32_t LetterRows(int32_t cellHeight) { return cellHeight >= 10 ? cellHeight - 2 : cellHeight * 7 / 8; }

// The 8x8 glyph of a code with its seven letter rows scaled to the cell's
// letter rows (and the columns in proportion), emboldened, and cut to its
// inked columns; the underscore lies on the cell's last row, and a
// descending letter's stroke goes on down to it.
Glyph DrawGlyph(int code, int32_t cellHeight, bool bold) {
    Glyph g;
    const int32_t h = cellHeight, rows = LetterRows(h), cols = (rows * 8 + 6) / 7, w = cols + (bold ? 1 : 0);
    std::vector<uint8_t> cell((size_t)w * h, 0);
    auto ink = [&](int32_t y, int32_t x) {
        cell[(size_t)y * w + x] = kInk;
        if (bold) cell[(size_t)y * w + x + 1] = kInk;
    };
    if (code == '_') {
        for (int32_t x = 0; x < cols; x++) ink(h - 1, x);
    } else if (code >= DTEXT_FIRST && code <= DTEXT_LAST) {
        for (int32_t y = 0; y < rows; y++)
            for (int32_t x = 0; x < cols; x++)
                if (ArtInk(code, y * 7 / rows, x * 8 / cols)) ink(y, x);
        if (const ArtOverride* o = Override(code); o && o->descender)
            for (int32_t y = rows; y < h; y++) {
                const char* stroke = y == h - 1 && o->tail ? o->tail : o->descender;
                for (int32_t x = 0; x < cols; x++)
                    if (stroke[x * 8 / cols] == '#') ink(y, x);
            }
    } else if (code == 0) {
        // The glyph drawn for codes without one of their own: a hollow box.
        const int32_t bw = std::max(3, h / 2), top = 1, bottom = std::max(top + 2, rows - 1);
        for (int32_t y = top; y <= bottom; y++)
            for (int32_t x = 0; x < bw; x++)
                if (y == top || y == bottom || x == 0 || x == bw - 1) cell[(size_t)y * w + x] = kInk;
    }
    int32_t first = w, last = -1;
    for (int32_t x = 0; x < w; x++)
        for (int32_t y = 0; y < h; y++)
            if (cell[(size_t)y * w + x]) first = std::min(first, x), last = std::max(last, x);
    if (last < 0) {
        g.width = std::max(2, h * 3 / 8);
        g.pixels.assign((size_t)g.width * h, 0);
        return g;
    }
    g.width = last - first + 1;
    g.pixels.resize((size_t)g.width * h);
    for (int32_t y = 0; y < h; y++)
        memcpy(&g.pixels[(size_t)y * g.width], &cell[(size_t)y * w + first], (size_t)g.width);
    return g;
}

// Codes of each band: band 0 holds the box of code 0, band 1 nothing,
// bands 2 to 7 the codes 32 to 127.
std::vector<int> BandCodes(int band) {
    std::vector<int> codes;
    if (band == 0) codes.push_back(0);
    if (band >= 2)
        for (int c = band * 16; c < band * 16 + 16; c++) codes.push_back(c);
    return codes;
}

constexpr int kBands = 8;
constexpr int32_t kFirstColumn = 2;

}  // namespace

std::vector<uint8_t> mkdata_FontImage(int32_t cellHeight, bool bold, int32_t* width, int32_t* height) {
    const int32_t h = cellHeight;
    std::vector<std::vector<Glyph>> bands(kBands);
    int32_t imageWidth = kFirstColumn + 1;
    for (int b = 0; b < kBands; b++) {
        int32_t x = kFirstColumn;
        for (int code : BandCodes(b)) {
            bands[b].push_back(DrawGlyph(code, h, bold));
            x += bands[b].back().width + 1;
        }
        imageWidth = std::max(imageWidth, x);
    }
    const int32_t imageHeight = kBands * (h + 2);
    std::vector<uint8_t> image((size_t)imageWidth * imageHeight, 0);
    const int32_t baseline = LetterRows(h) - 1;  // the last inked row of a letter
    for (int b = 0; b < kBands; b++) {
        const int32_t top = b * (h + 2);
        image[(size_t)(top + baseline) * imageWidth] = FONT_PIXEL_BASELINE;
        image[(size_t)(top + h) * imageWidth] = FONT_PIXEL_BAND_END;
        int32_t x = kFirstColumn;
        for (const Glyph& g : bands[b]) {
            for (int32_t y = 0; y < h; y++)
                memcpy(&image[(size_t)(top + y) * imageWidth + x], &g.pixels[(size_t)y * g.width], (size_t)g.width);
            // A column without ink inside a glyph (between the strokes of a
            // quote, all of the space) is marked, or the scanner would end
            // the glyph there and shift every later code of the band.
            for (int32_t c = 0; c < g.width; c++) {
                bool ink = false;
                for (int32_t y = 0; y < h && !ink; y++) ink = g.pixels[(size_t)y * g.width + c] != 0;
                if (!ink) image[(size_t)top * imageWidth + x + c] = FONT_PIXEL_COLUMN;
            }
            x += g.width + 1;
        }
    }
    *width = imageWidth;
    *height = imageHeight;
    return image;
}

namespace {

// The fonts of KRX.PFF (archive) or the menu's own font files.
int WriteFonts(const std::string& dir, bool archive) {
    uint8_t palette[768];
    mkdata_GamePalette(palette);
    for (const MkFontFile& f : mkdata_FontFiles()) {
        if (f.inArchive != archive) continue;
        int32_t w = 0, h = 0;
        std::vector<uint8_t> image = mkdata_FontImage(f.cellHeight, f.bold, &w, &h);
        if (!archive) {
            if (mkdata_PcxWrite(dir, f.name, w, h, image.data(), palette) != 0) return -1;
            continue;
        }
        std::vector<uint8_t> bytes = mkdata_PcxBuild(dir, w, h, image.data(), palette);
        if (bytes.empty()) return -1;
        mkdata_PffAdd("KRX.PFF", f.name, std::move(bytes));
    }
    return 0;
}

}  // namespace

const std::vector<MkFontFile>& mkdata_FontFiles() {
    // The level loader's fonts (the small font in both screen sizes, the
    // plain 11-pixel font, the bold key fonts of the cockpit pages and the
    // large banner font) live in KRX.PFF; the menu fonts are files of their own.
    static const std::vector<MkFontFile> kFonts = {
        {"small640.pcx", 8, false, true}, {"small320.pcx", 8, false, true}, {"arial11n.pcx", 11, false, true},
        {"key11bna.pcx", 11, true, true}, {"key13bna.pcx", 13, true, true}, {"key16bna.pcx", 16, true, true},
        {"HTN_26.PCX", 26, true, true},   {"arial10.pcx", 10, false, false}, {"arial12.pcx", 12, false, false},
        {"arial16b.pcx", 16, true, false},
    };
    return kFonts;
}

std::vector<uint8_t> mkdata_FontGlyph(int code, int32_t cellHeight, bool bold, int32_t* width) {
    Glyph g = DrawGlyph(code, cellHeight, bold);
    *width = g.width;
    return g.pixels;
}

int mkdata_WriteFonts(const std::string& dir) { return WriteFonts(dir, true); }

int mkdata_WriteMenuFonts(const std::string& dir) { return WriteFonts(dir, false); }
