// Named switches: the developer's switches that any room reads and the
// console sets, kept in one registry at the bottom of the house so that a
// room reads its switch here rather than through a table the console hands
// down. Each has the name the console knows it by, an int32 value and the
// default it goes back to where its span begins and ends (the registry
// registers those resets itself). Main thread only.
#pragma once
#include <cstdint>

#include "base/life.h"

enum CvarId : int32_t {
    // The console's toggle block: cleared at start-up and at each server
    // level's load and stop.
    CVAR_BLUR = 0,           // the world blurred under the cockpit layers
    CVAR_MMX_BLITTERS,       // set: the 8-bit modes draw with the integer span loops
    CVAR_WEAPON_OVERLAY,
    CVAR_BOMB_OVERLAY,       // bomb recording starts with the client while on
    CVAR_OBJECT_OVERLAY,
    CVAR_UNLIMITED_STORES,   // cheat flag 1: releases take nothing off the stores
    CVAR_NO_DAMAGE,          // cheat flag 2: the server applies no damage
    CVAR_NO_COLLISION,       // cheat flag 3: the server's and the player's collisions off
    CVAR_PARTICLE_BOXES,     // the hidden debug switch: the particle field's box drawn
    CVAR_FRAME_RATE,
    CVAR_CARD_STATISTICS,    // the 3D card's statistics lines
    CVAR_HIT_POINT_LABELS,   // "HP=" labels on the server objects
    CVAR_SIGNATURE_LABELS,   // "SIG=" labels on the client's player objects
    // Fast mode of the console and the cheats (the time compression key
    // then compresses twelvefold): the whole run.
    CVAR_FAST_MODE,
    // The object labels: 0 none, 1 the player's target, 2 every known object
    // in view (the ejection's end sets it); the whole run.
    CVAR_OBJECT_LABELS,
    // Game ticks per timer period, 1 for real time: a flight. Set through
    // the console's setter, which also moves the clock (dbg_ShowValueLine).
    CVAR_TIME_COMPRESSION,
    CVAR_COUNT
};

struct CvarSwitch {
    const char* name;      // as the console types it (the hidden words' switches are never typed by it)
    int32_t value;
    int32_t defaultValue;
    LifeSpan span;
};

extern CvarSwitch cvar_Switches[CVAR_COUNT];

inline int32_t cvar_Get(CvarId id) { return cvar_Switches[id].value; }
inline void cvar_Set(CvarId id, int32_t value) { cvar_Switches[id].value = value; }
// Between 0 and 1; returns the new value.
int32_t cvar_Toggle(CvarId id);
// The switch of that name (whole name, any case), null when there is none.
CvarSwitch* cvar_Find(const char* name);
// Every switch of the span back to its default.
void cvar_SpanReset(LifeSpan span);
