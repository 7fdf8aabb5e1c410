// The network's table for the simulation (sim/upcalls.h): the client's
// player and its object lists, the server's events and its players. The
// shell hands it down at start-up.
#include "net/simcalls.h"

#include "net/client.h"
#include "net/player.h"
#include "net/rules.h"
#include "net/server.h"
#include "net/net_state.h"

namespace {

ObjectRecord* PlayerObject(void) { return client_Process.Client_PlayerObject; }
ObjectRecord* PacketObjects(void) { return client_Flight.Client.packetObjects; }
ObjectRecord* KnownObjects(void) { return client_Flight.Client.knownObjects; }

ObjectRecord* ServerAircraft(int32_t player) {
    if (player < 0 || player >= SERVER_PLAYERS || !server_Flight.Server.player) return nullptr;
    const PlayerSlot* s = &server_Flight.Server.player[player];
    return s->inUse ? s->aircraft : nullptr;
}

const char* PlayerName(uint32_t player, int32_t* length) {
    if (player >= (uint32_t)PLAYER_TABLE_SIZE) return nullptr;
    if (length) *length = (int32_t)sizeof player_Process.player_Table[player].name;
    return player_Process.player_Table[player].name;
}

int32_t RespawnPlace(SimStartPlace* place) {
    if (!player_Process.player_Startup.respawn) return 0;
    if (place) *place = player_StartPlace(&player_Process.player_Startup);
    return 1;
}

const OrdLoadout* StartLoadout(void) { return &player_Process.player_Startup.blocks[0].loadout; }

void TraceObject(const ObjectRecord* object, uint32_t flag) {
    if (server_event_Process.Server_ObjectEvents) Server_QueueObjectEvent(object, flag);
}

}  // namespace

SimNetCalls net_SimNetCalls(void) {
    SimNetCalls c = {};
    c.playerObject = PlayerObject;
    c.packetObjects = PacketObjects;
    c.knownObjects = KnownObjects;
    c.serverAircraft = ServerAircraft;
    c.playerName = PlayerName;
    c.respawnPlace = RespawnPlace;
    c.startLoadout = StartLoadout;
    c.engineSound = Client_PlayerEngineSound;
    c.engineState = Client_PlayerEngineState;
    c.queueEvent = Server_CallQueueEvent;
    c.sendText = Server_CallSendText;
    c.queueBullet = Server_QueueBullet;
    c.traceObject = TraceObject;
    c.staticDamage = Server_StaticDamage;
    return c;
}
