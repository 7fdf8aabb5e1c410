// The network room's state: one record per span, whose members are the
// records of the room's modules (docs/architecture.md, "Module state and
// its lifetimes"). Each module's record keeps its name as a reference to its
// member, and the names other rooms read follow it. The module headers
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

inline AnnounceProcess& announce_Process = net_Process.announce;
inline CensorProcess& censor_Process = net_Process.censor;
inline const char* (&chat_CensorWords)[CHAT_CENSOR_WORDS + 1] = censor_Process.chat_CensorWords;
inline ClientProcess& client_Process = net_Process.client;
inline int32_t& avion_LinkFlag = client_Process.avion_LinkFlag;
// The started flag (the client-started word after the player block).
inline bool Client_Started(void) { return client_Process.Client_PlayerBlockTail[1] != 0; }
inline ClientEventProcess& client_event_Process = net_Process.client_event;
inline ClientScreenProcess& client_screen_Process = net_Process.client_screen;
inline ScreenStateEntry (&render_ScreenStateTable)[RENDER_SCREEN_STATES] =
    client_screen_Process.render_ScreenStateTable;
inline NetConsoleProcess& net_console_Process = net_Process.console;
inline ConsoleCommandProcess& console_command_Process = net_Process.console_command;
inline DriverProcess& driver_Process = net_Process.driver;
inline NetDriverState& net_Counters = driver_Process.net_Counters;
inline int32_t& net_LastError = driver_Process.net_LastError;
inline int32_t& net_SessionNumber = driver_Process.net_SessionNumber;
inline NetSessionCallback (&net_DriverCallbacks)[NET_CALLBACK_COUNT] = driver_Process.net_DriverCallbacks;
inline MsgtraceProcess& msgtrace_Process = net_Process.msgtrace;
inline NetMessageTrace& net_MessageTrace = msgtrace_Process.net_MessageTrace;
inline int32_t& net_MsgTraceOn = msgtrace_Process.net_MsgTraceOn;
inline PlayerProcess& player_Process = net_Process.player;
inline PlayerAircraftBlock& player_AircraftBlock = player_Process.player_AircraftBlock;
inline PlayerTableEntry (&player_Table)[PLAYER_TABLE_SIZE] = player_Process.player_Table;
inline PlayerStartupView& player_Startup = player_Process.player_Startup;
inline uint32_t& player_LastStartupNumber = player_Process.player_LastStartupNumber;
inline int32_t& player_LevelLoadedBefore = player_Process.player_LevelLoadedBefore;
inline RulesProcess& rules_Process = net_Process.rules;
inline ServerProcess& server_Process = net_Process.server;
inline ServerEventProcess& server_event_Process = net_Process.server_event;
inline ServerJoinProcess& server_join_Process = net_Process.server_join;
inline ServerPageProcess& server_page_Process = net_Process.server_page;
inline ServerStatusProcess& server_status_Process = net_Process.server_status;
inline SquadronProcess& squadron_Process = net_Process.squadron;
inline uint8_t*& tacmap_SquadronBuffer = squadron_Process.tacmap_SquadronBuffer;
inline NetUpcallsProcess& net_upcalls_Process = net_Process.upcalls;
inline const NetCockpitCalls& net_Cockpit = net_upcalls_Process.net_Cockpit;
inline const NetDebugCalls& net_Debug = net_upcalls_Process.net_Debug;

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

inline BridgeFlight& bridge_Flight = net_Flight.bridge;
inline ClientFlight& client_Flight = net_Flight.client;
inline ServerFlight& server_Flight = net_Flight.server;
inline BridgeBlock& net_Bridge = bridge_Flight.net_Bridge;

// The client's level: the chat line and the level's sounds, cleared where
// the client level ends.
struct NetClientLevel {
    ChatClientLevel chat;
    ClientSoundClientLevel client_sound;
    bool operator==(const NetClientLevel&) const = default;
};
extern NetClientLevel net_ClientLevel;

inline ChatClientLevel& chat_ClientLevel = net_ClientLevel.chat;
inline uint32_t& chat_Mode = chat_ClientLevel.chat_Mode;
inline char (&chat_Text)[CHAT_TEXT_SIZE] = chat_ClientLevel.chat_Text;
inline uint8_t& chat_Active = chat_ClientLevel.chat_Active;
inline ClientSoundClientLevel& client_sound_ClientLevel = net_ClientLevel.client_sound;
