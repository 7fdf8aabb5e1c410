// 3D projection and wireframe markers.
#include "render/draw3d.h"

#include <cstdio>

#include "base/units.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/dtext.h"
#include "display/font.h"
#include "display/otw.h"
#include "display/project.h"
#include "render/view.h"
#include "world/objrec.h"

BitmapFont* draw_LabelFont = nullptr;

namespace {

// View flag: leader lines end at the screen centre.
constexpr uint32_t kLeaderToCentre = 0x100;

// The current box frame: the matrix and position of draw_Box3D.
MathFrame g_boxFrame = {{0, 0, 0}, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};

// The near test compares camera depth with ViewNearDistance shifted down by 7, i.e. divided by 128
// and rounded down: 0x670 (1648) gives 12.
int32_t NearDistance() { return ViewNearDistance >> 7; }

// Clamps instead of truncating, so an end pushed past the int32 range stays at the edge rather
// than wrapping to the other side: INT32_MAX + 10 stays INT32_MAX.
int32_t Sat32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

// Takes 64-bit ends so callers can add pixel offsets to projected points without overflow; the
// ends are saturated before the clipped line routine sees them.
void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int32_t slot) {
    draw_ClipLineC(Sat32(x1), Sat32(y1), Sat32(x2), Sat32(y2), slot);
}

// World coordinates wrap, as the world does.
FixWorldPos Offset(const FixWorldPos& p, int64_t dx, int64_t dy, int64_t dz) {
    // The cast turns a negative delta such as -1 into 0xFFFFFFFF, so with wrapping addition the
    // point moves one unit back.
    return FixWorldPos{p.x + (uint32_t)dx, p.y + (uint32_t)dy, p.z + (uint32_t)dz};
}

// Frame point (metres, in the frame's axes) to a world point.
FixWorldPos FramePoint(const MathFrame& frame, float x, float y, float z) {
    MathVec3 local = {x, y, z}, world;
    // The frame's rotation and position take the local metres to a float world point, which is
    // then converted to fixed world units.
    math_FramePointToWorld(&frame, &local, &world);
    FixWorldPos out;
    fix_FloatToWorld(&world, &out);
    return out;
}

// Anchor of the leader lines; -1 when there is none.
int32_t LeaderAnchor(FixScreenPoint* anchor) {
    // The centre flag wins over the viewed object and needs no projection, so with it set an
    // anchor always exists.
    if (view_Process.ViewFlags & kLeaderToCentre) {
        anchor->x = otw_Process.otw_State.screen.width / 2;
        anchor->y = otw_Process.otw_State.screen.height / 2;
        return 0;
    }
    // Without a viewed object there is no anchor; with one, an object nearer than the near
    // distance also gives none.
    if (!view_Process.ViewedObject) return -1;
    return draw_ProjectPoint3D(&view_Process.ViewedObject->position, anchor);
}

}  // namespace

void draw_ToCameraSpace(const FixWorldPos* world, FixVec3* out) {
    const FixWorldPos& eye = view_State.position;
    // The subtraction is done in world units before the cast, so two points on either side of the
    // world's wrap still give a small signed offset.
    FixVec3 v = {(int32_t)(world->x - eye.x), (int32_t)(world->y - eye.y), (int32_t)(world->z - eye.z)};
    fix_TrigToDouble(&view_State.viewMatrix);
    // The rotation order y, x, z is part of the result; reordering the calls changes every
    // projected point.
    fix_RotateAboutY(&v, &v);
    fix_RotateAboutX(&v, &v);
    fix_RotateAboutZ(&v, &v);
    *out = v;
}

int32_t draw_PointInClip(const FixScreenPoint* point) {
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    // The bounds are inclusive: a point exactly on clipX2 or clipY2 counts as inside.
    if (point->x < s.clipX1 || point->x > s.clipX2 || point->y < s.clipY1 || point->y > s.clipY2) return -1;
    return 0;
}

int32_t draw_ProjectPoint3D(const FixWorldPos* world, FixScreenPoint* out) {
    FixVec3 camera;
    draw_ToCameraSpace(world, &camera);
    // A depth equal to the near distance passes here, while draw_LabelAt3D rejects it.
    if (camera.z < NearDistance()) return -1;
    draw_ProjectToScreen(&camera, out);
    return 0;
}

int32_t draw_ProjectPoint3DFine(const FixWorldPos* world, FixScreenPoint* out) {
    FixVec3 camera;
    draw_ToCameraSpace(world, &camera);
    if (camera.z < NearDistance()) return -1;
    fix_ProjectToScreen(&camera, out);
    return 0;
}

// Neither end is cut at the near distance; one end in front is not enough.
int32_t draw_SegmentInFront(const FixVec3* a, const FixVec3* b, int32_t nearDistance) {
    return a->z >= nearDistance && b->z >= nearDistance ? 0 : -1;
}

int32_t draw_Line3D(const FixWorldPos* a, const FixWorldPos* b, int32_t slot) {
    FixScreenPoint pa, pb;
    // If the first end fails, the second is not projected and nothing is drawn.
    if (draw_ProjectPoint3D(a, &pa) != 0 || draw_ProjectPoint3D(b, &pb) != 0) return -1;
    Line(pa.x, pa.y, pb.x, pb.y, slot);
    return 0;
}

int32_t draw_Line3DObjects(const MathVec3* a, const MathVec3* b, int32_t slot) {
    FixWorldPos wa, wb;
    fix_FloatToWorld(a, &wa);
    fix_FloatToWorld(b, &wb);
    return draw_Line3D(&wa, &wb, slot);
}

int32_t draw_LabelAt3D(const MathVec3* position, const char* text, int32_t colour, int32_t shadowColour) {
    if (!position || !text) return -1;
    char label[256];
    // The "%s" copy truncates text longer than 255 characters and never reads it as a format.
    snprintf(label, sizeof label, "%s", text);
    FixWorldPos world;
    fix_FloatToWorld(position, &world);
    FixVec3 camera;
    draw_ToCameraSpace(&world, &camera);
    if (camera.z <= NearDistance()) return -1;
    FixScreenPoint p;
    draw_ProjectToScreen(&camera, &p);
    // The anchor is tested against the full screen size, not the clip rectangle.
    if (p.x < 0 || p.x >= otw_Process.otw_State.screen.width || p.y < 0 || p.y >= otw_Process.otw_State.screen.height) return -1;
    if (!draw_LabelFont) return -1;
    // The shadow is drawn first, one pixel down and right, so the main text overdraws it.
    font_DrawString(label, draw_LabelFont, p.x + 1, p.y + 1, shadowColour, FONT_MODE_ONE_COLOUR);
    font_DrawString(label, draw_LabelFont, p.x, p.y, colour, FONT_MODE_ONE_COLOUR);
    return 0;
}

void draw_Axes3D(const MathFrame* frame, float length) {
    if (!frame) return;
    FixWorldPos origin = FramePoint(*frame, 0, 0, 0);
    FixWorldPos x = FramePoint(*frame, length, 0, 0);
    FixWorldPos y = FramePoint(*frame, 0, length, 0);
    FixWorldPos z = FramePoint(*frame, 0, 0, length);
    // Each axis is a separate line, so an axis whose tip falls nearer than the near distance is
    // dropped alone.
    draw_Line3D(&origin, &x, 2);
    draw_Line3D(&origin, &y, 1);
    draw_Line3D(&origin, &z, 5);
}

void draw_OrientedBox3D(const MathMat33* matrix, const MathVec3* position, float size, int32_t slot) {
    if (!matrix || !position) return;
    // Writes the shared box frame, so a later draw_Box3D uses this matrix and position until
    // draw_ObjectBox3D replaces them.
    g_boxFrame.rot = *matrix;
    g_boxFrame.pos = *position;
    float h = size * 0.5f;
    // The first face (z = -h), the opposite face, in the same order.
    const float corner[4][2] = {{-h, -h}, {h, -h}, {h, h}, {-h, h}};
    FixWorldPos front[4], back[4];
    for (int i = 0; i < 4; i++) {
        front[i] = FramePoint(g_boxFrame, corner[i][0], corner[i][1], -h);
        back[i] = FramePoint(g_boxFrame, corner[i][0], corner[i][1], h);
    }
    // The "& 3" takes index 3 back to 0 and closes each square; each of the twelve edges is
    // dropped on its own when an end is too near.
    for (int i = 0; i < 4; i++) draw_Line3D(&front[i], &front[(i + 1) & 3], slot);
    for (int i = 0; i < 4; i++) draw_Line3D(&back[i], &back[(i + 1) & 3], slot);
    for (int i = 0; i < 4; i++) draw_Line3D(&front[i], &back[i], slot);
}

void draw_MarkerBox3D(const MathVec3* position, float size, int32_t slot) {
    MathMat33 identity;
    math_Mat33Identity(&identity);
    draw_OrientedBox3D(&identity, position, size, slot);
}

void draw_Box3D(float s, int32_t slot) {
    // With s = 20: the tail is at the origin, the tip at z = 20, the fin's top at y = 5, the shaft
    // 2.5 either side, and the head 10 either side at z = 10.
    const float p[10][3] = {
        {0, 0, 0},         {0, 0, s / 2},     {0, s / 4, 0},     {-s / 8, 0, 0}, {s / 8, 0, 0},
        {-s / 8, 0, s / 2}, {s / 8, 0, s / 2}, {-s / 2, 0, s / 2}, {s / 2, 0, s / 2}, {0, 0, s},
    };
    // The fin, then the outline of the arrow.
    const int edges[11][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {3, 5}, {5, 7}, {7, 9}, {9, 8}, {8, 6}, {6, 4}, {4, 0}};
    FixWorldPos w[10];
    // Every point is placed through whatever the box frame holds at the time of the call.
    for (int i = 0; i < 10; i++) w[i] = FramePoint(g_boxFrame, p[i][0], p[i][1], p[i][2]);
    for (const auto& e : edges) draw_Line3D(&w[e[0]], &w[e[1]], slot);
}

void draw_ObjectBox3D(const ObjectRecord* object) {
    if (!object) return;
    fix_WorldAnglesToFrame(&object->position, &object->angles, &g_boxFrame);
    draw_Box3D(DRAW_OBJECT_BOX_SIZE, DRAW_OBJECT_BOX_SLOT);
}

int32_t draw_Diamond3D(const FixWorldPos* point, int32_t s, int32_t slot) {
    FixScreenPoint p;
    if (draw_ProjectPoint3D(point, &p) != 0) return -1;
    // Widened to 64 bits so y - s and x + s cannot overflow before saturation.
    int64_t x = p.x, y = p.y;
    // The corners are top, right, bottom and left; s = 4 at (100, 50) gives (100, 46), (104, 50),
    // (100, 54) and (96, 50).
    Line(x, y - s, x + s, y, slot);
    Line(x + s, y, x, y + s, slot);
    Line(x, y + s, x - s, y, slot);
    Line(x - s, y, x, y - s, slot);
    return 0;
}

int32_t draw_Triangle3D(const FixWorldPos* point, int32_t s, int32_t slot) {
    FixScreenPoint p;
    if (draw_ProjectPoint3D(point, &p) != 0) return -1;
    int64_t x = p.x, y = p.y;
    // The apex is at (x, y - s) and the base runs along y + s, 2s wide.
    Line(x, y - s, x + s, y + s, slot);
    Line(x + s, y + s, x - s, y + s, slot);
    Line(x - s, y + s, x, y - s, slot);
    return 0;
}

int32_t draw_Square3D(const FixWorldPos* point, int32_t s, int32_t slot) { return draw_Rect3D(point, s, s, slot); }

int32_t draw_Plus3D(const FixWorldPos* point, int32_t s, int32_t slot) {
    FixScreenPoint p;
    if (draw_ProjectPoint3D(point, &p) != 0) return -1;
    int64_t x = p.x, y = p.y;
    Line(x, y - s, x, y + s, slot);
    Line(x - s, y, x + s, y, slot);
    return 0;
}

int32_t draw_Cross3D(const FixWorldPos* point, int32_t s, int32_t slot) {
    FixScreenPoint p;
    if (draw_ProjectPoint3D(point, &p) != 0) return -1;
    int64_t x = p.x, y = p.y;
    Line(x - s, y - s, x + s, y + s, slot);
    Line(x + s, y - s, x - s, y + s, slot);
    return 0;
}

int32_t draw_Rect3D(const FixWorldPos* point, int32_t halfWidth, int32_t halfHeight, int32_t slot) {
    FixScreenPoint p;
    if (draw_ProjectPoint3D(point, &p) != 0) return -1;
    // Widened before adding, so a large half size does not overflow.
    int64_t x1 = (int64_t)p.x - halfWidth, x2 = (int64_t)p.x + halfWidth;
    int64_t y1 = (int64_t)p.y - halfHeight, y2 = (int64_t)p.y + halfHeight;
    Line(x1, y1, x2, y1, slot);
    Line(x2, y1, x2, y2, slot);
    Line(x2, y2, x1, y2, slot);
    Line(x1, y2, x1, y1, slot);
    return 0;
}

int32_t draw_LeaderDiamond3D(const FixWorldPos* point, int32_t slot) {
    FixScreenPoint p, anchor;
    if (draw_ProjectPoint3D(point, &p) != 0) return -1;
    // When there is no anchor the whole marker is skipped, not only its leader line.
    if (LeaderAnchor(&anchor) != 0) return -1;
    int64_t x = p.x, y = p.y;
    Line(x, y - 10, x + 20, y, slot);
    Line(x + 20, y, x, y + 10, slot);
    Line(x, y + 10, x - 20, y, slot);
    Line(x - 20, y, x, y - 10, slot);
    Line(x, y, anchor.x, anchor.y, slot);
    return 0;
}

int32_t draw_Symbol3D(const FixWorldPos* point, int32_t s, int32_t slot) {
    int64_t r = s;
    // k = 3r/4 truncated: s = 10 gives k = 7, close to the r/√2 of a regular octagon.
    int64_t k = (r + r + r) / 4;
    // The pairs are (x, z) offsets in world units; Offset is given a y delta of 0, so the octagon
    // lies flat through the point.
    const int64_t offsets[8][2] = {{0, r}, {k, k}, {r, 0}, {k, -k}, {0, -r}, {-k, -k}, {-r, 0}, {-k, k}};
    FixScreenPoint centre, v[8], anchor;
    if (draw_ProjectPoint3D(point, &centre) != 0) return -1;
    for (int i = 0; i < 8; i++) {
        FixWorldPos w = Offset(*point, offsets[i][0], 0, offsets[i][1]);
        // Each vertex is projected on its own so the octagon shows perspective; one vertex nearer
        // than the near distance cancels the whole symbol.
        if (draw_ProjectPoint3D(&w, &v[i]) != 0) return -1;
    }
    if (LeaderAnchor(&anchor) != 0) return -1;
    // The "& 7" joins the last vertex back to the first.
    for (int i = 0; i < 8; i++) Line(v[i].x, v[i].y, v[(i + 1) & 7].x, v[(i + 1) & 7].y, slot);
    Line(centre.x, centre.y, anchor.x, anchor.y, slot);
    return 0;
}

void dtext_DrawAtDebugPoint(const char* text) {
    FixVec3 view;
    // The debug point goes into camera space, and dtext_DrawAt3D is given that camera-space
    // vector, not the world point.
    draw_ToCameraSpace(&dtext_Process.dtext_DebugPoint, &view);
    dtext_DrawAt3D(&view, text);
}
