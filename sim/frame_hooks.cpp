// The flight model's and the object pools' part of the renderer's frame and
// view, handed down at start-up.
#include "sim/frame_hooks.h"

#include "render/frame_hooks.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/trig.h"
#include "sim/weapon.h"

namespace {

void HudPass(void) { plane_HookHud(0); }

// The aircraft's frame-draw hook, while it flies.
void FrameDraw(void) {
    if (plane_Current && (plane_Current->flags & 0x01)) plane_HookFrameDraw(0);
}

int32_t PlayerEye(MathFrame* eye) {
    if (!plane_Current) return 0;
    eye->pos = plane_Current->position;
    eye->rot = plane_Current->orientation;
    return 1;
}

int32_t PlayerOnGround(void) { return plane_Current && (plane_Current->flags & 0x20) ? 1 : 0; }

// The current aircraft's type, or the default type without one.
int32_t TrailGeometry(int32_t* halfWidth, int32_t points[2]) {
    const _PLANE_TYPE* type = plane_Current && plane_Current->descriptor ? plane_Current->descriptor : &plane_TypeKrx;
    *halfWidth = type->trailHalfWidth;
    points[0] = type->trailPoints[0];
    points[1] = type->trailPoints[1];
    return 1;
}

uint32_t AircraftSoundType(void) { return plane_CurrentDescriptor.aircraftSoundType; }

// The aircraft neither flies nor is destroyed once its pilot has left it.
void PlayerEjected(void) {
    if (plane_Current) plane_Current->flags &= ~3u;
}

void EjectionCounted(void) { plane_Stats.ejections++; }

// A renderer message posted to the main thread: mission trigger event
// (5, value, 0, 0).
void UserEvent(uint16_t value) {
    trig_Event = TriggerEvent{};
    trig_Event.type = 5;
    trig_Event.id = value;
    trig_PostEvent();
}

}  // namespace

void sim_FrameHooksRegister(void) {
    RenderSimHooks h = {};
    h.hudPass = HudPass;
    h.frameDraw = FrameDraw;
    h.effectTake = fx_EffectTake;
    h.effectSpawnAtObject = fx_EffectSpawnAtObject;
    h.remove = obj_Remove;
    h.release = obj_Free;
    h.applyAngularRates = obj_ApplyAngularRates;
    h.bearing = obj_Bearing;
    h.elevationReverse = obj_ElevationReverse;
    h.stationPosition = ord_StationPosition;
    h.playerFields = plane_PlayerFields;
    h.userEvent = UserEvent;
    h.playerEye = PlayerEye;
    h.playerOnGround = PlayerOnGround;
    h.trailGeometry = TrailGeometry;
    h.aircraftSoundType = AircraftSoundType;
    h.playerEjected = PlayerEjected;
    h.ejectionCounted = EjectionCounted;
    render_SimHooksSet(h);
    render_ViewSource.lastLaunch = &weapon_LastLaunch;
}
