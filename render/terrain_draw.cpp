// The terrain pass: patch selection, the 24-slot pipeline, patch geometry
// and the item buffer's drawing batches.
#include "display/rast.h"
#include "render/terrain_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "display/dsurf.h"
#include "display/hw3d.h"
#include "display/pal.h"
#include "display/project.h"
#include "render/draw3d.h"
#include "render/greentable.h"
#include "render/object.h"
#include "render/render.h"
#include "render/view.h"
#include "base/app.h"
#include "base/life.h"
#include "world/level.h"
#include "world/objrec.h"
#include "world/terrain.h"
#include "world/world_state.h"

// Draws the terrain for a frame in far-to-near order. terrain_DrawFrame sets up the camera box and
// the rotated edge vectors for the frame, then casts scan lines forward and back across the
// 128-by-128 patch grid to collect visible patches and their distances. Pipeline sorts that list
// far first and feeds it through a fixed set of slots: filling a slot queues the patch's objects,
// builds its 5-by-5 vertices and its ground triangles, and appends them all as keyed items to one
// shared buffer. Items are drawn in batches by descending key. Each drawn item lowers its slot's
// countdown, and a slot is refilled only once its countdown falls to zero, because the slot's
// vertex and triangle storage is reused.
TerrainDrawProcess terrain_draw_Process;
LIFE_PROCESS_RECORD(terrain_draw_Process)

namespace {

// Half the height of the camera box, so the box spans from this far below the camera to this far
// above it (the floor is held at 0 at the bottom).
constexpr int32_t kBoxHalf = 0xC000000;      // box reach above and below the camera
constexpr int32_t kTerrainTop = 0x7D00000;   // top of the ground box
// One patch is 1 << 25 units on a side, and a cell is a quarter of that, so a patch has 4 by 4
// cells.
constexpr int32_t kPatchSide = 0x2000000;
constexpr int32_t kCellSide = 0x800000;
constexpr int32_t kNearZ = 0x1000;           // outcode near plane
constexpr int32_t kTriangleNear = 0x10000;
// Key offsets for drawing order. Items are drawn in descending key order, so a larger key draws
// earlier: these offsets push flagged statics, and the ground of their patch by more, further back
// in the order.
constexpr int32_t kFlaggedStatic = 0x1000000;
constexpr int32_t kFlaggedGround = 0x1C00000;
// A line steps half a patch at a time: after 256 steps it is back where it
// started, so no line needs more.
constexpr int32_t kLineSteps = 256;

// 512 sines of the turn in 16.16, by the top 9 bits of an angle.
struct SineTable {
    int32_t s[512];
    // Peaks are held to plus or minus 65535. For example, k = 128 gives sin of a quarter turn,
    // which is 1.0 times 65536, and that is stored as 65535.
    SineTable() {
        for (int k = 0; k < 512; k++) {
            const double v = std::sin(2.0 * M_PI * k / 512.0) * 65536.0;
            s[k] = (int32_t)std::lround(std::clamp(v, -65535.0, 65535.0));
        }
    }
};
const SineTable kSine;

// Arithmetic is done through uint32_t, so overflow wraps instead of being undefined. Patch corners
// relative to the camera depend on this wrap across the world edge.
inline int32_t Add(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t Mul(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
inline FixVec3 AddV(const FixVec3& a, const FixVec3& b) { return {Add(a.x, b.x), Add(a.y, b.y), Add(a.z, b.z)}; }
inline FixVec3 ScaleV(const FixVec3& a, int32_t k) { return {Mul(a.x, k), Mul(a.y, k), Mul(a.z, k)}; }

// Rotates about Y, then X, then Z. Every camera-space vector in this pass goes through this same
// order.
void ViewRotate(const FixVec3* in, FixVec3* out) {
    fix_RotateAboutY(in, out);
    fix_RotateAboutX(out, out);
    fix_RotateAboutZ(out, out);
}

// Loads the view matrix into the fixed-point rotation state that the fix_Rotate calls use.
void RotationLoad(void) { fix_TrigToDouble(&view_State.viewMatrix); }

// The five-bit outcode of a camera-space point against the near plane and
// the 90-degree frustum.
inline uint32_t Outcode(const FixVec3& p) {
    // The values are widened to 64 bits so that -z cannot overflow when z is INT32_MIN. A box is
    // rejected only when all of its corners share one outside bit.
    const int64_t x = p.x, y = p.y, z = p.z;
    uint32_t code = 0;
    if (z < kNearZ) code |= 1;
    if (x > z) code |= 2;
    if (x < -z) code |= 4;
    if (y > z) code |= 8;
    if (y < -z) code |= 16;
    return code;
}

// Appends an item; the buffer stops taking items when full.
bool ItemAppend(void* record, int32_t key) {
    TerrainPass& p = terrain_draw_Process.terrain_Pass;
    // Callers raise a slot's countdown only when this returns true. A full buffer therefore never
    // leaves a slot waiting on an item that was never queued.
    if (p.itemCount >= TERRAIN_ITEMS) return false;
    p.items[p.itemCount++] = TerrainItem{record, key};
    return true;
}

PatchEntry* SlotEntry(int32_t slot) {
    // Out-of-range slots and empty slots give null, which turns the countdown helpers below into
    // no-ops.
    return slot >= 0 && slot < TERRAIN_SLOTS ? terrain_draw_Process.terrain_Pass.slots[slot] : nullptr;
}

void CountdownRaise(void) {
    if (PatchEntry* e = SlotEntry(terrain_draw_Process.terrain_Pass.current.slot)) e->countdown++;
}

void CountdownLower(int32_t slot) {
    if (PatchEntry* e = SlotEntry(slot)) e->countdown--;
}

// Tests the patch under the given corner; fills the entry's flag byte and
// distance. Returns 0 when invisible.
int32_t PatchVisible(int32_t cornerX, int32_t cornerZ, uint8_t* flag, int32_t* distance) {
    const TerrainPass& p = terrain_draw_Process.terrain_Pass;
    // base is the box's lower near corner relative to the camera. The eight corners are then built
    // by adding the pre-rotated edges, so each corner needs no rotation of its own.
    FixVec3 base = {cornerX, p.boxFloor - p.cameraHeight, cornerZ};
    ViewRotate(&base, &base);
    uint32_t all = 0x1F;
    FixVec3 c[8];
    for (int k = 0; k < 8; k++) {
        c[k] = base;
        if (k & 1) c[k] = AddV(c[k], p.edgeX);
        if (k & 2) c[k] = AddV(c[k], p.edgeZ);
        if (k & 4) c[k] = AddV(c[k], p.edgeY);
        all &= Outcode(c[k]);
    }
    if (all) return 0;
    uint8_t f = 0;
    // The flag stays 0 when the box floor is at or above the terrain top. A patch with flag 0 gets
    // no static objects and no ground triangles.
    if (!p.aboveTerrain) {
        // The whole ground box, floor to the top of the terrain: its upper
        // corners alone lie above the view for every near patch of a low
        // camera, which would leave the ground under it undrawn.
        uint32_t ground = 0x1F;
        for (int k = 0; k < 4; k++) ground &= Outcode(c[k]) & Outcode(AddV(c[k], p.groundY));
        f = ground ? 0 : 1;
    }
    *flag = f;
    // Distance runs from the camera to the patch centre, with dy taking the camera's height over
    // the ground plane, in units of 1 << 14. For example, a patch centre 0x2000000 straight ahead
    // of a camera at height 0 gives 0x800.
    const double dx = (double)cornerX + kPatchSide / 2, dy = -(double)p.cameraHeight, dz = (double)cornerZ + kPatchSide / 2;
    *distance = (int32_t)((int64_t)std::sqrt(dx * dx + dy * dy + dz * dz) >> 14);
    return 1;
}

// One scan line from a start point (units of 1 << 16) in a direction.
void ScanLine(uint32_t x, uint32_t z, int32_t stepX, int32_t stepZ) {
    TerrainPass& p = terrain_draw_Process.terrain_Pass;
    // The stamps hold one entry per patch. An entry equal to the frame stamp means the patch is
    // already in this frame's list, so other lines skip it.
    uint32_t* stamps = world_Process.terrain.depth_Level.patchStamps;
    int32_t added = 0, misses = TERRAIN_LINE_MISSES;
    for (int32_t step = 0; step < kLineSteps; step++, x += (uint32_t)stepX, z += (uint32_t)stepZ) {
        if (p.count >= TERRAIN_PATCH_LIST || added >= TERRAIN_LINE_PATCHES) return;
        // x and z are world coordinates >> 16, so >> 9 picks the patch (world >> 25). The & 0x7F
        // wraps the grid at 128 patches a side.
        const int32_t px = (int32_t)((x >> 9) & 0x7F), pz = (int32_t)((z >> 9) & 0x7F);
        const int32_t index = pz * 128 + px;
        if (stamps[index] == p.frameStamp) continue;
        // The corner is taken relative to the camera, with the subtraction wrapping across the
        // world edge.
        const int32_t cornerX = (int32_t)(((uint32_t)px << 25) - p.cameraX);
        const int32_t cornerZ = (int32_t)(((uint32_t)pz << 25) - p.cameraZ);
        uint8_t flag = 0;
        int32_t distance = 0;
        if (!PatchVisible(cornerX, cornerZ, &flag, &distance)) {
            // Only invisible patches count as misses, and they are not stamped, so another line
            // may still take them.
            if (--misses <= 0) return;
            continue;
        }
        stamps[index] = p.frameStamp;
        // A far patch is already stamped, so it is kept only where px and pz are both multiples of
        // 4; the others are dropped for this frame.
        if (distance > TERRAIN_NEAR_DISTANCE && ((px | pz) & 3)) continue;
        PatchEntry& e = p.list[p.count++];
        e = PatchEntry{cornerX, cornerZ, px, pz, index, flag, distance, 0};
        added++;
    }
}

void PatchPrepare(PatchEntry* e, int32_t slot) {
    TerrainCurrentPatch& c = terrain_draw_Process.terrain_Pass.current;
    // Resets flaggedObject to 0 for the new patch. Objects are queued before the ground is built
    // so that a flagged static can still move this patch's triangle keys.
    c = TerrainCurrentPatch{e->cornerX, e->cornerZ, e->px, e->pz, e->index, e->flag, slot, 0};
    e->countdown = 0;
    // A patch beyond the near distance gets a slot but queues no items. Its countdown stays 0, so
    // its slot is freed after the next batch.
    if (e->distance > TERRAIN_NEAR_DISTANCE) return;
    terrain_PatchObjectsQueue();
    terrain_PatchBuild();
}

void Pipeline(void) {
    TerrainPass& p = terrain_draw_Process.terrain_Pass;
    for (int32_t i = 0; i < p.count; i++) p.sorted[i] = &p.list[i];
    // Far patches fill the slots first. The stable sort keeps scan order among patches at equal
    // distances.
    std::stable_sort(p.sorted, p.sorted + p.count,
                     [](const PatchEntry* a, const PatchEntry* b) { return a->distance > b->distance; });
    std::fill(p.slots, p.slots + TERRAIN_SLOTS, nullptr);
    p.itemCount = 0;
    p.itemRead = 0;
    int32_t next = 0;
    for (;;) {
        // The items kept from the batch before are in drawing order already.
        const int32_t kept = p.itemCount;
        bool filled = false, any = false;
        for (int32_t s = 0; s < TERRAIN_SLOTS; s++) {
            // Only empty slots take a patch, so each slot's vertex and triangle arrays are
            // rewritten only after all their items have been drawn.
            if (!p.slots[s] && next < p.count) {
                p.slots[s] = p.sorted[next++];
                PatchPrepare(p.slots[s], s);
                filled = true;
            }
            if (p.slots[s]) any = true;
        }
        // The loop ends once every patch has been placed and every slot has drained.
        if (!any) break;
        if (filled) {
            // The new items sorted and merged behind the kept ones: the order
            // a stable sort of them all gives.
            auto farFirst = [](const TerrainItem& a, const TerrainItem& b) { return a.key > b.key; };
            std::stable_sort(p.items + kept, p.items + p.itemCount, farFirst);
            if (kept > 0 && kept < p.itemCount) {
                TerrainItem* merged = terrain_draw_Process.merged;
                std::merge(p.items, p.items + kept, p.items + kept, p.items + p.itemCount, merged, farFirst);
                std::copy(merged, merged + p.itemCount, p.items);
            }
        }
        terrain_ItemsDraw();
        // The undrawn items move to the front; new ones are written behind.
        const int32_t rest = p.itemRemembered - p.itemRead;
        if (rest > 0) std::memmove(p.items, p.items + p.itemRead, (size_t)rest * sizeof(TerrainItem));
        p.itemCount = rest > 0 ? rest : 0;
        p.itemRead = 0;
        p.itemRemembered = 0;
        for (int32_t s = 0; s < TERRAIN_SLOTS; s++)
            if (p.slots[s] && p.slots[s]->countdown <= 0) p.slots[s] = nullptr;
    }
}

// The cockpit's green colour table at the given place; null without one.

inline uint8_t WaterBit(uint32_t n) {
    // Holds one bit per cell, with the most significant bit first within each byte. For example, n
    // = 10 reads byte 1 under mask 0x20.
    return (uint8_t)((world_Process.terrain.depth_Level.waterMap[n >> 3] >> (7 - (n & 7))) & 1);
}

}  // namespace


// Packs a vertex's shade word, with the water bit in bit 0. On the card path, the low byte carries
// a haze value from 0 to 255 and bit 13 and up carry the shadow. On the other path, the shadow and
// haze are combined into one value held between 0x8000 and 0x1F0000, with the low 9 bits cleared.
uint32_t terrain_LightWord(int32_t height, int32_t shadow, int32_t water, int32_t depth, int32_t card) {
    const int64_t D = world_Process.level.level_HazeDepth;
    const int32_t S = world_Process.level.level_HazeShift & 31;
    const int64_t K = frame_Flight.render_CloudHazeOffset;
    const bool cool = world_Process.level.level_Colours.coolHaze != 0;
    const int64_t s13 = (int64_t)(shadow & 0xFF) << 13;
    // Under cool haze, higher ground takes less haze depth. For example, height 16 scales the
    // depth by 191/256, and any height of 64 or more removes it.
    auto Cool = [&](int64_t d) { return cool ? (d * (255 - std::min(4 * height, 255))) >> 8 : d; };
    uint32_t word;
    if (card) {
        int64_t d = std::max<int64_t>((int64_t)depth - D, 0);
        d = Cool(d);
        const int64_t f = std::clamp<int64_t>(((d >> S) + K) >> 12, 0, 255);
        word = (uint32_t)(s13 | f) & ~1u;
    } else {
        int64_t w;
        // Nearer than the haze start, only the shadow term plus the cloud offset counts, capped at
        // 0x1F0000.
        if (depth < D) {
            w = std::min<int64_t>(s13 + K, 0x1F0000);
        } else {
            int64_t d = Cool((int64_t)depth - D) >> S;
            // The shadow's weight fades as the hazed depth grows, so distant ground loses its
            // shadow detail.
            const int64_t t = ((0xFFFF - ((d >> 4) & 0xFFFF)) * s13) >> 16;
            w = std::clamp<int64_t>(2 * d + t + K, 0x8000, 0x1F0000);
        }
        word = (uint32_t)w & ~0x1FFu;
    }
    return word | (uint32_t)(water & 1);
}

namespace {

// The client's copies and players into the dynamic lists of their patches,
// for this pass.
void PlacedListsPlace(void) {
    // Null list pointers are skipped. Each object on a list is inserted into its frame cell before
    // the scan, so that terrain_PatchObjectsQueue finds it in the dynamic lists.
    for (ObjectRecord* const* list : terrain_draw_Process.terrain_PlacedLists)
        if (list)
            for (ObjectRecord* o = *list; o; o = o->next) obj_FrameCellInsert(o);
}

}  // namespace

void terrain_DrawFrame(void) {
    TerrainPass& p = terrain_draw_Process.terrain_Pass;
    // Without the stamp, height or water maps, no terrain is drawn and the pass state is left
    // unchanged.
    if (!world_Process.terrain.depth_Level.patchStamps || !world_Process.terrain.depth_Level.heightMap || !world_Process.terrain.depth_Level.waterMap) return;
    p.count = 0;
    p.batches = 0;
    p.itemCount = p.itemRead = p.itemRemembered = 0;
    // Bumping the stamp makes every stamp written by the previous frame stale, without clearing
    // the arrays.
    p.frameStamp++;
    terrain_draw_Process.terrain_SensorMarks.clear();
    PlacedListsPlace();
    p.drawFlags = terrain_draw_Process.terrain_PlainOption ? POLY_TEXTURED : (POLY_JITTER | POLY_TEXTURED);

    p.cameraX = view_State.position.x;
    p.cameraZ = view_State.position.z;
    // Height is capped so that h + kBoxHalf still fits in int32_t, and the floor is held at 0.
    const int64_t h = std::min<uint32_t>(view_State.position.y, 0x7FFFFFFFu - kBoxHalf);
    p.cameraHeight = (int32_t)h;
    p.boxFloor = (int32_t)std::max<int64_t>(h - kBoxHalf, 0);
    p.boxTop = (int32_t)(h + kBoxHalf);
    p.aboveTerrain = kTerrainTop <= p.boxFloor;
    RotationLoad();
    // The edge vectors are rotated once per frame. Per-patch and per-vertex positions are then
    // built only by adding multiples of them.
    const FixVec3 ex = {kPatchSide, 0, 0}, ey = {0, p.boxTop - p.boxFloor, 0}, ez = {0, 0, kPatchSide};
    ViewRotate(&ex, &p.edgeX);
    ViewRotate(&ey, &p.edgeY);
    ViewRotate(&ez, &p.edgeZ);
    const FixVec3 gy = {0, kTerrainTop - p.boxFloor, 0};
    ViewRotate(&gy, &p.groundY);
    // A height unit of 1 << 16 is scaled by 4h for each vertex, which matches the vertex's
    // worldHeight of (4h) << 16.
    const FixVec3 cx = {kCellSide, 0, 0}, hu = {0, 0x10000, 0}, cz = {0, 0, kCellSide};
    ViewRotate(&cx, &p.cellX);
    ViewRotate(&hu, &p.heightUnit);
    ViewRotate(&cz, &p.cellZ);

    // Forward step and the two sideways steps, half a patch each.
    const uint32_t a = ((uint32_t)view_State.angles.heading & FIX_ANGLE_MASK) >> 16;
    // Adding 128 (a quarter turn) to the index turns the sine into the cosine. The forward step is
    // 256 units of 1 << 16 along the heading, which is half a patch.
    const int32_t sinA = kSine.s[a & 511], cosA = kSine.s[(a + 128) & 511];
    const int32_t fx = (sinA * 256) >> 16, fz = (cosA * 256) >> 16;
    const uint32_t camX = p.cameraX >> 16, camZ = p.cameraZ >> 16;
    // dir = 1 scans rows at 0 to ROWS-1 steps ahead, advancing after each row. dir = -1 steps back
    // before scanning, so its rows start one step behind and the camera row is not scanned twice.
    for (int32_t dir = 1; dir >= -1; dir -= 2) {
        uint32_t rx = camX, rz = camZ;
        for (int32_t row = 0; row < TERRAIN_SCAN_ROWS; row++) {
            if (dir < 0) rx -= (uint32_t)fx, rz -= (uint32_t)fz;
            // Both lines start at the same point and run sideways in opposite directions. The
            // second line finds the shared first patch already stamped.
            ScanLine(rx, rz, fz, -fx);
            ScanLine(rx, rz, -fz, fx);
            if (dir > 0) rx += (uint32_t)fx, rz += (uint32_t)fz;
        }
    }
    Pipeline();
}

namespace {

// An object in front of the eye is marked where the screen shows it.
void SensorMarkQueue(const ObjectRecord* o) {
    FixVec3 camera;
    draw_ToCameraSpace(&o->position, &camera);
    // Objects that are behind the eye, or no more than 4096 in front, get no mark and are not
    // projected.
    if (camera.z <= 4096) return;
    FixScreenPoint point;
    draw_ProjectToScreen(&camera, &point);
    const int32_t width = dsurf_Process.draw_CurrentSurface.width > 0 ? dsurf_Process.draw_CurrentSurface.width : 1;
    terrain_draw_Process.terrain_SensorMarks.push_back(TerrainSensorMark{point.x, point.y, width});
}

}  // namespace

void terrain_PatchObjectsQueue(void) {
    TerrainPass& p = terrain_draw_Process.terrain_Pass;
    TerrainCurrentPatch& c = p.current;
    const int32_t n = c.index;
    // The dynamic list is read only when it was stamped this frame; otherwise it holds objects
    // from an earlier frame.
    if (world_Process.terrain.depth_Level.dynamicStamps && world_Process.terrain.depth_Level.dynamicHeads && world_Process.terrain.depth_Level.dynamicStamps[n] == p.frameStamp) {
        RotationLoad();
        for (ObjectRecord* o = world_Process.terrain.depth_Level.dynamicHeads[n]; o; o = o->freeLink) {
            SensorMarkQueue(o);
            render_ObjectToViewSpace(o);
            // Records the owning slot so that terrain_ItemsDraw can lower that slot's countdown
            // when it draws the object.
            o->made = (uint8_t)c.slot;  // the second byte is the object's slot byte here
            if (ItemAppend(o, o->viewPosition.z)) CountdownRaise();
        }
    }
    RotationLoad();
    // The head is cleared after use so that the next frame's inserts start from an empty list.
    if (world_Process.terrain.depth_Level.dynamicHeads) world_Process.terrain.depth_Level.dynamicHeads[n] = nullptr;
    if (!c.flag || frame_Flight.render_AboveCloudDeck || !world_Process.terrain.depth_Level.staticHeads) return;
    for (ObjectRecord* o = world_Process.terrain.depth_Level.staticHeads[n]; o; o = o->freeLink) {
        render_ObjectToViewSpace(o);
        o->made = (uint8_t)c.slot;
        int32_t key = o->viewPosition.z;
        // A flagged static draws later than its own view depth gives. It also marks the patch, so
        // that terrain_PatchBuild lifts the ground keys further and the ground draws before the
        // object.
        if (o->drawFlags & 1) {
            key = Add(key, kFlaggedStatic);
            c.flaggedObject = 1;
        }
        if (ItemAppend(o, key)) CountdownRaise();
    }
}

void terrain_PatchBuild(void) {
    TerrainPass& p = terrain_draw_Process.terrain_Pass;
    const TerrainCurrentPatch& c = p.current;
    // Ground is built only for a flag of 1 and below the cloud deck.
    if (frame_Flight.render_AboveCloudDeck || c.flag != 1) return;
    if (c.slot < 0 || c.slot >= TERRAIN_SLOTS) return;
    const DepthLevel& d = world_Process.terrain.depth_Level;
    if (!d.reference || !d.tiles || !d.tileAttributes || !d.tileCount) return;
    const int32_t worldX = Add(c.cornerX, (int32_t)p.cameraX), worldZ = Add(c.cornerZ, (int32_t)p.cameraZ);
    FixVec3 corner = {c.cornerX, -p.cameraHeight, c.cornerZ};
    ViewRotate(&corner, &corner);
    const bool card = hw3d_Process.hw3d_Active && !terrain_draw_Process.terrain_LantirnPass;

    PatchVertex* v = terrain_draw_Process.terrain_PatchVertices[c.slot];
    // Builds 5 by 5 vertices for the 4 by 4 cells. The height map is 512 cells a side and wraps,
    // so the last row and column read the neighbouring patch's first cells.
    for (int32_t j = 0; j < 5; j++) {
        const uint32_t cz = (uint32_t)(c.pz * 4 + j) & 511;
        const FixVec3 rowBase = AddV(corner, ScaleV(p.cellZ, j));
        for (int32_t i = 0; i < 5; i++) {
            const uint32_t cx = (uint32_t)(c.px * 4 + i) & 511;
            const uint32_t n = cz * 512 + cx;
            const int32_t h = d.heightMap[n];
            const int32_t s = d.shadowMap ? d.shadowMap[n] : 0;
            const int32_t w = WaterBit(n);
            PatchVertex& pv = v[j * 5 + i];
            // Camera position is the rotated corner plus i cells, j cells and 4h height units, all
            // added as vectors, with no rotation per vertex.
            const FixVec3 cam = AddV(AddV(rowBase, ScaleV(p.cellX, i)), ScaleV(p.heightUnit, 4 * h));
            pv.viewX = cam.x;
            pv.viewY = cam.y;
            pv.viewZ = cam.z;
            pv.worldX = Add(worldX, Mul(i, kCellSide));
            pv.worldZ = Add(worldZ, Mul(j, kCellSide));
            pv.worldHeight = (4 * h) << 16;
            FixScreenPoint sp;
            fix_ProjectToScreen(&cam, &sp);
            pv.screen.x = sp.x;
            pv.screen.y = sp.y;
            pv.screen.u = pv.screen.v = 0;
            pv.screen.colour = terrain_draw_Process.terrain_LantirnPass ? 0 : terrain_LightWord(h, s, w, cam.z, card);
        }
    }

    // The first TERRAIN_PATCHES entries of reference are tile numbers. After them come variant
    // nibbles packed two to a byte, with an odd patch index taking the high nibble.
    uint32_t t = d.reference[c.index];
    if (t >= d.tileCount) t = 0;  // the reference check keeps this from happening
    const uint8_t nib = d.reference[TERRAIN_PATCHES + c.index / 2];
    // Variants 8 to 15 show as the eight defined ones.
    const int32_t o = ((c.index & 1) ? nib >> 4 : nib & 0x0F) & 7;
    DepthTile* tile = &d.tiles[t];
    const uint8_t* attributes = d.tileAttributes + (size_t)t * DEPTH_TILE_ATTRIBUTES;
    const TerrainVariantTables& vt = terrain_Variants;
    PatchTriangle* tri = terrain_draw_Process.terrain_PatchTriangles[c.slot];
    for (int32_t r = 0; r < 4; r++) {
        for (int32_t col = 0; col < 4; col++) {
            const int32_t cell = r * 4 + col;
            PatchVertex* v00 = &v[r * 5 + col];
            PatchVertex* v01 = &v[r * 5 + col + 1];
            PatchVertex* v10 = &v[(r + 1) * 5 + col];
            PatchVertex* v11 = &v[(r + 1) * 5 + col + 1];
            const int32_t* uv00 = vt.corner[0][o][cell];
            const int32_t* uv01 = vt.corner[1][o][cell];
            const int32_t* uv10 = vt.corner[2][o][cell];
            const int32_t* uv11 = vt.corner[3][o][cell];
            // Each cell is split along the v00 to v11 diagonal into two triangles. The triangles
            // are stored as pairs at 2·cell and 2·cell+1.
            PatchTriangle& A = tri[cell * 2];
            PatchTriangle& B = tri[cell * 2 + 1];
            A = PatchTriangle{0, 0, (uint8_t)c.slot, attributes[vt.attribute[o][cell][0]], tile,
                              {v00, v11, v10},
                              {{uv00[0], uv00[1]}, {uv11[0], uv11[1]}, {uv10[0], uv10[1]}}};
            B = PatchTriangle{0, 0, (uint8_t)c.slot, attributes[vt.attribute[o][cell][1]], tile,
                              {v00, v01, v11},
                              {{uv00[0], uv00[1]}, {uv01[0], uv01[1]}, {uv11[0], uv11[1]}}};
            for (PatchTriangle* pt : {&A, &B}) {
                // Only triangles classed as drawable (1) are queued. Triangles that face away (2)
                // or are culled (4) stay in the array but are never queued.
                if (terrain_TriangleClassify(pt) != 1) continue;
                // The key is the farthest corner's view depth, so a triangle sorts by its deepest
                // point.
                int32_t key = std::max({pt->vertex[0]->viewZ, pt->vertex[1]->viewZ, pt->vertex[2]->viewZ});
                if (c.flaggedObject) key = Add(key, kFlaggedGround);
                if (!ItemAppend(pt, key)) continue;
                pt->queued = 1;
                CountdownRaise();
            }
        }
    }
}

int32_t terrain_TriangleClassify(const PatchTriangle* triangle) {
    const PatchVertex* p0 = triangle->vertex[0];
    const PatchVertex* p1 = triangle->vertex[1];
    const PatchVertex* p2 = triangle->vertex[2];
    // Counts the corners nearer than kTriangleNear, where the projected screen points are not
    // used.
    const int32_t near = (p0->viewZ < kTriangleNear) + (p1->viewZ < kTriangleNear) + (p2->viewZ < kTriangleNear);
    // Culls the triangle when all three corners are too near.
    if (near == 3) return 4;
    if (near > 0) {
        const FixVec3 a = {p0->viewX, p0->viewY, p0->viewZ};
        const FixVec3 b = {p1->viewX, p1->viewY, p1->viewZ};
        const FixVec3 c = {p2->viewX, p2->viewY, p2->viewZ};
        FixVec3 n;
        fix_TriangleNormal(&a, &b, &c, &n);
        // The sum is three times the centroid. The sign of its dot with the normal gives the
        // facing without needing screen points.
        const FixVec3 sum = AddV(AddV(a, b), c);
        return fix_Dot(&sum, &n) < 0 ? 2 : 1;
    }
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    const int32_t x0 = p0->screen.x, x1 = p1->screen.x, x2 = p2->screen.x;
    const int32_t y0 = p0->screen.y, y1 = p1->screen.y, y2 = p2->screen.y;
    if (draw_TriangleOutsideClip(s, x0, y0, x1, y1, x2, y2)) return 4;
    // The facing from the corners as the rasteriser has them (1/128 pixel):
    // at an eighth of a pixel a thin far triangle facing the eye could come
    // out facing away, and its pixels showed the sky through the ground.
    const int64_t dx1 = (int64_t)(x0 - x1), dx2 = (int64_t)(x0 - x2);
    const int64_t dy1 = (int64_t)(y0 - y1), dy2 = (int64_t)(y0 - y2);
    return dx1 * dy2 - dy1 * dx2 > 0 ? 2 : 1;
}

void terrain_ItemsDraw(void) {
    TerrainPass& p = terrain_draw_Process.terrain_Pass;
    app_PumpMessagesEx();
    pal_SelectPalref(world_Process.terrain.terrain_Palref, 1);
    // Remembers how many items the batch started with. Pipeline uses that count less itemRead to
    // find the undrawn ones.
    p.itemRemembered = p.itemCount;
    p.itemRead = 0;
    if (p.itemCount <= 0) return;
    p.batches++;
    const bool card = hw3d_Process.hw3d_Active && !terrain_draw_Process.terrain_LantirnPass;
    // At most TERRAIN_BATCH items are drawn per call, and the rest wait for the next round.
    const int32_t n = std::min(p.itemCount, TERRAIN_BATCH);
    for (int32_t k = 0; k < n; k++) {
        void* record = p.items[p.itemRead].record;
        // A record whose first byte is zero is treated as a ground triangle. The triangles built
        // by terrain_PatchBuild have their first field set to 0.
        if (*static_cast<const uint8_t*>(record) == 0) {
            PatchTriangle* t = static_cast<PatchTriangle*>(record);
            pal_SelectPalref(world_Process.terrain.terrain_Palref, 2);
            if (card) {
                if (hw3d_Process.hw3d_Descriptor.selectPalette) hw3d_Process.hw3d_Descriptor.selectPalette(1);
                if (hw3d_Process.hw3d_Descriptor.setValue) hw3d_Process.hw3d_Descriptor.setValue(0);
            }
            // The countdown is lowered before drawing, so the slot can be freed after this batch.
            CountdownLower(t->slot);
            rast_Process.poly_SpanState.renderFlags = p.drawFlags;
            render_CurrentPolygon = t;
            rast_Process.poly_SpanState.texture = t->tile->pixels;
            rast_Process.poly_SpanState.textureShiftU = rast_Process.poly_SpanState.textureShiftV = world_Process.terrain.depth_Level.tileShift;
            // A tile counts as dry only when none of the three vertices carries the water bit in
            // its colour word.
            t->tile->dry = ((t->vertex[0]->screen.colour | t->vertex[1]->screen.colour | t->vertex[2]->screen.colour) & 1)
                               ? 0
                               : 1;
            if (card && hw3d_Process.hw3d_Descriptor.setColour) {
                const uint8_t* haze = world_Process.level.level_ColourCurrent[LEVEL_HAZE];
                if (haze) hw3d_Process.hw3d_Descriptor.setColour(haze[0], haze[1], haze[2]);
            }
            // The normal shade table is saved so the green LANTIRN table can be swapped in just
            // for this draw.
            const uint8_t* remembered = frame_Process.render_ShadeTables[0];
            if (terrain_draw_Process.terrain_LantirnPass) {
                const uint8_t* green = greentable_Flight.avionLantirnTerrainGreenTable;
                rast_Process.poly_SpanState.shadeTable = green;
                rast_Process.poly_SpanState.blendTable = green;
                frame_Process.render_ShadeTables[0] = frame_Process.render_ShadeTables[1] = green;
            }
            render_TriangleDraw(-1);
            if (terrain_draw_Process.terrain_LantirnPass) {
                rast_Process.poly_SpanState.shadeTable = remembered;
                frame_Process.render_ShadeTables[0] = frame_Process.render_ShadeTables[1] = remembered;
            }
        } else {
            ObjectRecord* o = static_cast<ObjectRecord*>(record);
            pal_SelectPalref(world_Process.level.level_Palref, 1);
            if (card) {
                if (hw3d_Process.hw3d_Descriptor.selectPalette) hw3d_Process.hw3d_Descriptor.selectPalette(2);
                if (hw3d_Process.hw3d_Descriptor.setValue) hw3d_Process.hw3d_Descriptor.setValue(-128);
            }
            // The countdown is lowered even for objects that draw nothing, so their slot still
            // drains.
            CountdownLower(o->made);
            if (o->drawKind != OBJ_DRAW_NONE) {
                const uint8_t* remembered = frame_Process.render_ShadeTables[0];
                if (terrain_draw_Process.terrain_LantirnPass) {
                    const uint8_t* green = greentable_Flight.avionLantirnObjectGreenTable;
                    rast_Process.poly_SpanState.shadeTable = green;
                    frame_Process.render_ShadeTables[0] = frame_Process.render_ShadeTables[1] = green;
                    rast_Process.poly_SpanState.blendTable = greentable_Flight.avionLantirnTerrainGreenTable;
                }
                render_ObjectKindDraw(o);
                if (terrain_draw_Process.terrain_LantirnPass) {
                    rast_Process.poly_SpanState.shadeTable = remembered;
                    frame_Process.render_ShadeTables[0] = frame_Process.render_ShadeTables[1] = remembered;
                }
            }
        }
        p.itemRead++;
        p.itemCount--;
    }
    // itemCount now plays no part. Pipeline rebuilds it from itemRemembered and itemRead.
    p.itemCount = 0;
}
