// The campaign screen with its pilot slots and sub-pages, the clear-slot
// dialog, the statistics, splash and contest screens: their widgets and
// texts, the campaign strings "KRX_CC.BIN", the medal pictures, and the
// first campaign's file. Contest pictures are made for tests only.
#include <cstdio>
#include <cstring>

#include "mkdata.h"

namespace {

// Thirteen statistic rows, top to bottom. Each name becomes a label area, a value area and,
// upper-cased, the text key ST_<NAME> that mkdata_CampScreensTexts defines.
const char* const kStatRows[] = {"Callsign", "Status",     "Time",     "AirKills", "GroundKills", "Landed", "Ejected",
                                 "Crashed",  "ShortRange", "MedRange", "Cannon",   "Bombs",       "Score"};
// Five medals, each 48 pixels square, with three frames stacked vertically in one picture.
constexpr int32_t kMedals = 5, kMedalSize = 48, kMedalFrames = 3;

// A captioned button's x is its centre, a picture's its left edge.
void Button(MkMenuScript& s, const char* window, const char* image, const char* name, int32_t group, int32_t x,
            int32_t y, const char* text, const char* action) {
    // A caption of "NULL" marks a picture-only button. Such a button gets no font, flags 0 and no
    // hover callbacks; a captioned one gets ARIAL12, flags 512 and the cbInHover/cbOutHover pair.
    const bool captioned = strcmp(text, "NULL") != 0;
    char buf[256];
    // Fields in order: window, image, name, group, x, y, caption key, font, flags, click action,
    // hover-in, hover-out and the click sound. snprintf cuts a line longer than 255 characters.
    snprintf(buf, sizeof buf, "%s, %s, %s, %d, %d, %d, %s, %s, %d, %s, %s, %s, BUTTON_CLICK", window, image, name,
             (int)group, (int)x, (int)y, text, captioned ? "ARIAL12" : "NULL", captioned ? 512 : 0, action,
             captioned ? "cbInHover" : "NULL", captioned ? "cbOutHover" : "NULL");
    s.buttons.push_back(buf);
}

// Fields: window, name, text key ("NULL" for an area filled at run time), font, the left, top,
// right and bottom edges, then flags. The font defaults to ARIAL10.
void Text(MkMenuScript& s, const char* window, const char* name, const char* key, int32_t l, int32_t t, int32_t r,
          int32_t b, int32_t flags, const char* font = "ARIAL10") {
    char buf[256];
    snprintf(buf, sizeof buf, "%s, %s, %s, %s, %d, %d, %d, %d, %d", window, name, key, font, (int)l, (int)t, (int)r,
             (int)b, (int)flags);
    s.texts.push_back(buf);
}

// Label areas P+row (their texts ST_ROW) and value areas "P{row}Stats"
// starting a little right of where the labels start: the screens move them
// right by the widest label's width ("Medium range"), so a label area is
// only as wide as that label and its margins, and a value area's right end
// stays on the screen after the move.
constexpr int32_t kStatLabelWidth = 106, kStatValueWidth = 280;

// Writes rows 22 pixels apart and 18 tall. With prefix "TxtNC", the row "AirKills" gives label
// "TxtNCAirKills", value "TxtNCAirKillsStats" and key "ST_AIRKILLS". From y = 84 the last row
// spans 348 to 366.
void StatsTable(MkMenuScript& s, const char* window, const char* prefix, int32_t x, int32_t y) {
    for (const char* row : kStatRows) {
        char label[64], value[64], key[64];
        snprintf(label, sizeof label, "%s%s", prefix, row);
        snprintf(value, sizeof value, "%s%sStats", prefix, row);
        snprintf(key, sizeof key, "ST_%s", row);
        // Upper-cases ASCII lower-case letters only; the "ST_" prefix and upper-case letters pass
        // through unchanged.
        for (char* k = key; *k; k++) *k = (char)(*k >= 'a' && *k <= 'z' ? *k - 32 : *k);
        Text(s, window, label, key, x, y, x + kStatLabelWidth, y + 18, 0);
        // The value area starts 12 pixels right of the label. At x = 250 it spans 262 to 542
        // before the screen moves it.
        Text(s, window, value, "NULL", x + 12, y, x + 12 + kStatValueWidth, y + 18, 0);
        y += 22;
    }
}

// Builds the campaign window, its three sub-page windows and the clear-slot dialog, all pushed
// into the same script.
void NewCamp(MkMenuScript& s) {
    s.windows.push_back("WndNewCamp, 0, 0, 0, MainBack, ARIAL12");
    s.windows.push_back("WndNewCampPage1, 1, 0, 0, NULL, ARIAL10");
    s.windows.push_back("WndNewCampPage2, 1, 0, 0, NULL, ARIAL10");
    s.windows.push_back("WndNewCampPage3, 1, 0, 0, NULL, ARIAL10");
    // The clear-slot dialog on its panel; its widgets lie within the panel.
    s.windows.push_back("WndCampDlg, 2, " + std::to_string(MK_DIALOG_X) + ", " + std::to_string(MK_DIALOG_Y) +
                        ", DlgPanel, ARIAL12");
    Text(s, "WndNewCamp", "NCTitle", "NC_TITLE", 0, 10, 640, 40, 512, "ARIAL16B");
    // Ten slots: buttons of group 10 with the name entries over them.
    for (int32_t i = 0; i < 10; i++) {
        char button[32], action[32], entry[128];
        const int32_t y = 50 + i * 34;
        snprintf(button, sizeof button, "BtnNCSlot%d", (int)i);
        snprintf(action, sizeof action, "cbNCSlot%d", (int)i);
        Button(s, "WndNewCamp", "MainButton", button, 10, 20, y, "NULL", action);
        snprintf(entry, sizeof entry, "WndNewCamp, EntryNCSlot%d, 28, %d, 212, %d, %s", (int)i, (int)y + 6,
                 (int)y + 24, button);
        s.entries.push_back(entry);
    }
    // The arrows are picture buttons, so 250 and 606 are their left edges; the sub-page title text
    // lies between them, from 270 to 600.
    Button(s, "WndNewCamp", "ScrollLeft", "BtnNCLeft", 0, 250, 52, "NULL", "cbNCStatTogL");
    Text(s, "WndNewCamp", "TxtNCSubPage", "NC_FLIGHT_STATS", 270, 50, 600, 70, 512, "ARIAL12");
    Button(s, "WndNewCamp", "ScrollRight", "BtnNCRight", 0, 606, 52, "NULL", "cbNCStatTogR");
    Button(s, "WndNewCamp", "MainButton", "BtnNCEdit", 0, 322, 400, "NC_EDIT", "cbNCEdit");
    Button(s, "WndNewCamp", "MainButton", "BtnNCClear", 0, 530, 400, "NC_CLEAR", "cbNCClear");
    Button(s, "WndNewCamp", "MainButton", "BtnNCBack", 0, 120, 440, "NC_BACK", "cbNCBack");
    Button(s, "WndNewCamp", "MainButton", "BtnNCAccept", 0, 530, 440, "NC_ACCEPT", "cbNCAccept");
    // Page 1: the flight statistics.
    StatsTable(s, "WndNewCampPage1", "TxtNC", 250, 84);
    // Page 3: the campaigns.
    Button(s, "WndNewCampPage3", "ScrollLeft", "BtnNCP3Left", 0, 250, 92, "NULL", "cbNCCampTogL");
    Text(s, "WndNewCampPage3", "TxtNCCurCamp", "NULL", 270, 90, 600, 110, 512, "ARIAL12");
    Button(s, "WndNewCampPage3", "ScrollRight", "BtnNCP3Right", 0, 606, 92, "NULL", "cbNCCampTogR");
    // Flags 1024 on the description area, against 512 on the titles and 0 on plain rows.
    Text(s, "WndNewCampPage3", "TxtNCCampDesc", "NULL", 250, 120, 630, 250, 1024);
    // The values go past the wider label ("Missions left:") and a margin:
    // the labels' areas end there.
    Text(s, "WndNewCampPage3", "TxtNCLeftMisLabel", "NC_LEFT_MIS", 250, 270, 356, 288, 0);
    Text(s, "WndNewCampPage3", "TxtNCLeftMis", "NULL", 250, 270, 450, 288, 0);
    Text(s, "WndNewCampPage3", "TxtNCCurMisLabel", "NC_CUR_MIS", 250, 296, 356, 314, 0);
    Text(s, "WndNewCampPage3", "TxtNCCurMis", "NULL", 250, 296, 500, 314, 0);
    // Page 2: the medals.
    for (int32_t m = 1; m <= kMedals; m++) {
        char buf[128];
        // Medal image m reads MEDALm.PCX with kMedalFrames frames. These are the files
        // mkdata_WriteCampScreens writes, numbered from 1.
        snprintf(buf, sizeof buf, "ImageMedal%d, MEDAL%d.PCX, 0, %d, 0, 0, 1", (int)m, (int)m, (int)kMedalFrames);
        s.images.push_back(buf);
        // Medals sit 72 pixels apart from x = 262, so medal 5 starts at 550 and, at 48 wide, ends
        // at 598.
        snprintf(buf, sizeof buf, "WndNewCampPage2, WndNCMedal%d, ImageMedal%d, %d, 110, 0, 0, 0", (int)m, (int)m,
                 (int)(262 + (m - 1) * 72));
        s.imageAreas.push_back(buf);
    }
    Text(s, "WndNewCampPage2", "TxtNCMedalText", "NULL", 250, 190, 630, 210, 512, "ARIAL12");
    // The clear-slot dialog.
    Text(s, "WndCampDlg", "TxtNCDlg", "NC_CLEAR_ASK", 20, 20, 420, 60, 512, "ARIAL12");
    // Centres at 110 and 330, measured in the dialog window placed at MK_DIALOG_X, MK_DIALOG_Y.
    Button(s, "WndCampDlg", "MainButton", "BtnNCOk", 0, 110, 90, "NC_OK", "cbNCOk");
    Button(s, "WndCampDlg", "MainButton", "BtnNCCancel", 0, 330, 90, "NC_CANCEL", "cbNCCancel");
}

// The statistics screen reuses StatsTable from x = 140, y = 80, so its last row ends at y = 362.
// The splash and contest windows get one button each.
void Others(MkMenuScript& s) {
    s.windows.push_back("WndStats, 0, 0, 0, MainBack, ARIAL12");
    Text(s, "WndStats", "StTitle", "ST_TITLE", 0, 20, 640, 60, 512, "ARIAL16B");
    StatsTable(s, "WndStats", "TxtSt", 140, 80);
    Button(s, "WndStats", "MainButton", "BtnStatsBack", 0, 320, 430, "ST_BACK", "cbStatsBack");
    s.windows.push_back("WndSplash, 0, 0, 0, MainBack, ARIAL12");
    Text(s, "WndSplash", "SplashTitle", "SPLASH_TITLE", 0, 200, 640, 240, 512, "ARIAL16B");
    Button(s, "WndSplash", "MainButton", "BtnSplashExit", 0, 320, 430, "SPLASH_EXIT", "cbSplashExit");
    s.windows.push_back("WndContest, 1, 0, 0, NULL, ARIAL12");
    Button(s, "WndContest", "MainButton", "BtnContestBack", 0, 320, 440, "CONTEST_BACK", "cbCONTESTBack");
}

// A medal: a disc on a ribbon, dark (not won), lit and highlighted.
std::vector<uint8_t> MedalStrip(const uint8_t* palette, int32_t medal) {
    // An RGB triple for each of the five medals, indexed from 0.
    static const uint8_t kMetal[kMedals][3] = {
        {200, 120, 60}, {200, 200, 210}, {240, 200, 60}, {120, 200, 240}, {230, 90, 90}};
    std::vector<uint8_t> px((size_t)kMedalSize * kMedalSize * kMedalFrames);
    for (int32_t f = 0; f < kMedalFrames; f++) {
        // Frame 0 divides each channel by 3; frame 1 keeps it; frame 2 keeps it and adds 15 to
        // red. For medal 0, frame 0 gives 66, 40, 20 and frame 2 gives 215, 120, 60.
        const int32_t k = f == 0 ? 3 : f == 1 ? 1 : 0;  // dimmer for the dark frame
        const uint8_t metal = (uint8_t)mkdata_PaletteNearest(palette, kMetal[medal][0] / (k ? k : 1) + (f == 2 ? 15 : 0),
                                                             kMetal[medal][1] / (k ? k : 1), kMetal[medal][2] / (k ? k : 1));
        // The ribbon is dark (20, 30, 60) in frame 0 and (40, 60, 160) in the other two.
        const uint8_t ribbon = (uint8_t)mkdata_PaletteNearest(palette, f ? 40 : 20, f ? 60 : 30, f ? 160 : 60);
        for (int32_t y = 0; y < kMedalSize; y++)
            for (int32_t x = 0; x < kMedalSize; x++) {
                // The disc is centred at column 24, row 30, with radius 15, so it covers rows 15
                // to 45. It is tested after the ribbon (rows 0 to 15, columns 16 to 31), so at row
                // 15 the disc colour wins. Everything else is index 0.
                const int32_t dx = x - kMedalSize / 2, dy = y - 30;
                uint8_t c = 0;
                if (y < 16 && x >= 16 && x < 32) c = ribbon;
                if (dx * dx + dy * dy <= 15 * 15) c = metal;
                // Frame f fills rows f*48 to f*48 + 47, matching the 48 by 144 picture passed to
                // mkdata_PcxWrite.
                px[((size_t)f * kMedalSize + y) * kMedalSize + x] = c;
            }
    }
    return px;
}

}  // namespace

// Adds the campaign screens first, then the statistics, splash and contest windows, so their lines
// keep that order in each list of s.
void mkdata_CampScreensScript(MkMenuScript& s) {
    NewCamp(s);
    Others(s);
}

// Text keys with their strings; in these strings, {hot} comes before the character it marks.
std::vector<MkMenuText> mkdata_CampScreensTexts(void) {
    return {
        {"NC_TITLE", "Campaign"},          {"NC_EDIT", "{hot}Rename"},        {"NC_CLEAR", "C{hot}lear"},
        {"NC_BACK", "{hot}Back"},          {"NC_ACCEPT", "{hot}Fly"},         {"NC_OK", "{hot}Clear"},
        {"NC_CANCEL", "{hot}Keep"},        {"NC_CLEAR_ASK", "Clear this pilot for good?"},
        {"NC_FLIGHT_STATS", "Flight Statistics"}, {"NC_CAMPAIGNS", "Campaigns"}, {"NC_MEDALS", "Medals"},
        {"NC_LEFT_MIS", "Missions left:"}, {"NC_CUR_MIS", "Next mission:"},
        {"ST_CALLSIGN", "Callsign"},       {"ST_STATUS", "Status"},           {"ST_TIME", "Time flown"},
        {"ST_AIRKILLS", "Air kills"},      {"ST_GROUNDKILLS", "Ground kills"}, {"ST_LANDED", "Landings"},
        {"ST_EJECTED", "Ejections"},       {"ST_CRASHED", "Crashes"},         {"ST_SHORTRANGE", "Short range"},
        {"ST_MEDRANGE", "Medium range"},   {"ST_CANNON", "Cannon"},           {"ST_BOMBS", "Bombs"},
        {"ST_SCORE", "Score"},             {"ST_FIRED", "Fired"},             {"ST_HIT", "Hit"},
        {"ST_RATIO", "Ratio"},             {"ST_ACTIVE", "Active"},           {"ST_RETIRED", "Retired"},
        {"ST_TITLE", "Pilot Statistics"},  {"ST_BACK", "{hot}Back"},
        {"MD_MEDAL1_TITLE", "Bronze Wing"}, {"MD_MEDAL2_TITLE", "Silver Wing"}, {"MD_MEDAL3_TITLE", "Gold Wing"},
        {"MD_MEDAL4_TITLE", "Sky Cross"},  {"MD_MEDAL5_TITLE", "Star of the Range"},
        {"SPLASH_TITLE", "KRX"},           {"SPLASH_EXIT", "{hot}Continue"},  {"CONTEST_BACK", "{hot}Back"},
    };
}

// One table group, "CAMPAIGN", holding a name and a description for each of three campaigns.
std::vector<MkTableGroup> mkdata_CampaignStrings(void) {
    return {{"CAMPAIGN",
             {{"CC_CAMP1", "First Sortie"},
              {"CC_CAMPDESC1", "Learn the range: the old tank, then home."},
              {"CC_CAMP2", "Lake Campaign"},
              {"CC_CAMPDESC2", "Patrol the lake and strike the tower."},
              {"CC_CAMP3", "Night Campaign"},
              {"CC_CAMPDESC3", "Intercept the raiders and hold the airfield."}}}};
}

// Writes MEDAL1.PCX to MEDAL5.PCX, then KRX_CC.BIN, then FCAMP01.bin. The first failure returns -1
// and skips the rest; otherwise the last write's result is returned.
int mkdata_WriteCampScreens(const std::string& dir) {
    uint8_t palette[768];
    mkdata_GamePalette(palette);
    for (int32_t m = 0; m < kMedals; m++) {
        char name[32];
        snprintf(name, sizeof name, "MEDAL%d.PCX", (int)m + 1);
        std::vector<uint8_t> strip = MedalStrip(palette, m);
        if (mkdata_PcxWrite(dir, name, kMedalSize, kMedalSize * kMedalFrames, strip.data(), palette) != 0) return -1;
    }
    if (mkdata_TableWrite(dir, "KRX_CC.BIN", mkdata_CampaignStrings()) != 0) return -1;
    // The first campaign: the sample mission "F1M1.ORF".
    return mkdata_WriteFile(dir, "FCAMP01.bin", std::vector<uint8_t>{'F', 'C', 'A', 'M', 'P'});
}
