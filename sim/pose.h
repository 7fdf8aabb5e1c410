// Model part poses: the routines that show, hide and turn the named parts of
// a vehicle's model (gear, propellers, rotors, radar, exhaust and heat) to
// match its object. A pose routine is an object's model-kind routine (+0x10):
// the object renderer runs it once per draw of a multi-part model and puts
// the parts back afterwards, so models shared between objects keep their
// own state. Parts are found through the model's part information for the
// detail level being drawn, which the renderer hands the routine; a part the
// model lacks is skipped.
#pragma once
#include <cstdint>

struct FixVec3;
struct ObjectRecord;
struct PakSubObject;
struct _PAK_HEADER;
typedef void (*ObjectPartHook)(ObjectRecord* object, int32_t level);

constexpr uint8_t MODEL_PART_HIDDEN = 0x80;
constexpr int32_t MODEL_POSE_KINDS = 6;

// The part numbered n (the part name table, 0..90) of the object's model at
// detail level `level`, or null.
PakSubObject* model_PartFind(const ObjectRecord* object, int32_t level, int32_t n);
// Where part n of the object's near model hangs: the point its sub-object
// is pivoted on, halved, in the model's axes (the unit of the stores'
// stations). 0, or -1 with out cleared when the model has no such part.
int32_t model_PartPoint(const ObjectRecord* object, int32_t n, FixVec3* out);

// Each poses the model's parts at the detail level being drawn.
void model_PoseGear(ObjectRecord* object, int32_t level);
void model_PosePropellers(ObjectRecord* object, int32_t level);
void model_PoseRadar(ObjectRecord* object, int32_t level);
void model_PoseRotor(ObjectRecord* object, int32_t level);
void model_PoseJet(ObjectRecord* object, int32_t level);
void model_AnimStep(ObjectRecord* object, int32_t level);

// The model's pose-kind word (header word 68, low 16 bits); 0 without a
// model or for a kind outside the table.
int32_t model_PoseKind(const _PAK_HEADER* model);
// Sets the object's model-kind routine from its model.
void model_PoseBind(ObjectRecord* object);
