// The SDL display: the main window shows every frame through a streaming
// texture. Full screen is the desktop-sized window with the frame scaled to
// fit (aspect kept, bars around it); in a window the frame is stretched to
// the client area, but never drawn smaller than itself. The pointer's
// place in the window is brought back to the frame's pixels.
//
// Full screen does not rely on a window manager: the window itself is made
// borderless and given the display's bounds before full screen is asked for,
// so that without a manager (which would answer the request) the window
// still covers the display and SDL's idea of its size is the real one.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/backend.h"
#include "platform/display_backend.h"
#include "platform/sdl/sdl_display.h"
#include "platform/sdl/sdl_tables.h"

namespace {

struct SdlDisplay {
    PlatHwnd hwnd = 0;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int32_t texW = 0, texH = 0;
    int32_t fullScreen = 0;
    // Where the last frame was drawn in the window.
    SDL_Rect shown{0, 0, 0, 0};
    // The window's place and size before full screen.
    SDL_Rect windowed{0, 0, 0, 0};
    // The last frame's size, and that of what it was drawn on, in pixels.
    int32_t frameW = 0, frameH = 0;
    int outW = 0, outH = 0;
    // The window a 3D card draws in with its own OpenGL context.
    SDL_Window* glWindow = nullptr;
};

SdlDisplay g;

SDL_Window* WindowOf(PlatHwnd hwnd) {
    PlatWindow* w = plat_WindowGet(hwnd);
    return w ? (SDL_Window*)w->native : nullptr;
}

// The renderer belongs to one window; a new window gets a new one. SDL
// drops a window's renderer with the window, so a renderer whose window is
// gone is forgotten, not destroyed. A window made after another was
// destroyed (or after SDL was started again) can come at the old one's
// address: only the renderer SDL keeps on the window itself is its own.
bool Attach(SDL_Window* win) {
    if (!win) return false;
    if (g.window == win && g.renderer && SDL_GetRenderer(win) == g.renderer) return true;
    g.texture = nullptr;
    g.texW = g.texH = 0;
    g.renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!g.renderer) g.renderer = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE);
    if (!g.renderer) {
        fprintf(stderr, "krx: no SDL renderer: %s\n", SDL_GetError());
        g.window = nullptr;
        return false;
    }
    g.window = win;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    return true;
}

bool WindowAlive(void) {
    PlatWindow* w = plat_WindowGet(g.hwnd);
    return w && g.window && w->native == g.window;
}

int SSetMode(PlatHwnd hwnd, int32_t, int32_t, int32_t bits, int32_t fullScreen) {
    if (bits == 24) return -1;  // no packed 24-bit screens here
    if (!hwnd) hwnd = plat_WindowFirst();
    SDL_Window* win = WindowOf(hwnd);
    if (!Attach(win)) return -1;
    g.hwnd = hwnd;
    if (fullScreen && !g.fullScreen) {
        SDL_Rect bounds;
        const int display = SDL_GetWindowDisplayIndex(win);
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return -1;
        SDL_GetWindowPosition(win, &g.windowed.x, &g.windowed.y);
        SDL_GetWindowSize(win, &g.windowed.w, &g.windowed.h);
        SDL_SetWindowBordered(win, SDL_FALSE);
        SDL_SetWindowPosition(win, bounds.x, bounds.y);
        SDL_SetWindowSize(win, bounds.w, bounds.h);
        if (SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return -1;
        SDL_RaiseWindow(win);
    } else if (!fullScreen) {
        if (SDL_SetWindowFullscreen(win, 0) != 0) return -1;
        if (g.fullScreen && g.windowed.w > 0) {
            SDL_SetWindowBordered(win, SDL_TRUE);
            SDL_SetWindowSize(win, g.windowed.w, g.windowed.h);
            SDL_SetWindowPosition(win, g.windowed.x, g.windowed.y);
        }
    }
    g.fullScreen = fullScreen;
    return 0;
}

// Where a frame of width x height is drawn on an output of outW x outH
// pixels, remembered for the pointer.
SDL_Rect Fit(int32_t width, int32_t height, int outW, int outH) {
    SDL_Rect dst{0, 0, width, height};
    if (g.fullScreen) {
        // Largest size of the frame's shape that fits the screen.
        if ((int64_t)outW * height <= (int64_t)outH * width) {
            dst.w = outW;
            dst.h = (int)((int64_t)outW * height / width);
        } else {
            dst.h = outH;
            dst.w = (int)((int64_t)outH * width / height);
        }
        dst.x = (outW - dst.w) / 2;
        dst.y = (outH - dst.h) / 2;
    } else if (outW >= width && outH >= height) {
        dst.w = outW;
        dst.h = outH;
    }
    g.shown = dst;
    g.frameW = width, g.frameH = height;
    g.outW = outW, g.outH = outH;
    return dst;
}

void SPresent(const uint32_t* pixels, int32_t width, int32_t height, uint32_t) {
    if (!g.renderer || !WindowAlive() || !Attach(g.window)) return;
    if (!g.texture || g.texW != width || g.texH != height) {
        if (g.texture) SDL_DestroyTexture(g.texture);
        g.texture = SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!g.texture) return;
        g.texW = width;
        g.texH = height;
    }
    SDL_UpdateTexture(g.texture, nullptr, pixels, width * 4);
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(g.renderer, &outW, &outH);
    const SDL_Rect dst = Fit(width, height, outW, outH);
    SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
    SDL_RenderClear(g.renderer);
    SDL_RenderCopy(g.renderer, g.texture, nullptr, &dst);
    SDL_RenderPresent(g.renderer);
}

void SWaitVerticalBlank(void) {
    // No blank to wait for in a window system: sleep to the next refresh.
    int rate = 60;
    SDL_DisplayMode mode;
    if (g.window && SDL_GetWindowDisplayMode(g.window, &mode) == 0 && mode.refresh_rate > 0) rate = mode.refresh_rate;
    uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t period = freq / (uint64_t)rate;
    if (!period) return;
    uint64_t now = SDL_GetPerformanceCounter();
    uint64_t wait = period - now % period;
    std::this_thread::sleep_for(std::chrono::microseconds(wait * 1000000 / freq));
}

void SRestoreDesktop(void) {
    if (g.window && WindowAlive()) SSetMode(g.hwnd, 0, 0, 0, 0);
    g.fullScreen = 0;
}

// The 3D card's OpenGL in the mode's window: an OpenGL ES 2 context of its
// own beside the renderer's, which shows the frames of the 2D screens. The
// main window is made able to carry OpenGL when it is created.
void* SGlCreate(void) {
    SDL_Window* win = WindowOf(g.hwnd);
    if (!win || !WindowAlive() || !(SDL_GetWindowFlags(win) & SDL_WINDOW_OPENGL)) return nullptr;
    // The attributes are SDL's for every later context too: put back.
    int profile = 0, major = 0, minor = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GLContext context = SDL_GL_CreateContext(win);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, minor);
    if (!context) return nullptr;
    g.glWindow = win;
    return context;
}

void* SGlProc(const char* name) { return SDL_GL_GetProcAddress(name); }

int SGlPlace(int32_t width, int32_t height, int32_t place[6]) {
    if (!g.glWindow || !WindowAlive() || g.window != g.glWindow) return -1;
    int outW = 0, outH = 0;
    SDL_GL_GetDrawableSize(g.glWindow, &outW, &outH);
    if (outW < 1 || outH < 1) return -1;
    const SDL_Rect dst = Fit(width, height, outW, outH);
    place[0] = dst.x, place[1] = outH - dst.y - dst.h, place[2] = dst.w, place[3] = dst.h;
    place[4] = outW, place[5] = outH;
    return 0;
}

void SGlSwap(void) {
    if (g.glWindow && WindowAlive() && g.window == g.glWindow) SDL_GL_SwapWindow(g.glWindow);
}

void SGlDestroy(void* context) {
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    g.glWindow = nullptr;
}

}  // namespace

void sdl_DisplayWindowToFrame(uint32_t windowId, int32_t* x, int32_t* y) {
    if (!x || !y || !g.window || !WindowAlive() || SDL_GetWindowID(g.window) != windowId) return;
    const SDL_Rect& d = g.shown;
    if (d.w <= 0 || d.h <= 0 || g.frameW <= 0 || g.frameH <= 0) return;
    // The output may be in pixels other than the window's points.
    int winW = 0, winH = 0;
    SDL_GetWindowSize(g.window, &winW, &winH);
    const int outW = g.outW, outH = g.outH;
    int64_t px = *x, py = *y;
    if (winW > 0 && winH > 0 && outW > 0 && outH > 0) px = px * outW / winW, py = py * outH / winH;
    int64_t fx = (px - d.x) * g.frameW / d.w, fy = (py - d.y) * g.frameH / d.h;
    *x = (int32_t)(fx < 0 ? 0 : fx >= g.frameW ? g.frameW - 1 : fx);
    *y = (int32_t)(fy < 0 ? 0 : fy >= g.frameH ? g.frameH - 1 : fy);
}

const PlatDisplayBackend plat_SdlDisplay = {SSetMode, SPresent,  SWaitVerticalBlank, SRestoreDesktop, SGlCreate,
                                            SGlProc,  SGlPlace, SGlSwap,            SGlDestroy};
