// Fuzz target: ART.CFG, read into the level colour tables.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "base/file.h"
#include "base/ini.h"
#include "base/mem.h"
#include "fuzz_util.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    static std::string path = fuzz_ScratchPath("artcfg", ".cfg");
    if (!ready) {
        fuzz_MemInit(0x10000, 0x10000, 0x800000, FUZZ_ALL);
        ready = true;
    }
    if (fuzz_WriteFile(path.c_str(), data, size) != 0) return 0;
    // The first byte picks the region, the time of day (both possibly out of
    // range) and the locale override.
    uint8_t pick = size > 0 ? data[0] : 0;
    world_Process.level.level_Region = (pick & 15) - 2;
    // Bits 4..6 give 0..7, so the time of day runs from -1 to 6.
    world_Process.level.level_TimeOfDay = ((pick >> 4) & 7) - 1;
    world_Process.level.level_LocaleOverride = pick >> 7;
    world_Process.level.level_GameMode = GameModeFlags{1, 1, 1, 1, 0};
    if (ini_LoadKeepCase(path.c_str())) {
        level_ArtCfgRead();
        ini_Unload();
    }
    level_CurrentColoursSelect();
    // Every colour key must end with a non-zero current entry.
    for (int32_t k = 0; k < LEVEL_COLOUR_KEYS; k++)
        if (!world_Process.level.level_ColourCurrent[k]) __builtin_trap();
    for (int32_t i = 0; i < 5; i++)
        if (world_Process.level.level_Brighten[i] < 0 || world_Process.level.level_Brighten[i] > 255) __builtin_trap();
    if (world_Process.level.level_Region < -2 || world_Process.level.level_Region > 13) __builtin_trap();
    remove(path.c_str());
    return 0;
}
