// The software card: the card's whole descriptor contract drawn into a frame
// buffer in system memory. Both driver libraries build on it: the software
// one uses it as it is, the OpenGL one keeps its modes, controls and memory
// frame and draws the primitives on the GPU.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/hw3d.h"

// The card's state that a drawing path needs.
struct SoftCard {
    _HW3D_STATE shared;  // the program writes its palette pointer here
    const _HW3D_HOST* host;
    int32_t initialised;
    int32_t enabled;
    int32_t activated;
    int32_t device;
    int32_t width, height, bytes;  // the mode; 0 when none is set
    uint8_t* pixels;               // the frame in memory, width * bytes a row
    int32_t locked;
    int32_t clipX1, clipY1, clipX2, clipY2;  // view window, x2 and y2 outside
    int32_t screenW, screenH;
    uint8_t registers[5][3];
    uint8_t colour[3];  // the colour entry's: fog
    int32_t value, palette, stateCode, pixel32, level;
    int32_t frames, triangles, lines, records;
};
extern SoftCard soft_Card;

// hw3d_GetDescriptor of the software card: checks the table's size and the
// interface version, and fills the table with its entries. The instance is
// the program's _HW3D_HOST record, or 0 when there is nothing to show frames
// on (they are drawn all the same). 0, or -1 for a table it cannot fill.
int32_t soft_GetDescriptor(uintptr_t instance, _HW3D_DESCRIPTOR* d, int32_t version);
// The library's initialise and uninitialise calls: a fresh card, no mode.
void soft_InitOnce(void);
void soft_UninitOnce(void);

// The clip rectangle of the primitives: the view window inside the frame.
void soft_Clip(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
