// The simulation's state: one record per span, whose members are the
// records of the room's modules for that span, each named after its
// module's file (sim_Flight.weapon_seek is weapon_seek.cpp's). A module
// keeps its record's type in its own header and reaches its record by the
// name it had (weapon_seek_Flight), a reference declared here; its reset
// still clears its own record. The room registers its records
// (sim/sim_state.cpp): the state check compares each with a clean one where
// its span ends. Module headers never include this header.
#pragma once

#include "sim/ai.h"
#include "sim/eject.h"
#include "sim/events.h"
#include "sim/flight.h"
#include "sim/flight_jet.h"
#include "sim/fx.h"
#include "sim/goals.h"
#include "sim/hit.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/pod.h"
#include "sim/trig.h"
#include "sim/upcalls.h"
#include "sim/viewreq.h"
#include "sim/weapon.h"

// ---- Process ----
// The program's run (never cleared as a whole).
struct SimProcess {
    AiProcess ai{};
    EventsProcess events{};
    FxProcess fx{};
    GoalsProcess goals{};
    OrdProcess ord{};
    PlaneProcess plane{};
    PlaneEventsProcess plane_events{};
    PlanePlayerProcess plane_player{};
    UpcallsProcess upcalls{};
    WeaponProcess weapon{};
    WeaponHitProcess weapon_hit{};
};
extern SimProcess sim_Process;
// The modules' records by the names they had, each followed by the names
// of its members kept for the rooms that still read them by name.

inline AiProcess& ai_Process = sim_Process.ai;
inline AiMissionErrorHandler& ai_MissionErrorHandler = ai_Process.ai_MissionErrorHandler;

inline EventsProcess& events_Process = sim_Process.events;
inline SimPlayerMessage (&sim_PlayerMessages)[SIM_PLAYER_MESSAGES] = events_Process.sim_PlayerMessages;
inline int32_t& sim_PlayerMessageCount = events_Process.sim_PlayerMessageCount;

inline FxProcess& fx_Process = sim_Process.fx;
inline int32_t& fx_TypeFlak = fx_Process.fx_TypeFlak;
inline int32_t& fx_TypeSmallExplosion = fx_Process.fx_TypeSmallExplosion;
inline int32_t& fx_TypeKillSprite = fx_Process.fx_TypeKillSprite;
inline int32_t& fx_TypeDebris = fx_Process.fx_TypeDebris;
inline int32_t& fx_TypeFragment = fx_Process.fx_TypeFragment;
inline int32_t& fx_TypeSmoke = fx_Process.fx_TypeSmoke;
inline int32_t& fx_TypeWreck = fx_Process.fx_TypeWreck;
inline int32_t& fx_TypeImpact = fx_Process.fx_TypeImpact;
inline int32_t& fx_TypeGroundBurst = fx_Process.fx_TypeGroundBurst;
inline int32_t& fx_TypeGroundFire = fx_Process.fx_TypeGroundFire;
inline int32_t& fx_TypeNearby = fx_Process.fx_TypeNearby;
inline int32_t& fx_TypeSeat = fx_Process.fx_TypeSeat;

inline GoalsProcess& goals_Process = sim_Process.goals;
inline int32_t& tacmap_MissionEndDone = goals_Process.tacmap_MissionEndDone;
inline uint32_t& tacmap_FlightStartTick = goals_Process.tacmap_FlightStartTick;
inline int32_t& tacmap_MissionOutcome = goals_Process.tacmap_MissionOutcome;

inline OrdProcess& ord_Process = sim_Process.ord;
inline OrdLoadout& ord_SavedStoreList = ord_Process.ord_SavedStoreList;

inline PlaneProcess& plane_Process = sim_Process.plane;
inline _PLANE_TYPE& plane_CurrentDescriptor = plane_Process.plane_CurrentDescriptor;
inline PlaneTypeRegistry& plane_Types = plane_Process.plane_Types;
inline PlaneFamilyRegistry& plane_Families = plane_Process.plane_Families;
inline int32_t& plane_SightRayFlag = plane_Process.plane_SightRayFlag;
inline _PLANE_TYPE& plane_TypeKrx = plane_Process.plane_TypeKrx;

inline PlaneEventsProcess& plane_events_Process = sim_Process.plane_events;
inline PlaneWeaponStats (&plane_WeaponStats)[PLANE_WEAPON_STATS] = plane_events_Process.plane_WeaponStats;
inline int32_t& plane_WeaponStatsCount = plane_events_Process.plane_WeaponStatsCount;
inline PlaneSightRay& plane_SightRay = plane_events_Process.plane_SightRay;

inline PlanePlayerProcess& plane_player_Process = sim_Process.plane_player;
inline FixAngles& plane_AttitudeChange = plane_player_Process.plane_AttitudeChange;

inline UpcallsProcess& upcalls_Process = sim_Process.upcalls;
inline SimCockpitCalls& sim_Cockpit = upcalls_Process.sim_Cockpit;
inline SimDebugCalls& sim_Debug = upcalls_Process.sim_Debug;
inline SimMenuCalls& sim_Menu = upcalls_Process.sim_Menu;
inline SimNetCalls& sim_Net = upcalls_Process.sim_Net;

inline WeaponProcess& weapon_Process = sim_Process.weapon;
inline WeaponRowState (&weapon_RowState)[WEAPON_TYPES] = weapon_Process.weapon_RowState;

inline WeaponHitProcess& weapon_hit_Process = sim_Process.weapon_hit;
inline WeaponStats& weapon_Stats = weapon_hit_Process.weapon_Stats;

// ---- Flight ----
// An in-flight state, from its enter to its leave.
struct SimFlight {
    FlightJetFlight flight_jet{};
    FlightSteerFlight flight_steer{};
    GoalsFlight goals{};
    PlaneFlight plane{};
    PlaneEventsFlight plane_events{};
    PlanePlayerFlight plane_player{};
    PodFlight pod{};
    WeaponFlight weapon{};
    WeaponFlyFlight weapon_fly{};
    WeaponSeekFlight weapon_seek{};
    bool operator==(const SimFlight&) const = default;
};
extern SimFlight sim_Flight;
// The modules' records by the names they had, each followed by the names
// of its members kept for the rooms that still read them by name.

inline FlightJetFlight& flight_jet_Flight = sim_Flight.flight_jet;
inline uint32_t& jet_Options = flight_jet_Flight.jet_Options;
inline SndTrigFile*& jet_SoundTable = flight_jet_Flight.jet_SoundTable;

inline FlightSteerFlight& flight_steer_Flight = sim_Flight.flight_steer;
inline FlightSteerState& flight_Steer = flight_steer_Flight.flight_Steer;

inline PodFlight& pod_Flight = sim_Flight.pod;
inline PlanePod& plane_Pod = pod_Flight.pod;

inline GoalsFlight& goals_Flight = sim_Flight.goals;
inline TacmapGoalList (&tacmap_Goals)[TACMAP_GOAL_LISTS] = goals_Flight.tacmap_Goals;
inline int32_t& tacmap_BonusDone = goals_Flight.tacmap_BonusDone;
inline int32_t& tacmap_MissionComplete = goals_Flight.tacmap_MissionComplete;
inline uint32_t& tacmap_CompleteTick = goals_Flight.tacmap_CompleteTick;
inline int32_t& tacmap_MissionCounted = goals_Flight.tacmap_MissionCounted;
inline uint32_t& tacmap_PausedTicks = goals_Flight.tacmap_PausedTicks;
inline uint32_t& tacmap_OutcomeTick = goals_Flight.tacmap_OutcomeTick;

inline PlaneFlight& plane_Flight = sim_Flight.plane;
inline _PLANE*& plane_Current = plane_Flight.plane_Current;
inline void (*&plane_PendingRoutine)(_PLANE* plane) = plane_Flight.plane_PendingRoutine;

inline PlaneEventsFlight& plane_events_Flight = sim_Flight.plane_events;
inline PlaneWeaponCount (&plane_WeaponCounts)[PLANE_WEAPON_STATS] = plane_events_Flight.plane_WeaponCounts;
inline int32_t& plane_WeaponCountsCount = plane_events_Flight.plane_WeaponCountsCount;
inline int32_t& plane_WarningCount = plane_events_Flight.plane_WarningCount;
inline PlaneSightHit& plane_SightHit = plane_events_Flight.plane_SightHit;

inline PlanePlayerFlight& plane_player_Flight = sim_Flight.plane_player;
inline PlanePlayerStats& plane_Stats = plane_player_Flight.plane_Stats;
inline ObjHandle& plane_LastWreck = plane_player_Flight.plane_LastWreck;
inline int32_t& plane_DebriefDelay = plane_player_Flight.plane_DebriefDelay;
inline int32_t& plane_GroundSightOff = plane_player_Flight.plane_GroundSightOff;
inline PlaneFrameAsk& plane_FrameAsk = plane_player_Flight.plane_FrameAsk;
inline int32_t (&plane_SystemsDamage)[PLANE_SYSTEMS] = plane_player_Flight.plane_SystemsDamage;
inline int32_t& plane_SystemNewlyDamaged = plane_player_Flight.plane_SystemNewlyDamaged;

inline WeaponFlight& weapon_Flight = sim_Flight.weapon;
inline int32_t& weapon_CurrentId = weapon_Flight.weapon_CurrentId;
inline int32_t& weapon_CurrentPanelIndex = weapon_Flight.weapon_CurrentPanelIndex;
inline int32_t& weapon_CurrentMount = weapon_Flight.weapon_CurrentMount;
inline _WEAPON_TYPE& weapon_Current = weapon_Flight.weapon_Current;
inline const _WEAPON_TYPE*& weapon_CurrentRow = weapon_Flight.weapon_CurrentRow;
inline float (&weapon_SeekerHead)[2] = weapon_Flight.weapon_SeekerHead;
// The last direction the head tracked (horizontal, vertical) and the angle
// between it and the head, in degrees, kept for the seeker readout.
inline float (&weapon_SeekerTrack)[3] = weapon_Flight.weapon_SeekerTrack;
// The aircraft's gun mode (0 air-to-air, 1 air-to-ground): the cannon key
// toggles it on the gun panel; the weapon-changed hook applies it.
inline int32_t& weapon_GunMode = weapon_Flight.weapon_GunMode;
// The row the weapon routine now running works on.
inline const _WEAPON_TYPE*& weapon_ProcessedType = weapon_Flight.weapon_ProcessedType;
// The flare and chaff lists (heads; the decoys chain through their
// type-list links) and the two launch counters (bullets made against the
// player, and by launchers with flag 0x08).
inline ObjectRecord*& weapon_FlareList = weapon_Flight.weapon_FlareList;
inline ObjectRecord*& weapon_ChaffList = weapon_Flight.weapon_ChaffList;
inline int32_t (&weapon_LaunchCounters)[2] = weapon_Flight.weapon_LaunchCounters;

inline WeaponFlyFlight& weapon_fly_Flight = sim_Flight.weapon_fly;
inline WeaponLaunchRecord& weapon_LaunchRecord = weapon_fly_Flight.weapon_LaunchRecord;
inline uint8_t& weapon_LaunchLock = weapon_fly_Flight.weapon_LaunchLock;

inline WeaponSeekFlight& weapon_seek_Flight = sim_Flight.weapon_seek;
inline uint8_t& weapon_LockState = weapon_seek_Flight.weapon_LockState;
inline uint8_t& weapon_DesignationMarkers = weapon_seek_Flight.weapon_DesignationMarkers;
inline int32_t& weapon_AimSymbolSize = weapon_seek_Flight.weapon_AimSymbolSize;
inline uint8_t& weapon_RadarMode = weapon_seek_Flight.weapon_RadarMode;
inline int32_t& weapon_SeekerRange = weapon_seek_Flight.weapon_SeekerRange;
inline FixWorldPos& weapon_AimPoint = weapon_seek_Flight.weapon_AimPoint;
inline WeaponImpact& weapon_Impact = weapon_seek_Flight.weapon_Impact;
inline WeaponGroundPoint& weapon_GroundPoint = weapon_seek_Flight.weapon_GroundPoint;
inline WeaponTargetEntry (&weapon_TargetList)[WEAPON_TARGET_LIST_SIZE] = weapon_seek_Flight.weapon_TargetList;
inline int32_t& weapon_TargetCount = weapon_seek_Flight.weapon_TargetCount;
inline int32_t& weapon_TargetIndex = weapon_seek_Flight.weapon_TargetIndex;

// ---- ServerLevel ----
// The server's level, from its load to its drop or reload.
struct SimServerLevel {
    AiServerLevel ai{};
    ObjServerLevel obj{};
    ObjQueryServerLevel obj_query{};
    ObjTargetServerLevel obj_target{};
    TrigServerLevel trig{};
    WeaponDecoyServerLevel weapon_decoy{};
    WeaponGuideServerLevel weapon_guide{};
    WeaponHitServerLevel weapon_hit{};
    bool operator==(const SimServerLevel&) const = default;
};
extern SimServerLevel sim_ServerLevel;
// The modules' records by the names they had, each followed by the names
// of its members kept for the rooms that still read them by name.

inline AiServerLevel& ai_ServerLevel = sim_ServerLevel.ai;
inline AiModule& ai_Module = ai_ServerLevel.ai_Module;
inline int32_t (&ai_AirStartCount)[2] = ai_ServerLevel.ai_AirStartCount;
inline ObjectRecord*& ai_Wingman = ai_ServerLevel.ai_Wingman;

inline ObjServerLevel& obj_ServerLevel = sim_ServerLevel.obj;
inline ObjectRecord*& obj_Current = obj_ServerLevel.obj_Current;
inline ObjCategoryList (&obj_CategoryLists)[OBJ_CATEGORY_LISTS] = obj_ServerLevel.obj_CategoryLists;
inline int32_t& obj_PlayerTargetsEnabled = obj_ServerLevel.obj_PlayerTargetsEnabled;
inline FixAngles& obj_PendingAngles = obj_ServerLevel.obj_PendingAngles;
inline uint16_t& obj_PendingType = obj_ServerLevel.obj_PendingType;
inline ObjectRecord* (&obj_ClientStatics)[OBJ_CLIENT_STATICS] = obj_ServerLevel.obj_ClientStatics;
inline int32_t& obj_ClientStaticCount = obj_ServerLevel.obj_ClientStaticCount;
inline int32_t& obj_StaticCount = obj_ServerLevel.obj_StaticCount;

inline ObjQueryServerLevel& obj_query_ServerLevel = sim_ServerLevel.obj_query;
inline ObjTypeList& obj_TypeList = obj_query_ServerLevel.obj_TypeList;
inline ObjSearchState& obj_Search = obj_query_ServerLevel.obj_Search;

inline ObjTargetServerLevel& obj_target_ServerLevel = sim_ServerLevel.obj_target;
inline ObjectRecord* (&obj_Candidates)[OBJ_CANDIDATES] = obj_target_ServerLevel.obj_Candidates;
inline int32_t& obj_CandidateCount = obj_target_ServerLevel.obj_CandidateCount;
inline ObjLabelEntry (&obj_LabelTable)[OBJ_LABELS] = obj_target_ServerLevel.obj_LabelTable;
inline int32_t& obj_LabelCount = obj_target_ServerLevel.obj_LabelCount;
inline int32_t& plane_TargetListIndex = obj_target_ServerLevel.plane_TargetListIndex;
inline int32_t& plane_TargetCueOption = obj_target_ServerLevel.plane_TargetCueOption;
inline int32_t& plane_RadarLockOption = obj_target_ServerLevel.plane_RadarLockOption;
inline int32_t& plane_TargetCues = obj_target_ServerLevel.plane_TargetCues;

inline TrigServerLevel& trig_ServerLevel = sim_ServerLevel.trig;
inline TriggerEvent& trig_Event = trig_ServerLevel.trig_Event;
inline uint8_t (&trig_Flags)[TRIG_FLAGS] = trig_ServerLevel.trig_Flags;

inline WeaponDecoyServerLevel& weapon_decoy_ServerLevel = sim_ServerLevel.weapon_decoy;
inline WeaponDecoySpawn& weapon_DecoySpawn = weapon_decoy_ServerLevel.weapon_DecoySpawn;
inline uint32_t& weapon_DecoyCues = weapon_decoy_ServerLevel.weapon_DecoyCues;
inline int32_t (&weapon_DecoyTypes)[2] = weapon_decoy_ServerLevel.weapon_DecoyTypes;

inline WeaponGuideServerLevel& weapon_guide_ServerLevel = sim_ServerLevel.weapon_guide;

inline WeaponHitServerLevel& weapon_hit_ServerLevel = sim_ServerLevel.weapon_hit;
inline SimHitRecord& sim_HitRecord = weapon_hit_ServerLevel.sim_HitRecord;
// The player's last launched weapon (the missile camera follows it).
inline ObjectRecord*& weapon_LastLaunch = weapon_hit_ServerLevel.weapon_LastLaunch;

// ---- ClientLevel ----
// The client's level, from its load to its drop or change.
struct SimClientLevel {
    EjectClientLevel eject{};
    FxTrailClientLevel fx_trail{};
    OrdClientLevel ord{};
    ViewreqClientLevel viewreq{};
    bool operator==(const SimClientLevel&) const = default;
};
extern SimClientLevel sim_ClientLevel;
// The modules' records by the names they had, each followed by the names
// of its members kept for the rooms that still read them by name.

inline EjectClientLevel& eject_ClientLevel = sim_ClientLevel.eject;
inline uint8_t& view_MorphDisable = eject_ClientLevel.view_MorphDisable;
inline ObjectRecord*& view_EjectPilot = eject_ClientLevel.view_EjectPilot;

inline FxTrailClientLevel& fx_trail_ClientLevel = sim_ClientLevel.fx_trail;
inline int32_t& fx_TrailLife = fx_trail_ClientLevel.fx_TrailLife;
inline int32_t& fx_TrailPoint = fx_trail_ClientLevel.fx_TrailPoint;
inline FixVec3& fx_TrailHalfWidth = fx_trail_ClientLevel.fx_TrailHalfWidth;

inline OrdClientLevel& ord_ClientLevel = sim_ClientLevel.ord;
inline _ORDNANCE_MANAGER*& ord_Manager = ord_ClientLevel.ord_Manager;
inline OrdStoreRelease& ord_StoreRelease = ord_ClientLevel.ord_StoreRelease;
inline _PAK_HEADER*& ord_AircraftModel = ord_ClientLevel.ord_AircraftModel;
inline int32_t& ord_PreviewEnabled = ord_ClientLevel.ord_PreviewEnabled;

inline ViewreqClientLevel& viewreq_ClientLevel = sim_ClientLevel.viewreq;
inline SimViewRequests& viewreq_State = viewreq_ClientLevel.viewreq_State;
