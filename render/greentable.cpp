// The green colour tables of the sensor pages and the night-vision pass:
// made from the palette at every rebuild of the level's colour tables, which
// the client's start and the display's mode changes run, so the renderer
// keeps them; the cockpit's pages and the terrain pass draw through them.
#include "render/greentable.h"

#include <cstdlib>
#include <cstring>

#include "base/fatal.h"
#include "base/life.h"
#include "display/pal.h"

GreentableFlight greentable_Flight;
LIFE_RECORD(LIFE_FLIGHT, greentable_Flight)

namespace {

// The 16-bit screens' pixel for each green intensity, made again on every
// call (the current pixel format may have changed).
struct GreentableProcess {
    uint32_t crtGreenTable16[256]{};
};
GreentableProcess greentable_Process;
LIFE_PROCESS_RECORD(greentable_Process)

}  // namespace

void avionkrx_FreeGreenTables(void) {
    free(greentable_Flight.avionLantirnTerrainGreenTable);
    free(greentable_Flight.avionLantirnObjectGreenTable);
    free(greentable_Flight.crtGreenTable);
    greentable_Flight = {};
}

void avionkrx_InitGreenTable(void) {
    if (!greentable_Flight.crtGreenTable) {
        greentable_Flight.crtGreenTable = static_cast<uint8_t*>(malloc(256));
        if (!greentable_Flight.crtGreenTable) app_FatalErrorBox("avionkrx_InitGreenTable", "crtGreenTable");
        for (int32_t i = 0; i < 256; i++) greentable_Flight.crtGreenTable[i] = (uint8_t)pal_NearestIndex(i / 5, i, i / 5);
    }
    if (!greentable_Flight.avionLantirnObjectGreenTable || !greentable_Flight.avionLantirnTerrainGreenTable) {
        uint8_t row[256];
        for (int32_t c = 0; c < 256; c++) {
            const uint8_t* rgb = pal_Process.pal_Current.palette + 3 * c;
            row[c] = greentable_Flight.crtGreenTable[(rgb[0] * 2 + rgb[1] * 5 + rgb[2]) / 8];
        }
        row[0] = greentable_Flight.crtGreenTable[0];
        if (!greentable_Flight.avionLantirnObjectGreenTable) {
            greentable_Flight.avionLantirnObjectGreenTable = static_cast<uint8_t*>(malloc(8192));
            if (!greentable_Flight.avionLantirnObjectGreenTable) app_FatalErrorBox("avionkrx_InitGreenTable", "avionLantirnObjectGreenTable");
            for (int32_t r = 0; r < 32; r++) memcpy(greentable_Flight.avionLantirnObjectGreenTable + 256 * r, row, 256);
        }
        if (!greentable_Flight.avionLantirnTerrainGreenTable) {
            greentable_Flight.avionLantirnTerrainGreenTable = static_cast<uint8_t*>(malloc(65536));
            if (!greentable_Flight.avionLantirnTerrainGreenTable)
                app_FatalErrorBox("avionkrx_InitGreenTable", "avionLantirnTerrainGreenTable");
            for (int32_t r = 0; r < 256; r++) memcpy(greentable_Flight.avionLantirnTerrainGreenTable + 256 * r, row, 256);
        }
    }
    // The 16-bit green shades follow the current pixel format.
    const PalMaskSet& m = pal_Process.pal_Second.masks[0];
    for (int32_t i = 0; i < 256; i++) {
        const int32_t g = m.greenWidth > 0 && m.greenWidth < 8 ? i >> (8 - m.greenWidth) : i;
        const int32_t r = m.redWidth > 0 && m.redWidth < 8 ? (i / 5) >> (8 - m.redWidth) : i / 5;
        const int32_t b = m.blueWidth > 0 && m.blueWidth < 8 ? (i / 5) >> (8 - m.blueWidth) : i / 5;
        greentable_Process.crtGreenTable16[i] = ((uint32_t)(r << m.redShift) & (uint32_t)m.redMask) |
                             ((uint32_t)(g << m.greenShift) & (uint32_t)m.greenMask) |
                             ((uint32_t)(b << m.blueShift) & (uint32_t)m.blueMask);
    }
}
