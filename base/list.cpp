// Pooled doubly linked lists and the sorted (key, value) arrays.
#include "base/list.h"

#include "base/mem.h"

#include <cstring>

#include "base/life.h"

// Holds the sort arrays and their counts for the whole run; it is registered as a process record,
// so it is never compared with a clean one.
constinit ListProcess list_Process;
LIFE_PROCESS_RECORD(list_Process)

int32_t list_PoolCreate(uint32_t nodeSize, uint32_t nodeCount, ListPool* pool) {
    // The fields are set before any check, so a failed create leaves an empty pool with a null
    // block and no free list.
    pool->freeHead = nullptr;
    pool->freeTail = nullptr;
    pool->block = nullptr;
    pool->nodeCount = nodeCount;
    pool->nodeSize = nodeSize;
    // Nodes hold native pointers: each must fit a ListNode and stay aligned.
    if (nodeSize < sizeof(ListNode) || nodeSize % alignof(ListNode) != 0) return -1;
    // The product is computed in 64 bits so an overflow is caught. For example, 64-byte nodes
    // times 2^26 nodes is 2^32 bytes, which is rejected.
    uint64_t total = (uint64_t)nodeSize * nodeCount;
    if (total > 0xFFFFFFFFu) return -1;
    uint8_t* block = (uint8_t*)mem_AllocEx((uint32_t)total, alignof(ListNode), "DLL List");
    if (!block) return -1;
    // Zeroing the block gives every node null links and a zero serial, so the last node's null
    // next ends the free list.
    std::memset(block, 0, (size_t)total);
    pool->block = block;
    ListNode* prev = nullptr;
    for (uint32_t i = 0; i < nodeCount; i++) {
        ListNode* node = (ListNode*)(block + (uint64_t)i * nodeSize);
        node->owner = pool;
        if (prev)
            prev->next = node;
        else
            pool->freeHead = node;
        prev = node;
    }
    pool->freeTail = prev;
    return 0;
}

ListNode* list_PoolTake(ListPool* pool) {
    ListNode* node = pool->freeHead;
    if (!node) return nullptr;
    pool->freeHead = node->next;
    // Or-ing in 1 makes every serial odd, and the pool moves one past it. A pool serial of 4 gives
    // the node 5 and leaves the pool at 6, so the next node gets 7.
    node->serial = pool->serial | 1u;
    pool->serial = node->serial + 1u;
    return node;
}

// The node goes back at the head of the free list, so the most recently returned node is the next
// one taken.
void list_PoolGiveBack(ListPool* pool, ListNode* node) {
    node->next = pool->freeHead;
    pool->freeHead = node;
}

void list_PushFront(ListNode** list, ListNode* node) {
    ListNode* first = *list;
    node->prev = nullptr;
    node->next = first;
    if (first) first->prev = node;
    *list = node;
}

// Walks from the head to find the last node, so appending costs time in proportion to the list's
// length.
void list_Append(ListNode** list, ListNode* node) {
    node->next = nullptr;
    ListNode* last = *list;
    if (!last) {
        node->prev = nullptr;
        *list = node;
        return;
    }
    while (last->next) last = last->next;
    last->next = node;
    node->prev = last;
}

// Only the neighbours and the head are relinked; the removed node keeps its own prev and next.
void list_Remove(ListNode** list, ListNode* node) {
    if (*list == node) {
        *list = node->next;
        if (node->next) node->next->prev = nullptr;
        return;
    }
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
}

int32_t list_Count(ListNode* const* list) {
    return list_CountFrom(*list);
}

int32_t list_CountFrom(const ListNode* node) {
    int32_t n = 0;
    for (; node; node = node->next) n++;
    return n;
}

namespace {

// Shell sort with the gaps 1, 4, 13, 40, ... (h = 3h + 1), each pass an
// insertion sort by steps of h that moves a pair down past every pair whose
// value is smaller (descending) or larger (ascending).
template <bool Descending>
void shellSort(ListSortPair* a, int32_t count) {
    if (count > LIST_SORT_PAIRS) count = LIST_SORT_PAIRS;
    if (count < 2) return;
    uint32_t h = 0;
    while (h < (uint32_t)count) h = 3 * h + 1;
    do {
        h = (h * 0x5555) >> 16;  // one third, rounded down, for this sequence
        if (h == 0) break;
        for (int32_t i = (int32_t)h; i < count; i++) {
            ListSortPair p = a[i];
            int32_t j = i;
            // The comparison is strict, so a pair is never moved past one with an equal value.
            while (j >= (int32_t)h &&
                   (Descending ? a[j - h].value < p.value : a[j - h].value > p.value)) {
                a[j] = a[j - h];
                j -= (int32_t)h;
            }
            a[j] = p;
        }
    } while (h > 1);
}

}  // namespace

// Arrays A and B are sorted only in descending order; array C can be sorted either way.
void list_SortDescA(void) { shellSort<true>(list_Process.list_SortArrayA, list_Process.list_SortCountA); }
void list_SortDescB(void) { shellSort<true>(list_Process.list_SortArrayB, list_Process.list_SortCountB); }
void list_SortDescC(void) { shellSort<true>(list_Process.list_SortArrayC, list_Process.list_SortCountC); }
void list_SortAscC(void) { shellSort<false>(list_Process.list_SortArrayC, list_Process.list_SortCountC); }
