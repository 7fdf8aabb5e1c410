// The main window procedure, the message pumps, routines posted to the main
// thread, and the small window services around them. The key queue, the
// mouse and the cursor routines have their own headers, included here.
#pragma once
#include <cstdint>

#include "base/app.h"
#include "platform/window.h"
#include "input/cursor.h"
#include "input/keyqueue.h"
#include "input/mouse.h"


// The message being handled, for code that runs inside the window procedure.
struct AppCurrentMessage {
    PlatHwnd hwnd;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Frame of the main window, recorded at WM_CREATE.
struct AppWindowBorders {
    int32_t top;     // client top - window top
    int32_t right;   // window right - client right
    int32_t left;    // client left - window left
    int32_t bottom;  // window bottom - client bottom
};

// The window procedure's words, for the program's run.
struct WndprocProcess {
    AppCurrentMessage app_CurrentMessage{};
    int32_t app_InactiveFlag = 0;          // 1 while the application is deactivated
    int32_t app_MinimizeOnDeactivate = 1;  // cleared at WM_CLOSE
    uint32_t app_MessageCount = 0;         // messages removed by the per-frame pump
    AppWindowBorders app_WindowBorders{};
};

intptr_t app_MainWndProc(PlatHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// (app_PumpMessagesEx and app_PumpMessages: base/app.h; these are the
// shell's pumps behind them.)
void app_ShellPumpEx(void);
int32_t app_ShellPump(void);
// Dispatches only mouse messages; returns the last one's wParam.
uintptr_t app_PumpMouseMessages(void);
