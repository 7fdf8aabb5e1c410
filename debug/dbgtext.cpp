// The on-screen debug text ring.
#include "debug/dbgtext.h"
#include "debug/debug_state.h"

#include <cstring>

#include "base/life.h"
#include "base/text.h"
#include "cockpit/hud.h"
#include "cockpit/hud_draw.h"
#include "cockpit/tacmap.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "platform/simlog.h"
#include "base/runner.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

constexpr int32_t kWorkSize = 2048;

constexpr int32_t kBandWidth = 320, kBandHeight = 29, kLineStep = 6;
constexpr int32_t kShade = 6;
constexpr int32_t kFontSmall = 0;

uint32_t Now(void) { return runner_Process.app_TickCount.load(std::memory_order_acquire); }

DbgTextRing& Ring(void) { return debug_ClientLevel.dbgtext.dbg_Text; }

bool Fresh(void) { return Ring().shown > 0 && Now() - Ring().lastTick <= DBG_TEXT_TICKS; }

int32_t Scaled(int32_t v) { return (int32_t)(((int64_t)v * dsurf_Process.draw_CurrentSurface.widthScale) >> 16); }

void Band(void) {
    const int32_t x = 0, y = Scaled(Ring().top), w = Scaled(kBandWidth), h = Scaled(kBandHeight);
    if (hw3d_Process.hw3d_Active && hw3d_Process.hw3d_Descriptor.shadedRect) {
        otw_UnlockSurface();
        hw3d_Process.hw3d_Descriptor.shadedRect(x, y, x + w, y + h, kShade);
        otw_LockSurface();
        return;
    }
    const _DRAW_SURFACE& d = dsurf_Process.draw_CurrentSurface;
    if (!d.base || d.bytesPerPixel <= 0) return;
    draw_SetBlitDest(d.base, d.bytesPerRow / d.bytesPerPixel);
    dsurf_Process.draw_Context.destX = x;
    dsurf_Process.draw_Context.destY = y;
    dsurf_Process.draw_Context.width = w;
    dsurf_Process.draw_Context.height = h;
    dsurf_Process.draw_Context.value = kShade;
    draw_ShadeRect(kShade);
}

}  // namespace

void dbg_TextLineAdd(const char* text) {
    char work[kWorkSize];
    text_Format("~5%s", work, sizeof work, text ? text : "");
    hud_RepeaterAdd(work);
    plat_SimLog("debug", "text %s", work);
    DbgTextRing& r = Ring();
    char* slot = r.lines[r.writeIndex & (DBG_TEXT_LINES - 1)];
    const size_t n = strnlen(work, DBG_TEXT_LINE_SIZE - 1);
    memcpy(slot, work, n);
    slot[n] = 0;
    r.writeIndex = (r.writeIndex + 1) % DBG_TEXT_LINES;
    if (r.shown < DBG_TEXT_LINES)
        r.shown++;
    else
        r.oldest = (r.oldest + 1) % DBG_TEXT_LINES;
    r.lastTick = Now();
}

void dbg_TextPrint(const char* text) { dbg_TextLineAdd(text); }

// An empty ring shows nothing whatever its last line's time: the clean
// ring's time is 0.
void dbg_TextReset(void) { debug_ClientLevel.dbgtext = {}; }

// Each line is formatted in a work buffer of its own: only the ring is set.
void dbg_TextInit(void) { dbg_TextReset(); }

// Each client level starts with the text empty, and leaves none behind.
LIFE_RESET(LIFE_CLIENT_LEVEL, dbg_TextInit, "dbgtext")

int32_t dbg_TextShowing(void) { return Fresh() ? 1 : 0; }

const char* dbg_TextShownLine(int32_t i) {
    const DbgTextRing& r = Ring();
    if (i < 0 || i >= r.shown) return nullptr;
    return r.lines[(r.oldest + i) % DBG_TEXT_LINES];
}

int32_t dbg_TextDraw(void) {
    if (hud_repeat_Process.hud_Repeater && tacmap_page_Flight.tacmap_RecentShown) return 0;
    DbgTextRing& r = Ring();
    if (Now() - r.lastTick > DBG_TEXT_TICKS) {
        r.oldest = r.writeIndex;
        r.shown = 0;
        return 0;
    }
    // No line to show: no band either (a ring never written to has a fresh
    // time of 0 while the clock is still at 0).
    if (r.shown <= 0) return 0;
    Band();
    const BitmapFont* font = world_Flight.level.level_Fonts[kFontSmall];
    int32_t y = Scaled(r.top);
    for (int32_t i = 0; i < r.shown; i++) {
        const char* line = dbg_TextShownLine(i);
        if (font && line && line[0])
            font_DrawShadowedString(line, font, font_CentredX(line, font), y, hud_frame_Flight.HudColour, FONT_MODE_ONE_COLOUR);
        y += Scaled(kLineStep);
    }
    return 1;
}
