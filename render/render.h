// World renderer services used outside the renderer: the in-game screen
// state's entry as the frame draws it, the frame's steps and the object and
// triangle drawing entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "render/tri.h"

struct BitmapFont;
struct ObjectRecord;
struct PatchTriangle;

// In-game screen states: the overlay that owns the screen and the keys. The
// client keeps the table and the open one (net/client_screen.h) and hands
// the frame the one to draw; the simulation asks for one by number.
struct ScreenStateEntry {
    void (*draw)(void);   // may be null
    void (*keys)(void);   // may be null; reads the poll's frame key event
    uint32_t flags;       // RENDER_SCREEN_FLAG_*
};

// A screen state's flags. The frame reads only FLIGHT_HAT and the input
// poll only KEYS_EACH_FRAME; MODAL (the command menu, the debriefing, the
// ejection and the pause page) and MAP (the map's keys) are the screens'
// own marks.
constexpr uint32_t RENDER_SCREEN_FLAG_MODAL = 0x01;
constexpr uint32_t RENDER_SCREEN_FLAG_FLIGHT_HAT = 0x02;       // leaves the hat switch to flight
constexpr uint32_t RENDER_SCREEN_FLAG_KEYS_EACH_FRAME = 0x04;  // one key-routine call per frame
constexpr uint32_t RENDER_SCREEN_FLAG_MAP = 0x08;

// The screen states by number (0: none; the table's entry 0 is unused).
enum : int32_t {
    RENDER_SCREEN_COMMAND_MENU = 1,
    RENDER_SCREEN_WING_MENU = 2,
    RENDER_SCREEN_CHAT = 3,
    RENDER_SCREEN_DEBRIEF = 4,         // the debriefing (the information page)
    RENDER_SCREEN_EJECT = 5,           // the ejection sequence's own keys
    RENDER_SCREEN_PAUSE = 6,
    RENDER_SCREEN_AIRCRAFT_CHOICE = 7,
    RENDER_SCREEN_PLAYER_LIST = 8,
    RENDER_SCREEN_REPEATER = 9,        // the message repeater
    RENDER_SCREEN_RESULT = 10,         // a team game's result page
    RENDER_SCREEN_RESULT_SCORES = 11,  // a free-for-all's result scores
    RENDER_SCREEN_SCORES = 12,
    RENDER_SCREEN_MAP_PAN = 13,        // panning the tactical map
    RENDER_SCREEN_STATES = 14,
};

// The one-shot action code the screen pass runs: the screenshot (the only
// code set).
constexpr uint8_t RENDER_ACTION_SNAPSHOT = 3;

// A line of text handed to the frame: drawn with font_DrawShadowedString
// when shadowed, else with font_DrawString (display/font.h); a null font
// draws nothing.
struct RenderText {
    const BitmapFont* font;
    int32_t x, y, colour, mode;
    bool shadowed;
    std::string text;
};
using RenderTexts = std::vector<RenderText>;

// What the client hands the frame: of the player's flight its g-effect
// (kind 0 none, 1 blackout, any other redout; level 0..0xFFF), the shake it
// asks for (0 when quiet) and its end (0 flying; 3 after the death
// sequence); the in-game screen to draw over the picture (null: none) and
// whether it still draws over the flight's ending (the debriefing does).
struct RenderFrameInput {
    int32_t gEffectKind;
    int32_t gEffectLevel;
    float shake;
    int32_t endOfFlight;
    const ScreenStateEntry* screen;
    bool screenOverEnding;
};

// The frame's steps. The flight's frame (shell/flight_frame.cpp) takes them
// in their order and draws the cockpit's and the debug displays' passes
// between them. The start takes what the frame is handed (the g-effect, the
// shake request, the end of flight), counts the frame and shakes the view;
// the finish puts the view back.
void render_FrameStart(const RenderFrameInput& in);
void render_FrameFinish(void);
// Whether the screen surface is locked.
bool render_Locked(void);
// Whether the world is drawn (not in the panel views, but while the eye
// moves between cockpit views); kept in frame_Process.render_WorldWanted.
bool render_WorldWanted(void);
// Whether the instruments are drawn before the world (panel-first views,
// and panel views while the eye moves between cockpit views).
bool render_InstrumentsWanted(void);
// Whether the 3D cockpit is drawn over the world: the player's aircraft is
// viewed with the cockpit layers on and the cockpit shown.
bool render_CockpitWanted(void);
// The card's world: the working palette and the cloud's clear, the viewed
// object hidden as its view asks, the rows the 3D cockpit covers (gathered
// from its model drawn between the cover's start and finish, when
// render_CoverWanted; the console's blur needs the world under it), then
// sky, sun, stars, terrain and objects, fog, particles and blur above the
// covered rows; after the cockpit layers, the palette, lens flare, glare
// wash and vignette.
void render_CardWorldStart(void);
void render_ViewedObjectHide(void);
bool render_CoverWanted(void);
void render_CoverStart(void);
int32_t render_CoverFinish(void);  // the first covered row, or the view's bottom
void render_CardWorld(int32_t coverTop);
void render_CardWorldFinish(void);
// The software world, in the same steps.
void render_SoftWorldStart(void);
void render_SoftWorld(void);
void render_SoftWorldFinish(void);
// Around the HUD's pass: the navigation overlay off, the surface locked,
// the HUD's near plane and projection; the finish puts them back.
struct RenderHudScope {
    uint8_t navOverlay;
    int32_t nearPlane, nearDistance;
};
RenderHudScope render_HudPassStart(void);
void render_HudPassFinish(const RenderHudScope& scope);
// The end of flight's stamp, at its first frame.
void render_EndOfFlightMark(void);
// The screen pass's one-shot action; true when a screenshot was saved.
bool render_OneShotRun(void);
// The view mode asked for during the frame, switched to at its end.
void render_ViewModeSwitch(void);

// The frame's state for a flight, cleared where it ends (the view's reset
// also clears the ejection flag and the end-of-flight stamp and notice).
struct FrameFlight {
    // One-shot action code of the screen pass (the screenshot is 3).
    uint8_t render_OneShotAction = 0;
    // Set to 1 to switch between windowed and full screen at the next frame.
    uint8_t render_WindowedToggleRequest = 0;
    uint8_t render_EjectionSequence = 0;
    uint8_t render_EndStampFlag = 0;
    uint8_t render_EndNotice = 0;
    int32_t render_LockedHere = 0;
    int32_t render_EndOfFlight = 0;  // the frame's: 0 flying; 3 after the death sequence
    uint32_t render_EndStamp = 0;
    uint8_t render_PaletteFlash = 0;
    // The sky and star code's request to upload the working palette.
    uint8_t render_PaletteRequest = 0;
    // The frame's g-effect, as the frame was handed it: kind 0 none, 1
    // blackout, other redout; level 0..0xFFF (the vignette clamps it).
    int32_t render_GEffectKind = 0;
    int32_t render_GEffectLevel = 0;
    // 1 while the camera is above the cloud deck (no ground is drawn), and
    // the cloud haze offset added to the terrain's light words near the
    // cloud layer.
    int32_t render_AboveCloudDeck = 0;
    int32_t render_CloudHazeOffset = 0;
    bool operator==(const FrameFlight&) const = default;
};
extern FrameFlight frame_Flight;

// The frame's state for the program's run: set anew where it is next used.
struct FrameProcess {
    int32_t render_FrameCounter = 0;  // the view's reset clears it
    int32_t render_FrameRate = 0;     // 16.16 frames per second
    int32_t render_RateFrames = -1;   // -1 until the first sample
    uint32_t render_RateTick = 0;
    uint8_t render_WorldWanted = 0;
    uint8_t render_ScreenCaptured = 0;
    // The palettes of the sky and star code: the base palette and the
    // working copy they change.
    uint8_t render_BasePalette[768]{};
    uint8_t render_WorkingPalette[768]{};
    // The renderer's two shade-table words.
    const uint8_t* render_ShadeTables[2]{};
    // The 3D cockpit's opaque triangles, gathered anew in every card frame
    // before the world is drawn (0), and the last frame's (1) with the rows
    // they took whole.
    RenderCover cover[2]{};
    int32_t coverRows[5]{};
};
extern FrameProcess frame_Process;

// Returns the frame rate (16.16) after counting this frame.
int32_t render_FrameRateMeasure(void);
// Fills the whole current frame buffer with the 32-bit value.
void render_FrameBufferFill(uint32_t value);
void render_PaletteApply(void);
// The rasteriser's pixel mode 2 or 1, then its state reset.
void render_PixelMode2C(void);
void render_PixelMode1C(void);
// The frame's tints.
void render_GlareTint(void);
void render_VignetteSoft(void);
void render_VignetteCard(void);
void render_GlareWashCard(void);
// The text lines the overlay pass draws last, in their order.
void render_TextsDraw(const RenderTexts& texts);
void render_BorderRowsClear(void);
void render_WindowedToggle(void);

// Screen shake: the frame's request (as the frame was handed it, cleared
// after the frame) and the four offsets of the frame (x, y in 1/128 pixel,
// x, y in pixels), for the program's run (set anew by every frame).
struct ShakeProcess {
    float render_ShakeRequest = 0.0f;
    int32_t render_ShakeOffsets[4]{};
};
extern ShakeProcess shake_Process;
void render_ShakeApply(void);
void render_ShakeRemove(void);
// The model-shading light from the sun direction (client start).
void render_LightDirectionSet(void);
// The standard draw routine of objects.
void render_ObjectDraw(ObjectRecord* object);
// The draw routine of a destroyed static object.
void render_DestroyedDraw(ObjectRecord* object);
// The object's camera-space position (its terrain sort key is the depth).
void render_ObjectToViewSpace(ObjectRecord* object);
// Frees the falling particle field (the marker lists) at client stop.
void render_ParticleFieldFree(void);
// The falling particle field; its two enables (set up for the level, its
// display setting) are in its record (render/particle.h).
void render_ParticleFieldDraw(void);

// The polygon render_TriangleDraw draws, set by the terrain drawing.
extern const PatchTriangle* render_CurrentPolygon;
// Draws the current polygon through the triangle path (render/tri.h): -1
// takes its texture coordinates from the record (and, at or beyond the
// texture distance, its average colour instead), any other value is a flat
// colour.
void render_TriangleDraw(int32_t colour);

// Clips a screen polygon to the current surface's clip rectangle (1/128
// pixel) with the four clipper passes, alternating between a and b (eight
// vertices each); the result is in a. Returns its vertex count, 0 when
// nothing is left or count is not 3 or 4.
struct PolyClipVertex;
int32_t render_ClipPasses(int32_t count, PolyClipVertex* a, PolyClipVertex* b);
