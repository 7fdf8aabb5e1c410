// The application's own record and the process-wide words every room reads:
// the product's names, the start-up words, the version, the main window and
// its quit flag, the object in focus, the start-up options, the status texts,
// routines posted to the main thread, and the open-file dialog. The shell
// fills them at start-up; nothing here calls above the platform layer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/window.h"

// Class name of the main window (also the name of the single-instance
// registry) and of the loading window.
constexpr const char* APP_MAIN_CLASS = "SKARVELCLASS";
constexpr const char* APP_LOADING_CLASS = "SKARVELCLASSLOADING";

// Version numbers of this build.
constexpr int32_t APP_VERSION_MAJOR = 1;
constexpr int32_t APP_VERSION_MINOR = 1;
constexpr int32_t APP_VERSION_THIRD = 0;
constexpr int32_t APP_VERSION_BUILD = 14;
constexpr int32_t APP_RELEASE_NUMBER = 10;
constexpr char APP_RELEASE_LETTER = 'R';
// The version word peers exchange in the player stamp.
constexpr int32_t APP_NETWORK_VERSION = APP_VERSION_MAJOR * 100 + APP_VERSION_MINOR;

// The version record: the version numbers and the build stamp as numbers,
// filled by app_VersionStringBuild. The third version number is the build
// major, the build number the build minor; the network word is
// APP_NETWORK_VERSION; number, date and time are the three numbers of the
// version string; instance counts the running copies of the program, this
// one included.
struct AppVersionRecord {
    int32_t major, minor, buildMajor, network, number, date, time;
    int32_t hours, minutes, seconds, month, day, year, instance, buildMinor;
};

// The names the engine reads for this product (constants).
struct AppProductRecord {
    const char* exeName;
    const char* fullTitle;
    const char* cfgName;
    const char* savName;
    const char* iniName;
    const char* commonPff;
    const char* productPff;
    const char* pwfName;
    const char* gameDataName;
    const char* sbBitmap;
    const char* creditsName;
    const char* menuDataName;
    const char* mrfName;
    const char* setupName;
    const char* introMovie;
    const char* overMovie;
    const char* inputMapName;
    const char* gameName;
    const char* callSign;
    const char* playerName;
    const char* defaultPak;
    const char* defaultPcx;
    const char* ffbName;
    const char* musicStream;
    const char* musicScript;
    const char* musicStart;
    const char* menuScript;
    const char* wizardName;
    const char* missionPattern;
    const char* slotPrefix;
    const char* campaignStrings;
    const char* campaignPrefix;
    const char* aircraftName;
    int32_t iconId;
    const char* hw3dEntryName;
};
// A constant table, not state: each file that reads it has its own copy.
constexpr AppProductRecord app_ProductRecord = {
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

// The application record: the start-up words the rest of the program reads.
struct AppRecord {
    uintptr_t instance;
    uintptr_t previousInstance;
    const char* commandLine;
    int32_t showCommand;
    int32_t desktopWidth, desktopHeight;
    int32_t versionInTitle;
    int32_t width, height, depth, word4;  // 640, 480, 16, 2
    int32_t cpuClass;                     // 0x386, 0x486 or 0x586
    int32_t fpuPresent;
    int32_t mmxPresent;
    uint32_t heapMain, heapSecond, heapThird;
    int32_t buildHour, buildMinute, buildSecond;
    int32_t buildMonth, buildDay, buildYear;
    int32_t runSerial;
    char versionString[72];
    // Copies of the product record's names.
    char exeName[16];
    char fullTitle[64];
    char cfgName[16];
    char savName[16];
    char iniName[16];
    char commonPff[16];
    char productPff[16];
    char gameDataName[16];
    char menuDataName[16];
    char inputMapName[16];
    char ffbName[16];
    char gameName[24];
    char playerName[22];
    char aircraftName[16];
    int32_t iconId;
};

// The names start out as the product record's, so that the settings and
// data-file code work before the product record is copied in at start-up.
constexpr AppRecord app_RecordAtStart(void) {
    AppRecord r{};
    r.width = 640, r.height = 480, r.depth = 16, r.word4 = 2;
    auto copy = [](char* to, size_t size, const char* from) {
        for (size_t i = 0; i + 1 < size && from[i]; i++) to[i] = from[i];
    };
    copy(r.exeName, sizeof r.exeName, "KRX.EXE");
    copy(r.fullTitle, sizeof r.fullTitle, "KRX");
    copy(r.cfgName, sizeof r.cfgName, "KRX.CFG");
    copy(r.savName, sizeof r.savName, "KRX.SAV");
    copy(r.iniName, sizeof r.iniName, "KRX.INI");
    copy(r.commonPff, sizeof r.commonPff, "COMMON.PFF");
    copy(r.productPff, sizeof r.productPff, "KRX.PFF");
    copy(r.gameDataName, sizeof r.gameDataName, "QJGAME.BIN");
    copy(r.menuDataName, sizeof r.menuDataName, "KRXMENU.BIN");
    copy(r.inputMapName, sizeof r.inputMapName, "KRX.INP");
    copy(r.ffbName, sizeof r.ffbName, "KRX.FFB");
    copy(r.gameName, sizeof r.gameName, "KRX Game");
    copy(r.playerName, sizeof r.playerName, "KRX Player");
    copy(r.aircraftName, sizeof r.aircraftName, "KRX");
    r.iconId = 110;
    return r;
}

// Bits of the option word.
constexpr uint32_t APP_OPTION_HARDWARE = 0x400;
constexpr uint32_t APP_OPTION_SOFTWARE = 0x800;       // no 3D-card driver is loaded
constexpr uint32_t APP_OPTION_FRAME_RATE = 0x8000;    // the frame rate shows from each level start
constexpr uint32_t APP_OPTION_CONSOLE_TOGGLE = 0x80000;  // toggled by the developer console
constexpr uint32_t APP_OPTION_HWNOCRUNCH = 0x100000;
constexpr uint32_t APP_OPTION_WINDOW = 0x200000;

// Status texts shown by the crash dump and the debug pages.
constexpr int32_t APP_STATUS_TEXT_SIZE = 256;

// The process-wide words, set at start-up and kept for the program's run.
struct AppProcess {
    AppRecord app_Record = app_RecordAtStart();
    // Title of the main window and of every message box.
    char app_Title[128] = "KRX";
    AppVersionRecord app_VersionRecord{};
    // Product variant word: 1 selects the variant's speech names and loading
    // art (0 otherwise). Nothing in the shell sets it.
    int32_t app_VariantWord = 0;
    // Renderer mode word: 4 drops the aircraft depth bias and shadow and lets
    // the keys turn the light. Set by the cockpit displays, read by the
    // renderer.
    int32_t app_ModeWord = 0;
    int32_t app_QuitFlag = 0;   // set at WM_QUIT and WM_DESTROY, never cleared
    PlatHwnd app_MainHwnd = 0;  // the main window, 0 once destroyed
    // The object the simulation treats as in focus (null: none).
    void* app_FocusObject = nullptr;
    // Start-up options (APP_OPTION_*), set from the command line.
    uint32_t app_StartupOptions = 0;
    char app_StatusString[APP_STATUS_TEXT_SIZE]{};   // the application status text
    char app_PakInfoString[APP_STATUS_TEXT_SIZE]{};  // the model loader's status text
    // The display layer's user-message hook: the routine other modules hand
    // a 32-bit message value to (the renderer installs its relay at
    // start-up). Null: values are dropped.
    void (*app_UserMessageHook)(int32_t value) = nullptr;
    int32_t app_CaptureWanted = 0;  // the mouse should be captured
    int32_t app_CaptureHeld = 0;    // and it is
};
extern AppProcess app_Process;

void app_FocusObjectSet(void* object);

// Routines posted to the main window with WM_USER run later on the main
// thread, in the order they were posted. A routine is posted by its address;
// the window procedure runs only routines the program itself has posted
// (app_RunPosted), so a foreign WM_USER never calls an address of its own.
// Safe from any thread.
typedef void (*AppPostedRoutine)(intptr_t argument);
void app_PostRoutine(AppPostedRoutine routine, intptr_t argument);
// Runs the routine a WM_USER message names, when the program posted it.
void app_RunPosted(uintptr_t wParam, intptr_t lParam);
// The window posted routines go to (the main window, 0 while there is none).
void app_PostWindowSet(PlatHwnd hwnd);

// The first "SNAP%4.4ld.RAW" (0..9999) with no file of that name, or
// "SNAPXXXX.RAW" when all exist. 0 (nothing written without a buffer or
// with one shorter than 13 bytes).
int32_t app_SnapshotNameGet(char* buffer, size_t size);

// Size of the file buffer given to app_FileOpenDialog.
constexpr int32_t APP_FILE_NAME_SIZE = 260;
// Standard open-file dialog. filter: pairs of description and pattern
// ("*.MSN;*.msn"), each NUL-terminated, ended by an empty string; file: a
// buffer of APP_FILE_NAME_SIZE that receives the full path; title: receives
// the file's own name. Nonzero when a file was chosen; 0 for a null argument.
int32_t app_FileOpenDialog(const char* filter, char* file, char* title, int32_t titleSize);
// Destroys the main window and ends the process with code -1.
[[noreturn]] void app_FatalExit(void);

// Captures the mouse for the main window (releases it).
void app_MouseCapture(void);
void app_MouseRelease(void);

// The message pumps the shell runs (its window procedure, the sound and music
// pumps, the mouse and joystick polls). Rooms that run a loop of their own
// (the movie player, the loading steps, waits in the front end) pump through
// these; the shell hands its pumps down at start-up (app_PumpsSet). Without
// them a pump does nothing and reports no WM_QUIT.
struct AppPumps {
    void (*pumpEx)(void);       // the per-frame pump
    int32_t (*pump)(void);      // dispatch until empty; nonzero at WM_QUIT
};
void app_PumpsSet(const AppPumps& pumps);
// The per-frame pump: dispatches every waiting message (WM_QUIT sets the
// quit flag and stops), then runs the sound pump hooks and polls the mouse
// and the joysticks.
void app_PumpMessagesEx(void);
// Dispatches until the queue is empty; nonzero as soon as WM_QUIT is taken
// (the quit flag is left alone). Then the sound and music pump hooks.
int32_t app_PumpMessages(void);
