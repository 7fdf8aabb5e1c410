// Object records: the common header every thing in the simulated world
// has, taken from one of the level's record pools, and the pools' record
// kinds that extend it (AI units, player aircraft, weapons and effects,
// static objects, the client's copies); the world cell grid. The simulation,
// the AI, the client and the renderer share them; what makes, finds and
// removes objects is the simulation's (sim/obj.h).
//
// The comments give the offset the AI programs and the compiled missions know
// each field by (docs/formats.md, "Object record fields").
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/fix.h"
#include "sound/sndtrig.h"
#include "world/plane_fields.h"

struct ObjectRecord;
struct DcbPool;
struct _PAK_HEADER;
typedef void (*ObjectRoutine)(ObjectRecord* object);
// Second-pass routines answer done (nonzero) or not.
typedef int32_t (*ObjectPassRoutine)(ObjectRecord* object);
// The model-kind routine, run before a multi-part draw with the index of the
// detail level being drawn.
typedef void (*ObjectPartHook)(ObjectRecord* object, int32_t level);

// What picture an object is: the renderer draws each kind with its own
// routine when the object's turn comes in the terrain pass.
enum ObjectDrawKind : uint8_t {
    OBJ_DRAW_NONE = 0,        // not drawn
    OBJ_DRAW_OBJECT,          // its model (render_ObjectDraw)
    OBJ_DRAW_AIRCRAFT,        // an aircraft: depth bias and ground shadow (plane_ObjectDraw)
    OBJ_DRAW_DESTROYED,       // a destroyed static, from the model it has now (render_DestroyedDraw)
    OBJ_DRAW_SPRITE,          // an effect's sprite as it is (fx_SpriteDraw)
    OBJ_DRAW_SPRITE_SCALED,   // an effect's sprite at its sprite size (fx_SpriteDrawScaled)
    OBJ_DRAW_TRAIL,           // a trail segment (fx_TrailDraw)
    OBJ_DRAW_FLARE,           // a flare: its glare, then its model (render_FlareDraw)
};

// The header common to every record of the level's object pools; the
// comments give the offset the AI programs know the field by.
struct ObjectRecord {
    uint8_t state;               // +0x00 set to 1 for every record when its pool is made
    uint8_t made;                // cleared when the object is made
    uint8_t drawFlags;           // +0x02 renderer's draw flags
    uint8_t frame;               // +0x03 animation frame
    uint16_t modelSlot;          // +0x06 object type number: index of the type-to-model table
    _PAK_HEADER* model;          // +0x08
    ObjectDrawKind drawKind;     // +0x0c the picture it is: OBJ_DRAW_*
    ObjectPartHook partHook;     // +0x10 model-kind routine, run before a multi-part draw
    int32_t scale;               // +0x14
    FixAngles angles;            // +0x18 heading, pitch, roll: 25-bit angles
    FixVec3 viewPosition;        // +0x24 written by the renderer
    FixWorldPos position;        // +0x30 world x, height, z
    DcbPool* pool;               // +0x3c the pool the record came from
    ObjectRecord* freeLink;      // +0x40 next free record; next in the cell list while in the grid
    ObjectRecord* pendingLink;   // +0x44 next record on a pending (active or release) list
    uint32_t serial;             // +0x48 odd, stamped when taken
    uint32_t netId;              // +0x4c own player number << 16 | network counter
    uint8_t player;              // player number (player objects)
    uint8_t side;                // +0x51 side number target searches compare
    uint8_t flags;               // +0x52 OBJ_FLAG_*
    uint8_t stateFlags;          // +0x53 OBJ_STATE_*; the status byte of the object records
    uint8_t pending;             // +0x54 OBJECT_PENDING_* bits (bit 0: on the release list)
    uint8_t aiClass;             // +0x55 class: 1 aircraft, 2 ground unit or structure, 8 missile, 0x10 bomb,
                                 // 0x20 AI bullet; bit 7 road vehicle. The category byte of the records
    uint8_t known;               // +0x56 known to the player
    uint8_t group;               // +0x57 0..127
    uint8_t member;              // +0x58 from 1
    uint8_t groundUnit;          // +0x59 0 aircraft units, 1 ground units and structures
    uint8_t unitKind;            // +0x5a 4 for ground units and structures
    uint8_t typeIndex;           // selects the per-type object table and counter
    uint8_t instance;            // per-type instance number
    uint8_t missionByte;         // +0x5c copied from the mission record
    uint8_t targetClass;         // +0x5d OBJ_TARGET_* bits
    uint8_t category;            // +0x5e OBJ_CATEGORY_* bits
    uint8_t missionBit;          // +0x5f bit 0 copied from the mission record
    int16_t hitPoints;           // +0x60 alive while above 0
    int16_t hitPointsMax;        // +0x62
    uint16_t missionObject;      // +0x64 mission object number (trigger events)
    ObjectRecord* typeNext;      // +0x68 next object in its type list
    ObjectRoutine hit;           // +0x70 damage routine; reads the current hit record
    ObjectRoutine death;         // +0x74 run once when destroyed
    FixVec3 velocity;            // +0x78 direction, 16.16 per frame, scaled by the speed
    int32_t missionWord;         // +0x84 copied from the mission record
    uint8_t aiFlags;             // +0x88 OBJ_AI_*
    ObjectRoutine think;         // +0x94 once per frame; null: inert
    ObjectRecord* owner;         // +0x98 the object that launched this one
    ObjectPassRoutine secondPass;// +0x9c after every object has moved
    int32_t speed;               // +0xa0 16.16
    ObjectRecord* target;        // +0xa4 current target
    FixVec3 motion;              // +0xa8 displacement of the last motion step
    FixAngles rates;             // +0xb4 heading, pitch, roll per frame
    int32_t frameCounter;        // +0xc0 the object's frames
    int32_t rotorAngle;          // 25-bit angle of rotors, propellers and radars, advanced by the object's logic
    ObjectRecord* next;          // object list (player list, server object list)
    ObjectRecord* prev;
    uint8_t serverFlags;         // OBJ_SERVER_*: the server's own marks
    // Network copies. Server: what the object records carry. Client: the
    // state of a copy of a server object.
    uint16_t updateSerial;       // object-update serial of the last packet that listed it
    uint8_t copyFlags;           // OBJ_COPY_*: the flags byte of the object records
    uint8_t modelState[2];       // two model-state bytes
    uint8_t visible;             // client copies: drawn
    uint8_t display;             // client statics: the display flag after the model-state bytes
    int16_t linger;              // client copies: packets left without an update
    FixWorldPos reported;        // client copies: the last position the server gave
    int32_t glide;               // client copies: frames left of the glide to the reported state
    uint32_t age;                // client copies: frames since made
    uint32_t spin;               // client copies: spin angle, 25 bits
    int32_t soundSource;         // client copies: engine sound source, 0 none
    ObjectRecord* serverLink;    // bridge copies: the server's object of that player
    ObjectRecord* typePrev;      // previous object in its type list
    uint8_t typeLinked;          // 1 while in its type list
};

// ObjectRecord::copyFlags.
constexpr uint8_t OBJ_COPY_TARGETS_PLAYER = 0x01;
constexpr uint8_t OBJ_COPY_NEARBY_EFFECT = 0x04;
constexpr uint8_t OBJ_COPY_LINGERS = 0x08;

// ObjectRecord::serverFlags.
constexpr uint8_t OBJ_SERVER_CREATED = 0x01;   // a weapon the server launched for a client
constexpr uint8_t OBJ_SERVER_NO_SEND = 0x04;   // clients learn of it from an event, never as an object

// Bits of ObjectRecord::pending.
constexpr uint8_t OBJECT_PENDING_REMOVAL = 0x01;   // on (or bound for) the release list
constexpr uint8_t OBJECT_PENDING_ADDITION = 0x02;  // on the pending-addition list

// ObjectRecord::flags.
constexpr uint8_t OBJ_FLAG_STATIC = 0x01;
constexpr uint8_t OBJ_FLAG_PLAYER = 0x02;
constexpr uint8_t OBJ_FLAG_ALLIANCE_A = 0x04;
constexpr uint8_t OBJ_FLAG_ALLIANCE_B = 0x08;
constexpr uint8_t OBJ_FLAG_STARTED_AIRBORNE = 0x10;
constexpr uint8_t OBJ_FLAG_WINGMAN = 0x20;
constexpr uint8_t OBJ_FLAG_UNLISTED = 0x80;   // kept off the type lists
// ObjectRecord::aiClass.
constexpr uint8_t OBJ_CLASS_AIRCRAFT = 0x01;
constexpr uint8_t OBJ_CLASS_GROUND = 0x02;   // ground unit or structure
constexpr uint8_t OBJ_CLASS_MISSILE = 0x08;
constexpr uint8_t OBJ_CLASS_BOMB = 0x10;
constexpr uint8_t OBJ_CLASS_AI_BULLET = 0x20;
constexpr uint8_t OBJ_CLASS_ROAD = 0x80;     // road vehicle; a bit beside the class
// ObjectRecord::stateFlags.
constexpr uint8_t OBJ_STATE_AIRBORNE = 0x01;
constexpr uint8_t OBJ_STATE_WAITING = 0x02;
constexpr uint8_t OBJ_STATE_GROUND_UNIT = 0x04;
constexpr uint8_t OBJ_STATE_HALTED = 0x08;
constexpr uint8_t OBJ_STATE_ROAD = 0x80;
// ObjectRecord::targetClass.
constexpr uint8_t OBJ_TARGET_AIR_COMBAT = 0x02;
constexpr uint8_t OBJ_TARGET_STRIKE = 0x04;
constexpr uint8_t OBJ_TARGET_SLOW = 0x08;
constexpr uint8_t OBJ_TARGET_GROUND = 0x10;
constexpr uint8_t OBJ_TARGET_STRUCTURE = 0x20;
// ObjectRecord::aiFlags.
constexpr uint8_t OBJ_AI_RUNNING = 0x01;
constexpr uint8_t OBJ_AI_DAMAGED = 0x02;
constexpr uint8_t OBJ_AI_LOSS_COUNTED = 0x04;  // a ground unit's loss is in its group's counts

// The AI unit: the header and the fields of the unit AI and its command
// interpreter.
struct _AI_DCB {
    ObjectRecord object;
    ObjectRecord* groupNext;     // +0xc4 next member of the group chain (leader first)
    const void* waypoint;        // +0xc8 current waypoint (24-byte records)
    const void* route;           // +0xcc first waypoint of the route
    int32_t radarFactor;         // +0xd0 16.16
    FixAngles turnLimits;        // +0xd4 largest change per frame
    FixAngles commanded;         // +0xe0 0x80000000: none
    int32_t registers[4];        // +0xec command interpreter frame
    int32_t returnAddress;       // +0xfc
    int32_t flagsWord;           // +0x100
    int32_t programCounter;      // +0x104
    const void* routeStep;       // +0x108 current entry of the 12-byte route-step list
    ObjectRecord* leader;        // +0x10c null for the leader itself
    const void* formationSlot;   // +0x110 20-byte slot record
    const void* pendingProgram;  // +0x118 jumped to at the start of the next frame
    const void* missionRecord;   // +0x11c the unit's mission record (its AI part)
    const void* unitType;        // +0x120 unit type descriptor
    int32_t desiredSpeed;        // +0x124
    int32_t timeStamp;           // +0x128 clock ticks
    int32_t attackRange;         // +0x130
    uint8_t aiState;             // +0x134
    uint8_t waypointBehaviour;   // +0x135
    uint8_t ownTargets;          // +0x136 may pick its own targets
    uint8_t savedState;          // +0x137
    uint8_t countermeasure;      // +0x138 bit 0 flare, otherwise chaff
    uint8_t isMember;            // +0x139 0 leader, 1 member
    uint8_t routeNumber;         // +0x13a
    uint8_t waypointNumber;      // +0x13b
    uint8_t sideMasks[3];        // +0x13c
    uint8_t engagement;          // +0x13f
    uint8_t shortMissiles;       // +0x140
    uint8_t longMissiles;        // +0x141
    uint8_t gunBursts;           // +0x142
    uint8_t weapon;              // +0x143 5 gun, 6 short-range, 7 long-range missile
    uint8_t gunCountdown;        // +0x144
    uint16_t roadWord;           // +0x146 cleared for road vehicles
    // The unit AI's own, beyond the fields the programs address.
    uint8_t subtype;             // unit type (aircraft) or ground subtype
    uint8_t stepList;            // route-step list (group of array 5), 0xFF none
    uint8_t stepNumber;          // current entry of it
    uint8_t formation;           // formation number
    uint8_t skill;               // 0..3
    uint8_t slotIndex;           // member n takes slot n-1; 0xFF none
    int32_t lookAheadFrame;      // frame counter at the last terrain look-ahead
    // The command interpreter's return stack (returnAddress mirrors its top).
    int32_t returnStack[8];
    uint8_t returnDepth;
};

// The other pool kinds; each begins with the header.
struct _PLAYER_DCB {   // player aircraft
    ObjectRecord object;
    PlanePlayerFields fields;
};
struct _WEAPON_TYPE;
// The fields of a weapon in flight that its guidance reads and writes.
struct WeaponObjectFields {
    const _WEAPON_TYPE* row;     // the weapon-type row; null: not a weapon
    int32_t lifetime;            // frames left; the low four bits phase the 16-frame checks
    int32_t turnAllowance;       // largest turn per frame, 25-bit angle units
    ObjectRoutine targetLost;    // called when guidance drops the target, or null
    uint8_t launchLock;          // lock state at launch
    // Flight state of the launch and think routines.
    int32_t acceleration;        // added to the speed each frame below top speed
    FixVec3 dropAcceleration;    // added to the velocity each frame of the drop
    ObjectRoutine motorStart;    // the think routine after the drop
    ObjectRoutine groundHit;     // run when the weapon meets the ground; null: freed
    int32_t hitValue;            // copied from the row
    int32_t hitSpread;
    int32_t hitKind;
    uint8_t areaBlast;           // row kind bit WEAPON_AREA_BLAST
    // Bombs: the aim point and the predicted impact steered towards it.
    FixWorldPos aimPoint;
    FixWorldPos impactPoint;
    uint8_t hasAimPoint;
    uint8_t tumbleDirection;     // 0 pitch rising, 1 falling
    int32_t tumbleRate;
};
// The fields of a visual effect (explosion sprites, smoke, debris, wrecks,
// trail segments and the ejected pilot); the age is the header's frame
// counter.
struct EffectObjectFields {
    int32_t life;                // +0xc4 remaining frames (trail segments: 16.16 fade)
    int32_t countdown;           // +0xc8 puff countdown (wreck), growth (wreck puff)
    FixVec3 velocity;            // +0xcc x, height, z per frame
    int32_t driftX;              // +0xd8 added to the x velocity per frame
    int32_t driftZ;              // +0xe0 added to the z velocity per frame
    uint8_t frameShift;          // +0xe4 frame = age >> shift
    uint16_t spriteSize;         // +0xe6 size of the scaled sprite draw
    int32_t speedLoss;           // +0xa4 debris: speed lost per frame, growing
    // Trail segments.
    FixWorldPos startA, startB;  // +0xc8.. the start cross-piece
    FixWorldPos endA, endB;      // +0xe0.. the end cross-piece
    int32_t radius;              // +0xf8
    // The ejected pilot's sequence words.
    int32_t swingPitch;          // +0xc4 pendulum speeds
    int32_t swingRoll;           // +0xc8
    int32_t launchCounter;       // +0xcc
    int32_t turnCounter;         // +0xd0
    int32_t morphWeight;         // +0xd4
    int32_t morphRate;           // +0xd8
    int32_t settled;             // +0xe0
};
struct _COMMON_DCB {   // short-lived objects: weapons, effects
    ObjectRecord object;
    WeaponObjectFields weapon;
    EffectObjectFields effect;
};
struct _STATIC_DCB {   // static objects
    ObjectRecord object;
};
struct _CLIENT_DCB {   // the client's copies of remote objects
    ObjectRecord object;
};

// World cell grid: 128 x 128 cells of 1 << 25 world units. Its list heads
// are the terrain's static list heads (world_Process.terrain.depth_Level.staticHeads).
constexpr int32_t OBJ_GRID_SIZE = 128;
constexpr int32_t OBJ_GRID_SHIFT = 25;
// Head index of the cell holding (x, z): z-cell x 128 + x-cell.
inline uint32_t obj_CellIndex(uint32_t x, uint32_t z) {
    return (z >> OBJ_GRID_SHIFT) * OBJ_GRID_SIZE + (x >> OBJ_GRID_SHIFT);
}

// The positional part of a sound request made at an object (the sound room's
// sndtrig_RequestAtPosition at its position); nothing without an object.
inline void sndtrig_RequestAtObject(const ObjectRecord* object) {
    if (object) sndtrig_RequestAtPosition(&object->position);
}
