// Placement and motion routines of object records.
#include "sim/objmove.h"

#include "base/fix.h"
#include "render/object.h"
#include "world/objrec.h"
#include "world/pak.h"
#include "world/terrain.h"

namespace {

// Height -1 samples the terrain bilinearly under the object; any other value is divided by 16 with
// integer division, so 800 gives 50 and 15 gives 0. The model's base height is added after either
// source.
void HeightSet(ObjectRecord* object, int32_t height) {
    if (!object) return;
    uint32_t y;
    if (height == -1) y = (uint32_t)terrain_HeightBilinear(&object->position);
    else y = (uint32_t)(height / 16);
    if (object->model) y += (uint32_t)object->model->baseHeight;
    object->position.y = y;
}

// v turned by the object's angles: about z, then x, then y.
void Turn(const ObjectRecord* o, FixVec3* v) {
    FixSinCosBlock b;
    // Sines and cosines of all three angles are computed once and widened to doubles before the
    // three rotations, each of which works on v in place.
    fix_SinCosAngles(o->angles.heading, o->angles.pitch, o->angles.roll, &b);
    fix_TrigToDouble(&b);
    fix_RotateAboutZ(v, v);
    fix_RotateAboutX(v, v);
    fix_RotateAboutY(v, v);
}

}  // namespace

void obj_GroundHeightSet(ObjectRecord* object, int32_t height) { HeightSet(object, height); }

void fx_EffectThink(ObjectRecord* object) {
    // The direction is rebuilt from the angles on every think, so a turned effect changes course
    // before this step's motion is added.
    obj_VelocityFromOrientation(object);
    obj_MotionIntegrate(object);
}

int32_t fx_EffectGroundTest(ObjectRecord* object) {
    if (!object) return 0;
    const int64_t y = object->position.y;
    // Both tests must hold: the object is at or below the highest of the sampled heights and also
    // at or below the bilinear height.
    return y <= terrain_HeightMax4(&object->position) && y <= terrain_HeightBilinear(&object->position) ? 1 : 0;
}

void obj_FrameTick(ObjectRecord* object) {
    if (!object) return;
    // Pre-decrement: a counter of 1 reaches 0 and advances the frame now; after that the reload to
    // 4 advances it on every fourth call.
    if (--object->frameCounter > 0) return;
    object->frameCounter = 4;
    object->frame++;
}

void obj_VelocityFromOrientation(ObjectRecord* object) {
    if (!object) return;
    // 0x10000 is 1.0 in 16.16, so the result is a unit direction, not a step.
    FixVec3 v = {0, 0, 0x10000};
    Turn(object, &v);
    object->velocity = v;
}

void obj_VelocityFromSpeed(ObjectRecord* object) {
    if (!object) return;
    FixVec3 v = {0, 0, object->speed};
    Turn(object, &v);
    object->velocity = v;
}

void obj_MotionIntegrate(ObjectRecord* object) {
    // Zero speed returns early and leaves the previous motion in place rather than clearing it.
    if (!object || object->speed == 0) return;
    const int64_t s = object->speed;
    // Products are taken in 64 bits before the shift: velocity.z 0x10000 times speed 0x20000 gives
    // 0x200000000, shifted to 0x20000.
    object->motion = {(int32_t)(((int64_t)object->velocity.x * s) >> 16), (int32_t)(((int64_t)object->velocity.y * s) >> 16),
                      (int32_t)(((int64_t)object->velocity.z * s) >> 16)};
    // The additions are done as unsigned values, so a coordinate wraps rather than overflowing.
    object->position.x += (uint32_t)object->motion.x;
    object->position.y += (uint32_t)object->motion.y;
    object->position.z += (uint32_t)object->motion.z;
}

int32_t obj_ModelRadius(const ObjectRecord* object) {
    // Null object, no model or the no-radius draw flag each give 0.
    if (!object || !object->model || (object->drawFlags & RENDER_DRAW_NO_RADIUS)) return 0;
    return object->model->radius;
}
