// Model part poses of vehicles.
#include "sim/pose.h"

#include <initializer_list>

#include "base/fix.h"
#include "sim/obj.h"
#include "world/pak.h"
#include "world/reloc.h"

namespace {

// Part numbers passed to model_PartFind. The loops below depend on runs of consecutive values: the
// gear runs 15 to 18, the exhausts 44 to 46, the three solid blades kBlade1 to kBlade1 + 2, and
// the three blurs start at kBladeBlur1.
enum : int32_t {
    kGearFront = 15, kGearBack = 16, kGearBackLeft = 17, kGearBackRight = 18,
    kRadar = 30,
    kExhaust = 44, kExhaustLeft = 45, kExhaustRight = 46,
    kHeat = 47, kHeatLeft = 48, kHeatRight = 49,
    kBlade1 = 57, kBladeBlur1 = 60, kBladeBlur2 = 61, kBladeBlur3 = 62,
    kProp1 = 63, kProp2 = 64, kPropBlur1 = 65, kPropBlur2 = 66,
};

bool Airborne(const ObjectRecord* o) { return (o->stateFlags & OBJ_STATE_AIRBORNE) != 0; }

// A shown part gets flags 0, which clears every other flag bit as well. A part the model lacks is
// skipped silently.
void Show(ObjectRecord* o, int32_t level, int32_t n, bool shown) {
    if (PakSubObject* p = model_PartFind(o, level, n)) p->flags = shown ? 0 : MODEL_PART_HIDDEN;
}

void Angle(ObjectRecord* o, int32_t level, int32_t n, int32_t which, int32_t value) {
    if (PakSubObject* p = model_PartFind(o, level, n)) p->angles[which] = value;
}

// Pose routines by the model's pose-kind word.
const ObjectPartHook kPoseTable[MODEL_POSE_KINDS] = {model_AnimStep, model_PoseGear, model_PoseRadar,
                                                     model_PoseJet,  model_PoseRotor, model_PoseRotor};

}  // namespace

// Null for a null object or model, for a part number outside 0..PAK_ORIENT_PARTS-1, or for a level
// with no bound part-info node. Otherwise the result is the bound orientation structure's entry,
// which may itself be null.
PakSubObject* model_PartFind(const ObjectRecord* object, int32_t level, int32_t n) {
    if (!object || !object->model || n < 0 || n >= PAK_ORIENT_PARTS) return nullptr;
    RelocGroup* node = pak_InfoPartFind(object->model->partInfo, level);
    if (!node || !node->bound) return nullptr;
    return static_cast<_ORIENT_OBJ_PART_STRUCT*>(node->bound)->part[n];
}

// The output is zeroed first, so a failing call (-1) leaves (0, 0, 0). Only level 0 is read, and
// each coordinate of the part's point is halved by an arithmetic shift: (10, -3, 7) gives (5, -2,
// 3).
int32_t model_PartPoint(const ObjectRecord* object, int32_t n, FixVec3* out) {
    if (!out) return -1;
    *out = {};
    const PakSubObject* part = model_PartFind(object, 0, n);
    if (!part || !part->point) return -1;
    *out = {part->point->x >> 1, part->point->y >> 1, part->point->z >> 1};
    return 0;
}

void model_PoseGear(ObjectRecord* object, int32_t level) {
    if (!object) return;
    const bool shown = !Airborne(object);
    for (int32_t n = kGearFront; n <= kGearBackRight; n++) Show(object, level, n, shown);
    model_PosePropellers(object, level);
}

// The two propellers turn opposite ways about angle index 2. The first takes rotorAngle * 8 and
// the second (0x2000000 - rotorAngle) * 8, both in unsigned arithmetic so they wrap; rotorAngle
// 0x100000 gives 0x800000 and 0xF800000.
void model_PosePropellers(ObjectRecord* object, int32_t level) {
    if (!object) return;
    const int32_t a = (int32_t)((uint32_t)object->rotorAngle * 8);
    const int32_t b = (int32_t)((0x2000000u - (uint32_t)object->rotorAngle) * 8);
    Angle(object, level, kProp1, 2, a);
    Angle(object, level, kPropBlur1, 2, a);
    Angle(object, level, kProp2, 2, b);
    Angle(object, level, kPropBlur2, 2, b);
}

// Gear and propellers are posed first. The radar then turns about angle index 0 at the unscaled
// rotorAngle, one eighth of the propellers' rate.
void model_PoseRadar(ObjectRecord* object, int32_t level) {
    if (!object) return;
    model_PoseGear(object, level);
    Angle(object, level, kRadar, 0, object->rotorAngle);
}

// On the ground the solid blades show and the blurs hide; in the air it is the reverse. The blurs
// spin about axes 0, 1 and 0, the third the opposite way.
void model_PoseRotor(ObjectRecord* object, int32_t level) {
    if (!object) return;
    const bool air = Airborne(object);
    for (int32_t k = 0; k < 3; k++) {
        Show(object, level, kBlade1 + k, !air);
        Show(object, level, kBladeBlur1 + k, air);
    }
    const int32_t a = (int32_t)((uint32_t)object->rotorAngle * 8);
    Angle(object, level, kBladeBlur1, 0, a);
    Angle(object, level, kBladeBlur2, 1, a);
    Angle(object, level, kBladeBlur3, 0, (int32_t)((0x2000000u - (uint32_t)object->rotorAngle) * 8));
}

// Exhausts always hide, and the gear shows only on the ground, with its angles zeroed. While
// OBJ_AI_RUNNING is set, frame becomes 1 and the heat parts show; otherwise frame is 0 and they
// hide. Propellers are not posed here.
void model_PoseJet(ObjectRecord* object, int32_t level) {
    if (!object) return;
    for (int32_t n = kExhaust; n <= kExhaustRight; n++) Show(object, level, n, false);
    const bool shown = !Airborne(object);
    Show(object, level, kGearFront, shown);
    Show(object, level, kGearBackLeft, shown);
    Show(object, level, kGearBackRight, shown);
    Angle(object, level, kGearFront, 1, 0);
    Angle(object, level, kGearBackLeft, 1, 0);
    Angle(object, level, kGearBackRight, 2, 0);
    const bool running = (object->aiFlags & OBJ_AI_RUNNING) != 0;
    object->frame = running ? 1 : 0;
    for (int32_t n : {kHeatLeft, kHeatRight, kHeat}) Show(object, level, n, running);
}

void model_AnimStep(ObjectRecord* object, int32_t) {
    if (object) object->frame++;
}

// The pose kind is the low 16 bits of word68. A null model or a kind past the table gives 0, the
// frame-stepping routine. Kinds 4 and 5 both select the rotor pose.
int32_t model_PoseKind(const _PAK_HEADER* model) {
    if (!model) return 0;
    const int32_t kind = (int32_t)(model->word68 & 0xFFFF);
    return kind < MODEL_POSE_KINDS ? kind : 0;
}

void model_PoseBind(ObjectRecord* object) {
    if (!object) return;
    object->partHook = kPoseTable[model_PoseKind(object->model)];
}
