// What the simulation asks of the player's view. The simulation does not
// steer the renderer's cameras: it notes here, in the order it asks them,
// what the player should see (the death view, the target camera, the
// ejection camera's steps, ...), and the client hands the requests to the
// view after the events it received and after the objects' pass
// (Client_ViewRequestsApply). What the simulation decides by of the view's
// state (which objects the views watch, whether an ejection camera runs)
// the client copies in at the same time, and the requests keep it up to
// date in between.
#pragma once
#include <cstdint>

struct ObjectRecord;

enum : uint8_t {
    SIM_VIEW_OBJECT_REMOVED = 1,  // object leaves the world, other takes its place (may be null)
    SIM_VIEW_TARGET,              // the target camera watches object (may be null)
    SIM_VIEW_FOLLOW,              // the follow camera follows object
    SIM_VIEW_DEATH,               // the player's aircraft (object) crashed or destroyed: the death view
    SIM_VIEW_DEATH_CAMERA,        // the death camera object; value 1: it watches a wreck
    SIM_VIEW_EJECTED_CLIMB,       // the ejected pilot climbs away (a step each frame)
    SIM_VIEW_RESPAWN,             // the player's aircraft placed anew
    SIM_VIEW_EJECT_START,         // the ejection sequence's pilot (object) fired out
    SIM_VIEW_EJECT_STEP,          // the sequence's state that ran this frame (value, VIEW_EJECT_*) for object
    SIM_VIEW_EJECT_CHUTE,         // the canopy opened
    SIM_VIEW_EJECT_END,           // the sequence reached the ground; value: the labels were asked for
};

struct SimViewRequest {
    uint8_t kind;
    int32_t value;
    ObjectRecord* object;
    ObjectRecord* other;
    bool operator==(const SimViewRequest&) const = default;
};

// More than a frame ever asks; a request beyond is dropped with a log line.
constexpr int32_t SIM_VIEW_REQUESTS = 64;

struct SimViewRequests {
    // The view's state as the client copied it in, kept up to date by the
    // requests: the object the view follows and the missile and target
    // cameras' objects (an object's removal is asked only for these), and
    // whether an ejection camera runs (one sequence until the view's reset).
    ObjectRecord* viewed;
    ObjectRecord* missileViewed;
    ObjectRecord* targetViewed;
    uint8_t ejecting;
    int32_t count;
    int32_t dropped;  // requests beyond the list since it was last handed over
    SimViewRequest items[SIM_VIEW_REQUESTS];
    bool operator==(const SimViewRequests&) const = default;
};
// The requests of the client level: they name the level's objects.
struct ViewreqClientLevel {
    SimViewRequests viewreq_State{};
    bool operator==(const ViewreqClientLevel&) const = default;
};

// Notes a request at the end of the list.
void viewreq_Add(uint8_t kind, ObjectRecord* object, ObjectRecord* other = nullptr, int32_t value = 0);
// The list and the copied state cleared (the client's level's end, tests).
void viewreq_Clear(void);
