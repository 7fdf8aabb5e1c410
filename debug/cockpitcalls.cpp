// The debug room's table for the cockpit (cockpit/upcalls.h): the
// flight-end banner's shadowed line, the virtual cursor's status page on the
// monochrome screen and the cheat entry.
#include "debug/cockpitcalls.h"

#include <cstdio>

#include "base/app.h"
#include "cockpit/vcursor.h"
#include "debug/cheat.h"
#include "debug/dbgmono.h"
#include "debug/dbgopt.h"
#include "debug/dbgoverlay.h"
#include "debug/debug_state.h"
#include "display/otw.h"
#include "input/input_state.h"
#include "input/mouse.h"

namespace {

// Draws one banner line in the Arial font with a shadow: cyan when `won` is nonzero, red when it
// is zero. The text goes through "%s", so a '%' in it is printed as it stands and is not read as a
// format.
void BannerLine(int32_t x, int32_t y, int32_t won, const char* text) {
    dbg_ShadowLine(dbg_ArialFont(), x, y, won ? DBG_CYAN : DBG_RED, "%s", text);
}

}  // namespace

// Does nothing unless the status option bit is set. Otherwise it blanks the screen, builds fifteen
// lines, writes them to rows 0 to 14 and then flushes. The values come from two blocks: the client
// level's cursor state, and the process's cursor size, mouse and panel data.
void dbg_VcursorStatusDraw(void) {
    if (!(debug_Process.dbgopt.dbg_OptionBits & DBG_OPT_VCURSOR_STATUS)) return;
    dbg_MonoClear();
    // Each line has 96 bytes. snprintf cuts anything longer, so no row can run past its buffer.
    char lines[15][96];
    snprintf(lines[0], sizeof lines[0], "ENABLED : %ld", (long)input_ClientLevel.vcursor.vcursor_Enabled);
    snprintf(lines[1], sizeof lines[1], "IMAGE   : %ld", (long)input_ClientLevel.vcursor.vcursor_Image);
    snprintf(lines[2], sizeof lines[2], "SIZE    : %ld x %ld, %ld bytes", (long)input_Process.vcursor.vcursor_Width, (long)input_Process.vcursor.vcursor_Height,
             (long)input_Process.vcursor.vcursor_Bytes);
    snprintf(lines[3], sizeof lines[3], "SCREEN  : %ld x %ld", (long)otw_Process.otw_State.screen.width,
             (long)otw_Process.otw_State.screen.height);
    snprintf(lines[4], sizeof lines[4], "MOUSE   : (%ld, %ld)", (long)input_Process.mouse.app_MouseState.x, (long)input_Process.mouse.app_MouseState.y);
    snprintf(lines[5], sizeof lines[5], "OTW SCALE : (%2.2f, %2.2f)", (double)otw_Process.otw_MouseScaleX, (double)otw_Process.otw_MouseScaleY);
    snprintf(lines[6], sizeof lines[6], "COORD   : (%ld, %ld)", (long)input_ClientLevel.vcursor.vcursor_X, (long)input_ClientLevel.vcursor.vcursor_Y);
    snprintf(lines[7], sizeof lines[7], "RENDERED: (%ld, %ld)", (long)input_ClientLevel.vcursor.vcursor_RenderedX, (long)input_ClientLevel.vcursor.vcursor_RenderedY);
    snprintf(lines[8], sizeof lines[8], "MOVED   : %ld", (long)input_ClientLevel.vcursor.vcursor_Moved);
    // The label is limited to 60 characters. With the prefix and the quotes, this row stays well
    // inside its 96 bytes.
    snprintf(lines[9], sizeof lines[9], "LABEL   : \"%.60s\"", input_ClientLevel.vcursor.vcursor_Label);
    snprintf(lines[10], sizeof lines[10], "ID      : %ld", (long)vcursor_PanelPickId());
    snprintf(lines[11], sizeof lines[11], "PANEL # : %ld", (long)input_Process.vcursor.vcursor_PanelNumber);
    snprintf(lines[12], sizeof lines[12], "U, V    : %ld, %ld", (long)input_Process.vcursor.vcursor_PanelU, (long)input_Process.vcursor.vcursor_PanelV);
    snprintf(lines[13], sizeof lines[13], "TICKS   : %ld", (long)input_ClientLevel.vcursor.vcursor_Ticks);
    snprintf(lines[14], sizeof lines[14], "COUNTER : %ld", (long)input_ClientLevel.vcursor.vcursor_Counter);
    // Every row starts at column 0 with attribute 7. Fifteen rows fit in the screen's 25, and
    // dbg_MonoPrint stops each row at column 80.
    for (int32_t i = 0; i < 15; i++) dbg_MonoWrite(0, i, lines[i], 7);
    // Copies the page to the screen only in buffered mode. In direct mode the writes above have
    // already landed on it.
    dbg_MonoFlush();
}

CockpitDebugCalls dbg_CockpitDebugCalls(void) {
    // The value-initialization zeroes every member of the table. After that, only the banner, the
    // cursor status page and the cheat command are filled in.
    CockpitDebugCalls c = {};
    c.bannerLine = BannerLine;
    c.vcursorStatus = dbg_VcursorStatusDraw;
    c.cheatCommand = cheat_Command;
    return c;
}
