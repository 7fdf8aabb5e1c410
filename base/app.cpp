// The application's own record and the process-wide words: see app.h.
#include "base/app.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "base/life.h"
#include "platform/files.h"


constinit AppProcess app_Process;
LIFE_PROCESS_RECORD(app_Process)

void app_FocusObjectSet(void* object) { app_Process.app_FocusObject = object; }

namespace {

// The window that posted routines go to. The mixer thread posts too, so it
// reads this copy of the main window handle rather than app_Process.app_MainHwnd.
std::atomic<PlatHwnd> g_postWindow{0};

// The routines the program has posted: only these are ever run. A routine
// takes its slot the first time it is posted (from any thread).
constexpr int kPostableSlots = 16;
std::atomic<AppPostedRoutine> g_postable[kPostableSlots];

bool Postable(AppPostedRoutine routine, bool add) {
    for (auto& slot : g_postable) {
        AppPostedRoutine r = slot.load(std::memory_order_acquire);
        if (r == routine) return true;
        if (!r) {
            if (!add) return false;
            AppPostedRoutine expected = nullptr;
            if (slot.compare_exchange_strong(expected, routine, std::memory_order_acq_rel) || expected == routine)
                return true;
        }
    }
    return false;
}

AppPumps g_pumps{};

}  // namespace

void app_PostWindowSet(PlatHwnd hwnd) { g_postWindow.store(hwnd, std::memory_order_release); }

void app_PostRoutine(AppPostedRoutine routine, intptr_t argument) {
    if (!routine || !Postable(routine, true)) return;
    plat_PostMessage(g_postWindow.load(std::memory_order_acquire), WM_USER, reinterpret_cast<uintptr_t>(routine),
                     argument);
}

void app_RunPosted(uintptr_t wParam, intptr_t lParam) {
    if (wParam == 0) return;
    for (auto& slot : g_postable) {
        AppPostedRoutine r = slot.load(std::memory_order_acquire);
        if (!r) return;
        if (reinterpret_cast<uintptr_t>(r) == wParam) {
            r(lParam);
            return;
        }
    }
}

int32_t app_FileOpenDialog(const char* filter, char* file, char* title, int32_t titleSize) {
    if (!filter || !file || !title || titleSize <= 0) return 0;
    memset(title, 0, (size_t)titleSize);
    return plat_FileOpenDialog(app_Process.app_MainHwnd, filter, nullptr, file, APP_FILE_NAME_SIZE, title, (size_t)titleSize) ? 1
                                                                                                                 : 0;
}

[[noreturn]] void app_FatalExit(void) {
    if (app_Process.app_MainHwnd) plat_WindowDestroy(app_Process.app_MainHwnd);
    plat_Exit(-1);
}

void app_MouseCapture(void) {
    app_Process.app_CaptureWanted = 1;
    app_Process.app_CaptureHeld = 1;
    plat_MouseCapture(app_Process.app_MainHwnd);
}

void app_MouseRelease(void) {
    app_Process.app_CaptureWanted = 0;
    app_Process.app_CaptureHeld = 0;
    plat_MouseReleaseCapture();
}

int32_t app_SnapshotNameGet(char* buffer, size_t size) {
    if (!buffer || size < sizeof "SNAP0000.RAW") return 0;
    // One look at the directory instead of up to 10000 file checks.
    static uint8_t used[10000];
    memset(used, 0, sizeof used);
    PlatFindData d;
    if (PlatFind* find = plat_FindFirst("SNAP????.RAW", &d)) {
        do {
            int n = 0;
            bool digits = true;
            for (int i = 4; i < 8; i++) {
                if (d.name[i] < '0' || d.name[i] > '9') digits = false;
                n = n * 10 + (d.name[i] - '0');
            }
            if (digits) used[n] = 1;
        } while (plat_FindNext(find, &d));
        plat_FindClose(find);
    }
    for (int n = 0; n < 10000; n++)
        if (!used[n]) {
            snprintf(buffer, size, "SNAP%4.4ld.RAW", (long)n);
            return 0;
        }
    snprintf(buffer, size, "SNAPXXXX.RAW");
    return 0;
}

void app_PumpsSet(const AppPumps& pumps) { g_pumps = pumps; }

void app_PumpMessagesEx(void) {
    if (g_pumps.pumpEx) g_pumps.pumpEx();
}

int32_t app_PumpMessages(void) { return g_pumps.pump ? g_pumps.pump() : 0; }
