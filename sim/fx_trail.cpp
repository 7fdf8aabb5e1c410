// Vapour trails: ribbons of short flat segments behind the aircraft's two
// attachment points. Each segment holds a start and an end cross-piece,
// fades by a fixed step per frame and removes itself; the aircraft keeps
// the newest segment of each trail so that the next one joins it. The
// segments' picture is the renderer's (fx_TrailDraw).
#include "base/life.h"
#include "sim/fx.h"

#include "base/fix.h"
#include "sim/obj.h"
#include "sim/pose.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/objrec.h"


namespace {

constexpr int32_t kTrailFade = 0xC000;
constexpr int32_t kTrailGone = 0x100000;
constexpr int32_t kTrailLifeMax = 0x1F0000;

void TurnZxy(FixVec3* v, const FixAngles& a) {
    FixSinCosBlock b;
    fix_SinCosAngles(a.heading, a.pitch, a.roll, &b);
    fix_TrigToDouble(&b);
    fix_RotateAboutZ(v, v);
    fix_RotateAboutX(v, v);
    fix_RotateAboutY(v, v);
}

FixWorldPos Offset(const FixWorldPos& p, const FixVec3& d, int32_t sign) {
    return FixWorldPos{p.x + (uint32_t)(d.x * sign), p.y + (uint32_t)(d.y * sign), p.z + (uint32_t)(d.z * sign)};
}

int32_t Diff(uint32_t a, uint32_t b) { return (int32_t)(a - b); }

// The current aircraft's type, or the default type without one.
const _PLANE_TYPE* TrailType(void) {
    return sim_Flight.plane.plane_Current && sim_Flight.plane.plane_Current->descriptor ? sim_Flight.plane.plane_Current->descriptor : &sim_Process.plane.plane_TypeKrx;
}

// The attachment point in the world: the point the model's part hangs on
// (a wingtip), halved, turned by the aircraft and added to its position; the
// aircraft's position itself when its model has no such part.
FixWorldPos AttachPoint(const ObjectRecord* aircraft, int32_t point) {
    FixVec3 p = {0, 0, 0};
    if (model_PartPoint(aircraft, point, &p) == 0) p = {p.x / 2, p.y / 2, p.z / 2};
    TurnZxy(&p, aircraft->angles);
    return Offset(aircraft->position, p, 1);
}

// The trail's words go with the client's level.
void FxTrailClientLevelForget(void) { sim_ClientLevel.fx_trail = {}; }

}  // namespace
LIFE_RESET(LIFE_CLIENT_LEVEL, FxTrailClientLevelForget, "fx_trail")

ObjectRecord* fx_TrailSegmentSpawn(ObjectRecord* aircraft, ObjectRecord* previous) {
    if (!aircraft) return nullptr;
    ObjectRecord* s = fx_EffectTake(0, &aircraft->position);
    if (!s) return nullptr;
    s->owner = aircraft;
    s->drawKind = OBJ_DRAW_TRAIL;
    s->think = fx_TrailThink;
    s->secondPass = nullptr;
    s->model = nullptr;
    EffectObjectFields* f = fx_Fields(s);
    f->life = sim_ClientLevel.fx_trail.fx_TrailLife < kTrailLifeMax ? sim_ClientLevel.fx_trail.fx_TrailLife : kTrailLifeMax;
    const FixWorldPos p = AttachPoint(aircraft, sim_ClientLevel.fx_trail.fx_TrailPoint);
    const FixVec3& w = sim_ClientLevel.fx_trail.fx_TrailHalfWidth;
    f->endA = Offset(p, w, -1);
    f->endB = Offset(p, w, 1);
    if (previous) {
        const EffectObjectFields* pf = fx_Fields(previous);
        f->startA = pf->endA;
        f->startB = pf->endB;
    } else {
        const FixWorldPos back = Offset(p, aircraft->motion, -1);
        f->startA = Offset(back, w, -1);
        f->startB = Offset(back, w, 1);
    }
    s->position = FixWorldPos{f->startB.x + (uint32_t)(Diff(f->endA.x, f->startB.x) / 2),
                              f->startB.y + (uint32_t)(Diff(f->endA.y, f->startB.y) / 2),
                              f->startB.z + (uint32_t)(Diff(f->endA.z, f->startB.z) / 2)};
    FixVec3 len = {Diff(f->endA.x, f->startA.x), Diff(f->endA.y, f->startA.y), Diff(f->endA.z, f->startA.z)};
    f->radius = fix_ApproxLength(&len) / 2;
    return s;
}

void fx_TrailPairStep(ObjectRecord* aircraft) {
    if (!aircraft || sim_ClientLevel.fx_trail.fx_TrailLife < kTrailGone) return;
    const _PLANE_TYPE* type = TrailType();
    const int32_t points[2] = {type->trailPoints[0], type->trailPoints[1]};
    FixVec3 w = {type->trailHalfWidth, 0, 0};
    TurnZxy(&w, aircraft->angles);
    sim_ClientLevel.fx_trail.fx_TrailHalfWidth = w;
    PlanePlayerFields* links = plane_PlayerFields(aircraft);
    if (!links) return;
    for (int32_t i = 1; i >= 0; i--) {
        sim_ClientLevel.fx_trail.fx_TrailPoint = points[i];
        links->trailSegment[i] = fx_TrailSegmentSpawn(aircraft, links->trailSegment[i]);
    }
}

void fx_TrailThink(ObjectRecord* object) {
    if (!object) return;
    EffectObjectFields* f = fx_Fields(object);
    const int32_t life = f->life - kTrailFade;
    if (life < kTrailGone) {
        if (object->owner) {
            if (PlanePlayerFields* links = plane_PlayerFields(object->owner))
                for (ObjectRecord*& link : links->trailSegment)
                    if (link == object) link = nullptr;
        }
        obj_Free(object);
        return;
    }
    f->life = life;
}
