// The simulation's state: one record per span, whose members are the
// records of the room's modules for that span, each named after its
// module's file (sim_Flight.weapon_seek is weapon_seek.cpp's). A module
// keeps its record's type in its own header; code names the state through
// the room's records only (sim_Flight.weapon_seek.weapon_LockState). The
// room registers its records (sim/sim_state.cpp): the state check compares
// each with a clean one where its span ends. Module headers never include
// this header.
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

// ---- ClientLevel ----
// The client's level, from its load to its drop or change.
struct SimClientLevel {
    EjectClientLevel eject{};
    FxTrailClientLevel fx_trail{};
    ObjClientLevel obj{};
    ObjChainClientLevel obj_chain{};
    OrdClientLevel ord{};
    ViewreqClientLevel viewreq{};
    bool operator==(const SimClientLevel&) const = default;
};
extern SimClientLevel sim_ClientLevel;
