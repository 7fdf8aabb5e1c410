// The client object chain over the client's object lists.
#include "sim/sim_state.h"
#include "sim/upcalls.h"
#include "sim/obj.h"

// Prefers the packet object list, then the known object list, then the first static slot when
// staticCount is positive; the head may still be null, and the player object is paired with it
// either way.
ObjClientChain obj_ClientChain(void) {
    ObjectRecord* head = sim_PacketObjects() ? sim_PacketObjects() : sim_KnownObjects();
    if (!head && sim_ClientLevel.obj_chain.staticCount > 0) head = sim_ClientLevel.obj_chain.statics[0];
    return {head, sim_PlayerObject()};
}

// A null visitor returns at once. Each record's next link is read before it is visited, so the
// visitor may unlink the current record without cutting the walk short. Packet objects come first,
// then known objects, then static slots.
void obj_ClientChainWalk(void (*visit)(ObjectRecord* object, void* context), void* context) {
    if (!visit) return;
    for (ObjectRecord* list : {sim_PacketObjects(), sim_KnownObjects()}) {
        for (ObjectRecord *o = list, *next; o; o = next) {
            next = o->next;
            visit(o, context);
        }
    }
    // Caps the static walk at OBJ_CLIENT_STATICS slots even when staticCount is larger; null slots
    // are skipped.
    const int32_t statics = sim_ClientLevel.obj_chain.staticCount < OBJ_CLIENT_STATICS ? sim_ClientLevel.obj_chain.staticCount : OBJ_CLIENT_STATICS;
    for (int32_t i = 0; i < statics; i++)
        if (sim_ClientLevel.obj_chain.statics[i]) visit(sim_ClientLevel.obj_chain.statics[i], context);
}

// Drops the static pointers and the count together.
void obj_ClientStaticsForget(void) { sim_ClientLevel.obj_chain = {}; }
