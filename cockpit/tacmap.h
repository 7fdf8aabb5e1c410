// The in-flight tactical map and the information pages that the input
// actions open, close and scroll.
#pragma once
#include <cstddef>
#include <cstdint>

#include "base/fix.h"
#include "net/squadron.h"  // the squadrons the score and player pages name
#include "render/frame_hooks.h"  // frame_hooks_Flight.tacmap_Shown, frame_hooks_Flight.tacmap_GoalsShown, frame_hooks_Flight.tacmap_KeysShown
#include "sim/goals.h"  // the goal lists and the mission outcome
// The zoom steps of the open map: 2048, or 6144 when fast, kept within
// TACMAP_ZOOM_MIN..TACMAP_ZOOM_MAX.
void tacmap_ZoomIn(int32_t fast);
void tacmap_ZoomOut(int32_t fast);

// The map state, cleared on the first draw of the run and kept from one
// opening to the next; the pan goes back to the aircraft with each flight.
struct TacmapState {
    int32_t originX, originY;  // screen position of grid line 0
    int32_t zoom;              // 16.16
    int32_t cell;              // pixels between grid lines
    int32_t factor;            // world-to-screen factor F
    int32_t firstColumn, firstRow;
    int32_t panX, panZ;        // world units added to the map centre
};
constexpr int32_t TACMAP_ZOOM_MIN = 81920;
constexpr int32_t TACMAP_ZOOM_MAX = 951296;
constexpr int32_t TACMAP_ZOOM_START = 131072;
struct TacmapMapProcess {
    TacmapState tacmap_Map{};
    int32_t tacmap_MapInitialised = 0;
    // The map's centre while it draws: the player's position moved by the
    // pan. The player object stands there while the grid, the map-content
    // hook and the marker draw, and is put back after them.
    FixWorldPos tacmap_MapCentre{};
};
extern TacmapMapProcess tacmap_map_Process;
// The steps of tacmap_Draw.
void tacmap_GridDraw(void);
void tacmap_GridLabelsDraw(void);
void tacmap_OwnMarkerDraw(void);
void tacmap_PositionReadout(void);
// The name of grid column index 0..31: A..Z, then AA..FF.
void tacmap_ColumnLetter(int32_t index, char* out, size_t size);
// Grid column and row of a world position.
int32_t tacmap_ColumnOf(uint32_t x);
int32_t tacmap_RowOf(uint32_t z);

// The pages' state of a flight.
struct TacmapPageFlight {
    // Page toggles (the goals and keys pages' are the renderer's).
    int32_t tacmap_KeysScroll = 0;  // first binding listed on the keys page
    int32_t tacmap_ScoreShown = 0;
    int32_t tacmap_PlayerListShown = 0;
    int32_t tacmap_RecentShown = 0;
    // The game's team-play word and the player's squadron word (-1 none).
    int32_t tacmap_TeamPlay = 0;
    int32_t tacmap_OwnSquadron = -1;
    // Lines the keys page listed on its last draw (at most
    // TACMAP_KEYS_LINES).
    int32_t tacmap_KeysListed = 0;
    // The start texts (switches set by the client) drawn over the frame.
    int32_t tacmap_StartTextOn = 0;
    int32_t tacmap_StartTextSecond = 0;
    // The score page's first line.
    int32_t tacmap_ScoreFirst = 0;
    bool operator==(const TacmapPageFlight&) const = default;
};
extern TacmapPageFlight tacmap_page_Flight;

// The flight's statistics: counters (0 air kills, 1 landings, 2 ground
// kills, 3 crashes), five weapon records (0 the total, 1..4 gun, the two
// missile families, bombs: shots, hits, air kills, ground kills) and the
// per-weapon-type records. The front end keeps a byte image of it
// (TACMAP_STATISTICS_SIZE bytes, layout in docs/formats.md).
constexpr int32_t TACMAP_STATISTICS_SIZE = 1176;
constexpr int32_t TACMAP_STAT_COUNTERS = 8;
constexpr int32_t TACMAP_WEAPON_RECORDS = 5;
constexpr int32_t TACMAP_TYPE_RECORDS = 32;
struct TacmapWeaponRecord {
    int32_t type;
    int32_t count[4];
};
struct TacmapStatistics {
    int32_t counter[TACMAP_STAT_COUNTERS];
    TacmapWeaponRecord weapon[TACMAP_WEAPON_RECORDS];
    int32_t typeCount;
    TacmapWeaponRecord types[TACMAP_TYPE_RECORDS];
};
void tacmap_StatisticsGather(TacmapStatistics* s);
void tacmap_StatisticsImage(const TacmapStatistics* s, uint8_t* out);
// The mission score of a flight: points, weighted kills and bonus goals,
// three quarters of it (toward zero) when reduced.
int32_t tacmap_MissionScore(const TacmapStatistics* s, int32_t points, int32_t bonusDone, int32_t reduced);
// Campaign progress by chapter: the highest mission reached and the last
// flown, and the flags the front end reads after a flight.
constexpr int32_t TACMAP_CHAPTERS = 64;
constexpr int32_t TACMAP_HEADER_FLOWN = 133;  // header byte whose bit 0 marks a flown mission
struct TacmapCampaign {
    int32_t chapterCount;                  // last chapter number
    uint8_t missionCount[TACMAP_CHAPTERS]; // missions per chapter
    uint8_t highest[TACMAP_CHAPTERS];
    uint8_t lastFlown[TACMAP_CHAPTERS];
    int32_t complete;
    int32_t chapterAdvanced;
    int32_t newChapter;
};
// What the front end keeps from one flight to the next: the statistics'
// byte image of the last counted mission and the campaign's progress.
struct TacmapGoalProcess {
    uint8_t tacmap_FrontEndStatistics[TACMAP_STATISTICS_SIZE]{};
    TacmapCampaign tacmap_Campaign{};
};
extern TacmapGoalProcess tacmap_goal_Process;
// Debug overlay: every mission counter.
void tacmap_CounterDumpDraw(void);

// The level's start text on the local screen (server restart with a local
// player) and the mission results at client stop.
void tacmap_StartTextShow(void);
void tacmap_MissionEnd(void);

// Page layout: a length of the 320 by 240 layout in pixels, and a page box
// (the card's rectangle x1, y1 to x2, y2; the software panel x, y, width,
// height; both in layout units).
int32_t tacmap_Scaled(int32_t v);
void tacmap_PageBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y, int32_t width,
                    int32_t height, int32_t style);
// The same box in pixels: through the 3D card's box entry with the surface
// unlocked, else a bevelled panel.
void tacmap_BoxPixels(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y, int32_t width,
                      int32_t height, int32_t style);
// A page line at (x, y) pixels in page colour 0..12, shadowed; nothing for
// a line below the screen.
void tacmap_PageText(const char* text, const struct BitmapFont* font, int32_t x, int32_t y, int32_t colour);
// The same in the page colour alone, whatever colour codes the text carries
// (lines kept from elsewhere, such as the recent messages).
void tacmap_PageTextOneColour(const char* text, const struct BitmapFont* font, int32_t x, int32_t y, int32_t colour);
// Draws game text item centred at y (pixels), shadowed: y + 30.
int32_t tacmap_StringLineDraw(int32_t y, int32_t colour, uint32_t item, const struct BitmapFont* font);
// The start texts over the frame.
void tacmap_StartTextDraw(void);
// Moves the score page's first line by step for count players.
int32_t tacmap_ScoreScroll(int32_t first, int32_t step, int32_t count);
constexpr int32_t TACMAP_KEYS_LINES = 39;

// The full-screen map, the score lines and the information pages drawn by
// the frame, with the pages' key handlers.
void tacmap_Draw(void);
void tacmap_PlayerScoresDraw(void);
void tacmap_GoalsPageDraw(void);
void tacmap_KeysPageDraw(void);
void tacmap_DebriefDraw(void);
void tacmap_DebriefKeys(void);
void tacmap_PausePageDraw(void);
void tacmap_PausePageKeys(void);
void tacmap_PlayerTypeDraw(void);
void tacmap_PlayerTypeKeys(void);
void tacmap_PlayerListDraw(void);
void tacmap_PlayerListKeys(void);
void tacmap_ResultPageDraw(void);
void tacmap_ResultPageKeys(void);
void tacmap_ResultScoresDraw(void);
void tacmap_ScorePageDraw(void);
void tacmap_ScorePageKeys(void);
void tacmap_PanKeys(void);

// The display name of a map item (valid until the next call).
struct LevelMapItem;
const char* tacmap_ItemNameGetC(const LevelMapItem* item);
// The name routines keep two texts of this size: the result they return
// and the scratch text a name word is put in before its frame is applied.
// A kind-6 item whose description names no word applies its frame to the
// scratch text as the previous name left it.
constexpr size_t TACMAP_NAME_SIZE = 256;
// Every kind but 6: text 0 while the item is hidden by its reveal mode and
// trigger flag, kinds 7 and 8 their framed name words, any other kind k
// text k.
const char* tacmap_ItemName(const LevelMapItem* item);
// Kind 6: the frame text 6 applied to the name word of the item's
// description.
const char* tacmap_ItemNameKind6(const LevelMapItem* item);
// Word 27 + index (kind 7) or 177 + index (kind 8) in its frame, into the
// result; 0 (a missing word reads "???").
int32_t tacmap_LabelKind7(int32_t index);
int32_t tacmap_LabelKind8(int32_t index);
