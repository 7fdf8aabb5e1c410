// The fixed part of the HUD: airspeed, altitude and heading tapes, the
// Mach, load-factor and second-altitude readouts, the mode text, the
// steerpoint block, the weapon line, the range scale and the centre texts.
#include "cockpit/hud_draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/filetable.h"
#include "base/life.h"
#include "base/text.h"
#include "cockpit/avion.h"
#include "cockpit/avion_cue.h"
#include "display/stroke.h"
#include "net/client.h"
#include "net/net_state.h"
#include "base/runner.h"
#include "sim/flight_jet.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/level.h"
#include "world/world_state.h"

// Holds the scratch text buffers and the overspeed blink state of the airspeed box.
HudTextFlight hud_text_Flight;
LIFE_RECORD(LIFE_FLIGHT, hud_text_Flight)

namespace {

void HudTextFlightForget(void) { hud_text_Flight = {}; }
LIFE_RESET(LIFE_FLIGHT, HudTextFlightForget, "hud_text")

// The text line of the centre texts.
char g_textLine[64];

// Null when there is no current plane; each readout then falls back to zero.
const JetState* Jet(void) { return sim_Flight.plane.plane_Current ? &jet_Record(sim_Flight.plane.plane_Current)->state : nullptr; }

int32_t Knots(void) {
    const JetState* s = Jet();
    return s ? (int32_t)std::lround(s->knots) : 0;
}

// A point given in HUD units from the centre, in 1/128 pixel.
FixScreenPoint Point(int32_t ux, int32_t uy) {
    // Not saturated, unlike the other file's UnitsX; with HudScaleX at 1024, ux 10 adds 20 to the
    // centre's x.
    return {hud_frame_Flight.HudCentre.x + (int32_t)(((int64_t)ux * hud_frame_Flight.HudScaleX) >> 9),
            hud_frame_Flight.HudCentre.y + (int32_t)(((int64_t)uy * hud_frame_Flight.HudScaleY) >> 9)};
}

FixScreenPoint Pixel(int32_t ux, int32_t uy) {
    FixScreenPoint p = Point(ux, uy);
    return {p.x >> 7, p.y >> 7};
}

void Text(const char* text, int32_t ux, int32_t uy, int32_t flags) {
    const FixScreenPoint p = Point(ux, uy);
    // The stroke font takes doubled coordinates, and flags carry the alignment.
    font_DrawStrokeTextC(text, 2 * p.x, 2 * p.y, hud_frame_Flight.HudColour, flags);
}

void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { hud_LineDraw(Point(x1, y1), Point(x2, y2), hud_frame_Flight.HudColour); }

// Shapes are drawn in whole pixels with draw mode 1.
void Box(const HudShape* shape, int32_t ux, int32_t uy) { hud_ShapeDraw(shape, Pixel(ux, uy), 1, hud_frame_Flight.HudColour); }

// Scroll of a tape: (remainder x 3 / unit, rounded) - 27.
int32_t Scroll(int32_t remainder, int32_t unit) { return (remainder * 3 * 2 + unit) / (2 * unit) - 27; }

constexpr int32_t kLabelLeft = 1, kLabelRight = 2, kLabelHeading = 4, kLabelRange = 8;

}  // namespace

const char* hud_StringGet(int32_t id) {
    // Null for a negative id, no game data, a missing entry, or null or empty text; each caller
    // substitutes its own fallback.
    if (id < 0 || !world_Flight.level.level_GameData) return nullptr;
    const FileTableEntry* e = file_TableEntryGetReg((uint32_t)id, static_cast<const FileTable*>(world_Flight.level.level_GameData));
    return e && e->text && e->text[0] ? e->text : nullptr;
}

void hud_AltitudeText(int32_t feet, char* out, size_t size) {
    // Clamped to 0..99999, and the last digit always shows 0: 12345 gives "12,340" and 345 gives "
    // ,340".
    feet = feet < 0 ? 0 : feet > 99999 ? 99999 : feet;
    const int32_t thousands = feet / 1000, tens = (feet % 1000) / 10;
    if (thousands) text_Format("%2d,%02d0", out, size, thousands, tens);
    else text_Format("  ,%02d0", out, size, tens);
}

void hud_TimeToGoText(int32_t distance, float speed, char* out, size_t size) {
    // Written as !(speed > 0) so that a NaN speed also gives the placeholder.
    if (!(speed > 0.0f)) {
        text_Format("999:99", out, size);
        return;
    }
    // Seconds of distance over an hourly speed; distance 10 at 600 gives 60 s, "001:00", and 60000
    // s or more does not fit three minute digits.
    const double t = std::round((double)distance / speed * 3600.0);
    if (!(t < 60.0 * 1000.0)) {
        text_Format("999:99", out, size);
        return;
    }
    const int32_t seconds = (int32_t)t;
    text_Format("%03d:%02d", out, size, seconds / 60, seconds % 60);
}

namespace {

// The conversion letter of a format with exactly one conversion the
// formatter knows (width and precision, no other flags), else 0.
char OneConversion(const char* format) {
    // "%5.1f km" yields 'f'; "%d of %d" yields 0; "%%" pairs are skipped; a flag such as '-' stops
    // the scan and counts as the letter.
    int32_t conversions = 0;
    char letter = 0;
    for (const char* p = format; *p; p++) {
        if (*p != '%') continue;
        if (p[1] == '%') {
            p++;
            continue;
        }
        const char* q = p + 1;
        while (*q == '.' || *q == 'l' || (*q >= '0' && *q <= '9')) q++;
        conversions++;
        letter = *q;
        // A trailing '%' counts as a conversion with letter 0, so the format is treated as having
        // none.
        if (!*q) break;
        p = q;
    }
    return conversions == 1 ? letter : 0;
}

}  // namespace

void hud_InsertText(const char* format, const char* text, char* out, size_t size) {
    // With no single %s, the format is printed as plain text followed by the text, so its
    // conversions are never interpreted.
    if (OneConversion(format) == 's') text_Format(format, out, size, text);
    else text_Format("%s %s", out, size, format, text);
}

void hud_InsertNumber(const char* format, int32_t value, char* out, size_t size) {
    const char c = OneConversion(format);
    // "RNG %d" with 12 gives "RNG 12"; a format without a lone %d gets the number after a space.
    if (c == 'd') text_Format(format, out, size, value);
    else text_Format("%s %d", out, size, format, value);
}

void hud_AirspeedTape(void) {
    int32_t speed = Knots();
    // Over 790 knots the first frame only starts the blink and draws nothing; after that the box
    // shows in one phase and is hidden in the other, the phase flipping once more than 8 ticks
    // have passed, and the shown value stops at 900.
    if (speed > 790) {
        const uint32_t now = runner_Process.app_TickCount.load(std::memory_order_acquire);
        if (!hud_text_Flight.hud_SpeedOver) {
            hud_text_Flight.hud_SpeedOver = 1;
            hud_text_Flight.hud_SpeedBlinkShown = 0;
            hud_text_Flight.hud_SpeedBlinkTick = now;
            return;
        }
        // The unsigned subtraction stays right across a tick-counter wrap.
        if (now - hud_text_Flight.hud_SpeedBlinkTick > 8) {
            hud_text_Flight.hud_SpeedBlinkShown = !hud_text_Flight.hud_SpeedBlinkShown;
            hud_text_Flight.hud_SpeedBlinkTick = now;
        }
        if (!hud_text_Flight.hud_SpeedBlinkShown) return;
        if (speed > 900) speed = 900;
    } else {
        // Falling back to 790 or below resets the blink, so the next overspeed starts again
        // hidden.
        hud_text_Flight.hud_SpeedOver = 0;
        hud_text_Flight.hud_SpeedBlinkShown = 0;
    }
    const int32_t ax = -90, ay = 0;
    Box(HudShapeSpeedBox, ax, ay);
    text_Format("%3d", hud_text_Flight.hud_Scratch[0], HUD_SCRATCH_SIZE, speed);
    Text(hud_text_Flight.hud_Scratch[0], ax - 8, ay, kLabelRight);

    // At 347 knots tens is 34 and the shift is (42 + 10) / 20 - 27 = -25; tick i marks value 42 -
    // i at y = 3i - 25.
    const int32_t tens = speed / 10, shift = Scroll(speed % 10, 10);
    for (int32_t i = 0; i < 16; i++) {
        const int32_t value = tens + 8 - i, y = ay + shift + 3 * i;
        const bool major = value % 5 == 0;
        Line(ax + 7, y, ax + (major ? 12 : 10), y);
        // Labels fall on multiples of 50 knots, never negative, and are left out from tens - 2 to
        // tens + 3, where the box sits.
        if (major && value >= 0 && (value < tens - 2 || value > tens + 3)) {
            text_Format("%3d", hud_text_Flight.hud_Scratch[1], HUD_SCRATCH_SIZE, value);
            Text(hud_text_Flight.hud_Scratch[1], ax + 1, y, kLabelRight);
        }
    }
}

void hud_MachReadout(void) {
    const JetState* s = Jet();
    // Rounded to hundredths and shown unsigned: 0.856 gives "0.86".
    const int32_t value = s ? (int32_t)std::lround(s->mach * 100.0f) : 0;
    const int32_t a = value < 0 ? -value : value;
    text_Format("%d.%02d", hud_text_Flight.hud_Scratch[0], HUD_SCRATCH_SIZE, a / 100, a % 100);
    Text(hud_text_Flight.hud_Scratch[0], -90, 35, kLabelLeft);
}

void hud_GReadout(void) {
    const JetState* s = Jet();
    const int32_t value = s ? (int32_t)std::lround(s->g * 10.0f) : 0;
    // The sign is written apart, so -0.5 g shows "-0.5" although -5 / 10 is 0; positive values get
    // a space to keep the column.
    if (value < 0) text_Format("-%d.%d", hud_text_Flight.hud_Scratch[0], HUD_SCRATCH_SIZE, -value / 10, -value % 10);
    else text_Format(" %d.%d", hud_text_Flight.hud_Scratch[0], HUD_SCRATCH_SIZE, value / 10, value % 10);
    Text(hud_text_Flight.hud_Scratch[0], -90, -35, kLabelLeft);
}

void hud_ModeText(void) {
    if (!sim_Flight.plane.plane_Current) return;
    const JetState* s = Jet();
    const int32_t w = sim_Flight.weapon.weapon_CurrentId;
    const bool designating = w == 15 || w == 16 || w == 30 || w == 31 || w == 32;
    int32_t id = 427;
    // Unarmed wins over any weapon; weapons not listed keep 427.
    if (!(sim_Flight.plane.plane_Current->flags & PLANE_ARMED)) id = 424;
    else if (w == 2) id = 428;
    else if (w == 1) id = 429;
    else if (w == 0) id = s && s->gunSightMode == 1 ? 439 : 431;
    else if (designating) id = 438;
    else if (w == 17) id = 444;
    else if (w == 18) id = 437;
    else if (w == 3 || w == 29 || w == 33 || w == 34 || w == 35) id = 440;
    const char* text = hud_StringGet(id);
    if (!text) text = "???";
    if (id == 438) {
        // The sight's first flag word carries the designation bits.
        const char* second = hud_StringGet(s && (s->sight[0] & 4) ? 860 : 861);
        // The combined line goes through the shared g_textLine, so text must be drawn before
        // another function writes it.
        text_Format("%s %s", g_textLine, sizeof g_textLine, text, second ? second : "???");
        text = g_textLine;
    }
    Text(text, -102, 50, kLabelLeft);
    if (id == 438 && (sim_Flight.plane.plane_Current->flags & PLANE_SIGHT_WANTED2)) {
        const char* line = hud_StringGet(858);
        if (line) Text(line, -102, 57, kLabelLeft);
    }
}

void hud_SteerpointLabel(const HudSteerpointLabel* label) {
    if (!label) return;
    const char* text;
    // A failed condition shows entry 0; actions 6 to 8 compose the second word into their format;
    // any other action is a text id.
    if (!tacmap_LabelConditionTest(&label->condition)) {
        text = hud_StringGet(0);
    } else if (label->action >= 6 && label->action <= 8) {
        char composed[64];
        const char* format = hud_StringGet(label->action);
        if (obj_ComposeLabel(label->second, composed, sizeof composed) == 0 && format) {
            hud_InsertText(format, composed, g_textLine, sizeof g_textLine);
            text = g_textLine;
        } else {
            text = format ? hud_StringGet(0) : nullptr;
        }
    } else {
        text = hud_StringGet(label->action);
    }
    Text(text ? text : "???", -122, 89, kLabelLeft);
}

int32_t hud_SteerpointGet(ObjectRecord* player, FixWorldPos* out) {
    if (!player) return -1;
    const PlanePlayerFields* f = plane_PlayerFields(player);
    // Fails with no waypoints or an index beyond the count or the 32-entry list.
    if (!f->waypointCount || f->waypointIndex >= f->waypointCount || f->waypointIndex >= 32) return -1;
    const LevelWaypoint& w = world_Process.level.level_WaypointList.entries[f->waypointIndex];
    *out = {(uint32_t)w.x, player->position.y, (uint32_t)w.z};
    return 0;
}

void hud_SteerpointBlock(void) {
    ObjectRecord* player = net_Process.client.Client_PlayerObject;
    FixWorldPos w;
    if (hud_SteerpointGet(player, &w) != 0) return;
    const PlanePlayerFields* f = plane_PlayerFields(player);
    FixVec3 d = {(int32_t)(w.x - player->position.x), 0, (int32_t)(w.z - player->position.z)};
    // y is zeroed, so the distance is horizontal; /380 and >> 16 leave whole display units.
    const int32_t distance = (fix_ApproxLength(&d) / 380) >> 16;
    const JetState* s = Jet();
    const float speed = s ? s->speed * 40.0f * 3600.0f / 1856.232f : 0.0f;
    hud_TimeToGoText(distance, speed, hud_text_Flight.hud_Scratch[0], HUD_SCRATCH_SIZE);
    // Index 2 at distance 12 gives "012>03"; waypoints are shown counting from one.
    text_Format("%03d>%02d", hud_text_Flight.hud_Scratch[1], HUD_SCRATCH_SIZE, distance, f->waypointIndex + 1);
    Text(hud_text_Flight.hud_Scratch[0], 91, 52, kLabelLeft);
    Text(hud_text_Flight.hud_Scratch[1], 90, 59, kLabelLeft);
    // The route carries no label words: its label shows the plain entry.
    const HudSteerpointLabel label = {};
    hud_SteerpointLabel(&label);
}

void hud_AltitudeTape(void) {
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player) return;
    // position.y is read as signed, so a negative altitude clamps to 0.
    const double feet = (double)(int32_t)player->position.y / 4096.0;
    const int32_t a = feet < 0.0 ? 0 : feet > 99999.0 ? 99999 : (int32_t)feet;
    const int32_t ax = 90, ay = 0;
    Box(HudShapeAltBox, ax, ay);
    hud_AltitudeText(a, hud_text_Flight.hud_Scratch[0], HUD_SCRATCH_SIZE);
    Text(hud_text_Flight.hud_Scratch[0], ax + 8, ay, kLabelLeft);

    const int32_t hundreds = a / 100, shift = Scroll(a % 100, 100);
    for (int32_t i = 0; i < 16; i++) {
        const int32_t value = hundreds + 8 - i, y = ay + shift + 3 * i;
        const bool major = value % 5 == 0;
        Line(ax - 7, y, ax - (major ? 12 : 10), y);
        // Labels mark every 500 feet and skip hundreds - 2 to hundreds + 3 beside the box; value
        // 125 prints " 12,5", -5 prints "-00,5" and 1007 prints "100,7".
        if (!major || (value >= hundreds - 2 && value <= hundreds + 3)) continue;
        const int32_t v = value < 0 ? -value : value;
        const char* format = value < 0 ? "-%02d,%d" : v / 10 <= 99 ? " %02d,%d" : "%d,%d";
        text_Format(format, hud_text_Flight.hud_Scratch[1], HUD_SCRATCH_SIZE, v / 10, v % 10);
        Text(hud_text_Flight.hud_Scratch[1], ax - 1, y, kLabelLeft);
    }
}

void hud_HeadingTape(void) {
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player) return;
    // The low 25 bits are one turn; times 3600 and >> 25 give tenths of a degree, so a quarter
    // turn, 0x800000, reads 900, 90.0 degrees.
    const int32_t h = (int32_t)((((uint64_t)(uint32_t)player->angles.heading & 0x1FFFFFF) * 3600) >> 25);
    const int32_t degrees = h / 10, tenths = h % 10;
    const int32_t ax = 0, ay = 68;
    Box(HudShapeHeadingBox, ax, ay);
    text_Format("%03d", hud_text_Flight.hud_Scratch[0], HUD_SCRATCH_SIZE, degrees);
    Text(hud_text_Flight.hud_Scratch[0], ax, ay + 5, kLabelHeading);

    const int32_t shift = (tenths * 3 * 2 + 10) / 20;
    int32_t d = degrees - 11;
    if (d < 0) d += 360;
    // Twenty-two degrees from degrees - 11, wrapping past 359, three units apart; the tape shifts
    // left by the tenths, 0.3 units each, rounded.
    for (int32_t i = 0; i < 22; i++, d = d + 1 > 359 ? 0 : d + 1) {
        if (d % 5) continue;
        const int32_t x = ax + 3 * (i - 11) - shift;
        const bool major = d % 10 == 0;
        Line(x, ay - 1, x, ay - (major ? 5 : 3));
        if (!major) continue;
        // Degrees from the heading, -180..179: the box covers -3..+4.
        int32_t off = d - degrees;
        if (off >= 180) off -= 360;
        if (off < -180) off += 360;
        if (off >= -3 && off <= 4) continue;
        // d is at most 359, so the clamp to 35 never changes a label.
        int32_t label = d / 10;
        label = label > 35 ? 35 : label;
        text_Format("%02d", hud_text_Flight.hud_Scratch[1], HUD_SCRATCH_SIZE, label);
        Text(hud_text_Flight.hud_Scratch[1], x, ay + 5, kLabelHeading);
    }
}

void hud_SecondAltitudeBox(void) {
    const JetState* s = Jet();
    // Metres to feet.
    const double feet = s ? (double)s->aboveGround * 3.2808 : 0.0;
    const int32_t a = feet < 0.0 ? 0 : feet > 99999.0 ? 99999 : (int32_t)feet;
    Box(HudShapeAltBox2, 90, 35);
    hud_AltitudeText(a, hud_text_Flight.hud_Scratch[2], HUD_SCRATCH_SIZE);
    Text(hud_text_Flight.hud_Scratch[2], 98, 35, kLabelLeft);
    const char* left = hud_StringGet(430);
    const char* right = hud_StringGet(432);
    if (left) Text(left, 93, 35, kLabelRight);
    // No room is left right of the box inside the HUD's clip: the unit
    // stands under the box's right end.
    if (right) Text(right, 127, 44, kLabelRight);
}

void hud_WeaponLine(void) {
    if (sim_Flight.weapon.weapon_CurrentId < 0) return;
    const int32_t count = ord_CountById(sim_Flight.weapon.weapon_CurrentId);
    const char* name = hud_StringGet(sim_Flight.weapon.weapon_Current.shortText);
    if (name) text_Format("%d %s", hud_text_Flight.hud_Scratch[2], HUD_SCRATCH_SIZE, count, name);
    else text_Format("%d ???", hud_text_Flight.hud_Scratch[2], HUD_SCRATCH_SIZE, count);
    Text(hud_text_Flight.hud_Scratch[2], -122, 96, kLabelLeft);
}

void hud_RangeScale(void) {
    const int32_t m = sim_Flight.weapon.weapon_Current.secondRange / 380;
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    // The bracket: the seeker's range, in 16.16 units of the scale; where a
    // missile launched now would fall short of it, the missile's reach (a
    // missile locked beyond that never gets there).
    int64_t e = (int64_t)(sim_Flight.weapon.weapon_Current.seekerRange / 380) << 16;
    if (sim_Flight.weapon.weapon_Current.launch == WEAPON_LAUNCH_MISSILE && player)
        e = std::min(e, weapon_MissileReach(&sim_Flight.weapon.weapon_Current, player->speed) / 380);
    const int32_t ax = 82, ay = 12;
    Box(HudShapeRangeScale, ax, ay);
    if (m > 0) {
        const int32_t fractional = hud_shape_Flight.hud_ShapeFractional;
        // Fractional mode is on only for the limits shape, which takes e / m in 16.16: a bracket
        // of 10 on a scale of 20 passes 32768, a half.
        hud_shape_Flight.hud_ShapeFractional = 1;
        hud_ShapeDraw(HudShapeRangeLimits, Pixel(ax - 5, ay), (int32_t)(e / m), hud_frame_Flight.HudColour);
        hud_shape_Flight.hud_ShapeFractional = fractional;
        if (player && player->target) {
            const int64_t r = obj_DistanceHalf(player, player->target) / 190;
            if (r <= ((int64_t)m << 16)) {
                // The caret rises 48 units at full scale: at half scale it sits 24 units above ay.
                const int32_t up = (int32_t)((48 * r) / ((int64_t)m << 16));
                Box(HudShapeRangeCaret, ax - 6, ay - up);
            }
        }
    }
    // The scale's number is drawn even when m is zero or less and the bracket and caret are
    // skipped.
    text_Format("%d", hud_text_Flight.hud_Scratch[0], HUD_SCRATCH_SIZE, m);
    Text(hud_text_Flight.hud_Scratch[0], 80, -36, kLabelRange);
}

void hud_CentreText(int32_t textId) {
    const char* text = hud_StringGet(textId);
    if (!text) return;
    // Copied into the shared line, cut to 63 characters; a missing string draws nothing.
    text_Format("%s", g_textLine, sizeof g_textLine, text);
    font_DrawStrokeTextC(g_textLine, 2 * hud_frame_Flight.HudCentre.x, 2 * hud_frame_Flight.HudCentre.y, hud_frame_Flight.HudColour, 0);
}

void hud_Warnings(void) {
    const int32_t lights = avion_cue_Flight.avion_WarningLights;
    int32_t id = 0;
    // Only one warning shows: overspeed or bit 0x20 first, then bits 1, 8, 0x10, 2 and 4, in that
    // order.
    if (Knots() > 790 || (lights & 0x20)) id = 425;
    else if (lights & 1) id = 441;
    else if (lights & 8) id = 449;
    else if (lights & 0x10) id = 448;
    else if (lights & 2) id = 442;
    else if (lights & 4) id = 443;
    if (id) hud_CentreText(id);
}

void hud_ShootCue(void) {
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    // Overspeed, any warning light or no target suppresses the cue, as does a target of alliance
    // B.
    if (!player || !player->target || Knots() > 790 || avion_cue_Flight.avion_WarningLights) return;
    if (player->target->flags & OBJ_FLAG_ALLIANCE_B) return;
    // Bomb weapons show 421, every other weapon shows 419.
    hud_CentreText(sim_Flight.weapon.weapon_Current.kind & WEAPON_BOMB ? 421 : 419);
}
