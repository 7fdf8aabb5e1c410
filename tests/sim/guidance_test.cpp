// Missile guidance: pursuit of the lead point, the gimbal limit, the
// 16-frame checks and the decoys.
#include <gtest/gtest.h>

#include "base/runner.h"
#include "sim/sim_state.h"
#include "target_fixture.h"

namespace {

// Each guidance case starts from this fixture. One missile sits at the origin with the AIM120 row,
// a lifetime of 1 and a turn allowance of 0x1000000. Its target-lost callback does nothing but
// count calls in `lost`, so a case can tell whether guidance gave up on its target.
class Guidance : public TargetEnv {
protected:
    ObjectRecord* missile = nullptr;
    WeaponObjectFields* f = nullptr;
    int32_t lost = 0;
    // The targetLost callback is a captureless lambda and cannot see `this`. It reaches the
    // counter through this static, which SetUp points at the fixture of the running case.
    static Guidance* self;

    void SetUp() override {
        TargetEnv::SetUp();
        self = this;
        missile = Make(0, 0, 0);
        f = weapon_Fields(missile);
        f->row = &weapon_Types[Row("AIM120")];
        f->lifetime = 1;
        f->turnAllowance = 0x1000000;
        f->targetLost = [](ObjectRecord*) { self->lost++; };
        // Both decoy lists start empty, so a flare from an earlier case is never offered as a
        // decoy. TearDown clears them again because a case may point them at records that die with
        // its fixture.
        sim_Flight.weapon.weapon_FlareList = sim_Flight.weapon.weapon_ChaffList = nullptr;
    }
    void TearDown() override {
        sim_Flight.weapon.weapon_FlareList = sim_Flight.weapon.weapon_ChaffList = nullptr;
        TargetEnv::TearDown();
    }
};
Guidance* Guidance::self = nullptr;

}  // namespace

// The first step runs with the target static, so the aim point is the target's own position and
// the heading is the bearing to it. Once the flag is cleared, the aim leads the target by 0x10000
// in z. That is its speed of 0x8000 over two frames along heading 0, and the tolerance of 4
// absorbs rounding.
TEST_F(Guidance, StationaryAimedAtMovingLeadTwoFrames) {
    ObjectRecord* t = Aircraft(0x100000, 0, 0x400000);
    t->flags = OBJ_FLAG_STATIC;
    t->speed = 0x8000;
    missile->target = t;
    weapon_GuidanceStep(missile);
    EXPECT_EQ(sim_ServerLevel.weapon_guide.weapon_GuidanceAim.x, t->position.x);
    EXPECT_EQ(sim_ServerLevel.weapon_guide.weapon_GuidanceAim.z, t->position.z);
    EXPECT_EQ(missile->angles.heading, obj_Bearing(&missile->position, &t->position));
    t->flags = 0;
    weapon_GuidanceStep(missile);
    EXPECT_EQ(sim_ServerLevel.weapon_guide.weapon_GuidanceAim.x, t->position.x);
    EXPECT_NEAR(sim_ServerLevel.weapon_guide.weapon_GuidanceAim.z, t->position.z + 0x10000, 4);  // heading 0: along +z
    EXPECT_EQ(lost, 0);
}

// An allowance of 0x1000 caps both the heading rate and the heading reached after one step at
// 0x1000. An allowance of 0 stops the turn entirely.
TEST_F(Guidance, TurnAllowanceClampsTheTurn) {
    ObjectRecord* t = Aircraft(0x100000, 0, 0x400000);
    missile->target = t;
    f->turnAllowance = 0x1000;
    weapon_GuidanceStep(missile);
    EXPECT_EQ(missile->rates.heading, 0x1000);
    EXPECT_EQ(missile->angles.heading, 0x1000);
    f->turnAllowance = 0;
    weapon_GuidanceStep(missile);
    EXPECT_EQ(missile->rates.heading, 0);
}

// The target lies straight behind the missile. With either missile row, guidance drops it: the
// target is set to null and the callback fires exactly once. With the JDAM row it keeps the target
// and the callback is not called.
TEST_F(Guidance, BehindLostAtTheMissileGimbalNeverWithAFullTurn) {
    ObjectRecord* t = Aircraft(0x1000, 0, -0x400000);
    struct Case {
        const char* row;
        bool lost;
    } cases[] = {{"AIM120", true}, {"AIM9M", true}, {"JDAM", false}};
    for (const Case& c : cases) {
        f->row = &weapon_Types[Row(c.row)];
        missile->target = t;
        // The attitude is reset so that the turn made in the previous case does not carry into the
        // next one.
        missile->angles = FixAngles{};
        lost = 0;
        weapon_GuidanceStep(missile);
        EXPECT_EQ(missile->target == nullptr, c.lost) << c.row;
        EXPECT_EQ(lost, c.lost ? 1 : 0) << c.row;
    }
}

// The target is a player's aircraft, so only half of the gimbal counts here. The sight and decoy
// check runs only when the lifetime is a multiple of 16: lifetimes 16 and 32 lose the target,
// while 1, 15 and 17 do not. A turn allowance of 0 keeps the nose on its starting heading, so each
// case sees the same geometry.
TEST_F(Guidance, SightAndDecoysOnlyOnTheSixteenFramePhase) {
    // A decoy 30 degrees off the nose, inside the 45-degree gimbal but
    // beyond half of it from a player's aircraft.
    ObjectRecord* t = Aircraft(0, 0, 0x400000);
    t->flags = OBJ_FLAG_PLAYER;
    ObjectRecord* flare = Make(0x1C0000, 0, 0x300000);
    f->row = &weapon_Types[Row("AIM9M")];
    sim_Flight.weapon.weapon_FlareList = flare;
    struct Case {
        int32_t lifetime;
        bool checked;
    } cases[] = {{1, false}, {15, false}, {17, false}, {16, true}, {32, true}};
    for (const Case& c : cases) {
        missile->target = t;
        missile->angles = FixAngles{};
        f->lifetime = c.lifetime;
        f->turnAllowance = 0;
        lost = 0;
        weapon_GuidanceStep(missile);
        EXPECT_EQ(lost, c.checked ? 1 : 0) << c.lifetime;
    }
    // No decoy within the distance of the target: the check never runs.
    flare->position.x = kMid + 0x8000000;
    missile->target = t;
    f->lifetime = 16;
    lost = 0;
    weapon_GuidanceStep(missile);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(weapon_DecoyPick(missile, flare, 0x4740000), nullptr);
}

// weapon_DecoyPick walks the typeNext chain starting at `a`. Two decoys lie ahead on the same line
// at z 0x700000 and 0x600000, and a third lies behind the missile. The expected pick is b at
// 0x600000; the one behind is never chosen.
TEST_F(Guidance, DecoyPickTakesTheFarthestInView) {
    ObjectRecord* t = Aircraft(0, 0, 0x800000);
    missile->target = t;
    ObjectRecord* a = Make(0, 0, 0x700000);
    ObjectRecord* b = Make(0, 0, 0x600000);
    ObjectRecord* behind = Make(0, 0, -0x100000);
    a->typeNext = b;
    b->typeNext = behind;
    EXPECT_EQ(weapon_DecoyPick(missile, a, 0x4740000), b);
}

// The infrared search finds nothing at frame step 3. At step 16 it takes the aircraft ahead as its
// target. weapon_LoseTarget then clears the target and fires the lost callback once.
TEST_F(Guidance, InfraredReacquiresOnTheFramePhase) {
    f->row = &weapon_Types[Row("AIM9M")];
    ObjectRecord* t = Aircraft(0, 0, 0x100000);
    missile->flags = OBJ_FLAG_PLAYER;  // sees every side
    runner_Process.app_FrameStepCount = 3;
    weapon_GuidanceInfrared(missile);
    EXPECT_EQ(missile->target, nullptr);
    runner_Process.app_FrameStepCount = 16;
    weapon_GuidanceInfrared(missile);
    EXPECT_EQ(missile->target, t);
    weapon_LoseTarget(missile);
    EXPECT_EQ(missile->target, nullptr);
    EXPECT_EQ(lost, 1);
    // The frame counter is global state, so it is put back to 0 before the next case runs.
    runner_Process.app_FrameStepCount = 0;
}
