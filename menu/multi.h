// The multiplayer screens: the connection and session screen, its options
// screen and password dialog, the host screen and the launch screen of the
// online service. Main thread only.
#pragma once
#include <cstddef>
#include <cstdint>

#include "menu/menu.h"
#include "menu/mnu.h"
#include "base/runner.h"


// --- The multiplayer screen (mnu_multi.cpp) ---

constexpr int32_t MNU_MP_SESSION_BUTTONS = 13;
constexpr int32_t MNU_MP_STATUS_SIZE = 128;
constexpr int32_t MNU_MP_ERROR_FRAMES = 160;
// The error of a game that ended for this player (its session lost or
// closed, the server put him out, its level missing here): the status bar
// shows the reason the flight gave, for longer than other errors.
constexpr int32_t MNU_MP_ERROR_GAME_OVER = 100;
constexpr int32_t MNU_MP_GAME_OVER_FRAMES = 4 * MNU_MP_ERROR_FRAMES;
// Search kinds.
enum : int32_t { MNU_SEARCH_NONE = 0, MNU_SEARCH_TCPIP = 1, MNU_SEARCH_IPX = 2, MNU_SEARCH_MODEM = 3, MNU_SEARCH_SERIAL = 4 };

struct MnuSessionButton {
    char name[64];
    char text[128];
    MnuButton* button;
    int32_t state;
};

struct MnuMultiState {
    int32_t searchKind;
    int32_t error, errorCountdown;
    int32_t joining;
    char status[MNU_MP_STATUS_SIZE];
    int32_t statusChanged;
    char gameOver[MNU_MP_STATUS_SIZE];
    int32_t dots, dotFrames, enumFrames;
    uint32_t modemDeadline;
    int32_t pwOpen, pwAccepted;
    int32_t savedKeepRunning;
    MnuSessionButton buttons[MNU_MP_SESSION_BUTTONS];
};

// The multiplayer screens' words, for the program's run: the screen's enter
// keeps the runner's flag in them before the menus start, and the port an
// environment's launch route names holds for every later game.
struct MnuMultiProcess {
    MnuMultiState mnu_Multi{};
    // The session being joined (none: all zero); the launch screen shares it.
    uint8_t mnu_ChosenSession[16]{};
    // The UDP port a TCP/IP game is hosted on and searched from: the game's
    // port 4533; the environment's launch route may name another, or 0 for
    // any free one (docs/testing.md).
    uint32_t mnu_MultiPort = 4533;
    // The sessions the buttons showed when last logged.
    int32_t sessionsLogged = 0;
};

// The text of the current menu context's string, "" when it has none.
const char* mnu_StringText(const char* key);
// 1 when the text holds a character that shows: 0x22..0x7E other than
// "~", where a "~" also hides the character after it (colour codes).
int32_t mnu_TextVisible(const char* text);
// The string key of a multiplayer error code; `type` is the connection
// type and `lastError` the driver's last join error.
const char* mnu_MultiErrorKey(int32_t code, int32_t type, int32_t lastError);
// Opens the connection of CURRENT_PROVIDER: 1, or 0 with the error set.
int32_t mnu_MultiConnect(void);
// Stops the search, clears the error, the join, the session list and the
// chosen session.
void mnu_MultiReset(void);
void mnu_MultiSearchStop(void);
// One status update of the multiplayer frame.
void mnu_MultiStatusUpdate(void);
void mnu_MultiEditEnd(void);

void cbMPBack(int32_t);
void cbMPOpt(int32_t);
void cbMPHost(int32_t);
void cbMPSearch(int32_t);
void cbMPJoin(int32_t);
void cbMPName(int32_t);
void cbMPIP(int32_t);
void cbMPModem(int32_t);
void cbMPSessionPW(int32_t);
void cbMPConLeft(int32_t direction);
void cbMPLeft(int32_t direction);
void cbMPSel(int32_t index);
void cbMPPwOk(int32_t);
void cbMPPwCancel(int32_t);
void cbMPOptAcept(int32_t);
void cbMPOptSQName(int32_t);
void cbMPOptSQPW(int32_t);
void cbMPOptSidePW(int32_t);
void cbMPOptSideTog(int32_t direction);

// --- The host screen (mnu_host.cpp) ---

constexpr int32_t MNU_HOST_ROWS = 11;
// The host screen's texts, for the menus: the screen's text areas point to
// them, and they go with the areas at the menus' end.
struct MnuHostMenus {
    char mnu_HostStatus[128]{};
    char rowText[MNU_HOST_ROWS][64]{};
    bool operator==(const MnuHostMenus&) const = default;
};
// The row's value after one step (direction -1 or 1) for the game type;
// rows without a setting keep the value.
int32_t mnu_HostRowStep(int32_t gameType, int32_t row, int32_t value, int32_t direction);
// The setting of a row (0-based) for a game type; null for none.
int32_t* mnu_HostRowSetting(int32_t gameType, int32_t row);
void mnu_HostEditEnd(void);
// Hosts the game of the host settings: 1 when the flight starts.
int32_t mnu_HostStart(void);

void cbHostStep(int32_t argument);
void cbHostServer(int32_t);
void cbHostGame(int32_t);
void cbHostName(int32_t);
void cbHostPw(int32_t);
void cbHostPwA(int32_t);
void cbHostPwB(int32_t);
void cbHostCountry(int32_t);
void cbHostHost(int32_t);
void cbHostBack(int32_t);
void cbHostMain(int32_t);

// --- The launch screen (mnu_launch.cpp) ---

constexpr int32_t MNU_LAUNCH_FIELD = 32;
constexpr int32_t MNU_LAUNCH_TITLE = 256;
struct MnuLaunchTitle {
    char title[MNU_LAUNCH_TITLE];
    char address[MNU_LAUNCH_FIELD];
    char port[MNU_LAUNCH_FIELD];
    char session[MNU_LAUNCH_FIELD];
};
// The launch screen's page title, for the program's run (its enter reads it
// anew).
struct MnuLaunchProcess {
    MnuLaunchTitle mnu_LaunchPage{};
};
extern const char mnu_LaunchKey[22];
// Decodes the scrambled page title in t->title into its three fields.
void mnu_LaunchTitleDecode(MnuLaunchTitle* t);
// Drops the leading zeros of each group of a dotted address of up to 15
// characters.
void mnu_LaunchAddressNormalise(char* address);
