// What the network needs of the rooms above it: tables of routines that the
// cockpit and the console fill and the shell hands down at start-up
// (app_NetCallsSet), and the flight's frame (app_FrameHooksRegister). A null entry, or a table never handed down, means
// nothing to do: the client and the server run, and are tested, without the
// rooms above them.
#pragma once
#include <cstdint>

#include "base/fix.h"
#include "render/render.h"

struct PlayerSlot;

// The cockpit's part: the command menu, the message repeater, the flight's
// input poll, the virtual cursor's frame, the mission's start and end texts.
struct NetCockpitCalls {
    // The flight's start: the command menu back at its first menu and no
    // end-of-flight choice made.
    void (*flightStart)(void);
    void (*repeaterInit)(void);
    // Takes the choice made on the debriefing page (0: none yet; else the
    // flight state it asks for, CLIENT_FLIGHT_END or CLIENT_FLIGHT_RESTART)
    // and clears it.
    uint8_t (*endOfFlightChoice)(void);
    // The flight's input poll (the input's steps, the key actions of the
    // view and the cockpit, the screen states' keys), early in the frame.
    void (*inputPoll)(void);
    void (*cursorFrameUpdate)(void);
    // The level's start text on the local screen; the mission's results at
    // the client's stop.
    void (*startTextShow)(void);
    void (*missionEnd)(void);
    // The level's sequences (net/levelseq.cpp): the aircraft type's reset
    // hook at the client's start and reset, the message repeater cleared at
    // the reset.
    void (*hookReset)(void);
    void (*repeaterClear)(void);
    // The cockpit's lists and map pan put back after the view's reset (a
    // new player object).
    void (*viewReset)(void);
};

// The console's part: its commands and cheats typed on the chat line, the
// debug text, the debug keys and paths and the bomb recording (the server's
// no-damage and no-collision switches are the registry's, base/cvar.h).
struct NetDebugCalls {
    // A console command: 1 when the text was one, 0 otherwise.
    int32_t (*consoleCommand)(const char* text);
    int32_t (*cheatCommand)(const char* text);
    void (*textLineAdd)(const char* line);
    // While the debug key list is shown, the keys pressed taken into it.
    void (*keysTake)(void);
    void (*keysClear)(void);
    // While the debug objects are shown, a copy's reported point added to
    // its path (the client's kind, under its serial); its path removed.
    void (*clientPathAdd)(uint32_t serial, const FixWorldPos* point);
    void (*clientPathRemove)(uint32_t serial);
    // A point of a path the server sends, or the path removed.
    void (*serverPathPoint)(uint32_t key, uint32_t colour, const FixWorldPos* point);
    void (*serverPathRemove)(uint32_t key);
    // The bomb recording at the client's start (while its overlay is on)
    // and stop.
    void (*bombDebugStart)(void);
    void (*bombDebugStop)(void);
    // The debug text reset when the level is flown again (the virtual keys
    // are cleared there through keysClear; the text is set up with each
    // client level by the debug room itself, as the paths are cleared).
    void (*textReset)(void);
};

// The tables handed down (zeroed until then), for the program's run, and
// the flight's frame: the picture the client draws when it draws one (the
// renderer's passes with the cockpit's and the debug displays' between
// them; null: the client draws none).
struct NetUpcallsProcess {
    NetCockpitCalls net_Cockpit{};
    NetDebugCalls net_Debug{};
    void (*net_FrameDraw)(const RenderFrameInput& in) = nullptr;
};

// Hand a table down; an empty table ({}) takes it back.
void net_CockpitCallsSet(const NetCockpitCalls& calls);
void net_DebugCallsSet(const NetDebugCalls& calls);
