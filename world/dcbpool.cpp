// Object record pools.
#include "world/dcbpool.h"

#include <cstring>

#include "base/mem.h"
#include "world/world_state.h"

namespace {

ObjectRecord* RecordAt(const DcbPool* pool, uint32_t i) {
    // Record i lies at memory + i x size; the product is taken in 64 bits, though
    // net_DcbPoolCreate already bounds the total to 32 bits.
    return (ObjectRecord*)((uint8_t*)pool->memory + (uint64_t)i * pool->size);
}

// Pops the head of the free chain; a null pool or an empty chain yields null.
ObjectRecord* TakeFree(DcbPool* pool) {
    if (!pool) return nullptr;
    ObjectRecord* r = pool->freeHead;
    if (!r) return nullptr;
    pool->freeHead = r->freeLink;
    r->freeLink = nullptr;
    // A recycled record must not carry pending marks from its last use, or the Client_PoolLink
    // calls would skip it.
    r->pending = 0;
    return r;
}

DcbPool* GroupOf(const ObjectRecord* record) {
    DcbPool* pool = record->pool;
    if (!pool) return nullptr;
    // A pool whose group is null answers as its own group.
    return pool->group ? pool->group : pool;
}

}  // namespace

int32_t net_DcbPoolCreate(uint32_t size, uint32_t count, DcbPool* pool, DcbPool* group, const char* name) {
    if (!pool) return -1;
    memset(pool, 0, sizeof *pool);
    pool->count = count;
    pool->size = size;
    // Set before the checks, so a pool that fails to create is still zeroed, empty and its own
    // group.
    pool->group = group ? group : pool;
    // Records hold native pointers: each must fit the header and stay aligned.
    if (size < sizeof(ObjectRecord) || size % alignof(ObjectRecord) != 0) return -1;
    const uint64_t total = (uint64_t)size * count;
    // mem_AllocEx takes a 32-bit size: size 64 with count 2^26 makes 2^32 bytes and is rejected.
    if (total > 0xFFFFFFFFu) return -1;
    uint8_t* block = (uint8_t*)mem_AllocEx((uint32_t)total, alignof(ObjectRecord), name);
    if (!block) return -1;
    memset(block, 0, (size_t)total);
    pool->memory = block;
    ObjectRecord* prev = nullptr;
    // The first record becomes freeHead; count 0 leaves freeHead and last null.
    for (uint32_t i = 0; i < count; i++) {
        ObjectRecord* r = RecordAt(pool, i);
        r->state = 1;
        r->pool = pool;
        if (prev)
            prev->freeLink = r;
        else
            pool->freeHead = r;
        prev = r;
    }
    pool->last = prev;
    return 0;
}

ObjectRecord* net_DcbPoolTake(DcbPool* pool) {
    ObjectRecord* r = TakeFree(pool);
    if (!r) return nullptr;
    // OR 1 makes every serial odd and never 0, the serial of a returned record: counter 4 gives
    // serial 5 and counter 6, counter 5 gives 5 and 6 too.
    r->serial = world_Process.dcbpool.net_DcbSerialCounter | 1u;
    world_Process.dcbpool.net_DcbSerialCounter = r->serial + 1u;
    return r;
}

ObjectRecord* net_DcbPoolTakeNetId(DcbPool* pool) {
    ObjectRecord* r = TakeFree(pool);
    if (!r) return nullptr;
    // The low half wraps: counter 0x0002FFFF with own player high 0x00030000 becomes 0x00030000.
    world_Process.dcbpool.net_DcbNetworkCounter = ((world_Process.dcbpool.net_DcbNetworkCounter + 1u) & 0xFFFFu) | (world_Process.dcbpool.net_DcbOwnPlayerHigh & 0xFFFF0000u);
    r->netId = world_Process.dcbpool.net_DcbNetworkCounter;
    return r;
}

void net_DcbPoolReturn(ObjectRecord* record, DcbPool* pool) {
    if (!record || !pool) return;
    // A free record answers to no handle made while it was taken.
    record->serial = 0;
    // Pushed at the head, so the next take hands out the record returned last.
    record->freeLink = pool->freeHead;
    pool->freeHead = record;
}

void Client_PoolLinkToOwner(ObjectRecord* record) {
    if (!record) return;
    DcbPool* group = GroupOf(record);
    // A record already pending either way is left alone, so its one pendingLink never serves two
    // lists.
    if (!group || (record->pending & (OBJECT_PENDING_ADDITION | OBJECT_PENDING_REMOVAL))) return;
    record->pending |= OBJECT_PENDING_ADDITION;
    record->pendingLink = group->pendingAdd;
    group->pendingAdd = record;
}

void Client_PoolLinkOnce(ObjectRecord* record) {
    if (!record) return;
    DcbPool* group = GroupOf(record);
    if (!group || (record->pending & OBJECT_PENDING_REMOVAL)) return;
    // The removal bit is set even for a record still pending addition, so the addition flush sees
    // it.
    record->pending |= OBJECT_PENDING_REMOVAL;
    // Both pending lists chain through the one link: a record still waiting
    // for its addition stays on that list, and its flush returns it.
    if (record->pending & OBJECT_PENDING_ADDITION) return;
    record->pendingLink = group->pendingRemove;
    group->pendingRemove = record;
}

void net_DcbPoolFlushRemovals(DcbPool* pool, ObjectRecord** list) {
    if (!pool) return;
    ObjectRecord* r = pool->pendingRemove;
    // The list is detached before the walk, and each record's links are cleared before it goes
    // back.
    pool->pendingRemove = nullptr;
    while (r) {
        ObjectRecord* following = r->pendingLink;
        r->pendingLink = nullptr;
        r->pending = 0;
        if (list) net_ObjectListUnlink(list, r);
        // Goes back to its own pool, which may differ from the group pool being flushed.
        net_DcbPoolReturn(r, r->pool);
        r = following;
    }
}

void net_DcbPoolFlushAdditions(DcbPool* pool, ObjectRecord** list) {
    if (!pool) return;
    ObjectRecord* r = pool->pendingAdd;
    pool->pendingAdd = nullptr;
    while (r) {
        ObjectRecord* following = r->pendingLink;
        r->pendingLink = nullptr;
        // Added and removed in the same frame: it never reached pendingRemove, so this is the only
        // place it is returned.
        if (r->pending & OBJECT_PENDING_REMOVAL) {
            // Removed before it ever joined the list.
            r->pending = 0;
            net_DcbPoolReturn(r, r->pool);
        } else {
            r->pending = 0;
            if (list) net_ObjectListLink(list, r);
        }
        r = following;
    }
}

void net_ObjectListLink(ObjectRecord** list, ObjectRecord* record) {
    if (!list || !record) return;
    // A record counts as linked when it has a prev or heads this list.
    if (record->prev || *list == record) return;  // already on a list
    ObjectRecord* first = *list;
    record->prev = nullptr;
    record->next = first;
    if (first) first->prev = record;
    *list = record;
}

void net_ObjectListUnlink(ObjectRecord** list, ObjectRecord* record) {
    if (!list || !record) return;
    // Three cases: inside the list, at its head, or not on this list at all.
    if (record->prev) {
        record->prev->next = record->next;
    } else if (*list == record) {
        *list = record->next;
    } else {
        return;  // not on this list
    }
    if (record->next) record->next->prev = record->prev;
    record->next = nullptr;
    record->prev = nullptr;
}

int32_t net_DcbPoolFreeCount(const DcbPool* pool) {
    if (!pool) return 0;
    int32_t n = 0;
    // Walks the whole chain, so the cost grows with the free records.
    for (const ObjectRecord* r = pool->freeHead; r; r = r->freeLink) n++;
    return n;
}

int32_t net_ObjectListCount(const ObjectRecord* first) {
    int32_t n = 0;
    for (const ObjectRecord* r = first; r; r = r->next) n++;
    return n;
}
