// The application's own record and the process-wide words: see app.h.
#include "base/app.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

const AppProductRecord app_ProductRecord = {
    "KRX.EXE",
    "KRX",
    "KRX.CFG",
    "KRX.SAV",
    "KRX.INI",
    "COMMON.PFF",
    "KRX.PFF",
    "SKARVEL.PWF",
    "QJGAME.BIN",
    "KRX_SB.BMP",
    "KRXCRE.TXT",
    "KRXMENU.BIN",
    "KRX_MRF",
    "KRXSETUP",
    "KRXINTRO.KDV",
    "KRXOVER.KDV",
    "KRX.INP",
    "KRX Game",
    "NEWBIE",
    "KRX Player",
    "B2.PAK",
    "HTN_26.PCX",
    "KRX.FFB",
    "KRXMUSIC.SBF",
    "KRXMUSIC.BIN",
    "KRX_Menu",
    "KRX.MNU",
    "KRX.WIZ",
    "F%dM%d.ORF",
    "FSLOT",
    "KRX_CC.BIN",
    "FCAMP",
    "KRX",
    110,
    "_APP_HW3D_ENTRY",
};

// The names start out as the product record's, so that the settings and
// data-file code work before the product record is copied in at start-up.
AppRecord app_Record = [] {
    AppRecord r{};
    r.width = 640, r.height = 480, r.depth = 16, r.word4 = 2;
    snprintf(r.exeName, sizeof r.exeName, "%s", "KRX.EXE");
    snprintf(r.fullTitle, sizeof r.fullTitle, "%s", "KRX");
    snprintf(r.cfgName, sizeof r.cfgName, "%s", "KRX.CFG");
    snprintf(r.savName, sizeof r.savName, "%s", "KRX.SAV");
    snprintf(r.iniName, sizeof r.iniName, "%s", "KRX.INI");
    snprintf(r.commonPff, sizeof r.commonPff, "%s", "COMMON.PFF");
    snprintf(r.productPff, sizeof r.productPff, "%s", "KRX.PFF");
    snprintf(r.gameDataName, sizeof r.gameDataName, "%s", "QJGAME.BIN");
    snprintf(r.menuDataName, sizeof r.menuDataName, "%s", "KRXMENU.BIN");
    snprintf(r.inputMapName, sizeof r.inputMapName, "%s", "KRX.INP");
    snprintf(r.ffbName, sizeof r.ffbName, "%s", "KRX.FFB");
    snprintf(r.gameName, sizeof r.gameName, "%s", "KRX Game");
    snprintf(r.playerName, sizeof r.playerName, "%s", "KRX Player");
    snprintf(r.aircraftName, sizeof r.aircraftName, "%s", "KRX");
    r.iconId = 110;
    return r;
}();

char app_Title[128] = "KRX";
AppVersionRecord app_VersionRecord = {};
int32_t app_VariantWord = 0;
int32_t app_ModeWord = 0;
int32_t app_QuitFlag = 0;
PlatHwnd app_MainHwnd = 0;
void* app_FocusObject = nullptr;
uint32_t app_StartupOptions = 0;
char app_StatusString[APP_STATUS_TEXT_SIZE];
char app_PakInfoString[APP_STATUS_TEXT_SIZE];
void (*app_UserMessageHook)(int32_t value) = nullptr;
int32_t app_CaptureWanted = 0;
int32_t app_CaptureHeld = 0;

void app_FocusObjectSet(void* object) { app_FocusObject = object; }

namespace {

// The window that posted routines go to. The mixer thread posts too, so it
// reads this copy of the main window handle rather than app_MainHwnd.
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
    return plat_FileOpenDialog(app_MainHwnd, filter, nullptr, file, APP_FILE_NAME_SIZE, title, (size_t)titleSize) ? 1
                                                                                                                 : 0;
}

[[noreturn]] void app_FatalExit(void) {
    if (app_MainHwnd) plat_WindowDestroy(app_MainHwnd);
    plat_Exit(-1);
}

void app_MouseCapture(void) {
    app_CaptureWanted = 1;
    app_CaptureHeld = 1;
    plat_MouseCapture(app_MainHwnd);
}

void app_MouseRelease(void) {
    app_CaptureWanted = 0;
    app_CaptureHeld = 0;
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
