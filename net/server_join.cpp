// Players entering and leaving the server's slots: the session callbacks,
// the join and leave steps, a slot's restart and the squadron
// announcements, with the player counts.
#include <cstring>
#include <vector>

#include "platform/le.h"
#include "base/mem.h"
#include "base/text.h"
#include "net/host.h"
#include "net/bridge.h"
#include "net/driver.h"
#include "net/msg.h"
#include "net/player.h"
#include "net/rules.h"
#include "net/server.h"
#include "net/squadron.h"
#include "net/server_calls.h"
#include "platform/simlog.h"
#include "base/appstr.h"
#include "base/settings.h"
#include "sim/loadout.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "net/levelseq.h"
#include "world/levelseq.h"
#include "world/model.h"
#include "world/pak.h"
#include "world/orf.h"
#include "net/upcalls.h"
#include "world/world_state.h"
#include "net/net_state.h"

namespace {

// A player's model in the server's dynamic slots: a new slot (its node held
// once) and a slot's last release are told to the clients.
int32_t DynamicModelAcquire(const char* name) {
    const int32_t slot = model_NamedRefAcquire(name);
    const _DYMOD* d = model_DymodFind(&world_Flight.model.model_ServerDymods, slot);
    if (d && d->refCount == 1) Server_QueueDynamicModel(slot, d->name, 0);
    return slot;
}

void DynamicModelRelease(int32_t slot) {
    if (model_NamedRefRelease(slot)) Server_QueueDynamicModel(slot, nullptr, 1);
}

constexpr uint32_t LEAVE_RANGE = 0x3E580000u;
constexpr int32_t LEAVE_RETRIES = 0x400;
constexpr int32_t TEXT_SIZE = 160;

PlayerSlot* SlotAt(int32_t i) {
    if (!net_Flight.server.Server.player || i < 0 || i >= SERVER_PLAYERS) return nullptr;
    return &net_Flight.server.Server.player[i];
}

int32_t FirstFreeSlot(void) {
    for (int32_t i = 0; i < SERVER_PLAYERS; i++)
        if (!net_Flight.server.Server.player[i].inUse) return i;
    return -1;
}

// The aircraft type of a block; an unknown one flies as the shipped type.
const _PLANE_TYPE* BlockType(const PlayerAircraftBlock* b) {
    char name[sizeof b->name + 1] = {};
    memcpy(name, b->name, sizeof b->name);
    const _PLANE_TYPE* t = name[0] ? plane_TypeFind(name) : nullptr;
    return t ? t : &sim_Process.plane.plane_TypeKrx;
}

// The block's model file as a terminated plain file name; the type's
// exterior model when the block's is missing, unterminated or a path.
void ModelName(const PlayerAircraftBlock* b, char* out, size_t size) {
    char name[MODEL_DYMOD_NAME_SIZE + 1] = {};
    memcpy(name, b->modelFile, sizeof b->modelFile < MODEL_DYMOD_NAME_SIZE ? sizeof b->modelFile : MODEL_DYMOD_NAME_SIZE);
    bool terminated = memchr(b->modelFile, 0, sizeof b->modelFile) != nullptr;
    if (!terminated || !name[0] || !level_NameIsPlain(name, MODEL_DYMOD_NAME_SIZE))
        text_CopyZ(name, BlockType(b)->exteriorModel, sizeof name);
    text_CopyZ(out, name, size);
}

// A refused player learns why from the join result of a start-up record
// sent to it alone; it gets no slot. Reply code 3 (no team) is the second
// refusal state, anything else (a full team, a full server) the first.
void JoinRefuse(int32_t netId, int32_t reply) {
    plat_SimLog("slot", "refused net=%d code=%d", netId, reply);
    if (!net_Flight.server.Server.send_buffer_ptr) return;
    PlayerStartupSource src{};
    src.joinResult = player_JoinResult(0, 0, 0, reply == RULES_REPLY_NO_TEAM ? 2 : 1);
    uint32_t size =
        player_StartupWrite(net_Flight.server.Server.send_buffer_ptr, SERVER_SEND_BUFFER_SIZE - MSG_END_LENGTH, &src);
    if (!size) return;
    LeSpanWriter w{net_Flight.server.Server.send_buffer_ptr + size, SERVER_SEND_BUFFER_SIZE - size};
    if (msg_EndEncode(&w) != 0) return;
    size += static_cast<uint32_t>(w.pos);
    if (netId != 0)
        net_SendToClient(net_Flight.server.Server.send_buffer_ptr, size, static_cast<uint32_t>(netId));
    else
        bridge_Write(1, net_Flight.server.Server.send_buffer_ptr, size);
}

// Frees the aircraft object and every reference to it.
void AircraftDrop(PlayerSlot* s) {
    ObjectRecord* a = s->aircraft;
    if (!a) return;
    obj_Free(a);
    obj_TypeListUnlink(a);
    obj_ReplaceTargetRefs(a);
    for (ObjectRecord* o = net_Flight.server.Server.objects; o; o = o->next)
        if (o->target == a) o->target = nullptr;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++)
        if (net_Flight.server.Server.player[i].lastTarget == a) net_Flight.server.Server.player[i].lastTarget = nullptr;
    s->aircraft = nullptr;
}

// A join or leave without the transport is the local player's.
void SessionReset(void) {
    net_Process.server_join.Server_SessionNetId = 0;
    net_Process.server_join.Server_JoiningData = nullptr;
    net_Process.server_join.Server_JoiningDataSize = 0;
}
// Through the transport: the player the driver heard last, and on a join
// the descriptor it read.
void OnJoined(const void*, uint32_t) {
    uint32_t size = 0;
    net_Process.server_join.Server_SessionNetId = (int32_t)net_Process.driver.net_Counters.lastSender;
    net_Process.server_join.Server_JoiningData = net_PlayerData(&size);
    net_Process.server_join.Server_JoiningDataSize = net_Process.server_join.Server_JoiningData ? size : 0;
    Server_PlayerJoined();
    SessionReset();
}
void OnLeft(const void*, uint32_t) {
    net_Process.server_join.Server_SessionNetId = (int32_t)net_Process.driver.net_Counters.lastSender;
    Server_PlayerLeft();
    SessionReset();
}
void OnConnection(const void*, uint32_t) { Server_ConnectionLost(); }

}  // namespace

void Server_RegisterSessionCallbacks(void) {
    net_DriverCallbackSet(NET_CALLBACK_PLAYER_JOINED, OnJoined);
    net_DriverCallbackSet(NET_CALLBACK_PLAYER_LEFT, OnLeft);
    net_DriverCallbackSet(NET_CALLBACK_SESSION_LOST, OnConnection);
    // A new session starts without the last one's lost connection.
    net_Process.server_join.Server_ConnectionFlag = 0;
}

namespace {

// A network game's loadouts of the joining player's aircraft, from the
// host's settings of the game type: the two stored loadouts, and the first
// as the one he flies.
void NetworkLoadouts(PlayerSlot* s) {
    const LoadoutFamily family = loadout_FamilyOf(s->stored[0].name);
    if (family == LOADOUT_NONE) return;
    const int32_t gameType = settings_Process.app_Settings.HOST_GAME_TYPE == 0 ? 0 : 1;
    HostOptions host;
    mnu_HostOptionsGet(gameType, &host);
    const LoadoutHostOptions options{host.sw, host.am, host.share2};
    OrdLoadout& first = s->stored[0].loadout;
    OrdLoadout& second = s->stored[1].loadout;
    // The aircraft's gun stays whatever the host chose.
    OrdStoreEntry gun{};
    for (uint32_t i = 0; i < first.storeCount && i < ORD_STORES_MAX; i++)
        if (first.stores[i].type == 0) gun = first.stores[i];
    auto emptied = [&gun](OrdLoadout* l) {
        *l = OrdLoadout{};
        if (gun.count > 0) ord_AddStoreType(l, 0, gun.count, gun.capacity, gun.interval);
    };
    if (gameType == 0) {
        emptied(&first);
        loadout_Deathmatch(family, &first, &options);
        loadout_StoreCounts(family, &first, 1, 0, &options);
    } else {
        emptied(&first);
        emptied(&second);
        loadout_CtfFirst(family, &first);
        loadout_StoreCounts(family, &first, 2, 0, &options);
        loadout_CtfSecond(family, &second, &options);
        loadout_StoreCounts(family, &second, 2, 1, &options);
    }
    s->block.loadout = first;
    plat_SimLog("slot", "loadout %s stores=%d mounts=%d", s->stored[0].name, (int)first.storeCount,
                (int)first.mountCount);
}

}  // namespace

void Server_PlayerJoined(void) {
    if (!net_Flight.server.Server.player) return;
    int32_t netId = net_Process.server_join.Server_SessionNetId;
    // The descriptor: the local player's in the shared buffer, a remote
    // player's from the transport. One that does not read gets no slot.
    const uint8_t* data = netId == 0 ? net_Process.player.player_DescriptorBuffer : net_Process.server_join.Server_JoiningData;
    size_t dataSize =
        netId == 0 ? sizeof net_Process.player.player_DescriptorBuffer : net_Process.server_join.Server_JoiningDataSize;
    PlayerSlotRecords& records = net_Process.server_join.records;
    if (player_DescriptorApply(data, dataSize, &records) != 0) {
        JoinRefuse(netId, 0);
        return;
    }

    int32_t reply = 0;
    int32_t slot;
    RulesRecord* rules = rules_Current();
    bool ruled = rules && rules->teamChoice;
    if (ruled) {
        RulesJoin join{records.sideText, 0, 0};
        slot = rules->teamChoice(&join, &reply);
        if (slot >= SERVER_PLAYERS) slot = -1;
        if (slot >= 0 && net_Flight.server.Server.player[slot].inUse) {
            if (rules->playerLeft) rules->playerLeft(slot);
            slot = -1;
            reply = RULES_REPLY_TEAM_FULL;
        }
    } else {
        slot = FirstFreeSlot();
    }
    if (slot < 0) {
        JoinRefuse(netId, reply);
        return;
    }

    PlayerSlot* s = &net_Flight.server.Server.player[slot];
    memset(s, 0, sizeof *s);
    s->playerId = static_cast<uint32_t>(slot);
    if (Server_PlayerMemCreate(slot) != 0) {
        // No room for its buffers: as good as a full server.
        if (ruled && rules->playerLeft) rules->playerLeft(slot);
        memset(s, 0, sizeof *s);
        s->squadron = 0xFFFF;
        JoinRefuse(netId, 0);
        return;
    }
    s->block = records.blocks[0];
    s->stored[0] = records.blocks[1];
    s->stored[1] = records.blocks[2];

    net_Flight.server.Server.playerCount++;
    net_Flight.server.Server.totalJoins++;
    if (net_Flight.server.Server.playerCount > net_Flight.server.Server.peakPlayers)
        net_Flight.server.Server.peakPlayers = net_Flight.server.Server.playerCount;

    if (!world_Process.level.level_GameMode.singlePlayer) {
        // Team play keeps no score fields of an earlier game.
        for (PlayerAircraftBlock& b : s->stored) b.teamFields[0] = b.teamFields[1] = 0;
        NetworkLoadouts(s);
    }
    s->side = -1;
    s->countdown = SERVER_JOIN_COUNTDOWN;

    s->aircraft = level_PlayerObjectCreate(slot);
    s->squadron = 0xFFFF;
    if (rules && rules->playerObjectMade) rules->playerObjectMade(slot);

    s->inUse = 1;
    s->restartRequest = 1;
    s->squadronCursor = 0;
    s->netPlayerId = static_cast<uint32_t>(netId);
    s->remote = netId != 0;

    const char* name = s->remote ? net_GetPlayerName((uint32_t)netId) : settings_Process.app_Settings.PLAYER_NAME;
    if (!name || !name[0]) name = "N/A";
    PlayerTableEntry* entry = &net_Process.player.player_Table[slot];
    memset(entry, 0, sizeof *entry);
    text_CopyZ(entry->name, name, sizeof entry->name);
    memcpy(entry->aircraft, s->block.name, sizeof entry->aircraft);
    entry->aircraft[sizeof entry->aircraft - 1] = 0;
    entry->side = static_cast<int16_t>(s->side);
    entry->squadron = s->squadron;
    s->name = entry->name;

    if (s->remote) Server_BuildStaticList(slot);
    s->startupSerial++;
    s->startupPending = 1;

    char model[MODEL_DYMOD_NAME_SIZE + 1];
    ModelName(&s->stored[0], model, sizeof model);
    s->dymodSlot = DynamicModelAcquire(model);
    Server_AircraftModelSet(s);
    Server_PlaneCountsUpdate();
    plat_SimLog("slot", "join %d net=%d players=%d", slot, netId, net_Flight.server.Server.playerCount);
}

void Server_AircraftModelSet(PlayerSlot* s) {
    ObjectRecord* a = s ? s->aircraft : nullptr;
    if (!a) return;
    // It was put on the ground by the base height of the player model, which
    // a server without a client of its own has not: there it stood on the
    // ground itself, below every sight line, until its client's first
    // report. It stands where its client puts it, by its own type's model.
    char own[sizeof BlockType(&s->block)->exteriorModel + 1] = {};
    memcpy(own, BlockType(&s->block)->exteriorModel, sizeof own - 1);
    int32_t base = 0;
    if (pak_BaseHeightRead(own, &base) == 0)
        a->position.y += static_cast<uint32_t>(base - (a->model ? a->model->baseHeight : 0));
    a->modelSlot = static_cast<uint16_t>(s->dymodSlot);
    s->pakHandle = pak_Load(SERVER_PLAYER_PAK);
    a->model = s->pakHandle;
}

void Server_PlayerLeft(void) {
    if (!net_Flight.server.Server.player) return;
    int32_t netId = net_Process.server_join.Server_SessionNetId;
    int32_t slot = -1;
    for (int32_t i = 0; i < SERVER_PLAYERS && slot < 0; i++)
        if (net_Flight.server.Server.player[i].inUse &&
            net_Flight.server.Server.player[i].netPlayerId == static_cast<uint32_t>(netId))
            slot = i;
    if (slot < 0) return;
    PlayerSlot* s = &net_Flight.server.Server.player[slot];

    net_Flight.server.Server.playerCount--;
    DynamicModelRelease(s->dymodSlot);
    s->inUse = 0;
    if (s->memStart && s->memEnd) mem_FreeBetween(s->memStart, s->memEnd);
    s->memStart = s->memEnd = nullptr;
    s->confirmTags = nullptr;
    s->receivedTags = nullptr;
    s->objectQueue = s->objectQueueRead = nullptr;
    s->pendingEvents = nullptr;
    memset(&s->eventPool, 0, sizeof s->eventPool);

    const char* format = app_StringGet(562);
    if (format) {
        char text[TEXT_SIZE];
        text_Format(format, text, sizeof text, s->name ? s->name : "");
        Server_CallSendText(text, SERVER_TO_ALL, 0, 3);
    }
    if (RulesRecord* rules = rules_Current(); rules && rules->playerLeft) rules->playerLeft(slot);

    if (s->aircraft) {
        FixWorldPos at = s->aircraft->position;
        Server_CallQueueEvent(EVENT_AIREXPLODE, s->aircraft->netId, &at, SERVER_IN_RANGE | SERVER_TO_ALL_EXCEPT, slot,
                              LEAVE_RANGE, LEAVE_RETRIES);
    }
    net_Process.server_event.Server_OutgoingEvent.kind = SERVER_TO_ALL;
    net_Process.server_event.Server_OutgoingEvent.target = 0;
    Server_QueueScores();

    // An empty name marks the slot free on the clients.
    if (s->playerId < static_cast<uint32_t>(PLAYER_TABLE_SIZE)) net_Process.player.player_Table[s->playerId].name[0] = 0;
    Server_CallSendName(slot);

    AircraftDrop(s);
    Server_PlaneCountsUpdate();
    plat_SimLog("slot", "leave %d players=%d", slot, net_Flight.server.Server.playerCount);
}

void Server_ConnectionLost(void) { net_Process.server_join.Server_ConnectionFlag = 1; }

void Server_PlayerRestart(int32_t slot) {
    PlayerSlot* s = SlotAt(slot);
    if (!s || !s->inUse) return;
    s->framesSince = 0;
    s->expectedFrames = net_Flight.server.Server.updateInterval;
    s->glideFrames = 0;
    s->restartRequest = 0;
    s->active = 1;
    if (RulesRecord* rules = rules_Current(); rules && rules->playerJoined) rules->playerJoined(slot);
    Server_CallSendName(slot);
    net_Process.server_event.Server_OutgoingEvent.kind = SERVER_TO_ALL;
    net_Process.server_event.Server_OutgoingEvent.target = 0;
    Server_QueueScores();
    if (const _DYMOD* d = model_DymodFind(&world_Flight.model.model_ServerDymods, s->dymodSlot)) {
        char name[MODEL_DYMOD_NAME_SIZE + 1] = {};
        memcpy(name, d->name, MODEL_DYMOD_NAME_SIZE);
        Server_QueueDynamicModel(s->dymodSlot, name, 0);
    }
}

void Server_PeakPlayersReset(void) { net_Flight.server.Server.peakPlayers = net_Flight.server.Server.playerCount; }

void Server_SquadronAnnounce(int32_t slot) {
    PlayerSlot* s = SlotAt(slot);
    const uint8_t* buffer = net_Process.squadron.tacmap_SquadronBuffer;
    if (!s || !s->inUse || !s->remote || !buffer) return;
    constexpr size_t field = TACMAP_SQUADRON_ENTRY_SIZE - TACMAP_SQUADRON_NAME;
    while (s->squadronCursor < static_cast<uint32_t>(TACMAP_SQUADRONS)) {
        const uint8_t* entry = buffer + s->squadronCursor * TACMAP_SQUADRON_ENTRY_SIZE;
        char name[field + 1] = {};
        memcpy(name, entry + TACMAP_SQUADRON_NAME, field);
        if (name[0]) {
            Server_CallSendSquadron(SERVER_TO_PLAYER, slot, static_cast<int32_t>(s->squadronCursor), 1, name);
            return;
        }
        s->squadronCursor++;
    }
}

void Server_SquadronAnnounceStart(int32_t slot) { Server_SquadronAnnounce(slot); }

void Server_SquadronAnnounceNext(int32_t slot) {
    PlayerSlot* s = SlotAt(slot);
    if (!s || s->squadronCursor >= static_cast<uint32_t>(TACMAP_SQUADRONS)) return;
    s->squadronCursor++;
    Server_SquadronAnnounce(slot);
}

void Server_PlayersFree(void) {
    if (!net_Flight.server.Server.player) return;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        PlayerSlot* s = &net_Flight.server.Server.player[i];
        if (!s->inUse) continue;
        DynamicModelRelease(s->dymodSlot);
        s->inUse = 0;
        s->active = 0;
        if (s->playerId < static_cast<uint32_t>(PLAYER_TABLE_SIZE))
            net_Process.player.player_Table[s->playerId].name[0] = 0;
        net_Flight.server.Server.playerCount--;
        plat_SimLog("slot", "free %d", i);
    }
}

// The slot's start-up record: where its aircraft was placed, the level's
// region and time of day, the slot's side bytes and squadron, its aircraft
// blocks, and the game-type fields the rules write.
uint32_t Server_StartupRecordWrite(uint8_t* record, size_t size, int32_t slot) {
    if (!net_Flight.server.Server.player || slot < 0 || slot >= SERVER_PLAYERS) return 0;
    const PlayerSlot* s = &net_Flight.server.Server.player[slot];
    PlayerStartupSource src{};
    src.playerNumber = (uint16_t)s->playerId;
    if (const ObjectRecord* a = s->aircraft) {
        src.startPosition[0] = (int32_t)a->position.x;
        src.startPosition[1] = (int32_t)a->position.y;
        src.startPosition[2] = (int32_t)a->position.z;
        src.startOrientation[0] = (uint32_t)a->angles.heading;
        src.startOrientation[1] = (uint32_t)a->angles.pitch;
        src.startOrientation[2] = (uint32_t)a->angles.roll;
        src.modelSlot = a->modelSlot;
        src.sides[1] = (uint8_t)a->flags;
    }
    src.sides[0] = (uint8_t)s->side;
    src.levelRunNumber = net_Flight.server.Server.runNumber;
    src.startupNumber = s->startupSerial;
    src.region = (int8_t)world_Process.level.level_Region;
    src.timeOfDay = (int8_t)world_Process.level.level_TimeOfDay;
    src.squadron = s->squadron;
    // A remote client flies its own deaths: it must know whether the game
    // respawns them.
    src.respawn = net_Process.rules.rules_Settings.respawn ? 1 : 0;
    src.blocks[0] = &s->stored[0];
    src.blocks[1] = &s->stored[1];
    // What a client in its own process needs to load the level itself: the
    // mission and terrain reference names, and the mission's model list.
    src.strings[PLAYER_TEXT_MISSION] = world_Process.level.level_MissionNames.mission;
    src.strings[PLAYER_TEXT_REFERENCE] = world_Process.level.level_MissionNames.reference;
    std::vector<const char*> models;
    if (world_ServerLevel.level.level_Mission && world_ServerLevel.level.level_Mission->models.records) {
        const uint32_t count = world_ServerLevel.level.level_Mission->models.count < 0xFFFFu ? world_ServerLevel.level.level_Mission->models.count : 0xFFFFu;
        for (uint32_t i = 0; i < count; i++)
            models.push_back((const char*)world_ServerLevel.level.level_Mission->models.records + (size_t)i * ORF_MODEL_NAME_SIZE);
        src.missionNames = models.data();
        src.missionNameCount = (uint16_t)count;
    }
    if (RulesRecord* r = rules_Current(); r && r->startupFields) r->startupFields(&src);
    return player_StartupWrite(record, size, &src);
}
