// The triangle path to the rasteriser and the 3D card, and the screen clip
// passes of the world renderer.
#include "base/life.h"
#include "display/rast.h"
#include "render/tri.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "display/clip.h"
#include "display/dsurf.h"
#include "display/floor_walk.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "display/project.h"
#include "render/render.h"
#include "render/terrain_draw.h"
#include "base/settings.h"
#include "world/pak.h"
#include "world/terrain.h"
#include "world/world_state.h"

RenderTriangleState render_Tri = {};
LIFE_OBJECT(LIFE_PROCESS, render_Tri)
const PatchTriangle* render_CurrentPolygon = nullptr;
LIFE_OBJECT(LIFE_PROCESS, render_CurrentPolygon)

// The card reads the texture records as its own texture record.
static_assert(offsetof(PakTextureImage, pixels) == offsetof(_HW3D_TEXTURE, pixels) &&
                  offsetof(PakTextureImage, log2Width) == offsetof(_HW3D_TEXTURE, log2Width) &&
                  offsetof(PakTextureImage, log2Height) == offsetof(_HW3D_TEXTURE, log2Height) &&
                  offsetof(PakTextureImage, renderFlags) == offsetof(_HW3D_TEXTURE, renderFlags),
              "a texture record is the card's texture record");

namespace {

// Deepest software subdivision: the split threshold never falls below
// 0xa000, so this only guards against corners far outside any real view.
constexpr int32_t kSplitDepthMax = 12;

inline int32_t Level(const RenderVertex* v) { return (int32_t)((v->screen.colour >> 16) & 0xFF); }

void Project(RenderVertex* v) {
    const FixVec3 p = {v->viewX, v->viewY, v->viewZ};
    FixScreenPoint s;
    fix_ProjectToScreen(&p, &s);
    v->screen.x = s.x;
    v->screen.y = s.y;
}

// The point where the edge from the inside corner to the outside one meets
// the depth limit.
void Cut(const RenderVertex* in, const RenderVertex* out, int32_t limit, RenderVertex* r) {
    const int64_t den = ((int64_t)out->viewZ - in->viewZ) | 1;  // odd: never 0
    const int64_t t = (((int64_t)limit - in->viewZ) * 65536) / den;
    auto lerp = [t](int32_t a, int32_t b) { return (int32_t)(a + ((((int64_t)b - a) * t) >> 16)); };
    r->viewX = lerp(in->viewX, out->viewX);
    r->viewY = lerp(in->viewY, out->viewY);
    r->viewZ = limit;
    r->screen.u = lerp((int32_t)in->screen.u, (int32_t)out->screen.u);
    r->screen.v = lerp((int32_t)in->screen.v, out->screen.v);
    const int64_t step = ((((int64_t)out->screen.colour - (int64_t)in->screen.colour) * t) >> 16) & ~(int64_t)0x1FF;
    r->screen.colour = (uint32_t)((int64_t)in->screen.colour + step);
    Project(r);
}

// Clips against a depth limit. The pieces keep the corners' cyclic order,
// so they keep the triangle's facing and the winding flag stays as it is.
int32_t Clip(RenderVertex* a, RenderVertex* b, RenderVertex* c, int32_t colour, int32_t limit, bool far) {
    RenderVertex* v[3] = {a, b, c};
    auto outside = [&](const RenderVertex* p) { return far ? p->viewZ >= limit : p->viewZ <= limit; };
    int32_t out = 0;
    for (RenderVertex* p : v) out += outside(p) ? 1 : 0;
    if (out == 0) return 0;
    if (out == 3) return 1;
    // The two cut points live here for the duration of the call.
    RenderVertex cuts[2];
    RenderVertex* poly[4];
    int32_t n = 0, used = 0;
    for (int32_t k = 0; k < 3; k++) {
        RenderVertex* cur = v[k];
        RenderVertex* next = v[(k + 1) % 3];
        const bool curIn = !outside(cur), nextIn = !outside(next);
        if (curIn) poly[n++] = cur;
        if (curIn != nextIn) {
            RenderVertex* r = &cuts[used++];
            if (curIn) Cut(cur, next, limit, r);
            else Cut(next, cur, limit, r);
            poly[n++] = r;
        }
    }
    render_TriangleSubmit(poly[0], poly[1], poly[2], colour);
    if (n == 4) render_TriangleSubmit(poly[0], poly[2], poly[3], colour);
    return 2;
}

void Midpoint(const RenderVertex* p, const RenderVertex* q, RenderVertex* m) {
    m->viewX = (int32_t)(((int64_t)p->viewX + q->viewX) / 2);
    m->viewY = (int32_t)(((int64_t)p->viewY + q->viewY) / 2);
    m->viewZ = (int32_t)(((int64_t)p->viewZ + q->viewZ) / 2);
    m->screen.u = (int32_t)(((int64_t)p->screen.u + q->screen.u) / 2);
    m->screen.v = (int32_t)(((int64_t)p->screen.v + q->screen.v) / 2);
    m->screen.colour = (uint32_t)((((uint64_t)p->screen.colour + q->screen.colour) / 2) & ~(uint64_t)0x1FF);
    Project(m);
}

void PolygonDraw(RenderVertex* a, RenderVertex* b, RenderVertex* c, int32_t colour, int32_t depth) {
    const int32_t nearPlane = render_Tri.nearPlane;
    if (a->viewZ < nearPlane && b->viewZ < nearPlane && c->viewZ < nearPlane) return;
    if (draw_TriangleOutsideClip(dsurf_Process.draw_CurrentSurface, a->screen.x, a->screen.y, b->screen.x, b->screen.y, c->screen.x,
                                 c->screen.y))
        return;
    const int64_t zmax = std::max<int64_t>({a->viewZ, b->viewZ, c->viewZ, 1});
    const int64_t t = std::max<int64_t>((zmax * 0x2aaa) >> 16, RENDER_SUBDIVIDE_MIN);
    const int64_t d01 = std::llabs((int64_t)a->viewZ - b->viewZ), d12 = std::llabs((int64_t)b->viewZ - c->viewZ),
                  d20 = std::llabs((int64_t)c->viewZ - a->viewZ);
    if ((d01 <= t && d12 <= t && d20 <= t) || depth >= kSplitDepthMax) {
        if (render_TriangleClipNear(a, b, c, colour) == 0) render_TriangleSubmit(a, b, c, colour);
        return;
    }
    RenderVertex m01, m12, m20;
    Midpoint(a, b, &m01);
    Midpoint(b, c, &m12);
    Midpoint(c, a, &m20);
    PolygonDraw(a, &m01, &m20, colour, depth + 1);
    PolygonDraw(&m01, b, &m12, colour, depth + 1);
    PolygonDraw(&m12, c, &m20, colour, depth + 1);
    PolygonDraw(&m01, &m12, &m20, colour, depth + 1);
}

// The clip order of the card and of the software path.
void Draw(RenderVertex* a, RenderVertex* b, RenderVertex* c, int32_t colour) {
    if (hw3d_Process.hw3d_Active) {
        if (render_TriangleClipNear(a, b, c, colour) == 0 && render_TriangleClipFar(a, b, c, colour) == 0)
            render_TriangleSubmit(a, b, c, colour);
        return;
    }
    if (a->viewZ < RENDER_SUBDIVIDE_DEPTH || b->viewZ < RENDER_SUBDIVIDE_DEPTH || c->viewZ < RENDER_SUBDIVIDE_DEPTH) {
        render_PolygonDraw(a, b, c, colour);
        return;
    }
    if (render_TriangleClipFar(a, b, c, colour) == 0) render_TriangleSubmit(a, b, c, colour);
}

void CardVertex(const RenderVertex* v, _HW3D_VERTEX* h) {
    *h = _HW3D_VERTEX{};
    h->x = v->screen.x;
    h->y = v->screen.y;
    h->z = v->viewZ;
    h->weight = 256;
    const uint32_t l = std::min<uint32_t>(v->screen.colour >> 13, 255);
    h->colour = l | l << 8 | l << 16;
    h->reserved[0] = v->screen.u;
    h->reserved[1] = v->screen.v;
    // The card's light words carry the fog amount in their low byte (bit 0
    // is the water bit).
    h->reserved[2] = (int32_t)(v->screen.colour & 0xFE);
}

// The triangle into the cover record when the card would draw it opaquely
// (as render_TriangleSubmit hands it over): a texture with pixels, no
// holes and no blending, or a plain colour not blended.
void CoverAdd(RenderTriangleState& st, const RenderVertex* a, const RenderVertex* b, const RenderVertex* c, int32_t colour,
              uint32_t flags) {
    RenderCover& cover = *st.cover;
    if (colour == -1) {
        const PakTextureImage* tex = st.cardTexture;
        const uint32_t texFlags = tex ? (tex->renderFlags & 0xFFFF0000u) | (flags & 0xFFFFu) : 0;
        if (!tex || !tex->pixels || !hw3d_Process.hw3d_Descriptor.quad ||
            (texFlags & (HW3D_FLAG_TRANSPARENT | HW3D_FLAG_ALPHA | HW3D_FLAG_INTENSITY)))
            return;
    } else if ((flags & (POLY_BLEND | HW3D_FLAG_ALPHA)) || !hw3d_Process.hw3d_Descriptor.triangle) {
        return;
    }
    if (cover.count >= RENDER_COVER_TRIANGLES) {
        cover.full = true;
        return;
    }
    const RenderVertex* v[3] = {a, b, c};
    for (int32_t k = 0; k < 3; k++) cover.x[cover.count][k] = v[k]->screen.x, cover.y[cover.count][k] = v[k]->screen.y;
    cover.count++;
}

void TerrainEntry(int32_t colour, bool probe) {
    const PatchTriangle* t = render_CurrentPolygon;
    if (!t || !t->tile) return;
    if (frame_Process.render_ShadeTables[0]) rast_Process.poly_SpanState.shadeTable = frame_Process.render_ShadeTables[0];
    RenderVertex v[3];
    for (int32_t k = 0; k < 3; k++) {
        const PatchVertex* p = t->vertex[k];
        v[k].viewX = p->viewX;
        v[k].viewY = p->viewY;
        v[k].viewZ = p->viewZ;
        v[k].screen = p->screen;
        if (colour == -1) {
            v[k].screen.u = t->uv[k][0];
            v[k].screen.v = t->uv[k][1];
        }
    }
    render_Tri.renderFlags = rast_Process.poly_SpanState.renderFlags;
    render_Tri.texture = t->tile->pixels;
    // The card reads the tile through a texture record of its own; it draws
    // before the next triangle comes, so one record serves every tile.
    static PakTextureImage tileTexture;
    tileTexture.pixels = t->tile->pixels;
    tileTexture.log2Width = t->tile->widthLog2;
    tileTexture.log2Height = t->tile->heightLog2;
    tileTexture.renderFlags = 0;
    render_Tri.cardTexture = hw3d_Process.hw3d_Active && t->tile->pixels ? &tileTexture : nullptr;
    render_Tri.nearPlane = RENDER_TERRAIN_NEAR;
    // Terrain triangles that face the eye run the other way round on the
    // screen from the models'.
    render_Tri.reverseWinding = 1;
    if (probe && colour == -1) {
        colour = render_ProbeColourCapture(t, &v[0], colour);
        if (colour != -1) {
            render_Tri.renderFlags &= ~(uint32_t)POLY_TEXTURED;
            // The byte is an entry of the terrain's palette: the card takes
            // a plain colour as its red, green and blue above that index.
            if (hw3d_Process.hw3d_Active) {
                const uint8_t* rgb = world_Process.terrain.depth_Level.tilePalette + (size_t)(colour & 0xFF) * 3;
                colour = (int32_t)((uint32_t)rgb[0] << 8 | (uint32_t)rgb[1] << 16 | (uint32_t)rgb[2] << 24 |
                                   (uint32_t)(colour & 0xFF));
            }
        }
    }
    Draw(&v[0], &v[1], &v[2], colour);
}
LIFE_OBJECT(LIFE_PROCESS, TerrainEntry::tileTexture)

}  // namespace

void render_ModelTriangleDraw(RenderVertex* a, RenderVertex* b, RenderVertex* c, int32_t colour) {
    if (!a || !b || !c) return;
    Draw(a, b, c, colour);
}

void render_TriangleDraw(int32_t colour) { TerrainEntry(colour, true); }

void render_PolygonDraw(RenderVertex* a, RenderVertex* b, RenderVertex* c, int32_t colour) {
    PolygonDraw(a, b, c, colour, 0);
}

int32_t render_TriangleClipFar(RenderVertex* a, RenderVertex* b, RenderVertex* c, int32_t colour) {
    return Clip(a, b, c, colour, RENDER_FAR_DEPTH, true);
}

int32_t render_TriangleClipNear(RenderVertex* a, RenderVertex* b, RenderVertex* c, int32_t colour) {
    return Clip(a, b, c, colour, render_Tri.nearPlane, false);
}

void render_TriangleSubmit(RenderVertex* a, RenderVertex* b, RenderVertex* c, int32_t colour) {
    RenderTriangleState& st = render_Tri;
    const int32_t nearPlane = st.nearPlane;
    if (a->viewZ < nearPlane || b->viewZ < nearPlane || c->viewZ < nearPlane) {
        st.rejected++;
        return;
    }
    const int32_t la = Level(a), lb = Level(b), lc = Level(c);
    const bool equal = la == lb && lb == lc;
    uint32_t flags = st.renderFlags & ~RENDER_MODE_MASK;
    int32_t single = 0;
    if (colour != -1) {
        flags &= ~(uint32_t)POLY_TEXTURED;
        flags |= equal ? RENDER_MODE_COLOUR_FLAT : RENDER_MODE_COLOUR_SMOOTH;
        if (equal) single = la;
    } else {
        flags |= POLY_TEXTURED;
        if (!equal) {
            flags |= RENDER_MODE_TEX_SMOOTH;
        } else if (la != 16) {
            // Level 16 is the texture as it is: no shading at all.
            flags |= RENDER_MODE_TEX_FLAT;
            single = la;
        }
    }
    if (st.cover) {
        if (hw3d_Process.hw3d_Active) CoverAdd(st, a, b, c, colour, flags);
        return;
    }
    st.lastFlags = flags;
    st.lastShade = single;
    st.submitted++;
    if (hw3d_Process.hw3d_Active) {
        flags &= ~(uint32_t)(RENDER_FLAG_KEY_NEAREST | RENDER_FLAG_KEY_FARTHEST);
        _HW3D_VERTEX h[3];
        CardVertex(a, &h[0]);
        CardVertex(b, &h[1]);
        CardVertex(c, &h[2]);
        if (colour == -1) {
            PakTextureImage* tex = st.cardTexture;
            int32_t word = single;
            if (tex) {
                tex->renderFlags = (tex->renderFlags & 0xFFFF0000u) | (flags & 0xFFFFu);
                if (tex->renderFlags & RENDER_FLAG_CARD_ALPHA) word = st.cardAlphaWord;
            }
            // The card's four-point entry takes a triangle as its last corner twice.
            if (hw3d_Process.hw3d_Descriptor.quad) hw3d_Process.hw3d_Descriptor.quad(&h[0], &h[1], &h[2], &h[2], tex, word);
        } else if (hw3d_Process.hw3d_Descriptor.triangle) {
            const uint32_t c32 = (uint32_t)colour;
            // A blended plain colour lies half over what is behind it, as the
            // software spans mix it, unless the caller gives its cover: the
            // card blends by the corners' alpha, and there its grey reads
            // 255 as the colour as it is.
            if (flags & POLY_BLEND) {
                flags |= HW3D_FLAG_ALPHA;
                const uint32_t alpha = st.cardBlendAlpha > 0 ? (uint32_t)std::min(st.cardBlendAlpha, 255) : 128u;
                for (_HW3D_VERTEX& v : h) {
                    const uint32_t l = std::min<uint32_t>((v.colour & 0xFF) * 255 / 128, 255);
                    v.colour = alpha << 24 | l << 16 | l << 8 | l;
                }
            }
            hw3d_Process.hw3d_Descriptor.triangle(&h[0], &h[1], &h[2], (c32 >> 8) | (c32 << 24), flags, single);
        }
        return;
    }
    PolySpanState& ps = rast_Process.poly_SpanState;
    const int32_t savedReverse = ps.reverseWinding;
    ps.renderFlags = flags;
    ps.reverseWinding = st.reverseWinding;
    const uintptr_t source = colour == -1 ? (uintptr_t)st.texture : (uintptr_t)((uint32_t)colour & 0xFF);
    if (colour != -1 || st.texture) poly_DrawPolygon(&a->screen, &b->screen, &c->screen, dsurf_Process.draw_CurrentSurface.base, source);
    ps.reverseWinding = savedReverse;
}

int32_t render_CoveredRows(const RenderCover& cover, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (cover.full || x1 >= x2 || y1 >= y2) return y2;
    using Walk = FloorWalk;
    // Each triangle turned to run one way round (as the card turns it), its
    // rows in the clip, and whether it is wide (half the clip's width or
    // more).
    struct Corners {
        int64_t x[3], y[3];
        int64_t top, bottom;
        bool wide;
    };
    Corners tris[RENDER_COVER_TRIANGLES];
    int32_t count = 0;
    auto place = [](int32_t v) { return (int64_t)std::clamp(v, -(1 << 28), 1 << 28); };
    for (int32_t i = 0; i < cover.count; i++) {
        Corners& c = tris[count];
        for (int32_t k = 0; k < 3; k++) c.x[k] = place(cover.x[i][k]), c.y[k] = place(cover.y[i][k]);
        const int64_t area = (c.x[1] - c.x[0]) * (c.y[2] - c.y[0]) - (c.y[1] - c.y[0]) * (c.x[2] - c.x[0]);
        if (area == 0) continue;
        if (area < 0) std::swap(c.x[1], c.x[2]), std::swap(c.y[1], c.y[2]);
        c.top = std::max<int64_t>(std::min({c.y[0], c.y[1], c.y[2]}) >> 7, y1);
        c.bottom = std::min<int64_t>(std::max({c.y[0], c.y[1], c.y[2]}) >> 7, y2 - 1);
        c.wide = std::max({c.x[0], c.x[1], c.x[2]}) - std::min({c.x[0], c.x[1], c.x[2]}) >= (int64_t)(x2 - x1) * 64;
        if (c.top <= c.bottom) count++;
    }
    // The first of the rows from `from` up that the triangles (the wide
    // ones alone, or all) take whole between them, every row below that
    // down to `from` taken. Each triangle's edges k -> k + 1 bound a row's
    // pixels, walked up from its last row: the pixel x is the triangle's
    // where every edge's value K - 128 dy x (K less 1 where the edge does
    // not own the pixel centres on it) is at least 0, so an edge going down
    // bounds the last pixel by floor(K / 128 dy), one going up the first by
    // -floor(K / -128 dy), and a level one takes the row or not.
    struct Shape {
        Walk walk[3];
        int32_t sign[3];
        int64_t top, start;
    };
    struct Run {
        int64_t first, last;
    };
    auto taken = [&](bool wideOnly, int64_t from) -> int64_t {
        Shape shapes[RENDER_COVER_TRIANGLES];
        int32_t order[RENDER_COVER_TRIANGLES], active[RENDER_COVER_TRIANGLES];
        Run runs[RENDER_COVER_TRIANGLES];
        int32_t n = 0;
        for (int32_t i = 0; i < count; i++) {
            const Corners& c = tris[i];
            if ((wideOnly && !c.wide) || c.top > from) continue;
            Shape& s = shapes[n];
            s.top = c.top, s.start = std::min(c.bottom, from);
            const int64_t py = s.start * 128 + 64;
            for (int32_t k = 0; k < 3; k++) {
                const int64_t dx = c.x[(k + 1) % 3] - c.x[k], dy = c.y[(k + 1) % 3] - c.y[k];
                const int64_t t = (dy > 0 || (dy == 0 && dx > 0)) ? 0 : 1;
                const int64_t kk = dx * (py - c.y[k]) - dy * (64 - c.x[k]) - t;
                s.sign[k] = dy > 0 ? 1 : dy < 0 ? -1 : 0;
                if (dy != 0) s.walk[k].Start(kk, 128 * (dy > 0 ? dy : -dy), -128 * dx);
                else s.walk[k] = Walk{kk, 0, 1, -128 * dx, 0};  // the value itself, stepped in q
            }
            // By their last row, from the lowest.
            int32_t at = n;
            for (; at > 0 && shapes[order[at - 1]].start < s.start; at--) order[at] = order[at - 1];
            order[at] = n++;
        }
        int32_t next = 0, on = 0;
        for (int64_t row = from; row >= y1; row--) {
            while (next < n && shapes[order[next]].start >= row) active[on++] = order[next++];
            int32_t m = 0, kept = 0;
            for (int32_t j = 0; j < on; j++) {
                Shape& s = shapes[active[j]];
                if (row < s.top) continue;  // done: dropped from the list
                active[kept++] = active[j];
                int64_t first = x1, last = x2 - 1;
                for (int32_t k = 0; k < 3; k++) {
                    Walk& w = s.walk[k];
                    if (s.sign[k] > 0) last = std::min(last, w.q);
                    else if (s.sign[k] < 0) first = std::max(first, -w.q);
                    else if (w.q < 0) last = first - 1;
                    if (s.sign[k] != 0) w.Next();
                    else w.q += w.dq;
                }
                if (first <= last) runs[m++] = {first, last};
            }
            on = kept;
            // Joined from the left: while some run starts within what is
            // taken, what is taken reaches to the farthest of their ends.
            int64_t reach = x1 - 1;
            for (int64_t before = x1 - 2; reach > before && reach < x2 - 1;) {
                before = reach;
                for (int32_t i = 0; i < m; i++)
                    if (runs[i].first <= before + 1) reach = std::max(reach, runs[i].last);
            }
            if (reach < x2 - 1) return row + 1;
        }
        return y1;
    };
    // The last rows the wide triangles take alone (a cockpit's panel), then
    // the rows above them with every triangle.
    const int64_t wideTop = taken(true, y2 - 1);
    return (int32_t)(wideTop > y1 ? taken(false, wideTop - 1) : y1);
}

int32_t render_ProbeColourCapture(const PatchTriangle* triangle, const RenderVertex* first, int32_t colour) {
    if (!triangle || !first || colour != -1) return colour;
    const int64_t threshold = (int64_t)settings_Process.app_Settings.TEXTURE_DISTANCE << 23;
    const int64_t depth = std::max<int32_t>(first->viewZ, 0);
    if (depth < threshold) return -1;
    return triangle->attribute;
}

void render_PixelClear(const RenderVertex* vertex) {
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    if (!vertex || !s.base || s.bytesPerPixel != 1) return;
    const int32_t x = vertex->screen.x >> 7, y = vertex->screen.y >> 7;
    if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
    s.base[(size_t)y * (size_t)s.bytesPerRow + (size_t)x] = 0;
}

int32_t render_ClipPasses(int32_t count, PolyClipVertex* a, PolyClipVertex* b) {
    // A triangle or quad gains at most one vertex a pass: 4 + 4 fits in 8.
    if (!a || !b || count < 3 || count > 4) return 0;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    count = poly_ClipXMin(count, a, b, static_cast<float>(s.clipX1F));
    if (count) count = poly_ClipXMax(count, b, a, static_cast<float>(s.clipX2F));
    if (count) count = poly_ClipYMin(count, a, b, static_cast<float>(s.clipY1F));
    if (count) count = poly_ClipYMax(count, b, a, static_cast<float>(s.clipY2F));
    return count;
}
