// The dedicated server's console: the chat log shown on the status page,
// the clocks, the window title, and the console's keys (the input line's
// modes and the function keys).
#include "net/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "display/hw3d.h"
#include "display/otw.h"
#include "display/pal_hicolor.h"
#include "display/vid.h"
#include "input/ekey.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/server.h"
#include "platform/simlog.h"
#include "platform/winmsg.h"
#include "platform/window.h"
#include "base/settings.h"
#include "base/app.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "net/server_calls.h"
#include "world/world_state.h"
#include "net/net_state.h"

#include <strings.h>

// Unlinks e from either list and fixes head or tail when e was at an end; e must be in l, or l's
// links and count go wrong.
static void ListRemove(ServerChatList* l, ServerChatEntry* e) {
    if (e->prev) e->prev->next = e->next; else l->head = e->next;
    if (e->next) e->next->prev = e->prev; else l->tail = e->prev;
    e->prev = e->next = nullptr;
    l->count--;
}

// Adds e at the tail, so the head is always the entry appended earliest.
static void ListAppend(ServerChatList* l, ServerChatEntry* e) {
    e->next = nullptr;
    e->prev = l->tail;
    if (l->tail) l->tail->next = e; else l->head = e;
    l->tail = e;
    l->count++;
}

void Server_ChatLogFree(void) {
    free(net_Process.console.Server_Chat.entries);
    // Empties both lists and restarts nextSequence at 0 along with dropping the array.
    net_Process.console.Server_Chat = {};
    net_Process.console.chatCapacity = 0;
}

ServerChatEntry* Server_ChatLogCreateArray(int32_t count) {
    // Any earlier log is freed first, so a second create loses every old line.
    Server_ChatLogFree();
    if (count <= 0) return nullptr;
    ServerChatEntry* e = (ServerChatEntry*)calloc((size_t)count, sizeof(ServerChatEntry));
    if (!e) return nullptr;
    net_Process.console.Server_Chat.entries = e;
    net_Process.console.chatCapacity = count;
    // Every entry starts on the free list in array order; Server_ChatLogAdd takes free entries
    // before it reuses used ones.
    for (int32_t i = 0; i < count; ++i) ListAppend(&net_Process.console.Server_Chat.freeList, &e[i]);
    return e;
}

// The returned array is dropped; callers that need it use Server_ChatLogCreateArray.
void Server_ChatLogCreate(int32_t lines) { Server_ChatLogCreateArray(lines); }

// Returns 0 in every case, whether the line was stored or not.
int32_t Server_ChatLogAdd(const char* text) {
    if (!net_Process.console.Server_Chat.entries) return 0;
    // With no free entry left, the oldest used entry is recycled, so a full log of N lines keeps
    // the latest N.
    ServerChatEntry* e = net_Process.console.Server_Chat.freeList.head;
    if (e) ListRemove(&net_Process.console.Server_Chat.freeList, e);
    else if ((e = net_Process.console.Server_Chat.used.head) != nullptr) ListRemove(&net_Process.console.Server_Chat.used, e);
    else return 0;
    ListAppend(&net_Process.console.Server_Chat.used, e);
    e->inUse = 1;
    size_t i = 0;
    // At most 127 characters are copied, leaving room in the 128-byte text for the terminator; a
    // null text stores an empty line.
    for (; text && text[i] && i < 127; ++i) e->text[i] = text[i];
    e->text[i] = 0;
    // The sequence keeps rising across recycled entries, so lines can be ordered even after the
    // log wraps.
    e->sequence = net_Process.console.Server_Chat.nextSequence++;
    plat_SimLog("server", "chat %s", e->text);
    return 0;
}

// Ticks at 40 per second, e.g. 150000 gives 150000/144000=1, 150000/2400=62%60=2 and
// 150000/40=3750%60=30, so "01:02:30".
void Server_FormatClock(char* out, size_t cap, uint32_t ticks) {
    snprintf(out, cap, "%2.2ld:%2.2ld:%2.2ld", (long)(ticks / 144000 % 60), (long)(ticks / 2400 % 60),
             (long)(ticks / 40 % 60));
}

int32_t sys_LocalTimeGet(SysDateTime* t) {
    if (!t) return 0;
    *t = {1, 1, 0, 0, 0, 0, 0};
    time_t now = time(nullptr);
    struct tm tmv;
    // Returns 0 whether or not the time was read.
    if (!localtime_r(&now, &tmv)) return 0;
    *t = {tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_year + 1900, tmv.tm_hour, tmv.tm_min, tmv.tm_sec, tmv.tm_wday};
    return 0;
}

void sys_DateTimeFormat(char* out, size_t cap, const SysDateTime* t) {
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    static const char* const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    if (!out || cap == 0) return;
    if (!t) {
        out[0] = 0;
        return;
    }
    // The month is clamped to 1-12 so the months table is never indexed out of range.
    int32_t m = t->month < 1 ? 1 : t->month > 12 ? 12 : t->month;
    // Hours become a 12-hour clock: 0 gives 12am, 12 gives 12pm, 13 gives 1pm.
    int32_t h = t->hour % 12;
    if (h == 0) h = 12;
    const char* suffix = t->hour < 12 ? "am" : "pm";
    // A weekday outside 0-6 leaves the day name out instead of indexing past the days table.
    if (t->weekday < 0 || t->weekday > 6)
        snprintf(out, cap, "%s %2.2ld, %4.4ld %2.2ld:%2.2ld:%2.2ld%s", months[m - 1], (long)t->day,
                 (long)t->year, (long)h, (long)t->minute, (long)t->second, suffix);
    else
        snprintf(out, cap, "%s %s %2.2ld, %4.4ld %2.2ld:%2.2ld:%2.2ld%s", days[t->weekday], months[m - 1],
                 (long)t->day, (long)t->year, (long)h, (long)t->minute, (long)t->second, suffix);
}

void Server_PlaneCountsUpdate(void) {
    // All five counters are zeroed first, so with no player array they stay at 0.
    for (int32_t& c : net_Process.console.Server_PlaneCounts) c = 0;
    if (!net_Flight.server.Server.player) return;
    for (int32_t i = 0; i < SERVER_PLAYERS; ++i) {
        const PlayerSlot& s = net_Flight.server.Server.player[i];
        if (!s.inUse) continue;
        // The name field is copied with an added terminator, so a name filling the whole field
        // still compares as a string.
        char name[sizeof s.block.name + 1];
        memcpy(name, s.block.name, sizeof s.block.name);
        name[sizeof s.block.name] = 0;
        if (strcasecmp(name, "KRX") == 0) net_Process.console.Server_PlaneCounts[0]++;
        else if (strcasecmp(name, "TVLAR") == 0) net_Process.console.Server_PlaneCounts[1]++;
        else if (strcasecmp(name, "WXN") == 0) net_Process.console.Server_PlaneCounts[2]++;
        else net_Process.console.Server_PlaneCounts[3]++;
        // Slot 4 counts every used slot, so it equals the sum of slots 0 to 3.
        net_Process.console.Server_PlaneCounts[4]++;
    }
}

void Server_PlaneCountersClear(void) {
    for (int32_t& c : net_Process.console.Server_PlaneCounts) c = 0;
}

int32_t Server_WindowTitleText(char* out, size_t cap, int32_t minimised) {
    // The title is redone only on every 32nd frame, e.g. frames 0, 32 and 64, and never while a
    // shared process or the 3D card is active.
    if (world_Process.level.level_GameMode.sharedProcess || (net_Flight.server.Server.frame & 31) != 0 || hw3d_Process.hw3d_Active) return 0;
    if (minimised) {
        snprintf(out, cap, "%ld/%ld %s", (long)net_Flight.server.Server.playerCount,
                 (long)net_Flight.server.Server.peakPlayers, settings_Process.app_Settings.HOST_GAME_NAME);
        return 1;
    }
    if (!vid_Process.vid_State.modeSetDone) return 0;
    snprintf(out, cap, "%s", app_Process.app_Title);
    return 1;
}

void Server_WindowTitleUpdate(void) {
    // Without a main window there is nothing to retitle.
    if (!app_Process.app_MainHwnd) return;
    char title[160];
    if (Server_WindowTitleText(title, sizeof title, plat_WindowIsMinimized(app_Process.app_MainHwnd)))
        plat_WindowSetTitle(app_Process.app_MainHwnd, title);
}

int32_t Server_ConsoleKeys(void) {
    // While the input line is open, every key goes to it, so Escape cancels typing instead of
    // ending the game.
    if (net_Process.server.Server_LineMode) {
        if (input_Screen.ekey.ekey_PressedTable[VK_ESCAPE]) {
            // Escape closes the line without sending it; the text is cleared when a line is next
            // opened.
            net_Process.server.Server_LineMode = 0;
        } else if (input_Screen.ekey.ekey_PressedTable[VK_RETURN]) {
            switch (net_Process.server.Server_LineMode) {
                case 1:
                    Server_ConsoleCommand(net_Process.server.Server_Line);
                    break;
                case 2:
                    Server_CallSendText(net_Process.server.Server_Line, SERVER_TO_ALL, 0, 1);
                    break;
                case 3:
                    Server_CallSendText(net_Process.server.Server_Line, SERVER_TO_SIDE, 0, 1);
                    break;
                case 4:
                    Server_CallSendText(net_Process.server.Server_Line, SERVER_TO_SIDE, 1, 1);
                    break;
                default:
                    break;
            }
            // The line is sent or run, then cleared and closed, whatever its mode.
            net_Process.server.Server_Line[0] = 0;
            net_Process.server.Server_LineMode = 0;
        } else if (input_Screen.ekey.ekey_PressedTable[VK_F12]) {
            // F12 only flips the toggle; the line stays open.
            net_Process.server.Server_F12Toggle ^= 1;
        } else {
            // The characters typed this frame; backspace comes as a key.
            bool erased = false;
            for (int32_t i = 0; i < input_Screen.ekey.ekey_LineLength && input_Screen.ekey.ekey_Line[i]; i++) {
                erased |= input_Screen.ekey.ekey_Line[i] == '\b';
                Server_ConsoleEditLine((unsigned char)input_Screen.ekey.ekey_Line[i]);
            }
            // A backspace already delivered as a character is not applied a second time from the
            // key table.
            if (input_Screen.ekey.ekey_PressedTable[VK_BACK] && !erased) Server_ConsoleEditLine('\b');
        }
        return 0;
    }
    // Escape ends the flight and is the only path that returns 1.
    if (input_Screen.ekey.ekey_PressedTable[VK_ESCAPE]) {
        net_Process.client.Client_FlightState = CLIENT_FLIGHT_END;
        plat_SimLog("server", "escape frame=%u", net_Flight.server.Server.frame);
        return 1;
    }
    // Ctrl+V flips windowed mode, and the palette and high-colour tables are then rebuilt for the
    // new display mode.
    if (input_Screen.ekey.ekey_PressedTable[(uint8_t)'V'] && input_Screen.ekey.ekey_StateTable[VK_CONTROL]) {
        otw_SetDisplayMode(OTW_MODE_WINDOWED, 0, 0, 0, !vid_Process.vid_State.windowed, 0);
        level_PaletteApply();
        pal_BuildHighColourTables();
    } else if (input_Screen.ekey.ekey_PressedTable[VK_F3] || input_Screen.ekey.ekey_PressedTable[VK_F4] || input_Screen.ekey.ekey_PressedTable[VK_F5] ||
               input_Screen.ekey.ekey_PressedTable[VK_F6]) {
        // F3 a console command, F4 a line to all, F5 and F6 to a side.
        net_Process.server.Server_LineMode = input_Screen.ekey.ekey_PressedTable[VK_F3]   ? 1
                                         : input_Screen.ekey.ekey_PressedTable[VK_F4] ? 2
                                         : input_Screen.ekey.ekey_PressedTable[VK_F5] ? 3
                                                                    : 4;
        // Each newly opened line starts empty; if several of F3 to F6 are pressed, the lowest key
        // wins.
        net_Process.server.Server_Line[0] = 0;
    } else if (input_Screen.ekey.ekey_PressedTable[VK_F1]) {
        Server_PeakPlayersReset();
    } else if (input_Screen.ekey.ekey_PressedTable[VK_F2]) {
        Server_GameEndAnnounce();
    }
    return 0;
}
