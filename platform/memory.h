// Zeroed blocks of memory, large ones taken straight from the system.
//
// A block of kLargeBlock bytes or more is aligned to 2 MB and asks the
// system for large pages, so that the first write to each 2 MB of it costs
// one page fault rather than 512; a smaller one comes from the standard
// allocator. Meant for big blocks that are written whole or from their start
// on (the heaps, the display's frames and surfaces, pictures, whole files).
#pragma once
#include <cstddef>

constexpr size_t kLargeBlock = size_t{256} << 10;

// `bytes` zero bytes; null when they cannot be had (or bytes is 0). Without
// `largePages` (for a big block of which little may ever be used) the block
// is kept on small pages.
void* plat_ZeroAlloc(size_t bytes, bool largePages = true);
// Gives back a block of plat_ZeroAlloc; `bytes` and `largePages` as it was
// made with. Null is ignored.
void plat_ZeroFree(void* block, size_t bytes, bool largePages = true);
