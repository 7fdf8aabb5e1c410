// The headless display's last frame: what was presented, whatever the
// program does with its buffer and palette afterwards.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/display.h"

namespace {

// 3 x 2 pixels in rows of 8 bytes more than the pixels need.
constexpr int32_t kW = 3, kH = 2;

// Presented as kept, the buffer is read in place until the program says it
// changes.
TEST(HeadlessDisplay, TheLastFrameIsTheOnePresentedThoughItsBufferAndPaletteChangeAfter) {
    PlatPixelFormat format{};
    const uint8_t palette[6] = {0xFF, 0, 0, 0, 0xFF, 0};  // 1 red, 2 green
    for (int32_t n = 0; n < 4; n++) {
        const int32_t bits = n & 1 ? 16 : 8;
        const bool kept = n >= 2;
        SCOPED_TRACE(testing::Message() << bits << (kept ? " kept" : ""));
        auto present = [&](const uint8_t* pixels, int32_t pitch) {
            return kept ? plat_DisplayPresentKept(pixels, kW, kH, pitch, &format)
                        : plat_DisplayPresent(pixels, kW, kH, pitch, &format);
        };
        ASSERT_EQ(plat_DisplaySetMode(0, kW, kH, bits, 0, &format), 0);
        plat_DisplaySetPalette(1, 2, palette);
        const int32_t bytes = bits / 8, pitch = kW * bytes + 8;
        std::vector<uint8_t> buffer((size_t)pitch * kH, 0);
        // Red everywhere, the pitch's padding black (0) or a colour.
        const uint16_t red = bits == 8 ? 1 : 0xF800, green = bits == 8 ? 2 : 0x07E0;
        auto fill = [&](uint16_t colour) {
            for (int32_t y = 0; y < kH; y++)
                for (int32_t x = 0; x < kW; x++) memcpy(&buffer[(size_t)y * pitch + (size_t)x * bytes], &colour, bytes);
        };
        fill(green);
        ASSERT_EQ(present(buffer.data(), pitch), 0);
        fill(red);
        ASSERT_EQ(present(buffer.data(), pitch), 0);
        // The program draws its next frame and changes the palette.
        if (kept) plat_DisplayKeptChanging();
        fill(green);
        const uint8_t blue[3] = {0, 0, 0xFF};
        plat_DisplaySetPalette(1, 1, blue);
        int32_t w = 0, h = 0;
        const uint32_t* frame = plat_DisplayLastFrame(&w, &h);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
        for (int32_t i = 0; i < kW * kH; i++) EXPECT_EQ(frame[i], 0xFF0000u) << i;
        // A second look sees the same.
        EXPECT_EQ(plat_DisplayLastFrame(nullptr, nullptr)[kW * kH - 1], 0xFF0000u);
    }
}

}  // namespace
