// The shipped aircraft's cockpit hooks and the wrappers the rest of the
// program calls them through (each calls its slot of the current
// descriptor copy only when it is set).
#include "cockpit/avion.h"
#include "cockpit/avionkrx.h"
#include "cockpit/hud.h"
#include "cockpit/mfd.h"
#include "cockpit/hud_draw.h"
#include "cockpit/upcalls.h"
#include "cockpit/vcp.h"
#include "sim/plane.h"
#include "sim/sim_state.h"

namespace {

// A slot of the current descriptor copy, called when set.
void Hook(PlaneHook PlaneCockpitHooks::*slot, intptr_t argument = 0) {
    // The pointer to member picks the slot of the current descriptor copy. An unset slot is
    // skipped, and the hook's return value is dropped.
    if (PlaneHook h = sim_Process.plane.plane_CurrentDescriptor.cockpitHooks.*slot) h(argument);
}

// Each adapter fits one cockpit routine to the hook signature and returns 0; only the view-select
// and map adapters use the argument.
int32_t ArtLoad(intptr_t) { vcp_PanelArtLoad(); return 0; }
int32_t ArtFree(intptr_t) { vcp_PanelArtFree(); return 0; }
int32_t Setup(intptr_t) { vcp_CockpitSetup(); return 0; }
int32_t Instruments(intptr_t) { vcp_InstrumentsDraw(); return 0; }
int32_t PanelView(intptr_t) { vcp_PanelViewDraw(); return 0; }
// The mode is narrowed to 32 bits.
int32_t ViewSelect(intptr_t mode) { vcp_PanelViewSelect((int32_t)mode); return 0; }
int32_t MfdEnlarged(intptr_t) { vcp_MfdEnlargedDraw(); return 0; }
int32_t Hud(intptr_t) { hud_FrameDraw(); return 0; }
int32_t MfdOverlay(intptr_t) { vcp_MfdOverlayDraw(); return 0; }
int32_t TacMap(intptr_t zoom) { avion_MapPictureHook((int32_t)zoom); return 0; }

};  // namespace

// Designated initialisers fill these slots, and any slot not named stays null, so Hook skips it.
const PlaneCockpitHooks avion_CockpitHookTable = {
    .artLoad = ArtLoad,
    .artFree = ArtFree,
    .setup = Setup,
    .instruments = Instruments,
    .panelView = PanelView,
    .mfdEnlarged = MfdEnlarged,
    .hud = Hud,
    .viewSelect = ViewSelect,
    .mfdOverlay = MfdOverlay,
    .tacMap = TacMap,
    .tacMapMark = avion_MapOwnshipHook,
};

void avion_CockpitSetupHookCall(void) { Hook(&PlaneCockpitHooks::setup); }
// This is the same call as the set-up wrapper.
void avion_HookResetCall(void) { avion_CockpitSetupHookCall(); }
void avion_InstrumentsHookCall(void) { Hook(&PlaneCockpitHooks::instruments); }
// The aircraft pointer travels as the hook's intptr_t argument.
void avion_PanelViewHookCall(ObjectRecord* aircraft) { Hook(&PlaneCockpitHooks::panelView, (intptr_t)aircraft); }
void avion_MfdEnlargedHookCall(void) { Hook(&PlaneCockpitHooks::mfdEnlarged); }
void avion_MfdOverlayHookCall(void) { Hook(&PlaneCockpitHooks::mfdOverlay); }
void avion_HookTacMapCall(int32_t range) { Hook(&PlaneCockpitHooks::tacMap, range); }
void avion_HookTacMapMarkCall(int32_t x, int32_t y) {
    // The mark hook takes two coordinates, so it is called directly rather than through Hook.
    if (auto h = sim_Process.plane.plane_CurrentDescriptor.cockpitHooks.tacMapMark) h(x, y);
}

void avion_ConsoleHookCall(void) {
    // View-select mode 2 is reached only while the glass model is loaded (nonzero).
    if (avionkrx_Flight.avionkrx_GlassModel) Hook(&PlaneCockpitHooks::viewSelect, 2);
}

// The typed text goes to the cheat-command upcall through call_IfSet.
void avion_KeyPrompt(const char* text) { call_IfSet(cockpit_upcalls_Process.cockpit_Debug.cheatCommand, text); }
