// Aircraft types and the player's aircraft record.
//
// An aircraft type is a static descriptor (_PLANE_TYPE) naming its models and
// holding the hooks that give it its behaviour. The client creates one
// aircraft record (_PLANE) for the local player's aircraft; every other
// subsystem reaches the aircraft's behaviour through the call-if-set
// wrappers below, which call the hooks of the current descriptor copy.
// Aircraft families (_PLANE_FAMILY) give an aircraft name its store mount and
// rail models. Main thread only.
#pragma once
#include <cstdint>

#include "base/fix.h"
#include "base/math.h"
#include "input/ffb.h"
#include "sim/obj.h"
#include "sim/weapon.h"
#include "world/plane_fields.h"

struct ObjectRecord;
struct PlayerAircraftBlock;

// Float flight state of an object: frame (metres) and velocity (metres).
struct FloatStateRecord {
    MathFrame frame;
    MathVec3 velocity;
};
// An object's world position and angles to the float state's frame, and
// back; the float velocity becomes the object's velocity and motion.
void fix_ObjectToFloatState(const ObjectRecord* object, FloatStateRecord* state);
void fix_FloatStateToObject(const FloatStateRecord* state, ObjectRecord* object);

// A hook gets the caller's argument unchanged.
typedef int32_t (*PlaneHook)(intptr_t argument);

// Hook slots of _PLANE_HOOKS.
enum : int32_t {
    PLANE_HOOK_SLOT0,
    PLANE_HOOK_CREATE,          // with the new record as the argument
    PLANE_HOOK_RELEASE,
    PLANE_HOOK_RESTART,
    PLANE_HOOK_FRAME,           // with the aircraft object as the argument
    PLANE_HOOK_DRAW3D,
    PLANE_HOOK_READOUTS,        // no caller
    PLANE_HOOK_STORE_DISPLAY,
    PLANE_HOOK_REFUEL,
    PLANE_HOOK_REPAIR,
    PLANE_HOOK_SLOT10,          // no caller
    PLANE_HOOK_CLIENT_FRAME,
    PLANE_HOOK_FRAME_DRAW,
    PLANE_HOOK_SIGHT_RAY,
    PLANE_HOOK_WEAPON_CHANGED,
    PLANE_HOOKS
};
struct _PLANE_HOOKS {
    PlaneHook slot[PLANE_HOOKS];
    bool operator==(const _PLANE_HOOKS&) const = default;
};
// The cockpit's hooks of an aircraft type, cockpit hooks 1 to 11 in order.
// Each gets the caller's argument unchanged, but for the map's mark, which
// gets the screen point.
struct PlaneCockpitHooks {
    PlaneHook artLoad;      // plane_Create, after the type's create hook
    PlaneHook artFree;      // plane_Release, after the type's release hook
    PlaneHook setup;        // a level start or restart
    PlaneHook instruments;  // the panel redraw
    PlaneHook panelView;    // the current 2D cockpit view
    PlaneHook mfdEnlarged;  // the enlarged MFD
    PlaneHook hud;          // plane_HookHud
    PlaneHook viewSelect;   // the drawing target by mode (0 panel, 1 screen, 2 glass)
    PlaneHook mfdOverlay;   // the MFDs over the frame
    PlaneHook tacMap;       // the map's picture, at a range
    void (*tacMapMark)(int32_t x, int32_t y);  // the own-aircraft mark at a screen point
    bool operator==(const PlaneCockpitHooks&) const = default;
};

constexpr uint32_t PLANE_TYPE_REGISTERED = 0x01;

// Aircraft type descriptor.
struct _PLANE_TYPE {
    char name[16];               // matched exactly
    char exteriorModel[16];
    char aiModel[16];
    char cockpitModel[16];       // virtual cockpit
    char cockpitNightModel[16];
    char glassModel[16];
    char mountModel[16];         // store mounts
    char railModel[16];          // missile rails
    uint32_t damageableSystems;  // bit i: system i can be damaged
    uint32_t seekerOption;
    void (*setup)(PlayerAircraftBlock* block);
    uint32_t recordSize;         // bytes of the record as the type counts them
    _PLANE_HOOKS hooks;
    PlaneCockpitHooks cockpitHooks;  // the cockpit's (sim_CockpitCallsSet)
    uint32_t markerParameters[3];
    uint32_t ordnanceSetup;
    int32_t gunParameters[5];    // muzzle x, y, z and two gun values
    uint32_t aircraftSoundType;
    uint32_t warningSoundType;
    uint32_t orderSoundType;
    _PLANE_TYPE* prev;           // registry
    _PLANE_TYPE* next;
    uint32_t registryFlags;
    int32_t registryIndex;       // -1 while unregistered
    const void* inputMap;        // the aircraft's input-action table
    float throttle[17];          // idle, landing, cruise, military, afterburner, axis scale, 11 steps
    float axisLimits[6];         // three (minimum, maximum) pairs
    uint32_t stateSize;          // native bytes after the head when more than recordSize leaves
    int32_t trailHalfWidth;      // half the width of a vapour-trail ribbon
    int32_t trailPoints[2];      // attachment points (model parts) of the first and second trail
    bool operator==(const _PLANE_TYPE&) const = default;
};

// Aircraft family.
struct _PLANE_FAMILY {
    uint32_t number;             // 0..4
    char name[16];
    char mountModel[16];
    char railModel[16];
    uint32_t mountKind;          // 0, 1 or 2
    void (*routines[3])(void);   // loadout routines of the family
    _PLANE_FAMILY* prev;
    _PLANE_FAMILY* next;
    uint32_t registryFlags;
    int32_t registryIndex;
};

// The aircraft record. The type's flight-state words follow it, as many as
// its descriptor's record size leaves beyond the fields below.
struct _PLANE {
    const _PLANE_TYPE* descriptor;
    uint32_t words[2];
    uint32_t flags;              // 0x01 flying, 0x02 destroyed, 0x10 ejected, 0x20 on the ground
    MathVec3 position;           // x, altitude, z in metres
    MathMat33 orientation;       // row by row
    MathVec3 velocity;           // metres per frame
};
// Bytes of the fields above as the descriptor's record size counts them.
constexpr uint32_t PLANE_RECORD_HEADER = 76;

// One byte of the current aircraft record, zero-extended (0 without one).
uint32_t fix_PlaneFlagByte(void);
// The shipped type, "KRX", as the program starts (registered and given
// the cockpit's hooks at start-up: sim_Process.plane.plane_TypeKrx is the registered one).
_PLANE_TYPE plane_TypeKrxDefault(void);

// The registries: head, tail and count.
struct PlaneTypeRegistry {
    _PLANE_TYPE* head;
    _PLANE_TYPE* tail;
    int32_t count;
};
struct PlaneFamilyRegistry {
    _PLANE_FAMILY* head;
    _PLANE_FAMILY* tail;
    int32_t count;
};

// Registers the built-in families and types (once a run) and clears the
// descriptor copy; shutdown undoes it and releases the record.
void plane_Init(void);
void plane_Shutdown(void);
// Append at the tail unless registered; unlink if registered; renumber.
void plane_FamilyRegister(_PLANE_FAMILY* family);
void plane_TypeRegister(_PLANE_TYPE* type);
void plane_FamilyUnregister(_PLANE_FAMILY* family);
void plane_TypeUnregister(_PLANE_TYPE* type);
void plane_FamilyUnregisterAll(void);
void plane_TypeUnregisterAll(void);
// The first registered record of exactly that name, or null.
_PLANE_FAMILY* plane_FamilyFind(const char* name);
_PLANE_TYPE* plane_TypeFind(const char* name);
// The exterior model's name of the player's current aircraft type (its field
// holds up to 16 characters, not always ended), or null where the type is
// unknown or names none.
const char* plane_PlayerExteriorModel(void);
// Each record's index becomes its place from the head, from 0; a register
// or an unregister that changes the list renumbers it.
void plane_FamilyRenumber(void);
void plane_TypeRenumber(void);
// The named family's number, -1 when none; its mount kind, 0 when none.
int32_t plane_FamilySlotByName(const char* name);
int32_t plane_QueryRecordValue(const char* name);

// Releases the current record, then makes a new one for the descriptor and
// runs its create hooks: the record, or null (no record is current then).
_PLANE* plane_Create(const _PLANE_TYPE* descriptor);
// Runs the record's release hooks and frees it.
void plane_Release(void);

// The object's position and orientation into the record, and the record's
// position, orientation and velocity back into the object.
void plane_RecordFromObject(_PLANE* plane, const ObjectRecord* object);
void plane_RecordToObject(const _PLANE* plane, ObjectRecord* object);

// The call-if-set wrappers: nothing happens while no record is current or
// the slot is empty; otherwise the hook's result.
int32_t plane_HookSlot0Call(intptr_t argument);
int32_t plane_HookRestart(intptr_t argument);
// Hook 4 with the aircraft object, then the pending one-shot routine.
int32_t plane_HookFrame(ObjectRecord* object);
int32_t plane_HookDraw3D(intptr_t argument);
int32_t plane_HookReadoutsCall(intptr_t argument);
int32_t plane_HookStoreDisplay(intptr_t argument);
int32_t plane_HookRefuel(intptr_t argument);
int32_t plane_HookRepair(intptr_t argument);
int32_t plane_HookSlot10Call(intptr_t argument);
// The client-frame hook (1 at the start of the fly-in camera, 0 at its end).
void plane_HookClientFrame(int32_t flag);
int32_t plane_HookFrameDraw(intptr_t argument);
// Clears sim_Process.plane.plane_SightRayFlag, then hook 13.
int32_t plane_HookSightRay(intptr_t argument);
int32_t plane_HookWeaponChanged(intptr_t argument);
// Cockpit hook 7.
int32_t plane_HookHud(intptr_t argument);

// The aircraft of the flight.
struct PlaneFlight {
    // The current aircraft record, or null.
    _PLANE* plane_Current = nullptr;
    // Set by the cockpit code: run once by the next plane_HookFrame with the
    // record's frame and velocity taken from and given back to the object.
    void (*plane_PendingRoutine)(_PLANE* plane) = nullptr;
    bool operator==(const PlaneFlight&) const = default;
};
// The registries, made at start-up and undone at the end; the result of
// the last sight ray and the exterior model's name, set anew where used.
struct PlaneProcess {
    // The copy of the flown type's descriptor; every hook call goes through
    // it. It stays after the record's release for what reads the type after
    // the flight; start-up and shutdown clear it.
    _PLANE_TYPE plane_CurrentDescriptor{};
    PlaneTypeRegistry plane_Types{};
    PlaneFamilyRegistry plane_Families{};
    // The program's own aircraft, then those of sibling programs.
    _PLANE_FAMILY families[5] = {
        {0, "KRX", "rmount.pak", "rail.pak", 1, {}, nullptr, nullptr, 0, -1},
        {1, "SX1", "smount.pak", "", 2, {}, nullptr, nullptr, 0, -1},
        {2, "GX2", "", "", 0, {}, nullptr, nullptr, 0, -1},
        {3, "RX3", "rmount.pak", "rail.pak", 1, {}, nullptr, nullptr, 0, -1},
        {4, "TX4", "", "", 0, {}, nullptr, nullptr, 0, -1},
    };
    bool initialised = false;
    _PLANE_TYPE plane_TypeKrx = plane_TypeKrxDefault();
    int32_t plane_SightRayFlag = 0;
    char exteriorModel[17]{};
};

// 0 with the state of the player's aircraft, -1 when there is none.
int32_t plane_FeedbackStateGet(PlaneFeedbackState* state);

// The pilot's head angles (degrees, 0..360), kept in the local player
// object's fields and zeroed with them when it is placed: 0 with the
// angles, -1 when there is no player object (setting them then does nothing).
int32_t plane_PlayerHeadGet(float* yaw, float* pitch);
void plane_PlayerHeadSet(float yaw, float pitch);

// Placement: on the terrain at level start; at the start-up's place on a
// respawn (a null place keeps his position, levelled); every player object
// stopped at round end.
void plane_PlaceAtLevelStart(ObjectRecord* object);
struct SimStartPlace;
void plane_PlaceForRespawn(ObjectRecord* player, const SimStartPlace* place);
void plane_HaltPlayerObjects(void);
// Think routines of a dead player object: the shot-down fall, and the
// crash spin (its frame counter holds the frames left).
void plane_DeathThink(ObjectRecord* object);
void plane_RespawnWait(ObjectRecord* object);
// The player leaves the aircraft: by the player's own key, or at a
// game-over event.
void plane_PlayerEject(ObjectRecord* player);
void plane_EjectOnEvent(ObjectRecord* player);
// The player's aircraft left by its pilot in the air (the ejection seat):
// in a single-player game the aircraft is lost (player trigger 11) and the
// mission failed, unless it has ended.
void plane_AircraftAbandoned(ObjectRecord* player);

// The player object's think (every frame) and second pass (ground contact,
// touchdown, take-off and the weapon step).
void plane_PlayerThink(ObjectRecord* object);
// The player object's "player pos" line of the simulation log.
void plane_PlayerLog(ObjectRecord* object);
int32_t plane_GroundContact(ObjectRecord* object);
// Collision with the nearest objects: 1 when one was hit.
int32_t plane_ObjectCollision(ObjectRecord* object);
// The crash, the mid-air collision and the destruction by damage.
void plane_Crash(ObjectRecord* object);
void plane_Midair(ObjectRecord* object);
void plane_SetDestroyed(ObjectRecord* object);
// One debris piece at the aircraft: the effect record, or null.
ObjectRecord* plane_SpawnDebris(ObjectRecord* object);
// Stores back to their defaults with 100 flares and chaff; fuel through the
// aircraft's hook.
void plane_ReloadStores(ObjectRecord* object);
// The pilot's stores from a loadout: kept as the saved store list and the
// ordnance manager rebuilt from it.
void plane_StoresSet(const struct OrdLoadout* loadout);
void plane_Refuel(void);

// The player's counts for the debriefing.
struct PlanePlayerStats {
    int32_t landings;
    int32_t crashes;
    int32_t kills;  // aircraft the player's weapons destroyed
    int32_t ejections;
    bool operator==(const PlanePlayerStats&) const = default;
};
// Hysteresis limit and touchdown interval (ticks).
constexpr uint16_t PLANE_GROUND_COUNT_MAX = 200;
constexpr uint32_t PLANE_TOUCHDOWN_TICKS = 200;
// Frames in the air after a bounce before the aircraft counts as taken off
// (it went round); a contact within them is the same landing.
constexpr uint16_t PLANE_BOUNCE_FRAMES = 120;
// Aircraft record flags this code keeps.
enum : uint32_t {
    PLANE_FLYING = 0x01,
    PLANE_DESTROYED = 0x02,
    PLANE_FALLING = 0x08,
    PLANE_EJECTED = 0x10,
    PLANE_ON_GROUND = 0x20,
    PLANE_GEAR_DOWN = 0x40,
    PLANE_ARMED = 0x80,            // gear up: the weapon step runs
    PLANE_STOPPED = 0x100,
    PLANE_AUTO_DECOYS = 0x800,
    PLANE_SIGHT_WANTED = 0x1000,
    PLANE_RESTARTED = 0x10000,     // set by the restart; a piece of the status line
    PLANE_REFUEL = 0xC0000,        // either bit: the status line's refuel piece
    PLANE_SIGHT_WANTED2 = 0x100000,
    PLANE_REPORT = 0x200000,
    PLANE_NEW_CUE = 0x400000,      // lights the cue panel's new-cue lamp; taken by the cue step
    PLANE_SERVICE = 0x800000,
};
// The ground sight is on while both of its bits are set.
inline bool plane_SightWanted(const _PLANE* plane) {
    return (plane->flags & PLANE_SIGHT_WANTED) && (plane->flags & PLANE_SIGHT_WANTED2);
}

// What the player's flight asks of the picture and the screens: the
// g-effect the pilot suffers (kind 0 none, 1 blackout, any other redout;
// level 0..0xFFF), the strongest shake asked for since the last drawn frame,
// the flight's end (0 flying; 3 once the death sequence has begun: the
// pages and the debug text stay off the picture) and the in-game screen
// state its ending asks to open (0 none). The flight model and the death
// sequence write it; the client hands it to the frame, clears the shake
// after each drawn frame and opens the screen after the think pass.
struct PlaneFrameAsk {
    int32_t gEffectKind;
    int32_t gEffectLevel;
    float shake;
    int32_t endOfFlight;
    int32_t screen;
    bool operator==(const PlaneFrameAsk&) const = default;
};
// A new flight (a new player object, the loading screen): the last one's
// ending is over and no screen is asked for.
void plane_FlightEndClear(void);

// Takes one store of the weapon type from the aircraft's loadout (from its
// first loaded mount, else from the store entry): 0, or -1 when the type has
// no store or none is left. Unlimited stores take nothing and succeed.
int32_t plane_DecrementStore(OrdLoadout* loadout, int32_t weaponType);
// The store entry, the mount entry and the first mount with stores left of
// a weapon type in the loadout, or null.
struct OrdStoreEntry;
struct OrdMountEntry;
OrdStoreEntry* plane_StoreEntry(OrdLoadout* loadout, int32_t type);
OrdMountEntry* plane_MountEntry(OrdLoadout* loadout, int32_t type);
OrdMountEntry* plane_LoadedMountEntry(OrdLoadout* loadout, int32_t type);
// Keep and bring back the selected weapon (record, indices, lock state, the
// player's target and the launch words) around a temporary weapon use.
void plane_SaveWeaponState(void);
void plane_RestoreWeaponState(void);
// Per-weapon statistics of the player: shots, hits and hits by victim kind.
constexpr int32_t PLANE_WEAPON_STATS = 32;
struct PlaneWeaponStats {
    int32_t type;
    int32_t counter[5];
};
struct PlaneWeaponCount {
    int32_t type;
    int32_t count;
    bool operator==(const PlaneWeaponCount&) const = default;
};
// The entry of a weapon type 0..38, added when missing; null for another
// type or when the table is full.
PlaneWeaponStats* plane_WeaponStatsEntry(int32_t type);
// Adds count (at least 1) to the type's entry of the second table.
void plane_WeaponCountAdd(int32_t type, int32_t count);
void plane_WeaponStatsClear(void);
// The debriefing counts one flight alone: the player's landings, crashes,
// ejections and kills, and the shots and hits by weapon, start from
// nothing (the client's start, and the level flown again).
void plane_FlightStatisticsClear(void);
// The console's damage command: plane_DamageSystem with that index.
void plane_ApplyDamageC(int32_t index);
// A sound of the type (sub-type, id) at the object (none: where the
// listener is), at full volume, from the aircraft's sound table.
void plane_PlaySound(const ObjectRecord* object, uint32_t type, int32_t subtype, int32_t id);
// A hit of that weapon type on the player's aircraft.
void plane_PlayerHit(int32_t weaponType);
// The sight ray the aircraft's hook gives: origin in metres, unit direction
// in the aircraft's axes.
struct PlaneSightRay {
    MathVec3 origin;
    MathVec3 direction;
};
struct PlaneSightHit {
    FixWorldPos point;
    int32_t hit;
    bool operator==(const PlaneSightHit&) const = default;
};
// 0 with the point where the sight ray meets the terrain, -1 when it meets
// nothing: marched in 10-metre steps, or (fine) in steps 62.5 times longer
// and then narrowed down by halving.
int32_t plane_SightGroundPoint(FixWorldPos* hit);
int32_t plane_SightGroundPointFine(FixWorldPos* hit);
// Input-driven rotations of the current aircraft record.
void plane_ApplyInputRotations(void);
// The share of the full stick rate the aircraft's dynamic pressure gives
// (0 at rest, 1 from about 250 knots at sea level).
float plane_StickRateScale(const _PLANE* plane);
// Order 0..9 to the aircraft's wingman.
void plane_WingmanOrder(ObjectRecord* aircraft, int32_t order);

// The fields of the player object (never null for an object).
PlanePlayerFields* plane_PlayerFields(ObjectRecord* object);
// 0 with the position (metres) of the object's current waypoint, -1 when it
// has none.
int32_t plane_WaypointPoint(const ObjectRecord* object, MathVec3* out);
void plane_WaypointPrev(ObjectRecord* object);
void plane_WaypointNext(ObjectRecord* object);
void plane_WaypointHome(ObjectRecord* object);
// Systems damage block: 0 intact, 1 damaged.
constexpr int32_t PLANE_SYSTEMS = 24;
enum : int32_t {
    PLANE_SYS_RADAR = 1,
    PLANE_SYS_HYDRAULICS = 2,
    PLANE_SYS_RUDDER = 3,
    PLANE_SYS_ELEVATOR = 5,
    PLANE_SYS_ENGINE = 6,
    PLANE_SYS_FUEL_LEAK = 10,
    PLANE_SYS_AIRBRAKE = 11,
    PLANE_SYS_SIGHT = 15,
    PLANE_SYS_GEAR = 17,
};
// Damages system i of the player's aircraft (only 0..18 that the type can
// lose; the rudder takes the air brake with it).
void plane_DamageSystem(int32_t index);

// The player aircraft type's weight figures: empty weight, internal fuel
// weight and the maximum weight (kilograms).
void plane_Weights(float* empty, float* fuel, float* third);

// The selected weapon (record, indices, lock state, the player's target and
// the launch words) kept around a temporary weapon use.
struct PlaneSavedWeapon {
    _WEAPON_TYPE current;
    const _WEAPON_TYPE* row;
    int32_t id, panel, mount;
    uint8_t lockState;
    ObjectRecord* target;
    int32_t launch[2];
    bool operator==(const PlaneSavedWeapon&) const = default;
};

// The player's aircraft of the flight.
struct PlanePlayerFlight {
    PlanePlayerStats plane_Stats{};
    // The wreck of the last crash outside single-player games.
    ObjHandle plane_LastWreck{};
    // Frames the debriefing waits after the player's death in a single-player
    // game.
    int32_t plane_DebriefDelay = 0;
    // Set to 1 to switch the ground sight off.
    int32_t plane_GroundSightOff = 0;
    PlaneFrameAsk plane_FrameAsk{};
    int32_t plane_SystemsDamage[PLANE_SYSTEMS]{};
    // Set by plane_DamageSystem when a system was intact before.
    int32_t plane_SystemNewlyDamaged = 0;
    bool operator==(const PlanePlayerFlight&) const = default;
};

// Set anew where used: the last attitude change and the spare fields.
struct PlanePlayerProcess {
    // The attitude change of the last think (25-bit signed differences), for
    // the cockpit and the cameras.
    FixAngles plane_AttitudeChange{};
    // The fields of a record of another pool (or a bare test record): one
    // spare shared by all.
    PlanePlayerFields spare{};
};

// The aircraft events of the flight.
struct PlaneEventsFlight {
    PlaneWeaponCount plane_WeaponCounts[PLANE_WEAPON_STATS]{};
    int32_t plane_WeaponCountsCount = 0;
    // Warnings the hits have played.
    int32_t plane_WarningCount = 0;
    PlaneSightHit plane_SightHit{};
    // The selected weapon kept around a temporary weapon use.
    PlaneSavedWeapon saved{};
    bool operator==(const PlaneEventsFlight&) const = default;
};

// Kept past the flight's end for its debriefing to record (cleared at the
// client's start and a mission flown again), and the last sight ray.
struct PlaneEventsProcess {
    PlaneWeaponStats plane_WeaponStats[PLANE_WEAPON_STATS]{};
    int32_t plane_WeaponStatsCount = 0;
    PlaneSightRay plane_SightRay{};
};

