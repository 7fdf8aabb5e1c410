// The targeting pod and its laser designator: the keys, the slew, the lock
// on a ground point and the sight bits the laser seekers and the HUD read.
#include <gtest/gtest.h>

#include <cstdlib>

#include "input/instate.h"
#include "sim/flight_jet.h"
#include "sim/plane.h"
#include "sim/pod.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sim_fixture.h"
#include "world/objrec.h"

namespace {

class PodTest : public SimEnv {
protected:
    void SetUp() override {
        SimEnv::SetUp();
        plane_Shutdown();
        plane_Init();
        ASSERT_NE(plane_Create(plane_TypeFind("KRX")), nullptr);
        plane_HookRestart(0);
        for (int32_t& w : sim_Flight.plane_player.plane_SystemsDamage) w = 0;
        // 300 metres over the flat ground, level.
        sim_Flight.plane.plane_Current->position = {1000.0f, 300.0f, 1000.0f};
        sim_Flight.weapon_seek.weapon_GroundPoint = {};
    }
    void TearDown() override {
        plane_Shutdown();
        SimEnv::TearDown();
    }
    void Key(int32_t code) { pod_Command(sim_Flight.plane.plane_Current, &object_, code); }
    void Slew(uint32_t bits, int frames) {
        _INPUT_STATE in{};
        in.flags = bits;
        in.podX = in.podY = 1.0f;
        for (int i = 0; i < frames; i++) pod_Step(sim_Flight.plane.plane_Current, in);
    }
    uint32_t Sight0() const { return jet_Record(sim_Flight.plane.plane_Current)->state.sight[0]; }
    ObjectRecord object_{};
};

TEST_F(PodTest, ThePodWorksOnlyWhilePoweredAndPowerOffStopsTheLaser) {
    // Off: the laser, lock and field keys do nothing; the pod looks 10
    // degrees below the nose as the sight ray did.
    Key(POD_CMD_LASER);
    Key(POD_CMD_FIELD);
    EXPECT_FALSE(plane_SightWanted(sim_Flight.plane.plane_Current));
    EXPECT_EQ(sim_Flight.pod.pod.flags, 0u);
    const MathVec3 parked = pod_BodyDirection(sim_Flight.plane.plane_Current);
    EXPECT_NEAR(parked.y, -0.17365f, 1e-4f);
    EXPECT_NEAR(parked.z, 0.98481f, 1e-4f);
    // On: the laser asks for the ground sight; the field narrows.
    Key(POD_CMD_ENABLE);
    Key(POD_CMD_LASER);
    Key(POD_CMD_FIELD);
    EXPECT_TRUE(plane_SightWanted(sim_Flight.plane.plane_Current));
    EXPECT_TRUE(sim_Flight.pod.pod.flags & POD_NARROW);
    // Off again: the laser goes off with it.
    Key(POD_CMD_ENABLE);
    EXPECT_FALSE(plane_SightWanted(sim_Flight.plane.plane_Current));
    EXPECT_FALSE(sim_Flight.pod.pod.flags & (POD_ON | POD_LASER));
    // Not a pod key.
    EXPECT_FALSE(pod_Command(sim_Flight.plane.plane_Current, &object_, 69));
    EXPECT_FALSE(pod_Command(sim_Flight.plane.plane_Current, &object_, 62));
}

TEST_F(PodTest, TheSightRayFollowsTheSlewAndTheLockHoldsItsGroundPoint) {
    Key(POD_CMD_ENABLE);
    FixWorldPos ahead{}, right{};
    ASSERT_EQ(plane_SightGroundPoint(&ahead), 0);
    // Slewed right and down: the ray meets the ground to the right and nearer.
    Slew(INPUT_POD_RIGHT | INPUT_POD_DOWN, 10);
    EXPECT_GT(sim_Flight.pod.pod.look[0], 0);
    ASSERT_EQ(plane_SightGroundPoint(&right), 0);
    EXPECT_GT((int32_t)(right.x - ahead.x), 0);
    EXPECT_LT((int32_t)(right.z - ahead.z), 0);
    // The slew stops at the gimbal.
    Slew(INPUT_POD_UP, 1000);
    EXPECT_LE(sim_Flight.pod.pod.look[1], 0x100000);
    Slew(INPUT_POD_DOWN | INPUT_POD_RIGHT, 1000);
    EXPECT_LE(sim_Flight.pod.pod.look[0], 0x700000);
    Slew(INPUT_POD_UP, 30);
    // Locked, the ray keeps meeting the same point while the aircraft flies
    // on and turns.
    Key(POD_CMD_LOCK);
    ASSERT_TRUE(sim_Flight.pod.pod.flags & POD_LOCKED);
    const FixWorldPos spot = sim_Flight.pod.pod.spot;
    sim_Flight.plane.plane_Current->position = {1300.0f, 350.0f, 1400.0f};
    math_RotateRows02(&sim_Flight.plane.plane_Current->orientation, 0.4f);
    FixWorldPos later{};
    ASSERT_EQ(plane_SightGroundPoint(&later), 0);
    const double step = 10.0 * 3.281 * 4096.0;
    EXPECT_LE(std::abs((double)(int32_t)(later.x - spot.x)), step);
    EXPECT_LE(std::abs((double)(int32_t)(later.z - spot.z)), step);
    // Slewing lets the lock go; park brings the pod back below the nose.
    Slew(INPUT_POD_LEFT, 1);
    EXPECT_FALSE(sim_Flight.pod.pod.flags & POD_LOCKED);
    Key(POD_CMD_PARK);
    const MathVec3 parked = pod_BodyDirection(sim_Flight.plane.plane_Current);
    EXPECT_NEAR(parked.x, 0.0f, 1e-4f);
    EXPECT_NEAR(parked.y, -0.17365f, 1e-4f);
}

TEST_F(PodTest, SlavedToTheTargetTheLaserDesignatesItsSpot) {
    Key(POD_CMD_ENABLE);
    // No target: nothing to slave to.
    Key(POD_CMD_SLAVE);
    EXPECT_FALSE(sim_Flight.pod.pod.flags & POD_LOCKED);
    ObjectRecord target{};
    FixWorldPos ground{};
    ASSERT_EQ(plane_SightGroundPoint(&ground), 0);
    target.position = ground;
    object_.target = &target;
    Key(POD_CMD_SLAVE);
    ASSERT_TRUE(sim_Flight.pod.pod.flags & POD_LOCKED);
    EXPECT_EQ(sim_Flight.pod.pod.spot, ground);
    // The HUD's designation bit: set while the laser lights a ground point.
    _INPUT_STATE in{};
    sim_Flight.weapon_seek.weapon_GroundPoint.valid = 1;
    pod_Step(sim_Flight.plane.plane_Current, in);
    EXPECT_EQ(Sight0() & 4u, 0u);
    Key(POD_CMD_LASER);
    pod_Step(sim_Flight.plane.plane_Current, in);
    EXPECT_EQ(Sight0() & 4u, 4u);
    sim_Flight.weapon_seek.weapon_GroundPoint.valid = 0;
    pod_Step(sim_Flight.plane.plane_Current, in);
    EXPECT_EQ(Sight0() & 4u, 0u);
}

}  // namespace
