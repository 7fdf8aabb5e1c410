// The screens between the mission choice and the flight: the briefing, the
// teletype page, the loading and loadout screens; their widgets, texts,
// region maps and teletype pages.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mission_write.h"
#include "mkdata.h"
#include "terrain_write.h"

namespace {

// Each region map is 275 by 265 pixels. kMapRegions sets both how many SMAP%d.PCX images the
// briefing window lists and how many files mkdata_WriteFlightScreens writes, so the two loops stay
// in step.
constexpr int32_t kMapWidth = 275, kMapHeight = 265, kMapRegions = 3;

// Formats one button line with these comma-separated fields: window, image, name, 0, x, y,
// caption, font, flags, action, hover in, hover out, and the BUTTON_CLICK sound. When the caption
// is "NULL", the font becomes NULL and the flags 0; otherwise they are ARIAL12 and 512.
void Button(MkMenuScript& s, const char* window, const char* image, const char* name, int32_t x, int32_t y,
            const char* text, const char* action, const char* hoverIn = "cbInHover", const char* hoverOut = "cbOutHover") {
    char buf[256];
    // snprintf cuts any line longer than 255 characters, and the 256-byte buffer stays terminated.
    snprintf(buf, sizeof buf, "%s, %s, %s, 0, %d, %d, %s, %s, %d, %s, %s, %s, BUTTON_CLICK", window, image, name, (int)x,
             (int)y, text, strcmp(text, "NULL") == 0 ? "NULL" : "ARIAL12", strcmp(text, "NULL") == 0 ? 0 : 512, action,
             hoverIn, hoverOut);
    s.buttons.push_back(buf);
}

// Formats one text area as: window, name, text key, font, the left, top, right and bottom edges,
// and flags. The key names an entry of mkdata_FlightScreensTexts, such as MB_TITLE, or is "NULL".
void Text(MkMenuScript& s, const char* window, const char* name, const char* key, const char* font, int32_t l,
          int32_t t, int32_t r, int32_t b, int32_t flags) {
    char buf[256];
    snprintf(buf, sizeof buf, "%s, %s, %s, %s, %d, %d, %d, %d, %d", window, name, key, font, (int)l, (int)t, (int)r,
             (int)b, (int)flags);
    s.texts.push_back(buf);
}

// The scroll line names BtnMBUp and BtnMBDown, the two buttons added just before it. Its thumb
// track runs from y 158 to 362, which is 18 pixels below the up button at y 140 and 2 pixels above
// the down button at y 364.
void Briefing(MkMenuScript& s) {
    s.windows.push_back("WndMisBrief, 0, 0, 0, MainBack, ARIAL12");
    Text(s, "WndMisBrief", "MBTitle", "MB_TITLE", "ARIAL16B", 0, 20, 640, 60, 512);
    Text(s, "WndMisBrief", "TxtMBBriefHeader", "NULL", "ARIAL10", 30, 80, 320, 130, 1024);
    Button(s, "WndMisBrief", "ScrollUp", "BtnMBUp", 310, 140, "NULL", "cbMisUp", "NULL", "NULL");
    Button(s, "WndMisBrief", "ScrollDown", "BtnMBDown", 310, 364, "NULL", "cbMisDown", "NULL", "NULL");
    s.scrolls.push_back("WndMisBrief, ScrollMB, BtnMBUp, BtnMBDown, ARIAL10, ScrollThumb, 30, 140, 300, 380, "
                        "311, 158, 325, 362, 1");
    // The three images, SMAP1.PCX to SMAP3.PCX, are the files that mkdata_WriteFlightScreens
    // writes for the regions, numbered from 1.
    for (int32_t r = 1; r <= kMapRegions; r++) {
        char buf[96];
        snprintf(buf, sizeof buf, "ImageSMap%d, SMAP%d.PCX, 0, 1, 0, 0, 0", (int)r, (int)r);
        s.images.push_back(buf);
    }
    // The six main buttons sit in two rows of three, at x 110, 320 and 530 and at y 400 and 440.
    Button(s, "WndMisBrief", "MainButton", "BtnMisLoadOut", 110, 400, "MB_LOADOUT", "cbMisLoadOut");
    Button(s, "WndMisBrief", "MainButton", "BtnMisMap", 320, 400, "MB_MAP", "cbMisMap");
    Button(s, "WndMisBrief", "MainButton", "BtnMisStats", 530, 400, "MB_STATS", "cbMisStats");
    Button(s, "WndMisBrief", "MainButton", "BtnMisBack", 110, 440, "MB_BACK", "cbMisBack");
    Button(s, "WndMisBrief", "MainButton", "BtnMisSkip", 320, 440, "MB_SKIP", "cbMBSkip");
    Button(s, "WndMisBrief", "MainButton", "BtnMisAccept", 530, 440, "MB_ACCEPT", "cbMisAccept");
}

// The animation window has no background image. The loading title spans the full 640-pixel width,
// from y 220 to y 260.
void Teletype(MkMenuScript& s) {
    s.windows.push_back("WndAnime, 0, 0, 0, NULL, ARIAL12");
    s.windows.push_back("WndLoading, 0, 0, 0, MainBack, ARIAL12");
    Text(s, "WndLoading", "LoadingTitle", "LOADING_TITLE", "ARIAL16B", 0, 220, 640, 260, 512);
}

// Each of the five rows sits 24 pixels below the one before it, from y 262 to y 358 (262 + 4 ×
// 24). A row has a left arrow at x 30, a right arrow at x 240, and its text area between them,
// from x 52 to 230.
void Loadout(MkMenuScript& s) {
    s.windows.push_back("WndLoadOut, 0, 0, 0, MainBack, ARIAL12");
    for (int32_t i = 1; i <= 5; i++) {
        char name[32], action[32], area[32];
        int32_t y = 262 + (i - 1) * 24;
        snprintf(name, sizeof name, "BtnLOL%d", (int)i);
        snprintf(action, sizeof action, "cbLOSel%dL", (int)i);
        snprintf(area, sizeof area, "TxtLOSel%d", (int)i);
        char hover[32];
        // The hover callbacks count from 0 while the buttons count from 1: row 1 uses cbLOHover0.
        // Both arrows of a row share the same hover callback.
        snprintf(hover, sizeof hover, "cbLOHover%d", (int)i - 1);
        Button(s, "WndLoadOut", "ScrollLeft", name, 30, y, "NULL", action, hover, "cbLOOutHover");
        snprintf(name, sizeof name, "BtnLOR%d", (int)i);
        snprintf(action, sizeof action, "cbLOSel%dR", (int)i);
        Button(s, "WndLoadOut", "ScrollRight", name, 240, y, "NULL", action, hover, "cbLOOutHover");
        Text(s, "WndLoadOut", area, "NULL", "ARIAL10", 52, y, 230, y + 18, 0);
    }
    // The preview's controls lie under its rectangle (16, 17)-(625, 240).
    Button(s, "WndLoadOut", "ScrollLeft", "BtnLOYawL", 540, 242, "NULL", "cbLOYawL", "cbLOHoverX", "cbLOOutHover");
    // The yaw and zoom buttons stand 20 pixels apart, from x 540 to 600, at y 242, two rows below
    // the preview's bottom edge at 240.
    Button(s, "WndLoadOut", "ScrollRight", "BtnLOYawR", 560, 242, "NULL", "cbLOYawR", "cbLOHoverX", "cbLOOutHover");
    Button(s, "WndLoadOut", "ScrollUp", "BtnLOZoomIn", 580, 242, "NULL", "cbLOZoomIn", "cbLOHoverX", "cbLOOutHover");
    Button(s, "WndLoadOut", "ScrollDown", "BtnLOZoomOut", 600, 242, "NULL", "cbLOZoomOut", "cbLOHoverX", "cbLOOutHover");
    // Six weapon lines, each 18 pixels below the one before. The sixth runs from y 348 to 364.
    for (int32_t i = 1; i <= 6; i++) {
        char area[32];
        snprintf(area, sizeof area, "TxtLOWeapText%d", (int)i);
        Text(s, "WndLoadOut", area, "NULL", "ARIAL10", 280, 258 + (i - 1) * 18, 620, 274 + (i - 1) * 18, 0);
    }
    // The weight figures under the weapon texts, each beside its name,
    // clear of the buttons along the bottom.
    for (int32_t i = 1; i <= 4; i++) {
        // The weight rows start at y 366, just below the sixth weapon line, and step by 14 pixels:
        // row 4 runs from y 408 to 422. The name area (x 440 to 550) and the value area (x 550 to
        // 630) meet edge to edge.
        char area[32], key[32];
        const int32_t y = 366 + (i - 1) * 14;
        snprintf(area, sizeof area, "TxtLOWeightName%d", (int)i);
        // LO_WEIGHT1 to LO_WEIGHT4 match the keys at the end of mkdata_FlightScreensTexts.
        snprintf(key, sizeof key, "LO_WEIGHT%d", (int)i);
        Text(s, "WndLoadOut", area, key, "ARIAL10", 440, y, 550, y + 14, 0);
        snprintf(area, sizeof area, "TxtLODescPos%d", (int)i);
        Text(s, "WndLoadOut", area, "NULL", "ARIAL10", 550, y, 630, y + 14, 0);
    }
    // Both arrows call cbLOSimTog, so either one switches the mode; the mode's name sits between
    // them, from x 300 to 416.
    Button(s, "WndLoadOut", "ScrollLeft", "BtnLOSimL", 280, 380, "NULL", "cbLOSimTog", "cbLOHoverX", "cbLOOutHover");
    Text(s, "WndLoadOut", "TxtLOSimMode", "NULL", "ARIAL10", 300, 380, 416, 396, 512);
    Button(s, "WndLoadOut", "ScrollRight", "BtnLOSimR", 416, 380, "NULL", "cbLOSimTog", "cbLOHoverX", "cbLOOutHover");
    // The default-loadout button's caption is the screen's own text area
    // (it lights up with the button), laid over the button's picture.
    Button(s, "WndLoadOut", "MainButton", "BtnLODef", 220, 426, "NULL", "cbLODef");
    // The caption area starts at the button's own corner (220, 426), which is why the button
    // itself takes the caption "NULL".
    Text(s, "WndLoadOut", "TxtLODefLoad", "LO_DEFAULT", "ARIAL12", 220, 426, 420, 454, 512);
    // Back and Accept share the briefing's bottom row, at x 110 and 530 and y 440.
    Button(s, "WndLoadOut", "MainButton", "BtnLOBack", 110, 440, "LO_BACK", "cbLOBack");
    Button(s, "WndLoadOut", "MainButton", "BtnLOAccept", 530, 440, "LO_ACCEPT", "cbLOAccept");
}

// A teletype page: its header keys, and the page text in its own string
// file.
int WritePage(const std::string& dir, const char* name, const char* movie, const char* textFile, const char* text) {
    // The header uses CRLF line ends. TEXTBIN names the string file that the next step writes, and
    // TEXTID 0 selects its one entry. The text box runs from (40, 60) to (600, 440).
    char page[1024];
    snprintf(page, sizeof page,
             "; teletype page\r\n[HEADER]\r\nPWF=KRXMENU.PWF\r\nFONT=ARIAL12\r\nANIM=%s\r\nPCX=TTYBACK.PCX\r\n"
             "SOUND=TYPING\r\nULX=40\r\nULY=60\r\nLRX=600\r\nLRY=440\r\nRATE=1\r\nWHITESPACERATE=1\r\nXSPACER=1\r\n"
             "TEXTBIN=%s\r\nTEXTID=0\r\n",
             movie, textFile);
    // Any failure while writing the header stops the step before the string file is written.
    if (mkdata_WriteText(dir, name, page) != 0) return -1;
    // Writes the page text as key TEXT in section PAGE and returns the table writer's result.
    return mkdata_TableWrite(dir, textFile, {{"PAGE", {{"TEXT", text}}}});
}

}  // namespace

// Appends the briefing's, then the teletype's, then the loadout's windows and widgets to s, in
// that order.
void mkdata_FlightScreensScript(MkMenuScript& s) {
    Briefing(s);
    Teletype(s);
    Loadout(s);
}

// "{hot}" stands before one letter of most button captions, for example the t of
// "S{hot}tatistics".
std::vector<MkMenuText> mkdata_FlightScreensTexts(void) {
    return {
        {"MB_TITLE", "Mission Briefing"}, {"MB_ACCEPT", "{hot}Fly"},         {"MB_BACK", "{hot}Back"},
        {"MB_LOADOUT", "{hot}Loadout"},   {"MB_MAP", "{hot}Map"},            {"MB_STATS", "S{hot}tatistics"},
        {"MB_SKIP", "S{hot}kip"},         {"MB_CAMP", "Campaign"},           {"MP_MISSION", "Mission"},
        {"NO_DESC", "No briefing for this mission."},
        {"LOADING_TITLE", "Loading..."},
        {"LO_ACCEPT", "{hot}Accept"},     {"LO_BACK", "{hot}Cancel"},        {"LO_DEFAULT", "Default"},
        {"LO_SIM_MODE", "Simulation"},    {"LO_FUN_MODE", "Arcade"},         {"CC_EMPTY", "Empty"},
        {"NOT_AVAIL", "N/A"},             {"LO_NOWEAPS", "No stores"},       {"LO_NOWEAPS2", "on this station"},
        {"LO_AIRTOSHIP", "Anti-ship"},    {"LO_BOMB", "Bomb"},               {"LO_FUELPOD", "Fuel tank"},
        {"LO_AIRTOAIR", "Air to air"},    {"LO_AIRTOGROUND", "Air to ground"}, {"LO_GUIDE", "Guidance:"},
        {"LO_RADAR", "Radar"},            {"LO_HEAT", "Infrared"},           {"LO_TV", "TV"},
        {"LO_LASER", "Laser"},            {"LO_GPS", "GPS"},                 {"LO_RANGE", "Range:"},
        {"NM", "nm"},                     {"LO_WEIGHT", "Weight:"},          {"LBS", "lbs"},
        {"LO_QUANTITY", "In stock:"},
        {"LO_WEIGHT1", "Fuel"},           {"LO_WEIGHT2", "Dry weight"},   {"LO_WEIGHT3", "Maximum"},
        {"LO_WEIGHT4", "Take-off"},
    };
}

// Writes the three region maps, the teletype background and two teletype pages into dir, and
// returns -1 at the first failure.
int mkdata_WriteFlightScreens(const std::string& dir) {
    uint8_t palette[768];
    mkdata_GamePalette(palette);
    // Region maps: the missions' part of the sample terrain seen from above,
    // north up as on the map screen, in each region's land colour: the
    // hills, the lake with its shore, the airfield's apron and runway, the
    // sample mission's ground units as red marks and its airfield's as blue
    // ones, under a faint grid.
    static const uint8_t kLand[kMapRegions][3] = {{60, 120, 70}, {190, 160, 90}, {120, 110, 100}};
    // The terrain is built once and shared by all three regions; only the land colours change
    // between them.
    MkTerrain terrain;
    mkdata_TerrainMake(&terrain);
    // The cells shown: the airfield to the west, the lake to the east.
    constexpr int32_t kCellX0 = 140, kCellsX = 220, kCellZ1 = 352, kCellsZ = 212;
    // Each mark colour is the palette entry nearest to the given RGB value, looked up once for all
    // the maps.
    const uint8_t grid = (uint8_t)mkdata_PaletteNearest(palette, 200, 210, 200);
    const uint8_t hostile = (uint8_t)mkdata_PaletteNearest(palette, 230, 40, 30);
    const uint8_t friendly = (uint8_t)mkdata_PaletteNearest(palette, 40, 90, 230);
    const uint8_t edge = (uint8_t)mkdata_PaletteNearest(palette, 20, 20, 20);
    const MkMission mission = mkdata_SampleMission();
    // Every region draws the same terrain and marks; only its land colour from kLand differs.
    for (int32_t r = 0; r < kMapRegions; r++) {
        std::vector<uint8_t> px((size_t)kMapWidth * kMapHeight);
        const MkTerrainMapColours colours = mkdata_TerrainMapColours(palette, kLand[r]);
        for (int32_t y = 0; y < kMapHeight; y++)
            for (int32_t x = 0; x < kMapWidth; x++) {
                // Pixels map to cells by integer scaling. For example, x 274 gives cell 140 + 274
                // × 220 / 275 = 359, while y 0 gives z 352 and y 264 gives z 352 − 211 = 141, so
                // higher z is drawn nearer the top.
                const int32_t cx = kCellX0 + x * kCellsX / kMapWidth, cz = kCellZ1 - y * kCellsZ / kMapHeight;
                // Grid lines fall every 55 pixels across and every 53 down, which divides 275 and
                // 265 into five each. The parity test draws every other pixel of each line, so the
                // grid is dotted.
                const bool line = (x % 55 == 0 || y % 53 == 0) && (x + y) % 2 == 0;
                px[(size_t)y * kMapWidth + x] = line ? grid : mkdata_TerrainMapCell(terrain, cx, cz, colours);
            }
        // A mark of 5 x 5 pixels, dark-edged, at a world position.
        auto mark = [&](uint32_t wx, uint32_t wz, uint8_t ink) {
            // Shifting right by 23 turns a world coordinate into its cell, and the scaling is the
            // reverse of the pixel-to-cell step above: cell x 140 falls on pixel 0.
            const int32_t mx = ((int32_t)(wx >> 23) - kCellX0) * kMapWidth / kCellsX;
            const int32_t my = (kCellZ1 - (int32_t)(wz >> 23)) * kMapHeight / kCellsZ;
            for (int32_t dy = -2; dy <= 2; dy++)
                for (int32_t dx = -2; dx <= 2; dx++) {
                    const int32_t x = mx + dx, y = my + dy;
                    // Pixels of a mark that fall off the map edge are skipped, so a mark near the
                    // border is drawn in part.
                    if (x < 0 || y < 0 || x >= kMapWidth || y >= kMapHeight) continue;
                    // The outer ring of the 5 by 5 square (where |dx| or |dy| is 2) takes the dark
                    // edge; the inner 3 by 3 takes the ink.
                    px[(size_t)y * kMapWidth + x] = std::abs(dx) == 2 || std::abs(dy) == 2 ? edge : ink;
                }
        };
        // Only objects whose map flags have bit 0 set get a mark: types 1 and 4 are drawn red, and
        // type 0 is drawn blue unless its marker is 3.
        for (const OrfPlaced& o : mission.placed) {
            if (!(o.map.flags & 1)) continue;
            if (o.map.type == 1 || o.map.type == 4) mark(o.x, o.z, hostile);
            if (o.map.type == 0 && o.map.marker != 3) mark(o.x, o.z, friendly);
        }
        char name[32];
        snprintf(name, sizeof name, "SMAP%d.PCX", (int)r + 1);
        if (mkdata_PcxWrite(dir, name, kMapWidth, kMapHeight, px.data(), palette) != 0) return -1;
    }
    // The teletype background: dark paper.
    std::vector<uint8_t> back((size_t)640 * 480, (uint8_t)mkdata_PaletteNearest(palette, 20, 24, 20));
    // The background is one flat colour over the full 640 by 480 screen, which the page header
    // names as its PCX.
    if (mkdata_PcxWrite(dir, "TTYBACK.PCX", 640, 480, back.data(), palette) != 0) return -1;
    // The first page plays the KRXOVER.KDV movie and keeps its text in TTY0101.BIN.
    if (WritePage(dir, "f1m1.wes", "KRXOVER.KDV", "TTY0101.BIN",
                  "FLASH TRAFFIC <CR> RANGE DAY. TAKE OFF, LOOK OVER THE LAKE AND COME BACK IN ONE PIECE.") != 0)
        return -1;
    // The second page has an empty movie name, so its header carries ANIM= with no value.
    return WritePage(dir, "f2m1.wes", "", "TTY0201.BIN",
                     "PRIORITY <CR> LAKE PATROL. FLY THE SHORE AND REPORT WHAT YOU SEE. <CR> END OF MESSAGE.");
}
