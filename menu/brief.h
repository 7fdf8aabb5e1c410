// The pilot record as the mission screens use it, the mission briefing
// screen and the teletype page shown before a campaign mission.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "menu/front.h"
#include "menu/mnu.h"

struct FileTable;
struct _ORF;

// --- The pilot record (mnu_pilot.cpp) ---
// The 5452 bytes saved whole as the slot's pilot file (layout in
// docs/formats.md).
constexpr int32_t MNU_PILOT_SIZE = 5452;
constexpr int32_t MNU_PILOT_SLOT = 2;                // 16 bits, 1..10; 0 none
// The flights' totals, 32 bits each: the statistics counters 0..4 of a
// flight (air kills, landings, ground kills, crashes, ejections) go to
// these offsets, the score to its own.
constexpr int32_t MNU_PILOT_AIR_KILLS = 4;
constexpr int32_t MNU_PILOT_GROUND_KILLS = 8;
constexpr int32_t MNU_PILOT_LANDINGS = 12;
constexpr int32_t MNU_PILOT_EJECTIONS = 16;
constexpr int32_t MNU_PILOT_CRASHES = 20;
constexpr int32_t MNU_PILOT_SCORE = 24;
constexpr int32_t MNU_PILOT_COUNTER_AT[5] = {MNU_PILOT_AIR_KILLS, MNU_PILOT_LANDINGS, MNU_PILOT_GROUND_KILLS,
                                             MNU_PILOT_CRASHES, MNU_PILOT_EJECTIONS};
// Fired and hit counts (32 bits each) of weapon record r (1 cannon, 2
// short-range missiles, 3 medium-range missiles, 4 bombs) at
// MNU_PILOT_WEAPONS + (r - 1) x MNU_PILOT_WEAPON_STRIDE, hits 4 bytes on.
constexpr int32_t MNU_PILOT_WEAPONS = 32;
constexpr int32_t MNU_PILOT_WEAPON_STRIDE = 24;
constexpr int32_t MNU_PILOT_CANNON = MNU_PILOT_WEAPONS;
constexpr int32_t MNU_PILOT_SHORT_RANGE = MNU_PILOT_WEAPONS + MNU_PILOT_WEAPON_STRIDE;
constexpr int32_t MNU_PILOT_MEDIUM_RANGE = MNU_PILOT_WEAPONS + 2 * MNU_PILOT_WEAPON_STRIDE;
constexpr int32_t MNU_PILOT_BOMBS = MNU_PILOT_WEAPONS + 3 * MNU_PILOT_WEAPON_STRIDE;
// The stores the last flight used and gained: a 32-bit count (up to 64),
// then 64 entries of store key and count (16 bits each).
constexpr int32_t MNU_PILOT_USED = 112;
constexpr int32_t MNU_PILOT_GAINED = 372;
constexpr int32_t MNU_PILOT_MISSION_STATE = 1204;    // the 2832-byte mission state
// The campaign's mission counters: the first 2048 bytes of the mission state.
constexpr int32_t MNU_PILOT_COUNTERS_AT = MNU_PILOT_MISSION_STATE;
constexpr int32_t MNU_PILOT_CAMPAIGN = 4044;         // 16 bits, from 1
constexpr int32_t MNU_PILOT_MISSION = 4046;          // 16 bits, from 1
constexpr int32_t MNU_PILOT_RETURNED = 4048;         // 16 bits: 1 flown, 2 back to the main screen
constexpr int32_t MNU_PILOT_COMPLETED = 4050;        // 16 bits: a campaign was won
constexpr int32_t MNU_PILOT_TIME = 4056;             // 32 bits: minutes flown
constexpr int32_t MNU_PILOT_CAMPAIGNS_DONE = 5352;   // 32 bits
constexpr int32_t MNU_PILOT_COUNTERS = 2048;
constexpr int32_t MNU_PILOT_STORES = 64;

struct MnuPilotStore {
    uint16_t key;
    uint16_t count;
};
// The record, with the two store lists read out of it (they go back into
// the record when it is written).
struct MnuPilot {
    uint8_t record[MNU_PILOT_SIZE];
    int32_t usedCount;                          // stores the last flight used
    MnuPilotStore used[MNU_PILOT_STORES];
    int32_t gainedCount;                        // stores the last flight gained
    MnuPilotStore gained[MNU_PILOT_STORES];
};
// The pilot's record, for the program's run (a pilot's load sets it).
struct MnuPilotProcess {
    MnuPilot mnu_Pilot{};
};

uint16_t mnu_PilotGet16(int32_t offset);
void mnu_PilotSet16(int32_t offset, uint16_t value);
uint32_t mnu_PilotGet32(int32_t offset);
void mnu_PilotSet32(int32_t offset, uint32_t value);
// Adds a (key, count) entry to the used or gained list; 0 when full.
int32_t mnu_PilotStoreAdd(int32_t gained, uint16_t key, uint16_t count);
// The file image of the record (mnu_PilotParseInto reads one back).
std::vector<uint8_t> mnu_PilotImage(void);
// A file of the program's earlier 8020-byte layout into *out in this one:
// 1, or 0 (zeroed) for another size or damaged store lists.
int32_t mnu_PilotConvertOld(MnuPilot* out, const uint8_t* data, size_t size);

// --- The mission briefing screen (mnu_brief.cpp) ---
constexpr int32_t MNU_BRIEF_POINTS = 32;
constexpr int32_t MNU_BRIEF_POINT_SIZE = 24;
struct MnuBriefState {
    int32_t skipState;       // "BtnMisSkip": 1 or 8, kept between visits
    int32_t loadoutBuilt;
    int32_t skipped;
    int32_t pointCount;
    uint8_t points[MNU_BRIEF_POINTS][MNU_BRIEF_POINT_SIZE];
    char* text;              // "mnu MB Mission Briefing"
    chs_Zone* mapZone;
    char routeMission[96];   // the mission the map screen last wrote the route for
};
// The briefing screen's words, for the program's run (its enter sets them
// anew; the skip state is kept between visits).
struct MnuBriefProcess {
    MnuBriefState mnu_Brief{1, 0, 0, 0, {}, nullptr, nullptr, {}};
};

void mnu_BriefTextBuild(void);
// The number of the flight's mission within its file (1 for a mission file
// of the user's own): the n of its "MISS n ..." groups.
int32_t mnu_MissionGroupNumber(void);
// Writes the current pilot record to its slot's file.
void mnu_PilotSave(void);
void mnu_BriefPointsLoad(void);
// What the briefing sets up for the chosen mission as it opens, before any
// page is drawn: the quick mission's or the pilot's campaign mission, its
// name, start points and route, the campaign's bookkeeping of the last
// flight, the loadout and the mission options. `menuWasStarted`: the menus
// ran before (not a return from a flight that closed them).
void mnu_BriefMissionPrepare(bool menuWasStarted);
// The points of a mission's player start group (those of its first placed
// player start, category 2), at most max of them: their count, or -1 when
// the mission has no player start or its group is missing.
int32_t mnu_MissionStartPoints(const _ORF* mission, uint8_t (*points)[MNU_BRIEF_POINT_SIZE], int32_t max);
// The flight's waypoint list (world_Process.level.level_WaypointList) from the player start
// group of the mission file; empty when the file or the group is missing.
void mnu_RouteLoad(const char* missionFile);
void mnu_BriefLoadoutBuild(void);
// Gives every (type, count) pair of the mission's store list to the loadout.
void mnu_MissionStoresAdd(const _ORF* mission);
void mnu_BriefArrowKeys(void);
void mnu_BriefPage(void);
// The briefing text from a mission's LINE items (group "MISS n BRIEF"):
// the passing lines after their condition, "<CR>" as CR LF and "<TAB>" as
// five blanks. Empty when no line passes.
void mnu_BriefTextFrom(const FileTable* table, int32_t missionNumber, char* out, size_t size);

void cbMisAccept(int32_t);
void cbMisBack(int32_t);
void cbMisLoadOut(int32_t);
void cbMisStats(int32_t);
void cbMisMap(int32_t);
void cbMBSkip(int32_t);
void cbMisUp(int32_t);
void cbMisDown(int32_t);

// --- The teletype page (mnu_teletype.cpp) ---
constexpr int32_t MNU_ANIME_TEXT = 64;
struct MnuAnimePage {
    char anim[MNU_ANIME_TEXT], pcx[MNU_ANIME_TEXT], fontName[MNU_ANIME_TEXT], pwf[MNU_ANIME_TEXT],
        textBin[MNU_ANIME_TEXT], sound[MNU_ANIME_TEXT];
    int32_t ulx, uly, lrx, lry;
    int32_t rate, whitespaceRate, xSpacer, textId;
    int32_t x, y;
    MnuImage background;     // "mnu ANIME BG" pixels, or none
    MnuFontBlock* font;      // the named font's block, or null
    MnuRgb colours[2];
    const char* current;     // next character to type
    const char* text;
    int32_t length;
    int32_t typed;
    FileTable* strings;
    int32_t countdown;
    int32_t done;
};
// The teletype screen's words, for the program's run (its enter sets them
// anew; the end countdown is set where it is next used).
struct MnuTeletypeProcess {
    MnuAnimePage mnu_AnimePageRecord{};
    int32_t mnu_AnimeEndCountdown = 0;
    int32_t started = 0;
    int32_t backgroundDrawn = 0;
    void* mark = nullptr;  // the heap mark the page's loads sit above
};

void mnu_AnimeLoad(MnuAnimePage* page, const char* file);
void mnu_AnimeType(MnuAnimePage* page);
void mnu_AnimeTick(MnuAnimePage* page);
void mnu_AnimePage(void);
// Frees the page's picture and string file.
void mnu_AnimeFree(MnuAnimePage* page);
void cbAnimeAccept(int32_t);
void cbAnimeBack(int32_t);
