// The loadout screen's aircraft preview: its own surface over the screen
// with the preview rectangle as clip, the palette and shading it is drawn
// with, and the draw of the aircraft model with its stores through the
// orbit camera and the object renderer. The view selects the surface for
// the orbit camera, so the surface lives here apart from the screen.
#include <cstring>
#include <vector>

#include "display/dsurf.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/project.h"
#include "display/rast.h"
#include "menu/loadout.h"
#include "menu/menu_state.h"
#include "render/object.h"
#include "render/render.h"
#include "render/view.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/sim_state.h"
#include "world/pak.h"

namespace {

constexpr int32_t kLeft = 16, kTop = 17, kWidth = 609, kHeight = 223;
// The preview lights its model with a wider range than the flight does:
// ambient 35 against a maximum of 68. The brightest lit row of the light
// tables is level 15 (byte 0x78); the rows above it blend into the fog
// colour, so the range is kept and its top put there.
constexpr int32_t kMaximum = 0x78, kAmbient = kMaximum * 35 / 68;
// The model is scaled so that its radius fills a quarter of the camera's
// starting distance, whatever size it was built at.
constexpr int64_t kFitRadius = 589824 / 4;
// Where the model stands while it is drawn: the middle of the world.
constexpr uint32_t kPlace = 0x40000000u;

// The renderer's words the preview changes for its draw, put back after it.
struct ViewWords {
    ViewState state;
    int32_t yaw, pitch, roll, distance, placed, nearPlane, nearDistance;
    _DRAW_SURFACE surface;
    const uint8_t* shadeTables[2];
    const uint8_t* spanShade;
    int32_t spanRows;
};

void ViewSave(ViewWords* w) {
    w->state = view_State;
    w->yaw = view_Process.view_LookYaw;
    w->pitch = view_Process.view_LookPitch;
    w->roll = view_Process.view_Words.lookRoll;
    w->distance = view_Process.view_CameraDistance;
    w->placed = view_Process.view_Words.cameraPlaced;
    w->nearPlane = view_Process.view_NearPlane;
    w->nearDistance = ViewNearDistance;
    w->surface = dsurf_Process.draw_CurrentSurface;
    w->shadeTables[0] = frame_Process.render_ShadeTables[0];
    w->shadeTables[1] = frame_Process.render_ShadeTables[1];
    w->spanShade = rast_Process.poly_SpanState.shadeTable;
    w->spanRows = rast_Process.poly_SpanState.shadeRows;
}

void ViewRestore(const ViewWords& w) {
    view_State = w.state;
    view_Process.view_LookYaw = w.yaw;
    view_Process.view_LookPitch = w.pitch;
    view_Process.view_Words.lookRoll = w.roll;
    view_Process.view_CameraDistance = w.distance;
    view_Process.view_Words.cameraPlaced = w.placed;
    view_Process.view_NearPlane = w.nearPlane;
    ViewNearDistance = w.nearDistance;
    draw_SelectSurface(&w.surface);
    frame_Process.render_ShadeTables[0] = w.shadeTables[0];
    frame_Process.render_ShadeTables[1] = w.shadeTables[1];
    rast_Process.poly_SpanState.shadeTable = w.spanShade;
    rast_Process.poly_SpanState.shadeRows = w.spanRows;
}

// The preview rectangle over the current screen buffer; the projection
// centre is the rectangle's middle.
void SurfaceSetUp(void) {
    const _DRAW_SURFACE& screen = otw_Process.otw_State.screen;
    _DRAW_SURFACE& s = menu_Process.mnu_preview.mnu_PreviewSurface;
    draw_InitSurfaceDesc(&s, screen.base, 640, 480, 2);
    if (screen.base && screen.width == 640 && screen.height == 480 && screen.bytesPerPixel == 2)
        s.bytesPerRow = screen.bytesPerRow;
    else
        s.base = nullptr;  // not the menu's screen: nothing to draw on
    draw_SetSurfaceClip(&s, kLeft, kTop, kLeft + kWidth, kTop + kHeight);
    draw_CentreSurface(&s);
    s.centreXF += kLeft * 128;
    s.centreYF += kTop * 128;
}

// The renderer's scale word (twice the matrix scale) that fits the model.
int32_t FitScale(const _PAK_HEADER* model) {
    int64_t r = model->radius > 0 ? model->radius : 0x10000;
    int64_t s = 0x8000 * kFitRadius / r;
    if (s < 0x800) s = 0x800;
    if (s > 0x400000) s = 0x400000;
    return (int32_t)(s * 2);
}

// Each store hung on a station takes the place of the station's part of the
// aircraft model for one draw, so the renderer hangs it on the station's
// pivot and sorts its faces with the aircraft's; a mount without a model
// hides the part. The station parts follow the body: part n of the model's
// levels is the station of number n + 67.
struct PartSwap {
    PakSubObject* part;
    PakGeometry* geometry;
    uint8_t flags;
};

void StoresHang(_PAK_HEADER* model, std::vector<PartSwap>* swaps) {
    if (!sim_ClientLevel.ord.ord_Manager) return;
    for (_ORDNANCE_MOUNT* m = sim_ClientLevel.ord.ord_Manager->mounts.head; m; m = m->next) {
        if (m->attachedPart < 0) continue;
        const _PAK_HEADER* store = ord_StationContent(m->attachedPart);
        PakGeometry* mesh = store ? pak_ModelGeometryGet(store, 0) : nullptr;
        for (int32_t level = 0; level < model->modelCount; level++) {
            PakSubObject* part = pak_SubObjectGet(model, level, m->attachedPart - 67);
            if (!part) continue;
            swaps->push_back({part, part->geometry, part->flags});
            if (mesh)
                part->geometry = mesh;
            else
                part->flags |= RENDER_PART_HIDDEN;
        }
    }
}

void StoresUnhang(std::vector<PartSwap>* swaps) {
    for (auto it = swaps->rbegin(); it != swaps->rend(); ++it) {
        it->part->geometry = it->geometry;
        it->part->flags = it->flags;
    }
    swaps->clear();
}

}  // namespace

void mnu_LoadoutPreviewSetUp(void) {
    pal_Process.pal_LightColour = {255, 255, 255};
    pal_RebuildAllPalrefs(128, 128, 128, 128, 128);
    if (menu_Process.mnu_preview.mnu_PreviewPalette) pal_SelectPalref(menu_Process.mnu_preview.mnu_PreviewPalette, 1);
    pal_SelectMatcher(PAL_MATCH_UNFLAGGED);
    menu_Process.mnu_preview.shadeTable = pal_CreateShadeTable();
    SurfaceSetUp();
    if (!menu_Process.mnu_preview.saved.stored) {
        menu_Process.mnu_preview.saved = {render_Object.ambient, render_Object.maximum, 1};
    }
    render_Object.ambient = kAmbient;
    render_Object.maximum = kMaximum;
    render_LightDirectionSetC(33 << 16, 226 << 16, 170 << 16);
}

void mnu_LoadoutPreviewRestore(void) {
    if (menu_Process.mnu_preview.saved.stored) {
        render_Object.ambient = menu_Process.mnu_preview.saved.ambient;
        render_Object.maximum = menu_Process.mnu_preview.saved.maximum;
        menu_Process.mnu_preview.saved.stored = 0;
    }
    // The shade table and the palette go with the loadout's heap.
    menu_Process.mnu_preview.shadeTable = nullptr;
    menu_Process.mnu_preview.mnu_PreviewPalette = nullptr;
}

int32_t mnu_LoadoutPreviewDraw(_PAK_HEADER* model, int32_t yaw, int32_t pitch, int32_t distance) {
    SurfaceSetUp();
    if (!model || !menu_Process.mnu_preview.mnu_PreviewSurface.base) return 0;
    ViewWords saved;
    ViewSave(&saved);
    // The rectangle is drawn anew: clear it first.
    draw_SelectSurface(&menu_Process.mnu_preview.mnu_PreviewSurface);
    for (int32_t y = kTop; y < kTop + kHeight; y++)
        memset(menu_Process.mnu_preview.mnu_PreviewSurface.base + (size_t)y * (size_t)menu_Process.mnu_preview.mnu_PreviewSurface.bytesPerRow + (size_t)kLeft * 2, 0,
               (size_t)kWidth * 2);
    poly_SetPixelMode(POLY_MODE_16);
    if (menu_Process.mnu_preview.shadeTable) {
        frame_Process.render_ShadeTables[0] = frame_Process.render_ShadeTables[1] = menu_Process.mnu_preview.shadeTable;
        rast_Process.poly_SpanState.shadeTable = menu_Process.mnu_preview.shadeTable;
        rast_Process.poly_SpanState.shadeRows = PAL_SHADE_ROWS;
    }
    _PAK_HEADER* aircraftModel = sim_ClientLevel.ord.ord_AircraftModel;
    sim_ClientLevel.ord.ord_AircraftModel = model;
    sim_ClientLevel.ord.ord_PreviewEnabled = 1;
    ord_PreviewAttach();

    ObjectRecord aircraft{};
    aircraft.model = model;
    aircraft.position = {kPlace, kPlace, kPlace};
    aircraft.drawFlags = RENDER_DRAW_NO_CULL | RENDER_DRAW_SCALED;
    aircraft.scale = FitScale(model);
    view_Process.view_LookYaw = yaw;
    view_Process.view_LookPitch = pitch;
    view_Process.view_Words.lookRoll = 0;
    view_Process.view_CameraDistance = distance;
    view_Process.view_Words.cameraPlaced = 0;
    view_Process.view_NearPlane = ViewNearDistance = 0x1000;
    view_OrbitCameraSetC(&aircraft, &menu_Process.mnu_preview.mnu_PreviewSurface);
    const FixAngles& a = view_State.angles;
    fix_SinCosAngles((int32_t)(0u - (uint32_t)a.heading), (int32_t)(0u - (uint32_t)a.pitch),
                     (int32_t)(0u - (uint32_t)a.roll), &view_State.viewMatrix);
    render_ObjectToViewSpaceC(&aircraft);
    std::vector<PartSwap> swaps;
    StoresHang(model, &swaps);
    int32_t drawn = render_ObjectDrawC(&aircraft);
    StoresUnhang(&swaps);

    ord_PreviewDetach();
    sim_ClientLevel.ord.ord_PreviewEnabled = 0;
    sim_ClientLevel.ord.ord_AircraftModel = aircraftModel;
    ViewRestore(saved);
    return drawn;
}
