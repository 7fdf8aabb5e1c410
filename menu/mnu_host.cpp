// The host screen: eleven rows of settings of the game type, the game name,
// passwords and country, the dedicated-server and game-type toggles, and
// the hosting of the session.
#include <cstdio>
#include <cstring>

#include "base/text.h"
#include "menu/front.h"
#include "net/host.h"
#include "menu/menu.h"
#include "menu/mnu.h"
#include "menu/multi.h"
#include "menu/menu_state.h"
#include "net/bridge.h"
#include "net/driver.h"
#include "net/player.h"
#include "net/server_calls.h"
#include "platform/timer.h"
#include "base/life.h"
#include "base/runner.h"
#include "base/settings.h"
#include "base/app.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// Value-initialises the host screen's state, which clears the status text and every row's text;
// the reset hook on the next line registers it.
void HostMenusForget(void) { menu_Menus.mnu_host = {}; }

}  // namespace

// Hooks HostMenusForget into the LIFE_MENUS reset under the name "mnu_host".
LIFE_RESET(LIFE_MENUS, HostMenusForget, "mnu_host")

namespace {

// Ticks the host loop waits for the session (8 seconds).
constexpr uint32_t kHostTicks = 320;

// Chooses how RowShowText turns a row's stored number into text; SHOW_NONE marks a row with no
// setting, which neither shows nor steps.
enum RowShow { SHOW_NONE, SHOW_NUMBER, SHOW_YESNO, SHOW_ENABLED, SHOW_TOD, SHOW_REGION, SHOW_CHANGE, SHOW_SIDE };

// One row's stepping rule: lo and hi are the inclusive range that mnu_HostRowStep keeps, wrap
// chooses wrapping round over stopping at the end, and show chooses the display.
struct RowRule {
    int32_t lo, hi;
    bool wrap;
    RowShow show;
};

// Rows 1..11 by game type: deathmatch, capture the flag.
const RowRule kRules[2][MNU_HOST_ROWS] = {
    {{2, 16, false, SHOW_NUMBER},
     {0, 1, true, SHOW_YESNO},
     {0, 1, true, SHOW_YESNO},
     {0, 4, true, SHOW_TOD},
     {3, 8, true, SHOW_REGION},
     {0, 2, true, SHOW_CHANGE},
     {1, 99, false, SHOW_NUMBER},
     {1, 99, false, SHOW_NUMBER},
     {0, 6, false, SHOW_NUMBER},
     {0, 4, false, SHOW_NUMBER},
     {0, 0, false, SHOW_NONE}},
    {{2, 16, false, SHOW_NUMBER},
     {0, 1, true, SHOW_YESNO},
     {0, 1, true, SHOW_ENABLED},
     {0, 4, true, SHOW_TOD},
     {3, 8, true, SHOW_REGION},
     {0, 2, true, SHOW_CHANGE},
     {1, 99, false, SHOW_NUMBER},
     {0, 1, true, SHOW_YESNO},
     {0, 2, true, SHOW_SIDE},
     {0, 0, false, SHOW_NONE},
     {0, 0, false, SHOW_NONE}},
};

// The text area of each row by index, shared by both game types; the buttons bound to area r are
// named with r + 1, so index 3 ("TxtHostTOD") goes with BtnHOLeft4 and BtnHORight4.
const char* const kRowAreas[MNU_HOST_ROWS] = {"TxtHostPlayer", "TxtHostBlackouts", "TxtHostShare1",   "TxtHostTOD",
                                              "TxtHostTerrain", "TxtHostTerrainSeq", "TxtHostRounds", "TxtHostShare2",
                                              "TxtHostSW",      "TxtHostAM",         "TxtHostShare3"};

// Any HOST_GAME_TYPE other than 1 counts as deathmatch, so kRules and mnu_HostRowSetting are
// always indexed 0 or 1.
int32_t GameType(void) { return settings_Process.app_Settings.HOST_GAME_TYPE == 1 ? 1 : 0; }
bool Ctf(void) { return settings_Process.app_Settings.HOST_GAME_TYPE == 1; }

// Like every screen call here, this does nothing without a menu context, while the settings behind
// the screen still change.
void Repaint(void) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_WindowRefresh(menu_Process.mnu_tables.mnu_Context, "WndHost", nullptr, 0);
}

// The looked-up text is copied into mnu_HostStatus, so it outlives the call; the launch route
// prints this buffer when hosting fails.
void StatusShow(const char* key) {
    text_CopyZ(menu_Menus.mnu_host.mnu_HostStatus, mnu_StringText(key), sizeof menu_Menus.mnu_host.mnu_HostStatus);
    if (menu_Process.mnu_tables.mnu_Context) mnu_TextAreaSetText(menu_Process.mnu_tables.mnu_Context, "TxtHostStatus", menu_Menus.mnu_host.mnu_HostStatus);
}

// Refills one row's stored text from its setting under the current game type; a row with no
// setting shows empty. Time of day and region show v + 1 through a string key, so a time of day of
// 2 shows "HO_TOD_3" and region 3 shows "HO_REGION_4".
void RowShowText(int32_t row) {
    const RowRule& r = kRules[GameType()][row];
    int32_t* setting = mnu_HostRowSetting(GameType(), row);
    char* out = menu_Menus.mnu_host.rowText[row];
    out[0] = 0;
    if (setting) {
        int32_t v = *setting;
        char key[32];
        switch (r.show) {
        case SHOW_NUMBER: snprintf(out, sizeof menu_Menus.mnu_host.rowText[row], "%lu", (unsigned long)(uint32_t)v); break;
        case SHOW_YESNO: text_CopyZ(out, mnu_StringText(v ? "YES" : "NO"), sizeof menu_Menus.mnu_host.rowText[row]); break;
        case SHOW_ENABLED: text_CopyZ(out, mnu_StringText(v ? "ENABLED" : "DISABLED"), sizeof menu_Menus.mnu_host.rowText[row]); break;
        case SHOW_TOD:
        case SHOW_REGION:
            snprintf(key, sizeof key, r.show == SHOW_TOD ? "HO_TOD_%lu" : "HO_REGION_%lu", (unsigned long)(uint32_t)(v + 1));
            text_CopyZ(out, mnu_StringText(key), sizeof menu_Menus.mnu_host.rowText[row]);
            break;
        case SHOW_CHANGE: {
            // The three keys follow the change row's range of 0 to 2 in kRules; any other value
            // shows empty text.
            static const char* const k[] = {"HO_INCREMENTAL", "HO_RANDOM", "HO_TIME_CHANGE"};
            text_CopyZ(out, v >= 0 && v <= 2 ? mnu_StringText(k[v]) : "", sizeof menu_Menus.mnu_host.rowText[row]);
            break;
        }
        case SHOW_SIDE: {
            static const char* const k[] = {"HO_SIDE_FIRST", "HO_SIDE_PLAYER", "HO_SIDE_PLANE"};
            text_CopyZ(out, v >= 0 && v <= 2 ? mnu_StringText(k[v]) : "", sizeof menu_Menus.mnu_host.rowText[row]);
            break;
        }
        case SHOW_NONE: break;
        }
    }
    if (menu_Process.mnu_tables.mnu_Context) mnu_TextAreaSetText(menu_Process.mnu_tables.mnu_Context, kRowAreas[row], row == MNU_HOST_ROWS - 1 ? nullptr : out);
}

// Takes the one-based row number used in the button and panel names, not a row index.
// RowButtons(10) reaches BtnHOLeft10, which mnu_HostEnter binds to row index 9.
void RowButtons(int32_t row, bool enabled) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    char left[32], right[32], panel[32];
    snprintf(left, sizeof left, "BtnHOLeft%d", (int)row);
    snprintf(right, sizeof right, "BtnHORight%d", (int)row);
    snprintf(panel, sizeof panel, "WndHostPanel%d", (int)row);
    mnu_ButtonSetState(c, left, enabled ? MNU_STATE_NORMAL : MNU_STATE_DISABLED);
    mnu_ButtonSetState(c, right, enabled ? MNU_STATE_NORMAL : MNU_STATE_DISABLED);
    mnu_ImageAreaSetFrames(c, panel, enabled ? 0 : 3, enabled ? 0 : 3);
}

// Under capture the flag the tenth row has no setting, so its arrows are disabled; under
// deathmatch they work.
void RowsPoint(void) { RowButtons(10, !Ctf()); }

// Redraws both toggles and every row. Under capture the flag the ninth row, side selection, is
// locked while either side password is set; under deathmatch it is never locked.
void RowsShowAll(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    RowsPoint();
    if (c) {
        mnu_TextAreaSetString(c, "TxtHostServer", settings_Process.app_Settings.HOST_SERVER_TYPE ? "HO_DEDICATED_YES" : "HO_DEDICATED_NO");
        mnu_TextAreaSetString(c, "TxtHostGame", Ctf() ? "HO_GAME_TYPE_2" : "HO_GAME_TYPE_1");
    }
    for (int32_t r = 0; r < MNU_HOST_ROWS; r++) RowShowText(r);
    bool locked = Ctf() && (settings_Process.app_Settings.RAW_SIDE1_PASSWORD[0] || settings_Process.app_Settings.RAW_SIDE2_PASSWORD[0]);
    RowButtons(9, !locked);
}

// Hides the other game type's window before showing the chosen one, then redraws all rows, because
// each row's setting and rule change with the game type.
void GameTypeShow(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (c) {
        const char* show = Ctf() ? "WndHostCTF" : "WndHostDM";
        mnu_WindowHide(c, Ctf() ? "WndHostDM" : "WndHostCTF");
        mnu_WindowOpen(c, show);
        mnu_WindowShow(c, show);
        mnu_TextAreaSetString(c, "TxtHostSubtitle", Ctf() ? "HO_CTF_TITLE" : "HO_DM_TITLE");
    }
    menu_Process.mnu_main.mnu_HoverCount = 0;
    RowsShowAll();
    Repaint();
}

// The five text entries, in the same order as the buttons paired with them in mnu_HostEnter;
// mnu_HostEditEnd ends all of them.
const char* const kEntries[] = {"EntryHostGameName", "EntryHostGamePW", "EntryHostGamePWA", "EntryHostGamePWB",
                                "EntryHostCountry"};

// Ending every entry first leaves at most one entry being edited.
void EditStart(const char* entry) {
    mnu_HostEditEnd();
    if (menu_Process.mnu_tables.mnu_Context) mnu_EntryBegin(menu_Process.mnu_tables.mnu_Context, entry);
}

// The page painter used by the forward transition and by mnu_HostDraw; besides the host window it
// draws only the current game type's window.
void HostPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_Draw(c);
    mnu_ImageAreasDraw(c);
    mnu_WindowTextDraw(c, "WndHost");
    mnu_WindowTextDraw(c, Ctf() ? "WndHostCTF" : "WndHostDM");
}

}  // namespace

// Enter is bound to hosting and Escape to going back. The settings are clamped and the status is
// cleared before the check on the context, so a run with no context still gets clamped settings.
void mnu_HostEnter(void) {
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    mnu_SystemStart();
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (c) {
        mnu_WindowsCloseAll(c);
        mnu_WindowOpen(c, "WndHost");
        mnu_WindowShow(c, "WndHost");
    }
    mnu_AcceptKeyCallbackSet(cbHostHost);
    mnu_CancelKeyCallbackSet(cbHostBack);
    menu_Process.mnu_main.mnu_HoverCount = 0;
    AppSettings& s = settings_Process.app_Settings;
    // Player limits are held to the player row's range of 2 to 16: 0 becomes 2 and 20 becomes 16.
    for (int32_t* v : {&s.DEATHMATCH_MAX_PLAYERS, &s.RAW_MAX_PLAYERS}) *v = *v < 2 ? 2 : *v > 16 ? 16 : *v;
    // Counts below 1 are raised to 1, the lower bound those rows have in kRules.
    for (int32_t* v : {&s.DEATHMATCH_KILLS_PER_ROUND, &s.DEATHMATCH_ROUNDS_PER_CHANGE, &s.RAW_GAMES_PER_CHANGE})
        if (*v < 1) *v = 1;
    RowsShowAll();
    mnu_HostEditEnd();
    menu_Menus.mnu_host.mnu_HostStatus[0] = 0;
    if (!c) return;
    const char* show = Ctf() ? "WndHostCTF" : "WndHostDM";
    mnu_WindowOpen(c, show);
    mnu_WindowShow(c, show);
    mnu_TextAreaSetString(c, "TxtHostSubtitle", Ctf() ? "HO_CTF_TITLE" : "HO_DM_TITLE");
    mnu_ButtonSetFlags(c, "BtnHOName", MNU_BUTTON_LATCHING);
    mnu_CursorSet(c, "Cursor1");
    // Each entry's end callback ends all editing, so finishing any entry puts back a blank game
    // name and redraws the rows.
    auto end = [](int32_t) { mnu_HostEditEnd(); };
    mnu_EntryBind(c, "EntryHostGameName", s.HOST_GAME_NAME, 23, end, "ARIAL10");
    mnu_EntryBind(c, "EntryHostGamePW", s.HOST_GAME_PASSWORD, 11, end, "ARIAL10");
    mnu_EntryBind(c, "EntryHostGamePWA", s.RAW_SIDE1_PASSWORD, 11, end, "ARIAL10");
    mnu_EntryBind(c, "EntryHostGamePWB", s.RAW_SIDE2_PASSWORD, 11, end, "ARIAL10");
    mnu_EntryBind(c, "EntryHostCountry", s.HOST_COUNTRY_NAME, 4, end, "ARIAL10");
    mnu_TextAreaSetText(c, "TxtHostStatus", menu_Menus.mnu_host.mnu_HostStatus);
    const char* const buttons[] = {"BtnHOName", "BtnHOPassword", "BtnHOPasswordA", "BtnHOPasswordB", "BtnHOCountry"};
    for (int i = 0; i < 5; i++) mnu_ButtonTextAreaSet(c, kEntries[i], buttons[i]);
    mnu_ButtonTextAreaSet(c, "TxtHostServer", "BtnHOServerL");
    mnu_ButtonTextAreaSet(c, "TxtHostServer", "BtnHOServerR");
    mnu_ButtonTextAreaSet(c, "TxtHostGame", "BtnHOGameL");
    mnu_ButtonTextAreaSet(c, "TxtHostGame", "BtnHOGameR");
    // Buttons are numbered from 1, so row index r pairs with BtnHOLeft(r + 1) and BtnHORight(r +
    // 1), the names RowButtons builds.
    for (int32_t r = 0; r < MNU_HOST_ROWS; r++) {
        char left[32], right[32];
        snprintf(left, sizeof left, "BtnHOLeft%d", (int)(r + 1));
        snprintf(right, sizeof right, "BtnHORight%d", (int)(r + 1));
        mnu_ButtonTextAreaSet(c, kRowAreas[r], left);
        mnu_ButtonTextAreaSet(c, kRowAreas[r], right);
    }
    GameTypeShow();
    mnu_Update(c);
    mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndHost", HostPage, "TRANSITION_IN", nullptr);
}

void mnu_HostDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    mnu_ScreenDraw(HostPage);
}

// Upper-cases the game password on leaving; mnu_HostStart does the same before each attempt to
// host.
void mnu_HostLeave(void) {
    text_ToUpper(settings_Process.app_Settings.HOST_GAME_PASSWORD);
    mnu_HostEditEnd();
}

// Maps a game type (1 is capture the flag, anything else deathmatch) and a row index to its
// setting. It returns nullptr for an index outside 0 to 10 and for a row with no setting: the last
// two rows under capture the flag and the last row under deathmatch.
int32_t* mnu_HostRowSetting(int32_t gameType, int32_t row) {
    AppSettings& s = settings_Process.app_Settings;
    if (row < 0 || row >= MNU_HOST_ROWS) return nullptr;
    if (gameType == 1) {
        int32_t* rows[MNU_HOST_ROWS] = {&s.RAW_MAX_PLAYERS,      &s.RAW_BLACKOUTS,           &s.RAW_GPS_ENABLED,
                                        &s.RAW_TIMEOFDAY,        &s.RAW_REGION,              &s.RAW_CHANGE_TYPE,
                                        &s.RAW_GAMES_PER_CHANGE, &s.RAW_BOMBERS_GET_MISSILES, &s.RAW_SIDE_SELECTION,
                                        nullptr,                 nullptr};
        return rows[row];
    }
    int32_t* rows[MNU_HOST_ROWS] = {&s.DEATHMATCH_MAX_PLAYERS,       &s.DEATHMATCH_BLACKOUTS,
                                    &s.DEATHMATCH_SPIN_DEATHS,       &s.DEATHMATCH_TIMEOFDAY,
                                    &s.DEATHMATCH_REGION,            &s.DEATHMATCH_CHANGE_TYPE,
                                    &s.DEATHMATCH_ROUNDS_PER_CHANGE, &s.DEATHMATCH_KILLS_PER_ROUND,
                                    &s.deathmatchStores1,             &s.deathmatchStores2,
                                    nullptr};
    return rows[row];
}

// Returns value plus direction, held to the row's rule without touching any setting. For the
// time-of-day row (0 to 4, wrapping), 4 + 1 gives 0 and 0 - 1 gives 4. For players (2 to 16, not
// wrapping), 16 + 1 stays 16.
int32_t mnu_HostRowStep(int32_t gameType, int32_t row, int32_t value, int32_t direction) {
    if (row < 0 || row >= MNU_HOST_ROWS) return value;
    const RowRule& r = kRules[gameType == 1 ? 1 : 0][row];
    if (r.show == SHOW_NONE) return value;
    int32_t v = value + direction;
    if (v < r.lo) v = r.wrap ? r.hi : r.lo;
    if (v > r.hi) v = r.wrap ? r.lo : r.hi;
    return v;
}

// A blank game name is replaced by the default call-sign string, so mnu_HostStart's name check
// passes. The launch route calls this before hosting.
void mnu_HostEditEnd(void) {
    if (menu_Process.mnu_tables.mnu_Context)
        for (const char* e : kEntries) mnu_EntryEnd(menu_Process.mnu_tables.mnu_Context, e);
    if (!mnu_TextVisible(settings_Process.app_Settings.HOST_GAME_NAME))
        text_CopyZ(settings_Process.app_Settings.HOST_GAME_NAME, mnu_StringText("MP_DEFAULT_CALLSIGN"), sizeof settings_Process.app_Settings.HOST_GAME_NAME);
    if (menu_Process.mnu_tables.mnu_Context) mnu_ButtonSetState(menu_Process.mnu_tables.mnu_Context, "BtnHOName", MNU_STATE_NORMAL);
    RowsShowAll();
    Repaint();
}

// Returns 1 with the leave flag set and the loading state next; otherwise it returns 0 with a
// status key shown. The mission comes from the region: deathmatch region 3 gives "QJDM04.ORF" and
// "QJDM04.REF".
int32_t mnu_HostStart(void) {
    AppSettings& s = settings_Process.app_Settings;
    menu_Menus.mnu_host.mnu_HostStatus[0] = 0;
    if (!mnu_TextVisible(s.HOST_GAME_NAME)) {
        StatusShow("HO_BAD_NAME");
        return 0;
    }
    bool ctf = Ctf();
    int32_t region = ctf ? s.RAW_REGION : s.DEATHMATCH_REGION;
    int32_t tod = ctf ? s.RAW_TIMEOFDAY : s.DEATHMATCH_TIMEOFDAY;
    world_Process.level.level_MapIndex = region;
    // Only the low 16 bits are kept, sign-extended; the row's values 0 to 4 pass unchanged.
    world_Process.level.level_TimeOfDay = (int32_t)(int16_t)(tod & 0xFFFF);
    snprintf(world_Process.level.level_UserMission, sizeof world_Process.level.level_UserMission, ctf ? "QJCTF%02d.ORF" : "QJDM%02d.ORF", (int)(region + 1));
    snprintf(world_Process.level.level_MissionNames.reference, sizeof world_Process.level.level_MissionNames.reference, ctf ? "QJCTF%02d.REF" : "QJDM%02d.REF",
             (int)(region + 1));
    mnu_MultiConnect();
    bool dedicated = s.HOST_SERVER_TYPE != 0;
    // A game type that is neither 0 nor 1 gets a limit of 2 players.
    uint32_t limit = s.HOST_GAME_TYPE == 0 ? (uint32_t)s.DEATHMATCH_MAX_PLAYERS
                     : s.HOST_GAME_TYPE == 1 ? (uint32_t)s.RAW_MAX_PLAYERS
                                             : 2u;
    const AppStateRecord* inFlight;
    if (dedicated) {
        world_Process.level.level_GameMode = GameModeFlags{1, 0, 0, 0, 0};
        inFlight = &net_InFlightStates[NET_STATE_DEDICATED];
        limit += 1;
    } else {
        world_Process.level.level_GameMode = GameModeFlags{1, 1, 0, 1, 0};
        inFlight = &net_InFlightStates[NET_STATE_BRIDGE];
    }
    // The in-flight state is chosen here, before the loop, from the dedicated toggle.
    runner_Process.app_Runner.followOn2 = inFlight;
    uint32_t start = runner_Process.app_TickCount.load(std::memory_order_relaxed);
    // Repeats the hosting call until the session is hosted, fails, the tick budget runs out or the
    // program quits. A result of 1 means still pending, so the loop pumps messages and sleeps for
    // 5 ms.
    while (runner_Process.app_TickCount.load(std::memory_order_relaxed) - start < kHostTicks && !app_Process.app_QuitFlag && !runner_Process.app_Runner.done) {
        const char* password = nullptr;
        // Providers 3 and 4 host with no password; every other provider uses the upper-cased game
        // password.
        if (s.CURRENT_PROVIDER != 3 && s.CURRENT_PROVIDER != 4) {
            text_ToUpper(s.HOST_GAME_PASSWORD);
            password = s.HOST_GAME_PASSWORD;
        }
        int32_t r = net_HostSession(s.HOST_GAME_NAME, 0, limit, password, (uint32_t)s.HOST_GAME_TYPE, 0, 0, 0);
        if (r == 1) {
            app_PumpMessagesEx();
            plat_Sleep(5);
            continue;
        }
        // Any failure is a failure: only 0 hosted the session.
        if (r < 0) {
            StatusShow("HO_HOST_ERROR");
            return 0;
        }
        // The server's session callbacks are registered before the local player is created.
        Server_RegisterSessionCallbacks();
        if (net_CreateLocalPlayer(s.PLAYER_NAME, 1) == 1) {
            StatusShow("HO_PLAYER_ERROR");
            return 0;
        }
        // This state hand-off, together with the leave flag, is what the launch route's
        // HostThroughTheScreens checks for success.
        runner_Process.app_Runner.nextState = &WndLoading;
        runner_Process.app_Runner.followOn1 = &WndHost;
        // A host that also plays takes the first side's password as its own.
        if (!dedicated) text_CopyZ(s.SIDE_PASSWORD, s.RAW_SIDE1_PASSWORD, sizeof s.SIDE_PASSWORD);
        menu_Process.mnu_main.mnu_LeaveFlag = 1;
        return 1;
    }
    StatusShow("HO_TIMEOUT");
    return 0;
}

// The argument carries both the row and the direction: 258 steps row index 3 up, and 3 steps it
// down. Only that one row is redrawn.
void cbHostStep(int32_t argument) {
    int32_t direction = argument >= 255 ? 1 : -1;
    int32_t row = argument >= 255 ? argument - 255 : argument;
    int32_t* setting = mnu_HostRowSetting(GameType(), row);
    if (!setting) return;
    *setting = mnu_HostRowStep(GameType(), row, *setting, direction);
    RowShowText(row);
}

// The toggle flips only when its text area exists, but the game type is redrawn either way.
void cbHostServer(int32_t) {
    if (menu_Process.mnu_tables.mnu_Context && mnu_TextAreaFind(menu_Process.mnu_tables.mnu_Context, "TxtHostServer"))
        settings_Process.app_Settings.HOST_SERVER_TYPE = settings_Process.app_Settings.HOST_SERVER_TYPE ? 0 : 1;
    GameTypeShow();
}

// Any nonzero game type toggles to 0, and 0 toggles to 1.
void cbHostGame(int32_t) {
    if (menu_Process.mnu_tables.mnu_Context && mnu_TextAreaFind(menu_Process.mnu_tables.mnu_Context, "TxtHostGame"))
        settings_Process.app_Settings.HOST_GAME_TYPE = settings_Process.app_Settings.HOST_GAME_TYPE ? 0 : 1;
    GameTypeShow();
}

void cbHostName(int32_t) { EditStart("EntryHostGameName"); }
void cbHostPw(int32_t) { EditStart("EntryHostGamePW"); }
void cbHostPwA(int32_t) { EditStart("EntryHostGamePWA"); }
void cbHostPwB(int32_t) { EditStart("EntryHostGamePWB"); }
void cbHostCountry(int32_t) { EditStart("EntryHostCountry"); }
// The result is not read; success shows as the leave flag and failure as the status text.
void cbHostHost(int32_t) { mnu_HostStart(); }

// Once the flag is set, for example by a successful host, Escape cannot replace the next state
// that was already chosen.
void cbHostBack(int32_t) {
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    mnu_HostEditEnd();
    runner_Process.app_Runner.nextState = &WndMulti;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbHostMain(int32_t) {
    mnu_HostEditEnd();
    runner_Process.app_Runner.nextState = &WndMain;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}
