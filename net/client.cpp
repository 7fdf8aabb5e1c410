// The client: the messages it sends the server, its start and stop, and
// its frame (keys, the cockpit's per-frame steps, one packet to the server)
// and drawing, beside a local server or against a remote one.
#include "net/client.h"

#include <cmath>
#include <cstring>

#include "base/mem.h"
#include "base/text.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "input/ekey.h"
#include "input/ffb.h"
#include "input/inmap.h"
#include "input/inmapfile.h"
#include "input/input_state.h"
#include "input/vcursor.h"
#include "net/bridge.h"
#include "net/chat.h"
#include "net/client_screen.h"
#include "net/driver.h"
#include "net/msg.h"
#include "net/player.h"
#include "net/server.h"
#include "net/squadron.h"
#include "net/server_calls.h"
#include "platform/simlog.h"
#include "platform/winmsg.h"
#include "render/frame_hooks.h"  // frame_hooks_Flight.tacmap_Shown
#include "render/render.h"
#include "render/levelcolours.h"
#include "render/particle.h"
#include "render/sky.h"
#include "base/app.h"
#include "render/view.h"
#include "base/appstr.h"
#include "input/cursor.h"
#include "base/fatal.h"
#include "input/keyqueue.h"
#include "base/runner.h"
#include "base/settings.h"
#include "sim/events.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/pose.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/mix.h"
#include "sound/snd.h"
#include "sound/sndtrig.h"
#include "sound/speech.h"
#include "sound/sound_state.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "net/levelseq.h"
#include "world/levelseq.h"
#include "world/model.h"
#include "world/objarray.h"
#include "world/pak.h"
#include "net/upcalls.h"
#include "net/net_state.h"
#include "sim/upcalls.h"
#include "world/world_state.h"

namespace {

bool Bridge(void) { return world_Process.level.level_GameMode.sharedProcess != 0; }

constexpr uint32_t EXTERNAL_YAW_STEP = 0x8000;  // the follow view's look yaw, a frame
constexpr uint32_t CLIENT_LOG_FRAMES = 256;  // a line of the copies and sounds every this many frames

// The two views whose camera is the external one.
bool ExternalView(void) {
    const int32_t mode = view_ModeCurrentGet();
    return mode == VIEW_MODE_FOLLOW || mode == VIEW_MODE_LOW_CHASE;
}

// The chat line takes the typing keys from its first frame on (it opens
// itself when it is first drawn).
// The screen the player's flight asked for in its think (the ejection's
// keys, the debriefing after the pilot's death or landing) opens now.
void FlightScreenOpen(void) {
    if (!sim_Flight.plane_player.plane_FrameAsk.screen) return;
    render_ScreenStateSet(sim_Flight.plane_player.plane_FrameAsk.screen);
    sim_Flight.plane_player.plane_FrameAsk.screen = 0;
}

bool TextInputOpen(void) {
    return net_ClientLevel.chat.chat_Active || net_Process.client_screen.Client_ScreenStateCurrent ==
                              &net_Process.client_screen.render_ScreenStateTable[RENDER_SCREEN_CHAT];
}

// The message kinds by type, 1..22, for traces.
uint16_t KindOf(uint16_t type) {
    static const uint16_t types[] = {MSG_CHAT,          MSG_BULLETFIRED,    MSG_BULLETHIT,   MSG_LAUNCHMISSILE,
                                     MSG_LAUNCHBOMB,    MSG_JETTISONWEAPON, MSG_PLAYERRESET, MSG_PLAYERCRASH,
                                     MSG_ECMDROP,       MSG_PLAYERTRIG,     MSG_BULLETHIT_ST, MSG_WINGCOMMAND,
                                     MSG_PLAYERTYPE,    MSG_MIDAIR,         MSG_STARTUPCONFIRM, MSG_SQUADREQUEST,
                                     MSG_RESPONSE,      MSG_LAUNCH_FUELPLANE, MSG_PLAYER_EXPLODED, MSG_VICTORY,
                                     MSG_CONSOLECOMMAND, MSG_STATICCONFIRM};
    for (uint16_t i = 0; i < sizeof types / sizeof types[0]; i++)
        if (types[i] == type) return (uint16_t)(i + 1);
    return 0;
}

// Queues a record the encoder writes into a fresh node; the tag is the
// node's serial. Dropped silently when no node is free or no client runs.
template <typename M, typename Enc>
void Queue(uint16_t type, M& m, Enc encode) {
    // What the simulation raised before goes first.
    Client_PlayerMessagesSend();
    if (!net_Flight.client.Client.messagePool.block) return;
    ListNode* n = list_PoolTake(&net_Flight.client.Client.messagePool);
    if (!n) return;
    ClientQueuedMessage* q = reinterpret_cast<ClientQueuedMessage*>(n);
    m.tag = n->serial;
    LeSpanWriter w(q->record, sizeof q->record);
    if (encode(&w, &m) != 0) {
        list_PoolGiveBack(&net_Flight.client.Client.messagePool, n);
        return;
    }
    q->length = (uint16_t)w.pos;
    q->kind = KindOf(type);
    q->sendCount = msg_SendCount(type);
    q->source = net_Process.client.Client_PlayerObject ? net_Process.client.Client_PlayerObject->serial : 0;
    if (msg_AppendsAtTail(type))
        list_Append(&net_Flight.client.Client.sendQueue, n);
    else
        list_PushFront(&net_Flight.client.Client.sendQueue, n);
}

FixVec3 PlayerPosition(void) {
    if (!net_Process.client.Client_PlayerObject) return FixVec3{};
    const FixWorldPos& p = net_Process.client.Client_PlayerObject->position;
    return FixVec3{(int32_t)p.x, (int32_t)p.y, (int32_t)p.z};
}

void PlayerResetAt(uint16_t flags, const FixVec3& place) {
    MsgPlayerReset m{};
    m.flags = flags;
    m.position = place;
    Queue(MSG_PLAYERRESET, m, msg_PlayerResetEncode);
}

// A crash or a mid-air collision, at the player's place.
void PlayerPlaceSend(uint16_t type, const FixVec3& place) {
    MsgPlayerPosition m{};
    m.position = place;
    Queue(type, m, type == MSG_MIDAIR ? msg_MidairEncode : msg_PlayerCrashEncode);
}

void PlayerMessageSend(const SimPlayerMessage& m) {
    switch (m.kind) {
    case SIM_MSG_TRIGGER: Client_SendPlayerTrig(m.value, m.trigger); break;
    case SIM_MSG_RESET: PlayerResetAt(m.value, m.place); break;
    case SIM_MSG_MIDAIR: PlayerPlaceSend(MSG_MIDAIR, m.place); break;
    case SIM_MSG_CRASH: PlayerPlaceSend(MSG_PLAYERCRASH, m.place); break;
    case SIM_MSG_ECM_DROP: Client_SendEcmDrop(&m.position, m.value); break;
    case SIM_MSG_BULLET_FIRED:
        Client_SendBulletFired(m.id, &m.position, &m.velocity, &m.angles, (uint8_t)m.weaponType);
        break;
    case SIM_MSG_LAUNCH_MISSILE:
        Client_SendLaunchMissile(m.weaponType, m.target, &m.launchPoint, m.dropWords,
                                 m.hasAimPoint ? &m.aimPoint : nullptr);
        break;
    case SIM_MSG_LAUNCH_BOMB:
        Client_SendLaunchBomb(m.hasAimPoint ? &m.aimPoint : nullptr, &m.launchPoint, (uint8_t)m.weaponType);
        break;
    case SIM_MSG_JETTISON: Client_SendJettisonWeapon(&m.launchPoint, m.weaponType); break;
    case SIM_MSG_WING_COMMAND: Client_SendWingCommand(m.value); break;
    default: break;
    }
}

void StartupHandler(const MsgRecord* r);
void PlayerInfoHandler(const MsgRecord* r);
void ConfirmHandler(const MsgRecord* r);

}  // namespace

// ---- Senders ----

void Client_PlayerMessagesSend(void) {
    // Taken off the queue first: each send sends the queue again, empty.
    const int32_t n = sim_Process.events.sim_PlayerMessageCount < SIM_PLAYER_MESSAGES ? sim_Process.events.sim_PlayerMessageCount : SIM_PLAYER_MESSAGES;
    sim_Process.events.sim_PlayerMessageCount = 0;
    for (int32_t i = 0; i < n; i++) PlayerMessageSend(sim_Process.events.sim_PlayerMessages[i]);
}

void Client_PlayerMessagesDrop(void) { sim_Process.events.sim_PlayerMessageCount = 0; }

void Client_SendChat(uint16_t mode, const char* text) {
    MsgChat m{};
    m.mode = mode;
    m.squadron = (uint16_t)net_Process.client.Client_SquadronWord;
    text_CopyZ(m.text, text ? text : "", sizeof m.text);
    Queue(MSG_CHAT, m, msg_ChatEncode);
}

void Client_SendBulletFired(uint32_t bulletId, const FixWorldPos* position, const FixVec3* velocity,
                            const FixAngles* angles, uint8_t weaponType) {
    MsgBullet m{};
    m.id = bulletId;
    if (position) m.position = FixVec3{(int32_t)position->x, (int32_t)position->y, (int32_t)position->z};
    if (velocity) m.velocity = *velocity;
    if (angles) m.angles = *angles;
    m.frame = (uint16_t)net_Flight.client.Client.frame;
    m.weaponType = weaponType;
    Queue(MSG_BULLETFIRED, m, msg_BulletFiredEncode);
}

void Client_SendBulletHit(uint32_t target, uint32_t bulletId) {
    MsgBulletHit m{};
    m.target = target;
    m.bullet = bulletId;
    m.frame = (uint16_t)net_Flight.client.Client.frame;
    Queue(MSG_BULLETHIT, m, msg_BulletHitEncode);
}

void Client_SendLaunchMissile(uint32_t weaponType, uint32_t target, const FixVec3* launchPoint,
                              const uint32_t weaponWords[2], const FixVec3* targetPosition) {
    MsgLaunchMissile m{};
    m.weaponType = weaponType;
    if (launchPoint) m.launchPoint = *launchPoint;
    if (weaponWords) {
        m.weaponWords[0] = weaponWords[0];
        m.weaponWords[1] = weaponWords[1];
    }
    if (targetPosition) {
        m.targetPosition = *targetPosition;
        m.byPosition = 1;
    } else {
        m.target = target;
    }
    Queue(MSG_LAUNCHMISSILE, m, msg_LaunchMissileEncode);
}

void Client_SendLaunchBomb(const FixVec3* aimPoint, const FixVec3* launchPoint, uint8_t weaponType) {
    MsgLaunchBomb m{};
    if (aimPoint) {
        m.aimPoint = *aimPoint;
        m.hasAimPoint = 1;
    }
    if (launchPoint) m.launchPoint = *launchPoint;
    m.weaponType = weaponType;
    Queue(MSG_LAUNCHBOMB, m, msg_LaunchBombEncode);
}

void Client_SendJettisonWeapon(const FixVec3* launchPoint, uint32_t weaponType) {
    MsgJettisonWeapon m{};
    if (launchPoint) m.launchPoint = *launchPoint;
    m.weaponType = weaponType;
    Queue(MSG_JETTISONWEAPON, m, msg_JettisonWeaponEncode);
}

void Client_SendPlayerReset(uint16_t flags) {
    // The client does at once what it asks of the server.
    if ((flags & MSG_PLAYER_RESET_REPAIR) && net_Process.client.Client_PlayerObject)
        net_Process.client.Client_PlayerObject->hitPoints = 0x400;
    PlayerResetAt(flags, PlayerPosition());
}

void Client_SendPlayerCrash(void) { PlayerPlaceSend(MSG_PLAYERCRASH, PlayerPosition()); }

void Client_SendEcmDrop(const FixWorldPos* position, uint16_t kind) {
    MsgEcmDrop m{};
    if (position) {
        m.x = (int16_t)(position->x >> 16);
        m.y = (int16_t)(position->y >> 16);
        m.z = (int16_t)(position->z >> 16);
    }
    m.kind = kind;
    Queue(MSG_ECMDROP, m, msg_EcmDropEncode);
}

void Client_SendPlayerTrig(uint16_t value, uint16_t trigger) {
    MsgPlayerTrig m{};
    m.value = value;
    m.trigger = trigger;
    Queue(MSG_PLAYERTRIG, m, msg_PlayerTrigEncode);
}

void Client_SendWingCommand(uint16_t command) {
    MsgWord m{};
    m.value = command;
    Queue(MSG_WINGCOMMAND, m, msg_WingCommandEncode);
}

void Client_SendPlayerType(uint16_t type) {
    MsgWord m{};
    m.value = type;
    Queue(MSG_PLAYERTYPE, m, msg_PlayerTypeEncode);
}

void Client_SendMidair(void) { PlayerPlaceSend(MSG_MIDAIR, PlayerPosition()); }

void Client_SendStartupConfirm(uint32_t number) {
    MsgStartupConfirm m{};
    m.number = number;
    Queue(MSG_STARTUPCONFIRM, m, msg_StartupConfirmEncode);
}

void Client_SendSquadRequest(const char* name, const char* password) {
    MsgSquadRequest m{};
    text_CopyZ(m.name, name ? name : "", sizeof m.name);
    text_CopyZ(m.password, password ? password : "", sizeof m.password);
    Queue(MSG_SQUADREQUEST, m, msg_SquadRequestEncode);
}

void Client_SendResponse(uint16_t kind, uint32_t value) {
    MsgResponse m{};
    m.kind = kind;
    m.value = value;
    Queue(MSG_RESPONSE, m, msg_ResponseEncode);
}

void Client_SendLaunchFuelPlane(void) {
    MsgLaunchFuelPlane m{};
    if (sim_Flight.plane.plane_Current) {
        // The aircraft's frame moved 1000 along its third row.
        m.frame.rot = sim_Flight.plane.plane_Current->orientation;
        m.frame.pos.x = sim_Flight.plane.plane_Current->position.x + 1000.0f * m.frame.rot.m[2][0];
        m.frame.pos.y = sim_Flight.plane.plane_Current->position.y + 1000.0f * m.frame.rot.m[2][1];
        m.frame.pos.z = sim_Flight.plane.plane_Current->position.z + 1000.0f * m.frame.rot.m[2][2];
    }
    Queue(MSG_LAUNCH_FUELPLANE, m, msg_LaunchFuelPlaneEncode);
}

void Client_SendVictory(void) {
    MsgTagOnly m{};
    Queue(MSG_VICTORY, m, msg_VictoryEncode);
}

void Client_CallSendPlayerType(int32_t type) { Client_SendPlayerType((uint16_t)type); }
void Client_CallSendWingCommand(int32_t command) { Client_SendWingCommand((uint16_t)command); }

// ---- Building and sending ----

void Client_BuildAndSend(void) {
    Client_PlayerMessagesSend();
    if (!net_Flight.client.Client.send_buffer) return;
    LeSpanWriter w(net_Flight.client.Client.send_buffer, CLIENT_SEND_BUFFER_SIZE);
    ObjectRecord* p = net_Process.client.Client_PlayerObject;
    MsgPlayerData d{};
    if (p) {
        int32_t lead = net_Flight.client.Client.lead;
        int32_t half = lead > 0 ? lead - 1 : 0;
        // Where the player will be 2^lead frames later.
        d.position.x = (int32_t)(p->position.x + ((uint32_t)p->velocity.x << lead));
        d.position.y = (int32_t)(p->position.y + ((uint32_t)p->velocity.y << lead));
        d.position.z = (int32_t)(p->position.z + ((uint32_t)p->velocity.z << lead));
        d.angles.heading = (int32_t)((uint32_t)p->angles.heading + ((uint32_t)p->rates.heading << half));
        d.angles.pitch = (int32_t)((uint32_t)p->angles.pitch + ((uint32_t)p->rates.pitch << half));
        d.angles.roll = (int32_t)((uint32_t)p->angles.roll + ((uint32_t)p->rates.roll << half));
        d.owner = p->player;
        d.status = p->stateFlags;
        d.category = p->aiClass;
        d.target = p->target ? p->target->serial : 0;
        d.aux = (uint32_t)p->missionWord;
    } else {
        // Waiting for a level: the slot is still the player's own.
        d.owner = net_Process.client.Client_OwnPlayerNumber;
    }
    d.playerFlags = net_Process.client.Client_PlayerFlags;
    d.aimMode = net_Process.client.Client_AimMode;
    d.frame = net_Flight.client.Client.frame;
    d.runNumber = net_Process.client.Client_LevelRunNumber;
    d.eye[0] = (int16_t)(view_State.position.x >> 16);
    d.eye[1] = (int16_t)(view_State.position.y >> 16);
    d.eye[2] = (int16_t)(view_State.position.z >> 16);
    // The laser's spot is reported while the pod's designator is on: each
    // packet then casts the sight ray and holds the point it meets.
    net_Flight.client.Client.sightFlag = sim_Flight.plane.plane_Current && plane_SightWanted(sim_Flight.plane.plane_Current) ? 1 : 0;
    if (net_Flight.client.Client.sightFlag) {
        FixWorldPos hit{};
        if (plane_SightGroundPoint(&hit) == 0) {
            net_Flight.client.Client.sightPoint = hit;
        } else {
            net_Flight.client.Client.sightFlag = 0;
        }
    }
    d.sightFlag = net_Flight.client.Client.sightFlag;
    if (net_Flight.client.Client.sightFlag)
        d.sight = FixVec3{(int32_t)net_Flight.client.Client.sightPoint.x, (int32_t)net_Flight.client.Client.sightPoint.y,
                          (int32_t)net_Flight.client.Client.sightPoint.z};
    msg_PlayerDataEncode(&w, &d);

    if (net_Flight.client.Client.staticConfirmPending) {
        MsgStaticConfirm c{net_Flight.client.Client.staticBatch};
        msg_StaticConfirmEncode(&w, &c);
        net_Flight.client.Client.staticConfirmPending = 0;
    }
    // Every queued record goes out; one whose count ran out goes for the
    // last time and back to the pool. Room for the confirms and the end is
    // kept: what does not fit waits for the next packet with its count.
    const size_t reserve = MSG_MSGCONFIRM_HEAD + 4 * CLIENT_CONFIRM_TAGS + MSG_END_LENGTH;
    for (ListNode* n = net_Flight.client.Client.sendQueue; n;) {
        ListNode* next = n->next;
        ClientQueuedMessage* q = reinterpret_cast<ClientQueuedMessage*>(n);
        if (w.remaining() < (size_t)q->length + reserve) break;
        w.bytes(q->record, q->length);
        if (--q->sendCount < 0) {
            list_Remove(&net_Flight.client.Client.sendQueue, n);
            list_PoolGiveBack(&net_Flight.client.Client.messagePool, n);
        }
        n = next;
    }
    if (net_Flight.client.Client.confirmCount) {
        msg_MsgConfirmEncode(&w, net_Flight.client.Client.confirmTags, net_Flight.client.Client.confirmCount);
        net_Flight.client.Client.confirmCount = 0;
    }
    msg_EndEncode(&w);
    net_Flight.client.Client.sendLength = (uint32_t)w.pos;
    net_Flight.client.Client.packetsSent++;
    if (Bridge())
        bridge_Write(0, net_Flight.client.Client.send_buffer, w.pos);
    else
        net_Flight.client.Client.sendResult = net_DriverSend(net_Flight.client.Client.send_buffer, w.pos);
}

// ---- Receiving ----

void Client_ReceiveAll(void) {
    net_Flight.client.Client.objectDataArrived = 0;
    // A transport packet from anyone but the server is dropped; the bridge
    // only carries the local server's.
    int32_t server = net_DriverServerPlayer();
    for (int32_t k = 0; k < SERVER_RECEIVE_PER_FRAME; k++) {
        size_t size = 0;
        int32_t sender = 0;
        const uint8_t* p = net_ReceivePacket(1, &size, &sender);
        if (!p) break;
        if (sender != NET_SENDER_LOCAL && sender != server) continue;
        Client_ParsePacket(p, size);
    }
    if (net_Flight.client.Client.objectDataArrived) net_Flight.client.Client.expectedFrames += net_Flight.client.Client.interval;
}

void Client_ParsePacket(const uint8_t* packet, size_t size) {
    Client_ObjectsPacketStart();
    MsgWalker walker;
    msg_WalkBegin(&walker, packet, size);
    MsgRecord r;
    int32_t got;
    while ((got = msg_WalkNext(&walker, &r)) == 1) {
        bool sameRun = net_Flight.client.Client.serverRunNumber == net_Process.client.Client_LevelRunNumber;
        switch (r.type) {
        case MSG_STARTUPDATA:
            // A new level while flying (the server went on to the next map):
            // a remote client leaves this level and starts again, where the
            // record the server repeats is read. Only a whole record of this
            // version for a level after this one is a new level.
            if (Client_Started() && net_Process.client.Client_RemoteGame) {
                if (!player_StartupIsNew(r.data, r.length)) break;
                if (!player_StartupIsNextLevel(r.data, r.length, net_Process.client.Client_LevelRunNumber)) {
                    plat_SimLog("client", "startup refused while flying");
                    break;
                }
                net_Process.client.Client_NextLevel = true;
                // The record the server sends next is of this level's run
                // or a later one.
                net_Process.player.player_StartupRunFloor = net_Process.client.Client_LevelRunNumber;
                net_Process.client.Client_FlightState = CLIENT_FLIGHT_RESET_END;
                break;
            }
            StartupHandler(&r);
            break;
        case MSG_PLAYERINFO: PlayerInfoHandler(&r); break;
        case MSG_OBJECTDATA:
            if (sameRun && Client_Started()) Client_ObjectData(&r);
            break;
        case MSG_STATICDATA:
            if (sameRun && Client_Started()) Client_StaticData(&r);
            break;
        case MSG_EVENTDATA: Client_EventBundle(&r); break;
        case MSG_MSGCONFIRM: ConfirmHandler(&r); break;
        default: break;
        }
        // The start-up may have ended the flight.
        if (net_Process.client.Client_FlightState == CLIENT_FLIGHT_END && net_Process.client.Client_ExitResult < 0) return;
    }
    if (got == 0) Client_ObjectsRetire();
}

void Client_EventBundle(const MsgRecord* record) {
    if (!Client_Started() || !net_Flight.client.Client.tmpTags) return;
    MsgEventWalker ew;
    if (msg_EventWalkBegin(&ew, record->data, record->length) != 0) return;
    net_Flight.client.Client.tmpCount = 0;
    MsgRecord ev;
    while (msg_EventWalkNext(&ew, &ev) == 1) {
        uint32_t tag = 0;
        le_Read32At(ev.data, ev.length, 4, &tag);
        if (net_Flight.client.Client.confirmCount < CLIENT_CONFIRM_TAGS)
            net_Flight.client.Client.confirmTags[net_Flight.client.Client.confirmCount++] = tag;
        bool seen = false;
        for (uint32_t i = 0; i < net_Flight.client.Client.eventTagCount; i++)
            if (net_Flight.client.Client.eventTags[i] == tag) {
                seen = true;
                break;
            }
        if (!seen) {
            if (net_Flight.client.Client.serverRunNumber == net_Process.client.Client_LevelRunNumber) Client_EventWorld(&ev);
            Client_EventFlight(&ev);
        }
        // The list's count is 16-bit: it stops at its buffer's end.
        if (net_Flight.client.Client.tmpCount < CLIENT_TMP_TAGS)
            net_Flight.client.Client.tmpTags[net_Flight.client.Client.tmpCount++] = tag;
    }
    uint32_t keep =
        net_Flight.client.Client.tmpCount < CLIENT_CONFIRM_TAGS ? net_Flight.client.Client.tmpCount : CLIENT_CONFIRM_TAGS;
    memcpy(net_Flight.client.Client.eventTags, net_Flight.client.Client.tmpTags, keep * 4);
    net_Flight.client.Client.eventTagCount = keep;
}

namespace {

void PlayerInfoHandler(const MsgRecord* r) {
    MsgPlayerInfo m;
    if (msg_PlayerInfoDecode(r->data, r->length, &m) != 0) return;
    if (m.frame <= net_Flight.client.Client.lastServerFrame) {
        net_Flight.client.Client.outOfOrder++;
        return;
    }
    net_Flight.client.Client.lastServerFrame = m.frame;
    net_Flight.client.Client.serverRunNumber = m.runNumber;
    if (m.runNumber != net_Process.client.Client_LevelRunNumber) return;
    net_Flight.client.Client.warning = m.mark;
    net_Flight.client.Client.infoScore = m.score;
    net_Flight.client.Client.infoFlag = m.sideActive & 1;
    net_Process.client.avion_LinkFlag = net_Flight.client.Client.infoFlag;
}

void ConfirmHandler(const MsgRecord* r) {
    MsgMsgConfirm c;
    if (msg_MsgConfirmDecode(r->data, r->length, &c) != 0) return;
    for (uint32_t i = 0; i < c.count; i++) {
        uint32_t tag = 0;
        if (msg_MsgConfirmTag(r->data, r->length, i, &tag) != 0) return;
        for (ListNode* n = net_Flight.client.Client.sendQueue; n; n = n->next)
            if (n->serial == tag) {
                list_Remove(&net_Flight.client.Client.sendQueue, n);
                list_PoolGiveBack(&net_Flight.client.Client.messagePool, n);
                break;
            }
    }
}

// The player's frame: the aircraft record's when there is one, else the
// object's position with no turn.
MathFrame PlayerFrame(void) {
    MathFrame f{};
    f.rot.m[0][0] = f.rot.m[1][1] = f.rot.m[2][2] = 1.0f;
    if (sim_Flight.plane.plane_Current) {
        f.pos = sim_Flight.plane.plane_Current->position;
        f.rot = sim_Flight.plane.plane_Current->orientation;
    } else if (net_Process.client.Client_PlayerObject) {
        f.pos = MathVec3{(float)(int32_t)net_Process.client.Client_PlayerObject->position.x,
                         (float)(int32_t)net_Process.client.Client_PlayerObject->position.y,
                         (float)(int32_t)net_Process.client.Client_PlayerObject->position.z};
    }
    return f;
}

void CameraBehind(void) {
    MathFrame f = PlayerFrame();
    const float* row0 = f.rot.m[0];
    const float* row1 = f.rot.m[1];
    f.pos.x += -500.0f * row0[0] + 10.0f * row1[0];
    f.pos.y += -500.0f * row0[1] + 10.0f * row1[1];
    f.pos.z += -500.0f * row0[2] + 10.0f * row1[2];
    net_Flight.client.Client.camera.frame = f;
}

void EaseTargets(float a, float b, float c) {
    net_Flight.client.Client.camera.easeTarget[0] = a;
    net_Flight.client.Client.camera.easeTarget[1] = b;
    net_Flight.client.Client.camera.easeTarget[2] = c;
}

float WrapDegrees(float h) {
    while (h > 180.0f) h -= 360.0f;
    while (h <= -180.0f) h += 360.0f;
    return h;
}

void CtfStartView(void) {
    if (net_Process.client.Client_CtfStart != 1) return;
    Client_ViewRequestsApply();
    render_ScreenStateSet(RENDER_SCREEN_AIRCRAFT_CHOICE);
    view_Process.view_Words.pending = &view_Process.view_ModeTable[0];
    Client_MapClose();
    view_ModeSelect();
}

void StartupHandler(const MsgRecord* r) {
    if (player_ClientStartupRead(r->data, r->length) < 0) return;
    // The level's start resets the view: what was asked of it before first.
    Client_ViewRequestsApply();
    net_Process.player.player_StartupRunFloor = MSG_NO_LEVEL_RUN;
    ObjectRecord* o = net_DcbPoolTake(&world_ClientLevel.objarray.level_ClientArrays.player);
    if (!o) {
        // Nothing to fly: the flight ends with an error.
        plat_SimLog("client", "startup: no player record");
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_END;
        net_Process.client.Client_ExitResult = -2;
        return;
    }
    const PlayerStartupView& v = net_Process.player.player_Startup;
    net_Process.client.Client_OwnPlayerNumber = v.playerNumber;
    world_Process.dcbpool.net_DcbOwnPlayerHigh = (uint32_t)v.playerNumber << 16;
    o->position = FixWorldPos{(uint32_t)v.startPosition[0], (uint32_t)v.startPosition[1], (uint32_t)v.startPosition[2]};
    o->angles = FixAngles{(int32_t)v.startOrientation[0], (int32_t)v.startOrientation[1], (int32_t)v.startOrientation[2]};
    o->player = (uint8_t)v.playerNumber;
    // The player aircraft's draw routine and model (its think and second
    // pass come with the placing below).
    o->drawKind = OBJ_DRAW_AIRCRAFT;
    o->model = world_Flight.level.level_PlayerModel[0];
    o->modelSlot = 0;
    model_PoseBind(o);
    o->hit = nullptr;
    o->hitPoints = 0;
    o->hitPointsMax = 0x400;
    o->side = 2;
    o->flags |= OBJ_FLAG_PLAYER;
    net_Process.client.Client_PlayerObject = o;
    net_Process.client.Client_PlayerObjectIndex = 0;
    // The timing of the game kind, as the client level load set it.
    net_Flight.client.Client.interval = world_Process.level.level_ClientPlayerLimits[0];
    net_Flight.client.Client.lead = world_Process.level.level_ClientPlayerLimits[1];
    net_Flight.client.Client.mask = world_Process.level.level_ClientPlayerLimits[2];
    level_ClientStart();
    Client_StartupReset();
    Client_StartObjectSounds();
    plane_PlaceAtLevelStart(o);
    // The two cameras, the first with the aircraft record's eye.
    view_CamerasFree();
    MathFrame eye;
    if (sim_Flight.plane.plane_Current) eye = MathFrame{sim_Flight.plane.plane_Current->position, sim_Flight.plane.plane_Current->orientation};
    view_CamerasCreate(sim_Flight.plane.plane_Current ? &eye : nullptr);
    net_Process.client.Client_PlayerBlockTail[1] = 1;
    net_Flight.client.Client.frame = 1;
    Client_CountersReset();

    CameraBehind();
    EaseTargets(1.0f, 1.0f, 1.0f);
    net_Flight.client.Client.camera.state = 1;

    Client_BindPlayerObject();
    CtfStartView();
    net_ObjectListLink(&world_ClientLevel.levelseq.level_ClientTables.objectList, o);
    Client_SendStartupConfirm(v.startupNumber);
    if (settings_Process.app_Settings.SQUADRON_NAME[0] && !world_Process.level.level_GameMode.singlePlayer && v.squadron)
        Client_SendSquadRequest(settings_Process.app_Settings.SQUADRON_NAME, settings_Process.app_Settings.SQUADRON_PASSWORD);
    level_ColourTablesBuild();
    plat_SimLog("client", "startup number=%u player=%u", v.startupNumber, v.playerNumber);
}

}  // namespace

// ---- The fly-in camera ----

void Client_CameraStep(void) {
    ClientCamera& c = net_Flight.client.Client.camera;
    if (c.state == 1) {
        CameraBehind();
        c.heading = WrapDegrees(c.heading - 180.0f);
        EaseTargets(1.0f, 1.0f, 1.0f);
        plane_HookClientFrame(1);
        c.state = 2;
    } else if (c.state == 2) {
        MathFrame f = PlayerFrame();
        float dx = c.frame.pos.x - f.pos.x, dy = c.frame.pos.y - f.pos.y, dz = c.frame.pos.z - f.pos.z;
        if (std::sqrt(dx * dx + dy * dy + dz * dz) <= 35.0f) {
            c.state = 93;
            plane_HookClientFrame(0);
        }
    } else if (c.state > 2) {
        c.state--;
        c.heading = WrapDegrees(c.heading + 2.0f);
        if (c.state <= 2) {
            c.state = 0;
            EaseTargets(0.15f, 0.1f, 0.05f);
            plane_HookClientFrame(0);
        }
    }
    if (view_Process.view_CameraAutoSpin && ExternalView()) {
        // The external camera circles the aircraft by itself.
        c.heading = WrapDegrees(c.heading + 0.5f);
        if (view_cam_ClientLevel.view_CameraFirst) view_cam_ClientLevel.view_CameraFirst->saved[1] = WrapDegrees(view_cam_ClientLevel.view_CameraFirst->saved[1] + 0.5f);
        if (view_ModeCurrentGet() == VIEW_MODE_FOLLOW) {
            ViewModeRecord& m = view_Process.view_ModeTable[VIEW_MODE_FOLLOW];
            m.lookYaw = (int32_t)(((uint32_t)m.lookYaw - EXTERNAL_YAW_STEP) & FIX_ANGLE_MASK);
        }
    }
    for (int32_t i = 0; i < 3; i++) {
        float d = c.easeTarget[i] - c.eye[i];
        if (d > 0.01f) d = 0.01f;
        if (d < -0.01f) d = -0.01f;
        c.eye[i] += d;
    }
}

// ---- Reset steps ----

void Client_ResetSlots(void) {
    snd_StopAllVoices();
    mem_Heap2Reset();
    net_Flight.client.Client.staticBatch = 0xFFFF;
    if (!Bridge()) Client_PlayerNamesFree();
}

void Client_CountersReset(void) {
    net_Flight.client.Client.objectsSynced = 0;
    // The copies went back with their pool.
    net_Flight.client.Client.knownObjects = net_Flight.client.Client.packetObjects = nullptr;
    net_Flight.client.Client.packetFrame = 0;
    net_Flight.client.Client.expectedFrames = net_Flight.client.Client.interval;
    net_Flight.client.Client.objectDataArrived = 0;
}

void Client_BindPlayerObject(void) {
    Client_ViewRequestsApply();
    for (int32_t i = 0; i < VIEW_MODE_COUNT; i++)
        if (i != VIEW_MODE_MISSILE && i != VIEW_MODE_TARGET)
            view_Process.view_ModeTable[i].viewedObject = net_Process.client.Client_PlayerObject;
    view_Reset();
    call_IfSet(net_Process.upcalls.net_Cockpit.viewReset);
    // A new player object starts with no screen open.
    net_Process.client_screen.Client_ScreenStateCurrent = net_Process.client_screen.Client_ScreenStatePrevious = nullptr;
    plane_FlightEndClear();
    Client_ViewRequestsApply();
    chat_InputClear();
    net_Process.client.Client_RequestByte = 0;
}

void Client_MissionStartReset(void) {
    Client_ResetSlots();
    memset(net_Process.client.Client_PlayerBlock, 0, sizeof net_Process.client.Client_PlayerBlock);
    Client_BindPlayerObject();
    if (ObjectRecord* o = net_Process.client.Client_PlayerObject) {
        // The player list was emptied with the pools, but the player's record
        // (its own pool's, kept) still names its old neighbours: as it stood
        // it would count as on a list and never join the new one, and the
        // aircraft would stand still.
        o->prev = o->next = nullptr;
        Client_PoolLinkToOwner(o);
    }
    Client_StartupReset();
    Client_StartObjectSounds();
}

void Client_BlockClear(void) {
    Client_ResetSlots();
    memset(net_Process.client.Client_PlayerBlock, 0, sizeof net_Process.client.Client_PlayerBlock);
    memset(net_Process.client.Client_PlayerBlockTail, 0, sizeof net_Process.client.Client_PlayerBlockTail);
    net_Process.client.Client_PaletteFadeRequest = 1;
}

void Client_StartupReset(void) {
    mix_SourcesInit(6, 8, view_DistanceGain, view_TransformToCamera, nullptr);
    for (int32_t n = 6; n <= 13; n++) snd_VoiceSetFlag(n, 1);
}

// ---- Session callbacks ----

void Client_SessionLost(void) {
    const char* text = app_StringGet(830);
    if (text) call_IfSet(net_Process.upcalls.net_Debug.textLineAdd, text);
    if (!net_Flight.client.Client.sessionLost) plat_SimLog("client", "session lost");
    net_Flight.client.Client.sessionLost = 1;
    if (!net_Process.client.Client_LeaveReason[0])
        text_CopyZ(net_Process.client.Client_LeaveReason, text ? text : "", sizeof net_Process.client.Client_LeaveReason);
}

void Client_GameOver(const char* reason) {
    if (!net_Process.client.Client_LeaveReason[0])
        text_CopyZ(net_Process.client.Client_LeaveReason, reason ? reason : "", sizeof net_Process.client.Client_LeaveReason);
    plat_SimLog("client", "game ended: %s", net_Process.client.Client_LeaveReason);
    net_Process.client.Client_LaunchStatus = CLIENT_LAUNCH_LOST;
    net_Process.client.Client_FlightState = CLIENT_FLIGHT_END;
    net_Process.client.Client_ExitResult = -1;
}

void Client_SessionNotice(const char* text) {
    // The host's word on why the session ends: the reason the game is over.
    if (text && text[0] && !net_Process.client.Client_LeaveReason[0])
        text_CopyZ(net_Process.client.Client_LeaveReason, text, sizeof net_Process.client.Client_LeaveReason);
    char line[256];
    AppFormatArg args[1] = {text ? text : ""};
    const char* format = app_StringGet(831);
    if (!format) return;
    app_StringFormat(line, sizeof line, format, args, 1);
    call_IfSet(net_Process.upcalls.net_Debug.textLineAdd, line);
}

namespace {

void OnSessionLost(const void*, uint32_t) { Client_SessionLost(); }
void OnNotice(const void* data, uint32_t size) {
    // The text comes from the transport: only what lies inside it counts.
    char text[128];
    size_t n = 0;
    const char* s = static_cast<const char*>(data);
    while (s && n < size && n + 1 < sizeof text && s[n]) {
        text[n] = s[n];
        n++;
    }
    text[n] = 0;
    Client_SessionNotice(text);
}

}  // namespace

// ---- Start, frame, draw, stop ----

void Client_Start(void) {
    // What the simulation raised with no client to send it is not sent.
    Client_PlayerMessagesDrop();
    net_Process.client.Client_EndRequest = 0;
    net_Process.client.Client_LeaveReason[0] = 0;
    net_Process.client.Client_RemoteGame = !world_Process.level.level_GameMode.sharedProcess && !world_Process.level.level_GameMode.hosting;
    // In host-and-play the driver's joined and left slots stay the server's.
    if (net_Process.client.Client_RemoteGame) {
        net_DriverCallbackSet(NET_CALLBACK_PLAYER_LEFT, OnSessionLost);
        net_DriverCallbackSet(NET_CALLBACK_SESSION_LOST, OnSessionLost);
        net_DriverCallbackSet(NET_CALLBACK_NOTICE, OnNotice);
    }
    if (Bridge()) {
        player_DescriptorBuild(net_Process.player.player_DescriptorBuffer);
        Server_PlayerJoined();
    }
    net_Flight.client = {};
    net_Process.client.avion_LinkFlag = 0;
    // A new game: its server numbers its start-up records afresh, and no
    // level of it has been loaded on this side yet.
    net_Process.player.player_LastStartupNumber = 0xFFFFFFFFu;
    net_Process.player.player_LevelLoadedBefore = PLAYER_LEVEL_NONE;
    net_Flight.client.Client.anchor = mem_AllocEx(0, 4, "Client Anchor");
    net_Flight.client.Client.send_buffer =
        static_cast<uint8_t*>(mem_AllocEx(CLIENT_SEND_BUFFER_SIZE, 4, "Client.send_buffer"));
    net_Flight.client.Client.staticBatch = 0xFFFF;
    net_Flight.client.Client.messagePool.serial = net_Process.client.Client_MessageSerial;
    list_PoolCreate(sizeof(ClientQueuedMessage), CLIENT_MESSAGE_NODES, &net_Flight.client.Client.messagePool);
    net_Flight.client.Client.confirmTags =
        static_cast<uint32_t*>(mem_AllocEx(CLIENT_CONFIRM_TAGS * 4, 4, "Client.confirm_buffer"));
    if (net_Flight.client.Client.confirmTags) memset(net_Flight.client.Client.confirmTags, 0, CLIENT_CONFIRM_TAGS * 4);
    net_Flight.client.Client.eventTags =
        static_cast<uint32_t*>(mem_AllocEx(CLIENT_CONFIRM_TAGS * 4, 4, "Client.event_tag_buffer"));
    net_Flight.client.Client.tmpTags = static_cast<uint32_t*>(mem_AllocEx(CLIENT_TMP_TAGS * 4, 4, "Client.tmp_buffer"));
    if (!net_Flight.client.Client.send_buffer || !net_Flight.client.Client.messagePool.block ||
        !net_Flight.client.Client.confirmTags || !net_Flight.client.Client.eventTags || !net_Flight.client.Client.tmpTags) {
        plat_SimLog("client", "start failed");
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_END;
    }
    // Until the level load says otherwise: the timing of the game kind.
    if (world_Process.level.level_GameMode.singlePlayer) {
        net_Flight.client.Client.interval = 2, net_Flight.client.Client.mask = 1, net_Flight.client.Client.lead = 1;
    } else {
        net_Flight.client.Client.interval = 16, net_Flight.client.Client.mask = 15, net_Flight.client.Client.lead = 4;
    }
    net_Flight.client.Client.lastServerFrame = 0;
    net_Flight.client.Client.outOfOrder = 0;

    call_IfSet(net_Process.upcalls.net_Cockpit.flightStart);
    plane_FlightStatisticsClear();
    input_Process.keyqueue.app_KeyState.readIndex = input_Process.keyqueue.app_KeyState.writeIndex = 0;
    memset(input_Process.keyqueue.app_KeyState.downTable, 0, sizeof input_Process.keyqueue.app_KeyState.downTable);
    call_IfSet(net_Process.upcalls.net_Cockpit.repeaterInit);
    if (!Bridge()) {
        // The last game's squadrons and scores went with its client heap.
        net_Process.squadron.tacmap_SquadronBuffer = nullptr;
        net_Process.client_event.Client_PlayerDisplayRecords.scoreCount = 0;
    }
    // The frames set the sound condition mask; the one found here comes back
    // at stop.
    net_Flight.client.Client.savedConditionMask = sndtrig_SetConditionMask(0);
    sndtrig_SetConditionMask(net_Flight.client.Client.savedConditionMask);

    net_Flight.client.Client.firstDraw = 1;
    net_Flight.client.Client.fadeInPending = 1;
    net_Process.client.Client_LevelRunNumber = 0xFFFFFFFFu;
    _INMAP* map = inmap_MapOpen();
    if (map && settings_Process.app_Settings.TRIGGER_FIRES_CURRENT_WEAPON) inmap_JoystickButtonsRemap();
    inmap_MapActivate(map);
    speech_Init();
    call_IfSet(net_Process.upcalls.net_Debug.bombDebugStart);
    snd_VoiceSetFlag(settings_Process.app_Settings.AUX_VOICE_DIALOG, 1);
    plat_SimLog("client", "start mode=%s interval=%d", Bridge() ? "bridge" : "remote", net_Flight.client.Client.interval);
}

void Client_WaitFrame(void) {
    net_Flight.client.Client.waitFrames++;
    if (input_Screen.ekey.ekey_PressedTable[VK_ESCAPE]) {
        plat_SimLog("client", "wait left frames=%u", net_Flight.client.Client.waitFrames);
        net_Flight.client.Client.endFlag = 1;
        return;
    }
    if (net_Flight.client.Client.sessionLost) {
        plat_SimLog("client", "wait ended frames=%u lost=%d", net_Flight.client.Client.waitFrames,
                    net_Flight.client.Client.sessionLost);
        Client_GameOver(app_StringGet(830));
        net_Flight.client.Client.endFlag = 1;
        return;
    }
    // A client that left its level says so with a packet of its own now and
    // then: a server that sent no new level sends this one's start-up again.
    if (net_Process.player.player_StartupRunFloor != MSG_NO_LEVEL_RUN &&
        (net_Flight.client.Client.waitFrames & (uint32_t)net_Flight.client.Client.mask) == 0)
        Client_BuildAndSend();
}

bool Client_FlightHeld(void) { return world_Process.level.level_GameMode.singlePlayer && net_Process.server.Server_Paused; }

namespace {
int32_t FrameSteps(void);
}  // namespace

int32_t Client_Frame(void) {
    Client_ViewRequestsApply();
    const int32_t r = FrameSteps();
    Client_ViewRequestsApply();
    return r;
}

namespace {

int32_t FrameSteps(void) {
    // While the key list is shown every key pressed goes into it.
    call_IfSet(net_Process.upcalls.net_Debug.keysTake);
    // Sound conditions: always, cockpit or outside, and the voice setting.
    int32_t mask = 1 | ((view_Process.ViewFlags & VIEW_OPT_COCKPIT_LAYERS) ? 2 : 4);
    if (settings_Process.app_Settings.AUX_VOICE_DIALOG) mask |= 0x20;
    sndtrig_SetConditionMask(mask);
    // The tactical map takes the arrows, an open chat line the typing keys.
    inmap_KeyTableSelect(frame_hooks_Flight.tacmap_Shown ? 3 : (TextInputOpen() ? 2 : 1));

    if (!Client_Started()) {
        Client_ReceiveAll();
        if (net_Process.client.Client_EndRequest) net_Flight.client.Client.endFlag = 1;
        if (net_Process.client.Client_RemoteGame && !Client_Started()) Client_WaitFrame();
    }
    if (net_Flight.client.Client.endFlag) {
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_END;
        return 1;
    }
    if (Client_Started()) {
        ffb_ActiveCompute(1);
        call_IfSet(net_Process.upcalls.net_Cockpit.inputPoll);
        Client_ViewRequestsApply();
        net_Flight.client.Client.packetFrame++;
        Client_ReceiveAll();
        // A remote game whose session is gone is over: the player goes back
        // to the screen he joined from, which says why.
        if (net_Process.client.Client_RemoteGame && net_Flight.client.Client.sessionLost) {
            Client_GameOver(app_StringGet(830));
            return 1;
        }
        Client_ViewRequestsApply();
        if (!Client_FlightHeld()) {
            Client_ThinkPass();
            FlightScreenOpen();
            // The screen the flight asked for opens before the view it asked for
            // turns (an ejection's camera after its screen).
            Client_ViewRequestsApply();
            render_ParticleFrameTick();
        } else if (net_Process.client.Client_PlayerObject && (net_Flight.client.Client.frame % 40) == 0) {
            // Held, the aircraft's think writes no line of its place: the
            // frame does, the same place every time.
            plane_PlayerLog(net_Process.client.Client_PlayerObject);
        }
        if ((net_Flight.client.Client.frame & (uint32_t)net_Flight.client.Client.mask) == 0) Client_BuildAndSend();
        view_LookAnglesEase(sim_Flight.plane.plane_Current && (sim_Flight.plane.plane_Current->flags & PLANE_ON_GROUND) ? 1 : 0);
        const uint32_t switches = view_Process.view_Words.switches;
        view_TrackUpdate(sim_ServerLevel.weapon_hit.weapon_LastLaunch);
        Client_MapCloseOnSwitch(switches);
        Client_CameraStep();
        // The eased eye offset belongs to the flying camera; the second
        // camera only carries the eye between cockpit views, onto the new
        // eye exactly.
        MathVec3 offset{net_Flight.client.Client.camera.eye[0], net_Flight.client.Client.camera.eye[1],
                        net_Flight.client.Client.camera.eye[2]};
        view_CameraOffsetSet(view_cam_ClientLevel.view_CameraFirst, &offset);
        for (_CAM* cam : {view_cam_ClientLevel.view_CameraFirst, view_cam_ClientLevel.view_CameraSecond}) view_CameraModeFrame(cam);
        // The zoom actions work on the camera of an external view.
        app_FocusObjectSet(ExternalView() ? view_cam_ClientLevel.view_CameraFirst : nullptr);
        // The frame's messages go with its number.
        Client_PlayerMessagesSend();
        net_Flight.client.Client.frame++;
        if ((net_Flight.client.Client.frame & (CLIENT_LOG_FRAMES - 1)) == 0)
            plat_SimLog("client", "frame=%u copies=%d sources=%d outoforder=%u server=%d", net_Flight.client.Client.frame,
                        net_ObjectListCount(net_Flight.client.Client.knownObjects), sound_Process.mix_source.count,
                        net_Flight.client.Client.outOfOrder, net_Flight.client.Client.lastServerFrame);
        FixVec3 eye{(int32_t)view_State.position.x, (int32_t)view_State.position.y, (int32_t)view_State.position.z};
        Client_OwnSoundsAtEye(eye);
        mix_SourcesListener(&eye, nullptr);
        if (input_Process.ffb.ffb_FeedbackActive) ffb_FrameDispatch();
        call_IfSet(net_Process.upcalls.net_Cockpit.cursorFrameUpdate);
        if (app_Process.app_ModeWord == 4) sky_LightTurn();
    }
    // A choice on the debriefing page becomes the flight state: the end
    // (the state runner goes back to the screen the flight was started
    // from) or the level flown again. Taking it clears it.
    const uint8_t choice = net_Process.upcalls.net_Cockpit.endOfFlightChoice ? net_Process.upcalls.net_Cockpit.endOfFlightChoice() : 0;
    if (choice && net_Process.client.Client_FlightState == CLIENT_FLIGHT_FLYING) {
        plat_SimLog("client", "end of flight choice=%d", choice);
        net_Process.client.Client_FlightState = choice;
    }
    switch (net_Process.client.Client_FlightState) {
        case CLIENT_FLIGHT_FLYING:
            return 0;
        case CLIENT_FLIGHT_RESET_END:
            return 1;
        case CLIENT_FLIGHT_RESTART:
            net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
            // The level flown again is a flight of its own: its debriefing
            // counts it alone.
            plane_FlightStatisticsClear();
            level_StartSequence();
            level_ClientReset();
            net_Process.client.Client_LevelRunNumber++;
            // The server beside this client starts its level again with it:
            // the world it sends from now on is the new run's, which the
            // client takes only under the same number.
            if (Bridge()) Server_LevelRunAdvance();
            return 0;
        case CLIENT_FLIGHT_RESET:
            net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
            level_ClientReset();
            CtfStartView();
            return 0;
        default:
            return 1;
    }
}

}  // namespace

void Client_Draw(void) {
    if (net_Flight.client.Client.firstDraw) {
        net_Flight.client.Client.firstDraw = 0;
        if (world_Process.level.level_GameMode.display) otw_ClearAllBuffers();
    }
    if (!Client_Started() || !world_Process.level.level_GameMode.display) return;
    // The frame draws what the player's flight asks for and the open screen;
    // a shake lasts only for the frames in which the flight asks for it
    // again.
    const PlaneFrameAsk& ask = sim_Flight.plane_player.plane_FrameAsk;
    const ScreenStateEntry* screen = net_Process.client_screen.Client_ScreenStateCurrent;
    // The view mode asked for during the frame is switched to at its end.
    const uint32_t switches = view_Process.view_Words.switches;
    if (net_Process.upcalls.net_FrameDraw)
        net_Process.upcalls.net_FrameDraw(RenderFrameInput{ask.gEffectKind, ask.gEffectLevel, ask.shake, ask.endOfFlight, screen,
                                                           screen == &net_Process.client_screen.render_ScreenStateTable[RENDER_SCREEN_DEBRIEF]});
    Client_MapCloseOnSwitch(switches);
    sim_Flight.plane_player.plane_FrameAsk.shake = 0.0f;
    // A card shows its frame at the swap; its after-swap entry follows.
    if (hw3d_Process.hw3d_Active) {
        if (hw3d_Process.hw3d_Descriptor.swap) hw3d_Process.hw3d_Descriptor.swap();
        if (hw3d_Process.hw3d_Descriptor.afterSwap) hw3d_Process.hw3d_Descriptor.afterSwap();
    }
    if (net_Flight.client.Client.fadeInPending || net_Process.client.Client_PaletteFadeRequest) {
        net_Flight.client.Client.fadeInPending = 0;
        net_Process.client.Client_PaletteFadeRequest = 0;
        level_PaletteFadeIn(world_Process.level.level_PaletteCopy, 32);
    }
}

void Client_LevelLeave(void) {
    // What the flight holds of the level goes; the game, its buffers and
    // its session stay, and the next start-up record starts the flight on
    // the new level.
    ffb_StopAll();
    snd_StopAllVoices();
    render_ParticleFieldFree();
    vcursor_Free();
    plane_Release();
    view_CamerasFree();
    level_ClientModelsFree();
    level_ClientRecordsForget();
    net_Process.player.player_LevelLoadedBefore = PLAYER_LEVEL_LEFT;
    net_Process.client.Client_PlayerObject = nullptr;
    net_Process.client.Client_PlayerObjectIndex = -1;
    net_Process.client.Client_PlayerBlockTail[1] = 0;
    net_Process.client.Client_LevelRunNumber = 0xFFFFFFFFu;
    Client_CountersReset();
    net_Flight.client.Client.staticBatch = 0xFFFF;
    net_Flight.client.Client.staticConfirmPending = 0;
    plat_SimLog("client", "leave level");
}

void Client_Stop(void) {
    const int32_t sources = sound_Process.mix_source.count;
    const int32_t copies = net_ObjectListCount(net_Flight.client.Client.knownObjects);
    ffb_StopAll();
    level_WaitTicks();
    speech_Shutdown();
    inmap_MapActivate(nullptr);
    inmap_MapClose();
    call_IfSet(net_Process.upcalls.net_Debug.keysClear);
    level_PalrefRelease();
    call_IfSet(net_Process.upcalls.net_Debug.bombDebugStop);
    render_ParticleFieldFree();
    call_IfSet(net_Process.upcalls.net_Cockpit.missionEnd);
    sndtrig_SetConditionMask(net_Flight.client.Client.savedConditionMask);
    snd_StopAllVoices();
    Client_LevelSoundsFree();
    vcursor_Free();
    // The aircraft record and the cameras were made after the anchor: they
    // are released (their hooks run, the cameras leave their list) before
    // the memory they live in is freed.
    plane_Release();
    view_CamerasFree();
    if (net_Flight.client.Client.anchor) mem_FreeFrom(net_Flight.client.Client.anchor);
    uint32_t sent = net_Flight.client.Client.packetsSent;
    const uint32_t outOfOrder = net_Flight.client.Client.outOfOrder;
    bool lost = net_Flight.client.Client.sessionLost != 0;
    // The server went on to the next map: a remote client stays in the
    // game and starts again on the level the server names.
    const bool nextLevel = net_Process.client.Client_NextLevel && net_Process.client.Client_RemoteGame && !lost;
    net_Process.client.Client_NextLevel = false;
    net_Process.client.Client_MessageSerial = net_Flight.client.Client.messagePool.serial;
    net_Flight.client = {};
    net_Process.client.avion_LinkFlag = 0;
    app_CursorLoadSet(APP_CURSOR_ARROW);
    level_TablesClear();
    runner_Process.app_Runner.nextState = runner_Process.app_Runner.followOn1;
    if (nextLevel) {
        runner_Process.app_Runner.nextState = &net_InFlightStates[NET_STATE_CLIENT];
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_FLYING;
    } else if (!world_Process.level.level_GameMode.hosting && !world_Process.level.level_GameMode.singlePlayer && !lost) {
        net_DriverGameClose();
    }
    net_Process.client.Client_RemoteGame = 0;
    if (!nextLevel) net_Process.player.player_StartupRunFloor = MSG_NO_LEVEL_RUN;
    mem_Heap2Reset();
    if (world_Process.level.level_GameMode.display) level_PaletteFadeOut(world_Process.level.level_PaletteCopy, 16);
    if (world_Process.level.level_GameMode.display) {
        otw_SetDisplayMode(OTW_MODE_WIDTH | OTW_MODE_HEIGHT, 640, 480, 0, 0, 0);
        otw_ResetViewportFull();
    }
    net_Process.client.Client_PlayerObject = nullptr;
    net_Process.client.Client_PlayerObjectIndex = -1;
    net_Process.client.Client_PlayerBlockTail[1] = 0;
    pak_UnloadAll();
    model_DymodFreeAll(&world_ClientLevel.model.model_ClientDymods);
    if (world_Process.level.level_OwnerKey) mem_GlobalFreeByOwner(world_Process.level.level_OwnerKey);
    level_ClientRecordsForget();
    Client_PlayerMessagesDrop();
    plat_SimLog("client", "stop packets=%u sources=%d copies=%d outoforder=%u%s", sent, sources, copies,
                outOfOrder, nextLevel ? " next" : "");
}
