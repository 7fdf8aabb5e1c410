// The front end's side of a flight's end, and its table for the cockpit
// (cockpit_MenuCallsSet at start-up).
#pragma once
#include <cstdint>

#include "cockpit/upcalls.h"

struct TacmapStatistics;

// Books the current campaign mission as done in the front end's mission
// list and moves the pilot's campaign position on.
void tacmap_MissionResultRecord(void);
// The same for a failed mission: marked flown and the flight booked (its
// stores), the campaign position kept.
void tacmap_MissionFailedRecord(void);
// Adds the flight into the pilot record's totals (minutes flown too).
void tacmap_PilotTotalsAdd(const TacmapStatistics* s, uint32_t minutes);
// Adds the flight's mission score (tacmap_MissionScore) to the pilot's.
void tacmap_MissionScoreAdd(const TacmapStatistics* s);

CockpitMenuCalls mnu_CockpitMenuCalls(void);
