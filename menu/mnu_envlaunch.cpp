// The launch route of the environment: KRX_LAUNCH starts a game from the
// main screen's first entry without showing the screens between, for
// headless runs, scripted servers and the whole-program tests
// (docs/testing.md). It hands over through the screens' own code, the code
// a player's clicks run: the quick mission screen and the briefing for a
// single flight, the multiplayer and host screens for networked games.
// With the variable unset the main screen runs as always.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.h"
#include "menu/brief.h"
#include "menu/launch.h"
#include "menu/front.h"
#include "menu/menu.h"
#include "menu/multi.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "net/driver.h"
#include "net/net_state.h"
#include "platform/timer.h"
#include "base/runner.h"
#include "base/settings.h"
#include "base/app.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {
bool g_launched = false;

// The port after "WORD:" (the game port when there is none): 0 when the
// text is not a port.
uint32_t PortOf(const char* text) {
    if (!text || !*text) return menu_Process.mnu_multi.mnu_MultiPort;
    char* end = nullptr;
    unsigned long v = strtoul(text, &end, 10);
    return (*end || v == 0 || v > 65535) ? 0 : (uint32_t)v;
}

bool Quitting(void) { return app_Process.app_QuitFlag || runner_Process.app_Runner.done; }

bool SessionChosen(void) {
    for (uint8_t b : menu_Process.mnu_multi.mnu_ChosenSession)
        if (b) return true;
    return false;
}

// The game's mission and its reference file (the mission's stem with ".REF").
void MissionNamesSet(const char* mission) {
    text_CopyZ(world_Process.level.level_UserMission, mission, sizeof world_Process.level.level_UserMission);
    char reference[sizeof world_Process.level.level_MissionNames.reference];
    text_CopyZ(reference, mission, sizeof reference);
    text_StripExtension(reference);
    text_CatZ(reference, ".REF", sizeof reference);
    text_CopyZ(world_Process.level.level_MissionNames.reference, reference, sizeof world_Process.level.level_MissionNames.reference);
}

// A TCP/IP game as the host screen starts one: the multiplayer screen's
// connection type, the host screen's server type, then its Host button; the
// host keeps the call sign and the game type of the settings. The game's
// mission is the one named to the launch route.
bool HostThroughTheScreens(uint32_t port, bool dedicated, const char* mission) {
    AppSettings& s = settings_Process.app_Settings;
    // A TCP/IP connection: the online service's (an internet game, which
    // announces itself) or a plain one.
    if (s.CURRENT_PROVIDER >= 0) s.CURRENT_PROVIDER = 1;
    s.IP_ADDRESS[0] = 0;
    s.HOST_SERVER_TYPE = dedicated ? 1 : 0;
    // A deathmatch map is the host screen's region row ("QJDM04.ORF": the
    // fourth), so the game goes on from it to the next map.
    const bool numbered = strncasecmp(mission, "QJDM", 4) == 0 && isdigit((unsigned char)mission[4]) &&
                          isdigit((unsigned char)mission[5]) && strcasecmp(mission + 6, ".ORF") == 0;
    const int map = numbered ? (mission[4] - '0') * 10 + (mission[5] - '0') : 0;
    if (map >= 1 && map <= 10)
        s.DEATHMATCH_REGION = map - 1;
    menu_Process.mnu_multi.mnu_MultiPort = port;
    mnu_HostEditEnd();
    cbHostHost(0);
    if (!menu_Process.mnu_main.mnu_LeaveFlag) {
        fprintf(stderr, "krx: cannot host a game on port %u (%s)\n", (unsigned)port, menu_Menus.mnu_host.mnu_HostStatus);
        return false;
    }
    MissionNamesSet(mission);
    fprintf(stderr, "krx: hosting on port %u\n", (unsigned)port);
    return true;
}

// Joins the game at ADDRESS:PORT as the multiplayer screen does: the
// address and call sign typed in, Search, the session list's first entry
// (chosen as the list fills), then Join. The search gives up after 20
// seconds.
bool JoinThroughTheScreen(const char* address) {
    AppSettings& s = settings_Process.app_Settings;
    s.CURRENT_PROVIDER = 1;
    text_CopyZ(s.IP_ADDRESS, address, sizeof s.IP_ADDRESS);
    text_CopyZ(s.PLAYER_NAME, "Joiner", sizeof s.PLAYER_NAME);
    // The address names the game's port; this end takes any free one, so
    // that it never holds a port a game on this machine is about to host on.
    menu_Process.mnu_multi.mnu_MultiPort = 0;
    cbMPSearch(0);
    // The screen's status update refreshes the session list every 80 passes
    // and chooses its first entry; passes of a millisecond find the game
    // soon after it answers.
    const uint32_t start = runner_Process.app_TickCount.load(std::memory_order_relaxed);
    while (menu_Process.mnu_multi.mnu_Multi.searchKind != MNU_SEARCH_NONE && !SessionChosen() && !Quitting() &&
           runner_Process.app_TickCount.load(std::memory_order_relaxed) - start < 800) {
        mnu_MultiStatusUpdate();
        app_PumpMessagesEx();
        plat_Sleep(1);
    }
    if (SessionChosen()) cbMPJoin(0);
    if (!menu_Process.mnu_main.mnu_LeaveFlag) {
        fprintf(stderr, "krx: cannot join the game at \"%s\" (%d)\n", address, (int)menu_Process.mnu_multi.mnu_Multi.error);
        mnu_MultiReset();
        return false;
    }
    fprintf(stderr, "krx: joined \"%s\" as player %u\n", address, (unsigned)net_Process.driver.net_Counters.localPlayer);
    return true;
}

// A single-player flight as the menus start one: the menu system starts as
// at the main screen's first entry, the quick mission screen chooses the
// mission, the briefing sets it up (name, route, loadout, options) and its
// Fly button hands over through the teletype and loading screens; the
// flight returns to the briefing. False when the mission file cannot be read.
bool FlySingleMission(const char* mission) {
    mnu_SystemStart();
    if (!mnu_QuickMissionChoose(mission)) {
        fprintf(stderr, "krx: cannot read the mission \"%s\"\n", mission);
        return false;
    }
    mnu_BriefMissionPrepare(true);
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    cbMisAccept(0);
    return runner_Process.app_Runner.nextState != nullptr;
}
}  // namespace

int32_t mnu_LaunchFromEnvironment(void) {
    if (g_launched) return 0;
    g_launched = true;
    const char* kind = getenv("KRX_LAUNCH");
    if (!kind) return 0;
    const char* mission = getenv("KRX_MISSION");
    if (!mnu_TextVisible(mission)) mission = "SAMPLE.ORF";
    if (strcmp(kind, "single") == 0) return FlySingleMission(mission) ? 1 : 0;
    if (strcmp(kind, "dedicated") == 0 || strncmp(kind, "dedicated:", 10) == 0 || strncmp(kind, "host:", 5) == 0) {
        // A dedicated server, or a host that plays too.
        const char* colon = strchr(kind, ':');
        uint32_t port = PortOf(colon ? colon + 1 : nullptr);
        if (!port) return 0;
        mnu_SystemStart();
        return HostThroughTheScreens(port, kind[0] == 'd', mission) ? 1 : 0;
    }
    if (strncmp(kind, "join:", 5) == 0) {
        mnu_SystemStart();
        return JoinThroughTheScreen(kind + 5) ? 1 : 0;
    }
    return 0;
}
