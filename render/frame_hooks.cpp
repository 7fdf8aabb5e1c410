// The tables the rooms above the renderer hand down at start-up, and the
// cockpit view words the eye routines and the frame share with the cockpit.
#include "render/frame_hooks.h"

#include "base/life.h"

FrameHooksProcess frame_hooks_Process;
LIFE_PROCESS_RECORD(frame_hooks_Process)

int32_t vcp_CockpitPanel = 7;
int32_t vcp_CockpitScale = 96;
int32_t vcp_Available = 0;
int32_t vcp_CockpitGlass = 0;
int32_t hud_ProjectionFlag = 0;
uint8_t hud_SymbolState[3] = {0, 0, 0};
int32_t tacmap_Shown = 0;
int32_t tacmap_GoalsShown = 0;
int32_t tacmap_KeysShown = 0;

void render_CockpitHooksSet(const RenderCockpitHooks& hooks) { render_CockpitHooks = hooks; }
void render_DebugHooksSet(const RenderDebugHooks& hooks) { render_DebugHooks = hooks; }

