// Player aircraft damage and deaths on the server, the crash line, the kill
// announcement and the clearing of targets on a dead aircraft.
#include <cstring>

#include "base/math.h"
#include "base/text.h"
#include "net/client.h"
#include "net/msg.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "base/appstr.h"
#include "sim/hit.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"


namespace {

constexpr uint32_t DEBRIS_RANGE = 0x2F80000u;
constexpr uint32_t EXPLOSION_RANGE = 0x3E580000u;
constexpr int32_t RELIABLE = 0x400;
constexpr uint32_t TEXT_CRASH = 564;  // 564..571: one name
constexpr uint32_t TEXT_KILL = 580;   // 580..587: killer, then victim

bool SinglePlayer(void) { return world_Process.level.level_GameMode.singlePlayer != 0; }

// A slot in use, or null.
PlayerSlot* SlotAt(int32_t i) {
    if (!net_Flight.server.Server.player || i < 0 || i >= SERVER_PLAYERS || !net_Flight.server.Server.player[i].inUse)
        return nullptr;
    return &net_Flight.server.Server.player[i];
}

const char* NameOf(const PlayerSlot* s) { return s && s->name ? s->name : ""; }

// A text event to everyone (value 0) from one of eight lines chosen at random.
void SendRandomLine(uint32_t first, const char* name1, const char* name2) {
    const char* format = app_StringGet(first + (math_Random() & 7));
    if (!format) return;
    char text[256];
    text_Format(format, text, sizeof text, name1, name2);
    Server_CallSendText(text, SERVER_TO_ALL, 0, 0);
}

// The end of an aircraft: the victim learns it died, everyone near sees it
// blow up, and in single player the local client's trigger fires.
void Kill(ObjectRecord* a, int32_t slot, uint32_t deathKind) {
    a->hitPoints = 0;
    FixWorldPos at = a->position;
    Server_CallQueueEvent(EVENT_BEENKILLED, deathKind, &at, SERVER_TO_PLAYER, slot, 0, RELIABLE);
    Server_ClearTargetsOf(a);
    Server_CallQueueEvent(EVENT_AIREXPLODE, a->serial, &at, SERVER_IN_RANGE, 0, EXPLOSION_RANGE, RELIABLE);
    if (SinglePlayer()) Client_SendPlayerTrig(0, 11);
}

// A player shot down by a unit (a site's missile, an AI aircraft's gun) in
// a network game: everyone is told what brought him down, and the rules take
// the death as they take a crash (its penalty, the respawn countdown), so
// that no death goes untold or leaves the server's record dead while its
// pilot flies again.
void UnitKill(const ObjectRecord* unit, int32_t victim) {
    if (SinglePlayer()) return;
    char name[64] = "";
    if (unit) obj_DisplayName(unit, name, sizeof name);
    SendRandomLine(TEXT_KILL, name[0] ? name : "?", NameOf(SlotAt(victim)));
    Server_RulesDeath(victim);
}

}  // namespace

int32_t Server_SlotOfAircraft(const ObjectRecord* aircraft) {
    if (!aircraft || !net_Flight.server.Server.player) return -1;
    for (int32_t i = 0; i < SERVER_PLAYERS; i++)
        if (net_Flight.server.Server.player[i].inUse && net_Flight.server.Server.player[i].aircraft == aircraft) return i;
    return -1;
}

bool Server_SlotNoDamage(const PlayerSlot* s) {
    // A remote client's own flags are not trusted in a network game.
    return s && (s->playerFlags & SLOT_FLAG_NO_DAMAGE) && !(!SinglePlayer() && s->remote);
}

void Server_TargetsForget(const ObjectRecord* object) {
    if (!object) return;
    for (ObjectRecord* o = net_Flight.server.Server.objects; o; o = o->next)
        if (o->target == object) o->target = nullptr;
}

void Server_ClearTargetsOf(ObjectRecord* object) {
    if (!object) return;
    Server_TargetsForget(object);
    if (!SinglePlayer()) return;
    obj_TypeListUnlink(object);
    obj_ReplaceTargetRefs(object);
}

void Server_PlayerAircraftHit(ObjectRecord* a) {
    const int32_t victim = Server_SlotOfAircraft(a);
    PlayerSlot* v = SlotAt(victim);
    if (!v || a->hitPoints <= 0 || Server_NoCollision() || a->frameCounter > 0 || Server_RulesRoundOver()) return;
    // The hitter's slot when a player's aircraft hit: a hit a client reports
    // is the sender's aircraft; a weapon is its launcher's, so that a
    // player's missile scores for him; a unit has none.
    const ObjectRecord* hitter = sim_ServerLevel.weapon_hit.sim_HitRecord.hitter;
    int32_t killer = Server_SlotOfAircraft(hitter);
    if (!SlotAt(killer) && hitter) killer = Server_SlotOfAircraft(hitter->owner);
    PlayerSlot* k = SlotAt(killer);
    if (!SinglePlayer() && k && k != v && k->side != -1 && k->side == v->side) return;
    if (Server_NoDamage() || Server_SlotNoDamage(k)) return;

    FixWorldPos at = a->position;
    Server_CallQueueEvent(EVENT_DEBRIS, (uint32_t)sim_ServerLevel.weapon_hit.sim_HitRecord.debris, &at, SERVER_IN_RANGE, 0, DEBRIS_RANGE, 2);
    // Damage is the 16.16 product; its 64-bit form cannot overflow.
    const int64_t damage = ((int64_t)sim_ServerLevel.weapon_hit.sim_HitRecord.damage * sim_ServerLevel.weapon_hit.sim_HitRecord.scale) >> 16;
    const int64_t left = (int64_t)a->hitPoints - damage;
    // The victim's own client learns what the hit left him (a kill follows
    // as its own event).
    Server_CallQueueEvent(EVENT_BEENHIT, msg_BeenHitValue(sim_ServerLevel.weapon_hit.sim_HitRecord.weaponType, left), &at, SERVER_TO_PLAYER,
                          victim, 0, RELIABLE);
    // Whose weapon it was: its launcher's mission object number (a unit's,
    // or the player start's of a player's aircraft).
    const ObjectRecord* source = hitter && hitter->owner ? hitter->owner : hitter;
    plat_SimLog("player", "hit serial=%u weapon=%d by=%u from=%u damage=%lld hp=%lld", a->serial,
                sim_ServerLevel.weapon_hit.sim_HitRecord.weaponType, sim_ServerLevel.weapon_hit.sim_HitRecord.serial, source ? (unsigned)source->missionObject : 0u,
                (long long)damage, (long long)(left > 0 ? left : 0));
    if (left > 0) {
        a->hitPoints = (int16_t)(left > INT16_MAX ? INT16_MAX : left);
        return;
    }
    Kill(a, victim, (uint32_t)Server_DeathKind);
    if (k) {
        Server_AnnounceKill(killer, victim);
        Server_RulesKilled(victim);
    } else {
        UnitKill(source, victim);
    }
}

void Server_PlayerExploded(void) {
    PlayerSlot* s = net_Process.server.ServerPlayerPtr;
    ObjectRecord* a = s ? s->aircraft : nullptr;
    if (!a || Server_NoCollision() || Server_NoDamage() || Server_SlotNoDamage(s) || a->hitPoints <= 0) return;
    Kill(a, (int32_t)(s - net_Flight.server.Server.player), 0);
}

void Server_CrashTextSend(void) {
    const PlayerSlot* s = net_Process.server.ServerPlayerPtr;
    if (!s) return;
    SendRandomLine(TEXT_CRASH, NameOf(s), "");
}

void Server_AnnounceKill(int32_t killerSlot, int32_t victimSlot) {
    PlayerSlot* k = SlotAt(killerSlot);
    PlayerSlot* v = SlotAt(victimSlot);
    if (!k || !v || k == v || SinglePlayer()) return;
    if (k->side != v->side || k->side == -1) {
        k->score++;
        Server_RulesScore(killerSlot);
    }
    SendRandomLine(TEXT_KILL, NameOf(k), NameOf(v));
    net_Process.server_event.Server_OutgoingEvent = ServerOutgoingEvent{};
    net_Process.server_event.Server_OutgoingEvent.kind = SERVER_TO_ALL;
    Server_QueueScores();
}
