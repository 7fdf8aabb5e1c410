// The player's target candidates and their cycling, the target keys and the
// object label texts.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/life.h"
#include "base/filetable.h"
#include "platform/simlog.h"
#include "sim/sim_state.h"
#include "sim/viewreq.h"
#include "world/level.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/upcalls.h"
#include "sim/weapon.h"
#include "world/pak.h"
#include "world/world_state.h"


namespace {

// The run-time string table: the level's game data texts.
const FileTable* StringTable() { return static_cast<const FileTable*>(world_Flight.level.level_GameData); }

// Every change of target in this file goes through obj_TargetChoose, so it is logged and the
// player's target view follows.
void SetTarget(ObjectRecord* searcher, ObjectRecord* target) { obj_TargetChoose(searcher, target); }

// The player's search bytes: the current weapon's kinds, air targets when
// no weapon is current.
void SearchBytes(uint8_t* flags, uint8_t* categories) {
    // A current weapon id of zero or more means a weapon is selected; its search kinds are
    // narrowed to bytes.
    if (sim_Flight.weapon.weapon_CurrentId >= 0) {
        *flags = static_cast<uint8_t>(sim_Flight.weapon.weapon_Current.searchKindA);
        *categories = static_cast<uint8_t>(sim_Flight.weapon.weapon_Current.searchKindB);
    } else {
        *flags = 1;
        *categories = 1;
    }
}

// Bounded append to a text.
void Append(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Append(char* buffer, size_t size, const char* format, ...) {
    // strnlen stays within size even when the buffer lacks a terminator.
    const size_t used = strnlen(buffer, size);
    // Without room for at least one character plus the terminator, nothing is written. For
    // example, size 16 with 15 used returns here. Otherwise vsnprintf truncates to fit.
    if (used + 1 >= size) return;
    va_list args;
    va_start(args, format);
    vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
}

// A text read as a signed decimal: leading blanks and a sign, digits up to
// the first other character; 0 without digits.
int64_t ReadNumber(const char* text) {
    while (*text == ' ' || *text == '\t') text++;
    int64_t sign = 1;
    // A lone sign followed by no digits still yields 0.
    if (*text == '-' || *text == '+') sign = *text++ == '-' ? -1 : 1;
    // Digits stop being read once n reaches 10^11, so the value cannot overflow. For example, "
    // -42x" gives -42.
    int64_t n = 0;
    while (*text >= '0' && *text <= '9' && n < 100000000000LL) n = n * 10 + (*text++ - '0');
    return sign * n;
}

// typeLinked is the record's own marker of membership in the type list.
bool ObjectInTypeList(const ObjectRecord* o) { return o && o->typeLinked; }

// Cycles from the current target, if it is still listed, to the next or previous qualifying
// object, wrapping at the ends. Without such a target it begins at the head. The start object
// itself is never returned.
ObjectRecord* ConeStep(ObjectRecord* s, uint8_t flags, uint8_t categories, bool forward) {
    if (!s || !sim_ServerLevel.obj_query.obj_TypeList.head) return nullptr;
    ObjectRecord* start = ObjectInTypeList(s->target) ? s->target : nullptr;
    auto step = [&](ObjectRecord* o) {
        if (forward) return o && o->typeNext ? o->typeNext : sim_ServerLevel.obj_query.obj_TypeList.head;
        return o && o->typePrev ? o->typePrev : sim_ServerLevel.obj_query.obj_TypeList.tail;
    };
    // The search state is shared with obj_query; obj_FindNearestFiltered below sets the same cone
    // and the forward vector again.
    sim_ServerLevel.obj_query.obj_Search.cone = 0x38;
    sim_ServerLevel.obj_query.obj_Search.detectRange = OBJ_CANDIDATE_RANGE;
    ObjectRecord* o = start ? step(start) : sim_ServerLevel.obj_query.obj_TypeList.head;
    ObjectRecord* first = o;
    // At most count + 1 steps, and the loop stops on returning to the first object tried or to the
    // start, so each object is tried at most once.
    for (int32_t n = 0; n <= sim_ServerLevel.obj_query.obj_TypeList.count; n++) {
        if (o != start && obj_CandidateFilter(s, o, flags, categories) && obj_FindNearestFiltered(s, o) &&
            obj_LineOfSight(s, &o->position)) {
            const int32_t d = obj_Distance(s, o);
            // The candidate must also be strictly inside OBJ_CANDIDATE_RANGE and pass detection
            // scaled by its signature.
            if (d < OBJ_CANDIDATE_RANGE && obj_IsDetected(o, d, OBJ_CANDIDATE_RANGE)) return o;
        }
        o = step(o);
        if (o == first || (start && o == start)) break;
    }
    return nullptr;
}

// The target candidates and labels name the level's objects.
void ObjTargetServerLevelForget(void) { sim_ServerLevel.obj_target = {}; }

}  // namespace
LIFE_RESET(LIFE_SERVER_LEVEL, ObjTargetServerLevelForget, "obj_target")

// ---- Candidates ----

int32_t obj_BuildCandidates(ObjectRecord* s, uint8_t flags, uint8_t categories) {
    // The count is reset first, so a null searcher leaves an empty list.
    sim_ServerLevel.obj_target.obj_CandidateCount = 0;
    if (!s) return 0;
    // Walk's detection test reads this stored range.
    sim_ServerLevel.obj_query.obj_Search.detectRange = OBJ_CANDIDATE_RANGE;
    int32_t last = -1;
    // Each call passes the last distance as the new minimum, so candidates come out nearest first.
    // For example, finds at 500 and 800 lead to searches from 500, then from 800. An object at
    // exactly a previous candidate's distance is skipped.
    while (sim_ServerLevel.obj_target.obj_CandidateCount < OBJ_CANDIDATES) {
        int32_t d = 0;
        // With the degraded-search damage entry set, only detection is checked; otherwise the cone
        // and line of sight are required too.
        ObjectRecord* o = sim_Flight.plane_player.plane_SystemsDamage[OBJ_SYS_DEGRADED_SEARCH]
                              ? obj_FindNextNearest(s, flags, categories, last, OBJ_CANDIDATE_RANGE, &d)
                              : obj_FindNextNearestDetected(s, flags, categories, last, OBJ_CANDIDATE_RANGE, &d);
        if (!o) break;
        sim_ServerLevel.obj_target.obj_Candidates[sim_ServerLevel.obj_target.obj_CandidateCount++] = o;
        last = d;
    }
    // The nearest candidate becomes the target only when there is none yet.
    if (!s->target && sim_ServerLevel.obj_target.obj_CandidateCount) SetTarget(s, sim_ServerLevel.obj_target.obj_Candidates[0]);
    return sim_ServerLevel.obj_target.obj_CandidateCount;
}

void obj_TargetChoose(ObjectRecord* searcher, ObjectRecord* target) {
    if (!searcher) return;
    searcher->target = target;
    plat_SimLog("target", "id=%d", target ? static_cast<int32_t>(target->missionObject) : -1);
    // The target camera watches the player's target.
    if (searcher == sim_PlayerObject()) {
        viewreq_Add(SIM_VIEW_TARGET, target);
        sim_ClientLevel.viewreq.viewreq_State.targetViewed = target;
    }
}

// A linear scan; -1 for null or for an object not in the list.
int32_t obj_CandidateIndex(const ObjectRecord* object) {
    if (!object) return -1;
    for (int32_t i = 0; i < sim_ServerLevel.obj_target.obj_CandidateCount; i++)
        if (sim_ServerLevel.obj_target.obj_Candidates[i] == object) return i;
    return -1;
}

void obj_TargetNext(ObjectRecord* s) {
    if (!s) return;
    if (!sim_ServerLevel.obj_target.obj_CandidateCount) return SetTarget(s, nullptr);
    const int32_t i = obj_CandidateIndex(s->target);
    // Wraps to the start, and a target not in the list gives the first candidate. For example,
    // count 3 and i = 2 give 0.
    SetTarget(s, sim_ServerLevel.obj_target.obj_Candidates[i < 0 ? 0 : (i + 1) % sim_ServerLevel.obj_target.obj_CandidateCount]);
}

void obj_TargetPrev(ObjectRecord* s) {
    if (!s) return;
    if (!sim_ServerLevel.obj_target.obj_CandidateCount) return SetTarget(s, nullptr);
    const int32_t i = obj_CandidateIndex(s->target);
    // A first-place or unlisted target wraps to the last candidate. For example, count 3 and i = 0
    // give 2.
    SetTarget(s, sim_ServerLevel.obj_target.obj_Candidates[i <= 0 ? sim_ServerLevel.obj_target.obj_CandidateCount - 1 : i - 1]);
}

void obj_TargetCandidateRemove(ObjectRecord* object) {
    const int32_t i = obj_CandidateIndex(object);
    if (i < 0) return;
    // Shifts the later entries down one place. For example, count 4 and i = 1 move two entries,
    // then the vacated last slot is cleared and the count drops.
    memmove(&sim_ServerLevel.obj_target.obj_Candidates[i], &sim_ServerLevel.obj_target.obj_Candidates[i + 1], sizeof(sim_ServerLevel.obj_target.obj_Candidates[0]) * (sim_ServerLevel.obj_target.obj_CandidateCount - i - 1));
    sim_ServerLevel.obj_target.obj_Candidates[--sim_ServerLevel.obj_target.obj_CandidateCount] = nullptr;
}

ObjectRecord* obj_ConeTargetPrev(ObjectRecord* s, uint8_t flags, uint8_t categories) {
    return ConeStep(s, flags, categories, false);
}
ObjectRecord* obj_ConeTargetNext(ObjectRecord* s, uint8_t flags, uint8_t categories) {
    return ConeStep(s, flags, categories, true);
}

// ---- Player target selection ----

void plane_TargetFromList(ObjectRecord* player) {
    if (!player) return;
    const ObjCategoryList* list = nullptr;
    // When several lists carry the player-target bit, the last one wins.
    for (const ObjCategoryList& l : sim_ServerLevel.obj.obj_CategoryLists)
        if (l.bit == OBJ_CATEGORY_PLAYER_TARGET) list = &l;
    if (!list || list->count <= 0) return SetTarget(player, nullptr);
    // A stored index outside the list restarts at the first item.
    if (sim_ServerLevel.obj_target.plane_TargetListIndex < 0 || sim_ServerLevel.obj_target.plane_TargetListIndex >= list->count) sim_ServerLevel.obj_target.plane_TargetListIndex = 0;
    SetTarget(player, list->items[sim_ServerLevel.obj_target.plane_TargetListIndex]);
}

void plane_TargetCue(void) {
    // Counts a cue only when the cue option is on.
    if (sim_ServerLevel.obj_target.plane_TargetCueOption) sim_ServerLevel.obj_target.plane_TargetCues++;
}

void plane_TargetReacquire(ObjectRecord* player) {
    if (!player) return;
    PlanePlayerFields* f = plane_PlayerFields(player);
    // Needs the gear value 64 and an undamaged radar, then either the radar lock option or lock
    // mode already set.
    if (f->gear != 64 || sim_Flight.plane_player.plane_SystemsDamage[PLANE_SYS_RADAR]) return;
    if (!sim_ServerLevel.obj_target.plane_RadarLockOption && !f->lockMode) return;
    ObjectRecord* before = player->target;
    f->lockMode = 0;
    uint8_t flags, categories;
    SearchBytes(&flags, &categories);
    // Rebuilding keeps an existing target, so the cue only signals that the nearest candidate
    // differs from the previous target.
    obj_BuildCandidates(player, flags, categories);
    if (sim_ServerLevel.obj_target.obj_CandidateCount && sim_ServerLevel.obj_target.obj_Candidates[0] != before) plane_TargetCue();
}

int32_t plane_TargetKey(ObjectRecord* player, int32_t code) {
    // Only codes 0x23 to 0x28 are handled. Others return 0 so the caller can handle them, and a
    // null player still consumes the key.
    if (code < 0x23 || code > 0x28) return 0;
    if (!player) return 1;
    PlanePlayerFields* f = plane_PlayerFields(player);
    // A current weapon with its own target list cycles that list instead of the candidate list.
    const bool ground = sim_Flight.weapon.weapon_CurrentId >= 0 && (sim_Flight.weapon.weapon_Current.kind & WEAPON_TARGET_LIST);
    const bool radar = !sim_Flight.plane_player.plane_SystemsDamage[PLANE_SYS_RADAR];
    const bool gearUp = f->gear == 64;
    uint8_t flags, categories;
    SearchBytes(&flags, &categories);
    switch (code) {
    case 0x23:
    case 0x24:
        f->lockMode = 0;
        // 0x23 steps forward and 0x24 back; both leave lock mode.
        if (ground) code == 0x23 ? weapon_TargetNext() : weapon_TargetPrev();
        else code == 0x23 ? obj_TargetNext(player) : obj_TargetPrev(player);
        break;
    case 0x25:
        // 0x25 rebuilds the candidates, but only with gear 64, no current IR missile, an undamaged
        // radar and lock mode off.
        if (gearUp && !(sim_Flight.weapon.weapon_CurrentId >= 0 && (sim_Flight.weapon.weapon_Current.kind & WEAPON_IR_MISSILE)) && radar &&
            !f->lockMode) {
            f->lockMode = 0;
            obj_BuildCandidates(player, flags, categories);
        }
        break;
    case 0x26:
        if (!gearUp || !radar) break;
        // 0x26 targets whatever lies nearest the nose; a null result clears the target.
        if (ground) weapon_TargetNearestOnScreen();
        else SetTarget(player, obj_BestInBoresight(player, flags, categories));
        break;
    default:
        // 0x27 steps back and 0x28 forward through the cone, and only in lock mode; a null result
        // from the cone step clears the target.
        if (!gearUp || !f->lockMode || !radar) break;
        if (ground) {
            code == 0x27 ? weapon_TargetPrev() : weapon_TargetNext();
        } else {
            ObjectRecord* o = code == 0x27 ? obj_ConeTargetPrev(player, flags, categories)
                                           : obj_ConeTargetNext(player, flags, categories);
            SetTarget(player, o);
        }
        break;
    }
    // Every handled key cues, even when nothing changed.
    plane_TargetCue();
    return 1;
}

// ---- Labels ----

void obj_FormatName(char* buffer, size_t size, const ObjectRecord* o) {
    // Leaves an empty string for a null object; an object without a model gets NOPAK.
    if (!buffer || !size) return;
    buffer[0] = '\0';
    if (!o) return;
    if (!o->model) {
        snprintf(buffer, size, "NOPAK");
        return;
    }
    const char* name = o->model->name;
    if (o->flags & OBJ_FLAG_PLAYER) {
        int32_t length = 0;
        // The name comes through an upcall with an explicit length, so it need not be terminated.
        // Without the upcall only the model name and a space are written.
        const char* player = sim_Process.upcalls.sim_Net.playerName ? sim_Process.upcalls.sim_Net.playerName(o->player, &length) : nullptr;
        snprintf(buffer, size, "%s %.*s", name, player ? static_cast<int>(length) : 0, player ? player : "");
        return;
    }
    uint32_t number = 0;
    // Ground unit 0 reads string entry 27 plus the group, and 1 reads 177 plus the group. For
    // example, group 3 of kind 0 reads entry 30. Any other value reads entry 0.
    if (o->groundUnit == 0) number = o->group + 27u;
    else if (o->groundUnit == 1) number = o->group + 177u;
    const FileTableEntry* e = StringTable() ? file_TableEntryGet(StringTable(), number) : nullptr;
    const long member = o->member;
    if (!e || !e->text) {
        snprintf(buffer, size, "%s ??? %ld", name, member);
        return;
    }
    // A positive leading number in the text is added to the member. For example, text "100" with
    // member 5 gives "name 105". Otherwise the text and the member follow the name.
    const int64_t n = ReadNumber(e->text);
    if (n > 0) snprintf(buffer, size, "%s %lld", name, static_cast<long long>(n + member));
    else snprintf(buffer, size, "%s %s %ld", name, e->text, member);
}

// The same text as obj_FormatName, with the arguments in a different order.
void obj_DisplayName(const ObjectRecord* object, char* buffer, size_t size) { obj_FormatName(buffer, size, object); }

int32_t obj_ComposeLabel(int32_t entry, char* buffer, size_t size) {
    if (!buffer || !size) return -1;
    buffer[0] = '\0';
    // Returns -1, with an empty buffer, for an entry beyond the used count or the table size.
    if (entry < 0 || entry >= sim_ServerLevel.obj_target.obj_LabelCount || entry >= OBJ_LABELS) return -1;
    const ObjLabelEntry& l = sim_ServerLevel.obj_target.obj_LabelTable[entry];
    char name[256];
    obj_FormatName(name, sizeof name, l.record);
    snprintf(buffer, size, "%s ", name);
    if (l.flags & 0x02) return 0;
    // The label's kind picks the same string bases as the name: 27 for kind 0, 177 otherwise.
    const uint32_t base = l.kind == 0 ? 27u : 177u;
    const FileTableEntry* e = StringTable() ? file_TableEntryGet(StringTable(), base + l.index) : nullptr;
    Append(buffer, size, "%s %d", e && e->text ? e->text : "", static_cast<int32_t>(l.number));
    return 0;
}

void obj_LabelAdd(const ObjectRecord* object) {
    // Ignores a null object and a full table; duplicates are caught by the scan below.
    if (!object || sim_ServerLevel.obj_target.obj_LabelCount < 0 || sim_ServerLevel.obj_target.obj_LabelCount >= OBJ_LABELS) return;
    for (int32_t i = 0; i < sim_ServerLevel.obj_target.obj_LabelCount; i++)
        if (sim_ServerLevel.obj_target.obj_LabelTable[i].record == object) return;
    // The object's name already carries its group's text and its member
    // number, so the entry adds nothing to it (flag bit 1).
    sim_ServerLevel.obj_target.obj_LabelTable[sim_ServerLevel.obj_target.obj_LabelCount++] =
        ObjLabelEntry{static_cast<uint8_t>(object->groundUnit ? 1 : 0), object->group, object->member, 0x02, object};
}

void obj_ClearLabelCache(void) {
    sim_ServerLevel.obj_target.obj_LabelCount = 0;
    for (ObjLabelEntry& e : sim_ServerLevel.obj_target.obj_LabelTable) e = ObjLabelEntry{};
    // Also resets the shared search state of obj_query, the candidates and the list index, so none
    // of them points at labelled objects after the clear.
    sim_ServerLevel.obj_query.obj_Search = ObjSearchState{};
    sim_ServerLevel.obj_target.obj_CandidateCount = 0;
    for (ObjectRecord*& c : sim_ServerLevel.obj_target.obj_Candidates) c = nullptr;
    sim_ServerLevel.obj_target.plane_TargetListIndex = 0;
}
