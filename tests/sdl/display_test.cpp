// The SDL display in full screen without a window manager (SDL's dummy video
// driver, and a real X server, Xvfb, when it is installed): the window
// itself covers the display, the frame is drawn scaled with bars around it,
// and a pointer position in the window reaches the program as the frame's
// pixel under it. The display's routines are called through the table this
// test links (the program reaches the same table in the loaded SDL library).
#ifdef KRX_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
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

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define KRX_TEST_LSAN 1
// SDL keeps blocks of a video driver in its own state until it is started
// again; the X server case below starts it a second time in this process,
// after the dummy driver's cases, and those blocks then read as lost. What
// SDL allocates for itself is not this program's to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libSDL2-2.0.so\n"; }
#endif
#endif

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
    // Full screen, then back in a window; `onScreen` looks at the screen
    // with the full-screen frame shown where it should be (the rectangle).
    void FullScreenThenWindow(const std::function<void(SDL_Rect)>& onScreen = {}) {
        ASSERT_EQ(plat_SdlDisplay.setMode(hwnd, 640, 480, 32, 1), 0);
        int w = 0, h = 0;
        SDL_GetWindowSize(win, &w, &h);
        EXPECT_EQ(w, bounds.w);
        EXPECT_EQ(h, bounds.h);
        // The frame at its largest 4:3 size, centred.
        const double scale = std::min(bounds.w / 640.0, bounds.h / 480.0);
        const int left = (int)((bounds.w - 640 * scale) / 2), top = (int)((bounds.h - 480 * scale) / 2);
        Present();
        if (onScreen) onScreen(SDL_Rect{left, top, (int)(640 * scale), (int)(480 * scale)});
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
    PlatHwnd hwnd = 0;
    SDL_Window* win = nullptr;
    SDL_Rect bounds{};
    PlatMsg msg{};
};

TEST_F(SdlDisplayTest, FullScreenCoversTheDisplayAndThePointerMeetsTheFrame) { FullScreenThenWindow(); }

// The renderer the display draws through is the one SDL keeps on the
// window: when that one is gone (a window made again at a destroyed one's
// address has none), the next frame gets a renderer of its own rather than
// drawing through a freed one.
TEST_F(SdlDisplayTest, AFrameAfterTheWindowsRendererWentIsDrawnThroughANewOne) {
    ASSERT_EQ(plat_SdlDisplay.setMode(hwnd, 640, 480, 32, 0), 0);
    Present();
    SDL_Renderer* first = SDL_GetRenderer(win);
    ASSERT_NE(first, nullptr);
    SDL_DestroyRenderer(first);
    ASSERT_EQ(SDL_GetRenderer(win), nullptr);
    Present();
    ASSERT_NE(SDL_GetRenderer(win), nullptr);
    SDL_Surface* surface = SDL_GetWindowSurface(win);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(SDL_LockSurface(surface), 0);
    const auto* row = static_cast<const uint8_t*>(surface->pixels) + (size_t)(surface->h / 2) * surface->pitch;
    uint32_t pixel = 0;
    memcpy(&pixel, row + (size_t)(surface->w / 2) * surface->format->BytesPerPixel, sizeof pixel);
    SDL_UnlockSurface(surface);
    Uint8 r = 0, g = 0, b = 0;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    EXPECT_EQ(r, 0x33);
    EXPECT_EQ(g, 0x66);
    EXPECT_EQ(b, 0x99);
}

#if __has_include(<X11/Xlib.h>)
// The same on an X server of its own with no window manager, Xvfb started
// for the case (skipped when it is not installed): the X server's window
// covers the screen and the screen shows the whole frame, bars black.
class SdlXvfbDisplayTest : public SdlDisplayTest {
protected:
    void SetUp() override {
#ifdef KRX_TEST_LSAN
        // What the X libraries SDL loads and unloads keep cannot be told
        // from a leak of the display's own: not counted in this case.
        __lsan_disable();
#endif
        std::string xvfb;
        for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"})
            if (access((std::string(dir) + "Xvfb").c_str(), X_OK) == 0) xvfb = std::string(dir) + "Xvfb";
        x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        if (xvfb.empty() || !x11) GTEST_SKIP() << "no Xvfb or libX11";
        // A display number no server holds.
        int n = 90 + (int)(getpid() % 100);
        struct stat st;
        while (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0 ||
               stat(("/tmp/.X" + std::to_string(n) + "-lock").c_str(), &st) == 0)
            n++;
        display = std::string(":").append(std::to_string(n));
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        std::vector<std::string> args = {xvfb, display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&server, xvfb.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        for (int i = 0; i < 250 && stat(socket.c_str(), &st) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(stat(socket.c_str(), &st), 0) << "Xvfb did not start";
        setenv("DISPLAY", display.c_str(), 1);
        videoDriver = "x11";
        SdlDisplayTest::SetUp();
    }
    void TearDown() override {
        SdlDisplayTest::TearDown();
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        if (x11) dlclose(x11);
#ifdef KRX_TEST_LSAN
        __lsan_enable();
#endif
    }
    template <class F>
    F* X(const char* name) {
        return reinterpret_cast<F*>(dlsym(x11, name));
    }
    // The screen's pixel as 0xRRGGBB, through a connection of the test's own.
    uint32_t ScreenPixel(Display* d, int x, int y) {
        XImage* img = X<decltype(XGetImage)>("XGetImage")(d, DefaultRootWindow(d), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!img) return 0xFFFFFFFFu;
        const uint32_t p = (uint32_t)XGetPixel(img, 0, 0) & 0xFFFFFFu;
        XDestroyImage(img);
        return p;
    }
    void* x11 = nullptr;
    pid_t server = 0;
    std::string display;
};

TEST_F(SdlXvfbDisplayTest, WithoutAWindowManagerTheFullScreenFrameFillsTheScreen) {
    EXPECT_EQ(bounds.w, 1280);
    EXPECT_EQ(bounds.h, 1024);
    Display* d = X<decltype(XOpenDisplay)>("XOpenDisplay")(display.c_str());
    ASSERT_NE(d, nullptr);
    FullScreenThenWindow([&](SDL_Rect frame) {
        // The frame's corners and middle carry its colour once the server
        // has drawn it; the bars above and below it stay black.
        const std::pair<int, int> inside[] = {{frame.x + 1, frame.y + 1},
                                              {frame.x + frame.w - 2, frame.y + 1},
                                              {frame.x + 1, frame.y + frame.h - 2},
                                              {frame.x + frame.w - 2, frame.y + frame.h - 2},
                                              {frame.x + frame.w / 2, frame.y + frame.h / 2}};
        for (int i = 0; i < 100 && ScreenPixel(d, inside[3].first, inside[3].second) != 0x336699u; i++) {
            SDL_PumpEvents();
            Present();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (auto [x, y] : inside) EXPECT_EQ(ScreenPixel(d, x, y), 0x336699u) << x << "," << y;
        ASSERT_GT(frame.y, 1);
        EXPECT_EQ(ScreenPixel(d, bounds.w / 2, frame.y / 2), 0u);
        EXPECT_EQ(ScreenPixel(d, bounds.w / 2, frame.y + frame.h + frame.y / 2), 0u);
    });
    X<decltype(XCloseDisplay)>("XCloseDisplay")(d);
}
#endif

}  // namespace
#endif
