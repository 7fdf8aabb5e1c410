// Tagged heaps, named global blocks and byte routines.
#include "base/mem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Bytes from a block's header to its data. The tests use both b + HDR and (MemBlock*)p - 1, so
// they rely on it matching the size of MemBlock.
constexpr uintptr_t HDR = MEM_BLOCK_HEADER;

// Addresses as integers, for ordering checks and alignment masks.
uintptr_t A(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// Blocks of the current heap, base block included, as (data, id).
std::vector<std::pair<uintptr_t, uint32_t>> Blocks() {
    std::vector<std::pair<uintptr_t, uint32_t>> out;
    // Follows next from the current heap's first block, the base block, until null. Each entry is
    // the data address and id, so whole lists can be compared before and after an operation.
    for (const MemBlock* b = mem_Process.mem_CurrentHeap->first; b; b = b->next) out.push_back({A(b) + HDR, b->id});
    return out;
}

size_t BlockCount() { return Blocks().size(); }

std::string Report() {
    char* buf = nullptr;
    size_t len = 0;
    // open_memstream gathers the report in memory. buf and len are only valid after fclose, and
    // buf must be released with free.
    FILE* f = open_memstream(&buf, &len);
    module_CheckMem(f);
    std::fclose(f);
    std::string s(buf, len);
    std::free(buf);
    return s;
}

// Small heaps so that "full" is reached quickly; every test starts fresh.
class Mem : public ::testing::Test {
protected:
    void SetUp() override {
        // Selects the main heap before the init calls. Each init must succeed and leave the
        // current heap on main.
        mem_Process.mem_CurrentHeap = &mem_Process.mem_MainHeap;
        // Sizes are in units: the first test checks each heap's size against the given value times
        // MEM_HEAP_SCALE.
        mem_HeapSizesSet(0x8000, 0x2000, 0x4000);
        ASSERT_EQ(mem_HeapInit(), 0);
        ASSERT_EQ(mem_Heap2Init(), 0);
        ASSERT_EQ(mem_Heap1Init(), 0);
        ASSERT_EQ(mem_Process.mem_CurrentHeap, &mem_Process.mem_MainHeap);
    }
    // Restores the main heap in case a test switched to another one.
    void TearDown() override { mem_Process.mem_CurrentHeap = &mem_Process.mem_MainHeap; }
};

TEST_F(Mem, FreshHeapHasBaseBlockAndPlacesFirstBlockBehindIt) {
    EXPECT_EQ(mem_Process.mem_MainHeap.size, 0x8000u * MEM_HEAP_SCALE);
    EXPECT_EQ(mem_Process.mem_AltHeap2.size, 0x2000u * MEM_HEAP_SCALE);
    EXPECT_EQ(mem_Process.mem_AltHeap1.size, 0x4000u * MEM_HEAP_SCALE);
    // The base block starts the region, with size 0, the first id and its own tag. nextId is one
    // past it, so blocks get ids after it.
    const MemBlock* base = mem_Process.mem_MainHeap.first;
    ASSERT_EQ(A(base), A(mem_Process.mem_MainHeap.base));
    EXPECT_EQ(base->size, 0u);
    EXPECT_EQ(base->id, MEM_ID_FIRST);
    EXPECT_STREQ(base->tag, "MemMgr Base");
    EXPECT_EQ(mem_Process.mem_MainHeap.nextId, MEM_ID_FIRST + 1);

    void* p = mem_AllocEx(10, 4, "first");
    ASSERT_NE(p, nullptr);
    // Directly behind the base block: its header, then ours, on a 16-byte
    // boundary.
    uintptr_t expect = (A(mem_Process.mem_MainHeap.base) + 2 * HDR + 15) & ~uintptr_t(15);
    EXPECT_EQ(A(p), expect);
    const MemBlock* h = static_cast<const MemBlock*>(p) - 1;
    EXPECT_EQ(h->size, 10u);
    EXPECT_EQ(h->id, MEM_ID_FIRST + 1);
    EXPECT_STREQ(h->tag, "first");
    // Ids rise by one for each placement, and plain mem_Alloc leaves the tag null.
    void* q = mem_Alloc(1, 4);
    EXPECT_EQ((static_cast<const MemBlock*>(q) - 1)->id, MEM_ID_FIRST + 2);
    EXPECT_EQ((static_cast<const MemBlock*>(q) - 1)->tag, nullptr);
}

TEST_F(Mem, FirstFitReusesHoleAndLargerRequestGoesToEnd) {
    void* a = mem_Alloc(100, 4);
    void* b = mem_Alloc(100, 4);
    void* c = mem_Alloc(100, 4);
    ASSERT_TRUE(a && b && c);
    ASSERT_LT(A(a), A(b));
    ASSERT_LT(A(b), A(c));
    // Freeing b leaves a 100-byte hole. The same size lands in it again, but 200 bytes does not
    // fit and goes past c.
    ASSERT_EQ(mem_Free(b), 0);
    EXPECT_EQ(mem_Alloc(100, 4), b);
    ASSERT_EQ(mem_Free(b), 0);
    void* big = mem_Alloc(200, 4);
    EXPECT_GT(A(big), A(c));
    // The hole is still the first fit for something small.
    EXPECT_EQ(mem_Alloc(8, 4), b);
}

TEST_F(Mem, BlockMayEndExactlyAtNextHeader) {
    void* a = mem_Alloc(40, 4);
    void* b = mem_Alloc(40, 4);
    void* c = mem_Alloc(40, 4);
    ASSERT_TRUE(a && b && c);
    ASSERT_EQ(mem_Free(b), 0);
    // gap runs from b's data to c's header. gap + 1 bytes must go elsewhere, while exactly gap
    // bytes fill the hole up to c's header.
    uint32_t gap = static_cast<uint32_t>(A(c) - HDR - A(b));
    void* tooBig = mem_Alloc(gap + 1, 4);
    EXPECT_GT(A(tooBig), A(c));
    void* exact = mem_Alloc(gap, 4);
    EXPECT_EQ(exact, b);
    EXPECT_EQ(module_CheckMem(stderr), 0);
}

// Under a random mix of placing, freeing, resizing and group frees, every
// placed block is the first fit: no gap in front of it could have held it.
TEST_F(Mem, RandomWorkloadAlwaysPlacesFirstFit) {
    // A fixed xorshift seed makes every run the same, so the step number reported with a mismatch
    // can be replayed.
    uint32_t x = 2463534242u;
    auto rnd = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    // Walks the main heap in list order. For each gap it computes the first aligned data address
    // after the block's data end plus a new header, with a minimum alignment of 16. If the request
    // fits before the next header there, an earlier place existed and the result is false.
    auto checkFirstFit = [](void* p, uint32_t size, uint32_t align) {
        uintptr_t a = align < 16 ? 16 : align;
        for (const MemBlock* b = mem_Process.mem_MainHeap.first; b->next; b = b->next) {
            if (A(b->next) + HDR == A(p)) return true;  // reached its place
            uintptr_t cand = (A(b) + HDR + b->size + HDR + a - 1) & ~(a - 1);
            if (cand + size <= A(b->next)) return false;
        }
        return false;
    };
    std::vector<void*> live(64, nullptr);
    for (int step = 0; step < 20000; step++) {
        uint32_t r = rnd();
        void*& slot = live[r % live.size()];
        // Bits 8-9 being zero makes a quarter of the requests size 0; the rest ask for 1 to 2000
        // bytes.
        uint32_t size = (r >> 8) % 4 == 0 ? 0 : 1 + (r >> 10) % 2000;  // now and then the heap is full
        // Alignments are powers of two from 1 to 128.
        uint32_t align = 1u << ((r >> 20) % 8);
        // When the top four bits are zero (1 in 16) a group free runs. Every slot whose id is at
        // or above the anchor's is cleared first, because mem_FreeFrom frees the anchor and every
        // later-id block.
        if ((r >> 28) == 0 && slot) {
            void* anchor = slot;
            uint32_t id = (static_cast<MemBlock*>(anchor) - 1)->id;
            for (void*& q : live)
                if (q && (static_cast<MemBlock*>(q) - 1)->id >= id) q = nullptr;
            ASSERT_GE(mem_FreeFrom(anchor), 1);
        } else if (slot && (r >> 27) % 2 == 0) {
            // If the resize returns null, the slot keeps the old block, which stays valid.
            void* n = mem_Realloc(slot, size, align);
            if (n) {
                ASSERT_TRUE(checkFirstFit(n, size, align)) << step;
                slot = n;
            }
        } else if (slot) {
            ASSERT_EQ(mem_Free(slot), 0);
            slot = nullptr;
        } else {
            slot = mem_Alloc(size, align);
            if (slot) {
                ASSERT_TRUE(checkFirstFit(slot, size, align)) << step;
            }
        }
    }
    // The final heap must pass the consistency check; its text is discarded.
    FILE* devnull = std::fopen("/dev/null", "w");
    EXPECT_EQ(module_CheckMem(devnull), 0);
    std::fclose(devnull);
}

TEST_F(Mem, AlignmentIsHonouredAndBadAlignmentFails) {
    for (uint32_t align : {0u, 1u, 4u, 8u, 16u, 64u, 256u, 4096u}) {
        SCOPED_TRACE(align);
        // A 3-byte block first moves the next free spot off any boundary, so every alignment
        // really has to be applied.
        mem_Alloc(3, 4);  // knock the next candidate off any boundary
        void* p = mem_Alloc(24, align);
        ASSERT_NE(p, nullptr);
        // Alignments below 16 still give 16-byte boundaries; 0 and 1 included.
        uintptr_t need = align < 16 ? 16 : align;
        EXPECT_EQ(A(p) % need, 0u);
    }
    // Alignments that are not a power of two, and one with the top bit set, return null.
    for (uint32_t align : {3u, 12u, 100u, 0x80000001u}) EXPECT_EQ(mem_Alloc(8, align), nullptr) << align;
    // No block overlaps another.
    for (const MemBlock* b = mem_Process.mem_MainHeap.first; b->next; b = b->next)
        EXPECT_LE(A(b) + HDR + b->size, A(b->next));
}

TEST_F(Mem, FullHeapGivesNullAndChangesNothing) {
    std::vector<void*> got;
    while (void* p = mem_Alloc(1000, 4)) got.push_back(p);
    ASSERT_GT(got.size(), 10u);
    // The last block stays inside the region.
    const MemBlock* last = static_cast<const MemBlock*>(got.back()) - 1;
    EXPECT_LE(A(got.back()) + last->size, A(mem_Process.mem_MainHeap.base) + mem_Process.mem_MainHeap.size);
    size_t n = BlockCount();
    uint32_t id = mem_Process.mem_MainHeap.nextId;
    // The huge request returns null without adding a block or using up an id, so ids are taken
    // only when a placement succeeds.
    EXPECT_EQ(mem_AllocEx(0xFFFFFFFFu, 4, "huge"), nullptr);
    EXPECT_EQ(BlockCount(), n);
    EXPECT_EQ(mem_Process.mem_MainHeap.nextId, id);
    ASSERT_EQ(mem_Free(got[3]), 0);
    // Freeing the fourth block lets the same request take exactly its place again.
    EXPECT_EQ(mem_Alloc(1000, 4), got[3]);
}

TEST_F(Mem, TagsAndIds) {
    void* a = mem_AllocEx(16, 4, "LOADED FILE");
    mem_TagSet(a, "PFF LOADED FILE");
    EXPECT_STREQ((static_cast<MemBlock*>(a) - 1)->tag, "PFF LOADED FILE");

    // An explicit id such as 0x42 is kept as given. MEM_ID_FIRST and 0xFFFFFFFF instead take the
    // next two ids from the sequence.
    void* g = mem_AllocWithId(16, 4, "grp", 0x42);
    EXPECT_EQ((static_cast<MemBlock*>(g) - 1)->id, 0x42u);
    uint32_t seq = mem_Process.mem_MainHeap.nextId;
    void* s1 = mem_AllocWithId(16, 4, "seq", MEM_ID_FIRST);
    void* s2 = mem_AllocWithId(16, 4, "seq", 0xFFFFFFFFu);
    EXPECT_EQ((static_cast<MemBlock*>(s1) - 1)->id, seq);
    EXPECT_EQ((static_cast<MemBlock*>(s2) - 1)->id, seq + 1);

    // Setting 7 writes it. A value inside the sequence range is returned but not written, so the
    // block keeps 7.
    EXPECT_EQ(mem_IdSet(a, 7), 7u);
    EXPECT_EQ((static_cast<MemBlock*>(a) - 1)->id, 7u);
    EXPECT_EQ(mem_IdSet(a, MEM_ID_FIRST + 5), MEM_ID_FIRST + 5);
    EXPECT_EQ((static_cast<MemBlock*>(a) - 1)->id, 7u);
    // Not a block: nothing is written.
    int local = 0;
    mem_IdSet(&local, 3);
    mem_TagSet(&local, "x");
    EXPECT_EQ(local, 0);
}

TEST_F(Mem, FreeRejectsAnythingThatIsNotABlock) {
    void* a = mem_Alloc(64, 4);
    void* b = mem_Alloc(64, 4);
    ASSERT_TRUE(a && b);
    auto before = Blocks();
    int local = 0;
    void* outside = std::malloc(32);
    void* heap1Block = mem_AllocInHeap1(16, "other heap");
    // Each address below is not a block of the main heap. Every free returns -1 and the block list
    // stays exactly as it was.
    void* cases[] = {nullptr,
                     &local,
                     outside,
                     static_cast<char*>(a) + 4,
                     reinterpret_cast<char*>(mem_Process.mem_MainHeap.first) + HDR,  // the base block
                     mem_Process.mem_MainHeap.base,
                     mem_Process.mem_MainHeap.base + mem_Process.mem_MainHeap.size,
                     heap1Block};
    for (void* p : cases) EXPECT_EQ(mem_Free(p), -1) << p;
    EXPECT_EQ(Blocks(), before);
    std::free(outside);
    EXPECT_EQ(mem_Free(a), 0);
    // A second free of the same block returns -1.
    EXPECT_EQ(mem_Free(a), -1);  // already freed
    EXPECT_EQ(mem_FreeFrom(&local), -1);
    EXPECT_EQ(mem_FreeFrom(nullptr), -1);
    EXPECT_EQ(mem_FreeBetween(b, &local), -1);
    EXPECT_EQ(mem_FreeBetween(nullptr, b), -1);
    EXPECT_EQ(Blocks().size(), before.size() - 1);
}

TEST_F(Mem, FreeFromFreesThatBlockAndEveryLaterOne) {
    void* anchor = mem_AllocEx(0, 4, "Server Anchor");
    void* grouped = mem_AllocWithId(32, 4, "group", 0x10);  // ids below the sequence stay
    void* x = mem_Alloc(32, 4);
    void* mark = mem_AllocEx(0, 4, "PLAYER MEM START");
    void* y = mem_Alloc(32, 4);
    void* z = mem_Alloc(32, 4);
    ASSERT_TRUE(anchor && grouped && x && mark && y && z);
    // Frees mark, y and z. grouped has the low id 0x10 and x lies before mark, so both stay, with
    // base and anchor: 4 blocks.
    EXPECT_EQ(mem_FreeFrom(mark), 3);
    EXPECT_EQ(BlockCount(), 4u);
    // A block placed later into the freed space has a larger id and goes too.
    void* w = mem_Alloc(32, 4);
    // w reuses mark's address but has a newer id. mem_FreeFrom goes by id, not address: from
    // anchor it takes anchor, x and w, and leaves grouped below.
    EXPECT_EQ(w, mark);
    EXPECT_EQ(mem_FreeFrom(anchor), 3);  // anchor, x, w
    auto left = Blocks();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].first, A(grouped));

    // From the first block after start-up: only the base block remains.
    mem_HeapInit();
    // After a fresh init, freeing from the first block removes all 21 blocks, leaving only the
    // base. The next block then takes the same address.
    void* first = mem_Alloc(8, 4);
    for (int i = 0; i < 20; i++) mem_Alloc(8 + i, 4);
    EXPECT_EQ(mem_FreeFrom(first), 21);
    EXPECT_EQ(BlockCount(), 1u);
    EXPECT_EQ(mem_Alloc(8, 4), first);
}

TEST_F(Mem, FreeIdRangeAndFreeBetween) {
    // Ids 5 to 8 are set by hand. Freeing 6..7 removes both ends of the range and returns the
    // count.
    void* g5 = mem_AllocWithId(8, 4, "g", 5);
    void* g6 = mem_AllocWithId(8, 4, "g", 6);
    void* g7 = mem_AllocWithId(8, 4, "g", 7);
    void* g8 = mem_AllocWithId(8, 4, "g", 8);
    EXPECT_EQ(mem_FreeIdRange(6, 7), 2);  // both bounds included
    auto ids = Blocks();
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(ids[1].first, A(g5));
    EXPECT_EQ(ids[2].first, A(g8));
    (void)g6;
    (void)g7;
    EXPECT_EQ(mem_FreeIdRange(9, 100), 0);

    mem_HeapInit();
    void* before = mem_Alloc(8, 4);
    void* start = mem_AllocEx(0, 4, "PLAYER MEM START");
    void* m1 = mem_Alloc(8, 4);
    void* m2 = mem_Alloc(8, 4);
    void* end = mem_AllocEx(0, 4, "PLAYER MEM END");
    void* after = mem_Alloc(8, 4);
    (void)m1;
    (void)m2;
    // Both markers and the two blocks between them go: 4. The blocks before and after stay.
    EXPECT_EQ(mem_FreeBetween(start, end), 4);
    auto rest = Blocks();
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[1].first, A(before));
    EXPECT_EQ(rest[2].first, A(after));

    // The base block is never part of a range.
    EXPECT_EQ(mem_FreeIdRange(0, 0xFFFFFFFFu), 2);
    // Even the widest id range spares the base block, so the heap can still place blocks.
    EXPECT_EQ(BlockCount(), 1u);
    EXPECT_NE(mem_Alloc(8, 4), nullptr);
}

// Free callbacks -----------------------------------------------------------

std::vector<std::pair<int, void*>> g_calls;
// Each callback records which one ran and the address it was given.
void CbOne(void* d) { g_calls.push_back({1, d}); }
void CbTwo(void* d) { g_calls.push_back({2, d}); }
// Shared with CbFreesAnother: the block it frees and the block it places.
void* g_victim;
void* g_placed;
// Frees one block and places another while a group free is still running over the same heap.
void CbFreesAnother(void* d) {
    g_calls.push_back({3, d});
    mem_Free(g_victim);
    g_placed = mem_Alloc(64, 4);  // and uses the heap while the caller is still freeing
}

TEST_F(Mem, FreeCallbacksRunOnceAndNeverForAReusedAddress) {
    g_calls.clear();
    void* a = mem_AllocEx(32, 4, "mnu CON_DATA_PTR");
    // Two entries for one address run in table order, the order they were added: CbTwo first, then
    // CbOne.
    ASSERT_NE(mem_FreeCallbackAdd(a, CbTwo), nullptr);
    ASSERT_NE(mem_FreeCallbackAdd(a, CbOne), nullptr);
    ASSERT_EQ(mem_Free(a), 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], std::make_pair(2, a));  // table order
    EXPECT_EQ(g_calls[1], std::make_pair(1, a));

    g_calls.clear();
    // A new block at the freed address runs nothing when freed, so entries are used up when they
    // run.
    void* again = mem_AllocEx(32, 4, "reuse");
    ASSERT_EQ(again, a);
    mem_Free(again);
    EXPECT_TRUE(g_calls.empty());

    // Removed before the free: nothing runs.
    void* b = mem_Alloc(32, 4);
    mem_FreeCallbackAdd(b, CbOne);
    // Removing returns the count removed: 1, then 0 once none is left.
    EXPECT_EQ(mem_FreeCallbackRemove(b), 1);
    EXPECT_EQ(mem_FreeCallbackRemove(b), 0);
    mem_Free(b);
    EXPECT_TRUE(g_calls.empty());

    // A failed free runs nothing.
    int local;
    // An entry can be added for any address. A free that returns -1 runs nothing, and the entry
    // stays until removed.
    mem_FreeCallbackAdd(&local, CbOne);
    EXPECT_EQ(mem_Free(&local), -1);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(mem_FreeCallbackRemove(&local), 1);
}

TEST_F(Mem, FreeCallbacksOnGroupFreesMayUseTheHeap) {
    g_calls.clear();
    void* keep = mem_Alloc(32, 4);
    g_victim = keep;
    void* anchor = mem_AllocEx(0, 4, "anchor");
    void* a = mem_Alloc(32, 4);
    void* b = mem_Alloc(32, 4);
    mem_FreeCallbackAdd(b, CbOne);
    mem_FreeCallbackAdd(a, CbFreesAnother);
    // The group holds anchor, a and b: 3. Callbacks run in address order, a's before b's. a's
    // callback frees keep, which lies outside the group, and places a new block.
    EXPECT_EQ(mem_FreeFrom(anchor), 3);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0], std::make_pair(3, a));  // address order
    EXPECT_EQ(g_calls[1], std::make_pair(1, b));
    // Only the block placed by the callback is left.
    auto left = Blocks();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1].first, A(g_placed));
    EXPECT_EQ(module_CheckMem(stderr), 0);
}

TEST_F(Mem, FreeCallbackTableHolds2048) {
    // One key beyond the table size. Each key's address serves as a distinct pointer.
    std::vector<int> keys(MEM_FREE_CALLBACKS + 1);
    for (uint32_t i = 0; i < MEM_FREE_CALLBACKS; i++) ASSERT_NE(mem_FreeCallbackAdd(&keys[i], CbOne), nullptr);
    // With the table full, adding returns null. After entry 7 is removed, the next add returns
    // that slot of the table.
    EXPECT_EQ(mem_FreeCallbackAdd(&keys[MEM_FREE_CALLBACKS], CbOne), nullptr);
    EXPECT_EQ(mem_FreeCallbackRemove(&keys[7]), 1);
    EXPECT_EQ(mem_FreeCallbackAdd(&keys[MEM_FREE_CALLBACKS], CbOne), &mem_Process.mem_MainHeap.mem_FreeCallbackTable[7]);
}

// Realloc ------------------------------------------------------------------

TEST_F(Mem, ReallocKeepsContentsTagAndId) {
    char* a = static_cast<char*>(mem_AllocWithId(8, 4, "GOAL DATA", 0x77));
    void* blocker = mem_Alloc(8, 4);
    std::memcpy(a, "ABCDEFGH", 8);
    // blocker sits right behind a, so growing to 16 moves the block past it. The first 8 bytes,
    // the id and the tag go along, and the old pointer is no longer a block.
    char* b = static_cast<char*>(mem_Realloc(a, 16, 4));
    ASSERT_NE(b, nullptr);
    EXPECT_GT(A(b), A(blocker));
    EXPECT_EQ(std::memcmp(b, "ABCDEFGH", 8), 0);
    const MemBlock* h = reinterpret_cast<MemBlock*>(b) - 1;
    EXPECT_EQ(h->size, 16u);
    EXPECT_EQ(h->id, 0x77u);
    EXPECT_STREQ(h->tag, "GOAL DATA");
    EXPECT_EQ(mem_Free(a), -1);
    // Shrunk, it is placed first-fit again: back into the hole it left.
    char* c = static_cast<char*>(mem_Realloc(b, 4, 4));
    EXPECT_EQ(c, a);
    EXPECT_EQ(std::memcmp(c, "ABCD", 4), 0);
    EXPECT_EQ(mem_Realloc(nullptr, 16, 4), nullptr);
}

TEST_F(Mem, ReallocWhoseNewHeaderFallsInsideTheOldDataKeepsTheData) {
    // Arrange a last block whose data sits 16 bytes past a 64-byte boundary;
    // aligned to 64 it moves up by 48, so its new header lies inside the old
    // data.
    for (uint32_t pad = 0; pad < 64; pad += 16) {
        // Each try restarts the heap with a different leading pad, in 16-byte steps, until the
        // data lands 16 bytes past a 64-byte boundary.
        mem_HeapInit();
        mem_Alloc(pad, 4);
        uint8_t* o = static_cast<uint8_t*>(mem_Alloc(200, 16));
        if (A(o) % 64 != 16) continue;
        for (int i = 0; i < 200; i++) o[i] = static_cast<uint8_t>(i);
        uint8_t* n = static_cast<uint8_t*>(mem_Realloc(o, 200, 64));
        // Realigned to 64, the data moves up 48 to the next boundary. Its new header then lies
        // inside the first 48 bytes of the old data, yet all 200 bytes must survive.
        ASSERT_EQ(A(n), A(o) + 48);
        for (int i = 0; i < 200; i++) ASSERT_EQ(n[i], static_cast<uint8_t>(i)) << i;
        EXPECT_EQ(module_CheckMem(stderr), 0);
        return;
    }
    FAIL() << "no layout found";
}

TEST_F(Mem, FailedReallocKeepsTheOldBlock) {
    g_calls.clear();
    char* a = static_cast<char*>(mem_AllocEx(64, 4, "SQUADRON BUFFER"));
    std::memset(a, 0x5A, 64);
    mem_FreeCallbackAdd(a, CbOne);
    auto before = Blocks();
    uint32_t id = mem_Process.mem_MainHeap.nextId;
    // A request for the whole heap cannot fit. It changes nothing: not the list, nextId, the
    // contents, the tag, or the callback.
    EXPECT_EQ(mem_Realloc(a, mem_Process.mem_MainHeap.size, 4), nullptr);
    EXPECT_EQ(Blocks(), before);
    EXPECT_EQ(mem_Process.mem_MainHeap.nextId, id);
    EXPECT_TRUE(g_calls.empty());
    for (int i = 0; i < 64; i++) ASSERT_EQ(static_cast<uint8_t>(a[i]), 0x5A);
    EXPECT_STREQ((reinterpret_cast<MemBlock*>(a) - 1)->tag, "SQUADRON BUFFER");
    // Still an ordinary block; a later successful resize runs its callback.
    void* b = mem_Realloc(a, 128, 4);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].second, static_cast<void*>(a));
    EXPECT_EQ(mem_Free(b), 0);
}

// Alternate heaps ----------------------------------------------------------

bool InHeap(const MemHeap& h, const void* p) {
    // Half-open range: base itself counts as inside and base + size does not.
    return A(p) >= A(h.base) && A(p) < A(h.base) + h.size;
}

TEST_F(Mem, AlternateHeapFormsUseTheirHeapAndReturnToMain) {
    // The alternate forms place blocks in heap 1 or heap 2 and leave the current heap on main
    // afterwards.
    void* p1 = mem_AllocInHeap1(100, "config file buffer");
    void* p1u = mem_AllocInHeap1Untagged(10);
    void* p2 = mem_AllocInHeap2(100);
    EXPECT_EQ(mem_Process.mem_CurrentHeap, &mem_Process.mem_MainHeap);
    EXPECT_TRUE(InHeap(mem_Process.mem_AltHeap1, p1));
    EXPECT_TRUE(InHeap(mem_Process.mem_AltHeap1, p1u));
    EXPECT_TRUE(InHeap(mem_Process.mem_AltHeap2, p2));
    EXPECT_STREQ((static_cast<MemBlock*>(p1) - 1)->tag, "config file buffer");
    EXPECT_EQ((static_cast<MemBlock*>(p1u) - 1)->tag, nullptr);
    // A block can be freed only through the heap it came from; the other heaps return -1.
    EXPECT_EQ(mem_Free(p1), -1);          // not the main heap's
    EXPECT_EQ(mem_FreeInHeap2(p1), -1);   // nor heap 2's
    EXPECT_EQ(mem_FreeInHeap1(p1), 0);
    EXPECT_EQ(mem_FreeInHeap2(p2), 0);
    EXPECT_EQ(mem_Process.mem_CurrentHeap, &mem_Process.mem_MainHeap);

    // A heap never made gives null.
    std::free(mem_Process.mem_AltHeap1.base);
    std::free(mem_Process.mem_AltHeap1.mem_FreeCallbackTable);
    mem_Process.mem_AltHeap1 = MemHeap{};
    EXPECT_EQ(mem_AllocInHeap1(8, "x"), nullptr);
    EXPECT_EQ(mem_FreeInHeap1(p1u), -1);
    EXPECT_EQ(mem_Process.mem_CurrentHeap, &mem_Process.mem_MainHeap);
}

TEST_F(Mem, Heap2ResetDropsEverythingAndForgetsItsCallbacks) {
    g_calls.clear();
    void* first = mem_AllocInHeap2(50);
    for (int i = 0; i < 10; i++) ASSERT_NE(mem_AllocInHeap2(200), nullptr);
    // Heap 2 is made current only while adding the callback, so the entry goes into heap 2's
    // table.
    mem_Process.mem_CurrentHeap = &mem_Process.mem_AltHeap2;
    mem_FreeCallbackAdd(first, CbOne);
    mem_Process.mem_CurrentHeap = &mem_Process.mem_MainHeap;
    void* mainBlock = mem_Alloc(8, 4);

    // The reset drops every heap 2 block without running callbacks. Only the base is left and the
    // current heap stays on main.
    mem_Heap2Reset();
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(mem_Process.mem_AltHeap2.first->next, nullptr);
    EXPECT_EQ(mem_Process.mem_CurrentHeap, &mem_Process.mem_MainHeap);
    // The first block comes back at its old address. Freeing it runs nothing, because the reset
    // discarded the old entry.
    void* again = mem_AllocInHeap2(50);
    EXPECT_EQ(again, first);
    EXPECT_EQ(mem_FreeInHeap2(again), 0);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(mem_Free(mainBlock), 0);  // the main heap is untouched
}

// Report -------------------------------------------------------------------

TEST_F(Mem, ReportListsBlocksAndTotals) {
    void* a = mem_AllocEx(0x20, 4, "_PAK_ENTRY");
    void* b = mem_Alloc(0x10, 4);
    (void)a;
    (void)b;
    std::string r = Report();
    EXPECT_NE(r.find("\"MemMgr Base\"\n"), std::string::npos);
    // Sizes print in hex, 0x20 as "20". The totals count the base plus two blocks, and 0x20 + 0x10
    // = 48 bytes.
    EXPECT_NE(r.find("size =      20, "), std::string::npos);
    EXPECT_NE(r.find("id = 1000001, \"_PAK_ENTRY\"\n"), std::string::npos);
    EXPECT_NE(r.find("id = 1000002\n"), std::string::npos);  // untagged
    EXPECT_NE(r.find("\nMax Pointers used = 3. Total Memory used = 48 bytes (0.00 megs)\n"), std::string::npos);
    // Waste: the gaps between each block's data end and the next header.
    int64_t waste = 0;
    // Recomputes the waste the same way as the report: from each block's data end to the next
    // header.
    for (const MemBlock* x = mem_Process.mem_MainHeap.first; x->next; x = x->next)
        waste += static_cast<int64_t>(A(x->next) - (A(x) + HDR + x->size));
    char line[80];
    std::snprintf(line, sizeof line, "Bytes Wasted = %d bytes (%.2fk)\n", static_cast<int>(waste), waste / 1024.0);
    EXPECT_NE(r.find(line), std::string::npos);
}

TEST_F(Mem, ReportStopsAtACorruptLinkAndFlagsOverlap) {
    void* a = mem_AllocEx(32, 4, "a");
    void* b = mem_AllocEx(32, 4, "b");
    MemBlock* ha = static_cast<MemBlock*>(a) - 1;
    MemBlock* saved = ha->next;
    // The bad links are: a tiny address, one 8 bytes before the heap end, the block pointing to
    // itself, and an address one byte past the real next header. Each must print the corrupt
    // marker and zero totals, and omit the tag.
    for (uintptr_t bad : {uintptr_t(8), A(mem_Process.mem_MainHeap.base) + mem_Process.mem_MainHeap.size - 8, A(ha), A(saved) + 1}) {
        ha->next = reinterpret_cast<MemBlock*>(bad);
        std::string r = Report();
        EXPECT_NE(r.find(" **** Corrupt PTR"), std::string::npos) << std::hex << bad;
        EXPECT_NE(r.find("Max Pointers used = 0. Total Memory used = 0 bytes"), std::string::npos);
        EXPECT_EQ(r.find("\"a\""), std::string::npos);  // the bad block prints without its tag
    }
    // Restores the real link before the overlap case.
    ha->next = saved;

    // An overlapping neighbour is reported and the walk goes on.
    ha->size = 48;  // now ends past b's header
    testing::internal::CaptureStderr();
    std::string r = Report();
    std::string err = testing::internal::GetCapturedStderr();
    // Restores the true size before the checks.
    ha->size = 32;
    EXPECT_NE(err.find("Memory Overlap"), std::string::npos);
    EXPECT_NE(r.find("\"b\""), std::string::npos);
    (void)b;
}

TEST_F(Mem, DumpStatsToFile) {
    mem_AllocEx(16, 4, "LOADED FILE");
    char path[] = "/tmp/memstatsXXXXXX";
    // mkstemp gives a unique file; the dump overwrites it and its text must equal the in-memory
    // report.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_EQ(mem_DumpStatsToFile(path), 0);
    FILE* f = std::fopen(path, "r");
    ASSERT_NE(f, nullptr);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);
    std::remove(path);
    EXPECT_EQ(text, Report());

    testing::internal::CaptureStderr();
    // An unwritable path returns -1, and a message on stderr names the function.
    EXPECT_EQ(mem_DumpStatsToFile("/nonexistent-dir/MEMSTATS.TXT"), -1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("mem_DumpStatsToFile"), std::string::npos);
    EXPECT_NE(err.find("Could not open file for writing"), std::string::npos);
}

// Named global blocks ------------------------------------------------------

std::vector<std::vector<uint8_t>> g_released;
// Keeps a copy of each released block's bytes, taken when mem_GlobalFreeNamed hands them over.
void Watch(const void* data, uint32_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    g_released.emplace_back(p, p + size);
}

class MemGlobal : public ::testing::Test {
protected:
    void SetUp() override {
        g_released.clear();
        mem_GlobalReleaseWatchSet(Watch);
    }
    void TearDown() override {
        // Clears the watch first so cleanup is not recorded. The name sits right behind the data,
        // so name minus size recovers the data pointer to free.
        mem_GlobalReleaseWatchSet(nullptr);
        while (mem_GlobalStateGet()->first) {
            const MemGlobalHeader* g = mem_GlobalStateGet()->first;
            mem_GlobalFreeNamed(reinterpret_cast<uint8_t*>(g->name) - g->size);
        }
    }
};

TEST_F(MemGlobal, AllocListsZeroFilledNamedBlocks) {
    const MemGlobalState* s = mem_GlobalStateGet();
    uint32_t serial = s->serial;
    // Sizes of zero or below give null.
    EXPECT_EQ(mem_GlobalAllocNamed("x", 0), nullptr);
    EXPECT_EQ(mem_GlobalAllocNamed("x", -5), nullptr);
    uint8_t* a = static_cast<uint8_t*>(mem_GlobalAllocNamed("_DYMOD", 100));
    // A null name is stored as an empty string. The data is 16-aligned and zero-filled.
    uint8_t* b = static_cast<uint8_t*>(mem_GlobalAllocNamed(nullptr, 7));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(A(a) % 16, 0u);
    for (int i = 0; i < 100; i++) ASSERT_EQ(a[i], 0);
    const MemGlobalHeader* ha = mem_GlobalHeaderOf(a);
    const MemGlobalHeader* hb = mem_GlobalHeaderOf(b);
    ASSERT_TRUE(ha && hb);
    EXPECT_STREQ(ha->name, "_DYMOD");
    EXPECT_EQ(A(ha->name), A(a) + 100);  // the name lies behind the data
    EXPECT_STREQ(hb->name, "");
    // Serials rise by one per block. count is 2 and total is 100 + 7 = 107. The list is doubly
    // linked in allocation order.
    EXPECT_EQ(ha->serial, serial);
    EXPECT_EQ(hb->serial, serial + 1);
    EXPECT_EQ(ha->ownerKey, 0u);
    EXPECT_EQ(s->count, 2u);
    EXPECT_EQ(s->total, 107u);
    EXPECT_EQ(s->first, ha);
    EXPECT_EQ(s->last, hb);
    EXPECT_EQ(ha->next, hb);
    EXPECT_EQ(hb->prev, ha);
}

TEST_F(MemGlobal, FreeFillsWithDDAndRelinks) {
    void* a = mem_GlobalAllocNamed("a", 16);
    void* b = mem_GlobalAllocNamed("b", 33);
    void* c = mem_GlobalAllocNamed("c", 16);
    std::memset(b, 0x11, 33);
    // The data is filled with 0xDD before the watch sees it. The total drops by 33, to 16 + 16 =
    // 32, and a and c are linked to each other.
    ASSERT_EQ(mem_GlobalFreeNamed(b), 0);
    ASSERT_EQ(g_released.size(), 1u);
    EXPECT_EQ(g_released[0], std::vector<uint8_t>(33, 0xDD));
    const MemGlobalState* s = mem_GlobalStateGet();
    EXPECT_EQ(s->count, 2u);
    EXPECT_EQ(s->total, 32u);
    EXPECT_EQ(mem_GlobalHeaderOf(a)->next, mem_GlobalHeaderOf(c));
    EXPECT_EQ(mem_GlobalHeaderOf(c)->prev, mem_GlobalHeaderOf(a));
    // Not (or no longer) a named block: nothing happens.
    int local;
    // A block already freed and a stack address both return -1. Null returns 0 and changes
    // nothing. Setting an owner on a non-block returns null.
    EXPECT_EQ(mem_GlobalFreeNamed(b), -1);
    EXPECT_EQ(mem_GlobalFreeNamed(&local), -1);
    EXPECT_EQ(mem_GlobalFreeNamed(nullptr), 0);
    EXPECT_EQ(mem_GlobalOwnerSet(&local, 3), nullptr);
    EXPECT_EQ(s->count, 2u);
    mem_GlobalFreeNamed(c);
    mem_GlobalFreeNamed(a);
    // Once all blocks are freed the list ends are null and total is 0.
    EXPECT_EQ(s->first, nullptr);
    EXPECT_EQ(s->last, nullptr);
    EXPECT_EQ(s->total, 0u);
}

TEST_F(MemGlobal, FreeByOwnerTakesOnlyThatOwner) {
    uint32_t k1 = mem_GlobalOwnerKeyNew();
    uint32_t k2 = mem_GlobalOwnerKeyNew();
    // Owner keys are handed out one after another.
    EXPECT_EQ(k2, k1 + 1);
    // OwnerSet returns the block pointer, so it wraps the allocation directly.
    void* a = mem_GlobalOwnerSet(mem_GlobalAllocNamed("a", 8), k1);
    void* b = mem_GlobalOwnerSet(mem_GlobalAllocNamed("b", 8), k2);
    void* c = mem_GlobalOwnerSet(mem_GlobalAllocNamed("c", 8), k1);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(mem_GlobalHeaderOf(a)->ownerKey, k1);
    // Only k1's two blocks go, b becomes the head, and a second call finds nothing.
    EXPECT_EQ(mem_GlobalFreeByOwner(k1), 2);
    EXPECT_EQ(mem_GlobalStateGet()->count, 1u);
    EXPECT_EQ(mem_GlobalStateGet()->first, mem_GlobalHeaderOf(b));
    EXPECT_EQ(mem_GlobalFreeByOwner(k1), 0);
}

// Byte routines ------------------------------------------------------------

TEST(MemBytes, Compare) {
    // Length 0 or negative compares equal, and bytes compare unsigned (0x80 above 0x01). A null on
    // the left gives 1, on the right -1, and two nulls give 1 even at length 0.
    const uint8_t x[] = {1, 2, 3, 0x80};
    const uint8_t y[] = {1, 2, 4, 0x01};
    struct Case {
        const void* a;
        const void* b;
        int32_t len;
        int32_t want;
    } cases[] = {
        {x, y, 0, 0},       {x, y, 2, 0},  {x, y, 3, -1},  {y, x, 3, 1},  {x, x, 4, 0},
        {x + 3, y + 3, 1, 1},  // unsigned bytes: 0x80 > 0x01
        {nullptr, y, 4, 1}, {x, nullptr, 4, -1}, {nullptr, nullptr, 0, 1}, {x, y, -1, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(mem_Compare(c.a, c.b, c.len), c.want) << c.len;
}

TEST(MemBytes, ZeroFillCopy) {
    uint8_t buf[37];
    // Every call below has a zero or negative length or a null pointer and must write nothing.
    // Zeroing a null pointer still returns 0.
    std::memset(buf, 7, sizeof buf);
    mem_Fill(buf + 1, 0xAB, 0);
    mem_Fill(buf + 1, 0xAB, -3);
    mem_Zero(buf + 1, -1);
    mem_Copy(buf + 1, nullptr, 5);
    mem_Copy(nullptr, buf, 5);
    mem_Fill(nullptr, 1, 5);
    EXPECT_EQ(mem_Zero(nullptr, 5), 0);
    for (uint8_t v : buf) ASSERT_EQ(v, 7);

    // Filling 35 bytes from buf+1 covers indexes 1 to 35, leaving 0 and 36. Zeroing 33 from buf+3
    // covers 3 to 35.
    mem_Fill(buf + 1, 0xAB, 35);
    EXPECT_EQ(buf[0], 7);
    EXPECT_EQ(buf[1], 0xAB);
    EXPECT_EQ(buf[35], 0xAB);
    EXPECT_EQ(buf[36], 7);
    EXPECT_EQ(mem_Zero(buf + 3, 33), 0);
    EXPECT_EQ(buf[2], 0xAB);
    EXPECT_EQ(buf[3], 0);
    EXPECT_EQ(buf[35], 0);
    EXPECT_EQ(buf[36], 7);

    // Copies in either direction over an overlap.
    char s[] = "abcdefghij";
    // Copying 5 bytes to s+2 from s over an overlap gives "ababcdehij", as a forward-overlap move
    // should. CopyBytes copies the other way, "defg" to the front, and a length of 0 copies
    // nothing.
    mem_Copy(s + 2, s, 5);
    EXPECT_STREQ(s, "ababcdehij");
    char t[] = "abcdefghij";
    mem_CopyBytes(t, t + 3, 4);
    EXPECT_STREQ(t, "defgefghij");
    mem_CopyBytes(t, "zz", 0);
    EXPECT_EQ(t[0], 'd');
}

}  // namespace
