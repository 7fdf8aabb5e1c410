// The vapour trails' picture: each segment is a flat ribbon piece between
// its start and end cross-pieces, shaded by its life and see-through
// towards the ribbon's old end: on the card by its life, in software half
// see-through past its first frames.
#include <algorithm>

#include "base/fix.h"
#include "display/hw3d.h"
#include "display/project.h"
#include "render/fx.h"
#include "render/object.h"
#include "render/tri.h"
#include "world/objarray.h"
#include "world/objrec.h"
#include "world/pak.h"

namespace {

constexpr int32_t kNearest = 0x1000;
constexpr int32_t kFarthest = 0xE000000;
// Palette index and colour of the ribbon.
constexpr int32_t kTrailColour = (0xF0F0F0 << 8) | 15;
// Below this life a segment is drawn half see-through over what lies behind
// it in software, so the ribbon thins out towards its old end instead of
// ending solid.
constexpr int32_t kTrailThin = 0x170000;
// On the card each segment covers what lies behind it by its life: whole at
// the default starting life, a little one step before it is removed.
constexpr int32_t kTrailStartLife = 0x190000, kTrailGone = 0x100000, kTrailFade = 0xC000;

int32_t CardCover(int32_t life) {
    const int64_t left = (int64_t)life - kTrailGone + kTrailFade;
    return (int32_t)std::clamp<int64_t>(left * 255 / (kTrailStartLife - kTrailGone + kTrailFade), 1, 255);
}

}  // namespace

void fx_TrailDraw(ObjectRecord* object) {
    if (!object) return;
    EffectObjectFields* f = fx_Fields(object);
    render_ObjectToViewSpaceC(object);
    const int64_t depth = (int64_t)f->radius + object->viewPosition.z;
    if (depth < kNearest || depth >= kFarthest) return;
    // The view-cone test reads the sphere from a mesh of the segment's
    // radius.
    PakGeometry sphere = {};
    sphere.words[4] = (uint32_t)f->radius;
    if (!render_ObjectVisible(object, &sphere)) return;
    const FixWorldPos* corners[4] = {&f->startA, &f->startB, &f->endA, &f->endB};
    RenderVertex v[4] = {};
    const uint32_t shade = (uint32_t)(f->life >> 16) << 16;
    for (int32_t i = 0; i < 4; i++) {
        ObjectRecord point = {};
        point.position = *corners[i];
        render_ObjectToViewSpaceC(&point);
        v[i].viewX = point.viewPosition.x;
        v[i].viewY = point.viewPosition.y;
        v[i].viewZ = point.viewPosition.z;
        FixScreenPoint s;
        fix_ProjectToScreen(&point.viewPosition, &s);
        v[i].screen.x = s.x;
        v[i].screen.y = s.y;
        v[i].screen.colour = shade;
    }
    render_Tri.renderFlags = hw3d_Process.hw3d_Active || f->life < kTrailThin ? (uint32_t)POLY_BLEND : 0;
    render_Tri.cardBlendAlpha = CardCover(f->life);
    render_Tri.texture = nullptr;
    render_Tri.cardTexture = nullptr;
    // (end B, end A, start B) and (end A, start A, start B).
    render_ModelTriangleDraw(&v[3], &v[2], &v[1], kTrailColour);
    render_ModelTriangleDraw(&v[2], &v[0], &v[1], kTrailColour);
    render_Tri.renderFlags = 0;
    render_Tri.cardBlendAlpha = 0;
}
