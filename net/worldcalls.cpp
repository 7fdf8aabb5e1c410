// The network's part of a level's load.
#include "net/worldcalls.h"

#include "net/client.h"
#include "net/levelplace.h"

WorldNetCalls net_WorldCalls(void) {
    WorldNetCalls c = {};
    c.serverSetUp = level_ServerSetUp;
    c.levelSoundsLoad = Client_LevelSoundsLoad;
    return c;
}
