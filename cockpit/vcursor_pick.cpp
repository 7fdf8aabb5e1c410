// Pointing at the virtual cockpit's panels: the cursor's per-tick and
// per-frame updates, the pick of the labelled spot under the cursor and the
// projection of a panel's corners to the screen.
//
// Panel corners are held relative to the pilot's head eye in the cockpit
// model, in the aircraft's axes: the eye ray and the panels meet in metres
// about the camera, which a panel view puts at another eye.
#include <cmath>

#include "base/text.h"
#include "base/units.h"
#include "cockpit/upcalls.h"
#include "cockpit/vcursor.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "display/project.h"
#include "display/vid.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "render/draw3d.h"
#include "render/view.h"
#include "input/cursor.h"
#include "input/mouse.h"
#include "base/runner.h"
#include "sim/obj.h"

const VcursorPanel* vcursor_PanelSet = nullptr;

namespace {

// Until the cockpit art loads a panel set, the HUD uses one built-in panel
// two metres ahead of the eye, where the sample panel file puts it.
const VcursorPanel kHudPanel = {
    nullptr, 21, {{-0.5f, 0.6f, 2.0f}, {0.5f, 0.6f, 2.0f}, {-0.5f, -0.4f, 2.0f}, {0.5f, -0.4f, 2.0f}}};

struct Vec {
    double x, y, z;
};
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Of(const float v[3]) { return {v[0], v[1], v[2]}; }

// Sines and cosines of heading (a), pitch (b) and bank (c).
struct Turn {
    double sa, ca, sb, cb, sc, cc;
};
constexpr Turn kNoTurn = {0, 1, 0, 1, 0, 1};

Turn TurnOfAngles(const FixAngles& angles) {
    constexpr double kRadiansPerUnit = 6.283185307179586 / 33554432.0;
    const double a = (double)((uint32_t)angles.heading & 0x1FFFFFF) * kRadiansPerUnit;
    const double b = (double)((uint32_t)angles.pitch & 0x1FFFFFF) * kRadiansPerUnit;
    const double c = (double)((uint32_t)angles.roll & 0x1FFFFFF) * kRadiansPerUnit;
    return {std::sin(a), std::cos(a), std::sin(b), std::cos(b), std::sin(c), std::cos(c)};
}

// The camera's turn from the view matrix, which holds the negated angles,
// so that the ray is the exact inverse of the world's projection.
Turn CameraTurn(void) {
    const FixSinCosBlock& m = view_State.viewMatrix;
    return {-m.sinA / 65536.0, m.cosA / 65536.0, -m.sinB / 65536.0,
            m.cosB / 65536.0,  -m.sinC / 65536.0, m.cosC / 65536.0};
}

// From an object's axes to the world's: bank, then pitch, then heading.
Vec ToWorld(const Turn& t, Vec v) {
    double x = v.x * t.cc - v.y * t.sc, y = v.y * t.cc + v.x * t.sc;
    v.x = x;
    v.y = y;
    y = v.y * t.cb + v.z * t.sb;
    double z = v.z * t.cb - v.y * t.sb;
    v.y = y;
    v.z = z;
    x = v.x * t.ca + v.z * t.sa;
    z = v.z * t.ca - v.x * t.sa;
    v.x = x;
    v.z = z;
    return v;
}

// The virtual cockpit's 3D view: the viewed object hidden while no 2D panel
// is shown. There the panels stand in the world's axes about the eye.
bool Cockpit3dView(void) { return (view_Process.ViewFlags & VIEW_OPT_HIDE_VIEWED) && !(view_Process.ViewFlags & VIEW_OPT_PANEL); }

// Where the cockpit model is drawn unturned (the viewed object hidden, no
// change between cockpit eyes under way: the panel views), its panels are
// picked unturned too, only moved with the aircraft.
bool PanelsUnturned(void) { return (view_Process.ViewFlags & VIEW_OPT_HIDE_VIEWED) && !view_Process.view_Words.cockpitToCockpit; }

Turn PanelTurn(void) {
    if (PanelsUnturned() || !net_Process.client.Client_PlayerObject) return kNoTurn;
    return TurnOfAngles(net_Process.client.Client_PlayerObject->angles);
}

// The eye ray's direction in world axes through the screen point (pixels).
Vec RayThrough(double x, double y) {
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    const Vec view = {x - s.centreXF / 128.0, -(y - s.centreYF / 128.0), (double)s.xScale};
    return ToWorld(CameraTurn(), view);
}

// Where the ray from the eye meets the panel, in texels: false when it runs
// parallel to the panel, meets it behind the eye or off the panel. The far
// edges (u = width, v = height) are on the panel.
bool PanelTest(const VcursorPanel* p, const Turn& frame, const Vec& origin, const Vec& ray, int32_t* u, int32_t* v) {
    const Vec axisU = ToWorld(frame, Of(p->uAxis)), axisV = ToWorld(frame, Of(p->vAxis));
    const Vec normal = ToWorld(frame, Of(p->normal));
    Vec corner = ToWorld(frame, Of(p->corners[0]));
    corner = {corner.x + origin.x, corner.y + origin.y, corner.z + origin.z};
    const double facing = Dot(normal, ray);
    if (facing == 0.0 || !std::isfinite(facing)) return false;
    const double t = Dot(normal, corner) / facing;
    if (!(t > 0.0) || !std::isfinite(t)) return false;
    const Vec d = {ray.x * t - corner.x, ray.y * t - corner.y, ray.z * t - corner.z};
    const double fu = Dot(axisU, d) * p->width, fv = Dot(axisV, d) * p->height;
    // Far outside the panel (or not a number): no integer to round to.
    if (!(std::fabs(fu) < 1e9) || !(std::fabs(fv) < 1e9)) return false;
    const int64_t iu = std::llround(fu), iv = std::llround(fv);
    if (iu < 0 || iu > p->width || iv < 0 || iv > p->height) return false;
    *u = (int32_t)iu;
    *v = (int32_t)iv;
    return true;
}

// The head eye in the cockpit model (units from the aircraft's origin, in
// its axes), which the panel corners are held from; zero without a model.
FixVec3 HeadEye(void) {
    FixVec3 e{};
    view_CockpitEyeOffset(view_eye_Process.view_CockpitModel, 7, &e);
    return e;
}

// Where the panels' origin, the head eye, stands from the camera in the
// world's axes (metres): apart from the camera when a panel view looks from
// another eye of the cockpit.
Vec PanelOrigin(const Turn& frame) {
    const ObjectRecord* o = net_Process.client.Client_PlayerObject;
    if (!o) return {0, 0, 0};
    const FixVec3 e = HeadEye();
    MathVec3 head;
    fix_IntToFloatScaled(&e, &head);
    const FixWorldPos& cam = view_State.position;
    const FixVec3 d = {(int32_t)(o->position.x - cam.x), (int32_t)(o->position.y - cam.y),
                       (int32_t)(o->position.z - cam.z)};
    MathVec3 apart;
    fix_IntToFloatScaled(&d, &apart);
    const Vec h = ToWorld(frame, {head.x, head.y, head.z});
    return {h.x + apart.x, h.y + apart.y, h.z + apart.z};
}

// Hidden while the 3D card draws; otherwise as the display mode wants it.
void SystemCursorRestore(void) {
    if (!hw3d_Process.hw3d_Active && vid_Process.vid_State.windowed)
        app_CursorShowAll();
    else
        app_CursorHideAll();
}

bool SystemCursorHidden(void) { return input_Process.mouse.app_MouseTrack.cursorVisible == 0; }

// Out of the virtual cursor's views: the cursor gives way to the system's.
bool Disabled(void) {
    if (view_Process.ViewFlags & VIEW_OPT_VCURSOR) {
        input_ClientLevel.vcursor.vcursor_Enabled = 1;
        return false;
    }
    input_ClientLevel.vcursor.vcursor_Enabled = 0;
    vcursor_ImageSet(2);
    SystemCursorRestore();
    return true;
}

}  // namespace

const VcursorPanel* vcursor_HudPanel(void) {
    for (const VcursorPanel* p = vcursor_PanelSet; p; p = p->next)
        if (p->number == 21) return p;
    return &kHudPanel;
}

const VcursorLabel* vcursor_PanelAt(const VcursorPanel* panel, int32_t u, int32_t v) {
    if (!panel || !panel->hitMap || !panel->labels) return nullptr;
    if (u < 0 || v < 0 || u >= panel->width || v >= panel->height) return nullptr;
    // The map's bytes are signed: a negative index or one past the panel's
    // labels is a spot with nothing on it.
    const int32_t index = (int8_t)panel->hitMap[(size_t)v * (size_t)panel->width + (size_t)u];
    if (index < 0 || index >= panel->labelCount) return nullptr;
    const VcursorLabel* label = &panel->labels[index];
    return label->text ? label : nullptr;
}

void vcursor_RayThroughCursor(float out[3]) {
    const Vec r = RayThrough(input_ClientLevel.vcursor.vcursor_X, input_ClientLevel.vcursor.vcursor_Y);
    out[0] = (float)r.x;
    out[1] = (float)r.y;
    out[2] = (float)r.z;
}

const VcursorLabel* vcursor_PanelPick(void) {
    input_Process.vcursor.vcursor_PanelNumber = input_Process.vcursor.vcursor_PanelU = input_Process.vcursor.vcursor_PanelV = -1;
    const Vec ray = RayThrough(input_ClientLevel.vcursor.vcursor_X, input_ClientLevel.vcursor.vcursor_Y);
    const Turn frame = PanelTurn();
    const Vec origin = PanelOrigin(frame);
    for (const VcursorPanel* p = vcursor_PanelSet; p; p = p->next) {
        int32_t u, v;
        if (!PanelTest(p, frame, origin, ray, &u, &v)) continue;
        const VcursorLabel* label = vcursor_PanelAt(p, u, v);
        if (!label) continue;
        input_Process.vcursor.vcursor_PanelNumber = p->number;
        input_Process.vcursor.vcursor_PanelU = u;
        input_Process.vcursor.vcursor_PanelV = v;
        return label;
    }
    return nullptr;
}

int32_t vcursor_PanelPickId(void) { return input_ClientLevel.vcursor.vcursor_Item; }

void vcursor_FrameUpdate(void) {
    if (!input_ClientLevel.vcursor.vcursor_Data) return;
    const int32_t tick = (int32_t)runner_Process.app_TickCount.load(std::memory_order_acquire);
    if (tick == input_ClientLevel.vcursor.vcursor_Ticks) return;
    input_ClientLevel.vcursor.vcursor_Ticks = tick;
    if (Disabled()) return;
    vcursor_Track();
    vcursor_StatusDraw();
    if (input_ClientLevel.vcursor.vcursor_Counter != 0 && SystemCursorHidden() && !hw3d_Process.hw3d_Active) vcursor_DrawPrimary();
}

void vcursor_PanelHitUpdate(void) {
    if (!input_ClientLevel.vcursor.vcursor_Data || Disabled()) return;
    vcursor_Track();
    // While the eye glides between cockpit views the panels slide under a
    // cursor the player is not moving: it points at nothing until the eye
    // comes to rest, so a click then presses no button it happened to cross.
    const VcursorLabel* label = nullptr;
    if (view_Process.view_Words.cockpitToCockpit)
        input_Process.vcursor.vcursor_PanelNumber = input_Process.vcursor.vcursor_PanelU = input_Process.vcursor.vcursor_PanelV = -1;
    else
        label = vcursor_PanelPick();
    const int32_t before = input_ClientLevel.vcursor.vcursor_Item;
    if (label) {
        input_ClientLevel.vcursor.vcursor_Item = label->id;
        text_CopyZ(input_ClientLevel.vcursor.vcursor_Label, label->text, sizeof input_ClientLevel.vcursor.vcursor_Label);
        vcursor_ImageSet(1);
    } else {
        input_ClientLevel.vcursor.vcursor_Label[0] = 0;
        input_ClientLevel.vcursor.vcursor_Item = -1;
        vcursor_ImageSet(0);
    }
    if (input_ClientLevel.vcursor.vcursor_Item != before)
        plat_SimLog("cockpit", "vcursor pick id=%d label=\"%s\" panel=%d u=%d v=%d at=%d,%d", input_ClientLevel.vcursor.vcursor_Item,
                    input_ClientLevel.vcursor.vcursor_Label, input_Process.vcursor.vcursor_PanelNumber, input_Process.vcursor.vcursor_PanelU, input_Process.vcursor.vcursor_PanelV, input_ClientLevel.vcursor.vcursor_X, input_ClientLevel.vcursor.vcursor_Y);
    vcursor_StatusDraw();
    if (input_ClientLevel.vcursor.vcursor_Counter != 0 && SystemCursorHidden()) vcursor_Draw();
    input_ClientLevel.vcursor.vcursor_RenderedX = input_ClientLevel.vcursor.vcursor_X;
    input_ClientLevel.vcursor.vcursor_RenderedY = input_ClientLevel.vcursor.vcursor_Y;
}

void vcursor_ProjectPanel(const VcursorPanel* panel, FixScreenPoint out[4]) {
    const ObjectRecord* o = net_Process.client.Client_PlayerObject;
    const bool inside = Cockpit3dView();
    for (int32_t i = 0; i < 4; i++) {
        out[i] = {0, 0};
        if (!panel || !o) continue;
        MathVec3 m = {panel->corners[i][0], panel->corners[i][1], panel->corners[i][2]};
        FixVec3 v;
        fix_FloatToIntScaled(&m, &v);
        // Outside the 3D view the corner is held from the head eye in the
        // aircraft: turned with it, placed from its position and taken into
        // the camera's space, wherever in the cockpit the camera stands.
        if (!inside) {
            const FixVec3 head = HeadEye();
            v = {v.x + head.x, v.y + head.y, v.z + head.z};
        }
        FixSinCosBlock trig;
        fix_SinCosAngles(o->angles.heading, o->angles.pitch, o->angles.roll, &trig);
        fix_TrigToDouble(&trig);
        fix_RotateAllInverse(&v, &v);
        FixVec3 camera = v;
        if (!inside) {
            const FixWorldPos& at = o->position;
            FixWorldPos w = {at.x + (uint32_t)v.x, at.y + (uint32_t)v.y, at.z + (uint32_t)v.z};
            draw_ToCameraSpace(&w, &camera);
        }
        fix_ProjectToScreen(&camera, &out[i]);
    }
}

void vcursor_ProjectPanelC(const VcursorPanel* panel, FixScreenPoint out[4]) { vcursor_ProjectPanel(panel, out); }

void vcursor_StatusDraw(void) { call_IfSet(cockpit_upcalls_Process.cockpit_Debug.vcursorStatus); }
