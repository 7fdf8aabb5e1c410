// The player's aircraft object on a small terrain of our own: touchdown
// checks, the take-off hysteresis, crash effects over water and land, the
// death camera without a wreck, and respawn.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "input/ffb.h"
#include "render/render.h"
#include "base/runner.h"
#include "sim/goals.h"
#include "sim/flight_jet.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "fixtures/scoped.h"
#include "player_fixture.h"
#include "world/world_state.h"

namespace {

// The player's set-up lists the variables of its flight that name an object:
// a removal leaves each on the replacement, or on none. The player's record
// is in no list a removal searches, so only the table reaches its target.
TEST_F(PlayerTest, SetUpHandsThePlayersObjectPointersToTheRemoval) {
    // The global is pointed at this player before the level-start placement, which is where the
    // set-up registers the flight's object-naming variables with the removal.
    test_PlayerObject = player;
    plane_PlaceAtLevelStart(player);
    ObjectRecord* gone = obj_StaticCreate(kX, kZ, nullptr, 0);
    ObjectRecord* next = obj_StaticCreate(kX, kZ, nullptr, 0);
    ASSERT_NE(gone, nullptr);
    ASSERT_NE(next, nullptr);
    // Two variables that name an object: the player's own target and the target kept in the
    // flight's saved events. Both are aimed at the same record so one removal must redirect both.
    ObjectRecord** const named[] = {&player->target, &sim_Flight.plane_events.saved.target};
    for (ObjectRecord** v : named) *v = gone;
    // Removing with a replacement must move every registered variable from the removed record to
    // the replacement.
    obj_Remove(gone, next);
    for (ObjectRecord** v : named) EXPECT_EQ(*v, next);
    // Removing the replacement with no successor must leave each variable null rather than
    // dangling.
    obj_Remove(next, nullptr);
    for (ObjectRecord** v : named) EXPECT_EQ(*v, nullptr);
    // The saved events are global flight state, so they are cleared here to keep the target from
    // reaching later tests.
    sim_Flight.plane_events.saved = {};
}

// Each case isolates one touchdown check, with the runway, water, gear, attitude and speed
// otherwise good. Neighbouring cases bracket the limits: pitch 0x180000 lands and 0x180001
// crashes, and speed 0x10400 (66560, as the log reports) lands while 0x10401 crashes.
TEST_F(PlayerTest, TouchdownChecksAndAReportOncePer200Ticks) {
    struct Case {
        const char* name;
        bool gearDown;
        int32_t roll, pitch, speed;
        uint32_t runwayOffset;
        bool wet;
        const char* expected;  // the log's verdict
    } cases[] = {
        {"good", true, 0, 0, 0x10400, 0, false, "touchdown speed=66560"},
        {"gear up", false, 0, 0, 0x8000, 0, false, "touchdown crash gear"},
        {"roll 25 degrees", true, 0x238E39, 0, 0x8000, 0, false, "touchdown crash roll"},
        {"roll 25 degrees left", true, 0x2000000 - 0x238E39, 0, 0x8000, 0, false, "touchdown crash roll"},
        {"pitch", true, 0, 0x180001, 0x8000, 0, false, "touchdown crash pitch"},
        {"pitch at the limit", true, 0, 0x180000, 0x8000, 0, false, "touchdown speed"},
        {"speed", true, 0, 0, 0x10401, 0, false, "touchdown crash speed"},
        {"runway far", true, 0, 0, 0x8000, 0x1900000, false, "touchdown crash runway"},
        {"water", true, 0, 0, 0x8000, 0, true, "touchdown crash water"},
    };
    // One runway serves all cases. Only its x offset moves, so the "runway far" case puts it
    // 0x1900000 away along x.
    ObjectRecord* runway = Runway(0);
    ASSERT_NE(runway, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runway->position.x = kX + c.runwayOffset;
        Water(c.wet);
        // Each case starts from a fresh respawn, so no ground count, flags or think left by the
        // previous case carries over.
        plane_PlaceForRespawn(player, nullptr);
        player->position.x = kX;
        player->position.z = kZ;
        // Without gear the flags get PLANE_ARMED instead, so they are not simply zero and only the
        // missing gear bit differs.
        sim_Flight.plane.plane_Current->flags = c.gearDown ? PLANE_GEAR_DOWN : PLANE_ARMED;
        Approach();
        player->angles.roll = c.roll;
        player->angles.pitch = c.pitch;
        player->speed = c.speed;
        // Jumping 1000 ticks per case keeps every touchdown outside the 200-tick window, so each
        // case's report is logged.
        runner_Process.app_TickCount += 1000;
        sim_Flight.plane_player.plane_Stats = {};
        // Discards what was logged so far, so the log read after contact holds only this
        // touchdown's verdict.
        Log();
        plane_GroundContact(player);
        const std::string log = Log();
        EXPECT_NE(log.find(c.expected), std::string::npos) << log;
        // The 15 characters are "touchdown speed". The prefix matches both "touchdown speed=66560"
        // and the bare "touchdown speed" of the pitch-limit case, and never a "touchdown crash"
        // verdict.
        const bool landed = strncmp(c.expected, "touchdown speed", 15) == 0;
        EXPECT_EQ(sim_Flight.plane_player.plane_Stats.landings, landed ? 1 : 0);
        EXPECT_EQ(sim_Flight.plane_player.plane_Stats.crashes, landed ? 0 : 1);
        EXPECT_EQ(log.find("trigger 3 ") != std::string::npos, landed);
        // A crash replaces the think, while a landing keeps the player flying under
        // plane_PlayerThink.
        EXPECT_EQ(player->think == plane_PlayerThink, landed);
        if (landed) {
            EXPECT_EQ(F()->onGround, 1);
            EXPECT_EQ(player->position.y, kGround);
        }
    }
    // Bounces within 200 ticks report once; later ones again, also across
    // a wrap of the clock.
    struct Bounce {
        uint32_t tick;
        bool reported;
    } bounces[] = {{0xFFFFFF00u, true}, {0xFFFFFF00u + 199, false}, {0xFFFFFF00u + 200, true}, {0x100, true}};
    runway->position.x = kX;
    Water(false);
    for (const Bounce& b : bounces) {
        SCOPED_TRACE(b.tick);
        sim_Flight.plane.plane_Current->flags = PLANE_GEAR_DOWN;
        Approach();
        player->speed = 0x8000;
        // The tick is set outright, not advanced, so the window is measured from the previous
        // bounce's report.
        runner_Process.app_TickCount = b.tick;
        Log();
        plane_GroundContact(player);
        EXPECT_EQ(Log().find("trigger 3 ") != std::string::npos, b.reported);
    }
}

// The ground count stops at 200. For n = 320 the aircraft takes off after 200 airborne frames, and
// for n = 1, 50 and 200 after exactly n.
TEST_F(PlayerTest, TakeOffTakesAsManyAirborneFramesAsTheGroundCounted) {
    for (int32_t n : {1, 50, 200, 320}) {
        SCOPED_TRACE(n);
        plane_PlaceForRespawn(player, nullptr);
        player->position.x = kX;
        player->position.z = kZ;
        F()->groundCount = 0;
        for (int32_t i = 0; i < n; i++) {
            // 0x10 below the ground height counts as contact, and each such frame adds one to the
            // ground count.
            player->position.y = kGround - 0x10;
            plane_GroundContact(player);
            ASSERT_EQ(player->think, plane_PlayerThink);
        }
        const int32_t expected = n < 200 ? n : 200;
        EXPECT_EQ(F()->groundCount, expected);
        Log();
        int32_t frames = 0;
        // The 400-frame cap ends the loop if the aircraft never leaves the ground, and the frame
        // count then fails the check that follows.
        while (F()->onGround && frames < 400) {
            player->position.y = kGround + 0x10000;
            plane_GroundContact(player);
            frames++;
        }
        EXPECT_EQ(frames, expected);
        const std::string log = Log();
        EXPECT_NE(log.find("takeoff"), std::string::npos);
        EXPECT_NE(log.find("trigger 5 "), std::string::npos);
        // After take-off the state flags hold only the airborne bit, and the plane's on-ground
        // flag is cleared.
        EXPECT_EQ(player->stateFlags, OBJ_STATE_AIRBORNE);
        EXPECT_EQ(sim_Flight.plane.plane_Current->flags & PLANE_ON_GROUND, 0u);
    }
}

// A landing that bounces is one landing: one touchdown, no take-off from
// the bounce, none from the roll-out; lifting off again from a settled roll,
// or climbing away from a touch, is a take-off.
TEST_F(PlayerTest, ABounceIsPartOfTheLandingNotATakeOff) {
    ASSERT_NE(Runway(0), nullptr);
    struct Step {
        bool onGround;
        int32_t frames;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int32_t touchdowns, takeoffs;
    } cases[] = {
        {"bounce", {{true, 2}, {false, 12}, {true, 3}, {false, 5}, {true, 300}}, 1, 0},
        {"bounce, roll-out, lift-off", {{true, 2}, {false, 12}, {true, 250}, {false, 400}}, 1, 1},
        {"touch and go", {{true, 3}, {false, 400}}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plane_PlaceForRespawn(player, nullptr);
        player->position.x = kX;
        player->position.z = kZ;
        sim_Flight.plane.plane_Current->flags = PLANE_GEAR_DOWN;
        Approach();
        player->speed = 0x8000;
        runner_Process.app_TickCount += 1000;
        sim_Flight.plane_player.plane_Stats = {};
        Log();
        for (const Step& s : c.steps) {
            for (int32_t i = 0; i < s.frames; i++) {
                player->position.y = s.onGround ? kGround - 0x10 : kGround + 0x10000;
                plane_GroundContact(player);
                // The tick moves one per frame, so the 200-tick touchdown report window plays out
                // over the steps as in flight.
                runner_Process.app_TickCount++;
                ASSERT_EQ(player->think, plane_PlayerThink);
            }
        }
        const std::string log = Log();
        auto count = [&](const char* what) {
            int32_t n = 0;
            // Searching again from one past each hit counts every occurrence, so a second
            // touchdown or take-off in the log fails the expected count.
            for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) n++;
            return n;
        };
        EXPECT_EQ(count("trigger 3 "), c.touchdowns) << log;
        EXPECT_EQ(sim_Flight.plane_player.plane_Stats.landings, c.touchdowns);
        EXPECT_EQ(count("takeoff"), c.takeoffs) << log;
        EXPECT_EQ(count("trigger 5 "), c.takeoffs) << log;
    }
}

// An aircraft standing at the ground's height stays on the ground however
// long it stands: no take-off, and no touchdown after it.
TEST_F(PlayerTest, StandingAtTheGroundsHeightIsOnTheGround) {
    plane_PlaceForRespawn(player, nullptr);
    player->position.x = kX;
    player->position.z = kZ;
    F()->groundCount = 0;
    player->position.y = kGround - 0x10;
    // One contact at 0x10 below the ground height puts the aircraft on the ground before the stats
    // and log are cleared.
    plane_GroundContact(player);
    ASSERT_EQ(F()->onGround, 1);
    sim_Flight.plane_player.plane_Stats = {};
    Log();
    // The position is never changed, so each of the 400 contacts sees the same ground height.
    for (int32_t i = 0; i < 400; i++) plane_GroundContact(player);
    const std::string log = Log();
    EXPECT_EQ(log.find("takeoff"), std::string::npos) << log;
    EXPECT_EQ(F()->onGround, 1);
    EXPECT_EQ(sim_Flight.plane_player.plane_Stats.landings, 0);
}

TEST_F(PlayerTest, StoppingOnTheGroundIsServicedOnce) {
    F()->stopped = 0;
    sim_Flight.plane.plane_Current->flags = PLANE_FLYING;
    for (int32_t i = 0; i < 3; i++) {
        player->position.y = kGround - 0x10;
        player->speed = 0;
        player->motion = {};
        plane_GroundContact(player);
    }
    const std::string log = Log();
    // The first and last "reset 0x5" are at the same offset only if the line appears at most once.
    // The next check requires it to appear at all.
    EXPECT_EQ(log.find("reset 0x5"), log.rfind("reset 0x5")) << log;
    EXPECT_NE(log.find("reset 0x5"), std::string::npos);
    EXPECT_EQ(sim_Flight.plane.plane_Current->flags & (PLANE_SERVICE | PLANE_STOPPED), PLANE_SERVICE | PLANE_STOPPED);
    // The service restocks the flares to 100.
    EXPECT_EQ(F()->flares, 100);
}

TEST_F(PlayerTest, CrashBurstsOverWaterAndLeavesAWreckOverLand) {
    struct Case {
        bool wet;
        int32_t single;
        std::vector<const char*> present, absent;
    } cases[] = {
        {true, 1, {"fx burst", "crash water", "trigger 11 "}, {"fx kill", "fx wreck"}},
        {false, 1, {"fx kill", "fx wreck", "crash land", "trigger 11 "}, {"fx burst"}},
        {false, 0, {"fx kill", "fx wreck", "crash land"}, {"fx burst", "trigger 11 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wet ? "water " : "land ") + (c.single ? "single" : "network"));
        world_Process.level.level_GameMode.singlePlayer = c.single;
        Water(c.wet);
        plane_PlaceForRespawn(player, nullptr);
        player->position.x = kX;
        player->position.z = kZ;
        Log();
        plane_Crash(player);
        const std::string log = Log();
        for (const char* s : c.present) EXPECT_NE(log.find(s), std::string::npos) << s << "\n" << log;
        for (const char* s : c.absent) EXPECT_EQ(log.find(s), std::string::npos) << s << "\n" << log;
        EXPECT_EQ(player->hitPoints, 0);
        EXPECT_EQ(player->drawKind, OBJ_DRAW_NONE);
        // Both the flying and destroyed bits end cleared, whichever way the crash went.
        EXPECT_EQ(sim_Flight.plane.plane_Current->flags & (PLANE_FLYING | PLANE_DESTROYED), 0u);
        if (c.single) {
            EXPECT_NE(player->think, nullptr);  // the death camera
            EXPECT_EQ(player->secondPass, nullptr);
        } else {
            EXPECT_EQ(player->think, nullptr);
            EXPECT_NE(player->secondPass, nullptr);  // the respawn check
        }
    }
}

// With no record left for a wreck the death camera circles the crash point.
TEST_F(PlayerTest, DeathCameraWithoutAWreckFollowsTheAircraft) {
    // Takes every free record from the special pool, so the crash has none left for a wreck.
    while (net_DcbPoolTake(&world_ClientLevel.objarray.level_ClientArrays.special)) {
    }
    plane_Crash(player);
    ASSERT_NE(player->think, nullptr);
    for (int32_t i = 0; i < 3; i++) player->think(player);
    EXPECT_EQ(player->target, nullptr);
    // The view is asked for the death camera without a wreck: it follows
    // the camera object (view_DeathCamera).
    bool asked = false;
    for (int32_t i = 0; i < sim_ClientLevel.viewreq.viewreq_State.count; i++) {
        const SimViewRequest& r = sim_ClientLevel.viewreq.viewreq_State.items[i];
        // Only the last death-camera request counts, because each match overwrites the result. It
        // must name the player with a value of 0.
        if (r.kind == SIM_VIEW_DEATH_CAMERA) asked = r.object == player && r.value == 0;
    }
    EXPECT_TRUE(asked);
    // The camera stays above the ground height.
    EXPECT_GT(player->position.y, kGround);
}

// The think runs the flight model: with the engine at full power the
// aircraft rolls, leaves the ground and logs itself every 40 frames.
TEST_F(PlayerTest, ThinkFliesTheAircraft) {
    ASSERT_NE(Runway(0), nullptr);
    F()->groundCount = 0;
    // The throttle command is set on the jet record that the flight model reads, so the think
    // alone drives the roll and lift-off.
    jet_Record(sim_Flight.plane.plane_Current)->state.engine.throttleCommand = 1.5f;
    const uint32_t x0 = player->position.x, z0 = player->position.z;
    Log();
    for (int32_t i = 0; i < 80; i++) plane_PlayerThink(player);
    const std::string log = Log();
    EXPECT_NE(log.find("player pos "), std::string::npos) << log;
    EXPECT_TRUE(player->position.x != x0 || player->position.z != z0);
    EXPECT_EQ(player->think, plane_PlayerThink);
    EXPECT_GT(player->speed, 0);
}

}  // namespace

namespace {

TEST_F(PlayerTest, AutomaticCountermeasuresDropAgainstANearThreat) {
    // Both decoy lists start empty, so a non-null list afterwards can only come from a drop during
    // this test.
    sim_Flight.weapon.weapon_FlareList = sim_Flight.weapon.weapon_ChaffList = nullptr;
    ASSERT_TRUE(sim_Flight.plane.plane_Current->flags & PLANE_AUTO_DECOYS);
    // High in the air, where no service restocks the dispensers.
    F()->onGround = 0;
    F()->groundCount = 0;
    player->position.y = kGround + 0x4000000;
    F()->flares = 5;
    F()->chaff = 0;
    struct Case {
        int32_t threat;
        uint8_t flares;
    } cases[] = {{0x2F80000, 5}, {0x2F7FFFF, 4}};
    for (const Case& c : cases) {
        F()->threatDistance = c.threat;
        player->frameCounter = 63;   // the check runs every 64 frames
        plane_PlayerThink(player);
        EXPECT_EQ(F()->flares, c.flares) << c.threat;
        EXPECT_EQ(F()->chaff, 0);
        EXPECT_EQ(F()->countermeasures & 3, 0) << "the requests are spent";
        // After each check the threat distance is reset to INT32_MAX, so a drop needs a fresh
        // report.
        EXPECT_EQ(F()->threatDistance, INT32_MAX);
    }
    EXPECT_NE(sim_Flight.weapon.weapon_FlareList, nullptr);
    EXPECT_EQ(sim_Flight.weapon.weapon_ChaffList, nullptr) << "no chaff left, none dropped";
    // Clears the lists again so that later tests start with none.
    sim_Flight.weapon.weapon_FlareList = sim_Flight.weapon.weapon_ChaffList = nullptr;
}

TEST_F(PlayerTest, EjectionInTheAirAndOnTheGround) {
    struct Case {
        bool airborne;
        int32_t single;
    } cases[] = {{true, 1}, {true, 0}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.airborne ? "air " : "ground ") + (c.single ? "single" : "network"));
        world_Process.level.level_GameMode.singlePlayer = c.single;
        plane_PlaceForRespawn(player, nullptr);
        player->speed = 0x20000;
        // The ground case sets onGround to 1 but keeps the same speed and pitch, so only the
        // ground flag separates it from the air cases.
        F()->onGround = c.airborne ? 0 : 1;
        player->angles.pitch = 0x100000;
        plane_PlayerEject(player);
        EXPECT_EQ(sim_Flight.plane.plane_Current->flags & (PLANE_FLYING | PLANE_DESTROYED), 0u);
        EXPECT_EQ(player->angles.pitch, 0);
        EXPECT_EQ((sim_Flight.plane.plane_Current->flags & PLANE_EJECTED) != 0, c.airborne);
        if (c.airborne) {
            EXPECT_EQ(player->position.y, 0x4E20000u);
            EXPECT_EQ(player->speed, 0x18000);
            // A single-player ejection in the air leaves no second pass. In a network game one
            // remains.
            EXPECT_EQ(player->secondPass == nullptr, c.single == 1);
            const uint32_t z = player->position.z;
            player->think(player);
            EXPECT_NE(player->position.z, z);  // the pilot moves on
        } else {
            EXPECT_EQ(player->speed, 0);
            ASSERT_NE(player->think, nullptr);
            player->think(player);  // on to the death camera
            // A ground ejection leads to the death camera, whose think sets mission outcome 2.
            EXPECT_EQ(sim_Process.goals.tacmap_MissionOutcome, 2);
        }
        sim_Process.goals.tacmap_MissionOutcome = 0;
    }
}

// The shot-down fall turns the nose down at most 0x6590 a frame and sheds
// a debris piece every other frame; the crash spin counts down to a reset.
TEST_F(PlayerTest, FallAndSpin) {
    F()->onGround = 0;
    F()->groundCount = 0;
    player->position.y = kGround + 0x4000000;
    player->angles.pitch = 0;
    player->think = plane_DeathThink;
    int32_t debris = 0;
    for (int32_t i = 0; i < 4; i++) {
        // Debris comes from the common pool, so each frame's drop in free records counts the
        // pieces it shed. Four frames give two.
        const int32_t before = net_DcbPoolFreeCount(&world_ClientLevel.objarray.level_ClientArrays.common);
        plane_DeathThink(player);
        debris += before - net_DcbPoolFreeCount(&world_ClientLevel.objarray.level_ClientArrays.common);
    }
    EXPECT_EQ(debris, 2);
    EXPECT_NE(sim_Flight.plane.plane_Current->flags & PLANE_FALLING, 0u);
    EXPECT_EQ(player->think, plane_DeathThink);
    EXPECT_LT(player->rates.roll, 0);  // set, then eased by the flight model
    // The fall ends on the ground: destroyed by its killer, not a crash of
    // its own.
    sim_Flight.plane_player.plane_Stats = {};
    Log();
    // 0x100000 below the ground height, so this frame of the fall meets the ground.
    player->position.y = kGround - 0x100000;
    plane_DeathThink(player);
    std::string log = Log();
    EXPECT_NE(log.find("player destroyed"), std::string::npos) << log;
    EXPECT_EQ(log.find("crash"), std::string::npos) << log;
    EXPECT_EQ(sim_Flight.plane_player.plane_Stats.crashes, 0);

    // The flags are cleared, so the PLANE_FLYING seen after the respawn wait can only come from
    // the reset.
    sim_Flight.plane.plane_Current->flags = 0;
    // A count of 3 lets the wait end on its third think, returning the player to plane_PlayerThink
    // with a "reset 0x1" logged.
    player->frameCounter = 3;
    player->think = plane_RespawnWait;
    Log();
    for (int32_t i = 0; i < 3; i++) player->think(player);
    EXPECT_EQ(player->think, plane_PlayerThink);
    EXPECT_NE(sim_Flight.plane.plane_Current->flags & PLANE_FLYING, 0u);
    EXPECT_NE(Log().find("reset 0x1"), std::string::npos);
}

// Once the end-of-flight screen is up, a crash is no longer counted and
// leaves the view and the screen state alone.
TEST_F(PlayerTest, CrashAfterTheEndOfFlightCountsNothing) {
    // The frame-ask state is restored when the test ends, so the end-of-flight value set here does
    // not leak.
    const ScopedValue keepAsk(sim_Flight.plane_player.plane_FrameAsk, PlaneFrameAsk{});
    sim_Flight.plane_player.plane_FrameAsk.endOfFlight = 3;
    plane_Crash(player);
    EXPECT_EQ(sim_Flight.plane_player.plane_Stats.crashes, 0);
    EXPECT_EQ(sim_Flight.plane_player.plane_FrameAsk.screen, 0);
    EXPECT_EQ(player->think, nullptr);
    EXPECT_EQ(player->hitPoints, 0);
    // A respawn is a new life: its crash counts and asks for the debriefing.
    plane_PlaceForRespawn(player, nullptr);
    EXPECT_EQ(sim_Flight.plane_player.plane_FrameAsk.endOfFlight, 0);
    plane_Crash(player);
    EXPECT_EQ(sim_Flight.plane_player.plane_Stats.crashes, 1);
    EXPECT_EQ(sim_Flight.plane_player.plane_FrameAsk.screen, RENDER_SCREEN_DEBRIEF);
}

TEST_F(PlayerTest, DestroyedInASinglePlayerGameFailsTheMission) {
    struct Case {
        int32_t outcome;
        uint32_t outcomeTick;  // relative to now
        int32_t expected;
    } cases[] = {{0, 0, 2}, {1, 0, 2}, {1, 1, 1}, {3, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        plane_PlaceForRespawn(player, nullptr);
        sim_Process.goals.tacmap_MissionOutcome = c.outcome;
        // The outcome tick is placed that many ticks before now, with unsigned wrap if the tick
        // count is smaller.
        sim_Flight.goals.tacmap_OutcomeTick = runner_Process.app_TickCount - c.outcomeTick;
        Log();
        plane_SetDestroyed(player);
        EXPECT_EQ(sim_Process.goals.tacmap_MissionOutcome, c.expected);
        EXPECT_EQ(player->hitPoints, 0);
        EXPECT_EQ(player->think, nullptr);
        EXPECT_EQ(player->secondPass, nullptr);
        const std::string log = Log();
        // Destruction logs "trigger 11" and the kill effect in every case, whatever outcome was
        // already recorded.
        EXPECT_NE(log.find("trigger 11 "), std::string::npos);
        EXPECT_NE(log.find("fx kill"), std::string::npos);
    }
    sim_Process.goals.tacmap_MissionOutcome = 0;
}

}  // namespace
