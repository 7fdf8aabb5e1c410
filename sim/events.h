// The server's events: the ids of the events the server sends its players
// and the kinds of their delivery, shared by the simulation (which raises
// them through the network's table, sim/upcalls.h) and the network. And the
// player's messages to the server that the simulation raises, as records the
// client takes and sends.
#pragma once
#include <cstdint>

#include "base/fix.h"

// Event ids.
constexpr uint16_t EVENT_NULL = 0x00;
constexpr uint16_t EVENT_DEBRIS = 0x01;
constexpr uint16_t EVENT_AIREXPLODE = 0x02;
constexpr uint16_t EVENT_GRNDEXPLODE = 0x03;
constexpr uint16_t EVENT_DIALOG = 0x04;
constexpr uint16_t EVENT_CRASH = 0x05;
constexpr uint16_t EVENT_BEENHIT = 0x06;
constexpr uint16_t EVENT_BEENKILLED = 0x07;
constexpr uint16_t EVENT_SMALLEXPLODE = 0x08;
constexpr uint16_t EVENT_TEXT = 0x09;
constexpr uint16_t EVENT_BULLET = 0x0A;
constexpr uint16_t EVENT_SCORES = 0x0B;
constexpr uint16_t EVENT_NAME = 0x0C;
constexpr uint16_t EVENT_ECMDROP = 0x0D;
constexpr uint16_t EVENT_GRNDEXPLODE_SM = 0x0E;
constexpr uint16_t EVENT_STATICMODIFY = 0x0F;
constexpr uint16_t EVENT_BOMBEXPLODE = 0x10;
constexpr uint16_t EVENT_FLAK = 0x11;
constexpr uint16_t EVENT_RADARDIE = 0x12;
constexpr uint16_t EVENT_RADARCHANGE = 0x13;
constexpr uint16_t EVENT_CTF_STATS = 0x14;
constexpr uint16_t EVENT_LEVEL_RESET = 0x15;
constexpr uint16_t EVENT_CTF_OVER = 0x16;
constexpr uint16_t EVENT_DM_OVER = 0x17;
constexpr uint16_t EVENT_SQUADRON = 0x18;
constexpr uint16_t EVENT_SQUAD_SCORE = 0x19;
constexpr uint16_t EVENT_PLAYER_SCORE = 0x1A;
constexpr uint16_t EVENT_SQUADJOIN = 0x1B;
constexpr uint16_t EVENT_SQUADCLEAR = 0x1C;
constexpr uint16_t EVENT_PLAYERRESET = 0x1D;
constexpr uint16_t EVENT_DYMANIC_MODEL = 0x20;
constexpr uint16_t EVENT_DEBUGPATH = 0x23;    // a point of a server object's debug path
constexpr uint16_t EVENT_EXPLODE_FX = 0x24;   // an explosion with its own sound and effect

// Delivery kinds, bits that combine (0 = every player).
constexpr int32_t SERVER_TO_ALL = 0;
constexpr int32_t SERVER_IN_RANGE = 0x01;       // aircraft within range of the event position
constexpr int32_t SERVER_TO_ALL_EXCEPT = 0x02;  // all but the target slot
constexpr int32_t SERVER_TO_PLAYER = 0x04;      // the target slot only
constexpr int32_t SERVER_TO_SIDE = 0x08;        // players whose side is the side word
// Outgoing kind only: the range is measured from the position given, but the
// event itself carries (0, 0, 0).
constexpr int32_t SERVER_NO_POSITION = 0x100;
constexpr int32_t SERVER_KIND_MASK = 0x0F;

// The player's messages to the server that the simulation raises: queued in
// the order raised, with what they carry as it was then, and taken by the
// client (Client_PlayerMessagesSend), which sends them before it queues a
// message of its own, before it builds a packet and before its frame
// counter moves on, so that the wire carries them as if sent at once.
enum : uint8_t {
    SIM_MSG_TRIGGER = 1,      // value, trigger
    SIM_MSG_RESET,            // flags (value), the player's place
    SIM_MSG_MIDAIR,           // the player's place
    SIM_MSG_CRASH,            // the player's place
    SIM_MSG_ECM_DROP,         // position, kind (value)
    SIM_MSG_BULLET_FIRED,     // id, position, velocity, angles, weapon type
    SIM_MSG_LAUNCH_MISSILE,   // weapon type, target, launch point, drop words, aim point
    SIM_MSG_LAUNCH_BOMB,      // aim point, launch point, weapon type
    SIM_MSG_JETTISON,         // launch point, weapon type
    SIM_MSG_WING_COMMAND,     // the order (value)
};

struct SimPlayerMessage {
    uint8_t kind;             // SIM_MSG_*
    uint8_t hasAimPoint;
    uint16_t value;
    uint16_t trigger;
    uint32_t id;              // bullet id
    uint32_t weaponType;
    uint32_t target;
    FixWorldPos position;     // the bullet's or the decoy's
    FixVec3 place;            // the player's aircraft when raised
    FixVec3 velocity;
    FixAngles angles;
    FixVec3 launchPoint;
    FixVec3 aimPoint;
    uint32_t dropWords[2];
};

// The queue: what does not fit is dropped, as the client's message pool
// drops what it cannot hold.
constexpr int32_t SIM_PLAYER_MESSAGES = 64;
// The queue lives for the program's run: emptied by each send of the
// client and dropped at the client's start and stop.
struct EventsProcess {
    SimPlayerMessage sim_PlayerMessages[SIM_PLAYER_MESSAGES]{};
    int32_t sim_PlayerMessageCount = 0;
};

void sim_RaiseTrigger(uint16_t value, uint16_t trigger);
// The reset with flag 1 gives the player's aircraft its hit points back at
// once, as the server will.
void sim_RaiseReset(uint16_t flags);
void sim_RaiseMidair(void);
void sim_RaiseCrash(void);
void sim_RaiseEcmDrop(const FixWorldPos* position, uint16_t kind);
void sim_RaiseBulletFired(uint32_t bulletId, const FixWorldPos* position, const FixVec3* velocity,
                          const FixAngles* angles, uint8_t weaponType);
// The aim point is null for a missile aimed at its target object.
void sim_RaiseLaunchMissile(uint32_t weaponType, uint32_t target, const FixVec3* launchPoint,
                            const uint32_t* dropWords, const FixVec3* aimPoint);
void sim_RaiseLaunchBomb(const FixVec3* aimPoint, const FixVec3* launchPoint, uint8_t weaponType);
void sim_RaiseJettison(const FixVec3* launchPoint, uint32_t weaponType);
void sim_RaiseWingCommand(int32_t command);
