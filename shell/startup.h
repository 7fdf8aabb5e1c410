// Start-up: the entry routine, the application record, the version string,
// the main window and the run step that leads into app_Main.
#pragma once
#include <cstdint>

#include "base/app.h"
#include "platform/window.h"

// The program's entry: builds the command line from the arguments and runs
// app_WinMainBody on the platform layer. Returns the process exit code.
int app_WinMain(int argc, char** argv);
int32_t app_WinMainBody(uintptr_t instance, uintptr_t previousInstance, const char* commandLine,
                        int32_t showCommand);

// Loads "APPSTR.BIN"; ends the program with a box when it is missing,
// damaged or out of date.
void app_StringFileLoad(void);
void app_VersionStringBuild(void);
// Fills the version and build words from the compiler's date and time texts
// ("Mmm DD YYYY", "HH:MM:SS").
void app_BuildTimeParse(const char* date, const char* time);
void app_ProductRecordInit(void);
void app_TitleCompose(void);
// 1 to go on, 0 to stop.
int32_t app_DepthCheck(void);
void app_CpuDetect(int32_t* cpuClass, int32_t* fpuPresent, int32_t* mmxPresent);
int32_t app_MainWindowClassRegister(void);
int32_t app_MainWindowCreate(void);
void app_StartPictureShow(void);
// Resets the floating point state and stores the 1/65536 and 1/128
// constants of the float conversions.
void app_FpuConstantsInit(void);
int32_t app_UsageBox(void);
int32_t app_VersionBox(void);
// Returns the dispatch loop's exit code, or -1 when start-up fails.
int32_t app_RunStep(void);
// The first dispatched call: loading window, player aircraft block, draw
// hooks, app_Main.
int32_t app_StartEntry(int32_t first, int32_t second);
