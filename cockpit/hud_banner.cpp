// The flight-end banner at the top left of the flight picture: the mission
// outcome's text, shadowed, cyan for a mission won and red otherwise (the
// debug room's line in its font).
#include "cockpit/hud.h"
#include "cockpit/tacmap.h"
#include "cockpit/upcalls.h"
#include "display/dsurf.h"
#include "sim/sim_state.h"
#include "world/level.h"

void hud_StatusBannerDraw(void) {
    const int32_t status = sim_Process.goals.tacmap_MissionOutcome;
    // 0 is no banner; the outcome has no word past 3.
    if (status < 1 || status > 3) return;
    const char* text = level_GameText(15u + (uint32_t)status);
    if (!text) return;
    const int64_t scale = dsurf_Process.draw_CurrentSurface.widthScale;
    const int32_t x = (int32_t)((10 * scale) >> 16), y = (int32_t)((6 * scale) >> 16);
    call_IfSet(cockpit_upcalls_Process.cockpit_Debug.bannerLine, x, y, status == 1 ? 1 : 0, text);
}
