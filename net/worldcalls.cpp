// The network's table for the world (world/upcalls.h): the server's set-up
// after a load, the client's sound triggers of the level, the own player's
// half of the network ids the client's pools stamp, and the dynamic models
// told to the clients. The shell hands it down at start-up.
#include "net/worldcalls.h"

#include "net/client.h"
#include "net/levelplace.h"
#include "net/server.h"

namespace {

uint32_t OwnPlayerHigh(void) { return Client_OwnPlayerHigh; }

}  // namespace

WorldNetCalls net_WorldCalls(void) {
    WorldNetCalls c = {};
    c.serverSetUp = level_ServerSetUp;
    c.levelSoundsLoad = Client_LevelSoundsLoad;
    c.ownPlayerHigh = OwnPlayerHigh;
    c.dynamicModelQueue = Server_QueueDynamicModel;
    return c;
}
