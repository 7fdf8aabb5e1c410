// Whole flight frames (app_FlightFrame) of a fixed scene: the sample terrain
// from a fixed camera low over the airfield in the HUD view, the sky with
// its cloud deck, at 640 x 480 on the headless display: in software in 8 and
// 16 bits (goal: at least 300 frames a second on one core), and on the
// card, 16 bits, each frame shown (swap): the card library through OpenGL
// (KRX_HW3D_SOFTGL=1, so that it draws through a software OpenGL too) and
// the software card library (goal: at most 1.5 times the software
// renderer's 16-bit frame); and the software sky alone. Since the software
// sky steps along its block rows rather than dividing for every block, the
// software frame costs about half the software card's (0.58 to 0.99 ms
// against 1.36 to 2.10 ms in alternated runs on one core under load 8 to
// 15, the sky 0.17 to 0.19 ms; the frame was 1.05 to 1.55 ms before).
//
// Measured on a machine shared with other builds (one core; see
// docs/testing.md, "The software card's cost"): the software renderer in 16
// bits 0.78 to 0.97 ms of CPU a frame (13.4 M instructions), the software
// card 1.65 to 1.75 ms (18.7 M instructions with its swap; 1.75 to 2.2 ms
// and 20.4 M where the processor lacks AVX2), from 2.2 to 2.6 ms and 26.6 M
// before each cloud deck cell was drawn in one pass and the terrain had rows
// of its own (and from 4.6 ms and 55 M before its rows had a loop for each
// kind of triangle and its clouds and textured runs lane loops). On a quiet
// core, the least of fifteen runs: the software renderer 0.683 ms, the
// software card 1.44 ms with a row of deck cells drawn together and cells
// whose alpha lies on one plane sharing it, from 1.58 ms with each cell
// drawn alone. Alternated on one core: the software card 0.98 to 1.02 ms
// once its rows' and segments' set-up was worked out ahead of their pixels
// (1.41 ms before, 1.29 ms with eight lanes), the software renderer 0.69
// to 0.73 ms: 1.39 to 1.48 times. The card's frame draws about 590,000
// pixels (the Gouraud sky over the whole screen, the deck's plain colour
// and the terrain over it, and the blended cloud deck: 155,000 pixels in
// about 2,400 rows of its cells, 92 cells of strips that each lie in one
// plane; 16,600 rows of 349 cells before, when the software card's frame
// cost 1.23 ms against 0.89 ms now, alternated on one core). Through OpenGL on
// Mesa's llvmpipe held to one core, 11.9 ms of wall time a frame, from 18.8
// ms when the deck's plain colour took 2,560 triangles and each lock read
// back the whole frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "display/hw3d.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pal_hicolor.h"
#include "display/rast.h"
#include "display/vid.h"
#include "platform/dynlib.h"
#include "platform/harness.h"
#include "platform/window.h"
#include "render/render.h"
#include "render/sky.h"
#include "render/view.h"
#include "base/settings.h"
#include "sim/obj.h"
#include "terrain_write.h"
#include "world/level.h"
#include "world/terrain.h"
#include "shell/flight_frame.h"
#include "shell/frame_hooks.h"
#include "shell/simcalls.h"
#include "world/world_state.h"

namespace {

struct Scene {
    MkTerrain terrain;
    MkTerrainLevel level;
    std::vector<uint8_t> shades = std::vector<uint8_t>(32 * 256);
    std::vector<uint8_t> deck = std::vector<uint8_t>(256 * 256);
    bool ok = false;
    Scene() {
        setenv("KRX_PLATFORM", "headless", 1);
        unsetenv("KRX_SCRIPT");
        unsetenv("KRX_MAXTICKS");
        unsetenv("KRX_FRAMEDUMP");
        plat_HarnessReset();
        if (plat_Init() != 0) return;
        // The player's view and the flight model's calls, as start-up hands
        // them down.
        app_SimCallsSet();
        app_FrameHooksRegister();
        mkdata_TerrainMake(&terrain);
        mkdata_TerrainInstall(terrain, &level);
        for (size_t i = 0; i < shades.size(); i++) shades[i] = (uint8_t)i;
        world_Flight.level.level_ShadeTable = shades.data();
        settings_Process.app_Settings.TEXTURE_DISTANCE = 26;
        for (int32_t z = 0; z < 256; z++)
            for (int32_t x = 0; x < 256; x++)
                deck[(size_t)z * 256 + x] = (uint8_t)(127 + 127 * std::sin(x * 0.049) * std::cos(z * 0.074));
        const uint8_t pairs[5][2][3] = {{{70, 110, 220}, {150, 180, 235}}, {{150, 180, 235}, {170, 190, 235}},
                                        {{170, 190, 235}, {190, 200, 240}}, {{40, 80, 200}, {110, 150, 230}},
                                        {{230, 230, 235}, {250, 250, 250}}};
        memcpy(sky_ClientLevel.sky_Pairs, pairs, sizeof pairs);
        ok = true;
    }
};

Scene& TheScene() {
    static Scene s;
    return s;
}

// The fixed camera and the viewed aircraft for the scene's frames.
void PlaceCamera(ObjectRecord* plane) {
    plane->state = 1;
    plane->position = FixWorldPos{(uint32_t)MK_RUNWAY_CELL_X0 << 23, 0x1000000, (uint32_t)MK_RUNWAY_CELL_Z << 23};
    plane->angles = FixAngles{0x700000, 0, 0};
    view_Process.ViewedObject = plane;
    const ViewModeRecord& hud = view_Process.view_ModeTable[VIEW_MODE_HUD];
    view_Process.ViewFlags = hud.subViews ? hud.subViews[0].options : 0;
    view_State.position = plane->position;
    view_State.angles = FixAngles{plane->angles.heading, 0x80000, 0x100000};
    fix_SinCosAngles(-view_State.angles.heading, -view_State.angles.pitch, -view_State.angles.roll,
                     &view_State.viewMatrix);
    sky_ClientLevel.sky_CloudHeight = 0x8000000;
}

void ForgetCamera(void) {
    view_Process.ViewedObject = nullptr;
    view_Process.ViewFlags = 0;
    sky_ClientLevel.sky_Texture = nullptr;
    pal_Process.pal_DrawTables = PalDrawTables{};
}

void BM_SoftwareFrame(benchmark::State& state) {
    Scene& s = TheScene();
    const int32_t bytes = (int32_t)state.range(0);
    if (!s.ok || otw_OpenDisplay(640, 480, bytes, 0, 0) != 0) {
        state.SkipWithError("no headless display");
        return;
    }
    poly_SetPixelMode(bytes == 1 ? POLY_MODE_8 : POLY_MODE_16);
    std::vector<uint32_t> pal16(256);
    std::vector<uint16_t> shade16(64 * 256);
    if (bytes == 1) {
        uint8_t grey[768];
        for (int32_t i = 0; i < 256; i++) grey[i * 3] = grey[i * 3 + 1] = grey[i * 3 + 2] = (uint8_t)i;
        vid_SetPalette(grey);
    } else {
        pal_BuildHighColourTables();
        for (uint32_t i = 0; i < 256; i++) pal16[i] = 0x8000u | i;
        for (size_t i = 0; i < shade16.size(); i++) shade16[i] = (uint16_t)(0x8000u | (i & 0xFF));
        pal_Process.pal_DrawTables.master = pal16.data();
        pal_Process.pal_DrawTables.shade16 = shade16.data();
    }
    sky_RampsBuild();
    sky_ClientLevel.sky_Texture = s.deck.data();
    ObjectRecord plane{};
    PlaceCamera(&plane);
    for (auto _ : state) app_FlightFrame({});
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    ForgetCamera();
    otw_CloseDisplay();
}
BENCHMARK(BM_SoftwareFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The software sky alone (its part of the 16-bit frame above), drawn into
// the locked frame of the same scene.
void BM_SoftwareSky(benchmark::State& state) {
    Scene& s = TheScene();
    if (!s.ok || otw_OpenDisplay(640, 480, 2, 0, 0) != 0) {
        state.SkipWithError("no headless display");
        return;
    }
    poly_SetPixelMode(POLY_MODE_16);
    pal_BuildHighColourTables();
    sky_RampsBuild();
    sky_ClientLevel.sky_Texture = s.deck.data();
    ObjectRecord plane{};
    PlaceCamera(&plane);
    app_FlightFrame({});  // the view's window and scale as the frame sets them
    if (!otw_LockSurface()) {
        ForgetCamera();
        otw_CloseDisplay();
        state.SkipWithError("the frame would not lock");
        return;
    }
    for (auto _ : state) sky_SoftDraw();
    otw_UnlockSurface();
    ForgetCamera();
    otw_CloseDisplay();
}
BENCHMARK(BM_SoftwareSky)->Unit(benchmark::kMillisecond);

// Arg 0: the card library (OpenGL where it can, a software one too), 1:
// the software card's.
void BM_CardFrame(benchmark::State& state) {
    Scene& s = TheScene();
    const char* library = state.range(0) == 0 ? "hw_pexl.dll" : "hw_soft.dll";
    setenv("KRX_HW3D_SOFTGL", "1", 1);
    plat_LibrarySetDir(KRX_BIN_DIR);
    if (!s.ok || hw3d_Load(reinterpret_cast<uintptr_t>(&hw3d_Host), 0, library) != 0) {
        plat_LibrarySetDir(nullptr);
        state.SkipWithError("no card library");
        return;
    }
    if (otw_OpenDisplay(640, 480, 2, 0, 1) != 0 || !hw3d_Process.hw3d_Active) {
        hw3d_Unload();
        plat_LibrarySetDir(nullptr);
        state.SkipWithError("the card refused the mode");
        return;
    }
    state.SetLabel(reinterpret_cast<const char*>(hw3d_Process.hw3d_Descriptor.control(HW3D_CTL_DESCRIPTION)));
    uint8_t palette[768];
    for (int32_t i = 0; i < 256; i++)
        palette[i * 3] = (uint8_t)i, palette[i * 3 + 1] = (uint8_t)(255 - i), palette[i * 3 + 2] = (uint8_t)(i / 2);
    hw3d_SetStatePalette(palette);
    poly_SetPixelMode(POLY_MODE_16);
    sky_RampsBuild();
    sky_ClientLevel.sky_Texture = s.deck.data();
    ObjectRecord plane{};
    PlaceCamera(&plane);
    for (auto _ : state) {
        app_FlightFrame({});
        hw3d_Process.hw3d_Descriptor.swap();
    }
    state.counters["fps"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    ForgetCamera();
    otw_CloseDisplay();
    hw3d_Unload();
    plat_LibrarySetDir(nullptr);
    unsetenv("KRX_HW3D_SOFTGL");
}
// Wall time: the OpenGL path draws on threads of its own.
BENCHMARK(BM_CardFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
