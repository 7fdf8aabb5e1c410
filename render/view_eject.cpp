// The ejection camera: the low chase camera that circles the pilot while
// the simulation's sequence flies him down (sim/eject.cpp). The sequence
// says which of its states ran this frame; the camera's moves for each are
// the view's.
#include "platform/simlog.h"
#include "world/objarray.h"
#include "render/render.h"
#include "render/view.h"
#include "world/objrec.h"

namespace {

int32_t Wrap25(int64_t a) { return (int32_t)((uint64_t)a & FIX_ANGLE_MASK); }

bool Outside(int32_t v, int32_t lo, int32_t hi) { return v < lo || v > hi; }
bool Within(int32_t v, int32_t lo, int32_t hi) { return v > lo && v < hi; }

void Step(int32_t distance, int32_t yaw) {
    view_Process.view_CameraDistance += distance;
    view_Process.view_LookYaw = Wrap25((int64_t)view_Process.view_LookYaw + yaw);
}

void PitchStep(int32_t d) { view_Process.view_LookPitch = Wrap25((int64_t)view_Process.view_LookPitch + d); }

// The usual pitch step: only while the pitch lies outside the level band.
void PitchStepOutside(int32_t d) {
    if (Outside(view_Process.view_LookPitch, 0x400000, 0x1800000)) PitchStep(d);
}

// In the seat: pull back, circle, look down and then level out. The pilot's
// record keeps whether the first look down is over.
void SeatStep(ObjectRecord* pilot) {
    EffectObjectFields* f = fx_Fields(pilot);
    const int32_t d = view_Process.view_CameraDistance;
    view_Process.view_CameraDistance += d < 0x38000 ? 0x100 : d < 0x60000 ? 0x400 : d < 0x90000 ? 0x100 : 0;
    view_Process.view_LookYaw = Wrap25((int64_t)view_Process.view_LookYaw - 0x4000);
    const bool lowerBand = Within(view_Process.view_LookPitch, 0x20000, 0x1000000);
    if (!f->settled) {
        if (lowerBand) PitchStep(-0x4000);
        else f->settled = 1;
    } else if (Within(view_Process.view_CameraDistance, 0x40000, 0x60000)) {
        if (lowerBand) PitchStep(-0x4000);
    } else {
        PitchStepOutside(0x2000);
    }
}

}  // namespace

void view_EjectCameraStart(ObjectRecord* pilot) {
    view_SetQuarterExtent();
    frame_Flight.render_EjectionSequence = 1;
    view_Process.view_ActiveFlag = 0;
    view_Process.view_Words.previous = nullptr;
    ViewModeRecord* mode = &view_Process.view_ModeTable[VIEW_MODE_LOW_CHASE];
    mode->viewedObject = pilot;
    mode->subView = 0;
    view_Process.view_Words.pending = mode;
    view_ModeSelect();
    view_Process.view_CameraDistance = 0x20000;
    view_Process.view_LookYaw = 0xE00000;
    view_Process.view_LookPitch = 0x6E0000;
    view_Process.view_Words.lookRoll = 0;
    if (view_cam_ClientLevel.view_CameraFirst) view_CameraDistanceSet(view_cam_ClientLevel.view_CameraFirst, 7.0f);
}

void view_EjectCameraStep(ObjectRecord* pilot, int32_t state) {
    switch (state) {
    case VIEW_EJECT_SEAT:
        if (pilot) SeatStep(pilot);
        break;
    case VIEW_EJECT_OPEN:
        Step(0x10, -0x2000);
        PitchStepOutside(0x400);
        break;
    case VIEW_EJECT_DESCENT:
        Step(-0x100, -0x2000);
        if (Within(view_Process.view_LookPitch, 0x20000, 0x1000000)) PitchStep(-0x800);
        break;
    case VIEW_EJECT_LAND:
        Step(0x40, -0x2000);
        PitchStepOutside(0x100);
        break;
    case VIEW_EJECT_STAND:
        Step(view_Process.view_CameraDistance > 0x100000 ? 0x400 : 0x40, -0x2000);
        PitchStepOutside(0x200);
        break;
    case VIEW_EJECT_LANDED_SEAT:
        Step(0x400, -0x2000);
        PitchStepOutside(0x200);
        break;
    default: break;
    }
}

void view_EjectCameraChute(void) {
    if (view_cam_ClientLevel.view_CameraFirst) view_CameraDistanceSet(view_cam_ClientLevel.view_CameraFirst, 24.0f);
}

void view_EjectCameraEnd(int32_t show) {
    plat_SimLog("eject", "end show=%d screen=%d yaw=%d pitch=%d distance=%d", show, (int)RENDER_SCREEN_DEBRIEF,
                view_Process.view_LookYaw, view_Process.view_LookPitch, view_Process.view_CameraDistance);
}
