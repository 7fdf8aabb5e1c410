// Visual effects' pictures: the sprites' draw routines.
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
