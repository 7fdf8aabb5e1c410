// Hits on player aircraft on the server, deaths, the crash line and the kill
// announcement: what each does to hit points and scores, and which events
// and texts it queues.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/file_fixture.h"
#include "base/filetable.h"
#include "cockpit/tacmap.h"
#include "fixtures/cvar.h"
#include "mkdata.h"
#include "net/msg.h"
#include "net/rules.h"
#include "net/server.h"
#include "net/server_calls.h"
#include "net/upcalls.h"
#include "net/net_state.h"
#include "base/appstr.h"
#include "sim/hit.h"
#include "base/settings.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "sim/upcalls.h"
#include "world/gamemode.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

// What the server queued, oldest first: event ids, and the texts.
struct Queued {
    std::vector<uint16_t> ids;
    std::vector<std::string> texts;
};

Queued Queue(void) {
    Queued q;
    for (ListNode* n = net_Flight.server.Server.eventQueue; n; n = n->next) {
        const NetQueuedMessage* e = reinterpret_cast<const NetQueuedMessage*>(n);
        q.ids.insert(q.ids.begin(), e->record[0]);
        MsgEventText t;
        if (e->record[0] == EVENT_TEXT && msg_EventTextDecode(e->record, e->length, &t) == 0)
            q.texts.insert(q.texts.begin(), t.text);
    }
    return q;
}

class DeathTest : public FileEnv {
protected:
    // The server reads the console's no-damage and no-collision switches
    // from the registry: the tests set them there.
    CvarGuard cvars_;
    ObjectRecord aircraft[3]{};
    ObjectRecord weapon{};
    ObjectRecord hunter{};

    void SetUp() override {
        FileEnv::SetUp();
        ASSERT_EQ(mkdata_WriteAppStrings("."), 0);
        app_StringTable = file_TableLoad("appstr.bin");
        ASSERT_NE(app_StringTable, nullptr);
        world_Process.level.level_GameMode = GameModeFlags{1, 1, 0, 1, 0};
        ASSERT_EQ(Server_RecordCreate(), 0);
        static const char* const names[3] = {"Ann", "Bob", "Cy"};
        for (int32_t i = 0; i < 3; i++) {
            PlayerSlot* s = &net_Flight.server.Server.player[i];
            ASSERT_EQ(Server_PlayerMemCreate(i), 0);
            s->inUse = 1;
            s->active = 1;
            s->name = names[i];
            s->side = i;
            aircraft[i].serial = 101 + 2 * (uint32_t)i;
            aircraft[i].hitPoints = 1024;
            aircraft[i].hit = Server_PlayerAircraftHit;
            s->aircraft = &aircraft[i];
        }
        // An AI unit that hunts the victim.
        hunter.target = &aircraft[0];
        net_Flight.server.Server.objects = &hunter;
        cvar_Set(CVAR_NO_COLLISION, 0);
        cvar_Set(CVAR_NO_DAMAGE, 0);
    }
    void TearDown() override {
        net_Flight.server.Server = {};
        net_Process.server.ServerPlayerPtr = nullptr;
        net_Process.server.ServerPlayerObject = nullptr;
        world_Process.level.level_GameMode = GameModeFlags{};
        sim_ServerLevel.weapon_hit.sim_HitRecord = SimHitRecord{};
        app_StringFileFree();
        FileEnv::TearDown();
    }
    void Hit(ObjectRecord* hitter, int32_t damage, int32_t scale = 0x10000) {
        sim_ServerLevel.weapon_hit.sim_HitRecord = SimHitRecord{};
        sim_ServerLevel.weapon_hit.sim_HitRecord.hitter = hitter;
        sim_ServerLevel.weapon_hit.sim_HitRecord.damage = damage;
        sim_ServerLevel.weapon_hit.sim_HitRecord.scale = scale;
        aircraft[0].hit(&aircraft[0]);
    }
};

constexpr uint16_t HIT[] = {EVENT_DEBRIS, EVENT_BEENHIT};
constexpr uint16_t KILL[] = {EVENT_DEBRIS, EVENT_BEENHIT, EVENT_BEENKILLED, EVENT_AIREXPLODE};
// A unit's kill in a network game: the line that tells everyone.
constexpr uint16_t UNIT_KILL[] = {EVENT_DEBRIS, EVENT_BEENHIT, EVENT_BEENKILLED, EVENT_AIREXPLODE, EVENT_TEXT};
constexpr uint16_t UNIT_KILL_RULED[] = {EVENT_DEBRIS,     EVENT_BEENHIT, EVENT_BEENKILLED,
                                        EVENT_AIREXPLODE, EVENT_TEXT,    EVENT_SCORES};
constexpr uint16_t ANNOUNCED[] = {EVENT_DEBRIS,     EVENT_BEENHIT, EVENT_BEENKILLED,
                                  EVENT_AIREXPLODE, EVENT_TEXT,    EVENT_SCORES};

template <size_t N>
std::vector<uint16_t> Ids(const uint16_t (&a)[N]) {
    return std::vector<uint16_t>(a, a + N);
}

TEST_F(DeathTest, HitsOnAPlayerAircraft) {
    struct Case {
        const char* what;
        int32_t singlePlayer;
        int16_t hitPoints;
        uint32_t countdown;
        int32_t hitterSlot;     // -1: a weapon, -2: a weapon slot 1 launched
        int32_t hitterSide;     // the hitter's slot side; the victim is on side 0
        int32_t victimSide;
        int32_t noDamage, noCollision;
        uint8_t hitterFlags;
        int32_t damage, scale;
        int16_t hitPointsAfter;
        std::vector<uint16_t> events;
        int32_t killerScore;
    };
    const std::vector<uint16_t> none;
    const Case cases[] = {
        {"a hit that leaves 1", 0, 81, 0, 1, 1, 0, 0, 0, 0, 80, 0x10000, 1, Ids(HIT), 0},
        {"half the damage at scale 0.5", 0, 100, 0, 1, 1, 0, 0, 0, 0, 80, 0x8000, 60, Ids(HIT), 0},
        {"a hit that leaves exactly 0 kills", 0, 80, 0, 1, 1, 0, 0, 0, 0, 80, 0x10000, 0, Ids(ANNOUNCED), 1},
        {"a dead aircraft", 0, 0, 0, 1, 1, 0, 0, 0, 0, 80, 0x10000, 0, none, 0},
        {"during the respawn countdown", 0, 80, 5, 1, 1, 0, 0, 0, 0, 80, 0x10000, 80, none, 0},
        {"the same side in a network game", 0, 80, 0, 1, 0, 0, 0, 0, 0, 80, 0x10000, 80, none, 0},
        {"no side hits and scores against all", 0, 80, 0, 1, -1, -1, 0, 0, 0, 80, 0x10000, 0, Ids(ANNOUNCED), 1},
        {"single player: no announcement", 1, 80, 0, 1, 0, 0, 0, 0, 0, 80, 0x10000, 0, Ids(KILL), 0},
        {"the no-damage switch", 0, 80, 0, 1, 1, 0, 1, 0, 0, 80, 0x10000, 80, none, 0},
        {"the no-collision switch", 0, 80, 0, 1, 1, 0, 0, 1, 0, 80, 0x10000, 80, none, 0},
        {"the shooter's no-damage flag, local", 1, 80, 0, 1, 1, 0, 0, 0, SLOT_FLAG_NO_DAMAGE, 80, 0x10000, 80, none, 0},
        {"a weapon kills without a killer", 0, 80, 0, -1, 1, 0, 0, 0, 0, 80, 0x10000, 0, Ids(UNIT_KILL), 0},
        {"single player: a unit's kill untold", 1, 80, 0, -1, 1, 0, 0, 0, 0, 80, 0x10000, 0, Ids(KILL), 0},
        {"a player's missile scores for him", 0, 80, 0, -2, 1, 0, 0, 0, 0, 80, 0x10000, 0, Ids(ANNOUNCED), 1},
        {"a huge hit does not wrap", 0, 80, 0, -1, 1, 0, 0, 0, 0, INT32_MAX, INT32_MAX, 0, Ids(UNIT_KILL), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_Flight.server.Server.eventQueue = nullptr;
        world_Process.level.level_GameMode.singlePlayer = c.singlePlayer;
        PlayerSlot& victim = net_Flight.server.Server.player[0];
        PlayerSlot& killer = net_Flight.server.Server.player[1];
        // The aircraft's own respawn countdown gates damage; the slot's join
        // countdown does not.
        victim.countdown = 7200;
        aircraft[0].frameCounter = (int32_t)c.countdown;
        victim.side = c.victimSide;
        killer.side = c.hitterSide;
        killer.score = 0;
        killer.playerFlags = c.hitterFlags;
        aircraft[0].hitPoints = c.hitPoints;
        hunter.target = &aircraft[0];
        cvar_Set(CVAR_NO_DAMAGE, c.noDamage);
        cvar_Set(CVAR_NO_COLLISION, c.noCollision);
        weapon.owner = c.hitterSlot == -2 ? &aircraft[1] : nullptr;
        Hit(c.hitterSlot >= 0 ? &aircraft[c.hitterSlot] : &weapon, c.damage, c.scale);
        EXPECT_EQ(aircraft[0].hitPoints, c.hitPointsAfter);
        EXPECT_EQ(Queue().ids, c.events);
        EXPECT_EQ(killer.score, c.killerScore);
        // A death leaves nobody aiming at the wreck.
        EXPECT_EQ(hunter.target == nullptr, c.hitPointsAfter == 0 && c.hitPoints > 0);
    }
}

// In a deathmatch with respawns a site's missile that shoots a player down
// is told to everyone with the victim's name, and the rules take the death
// as a crash: a point off his score, the scores sent, and the respawn
// countdown that keeps further hits off his record until he may fly again.
TEST_F(DeathTest, AUnitsKillInADeathmatchIsToldAndRuled) {
    const ScopedValue keepSettings(settings_Process.app_Settings);
    settings_Process.app_Settings.DEATHMATCH_SPIN_DEATHS = 1;
    rules_DeathmatchStart();
    weapon.owner = &hunter;
    net_Flight.server.Server.player[0].score = 3;
    aircraft[0].hitPoints = 80;
    Hit(&weapon, 80);
    const Queued q = Queue();
    EXPECT_EQ(q.ids, Ids(UNIT_KILL_RULED));
    ASSERT_EQ(q.texts.size(), 1u);
    EXPECT_NE(q.texts[0].find("Ann"), std::string::npos) << q.texts[0];
    EXPECT_EQ(net_Flight.server.Server.player[0].score, 2);
    EXPECT_EQ(aircraft[0].frameCounter, RULES_RESPAWN_DELAY);
    net_Flight.server.Server.rules = nullptr;
    net_Process.squadron.tacmap_SquadronBuffer = nullptr;
}

// In a deathmatch with respawns another player's kill costs the victim
// nothing but starts his respawn wait: hits in it count nothing. Every hit
// tells the victim what it left him. Once a kill has ended the round, no
// hit counts during the round's pause either.
TEST_F(DeathTest, APlayersKillInADeathmatchStartsTheRespawnWait) {
    const ScopedValue keepSettings(settings_Process.app_Settings);
    settings_Process.app_Settings.DEATHMATCH_SPIN_DEATHS = 1;
    settings_Process.app_Settings.DEATHMATCH_KILLS_PER_ROUND = 2;
    rules_DeathmatchStart();
    net_Flight.server.Server.player[0].score = 3;
    net_Flight.server.Server.player[0].side = -1;
    net_Flight.server.Server.player[1].side = -1;
    auto beenHit = [] {
        for (ListNode* n = net_Flight.server.Server.eventQueue; n; n = n->next) {
            const NetQueuedMessage* e = reinterpret_cast<const NetQueuedMessage*>(n);
            MsgEventCommon c;
            if (e->record[0] == EVENT_BEENHIT && msg_EventCommonDecode(e->record, e->length, &c) == 0)
                return (int64_t)c.value;
        }
        return (int64_t)-1;
    };
    aircraft[0].hitPoints = 100;
    Hit(&aircraft[1], 80);
    EXPECT_EQ(aircraft[0].hitPoints, 20);
    EXPECT_EQ(msg_BeenHitPoints((uint32_t)beenHit()), 20);
    EXPECT_EQ(msg_BeenHitWeapon((uint32_t)beenHit()), 0);
    net_Flight.server.Server.eventQueue = nullptr;
    Hit(&aircraft[1], 80);
    EXPECT_EQ(aircraft[0].hitPoints, 0);
    EXPECT_EQ(msg_BeenHitPoints((uint32_t)beenHit()), 0);
    EXPECT_EQ(net_Flight.server.Server.player[1].score, 1);
    EXPECT_EQ(net_Flight.server.Server.player[0].score, 3);
    EXPECT_EQ(aircraft[0].frameCounter, RULES_RESPAWN_DELAY);
    // Back at his spawn point, whole: the wait still holds hits off.
    aircraft[0].hitPoints = 1024;
    net_Flight.server.Server.eventQueue = nullptr;
    Hit(&aircraft[1], 80);
    EXPECT_EQ(aircraft[0].hitPoints, 1024);
    EXPECT_TRUE(Queue().ids.empty());
    // The second kill ends the round; in its pause hits count nothing.
    aircraft[0].frameCounter = 0;
    aircraft[0].hitPoints = 80;
    Hit(&aircraft[1], 80);
    EXPECT_EQ(net_Flight.server.Server.player[1].score, 2);
    aircraft[0].frameCounter = 0;
    aircraft[0].hitPoints = 1024;
    net_Flight.server.Server.eventQueue = nullptr;
    Hit(&aircraft[1], 80);
    EXPECT_EQ(aircraft[0].hitPoints, 1024);
    EXPECT_TRUE(Queue().ids.empty());
    net_Flight.server.Server.rules = nullptr;
    net_Process.squadron.tacmap_SquadronBuffer = nullptr;
}

// The kill line names the killer first; a kill within a side is announced
// without a point, a kill of oneself not at all.
TEST_F(DeathTest, KillAnnouncement) {
    Server_AnnounceKill(1, 2);
    Queued q = Queue();
    ASSERT_EQ(q.texts.size(), 1u);
    const std::string& line = q.texts[0];
    ASSERT_NE(line.find("Bob"), std::string::npos);
    ASSERT_NE(line.find("Cy"), std::string::npos);
    EXPECT_LT(line.find("Bob"), line.find("Cy")) << line;
    EXPECT_EQ(net_Flight.server.Server.player[1].score, 1);

    net_Flight.server.Server.eventQueue = nullptr;
    net_Flight.server.Server.player[2].side = 1;
    Server_AnnounceKill(1, 2);
    EXPECT_EQ(Queue().texts.size(), 1u);
    EXPECT_EQ(net_Flight.server.Server.player[1].score, 1);

    net_Flight.server.Server.eventQueue = nullptr;
    Server_AnnounceKill(1, 1);
    Server_AnnounceKill(1, 7);
    EXPECT_TRUE(Queue().ids.empty());
}

// The aircraft's own report of its explosion: killed without a killer,
// unless a switch or its flag protects it or it is dead already.
TEST_F(DeathTest, ReportedExplosion) {
    struct Case {
        const char* what;
        int16_t hitPoints;
        int32_t noDamage;
        uint8_t flags;
        std::vector<uint16_t> events;
    } cases[] = {
        {"alive", 500, 0, 0, {EVENT_BEENKILLED, EVENT_AIREXPLODE}},
        {"already dead", 0, 0, 0, {}},
        {"the no-damage switch", 500, 1, 0, {}},
        {"its no-damage flag", 500, 0, SLOT_FLAG_NO_DAMAGE, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        net_Flight.server.Server.eventQueue = nullptr;
        aircraft[0].hitPoints = c.hitPoints;
        net_Flight.server.Server.player[0].playerFlags = c.flags;
        cvar_Set(CVAR_NO_DAMAGE, c.noDamage);
        net_Process.server.ServerPlayerPtr = &net_Flight.server.Server.player[0];
        Server_PlayerExploded();
        EXPECT_EQ(Queue().ids, c.events);
        EXPECT_EQ(aircraft[0].hitPoints, c.events.empty() ? c.hitPoints : 0);
    }
}

TEST_F(DeathTest, CrashLineNamesThePlayer) {
    net_Process.server.ServerPlayerPtr = &net_Flight.server.Server.player[2];
    Server_CrashTextSend();
    Queued q = Queue();
    ASSERT_EQ(q.texts.size(), 1u);
    EXPECT_NE(q.texts[0].find("Cy"), std::string::npos) << q.texts[0];
}

// In single player a dead object also leaves the type list, and no listed
// object keeps it as a target.
TEST_F(DeathTest, ClearingTargets) {
    ObjectRecord listed{};
    obj_TypeListReset();
    obj_TypeListPush(&aircraft[0]);
    obj_TypeListPush(&listed);
    listed.target = &aircraft[0];
    for (int32_t single : {0, 1}) {
        world_Process.level.level_GameMode.singlePlayer = single;
        hunter.target = &aircraft[0];
        Server_ClearTargetsOf(&aircraft[0]);
        EXPECT_EQ(hunter.target, nullptr);
        EXPECT_EQ(aircraft[0].typeLinked, single ? 0 : 1);
        EXPECT_EQ(listed.target == nullptr, single == 1);
    }
    obj_TypeListReset();
}

}  // namespace
