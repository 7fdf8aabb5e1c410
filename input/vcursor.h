// The virtual cursor's images and state: loaded with the client's level
// (net/levelseq.h), tracked from the mouse and drawn on the display or the
// primary surface; the item under it is read by the frame poll. The cockpit
// picks the panel under it and draws its status (cockpit/vcursor.h).
#pragma once
#include <cstdint>

struct _DRAW_SURFACE;

// The cursor block: three names and images, and a save area, all of S
// bytes (width x height x bytes per pixel); the pixel areas and the name
// copies follow the header in the same block.
struct _VCURSOR_DATA {
    const char* names[3];
    uint8_t* images[3];
    uint8_t* save;
};
// Cursor state.
extern _VCURSOR_DATA* vcursor_Data;
extern int32_t vcursor_Enabled;
extern int32_t vcursor_Image;
extern int32_t vcursor_X, vcursor_Y;
extern int32_t vcursor_Width, vcursor_Height;
extern int32_t vcursor_Bytes;
extern int32_t vcursor_Moved;
extern int32_t vcursor_RenderedX, vcursor_RenderedY;
extern int32_t vcursor_Drawn;
extern int32_t vcursor_Ticks;
extern char vcursor_Label[64];
// The label id of the cockpit item under the cursor, -1 for none.
extern int32_t vcursor_Item;
extern int32_t vcursor_Counter;
// The panel number and U, V of the last pick (-1 none).
extern int32_t vcursor_PanelNumber, vcursor_PanelU, vcursor_PanelV;

// Loads the three cursor images: 0, or -1 (no cursor left) when a name is
// null, an image does not load, the sizes differ or there is no memory.
int32_t vcursor_Load(const char* const names[3]);
void vcursor_Free(void);
// Clamps the image to 0..2 and makes it current (0 and nothing without
// cursor data).
int32_t vcursor_ImageSet(int32_t image);
// One tracking step from the mouse; returns the counter.
int32_t vcursor_Track(void);
// Draws the current image on the display surface / the primary surface.
void vcursor_Draw(void);
void vcursor_DrawPrimary(void);
// Copies the pixels (the cursor's size) at (x, y) onto the surface, colour 0
// transparent, on 16 and 32-bit surfaces.
void vcursor_Blit(int32_t x, int32_t y, const uint8_t* pixels, const _DRAW_SURFACE* surface);
