// The level's colour tables as the palette and the display's depth make
// them, and the renderer's part of a level's load.
#pragma once
#include <cstdint>

// After a palette or display-depth change (and at every level load): the
// grey-239 and space values, the MFD ink, the sky's colour set and ramps,
// the level palette's remap and colour slots, and the green tables. The
// level's data is the world's; the steps that follow it are the renderer's.
void level_ColourTablesBuild(void);
// The glare's colour from the level's current colours (after
// level_CurrentColoursSelect).
void render_GlareColourFromLevel(void);
// The flight's 8-bit palette the sky and glare passes start from (768
// bytes).
void render_BasePaletteSet(const uint8_t* palette);
