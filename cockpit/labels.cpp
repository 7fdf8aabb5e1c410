// Object labels: the display name of the player's target (label mode 1) or
// of every known object in view (mode 2), centred under its projected point
// in the small font.
#include "base/cvar.h"
#include "cockpit/hud.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/draw3d.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// Label text 15 (white) over a shadow (slot 10), 4 pixels below the point.
constexpr int32_t kLabelSlot = 15;
constexpr int32_t kLabelDrop = 4;

void Label(const ObjectRecord* object, const BitmapFont* font) {
    if (!object) return;
    FixScreenPoint p;
    if (draw_ProjectPoint3D(&object->position, &p) != 0 || draw_PointInClip(&p) != 0) return;
    char name[64];
    obj_DisplayName(object, name, sizeof name);
    if (!name[0]) return;
    const int32_t x = p.x - font_StringWidth(name, font) / 2;
    font_DrawShadowedString(name, font, x, p.y + kLabelDrop, kLabelSlot, FONT_MODE_ONE_COLOUR);
}

}  // namespace

void hud_ObjectLabelsDraw(void) {
    const BitmapFont* font = world_Flight.level.level_Fonts[0];
    if (!font || !dsurf_Process.draw_CurrentSurface.base) return;
    const int32_t mode = cvar_Get(CVAR_OBJECT_LABELS);
    if (mode == 1) {
        if (net_Process.client.Client_PlayerObject) Label(net_Process.client.Client_PlayerObject->target, font);
    } else if (mode == 2) {
        // The objects the player can know are those of the player-target list.
        for (const ObjCategoryList& list : sim_ServerLevel.obj.obj_CategoryLists) {
            if (list.bit != OBJ_CATEGORY_PLAYER_TARGET) continue;
            for (int32_t i = 0; i < list.count && i < (int32_t)(sizeof list.items / sizeof list.items[0]); i++) {
                const ObjectRecord* o = list.items[i];
                if (o && o->known && o != net_Process.client.Client_PlayerObject) Label(o, font);
            }
        }
    }
}
