// mkdata DIR: writes the complete sample data set into DIR.
#include <cstdio>
#include <string>

#include "mission_write.h"
#include "kdv_write.h"
#include "mkdata.h"
#include "pak_write.h"
#include "terrain_write.h"

namespace {

// One step of the build: its name appears in the failure message, and its write function gets the
// output folder and returns 0 on success.
struct Writer {
    const char* name;
    int (*write)(const std::string& dir);
};

// Returns mkdata_WriteText's result, so a failed README write stops the run like any other
// writer's failure.
int WriteReadme(const std::string& dir) {
    return mkdata_WriteText(dir, "README.TXT",
                            "The sample data set of KRX, made by mkdata. Every file here is generated.\r\n");
}

// In dependency order: later writers may read what earlier ones wrote.
const Writer kWriters[] = {
    {"readme", WriteReadme},
    {"application strings", mkdata_WriteAppStrings},
    {"palettes", mkdata_WritePalettes},
    {"start-up data", mkdata_WriteStartupData},
    {"input map", mkdata_WriteInputMap},
    {"fonts", mkdata_WriteFonts},
    {"models", mkdata_WriteModels},
    {"sounds", mkdata_WriteSounds},
    {"terrain", mkdata_WriteTerrain},
    {"missions", mkdata_WriteMissions},
    {"banner mission", mkdata_WriteBannerMission},
    {"duel mission", mkdata_WriteDuelMission},
    {"movies", mkdata_WriteMovies},
    {"music", mkdata_WriteMusic},
    {"sound triggers", mkdata_WriteSoundTriggers},
    {"level", mkdata_WriteLevel},
    {"multiplayer maps", mkdata_WriteMultiMaps},
    {"avionics art", mkdata_WriteAvionicsArt},
    {"sky images", mkdata_WriteSkyImages},
    {"menu script", mkdata_WriteMenuScript},
    {"flight screens", mkdata_WriteFlightScreens},
    {"campaign screens", mkdata_WriteCampScreens},
    {"update", mkdata_WriteUpdate},
    {"censor list", mkdata_WriteCensorList},
    {"effects", mkdata_WriteEffects},
    {"engine message", mkdata_WriteEngineMessage},
    // Keep last: writes the archives with the members the writers above added.
    {"archives", mkdata_WriteArchives},
};

}  // namespace

// Runs every writer once, in table order, on the one folder given. Exit status is 2 for a wrong
// argument count, 1 at the first failing writer (the writers after it never run) and 0 when all
// succeed.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mkdata DIR\n");
        return 2;
    }
    std::string dir = argv[1];
    // The archives writer has to stay last: it writes only the members that earlier writers passed
    // to mkdata_PffAdd.
    for (const Writer& w : kWriters) {
        // Any nonzero return counts as a failure, not only -1.
        if (w.write(dir) != 0) {
            fprintf(stderr, "mkdata: the %s writer failed\n", w.name);
            return 1;
        }
    }
    return 0;
}
