// HUD and in-flight menu state that the input actions and the poll switch.
#pragma once
#include <cstdint>

#include "base/fix.h"
#include "render/frame_hooks.h"  // frame_hooks_Flight.hud_ProjectionFlag, frame_hooks_Flight.hud_SymbolState

// The HUD frame's state of a flight: the switches the keys set and the
// frame's colour, scale and drawing words.
struct HudFrameFlight {
    // Nonzero while the HUD is drawn.
    uint8_t HudShownFlag = 1;
    // HUD colour mode and the shade index (0..6) of each: [1] for mode 1,
    // [0] for every other mode.
    int32_t hud_ColourMode = 0;
    int32_t hud_ShadeIndex[2] = {0, 6};
    // List mode: the zoom actions move the list position instead of
    // zooming (the trigger readout page scrolls with it).
    uint8_t hud_ListMode = 0;
    int32_t hud_ListPosition = 0;
    // Nonzero while the camera axes turn the pilot's head.
    uint8_t hud_FreeLook = 0;
    // The screen layer's key state (cleared at every screen-state switch),
    // its request for command code 46 and the one-shot request the hot key
    // sets.
    int32_t hud_ScreenKeyState[3]{};
    uint8_t hud_DebugRequest = 0;
    uint8_t hud_HotKeyRequest = 0;
    // The frame's stroke colour and scale (16.16 pixels per HUD unit).
    uint8_t HudColour = 16;
    int32_t HudScaleX = 65536, HudScaleY = 65536;
    // Set while the frame draw runs; the approach symbols set their own flag.
    int32_t HudDrawing = 0;
    int32_t HudApproachShown = 0;
    // The frame's geometry, set anew by each frame draw before it is read.
    FixScreenPoint HudCentre{};        // 1/128 pixel
    FixScreenPoint HudCentrePixel{};   // whole pixels
    FixScreenPoint HudCentreOffset{};  // HUD centre minus the viewport's centre, 1/128 pixel
    int32_t HudFieldRight = 0, HudFieldLeft = 0, HudFieldBottom = 0, HudFieldTop = 0;
    int32_t HudTextSize[2]{};          // 1/256 pixel
    int32_t HudSavedTextScale = 0;
    int32_t HudSurfaceLocked = 0;
    // The target-direction arrow after the frame (off: not drawn).
    int32_t hud_TargetArrowOption = 0;
    bool operator==(const HudFrameFlight&) const = default;
};
extern HudFrameFlight hud_frame_Flight;

// The in-flight command menu.
// Points the current menu at the leave-flight menu.
void hud_CommandMenuReset(void);

// A menu line: the text item of the game data, the action its yes runs.
struct HudMenuEntry {
    uint32_t item;          // 0 ends the table
    void (*action)(void);   // may be null
    int32_t reserved;
};
struct HudMenuState {
    const HudMenuEntry* menu;
    int32_t lines;          // drawn by the last pass
    int32_t spacing, x, y;  // pixels
    bool operator==(const HudMenuState&) const = default;
};
constexpr int32_t HUD_MENU_TEXT_SIZE = 256;
// The command menus' state of a flight.
struct HudMenuFlight {
    HudMenuState hud_MenuState{};
    // The menus' text buffer: an item's text, "???" when the item is
    // missing.
    char hud_MenuText[HUD_MENU_TEXT_SIZE]{};
    // The leave-flight choice for the client (CLIENT_FLIGHT_*), 0 none.
    uint8_t hud_EndOfFlightChoice = 0;
    // Set while a command menu is open; ABORT_MISSION closes it then.
    int32_t hud_CommandMenuShown = 0;
    // The pause: the flag, and the clock total taken when it began (the
    // pause page adds the time since to the game's pause total).
    int32_t hud_Paused = 0;
    uint64_t hud_PauseClock = 0;
    bool operator==(const HudMenuFlight&) const = default;
};
extern HudMenuFlight hud_menu_Flight;
const char* hud_MenuItemText(uint32_t item);
int32_t hud_CommandMenuLinesDraw(void);
// Leaves the flight: a network game ends it (end-of-flight choice
// CLIENT_FLIGHT_END); a mission is abandoned unless won, shows the
// debriefing and ejects the pilot.
void hud_LeaveFlight(void);
// Whether the wing command menu offers order 0..9 now.
struct ObjectRecord;
bool hud_WingOrderAvailable(ObjectRecord* player, int32_t order);
// Pause: sets the paused flag, holds the server and silences the sound.
void hud_PauseSwitch(int32_t on);

// The HUD repeater: made at client start, cleared per level. Without the
// buffer, adding, clearing and drawing do nothing.
constexpr int32_t HUD_REPEATER_LINES = 32;
constexpr int32_t HUD_REPEATER_LINE_SIZE = 128;
struct HudRepeaterBuffer {
    char lines[HUD_REPEATER_LINES][HUD_REPEATER_LINE_SIZE];  // line 0 the oldest
    int32_t count;
};
// The block lives for the whole run: the level and client heaps are freed
// in one call between flights, and the buffer must outlive them.
struct HudRepeatProcess {
    HudRepeaterBuffer* hud_Repeater = nullptr;
    HudRepeaterBuffer block{};
};
extern HudRepeatProcess hud_repeat_Process;
void hud_RepeaterInit(void);
void hud_RepeaterClear(void);
// Appends a line (at most 127 characters kept); the oldest goes when full.
void hud_RepeaterAdd(const char* text);

// Object labels under the objects (label mode 1: the player's target, 2:
// every known object in view), and the status banner.
void hud_ObjectLabelsDraw(void);
void hud_StatusBannerDraw(void);
// Screen states: the in-flight command menu, the numbered (wing) command
// menu, the HUD repeater page and the ejection sequence's keys.
void hud_CommandMenuDraw(void);
void hud_CommandMenuKeys(void);
void hud_WingMenuDraw(void);
void hud_WingMenuKeys(void);
void hud_RepeaterDraw(void);
void hud_RepeaterKeys(void);
void hud_EjectionKeys(void);
// The HUD (cockpit hook 7 of the shipped aircraft).
void hud_FrameDraw(void);
