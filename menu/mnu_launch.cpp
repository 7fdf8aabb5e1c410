// The launch screen: joins the game the online service's page chose. The
// page window's title carries the address, port and session number in a
// scrambled form after "[NK="; the screen decodes it, connects, finds and
// joins the session and starts the flight, one line of text per step.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "menu/front.h"
#include "menu/menu.h"
#include "menu/mnu.h"
#include "menu/multi.h"
#include "menu/menu_state.h"
#include "net/client.h"
#include "net/bridge.h"
#include "net/driver.h"
#include "net/player.h"
#include "net/net_state.h"
#include "platform/process.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "base/runner.h"
#include "base/settings.h"
#include "base/app.h"
#include "base/appstr.h"
#include "world/gamemode.h"
#include "world/world_state.h"

// The key that Decode subtracts, one position at a time; its 21 characters cap the length of each
// decoded field.
const char mnu_LaunchKey[22] = "hdbjgafcebjigdachfbej";

namespace {

// Six text boxes, TxtLaunchBox0 to TxtLaunchBox5; lines past the last box are dropped.
constexpr int32_t kLines = 6;
// The tick deadline for each of the connecting, negotiating and starting steps.
constexpr uint32_t kStepTicks = 2000;
constexpr uint32_t kDotTicks = 40;
// Used as the local port, and as the remote port when the title gives no valid one.
constexpr int32_t kPort = 4533;
// "[NK=" comes before the scrambled address with an optional ":port", and "CK=" before the session
// number; each field ends at "&".
const char kMarker[] = "[NK=";
const char kSessionMarker[] = "CK=";

// The screen's state machine: trying, then connecting, then negotiating, then starting. STEP_NONE
// is idle, finished or failed. mnu_LaunchFrame runs one step per frame, and a step may loop inside
// itself until it ends.
enum Step { STEP_NONE, STEP_TRYING, STEP_CONNECTING, STEP_NEGOTIATING, STEP_STARTING };

// line is the next box to write; started is set once the first attempt begins; hold keeps a
// refusal message on screen by stopping that automatic start.
struct LaunchState {
    int32_t line;
    Step step;
    int32_t started, hold;
    char text[kLines][128];
};
LaunchState g = {};

bool Quitting(void) { return app_Process.app_QuitFlag || runner_Process.app_Runner.done; }

void LaunchPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_Draw(c);
    mnu_WindowTextDraw(c, "WndLaunch");
    mnu_ImageAreasDraw(c);
}

}  // namespace

// Show calls this after each line, so progress appears while a step loops without returning to the
// frame.
void mnu_LaunchDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    mnu_ScreenDraw(LaunchPage);
}

namespace {

// Shows a line in the current text box and moves on by `advance` lines.
void Show(const char* text, int32_t advance) {
    // Nothing is written, and the line does not move, once the screen is leaving.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    if (g.line >= 0 && g.line < kLines) {
        text_CopyZ(g.text[g.line], text ? text : "", sizeof g.text[g.line]);
        char area[32];
        snprintf(area, sizeof area, "TxtLaunchBox%d", (int)g.line);
        if (menu_Process.mnu_tables.mnu_Context) mnu_TextAreaSetText(menu_Process.mnu_tables.mnu_Context, area, g.text[g.line]);
        mnu_LaunchDraw();
    }
    // An advance of 0 rewrites the same box, as the connecting dots do; an advance of 1 moves to
    // the next box.
    g.line += advance;
}

void ShowString(const char* key, int32_t advance) { Show(mnu_StringText(key), advance); }

// The string's text with its first "%s" replaced by `value`; no other
// directive of the text is read.
void Format(char* out, size_t size, const char* text, const char* value) {
    // For the text "A %s B" and the value "X" the result is "A X B"; a text without "%s" is copied
    // as it is.
    const char* at = strstr(text, "%s");
    if (!at) {
        snprintf(out, size, "%s", text);
        return;
    }
    snprintf(out, size, "%.*s%s%s", (int)(at - text), text, value, at + 2);
}

// One pass of a step's loop; true when the step must end now.
bool StepPass(void) {
    // The leave and quit checks come both before and after mnu_Update, because a key handled
    // there, such as Escape running cbMulti, can set the leave flag.
    app_PumpMessagesEx();
    if (menu_Process.mnu_main.mnu_LeaveFlag || Quitting()) return true;
    if (menu_Process.mnu_tables.mnu_Context) mnu_Update(menu_Process.mnu_tables.mnu_Context);
    if (menu_Process.mnu_main.mnu_LeaveFlag || Quitting()) return true;
    plat_Sleep(5);
    return false;
}

uint32_t Now(void) { return runner_Process.app_TickCount.load(std::memory_order_relaxed); }

// Resets the driver and connects to the address from the title. A title port of "4600" is used as
// 4600; an empty port, "0" or "abc" gives kPort.
void Connecting(void) {
    net_EnumSessionsStop();
    memset(menu_Process.mnu_multi.mnu_ChosenSession, 0, sizeof menu_Process.mnu_multi.mnu_ChosenSession);
    net_ConnectionClose();
    net_DriverSelect(1);
    net_DriverInit();
    uint32_t port = kPort;
    if (menu_Process.mnu_launch.mnu_LaunchPage.port[0]) {
        char* end = nullptr;
        unsigned long v = strtoul(menu_Process.mnu_launch.mnu_LaunchPage.port, &end, 10);
        if (*end == 0 && v > 0 && v <= 65535) port = (uint32_t)v;
    }
    net_SetPorts(port, kPort);
    net_SetDynamicPortUsage(0);
    net_ConnectTcpip(menu_Process.mnu_launch.mnu_LaunchPage.address);
    uint32_t recvPort = kPort;
    net_GetRecvPort(&recvPort);
    uint32_t start = Now(), dotAt = start;
    int32_t dots = 0;
    // Each pass flushes the session list and restarts the search. The first session found is
    // chosen by its GUID, so Negotiating finds it even after it is renumbered. The dots cycle
    // through 0 to 7.
    for (;;) {
        if (Now() - dotAt > kDotTicks) {
            dots = dots == 7 ? 0 : dots + 1;
            dotAt = Now();
        }
        char line[128];
        snprintf(line, sizeof line, "%s", mnu_StringText("LAUNCH_CONNECTING"));
        for (int32_t i = 0; i < dots; i++) text_CatZ(line, ".", sizeof line);
        Show(line, 0);
        net_SessionListFlush();
        net_EnumSessionsStart();
        // The deadline is checked before the session list, so a session that turns up after the
        // deadline is ignored.
        bool timedOut = Now() - start > kStepTicks;
        if (!timedOut && net_Process.driver.net_Counters.sessionCount > 0) {
            if (SessionEntry* e = net_SessionFindByIndex(0)) {
                memcpy(menu_Process.mnu_multi.mnu_ChosenSession, e->sessionGuid, sizeof menu_Process.mnu_multi.mnu_ChosenSession);
                char found[128];
                Format(found, sizeof found, mnu_StringText("LAUNCH_FOUND"), e->name ? e->name : "");
                Show(found, 1);
                g.step = STEP_NEGOTIATING;
                return;
            }
        }
        if (timedOut) {
            ShowString("LAUNCH_NOT_FOUND", 1);
            g.step = STEP_NONE;
            return;
        }
        if (StepPass()) {
            g.step = STEP_NONE;
            return;
        }
    }
}

// Join results map to the multiplayer error numbers: -2 to 2, -1 to 1, -3 to 6, the deadline to 4,
// and a vanished session to 1. A result of 1 means pending; any other result ends the loop as
// success.
void Negotiating(void) {
    SessionEntry* e = net_SessionFindByGuid(menu_Process.mnu_multi.mnu_ChosenSession);
    if (!e) {
        g.step = STEP_NONE;
        return;
    }
    ShowString("LAUNCH_NEGOTIATING", 1);
    uint32_t start = Now();
    int32_t error = 0;
    for (;;) {
        int32_t r = net_JoinSessionByIndex(e->index, settings_Process.app_Settings.GAME_PASSWORD);
        if (r == -2) error = 2;
        else if (r == -1) error = 1;
        else if (r == -3) error = 6;
        if (error) break;
        if (Now() - start > kStepTicks) {
            error = 4;
            break;
        }
        if (r != 1) break;
        if (StepPass()) {
            g.step = STEP_NONE;
            return;
        }
        // The session may have been renumbered meanwhile.
        e = net_SessionFindByGuid(menu_Process.mnu_multi.mnu_ChosenSession);
        if (!e) {
            error = 1;
            break;
        }
    }
    if (error) {
        net_CancelJoin();
        ShowString(mnu_MultiErrorKey(error, 1, 0), 1);
        g.step = STEP_NONE;
        return;
    }
    g.step = STEP_STARTING;
}

// The step is cleared first, so Starting runs only once whatever happens. The session number is
// read as decimal from the title, and an empty one gives 0.
void Starting(void) {
    g.step = STEP_NONE;
    world_Process.level.level_GameMode = GameModeFlags{0, 0, 0, 1, 0};
    ShowString("LAUNCH_STARTING", 1);
    net_Process.driver.net_SessionNumber = (int32_t)strtol(menu_Process.mnu_launch.mnu_LaunchPage.session, nullptr, 10);
    if (net_CreateLocalPlayer(settings_Process.app_Settings.PLAYER_NAME, 0) == 1) {
        ShowString("LAUNCH_CFG_ERROR", 1);
        return;
    }
    uint32_t start = Now();
    while (Now() - start <= kStepTicks) {
        // A result of 0 leads to the loading screen, with this screen as followOn1;
        // mnu_LaunchEnter checks for that when control comes back.
        if (net_GetServerIdEx() == 0) {
            runner_Process.app_Runner.nextState = &WndLoading;
            runner_Process.app_Runner.followOn1 = &WndLaunch;
            runner_Process.app_Runner.followOn2 = &net_InFlightStates[NET_STATE_CLIENT];
            menu_Process.mnu_main.mnu_LeaveFlag = 1;
            return;
        }
        if (StepPass()) return;
    }
    ShowString("MP_NET_TIMEOUT", 1);
}

// The callback for each window title: it stores the title and reports 1 once a title holds "[NK=".
int FindTitle(const char* title, void*) {
    text_CopyZ(menu_Process.mnu_launch.mnu_LaunchPage.title, title, sizeof menu_Process.mnu_launch.mnu_LaunchPage.title);
    return strstr(menu_Process.mnu_launch.mnu_LaunchPage.title, kMarker) ? 1 : 0;
}

// The whole page record is cleared first, so no field from an earlier title remains; a zero result
// from the enumeration counts as no title found.
void TitleRead(void) {
    memset(&menu_Process.mnu_launch.mnu_LaunchPage, 0, sizeof menu_Process.mnu_launch.mnu_LaunchPage);
    if (!plat_WindowTitlesEnum(FindTitle, nullptr)) {
        menu_Process.mnu_launch.mnu_LaunchPage.title[0] = 0;
        ShowString("LAUNCH_CFG_ERROR", 1);
        g.step = STEP_NONE;
        return;
    }
    mnu_LaunchTitleDecode(&menu_Process.mnu_launch.mnu_LaunchPage);
    if (app_Process.app_MainHwnd) plat_WindowShow(app_Process.app_MainHwnd, PLAT_SW_RESTORE);
    app_PumpMessagesEx();
    mnu_LaunchAddressNormalise(menu_Process.mnu_launch.mnu_LaunchPage.address);
}

}  // namespace

// A refusal status (-1, -5 or -6) or a lost game writes its message to the second box and sets
// hold, so no new attempt starts on its own.
void mnu_LaunchEnter(void) {
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    mnu_SystemStart();
    g.line = 0;
    g.step = STEP_NONE;
    for (int32_t i = 0; i < kLines; i++) {
        text_CopyZ(g.text[i], " ", sizeof g.text[i]);
        char area[32];
        snprintf(area, sizeof area, "TxtLaunchBox%d", (int)i);
        if (menu_Process.mnu_tables.mnu_Context) mnu_TextAreaSetText(menu_Process.mnu_tables.mnu_Context, area, g.text[i]);
    }
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (c) {
        mnu_WindowsCloseAll(c);
        mnu_WindowOpen(c, "WndLaunch");
        mnu_WindowShow(c, "WndLaunch");
        mnu_CursorSet(c, "Cursor1");
    }
    menu_Process.mnu_main.mnu_HoverCount = 0;
    mnu_AcceptKeyCallbackSet(nullptr);
    mnu_CancelKeyCallbackSet(cbMulti);
    g.hold = 0;
    const char* refusal = net_Process.client.Client_LaunchStatus == -1   ? "LAUNCH_BAD_HOST"
                          : net_Process.client.Client_LaunchStatus == -5 ? "LAUNCH_SIDEFULL"
                          : net_Process.client.Client_LaunchStatus == -6 ? "LAUNCH_BADSIDEPW"
                                                   : nullptr;
    // A game lost while the flight waited for its level says so in the
    // program's own words.
    const char* lost = nullptr;
    if (net_Process.client.Client_LaunchStatus == CLIENT_LAUNCH_LOST)
        lost = net_Process.client.Client_LeaveReason[0] ? net_Process.client.Client_LeaveReason
               : app_StringGet(830)                 ? app_StringGet(830)
                                                    : mnu_StringText("MP_NET_TIMEOUT");
    if (refusal || lost) {
        text_CopyZ(g.text[1], lost ? lost : mnu_StringText(refusal), sizeof g.text[1]);
        if (c) mnu_TextAreaSetText(c, "TxtLaunchBox1", g.text[1]);
        g.step = STEP_NONE;
        runner_Process.app_Runner.followOn2 = nullptr;
        g.hold = 1;
    }
    // Back from a flight that this screen started: the next state is the multiplayer screen. With
    // no status to show, the screen leaves at once; otherwise it stays to show the message.
    if (runner_Process.app_Runner.followOn1 == &WndLaunch) {
        runner_Process.app_Runner.nextState = &WndMulti;
        runner_Process.app_Runner.followOn1 = nullptr;
        runner_Process.app_Runner.followOn2 = nullptr;
        if (net_Process.client.Client_LaunchStatus == 0) {
            menu_Process.mnu_main.mnu_LeaveFlag = 1;
            return;
        }
    }
    // A client in-flight state still pending leads back to the multiplayer screen instead of a new
    // attempt.
    if (runner_Process.app_Runner.followOn2 == &net_InFlightStates[NET_STATE_CLIENT]) {
        runner_Process.app_Runner.nextState = &WndMulti;
        menu_Process.mnu_main.mnu_LeaveFlag = 1;
        g.step = STEP_NONE;
    }
    TitleRead();
    g.started = 0;
    if (c) {
        mnu_Update(c);
        mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndLaunch", LaunchPage, "TRANSITION_IN", nullptr);
    }
}

// Returns 1 once the screen is leaving. The first attempt starts only after the entry transition
// has finished, and never while hold is set.
int32_t mnu_LaunchFrame(void) {
    app_PumpMessagesEx();
    if (menu_Process.mnu_main.mnu_LeaveFlag) return 1;
    switch (g.step) {
    case STEP_TRYING:
        ShowString("LAUNCH_TRYING", 1);
        g.step = STEP_CONNECTING;
        break;
    case STEP_CONNECTING: Connecting(); break;
    case STEP_NEGOTIATING: Negotiating(); break;
    case STEP_STARTING: Starting(); break;
    case STEP_NONE: break;
    }
    if (menu_Process.mnu_tables.mnu_Context) mnu_Update(menu_Process.mnu_tables.mnu_Context);
    if (!g.hold && !g.started && !menu_Process.mnu_trans.mnu_Transition.running) {
        g.step = STEP_TRYING;
        g.started = 1;
    }
    return 0;
}

// Clearing the status stops the next entry from showing an old refusal.
void mnu_LaunchLeave(void) { net_Process.client.Client_LaunchStatus = 0; }

namespace {

// Decodes the text from `from` (up to the end, "&" or the title's end) into
// a field, as far as the key and the field go.
void Decode(const char* from, const char* titleEnd, char* field) {
    // No terminator is written, so the field must already be zeroed, as mnu_LaunchTitleDecode
    // does; decoding stops at "&", a NUL, the end of the title, the key's length or the field's
    // size.
    size_t keyLength = sizeof mnu_LaunchKey - 1;
    for (size_t i = 0; from + i < titleEnd && from[i] && from[i] != '&'; i++) {
        if (i >= keyLength || i >= MNU_LAUNCH_FIELD - 1) break;
        field[i] = (char)(uint8_t)((uint8_t)from[i] - (uint8_t)mnu_LaunchKey[i] + (uint8_t)'0');
    }
}

}  // namespace

void mnu_LaunchTitleDecode(MnuLaunchTitle* t) {
    if (!t) return;
    memset(t->address, 0, sizeof t->address);
    memset(t->port, 0, sizeof t->port);
    memset(t->session, 0, sizeof t->session);
    const char* end = t->title + strnlen(t->title, sizeof t->title);
    const char* nk = nullptr;
    for (const char* p = t->title; p + 4 <= end; p++)
        if (memcmp(p, kMarker, 4) == 0) {
            nk = p;
            break;
        }
    if (!nk) return;
    Decode(nk + 4, end, t->address);
    if (char* colon = strchr(t->address, ':')) {
        text_CopyZ(t->port, colon + 1, sizeof t->port);
        *colon = 0;
    }
    // "CK=" is searched from the start of the title, and only its first match is decoded.
    for (const char* p = t->title; p + 3 <= end; p++)
        if (memcmp(p, kSessionMarker, 3) == 0) {
            Decode(p + 3, end, t->session);
            return;
        }
}

void mnu_LaunchAddressNormalise(char* address) {
    if (!address) return;
    size_t length = strlen(address);
    if (length > 15) return;
    char out[16];
    size_t o = 0;
    const char* p = address;
    while (*p) {
        const char* groupEnd = strchr(p, '.');
        if (!groupEnd) groupEnd = p + strlen(p);
        size_t n = (size_t)(groupEnd - p);
        for (size_t i = 0; i < n; i++) {
            bool last = i + 1 == n;
            // The last character of a group always stays, so a group is
            // never emptied.
            if (!last && i == 0 && p[0] == '0') continue;
            if (!last && i == 1 && p[1] == '0' && p[0] == '0') continue;
            out[o++] = p[i];
        }
        if (*groupEnd == '.') {
            out[o++] = '.';
            p = groupEnd + 1;
        } else {
            p = groupEnd;
        }
    }
    out[o] = 0;
    memcpy(address, out, o + 1);
}
