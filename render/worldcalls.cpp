// The renderer's part of a level's load.
#include "render/worldcalls.h"

#include <cstring>

#include "render/particle.h"
#include "render/render.h"
#include "render/sky.h"

namespace {

// The same colour goes into both glare arrays, and each copy takes its length from its own
// destination array, so rgb must hold at least as many bytes as the larger of the two.
void GlareColourSet(const uint8_t* rgb) {
    memcpy(sky_GlareColourCard, rgb, sizeof sky_GlareColourCard);
    memcpy(sky_GlareColourSoft, rgb, sizeof sky_GlareColourSoft);
}

void BasePaletteSet(const uint8_t* palette) { memcpy(render_BasePalette, palette, sizeof render_BasePalette); }

}  // namespace

// The table starts zeroed, so any entry not named here stays null.
WorldRenderCalls render_WorldCalls(void) {
    WorldRenderCalls c = {};
    c.skyColourSetSelect = sky_ColourSetSelect;
    c.skyRampsBuild = sky_RampsBuild;
    c.skyTextureLoad = sky_TextureLoad;
    c.glareColourSet = GlareColourSet;
    c.particleFieldSetup = render_ParticleFieldSetup;
    c.basePaletteSet = BasePaletteSet;
    return c;
}
