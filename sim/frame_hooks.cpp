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
    render_SimHooksSet(h);
    render_ViewSource.plane = &plane_Current;
    render_ViewSource.lastLaunch = &weapon_LastLaunch;
    render_ViewSource.descriptor = &plane_CurrentDescriptor;
    render_ViewSource.defaultType = &plane_TypeKrx;
    render_ViewSource.stats = &plane_Stats;
}
