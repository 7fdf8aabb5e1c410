// Level loading.
#include "world/level.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file.h"
#include "base/filetable.h"
#include "base/life.h"
#include "base/ini.h"
#include "base/math.h"
#include "base/mem.h"
#include "base/text.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pal_hicolor.h"
#include "display/rast.h"
#include "display/vid.h"
#include "platform/simlog.h"
#include "platform/timer.h"
#include "base/appstr.h"
#include "base/fatal.h"
#include "display/hw3dlist.h"
#include "display/loadwin.h"
#include "base/runner.h"
#include "base/settings.h"
#include "base/app.h"
#include "sound/snd.h"
#include "world/gamemode.h"
#include "world/levelseq.h"
#include "world/objarray.h"
#include "world/orf.h"
#include "world/pak.h"
#include "world/terrain.h"
#include "world/trigaction.h"
#include "world/world_state.h"

// Drops the five server list pointers by resetting the record to its default. The memory they
// pointed at is not freed here. Until ListsMake runs again, level_RadarListAdd returns -1 because
// the SAM list is null.
void level_ListsForget(void) { world_ServerLevel.level.level_Lists = LevelLists{}; }

// Puts the object in the first null entry of the SAM list and returns 0. It returns -1 for a null
// object, lists not yet made, or all LEVEL_RADAR_LIST_ENTRIES entries taken. No duplicate check is
// made, so adding the same object twice uses two entries.
int32_t level_RadarListAdd(ObjectRecord* object) {
    if (!object || !world_ServerLevel.level.level_Lists.sam) return -1;
    for (int32_t i = 0; i < LEVEL_RADAR_LIST_ENTRIES; i++)
        if (!world_ServerLevel.level.level_Lists.sam[i]) {
            world_ServerLevel.level.level_Lists.sam[i] = object;
            return 0;
        }
    return -1;
}

namespace {

// The level's game texts, fonts and models are loaded into the flight's
// memory, which goes at the flight's end: nothing may reach them afterwards
// (each level load sets them anew).
void LevelFlightForget(void) { world_Flight.level = {}; }
LIFE_RESET(LIFE_FLIGHT, LevelFlightForget, "level")

// The server's level: its mission, its tables' words and limits.
void LevelServerForget(void) { world_ServerLevel.level = {}; }
LIFE_RESET(LIFE_SERVER_LEVEL, LevelServerForget, "level")

}  // namespace

// Looks up item n in the game-data table that GameDataLoad stored in the flight record. Returns
// null before any load, after the flight reset clears world_Flight.level, or when the table has no
// such item.
const char* level_GameText(uint32_t n) {
    if (!world_Flight.level.level_GameData) return nullptr;
    const FileTableEntry* e = file_TableEntryGet(static_cast<const FileTable*>(world_Flight.level.level_GameData), n);
    return e ? e->text : nullptr;
}

// The k-th name here is read by ColourRead into level_Colours.rgb[k], so the order must follow the
// colour key indices such as LEVEL_HAZE and LEVEL_SMOKE. Each name gets a suffix: "haze" is looked
// up as "haze_rgb", else "haze_red", "haze_green" and "haze_blue".
const char level_ColourKeyNames[LEVEL_COLOUR_KEYS][LEVEL_COLOUR_KEY_NAME] = {
    "r1_start", "r1_end", "r2_start", "r2_end", "r3_start", "r3_end", "r4_start",
    "r4_end", "cloud_start", "cloud_end", "haze", "smoke", "space",
};

namespace {

// Loaded first by level_ModelTableStart, which copies it into every numbered slot. It is also the
// player's plane when no model is chosen.
constexpr const char* kDefaultModel = "boo.pak";
constexpr const char* kLevelPalette = "genpak.pcx";
// The game-data item whose text must parse as 6; otherwise GameDataLoad stops with the second
// fatal box.
constexpr uint32_t kGameDataVersionItem = 1021;

// Files for font slots 0 to 4. FontsLoad takes slot 5's name from the product record, and a
// dedicated server swaps slot 0 for "small320.pcx".
const char kFontNames[5][16] = {"small640.pcx", "arial11n.pcx", "key13bna.pcx", "key16bna.pcx", "key11bna.pcx"};

// Colour slots the level palette refills: {red, green, blue, slot}, ended by
// a null slot.
// {red, green, blue, slot}. Slot 0 is the menus' and overlays' text colour
// (white) and slot 10 their shadow and "not available" colour (black).
const uint8_t kColourSlots[][4] = {
    {255, 255, 255, 0}, {0, 0, 0, 1},     {255, 255, 255, 2}, {255, 0, 0, 3},     {0, 255, 0, 4},
    {0, 0, 255, 5},     {255, 255, 0, 6}, {128, 128, 128, 7}, {0, 128, 0, 8},     {0, 255, 255, 9},
    {0, 0, 0, 10},
};

// Returns v when it lies within lo..hi inclusive, else the fallback rather than the nearer bound:
// Clamp(7, 0, 4, 0) gives 0, not 4.
int32_t Clamp(int32_t v, int32_t lo, int32_t hi, int32_t otherwise) { return (v < lo || v > hi) ? otherwise : v; }

// Index of the current region and time-of-day pair in the colour tables, laid out row by row per
// region. Region 2 and time 3 give 2 * LEVEL_TIMES_OF_DAY + 3. An out-of-range region or time
// counts as 0.
int32_t CurrentEntry(void) {
    int32_t r = Clamp(world_Process.level.level_Region, 0, LEVEL_REGIONS - 1, 0);
    int32_t t = Clamp(world_Process.level.level_TimeOfDay, 0, LEVEL_TIMES_OF_DAY - 1, 0);
    return r * LEVEL_TIMES_OF_DAY + t;
}

// Allocates a four-byte block under the given tag, to bracket a load's memory at its start and
// end. If the allocation fails, the load stops with the fatal box naming the tag.
void* Marker(const char* tag) {
    void* m = mem_AllocEx(0, 4, tag);
    if (!m) app_FatalErrorBox("level", tag);
    return m;
}

// Loads the table named in the app record. A missing file is fatal, as is a version item that is
// absent, has no text, or is not 6. The table is kept only in the flight's level record, so the
// flight reset drops it.
void GameDataLoad(const char* loader) {
    const char* name = app_Process.app_Record.gameDataName;
    FileTable* table = file_TableLoad(name);
    if (!table) app_FatalErrorBox(loader, name);
    FileTableEntry* e = file_TableEntryGet(table, kGameDataVersionItem);
    if (!e || !e->text || atoi(e->text) != 6) app_FatalErrorBoxB(loader, name);
    world_Flight.level.level_GameData = table;
}

// Each flight font slot points at its record in world_Process only when font_Load returns 0; a
// failed font leaves the slot null, so users of level_Fonts must check it. Slot 5 also loads with
// the grey flag.
void FontsLoad(bool dedicated) {
    BitmapFont* fonts = world_Process.level.fonts;
    for (int32_t i = 0; i < LEVEL_FONTS; i++) {
        // Resetting the record first means a failed load keeps nothing from the previous level's
        // font.
        fonts[i] = BitmapFont{};
        const char* name = i == 5 ? app_ProductRecord.defaultPcx : kFontNames[i];
        if (i == 0 && dedicated) name = "small320.pcx";
        int32_t flags = i == 5 ? (FONT_LOAD_SCAN | FONT_LOAD_GREY) : FONT_LOAD_SCAN;
        world_Flight.level.level_Fonts[i] = font_Load(name, &fonts[i], flags) == 0 ? &fonts[i] : nullptr;
    }
}

// Marking palrefsMade is what lets level_PalrefRelease free this palref later. The remap is
// applied in mode 1 here, while level_PaletteApply uses mode 2. A missing palette file is fatal.
void LevelPaletteLoad(const char* loader) {
    world_Process.level.level_Palref = pal_LoadPalref(kLevelPalette);
    if (!world_Process.level.level_Palref) app_FatalErrorBox(loader, kLevelPalette);
    world_Process.level.palrefsMade = true;
    pal_ApplyRemap(world_Process.level.level_Palref, 1);
    pal_SelectMatcher(PAL_MATCH_FULL);
}

// The display mode of the level; only where a display was set up.
void DisplayModeSet(void) {
    // Does nothing without a display, before the video mode was first set, or while the card is
    // already active.
    if (!world_Process.level.level_GameMode.display || !vid_Process.vid_State.modeSetDone || hw3d_Process.hw3d_Active) return;
    static const int32_t widths[3] = {640, 800, 1024};
    static const int32_t heights[3] = {480, 600, 768};
    // GAME_RESOLUTION 0, 1 or 2 picks 640x480, 800x600 or 1024x768. Any other value falls back to
    // 0.
    int32_t mode = Clamp(settings_Process.app_Settings.GAME_RESOLUTION, 0, 2, 0);
    // A host running in its own process always gets 640x480, whatever the setting.
    if (!world_Process.level.level_GameMode.sharedProcess && world_Process.level.level_GameMode.hosting) mode = 0;
    // The colour depth of the software display comes from the settings: 8
    // bits, else 16 (the world is drawn in 8 or 16 bits only).
    const int32_t bytes = settings_Process.app_Settings.BITDEPTH_SOFTWARE == 8 ? 1 : 2;
    // With hardware acceleration on and a usable card selected, the flight
    // is drawn on the card in 16 bits; a card that refuses the mode leaves
    // the software display.
    const bool card = settings_Process.app_Settings.ENABLE_3D && hw3dlist_Process.app_Hw3dUsable && hw3d_Process.hw3d_Loaded;
    // Full screen or windowed as "Full screen game" says, whatever the
    // menus ran in.
    const int32_t flags = OTW_MODE_WIDTH | OTW_MODE_HEIGHT | OTW_MODE_DEPTH | OTW_MODE_WINDOWED | OTW_MODE_USE3D;
    const int32_t windowed = settings_Process.app_Settings.GAME_FULLSCREEN ? 0 : 1;
    bool set = false;
    // The card is tried first, at 2 bytes per pixel with the last argument 1. The software attempt
    // on the next line runs only if this one was skipped or failed.
    if (otw_Process.otw_DisplayOpen && card)
        set = otw_SetDisplayMode(flags, widths[mode], heights[mode], 2, windowed, 1) == 0;
    if (otw_Process.otw_DisplayOpen && !set) set = otw_SetDisplayMode(flags, widths[mode], heights[mode], bytes, windowed, 0) == 0;
    // A window the desktop cannot hold is shown full screen: the fallback
    // below would leave the display's surface at the menus' size.
    if (otw_Process.otw_DisplayOpen && !set && windowed)
        set = otw_SetDisplayMode(flags, widths[mode], heights[mode], bytes, 0, 0) == 0;
    // If every otw attempt failed, or no otw display is open at all, the video layer's fallback
    // sets the mode at the same size.
    if (!set) vid_SetModeWithFallback(widths[mode], heights[mode]);
    // Logs the screen's size, its bits per pixel (bytes times 8) and whether the card is active,
    // whichever path set the mode.
    plat_SimLog("display", "width=%d height=%d bits=%d card=%d", (int)otw_Process.otw_State.screen.width,
                (int)otw_Process.otw_State.screen.height, (int)otw_Process.otw_State.screen.bytesPerPixel * 8, hw3d_Process.hw3d_Active ? 1 : 0);
    // The rasteriser's pixel mode follows the depth.
    poly_SelectPixelMode(app_Process.app_Record.mmxPresent);
}

// Allocates the five server lists at fixed sizes: LEVEL_RADAR_LIST_ENTRIES SAM entries, 512 bomb
// targets, 256 base markers, 512 wild weasel and 512 lased targets. Earlier lists are overwritten
// without being freed here.
void ListsMake(void) {
    world_ServerLevel.level.level_Lists.sam =
        static_cast<ObjectRecord**>(mem_AllocEx(LEVEL_RADAR_LIST_ENTRIES * sizeof(ObjectRecord*), 4, "SAM List"));
    world_ServerLevel.level.level_Lists.bombTarget =
        static_cast<ObjectRecord**>(mem_AllocEx(512 * sizeof(ObjectRecord*), 4, "Level.bomb_target_list"));
    world_ServerLevel.level.level_Lists.baseMarker =
        static_cast<ObjectRecord**>(mem_AllocEx(256 * sizeof(ObjectRecord*), 4, "Level.base_marker_list"));
    world_ServerLevel.level.level_Lists.wildWeasel =
        static_cast<ObjectRecord**>(mem_AllocEx(512 * sizeof(ObjectRecord*), 4, "Level.wild_weasel_list"));
    world_ServerLevel.level.level_Lists.lasedTarget =
        static_cast<ObjectRecord**>(mem_AllocEx(512 * sizeof(ObjectRecord*), 4, "Level.lased_target_list"));
    // Any failed allocation is fatal, so every list is non-null after ListsMake returns.
    if (!world_ServerLevel.level.level_Lists.sam || !world_ServerLevel.level.level_Lists.bombTarget || !world_ServerLevel.level.level_Lists.baseMarker || !world_ServerLevel.level.level_Lists.wildWeasel ||
        !world_ServerLevel.level.level_Lists.lasedTarget)
        app_FatalErrorBox("level_LoadServer", "Level lists");
    // Zeroing matters because level_RadarListAdd treats a null entry as free.
    memset(world_ServerLevel.level.level_Lists.sam, 0, LEVEL_RADAR_LIST_ENTRIES * sizeof(ObjectRecord*));
    memset(world_ServerLevel.level.level_Lists.bombTarget, 0, 512 * sizeof(ObjectRecord*));
    memset(world_ServerLevel.level.level_Lists.baseMarker, 0, 256 * sizeof(ObjectRecord*));
    memset(world_ServerLevel.level.level_Lists.wildWeasel, 0, 512 * sizeof(ObjectRecord*));
    memset(world_ServerLevel.level.level_Lists.lasedTarget, 0, 512 * sizeof(ObjectRecord*));
}

}  // namespace

// level_FixedModelsLoad loads these in this order and stores entry i's table slot in
// level_EffectModelSlots[i].
const char level_EffectModels[LEVEL_EFFECT_MODELS][LEVEL_EFFECT_MODEL_NAME] = {
    "paper.pak", "husk1.pak", "husk2.pak", "husk3.pak", "husk4.pak", "flak.pak",   "ex1.pak",
    "ex2.pak",   "ex5.pak",   "ex4.pak",   "ex6.pak",   "debris.pak", "strail.pak", "fsmoke.pak",
    "chaff.pak", "flare.pak", "flames.pak", "splash1.pak", "splash3.pak", "splash2.pak",
};

// Out-of-range values become 0 here, not the nearest bound: time of day 7 becomes 0.
void level_TablesBegin(void) {
    if (world_Process.level.level_TimeOfDay < 0 || world_Process.level.level_TimeOfDay > 4) world_Process.level.level_TimeOfDay = 0;
    if (world_Process.level.level_Region < 0 || world_Process.level.level_Region > 9) world_Process.level.level_Region = 0;
    world_ServerLevel.level.level_Loading = 1;
    pak_TextureTableReset();
    depth_Init();
    // With the count at 0, the next level_LoadPak calls fill slots from 0, overwriting the entries
    // already there.
    world_Flight.level.level_Models.count = 0;
}

// Loads the effect models, then the single-player list (null-terminated, single-player only), then
// the sun for time 0 or the moon for any other time. In multiplayer, more fixed models than
// LEVEL_MULTIPLAYER_FIRST_MODEL is fatal. Fewer leave a gap, because the count is raised to that
// number, so mission models always start at that fixed slot.
void level_FixedModelsLoad(void) {
    LevelPakRef ref;
    for (int32_t i = 0; i < LEVEL_EFFECT_MODELS; i++) {
        level_LoadPak(&ref, level_EffectModels[i]);
        world_Process.level.level_EffectModelSlots[i] = ref.slot;
    }
    if (world_Process.level.level_GameMode.singlePlayer && world_Process.level.level_SinglePlayerModels)
        for (const char* const* n = world_Process.level.level_SinglePlayerModels; *n; n++) level_LoadPak(&ref, *n);
    level_LoadPak(&ref, world_Process.level.level_TimeOfDay == 0 ? "sun.pak" : "moon.pak");
    if (!world_Process.level.level_GameMode.singlePlayer) {
        if (world_Flight.level.level_Models.count > LEVEL_MULTIPLAYER_FIRST_MODEL)
            app_FatalErrorBox("level_LoadServer", "fixed models");
        world_Flight.level.level_Models.count = LEVEL_MULTIPLAYER_FIRST_MODEL;
    }
}

// Makes the level palref if it is still missing; failing here is not fatal. Builds the terrain
// palref from its tile palette, makes the server lists where a client flies, clears the flag area,
// and lowers the loading flag.
void level_TablesEnd(void) {
    if (world_Process.level.level_GameMode.display && !world_Process.level.level_Palref) {
        world_Process.level.level_Palref = pal_LoadPalref(kLevelPalette);
        if (world_Process.level.level_Palref) world_Process.level.palrefsMade = true;
    }
    // The terrain's palette object, from the depth tiles' own palette.
    if (world_Process.level.level_GameMode.display && !world_Process.terrain.terrain_Palref && world_Process.terrain.depth_Level.tiles) {
        // The tile palette holds 256 RGB triples. Each becomes a 4-byte entry with red and blue
        // swapped and the fourth byte left 0: tile bytes (10, 20, 30) become (30, 20, 10, 0).
        uint8_t rgbx[1024] = {};
        for (int32_t n = 0; n < 256; n++) {
            rgbx[n * 4 + 0] = world_Process.terrain.depth_Level.tilePalette[n * 3 + 2];
            rgbx[n * 4 + 1] = world_Process.terrain.depth_Level.tilePalette[n * 3 + 1];
            rgbx[n * 4 + 2] = world_Process.terrain.depth_Level.tilePalette[n * 3 + 0];
        }
        world_Process.terrain.terrain_Palref = pal_CreatePalrefFromRgbx(rgbx);
        if (world_Process.terrain.terrain_Palref) world_Process.level.palrefsMade = true;
    }
    // Wherever a client flies: beside the server, or on its own.
    if (world_Process.level.level_GameMode.sharedProcess || !world_Process.level.level_GameMode.hosting) ListsMake();
    memset(world_Process.level.level_FlagArea, 0, sizeof world_Process.level.level_FlagArea);
    world_ServerLevel.level.level_Loading = 0;
}

// Cool haze halves the haze depth (0x4000000 instead of 0x8000000) and raises the shift from 6 to
// 7.
void level_HazeSet(void) {
    world_Process.level.level_HazeDepth = world_Process.level.level_Colours.coolHaze ? 0x4000000 : 0x8000000;
    world_Process.level.level_HazeShift = world_Process.level.level_Colours.coolHaze ? 7 : 6;
}

// Takes both colours from the pointers set by level_CurrentColoursSelect. A pointer still null
// leaves that fog colour as it was.
void level_FogColoursSet(void) {
    // Without them the haze rows fade the far terrain (and the near world
    // in the cloud fog) to black, where the card fades it to the haze.
    const uint8_t* haze = world_Process.level.level_ColourCurrent[LEVEL_HAZE];
    const uint8_t* smoke = world_Process.level.level_ColourCurrent[LEVEL_SMOKE];
    if (haze) pal_SetFogColourA(haze[0], haze[1], haze[2]);
    if (smoke) pal_SetFogColourB(smoke[0], smoke[1], smoke[2]);
}

namespace {

// The loading-status line, while the loading window is up.
void StatusShow(const char* text) {
    // When the loading window is closed, the text is dropped and not shown later.
    if (loadwin_Process.app_Loading.open) app_LoadingCaptionSet(text);
}

// Stores only the pointer, so the text must stay alive as long as the table uses it.
void ModelNameStore(int32_t slot, const char* name) { world_Flight.level.level_Models.name[slot] = name; }

// The next free slot of the table, or the fatal box.
int32_t NextSlot(const char* loader, const char* name) {
    // A count outside 0..LEVEL_MODEL_SLOTS-1 is fatal, so the returned slot is always a valid
    // index. The post-increment leaves the count one past it: a count of 12 returns 12 and leaves
    // 13.
    if (world_Flight.level.level_Models.count < 0 || world_Flight.level.level_Models.count >= LEVEL_MODEL_SLOTS) app_FatalErrorBox(loader, name);
    return world_Flight.level.level_Models.count++;
}

// A colour of ART.CFG: "%s_rgb" (three numbers separated by commas or line
// ends), else "%s_red", "%s_green", "%s_blue".
bool ColourRead(const char* section, const char* colour, uint8_t* out) {
    char key[40];
    char value[128];
    snprintf(key, sizeof key, "%s_rgb", colour);
    // The "_rgb" form wins whenever that key exists, even if the separate channel keys are also
    // present.
    if (ini_SectionKeyGet(section, key, value, sizeof value, nullptr)) {
        int32_t got[3] = {0, 0, 0};
        int32_t n = 0;
        const char* p = value;
        char line[128];
        for (;;) {
            // Reads up to three numbers from the current text, skipping spaces and commas before
            // each. atoi takes the number's leading digits, then the cursor jumps to the next
            // comma: "10, 20,30" gives 10, 20 and 30.
            while (n < 3 && *p) {
                while (*p == ' ' || *p == ',') p++;
                if (!*p) break;
                got[n++] = atoi(p);
                while (*p && *p != ',') p++;
            }
            // With fewer than three numbers, reading goes on to the following INI lines. It stops
            // at end of file, at a section header, or at a line starting with anything but a
            // digit, minus, space or comma.
            if (n >= 3) break;
            if (!ini_LineNext(line, sizeof line)) break;
            if (line[0] == '[') break;
            p = line;
            if (!((*p >= '0' && *p <= '9') || *p == '-' || *p == ' ' || *p == ',')) break;
        }
        // Numbers never found stay 0, so "255,128" gives (255, 128, 0). The key's presence alone
        // makes the result true.
        for (int32_t i = 0; i < 3; i++) out[i] = static_cast<uint8_t>(got[i]);
        return true;
    }
    // Fallback: each channel key found sets only its own byte, and the other bytes keep whatever
    // out held. The result is true if any of the three was found.
    static const char parts[3][6] = {"red", "green", "blue"};
    bool any = false;
    for (int32_t i = 0; i < 3; i++) {
        int32_t number = 0;
        snprintf(key, sizeof key, "%s_%s", colour, parts[i]);
        if (ini_SectionKeyGet(section, key, nullptr, 0, &number)) {
            out[i] = static_cast<uint8_t>(number);
            any = true;
        }
    }
    return any;
}

}  // namespace

// Accepts a name of length 1 to field-1 with no "..", slash, backslash or colon, so it cannot name
// another folder or drive. "a.pak" passes; "../a.pak" and "c:x" fail. A name with no terminator
// within field bytes is refused.
bool level_NameIsPlain(const char* name, size_t field) {
    if (!name) return false;
    size_t n = strnlen(name, field);
    if (n == 0 || n >= field) return false;
    if (strstr(name, "..")) return false;
    for (size_t i = 0; i < n; i++)
        if (name[i] == '/' || name[i] == '\\' || name[i] == ':') return false;
    return true;
}

// A failed load or a full table is fatal. The return value is the 0-based slot plus one, so the
// first slot returns 1, while out->slot holds the slot itself.
int32_t level_LoadPak(LevelPakRef* out, const char* name) {
    _PAK_HEADER* pak = pak_Load(name);
    if (!pak) app_FatalErrorBox("level_LoadPak", name);
    int32_t slot = NextSlot("level_LoadPak", name);
    if (out) {
        out->pak = pak;
        out->slot = static_cast<uint16_t>(slot);
    }
    world_Flight.level.level_Models.pak[slot] = pak;
    // The name text of the loaded-PAK node outlives the caller's.
    ModelNameStore(slot, nullptr);
    // Scans the loaded-PAK list for the node holding this header. The last match wins, and the
    // name stays null if none matches.
    for (_PAK_ENTRY* e = world_Flight.pak.pak_List.head; e; e = e->next)
        if (e->pak == pak) world_Flight.level.level_Models.name[slot] = e->name;
    return slot + 1;
}

// Fills an explicit numbered slot without touching the count. A slot outside
// 0..LEVEL_NUMBERED_SLOTS-1 ends with a fatal message naming the slot and file. A failed load is
// fatal too.
void level_LoadPakInSlot(int32_t slot, const char* name) {
    if (slot < 0 || slot >= LEVEL_NUMBERED_SLOTS) {
        char text[256];
        snprintf(text, sizeof text, "Error! level_LoadPakInSlot (%ld, \"%s\")!", static_cast<long>(slot),
                 name ? name : "");
        app_FatalMessage(text);
    }
    _PAK_HEADER* pak = pak_Load(name);
    if (!pak) app_FatalErrorBox("level_LoadPakInSlot", name);
    world_Flight.level.level_Models.pak[slot] = pak;
    world_Flight.level.level_Models.name[slot] = nullptr;
}

// Loads count fields of 16 bytes each into successive slots from the current count, recording the
// first in firstLevelSlot. An empty field still takes its slot, with a null PAK, so slot numbers
// follow field positions.
void level_LoadModels(const uint8_t* names, int32_t count) {
    world_Flight.level.level_Models.firstLevelSlot = world_Flight.level.level_Models.count;
    char status[96];
    for (int32_t i = 0; i < count; i++) {
        const char* field = reinterpret_cast<const char*>(names + 16 * i);
        char name[17];
        // Copying into 17 bytes and terminating makes a full 16-character field usable as a C
        // string.
        memcpy(name, field, 16);
        name[16] = 0;
        int32_t slot = NextSlot("level_LoadModels", name);
        if (name[0] == 0) {
            world_Flight.level.level_Models.pak[slot] = nullptr;
        } else {
            snprintf(status, sizeof status, "level_LoadModels : Loading '%s'", name);
            StatusShow(status);
            _PAK_HEADER* pak = pak_Load(name);
            if (!pak) app_FatalErrorBox("level_LoadModels", name);
            world_Flight.level.level_Models.pak[slot] = pak;
        }
        // A 16-character field has no terminator: the slot keeps the loaded
        // node's copy of the name.
        world_Flight.level.level_Models.name[slot] = "";
        // An empty field keeps "" as its name. Otherwise the name is taken from the matching
        // loaded node, the last match winning.
        for (_PAK_ENTRY* e = world_Flight.pak.pak_List.head; e && name[0]; e = e->next)
            if (e->pak == world_Flight.level.level_Models.pak[slot]) world_Flight.level.level_Models.name[slot] = e->name;
    }
    snprintf(status, sizeof status, "level_LoadModels : Models loaded successfully");
    StatusShow(status);
}

namespace {
// The next name of a packed list: false when it does not end inside the
// list.
bool PackedNameNext(const char* names, size_t size, size_t* at, const char** name, size_t* n) {
    // Fails for a null buffer or an offset at or past the end. Otherwise the name at *at must end
    // within size, and the offset moves past its terminator. In "a.pak\0b.pak\0" with size 12, the
    // first call gives "a.pak", n 5, and moves at to 6.
    if (!names || *at >= size) return false;
    *name = names + *at;
    *n = strnlen(*name, size - *at);
    if (*n == size - *at) return false;
    *at += *n + 1;
    return true;
}
}  // namespace

// Checks a packed list before it is loaded. At the first problem it writes the reason into why and
// returns true: a damaged list, a name that is not plain, or a file whose size is zero or less.
// Empty names are skipped. Returns false when all count names pass.
bool level_PackedModelsMissing(const char* names, size_t size, int32_t count, char* why, size_t whySize) {
    size_t at = 0;
    for (int32_t i = 0; i < count; i++) {
        const char* name = nullptr;
        size_t n = 0;
        if (!PackedNameNext(names, size, &at, &name, &n)) {
            snprintf(why, whySize, "its list of models is damaged");
            return true;
        }
        if (n == 0) continue;
        // Passing n + 1 as the field makes the terminator found by PackedNameNext fall inside it.
        if (!level_NameIsPlain(name, n + 1)) {
            snprintf(why, whySize, "\"%.60s\" is not a file of the game's folder", name);
            return true;
        }
        if (file_FileSizeEx(name) <= 0) {
            snprintf(why, whySize, "\"%.60s\" is missing", name);
            return true;
        }
    }
    return false;
}

// The same walk as level_PackedModelsMissing, but every problem here is fatal and each name is
// loaded. Slot names point into the caller's buffer, not into a copy.
void level_LoadModelsPacked(const char* names, size_t size, int32_t count) {
    world_Flight.level.level_Models.firstLevelSlot = world_Flight.level.level_Models.count;
    size_t at = 0;
    for (int32_t i = 0; i < count; i++) {
        // Each name must end inside the buffer the server sent and be a plain
        // file name; anything else stops the list.
        const char* name = nullptr;
        size_t n = 0;
        if (!PackedNameNext(names, size, &at, &name, &n)) app_FatalErrorBox("level_LoadModelsPacked", "model names");
        int32_t slot = NextSlot("level_LoadModelsPacked", name);
        // An empty name still takes its slot, with a null PAK, keeping slot numbers aligned with
        // list positions.
        if (n == 0) {
            world_Flight.level.level_Models.pak[slot] = nullptr;
        } else {
            if (!level_NameIsPlain(name, n + 1)) app_FatalErrorBox("level_LoadModelsPacked", name);
            _PAK_HEADER* pak = pak_Load(name);
            if (!pak) app_FatalErrorBox("level_LoadModelsPacked", name);
            world_Flight.level.level_Models.pak[slot] = pak;
        }
        world_Flight.level.level_Models.name[slot] = name;
    }
}

// A failed load is fatal. On success it replaces player model slot 0.
void level_LoadPlayersPlane(const char* name) {
    _PAK_HEADER* pak = pak_Load(name);
    if (!pak) app_FatalErrorBox("level_LoadPlayersPlane", name);
    world_Flight.level.level_PlayerModel[0] = pak;
}

// For each colour key, points at the current entry's RGB triple, then copies that entry's five
// brighten values. Both follow CurrentEntry, so it must run after the region and time of day are
// final.
void level_CurrentColoursSelect(void) {
    int32_t entry = CurrentEntry();
    for (int32_t k = 0; k < LEVEL_COLOUR_KEYS; k++) world_Process.level.level_ColourCurrent[k] = world_Process.level.level_Colours.rgb[k][entry];
    for (int32_t i = 0; i < 5; i++) world_Process.level.level_Brighten[i] = world_Process.level.level_Colours.brighten[entry][i];
}

namespace {
// A section's density map: none without the key; a name that is not a plain
// file name or does not fit is refused with a line, and the entry has none.
void ParticleMapRead(const char* section, char* out) {
    char value[128];
    // The entry's map is cleared first, so every early return leaves no map.
    out[0] = 0;
    if (!ini_SectionKeyGet(section, "particle_map", value, sizeof value, nullptr) || !value[0]) return;
    if (!level_NameIsPlain(value, LEVEL_PARTICLE_MAP_NAME)) {
        fprintf(stderr, "krx: ART.CFG [%s] particle_map \"%s\" is not a file name of this folder; no falling particles there\n",
                section, value);
        return;
    }
    text_CopyZ(out, value, LEVEL_PARTICLE_MAP_NAME);
}
}  // namespace

// Returns the current entry's density map name, which is empty when its section had none or
// refused it.
const char* level_ParticleMapName(void) { return world_Process.level.level_Colours.particleMap[CurrentEntry()]; }

void level_ArtCfgRead(void) {
    char section[32];
    char value[128];
    int32_t number = 0;
    // The LOCALE section is read only when hosting a single-player game with the locale override
    // set. MISSION is taken only if the name plus four characters fits LEVEL_NAME_SIZE; it is
    // stored with ".orf" and ".ref" appended.
    if (world_Process.level.level_LocaleOverride && world_Process.level.level_GameMode.hosting && world_Process.level.level_GameMode.singlePlayer) {
        if (ini_SectionKeyGet("LOCALE", "MISSION", value, sizeof value, nullptr) && value[0] &&
            strlen(value) + 4 < LEVEL_NAME_SIZE) {
            text_CopyZ(world_Process.level.level_MissionNames.mission, value, sizeof world_Process.level.level_MissionNames.mission);
            text_CatZ(world_Process.level.level_MissionNames.mission, ".orf", sizeof world_Process.level.level_MissionNames.mission);
            text_CopyZ(world_Process.level.level_MissionNames.reference, value, sizeof world_Process.level.level_MissionNames.reference);
            text_CatZ(world_Process.level.level_MissionNames.reference, ".ref", sizeof world_Process.level.level_MissionNames.reference);
        }
        // REGION and TIMEOFDAY are 1-based in the file and stored 0-based; out-of-range values
        // become 0. Any nonzero NIGHT is stored as 1.
        if (ini_SectionKeyGet("LOCALE", "REGION", nullptr, 0, &number))
            world_Process.level.level_Region = Clamp(number - 1, 0, LEVEL_REGIONS - 1, 0);
        if (ini_SectionKeyGet("LOCALE", "TIMEOFDAY", nullptr, 0, &number))
            world_Process.level.level_TimeOfDay = Clamp(number - 1, 0, LEVEL_TIMES_OF_DAY - 1, 0);
        if (ini_SectionKeyGet("LOCALE", "NIGHT", nullptr, 0, &number)) world_Process.level.level_Night = number ? 1 : 0;
    }
    int32_t entry = CurrentEntry();
    // cool_haze is read only from the current entry's section, named from the entry: entry 7 gives
    // "REG2_TOD3".
    snprintf(section, sizeof section, "REG%d_TOD%d", entry / 5 + 1, entry % 5 + 1);
    if (ini_SectionKeyGet(section, "cool_haze", nullptr, 0, &number)) world_Process.level.level_Colours.coolHaze = number;
    // Each REGr_TODt section present fills its own entry with colours, particle map and brighten
    // values. Missing sections leave their entries as they were.
    for (int32_t r = 1; r <= LEVEL_REGIONS; r++) {
        for (int32_t t = 1; t <= LEVEL_TIMES_OF_DAY; t++) {
            snprintf(section, sizeof section, "REG%d_TOD%d", r, t);
            if (!ini_SectionFind(section)) continue;
            int32_t e = (r - 1) * LEVEL_TIMES_OF_DAY + (t - 1);
            for (int32_t k = 0; k < LEVEL_COLOUR_KEYS; k++) ColourRead(section, level_ColourKeyNames[k], world_Process.level.level_Colours.rgb[k][e]);
            ParticleMapRead(section, world_Process.level.level_Colours.particleMap[e]);
            if (ini_SectionKeyGet(section, "brighten", value, sizeof value, nullptr)) {
                const char* p = value;
                // Reads up to five values separated by commas or spaces, each wrapped into 0..255:
                // -1 becomes 255 and 300 becomes 44. Values not given keep their old ones.
                for (int32_t i = 0; i < 5 && *p; i++) {
                    while (*p == ' ' || *p == ',') p++;
                    if (!*p) break;
                    long v = strtol(p, nullptr, 10);
                    world_Process.level.level_Colours.brighten[e][i] = static_cast<int32_t>(((v % 256) + 256) % 256);
                    while (*p && *p != ',') p++;
                }
            }
        }
    }
}

void level_ParseArtCfg(void) {
    // A missing ART.CFG is fatal. The file is unloaded after reading, so the next ini calls start
    // from nothing.
    if (!ini_LoadKeepCase("ART.CFG")) app_FatalErrorBox("level_ParseArtCfg", "ART.CFG");
    level_ArtCfgRead();
    ini_Unload();
}

// Applies the level palref's remap in mode 2 when there is one. With a display, it then writes the
// eleven fixed colour slots.
void level_PaletteApply(void) {
    PALREF* p = world_Process.level.level_Palref;
    if (p) pal_ApplyRemap(p, 2);
    if (!world_Process.level.level_GameMode.display) return;
    for (const auto& s : kColourSlots) draw_SetColourSlot(s[3], s[0], s[1], s[2]);
}

namespace {
// Whether fades run: 8-bit software display that was set up.
bool FadesOn(void) { return vid_Process.vid_State.modeSetDone && !hw3d_Process.hw3d_Active && vid_Process.vid_State.bitsPerPixel == 8; }

// The faded entries are realized on every step: a full-screen display
// shows only a realized palette, whatever was on it before the flight.
void FadeStep(const uint8_t* palette, int32_t level) {
    vid_SetFadedPalette(palette, level);
    vid_RealizePalette();
    app_PumpMessages();
    vid_Flip();
}

// Waits for the next game tick (a bounded number of idle waits: without a
// running timer the wait gives up).
void WaitOneTick(void) {
    // Makes at most 8 idle waits and returns early when app_PumpMessages returns nonzero. A tick
    // that never advances therefore costs only those 8 waits.
    uint32_t start = runner_Process.app_TickCount.load(std::memory_order_acquire);
    for (int32_t waits = 0; waits < 8 && runner_Process.app_TickCount.load(std::memory_order_acquire) == start; waits++) {
        if (app_PumpMessages()) return;
        plat_IdleWait();
    }
}
}  // namespace

// Fades down from 256 in steps of step, one tick per step, then sets 0 explicitly because the
// steps may skip it: step 100 gives 256, 156, 56, then 0. Nothing happens unless fades are on, the
// palette is non-null and step is positive.
void level_PaletteFadeOut(const uint8_t* palette, int32_t step) {
    if (!FadesOn() || !palette || step <= 0) return;
    for (int32_t level = 256; level >= 0; level -= step) {
        FadeStep(palette, level);
        WaitOneTick();
    }
    FadeStep(palette, 0);
}

// The rising counterpart: step 100 gives 0, 100, 200, then an explicit 256.
void level_PaletteFadeIn(const uint8_t* palette, int32_t step) {
    if (!FadesOn() || !palette || step <= 0) return;
    for (int32_t level = 0; level <= 256; level += step) {
        FadeStep(palette, level);
        WaitOneTick();
    }
    FadeStep(palette, 256);
}

// Silences every voice, then waits up to 40 ticks, each bounded as in WaitOneTick.
void level_WaitTicks(void) {
    snd_StopAllVoices();
    for (int32_t i = 0; i < 40; i++) WaitOneTick();
}

namespace {

// The index (0..9) of the numbered map of the game type the server flies
// now ("QJDM04.ORF" is 3), or -1 for any other mission.
int32_t FlownMapIndex(bool deathmatch) {
    const char* name = world_Process.level.level_MissionNames.mission;
    const char* stem = deathmatch ? "QJDM" : "QJCTF";
    const size_t n = strlen(stem);
    if (strncasecmp(name, stem, n) != 0 || !isdigit((unsigned char)name[n]) || !isdigit((unsigned char)name[n + 1]) ||
        strcasecmp(name + n + 2, ".ORF") != 0)
        return -1;
    // The two digits are read as a 1-based number: "QJCTF10.ORF" gives 9. "QJDM00.ORF" and
    // "QJDM11.ORF" both give -1, as out of range.
    const int32_t map = (name[n] - '0') * 10 + (name[n + 1] - '0') - 1;
    return map >= 0 && map <= 9 ? map : -1;
}

}  // namespace

// Bit 0 picks deathmatch and takes precedence; bit 1 alone picks capture-the-flag; neither returns
// 0. Change type 0 steps the map, 1 draws both map and time at random, 2 steps the time, 3 steps
// the time and moves to the next map when it wraps, and any other value acts as 0. Up to 51
// candidates are tried, each needing both files.
int32_t level_MultiplayerMapNames(uint32_t modeBits) {
    if (!(modeBits & 3)) return 0;
    bool deathmatch = (modeBits & 1) != 0;
    int32_t mode = deathmatch ? settings_Process.app_Settings.DEATHMATCH_CHANGE_TYPE : settings_Process.app_Settings.RAW_CHANGE_TYPE;
    // The rotation goes on from the map flown, whichever the game was
    // started on; the host screen's row only when the mission is another.
    const int32_t flown = FlownMapIndex(deathmatch);
    int32_t map = flown >= 0 ? flown : Clamp(world_Process.level.level_MapIndex, 0, 9, 0);
    int32_t tod = Clamp(world_Process.level.level_TimeOfDay, 0, 4, 0);
    char ref[LEVEL_NAME_SIZE];
    char orf[LEVEL_NAME_SIZE];
    for (int32_t tries = 0; tries < 51; tries++) {
        switch (mode) {
        case 0: map = (map + 1) % 10; break;
        case 1:
            map = static_cast<int32_t>(math_Random() % 10);
            tod = static_cast<int32_t>(math_Random() % 5);
            break;
        case 2: tod = (tod + 1) % 5; break;
        case 3:
            tod = (tod + 1) % 5;
            // Type 3 runs through all five times of one map before the next: map 2 at time 4
            // becomes map 3 at time 0.
            if (tod == 0) map = (map + 1) % 10;
            break;
        default: map = (map + 1) % 10; break;
        }
        // File numbers are 1-based, so map 0 gives "QJDM01.REF".
        snprintf(ref, sizeof ref, deathmatch ? "QJDM%02d.REF" : "QJCTF%02d.REF", map + 1);
        snprintf(orf, sizeof orf, deathmatch ? "QJDM%02d.ORF" : "QJCTF%02d.ORF", map + 1);
        // Only here is state changed. If no candidate has both files, the map, time and names stay
        // as they were and the result is 0.
        if (file_Exists(ref) && file_Exists(orf)) {
            world_Process.level.level_MapIndex = map;
            world_Process.level.level_TimeOfDay = tod;
            snprintf(world_Process.level.level_MissionNames.mission, sizeof world_Process.level.level_MissionNames.mission, "%s", orf);
            snprintf(world_Process.level.level_MissionNames.reference, sizeof world_Process.level.level_MissionNames.reference, "%s", ref);
            // The chosen map, not the one the game was started with.
            world_Process.level.level_UserMission[0] = 0;
            return 1;
        }
    }
    return 0;
}

void level_PalrefRelease(void) {
    // All palrefs are freed only if this module made some. Clearing both pointers afterwards keeps
    // them from pointing at freed palrefs.
    if (world_Process.level.palrefsMade) pal_FreeAllPalrefs();
    world_Process.level.palrefsMade = false;
    world_Process.level.level_Palref = nullptr;
    world_Process.terrain.terrain_Palref = nullptr;
}

void level_PalrefReset(void) {
    // Runs at most once until palrefsReset is cleared; the server and client loads clear it just
    // before calling.
    if (world_Process.level.palrefsReset) return;
    pal_ResetPalrefs();
    world_Process.level.palrefsMade = false;
    world_Process.level.level_Palref = nullptr;
    world_Process.terrain.terrain_Palref = nullptr;
    world_Process.level.palrefsReset = true;
}

// Decodes record n of the mission's array1: byte 0 is the kind, byte 1 the reveal mode, and bytes
// 2-3 and 4-5 two little-endian 16-bit values. Bytes 0x34 0x12 give 0x1234. out is zeroed first,
// so a false result leaves an empty item.
bool level_MapItem(uint32_t n, LevelMapItem* out) {
    if (!out) return false;
    *out = LevelMapItem{};
    if (!world_ServerLevel.level.level_Mission || n >= world_ServerLevel.level.level_Mission->array1.count) return false;
    const uint8_t* r = world_ServerLevel.level.level_Mission->array1.records + n * ORF_ARRAY1_SIZE;
    out->kind = r[0];
    out->revealMode = r[1];
    out->index = static_cast<uint16_t>(r[2] | r[3] << 8);
    out->triggerFlag = static_cast<uint16_t>(r[4] | r[5] << 8);
    return true;
}

static_assert(LEVEL_ITEM_DESC_SIZE == ORF_PLACED_SIZE, "the descriptions are the placed records");

// Without a mission or placed records, returns null and sets the count to 0.
const uint8_t* level_ItemDescTable(uint32_t* count) {
    const _ORF* mission = world_ServerLevel.level.level_Mission;
    const bool any = mission && mission->placed.records;
    if (count) *count = any ? mission->placed.count : 0;
    return any ? mission->placed.records : nullptr;
}

// Loading the default model leaves the count at 1. Every numbered slot then shares that PAK and
// name, so none is null, and all slots past them are cleared.
void level_ModelTableStart(void) {
    LevelPakRef ref;
    world_Flight.level.level_Models.count = 0;
    level_LoadPak(&ref, kDefaultModel);
    for (int32_t i = 0; i < LEVEL_NUMBERED_SLOTS; i++) {
        world_Flight.level.level_Models.pak[i] = ref.pak;
        world_Flight.level.level_Models.name[i] = world_Flight.level.level_Models.name[0];
    }
    for (int32_t i = LEVEL_NUMBERED_SLOTS; i < LEVEL_MODEL_SLOTS; i++) {
        world_Flight.level.level_Models.pak[i] = nullptr;
        world_Flight.level.level_Models.name[i] = nullptr;
    }
}

// Resets the server state and loads, in order: the mission, game data, fonts, palette slots,
// display mode and ART.CFG. Returns the tick count taken before the mission load, for
// level_ServerLoadEnd.
uint32_t level_ServerDataLoad(const TriggerActionEntry* actions) {
    level_ListsForget();
    pak_UnloadAll();
    world_Process.level.palrefsReset = false;
    level_PalrefReset();
    memset(world_ServerLevel.level.level_SoundTriggerRecords, 0, sizeof world_ServerLevel.level.level_SoundTriggerRecords);
    world_Process.level.level_Markers.serverStart = Marker("Server level_mem_start");
    if (world_Process.level.level_GameMode.sharedProcess) LevelPaletteLoad("level_LoadServer");
    level_ModelTableStart();
    if (world_Process.level.level_GameMode.quickMission)
        memset(world_Process.level.level_MissionOptions, 0, sizeof world_Process.level.level_MissionOptions);
    else
        memcpy(world_Process.level.level_MissionOptions, world_Process.level.level_MissionOptionsFrontEnd, sizeof world_Process.level.level_MissionOptions);
    uint32_t startTicks = runner_Process.app_TickCount.load(std::memory_order_acquire);
    // A single-player region of -1 counts as 0 in CurrentEntry unless the LOCALE section of
    // ART.CFG sets it.
    if (world_Process.level.level_GameMode.singlePlayer) world_Process.level.level_Region = -1;
    if (world_Process.level.level_UserMission[0]) {
        // A name that does not fit the names block is refused, not cut.
        if (strlen(world_Process.level.level_UserMission) >= LEVEL_NAME_SIZE) app_FatalErrorBox("level_LoadServer", world_Process.level.level_UserMission);
        text_CopyZ(world_Process.level.level_MissionNames.mission, world_Process.level.level_UserMission, sizeof world_Process.level.level_MissionNames.mission);
    }
    world_ServerLevel.level.level_Mission = orf_Load(world_Process.level.level_MissionNames.mission, ORF_FATAL, actions);
    if (!world_ServerLevel.level.level_Mission) app_FatalErrorBox("level_LoadServer", world_Process.level.level_MissionNames.mission);
    for (uint32_t i = 0; i < world_ServerLevel.level.level_Mission->placed.count; i++) {
        uint8_t* r = world_ServerLevel.level.level_Mission->placed.records + i * ORF_PLACED_SIZE;
        // Placed records of category 1 with dynamic byte 0 become category 16 before anything else
        // reads them.
        if (r[ORF_PLACED_CATEGORY] == 1 && r[ORF_PLACED_DYNAMIC] == 0) r[ORF_PLACED_CATEGORY] = 16;
    }
    GameDataLoad("level_LoadServer");
    bool dedicated = !world_Process.level.level_GameMode.sharedProcess;
    FontsLoad(dedicated);
    level_PaletteApply();
    DisplayModeSet();
    level_ParseArtCfg();
    return startTicks;
}

void level_MissionModelsLoad(void) {
    // level_Mission must be loaded first. With no model names, firstLevelSlot still records the
    // current count.
    if (world_ServerLevel.level.level_Mission->models.count > 0)
        level_LoadModels(world_ServerLevel.level.level_Mission->models.records, static_cast<int32_t>(world_ServerLevel.level.level_Mission->models.count));
    else
        world_Flight.level.level_Models.firstLevelSlot = world_Flight.level.level_Models.count;
}

namespace {
void PlayerLimitsSet(int32_t* limits) {
    if (world_Process.level.level_GameMode.singlePlayer) {
        limits[0] = 2;
        limits[1] = 1;
        limits[2] = 1;
    } else {
        // Multiplayer limits are 16, 4 and 15; single player gets 2, 1 and 1.
        limits[0] = 16;
        limits[1] = 4;
        limits[2] = 15;
    }
}
}  // namespace

void level_ServerLoadEnd(uint32_t startTicks) {
    // Unsigned subtraction gives the right elapsed ticks even if the counter wrapped since the
    // start.
    world_ServerLevel.level.level_LoadTicks = runner_Process.app_TickCount.load(std::memory_order_acquire) - startTicks;
    PlayerLimitsSet(world_ServerLevel.level.level_ServerPlayerLimits);
    if (!world_Process.level.level_GameMode.sharedProcess) {
        // Only a separate-process server loads the menu table; a missing one is fatal.
        world_ServerLevel.level.level_MenuTable = file_TableLoad(app_Process.app_Record.menuDataName);
        if (!world_ServerLevel.level.level_MenuTable) app_FatalErrorBox("level_LoadServer", app_Process.app_Record.menuDataName);
    }
    world_Process.level.level_Markers.serverEnd = Marker("Server level_mem_end");
}

void level_ClientLoadBegin(void) {
    bool shared = world_Process.level.level_GameMode.sharedProcess != 0;
    // A client beside the server uses the server's key.
    if (!shared || !world_Process.level.level_OwnerKey) world_Process.level.level_OwnerKey = mem_GlobalOwnerKeyNew();
    // In a separate process the client clears the lists and PAKs itself. Beside a server it keeps
    // the server's.
    if (!shared) level_ListsForget();
    if (!shared) pak_UnloadAll();
    // Cleared so a separate-process client's reset runs even when an earlier load had set the
    // flag.
    world_Process.level.palrefsReset = false;
    if (!shared) level_PalrefReset();
    world_Process.level.level_Markers.clientStart = Marker("Client level_mem_start");
    if (!shared) LevelPaletteLoad("level_LoadTerrain");
}

void level_ClientFilesLoad(void) {
    // Beside the server, game data, fonts and palette slots were already loaded by the server
    // load. The display mode is set in both cases.
    if (!world_Process.level.level_GameMode.sharedProcess) {
        GameDataLoad("level_LoadClient");
        FontsLoad(false);
        level_PaletteApply();
    }
    DisplayModeSet();
}

void level_ClientModelsLoad(const uint8_t* levelRecord, size_t recordSize) {
    int32_t count = 0;
    // The count is a little-endian 16-bit value, read only when the record is long enough;
    // otherwise it is 0 and no models load.
    if (levelRecord && recordSize >= LEVEL_RECORD_NAME_COUNT + 2)
        count = levelRecord[LEVEL_RECORD_NAME_COUNT] | levelRecord[LEVEL_RECORD_NAME_COUNT + 1] << 8;
    level_LoadModelsPacked(world_Process.level.level_PackedNames, world_Process.level.level_PackedNamesSize, count);
}

void level_CardFogSet(void) {
    if (!hw3d_Process.hw3d_Active) return;
    // The card's fog: state 4, option (2, 1), then colour registers 0, 1,
    // 2 and 4 from the haze, cloud and smoke colours when it says yes.
    if (hw3d_Process.hw3d_Descriptor.setState) hw3d_Process.hw3d_Descriptor.setState(4);
    if (hw3d_Process.hw3d_Descriptor.option && hw3d_Process.hw3d_Descriptor.option(2, 1) && hw3d_Process.hw3d_Descriptor.colourRegister) {
        static const int32_t regs[4] = {0, 1, 2, 4};
        static const LevelColourKey keys[4] = {LEVEL_HAZE, LEVEL_CLOUD_START, LEVEL_CLOUD_END, LEVEL_SMOKE};
        for (int32_t i = 0; i < 4; i++) {
            const uint8_t* c = world_Process.level.level_ColourCurrent[keys[i]];
            // A colour pointer still null skips that register.
            if (c) hw3d_Process.hw3d_Descriptor.colourRegister(regs[i], c[0], c[1], c[2]);
        }
    }
}

// Formats app string 9 with the three cursor names and ends with the fatal message.
void level_CursorsFailed(const char* const names[3]) {
    char text[256];
    AppFormatArg args[3] = {names[0], names[1], names[2]};
    app_StringFormat(text, sizeof text, app_StringGet(9), args, 3);
    app_FatalMessage(text);
}

void level_ClientPlayerLimitsSet(void) { PlayerLimitsSet(world_Process.level.level_ClientPlayerLimits); }

void level_PlayersPlaneChoose(const char* model) {
    // A null or empty name also clears the variant word before the default model is loaded.
    if (!model || !model[0]) {
        app_Process.app_VariantWord = 0;
        level_LoadPlayersPlane(kDefaultModel);
    } else {
        level_LoadPlayersPlane(model);
    }
}

bool level_PaletteCopyTake(void) {
    // Without a level palref, returns false and leaves the copy as it was.
    if (!world_Process.level.level_Palref) return false;
    // The flight's 8-bit palette is the level palette as the level's
    // brighten record left it: darker at dusk and at night, with the
    // palette image's own entries (HUD, fire, lights) kept bright. The
    // frame's sky and glare passes start from it.
    memcpy(world_Process.level.level_PaletteCopy, world_Process.level.level_Palref->working, sizeof world_Process.level.level_PaletteCopy);
    return true;
}

void level_ClientLoadEnd(void) {
    // The flight's table for the world, the cockpit's masked gauges and
    // the translucent fills, whichever way the flight was started.
    // Its haze rows blend towards the colour in the palette's work record:
    // the level's haze colour, not whichever colour was matched last.
    const uint8_t* haze = world_Process.level.level_ColourCurrent[LEVEL_HAZE];
    if (world_Process.level.level_Palref && world_Process.level.level_GameMode.display && haze) pal_NearestIndex(haze[0], haze[1], haze[2]);
    // The shade table is installed only with a display, and otherwise set null. Without a palref,
    // the previous pointer is left untouched.
    if (world_Process.level.level_Palref) world_Flight.level.level_ShadeTable = world_Process.level.level_GameMode.display ? pal_InstallShadeTable() : nullptr;
    // The end marker brackets the client load's memory, paired with clientStart.
    world_Process.level.level_Markers.clientEnd = Marker("Client level_mem_end");
}
