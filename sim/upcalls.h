// What the simulation needs of the rooms above it: tables of routines that
// the cockpit, the console, the front end and the network fill and the shell
// hands down at start-up (app_WinMainBody). A null entry, or a table never
// handed down, means nothing to do: the simulation runs, and is tested,
// without the rooms above it.
#pragma once
#include <cstdint>
#include <utility>

#include "base/call.h"
#include "base/fix.h"
#include "sim/obj.h"
#include "sim/plane.h"

struct OrdLoadout;

// The cockpit's part: its hook table for the player's aircraft type, its
// multi-function displays and the mission's goals.
struct SimCockpitCalls {
    // The cockpit's hooks of the player's aircraft type, set on the type when
    // the table is handed down (null: none).
    const PlaneCockpitHooks* hooks;
    void (*storePagesSetup)(void);
    void (*pagesReset)(void);
    // A game key for the displays: nonzero when they took it.
    int32_t (*gameKey)(int32_t command);
    void (*controlsStep)(int32_t panel, int32_t cursorItem, uint32_t mouseButtons);
    int32_t (*warningCuesUpdate)(void);
    void (*subModeFollowWeapon)(void);
    // The cockpit's set-up hook, called once more.
    void (*hookReset)(void);
};

// The debug overlays' bomb records (the console's switches the simulation
// reads are the registry's, base/cvar.h).
struct SimDebugCalls {
    void (*bombDebugAdd)(const ObjectRecord* weapon);
    void (*bombDebugRemove)(const ObjectRecord* weapon);
    void (*bombPathAdd)(uint32_t key, const FixWorldPos* from, const FixWorldPos* to);
    void (*bombPathRemove)(uint32_t key);
};

// The front end's loadout: the aircraft family chosen and the campaign's
// stock of stores.
struct SimMenuCalls {
    int32_t (*aircraftFamily)(void);
    // Stores of the type left in the campaign's stock (1 when the stock is
    // not counted).
    int32_t (*stockGet)(int32_t type);
    void (*stockAdd)(int32_t type, int32_t delta);
    // The mission's group number in the mission text ("MISS %d GOALS").
    int32_t (*missionGroupNumber)(void);
};

// The player's engine source's state byte (the source flags): the crash
// state silences it, the running state (respawn) lets it sound again.
constexpr uint8_t CLIENT_ENGINE_RUNNING = 0x04;
constexpr uint8_t CLIENT_ENGINE_CRASHED = 0x24;

// Where a respawned player starts: the start-up's position and heading.
struct SimStartPlace {
    FixWorldPos position;  // y unused: he stands on the ground
    uint32_t heading;      // as the start-up gives it
};

// The network's part: the client's player, its object lists and its engine
// source, the server's events and its players. (The player's messages to the
// server are records the simulation queues, sim/events.h.)
struct SimNetCalls {
    // The client's aircraft object, null while there is none.
    ObjectRecord* (*playerObject)(void);
    // The heads of the client's object lists: the copies of the last packet
    // and the copies it knows.
    ObjectRecord* (*packetObjects)(void);
    ObjectRecord* (*knownObjects)(void);
    // The server's aircraft of a player in use, null otherwise.
    ObjectRecord* (*serverAircraft)(int32_t player);
    // A player's name in the player table (not terminated when it fills its
    // field) and its field's length; null for no such player.
    const char* (*playerName)(uint32_t player, int32_t* length);
    // Whether the game respawns players (1, and the start-up's place), or
    // not (0).
    int32_t (*respawnPlace)(SimStartPlace* place);
    // The player's stores of the start-up.
    const OrdLoadout* (*startLoadout)(void);

    // The player's engine source: volume (0..255) and pitch (16.16), and its
    // state byte (CLIENT_ENGINE_*).
    void (*engineSound)(int32_t volume, int32_t pitch);
    void (*engineState)(uint8_t state);

    // The server's events (kinds and ids of sim/events.h) and texts.
    void (*queueEvent)(uint16_t id, uint32_t value, const FixWorldPos* position, int32_t kind, int32_t target,
                       uint32_t range, int32_t retries);
    void (*sendText)(const char* text, int32_t kind, int32_t target, int32_t value);
    // A bullet's event, to the players in range.
    void (*queueBullet)(const ObjectRecord* bullet, uint8_t weaponType, uint8_t flag);
    // A missile's trace point (flag 0) or end (flag 1), while the server
    // traces missiles.
    void (*traceObject)(const ObjectRecord* object, uint32_t flag);
    // The damage routine of the level's statics.
    ObjectRoutine staticDamage;
};

// The tables handed down (zeroed until then), for the program's run.
struct UpcallsProcess {
    SimCockpitCalls sim_Cockpit{};
    SimDebugCalls sim_Debug{};
    SimMenuCalls sim_Menu{};
    SimNetCalls sim_Net{};
};

// Hand a table down; an empty table ({}) takes it back.
void sim_CockpitCallsSet(const SimCockpitCalls& calls);
void sim_DebugCallsSet(const SimDebugCalls& calls);
void sim_MenuCallsSet(const SimMenuCalls& calls);
void sim_NetCallsSet(const SimNetCalls& calls);

// The client's aircraft object and the heads of its object lists, null
// while there are none (or no network).
ObjectRecord* sim_PlayerObject(void);
ObjectRecord* sim_PacketObjects(void);
ObjectRecord* sim_KnownObjects(void);
