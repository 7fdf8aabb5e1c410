// The level's palette-dependent values and the renderer's part of a level's
// load: the glare's colour and the flight's base palette.
#include "render/levelcolours.h"

#include <cstring>

#include "display/pal.h"
#include "display/vid.h"
#include "render/greentable.h"
#include "render/render.h"
#include "render/sky.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {
// One channel into its mask of the display's pixel format.
uint32_t Channel(uint8_t value, uint32_t mask) {
    if (!mask) return 0;
    int32_t shift = __builtin_ctz(mask);
    int32_t width = __builtin_popcount(mask);
    uint32_t v = width >= 8 ? static_cast<uint32_t>(value) << (width - 8) : static_cast<uint32_t>(value) >> (8 - width);
    return (v << shift) & mask;
}
uint32_t Pack16(const uint8_t* rgb) {
    return (Channel(rgb[0], vid_Process.vid_State.redMask) | Channel(rgb[1], vid_Process.vid_State.greenMask) |
            Channel(rgb[2], vid_Process.vid_State.blueMask)) & 0xFFFF;
}
}  // namespace

void level_ColourTablesBuild(void) {
    // The palette objects' working palettes and their light and haze tables
    // follow the level's brighten record and the screen's depth.
    if (world_Process.level.level_GameMode.display)
        pal_RebuildAllPalrefs(world_Process.level.level_Brighten[0], world_Process.level.level_Brighten[1], world_Process.level.level_Brighten[2], world_Process.level.level_Brighten[3],
                              world_Process.level.level_Brighten[4]);
    const uint8_t* space = world_Process.level.level_ColourCurrent[LEVEL_SPACE] ? world_Process.level.level_ColourCurrent[LEVEL_SPACE] : world_Process.level.level_Colours.rgb[LEVEL_SPACE][0];
    const uint8_t* cloudEnd =
        world_Process.level.level_ColourCurrent[LEVEL_CLOUD_END] ? world_Process.level.level_ColourCurrent[LEVEL_CLOUD_END] : world_Process.level.level_Colours.rgb[LEVEL_CLOUD_END][0];
    if (vid_Process.vid_State.bitsPerPixel == 16) {
        uint32_t c = Pack16(cloudEnd);
        uint32_t s = Pack16(space);
        world_Process.level.level_Grey239Value = c | c << 16;
        world_Process.level.level_SpaceValue = s | s << 16;
    } else {
        uint32_t g = static_cast<uint32_t>(pal_NearestIndex(239, 239, 239)) & 0xFF;
        uint32_t s = static_cast<uint32_t>(pal_NearestIndex(space[0], space[1], space[2])) & 0xFF;
        world_Process.level.level_Grey239Value = g * 0x01010101u;
        world_Process.level.level_SpaceValue = s * 0x01010101u;
    }
    // The MFD pages' ink: a bright green over the screens' dark one.
    world_Process.level.level_MfdColour = pal_NearestIndex(96, 255, 96);
    sky_ColourSetSelect();
    sky_RampsBuild();
    level_PaletteApply();
    avionkrx_InitGreenTable();
}

void render_GlareColourFromLevel(void) {
    // The glare washes towards the level's cloud-end colour, which is also
    // the card's fog colour from the level's start.
    const uint8_t* rgb = world_Process.level.level_ColourCurrent[LEVEL_CLOUD_END];
    if (!rgb) return;
    memcpy(sky_Process.sky_GlareColourCard, rgb, sizeof sky_Process.sky_GlareColourCard);
    memcpy(sky_Process.sky_GlareColourSoft, rgb, sizeof sky_Process.sky_GlareColourSoft);
}

void render_BasePaletteSet(const uint8_t* palette) {
    memcpy(frame_Process.render_BasePalette, palette, sizeof frame_Process.render_BasePalette);
}
