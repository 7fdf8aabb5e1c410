// The weapon overlay (the air-to-ground target list's markers, seeker and
// target boxes, bomb aim symbol, "SHOOT" and the sight's ground point) and the bomb and object markers, drawn into the
// 3D view: every world point goes through the projection, so nothing is
// drawn for a point behind the eye.
#include <cstring>

#include "base/math.h"
#include "base/text.h"
#include "base/units.h"
#include "base/cvar.h"
#include "debug/console.h"
#include "debug/dbgobj.h"
#include "debug/dbgoverlay.h"
#include "debug/debug_state.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/draw3d.h"
#include "render/render.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

constexpr int32_t FONT_SHOOT = 3;  // "key16bna.pcx"
constexpr int32_t SIGHT_SYMBOL_SIZE = 0x200000;

// The point 1000 m along the seeker's line of sight, in world units.
FixWorldPos SeekerPoint(const _PLANE* plane) {
    MathFrame f;
    f.pos = plane->position;
    math_Mat33Copy(&f.rot, &plane->orientation);
    // The head's yaw is positive to the right and its pitch positive up;
    // the row turns take the other sense.
    math_RotateRows02Neg(&f.rot, sim_Flight.weapon.weapon_SeekerHead[0]);
    math_RotateRows12Neg(&f.rot, sim_Flight.weapon.weapon_SeekerHead[1]);
    math_FrameMoveRow3(&f, 1000.0f);
    FixWorldPos p;
    fix_FloatToWorld(&f.pos, &p);
    return p;
}

void Shoot(void) {
    const BitmapFont* font = world_Flight.level.level_Fonts[FONT_SHOOT];
    if (!font) return;
    const char* text = "SHOOT";
    const int32_t x = dsurf_Process.draw_CurrentSurface.width / 2 - font_StringWidth(text, font) / 2;
    dbg_ShadowLine(font, x, dsurf_Process.draw_CurrentSurface.height / 2, DBG_CYAN, "%s", text);
}

// A white label with a black shadow at the object's position.
void Label(const ObjectRecord* o, const char* text) {
    MathVec3 at;
    fix_WorldToFloat(&o->position, &at);
    draw_LabelAt3D(&at, text, DBG_WHITE, DBG_BLACK);
}

}  // namespace

void weapon_TargetListDraw(void) {
    for (int32_t i = 0; i < sim_Flight.weapon_seek.weapon_TargetCount; i++) {
        const WeaponTargetEntry& e = sim_Flight.weapon_seek.weapon_TargetList[i];
        if (!e.object) continue;
        const FixWorldPos* p = &e.object->position;
        if (e.flags & 1) draw_Triangle3D(p, 20, WEAPON_MARKER_SLOT_LIST);
        if (e.flags & 2) draw_Diamond3D(p, 20, WEAPON_MARKER_SLOT_REBUILT);
        if (e.flags & 4) draw_Square3D(p, 20, WEAPON_MARKER_SLOT_4);
        if (e.flags & 8) {
            draw_Square3D(p, 20, WEAPON_MARKER_SLOT_8);
            draw_Diamond3D(p, 32, WEAPON_MARKER_SLOT_8);
        }
    }
}

void dbg_DrawObjectLabels(void) {
    if (!cvar_Get(CVAR_WEAPON_OVERLAY) || !world_Process.level.level_GameMode.singlePlayer) return;
    if (sim_Flight.weapon_seek.weapon_DesignationMarkers) weapon_TargetListDraw();
    const bool armed = sim_Flight.weapon.weapon_CurrentId >= 0;
    const uint8_t lock = sim_Flight.weapon_seek.weapon_LockState;
    const _PLANE* plane = sim_Flight.plane.plane_Current;
    if (armed && (sim_Flight.weapon.weapon_Current.kind & WEAPON_BIT25) && lock && plane) {
        const FixWorldPos p = SeekerPoint(plane);
        draw_Rect3D(&p, 32, 16, lock >= 2 ? DBG_RED : DBG_YELLOW);
    }
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (player && player->target) draw_Rect3D(&player->target->position, 32, 24, DBG_GREEN);
    if (armed && (sim_Flight.weapon.weapon_Current.kind & WEAPON_BOMB) && sim_Flight.weapon_seek.weapon_Impact.valid)
        draw_Symbol3D(&sim_Flight.weapon_seek.weapon_Impact.point, sim_Flight.weapon_seek.weapon_AimSymbolSize, DBG_YELLOW);
    if (lock == 3 || lock == 4) Shoot();
    if (plane && plane_SightWanted(plane) && sim_Flight.plane_player.plane_GroundSightOff != 1) {
        FixWorldPos hit;
        if (plane_SightGroundPoint(&hit) == 0) draw_Symbol3D(&hit, SIGHT_SYMBOL_SIZE, DBG_RED);
    }
}

void dbg_DrawBombDebug(void) {
    if (debug_Process.dbgobj.dbg_BombRecording) {
        for (const _WEAPON_BOMBDEBUG* b = debug_Process.dbgobj.dbg_BombDebugHead; b; b = b->next) {
            if (b->hasTarget) {
                draw_Line3D(&b->release, &b->target, DBG_YELLOW);
                draw_Line3D(&b->target, &b->aim, DBG_WHITE);
                draw_Line3D(&b->aim, &b->release, DBG_GREEN);
            }
            draw_Diamond3D(&b->release, 8, DBG_RED);
            // The bomb's marker blinks between '+' and 'x' while it falls.
            if (const ObjectRecord* w = obj_HandleResolve(&b->handle)) {
                if (frame_Process.render_FrameCounter & 1)
                    draw_Plus3D(&w->position, 8, DBG_WHITE);
                else
                    draw_Cross3D(&w->position, 8, DBG_WHITE);
            }
        }
        for (const _WEAPON_BOMBDEBUGPATH* p = debug_Process.dbgobj.dbg_BombPathHead; p; p = p->next) draw_Line3D(&p->from, &p->to, DBG_CYAN);
    }
    const NetBookkeeping lists = net_Bookkeeping();
    if (cvar_Get(CVAR_OBJECT_OVERLAY))
        for (const ObjectRecord* o = lists.serverObjects; o; o = o->next) draw_Diamond3D(&o->position, 4, DBG_RED);

    const bool hitPoints = cvar_Get(CVAR_HIT_POINT_LABELS) != 0;
    const bool signatures = cvar_Get(CVAR_SIGNATURE_LABELS) != 0;
    if (hitPoints || signatures) {
        // The labels take the small font unless one is set for them.
        BitmapFont* saved = draw_LabelFont;
        if (!draw_LabelFont) draw_LabelFont = world_Flight.level.level_Fonts[0];
        char* text = debug_Process.dbgobj_labels.dbg_LabelBuffer;
        if (hitPoints)
            for (const ObjectRecord* o = lists.serverObjects; o; o = o->next) {
                text_Format("HP=%ld/%ld", text, DBG_LABEL_SIZE, (int32_t)o->hitPoints, (int32_t)o->hitPointsMax);
                Label(o, text);
            }
        if (signatures)
            for (const ObjectRecord* list : {lists.knownObjects, lists.playerObjects})
                for (const ObjectRecord* o = list; o; o = o->next) {
                    if (!(o->flags & OBJ_FLAG_PLAYER)) continue;
                    text_Format("SIG=%ld", text, DBG_LABEL_SIZE, obj_SignatureFactor(o));
                    Label(o, text);
                }
        draw_LabelFont = saved;
    }
    if (debug_Process.dbgobj.dbg_DebugObjectsShown) dbg_DebugObjectsDraw();
}
