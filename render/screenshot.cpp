// Screenshots: the screen surface written to the first free file, a PCX
// file with the palette for 8-bit screens, raw RGB bytes otherwise, and a
// "Saved" line among the debug text.
#include "render/screenshot.h"

#include <cstdio>
#include <cstring>

#include "base/app.h"
#include "base/file.h"
#include "base/life.h"
#include "base/mem.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "display/vid.h"
#include "platform/simlog.h"

ScreenshotProcess screenshot_Process;
LIFE_PROCESS_RECORD(screenshot_Process)

namespace {

// A colour mask with the position of its lowest set bit and the length of that run of ones.
struct Channel {
    uint32_t mask;
    int32_t shift, bits;
};
// Shifts the mask down to find its field, e.g. 0xF800 gives shift 11, bits 5. A zero mask keeps
// both at 0, so Component then returns 0.
Channel ChannelOf(uint32_t mask) {
    Channel c{mask, 0, 0};
    if (!mask) return c;
    while (!(mask & 1u)) mask >>= 1, c.shift++;
    while (mask & 1u) mask >>= 1, c.bits++;
    return c;
}
uint8_t Component(uint32_t pixel, const Channel& c) {
    if (!c.bits) return 0;
    const uint32_t v = (pixel & c.mask) >> c.shift;
    // Brings the field to 8 bits: a 5-bit 31 becomes 31 << 3 = 248, and a field wider than 8 bits
    // loses its low bits.
    return (uint8_t)(c.bits >= 8 ? v >> (c.bits - 8) : v << (8 - c.bits));
}

// The first "SNAP%04d.PCX" no file has yet; "SNAPXXXX.PCX" when all exist.
void PcxNameGet(char* buffer, size_t size) {
    // Tries numbers 0000 to 9999 and stops at the first name file_ExistsOnDisk reports absent.
    for (int32_t n = 0; n < 10000; n++) {
        snprintf(buffer, size, "SNAP%04d.PCX", (int)n);
        if (!file_ExistsOnDisk(buffer)) return;
    }
    snprintf(buffer, size, "SNAPXXXX.PCX");
}

// 0 when the file was written.
int32_t WriteRaw(const _DRAW_SURFACE& s, const char* name) {
    // Computed in 64 bits so width * height * 3 cannot overflow before the check. The upper limit
    // keeps the length within the int32_t that file_SaveRaw takes.
    const int64_t length = (int64_t)s.width * s.height * 3;
    if (length <= 0 || length > 0x7FFFFFFF) return -1;
    uint8_t* rgb = static_cast<uint8_t*>(mem_Alloc((uint32_t)length, 4));
    if (!rgb) return -1;
    const Channel r = ChannelOf(vid_Process.vid_State.redMask), g = ChannelOf(vid_Process.vid_State.greenMask),
                  b = ChannelOf(vid_Process.vid_State.blueMask);
    uint8_t* out = rgb;
    for (int32_t y = 0; y < s.height; y++) {
        const uint8_t* row = s.base + (size_t)y * (size_t)s.bytesPerRow;
        for (int32_t x = 0; x < s.width; x++) {
            uint32_t p = 0;
            // Copies only bytesPerPixel bytes into a zeroed word, so 2-, 3- and 4-byte pixels all
            // go through the same masks.
            memcpy(&p, row + (size_t)x * (size_t)s.bytesPerPixel, (size_t)s.bytesPerPixel);
            *out++ = Component(p, r);
            *out++ = Component(p, g);
            *out++ = Component(p, b);
        }
    }
    const int32_t written = file_SaveRaw(name, rgb, (int32_t)length);
    mem_Free(rgb);
    return written < 0 ? -1 : 0;
}

int32_t WritePcx(const _DRAW_SURFACE& s, const char* name) {
    // pcx_WriteFile is handed only the name and the pixels, so pal_Second first gets the surface's
    // size and the current palette.
    pal_Process.pal_Second.width = s.width;
    pal_Process.pal_Second.height = s.height;
    pal_Process.pal_Second.colourCount = 256;
    memcpy(pal_Process.pal_Second.palette, pal_Process.pal_Current.palette, sizeof pal_Process.pal_Second.palette);
    // Rows with no padding are written straight from the surface. Otherwise they are packed into a
    // temporary copy.
    if (s.bytesPerRow == s.width) return pcx_WriteFile(name, s.base);
    // The writer takes rows without padding.
    uint8_t* rows = static_cast<uint8_t*>(mem_Alloc((uint32_t)s.width * (uint32_t)s.height, 4));
    if (!rows) return -1;
    for (int32_t y = 0; y < s.height; y++)
        memcpy(rows + (size_t)y * (size_t)s.width, s.base + (size_t)y * (size_t)s.bytesPerRow, (size_t)s.width);
    const int32_t result = pcx_WriteFile(name, rows);
    mem_Free(rows);
    return result;
}

}  // namespace

bool render_Screenshot(void) {
    ScreenshotProcess& p = screenshot_Process;
    // True when the surface is unlocked or has no pixels. Only then does this call lock, and later
    // unlock, so a lock the caller already holds is left alone.
    const bool lockedHere = !otw_Process.otw_State.locked || !otw_Process.otw_State.screen.base;
    if (lockedHere) otw_LockSurface();
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    // A failed lock or an empty surface ends here. The surface is unlocked only if this call
    // locked it.
    if (!otw_Process.otw_State.locked || !s.base || s.width < 1 || s.height < 1) {
        if (lockedHere && otw_Process.otw_State.locked) otw_UnlockSurface();
        return false;
    }
    // A counter-based default name, which both branches below replace.
    snprintf(p.render_ScreenshotName, sizeof p.render_ScreenshotName, "SNAP%04d", (int)p.render_ScreenshotCounter);
    int32_t result;
    if (s.bytesPerPixel == 1) {
        // The first free number, as the high-colour files take it, so that
        // older pictures are never overwritten.
        PcxNameGet(p.render_ScreenshotName, sizeof p.render_ScreenshotName);
        result = WritePcx(s, p.render_ScreenshotName);
    } else {
        app_SnapshotNameGet(p.render_ScreenshotName, sizeof p.render_ScreenshotName);
        result = WriteRaw(s, p.render_ScreenshotName);
    }
    // Only a successful write sets the "Saved" line and advances the counter. A failure keeps the
    // previous line.
    if (result == 0) {
        snprintf(p.render_ScreenMessage, sizeof p.render_ScreenMessage, "Saved '%s'", p.render_ScreenshotName);
        p.render_ScreenshotCounter++;
    }
    // Paired with the lock above: a surface the caller locked stays locked.
    if (lockedHere) otw_UnlockSurface();
    return result == 0;
}
