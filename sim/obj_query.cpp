// Geometric queries over world objects: bearings, distances, the type list,
// terrain line of sight and the nearest-object searches.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "base/life.h"
#include "base/dlist.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "world/dcbpool.h"
#include "world/levelseq.h"
#include "world/objarray.h"
#include "world/terrain.h"
#include "world/world_state.h"


namespace {

// Differences wrap with the world: the signed distance the short way round.
int32_t Diff(uint32_t to, uint32_t from) { return static_cast<int32_t>(to - from); }
// Unlike Diff, this never wraps: both halves are below 2^31, so the result is half the plain
// difference with the low bits dropped. For example, to 0xFFFFFFFE and from 0 give 0x7FFFFFFF,
// where Diff gives -2.
int32_t HalfDiff(uint32_t to, uint32_t from) {
    return static_cast<int32_t>((to >> 1) - (from >> 1));
}
int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

// a + (b + c) x 5/16 with a >= b >= c; never 0, saturated to 32 bits.
int32_t Approx(int64_t dx, int64_t dy, int64_t dz) {
    // Magnitudes first, so the signs of the differences do not matter.
    int64_t a = Abs64(dx), b = Abs64(dy), c = Abs64(dz);
    // After these two swaps a holds the largest magnitude; b and c are only summed, so their order
    // does not matter.
    if (a < b) std::swap(a, b);
    if (a < c) std::swap(a, c);
    // 0x5000 / 0x10000 is the 5/16 factor. For example, (100, -40, 20) gives 100 + (60 x 20480 >>
    // 16) = 100 + 18 = 118, where the true length is about 109.5.
    int64_t d = a + (((b + c) * 0x5000) >> 16);
    if (d > INT32_MAX) d = INT32_MAX;
    return d ? static_cast<int32_t>(d) : 1;
}


// Cosine of the search cone (in 1/512 turns) in 16.16.
int32_t ConeCos(int32_t cone) { return fix_Sin((cone << 16) + static_cast<int32_t>(FIX_QUARTER)); }

// The forward vector of an object's heading and pitch, 16.16.
FixVec3 Forward(const ObjectRecord* o) {
    const int32_t h = o->angles.heading, p = o->angles.pitch;
    // Sine a quarter turn ahead is the cosine of the pitch. It scales the two horizontal parts, so
    // x = sin h cos p, z = cos h cos p and y = sin p.
    const int64_t cp = fix_Sin(p + static_cast<int32_t>(FIX_QUARTER));
    FixVec3 f;
    f.x = static_cast<int32_t>((fix_Sin(h) * cp) >> 16);
    f.y = fix_Sin(p);
    f.z = static_cast<int32_t>((fix_Sin(h + static_cast<int32_t>(FIX_QUARTER)) * cp) >> 16);
    return f;
}

// Any nonzero hit point value counts as alive, negative values included.
bool Alive(const ObjectRecord* o) { return o->hitPoints != 0; }

// Bits that Walk combines to choose which extra tests a candidate must pass after the filter and
// the distance bounds.
enum : uint32_t {
    TEST_DETECT = 1,
    TEST_CONE = 2,
    TEST_SIGHT = 4,
};

// The walk shared by the searches: the nearest object of the type list
// that passes the filter and the tests within (minimum, maximum).
ObjectRecord* Walk(const ObjectRecord* searcher, uint8_t flags, uint8_t categories, int32_t minimum,
                   int32_t maximum, uint32_t tests, int32_t* distance) {
    // The search state is shared: obj_InCone reads the cone and forward vector from it.
    // TEST_DETECT uses detectRange, which Walk never sets, so callers must store it first
    // (obj_BuildCandidates does).
    sim_ServerLevel.obj_query.obj_Search.best = nullptr;
    sim_ServerLevel.obj_query.obj_Search.bestDistance = INT64_MAX;
    sim_ServerLevel.obj_query.obj_Search.minDistance = minimum;
    sim_ServerLevel.obj_query.obj_Search.sideMask = obj_SideMask(searcher);
    if (tests & TEST_CONE) {
        // The cone and forward vector must be in the shared state before the loop, because
        // obj_InCone takes them from there rather than from its arguments.
        sim_ServerLevel.obj_query.obj_Search.cone = 0x38;
        sim_ServerLevel.obj_query.obj_Search.forward = Forward(searcher);
    }
    for (ObjectRecord* o = sim_ServerLevel.obj_query.obj_TypeList.head; o; o = o->typeNext) {
        if (!obj_CandidateFilter(searcher, o, flags, categories)) continue;
        const int32_t d = obj_Distance(searcher, o);
        // Both bounds are strict. An object exactly at minimum is skipped, and so is one tying the
        // best so far, so the first of equally near objects is kept. The cheap distance check runs
        // before the costly detection, cone and sight tests.
        if (d <= minimum || d >= maximum || d >= sim_ServerLevel.obj_query.obj_Search.bestDistance) continue;
        if ((tests & TEST_DETECT) && !obj_IsDetected(o, d, sim_ServerLevel.obj_query.obj_Search.detectRange)) continue;
        if ((tests & TEST_CONE) && !obj_InCone(searcher, o)) continue;
        if ((tests & TEST_SIGHT) && !obj_LineOfSight(searcher, &o->position)) continue;
        sim_ServerLevel.obj_query.obj_Search.best = o;
        sim_ServerLevel.obj_query.obj_Search.bestDistance = d;
    }
    // Reports 0 when nothing qualified; the returned pointer is then null.
    if (distance) *distance = sim_ServerLevel.obj_query.obj_Search.best ? static_cast<int32_t>(sim_ServerLevel.obj_query.obj_Search.bestDistance) : 0;
    return sim_ServerLevel.obj_query.obj_Search.best;
}

// The type list and the search state name the level's objects.
void ObjQueryServerLevelForget(void) { sim_ServerLevel.obj_query = {}; }

}  // namespace
LIFE_RESET(LIFE_SERVER_LEVEL, ObjQueryServerLevelForget, "obj_query")

// ---- Geometry ----

int32_t obj_PosDistance(const FixWorldPos* a, const FixWorldPos* b) {
    // Each axis uses the short way round the wrapping world. For example, a.x = 0xFFFFFFF0 and b.x
    // = 0x10 differ by 32, not by almost 2^32.
    return Approx(Diff(b->x, a->x), Diff(b->y, a->y), Diff(b->z, a->z));
}

int32_t obj_Distance(const ObjectRecord* a, const ObjectRecord* b) { return obj_PosDistance(&a->position, &b->position); }

// Uses the non-wrapping halved differences, so the result is about half the plain distance.
int32_t obj_DistanceHalf(const ObjectRecord* a, const ObjectRecord* b) {
    return Approx(HalfDiff(b->position.x, a->position.x), HalfDiff(b->position.y, a->position.y),
                  HalfDiff(b->position.z, a->position.z));
}

// Exact Euclidean length of the halved differences, returned in 16.16. For example, halves of (3,
// 4, 0) give 5 x 65536 = 327680.
int64_t obj_DistanceExactHalf(const ObjectRecord* a, const ObjectRecord* b) {
    const double dx = HalfDiff(b->position.x, a->position.x);
    const double dy = HalfDiff(b->position.y, a->position.y);
    const double dz = HalfDiff(b->position.z, a->position.z);
    return static_cast<int64_t>(std::sqrt(dx * dx + dy * dy + dz * dz) * 65536.0);
}

// ---- Type list ----

void obj_TypeListReset(void) { sim_ServerLevel.obj_query.obj_TypeList = ObjTypeList{}; }

void obj_TypeListPush(ObjectRecord* o) {
    // The typeLinked flag stops a second link of the same record. Unlisted objects are never
    // linked. Push adds at the head; Append below adds at the tail.
    if (!o || (o->flags & OBJ_FLAG_UNLISTED) || o->typeLinked) return;
    dlist_AddHead<ObjectRecord, &ObjectRecord::typePrev, &ObjectRecord::typeNext>(sim_ServerLevel.obj_query.obj_TypeList.head, sim_ServerLevel.obj_query.obj_TypeList.tail,
                                                                                 sim_ServerLevel.obj_query.obj_TypeList.count, o);
    o->typeLinked = 1;
}

void obj_TypeListAppend(ObjectRecord* o) {
    if (!o || (o->flags & OBJ_FLAG_UNLISTED) || o->typeLinked) return;
    dlist_AddTail<ObjectRecord, &ObjectRecord::typePrev, &ObjectRecord::typeNext>(sim_ServerLevel.obj_query.obj_TypeList.head, sim_ServerLevel.obj_query.obj_TypeList.tail,
                                                                                 sim_ServerLevel.obj_query.obj_TypeList.count, o);
    o->typeLinked = 1;
}

void obj_TypeListUnlink(ObjectRecord* o) {
    // Acts only on a record whose typeLinked flag is set, and never on an unlisted object; it
    // clears the flag so the record can be linked again.
    if (!o || (o->flags & OBJ_FLAG_UNLISTED) || !o->typeLinked) return;
    dlist_Unlink<ObjectRecord, &ObjectRecord::typePrev, &ObjectRecord::typeNext>(sim_ServerLevel.obj_query.obj_TypeList.head, sim_ServerLevel.obj_query.obj_TypeList.tail,
                                                                                sim_ServerLevel.obj_query.obj_TypeList.count, o);
    o->typeLinked = 0;
}

// The argument is ignored; this is the count of the whole list.
int32_t obj_TypeListCount(const ObjectRecord*) { return sim_ServerLevel.obj_query.obj_TypeList.count; }

// Clears the target of every listed object that points at the given one. Objects outside the type
// list keep their pointer.
void obj_ReplaceTargetRefs(ObjectRecord* object) {
    if (!object) return;
    for (ObjectRecord* o = sim_ServerLevel.obj_query.obj_TypeList.head; o; o = o->typeNext)
        if (o->target == object) o->target = nullptr;
}

// The first match wins, in this order: player records on the server object list (with no alive
// check), then live client statics, then live server statics.
ObjectRecord* obj_FindById(uint16_t id) {
    for (ObjectRecord* o = world_Flight.levelseq.level_ServerTables.objectList; o; o = o->next)
        if ((o->flags & OBJ_FLAG_PLAYER) && o->missionObject == id) return o;
    for (int32_t i = 0; i < sim_ClientLevel.obj_chain.staticCount; i++) {
        ObjectRecord* o = sim_ClientLevel.obj_chain.statics[i];
        if (o && Alive(o) && o->missionObject == id) return o;
    }
    if (world_Flight.levelseq.level_ServerTables.staticList)
        for (int32_t i = 0; i < world_Flight.levelseq.level_ServerTables.staticCount; i++) {
            ObjectRecord* o = world_Flight.levelseq.level_ServerTables.staticList[i];
            if (o && Alive(o) && o->missionObject == id) return o;
        }
    return nullptr;
}

// ---- Tests ----

uint8_t obj_SideMask(const ObjectRecord* searcher) {
    // A searcher from the server AI pool is read as an _AI_DCB, and its first side mask is used.
    // Every other searcher gets 0xFF, which accepts any side with a bit set.
    if (searcher && searcher->pool == &world_ServerLevel.objarray.level_ServerArrays.ai) return reinterpret_cast<const _AI_DCB*>(searcher)->sideMasks[0];
    return 0xFF;
}

int32_t obj_SignatureFactor(const ObjectRecord* o) {
    // A 16.16 scale on detection range; 0x10000 (1.0) for anything outside the AI pool.
    if (o && o->pool == &world_ServerLevel.objarray.level_ServerArrays.ai) return reinterpret_cast<const _AI_DCB*>(o)->radarFactor;
    return 0x10000;
}

// The player sees the world as his client does, through the client's copies
// of the server's objects. When the server runs in the same process its own
// records of aircraft, AI units and weapons share the type list with those
// copies: the player never finds them (nor so himself, or a target twice).
int32_t obj_ServerRecord(const ObjectRecord* o) {
    const DcbPool* p = o ? o->pool : nullptr;
    // True for records from the server's player, AI or common arrays.
    return p && (p == &world_ServerLevel.objarray.level_ServerArrays.player || p == &world_ServerLevel.objarray.level_ServerArrays.ai || p == &world_ServerLevel.objarray.level_ServerArrays.common);
}

int32_t obj_CandidateFilter(const ObjectRecord* searcher, const ObjectRecord* o, uint8_t flags, uint8_t categories) {
    // Never the searcher itself, nor, for a weapon, its launcher.
    if (!o || o == searcher || (searcher && o == searcher->owner)) return 0;
    // The object's aiClass must share a bit with flags, its stateFlags must share a bit with
    // categories, and it must be alive.
    if (!(o->aiClass & flags) || !(o->stateFlags & categories) || !Alive(o)) return 0;
    // For a player searcher, side and alliance are not checked; only server records are refused.
    if (searcher && (searcher->flags & OBJ_FLAG_PLAYER)) return obj_ServerRecord(o) ? 0 : 1;
    // Objects flagged OBJ_FLAG_ALLIANCE_A are never candidates for a non-player searcher.
    if (o->flags & OBJ_FLAG_ALLIANCE_A) return 0;
    return (o->side & obj_SideMask(searcher)) ? 1 : 0;
}

int32_t obj_IsDetected(const ObjectRecord* o, int32_t distance, int32_t range) {
    // A range of -1 means unlimited, and non-aircraft are always detected. Otherwise the range is
    // scaled by the object's signature. For example, range 0x100000 with factor 0x8000 detects
    // only below 0x80000.
    if (range == -1 || !(o->aiClass & OBJ_CLASS_AIRCRAFT)) return 1;
    return distance < ((static_cast<int64_t>(range) * obj_SignatureFactor(o)) >> 16) ? 1 : 0;
}

int32_t obj_InCone(const ObjectRecord* searcher, const ObjectRecord* o) {
    const int64_t d = obj_DistanceExactHalf(searcher, o);
    // Objects too far away, or sitting exactly at the searcher, are never in the cone.
    if (d >= (static_cast<int64_t>(0x1DB00000) << 16)) return 0;
    if (!d) return 0;
    // The unit direction in 16.16 from the halved differences.
    const int64_t dx = HalfDiff(o->position.x, searcher->position.x);
    const int64_t dy = HalfDiff(o->position.y, searcher->position.y);
    const int64_t dz = HalfDiff(o->position.z, searcher->position.z);
    const FixVec3& f = sim_ServerLevel.obj_query.obj_Search.forward;
    // len is the whole half distance. Dividing the dot product by it leaves the cosine of the
    // angle off the forward vector in 16.16. For example, dx = 1000 straight ahead with f.x =
    // 0x10000 gives 65536, which is 1.0.
    const int64_t len = d >> 16;
    const int64_t dot = (dx * f.x + dy * f.y + dz * f.z) / (len ? len : 1);
    // A positive dot excludes objects behind; the cosine must also reach the cone's cosine, so a
    // smaller cone value makes a narrower cone.
    return dot > 0 && dot >= ConeCos(sim_ServerLevel.obj_query.obj_Search.cone) ? 1 : 0;
}

// The march samples every half terrain cell (and at least once): no terrain
// feature is narrower, and 64-unit steps made a long sight line cost
// millions of samples a frame.
int32_t obj_LineOfSight(const ObjectRecord* from, const FixWorldPos* to) {
    return obj_LineOfSightStep(from, to, 1 << (TERRAIN_CELL_SHIFT - 1));
}

int32_t obj_LineOfSightStep(const ObjectRecord* from, const FixWorldPos* to, int32_t stepLength) {
    const int64_t distance = obj_PosDistance(&from->position, to);
    if (distance <= 0) return 1;
    // There is at least one sample, and a step length of zero or less falls back to 64. For
    // example, a distance of 1000 with 64-unit steps gives 15 samples.
    const int64_t steps = std::max<int64_t>(1, distance / (stepLength > 0 ? stepLength : 64));
    // 16.16 position and increment.
    int64_t px = static_cast<int64_t>(from->position.x) << 16;
    int64_t py = static_cast<int64_t>(from->position.y) << 16;
    int64_t pz = static_cast<int64_t>(from->position.z) << 16;
    // Increments are 16.16, so fractional progress accumulates; the last sample lands on, or
    // within truncation of, the target point.
    const int64_t ix = (static_cast<int64_t>(Diff(to->x, from->position.x)) << 16) / steps;
    const int64_t iy = (static_cast<int64_t>(Diff(to->y, from->position.y)) << 16) / steps;
    const int64_t iz = (static_cast<int64_t>(Diff(to->z, from->position.z)) << 16) / steps;
    for (int64_t i = 0; i < steps; i++) {
        px += ix;
        py += iy;
        pz += iz;
        FixWorldPos p{static_cast<uint32_t>(px >> 16), static_cast<uint32_t>(py >> 16), static_cast<uint32_t>(pz >> 16)};
        const int64_t y = py >> 16;
        // Only a sample below or at the bilinear height blocks the line. The max-of-four test runs
        // first so clear samples can skip the bilinear lookup.
        if (y > terrain_HeightMax4(&p)) continue;
        if (y > terrain_HeightBilinear(&p)) continue;
        return 0;
    }
    return 1;
}

// Overwrites the shared cone and forward vector with the 0x38 cone before testing, so a later Walk
// or obj_InCone call sees these values.
int32_t obj_FindNearestFiltered(const ObjectRecord* searcher, const ObjectRecord* o) {
    sim_ServerLevel.obj_query.obj_Search.cone = 0x38;
    sim_ServerLevel.obj_query.obj_Search.forward = Forward(searcher);
    return obj_InCone(searcher, o);
}

// ---- Searches ----

ObjectRecord* obj_FindNearest(const ObjectRecord* s, uint8_t flags, uint8_t categories, int32_t maximum,
                              int32_t* distance) {
    // Minimum -1 admits every distance, since Approx never returns less than 1; no extra tests.
    return Walk(s, flags, categories, -1, maximum, 0, distance);
}

ObjectRecord* obj_FindNextNearest(const ObjectRecord* s, uint8_t flags, uint8_t categories, int32_t minimum,
                                  int32_t maximum, int32_t* distance) {
    // Passing the previous result's distance as minimum yields the next farther object. Detection
    // uses the stored detectRange.
    return Walk(s, flags, categories, minimum, maximum, TEST_DETECT, distance);
}

// Scans only the static records linked by freeLink from the searcher's own cell, with no type or
// side filter. It skips the searcher and records with stateFlags bit 0x08, and keeps the first
// record strictly nearer than maximum.
ObjectRecord* obj_FindNearestInCell(const ObjectRecord* s, int32_t maximum, int32_t* distance) {
    ObjectRecord* best = nullptr;
    int32_t bestD = maximum;
    if (world_Process.terrain.depth_Level.staticHeads) {
        for (ObjectRecord* o = world_Process.terrain.depth_Level.staticHeads[obj_CellIndex(s->position.x, s->position.z)]; o;
             o = o->freeLink) {
            if (o == s || (o->stateFlags & 0x08)) continue;
            const int32_t d = obj_Distance(s, o);
            if (d < bestD) {
                best = o;
                bestD = d;
            }
        }
    }
    if (distance) *distance = best ? bestD : 0;
    return best;
}

ObjectRecord* obj_FindNearestVisible(const ObjectRecord* s, uint8_t flags, uint8_t categories, int32_t maximum,
                                     int32_t* distance) {
    // Detection plus terrain line of sight, with no cone.
    return Walk(s, flags, categories, -1, maximum, TEST_DETECT | TEST_SIGHT, distance);
}

ObjectRecord* obj_FindNextNearestInCone(const ObjectRecord* s, uint8_t flags, uint8_t categories, int32_t minimum,
                                        int32_t maximum, int32_t* distance) {
    // Cone plus line of sight; detection range is not checked.
    return Walk(s, flags, categories, minimum, maximum, TEST_CONE | TEST_SIGHT, distance);
}

ObjectRecord* obj_FindNextNearestDetected(const ObjectRecord* s, uint8_t flags, uint8_t categories,
                                          int32_t minimum, int32_t maximum, int32_t* distance) {
    // All three tests, as used for the full candidate search.
    return Walk(s, flags, categories, minimum, maximum, TEST_DETECT | TEST_CONE | TEST_SIGHT, distance);
}

// The nearest listed object, other than s, whose target is the victim; there is no filter or alive
// check.
ObjectRecord* obj_NearestAttackerOf(const ObjectRecord* s, const ObjectRecord* victim, int32_t* distance) {
    ObjectRecord* best = nullptr;
    int32_t bestD = INT32_MAX;
    for (ObjectRecord* o = sim_ServerLevel.obj_query.obj_TypeList.head; o; o = o->typeNext) {
        if (o == s || o->target != victim) continue;
        const int32_t d = obj_Distance(s, o);
        if (d < bestD) {
            best = o;
            bestD = d;
        }
    }
    if (distance) *distance = best ? bestD : 0;
    return best;
}

// Uses a narrower 0x12 cone and ranks by the largest cosine, so the object nearest the nose wins,
// not the nearest in distance.
ObjectRecord* obj_BestInBoresight(const ObjectRecord* s, uint8_t flags, uint8_t categories) {
    sim_ServerLevel.obj_query.obj_Search.cone = 0x12;
    sim_ServerLevel.obj_query.obj_Search.forward = Forward(s);
    sim_ServerLevel.obj_query.obj_Search.sideMask = obj_SideMask(s);
    ObjectRecord* best = nullptr;
    int64_t bestDot = INT64_MIN;
    for (ObjectRecord* o = sim_ServerLevel.obj_query.obj_TypeList.head; o; o = o->typeNext) {
        if (!obj_CandidateFilter(s, o, flags, categories)) continue;
        if (!obj_InCone(s, o) || !obj_LineOfSight(s, &o->position)) continue;
        // The same cosine as obj_InCone computes, recomputed here for ranking.
        const int64_t d = obj_DistanceExactHalf(s, o) >> 16;
        const int64_t dx = HalfDiff(o->position.x, s->position.x);
        const int64_t dy = HalfDiff(o->position.y, s->position.y);
        const int64_t dz = HalfDiff(o->position.z, s->position.z);
        const FixVec3& f = sim_ServerLevel.obj_query.obj_Search.forward;
        const int64_t dot = (dx * f.x + dy * f.y + dz * f.z) / (d ? d : 1);
        if (dot > bestDot) {
            best = o;
            bestDot = dot;
        }
    }
    return best;
}
