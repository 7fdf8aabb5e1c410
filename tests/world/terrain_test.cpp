// Terrain: the height and water queries, the depth tile set-up with and
// without halving, damaged terrain files, the 1-bit water image, and whole
// loads of the sample terrain (with a display, on a dedicated server, for a
// joining client).
#include <unistd.h>

#include <cstring>
#include <functional>

#include "base/bmp.h"
#include "base/settings.h"
#include "display/pal.h"
#include "platform/le.h"
#include "display/pcx.h"
#include "mission_write.h"
#include "mkdata.h"
#include "base/fatal.h"
#include "base/appstr.h"
#include "base/filetable.h"
#include "terrain_write.h"
#include "world/orf.h"
#include "world/world_state.h"
#include "world_fixture.h"

namespace {

class Terrain : public WorldEnv {};

// Packs a cell index into bits 23 to 31 and a fraction of 0 to 127 (in 128ths) into bits 16 to 22.
// For example, Cell(10, 64) = 0x05000000 | 0x400000 = 0x05400000. A fraction of 128 or more would
// spill into the cell bits.
uint32_t Cell(uint32_t c, uint32_t fraction = 0) { return c << 23 | fraction << 16; }

TEST_F(Terrain, HeightAndWaterQueries) {
    // The arrays are static so they stay off the stack and remain valid while world_Process points
    // at them. Heights are 512 x 512 bytes, one per cell; water is 512 rows of 64 bytes, one bit
    // per cell.
    static uint8_t heights[512 * 512];
    static uint8_t water[512 * 64];
    // Static storage keeps the last run's bytes, so both maps are cleared before each run.
    memset(heights, 0, sizeof heights);
    memset(water, 0, sizeof water);
    // Row-major indexing: z picks the row of 512 and x the byte within it.
    auto h = [](int x, int z) -> uint8_t& { return heights[z * 512 + x]; };
    h(255, 0) = 10;
    h(256, 0) = 20;
    h(511, 0) = 30;
    h(0, 1) = 40;
    h(5, 5) = 255;
    h(7, 511) = 9;
    // A cell with four different corners: A (10,10), B (10,11), C (11,11), D (11,10).
    h(10, 10) = 10;
    h(10, 11) = 20;
    h(11, 11) = 30;
    h(11, 10) = 40;
    // Cells whose interpolation rounds below 0: B = 1 (first branch), D = 1
    // (second).
    h(20, 21) = 1;
    h(31, 30) = 1;
    // Byte 1 of row 3 covers x 8 to 15, most significant bit first, so 0x40 marks x = 9. Likewise
    // 0x01 in byte 63 marks x = 511.
    water[3 * 64 + 1] = 0x40;  // cell (9, 3)
    water[511 * 64 + 63] = 0x01;  // cell (511, 511)
    // The queries read the maps through depth_Level, so pointing it at these arrays gives them a
    // known ground.
    world_Process.terrain.depth_Level.heightMap = heights;
    world_Process.terrain.depth_Level.waterMap = water;

    using Query = int32_t (*)(const FixWorldPos*);
    // Expected heights are the map byte times 0x40000, so 255 gives 0x3FC0000. The top 9 bits of x
    // pick the cell: 0x7FFFFFFF >> 23 = 255 and 0x80000000 >> 23 = 256. For the bilinear rows, fx
    // = 32/128 and fz = 64/128 over corners A 10, B 20, C 30 give 10 + 10*0.5 + 10*0.25 = 17.5
    // height units. That is 70 << 16, since one unit is 4 << 16.
    struct Case {
        const char* what;
        Query query;
        uint32_t x, z;
        int32_t want;
    } cases[] = {
        {"x 0x7FFFFFFF is cell 255", terrain_HeightNearest, 0x7FFFFFFF, 0, 10 * 0x40000},
        {"x 0x80000000 is cell 256", terrain_HeightNearest, 0x80000000, 0, 20 * 0x40000},
        {"x -1 is cell 511", terrain_HeightNearest, 0xFFFFFFFF, 0, 30 * 0x40000},
        {"z -1 is row 511", terrain_HeightNearest, Cell(7), 0xFFFFFFFF, 9 * 0x40000},
        {"byte 255", terrain_HeightNearest, Cell(5, 100), Cell(5, 3), 0x3FC0000},
        {"x -1: neighbour is cell 0", terrain_HeightMax4, 0xFFFFFFFF, 0, 40 * 0x40000},
        {"max of the four corners", terrain_HeightMax4, Cell(10), Cell(10), 40 * 0x40000},
        {"max of 255", terrain_HeightMax4, Cell(4), Cell(4), 0x3FC0000},
        {"bilinear at the corner", terrain_HeightBilinear, Cell(10), Cell(10), 10 * 0x40000},
        {"bilinear fx <= fz", terrain_HeightBilinear, Cell(10, 32), Cell(10, 64), 70 << 16},
        {"bilinear fx > fz", terrain_HeightBilinear, Cell(10, 64), Cell(10, 32), 90 << 16},
        {"bilinear on the diagonal", terrain_HeightBilinear, Cell(10, 64), Cell(10, 64), 80 << 16},
        {"first branch rounds to -1: 0", terrain_HeightBilinear, Cell(20, 1), Cell(20, 1), 0},
        {"second branch rounds to -1: 0", terrain_HeightBilinear, Cell(30, 127), Cell(30, 126), 0},
        {"water cell", terrain_CellFlagGet, Cell(9, 100), Cell(3, 5), 1},
        {"dry neighbour to the west", terrain_CellFlagGet, Cell(8), Cell(3), 0},
        {"dry neighbour to the east", terrain_CellFlagGet, Cell(10), Cell(3), 0},
        {"water at x -1, z -1", terrain_CellFlagGet, 0xFFFFFFFF, 0xFFFFFFFF, 1},
    };
    for (const Case& c : cases) {
        // Each case supplies only x and z; the fixed middle value shows the result does not depend
        // on it.
        FixWorldPos p = {c.x, 0x12345678, c.z};  // the height is never read
        EXPECT_EQ(c.query(&p), c.want) << c.what;
    }
    // Never negative anywhere over a rough cell.
    for (uint32_t f = 0; f < 128 * 128; f += 7) {
        // The low 7 bits of f give the x fraction and the high 7 bits the z fraction. A step of 7
        // samples both triangles of cell 20, whose corners hold 0 and 1.
        FixWorldPos p = {Cell(20, f & 127), 0, Cell(20, f >> 7)};
        EXPECT_GE(terrain_HeightBilinear(&p), 0);
    }
}

// A depth tile file image of two tiles with known pixels, palette and
// attributes; word 1 carries flag byte 0xA5.
// Without a level the ground is flat at height 0.
TEST_F(Terrain, FloatHeightsAndPushesOverFlatGround) {
    MathVec3 p = {100.0f, 25.0f, -40.0f};
    // On the flat ground at height 0, the height above the terrain is y itself, by either query.
    EXPECT_FLOAT_EQ(fix_HeightAboveTerrain(&p), 25.0f);
    EXPECT_FLOAT_EQ(fix_HeightAboveTerrainMax4(&p), 25.0f);

    fix_KeepAboveTerrain(10.0f, &p);   // above the floor: unchanged
    EXPECT_FLOAT_EQ(p.y, 25.0f);
    // A floor of 30 lies above y = 25, so y is lifted to exactly 30.
    fix_KeepAboveTerrain(30.0f, &p);
    EXPECT_FLOAT_EQ(p.y, 30.0f);
    MathVec3 on = {0, 5.0f, 0};
    fix_KeepAboveTerrain(5.0f, &on);   // exactly on the floor counts as below
    EXPECT_FLOAT_EQ(on.y, 5.0f);

    MathVec3 high = {0, 10.0f, 0};
    fix_KeepSphereAboveTerrain(5.0f, &high);   // nowhere within r of the ground
    EXPECT_FLOAT_EQ(high.y, 10.0f);
    MathVec3 low = {0, 3.0f, 0};
    fix_KeepSphereAboveTerrain(5.0f, &low);    // raised once by the centre sample
    EXPECT_FLOAT_EQ(low.y, 5.0f);
}

// Builds a two-tile depth tile file with mkdata_DepthTilesBuild and keeps its parts for comparison
// after depth_TileSetUp.
struct TileFile {
    std::vector<uint8_t> tiles = std::vector<uint8_t>(2 * DEPTH_TILE_BYTES);
    uint8_t palette[768];
    std::vector<uint8_t> attributes = std::vector<uint8_t>(64);
    std::vector<uint8_t> image;
    TileFile() {
        // Each pixel is tile*64 + column + global row*3, taken mod 256, so sampled pixels differ
        // and a wrong halving step shows. For example, tile 0 at (3, 2) is i = 259, which gives 3
        // + 6 = 9.
        for (size_t i = 0; i < tiles.size(); i++) tiles[i] = (uint8_t)(i / DEPTH_TILE_BYTES * 64 + i % 128 + i / 128 * 3);
        for (int i = 0; i < 768; i++) palette[i] = (uint8_t)(i * 5);
        for (size_t i = 0; i < attributes.size(); i++) attributes[i] = (uint8_t)(200 + i);
        image = mkdata_DepthTilesBuild(2, tiles, palette, attributes);
        // Byte 11 is the high byte of little-endian word 1 (count at 0, word 0 at 4, word 1 at 8).
        // Word 1 therefore reads 0xA5000000 or'd with the tile offset.
        image[11] = 0xA5;
    }
    // Returns the pixel at (x, y) of a tile stored as rows of 128 bytes.
    uint8_t Pixel(int tile, int x, int y) const { return tiles[(size_t)tile * DEPTH_TILE_BYTES + y * 128 + x]; }
};

// depth_TileSetUp works on a block from mem_AllocEx rather than on the vector. The tests free the
// block themselves only when the set-up refuses it.
uint8_t* HeapCopy(const std::vector<uint8_t>& v) {
    auto* b = static_cast<uint8_t*>(mem_AllocEx((uint32_t)v.size(), 4, "DEPTH TILES"));
    memcpy(b, v.data(), v.size());
    return b;
}

TEST_F(Terrain, TileSetUpWithAndWithoutHalving) {
    TileFile f;
    for (int halve : {0, 1}) {
        SCOPED_TRACE(halve);
        uint8_t* block = HeapCopy(f.image);
        ASSERT_EQ(depth_TileSetUp(block, (uint32_t)f.image.size(), halve), 0);
        const DepthLevel& d = world_Process.terrain.depth_Level;
        // Halving keeps 64 x 64 pixels per tile (shift 6) by taking every second pixel in each
        // direction (step 2).
        int32_t shift = halve ? 6 : 7;
        int32_t side = 1 << shift, step = 128 / side;
        EXPECT_EQ(d.tileShift, shift);
        ASSERT_EQ(d.tileCount, 2u);
        EXPECT_EQ(d.tileDataSize, 2u * side * side);
        // The kept file shrinks by the dropped pixel bytes. Halved, that is 2*16384 - 2*64*64 =
        // 24576; unhalved, nothing.
        EXPECT_EQ(d.tileFileSize, f.image.size() - (2 * DEPTH_TILE_BYTES - d.tileDataSize));
        for (int t = 0; t < 2; t++) {
            // Tiles lie back to back in tileData, side*side bytes apart, each with scale 0x40000.
            EXPECT_EQ(d.tiles[t].pixels, d.tileData + t * side * side);
            EXPECT_EQ(d.tiles[t].widthLog2, shift);
            EXPECT_EQ(d.tiles[t].heightLog2, shift);
            EXPECT_EQ(d.tiles[t].scale, 0x40000);
            // Checks every 5th row and every 3rd column against the source pixel at the scaled
            // position.
            for (int y = 0; y < side; y += 5)
                for (int x = 0; x < side; x += 3)
                    ASSERT_EQ(d.tiles[t].pixels[y * side + x], f.Pixel(t, x * step, y * step)) << t << " " << x << "," << y;
        }
        // Offsets follow the tiles, the flag byte stays; L is stored anew.
        uint32_t w0, w1, length;
        le_Read32At(d.tileWords, 8, 0, &w0);
        le_Read32At(d.tileWords, 8, 4, &w1);
        // L, the data length, is the word at byte 12, after the count and the two offset words.
        le_Read32At(d.tileFile, d.tileFileSize, 12, &length);
        EXPECT_EQ(w0, 0u);
        EXPECT_EQ(w1, 0xA5000000u | (uint32_t)(side * side));
        EXPECT_EQ(length, d.tileDataSize);
        // Palette as red, green, blue; the attributes behind it unchanged.
        EXPECT_EQ(memcmp(d.tilePalette, f.palette, 768), 0);
        EXPECT_EQ(memcmp(d.tileAttributes, f.attributes.data(), 64), 0);
        // The 64 attribute bytes end exactly at the end of the kept file.
        EXPECT_EQ(d.tileAttributes + 64, d.tileFile + d.tileFileSize);
    }
}

// A tile file from its parts, any of which may be wrong.
std::vector<uint8_t> Tiles(uint32_t n, std::vector<uint32_t> words, uint32_t length, size_t dataBytes,
                           uint32_t paletteLength, size_t paletteBytes, size_t attributeBytes) {
    // Layout: tile count, one offset word per tile, data length L, L data bytes, palette length,
    // palette bytes, then attribute bytes. Each count may disagree with the bytes that follow.
    LeWriter w;
    w.u32(n);
    for (uint32_t v : words) w.u32(v);
    w.u32(length);
    w.zeros(dataBytes);
    w.u32(paletteLength);
    w.zeros(paletteBytes);
    w.zeros(attributeBytes);
    return w.buf;
}

TEST_F(Terrain, DamagedTileFilesAreRefused) {
    const uint32_t T = DEPTH_TILE_BYTES;
    // Good files have 32 attribute bytes per tile and a 1024-byte palette (256 colours of 4
    // bytes). The last cases give a tile count whose offset words could never fit in the 12-byte
    // file, and a file too short for even the count.
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        int32_t want;
    } cases[] = {
        {"good", Tiles(2, {0, T}, 2 * T, 2 * T, 1024, 1024, 64), 0},
        {"tiles in any order", Tiles(2, {T, 0}, 2 * T, 2 * T, 1024, 1024, 64), 0},
        {"more tiles than data", Tiles(3, {0, T, T}, 2 * T, 2 * T, 1024, 1024, 96), -1},
        {"L not a multiple of 16384", Tiles(1, {0}, T + 1, T + 1, 1024, 1024, 32), -1},
        {"offset between tiles", Tiles(2, {0, T / 2}, 2 * T, 2 * T, 1024, 1024, 64), -1},
        {"offset past the data", Tiles(2, {0, 2 * T}, 2 * T, 2 * T, 1024, 1024, 64), -1},
        {"data shorter than L", Tiles(2, {0, T}, 2 * T, 2 * T - 1, 1024, 0, 0), -1},
        {"palette under 256 colours", Tiles(2, {0, T}, 2 * T, 2 * T, 1020, 1020, 64), -1},
        {"palette not in colours", Tiles(2, {0, T}, 2 * T, 2 * T, 1026, 1026, 64), -1},
        {"palette past the end", Tiles(2, {0, T}, 2 * T, 2 * T, 1024, 1000, 0), -1},
        {"attributes short", Tiles(2, {0, T}, 2 * T, 2 * T, 1024, 1024, 63), -1},
        {"tile count past the end", Tiles(0x40000000, {}, 0, 0, 0, 0, 0), -1},
        {"three bytes", {1, 0, 0}, -1},
    };
    for (const Case& c : cases)
        for (int halve : {0, 1}) {
            // Clears tiles so that a null after a refusal shows the failed call set up nothing,
            // rather than hiding a result left from an earlier case.
            world_Process.terrain.depth_Level.tiles = nullptr;
            uint8_t* block = HeapCopy(c.file);
            EXPECT_EQ(depth_TileSetUp(block, (uint32_t)c.file.size(), halve), c.want) << c.what << " " << halve;
            // After a refusal the block is still the caller's to free; after a success it stays
            // with the terrain.
            if (c.want != 0) {
                EXPECT_EQ(world_Process.terrain.depth_Level.tiles, nullptr) << c.what;
                mem_Free(block);
            }
        }

    // Every byte of the reference is 7. A count of 8 allows tiles 0 to 7, while a count of 7 makes
    // tile 7 out of range, and one byte short is refused too.
    std::vector<uint8_t> ref(DEPTH_REFERENCE_SIZE, 7);
    EXPECT_EQ(depth_ReferenceCheck(ref.data(), (uint32_t)ref.size(), 8), 0);
    EXPECT_EQ(depth_ReferenceCheck(ref.data(), (uint32_t)ref.size(), 7), -1);  // tile 7 of 7
    EXPECT_EQ(depth_ReferenceCheck(ref.data(), (uint32_t)ref.size() - 1, 8), -1);
    // Byte 16383 is the last of the tile map, so it needs a count of at least 201. Byte 16384 lies
    // beyond the map, so its 0xFF is not checked.
    ref[16383] = 200;  // only the tile map holds tile numbers
    ref[16384] = 0xFF;
    EXPECT_EQ(depth_ReferenceCheck(ref.data(), (uint32_t)ref.size(), 201), 0);
    EXPECT_EQ(depth_ReferenceCheck(ref.data(), (uint32_t)ref.size(), 200), -1);
}

TEST_F(Terrain, OneBitImagesReadAsPackedRows) {
    // 13 x 3 at 1 bit: 2 bytes a row, stored padded to 4, bottom row first.
    const uint8_t rows[] = {0xAB, 0xCF, 0x12, 0x38, 0xFF, 0xF8};
    const uint8_t colours[] = {1, 2, 3, 4, 5, 6};
    // The first call, with no buffer, returns the size needed; the second call fills the buffer.
    std::vector<uint8_t> file((size_t)bmp_Encode1(nullptr, 0, 13, 3, rows, colours));
    ASSERT_EQ(bmp_Encode1(file.data(), file.size(), 13, 3, rows, colours), (int64_t)file.size());
    // Offset 46 is the colours-used field of the BMP info header.
    file[46] = 0;  // colours used 0: 1 << bits
    Write("w.bmp", file);
    auto* px = static_cast<uint8_t*>(pcx_LoadImageEx("w.bmp", 16));
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(pal_Process.pal_Second.mode, 1);
    // Six bytes: three rows of two packed bytes, with no padding once loaded. Two colours follow
    // from 1 << 1.
    EXPECT_EQ(pal_Process.pal_Second.pixelBytes, 6);
    EXPECT_EQ(pal_Process.pal_Second.colourCount, 2);
    // The colours are two entries of three bytes, so palette[3] is the first byte of the second
    // colour.
    EXPECT_EQ(pal_Process.pal_Second.palette[3], 4);
    // Top row first; bits past the width cleared.
    const uint8_t want[] = {0xAB, 0xC8, 0x12, 0x38, 0xFF, 0xF8};
    // Width 13 uses only the top 5 bits of each row's second byte, so 0xCF & 0xF8 = 0xC8.
    EXPECT_EQ(memcmp(px, want, 6), 0);
    pcx_HalveImage(px);  // nothing for a packed image
    EXPECT_EQ(pal_Process.pal_Second.width, 13);
    mem_Free(px);
    EXPECT_EQ(depth_WaterImageCheck(), -1);  // not 512 x 512
    // The top row's pixels missing (only its padding would be allowed to).
    file.resize(file.size() - 4);
    Write("cut.bmp", file);
    EXPECT_EQ(pcx_LoadImageEx("cut.bmp", 8), nullptr);
    // Restoring the two pixel bytes leaves only the padding missing, which the load accepts.
    file.push_back(0);
    file.push_back(0);
    Write("cut.bmp", file);
    EXPECT_NE(px = static_cast<uint8_t*>(pcx_LoadImageEx("cut.bmp", 8)), nullptr);
    mem_Free(px);

    // 4 bits, 16 colours: two pixels a byte.
    LeWriter w;
    // Hand-written header: file size and reserved words 0, pixel data at 54 + 64 (headers plus 16
    // colours of 4 bytes), 40-byte info header, width 3, height 2 (stored bottom-up), 1 plane, 4
    // bits, no compression, 16 colours used.
    w.bytes("BM", 2);
    w.u32(0);
    w.u32(0);
    w.u32(54 + 64);
    w.u32(40);
    w.i32(3);
    w.i32(2);
    w.u16(1);
    w.u16(4);
    w.u32(0);
    w.u32(0);
    w.zeros(8);
    w.u32(16);
    w.u32(0);
    w.zeros(64);
    // Each row is 3 pixels of 4 bits, so 2 bytes padded to 4. The bottom row 0x12 0x30 comes
    // first.
    w.bytes("\x12\x30\0\0\x45\x60\0\0", 8);
    Write("f.bmp", w.buf);
    px = static_cast<uint8_t*>(pcx_LoadImageEx("f.bmp", 8));
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(pal_Process.pal_Second.mode, 4);
    // The loaded image puts the top row first, packed 2 bytes a row.
    EXPECT_EQ(px[0], 0x45);
    EXPECT_EQ(px[1], 0x60);
    EXPECT_EQ(px[2], 0x12);
    mem_Free(px);
    // More colours than the bits allow.
    w.buf[46] = 17;
    Write("g.bmp", w.buf);
    EXPECT_EQ(pcx_LoadImageEx("g.bmp", 8), nullptr);
}

// Writes the sample terrain and missions into the working directory before each test. ExpectGround
// and ExpectPicture then compare what depth_Init loaded with t byte for byte.
class TerrainLoad : public WorldEnv {
protected:
    MkTerrain t;
    void SetUp() override {
        WorldEnv::SetUp();
        mkdata_TerrainMake(&t);
        ASSERT_EQ(mkdata_WriteTerrain("."), 0);
        ASSERT_EQ(mkdata_WriteMissions("."), 0);
    }
    void ExpectGround() {
        const DepthLevel& d = world_Process.terrain.depth_Level;
        EXPECT_EQ(memcmp(d.heightMap, t.height.data(), t.height.size()), 0);
        EXPECT_EQ(memcmp(d.waterMap, t.water.data(), t.water.size()), 0);
        // Shifting a cell index left by 23 puts it in the top 9 bits with fraction 0, as Cell()
        // does.
        FixWorldPos runway = {(uint32_t)(MK_RUNWAY_CELL_X0 + 2) << 23, 0, (uint32_t)MK_RUNWAY_CELL_Z << 23};
        FixWorldPos lake = {(uint32_t)MK_LAKE_CELL_X << 23, 0, (uint32_t)MK_LAKE_CELL_Z << 23};
        EXPECT_EQ(terrain_HeightBilinear(&runway), MK_AIRFIELD_HEIGHT * 0x40000);
        EXPECT_EQ(terrain_CellFlagGet(&runway), 0);
        EXPECT_EQ(terrain_CellFlagGet(&lake), 1);
        EXPECT_EQ(terrain_HeightNearest(&lake), MK_LAKE_HEIGHT * 0x40000);
        for (auto* table : {(const void*)d.dynamicHeads, (const void*)d.patchStamps, (const void*)d.staticHeads,
                            (const void*)d.dynamicStamps})
            ASSERT_NE(table, nullptr);
        // Besides existing, the tables start out empty: the last static head is null and a sampled
        // dynamic stamp is 0.
        EXPECT_EQ(d.staticHeads[TERRAIN_PATCHES - 1], nullptr);
        EXPECT_EQ(d.dynamicStamps[123], 0u);
    }
    // shift is 7 for full-size tiles and 6 for halved ones. The sky image is read with a width of
    // 256 pixels and scale 0x10000.
    void ExpectPicture(int32_t shift) {
        const DepthLevel& d = world_Process.terrain.depth_Level;
        ASSERT_NE(d.shadowMap, nullptr);
        EXPECT_EQ(memcmp(d.shadowMap, t.shadow.data(), t.shadow.size()), 0);
        EXPECT_EQ(d.tileCount, (uint32_t)MK_TILE_COUNT);
        EXPECT_EQ(d.tileShift, shift);
        ASSERT_NE(d.reference, nullptr);
        EXPECT_EQ(memcmp(d.reference, t.reference.data(), t.reference.size()), 0);
        EXPECT_EQ(memcmp(d.tilePalette, t.palette, 768), 0);
        ASSERT_NE(d.skyImage, nullptr);
        EXPECT_EQ(memcmp(d.skyImage, t.sky.data(), t.sky.size()), 0);
        EXPECT_EQ(d.sky.pixels, d.skyImage);
        EXPECT_EQ(d.sky.widthLog2, 8);
        EXPECT_EQ(d.sky.scale, 0x10000);
    }
};

TEST_F(TerrainLoad, SinglePlayerWithTheMission) {
    world_Process.level.level_GameMode = {1, 1, 1, 1, 0};
    world_Process.level.level_Region = -1;
    world_ServerLevel.level.level_Mission = orf_Load(MK_SAMPLE_MISSION, ORF_FATAL);
    ASSERT_NE(world_ServerLevel.level.level_Mission, nullptr);
    // Loading the mission sets the region from -1 to 0.
    EXPECT_EQ(world_Process.level.level_Region, 0);
    // A zero-size allocation marks the heap position, so mem_FreeFrom(marker) later releases what
    // depth_Init allocated after it.
    void* marker = mem_AllocEx(0, 4, "marker");
    depth_Init();
    ExpectGround();
    ExpectPicture(7);
    EXPECT_STREQ(world_Process.level.level_MissionNames.reference, MK_SAMPLE_REFERENCE);

    // The level's memory goes: the queries see flat dry ground again.
    mem_FreeFrom(marker);
    // After the free, the maps fall back to the shared flat and dry tables rather than pointing
    // into released memory.
    EXPECT_EQ(world_Process.terrain.depth_Level.heightMap, depth_FlatHeights());
    EXPECT_EQ(world_Process.terrain.depth_Level.waterMap, depth_DryWater());
    EXPECT_EQ(world_Process.terrain.depth_Level.tiles, nullptr);
    EXPECT_EQ(world_Process.terrain.depth_Level.skyImage, nullptr);
    EXPECT_EQ(world_Process.terrain.depth_Level.patchStamps, nullptr);
    FixWorldPos lake = {(uint32_t)MK_LAKE_CELL_X << 23, 0, (uint32_t)MK_LAKE_CELL_Z << 23};
    EXPECT_EQ(terrain_CellFlagGet(&lake), 0);
}

TEST_F(TerrainLoad, DedicatedServerLoadsDepthAndWaterOnly) {
    world_Process.level.level_GameMode = {1, 0, 0, 0, 0};
    world_ServerLevel.level.level_Mission = orf_Load(MK_SAMPLE_MISSION, ORF_FATAL);
    // Removing the picture files shows a dedicated server never opens them; a client treats a
    // missing tile file as fatal.
    for (const char* gone : {"shadow01.pcx", "bmp01.bms", "F1M1.REF", "skymono.pcx"}) unlink(gone);
    depth_Init();
    ExpectGround();
    EXPECT_EQ(world_Process.terrain.depth_Level.shadowMap, nullptr);
    EXPECT_EQ(world_Process.terrain.depth_Level.tiles, nullptr);
    EXPECT_EQ(world_Process.terrain.depth_Level.reference, nullptr);
    EXPECT_EQ(world_Process.terrain.depth_Level.skyImage, nullptr);
}

TEST_F(TerrainLoad, JoiningClientFormsTheNamesAndHalves) {
    world_Process.level.level_GameMode = {0, 0, 0, 1, 0};
    // With no mission loaded, the region and reference name are set by hand, as a joining client
    // gets them.
    world_Process.level.level_Region = 0;
    snprintf(world_Process.level.level_MissionNames.reference, sizeof world_Process.level.level_MissionNames.reference, "%s", MK_SAMPLE_REFERENCE);
    // A MEMORY_USAGE of 1 makes the load halve the tiles, hence shift 6 below.
    settings_Process.app_Settings.MEMORY_USAGE = 1;
    depth_Init();
    ExpectGround();
    ExpectPicture(6);
}

// In a child process: the sample terrain with one file replaced, then a
// load with a display.
void LoadWith(const char* name, const std::vector<uint8_t>& file) {
    setenv("KRX_PLATFORM", "headless", 1);
    mem_HeapSizesSet(0x800000, 0x10000, 0x10000);
    mem_HeapInit();
    // Exit codes 99 and 98 mark failures of the set-up itself, so neither can pass as the data
    // error code or as a clean exit.
    if (!test_ChildWorkDirEnter("krx_depth")) test_ChildExit(99);
    if (mkdata_WriteAppStrings(".") != 0 || mkdata_WriteTerrain(".") != 0) test_ChildExit(98);
    // An empty file means the named file is deleted rather than replaced.
    if (file.empty()) unlink(name);
    else test_WriteFile(name, file);
    app_StringTable = file_TableLoad("APPSTR.BIN");  // as the start-up loads it
    world_Process.level.level_GameMode = {0, 0, 0, 1, 0};
    world_Process.level.level_Region = 0;
    snprintf(world_Process.level.level_MissionNames.reference, sizeof world_Process.level.level_MissionNames.reference, "%s", MK_SAMPLE_REFERENCE);
    depth_Init();
    // Reached only if depth_Init returned, which makes the exit code 0.
    test_ChildExit(0);
}

TEST(TerrainDeath, DamagedFilesEndTheProgramWithTheirName) {
    // The threadsafe style re-runs the test binary in the child rather than forking the current
    // state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    MkTerrain t;
    mkdata_TerrainMake(&t);
    uint8_t pal[768] = {};
    // An 8-bit image where water01.bmp must be 1 bit, built from the height map.
    std::vector<uint8_t> eightBit((size_t)bmp_Encode8(nullptr, 0, 512, 512, t.height.data(), pal));
    bmp_Encode8(eightBit.data(), eightBit.size(), 512, 512, t.height.data(), pal);
    // Only 256 pixels wide, against the 512 x 512 that water and depth maps need.
    std::vector<uint8_t> smallWater = mkdata_WaterBmpBuild(256, 512, t.water);
    std::vector<uint8_t> ref = t.reference;
    // Tile number MK_TILE_COUNT is one past the last valid tile, as in the reference check above.
    ref[100] = MK_TILE_COUNT;
    std::vector<uint8_t> tiles = mkdata_DepthTilesBuild(MK_TILE_COUNT, t.tiles, t.palette, t.attributes);
    // One byte short, so the data no longer matches the lengths in the header.
    tiles.resize(tiles.size() - 1);
    std::vector<uint8_t> smallSky = mkdata_WaterBmpBuild(512, 512, t.water);  // not 8 bits
    ::testing::ExitedWithCode exited(APP_EXIT_DATA_ERROR);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        // box is matched as a regular expression against the child's error output.
        const char* box;
    } cases[] = {
        {"water01.bmp", eightBit, "depth_Init: cannot load or allocate \"water01.bmp\""},
        {"water01.bmp", smallWater, "depth_Init: cannot load or allocate \"water01.bmp\""},
        {"depth01.pcx", smallWater, "depth_Init: cannot load or allocate \"depth01.pcx\""},
        {"depth01.pcx", {}, "depth_Init: cannot load or allocate \"depth01.pcx\""},
        {"bmp01.bms", tiles, "depth_LoadTiles: cannot load or allocate \"bmp01.bms\""},
        {"bmp01.bms", {}, "depth_LoadTiles: cannot load or allocate \"bmp01.bms\""},
        {"F1M1.REF", ref, "depth_Init: cannot load or allocate \"F1M1.REF\""},
        {"skymono.pcx", smallSky, "depth_Init: cannot load or allocate \"skymono.pcx\""},
    };
    for (const Case& c : cases) EXPECT_EXIT(LoadWith(c.name, c.file), exited, c.box) << c.name;
    // A file the load never reads changes nothing, so the child exits with 0.
    EXPECT_EXIT(LoadWith("unused.dat", {1}), ::testing::ExitedWithCode(0), "");
}

}  // namespace
