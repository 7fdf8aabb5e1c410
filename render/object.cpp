// The object renderer.
#include "render/object.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/life.h"
#include "base/list.h"
#include "display/dsurf.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "display/pal.h"
#include "display/project.h"
#include "display/rast.h"
#include "render/frame_hooks.h"
#include "render/fx.h"
#include "render/render.h"
#include "render/sky.h"
#include "render/terrain_draw.h"
#include "render/tri.h"
#include "render/view.h"
#include "base/app.h"
#include "world/objrec.h"
#include "world/level.h"
#include "world/pak.h"
#include "world/terrain.h"
#include "world/world_state.h"

RenderObjectState render_Object = {0x60, 0x78, {0, 0x8000, 0}, 0, 0, {}, 0, 0, 0, nullptr};
LIFE_OBJECT(LIFE_PROCESS, render_Object)

namespace {

// Corner shades are level << 13, kept between level 8 (0x10000) and level 248 (0x1F0000).
constexpr int32_t kShadeMin = 0x10000, kShadeMax = 0x1f0000;
constexpr int32_t kHazeNear = 0x108000;
// The sun the models are lit by until the sky sets its own: high, ahead
// and to the right.
constexpr FixVec3 kDefaultSun = {0x4000, 0x10000, 0x6000};

// Cached per normal for one object draw.
struct NormalCache {
    // Filled lazily per normal during one object draw. The spec fields hold the eye dot to three
    // powers, chosen by a face's byte21.
    uint8_t diffuse, spec1, spec2, spec4;
    uint8_t diffuseDone, specDone;
};

// A triangle taken for the sorted draw.
struct Collected {
    // polygon and mesh locate the material; v and n point into the shared scratch; facing comes
    // from Classify.
    const PakPolygon* polygon;
    const PakGeometry* mesh;
    RenderVertex* v[3];
    NormalCache* n[3];
    uint8_t facing;  // 1 towards the eye, 2 away
    uint8_t frame0;  // frame table slot 0 while its part was collected
};

// Per-draw scratch; grows to the largest model drawn and stays.
std::vector<RenderVertex> g_vertices;
LIFE_OBJECT(LIFE_PROCESS, g_vertices)
std::vector<NormalCache> g_normals;
LIFE_OBJECT(LIFE_PROCESS, g_normals)
std::vector<FixVec3> g_pivots;
LIFE_OBJECT(LIFE_PROCESS, g_pivots)
struct SavedPart {
    int32_t angles[3];
    uint8_t flags;
};
std::vector<SavedPart> g_saved;
LIFE_OBJECT(LIFE_PROCESS, g_saved)
Collected g_collected[LIST_SORT_PAIRS];
LIFE_OBJECT(LIFE_PROCESS, g_collected)
int32_t g_collectedCount = 0;
LIFE_OBJECT(LIFE_PROCESS, g_collectedCount)

// The model-space eye and light of the object being drawn.
FixVec3 g_eye = {}, g_lightModel = {};
LIFE_OBJECT(LIFE_PROCESS, g_lightModel)
LIFE_OBJECT(LIFE_PROCESS, g_eye)

struct Matrix {
    // Both forms are built from the same rotated columns. For an unscaled object, each d entry of
    // an unrotated matrix is 1.0 and each fixed entry is 0x8000.
    int64_t fixed[3][3];  // 16.16 with the object's scale (the pivots)
    double d[3][3];       // the vertices: 0x8000 is 1.0
};

// Differences are taken in unsigned arithmetic, so positions wrap across the 32-bit world and the
// result is read as signed.
inline int32_t Wrap(uint32_t a, uint32_t b) { return (int32_t)(a - b); }

// Applies three axis rotations, in the given order, with whatever trig the last LoadAngles or
// ViewRotationLoad made current.
void RotateAll(FixVec3* v, int32_t n, void (*first)(const FixVec3*, FixVec3*), void (*second)(const FixVec3*, FixVec3*),
               void (*third)(const FixVec3*, FixVec3*)) {
    for (int32_t i = 0; i < n; i++) {
        first(&v[i], &v[i]);
        second(&v[i], &v[i]);
        third(&v[i], &v[i]);
    }
}

// Makes (h, p, r) the current rotation for the fix_RotateAbout routines; it changes state shared
// with every other user of them.
void LoadAngles(int32_t h, int32_t p, int32_t r) {
    FixSinCosBlock b;
    fix_SinCosAngles(h, p, r, &b);
    fix_TrigToDouble(&b);
}

void ViewRotationLoad(void) { fix_TrigToDouble(&view_State.viewMatrix); }

// Rows turned by the part angles, the object angles and the view rotation;
// built from the three basis vectors at 24-bit precision.
void MatrixBuild(const ObjectRecord* o, const int32_t* partAngles, bool withView, Matrix* m) {
    // A scaled object uses half its scale field. fx_SpriteDrawScaled's size 64 gives scale 64 <<
    // 10 = 0x10000 and so s = 0x8000, the same as an unscaled model.
    const int64_t s = (o->drawFlags & RENDER_DRAW_SCALED) ? o->scale / 2 : 0x8000;
    constexpr int32_t kUnit = 1 << 24;
    // The basis vectors are rotated at 1 << 24 for precision; after rotation they are the matrix
    // columns.
    FixVec3 col[3] = {{kUnit, 0, 0}, {0, kUnit, 0}, {0, 0, kUnit}};
    // A facing object ignores its own and its parts' angles: only the view trig's rotation about Z
    // is applied.
    if (!(o->drawFlags & RENDER_DRAW_FACING)) {
        // A trig load is skipped when the part angles are all zero.
        if (partAngles && (partAngles[0] | partAngles[1] | partAngles[2])) {
            LoadAngles(partAngles[0], partAngles[1], partAngles[2]);
            RotateAll(col, 3, fix_RotateAboutZ, fix_RotateAboutX, fix_RotateAboutY);
        }
        LoadAngles(o->angles.heading, o->angles.pitch, o->angles.roll);
        // The model rotates in the order Z, X, Y; the view rotation below runs Y, X, Z, the same
        // order render_ObjectToViewSpace uses.
        RotateAll(col, 3, fix_RotateAboutZ, fix_RotateAboutX, fix_RotateAboutY);
        if (withView) {
            ViewRotationLoad();
            RotateAll(col, 3, fix_RotateAboutY, fix_RotateAboutX, fix_RotateAboutZ);
        }
    } else if (withView) {
        ViewRotationLoad();
        for (FixVec3& c : col) fix_RotateAboutZ(&c, &c);
    }
    for (int32_t r = 0; r < 3; r++)
        for (int32_t c = 0; c < 3; c++) {
            const int64_t e = (&col[c].x)[r];
            // Component r of column c becomes entry (r, c). The fixed form keeps s; the double
            // form divides so that s = 0x8000 gives 1.0.
            m->fixed[r][c] = (e * s) >> 24;
            m->d[r][c] = (double)e * (double)s * 2.0 / (65536.0 * (double)kUnit);
        }
}

// World height units of the haze: 0x108000 near, rising with depth.
uint32_t HazeShade(int32_t depth) {
    // Near objects get 0x108000. Past RENDER_FAR_OBJECT the shade rises by depth/64 plus the cloud
    // haze offset, clamped to 0x108000..0x1F0000. On the card the rise above near is divided by
    // 4096, and the low nine bits are always cleared.
    int64_t v = kHazeNear;
    if (depth >= RENDER_FAR_OBJECT)
        v = std::clamp<int64_t>(((int64_t)depth - RENDER_FAR_OBJECT) / 64 + frame_Flight.render_CloudHazeOffset + 0x100000, kHazeNear,
                                kShadeMax);
    if (hw3d_Process.hw3d_Active) v = (v - kHazeNear) / 4096 + kHazeNear;
    return (uint32_t)v & ~0x1FFu;
}

// To the nearest whole number, halves away from zero, as std::llround
// without the call: below 2^62 the truncation and the fraction it leaves
// are exact.
inline int64_t RoundNearest(double v) {
    // Magnitudes from 4.6e18 up, and NaN, fall back to std::llround.
    if (!(std::fabs(v) < 4.6e18)) return std::llround(v);
    const double t = (double)(int64_t)v, f = v - t;
    // 2.5 gives t = 2 and f = 0.5, so 3; −2.5 gives −3, matching llround's halves away from zero.
    return (int64_t)t + (f >= 0.5) - (f <= -0.5);
}

// Vertices of one mesh into the scratch from `first`, at origin.
void VerticesTransform(const PakGeometry* mesh, const Matrix& m, const FixVec3& origin, RenderVertex* out) {
    const int32_t nearPlane = ViewNearDistance;
    const bool far = render_Object.far != 0;
    for (int32_t k = 0; k < mesh->vertexCount; k++) {
        const PakVertex& pv = mesh->vertices[k];
        RenderVertex& v = out[k];
        const double x = pv.x, y = pv.y, z = pv.z;
        // origin is the view-space place of the object, or of a part's pivot, so these are view
        // coordinates.
        v.viewX = (int32_t)(RoundNearest(m.d[0][0] * x + m.d[0][1] * y + m.d[0][2] * z) + origin.x);
        v.viewY = (int32_t)(RoundNearest(m.d[1][0] * x + m.d[1][1] * y + m.d[1][2] * z) + origin.y);
        v.viewZ = (int32_t)(RoundNearest(m.d[2][0] * x + m.d[2][1] * y + m.d[2][2] * z) + origin.z);
        v.screen.u = pv.words[5];
        v.screen.v = pv.words[6];
        // A vertex nearer than the near plane keeps screen (0, 0); Classify then decides its
        // triangle in view space rather than on screen.
        v.screen.x = v.screen.y = 0;
        if (v.viewZ >= nearPlane) {
            const FixVec3 p = {v.viewX, v.viewY, v.viewZ};
            FixScreenPoint sp;
            fix_ProjectToScreen(&p, &sp);
            v.screen.x = sp.x;
            v.screen.y = sp.y;
        }
        // Far objects get their haze shade here. Near ones get a placeholder that SortedDraw
        // overwrites with CornerShade before each triangle.
        v.screen.colour = far ? HazeShade(v.viewZ) : 0x100000;
    }
}

// 1 draw, 2 facing away, 4 outside. Model triangles that face the eye run
// clockwise on the screen.
int32_t Classify(const RenderVertex* a, const RenderVertex* b, const RenderVertex* c) {
    const int32_t nearPlane = ViewNearDistance;
    // A triangle with all three corners behind the near plane is dropped.
    const int32_t nearCount = (a->viewZ < nearPlane) + (b->viewZ < nearPlane) + (c->viewZ < nearPlane);
    if (nearCount == 3) return 4;
    if (nearCount > 0) {
        const FixVec3 p0 = {a->viewX, a->viewY, a->viewZ}, p1 = {b->viewX, b->viewY, b->viewZ},
                      p2 = {c->viewX, c->viewY, c->viewZ};
        FixVec3 n;
        fix_TriangleNormal(&p0, &p1, &p2, &n);
        const int64_t sx = (int64_t)p0.x + p1.x + p2.x, sy = (int64_t)p0.y + p1.y + p2.y,
                      sz = (int64_t)p0.z + p1.z + p2.z;
        // With a corner behind the near plane its screen place is unusable, so facing is tested in
        // view space. The sum of the corners (three times the centroid) dotted with the normal is
        // negative when the triangle faces the eye.
        return sx * n.x + sy * n.y + sz * n.z < 0 ? 1 : 2;
    }
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const int32_t x0 = a->screen.x, x1 = b->screen.x, x2 = c->screen.x;
    const int32_t y0 = a->screen.y, y1 = b->screen.y, y2 = c->screen.y;
    // All three corners outside the same side of the surface's clip rectangle.
    if (draw_TriangleOutsideClip(s, x0, y0, x1, y1, x2, y2)) return 4;
    const int64_t dx1 = (int64_t)x0 - x1, dx2 = (int64_t)x0 - x2;
    const int64_t dy1 = (int64_t)y0 - y1, dy2 = (int64_t)y0 - y2;
    // The sign of the screen cross product: positive is taken as facing the eye.
    return dx1 * dy2 - dy1 * dx2 > 0 ? 1 : 2;
}

bool PartCollects(const PakSubObject& part) {
    if (part.flags & (RENDER_PART_HIDDEN | RENDER_PART_NO_TRIANGLES)) return false;
    // The level's time of day 1 (the first, stored from 0).
    if ((part.flags & RENDER_PART_NOT_DUSK) && world_Process.level.level_TimeOfDay == 0) return false;
    return true;
}

// Skips polygons without a face or with a vertex outside the mesh. A normal outside the mesh
// becomes null, which CornerShade shades with ambient light. Back faces are kept only for
// double-sided materials. Once LIST_SORT_PAIRS triangles are held, further ones are counted in
// droppedTriangles.
void Collect(const PakGeometry* mesh, RenderVertex* verts, NormalCache* normals, uint8_t frame0, bool sumKeyOnly) {
    for (int32_t i = 0; i < mesh->polygonCount; i++) {
        const PakPolygon& p = mesh->polygons[i];
        RenderVertex* v[3];
        NormalCache* n[3];
        bool ok = p.face != nullptr;
        for (int32_t k = 0; k < 3 && ok; k++) {
            const ptrdiff_t vi = p.vertex[k] - mesh->vertices;
            if (!p.vertex[k] || vi < 0 || vi >= mesh->vertexCount) ok = false;
            else v[k] = &verts[vi];
            const ptrdiff_t ni = p.normal[k] ? p.normal[k] - mesh->normals : -1;
            n[k] = ni >= 0 && ni < mesh->normalCount ? &normals[ni] : nullptr;
        }
        if (!ok) continue;
        const int32_t cls = Classify(v[0], v[1], v[2]);
        if (cls == 4) continue;
        if (cls == 2 && !(p.face->flags & RENDER_MAT_DOUBLE_SIDED)) continue;
        // Depths are shifted down by 8 before summing. The nearest and farthest keys below
        // multiply by 3 to keep the sum's scale: depths 100, 200, 300 give 600, 300 or 900.
        const int64_t z0 = v[0]->viewZ >> 8, z1 = v[1]->viewZ >> 8, z2 = v[2]->viewZ >> 8;
        int64_t key = z0 + z1 + z2;
        if (!sumKeyOnly) {
            if (p.face->flags & RENDER_FLAG_KEY_NEAREST) key = 3 * std::min({z0, z1, z2});
            else if (p.face->flags & RENDER_FLAG_KEY_FARTHEST) key = 3 * std::max({z0, z1, z2});
        }
        if (g_collectedCount >= LIST_SORT_PAIRS) {
            render_Object.droppedTriangles++;
            continue;
        }
        Collected& c = g_collected[g_collectedCount];
        c.polygon = &p;
        c.mesh = mesh;
        for (int32_t k = 0; k < 3; k++) c.v[k] = v[k], c.n[k] = n[k];
        c.facing = (uint8_t)cls;
        c.frame0 = frame0;
        // The pair's key field holds the index into g_collected, and its value is the depth key
        // clamped to 32 bits.
        list_Process.list_SortArrayB[g_collectedCount] = ListSortPair{g_collectedCount, (int32_t)std::clamp<int64_t>(key, INT32_MIN, INT32_MAX)};
        g_collectedCount++;
    }
}

// The material a triangle is drawn with: the back one for a facing-away
// triangle of a pair, or the animation frame's; null when the index leaves
// the mesh's materials.
const PakFace* MaterialPick(const Collected& c, const uint8_t* frames) {
    // A face outside the mesh's material array gives null, and the triangle is skipped.
    const PakFace* face = c.polygon->face;
    const PakGeometry* mesh = c.mesh;
    const ptrdiff_t index = face - mesh->faces;
    if (index < 0 || index >= mesh->faceCount) return nullptr;
    const uint8_t link = face->tail[2];
    ptrdiff_t chosen = index;
    // A link of 0x7F or more marks a front/back pair: a facing-away triangle takes the next
    // material.
    if (link >= 0x7f) {
        if (c.facing == 2) chosen = index + 1;
    } else {
        const uint32_t count = face->tail[1];
        // One frame or none: no animation.
        if (count > 1) {
            // Slot 0 is the frame saved with the triangle's part; slots 1..31 come from the frame
            // table. With count 4 and frame 6, 6 & 3 = 2 picks index + 2.
            const uint32_t frame = (link & 31) == 0 ? c.frame0 : frames[link & 31];
            chosen = index + (ptrdiff_t)(frame & (count - 1));
        }
    }
    // A chosen entry past the mesh's materials gives null, and the triangle is skipped.
    return chosen < mesh->faceCount ? &mesh->faces[chosen] : nullptr;
}

// Each product is shifted down by 14 before summing, so overflow is avoided per term.
int32_t Dot14(const FixVec3& a, const PakNormal& n) {
    return (int32_t)((((int64_t)a.x * n.x) >> 14) + (((int64_t)a.y * n.y) >> 14) + (((int64_t)a.z * n.z) >> 14));
}

uint32_t CornerShade(const PakFace* face, NormalCache* cache, const PakNormal* normal, bool back) {
    const RenderObjectState& st = render_Object;
    int32_t level;
    // A nonzero byte15 fixes the face's light level, skipping lighting altogether.
    if (face->byte15) {
        level = face->byte15;
    } else if (!cache || !normal) {
        level = st.ambient;
    } else {
        // The diffuse level is computed once per normal per draw: dot(light, normal) >> 9, negated
        // for back faces, floored at 0, plus ambient, capped at the maximum. A later triangle
        // sharing the normal reuses it.
        if (!cache->diffuseDone) {
            int32_t d = Dot14(g_lightModel, *normal) >> 9;
            if (back) d = -d;
            d = std::min(std::max(d, 0) + st.ambient, st.maximum);
            cache->diffuse = (uint8_t)std::clamp(d, 0, 255);
            cache->diffuseDone = 1;
        }
        level = cache->diffuse;
        const uint8_t shift = face->byte20, selector = face->byte21;
        // Specular light is added only when the face gives both a shift (byte20) and a power
        // selector (byte21).
        if (shift && selector) {
            if (!cache->specDone) {
                int64_t d = Dot14(g_eye, *normal);
                if (back) d = -d;
                d = std::max<int64_t>(d, 0);
                const int64_t q = d >> 8;
                const int64_t sq = (q * q) >> 8;
                // spec1 is linear; spec2 is the square; spec4 is the fourth power of d scaled
                // down, each capped at 255.
                cache->spec1 = (uint8_t)std::min<int64_t>((d >> 9) | 1, 255);
                cache->spec2 = (uint8_t)std::min<int64_t>((q * q) >> 9, 255);
                // A model's normal is not always of unit length: past 512 the
                // square is over 255 anyway, and squaring more could overflow.
                cache->spec4 = (uint8_t)(sq >= 512 ? 255 : std::min<int64_t>((sq * sq) >> 9, 255));
                cache->specDone = 1;
            }
            const int32_t power = selector == 1 ? cache->spec1 : selector == 2 ? cache->spec2 : cache->spec4;
            // The chosen power, shifted left by byte20 and then down by 8, is added on top of
            // diffuse.
            level += (int32_t)(((int64_t)power << (shift & 31)) >> 8);
        }
    }
    // For example, level 96 gives 96 << 13 = 0xC0000; the low nine bits are cleared, as in
    // HazeShade.
    const int64_t shade = std::clamp<int64_t>((int64_t)level << 13, kShadeMin, kShadeMax);
    return (uint32_t)shade & ~0x1FFu;
}

// Scans the pack's texture entries for a non-colour entry with the same image. The last hit is
// remembered in statics, so repeated faces skip the scan; misses are not remembered.
PakTextureImage* CardTextureFor(const PakFace* face) {
    static const uint8_t* lastImage = nullptr;
    static PakTextureImage* lastRecord = nullptr;
    if (!face->texture) return nullptr;
    if (face->texture == lastImage) return lastRecord;
    for (int32_t i = 0; i < world_Flight.pak.pak_Textures.count && i < PAK_TEXTURE_ENTRIES; i++) {
        PakTextureEntry& e = world_Flight.pak.pak_Textures.entries[i];
        if (!e.isColour && e.image == face->texture) {
            lastImage = face->texture;
            lastRecord = &e.card;
            return lastRecord;
        }
    }
    return nullptr;
}

// The colour word the triangle path takes: palette index in the low byte,
// red, green, blue above it.
int32_t ColourWord(const PakFace* face) {
    if (face->flags & PAK_FACE_5BIT) return (int32_t)face->colour;
    // The top byte moves to the bottom and the low 24 bits move up: 0x0F112233 becomes 0x1122330F.
    return (int32_t)(((face->colour & 0xFFFFFFu) << 8) | (face->colour >> 24));
}

// Light and eye in model space: turned back by the object's angles.
void LightSetUp(const ObjectRecord* o) {
    // The eye direction is the object-to-camera difference, wrapped. A camera exactly at the
    // object leaves it zero, and it is not normalized.
    FixVec3 eye = {Wrap(view_State.position.x, o->position.x), Wrap(view_State.position.y, o->position.y),
                   Wrap(view_State.position.z, o->position.z)};
    if (eye.x | eye.y | eye.z) fix_NormalizeExact(&eye);
    // Halved to the same length as render_Object.light, which render_LightDirectionSetC also
    // halves.
    eye = {eye.x / 2, eye.y / 2, eye.z / 2};
    FixVec3 light = render_Object.light;
    // Negated angles, applied Y, X, Z (the reverse of MatrixBuild's Z, X, Y), turn both vectors
    // back into model space.
    LoadAngles(-o->angles.heading, -o->angles.pitch, -o->angles.roll);
    FixVec3 both[2] = {eye, light};
    RotateAll(both, 2, fix_RotateAboutY, fix_RotateAboutX, fix_RotateAboutZ);
    g_eye = both[0];
    g_lightModel = both[1];
}

// Sorts descending by key, so the farthest triangles are drawn first. The shade table is 0 for far
// objects and 1 for near ones, and table 0 is put back at the end.
void SortedDraw(void) {
    list_Process.list_SortCountB = g_collectedCount;
    list_SortDescB();
    const bool far = render_Object.far != 0;
    if (frame_Process.render_ShadeTables[far ? 0 : 1]) rast_Process.poly_SpanState.shadeTable = frame_Process.render_ShadeTables[far ? 0 : 1];
    RenderTriangleState& tri = render_Tri;
    tri.nearPlane = ViewNearDistance;
    for (int32_t i = 0; i < g_collectedCount; i++) {
        // The sorted pair's key is the index of the collected triangle.
        const Collected& c = g_collected[list_Process.list_SortArrayB[i].key];
        const PakFace* face = MaterialPick(c, render_Object.frameTable);
        if (!face) continue;
        const bool back = c.facing == 2;
        if (!far)
            for (int32_t k = 0; k < 3; k++)
                c.v[k]->screen.colour = CornerShade(face, c.n[k], c.polygon->normal[k], back);
        // A facing-away, double-sided triangle is drawn with its winding reversed.
        tri.reverseWinding = back ? 1 : 0;
        tri.renderFlags = face->flags;
        int32_t colour;
        if (face->flags & PAK_FACE_TEXTURED) {
            tri.texture = face->texture;
            tri.cardTexture = hw3d_Process.hw3d_Active ? CardTextureFor(face) : nullptr;
            rast_Process.poly_SpanState.textureShiftU = face->log2Width;
            rast_Process.poly_SpanState.textureShiftV = face->log2Height;
            // A colour of −1 marks a textured triangle; ColourWord is used only for flat ones.
            colour = -1;
        } else {
            colour = ColourWord(face);
        }
        render_ModelTriangleDraw(c.v[0], c.v[1], c.v[2], colour);
        render_Object.drawnTriangles++;
    }
    if (frame_Process.render_ShadeTables[0]) rast_Process.poly_SpanState.shadeTable = frame_Process.render_ShadeTables[0];
}

// Far objects are neither lit nor given a light set-up. Otherwise the cache is cleared for
// `normals` entries, which must not exceed g_normals' size.
void ShadingSetUp(const ObjectRecord* o, size_t normals) {
    if (!render_Object.far) {
        std::fill(g_normals.begin(), g_normals.begin() + (ptrdiff_t)normals, NormalCache{});
        LightSetUp(o);
    }
}

void PaletteSelect(const _PAK_HEADER* model) {
    if (!model->palette) return;
    // Palette slot 2 for far objects, 1 for near ones; the card is told to select 1.
    pal_SelectPalref(model->palette, render_Object.far ? 2 : 1);
    if (hw3d_Process.hw3d_Active && hw3d_Process.hw3d_Descriptor.selectPalette) hw3d_Process.hw3d_Descriptor.selectPalette(1);
}

uint16_t Pixel16(uint8_t index) {
    const uint8_t* rgb = &pal_Process.pal_Current.palette[index * 3];
    // A fixed 5-6-5 pixel: top bits of red, green and blue from the current palette.
    return (uint16_t)((rgb[0] >> 3) << 11 | (rgb[1] >> 2) << 5 | (rgb[2] >> 3));
}

void DotsDraw(const PakSubObject& part, const RenderVertex* verts, int32_t count) {
    const uint8_t f = part.flags;
    // Only parts flagged DOTS draw their vertices as points, and night-only dots only at night.
    if (!(f & RENDER_PART_DOTS) || ((f & RENDER_PART_NIGHT_DOTS) && !world_Process.level.level_Night)) return;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const uint8_t index = part.colour[0];
    for (int32_t k = 0; k < count; k++) {
        const RenderVertex& v = verts[k];
        if (v.viewZ < ViewNearDistance) continue;
        // Screen coordinates carry seven fraction bits; the pixel is tested against the clip
        // rectangle.
        const int32_t x = v.screen.x >> 7, y = v.screen.y >> 7;
        if (x < s.clipX1 || x >= s.clipX2 || y < s.clipY1 || y >= s.clipY2) continue;
        if (hw3d_Process.hw3d_Active) {
            if (!hw3d_Process.hw3d_Descriptor.line) continue;
            _HW3D_VERTEX h{};
            h.x = v.screen.x;
            h.y = v.screen.y;
            h.weight = 256;
            h.colour = 0xFF7F7F7F;
            const uint8_t* rgb = &pal_Process.pal_Current.palette[index * 3];
            // The card draws each dot as a line from the point to itself, with its colour in
            // 0x00BBGGRR order.
            hw3d_Process.hw3d_Descriptor.line(&h, &h, (uint32_t)rgb[2] << 16 | (uint32_t)rgb[1] << 8 | rgb[0], 4, 0);
            continue;
        }
        if (!s.base) continue;
        uint8_t* p = s.base + (size_t)y * (size_t)s.bytesPerRow + (size_t)x * (size_t)s.bytesPerPixel;
        // Software writes the palette index at 8 bits and Pixel16 at 16 bits; other depths draw
        // nothing.
        if (s.bytesPerPixel == 1) {
            *p = index;
        } else if (s.bytesPerPixel == 2) {
            const uint16_t px = Pixel16(index);
            std::memcpy(p, &px, 2);
        }
    }
}

void ScratchReserve(size_t vertices, size_t normals) {
    // Grows only: a smaller model never shrinks the scratch.
    if (g_vertices.size() < vertices) g_vertices.resize(vertices);
    if (g_normals.size() < normals) g_normals.resize(normals);
}

// Order matters here: vertices and ShadingSetUp must both be done before SortedDraw reads them.
// Dots come after the triangles, so they sit on top.
void SinglePartDraw(ObjectRecord* o, const _PAK_HEADER* model, PakSubObject& part) {
    if (o->drawFlags & RENDER_DRAW_NEVER) return;
    const PakGeometry* mesh = part.geometry;
    if (!mesh || !render_ObjectVisible(o, mesh)) return;
    // Frame table slot 0 is the object's frame; the other slots stay zero.
    std::memset(render_Object.frameTable, 0, sizeof render_Object.frameTable);
    render_Object.frameTable[0] = o->frame;
    g_collectedCount = 0;
    ScratchReserve((size_t)mesh->vertexCount, (size_t)mesh->normalCount);
    Matrix m;
    MatrixBuild(o, nullptr, true, &m);
    VerticesTransform(mesh, m, o->viewPosition, g_vertices.data());
    PaletteSelect(model);
    ShadingSetUp(o, (size_t)mesh->normalCount);
    if (PartCollects(part)) Collect(mesh, g_vertices.data(), g_normals.data(), o->frame, false);
    SortedDraw();
    DotsDraw(part, g_vertices.data(), mesh->vertexCount);
}

void MultiPartDraw(ObjectRecord* o, const _PAK_HEADER* model, int32_t levelIndex, PakModel* level) {
    if (o->drawFlags & RENDER_DRAW_NEVER) return;
    PakSubObject* parts = level->subObjects;
    const int32_t count = level->subObjectCount;
    const PakGeometry* body = parts[0].geometry;
    if (!body || !render_ObjectVisible(o, body)) return;
    if (body->pointCount <= 0 || !body->points) return;  // no pivots: nothing to hang the parts on

    // The hook may change any part for this draw only: all of them are put back.
    const bool hooked = o->partHook != nullptr;
    if (hooked) {
        g_saved.resize((size_t)count);
        for (int32_t i = 0; i < count; i++) {
            std::memcpy(g_saved[(size_t)i].angles, parts[i].angles, sizeof parts[i].angles);
            g_saved[(size_t)i].flags = parts[i].flags;
        }
        render_Object.hookLastPart = count - 1;
        render_Object.hookFirstPart = parts;
        o->partHook(o, levelIndex);
    }

    // Scratch sized for every part end to end; the offsets vAt and nAt below follow the same
    // layout.
    size_t vertices = 0, normals = 0;
    for (int32_t i = 0; i < count; i++)
        if (parts[i].geometry) vertices += (size_t)parts[i].geometry->vertexCount, normals += (size_t)parts[i].geometry->normalCount;
    ScratchReserve(vertices, normals);
    std::memset(render_Object.frameTable, 0, sizeof render_Object.frameTable);
    g_collectedCount = 0;

    // Body first: its matrix also places the pivots.
    Matrix m;
    // The body turns by part 0's angles on top of the object's.
    MatrixBuild(o, parts[0].angles, true, &m);
    VerticesTransform(body, m, o->viewPosition, g_vertices.data());
    PaletteSelect(model);
    ShadingSetUp(o, normals);
    // A part flagged FRAME0 always shows frame 0 instead of the object's frame.
    const uint8_t bodyFrame = (parts[0].flags & RENDER_PART_FRAME0) ? 0 : o->frame;
    render_Object.frameTable[0] = bodyFrame;
    if (PartCollects(parts[0])) Collect(body, g_vertices.data(), g_normals.data(), bodyFrame, false);
    g_pivots.resize((size_t)body->pointCount);
    // The body's points, turned by the body matrix, are view-space offsets from the object: part i
    // hangs on point i − 1.
    for (int32_t k = 0; k < body->pointCount; k++) {
        const PakPoint& p = body->points[k];
        FixVec3& out = g_pivots[(size_t)k];
        out.x = (int32_t)((m.fixed[0][0] * p.x + m.fixed[0][1] * p.y + m.fixed[0][2] * p.z) >> 16);
        out.y = (int32_t)((m.fixed[1][0] * p.x + m.fixed[1][1] * p.y + m.fixed[1][2] * p.z) >> 16);
        out.z = (int32_t)((m.fixed[2][0] * p.x + m.fixed[2][1] * p.y + m.fixed[2][2] * p.z) >> 16);
    }
    size_t vAt = body ? (size_t)body->vertexCount : 0, nAt = (size_t)body->normalCount;
    // Where each part's vertices start in the scratch. SIZE_MAX marks a part that was not
    // transformed, so its dots are skipped.
    static std::vector<size_t> partAt;
    partAt.assign((size_t)count, 0);
    for (int32_t i = 1; i < count; i++) {
        PakSubObject& part = parts[i];
        const PakGeometry* mesh = part.geometry;
        partAt[(size_t)i] = vAt;
        if (!mesh) continue;
        if (!(part.flags & RENDER_PART_HIDDEN) && i - 1 < body->pointCount) {
            const FixVec3& pv = g_pivots[(size_t)(i - 1)];
            const FixVec3 origin = {(int32_t)((uint32_t)o->viewPosition.x + (uint32_t)pv.x),
                                    (int32_t)((uint32_t)o->viewPosition.y + (uint32_t)pv.y),
                                    (int32_t)((uint32_t)o->viewPosition.z + (uint32_t)pv.z)};
            // m is rebuilt for each part, which is safe because the pivots were already taken from
            // the body matrix.
            MatrixBuild(o, part.angles, true, &m);
            VerticesTransform(mesh, m, origin, &g_vertices[vAt]);
            const uint8_t frame = (part.flags & RENDER_PART_FRAME0) ? 0 : o->frame;
            render_Object.frameTable[0] = frame;
            if (PartCollects(part)) Collect(mesh, &g_vertices[vAt], &g_normals[nAt], frame, false);
        } else {
            // Hidden, or no pivot to hang it on: no dots either.
            partAt[(size_t)i] = SIZE_MAX;
        }
        // The offsets advance for hidden parts too, so the layout matches the sizes reserved
        // above.
        vAt += (size_t)mesh->vertexCount;
        nAt += (size_t)mesh->normalCount;
    }
    SortedDraw();
    DotsDraw(parts[0], g_vertices.data(), body->vertexCount);
    for (int32_t i = 1; i < count; i++)
        if (parts[i].geometry && partAt[(size_t)i] != SIZE_MAX)
            DotsDraw(parts[i], &g_vertices[partAt[(size_t)i]], parts[i].geometry->vertexCount);

    if (hooked) {
        for (int32_t i = 0; i < count; i++) {
            std::memcpy(parts[i].angles, g_saved[(size_t)i].angles, sizeof parts[i].angles);
            parts[i].flags = g_saved[(size_t)i].flags;
        }
        render_Object.hookFirstPart = nullptr;
    }
}
LIFE_OBJECT(LIFE_PROCESS, MultiPartDraw::partAt)

bool DrawObject(ObjectRecord* o) {
    // Returns whether any triangle reached render_Tri, by comparing its submitted count before and
    // after.
    if (!o || !o->model) return false;
    _PAK_HEADER* model = o->model;
    const int32_t levelIndex = render_DetailSelect(o);
    // The status string gets the model's name, bounded by its field, even when nothing is then
    // drawn.
    snprintf(app_Process.app_StatusString, sizeof app_Process.app_StatusString, "%.*s", (int)sizeof model->name, model->name);
    // No level of detail is near enough: nothing is drawn.
    if (levelIndex < 0) return false;
    PakModel* level = model->models[levelIndex].model;
    if (!level || level->subObjectCount <= 0 || !level->subObjects) return false;
    // The near plane is read from the view on every object draw.
    ViewNearDistance = view_Process.view_NearPlane;
    // Past RENDER_FAR_OBJECT the object is hazed rather than lit, and draws with shade table 0.
    render_Object.far = o->viewPosition.z > RENDER_FAR_OBJECT ? 1 : 0;
    const int32_t before = render_Tri.submitted;
    if (level->subObjectCount == 1) SinglePartDraw(o, model, level->subObjects[0]);
    else MultiPartDraw(o, model, levelIndex, level);
    // The view rotation is made current again, since the model draw left other trig loaded.
    ViewRotationLoad();
    render_Tri.texture = nullptr;
    render_Tri.cardTexture = nullptr;
    return render_Tri.submitted != before;
}

}  // namespace

void render_ObjectDraw(ObjectRecord* object) { DrawObject(object); }

// The destroyed form of a static object: it keeps its record and is drawn
// by the standard routine from the model it has now (the static-modify
// event that follows its destruction sets that model).
void render_DestroyedDraw(ObjectRecord* object) { DrawObject(object); }

int32_t render_ObjectDrawC(ObjectRecord* object) { return DrawObject(object) ? 1 : 0; }

// The flare's glare is set up before its model is drawn.
void render_FlareDraw(ObjectRecord* object) {
    sky_GlareFromObject(object, RENDER_FLARE_GLARE_RADIUS);
    render_ObjectDraw(object);
}

void render_ObjectKindDraw(ObjectRecord* object) {
    if (!object) return;
    // A kind not listed draws nothing.
    switch (object->drawKind) {
    case OBJ_DRAW_NONE: break;
    case OBJ_DRAW_OBJECT: render_ObjectDraw(object); break;
    case OBJ_DRAW_AIRCRAFT: plane_ObjectDraw(object); break;
    case OBJ_DRAW_DESTROYED: render_DestroyedDraw(object); break;
    case OBJ_DRAW_SPRITE: fx_SpriteDraw(object); break;
    case OBJ_DRAW_SPRITE_SCALED: fx_SpriteDrawScaled(object); break;
    case OBJ_DRAW_TRAIL: fx_TrailDraw(object); break;
    case OBJ_DRAW_FLARE: render_FlareDraw(object); break;
    }
}

int32_t render_DetailSelect(const ObjectRecord* object) {
    if (!object || !object->model || !object->model->models) return -1;
    const _PAK_HEADER* model = object->model;
    if (model->modelCount <= 0) return -1;
    // forceFinest always picks level 0.
    if (render_Object.forceFinest) return 0;
    const FixVec3 d = {Wrap(view_State.position.x, object->position.x), Wrap(view_State.position.y, object->position.y),
                       Wrap(view_State.position.z, object->position.z)};
    const int32_t distance = fix_ApproxLength(&d);
    // Picks the first level whose size reaches the approximate distance. With sizes 1000 and 5000,
    // a distance of 3000 picks level 1; with every size below the distance it gives −1.
    for (int32_t i = 0; i < model->modelCount; i++)
        if (model->models[i].size >= distance) return i;
    return -1;
}

uint32_t render_SphereOutcode(int32_t x, int32_t y, int32_t depth, int32_t radius) {
    // Bits 1 and 2 are the x sides; 4 and 8 are the y sides. The radius is widened by 9/8
    // horizontally and 45/32 vertically, and y by 5/4. For example, x = 2000, depth 1000, radius
    // 800: 2000 − 900 > 1000 sets bit 1. Zero means no side has the sphere wholly outside.
    const int64_t z = depth, r9 = (int64_t)radius * 9 / 8, r45 = (int64_t)radius * 45 / 32;
    const int64_t y5 = (int64_t)y * 5 / 4;
    uint32_t code = 0;
    if ((int64_t)x - r9 > z) code |= 1;
    if (-(int64_t)x - r9 > z) code |= 2;
    if (y5 - r45 > z) code |= 4;
    if (-y5 - r45 > z) code |= 8;
    return code;
}

int32_t render_ObjectVisible(const ObjectRecord* object, const PakGeometry* mesh) {
    if (!object || !mesh) return 0;
    // The mesh's bounding radius is read from words[4], the slot fx_TrailDraw fills for its
    // sphere.
    const int32_t r = (int32_t)mesh->words[4];
    const int64_t near = (int64_t)object->viewPosition.z + r;
    // Depth plus radius must lie in [RENDER_NEAR_DEPTH, RENDER_CULL_DEPTH), or the object is
    // culled even with NO_CULL set.
    if (near < RENDER_NEAR_DEPTH || near >= RENDER_CULL_DEPTH) return 0;
    if (object->drawFlags & RENDER_DRAW_NO_CULL) return 1;
    return render_SphereOutcode(object->viewPosition.x, object->viewPosition.y, object->viewPosition.z, r) == 0;
}

void render_ObjectToViewSpace(ObjectRecord* object) {
    if (!object) return;
    // The object's place relative to the eye, wrapped, turned Y, X, Z by the view; this overwrites
    // viewPosition.
    FixVec3 v = {Wrap(object->position.x, view_State.position.x), Wrap(object->position.y, view_State.position.y),
                 Wrap(object->position.z, view_State.position.z)};
    ViewRotationLoad();
    fix_RotateAboutY(&v, &v);
    fix_RotateAboutX(&v, &v);
    fix_RotateAboutZ(&v, &v);
    object->viewPosition = v;
}

void render_ObjectToViewSpaceC(ObjectRecord* object) { render_ObjectToViewSpace(object); }

void render_LightDirectionSetC(int32_t x, int32_t y, int32_t z) {
    FixVec3 v = {x, y, z};
    // An all-zero direction falls back to the default sun.
    if (!(x | y | z)) v = kDefaultSun;
    fix_NormalizeExact(&v);
    // Halved after normalizing, to the same length as LightSetUp's eye.
    render_Object.light = {v.x / 2, v.y / 2, v.z / 2};
}

void render_LightDirectionSet(void) { render_LightDirectionSetC(kDefaultSun.x, kDefaultSun.y, kDefaultSun.z); }

void render_PartFlagsClear(PakSubObject* firstPart) {
    if (!firstPart) return;
    // Clears parts 0..hookLastPart. The range is valid only inside a part hook, where
    // MultiPartDraw has set it; the flags are restored after the draw.
    for (int32_t i = 0; i <= render_Object.hookLastPart; i++) firstPart[i].flags = 0;
}

void render_ModelDrawSorted(ObjectRecord* object) {
    if (!object || !object->model || (object->drawFlags & RENDER_DRAW_NEVER)) return;
    const _PAK_HEADER* model = object->model;
    if (model->modelCount <= 0 || !model->models) return;
    // Only the coarsest level's first part is used, without the object's scale.
    PakModel* level = model->models[model->modelCount - 1].model;
    if (!level || level->subObjectCount <= 0 || !level->subObjects || !level->subObjects[0].geometry) return;
    const PakGeometry* mesh = level->subObjects[0].geometry;
    ScratchReserve((size_t)mesh->vertexCount, (size_t)mesh->normalCount);
    ObjectRecord plain = *object;
    plain.drawFlags &= (uint8_t)~RENDER_DRAW_SCALED;
    Matrix m;
    // Built without the view rotation: the offsets stay in world axes so each vertex can be
    // dropped onto the terrain.
    MatrixBuild(&plain, nullptr, false, &m);
    const int32_t nearPlane = ViewNearDistance;
    for (int32_t k = 0; k < mesh->vertexCount; k++) {
        const PakVertex& pv = mesh->vertices[k];
        RenderVertex& v = g_vertices[(size_t)k];
        const double x = pv.x, y = pv.y, z = pv.z;
        // Each vertex keeps its world x and z around the object, while y is taken from the terrain
        // height under it; this flattens the model onto the ground.
        FixWorldPos w = {object->position.x + (uint32_t)(int32_t)std::llround(m.d[0][0] * x + m.d[0][1] * y + m.d[0][2] * z),
                         0,
                         object->position.z + (uint32_t)(int32_t)std::llround(m.d[2][0] * x + m.d[2][1] * y + m.d[2][2] * z)};
        w.y = (uint32_t)terrain_HeightBilinear(&w);
        FixVec3 r = {Wrap(w.x, view_State.position.x), Wrap(w.y, view_State.position.y), Wrap(w.z, view_State.position.z)};
        ViewRotationLoad();
        fix_RotateAboutY(&r, &r);
        fix_RotateAboutX(&r, &r);
        fix_RotateAboutZ(&r, &r);
        v.viewX = r.x, v.viewY = r.y, v.viewZ = r.z;
        // A flat 0x100000 shade and the vertex's texture coordinates; a vertex behind the near
        // plane keeps screen (0, 0).
        v.screen = PolyVertex{0, 0, pv.words[5], pv.words[6], 0x100000};
        if (r.z >= nearPlane) {
            FixScreenPoint sp;
            fix_ProjectToScreen(&r, &sp);
            v.screen.x = sp.x;
            v.screen.y = sp.y;
        }
    }
    // Drawn as a near object, so it is lit; its triangles sort only by summed depth.
    render_Object.far = 0;
    std::memset(render_Object.frameTable, 0, sizeof render_Object.frameTable);
    render_Object.frameTable[0] = object->frame;
    g_collectedCount = 0;
    ShadingSetUp(object, (size_t)mesh->normalCount);
    Collect(mesh, g_vertices.data(), g_normals.data(), object->frame, true);
    SortedDraw();
    ViewRotationLoad();
}

void plane_ObjectDraw(ObjectRecord* object) {
    if (!object) return;
    // The card value is set before the model check, so it is set even for an object without a
    // model.
    if (hw3d_Process.hw3d_Active && hw3d_Process.hw3d_Descriptor.setValue) hw3d_Process.hw3d_Descriptor.setValue(app_Process.app_ModeWord == 4 ? 0 : -0x400);
    if (!object->model) return;
    render_ObjectToViewSpace(object);
    const int64_t above = (int64_t)object->position.y - terrain_HeightMax4(&object->position);
    // Within RENDER_SHADOW_HEIGHT of the highest nearby terrain, and not in mode 4, the flattened
    // model is drawn at ground height first; the height is then put back for the real draw.
    if (above < RENDER_SHADOW_HEIGHT && app_Process.app_ModeWord != 4) {
        const uint32_t height = object->position.y;
        object->position.y = (uint32_t)terrain_HeightBilinear(&object->position);
        render_ModelDrawSorted(object);
        object->position.y = height;
    }
    render_ObjectDraw(object);
    // The plume runs only for the player's object, only on the card, and only while the engine has
    // set the pass.
    if (fx_plume_Process.fx_PlumePass && hw3d_Process.hw3d_Active && object == render_PlayerObject()) fx_PlumeFrame(object);
}

void obj_FrameCellInsert(ObjectRecord* object) {
    DepthLevel& d = world_Process.terrain.depth_Level;
    // Nothing is linked when the cell tables are absent.
    if (!object || !d.dynamicHeads || !d.dynamicStamps) return;
    const uint32_t n = obj_CellIndex(object->position.x, object->position.z);
    // A cell stamped in an earlier frame holds last frame's objects: empty it.
    if (d.dynamicStamps[n] != terrain_draw_Process.terrain_Pass.frameStamp) {
        d.dynamicStamps[n] = terrain_draw_Process.terrain_Pass.frameStamp;
        d.dynamicHeads[n] = nullptr;
    }
    // Pushed at the head of the cell's list through freeLink, so the latest insert comes first.
    object->freeLink = d.dynamicHeads[n];
    d.dynamicHeads[n] = object;
}
