// The teletype screen: before a campaign mission, an optional movie, then
// the mission's page typed onto its background character by character.
#include <cstdio>
#include <cstring>

#include "base/file.h"
#include "base/filetable.h"
#include "base/ini.h"
#include "base/mem.h"
#include "display/draw_fill.h"
#include "display/font.h"
#include "display/otw.h"
#include "menu/brief.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "net/bridge.h"
#include "platform/window.h"
#include "base/runner.h"
#include "base/app.h"
#include "sound/anim.h"
#include "sound/music.h"

namespace {

// The number of mnu_AnimeType calls, one per drawn frame, that the finished page stays on screen
// before the leave flag is set.
constexpr int32_t kEndTicks = 80;
// The longest word gathered for the wrap test, terminator included. Longer words are measured only
// by their first 127 characters.
constexpr size_t kWordMax = 128;
// The most characters of a page's text that count toward its length.
constexpr size_t kTextMax = 65536;

// Reads a key of the HEADER section of the loaded ini. The output is cleared first, so a missing
// key leaves an empty string.
void Text(const char* key, char* out, size_t size) {
    out[0] = 0;
    ini_SectionKeyGet("HEADER", key, out, size, nullptr);
}

// Returns 0 when the page has no font, so the position then advances by the spacer alone.
int32_t CharWidth(const MnuAnimePage* page, char ch) {
    if (!page->font || !page->font->font) return 0;
    char s[2] = {ch, 0};
    return font_StringWidth(s, page->font->font);
}

// Only spaces and tabs count as blanks. Line breaks come from "<CR>" marks in the text.
bool Blank(char ch) { return ch == ' ' || ch == '\t'; }

// The background is blitted once. The flag is set even when there is no background picture, so it
// is never tried again.
void AnimePageDraw(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!menu_Process.mnu_teletype.backgroundDrawn && menu_Process.mnu_teletype.mnu_AnimePageRecord.background.pixels) {
        MnuRect r = {0, 0, menu_Process.mnu_teletype.mnu_AnimePageRecord.background.width, menu_Process.mnu_teletype.mnu_AnimePageRecord.background.height};
        mnu_ImageBlitRect(&menu_Process.mnu_teletype.mnu_AnimePageRecord.background, &r, 0, 0);
    }
    menu_Process.mnu_teletype.backgroundDrawn = 1;
    if (!c) return;
    mnu_Draw(c);
    mnu_WindowTextDraw(c, "WndAnime");
    mnu_ImageAreasDraw(c);
}

}  // namespace

// The next states are set before anything else, so both a typed page and a skipped one lead to
// loading, then the briefing, then the bridge. Game mode 1, a missing context or no current
// mission skips the page. The mark makes mnu_AnimeLeave free everything loaded after it in one
// call.
void mnu_AnimeEnter(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    menu_Process.mnu_teletype.mnu_AnimeEndCountdown = kEndTicks;
    menu_Process.mnu_teletype.started = 0;
    menu_Process.mnu_teletype.backgroundDrawn = 0;
    runner_Process.app_Runner.nextState = &WndLoading;
    runner_Process.app_Runner.followOn1 = &WndMisBrief;
    runner_Process.app_Runner.followOn2 = &net_InFlightStates[NET_STATE_BRIDGE];
    menu_Process.mnu_teletype.mark = nullptr;
    const MnuMissionHeader* h = mnu_QuickMissionCurrent();
    if (menu_Process.mnu_quick.mnu_GameMode != 1 && c && h) {
        menu_Process.mnu_main.mnu_LeaveFlag = 0;
        mnu_AcceptKeyCallbackSet(cbAnimeAccept);
        mnu_CancelKeyCallbackSet(nullptr);
        mnu_WindowsCloseAll(c);
        menu_Process.mnu_main.mnu_HoverCount = 0;
        anim_SetFrameCallback(mnu_IdleRoutine);
        music_SetVariable(0, 2);
        menu_Process.mnu_teletype.mark = mem_AllocEx(0, 4, "mnu Anime Anchor");
        char file[32];
        // For example, file 2 and mission 3 give "f2m3.wes".
        snprintf(file, sizeof file, "f%dm%d.wes", (int)h->fileNumber, (int)h->missionNumber);
        if (file_Exists(file)) {
            mnu_AnimeLoad(&menu_Process.mnu_teletype.mnu_AnimePageRecord, file);
            mnu_Update(c);
            mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndAnime", nullptr, "TRANSITION_IN", nullptr);
            return;
        }
    }
    // Nothing to type: on to the loading screen.
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

// Returns 1 once the leave flag is set. Otherwise it updates the menu and counts down the page's
// delay by one, which paces the typing.
int32_t mnu_AnimeFrame(void) {
    app_PumpMessagesEx();
    if (menu_Process.mnu_main.mnu_LeaveFlag) return 1;
    if (menu_Process.mnu_tables.mnu_Context) mnu_Update(menu_Process.mnu_tables.mnu_Context);
    mnu_AnimeTick(&menu_Process.mnu_teletype.mnu_AnimePageRecord);
    return 0;
}

// Draws nothing after leaving. During a transition, it only advances the transition. The first
// draw after that plays the movie and then opens the window, and every later draw types at most
// one step.
void mnu_AnimeDraw(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c || menu_Process.mnu_main.mnu_LeaveFlag) return;
    if (menu_Process.mnu_trans.mnu_Transition.running) {
        mnu_TransitionFrame();
        return;
    }
    if (!menu_Process.mnu_teletype.started) {
        mnu_MoviePlay(menu_Process.mnu_teletype.mnu_AnimePageRecord.anim, "WndAnime", c);
        menu_Process.mnu_teletype.started = 1;
        mnu_WindowOpen(c, "WndAnime");
        mnu_WindowShow(c, "WndAnime");
        mnu_CursorSet(c, "Cursor1");
        mnu_WindowRefresh(c, "WndAnime", nullptr, 0);
        return;
    }
    // Typing happens only while the surface is locked, but the unlock and present run either way.
    uint8_t* pixels = otw_LockSurface();
    if (pixels) {
        mnu_AnimePage();
        mnu_AnimeType(&menu_Process.mnu_teletype.mnu_AnimePageRecord);
    }
    otw_UnlockSurface();
    otw_PresentFrame();
}

// The page is freed before the mark, while its blocks still exist.
void mnu_AnimeLeave(void) {
    anim_SetFrameCallback(nullptr);
    mnu_AnimeFree(&menu_Process.mnu_teletype.mnu_AnimePageRecord);
    if (menu_Process.mnu_teletype.mark) mem_FreeFrom(menu_Process.mnu_teletype.mark);
    menu_Process.mnu_teletype.mark = nullptr;
    music_SetVariable(0, 0);
}

// Unloads the background and frees the string table, then resets every field. This clears the text
// pointers, which pointed into that table.
void mnu_AnimeFree(MnuAnimePage* page) {
    if (!page) return;
    if (page->background.pixels) mnu_ImageUnload(&page->background);
    if (page->strings) mem_Free(page->strings);
    *page = MnuAnimePage{};
}

void mnu_AnimeLoad(MnuAnimePage* page, const char* file) {
    if (!page) return;
    mnu_AnimeFree(page);
    // Returns with the page already emptied when there is no file or the ini does not load.
    if (!file || !ini_LoadKeepCase(file)) return;
    {
        Text("PWF", page->pwf, sizeof page->pwf);
        Text("FONT", page->fontName, sizeof page->fontName);
        Text("ANIM", page->anim, sizeof page->anim);
        Text("PCX", page->pcx, sizeof page->pcx);
        Text("SOUND", page->sound, sizeof page->sound);
        Text("TEXTBIN", page->textBin, sizeof page->textBin);
    }
    // Numbers: each looked up from the section's start.
    const struct {
        const char* key;
        int32_t* value;
    } kNumbers[] = {{"ULX", &page->ulx},   {"ULY", &page->uly},   {"LRX", &page->lrx},
                    {"LRY", &page->lry},   {"RATE", &page->rate}, {"WHITESPACERATE", &page->whitespaceRate},
                    {"XSPACER", &page->xSpacer}, {"TEXTID", &page->textId}};
    for (const auto& k : kNumbers) {
        char value[64];
        int32_t n = 0;
        *k.value = ini_SectionKeyGet("HEADER", k.key, value, sizeof value, &n) ? n : 0;
    }
    // The ini is unloaded after every header value is copied out.
    ini_Unload();
    FileTableEntry* e = nullptr;
    if (page->textBin[0] && file_Exists(page->textBin)) page->strings = file_TableLoad(page->textBin);
    // A negative text id looks up no entry and leads to the failure message.
    if (page->strings && page->textId >= 0) e = file_TableEntryGet(page->strings, (uint32_t)page->textId);
    if (e && e->text) {
        page->text = e->text;
        page->current = e->text;
        page->length = (int32_t)strnlen(e->text, kTextMax);
    } else {
        // The page still loads without text. mnu_AnimeType then finds no current text and marks
        // the page done at once.
        plat_MessageBox(0, "!Teletype load string failure.", "mnuAnime", MB_OK);
    }
    // Typing starts at the upper left corner of the text box.
    page->x = page->ulx;
    page->y = page->uly;
    // The font is looked up by name in the menu context. Without it, nothing is drawn and every
    // width is 0.
    if (MnuFont* f = menu_Process.mnu_tables.mnu_Context ? mnu_FontFind(menu_Process.mnu_tables.mnu_Context, page->fontName) : nullptr) {
        page->font = &f->block;
        page->colours[0] = f->colours[0];
        page->colours[1] = f->colours[1];
    }
    if (page->pcx[0]) {
        snprintf(page->background.name, sizeof page->background.name, "%s", "mnu ANIME BG");
        // The picture name is cut to fit the file field, leaving room for the terminator.
        size_t n = strnlen(page->pcx, sizeof page->background.file - 1);
        memcpy(page->background.file, page->pcx, n);
        page->background.file[n] = 0;
        // A failed load leaves an empty image, so the page draw skips the background.
        if (mnu_ImageLoad(&page->background) != 0) page->background = MnuImage{};
    }
}

// Called once per frame. When the countdown reaches 0, mnu_AnimeType may take its next step.
void mnu_AnimeTick(MnuAnimePage* page) {
    if (page && page->countdown > 0) page->countdown--;
}

// Each call types one character, consumes one "<CR>" mark, or, once the page is done, counts down
// kEndTicks. With 80, the leave flag is set on the 80th call after the page is done.
void mnu_AnimeType(MnuAnimePage* page) {
    if (!page) return;
    if (page->done) {
        if (menu_Process.mnu_teletype.mnu_AnimeEndCountdown-- <= 1) menu_Process.mnu_main.mnu_LeaveFlag = 1;
        return;
    }
    if (page->countdown > 0) return;
    if (!page->current || page->typed >= page->length) {
        page->done = 1;
        return;
    }
    int32_t lineHeight = page->font ? page->font->lineHeight : 0;
    const char* p = page->current;
    // At each non-blank character, the rest of the word up to the next blank is gathered and
    // measured to decide whether it still fits on the line.
    if (!Blank(*p)) {
        char word[kWordMax];
        size_t n = 0;
        while (p[n] && !Blank(p[n]) && n + 1 < sizeof word) {
            word[n] = p[n];
            n++;
        }
        word[n] = 0;
        // The mark is recognized only as a whole word. "<CR>abc" is typed as ordinary text.
        if (strcmp(word, "<CR>") == 0) {
            page->y += lineHeight;
            page->x = page->ulx;
            // The blank that parts the mark from the next word goes with it:
            // typed, it would start the new line one space in.
            const int32_t skip = Blank(p[4]) ? 5 : 4;
            page->current += skip;
            page->typed += skip;
            if (page->typed >= page->length) page->done = 1;
            return;
        }
        int32_t width = page->font && page->font->font ? font_StringWidth(word, page->font->font) : 0;
        // The room left is lrx minus x minus the word's spacing. For example, lrx 600, x 500 and 5
        // letters with spacer 2 leave 90, so a word 95 pixels wide moves to the next line.
        if (page->lrx - (int32_t)n * page->xSpacer - page->x < width) {
            page->y += lineHeight;
            page->x = page->ulx;
        }
    }
    char ch = *p;
    // Blanks are never drawn, but they still advance the position.
    if (page->font && page->font->font && !Blank(ch)) {
        char s[2] = {ch, 0};
        draw_SetTintRamp(page->colours[0].red, page->colours[0].green, page->colours[0].blue, page->colours[1].red,
                         page->colours[1].green, page->colours[1].blue);
        // The tint made from the font's two colours overrides the font's table only for this one
        // character, and the override is cleared right after.
        font_State.tableOverride = draw_TintRamp;
        font_DrawStringClipped(s, page->font->font, page->x, page->y, 0, FONT_MODE_IMAGE, 0);
        font_State.tableOverride = nullptr;
    }
    // Each character advances by its font width plus the spacer.
    page->x += page->xSpacer + CharWidth(page, ch);
    page->current++;
    page->typed++;
    if (page->typed >= page->length) page->done = 1;
    // A visible character that is not the last one waits rate ticks and plays the page's sound.
    // Blanks and the last character wait whitespaceRate.
    if (!Blank(ch) && page->typed < page->length) {
        page->countdown = page->rate;
        if (menu_Process.mnu_tables.mnu_Context && page->sound[0]) mnu_SoundEventPlay(menu_Process.mnu_tables.mnu_Context, page->sound);
    } else {
        page->countdown = page->whitespaceRate;
    }
}

void mnu_AnimePage(void) { AnimePageDraw(); }

// Skips the rest of the page, setting the same three next states as mnu_AnimeEnter.
void cbAnimeAccept(int32_t) {
    runner_Process.app_Runner.nextState = &WndLoading;
    runner_Process.app_Runner.followOn1 = &WndMisBrief;
    runner_Process.app_Runner.followOn2 = &net_InFlightStates[NET_STATE_BRIDGE];
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

// Goes back to the mission briefing and leaves the teletype screen.
void cbAnimeBack(int32_t) {
    runner_Process.app_Runner.nextState = &WndMisBrief;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}
