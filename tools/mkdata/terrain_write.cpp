// The terrain writers and the sample terrain.
#include "terrain_write.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/bmp.h"
#include "platform/le.h"
#include "mission_write.h"
#include "mkdata.h"
#include "world/terrain.h"
#include "world/world_state.h"

namespace {

constexpr int kSize = 512;
constexpr int kSide = 128;  // tile side
constexpr int kTileBytes = kSide * kSide;
constexpr int kPatches = 128;

// Airfield: the flat area around the runway, in cells (inclusive).
constexpr int kFieldX0 = 196, kFieldX1 = 211, kFieldZ0 = 296, kFieldZ1 = 307;
constexpr int kBlend = 10;  // cells over which hills fall to the flat areas

// A small deterministic generator, so the data set is the same every time.
struct Rng {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
    int Range(int n) { return (int)(Next() % (uint32_t)n); }
};

int WrapDist(int a, int b) {
    int d = std::abs(a - b) % kSize;
    return std::min(d, kSize - d);
}

double Hills(int x, int z) {
    struct Hill {
        int cx, cz;
        double radius, height;
    } hills[] = {
        {120, 110, 60, 150}, {230, 360, 40, 110}, {380, 330, 70, 170}, {60, 400, 50, 90},
        {450, 80, 45, 120},  {170, 250, 30, 70},  {330, 460, 55, 130}, {260, 120, 35, 80},
    };
    double h = 14.0;
    for (const Hill& k : hills) {
        double dx = WrapDist(x, k.cx), dz = WrapDist(z, k.cz);
        h += k.height * std::exp(-(dx * dx + dz * dz) / (k.radius * k.radius));
    }
    const double t = 2.0 * M_PI / kSize;
    h += 6.0 * std::sin(x * t * 8) * std::cos(z * t * 6) + 4.0 * std::sin((x + 2 * z) * t * 13);
    return h;
}

// 0 inside the rectangle, 1 from kBlend cells beyond it.
double RectBlend(int x, int z) {
    int dx = std::max({kFieldX0 - x, x - kFieldX1, 0});
    int dz = std::max({kFieldZ0 - z, z - kFieldZ1, 0});
    double d = std::sqrt((double)(dx * dx + dz * dz));
    return std::min(d / kBlend, 1.0);
}

double LakeDistance(int x, int z) {
    double dx = WrapDist(x, MK_LAKE_CELL_X), dz = WrapDist(z, MK_LAKE_CELL_Z);
    return std::sqrt(dx * dx + dz * dz);
}

// One tile: a base ramp with noise, then its own marks.
void DrawTile(MkTile kind, uint8_t* px, Rng& rng) {
    auto put = [&](int x, int y, int v) { px[y * kSide + x] = (uint8_t)v; };
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++) {
            int n = rng.Range(3);
            int v = 0;
            switch (kind) {
                case MK_TILE_GRASS: v = 38 + n; break;
                case MK_TILE_FIELD: v = ((y / 16) & 1) ? 42 + n : 52 + n; break;
                case MK_TILE_FOREST: v = 33 + n + (((x / 8 + y / 8) & 1) ? 2 : 0); break;
                case MK_TILE_ROCK: v = (rng.Range(4) == 0) ? 6 + n : 52 + n; break;
                case MK_TILE_SAND: v = 70 + n; break;
                case MK_TILE_WATER: v = ((x + 2 * y) % 24 < 2) ? 170 : 165 + (n ? 1 : 0); break;
                case MK_TILE_RUNWAY: v = 38 + n; break;
                case MK_TILE_APRON: v = (x % 32 == 0 || y % 32 == 0) ? 84 : 88 + (n ? 1 : 0); break;
                default: break;
            }
            put(x, y, v);
        }
    if (kind == MK_TILE_RUNWAY) {
        // The paved strip fills the two rows of cells that the runway's
        // centre line parts (v 32 to 95), so that every triangle there is
        // mostly paved: concrete, a taxiway on the hangars' side (low v) and
        // the shoulders, from a series of their own (the tiles after this
        // one and the patches' tiles keep theirs), then the asphalt runway
        // along u, 8 pixels (512 feet) wide on the centre row, with a dashed
        // white centre line.
        Rng paving{54321};
        for (int y = 32; y < 96; y++)
            for (int x = 0; x < kSide; x++) {
                int v = 88 + paving.Range(2);                                              // concrete
                if (y >= 42 && y < 46) v = 84 + paving.Range(2);                           // taxiway
                if ((y >= 56 && y < 60) || (y >= 68 && y < 72)) v = 86 + paving.Range(2);  // shoulders
                put(x, y, v);
            }
        for (int y = 60; y < 68; y++)
            for (int x = 0; x < kSide; x++) put(x, y, 84 + rng.Range(2));
        for (int x = 0; x < kSide; x++)
            if ((x / 8) % 2 == 0) {
                put(x, 63, 255);
                put(x, 64, 255);
            }
    }
}

MkTile PatchTile(const MkTerrain& t, int px, int pz, Rng& rng) {
    if (pz == MK_RUNWAY_CELL_Z / 4 && px >= MK_RUNWAY_CELL_X0 / 4 && px < (MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS) / 4)
        return MK_TILE_RUNWAY;
    if (px >= kFieldX0 / 4 && px <= kFieldX1 / 4 && pz >= kFieldZ0 / 4 && pz <= kFieldZ1 / 4) return MK_TILE_APRON;
    int water = 0, top = 0, low = 255;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) {
            int x = px * 4 + i, z = pz * 4 + j;
            water += (t.water[z * (kSize / 8) + x / 8] >> (7 - (x & 7))) & 1;
            top = std::max<int>(top, t.height[z * kSize + x]);
            low = std::min<int>(low, t.height[z * kSize + x]);
        }
    if (water >= 8) return MK_TILE_WATER;
    if (water > 0 || LakeDistance(px * 4 + 2, pz * 4 + 2) < MK_LAKE_RADIUS + 5) return MK_TILE_SAND;
    if (top > 120) return MK_TILE_ROCK;
    if (top - low > 10) return MK_TILE_FOREST;
    return rng.Range(4) == 0 ? MK_TILE_FIELD : MK_TILE_GRASS;
}

// The height byte of a cell corner: hills blended down to the airfield and
// the lake's shore.
uint8_t CellHeight(int x, int z) {
    double h = Hills(x, z);
    h = MK_AIRFIELD_HEIGHT + (h - MK_AIRFIELD_HEIGHT) * RectBlend(x, z);
    double lake = LakeDistance(x, z);
    if (lake < MK_LAKE_RADIUS) {
        h = MK_LAKE_HEIGHT;
    } else if (lake < MK_LAKE_RADIUS + kBlend) {
        double f = (lake - MK_LAKE_RADIUS) / kBlend;
        h = (MK_LAKE_HEIGHT + 1) + (h - (MK_LAKE_HEIGHT + 1)) * f;
    }
    return (uint8_t)std::clamp((int)std::lround(h), 1, 250);
}

}  // namespace

int32_t mkdata_TerrainGroundHeight(int32_t cx, int32_t cz) {
    const int w = kSize;
    return (int32_t)CellHeight(((cx % w) + w) % w, ((cz % w) + w) % w) * 0x40000;
}

MkTerrainMapColours mkdata_TerrainMapColours(const uint8_t* palette, const uint8_t land[3]) {
    MkTerrainMapColours c;
    for (int32_t k = 0; k < 16; k++) {
        const int32_t f = 160 + k * 8;  // 160..280, of 256
        c.land[k] = (uint8_t)mkdata_PaletteNearest(palette, std::min(255, land[0] * f / 256), std::min(255, land[1] * f / 256),
                                                   std::min(255, land[2] * f / 256));
    }
    c.water = (uint8_t)mkdata_PaletteNearest(palette, 50, 90, 170);
    c.runway = (uint8_t)mkdata_PaletteNearest(palette, 60, 60, 64);
    c.shore = (uint8_t)mkdata_PaletteNearest(palette, 210, 190, 130);
    c.apron = (uint8_t)mkdata_PaletteNearest(palette, 165, 160, 150);
    return c;
}

uint8_t mkdata_TerrainMapCell(const MkTerrain& t, int32_t cx, int32_t cz, const MkTerrainMapColours& c) {
    cx = std::clamp(cx, 0, kSize - 1), cz = std::clamp(cz, 0, kSize - 1);
    if (t.water[(size_t)cz * (kSize / 8) + (size_t)cx / 8] & (0x80 >> (cx & 7))) return c.water;
    if (cx >= MK_RUNWAY_CELL_X0 && cx < MK_RUNWAY_CELL_X0 + MK_RUNWAY_CELLS && cz >= MK_RUNWAY_CELL_Z - 1 && cz <= MK_RUNWAY_CELL_Z)
        return c.runway;
    if (cx >= kFieldX0 && cx <= kFieldX1 && cz >= kFieldZ0 && cz <= kFieldZ1) return c.apron;
    if (LakeDistance(cx, cz) < MK_LAKE_RADIUS + 3) return c.shore;
    auto height = [&](int32_t x, int32_t z) {
        return (int32_t)t.height[(size_t)std::clamp(z, 0, kSize - 1) * kSize + (size_t)std::clamp(x, 0, kSize - 1)];
    };
    // Lit from the north-west: the height falling towards the south-east.
    const int32_t slope = height(cx - 1, cz + 1) - height(cx + 1, cz - 1);
    return c.land[std::clamp(8 - slope, 0, 15)];
}

void mkdata_TerrainMake(MkTerrain* t) {
    mkdata_GamePalette(t->palette);
    t->height.assign(kSize * kSize, 0);
    t->water.assign(kSize * kSize / 8, 0);
    t->shadow.assign(kSize * kSize, 0);
    for (int z = 0; z < kSize; z++)
        for (int x = 0; x < kSize; x++) {
            t->height[z * kSize + x] = CellHeight(x, z);
            if (LakeDistance(x, z) < MK_LAKE_RADIUS) t->water[z * (kSize / 8) + x / 8] |= (uint8_t)(0x80 >> (x & 7));
        }
    // The light words take a shadow byte of 128 as the ground's own colour,
    // less as darker and more as lighter. The sky draws the sun towards +x
    // and +z: a slope that falls that way faces it and is lit, one that
    // rises that way lies in its own shade, and flat ground (the airfield,
    // the lake, the plains) is neither.
    for (int z = 0; z < kSize; z++)
        for (int x = 0; x < kSize; x++) {
            int a = t->height[((z + kSize - 1) % kSize) * kSize + (x + kSize - 1) % kSize];
            int b = t->height[((z + 1) % kSize) * kSize + (x + 1) % kSize];
            t->shadow[z * kSize + x] = (uint8_t)std::clamp(128 + (a - b) * 6, 72, 168);
        }

    Rng rng{12345};
    t->tiles.assign((size_t)MK_TILE_COUNT * kTileBytes, 0);
    for (int k = 0; k < MK_TILE_COUNT; k++) DrawTile((MkTile)k, t->tiles.data() + (size_t)k * kTileBytes, rng);

    t->reference.assign(24576, 0);
    // How many patches show each tile in each orientation.
    std::vector<std::array<uint32_t, 8>> uses(MK_TILE_COUNT, std::array<uint32_t, 8>{});
    for (int pz = 0; pz < kPatches; pz++)
        for (int px = 0; px < kPatches; px++) {
            int n = pz * kPatches + px;
            MkTile tile = PatchTile(*t, px, pz, rng);
            t->reference[n] = tile;
            // Runway and apron tiles lie as drawn; the rest in any of the
            // eight orientations.
            int variant = (tile == MK_TILE_RUNWAY || tile == MK_TILE_APRON) ? 0 : rng.Range(8);
            uint8_t& b = t->reference[16384 + n / 2];
            b = (n & 1) ? (uint8_t)((b & 0x0F) | variant << 4) : (uint8_t)((b & 0xF0) | variant);
            uses[tile][variant]++;
        }
    // Beyond the texture distance each triangle is drawn in its attribute
    // byte alone: the colour of the texels it covers.
    t->attributes.assign((size_t)MK_TILE_COUNT * 32, 0);
    for (int k = 0; k < MK_TILE_COUNT; k++)
        mkdata_TileAttributes(t->tiles.data() + (size_t)k * kTileBytes, t->palette, uses[k].data(),
                              t->attributes.data() + (size_t)k * 32);

    // The sky: bands from deep blue overhead to the pale horizon, with
    // soft cloud blobs.
    t->sky.assign(256 * 256, 0);
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 256; x++) {
            double c = std::sin(x * 2 * M_PI / 256 * 3) * std::cos(y * 2 * M_PI / 256 * 2);
            int v = 16 + y * 16 / 256;
            if (c > 0.55) v = 226 + (int)((c - 0.55) * 20);
            t->sky[y * 256 + x] = (uint8_t)std::min(v, 239);
        }
}

void mkdata_TileAttributes(const uint8_t* texels, const uint8_t* palette, const uint32_t uses[8], uint8_t out[32]) {
    bool used = false;
    for (int o = 0; o < 8; o++) used = used || uses[o] != 0;
    int64_t sum[32][3] = {}, count[32] = {};
    for (int32_t o = 0; o < 8; o++) {
        const int64_t weight = used ? uses[o] : o == 0;
        if (weight == 0) continue;
        for (int32_t cell = 0; cell < 16; cell++)
            for (int32_t which = 0; which < 2; which++) {
                int32_t uv[3][2];
                const int32_t a = terrain_CellTriangle(o, cell, which, uv);
                // Texel centres inside the triangle or on its edges, in
                // 1/65536 of the tile (a texel is 512).
                const int64_t area = (int64_t)(uv[1][0] - uv[0][0]) * (uv[2][1] - uv[0][1]) -
                                     (int64_t)(uv[1][1] - uv[0][1]) * (uv[2][0] - uv[0][0]);
                const int32_t x0 = std::min({uv[0][0], uv[1][0], uv[2][0]}) / 512;
                const int32_t x1 = std::max({uv[0][0], uv[1][0], uv[2][0]}) / 512;
                const int32_t y0 = std::min({uv[0][1], uv[1][1], uv[2][1]}) / 512;
                const int32_t y1 = std::max({uv[0][1], uv[1][1], uv[2][1]}) / 512;
                for (int32_t y = y0; y <= std::min(y1, kSide - 1); y++)
                    for (int32_t x = x0; x <= std::min(x1, kSide - 1); x++) {
                        const int64_t px = x * 512 + 256, py = y * 512 + 256;
                        bool inside = true;
                        for (int e = 0; e < 3 && inside; e++) {
                            const int32_t* p = uv[e];
                            const int32_t* q = uv[(e + 1) % 3];
                            const int64_t side = (int64_t)(q[0] - p[0]) * (py - p[1]) - (int64_t)(q[1] - p[1]) * (px - p[0]);
                            inside = area > 0 ? side >= 0 : side <= 0;
                        }
                        if (!inside) continue;
                        const uint8_t* rgb = palette + texels[y * kSide + x] * 3;
                        for (int c = 0; c < 3; c++) sum[a][c] += rgb[c] * weight;
                        count[a] += weight;
                    }
            }
    }
    for (int a = 0; a < 32; a++) {
        const int64_t n = std::max<int64_t>(count[a], 1);
        out[a] = (uint8_t)mkdata_PaletteNearest(palette, (int)(sum[a][0] / n), (int)(sum[a][1] / n), (int)(sum[a][2] / n));
    }
}

std::vector<uint8_t> mkdata_DepthTilesBuild(uint32_t n, const std::vector<uint8_t>& tiles, const uint8_t* palette,
                                            const std::vector<uint8_t>& attributes) {
    LeWriter w;
    w.u32(n);
    for (uint32_t i = 0; i < n; i++) w.u32(i * (uint32_t)kTileBytes);
    w.u32((uint32_t)tiles.size());
    w.bytes(tiles.data(), tiles.size());
    w.u32(256 * 4);
    for (int i = 0; i < 256; i++) {
        w.u8(palette[i * 3 + 2]);
        w.u8(palette[i * 3 + 1]);
        w.u8(palette[i * 3 + 0]);
        w.u8(0);
    }
    w.bytes(attributes.data(), attributes.size());
    return w.buf;
}

std::vector<uint8_t> mkdata_WaterBmpBuild(int32_t width, int32_t height, const std::vector<uint8_t>& rows) {
    static const uint8_t kColours[6] = {0, 0, 0, 0, 64, 192};  // land, water
    int64_t size = bmp_Encode1(nullptr, 0, width, height, rows.data(), kColours);
    std::vector<uint8_t> bytes;
    if (size < 0) return bytes;
    bytes.resize((size_t)size);
    if (bmp_Encode1(bytes.data(), bytes.size(), width, height, rows.data(), kColours) != size) bytes.clear();
    return bytes;
}

int mkdata_WriteTerrain(const std::string& dir) {
    MkTerrain t;
    mkdata_TerrainMake(&t);
    std::vector<uint8_t> water = mkdata_WaterBmpBuild(kSize, kSize, t.water);
    if (water.empty()) return -1;
    if (mkdata_PcxWrite(dir, "depth01.pcx", kSize, kSize, t.height.data(), t.palette) != 0 ||
        mkdata_WriteFile(dir, "water01.bmp", water) != 0 ||
        mkdata_PcxWrite(dir, "shadow01.pcx", kSize, kSize, t.shadow.data(), t.palette) != 0 ||
        mkdata_WriteFile(dir, "bmp01.bms", mkdata_DepthTilesBuild(MK_TILE_COUNT, t.tiles, t.palette, t.attributes)) !=
            0 ||
        mkdata_WriteFile(dir, MK_SAMPLE_REFERENCE, t.reference) != 0 ||
        mkdata_PcxWrite(dir, "skymono.pcx", 256, 256, t.sky.data(), t.palette) != 0)
        return -1;
    return 0;
}

void mkdata_TerrainInstall(MkTerrain& t, MkTerrainLevel* keep) {
    keep->tiles.assign(MK_TILE_COUNT, DepthTile{});
    keep->heads.assign(2 * TERRAIN_PATCHES, nullptr);
    keep->stamps.assign(2 * TERRAIN_PATCHES, 0);
    for (uint32_t i = 0; i < MK_TILE_COUNT; i++) {
        keep->tiles[i].pixels = t.tiles.data() + (size_t)i * DEPTH_TILE_BYTES;
        keep->tiles[i].widthLog2 = keep->tiles[i].heightLog2 = 7;
    }
    DepthLevel& d = world_Process.terrain.depth_Level;
    d.heightMap = t.height.data();
    d.waterMap = t.water.data();
    d.shadowMap = t.shadow.data();
    d.reference = t.reference.data();
    d.tiles = keep->tiles.data();
    d.tileCount = MK_TILE_COUNT;
    d.tileShift = 7;
    d.tileAttributes = t.attributes.data();
    d.dynamicHeads = keep->heads.data();
    d.staticHeads = keep->heads.data() + TERRAIN_PATCHES;
    d.patchStamps = keep->stamps.data();
    d.dynamicStamps = keep->stamps.data() + TERRAIN_PATCHES;
}
