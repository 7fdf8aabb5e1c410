// The SDL display in full screen on SDL's dummy video driver (no window
// manager answers there): the window itself covers the display, the frame is
// drawn scaled with bars around it, and a pointer position in the window
// reaches the program as the frame's pixel under it. The display's routines
// are called through the table this test links (the program reaches the
// same table in the loaded SDL library).
#ifdef KRX_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fixtures/sdl_dummy.h"
#include "platform/backend.h"
#include "platform/display.h"
#include "platform/harness.h"
#include "platform/display_backend.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_tables.h"
#include "platform/window.h"

namespace {

class SdlDisplayTest : public SdlDummyTest {
protected:
    void SetUp() override {
        SdlDummyTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        hwnd = plat_WindowCreate("SKARVELCLASS", "KRX", 640, 480, plat_DefWindowProc, 1);
        ASSERT_NE(hwnd, 0u);
        win = (SDL_Window*)plat_WindowGet(hwnd)->native;
        ASSERT_NE(win, nullptr);
        ASSERT_EQ(SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(win), &bounds), 0);
        while (plat_PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
        }
    }
    void TearDown() override {
        if (hwnd) plat_WindowDestroy(hwnd);
        SdlDummyTest::TearDown();
    }
    void Present() {
        std::vector<uint32_t> frame(640 * 480, 0x00336699u);
        plat_SdlDisplay.present(frame.data(), 640, 480, 0);
    }
    // A left button press at the window point: the frame point it posted.
    std::pair<int, int> Press(int x, int y) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEBUTTONDOWN;
        ev.button.windowID = SDL_GetWindowID(win);
        ev.button.button = SDL_BUTTON_LEFT;
        ev.button.x = x;
        ev.button.y = y;
        sdl_TranslateInputEvent(&ev);
        ev.type = SDL_MOUSEBUTTONUP;
        sdl_TranslateInputEvent(&ev);
        std::pair<int, int> at{-1, -1};
        while (plat_PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            if (msg.message == WM_LBUTTONDOWN)
                at = {(int)(int16_t)(msg.lParam & 0xFFFF), (int)(int16_t)((uint32_t)msg.lParam >> 16)};
        return at;
    }
    PlatHwnd hwnd = 0;
    SDL_Window* win = nullptr;
    SDL_Rect bounds{};
    PlatMsg msg{};
};

TEST_F(SdlDisplayTest, FullScreenCoversTheDisplayAndThePointerMeetsTheFrame) {
    ASSERT_EQ(plat_SdlDisplay.setMode(hwnd, 640, 480, 32, 1), 0);
    int w = 0, h = 0;
    SDL_GetWindowSize(win, &w, &h);
    EXPECT_EQ(w, bounds.w);
    EXPECT_EQ(h, bounds.h);
    Present();
    // The frame at its largest 4:3 size, centred.
    const double scale = std::min(bounds.w / 640.0, bounds.h / 480.0);
    const int left = (int)((bounds.w - 640 * scale) / 2), top = (int)((bounds.h - 480 * scale) / 2);
    struct Case {
        double fx, fy;  // the frame point under the window point
        int wantX, wantY;
    } cases[] = {{320.5, 240.5, 320, 240}, {0.5, 0.5, 0, 0}, {639.5, 479.5, 639, 479}, {100.5, 400.5, 100, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantX);
        EXPECT_EQ(Press(left + (int)(c.fx * scale), top + (int)(c.fy * scale)), std::make_pair(c.wantX, c.wantY));
    }
    // A point in a bar or past the frame falls on its nearest edge.
    EXPECT_EQ(Press(0, bounds.h / 2).first, 0);
    EXPECT_EQ(Press(bounds.w - 1, bounds.h - 1), std::make_pair(639, 479));

    // Back in a window: the window's own size again, shown 1:1.
    ASSERT_EQ(plat_SdlDisplay.setMode(hwnd, 640, 480, 32, 0), 0);
    SDL_GetWindowSize(win, &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_FALSE(SDL_GetWindowFlags(win) & SDL_WINDOW_BORDERLESS);
    Present();
    EXPECT_EQ(Press(123, 321), std::make_pair(123, 321));
}

}  // namespace
#endif
