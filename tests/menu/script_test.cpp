// The menu script: sections read in order, string markup, the first-line
// rule of RESOURCE and PWF, captions and placements, progress, and the
// data set's own script.
#include <strings.h>

#include <cstring>
#include <string>
#include <vector>

#include "menu/callbacks.h"
#include "menu/menu_state.h"
#include "display/pal.h"
#include "menu_fixture.h"
#include "display/loadwin.h"

namespace {

// Percentages the idle callback has seen, in call order; being a global it outlives each test, so
// every test that reads it clears it first.
std::vector<int32_t> g_progress;
void RecordProgress(void) { g_progress.push_back((int32_t)(loadwin_Process.app_LoadingFraction * 100.0f + 0.5f)); }

// The menu fixture with, in the working directory, a size-10 font picture, a 40 by 60 picture and
// a RES.BIN string table, all files that the scripts from Base name.
class ScriptTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        // 768 bytes hold 256 red, green and blue triples; both pictures below are written with
        // this one palette.
        uint8_t palette[768];
        mkdata_GamePalette(palette);
        int32_t w = 0, h = 0;
        std::vector<uint8_t> font = mkdata_FontImage(10, false, &w, &h);
        ASSERT_EQ(mkdata_PcxWrite(".", "f10.pcx", w, h, font.data(), palette), 0);
        // Every pixel is colour index 9; the 40 by 60 size is what the window, button and
        // image-area sizes in the tests below are checked against.
        std::vector<uint8_t> px(40 * 60, 9);
        ASSERT_EQ(mkdata_PcxWrite(".", "pic.pcx", 40, 60, px.data(), palette), 0);
        // R_ONE carries the {hot} markup so the resource strings can be checked to go through the
        // same markup as the script's own.
        ASSERT_EQ(mkdata_TableWrite(".", "RES.BIN", {{"G", {{"R_ONE", "Res {hot}One"}, {"R_TWO", "Two"}}}}), 0);
    }
    // A script with a font, an image of 40 x 60 in `frames` frames and one window.
    MkMenuScript Base(int32_t frames = 3) {
        // The image line's fourth field is the frame count, and buttons take their height from a
        // single frame: the 60-pixel picture in 3 frames gives buttons 20 high.
        MkMenuScript s;
        s.resource = "RES.BIN";
        s.images = {"Pic, pic.pcx, 0, " + std::to_string(frames) + ", 0, 0, 0"};
        s.rgbs = {"W, 255, 255, 255"};
        s.fonts = {"F, f10.pcx, W, W, W, W, W, W"};
        s.windows = {"Win, 1, 0, 0, NULL, F"};
        return s;
    }
};

TEST_F(ScriptTest, StringTextsAndMarkup) {
    MkMenuScript s = Base();
    s.strings = {"S_HOT,OK {hot}Yes", "S_COMMAS,first,second", "S_BLANK,two words", "S_TAIL,end{hot}",
                 "S_IMG,{image}pic.pcx",
                 "S_TWICE,{hot}A{hot}B"};
    // Each case below gives the stored text and the hot key once markup is handled.
    Load(s);
    const struct {
        const char* key;
        const char* text;
        char hot;
    } kCases[] = {
        {"S_HOT", "OK Yes", 'Y'}, {"S_COMMAS", "first", 0}, {"S_BLANK", "two words", 0},
        {"R_ONE", "Res One", 'O'}, {"R_TWO", "Two", 0},      {"S_TAIL", "end{hot}", 0},
        {"S_TWICE", "A{hot}B", 'A'},
    };
    // The first {hot} is removed and the character after it becomes the hot key ("OK {hot}Yes"
    // gives 'Y'); text stops at the first comma after the key; a {hot} with nothing after it is
    // kept as written, and a second {hot} stays in the text.
    for (const auto& k : kCases) {
        MnuString* str = mnu_StringFind(&ctx, k.key);
        ASSERT_NE(str, nullptr) << k.key;
        EXPECT_STREQ(str->text, k.text) << k.key;
        EXPECT_EQ(str->hotKey, k.hot) << k.key;
    }
    // Masking keeps only the kind bits, which mark strings read from the resource table.
    EXPECT_EQ(mnu_StringFind(&ctx, "R_ONE")->kind & MNU_STRING_KIND_MASK, MNU_STRING_RESOURCE);
    // An {image} prefix also makes an image, found under the string's own key, with the file
    // loaded.
    MnuString* img = mnu_StringFind(&ctx, "S_IMG");
    ASSERT_NE(img, nullptr);
    EXPECT_TRUE(img->kind & MNU_STRING_IMAGE);
    MnuImage* im = mnu_ImageFind(&ctx, "S_IMG");
    ASSERT_NE(im, nullptr);
    EXPECT_STREQ(im->file, "pic.pcx");
    EXPECT_EQ(im->flags, 1);
    EXPECT_NE(im->pixels, nullptr);
}

// With no RESOURCE line no string is stored at all, even those written in the script.
TEST_F(ScriptTest, StringsWithoutResourceYieldNothing) {
    MkMenuScript s = Base();
    s.resource.clear();
    s.strings = {"S_A,text"};
    Load(s);
    EXPECT_EQ(mnu_StringFind(&ctx, "S_A"), nullptr);
    EXPECT_EQ(ctx.stringCount, 0);
}

TEST_F(ScriptTest, ImagesWindowsAndImageAreas) {
    // Base(0) asks for zero frames in order to test that case.
    MkMenuScript s = Base(0);
    s.windows.push_back("Pictured, 2, 5, 6, Pic, F");
    s.imageAreas = {"Pictured, Anim, Pic, 10, 20, 1, 0, -1"};
    Load(s);
    MnuImage* im = mnu_ImageFind(&ctx, "Pic");
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(im->frameCount, 1);  // 0 counts as one frame
    // A window whose image is NULL takes the full 640 by 480.
    MnuWindow* bare = mnu_WindowFind(&ctx, "Win");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->width, 640);
    EXPECT_EQ(bare->height, 480);
    ASSERT_NE(bare->font, nullptr);
    EXPECT_NE(bare->font->font, nullptr);
    // A window with an image takes that image's size.
    MnuWindow* pictured = mnu_WindowFind(&ctx, "Pictured");
    ASSERT_NE(pictured, nullptr);
    EXPECT_EQ(pictured->width, 40);
    EXPECT_EQ(pictured->height, 60);
    // The area's size comes from the picture, 40 by 60, not from its placing fields.
    MnuImageArea* a = mnu_ImageAreaFind(&ctx, "Anim");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->lastFrame, 0);
    EXPECT_EQ(a->right - a->left, 40);
    EXPECT_EQ(a->bottom - a->top, 60);
}

// The ninth button field chooses the placement: 512 centres the button on the point (100,100) to
// (80,90) for its 40 by 20 size, 128 puts its corner there, 256 puts its right edge there (100 -
// 40 = 60), and 0 leaves it at (0,0).
TEST_F(ScriptTest, ButtonCaptionsAndPlacement) {
    MkMenuScript s = Base(3);
    s.strings = {"CAP,{hot}Go"};
    s.soundEvents = {mkdata_MenuSoundEvent("CLICK", 1, 2)};
    s.buttons = {
        "Win, Pic, Centred, 0, 100, 100, CAP, F, 512, cbExit, cbInHover, NoSuchCallback, CLICK",
        "Win, Pic, At, 0, 100, 100, CAP, F, 128, cbExit, cbInHover, cbOutHover",
        "Win, Pic, Ends, 0, 100, 100, CAP, F, 256, cbExit, cbInHover, cbOutHover",
        "Win, NULL, TextOnly, 0, 100, 100, CAP, F, 128, cbExit, cbInHover, cbOutHover",
        "Win, NULL, Bare, 0, 100, 100, NULL, F, 128, cbExit, cbInHover, cbOutHover",
        "Win, Pic, NoFont, 0, 100, 100, CAP, NULL, 128, cbExit, cbInHover, cbOutHover",
        "Win, Pic, Unplaced, 0, 100, 100, CAP, F, 0, cbExit, cbInHover, cbOutHover",
        "Win, Pic, Short, 0, 100",  // lacks fields: passed over
    };
    // Bare has neither image nor caption and so no size; NoFont has a size but no caption area;
    // Short lacks fields and gets no record.
    Load(s);
    const struct {
        const char* name;
        int32_t x, y, w, h;
        bool caption;
    } kCases[] = {
        {"Centred", 80, 90, 40, 20, true}, {"At", 100, 100, 40, 20, true},   {"Ends", 60, 100, 40, 20, true},
        {"Bare", 100, 100, 0, 0, false},   {"NoFont", 100, 100, 40, 20, false}, {"Unplaced", 0, 0, 40, 20, true},
    };
    for (const auto& k : kCases) {
        MnuButton* b = mnu_ButtonFind(&ctx, k.name);
        ASSERT_NE(b, nullptr) << k.name;
        EXPECT_EQ(b->x, k.x) << k.name;
        EXPECT_EQ(b->y, k.y) << k.name;
        EXPECT_EQ(b->width, k.w) << k.name;
        EXPECT_EQ(b->height, k.h) << k.name;
        MnuTextArea* a = mnu_TextAreaFind(&ctx, k.name);
        EXPECT_EQ(a != nullptr, k.caption) << k.name;
        if (a && k.caption) {
            EXPECT_EQ(a->left, b->x) << k.name;
            EXPECT_EQ(a->right - a->left, b->width) << k.name;
            EXPECT_STREQ(a->text, "Go") << k.name;
            EXPECT_EQ(a->hotKey, 'G');
            EXPECT_EQ(b->hotKey, 'G');
        }
    }
    EXPECT_EQ(mnu_ButtonFind(&ctx, "Short"), nullptr);
    // With no image, the size comes from the caption text.
    MnuButton* text = mnu_ButtonFind(&ctx, "TextOnly");
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->width, 16);
    EXPECT_GT(text->height, 0);
    // Callback names are looked up in the callback table; NoSuchCallback is not found and leaves
    // hoverOut null, while the sound event is kept as its name.
    MnuButton* c = mnu_ButtonFind(&ctx, "Centred");
    ASSERT_NE(c->action, nullptr);
    EXPECT_STREQ(c->action->name, "cbExit");
    EXPECT_EQ(c->hoverOut, nullptr);
    EXPECT_STREQ(c->soundEvent, "CLICK");
    EXPECT_EQ(c->pressTime, 12);
    // The event made with type 1 and id 2 gets full volume, voice -1 and no completion routine.
    MnuSoundEvent* e = mnu_SoundEventFind(&ctx, "CLICK");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->request.volume, 255);
    EXPECT_EQ(e->request.voice, -1);
    EXPECT_EQ(e->request.completion, nullptr);
    EXPECT_EQ(e->request.type, 1);
    EXPECT_EQ(e->request.id, 2);
}

// Places beyond any screen are kept within 16 bits, so the caption's area
// (the place plus the button's size) is still worked out; a damaged script
// made the sum overflow.
TEST_F(ScriptTest, FarPlacesAreKeptWithinSixteenBits) {
    // Each coordinate is clamped to the 16-bit range before placement, so Left, placed by its
    // right edge, ends at -32768 - 40; the caption keeps the button's 40 by 20.
    MkMenuScript s = Base(3);
    s.strings = {"CAP,Go"};
    // The window's place is clamped the same way: 32767 and -32768.
    s.windows = {"Win, 1, 99999999999, -99999999999, NULL, F"};
    s.buttons = {
        "Win, Pic, Right, 0, 2147483647, 2147483647, CAP, F, 128, cbExit, NULL, NULL",
        "Win, Pic, Left, 0, -2147483648, -2147483648, CAP, F, 256, cbExit, NULL, NULL",
    };
    // The text area's corners are clamped one by one, giving -32768 on the left and 32767 on the
    // right.
    s.texts = {"Win, Label, CAP, F, -2147483648, 0, 2147483647, 4, 2"};
    Load(s);
    const struct {
        const char* name;
        int32_t x, y;
    } kCases[] = {{"Right", 32767, 32767}, {"Left", -32768 - 40, -32768}};
    for (const auto& k : kCases) {
        MnuButton* b = mnu_ButtonFind(&ctx, k.name);
        ASSERT_NE(b, nullptr) << k.name;
        EXPECT_EQ(b->x, k.x) << k.name;
        EXPECT_EQ(b->y, k.y) << k.name;
        MnuTextArea* a = mnu_TextAreaFind(&ctx, k.name);
        ASSERT_NE(a, nullptr) << k.name;
        EXPECT_EQ(a->right - a->left, 40) << k.name;
        EXPECT_EQ(a->bottom - a->top, 20) << k.name;
    }
    MnuWindow* w = mnu_WindowFind(&ctx, "Win");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 32767);
    EXPECT_EQ(w->y, -32768);
    MnuTextArea* label = mnu_TextAreaFind(&ctx, "Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->left, -32768);
    EXPECT_EQ(label->right, 32767);
}

TEST_F(ScriptTest, EntriesScrollsAndTextAreas) {
    MkMenuScript s = Base();
    s.strings = {"T_KEY,Hello"};
    s.buttons = {"Win, Pic, Up, 0, 0, 0, NULL, NULL, 0, NULL, NULL, NULL"};
    // Name's seventh field names the button Up and links the entry to it; Plain has no such field
    // and gets no button.
    s.entries = {"Win, Name, 10, 20, 110, 40, Up", "Win, Plain, 1, 2, 3, 4"};
    // The last field is the page factor, 5; the scroll's text area, named after it, wraps its
    // text.
    s.scrolls = {"Win, Story, Up, Down, F, Pic, 0, 0, 200, 100, 210, 0, 220, 100, 5"};
    s.texts = {"Win, Label, T_KEY, F, 1, 2, 3, 4, 2"};
    Load(s);
    MnuEntry* e = mnu_EntryFind(&ctx, "Name");
    ASSERT_NE(e, nullptr);
    EXPECT_NE(e->button, nullptr);
    EXPECT_EQ(mnu_EntryFind(&ctx, "Plain")->button, nullptr);
    ASSERT_NE(mnu_TextAreaFind(&ctx, "Name"), nullptr);
    // An entry's text area spans its given corners, so the right edge is 110.
    EXPECT_EQ(mnu_TextAreaFind(&ctx, "Name")->right, 110);
    MnuScroll* sc = mnu_ScrollFind(&ctx, "Story");
    ASSERT_NE(sc, nullptr);
    EXPECT_EQ(sc->pageFactor, 5);
    EXPECT_EQ(sc->step, 1);
    EXPECT_EQ(sc->context, &ctx);
    MnuTextArea* sa = mnu_TextAreaFind(&ctx, "Story");
    ASSERT_NE(sa, nullptr);
    EXPECT_TRUE(sa->flags & MNU_AREA_WRAPPED);
    MnuTextArea* label = mnu_TextAreaFind(&ctx, "Label");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->text, "Hello");
    // A text line is stored as a text area with its string's text and the added flag set.
    EXPECT_TRUE(label->flags & MNU_AREA_ADDED);
}

// Names are cut to 63 characters and file names to 15, giving "averyveryverylo".
TEST_F(ScriptTest, NamesAndFilesAreCut) {
    MkMenuScript s = Base();
    std::string longName(100, 'n');
    s.images.push_back(longName + ", averyveryverylongname.pcx, 0, 1, 0, 0, 0");
    Load(s);
    MnuImage* im = mnu_ImageFind(&ctx, std::string(63, 'n').c_str());
    ASSERT_NE(im, nullptr);
    EXPECT_EQ(strlen(im->name), 63u);
    EXPECT_STREQ(im->file, "averyveryverylo");
}

// An empty script still passes every section, so the idle routine reports 15 fixed steps from 0 to
// 100, and the line buffer and heap mark are still set up.
TEST_F(ScriptTest, ProgressRunsThroughEverySection) {
    g_progress.clear();
    mnu_IdleCallbackSet(RecordProgress);
    MkMenuScript s;  // empty sections: no image loads call the idle routine
    Load(s);
    EXPECT_EQ(g_progress, (std::vector<int32_t>{0, 5, 10, 20, 25, 30, 35, 50, 60, 70, 80, 85, 90, 95, 100}));
    EXPECT_NE(menu_Process.mnu_script.mnu_TextLineBuffer, nullptr);
    EXPECT_NE(ctx.heapMark, nullptr);
}

// A script that cannot be opened reports no progress and leaves the heap mark unset.
TEST_F(ScriptTest, AMissingScriptChangesNothing) {
    g_progress.clear();
    mnu_IdleCallbackSet(RecordProgress);
    mnu_ScriptLoad("NONE.MNU", &ctx);
    EXPECT_TRUE(g_progress.empty());
    EXPECT_EQ(ctx.heapMark, nullptr);
}

TEST_F(ScriptTest, TheSampleScriptLoadsWithEveryNameResolved) {
    ASSERT_EQ(mkdata_WriteSoundTriggers("."), 0);
    ASSERT_EQ(mkdata_WriteMenuScript("."), 0);
    test_WriteFile("KRXMENU.BIN", mkdata_MenuDataBuild());
    mnu_ScriptLoad("KRX.MNU", &ctx);
    MkMenuScript s = mkdata_MenuScript();
    EXPECT_NE(ctx.stringResource, nullptr);
    EXPECT_NE(menu_Process.mnu_tables.mnu_SoundTable.sounds, nullptr);
    for (const char* f : {"ARIAL10", "ARIAL10W", "ARIAL12", "ARIAL16B"}) {
        MnuFont* font = mnu_FontFind(&ctx, f);
        ASSERT_NE(font, nullptr) << f;
        EXPECT_NE(font->block.font, nullptr) << f;
        EXPECT_GT(font->block.lineHeight, 0) << f;
        EXPECT_GT(font->colours[0].red, 0) << f;
    }
    // The plain and W fonts share one loaded font block.
    EXPECT_EQ(mnu_FontFind(&ctx, "ARIAL10")->block.font, mnu_FontFind(&ctx, "ARIAL10W")->block.font);
    for (const char* c : {"Cursor1", "Cursor2"}) {
        MnuCursor* cur = mnu_CursorFind(&ctx, c);
        ASSERT_NE(cur, nullptr) << c;
        EXPECT_NE(mnu_ImageFind(&ctx, cur->imageName), nullptr) << c;
    }
    for (const char* e : {"TRANSITION_IN", "TRANSITION_OUT", "BUTTON_CLICK", "BUTTON_HOVER"})
        EXPECT_NE(mnu_SoundEventFind(&ctx, e), nullptr) << e;
    MnuWindow* main = mnu_WindowFind(&ctx, "WndMain");
    ASSERT_NE(main, nullptr);
    EXPECT_NE(main->image, nullptr);
    EXPECT_NE(main->font, nullptr);
    int32_t buttons = 0;
    // The button table ends at its capacity or at the first record with an empty name.
    for (int32_t i = 0; i < ctx.buttonCount && ctx.buttons[i].name[0]; i++, buttons++) {
        const MnuButton& b = ctx.buttons[i];
        EXPECT_NE(b.image, nullptr) << b.name;
        EXPECT_NE(b.action, nullptr) << b.name;
        EXPECT_NE(mnu_SoundEventFind(&ctx, b.soundEvent), nullptr) << b.name;
        EXPECT_NE(mnu_WindowFind(&ctx, b.window), nullptr) << b.name;
        // Picture-only buttons (list rows, scroll arrows) have no caption or hover.
        if (strcasecmp(b.textKey, "NULL") == 0) continue;
        EXPECT_NE(b.hoverIn, nullptr) << b.name;
        EXPECT_NE(b.hoverOut, nullptr) << b.name;
        MnuTextArea* cap = mnu_TextAreaFind(&ctx, b.name);
        ASSERT_NE(cap, nullptr) << b.name;
        ASSERT_NE(cap->text, nullptr) << b.name;
        EXPECT_EQ(strstr(cap->text, "{hot}"), nullptr) << b.name;
        EXPECT_NE(b.hotKey, 0) << b.name;
    }
    // Every button line of the data set's script must have become a record.
    EXPECT_EQ(buttons, (int32_t)s.buttons.size());
    EXPECT_EQ(mnu_ButtonFind(&ctx, "BtnExit")->action, mnu_CallbackFind(&ctx, "cbExit"));
    char missing[160] = "";
    // A nonzero result would name what is lacking in missing, shown with the failure.
    EXPECT_EQ(mnu_ScriptMissing(&ctx, missing, sizeof missing), 0) << missing;
    for (int32_t i = 0; i < ctx.textAreaCount && ctx.textAreas[i].name[0]; i++) {
        const MnuTextArea& a = ctx.textAreas[i];
        if (a.stringKey[0] && strcasecmp(a.stringKey, "NULL") != 0) {  // NULL: the screen fills it
            EXPECT_NE(a.text, nullptr) << a.name;
        }
    }
}

// Records of every widget table, for telling a whole script from a cut one.
std::vector<int32_t> RecordCounts(const MnuContext& c) {
    // Counts records up to the capacity or the first empty name; a null table counts 0.
    auto count = [](auto* table, int32_t capacity) {
        int32_t n = 0;
        while (table && n < capacity && table[n].name[0]) n++;
        return n;
    };
    // A fixed table order, so two results compare table by table.
    return {count(c.windows, c.windowCount),     count(c.buttons, c.buttonCount),
            count(c.textAreas, c.textAreaCount), count(c.entries, c.entryCount),
            count(c.scrolls, c.scrollCount),     count(c.imageAreas, c.imageAreaCount)};
}

// A script cut anywhere after the main screen's buttons either loads whole
// (every widget of every screen there) or is found lacking: the program then
// stops with its box rather than showing screens without their buttons or
// texts.
TEST_F(ScriptTest, AScriptCutShortIsFoundLacking) {
    ASSERT_EQ(mkdata_WriteSoundTriggers("."), 0);
    ASSERT_EQ(mkdata_WriteMenuScript("."), 0);
    test_WriteFile("KRXMENU.BIN", mkdata_MenuDataBuild());
    const std::string script = test_ReadText("KRX.MNU");
    // A last line without a newline is not counted, so cuts below always end on a whole line.
    std::vector<size_t> lineEnds;  // offset after each line
    for (size_t at = script.find('\n'); at != std::string::npos; at = script.find('\n', at + 1))
        lineEnds.push_back(at + 1);
    size_t mainEnd = 0;  // the line of the main screen's last button
    for (size_t i = 0; i < lineEnds.size(); i++) {
        size_t start = i ? lineEnds[i - 1] : 0;
        // 15 is the length of the prefix, so mainEnd ends up as the 1-based count of lines up to
        // the last WndMain button.
        if (script.compare(start, 15, "BUTTON=WndMain,") == 0) mainEnd = i + 1;
    }
    ASSERT_GT(mainEnd, 0u);
    auto load = [&](const std::string& text) {
        // The last load's context is shut down before its fonts are freed; the context is then
        // cleared and given the callback table again, since clearing empties it.
        mnu_Shutdown(&ctx);
        mnu_FontsClear(&ctx);
        free(ctx.fonts);
        ctx = MnuContext{};
        ctx.callbacks = mnu_CallbackTable;
        test_WriteText("CUT.MNU", text);
        mnu_ScriptLoad("CUT.MNU", &ctx);
    };
    load(script);
    const std::vector<int32_t> whole = RecordCounts(ctx);
    ASSERT_EQ(mnu_ScriptMissing(&ctx, nullptr, 0), 0);
    int32_t lacking = 0;
    // Cuts are made every 10 lines from mainEnd; lineEnds[lines - 1] is the offset after line
    // number lines, so exactly that many lines are kept (mainEnd 120 gives cuts after 120, 130 and
    // so on).
    for (size_t lines = mainEnd; lines <= lineEnds.size(); lines += 10) {
        SCOPED_TRACE("cut after line " + std::to_string(lines));
        load(script.substr(0, lineEnds[lines - 1]));
        char missing[160] = "";
        // A cut found lacking is counted and passed over; any other cut must match the whole
        // script's counts table by table.
        if (mnu_ScriptMissing(&ctx, missing, sizeof missing)) {
            lacking++;
            continue;
        }
        EXPECT_EQ(RecordCounts(ctx), whole) << "runs with screens incomplete";
    }
    // At least one cut must be found lacking, or this check would prove nothing.
    EXPECT_GT(lacking, 0);
    // A script without its sounds lacks nothing the screens need.
    std::string silent = script;
    // Renaming the two headers hides both sections; 8 and 13 are their lengths, and "[SOUNDS]"
    // cannot match inside "[SOUNDEVENTS]".
    silent.replace(silent.find("[SOUNDS]"), 8, "[NOSOUNDS]");
    silent.replace(silent.find("[SOUNDEVENTS]"), 13, "[NOSOUNDEVENTS]");
    load(silent);
    char missing[160] = "";
    EXPECT_EQ(mnu_ScriptMissing(&ctx, missing, sizeof missing), 0) << missing;
}

}  // namespace
