// Level loading: the server and client halves of a level, the level model
// table, the level's selection (region, time of day, mission names), the
// ART.CFG colour tables, the level lists and the multiplayer map choice.
//
// Each loader brackets everything it allocates between two zero-size
// marker blocks of the current heap, so that a level is freed in one call.
#pragma once
#include <cstddef>
#include <cstdint>

#include "display/font.h"

struct _ORF;
struct _PAK_HEADER;
struct PALREF;
struct ObjectRecord;

constexpr int32_t LEVEL_NAME_SIZE = 96;

// Game-mode flags, set by the front end before a launch (world_Process.level.level_GameMode).
struct GameModeFlags {
    int32_t hosting;        // this process runs the server
    int32_t sharedProcess;  // server and a local client in this process
    int32_t singlePlayer;
    int32_t display;        // this process shows a picture
    int32_t quickMission;
};

// Mission names block: the mission file name and its reference file name.
struct LevelMissionNames {
    char mission[LEVEL_NAME_SIZE];
    char reference[LEVEL_NAME_SIZE];
};

// Marker blocks (size 0) of the two halves.
struct LevelMarkers {
    void* serverStart;
    void* serverEnd;
    void* clientStart;
    void* clientEnd;
};

// Level model table. Slots 0..255 can also be loaded by number.
constexpr int32_t LEVEL_MODEL_SLOTS = 385;
constexpr int32_t LEVEL_NUMBERED_SLOTS = 256;
// In a multiplayer game the level's own models start here.
constexpr int32_t LEVEL_MULTIPLAYER_FIRST_MODEL = 64;
struct LevelModelTable {
    _PAK_HEADER* pak[LEVEL_MODEL_SLOTS];
    const char* name[LEVEL_MODEL_SLOTS];
    int32_t count;           // slots used so far
    int32_t firstLevelSlot;  // first slot of the level's own model list
    bool operator==(const LevelModelTable&) const = default;
};

// What level_LoadPak hands back.
struct LevelPakRef {
    _PAK_HEADER* pak;
    uint16_t slot;
};

// Colour tables of ART.CFG: per key 50 RGB entries by [region][time of day].
enum LevelColourKey : int32_t {
    LEVEL_R1_START, LEVEL_R1_END, LEVEL_R2_START, LEVEL_R2_END,
    LEVEL_R3_START, LEVEL_R3_END, LEVEL_R4_START, LEVEL_R4_END,
    LEVEL_CLOUD_START, LEVEL_CLOUD_END, LEVEL_HAZE, LEVEL_SMOKE, LEVEL_SPACE,
    LEVEL_COLOUR_KEYS
};
constexpr int32_t LEVEL_REGIONS = 10;
constexpr int32_t LEVEL_TIMES_OF_DAY = 5;
constexpr int32_t LEVEL_COLOUR_ENTRIES = LEVEL_REGIONS * LEVEL_TIMES_OF_DAY;
constexpr int32_t LEVEL_COLOUR_KEY_NAME = 12;
extern const char level_ColourKeyNames[LEVEL_COLOUR_KEYS][LEVEL_COLOUR_KEY_NAME];
// The weather's density map of an entry: a plain file name, empty for none.
constexpr int32_t LEVEL_PARTICLE_MAP_NAME = 32;
struct LevelColourTables {
    uint8_t rgb[LEVEL_COLOUR_KEYS][LEVEL_COLOUR_ENTRIES][4];  // red, green, blue, 0
    int32_t brighten[LEVEL_COLOUR_ENTRIES][5];
    int32_t coolHaze;
    // The falling particle field's density map by entry (key particle_map).
    char particleMap[LEVEL_COLOUR_ENTRIES][LEVEL_PARTICLE_MAP_NAME];
};
// The density map file of the level's region and time of day ("" none).
const char* level_ParticleMapName(void);

// Level lists (4-byte object pointers in the original, native here).
struct LevelLists {
    ObjectRecord** sam;             // "SAM List", 512
    ObjectRecord** bombTarget;      // "Level.bomb_target_list", 512
    ObjectRecord** baseMarker;      // "Level.base_marker_list", 256
    ObjectRecord** wildWeasel;      // "Level.wild_weasel_list", 512
    ObjectRecord** lasedTarget;     // "Level.lased_target_list", 512
    bool operator==(const LevelLists&) const = default;
};
// Forgets the lists when the level memory that holds them goes.
void level_ListsForget(void);
// Entries of the radar list ("SAM List").
constexpr int32_t LEVEL_RADAR_LIST_ENTRIES = 512;
// Puts a radar site into the first free entry of the radar list; -1 when
// this process keeps no lists or the list is full.
int32_t level_RadarListAdd(ObjectRecord* object);

// Mission options block, copied from the front end's copy before a campaign
// or single mission. Its first 2048 bytes are the destroyed table (by placed
// serial), the rest the mission state table (by state index).
constexpr uint32_t LEVEL_MISSION_OPTIONS_SIZE = 2832;
constexpr uint32_t LEVEL_DESTROYED_TABLE_SIZE = 2048;
constexpr uint32_t LEVEL_STATE_TABLE_SIZE = LEVEL_MISSION_OPTIONS_SIZE - LEVEL_DESTROYED_TABLE_SIZE;

// The level's fonts: small, arial11n, key13bna, key16bna, key11bna and the
// settings' font.
constexpr int32_t LEVEL_FONTS = 6;

// The text of item n of the game data file, or null when it is missing.
const char* level_GameText(uint32_t n);
constexpr uint32_t LEVEL_RECORD_NAME_COUNT = 10;

// The world's data steps of the level's loads, which the network's
// sequences (level_LoadServer, level_LoadClient, net/levelload.h) run in
// their order between the other rooms' parts.
struct TriggerActionEntry;
// Server, steps 1 to 12: the level memory's start marker, the palette, the
// default models, the mission options, the mission file (its actions bound
// to the table given), the game data, the fonts, the palette's remap, the
// display mode and ART.CFG. Returns the tick count at the start.
uint32_t level_ServerDataLoad(const TriggerActionEntry* actions);
// The level tables of step 13: region and time of day clamped, the texture
// table and the depth tiles, the model count reset (the weapons' models
// come next); then the fixed effect models and the sun or moon (in a
// multiplayer game the level's own models start at slot 64); then the
// level's palette objects, the level lists and the flag area.
void level_TablesBegin(void);
void level_FixedModelsLoad(void);
void level_TablesEnd(void);
// The fixed effect models in their load order.
constexpr int32_t LEVEL_EFFECT_MODELS = 20;
constexpr int32_t LEVEL_EFFECT_MODEL_NAME = 12;
extern const char level_EffectModels[LEVEL_EFFECT_MODELS][LEVEL_EFFECT_MODEL_NAME];
// The haze's depth and shift from the cool-haze flag.
void level_HazeSet(void);
// The fog colours of the 16-bit light and haze tables: the level's haze
// colour (A, the far world's haze) and its smoke colour (B), from the
// current colours; the palette objects' tables are built with them next.
void level_FogColoursSet(void);
// Step 14: the mission's model list.
void level_MissionModelsLoad(void);
// Steps 19 to 21: the load time, the player limits, the dedicated server's
// menu table and the end marker.
void level_ServerLoadEnd(uint32_t startTicks);
// A fresh model table: the default model first, in every numbered slot, and
// nothing above them. Every slot of the level that went before named its
// memory, which is gone.
void level_ModelTableStart(void);
// Client: the owner key, the start marker and (without the server beside
// it) the palette; then the game data, the fonts and the display mode; the
// models the server named; the card's fog; the player limits; the player's
// aircraft model (the default model, with the variant word reset, where the
// type names none); the palette copy (false without a level palette); the
// shade table and the end marker.
void level_ClientLoadBegin(void);
void level_ClientFilesLoad(void);
void level_ClientModelsLoad(const uint8_t* levelRecord, size_t recordSize);
void level_CardFogSet(void);
// The virtual cursor's images did not load: the message box, then the end.
[[noreturn]] void level_CursorsFailed(const char* const names[3]);
void level_ClientPlayerLimitsSet(void);
void level_PlayersPlaneChoose(const char* model);
bool level_PaletteCopyTake(void);
void level_ClientLoadEnd(void);
int32_t level_LoadPak(LevelPakRef* out, const char* name);
void level_LoadPakInSlot(int32_t slot, const char* name);
void level_LoadModels(const uint8_t* names, int32_t count);
void level_LoadModelsPacked(const char* names, size_t size, int32_t count);
// What of such a list this copy cannot load, written into `why` (a name
// that ends outside the list or is not a plain file name of the game's
// folder, a file it does not have): false when it can load them all.
bool level_PackedModelsMissing(const char* names, size_t size, int32_t count, char* why, size_t whySize);
void level_LoadPlayersPlane(const char* name);
void level_ParseArtCfg(void);
// Parses ART.CFG text already loaded into the section parser.
void level_ArtCfgRead(void);
// Current colours and brighten record from region and time of day.
void level_CurrentColoursSelect(void);
void level_PaletteApply(void);
void level_PaletteFadeOut(const uint8_t* palette, int32_t step);
void level_PaletteFadeIn(const uint8_t* palette, int32_t step);
void level_WaitTicks(void);
int32_t level_MultiplayerMapNames(uint32_t modeBits);
void level_PalrefRelease(void);
void level_PalrefReset(void);

// Map items and the other level services other subsystems read. A map item
// (array 1 of the mission) marks a placed object on the mission map.
struct LevelMapItem {
    uint8_t kind;          // 0 none, 1 a placed object
    uint8_t revealMode;    // 0 shown from the start, 1 once its trigger flag is set
    uint16_t index;        // placed object (item index of level_ItemDescTable)
    uint16_t triggerFlag;  // trigger flag number of reveal mode 1
};
// Record n of the mission's array 1; false (cleared) beyond it.
bool level_MapItem(uint32_t n, LevelMapItem* out);
// The level's item descriptions: the mission's placed-object records by
// item index, LEVEL_ITEM_DESC_SIZE bytes each, and their number in `count`;
// null (count 0) without a mission. A record's description kind (0 and 2
// name it) and its name index are the bytes at LEVEL_ITEM_DESC_KIND and
// LEVEL_ITEM_DESC_NAME.
const uint8_t* level_ItemDescTable(uint32_t* count);
constexpr uint32_t LEVEL_ITEM_DESC_SIZE = 76;
constexpr uint32_t LEVEL_ITEM_DESC_KIND = 34;
constexpr uint32_t LEVEL_ITEM_DESC_NAME = 35;
constexpr uint32_t LEVEL_FLIGHT_STATE_SIZE = 17854;
// A turn point of the player's route: x and z, and the height (world units)
// the autopilot flies it at.
struct LevelWaypoint {
    int32_t x, z;
    int32_t y;
};
struct LevelWaypointList {
    int32_t count;
    LevelWaypoint entries[32];
};

// ---- The level's state, by lifetime ----------------------------------------

// What the front end chooses, the level's colours and the rest that lives
// for the program's run (each load sets it anew where it uses it).
struct LevelProcess {
    // Set by the front end and the launch before each flight.
    GameModeFlags level_GameMode{};
    LevelMissionNames level_MissionNames{};
    // A mission file chosen by the front end (empty for none); longer than
    // 95 characters is refused.
    char level_UserMission[256]{};
    // Region 0..9 (-1: the mission file decides), time of day 0..4, night
    // flag.
    int32_t level_Region = 0;
    int32_t level_TimeOfDay = 0;
    int32_t level_Night = 0;
    // A time of day forced by the settings; -1 for none.
    int32_t level_TimeOfDayForced = -1;
    // Multiplayer map index 0..9 of the rotation.
    int32_t level_MapIndex = 0;
    // ART.CFG section "LOCALE" overrides the mission and its region (off).
    int32_t level_LocaleOverride = 0;
    // Further fixed models of a single-player level, supplied at run time:
    // a null-terminated list of names, or null.
    const char* const* level_SinglePlayerModels = nullptr;
    // The front end's copy of the mission options block.
    uint8_t level_MissionOptionsFrontEnd[LEVEL_MISSION_OPTIONS_SIZE]{};
    // The level's copy; it stays after the level for the pages that show
    // the goals.
    uint8_t level_MissionOptions[LEVEL_MISSION_OPTIONS_SIZE]{};
    // The level palette object, or null when the level has none; whether
    // the palette objects were made by a loader (and so must be freed with
    // it), and whether they were reset for this load.
    PALREF* level_Palref = nullptr;
    bool palrefsMade = false;
    bool palrefsReset = false;
    // The colour tables of ART.CFG and the current entry of each (selected
    // by region and time of day).
    LevelColourTables level_Colours{};
    const uint8_t* level_ColourCurrent[LEVEL_COLOUR_KEYS]{};
    // The current brighten record of the level's region and time of day
    // (brightness, contrast, red, green and blue gains, each 0..255).
    int32_t level_Brighten[5] = {128, 128, 128, 128, 128};
    // Haze depth and shift of the level.
    int32_t level_HazeDepth = 0x8000000;
    int32_t level_HazeShift = 6;
    // Palette-dependent values, each repeated over the word: in 8-bit modes
    // the palette indices of grey 239 and of the space colour, in 16-bit
    // modes the pixels of cloud end and of space.
    uint32_t level_Grey239Value = 0;
    uint32_t level_SpaceValue = 0;
    // The palette index of the MFD colour (dark green), set with the tables
    // above.
    int32_t level_MfdColour = 0;
    // The 768-byte level palette copy of the client.
    uint8_t level_PaletteCopy[768]{};
    // Owner key of the named blocks that belong to the current level.
    uint32_t level_OwnerKey = 0;
    // The marker blocks of the two halves.
    LevelMarkers level_Markers{};
    // The level's 76-byte flag area.
    uint8_t level_FlagArea[76]{};
    // The client's player limits of its game record.
    int32_t level_ClientPlayerLimits[3]{};
    // The packed model names the client received from the server; the level
    // record's 16-bit word at offset 10 counts them.
    const char* level_PackedNames = nullptr;
    uint32_t level_PackedNamesSize = 0;
    // The slot each fixed effect model got.
    int32_t level_EffectModelSlots[LEVEL_EFFECT_MODELS]{};
    uint8_t level_FlightState[LEVEL_FLIGHT_STATE_SIZE]{};
    LevelWaypointList level_WaypointList{};
    // The fonts' records that world_Flight.level.level_Fonts points to.
    BitmapFont fonts[LEVEL_FONTS]{};
};

// What the server's level holds, cleared where it is loaded and dropped.
struct LevelServerLevel {
    // The level's mission; null without one (a client that joined a remote
    // game).
    _ORF* level_Mission = nullptr;
    // The level's two sound-trigger records.
    uint8_t level_SoundTriggerRecords[2][200]{};
    // Ticks the server load took; 1 while the level tables are being built.
    uint32_t level_LoadTicks = 0;
    int32_t level_Loading = 0;
    // The server's player limits of its game record.
    int32_t level_ServerPlayerLimits[3]{};
    // The second table file of a dedicated server ("KRXMENU.BIN").
    void* level_MenuTable = nullptr;
    // The level lists, in the level's memory: made by the level tables'
    // build wherever a client flies (beside the server, or a client of a
    // remote game on its own, whose level's end forgets them,
    // level_ListsForget).
    LevelLists level_Lists{};
    bool operator==(const LevelServerLevel&) const = default;
};

// What lives in the flight's memory: the game texts, fonts and models and
// the player's aircraft model; nothing reaches them once the flight's
// memory goes (each level load sets them anew).
struct LevelFlight {
    // The game data table of the level.
    void* level_GameData = nullptr;
    BitmapFont* level_Fonts[LEVEL_FONTS]{};
    LevelModelTable level_Models{};
    // The player aircraft's model (level_LoadPlayersPlane), and the two
    // other player model pointers the client stop clears.
    _PAK_HEADER* level_PlayerModel[3]{};
    // The client's shade table.
    uint8_t* level_ShadeTable = nullptr;
    bool operator==(const LevelFlight&) const = default;
};

// A name taken from the network: terminated inside its field and a plain
// file name (no separator, no "..").
bool level_NameIsPlain(const char* name, size_t field);
