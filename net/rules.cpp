// The game-type rules: the hook tables of single player, capture the flag
// and deathmatch, with their team bookkeeping, flag counts, score limits and
// round ends.
#include "net/rules.h"

#include <cstring>

#include "base/math.h"
#include "base/text.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/host.h"
#include "net/msg.h"
#include "net/player.h"
#include "net/server.h"
#include "net/squadron.h"
#include "net/server_calls.h"
#include "platform/simlog.h"
#include "render/view.h"
#include "base/runner.h"
#include "base/settings.h"
#include "sim/ai.h"
#include "sim/hit.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/levelseq.h"
#include "net/upcalls.h"
#include "net/net_state.h"
#include "sim/upcalls.h"
#include "world/world_state.h"

namespace {

// Passed as the last argument of every round-end and destruction event queued below; the debris
// event passes 2 instead.
constexpr uint32_t RULES_RETRIES = 0x400;
// Bits of an object's flag byte the rules read.
constexpr uint8_t FLAG_STATIC = 0x01;
constexpr uint8_t FLAG_PLAYER = 0x02;
constexpr uint8_t FLAG_TEAM_B = 0x04;
constexpr uint8_t FLAG_TEAM_A = 0x08;
// Both team bits together: SidesSet clears them as one mask, and CtfSide treats an object without
// either bit as teamless.
constexpr uint8_t FLAG_TEAMS = FLAG_TEAM_A | FLAG_TEAM_B;
constexpr uint8_t FLAG_AIRBORNE = 0x10;
// Server_StaticDamage leaves a destroyed object's think routine in place only when this bit is
// set.
constexpr uint8_t FLAG_KEEPS_THINK = 0x80;
// The side byte a viewer sees: its own team, the other team, the second
// loadout of a player.
constexpr uint8_t SEEN_FRIEND = 0x08;
// SEEN_FRIEND and SEEN_FOE reuse the bit positions of FLAG_TEAM_A and FLAG_TEAM_B, so a viewer's
// side byte swaps the two team bits for a relation to the viewer and keeps every other bit.
constexpr uint8_t SEEN_FOE = 0x04;
// CtfSide adds this bit for a player object whose slot's squadron word is 1.
constexpr uint8_t SEEN_SECOND_LOADOUT = 0x20;
// The squadron word of a player table entry after PlayerListTeamsClear. SquadronOf also returns it
// for a non-player object, and DmSide never treats it as a shared squadron.
constexpr uint16_t NO_SQUADRON = 0xFFFF;
// Size of every formatted message buffer; text_Format and text_CatZ are given sizeof, so long
// names are cut to fit.
constexpr int32_t TEXT_SIZE = 160;

// Ticks are only compared through unsigned differences, as in RoundEndFinish, so a relaxed read is
// enough.
uint32_t Now(void) { return runner_Process.app_TickCount.load(std::memory_order_relaxed); }

// Null when the server's slot array is missing or the index is outside 0..SERVER_PLAYERS-1, so
// callers test the result instead of indexing.
PlayerSlot* Slot(int32_t i) {
    if (!net_Flight.server.Server.player || i < 0 || i >= SERVER_PLAYERS) return nullptr;
    return &net_Flight.server.Server.player[i];
}

// The used slot whose aircraft the object is.
PlayerSlot* SlotOfObject(const ObjectRecord* o) {
    if (!o) return nullptr;
    PlayerSlot* s = Slot(o->player);
    // The object's player index alone is not trusted: a slot that is free, or that now holds
    // another aircraft, gives null.
    return s && s->inUse && s->aircraft == o ? s : nullptr;
}

// A missing level text becomes an empty string, so the text formatters always get a valid pointer.
const char* GameText(uint32_t entry) {
    const char* text = level_GameText(entry);
    return text ? text : "";
}

// Team names are consecutive game texts starting at RULES_TEXT_TEAM_NAMES, one per colour; a
// negative colour gives an empty name.
const char* TeamName(int32_t colour) {
    if (colour < 0) return "";
    return GameText(RULES_TEXT_TEAM_NAMES + static_cast<uint32_t>(colour));
}

const char* SlotName(const PlayerSlot* s) { return s && s->name ? s->name : ""; }

// Overwrites the server level's single trigger event, with the last three words zeroed, before
// posting it. Each post therefore replaces the previous event's contents.
void TriggerPost(uint16_t type, uint16_t id, uint16_t code) {
    sim_ServerLevel.trig.trig_Event = TriggerEvent{type, id, code, 0, 0, 0};
    trig_PostEvent();
}

// A round is over and its pause not yet: no second round end.
bool RoundEnding(void) {
    // A non-null frame hook marks a round-end pause. RoundEndStart sets it; RoundEndFinish and
    // Server_RulesNextMap clear it.
    RulesRecord* r = rules_Current();
    return r && r->frame;
}

// After every round end, each entry's squadron word goes back to NO_SQUADRON; CtfPlayerObjectMade
// writes a team colour in again when a player's object is made.
void PlayerListTeamsClear(void) {
    for (PlayerTableEntry& e : net_Process.player.player_Table) e.squadron = NO_SQUADRON;
}

// Player objects halt, the wait hook goes into the frame slot so Server_RulesFrame calls it each
// frame, and the pause ends RULES_ROUND_END_TICKS from now.
void RoundEndStart(RulesFrameHook wait) {
    plane_HaltPlayerObjects();
    if (RulesRecord* r = rules_Current()) r->frame = wait;
    net_Process.rules.rules_RoundEndTick = Now() + RULES_ROUND_END_TICKS;
}

// The rounds on this map are over: the next map of the game type.
void NextMap(int32_t* rounds, uint32_t modeBits) {
    *rounds = 0;
    // Level request 2 asks for a new map; RoundEndFinish asks for 1 when it replays the same one.
    net_Process.server.Server_LevelRequest = 2;
    // The deathmatch code passes mode bits 1 and capture the flag passes 2.
    level_MultiplayerMapNames(modeBits);
    plat_SimLog("rules", "next map %s", world_Process.level.level_MissionNames.mission);
}

// After the pause: replay the map below the host's rounds, else go to the
// next map. 1 when the pause is over.
int32_t RoundEndFinish(int32_t* rounds, uint32_t modeBits) {
    // Read as a signed difference so a tick count that wraps still works. With the deadline at
    // 0x10 and the time at 0xFFFFFFF0, the difference is -0x20 and the pause goes on.
    if (static_cast<int32_t>(Now() - net_Process.rules.rules_RoundEndTick) < 0) return 0;
    (*rounds)++;
    // The count holds finished rounds. With host rounds at 3, rounds 1 and 2 replay the map; after
    // the third the count reaches 3, NextMap runs and resets it to 0.
    if (*rounds < net_Process.rules.host.rounds) {
        // A to-all event with value 1, built from a zeroed event so no field from the last event
        // remains, goes out before the level reset is queued.
        net_Process.server_event.Server_OutgoingEvent = ServerOutgoingEvent{};
        net_Process.server_event.Server_OutgoingEvent.kind = SERVER_TO_ALL;
        net_Process.server_event.Server_OutgoingEvent.value = 1;  // restart the level
        Server_QueueLevelReset();
        net_Process.server.Server_LevelRequest = 1;
        plat_SimLog("rules", "replay round=%d", *rounds);
    } else {
        NextMap(rounds, modeBits);
    }
    // Clearing the hook ends the pause and lets RoundEnding return false, so a later round can end
    // again.
    if (RulesRecord* r = rules_Current()) r->frame = nullptr;
    PlayerListTeamsClear();
    return 1;
}

// The score drops by one and the game type's score hook sees the change. Then the scores go to
// every player, from a zeroed to-all event.
void PenaltyApply(int32_t slot) {
    PlayerSlot* s = Slot(slot);
    if (!s) return;
    s->score--;
    if (RulesRecord* r = rules_Current(); r && r->scoreChanged) r->scoreChanged(slot);
    net_Process.server_event.Server_OutgoingEvent = ServerOutgoingEvent{};
    net_Process.server_event.Server_OutgoingEvent.kind = SERVER_TO_ALL;
    Server_QueueScores();
}

bool Alive(const PlayerSlot* s) { return s && s->aircraft && s->aircraft->hitPoints > 0; }

// Clears the player bit and both team bits and ORs in the new ones; other bits survive. 10 is
// FLAG_PLAYER|FLAG_TEAM_A, 6 is FLAG_PLAYER|FLAG_TEAM_B, 2 is FLAG_PLAYER alone.
void SidesSet(int32_t slot, uint8_t side, uint8_t flags) {
    PlayerSlot* s = Slot(slot);
    if (!s || !s->aircraft) return;
    s->aircraft->side = side;
    s->aircraft->flags = static_cast<uint8_t>((s->aircraft->flags & ~(FLAG_PLAYER | FLAG_TEAMS)) | flags);
}

// ---- Single player ----

// The server's record of a player only follows what its client reports: it
// runs none of the client's flight routines, so a death leaves it inert where
// it fell (the client flies its own death and tells the server the rest).
void SpPlayerKilled(int32_t slot) {
    PlayerSlot* s = Slot(slot);
    if (!s || !s->aircraft) return;
    // With no think routine the server's copy stays where it fell.
    s->aircraft->think = nullptr;
    // Only a process that shows the local player's flight has a view to
    // switch.
    if (world_Process.level.level_GameMode.display && !s->remote) {
        // The follow camera is aimed at the wreck and set pending. The map closes before the mode
        // is selected, so the view shows the death.
        Client_ViewRequestsApply();
        ViewModeRecord* camera = &view_Process.view_ModeTable[VIEW_MODE_FOLLOW];
        view_TargetSet(camera, s->aircraft);
        view_Process.view_Words.pending = camera;
        Client_MapClose();
        view_ModeSelect();
    }
}

// Single player puts every player object on side byte 4 and team A (10 = FLAG_PLAYER|FLAG_TEAM_A).
void SpPlayerObjectMade(int32_t slot) { SidesSet(slot, 4, 10); }

// No viewer-dependent translation: a single player sees each object's own flag byte.
uint8_t SpSide(int32_t, const ObjectRecord* o) { return o ? o->flags : 0; }

void SpStartupFields(PlayerStartupSource* r) {
    if (!r) return;
    r->ctfStart = 0;
    r->teamPlay = 0;
    // Blackouts come from the application settings here; the multiplayer games take them from the
    // host options.
    r->blackouts = static_cast<uint8_t>(settings_Process.app_Settings.BLACKOUTS);
}

void SpPlayerJoined(int32_t slot) {
    // The player leads its group's first AI aircraft as its wingman.
    if (net_Flight.server.Server.player && slot >= 0 && slot < SERVER_PLAYERS)
        ai_PlayerWingmanSet(net_Flight.server.Server.player[slot].aircraft);
    TriggerPost(6, 0, 4);
}

// ---- Capture the flag ----

int32_t TeamSlot(int32_t team) {
    // Team 0 owns the even slots and team 1 the odd ones. With 8 player slots, team 1 tries 1, 3,
    // 5, 7; no free one gives -1.
    if (!net_Flight.server.Server.player) return -1;
    int32_t limit = net_Process.rules.rules_Settings.playerSlots < SERVER_PLAYERS ? net_Process.rules.rules_Settings.playerSlots
                                                                              : SERVER_PLAYERS;
    for (int32_t i = team; i < limit; i += 2)
        if (!net_Flight.server.Server.player[i].inUse) return i;
    return -1;
}

int32_t TeamTake(int32_t team) {
    // The team's player count rises only when a slot was found, so a refused join changes nothing.
    int32_t slot = TeamSlot(team);
    if (slot >= 0) net_Process.rules.rules_Ctf.players[team]++;
    return slot;
}

// Side 0 is no team, 1 is team A, and any other side is team B.
int32_t SideToTeam(int32_t side) {
    if (side == 0) return -1;
    return side == 1 ? RULES_TEAM_A : RULES_TEAM_B;
}

bool SquadronIs(const char* squadron, const char* name) {
    // A null squadron or an empty team name never matches; at most HOST_TEAM_NAME_SIZE characters
    // are compared.
    return squadron && name[0] && strncmp(squadron, name, HOST_TEAM_NAME_SIZE) == 0;
}

int32_t CtfTeamChoice(const RulesJoin* join, int32_t* reply) {
    if (reply) *reply = 0;
    const char* squadron = join ? join->squadron : nullptr;
    const char* nameA = net_Process.rules.host.teamNames[RULES_TEAM_A];
    const char* nameB = net_Process.rules.host.teamNames[RULES_TEAM_B];
    int32_t team = -1;
    // With both team names set, only members of those squadrons may join. Anyone else is refused
    // with RULES_REPLY_NO_TEAM, and a full named team gives RULES_REPLY_TEAM_FULL with no fallback
    // to the other team.
    if (nameA[0] && nameB[0]) {
        if (SquadronIs(squadron, nameA))
            team = RULES_TEAM_A;
        else if (SquadronIs(squadron, nameB))
            team = RULES_TEAM_B;
        int32_t slot = team >= 0 ? TeamTake(team) : -1;
        if (slot < 0 && reply) *reply = team >= 0 ? RULES_REPLY_TEAM_FULL : RULES_REPLY_NO_TEAM;
        return slot;
    }
    // With one name set, its members go to that team and everyone else to the other. With no
    // names, the host's side option picks the team, or else the smaller team does.
    if (nameA[0]) {
        team = SquadronIs(squadron, nameA) ? RULES_TEAM_A : RULES_TEAM_B;
    } else if (nameB[0]) {
        team = SquadronIs(squadron, nameB) ? RULES_TEAM_B : RULES_TEAM_A;
    } else if (net_Process.rules.host.sw == HO_SIDE_PLAYER) {
        team = SideToTeam(join ? join->recordSide : 0);
    } else if (net_Process.rules.host.sw == HO_SIDE_PLANE) {
        team = SideToTeam(join ? join->aircraftSide : 0);
    } else {
        // Only a strictly smaller team B wins the choice; on equal counts the player goes to team
        // A.
        team = net_Process.rules.rules_Ctf.players[RULES_TEAM_B] < net_Process.rules.rules_Ctf.players[RULES_TEAM_A]
                   ? RULES_TEAM_B
                   : RULES_TEAM_A;
    }
    int32_t slot = team >= 0 ? TeamTake(team) : -1;
    if (slot >= 0) return slot;
    // The other team, or either: the smaller first.
    int32_t first = net_Process.rules.rules_Ctf.players[RULES_TEAM_A] > net_Process.rules.rules_Ctf.players[RULES_TEAM_B]
                        ? RULES_TEAM_B
                        : RULES_TEAM_A;
    slot = TeamTake(first);
    // 1 - first is the other team, since slots are split by team index 0 and 1 in TeamSlot.
    if (slot < 0) slot = TeamTake(1 - first);
    if (slot < 0 && reply) *reply = RULES_REPLY_TEAM_FULL;
    return slot;
}

void CtfPlayerObjectMade(int32_t slot) {
    PlayerSlot* s = Slot(slot);
    if (!s) return;
    // The team is the slot's parity, matching how TeamSlot handed out the slot.
    int32_t team = slot & 1;
    // The slot's side is its team: side lines and squadron chat go by it,
    // and team mates neither hurt nor score on each other.
    s->side = team;
    if (team == RULES_TEAM_B)
        SidesSet(slot, 4, 6);
    else
        SidesSet(slot, 4, 10);
    // The team colour becomes the slot's squadron word and, where the player id is inside the
    // table, the table entry's squadron word. Clients' lists and DmSide-style squadron comparisons
    // therefore group team mates.
    uint16_t colour = static_cast<uint16_t>(net_Process.rules.rules_Ctf.colour[team]);
    s->squadron = colour;
    if (s->playerId < static_cast<uint32_t>(PLAYER_TABLE_SIZE))
        net_Process.player.player_Table[s->playerId].squadron = colour;
}

uint8_t CtfSide(int32_t viewerSlot, const ObjectRecord* o) {
    if (!o) return 0;
    uint8_t f = o->flags;
    if (!(f & FLAG_TEAMS)) return f;
    const PlayerSlot* viewer = Slot(viewerSlot);
    // A viewer without an aircraft has no team bits, so every team-marked object looks like a foe
    // to it.
    uint8_t own = viewer && viewer->aircraft ? static_cast<uint8_t>(viewer->aircraft->flags & FLAG_TEAMS) : 0;
    // Example: a viewer with TEAM_A (0x08) sees flags 0x0A as 0x02|SEEN_FRIEND = 0x0A, and flags
    // 0x06 as 0x02|SEEN_FOE = 0x06.
    uint8_t seen = static_cast<uint8_t>((f & ~FLAG_TEAMS) | ((own & f) ? SEEN_FRIEND : SEEN_FOE));
    if (f & FLAG_PLAYER) {
        const PlayerSlot* s = SlotOfObject(o);
        if (s && s->squadron == 1) seen |= SEEN_SECOND_LOADOUT;
    }
    return seen;
}

void CtfCountObject(ObjectRecord* o) {
    // A marked object that cannot be destroyed (a landing place) is no flag
    // to take: counted, it would leave its team unbeatable.
    int32_t team = rules_ObjectTeam(o);
    // rules_ObjectTeam gives -1 for anything but a static, team-marked object, so only those are
    // counted.
    if (team >= 0 && o->hitPoints > 0) net_Process.rules.rules_Ctf.flags[team]++;
}

void CtfRoundEndWait(void) {
    // Flag counts and the last flag position are reset only once the pause is over, when
    // RoundEndFinish returns 1.
    if (!RoundEndFinish(&net_Process.rules.rules_Ctf.rounds, 2)) return;
    net_Process.rules.rules_Ctf.flags[0] = net_Process.rules.rules_Ctf.flags[1] = 0;
    net_Process.rules.rules_Ctf.lastFlagSet = 0;
}

void CtfRoundEnd(int32_t winner) {
    // Guards against a second end during the pause, for example when the game-end call comes while
    // a flag round is already ending.
    if (RoundEnding()) return;
    // Without a flag destroyed in this round the event carries no position.
    const FixWorldPos* at = net_Process.rules.rules_Ctf.lastFlagSet ? &net_Process.rules.rules_Ctf.lastFlagPosition : nullptr;
    // The event's value is the winning team's colour, not its index.
    Server_CallQueueEvent(EVENT_CTF_OVER, static_cast<uint32_t>(net_Process.rules.rules_Ctf.colour[winner]), at,
                          SERVER_TO_ALL, 0, 0, RULES_RETRIES);
    plat_SimLog("rules", "ctf over winner=%d", winner);
    RoundEndStart(CtfRoundEndWait);
}

void CtfObjectDestroyed(ObjectRecord* o) {
    int32_t team = rules_ObjectTeam(o);
    if (team >= 0) {
        // Any team-marked object lowers its team's count. The winner check below runs for every
        // destroyed object, and team A is tested first, so if both counts are at zero, team B
        // wins.
        net_Process.rules.rules_Ctf.flags[team]--;
        net_Process.rules.rules_Ctf.lastFlagSet = 1;
        net_Process.rules.rules_Ctf.lastFlagPosition = o->position;
        plat_SimLog("rules", "ctf flag lost team=%d left=%d", team, net_Process.rules.rules_Ctf.flags[team]);
        char text[TEXT_SIZE];
        // The message names the losing team and goes to all players in that team's colour.
        text_Format(GameText(RULES_TEXT_FLAG_LOST), text, sizeof text, TeamName(net_Process.rules.rules_Ctf.colour[team]));
        Server_CallSendText(text, SERVER_TO_ALL, 0, net_Process.rules.rules_Ctf.colour[team]);
    }
    if (net_Process.rules.rules_Ctf.flags[RULES_TEAM_A] <= 0)
        CtfRoundEnd(RULES_TEAM_B);
    else if (net_Process.rules.rules_Ctf.flags[RULES_TEAM_B] <= 0)
        CtfRoundEnd(RULES_TEAM_A);
}

void CtfPlayerJoined(int32_t slot) {
    PlayerSlot* s = Slot(slot);
    if (!s) return;
    char text[TEXT_SIZE];
    text_Format(GameText(RULES_TEXT_CTF_JOINED), text, sizeof text, SlotName(s));
    // The message is the formatted join text, the team name, then the closing text, each append
    // cut to the buffer.
    text_CatZ(text, TeamName(net_Process.rules.rules_Ctf.colour[slot & 1]), sizeof text);
    text_CatZ(text, GameText(RULES_TEXT_CTF_JOINED_END), sizeof text);
    Server_CallSendText(text, SERVER_TO_ALL, 0, net_Process.rules.rules_Ctf.colour[slot & 1]);
}

void CtfScorePenalty(int32_t slot) {
    // Only a player still flying pays; Server_RulesDeath calls this before the killed hook.
    if (Alive(Slot(slot))) PenaltyApply(slot);
}

void CtfPlayerLeft(int32_t slot) {
    if (!Slot(slot)) return;
    // The parity of the slot gives the team. The count never goes below zero, even for a slot that
    // never joined through TeamTake.
    int32_t& count = net_Process.rules.rules_Ctf.players[slot & 1];
    if (count > 0) count--;
}

void CtfStartupFields(PlayerStartupSource* r) {
    if (!r) return;
    // Values the start-up record carries to clients: ctfStart 1 and teamPlay 2 for this game type.
    r->ctfStart = 1;
    r->teamPlay = 2;
    r->blackouts = static_cast<uint8_t>(net_Process.rules.rules_Settings.gameFlags[0]);
}

// ---- Deathmatch ----

void DmPlayerKilled(int32_t slot) {
    PlayerSlot* s = Slot(slot);
    if (!s || !s->aircraft) return;
    // Without respawn a death ends the player's flight, exactly as in single player.
    if (!net_Process.rules.rules_Settings.respawn) {
        SpPlayerKilled(slot);
        return;
    }
    // The respawn wait of the server's record is its respawn countdown: the
    // server counts it down and tells the player when he may take off again.
    s->aircraft->think = nullptr;
    // RULES_RESPAWN_DELAY starts the countdown in the record's frame counter.
    s->aircraft->frameCounter = RULES_RESPAWN_DELAY;
    // The aircraft record is the local player's own.
    if (sim_Flight.plane.plane_Current && !s->remote) sim_Flight.plane.plane_Current->flags &= ~3u;
}

// Deathmatch player objects carry FLAG_PLAYER alone; friendship comes from squadrons, not team
// bits.
void DmPlayerObjectMade(int32_t slot) { SidesSet(slot, 4, 2); }

uint16_t SquadronOf(const ObjectRecord* o) {
    const PlayerSlot* s = SlotOfObject(o);
    return s ? s->squadron : NO_SQUADRON;
}

uint8_t DmSide(int32_t viewerSlot, const ObjectRecord* o) {
    if (!o) return 0;
    uint8_t f = o->flags;
    if (!(f & FLAG_PLAYER)) return f;
    const PlayerSlot* viewer = Slot(viewerSlot);
    uint16_t own = viewer ? viewer->squadron : NO_SQUADRON;
    // Friends share a real squadron. With a viewer squadron of 5, a player in squadron 5 is a
    // friend; a viewer with NO_SQUADRON sees every player as a foe.
    bool friendly = own != NO_SQUADRON && own == SquadronOf(o);
    return static_cast<uint8_t>((f & ~FLAG_TEAMS) | (friendly ? SEEN_FRIEND : SEEN_FOE));
}

void DmPlayerJoined(int32_t slot) {
    PlayerSlot* s = Slot(slot);
    if (!s) return;
    char text[TEXT_SIZE];
    text_Format(GameText(RULES_TEXT_DM_JOINED), text, sizeof text, SlotName(s));
    Server_CallSendText(text, SERVER_TO_ALL, 0, 0);
}

void DmScorePenalty(int32_t slot) {
    // With respawn on, a crash always costs a point; without it only a player still alive pays.
    if (net_Process.rules.rules_Settings.respawn || Alive(Slot(slot))) PenaltyApply(slot);
}

// Deathmatch has no per-round state to reset, so the finish result is ignored.
void DmRoundEndWait(void) { RoundEndFinish(&net_Process.rules.rules_DeathmatchRounds, 1); }

void DmScoreChanged(int32_t slot) {
    PlayerSlot* s = Slot(slot);
    // The round ends when a score reaches the host's limit in share2. With a limit of 10, a score
    // going from 9 to 10 ends it; no further end starts while the pause lasts.
    if (!s || s->score < net_Process.rules.host.share2 || RoundEnding()) return;
    // The event names the winner by its aircraft's serial, or 0 when the slot has no aircraft.
    uint32_t winner = s->aircraft ? s->aircraft->serial : 0;
    Server_CallQueueEvent(EVENT_DM_OVER, winner, nullptr, SERVER_TO_ALL, 0, 0, RULES_RETRIES);
    plat_SimLog("rules", "dm over slot=%d score=%d", slot, s->score);
    RoundEndStart(DmRoundEndWait);
    Server_AnnounceRefresh();
}

void DmPlayerLeft(int32_t slot) {
    if (PlayerSlot* s = Slot(slot)) tacmap_SquadronLeave(s);
}

void DmStartupFields(PlayerStartupSource* r) {
    if (!r) return;
    r->ctfStart = 0;
    r->teamPlay = 1;
    r->blackouts = static_cast<uint8_t>(net_Process.rules.rules_Settings.gameFlags[0]);
}

void DmPlayerTimer(int32_t slot) {
    if (PlayerSlot* s = Slot(slot)) s->countdown = RULES_DEATHMATCH_TIMER;
}

// Every hook call goes through this server pointer, read back by rules_Current.
void Install(RulesRecord* r) { net_Flight.server.Server.rules = r; }

}  // namespace

// ---- Rule starts ----

RulesRecord* rules_Current(void) {
    // The server keeps the record as a const pointer; the hooks need it writable to set and clear
    // the frame hook.
    return const_cast<RulesRecord*>(static_cast<const RulesRecord*>(net_Flight.server.Server.rules));
}

void rules_SinglePlayerStart(void) {
    RulesRecord* r = &net_Process.rules.rules_SinglePlayer;
    // Zeroing leaves every hook not assigned below null, and each caller tests a hook before
    // calling it.
    memset(r, 0, sizeof *r);
    r->playerKilled = SpPlayerKilled;
    r->playerObjectMade = SpPlayerObjectMade;
    r->objectSide = SpSide;
    r->staticSide = SpSide;
    r->startupFields = SpStartupFields;
    r->playerJoined = SpPlayerJoined;
    net_Process.rules.rules_Settings.respawn = 0;
    net_Process.rules.rules_Settings.gameFlags[1] = 1;
    net_Process.rules.rules_Settings.playerSlots = 1;
    Install(r);
}

void rules_CaptureTheFlagStart(void) {
    RulesRecord* r = &net_Process.rules.rules_CaptureTheFlag;
    memset(r, 0, sizeof *r);
    // Team counts, flag counts, rounds and colours all start from zero for a new game.
    memset(&net_Process.rules.rules_Ctf, 0, sizeof net_Process.rules.rules_Ctf);
    r->teamChoice = CtfTeamChoice;
    r->playerObjectMade = CtfPlayerObjectMade;
    r->objectSide = CtfSide;
    r->staticSide = CtfSide;
    r->countObject = CtfCountObject;
    r->objectDestroyed = CtfObjectDestroyed;
    r->playerJoined = CtfPlayerJoined;
    r->scorePenalty = CtfScorePenalty;
    r->playerLeft = CtfPlayerLeft;
    r->startupFields = CtfStartupFields;
    // Host options set 1 are for capture the flag and set 0 for deathmatch.
    mnu_HostOptionsGet(1, &net_Process.rules.host);
    net_Process.rules.rules_Settings.playerSlots = net_Process.rules.host.player;
    net_Process.rules.rules_Settings.respawn = 0;
    net_Process.rules.rules_Settings.gameFlags[0] = net_Process.rules.host.blackouts;
    net_Process.rules.rules_Settings.gameFlags[1] = net_Process.rules.host.share1;
    // Two team colours are drawn from math_RandomRange(0, 31). When they are equal, team A's
    // colour is replaced with RULES_COLOUR_COLLISION.
    net_Process.rules.rules_Ctf.colour[RULES_TEAM_B] = math_RandomRange(0, 31);
    net_Process.rules.rules_Ctf.colour[RULES_TEAM_A] = math_RandomRange(0, 31);
    if (net_Process.rules.rules_Ctf.colour[RULES_TEAM_A] == net_Process.rules.rules_Ctf.colour[RULES_TEAM_B])
        net_Process.rules.rules_Ctf.colour[RULES_TEAM_A] = RULES_COLOUR_COLLISION;
    Install(r);
}

void rules_DeathmatchStart(void) {
    RulesRecord* r = &net_Process.rules.rules_Deathmatch;
    memset(r, 0, sizeof *r);
    net_Process.rules.rules_DeathmatchRounds = 0;
    r->playerKilled = DmPlayerKilled;
    r->playerObjectMade = DmPlayerObjectMade;
    r->objectSide = DmSide;
    r->staticSide = DmSide;
    r->playerJoined = DmPlayerJoined;
    r->scorePenalty = DmScorePenalty;
    r->scoreChanged = DmScoreChanged;
    r->playerLeft = DmPlayerLeft;
    r->startupFields = DmStartupFields;
    r->deathmatchPlayer = DmPlayerTimer;
    mnu_HostOptionsGet(0, &net_Process.rules.host);
    net_Process.rules.rules_Settings.playerSlots = net_Process.rules.host.player;
    // In deathmatch, host share1 turns respawn on, and share2 is the score limit used by
    // DmScoreChanged.
    net_Process.rules.rules_Settings.respawn = net_Process.rules.host.share1 ? 1 : 0;
    net_Process.rules.rules_Settings.gameFlags[0] = net_Process.rules.host.blackouts;
    net_Process.rules.rules_Settings.gameFlags[1] = 0;
    tacmap_SquadronBufferInit();
    Install(r);
}

int32_t rules_ObjectTeam(const ObjectRecord* o) {
    // Team marks count only on static objects. Team A is tested first, so an object with both bits
    // set counts as team A.
    if (!o || !(o->flags & FLAG_STATIC)) return -1;
    if (o->flags & FLAG_TEAM_A) return RULES_TEAM_A;
    if (o->flags & FLAG_TEAM_B) return RULES_TEAM_B;
    return -1;
}

void rules_AnnounceDestroyed(const ObjectRecord* o) {
    // Objects with both the static and the airborne bit set are destroyed without an announcement.
    if (!o || (o->flags & (FLAG_STATIC | FLAG_AIRBORNE)) == (FLAG_STATIC | FLAG_AIRBORNE)) return;
    char text[TEXT_SIZE];
    obj_DisplayName(o, text, sizeof text);
    text_CatZ(text, GameText(RULES_TEXT_DESTROYED), sizeof text);
    Server_CallSendText(text, SERVER_TO_ALL, 0, 0);
}

// ---- The server's calls ----

void Server_SelectRules(void) {
    level_RandomWarmUp();
    // Single player overrides the host's game type. Game type 0 starts deathmatch, and any other
    // value starts capture the flag.
    if (world_Process.level.level_GameMode.singlePlayer)
        rules_SinglePlayerStart();
    else if (settings_Process.app_Settings.HOST_GAME_TYPE == 0)
        rules_DeathmatchStart();
    else
        rules_CaptureTheFlagStart();
}

void Server_RulesFrame(void) {
    RulesRecord* r = rules_Current();
    // Only a round-end pause installs a frame hook, so outside a pause this does nothing.
    if (r && r->frame) r->frame();
}

// A player reset to its start point (and a restart): the deathmatch timer.
void Server_RulesReset(int32_t slot) {
    RulesRecord* r = rules_Current();
    if (r && r->deathmatchPlayer) r->deathmatchPlayer(slot);
}

// A crash: the penalty while the aircraft still flew, then the dead
// player's object.
void Server_RulesDeath(int32_t slot) {
    RulesRecord* r = rules_Current();
    if (!r) return;
    // The penalty runs first, while the aircraft still has hit points, because the
    // capture-the-flag penalty only hits a living player.
    if (r->scorePenalty) r->scorePenalty(slot);
    if (r->playerKilled) r->playerKilled(slot);
}

// A player shot down by another: his object as the rules have it (the
// respawn wait of a deathmatch); the kill itself costs him nothing.
void Server_RulesKilled(int32_t slot) {
    RulesRecord* r = rules_Current();
    if (r && r->playerKilled) r->playerKilled(slot);
}

bool Server_RulesRoundOver(void) { return RoundEnding(); }

void Server_RulesScore(int32_t slot) {
    RulesRecord* r = rules_Current();
    if (r && r->scoreChanged) r->scoreChanged(slot);
}

void Server_RulesDeathmatchEnd(void) {
    // Only a running deathmatch that is not already in its pause ends; the winner is the serial of
    // the server's player object.
    if (rules_Current() != &net_Process.rules.rules_Deathmatch || RoundEnding()) return;
    uint32_t winner = net_Process.server.ServerPlayerObject ? net_Process.server.ServerPlayerObject->serial : 0;
    Server_CallQueueEvent(EVENT_DM_OVER, winner, nullptr, SERVER_TO_ALL, 0, 0, RULES_RETRIES);
    plat_SimLog("rules", "dm over winner=%u", winner);
    RoundEndStart(DmRoundEndWait);
    Server_AnnounceRefresh();
}

void Server_RulesGameEnd(void) {
    if (rules_Current() == &net_Process.rules.rules_Deathmatch)
        Server_RulesDeathmatchEnd();
    else if (rules_Current() == &net_Process.rules.rules_CaptureTheFlag)
        CtfRoundEnd(net_Process.rules.rules_Ctf.flags[RULES_TEAM_B] > net_Process.rules.rules_Ctf.flags[RULES_TEAM_A]
                        ? RULES_TEAM_B
                        : RULES_TEAM_A);
}

void Server_RulesNextMap(void) {
    RulesRecord* r = rules_Current();
    if (r == &net_Process.rules.rules_Deathmatch)
        NextMap(&net_Process.rules.rules_DeathmatchRounds, 1);
    else if (r == &net_Process.rules.rules_CaptureTheFlag)
        NextMap(&net_Process.rules.rules_Ctf.rounds, 2);
    else
        return;
    // The map changes at once and any round-end pause is dropped. Single player returns before
    // this and keeps its hooks untouched.
    r->frame = nullptr;
}

void Server_RulesFlagEnd(int32_t side) {
    if (rules_Current() != &net_Process.rules.rules_CaptureTheFlag) return;
    // Only the side's lowest bit is used as the winning team index.
    CtfRoundEnd(side & 1);
}

// ---- Static objects ----

void Server_StaticDamage(ObjectRecord* o) {
    // An object already at zero hit points takes no more damage and is never destroyed twice.
    if (!o || o->hitPoints <= 0) return;
    FixWorldPos at = o->position;
    Server_CallQueueEvent(EVENT_DEBRIS, 0, &at, SERVER_IN_RANGE, 0, 0x2F80000u, 2);
    TriggerPost(0, o->missionObject, 4);
    // The scale is 16.16 fixed point, so damage 40 at scale 0x8000 does 20. The product is formed
    // in 64 bits so it cannot overflow.
    int64_t damage = (static_cast<int64_t>(sim_ServerLevel.weapon_hit.sim_HitRecord.damage) * sim_ServerLevel.weapon_hit.sim_HitRecord.scale) >> 16;
    int64_t left = o->hitPoints - damage;
    // Hit points 50 minus 20 leaves 30 and the object survives; the cap keeps the result within
    // int16_t.
    if (left > 0) {
        o->hitPoints = static_cast<int16_t>(left > INT16_MAX ? INT16_MAX : left);
        return;
    }
    // Destruction order: announce, post the trigger, draw as destroyed, send the explosion and the
    // static change, tell the AI, then the game type's hook, the death routine, and unlinking.
    o->hitPoints = 0;
    rules_AnnounceDestroyed(o);
    TriggerPost(0, o->missionObject, 11);
    o->drawKind = OBJ_DRAW_DESTROYED;
    Server_CallQueueEvent(EVENT_GRNDEXPLODE, o->serial, &at, SERVER_IN_RANGE, 0, 0x3E580000u, RULES_RETRIES);
    Server_CallQueueEvent(EVENT_STATICMODIFY, o->modelSlot, &at, SERVER_TO_ALL, 0, 0, RULES_RETRIES);
    ai_ObjectDestroyed(o);
    TriggerPost(0, o->missionObject, 0);
    if (!(o->flags & FLAG_KEEPS_THINK)) o->think = nullptr;
    // The capture-the-flag hook runs here, after the think routine is cleared but before the
    // object leaves its type list.
    if (RulesRecord* r = rules_Current(); r && r->objectDestroyed) r->objectDestroyed(o);
    o->aiClass = 0;
    if (o->death) o->death(o);
    obj_TypeListUnlink(o);
    // Other objects' references to this object are replaced last, after it is unlinked from its
    // type list.
    obj_ReplaceTargetRefs(o);
}

