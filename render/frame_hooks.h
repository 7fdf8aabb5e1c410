// What the frame and the view need of the rooms above the renderer: the
// passes the cockpit, the debug displays and the flight model draw into the
// frame, the player's aircraft, and where the client keeps the player's
// object. The rooms above hand
// them down at start-up (app_FrameHooksRegister); a null entry means nothing
// to do, so the renderer runs, and is tested, without them.
#pragma once
#include <cstdint>

struct ObjectRecord;
struct FixWorldPos;
struct ScreenStateEntry;

// The cockpit's passes, in the frame's order of use, and what the view
// needs of the player's aircraft.
struct RenderCockpitHooks {
    void (*mapDraw)(void);                  // the full-screen tactical map in place of the world
    void (*cockpit3dPass)(void);            // the 3D cockpit over the world
    void (*cockpit3dModel)(void);           // its model alone, for what it covers (see render_Tri.cover)
    void (*cockpitModelPass)(void);         // the cockpit model of the panel views
    void (*instruments)(void);              // cockpit hook 4: the instruments of panel-first views
    void (*mfdOverlay)(void);               // the MFDs over the frame
    void (*mfdEnlarged)(void);              // the enlarged MFD of the navigation overlay
    void (*panelView)(ObjectRecord* player);  // the 2D cockpit view of the panel views
    void (*overlay)(void);                  // labels, status banner and score lines of the overlay pass
    // The open screen state's draw when the cockpit owns it (its menus and
    // pages; the entry has no draw routine of its own): whether it drew.
    bool (*screenDraw)(const ScreenStateEntry* open);
    void (*pages)(void);                    // the screen pass's pages: goals or keys, player list, messages
    void (*panelHitUpdate)(void);           // the virtual cursor's panel hit, before the present
    void (*cursorFrameUpdate)(void);        // the virtual cursor's placement with the cockpit model (and after each item of the terrain pass)
    void (*viewReset)(void);                // the map's pages closed at the view's reset
    // What the terrain pass needs for the sensor displays: an object's mark
    // on the sensor image as the pass queues it, and where the cockpit keeps
    // the night-vision pass's two green colour tables (terrain, objects);
    // a null entry or table: no mark, no table.
    void (*sensorMapMark)(ObjectRecord* object);
    uint8_t* const* lantirnTerrainGreenTable;
    uint8_t* const* lantirnObjectGreenTable;
    // The player's aircraft as the cockpit sees it: its HUD hook and its
    // frame-draw hook (while it flies).
    void (*hudPass)(void);
    void (*frameDraw)(void);
    // The mission trigger event of a renderer message (main thread).
    void (*userEvent)(uint16_t value);
};
void render_CockpitHooksSet(const RenderCockpitHooks& hooks);

// The debug displays' passes (the console's blur and debug switches the
// renderer reads are the registry's, base/cvar.h).
struct RenderDebugHooks {
    void (*screenHead)(void);               // the overlay and readout frames, first in the screen pass
    void (*text)(void);                     // the debug text lines while flying
    void (*screenTail)(void);               // the object labels and the bomb display, last in the screen pass
    void (*textLineAdd)(const char* line);  // a line of debug text (the screenshot's "Saved")
    void (*viewReset)(void);                // time compression back to real time
};
void render_DebugHooksSet(const RenderDebugHooks& hooks);

// The player's view: where the client keeps the player's object, which the
// camera and the effects follow (null: nothing there). The client fills it
// at start-up.
struct RenderViewSource {
    ObjectRecord* const* playerObject;
};

// The tables handed down, for the program's run (empty until start-up).
struct FrameHooksProcess {
    RenderCockpitHooks render_CockpitHooks{};
    RenderDebugHooks render_DebugHooks{};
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
    // 1 while the frame's HUD hook pass draws (the HUD projects its own way).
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
