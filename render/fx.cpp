// Visual effects' pictures: the effect fields of the pool records and the
// sprites' draw routines.
#include "render/fx.h"

#include "render/object.h"
#include "render/render.h"
#include "world/level.h"
#include "world/objarray.h"
#include "world/objrec.h"
#include "world/pak.h"

namespace {
constexpr uint8_t kScaled = 0x10;
}  // namespace

EffectObjectFields* fx_Fields(ObjectRecord* object) {
    // Only records of the effect pools carry the fields; anything else
    // shares a spare so that a stray call corrupts nothing.
    static EffectObjectFields spare;
    if (!object) return &spare;
    const DcbPool* pool = object->pool;
    if (pool && pool != &level_ClientArrays.common && pool != &level_ClientArrays.special) return &spare;
    return &reinterpret_cast<_COMMON_DCB*>(object)->effect;
}

// ---- Draw routines ----

void fx_SpriteDraw(ObjectRecord* object) { render_ObjectDraw(object); }

void fx_SpriteDrawScaled(ObjectRecord* object) {
    if (!object) return;
    // The sprite size scales the model: size 64 draws it at its own size.
    const uint8_t flags = object->drawFlags;
    const int32_t scale = object->scale;
    object->drawFlags = (uint8_t)(flags | kScaled);
    object->scale = (int32_t)((uint32_t)fx_Fields(object)->spriteSize << 10);
    render_ObjectDraw(object);
    object->drawFlags = flags;
    object->scale = scale;
}
