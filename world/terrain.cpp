// Terrain height and water queries: table look-ups with shifts; the heights
// of float positions above the terrain.
#include "world/terrain.h"

#include "base/units.h"
#include "world/world_state.h"

namespace {

// Flat dry ground: the grids are never written.
uint8_t flatHeights[TERRAIN_SIZE * TERRAIN_SIZE];
uint8_t dryWater[TERRAIN_SIZE * TERRAIN_SIZE / 8];

constexpr uint32_t kMask = TERRAIN_SIZE - 1;

inline int32_t Height(uint32_t cx, uint32_t cz) {
    return world_Process.terrain.depth_Level.heightMap[(cz & kMask) * TERRAIN_SIZE + (cx & kMask)];
}

}  // namespace

// The maps start on the flat dry grid.
__attribute__((constructor)) static void TerrainGridSet(void) {
    world_Process.terrain.depth_Level.heightMap = flatHeights;
    world_Process.terrain.depth_Level.waterMap = dryWater;
}

const uint8_t* depth_FlatHeights(void) { return flatHeights; }
const uint8_t* depth_DryWater(void) { return dryWater; }

int32_t terrain_HeightNearest(const FixWorldPos* p) {
    return Height(p->x >> TERRAIN_CELL_SHIFT, p->z >> TERRAIN_CELL_SHIFT) * TERRAIN_HEIGHT_SCALE;
}

int32_t terrain_HeightMax4(const FixWorldPos* p) {
    uint32_t cx = p->x >> TERRAIN_CELL_SHIFT, cz = p->z >> TERRAIN_CELL_SHIFT;
    int32_t h = Height(cx, cz);
    int32_t h1 = Height(cx + 1, cz);
    int32_t h2 = Height(cx + 1, cz + 1);
    int32_t h3 = Height(cx, cz + 1);
    if (h1 > h) h = h1;
    if (h2 > h) h = h2;
    if (h3 > h) h = h3;
    return h * TERRAIN_HEIGHT_SCALE;
}

// Over the cell's two triangles, split along the diagonal from (x, z) to
// (x + 1, z + 1), with 7-bit fractions.
int32_t terrain_HeightBilinear(const FixWorldPos* p) {
    uint32_t cx = p->x >> TERRAIN_CELL_SHIFT, cz = p->z >> TERRAIN_CELL_SHIFT;
    int32_t fx = (int32_t)((p->x >> 16) & 0x7F);
    int32_t fz = (int32_t)((p->z >> 16) & 0x7F);
    int32_t a = 4 * Height(cx, cz);
    int32_t b = 4 * Height(cx, cz + 1);
    int32_t c = 4 * Height(cx + 1, cz + 1);
    int32_t d = 4 * Height(cx + 1, cz);
    int32_t h;
    if (fx <= fz) {
        h = a + (((b - a) * fz) >> 7) + (((c - b) * fx) >> 7);
    } else {
        int32_t gx = 128 - fx, gz = 128 - fz;
        h = c + (((d - c) * gz) >> 7) + (((a - d) * gx) >> 7);
    }
    // Rounding down of a falling edge can dip below the lowest corner.
    return h < 0 ? 0 : h << 16;
}

int32_t terrain_CellFlagGet(const FixWorldPos* p) {
    uint32_t cx = (p->x >> TERRAIN_CELL_SHIFT) & kMask, cz = (p->z >> TERRAIN_CELL_SHIFT) & kMask;
    return (world_Process.terrain.depth_Level.waterMap[cz * (TERRAIN_SIZE / 8) + (cx >> 3)] >> (7 - (cx & 7))) & 1;
}

namespace {

// Terrain position of a float point in metres: x and z as world positions,
// y signed.
FixWorldPos TerrainPos(const MathVec3* pos) {
    FixWorldPos p;
    fix_FloatToWorld(pos, &p);
    FixVec3 v;
    fix_FloatToIntScaled(pos, &v);
    p.y = (uint32_t)v.y;
    return p;
}

float HeightAbove(const MathVec3* pos, int32_t height) {
    double metres = (double)(height >> 12) * 0.3048;
    return (float)(pos->y - metres);
}

}  // namespace

float fix_HeightAboveTerrain(const MathVec3* pos) {
    FixWorldPos p = TerrainPos(pos);
    return HeightAbove(pos, terrain_HeightBilinear(&p));
}

float fix_HeightAboveTerrainMax4(const MathVec3* pos) {
    FixWorldPos p = TerrainPos(pos);
    return HeightAbove(pos, terrain_HeightMax4(&p));
}

void fix_KeepAboveTerrain(float clearance, MathVec3* pos) {
    FixWorldPos p = TerrainPos(pos);
    double floor = terrain_HeightBilinear(&p) / (double)FIX_UNITS_PER_FOOT / (double)FIX_FEET_PER_METRE + clearance;
    if (!(pos->y - floor > 0.0)) pos->y = (float)floor;
}

void fix_KeepSphereAboveTerrain(float radius, MathVec3* pos) {
    static const float dx[5] = {0.0f, 0.0f, 0.0f, -1.0f, 1.0f};
    static const float dz[5] = {0.0f, 1.0f, -1.0f, 0.0f, 0.0f};
    for (int i = 0; i < 5; i++) {
        MathVec3 sample = {pos->x + dx[i] * radius, pos->y, pos->z + dz[i] * radius};
        float d = radius - fix_HeightAboveTerrain(&sample);
        if (d - 0.001f >= 0.0f) pos->y += d;
    }
}
