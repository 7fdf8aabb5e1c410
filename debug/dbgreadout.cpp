// Developer readout pages and their switches.
#include "debug/dbgreadout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/text.h"
#include "base/units.h"
#include "cockpit/hud.h"
#include "debug/dbgobj.h"
#include "debug/dbgoverlay.h"
#include "debug/dbgpage.h"
#include "debug/dbgtext.h"
#include "debug/debug_state.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "input/ffb.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/driver.h"
#include "net/net_state.h"
#include "render/draw3d.h"
#include "sim/objmove.h"
#include "render/render.h"
#include "render/terrain_draw.h"
#include "render/view.h"
#include "base/runner.h"
#include "base/settings.h"
#include "base/app.h"
#include "sim/flight.h"
#include "sim/flight_jet.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/mix.h"
#include "world/terrain.h"

namespace {

// The readout family's running line position, in pixels.
constexpr int32_t kTop = 10;
// Each Line advances the running y by this step. Starting at kTop, one column holds 29 lines (y =
// 10, 26, …, 458); the next y is 474, which passes kBottom, so the column is full.
constexpr int32_t kStep = 16;
// Full() is true once the running y is past this value. Line itself does not check it, so each
// caller tests Full() before writing.
constexpr int32_t kBottom = 464;
// The most bytes the position page zeroes at the start of the current surface before it writes its
// lines.
constexpr uint32_t kPositionClearBytes = 204800;

// The running line position is stored in debug_Process, so every page that uses Line writes
// through the same state. Such a page must call Start before its first Line, or it carries on from
// wherever the previous page stopped.
DbgReadoutPosition& At(void) { return debug_Process.dbgreadout.at; }
// Resets the column to x, puts y back at kTop and sets the step to kStep.
void Start(int32_t x) { At() = DbgReadoutPosition{x, kTop, kStep}; }
// This is the only overflow test; loops over object lists stop on it so that they do not run off
// the page.
bool Full(void) { return At().y > kBottom; }

// Draws one shadowed line in the small font at the running position, then moves y down by one step
// whether or not the page is full.
void Line(int32_t colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    dbg_ShadowLineV(dbg_SmallFont(), At().x, At().y, colour, format, args);
    va_end(args);
    At().y += At().step;
}

// A line at a position in layout units.
void At(int32_t x, int32_t y, int32_t colour, const char* format, ...) {
    // This overload of At does not use the running position. Both x and y go through dbg_Layout,
    // and nothing is advanced, so each caller passes its own row.
    va_list args;
    va_start(args, format);
    dbg_ShadowLineV(dbg_SmallFont(), dbg_Layout(x), dbg_Layout(y), colour, format, args);
    va_end(args);
}

// Counts the nodes along next; a null head gives 0.
template <typename T>
int32_t ChainLength(const T* node) {
    int32_t n = 0;
    for (; node; node = node->next) n++;
    return n;
}
// Walks freeLink rather than next, so it counts the records on a free chain and not the records on
// a live list.
int32_t FreeChainLength(const ObjectRecord* o) {
    int32_t n = 0;
    for (; o; o = o->freeLink) n++;
    return n;
}

// "%ld : DCB " and a word per set flag bit.
void ObjectLine(const ObjectRecord* o, int32_t index) {
    // Indexed by flag bit. Bit 6 maps to an empty string, so that flag adds no word to the line.
    static const char* const kWords[8] = {"STATIC ", "PLAYER ", "ENEMY ", "FRIENDLY ", "NEUTRAL ", "WINGMAN ", "",
                                          "NOAI "};
    char line[160];
    text_Format("%ld : DCB ", line, sizeof line, (long)index);
    for (int32_t bit = 0; bit < 8; bit++)
        if (o->flags & (1u << bit)) {
            // Each word is appended after the current text, and text_CopyZ is bounded by the room
            // left. For example, index 3 with flags 0x05 gives "3 : DCB STATIC ENEMY ".
            const size_t used = strlen(line);
            text_CopyZ(line + used, kWords[bit], sizeof line - used);
        }
    Line(DBG_RED, "%s", line);
}

}  // namespace

void dbg_DrawTerrainInfo(void) {
    // With no player object, the tile and the water test use the zero position.
    const ObjectRecord* p = net_Process.client.Client_PlayerObject;
    const FixWorldPos origin{};
    const FixWorldPos& pos = p ? p->position : origin;
    // The tile numbers are the world x and z shifted right by 25.
    At(5, 10, DBG_CYAN, "TileX = %d, TileY = %d", (int32_t)(pos.x >> 25), (int32_t)(pos.z >> 25));
    // The height is sampled at the camera position, not at the player's. It is shifted right by
    // 18, and then each unit counts as 64 feet.
    const int32_t h = terrain_HeightNearest(&view_State.position) >> 18;
    const int32_t feet = h * 64;
    // The miles argument is feet × 65536 / 5280. For example, 6400 feet passes 419430400 / 5280 =
    // 79437.
    At(5, 20, DBG_CYAN, "Depth Height = %d      %d feet, %2.2fp miles", h, feet,
       (int32_t)(((int64_t)feet << 16) / 5280));
    // The Z height field always prints 0.
    At(5, 28, DBG_CYAN, "Start Pos # %d, Z Height = %d", view_StartPosition, 0);
    // WATER when terrain_CellFlagGet returns nonzero for the player's position, LAND otherwise.
    At(5, 36, DBG_RED, "%s", terrain_CellFlagGet(&pos) ? "WATER" : "LAND");
}

void dbg_DrawVoiceTable(void) {
    char line[DBG_LINE_SIZE];
    // Dumps 16 mixer voices, one row each, 10 pixels apart from y = 60, in the Arial font at pixel
    // coordinates.
    for (int32_t v = 0; v < 16; v++) {
        mix_VoiceDump(v, line, sizeof line);
        dbg_ShadowLine(dbg_ArialFont(), 40, 60 + 10 * v, DBG_YELLOW, "%s", line);
    }
}

void dbg_DrawFrameRateLine(void) {
    // The client object count comes from walking the known-objects list on every draw.
    At(5, 81, DBG_CYAN, "framerate = %3.2fp, ClientObjs = %d", frame_Process.render_FrameRate, ChainLength(net_Flight.client.Client.knownObjects));
}

void dbg_DrawNetStatistics(void) {
    // net_Bookkeeping is held by value, so every line below reads the same snapshot.
    const NetBookkeeping b = net_Bookkeeping();
    const NetDriverState& n = net_Process.driver.net_Counters;
    At(5, 65, DBG_WHITE, "sys msgs = %d, msgs sent = %d, msgs got = %d", (int32_t)n.systemMessages, (int32_t)n.sent,
       (int32_t)n.received);
    At(5, 73, DBG_WHITE, "serverId = %d, numPlayers = %d, total logins = %d", (int32_t)n.serverPlayer, n.players,
       n.joins);
    // The free counts are chain walks along freeLink, so they cost time in proportion to the chain
    // length.
    At(5, 89, DBG_RED, "Client Free DCBs = %d, kept = %d, new = %d, static = %d", FreeChainLength(b.clientObjectFree),
       b.keptObjects, b.newObjects, b.staticObjects);
    At(5, 97, DBG_RED, "Client Num Confirm = %d", (int32_t)b.confirmCount);
    At(5, 105, DBG_RED, "Client comn Free = %d, Server comn free = %d, tar mask = %d",
       FreeChainLength(b.commonObjectFree), ChainLength(b.serverObjects), (int32_t)net_Process.client.Client_PlayerBlock[0]);
    At(5, 113, DBG_RED, "Client targets = %d", obj_TypeListCount(net_Process.client.Client_PlayerObject));
    At(5, 121, DBG_RED, "Player Events = %d, Server Event Free = %d, DBG Ticks = %d", ChainLength(b.firstSlotEvents),
       ChainLength(b.serverEventFree), (int32_t)runner_Process.app_TickCount.load());
    At(5, 129, DBG_RED, "Client outoforder = %d, curframe %d", (int32_t)b.outOfOrder, (int32_t)b.frame);
    At(5, 230, DBG_CYAN, "Press CTRL+V to toggle WINDOWED/FULLSCREEN");
}

void dbg_DrawTimingPage(void) {
    // Draws only while dbg_TimingPageShown is set. dbg_ReadoutWord keeps that flag equal to this
    // page's bit, so the page shows only when it has been switched on.
    if (!debug_Process.dbgreadout.dbg_TimingPageShown) return;
    const int32_t ticks = (int32_t)runner_Process.app_TickCount.load();
    const BitmapFont* f = dbg_SmallFont();
    // These lines use raw pixel positions with dbg_ShadowLine, not layout units.
    dbg_ShadowLine(f, 10, 130, DBG_WHITE, "TICKS = %d", ticks);
    dbg_ShadowLine(f, 10, 140, DBG_WHITE, "LAST_TICK = %d", ticks);
    dbg_ShadowLine(f, 160, 150, DBG_WHITE, "FUDGE = %d", 0);
    dbg_ShadowLine(f, 160, 180, DBG_WHITE, "THROTTLE = %d", 0);
    dbg_ShadowLine(f, 160, 190, DBG_WHITE, "CLIP_X = %d", dsurf_Process.draw_CurrentSurface.clipX2F);
}

void dbg_DrawPositionPage(void) {
    const ObjectRecord* p = net_Process.client.Client_PlayerObject;
    if (!p) return;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    // Clears only when the surface has a base and a positive size, capped at kPositionClearBytes.
    // A size of 100000 clears 100000 bytes; a size of 300000 clears 204800.
    if (s.base && s.size > 0)
        memset(s.base, 0, (uint32_t)s.size < kPositionClearBytes ? (size_t)s.size : kPositionClearBytes);
    Start(kTop);
    const FixWorldPos& w = p->position;
    // The world coordinates shifted right by 12 are printed as feet.
    Line(DBG_CYAN, "POSITION = x=%ldfeet, y=%ldfeet, z=%ldfeet", (long)(w.x >> 12), (long)(w.y >> 12), (long)(w.z >> 12));
    // The heading, pitch and roll are each shown shifted right by 16.
    Line(DBG_CYAN, "ORIENTATION = yaw=%ld, pitch=%ld, roll=%ld", (long)(p->angles.heading >> 16),
         (long)(p->angles.pitch >> 16), (long)(p->angles.roll >> 16));
    Line(DBG_CYAN, "TILE = (%ld, %ld)", (long)(w.x >> 25), (long)(w.z >> 25));
    // The tile is bits 25 and up and the feet value is bits 12 and up, so the 13 bits in between
    // (mask 0x1FFF) are the position within the tile.
    Line(DBG_CYAN, "POSITION IN TILE = (%ld, %ld)", (long)((w.x >> 12) & 0x1FFF), (long)((w.z >> 12) & 0x1FFF));
    MathVec3 m;
    // The camera is shown twice: shifted world units, and metres from fix_WorldToFloat.
    fix_WorldToFloat(&view_State.position, &m);
    const FixWorldPos& c = view_State.position;
    Line(DBG_CYAN, "CAMERA = (%ld',%ld',%ld'), meters=(%5fM,%5fM,%5fM)", (long)(c.x >> 12), (long)(c.y >> 12),
         (long)(c.z >> 12), (double)m.x, (double)m.y, (double)m.z);
}

// A null locale name prints as an empty string.
void dbg_DrawLocale(void) { At(5, 89, DBG_RED, "locale = %s", settings_Process.app_LocaleName ? settings_Process.app_LocaleName : ""); }

void dbg_DrawObjectLists(void) {
    // A snapshot of the lists: both walks below start from these heads.
    const NetBookkeeping b = net_Bookkeeping();
    Start(kTop);
    Line(DBG_RED, "SERVER");
    int32_t i = 0;
    // Entries are numbered from 0, and the walk stops as soon as the column fills.
    for (const ObjectRecord* o = b.serverObjects; o && !Full(); o = o->next) ObjectLine(o, i++);
    // When the server list filled the first column, the client list starts a second column at x =
    // 320 with y back at kTop.
    if (Full()) Start(320);
    if (Full()) return;
    Line(DBG_RED, "CLIENT");
    i = 0;
    // The client list also stops at Full(); entries beyond the column are not shown.
    for (const ObjectRecord* o = b.knownObjects; o && !Full(); o = o->next) ObjectLine(o, i++);
}

void dbg_DrawAirDataPage(void) {
    const _PLANE* plane = sim_Flight.plane.plane_Current;
    if (!plane) return;
    float cas = 0.0f, mach = 0.0f, sound = 0.0f;
    // Fills the calibrated airspeed, the Mach number and the speed of sound for the current plane.
    math_AirDataCompute(plane, &cas, &mach, &sound);
    constexpr float kKmPerNm = 1.852f;
    constexpr float kFeetPerMetre = 3.2808399f;
    // Metres per frame at 40 frames a second to knots.
    const float v = plane->velocity.x * plane->velocity.x + plane->velocity.y * plane->velocity.y +
                    plane->velocity.z * plane->velocity.z;
    // Speed in metres per frame × 40 frames × 3600 seconds / 1852 metres gives knots. For example,
    // 5 m/frame is 200 m/s, 720000 m/h, or about 388.8 knots.
    const float tas = __builtin_sqrtf(v) * 40.0f * 3600.0f / 1852.0f;
    Start(kTop);
    // position.y is taken as metres and converted to feet.
    Line(DBG_RED, "Altitude = %f ft", (double)(plane->position.y * kFeetPerMetre));
    Line(DBG_RED, "True Airspeed (TAS) = %f nm/hr, %f km/hr", (double)tas, (double)(tas * kKmPerNm));
    Line(DBG_RED, "Speed of Sound = %f nm/hr, %f km/hr", (double)sound, (double)(sound * kKmPerNm));
    Line(DBG_RED, "Mach = %f", (double)mach);
    Line(DBG_RED, "Calibrated Airspeed (CAS) = %f nm/hr, %f km/hr", (double)cas, (double)(cas * kKmPerNm));
}

void dbg_DrawTargetLists(void) {
    char line[DBG_LINE_SIZE];
    Start(kTop);
    const ObjectRecord* p = net_Process.client.Client_PlayerObject;
    if (p && p->target) {
        dbg_ObjectListingLine(p->target, line, sizeof line);
        Line(DBG_RED, "CURRENT TARGET : %s", line);
    } else {
        Line(DBG_RED, "CURRENT TARGET : NONE");
    }
    // The shoot list: the radar's target candidates (the shoot-list key
    // builds them).
    if (!Full()) Line(DBG_RED, "Shootlist:");
    // The candidate count is clamped to the array size, so a larger count cannot index past it.
    const int32_t shoot = std::min(sim_ServerLevel.obj_target.obj_CandidateCount, OBJ_CANDIDATES);
    for (int32_t i = 0; i < shoot && !Full(); i++) {
        // Null candidates are skipped and print no line.
        if (!sim_ServerLevel.obj_target.obj_Candidates[i]) continue;
        dbg_ObjectListingLine(sim_ServerLevel.obj_target.obj_Candidates[i], line, sizeof line);
        Line(DBG_RED, "%s", line);
    }
    if (!Full()) Line(DBG_RED, "Target List:");
    static const char* const kMarks[4] = {" (GPS)", " (RADAR)", " (SAM)", " (LASED)"};
    // The weapon target count is clamped to WEAPON_TARGET_LIST_SIZE in the same way.
    const int32_t count = sim_Flight.weapon_seek.weapon_TargetCount < WEAPON_TARGET_LIST_SIZE ? sim_Flight.weapon_seek.weapon_TargetCount : WEAPON_TARGET_LIST_SIZE;
    for (int32_t i = 0; i < count && !Full(); i++) {
        const WeaponTargetEntry& e = sim_Flight.weapon_seek.weapon_TargetList[i];
        if (!e.object) continue;
        dbg_ObjectListingLine(e.object, line, sizeof line);
        const char* mark = "";
        // The lowest set bit among the low four picks the mark. For example, flags 0x6 give "
        // (RADAR)"; flags with none of these bits set give no mark.
        for (int32_t b = 0; b < 4; b++)
            if (e.flags & (1u << b)) {
                mark = kMarks[b];
                break;
            }
        Line(DBG_RED, "%s%s", line, mark);
    }
}

void dbg_DrawFeedbackPage(void) {
    // One row per force: the settings-table index for its scale, the force-value channel and a
    // format that takes two doubles.
    struct Force {
        int32_t setting, channel;
        const char* format;
    };
    static const Force kForces[] = {
        {FFB_YAW, FFB_CH_YAW, "Yaw = %f%%  (%f degrees)"},
        {FFB_PITCH, FFB_CH_PITCH, "Pitch = %f%%  (%f degrees)"},
        {FFB_VELOCITY, FFB_CH_VELOCITY, "Velocity = %f%%  (%f%%)"},
        {FFB_G, FFB_CH_G, "G = %f%%  (%f%%)"},
        {FFB_BALANCE, FFB_CH_BALANCE, "Balance = %f%%  (%f%%)"},
        {FFB_LEVEL, FFB_CH_LEVEL, "Level = %f%%  (%f%%)"},
        {FFB_STRESS, FFB_CH_STRESS, "Stress = %f%%  (%f%%)"},
        {FFB_ENGINE, FFB_CH_ENGINE, "Engine = %f%%  (%f%%)"},
        {FFB_GROUND_FRICTION, FFB_CH_GROUND_FRICTION, "Ground Friction = %f%%  (%f%%)"},
    };
    Start(kTop);
    for (const Force& f : kForces) {
        // Yaw and pitch are kept in degrees; the rest as fractions.
        const float value = input_Process.ffb.ffb_ForceValues[f.channel];
        // For example, a level value of 0.25 prints as 25%, while a yaw value of 3.0 prints as 3
        // degrees.
        const bool degrees = f.channel == FFB_CH_YAW || f.channel == FFB_CH_PITCH;
        // The setting's scale is shown as a percentage: 0.8 prints 80.
        Line(DBG_RED, f.format, (double)(input_Process.ffb.ffb_SettingsTable[f.setting].scale * 100.0f),
             (double)(degrees ? value : value * 100.0f));
    }
}

void dbg_DrawTerrainCount(void) {
    // The terrain pass frameStamp, printed at a fixed pixel spot.
    dbg_ShadowLine(dbg_SmallFont(), 10, 200, DBG_CYAN, "%ld", (long)terrain_draw_Process.terrain_Pass.frameStamp);
}

// Where the label buffer is shown: kept, and never moved.
namespace {
// The label buffer is always drawn at pixel (0, 0).
constexpr int32_t kMessageX = 0, kMessageY = 0;
}

void dbg_DrawMessageAt(void) {
    // The buffer is passed through "%s", so any '%' in it prints literally.
    dbg_ShadowLine(dbg_SmallFont(), kMessageX, kMessageY, DBG_RED, "%s", debug_Process.dbgobj_labels.dbg_LabelBuffer);
}

void dbg_DrawSeekerPage(void) {
    Start(kTop);
    // Index 0 of each seeker array is printed as yaw and index 1 as pitch; index 2 of the track
    // array is printed on its own line as DISTANCE.
    Line(DBG_RED, "SEEKER HEAD : YAW = %3.3f degs, PITCH = %3.3f degs", (double)sim_Flight.weapon.weapon_SeekerHead[0],
         (double)sim_Flight.weapon.weapon_SeekerHead[1]);
    Line(DBG_RED, "TARGET      : YAW = %3.3f degs, PITCH = %3.3f degs", (double)sim_Flight.weapon.weapon_SeekerTrack[0],
         (double)sim_Flight.weapon.weapon_SeekerTrack[1]);
    Line(DBG_RED, "DISTANCE    : %3.3f degs", (double)sim_Flight.weapon.weapon_SeekerTrack[2]);
    // Prints an empty line as a gap.
    Line(DBG_RED, "%s", "");
    const ObjectRecord* p = net_Process.client.Client_PlayerObject;
    if (p && p->target) {
        const FixWorldPos& t = p->target->position;
        // The target coordinates are raw world units, not shifted to feet.
        Line(DBG_RED, "TARGET COORD = (%ld, %ld, %ld)", (long)t.x, (long)t.y, (long)t.z);
    }
}

namespace {

// Converts a float position to world fixed form and draws a 3D diamond of the given size there.
void Diamond(const MathVec3& at, int32_t size, int32_t colour) {
    FixWorldPos w;
    fix_FloatToWorld(&at, &w);
    draw_Diamond3D(&w, size, colour);
}

}  // namespace

void dbg_DrawClearancePrediction(void) {
    // Runs the prediction each time the page draws, before the plane check, so the steer state is
    // refreshed even when nothing is drawn.
    flight_PredictTerrainClearance();
    const _PLANE* plane = sim_Flight.plane.plane_Current;
    if (!plane) return;
    const FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    MathVec3 at = plane->position;
    // The look-ahead keeps the point where it went below the clearance.
    if (s.terrainWarning) draw_Line3DObjects(&at, &s.predicted, DBG_WHITE);
    // Each step is the velocity times FLIGHT_LOOKAHEAD_FRAMES, so the loop marks the path at that
    // spacing for FLIGHT_LOOKAHEAD_STEPS points.
    const MathVec3 step = {plane->velocity.x * FLIGHT_LOOKAHEAD_FRAMES, plane->velocity.y * FLIGHT_LOOKAHEAD_FRAMES,
                           plane->velocity.z * FLIGHT_LOOKAHEAD_FRAMES};
    for (int32_t i = 0; i < FLIGHT_LOOKAHEAD_STEPS; i++) {
        at.x += step.x;
        at.y += step.y;
        at.z += step.z;
        Diamond(at, 12, DBG_RED);
        const float height = fix_HeightAboveTerrain(&at);
        if (height < FLIGHT_CLEARANCE) {
            MathVec3 raised = at;
            // Lifts the point by the shortfall so it sits exactly at the clearance. For example, a
            // clearance of 100 and a height of 40 raise it by 60.
            raised.y += FLIGHT_CLEARANCE - height;
            Diamond(raised, 12, DBG_WHITE);
            draw_Line3DObjects(&at, &raised, DBG_WHITE);
        }
    }
    MathVec3 waypoint;
    // plane_WaypointPoint returns 0 when it wrote a waypoint. Two diamonds of size 12 and 24 mark
    // the waypoint.
    if (net_Process.client.Client_PlayerObject && plane_WaypointPoint(net_Process.client.Client_PlayerObject, &waypoint) == 0) {
        Diamond(waypoint, 12, DBG_WHITE);
        Diamond(waypoint, 24, DBG_WHITE);
    }
}

void dbg_DrawVersionPage(void) {
    const AppVersionRecord& v = app_Process.app_VersionRecord;
    Start(kTop);
    Line(DBG_RED, "major = %ld", (long)v.major);
    Line(DBG_RED, "minor = %ld", (long)v.minor);
    Line(DBG_RED, "build major = %ld", (long)v.buildMajor);
    Line(DBG_RED, "build minor = %ld", (long)v.buildMinor);
    Line(DBG_RED, "network = %ld", (long)v.network);
    // The .6 precision pads with zeros, so a number of 42 prints as 000042; the .2 fields below
    // pad to two digits in the same way.
    Line(DBG_RED, "number = %6.6ld", (long)v.number);
    Line(DBG_RED, "date = %6.6ld", (long)v.date);
    Line(DBG_RED, "time = %6.6ld", (long)v.time);
    Line(DBG_RED, "hours = %2.2ld", (long)v.hours);
    Line(DBG_RED, "minutes = %2.2ld", (long)v.minutes);
    Line(DBG_RED, "seconds = %2.2ld", (long)v.seconds);
    Line(DBG_RED, "month = %ld", (long)v.month);
    Line(DBG_RED, "day = %ld", (long)v.day);
    Line(DBG_RED, "year = %ld", (long)v.year);
    Line(DBG_RED, "instance = %ld", (long)v.instance);
}

namespace {

void AngleLine(const char* name, int32_t angle) {
    // Prints the raw angle, then the angle shifted right by 16.
    Line(DBG_RED, "%s = %ld (%ld)", name, (long)angle, (long)(angle >> 16));
}

}  // namespace

void dbg_DrawChaseAngles(void) {
    Start(kTop);
    Line(DBG_RED, "CHASE ANGLES:");
    const FixAngles& v = view_State.angles;
    AngleLine("YAW", v.heading);
    AngleLine("PITCH", v.pitch);
    AngleLine("ROLL", v.roll);
    // The player's angle changes of the last frame.
    const ObjectRecord* p = net_Process.client.Client_PlayerObject;
    // Zero angles are used when there is no player object.
    const FixAngles d = p ? p->rates : FixAngles{};
    AngleLine("DELTA YAW", d.heading);
    AngleLine("DELTA PITCH", d.pitch);
    AngleLine("DELTA ROLL", d.roll);
    // The player's pitch change of its last step.
    AngleLine("PLAYER DELTA_PITCH", p ? sim_Process.plane_player.plane_AttitudeChange.pitch : 0);
}

void dbg_DrawRing3D(const MathVec3* position, int32_t colour, float radius) {
    if (!position) return;
    MathFrame f;
    // The ring lies in the plane of the current aircraft's orientation, or in the identity frame
    // when there is none.
    f.pos = *position;
    if (sim_Flight.plane.plane_Current)
        math_Mat33Copy(&f.rot, &sim_Flight.plane.plane_Current->orientation);
    else
        math_Mat33Identity(&f.rot);
    // The point one radius along the frame's third row, projected.
    auto project = [&](FixScreenPoint* out) {
        // The point at radius × the third row of the frame, offset from the centre.
        const MathVec3 at = {f.pos.x + radius * f.rot.m[2][0], f.pos.y + radius * f.rot.m[2][1],
                             f.pos.z + radius * f.rot.m[2][2]};
        FixWorldPos w;
        fix_FloatToWorld(&at, &w);
        // True when draw_ProjectPoint3D returns 0, meaning the point projected.
        return draw_ProjectPoint3D(&w, out) == 0;
    };
    // 16 steps of 22.5 come to 360, so the last segment ends where the first began. Each segment
    // is drawn only when both of its ends projected.
    for (int32_t i = 0; i < 16; i++) {
        FixScreenPoint a, b;
        const bool first = project(&a);
        math_RotateRows02(&f.rot, 22.5f);
        const bool second = project(&b);
        if (first && second) draw_Line(a.x, a.y, b.x, b.y, colour);
    }
}

namespace {

// The ring page: a ring around the current aircraft in its own level plane.
constexpr float kRingRadius = 30.0f;
void DrawAircraftRing(void) {
    // Without a current plane, the ring page draws nothing.
    if (sim_Flight.plane.plane_Current) dbg_DrawRing3D(&sim_Flight.plane.plane_Current->position, DBG_WHITE, kRingRadius);
}

}  // namespace

void dbg_ReadoutFill(const char* templ, int32_t value, char* out, size_t size) {
    // A null or zero-size output is left untouched; a null template leaves the output empty.
    if (!out || size == 0) return;
    out[0] = 0;
    if (!templ) return;
    // Only the first run of '#' is filled; its width is the number of consecutive '#' characters.
    const char* run = strchr(templ, '#');
    size_t width = 0;
    if (run)
        while (run[width] == '#') width++;
    // The template is copied first, so the digits later overwrite the run in place.
    text_CopyZ(out, templ, size);
    // When there is no run, or the run does not fit wholly within size, the plain copy is kept,
    // '#' characters and all.
    if (!run || (size_t)(run - templ) + width >= size) return;
    char* digits = out + (run - templ);
    const bool negative = value < 0;
    // The negation is done in 64 bits, so -2147483648 becomes 2147483648 without overflow.
    uint64_t v = negative ? (uint64_t)(-(int64_t)value) : (uint64_t)value;
    // For a negative value, one place of the run is taken by '-'. A width of 1 then leaves no room
    // for digits.
    const size_t room = negative ? width - 1 : width;
    uint64_t limit = 1;
    // limit is 10 to the power of room, the first value that does not fit.
    for (size_t i = 0; i < room; i++) limit *= 10;
    // A value that does not fit fills the run with nines. For example, "###" with 1234 gives
    // "999", and with -1234 gives "-99".
    if (room == 0 || v >= limit) {
        for (size_t i = 0; i < width; i++) digits[i] = '9';
        if (negative && width) digits[0] = '-';
        return;
    }
    // Digits fill from the right, padded with zeros. For example, "###" with 7 gives "007", and
    // with -7 gives "-07".
    for (size_t i = width; i-- > (negative ? 1u : 0u);) {
        digits[i] = (char)('0' + v % 10);
        v /= 10;
    }
    if (negative) digits[0] = '-';
}

void dbg_DrawReadoutTemplates(void) {
    const NetBookkeeping b = net_Bookkeeping();
    const ObjectRecord* p = net_Process.client.Client_PlayerObject;
    const _PLANE* plane = sim_Flight.plane.plane_Current;
    // Jet state is read only when the plane's descriptor is plane_TypeKrx; otherwise every jet
    // value is 0.
    const JetState* jet =
        plane && plane->descriptor == &sim_Process.plane.plane_TypeKrx ? &jet_Record(const_cast<_PLANE*>(plane))->state : nullptr;
    // Reads a float member of the jet state through a member pointer, scales it and truncates it,
    // or returns 0 without a jet.
    auto scaled = [&](float JetState::*field, float scale) { return jet ? (int32_t)(jet->*field * scale) : 0; };
    // The eleven values line up by index with dbg_ReadoutTemplates[0..10]; inserting one shifts
    // every later line.
    const int32_t values[11] = {
        frame_Process.render_FrameCounter,
        jet ? (int32_t)(jet->engine.rpm * 1000.0f) : 0,
        net_Flight.client.Client.packetFrame,
        FreeChainLength(b.clientObjectFree),
        p ? p->hitPoints : 0,
        scaled(&JetState::relPitch, 1000.0f),
        scaled(&JetState::lift, 1000.0f),
        scaled(&JetState::drag, 1000.0f),
        jet ? (int32_t)(jet->lift * jet->liftFactor * 1000.0f) : 0,
        scaled(&JetState::knots, 1.0f),
        jet ? (int32_t)((jet->speed - jet->speedPrev) * 100000.0f) : 0,
    };
    Start(kTop);
    char line[DBG_LINE_SIZE];
    for (int32_t i = 0; i < 11; i++) {
        dbg_ReadoutFill(dbg_ReadoutTemplates[i], values[i], line, sizeof line);
        Line(DBG_RED, "%s", line);
    }
    // The two counter strings are used directly as format strings, each taking one int.
    Line(DBG_RED, dbg_ReadoutSync, (int32_t)net_Flight.client.Client.objectsSynced);
    Line(DBG_RED, dbg_ReadoutAvailDcbs, FreeChainLength(b.commonObjectFree));
}

int32_t dbg_TestShot(void) {
    const ObjectRecord* p = net_Process.client.Client_PlayerObject;
    // Returns 0 when there is no player object or it has no target.
    if (!p || !p->target) return 0;
    constexpr int32_t kTestShotType = 3;
    constexpr int32_t kTestShotSteps = 5000;
    constexpr int64_t kTestShotReach = 0x100000;
    // A local zeroed record whose object stands in for the weapon being tested.
    _COMMON_DCB scratch{};
    ObjectRecord* w = &scratch.object;
    weapon_FieldsInit(w, &weapon_Types[kTestShotType]);
    w->position = p->position;
    w->velocity = p->velocity;
    w->angles = p->angles;
    w->target = p->target;
    // The guided bomb's step without an aim point: its fall.
    // It ends at the ground, or below the sea floor of height 0 (the height
    // wraps there).
    auto ended = [&] { return fx_EffectGroundTest(w) || (int32_t)w->position.y < 0; };
    // At most kTestShotSteps steps; the shot also stops early once ended() is true.
    for (int32_t i = 0; i < kTestShotSteps && !ended(); i++) weapon_StoreStep(w);
    const FixWorldPos& t = p->target->position;
    // Each difference is cast to int32 before widening, so wrapped differences come out as small
    // signed values. The squares are summed in 64 bits.
    const int64_t dx = (int64_t)(int32_t)(w->position.x - t.x), dy = (int64_t)(int32_t)(w->position.y - t.y),
                  dz = (int64_t)(int32_t)(w->position.z - t.z);
    // The squared distance is compared with the squared reach, so no square root is needed.
    return dx * dx + dy * dy + dz * dz <= kTestShotReach * kTestShotReach ? 1 : 0;
}

// ---- Switches ----

namespace {

// Maps a developer word to the function that draws that page.
struct ReadoutPage {
    const char* word;
    void (*draw)(void);
};
// The position in this table is the page's bit in dbg_ReadoutPages, so reordering the table
// changes which bit each word flips. The 19 entries fit in 32 bits.
const ReadoutPage kPages[] = {
    {"page terrain", dbg_DrawTerrainInfo},  {"page voices", dbg_DrawVoiceTable},
    {"page framerate", dbg_DrawFrameRateLine}, {"page net", dbg_DrawNetStatistics},
    {"page timing", dbg_DrawTimingPage},    {"page position", dbg_DrawPositionPage},
    {"page locale", dbg_DrawLocale},        {"page objects", dbg_DrawObjectLists},
    {"page airdata", dbg_DrawAirDataPage},  {"page targets", dbg_DrawTargetLists},
    {"page feedback", dbg_DrawFeedbackPage},
    {"page message", dbg_DrawMessageAt},    {"page terraincount", dbg_DrawTerrainCount},
    {"page seeker", dbg_DrawSeekerPage},    {"page clearance", dbg_DrawClearancePrediction},
    {"page version", dbg_DrawVersionPage},  {"page chase", dbg_DrawChaseAngles},
    {"page ring", DrawAircraftRing},        {"page readouts", dbg_DrawReadoutTemplates},
};
constexpr int32_t kPageCount = (int32_t)(sizeof kPages / sizeof kPages[0]);

}  // namespace

int32_t dbg_ReadoutWord(const char* text) {
    // Null text is not a readout word.
    if (!text) return 0;
    // "test shot": the guided bomb dropped now, as the debug text says.
    if (strcasecmp(text, "test shot") == 0) {
        dbg_TextPrint(dbg_TestShot() ? "TEST SHOT: HIT" : "TEST SHOT: MISS");
        return 1;
    }
    for (int32_t i = 0; i < kPageCount; i++)
        if (strcasecmp(text, kPages[i].word) == 0) {
            DbgreadoutProcess& r = debug_Process.dbgreadout;
            // XOR toggles the bit, so saying the same word again turns the page off.
            r.dbg_ReadoutPages ^= 1u << i;
            // The timing page's own flag is copied from its bit after each toggle.
            if (kPages[i].draw == dbg_DrawTimingPage) r.dbg_TimingPageShown = (r.dbg_ReadoutPages >> i) & 1;
            return 1;
        }
    return 0;
}

namespace {

// Test hook: KRX_OVERLAYPAGES names overlay pages shown from the first
// frame on ("ai", "counters", "time", "triggers", separated by commas); the
// trigger page puts the zoom keys in list mode, which scrolls it.
void OverlayPagesFromEnvironment(void) {
    if (debug_Process.dbgreadout.overlayPagesRead) return;
    // The flag is set before reading, so the environment is consulted only once, even when the
    // variable is unset.
    debug_Process.dbgreadout.overlayPagesRead = true;
    const char* env = getenv("KRX_OVERLAYPAGES");
    if (!env) return;
    static const char* const kNames[DBG_SELECTORS] = {"ai", "counters", "time", "triggers"};
    for (int32_t i = 0; i < DBG_SELECTORS; i++) {
        const size_t n = strlen(kNames[i]);
        // Only whole comma-separated items match. "time,ai" selects both pages, while "aim" does
        // not select "ai"; a later occurrence is still tried.
        for (const char* p = env; (p = strstr(p, kNames[i])) != nullptr; p += n)
            if ((p == env || p[-1] == ',') && (p[n] == ',' || p[n] == 0)) debug_Process.dbgoverlay.dbg_OverlaySelect[i] = 1;
    }
    // Selecting the triggers page also calls dbg_TriggerPageShow(1).
    if (debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_TRIGGERS]) dbg_TriggerPageShow(1);
}

}  // namespace

void dbg_ReadoutFrame(void) {
    // Called every frame, but it acts only on the first call.
    OverlayPagesFromEnvironment();
    // Pages draw in table order. Pages that use the running line each restart at (10, 10), so two
    // of them switched on at once write over the same area.
    for (int32_t i = 0; i < kPageCount; i++)
        if (debug_Process.dbgreadout.dbg_ReadoutPages & (1u << i)) kPages[i].draw();
}
