// Dynamic model slots.
#include "world/model.h"

#include <strings.h>

#include <cstring>

#include "base/file.h"
#include "base/life.h"
#include "base/mem.h"
#include "base/app.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// Each span's end frees the names still held (the stops have freed them
// already where the span's memory goes).
void ServerNamesForget(void) {
    // The nodes are freed before the value reset. The reset only nulls the list pointers, so
    // without this the nodes would stay allocated.
    model_DymodFreeAll(&world_Flight.model.model_ServerDymods);
    world_Flight.model = {};
}
LIFE_RESET(LIFE_FLIGHT, ServerNamesForget, "model")
void ClientNamesForget(void) {
    model_DymodFreeAll(&world_ClientLevel.model.model_ClientDymods);
    world_ClientLevel.model = {};
}
LIFE_RESET(LIFE_CLIENT_LEVEL, ClientNamesForget, "model")

}  // namespace

namespace {

// Compares case-insensitively over at most the name field's size; the first match in list order
// wins.
_DYMOD* FindName(DymodList* list, const char* name) {
    for (_DYMOD* d = list->first; d; d = d->next)
        if (strncasecmp(d->name, name, MODEL_DYMOD_NAME_SIZE) == 0) return d;
    return nullptr;
}

// Copies at most 15 characters and terminates them, appends the node at the tail and holds it
// once. On a failed allocation it returns null and leaves the list unchanged.
_DYMOD* NodeAdd(DymodList* list, const char* name, int32_t slot) {
    auto* d = static_cast<_DYMOD*>(mem_GlobalAllocNamed("_DYMOD", sizeof(_DYMOD)));
    if (!d) return nullptr;
    d->list = list;
    size_t n = strnlen(name, MODEL_DYMOD_NAME_SIZE - 1);
    memcpy(d->name, name, n);
    d->name[n] = 0;
    d->slot = slot;
    d->refCount = 1;
    d->prev = list->last;
    d->next = nullptr;
    if (list->last) list->last->next = d;
    else list->first = d;
    list->last = d;
    list->count++;
    return d;
}

// 1 when the node went away.
int32_t NodeRelease(_DYMOD* d) {
    // A node held more than once only loses a reference; it is unlinked and freed at its last one.
    if (d->refCount >= 2) {
        d->refCount--;
        return 0;
    }
    DymodList* list = d->list;
    if (d->prev) d->prev->next = d->next;
    else list->first = d->next;
    if (d->next) d->next->prev = d->prev;
    else list->last = d->prev;
    list->count--;
    mem_GlobalFreeNamed(d);
    return 1;
}

}  // namespace

_DYMOD* model_DymodFind(DymodList* list, int32_t slot) {
    if (!list) return nullptr;
    for (_DYMOD* d = list->first; d; d = d->next)
        if (d->slot == slot) return d;
    return nullptr;
}

// Forcing the count to 1 makes every node go on its first release, whatever it was held.
void model_DymodFreeAll(DymodList* list) {
    if (!list) return;
    while (list->first) {
        _DYMOD* d = list->first;
        d->refCount = 1;
        NodeRelease(d);
    }
}

// A known name gains a reference and keeps its slot. A new name takes the lowest free slot from
// 192; with 192 and 193 taken it gets 194.
int32_t model_NamedRefAcquire(const char* name) {
    // The name may come from a client: it must fit the node and be a plain
    // file name.
    if (!level_NameIsPlain(name, MODEL_DYMOD_NAME_SIZE)) return MODEL_DYMOD_NO_SLOT;
    DymodList* list = &world_Flight.model.model_ServerDymods;
    if (_DYMOD* d = FindName(list, name)) {
        d->refCount++;
        return d->slot;
    }
    // A list already past MODEL_DYMOD_MAX_NODES nodes refuses new names; the search below stops at
    // 255 in any case.
    if (list->count > MODEL_DYMOD_MAX_NODES) return MODEL_DYMOD_NO_SLOT;
    int32_t slot = MODEL_DYMOD_FIRST_SLOT;
    while (slot < MODEL_DYMOD_NO_SLOT && model_DymodFind(list, slot)) slot++;
    if (slot >= MODEL_DYMOD_NO_SLOT) return MODEL_DYMOD_NO_SLOT;
    _DYMOD* d = NodeAdd(list, name, slot);
    if (!d) return MODEL_DYMOD_NO_SLOT;
    return slot;
}

// An unknown slot answers 0.
int32_t model_NamedRefRelease(int32_t slot) {
    _DYMOD* d = model_DymodFind(&world_Flight.model.model_ServerDymods, slot);
    if (!d) return 0;
    return NodeRelease(d);
}

void model_DymodLoad(int32_t slot, const char* name) {
    // Slot and name come from the network: the slot must be one of the
    // numbered slots and the name a plain file name ending inside its field.
    if (slot < 0 || slot >= LEVEL_NUMBERED_SLOTS || !level_NameIsPlain(name, MODEL_DYMOD_NAME_SIZE)) return;
    DymodList* list = &world_ClientLevel.model.model_ClientDymods;
    // The same name already in the slot is a no-op; a different name releases the slot's node
    // before the new node is added.
    if (_DYMOD* d = model_DymodFind(list, slot)) {
        if (strncasecmp(d->name, name, MODEL_DYMOD_NAME_SIZE) == 0) return;
        model_DymodRelease(slot);
    }
    _DYMOD* d = NodeAdd(list, name, slot);
    if (!d) return;
    // The two anchor blocks are allocated on either side of the load, so they bracket the PAK's
    // memory. A missing file loads the product's default PAK instead, and then no anchors are
    // made.
    if (file_Exists(name)) {
        d->anchorFront = mem_AllocEx(0, 4, "DYMOD ANCHOR FRONT");
        level_LoadPakInSlot(slot, name);
        d->anchorBack = mem_AllocEx(0, 4, "DYMOD ANCHOR BACK");
    } else {
        level_LoadPakInSlot(slot, app_ProductRecord.defaultPak);
    }
}

// Drops one reference of the client's node; an unknown slot is ignored.
void model_DymodRelease(int32_t slot) {
    _DYMOD* d = model_DymodFind(&world_ClientLevel.model.model_ClientDymods, slot);
    if (d) NodeRelease(d);
}
