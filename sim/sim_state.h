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
#include "sim/fx.h"
#include "sim/hit.h"
#include "sim/obj.h"
#include "sim/ord.h"
#include "sim/trig.h"
#include "sim/viewreq.h"
#include "sim/weapon.h"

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
