// The mission writer of the builder (layout in docs/formats.md) and the
// sample mission "F1M1.ORF" on the sample terrain.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "mkdata.h"
#include "world/orf.h"

// The sample mission: the one a launch from the environment flies unless
// another is named (its reference file is the terrain's).
constexpr const char* MK_SAMPLE_MISSION = "SAMPLE.ORF";
constexpr const char* MK_SAMPLE_REFERENCE = "F1M1.REF";
// The AI aircraft's model: its index in the sample mission's model list.
constexpr uint16_t MK_MODEL_JET = 4;
// The flak sites' model.
constexpr uint16_t MK_MODEL_FLAK = 5;

// The store list (array 2: store key and count) of the sample mission and
// the missions made from it. The briefing's default loadout hangs it as the
// aircraft's own set-up does, but for the inner pylons' fuel tanks: the
// centre tank, AIM-9M on the wing pylons, AIM-120 on the tips, three AGM-65G
// on each middle pylon and two Mk 82 on each inner one (a pylon carries one
// kind of store, so no tank goes beside the bombs).
inline const std::vector<std::pair<uint16_t, uint16_t>> MK_STANDARD_STORES = {
    {10, 1}, {1, 2}, {2, 2}, {16, 6}, {30, 4}};
// Store list records (array 2) of the pairs.
std::vector<uint8_t> mkdata_StoreList(const std::vector<std::pair<uint16_t, uint16_t>>& stores);

struct MkMessage {
    std::string name;    // 32 bytes
    std::string sample;  // 16 bytes: the speech sample
};

struct MkMission {
    uint32_t magic = ORF_MAGIC;
    uint32_t version = ORF_VERSION;
    uint8_t region = 0;     // 0-based
    uint8_t timeOfDay = 1;  // 1-based, as stored
    std::string textName;   // empty: the text table follows the arrays
    std::string depthName, waterName, shadowName, tilesName, referenceName, skyName;
    std::vector<uint8_t> array1;  // records of 8 bytes, as stored
    std::vector<uint8_t> array2;  // records of 8 bytes
    std::vector<std::string> models;
    std::vector<OrfPlaced> placed;
    std::vector<std::vector<uint8_t>> array5;  // groups of 12-byte items, as stored
    std::vector<std::vector<OrfStartItem>> starts;  // by side
    std::vector<std::vector<OrfWaypoint>> routes;   // AI routes: the groups of array 6 after the sides
    std::vector<OrfTrigger> triggers;
    std::vector<uint32_t> counters;
    std::vector<MkMessage> messages;
    bool triggerBlock = false;
    int32_t blockValue = 0;
    std::vector<std::array<int32_t, 9>> nodes;
    std::vector<std::array<int32_t, 7>> actions;
    std::vector<std::array<int32_t, 3>> arguments;
    std::array<int32_t, 3> closingValues = {0, 0, 0};
    std::vector<uint8_t> text;  // the text table image (embedded or not)
    uint8_t options = 0;        // header byte 132; bit 0: always listed
};

// The file image.
std::vector<uint8_t> mkdata_MissionBuild(const MkMission& mission);
// The region-1 names of the sample terrain, and the reference file given.
void mkdata_MissionTerrainNames(MkMission* mission, const std::string& reference);
// The sample mission: 16 player starts on the runway (two sides), statics,
// AI units, a trigger that plays a message when a player enters, the
// compiled action of that trigger, and its text table inside the file.
MkMission mkdata_SampleMission(void);
// The sample mission's text table with the given goals as "MISS 1 GOALS".
std::vector<MkTableGroup> mkdata_SampleMissionText(const std::vector<MkTableItem>& goals);
// The sample mission's AI units, steps and routes (mission_ai.cpp).
void mkdata_MissionAddAi(MkMission* mission);
// The sample mission's patrol fours made hostile to the players and armed
// (short- and long-range missiles and gun), engaging at every waypoint of their boxes: they attack
// a player who comes within their search range.
void mkdata_MissionArmPatrols(MkMission* mission);
// The sample mission's SAM site (and its flak site beside it) moved this
// many cells north of the runway (the SAM stands 26 cells out, in reach of
// an aircraft on the runway, the flak 8): beyond the SAM's search range of
// about 30 cells, the players can take off, or wait at their spawn points,
// before they meet them.
constexpr int32_t MK_SAM_CLEAR_CELLS = 50;
void mkdata_MissionSamAway(MkMission* mission);
// The parked two-ship flight (group 1), which takes off and hunts the
// players with missiles and gun, taken out.
void mkdata_MissionWithoutHunters(MkMission* mission);
// The placed objects numbered again from 1 in their order.
void mkdata_MissionRenumber(MkMission* mission);
int mkdata_WriteMissions(const std::string& dir);
// A listed mission ("F<file>M<mission>.ORF"): the sample level without its
// test traffic, with the mission's own targets, threats, route, goals (one
// goal-action trigger each) and briefing (mission_goals.cpp).
MkMission mkdata_ListedMission(int32_t file, int32_t mission, const char* title, const char* description);
// How the mission map shows the sample mission's objects (map_write.cpp).
void mkdata_MissionMapParts(MkMission* mission);

// The sample level's other files (level_write.cpp): the fixed effect
// models, "sun.pak", "moon.pak", the sample mission's models and "B2.PAK";
// ART.CFG's text; the multiplayer maps "QJDM01" and "QJCTF01" (the sample
// mission on the sample terrain with their own reference files). Models,
// "HTN_26.PCX" and "VCURSOR1.PCX".."VCURSOR3.PCX" go into KRX.PFF.
struct MkModelFile;
std::vector<MkModelFile> mkdata_LevelModelFiles(void);
// The base height of one of those models (from its origin down to its
// bottom): a unit of it stands on the ground that far above the terrain.
int32_t mkdata_LevelModelBaseHeight(const std::string& file);
std::string mkdata_ArtCfgText(void);
MkMission mkdata_MultiplayerMission(bool deathmatch);
// A capture-the-flag map's flags: one standing object of 128 hit points
// for each team at either end of the runway (team B's on the first player
// start's take-off line); no other standing object keeps a team bit.
void mkdata_MissionFlags(MkMission* m);
int mkdata_WriteLevel(const std::string& dir);
