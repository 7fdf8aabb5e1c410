// Zeroed blocks: every byte of a block, small or large, is there and zero,
// a large one starts on a 2 MB boundary, and what cannot be had is null.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define KRX_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRX_TEST_ASAN 1
#endif
#endif
#ifdef KRX_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

TEST(ZeroAlloc, WholeBlocksOfZeroesSmallAndLarge) {
    const struct {
        size_t bytes;
        bool largePages;
    } cases[] = {
        {1, true},
        {kLargeBlock - 1, true},
        {kLargeBlock, true},
        {640 * 480 * 4, true},           // not a multiple of 2 MB
        {(size_t{2} << 20) + 1, true},   // one byte into a second large page
        {size_t{4} << 20, true},
        {size_t{3} << 20, false},
    };
    for (const auto& c : cases) {
        auto* p = static_cast<uint8_t*>(plat_ZeroAlloc(c.bytes, c.largePages));
        ASSERT_NE(p, nullptr) << c.bytes;
        if (c.bytes >= kLargeBlock && c.largePages) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (size_t{2} << 20), 0u) << c.bytes;
        }
        size_t nonZero = 0;
        for (size_t i = 0; i < c.bytes; i += 4096) nonZero += p[i] != 0;
        nonZero += p[c.bytes - 1] != 0;
        EXPECT_EQ(nonZero, 0u) << c.bytes;
        // Every byte may be written, up to the last.
        memset(p, 0xA5, c.bytes);
        EXPECT_EQ(p[c.bytes - 1], 0xA5);
#ifdef KRX_TEST_ASAN
        // The sanitizer still catches a write past the end (a block that
        // ends on a large page's end has nothing mapped behind it).
        if (c.bytes % (size_t{2} << 20) != 0) EXPECT_TRUE(__asan_address_is_poisoned(p + c.bytes)) << c.bytes;
#endif
        plat_ZeroFree(p, c.bytes, c.largePages);
    }
    // A block made again after one was given back is zero again.
    auto* again = static_cast<uint8_t*>(plat_ZeroAlloc(size_t{4} << 20));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again[0], 0);
    EXPECT_EQ(again[(size_t{4} << 20) - 1], 0);
    plat_ZeroFree(again, size_t{4} << 20);
}

TEST(ZeroAlloc, NothingForZeroOrImpossibleSizes) {
    EXPECT_EQ(plat_ZeroAlloc(0), nullptr);
    EXPECT_EQ(plat_ZeroAlloc(SIZE_MAX), nullptr);
    EXPECT_EQ(plat_ZeroAlloc(SIZE_MAX - (size_t{1} << 20)), nullptr);
    plat_ZeroFree(nullptr, 100);  // ignored
}

}  // namespace
