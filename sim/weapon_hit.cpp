// Hits and endings of weapons: the proximity search, the damage handed to
// the victim's damage routine, the blasts of bombs and released stores, the
// explosion events for the clients, and the player's shot and hit counters.
#include <algorithm>

#include "base/life.h"
#include "base/math.h"
#include "platform/simlog.h"
#include "sim/fx.h"
#include "sim/objmove.h"
#include "base/runner.h"
#include "sim/hit.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/sndtrig.h"
#include "sound/sound_state.h"
#include "sim/flight_jet.h"
#include "world/gamemode.h"
#include "world/levelseq.h"
#include "world/objarray.h"
#include "world/terrain.h"
#include "sim/upcalls.h"
#include "sim/events.h"
#include "world/world_state.h"


namespace {

constexpr uint32_t kMissileBlastSize = 0x2F80000;
constexpr uint32_t kWideBlastSize = 0x4A380000;
constexpr uint32_t kBombBlastSize = 0x5F00000;
constexpr uint32_t kSmallBlastSize = 0x20000;
constexpr int32_t kAreaRadius = 0x200000;
constexpr int32_t kDirectRadius = 0x20000;

bool OnServer(const ObjectRecord* o) { return weapon_OnServer(o) != 0; }

// The chain a weapon lives in: the server's object list, or the client's
// own objects.
ObjectRecord* Chain(const ObjectRecord* w) {
    return OnServer(w) ? world_Flight.levelseq.level_ServerTables.objectList : world_ClientLevel.levelseq.level_ClientTables.objectList;
}

// The static objects of the world cell under the position.
ObjectRecord* CellHead(const FixWorldPos& p) {
    if (!world_Process.terrain.depth_Level.staticHeads) return nullptr;
    return world_Process.terrain.depth_Level.staticHeads[obj_CellIndex(p.x, p.z)];
}

void Event(uint16_t id, const ObjectRecord* w, uint32_t size, int32_t kind) {
    FixWorldPos at = w->position;
    call_IfSet(sim_Process.upcalls.sim_Net.queueEvent, id, w->serial, &at, SERVER_IN_RANGE, 0, size, kind);
    plat_SimLog("weapon", "event 0x%x serial=%u", id, w->serial);
}

// Damage of the weapon: its hit value give or take a random part of its
// spread, never below 0.
void HitRecordFill(ObjectRecord* w) {
    const WeaponObjectFields* f = weapon_Fields(w);
    const int64_t spread = static_cast<int64_t>(math_Random() & 0xFFFF) * f->hitSpread / 65536;
    int64_t damage = (math_Random() & 1) ? f->hitValue - spread : f->hitValue + spread;
    damage = std::clamp<int64_t>(damage, 0, INT32_MAX);
    sim_ServerLevel.weapon_hit.sim_HitRecord.hitter = w;
    sim_ServerLevel.weapon_hit.sim_HitRecord.damage = static_cast<int32_t>(damage);
    sim_ServerLevel.weapon_hit.sim_HitRecord.owner = w->owner;
    sim_ServerLevel.weapon_hit.sim_HitRecord.kind = f->hitKind;
    sim_ServerLevel.weapon_hit.sim_HitRecord.serial = w->serial;
    // The player's client learns what hit it by the row's index.
    sim_ServerLevel.weapon_hit.sim_HitRecord.weaponType = f->row ? static_cast<int32_t>(f->row - weapon_Types) : 0;
}

void Hit(ObjectRecord* w, ObjectRecord* victim) {
    HitRecordFill(w);
    const bool alive = victim->hitPoints > 0;
    if (victim->hit) victim->hit(victim);
    weapon_StatsHit(w->owner, weapon_Fields(w)->row, victim, alive && victim->hitPoints <= 0);
}

// The row's warning bits into the threat byte of an air target: the
// player's mark byte, or the unit's countermeasure request.
void Warn(ObjectRecord* w) {
    ObjectRecord* t = w->target;
    const _WEAPON_TYPE* row = weapon_Fields(w)->row;
    if (!t || !row || !row->warningBits || (t->flags & OBJ_FLAG_STATIC) || !(t->aiClass & OBJ_CLASS_AIRCRAFT)) return;
    const uint8_t bits = static_cast<uint8_t>(row->warningBits);
    if (t->flags & OBJ_FLAG_PLAYER)
        t->drawFlags |= bits;
    else if (t->pool == &world_ServerLevel.objarray.level_ServerArrays.ai)
        reinterpret_cast<_AI_DCB*>(t)->countermeasure |= bits;
}

// Every object within the radius of the weapon: the hit with a multiplier
// falling off with the distance from 1.0 to 0.25.
void Blast(ObjectRecord* w, int32_t radius, bool cells) {
    const ObjectRecord* owner = w->owner;
    auto in = [&](ObjectRecord* o) -> bool {
        if (o == w || o->hitPoints <= 0) return false;
        const int32_t d = obj_Distance(w, o);
        if (d > radius) return false;
        sim_ServerLevel.weapon_hit.sim_HitRecord.scale = static_cast<int32_t>(static_cast<int64_t>(radius - d) * 0xC000 / radius + 0x4000);
        return true;
    };
    for (ObjectRecord* o = Chain(w); o; o = o->next)
        if (in(o)) Hit(w, o);
    if (!cells) return;
    const bool playerBomb = owner && (owner->flags & OBJ_FLAG_PLAYER);
    const uint8_t team = owner ? owner->flags & (OBJ_FLAG_ALLIANCE_A | OBJ_FLAG_ALLIANCE_B) : 0;
    for (ObjectRecord* o = CellHead(w->position); o; o = o->freeLink) {
        if (!world_Process.level.level_GameMode.singlePlayer && playerBomb && (o->flags & team)) continue;
        if (in(o)) Hit(w, o);
    }
}

// Store class of a row for the family counters: 0 gun, 1 missile family
// 0x40, 2 missile family 0x80, 3 bomb, 4 fuel pod; -1 none.
int32_t Family(const _WEAPON_TYPE* row) {
    if (!row) return -1;
    if (row->kind & WEAPON_GUN) return 0;
    if (row->kind & WEAPON_FAMILY_A) return 1;
    if (row->kind & WEAPON_FAMILY_B) return 2;
    if (row->kind & WEAPON_BOMB) return 3;
    if (row->kind & WEAPON_POD) return 4;
    return -1;
}

void Sound(int32_t subtype, int32_t id) {
    sound_Process.sndtrig.volume = 255;
    sound_Process.sndtrig.type = static_cast<uint16_t>(sim_Process.plane.plane_CurrentDescriptor.aircraftSoundType);
    sound_Process.sndtrig.subtype = static_cast<uint16_t>(subtype);
    sound_Process.sndtrig.id = static_cast<uint16_t>(id);
    plat_SimLog("weapon", "sound %d %d", subtype, id);
    if (sim_Flight.flight_jet.jet_SoundTable) sndtrig_Trigger(&sound_Process.sndtrig, sim_Flight.flight_jet.jet_SoundTable);
}

// The last hit and the last launch name the level's objects.
void WeaponHitServerLevelForget(void) { sim_ServerLevel.weapon_hit = {}; }

}  // namespace
LIFE_RESET(LIFE_SERVER_LEVEL, WeaponHitServerLevelForget, "weapon_hit")

int32_t weapon_PathDistance(const ObjectRecord* w, const ObjectRecord* c) {
    if (!w || !c) return INT32_MAX;
    // A weapon moves several of its target's lengths a frame: the nearest
    // it came to the target on this frame's step counts, not only where the
    // step ended. The step is taken relative to the target's own (an object
    // standing still keeps no step of this frame).
    const FixVec3 none{0, 0, 0};
    const FixVec3& mw = w->speed ? w->motion : none;
    const FixVec3& mc = c->speed ? c->motion : none;
    const double end[3] = {static_cast<double>(static_cast<int32_t>(w->position.x - c->position.x)),
                           static_cast<double>(static_cast<int32_t>(w->position.y - c->position.y)),
                           static_cast<double>(static_cast<int32_t>(w->position.z - c->position.z))};
    const double step[3] = {static_cast<double>(mw.x) - mc.x, static_cast<double>(mw.y) - mc.y,
                            static_cast<double>(mw.z) - mc.z};
    const double length2 = step[0] * step[0] + step[1] * step[1] + step[2] * step[2];
    // The step's fraction back from its end at which the target is nearest.
    double back = length2 > 0 ? (end[0] * step[0] + end[1] * step[1] + end[2] * step[2]) / length2 : 0;
    back = std::clamp(back, 0.0, 1.0);
    const FixWorldPos nearest{c->position.x + static_cast<uint32_t>(static_cast<int64_t>(end[0] - back * step[0])),
                              c->position.y + static_cast<uint32_t>(static_cast<int64_t>(end[1] - back * step[1])),
                              c->position.z + static_cast<uint32_t>(static_cast<int64_t>(end[2] - back * step[2]))};
    return obj_PosDistance(&nearest, &c->position);
}

int32_t weapon_OnServer(const ObjectRecord* o) {
    const DcbPool* p = o ? o->pool : nullptr;
    const LevelServerArrays& s = world_ServerLevel.objarray.level_ServerArrays;
    return p && (p == &s.common || p == &s.ai || p == &s.player || p == &s.statics || p->group == &s.player) ? 1 : 0;
}

void weapon_Sound(int32_t subtype, int32_t id) { Sound(subtype, id); }

void weapon_StatsShot(const ObjectRecord* l, const _WEAPON_TYPE* row) {
    if (!l || !(l->flags & OBJ_FLAG_PLAYER) || !row) return;
    const int32_t family = Family(row);
    if (family >= 0) sim_Process.weapon_hit.weapon_Stats.shots[family]++;
    if (PlaneWeaponStats* t = plane_WeaponStatsEntry(row->index)) t->counter[0]++;
}

int32_t weapon_KillKind(const ObjectRecord* victim) {
    if (!victim) return -1;
    if (victim->aiClass & OBJ_CLASS_AIRCRAFT) return WEAPON_KILL_AIR;
    if ((victim->aiClass & OBJ_CLASS_GROUND) || (victim->flags & OBJ_FLAG_STATIC) || (victim->stateFlags & OBJ_STATE_GROUND_UNIT))
        return WEAPON_KILL_GROUND;
    return -1;
}

void weapon_StatsHit(const ObjectRecord* owner, const _WEAPON_TYPE* row, const ObjectRecord* victim, bool destroyed) {
    if (!owner || !(owner->flags & OBJ_FLAG_PLAYER) || !row || !victim) return;
    const int32_t family = Family(row);
    // The type's own entry: shots, hits, air kills, ground kills.
    PlaneWeaponStats* t = plane_WeaponStatsEntry(row->index);
    if (t) t->counter[1]++;
    if (family >= 0) sim_Process.weapon_hit.weapon_Stats.hits[family]++;
    // A kill counts under the column of what it destroyed. (The victim's
    // alliance bits, which the counters were split by before, told the
    // debriefing nothing it names: a bomb on a ground site read as an air
    // kill.)
    const int32_t kind = destroyed ? weapon_KillKind(victim) : -1;
    if (kind < 0) return;
    if (family >= 0) sim_Process.weapon_hit.weapon_Stats.kills[family][kind]++;
    if (t) t->counter[2 + kind]++;
    if (kind == WEAPON_KILL_AIR) sim_Flight.plane_player.plane_Stats.kills++;
}

void weapon_FiringSound(void) {
    const _WEAPON_TYPE* row = sim_Flight.weapon.weapon_ProcessedType;
    if (!row || !row->soundNumber) return;
    WeaponRowState& s = sim_Process.weapon.weapon_RowState[row - weapon_Types];
    const int32_t now = static_cast<int32_t>(runner_Process.app_TickCount.load(std::memory_order_acquire));
    Sound(now - s.lastFiringSound > row->firingSoundInterval ? 14 : 15, row->soundNumber);
    Sound(12, row->soundNumber);
    s.lastFiringSound = now;
}

void weapon_NoteOwnLaunch(ObjectRecord* l, ObjectRecord* w) {
    if (world_Process.level.level_GameMode.singlePlayer && l && w && (l == sim_PlayerObject() || (l->flags & OBJ_FLAG_PLAYER)))
        sim_ServerLevel.weapon_hit.weapon_LastLaunch = w;
}

int32_t weapon_ProximityTest(ObjectRecord* w, ObjectRecord* c) {
    if (!w || !c || c->hitPoints <= 0) return 0;
    int64_t radius = obj_ModelRadius(c);
    if (w->aiClass & OBJ_CLASS_MISSILE) radius *= 2;
    if (c->aiClass & OBJ_CLASS_GROUND) radius *= 2;
    if (weapon_PathDistance(w, c) > radius) return 0;
    sim_ServerLevel.weapon_hit.sim_HitRecord.scale = static_cast<int32_t>((math_Random() & 0x3FFF) + 0xC001);
    return 1;
}

ObjectRecord* weapon_FindHit(ObjectRecord* w) {
    if (!w || (w->aiClass & OBJ_CLASS_AI_BULLET)) return nullptr;
    if (w->target && weapon_ProximityTest(w, w->target)) return w->target;
    for (ObjectRecord* o = Chain(w); o; o = o->next)
        if (o != w && o != w->owner && weapon_ProximityTest(w, o)) return o;
    // A client's weapon meets the copies of the server's objects too.
    if (!OnServer(w))
        for (ObjectRecord* o = sim_KnownObjects(); o; o = o->next)
            if (o != w->owner && weapon_ProximityTest(w, o)) return o;
    for (ObjectRecord* o = CellHead(w->position); o; o = o->freeLink)
        if (o != w->owner && weapon_ProximityTest(w, o)) return o;
    return nullptr;
}

int32_t weapon_HitCheck(ObjectRecord* w) {
    WeaponObjectFields* f = weapon_Fields(w);
    Warn(w);
    // What the weapon reaches goes first: a target standing on the ground is
    // hit, not the ground at its feet.
    if (ObjectRecord* victim = weapon_FindHit(w)) {
        plat_SimLog("weapon", "hit serial=%u victim=%u", w->serial, victim->serial);
        Hit(w, victim);
        weapon_End(w);
        return 1;
    }
    if (!fx_EffectGroundTest(w)) return 0;
    if (f->groundHit) {
        f->groundHit(w);
    } else {
        w->think = nullptr;
        w->secondPass = nullptr;
        obj_Free(w);
    }
    return 1;
}

void weapon_Explode(ObjectRecord* w) {
    if (weapon_Fields(w)->areaBlast)
        Event(EVENT_EXPLODE_FX, w, kWideBlastSize, 0x10);
    else
        Event(EVENT_GRNDEXPLODE_SM, w, kMissileBlastSize, 2);
    weapon_End(w);
}

void weapon_End(ObjectRecord* w) {
    if (!w) return;
    WeaponObjectFields* f = weapon_Fields(w);
    if (f->targetLost) f->targetLost(w);
    if (world_Process.level.level_GameMode.singlePlayer && sim_ServerLevel.weapon_hit.weapon_LastLaunch == w) sim_ServerLevel.weapon_hit.weapon_LastLaunch = nullptr;
    // Every missile's end is logged (the SAM row is gun-kinded), no bullet's.
    if ((f->row && !(f->row->kind & WEAPON_GUN)) || (w->aiClass & OBJ_CLASS_MISSILE))
        plat_SimLog("weapon", "end serial=%u %s", w->serial, OnServer(w) ? "server" : "client");
    w->think = nullptr;
    w->secondPass = nullptr;
    obj_Free(w);
}

void weapon_TerrainHit(ObjectRecord* b) {
    // The impact puff only on land; water swallows the round.
    if (!terrain_CellFlagGet(&b->position)) fx_ImpactSpriteSpawn(b);
    b->think = nullptr;
    b->secondPass = nullptr;
    obj_Free(b);
}

int32_t weapon_AreaBlast(ObjectRecord* w) {
    if (!fx_EffectGroundTest(w)) return 0;
    WeaponObjectFields* f = weapon_Fields(w);
    call_IfSet(sim_Process.upcalls.sim_Debug.bombDebugRemove, w);
    call_IfSet(sim_Process.upcalls.sim_Debug.bombPathRemove, w->serial);
    Blast(w, kAreaRadius, true);
    if (f->areaBlast)
        Event(EVENT_EXPLODE_FX, w, kWideBlastSize, 0x10);
    else
        Event(EVENT_BOMBEXPLODE, w, kBombBlastSize, 4);
    if (sim_ServerLevel.weapon_hit.weapon_LastLaunch == w) sim_ServerLevel.weapon_hit.weapon_LastLaunch = nullptr;
    w->think = nullptr;
    w->secondPass = nullptr;
    obj_Free(w);
    return 1;
}

void weapon_AreaBlastGround(ObjectRecord* w) {
    // At the ground already: the blast acts at once.
    if (!weapon_AreaBlast(w)) weapon_End(w);
}

int32_t weapon_DirectBlast(ObjectRecord* w) {
    if (!fx_EffectGroundTest(w)) return 0;
    Blast(w, kDirectRadius, true);
    Event(EVENT_SMALLEXPLODE, w, kSmallBlastSize, 4);
    w->think = nullptr;
    w->secondPass = nullptr;
    obj_Free(w);
    return 1;
}
