// Loading the level's terrain: height, water, shadow and sky images, the
// depth tile file and the reference file, and the renderer's work tables.
#include <cstdio>
#include <cstring>

#include "base/file.h"
#include "platform/le.h"
#include "base/mem.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "base/fatal.h"
#include "display/hw3dlist.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/terrain.h"
#include "world/world_state.h"

namespace {

// One byte per grid cell, as in the height and shadow images.
constexpr uint32_t kGridBytes = TERRAIN_SIZE * TERRAIN_SIZE;
// The water map holds one bit per cell, an eighth of the grid's bytes; depth_WaterImageCheck
// matches pixelBytes against it.
constexpr uint32_t kWaterBytes = kGridBytes / 8;
// 256 palette entries of 4 bytes each.
constexpr uint32_t kPaletteBytes = 256 * 4;

// The tile coordinates of a patch's five grid lines, the border lines inset
// by a 128th of the tile.
constexpr int32_t kX[5] = {0x200, 0x4000, 0x8000, 0xC000, 0xFE00};

// Built at compile time: for each of 8 orientations and each of the 16 cells of a 4 x 4 patch, the
// tile coordinates of the cell's four corners and the attribute indices of its two triangles.
constexpr TerrainVariantTables VariantsMake() {
    TerrainVariantTables t{};
    for (int o = 0; o < 8; o++) {
        for (int r = 0; r < 4; r++) {
            for (int c = 0; c < 4; c++) {
                const int cell = r * 4 + c;
                constexpr int kCorner[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};  // (dr, dc)
                for (int k = 0; k < 4; k++) {
                    const int j = r + kCorner[k][0], i = c + kCorner[k][1];
                    int u = 0, v = 0;
                    // Orientations 1 to 3 mirror u, v or both, and 4 to 7 exchange the axes with a
                    // mirror; o 1 on cell 0, corner 0 gives u kX[4] = 0xFE00, v kX[0] = 0x200.
                    switch (o) {
                        case 0: u = kX[i]; v = kX[j]; break;
                        case 1: u = kX[4 - i]; v = kX[j]; break;
                        case 2: u = kX[i]; v = kX[4 - j]; break;
                        case 3: u = kX[4 - i]; v = kX[4 - j]; break;
                        case 4: u = kX[j]; v = kX[4 - i]; break;
                        case 5: u = kX[j]; v = kX[i]; break;
                        case 6: u = kX[4 - j]; v = kX[4 - i]; break;
                        default: u = kX[4 - j]; v = kX[i]; break;
                    }
                    t.corner[k][o][cell][0] = u;
                    t.corner[k][o][cell][1] = v;
                }
                // (tr, tc) is the cell of the unturned patch whose attributes this cell takes,
                // under the same turn as the corners; o 4 on r 0, c 1 gives (2, 0), so k is 8.
                int tr = r, tc = c;
                switch (o) {
                    case 0: break;
                    case 1: tc = 3 - c; break;
                    case 2: tr = 3 - r; break;
                    case 3: tr = 3 - r; tc = 3 - c; break;
                    case 4: tr = 3 - c; tc = r; break;
                    case 5: tr = c; tc = r; break;
                    case 6: tr = 3 - c; tc = 3 - r; break;
                    default: tr = c; tc = 3 - r; break;
                }
                const int k = tr * 4 + tc;
                // Each source cell owns the two attribute bytes 2k and 2k + 1; orientations 1 and
                // 3 give them in reverse, so o 1 on cell 0 reads k 3 and yields 7, 6.
                const bool swapped = o == 1 || o == 3;
                t.attribute[o][cell][0] = (uint8_t)(swapped ? 2 * k + 1 : 2 * k);
                t.attribute[o][cell][1] = (uint8_t)(swapped ? 2 * k : 2 * k + 1);
            }
        }
    }
    return t;
}

// A freed block of level memory leaves world_Process.terrain.depth_Level without a dangling
// pointer: the maps go back to the flat dry grid.
void ForgetBlock(void* data) {
    // The free callback that Watch registers: the freed pointer is compared against every field it
    // may be.
    DepthLevel& d = world_Process.terrain.depth_Level;
    // Height and water fall back to the flat dry grids rather than null, so these maps are always
    // readable; the other fields become null.
    if (data == d.heightMap) d.heightMap = depth_FlatHeights();
    if (data == d.waterMap) d.waterMap = depth_DryWater();
    if (data == d.shadowMap) d.shadowMap = nullptr;
    if (data == d.reference) d.reference = nullptr;
    if (data == d.tileFile) {
        d.tileFile = nullptr;
        d.tileFileSize = 0;
        d.tileWords = nullptr;
        d.tileData = nullptr;
        d.tileDataSize = 0;
        d.tileAttributes = nullptr;
        // The records point into the file.
        d.tiles = nullptr;
        d.tileCount = 0;
    }
    // The tile records are watched on their own; freeing them alone clears only the records.
    if (data == d.tiles) {
        d.tiles = nullptr;
        d.tileCount = 0;
    }
    if (data == d.skyImage) {
        d.skyImage = nullptr;
        d.sky = DepthTile{};
    }
    if (data == d.dynamicHeads) d.dynamicHeads = nullptr;
    if (data == d.patchStamps) d.patchStamps = nullptr;
    if (data == d.staticHeads) d.staticHeads = nullptr;
    if (data == d.dynamicStamps) d.dynamicStamps = nullptr;
}

void Watch(const void* data) {
    // A null block is not registered.
    if (data) mem_FreeCallbackAdd(const_cast<void*>(data), ForgetBlock);
}

void* WorkTable(uint32_t entrySize) {
    // One zeroed entry per terrain patch; a failed allocation ends the program through the fatal
    // box.
    void* t = mem_AllocEx(TERRAIN_PATCHES * entrySize, 4, "Depth work table");
    if (!t) app_FatalErrorBox("depth_Init", nullptr);
    memset(t, 0, (size_t)TERRAIN_PATCHES * entrySize);
    Watch(t);
    return t;
}

// An 8-bit image of the given size through the image entry; anything else
// ends the program.
uint8_t* LoadImage(const char* name, int32_t side) {
    auto* block = static_cast<uint8_t*>(pcx_LoadImageEx(name, 8));
    if (!block) app_FatalErrorBox("depth_Init", name);
    // pcx_LoadImageEx leaves the loaded image's format in pal_Process.pal_Second, which is read
    // here: 8-bit and side by side pixels.
    if (pal_Process.pal_Second.mode != 8 || pal_Process.pal_Second.width != side || pal_Process.pal_Second.height != side) {
        mem_Free(block);
        app_FatalErrorBox("depth_Init", name);
    }
    Watch(block);
    return block;
}

}  // namespace

int32_t depth_WaterImageCheck(void) {
    // Reads the format that the last pcx_LoadImageEx left in pal_Second, so it must follow the
    // water load directly; 0 or -1.
    return pal_Process.pal_Second.mode == 1 && pal_Process.pal_Second.width == TERRAIN_SIZE && pal_Process.pal_Second.height == TERRAIN_SIZE &&
                   pal_Process.pal_Second.pixelBytes == (int32_t)kWaterBytes
               ? 0
               : -1;
}

int32_t depth_ReferenceCheck(const uint8_t* data, uint32_t size, uint32_t tileCount) {
    // The reference holds one tile index per patch; it is rejected unless its size is exact and
    // every index is below tileCount, so a tile count of 0 fails every reference.
    if (!data || size != DEPTH_REFERENCE_SIZE) return -1;
    for (int32_t i = 0; i < TERRAIN_PATCHES; i++)
        if (data[i] >= tileCount) return -1;
    return 0;
}

// Layout: a count n, n tile words, the data length and tile data, the palette length and palette,
// then at least n x DEPTH_TILE_ATTRIBUTES attribute bytes. A -1 return leaves world_Process
// untouched and the block with the caller.
int32_t depth_TileSetUp(uint8_t* block, uint32_t size, int32_t halve) {
    if (!block) return -1;
    // The four parts: tile words, tile data, palette, the rest.
    LeReader r(block, size);
    uint32_t n = r.u32();
    // Each part is bounded by what remains before it is skipped, and products are taken in 64 bits
    // so a huge n cannot wrap.
    if (!r.ok() || (uint64_t)n * 4 > r.remaining()) return -1;
    size_t wordsAt = r.pos;
    r.skip((size_t)n * 4);
    uint32_t length = r.u32();
    if (!r.ok() || length > r.remaining() || length % DEPTH_TILE_BYTES != 0 ||
        (uint64_t)n * DEPTH_TILE_BYTES > length)
        return -1;
    size_t dataAt = r.pos;
    r.skip(length);
    size_t paletteWordAt = r.pos;
    uint32_t paletteLength = r.u32();
    if (!r.ok() || paletteLength > r.remaining() || paletteLength % 4 != 0 || paletteLength < kPaletteBytes)
        return -1;
    size_t paletteAt = r.pos;
    r.skip(paletteLength);
    if ((uint64_t)n * DEPTH_TILE_ATTRIBUTES > r.remaining()) return -1;
    for (uint32_t i = 0; i < n; i++) {
        uint32_t offset = 0;
        le_Read32At(block, size, wordsAt + (size_t)i * 4, &offset);
        // The low 24 bits of a word are the tile's byte offset in the data; it must be
        // tile-aligned with the whole tile inside the data.
        offset &= 0xFFFFFF;
        if (offset % DEPTH_TILE_BYTES != 0 || (uint64_t)offset + DEPTH_TILE_BYTES > length) return -1;
    }

    DepthTile* tiles = nullptr;
    if (n) {
        uint64_t bytes = (uint64_t)n * sizeof(DepthTile);
        if (bytes > 0x7FFFFFFF || !(tiles = static_cast<DepthTile*>(mem_AllocEx((uint32_t)bytes, 4,
                                                                                  "Depth material structs"))))
            return -1;
        memset(tiles, 0, (size_t)bytes);
    }

    DepthLevel& d = world_Process.terrain.depth_Level;
    // Palette entries are turned from blue, green, red, unused into red, green, blue triples.
    for (int i = 0; i < 256; i++) {
        const uint8_t* c = block + paletteAt + i * 4;  // blue, green, red, unused
        d.tilePalette[i * 3 + 0] = c[2];
        d.tilePalette[i * 3 + 1] = c[1];
        d.tilePalette[i * 3 + 2] = c[0];
    }

    // shift is log2 of the tile side: 7 for 128 pixels, 6 after halving.
    int32_t shift = 7;
    if (halve) {
        // Every second pixel of every second row of the 128-wide strip; a
        // tile of 128 rows becomes one of 64, so the tiles stay in order.
        shift = 6;
        uint8_t* px = block + dataAt;
        // Written in place from the front: destination y x 64 + x never passes source y x 256 +
        // 2x, so no pixel is overwritten before it is read.
        uint32_t rows = length / DEPTH_TILE_SIDE / 2;
        for (uint32_t y = 0; y < rows; y++)
            for (uint32_t x = 0; x < DEPTH_TILE_SIDE / 2; x++)
                px[(size_t)y * (DEPTH_TILE_SIDE / 2) + x] = px[(size_t)y * 2 * DEPTH_TILE_SIDE + x * 2];
        for (uint32_t i = 0; i < n; i++) {
            uint8_t* w = block + wordsAt + (size_t)i * 4;
            uint32_t word = (uint32_t)w[0] | (uint32_t)w[1] << 8 | (uint32_t)w[2] << 16 | (uint32_t)w[3] << 24;
            // Each tile shrinks to a quarter, so its offset does too, and the high byte is kept:
            // offset 0x8000 becomes 0x2000.
            word = (word & 0xFF000000) | ((word & 0xFFFFFF) / 4);
            for (int k = 0; k < 4; k++) w[k] = (uint8_t)(word >> (8 * k));
        }
        uint32_t newLength = length / 4;
        // The stored data length, in the 4 bytes before the data, is rewritten to match.
        for (int k = 0; k < 4; k++) block[dataAt - 4 + k] = (uint8_t)(newLength >> (8 * k));
        // The palette and the rest move down behind the smaller tile data.
        size_t tail = size - paletteWordAt;
        // The areas overlap, so memmove; the tail starts at the palette length word and runs to
        // the block's end.
        memmove(block + dataAt + newLength, block + paletteWordAt, tail);
        size -= length - newLength;
        paletteAt -= length - newLength;
        length = newLength;
        // A failed shrink keeps the larger block, which still holds everything at the same
        // offsets.
        if (void* moved = mem_Realloc(block, size, 4)) block = static_cast<uint8_t*>(moved);
    }

    // 16384 bytes per tile at side 128, 4096 at side 64; tile i's pixels are taken as the i-th
    // square of the data, not through its word's offset.
    uint32_t tileBytes = 1u << (2 * shift);
    for (uint32_t i = 0; i < n; i++) {
        DepthTile& t = tiles[i];
        t.pixels = block + dataAt + (size_t)i * tileBytes;
        t.widthLog2 = (uint8_t)shift;
        t.heightLog2 = (uint8_t)shift;
        t.scale = 0x40000;
    }
    d.tileFile = block;
    d.tileFileSize = size;
    d.tiles = tiles;
    d.tileCount = n;
    d.tileShift = shift;
    d.tileWords = block + wordsAt;
    d.tileData = block + dataAt;
    d.tileDataSize = length;
    d.tileAttributes = block + paletteAt + paletteLength;
    // Both are watched, so freeing the file or the records clears the fields that point into them.
    Watch(block);
    Watch(tiles);
    return 0;
}

void depth_LoadTiles(const char* name) {
    auto* block = static_cast<uint8_t*>(file_LoadFileEx(name));
    if (!block) app_FatalErrorBox("depth_LoadTiles", name);
    // The size of the file just loaded, read before any other load can change it.
    int32_t size = file_State.lastSize;
    mem_TagSet(block, "DEPTH TILES");
    // Whether to halve comes from app_Hw3dOrDetailBelow2; a rejected block is freed before Watch
    // registers it, so no callback runs.
    if (size < 0 || depth_TileSetUp(block, (uint32_t)size, app_Hw3dOrDetailBelow2()) != 0) {
        mem_Free(block);
        app_FatalErrorBox("depth_LoadTiles", name);
    }
}

void depth_Init(void) {
    DepthLevel& d = world_Process.terrain.depth_Level;
    // Nothing of an earlier level is read again.
    d = DepthLevel{};
    // The flat dry defaults stand until the loaded images replace them.
    d.heightMap = depth_FlatHeights();
    d.waterMap = depth_DryWater();

    // Four work tables, one entry per patch, each watched like the loaded files.
    d.dynamicHeads = static_cast<ObjectRecord**>(WorkTable(sizeof(ObjectRecord*)));
    d.patchStamps = static_cast<uint32_t*>(WorkTable(sizeof(uint32_t)));
    d.staticHeads = static_cast<ObjectRecord**>(WorkTable(sizeof(ObjectRecord*)));
    d.dynamicStamps = static_cast<uint32_t*>(WorkTable(sizeof(uint32_t)));

    char depthName[LEVEL_NAME_SIZE], waterName[LEVEL_NAME_SIZE], shadowName[LEVEL_NAME_SIZE];
    char tilesName[LEVEL_NAME_SIZE], referenceName[LEVEL_NAME_SIZE], skyName[LEVEL_NAME_SIZE];
    if (world_ServerLevel.level.level_Mission) {
        orf_HeaderName(world_ServerLevel.level.level_Mission, ORF_DEPTH_NAME, depthName, sizeof depthName);
        orf_HeaderName(world_ServerLevel.level.level_Mission, ORF_WATER_NAME, waterName, sizeof waterName);
        orf_HeaderName(world_ServerLevel.level.level_Mission, ORF_SHADOW_NAME, shadowName, sizeof shadowName);
        orf_HeaderName(world_ServerLevel.level.level_Mission, ORF_TILES_NAME, tilesName, sizeof tilesName);
        orf_HeaderName(world_ServerLevel.level.level_Mission, ORF_REFERENCE_NAME, referenceName, sizeof referenceName);
        orf_HeaderName(world_ServerLevel.level.level_Mission, ORF_SKY_NAME, skyName, sizeof skyName);
    } else {
        // Region numbering starts at 0 but the names at 01: region 0 loads "depth01.pcx".
        int32_t r = world_Process.level.level_Region + 1;
        snprintf(depthName, sizeof depthName, "depth%02d.pcx", r);
        snprintf(waterName, sizeof waterName, "water%02d.bmp", r);
        snprintf(shadowName, sizeof shadowName, "shadow%02d.pcx", r);
        snprintf(tilesName, sizeof tilesName, "bmp%02d.bms", r);
        snprintf(referenceName, sizeof referenceName, "%s", world_Process.level.level_MissionNames.reference);
        snprintf(skyName, sizeof skyName, "skymono.pcx");
    }

    d.heightMap = LoadImage(depthName, TERRAIN_SIZE);
    auto* water = static_cast<uint8_t*>(pcx_LoadImageEx(waterName, 8));
    if (!water) app_FatalErrorBox("depth_Init", waterName);
    // The water image has its own format, so it is checked by depth_WaterImageCheck instead of
    // LoadImage.
    if (depth_WaterImageCheck() != 0) {
        mem_Free(water);
        app_FatalErrorBox("depth_Init", waterName);
    }
    Watch(water);
    d.waterMap = water;

    // A dedicated server needs the ground's height and water only.
    if (!world_Process.level.level_GameMode.display) return;
    d.shadowMap = LoadImage(shadowName, TERRAIN_SIZE);
    depth_LoadTiles(tilesName);
    // A single-player mission keeps the reference name in the shared mission names.
    if (world_Process.level.level_GameMode.singlePlayer && world_ServerLevel.level.level_Mission)
        snprintf(world_Process.level.level_MissionNames.reference, sizeof world_Process.level.level_MissionNames.reference, "%s", referenceName);
    auto* reference = static_cast<uint8_t*>(file_LoadFileEx(referenceName));
    if (!reference) app_FatalErrorBox("depth_Init", referenceName);
    int32_t size = file_State.lastSize;
    // The check needs d.tileCount, which is why the tiles are loaded first.
    if (size < 0 || depth_ReferenceCheck(reference, (uint32_t)size, d.tileCount) != 0) {
        mem_Free(reference);
        app_FatalErrorBox("depth_Init", referenceName);
    }
    Watch(reference);
    d.reference = reference;

    d.skyImage = LoadImage(skyName, DEPTH_SKY_SIDE);
    d.sky.pixels = d.skyImage;
    d.sky.widthLog2 = 8;
    d.sky.heightLog2 = 8;
    d.sky.scale = 0x10000;
}

// Filled by VariantsMake, a constexpr function, from the kX grid lines.
const TerrainVariantTables terrain_Variants = VariantsMake();

int32_t terrain_CellTriangle(int32_t variant, int32_t cell, int32_t which, int32_t uv[3][2]) {
    const TerrainVariantTables& vt = terrain_Variants;
    // The inputs are masked rather than checked: variant 9 reads as 1, cell 17 as 1, which 2 as 0.
    const int32_t o = variant & 7, n = cell & 15, t = which & 1;
    // A: corners (r, c), (r+1, c+1), (r+1, c); B: (r, c), (r, c+1), (r+1, c+1).
    static constexpr int kCorners[2][3] = {{0, 3, 2}, {0, 1, 3}};
    for (int k = 0; k < 3; k++) {
        uv[k][0] = vt.corner[kCorners[t][k]][o][n][0];
        uv[k][1] = vt.corner[kCorners[t][k]][o][n][1];
    }
    return vt.attribute[o][n][t];
}
