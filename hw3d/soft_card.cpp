// The software card: draws into a frame buffer in memory and shows it
// through the present routine the program lends it (the _HW3D_HOST record
// passed as the instance). It keeps the whole contract of the descriptor
// table so that the program's card path runs for real, without a 3D card.
//
// This file holds the card's record and shared state, the lanes choice,
// the flush and the library's set-up calls; the triangles are in
// soft_card_rows.cpp, the clouds in soft_card_cloud.cpp, the AVX2 rows in
// soft_card_avx2.cpp, the SSE2 lane loops in soft_card_lanes.h and the
// descriptor entries in soft_card_entries.cpp.
#include "hw3d/soft_card.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hw3d/soft_card_internal.h"

SoftCard soft_Card;

namespace soft_card_internal {
bool g_lanes = true;
bool g_wide = false;
bool g_wide512 = false;
uint64_t g_textureEpoch;

void FreeFrame(void) {
    free(g.pixels);
    g.pixels = nullptr;
    g.width = g.height = g.bytes = 0;
    g.locked = 0;
#if defined(__SSE2__)
    FreeStrips();
#endif
}
}  // namespace soft_card_internal

using namespace soft_card_internal;

SoftFill soft_TriangleFill(uint32_t colour, uint32_t flags) {
    return SoftFill{colour & 0xFFFFFFu, nullptr, flags & HW3D_FLAG_ALPHA ? 256 : -1};
}

uint32_t soft_ShadeCorner(uint32_t colour) {
    // 128 x (g / 128)^(2/3): a channel c times this over 128 is
    // (c^1.5 x g / 128)^(2/3).
    static const auto kLinear = [] {
        std::array<uint8_t, 128> t{};
        for (int32_t g = 0; g < 128; g++) t[g] = (uint8_t)std::lround(128.0 * std::pow(g / 128.0, 2.0 / 3.0));
        return t;
    }();
    const uint32_t r = colour & 0xFF, gr = colour >> 8 & 0xFF, b = colour >> 16 & 0xFF;
    if (r != gr || gr != b || r >= 128) return colour;
    const uint32_t l = kLinear[r];
    return (colour & 0xFF000000u) | l << 16 | l << 8 | l;
}

SoftFill soft_QuadFill(const void* texture, int32_t word) {
    const auto* t = static_cast<const _HW3D_TEXTURE*>(texture);
    SoftFill fill = {0xFFFFFFu, t, -1};
    if (t && (t->renderFlags & HW3D_FLAG_ALPHA)) fill.alpha = word > 0 && word < 255 ? word : 256;
    return fill;
}

int32_t soft_QuadSplit(const void* p1, const void* p2, const void* p3, const void* p4, const _HW3D_VERTEX* tri[2][3]) {
    auto* a = static_cast<const _HW3D_VERTEX*>(p1);
    auto* b = static_cast<const _HW3D_VERTEX*>(p2);
    auto* c = static_cast<const _HW3D_VERTEX*>(p3);
    auto* d = static_cast<const _HW3D_VERTEX*>(p4);
    tri[0][0] = a, tri[0][1] = b, tri[0][2] = c;
    if (!d || d == c || !c || memcmp(c, d, sizeof *c) == 0) return 1;
    tri[1][0] = a, tri[1][1] = c, tri[1][2] = d;
    return 2;
}

void soft_Clip(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    const SoftCard& c = soft_Card;
    *x1 = c.clipX1 > 0 ? c.clipX1 : 0;
    *y1 = c.clipY1 > 0 ? c.clipY1 : 0;
    *x2 = c.clipX2 < c.width ? c.clipX2 : c.width;
    *y2 = c.clipY2 < c.height ? c.clipY2 : c.height;
}

void soft_Flush(void) {
#if defined(__SSE2__)
    const int32_t n = g_strip.count;
    if (n == 0) return;
    g_strip.count = 0;
    if (g.pixels && g.bytes == 2) DrawStrip(n);
#endif
}

void soft_InitOnce(void) {
    g_textureEpoch++;
    const _HW3D_HOST* host = g.host;
    FreeFrame();
    memset(&g, 0, sizeof g);
    g.host = host;
    g.initialised = 1;
#if defined(__SSE2__)
    g_strip.count = 0;
#endif
    g.shared.frameAccess = 1;  // the frame is plain memory
    const char* lanes = getenv("KRX_SOFTCARD_LANES");
    g_lanes = !(lanes && strcmp(lanes, "0") == 0);
#if defined(KRX_WIDE_LANES)
    g_wide = g_lanes && !(lanes && strcmp(lanes, "8") == 0) && __builtin_cpu_supports("avx2");
    g_wide512 = g_wide && !(lanes && strcmp(lanes, "16") == 0) && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                __builtin_cpu_supports("avx512vl");
#endif
}

void soft_UninitOnce(void) {
    g_textureEpoch++;
#if defined(__SSE2__)
    g_strip.count = 0;
#endif
    FreeFrame();
    memset(&g, 0, sizeof g);
}
