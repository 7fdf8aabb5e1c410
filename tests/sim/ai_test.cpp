// Unit AI: creation by kind and the group tables, mission errors, group
// bookkeeping, damage and the death routines, weapon choice, evasion and
// route flying.
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "ai_fixture.h"
#include "sim/ai_wing.h"
#include "sim/hit.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "world/world_state.h"

namespace {

// Every trigger event posted during an Ai test, in order. SetUp empties it.
std::vector<TriggerEvent> g_events;

}  // namespace

// The units' trigger events (linked with --wrap).
extern "C" void __real__Z14trig_PostEventv(void);
// With the linker's --wrap, each call to trig_PostEvent() lands here. The pending event is copied
// from sim_ServerLevel.trig.trig_Event before the real routine runs, so the copy holds the event
// as it was posted.
extern "C" void __wrap__Z14trig_PostEventv(void) {
    g_events.push_back(sim_ServerLevel.trig.trig_Event);
    __real__Z14trig_PostEventv();
}

namespace {

using Record = std::array<uint8_t, ORF_PLACED_SIZE>;

// The defaults describe an airborne kind-0, subtype-0 aircraft that leads group 1, with no route,
// skill 3, number 1 and no weapons. Tests override fields with designated initializers.
struct UnitSpec {
    uint8_t kind = 0;
    uint8_t subtype = 0;
    uint8_t group = 1;
    uint8_t member = 0;
    uint8_t startFlags = ORF_AI_AIRBORNE;
    uint8_t route = ORF_AI_NONE;
    uint8_t skill = 3;
    uint16_t number = 1;
    std::array<uint8_t, 3> weapons = {0, 0, 0};
};

// The unit number is written little-endian at bytes 24 and 25 (0x0102 gives 02 01), and the three
// weapon bytes go to AI bytes 18 to 20.
Record MakeRecord(const UnitSpec& s) {
    Record r{};
    r[13] = 4;
    r[14] = 1;
    r[17] = s.kind;
    r[24] = static_cast<uint8_t>(s.number);
    r[25] = static_cast<uint8_t>(s.number >> 8);
    uint8_t* a = r.data() + ORF_PLACED_AI;
    a[0] = s.subtype;
    a[1] = s.group;
    a[2] = ORF_AI_NONE;
    a[3] = s.route;
    a[5] = s.startFlags;
    a[6] = s.skill;
    a[7] = s.member;
    for (int i = 0; i < 3; i++) a[18 + i] = s.weapons[static_cast<size_t>(i)];
    return r;
}

// An argument below 0 matches any argument, so a negative argument can never be matched exactly.
bool HasEvent(uint16_t type, uint16_t id, uint16_t code, int32_t argument = -1) {
    for (const TriggerEvent& e : g_events)
        if (e.type == type && e.id == id && e.code == code && (argument < 0 || e.argument == argument)) return true;
    return false;
}
// Counts matches whatever their argument.
int CountEvents(uint16_t type, uint16_t id, uint16_t code) {
    int n = 0;
    for (const TriggerEvent& e : g_events) n += e.type == type && e.id == id && e.code == code;
    return n;
}

class Ai : public AiEnv {
protected:
    // A 16-unit pool, and waypoint byte 5 of 3 on every waypoint, which RouteFlying reads back as
    // engagement 3.
    Ai() : AiEnv(16, 3) {}

    void SetUp() override {
        AiEnv::SetUp();
        g_events.clear();
    }
    // The unit's mission object number is the spec's number, not its place in `records`, so tests
    // choose the ids their events carry.
    ObjectRecord* Make(const UnitSpec& s, uint32_t x = 0x10000000u, uint32_t y = 0x1000000u) {
        ObjectRecord* o = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.ai);
        if (!o) return nullptr;
        o->position = FixWorldPos{x, y, 0x10000000u};
        o->missionObject = s.number;
        records.push_back(MakeRecord(s));
        ai_InitObjectByKind(o, records.back().data());
        obj_TypeListPush(o);
        return o;
    }
    // The hit record's second field is the damage, as DamageBelowHalfStrength shows with 100
    // taking 196 hit points to 96. 30000 is far above the 512 points of a type-0 aircraft, so one
    // hit kills it.
    static void Kill(ObjectRecord* o, ObjectRecord* attacker) {
        sim_ServerLevel.weapon_hit.sim_HitRecord = SimHitRecord{attacker, 30000, 0x10000};
        o->hit(o);
    }
};

// A group's first aircraft becomes its leader, and later ones fill members[] and formation slots
// in creation order. aircraftNow counts the leader too, giving 3.
TEST_F(Ai, FirstAircraftOfAGroupLeadsAndTheNextTakeSlotsInOrder) {
    ObjectRecord* lead = Make({.group = 5, .member = 0, .number = 1});
    ObjectRecord* second = Make({.group = 5, .member = 1, .number = 2});
    ObjectRecord* third = Make({.group = 5, .member = 2, .number = 3});
    ASSERT_TRUE(lead && second && third);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.leader[5], lead);
    EXPECT_EQ(U(lead)->isMember, 0);
    EXPECT_EQ(lead->death, ai_LeaderDeath);
    EXPECT_EQ(U(second)->isMember, 1);
    EXPECT_EQ(second->member, 2);
    EXPECT_EQ(U(second)->formationSlot, &ai_Formations[0][0]);
    EXPECT_EQ(U(third)->formationSlot, &ai_Formations[0][1]);
    EXPECT_EQ(second->death, ai_MemberDeath);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.members[5][0], second);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.members[5][1], third);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.aircraftNow[5], 3);
    // Type 0 at full skill: its rates, hit points and cruise speed (airborne).
    EXPECT_EQ(U(lead)->turnLimits.heading, ai_UnitTypes[0].headingRate);
    // 512 hit points for type 0 at skill 3. Airborne units start at cruise speed.
    EXPECT_EQ(lead->hitPoints, 512);
    EXPECT_EQ(lead->speed, ai_UnitTypes[0].cruiseSpeed);

    // groupNext and leader links exist only after ai_LinkWaygroups, once every unit of the group
    // is made.
    ai_LinkWaygroups();
    EXPECT_EQ(U(lead)->groupNext, second);
    EXPECT_EQ(U(second)->groupNext, third);
    EXPECT_EQ(U(third)->groupNext, nullptr);
    EXPECT_EQ(U(third)->leader, lead);
}

// In the player's group even member 0 becomes a member and leader[] stays null.
TEST_F(Ai, ThePlayersGroupGetsNoLeaderAtCreation) {
    ObjectRecord* a = Make({.group = AI_PLAYER_GROUP, .member = 0, .skill = 0, .number = 1});
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.leader[AI_PLAYER_GROUP], nullptr);
    EXPECT_EQ(U(a)->isMember, 1);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.members[AI_PLAYER_GROUP][0], a);
    EXPECT_EQ(U(a)->radarFactor, 0x4000);
    // Skill 0 turns at 0.8 of the type's rate.
    EXPECT_EQ(U(a)->turnLimits.heading, (static_cast<int64_t>(ai_UnitTypes[0].headingRate) * 0xCCCC) >> 16);
}

// Each bad unit still comes back from the pool, but with exactly one mission error and no think
// routine.
TEST_F(Ai, BadUnitsAreMissionErrorsNamingTheUnit) {
    struct Case {
        UnitSpec spec;
        const char* words;
    } cases[] = {
        {{.kind = 0, .subtype = 31}, "has no unit type"},
        {{.kind = 1, .subtype = 13}, "has no unit type"},
        {{.kind = 0, .group = 128}, "has no group"},
        {{.kind = 1, .group = 200}, "has no group"},
    };
    for (const Case& c : cases) {
        missionErrors.clear();
        ObjectRecord* o = Make(c.spec);
        ASSERT_NE(o, nullptr);
        ASSERT_EQ(missionErrors.size(), 1u) << c.words;
        EXPECT_EQ(missionErrors[0].rfind("Mission Error!\n\n", 0), 0u);
        EXPECT_NE(missionErrors[0].find(c.words), std::string::npos) << missionErrors[0];
        EXPECT_EQ(o->think, nullptr);
    }
    // Ten members fill a group; the eleventh is refused.
    ai_ClearModuleData();
    missionErrors.clear();
    Make({.group = 3});
    // One leader and then AI_GROUP_MEMBERS members fill the group with no error.
    for (int i = 0; i < AI_GROUP_MEMBERS; i++) Make({.group = 3, .member = static_cast<uint8_t>(i + 1)});
    EXPECT_TRUE(missionErrors.empty());
    ObjectRecord* extra = Make({.group = 3, .member = 11});
    ASSERT_NE(extra, nullptr);
    ASSERT_EQ(missionErrors.size(), 1u);
    EXPECT_NE(missionErrors[0].find("too many"), std::string::npos);
    // The refused unit is neither put in members[] nor marked as a member.
    EXPECT_EQ(U(extra)->isMember, 0);
}

TEST_F(Ai, TheGroupIsAirborneOnceItsLastAircraftTakesOff) {
    ObjectRecord* a = Make({.group = 7, .startFlags = 0, .number = 1});
    ObjectRecord* b = Make({.group = 7, .member = 1, .startFlags = ORF_AI_WAITING, .number = 2});
    // Both units count as on the ground: a starts with no flags and b waiting.
    ASSERT_EQ(sim_ServerLevel.ai.ai_Module.onGround[7], 2);
    U(a)->aiState = AI_STATE_TAKEOFF;
    ai_GroupAirborne(a);
    // No group event yet, while b is still on the ground.
    EXPECT_EQ(CountEvents(1, 7, 1), 0);
    U(a)->aiState = AI_STATE_ROUTE;
    ai_GroupAirborne(a);  // already airborne: no second count
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.onGround[7], 1);
    U(b)->aiState = AI_STATE_TAKEOFF;
    // b is the last aircraft up, so calling twice must still post the group's type-1, code-1 event
    // only once.
    ai_GroupAirborne(b);
    ai_GroupAirborne(b);
    EXPECT_EQ(CountEvents(1, 7, 1), 1);
}

TEST_F(Ai, ADeadLeaderHandsRouteAndWaypointToTheNextMember) {
    ObjectRecord* units[4];
    for (uint8_t i = 0; i < 4; i++)
        units[i] = Make({.group = 9, .member = i, .route = 0, .number = static_cast<uint16_t>(10 + i)});
    ai_LinkWaygroups();
    ai_SaveGroupCounters();
    ai_WaypointSet(units[0], 2);
    units[0]->stateFlags = OBJ_STATE_AIRBORNE;
    // The attacker is in group 20, so its own group takes no part.
    ObjectRecord* attacker = Make({.group = 20, .number = 99});
    // Drops the events from setting up, so that only the kill's events are checked.
    g_events.clear();
    Kill(units[0], attacker);
    // The dead unit, number 10, posts type-0 events with codes 0, 9 and 11.
    for (uint16_t code : {0, 9, 11}) EXPECT_TRUE(HasEvent(0, 10, code)) << code;
    EXPECT_TRUE(HasEvent(1, 9, 0, 8)) << "a 4-unit group after one loss has strength 8";
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.leader[9], units[1]);
    EXPECT_EQ(U(units[1])->isMember, 0);
    EXPECT_EQ(U(units[1])->waypointNumber, 2);
    // The new leader takes over the same waypoint pointer, item 2 of route 0's table.
    EXPECT_EQ(U(units[1])->waypoint, waypoints.data() + 2 * ORF_START_ITEM_SIZE);
    EXPECT_EQ(U(units[2])->leader, units[1]);
    EXPECT_EQ(U(units[3])->leader, units[1]);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.members[9][0], units[2]);
    EXPECT_EQ(units[1]->death, ai_LeaderDeath);
    // Five units were made; after the kill, four remain on the type list.
    EXPECT_EQ(obj_TypeListCount(nullptr), 4) << "the dead leader left the type list";

    // A member's death unlinks it from the chain.
    Kill(units[2], attacker);
    EXPECT_EQ(U(units[1])->groupNext, units[3]);
    EXPECT_TRUE(HasEvent(1, 9, 0, 5));
}

// The player's wingman shot down goes back to its pool: the player has no
// wingman any more, and neither the menu nor an order reaches the record,
// which the next unit may take.
TEST_F(Ai, AShotDownWingmanIsThePlayersNoMore) {
    ObjectRecord* wingman = Make({.group = AI_PLAYER_GROUP, .member = 0, .number = 1});
    ObjectRecord* attacker = Make({.group = 20, .number = 77});
    MakePool(&world_ServerLevel.objarray.level_ServerArrays.player, sizeof(_PLAYER_DCB), 1);
    ObjectRecord* player = net_DcbPoolTake(&world_ServerLevel.objarray.level_ServerArrays.player);
    ASSERT_TRUE(wingman && attacker && player);
    // The player flag is set before ai_PlayerWingmanSet, which picks the player's group's aircraft
    // as wingman.
    player->flags = OBJ_FLAG_PLAYER;
    ai_PlayerWingmanSet(player);
    ASSERT_EQ(ai_WingmanOf(player), wingman);
    Kill(wingman, attacker);
    ASSERT_TRUE(wingman->pending & OBJECT_PENDING_REMOVAL);
    EXPECT_EQ(ai_WingmanOf(player), nullptr);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Wingman, nullptr);
}

// A type-0 ground unit has 196 hit points, and a 100-point hit leaves 96, under half strength,
// which sets OBJ_AI_DAMAGED and posts codes 2 and 3 for ground group 30 (type 2). Any type-0,
// code-8 event must carry the attacker's number 77.
TEST_F(Ai, DamageBelowHalfStrengthMarksTheUnitAndGroundGroupsGetTheirEvents) {
    ObjectRecord* tank = Make({.kind = 1, .subtype = 0, .group = 30, .number = 5});
    ObjectRecord* attacker = Make({.group = 20, .number = 77});
    ASSERT_EQ(tank->hitPoints, 196);
    sim_ServerLevel.weapon_hit.sim_HitRecord = SimHitRecord{attacker, 100, 0x10000};
    tank->hit(tank);
    EXPECT_EQ(tank->hitPoints, 96);
    EXPECT_TRUE(tank->aiFlags & OBJ_AI_DAMAGED);
    EXPECT_TRUE(HasEvent(2, 30, 2));
    EXPECT_TRUE(HasEvent(2, 30, 3));
    for (const TriggerEvent& e : g_events)
        if (e.type == 0 && e.code == 8) {
            EXPECT_EQ(e.extensionId, 77);
        }
    // A loss is counted once, however often the bookkeeping runs.
    ai_SaveGroupCounters();
    ObjectRecord* second = Make({.kind = 1, .subtype = 5, .group = 30, .number = 6});
    // Calling twice for the same unit posts one loss and brings groundNow from 2 (tank and second)
    // to 1.
    ai_ObjectDestroyed(second);
    ai_ObjectDestroyed(second);
    EXPECT_EQ(CountEvents(2, 30, 0), 1);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.groundNow[30], 1);
    // It is still a ground unit: its kill line names it by its ground
    // group's word, not by an aircraft group's.
    EXPECT_EQ(second->groundUnit, 1);
    // Hits on a dead unit change nothing.
    tank->hitPoints = 0;
    g_events.clear();
    tank->hit(tank);
    EXPECT_TRUE(g_events.empty());
}

TEST_F(Ai, WeaponChoiceByRangeAndEngagementBits) {
    ObjectRecord* fighter = Make({.group = 1, .weapons = {2, 2, 10}});
    ObjectRecord* target = Make({.group = 2, .number = 2});
    // The three weapon bytes give this fighter the air combat target class.
    ASSERT_EQ(fighter->targetClass, OBJ_TARGET_AIR_COMBAT);
    struct Case {
        uint32_t distance;
        uint8_t engagement;
        uint8_t shortM, longM;
        int32_t weapon;
    } cases[] = {
        {0x9000000, 3, 2, 2, 7},  // far, long-range allowed
        {0x9000000, 1, 2, 2, 6},  // far, only short-range allowed
        {0x9000000, 3, 2, 0, 6},  // no long-range missiles left
        {0x3000000, 3, 2, 2, 6},  // middle range
        {0x1000000, 3, 2, 2, 5},  // close: the gun
        {0x3000000, 1, 0, 0, 5},  // no missiles: the gun
        {0x9000000, 2, 2, 0, 0},  // long-range only and none left
        {0x1000000, 0, 2, 2, 0},  // no engagement
    };
    // Results seen: 7 for the long-range missile, 6 for the short-range one, 5 for the gun and 0
    // for none. Bit 2 of the engagement alone, with no long-range missiles, gives 0, so the
    // short-range choices need bit 1.
    for (const Case& c : cases) {
        target->position.x = fighter->position.x + c.distance;
        U(fighter)->engagement = c.engagement;
        U(fighter)->shortMissiles = c.shortM;
        U(fighter)->longMissiles = c.longM;
        EXPECT_EQ(ai_ChooseWeapon(fighter, target), c.weapon) << std::hex << c.distance << " " << (int)c.engagement;
    }
    // A ground attacker uses its gun while it has bursts.
    ObjectRecord* striker = Make({.subtype = 9, .group = 3, .number = 3, .weapons = {0, 0, 1}});
    EXPECT_EQ(ai_ChooseWeapon(striker, target), 5);
    U(striker)->gunBursts = 0;
    EXPECT_EQ(ai_ChooseWeapon(striker, target), 0);
}

TEST_F(Ai, EvasionPicksTheFirstSetBitFromTheRandomStart) {
    struct Case {
        uint8_t mask;
        uint32_t start;
        int32_t pick;
    } cases[] = {
        {0x21, 0, 0}, {0x21, 1, 5}, {0x21, 6, 0}, {0x12, 2, 4}, {0x52, 7, 1}, {0x01, 5, 0}, {0x80, 0, 7},
    };
    // The pick is the first set bit at or after the start, wrapping from bit 7 to bit 0: 0x21 from
    // 6 finds nothing in bits 6 and 7 and wraps to 0, and 0x52 from 7 wraps to bit 1.
    for (const Case& c : cases) EXPECT_EQ(ai_EvasionPick(c.mask, c.start), c.pick) << (int)c.mask << " " << c.start;
    // 0x1770000 still falls in band 0. One more is band 1.
    EXPECT_EQ(ai_EvasionBand(0x1770000), 0);
    EXPECT_EQ(ai_EvasionBand(0x1770001), 1);
    EXPECT_EQ(ai_EvasionBand(0x7080000), 2);

    // An airborne unit takes state 6 and a manoeuvre its mask allows.
    ObjectRecord* a = Make({.group = 1, .skill = 2});
    a->stateFlags = OBJ_STATE_AIRBORNE;
    U(a)->aiState = AI_STATE_ROUTE;
    // The current ROUTE state is kept in savedState for the end of the manoeuvre.
    ai_Evade(a);
    EXPECT_EQ(U(a)->aiState, AI_STATE_EVADE);
    EXPECT_EQ(U(a)->savedState, AI_STATE_ROUTE);
    bool allowed = false;
    for (int32_t m = 0; m < 8; m++)
        if (U(a)->pendingProgram == ai_BuiltinProgram(AI_PROGRAM_EVADE0 + m)) allowed = (0x12 >> m) & 1;
    EXPECT_TRUE(allowed);
}

// A threat that comes within 760.0 world units of an airborne unit makes it
// evade; one farther out does not.
TEST_F(Ai, AThreatWithinItsDistanceMakesTheUnitEvade) {
    struct Case {
        uint32_t distance;
        bool evades;
    } cases[] = {{0x1000000, true}, {0x2000000, true}, {0x3000000, false}, {0x8000000, false}};
    uint16_t number = 1;
    // Each case makes a new pair: a, the threat, sits c.distance further along x than b. 0x1000000
    // and 0x2000000 make b evade; 0x3000000 and above do not.
    for (const Case& c : cases) {
        ObjectRecord* b = Make({.group = 1, .number = number++});
        ObjectRecord* a = Make({.group = 2, .number = number++}, 0x10000000u + c.distance);
        ASSERT_TRUE(a && b);
        b->stateFlags = OBJ_STATE_AIRBORNE;
        U(b)->aiState = AI_STATE_ROUTE;
        ai_ReactToThreat(a, b);
        EXPECT_EQ(U(b)->aiState == AI_STATE_EVADE, c.evades) << std::hex << c.distance;
    }
}

TEST_F(Ai, RouteFlyingReachesTheWaypointAndActionsStepOn) {
    // The unit is 0x1000000 short of waypoint 0 in x, at the waypoints' height of 0x640000.
    ObjectRecord* a = Make({.group = 1, .route = 0, .number = 4}, 0x10000000u - 0x1000000u, 0x640000);
    a->frameCounter = 1;  // off the periodic frames
    EXPECT_EQ(ai_FlyToWaypoint(a), 0) << "256.0 short of the waypoint is beyond 200.0";
    g_events.clear();
    // Puts the unit exactly on waypoint 3, the last one: 0x10000000 + 3 × 0x3E80000.
    a->position.x = 0x10000000u + 0x3E80000u * 3;
    ai_WaypointSet(a, 3);
    EXPECT_EQ(ai_FlyToWaypoint(a), 1);
    // The unit (number 4) and its group (1) each post an event with the waypoint number 3 as
    // argument.
    EXPECT_TRUE(HasEvent(0, 4, 6, 3));
    EXPECT_TRUE(HasEvent(1, 1, 5, 3));
    // Action 0 past the last waypoint goes back to the first; the engagement
    // bits come down from the waypoint.
    ai_WaypointAction(a);
    EXPECT_EQ(U(a)->waypointNumber, 0);
    EXPECT_EQ(U(a)->engagement, 3);
    // Without a route, a jump is a mission error.
    ObjectRecord* lost = Make({.group = 2, .number = 5});
    U(lost)->waypoint = waypoints.data();
    // Byte 12 of the first waypoint, the low byte of the first word after its position, set to 1
    // changes its action from 0 to the jump that needs a waygroup. SetUp rebuilds the waypoints
    // for each test.
    waypoints[12] = 1;
    ai_WaypointAction(lost);
    ASSERT_EQ(missionErrors.size(), 1u);
    EXPECT_NE(missionErrors[0].find("has no waygroup"), std::string::npos);
}

}  // namespace

namespace {

// The leader is already attacking, so the close hostile goes to its wingman, which may use its gun
// under engagement 1. Taking the attack, the wingman trades roles with the leader and gets its
// route, waypoint and death routine, while the old leader follows in slot 0.
TEST_F(Ai, AnAttackerThatIsAMemberSwapsPlacesWithTheLeader) {
    ObjectRecord* lead = Make({.group = 4, .route = 0, .number = 1, .weapons = {2, 2, 10}});
    ObjectRecord* wing = Make({.group = 4, .member = 1, .number = 2, .weapons = {2, 2, 10}});
    ObjectRecord* hostile = Make({.group = 40, .number = 3});
    ai_LinkWaygroups();
    ai_WaypointSet(lead, 1);
    // The leader is busy; its wingman flies along and may fire its gun.
    U(lead)->aiState = AI_STATE_ATTACK;
    lead->target = hostile;
    U(wing)->aiState = AI_STATE_FOLLOW;
    U(wing)->engagement = 1;
    hostile->position.x = wing->position.x + 0x1000000;
    ASSERT_EQ(ai_AssignTarget(lead, hostile), 1);
    EXPECT_EQ(wing->target, hostile);
    EXPECT_EQ(U(wing)->pendingProgram, ai_BuiltinProgram(AI_PROGRAM_ATTACK));
    EXPECT_EQ(U(wing)->ownTargets, 0);
    // The wingman leads now, on the old leader's route and waypoint.
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.leader[4], wing);
    EXPECT_EQ(sim_ServerLevel.ai.ai_Module.members[4][0], lead);
    EXPECT_EQ(U(wing)->isMember, 0);
    EXPECT_EQ(U(lead)->isMember, 1);
    EXPECT_EQ(U(wing)->groupNext, lead);
    EXPECT_EQ(U(lead)->leader, wing);
    EXPECT_EQ(U(wing)->waypointNumber, 1);
    EXPECT_EQ(U(lead)->formationSlot, &ai_Formations[0][0]);
    EXPECT_EQ(wing->death, ai_LeaderDeath);
    EXPECT_EQ(lead->death, ai_MemberDeath);
    EXPECT_EQ(U(lead)->aiState, AI_STATE_FOLLOW);
    // Nobody else is free for a second hostile.
    EXPECT_EQ(ai_AssignTarget(wing, Make({.group = 41, .number = 4})), 0);
}

}  // namespace
