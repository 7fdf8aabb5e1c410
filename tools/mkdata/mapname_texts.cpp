// Texts of the game data file for the mission map's item names and the
// flight-end banner: the banner lines (15 + outcome) and the place and
// object name words from 177 on, and past the team colours those of the
// airbase and the hostile items (27 + index); from 177 + 20 on, the words
// of the sample missions' ground groups.
#include "mkdata.h"

std::vector<MkGameText> mkdata_MapNameTexts(void) {
    return {
        {15, "BANNER_NONE", "MISSION IN PROGRESS"},
        {16, "BANNER_WON", "MISSION ACCOMPLISHED"},
        {17, "BANNER_FAILED", "MISSION FAILED"},
        {18, "BANNER_LEFT", "MISSION ABANDONED"},
        {177, "NAME_HANGAR", "HANGAR"},
        {178, "NAME_RUNWAY", "RUNWAY"},
        {179, "NAME_SAM_SITE", "SAM SITE"},
        {180, "NAME_FLAK_SITE", "FLAK SITE"},
        {181, "NAME_RADAR", "RADAR"},
        {182, "NAME_LAKE", "LAKE"},
        {183, "NAME_BRIDGE", "BRIDGE"},
        {184, "NAME_DEPOT", "DEPOT"},
        {177 + MK_MAPWORD_TOWER, "NAME_TOWER", "TOWER"},
        {177 + MK_MAPWORD_AIRCRAFT, "NAME_AIRCRAFT", "AIRCRAFT"},
        {27 + MK_MAPWORD_ENEMY_TANK, "NAME_ENEMY_TANK", "TANK"},
        {27 + MK_MAPWORD_ENEMY_HANGAR, "NAME_ENEMY_HANGAR", "HANGAR"},
        {27 + MK_MAPWORD_ENEMY_TOWER, "NAME_ENEMY_TOWER", "TOWER"},
        {27 + MK_MAPWORD_ENEMY_AIRCRAFT, "NAME_ENEMY_AIRCRAFT", "AIRCRAFT"},
        {27 + MK_MAPWORD_FIELD, "NAME_FIELD", "HOME FIELD"},
        {177 + MK_GROUP_BATTERY, "GROUP_BATTERY", "BATTERY"},
        {177 + MK_GROUP_RADAR, "GROUP_RADAR", "RADAR"},
        {177 + MK_GROUP_COLUMN, "GROUP_COLUMN", "COLUMN"},
        {177 + MK_GROUP_GUARD, "GROUP_GUARD", "GUARD"},
        {177 + MK_GROUP_STRIP, "GROUP_STRIP", "STRIP"},
        {177 + MK_GROUP_LAKE, "GROUP_LAKE", "LAKE"},
        {177 + MK_GROUP_OUTPOST, "GROUP_OUTPOST", "OUTPOST"},
        {177 + MK_GROUP_RANGE, "GROUP_RANGE", "RANGE"},
    };
}
