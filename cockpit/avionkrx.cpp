// The cockpit's avionics art: the gauge images and masks, the panel file,
// the background buffers that restore a panel before its gauges are
// redrawn, the gauges themselves, the green colour tables, the glass
// reflection, the sensor image and the HUD glass, the radar sweep picture
// and the stores summary of the status page.
#include "cockpit/avionkrx.h"
#include "render/frame_hooks.h"
#include "render/greentable.h"
#include "render/terrain_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file.h"
#include "base/mem.h"
#include "base/units.h"
#include "cockpit/avion.h"
#include "cockpit/avion_cue.h"
#include "cockpit/avion_gauge.h"
#include "cockpit/avion_panel.h"
#include "cockpit/hud.h"
#include "cockpit/mfd.h"
#include "cockpit/vcp.h"
#include "cockpit/vcursor.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "display/rast.h"
#include "display/vid.h"
#include "net/client.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "render/draw3d.h"
#include "render/view.h"
#include "base/fatal.h"
#include "sim/flight_jet.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/level.h"
#include "world/pak.h"
#include "world/reloc.h"
#include "world/terrain.h"
#include "base/life.h"
#include "world/world_state.h"

// The per-flight avionics record: the scratch and radar buffers, the public background pointers,
// the glass model and the radar sweep state. Release frees the buffers its pointers hold and then
// resets the whole record to its defaults, so every pointer in it starts the next load as null.
AvionkrxFlight avionkrx_Flight;
LIFE_RECORD(LIFE_FLIGHT, avionkrx_Flight)
AvionkrxProcess avionkrx_Process;
LIFE_PROCESS_RECORD(avionkrx_Process)

namespace {

// The first argument given to app_FatalErrorBox when a mask, the panel file or the radar buffer
// cannot be had during the asset load.
const char kLoader[] = "avionkrx_LoadAvionicAssets";

// Images the gauges copy from, found in the texture table once registered.
enum : int32_t {
    // The order here indexes both kImageNames and g_images, and IMAGES is their count. A new image
    // needs its name in the same position of the table below.
    IMG_ALT_NUMB, IMG_INHGNUMB, IMG_HSI_DISK, IMG_HOR_BALL, IMG_AOA_A, IMG_AOA_B, IMG_AOA_C, IMG_AOA_STRP,
    IMG_VVI_STRP, IMG_BHORBALL, IMG_FFIANUMB, IMG_FFI_NUMB, IMG_CPSSTRP, IMG_KRXGEAR, IMG_REFL, IMAGES
};
// ImagesRegister registers each name as a material in this order and records its texture under the
// matching index.
const char* const kImageNames[IMAGES] = {"ALT_NUMB.PCX", "INHGNUMB.PCX", "HSI_DISK.PCX", "HOR_BALL.PCX",
                                         "AOA_A.PCX",    "AOA_B.PCX",    "AOA_C.PCX",    "AOA_STRP.PCX",
                                         "VVI_STRP.PCX", "BHORBALL.PCX", "FFIANUMB.PCX", "FFI_NUMB.PCX",
                                         "CPSSTRP.PCX",  "KRXGEAR.PCX",  "KRX_REFL.PCX"};
// Registered with the full-size and textured flags.
constexpr uint16_t kImageFlags = 1032;

// The pixels point into the texture table's entry, and this record does not own them: Release only
// clears it.
struct Image {
    const uint8_t* pixels;  // null: not found, the gauge is skipped
    int32_t width, height;
    // The defaulted comparison lets the flight-local record that holds these images be compared
    // member by member.
    bool operator==(const Image&) const = default;
};

// Indexes of g_masks, in the same order as the rows of kMasks.
enum : int32_t {
    MASK_ALT, MASK_HSI, MASK_HOR, MASK_AOA, MASK_VVI, MASK_TWS, MASK_BHOR, MASK_FFIA, MASK_FFI, MASK_CPSS, MASKS
};
// The gauge window's size: Drums takes its height as the drum window's height, Ball renders
// exactly width by height pixels, and MasksLoad rejects any file smaller than it.
struct MaskRow {
    const char* name;
    int32_t width, height;
};
// Every row here must load: MasksLoad treats a missing or undersized file as fatal.
const MaskRow kMasks[MASKS] = {{"ALT_MASK.PCX", 12, 16},  {"HSI_MASK.PCX", 84, 83},   {"HOR_MASK.PCX", 76, 75},
                               {"AOA_MASK.PCX", 24, 70},  {"VVI_MASK.PCX", 24, 70},   {"TWS_MASK.PCX", 128, 128},
                               {"BHORMASK.PCX", 100, 99}, {"FFIAMASK.PCX", 8, 12},    {"FFI_MASK.PCX", 8, 24},
                               {"CPSSMASK.PCX", 32, 11}};
// Filled by MasksLoad from pcx_Load and released with mem_Free in MasksFree. The row width is the
// width of the loaded file, which may exceed the gauge window.
struct Mask {
    uint8_t* pixels;  // 5-bit levels
    int32_t rowWidth;
    bool operator==(const Mask&) const = default;
};

// Holds the cockpit model's name for the whole process, apart from the flight record that Release
// resets.
struct AvionkrxProcessLocal {
    // Written with "%.15s", so it always fits with its terminator. Release hands a non-empty name
    // to pak_Release and then empties it.
    char g_cockpitName[16]{};
};
// The process-lifetime instance. The reference below gives its one member a plain name.
AvionkrxProcessLocal g_process;
constexpr char (&g_cockpitName)[16] = g_process.g_cockpitName;

// --- background buffers -----------------------------------------------------

struct BackgroundRow {
    // Only used as the detail text when the copy's allocation fails.
    const char* name;
    // A cockpit view number, counted from 1: BackgroundsBuild reads vcp_Views at view minus one,
    // and the restore matches it against the current cockpit panel.
    int32_t view;
    // Size of the copy allocated. A smaller texture leaves the tail zeroed by calloc.
    int32_t bytes;
    int32_t restore;  // bytes copied back; 0 the whole buffer
};
// The restore uses the first row whose view matches the current panel. A view with no row here is
// left untouched when it is restored.
const BackgroundRow kBackgrounds[] = {
    {"centerConsoleHorzBackgroundBuffer", 4, 16384, 0},   {"centerConsoleAltBackgroundBuffer", 15, 16384, 16384},
    {"centerConsoleAOABackgroundBuffer", 16, 8192, 0},    {"centerConsoleVVIBackgroundBuffer", 17, 8192, 0},
    {"centerConsoleMachBackgroundBuffer", 14, 16384, 16384}, {"upperRightConsoleBackgroundBuffer", 2, 32768, 0},
    {"rightGaugesBackgroundBuffer1", 7, 1024, 0},         {"rightGaugesBackgroundBuffer2", 10, 4096, 0},
    {"rightGaugesBackgroundBuffer3", 11, 16384, 0},       {"rightGaugesBackgroundBuffer4", 12, 16384, 0},
    {"crotchoBackgroundBuffer", 6, 16384, 0},             {"mfdLeftBackgroundBuffer", 3, 65536, 0},
    {"mfdRightBackgroundBuffer", 5, 65536, 0},                {"indexerBackgroundBuffer", 18, 2048, 0},
    {"stickBackgroundBuffer", 19, 16384, 16384},          {"twsBackgroundBuffer", 20, 16384, 16384},
    {"gearBackgroundBuffer", 24, 16384, 0},
};
// The number of rows. The owned arrays and the public background pointers are indexed by row.
constexpr int32_t kBackgroundCount = (int32_t)(sizeof kBackgrounds / sizeof kBackgrounds[0]);
// avionkrx_Backgrounds must have a slot for every row, or BackgroundsBuild and BackgroundsFree
// would write past it.
static_assert(kBackgroundCount <= AVIONKRX_BACKGROUNDS);
// All per-flight local state sits in one struct, so Release can reset it in one assignment. The
// references after the instance alias its members.
struct AvionkrxFlightLocal {
    Image g_images[IMAGES]{};
    Mask g_masks[MASKS]{};
    AvionPanelSet g_panels{};
    char g_glassName[16]{};
    // The buffers, as allocated.
    uint8_t* g_owned[kBackgroundCount]{};
    // The bytes of real image each copy holds, which is at most the row's size. The restore never
    // copies more than this.
    int32_t g_ownedBytes[kBackgroundCount]{};
    // The restore builds the buffers on its first call after a load or a release, not at load
    // time.
    bool g_backgroundsBuilt = false;
    bool operator==(const AvionkrxFlightLocal&) const = default;
};
// The per-flight instance that Release resets with g_flight = {}.
AvionkrxFlightLocal g_flight;
constexpr Image (&g_images)[IMAGES] = g_flight.g_images;
constexpr Mask (&g_masks)[MASKS] = g_flight.g_masks;
constexpr AvionPanelSet& g_panels = g_flight.g_panels;
constexpr char (&g_glassName)[16] = g_flight.g_glassName;
constexpr uint8_t* (&g_owned)[kBackgroundCount] = g_flight.g_owned;
constexpr int32_t (&g_ownedBytes)[kBackgroundCount] = g_flight.g_ownedBytes;
constexpr bool& g_backgroundsBuilt = g_flight.g_backgroundsBuilt;

// Frees each copy and also clears the public pointer, so avionkrx_Backgrounds never keeps a freed
// address. Clearing the flag makes the next restore build the buffers again.
void BackgroundsFree(void) {
    for (int32_t i = 0; i < kBackgroundCount; i++) {
        free(g_owned[i]);
        g_owned[i] = nullptr;
        g_ownedBytes[i] = 0;
        avionkrx_Flight.avionkrx_Backgrounds[i] = nullptr;
    }
    g_backgroundsBuilt = false;
}

// Copies each view's day or night panel image, chosen by vcp_NightByte, into a buffer of the row's
// size. A row whose image is not found keeps a null slot, and its view is then never restored.
void BackgroundsBuild(void) {
    for (int32_t i = 0; i < kBackgroundCount; i++) {
        const BackgroundRow& row = kBackgrounds[i];
        const VcpView& v = vcp_Views[row.view - 1];
        const uint8_t* image = pak_TextureFind(vcp_Flight.vcp_NightByte ? v.nightImage : v.dayImage);
        if (!image) continue;
        // The size is read from the texture the find just located. A 128 by 64 image gives 8192,
        // so a 16384-byte row copies 8192 bytes and keeps the rest zero.
        const int32_t have = world_Process.pak.pak_TextureWidth * world_Process.pak.pak_TextureHeight;
        uint8_t* copy = static_cast<uint8_t*>(calloc(1, (size_t)row.bytes));
        if (!copy) app_FatalErrorBox("avionkrx_RestoreLoresBackgrounds", row.name);
        memcpy(copy, image, (size_t)std::min(have, row.bytes));
        g_owned[i] = avionkrx_Flight.avionkrx_Backgrounds[i] = copy;
        g_ownedBytes[i] = std::min(have, row.bytes);
    }
    // Set even when some rows were skipped, so missing images are not looked up again until
    // BackgroundsFree runs.
    g_backgroundsBuilt = true;
}

// --- the current sample of the aircraft -----------------------------------

struct Aircraft {
    AvionGaugeSample s;
    float aoa;
    int32_t limit;
    float mach;
    float fuelFlow;       // the drums' f
    float feet;
    bool gearMoving;
    const ObjectRecord* object;
};

// Keeps the low 25 bits: bits 16 to 24 give whole units from 0 to 511 and the low 16 bits a
// fraction, so 512 units make a turn. For example, 0x01000000 gives 256, half a turn, and
// 0x02000000 wraps to 0.
float AngleUnits(uint32_t angle) { return (float)((angle & 0x1FFFFFF) >> 16) + (float)(angle & 0xFFFF) / 65536.0f; }

// Builds a fresh sample on every call, with no caching. Without a player object, the attitude and
// the height stay zero. Without a current plane, the needles and tapes stay zero and the indexer
// category falls back to 2.
Aircraft Sample(void) {
    Aircraft a{};
    const ObjectRecord* o = net_Process.client.Client_PlayerObject;
    a.object = o;
    if (o) {
        a.s.heading = AngleUnits((uint32_t)o->angles.heading);
        a.s.pitch = AngleUnits((uint32_t)o->angles.pitch);
        a.s.roll = AngleUnits((uint32_t)o->angles.roll);
        // The height is cast to signed before dividing, so the division truncates toward zero and
        // heights below zero stay negative.
        a.feet = (float)((int32_t)o->position.y / 4096);
    }
    if (sim_Flight.plane.plane_Current) {
        _PLANE_JET* jet = jet_Record(sim_Flight.plane.plane_Current);
        const JetState& st = jet->state;
        a.s.airspeed = st.knots;
        a.mach = a.s.mach = st.mach;
        // The angle of attack in twentieths of a radian-free scale: 1 = 20 degrees.
        a.aoa = st.relPitch / 20.0f;
        // Zero unless the jet is stalled. A stall with positive relative pitch gives -1, and any
        // other stall gives 1. The AoA tape and the indexer category both take this value.
        a.limit = st.stall ? (st.relPitch > 0.0f ? -1 : 1) : 0;
        a.s.aoa = avion_AoaTape(a.aoa, a.limit);
        a.s.category = avion_AoaCategory(a.aoa, a.limit);
        a.s.vvi = avion_VviTape(sim_Flight.plane.plane_Current->velocity.y);
        a.fuelFlow = (st.engine.dryCopy * jet->params.fuelDry + st.engine.afterburnerCopy * jet->params.fuelAfterburner) *
                     316800.0f;
        // NaN, infinite and negative results become zero, so the drums never receive an unusable
        // value.
        if (!std::isfinite(a.fuelFlow) || a.fuelFlow < 0.0f) a.fuelFlow = 0.0f;
        a.s.fuelFlow = a.fuelFlow;
        a.s.nozzle = avion_NozzleNeedle(st.engine.afterburner);
        a.s.rpm = avion_RpmNeedle(st.engine.rpm);
        a.s.temperature = avion_TemperatureNeedle(st.engine.temperature);
        // The gear counts as moving while its command and actual state differ. gearBits carries
        // moving in bit 0 and the down flag in bit 1, and Gear reads bit 1.
        a.gearMoving = st.gear.command != st.gear.actual;
        a.s.gearBits = (a.gearMoving ? 1 : 0) | ((sim_Flight.plane.plane_Current->flags & JET_GEAR_DOWN) ? 2 : 0);
    } else {
        a.s.category = 2;
    }
    a.s.altitude = a.feet;
    // The fuel needle reads zero when there is no ordnance manager.
    a.s.fuel = avion_FuelNeedle(sim_ClientLevel.ord.ord_Manager ? sim_ClientLevel.ord.ord_Manager->fuelWithInternal : 0.0f);
    return a;
}

// --- drawing primitives into the current panel ----------------------------

bool PanelReady(void) { return vcp_Flight.vcp_PanelTarget && vcp_Process.vcp_CurrentPixels && dsurf_Process.draw_CurrentSurface.base; }

// The destination is always the current panel's pixels, with the surface width as its row stride.
// The source is taken as 8-bit.
void BlitSetup(const uint8_t* source, int32_t rowWidth, int32_t rows) {
    draw_SetBlitSource(const_cast<uint8_t*>(source), rowWidth);
    draw_SetBlitSourceRows(rows);
    draw_SetBlitDest(vcp_Process.vcp_CurrentPixels, dsurf_Process.draw_CurrentSurface.width);
    dsurf_Process.draw_Context.sourceDepth = 8;
}

// A window of an image through a mask (or with colour 0 transparent when
// the mask is null) at (x, y); the source starts at (sx, sy) and is cut to
// the image.
void Window(const Image& im, const Mask* mask, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    // A null image means it was not found at load time, and the gauge is skipped silently.
    if (!im.pixels || !PanelReady()) return;
    // The start is clamped inside the image, and the width and height are then cut to what
    // remains. For example, a 120-row strip with sy at 115 and h at 70 draws only 5 rows.
    sx = std::clamp(sx, 0, std::max(0, im.width - 1));
    sy = std::clamp(sy, 0, std::max(0, im.height - 1));
    w = std::min(w, im.width - sx);
    h = std::min(h, im.height - sy);
    if (w <= 0 || h <= 0) return;
    // The blitter is told how many source rows remain below the start, so it is never given rows
    // past the image's end.
    BlitSetup(im.pixels + (size_t)sy * im.width + sx, im.width, im.height - sy);
    if (mask && mask->pixels) {
        // The mask is read from its top-left corner for the drawn height, whatever row of the
        // image is shown.
        draw_SetBlitShadeMap(mask->pixels, mask->rowWidth);
        draw_SetBlitShadeMapRows(h);
        draw_BlitShadedMasked(x, y, w, h, 0, 0);
    } else {
        draw_BlitTransparent(x, y, w, h, 0, 0);
    }
}

// A vertical strip seen through the window: the value's row at the top.
void Strip(int32_t image, int32_t mask, int32_t x, int32_t y, int32_t w, int32_t h, float value, float scale,
           int32_t offset) {
    // The value's row is rounded and then offset. For example, the AoA strip with a value of 0.5,
    // a scale of 60 and an offset of 93 shows row 123 at the window's top. Window clamps rows
    // beyond the image.
    const int32_t row = (int32_t)std::lround(value * scale) + offset;
    Window(g_images[image], mask >= 0 ? &g_masks[mask] : nullptr, x, y, w, h, 0, row);
}

// Digit drums of one strip image (ten digits and a second zero, pitch rows
// apart), left to right from (x, y).
void Drums(int32_t image, int32_t mask, int32_t x, int32_t y, int32_t w, int32_t pitch, float value, int32_t count) {
    // At most six drums. Each drum is w pixels wide and as tall as its mask row, and a digit d
    // scrolls its strip down by d times pitch rows. Unlike Strip, the mask index here must not be
    // negative, because kMasks is indexed directly.
    float digits[6];
    count = std::min(count, 6);
    avion_DrumDigits(value, count, digits);
    for (int32_t i = 0; i < count; i++)
        Strip(image, mask, x + i * w, y, w, kMasks[mask].height, digits[i], (float)pitch, 0);
}

// Night uses colour 106. By day the panel's white index is used, or 15 when that index is zero.
uint8_t NeedleColour(void) { return vcp_Flight.vcp_NightByte ? 106 : (vcp_Process.vcp_WhiteIndex ? vcp_Process.vcp_WhiteIndex : 15); }

// A needle about (cx, cy) pixels: tip at length, tail behind, width across,
// at angle (1/512 turn, clockwise from up).
void Needle(float cx, float cy, float length, float tail, float width, float angle, uint8_t colour) {
    if (!PanelReady() || !std::isfinite(angle)) return;
    const float r = angle * 6.2831853f / 512.0f;
    const float s = std::sin(r), c = std::cos(r);
    auto at = [&](float along, float across) {
        PolyVertex v{};
        v.x = (int32_t)std::lround((cx + s * along + c * across) * 128.0f);
        v.y = (int32_t)std::lround((cy - c * along + s * across) * 128.0f);
        return v;
    };
    const PolyVertex tip = at(length, 0.0f), left = at(0.0f, -width), right = at(0.0f, width), back = at(-tail, 0.0f);
    auto tri = [&](PolyVertex a, PolyVertex b, PolyVertex d) {
        // The sign of the cross product shows the winding, and swapping two corners gives
        // poly_DrawPolygon the same order whichever way the needle points.
        const int64_t cross = (int64_t)(b.x - a.x) * (d.y - a.y) - (int64_t)(b.y - a.y) * (d.x - a.x);
        if (cross < 0) std::swap(b, d);
        // Cleared before each triangle, so flags left by other drawing do not change the needle.
        rast_Process.poly_SpanState.renderFlags = 0;
        poly_DrawPolygon(&a, &b, &d, vcp_Process.vcp_CurrentPixels, colour);
    };
    tri(tip, left, right);
    if (tail > 0.0f) tri(back, right, left);
}

// The ball or disk turned by roll and scrolled to row, through its mask, at
// (x, y): rendered into the scratch area first.
void Ball(int32_t image, int32_t mask, int32_t x, int32_t y, float roll, float row) {
    const Image& im = g_images[image];
    const Mask& m = g_masks[mask];
    if (!im.pixels || !m.pixels || !avionkrx_Flight.avionicScratchBuffer || !PanelReady() || !std::isfinite(roll) ||
        !std::isfinite(row))
        return;
    const int32_t w = kMasks[mask].width, h = kMasks[mask].height;
    const float r = roll * 6.2831853f / 512.0f, s = std::sin(r), c = std::cos(r);
    const float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f, icx = (im.width - 1) / 2.0f;
    for (int32_t j = 0; j < h; j++)
        for (int32_t i = 0; i < w; i++) {
            const float dx = i - cx, dy = j - cy;
            const int32_t u = (int32_t)std::lround(icx + c * dx + s * dy);
            const int32_t v = (int32_t)std::lround(row - s * dx + c * dy);
            uint8_t px = 0;
            if (u >= 0 && u < im.width) {
                const int32_t vv = ((v % im.height) + im.height) % im.height;
                px = im.pixels[(size_t)vv * im.width + u];
            }
            avionkrx_Flight.avionicScratchBuffer[j * w + i] = px;
        }
    BlitSetup(avionkrx_Flight.avionicScratchBuffer, w, h);
    draw_SetBlitShadeMap(m.pixels, m.rowWidth);
    draw_SetBlitShadeMapRows(h);
    draw_BlitShadedMasked(x, y, w, h, 0, 0);
}

// --- the gauges, by cockpit view ------------------------------------------

void Attitude(int32_t image, int32_t mask, int32_t x, int32_t y, const Aircraft& a) {
    // The horizon row of the ball image lies at its middle; a turn of pitch
    // spans the image's height.
    const Image& im = g_images[image];
    // The pitch is reversed and kept in [0, 512). A level pitch of 0 gives (0 + 256) times height
    // / 512, so the middle row sits at the window's centre.
    const float pitch = std::fmod(512.0f - a.s.pitch, 512.0f);
    Ball(image, mask, x, y, a.s.roll, (pitch + 256.0f) * (float)im.height / 512.0f);
}

void FuelFlowDrums(const Aircraft& a) {
    // Three drums show the flow in hundreds, and the two fixed zeros drawn after them complete the
    // figure.
    Drums(IMG_FFI_NUMB, MASK_FFI, 150, 40, 8, 12, a.fuelFlow / 100.0f, 3);
    // Two fixed zeros below the hundreds.
    for (int32_t i = 0; i < 2; i++) Strip(IMG_FFIANUMB, MASK_FFIA, 174 + 8 * i, 46, 8, 12, 0.0f, 12.0f, 0);
}

// The disk turns against the heading, with its middle row at the centre. The bearing needle and
// the drums are drawn only when there is an object and plane_WaypointPoint returns 0.
void Hsi(const Aircraft& a) {
    Ball(IMG_HSI_DISK, MASK_HSI, 22, 22, -a.s.heading, (float)(g_images[IMG_HSI_DISK].height - 1) / 2.0f);
    const ObjectRecord* o = a.object;
    MathVec3 point;
    if (!o || plane_WaypointPoint(o, &point) != 0) return;
    FixWorldPos to;
    fix_FloatToWorld(&point, &to);
    int32_t bearing = 0;
    avion_BearingC(&o->position, &to, &bearing);
    // Shifting left by 7 and back arithmetically sign-extends the 25-bit difference, giving a half
    // turn either way. For example, 2^23 units past the heading comes to 90 degrees, and negative
    // results are then brought into [0, 360).
    const int32_t relative = (int32_t)(((uint32_t)bearing - (uint32_t)o->angles.heading) << 7) >> 7;
    float degrees = (float)relative * 360.0f / 33554432.0f;
    if (degrees < 0.0f) degrees += 360.0f;
    const float angle = (float)(degrees * 93205.296875 / 65536.0);
    const uint8_t colour = NeedleColour();
    // The pointer, a second piece reaching behind the centre, and a short bar a quarter turn
    // across, all in the same colour.
    Needle(64, 64, 34, 0, 2, angle, colour);
    Needle(64, 64, -10, 34, 2, angle, colour);
    Needle(64, 64, 8, 8, 1, angle + 128.0f, colour);
    // The differences are taken as signed 32-bit values, so they stay correct across the world's
    // wrap-around.
    const double dx = (double)(int32_t)(to.x - o->position.x), dz = (double)(int32_t)(to.z - o->position.z);
    const float range = (float)std::sqrt((dx * dx + dz * dz) * 4.6238753e-8);
    // The range drums are capped at 9999.9, the most that four drums can show.
    Drums(IMG_ALT_NUMB, MASK_ALT, 2, 2, 12, 16, std::min(range * 10.0f, 9999.9f), 4);
    Drums(IMG_ALT_NUMB, MASK_ALT, 90, 2, 12, 16, degrees, 3);
}

void Altimeter(const Aircraft& a) {
    // The drums show hundreds of feet on three drums, with heights below zero shown as zero. The
    // pointer takes the unclamped height.
    const int32_t feet = (int32_t)a.feet;
    Drums(IMG_ALT_NUMB, MASK_ALT, 46, 30, 12, 16, std::max(0, feet) / 100.0f, 3);
    Needle(64, 64, 44, 8, 2, avion_AltimeterPointer(feet), NeedleColour());
    // The pressure drums are drawn only when their strip image was found. They reuse the
    // altimeter's mask.
    if (g_images[IMG_INHGNUMB].pixels)
        Drums(IMG_INHGNUMB, MASK_ALT, 40, 84, 12, 16, avion_PressureSetting(std::max(0, feet)) * 100.0f, 4);
}

void Airspeed(const Aircraft& a) {
    const uint8_t colour = NeedleColour();
    float mach;
    // The Mach pointer is drawn only when avion_MachNeedle reports a position. The airspeed
    // pointer is always drawn.
    if (avion_MachNeedle(a.mach, &mach)) Needle(64, 64, 30, 0, 2, mach, colour);
    Needle(64, 64, 46, 8, 2, avion_AirspeedNeedle(a.s.airspeed), colour);
}

// The image holds two frames stacked vertically: the top one while the gear moves, the bottom one
// when it is down and still. Gear that is up and still draws nothing over the restored background.
void Gear(const Aircraft& a) {
    const Image& im = g_images[IMG_KRXGEAR];
    if (!im.pixels) return;
    const int32_t frame = im.height / 2;
    if (a.gearMoving) Window(im, nullptr, 32, 32, im.width, frame, 0, 0);
    else if (a.s.gearBits & 2) Window(im, nullptr, 32, 32, im.width, frame, 0, frame);
}

void Indexer(const Aircraft& a) {
    // Category 1 selects image A and category 2 selects B. Every other value, including 0, selects
    // C.
    const int32_t image = a.s.category == 1 ? IMG_AOA_A : a.s.category == 2 ? IMG_AOA_B : IMG_AOA_C;
    Window(g_images[image], nullptr, 0, 0, 32, 64, 0, 0);
}

}  // namespace
LIFE_RECORD(LIFE_FLIGHT, g_flight)
LIFE_PROCESS_RECORD(g_process)

void avionkrx_GaugesDraw(int32_t view, int32_t routine) {
    if (!PanelReady()) return;
    const Aircraft a = Sample();
    const uint8_t colour = NeedleColour();
    // Only the first routine logs, so a panel drawn in two passes logs once.
    if (routine == 0) plat_SimLog("panel", "repaint %d", view);
    switch (view) {
    case 2:
        if (routine == 0) Attitude(IMG_BHORBALL, MASK_BHOR, 20, 20, a);
        else FuelFlowDrums(a);
        break;
    case 4: Attitude(IMG_HOR_BALL, MASK_HOR, 26, 26, a); break;
    case 6: Hsi(a); break;
    case 10: Needle(32, 32, 24, 4, 2, a.s.nozzle, colour); break;
    case 11: Needle(64, 64, 46, 8, 2, a.s.rpm, colour); break;
    case 12: Needle(64, 64, 46, 8, 2, a.s.temperature, colour); break;
    case 14: Airspeed(a); break;
    case 15: Altimeter(a); break;
    // Both tapes use a 70-row window, with the value's row offset by 93 rows.
    case 16: Strip(IMG_AOA_STRP, MASK_AOA, 52, 29, 24, 70, a.s.aoa, 60.0f, 93); break;
    case 17: Strip(IMG_VVI_STRP, MASK_VVI, 52, 29, 24, 70, a.s.vvi, 18.0f, 93); break;
    case 18: Indexer(a); break;
    case 19:
        if (routine == 0) {
            const Image& im = g_images[IMG_CPSSTRP];
            // The compass strip scrolls horizontally: its start column is the whole heading in
            // 512ths of a turn.
            Window(im, &g_masks[MASK_CPSS], 48, 4, 32, 11, (int32_t)a.s.heading, 0);
        } else {
            Needle(64, 90, 26, 4, 2, a.s.fuel, colour);
        }
        break;
    // The threat panel's contents come from vcp. avionkrx_ThreatMaskDraw lays the mask over the
    // threat buffer separately.
    case 20: vcp_DrawThreatPanel(); break;
    case 24: Gear(a); break;
    default: break;
    }
}

// Blits the 128 by 128 threat buffer through the TWS mask at the panel's corner. Nothing is drawn
// if the mask did not load.
void avionkrx_ThreatMaskDraw(void) {
    const Mask& m = g_masks[MASK_TWS];
    if (!m.pixels || !PanelReady()) return;
    BlitSetup(mfd_Process.mfd_ThreatBuffer, 128, 128);
    draw_SetBlitShadeMap(m.pixels, m.rowWidth);
    draw_SetBlitShadeMapRows(128);
    draw_BlitShadedMasked(0, 0, 128, 128, 0, 0);
}

// Hands a fresh sample and the current panel number to avion_GaugeChangeDetectSample.
void avionkrx_GaugeChangeDetect(void) { avion_GaugeChangeDetectSample(Sample().s, frame_hooks_Flight.vcp_CockpitPanel); }

// --- restore --------------------------------------------------------------

AvionRect avionkrx_MfdScreen(int32_t rowWidth, int32_t rows) {
    // The bezel is a tenth of the row width. For example, 256 by 256 gives a bezel of 25 and the
    // values 26, 26, 229, 229.
    const int32_t bezel = rowWidth / 10;
    return {bezel + 1, bezel + 1, rowWidth - 2 - bezel, rows - 2 - bezel};
}

void avionkrx_RestoreLoresBackgrounds(void) {
    // The buffers are built lazily on the first restore after a load. This happens even when there
    // is no panel to restore into.
    if (!g_backgroundsBuilt) BackgroundsBuild();
    if (!vcp_Flight.vcp_PanelTarget || !vcp_Process.vcp_CurrentPixels) return;
    const int32_t view = frame_hooks_Flight.vcp_CockpitPanel;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    // The copy and the fill are both capped at the surface's area, so a smaller surface is never
    // overrun.
    const size_t room = (size_t)std::max(0, s.width) * (size_t)std::max(0, s.height);
    // The MFD panels are not copied back but cleared whole to the screen
    // colour: the pages draw on a plain screen.
    if (view == 3 || view == 5) {
        // The colour times 0x01010101 repeats the colour byte four times. The byte count is cut
        // down to a multiple of 32: a room of 65500 bytes fills 65472.
        mem_FillDwords(vcp_Process.vcp_CurrentPixels, AVIONKRX_MFD_SCREEN * 0x01010101u,
                       std::min<size_t>(AVIONKRX_MFD_PANEL_BYTES, room) & ~(size_t)31);
        return;
    }
    for (int32_t i = 0; i < kBackgroundCount; i++) {
        // Rows of other views and rows whose image was not found are skipped. Only the first
        // matching row is copied, and then the restore returns.
        if (kBackgrounds[i].view != view || !g_owned[i]) continue;
        // A restore of 0 copies the whole owned copy. Otherwise it copies the smaller of restore
        // and the owned byte count.
        const int32_t n = kBackgrounds[i].restore ? std::min(kBackgrounds[i].restore, g_ownedBytes[i]) : g_ownedBytes[i];
        memcpy(vcp_Process.vcp_CurrentPixels, g_owned[i], std::min<size_t>((size_t)n, room));
        return;
    }
}

// --- load and release -----------------------------------------------------

void Avion_InitGeneralAvionics(void) {
    // The scratch buffer is allocated only when the pointer is null, so repeated calls keep it.
    // After Release resets the record, the next call allocates it again.
    if (!avionkrx_Flight.avionicScratchBuffer) {
        avionkrx_Flight.avionicScratchBuffer = static_cast<uint8_t*>(malloc(AVION_SCRATCH_BYTES));
        if (!avionkrx_Flight.avionicScratchBuffer) app_FatalErrorBox("Avion_InitGeneralAvionics", "avionicScratchBuffer");
    }
    // This resets the night flag to day. avionkrx_LoadAvionicAssets sets it again after calling
    // this.
    vcp_Flight.vcp_NightByte = 0;
    avion_DisplayStateReset();
}

namespace {

// Every image is cleared first, so one that cannot be found stays null and its gauge is skipped.
// The reflection image is registered only when a glass model was loaded. The size comes from the
// texture table entry whose image pointer matches the new texture.
void ImagesRegister(bool glass) {
    for (int32_t i = 0; i < IMAGES; i++) {
        g_images[i] = Image{};
        if (i == IMG_REFL && !glass) continue;
        PakFace face{};
        snprintf(face.name, sizeof face.name, "%s", kImageNames[i]);
        face.flags = kImageFlags;
        pak_MaterialAdd(&face);
        // No texture, or the default texture, counts as not found.
        if (!face.texture || face.texture == world_Flight.pak.pak_Textures.defaultTexture) continue;
        // The scan is bounded by both the table's count and its fixed capacity.
        for (int32_t e = 0; e < world_Flight.pak.pak_Textures.count && e < PAK_TEXTURE_ENTRIES; e++)
            if (world_Flight.pak.pak_Textures.entries[e].image == face.texture) {
                g_images[i] = {face.texture, world_Flight.pak.pak_Textures.entries[e].width, world_Flight.pak.pak_Textures.entries[e].height};
                break;
            }
    }
}

// Each mask is released and its record reset, whether or not it had loaded.
void MasksFree(void) {
    for (Mask& m : g_masks) {
        if (m.pixels) mem_Free(m.pixels);
        m = Mask{};
    }
}

// Loads every mask, with any missing or undersized one fatal. The size is read from pal_Second
// after pcx_Load. The bytes are turned into 5-bit levels in place, and the file's width becomes
// the row width.
void MasksLoad(void) {
    for (int32_t i = 0; i < MASKS; i++) {
        const MaskRow& row = kMasks[i];
        uint8_t* pixels = pcx_Load(row.name);
        // A mask smaller than its gauge window would be read past its end.
        if (pixels && (pal_Process.pal_Second.width < row.width || pal_Process.pal_Second.height < row.height)) {
            mem_Free(pixels);
            pixels = nullptr;
        }
        if (!pixels) app_FatalErrorBox(kLoader, row.name);
        pak_ColourBytesTo5Bit(pixels, pal_Process.pal_Second.width, pal_Process.pal_Second.height);
        g_masks[i] = {pixels, pal_Process.pal_Second.width};
    }
}

void PanelsLoad(void) {
    // The old set is freed, and the cursor's pointer into it cleared, before loading, so vcursor
    // never holds panels that have been freed.
    avion_PanelSetFree(&g_panels);
    vcursor_PanelSet = nullptr;
    RelocBlock* block = level_RelocFileLoad(AVION_PANEL_FILE);
    // A missing file and a failed read both give a non-zero result, which is fatal. The block is
    // released whatever the result.
    const int32_t result = block ? avion_PanelSetRead(block, &g_panels) : -1;
    if (block) mem_Free(block);
    if (result != 0) app_FatalErrorBox(kLoader, AVION_PANEL_FILE);
    // vcursor_PanelSet points into g_panels. An empty set leaves it null.
    vcursor_PanelSet = g_panels.count ? g_panels.panels : nullptr;
}

// The model names are released while they are still set, and their slots emptied, before the
// per-flight records are reset. The cockpit is marked unavailable.
void Release(void) {
    if (g_glassName[0]) pak_Release(g_glassName);
    g_glassName[0] = 0;
    if (g_cockpitName[0]) pak_Release(g_cockpitName);
    g_cockpitName[0] = 0;
    view_eye_Process.view_CockpitModel = nullptr;
    frame_hooks_Flight.vcp_Available = 0;
    for (Image& im : g_images) im = Image{};
    MasksFree();
    BackgroundsFree();
    vcursor_PanelSet = nullptr;
    avion_PanelSetFree(&g_panels);
    avionkrx_FreeGreenTables();
    // The radar and scratch buffers are freed here. The reset below then nulls their pointers, so
    // the next load allocates them again.
    free(avionkrx_Flight.avionkrxRadarBuffer);
    free(avionkrx_Flight.avionicScratchBuffer);
    // Everything the flight records point to is freed: they start again
    // clean (the names' tails too).
    avionkrx_Flight = {};
    g_flight = {};
}

}  // namespace

// Release must run first: it empties the scratch pointer that Avion_InitGeneralAvionics checks,
// and that call in turn clears the night flag before it is set from the level. A cockpit model
// that is missing or fails to load ends the load early, leaving vcp_Available at 0 and the scratch
// buffer allocated.
void avionkrx_LoadAvionicAssets(void) {
    Release();
    mfd_PagesReset();
    Avion_InitGeneralAvionics();
    vcp_Flight.vcp_NightByte = world_Process.level.level_Night == 1 ? 1 : 0;
    const char* name = vcp_Flight.vcp_NightByte ? sim_Process.plane.plane_CurrentDescriptor.cockpitNightModel : sim_Process.plane.plane_CurrentDescriptor.cockpitModel;
    // A type without a virtual cockpit on disk flies without the panels.
    if (!name[0] || !file_Exists(name)) return;
    view_eye_Process.view_CockpitModel = pak_Load(name);
    if (!view_eye_Process.view_CockpitModel) return;
    // The name is kept so Release can hand it back to pak_Release.
    snprintf(g_cockpitName, sizeof g_cockpitName, "%.15s", name);
    frame_hooks_Flight.vcp_Available = 1;
    PALREF* palette = view_eye_Process.view_CockpitModel->palette;
    const char* glass = sim_Process.plane.plane_CurrentDescriptor.glassModel;
    // The glass model is loaded only with hw3d active. It shares the cockpit's name and palette
    // when the model has a palette.
    if (hw3d_Process.hw3d_Active && glass[0] && file_Exists(glass)) {
        avionkrx_Flight.avionkrx_GlassModel = pak_LoadPakEx(glass, palette ? g_cockpitName : nullptr, palette);
        if (avionkrx_Flight.avionkrx_GlassModel) snprintf(g_glassName, sizeof g_glassName, "%.15s", glass);
    }
    // The match mask and the matcher are set before the images are registered.
    if (palette) pal_SetMatchMask(palette->working, palette->flags);
    pal_SelectMatcher(vcp_Flight.vcp_NightByte ? PAL_MATCH_FLAGGED : PAL_MATCH_UNFLAGGED);
    ImagesRegister(avionkrx_Flight.avionkrx_GlassModel != nullptr);
    MasksLoad();
    PanelsLoad();
    // The scratch and radar buffers both start filled with the same repeated byte.
    mem_FillDwords(avionkrx_Flight.avionicScratchBuffer, 0x1B1B1B1Bu, AVION_SCRATCH_BYTES);
    avionkrx_Flight.avionkrxRadarBuffer = static_cast<uint8_t*>(malloc(AVION_RADAR_BYTES));
    if (!avionkrx_Flight.avionkrxRadarBuffer) app_FatalErrorBox(kLoader, "avionkrxRadarBuffer");
    mem_FillDwords(avionkrx_Flight.avionkrxRadarBuffer, 0x1B1B1B1Bu, AVION_RADAR_BYTES);
    // Resetting the drawn sample, and setting every dirty flag, makes every panel repaint on the
    // next frame.
    avion_gauge_Process.avion_GaugeDrawn = AvionGaugeSample{};
    avionkrx_InitGreenTable();
    avion_CueSystemsReset();
    memset(vcp_Process.vcp_DirtyFlags, 1, sizeof vcp_Process.vcp_DirtyFlags);
}

// Releases the assets and resets the MFD pages, without loading anything again.
void avionkrx_ReleaseAvionicAssets(void) {
    Release();
    mfd_PagesReset();
}


// --- glass reflection -----------------------------------------------------

void avionkrx_GlassReflectionRefresh(void) {
    const Image& refl = g_images[IMG_REFL];
    if (!refl.pixels) return;
    const char* key = vcp_Flight.vcp_NightByte ? "krxvrtcn:KRXGLASB.PCX" : "krxvrtc:KRXGLASB.PCX";
    uint8_t* glass = const_cast<uint8_t*>(pak_TextureFind(key));
    if (!glass) return;
    const int32_t w = world_Process.pak.pak_TextureWidth, h = world_Process.pak.pak_TextureHeight;
    // If the out-the-window surface is locked, it is unlocked for the copy and locked again
    // afterwards, leaving it as it was found.
    const bool locked = otw_Process.otw_State.locked != 0;
    if (locked) otw_UnlockSurface();
    for (int32_t y = 0; y < h && y < refl.height; y++)
        memcpy(glass + (size_t)y * w, refl.pixels + (size_t)y * refl.width, (size_t)std::min(w, refl.width));
    if (hw3d_Process.hw3d_Active && hw3d_Process.hw3d_Descriptor.uploadImage) {
        // The hardware copy of the texture is uploaded again only when hw3d is active and has an
        // upload routine.
        if (PakTextureImage* e = pak_TextureEntryFind(key)) hw3d_Process.hw3d_Descriptor.uploadImage(e, nullptr, 0, 0);
    }
    if (locked) otw_LockSurface();
}

// --- sensor image and HUD glass -------------------------------------------

void avion_SensorMarksTake(void) {
    std::vector<TerrainSensorMark>& marks = terrain_draw_Process.terrain_SensorMarks;
    for (const TerrainSensorMark& m : marks)
        avion_SensorMarkCell((int32_t)((int64_t)m.x * AVION_SENSOR_SIZE / m.width), (int32_t)((int64_t)m.y * AVION_SENSOR_SIZE / m.width));
    marks.clear();
}

void avion_SensorMarkCell(int32_t x, int32_t y) {
    constexpr int32_t n = AVION_SENSOR_SIZE;
    // Cells outside the image are ignored.
    if (x < 0 || y < 0 || x >= n || y >= n) return;
    uint8_t* image = avionkrx_Process.avion_SensorImage;
    // The centre is set to 255 and its four neighbours to 128, overwriting what was there. The
    // neighbours wrap at the edges, so x = n - 1 puts its right neighbour in column 0.
    image[y * n + x] = 255;
    image[y * n + (x + 1) % n] = 128;
    image[y * n + (x + n - 1) % n] = 128;
    image[((y + 1) % n) * n + x] = 128;
    image[((y + n - 1) % n) * n + x] = 128;
}

namespace {

// The four corners are in grid order, so the two triangles 0-1-3 and 0-3-2 cover the quad. Each
// vertex carries colour 128 in bits 16 and up.
void GlassQuad(const FixScreenPoint c[4], uint8_t* destination) {
    auto vertex = [](const FixScreenPoint& p) {
        PolyVertex v{};
        v.x = p.x;
        v.y = p.y;
        v.colour = 128u << 16;
        return v;
    };
    auto tri = [&](PolyVertex a, PolyVertex b, PolyVertex d) {
        const int64_t cross = (int64_t)(b.x - a.x) * (d.y - a.y) - (int64_t)(b.y - a.y) * (d.x - a.x);
        // The same winding check as the needles, so both triangles reach poly_DrawPolygonTex in
        // the same order.
        if (cross < 0) std::swap(b, d);
        poly_DrawPolygonTex(&a, &b, &d, destination, 0x80, vcp_Flight.vcp_NightByte ? POLY_DARKEN : POLY_TRANSLUCENT);
    };
    // The outline runs 0-1-3-2.
    tri(vertex(c[0]), vertex(c[1]), vertex(c[3]));
    tri(vertex(c[0]), vertex(c[3]), vertex(c[2]));
}

}  // namespace

void avion_HudGlassDraw(void) {
    // Nothing happens unless the HUD is shown, the glass is enabled and it is not suppressed.
    if (!hud_frame_Flight.HudShownFlag || !avionkrx_Flight.avion_HudGlassEnabled || avionkrx_Flight.avion_HudGlassSuppressed) return;
    // Halved on each call, so a mark fades from 255 to 127, then 63, and reaches 0 after eight
    // calls.
    for (uint8_t& b : avionkrx_Process.avion_SensorImage) b >>= 1;
    // Refilled with values from 16 to 31 on each call. Both updates happen even when hw3d is
    // active and nothing is drawn.
    for (uint8_t& b : avionkrx_Process.avion_NoiseTable) b = (uint8_t)(16 + (poly_NextRandom() & 15));
    // The software fill needs its translucency table and a surface to draw on.
    uint8_t* destination = dsurf_Process.draw_CurrentSurface.base;
    if (hw3d_Process.hw3d_Active || !destination || !rast_Process.poly_SpanState.blendTable || dsurf_Process.draw_CurrentSurface.bitsPerPixel != 8) return;
    FixScreenPoint corners[4];
    // With the cockpit hidden, only the HUD panel is projected. Otherwise every panel whose name
    // begins with GLASS is projected.
    if (view_Process.ViewFlags & VIEW_OPT_HIDE_COCKPIT) {
        vcursor_ProjectPanelC(vcursor_HudPanel(), corners);
        GlassQuad(corners, destination);
        return;
    }
    for (const VcursorPanel* p = vcursor_PanelSet; p; p = p->next) {
        if (!p->name || strncmp(p->name, "GLASS", 5) != 0) continue;
        vcursor_ProjectPanelC(p, corners);
        GlassQuad(corners, destination);
    }
}

// --- radar sweep ----------------------------------------------------------

void avion_SweepStep(void) {
    // The direction reverses once the position passes 47 either way. From 47 going up, the
    // position reaches 48 and then turns back, so it stays within -48 to 48.
    avionkrx_Flight.avion_SweepPosition += avionkrx_Flight.avion_SweepDirection;
    if (avionkrx_Flight.avion_SweepPosition > 47 || avionkrx_Flight.avion_SweepPosition < -47) avionkrx_Flight.avion_SweepDirection = -avionkrx_Flight.avion_SweepDirection;
}

namespace {

// One step of the sweep: 1.27 of 512ths of a turn (about 0.9 degrees).
constexpr double kSweepStep = 1.27 * 6.283185307179586 / 512.0;
// Intensities of the CRT's greens: radar shadow, level ground (brighter on
// slopes that face the beam), a contact and the beam's leading edge.
constexpr int32_t kShadow = 20, kLevel = 90, kContact = 255, kBeam = 220;

// The picture's centre (the aircraft) and the world units per pixel: the
// MFD map's scale at the range word's zoom, the situation page's.
constexpr double kCentre = 128.0;
// A range of zero or below counts as a zoom of 1. A range of 131072 gives a zoom of 2, which is
// 2^32 / 512 = 8388608 world units per pixel.
double UnitsPerPixel(void) {
    const double zoom = avionkrx_Flight.avion_RadarRange > 0 ? avionkrx_Flight.avion_RadarRange / 65536.0 : 1.0;
    return 4294967296.0 / (256.0 * zoom);
}

// The beam's direction in the north-up picture for a sweep position:
// clockwise from up, centred on the heading.
double BeamAngle(const ObjectRecord* o, int32_t position) {
    // Only the whole 512ths of the heading are kept, so the picture turns in whole steps. Each
    // sweep position adds one step.
    const uint32_t heading = (uint32_t)o->angles.heading & 0x1FF0000u;
    return (double)heading / 33554432.0 * 6.283185307179586 + position * kSweepStep;
}

void Plot(uint8_t* picture, int32_t x, int32_t y, int32_t intensity) {
    // Points outside the 256 by 256 picture are ignored. The intensity is clamped to a byte and
    // mapped through the CRT green table.
    if (x < 0 || y < 0 || x > 255 || y > 255) return;
    picture[y * 256 + x] = greentable_Flight.crtGreenTable[std::clamp(intensity, 0, 255)];
}

// One ray of the beam out to `length` pixels: the ground it meets, lit by
// its slope towards the aircraft, dark where nearer ground hides it.
void Ray(uint8_t* picture, const ObjectRecord* o, double angle, double length, bool edge) {
    const double units = UnitsPerPixel();
    const double sx = std::sin(angle), cz = std::cos(angle);
    const double eye = (double)(int32_t)o->position.y;
    double horizon = -1e300, last = 0.0;
    for (int32_t r = 1; r <= (int32_t)length; r++) {
        FixWorldPos p = o->position;
        p.x += (uint32_t)(int64_t)std::llround(sx * r * units);
        p.z += (uint32_t)(int64_t)std::llround(cz * r * units);
        const double h = (double)terrain_HeightBilinear(&p);
        const double slope = (h - eye) / (r * units);
        int32_t intensity;
        if (slope < horizon) {
            intensity = kShadow;
        } else {
            horizon = slope;
            // The first step has no earlier sample, so it is drawn at the level intensity.
            const double rise = r > 1 ? (h - last) / units : 0.0;
            intensity = kLevel + (int32_t)std::lround(rise * 1200.0);
            intensity = std::clamp(intensity, kShadow + 10, kBeam - 20);
        }
        last = h;
        if (edge) intensity = std::max(intensity, kBeam);
        // The picture's y grows downward, so a northward step (cosine positive) moves up.
        Plot(picture, (int32_t)std::lround(kCentre + sx * r), (int32_t)std::lround(kCentre - cz * r), intensity);
    }
}

// The contacts the beam passes between two angles, within its length.
void Contacts(uint8_t* picture, const ObjectRecord* o, double a0, double a1, double length) {
    // Scans up to 256 objects of each category list, skipping nulls, dead objects and the player.
    // Each contact is placed in pixels, must lie between 1 and the beam's length, and must fall
    // between the two beam angles. It is then marked as a 3 by 3 block.
    const double units = UnitsPerPixel();
    const double lo = std::min(a0, a1), hi = std::max(a0, a1);
    for (const ObjCategoryList& l : sim_ServerLevel.obj.obj_CategoryLists) {
        const int32_t n = std::clamp(l.count, 0, 256);
        for (int32_t i = 0; i < n; i++) {
            const ObjectRecord* c = l.items[i];
            if (!c || c == o || c->hitPoints <= 0) continue;
            const double dx = (double)(int32_t)(c->position.x - o->position.x) / units;
            const double dz = (double)(int32_t)(c->position.z - o->position.z) / units;
            const double r = std::sqrt(dx * dx + dz * dz);
            if (r < 1.0 || r > length) continue;
            // Its bearing, brought within a turn of the beam's.
            double b = std::atan2(dx, dz);
            while (b < lo - 3.141592653589793) b += 6.283185307179586;
            while (b > lo + 3.141592653589793) b -= 6.283185307179586;
            if (b < lo || b > hi) continue;
            const int32_t x = (int32_t)std::lround(kCentre + dx), y = (int32_t)std::lround(kCentre - dz);
            for (int32_t v = -1; v <= 1; v++)
                for (int32_t u = -1; u <= 1; u++) Plot(picture, x + u, y + v, kContact);
        }
    }
}

}  // namespace

void avion_RadarSweep(void) {
    // The position is read before the step, so the wedge runs from the old position to the new
    // one. The step happens even when the picture cannot be drawn.
    const int32_t from = avionkrx_Flight.avion_SweepPosition;
    avion_SweepStep();
    uint8_t* picture = avionkrx_Flight.avionkrxRadarBuffer;
    const ObjectRecord* o = net_Process.client.Client_PlayerObject;
    if (!picture || !greentable_Flight.crtGreenTable || !o) return;
    // The beam's length follows the range and the height.
    const double alt = std::min((double)(int32_t)o->position.y / 4096.0 * 0.00005, 1.0);
    const double x = (101.25 - avionkrx_Flight.avion_RadarRange / 65536.0) * 0.01 * std::max(alt, 0.0);
    const double length = std::clamp(525.97 * x, 0.0, 127.0);
    // The swept wedge, from the last position to this one, ray by ray close
    // enough that its far end has no gaps; the new edge is the bright beam.
    const double a0 = BeamAngle(o, from), a1 = BeamAngle(o, avionkrx_Flight.avion_SweepPosition);
    // At least one ray per pixel of arc at the far end. One step of 0.0156 radians at a length of
    // 127 needs ceil(1.98) + 1 = 3 gaps, which gives four rays from k = 0 to 3.
    const int32_t rays = std::max(2, (int32_t)std::ceil(std::fabs(a1 - a0) * length) + 1);
    for (int32_t k = 0; k <= rays; k++) Ray(picture, o, a0 + (a1 - a0) * k / rays, length, k == rays);
    Contacts(picture, o, a0, a1, length);
    // The picture is shown only on a panel exactly 256 pixels wide, with the copy cut to the
    // panel's rows.
    if (vcp_Flight.vcp_PanelTarget && vcp_Process.vcp_CurrentPixels && dsurf_Process.draw_CurrentSurface.width == 256)
        memcpy(vcp_Process.vcp_CurrentPixels, picture,
               std::min<size_t>(AVION_RADAR_BYTES, (size_t)256 * std::max(0, dsurf_Process.draw_CurrentSurface.height)));
}

// --- stores summary -------------------------------------------------------

int32_t avion_ThreatClass(int32_t letter) {
    // Letters D to Z map to classes 0 to 8, and anything else gives -1. H to K fall through to
    // class 2; for example, J gives 2 and X gives 5.
    if (letter < 'D' || letter > 'Z') return -1;
    if (letter == 'D') return 4;
    if (letter == 'E') return 0;
    if (letter == 'F' || letter == 'G') return 1;
    if (letter >= 'L' && letter <= 'O') return 3;
    if (letter == 'P') return 8;
    if (letter == 'Q' || letter == 'R') return 7;
    if (letter >= 'S' && letter <= 'V') return 6;
    if (letter >= 'W') return 5;
    return 2;
}

int32_t avion_ThreatTypeLevel(int32_t type) {
    // Types map to levels 1 to 4. Any other type gives -1, and the summary then leaves the class's
    // level unchanged.
    if (type == 1 || type == 2) return 3;
    if (type == 3 || (type >= 29 && type <= 35)) return 2;
    if (type == 10 || type == 12 || type == 14) return 1;
    if (type >= 15 && type <= 18) return 4;
    return -1;
}

void avion_ThreatSummary(void) {
    // Both arrays are cleared even when there is no ordnance manager to summarise.
    memset(avionkrx_Process.avion_ThreatStrength, 0, sizeof avionkrx_Process.avion_ThreatStrength);
    memset(avionkrx_Process.avion_ThreatLevel, 0, sizeof avionkrx_Process.avion_ThreatLevel);
    if (!sim_ClientLevel.ord.ord_Manager) return;
    int32_t guard = 0;
    // The walk stops after 4096 mounts. Strengths add up over a class's mounts, while the level
    // keeps the last mount in list order whose type has a level.
    for (const _ORDNANCE_MOUNT* m = sim_ClientLevel.ord.ord_Manager->mounts.head; m && guard < 4096; m = m->next, guard++) {
        if (m->type == -1) continue;
        const int32_t k = avion_ThreatClass(m->station);
        if (k < 0) continue;
        avionkrx_Process.avion_ThreatStrength[k] += m->amount;
        const int32_t level = avion_ThreatTypeLevel(m->type);
        if (level >= 0) avionkrx_Process.avion_ThreatLevel[k] = level;
    }
}

// --- display state --------------------------------------------------------

void avion_DisplayStateReset(void) {
    // A range of zero makes UnitsPerPixel use a zoom of 1, and the sweep restarts at the centre
    // moving in the positive direction.
    avionkrx_Flight.avion_RadarRange = 0;
    avionkrx_Flight.avion_SweepPosition = 0;
    avionkrx_Flight.avion_SweepDirection = 1;
    memset(avionkrx_Process.avion_SensorImage, 0, sizeof avionkrx_Process.avion_SensorImage);
    memset(avionkrx_Process.avion_ThreatStrength, 0, sizeof avionkrx_Process.avion_ThreatStrength);
    memset(avionkrx_Process.avion_ThreatLevel, 0, sizeof avionkrx_Process.avion_ThreatLevel);
    avion_CuesReset();
}
