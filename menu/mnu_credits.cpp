// The credits: the lines of "KRXCRE.TXT" scroll up through a viewport of
// the credits window, each in its own font and colours, then the screen
// goes back to the main menu.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/ini.h"
#include "base/mem.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/otw.h"
#include "menu/front.h"
#include "menu/menu_state.h"
#include "base/runner.h"
#include "base/app.h"

namespace {

// Builds a linked list of credit lines from an INI file and scrolls it up through a clipped
// viewport until every line has passed above it. mnu_CreditsLoad reads the GLOBAL viewport, rate
// and spacing keys and one CREDIT entry per line from TEXT. For each line it fixes the font, the
// colours, x, and a starting y below the viewport. mnu_CreditsStep moves all lines by the scroll
// rate and raises stepPending; mnu_CreditsDraw runs only while that is raised, erasing each line's
// old place from the window picture and drawing it anew. The shared state in
// menu_Process.mnu_credits is reset by mnu_CreditsFree.
constexpr int32_t kValue = 256;

// Splits at commas only, so the text may hold blanks; at most three fields.
int32_t SplitCommas(char* value, char** fields) {
    // Runs of commas are skipped, so empty fields vanish: "a,,b" gives two fields. The third field
    // ends at its comma, and any text after it is ignored.
    int32_t count = 0;
    char* p = value;
    while (*p && count < 3) {
        while (*p == ',') p++;
        if (!*p) break;
        fields[count++] = p;
        while (*p && *p != ',') p++;
        if (*p) *p++ = 0;
    }
    // Blanks around a field belong to the file's layout, not to the text.
    for (int32_t i = 0; i < count; i++) {
        while (*fields[i] == ' ') fields[i]++;
        // Trimmed in place: "  Lead  " becomes "Lead"; a field of only blanks becomes empty but
        // still counts.
        size_t n = strlen(fields[i]);
        while (n > 0 && fields[i][n - 1] == ' ') fields[i][--n] = 0;
    }
    return count;
}

// A GLOBAL number kept within [low, high]: the viewport lies on the
// 640 x 480 screen and the steps stay within a screen's height.
int32_t GlobalKey(const char* key, int32_t low, int32_t high) {
    char value[64];
    int32_t number = 0;
    // A missing key returns 0 without the clamp, even when low is above 0; otherwise 700 against a
    // high of 640 gives 640.
    if (!ini_SectionKeyGet("GLOBAL", key, value, sizeof value, &number)) return 0;
    return number < low ? low : number > high ? high : number;
}

void CreditsPageDraw(void) { mnu_CreditsPage(); }

}  // namespace

void mnu_CreditsEnter(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    // Cleared first: mnu_CreditsBack does nothing while the flag is set.
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, "WndCredits");
    mnu_WindowShow(c, "WndCredits");
    mnu_CursorSet(c, "Cursor1");
    mnu_AcceptKeyCallbackSet(mnu_CreditsBack);
    mnu_CancelKeyCallbackSet(mnu_CreditsBack);
    menu_Process.mnu_main.mnu_HoverCount = 0;
    mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndCredits", CreditsPageDraw, "TRANSITION_IN", nullptr);
    // Loading comes after the window setup because fonts are looked up in the context; an
    // unreadable file leaves the list empty.
    mnu_CreditsLoad(c, app_ProductRecord.creditsName);
    mnu_CreditsStart(c);
}

void mnu_CreditsScreenDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    mnu_ScreenDraw(mnu_CreditsPage);
}

void mnu_CreditsLeave(void) { mnu_CreditsFree(menu_Process.mnu_tables.mnu_Context); }

void mnu_CreditAdd(MnuContext*, const MnuCredit* line) {
    // The context is unused. The record is copied into its own allocation and appended at the
    // tail, so lines keep the file's order; each add walks the whole list.
    if (!line) return;
    MnuCredit* copy = static_cast<MnuCredit*>(mem_AllocEx(sizeof(MnuCredit), 4, "mnu Credit"));
    if (!copy) return;
    *copy = *line;
    // The caller's next pointer must not carry over into the list.
    copy->next = nullptr;
    MnuCredit** tail = &menu_Process.mnu_credits.mnu_Credits.first;
    while (*tail) tail = &(*tail)->next;
    *tail = copy;
}

void mnu_CreditsLoad(MnuContext* c, const char* file) {
    if (!c || !file || !ini_LoadKeepCase(file)) return;
    MnuCreditsState& s = menu_Process.mnu_credits.mnu_Credits;
    s.tickDelay = 0;
    s.left = GlobalKey("VIEWPORT_ULX", 0, 640);
    s.top = GlobalKey("VIEWPORT_ULY", 0, 480);
    // Right and bottom are clamped to at least left and top, so a present key never makes the view
    // width or height negative.
    s.right = GlobalKey("VIEWPORT_LRX", s.left, 640);
    s.bottom = GlobalKey("VIEWPORT_LRY", s.top, 480);
    s.scrollRate = GlobalKey("SCROLL_RATE", -480, 480);
    s.tickDelay = GlobalKey("TICK_DELAY", 0, 1 << 20);
    s.crSpacer = GlobalKey("CR_SPACER", -480, 480);
    s.lineSpacer = GlobalKey("LINE_SPACER", -480, 480);
    // Lines start below the viewport: with bottom 400, CR_SPACER 10, LINE_SPACER 4 and a 16-pixel
    // font, the first y is 430 and the next 450.
    float running = (float)s.bottom + (float)s.crSpacer;
    if (ini_SectionFind("TEXT")) {
        char value[kValue];
        while (ini_KeyGet("CREDIT", value, sizeof value, nullptr)) {
            char* fields[3] = {};
            // Text and font are required; the flags field is optional.
            if (SplitCommas(value, fields) < 2) continue;
            MnuCredit line = {};
            // "<CR>" makes an empty line: it takes vertical space but, with width 0, is never
            // drawn.
            snprintf(line.text, sizeof line.text, "%s", strcmp(fields[0], "<CR>") == 0 ? "" : fields[0]);
            snprintf(line.fontName, sizeof line.fontName, "%s", fields[1]);
            line.flags = fields[2] ? (int32_t)strtol(fields[2], nullptr, 10) : 0;
            MnuFont* font = mnu_FontFind(c, line.fontName);
            // A line whose font is unknown is dropped and takes no space.
            if (!font) continue;
            line.font = &font->block;
            // Highlight wins over disabled. Colours 2-3 serve highlight, 4-5 disabled, 0-1 the
            // rest.
            int32_t pair = (line.flags & MNU_CREDIT_HIGHLIGHT) ? 2 : (line.flags & MNU_CREDIT_DISABLED) ? 4 : 0;
            line.colours[0] = font->colours[pair];
            line.colours[1] = font->colours[pair + 1];
            line.lineHeight = font->block.lineHeight;
            line.width = font->block.font && line.text[0] ? font_StringWidth(line.text, font->block.font) : 0;
            line.y = running + (float)s.lineSpacer + (float)line.lineHeight;
            running = line.y;
            // A spacer-flagged line adds CR_SPACER of gap before the next line.
            if (line.flags & MNU_CREDIT_SPACER) running += (float)s.crSpacer;
            int32_t viewWidth = s.right - s.left;
            // Right alignment wins over centred; with neither, x stays 0 from the zeroed record.
            // E.g. a 400-wide view and 120-wide text give 272 on the right and 140 centred.
            if (line.flags & MNU_CREDIT_RIGHT)
                line.x = viewWidth - line.width - 8;
            else if (line.flags & MNU_CREDIT_CENTRED)
                line.x = (viewWidth - line.width) / 2;
            mnu_CreditAdd(c, &line);
        }
    }
    ini_Unload();
    // No pixel base yet: mnu_CreditsDraw fills in the screen's buffer fields on every frame and
    // keeps this clip.
    draw_InitSurfaceDesc(&s.viewport, nullptr, 640, 480, 2);
    draw_SetSurfaceClip(&s.viewport, s.left, s.top, s.right, s.bottom);
    // Half the view size times 128: a 400-pixel-wide view gives 25600.
    s.viewport.centreXF = (s.right - s.left) * 128 / 2;
    s.viewport.centreYF = (s.bottom - s.top) * 128 / 2;
}

void mnu_CreditsStart(MnuContext*) {
    menu_Process.mnu_credits.mnu_Credits.running = 1;
    menu_Process.mnu_credits.mnu_Credits.finished = 0;
    menu_Process.mnu_credits.mnu_Credits.stepPending = 0;
    menu_Process.mnu_credits.mnu_Credits.countdown = 0;
}

void mnu_CreditsStep(MnuContext*) {
    MnuCreditsState& s = menu_Process.mnu_credits.mnu_Credits;
    // Nothing moves until the last move has been drawn, so each draw shows at most one step.
    if (!s.first || !s.running || s.stepPending) return;
    if (s.countdown > 0) {
        s.countdown--;
        return;
    }
    // A move happens once every tickDelay + 1 calls: with 2, on the first call, then after two
    // idle calls. A negative rate scrolls downward.
    s.countdown = s.tickDelay;
    for (MnuCredit* l = s.first; l; l = l->next) l->y -= (float)s.scrollRate;
    s.stepPending = 1;
}

void mnu_CreditsDraw(MnuContext* c, const char* windowName) {
    MnuCreditsState& s = menu_Process.mnu_credits.mnu_Credits;
    // Draws only after a step and consumes it. With an empty list finished is never set, so only
    // the accept or cancel key leaves.
    if (!s.first || !s.running || !s.stepPending) return;
    s.stepPending = 0;
    const _DRAW_SURFACE screen = otw_Process.otw_State.screen;
    if (!screen.base) return;
    // Only the buffer fields come from the screen; the clip set in mnu_CreditsLoad stays, so text
    // is cut at the viewport.
    s.viewport.base = screen.base;
    s.viewport.bytesPerRow = screen.bytesPerRow;
    s.viewport.width = screen.width;
    s.viewport.height = screen.height;
    s.viewport.bytesPerPixel = screen.bytesPerPixel;
    s.viewport.bitsPerPixel = screen.bitsPerPixel;
    s.viewport.size = screen.size;
    MnuWindow* w = mnu_WindowFind(c, windowName);
    bool shown = false;
    for (MnuCredit* l = s.first; l; l = l->next) {
        // Lines without a font or text, such as <CR> lines, neither draw nor count as shown.
        if (!l->font || !l->font->font || l->width == 0) continue;
        // Wholly above the viewport means passed. Lines still below the bottom count as shown but
        // are not drawn, so finished waits for every line to leave at the top.
        if (l->y < (float)(s.top - l->lineHeight)) continue;
        shown = true;
        if (l->y > (float)s.bottom) continue;
        int32_t y = (int32_t)lroundf(l->y);
        draw_SelectSurface(&screen);
        // The erase rectangle spans from the new y down by the line height plus the scroll rate,
        // covering where the line stood before this step. It is shifted into the window's
        // coordinates.
        if (w && w->image) {
            // The window's background, over the line's last place.
            MnuRect r = {s.left + l->x - w->x, y - w->y, s.left + l->x + l->width + 8 - w->x,
                         y + l->lineHeight + s.scrollRate - w->y};
            // Only inside the viewport, where the lines are drawn: the
            // widgets around it keep their pixels.
            r.left = std::max({r.left, 0, s.left - w->x});
            r.top = std::max({r.top, 0, s.top - w->y});
            r.right = std::min({r.right, w->image->width, s.right - w->x});
            r.bottom = std::min({r.bottom, w->image->height, s.bottom - w->y});
            if (r.right > r.left && r.bottom > r.top) mnu_ImageBlitRect(w->image, &r, w->x, w->y);
        }
        draw_SelectSurface(&s.viewport);
        // Text goes on the viewport surface so its clip cuts lines that cross the top or bottom
        // edge; the ramp runs between the line's two colours.
        draw_SetTintRamp(l->colours[0].red, l->colours[0].green, l->colours[0].blue, l->colours[1].red,
                         l->colours[1].green, l->colours[1].blue);
        font_State.tableOverride = draw_TintRamp;
        font_DrawStringClipped(l->text, l->font->font, s.left + l->x, y, 0, FONT_MODE_IMAGE, 0);
        // Reset so later font drawing is not tinted.
        font_State.tableOverride = nullptr;
    }
    if (!shown) s.finished = 1;
    draw_SelectSurface(&screen);
}

void mnu_CreditsFree(MnuContext*) {
    MnuCredit* l = menu_Process.mnu_credits.mnu_Credits.first;
    while (l) {
        MnuCredit* next = l->next;
        mem_Free(l);
        l = next;
    }
    // Also clears running and the viewport, so Step and Draw do nothing until a new load and
    // start.
    menu_Process.mnu_credits.mnu_Credits = MnuCreditsState{};
}

void mnu_CreditsPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_Draw(c);
    mnu_WindowTextDraw(c, "WndCredits");
    mnu_ImageAreasDraw(c);
    mnu_CreditsDraw(c, "WndCredits");
    // The page itself leaves once every line has gone.
    if (menu_Process.mnu_credits.mnu_Credits.finished) mnu_CreditsBack(0);
}

void mnu_CreditsBack(int32_t) {
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    // Guarded by the leave flag, so the finished check firing on every later frame sets the next
    // state only once.
    runner_Process.app_Runner.nextState = &WndMain;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}
