// The developer overlays' shared line drawing and layout.
#include "debug/dbgoverlay.h"

#include "base/filetable.h"
#include "base/text.h"
#include "cockpit/tacmap.h"
#include "base/cvar.h"
#include "debug/console.h"
#include "debug/debug_state.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/hw3d.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/render.h"
#include "base/appstr.h"
#include "world/level.h"
#include "world/world_state.h"

// widthScale is a 16.16 factor, and the product is widened to 64 bits so it cannot overflow before
// the shift; for example, with a scale of 0x20000 (2.0), 5 units give 0xA0000 >> 16 = 10 pixels.
int32_t dbg_Layout(int32_t units) {
    return (int32_t)(((int64_t)units * dsurf_Process.draw_CurrentSurface.widthScale) >> 16);
}

// Both fonts are slots 0 and 1 of the level's font table, so they read null until those slots are
// filled.
const BitmapFont* dbg_SmallFont(void) { return world_Flight.level.level_Fonts[0]; }
const BitmapFont* dbg_ArialFont(void) { return world_Flight.level.level_Fonts[1]; }

void dbg_ShadowLineV(const BitmapFont* font, int32_t x, int32_t y, int32_t colour, const char* format, va_list args) {
    DbgoverlayProcess& o = debug_Process.dbgoverlay;
    text_FormatV(format, o.dbg_LineBuffer, sizeof o.dbg_LineBuffer, args);
    // The tap runs before the font check, so a test sees every formatted line even when no font is
    // loaded.
    if (o.dbg_LineTap) o.dbg_LineTap(x, y, colour, o.dbg_LineBuffer);
    if (!font) return;
    // The black copy is drawn first so the coloured text lands over it, one pixel up and to the
    // left.
    font_DrawString(o.dbg_LineBuffer, font, x + 1, y + 1, DBG_BLACK, FONT_MODE_ONE_COLOUR);
    font_DrawString(o.dbg_LineBuffer, font, x, y, colour, FONT_MODE_ONE_COLOUR);
}

void dbg_ShadowLine(const BitmapFont* font, int32_t x, int32_t y, int32_t colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    dbg_ShadowLineV(font, x, y, colour, format, args);
    va_end(args);
}

// ---- The overlay pass ----

void dbg_DrawFrameRate(void) {
    if (!cvar_Get(CVAR_FRAME_RATE)) return;
    // The rate goes through the formatter's "%fp" conversion, so it is read as a 16.16 value.
    dbg_ShadowLine(dbg_SmallFont(), 10, 380, DBG_CYAN, "%3.2fp", frame_Process.render_FrameRate);
}

// The card driver's statistics are its three counters, one line each.
void dbg_DrawCardStatistics(void) {
    // readCounters is an optional callback of the card descriptor, so it is tested for null before
    // the call.
    if (!cvar_Get(CVAR_CARD_STATISTICS) || !hw3d_Process.hw3d_Active || !hw3d_Process.hw3d_Descriptor.readCounters) return;
    // Zeroed first, so any counter the callback leaves unwritten prints as 0.
    int32_t counters[3] = {};
    hw3d_Process.hw3d_Descriptor.readCounters(&counters[0], &counters[1], &counters[2]);
    static const char* const kNames[3] = {"frames", "triangles", "lines"};
    int32_t y = 100;
    // The loop steps y by 16 alongside the index, giving lines at 100, 116 and 132.
    for (int32_t i = 0; i < 3; i++, y += 16)
        dbg_ShadowLine(dbg_SmallFont(), 10, y, DBG_CYAN, "%s %ld", kNames[i], counters[i]);
}

void dbg_DrawSessionLostNotice(void) {
    if (!net_Flight.client.Client.sessionLost) return;
    // Nothing without the string file or the item.
    const FileTableEntry* e = app_StringTable ? file_TableEntryGet(app_StringTable, DBG_SESSION_LOST_TEXT) : nullptr;
    const char* text = e ? e->text : nullptr;
    if (!text) return;
    dbg_ShadowLine(dbg_SmallFont(), dbg_Layout(5), dbg_Layout(5), DBG_RED, "%s", text);
}

void dbg_OverlayFrame(void) {
    if (ConOverlayRoutine hook = debug_Process.console.con_OverlayHook) hook();
    dbg_DrawFrameRate();
    dbg_DrawCardStatistics();
    dbg_DrawSessionLostNotice();
    // The pages are tested in a different order from their selector indices: time and score (2),
    // then counters (1), triggers (3) and AI (0).
    if (debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_TIME_SCORE]) tacmap_CounterDumpDraw();
    if (debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_COUNTERS]) dbg_DrawCounterPage();
    if (debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_TRIGGERS]) dbg_DrawTriggerPage();
    if (debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_AI]) dbg_DrawAiInfo();
}
