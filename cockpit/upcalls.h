// What the cockpit needs of the rooms above it: tables that the debug room
// and the front end fill and the shell hands down at start-up
// (app_CockpitCallsSet, shell/cockpitcalls.cpp). A null entry means nothing
// to do, so the cockpit runs, and is tested, without those rooms.
#pragma once
#include <cstdint>
#include <utility>

#include "base/call.h"

struct TacmapStatistics;

// The debug room's: the flight-end banner's shadowed line in its font, the
// virtual cursor's page on the monochrome screen and the cheat entry.
struct CockpitDebugCalls {
    // The banner's text at (x, y): cyan for a mission won, red otherwise.
    void (*bannerLine)(int32_t x, int32_t y, int32_t won, const char* text);
    // The virtual cursor's status page, while its option bit is set.
    void (*vcursorStatus)(void);
    // A typed text to the cheat entry.
    int32_t (*cheatCommand)(const char* text);
};

// The front end's: at the end of a flight the campaign position, the
// pilot's totals and score, and the pilot record saved.
struct CockpitMenuCalls {
    void (*missionResultRecord)(void);
    // A mission not won (failed, incomplete or abandoned): flown, but the
    // campaign stays at it.
    void (*missionFailedRecord)(void);
    void (*pilotTotalsAdd)(const TacmapStatistics* s, uint32_t minutes);
    void (*missionScoreAdd)(const TacmapStatistics* s);
    void (*pilotSave)(void);
};

// The tables handed down (zeroed until then), for the program's run.
struct CockpitUpcallsProcess {
    CockpitDebugCalls cockpit_Debug{};
    CockpitMenuCalls cockpit_Menu{};
};
extern CockpitUpcallsProcess cockpit_upcalls_Process;

void cockpit_DebugCallsSet(const CockpitDebugCalls& calls);
void cockpit_MenuCallsSet(const CockpitMenuCalls& calls);

