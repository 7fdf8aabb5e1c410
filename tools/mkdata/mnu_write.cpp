// The menu script "KRX.MNU" and the files its common part names.
#include <cstdio>
#include <cstring>

#include "mkdata.h"

namespace {

// Appends one INI-style section with CRLF line ends: the "[name]" header, an optional
// firstKey=first line, one key=value line per entry, then a blank line. For example, Section(out,
// "FONTS", "FONT", {"A", "B"}) adds "[FONTS]\r\nFONT=A\r\nFONT=B\r\n\r\n". An empty list still
// writes the header and the blank line.
void Section(std::string& out, const char* name, const char* key, const std::vector<std::string>& lines,
             const char* firstKey = nullptr, const std::string& first = {}) {
    out += "[";
    out += name;
    out += "]\r\n";
    // The leading entry is written only when both its key and its value are given, so an empty
    // value leaves the line out instead of writing "firstKey=".
    if (firstKey && !first.empty()) out += std::string(firstKey) + "=" + first + "\r\n";
    for (const std::string& l : lines) out += std::string(key) + "=" + l + "\r\n";
    out += "\r\n";
}

// Main screen buttons: name, caption key, action.
struct MainButton {
    const char* name;
    const char* textKey;
    const char* action;
};
// The order here is the top-to-bottom order on the main screen, because the loop in
// mkdata_MenuScript gives each button a larger y than the one before.
const MainButton kMainButtons[] = {
    {"BtnSingle", "MAIN_SINGLE", "cbSingle"},     {"BtnCampaign", "MAIN_CAMPAIGN", "cbNewCamp"},
    {"BtnMulti", "MAIN_MULTI", "cbMulti"},        {"BtnOptions", "MAIN_OPTIONS", "cbOptions"},
    {"BtnOverview", "MAIN_OVERVIEW", "cbOverview"}, {"BtnCredits", "MAIN_CREDITS", "cbCredits"},
    {"BtnUpdate", "MAIN_UPDATE", "cbUpdate"},     {"BtnExit", "MAIN_EXIT", "cbExit"},
};

// kButtonFrames matches the four faces in mkdata_ButtonStrip. Frames are stacked vertically, so
// MAINBTN.PCX is 200 by 28 * 4 = 112 pixels.
constexpr int32_t kButtonWidth = 200, kButtonHeight = 28, kButtonFrames = 4;
// The quick mission screen's rows.
constexpr int32_t kRowButtonWidth = 270, kRowButtonHeight = 46;
// The dialogs' panel (mkdata.h places the dialogs on it).
constexpr int32_t kDialogWidth = MK_DIALOG_WIDTH, kDialogHeight = MK_DIALOG_HEIGHT;

}  // namespace

// Returns w*h*frames palette indices, with frame f in rows f*h to f*h+h-1. Each frame is filled
// with the palette entry nearest its face colour and has a one-pixel light border. The same code
// draws the quick mission rows, the single-frame dialog panel and the base of the arrow strips.
std::vector<uint8_t> mkdata_ButtonStrip(const uint8_t* palette, int32_t w, int32_t h, int32_t frames) {
    // The cast to size_t comes before the multiplications, so the size is computed in size_t
    // rather than int32_t.
    std::vector<uint8_t> px((size_t)w * h * frames);
    // Normal, hover, pressed (and latched), disabled. Each face stays dark
    // enough for its caption colours (white, amber, the disabled silver) to
    // read against it: a chosen session's name is amber on the pressed face,
    // a disabled one's silver on the slate face.
    static const uint8_t kFace[4][3] = {{30, 30, 60}, {50, 50, 100}, {40, 48, 110}, {60, 64, 80}};
    for (int32_t f = 0; f < frames; f++) {
        // Frames past the fourth repeat the disabled face, so kFace is never read out of range.
        const uint8_t* face = kFace[f < 4 ? f : 3];
        uint8_t fill = (uint8_t)mkdata_PaletteNearest(palette, face[0], face[1], face[2]);
        uint8_t edge = (uint8_t)mkdata_PaletteNearest(palette, 200, 200, 220);
        // A pixel in the first or last row or column gets the edge colour; every other pixel gets
        // the face.
        for (int32_t y = 0; y < h; y++)
            for (int32_t x = 0; x < w; x++)
                px[(size_t)(f * h + y) * w + x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? edge : fill;
    }
    return px;
}

// Draws 16x16 frames stacked vertically over index 0. Each row is filled from x = 0: the hand
// fills 7 pixels per row, while the arrow widens as y * 2 / 3 grows, from 1 pixel in row 0 to 11
// in row 15. The top three rows use the tip colour.
std::vector<uint8_t> mkdata_CursorFrames(const uint8_t* palette, int32_t frames, bool hand) {
    std::vector<uint8_t> px((size_t)16 * 16 * frames, 0);
    for (int32_t f = 0; f < frames; f++) {
        uint8_t body = (uint8_t)mkdata_PaletteNearest(palette, 240, 240, 240);
        // The tip's green rises with the frame: for the four frames of CURSOR1.PCX it is 0, 80,
        // 160 and 240.
        uint8_t tip = (uint8_t)mkdata_PaletteNearest(palette, 255, 80 * f, 40);
        for (int32_t y = 0; y < 16; y++)
            for (int32_t x = 0; x <= (hand ? 6 : y * 2 / 3); x++) px[(size_t)(f * 16 + y) * 16 + x] = y < 3 ? tip : body;
    }
    return px;
}

std::vector<uint8_t> mkdata_ScrollThumb(const uint8_t* palette, int32_t w, int32_t h) {
    std::vector<uint8_t> px((size_t)w * h);
    uint8_t edge = (uint8_t)mkdata_PaletteNearest(palette, 230, 230, 240);
    uint8_t fill = (uint8_t)mkdata_PaletteNearest(palette, 120, 130, 170);
    for (int32_t y = 0; y < h; y++)
        for (int32_t x = 0; x < w; x++)
            px[(size_t)y * w + x] = (x == 0 || y == 0 || x == w - 1 || y == h - 1) ? edge : fill;
    return px;
}

// Starts from a button strip of size-by-size frames and inks a triangle into each frame. Row r
// spans x from size/2-r to size/2+r. For size 16, r runs from 0 to 5. The up arrow puts these rows
// at y 5 to 10, with its point on top; the down arrow puts them at y 11 down to 6, with its point
// at the bottom.
std::vector<uint8_t> mkdata_ArrowStrip(const uint8_t* palette, int32_t size, int32_t frames, bool down) {
    std::vector<uint8_t> px = mkdata_ButtonStrip(palette, size, size, frames);
    uint8_t ink = (uint8_t)mkdata_PaletteNearest(palette, 250, 250, 250);
    for (int32_t f = 0; f < frames; f++)
        for (int32_t r = 0; r < size / 2 - 2; r++) {
            // The up arrow's y grows with r, so the narrow rows come first. The down arrow's y
            // shrinks with r, so the narrow rows end up lowest.
            int32_t y = down ? size / 2 + 3 - r : size / 4 + r + 1;
            // The bounds test keeps the ink off the one-pixel border that the button strip drew.
            for (int32_t x = size / 2 - r; x <= size / 2 + r; x++)
                if (y > 0 && y < size - 1 && x > 0 && x < size - 1) px[(size_t)(f * size + y) * size + x] = ink;
        }
    return px;
}

// The frames are transposed. The up arrow's point at the top becomes a point at the left, and the
// down arrow's point at the bottom becomes a point at the right, which is why `right` is passed as
// `down`. The border is symmetric, so it is unchanged by the transpose.
std::vector<uint8_t> mkdata_SideArrowStrip(const uint8_t* palette, int32_t size, int32_t frames, bool right) {
    // The up or down arrow mirrored about its diagonal points left or right.
    const std::vector<uint8_t> upright = mkdata_ArrowStrip(palette, size, frames, right);
    std::vector<uint8_t> px(upright.size());
    for (int32_t f = 0; f < frames; f++)
        for (int32_t y = 0; y < size; y++)
            for (int32_t x = 0; x < size; x++)
                px[(size_t)(f * size + y) * size + x] = upright[(size_t)(f * size + x) * size + y];
    return px;
}

// Draws 16x16 frames over index 0. frames must be at least 1, since the padlock is drawn at the
// start of the last frame. With the four frames of ROWLOCK.PCX, only frame 3 is drawn.
std::vector<uint8_t> mkdata_LockStrip(const uint8_t* palette, int32_t frames) {
    // Frames before the last are empty (nothing drawn); the last holds a
    // padlock: a shackle over a filled body with a dark keyhole.
    std::vector<uint8_t> px((size_t)16 * 16 * frames, 0);
    const uint8_t ink = (uint8_t)mkdata_PaletteNearest(palette, 230, 190, 80),
                  hole = (uint8_t)mkdata_PaletteNearest(palette, 40, 30, 10);
    uint8_t* f = &px[(size_t)16 * 16 * (frames - 1)];
    // Shackle: rows 2 and 3 fill x 5 to 10 as the arch top, and columns 4-5 and 10-11 form the
    // legs down to row 7.
    for (int32_t y = 2; y < 8; y++)
        for (int32_t x = 4; x < 12; x++)
            if ((y <= 3 && x >= 5 && x <= 10) || x <= 5 || x >= 10) f[y * 16 + x] = ink;
    // Body: rows 8 to 14 across x 2 to 13, with a 2x3 keyhole at x 7-8, y 10-12.
    for (int32_t y = 8; y < 15; y++)
        for (int32_t x = 2; x < 14; x++) f[y * 16 + x] = (x >= 7 && x <= 8 && y >= 10 && y <= 12) ? hole : ink;
    return px;
}

// Writes a comment line, then every section in this fixed order. Each section is written even when
// its list is empty. Only STRINGS and SOUNDS have a leading line (RESOURCE and PWF).
std::string mkdata_MenuScriptBuild(const MkMenuScript& s) {
    std::string out = "; KRX menu script: resources and widgets of the front end\r\n\r\n";
    Section(out, "STRINGS", "STRING", s.strings, "RESOURCE", s.resource);
    Section(out, "IMAGES", "IMAGE", s.images);
    Section(out, "SOUNDS", "SOUND", s.sounds, "PWF", s.pwf);
    Section(out, "SOUNDEVENTS", "SOUNDEVENT", s.soundEvents);
    Section(out, "RGBS", "RGB", s.rgbs);
    Section(out, "FONTS", "FONT", s.fonts);
    Section(out, "CURSORS", "CURSOR", s.cursors);
    Section(out, "WINDOWS", "WND", s.windows);
    Section(out, "BUTTONS", "BUTTON", s.buttons);
    Section(out, "TEXT_ENTRY_AREAS", "TEXTENTRY", s.entries);
    Section(out, "SCROLL_AREAS", "SCROLL", s.scrolls);
    Section(out, "TEXT_AREAS", "TEXT", s.texts);
    Section(out, "IMAGE_AREAS", "IMAGE_AREA", s.imageAreas);
    return out;
}

// Puts the name, type and id into a comma list whose other fields are constant. For example,
// ("BUTTON_CLICK", 3, 7) gives "BUTTON_CLICK, 0, 0, 255, -1, 0, 0, NULL, 3, 0, 7, 0". snprintf
// cuts the text off if it would pass 159 characters.
std::string mkdata_MenuSoundEvent(const std::string& name, uint16_t type, uint16_t id) {
    char buf[160];
    snprintf(buf, sizeof buf, "%s, 0, 0, 255, -1, 0, 0, NULL, %u, 0, %u, 0", name.c_str(), type, id);
    return buf;
}

void mkdata_PlaceTexts(std::vector<MkMenuText>* texts) {
    // Both key arrays are sized by the same MK_ constants as the loops below, so key i pairs with
    // name i even though the keys count from 1.
    static const char* const kTimes[MK_TIMES_OF_DAY] = {"HO_TOD_1", "HO_TOD_2", "HO_TOD_3", "HO_TOD_4", "HO_TOD_5"};
    static const char* const kRegions[MK_REGIONS] = {"HO_REGION_1", "HO_REGION_2", "HO_REGION_3", "HO_REGION_4",
                                                     "HO_REGION_5", "HO_REGION_6", "HO_REGION_7", "HO_REGION_8",
                                                     "HO_REGION_9", "HO_REGION_10"};
    for (int i = 0; i < MK_TIMES_OF_DAY; i++) texts->push_back({kTimes[i], mkdata_TimeOfDayNames[i]});
    for (int i = 0; i < MK_REGIONS; i++) texts->push_back({kRegions[i], mkdata_RegionNames[i]});
}

// Returns the caption table: the fixed main, credits and quick mission captions, followed by those
// of the other screens. Some helpers append to the vector directly, while others return a vector
// that is copied onto the end here.
std::vector<MkMenuText> mkdata_MenuTexts(void) {
    std::vector<MkMenuText> texts = {
        {"MAIN_SINGLE", "{hot}Single Mission"}, {"MAIN_CAMPAIGN", "{hot}Campaign"},
        {"MAIN_MULTI", "{hot}Multiplayer"},     {"MAIN_OPTIONS", "{hot}Options"},
        {"MAIN_OVERVIEW", "O{hot}verview"},     {"MAIN_CREDITS", "C{hot}redits"},
        {"MAIN_UPDATE", "{hot}Update"},         {"MAIN_EXIT", "E{hot}xit"},
        {"MAIN_TITLE", "KRX"},
        {"CREDITS_BACK", "{hot}Back"},
        {"CREDITS_TITLE", "Credits"},
        {"QM_TITLE", "Quick Mission"},  {"QM_ACCEPT", "{hot}Accept"},
        {"QM_BACK", "{hot}Back"},       {"QM_USER", "{hot}User Mission"},
        {"QM_LABEL", "Mission"},        {"QM_TIME", "Time:"},
        {"QM_REGION", "| Region:"},
        {"USER_DLG_TITLE", "User Mission"},
        {"USER_DLG_FILTER1", "Missions (*.ORF)"},
        {"USER_DLG_FILTER2", "*.ORF;*.orf"},
    };
    mkdata_PlaceTexts(&texts);
    mkdata_OptionTexts(texts);
    for (const MkMenuText& t : mkdata_FlightScreensTexts()) texts.push_back(t);
    for (const MkMenuText& t : mkdata_CampScreensTexts()) texts.push_back(t);
    mkdata_MapTexts(texts);
    mkdata_MultiTexts(texts);
    // Keep last.
    mkdata_MultiTextsPlace(texts);
    return texts;
}

// Fills each section of the script. Entries refer to each other by name: buttons name a window, an
// image and a font; fonts name RGB entries; cursors name images; images name the PCX files that
// mkdata_WriteMenuScript writes.
MkMenuScript mkdata_MenuScript(void) {
    MkMenuScript s;
    s.resource = "KRXMENU.BIN";
    s.strings = {"MSG_OK,OK", "MSG_CANCEL,Cancel", "MSG_YES,{hot}Yes", "MSG_NO,{hot}No",
                 "MSG_LOADING,Loading...",
                 "MM_TARV_ERROR,The online service's launcher is not installed."};
    // ImageVSlider and ScrollThumb both name THUMB.PCX, so the slider and the scroll thumb share
    // one picture.
    s.images = {
        "MainBack, MAINBACK.PCX, 0, 1, 0, 0, 0",
        "MainButton, MAINBTN.PCX, 4, 4, 0, 0, 1",
        "RowButton, QMROW.PCX, 4, 4, 0, 0, 1",
        "Cursor1Img, CURSOR1.PCX, 0, 4, 0, 0, 1",
        "Cursor2Img, CURSOR2.PCX, 0, 2, 0, 0, 1",
        "ScrollThumb, THUMB.PCX, 0, 1, 0, 0, 0",
        "ScrollUp, SCRLUP.PCX, 0, 4, 0, 0, 0",
        "ScrollDown, SCRLDN.PCX, 0, 4, 0, 0, 0",
        "ScrollLeft, SCRLLT.PCX, 0, 4, 0, 0, 0",
        "ScrollRight, SCRLRT.PCX, 0, 4, 0, 0, 0",
        "RowLock, ROWLOCK.PCX, 0, 4, 0, 0, 0",
        "ImageVSlider, THUMB.PCX, 0, 1, 0, 0, 0",
        "DlgPanel, DLGPANEL.PCX, 0, 1, 0, 0, 0",
    };
    s.pwf = MK_MENU_SOUND_FILE;
    s.sounds = {"CLICK", "HOVER", "TRANSITION_IN", "TRANSITION_OUT"};
    s.soundEvents = {
        mkdata_MenuSoundEvent("TRANSITION_IN", MK_MENU_SOUND_TYPE, MK_MENU_SOUND_TRANSITION_IN),
        mkdata_MenuSoundEvent("TRANSITION_OUT", MK_MENU_SOUND_TYPE, MK_MENU_SOUND_TRANSITION_OUT),
        mkdata_MenuSoundEvent("BUTTON_CLICK", MK_MENU_SOUND_TYPE, MK_MENU_SOUND_CLICK),
        mkdata_MenuSoundEvent("BUTTON_HOVER", MK_MENU_SOUND_TYPE, MK_MENU_SOUND_HOVER),
        mkdata_MenuSoundEvent("TYPING", MK_MENU_SOUND_TYPE, MK_MENU_SOUND_TYPING),
    };
    // Every colour the fonts name below is defined here; a font naming a colour not in this list
    // would refer to nothing.
    s.rgbs = {"White, 255, 255, 255", "Grey, 140, 140, 150", "Dark, 40, 44, 56",   "Amber, 255, 190, 60",
              "Orange, 200, 110, 20", "Green, 90, 230, 110", "DarkGreen, 20, 90, 30", "Silver, 190, 190, 200"};
    // A disabled caption is silver: dimmer than the white of a live one, but
    // still to be read on the disabled face.
    s.fonts = {
        "ARIAL10, arial10.pcx, White, Grey, Amber, Orange, Silver, Dark",
        "ARIAL10W, arial10.pcx, White, White, Amber, Amber, Silver, Dark",
        "ARIAL12, arial12.pcx, White, Grey, Amber, Orange, Silver, Dark",
        "ARIAL16B, arial16b.pcx, White, Grey, Amber, Orange, Silver, Dark",
        "ARIAL10G, arial10.pcx, Green, DarkGreen, White, Green, Silver, Dark",
    };
    // Cursor1Img and Cursor2Img are image entries above, drawn by mkdata_CursorFrames with 4 and 2
    // frames.
    s.cursors = {"Cursor1, Cursor1Img, 5, 0, 0", "Cursor2, Cursor2Img, 7, 0, 0"};
    s.windows = {"WndMain, 0, 0, 0, MainBack, ARIAL12"};
    // Buttons start at y 150 and each advances by kButtonHeight + 8 = 36, giving 150, 186, ... 402
    // for the eight buttons, all at x 320.
    int32_t y = 150;
    for (const MainButton& b : kMainButtons) {
        char buf[256];
        snprintf(buf, sizeof buf, "WndMain, MainButton, %s, 0, 320, %d, %s, ARIAL12, 512, %s, cbInHover, cbOutHover, BUTTON_CLICK",
                 b.name, y, b.textKey, b.action);
        s.buttons.push_back(buf);
        y += kButtonHeight + 8;
    }
    // The credits screen: the main backdrop, a title, a back button, and the
    // credit lines scrolling through the viewport of KRXCRE.TXT.
    s.windows.push_back("WndCredits, 0, 0, 0, MainBack, ARIAL12");
    s.buttons.push_back("WndCredits, MainButton, BtnCredBack, 0, 320, 430, CREDITS_BACK, ARIAL12, 512, cbCredBack, "
                        "cbInHover, cbOutHover, BUTTON_CLICK");
    // The two titles use the full 640-pixel width with ARIAL16B.
    s.texts = {"WndMain, MainTitle, MAIN_TITLE, ARIAL16B, 0, 40, 640, 80, 512",
               "WndCredits, CreditsTitle, CREDITS_TITLE, ARIAL16B, 0, 20, 640, 60, 512"};
    // The quick mission screen: six rows of missions (group 2) with their
    // text areas, the scroll buttons beside them, the description area and
    // the accept, user-mission and back buttons.
    s.windows.push_back("WndQuickMis, 0, 0, 0, MainBack, ARIAL12");
    s.texts.push_back("WndQuickMis, QMTitle, QM_TITLE, ARIAL16B, 0, 20, 640, 60, 512");
    // Rows are 55 pixels apart, at y 80, 135, ... 355, leaving 9 pixels below each 46-pixel row
    // button. Every row button is in group 2, while the other buttons use group 0.
    for (int32_t r = 0; r < 6; r++) {
        char buf[256];
        // A row holds three lines of text: its button is as tall.
        snprintf(buf, sizeof buf, "WndQuickMis, RowButton, BtnQMSel%d, 2, 60, %d, NULL, NULL, 0, cbQMSel%d, NULL, NULL, "
                 "BUTTON_CLICK", r, 80 + r * 55, r);
        s.buttons.push_back(buf);
        // For row 0 the text area's numbers are 66, 84, 324 and 126: 6 pixels in from the button's
        // sides and 4 below its top, with 126 = 80 + 46 matching the button's bottom edge.
        snprintf(buf, sizeof buf, "WndQuickMis, TxtQMSel%d, NULL, ARIAL10, 66, %d, %d, %d, 1024", r, 84 + r * 55,
                 60 + kRowButtonWidth - 6, 80 + kRowButtonHeight + r * 55);
        s.texts.push_back(buf);
    }
    // The scroll buttons sit at x 26, to the left of the rows, with up level with the first row.
    s.buttons.push_back("WndQuickMis, ScrollUp, BtnQMUp, 0, 26, 80, NULL, NULL, 0, cbQMUp, NULL, NULL, BUTTON_CLICK");
    s.buttons.push_back("WndQuickMis, ScrollDown, BtnQMDown, 0, 26, 392, NULL, NULL, 0, cbQMDown, NULL, NULL, "
                        "BUTTON_CLICK");
    s.texts.push_back("WndQuickMis, TxtQMBriefing, NULL, ARIAL10, 340, 80, 620, 400, 1024");
    s.buttons.push_back("WndQuickMis, MainButton, BtnQMAccept, 0, 530, 430, QM_ACCEPT, ARIAL12, 512, cbQMAccept, "
                        "cbInHover, cbOutHover, BUTTON_CLICK");
    s.buttons.push_back("WndQuickMis, MainButton, BtnQMUser, 0, 320, 430, QM_USER, ARIAL12, 512, cbQMUser, "
                        "cbInHover, cbOutHover, BUTTON_CLICK");
    s.buttons.push_back("WndQuickMis, MainButton, BtnQMBack, 0, 110, 430, QM_BACK, ARIAL12, 512, cbQMBack, "
                        "cbInHover, cbOutHover, BUTTON_CLICK");
    // The other screens append their windows, buttons, texts and other entries after the main,
    // credits and quick mission ones.
    mkdata_OptionScript(s);
    mkdata_FlightScreensScript(s);
    mkdata_CampScreensScript(s);
    mkdata_MapScript(s);
    mkdata_MultiScript(s);
    return s;
}

// Writes every file the script names, then KRXCRE.TXT, then KRX.MNU. It returns -1 at the first
// failure and leaves the files already written in place. One palette is built here and passed to
// every image, so their indices agree.
int mkdata_WriteMenuScript(const std::string& dir) {
    uint8_t palette[768];
    mkdata_GamePalette(palette);
    if (mkdata_WriteMenuFonts(dir) != 0) return -1;
    // The main backdrop: a vertical blue gradient.
    std::vector<uint8_t> back(640 * 480);
    for (int32_t y = 0; y < 480; y++) {
        uint8_t c = (uint8_t)mkdata_PaletteNearest(palette, 10, 20 + y / 12, 60 + y / 6);
        memset(&back[(size_t)y * 640], c, 640);
    }
    if (mkdata_PcxWrite(dir, "MAINBACK.PCX", 640, 480, back.data(), palette) != 0) return -1;
    std::vector<uint8_t> button = mkdata_ButtonStrip(palette, kButtonWidth, kButtonHeight, kButtonFrames);
    if (mkdata_PcxWrite(dir, "MAINBTN.PCX", kButtonWidth, kButtonHeight * kButtonFrames, button.data(), palette) != 0)
        return -1;
    std::vector<uint8_t> row = mkdata_ButtonStrip(palette, kRowButtonWidth, kRowButtonHeight, kButtonFrames);
    // The row strip is 270 by 46 * 4 = 184 pixels.
    if (mkdata_PcxWrite(dir, "QMROW.PCX", kRowButtonWidth, kRowButtonHeight * kButtonFrames, row.data(), palette) != 0)
        return -1;
    // The arrow cursor has four frames (16x64) and the hand has two (16x32), matching the frame
    // counts in their image entries.
    std::vector<uint8_t> c1 = mkdata_CursorFrames(palette, 4, false), c2 = mkdata_CursorFrames(palette, 2, true);
    if (mkdata_PcxWrite(dir, "CURSOR1.PCX", 16, 64, c1.data(), palette) != 0) return -1;
    if (mkdata_PcxWrite(dir, "CURSOR2.PCX", 16, 32, c2.data(), palette) != 0) return -1;
    std::vector<uint8_t> thumb = mkdata_ScrollThumb(palette, 14, 24);
    if (mkdata_PcxWrite(dir, "THUMB.PCX", 14, 24, thumb.data(), palette) != 0) return -1;
    // Each 16x16 arrow strip has four frames, so each file is 16x64.
    std::vector<uint8_t> up = mkdata_ArrowStrip(palette, 16, 4, false), down = mkdata_ArrowStrip(palette, 16, 4, true);
    if (mkdata_PcxWrite(dir, "SCRLUP.PCX", 16, 64, up.data(), palette) != 0) return -1;
    if (mkdata_PcxWrite(dir, "SCRLDN.PCX", 16, 64, down.data(), palette) != 0) return -1;
    std::vector<uint8_t> left = mkdata_SideArrowStrip(palette, 16, 4, false),
                         right = mkdata_SideArrowStrip(palette, 16, 4, true);
    if (mkdata_PcxWrite(dir, "SCRLLT.PCX", 16, 64, left.data(), palette) != 0) return -1;
    if (mkdata_PcxWrite(dir, "SCRLRT.PCX", 16, 64, right.data(), palette) != 0) return -1;
    // The panel of the small dialogs over a screen (clearing a pilot, a
    // session's password).
    std::vector<uint8_t> panel = mkdata_ButtonStrip(palette, kDialogWidth, kDialogHeight, 1);
    if (mkdata_PcxWrite(dir, "DLGPANEL.PCX", kDialogWidth, kDialogHeight, panel.data(), palette) != 0) return -1;
    std::vector<uint8_t> lock = mkdata_LockStrip(palette, 4);
    if (mkdata_PcxWrite(dir, "ROWLOCK.PCX", 16, 64, lock.data(), palette) != 0) return -1;
    if (mkdata_WriteOptionArt(dir, palette) != 0) return -1;
    if (mkdata_WriteMapArt(dir) != 0) return -1;
    if (mkdata_WriteText(dir, "KRXCRE.TXT", mkdata_CreditsBuild(mkdata_Credits())) != 0) return -1;
    // Neither KRX.MNU nor KRXCRE.TXT matches a pattern in mkdata_IsPlayerFile, so a rebuild always
    // replaces both through the temporary-file-and-rename path.
    return mkdata_WriteText(dir, "KRX.MNU", mkdata_MenuScriptBuild(mkdata_MenuScript()));
}

// Writes [GLOBAL] as key=integer lines in the iteration order of c.global, then [TEXT] as one
// CREDIT= line per entry. Unlike Section, it adds no blank line at the end. For example,
// {"SCROLL_RATE", 2} becomes "SCROLL_RATE=2".
std::string mkdata_CreditsBuild(const MkCredits& c) {
    std::string out = "; KRX credits\r\n\r\n[GLOBAL]\r\n";
    for (const auto& kv : c.global) out += kv.first + "=" + std::to_string(kv.second) + "\r\n";
    out += "\r\n[TEXT]\r\n";
    for (const std::string& l : c.lines) out += "CREDIT=" + l + "\r\n";
    return out;
}

MkCredits mkdata_Credits(void) {
    MkCredits c;
    // The viewport spans x 120 to 520 and y 80 to 400: a 400x320 box centred across the 640-pixel
    // width.
    c.global = {{"VIEWPORT_ULX", 120}, {"VIEWPORT_ULY", 80},  {"VIEWPORT_LRX", 520}, {"VIEWPORT_LRY", 400},
                {"SCROLL_RATE", 2},    {"TICK_DELAY", 0},     {"CR_SPACER", 12},     {"LINE_SPACER", 4}};
    // Each line is text, a font and a number. Every font named here is defined in the FONTS
    // section of mkdata_MenuScript.
    c.lines = {
        "KRX, ARIAL16B, 6",
        "A combat flight simulator, ARIAL12, 6",
        "<CR>, ARIAL10, 0",
        "Design and programming, ARIAL12, 18",
        "The KRX team, ARIAL10, 6",
        "Art and sound, ARIAL12, 18",
        "Made by the builder, ARIAL10, 6",
        "Testing, ARIAL12, 18",
        "Headless runs, ARIAL10, 2",
        "Scripted pilots, ARIAL10, 6",
        "Thanks for flying, ARIAL10W, 2",
    };
    return c;
}
