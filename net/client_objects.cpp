// The client's copies of the server's objects: made and updated from the
// object and static records, retired at the end of a packet, and moved
// between updates by dead reckoning toward the last reported point.
#include <cstring>

#include "net/client.h"
#include "net/msg.h"
#include "net/server.h"
#include "sim/fx.h"
#include "render/terrain_draw.h"
#include "render/view.h"
#include "sim/hit.h"
#include "sim/obj.h"
#include "sim/pose.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/levelseq.h"
#include "world/objarray.h"
#include "world/pak.h"
#include "world/terrain.h"
#include "net/upcalls.h"
#include "net/net_state.h"
#include "sim/sim_state.h"
#include "sim/upcalls.h"
#include "world/world_state.h"

const int32_t Client_ReachTable[26] = {
    0,          65536,      65536 / 2,  65536 / 3,  65536 / 4,  65536 / 5,  65536 / 6,
    65536 / 7,  65536 / 8,  65536 / 9,  65536 / 10, 65536 / 11, 65536 / 12, 65536 / 13,
    65536 / 14, 65536 / 15, 65536 / 16, 65536 / 17, 65536 / 18, 65536 / 19, 65536 / 20,
    65536 / 21, 65536 / 22, 65536 / 23, 65536 / 24, 65536 / 25,
};

namespace {

constexpr int16_t LINGER_PACKETS = 100;
constexpr int32_t NEW_OBJECT_FRAMES = 16;    // a new copy starts this far behind
constexpr int32_t STEER_LIMIT = 0x14000;     // largest turn per frame
// Bits of the record's category byte, which the copy keeps as its class.
constexpr uint8_t CATEGORY_LISTED = 0x03;    // aircraft and ground units: linger, draw as aircraft
constexpr uint8_t CATEGORY_STEERED = 0x08;   // missiles

bool Bridge(void) { return world_Process.level.level_GameMode.sharedProcess != 0; }

// Signed difference of two 25-bit angles, wrapped into half a turn each way.
int32_t AngleDiff(uint32_t to, uint32_t from) { return (int32_t)((to - from) << 7) >> 7; }
uint32_t AngleAdd(int32_t angle, int32_t delta) { return ((uint32_t)angle + (uint32_t)delta) & FIX_ANGLE_MASK; }

int32_t Scaled(int64_t value, int32_t factor) { return (int32_t)((value * factor) >> 16); }

// The copy's velocity: what takes it to the reported point by the time the
// next update is due.
void TowardReported(ObjectRecord* o) {
    o->velocity.x = Scaled((int32_t)(o->reported.x - o->position.x), net_Flight.client.Client.reach);
    o->velocity.y = Scaled((int32_t)(o->reported.y - o->position.y), net_Flight.client.Client.reach);
    o->velocity.z = Scaled((int32_t)(o->reported.z - o->position.z), net_Flight.client.Client.reach);
}

// One frame along its heading at its own speed.
void AlongHeading(ObjectRecord* o) {
    const FixVec3 f = obj_ForwardOf(&o->angles);
    o->position.x += (uint32_t)Scaled(f.x, o->speed);
    o->position.y += (uint32_t)Scaled(f.y, o->speed);
    o->position.z += (uint32_t)Scaled(f.z, o->speed);
}

ObjectRecord* ListFind(ObjectRecord* list, uint32_t serial) {
    for (ObjectRecord* o = list; o; o = o->next)
        if (o->serial == serial) return o;
    return nullptr;
}

// A fresh record: only what the pool keeps in it stays.
void Fresh(ObjectRecord* o, uint32_t serial) {
    DcbPool* pool = o->pool;
    uint8_t state = o->state;
    memset((void*)o, 0, sizeof *o);
    o->pool = pool;
    o->state = state;
    o->serial = serial;
}

void CopyHit(ObjectRecord* o) {
    const ObjectRecord* bullet = sim_ServerLevel.weapon_hit.sim_HitRecord.hitter;
    Client_SendBulletHit(o->serial, bullet ? bullet->netId : 0);
}

void Apply(const MsgObjectEntry& e, const FixVec3& base) {
    // The type index names a slot of the model table: one of the level's
    // models, or a loaded dynamic model (a player's aircraft).
    if (e.typeIndex >= world_Flight.level.level_Models.count && !world_Flight.level.level_Models.pak[e.typeIndex]) return;
    bool isNew = false;
    ObjectRecord* o = ListFind(net_Flight.client.Client.knownObjects, e.serial);
    if (o) {
        net_ObjectListUnlink(&net_Flight.client.Client.knownObjects, o);
        net_Flight.client.Client.keptObjects++;
    } else {
        o = net_DcbPoolTake(&world_ClientLevel.objarray.level_ClientObjectArray);
        if (!o) return;  // made from a later packet
        Fresh(o, e.serial);
        net_Flight.client.Client.newObjects++;
        isNew = true;
    }
    net_ObjectListLink(&net_Flight.client.Client.packetObjects, o);
    o->modelSlot = e.typeIndex;
    o->model = world_Flight.level.level_Models.pak[e.typeIndex];
    const bool made = isNew;
    if (e.flags & MSG_OBJECT_FIRST) isNew = true;
    if (e.flags & MSG_OBJECT_RELATIVE) {
        o->reported = FixWorldPos{(uint32_t)base.x + ((uint32_t)(int32_t)e.x << 13),
                                  (uint32_t)base.y + ((uint32_t)(int32_t)e.y << 13),
                                  (uint32_t)base.z + ((uint32_t)(int32_t)e.z << 13)};
    } else {
        o->reported = FixWorldPos{(uint32_t)(uint16_t)e.x << 16, (uint32_t)(uint16_t)e.y << 16,
                                  (uint32_t)(uint16_t)e.z << 16};
    }
    o->speed = (int32_t)((uint32_t)e.speed << 8);
    call_IfSet(net_Process.upcalls.net_Debug.clientPathAdd, o->serial, &o->reported);
    if (isNew) {
        o->position = o->reported;
        o->angles = FixAngles{(int32_t)((uint32_t)e.angles.heading & FIX_ANGLE_MASK),
                              (int32_t)((uint32_t)e.angles.pitch & FIX_ANGLE_MASK),
                              (int32_t)((uint32_t)e.angles.roll & FIX_ANGLE_MASK)};
        const FixVec3 f = obj_ForwardOf(&o->angles);
        const FixVec3 v{Scaled(f.x, o->speed), Scaled(f.y, o->speed), Scaled(f.z, o->speed)};
        o->position.x -= (uint32_t)v.x * NEW_OBJECT_FRAMES;
        o->position.y -= (uint32_t)v.y * NEW_OBJECT_FRAMES;
        o->position.z -= (uint32_t)v.z * NEW_OBJECT_FRAMES;
        o->rates = FixAngles{};
        o->frame = 0;
        o->made = 1;
        o->drawFlags = 0;
        o->scale = 0x10000;
        o->drawKind = OBJ_DRAW_OBJECT;
        o->hit = CopyHit;
        o->visible = 1;
        o->hitPoints = 1;
        if (made) Client_ObjectSoundsStart(o);
    } else {
        o->rates.heading =
            Scaled(AngleDiff((uint32_t)e.angles.heading, (uint32_t)o->angles.heading), net_Flight.client.Client.reach);
        o->rates.pitch =
            Scaled(AngleDiff((uint32_t)e.angles.pitch, (uint32_t)o->angles.pitch), net_Flight.client.Client.reach);
        o->rates.roll =
            Scaled(AngleDiff((uint32_t)e.angles.roll, (uint32_t)o->angles.roll), net_Flight.client.Client.reach);
    }
    TowardReported(o);
    o->glide = net_Flight.client.Client.glide;
    o->stateFlags = e.status;
    o->aiClass = e.category;
    o->hitPoints = e.alive;
    o->copyFlags = e.flags;
    if (e.flags & MSG_OBJECT_TARGETS_PLAYER) {
        o->target = net_Process.client.Client_PlayerObject;
        if ((e.category & CATEGORY_STEERED) && net_Process.client.Client_PlayerObject) {
            const FixWorldPos& p = net_Process.client.Client_PlayerObject->position;
            FixVec3 d{(int32_t)(o->reported.x - p.x), (int32_t)(o->reported.y - p.y), (int32_t)(o->reported.z - p.z)};
            int32_t dist = fix_ApproxLength(&d);
            if (net_Flight.client.Client.threatDistance < 0 || dist < net_Flight.client.Client.threatDistance)
                net_Flight.client.Client.threatDistance = dist;
        }
    } else {
        o->target = nullptr;
    }
    o->linger = LINGER_PACKETS;
    if (o->hitPoints && (e.category & CATEGORY_LISTED)) {
        obj_TypeListAppend(o);
        o->copyFlags |= OBJ_COPY_LINGERS;
    }
    o->flags = e.side;
    o->modelState[0] = e.modelState[0];
    o->modelState[1] = e.modelState[1];
    if (e.side & OBJ_FLAG_PLAYER) o->missionWord = (int32_t)e.aux;
    // Aircraft are drawn with their shadow, and every copy poses its model's
    // moving parts by the routine of its kind.
    if (e.category & CATEGORY_LISTED) o->drawKind = OBJ_DRAW_AIRCRAFT;
    model_PoseBind(o);
    o->player = e.owner;
    if (isNew && Bridge()) {
        ObjectRecord* s = Server_FindPlayerById(e.serial);
        o->serverLink = s && (s->flags & OBJ_FLAG_PLAYER) ? s : nullptr;
    }
}

}  // namespace

// ---- Records ----

void Client_ObjectData(const MsgRecord* record) {
    MsgObjectData head;
    // The count must fit the record's length.
    if (!record || msg_ObjectDataDecode(record->data, record->length, &head) != 0) return;
    const int32_t interval = net_Flight.client.Client.interval > 0 ? net_Flight.client.Client.interval : 1;
    if (!net_Flight.client.Client.objectsSynced) {
        net_Flight.client.Client.objectsSynced = 1;
        net_Flight.client.Client.packetFrame = 0;
        net_Flight.client.Client.expectedFrames = interval;
    }
    net_Flight.client.Client.objectDataArrived = 1;
    const int32_t d = net_Flight.client.Client.expectedFrames - net_Flight.client.Client.packetFrame;
    net_Flight.client.Client.frameDistance = d;
    if (d > 7 && d < 25) {
        net_Flight.client.Client.reach = Client_ReachTable[d];
        net_Flight.client.Client.glide = d;
    } else {
        // Too early or too late: start the timing again rather than jump.
        net_Flight.client.Client.reach = 65536 / interval;
        net_Flight.client.Client.glide = interval;
        net_Flight.client.Client.packetFrame = 0;
        net_Flight.client.Client.expectedFrames = interval;
    }
    net_Flight.client.Client.newObjects = net_Flight.client.Client.keptObjects = 0;
    net_Flight.client.Client.threatDistance = -1;
    for (uint32_t i = 0; i < head.count; i++) {
        MsgObjectEntry e;
        if (msg_ObjectEntryDecode(record->data, record->length, i, &e) != 0) return;
        Apply(e, head.base);
    }
}

void Client_StaticData(const MsgRecord* record) {
    MsgStaticData head;
    if (!record || msg_StaticDataDecode(record->data, record->length, &head) != 0) return;
    if (head.batch != net_Flight.client.Client.staticBatch) {
        net_Flight.client.Client.staticBatch = head.batch;
        for (uint32_t i = 0; i < head.count; i++) {
            MsgStaticEntry e;
            if (msg_StaticEntryDecode(record->data, record->length, i, &e) != 0) break;
            if (e.typeIndex >= world_Flight.level.level_Models.count) continue;
            sim_ServerLevel.obj.obj_PendingAngles = FixAngles{(int32_t)((uint32_t)e.angles.heading & FIX_ANGLE_MASK), 0, 0};
            sim_ServerLevel.obj.obj_PendingType = e.typeIndex;
            uint32_t creation = (uint32_t)e.kind | ((uint32_t)e.side << 8);
            ObjectRecord* o = obj_StaticCreate((uint32_t)e.position.x, (uint32_t)e.position.z,
                                               world_Flight.level.level_Models.pak[e.typeIndex], creation);
            if (!o) continue;
            // y x 16 below zero puts the object on the ground.
            const int32_t y16 = (int32_t)((uint32_t)e.position.y << 4);
            if (y16 >= 0) o->position.y = (uint32_t)(y16 / 16) + (o->model ? (uint32_t)o->model->baseHeight : 0);
            o->drawKind = OBJ_DRAW_OBJECT;
            o->modelState[0] = e.modelState[0];
            o->modelState[1] = e.modelState[1];
            o->visible = 1;
            o->display = 1;
            o->aiClass = OBJ_CLASS_GROUND;
            o->category = e.categoryFlags;
            obj_CategoryListsAdd(o);
            // The server gives its radar and launcher sites this category:
            // their loss comes as a radar event at their position.
            if (o->category & OBJ_CATEGORY_01) level_RadarListAdd(o);
        }
    }
    net_Flight.client.Client.staticConfirmPending = 1;
}

ObjectRecord* Client_ObjectFind(uint32_t serial) {
    // While a packet is read a copy is on one list or the other: named in
    // it already, or not yet.
    if (ObjectRecord* o = ListFind(net_Flight.client.Client.packetObjects, serial)) return o;
    return ListFind(net_Flight.client.Client.knownObjects, serial);
}

void Client_ObjectsPacketStart(void) {
    while (ObjectRecord* o = net_Flight.client.Client.packetObjects) {
        net_ObjectListUnlink(&net_Flight.client.Client.packetObjects, o);
        net_ObjectListLink(&net_Flight.client.Client.knownObjects, o);
    }
}

void Client_ObjectsRetire(void) {
    ObjectRecord* next;
    for (ObjectRecord* o = net_Flight.client.Client.knownObjects; o; o = next) {
        next = o->next;
        net_ObjectListUnlink(&net_Flight.client.Client.knownObjects, o);
        if ((o->copyFlags & OBJ_COPY_LINGERS) && --o->linger >= 0) {
            net_ObjectListLink(&net_Flight.client.Client.packetObjects, o);
            obj_TypeListAppend(o);
            continue;
        }
        call_IfSet(net_Process.upcalls.net_Debug.clientPathRemove, o->serial);
        Client_ObjectDetach(o);
        obj_TypeListUnlink(o);
        net_DcbPoolReturn(o, o->pool);
    }
    net_Flight.client.Client.knownObjects = net_Flight.client.Client.packetObjects;
    net_Flight.client.Client.packetObjects = nullptr;
}

// ---- Stepping ----

void Client_ObjectStep(ObjectRecord* o) {
    if (!o) return;
    ObjectRecord* s = o->serverLink;
    if (s && s->serial == o->serial && Bridge()) {
        // The server's own object, one frame on.
        o->position.x = s->position.x + (uint32_t)Scaled(s->velocity.x, s->speed);
        o->position.y = s->position.y + (uint32_t)Scaled(s->velocity.y, s->speed);
        o->position.z = s->position.z + (uint32_t)Scaled(s->velocity.z, s->speed);
        o->angles = s->angles;
    } else if (o->glide <= 0 && o->linger == LINGER_PACKETS) {
        o->serverLink = nullptr;
        // The last packet named the copy, its glide to the reported state is
        // over and no update has come (a slow server, a late packet): it
        // flies on along its heading at its own speed, or stands where it
        // was reported. Carried on at the glide's pace and turn, a copy
        // updated less often than every other interval would swing past its
        // reported state further with each update. A lingering copy, which
        // the server lists now and then, keeps its last motion.
        o->rates = FixAngles{};
        AlongHeading(o);
    } else if (o->aiClass & CATEGORY_STEERED) {
        o->serverLink = nullptr;
        if (o->glide > 0) o->glide--;
        int32_t dh = AngleDiff((uint32_t)obj_BearingHalfScale(&o->position, &o->reported), (uint32_t)o->angles.heading);
        int32_t dp = AngleDiff((uint32_t)obj_ElevationReverse(&o->position, &o->reported), (uint32_t)o->angles.pitch);
        dh = dh > STEER_LIMIT ? STEER_LIMIT : dh < -STEER_LIMIT ? -STEER_LIMIT : dh;
        dp = dp > STEER_LIMIT ? STEER_LIMIT : dp < -STEER_LIMIT ? -STEER_LIMIT : dp;
        o->rates.heading = dh;
        o->rates.pitch = dp;
        o->angles.heading = (int32_t)AngleAdd(o->angles.heading, dh);
        o->angles.pitch = (int32_t)AngleAdd(o->angles.pitch, dp);
        AlongHeading(o);
    } else {
        o->serverLink = nullptr;
        if (o->glide > 0) o->glide--;
        o->position.x += (uint32_t)o->velocity.x;
        o->position.y += (uint32_t)o->velocity.y;
        o->position.z += (uint32_t)o->velocity.z;
        o->angles.heading = (int32_t)AngleAdd(o->angles.heading, o->rates.heading);
        o->angles.pitch = (int32_t)AngleAdd(o->angles.pitch, o->rates.pitch);
        o->angles.roll = (int32_t)AngleAdd(o->angles.roll, o->rates.roll);
    }
    if ((net_Flight.client.Client.frame & 3) == 0) Client_ObjectSoundUpdate(o);
    o->age++;
    o->frame = (uint8_t)(o->age / 8);
    o->spin = (o->spin + 0x10000) & FIX_ANGLE_MASK;
    if (o->copyFlags & OBJ_COPY_NEARBY_EFFECT) weapon_SpawnNearbyEffect(o, view_CameraDistanceTo(&o->position));
    if (o->stateFlags & OBJ_STATE_WAITING) fx_ModelPuffSpawn(o);
}

void Client_ThinkPass(void) {
    terrain_draw_Process.terrain_PlacedLists[0] = &net_Flight.client.Client.knownObjects;
    terrain_draw_Process.terrain_PlacedLists[1] = &world_ClientLevel.levelseq.level_ClientTables.objectList;
    for (ObjectRecord* o = net_Flight.client.Client.knownObjects; o; o = o->next) Client_ObjectStep(o);
    ObjectRecord** players = &world_ClientLevel.levelseq.level_ClientTables.objectList;
    for (ObjectRecord* o = *players; o; o = o->next)
        if (o->think) o->think(o);
    for (ObjectRecord* o = *players; o; o = o->next)
        if (o->secondPass) o->secondPass(o);
    Client_WarningTones();
    // Records the think routines marked join or leave the player list now.
    DcbPool* pools[] = {&world_ClientLevel.objarray.level_ClientArrays.player, &world_ClientLevel.objarray.level_ClientArrays.common, &world_ClientLevel.objarray.level_ClientArrays.special};
    for (DcbPool* p : pools) {
        net_DcbPoolFlushRemovals(p, players);
        net_DcbPoolFlushAdditions(p, players);
    }
}

// ---- The statistics page's view ----

NetBookkeeping net_Bookkeeping(void) {
    NetBookkeeping b{};
    b.serverObjects = net_Flight.server.Server.objects;
    b.knownObjects = net_Flight.client.Client.knownObjects;
    b.packetObjects = net_Flight.client.Client.packetObjects;
    b.playerObjects = world_ClientLevel.levelseq.level_ClientTables.objectList;
    b.clientObjectFree = world_ClientLevel.objarray.level_ClientObjectArray.freeHead;
    b.commonObjectFree = world_ClientLevel.objarray.level_ClientArrays.common.freeHead;
    b.confirmTags = net_Flight.client.Client.confirmTags;
    b.confirmCount = net_Flight.client.Client.confirmCount;
    b.keptObjects = net_Flight.client.Client.keptObjects;
    b.newObjects = net_Flight.client.Client.newObjects;
    b.staticObjects = sim_ClientLevel.obj_chain.staticCount;
    b.serverEventFree = net_Flight.server.Server.eventPool.freeHead;
    b.firstSlotEvents = net_Flight.server.Server.player ? net_Flight.server.Server.player[0].pendingEvents : nullptr;
    b.outOfOrder = net_Flight.client.Client.outOfOrder;
    b.frame = net_Flight.client.Client.frame;
    return b;
}
