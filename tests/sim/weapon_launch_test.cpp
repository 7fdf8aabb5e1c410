// The player's launches: the attitude and readiness checks decide whether a
// store leaves the ordnance manager.
#include <gtest/gtest.h>

#include <string>

#include "base/runner.h"
#include "ord_fixture.h"
#include "platform/simlog.h"
#include "sim/obj.h"
#include "sim/sim_state.h"
#include "world/objarray.h"
#include "world/world_state.h"

namespace {

// The plane is a local record with one hit point, so it counts as alive. The lock state starts at
// 0, and the refusal test raises it to 1.
class WeaponLaunch : public OrdEnv {
protected:
    ObjectRecord plane{};
    void SetUp() override {
        OrdEnv::SetUp();
        plane.hitPoints = 1;
        sim_Flight.weapon_seek.weapon_LockState = 0;
        // No record pools: a launch takes its store and makes no object.
        world_ServerLevel.objarray.level_ServerArrays = LevelServerArrays{};
        world_ClientLevel.objarray.level_ClientArrays = LevelClientArrays{};
        unsetenv("KRX_SIMLOG");   // the sounds are read from the log on stderr
        plat_SimLogReset();
    }
    // One panel of ten stores.
    static void Stock(int32_t type) {
        ASSERT_NE(ord_ManagerCreate(), nullptr);
        ASSERT_NE(ord_PanelAdd(type, 10, 10, -1), nullptr);
        ord_PanelsSort();
    }
    // A linear search over the WEAPON_TYPES rows for an exact id match; it returns -1 when no row
    // has the id.
    static int32_t Row(const char* id) {
        for (int32_t i = 0; i < WEAPON_TYPES; i++)
            if (!strcmp(weapon_Types[i].id, id)) return i;
        return -1;
    }
};

// Angle units per degree for a full circle of 0x2000000: 93206 after truncation, so 84 * kDeg is
// just under 84 degrees.
constexpr int32_t kDeg = 0x2000000 / 360;

}  // namespace

TEST_F(WeaponLaunch, BombOnlyWithinTheBankLimit) {
    Stock(Row("JDAM"));
    struct Case {
        int32_t pitch, roll;
        // A roll of 84 degrees either way still releases and 85 does not. A pitch of 85 degrees
        // either way refuses even when level.
        bool released;
    } cases[] = {{0, 0, true},           {0, 84 * kDeg, true},  {0, -84 * kDeg, true}, {0, 85 * kDeg, false},
                 {0, -85 * kDeg, false}, {85 * kDeg, 0, false}, {-85 * kDeg, 0, false}};
    for (const Case& c : cases) {
        weapon_Select(Row("JDAM"));
        // Every store is readied before each case, so only the attitude decides.
        ord_AllReady();
        const int32_t before = ord_CountById(Row("JDAM"));
        // Masking wraps negative angles into the angle field's range before the launch sees them.
        plane.angles = FixAngles{0, static_cast<int32_t>(static_cast<uint32_t>(c.pitch) & FIX_ANGLE_MASK),
                                 static_cast<int32_t>(static_cast<uint32_t>(c.roll) & FIX_ANGLE_MASK)};
        testing::internal::CaptureStderr();
        weapon_LaunchBomb(&plane);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(before - ord_CountById(Row("JDAM")), c.released ? 1 : 0) << c.pitch << " " << c.roll;
        EXPECT_EQ(log.find("weapon sound") != std::string::npos, c.released) << "no sound beyond the limit";
        EXPECT_EQ(log.find("sound 20 "), std::string::npos) << "a bomb has no motor";
        // Far past the JDAM's release interval of 40 ticks, so the next case is not refused by the
        // interval.
        runner_Process.app_TickCount += 1000;
    }
}

TEST_F(WeaponLaunch, RefusalsTakeNoStore) {
    Stock(Row("AIM120"));
    weapon_Select(Row("AIM120"));
    const int32_t full = ord_CountById(Row("AIM120"));
    plane.hitPoints = 0;
    weapon_LaunchMissile(&plane);
    EXPECT_EQ(ord_CountById(Row("AIM120")), full);
    plane.hitPoints = 1;
    // A launch copies this lock state into weapon_LaunchLock.
    sim_Flight.weapon_seek.weapon_LockState = 1;
    weapon_LaunchMissile(&plane);
    EXPECT_EQ(ord_CountById(Row("AIM120")), full - 1);
    EXPECT_EQ(sim_Flight.weapon_fly.weapon_LaunchLock, 1);
    weapon_LaunchMissile(&plane);  // within the release interval
    EXPECT_EQ(ord_CountById(Row("AIM120")), full - 1);
    // Jettison only upright.
    runner_Process.app_TickCount += 1000;
    // At 180 degrees of roll the plane is inverted, and the jettison refuses.
    plane.angles.roll = 180 * kDeg;
    weapon_Jettison(&plane);
    EXPECT_EQ(ord_CountById(Row("AIM120")), full - 1);
    plane.angles.roll = 0;
    weapon_Jettison(&plane);
    EXPECT_EQ(ord_CountById(Row("AIM120")), full - 2);
}

TEST_F(WeaponLaunch, CannonTriggerFiresTheGunWhateverIsSelected) {
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    ASSERT_NE(ord_PanelAdd(Row("AIM120"), 2, 2, -1), nullptr);
    ASSERT_NE(ord_PanelAdd(Row("M61A1"), 100, 100, -1), nullptr);
    ord_PanelsSort();
    // Sorting puts the gun's panel first even though it was added second.
    ASSERT_EQ(ord_PanelByIndex(0)->weaponId, Row("M61A1"));
    ord_AllReady();
    weapon_Select(Row("AIM120"));
    weapon_FireCannon(&plane);
    EXPECT_EQ(ord_CountById(Row("M61A1")), 99);
    EXPECT_EQ(ord_CountById(Row("AIM120")), 2);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, Row("AIM120")) << "the selection stays";
    // With the gun current it is the gun's own launch, held to its interval.
    weapon_Select(Row("M61A1"));
    // No tick has passed since the gun's last shot, so its release interval refuses this one.
    weapon_FireCannon(&plane);
    EXPECT_EQ(ord_CountById(Row("M61A1")), 99);
    runner_Process.app_TickCount += 1000;
    weapon_FireCannon(&plane);
    EXPECT_EQ(ord_CountById(Row("M61A1")), 98);
}

TEST_F(WeaponLaunch, CannonTriggerWithoutAGunDoesNothing) {
    Stock(Row("AIM120"));
    weapon_Select(Row("AIM120"));
    weapon_FireCannon(&plane);
    EXPECT_EQ(ord_CountById(Row("AIM120")), 10);
}

TEST_F(WeaponLaunch, JettisonKeyOnlyForRowsThatCanBeJettisoned) {
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    ASSERT_NE(ord_PanelAdd(Row("M61A1"), 100, 100, -1), nullptr);
    ASSERT_NE(ord_PanelAdd(Row("AIM120"), 2, 2, -1), nullptr);
    ord_PanelsSort();
    ord_AllReady();
    weapon_Select(Row("M61A1"));
    // The M61A1 row has no removal flag in the identity table and the AIM120 row has one;
    // weapon_RemoveRun follows that flag.
    weapon_RemoveRun(&plane);
    EXPECT_EQ(ord_CountById(Row("M61A1")), 100) << "a gun cannot be jettisoned";
    weapon_Select(Row("AIM120"));
    weapon_RemoveRun(&plane);
    EXPECT_EQ(ord_CountById(Row("AIM120")), 1);
}
