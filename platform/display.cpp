// The common part of the display service: mode bookkeeping, the palette and
// the conversion of every presented frame to 32-bit pixels, which the
// backends then show (sdl) or keep and dump (headless).
#include "platform/display.h"

#include <bit>
#include <cstring>
#include <vector>

#include "platform/display_backend.h"
#include "platform/memory.h"
#include "platform/sdl_module.h"

namespace {

struct DisplayCommon {
    PlatDisplayMode mode{};
    uint8_t palette[256 * 3]{};
    uint32_t frames = 0;
    // The converted frame; every pixel of it is written at each present, so
    // it is never cleared. It stays until a larger one is needed, and the
    // backends may keep pointing at it until the next present.
    uint32_t* frame = nullptr;
    size_t frameRoom = 0;
    // Lookup of a 16-bit pixel (or a 15-bit one) to 0x00RRGGBB for the
    // format it was built for.
    std::vector<uint32_t> lut16;
    PlatPixelFormat lutFormat{};
    // Headless, a frame that is neither dumped nor looked at costs only a
    // copy: its pixels as presented (rows packed), with the format and the
    // palette of that moment, are converted when a look asks for them.
    std::vector<uint8_t> raw;
    PlatPixelFormat rawFormat{};
    uint8_t rawPalette[256 * 3]{};
    int32_t rawWidth = 0, rawHeight = 0, rawBytes = 0;
    bool rawPending = false;
    // A frame presented as kept: its pixels stay the caller's, read in
    // place, until the caller says they change (then copied into raw).
    const uint8_t* kept = nullptr;
    int32_t keptPitch = 0;
};

DisplayCommon g;

const PlatDisplayBackend* Backend(void) {
    const PlatSdlModule* sdl = plat_SdlModule();
    if (sdl && !plat_IsHeadless()) return sdl->display;
    return &plat_HeadlessDisplay;
}

int Shift(uint32_t mask) {
    if (!mask) return 0;
    int s = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        s++;
    }
    return s;
}

// One channel of pixel p, scaled to 0..255.
uint32_t Channel(uint32_t p, uint32_t mask) {
    if (!mask) return 0;
    uint32_t max = mask >> Shift(mask);
    return (uint32_t)(((uint64_t)((p & mask) >> Shift(mask)) * 255u + max / 2) / max);
}

uint32_t ToRgb(uint32_t p, const PlatPixelFormat& f) {
    return Channel(p, f.redMask) << 16 | Channel(p, f.greenMask) << 8 | Channel(p, f.blueMask);
}

void BuildLut16(const PlatPixelFormat& f) {
    if (!g.lut16.empty() && g.lutFormat.redMask == f.redMask && g.lutFormat.greenMask == f.greenMask &&
        g.lutFormat.blueMask == f.blueMask)
        return;
    g.lut16.resize(65536);
    for (uint32_t p = 0; p < 65536; p++) g.lut16[p] = ToRgb(p, f);
    g.lutFormat = f;
}

PlatPixelFormat FormatOf(int32_t bits) {
    switch (bits) {
    case 15: return PlatPixelFormat{15, 0x7C00, 0x03E0, 0x001F, 0};
    case 16: return PlatPixelFormat{16, 0xF800, 0x07E0, 0x001F, 0};
    case 24: return PlatPixelFormat{24, 0xFF0000, 0x00FF00, 0x0000FF, 0};
    case 32: return PlatPixelFormat{32, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF000000};
    default: return PlatPixelFormat{8, 0, 0, 0, 0};
    }
}

// Converts a frame to 0x00RRGGBB pixels in the display's frame, which is
// large enough for it.
void Convert(const void* pixels, int32_t width, int32_t height, int32_t pitch, int32_t bytes,
             const PlatPixelFormat& f, const uint8_t* palette) {
    const uint8_t* src = (const uint8_t*)pixels;
    uint32_t* out = g.frame;
    if (bytes == 2) BuildLut16(f);
    bool plain32 = f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF;
    for (int32_t y = 0; y < height; y++, src += pitch, out += width) {
        switch (bytes) {
        case 1:
            for (int32_t x = 0; x < width; x++) {
                const uint8_t* e = &palette[src[x] * 3];
                out[x] = (uint32_t)e[0] << 16 | (uint32_t)e[1] << 8 | e[2];
            }
            break;
        case 2:
            for (int32_t x = 0; x < width; x++) out[x] = g.lut16[(uint32_t)src[2 * x] | (uint32_t)src[2 * x + 1] << 8];
            break;
        case 3: {
            // Packed pixels, blue byte first: read four bytes at a time and
            // keep the low three (0x00RRGGBB as they lie), but for the row's
            // last pixel, whose fourth byte may lie past the buffer.
            static_assert(std::endian::native == std::endian::little);
            const int32_t whole = width - 1;
            for (int32_t x = 0; x < whole; x++) {
                uint32_t p;
                memcpy(&p, src + 3 * x, 4);
                out[x] = p & 0xFFFFFFu;
            }
            const uint8_t* last = src + 3 * whole;
            out[whole] = (uint32_t)last[2] << 16 | (uint32_t)last[1] << 8 | last[0];
            break;
        }
        default:
            for (int32_t x = 0; x < width; x++) {
                uint32_t p;
                memcpy(&p, src + 4 * x, 4);
                out[x] = plain32 ? (p & 0xFFFFFF) : ToRgb(p, f);
            }
            break;
        }
    }
}

}  // namespace

int plat_DisplaySetMode(PlatHwnd window, int32_t width, int32_t height, int32_t bits, int32_t fullScreen,
                        PlatPixelFormat* format) {
    plat_DisplayKeptChanging();
    if (width < 1 || height < 1 || width > 16384 || height > 16384) return -1;
    if (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32) return -1;
    if (Backend()->setMode(window, width, height, bits, fullScreen ? 1 : 0) != 0) return -1;
    g.mode.set = 1;
    g.mode.width = width;
    g.mode.height = height;
    g.mode.fullScreen = fullScreen ? 1 : 0;
    g.mode.format = FormatOf(bits);
    if (format) *format = g.mode.format;
    return 0;
}

void plat_DisplaySetPalette(int32_t first, int32_t count, const uint8_t* rgb) {
    if (!rgb) return;
    for (int32_t i = 0; i < count; i++) {
        int64_t e = (int64_t)first + i;
        if (e < 0 || e > 255) continue;
        memcpy(&g.palette[e * 3], rgb + (size_t)i * 3, 3);
    }
}

namespace {

// The pending frame's rows packed into raw.
void KeepRaw(const uint8_t* src, int32_t pitch) {
    const size_t row = (size_t)g.rawWidth * (size_t)g.rawBytes;
    g.raw.resize(row * (size_t)g.rawHeight);
    for (int32_t y = 0; y < g.rawHeight; y++) memcpy(g.raw.data() + row * (size_t)y, src + (size_t)pitch * (size_t)y, row);
}

int Present(const void* pixels, int32_t width, int32_t height, int32_t pitch, const PlatPixelFormat* format,
            bool kept) {
    if (!g.mode.set || !pixels || !format || width < 1 || height < 1 || width > 16384 || height > 16384) return -1;
    int32_t bytes;
    switch (format->bits) {
    case 8: bytes = 1; break;
    case 15:
    case 16: bytes = 2; break;
    case 24: bytes = 3; break;
    case 32: bytes = 4; break;
    default: return -1;
    }
    if (pitch < width * bytes) return -1;
    const size_t count = (size_t)width * (size_t)height;
    if (count > g.frameRoom) {
        auto* frame = static_cast<uint32_t*>(plat_ZeroAlloc(count * sizeof(uint32_t)));
        if (!frame) return -1;
        plat_ZeroFree(g.frame, g.frameRoom * sizeof(uint32_t));
        g.frame = frame;
        g.frameRoom = count;
    }
    const bool headless = Backend() == &plat_HeadlessDisplay;
    g.kept = nullptr;
    if (headless && !plat_HeadlessDisplayWillDump(g.frames)) {
        g.rawFormat = *format;
        memcpy(g.rawPalette, g.palette, sizeof g.palette);
        g.rawWidth = width;
        g.rawHeight = height;
        g.rawBytes = bytes;
        g.rawPending = true;
        if (kept) {
            g.kept = (const uint8_t*)pixels;
            g.keptPitch = pitch;
        } else {
            KeepRaw((const uint8_t*)pixels, pitch);
        }
    } else {
        g.rawPending = false;
        Convert(pixels, width, height, pitch, bytes, *format, g.palette);
    }
    Backend()->present(g.frame, width, height, g.frames);
    g.frames++;
    return 0;
}

}  // namespace

int plat_DisplayPresent(const void* pixels, int32_t width, int32_t height, int32_t pitch,
                        const PlatPixelFormat* format) {
    return Present(pixels, width, height, pitch, format, false);
}

int plat_DisplayPresentKept(const void* pixels, int32_t width, int32_t height, int32_t pitch,
                            const PlatPixelFormat* format) {
    return Present(pixels, width, height, pitch, format, true);
}

void plat_DisplayKeptChanging(void) {
    if (!g.kept) return;
    if (g.rawPending) KeepRaw(g.kept, g.keptPitch);
    g.kept = nullptr;
}

void plat_DisplayWaitVerticalBlank(void) { Backend()->waitVerticalBlank(); }

void plat_DisplayRestoreDesktop(void) {
    plat_DisplayKeptChanging();
    Backend()->restoreDesktop();
    g.mode = PlatDisplayMode{};
}

void plat_DisplayGetMode(PlatDisplayMode* mode) {
    if (mode) *mode = g.mode;
}

uint32_t plat_DisplayFrameCount(void) { return g.frames; }

void plat_DisplayConvertPending(void) {
    if (!g.rawPending) return;
    g.rawPending = false;
    if (g.kept) {
        Convert(g.kept, g.rawWidth, g.rawHeight, g.keptPitch, g.rawBytes, g.rawFormat, g.rawPalette);
        g.kept = nullptr;
        return;
    }
    Convert(g.raw.data(), g.rawWidth, g.rawHeight, g.rawWidth * g.rawBytes, g.rawBytes, g.rawFormat, g.rawPalette);
}

namespace {
int g_glWindow = 1;
}  // namespace

void plat_DisplayGlWindow(int want) { g_glWindow = want ? 1 : 0; }
int plat_DisplayGlWindowWanted(void) { return g_glWindow; }

void* plat_DisplayGlCreate(void) {
    const PlatDisplayBackend* b = Backend();
    return b->glCreate && g.mode.set ? b->glCreate() : nullptr;
}

void* plat_DisplayGlProc(const char* name) {
    const PlatDisplayBackend* b = Backend();
    return b->glProc && name ? b->glProc(name) : nullptr;
}

int plat_DisplayGlPlace(int32_t width, int32_t height, int32_t place[6]) {
    const PlatDisplayBackend* b = Backend();
    if (!b->glPlace || !place || width < 1 || height < 1) return -1;
    return b->glPlace(width, height, place);
}

void plat_DisplayGlSwap(void) {
    const PlatDisplayBackend* b = Backend();
    if (b->glSwap) {
        b->glSwap();
        g.frames++;
    }
}

void plat_DisplayGlDestroy(void* context) {
    const PlatDisplayBackend* b = Backend();
    if (b->glDestroy && context) b->glDestroy(context);
}
