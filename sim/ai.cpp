// Unit AI: creation of the mission's units, the group tables, mission start,
// events, damage and death.
#include "base/life.h"
#include "sim/ai.h"

#include <cstdio>
#include <cstring>

#include "base/math.h"
#include "platform/simlog.h"
#include "base/appstr.h"
#include "base/fatal.h"
#include "sim/plane.h"
#include "base/runner.h"
#include "sim/hit.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "sim/events.h"
#include "sim/upcalls.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/levelseq.h"
#include "world/objarray.h"
#include "world/orf.h"
#include "world/pak.h"
#include "world/terrain.h"
#include "world/world_state.h"


namespace {

constexpr uint32_t kStringKilled = 0x1DC;
// Ranges passed with the debris and explosion network events in ai_UnitDamage.
constexpr uint32_t kHitRange = 0x2F80000;
constexpr uint32_t kExplosionRange = 0x3E580000;
constexpr int32_t kRetries = 4;
// Subtracted from the clock at creation, so a new unit's timeStamp is already kTimeStampAge ticks
// old.
constexpr int32_t kTimeStampAge = 0x2580;
// Distance below which ai_AttachNearbyUnits chains an unled subtype-1 unit behind a subtype-2
// unit.
constexpr int32_t kAttachRange = 0x76C0000;
// Distance below which ai_NearEvents reports a player to the trigger system.
constexpr int32_t kNearRange = 0x3B600000;
// Values of record byte 17 that select the creation branch in ai_InitObjectByKind; kKindSpecial
// also marks the object OBJ_CATEGORY_LANDING.
constexpr int32_t kKindAircraft = 0, kKindGround = 1, kKindStructure = 2, kKindSpecial = 3;

// Builds the event in the shared sim_ServerLevel trigger slot, then posts it; every call reuses
// the same slot.
void Post(uint16_t type, uint16_t id, uint16_t code, uint16_t argument = 0, uint16_t extType = 0,
          uint16_t extId = 0) {
    sim_ServerLevel.trig.trig_Event = TriggerEvent{type, id, code, argument, extType, extId};
    trig_PostEvent();
}

// Mission object number of a record, or 0 for null, so events about an absent attacker or spotter
// carry 0.
uint16_t Number(const ObjectRecord* o) { return o ? o->missionObject : 0; }

// An object's own damage and death events, also written to the log.
void PostObject(uint16_t id, uint16_t code, uint16_t extId = 0) {
    Post(0, id, code, 0, 0, extId);
    plat_SimLog("ai", "event object=%u %u", (unsigned)id, (unsigned)code);
}

int32_t Clock(void) { return static_cast<int32_t>(app_ClockTicks()); }

// The next frame-counter seed: aircraft by ones mod 64, ground units mod 32.
int32_t PhaseAircraft(void) {
    // The seed is the value before the step: phase 63 returns 63 and wraps the counter to 0.
    const int32_t p = sim_ServerLevel.ai.ai_Module.phase & 63;
    sim_ServerLevel.ai.ai_Module.phase = (sim_ServerLevel.ai.ai_Module.phase + 1) & 63;
    return p;
}
int32_t PhaseGround(int32_t step) {
    // The counter still advances mod 64 but the seed is masked to 32 values: phase 35 with step 4
    // returns 3 and leaves 39.
    const int32_t p = sim_ServerLevel.ai.ai_Module.phase & 31;
    sim_ServerLevel.ai.ai_Module.phase = (sim_ServerLevel.ai.ai_Module.phase + step) & 63;
    return p;
}

void ListAdd(ObjectRecord** list, int32_t* count, ObjectRecord* o) {
    // Adds are dropped once the list already holds AI_GROUND_LIST records.
    if (*count < AI_GROUND_LIST) list[(*count)++] = o;
}
void ListRemove(ObjectRecord** list, int32_t* count, const ObjectRecord* o) {
    for (int32_t i = 0; i < *count; i++)
        if (list[i] == o) {
            // The last entry fills the hole, so order is not kept; the freed tail slot is nulled,
            // and an absent record leaves the list unchanged.
            list[i] = list[--*count];
            list[*count] = nullptr;
            return;
        }
}

// Out of the world cell grid and the category lists, so that no search
// meets the record once it is back in its pool.
void CellListRemove(ObjectRecord* o) {
    // Cell chains link through freeLink, and the cell is found from the record's current position;
    // the pointer-to-link walk unlinks a head entry and a middle one the same way.
    ObjectRecord** heads = world_Process.terrain.depth_Level.staticHeads;
    if (heads) {
        ObjectRecord** link = &heads[obj_CellIndex(o->position.x, o->position.z)];
        while (*link && *link != o) link = &(*link)->freeLink;
        if (*link) *link = o->freeLink;
    }
    o->freeLink = nullptr;
    // Every category list is scanned; the shift keeps order and i-- rechecks the slot just filled,
    // so duplicate entries are all removed.
    for (ObjCategoryList& l : sim_ServerLevel.obj.obj_CategoryLists)
        for (int32_t i = 0; i < l.count; i++)
            if (l.items[i] == o) {
                memmove(&l.items[i], &l.items[i + 1], static_cast<size_t>(l.count - i - 1) * sizeof l.items[0]);
                l.items[--l.count] = nullptr;
                i--;
            }
}

// True only for ground units of the AI pool whose subtype is not 7, 8 or 9, the road subtypes that
// GroundSubtype keeps out of the cell grid.
bool InCellGrid(const ObjectRecord* o) {
    const _AI_DCB* u = reinterpret_cast<const _AI_DCB*>(o);
    if (o->pool != &world_ServerLevel.objarray.level_ServerArrays.ai || !(o->aiClass & OBJ_CLASS_GROUND)) return false;
    return u->subtype != 7 && u->subtype != 8 && u->subtype != 9;
}

// Takes the unit out of every group chain that holds it.
void ChainUnlink(ObjectRecord* o) {
    // Walks one chain from its head along groupNext and splices o out at its predecessor; it stops
    // at the first record outside the AI pool, and a head equal to o is not changed here.
    auto unlinkFrom = [o](ObjectRecord* head) {
        for (ObjectRecord* p = head; p;) {
            _AI_DCB* pu = ai_Unit(p);
            if (!pu) return;
            if (pu->groupNext == o) {
                _AI_DCB* u = ai_Unit(o);
                pu->groupNext = u ? u->groupNext : nullptr;
                return;
            }
            p = pu->groupNext;
        }
    };
    // Chains start at every group leader and every subtype-2 unit, where ai_LinkWaygroups and
    // ai_AttachNearbyUnits begin them.
    for (ObjectRecord* l : sim_ServerLevel.ai.ai_Module.leader) unlinkFrom(l);
    for (int32_t i = 0; i < sim_ServerLevel.ai.ai_Module.subtype2Count; i++) unlinkFrom(sim_ServerLevel.ai.ai_Module.subtype2[i]);
    // Cleared last, after any predecessor has taken over its successor.
    if (_AI_DCB* u = ai_Unit(o)) u->groupNext = nullptr;
}

// ---- Ground death routines ----

void GroundLoss(ObjectRecord* o) {
    // Counted once: a structure's damage routine runs the bookkeeping and
    // then its death routine, which is the bookkeeping again. The unit
    // stays a ground unit: its kill line names it by its ground group.
    if (!o->groundUnit || (o->aiFlags & OBJ_AI_LOSS_COUNTED)) return;
    o->aiFlags |= OBJ_AI_LOSS_COUNTED;
    // The group is masked to 0..127 before it indexes the group tables.
    const int32_t g = o->group & 127;
    if (sim_ServerLevel.ai.ai_Module.groundNow[g] > 0) sim_ServerLevel.ai.ai_Module.groundNow[g]--;
    sim_ServerLevel.ai.ai_Module.sideLosses[(o->flags & OBJ_FLAG_ALLIANCE_B) ? 1 : 0]++;
    // Reports group type 2 with the remaining strength: a group that started with 8 and now has 6
    // gets 10 - 20/8 = 8.
    Post(2, static_cast<uint16_t>(g), 0,
         static_cast<uint16_t>(ai_RemainingStrength(sim_ServerLevel.ai.ai_Module.groundStart[g], sim_ServerLevel.ai.ai_Module.groundNow[g])));
}

void Subtype1Death(ObjectRecord* o) {
    ListRemove(sim_ServerLevel.ai.ai_Module.subtype1, &sim_ServerLevel.ai.ai_Module.subtype1Count, o);
    ChainUnlink(o);
    GroundLoss(o);
}

// Radar and launcher sites: the clients learn that the radar is gone.
void RadarDeath(ObjectRecord* o) {
    ListRemove(sim_ServerLevel.ai.ai_Module.subtype2, &sim_ServerLevel.ai.ai_Module.subtype2Count, o);
    // Copied to a local because the event upcall takes the position by pointer.
    FixWorldPos at = o->position;
    call_IfSet(sim_Process.upcalls.sim_Net.queueEvent, EVENT_RADARDIE, o->serial, &at, SERVER_TO_ALL, 0, 0, kRetries);
    GroundLoss(o);
}

// Overrides the defaults ai_InitObjectByKind has just set with per-subtype hit points, frame seed,
// lists and death routine; hitPointsMax is then copied from whatever hit points the case chose.
void GroundSubtype(ObjectRecord* o, _AI_DCB* u, int32_t subtype) {
    bool grid = true;
    o->unitKind = 4;
    switch (subtype) {
    case 0:
    case 4:
        o->hitPoints = subtype == 0 ? 196 : 512;
        o->frameCounter = PhaseGround(4);
        o->targetClass = OBJ_TARGET_GROUND;
        break;
    case 1:
        o->hitPoints = 512;
        ListAdd(sim_ServerLevel.ai.ai_Module.subtype1, &sim_ServerLevel.ai.ai_Module.subtype1Count, o);
        u->timeStamp = Clock() - kTimeStampAge;
        // Replaces ai_ObjectDestroyed; Subtype1Death and RadarDeath both end in GroundLoss, so the
        // loss is counted either way.
        o->death = Subtype1Death;
        o->flags |= OBJ_FLAG_UNLISTED;
        o->targetClass = OBJ_TARGET_GROUND;
        break;
    case 2:
        o->hitPoints = 512;
        o->stateFlags |= OBJ_STATE_GROUND_UNIT;
        o->frameCounter = PhaseGround(1);
        ListAdd(sim_ServerLevel.ai.ai_Module.subtype2, &sim_ServerLevel.ai.ai_Module.subtype2Count, o);
        o->death = RadarDeath;
        level_RadarListAdd(o);
        o->targetClass = OBJ_TARGET_GROUND;
        o->category |= OBJ_CATEGORY_01;
        break;
    case 5:
        o->hitPoints = 1;
        o->targetClass = 0;
        break;
    case 6:
        o->hitPoints = 3000;
        o->frameCounter = PhaseGround(1);
        // With no death routine, ai_UnitDamage runs no death bookkeeping for this subtype.
        o->death = nullptr;
        o->category |= OBJ_CATEGORY_01;
        break;
    case 7:
    case 8:
    case 9:
        o->hitPoints = 2000;
        o->stateFlags |= OBJ_STATE_ROAD;
        o->aiClass |= 0x80;
        o->think = ai_RoadThink;
        u->roadWord = 0;
        o->unitKind = 0;
        // Skips only the cell push below; the hit routine set by the caller stays, and InCellGrid
        // excludes the same subtypes so they are never unlinked from a grid they never joined.
        grid = false;
        break;
    default:  // 3, 10, 11, 12
        // Subtype 11 gets 24000, 12 gets 1, and 3 and 10 get 3000.
        o->hitPoints = subtype == 11 ? 24000 : subtype == 12 ? 1 : 3000;
        o->think = nullptr;
        o->stateFlags |= OBJ_STATE_GROUND_UNIT;
        o->death = RadarDeath;
        level_RadarListAdd(o);
        o->targetClass = OBJ_TARGET_GROUND;
        o->category |= OBJ_CATEGORY_01;
        break;
    }
    o->hitPointsMax = o->hitPoints;
    if (grid) {
        // Only grid units enter the cell list, where CellListRemove finds them again on death.
        obj_CellListPush(o);
        o->hit = ai_UnitDamage;
    }
}

const uint8_t* RouteItems(int32_t route, uint32_t* count) {
    *count = 0;
    // Gives null and a zero count when no mission is loaded, the index is outside starts, or the
    // group has no items.
    if (!world_ServerLevel.level.level_Mission || route < 0 || static_cast<uint32_t>(route) >= world_ServerLevel.level.level_Mission->starts.count) return nullptr;
    *count = world_ServerLevel.level.level_Mission->starts.groups[route].itemCount;
    return *count ? world_ServerLevel.level.level_Mission->starts.groups[route].items : nullptr;
}

const uint8_t* StepItems(int32_t list, uint32_t* count) {
    *count = 0;
    // The same checks, against array5.
    if (!world_ServerLevel.level.level_Mission || list < 0 || static_cast<uint32_t>(list) >= world_ServerLevel.level.level_Mission->array5.count) return nullptr;
    *count = world_ServerLevel.level.level_Mission->array5.groups[list].itemCount;
    return *count ? world_ServerLevel.level.level_Mission->array5.groups[list].items : nullptr;
}

void LogUnit(const ObjectRecord* o, const char* kind, int32_t subtype) {
    const _AI_DCB* u = reinterpret_cast<const _AI_DCB*>(o);
    const bool ai = o->pool == &world_ServerLevel.objarray.level_ServerArrays.ai;
    if (ai && !(o->aiClass & OBJ_CLASS_AIRCRAFT)) {
        // A ground unit stands where its record puts it: how far the bottom
        // of its model is above the terrain under it (0 standing on it).
        const int32_t ground = terrain_HeightBilinear(&o->position) + (o->model ? o->model->baseHeight : 0);
        plat_SimLog("ai", "create %s %d object=%u group=%u member=%u ground agl=%d", kind, subtype,
                    (unsigned)o->missionObject, (unsigned)o->group, (unsigned)o->member,
                    static_cast<int32_t>(o->position.y) - ground);
        return;
    }
    plat_SimLog("ai", "create %s %d object=%u group=%u member=%u %s", kind, subtype, (unsigned)o->missionObject,
                (unsigned)o->group, (unsigned)o->member, !ai ? "structure" : u->isMember ? "wing" : "lead");
}

}  // namespace

void ai_MissionErrorFatal(const char* text) { app_FatalMessage(text); }

void ai_MissionError(const char* format, const ObjectRecord* unit) {
    char name[64];
    // The format takes one %s, filled with the unit's display name.
    obj_DisplayName(unit, name, sizeof name);
    char text[256];
    snprintf(text, sizeof text, format, name);
    // The log drops the 16-character prefix when present; the handler still receives the full
    // text.
    plat_SimLog("ai", "error %s", text + (strncmp(text, "Mission Error!\n\n", 16) ? 0 : 16));
    sim_Process.ai.ai_MissionErrorHandler(text);
}

_AI_DCB* ai_Unit(ObjectRecord* o) {
    // The pool pointer is the only test that the record is laid out as an _AI_DCB; unit access in
    // this file goes through it, so structures and records of other pools yield null.
    return o && o->pool == &world_ServerLevel.objarray.level_ServerArrays.ai ? reinterpret_cast<_AI_DCB*>(o) : nullptr;
}

const AiUnitType* ai_TypeOf(const ObjectRecord* o) {
    if (!o || o->pool != &world_ServerLevel.objarray.level_ServerArrays.ai) return nullptr;
    return static_cast<const AiUnitType*>(reinterpret_cast<const _AI_DCB*>(o)->unitType);
}

int32_t ai_RemainingStrength(int32_t atStart, int32_t now) {
    // Start is clamped to 1 against division by zero; the result runs from 10 with no losses to 0
    // with all lost, and start 0 with none left also gives 0.
    const int32_t start = atStart < 1 ? 1 : atStart;
    return 10 - 10 * (start - now) / start;
}

// ---- Mission start ----

void ai_ClearModuleData(void) { sim_ServerLevel.ai = {}; }

void ai_LinkWaygroups(void) {
    // Builds each group's chain leader, members[0], members[1] and on; groups without an AI-pool
    // leader are skipped.
    for (int32_t g = 0; g < AI_GROUPS; g++) {
        ObjectRecord* lead = sim_ServerLevel.ai.ai_Module.leader[g];
        _AI_DCB* prev = ai_Unit(lead);
        if (!prev) continue;
        for (ObjectRecord* m : sim_ServerLevel.ai.ai_Module.members[g]) {
            _AI_DCB* u = ai_Unit(m);
            // The member table is kept packed, so the first empty slot ends the chain.
            if (!u) break;
            prev->groupNext = m;
            u->leader = lead;
            // Cleared so a stale link past the last member does not survive a relink.
            u->groupNext = nullptr;
            prev = u;
        }
    }
}

void ai_AttachNearbyUnits(void) {
    // Each subtype-2 unit collects nearby subtype-1 units at the end of its chain.
    for (int32_t i = 0; i < sim_ServerLevel.ai.ai_Module.subtype2Count; i++) {
        _AI_DCB* tail = ai_Unit(sim_ServerLevel.ai.ai_Module.subtype2[i]);
        if (!tail) continue;
        while (ai_Unit(tail->groupNext)) tail = ai_Unit(tail->groupNext);
        for (int32_t k = 0; k < sim_ServerLevel.ai.ai_Module.subtype1Count; k++) {
            ObjectRecord* s1 = sim_ServerLevel.ai.ai_Module.subtype1[k];
            _AI_DCB* u = ai_Unit(s1);
            // A unit that already has a leader is skipped, so each subtype-1 unit joins only the
            // first subtype-2 unit, in list order, within kAttachRange.
            if (!u || u->leader || obj_Distance(sim_ServerLevel.ai.ai_Module.subtype2[i], s1) >= kAttachRange) continue;
            tail->groupNext = s1;
            u->leader = sim_ServerLevel.ai.ai_Module.subtype2[i];
            u->groupNext = nullptr;
            tail = u;
        }
    }
}

void ai_SaveGroupCounters(void) {
    // The start counts are the baseline ai_RemainingStrength compares against when losses are
    // reported.
    memcpy(sim_ServerLevel.ai.ai_Module.aircraftStart, sim_ServerLevel.ai.ai_Module.aircraftNow, sizeof sim_ServerLevel.ai.ai_Module.aircraftStart);
    memcpy(sim_ServerLevel.ai.ai_Module.groundStart, sim_ServerLevel.ai.ai_Module.groundNow, sizeof sim_ServerLevel.ai.ai_Module.groundStart);
    int32_t groups = 0, units = 0;
    for (int32_t g = 0; g < AI_GROUPS; g++)
        if (sim_ServerLevel.ai.ai_Module.aircraftNow[g] || sim_ServerLevel.ai.ai_Module.groundNow[g]) {
            groups++;
            units += sim_ServerLevel.ai.ai_Module.aircraftNow[g] + sim_ServerLevel.ai.ai_Module.groundNow[g];
        }
    // Logs only when at least one group has units.
    if (groups) plat_SimLog("ai", "groups %d units %d", groups, units);
}

void ai_Nop(void) {}

// The player takes the player group's leader slot, which ai_InitObjectByKind never fills; the
// members are chained in table order behind the player.
void ai_PlayerWingmanSet(ObjectRecord* player) {
    if (!player) return;
    ObjectRecord** members = sim_ServerLevel.ai.ai_Module.members[AI_PLAYER_GROUP];
    _AI_DCB* first = ai_Unit(members[0]);
    if (!first) return;
    sim_ServerLevel.ai.ai_Module.leader[AI_PLAYER_GROUP] = player;
    // The loop stops at the first empty slot; members[k + 1] may be null and so ends the chain.
    for (int32_t k = 0; k < AI_GROUP_MEMBERS && members[k]; k++) {
        _AI_DCB* u = ai_Unit(members[k]);
        u->leader = player;
        u->groupNext = k + 1 < AI_GROUP_MEMBERS ? members[k + 1] : nullptr;
    }
    // Only members[0] becomes the wingman; ai_MemberDeath clears ai_Wingman and the player's
    // wingman field when it dies.
    first->object.flags |= OBJ_FLAG_WINGMAN;
    first->engagement = 3;
    sim_ServerLevel.ai.ai_Wingman = members[0];
    plane_PlayerFields(player)->wingman = members[0];
    plat_SimLog("ai", "wingman unit=%u leader=%u", (unsigned)members[0]->missionObject,
                (unsigned)player->missionObject);
}

// ---- Creation ----

void ai_InitObjectByKind(ObjectRecord* o, const void* placed) {
    if (!o || !placed) return;
    // The placed record is raw bytes: orf_AiPartDecode reads the AI part, and byte 17 selects the
    // kind.
    const uint8_t* record = static_cast<const uint8_t*>(placed);
    OrfAiPart a;
    orf_AiPartDecode(record, &a);
    const int32_t kind = record[17];
    _AI_DCB* u = ai_Unit(o);

    uint8_t category = 0;
    // Bit 0 of categoryByte marks a player target, bits 1 and 2 give OBJ_CATEGORY_20 and
    // OBJ_CATEGORY_40; bit 3 goes to missionBit below.
    if (a.categoryByte & 1) category |= OBJ_CATEGORY_PLAYER_TARGET;
    if (kind == kKindSpecial) category |= OBJ_CATEGORY_LANDING;
    if (a.extraByte) category |= OBJ_CATEGORY_10;
    if (a.categoryByte & 2) category |= OBJ_CATEGORY_20;
    if (a.categoryByte & 4) category |= OBJ_CATEGORY_40;
    // A structure was listed by its own category when it was made.
    if (u) o->category = category;
    else o->category |= category;
    // Only bit 0 of missionBit is replaced, by bit 3 of categoryByte: categoryByte 0x09 sets it
    // and also marks a player target.
    o->missionBit = static_cast<uint8_t>((o->missionBit & ~1) | ((a.categoryByte >> 3) & 1));
    o->missionByte = a.missionByte;
    o->missionWord = a.missionWord;

    if (u) {
        u->missionRecord = record;
        // Each of the six alliance entries sets its bit in mask 0, 1 or 2 for values 0, 2 or 3;
        // any other value sets none. Entries {0,2,3,1,0,0} give masks 0x31, 0x02 and 0x04.
        u->sideMasks[0] = u->sideMasks[1] = u->sideMasks[2] = 0;
        for (int32_t n = 0; n < 6; n++) {
            const uint8_t bit = static_cast<uint8_t>(1 << n);
            if (a.alliance[n] == 0) u->sideMasks[0] |= bit;
            if (a.alliance[n] == 2) u->sideMasks[1] |= bit;
            if (a.alliance[n] == 3) u->sideMasks[2] |= bit;
        }
        u->routeNumber = a.route;
        uint32_t count = 0;
        // The waypoint starts at the route's first item; the item counts are not kept.
        u->route = RouteItems(a.route, &count);
        u->waypoint = u->route;
        u->waypointNumber = 0;
        u->stepList = a.stepList;
        u->routeStep = StepItems(a.stepList, &count);
        u->stepNumber = 0;
        u->isMember = 0;
        u->groupNext = nullptr;
        u->leader = nullptr;
        u->formationSlot = nullptr;
        u->slotIndex = 0xFF;
        u->formation = a.formation;
        // Clamped to 3 because skill indexes ai_TurnSkill below.
        u->skill = a.skill > 3 ? 3 : a.skill;
        u->subtype = a.subtype;
        u->commanded = FixAngles{INT32_MIN, INT32_MIN, INT32_MIN};
        u->timeStamp = Clock() - kTimeStampAge;
        u->ownTargets = 1;
    }

    const int32_t g = a.group;
    if (kind == kKindAircraft && u) {
        // Errors return after the shared fields are written and before ai_ProgramStart, so the
        // unit gets no program.
        if (a.subtype >= AI_UNIT_TYPES) return ai_MissionError("Mission Error!\n\n%s has no unit type!", o);
        if (g >= AI_GROUPS) return ai_MissionError("Mission Error!\n\n%s has no group!", o);
        const AiUnitType* t = &ai_UnitTypes[a.subtype];
        o->aiClass = OBJ_CLASS_AIRCRAFT;
        u->radarFactor = g == AI_PLAYER_GROUP ? 0x4000 : 0x10000;
        o->group = static_cast<uint8_t>(g);
        o->member = static_cast<uint8_t>(a.member + 1);
        const bool airborne = (a.startFlags & ORF_AI_AIRBORNE) != 0;
        u->unitType = t;
        o->drawKind = OBJ_DRAW_AIRCRAFT;
        // The first aircraft of a non-player group leads; later ones take the first free member
        // slot, and the player group's aircraft are always members.
        if (!sim_ServerLevel.ai.ai_Module.leader[g] && g != AI_PLAYER_GROUP) {
            sim_ServerLevel.ai.ai_Module.leader[g] = o;
            o->death = ai_LeaderDeath;
        } else {
            int32_t k = 0;
            while (k < AI_GROUP_MEMBERS && sim_ServerLevel.ai.ai_Module.members[g][k]) k++;
            // With the member table full, the error is raised and the unit is not counted in the
            // group.
            if (k == AI_GROUP_MEMBERS) return ai_MissionError("Mission Error!\n\n%s has too many wingmen!", o);
            u->isMember = 1;
            u->slotIndex = static_cast<uint8_t>(k);
            // An out-of-range formation falls back to formation 0; the slot index matches the
            // member index.
            u->formationSlot = &ai_Formations[a.formation < AI_FORMATIONS ? a.formation : 0][k];
            sim_ServerLevel.ai.ai_Module.members[g][k] = o;
            o->death = ai_MemberDeath;
        }
        sim_ServerLevel.ai.ai_Module.aircraftNow[g]++;
        // Units not starting airborne are counted until ai_GroupAirborne sees each one leave the
        // ground.
        if (!airborne) sim_ServerLevel.ai.ai_Module.onGround[g]++;
        o->frameCounter = PhaseAircraft();
        u->shortMissiles = a.weapons[0];
        u->longMissiles = a.weapons[1];
        u->gunBursts = a.weapons[2];
        const int32_t f = ai_TurnSkill[u->skill];
        // Each rate is multiplied by the skill factor in 64 bits and shifted down 16 bits: rate
        // 0x20000 with factor 0x8000 gives 0x10000.
        u->turnLimits = FixAngles{static_cast<int32_t>((static_cast<int64_t>(t->headingRate) * f) >> 16),
                                  static_cast<int32_t>((static_cast<int64_t>(t->pitchRate) * f) >> 16),
                                  static_cast<int32_t>((static_cast<int64_t>(t->rollRate) * f) >> 16)};
        o->hitPoints = o->hitPointsMax = static_cast<int16_t>(t->hitPoints);
        o->targetClass = t->targetClass;
        u->attackRange = t->attackRange;
        o->hit = ai_UnitDamage;
        // Only airborne starts get cruise speed here.
        if (airborne) o->speed = t->cruiseSpeed;
        LogUnit(o, "aircraft", a.subtype);
    } else if (kind == kKindGround && u) {
        // Ground subtypes run 0 to 12, the cases GroundSubtype handles.
        if (a.subtype > 12) return ai_MissionError("Mission Error!\n\n%s has no unit type!", o);
        if (g >= AI_GROUPS) return ai_MissionError("Mission Error!\n\n%s has no group!", o);
        o->aiClass = OBJ_CLASS_GROUND;
        o->death = ai_ObjectDestroyed;
        // Assigned, not ORed: earlier state flags are dropped before GroundSubtype adds its own.
        o->stateFlags = OBJ_STATE_WAITING;
        o->known = 1;
        o->groundUnit = 1;
        // Defaults that GroundSubtype overrides for every subtype.
        o->hitPoints = o->hitPointsMax = 128;
        o->group = static_cast<uint8_t>(g);
        // Members are numbered from 1 in creation order; the same counter is the group's live
        // ground count that GroundLoss lowers.
        o->member = static_cast<uint8_t>(++sim_ServerLevel.ai.ai_Module.groundNow[g]);
        o->hit = ai_UnitDamage;
        GroundSubtype(o, u, a.subtype);
        LogUnit(o, "ground", a.subtype);
    } else if (kind == kKindStructure) {
        if (g >= AI_GROUPS) return ai_MissionError("Mission Error!\n\n%s has no group!", o);
        // Subtypes 10 and above fall back to 0, keeping the index within the first ten entries of
        // level_StaticHitPoints.
        const uint8_t subtype = record[21] < 10 ? record[21] : 0;
        o->aiClass = OBJ_CLASS_GROUND;
        o->death = ai_ObjectDestroyed;
        o->stateFlags = OBJ_STATE_WAITING;
        o->known = 1;
        o->groundUnit = 1;
        o->group = static_cast<uint8_t>(g);
        // Structures share the ground counter, so they count toward the group's ground strength.
        o->member = static_cast<uint8_t>(++sim_ServerLevel.ai.ai_Module.groundNow[g]);
        o->hitPoints = o->hitPointsMax = level_StaticHitPoints[subtype];
        o->targetClass = OBJ_TARGET_STRUCTURE;
        LogUnit(o, "structure", subtype);
    }
    // Only AI-pool records start a program.
    if (u) ai_ProgramStart(o, placed);
}

// ---- Group bookkeeping ----

void ai_GroupAirborne(ObjectRecord* o) {
    _AI_DCB* u = ai_Unit(o);
    if (!u || !(o->aiClass & OBJ_CLASS_AIRCRAFT)) return;
    // Only states that still count as on the ground leave onGround, so an aircraft already flying
    // is not taken off twice.
    if (u->aiState != AI_STATE_IDLE && u->aiState != AI_STATE_GROUND && u->aiState != AI_STATE_TAKEOFF) return;
    const int32_t g = o->group & 127;
    // The count never goes below 0, and the take-off event, type 1 code 1, is posted when it
    // reaches 0.
    if (sim_ServerLevel.ai.ai_Module.onGround[g] <= 0) return;
    if (--sim_ServerLevel.ai.ai_Module.onGround[g] == 0) Post(1, static_cast<uint16_t>(g), 1);
}

namespace {

// Out of the group's member table; the later members move up.
void MemberRemove(int32_t g, const ObjectRecord* o) {
    // Keeps the table packed, which ai_LinkWaygroups and the free-slot search rely on; an absent
    // record changes nothing.
    for (int32_t k = 0; k < AI_GROUP_MEMBERS; k++)
        if (sim_ServerLevel.ai.ai_Module.members[g][k] == o) {
            memmove(&sim_ServerLevel.ai.ai_Module.members[g][k], &sim_ServerLevel.ai.ai_Module.members[g][k + 1],
                    static_cast<size_t>(AI_GROUP_MEMBERS - k - 1) * sizeof(ObjectRecord*));
            sim_ServerLevel.ai.ai_Module.members[g][AI_GROUP_MEMBERS - 1] = nullptr;
            return;
        }
}

void AircraftLoss(ObjectRecord* o) {
    const int32_t g = o->group & 127;
    sim_ServerLevel.ai.ai_Module.sideLosses[(o->flags & OBJ_FLAG_ALLIANCE_B) ? 1 : 0]++;
    // Aircraft that started airborne also leave their side's airborne-start count, clamped at 0.
    if (o->flags & OBJ_FLAG_STARTED_AIRBORNE) {
        int32_t& n = sim_ServerLevel.ai.ai_AirStartCount[(o->flags & OBJ_FLAG_ALLIANCE_B) ? 1 : 0];
        if (n > 0) n--;
    }
    // A unit dying on the ground still leaves onGround, so the rest of the group can still bring
    // it to 0 and raise the take-off event.
    ai_GroupAirborne(o);
    if (sim_ServerLevel.ai.ai_Module.aircraftNow[g] > 0) sim_ServerLevel.ai.ai_Module.aircraftNow[g]--;
    Post(1, static_cast<uint16_t>(g), 0,
         static_cast<uint16_t>(ai_RemainingStrength(sim_ServerLevel.ai.ai_Module.aircraftStart[g], sim_ServerLevel.ai.ai_Module.aircraftNow[g])));
}

}  // namespace

void ai_LeaderDeath(ObjectRecord* o) {
    _AI_DCB* dead = ai_Unit(o);
    if (!dead) return;
    const int32_t g = o->group & 127;
    // Members targeting the dead leader drop that target before the record is removed.
    for (ObjectRecord* m : sim_ServerLevel.ai.ai_Module.members[g])
        if (m && m->target == o) m->target = nullptr;
    AircraftLoss(o);
    ObjectRecord* next = dead->groupNext;
    _AI_DCB* n = ai_Unit(next);
    // The leader slot passes to the chain successor, which may be null and leave the group
    // leaderless.
    if (sim_ServerLevel.ai.ai_Module.leader[g] == o) sim_ServerLevel.ai.ai_Module.leader[g] = next;
    if (!n) return;
    // The next member leads: it flies the old leader's route from where
    // the old leader was.
    MemberRemove(g, next);
    n->isMember = 0;
    n->leader = nullptr;
    n->formationSlot = nullptr;
    n->slotIndex = 0xFF;
    n->route = dead->route;
    n->routeNumber = dead->routeNumber;
    n->waypoint = dead->waypoint;
    n->waypointNumber = dead->waypointNumber;
    next->death = ai_LeaderDeath;
    // Every unit behind the new leader is re-pointed to it.
    for (_AI_DCB* m = ai_Unit(n->groupNext); m; m = ai_Unit(m->groupNext)) m->leader = next;
    // A follower turned leader switches to route flying.
    if (n->aiState == AI_STATE_FOLLOW) {
        n->aiState = AI_STATE_ROUTE;
        n->pendingProgram = ai_BuiltinProgram(AI_PROGRAM_ROUTE);
    }
    const AiUnitType* t = static_cast<const AiUnitType*>(dead->unitType);
    // When the dead leader was on the ground and running, the successor gets the type's default
    // program instead, overriding the route program.
    if (t && dead->aiState == AI_STATE_GROUND && (o->aiFlags & OBJ_AI_RUNNING))
        n->pendingProgram = ai_BuiltinProgram(t->defaultProgram);
    dead->groupNext = nullptr;
}

void ai_MemberDeath(ObjectRecord* o) {
    _AI_DCB* dead = ai_Unit(o);
    if (!dead) return;
    const int32_t g = o->group & 127;
    // Read before ChainUnlink, which clears the dead unit's groupNext.
    ObjectRecord* next = dead->groupNext;
    const bool started = (o->aiFlags & OBJ_AI_RUNNING) != 0;
    ChainUnlink(o);
    MemberRemove(g, o);
    if (sim_ServerLevel.ai.ai_Wingman == o) sim_ServerLevel.ai.ai_Wingman = nullptr;
    // The player it flew with has no wingman any more: the record goes back
    // to its pool, and the wing menu and the orders must not reach it.
    if (ObjectRecord* lead = dead->leader; lead && plane_PlayerFields(lead)->wingman == o) plane_PlayerFields(lead)->wingman = nullptr;
    AircraftLoss(o);
    _AI_DCB* n = ai_Unit(next);
    // A successor still idle behind a unit that was running is started on its type's default
    // program, or on taxi when it has no type.
    if (n && started && n->aiState == AI_STATE_IDLE) {
        const AiUnitType* t = static_cast<const AiUnitType*>(n->unitType);
        n->pendingProgram = ai_BuiltinProgram(t ? t->defaultProgram : static_cast<int32_t>(AI_PROGRAM_TAXI));
        n->aiState = AI_STATE_GROUND;
        next->aiFlags |= OBJ_AI_RUNNING;
    }
}

void ai_ObjectDestroyed(ObjectRecord* o) {
    if (!o) return;
    // GroundLoss sets OBJ_AI_LOSS_COUNTED, so repeated calls for one record count one loss.
    GroundLoss(o);
}

// ---- Events ----

void ai_SightingEvents(ObjectRecord* spotter, ObjectRecord* hostile) {
    if (!spotter || !hostile) return;
    // Group events carry 1 for an aircraft spotter and 2 for a ground one.
    const uint16_t groupType = (spotter->aiClass & OBJ_CLASS_AIRCRAFT) ? 1 : 2;
    const uint16_t spotterGroup = spotter->group;
    // A spotted player gets only the two type 6 events; other hostiles get object and group
    // events, the group events naming the spotter by group and by object.
    if (hostile->flags & OBJ_FLAG_PLAYER) {
        Post(6, 0, 8, 0, groupType, spotterGroup);
        Post(6, 0, 8, 0, 0, Number(spotter));
        return;
    }
    Post(0, Number(hostile), 3);
    Post(0, Number(hostile), 10, 0, 0, Number(spotter));
    Post(1, hostile->group, 3);
    Post(1, hostile->group, 8, 0, groupType, spotterGroup);
    Post(1, hostile->group, 8, 0, 0, Number(spotter));
}

void ai_NearEvents(ObjectRecord* o) {
    // Runs only in single-player and only when the low six bits of frameCounter are 0.
    if (!o || !world_Process.level.level_GameMode.singlePlayer || (o->frameCounter & 63)) return;
    // Only the first player found within kNearRange is reported.
    for (ObjectRecord* p = world_Flight.levelseq.level_ServerTables.objectList; p; p = p->next) {
        if (!(p->flags & OBJ_FLAG_PLAYER)) continue;
        const int32_t d = obj_Distance(o, p);
        if (d >= kNearRange) continue;
        // d = 0x17C0000 gives 0x10000 after the division, 0x1E667 after the add, and band 1; d = 0
        // gives band 0.
        const uint16_t band = static_cast<uint16_t>((static_cast<int64_t>(d) / 0x17C + 0xE667) >> 16);
        Post(6, 0, 10, band, 0, Number(o));
        Post(6, 0, 10, band, (o->aiClass & OBJ_CLASS_AIRCRAFT) ? 1 : 2, o->group);
        return;
    }
}

// Kill events reuse the sighting events, with the aircraft as spotter.
void ai_PostKillEvents(ObjectRecord* aircraft, ObjectRecord* target) {
    if (!aircraft || !target) return;
    ai_SightingEvents(aircraft, target);
}

void ai_TriggerKind5Action(ObjectRecord* player) { ai_FollowerWake(player); }

void ai_TriggerKind4Action(ObjectRecord*) {}

void ai_FollowerWake(ObjectRecord* player) {
    // Only the first follower: the take-off is reported twice (the
    // aircraft's own step and the client's trigger message).
    _AI_DCB* u = ai_Unit(sim_ServerLevel.ai.ai_Module.members[AI_PLAYER_GROUP][0]);
    // A second report finds the follower no longer idle and does nothing.
    if (!player || !u || u->aiState != AI_STATE_IDLE) return;
    u->pendingProgram = ai_BuiltinProgram(AI_PROGRAM_TAKEOFF);
    u->aiState = AI_STATE_GROUND;
    u->object.aiFlags |= OBJ_AI_RUNNING;
}

// ---- Damage ----

void ai_UnitDamage(ObjectRecord* o) {
    // A record already at 0 hit points takes no further damage or events.
    if (!o || o->hitPoints <= 0) return;
    ObjectRecord* hitter = sim_ServerLevel.weapon_hit.sim_HitRecord.hitter;
    // A weapon names its launcher; a direct hit names the attacker itself.
    ObjectRecord* attacker = hitter && hitter->owner ? hitter->owner : hitter;
    const uint8_t weaponFlags = hitter && hitter->owner ? hitter->stateFlags : 0;
    // In multiplayer a player attacker sharing an alliance flag with the target does no damage.
    if (!world_Process.level.level_GameMode.singlePlayer && attacker && (attacker->flags & OBJ_FLAG_PLAYER) &&
        (attacker->flags & o->flags & (OBJ_FLAG_ALLIANCE_A | OBJ_FLAG_ALLIANCE_B)))
        return;
    // A waiting target ignores a weapon whose stateFlags has 0x20; direct hits carry weaponFlags 0
    // and pass this test.
    if ((o->stateFlags & OBJ_STATE_WAITING) && (weaponFlags & 0x20)) return;
    _AI_DCB* u = ai_Unit(o);
    // Only airborne AI units evade.
    if (u && (o->stateFlags & OBJ_STATE_AIRBORNE)) ai_Evade(o);
    const uint16_t by = Number(attacker);
    PostObject(Number(o), 4);
    PostObject(Number(o), 8, by);
    if (o->aiClass & OBJ_CLASS_AIRCRAFT) {
        Post(1, o->group, 4);
        Post(1, o->group, 6, 0, 0, by);
    } else {
        Post(2, o->group, 2);
        Post(2, o->group, 3, 0, 0, by);
    }
    FixWorldPos at = o->position;
    call_IfSet(sim_Process.upcalls.sim_Net.queueEvent, EVENT_DEBRIS, 0, &at, SERVER_IN_RANGE, 0, kHitRange, 2);
    // Damage is multiplied by scale in 64 bits and shifted down 16 bits: damage 100 with scale
    // 0x8000 gives 50.
    const int64_t damage = (static_cast<int64_t>(sim_ServerLevel.weapon_hit.sim_HitRecord.damage) * sim_ServerLevel.weapon_hit.sim_HitRecord.scale) >> 16;
    const int64_t left = o->hitPoints - damage;
    plat_SimLog("ai", "hit object=%u by=%u damage=%lld hp=%lld", (unsigned)Number(o), (unsigned)by,
                (long long)damage, (long long)(left > 0 ? left : 0));
    if (left > 0) {
        // Clamped to INT16_MAX for the 16-bit field.
        o->hitPoints = static_cast<int16_t>(left > INT16_MAX ? INT16_MAX : left);
        // Falling below half the maximum marks the unit damaged: maximum 512 with 255 left sets
        // the flag.
        if (o->hitPoints < o->hitPointsMax / 2) o->aiFlags |= OBJ_AI_DAMAGED;
        return;
    }
    o->hitPoints = 0;
    const bool onGround = !(o->stateFlags & OBJ_STATE_AIRBORNE);
    call_IfSet(sim_Process.upcalls.sim_Net.queueEvent, onGround ? EVENT_GRNDEXPLODE : EVENT_AIREXPLODE, o->serial, &at, SERVER_IN_RANGE, 0,
                          kExplosionRange, kRetries);
    o->aiFlags &= static_cast<uint8_t>(~OBJ_AI_RUNNING);
    PostObject(Number(o), 0);
    PostObject(Number(o), 9, by);
    PostObject(Number(o), 11);
    // Only units InCellGrid accepts were pushed into the grid by GroundSubtype.
    if (InCellGrid(o)) CellListRemove(o);
    obj_TypeListUnlink(o);
    // The death routine runs once and is cleared at once, so no later path runs it again.
    if (o->death) o->death(o);
    o->death = nullptr;
    // Escorts and chained units let go of it.
    for (ObjectRecord* p = sim_ServerLevel.obj_query.obj_TypeList.head; p; p = p->typeNext)
        if (_AI_DCB* pu = ai_Unit(p)) {
            // The death routine has already run, so when o led the group leader[g] names its
            // successor and units led by o move to it; if the slot still names o they get no
            // leader.
            if (pu->leader == o) pu->leader = sim_ServerLevel.ai.ai_Module.leader[o->group & 127] != o ? sim_ServerLevel.ai.ai_Module.leader[o->group & 127] : nullptr;
            if (pu->groupNext == o) pu->groupNext = nullptr;
        }
    char label[64];
    obj_DisplayName(o, label, sizeof label);
    char text[128];
    // The kill line is the display name followed by string kStringKilled, or the name alone when
    // that string is missing.
    const char* suffix = app_StringGet(kStringKilled);
    snprintf(text, sizeof text, "%s%s", label, suffix ? suffix : "");
    call_IfSet(sim_Process.upcalls.sim_Net.sendText, text, SERVER_TO_ALL, 0, 0);
    plat_SimLog("ai", "destroyed object=%u by=%u %s", (unsigned)Number(o), (unsigned)by,
                onGround ? "ground" : "air");
    // think and hit are cleared before obj_Remove so the record runs no further routines.
    o->think = nullptr;
    o->hit = nullptr;
    obj_Remove(o, nullptr);
}
