// The simulation's requests of the player's view, kept until the client
// hands them over.
#include "sim/viewreq.h"

#include "base/life.h"
#include "platform/simlog.h"
#include "sim/sim_state.h"


void viewreq_Add(uint8_t kind, ObjectRecord* object, ObjectRecord* other, int32_t value) {
    SimViewRequests& s = sim_ClientLevel.viewreq.viewreq_State;
    if (s.count >= SIM_VIEW_REQUESTS) {
        if (s.dropped++ == 0) plat_SimLog("view", "request %d dropped: the list is full", (int)kind);
        return;
    }
    s.items[s.count++] = SimViewRequest{kind, value, object, other};
}

void viewreq_Clear(void) { sim_ClientLevel.viewreq = {}; }

// The requests name the level's objects: they go with the client's level.
LIFE_RESET(LIFE_CLIENT_LEVEL, viewreq_Clear, "viewreq")
