// The green colour tables of the sensor pages and the night-vision pass,
// made from the palette for the current colour depth. Each table is built
// once and kept (the cockpit's asset release frees them); the 16-bit pixels
// are made again on every call.
#pragma once
#include <cstdint>

// The two night-vision tables (rows of 256 bytes: 256 rows for the terrain,
// 32 for the objects).
extern uint8_t* avionLantirnTerrainGreenTable;
extern uint8_t* avionLantirnObjectGreenTable;
// For each green intensity its palette index; the 16-bit screens' pixels.
extern uint8_t* crtGreenTable;
extern uint32_t crtGreenTable16[256];

void avionkrx_InitGreenTable(void);
