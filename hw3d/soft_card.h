// The software card: the card's whole descriptor contract drawn into a frame
// buffer in system memory. Both driver libraries build on it: the software
// one uses it as it is, the OpenGL one keeps its modes, controls and memory
// frame and draws the primitives on the GPU.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/hw3d.h"
#include "display/hw3d_draw.h"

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
// Draws what the card holds back to draw together (runs of cloud quads)
// now; every entry but the quad entry does so first.
void soft_Flush(void);
// The library's initialise and uninitialise calls: a fresh card, no mode.
void soft_InitOnce(void);
void soft_UninitOnce(void);

// What a triangle is filled with: a flat colour, or a texture read through
// the state's palette; both modulated by the corners' colours. Shaded
// triangles take 128 in a channel as the colour itself (255 nearly doubles
// it); blended ones take 255 as the colour itself.
struct SoftFill {
    uint32_t colour;                // 0x00BBGGRR
    const _HW3D_TEXTURE* texture;   // null: the flat colour
    int32_t alpha;                  // -1: opaque; 0..255 fixed; 256: the corners' alpha
};
// The triangle entry's fill (colour 0x??BBGGRR; the alpha flag blends by
// the corners' alpha), and the quad entry's: white under the texture, and a
// texture with the alpha flag blends by `word` when it is 1..255, else by
// the corners' alpha.
SoftFill soft_TriangleFill(uint32_t colour, uint32_t flags);
// Shaded drawing takes a grey corner (its three channels equal) below 128
// as a light level in linear light, as the program's own light rows darken:
// each channel's linear intensity (the channel to the power 1.5) times
// grey / 128, rather than the channel itself times grey / 128; so level 8
// of 16 keeps 63 % of a channel, not half. The corner colour whose plain
// product gives that (the same colour for any other corner, alpha kept).
uint32_t soft_ShadeCorner(uint32_t colour);
SoftFill soft_QuadFill(const void* texture, int32_t word);
// A quad's triangles: (1, 2, 3), and (1, 3, 4) unless its last two corners
// are the same. Their number.
int32_t soft_QuadSplit(const void* p1, const void* p2, const void* p3, const void* p4, const _HW3D_VERTEX* tri[2][3]);

// The clip rectangle of the primitives: the view window inside the frame.
void soft_Clip(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
