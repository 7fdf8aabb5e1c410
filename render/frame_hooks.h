// What the view needs of the rooms above the renderer: where the client
// keeps the player's object (handed down at start-up,
// app_FrameHooksRegister; null: no player, so the renderer runs, and is
// tested, without it); and the cockpit view words the eye routines, the
// frame and the cockpit's passes share.
#pragma once
#include <cstdint>

struct ObjectRecord;

// The player's view: where the client keeps the player's object, which the
// camera and the effects follow (null: nothing there). The client fills it
// at start-up.
struct RenderViewSource {
    ObjectRecord* const* playerObject;
};

// What is handed down, for the program's run (empty until start-up).
struct FrameHooksProcess {
    RenderViewSource render_ViewSource{};
};
extern FrameHooksProcess frame_hooks_Process;

inline ObjectRecord* render_PlayerObject(void) {
    return frame_hooks_Process.render_ViewSource.playerObject ? *frame_hooks_Process.render_ViewSource.playerObject : nullptr;
}

// Cockpit view words the eye routines set and the frame and the cockpit
// passes read, for a flight (cleared where it ends).
struct FrameHooksFlight {
    int32_t vcp_CockpitPanel = 7;   // the cockpit panel (view) number of the current eye
    int32_t vcp_CockpitScale = 96;  // the scale the cockpit model pass draws with (96, or 120 in panel views)
    int32_t vcp_Available = 0;      // nonzero while the virtual cockpit is available (its model is loaded)
    int32_t vcp_CockpitGlass = 0;   // set by the 3D cockpit pass for the HUD
    // 1 while the frame's HUD pass draws (the HUD projects its own way).
    int32_t hud_ProjectionFlag = 0;
    // Three state bytes of the HUD symbology the external eyes clear.
    uint8_t hud_SymbolState[3]{};
    // Nonzero while the full-screen tactical map is open (it replaces the
    // world); the goals and keys pages, which a new screen state closes.
    int32_t tacmap_Shown = 0;
    int32_t tacmap_GoalsShown = 0;
    int32_t tacmap_KeysShown = 0;
    bool operator==(const FrameHooksFlight&) const = default;
};
extern FrameHooksFlight frame_hooks_Flight;
