// The sky on the 3D card: colour bands as smooth-shaded quads parallel to
// the rolled horizon, the cloud deck as textured strips, the star sprites
// and the full-screen cloud fog.
#include <algorithm>
#include <cmath>
#include <vector>

#include "base/fix.h"
#include "display/dsurf.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "display/project.h"
#include "render/sky.h"
#include "render/tri.h"
#include "render/view.h"
#include "world/pak.h"

namespace {

constexpr int32_t kSkyDepth = 0xDAC0000;     // depth of every sky corner but the deck's
constexpr int32_t kDeckFar = 0x4E200000;
constexpr int32_t kDeckPlane = 0x7D00000;     // the deck strips' plane from the eye
constexpr double kReach = 640.0;              // a band's half length, pixels
constexpr int32_t kDeckRows = 16;
constexpr int32_t kDeckColumnWidth = 32;      // pixels of screen width a strip column

PakTextureImage g_deckTexture = {};

uint32_t Half(uint32_t packed) { return (packed >> 1) & 0x7F7F7Fu; }

_HW3D_VERTEX Corner(double x, double y, int32_t depth, uint32_t colour) {
    _HW3D_VERTEX v{};
    v.x = (int32_t)std::clamp(x * 128.0, -2.0e9, 2.0e9);
    v.y = (int32_t)std::clamp(y * 128.0, -2.0e9, 2.0e9);
    v.z = depth;
    v.weight = 256;
    v.colour = colour;
    return v;
}

void Untextured(const _HW3D_VERTEX& a, const _HW3D_VERTEX& b, const _HW3D_VERTEX& c, uint32_t flags) {
    if (hw3d_Process.hw3d_Descriptor.triangle) hw3d_Process.hw3d_Descriptor.triangle(&a, &b, &c, 0xFFFFFF, flags, 0);
}

// Quad a-b-c-d as two triangles.
void Quad(const _HW3D_VERTEX* q, uint32_t flags) {
    Untextured(q[0], q[1], q[2], flags);
    Untextured(q[0], q[2], q[3], flags);
}

struct Screen {
    double x, y;
};

// A point of the sky (heading frame) through the sky's pitch and roll.
Screen Project(int32_t y, int32_t z) {
    FixVec3 v = {0, y, z};
    fix_RotateAboutX(&v, &v);
    fix_RotateAboutZ(&v, &v);
    FixScreenPoint p;
    fix_ProjectToScreen(&v, &p);
    return {p.x / 128.0, p.y / 128.0};
}

// A band between the lines through a and b, each 640 pixels to either side
// along the horizon's direction, coloured ca at a's line and cb at b's.
void Band(Screen a, Screen b, Screen dir, uint32_t ca, uint32_t cb) {
    const double rx = dir.x * kReach, ry = dir.y * kReach;
    const _HW3D_VERTEX q[4] = {
        Corner(a.x - rx, a.y - ry, kSkyDepth, Half(ca)),
        Corner(a.x + rx, a.y + ry, kSkyDepth, Half(ca)),
        Corner(b.x + rx, b.y + ry, kSkyDepth, Half(cb)),
        Corner(b.x - rx, b.y - ry, kSkyDepth, Half(cb)),
    };
    Quad(q, RENDER_MODE_COLOUR_SMOOTH);
}

// The clouds' colour: the level's cloud colour (255 a channel being the
// texel as it is in blended drawing), towards which the software deck's ramp
// runs. One within a few steps of a grey is drawn as that grey, which the
// cards draw on a path of their own, several times cheaper than a coloured
// cloud's.
uint32_t CloudColour(void) {
    const uint8_t* c = sky_ClientLevel.sky_Pairs[4][1];
    if (std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) <= 8) {
        const uint32_t grey = ((uint32_t)c[0] + c[1] + c[2]) / 3;
        return grey * 0x010101u;
    }
    return (uint32_t)c[2] << 16 | (uint32_t)c[1] << 8 | c[0];
}

// One deck corner from a screen point: the ray through it turned into the
// sky, met with the deck plane; texture coordinates from the meeting point
// and the camera, alpha falling with distance: the vertex from the ray's
// distance t to the plane, its texture offsets and fade worked out in
// DeckCorners.
_HW3D_VERTEX DeckVertex(double sx, double sy, double t, double du, double dv, double fade) {
    // Not wrapped here: a cell's corners are brought near the texture's
    // origin together (DeckCell), so no cell runs backwards over the whole
    // texture between two corners that wrapped apart.
    const int64_t u = (int64_t)((view_State.position.x >> 12) + du);
    const int64_t v = (int64_t)((view_State.position.z >> 12) + dv);
    const uint32_t alpha = (uint32_t)std::clamp(fade, 0.0, 255.0);
    _HW3D_VERTEX out = Corner(sx, sy, (int32_t)std::min(t, 2.0e9), alpha << 24 | CloudColour());
    // Kept modulo 2^32; only differences within a cell matter.
    out.reserved[0] = (int32_t)(uint32_t)u;
    out.reserved[1] = (int32_t)(uint32_t)v;
    return out;
}

// The ray from the eye through the screen point (px, py), in the world,
// its part along the view axis 1.
void DeckRay(double px, double py, const double axes[3][3], double w[3]) {
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const double f = s.xScale > 0 ? s.xScale : 1;
    const double vx = (px - s.centreXF / 128.0) / f, vy = -(py - s.centreYF / 128.0) / f;
    for (int32_t c = 0; c < 3; c++) w[c] = vx * axes[0][c] + vy * axes[1][c] + axes[2][c];
}

// A level line of the deck's strips, seen from the side along the strips'
// rows (which are level lines in the world, square to the heading): its
// distance ahead and its height over the eye. A row of strip corners meets
// the deck plane there, or where its rays meet the far edge ahead, below
// it.
struct DeckProfile {
    double ahead, height;
};

// Where the row of strip corners through the screen point (px, py) lies
// on the deck's profile (see DeckProfile); `ahead` is the heading's level
// direction in the world (x and z).
DeckProfile DeckRowProfile(double px, double py, const double axes[3][3], const double* ahead) {
    double w[3];
    DeckRay(px, py, axes, w);
    const double forward = w[0] * ahead[0] + w[2] * ahead[1];
    if (w[1] * kDeckFar >= forward * kDeckPlane && w[1] > 0) return {kDeckPlane * forward / w[1], kDeckPlane};
    return {kDeckFar, kDeckFar * w[1] / std::max(forward, 1e-9)};
}

// The piece of deck a strip lies on: the plane through two level lines of
// the profile (its rows'), seen from the side, and the heading's level
// direction.
struct DeckSurface {
    DeckProfile a, b;
    const double* ahead;
};

// The deck corners of n screen points (sx, sy): each ray's distance t to
// the deck, its texture offsets and alpha (see DeckVertex). Without a
// surface the deck is its plane, and rays at or below its far edge (the
// circle at the far distance about the eye) meet the plane there. On a
// strip's surface every corner meets that plane through its two rows, so
// that the corners of a strip lie in one plane to the card's precision
// (each corner's ray goes through its place as the card gets it, in 1/128
// pixel), far away too: the card may draw the strip as one piece.
void DeckCorners(const double* sx, const double* sy, int32_t n, const double axes[3][3], _HW3D_VERTEX* out,
                 const DeckSurface* surface = nullptr) {
    for (int32_t i = 0; i < n; i++) {
        const double px = std::trunc(std::clamp(sx[i] * 128.0, -2.0e9, 2.0e9)) / 128.0;
        const double py = std::trunc(std::clamp(sy[i] * 128.0, -2.0e9, 2.0e9)) / 128.0;
        double w[3];
        DeckRay(px, py, axes, w);
        const double horizontal = std::sqrt(w[0] * w[0] + w[2] * w[2]);
        double t = kDeckPlane / std::max(std::max(w[1], horizontal * kDeckPlane / kDeckFar), 1e-9);
        if (surface) {
            // The ray met with the line from a to b of the profile.
            const DeckProfile& a = surface->a;
            const double forward = w[0] * surface->ahead[0] + w[2] * surface->ahead[1];
            const double da = surface->b.ahead - a.ahead, dh = surface->b.height - a.height;
            const double across = forward * dh - w[1] * da;
            if (dh == 0 && w[1] > 0) t = a.height / w[1];
            else if (da == 0 && forward > 0) t = a.ahead / forward;
            else if (across * (a.ahead * dh - a.height * da) > 0) t = (a.ahead * dh - a.height * da) / across;
        }
        t = std::min(t, 2.0e9);
        const double distance = t * std::sqrt(horizontal * horizontal + w[1] * w[1]);
        // The clouds in full up to half the far edge's distance, then fading
        // to the far deck's plain colour, as the software deck's levels do.
        const double fade = 255.0 * std::clamp(2.0 * (1.0 - distance / kDeckFar), 0.0, 1.0);
        out[i] = DeckVertex(px, py, t, t * w[0] / 4096.0, t * w[2] / 4096.0, fade);
    }
}

// The four corners' texture coordinates moved by one whole number of
// texture repeats, so the smallest lies in the first repeat; the cards
// repeat the texture beyond it.
void DeckCellRebase(_HW3D_VERTEX* q) {
    for (int32_t k = 0; k < 2; k++) {
        const uint32_t first = (uint32_t)q[0].reserved[k];
        int32_t lowest = 0;
        for (int32_t i = 1; i < 4; i++) lowest = std::min(lowest, (int32_t)((uint32_t)q[i].reserved[k] - first));
        const uint32_t base = (first + (uint32_t)lowest) & ~0xFFFFu;
        for (int32_t i = 0; i < 4; i++) q[i].reserved[k] = (int32_t)((uint32_t)q[i].reserved[k] - base);
    }
}

// The deck's plain colour over a quad of screen corners: the clear sky
// between the clouds.
void DeckPlain(const _HW3D_VERTEX* corners, uint32_t plain) {
    _HW3D_VERTEX p[4];
    for (int32_t i = 0; i < 4; i++) {
        p[i] = corners[i];
        p[i].colour = Half(plain);
    }
    Quad(p, RENDER_MODE_COLOUR_SMOOTH);
}

// One cell of the deck's clouds, each texel its density: the card's
// intensity texture covers by its texels, so the plain colour laid under
// the deck shows between the clouds.
void DeckCell(const _HW3D_VERTEX& a, const _HW3D_VERTEX& b, const _HW3D_VERTEX& c, const _HW3D_VERTEX& d) {
    _HW3D_VERTEX q[4] = {a, b, c, d};
    DeckCellRebase(q);
    if (sky_ClientLevel.sky_Texture) {
        g_deckTexture.pixels = sky_ClientLevel.sky_Texture;
        g_deckTexture.log2Width = g_deckTexture.log2Height = 8;
        g_deckTexture.renderFlags = RENDER_MODE_TEX_SMOOTH | RENDER_FLAG_CARD_ALPHA | HW3D_FLAG_INTENSITY;
        // The whole cell in one call: a card may draw it in one pass (its
        // corners lie in one plane), or as the triangles q0-q1-q2 and
        // q0-q2-q3.
        if (hw3d_Process.hw3d_Descriptor.quad) hw3d_Process.hw3d_Descriptor.quad(&q[0], &q[1], &q[2], &q[3], &g_deckTexture, 0);
    }
}

}  // namespace

void sky_CardDraw(void) {
    if (sky_FrameSetup() != 0) return;
    const SkyView& sv = sky_ClientLevel.sky_View;
    const SkyRamps& r = sky_ClientLevel.sky_Ramps;
    const int32_t e = sv.eye;
    FixSinCosBlock block;
    fix_SinCosAngles(0, -sv.pitch, -sv.roll, &block);
    fix_TrigToDouble(&block);
    const int64_t deckY = (int64_t)sky_ClientLevel.sky_CloudHeight - e + 0x400000;
    const Screen deck = Project((int32_t)std::clamp<int64_t>(deckY, INT32_MIN, INT32_MAX), kDeckFar);
    const Screen horizon = sv.above ? Project(0, 0xB540000) : Project(-e, 0x75300000);
    const Screen low = sv.above ? Project(-0x7D0000, 0x8000000) : Project(-e, 0x8000000);
    // The horizon's direction on the screen, and the side of the deck.
    FixVec3 side = {1 << 20, 0, 0};
    fix_RotateAboutX(&side, &side);
    fix_RotateAboutZ(&side, &side);
    double len = std::sqrt((double)side.x * side.x + (double)side.y * side.y);
    if (len <= 0) len = 1;
    const Screen dir = {side.x / len, -side.y / len};
    Screen normal = {-dir.y, dir.x};
    if ((deck.x - horizon.x) * normal.x + (deck.y - horizon.y) * normal.y < 0) normal = {-normal.x, -normal.y};
    const Screen edge = {deck.x + normal.x * 24, deck.y + normal.y * 24};
    const Screen beyond = {low.x - normal.x * kReach, low.y - normal.y * kReach};

    if (sv.above) {
        Band(deck, edge, dir, r.packed[5], r.packed[5]);
        Band(deck, horizon, dir, r.packed[5], r.packed[4]);
        Band(horizon, low, dir, r.packed[4], r.packed[4]);
    } else {
        Band(deck, edge, dir, r.packed[0], r.packed[0]);
        Band(deck, horizon, dir, r.packed[0], r.packed[1]);
        Band(horizon, low, dir, r.packed[1], r.packed[2]);
        Band(low, beyond, dir, r.packed[2], r.packed[3]);
    }

    // The cloud deck.
    double axes[3][3];
    sky_ViewAxes(sv.heading, sv.pitch, sv.roll, axes);
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const double x1 = s.clipX1, y1 = s.clipY1, x2 = s.clipX2, y2 = s.clipY2;
    if (sv.pitch >= 0x400000 && sv.pitch <= 0xC00000) {
        _HW3D_VERTEX flat[4] = {
            Corner(x1, y1, kSkyDepth, Half(r.packed[0])), Corner(x2, y1, kSkyDepth, Half(r.packed[0])),
            Corner(x2, y2, kSkyDepth, Half(r.packed[0])), Corner(x1, y2, kSkyDepth, Half(r.packed[0])),
        };
        Quad(flat, RENDER_MODE_COLOUR_SMOOTH);
        const double sx[4] = {x1, x2, x2, x1}, sy[4] = {y1, y1, y2, y2};
        _HW3D_VERTEX q[4];
        DeckCorners(sx, sy, 4, axes, q);
        if (!sky_ClientLevel.sky_Texture) DeckPlain(q, r.packed[0]);
        DeckCell(q[0], q[1], q[2], q[3]);
    } else {
        // Strips from the deck line away from the sky to beyond the window's
        // far corner, 16 steps deep, one column per 32 pixels of width
        // (the texels come from each strip's plane however wide its cells
        // are; only the alpha's fade has sparser corners).
        const double reach = std::hypot(x2 - x1, y2 - y1);
        const double cx = (x1 + x2) / 2, cy = (y1 + y2) / 2;
        const double along0 = (cx - deck.x) * dir.x + (cy - deck.y) * dir.y;
        const double across = std::max(0.0, (cx - deck.x) * normal.x + (cy - deck.y) * normal.y) + reach;
        const int32_t columns = std::max<int32_t>(1, (int32_t)((x2 - x1) / kDeckColumnWidth));
        const double colStep = reach / columns;
        // The screen point of a corner.
        auto at = [&](int32_t row, int32_t col, double* sx, double* sy) {
            const double a = along0 - reach / 2 + col * colStep, n = across * row / kDeckRows;
            *sx = deck.x + dir.x * a + normal.x * n, *sy = deck.y + dir.y * a + normal.y * n;
        };
        // The cells tile one parallelogram of the screen: its plain colour
        // goes under them all at once (two triangles rather than two a
        // cell, the same pixels).
        {
            double sx[4], sy[4];
            at(0, 0, &sx[0], &sy[0]), at(0, columns, &sx[1], &sy[1]), at(kDeckRows, columns, &sx[2], &sy[2]);
            at(kDeckRows, 0, &sx[3], &sy[3]);
            _HW3D_VERTEX whole[4];
            DeckCorners(sx, sy, 4, axes, whole);
            DeckPlain(whole, r.packed[0]);
        }
        // Each strip lies on the plane through its two rows' level lines
        // (the deck plane, the far edge's upright plane ahead, or the
        // slope between the two where the far edge cuts the deck); a row of
        // corners is worked out once for the cells on both sides of it, and
        // once more where the strips on its two sides lie on planes of
        // their own.
        double levelAxes[3][3];
        sky_ViewAxes(sv.heading, 0, 0, levelAxes);
        const double ahead[2] = {levelAxes[2][0], levelAxes[2][2]};
        DeckProfile profile[kDeckRows + 1];
        for (int32_t row = 0; row <= kDeckRows; row++) {
            double px, py;
            at(row, columns / 2, &px, &py);
            profile[row] = DeckRowProfile(px, py, axes, ahead);
        }
        const size_t count = (size_t)columns + 1;
        std::vector<_HW3D_VERTEX> near(count), far(count);
        std::vector<double> sx(count), sy(count);
        auto corners = [&](int32_t row, const DeckSurface& on, std::vector<_HW3D_VERTEX>& out) {
            for (int32_t col = 0; col <= columns; col++) at(row, col, &sx[(size_t)col], &sy[(size_t)col]);
            DeckCorners(sx.data(), sy.data(), columns + 1, axes, out.data(), &on);
        };
        // Two surfaces are one where both are the deck plane or both the
        // far edge's plane.
        auto same = [](const DeckSurface& p, const DeckSurface& q) {
            return (p.a.height == p.b.height && q.a.height == q.b.height && p.a.height == q.a.height) ||
                   (p.a.ahead == p.b.ahead && q.a.ahead == q.b.ahead && p.a.ahead == q.a.ahead);
        };
        DeckSurface before{};
        for (int32_t row = 0; row < kDeckRows; row++) {
            const DeckSurface on{profile[row], profile[row + 1], ahead};
            if (row == 0 || !same(before, on)) corners(row, on, near);
            corners(row + 1, on, far);
            for (size_t col = 0; col + 1 < count; col++) DeckCell(near[col], near[col + 1], far[col + 1], far[col]);
            near.swap(far);
            before = on;
        }
    }
    fix_TrigToDouble(&view_State.viewMatrix);
}

// The card's fog: one screen-sized quad in the cloud colour, the fog level
// as its alpha.
void sky_CardFogOverlay(int32_t level) {
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const uint8_t* c = sky_ClientLevel.sky_Pairs[4][1];
    const uint32_t colour = (uint32_t)level << 24 | (uint32_t)c[2] << 16 | (uint32_t)c[1] << 8 | c[0];
    const _HW3D_VERTEX q[4] = {
        Corner(s.clipX1, s.clipY1, kSkyDepth, colour), Corner(s.clipX2, s.clipY1, kSkyDepth, colour),
        Corner(s.clipX2, s.clipY2, kSkyDepth, colour), Corner(s.clipX1, s.clipY2, kSkyDepth, colour),
    };
    Quad(q, RENDER_FLAG_CARD_ALPHA);
}

// A star on the card: a square sprite of the star texture around its
// projected point (1/128 pixel), half-size (level + 1) x 32.
void sky_CardStarDraw(const FixScreenPoint& p, int32_t level, PakTextureImage* texture) {
    const int32_t h = (level + 1) * 32;
    // A star whose sprite lies wholly off the clip rectangle is not drawn;
    // a point projected far off the screen would overflow the corners.
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    if ((int64_t)p.x + h < (int64_t)s.clipX1 * 128 || (int64_t)p.x - h > (int64_t)s.clipX2 * 128 ||
        (int64_t)p.y + h < (int64_t)s.clipY1 * 128 || (int64_t)p.y - h > (int64_t)s.clipY2 * 128)
        return;
    _HW3D_VERTEX q[4];
    const int32_t xs[4] = {p.x - h, p.x + h, p.x + h, p.x - h}, ys[4] = {p.y - h, p.y - h, p.y + h, p.y + h};
    const int32_t us[4] = {0, 0x10000, 0x10000, 0}, vs[4] = {0, 0, 0x10000, 0x10000};
    for (int32_t i = 0; i < 4; i++) {
        q[i] = _HW3D_VERTEX{};
        q[i].x = xs[i];
        q[i].y = ys[i];
        q[i].z = kSkyDepth;
        q[i].weight = 256;
        q[i].colour = 0xFFFFFF;
        q[i].reserved[0] = us[i];
        q[i].reserved[1] = vs[i];
    }
    if (!hw3d_Process.hw3d_Descriptor.quad) return;
    texture->renderFlags &= 0xFFFF0000u;
    hw3d_Process.hw3d_Descriptor.quad(&q[0], &q[1], &q[2], &q[2], texture, 0);
    hw3d_Process.hw3d_Descriptor.quad(&q[0], &q[2], &q[3], &q[3], texture, 0);
}
