// The developer console: words typed on the in-flight input line that switch
// settings and debug features, and the switches (base/cvar.h) they share
// with the cheats, the overlays and the rooms below.
#pragma once
#include <cstdint>

// The console toggle block is the registry's level switches (base/cvar.h):
// cleared at start-up, and by the registry at each server level's load and
// stop.
void con_ClearToggles(void);
// Shows entry n of the game data texts on the debug text ring (nothing
// without the table or the entry).
void con_PrintString(int32_t n);
// Entry n used as a format with one number and shown the same way; an entry
// whose conversions are not a single number is not used.
void con_PrintNumber(int32_t n, int32_t value);
// Runs a console command: 1 when the text was one, 0 otherwise.
int32_t con_Execute(const char* text);

// The overlay hook of the debug overlay pass (null: none).
typedef void (*ConOverlayRoutine)(void);
struct DebugConsoleProcess {
    ConOverlayRoutine con_OverlayHook = nullptr;
};

// The crash switch: with the option bit set, touchdowns and ground rolls
// never crash.
int32_t con_NoCrash(void);
// The shared switches of the console's hidden words and the cheats; each
// toggles, shows its on or off message and returns the new state.
int32_t con_NoCrashToggle(void);
