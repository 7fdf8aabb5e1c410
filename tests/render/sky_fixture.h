// The sky's per-frame state cleared between sky tests.
#pragma once
#include "render/render.h"
#include "render/sky.h"

inline void test_SkyFrameStateClear(void) {
    sky_ClientLevel.sky_View = SkyView{};
    sky_ClientLevel.sky_InsideCloud = 0;
    frame_Flight.render_AboveCloudDeck = 0;
    frame_Flight.render_CloudHazeOffset = 0;
    frame_Flight.render_PaletteRequest = 0;
    sky_ClientLevel.sky_GlareLevel = 0;
}
