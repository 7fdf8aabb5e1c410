// The dedicated server console's commands: a line typed after F3, or sent
// by the client of the player at the server's machine, is looked up in the
// exact and the prefix tables and run; the answers go to the chat log, or
// to that player as a text.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/console.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

constexpr int32_t ANSWER_SIZE = 128;
constexpr uint32_t KICK_FRAMES = 80;

// The console's answer: a line of its log; a server with a player at this
// machine has no log, so the answer goes to that player as a text.
void Answer(const char* text) {
    plat_SimLog("console", "%s", text);
    if (net_Process.console.Server_Chat.entries) {
        Server_ChatLogAdd(text);
        return;
    }
    if (!net_Flight.server.Server.player) return;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++)
        if (net_Flight.server.Server.player[i].inUse && !net_Flight.server.Server.player[i].remote) {
            Server_CallSendText(text, SERVER_TO_PLAYER, i, 1);
            return;
        }
}

const char* NameOf(const PlayerSlot& s) { return s.name && s.name[0] ? s.name : "N/A"; }

// The text after the command word, blanks skipped.
const char* Argument(const char* line, const char* word) {
    const char* at = strstr(line, word);
    if (!at) return "";
    at += strlen(word);
    while (*at == ' ') at++;
    return at;
}

// The used slot a player is named by: its slot number or its name.
int32_t SlotNamed(const char* who) {
    if (!net_Flight.server.Server.player || !*who) return -1;
    char* end = nullptr;
    long n = strtol(who, &end, 10);
    if (end && *end == 0 && n >= 0 && n < SERVER_PLAYERS)
        return net_Flight.server.Server.player[n].inUse ? (int32_t)n : -1;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++)
        if (net_Flight.server.Server.player[i].inUse && strcasecmp(NameOf(net_Flight.server.Server.player[i]), who) == 0)
            return i;
    return -1;
}

void Status(void) {
    char line[ANSWER_SIZE];
    snprintf(line, sizeof line, "Players %d of %d on %s, frame %u", net_Flight.server.Server.playerCount, SERVER_PLAYERS,
             world_Process.level.level_MissionNames.mission, net_Flight.server.Server.frame);
    Answer(line);
    if (!net_Flight.server.Server.player) return;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++) {
        const PlayerSlot& s = net_Flight.server.Server.player[i];
        if (!s.inUse) continue;
        snprintf(line, sizeof line, "%2d: %s score %d", (int)i, NameOf(s), (int)s.score);
        Answer(line);
    }
}

void EndGame(void) {
    Answer("Ending the game");
    Server_GameEndAnnounce();
    Server_RulesGameEnd();
}

void NextMap(void) {
    Server_RulesNextMap();
    char line[ANSWER_SIZE];
    if (net_Process.server.Server_LevelRequest == 2)
        snprintf(line, sizeof line, "Next map: %s", world_Process.level.level_MissionNames.mission);
    else
        snprintf(line, sizeof line, "No next map in this game");
    Answer(line);
}

// "kick NAME" or "kick SLOT": the player leaves the game as if he had left
// himself, two seconds later.
void Kick(const char* line) {
    const char* who = Argument(line, "kick");
    int32_t slot = SlotNamed(who);
    char answer[ANSWER_SIZE];
    if (slot < 0 || !net_Flight.server.Server.player[slot].remote || net_Flight.server.Server.player[slot].kickFrames) {
        snprintf(answer, sizeof answer, "No remote player \"%.60s\"", who);
        Answer(answer);
        return;
    }
    PlayerSlot& s = net_Flight.server.Server.player[slot];
    snprintf(answer, sizeof answer, "Kicked %.60s", NameOf(s));
    // Nothing more he sends is acted on; the text reaches him before he is
    // put out.
    Server_CallSendText(SERVER_KICKED_TEXT, SERVER_TO_PLAYER, slot, 1);
    s.blocked = 1;
    s.kickFrames = KICK_FRAMES;
    Answer(answer);
}

// "say TEXT": the text to every player.
void Say(const char* line) {
    const char* text = Argument(line, "say");
    if (!*text) return;
    Server_CallSendText(text, SERVER_TO_ALL, 0, 1);
}

const ServerConsoleExact kExact[] = {
    {"status", Status},
    {"end game", EndGame},
    {"next map", NextMap},
    {nullptr, nullptr},
};
const ServerConsoleFind kFind[] = {
    {"kick", Kick},
    {"say", Say},
    {nullptr, nullptr},
};

}  // namespace

// The server's own tables are in use from the program's start (a test may
// put its own).
__attribute__((constructor)) static void ConsoleTablesInstall(void) {
    net_Process.console_command.Server_ConsoleExactTable = kExact;
    net_Process.console_command.Server_ConsoleFindTable = kFind;
}

int32_t Server_ConsoleCommand(const char* line) {
    if (!line) return 0;
    for (const ServerConsoleExact* c = net_Process.console_command.Server_ConsoleExactTable; c && c->text; ++c)
        if (strcasecmp(line, c->text) == 0) {
            if (c->routine) c->routine();
            return 1;
        }
    for (const ServerConsoleFind* c = net_Process.console_command.Server_ConsoleFindTable; c && c->text; ++c)
        if (strstr(line, c->text)) {
            if (c->routine) c->routine(line);
            return 1;
        }
    Answer("Unknown command");
    return 0;
}
