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
extern AppVersionRecord app_VersionRecord;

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
extern const AppProductRecord app_ProductRecord;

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
extern AppRecord app_Record;

// Title of the main window and of every message box.
extern char app_Title[128];

// Product variant word: 1 selects the variant's speech names and loading art
// (0 otherwise). Nothing in the shell sets it.
extern int32_t app_VariantWord;
// Renderer mode word: 4 drops the aircraft depth bias and shadow and lets the
// keys turn the light. Set by the cockpit displays, read by the renderer.
extern int32_t app_ModeWord;

extern int32_t app_QuitFlag;    // set at WM_QUIT and WM_DESTROY, never cleared
extern PlatHwnd app_MainHwnd;   // the main window, 0 once destroyed

// The object the simulation treats as in focus (null: none).
extern void* app_FocusObject;
void app_FocusObjectSet(void* object);

// Bits of the option word.
constexpr uint32_t APP_OPTION_HARDWARE = 0x400;
constexpr uint32_t APP_OPTION_SOFTWARE = 0x800;       // no 3D-card driver is loaded
constexpr uint32_t APP_OPTION_FRAME_RATE = 0x8000;    // the frame rate shows from each level start
constexpr uint32_t APP_OPTION_CONSOLE_TOGGLE = 0x80000;  // toggled by the developer console
constexpr uint32_t APP_OPTION_HWNOCRUNCH = 0x100000;
constexpr uint32_t APP_OPTION_WINDOW = 0x200000;


// Start-up options (APP_OPTION_*), set from the command line.
extern uint32_t app_StartupOptions;

// Status texts shown by the crash dump and the debug pages.
constexpr int32_t APP_STATUS_TEXT_SIZE = 256;
extern char app_StatusString[APP_STATUS_TEXT_SIZE];   // the application status text
extern char app_PakInfoString[APP_STATUS_TEXT_SIZE];  // the model loader's status text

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

// The display layer's user-message hook: the routine other modules hand a
// 32-bit message value to (the renderer installs its relay at start-up).
// Null: values are dropped.
extern void (*app_UserMessageHook)(int32_t value);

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
extern int32_t app_CaptureWanted;  // the mouse should be captured
extern int32_t app_CaptureHeld;    // and it is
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
