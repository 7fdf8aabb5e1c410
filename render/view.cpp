// View modes and the view state: which mode is current, what it looks at,
// the look angles and distance each mode keeps, and the per-frame tracking
// that lets the current sub-view's eye routine place the camera.
#include "render/view.h"
#include "base/runner.h"

#include <initializer_list>

#include "base/app.h"
#include "base/fix.h"
#include "base/life.h"
#include "display/dsurf.h"
#include "display/project.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "platform/simlog.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "sound/sndtrig.h"
#include "sound/sound_state.h"
#include "world/objrec.h"

namespace {

// One "camera" line at the first placement after a mode change: the
// camera's position and its offset from the viewed object.
void LogPlacement(const ViewModeRecord* m, const ObjectRecord* o) {
    if (!view_Process.logPending) return;
    view_Process.logPending = false;
    const FixWorldPos& c = view_State.position;
    plat_SimLog("camera", "mode=%d sub=%d x=%u y=%u z=%u dx=%d dy=%d dz=%d distance=%d",
                (int)(m - view_Process.view_ModeTable), (int)m->subView, c.x, c.y, c.z, (int32_t)(c.x - o->position.x),
                (int32_t)(c.y - o->position.y), (int32_t)(c.z - o->position.z), view_Process.view_CameraDistance);
}

// Start values that Mode() and view_ModesForget give every mode's look yaw, look pitch and
// distance; the three near planes go into each sub-view entry, and kCockpitNear also equals the
// near plane view_Process starts with.
constexpr int32_t kLookYawStart = -0x280000;
constexpr int32_t kLookPitchStart = 0x140000;
constexpr int32_t kDistanceStart = 0x50000;
constexpr int32_t kCockpitNear = 0x670;
constexpr int32_t kExternalNear = 0x4000;
constexpr int32_t kSnapNear = 0xE70;
// The death view's distance and look pitch.
constexpr int32_t kDeathDistance = 0x680000;
constexpr int32_t kDeathPitch = 0x200000;

// A 25-bit angle taken as signed.
int32_t Signed25(int32_t angle) { return (int32_t)((uint32_t)angle << 7) >> 7; }

// Each entry is {eye routine, VIEW_OPT_* bits, argument, near plane}. Reading the bits against
// view.h: 0x4810 is CHASE | ZOOM_DISTANCE | LOOK_KEYS, and 0x130 is COCKPIT_LAYERS | LOOK_TARGET |
// LOOK_KEYS. A mode with two entries steps to its next entry when it is selected while already
// applied.
const ViewSubView kCockpit[] = {{view_EyePanel7, 0x32714, 0, kCockpitNear},
                                {view_EyePanel8, 0x32701, 0, kCockpitNear}};
const ViewSubView kHud[] = {{view_EyePanel7, 0x32714, 0, kCockpitNear}};
// 0x23381 includes VIEW_OPT_TEMPORARY, so the default view is never remembered, and selecting it
// again returns to the remembered mode.
const ViewSubView kDefault[] = {{view_EyePanel8, 0x23381, 0, kCockpitNear}};
const ViewSubView kFollow[] = {{view_EyeChase, 0x4810, 0, kExternalNear}};
const ViewSubView kFlyBy[] = {{view_EyeFlyBy, 0, 0, kExternalNear}};
const ViewSubView kWingman[] = {{view_EyeChase, 0x4C10, 0, kExternalNear}, {view_EyeFlyBy, 0x400, 0, kExternalNear}};
const ViewSubView kMissile[] = {{view_EyeFlyBy, 0x400, 0, kExternalNear},
                                {view_EyeHighChase, 0x4C10, 0, kExternalNear}};
const ViewSubView kTarget[] = {{view_EyeChase, 0x4C10, 0, kExternalNear}, {view_EyeFlyBy, 0x400, 0, kExternalNear}};
const ViewSubView kLowChase[] = {{view_EyeLowChase, 0x4C10, 0, kExternalNear}};
// 0x1316 includes TEMPORARY and TRACKING, so the padlock blend eases to full while this view is
// up.
const ViewSubView kTargetLock[] = {{view_EyePadlock, 0x1316, 0, kCockpitNear}};
// The panel modes differ only in options and argument; the argument is handed to view_EyePanel
// through the entry pointer.
const ViewSubView kStatus[] = {{view_EyePanel, 0x31104, 1, kCockpitNear}};
const ViewSubView kHorizon[] = {{view_EyePanel, 0x31104, 2, kCockpitNear}};
const ViewSubView kDefence[] = {{view_EyePanel, 0x39108, 3, kCockpitNear}};
const ViewSubView kStores[] = {{view_EyePanel, 0x31104, 4, kCockpitNear}};
const ViewSubView kAttack[] = {{view_EyePanel, 0x39108, 5, kCockpitNear}};
const ViewSubView kNavigation[] = {{view_EyePanel, 0x39108, 6, kCockpitNear}};
const ViewSubView kStick[] = {{view_EyePanel, 0x31104, 9, kCockpitNear}};
const ViewSubView kThrottle[] = {{view_EyePanel, 0x31104, 10, kCockpitNear}};
// The snap views differ only in the argument that view_EyeSnapYaw reads from the entry.
const ViewSubView kSnapLeft[] = {{view_EyeSnapYaw, 0x130, 0x180, kSnapNear}};
const ViewSubView kSnapRight[] = {{view_EyeSnapYaw, 0x130, 0x80, kSnapNear}};
const ViewSubView kSnapBack[] = {{view_EyeSnapYaw, 0x130, 0x100, kSnapNear}};
const ViewSubView kTargetFromObject[] = {{view_EyeObjectToTarget, 0, 0, kExternalNear}};

// String numbers of the sub-view names (the camera messages).
const int32_t kNames[2] = {924, 925};

// N is deduced from the array, so subViewCount always matches the table. Fields follow
// ViewModeRecord's order: no viewed object, sub-view 0, the start look angles with roll 0, and the
// start distance.
template <size_t N>
constexpr ViewModeRecord Mode(const ViewSubView (&subs)[N]) {
    return {nullptr, 0, (int16_t)N, subs, kNames, kLookYawStart, kLookPitchStart, 0, kDistanceStart};
}

}  // namespace

// The view's eye is the sound room's listener: pointed at it before any
// sound is requested (at start-up).
__attribute__((constructor)) static void ViewListenerSet(void) {
    // The listener stores pointers rather than copies, so it sees each frame's position and matrix
    // as view_TrackUpdate writes them.
    sound_Process.listener = {&view_State.position, &view_State.viewMatrix};
}

// The entries must stay in VIEW_MODE_* order: 22 modes, matching VIEW_MODE_COUNT, indexed by those
// numbers everywhere.
constinit ViewProcess view_Process = {.view_ModeTable = {
    Mode(kCockpit),  Mode(kHud),     Mode(kDefault),    Mode(kFollow),     Mode(kFlyBy),     Mode(kWingman),
    Mode(kMissile),  Mode(kTarget),  Mode(kLowChase),   Mode(kTargetLock), Mode(kStatus),    Mode(kHorizon),
    Mode(kDefence),  Mode(kStores),  Mode(kAttack),     Mode(kNavigation), Mode(kStick),     Mode(kThrottle),
    Mode(kSnapLeft), Mode(kSnapRight), Mode(kSnapBack), Mode(kTargetFromObject),
}};
LIFE_PROCESS_RECORD(view_Process)
// The view being drawn (render/view.h): each frame sets it anew.
LIFE_OBJECT(LIFE_PROCESS, view_State)

void view_ModeRequest(int32_t mode) {
    // Out-of-range numbers are ignored. Nothing changes until view_ModeSelect applies the pending
    // mode.
    if (mode >= 0 && mode < VIEW_MODE_COUNT) view_Process.view_Words.pending = &view_Process.view_ModeTable[mode];
}

int32_t view_ModeCurrentGet(void) {
    ViewModeRecord* m = view_Process.view_Words.current;
    // The mode number comes from the record's offset in the table.
    return m ? (int32_t)(m - view_Process.view_ModeTable) : -1;
}

int32_t view_ViewedIsPlayer(void) {
    // A null viewed object gives 0 even when render_PlayerObject also returns null.
    return view_Process.ViewedObject && view_Process.ViewedObject == render_PlayerObject() ? 1 : 0;
}

// ViewFlags here are already the new sub-view's, because view_ModeSelect sets them first. Views
// with VIEW_OPT_REAIM_CLEARS zero the look angles but keep the live distance. Other views reload
// the angles and distance that view_TrackUpdate last stored in the mode.
void view_ReAim(void) {
    ViewModeRecord* m = view_Process.view_Words.current;
    if (view_Process.ViewFlags & VIEW_OPT_REAIM_CLEARS) {
        view_Process.view_LookYaw = view_Process.view_LookPitch = view_Process.view_Words.lookRoll = 0;
        return;
    }
    if (!m) return;
    view_Process.view_LookYaw = m->lookYaw;
    view_Process.view_LookPitch = m->lookPitch;
    view_Process.view_Words.lookRoll = m->lookRoll;
    view_Process.view_CameraDistance = m->distance;
}

// Increments the switch count even when nothing is pending.
void view_ModeSelect(void) {
    ViewStateWords& w = view_Process.view_Words;
    w.switches++;
    ViewModeRecord* mode = w.pending;
    if (!mode) return;
    // ViewFlags still hold the outgoing sub-view's bits here. If the outgoing view was temporary,
    // remembered keeps the mode from before it.
    if (!(view_Process.ViewFlags & VIEW_OPT_TEMPORARY)) w.remembered = w.current;
    uint32_t oldBits = view_Process.ViewFlags;
    w.current = mode;
    // A repeat selection of a mode that is not temporary cycles its sub-views. Example: kCockpit
    // has 2 sub-views, so from sub-view 1, next = 2 ≥ 2 wraps to 0. A repeat of a temporary view
    // goes back instead.
    if (mode == w.previous) {
        if (oldBits & VIEW_OPT_TEMPORARY) {
            view_ModeReturn();
            return;
        }
        int32_t next = mode->subView + 1;
        mode->subView = (int16_t)(next >= mode->subViewCount ? 0 : next);
    } else if (!(mode->subViews[mode->subView].options & VIEW_OPT_KEEP_SUBVIEW)) {
        mode->subView = 0;
    }
    const ViewSubView& sub = mode->subViews[mode->subView];
    view_Process.ViewFlags = sub.options;
    view_Process.view_NearPlane = sub.nearPlane;
    w.previous = mode;
    w.pending = nullptr;
    // Clearing cameraPlaced makes the next chase placement snap rather than ease.
    w.cameraPlaced = 0;
    view_Process.logPending = true;
    // Temporary views, and returns made through view_ModeReturn, keep the live look angles rather
    // than reloading them from the mode.
    if (!(view_Process.ViewFlags & VIEW_OPT_TEMPORARY) && !w.noReAim) view_ReAim();
    // Only when both the old and new sub-views carry COCKPIT_FAMILY, and vcp_Available is set, is
    // the near plane forced to kCockpitNear. An example is cockpit (0x32714) to status (0x31104).
    if ((view_Process.ViewFlags & VIEW_OPT_COCKPIT_FAMILY) && frame_hooks_Flight.vcp_Available) {
        if (oldBits & VIEW_OPT_COCKPIT_FAMILY) {
            w.cockpitToCockpit = 1;
            view_Process.view_NearPlane = kCockpitNear;
        } else {
            w.cockpitToCockpit = 0;
        }
    } else {
        w.cockpitToCockpit = 0;
    }
    // Clearing the focus object also means view_CameraCurrentGet reports no current camera.
    app_FocusObjectSet(nullptr);
}

void view_ModeSelectC(ViewModeRecord* mode) {
    view_Process.view_Words.pending = mode;
    view_ModeSelect();
}

// Falls back to the default mode when nothing is remembered or the remembered mode has no viewed
// object. previous is nulled so view_ModeSelect does not see the default as a repeat selection and
// call back into this function.
void view_ModeReturn(void) {
    ViewStateWords& w = view_Process.view_Words;
    ViewModeRecord* back = w.remembered;
    if (!back || !back->viewedObject) {
        w.previous = nullptr;
        w.remembered = &view_Process.view_ModeTable[VIEW_MODE_DEFAULT];
        w.pending = w.remembered;
        view_ModeSelect();
        return;
    }
    w.pending = back;
    // noReAim is held only across this one selection, so the remembered mode takes over the live
    // look angles.
    w.noReAim = 1;
    view_ModeSelect();
    w.noReAim = 0;
}

// The object is always stored on the mode. The current view is affected only if this is the
// current mode: its camera snaps, and a null object switches it to the cockpit.
void view_TargetSet(ViewModeRecord* mode, ObjectRecord* object) {
    if (!mode) return;
    mode->viewedObject = object;
    if (mode != view_Process.view_Words.current) return;
    view_Process.view_Words.cameraPlaced = 0;
    if (!object) view_ModeSelectC(&view_Process.view_ModeTable[VIEW_MODE_COCKPIT]);
}

void view_ObjectRemoved(ObjectRecord* object, ObjectRecord* replacement) {
    if (!object) return;
    // Without a replacement, the default mode is requested and applied at once. The missile and
    // target cameras are checked in every case.
    if (object == view_Process.ViewedObject) {
        if (replacement) {
            view_Process.ViewedObject = replacement;
            if (view_Process.view_Words.current) view_Process.view_Words.current->viewedObject = replacement;
        } else {
            view_ModeRequest(VIEW_MODE_DEFAULT);
            view_ModeSelect();
        }
    }
    for (int32_t mode : {VIEW_MODE_MISSILE, VIEW_MODE_TARGET})
        if (view_Process.view_ModeTable[mode].viewedObject == object) view_TargetSet(&view_Process.view_ModeTable[mode], replacement);
}

// Follow's sub-view is not REAIM_CLEARS or TEMPORARY, so view_ModeSelectC's re-aim loads
// kDeathDistance and kDeathPitch into the live look. Writing them after view_TargetSet keeps them
// in the record before that load.
void view_DeathView(ObjectRecord* aircraft) {
    ViewModeRecord* mode = &view_Process.view_ModeTable[VIEW_MODE_FOLLOW];
    view_TargetSet(mode, aircraft);
    mode->distance = kDeathDistance;
    mode->lookPitch = kDeathPitch;
    view_ModeSelectC(mode);
}

void view_DeathCamera(ObjectRecord* camera, int32_t wreck) {
    // The follow camera keeps whatever distance it last stored.
    ViewModeRecord* mode = &view_Process.view_ModeTable[wreck ? VIEW_MODE_TARGET_FROM_OBJECT : VIEW_MODE_FOLLOW];
    view_TargetSet(mode, camera);
    view_ModeSelectC(mode);
}

void view_EjectedClimb(void) {
    // The steps are an outside camera's. A view still in the cockpit keeps
    // its eye at rest: stepped down each frame against the look's return,
    // the cockpit would sit tilted, its panel slid up the screen, for as
    // long as the pilot climbs.
    if (view_Process.ViewFlags & VIEW_OPT_COCKPIT_LAYERS) return;
    // Each call lowers pitch by 0x6000; ten frames lower it by 0x3C000, within view_TrackUpdate's
    // clamp. The distance is set outright rather than stepped.
    view_Process.view_LookPitch -= 0x6000;
    view_Process.view_CameraDistance = 0x140000;
}

void view_Respawn(void) {
    // The cockpit is only requested; the live distance changes now.
    view_ModeRequest(VIEW_MODE_COCKPIT);
    view_Process.view_CameraDistance = 0xA0000;
    view_CamerasReset();
}

void view_TrackUpdate(ObjectRecord* lastLaunch) {
    ViewStateWords& w = view_Process.view_Words;
    // The missile camera follows the player's last launch while it flies.
    ViewModeRecord* missile = &view_Process.view_ModeTable[VIEW_MODE_MISSILE];
    // The camera is rebound only on a change, so an unchanged launch does not make the missile
    // camera snap every frame.
    if (missile->viewedObject != lastLaunch) view_TargetSet(missile, lastLaunch);
    ViewModeRecord* m = w.current;
    if (!m || !m->viewedObject) {
        // Start again once with the cockpit mode; before the player's
        // object is bound that has none either and the camera stays.
        view_ModeSelectC(&view_Process.view_ModeTable[VIEW_MODE_COCKPIT]);
        m = w.current;
        if (!m || !m->viewedObject) {
            view_Process.ViewedObject = nullptr;
            return;
        }
    }
    view_Process.ViewedObject = m->viewedObject;
    // The default mode pins the look at zero on every frame. Other modes have their pitch read as
    // signed 25-bit and clamped to -0x400000..0x780000. For example, 0x1FF0000 reads as -0x10000,
    // which is kept. Yaw is neither wrapped nor clamped here.
    if (m == &view_Process.view_ModeTable[VIEW_MODE_DEFAULT]) {
        view_Process.view_LookYaw = view_Process.view_LookPitch = w.lookRoll = 0;
    } else {
        int32_t p = Signed25(view_Process.view_LookPitch);
        if (p < -0x400000) p = -0x400000;
        if (p > 0x780000) p = 0x780000;
        view_Process.view_LookPitch = p;
    }
    // Writing the live values back each frame is what lets view_ReAim restore them later.
    m->lookYaw = view_Process.view_LookYaw;
    m->lookPitch = view_Process.view_LookPitch;
    m->lookRoll = w.lookRoll;
    m->distance = view_Process.view_CameraDistance;
    w.subViewNumber = m->subView;
    w.subViewEntry = &m->subViews[m->subView];
    if (w.subViewEntry->eye) w.subViewEntry->eye(view_Process.ViewedObject, w.subViewEntry);
    // The log line comes after the eye routine, so it records the placed position; ViewedObject is
    // non-null on this path.
    LogPlacement(m, view_Process.ViewedObject);
    FixAngles& a = view_State.angles;
    fix_SinCosAngles(a.heading, a.pitch, a.roll, &view_State.cameraTrig);
    // Negating through uint32_t wraps rather than overflowing when an angle is INT32_MIN.
    fix_SinCosAngles((int32_t)(0u - (uint32_t)a.heading), (int32_t)(0u - (uint32_t)a.pitch),
                     (int32_t)(0u - (uint32_t)a.roll), &view_State.viewMatrix);
}

void view_HitJolt(void) {
    if (!(view_Process.ViewFlags & VIEW_OPT_REAIM_CLEARS)) return;
    // Both angles are changed with unsigned wraparound. The random value is shifted 16 bits left,
    // so -32 moves the yaw by -0x200000.
    view_Process.view_LookPitch = (int32_t)((uint32_t)view_Process.view_LookPitch - 0x300000u);
    view_Process.view_LookYaw = (int32_t)((uint32_t)view_Process.view_LookYaw + ((uint32_t)math_CosmeticRandomRange(-32, 31) << 16));
}

void view_LookAnglesEase(int32_t playerOnGround) {
    ViewCameraBlock& c = view_eye_Process.view_CameraBlock;
    ViewStateWords& w = view_Process.view_Words;
    // Look return applies only when none of the input bits in mask 0x782 are set.
    uint32_t held = input_Process.actions.inmap_InputCurrent.flags & 0x782;
    if (!held && !(view_Process.ViewFlags & VIEW_OPT_LOOK_TARGET) && (view_Process.ViewFlags & VIEW_OPT_LOOK_RETURN)) {
        // Each call removes an eighth of the signed angle; yaw 0x80000 becomes 0x70000. Integer
        // division leaves magnitudes below 8 unchanged.
        view_Process.view_LookYaw -= Signed25(view_Process.view_LookYaw) / 8;
        view_Process.view_LookPitch -= Signed25(view_Process.view_LookPitch) / 8;
    }
    // The padlock blend eases by an eighth towards 0x800000 while tracking, and towards 0
    // otherwise.
    if (view_Process.ViewFlags & VIEW_OPT_TRACKING)
        c.padlockBlend += (0x800000 - c.padlockBlend) / 8;
    else
        c.padlockBlend -= c.padlockBlend / 8;
    if (view_Process.ViewFlags & VIEW_OPT_LOOK_TARGET) {
        // Signed25 takes the difference the short way around before easing by an eighth.
        view_Process.view_LookYaw += Signed25(c.targetYaw - view_Process.view_LookYaw) / 8;
        view_Process.view_LookPitch += Signed25(c.targetPitch - view_Process.view_LookPitch) / 8;
        w.lookRoll += Signed25(c.targetRoll - w.lookRoll) / 8;
    }
    ObjectRecord* player = render_PlayerObject();
    // Only when the client reports the player on the ground is the aircraft's heading rate
    // subtracted from the look yaw.
    if ((view_Process.ViewFlags & VIEW_OPT_TURN_FOLLOW) && player && playerOnGround) view_Process.view_LookYaw -= player->rates.heading;
}

void view_Reset(void) {
    view_Process.logPending = true;
    frame_Process.render_FrameCounter = 0;
    app_TimeCompressionReset();
    frame_hooks_Flight.tacmap_GoalsShown = frame_hooks_Flight.tacmap_KeysShown = 0;
    frame_Flight.render_EjectionSequence = 0;
    frame_Flight.render_EndStampFlag = frame_Flight.render_EndNotice = 0;
    // A new player object (the next map of a network game) is a new flight.
    frame_Flight.render_EndOfFlight = 0;
    // Nulling previous makes the next selection of any mode count as a change, not a repeat that
    // cycles sub-views. current is left as it is.
    view_Process.view_Words.previous = nullptr;
    view_Process.view_Words.noReAim = 0;
    view_Process.view_ModeTable[VIEW_MODE_MISSILE].viewedObject = nullptr;
    view_Process.view_ModeTable[VIEW_MODE_TARGET].viewedObject = nullptr;
    view_Process.view_ActiveFlag = 1;
    frame_hooks_Flight.tacmap_Shown = 0;
}

void view_ModesForget(void) {
    // subViewCount, subViews and subViewNames stay as Mode() set them.
    for (ViewModeRecord& m : view_Process.view_ModeTable) {
        m.viewedObject = nullptr;
        m.subView = 0;
        m.lookYaw = kLookYawStart;
        m.lookPitch = kLookPitchStart;
        m.lookRoll = 0;
        m.distance = kDistanceStart;
    }
    // With every pointer null, view_TrackUpdate selects the cockpit on the next frame. ViewFlags 0
    // lets that selection record remembered.
    view_Process.view_Words.pending = view_Process.view_Words.current = view_Process.view_Words.previous = view_Process.view_Words.remembered = nullptr;
    view_Process.ViewedObject = nullptr;
    view_Process.ViewFlags = 0;
    view_Process.logPending = true;
}

void view_StateReset(void) {
    view_Process.view_CameraDistance = kDistanceStart;
    view_Process.view_Words.cameraPlaced = 0;
    ViewCameraBlock& c = view_eye_Process.view_CameraBlock;
    c.targetYaw = c.targetPitch = c.targetRoll = 0;
    c.padlockBlend = 0;
    c.groundClearance = 0x40000;
}

void view_MissionStartReset(void) {
    // Only sets gains when the first camera exists; gains[0] is left unchanged.
    if (view_cam_ClientLevel.view_CameraFirst) {
        view_cam_ClientLevel.view_CameraFirst->settings.gains[1] = 0.15f;
        view_cam_ClientLevel.view_CameraFirst->settings.gains[2] = 0.1f;
        view_cam_ClientLevel.view_CameraFirst->settings.gains[3] = 0.05f;
    }
}

void view_SetQuarterExtent(void) {
    // The integer quarter of the clip height: clipY1 0 and clipY2 480 give 120.
    view_Process.view_Words.projectionTerm = (dsurf_Process.draw_CurrentSurface.clipY2 - dsurf_Process.draw_CurrentSurface.clipY1) / 4;
}
