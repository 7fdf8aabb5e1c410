// The simulation's table for the world (world/upcalls.h): the weapons'
// models, the decoys' types and the player's exterior model at a level's
// load, and the trigger actions the mission loader binds. The shell hands it
// down at start-up.
#include "sim/worldcalls.h"

#include <cstring>

#include "sim/fx.h"
#include "sim/plane.h"
#include "sim/trig.h"
#include "sim/weapon.h"

namespace {

void DecoyTypeSet(int32_t kind, int32_t slot) {
    if (kind >= 0 && kind < 2) weapon_DecoyTypes[kind] = slot;
}

// The exterior model's name field holds up to 16 characters, not always
// ended.
const char* PlayerExteriorModel(void) {
    static char model[17];
    const _PLANE_TYPE* type = plane_TypeFind(plane_CurrentDescriptor.name);
    if (!type || !type->exteriorModel[0]) return nullptr;
    memcpy(model, type->exteriorModel, 16);
    model[16] = 0;
    return model;
}

}  // namespace

WorldSimCalls sim_WorldCalls(void) {
    WorldSimCalls c = {};
    c.effectModelLoaded = fx_TypeFromModel;
    c.weaponModelsLoad = weapon_LoadModels;
    c.decoyTypeSet = DecoyTypeSet;
    c.playerExteriorModel = PlayerExteriorModel;
    c.triggerActions = trig_ActionTable;
    return c;
}
