// The software card: draws into a frame buffer in memory and shows it
// through the present routine the program lends it (the _HW3D_HOST record
// passed as the instance). It keeps the whole contract of the descriptor
// table so that the program's card path runs for real, without a 3D card.
#include "hw3d/soft_card.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "display/hw3d.h"
#include "display/hw3d_draw.h"

SoftCard soft_Card;

SoftFill soft_TriangleFill(uint32_t colour, uint32_t flags) {
    return SoftFill{colour & 0xFFFFFFu, nullptr, flags & HW3D_FLAG_ALPHA ? 256 : -1};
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

SoftCard& g = soft_Card;

void FreeFrame(void) {
    free(g.pixels);
    g.pixels = nullptr;
    g.width = g.height = g.bytes = 0;
    g.locked = 0;
}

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

void Unpack(uint32_t p, int32_t* r, int32_t* gr, int32_t* b) {
    if (g.bytes == 4) {
        *r = (int32_t)(p >> 16 & 0xFF), *gr = (int32_t)(p >> 8 & 0xFF), *b = (int32_t)(p & 0xFF);
    } else {
        *r = (int32_t)(p >> 11 & 0x1F) << 3, *gr = (int32_t)(p >> 5 & 0x3F) << 2, *b = (int32_t)(p & 0x1F) << 3;
    }
}

uint8_t* At(int32_t x, int32_t y) { return g.pixels + ((size_t)y * (size_t)g.width + (size_t)x) * (size_t)g.bytes; }

uint32_t Get(int32_t x, int32_t y) {
    uint8_t* p = At(x, y);
    if (g.bytes == 4) {
        uint32_t v;
        memcpy(&v, p, 4);
        return v;
    }
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

void Put(int32_t x, int32_t y, uint32_t pixel) {
    uint8_t* p = At(x, y);
    if (g.bytes == 4) {
        memcpy(p, &pixel, 4);
    } else {
        uint16_t v = (uint16_t)pixel;
        memcpy(p, &v, 2);
    }
}

void Clip(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) { soft_Clip(x1, y1, x2, y2); }

int32_t ClampByte(int32_t v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

using Fill = SoftFill;
double Unit(const Fill& f) { return f.alpha < 0 ? 128.0 : 255.0; }

// The pixels of a row that a triangle covers, first to last.
struct Bound {
    int64_t first, last;
};
int64_t FloorDiv(int64_t n, int64_t d) {  // d > 0
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}
int64_t CeilDiv(int64_t n, int64_t d) { return -FloorDiv(-n, d); }
// Narrows [first, last] to the x with K - S*x >= t.
void Narrow(Bound* b, int64_t k, int64_t s, int64_t t) {
    if (s == 0) {
        if (k < t) b->last = b->first - 1;
    } else if (s > 0) {
        b->last = std::min(b->last, FloorDiv(k - t, s));
    } else {
        b->first = std::max(b->first, CeilDiv(t - k, -s));
    }
}

// What is interpolated across a triangle: 1/z, the four colour channels,
// the texture coordinates and the fog amount, each times 1/z.
constexpr int kAttrs = 8;
constexpr int kSegment = 8;  // pixels between two perspective divides

// What the pixels of a triangle are made of, fixed for the triangle.
struct Shader {
    const _HW3D_TEXTURE* tex;
    uint32_t tw, th;
    const uint8_t* pal;
    bool grey, holes;
    bool cover;  // a blended intensity texture: the texel is also its cover
    double invUnit, fr, fg, fb;
    int32_t alpha;
    int32_t fog[3];
};
// Texture coordinates are 1/65536 of the texture's size; an offset that is
// a whole number of repeats keeps them positive, so truncation floors.
constexpr double kRepeat = 1099511627776.0;  // 2^40

// n pixels of a row from dst on, the attributes starting at v (divided by
// 1/z) and moving by step a pixel. Made for each kind of triangle, so that
// the loop carries only what the triangle needs.
template <bool Tex, bool Fog, int Blend, bool Wide>
void ShadeRun(const Shader& sh, uint8_t* dst, int64_t n, const double* v, const double* step) {
    double m[kAttrs];
    for (int i = 1; i < kAttrs; i++) m[i] = v[i];
    constexpr int kBytes = Wide ? 4 : 2;
    for (int64_t k = 0; k < n; k++, dst += kBytes) {
        if (k) {
            m[1] += step[1], m[2] += step[2], m[3] += step[3];
            if constexpr (Blend == 2) m[4] += step[4];
            if constexpr (Tex) m[5] += step[5], m[6] += step[6];
            if constexpr (Fog) m[7] += step[7];
        }
        double r = sh.fr, gr = sh.fg, bl = sh.fb;
        [[maybe_unused]] int32_t cover = 255;
        if constexpr (Tex) {
            const uint32_t tx = (uint32_t)((int64_t)(m[5] * sh.tw + kRepeat) >> 16) & (sh.tw - 1);
            const uint32_t ty = (uint32_t)((int64_t)(m[6] * sh.th + kRepeat) >> 16) & (sh.th - 1);
            const uint8_t index = sh.tex->pixels[(size_t)ty * sh.tw + tx];
            if (index == 0 && sh.holes) continue;
            if (sh.grey) {
                r = gr = bl = index;
                if (sh.cover) cover = index;
            } else {
                r = sh.pal[index * 3], gr = sh.pal[index * 3 + 1], bl = sh.pal[index * 3 + 2];
            }
        }
        int32_t out[3] = {ClampByte((int32_t)(r * m[1] * sh.invUnit)), ClampByte((int32_t)(gr * m[2] * sh.invUnit)),
                          ClampByte((int32_t)(bl * m[3] * sh.invUnit))};
        if constexpr (Fog) {
            // Towards the fog colour by the corners' fog amount.
            const double f = std::min(m[7], 255.0) * (1.0 / 255.0);
            for (int i = 0; i < 3; i++) out[i] = (int32_t)(out[i] + (sh.fog[i] - out[i]) * f);
        }
        uint32_t pixel;
        if constexpr (Blend) {
            const int32_t alpha = (Blend == 2 ? ClampByte((int32_t)m[4]) : sh.alpha) * cover / 255;
            if (alpha < 255) {
                uint32_t old;
                if constexpr (Wide) {
                    memcpy(&old, dst, 4);
                } else {
                    uint16_t o16;
                    memcpy(&o16, dst, 2);
                    old = o16;
                }
                int32_t dr, dg, db;
                Unpack(old, &dr, &dg, &db);
                out[0] = (out[0] * alpha + dr * (255 - alpha)) / 255;
                out[1] = (out[1] * alpha + dg * (255 - alpha)) / 255;
                out[2] = (out[2] * alpha + db * (255 - alpha)) / 255;
            }
        }
        if constexpr (Wide) {
            pixel = (uint32_t)out[0] << 16 | (uint32_t)out[1] << 8 | (uint32_t)out[2];
            memcpy(dst, &pixel, 4);
        } else {
            const uint16_t p16 = (uint16_t)((out[0] >> 3) << 11 | (out[1] >> 2) << 5 | (out[2] >> 3));
            memcpy(dst, &p16, 2);
        }
    }
}

using RunFn = void (*)(const Shader&, uint8_t*, int64_t, const double*, const double*);
template <bool Tex, bool Fog, int Blend>
RunFn PickWide(bool wide) { return wide ? ShadeRun<Tex, Fog, Blend, true> : ShadeRun<Tex, Fog, Blend, false>; }
template <bool Tex, bool Fog>
RunFn PickBlend(int blend, bool wide) {
    return blend == 2 ? PickWide<Tex, Fog, 2>(wide) : blend == 1 ? PickWide<Tex, Fog, 1>(wide) : PickWide<Tex, Fog, 0>(wide);
}
RunFn PickRun(bool tex, bool fog, int blend, bool wide) {
    if (tex) return fog ? PickBlend<true, true>(blend, wide) : PickBlend<true, false>(blend, wide);
    return fog ? PickBlend<false, true>(blend, wide) : PickBlend<false, false>(blend, wide);
}

// A triangle over the pixel centres inside the clip, positions in 1/128
// pixel; corner colours and texture coordinates are interpolated in
// perspective (by the corners' depth), exactly at every eighth pixel of a
// row and linearly in between.
void FillTriangle(const _HW3D_VERTEX* a, const _HW3D_VERTEX* b, const _HW3D_VERTEX* c, const Fill& fill) {
    if (!g.pixels || !a || !b || !c) return;
    if (fill.texture && !fill.texture->pixels) return;
    // Kept to a range whose edge products cannot overflow.
    auto cl = [](int32_t v) -> int64_t { return v < -(1 << 28) ? -(1 << 28) : v > (1 << 28) ? (1 << 28) : v; };
    int64_t area = ((int64_t)cl(b->x) - cl(a->x)) * (cl(c->y) - cl(a->y)) - ((int64_t)cl(b->y) - cl(a->y)) * (cl(c->x) - cl(a->x));
    if (area == 0) return;
    // Turned to run one way round, so that an edge two triangles share is
    // walked in opposite directions and its pixels go to one of them only.
    if (area < 0) std::swap(b, c), area = -area;
    const int64_t ax = cl(a->x), ay = cl(a->y), bx = cl(b->x), by = cl(b->y), cx = cl(c->x), cy = cl(c->y);
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
    auto lo = [](int64_t p, int64_t q, int64_t r) { return (p < q ? (p < r ? p : r) : (q < r ? q : r)) >> 7; };
    auto hi = [](int64_t p, int64_t q, int64_t r) { return ((p > q ? (p > r ? p : r) : (q > r ? q : r)) >> 7) + 1; };
    int64_t minX = lo(ax, bx, cx), maxX = hi(ax, bx, cx), minY = lo(ay, by, cy), maxY = hi(ay, by, cy);
    if (minX < x1) minX = x1;
    if (minY < y1) minY = y1;
    if (maxX > x2) maxX = x2;
    if (maxY > y2) maxY = y2;
    if (minX >= maxX || minY >= maxY) return;

    // Edge k runs from corner k to the next one. Its value at a pixel centre
    // (px, py) is dx * (py - y0) - dy * (px - x0); a pixel belongs to the
    // triangle when every edge's value is positive, or zero on an edge that
    // owns its pixels (going down, or level going right).
    struct Edge {
        int64_t dx, dy, x0, y0, t;
    };
    auto edge = [](int64_t x0, int64_t y0, int64_t x1e, int64_t y1e) {
        int64_t dx = x1e - x0, dy = y1e - y0;
        return Edge{dx, dy, x0, y0, (dy > 0 || (dy == 0 && dx > 0)) ? 0 : 1};
    };
    const Edge e[3] = {edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)};

    // Each attribute times 1/z at the corners, and its plane over the
    // pixels: the corner weights are the opposite edges' values / area
    // (a: edge 1, b: edge 2, c: edge 0).
    const _HW3D_VERTEX* corner[3] = {a, b, c};
    double attr[3][kAttrs];
    for (int k = 0; k < 3; k++) {
        const _HW3D_VERTEX* v = corner[k];
        const double w = v->z > 0 ? 65536.0 / v->z : 1.0;
        attr[k][0] = w;
        for (int i = 0; i < 4; i++) attr[k][1 + i] = (double)(v->colour >> (8 * i) & 0xFF) * w;
        attr[k][5] = v->reserved[0] * w;
        attr[k][6] = v->reserved[1] * w;
        attr[k][7] = (v->reserved[2] & 0xFF) * w;
    }
    const double* weightOf[3] = {attr[2], attr[0], attr[1]};  // edge k weighs the corner opposite it
    // attribute(px, py) = sum over edges of value_k(px, py) * weightOf[k] / area,
    // value_k = dx*(py - y0) - dy*(px - x0): planes in px and py.
    double planeX[kAttrs], planeY[kAttrs], planeC[kAttrs];
    for (int i = 0; i < kAttrs; i++) {
        double px = 0, py = 0, pc = 0;
        for (int k = 0; k < 3; k++) {
            const double wv = weightOf[k][i];
            px += (double)-e[k].dy * wv;
            py += (double)e[k].dx * wv;
            pc += ((double)e[k].dy * (double)e[k].x0 - (double)e[k].dx * (double)e[k].y0) * wv;
        }
        planeX[i] = px / (double)area, planeY[i] = py / (double)area, planeC[i] = pc / (double)area;
    }

    const bool fogged = fill.alpha < 0 && (a->reserved[2] | b->reserved[2] | c->reserved[2]) & 0xFF;
    const double invUnit = 1.0 / Unit(fill);
    const double fr = fill.colour & 0xFF, fg = fill.colour >> 8 & 0xFF, fb = fill.colour >> 16 & 0xFF;
    const _HW3D_TEXTURE* tex = fill.texture;
    const uint32_t tw = tex ? 1u << (tex->log2Width & 15) : 1, th = tex ? 1u << (tex->log2Height & 15) : 1;
    const uint8_t* pal = g.shared.palette;
    Shader sh;
    sh.tex = tex, sh.tw = tw, sh.th = th, sh.pal = pal;
    sh.grey = tex && (!pal || (tex->renderFlags & HW3D_FLAG_INTENSITY));
    sh.holes = tex && (tex->renderFlags & HW3D_FLAG_TRANSPARENT);
    sh.cover = tex && (tex->renderFlags & HW3D_FLAG_INTENSITY);
    sh.invUnit = invUnit, sh.fr = fr, sh.fg = fg, sh.fb = fb, sh.alpha = fill.alpha;
    for (int i = 0; i < 3; i++) sh.fog[i] = g.colour[i];
    const int blend = fill.alpha == 256 ? 2 : (fill.alpha >= 0 && fill.alpha < 255) ? 1 : 0;
    const auto run = PickRun(tex != nullptr, fogged, blend, g.bytes == 4);
    auto shade = [&](uint8_t* row, int64_t x, int64_t n, const double* v, const double* st) {
        run(sh, row + x * g.bytes, n, v, st);
    };

    for (int64_t y = minY; y < maxY; y++) {
        const int64_t py = y * 128 + 64;
        Bound span{minX, maxX - 1};
        for (const Edge& k : e) {
            // value(x) = K - S*x with px = 128x + 64.
            const int64_t kk = k.dx * (py - k.y0) - k.dy * (64 - k.x0);
            Narrow(&span, kk, 128 * k.dy, k.t);
        }
        if (span.first > span.last) continue;
        double rowBase[kAttrs];
        for (int i = 0; i < kAttrs; i++) rowBase[i] = planeC[i] + planeY[i] * (double)py + planeX[i] * 64.0;
        auto at = [&](int64_t x, double* out) {  // the attributes at pixel x, divided by 1/z
            double v[kAttrs];
            for (int i = 0; i < kAttrs; i++) v[i] = rowBase[i] + planeX[i] * (double)(x * 128);
            if (v[0] <= 0) return false;
            const double inv = 1.0 / v[0];
            for (int i = 1; i < kAttrs; i++) out[i] = v[i] * inv;
            return true;
        };
        uint8_t* row = At(0, (int32_t)y);
        for (int64_t sx = span.first; sx <= span.last; sx += kSegment) {
            const int64_t ex = std::min(sx + kSegment - 1, span.last);
            double v0[kAttrs], v1[kAttrs], step[kAttrs] = {};
            if (at(sx, v0) && at(ex, v1)) {
                const double len = (double)(ex - sx);
                if (len > 0)
                    for (int i = 1; i < kAttrs; i++) step[i] = (v1[i] - v0[i]) / len;
                shade(row, sx, ex - sx + 1, v0, step);
            } else {
                // Near the eye's plane: each pixel on its own.
                for (int64_t x = sx; x <= ex; x++)
                    if (at(x, v0)) shade(row, x, 1, v0, step);
            }
        }
    }
}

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
    uint32_t pixel = Pack(g.registers[3][0], g.registers[3][1], g.registers[3][2]);
    for (int32_t y = 0; y < g.height; y++)
        for (int32_t x = 0; x < g.width; x++) Put(x, y, pixel);
}

void Swap(void) {
    if (!g.pixels) return;
    g.frames++;
    if (g.host && g.host->present) g.host->present(g.pixels, g.width, g.height, g.width * g.bytes, g.bytes * 8);
}

void SetState(int32_t code) { g.stateCode = code; }

// The colour comes as 0x??BBGGRR; with the alpha flag the corners' alpha
// blends the triangle over the frame.
void Triangle(const void* p1, const void* p2, const void* p3, uint32_t colour, uint32_t flags, int32_t) {
    g.triangles++;
    if (!g.pixels) return;
    const Fill fill = soft_TriangleFill(colour, flags);
    FillTriangle(static_cast<const _HW3D_VERTEX*>(p1), static_cast<const _HW3D_VERTEX*>(p2),
                 static_cast<const _HW3D_VERTEX*>(p3), fill);
}

// A textured quad (a triangle when its last two corners are the same). A
// texture with the alpha flag blends by `word` when it is 1..255, else by
// the corners' alpha; without a texture the quad is white.
void Quad(const void* p1, const void* p2, const void* p3, const void* p4, const void* texture, int32_t word) {
    g.triangles += 2;
    if (!g.pixels) return;
    const Fill fill = soft_QuadFill(texture, word);
    const _HW3D_VERTEX* tri[2][3];
    for (int32_t i = 0, n = soft_QuadSplit(p1, p2, p3, p4, tri); i < n; i++) FillTriangle(tri[i][0], tri[i][1], tri[i][2], fill);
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
    for (int32_t y = y1; y < y2; y++)
        for (int32_t x = x1; x < x2; x++) {
            int32_t r, gr, b;
            Unpack(Get(x, y), &r, &gr, &b);
            Put(x, y, Pack(r * (16 - level) / 16, gr * (16 - level) / 16, b * (16 - level) / 16));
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

// Particles: a square of each active one's radius round its screen
// position, blended by its alpha.
void RecordList(const void* records, int32_t count, int32_t recordSize) {
    if (count <= 0) return;
    g.records += count;
    if (!g.pixels || !records || recordSize != (int32_t)sizeof(_HW3D_PARTICLE)) return;
    const auto* list = static_cast<const _HW3D_PARTICLE*>(records);
    int32_t x1, y1, x2, y2;
    Clip(&x1, &y1, &x2, &y2);
    for (int32_t i = 0; i < count; i++) {
        const _HW3D_PARTICLE& p = list[i];
        if (!p.active || p.radius <= 0 || p.alpha == 0) continue;
        const int32_t cx = p.screenX >> 7, cy = p.screenY >> 7, r = std::min(p.radius, 256);
        const int32_t a = p.alpha;
        const int32_t sr = (int32_t)(p.colour & 0xFF), sg = (int32_t)(p.colour >> 8 & 0xFF),
                      sb = (int32_t)(p.colour >> 16 & 0xFF);
        for (int32_t y = std::max(cy - r, y1); y < std::min(cy + r, y2); y++)
            for (int32_t x = std::max(cx - r, x1); x < std::min(cx + r, x2); x++) {
                int32_t dr, dg, db;
                Unpack(Get(x, y), &dr, &dg, &db);
                Put(x, y, Pack((sr * a + dr * (255 - a)) / 255, (sg * a + dg * (255 - a)) / 255,
                               (sb * a + db * (255 - a)) / 255));
            }
    }
}

}  // namespace

int32_t soft_GetDescriptor(uintptr_t instance, _HW3D_DESCRIPTOR* d, int32_t version) {
    if (!d || d->size != HW3D_DESCRIPTOR_SIZE || version != HW3D_INTERFACE_VERSION) return -1;
    const auto* host = reinterpret_cast<const _HW3D_HOST*>(instance);
    g.host = host && host->size >= (int32_t)sizeof(_HW3D_HOST) ? host : nullptr;
    d->state = &g.shared;
    d->enable = Enable;
    d->setMode = SetMode;
    d->modeTest = ModeTest;
    d->disable = Disable;
    d->control = Control;
    d->selectPalette = SelectPalette;
    d->setColour = SetColour;
    d->setValue = SetValue;
    d->viewWindow = ViewWindow;
    d->screenRect = ScreenRect;
    d->uploadImage = UploadImage;
    d->prepareImage = PrepareImage;
    d->afterSwap = AfterSwap;
    d->clear = Clear;
    d->swap = Swap;
    d->setState = SetState;
    d->triangle = Triangle;
    d->quad = Quad;
    d->line = Line;
    d->shadedRect = ShadedRect;
    d->lock = Lock;
    d->unlock = Unlock;
    d->readCounters = ReadCounters;
    d->colourRegister = ColourRegister;
    d->option = Option;
    d->recordList = RecordList;
    return 0;
}

void soft_InitOnce(void) {
    const _HW3D_HOST* host = g.host;
    FreeFrame();
    memset(&g, 0, sizeof g);
    g.host = host;
    g.initialised = 1;
    g.shared.frameAccess = 1;  // the frame is plain memory
}

void soft_UninitOnce(void) {
    FreeFrame();
    memset(&g, 0, sizeof g);
}
