// The HUD's flight-path group: the velocity-vector marker with its bank
// scale and clamp cross, the pitch ladder laid out from the marker, the
// steering cue and the approach (landing) symbols.
#include "cockpit/hud_draw.h"

#include <cmath>

#include "base/life.h"
#include "base/text.h"
#include "cockpit/avion.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/project.h"
#include "display/stroke.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/view.h"
#include "base/runner.h"
#include "sim/flight_jet.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"

// Places the flight-path marker and the symbols laid out from it, in 1/128 pixel of the HUD panel.
// hud_VelocityGroup projects the aircraft's motion through the view matrix and clamps the point to
// the field that hud_FrameDraw sets. It stores the point in HudVelocityMarker, then draws the
// marker, bank scale, clamp cross and pitch ladder. The steering cue and the approach symbols read
// that stored marker, so they must be drawn after it in the frame. hud_ApproachTest picks the
// runway that hud_ApproachSymbols then draws against; that runway is kept in the client-level
// record.
HudSymbolFlight hud_symbol_Flight;
LIFE_RECORD(LIFE_FLIGHT, hud_symbol_Flight)
HudSymbolClientLevel hud_symbol_ClientLevel;
LIFE_RECORD(LIFE_CLIENT_LEVEL, hud_symbol_ClientLevel)

namespace {

void HudSymbolFlightForget(void) { hud_symbol_Flight = {}; }
LIFE_RESET(LIFE_FLIGHT, HudSymbolFlightForget, "hud_symbol")
// The approach runway is one of the client's records: forgotten with them.
void ApproachRunwayForget(void) { hud_symbol_ClientLevel = {}; }
LIFE_RESET(LIFE_CLIENT_LEVEL, ApproachRunwayForget, "hud_symbol")

constexpr int32_t kTenDegrees = 0xE38E3;
// 0x3555 / 65536 is about 0.208, so a shape unit of 95 becomes 19 pixels.
constexpr int32_t kSize = 0x3555;  // size factor of the marker's shapes

int32_t Sat(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }
int64_t Abs(int64_t v) { return v < 0 ? -v : v; }
// A 25-bit angle as a signed one, -half a turn .. half a turn.
int32_t Signed(int32_t angle) { return (int32_t)((uint32_t)angle << 7) >> 7; }

// HUD units to 1/128 pixel.
int32_t UnitsX(int64_t u) { return Sat((u * hud_frame_Flight.HudScaleX) >> 9); }
// One HUD unit is 128 of these at scale 65536; for example, UnitsY(2) = (2 * 65536) >> 9 = 256.
int32_t UnitsY(int64_t u) { return Sat((u * hud_frame_Flight.HudScaleY) >> 9); }
// Converts back to the whole pixels that the shape walkers take. The arithmetic shift rounds
// toward minus infinity.
FixScreenPoint Pixels(FixScreenPoint p) { return {p.x >> 7, p.y >> 7}; }

void Line(FixScreenPoint a, FixScreenPoint b) { hud_LineDraw(a, b, hud_frame_Flight.HudColour); }

void Rotated(const HudShape* shape, FixScreenPoint at, int32_t angle, int32_t size) {
    hud_ShapeDrawRotated(shape, Pixels(at), angle, size);
}

// Returns null when no plane is current. The angle-of-attack bracket then uses 11 degrees, which
// places it level with the marker.
const JetState* Jet(void) { return sim_Flight.plane.plane_Current ? &jet_Record(sim_Flight.plane.plane_Current)->state : nullptr; }

// The runway's forward direction on the ground, `length` world units long.
FixVec3 HeadingVector(int32_t heading, int32_t length) {
    FixSinCosBlock b;
    // Turns the forward vector by the negated heading through the inverse rotation. A negative
    // length gives the opposite direction.
    fix_SinCosAngles((int32_t)(0u - (uint32_t)heading), 0, 0, &b);
    fix_TrigToDouble(&b);
    const FixVec3 ahead = {0, 0, length};
    FixVec3 out;
    fix_RotateAllInverse(&out, &ahead);
    return out;
}

// Adds in unsigned arithmetic, so world coordinates wrap instead of overflowing.
FixWorldPos Offset(const FixWorldPos& p, const FixVec3& d) {
    return {p.x + (uint32_t)d.x, p.y + (uint32_t)d.y, p.z + (uint32_t)d.z};
}

}  // namespace

// ---- Shared helpers ----

void hud_CameraVector(const FixVec3* world, FixVec3* camera) {
    FixVec3 v = *world;
    // Loads the view matrix and then turns the vector about Y, X and Z, in that order, into camera
    // space.
    fix_TrigToDouble(&view_State.viewMatrix);
    fix_RotateAboutY(&v, &v);
    fix_RotateAboutX(&v, &v);
    fix_RotateAboutZ(&v, &v);
    *camera = v;
}

int32_t hud_ProjectDirection(const FixVec3* camera, FixScreenPoint* out) {
    // Only the direction counts: it is lengthened so that the near plane
    // does not bend a short vector, then projected.
    int64_t x = camera->x, y = camera->y, z = camera->z;
    // Returns 0 for a direction ahead of the camera. It returns -1 for a zero vector, which is
    // placed at the surface centre, and for a direction at or behind the camera, which is
    // projected with z forced to 1.
    int64_t m = Abs(x) > Abs(y) ? Abs(x) : Abs(y);
    if (Abs(z) > m) m = Abs(z);
    if (m == 0) {
        *out = {dsurf_Process.draw_CurrentSurface.centreXF, dsurf_Process.draw_CurrentSurface.centreYF};
        return -1;
    }
    // Scaling all three components by the same power of two keeps the direction and brings the
    // largest into [2^27, 2^28). For example, (0, 0, 3) is doubled 26 times to (0, 0, 201326592).
    while (m < (1 << 27)) {
        x *= 2;
        y *= 2;
        z *= 2;
        m *= 2;
    }
    while (m >= (1 << 28)) {
        x /= 2;
        y /= 2;
        z /= 2;
        m /= 2;
    }
    const FixVec3 v = {(int32_t)x, (int32_t)y, z > 0 ? (int32_t)z : 1};
    fix_ProjectToScreen(&v, out);
    return z > 0 ? 0 : -1;
}

// Draws clockwise on screen from the top of the circle, at 512 steps a turn, as chords of 16 steps
// with a shorter last chord. 512 steps give 32 chords; 128 give the quarter circle from top to
// right. Steps above 512 are held at 512, and zero or fewer steps draw nothing.
void hud_CircleDraw(FixScreenPoint c, int32_t radius, int32_t steps) {
    if (steps <= 0) return;
    if (steps > 512) steps = 512;
    const int64_t r = radius;
    auto at = [&](int32_t step) {
        // step << 16 turns a 1/512 step into a 25-bit angle. The cosine is taken as the sine a
        // quarter turn later.
        const int32_t angle = step << 16;
        return FixScreenPoint{Sat(c.x + ((r * fix_Sin(angle)) >> 16)),
                              Sat(c.y - ((r * fix_Sin(angle + (int32_t)FIX_QUARTER)) >> 16))};
    };
    FixScreenPoint from = at(0);
    for (int32_t s = 16;; s += 16) {
        const int32_t step = s < steps ? s : steps;
        const FixScreenPoint to = at(step);
        Line(from, to);
        from = to;
        if (step == steps) break;
    }
}

// ---- Velocity vector, bank scale and pitch ladder ----

void hud_VelocityMarkerDraw(void) {
    // Draws a circle of two HUD units' radius with three ticks of 0x400 each, eight pixels at any
    // scale, set above, left and right of the circle.
    const FixScreenPoint m = hud_symbol_Flight.HudVelocityMarker;
    const int32_t r = UnitsX(2);
    hud_CircleDraw(m, r, 512);
    const int32_t rise = UnitsY(2);
    Line({m.x, m.y - rise}, {m.x, m.y - rise - 0x400});
    Line({m.x - r, m.y}, {m.x - r - 0x400, m.y});
    Line({m.x + r, m.y}, {m.x + r + 0x400, m.y});
}

void hud_VelocityGroup(void) {
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player) return;
    FixVec3 camera;
    hud_CameraVector(&player->motion, &camera);
    FixScreenPoint p;
    // The return value is not checked: a direction behind the camera is still projected, and the
    // clamp pulls it to the field's edge.
    hud_ProjectDirection(&camera, &p);
    hud_symbol_Flight.HudVelocityClamped = 0;
    // Each edge is tested separately, so a point past a corner is clamped on both axes.
    // HudVelocityClamped records whether any clamp happened.
    if (p.x < hud_frame_Flight.HudFieldLeft) p.x = hud_frame_Flight.HudFieldLeft, hud_symbol_Flight.HudVelocityClamped = 1;
    if (p.x > hud_frame_Flight.HudFieldRight) p.x = hud_frame_Flight.HudFieldRight, hud_symbol_Flight.HudVelocityClamped = 1;
    if (p.y < hud_frame_Flight.HudFieldTop) p.y = hud_frame_Flight.HudFieldTop, hud_symbol_Flight.HudVelocityClamped = 1;
    if (p.y > hud_frame_Flight.HudFieldBottom) p.y = hud_frame_Flight.HudFieldBottom, hud_symbol_Flight.HudVelocityClamped = 1;
    hud_symbol_Flight.HudVelocityMarker = p;

    hud_VelocityMarkerDraw();
    Rotated(HudShapeBankScale, p, (int32_t)(0u - (uint32_t)player->angles.roll), kSize);
    if (hud_symbol_Flight.HudVelocityClamped) Rotated(HudShapeClampCross, p, 0, kSize);
    // The ladder is laid out from the marker just stored, so this call must come after that store.
    hud_PitchLadder();
}

void hud_LadderRung(int32_t angle, FixScreenPoint left, FixScreenPoint right) {
    // Folded to -90..90 degrees: past the vertical the values run back.
    int32_t a = Signed(angle);
    // Folds the angle with half a turn at 0x1000000; for example, 100 degrees becomes 80.
    if (a > (int32_t)FIX_QUARTER) a = 0x1000000 - a;
    else if (a < -(int32_t)FIX_QUARTER) a = -0x1000000 - a;
    // A rung within 0x10000 (under one degree) of level is drawn as the horizon line and gets no
    // label.
    const bool horizon = Abs(a) <= 0x10000;

    // u along the rung, v across it (down at zero roll), one HUD unit long.
    const double dx = (double)right.x - left.x, dy = (double)right.y - left.y;
    double len = std::sqrt(dx * dx + dy * dy);
    if (len < 1.0) len = 1.0;
    // u is one HUD unit along the rung in 1/128 pixel (128 at scale 65536). v is u turned a
    // quarter, so it points down the screen at zero roll.
    const double ux = dx / len * (hud_frame_Flight.HudScaleX / 512.0), uy = dy / len * (hud_frame_Flight.HudScaleY / 512.0);
    const double vx = -uy, vy = ux;
    auto along = [](FixScreenPoint p, double x, double y, double n) {
        return FixScreenPoint{Sat((int64_t)(p.x + x * n)), Sat((int64_t)(p.y + y * n))};
    };

    if (!horizon) {
        // Rounds to the nearest degree. For ten degrees, (932067 * 360 + 2^24) >> 25 = 10.
        const int32_t degrees = (int32_t)((Abs(a) * 360 + 0x1000000) >> 25);
        char label[8];
        text_Format("%d", label, sizeof label, degrees);
        const FixScreenPoint tl = along(left, ux, uy, -8), tr = along(right, ux, uy, 8);
        // Labels sit eight units outside each end. Stroke text takes 1/256 pixel, so each point is
        // raised one unit (128) and then doubled.
        font_DrawStrokeTextC(label, 2 * tl.x, 2 * (tl.y - 128), hud_frame_Flight.HudColour, 0);
        font_DrawStrokeTextC(label, 2 * tr.x, 2 * (tr.y - 128), hud_frame_Flight.HudColour, 0);
    }
    if (horizon) {
        Line(along(left, ux, uy, -24), along(left, ux, uy, 24));
        Line(along(right, ux, uy, -24), along(right, ux, uy, 24));
        return;
    }
    const bool above = a > 0;
    const int32_t solid = hud_shape_Flight.hud_LineSolid;
    // Rungs above the horizon are solid and those below use the shaped line. The end ticks are
    // always solid, and the caller's hud_LineSolid is restored afterwards.
    hud_shape_Flight.hud_LineSolid = above ? 1 : 0;
    Line(left, along(left, ux, uy, 24));
    Line(right, along(right, ux, uy, -24));
    hud_shape_Flight.hud_LineSolid = 1;
    // The ticks are three units across the rung. Above the horizon they point down, toward it, and
    // below it they point up, at zero roll.
    const double tick = above ? 3 : -3;
    Line(left, along(left, vx, vy, tick));
    Line(right, along(right, vx, vy, tick));
    hud_shape_Flight.hud_LineSolid = solid;
}

void hud_PitchLadder(void) {
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player) return;
    // The ladder uses the tighter clip of mode 1, and its labels turn with the roll. Both settings
    // are undone at the end.
    hud_ClipWindowSet(1);
    const int32_t pitch = Signed(player->angles.pitch);
    const int32_t roll = player->angles.roll;
    font_SetStrokeRotation(0, hud_frame_Flight.HudTextSize[0], hud_frame_Flight.HudTextSize[1], (int32_t)(0u - (uint32_t)roll));

    // Floor division leaves offset from 0 to just under ten degrees. At -15 degrees, -1 rounds
    // down to -2, so base is -20 and offset is 5.
    int64_t steps = pitch / kTenDegrees;
    if (pitch < 0 && pitch % kTenDegrees) steps--;
    const int32_t base = (int32_t)(steps * kTenDegrees);
    const int32_t offset = pitch - base;

    // A rung's two ends and its centre, projected relative to the HUD centre.
    auto project = [&](int32_t rungs, FixScreenPoint* l, FixScreenPoint* r) {
        FixSinCosBlock b;
        // The rung ends, 5 units out and 42 ahead, are turned by the rung's pitch less the offset
        // and then by the roll.
        fix_SinCosAngles(0, rungs * kTenDegrees - offset, (int32_t)(0u - (uint32_t)roll), &b);
        FixVec3 ends[2] = {{-5 * 65536, 0, 42 * 65536}, {5 * 65536, 0, 42 * 65536}};
        FixScreenPoint out[2];
        for (int32_t i = 0; i < 2; i++) {
            fix_TrigToDouble(&b);
            fix_RotateAboutX(&ends[i], &ends[i]);
            fix_RotateAboutZ(&ends[i], &ends[i]);
            hud_ProjectDirection(&ends[i], &out[i]);
        }
        *l = out[0];
        *r = out[1];
    };
    FixScreenPoint l0, r0, l1, r1;
    // Only rungs 0 and 1 are projected. The other rungs are placed at whole multiples of the
    // difference between those two.
    project(0, &l0, &r0);
    project(1, &l1, &r1);
    const int32_t cx = dsurf_Process.draw_CurrentSurface.centreXF, cy = dsurf_Process.draw_CurrentSurface.centreYF;
    // Projections are made about the surface centre; adding the marker's offset from that centre
    // lays the ladder out about the marker.
    const FixScreenPoint shift = {hud_symbol_Flight.HudVelocityMarker.x - cx, hud_symbol_Flight.HudVelocityMarker.y - cy};
    const FixScreenPoint step = {l1.x - l0.x, l1.y - l0.y};
    const FixScreenPoint left = {l0.x + shift.x, l0.y + shift.y}, right = {r0.x + shift.x, r0.y + shift.y};
    // Draws six rungs, two below base and three above, labelled base + k * 10 degrees in wrapping
    // unsigned sums.
    for (int32_t k = -2; k <= 3; k++) {
        const FixScreenPoint l = {Sat(left.x + (int64_t)k * step.x), Sat(left.y + (int64_t)k * step.y)};
        const FixScreenPoint r = {Sat(right.x + (int64_t)k * step.x), Sat(right.y + (int64_t)k * step.y)};
        hud_LadderRung((int32_t)((uint32_t)base + (uint32_t)(k * kTenDegrees)), l, r);
    }
    font_SetStrokeRotation(0, hud_frame_Flight.HudTextSize[0], hud_frame_Flight.HudTextSize[1], 0);
    hud_ClipWindowSet(0);
}

// ---- Steering cue ----

void hud_SteeringCue(void) {
    ObjectRecord* player = net_Process.client.Client_PlayerObject;
    FixWorldPos point;
    if (hud_SteerpointGet(player, &point) != 0) return;
    const int32_t relative = Signed((int32_t)((uint32_t)obj_Bearing(&player->position, &point) -
                                              (uint32_t)player->angles.heading));
    FixVec3 offset = {0, 0, 0};
    // On the ground the cue sits on the marker. In flight, the bearing in 512ths of a turn is held
    // at ±128 (90 degrees) and gives 32 per step in 1/128 pixel, so 90 degrees is 4096, or 32
    // pixels. The offset is then turned with the roll.
    if (!(sim_Flight.plane.plane_Current && (sim_Flight.plane.plane_Current->flags & PLANE_ON_GROUND))) {
        int32_t value = relative >> 16;
        value = value < -128 ? -128 : value > 128 ? 128 : value;
        offset.x = (int32_t)(((int64_t)value * hud_frame_Flight.HudScaleX) >> 11);
        FixSinCosBlock b;
        fix_SinCosAngles(0, 0, player->angles.roll, &b);
        fix_TrigToDouble(&b);
        fix_RotateAboutZ(&offset, &offset);
    }
    const FixScreenPoint at = {Sat((int64_t)hud_symbol_Flight.HudVelocityMarker.x + offset.x),
                               Sat((int64_t)hud_symbol_Flight.HudVelocityMarker.y + offset.y)};
    hud_CircleDraw(at, UnitsX(1), 512);
    Rotated(HudShapeSteerTail, at, (int32_t)(0u - (uint32_t)relative), kSize);
}

// ---- Approach symbols ----

int32_t hud_ApproachTest(void) {
    // Both results are cleared first, so a pass with no match leaves no runway and no wrong-end
    // cue from before.
    hud_symbol_ClientLevel.HudApproachRunway = nullptr;
    hud_symbol_Flight.HudWrongEndCue = 0;
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player || (player->stateFlags & OBJ_STATE_WAITING)) return 0;
    if (sim_Flight.plane.plane_Current && (sim_Flight.plane.plane_Current->flags & PLANE_ARMED)) return 0;
    for (const ObjCategoryList& list : sim_ServerLevel.obj.obj_CategoryLists) {
        if (list.bit != OBJ_CATEGORY_LANDING) continue;
        for (int32_t i = 0; i < list.count && i < list.capacity; i++) {
            ObjectRecord* runway = list.items[i];
            if (!runway || !(runway->flags & OBJ_FLAG_ALLIANCE_B)) continue;
            if ((uint32_t)obj_Distance(player, runway) > 149422080u) continue;
            if (Abs((int64_t)(int32_t)(runway->position.y - player->position.y)) > 20447232) continue;
            // Half a turn is 0x1000000, so 0x400000 is 45 degrees and 0xC00000 is 135. The first
            // runway within 45 degrees is taken. At 135 degrees or more the wrong-end cue is set,
            // unless hud_InfoShown, and it stays set even if a later runway matches.
            const int64_t d = Abs(Signed((int32_t)((uint32_t)runway->angles.heading -
                                                   (uint32_t)player->angles.heading)));
            if (d >= 0xC00000 && !hud_symbol_Flight.hud_InfoShown) hud_symbol_Flight.HudWrongEndCue = 1;
            if (d <= 0x400000) {
                hud_symbol_ClientLevel.HudApproachRunway = runway;
                return 1;
            }
        }
    }
    return 0;
}

void hud_ApproachSymbols(void) {
    ObjectRecord* player = net_Process.client.Client_PlayerObject;
    const ObjectRecord* runway = hud_symbol_ClientLevel.HudApproachRunway;
    if (!player || !runway) return;
    // hud_FrameDraw clears this each frame; it is set only when a runway is drawn against.
    hud_frame_Flight.HudApproachShown = 1;
    // The reference point lies behind the runway's threshold, at its height.
    const FixVec3 back = HeadingVector(runway->angles.heading, -0x780000);
    ObjectRecord reference{};
    reference.position = Offset(runway->position, {back.x, 0, back.z});

    // Course bar: a square law of the bearing off the runway's line, more
    // sensitive close in.
    const int64_t distance = obj_DistanceExactHalf(player, &reference) >> 15;
    const int64_t d = Signed((int32_t)((uint32_t)obj_BearingHalfScale(&player->position, &reference.position) -
                                       (uint32_t)runway->angles.heading));
    // At 0x800000 or more off the runway's line, none of the bars is drawn, neither the course bar
    // nor the glide-path bar nor the bracket.
    if (Abs(d) >= 0x800000) return;
    // For example, d = 65536 gives v = 393216, which is 6 units beside the marker. Inside distance
    // 49807360, v shrinks in proportion to the distance.
    int64_t v = 6 * d * Abs(d) / 65536;
    if (distance < 49807360) v = v * distance / 49807360;
    int64_t units = v / 65536;
    units = units < -90 ? -90 : units > 90 ? 90 : units;
    const FixScreenPoint m = hud_symbol_Flight.HudVelocityMarker;
    hud_ShapeDraw(HudShapeCourseBar, Pixels({Sat(m.x + UnitsX(units)), m.y}), 0, hud_frame_Flight.HudColour);

    // Glide-path bar: the glide point rises at 2.8125 degrees from the
    // reference point, as far out as the aircraft is.
    const int64_t range = (uint32_t)obj_PosDistance(&reference.position, &player->position);
    // Splits the range at 0x40000 (2.8125 degrees) into cosine and sine: a range of 65536 gives
    // ground of about 65457 and rise of about 3216.
    const int64_t ground = (range * fix_Sin((int32_t)FIX_QUARTER + 0x40000)) >> 16;
    const int64_t rise = (range * fix_Sin(0x40000)) >> 16;
    const FixVec3 out = HeadingVector(runway->angles.heading, -(int32_t)(ground > INT32_MAX ? INT32_MAX : ground));
    const FixWorldPos glide = Offset(reference.position, {out.x, Sat(rise), out.z});
    // The eye is the aircraft's position plus 80 times its motion vector.
    const FixWorldPos eye = Offset(player->position, {Sat(80LL * player->motion.x), Sat(80LL * player->motion.y),
                                                      Sat(80LL * player->motion.z)});
    FixVec3 toGlide = {(int32_t)(glide.x - eye.x), (int32_t)(glide.y - eye.y), (int32_t)(glide.z - eye.z)};
    hud_CameraVector(&toGlide, &toGlide);
    FixScreenPoint g;
    hud_ProjectDirection(&toGlide, &g);
    // The bar takes the glide point's screen height, in pixels off the marker, held at ±90.
    int64_t dy = ((int64_t)g.y - m.y) >> 7;
    dy = dy < -90 ? -90 : dy > 90 ? 90 : dy;
    hud_ShapeDraw(HudShapeGlidePathBar, {m.x >> 7, (int32_t)((m.y >> 7) + dy)}, 0, hud_frame_Flight.HudColour);

    // Angle-of-attack bracket: level with the marker at 11 degrees, 3.75
    // pixels a degree, held between 3 and 19 degrees.
    const JetState* s = Jet();
    float aoa = s ? s->relPitch : 11.0f;
    aoa = aoa < 3.0f ? 3.0f : aoa > 19.0f ? 19.0f : aoa;
    // At 15 degrees, (-4 * 65536) * 30 / 8 = -983040, and >> 9 gives -1920, which puts the bracket
    // 15 pixels above the marker. The bracket sits ten units to the left of the marker.
    const int64_t fraction = (int64_t)((11.0f - aoa) * 65536.0f) * 30 / 8;
    const int32_t off = (int32_t)(fraction >> 9);
    hud_ShapeDraw(HudShapeScaleBar, Pixels({m.x - UnitsX(10), m.y + off}), 0, hud_frame_Flight.HudColour);
}
