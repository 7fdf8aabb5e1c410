// The software card's descriptor entries: the modes and controls, the
// state the program sets, and the primitives (triangles, quads, lines,
// shaded rectangles, particles) handed to the triangle and cloud code,
// each but the quad entry drawing the held clouds first; and the table
// soft_GetDescriptor fills with them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hw3d/soft_card_internal.h"

namespace soft_card_internal {
namespace {

// The card's devices, chosen by control code 32 + n: each takes modes up to
// its size.
struct Device {
    const char* name;
    int32_t maxWidth, maxHeight;
};
constexpr Device kDevices[] = {
    {"Up to 1024x768", 1024, 768},
    {"Up to 800x600", 800, 600},
    {"Up to 640x480", 640, 480},
};
constexpr int32_t kDeviceCount = (int32_t)(sizeof kDevices / sizeof kDevices[0]);

struct Size {
    int32_t width, height;
};
constexpr Size kModes[] = {{640, 480}, {800, 600}, {1024, 768}};

// Passes that need the frame buffer locked: the same as the software path,
// since every pixel of ours is in memory.
constexpr intptr_t kLockMask = 0x10F;

bool Listed(int32_t width, int32_t height) {
    for (const Size& s : kModes)
        if (s.width == width && s.height == height) return true;
    return false;
}

bool Fits(int32_t width, int32_t height) {
    const Device& d = kDevices[g.device];
    return width >= 1 && height >= 1 && width <= d.maxWidth && height <= d.maxHeight;
}

uint32_t Pack(int32_t r, int32_t gr, int32_t b) {
    if (g.bytes == 4) return (uint32_t)r << 16 | (uint32_t)gr << 8 | (uint32_t)b;
    return (uint32_t)(r >> 3) << 11 | (uint32_t)(gr >> 2) << 5 | (uint32_t)(b >> 3);
}

uint8_t* At(int32_t x, int32_t y) { return g.pixels + ((size_t)y * (size_t)g.width + (size_t)x) * (size_t)g.bytes; }

void Put(int32_t x, int32_t y, uint32_t pixel) {
    uint8_t* p = At(x, y);
    if (g.bytes == 4) {
        memcpy(p, &pixel, 4);
    } else {
        uint16_t v = (uint16_t)pixel;
        memcpy(p, &v, 2);
    }
}

int32_t ClampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// ---- Descriptor entries ----------------------------------------------------

int32_t Enable(void) {
    if (!g.initialised) return -1;
    g.enabled = 1;
    return 0;
}

int32_t ModeTest(int32_t width, int32_t height, int32_t bits, int32_t) {
    return bits == 16 && Listed(width, height) && Fits(width, height) ? 0 : 1;
}

int32_t SetMode(int32_t width, int32_t height, int32_t bits, int32_t exact) {
    if (!g.enabled || !Fits(width, height)) return -1;
    if (exact && (bits != 16 || !Listed(width, height))) return -1;
    int32_t bytes = bits == 32 ? 4 : 2;
    size_t size = (size_t)width * (size_t)height * (size_t)bytes;
    auto* pixels = static_cast<uint8_t*>(calloc(size, 1));
    if (!pixels) return -1;
    FreeFrame();
    g.pixels = pixels;
    g.width = width, g.height = height, g.bytes = bytes;
    g.clipX1 = g.clipY1 = 0;
    g.clipX2 = g.screenW = width;
    g.clipY2 = g.screenH = height;
    return 0;
}

void Disable(void) {
    g.enabled = 0;
    FreeFrame();
}

intptr_t Control(int32_t code) {
    switch (code) {
    case HW3D_CTL_RESET: g.frames = g.triangles = g.lines = g.records = 0; return 0;
    case HW3D_CTL_LOCK_MASK: return kLockMask;
    case HW3D_CTL_DESCRIPTION: return (intptr_t) "KRX software card: draws in system memory";
    case HW3D_CTL_ACTIVATED: g.activated = 1; return 0;
    case HW3D_CTL_DEACTIVATED: g.activated = 0; return 0;
    case HW3D_CTL_NO_CURSOR_CLIP: return 0;
    case HW3D_CTL_RED_MASK: return g.bytes == 4 ? 0xFF0000 : 0xF800;
    case HW3D_CTL_GREEN_MASK: return g.bytes == 4 ? 0x00FF00 : 0x07E0;
    case HW3D_CTL_BLUE_MASK: return g.bytes == 4 ? 0x0000FF : 0x001F;
    case HW3D_CTL_TEXT2: return (intptr_t) "16-bit frame buffer";
    case HW3D_CTL_VERSION: return 16;
    case HW3D_CTL_MODE_COUNT: return kDeviceCount;
    default: break;
    }
    if (code >= HW3D_CTL_MODE_NAME && code < HW3D_CTL_MODE_NAME + kDeviceCount)
        return (intptr_t)kDevices[code - HW3D_CTL_MODE_NAME].name;
    if (code >= HW3D_CTL_MODE_SELECT && code < HW3D_CTL_MODE_SELECT + kDeviceCount) {
        g.device = code - HW3D_CTL_MODE_SELECT;
        return 0;
    }
    return 0;
}

void SelectPalette(int32_t palette) { g.palette = palette; }

void SetColour(int32_t r, int32_t gr, int32_t b) {
    g.colour[0] = (uint8_t)ClampByte(r), g.colour[1] = (uint8_t)ClampByte(gr), g.colour[2] = (uint8_t)ClampByte(b);
}

void SetValue(int32_t value) { g.value = value; }

void ViewWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    g.clipX1 = x1, g.clipY1 = y1, g.clipX2 = x2, g.clipY2 = y2;
}

void ScreenRect(int32_t, int32_t, int32_t x2, int32_t y2) { g.screenW = x2, g.screenH = y2; }

// Images are read through the state's palette when drawn; nothing is kept.
void UploadImage(void*, const void*, int32_t, int32_t) {}
void PrepareImage(void*) {}
void AfterSwap(void) {}

void Clear(void) {
    if (!g.pixels) return;
    // The first row pixel by pixel, the others copied from it.
    const uint32_t pixel = Pack(g.registers[3][0], g.registers[3][1], g.registers[3][2]);
    for (int32_t x = 0; x < g.width; x++) Put(x, 0, pixel);
    const size_t pitch = (size_t)g.width * (size_t)g.bytes;
    for (int32_t y = 1; y < g.height; y++) memcpy(g.pixels + pitch * (size_t)y, g.pixels, pitch);
}

void Swap(void) {
    if (!g.pixels) return;
    g.frames++;
    g_textureEpoch++;
    if (g.host && g.host->present) g.host->present(g.pixels, g.width, g.height, g.width * g.bytes, g.bytes * 8);
}

void SetState(int32_t code) { g.stateCode = code; }

// Corners whose light level is to be taken in linear light are replaced by
// copies in `room` (soft_ShadeCorner).
void ShadeCorners(const _HW3D_VERTEX** v, int32_t n, _HW3D_VERTEX* room) {
    for (int32_t i = 0; i < n; i++) {
        if (!v[i]) continue;
        const uint32_t colour = soft_ShadeCorner(v[i]->colour);
        if (colour == v[i]->colour) continue;
        room[i] = *v[i];
        room[i].colour = colour;
        v[i] = &room[i];
    }
}

// The colour comes as 0x??BBGGRR; with the alpha flag the corners' alpha
// blends the triangle over the frame.
void Triangle(const void* p1, const void* p2, const void* p3, uint32_t colour, uint32_t flags, int32_t) {
    g.triangles++;
    if (!g.pixels) return;
    const Fill fill = soft_TriangleFill(colour, flags);
    const _HW3D_VERTEX* v[3] = {static_cast<const _HW3D_VERTEX*>(p1), static_cast<const _HW3D_VERTEX*>(p2),
                                static_cast<const _HW3D_VERTEX*>(p3)};
    _HW3D_VERTEX shaded[3];
    if (fill.alpha < 0) ShadeCorners(v, 3, shaded);
    FillTriangle(v[0], v[1], v[2], fill);
}

// A textured quad (a triangle when its last two corners are the same). A
// texture with the alpha flag blends by `word` when it is 1..255, else by
// the corners' alpha; without a texture the quad is white.
void Quad(const void* p1, const void* p2, const void* p3, const void* p4, const void* texture, int32_t word) {
    g.triangles += 2;
    if (!g.pixels) return;
    const Fill fill = soft_QuadFill(texture, word);
    const _HW3D_VERTEX* tri[2][3];
    const int32_t n = soft_QuadSplit(p1, p2, p3, p4, tri);
#if defined(__SSE2__)
    // Clouds are held to be drawn with the quads that follow them.
    if (n == 2 && CloudQuadFill(tri[0][0], tri[0][1], tri[0][2], tri[1][2], fill)) {
        StripAdd(tri[0][0], tri[0][1], tri[0][2], tri[1][2], fill);
        return;
    }
#endif
    soft_Flush();
    // The corners' light levels, taken in linear light (shared by both
    // triangles: corners 1 and 3 are in each).
    _HW3D_VERTEX shaded[4];
    if (fill.alpha < 0) {
        const _HW3D_VERTEX* v[4] = {tri[0][0], tri[0][1], tri[0][2], n == 2 ? tri[1][2] : tri[0][2]};
        ShadeCorners(v, 4, shaded);
        tri[0][0] = tri[1][0] = v[0], tri[0][1] = v[1], tri[0][2] = tri[1][1] = v[2], tri[1][2] = v[3];
    }
    if (n == 2) {
        // Wholly outside the clip, neither triangle draws a pixel (kept to
        // the range of Place or not, a corner is on the same side of it).
        const _HW3D_VERTEX *a = tri[0][0], *b = tri[0][1], *c = tri[0][2], *d = tri[1][2];
        int32_t x1, y1, x2, y2;
        Clip(&x1, &y1, &x2, &y2);
        if ((std::max(std::max(a->x, b->x), std::max(c->x, d->x)) >> 7) < x1 ||
            (std::min(std::min(a->x, b->x), std::min(c->x, d->x)) >> 7) >= x2 ||
            (std::max(std::max(a->y, b->y), std::max(c->y, d->y)) >> 7) < y1 ||
            (std::min(std::min(a->y, b->y), std::min(c->y, d->y)) >> 7) >= y2)
            return;
    }
    for (int32_t i = 0; i < n; i++) FillTriangle(tri[i][0], tri[i][1], tri[i][2], fill);
}

// The colour comes as 0x00BBGGRR.
void Line(const void* v1, const void* v2, uint32_t colour, int32_t, int32_t) {
    g.lines++;
    auto* a = static_cast<const _HW3D_VERTEX*>(v1);
    auto* b = static_cast<const _HW3D_VERTEX*>(v2);
    if (!g.pixels || !a || !b) return;
    uint32_t pixel = Pack((int32_t)(colour & 0xFF), (int32_t)(colour >> 8 & 0xFF), (int32_t)(colour >> 16 & 0xFF));
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
    if (x1 >= x2 || y1 >= y2) return;
    // Cut the line to the clip first (in pixels), so far ends cost nothing.
    double ax = a->x / 128.0, ay = a->y / 128.0, bx = b->x / 128.0, by = b->y / 128.0;
    double t0 = 0, t1 = 1, dxf = bx - ax, dyf = by - ay;
    const double p[4] = {-dxf, dxf, -dyf, dyf};
    const double q[4] = {ax - x1, (x2 - 1) - ax, ay - y1, (y2 - 1) - ay};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return;
            if (t > t0) t0 = t;
        } else {
            if (t < t0) return;
            if (t < t1) t1 = t;
        }
    }
    int32_t x = (int32_t)(ax + t0 * dxf), y = (int32_t)(ay + t0 * dyf);
    int32_t ex = (int32_t)(ax + t1 * dxf), ey = (int32_t)(ay + t1 * dyf);
    int32_t dx = ex > x ? ex - x : x - ex, dy = ey > y ? y - ey : ey - y;
    int32_t sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1, err = dx + dy;
    for (;;) {
        if (x >= x1 && x < x2 && y >= y1 && y < y2) Put(x, y, pixel);
        if (x == ex && y == ey) break;
        int32_t e2 = 2 * err;
        if (e2 >= dy) err += dy, x += sx;
        if (e2 <= dx) err += dx, y += sy;
    }
}

void ShadedRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t level) {
    if (!g.pixels) return;
    if (level < 0) level = 0;
    if (level > 16) level = 16;
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > g.width) x2 = g.width;
    if (y2 > g.height) y2 = g.height;
    const uint32_t keep = (uint32_t)(16 - level);
    // Row by row with the pixel size fixed, so that the loops run several
    // pixels at a time.
    for (int32_t y = y1; y < y2; y++) {
        uint8_t* row = At(0, y);
        if (g.bytes == 4) {
            for (int32_t x = x1; x < x2; x++) {
                uint32_t p;
                memcpy(&p, row + (size_t)x * 4, 4);
                p = ((p >> 16 & 0xFF) * keep / 16) << 16 | ((p >> 8 & 0xFF) * keep / 16) << 8 | (p & 0xFF) * keep / 16;
                memcpy(row + (size_t)x * 4, &p, 4);
            }
        } else {
            for (int32_t x = x1; x < x2; x++) {
                uint16_t p;
                memcpy(&p, row + (size_t)x * 2, 2);
                const uint32_t r = ((uint32_t)(p >> 11) << 3) * keep / 16, gr = ((uint32_t)(p >> 5 & 0x3F) << 2) * keep / 16,
                               b = ((uint32_t)(p & 0x1F) << 3) * keep / 16;
                p = (uint16_t)((r >> 3) << 11 | (gr >> 2) << 5 | (b >> 3));
                memcpy(row + (size_t)x * 2, &p, 2);
            }
        }
    }
}

uint8_t* Lock(int32_t* pitch) {
    if (!g.enabled || !g.pixels) return nullptr;
    if (pitch) *pitch = g.width * g.bytes;
    g.locked = 1;
    return g.pixels;
}

void Unlock(void) { g.locked = 0; }

void ReadCounters(void* a, void* b, void* c) {
    if (a) memcpy(a, &g.frames, sizeof(int32_t));
    if (b) memcpy(b, &g.triangles, sizeof(int32_t));
    if (c) memcpy(c, &g.lines, sizeof(int32_t));
}

void ColourRegister(int32_t reg, int32_t r, int32_t gr, int32_t b) {
    if (reg < 0 || reg > 4) return;
    g.registers[reg][0] = (uint8_t)ClampByte(r);
    g.registers[reg][1] = (uint8_t)ClampByte(gr);
    g.registers[reg][2] = (uint8_t)ClampByte(b);
}

int32_t Option(int32_t option, int32_t value) {
    if (option == HW3D_OPTION_PIXEL32) {
        g.pixel32 = value;
        return 1;
    }
    if (option == HW3D_OPTION_LEVEL) {
        g.level = value;
        return 1;
    }
    return 0;
}

// A puff's blend of the frame's level d toward s by w (1..255): rounded to
// the frame's steps (Step levels) up or down by the noise's low bits.
template <int32_t Step>
[[gnu::always_inline]] inline int32_t PuffBlend(int32_t d, int32_t s, int32_t w, uint32_t noise) {
    const int32_t v = d * 256 + (s - d) * w * 256 / 255;  // 1/256 levels
    constexpr int32_t unit = Step * 256;
    return std::clamp((v + (int32_t)(noise % (uint32_t)unit)) / unit * Step, 0, 255);
}

PuffShape g_puff;

// A puff's weight at a squared distance n from its centre: its alpha a at
// the centre, falling evenly to nothing at its radius r, rounded. It never
// grows with n (each step of it, rounded once, keeps the order).
[[gnu::always_inline]] inline int32_t PuffWeight(int32_t a, int32_t r, int32_t n) {
    const double d = std::sqrt((double)n) / r;
    return (int32_t)(a * (1.0 - d) + 0.5);
}

#if defined(KRX_WIDE_LANES)
// The puff's rings: for each weight w from 1 to its alpha the largest
// squared distance below r^2 whose weight is at least w (the centre's is
// a), found from an estimate by stepping with PuffWeight itself, so that a
// pixel's weight is the number of rings it lies within; the eight past the
// last are -1.
void PuffRings(PuffShape& k) {
    const int32_t r = k.r, a = k.a, last = r * r - 1;
    for (int32_t w = 1; w <= a; w++) {
        const double reach = (double)r * (a + 0.5 - w) / a;
        int32_t n = (int32_t)std::min(reach * reach, (double)last);
        while (n > 0 && PuffWeight(a, r, n) < w) n--;
        while (n < last && PuffWeight(a, r, n + 1) >= w) n++;
        k.ring[w] = n;
    }
    for (int32_t w = a + 1; w <= a + 8; w++) k.ring[w] = -1;  // eight at a time
}
#endif

// Particle i, a soft round puff (see RecordList), on a frame of Bytes bytes
// a pixel within the clip x1, y1, x2, y2. Only the pixels near enough its
// centre to take a weight are visited: inside its radius, and for a faint
// puff inside the smaller circle where its weight comes to 1.
template <int32_t Bytes>
void Puff(const _HW3D_PARTICLE& p, int32_t i, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    constexpr int32_t redStep = Bytes == 4 ? 1 : 8, greenStep = Bytes == 4 ? 1 : 4;
    PuffShape& k = g_puff;
    const int32_t cx = p.screenX >> 7, cy = p.screenY >> 7, r = std::min(p.radius, 256);
    const int32_t a = p.alpha;
    k.cx = cx, k.cy = cy, k.r = r, k.a = a, k.left = x1, k.right = x2;
    k.colour[0] = (int32_t)(p.colour & 0xFF), k.colour[1] = (int32_t)(p.colour >> 8 & 0xFF), k.colour[2] = (int32_t)(p.colour >> 16 & 0xFF);
    k.noise = (uint32_t)i * 0xC2B2AE3Du;
#if defined(KRX_WIDE_LANES)
    if (Bytes == 2 && g_wide) {
        // The rows within ring 1 (the square root in doubles of a whole
        // number below 2^52 has the exact root's whole part).
        PuffRings(k);
        const int32_t reach = (int32_t)std::sqrt((double)k.ring[1]);
        k.top = std::max(cy - reach, y1), k.rows = std::max(0, std::min(cy + reach + 1, y2) - k.top);
        PuffRows16(k);
        return;
    }
#endif
    // The squared distances a pixel can take a weight of 1 or more at:
    // below r^2, and at most (r (a - 1/2) / a)^2, where a (1 - d / r) + 1/2
    // reaches 1, with a hundredth of a pixel to spare (the doubles' error is
    // far below it).
    const double reach = (double)r * (a - 0.5) / a + 0.01;
    const int32_t most = std::min(r * r - 1, (int32_t)(reach * reach));
    k.top = std::max(cy - r, y1), k.rows = std::max(0, std::min(cy + r, y2) - k.top);
    for (int32_t row = 0; row < k.rows; row++) {
        const int32_t dy = k.top + row - cy, rest = most - dy * dy;
        int32_t* const span = k.span[row];
        if (rest < 0) {
            span[0] = span[1] = 0;
            continue;
        }
        // The widest |x - cx| with (x - cx)^2 at most rest.
        int32_t m = (int32_t)std::sqrt((double)rest);
        while (m > 0 && m * m > rest) m--;
        while ((m + 1) * (m + 1) <= rest) m++;
        span[0] = std::max({cx - m, cx - r, x1}), span[1] = std::min({cx + m + 1, cx + r, x2});
    }
    const int32_t sr = k.colour[0], sg = k.colour[1], sb = k.colour[2];
    for (int32_t row = 0; row < k.rows; row++) {
        const int32_t y = k.top + row, dy = y - cy;
        uint8_t* const line = g.pixels + (size_t)y * (size_t)g.width * Bytes;
        const uint32_t rowNoise = (uint32_t)y * 0x85EBCA77u ^ k.noise;
        for (int32_t x = k.span[row][0]; x < k.span[row][1]; x++) {
            const int32_t dx = x - cx, w = PuffWeight(a, r, dx * dx + dy * dy);
            if (w <= 0) continue;
            uint32_t noise = (uint32_t)x * 0x9E3779B1u ^ rowNoise;
            noise ^= noise >> 15, noise *= 0x2C1B3C6Du, noise ^= noise >> 12;
            uint8_t* const at = line + (size_t)x * Bytes;
            if constexpr (Bytes == 4) {
                uint32_t px;
                memcpy(&px, at, 4);
                const int32_t dr = (int32_t)(px >> 16 & 0xFF), dg = (int32_t)(px >> 8 & 0xFF), db = (int32_t)(px & 0xFF);
                px = (uint32_t)PuffBlend<redStep>(dr, sr, w, noise) << 16 | (uint32_t)PuffBlend<greenStep>(dg, sg, w, noise >> 8) << 8 |
                     (uint32_t)PuffBlend<redStep>(db, sb, w, noise >> 16);
                memcpy(at, &px, 4);
            } else {
                uint16_t px;
                memcpy(&px, at, 2);
                const int32_t dr = (int32_t)(px >> 11 & 0x1F) << 3, dg = (int32_t)(px >> 5 & 0x3F) << 2, db = (int32_t)(px & 0x1F) << 3;
                px = (uint16_t)((uint32_t)(PuffBlend<redStep>(dr, sr, w, noise) >> 3) << 11 |
                                (uint32_t)(PuffBlend<greenStep>(dg, sg, w, noise >> 8) >> 2) << 5 |
                                (uint32_t)(PuffBlend<redStep>(db, sb, w, noise >> 16) >> 3));
                memcpy(at, &px, 2);
            }
        }
    }
}

// Particles: each active one a soft round puff about its screen position,
// blended by its alpha (see Puff).
void RecordList(const void* records, int32_t count, int32_t recordSize) {
    if (count <= 0) return;
    g.records += count;
    if (!g.pixels || !records || recordSize != (int32_t)sizeof(_HW3D_PARTICLE)) return;
    const auto* list = static_cast<const _HW3D_PARTICLE*>(records);
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
    // Each particle a soft round puff: its alpha at the centre, falling
    // evenly to nothing at its radius. Many faint puffs lie over each other,
    // so each blend is rounded to the frame's levels up or down by a
    // threshold that changes from pixel to pixel and puff to puff: rounded
    // down, every layer darkened the plume a little (a core of glowing puffs
    // came out a dark disc); rounded to the nearest, a faint puff would
    // change nothing on a 16-bit frame.
    for (int32_t i = 0; i < count; i++) {
        const _HW3D_PARTICLE& p = list[i];
        if (!p.active || p.radius <= 0 || p.alpha == 0) continue;
        if (g.bytes == 4) Puff<4>(p, i, x1, y1, x2, y2);
        else Puff<2>(p, i, x1, y1, x2, y2);
    }
}

// An entry that draws the held clouds first (see CloudStrip), so that
// everything reaches the frame in the order it came.
template <auto Entry>
constexpr auto Flushed() {
    return []<typename R, typename... A>(R (*)(A...)) {
        return +[](A... a) -> R {
            soft_Flush();
            return Entry(a...);
        };
    }(Entry);
}

}  // namespace
}  // namespace soft_card_internal

using namespace soft_card_internal;

int32_t soft_GetDescriptor(uintptr_t instance, _HW3D_DESCRIPTOR* d, int32_t version) {
    if (!d || d->size != HW3D_DESCRIPTOR_SIZE || version != HW3D_INTERFACE_VERSION) return -1;
    const auto* host = reinterpret_cast<const _HW3D_HOST*>(instance);
    g.host = host && host->size >= (int32_t)sizeof(_HW3D_HOST) ? host : nullptr;
    d->state = &g.shared;
    d->enable = Flushed<Enable>();
    d->setMode = Flushed<SetMode>();
    d->modeTest = Flushed<ModeTest>();
    d->disable = Flushed<Disable>();
    d->control = Flushed<Control>();
    d->selectPalette = Flushed<SelectPalette>();
    d->setColour = Flushed<SetColour>();
    d->setValue = Flushed<SetValue>();
    d->viewWindow = Flushed<ViewWindow>();
    d->screenRect = Flushed<ScreenRect>();
    d->uploadImage = Flushed<UploadImage>();
    d->prepareImage = Flushed<PrepareImage>();
    d->afterSwap = Flushed<AfterSwap>();
    d->clear = Flushed<Clear>();
    d->swap = Flushed<Swap>();
    d->setState = Flushed<SetState>();
    d->triangle = Flushed<Triangle>();
    d->quad = Quad;
    d->line = Flushed<Line>();
    d->shadedRect = Flushed<ShadedRect>();
    d->lock = Flushed<Lock>();
    d->unlock = Flushed<Unlock>();
    d->readCounters = Flushed<ReadCounters>();
    d->colourRegister = Flushed<ColourRegister>();
    d->option = Flushed<Option>();
    d->recordList = Flushed<RecordList>();
    return 0;
}
