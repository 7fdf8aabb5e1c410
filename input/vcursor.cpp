// The virtual cursor: three images in one named block, the cursor state,
// tracking from the mouse, drawing on the display or primary surface, image
// selection.
#include "input/vcursor.h"

#include <cstring>
#include <vector>

#include "base/mem.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "display/vid.h"
#include "input/input_state.h"
#include "platform/window.h"
#include "input/cursor.h"
#include "input/mouse.h"
#include "base/app.h"

namespace {

// Images load at the screen's depth when it is 16 or 32 bits, else 8.
int32_t LoadMode(void) {
    // 2 bytes a pixel loads at 16, 4 at 32, and any other depth at 8.
    const int32_t bpp = otw_Process.otw_State.screen.bytesPerPixel;
    return bpp == 2 ? 16 : bpp == 4 ? 32 : 8;
}

// Every slot is nulled after its free, so a second call on the same array frees nothing twice.
void FreeImages(void* images[3]) {
    for (int32_t i = 0; i < 3; i++) {
        if (images[i]) mem_Free(images[i]);
        images[i] = nullptr;
    }
}

// The current image on a surface whose pixels are at base.
void DrawOn(uint8_t* base) {
    // With no pixels from the lock nothing is drawn, and the rendered position and drawn mark keep
    // their old values.
    if (!base) return;
    // A copy of the screen's surface with only its pixels swapped, so the blit uses the screen's
    // size and row length on either surface.
    _DRAW_SURFACE s = otw_Process.otw_State.screen;
    s.base = base;
    // Reads the loaded block's image, so it needs a loaded cursor; both callers test for one
    // first.
    vcursor_Blit(input_ClientLevel.vcursor.vcursor_X, input_ClientLevel.vcursor.vcursor_Y, input_ClientLevel.vcursor.vcursor_Data->images[input_ClientLevel.vcursor.vcursor_Image], &s);
    input_ClientLevel.vcursor.vcursor_RenderedX = input_ClientLevel.vcursor.vcursor_X;
    input_ClientLevel.vcursor.vcursor_RenderedY = input_ClientLevel.vcursor.vcursor_Y;
    input_ClientLevel.vcursor.vcursor_Drawn = 1;
}

// The system cursors named for the three images.
const char* const kSystemCursors[3] = {"CURSOR1", "CURSOR2", "CURSOR3"};

void SystemCursorsForget(void) {
    // Each of the three names is defined again with no pixels and a zero size.
    for (const char* name : kSystemCursors) plat_CursorDefine(name, nullptr, 0, 0, 0, 0);
}

// One loaded image (its load mode; an 8-bit one through the palette it was
// loaded with) as the picture of a system cursor: colour 0 is see-through,
// the hot spot the top left corner, where the cursor is drawn from.
void SystemCursorDefine(int32_t index, const void* image, int32_t mode, int32_t width, int32_t height) {
    // One ARGB word per pixel: an opaque 0xFF alpha, or the whole word 0 where the pixel is
    // see-through.
    std::vector<uint32_t> argb((size_t)width * (size_t)height);
    for (size_t i = 0; i < argb.size(); i++) {
        uint32_t rgb = 0;
        bool clear = false;
        if (mode == 8) {
            const uint8_t v = static_cast<const uint8_t*>(image)[i];
            // An 8-bit pixel is looked up in pal_Second's palette, three bytes per colour.
            const uint8_t* e = pal_Process.pal_Second.palette + 3 * v;
            clear = v == 0;
            rgb = (uint32_t)e[0] << 16 | (uint32_t)e[1] << 8 | e[2];
        } else if (mode == 16) {
            const uint16_t v = static_cast<const uint16_t*>(image)[i];
            clear = v == 0;
            const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
            // Each 5-bit field is widened to 8 by repeating its top bits: 31 gives 248 | 7 = 255,
            // 16 gives 128 | 4 = 132.
            rgb = (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
        } else {
            // Only the low 24 bits count, so black pixels are see-through.
            const uint32_t v = static_cast<const uint32_t*>(image)[i] & 0xFFFFFFu;
            clear = v == 0;
            rgb = v;
        }
        argb[i] = clear ? 0 : 0xFF000000u | rgb;
    }
    plat_CursorDefine(kSystemCursors[index], argb.data(), width, height, 0, 0);
}

}  // namespace

// Returns -1 on missing names or any failure, with the temporary images freed and the system
// cursors cleared; 0 on success. The three images must share the first one's size, and they are
// copied into one named block with a save area and the names.
int32_t vcursor_Load(const char* const names[3]) {
    if (!names || !names[0] || !names[1] || !names[2]) return -1;
    // The old cursor is freed before loading, so a failed load leaves no cursor at all.
    vcursor_Free();
    const int32_t mode = LoadMode();
    // 15-bit RGB for a 16-bit load; the image loader's masks are put back.
    const PalMaskSet masks = pal_Process.pal_Second.masks[0];
    // The loader's masks were saved just above and go back after the loop, on success or failure.
    pal_SetRgbMasks(0x7C00, 0x3E0, 0x1F);
    void* images[3] = {};
    int32_t width = 0, height = 0;
    bool ok = true;
    for (int32_t i = 0; i < 3 && ok; i++) {
        // The loader reports the loaded image's size through pal_Second's width and height, read
        // below.
        images[i] = pcx_LoadImageEx(names[i], mode);
        if (!images[i]) {
            ok = false;
        } else if (i == 0) {
            width = pal_Process.pal_Second.width;
            height = pal_Process.pal_Second.height;
        } else if (pal_Process.pal_Second.width != width || pal_Process.pal_Second.height != height) {
            ok = false;
        }
        // Each image becomes a system cursor as soon as it has been checked, so a later failure
        // must forget all three.
        if (ok) SystemCursorDefine(i, images[i], mode, width, height);
    }
    pal_Process.pal_Second.masks[0] = masks;
    // Bytes per image: 32 by 32 at 16 bits gives 32 * 32 * 2 = 2048, and the block is the header,
    // four such areas, the names and 3 bytes more.
    const int64_t bytes = (int64_t)width * height * (mode / 8);
    size_t nameBytes = 0;
    for (int32_t i = 0; i < 3; i++) nameBytes += strlen(names[i]) + 1;
    const int64_t total = (int64_t)sizeof(_VCURSOR_DATA) + 4 * bytes + (int64_t)nameBytes + 3;
    // The total must fit in the allocator's int32 size.
    if (!ok || width <= 0 || height <= 0 || total > INT32_MAX) {
        SystemCursorsForget();
        FreeImages(images);
        return -1;
    }
    auto* data = static_cast<_VCURSOR_DATA*>(mem_GlobalAllocNamed("_VCURSOR_DATA", (int32_t)total));
    if (!data) {
        SystemCursorsForget();
        FreeImages(images);
        return -1;
    }
    // The first image starts right after the header, the others follow it one image size apart.
    uint8_t* p = reinterpret_cast<uint8_t*>(data + 1);
    for (int32_t i = 0; i < 3; i++, p += bytes) {
        data->images[i] = p;
        memcpy(p, images[i], (size_t)bytes);
    }
    // The fourth image-sized area comes after the three images and starts zeroed.
    data->save = p;
    memset(p, 0, (size_t)bytes);
    // The names follow the save area, each copied with its terminating zero.
    char* name = reinterpret_cast<char*>(p + bytes);
    for (int32_t i = 0; i < 3; i++) {
        const size_t n = strlen(names[i]) + 1;
        memcpy(name, names[i], n);
        data->names[i] = name;
        name += n;
    }
    FreeImages(images);
    // The whole client-level record is cleared first, so position, counters and image all start at
    // 0.
    input_ClientLevel.vcursor = {};
    input_ClientLevel.vcursor.vcursor_Data = data;
    input_Process.vcursor.vcursor_Width = width;
    input_Process.vcursor.vcursor_Height = height;
    input_Process.vcursor.vcursor_Bytes = (int32_t)bytes;
    input_ClientLevel.vcursor.vcursor_Enabled = 1;
    // The cursor's clicks come from the mouse tracking record: it follows
    // the buttons while a cursor is loaded.
    input_Process.mouse.app_MouseTrack.tracking = 1;
    return 0;
}

void vcursor_Free(void) {
    // Tracking is switched off only when a cursor was loaded; the record and system cursors are
    // cleared either way.
    if (input_ClientLevel.vcursor.vcursor_Data) {
        mem_GlobalFreeNamed(input_ClientLevel.vcursor.vcursor_Data);
        input_Process.mouse.app_MouseTrack.tracking = 0;
    }
    input_ClientLevel.vcursor = {};
    SystemCursorsForget();
}

int32_t vcursor_ImageSet(int32_t image) {
    // Without a cursor nothing changes and 0 is returned.
    if (!input_ClientLevel.vcursor.vcursor_Data) return 0;
    // Clamped to 0..2; in a window the system cursor for that image is selected too.
    input_ClientLevel.vcursor.vcursor_Image = image < 0 ? 0 : image > 2 ? 2 : image;
    if (vid_Process.vid_State.windowed) {
        app_CursorLoadSet(kSystemCursors[input_ClientLevel.vcursor.vcursor_Image]);
    }
    return input_ClientLevel.vcursor.vcursor_Image;
}

int32_t vcursor_Track(void) {
    // Messages are pumped first so the mouse state holds the newest position before it is scaled.
    otw_ClipCursor();
    app_PumpMessages();
    int32_t x = (int32_t)((float)input_Process.mouse.app_MouseState.x * otw_Process.otw_MouseScaleX);
    int32_t y = (int32_t)((float)input_Process.mouse.app_MouseState.y * otw_Process.otw_MouseScaleY);
    // Kept at least 1 from the top left and at most w - width - 2 on the right: at width 640 with
    // a 32-wide cursor, any x from 607 becomes 606, and likewise for y.
    if (x < 1) x = 1;
    if (y < 1) y = 1;
    const int32_t w = otw_Process.otw_State.screen.width, h = otw_Process.otw_State.screen.height;
    if (x >= w - input_Process.vcursor.vcursor_Width - 1) x = w - input_Process.vcursor.vcursor_Width - 2;
    if (y >= h - input_Process.vcursor.vcursor_Height - 1) y = h - input_Process.vcursor.vcursor_Height - 2;
    input_ClientLevel.vcursor.vcursor_X = x;
    input_ClientLevel.vcursor.vcursor_Y = y;
    input_ClientLevel.vcursor.vcursor_Moved = 0;
    // Compared with where the cursor was last drawn, not where it was last tracked.
    if (x == input_ClientLevel.vcursor.vcursor_RenderedX && y == input_ClientLevel.vcursor.vcursor_RenderedY) {
        // A counter at 0 or below stays there until the cursor moves.
        if (input_ClientLevel.vcursor.vcursor_Counter <= 0) return input_ClientLevel.vcursor.vcursor_Counter;
        input_ClientLevel.vcursor.vcursor_Counter++;
    } else {
        input_ClientLevel.vcursor.vcursor_Moved = 1;
        // A move sets the counter to 2; each still frame then adds 1 until it passes 150 and drops
        // to 0.
        input_ClientLevel.vcursor.vcursor_Counter = 2;
    }
    if (input_ClientLevel.vcursor.vcursor_Counter > 150) input_ClientLevel.vcursor.vcursor_Counter = 0;
    return input_ClientLevel.vcursor.vcursor_Counter;
}

void vcursor_Draw(void) {
    if (!input_ClientLevel.vcursor.vcursor_Data) return;
    // Unlocked only when this call did the locking; a surface that was locked before stays locked.
    const bool wasLocked = otw_Process.otw_State.locked != 0;
    uint8_t* base = otw_LockSurface();
    DrawOn(base);
    if (base && !wasLocked) otw_UnlockSurface();
}

void vcursor_DrawPrimary(void) {
    if (!input_ClientLevel.vcursor.vcursor_Data) return;
    uint8_t* base = vid_LockPrimary();
    if (!base) return;
    DrawOn(base);
    vid_UnlockPrimary();
}

void vcursor_Blit(int32_t x, int32_t y, const uint8_t* pixels, const _DRAW_SURFACE* surface) {
    if (!pixels || !surface || !surface->base || !input_ClientLevel.vcursor.vcursor_Data) return;
    int32_t rowWidth = 0, depth = 0;
    // Only 2- and 4-byte surfaces are drawn. On a 2-byte one the depth follows the load mode, 15
    // for 16-bit images, otherwise 8.
    if (surface->bytesPerPixel == 2) {
        rowWidth = surface->bytesPerRow / 2;
        depth = LoadMode() == 16 ? 15 : 8;
    } else if (surface->bytesPerPixel == 4) {
        rowWidth = surface->bytesPerRow / 4;
        depth = 32;
    } else {
        return;
    }
    // The draw context and current surface are saved here and put back at the end, so the caller's
    // drawing state is unchanged.
    const DrawContext context = dsurf_Process.draw_Context;
    const _DRAW_SURFACE current = dsurf_Process.draw_CurrentSurface;
    draw_SelectSurface(surface);
    dsurf_Process.draw_Context.blitSource = const_cast<uint8_t*>(pixels);
    dsurf_Process.draw_Context.sourceRowWidth = input_Process.vcursor.vcursor_Width;
    draw_SetBlitSourceRows(input_Process.vcursor.vcursor_Height);
    dsurf_Process.draw_Context.blitDest = surface->base;
    dsurf_Process.draw_Context.destRowWidth = rowWidth;
    draw_BlitRect(x, y, input_Process.vcursor.vcursor_Width, input_Process.vcursor.vcursor_Height, 0, 0, depth, 1);
    // Reset to 0 after the blit, before the saved context is put back.
    draw_SetBlitSourceRows(0);
    dsurf_Process.draw_CurrentSurface = current;
    dsurf_Process.draw_Context = context;
}
