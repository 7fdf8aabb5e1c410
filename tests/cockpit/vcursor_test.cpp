// The virtual cursor: loading its three images, tracking the mouse, image
// selection, the transparent blit and the status page.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cockpit/vcursor.h"
#include "cockpit/vcursor_fixture.h"
#include "debug/dbgopt.h"
#include "debug/debug_state.h"
#include "display/dsurf.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "display/vid.h"
#include "fixtures/cockpitcalls.h"
#include "fixtures/heaps.h"
#include "fixtures/workdir.h"
#include "input/input_state.h"
#include "platform/harness.h"
#include "platform/window.h"
#include "input/mouse.h"
#include "fixtures/scoped.h"

namespace {

// Writes a 16 × 12 cursor set, plus a WIDE.PCX 20 pixels wide, into a working directory. It also
// sets a 320 × 240 8-bit screen with mouse scale 1, which the clamps are worked against.
class Vcursor : public ::testing::Test {
protected:
    TestWorkDir work;
    const ScopedValue<_DRAW_SURFACE> keepScreen{otw_Process.otw_State.screen};
    void SetUp() override {
        test_CursorFilesEnter(work, "krx_vcursor", 16, 12, 9, 0, 3);
        // This width of 20 differs from the set's 16, and that is what makes a load with it fail.
        test_WriteFlatPcx("WIDE.PCX", 20, 12, 3);
        otw_Process.otw_State.screen.width = 320;
        otw_Process.otw_State.screen.height = 240;
        otw_Process.otw_State.screen.bytesPerPixel = 1;
        otw_Process.otw_MouseScaleX = otw_Process.otw_MouseScaleY = 1.0f;
        test_CockpitCallsSet();
    }
    void TearDown() override {
        test_CockpitCallsClear();
        vcursor_Free();
        // The option bit and the mouse are globals, cleared so the next test starts from none.
        debug_Process.dbgopt.dbg_OptionBits = 0;
        input_Process.mouse.app_MouseState.x = input_Process.mouse.app_MouseState.y = 0;
    }
    static int32_t Load(const char* a, const char* b, const char* c) {
        const char* names[3] = {a, b, c};
        return vcursor_Load(names);
    }
    static void Mouse(int32_t x, int32_t y) {
        input_Process.mouse.app_MouseState.x = x;
        input_Process.mouse.app_MouseState.y = y;
    }
};

TEST_F(Vcursor, LoadsThreeImagesOrLeavesNoCursor) {
    ASSERT_EQ(Load("A.PCX", "B.PCX", "C.PCX"), 0);
    ASSERT_NE(input_ClientLevel.vcursor.vcursor_Data, nullptr);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Enabled, 1);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Item, -1);
    EXPECT_EQ(input_Process.vcursor.vcursor_Width, 16);
    EXPECT_EQ(input_Process.vcursor.vcursor_Height, 12);
    // Bytes per image is width × height, 16 × 12 = 192, so byte 191 of C is its last.
    EXPECT_EQ(input_Process.vcursor.vcursor_Bytes, 16 * 12);
    EXPECT_STREQ(input_ClientLevel.vcursor.vcursor_Data->names[2], "C.PCX");
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Data->images[0][0], 9);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Data->images[2][191], 3);
    // Nothing has been saved from under the cursor yet.
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Data->save[0], 0);
    // Every failure frees the cursor already loaded and returns -1.
    const char* bad[][3] = {{"A.PCX", "WIDE.PCX", "C.PCX"}, {"A.PCX", "B.PCX", "MISSING.PCX"},
                            {nullptr, "B.PCX", "C.PCX"}};
    for (const auto& names : bad) {
        // A good cursor is loaded before each bad list, so the failure has to free it.
        ASSERT_EQ(Load("A.PCX", "B.PCX", "C.PCX"), 0);
        EXPECT_EQ(Load(names[0], names[1], names[2]), -1) << (names[1] ? names[1] : "null");
        // With a null first name, only the −1 return is checked.
        if (names[0]) {
            EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Data, nullptr);
            EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Enabled, 0);
        }
    }
    // Freeing also resets the item to −1.
    vcursor_Free();
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Data, nullptr);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Item, -1);
}

TEST_F(Vcursor, TrackingClampsToTheScreenAndCountsStillFrames) {
    ASSERT_EQ(Load("A.PCX", "B.PCX", "C.PCX"), 0);
    // The cursor stays at least 1 pixel in from the top and left, and its far edge stays 2 pixels
    // in from the right and bottom. So x is at most 320 − 16 − 2 = 302 and y at most 240 − 12 − 2
    // = 226. (302, 225) lies inside and passes unchanged.
    const struct {
        int32_t mx, my, x, y;
    } cases[] = {{0, 0, 1, 1}, {-5, 50, 1, 50}, {400, 10, 320 - 16 - 2, 10}, {303, 300, 320 - 16 - 2, 240 - 12 - 2},
                 {302, 225, 302, 225}};
    for (const auto& c : cases) {
        Mouse(c.mx, c.my);
        vcursor_Track();
        EXPECT_EQ(input_ClientLevel.vcursor.vcursor_X, c.x) << c.mx;
        EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Y, c.y) << c.my;
    }
    // A move counts 2; standing still where it was drawn counts up to 150,
    // then 0 until the next move.
    Mouse(100, 100);
    EXPECT_EQ(vcursor_Track(), 2);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Moved, 1);
    // Setting the rendered position to the cursor's own makes the cursor stand where it was drawn.
    input_ClientLevel.vcursor.vcursor_RenderedX = input_ClientLevel.vcursor.vcursor_RenderedY = 100;
    for (int32_t n = 3; n <= 150; n++) ASSERT_EQ(vcursor_Track(), n);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Moved, 0);
    EXPECT_EQ(vcursor_Track(), 0);
    EXPECT_EQ(vcursor_Track(), 0);
    // A one-pixel move starts the count again at 2.
    Mouse(101, 100);
    EXPECT_EQ(vcursor_Track(), 2);
}

TEST_F(Vcursor, ImageSetClampsAndNeedsCursorData) {
    // Without loaded data the call returns 0 and leaves image 0.
    EXPECT_EQ(vcursor_ImageSet(2), 0);
    EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Image, 0);
    ASSERT_EQ(Load("A.PCX", "B.PCX", "C.PCX"), 0);
    // An index above 2 clamps to 2, and one below 0 clamps to 0.
    const int32_t cases[][2] = {{5, 2}, {-1, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases) {
        vcursor_ImageSet(c[0]);
        EXPECT_EQ(input_ClientLevel.vcursor.vcursor_Image, c[1]) << c[0];
    }
}

// In a window the system cursor follows the image: "CURSOR1".."CURSOR3"
// are the three images, colour 0 see-through; freed with the cursor.
TEST_F(Vcursor, WindowedSystemCursorsAreTheImages) {
    // A window at 16 bits per pixel, where each image becomes the system cursor's picture.
    const ScopedValue keepWindowed(vid_Process.vid_State.windowed, 1);
    otw_Process.otw_State.screen.bytesPerPixel = 2;
    ASSERT_EQ(Load("A.PCX", "B.PCX", "C.PCX"), 0);
    for (int32_t image : {2, 0, 1}) {
        vcursor_ImageSet(image);
        int32_t w = 0, h = 0;
        const uint32_t* px = plat_HarnessCursorPicture(&w, &h);
        ASSERT_NE(px, nullptr) << image;
        EXPECT_EQ(w, 16);
        EXPECT_EQ(h, 12);
        // B is all colour 0; A and C are solid.
        EXPECT_EQ(px[0] >> 24, image == 1 ? 0u : 0xFFu) << image;
        // Pixel 191 is the last of the 16 × 12. The images are flat, so it matches the first.
        EXPECT_EQ(px[191], px[0]);
    }
    vcursor_Free();
    // Freeing the cursor removes the pictures too.
    EXPECT_EQ(plat_HarnessCursorPicture(nullptr, nullptr), nullptr);
    // A name with no picture shows a system shape.
    plat_CursorSetOwn("CURSOR1");
    EXPECT_EQ(plat_HarnessCursorPicture(nullptr, nullptr), nullptr);
}

TEST_F(Vcursor, BlitSkipsColourZeroAndEightBitSurfaces) {
    otw_Process.otw_State.screen.bytesPerPixel = 4;
    ASSERT_EQ(Load("A.PCX", "B.PCX", "C.PCX"), 0);
    // Every pixel starts at 0x11111111, so any pixel the blit writes shows up.
    std::vector<uint32_t> pixels(64 * 64, 0x11111111u);
    _DRAW_SURFACE s{};
    draw_InitSurfaceDesc(&s, pixels.data(), 64, 64, 4);
    const uint8_t* before = dsurf_Process.draw_Context.blitSource;
    vcursor_Blit(10, 20, input_ClientLevel.vcursor.vcursor_Data->images[0], &s);
    // Row 20, column 10 is the cursor's top-left pixel. Row 19 above it lies outside the cursor.
    EXPECT_NE(pixels[20 * 64 + 10], 0x11111111u);
    EXPECT_EQ(pixels[19 * 64 + 10], 0x11111111u);
    EXPECT_EQ(dsurf_Process.draw_Context.blitSource, before) << "the draw context is kept";
    std::fill(pixels.begin(), pixels.end(), 0x11111111u);
    // Every pixel of B is colour 0, so the blit writes nothing.
    vcursor_Blit(10, 20, input_ClientLevel.vcursor.vcursor_Data->images[1], &s);  // all colour 0
    EXPECT_EQ(pixels[20 * 64 + 10], 0x11111111u);
    std::vector<uint8_t> bytes(64 * 64, 0x22);
    // The same image on an 8-bit surface is not drawn either.
    draw_InitSurfaceDesc(&s, bytes.data(), 64, 64, 1);
    vcursor_Blit(10, 20, input_ClientLevel.vcursor.vcursor_Data->images[0], &s);
    EXPECT_EQ(bytes[20 * 64 + 10], 0x22);
}

TEST_F(Vcursor, StatusPageOnlyWithItsOptionBit) {
    ASSERT_EQ(Load("A.PCX", "B.PCX", "C.PCX"), 0);
    // A memory buffer in place of the monochrome monitor.
    std::vector<uint8_t> screen(DBG_MONO_BYTES, 0);
    dbg_MonoAttach(screen.data());
    dbg_MonoClear();
    // Without DBG_OPT_VCURSOR_STATUS the draw leaves the cleared page, so cell 0 stays a space
    // rather than the first letter of ENABLED.
    vcursor_StatusDraw();
    EXPECT_EQ(screen[0], ' ');
    debug_Process.dbgopt.dbg_OptionBits = DBG_OPT_VCURSOR_STATUS;
    input_ClientLevel.vcursor.vcursor_Item = 12;  // the label picked last
    vcursor_StatusDraw();
    input_ClientLevel.vcursor.vcursor_Item = -1;
    char row[DBG_MONO_COLUMNS + 1] = {};
    // Rows 0, 2, 10 and 14 carry the enabled flag, the size with its 16 × 12 = 192 bytes, the item
    // set above, and the counter.
    const struct {
        int32_t row;
        const char* text;
    } want[] = {{0, "ENABLED : 1 "}, {2, "SIZE    : 16 x 12, 192 bytes "}, {10, "ID      : 12 "}, {14, "COUNTER : 0 "}};
    for (const auto& w : want) {
        // Each cell is two bytes with the character first, so column i of row r is byte (r ×
        // DBG_MONO_COLUMNS + i) × 2.
        for (int32_t i = 0; i < DBG_MONO_COLUMNS; i++) row[i] = (char)screen[(w.row * DBG_MONO_COLUMNS + i) * 2];
        EXPECT_EQ(strncmp(row, w.text, strlen(w.text)), 0) << row;
    }
    dbg_MonoClose();
}

}  // namespace
