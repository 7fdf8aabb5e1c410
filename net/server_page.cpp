// The dedicated server's status page: clocks, the game's settings and
// counters, the chat log or the player list, and the console's input line;
// and the line editing of the console.
#include <cstdio>
#include <cstring>

#include "display/dsurf.h"
#include "display/font.h"
#include "display/pal_hicolor.h"
#include "net/console.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "net/net_state.h"
#include "platform/window.h"
#include "base/settings.h"
#include "base/runner.h"
#include "base/app.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

constexpr int32_t RIGHT_MARGIN = 10;
constexpr int32_t LEFT_X = 10;
constexpr int32_t LINE = 10;
constexpr int32_t BOTTOM = 462;
constexpr int32_t INPUT_Y = 454;
constexpr uint32_t HEARD_TICKS = 1200;

// The colours of the codes "~0".."~7" on the page. A dedicated server
// shows no level, so nothing else sets these slots there.
const uint8_t kPageColours[8][3] = {
    {230, 230, 230}, {255, 220, 64}, {255, 64, 64}, {64, 224, 255},
    {64, 255, 96},   {128, 160, 255}, {255, 160, 48}, {150, 150, 150},
};

void PageColoursSet(void) {
    if (world_Process.level.level_GameMode.display) return;
    // Nor does anything there read the screen's pixel format.
    if (!pal_Hc.channels[0].width) pal_DeriveSurfaceMasks();
    for (int32_t i = 0; i < 8; i++)
        draw_SetColourSlot(i, kPageColours[i][0], kPageColours[i][1], kPageColours[i][2]);
}

// Sets colourOffset to 0 before each string, so a code such as "~5" always picks slot 5 of
// kPageColours, whatever offset an earlier string left behind. Server_StatusPageDraw restores the
// caller's offset after the whole page is drawn.
void Text(const char* text, const BitmapFont* font, int32_t x, int32_t y) {
    font_State.colourOffset = 0;
    font_DrawString(text, font, x, y, 0, FONT_MODE_CODED);
}

void RightText(const char* text, const BitmapFont* font, int32_t y) {
    // x is the surface width less the margin less the string's width, so the string ends
    // RIGHT_MARGIN from the right edge. For example, on a 640-wide surface a string 100 pixels
    // wide starts at x 530.
    Text(text, font, dsurf_Process.draw_CurrentSurface.width - RIGHT_MARGIN - font_StringWidth(text, font), y);
}

// Formats the ticks into a 16-byte clock string, then writes "colour item clock" into out,
// truncated at cap.
void Clock(char* out, size_t cap, const char* colour, const char* item, uint32_t ticks) {
    char clock[16];
    Server_FormatClock(clock, sizeof clock, ticks);
    snprintf(out, cap, "%s%s %s", colour, item, clock);
}

// The right-hand clocks.
void ClocksDraw(const BitmapFont* font) {
    char line[160];
    // A null game text drops only its own line. The rows stay fixed at y 10, 20, 30, 50 and 60, so
    // row 40 is always blank.
    if (const char* item = level_GameText(597)) {
        snprintf(line, sizeof line, "~5%s %2.2ld:%2.2ld:%2.2ld", item, (long)net_Process.server_page.Server_StartTime.hour,
                 (long)net_Process.server_page.Server_StartTime.minute, (long)net_Process.server_page.Server_StartTime.second);
        RightText(line, font, 10);
    }
    if (const char* item = level_GameText(598)) {
        SysDateTime now;
        sys_LocalTimeGet(&now);
        snprintf(line, sizeof line, "~5%s %2.2ld:%2.2ld:%2.2ld", item, (long)now.hour, (long)now.minute,
                 (long)now.second);
        RightText(line, font, 20);
    }
    if (const char* item = level_GameText(599)) {
        Clock(line, sizeof line, "~5", item, net_Flight.server.Server.frame);
        RightText(line, font, 30);
    }
    // The clock that matches the current state (players connected or not) is drawn in ~4 and the
    // other in ~7, and the two swap when the server empties or fills.
    bool players = net_Flight.server.Server.playerCount > 0;
    if (const char* item = level_GameText(600)) {
        Clock(line, sizeof line, players ? "~4" : "~7", item, net_Flight.server.Server.framesWithPlayers);
        RightText(line, font, 50);
    }
    if (const char* item = level_GameText(601)) {
        Clock(line, sizeof line, players ? "~7" : "~4", item, net_Flight.server.Server.framesWithoutPlayers);
        RightText(line, font, 60);
    }
}

// One counter line "item : value" in the left column.
void Counter(const BitmapFont* font, int32_t* y, uint32_t item, long value) {
    const char* text = level_GameText(item);
    // A missing text skips the line without advancing y, so the lines below close up.
    if (!text) return;
    char line[160];
    snprintf(line, sizeof line, "%s%s : %s%ld", "~0", text, "~5", value);
    Text(line, font, LEFT_X, *y);
    *y += LINE;
}

// The left column; returns the y below its last line.
int32_t SettingsDraw(const BitmapFont* font) {
    char line[200];
    int32_t y = 10;
    snprintf(line, sizeof line, "~1%s", settings_Process.app_Settings.HOST_GAME_NAME);
    Text(line, font, LEFT_X, y);
    y += LINE;

    int32_t provider = settings_Process.app_Settings.CURRENT_PROVIDER;
    // Provider -1 gives 624 when a host password is set and 623 otherwise; -2 gives 622; any other
    // negative gives 0, which the loop below skips; above 3 gives 606; 0..3 gives 602..605. For
    // example, provider 2 gives 604.
    uint32_t kind = provider == -1   ? (settings_Process.app_Settings.HOST_GAME_PASSWORD[0] ? 624u : 623u)
                    : provider == -2 ? 622u
                    : provider < 0   ? 0u
                    : provider > 3   ? 606u
                                     : 602u + (uint32_t)provider;
    const uint32_t names[] = {kind, 832u + (uint32_t)settings_Process.app_Settings.HOST_GAME_TYPE, 450u + (uint32_t)world_Process.level.level_Region,
                              467u + (uint32_t)world_Process.level.level_TimeOfDay};
    for (uint32_t n : names) {
        // An item number of 0 is never looked up; a null text also skips the line and its y step.
        const char* text = n ? level_GameText(n) : nullptr;
        if (!text) continue;
        snprintf(line, sizeof line, "~0%s", text);
        Text(line, font, LEFT_X, y);
        y += LINE;
    }

    Counter(font, &y, 607, net_Flight.server.Server.playerCount);
    Counter(font, &y, 608, net_Flight.server.Server.peakPlayers);
    Counter(font, &y, 609, (long)net_Flight.server.Server.frame);
    const char* bytes = level_GameText(611);
    // Both packet lines depend on text 611. Without it, neither is drawn, even when 610 or 612
    // exist.
    if (bytes) {
        if (const char* text = level_GameText(610)) {
            snprintf(line, sizeof line, "%s%s : %s%ld %s", "~0", text, "~5", (long)net_Process.server_status.Server_LargestPacket, bytes);
            Text(line, font, LEFT_X, y);
            y += LINE;
        }
        if (const char* text = level_GameText(612)) {
            snprintf(line, sizeof line, "%s%s : %s%ld bytes", "~0", text, "~5", (long)net_Process.server_status.Server_LoadRingAverage);
            Text(line, font, LEFT_X, y);
            y += LINE;
        }
    }
    Counter(font, &y, 621, net_Flight.server.Server.totalJoins);

    // The two flags blink: shown on every other drawing.
    if (net_Process.server_page.Server_PageToggle) {
        if (net_Process.server.Server_Victory) {
            if (const char* text = level_GameText(613)) {
                snprintf(line, sizeof line, "~4%s", text);
                Text(line, font, LEFT_X, y);
            }
            // y moves on even when text 613 is missing, so the flag's row stays reserved while it
            // is shown.
            y += LINE;
        }
        if (net_Process.server_join.Server_ConnectionFlag) {
            if (const char* text = level_GameText(614)) {
                snprintf(line, sizeof line, "~2%s", text);
                Text(line, font, LEFT_X, y);
            }
            y += LINE;
        }
    }
    return y;
}

void ChatDraw(const BitmapFont* font, int32_t y) {
    char line[200];
    // Walks the used chat list from its head, one entry every 12 pixels. It stops at the end of
    // the list or once y reaches BOTTOM. The sequence number is zero-padded to six digits.
    for (const ServerChatEntry* e = net_Process.console.Server_Chat.used.head; e && y < BOTTOM; e = e->next, y += 12) {
        snprintf(line, sizeof line, "%s%6.6ld: %s%s", "~5", (long)e->sequence, "~0", e->text);
        Text(line, font, LEFT_X, y);
    }
}

void PlayersDraw(const BitmapFont* small, const BitmapFont* large) {
    // With no player array, nothing is drawn.
    if (!net_Flight.server.Server.player) return;
    int32_t players = net_Flight.server.Server.playerCount;
    // The first column's x depends on the count: up to 15 gives 161, 16..31 gives 240, 32..63
    // gives 161, 64..95 gives 81, and more gives 2. Each column holds 32 slots, 159 pixels apart.
    // For example, with 50 players, slot 40 sits at x 161 + 159 = 320.
    int32_t x0 = players <= 15 ? 161 : players <= 31 ? 240 : players <= 63 ? 161 : players <= 95 ? 81 : 2;
    const BitmapFont* font = players < 16 && large ? large : small;
    // Under 16 players the large font (when loaded) uses 20-pixel rows; otherwise the rows are
    // LINE apart.
    int32_t step = players < 16 ? 20 : LINE;
    uint32_t now = runner_Process.app_TickCount.load(std::memory_order_relaxed);
    const char* freeText = level_GameText(615);
    char line[200];
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        int32_t x = x0 + (i / 32) * 159;
        int32_t y = 140 + (i % 32) * step;
        // With 20-pixel rows, row 16 lands at y 460 and is drawn, while row 17 lands at 480 and is
        // skipped. With 10-pixel rows, all 32 rows fit (the last at y 450).
        if (y >= BOTTOM) continue;
        const PlayerSlot& s = net_Flight.server.Server.player[i];
        // Every slot up to SERVER_PLAYERS is listed; a free slot shows text 615 in ~7.
        if (!s.inUse) {
            snprintf(line, sizeof line, "%s%3.3ld: %s%s", "~7", (long)i, "~7", freeText ? freeText : "");
            Text(line, font, x, y);
            continue;
        }
        long count = (long)s.countdown;
        // A nonzero countdown gives ~5, with the count appended in brackets. Data heard within
        // HEARD_TICKS gives ~0. Otherwise the colour alternates ~2/~4 with the page toggle, so a
        // silent player blinks.
        const char* colour = count ? "~5"
                             : now - s.lastDataTick <= HEARD_TICKS ? "~0"
                             : net_Process.server_page.Server_PageToggle                   ? "~2"
                                                                   : "~4";
        // The name field is copied into a buffer one byte longer and terminated, so a name that
        // fills the whole field still prints as a string.
        char aircraft[sizeof s.block.name + 1];
        memcpy(aircraft, s.block.name, sizeof s.block.name);
        aircraft[sizeof s.block.name] = 0;
        char clock[16];
        Server_FormatClock(clock, sizeof clock, s.frameCount);
        const char* name = s.name ? s.name : "";
        if (count)
            snprintf(line, sizeof line, "%s%3.3ld: %s %s(%s) %s %s[%ld]", colour, (long)i, name, "~6", aircraft, clock,
                     "~5", count);
        else
            snprintf(line, sizeof line, "%s%3.3ld: %s %s(%s) %s", colour, (long)i, name, "~6", aircraft, clock);
        Text(line, font, x, y);
    }
}

void InputLineDraw(const BitmapFont* font) {
    // Indexed by Server_LineMode 1..4; entry 0 is never read.
    static const uint32_t items[5] = {0, 626, 625, 627, 628};
    static const char* const colours[5] = {"~0", "~5", "~5", "~1", "~4"};
    char line[700];
    int32_t mode = net_Process.server.Server_LineMode;
    // In modes 1..4 the typed line is shown at INPUT_Y, followed by a "_" in ~4. Any other mode
    // shows text 616 at BOTTOM instead.
    if (mode >= 1 && mode <= 4) {
        const char* item = level_GameText(items[mode]);
        snprintf(line, sizeof line, "%s%s%s - %s%s%s_", colours[mode], item ? item : "", "~6", "~0",
                 net_Process.server.Server_Line, "~4");
        Text(line, font, LEFT_X, INPUT_Y);
    } else if (const char* item = level_GameText(616)) {
        snprintf(line, sizeof line, "~0%s", item);
        Text(line, font, LEFT_X, BOTTOM);
    }
}

}  // namespace

void Server_StatusPageDraw(void) {
    // A minimised window draws nothing and leaves the blink toggle unchanged.
    if (app_Process.app_MainHwnd && plat_WindowIsMinimized(app_Process.app_MainHwnd)) return;
    const BitmapFont* small = world_Flight.level.level_Fonts[0];
    if (!small || !dsurf_Process.draw_CurrentSurface.base) return;
    // Flipping the toggle on each drawing gives the blinking in SettingsDraw and PlayersDraw.
    net_Process.server_page.Server_PageToggle ^= 1;
    PageColoursSet();
    // Text zeroes colourOffset, so the caller's value is saved here and put back at the end.
    uint8_t savedOffset = font_State.colourOffset;
    ClocksDraw(small);
    int32_t y = SettingsDraw(small);
    // Server_F12Toggle chooses the chat log (started 82 pixels below the left column) or the
    // player list.
    if (net_Process.server.Server_F12Toggle)
        ChatDraw(small, y + 82);
    else
        PlayersDraw(small, world_Flight.level.level_Fonts[1]);
    InputLineDraw(small);
    font_State.colourOffset = savedOffset;
}

void Server_ConsoleEditLine(int32_t character) {
    // strnlen is bounded by the buffer, so an unterminated line is never read past its end.
    size_t n = strnlen(net_Process.server.Server_Line, sizeof net_Process.server.Server_Line);
    if (character == '\b') {
        // Backspace on an empty line does nothing.
        if (n > 0) net_Process.server.Server_Line[n - 1] = 0;
        return;
    }
    // Only printable ASCII (0x20..0x7E) is taken. Once n reaches size - 1, further characters are
    // dropped, so the terminator written at n + 1 always fits.
    if (character < 0x20 || character > 0x7E || n >= sizeof net_Process.server.Server_Line - 1) return;
    net_Process.server.Server_Line[n] = (char)character;
    net_Process.server.Server_Line[n + 1] = 0;
}
