// The simulation's requests of the player's view handed to the view, in the
// order they were made, and the view's state the simulation decides by
// copied back (sim/viewreq.h).
#include "net/client.h"
#include "net/client_screen.h"
#include "render/render.h"
#include "render/view.h"
#include "sim/sim_state.h"
#include "sim/viewreq.h"

// Hands the simulation's queued view requests to the view, in the order they were queued, then
// empties the queue and copies back the view state the simulation reads. Each request kind maps to
// one view call, and unknown kinds are skipped. After the loop, the map is closed on the switch
// word, and the viewed objects and the ejection flag are written back into the same request state
// for the simulation's next decisions.
void Client_ViewRequestsApply(void) {
    SimViewRequests& s = sim_ClientLevel.viewreq.viewreq_State;
    // Read before any request runs, so the map check below sees the switches as they were at the
    // start of this call.
    const uint32_t switches = view_Process.view_Words.switches;
    // Bounded by the array size as well as by count, so a count above SIM_VIEW_REQUESTS only runs
    // the stored items.
    for (int32_t i = 0; i < s.count && i < SIM_VIEW_REQUESTS; i++) {
        const SimViewRequest& r = s.items[i];
        switch (r.kind) {
        case SIM_VIEW_OBJECT_REMOVED: view_ObjectRemoved(r.object, r.other); break;
        case SIM_VIEW_TARGET: view_TargetSet(&view_Process.view_ModeTable[VIEW_MODE_TARGET], r.object); break;
        case SIM_VIEW_FOLLOW: view_TargetSet(&view_Process.view_ModeTable[VIEW_MODE_FOLLOW], r.object); break;
        case SIM_VIEW_DEATH: view_DeathView(r.object); break;
        case SIM_VIEW_DEATH_CAMERA: view_DeathCamera(r.object, r.value); break;
        case SIM_VIEW_EJECTED_CLIMB: view_EjectedClimb(); break;
        case SIM_VIEW_RESPAWN: view_Respawn(); break;
        case SIM_VIEW_EJECT_START: view_EjectCameraStart(r.object); break;
        case SIM_VIEW_EJECT_STEP: view_EjectCameraStep(r.object, r.value); break;
        case SIM_VIEW_EJECT_CHUTE: view_EjectCameraChute(); break;
        case SIM_VIEW_EJECT_END: view_EjectCameraEnd(r.value); break;
        default: break;
        }
    }
    Client_MapCloseOnSwitch(switches);
    // The dropped counter is reset with the count, so both describe only the requests queued after
    // this call.
    s.count = s.dropped = 0;
    s.viewed = view_Process.ViewedObject;
    s.missileViewed = view_Process.view_ModeTable[VIEW_MODE_MISSILE].viewedObject;
    s.targetViewed = view_Process.view_ModeTable[VIEW_MODE_TARGET].viewedObject;
    s.ejecting = frame_Flight.render_EjectionSequence;
}
