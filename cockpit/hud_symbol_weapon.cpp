// The HUD's target and weapon symbols: the target information lines, the
// radar-contact boxes, the target-direction arrow and the weapon symbology
// the sequencer chooses by the current weapon (gun sights, missile circles,
// ground-attack cross and bomb fall line).
#include "base/cvar.h"
#include "cockpit/hud_draw.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/life.h"
#include "base/math.h"
#include "base/text.h"
#include "cockpit/avion.h"
#include "cockpit/avion_cue.h"
#include "display/dsurf.h"
#include "display/pal.h"
#include "display/rast.h"
#include "display/stroke.h"
#include "net/client.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "render/view.h"
#include "sim/flight_jet.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/upcalls.h"
#include "sim/weapon.h"
#include "world/gamemode.h"
#include "world/world_state.h"

// Carries what this file's functions keep between frames: the seeker state, the last logged target
// name, the flag that lets hud_TargetArrow draw, the smoothed lead-sight pipper and the funnel's
// centre samples.
HudSymbolWeaponFlight hud_symbol_weapon_Flight;
LIFE_RECORD(LIFE_FLIGHT, hud_symbol_weapon_Flight)

namespace {

// Value-initialising the whole record clears every field at once, including the pipper, which then
// smooths in again from the origin.
void HudSymbolWeaponFlightForget(void) { hud_symbol_weapon_Flight = {}; }
LIFE_RESET(LIFE_FLIGHT, HudSymbolWeaponFlightForget, "hud_symbol_weapon")

constexpr int32_t kGunRange = 190 << 16;        // the sights' longest range
// A range at or beyond this closes the funnel's range circle to a full 512 steps; smaller ranges
// draw a proportional arc.
constexpr int32_t kGunRangeFull = 49807360;      // the range circle closes here
constexpr int32_t kFunnelSide = 0x14000;         // 1.25: the funnel's half-width
constexpr int32_t kSeekerDistance = 13434880;    // 1000 m ahead

// Clamps a 64-bit intermediate into int32 so scaled offsets and pipper steps saturate instead of
// wrapping.
int32_t Sat(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }
// Converts HUD layout units into 1/128-pixel offsets at the frame's scale, where 512 is one to
// one; with HudScaleX at 1024, 8 units become 16.
int32_t UnitsX(int64_t u) { return Sat((u * hud_frame_Flight.HudScaleX) >> 9); }
int32_t UnitsY(int64_t u) { return Sat((u * hud_frame_Flight.HudScaleY) >> 9); }
// Drops the 7 fraction bits to whole pixels for the shape calls; the arithmetic shift rounds
// negative coordinates down.
FixScreenPoint Pixels(FixScreenPoint p) { return {p.x >> 7, p.y >> 7}; }
void Line(FixScreenPoint a, FixScreenPoint b) { hud_LineDraw(a, b, hud_frame_Flight.HudColour); }

bool Armed(void) { return sim_Flight.plane.plane_Current && (sim_Flight.plane.plane_Current->flags & PLANE_ARMED); }
// The weapon id is checked first because a negative id means no weapon, and weapon_Current's kind
// is then not read.
bool AirToAir(void) { return sim_Flight.weapon.weapon_CurrentId >= 0 && (sim_Flight.weapon.weapon_Current.kind & WEAPON_AIR_TO_AIR); }
// The unlimited-stores setting counts as holding a store, so missile symbology shows even with
// none left.
bool StoreHeld(void) { return cvar_Get(CVAR_UNLIMITED_STORES) || ord_CountById(sim_Flight.weapon.weapon_CurrentId) >= 1; }

// A vector in the frame of the given attitude into the world.
FixVec3 ToWorld(const FixAngles& a, const FixVec3& v) {
    FixSinCosBlock b;
    // Each angle is negated through uint32 so that negating the most negative angle wraps instead
    // of overflowing.
    fix_SinCosAngles((int32_t)(0u - (uint32_t)a.heading), (int32_t)(0u - (uint32_t)a.pitch),
                     (int32_t)(0u - (uint32_t)a.roll), &b);
    fix_TrigToDouble(&b);
    FixVec3 out;
    // fix_RotateAllInverse is given only the two vectors, so the rotation it applies is the one
    // the two calls above set up; keep those calls first and in this order.
    fix_RotateAllInverse(&out, &v);
    return out;
}

// A world vector from the aircraft into its own frame.
FixVec3 ToAircraft(const ObjectRecord* aircraft, const FixVec3& v) {
    FixSinCosBlock b;
    // Same negated angles as ToWorld but the forward rotation, turning a world offset into the
    // aircraft's frame.
    fix_SinCosAngles((int32_t)(0u - (uint32_t)aircraft->angles.heading), (int32_t)(0u - (uint32_t)aircraft->angles.pitch),
                     (int32_t)(0u - (uint32_t)aircraft->angles.roll), &b);
    fix_TrigToDouble(&b);
    FixVec3 out;
    fix_RotateAll(&out, &v);
    return out;
}

FixVec3 Between(const FixWorldPos& from, const FixWorldPos& to) {
    // World coordinates subtract as unsigned and are reinterpreted as signed, so the offset comes
    // out right across the wrap as long as the two points lie within half the coordinate range.
    return {(int32_t)(to.x - from.x), (int32_t)(to.y - from.y), (int32_t)(to.z - from.z)};
}

// A world vector projected as a direction: 0 in front.
int32_t ProjectWorld(const FixVec3& world, FixScreenPoint* out) {
    FixVec3 camera;
    // No eye position is subtracted: only the direction is projected, so the result stays the same
    // however far away the point is.
    hud_CameraVector(&world, &camera);
    return hud_ProjectDirection(&camera, out);
}

// A world point seen from the eye; the depth is returned through depth.
int32_t ProjectPoint(const FixWorldPos& p, FixScreenPoint* out, int32_t* depth = nullptr) {
    FixVec3 camera;
    const FixVec3 d = Between(view_State.position, p);
    hud_CameraVector(&d, &camera);
    // The camera-space z is the depth ContactBox tests; it is written before projecting, whether
    // or not the point turns out to be on screen.
    if (depth) *depth = camera.z;
    return hud_ProjectDirection(&camera, out);
}

// One gun sample: the point `range` ahead (and `side` across) of the
// attitude the aircraft will have turned to by the time the rounds get
// there, with the gun's elevation.
FixScreenPoint GunSample(const ObjectRecord* player, int32_t range, int32_t side) {
    // The flight time scales with range: for the longest sight range of 190 << 16, time is -47.5
    // frames in 16.16, so with a heading change of 100 per frame the sample's heading moves by
    // -4750.
    const int64_t time = -(int64_t)range / 4;  // 16.16 frames, backwards
    FixAngles a = player->angles;
    a.heading = (int32_t)((uint32_t)a.heading + (uint32_t)((time * sim_Process.plane_player.plane_AttitudeChange.heading) >> 16));
    // gunParameters[3] is added to the pitch only, tilting every sample by the gun's elevation.
    a.pitch = (int32_t)((uint32_t)a.pitch + (uint32_t)((time * sim_Process.plane_player.plane_AttitudeChange.pitch) >> 16) +
                        (uint32_t)sim_Process.plane.plane_CurrentDescriptor.gunParameters[3]);
    a.roll = (int32_t)((uint32_t)a.roll + (uint32_t)((time * sim_Process.plane_player.plane_AttitudeChange.roll) >> 16));
    FixScreenPoint p;
    ProjectWorld(ToWorld(a, {side, 0, range}), &p);
    return p;
}

void SeekerStateRefresh(void) {
    const uint8_t mode = sim_Flight.weapon_seek.weapon_LockState;
    // Only weapons 1 and 2 have a seeker state; lock state 1 maps to 1 and any other nonzero lock
    // state maps to 2.
    if ((sim_Flight.weapon.weapon_CurrentId != 1 && sim_Flight.weapon.weapon_CurrentId != 2) || mode == 0) hud_symbol_weapon_Flight.HudSeekerState = 0;
    else hud_symbol_weapon_Flight.HudSeekerState = mode == 1 ? 1 : 2;
}

void Rotated(const HudShape* shape, FixScreenPoint at, int32_t angle, int32_t size) {
    // The size argument is passed through as the rotated shape's scale; callers pass HudScaleX so
    // the shape grows with the HUD.
    hud_ShapeDrawRotated(shape, Pixels(at), angle, size);
}

// The contact's box; false when it was left out.
bool ContactBox(ObjectRecord* player, ObjectRecord* contact, bool isTarget) {
    // A hidden, too near, behind-the-eye or off-screen contact returns false; for the target, that
    // false is what raises HudTargetOffscreen and so the direction arrow.
    if (!obj_LineOfSight(player, &contact->position)) return false;
    FixScreenPoint p;
    int32_t depth = 0;
    ProjectPoint(contact->position, &p, &depth);
    // The projection's own result is not used; the depth floor of 0x1000 and the on-screen test
    // decide alone.
    if (depth <= 0x1000 || !hud_PointOnScreen(p)) return false;
    const int32_t hw = UnitsX(8), hh = UnitsY(8);
    // Lock states 2 to 4 count as locked, and only for the current target.
    const bool locked = isTarget && sim_Flight.weapon_seek.weapon_LockState >= 2 && sim_Flight.weapon_seek.weapon_LockState <= 4;
    // The checks run in order: weapon 3 shows every contact as a plain box, before the alliance
    // cross or the lock diamond are considered.
    if (sim_Flight.weapon.weapon_CurrentId == 3) {
        hud_BoxDraw(p, hw, hh);
    } else if (contact->flags & OBJ_FLAG_ALLIANCE_B) {
        hud_BoxDraw(p, hw, hh);
        hud_CrossDraw(p, hw, hh);
    } else if (locked) {
        hud_DiamondDraw(p, hw, hh);
        hud_BoxDraw(p, hw, hh);
    } else {
        hud_BoxDraw(p, hw, hh);
    }
    return true;
}

void Text(const char* text, int32_t ux, int32_t uy) {
    // The stroke font takes coordinates at twice the HUD's point scale, so both are doubled; the
    // text is drawn right-aligned at that point.
    font_DrawStrokeTextC(text, 2 * (hud_frame_Flight.HudCentre.x + UnitsX(ux)), 2 * (hud_frame_Flight.HudCentre.y + UnitsY(uy)), hud_frame_Flight.HudColour,
                         FONT_STROKE_RIGHT);
}

}  // namespace

// ---- Target information, contact boxes and the arrow ----

void hud_TargetInfo(void) {
    ObjectRecord* player = net_Process.client.Client_PlayerObject;
    // Hidden info returns early, and so does an air-to-air weapon while air info is hidden.
    if (!player || !hud_symbol_Flight.hud_InfoShown || (AirToAir() && !hud_symbol_Flight.hud_InfoAirShown)) return;
    ObjectRecord* target = player->target;
    if (!target) return;
    char line[64];
    if (target->known) {
        obj_DisplayName(target, line, sizeof line);
        Text(line, 122, 82);
        char* shown = hud_symbol_weapon_Flight.HudTargetShown;
        // Logging only when the name differs from the stored copy keeps the log to one line per
        // target change instead of one per frame.
        if (strcmp(shown, line) != 0) {
            snprintf(shown, sizeof hud_symbol_weapon_Flight.HudTargetShown, "%s", line);
            plat_SimLog("hud", "target text %s", line);
        }
    } else {
        // An unknown target shows only this placeholder; its range and closure lines are skipped.
        const char* unknown = hud_StringGet(402);
        Text(unknown ? unknown : "???", 122, 82);
        return;
    }
    const char* format = hud_StringGet(410);
    // Division binds before the shift: half-distance / 190, then >> 16 leaves whole display units.
    hud_InsertNumber(format ? format : "???", obj_DistanceHalf(player, target) / 190 >> 16, line, sizeof line);
    Text(line, 122, 89);
    // The closure rate reads the aircraft's motion through a copy: the
    // player object itself stays as the simulation left it.
    ObjectRecord own = *player;
    own.velocity = player->motion;
    format = hud_StringGet(412);
    hud_InsertNumber(format ? format : "???", avion_ClosureRate(&own, target), line, sizeof line);
    Text(line, 122, 96);
}

void hud_ContactBoxes(void) {
    // Cleared first, so the arrow draws only when this frame's pass found the target's box left
    // out; hud_ContactBoxes must run before hud_TargetArrow in a frame.
    hud_symbol_weapon_Flight.HudTargetOffscreen = 0;
    ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player || !hud_symbol_Flight.hud_InfoShown) return;
    const bool air = AirToAir();
    const bool skipAll = !hud_symbol_Flight.hud_InfoAirShown && air;
    ObjectRecord* target = player->target;
    // Weapons flagged with a target list box the seeker's list; all others box the server's
    // candidates, and the count is bounded by that list's capacity.
    const bool longList = sim_Flight.weapon.weapon_CurrentId >= 0 && (sim_Flight.weapon.weapon_Current.kind & WEAPON_TARGET_LIST);
    const int32_t count = longList ? sim_Flight.weapon_seek.weapon_TargetCount : sim_ServerLevel.obj_target.obj_CandidateCount;
    const int32_t capacity = longList ? WEAPON_TARGET_LIST_SIZE : OBJ_CANDIDATES;
    const int32_t solid = hud_shape_Flight.hud_LineSolid;
    // Other contacts are boxed only in single-player or with an air-to-air weapon, and are drawn
    // with hud_LineSolid cleared, while the target is drawn with it set.
    if (!skipAll && (world_Process.level.level_GameMode.singlePlayer || air)) {
        hud_shape_Flight.hud_LineSolid = 0;
        for (int32_t i = 0; i < count && i < capacity; i++) {
            ObjectRecord* c = longList ? sim_Flight.weapon_seek.weapon_TargetList[i].object : sim_ServerLevel.obj_target.obj_Candidates[i];
            if (c && c != target) ContactBox(player, c, false);
        }
    }
    hud_shape_Flight.hud_LineSolid = 1;
    // When skipAll holds, the target is not tried and the offscreen flag stays clear, so no arrow
    // appears either.
    if (!skipAll && target && !ContactBox(player, target, true)) hud_symbol_weapon_Flight.HudTargetOffscreen = 1;
    // The caller's line style is restored, whatever it was before this pass.
    hud_shape_Flight.hud_LineSolid = solid;
    // Lock states 3 and 4 also ask for the shoot cue, which hud_ShootCue can still suppress.
    if (sim_Flight.weapon_seek.weapon_LockState == 3 || sim_Flight.weapon_seek.weapon_LockState == 4) hud_ShootCue();
    SeekerStateRefresh();
}

void hud_TargetArrow(void) {
    ObjectRecord* player = net_Process.client.Client_PlayerObject;
    // Needs a surface to draw on, and draws only when this frame's contact pass flagged the target
    // as not boxed.
    if (!player || !player->target || !hud_symbol_weapon_Flight.HudTargetOffscreen || !dsurf_Process.draw_CurrentSurface.base) return;
    FixVec3 camera;
    const FixVec3 d = Between(view_State.position, player->target->position);
    hud_CameraVector(&d, &camera);
    // The screen angle of the target's camera direction; with y negated, the arrow's direction
    // below comes out as (-sin, -cos) of that angle.
    const uint32_t angle = (uint32_t)fix_Atan2(camera.x, -camera.y);
    // The tip 110 units out from the screen centre towards the target, the
    // base 8 units back and 6 wide; units of the frame's layout scale.
    const double turn = (double)(angle & FIX_ANGLE_MASK) / FIX_TURN * 6.283185307179586;
    // Vertices are in 1/128 pixel: the centre is half the surface size times 128, and layout units
    // are scaled by widthScale in 16.16.
    const double scale = dsurf_Process.draw_CurrentSurface.widthScale / 65536.0 * 128.0;
    const double cx = dsurf_Process.draw_CurrentSurface.width * 64.0, cy = dsurf_Process.draw_CurrentSurface.height * 64.0;
    // For a quarter turn, dx is -1 and dy is 0, so the arrow lies along the negative x axis, 110
    // units from the centre.
    const double dx = -std::sin(turn), dy = -std::cos(turn);  // screen direction of the target
    auto at = [&](double along, double across) {
        return PolyVertex{(int32_t)std::lround(cx + (dx * along - dy * across) * scale),
                          (int32_t)std::lround(cy + (dy * along + dx * across) * scale), 0, 0, 0};
    };
    PolyVertex tip = at(110.0, 0.0), left = at(102.0, -3.0), right = at(102.0, 3.0);
    // Pixel mode 5 takes a direct 0xFF0000 colour value; other modes take the palette index
    // nearest to pure red.
    const uintptr_t colour = rast_Process.poly_PixelMode == 5 ? 0xFF0000u : (uintptr_t)pal_NearestIndex(255, 0, 0);
    // A plain flat fill; either winding: one of the two draws.
    const uint32_t flags = rast_Process.poly_SpanState.renderFlags;
    poly_DrawPolygonTex(&tip, &left, &right, dsurf_Process.draw_CurrentSurface.base, colour, 0);
    poly_DrawPolygonTex(&tip, &right, &left, dsurf_Process.draw_CurrentSurface.base, colour, 0);
    // The draws may change the span state's render flags, so the saved flags are put back for
    // later drawing.
    rast_Process.poly_SpanState.renderFlags = flags;
}

// ---- Weapon symbology ----

void hud_SymbolSequencer(void) {
    // Only armed frames reach the weapon symbology; unarmed frames may show approach symbols
    // instead.
    const bool armed = Armed();
    const int32_t w = sim_Flight.weapon.weapon_CurrentId;
    if (armed) {
        // An armed frame drops the approach runway and the wrong-end cue before any weapon symbol
        // is drawn.
        hud_symbol_ClientLevel.HudApproachRunway = nullptr;
        hud_symbol_Flight.HudWrongEndCue = 0;
        // Weapons 2 and 17 get the long-range circle and weapon 1 the short-range one, but only
        // while a store is held; weapon 18 shows just the range scale, under the same condition.
        if ((w == 2 || w == 17) && StoreHeld()) hud_AamLongRange();
        else if (w == 1 && StoreHeld()) hud_AamShortRange();
        else if (w == 0) {
            const JetState* s = sim_Flight.plane.plane_Current ? &jet_Record(sim_Flight.plane.plane_Current)->state : nullptr;
            // No current plane counts as sight mode 0, the funnel; modes other than 0 and 1 draw
            // no gun symbol.
            const int32_t mode = s ? s->gunSightMode : 0;
            if (mode == 0) hud_GunFunnel();
            else if (mode == 1) hud_GunLeadSight();
        } else if (w == 15 || w == 16) {
            hud_GroundAttackCross();
        } else if (w == 30 || w == 31 || w == 32) {
            hud_GroundAttackCross();
            hud_BombFallLine();
        } else if (w == 18) {
            if (StoreHeld()) hud_RangeScale();
        } else if (w == 3 || w == 29 || w == 33 || w == 34 || w == 35) {
            hud_BombFallLine();
        }
    } else if (hud_ApproachTest()) {
        hud_ApproachSymbols();
    }
    // Any warning light, or a speed over the 790 knots that hud_Warnings treats as overspeed,
    // keeps the wrong-end text off, so it never competes with a warning for the centre.
    if (hud_symbol_Flight.HudWrongEndCue && avion_cue_Flight.avion_WarningLights == 0 && sim_Flight.plane.plane_Current &&
        jet_Record(sim_Flight.plane.plane_Current)->state.knots <= 790.0f)
        hud_CentreText(423);
}

void hud_AamLongRange(void) {
    // The 55-unit circle is centred on the HUD; only the small seeker circle moves.
    hud_CircleDraw(hud_frame_Flight.HudCentre, UnitsX(55), 512);
    hud_RangeScale();
    FixScreenPoint at = hud_frame_Flight.HudCentre;
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (player && player->target) {
        // The target offset is turned into the aircraft's frame so that its heading and pitch
        // compare directly with the seeker head's angles.
        const FixVec3 v = ToAircraft(player, Between(player->position, player->target->position));
        const MathVec3 f = {(float)v.x, (float)v.y, (float)v.z};
        float heading = 0.0f, pitch = 0.0f;
        math_VectorHeadingPitch(&f, &heading, &pitch);
        // The heading and pitch come as 0 to 360 degrees, the seeker's angles
        // signed: a target left of or below the nose is a small negative
        // difference, not one of nearly a turn that pins the circle to the
        // far edge.
        auto units = [](float degrees) {
            const float signedDegrees = math_WrapAngle(degrees + 180.0f) - 180.0f;
            // 5 degrees maps to 60 units and the result is clamped to ±60; for example, a
            // difference of 358 degrees wraps to -2 degrees and gives -24 units.
            const float u = signedDegrees / 5.0f * 60.0f;
            return (int32_t)(u < -60.0f ? -60.0f : u > 60.0f ? 60.0f : u);
        };
        at.x += UnitsX(units(heading - sim_Flight.weapon.weapon_SeekerHead[0]));
        // Subtracted, so a larger pitch difference moves the circle towards smaller screen y.
        at.y -= UnitsY(units(pitch - sim_Flight.weapon.weapon_SeekerHead[1]));
    }
    hud_CircleDraw(at, UnitsX(2), 512);
}

void hud_AamShortRange(void) {
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player) return;
    // The seeker's line of sight, 1000 m out along the head's direction.
    const double h = sim_Flight.weapon.weapon_SeekerHead[0] * 0.017453292519943295, e = sim_Flight.weapon.weapon_SeekerHead[1] * 0.017453292519943295;
    // Degrees of head heading and elevation become radians; y takes the elevation and z points
    // forward, in the aircraft's frame before ToWorld.
    const FixVec3 look = {(int32_t)(kSeekerDistance * std::sin(h) * std::cos(e)),
                          (int32_t)(kSeekerDistance * std::sin(e)),
                          (int32_t)(kSeekerDistance * std::cos(h) * std::cos(e))};
    FixScreenPoint c;
    ProjectWorld(ToWorld(player->angles, look), &c);
    hud_CircleDraw(c, UnitsX(20), 512);
    const int32_t m = sim_Flight.weapon.weapon_Current.secondRange / 380, range = sim_Flight.weapon.weapon_Current.seekerRange / 380;
    // 256 steps stand for the full scale m, and 512 steps close the circle; with m 20 and range
    // 10, the arc is 128, a quarter circle, clamped to 0..512.
    int32_t arc = m > 0 ? (int32_t)(256LL * range / m) : 0;
    arc = arc < 0 ? 0 : arc > 512 ? 512 : arc;
    hud_CircleDraw(c, UnitsX(16), arc);
    hud_ShapeDraw(HudShapeAamRangeTick, Pixels(c), 0, hud_frame_Flight.HudColour);
    // arc << 16 turns 512 steps into one full turn, so this tick lands at the arc's end; the angle
    // is negated to turn the same way as the arc.
    Rotated(HudShapeAamRangeTick, c, (int32_t)(0u - ((uint32_t)arc << 16)), hud_frame_Flight.HudScaleX);
    hud_ShapeDraw(HudShapeAamTicks, Pixels(c), 0, hud_frame_Flight.HudColour);
    if (player->target && m > 0) {
        const int64_t r = obj_DistanceHalf(player, player->target) / 190;
        if (r <= (20 << 16)) {
            // The caret turns a half turn (1 << 24) at r = m, matching the arc's 256 steps per
            // scale, and is drawn only within 20 scale units.
            const int64_t turn = r * 0x1000000 / ((int64_t)m << 16);
            Rotated(HudShapeAamRangeCaret, c, (int32_t)(0u - (uint32_t)turn), hud_frame_Flight.HudScaleX);
        }
    }
    hud_RangeScale();
}

void hud_GunLeadSight(void) {
    // Refreshed here too, so the seeker state is current even in gun frames.
    SeekerStateRefresh();
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player) return;
    int32_t range = kGunRange;
    if (player->target) {
        const int32_t d = obj_Distance(player, player->target);
        // The unsigned compare makes a negative distance look huge, so it keeps the full sight
        // range.
        if ((uint32_t)d < (uint32_t)kGunRange) range = d;
    }
    const FixScreenPoint p = GunSample(player, range, 0);
    // The pipper moves a quarter of the way to the new sample each frame: from 0 towards 400 it
    // goes 100, 175, 231; the difference is taken in 64 bits and saturated.
    hud_symbol_weapon_Flight.HudGunPipper.x = Sat(hud_symbol_weapon_Flight.HudGunPipper.x + ((int64_t)p.x - hud_symbol_weapon_Flight.HudGunPipper.x) / 4);
    hud_symbol_weapon_Flight.HudGunPipper.y = Sat(hud_symbol_weapon_Flight.HudGunPipper.y + ((int64_t)p.y - hud_symbol_weapon_Flight.HudGunPipper.y) / 4);
    const FixScreenPoint g = hud_symbol_weapon_Flight.HudGunPipper;
    // A zero-length line draws the centre dot.
    Line(g, g);
    hud_CircleDraw(g, UnitsX(6), 512);
    const int32_t r6x = UnitsX(6), r7x = UnitsX(7), r6y = UnitsY(6), r7y = UnitsY(7);
    Line({g.x - r6x, g.y}, {g.x - r7x, g.y});
    Line({g.x, g.y - r6y}, {g.x, g.y - r7y});
    // The right and lower ticks run 64 extra, half a pixel in 1/128 pixel.
    Line({g.x + r6x, g.y}, {g.x + r7x + 64, g.y});
    Line({g.x, g.y + r6y}, {g.x, g.y + r7y + 64});
}

void hud_GunFunnel(void) {
    // The clip window is set before the player check, so it applies even when nothing else is
    // drawn.
    hud_ClipWindowSet(0);
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player) return;
    const ObjectRecord* target = player->target;
    const bool known = target && target->known;
    int64_t range = 0;
    if (known) {
        // Twice the half distance, compared in the units of kGunRange and kGunRangeFull; at 380 <<
        // 16 the range circle shows 256 steps, half of it.
        range = 2LL * obj_DistanceHalf(player, target);
        const FixScreenPoint c = {hud_frame_Flight.HudCentre.x + UnitsX(70), hud_frame_Flight.HudCentre.y - UnitsY(30)};
        const int32_t steps = range >= kGunRangeFull ? 512 : (int32_t)(512 * range / kGunRangeFull);
        hud_CircleDraw(c, UnitsX(10), steps);
        hud_ShapeDraw(HudShapeGunRangeTick, Pixels(c), 0, hud_frame_Flight.HudColour);
    }
    static const int32_t kRanges[6] = {23 << 16, 78 << 16, 0x698000, 133 << 16, 0xA08000, 188 << 16};
    FixScreenPoint left[6], right[6];
    for (int32_t i = 0; i < 6; i++) {
        // The centre samples are stored for use beyond this function and not drawn here; the side
        // samples sit 1.25 across on either side.
        hud_symbol_weapon_Flight.HudFunnelPoints[i] = GunSample(player, kRanges[i], 0);
        left[i] = GunSample(player, kRanges[i], -kFunnelSide);
        right[i] = GunSample(player, kRanges[i], kFunnelSide);
    }
    // Six samples give five segments per side, joining nearer ranges to farther ones.
    for (int32_t i = 0; i + 1 < 6; i++) {
        Line(left[i], left[i + 1]);
        Line(right[i], right[i + 1]);
    }
    FixScreenPoint pipper = {0, 0};
    if (known && range <= kGunRange) pipper = GunSample(player, (int32_t)range, 0);
    // A pipper left at exactly (0, 0) reads as none, so a sample landing on the origin is not
    // drawn.
    if (pipper.x || pipper.y) hud_ShapeDraw(HudShapeGunPipper, Pixels(pipper), 0, hud_frame_Flight.HudColour);
}

void hud_GroundAttackCross(void) {
    FixWorldPos ground;
    // Zero from plane_SightGroundPoint means a ground point was found; the cross is drawn only if
    // that point also projects in front.
    if (plane_SightGroundPoint(&ground) == 0) {
        FixScreenPoint p;
        if (ProjectPoint(ground, &p) == 0) hud_ShapeDraw(HudShapeCcipCross, Pixels(p), 0, hud_frame_Flight.HudColour);
    }
    // Missile weapons also get the range scale with the cross.
    if (sim_Flight.weapon.weapon_Current.kind & WEAPON_MISSILE) hud_RangeScale();
}

void hud_BombFallLine(void) {
    if (!sim_Flight.weapon_seek.weapon_Impact.valid) return;
    FixScreenPoint p;
    // A nonzero projection result, such as an impact point behind the eye, draws nothing.
    if (ProjectPoint(sim_Flight.weapon_seek.weapon_Impact.point, &p) != 0) return;
    static const HudShape kDiamond[] = {{0, -2, 0, 0}, {1, 0, -3, 0}, {1, 2, 0, 0}, {1, 0, 3, 0},
                                        {1, -2, 0, 0}, {2, 0, 0, 0}};
    hud_ShapeDraw(kDiamond, Pixels(p), 5, hud_frame_Flight.HudColour);
    // The fall line runs from the impact point to the velocity marker.
    Line(p, hud_symbol_Flight.HudVelocityMarker);
    // A radius of 128 in 1/128 pixel is one pixel, fixed and not scaled with the HUD.
    hud_CircleDraw(p, 128, 512);
}
