// Cursor routines, used around every message box and by the mouse modes.
#include "input/cursor.h"

#include "input/input_state.h"
#include "platform/window.h"
#include "input/mouse.h"
#include "base/app.h"

void app_CursorShowAll(void) {
    int count = plat_CursorShow(1);
    for (int i = 0; count < 0 && i < 1000; i++) count = plat_CursorShow(1);
    // The flag is set even when the thousand extra calls end with the count still negative.
    input_Process.mouse.app_MouseTrack.cursorVisible = 1;
}

void app_CursorHideAll(void) {
    int count = plat_CursorShow(0);
    for (int i = 0; count >= 0 && i < 1000; i++) count = plat_CursorShow(0);
    input_Process.mouse.app_MouseTrack.cursorVisible = 0;
}

void app_CursorShowLoop(void) {
    // There is no bound on the calls: this returns only once a call reports a count of zero or
    // more.
    while (plat_CursorShow(1) < 0) {
    }
    input_Process.mouse.app_MouseTrack.cursorVisible = 1;
}

void app_CursorHideLoop(void) {
    while (plat_CursorShow(0) >= 0) {
    }
    input_Process.mouse.app_MouseTrack.cursorVisible = 0;
}

void app_CursorShowOnce(void) { plat_CursorShow(1); }

void app_CursorUnclip(void) { plat_CursorClip(nullptr); }

void app_CursorClipToClient(void) {
    PlatRect client;
    // When the client rectangle cannot be read, no clip call is made, so the cursor keeps whatever
    // confinement it had.
    if (plat_WindowGetClientRect(app_Process.app_MainHwnd, &client) == 0) plat_CursorClip(&client);
}

void app_CursorWarp(int32_t x, int32_t y) {
    int sx = x, sy = y;
    plat_ClientToScreen(app_Process.app_MainHwnd, &sx, &sy);
    plat_CursorSetPos(sx, sy);
}

void app_CursorLoadSet(const char* name) {
    // Sentinels are matched by pointer, not by text, so a string that merely reads like one of
    // them still goes to plat_CursorSetOwn.
    if (name == APP_CURSOR_NONE)
        plat_CursorSetShape(PLAT_CURSOR_NONE);
    else if (name == APP_CURSOR_ARROW)
        plat_CursorSetShape(PLAT_CURSOR_ARROW);
    else if (name == APP_CURSOR_IBEAM)
        plat_CursorSetShape(PLAT_CURSOR_IBEAM);
    else
        plat_CursorSetOwn(name);
}
