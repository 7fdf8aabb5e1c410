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

// Each accessor reads the network state at the moment of the call, so the simulation sees the
// current pointers.
ObjectRecord* PlayerObject(void) { return net_Process.client.Client_PlayerObject; }
ObjectRecord* PacketObjects(void) { return net_Flight.client.Client.packetObjects; }
ObjectRecord* KnownObjects(void) { return net_Flight.client.Client.knownObjects; }

ObjectRecord* ServerAircraft(int32_t player) {
    // Returns null for an index out of range, no player array, or a free slot.
    if (player < 0 || player >= SERVER_PLAYERS || !net_Flight.server.Server.player) return nullptr;
    const PlayerSlot* s = &net_Flight.server.Server.player[player];
    return s->inUse ? s->aircraft : nullptr;
}

const char* PlayerName(uint32_t player, int32_t* length) {
    if (player >= (uint32_t)PLAYER_TABLE_SIZE) return nullptr;
    // length is the field's full size, not the name's length.
    if (length) *length = (int32_t)sizeof net_Process.player.player_Table[player].name;
    return net_Process.player.player_Table[player].name;
}

int32_t RespawnPlace(SimStartPlace* place) {
    // Returns 0 without touching place when no respawn is set; place may be null when only asking.
    if (!net_Process.player.player_Startup.respawn) return 0;
    if (place) *place = player_StartPlace(&net_Process.player.player_Startup);
    return 1;
}

const OrdLoadout* StartLoadout(void) { return &net_Process.player.player_Startup.blocks[0].loadout; }

void TraceObject(const ObjectRecord* object, uint32_t flag) {
    // Forwards an object event only while Server_ObjectEvents is set.
    if (net_Process.server_event.Server_ObjectEvents) Server_QueueObjectEvent(object, flag);
}

}  // namespace

SimNetCalls net_SimNetCalls(void) {
    // Zero-initialised, so any entry not set below stays null.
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
