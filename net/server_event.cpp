// The server's game events and the packets to the players: one queue for the
// whole server, a pending list per player, each player's packet assembled in
// the one send buffer and sent through the transport or the bridge.
#include <cstring>

#include "platform/le.h"
#include "base/list.h"
#include "base/mem.h"
#include "display/dsurf.h"
#include "net/bridge.h"
#include "net/driver.h"
#include "net/msg.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "net/net_state.h"
#include "base/fatal.h"
#include "sim/ai.h"
#include "sim/obj.h"
#include "sim/sim_state.h"

namespace {

// The number of packet copies a text event gets in a player's pending list: WriteEventData spends
// one per copy, and Server_EventConfirmed can drop the event sooner.
constexpr int32_t RETRIES_TEXT = 16;
// The retry count used for scores, names, squadron answers, level resets, dynamic models and debug
// paths.
constexpr int32_t RETRIES_LONG = 0x400;
// Compared in Delivers with fix_ApproxLength of the offset from the bullet's position to each
// player's aircraft.
constexpr uint32_t BULLET_RANGE = 0x4740000;
// The debug path of an object is drawn in this colour slot (white).
constexpr int32_t DEBUG_PATH_COLOUR_SLOT = 15;

// Any slot in range, in use or not; -1 and out-of-range indexes give null. Callers that need a
// live player check inUse themselves, as Server_QueueNamesTo does.
PlayerSlot* SlotAt(int32_t i) {
    if (!net_Flight.server.Server.player || i < 0 || i >= SERVER_PLAYERS) return nullptr;
    return &net_Flight.server.Server.player[i];
}

// Little-endian stores through a writer bounded to exactly the field's two or four bytes.
void Put16(uint8_t* p, uint16_t v) { LeSpanWriter(p, 2).u16(v); }
void Put32(uint8_t* p, uint32_t v) { LeSpanWriter(p, 4).u32(v); }

FixVec3 VecOf(const FixWorldPos& p) { return FixVec3{(int32_t)p.x, (int32_t)p.y, (int32_t)p.z}; }

// Clamps to the int16 range: 70000 becomes 32767, and -70000 becomes -32768.
int16_t Retries(int32_t r) { return (int16_t)(r > 0x7FFF ? 0x7FFF : r < -0x8000 ? -0x8000 : r); }

// A pool whose block is null was never created (or its creation failed), so no take is tried on
// it.
NetQueuedMessage* NodeTake(void) {
    if (!net_Flight.server.Server.eventPool.block) return nullptr;
    return reinterpret_cast<NetQueuedMessage*>(list_PoolTake(&net_Flight.server.Server.eventPool));
}

// Writes the event with encode into a server node and queues it: nothing
// when no node is free or the event does not encode.
template <typename Encode>
void Queue(int32_t kind, uint32_t range, int32_t target, int32_t retries, uint16_t side, const FixWorldPos* centre,
           Encode encode) {
    // With no free server node the event is dropped for every player.
    NetQueuedMessage* n = NodeTake();
    if (!n) return;
    // The writer is bounded by the node's record, so an encoder cannot write past it.
    LeSpanWriter w(n->record, sizeof n->record);
    if (encode(&w) != 0) {
        // A record that fails to encode gives its node back, so the pool does not shrink.
        list_PoolGiveBack(&net_Flight.server.Server.eventPool, &n->link);
        return;
    }
    n->length = (uint16_t)w.pos;
    // Only the delivery bits are kept; Delivers tests each of them.
    n->kind = (uint16_t)(kind & SERVER_KIND_MASK);
    n->retries = Retries(retries);
    n->range = range;
    // A target of -1 becomes null: no slot matches it for SERVER_TO_PLAYER, and
    // SERVER_TO_ALL_EXCEPT then excludes nobody.
    n->target = SlotAt(target);
    n->side = side;
    // Without a position the centre is the origin, so a range test would measure from there.
    n->centre = centre ? *centre : FixWorldPos{0, 0, 0};
    list_PushFront(&net_Flight.server.Server.eventQueue, &n->link);
}

// Whether the slot is one the node is for.
bool Delivers(const NetQueuedMessage* n, const PlayerSlot* s) {
    // Every set delivery bit must pass; the bits combine as AND, not OR.
    if ((n->kind & SERVER_TO_ALL_EXCEPT) && s == n->target) return false;
    if ((n->kind & SERVER_TO_PLAYER) && s != n->target) return false;
    // The side is compared as uint16, so a slot side of -1 matches only a stored side of 0xFFFF.
    if ((n->kind & SERVER_TO_SIDE) && (uint16_t)s->side != n->side) return false;
    if (n->kind & SERVER_IN_RANGE) {
        // A slot with no aircraft never receives in-range events.
        if (!s->aircraft) return false;
        FixVec3 d{(int32_t)(n->centre.x - s->aircraft->position.x), (int32_t)(n->centre.y - s->aircraft->position.y),
                  (int32_t)(n->centre.z - s->aircraft->position.z)};
        if ((uint32_t)fix_ApproxLength(&d) > n->range) return false;
    }
    return true;
}

// The node must be in this slot's pending list and must come from this slot's own pool, not the
// server's.
void Release(PlayerSlot* s, ListNode* node) {
    list_Remove(&s->pendingEvents, node);
    list_PoolGiveBack(&s->eventPool, node);
}

// Bytes left for the event records: what follows them (the object record
// unless the slot is blocked, and the end) keeps its room.
size_t EventRoom(const PlayerSlot* s) {
    // The end marker always keeps its room. Object data is reserved only when the slot is not
    // blocked, because Server_AssemblePacket writes it only then.
    size_t after = MSG_END_LENGTH + (s->blocked ? 0 : SERVER_OBJECTDATA_MAX);
    size_t used = (size_t)net_Flight.server.Server.send_buffer_size + after;
    // Returns zero rather than wrapping the size_t when the reserve already exceeds the buffer.
    return used < SERVER_SEND_BUFFER_SIZE ? SERVER_SEND_BUFFER_SIZE - used : 0;
}

// MSG_EVENTDATA with the pending events, newest first. Each copy spends one
// retry; a spent event leaves the list after this copy. An event that does
// not fit stops the record and stays pending with its retries.
void WriteEventData(PlayerSlot* s) {
    size_t room = EventRoom(s);
    // Too little room even for the head writes nothing, and the events keep their retries.
    if (room < MSG_EVENTDATA_HEAD) return;
    uint8_t* head = net_Flight.server.Server.send_buffer_ptr + net_Flight.server.Server.send_buffer_size;
    size_t bytes = MSG_EVENTDATA_HEAD;
    uint16_t count = 0;
    ListNode* next;
    for (ListNode* node = s->pendingEvents; node; node = next) {
        // next is saved first, because Release unlinks the node.
        next = node->next;
        NetQueuedMessage* e = reinterpret_cast<NetQueuedMessage*>(node);
        // The first event that does not fit stops the loop, even if later ones are smaller. With
        // 60 bytes free after the head and events of 40, 30 and 10 bytes, only the 40-byte event
        // is copied. The 0xFFFF limit keeps the total within the 16-bit length field.
        if (bytes + e->length > room || bytes + e->length > 0xFFFF) break;
        memcpy(head + bytes, e->record, e->length);
        bytes += e->length;
        count++;
        // The copy is already in the buffer, so a spent event can leave now and still be sent this
        // time.
        if (--e->retries <= 0) Release(s, node);
    }
    // With no event copied, neither the head nor the size is written, so the reserved bytes are
    // reused.
    if (count == 0) return;
    Put16(head, MSG_EVENTDATA);
    // The length counts the head as well as the records.
    Put16(head + 2, (uint16_t)bytes);
    Put16(head + 4, count);
    net_Flight.server.Server.send_buffer_size += (int32_t)bytes;
}

// Callers add w.pos only when the encode succeeds, so a failed record leaves the size unchanged
// and its bytes are overwritten later.
LeSpanWriter Tail(void) {
    return LeSpanWriter(net_Flight.server.Server.send_buffer_ptr + net_Flight.server.Server.send_buffer_size,
                        SERVER_SEND_BUFFER_SIZE - (size_t)net_Flight.server.Server.send_buffer_size);
}

void WritePlayerInfo(PlayerSlot* s) {
    MsgPlayerInfo m{};
    m.frame = (int32_t)net_Flight.server.Server.frame;
    if (ObjectRecord* a = s->aircraft) {
        m.mark = a->drawFlags;
        // The marks are cleared once they are read, so each mark goes out in one packet only.
        a->drawFlags = 0;
        // Set when the AI air-start count of the aircraft's alliance (index 1 for alliance B, 0
        // otherwise) is nonzero.
        m.sideActive = sim_ServerLevel.ai.ai_AirStartCount[(a->flags & OBJ_FLAG_ALLIANCE_B) ? 1 : 0] != 0 ? 1 : 0;
    }
    m.score = (int16_t)s->score;
    m.runNumber = net_Flight.server.Server.runNumber;
    LeSpanWriter w = Tail();
    if (msg_PlayerInfoEncode(&w, &m) == 0) net_Flight.server.Server.send_buffer_size += (int32_t)w.pos;
}

void WriteConfirm(PlayerSlot* s) {
    // At most SERVER_SLOT_TAGS tags go out. The count is reset even if the encode fails, and those
    // tags are not sent again.
    uint32_t n = s->confirmCount < SERVER_SLOT_TAGS ? s->confirmCount : SERVER_SLOT_TAGS;
    LeSpanWriter w = Tail();
    if (msg_MsgConfirmEncode(&w, s->confirmTags, n) == 0) net_Flight.server.Server.send_buffer_size += (int32_t)w.pos;
    s->confirmCount = 0;
}

}  // namespace

// ---- Pools and per-player memory ----

int32_t Server_EventPoolCreate(void) {
    // Zeroing leaves block null until list_PoolCreate succeeds, which NodeTake relies on.
    memset(&net_Flight.server.Server.eventPool, 0, sizeof net_Flight.server.Server.eventPool);
    net_Flight.server.Server.eventQueue = nullptr;
    return list_PoolCreate(sizeof(NetQueuedMessage), SERVER_EVENTS, &net_Flight.server.Server.eventPool);
}

int32_t Server_PlayerMemCreate(int32_t slot) {
    PlayerSlot* s = SlotAt(slot);
    if (!s) return -1;
    // A zero-byte allocation marks where this slot's memory begins; mem_FreeFrom later releases
    // everything from here.
    s->memStart = mem_AllocEx(0, 4, "PLAYER MEM START");
    if (!s->memStart) return -1;
    s->confirmTags = static_cast<uint32_t*>(mem_AllocEx(SERVER_SLOT_TAGS * 4, 4, "PLAYER CONFIRM BUFFER"));
    s->receivedTags = static_cast<ServerTagEntry*>(
        mem_AllocEx(SERVER_SLOT_TAGS * sizeof(ServerTagEntry), alignof(ServerTagEntry), "PLAYER EVENT TAG BUFFER"));
    s->objectQueue = mem_AllocEx(SERVER_FAR_QUEUE_BYTES, alignof(ObjHandle), "PLAYER OBJ QUE");
    memset(&s->eventPool, 0, sizeof s->eventPool);
    int32_t pool = list_PoolCreate(sizeof(NetQueuedMessage), SERVER_SLOT_EVENTS, &s->eventPool);
    // memEnd is only allocated after the pool succeeds, so a null memEnd also reports a failed
    // pool.
    s->memEnd = pool == 0 ? mem_AllocEx(0, 4, "PLAYER MEM END") : nullptr;
    if (!s->confirmTags || !s->receivedTags || !s->objectQueue || !s->memEnd) {
        // Nothing was allocated after the start mark but these.
        mem_FreeFrom(s->memStart);
        s->memStart = s->memEnd = nullptr;
        s->confirmTags = nullptr;
        s->receivedTags = nullptr;
        s->objectQueue = s->objectQueueRead = nullptr;
        memset(&s->eventPool, 0, sizeof s->eventPool);
        s->pendingEvents = nullptr;
        return -1;
    }
    memset(s->confirmTags, 0, SERVER_SLOT_TAGS * 4);
    memset(s->objectQueue, 0, SERVER_FAR_QUEUE_BYTES);
    // The read position starts at the beginning of the cleared queue.
    s->objectQueueRead = s->objectQueue;
    s->confirmCount = 0;
    s->receivedCount = 0;
    s->pendingEvents = nullptr;
    return 0;
}

// ---- Queueing ----

void Server_QueueEvent(void) {
    // Reads the shared outgoing event, which the caller must fill first, as Server_CallQueueEvent
    // does.
    const ServerOutgoingEvent& f = net_Process.server_event.Server_OutgoingEvent;
    MsgEventCommon m{};
    m.id = f.id;
    m.value = f.value;
    // SERVER_NO_POSITION leaves the position out of the message only; it is still passed to Queue
    // as the range centre.
    if (f.position && !(f.kind & SERVER_NO_POSITION)) m.position = VecOf(*f.position);
    Queue(f.kind, f.range, f.target, f.retries, f.side, f.position,
          [&](LeSpanWriter* w) { return msg_EventCommonEncode(w, &m); });
}

void Server_SendTextEvent(void) {
    const ServerOutgoingEvent& f = net_Process.server_event.Server_OutgoingEvent;
    // A null text counts as empty. The chat log gets the whole text, while the event gets at most
    // EVENT_TEXT_MAX_CHARS characters.
    const char* text = f.text ? f.text : "";
    Server_ChatLogAdd(text);
    MsgEventText m{};
    m.sound = (uint16_t)f.value;
    size_t len = strnlen(text, EVENT_TEXT_MAX_CHARS);
    memcpy(m.text, text, len);
    m.text[len] = 0;
    Queue(f.kind, 0, f.target, RETRIES_TEXT, f.side, nullptr,
          [&](LeSpanWriter* w) { return msg_EventTextEncode(w, &m); });
}

// Builds (playerId, score) pairs for the slots in use in the shared sort array, sorts them
// descending, and keeps the top EVENT_SCORES_MAX. The kind, target and side come from the shared
// outgoing event, so the caller sets those first, as Server_AnnounceKill does.
void Server_QueueScores(void) {
    const ServerOutgoingEvent& f = net_Process.server_event.Server_OutgoingEvent;
    if (!net_Flight.server.Server.player) return;
    list_Process.list_SortCountC = 0;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        const PlayerSlot* s = &net_Flight.server.Server.player[i];
        if (!s->inUse) continue;
        list_Process.list_SortArrayC[list_Process.list_SortCountC++] = ListSortPair{(int32_t)s->playerId, s->score};
    }
    list_SortDescC();
    MsgEventScores m{};
    m.count = (uint32_t)(list_Process.list_SortCountC < (int32_t)EVENT_SCORES_MAX ? list_Process.list_SortCountC : (int32_t)EVENT_SCORES_MAX);
    for (uint32_t i = 0; i < m.count; i++)
        m.entries[i] = MsgScoreEntry{(uint16_t)list_Process.list_SortArrayC[i].key, (int16_t)list_Process.list_SortArrayC[i].value};
    Queue(f.kind, 0, f.target, RETRIES_LONG, f.side, nullptr,
          [&](LeSpanWriter* w) { return msg_EventScoresEncode(w, &m); });
}

namespace {

// The name event of a slot's player, to everybody or to one player.
void NameQueue(const PlayerSlot* s, int32_t kind, int32_t target) {
    MsgEventName m{};
    m.player = (uint16_t)s->playerId;
    // Value-initialisation plus copying one byte short of each buffer leaves both the name and the
    // plane terminated.
    if (s->name) strncpy(m.name, s->name, sizeof m.name - 1);
    memcpy(m.plane, s->block.name, sizeof m.plane - 1);
    m.side = (uint16_t)s->side;
    m.squadron = s->squadron;
    Queue(kind, 0, target, RETRIES_LONG, 0, nullptr, [&](LeSpanWriter* w) { return msg_EventNameEncode(w, &m); });
}

}  // namespace

void Server_QueueName(void) {
    // Here target names the slot whose name is sent, not the recipient; the event goes to
    // everyone.
    const PlayerSlot* s = SlotAt(net_Process.server_event.Server_OutgoingEvent.target);
    if (!s) return;
    NameQueue(s, SERVER_TO_ALL, -1);
}

// Sends the names of all players in use to one player, using one server node per name.
void Server_QueueNamesTo(int32_t slot) {
    if (!SlotAt(slot)) return;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++)
        if (const PlayerSlot* s = SlotAt(i); s && s->inUse) NameQueue(s, SERVER_TO_PLAYER, slot);
}

void Server_QueueSquadron(void) {
    const ServerOutgoingEvent& f = net_Process.server_event.Server_OutgoingEvent;
    MsgEventSquadron m{};
    m.slot = (uint16_t)f.value;
    m.answer = (uint16_t)f.value2;
    if (f.text) strncpy(m.name, f.text, sizeof m.name - 1);
    Queue(f.kind, 0, f.target, RETRIES_LONG, f.side, nullptr,
          [&](LeSpanWriter* w) { return msg_EventSquadronEncode(w, &m); });
}

void Server_QueueLevelReset(void) {
    const ServerOutgoingEvent& f = net_Process.server_event.Server_OutgoingEvent;
    MsgEventLevelReset m{};
    m.restart = (uint16_t)f.value;
    // The number of the run the reset starts, one past the current run.
    m.runNumber = net_Flight.server.Server.runNumber + 1;
    Queue(f.kind, f.range, f.target, RETRIES_LONG, f.side, f.position,
          [&](LeSpanWriter* w) { return msg_EventLevelResetEncode(w, &m); });
}

void Server_QueueBullet(const ObjectRecord* bullet, uint8_t weaponType, uint8_t flag) {
    if (!bullet) return;
    MsgBullet m{};
    m.id = bullet->serial;
    m.position = VecOf(bullet->position);
    m.velocity = bullet->velocity;
    m.angles = bullet->angles;
    m.frame = (uint16_t)net_Flight.server.Server.frame;
    m.weaponType = weaponType;
    m.flag = flag;
    // Only the player who fired it has it already; a unit's shot goes to
    // everyone in range, whichever player's packet was read last.
    const bool fromPlayer = net_Process.server.ServerPlayerPtr && net_Flight.server.Server.player && bullet->owner &&
                            bullet->owner == net_Process.server.ServerPlayerObject;
    int32_t sender = fromPlayer ? (int32_t)(net_Process.server.ServerPlayerPtr - net_Flight.server.Server.player) : -1;
    // One retry: a bullet goes in a single packet and is never repeated. A sender of -1 excludes
    // nobody.
    Queue(SERVER_IN_RANGE | SERVER_TO_ALL_EXCEPT, BULLET_RANGE, sender, 1, 0, &bullet->position,
          [&](LeSpanWriter* w) { return msg_EventBulletEncode(w, &m); });
}

void Server_QueueDynamicModel(int32_t slot, const char* name, int32_t release) {
    MsgEventDynamicModel m{};
    // A release carries only the slot id; the name is sent only when a model is added.
    m.release = release ? 1 : 0;
    m.id = (uint32_t)slot;
    if (!release && name) strncpy(m.name, name, sizeof m.name - 1);
    Queue(SERVER_TO_ALL, 0, -1, RETRIES_LONG, 0, nullptr,
          [&](LeSpanWriter* w) { return msg_EventDynamicModelEncode(w, &m); });
}

void Server_QueueObjectEvent(const ObjectRecord* object, uint32_t flag) {
    if (!object) return;
    MsgEventDebugPath m{};
    m.remove = flag;
    m.key = object->serial;
    // Flag 0 adds a point with its colour and position; any other flag carries only the key.
    if (flag == 0) {
        m.colour = dsurf_Process.draw_Context.slots[DEBUG_PATH_COLOUR_SLOT].index;
        m.position = VecOf(object->position);
    }
    Queue(SERVER_TO_ALL, 0, -1, RETRIES_LONG, 0, nullptr,
          [&](LeSpanWriter* w) { return msg_EventDebugPathEncode(w, &m); });
}

// ---- Plain-call forms ----

void Server_CallQueueEvent(uint16_t id, uint32_t value, const FixWorldPos* position, int32_t kind, int32_t target,
                           uint32_t range, int32_t retries) {
    // Overwrites the shared event except for text and value2, and always clears side. The position
    // pointer is read at once, and Queue copies it as the centre.
    ServerOutgoingEvent& f = net_Process.server_event.Server_OutgoingEvent;
    f.kind = kind;
    f.id = id;
    f.value = value;
    f.position = position;
    f.target = target;
    f.range = range;
    f.retries = retries;
    f.side = 0;
    Server_QueueEvent();
}

void Server_CallSendText(const char* text, int32_t kind, int32_t target, int32_t value) {
    ServerOutgoingEvent& f = net_Process.server_event.Server_OutgoingEvent;
    f.text = text;
    f.kind = kind;
    f.target = target;
    // The target doubles as the side, so a SERVER_TO_SIDE text names its side through target.
    f.side = (uint16_t)target;
    f.value = (uint32_t)value;
    Server_SendTextEvent();
}

void Server_CallSendName(int32_t slot) {
    // Only the target is set; Server_QueueName reads nothing else.
    net_Process.server_event.Server_OutgoingEvent.target = slot;
    Server_QueueName();
}

void Server_CallSendSquadron(int32_t kind, int32_t target, int32_t value, int32_t value2, const char* name) {
    ServerOutgoingEvent& f = net_Process.server_event.Server_OutgoingEvent;
    f.kind = kind;
    f.target = target;
    f.side = (uint16_t)target;
    f.value = (uint32_t)value;
    f.value2 = (uint32_t)value2;
    f.text = name;
    Server_QueueSquadron();
}

// ---- Distribution, assembly, sending ----

void Server_EventsDistribute(void) {
    if (net_Flight.server.Server.player) {
        for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
            PlayerSlot* s = &net_Flight.server.Server.player[i];
            // Slots in use whose pool was never created receive nothing.
            if (!s->inUse || !s->eventPool.block) continue;
            for (ListNode* node = net_Flight.server.Server.eventQueue; node; node = node->next) {
                const NetQueuedMessage* n = reinterpret_cast<const NetQueuedMessage*>(node);
                if (!Delivers(n, s)) continue;
                NetQueuedMessage* c = reinterpret_cast<NetQueuedMessage*>(list_PoolTake(&s->eventPool));
                // A full slot pool drops this event for that slot only.
                if (!c) continue;  // lost for this player only
                c->kind = n->kind;
                c->retries = n->retries;
                c->range = n->range;
                c->target = n->target;
                c->side = n->side;
                c->centre = n->centre;
                c->length = n->length;
                memcpy(c->record, n->record, n->length);
                // The copy's own node serial is stamped into the record at byte 4; this is the
                // value Server_EventConfirmed later matches as the tag.
                Put32(c->record + 4, c->link.serial);
                // Pushing each copy to the front reverses the newest-first server queue, so within
                // one batch the oldest event leads, and a later frame's batch goes ahead of
                // earlier ones.
                list_PushFront(&s->pendingEvents, &c->link);
            }
        }
    }
    // The server queue is always emptied: an event that reached no slot is gone.
    while (ListNode* node = net_Flight.server.Server.eventQueue) {
        list_Remove(&net_Flight.server.Server.eventQueue, node);
        list_PoolGiveBack(&net_Flight.server.Server.eventPool, node);
    }
}

int32_t Server_AssemblePacket(int32_t slot) {
    PlayerSlot* s = SlotAt(slot);
    // The size is reset first, so a missing slot or buffer yields an empty packet.
    net_Flight.server.Server.send_buffer_size = 0;
    if (!s || !net_Flight.server.Server.send_buffer_ptr) return 0;
    // A slot that is still starting up gets only the start-up record, bounded to leave room for
    // the end marker.
    if (s->startupPending) {
        // Only the start-up record; the end keeps its room.
        net_Flight.server.Server.send_buffer_size = (int32_t)Server_StartupRecordWrite(
            net_Flight.server.Server.send_buffer_ptr, SERVER_SEND_BUFFER_SIZE - MSG_END_LENGTH, slot);
    } else {
        // Records that follow the player info go in this order; the event data uses only the room
        // EventRoom leaves for the object data.
        WritePlayerInfo(s);
        if (s->staticPending) Server_WriteStaticData(slot);
        if (s->confirmCount && s->confirmTags) WriteConfirm(s);
        if (s->pendingEvents) WriteEventData(s);
        if (!s->blocked) Server_WriteObjectData(slot);
    }
    // The end marker is added only while the size is within the buffer.
    if (net_Flight.server.Server.send_buffer_size >= 0 &&
        net_Flight.server.Server.send_buffer_size <= SERVER_SEND_BUFFER_SIZE) {
        LeSpanWriter w = Tail();
        if (msg_EndEncode(&w) == 0) net_Flight.server.Server.send_buffer_size += (int32_t)w.pos;
    }
    if (net_Flight.server.Server.send_buffer_size > net_Process.server_status.Server_LargestPacket)
        net_Process.server_status.Server_LargestPacket = net_Flight.server.Server.send_buffer_size;
    return net_Flight.server.Server.send_buffer_size;
}

// Sends whatever the buffer holds now, so it must follow Server_AssemblePacket for the same slot.
void Server_SendToPLayer(int32_t slot) {
    PlayerSlot* s = SlotAt(slot);
    if (!s) return;
    int32_t size = net_Flight.server.Server.send_buffer_size;
    Server_LoadRingAdd(size);
    if (size < 0 || size > SERVER_SEND_BUFFER_SIZE) app_PacketAbort(size);
    if (s->remote) {
        uint32_t before = net_DriverSendRetries();
        net_SendToClient(net_Flight.server.Server.send_buffer_ptr, (uint32_t)size, s->netPlayerId);
        // The driver's retry-count increase during this send is added to Server_ReceiveLoad.
        net_Process.server_status.Server_ReceiveLoad += (int32_t)(net_DriverSendRetries() - before);
    } else {
        // A local player is fed through bridge channel 1 instead of the transport.
        bridge_Write(1, net_Flight.server.Server.send_buffer_ptr, (size_t)size);
    }
}

void Server_SendPlayers(void) {
    if (!net_Flight.server.Server.player) return;
    // Distributing first puts this frame's events into the pending lists before any packet is
    // built.
    Server_EventsDistribute();
    // Only slots whose index matches the frame in the mask bits are sent. With updateMask 3 and
    // frame 10 the phase is 2, so slots 2, 6, 10 and so on are sent, each slot every fourth frame.
    // Events for the other slots wait in their pending lists.
    uint32_t phase = net_Flight.server.Server.frame & (uint32_t)net_Flight.server.Server.updateMask;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        const PlayerSlot* s = &net_Flight.server.Server.player[i];
        if (((uint32_t)i & (uint32_t)net_Flight.server.Server.updateMask) != phase || !s->inUse) continue;
        // A slot that is in use but neither active nor starting up is skipped.
        if (!s->active && !s->startupPending) continue;
        Server_AssemblePacket(i);
        Server_SendToPLayer(i);
    }
}

// Releases the first pending node whose serial matches the tag; an unknown or already released tag
// is ignored.
void Server_EventConfirmed(PlayerSlot* slot, uint32_t tag) {
    if (!slot) return;
    for (ListNode* node = slot->pendingEvents; node; node = node->next) {
        if (node->serial != tag) continue;
        Release(slot, node);
        return;
    }
}
