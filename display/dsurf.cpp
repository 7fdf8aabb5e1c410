// Drawing surface descriptors and the draw context.
#include "display/dsurf.h"

#include <cmath>
#include <cstring>

#include "display/pal.h"
#include "display/pal_hicolor.h"
#include "display/rast.h"
#include "base/life.h"

// Constant-initialised, so the context, both surfaces and the sine table are all zeros until
// draw_Init runs; colour slots other than 15 stay zero until draw_SetColourSlot fills them.
constinit DsurfProcess dsurf_Process;
LIFE_PROCESS_RECORD(dsurf_Process)

void draw_Init(void) {
    // White is written by hand: unlike draw_SetColourSlot, whose 32-bit value keeps the top byte
    // 0, this value32 has every bit set.
    DrawColourSlot& white = dsurf_Process.draw_Context.slots[15];
    white.handle = 15;
    white.index = 255;
    white.value16 = 0xFFFF;
    white.value32 = 0xFFFFFFFF;
    // 0.0078125 is exactly 2^-7, so the float holds 1/128 with no rounding.
    dsurf_Process.draw_Context.inv128 = 0.0078125f;
    memset(dsurf_Process.draw_WorkBuffer, 0, sizeof dsurf_Process.draw_WorkBuffer);
    memset(&dsurf_Process.draw_WorkSurface, 0, sizeof dsurf_Process.draw_WorkSurface);
    // The work surface is described field by field rather than through draw_InitSurfaceDesc, so
    // its centre, scale and view words stay zero from the memset; only the two clip forms are set.
    dsurf_Process.draw_WorkSurface.base = dsurf_Process.draw_WorkBuffer;
    dsurf_Process.draw_WorkSurface.size = (int32_t)sizeof dsurf_Process.draw_WorkBuffer;
    dsurf_Process.draw_WorkSurface.width = DRAW_WORK_WIDTH;
    dsurf_Process.draw_WorkSurface.height = DRAW_WORK_HEIGHT;
    dsurf_Process.draw_WorkSurface.bitsPerPixel = 8;
    dsurf_Process.draw_WorkSurface.bytesPerPixel = 1;
    dsurf_Process.draw_WorkSurface.bytesPerRow = DRAW_WORK_WIDTH;
    draw_SetSurfaceClip(&dsurf_Process.draw_WorkSurface, 0, 0, DRAW_WORK_WIDTH, DRAW_WORK_HEIGHT);
    // 512 steps a turn, two turns and one entry: index + 128 (the cosine)
    // never leaves the table.
    const double step = 2.0 * M_PI / 512.0;
    // Entries 0..1024 cover two full turns, so a step up to 512 plus the 128-entry cosine offset
    // always has an entry.
    for (int i = 0; i <= 1024; i++) dsurf_Process.draw_SineTable[i] = (float)sin(i * step);
    // Exact values where the rounding of sin() would leave a trace.
    for (int i = 0; i <= 1024; i += 256) dsurf_Process.draw_SineTable[i] = 0.0f;
    // Quarter turns: entries 128 and 640 become exactly 1; the next line sets 384 and 896 to
    // exactly -1.
    for (int i = 128; i <= 1024; i += 512) dsurf_Process.draw_SineTable[i] = 1.0f;
    for (int i = 384; i <= 1024; i += 512) dsurf_Process.draw_SineTable[i] = -1.0f;
}

// Sizes are worked out in 64 bits and then narrowed, and rows get no padding. For example, width
// 640 gives centreXF 40960 (320 pixels in 1/128), xScale 512 and widthScale 131072 (2.0 in 16.16).
void draw_InitSurfaceDesc(_DRAW_SURFACE* desc, void* base, int32_t width, int32_t height, int32_t bytesPerPixel) {
    if (!desc) return;
    memset(desc, 0, sizeof *desc);
    desc->base = (uint8_t*)base;
    desc->size = (int32_t)((int64_t)width * height * bytesPerPixel);
    desc->width = width;
    desc->height = height;
    desc->bitsPerPixel = (int32_t)((int64_t)bytesPerPixel * 8);
    desc->bytesPerPixel = bytesPerPixel;
    desc->bytesPerRow = (int32_t)((int64_t)width * bytesPerPixel);
    draw_SetSurfaceClip(desc, 0, 0, width, height);
    desc->centreXF = (int32_t)((int64_t)width * 64);
    desc->centreYF = (int32_t)((int64_t)height * 64);
    desc->xScale = (int32_t)((int64_t)width * 256 / 320);
    desc->widthScale = (int32_t)((int64_t)width * 65536 / 320);
}

// The descriptor is copied whole, so later changes to *desc are not seen until it is selected
// again; a null desc leaves the current surface as it was.
void draw_SelectSurface(const _DRAW_SURFACE* desc) {
    if (desc) dsurf_Process.draw_CurrentSurface = *desc;
}

// The centre and scale words are not touched; call draw_CentreSurface afterwards when they must
// follow the new clip.
_DRAW_SURFACE* draw_SetSurfaceClip(_DRAW_SURFACE* desc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!desc) return nullptr;
    desc->clipX1 = x1;
    desc->clipY1 = y1;
    desc->clipX2 = x2;
    desc->clipY2 = y2;
    // x 128 as the 32-bit words always wrapped.
    desc->clipX1F = (int32_t)((uint32_t)x1 << 7);
    desc->clipY1F = (int32_t)((uint32_t)y1 << 7);
    desc->clipX2F = (int32_t)((uint32_t)x2 << 7);
    desc->clipY2F = (int32_t)((uint32_t)y2 << 7);
    return desc;
}

void draw_CentreSurface(_DRAW_SURFACE* desc) {
    if (!desc) return;
    // Both the difference and the halving are unsigned. A clip of 0..320 by 0..200 gives centreXF
    // 20480, centreYF 12800 and xScale 256; widthScale is left as it was.
    uint32_t w128 = ((uint32_t)desc->clipX2 << 7) - ((uint32_t)desc->clipX1 << 7);
    uint32_t h128 = ((uint32_t)desc->clipY2 << 7) - ((uint32_t)desc->clipY1 << 7);
    desc->centreXF = (int32_t)(w128 / 2);
    desc->centreYF = (int32_t)(h128 / 2);
    uint32_t w = (uint32_t)desc->clipX2 - (uint32_t)desc->clipX1;
    desc->xScale = (int32_t)(uint32_t)((uint64_t)w * 256 / 320);
}

// The pointer is stored only when slot is not null; desc is returned either way.
_DRAW_SURFACE* draw_StoreSurfacePtr(_DRAW_SURFACE** slot, _DRAW_SURFACE* desc) {
    if (slot) *slot = desc;
    return desc;
}

// The 1/128 clip words that draw_TriangleOutsideClip reads keep their old values; only the 2D
// primitives, which read the pixel words, see this change.
void draw_SetClipRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    dsurf_Process.draw_CurrentSurface.clipX1 = x1;
    dsurf_Process.draw_CurrentSurface.clipY1 = y1;
    dsurf_Process.draw_CurrentSurface.clipX2 = x2;
    dsurf_Process.draw_CurrentSurface.clipY2 = y2;
}

void draw_SetBlitSource(void* pixels, int32_t rowWidth) {
    dsurf_Process.draw_Context.blitSource = (uint8_t*)pixels;
    dsurf_Process.draw_Context.sourceRowWidth = rowWidth;
}

// The row width is in pixels; the pointer is only stored here and is used by the fills and blits
// that read the context.
void draw_SetBlitDest(void* pixels, int32_t rowWidth) {
    dsurf_Process.draw_Context.blitDest = (uint8_t*)pixels;
    dsurf_Process.draw_Context.destRowWidth = rowWidth;
}

void draw_SetBlitShadeMap(const void* map, int32_t rowWidth) {
    dsurf_Process.draw_Context.shadeMap = (const uint8_t*)map;
    dsurf_Process.draw_Context.shadeMapRowWidth = rowWidth;
}

// The handle is set to the slot number so that callers can pass it on as a colour. value16 uses
// the masks current now and is not redone by a later mask change. value32 keeps the low 8 bits of
// each channel: r 255, g 128, b 0 gives 0x00FF8000.
uint16_t draw_SetColourSlot(int32_t slot, int32_t r, int32_t g, int32_t b) {
    if (slot < 0 || slot >= DRAW_COLOUR_SLOTS) return 0;
    DrawColourSlot& s = dsurf_Process.draw_Context.slots[slot];
    s.handle = (uint8_t)slot;
    s.index = (uint8_t)pal_NearestIndex(r, g, b);
    s.value16 = pal_RgbTo16(r, g, b);
    s.value32 = ((uint32_t)r & 255) << 16 | ((uint32_t)g & 255) << 8 | ((uint32_t)b & 255);
    return s.value16;
}

uint8_t* pal_InstallShadeTable(void) {
    uint8_t* table = pal_CreateShadeTable();
    // When building fails, the table installed earlier stays in use by both readers.
    if (!table) return nullptr;
    // The fills and lines and the rasteriser's shaded spans read one table.
    dsurf_Process.draw_Context.shadeTable = table;
    // The rasteriser gets the same pointer, so shaded spans and the 2D shading read one table.
    rast_Process.poly_SpanState.shadeTable = table;
    rast_Process.poly_SpanState.shadeRows = PAL_SHADE_ROWS;
    return table;
}
