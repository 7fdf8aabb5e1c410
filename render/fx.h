// Visual effects' pictures: explosions, fire, smoke, wrecks, debris and
// trails are client records from the effect pools; the simulation steps
// them (sim/fx.h) and the renderer draws them with the routines below.
#pragma once
#include <cstdint>

#include "base/fix.h"

struct ObjectRecord;
struct EffectObjectFields;
struct _PAK_HEADER;

// Draw routines: a sprite as it is, a sprite at its sprite size (64: the
// model's own), a trail segment as a ribbon piece.
void fx_SpriteDraw(ObjectRecord* object);
void fx_SpriteDrawScaled(ObjectRecord* object);
void fx_TrailDraw(ObjectRecord* object);

// The particle plume behind the player's aircraft, drawn on the 3D card
// only: an emitter of rings of particles and a core, faded along a colour
// ramp and handed to the card's record-list entry each frame.
constexpr int32_t FX_PLUME_CAPACITY = 400;
constexpr int32_t FX_PLUME_RAMP = 64;
constexpr int32_t FX_PLUME_RAMP_MAX = 4608;
// The emitter's places, steps and sizes are in the card's units, four to
// the world's (a ring about as wide as the nozzle, a plume about half the
// aircraft's length).
constexpr int32_t FX_PLUME_UNIT_SHIFT = 2;
struct FxPlumeEmitter {
    int32_t enabled;
    int32_t fading;                 // the ramp runs down instead of up
    int32_t ramp;                   // R, 0..4608
    int32_t count;
    int32_t capacity;               // at most FX_PLUME_CAPACITY
    FixVec3 origin;                 // model space (card units), at the exhaust
    uint32_t colours[FX_PLUME_RAMP];  // 0x00BBGGRR by intensity >> 8
    FixVec3 position[FX_PLUME_CAPACITY];  // model space (card units)
    struct Particle {
        uint32_t colour;
        uint8_t active, alpha, core;
        FixVec3 velocity;
        int32_t life, intensity, step, size;
    } particles[FX_PLUME_CAPACITY];
};
// The plume's emitter and the switch of its pass, for the program's run
// (fx_PlumeReset sets the emitter up anew).
struct FxPlumeProcess {
    FxPlumeEmitter fx_Plume{};
    // The aircraft draw runs the plume only while this is set: the player's
    // jet engine sets it (fx_PlumeEngine).
    int32_t fx_PlumePass = 0;
};
extern FxPlumeProcess fx_plume_Process;
// Sets the emitter up (ramp colours, capacity, origin), empty and off.
void fx_PlumeReset(void);
// One frame of the plume of `aircraft`: ramp, emission, update, submit.
void fx_PlumeFrame(ObjectRecord* aircraft);
// The player's engine this frame: the plume's pass on, its emitter on and
// glowing up while the afterburner burns (fading back to smoke while it
// does not), its origin at the exhaust (model space, world units; null:
// where it was).
void fx_PlumeEngine(int32_t afterburner, const FixVec3* exhaust);
