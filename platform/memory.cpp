#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define KRX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRX_ASAN 1
#endif
#endif
#ifdef KRX_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

constexpr size_t kLargePage = size_t{2} << 20;

size_t RoundUp(size_t n) { return (n + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

void* plat_ZeroAlloc(size_t bytes, bool largePages) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kLargePage) return nullptr;
    if (bytes < kLargeBlock || !largePages) return calloc(bytes, 1);
    const size_t size = RoundUp(bytes);
    // Mapped one large page over, so that an aligned start can be cut out.
    void* m = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return nullptr;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(m);
    const uintptr_t start = (raw + kLargePage - 1) & ~(uintptr_t)(kLargePage - 1);
    if (start > raw) munmap(m, start - raw);
    const uintptr_t end = raw + size + kLargePage;
    if (end > start + size) munmap(reinterpret_cast<void*>(start + size), end - (start + size));
    void* block = reinterpret_cast<void*>(start);
#ifdef KRX_ASAN
    // The address sanitizer knows nothing of a mapped block: the room past
    // what was asked for is marked, so that a write over the block's end is
    // still caught.
    ASAN_POISON_MEMORY_REGION(static_cast<char*>(block) + bytes, size - bytes);
#endif
#ifdef MADV_HUGEPAGE
    // Only advice: where large pages are off or none is free, the block
    // works with small ones.
    madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void plat_ZeroFree(void* block, size_t bytes, bool largePages) {
    if (!block || bytes == 0) return;
    if (bytes < kLargeBlock || !largePages)
        free(block);
    else {
#ifdef KRX_ASAN
        ASAN_UNPOISON_MEMORY_REGION(block, RoundUp(bytes));
#endif
        munmap(block, RoundUp(bytes));
    }
}
