// The main window procedure and the message pumps. Every window message of
// the program arrives here and becomes the shell's own state.
#include "base/app.h"
#include "shell/wndproc.h"

#include <atomic>
#include <cstring>

#include "base/mem.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "input/ejoy.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "render/render.h"
#include "display/loadwin.h"
#include "base/runner.h"
#include "sound/music.h"
#include "input/resets.h"
#include "net/server.h"
#include "net/net_state.h"
#include "shell/mainloop.h"
#include "shell/shell_state.h"
#include "world/gamemode.h"
#include "sound/snd.h"
#include "world/world_state.h"


namespace {

// ---- Window procedure helpers -------------------------------------------------

// Only a full-screen display gives the desktop up: a card flight in a window
// draws into our window like any other and stays up without the focus.
bool FullScreen(void) { return otw_Process.otw_DisplayOpen && !otw_Process.otw_State.windowed; }

void RecordBorders(PlatHwnd hwnd) {
    PlatRect window, client;
    if (plat_WindowGetRect(hwnd, &window) != 0 || plat_WindowGetClientRect(hwnd, &client) != 0) return;
    shell_Process.wndproc.app_WindowBorders.top = client.top - window.top;
    shell_Process.wndproc.app_WindowBorders.right = window.right - client.right;
    shell_Process.wndproc.app_WindowBorders.left = client.left - window.left;
    shell_Process.wndproc.app_WindowBorders.bottom = window.bottom - client.bottom;
}

void ActivateApp(PlatHwnd hwnd, bool activating) {
    if (activating) {
        if (FullScreen()) plat_SendMessage(hwnd, WM_SYSCOMMAND, SC_RESTORE, 0);
        app_StateEnterReset();
        shell_Process.wndproc.app_InactiveFlag = 0;
    } else {
        if (FullScreen() && shell_Process.wndproc.app_MinimizeOnDeactivate) plat_SendMessage(hwnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        shell_Process.wndproc.app_InactiveFlag = 1;
    }
    inmap_StateReset();
    input_Process.inmap.inmap_SuspendFlag = shell_Process.wndproc.app_InactiveFlag;
    app_CursorUnclip();
}

// Button bits of a non-client button message: bit 0 left, bit 1 right.
int32_t NonClientButtons(uint32_t msg) {
    int32_t bits = input_Process.mouse.app_MouseState.buttons;
    switch (msg) {
    case WM_NCLBUTTONDOWN: return bits | 1;
    case WM_NCLBUTTONUP: return bits & ~1;
    case WM_NCRBUTTONDOWN: return bits | 2;
    case WM_NCRBUTTONUP: return bits & ~2;
    default: return bits;
    }
}

}  // namespace

intptr_t app_MainWndProc(PlatHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    shell_Process.wndproc.app_CurrentMessage = AppCurrentMessage{hwnd, msg, wParam, lParam};
    switch (msg) {
    case WM_CREATE:
        app_PostWindowSet(hwnd);
        otw_FitWindow(hwnd, 640, 480);
        RecordBorders(hwnd);
        return 0;
    case WM_DESTROY:
        app_TimerStopAndNotify();
        app_Process.app_QuitFlag = 1;
        plat_PostQuitMessage(0);
        app_Process.app_MainHwnd = 0;
        app_PostWindowSet(0);
        return 0;
    case WM_MOVE:
        app_LoadingFollowMain();
        return 0;
    case WM_ACTIVATE:
        if (hw3d_Process.hw3d_Active && hw3d_Process.hw3d_Descriptor.control)
            hw3d_Process.hw3d_Descriptor.control(wParam == 0 ? HW3D_CTL_DEACTIVATED : HW3D_CTL_ACTIVATED);
        return 0;
    case WM_SETFOCUS:
        runner_Process.app_FocusFlag.store(1, std::memory_order_release);
        if (app_Process.app_CaptureWanted && !app_Process.app_CaptureHeld) {
            plat_MouseCapture(hwnd);
            app_Process.app_CaptureHeld = 1;
        }
        return 0;
    case WM_KILLFOCUS:
        // Keys held while the focus goes never send their key up here: let
        // the keyboard layer see them go up so nothing stays pressed.
        app_KeyReleaseAll();
        runner_Process.app_FocusFlag.store(0, std::memory_order_release);
        return 0;
    case WM_PAINT: return 0;
    case WM_CLOSE:
        shell_Process.wndproc.app_MinimizeOnDeactivate = 0;
        // A game this copy hosts ends as leaving it does: the state runner
        // stops at the quit and runs the flight's leave (the server stopped,
        // the master server told the game is gone), the program ends as at
        // the end of its state chain, and that end closes the window again.
        // A second close while it ends closes the window at once.
        if (!app_Process.app_QuitFlag && !shell_Process.mainloop.app_Dispatch.exitFlag && net_Flight.server.Server.running && !world_Process.level.level_GameMode.singlePlayer) {
            app_Process.app_QuitFlag = 1;
            return 0;
        }
        plat_WindowDestroy(hwnd);
        return 0;
    case WM_ACTIVATEAPP:
        ActivateApp(hwnd, wParam != 0);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
        app_MouseTrackUpdate(msg, wParam, lParam);
        app_MouseTranslate(NonClientButtons(msg), lParam, msg, 0);
        return plat_DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
        app_MouseTrackUpdate(msg, wParam, lParam);
        return 0;
    case WM_KEYDOWN:
        app_KeyMessageDown(wParam, lParam);
        return 0;
    case WM_KEYUP:
        app_KeyMessageUp(wParam, lParam);
        return 0;
    case WM_CHAR:
        app_KeyMessageChar(wParam);
        return 0;
    case WM_SYSKEYDOWN:
        app_KeyMessageDown(wParam, lParam);
        return plat_DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SYSKEYUP:
        app_KeyMessageUp(wParam, lParam);
        return plat_DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_SYSCOMMAND:
        // Alt alone must not open the system menu, and the screen saver must
        // not start while the program runs.
        if ((wParam >= 0xF100 && wParam <= 0xF10F) || (wParam >= 0xF140 && wParam <= 0xF14F)) return 0;
        return plat_DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        app_MouseTrackUpdate(msg, wParam, lParam);
        app_MouseTranslate((int32_t)(wParam & 3), lParam, msg, 1);
        if (msg == WM_LBUTTONDOWN) input_Process.mouse.app_MouseState.leftPressSeen = 1;
        return 0;
    case WM_CAPTURECHANGED:
        app_Process.app_CaptureHeld = 0;
        return 0;
    case MM_WOM_DONE:
        snd_WaveOutDone();
        return 0;
    case WM_USER:
        app_RunPosted(wParam, lParam);
        return 0;
    default: return plat_DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void app_ShellPumpEx(void) {
    if (!app_Process.app_QuitFlag) {
        PlatMsg m;
        while (plat_PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
            shell_Process.wndproc.app_MessageCount++;
            if (m.message == WM_QUIT) {
                app_Process.app_QuitFlag = 1;
                break;
            }
            plat_TranslateMessage(&m);
            plat_DispatchMessage(&m);
            if (app_Process.app_QuitFlag) break;
        }
    }
    music_CdTrackPump();
    snd_WavStreamPump();
    app_MousePoll();
    ejoy_InputRead();
}

int32_t app_ShellPump(void) {
    PlatMsg m;
    while (plat_PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) return 1;
        plat_TranslateMessage(&m);
        plat_DispatchMessage(&m);
    }
    music_CdTrackPump();
    snd_WavStreamPump();
    // Callers read the result as "WM_QUIT was removed": the MIDI poll's own
    // result must not pass for that.
    music_MidiPoll();
    return 0;
}

uintptr_t app_PumpMouseMessages(void) {
    uintptr_t last = 0;
    PlatMsg m;
    while (!app_Process.app_QuitFlag) {
        // WM_QUIT is taken whatever the filter, as the system's own filtered
        // peek does.
        if (plat_PeekMessage(&m, 0, WM_QUIT, WM_QUIT, PM_REMOVE)) {
            app_Process.app_QuitFlag = 1;
            break;
        }
        if (!plat_PeekMessage(&m, 0, WM_MOUSEMOVE, WM_MBUTTONDBLCLK, PM_REMOVE)) break;
        last = m.wParam;
        plat_TranslateMessage(&m);
        plat_DispatchMessage(&m);
    }
    return last;
}
