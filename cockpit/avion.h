// Avionics services the level loaders and the client start call.
#pragma once
#include <cstdint>
#include <cstddef>

// The green colour tables (avionkrx_InitGreenTable) are the renderer's.
#include "render/greentable.h"
#include "sim/plane.h"

struct ObjectRecord;
// Marks on the sensor image the objects the last terrain pass saw, and
// forgets them (after each terrain pass).
void avion_SensorMarksTake(void);

// Per-level reset of the cockpit hook.
void avion_HookResetCall(void);

// Cockpit hooks of the frame: 4 panel redraw scheduler, 5 the current 2D
// cockpit view (for the aircraft), 6 the enlarged MFD view, 9 the MFDs over
// the frame.
void avion_InstrumentsHookCall(void);
void avion_PanelViewHookCall(ObjectRecord* aircraft);
void avion_MfdEnlargedHookCall(void);
void avion_MfdOverlayHookCall(void);
// The other wrappers: 3 set-up (avion_HookResetCall is the same call), 10
// and 11 the tactical map background and own mark (the HUD's, 7, is the
// aircraft's, plane_HookHud).
void avion_CockpitSetupHookCall(void);
void avion_HookTacMapCall(int32_t range);
void avion_HookTacMapMarkCall(int32_t x, int32_t y);
// The developer console's cockpit call: hook 8 in mode 2 while the cockpit
// glass model is loaded.
void avion_ConsoleHookCall(void);
// The in-game key prompt: its typed text goes to the cheat entry.
void avion_KeyPrompt(const char* text);
// The shipped aircraft's cockpit hooks.
extern const PlaneCockpitHooks avion_CockpitHookTable;

struct FixWorldPos;
// Stores obj_BearingHalfScale(from, to) at out.
void avion_BearingC(const FixWorldPos* from, const FixWorldPos* to, int32_t* out);
// Closing speed of other as seen from own: positive while closing, negative
// while opening.
int32_t avion_ClosureRate(const ObjectRecord* own, const ObjectRecord* other);

// The translucent HUD glass overlay.
void avion_HudGlassDraw(void);
