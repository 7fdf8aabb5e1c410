// Sky and sun set-up that the level loaders and the client start call.
#pragma once

// After the level's palette is set: the sky colours from the level's colour
// set, the colour ramps, the sky texture.
void sky_ColourSetSelect(void);
void sky_RampsBuild(void);
void sky_TextureLoad(void);
// The default sun position and model (client start).
void sky_SunDefaultsSet(void);

// The frame's sky, sun, star and flare passes.
void sky_CardDraw(void);        // the sky polygons on the 3D card
void sky_SoftDraw(void);        // the software sky
void sky_SunDraw(void);         // sun and moon
void sky_StarFieldDraw(void);
void sky_LensFlareDraw(void);
void sky_FogOverlay(void);      // the cloud-fog overlay
// Sky state the frame reads: inside the cloud layer (the first sky-clear
// flag; the second is render_AboveCloudDeck), the fill value and the card
// clear colour used then (the cloud's inside the layer, the level's space
// colour above the deck), the glare level (0 none) and the level's two glare
// colours (R, G, B).
#include <cstdint>

// The sky module's own state, for the frame passes and the tests.
struct ObjectRecord;
#include "world/objrec.h"
#include "world/pak.h"
// Deck height (the level's cloud value << 16). The levels give none: the
// deck lies at 0x600 << 16, some 25,000 feet, high enough that the cloud
// layer's fog starts well above the hills and low enough that its clouds
// are seen overhead from below rather than fading into the far deck.
constexpr int32_t SKY_DECK_HEIGHT = 0x600 << 16;
// The sky view of the frame: angles, eye height and the deck and fog flags.
struct SkyView {
    int32_t heading, pitch, roll;
    int32_t eye;
    int32_t above;      // camera above the deck (mirrored sky)
    int32_t inside;     // camera inside the layer: no sky
    int32_t inFog;
    int32_t density;    // fog density 0..0x2000000
    bool operator==(const SkyView&) const = default;
};
// Ramps A..E: 10, 8, 8, 10 and 16 steps, two entries a step.
constexpr int32_t SKY_RAMP_STEPS[5] = {10, 8, 8, 10, 16};
constexpr int32_t SKY_RAMP_ENTRIES = 2 * (10 + 8 + 8 + 10 + 16);
struct SkyRamps {
    uint16_t colour16[SKY_RAMP_ENTRIES];  // 16-bit surfaces
    uint8_t index8[SKY_RAMP_ENTRIES];     // 8-bit surfaces: nearest palette entry
    uint8_t rgb[SKY_RAMP_ENTRIES][3];
    int32_t first[5];                     // first entry of each ramp
    uint32_t packed[6];                   // 0x00BBGGRR: P4 start, P1 start, P2 start, P2 end, P3 start, P3 end
    bool operator==(const SkyRamps&) const = default;
};
// Sky view and flags; 0 when a sky is to be drawn, -1 when not.
int32_t sky_FrameSetup(void);
// Fog density, haze bias and palette fog from the camera height.
void sky_CloudFog(int32_t cameraHeight);
// The fog overlay's level (0 for none).
int32_t sky_FogLevel(void);

// Stars: direction (length 0x20000000) and brightness 0..7.
constexpr int32_t SKY_STARS = 512;
struct SkyStar {
    int32_t x, y, z;
    int32_t level;
};
void sky_StarFieldInit(void);
// Glare: 0 at level start and every frame (sun draw), raised by the sun's
// measurement and by bright objects; applied to the working palette.
// Adds the sun's glare from its view-space position; returns the alignment
// with the view axis (16.16, 0x10000 straight ahead).
int32_t sky_GlareMeasure(int32_t x, int32_t y, int32_t z);
void sky_GlareFromObject(ObjectRecord* object, int32_t radius);
void sky_GlareApply(void);
// Turns the light angle by keys.
void sky_LightTurn(void);
// What the frame clears with: a colour for the card and the fill value of
// the frame buffer.
struct SkyClear {
    uint8_t colour[3];
    uint32_t fill;
    bool operator==(const SkyClear&) const = default;
};

// The sky of a client level, put back where the level begins and ends.
struct SkyClientLevel {
    // Deck height (the level's cloud value << 16).
    int32_t sky_CloudHeight = SKY_DECK_HEIGHT;
    // Inside the cloud layer (the first sky-clear flag; the second is
    // render_AboveCloudDeck), the fill value and the card clear colour used
    // then (the cloud's inside the layer, the level's space colour above the
    // deck), and the glare level (0 none).
    int32_t sky_InsideCloud = 0;
    uint32_t sky_ClearFill = 0;
    uint8_t sky_ClearColour[3]{};
    SkyClear clearInside{}, clearAbove{};
    int32_t sky_GlareLevel = 0;
    // The sky view of the frame.
    SkyView sky_View{};
    SkyRamps sky_Ramps{};
    // The level's sky colour pairs P0..P4 (start, end; R, G, B).
    uint8_t sky_Pairs[5][2][3]{};
    // The cloud colour's palette entry.
    int32_t sky_CloudIndex = 0;
    // The cloud deck's 256 x 256 texture, null when "sky10.pcx" could not
    // be used, and the star sprite's texture (both in the level's memory).
    const uint8_t* sky_Texture = nullptr;
    PakTextureImage starTexture{};
    // The sun's alignment kept from the last measurement.
    int32_t sky_SunAlignment = 0;
    bool operator==(const SkyClientLevel&) const = default;
};
extern SkyClientLevel sky_ClientLevel;

// The sky's state for the program's run, set anew where it is next used.
struct SkyProcess {
    // The level's two glare colours (R, G, B).
    uint8_t sky_GlareColourCard[3] = {0xFF, 0xFF, 0xFF};
    uint8_t sky_GlareColourSoft[3] = {0xFF, 0xFF, 0xFF};
    // The star field, its colours on 16-bit and 8-bit surfaces.
    SkyStar* sky_Stars = nullptr;
    SkyStar stars[SKY_STARS]{};
    uint16_t sky_StarColour16[8]{};
    uint8_t sky_StarIndex[8]{};
    // The sun record (camera-facing billboard, world position beside the
    // camera).
    ObjectRecord sky_Sun{};
    // The light angle (16.16 steps of the 512-step sine table).
    int32_t sky_LightAngle = 0;
};
extern SkyProcess sky_Process;

// Puts the level's sky back as the program's start leaves it: no colour
// pairs or ramps, no deck or star texture (both live in the level's memory),
// no sky view or glare. Runs where a client level begins and ends.
void sky_LevelReset(void);
// The software sky's span state, set once when it changes instead of per
// block: the frame buffer's row pitch (the block writers' second-row
// offset), the deck texture, the dither seed (next = rol(rol(seed, 11) +
// seed, 3), the low byte the noise), the rows' direction and the deck's
// texel-to-ramp-E table by distance level.
struct SkySpanState {
    int32_t pitch;
    const uint8_t* texture;
    uint32_t seed;
    int32_t alongRows;  // block rows run along screen rows (else columns)
    int32_t lookupBuilt;
    uint8_t deckLookup[16][256];
};
extern SkySpanState sky_Span;
// The view's axes as directions of the world, for angles heading, pitch and
// roll (row i: view axis i, x right, y up, z ahead).
void sky_ViewAxes(int32_t heading, int32_t pitch, int32_t roll, double out[3][3]);
// The card's parts: the fog quad at a level, a star sprite around a
// projected point (1/128 pixel).
struct PakTextureImage;
struct FixScreenPoint;
void sky_CardFogOverlay(int32_t level);
void sky_CardStarDraw(const FixScreenPoint& p, int32_t level, PakTextureImage* texture);
