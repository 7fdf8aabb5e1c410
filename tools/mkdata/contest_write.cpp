// The contest screen's picture as the install disc keeps it: a PCX image
// scrambled with the console's keyed scramble (in a file of its own, as it
// needs the debug room's routine and the other screens' writers do not).
#include "debug/cheat.h"
#include "mkdata.h"

std::vector<uint8_t> mkdata_ContestPictureBuild(const std::string& scratchDir, int32_t width, int32_t height,
                                                const uint8_t* pixels, const uint8_t* palette, const char* key) {
    std::vector<uint8_t> file = mkdata_PcxBuild(scratchDir, width, height, pixels, palette);
    if (!file.empty()) cheat_KeyedScrambleBytes(file.data(), (int32_t)file.size(), key);
    return file;
}
