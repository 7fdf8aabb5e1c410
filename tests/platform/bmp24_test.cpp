// The platform's 24-bit BMP encoder refuses what it cannot encode (that it
// writes the image writer's bytes is tested with the writer, a room above).
#include <gtest/gtest.h>

#include <vector>

#include "platform/bmp24.h"

namespace {

TEST(Bmp24, RefusesBadSizesAndShortBuffers) {
    uint8_t rgb[12] = {};
    uint8_t out[128];
    EXPECT_EQ(plat_BmpEncode24(nullptr, 0, 0, 1, rgb), -1);
    EXPECT_EQ(plat_BmpEncode24(nullptr, 0, 1, -1, rgb), -1);
    EXPECT_EQ(plat_BmpEncode24(nullptr, 0, 100000, 100000, rgb), -1);  // past 2 GB
    EXPECT_EQ(plat_BmpEncode24(out, 54 + 7, 2, 2, rgb), -1);           // needs 54 + 2 x 8
    EXPECT_EQ(plat_BmpEncode24(out, sizeof out, 2, 2, nullptr), -1);
    EXPECT_EQ(plat_BmpEncode24(out, sizeof out, 2, 2, rgb), 54 + 16);
}

}  // namespace
