// Weapons at work: the held gun, blasts and their falloff, flak's dangerous
// frames, the AI launch entries, silent decoys from the network and the
// team-mate rule of missile creation.
#include <gtest/gtest.h>

#include <string>

#include "platform/simlog.h"
#include "base/runner.h"
#include "sim/hit.h"
#include "sim/ord.h"
#include "sim/sim_state.h"
#include "target_fixture.h"
#include "world/dcbpool.h"
#include "world/gamemode.h"
#include "world/levelseq.h"
#include "world/objarray.h"
#include "world/pak.h"
#include "world/world_state.h"

namespace {

// What the last damage routine call saw.
struct Seen {
    // The object whose damage routine made this call.
    ObjectRecord* victim;
    // A copy of the shared hit record taken during the call, because the next hit overwrites
    // sim_HitRecord before the test gets to inspect it.
    SimHitRecord record;
};
// Every recorded damage call, in call order; SetUp empties it, and the proximity test empties it
// again before each case.
std::vector<Seen> g_hits;
// Installed as an object's hit routine. It reads the global record the caller filled in for this
// very hit, so it only gives a true picture while it runs inside that call.
void Record(ObjectRecord* o) { g_hits.push_back(Seen{o, sim_ServerLevel.weapon_hit.sim_HitRecord}); }

// Counts occurrences of what in text, resuming one character past each match, so overlapping
// matches count too: "aaa" holds "aa" twice. The sound patterns end in a space so that "sound 14 "
// cannot also match a longer number such as "sound 140".
int32_t Count(const std::string& text, const std::string& what) {
    int32_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

class WeaponHit : public TargetEnv {
protected:
    // Sixteen common records cover the bombs, bullets and flak of each test. The emptied server
    // chain means only objects linked through Victim can be found, and the cleared statistics let
    // the counts below be asserted exactly.
    void SetUp() override {
        TargetEnv::SetUp();
        MakePool(&world_ServerLevel.objarray.level_ServerArrays.common, sizeof(_COMMON_DCB), 16);
        sim_Flight.weapon_fly.weapon_LaunchRecord = WeaponLaunchRecord{};
        world_Flight.levelseq.level_ServerTables.objectList = nullptr;
        g_hits.clear();
        // The tests read sound and event lines from captured stderr, so the variable is cleared
        // and the logger reset before each one.
        unsetenv("KRX_SIMLOG");
        plat_SimLogReset();
        // Single player is the default here; the team-mate test changes it for each case.
        world_Process.level.level_GameMode.singlePlayer = 1;
        sim_Process.weapon_hit.weapon_Stats = WeaponStats{};
        plane_WeaponStatsClear();
    }
    // Resets what SetUp and the tests changed, so the next test starts with an empty chain, no
    // decoy lists and single player off.
    void TearDown() override {
        plane_WeaponStatsClear();
        world_Flight.levelseq.level_ServerTables.objectList = nullptr;
        world_Process.level.level_GameMode.singlePlayer = 0;
        sim_Flight.weapon.weapon_FlareList = sim_Flight.weapon.weapon_ChaffList = nullptr;
        TargetEnv::TearDown();
    }
    // An object of the server's chain with the recording damage routine.
    ObjectRecord* Victim(int32_t dx, int32_t dy, int32_t dz) {
        ObjectRecord* o = Make(dx, dy, dz);
        // Routing every hit through Record makes it visible in g_hits.
        o->hit = Record;
        // Putting the object on the server's object chain is what makes it a candidate for the
        // blast and the hit searches these tests drive.
        net_ObjectListLink(&world_Flight.levelseq.level_ServerTables.objectList, o);
        return o;
    }
};

}  // namespace

TEST_F(WeaponHit, HeldGunFiresEveryFewFramesAndStartsItsSoundAfterQuiet) {
    // Gun rounds come from the client pool, so a fall in its free count is how a shot is detected;
    // 64 records cover all 28 frames.
    MakePool(&world_ClientLevel.objarray.level_ClientArrays.common, sizeof(_COMMON_DCB), 64);
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    ASSERT_NE(ord_PanelAdd(Row("M61A1"), 500, 500, -1), nullptr);
    ord_PanelsSort();
    weapon_Select(Row("M61A1"));
    sim_Process.plane.plane_CurrentDescriptor.gunParameters[2] = 0x10000;
    // The last firing sound lies far in the past, so the first burst must open with subtype 14.
    sim_Process.weapon.weapon_RowState[0].lastFiringSound = -1000;
    struct Burst {
        int32_t frames, quietAfter;
        int32_t starts;   // subtype 14 expected in this burst
    } bursts[] = {{12, 25, 1}, {8, 10, 1}, {8, 0, 0}};
    // Set far enough back that the first shot passes the interval check.
    int32_t lastShotTick = -100;
    for (const Burst& b : bursts) {
        testing::internal::CaptureStderr();
        const int32_t freeBefore = net_DcbPoolFreeCount(&world_ClientLevel.objarray.level_ClientArrays.common);
        for (int32_t i = 0; i < b.frames; i++) {
            // One tick per trigger call, so the M61A1's release interval of 4 shows up as at least
            // four ticks between two releases.
            runner_Process.app_TickCount++;
            const int32_t before = net_DcbPoolFreeCount(&world_ClientLevel.objarray.level_ClientArrays.common);
            weapon_LaunchGun(player);
            if (net_DcbPoolFreeCount(&world_ClientLevel.objarray.level_ClientArrays.common) != before) {
                const int32_t now = static_cast<int32_t>(runner_Process.app_TickCount.load());
                EXPECT_GE(now - lastShotTick, 4) << "released within the interval";
                lastShotTick = now;
            }
        }
        const std::string log = testing::internal::GetCapturedStderr();
        const int32_t shots = freeBefore - net_DcbPoolFreeCount(&world_ClientLevel.objarray.level_ClientArrays.common);
        // With shots at least four ticks apart, 12 frames must still give at least 2 shots, and 8
        // frames at least 1.
        EXPECT_GE(shots, b.frames / 5);
        EXPECT_EQ(Count(log, "sound 14 "), b.starts) << log;
        // Every shot logs exactly one of subtypes 14 and 15, and exactly one subtype 12.
        EXPECT_EQ(Count(log, "sound 15 ") + Count(log, "sound 14 "), shots);
        EXPECT_EQ(Count(log, "sound 12 "), shots);
        // Ticks pass with the trigger released; the length of this gap decides whether the next
        // burst starts its sound again.
        runner_Process.app_TickCount += b.quietAfter;
    }
    EXPECT_GT(sim_Process.weapon_hit.weapon_Stats.shots[0], 0);
    // Ends the loadout this test created with ord_ManagerCreate.
    ord_LoadoutEnd(0);
}

TEST_F(WeaponHit, AreaBlastHitsEverythingInRangeWithFalloff) {
    // The bomb's own side stands in the chain too.
    player->flags = OBJ_FLAG_PLAYER | OBJ_FLAG_ALLIANCE_A;
    // The expected scales fall linearly from 0x10000 at the centre to 0x4000 at the MK20's radius
    // of 0x200000. Half the radius, 0x100000, gives 0x10000 - 0xC000/2 = 0xA000. Distance 0x10
    // gives 0x10000 - 6 = 0xFFFA. One unit past the radius is missed.
    struct Case {
        int32_t dx;
        bool hit;
        int32_t scale;
    } cases[] = {{0x10, true, 0xFFFA}, {0x100000, true, 0xA000}, {0x200000, true, 0x4000}, {0x200001, false, 0}};
    std::vector<ObjectRecord*> victims;
    for (const Case& c : cases) {
        ObjectRecord* v = Victim(c.dx, 0, 0);
        // The same alliance as the bomb's owner: the blast still hits them.
        v->flags = OBJ_FLAG_ALLIANCE_A;
        v->position.y = 0;
        victims.push_back(v);
    }
    weapon_SetCurrentType(Row("MK20"));
    ObjectRecord* bomb = weapon_LaunchBombObject(player, nullptr);
    ASSERT_NE(bomb, nullptr);
    // While the bomb is above the ground the call does nothing and returns 0. Moved to height 0,
    // it bursts, returns 1, logs event 0x10 and marks the bomb for removal.
    EXPECT_EQ(weapon_AreaBlast(bomb), 0) << "above the ground";
    bomb->position = FixWorldPos{kMid, 0, kMid};
    testing::internal::CaptureStderr();
    EXPECT_EQ(weapon_AreaBlast(bomb), 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("event 0x10 "), std::string::npos) << log;
    EXPECT_TRUE(bomb->pending & OBJECT_PENDING_REMOVAL);
    const _WEAPON_TYPE& row = weapon_Types[Row("MK20")];
    for (size_t i = 0; i < victims.size(); i++) {
        // If a victim were hit twice, the last record is the one checked.
        const Seen* s = nullptr;
        for (const Seen& h : g_hits)
            if (h.victim == victims[i]) s = &h;
        EXPECT_EQ(s != nullptr, cases[i].hit) << i;
        if (!s) continue;
        EXPECT_NEAR(s->record.scale, cases[i].scale, 8) << i;
        EXPECT_EQ(s->record.owner, player);
        EXPECT_EQ(s->record.kind, row.hitKind);
        // hitSpread is 0 in every row, so this range narrows to damage equal to hitValue, 16384
        // for the MK20.
        EXPECT_GE(s->record.damage, row.hitValue - row.hitSpread);
        EXPECT_LE(s->record.damage, row.hitValue + row.hitSpread);
    }
}

// A damage routine that takes every hit point: the hit destroys.
void Destroy(ObjectRecord* o) {
    // It records first, so the hit is seen. The zero hit points left behind are what the kill
    // counts below pick up.
    Record(o);
    o->hitPoints = 0;
}

// The player's bomb bursts among an aircraft it destroys, one it only
// damages, a ground unit and a static structure it destroys, and a decoy:
// the bombs' row counts five hits, one air kill and two ground kills, and
// the aircraft destroyed count takes the air kill.
TEST_F(WeaponHit, KillsCountUnderWhatTheyDestroyed) {
    player->flags = OBJ_FLAG_PLAYER;
    sim_Flight.plane_player.plane_Stats = PlanePlayerStats{};
    const struct {
        uint8_t aiClass, flags, stateFlags;
        bool destroyed;
    } victims[] = {{1, 0, OBJ_STATE_AIRBORNE, true},
                   {1, 0, OBJ_STATE_AIRBORNE, false},
                   {2, 0, OBJ_STATE_GROUND_UNIT, true},
                   {0, OBJ_FLAG_STATIC, 0, true},
                   {0, 0, 0, true}};
    // The victims stand 0x10 apart, all well inside the MK82's radius of 0x200000, so all five are
    // hit.
    int32_t dx = 0x10;
    for (const auto& v : victims) {
        ObjectRecord* o = Victim(dx, 0, 0);
        dx += 0x10;
        o->position.y = 0;
        o->aiClass = v.aiClass;
        o->flags = v.flags;
        o->stateFlags = v.stateFlags;
        // Every victim starts with 100 hit points; only Destroy takes them to 0.
        o->hitPoints = 100;
        o->hit = v.destroyed ? Destroy : Record;
    }
    weapon_SetCurrentType(Row("MK82"));
    ObjectRecord* bomb = weapon_LaunchBombObject(player, nullptr);
    ASSERT_NE(bomb, nullptr);
    bomb->position = FixWorldPos{kMid, 0, kMid};
    testing::internal::CaptureStderr();
    EXPECT_EQ(weapon_AreaBlast(bomb), 1);
    // The blast's log is captured only to keep it out of the test output.
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(g_hits.size(), 5u);
    // The bombs' slot in the statistics arrays.
    constexpr int32_t kBombs = 3;
    EXPECT_EQ(sim_Process.weapon_hit.weapon_Stats.hits[kBombs], 5);
    EXPECT_EQ(sim_Process.weapon_hit.weapon_Stats.kills[kBombs][WEAPON_KILL_AIR], 1);
    // The two ground kills are the destroyed ground unit and the static structure. The destroyed
    // decoy counts under neither kind.
    EXPECT_EQ(sim_Process.weapon_hit.weapon_Stats.kills[kBombs][WEAPON_KILL_GROUND], 2);
    // The bomb's own entry: five hits, one air and two ground kills.
    const PlaneWeaponStats* mk82 = plane_WeaponStatsEntry(Row("MK82"));
    ASSERT_NE(mk82, nullptr);
    // For the MK82's own entry, counter[1] counts hits, counter[2] air kills and counter[3] ground
    // kills.
    EXPECT_EQ(mk82->counter[1], 5);
    EXPECT_EQ(mk82->counter[2], 1);
    EXPECT_EQ(mk82->counter[3], 2);
    EXPECT_EQ(sim_Flight.plane_player.plane_Stats.kills, 1);
    // Cleared so the player's kill does not carry into later tests.
    sim_Flight.plane_player.plane_Stats = PlanePlayerStats{};
}

TEST_F(WeaponHit, FlakIsDangerousInItsLastThreeFrames) {
    // With lifetime 7, frames 4 to 6 are dangerous and frame 7 frees the flak. With lifetime 4,
    // frames 1 to 3 are dangerous and frame 4 frees it.
    struct Case {
        int32_t lifetime, firstDangerous;
    } cases[] = {{4, 1}, {7, 4}};
    for (const Case& c : cases) {
        const FixWorldPos at{kMid, kAlt, kMid};
        ObjectRecord* o = weapon_FlakCreate(player, &at);
        ASSERT_NE(o, nullptr);
        // Before the override, creation gives a lifetime from 4 to 7.
        EXPECT_GE(weapon_Fields(o)->lifetime, 4);
        EXPECT_LE(weapon_Fields(o)->lifetime, 7);
        weapon_Fields(o)->lifetime = c.lifetime;
        testing::internal::CaptureStderr();
        int32_t frames = 0, dangerous = 0, first = 0;
        while (!(o->pending & OBJECT_PENDING_REMOVAL) && frames < 20) {
            o->think(o);
            frames++;
            // A frame is dangerous when weapon_HitCheck is the second-pass routine. The
            // post-increment comparison records only the first such frame.
            if (o->secondPass == weapon_HitCheck && dangerous++ == 0) first = frames;
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(frames, c.lifetime);
        EXPECT_EQ(dangerous, 3) << "then the last frame frees it";
        EXPECT_EQ(first, c.firstDangerous);
        // These are the FLAK row's hit value and hit kind from the stores table.
        EXPECT_EQ(weapon_Fields(o)->hitValue, 640);
        EXPECT_EQ(weapon_Fields(o)->hitKind, 2);
    }
}

TEST_F(WeaponHit, AiLaunchEntries) {
    // A single AI record is enough, since the unit is the only object taken from that pool.
    MakePool(&world_ServerLevel.objarray.level_ServerArrays.ai, sizeof(_AI_DCB), 1);
    ObjectRecord* u = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.ai);
    ASSERT_NE(u, nullptr);
    // The unit's gunCountdown is only reachable through the AI record layout.
    auto* unit = reinterpret_cast<_AI_DCB*>(u);
    u->position = FixWorldPos{kMid, kAlt, kMid};
    u->hitPoints = 1;
    u->target = Aircraft(0, 0, 0x1000000);
    // Side 3 is checked again later, on the gun shot.
    u->side = 3;

    // Missile: locked on the unit's target, the fired flag until it ends.
    const FixVec3 offset{0, -0x1000, 0};
    ObjectRecord* m = weapon_AiLaunchMissile(u, Row("AI_SR_MISSILE"), &offset);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->target, u->target);
    EXPECT_EQ(weapon_Fields(m)->row, &weapon_Types[Row("AI_SR_MISSILE")]);
    EXPECT_EQ(weapon_Fields(m)->lifetime, 20);
    // The countdown stays at 1 while the missile lives, and weapon_End drops it to 0.
    EXPECT_EQ(unit->gunCountdown, 1);
    weapon_End(m);
    EXPECT_EQ(unit->gunCountdown, 0);
    // A wild weapon index falls back to row 0 rather than reading past the table.
    ObjectRecord* wild = weapon_AiLaunchMissile(u, 99, nullptr);
    ASSERT_NE(wild, nullptr);
    EXPECT_EQ(weapon_Fields(wild)->row, &weapon_Types[0]);

    // SAM: straight off the launcher, 63.28 degrees up, no drop.
    u->angles = FixAngles{0x400000, 0, 0x100000};
    ObjectRecord* sam = weapon_AiLaunchSam(u);
    ASSERT_NE(sam, nullptr);
    EXPECT_EQ(sam->angles.heading, 0x400000);
    EXPECT_EQ(sam->angles.pitch, 0x5A0000);
    EXPECT_EQ(sam->think, weapon_MissileThink);
    EXPECT_EQ(sam->target, u->target);
    EXPECT_EQ(weapon_Fields(sam)->groundHit, weapon_Explode);

    // Bomb: aimed at the target's position.
    u->angles = FixAngles{};
    ObjectRecord* bomb = weapon_AiDropBomb(u, &offset);
    ASSERT_NE(bomb, nullptr);
    // Row 8 is AI_BOMB.
    EXPECT_EQ(weapon_Fields(bomb)->row, &weapon_Types[8]);

    // Gun: the second stream is skipped by the hit search.
    ObjectRecord* b0 = weapon_AiGunShot(u, 0);
    ObjectRecord* b1 = weapon_AiGunShot(u, 1);
    ASSERT_NE(b0, nullptr);
    ASSERT_NE(b1, nullptr);
    // Bit 0x20 marks the second stream. weapon_FindHit returns nullptr for such a round, so only
    // the first stream can hit.
    EXPECT_EQ(b0->aiClass & 0x20, 0);
    EXPECT_EQ(b1->aiClass, 0x20);
    EXPECT_EQ(weapon_FindHit(b1), nullptr);
    EXPECT_EQ(b0->side, 3);
    // The first stream checks for hits as its second pass and uses weapon_TerrainHit on the
    // ground.
    EXPECT_EQ(b0->secondPass, weapon_HitCheck);
    EXPECT_EQ(weapon_Fields(b0)->groundHit, weapon_TerrainHit);
}

TEST_F(WeaponHit, DecoyFromTheNetworkIsSilent) {
    // With no owner, the decoy takes its position from the launch record.
    sim_Flight.weapon_fly.weapon_LaunchRecord.position = FixVec3{static_cast<int32_t>(kMid), static_cast<int32_t>(kAlt), static_cast<int32_t>(kMid)};
    for (int32_t silent = 0; silent < 2; silent++) {
        testing::internal::CaptureStderr();
        sim_ServerLevel.weapon_decoy.weapon_DecoySpawn.silent = static_cast<uint8_t>(silent);
        // A null owner makes this the network's creation path.
        ASSERT_NE(weapon_ChaffCreate(nullptr), nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Count(log, "sound 0 9"), silent ? 0 : 1) << log;
        // The flag is cleared by the creation it served, so the second loop pass sets it again.
        EXPECT_EQ(sim_ServerLevel.weapon_decoy.weapon_DecoySpawn.silent, 0) << "the flag serves one decoy";
    }
}

TEST_F(WeaponHit, NoMissileAtATeamMateOutsideSinglePlayer) {
    // The lock value 2 makes each missile take the player's target, which is the mate.
    ObjectRecord* mate = Aircraft(0, 0, 0x1000000);
    weapon_SetCurrentType(Row("AIM120"));
    sim_Flight.weapon_fly.weapon_LaunchLock = 2;
    player->target = mate;
    // A missile is refused only outside single player when both sides carry the same alliance
    // flag. Different alliances, no alliance flags, or single player all let it be made.
    struct Case {
        int32_t single;
        uint8_t ownFlags, mateFlags;
        bool made;
    } cases[] = {
        {0, OBJ_FLAG_PLAYER | OBJ_FLAG_ALLIANCE_A, OBJ_FLAG_PLAYER | OBJ_FLAG_ALLIANCE_A, false},
        {0, OBJ_FLAG_PLAYER | OBJ_FLAG_ALLIANCE_A, OBJ_FLAG_PLAYER | OBJ_FLAG_ALLIANCE_B, true},
        {0, OBJ_FLAG_PLAYER, OBJ_FLAG_PLAYER, true},   // no teams
        {1, OBJ_FLAG_PLAYER | OBJ_FLAG_ALLIANCE_A, OBJ_FLAG_PLAYER | OBJ_FLAG_ALLIANCE_A, true},
    };
    for (const Case& c : cases) {
        world_Process.level.level_GameMode.singlePlayer = c.single;
        player->flags = c.ownFlags;
        mate->flags = c.mateFlags;
        EXPECT_EQ(weapon_CreateMissile(player) != nullptr, c.made) << c.single << " " << int(c.ownFlags);
    }
}

TEST_F(WeaponHit, ProximityDecidesTheHitAndTheVictimIsDamaged) {
    // The victim's model radius of 0x1000 is the base hit distance.
    _PAK_HEADER model{};
    model.radius = 0x1000;
    // The limits the cases pin down: a bullet against an air victim hits at 0x1000 and misses at
    // 0x1001. A missile class doubles that to 0x2000. A ground victim doubles it again, giving
    // 0x4000 for a missile and 0x2000 for a bullet.
    struct Case {
        uint8_t weaponClass, victimClass;
        int32_t dz;
        int16_t hp;
        bool hit;
    } cases[] = {
        {0x00, 0x01, 0x1000, 1, true},   {0x00, 0x01, 0x1001, 1, false},  // bullet: the radius
        {0x08, 0x01, 0x2000, 1, true},   {0x08, 0x01, 0x2001, 1, false},  // missile: doubled
        {0x08, 0x02, 0x4000, 1, true},   {0x00, 0x02, 0x2001, 1, false},  // ground: doubled again
        {0x00, 0x01, 0x0800, 0, false},                                   // a wreck takes no hits
        {0x20, 0x01, 0x0800, 1, false},                                   // the show stream
    };
    weapon_SetCurrentType(Row("M61A1"));
    for (const Case& c : cases) {
        // The chain and the hits are reset for each case, so only this case's victim can be found.
        world_Flight.levelseq.level_ServerTables.objectList = nullptr;
        g_hits.clear();
        ObjectRecord* v = Victim(0, 0, c.dz);
        v->model = &model;
        v->aiClass = c.victimClass;
        v->hitPoints = c.hp;
        ObjectRecord* w = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.common);
        ASSERT_NE(w, nullptr);
        w->position = FixWorldPos{kMid, kAlt, kMid};
        // Set up after weapon_SetCurrentType picked the M61A1, the round counts under that row's
        // entry even when its class is changed.
        weapon_InitBullet(w);
        // Owned by the player, so its hits reach the player's weapon statistics.
        w->owner = player;
        w->aiClass = c.weaponClass;
        EXPECT_EQ(weapon_HitCheck(w), c.hit ? 1 : 0) << int(c.weaponClass) << " " << c.dz;
        ASSERT_EQ(g_hits.size(), c.hit ? 1u : 0u);
        if (!c.hit) continue;
        EXPECT_EQ(g_hits[0].victim, v);
        EXPECT_GE(g_hits[0].record.scale, 0xC001);
        EXPECT_LE(g_hits[0].record.scale, 0xFFFF);
        EXPECT_EQ(g_hits[0].record.hitter, w);
        EXPECT_EQ(g_hits[0].record.serial, w->serial);
        EXPECT_TRUE(w->pending & OBJECT_PENDING_REMOVAL) << "the bullet ends with its hit";
    }
    const PlaneWeaponStats* gun = plane_WeaponStatsEntry(Row("M61A1"));
    ASSERT_NE(gun, nullptr);
    // The three cases marked as hits.
    EXPECT_EQ(gun->counter[1], 3) << "the player's hits counted";
}

TEST_F(WeaponHit, HomingMissileMarksAnAirTarget) {
    weapon_SetCurrentType(Row("AIM120"));
    sim_Flight.weapon_fly.weapon_LaunchLock = 2;
    ObjectRecord* shooter = Aircraft(0, 0, 0x1000000);
    shooter->target = player;
    // An air class for the player, the target of the shooter's missile.
    player->aiClass = 0x01;
    player->drawFlags = 0;
    ObjectRecord* m = weapon_CreateMissile(shooter);
    ASSERT_NE(m, nullptr);
    // The return value is ignored; only the warning bits the check leaves on the target matter
    // here.
    weapon_HitCheck(m);
    // AIM120's warningBits is 2.
    EXPECT_EQ(player->drawFlags, weapon_Types[Row("AIM120")].warningBits);
    EXPECT_NE(player->drawFlags, 0);
}

// A round moves several of its target's lengths a frame: what counts is how
// near its step of the frame passed the target, relative to the target's own
// step, not only where the step ended.
TEST_F(WeaponHit, ProximityTestMeasuresTheFramesStep) {
    _PAK_HEADER model{};
    model.radius = 0x8000;  // 0.5
    struct Case {
        const char* what;
        int32_t endX, endY;            // where the round's step ended, from the target
        int32_t stepX;                 // the round's step along x
        int32_t targetStepX;           // the target's own step
        bool hit;
    } cases[] = {
        {"passed through it", 0x30000, 0, 0x40000, 0, true},
        {"passed beside it", 0x30000, 0x20000, 0x40000, 0, false},
        {"stopped short of it", -0x30000, 0, 0x40000, 0, false},
        {"ended at it", 0x4000, 0, 0x40000, 0, true},
        {"flew along with it", 0x30000, 0, 0x40000, 0x40000, false},
        {"met it coming", 0x30000, 0, 0x20000, -0x20000, true},
    };
    for (const Case& c : cases) {
        ObjectRecord* t = Make(0, 0, 0);
        t->model = &model;
        // The target gets a speed only when it moves.
        t->speed = c.targetStepX ? 0x10000 : 0;
        t->motion = FixVec3{c.targetStepX, 0, 0};
        ObjectRecord* round = Make(c.endX, c.endY, 0);
        round->speed = 0x20000;
        round->motion = FixVec3{c.stepX, 0, 0};
        EXPECT_EQ(weapon_ProximityTest(round, t), c.hit ? 1 : 0) << c.what;
    }
}
