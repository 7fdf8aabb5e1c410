// The out-the-window display manager.
#include "display/otw.h"

#include <cstring>

#include "display/hook.h"
#include "display/hw3d.h"
#include "display/project.h"
#include "display/vid.h"
#include "platform/window.h"
#include "base/app.h"
#include "base/life.h"

// Zero-initialised at compile time: no display is open and there is no drawing record until
// otw_OpenDisplay.
constinit OtwProcess otw_Process;
LIFE_PROCESS_RECORD(otw_Process)

namespace {

// The last pixels the screen was locked at: the current surface may still
// point there after the unlock, which is harmless until a mode change frees
// the memory.
uint8_t* g_lastScreenPixels;

// Answers 0 when no driver is loaded or the driver has no control entry.
intptr_t CardControl(int32_t code) {
    if (!hw3d_Process.hw3d_Loaded || !hw3d_Process.hw3d_Descriptor.control) return 0;
    return hw3d_Process.hw3d_Descriptor.control(code);
}

// A loaded driver counts only when it answers 16 to the version code. Any other answer, including
// the 0 given without a control entry, makes mode requests fall back to software.
bool CardUsable(void) { return hw3d_Process.hw3d_Loaded && CardControl(HW3D_CTL_VERSION) == 16; }

// Rebuilds the screen description for a new mode with no pixels yet. The card fields record
// whether the card draws the mode, whether it took the exact mode, and which lock bits need the
// frame locked.
void FillScreenDesc(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t hw3d, int32_t exact,
                    int32_t lockMask) {
    _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    draw_InitSurfaceDesc(&s, nullptr, width, height, bytesPerPixel);
    s.hw3d = hw3d;
    s.modeExact = exact;
    s.lockMask = lockMask;
}

// The screen's memory is about to be replaced: nothing may keep drawing
// into the old one.
void ForgetScreenPixels(void) {
    // Unlocking first gives the frame back through the path it was locked by, card or back buffer.
    if (otw_Process.otw_State.locked) otw_UnlockSurface();
    // The current drawing surface is cleared only if it still points at the old pixels; a surface
    // selected elsewhere is left alone.
    if (g_lastScreenPixels && dsurf_Process.draw_CurrentSurface.base == g_lastScreenPixels) dsurf_Process.draw_CurrentSurface.base = nullptr;
    g_lastScreenPixels = nullptr;
}

}  // namespace

int32_t otw_OpenDisplay(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t windowed, int32_t use3d) {
    // Reopening closes the old display first, so its lock and drawing record are given up before
    // the state is wiped.
    if (otw_Process.otw_DisplayOpen) otw_CloseDisplay();
    vid_Init();
    memset(&otw_Process.otw_State, 0, sizeof otw_Process.otw_State);
    // The state starts windowed with a zero-sized screen. The request below therefore never
    // matches the recorded mode for any size it accepts, and it is always carried out.
    otw_Process.otw_State.windowed = 1;
    otw_Process.otw_DisplayOpen = 1;
    // Every flag bit except FORCE is set, so width, height, depth, windowing and card are all
    // taken from the arguments.
    return otw_SetDisplayMode(~OTW_MODE_FORCE, width, height, bytesPerPixel, windowed, use3d);
}

void otw_CloseDisplay(void) {
    if (!otw_Process.otw_DisplayOpen) return;
    otw_UnlockSurface();
    ForgetScreenPixels();
    memset(&otw_Process.otw_State, 0, sizeof otw_Process.otw_State);
    evp_Free(otw_Process.otw_DisplayEvp);
    otw_Process.otw_DisplayEvp = nullptr;
    otw_Process.otw_DisplayOpen = 0;
}

int32_t otw_CheckMode(int32_t width, int32_t height, int32_t bytesPerPixel, int32_t windowed, int32_t use3d) {
    // With the card, the driver's modeTest decides, asked in bits per pixel and without a depth
    // buffer; a missing driver or entry refuses.
    if (use3d) {
        if (!hw3d_Process.hw3d_Loaded || !hw3d_Process.hw3d_Descriptor.modeTest) return -1;
        return hw3d_Process.hw3d_Descriptor.modeTest(width, height, bytesPerPixel * 8, 0) == 0 ? 0 : -1;
    }
    // A full-screen software mode is never refused here.
    if (!windowed) return 0;
    int dw = 0, dh = 0, bpp = 0;
    plat_DesktopSize(&dw, &dh, &bpp);
    // A 640-wide desktop takes only a 640x480 window, and only when the desktop is itself 640x480.
    if (width == 640 && dw == 640) return dh == 480 && height == 480 ? 0 : -1;
    // Otherwise the desktop must be larger in both directions: on a 1024x768 desktop, 800x600
    // passes and 1024x768 does not.
    return dw > width && dh > height ? 0 : -1;
}

int32_t otw_SetDisplayMode(int32_t flags, int32_t width, int32_t height, int32_t bytesPerPixel, int32_t windowed,
                           int32_t use3d) {
    // No flags means no request: the call returns 0 without touching anything, even when no
    // display is open.
    if (flags == 0) return 0;
    if (!otw_Process.otw_DisplayOpen) return -1;
    _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    // An unusable card turns a card request into a software one instead of failing it.
    if (!CardUsable()) use3d = 0;
    // Each set flag bit takes its value from the arguments; clear bits keep the current mode's
    // value.
    int32_t w = flags & OTW_MODE_WIDTH ? width : s.width;
    int32_t h = flags & OTW_MODE_HEIGHT ? height : s.height;
    int32_t bpp = flags & OTW_MODE_DEPTH ? bytesPerPixel : s.bytesPerPixel;
    int32_t win = (flags & OTW_MODE_WINDOWED ? windowed : otw_Process.otw_State.windowed) ? 1 : 0;
    // The card does not force a window: it has no output of its own and
    // shows its frames in our window through the host's present, so a
    // full-screen card mode is the full-screen window with the card's
    // picture scaled into it, as the menus are.
    int32_t card = (flags & OTW_MODE_USE3D ? use3d : s.hw3d) ? 1 : 0;
    // An unchanged mode is kept as it is unless FORCE is given.
    if (!(flags & OTW_MODE_FORCE) && w == s.width && h == s.height && bpp == s.bytesPerPixel &&
        win == otw_Process.otw_State.windowed && card == s.hw3d)
        return 0;
    // Sizes the drawing code cannot take are refused before anything changes.
    if (w < 1 || h < 1 || w > 16384 || h > 16384 || (bpp != 1 && bpp != 2 && bpp != 4)) return -1;
    if (otw_CheckMode(w, h, bpp, win, card) != 0) return -1;
    // Measured before anything is replaced. Only a new size, depth or card choice rebuilds the
    // drawing record below; a change of windowing alone keeps it.
    bool sizeChanged = w != s.width || h != s.height || bpp != s.bytesPerPixel || card != s.hw3d;
    ForgetScreenPixels();
    // Extra rows lengthen the surface below the screen: 480 rows with extraRows 16 give 496.
    int32_t surfaceHeight = h + (otw_Process.otw_State.extraRows > 0 ? otw_Process.otw_State.extraRows : 0);

    if (card) {
        // A card that will not come on refuses the mode: it is asked before
        // anything of the old mode is given up.
        bool enabledHere = false;
        if (!hw3d_Process.hw3d_Active) {
            if (hw3d_Enable() != 0) return -1;
            enabledHere = true;
        }
        // The video layer takes the depth in bits, so 2 bytes become 16.
        vid_SetPixelDepth(bpp * 8);
        if (vid_SetModeAndSurface(w, h, win, w, surfaceHeight) != 0) {
            // A card enabled only for this attempt is disabled again; a card that was already
            // active stays on.
            if (enabledHere) hw3d_Disable();
            goto failed;
        }
        int32_t exact = 1;
        // The exact mode is asked first. A negative answer retries with exact 0 and records the
        // mode as not exact.
        if (hw3d_Process.hw3d_Descriptor.setMode && hw3d_Process.hw3d_Descriptor.setMode(w, h, bpp * 8, 1) < 0) {
            hw3d_Process.hw3d_Descriptor.setMode(w, h, bpp * 8, 0);
            exact = 0;
        }
        FillScreenDesc(w, h, bpp, 1, exact, (int32_t)CardControl(HW3D_CTL_LOCK_MASK));
        otw_Process.otw_State.windowed = win;
        otw_ResetViewport();
        // The channel masks come from the card once its mode is set, replacing the ones
        // hw3d_Enable put in.
        vid_Process.vid_State.redMask = (uint32_t)CardControl(HW3D_CTL_RED_MASK);
        vid_Process.vid_State.greenMask = (uint32_t)CardControl(HW3D_CTL_GREEN_MASK);
        vid_Process.vid_State.blueMask = (uint32_t)CardControl(HW3D_CTL_BLUE_MASK);
        // Fitted after the mode: leaving full screen puts the window's old
        // size back.
        if (win) otw_FitWindow(app_Process.app_MainHwnd, w, h);
    } else {
        // Leaving card mode turns the card off before the software surfaces are made.
        if (hw3d_Process.hw3d_Active) hw3d_Disable();
        vid_SetPixelDepth(bpp * 8);
        if (vid_SetModeAndSurface(w, h, win, w, surfaceHeight) != 0) goto failed;
        FillScreenDesc(w, h, bpp, 0, 0, OTW_LOCK_MASK_SOFTWARE);
        otw_Process.otw_State.windowed = win;
        otw_ResetViewport();
        // An 8-bit mode needs its palette realised.
        if (bpp == 1) vid_RealizePalette();
        if (win) otw_FitWindow(app_Process.app_MainHwnd, w, h);
    }

    if (sizeChanged) {
        // A lock and unlock come first. With the card, the lock writes the frame's pitch into
        // bytesPerRow, and the new drawing record is made with that value. The two calls also run
        // the lock hooks once.
        otw_LockSurface();
        otw_UnlockSurface();
        evp_Free(otw_Process.otw_DisplayEvp);
        otw_Process.otw_DisplayEvp = evp_Create(w, h, bpp, s.bytesPerRow);
    }
    otw_ClipCursor();
    // Full-screen and card modes start from a cleared screen; a windowed software mode is left as
    // it is.
    if (!otw_Process.otw_State.windowed || hw3d_Process.hw3d_Active) otw_ClearScreen();
    // Hooks are told only after the mode has been set in full.
    otw_RunDrawHooks(OTW_HOOK_MODE_CHANGE);
    return 0;

failed:
    // The old surfaces are gone: forget the mode, so that any later request
    // sets a new one, and leave nothing to draw on.
    memset(&s, 0, sizeof s);
    evp_Free(otw_Process.otw_DisplayEvp);
    otw_Process.otw_DisplayEvp = nullptr;
    return -1;
}

void otw_FitWindow(PlatHwnd window, int32_t width, int32_t height) {
    PlatRect outer{}, client{};
    if (plat_WindowGetRect(window, &outer) != 0 || plat_WindowGetClientRect(window, &client) != 0) return;
    int dw = 0, dh = 0, bpp = 0;
    plat_DesktopSize(&dw, &dh, &bpp);
    // The frame is what the outer rectangle has beyond the client area. The outer size is the
    // wanted client size plus the frame, capped at the desktop.
    int32_t frameW = (outer.right - outer.left) - (client.right - client.left);
    int32_t frameH = (outer.bottom - outer.top) - (client.bottom - client.top);
    int32_t outerW = width + frameW, outerH = height + frameH;
    if (outerW > dw) outerW = dw;
    if (outerH > dh) outerH = dh;
    // When the cap cuts the window, the mouse is scaled back up: width 1280 on a 1024-wide desktop
    // gives 1280/1024 = 1.25. The vertical factor is taken 1% larger, and an uncut direction keeps
    // 1.
    otw_Process.otw_MouseScaleX = outerW < width && outerW > 0 ? (float)width / (float)outerW : 1.0f;
    otw_Process.otw_MouseScaleY = outerH < height && outerH > 0 ? (float)height / (float)outerH * 1.01f : 1.0f;
    // The window is centred on the desktop.
    plat_WindowMove(window, (dw - outerW) / 2, (dh - outerH) / 2, outerW, outerH);
    // The client offsets are taken from the window as it stands after the move.
    if (plat_WindowGetClientRect(window, &client) == 0) {
        otw_Process.otw_ClientOffsetX = client.left;
        otw_Process.otw_ClientOffsetY = client.top;
    }
}

void otw_ClipCursor(void) {
    // A driver that asks for no cursor clip gets none, whatever the mode.
    if (CardControl(HW3D_CTL_NO_CURSOR_CLIP) != 0) {
        plat_CursorClip(nullptr);
        return;
    }
    PlatRect client{};
    // The cursor is held in the client area only while the card is the display and the client
    // rectangle can be read.
    if (hw3d_Process.hw3d_Active && plat_WindowGetClientRect(app_Process.app_MainHwnd, &client) == 0)
        plat_CursorClip(&client);
    else
        plat_CursorClip(nullptr);  // the whole desktop
}

void otw_SetViewWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    draw_SetSurfaceClip(&s, x1, y1, x2, y2);
    // The centres are half the view's size in 1/128 pixel: a 640-wide view gives 640 * 128 / 2 =
    // 40960. The products are taken in 64 bits before narrowing.
    s.centreXF = (int32_t)(((int64_t)x2 - x1) * 128 / 2);
    s.centreYF = (int32_t)(((int64_t)y2 - y1) * 128 / 2);
    // Every view change resets the near distance to 4096.
    ViewNearDistance = 4096;
    // The card is given the view, and the whole screen as its screen rectangle.
    if (hw3d_Process.hw3d_Active) {
        if (hw3d_Process.hw3d_Descriptor.viewWindow) hw3d_Process.hw3d_Descriptor.viewWindow(x1, y1, x2, y2);
        if (hw3d_Process.hw3d_Descriptor.screenRect) hw3d_Process.hw3d_Descriptor.screenRect(0, 0, s.width, s.height);
    }
    // The drawing record's clip is inclusive, so the last column and row are x2 - 1 and y2 - 1.
    if (otw_Process.otw_DisplayEvp) evp_SetClip(otw_Process.otw_DisplayEvp, x1, y1, x2 - 1, y2 - 1);
}

void otw_ResetViewportFull(void) { otw_SetViewWindow(0, 0, otw_Process.otw_State.screen.width, otw_Process.otw_State.screen.height); }

void otw_ResetViewport(void) {
    // The card uses the whole screen. Software leaves two rows out at the top and at the bottom: a
    // 480-row screen views rows 2 up to 478.
    if (hw3d_Process.hw3d_Active)
        otw_ResetViewportFull();
    else
        otw_SetViewWindow(0, 2, otw_Process.otw_State.screen.width, otw_Process.otw_State.screen.height - 2);
}

uint8_t* otw_LockSurface(void) {
    if (!otw_Process.otw_DisplayOpen) return nullptr;
    // A second lock returns the pointer already held, without calling the driver or the hooks
    // again.
    if (otw_Process.otw_State.locked) return otw_Process.otw_State.lockedPtr;
    _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    uint8_t* pixels = nullptr;
    if (hw3d_Process.hw3d_Active) {
        // The card's lock entry is given the current pitch and may replace it; a card without the
        // entry gives null pixels.
        int32_t pitch = s.bytesPerRow;
        if (hw3d_Process.hw3d_Descriptor.lock) pixels = hw3d_Process.hw3d_Descriptor.lock(&pitch);
        s.bytesPerRow = pitch;
    } else {
        pixels = vid_LockBackBuffer();
    }
    otw_Process.otw_State.lockedPtr = pixels;
    s.base = pixels;
    // The surface is selected even when the lock failed, so drawing then sees a null base rather
    // than old pixels.
    draw_SelectSurface(&s);
    // Only a successful lock is remembered, bound to the drawing record and announced to the
    // hooks.
    if (pixels) {
        g_lastScreenPixels = pixels;
        evp_SetBase(otw_Process.otw_DisplayEvp, pixels);
        evp_MakeCurrent(otw_Process.otw_DisplayEvp);
        // Set before the hooks, so a hook that locks again finds it locked.
        otw_Process.otw_State.locked = 1;
        otw_RunDrawHooks(OTW_HOOK_AFTER_LOCK);
    }
    return pixels;
}

void otw_UnlockSurface(void) {
    // Unlocking when not locked, or with no display open, does nothing, so callers may unlock
    // without checking first.
    if (!otw_Process.otw_DisplayOpen || !otw_Process.otw_State.locked) return;
    if (hw3d_Process.hw3d_Active) {
        if (hw3d_Process.hw3d_Descriptor.unlock) hw3d_Process.hw3d_Descriptor.unlock();
    } else {
        vid_UnlockBackBuffer();
    }
    otw_Process.otw_State.lockedPtr = nullptr;
    otw_Process.otw_State.screen.base = nullptr;
    evp_MakeCurrent(nullptr);
    otw_Process.otw_State.locked = 0;
    // What draws next finds the screen without its pixels, not the buffer
    // just given back.
    draw_SelectSurface(&otw_Process.otw_State.screen);
    otw_RunDrawHooks(OTW_HOOK_BEFORE_UNLOCK);
}

void otw_LockIfFlag(int32_t bits) {
    // Any bit shared with the screen's lock mask needs the frame locked; otherwise any lock held
    // is given up.
    if (bits & otw_Process.otw_State.screen.lockMask) {
        if (!otw_Process.otw_State.locked) otw_LockSurface();
    } else if (otw_Process.otw_State.locked) {
        otw_UnlockSurface();
    }
}

void otw_ClearScreen(void) {
    if (!otw_Process.otw_DisplayOpen) return;
    int32_t wasLocked = otw_Process.otw_State.locked;
    if (hw3d_Process.hw3d_Active) {
        // The card clears through its own entries, which run here with the frame unlocked; a lock
        // the caller held is taken again afterwards.
        if (wasLocked) otw_UnlockSurface();
        // Colour register 3, the one the clear entry uses, is set to black first.
        if (hw3d_Process.hw3d_Descriptor.colourRegister) hw3d_Process.hw3d_Descriptor.colourRegister(3, 0, 0, 0);
        if (hw3d_Process.hw3d_Descriptor.clear) hw3d_Process.hw3d_Descriptor.clear();
        if (wasLocked) otw_LockSurface();
        return;
    }
    if (!wasLocked) otw_LockSurface();
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    if (otw_Process.otw_State.lockedPtr)
        memset(otw_Process.otw_State.lockedPtr, 0, (size_t)s.width * (size_t)s.height * (size_t)s.bytesPerPixel);
    if (!wasLocked) otw_UnlockSurface();
}

void otw_ClearAllBuffers(void) {
    if (!otw_Process.otw_DisplayOpen) return;
    int32_t wasLocked = otw_Process.otw_State.locked;
    if (wasLocked) otw_UnlockSurface();
    if (hw3d_Process.hw3d_Active) {
        // Clearing and swapping twice, then clearing once more, leaves each frame swapped through
        // and the frame drawn next cleared.
        for (int i = 0; i < 2; i++) {
            if (hw3d_Process.hw3d_Descriptor.clear) hw3d_Process.hw3d_Descriptor.clear();
            if (hw3d_Process.hw3d_Descriptor.swap) hw3d_Process.hw3d_Descriptor.swap();
        }
        if (hw3d_Process.hw3d_Descriptor.clear) hw3d_Process.hw3d_Descriptor.clear();
    } else {
        // Software clears the screen once and flips once.
        otw_ClearScreen();
        vid_Flip();
    }
    if (wasLocked) otw_LockSurface();
}

void otw_PresentFrame(void) {
    if (!otw_Process.otw_DisplayOpen) return;
    otw_RunDrawHooks(OTW_HOOK_BEFORE_PRESENT);
    // Only a software display is flipped here; the hooks run on either side in both cases.
    if (!hw3d_Process.hw3d_Active) vid_Flip();
    otw_RunDrawHooks(OTW_HOOK_AFTER_PRESENT);
    // The card showed the frame without vid_Flip, which clears them otherwise.
    if (hw3d_Process.hw3d_Active) vid_Process.vid_FrameCounters = VidFrameCounters{};
}
