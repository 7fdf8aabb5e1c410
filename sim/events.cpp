// The player's messages to the server, queued for the client to send.
#include "base/life.h"
#include "sim/events.h"

#include "sim/sim_state.h"
#include "sim/upcalls.h"


namespace {

// A fresh record at the queue's end, null when the queue is full.
SimPlayerMessage* Raise(uint8_t kind) {
    // Any count outside 0..63 gives null, so once 64 records are queued every later raise is
    // dropped by its caller without trace.
    if (sim_Process.events.sim_PlayerMessageCount < 0 || sim_Process.events.sim_PlayerMessageCount >= SIM_PLAYER_MESSAGES) return nullptr;
    // The post-increment claims the slot at the old count and grows the queue in the same step.
    SimPlayerMessage* m = &sim_Process.events.sim_PlayerMessages[sim_Process.events.sim_PlayerMessageCount++];
    *m = SimPlayerMessage{};
    // The record was value-initialized just above, so every field a caller leaves unset,
    // hasAimPoint included, reads zero when the client sends it.
    m->kind = kind;
    return m;
}

// The player's aircraft where it is now; nowhere without one.
FixVec3 Place(void) {
    const ObjectRecord* o = sim_PlayerObject();
    // Without a player object the place is the zero vector.
    if (!o) return FixVec3{};
    // Each coordinate is narrowed to int32_t to fit FixVec3.
    return FixVec3{(int32_t)o->position.x, (int32_t)o->position.y, (int32_t)o->position.z};
}

}  // namespace

void sim_RaiseTrigger(uint16_t value, uint16_t trigger) {
    if (SimPlayerMessage* m = Raise(SIM_MSG_TRIGGER)) {
        m->value = value;
        m->trigger = trigger;
    }
}

void sim_RaiseReset(uint16_t flags) {
    // Flag 1 restores the hit points before queuing, so the aircraft is repaired even when the
    // queue is full and the message is dropped.
    if (ObjectRecord* o = sim_PlayerObject(); o && (flags & 1)) o->hitPoints = 0x400;
    if (SimPlayerMessage* m = Raise(SIM_MSG_RESET)) {
        m->value = flags;
        // The place is taken when the message is raised, not when the client sends it.
        m->place = Place();
    }
}

void sim_RaiseMidair(void) {
    if (SimPlayerMessage* m = Raise(SIM_MSG_MIDAIR)) m->place = Place();
}

void sim_RaiseCrash(void) {
    if (SimPlayerMessage* m = Raise(SIM_MSG_CRASH)) m->place = Place();
}

void sim_RaiseEcmDrop(const FixWorldPos* position, uint16_t kind) {
    if (SimPlayerMessage* m = Raise(SIM_MSG_ECM_DROP)) {
        // A null position leaves the zeroed default in the record.
        if (position) m->position = *position;
        m->value = kind;
    }
}

void sim_RaiseBulletFired(uint32_t bulletId, const FixWorldPos* position, const FixVec3* velocity,
                          const FixAngles* angles, uint8_t weaponType) {
    if (SimPlayerMessage* m = Raise(SIM_MSG_BULLET_FIRED)) {
        m->id = bulletId;
        if (position) m->position = *position;
        if (velocity) m->velocity = *velocity;
        if (angles) m->angles = *angles;
        m->weaponType = weaponType;
    }
}

void sim_RaiseLaunchMissile(uint32_t weaponType, uint32_t target, const FixVec3* launchPoint,
                            const uint32_t* dropWords, const FixVec3* aimPoint) {
    if (SimPlayerMessage* m = Raise(SIM_MSG_LAUNCH_MISSILE)) {
        m->weaponType = weaponType;
        m->target = target;
        if (launchPoint) m->launchPoint = *launchPoint;
        // dropWords must point at two words; either both are copied or neither is.
        if (dropWords) {
            m->dropWords[0] = dropWords[0];
            m->dropWords[1] = dropWords[1];
        }
        if (aimPoint) {
            m->aimPoint = *aimPoint;
            // The flag marks that an aim point was given, since a zeroed point could not otherwise
            // be told apart from none.
            m->hasAimPoint = 1;
        }
    }
}

void sim_RaiseLaunchBomb(const FixVec3* aimPoint, const FixVec3* launchPoint, uint8_t weaponType) {
    if (SimPlayerMessage* m = Raise(SIM_MSG_LAUNCH_BOMB)) {
        if (aimPoint) {
            m->aimPoint = *aimPoint;
            m->hasAimPoint = 1;
        }
        if (launchPoint) m->launchPoint = *launchPoint;
        m->weaponType = weaponType;
    }
}

void sim_RaiseJettison(const FixVec3* launchPoint, uint32_t weaponType) {
    if (SimPlayerMessage* m = Raise(SIM_MSG_JETTISON)) {
        if (launchPoint) m->launchPoint = *launchPoint;
        m->weaponType = weaponType;
    }
}

void sim_RaiseWingCommand(int32_t command) {
    // The command is truncated to 16 bits, so for example 0x10002 is sent as 2.
    if (SimPlayerMessage* m = Raise(SIM_MSG_WING_COMMAND)) m->value = (uint16_t)command;
}
