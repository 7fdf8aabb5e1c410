// The green colour tables of the sensor pages and the night-vision pass,
// made from the palette for the current colour depth. Each table is built
// once and kept (the cockpit's asset release frees them); the 16-bit pixels
// are made again on every call.
#pragma once
#include <cstdint>

// The tables of a flight (heap blocks): avionkrx_FreeGreenTables, which the
// cockpit's asset release runs, frees them and leaves the record clean.
struct GreentableFlight {
    // The two night-vision tables (rows of 256 bytes: 256 rows for the
    // terrain, 32 for the objects).
    uint8_t* avionLantirnTerrainGreenTable = nullptr;
    uint8_t* avionLantirnObjectGreenTable = nullptr;
    // For each green intensity its palette index.
    uint8_t* crtGreenTable = nullptr;
    bool operator==(const GreentableFlight&) const = default;
};
extern GreentableFlight greentable_Flight;

void avionkrx_InitGreenTable(void);
void avionkrx_FreeGreenTables(void);
