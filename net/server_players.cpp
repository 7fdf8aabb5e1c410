// The players' slots at a level start: made again after a reload, kept and
// registered in the new world after a replay.
#include <cstring>

#include "net/levelplace.h"
#include "net/rules.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "platform/simlog.h"
#include "sim/obj.h"
#include "world/pak.h"
#include "net/levelseq.h"
#include "net/net_state.h"
#include "world/levelseq.h"

namespace {

void FarQueueRewind(PlayerSlot* s, bool zero) {
    s->farQueueCount = 0;
    if (zero && s->objectQueue) memset(s->objectQueue, 0, SERVER_FAR_QUEUE_BYTES);
    s->objectQueueRead = s->objectQueue;
}

// Player-data sequence through the data-received flag.
void FlightWordsClear(PlayerSlot* s) {
    s->lastSequence = 0;
    s->framesSince = 0;
    s->farQueueCount = 0;
    s->score = 0;
    s->lastTarget = nullptr;
    s->expectedFrames = 0;
    s->glideFrames = 0;
    s->viewReference = FixVec3{};
    s->dataReceived = 0;
}

}  // namespace

void Server_PlayersPrepare(void) {
    if (!net_Flight.server.Server.player) return;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        PlayerSlot* s = &net_Flight.server.Server.player[i];
        if (!s->inUse) continue;
        FlightWordsClear(s);
        s->staticPending = 0;
        s->restartRequest = 0;
        s->active = 0;
        s->staticLastBatch = 0;
        s->staticBatchSerial = 0;
        s->confirmCount = 0;
        FarQueueRewind(s, true);
        // The old object went with the level memory.
        s->aircraft = level_PlayerObjectCreate(static_cast<int32_t>(s->playerId));
        s->squadron = 0xFFFF;
        if (RulesRecord* rules = rules_Current(); rules && rules->playerObjectMade) rules->playerObjectMade(i);
        if (s->remote) Server_BuildStaticList(i);
        s->startupSerial++;
        s->startupPending = 1;
        // The new level loaded its PAKs anew: the old handle went with the
        // old level.
        Server_AircraftModelSet(s);
    }
}

void Server_PlayerStartupRepeat(int32_t slot) {
    if (!net_Flight.server.Server.player || slot < 0 || slot >= SERVER_PLAYERS) return;
    PlayerSlot* s = &net_Flight.server.Server.player[slot];
    if (!s->inUse || !s->remote || s->startupPending) return;
    // The client loads the level anew: its frames count from 1 again and
    // it has none of the static objects; the score stays, as does the
    // aircraft, which flies on in this world.
    const int32_t score = s->score;
    FlightWordsClear(s);
    s->score = score;
    s->staticPending = 0;
    s->staticLastBatch = 0;
    s->staticBatchSerial = 0;
    s->confirmCount = 0;
    FarQueueRewind(s, true);
    Server_BuildStaticList(slot);
    s->startupSerial++;
    s->startupPending = 1;
    plat_SimLog("slot", "startup again %d number=%u", slot, s->startupSerial);
}

void Server_PlayersReleaseObjects(void) {
    if (!net_Flight.server.Server.player) return;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        PlayerSlot* s = &net_Flight.server.Server.player[i];
        if (!s->inUse) continue;
        FlightWordsClear(s);
        FarQueueRewind(s, false);
        if (s->remote) Server_BuildStaticList(i);
        // The object list it was on has been emptied: its old links would
        // keep it off the new one.
        if (s->aircraft) s->aircraft->next = s->aircraft->prev = nullptr;
        level_ObjectRegister(s->aircraft);
    }
}
