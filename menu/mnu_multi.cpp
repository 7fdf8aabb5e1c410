// The multiplayer screen: connection type, call sign, address, phone
// number and session password, the session search, the 13 session buttons,
// the join with its password dialog; and the multiplayer options screen.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "base/filetable.h"
#include "base/math.h"
#include "base/appstr.h"
#include "base/text.h"
#include "menu/callbacks.h"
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
#include "platform/files.h"
#include "platform/process.h"
#include "platform/simlog.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "platform/winmsg.h"
#include "base/runner.h"
#include "base/settings.h"
#include "base/app.h"
#include "sound/music.h"
#include "world/gamemode.h"
#include "world/world_state.h"

namespace {

// Name of the output file handed to mnu_RunProcess when the online service is launched from Join.
// It is deleted right after that call and again in mnu_MultiLeave, so none is left once the screen
// closes.
const char kTempOutput[] = "$$TMPEXE.$$";
// Ticks a join may take before it gives up (50 seconds).
constexpr uint32_t kJoinTicks = 2000;
// Added to the tick count when a modem dial succeeds, giving modemDeadline. mnu_MultiStatusUpdate
// raises error 4 once the tick count passes that deadline.
constexpr uint32_t kModemTicks = 80000;

// The four entries of the main screen that mnu_MultiEditEnd closes. The password dialog's entry is
// not among them; PwDialogClose ends it.
const char* const kEntries[] = {"EntryMPCurCallSign", "EntryMPIPAddr", "EntryMPModem", "EntryMPSessionPW"};
// Every per-connection panel. ConnectionShow hides all of them before it opens the one for the
// current provider, so changing the type never leaves the old panel on screen.
const char* const kTypeWindows[] = {"WndMultiTCPIP", "WndMultiModem", "WndMultiSerial", "WndMultiIPX",
                                    "WndMultiZelvoria", "WndMultiPlate"};

// Each nested wait loop here (join, password dialog, minimised wait) tests this, so a quit request
// never stays stuck inside one of them.
bool Quitting(void) { return app_Process.app_QuitFlag || runner_Process.app_Runner.done; }
// Providers -1 and -2 use the online service. For them search is disabled, and Join starts an
// external process instead of joining a listed session.
bool Online(int32_t type) { return type == -1 || type == -2; }
// The type is read from settings on every call, so a change made by cbMPConLeft is seen at once by
// all code that asks.
int32_t Provider(void) { return settings_Process.app_Settings.CURRENT_PROVIDER; }

// Entry n of the menu text table.
const char* MenuText(uint32_t n) {
    // Returns null when there is no context or no string resource. StatusSet then turns the null
    // into an empty status.
    if (!menu_Process.mnu_tables.mnu_Context || !menu_Process.mnu_tables.mnu_Context->stringResource) return nullptr;
    const FileTableEntry* e = file_TableEntryGet(menu_Process.mnu_tables.mnu_Context->stringResource, n);
    return e ? e->text : nullptr;
}

// True when all 16 bytes are zero. Choose(nullptr) writes exactly that, so Chosen treats it as no
// selection.
bool GuidNone(const uint8_t* g) {
    for (int i = 0; i < 16; i++)
        if (g[i]) return false;
    return true;
}

// Does nothing until a menu context exists; the same holds for SetState below.
void Repaint(const char* window) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_WindowRefresh(menu_Process.mnu_tables.mnu_Context, window, nullptr, 0);
}

void SetState(const char* button, int32_t state) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_ButtonSetState(menu_Process.mnu_tables.mnu_Context, button, state);
}

// Reports 0 when no context is loaded.
int32_t GetState(const char* button) { return menu_Process.mnu_tables.mnu_Context ? mnu_ButtonGetState(menu_Process.mnu_tables.mnu_Context, button) : 0; }

// Identical text, compared ignoring case, leaves statusChanged alone. As a result MultiPage
// rewrites the status bar only on a real change, and the dot animation, which waits for
// statusChanged to clear, is not held back. Longer text is cut to the status buffer's size.
void StatusSet(const char* text) {
    if (!text) text = "";
    if (strcasecmp(text, menu_Process.mnu_multi.mnu_Multi.status) == 0) return;
    text_CopyZ(menu_Process.mnu_multi.mnu_Multi.status, text, sizeof menu_Process.mnu_multi.mnu_Multi.status);
    menu_Process.mnu_multi.mnu_Multi.statusChanged = 1;
}

// Sets the error and its countdown together. mnu_MultiStatusUpdate shows the error for
// MNU_MP_ERROR_FRAMES calls and then clears it.
void ErrorSet(int32_t code) {
    menu_Process.mnu_multi.mnu_Multi.error = code;
    menu_Process.mnu_multi.mnu_Multi.errorCountdown = MNU_MP_ERROR_FRAMES;
}

// Pushes each session button's stored state and text into the menu widgets. The stored values
// survive a context reload; the widget pointer does not, which is why it is found again here.
void ButtonsApply(void) {
    for (MnuSessionButton& b : menu_Process.mnu_multi.mnu_Multi.buttons) {
        // Looked up each time: the menu context is loaded anew after a flight.
        b.button = menu_Process.mnu_tables.mnu_Context ? mnu_ButtonFind(menu_Process.mnu_tables.mnu_Context, b.name) : nullptr;
        if (b.button) mnu_ButtonSetStateRecord(b.button, b.state);
        if (menu_Process.mnu_tables.mnu_Context) mnu_TextAreaSetText(menu_Process.mnu_tables.mnu_Context, b.name, b.text);
    }
}

// Gives the buttons their names BtnMPSel0 upward, empties their labels and disables them all. The
// names are written here before any flags are set by name, so mnu_MultiEnter calls this even when
// no context exists.
void ButtonsClear(void) {
    for (int32_t i = 0; i < MNU_MP_SESSION_BUTTONS; i++) {
        MnuSessionButton& b = menu_Process.mnu_multi.mnu_Multi.buttons[i];
        snprintf(b.name, sizeof b.name, "BtnMPSel%d", (int)i);
        b.text[0] = 0;
        b.state = MNU_STATE_DISABLED;
    }
    ButtonsApply();
}

// The choice is kept as the session's guid rather than as a pointer. It therefore survives the
// list being flushed and rebuilt, and Chosen looks it up anew each time.
void Choose(const SessionEntry* e) {
    if (e)
        memcpy(menu_Process.mnu_multi.mnu_ChosenSession, e->sessionGuid, sizeof menu_Process.mnu_multi.mnu_ChosenSession);
    else
        memset(menu_Process.mnu_multi.mnu_ChosenSession, 0, sizeof menu_Process.mnu_multi.mnu_ChosenSession);
}

// Null when nothing is chosen, or when the chosen guid is no longer in the session list.
SessionEntry* Chosen(void) { return GuidNone(menu_Process.mnu_multi.mnu_ChosenSession) ? nullptr : net_SessionFindByGuid(menu_Process.mnu_multi.mnu_ChosenSession); }

// Labels the first buttons with the sessions in list order, latches the chosen one and disables
// the rest. For example, with 3 sessions and no choice, buttons 0 to 2 become normal and the rest
// disabled. Then the first session is chosen and button 0 is latched.
void ButtonsFill(void) {
    bool any = net_Process.driver.net_Counters.sessionCount > 0;
    const SessionEntry* chosen = Chosen();
    int32_t i = 0;
    // Empties every label first, so names left from a longer earlier list do not stay on buttons
    // that are now disabled.
    for (MnuSessionButton& b : menu_Process.mnu_multi.mnu_Multi.buttons) b.text[0] = 0;
    for (SessionEntry* e = net_Process.driver.net_Counters.sessionHead; e && i < MNU_MP_SESSION_BUTTONS; e = e->next, i++) {
        MnuSessionButton& b = menu_Process.mnu_multi.mnu_Multi.buttons[i];
        text_CopyZ(b.text, e->name ? e->name : "", sizeof b.text);
        b.state = (any && e == chosen) ? MNU_STATE_LATCHED : MNU_STATE_NORMAL;
    }
    // Logs only when the count changes, so a log line is not written on every enumeration pass.
    // mnu_MultiReset sets the count back to 0, so the next count is logged again.
    if (i != menu_Process.mnu_multi.sessionsLogged) {
        menu_Process.mnu_multi.sessionsLogged = i;
        plat_SimLog("menu", "sessions %d", (int)i);
    }
    for (; i < MNU_MP_SESSION_BUTTONS; i++) menu_Process.mnu_multi.mnu_Multi.buttons[i].state = MNU_STATE_DISABLED;
    // Also covers a chosen session that has left the list: Chosen returned null, so the first
    // session takes its place.
    if (!chosen && any) {
        Choose(net_SessionFindByIndex(0));
        menu_Process.mnu_multi.mnu_Multi.buttons[0].state = MNU_STATE_LATCHED;
    }
    ButtonsApply();
}

void ConnectionShow(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    // Every type panel is hidden before the current one is opened, so only one panel is ever
    // visible.
    for (const char* w : kTypeWindows) mnu_WindowHide(c, w);
    mnu_WindowOpen(c, "WndMulti");
    // The search and host buttons are reset to normal here; the online branch below disables
    // search again.
    for (const char* b : {"BtnMPHost", "BtnMPSearchBtn", "BtnMPSearch"}) SetState(b, MNU_STATE_NORMAL);
    const char* text = nullptr;
    const char* window = nullptr;
    // An unknown provider opens no panel and leaves the connection text as it was.
    switch (Provider()) {
    case 0: text = "MP_TYPE_IPX", window = "WndMultiIPX"; break;
    case 1: text = "MP_TYPE_TCPIP", window = "WndMultiTCPIP"; break;
    case 2: text = "MP_TYPE_SERIAL", window = "WndMultiSerial"; break;
    case 3: text = "MP_TYPE_MODEM", window = "WndMultiModem"; break;
    case -1: text = "MP_TYPE_ZELVORIA", window = "WndMultiZelvoria"; break;
    case -2: text = "MP_TYPE_ZELVORIASV", window = "WndMultiZelvoria"; break;
    default: break;
    }
    if (window) {
        mnu_WindowOpen(c, window);
        mnu_WindowShow(c, window);
        // Only the non-online types get WndMultiPlate; MultiPage draws its text under the same
        // rule, for providers 0 to 3.
        if (!Online(Provider())) {
            mnu_WindowOpen(c, "WndMultiPlate");
            mnu_WindowShow(c, "WndMultiPlate");
        } else {
            SetState("BtnMPSearchBtn", MNU_STATE_DISABLED);
            SetState("BtnMPSearch", MNU_STATE_DISABLED);
        }
    }
    if (text) mnu_TextAreaSetString(c, "TxtMPCurConnection", text);
    Repaint("WndMulti");
}

// The connection-side texts: the agent of the online service or the serial
// port, after a step of `direction`.
void SideShow(int32_t direction) {
    // Direction 0 only shows the current setting; with no context the setting still changes, but
    // no text is shown.
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    int32_t type = Provider();
    if (Online(type)) {
        // Any nonzero direction flips CONNECT_AGENT between 0 and 1, so the left and right arrows
        // do the same thing.
        if (direction) settings_Process.app_Settings.CONNECT_AGENT = settings_Process.app_Settings.CONNECT_AGENT ? 0 : 1;
        if (c) mnu_TextAreaSetString(c, "TxtMPNWConnect", settings_Process.app_Settings.CONNECT_AGENT == 1 ? "MP_VIABROWSER" : "MP_VIADEFAULT");
    } else if (type == 2) {
        int32_t port = settings_Process.app_Settings.PORT + direction;
        // The port wraps within 1 to 4: port 4 plus 1 gives 5, which becomes 1; port 1 minus 1
        // gives 0, which becomes 4.
        if (port > 4) port = 1;
        if (port <= 0) port = 4;
        settings_Process.app_Settings.PORT = port;
        char key[32];
        snprintf(key, sizeof key, "MP_SET_COM%d", (int)port);
        if (c) mnu_TextAreaSetString(c, "TxtMPSerial", key);
    }
}

// Binds each entry to its settings buffer with a length limit of 21, 11, 31 or 31. Finishing any
// of the first four ends all edits through mnu_MultiEditEnd.
void EntriesBind(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    auto end = [](int32_t) { mnu_MultiEditEnd(); };
    mnu_EntryBind(c, "EntryMPCurCallsign", settings_Process.app_Settings.PLAYER_NAME, 21, end, "ARIAL10");
    mnu_EntryBind(c, "EntryMPSessionPW", settings_Process.app_Settings.GAME_PASSWORD, 11, end, "ARIAL10");
    mnu_EntryBind(c, "EntryMPIPAddr", settings_Process.app_Settings.IP_ADDRESS, 31, end, "ARIAL10");
    mnu_EntryBind(c, "EntryMPModem", settings_Process.app_Settings.PHONE_NUMBER, 31, end, "ARIAL10");
    // The dialog entry shares the GAME_PASSWORD buffer, so whatever is typed there is the very
    // password JoinLoop sends. It has no end callback because PwDialogClose ends it.
    mnu_EntryBind(c, "EntryPwEntry", settings_Process.app_Settings.GAME_PASSWORD, 11, nullptr, "ARIAL10");
}

// Any search is stopped and other edits are ended before this entry opens. Only one entry is
// edited at a time, and no search runs while the user types.
void EditStart(const char* entry) {
    mnu_MultiSearchStop();
    mnu_MultiEditEnd();
    if (menu_Process.mnu_tables.mnu_Context) mnu_EntryBegin(menu_Process.mnu_tables.mnu_Context, entry);
    Repaint("WndMulti");
}

// Stepping the connection type or its side: ends editing, resets the
// connection and empties the session buttons.
void StepPrepare(void) {
    // Ending the edits first stores typed text before mnu_MultiReset drops the session list found
    // over the old connection.
    mnu_MultiEditEnd();
    mnu_MultiReset();
    ButtonsClear();
}

// The search button's label and hot letter.
void SearchLabel(const char* key, char hot) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_TextAreaSetString(c, "BtnMPSearch", key);
    if (MnuTextArea* area = mnu_TextAreaFind(c, "BtnMPSearch")) area->hotKey = hot;
    if (MnuButton* button = mnu_ButtonFind(c, "BtnMPSearch")) button->hotKey = hot;
}

// While a search runs, a press only stops it. Otherwise the state is cleared, the label turns to
// cancel and the kind is picked from the provider: 0 is IPX, 2 serial, 3 modem, and anything else
// TCP/IP. The connection itself is made by cbMPSearch.
void SearchToggle(void) {
    if (menu_Process.mnu_multi.mnu_Multi.searchKind != MNU_SEARCH_NONE) {
        mnu_MultiSearchStop();
        return;
    }
    mnu_MultiEditEnd();
    mnu_MultiReset();
    ButtonsClear();
    SearchLabel("MP_NET_MSG_CANCEL", 'C');
    Repaint("WndMulti");
    switch (Provider()) {
    case 0: menu_Process.mnu_multi.mnu_Multi.searchKind = MNU_SEARCH_IPX; break;
    case 2: menu_Process.mnu_multi.mnu_Multi.searchKind = MNU_SEARCH_SERIAL; break;
    case 3: menu_Process.mnu_multi.mnu_Multi.searchKind = MNU_SEARCH_MODEM; break;
    default: menu_Process.mnu_multi.mnu_Multi.searchKind = MNU_SEARCH_TCPIP; break;
    }
}

// One pass of a loop nested in a frame: messages and a little time.
void WaitPass(void) {
    // Keeps the window responsive inside loops that run outside the normal frame, without spinning
    // the processor.
    app_PumpMessagesEx();
    plat_Sleep(5);
}

bool MainMinimised(void) { return app_Process.app_MainHwnd && plat_WindowIsMinimized(app_Process.app_MainHwnd); }

void MultiPage(void);

// Closes every window, leaves only WndPwDlg open and points the accept and cancel keys at the
// dialog's callbacks. It also sets pwOpen, which Join's wait loop watches, and starts editing the
// password entry. The popup rectangle covers the whole 640 by 480 menu.
void PwDialogOpen(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_PopupShow(c, "", nullptr, 0, nullptr, 0, nullptr, 0, 16);
    mnu_PopupRectSet(0, 0, 640, 480, 0);
    menu_Process.mnu_main.mnu_HoverCount = 0;
    mnu_CursorSet(c, "Cursor1");
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, "WndPwDlg");
    mnu_WindowShow(c, "WndPwDlg");
    mnu_CancelKeyCallbackSet(cbMPPwCancel);
    mnu_AcceptKeyCallbackSet(cbMPPwOk);
    menu_Process.mnu_multi.mnu_Multi.pwOpen = 1;
    mnu_EntryBegin(c, "EntryPwEntry");
}

// Undoes PwDialogOpen: it restores WndMulti and the type panel through ConnectionShow and points
// the keys back at Back and Join. It clears pwOpen, which ends Join's wait, and records whether
// the user accepted.
void PwDialogClose(int32_t accepted) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (c) {
        mnu_WindowHide(c, "WndPwDlg");
        mnu_WindowShow(c, "WndMulti");
        mnu_WindowOpen(c, "WndMulti");
    }
    ConnectionShow();
    menu_Process.mnu_main.mnu_HoverCount = 0;
    if (c) mnu_CursorSet(c, "Cursor1");
    mnu_CancelKeyCallbackSet(cbMPBack);
    mnu_AcceptKeyCallbackSet(cbMPJoin);
    menu_Process.mnu_multi.mnu_Multi.pwOpen = 0;
    if (c) mnu_EntryEnd(c, "EntryPwEntry");
    mnu_PopupClear();
    menu_Process.mnu_multi.mnu_Multi.pwAccepted = accepted;
}

// The join loop: 0 joined, else an error code.
int32_t JoinLoop(SessionEntry* e) {
    // The tick difference is taken unsigned, so it stays correct when the counter wraps.
    uint32_t start = runner_Process.app_TickCount.load(std::memory_order_relaxed);
    for (;;) {
        app_PumpMessagesEx();
        // Upper-cases the password on every pass before it is sent, so dialog input is normalised
        // even if typed in lower case.
        text_ToUpper(settings_Process.app_Settings.GAME_PASSWORD);
        int32_t r = net_JoinSessionByIndex(e->index, settings_Process.app_Settings.GAME_PASSWORD);
        // The deadline and the quit check come before the result is read. A reply arriving on a
        // pass after 2000 ticks still counts as a timeout, and the pending join is cancelled.
        if (runner_Process.app_TickCount.load(std::memory_order_relaxed) - start > kJoinTicks || Quitting()) {
            net_CancelJoin();
            return 4;
        }
        // A result of 1 means the join is still pending, so the loop tries again after a short
        // sleep.
        if (r == 1) {
            plat_Sleep(5);
            continue;
        }
        // Maps join results to error codes for mnu_MultiErrorKey: -2 gives 2 (password), -1 gives
        // 3 on a modem search and otherwise 1, -3 gives 6 (full). Any other value that is not 1
        // counts as joined.
        if (r == -2) return 2;
        if (r == -1) return menu_Process.mnu_multi.mnu_Multi.searchKind == MNU_SEARCH_MODEM ? 3 : 1;
        if (r == -3) return 6;
        return 0;
    }
}

// For online types, Join launches the external process. Otherwise it joins the chosen session,
// asking for a password first if needed. On success it queues the loading screen; on failure it
// sets an error for the status bar.
void Join(void) {
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    int32_t type = Provider();
    if (Online(type)) {
        char command[256];
        snprintf(command, sizeof command, "update.exe %lu /LOG /WIZ:%s", (unsigned long)(uintptr_t)app_Process.app_MainHwnd,
                 "KRX.WIZ");
        int32_t r = mnu_RunProcess(command, 1, nullptr, kTempOutput);
        plat_FileDelete(kTempOutput);
        // The return codes are tested as given: 0 or -1 launch the service page, and -1 or 2
        // restore the main window.
        if (r == 0 || r == -1) mnu_OnlineServiceLaunch(-1);
        if ((r == -1 || r == 2) && app_Process.app_MainHwnd) plat_WindowShow(app_Process.app_MainHwnd, PLAT_SW_RESTORE);
        return;
    }
    mnu_MultiEditEnd();
    // While joining is set, mnu_MultiFrame skips the status update, and the modem auto-join in
    // mnu_MultiStatusUpdate does not start a second Join. Every early return below clears the flag
    // again.
    menu_Process.mnu_multi.mnu_Multi.joining = 1;
    SessionEntry* e = Chosen();
    if (!e) {
        menu_Process.mnu_multi.mnu_Multi.joining = 0;
        return;
    }
    // Bit 0 of the session's first word decides whether a password is needed. The dialog opens
    // only when that bit is set and no password is stored; otherwise the stored one is sent
    // straight away.
    if ((e->words[0] & 1) && !settings_Process.app_Settings.GAME_PASSWORD[0]) {
        menu_Process.mnu_multi.mnu_Multi.pwAccepted = 0;
        PwDialogOpen();
        // Runs this screen's frame and draw inside the dialog. mnu_MultiFrame returns 1 when the
        // screen is being left, which also ends the wait.
        while (menu_Process.mnu_multi.mnu_Multi.pwOpen && !Quitting()) {
            if (mnu_MultiFrame()) break;
            mnu_MultiDraw();
            plat_Sleep(5);
        }
        // If the wait ended on quit or leave with the dialog still open, it is closed as cancelled
        // so that the keys and windows are restored.
        if (menu_Process.mnu_multi.mnu_Multi.pwOpen) PwDialogClose(0);
        if (!menu_Process.mnu_multi.mnu_Multi.pwAccepted) {
            menu_Process.mnu_multi.mnu_Multi.joining = 0;
            return;
        }
        // The session is looked up again because frames ran during the dialog and the list may
        // have changed or lost it.
        e = Chosen();
        if (!e) {
            menu_Process.mnu_multi.mnu_Multi.joining = 0;
            return;
        }
    }
    StatusSet(MenuText(53));
    menu_Process.mnu_multi.mnu_Multi.error = 0;
    int32_t error = JoinLoop(e);
    if (!error) {
        world_Process.level.level_GameMode = GameModeFlags{0, 0, 0, 1, 0};
        if (net_CreateLocalPlayer(settings_Process.app_Settings.PLAYER_NAME, 0) == 1) {
            error = 5;
        } else {
            // 2000 / 40 gives 50, the value passed here. A result of -1 becomes error 7 and any
            // other nonzero result becomes error 4.
            int32_t r = net_GetServerId(kJoinTicks / 40);
            if (r == -1) error = 7;
            else if (r != 0) error = 4;
        }
    }
    if (!error) {
        // Goes to the loading screen, then to the client flight state, then back to this screen
        // afterwards.
        runner_Process.app_Runner.nextState = &WndLoading;
        runner_Process.app_Runner.followOn2 = &net_InFlightStates[NET_STATE_CLIENT];
        runner_Process.app_Runner.followOn1 = &WndMulti;
        menu_Process.mnu_main.mnu_LeaveFlag = 1;
        StatusSet(MenuText(27));
        return;
    }
    ErrorSet(error);
    menu_Process.mnu_multi.mnu_Multi.joining = 0;
    // After a failed modem join the whole connection is reset, stopping the search, so the next
    // try goes through cbMPSearch and mnu_MultiConnect again.
    if (menu_Process.mnu_multi.mnu_Multi.searchKind == MNU_SEARCH_MODEM) mnu_MultiReset();
}

// Draw callback for the screen. It copies the status text into the bar only when it has changed,
// then draws the main window, the dialog and the current type's panel.
void MultiPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    if (menu_Process.mnu_multi.mnu_Multi.statusChanged) {
        mnu_TextAreaSetText(c, "TxtMPStatusBar", menu_Process.mnu_multi.mnu_Multi.status);
        menu_Process.mnu_multi.mnu_Multi.statusChanged = 0;
    }
    mnu_Draw(c);
    mnu_ImageAreasDraw(c);
    mnu_WindowTextDraw(c, "WndMulti");
    mnu_WindowTextDraw(c, "WndPwDlg");
    switch (Provider()) {
    case 0: mnu_WindowTextDraw(c, "WndMultiIPX"); break;
    case 1: mnu_WindowTextDraw(c, "WndMultiTCPIP"); break;
    case 2: mnu_WindowTextDraw(c, "WndMultiSerial"); break;
    case 3: mnu_WindowTextDraw(c, "WndMultiModem"); break;
    case -1:
    case -2: mnu_WindowTextDraw(c, "WndMultiZelvoria"); break;
    default: break;
    }
    if (Provider() >= 0 && Provider() <= 3) mnu_WindowTextDraw(c, "WndMultiPlate");
    // A return of 1 from the popup draw makes the dialog window repaint.
    if (mnu_PopupDraw(c) == 1) Repaint("WndPwDlg");
}

}  // namespace

void mnu_MultiEnter(void) {
    // Saved here and handed back to app_TimerTickEnable by mnu_MultiLeave, since entering forces
    // the timer tick on.
    menu_Process.mnu_multi.mnu_Multi.savedKeepRunning = runner_Process.app_KeepRunningFlag.load(std::memory_order_acquire);
    app_TimerTickEnable(1);
    // Read before mnu_SystemStart. When the loaded context is not already this menu's, the random
    // seed and a music variable are set: CosmeticRandom() % 3 gives 0 to 2, so the value is 1 to
    // 3.
    bool loaded = menu_Process.mnu_tables.mnu_Context && menu_Process.mnu_tables.mnu_Context->callbacks == mnu_CallbackTable;
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    mnu_SystemStart();
    if (!loaded) {
        math_RandomSeedFromClock();
        music_SetVariable(1, 1 + (int32_t)(math_CosmeticRandom() % 3));
    }
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    // Any open session is closed and search state, errors and the chosen session are dropped, so
    // each entry starts from an empty list.
    net_CloseSession();
    mnu_MultiReset();
    ButtonsClear();
    if (!c) return;
    // The join buttons stay disabled until mnu_MultiStatusUpdate finds sessions or sees an online
    // type.
    SetState("BtnMPJoin", MNU_STATE_DISABLED);
    SetState("BtnMPJoinBtn", MNU_STATE_DISABLED);
    for (const char* b : {"BtnMPCallSign", "BtnMPSessionPW", "BtnMPTcpIp", "BtnMPModem"})
        mnu_ButtonSetFlags(c, b, MNU_BUTTON_LATCHING);
    const char* const captions[][2] = {
        {"EntryMPCurCallSign", "BtnMPCallSign"}, {"EntryMPSessionPW", "BtnMPSessionPW"},
        {"EntryMPIPAddr", "BtnMPTcpIp"},         {"EntryMPModem", "BtnMPModem"},
        {"TxtMPCurConnection", "BtnMPConnectLeft"}, {"TxtMPCurConnection", "BtnMPConnectRight"},
        {"TxtMPSerial", "BtnMPSerialLeft"},      {"TxtMPSerial", "BtnMPSerialRight"},
        {"TxtMPNWConnect", "BtnMPNWLeft"},       {"TxtMPNWConnect", "BtnMPNWRight"},
    };
    // Links each entry or text area to the button that shows it, including the arrow pairs for the
    // connection type, serial port and service way in.
    for (const auto& p : captions) mnu_ButtonTextAreaSet(c, p[0], p[1]);
    mnu_AcceptKeyCallbackSet(cbMPJoin);
    mnu_CancelKeyCallbackSet(cbMPBack);
    EntriesBind();
    mnu_WindowsCloseAll(c);
    ConnectionShow();
    // Radio plus latching lets only one session button stay down at a time. The names used here
    // were set by ButtonsClear above.
    for (MnuSessionButton& b : menu_Process.mnu_multi.mnu_Multi.buttons) mnu_ButtonSetFlags(c, b.name, MNU_BUTTON_RADIO | MNU_BUTTON_LATCHING);
    ButtonsClear();
    mnu_WindowOpen(c, "WndMulti");
    mnu_WindowShow(c, "WndMulti");
    mnu_CursorSet(c, "Cursor1");
    menu_Process.mnu_main.mnu_HoverCount = 0;
    runner_Process.app_Runner.followOn2 = nullptr;
    // Direction 0 shows the port or service text without changing it.
    SideShow(0);
    mnu_Update(c);
    mnu_MultiStatusUpdate();
    // The service's page stays in front while it is open.
    if (menu_Process.mnu_process.mnu_PageWindow != -1 && plat_TopLevelExists(menu_Process.mnu_process.mnu_PageWindow) && app_Process.app_MainHwnd)
        plat_WindowShow(app_Process.app_MainHwnd, PLAT_SW_MINIMIZE);
    // Coming from the main screen plays the forward transition; any other previous state plays the
    // back transition.
    bool fromMain = runner_Process.app_Runner.prevState == &WndMain;
    mnu_TransitionSet(c, fromMain ? menu_Process.mnu_main.mnu_TransForward : menu_Process.mnu_main.mnu_TransBack, "WndMulti", MultiPage,
                      fromMain ? "TRANSITION_IN" : "TRANSITION_OUT", nullptr);
}

// Per-frame work; it returns 1 once the screen is being left. While the main window is minimised
// it waits here, pumping messages and watching for the service page.
int32_t mnu_MultiFrame(void) {
    while (MainMinimised()) {
        if (menu_Process.mnu_main.mnu_LeaveFlag || Quitting()) return 1;
        WaitPass();
        // A page found now launches the service page handling with 0. A page seen before but no
        // longer found only clears the seen flag.
        bool nk = mnu_ServicePageFind() == 1;
        if (menu_Process.mnu_process.mnu_PageSeen && !nk)
            menu_Process.mnu_process.mnu_PageSeen = 0;
        else if (nk)
            mnu_OnlineServiceLaunch(0);
        // When the tracked page window has closed, the main window is restored and the wait ends.
        if (menu_Process.mnu_process.mnu_PageWindow != -1 && !plat_TopLevelExists(menu_Process.mnu_process.mnu_PageWindow)) {
            if (app_Process.app_MainHwnd) plat_WindowShow(app_Process.app_MainHwnd, PLAT_SW_RESTORE);
            menu_Process.mnu_process.mnu_PageWindow = -1;
            break;
        }
    }
    if (menu_Process.mnu_main.mnu_LeaveFlag) return 1;
    if (!menu_Process.mnu_multi.mnu_Multi.joining) mnu_MultiStatusUpdate();
    // This launch status becomes error 11 (MP_BADSIDEPW). The status is set to 0 so it is reported
    // only once.
    if (net_Process.client.Client_LaunchStatus == -6) {
        menu_Process.mnu_multi.mnu_Multi.error = 11;
        StatusSet(mnu_StringText(mnu_MultiErrorKey(11, Provider(), net_Process.driver.net_LastError)));
        net_Process.client.Client_LaunchStatus = 0;
        menu_Process.mnu_multi.mnu_Multi.errorCountdown = MNU_MP_ERROR_FRAMES;
    }
    if (net_Process.client.Client_LaunchStatus == CLIENT_LAUNCH_LOST) {
        // Back from a game that ended: the status bar says why.
        const char* reason = net_Process.client.Client_LeaveReason;
        // An empty reason falls back to application string 830, and to the MP_NET_TIMEOUT text
        // when that string is missing.
        if (!reason[0]) reason = app_StringGet(830) ? app_StringGet(830) : mnu_StringText("MP_NET_TIMEOUT");
        text_CopyZ(menu_Process.mnu_multi.mnu_Multi.gameOver, reason, sizeof menu_Process.mnu_multi.mnu_Multi.gameOver);
        menu_Process.mnu_multi.mnu_Multi.error = MNU_MP_ERROR_GAME_OVER;
        // A game-over message uses its own, separate display length instead of
        // MNU_MP_ERROR_FRAMES.
        menu_Process.mnu_multi.mnu_Multi.errorCountdown = MNU_MP_GAME_OVER_FRAMES;
        StatusSet(menu_Process.mnu_multi.mnu_Multi.gameOver);
        plat_SimLog("menu", "multiplayer game ended: %s", menu_Process.mnu_multi.mnu_Multi.gameOver);
        net_Process.client.Client_LaunchStatus = 0;
    }
    app_PumpMessagesEx();
    if (menu_Process.mnu_tables.mnu_Context) mnu_Update(menu_Process.mnu_tables.mnu_Context);
    // Reads the flag again because callbacks run inside mnu_Update may have set it on this frame.
    return menu_Process.mnu_main.mnu_LeaveFlag ? 1 : 0;
}

void mnu_MultiDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    mnu_ScreenDraw(MultiPage);
}

void mnu_MultiLeave(void) {
    // Stops the search and ends edits first, then deletes any launch output and restores the timer
    // tick saved on entry.
    mnu_MultiSearchStop();
    mnu_MultiEditEnd();
    plat_FileDelete(kTempOutput);
    app_TimerTickEnable(menu_Process.mnu_multi.mnu_Multi.savedKeepRunning);
    menu_Process.mnu_multi.mnu_Multi.status[0] = 0;
    menu_Process.mnu_multi.mnu_Multi.statusChanged = 0;
    // The cached widget pointers are dropped because the context can be replaced before the next
    // entry; ButtonsApply finds them again.
    for (MnuSessionButton& b : menu_Process.mnu_multi.mnu_Multi.buttons) b.button = nullptr;
    // Stored in upper case so that it matches what JoinLoop sends.
    text_ToUpper(settings_Process.app_Settings.GAME_PASSWORD);
}

namespace {

// --- The options screen ---

void SideTextShow(void) {
    char key[32];
    snprintf(key, sizeof key, "MP_OPT_SIDE%d", (int)settings_Process.app_Settings.RAW_SIDE);
    if (menu_Process.mnu_tables.mnu_Context) mnu_TextAreaSetString(menu_Process.mnu_tables.mnu_Context, "TxtMPSide", key);
}

// Serves as the end callback of all three entries. It ends every one of them, so finishing one
// closes the others.
void SquadEditEnd(int32_t) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    for (const char* e : {"EntrySQName", "EntrySQPW", "EntrySidePW"}) mnu_EntryEnd(c, e);
    // The password panel is visible only while a squadron name is set; clearing the name hides it
    // on the next end.
    if (settings_Process.app_Settings.SQUADRON_NAME[0]) {
        mnu_WindowShow(c, "WndMultiPw");
        mnu_WindowOpen(c, "WndMultiPw");
    } else {
        mnu_WindowHide(c, "WndMultiPw");
    }
    for (const char* b : {"BtnMPSquad", "BtnMPSquadPW", "BtnMPSidePW"}) SetState(b, MNU_STATE_NORMAL);
    Repaint("WndMultiOption");
}

// Draw callback for the options screen; it draws the text of both of its windows on each frame.
void OptionPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_Draw(c);
    mnu_ImageAreasDraw(c);
    mnu_WindowTextDraw(c, "WndMultiOption");
    mnu_WindowTextDraw(c, "WndMultiPw");
}

}  // namespace

void mnu_MultiOptionEnter(void) {
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    mnu_SystemStart();
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, "WndMultiOption");
    mnu_WindowShow(c, "WndMultiOption");
    mnu_CursorSet(c, "Cursor1");
    if (settings_Process.app_Settings.SQUADRON_NAME[0]) {
        mnu_WindowShow(c, "WndMultiPw");
        mnu_WindowOpen(c, "WndMultiPw");
    }
    mnu_ButtonTextAreaSet(c, "EntrySQName", "BtnMPSquad");
    mnu_ButtonTextAreaSet(c, "EntrySQPW", "BtnMPSquadPW");
    mnu_ButtonTextAreaSet(c, "EntrySidePW", "BtnMPSidePW");
    mnu_EntryBind(c, "EntrySQName", settings_Process.app_Settings.SQUADRON_NAME, 21, SquadEditEnd, "ARIAL10");
    mnu_EntryBind(c, "EntrySQPW", settings_Process.app_Settings.SQUADRON_PASSWORD, 11, SquadEditEnd, "ARIAL10");
    mnu_EntryBind(c, "EntrySidePW", settings_Process.app_Settings.SIDE_PASSWORD, 11, SquadEditEnd, "ARIAL10");
    // Both keys go to the same callback, so accept and cancel alike return to the multiplayer
    // screen with the edits kept.
    mnu_AcceptKeyCallbackSet(cbMPOptAcept);
    mnu_CancelKeyCallbackSet(cbMPOptAcept);
    for (const char* b : {"BtnMPSquad", "BtnMPSquadPW", "BtnMPSidePW"}) mnu_ButtonSetFlags(c, b, MNU_BUTTON_LATCHING);
    SideTextShow();
    menu_Process.mnu_main.mnu_HoverCount = 0;
    mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndMultiOption", OptionPage, "TRANSITION_IN", nullptr);
}

void mnu_MultiOptionDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    mnu_ScreenDraw(OptionPage);
}

// Leaving ends any open squadron edit and updates the password panel.
void mnu_MultiOptionLeave(void) { SquadEditEnd(0); }

// Never returns null: with no context, an unknown key or a missing text it returns "". Callers
// pass the result straight to StatusSet and snprintf.
const char* mnu_StringText(const char* key) {
    const MnuString* s = menu_Process.mnu_tables.mnu_Context ? mnu_StringFind(menu_Process.mnu_tables.mnu_Context, key) : nullptr;
    return s && s->text ? s->text : "";
}

// Returns 1 when some character from 0x22 to 0x7E is found outside a '~' pair. A '~' hides the
// character after it, and a trailing '~' ends the scan. For example, "~A" gives 0, "  " gives 0
// and "a~" gives 1.
int32_t mnu_TextVisible(const char* text) {
    if (!text) return 0;
    for (const char* p = text; *p; p++) {
        if (*p == '~') {
            if (!p[1]) break;
            p++;
            continue;
        }
        if (*p >= 0x22 && *p <= 0x7E) return 1;
    }
    return 0;
}

// Maps error codes 1 to 9 and 11 to string keys; any other code gets the unknown-error key. Code 1
// on types 0, 2 or 3 with last error -18 gets the timeout-or-bad-password key instead.
const char* mnu_MultiErrorKey(int32_t code, int32_t type, int32_t lastError) {
    switch (code) {
    case 1:
        return (type == 0 || type == 2 || type == 3) && lastError == -18 ? "MP_NET_MSG_TIMEOUTORBADPW"
                                                                         : "MP_NET_MSG_ERROR";
    case 2: return "MP_NET_MSG_PWERROR";
    case 3: return "MP_NET_MSG_MODEM_ERROR";
    case 4: return "MP_NET_MSG_TIMEOUT";
    case 5: return "MP_NET_MSG_CREATE_PLAYER_ERROR";
    case 6: return "MP_NET_MSG_SESSION_FULL_ERROR";
    case 7: return "MP_NET_MSG_GETSERVER_ERROR";
    case 8: return "LAUNCH_BAD_HOST";
    case 9: return "MP_MODEM_MSG3";
    case 11: return "MP_BADSIDEPW";
    default: return "MP_NET_MSG_UNKERROR";
    }
}

// Opens the connection for the current type. It returns 1 on success; on failure it returns 0
// after setting an error. Types 0, 2 and 3 use driver 0, and all others close any connection and
// use driver 1.
int32_t mnu_MultiConnect(void) {
    int32_t type = Provider();
    bool ok = false;
    switch (type) {
    case 0:
        net_DriverSelect(0);
        ok = net_DriverInit() == 0 && net_ConnectIpx() == 0;
        break;
    case 2: {
        net_DriverSelect(0);
        // The serial link takes its port and speed from settings; the port is the one SideShow
        // keeps between 1 and 4.
        NetSerialSettings s = {(uint32_t)settings_Process.app_Settings.PORT, (uint32_t)settings_Process.app_Settings.BAUD_RATE, 0, 0, 0};
        ok = net_DriverInit() == 0 && net_ConnectSerial(&s) == 0;
        break;
    }
    case 3:
        net_DriverSelect(0);
        // A failed driver start breaks out to the shared ErrorSet(1) below, while phone and dial
        // failures set their own codes and return early.
        if (net_DriverInit() != 0) break;
        if (!settings_Process.app_Settings.PHONE_NUMBER[0]) {
            ErrorSet(9);
            return 0;
        }
        if (net_ConnectModem(settings_Process.app_Settings.PHONE_NUMBER) != 0) {
            ErrorSet(3);
            return 0;
        }
        // A modem connect counts as started at once; mnu_MultiStatusUpdate watches this deadline.
        menu_Process.mnu_multi.mnu_Multi.modemDeadline = runner_Process.app_TickCount.load(std::memory_order_relaxed) + kModemTicks;
        return 1;
    default: {
        net_ConnectionClose();
        net_DriverSelect(1);
        if (net_DriverInit() != 0) break;
        // Both ports get the same configured value and dynamic ports are turned off before the
        // address in settings is connected.
        net_SetPorts(menu_Process.mnu_multi.mnu_MultiPort, menu_Process.mnu_multi.mnu_MultiPort);
        net_SetDynamicPortUsage(0);
        if (net_ConnectTcpip(settings_Process.app_Settings.IP_ADDRESS) != 0) break;
        uint32_t port = menu_Process.mnu_multi.mnu_MultiPort;
        net_GetRecvPort(&port);
        ok = true;
        break;
    }
    }
    if (!ok) ErrorSet(1);
    return ok ? 1 : 0;
}

void mnu_MultiSearchStop(void) {
    // Does nothing when no search runs; otherwise it restores the search label with hot letter
    // 'S'.
    if (menu_Process.mnu_multi.mnu_Multi.searchKind == MNU_SEARCH_NONE) return;
    menu_Process.mnu_multi.mnu_Multi.searchKind = MNU_SEARCH_NONE;
    SearchLabel("MP_SEARCH", 'S');
}

void mnu_MultiReset(void) {
    // Zeroed so that the next non-empty session count is logged again.
    menu_Process.mnu_multi.sessionsLogged = 0;
    mnu_MultiSearchStop();
    menu_Process.mnu_multi.mnu_Multi.searchKind = MNU_SEARCH_NONE;
    menu_Process.mnu_multi.mnu_Multi.error = 0;
    menu_Process.mnu_multi.mnu_Multi.errorCountdown = 0;
    menu_Process.mnu_multi.mnu_Multi.joining = 0;
    // Stops enumeration and empties the session list, then clears the choice so Chosen returns
    // null.
    net_EnumSessionsStop();
    net_SessionListClear();
    Choose(nullptr);
}

void mnu_MultiEditEnd(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (c)
        for (const char* e : kEntries) mnu_EntryEnd(c, e);
    Repaint("WndMulti");
    // A call sign with nothing visible in it, such as "" or "~x", is replaced by NEWBIE.
    if (!mnu_TextVisible(settings_Process.app_Settings.PLAYER_NAME))
        text_CopyZ(settings_Process.app_Settings.PLAYER_NAME, "NEWBIE", sizeof settings_Process.app_Settings.PLAYER_NAME);
    // Releases the latching edit buttons that were held down while their entries were open.
    for (const char* b : {"BtnMPCallSign", "BtnMPTcpIp", "BtnMPModem", "BtnMPSessionPW"}) SetState(b, MNU_STATE_NORMAL);
}

// Called every frame unless a join is running. It sets the join and search buttons when no
// sessions exist, shows idle or error text, and while searching animates the dots and
// re-enumerates sessions.
void mnu_MultiStatusUpdate(void) {
    int32_t type = Provider();
    bool online = Online(type);
    if (net_Process.driver.net_Counters.sessionCount == 0) {
        for (const char* b : {"BtnMPJoin", "BtnMPJoinBtn"}) {
            int32_t s = GetState(b);
            // With no sessions, online types still allow join, since Join launches the service,
            // but never search. Other types disable join unless it is being pressed, and enable
            // search again.
            if (online) {
                if (s == MNU_STATE_DISABLED) SetState(b, MNU_STATE_NORMAL);
            } else if (s != MNU_STATE_DISABLED && s != MNU_STATE_PRESSED) {
                SetState(b, MNU_STATE_DISABLED);
            }
        }
        if (online)
            SetState("BtnMPSearch", MNU_STATE_DISABLED);
        else if (GetState("BtnMPSearch") == MNU_STATE_DISABLED)
            SetState("BtnMPSearch", MNU_STATE_NORMAL);
    }
    if (menu_Process.mnu_multi.mnu_Multi.searchKind == MNU_SEARCH_NONE || menu_Process.mnu_multi.mnu_Multi.error) {
        // Shows the idle text with no search and no error, and resets the dot count.
        if (!menu_Process.mnu_multi.mnu_Multi.error) {
            StatusSet(mnu_StringText("MP_NET_MSG_IDLE"));
            menu_Process.mnu_multi.mnu_Multi.dots = 0;
            return;
        }
        StatusSet(menu_Process.mnu_multi.mnu_Multi.error == MNU_MP_ERROR_GAME_OVER
                      ? menu_Process.mnu_multi.mnu_Multi.gameOver
                      : mnu_StringText(mnu_MultiErrorKey(menu_Process.mnu_multi.mnu_Multi.error, type, net_Process.driver.net_LastError)));
        // The countdown drops on each call; once it falls below 0 the error is cleared, and the
        // following call shows idle text again.
        if (--menu_Process.mnu_multi.mnu_Multi.errorCountdown < 0) {
            menu_Process.mnu_multi.mnu_Multi.error = 0;
            menu_Process.mnu_multi.mnu_Multi.errorCountdown = 0;
            menu_Process.mnu_multi.mnu_Multi.dots = 0;
        }
        // A search never continues while an error is shown.
        mnu_MultiSearchStop();
        return;
    }
    bool modem = menu_Process.mnu_multi.mnu_Multi.searchKind == MNU_SEARCH_MODEM;
    // The old value is tested, so dots advance once every 22 calls, and only once the last status
    // has been drawn. The count cycles 0 to 7, so at most 7 dots follow the base text.
    if (menu_Process.mnu_multi.mnu_Multi.dotFrames++ > 20 && !menu_Process.mnu_multi.mnu_Multi.statusChanged) {
        menu_Process.mnu_multi.mnu_Multi.dotFrames = 0;
        menu_Process.mnu_multi.mnu_Multi.dots = (menu_Process.mnu_multi.mnu_Multi.dots + 1) % 8;
        char text[MNU_MP_STATUS_SIZE];
        const char* base = mnu_StringText(modem ? "MP_MODEM_MSG1" : "MP_NET_MSG_SEARCHING");
        snprintf(text, sizeof text, "%s", base);
        for (int32_t i = 0; i < menu_Process.mnu_multi.mnu_Multi.dots; i++) text_CatZ(text, ".", sizeof text);
        StatusSet(text);
    }
    // Enumeration runs on one call in 81: the old values 0 to 79 return early.
    if (menu_Process.mnu_multi.mnu_Multi.enumFrames++ < 80) return;
    menu_Process.mnu_multi.mnu_Multi.enumFrames = 0;
    net_SessionListFlush();
    int32_t r = net_EnumSessionsStart();
    if (modem) {
        // The difference is taken signed, so the deadline still works when the tick count wraps.
        if ((int32_t)(runner_Process.app_TickCount.load(std::memory_order_relaxed) - menu_Process.mnu_multi.mnu_Multi.modemDeadline) > 0)
            ErrorSet(4);
        else if (r == -1)
            ErrorSet(3);
        if (menu_Process.mnu_multi.mnu_Multi.error) {
            mnu_MultiSearchStop();
            return;
        }
        // On a modem search the first session found is chosen and joined at once, before any
        // button is filled.
        if (!Chosen() && net_Process.driver.net_Counters.sessionCount > 0) {
            Choose(net_SessionFindByIndex(0));
            if (!menu_Process.mnu_multi.mnu_Multi.joining) Join();
            return;
        }
    } else if (r == -1) {
        // A failed enumeration on other types sets error 1 but still refills the buttons on this
        // pass.
        ErrorSet(1);
    }
    ButtonsFill();
    if (net_Process.driver.net_Counters.sessionCount > 0)
        for (const char* b : {"BtnMPJoin", "BtnMPJoinBtn"})
            if (GetState(b) == MNU_STATE_DISABLED) SetState(b, MNU_STATE_NORMAL);
}

// --- Callbacks ---

void cbMPBack(int32_t) {
    // The guard keeps a second press during the transition from replacing the next state already
    // chosen.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    // Another program's page window is not ours to close: it is forgotten.
    menu_Process.mnu_process.mnu_PageWindow = -1;
    mnu_MultiReset();
    runner_Process.app_Runner.nextState = &WndMain;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbMPOpt(int32_t) {
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    // Another program's page window is not ours to close: it is forgotten.
    menu_Process.mnu_process.mnu_PageWindow = -1;
    mnu_MultiReset();
    runner_Process.app_Runner.nextState = &WndMultiOption;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbMPHost(int32_t) {
    runner_Process.app_Runner.nextState = &WndHost;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
    mnu_MultiReset();
}

// The error is cleared first so that a press after a failure starts a search. A failed connect
// then stops the search and leaves its own error.
void cbMPSearch(int32_t) {
    menu_Process.mnu_multi.mnu_Multi.error = 0;
    SearchToggle();
    if (menu_Process.mnu_multi.mnu_Multi.searchKind != MNU_SEARCH_NONE && !mnu_MultiConnect()) mnu_MultiSearchStop();
    mnu_MultiEditEnd();
    Repaint("WndMulti");
}

void cbMPJoin(int32_t) { Join(); }
void cbMPName(int32_t) { EditStart("EntryMPCurCallSign"); }
void cbMPIP(int32_t) { EditStart("EntryMPIPAddr"); }
void cbMPModem(int32_t) { EditStart("EntryMPModem"); }
void cbMPSessionPW(int32_t) { EditStart("EntryMPSessionPW"); }

void cbMPConLeft(int32_t direction) {
    StepPrepare();
    // The step always runs StepPrepare, but without the connection text area the type stays
    // unchanged.
    if (!menu_Process.mnu_tables.mnu_Context || !mnu_TextAreaFind(menu_Process.mnu_tables.mnu_Context, "TxtMPCurConnection")) return;
    // The type wraps: 3 plus 1 gives 4, which becomes -1; -1 minus 1 gives -2, which becomes 3. So
    // stepping cycles through -1, 0, 1, 2 and 3.
    int32_t type = settings_Process.app_Settings.CURRENT_PROVIDER + direction;
    if (type > 3) type = -1;
    if (type < -1) type = 3;
    settings_Process.app_Settings.CURRENT_PROVIDER = type;
    ConnectionShow();
    // The new type's own row (the serial port, the service's way in) shows
    // its setting at once, as on entry.
    SideShow(0);
}

void cbMPLeft(int32_t direction) {
    StepPrepare();
    SideShow(direction);
}

void cbMPSel(int32_t index) {
    // An index with no session leaves the choice unchanged.
    if (SessionEntry* e = net_SessionFindByIndex(index)) Choose(e);
}

void cbMPPwOk(int32_t) { PwDialogClose(1); }
void cbMPPwCancel(int32_t) { PwDialogClose(0); }

void cbMPOptAcept(int32_t) {
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    runner_Process.app_Runner.nextState = &WndMulti;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbMPOptSQName(int32_t) {
    // Every squadron edit is ended before one entry opens, so only one is edited at a time.
    SquadEditEnd(0);
    if (menu_Process.mnu_tables.mnu_Context) mnu_EntryBegin(menu_Process.mnu_tables.mnu_Context, "EntrySQName");
}
void cbMPOptSQPW(int32_t) {
    SquadEditEnd(0);
    if (menu_Process.mnu_tables.mnu_Context) mnu_EntryBegin(menu_Process.mnu_tables.mnu_Context, "EntrySQPW");
}
void cbMPOptSidePW(int32_t) {
    SquadEditEnd(0);
    if (menu_Process.mnu_tables.mnu_Context) mnu_EntryBegin(menu_Process.mnu_tables.mnu_Context, "EntrySidePW");
}

void cbMPOptSideTog(int32_t direction) {
    int32_t side = settings_Process.app_Settings.RAW_SIDE + direction;
    // The side wraps within 0 to 2: 2 plus 1 gives 0, and 0 minus 1 gives 2.
    if (side < 0) side = 2;
    if (side > 2) side = 0;
    settings_Process.app_Settings.RAW_SIDE = side;
    SideTextShow();
}
