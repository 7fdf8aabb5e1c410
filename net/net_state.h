// The network room's state: one record per span, whose members are the
// records of the room's modules (docs/architecture.md, "Module state and
// its lifetimes"). Code names each module's record and member through the
// room's record (net_Process.client.Client.level). The module headers
// define the records' types; the sources that read a record include this.
#pragma once

#include "net/announce.h"
#include "net/bridge.h"
#include "net/censor.h"
#include "net/chat.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/console.h"
#include "net/driver.h"
#include "net/msgtrace.h"
#include "net/player.h"
#include "net/rules.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "net/squadron.h"
#include "net/upcalls.h"

// The program's run: the client, the server, the players, the rules, the
// drivers, the joins, the events, the screens and the squadrons put their
// words back where they are next used (a start, a stop, a level's leave, a
// start-up record), not where a span ends.
struct NetProcess;
extern NetProcess net_Process;
struct NetProcess {
    AnnounceProcess announce;
    CensorProcess censor;
    ClientProcess client;
    // The events' name table is the players' table.
    ClientEventProcess client_event{
        .Client_PlayerDisplayRecords = {net_Process.player.player_Table, PLAYER_TABLE_SIZE, 0, {}, 0, 0}};
    ClientScreenProcess client_screen;
    NetConsoleProcess console;
    ConsoleCommandProcess console_command;
    DriverProcess driver;
    MsgtraceProcess msgtrace;
    PlayerProcess player;
    RulesProcess rules;
    ServerProcess server;
    ServerEventProcess server_event;
    ServerJoinProcess server_join;
    ServerPageProcess server_page;
    ServerStatusProcess server_status;
    SquadronProcess squadron;
    NetUpcallsProcess upcalls;
};
extern NetProcess net_Process;

// The started flag (the client-started word after the player block).
inline bool Client_Started(void) { return net_Process.client.Client_PlayerBlockTail[1] != 0; }

// A flight: the bridge's buffers, cleared as a flight's state enters and
// leaves, and the client's and the server's blocks, each cleared by its
// stop (the flight's state leaves through the stops).
struct NetFlight {
    BridgeFlight bridge;
    ClientFlight client;
    ServerFlight server;
    bool operator==(const NetFlight&) const = default;
};
extern NetFlight net_Flight;

// The client's level: the chat line and the level's sounds, cleared where
// the client level ends.
struct NetClientLevel {
    ChatClientLevel chat;
    ClientSoundClientLevel client_sound;
    bool operator==(const NetClientLevel&) const = default;
};
extern NetClientLevel net_ClientLevel;
