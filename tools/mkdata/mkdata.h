// The sample-data builder: one writer per data format, each adding its files
// to the data set in the output folder.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Files of the game folder that the game writes for the player (settings,
// input map, pilots, ...): true for such a name, in any letter case.
bool mkdata_IsPlayerFile(const std::string& name);
// Writes `size` bytes to DIR/name, creating DIR. 0 on success; prints the
// reason and returns -1 on failure. A player's file that exists is kept as
// it is (0).
int mkdata_WriteFile(const std::string& dir, const std::string& name, const void* data, size_t size);
int mkdata_WriteFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes);
int mkdata_WriteText(const std::string& dir, const std::string& name, const std::string& text);
// The player's help text, KRXHELP.TXT (CR LF lines).
extern const char mkdata_HelpText[];

// PFF archives (pff_write.cpp). Member names are at most 15 characters.
struct MkPffMember {
    std::string name;
    std::vector<uint8_t> data;
    bool scrambled = false; // stored with the member-data scramble
};
// The archive image; empty (with a message) when a name is too long.
std::vector<uint8_t> mkdata_PffBuild(const std::vector<MkPffMember>& members);
int mkdata_PffWrite(const std::string& dir, const std::string& name, const std::vector<MkPffMember>& members);
// Members of the data set's archives ("KRX.PFF", "COMMON.PFF", "UPDATED.PFF"),
// collected by the writers and written by mkdata_WriteArchives, which runs
// last. A later member of the same name replaces the earlier one.
void mkdata_PffAdd(const std::string& archive, const std::string& name, std::vector<uint8_t> data,
                   bool scrambled = false);
int mkdata_WriteArchives(const std::string& dir);
// The visual effects' data (fx_write.cpp): the ejection models and the
// particle density map; and the frame count byte of a fixed effect model.
int mkdata_WriteEffects(const std::string& dir);
void mkdata_EffectFramesPatch(const std::string& file, std::vector<uint8_t>* pak);
// The shaped effect models (fireballs and flames that bloom and die through
// their frames, lumpy smoke and flak puffs): true with the model of that
// file, of radius `half` and base colour r, g, b; false for the others.
struct MkPak;
bool mkdata_EffectModel(const std::string& file, int32_t half, uint8_t r, uint8_t g, uint8_t b, MkPak* out);

// Indexed data files (idf_write.cpp). Entries are numbered in group order.
struct MkTableItem {
    std::string name;
    std::string text;
    uint32_t word1 = 0; // the number stored with the item (version items)
    uint32_t word2 = 0;
    uint32_t word3 = 0;
};
struct MkTableGroup {
    std::string name;
    std::vector<MkTableItem> items;
};
constexpr uint32_t MK_TABLE_MAGIC = 0x54585452; // "RTXT"
std::vector<uint8_t> mkdata_TableBuild(const std::vector<MkTableGroup>& groups, uint32_t word0 = MK_TABLE_MAGIC,
                                       uint32_t word8 = 0);
int mkdata_TableWrite(const std::string& dir, const std::string& name, const std::vector<MkTableGroup>& groups);

// The application string file "APPSTR.BIN" (appstr_write.cpp).
int mkdata_WriteAppStrings(const std::string& dir);

// "censor.txt" beside the program.
int mkdata_WriteCensorList(const std::string& dir);

// PCX and BMP images (pcx_write.cpp). PCX files are written by the program's
// own writer; mkdata_PcxBuild returns the file's bytes (written through a
// scratch file in scratchDir), empty on failure.
int mkdata_PcxWrite(const std::string& dir, const std::string& name, int32_t width, int32_t height,
                    const uint8_t* pixels, const uint8_t* palette);
std::vector<uint8_t> mkdata_PcxBuild(const std::string& scratchDir, int32_t width, int32_t height,
                                     const uint8_t* pixels, const uint8_t* palette);
// The sky's cloud deck and star images in the archive (sky_write.cpp).
int mkdata_WriteSkyImages(const std::string& dir);
// rgb: width x 3 bytes a row, top row first.
int mkdata_BmpWrite24(const std::string& dir, const std::string& name, int32_t width, int32_t height,
                      const uint8_t* rgb);
int mkdata_BmpWrite8(const std::string& dir, const std::string& name, int32_t width, int32_t height,
                     const uint8_t* pixels, const uint8_t* palette);

// The game palette (palette_write.cpp; layout in docs/formats.md): writes
// "genpak.pcx", its remap companions "genpak.CR1" and "genpak.CR2", and the
// start picture "INIT.BMP". Art of other writers is drawn in this palette.
void mkdata_GamePalette(uint8_t* rgb768);
// Nearest entry 1-255 (entry 0 is transparent).
int mkdata_PaletteNearest(const uint8_t* rgb768, int red, int green, int blue);
// A remap file whose buckets cover every entry 1-255.
std::vector<uint8_t> mkdata_RemapFileBuild(const uint8_t* rgb768);
int mkdata_WritePalettes(const std::string& dir);

// APP.INI and the version-checked data files of the start-up
// (startup_data.cpp).
int mkdata_WriteStartupData(const std::string& dir);

// The input-map text resource "INPUTMAP.BIN" (inputmap_write.cpp), added to
// COMMON.PFF.
std::vector<uint8_t> mkdata_InputMapBuild(void);
int mkdata_WriteInputMap(const std::string& dir);

// The bitmap fonts (font_write.cpp; layout in docs/formats.md): the band
// grid of one font, and the data set's fonts added to KRX.PFF.
std::vector<uint8_t> mkdata_FontImage(int32_t cellHeight, bool bold, int32_t* width, int32_t* height);
// One glyph as the font image holds it: *width columns of cellHeight rows
// (0 background, glyph pixels otherwise); all zero for a code without ink.
std::vector<uint8_t> mkdata_FontGlyph(int code, int32_t cellHeight, bool bold, int32_t* width);
// Every font of the data set: its file name, cell height, boldness, and
// whether it is a member of KRX.PFF (else a file of its own).
struct MkFontFile {
    const char* name;
    int32_t cellHeight;
    bool bold;
    bool inArchive;
};
const std::vector<MkFontFile>& mkdata_FontFiles();
int mkdata_WriteFonts(const std::string& dir);
// The menu script's fonts, files of their own (written with the script).
int mkdata_WriteMenuFonts(const std::string& dir);

// WAVE samples (wave_write.cpp; the accepted form in docs/formats.md): the
// canonical 44-byte header, PCM, one channel. Frames are given as 16-bit
// values; 8-bit files store (value >> 8) + 128.
std::vector<uint8_t> mkdata_WaveBuild(int32_t bits, uint32_t rate, const std::vector<int16_t>& frames);
// A two-channel WAVE file as ordinary sound tools write it: the format, an
// INFO list naming the writer (odd-sized, so padded), then the frames.
std::vector<uint8_t> mkdata_WaveBuildStereo(int32_t bits, uint32_t rate, const std::vector<int16_t>& left,
                                            const std::vector<int16_t>& right);
// A sine tone of `hz` for `ms` milliseconds at `amplitude` (of 32767), with
// short fades at both ends.
std::vector<int16_t> mkdata_WaveTone(uint32_t rate, double hz, int32_t ms, int32_t amplitude);
// The data set's samples, on disk: S08_11K.WAV .. S16_44K.WAV (each depth
// at 11025, 22050 and 44100 Hz), ENGINE.WAV (a loop) and BOOM.WAV.
int mkdata_WriteSounds(const std::string& dir);

// The flight's synthesised noises at 22050 Hz (sound_synth.cpp), made once
// per process: the engine's loop (two channels, the right a little louder;
// its hum on 120 Hz and whine on 2200 Hz at the loop's own pitch), the
// spool-up and run-down, one trigger's cannon burst and the barrels' whirr
// under it, the wind's loop, the missile's launch, the crash, the splash,
// blasts near, on the ground and far, flak, and the afterburner's light and
// cut.
struct MkSynthSounds {
    std::vector<int16_t> engineLeft, engineRight, engineStart, engineStop, cannon, cannonWhirr, wind, launch, crash,
        splash, explodeNear, explodeGround, explodeFar, flak, abLight, abOut;
};
const MkSynthSounds& mkdata_SynthSounds(void);

// Streamed music and the music-logic script (music_write.cpp; layouts and
// the assembler's syntax in docs/formats.md).
struct MkSbfEntry {
    std::string name;              // at most 15 characters kept
    uint32_t blockSize = 4096;     // bytes a block, its 8-byte header included
    uint32_t format = 0;           // the blocks' format word (gain shifts)
    std::vector<uint8_t> frames;   // left and right unsigned 8-bit, interleaved
};
std::vector<uint8_t> mkdata_SbfBuild(const std::vector<MkSbfEntry>& entries);
// Assembles a script source into an SCR0 image; 0, or -1 with the reason
// ("line N: ...") in *error.
int mkdata_MusicAssemble(const std::string& source, std::vector<uint8_t>* image, std::string* error);
// The data set's script (from the source kept beside the builder) and
// entries; "KRXMUSIC.BIN" and "KRXMUSIC.SBF" on disk.
std::vector<uint8_t> mkdata_MusicScriptBuild(void);
std::vector<MkSbfEntry> mkdata_MusicEntries(void);
int mkdata_WriteMusic(const std::string& dir);
// Sound-trigger files (sndtrig_write.cpp; layout in docs/formats.md). A
// member names its sound by index; layers and members beyond the file's
// limits (9 and 8) make the build fail (empty image).
struct MkSndSound {
    std::string name;           // at most 23 characters
    std::vector<uint8_t> wave;  // the WAVE image; empty: size 0
    uint8_t volume = 0;         // 0 counts as 255
    uint8_t preload = 0;
};
struct MkSndTrigger {
    uint16_t type = 0, subtype = 0, id = 0;
    bool isSet = false;
    uint16_t index = 0;
};
struct MkSndMember {
    uint32_t sound = 0;
    int32_t pitchBase = 0x10000;
    uint32_t pitchSpread = 0;
    uint32_t volume = 255;
    uint32_t volumeCap = 255;
};
struct MkSndLayer {
    uint32_t range = 0;
    uint32_t flags = 0;
    uint16_t next = 0;
    std::vector<MkSndMember> members;
};
struct MkSndSet {
    int32_t pitchBase = 0x10000;
    uint32_t pitchSpread = 0;
    uint32_t flags = 0;
    std::vector<MkSndLayer> layers;
};
struct MkSndTrig {
    std::vector<MkSndSound> sounds;
    std::vector<MkSndTrigger> triggers;
    std::vector<MkSndSet> sets;
};
std::vector<uint8_t> mkdata_SndTrigBuild(const MkSndTrig& table);
// A sweep from one pitch to another, as an 8-bit WAVE image (the menu's page
// transitions, the flight's whistles).
std::vector<uint8_t> mkdata_WaveSweep(double from, double to, int32_t ms);
// The menu's sound table: sounds "CLICK", "HOVER", "TRANSITION_IN",
// "TRANSITION_OUT" and "TYPING" (a sequential set of three key clicks), each
// an event (MK_MENU_SOUND_TYPE, 0, MK_MENU_SOUND_*).
constexpr const char* MK_MENU_SOUND_FILE = "KRXMENU.PWF";
constexpr uint16_t MK_MENU_SOUND_TYPE = 1;
constexpr uint16_t MK_MENU_SOUND_CLICK = 1;
constexpr uint16_t MK_MENU_SOUND_HOVER = 2;
constexpr uint16_t MK_MENU_SOUND_TRANSITION_IN = 3;
constexpr uint16_t MK_MENU_SOUND_TRANSITION_OUT = 4;
constexpr uint16_t MK_MENU_SOUND_TYPING = 5;
MkSndTrig mkdata_MenuSoundTable(void);
// The small dialogs over a screen (clearing a pilot, a session's
// password): a panel "DlgPanel" of this size at this place, the dialog's
// widgets placed within it.
constexpr int32_t MK_DIALOG_X = 100, MK_DIALOG_Y = 170, MK_DIALOG_WIDTH = 440, MK_DIALOG_HEIGHT = 140;
// The level's sound table (the product's "SKARVEL.PWF"): engine sets with a
// cockpit and an outside layer, cockpit cues with a layer for each voice
// variant, explosions and the engine loop "ENGINE" for positional sources.
constexpr const char* MK_LEVEL_SOUND_FILE = "SKARVEL.PWF";
MkSndTrig mkdata_LevelSoundTable(void);
// Both tables, and the radio messages MSGE01.WAV, MSGR01.WAV, MSGE02.WAV and
// MSGR02.WAV (the 'E' and 'R' voice variants).
int mkdata_WriteSoundTriggers(const std::string& dir);
// SZDD compression (szdd_write.cpp): the file image of `data`, greedy LZSS
// over the 4096-byte window of blanks.
std::vector<uint8_t> mkdata_SzddBuild(const std::vector<uint8_t>& data);
// The update wizard's files (update_write.cpp): KRX.WIZ, its configuration
// KRXUPD.CFG, the resource utility's source list KRXUPD.SRC, the files the
// update installs, and the resource utility `krxres` copied from beside the
// builder.
int mkdata_WriteUpdate(const std::string& dir);
// The menu script "KRX.MNU" (mnu_write.cpp; layout in docs/formats.md).
// Each section holds the values of its key lines, written in order; the
// RESOURCE and PWF lines come first in their sections when set.
struct MkMenuScript {
    std::string resource;               // STRINGS: RESOURCE
    std::vector<std::string> strings;   // STRING: key,text
    std::vector<std::string> images;    // IMAGE
    std::string pwf;                    // SOUNDS: PWF
    std::vector<std::string> sounds;    // SOUND
    std::vector<std::string> soundEvents;
    std::vector<std::string> rgbs;
    std::vector<std::string> fonts;
    std::vector<std::string> cursors;
    std::vector<std::string> windows;
    std::vector<std::string> buttons;
    std::vector<std::string> entries;
    std::vector<std::string> scrolls;
    std::vector<std::string> texts;
    std::vector<std::string> imageAreas;
};
// The script's text, CR LF line ends.
std::string mkdata_MenuScriptBuild(const MkMenuScript& script);
// A SOUNDEVENT value: volume 255 on any voice, event (type, 0, id).
std::string mkdata_MenuSoundEvent(const std::string& name, uint16_t type, uint16_t id);
// The data set's script: the resources every screen uses and the main
// screen's window and buttons; screens add their own windows and widgets.
MkMenuScript mkdata_MenuScript(void);
// The credits file "KRXCRE.TXT" (mnu_write.cpp; layout in docs/formats.md):
// the GLOBAL keys with their numbers, in order, and the CREDIT values
// ("text, font, flags").
struct MkCredits {
    std::vector<std::pair<std::string, int32_t>> global;
    std::vector<std::string> lines;
};
std::string mkdata_CreditsBuild(const MkCredits& credits);
MkCredits mkdata_Credits(void);
// The menu's texts: the first items of the menu data file "KRXMENU.BIN",
// which the script names as its RESOURCE (the file keeps its version item).
struct MkMenuText {
    const char* name;
    const char* text;
};
std::vector<MkMenuText> mkdata_MenuTexts(void);
// The names of the levels' times of day and regions, by index, as every
// screen shows them (the menus' "HO_TOD_n" and "HO_REGION_n", n = index + 1;
// the server's status page and announcement, items 467 and 450 + index).
// The game flies time 0 under the sun and draws the stars at time 1 only
// (it loads "moon.pak" for every time but 0), so time 0 is the day and time
// 1 the night; the level's colours for each time follow these names.
enum : int { MK_TIMES_OF_DAY = 5, MK_REGIONS = 10 };
enum : int { MK_TOD_DAY, MK_TOD_NIGHT, MK_TOD_DAWN, MK_TOD_DUSK, MK_TOD_OVERCAST };
inline const char* const mkdata_TimeOfDayNames[MK_TIMES_OF_DAY] = {"Day", "Night", "Dawn", "Dusk", "Overcast"};
inline const char* const mkdata_RegionNames[MK_REGIONS] = {"Coast",  "Desert", "Mountains", "Islands", "Plains",
                                                           "Valley", "Tundra", "Canyon",    "Delta",   "Forest"};
// Both lists as menu texts ("HO_TOD_n", "HO_REGION_n").
void mkdata_PlaceTexts(std::vector<MkMenuText>* texts);
// Items of the game data file QJGAME.BIN that carry a text.
struct MkGameText {
    uint32_t item;
    const char* name;
    const char* text;
};
// The flight status line's pieces and formats (items 0x35E to 0x374).
std::vector<MkGameText> mkdata_FlightTexts(void);
// The HUD's labels, mode and warning lines (items 0..8, 419..449, 858..861).
std::vector<MkGameText> mkdata_HudTexts(void);
// The MFD page titles (items 0x346 to 0x358).
std::vector<MkGameText> mkdata_MfdTexts(void);
// The MFD's range line and the bezel labels that are no page title (items
// 504, 0x34A, 0x34B, 0x351, 0x359).
std::vector<MkGameText> mkdata_MfdLabelTexts(void);
// The MFD systems and stores pages' texts (items 498, 500, 735 to 761).
std::vector<MkGameText> mkdata_MfdPageTexts(void);
// The in-flight command menus' texts (items 474 and 678 to 689).
std::vector<MkGameText> mkdata_CommandMenuTexts(void);
// The information pages' texts (items 20..26, 475..483, 488, 489, 690..734,
// 764..780), and the numbers of the debriefing's column items.
std::vector<MkGameText> mkdata_PageTexts(void);
void mkdata_PageColumnsSet(MkTableGroup* group);
// The sample mission's goals (group "MISS 1 GOALS"): one of each list, and
// goals behind mission-counter conditions.
std::vector<MkTableItem> mkdata_SampleGoals(void);
std::vector<uint8_t> mkdata_MenuDataBuild(void);
// The game data file QJGAME.BIN as the data set ships it (in KRX.PFF).
std::vector<uint8_t> mkdata_GameDataBuild(void);
// Menu pictures, 8-bit pixels in the palette given: a strip of `frames`
// framed boxes of w x h stacked vertically (the button states normal, hover,
// pressed, disabled), a 16 x 16 pointer in `frames` frames, a scroll thumb
// and a strip of square scroll arrows.
std::vector<uint8_t> mkdata_ButtonStrip(const uint8_t* palette, int32_t w, int32_t h, int32_t frames);
std::vector<uint8_t> mkdata_CursorFrames(const uint8_t* palette, int32_t frames, bool hand);
std::vector<uint8_t> mkdata_ScrollThumb(const uint8_t* palette, int32_t w, int32_t h);
std::vector<uint8_t> mkdata_ArrowStrip(const uint8_t* palette, int32_t size, int32_t frames, bool down);
// The same arrows pointing left or right, for the steppers of a row.
std::vector<uint8_t> mkdata_SideArrowStrip(const uint8_t* palette, int32_t size, int32_t frames, bool right);
// A 16 x 16 strip of `frames` frames, empty but for a padlock in the last:
// the mark of a locked row.
std::vector<uint8_t> mkdata_LockStrip(const uint8_t* palette, int32_t frames);
// The options screen's part of the script and of the menu texts, and its
// pictures (option_write.cpp).
void mkdata_OptionScript(MkMenuScript& script);
void mkdata_OptionTexts(std::vector<MkMenuText>& texts);
int mkdata_WriteOptionArt(const std::string& dir, const uint8_t* palette);
// KRX.MNU with the menu fonts, pictures and cursors it names (KRXMENU.BIN
// goes to KRX.PFF with the start-up data, the sound table comes from the
// sound-trigger writer).
int mkdata_WriteMenuScript(const std::string& dir);

// The briefing, teletype, loading and loadout screens (flight_screens_write.cpp):
// their widgets, texts, region maps and teletype pages.
void mkdata_FlightScreensScript(MkMenuScript& script);
// The multiplayer, host and launch screens (multi_write.cpp): their widgets,
// their texts, the two texts the multiplayer screen reads by item number
// (placed last, once every screen has added its texts), and the
// deathmatch and capture-the-flag maps of regions 3 to 8.
void mkdata_MultiScript(MkMenuScript& script);
void mkdata_MultiTexts(std::vector<MkMenuText>& texts);
void mkdata_MultiTextsPlace(std::vector<MkMenuText>& texts);
int mkdata_WriteMultiMaps(const std::string& dir);
std::vector<MkMenuText> mkdata_FlightScreensTexts(void);
int mkdata_WriteFlightScreens(const std::string& dir);

// The mission map screen (map_write.cpp): its window, buttons and texts, the
// name words of its labels (game data items 177 on, where free), and the
// region pictures and icon strips.
void mkdata_MapScript(MkMenuScript& script);
void mkdata_MapTexts(std::vector<MkMenuText>& texts);
std::vector<MkGameText> mkdata_MapGameTexts(void);
int mkdata_WriteMapArt(const std::string& dir);

// The campaign, statistics, splash and contest screens (camp_screens_write.cpp):
// widgets and texts, the campaign strings "KRX_CC.BIN" (group CAMPAIGN:
// CC_CAMPn, CC_CAMPDESCn), the medal pictures MEDAL1..5.PCX and the first
// campaign's file. A contest picture: a PCX put through the inverse of the
// keyed byte transform with the given key.
void mkdata_CampScreensScript(MkMenuScript& script);
std::vector<MkMenuText> mkdata_CampScreensTexts(void);
std::vector<MkTableGroup> mkdata_CampaignStrings(void);
std::vector<uint8_t> mkdata_ContestPictureBuild(const std::string& scratchDir, int32_t width, int32_t height,
                                                const uint8_t* pixels, const uint8_t* palette, const char* key);
int mkdata_WriteCampScreens(const std::string& dir);

// Game data entries "QJGAME.BIN" carries for the game-type rules: the team
// names by colour (27 + colour, 27..64) and the announcements; item number
// to {item name, text}.
std::vector<MkGameText> mkdata_RulesGameTexts(void);
// The mission map's item name words (177 on, and 27 + MK_MAPWORD_ENEMY_*
// and MK_MAPWORD_FIELD), the ground groups' words (177 + group) and the
// flight-end banner's lines (16 to 18) of "QJGAME.BIN" (mapname_texts.cpp).
std::vector<MkGameText> mkdata_MapNameTexts(void);
// The ground groups of the sample missions. A ground unit or structure is
// named "<model> <word of its group> <member>" (HUD, target pages, kill
// lines), so a group holds things its word fits: "TANK COLUMN 1",
// "HANGAR STRIP 2", "FLAKSITE GUARD 1".
constexpr uint8_t MK_GROUP_BATTERY = 20;  // the hills' missile site and its flak
constexpr uint8_t MK_GROUP_RADAR = 21;    // the search radar
constexpr uint8_t MK_GROUP_COLUMN = 22;   // tanks a mission sends the player after
constexpr uint8_t MK_GROUP_GUARD = 23;    // a flak site guarding a mission's targets
constexpr uint8_t MK_GROUP_STRIP = 24;    // the enemy strip's buildings
constexpr uint8_t MK_GROUP_LAKE = 25;     // vehicles by the lake
constexpr uint8_t MK_GROUP_OUTPOST = 26;  // the lone missile site north of the field
constexpr uint8_t MK_GROUP_RANGE = 27;    // the practice target on the range
// The name words of the mission map's labels ("<header> <word>"), as map
// name indexes. Items of map types 1 to 3 read game text 177 + index; the
// others (0 airbase, 4 hostile) read 27 + index, where 27..64 are the team
// colours, so their words lie past those.
constexpr uint8_t MK_MAPWORD_HANGAR = 0;     // 177 "HANGAR"
constexpr uint8_t MK_MAPWORD_SAM = 2;        // 179 "SAM SITE"
constexpr uint8_t MK_MAPWORD_FLAK = 3;       // 180 "FLAK SITE"
constexpr uint8_t MK_MAPWORD_TOWER = 8;      // 185 "TOWER"
constexpr uint8_t MK_MAPWORD_AIRCRAFT = 9;   // 186 "AIRCRAFT"
constexpr uint8_t MK_MAPWORD_ENEMY_TANK = 50;      // 77 "TANK"
constexpr uint8_t MK_MAPWORD_ENEMY_HANGAR = 51;    // 78 "HANGAR"
constexpr uint8_t MK_MAPWORD_ENEMY_TOWER = 52;     // 79 "TOWER"
constexpr uint8_t MK_MAPWORD_ENEMY_AIRCRAFT = 53;  // 80 "AIRCRAFT"
constexpr uint8_t MK_MAPWORD_FIELD = 54;           // 81 "HOME FIELD"
// "BANNER.ORF" (and its reference file): the sample mission, won as it
// starts (banner_mission.cpp).
int mkdata_WriteBannerMission(const std::string& dir);
// "NOSAM.ORF" and "DUEL.ORF" (and their reference files): the sample
// mission without the field's SAM site, and without its SAM and flak sites
// but with an enemy fighter that hunts the players (duel_mission.cpp).
int mkdata_WriteDuelMission(const std::string& dir);
// The dedicated server status page's items, region, time-of-day and game
// type names of "QJGAME.BIN".
std::vector<MkGameText> mkdata_ServerTexts(void);

// The cockpit gauges' images, masks and the panel file "KRXPANEL.VHB"
// (avionics_art.cpp).
int mkdata_WriteAvionicsArt(const std::string& dir);
std::vector<uint8_t> mkdata_PanelFileBuild(void);

// The console's and time compression's game data texts (item 377 and items
// 938..1019), and the scrambled engine message file "ENGINE.MSG" with its
// plain text (console_texts.cpp).
std::vector<MkGameText> mkdata_ConsoleTexts(void);
std::string mkdata_EngineMessagePlain(void);
int mkdata_WriteEngineMessage(const std::string& dir);
