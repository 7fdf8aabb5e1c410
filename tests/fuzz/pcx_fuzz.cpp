// Fuzz target: PCX images from memory at every output depth, then halved
// and remapped to the current palette.
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "base/mem.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "fuzz_util.h"

namespace {

// A remap file's bucket table for the current palette below: the 64 cells of
// the colour cube (two bits a channel), each with its four entries.
uint8_t g_buckets[PAL_REMAP_CELLS * 4 + PAL_REMAP_CELLS * 5];

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_MemInit(0x2000000, 0x10000, 0x10000, 0);
    pal_SetRgbMasks(0xF800, 0x07E0, 0x001F);
    pal_SetRgbMasksSecond(0xFF0000, 0x00FF00, 0x0000FF);
    // The picture's palette is matched through buckets, as with a palette
    // reference's remap file in flight: four candidates a colour rather than
    // the full search's 255 (which has its own target, palref), the cost of
    // most runs before.
    for (uint32_t cell = 0; cell < (uint32_t)PAL_REMAP_CELLS; cell++) {
        const uint32_t at = PAL_REMAP_CELLS * 4 + cell * 5;
        for (int b = 0; b < 4; b++) g_buckets[cell * 4 + b] = (uint8_t)(at >> (8 * b));
        g_buckets[at] = 4;
        for (uint32_t k = 0; k < 4; k++) {
            const uint32_t n = cell * 4 + k;
            g_buckets[at + 1 + k] = (uint8_t)n;
            uint8_t* rgb = pal_Process.pal_Current.palette + n * 3;
            rgb[0] = (uint8_t)((cell >> 4) * 64 + 16 * k + 8);
            rgb[1] = (uint8_t)((cell >> 2 & 3) * 64 + 16 * ((k + 1) & 3) + 8);
            rgb[2] = (uint8_t)((cell & 3) * 64 + 16 * ((k + 2) & 3) + 8);
        }
    }
    if (pal_CheckRemapFile(g_buckets, (int32_t)sizeof g_buckets) != 0) abort();
    pal_SetRemapTable(g_buckets, (int32_t)sizeof g_buckets);
    pal_SelectMatcher(PAL_MATCH_BUCKET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x1000000) return 0;
    // Each input is decoded three times: pictures of up to 128 x 128 pixels
    // reach every path of the reader at a fraction of the cost.
    if (fuzz_PcxTooBig(data, size, 0x4000)) return 0;
    for (int32_t mode : {8, 16, 32}) {
        auto* block = static_cast<uint8_t*>(pcx_LoadIntoBuffer(data, (int32_t)size, mode));
        if (!block) continue;
        // Read every pixel so a short decode would show as uninitialised.
        uint32_t sum = 0;
        for (int32_t i = 0; i < pal_Process.pal_Second.pixelBytes; i++) sum += block[i];
        if (mode == 8 && pal_Process.pal_Second.pixelBytes <= 0x10000) pal_BuildRemapTable(block, pal_Process.pal_Second.pixelBytes);
        pcx_HalveImage(block);
        mem_Free(block);
        if (sum == 0xFFFFFFFF) return 1;
    }
    return 0;
}
