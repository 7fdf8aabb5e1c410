// Guns: the player's bullets (made on the client and announced to the
// server) and the AI units' bullets (made on the server and announced to
// the clients).
#include "input/ffb.h"
#include "input/input_state.h"
#include "platform/simlog.h"
#include "sim/events.h"
#include "sim/objmove.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/sndtrig.h"
#include "world/dcbpool.h"
#include "world/objarray.h"
#include "sim/upcalls.h"
#include "world/world_state.h"

namespace {

// The pitch and roll offsets of the bullets of the two AI gun muzzles.
constexpr FixAngles kAiGunAngles[2] = {};

// Both AI muzzles sit below and ahead of the unit's centre.
const FixVec3 kAiMuzzle{-16384, -6000, 0x18000};

// A bullet of the processed type from the launcher's muzzle (object space),
// its attitude the launcher's turned by the offsets; from the pool, linked
// to its chain, counted against its target. Null when the pool is empty.
ObjectRecord* BulletCreate(ObjectRecord* l, DcbPool* pool, bool netId, const FixVec3& muzzle,
                           const FixAngles& offsets) {
    ObjectRecord* b = netId ? net_DcbPoolTakeNetId(pool) : net_DcbPoolTake(pool);
    if (!b) return nullptr;
    if (l->target && (l->target->flags & OBJ_FLAG_PLAYER))
        sim_Flight.weapon.weapon_LaunchCounters[0] += 1;
    else if (l->flags & OBJ_FLAG_ALLIANCE_B)
        sim_Flight.weapon.weapon_LaunchCounters[1] += 1;
    FixAngles a = l->angles;
    obj_ComposeAttitude(&a, &offsets);
    FixSinCosBlock sc;
    fix_SinCosAngles(l->angles.heading, l->angles.pitch, l->angles.roll, &sc);
    fix_TrigToDouble(&sc);
    FixVec3 off;
    fix_RotateAllInverse(&off, &muzzle);
    b->position = l->position;
    b->position.x += static_cast<uint32_t>(off.x);
    b->position.y += static_cast<uint32_t>(off.y);
    b->position.z += static_cast<uint32_t>(off.z);
    b->angles = a;
    weapon_InitBullet(b);
    b->owner = l;
    obj_VelocityFromOrientation(b);
    b->side = l->side;
    weapon_Fields(b)->groundHit = weapon_TerrainHit;
    Client_PoolLinkToOwner(b);
    return b;
}

}  // namespace

void weapon_LaunchGun(ObjectRecord* l) {
    if (!l || l->hitPoints <= 0 || sim_Flight.weapon.weapon_CurrentId < 0) return;
    if (ord_CheckReady(sim_Flight.weapon.weapon_CurrentId) != 0 || sim_Flight.plane_player.plane_SystemsDamage[WEAPON_SYS_GUN]) return;
    ord_ConsumeStore(sim_Flight.weapon.weapon_CurrentId);
    weapon_SetCurrentType(sim_Flight.weapon.weapon_CurrentId);
    obj_VelocityFromOrientation(l);
    const int32_t* g = sim_Process.plane.plane_CurrentDescriptor.gunParameters;
    const FixVec3 muzzle{g[0], g[1], g[2]};
    const FixAngles offsets{0, g[3], g[4]};
    const bool player = (l->flags & OBJ_FLAG_PLAYER) != 0;
    ObjectRecord* b = BulletCreate(l, player ? &world_ClientLevel.objarray.level_ClientArrays.common : &world_ServerLevel.objarray.level_ServerArrays.common, player,
                                   muzzle, offsets);
    if (b) {
        sim_RaiseBulletFired(b->netId, &b->position, &b->velocity, &b->angles,
                               static_cast<uint8_t>(sim_Flight.weapon.weapon_CurrentId));
        plat_SimLog("weapon", "send bullet type=%d", sim_Flight.weapon.weapon_CurrentId);
    }
    weapon_StatsShot(l, sim_Flight.weapon.weapon_ProcessedType);
    sndtrig_RequestAtObject(l);
    weapon_FiringSound();
    if (input_Process.ffb.ffb_FeedbackActive) ffb_EventFireCannon();
}

ObjectRecord* weapon_AiGunShot(ObjectRecord* unit, int32_t entry) {
    if (!unit) return nullptr;
    entry = entry ? 1 : 0;
    weapon_SetCurrentType(0);
    ObjectRecord* b = BulletCreate(unit, &world_ServerLevel.objarray.level_ServerArrays.common, false, kAiMuzzle, kAiGunAngles[entry]);
    if (!b) return nullptr;
    // The second stream is for show: the hit search passes it by.
    if (entry == 1) b->aiClass = OBJ_CLASS_AI_BULLET;
    b->serverFlags |= OBJ_SERVER_NO_SEND;
    call_IfSet(sim_Process.upcalls.sim_Net.queueBullet, b, 0, 0);
    return b;
}
