// What the world needs of the rooms above it: tables of routines that the
// renderer, the simulation, the network and the cockpit fill
// and the shell hands down at start-up (app_WorldCallsSet). A null entry, or
// a table never handed down, means nothing to do: the level loads, and is
// tested, without the rooms above it.
#pragma once
#include <cstdint>

// The renderer's part of a level's load: the sky's colours and picture,
// the particle field and the flight's base palette.
struct WorldRenderCalls {
    // The sky's colour set of the level's region and time of day, its
    // ramps, and its picture.
    void (*skyColourSetSelect)(void);
    void (*skyRampsBuild)(void);
    void (*skyTextureLoad)(void);
    // The colour the glare washes towards (red, green, blue).
    void (*glareColourSet)(const uint8_t* rgb);
    void (*particleFieldSetup)(void);
    // The flight's 8-bit palette the sky and glare passes start from (768
    // bytes).
    void (*basePaletteSet)(const uint8_t* palette);
};

struct TriggerActionEntry;

// The simulation's part: the effects' types of the fixed models, the
// weapons' models and the decoys' types, the exterior model of the player's
// aircraft type, and the trigger actions the mission loader binds.
struct WorldSimCalls {
    // A fixed model loaded into its slot: the effect it stands for, if any.
    void (*effectModelLoaded)(const char* name, int32_t slot);
    void (*weaponModelsLoad)(void);
    // The decoy's object type (kind 0 flare, 1 chaff) is its model's slot.
    void (*decoyTypeSet)(int32_t kind, int32_t slot);
    // The exterior model's name of the player's current aircraft type (at
    // most 16 characters), or null where the type is unknown or names none.
    const char* (*playerExteriorModel)(void);
    // The action keywords' table (ended by a null keyword). Null: a mission
    // loads with its actions bound to nothing, and its triggers perform none.
    const TriggerActionEntry* triggerActions;
};

// The network's part: the server's objects made from the mission's placed
// records, the client's sound triggers of the level, the own player's
// number for the network ids the client's pools stamp (in the high half),
// and a dynamic model's load or release told to the clients.
struct WorldNetCalls {
    void (*serverSetUp)(void);
    void (*levelSoundsLoad)(void);
    uint32_t (*ownPlayerHigh)(void);
    void (*dynamicModelQueue)(int32_t slot, const char* name, int32_t release);
};

// The cockpit's part: the mission's goals, the virtual cursor's pictures
// (nonzero when one cannot be loaded) and the sensor pages' green table.
struct WorldCockpitCalls {
    void (*goalsLoad)(void);
    int32_t (*cursorsLoad)(const char* const* names);
    void (*greenTableInit)(void);
};

extern WorldRenderCalls world_Render;
extern WorldSimCalls world_Sim;
extern WorldNetCalls world_Net;
extern WorldCockpitCalls world_Cockpit;

void world_RenderCallsSet(const WorldRenderCalls& calls);
void world_SimCallsSet(const WorldSimCalls& calls);
void world_NetCallsSet(const WorldNetCalls& calls);
void world_CockpitCallsSet(const WorldCockpitCalls& calls);
