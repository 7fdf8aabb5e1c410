// Selecting the current weapon: the nine steps, stepping through panels,
// kind jumps and cycling within a kind, and the weapon keys.
#include <vector>

#include "ord_fixture.h"
#include "sim/events.h"
#include "sim/sim_state.h"

namespace {

// The trigger messages the selection queued for the client, as (trigger,
// value).
std::vector<std::pair<int32_t, int32_t>> Trigs(void) {
    std::vector<std::pair<int32_t, int32_t>> trigs;
    // Stops at SIM_PLAYER_MESSAGES even if the count runs higher, so the array is never read past,
    // and keeps only SIM_MSG_TRIGGER entries in queue order; each call rebuilds the list, so a
    // test calls it again after each selection.
    for (int32_t i = 0; i < sim_Process.events.sim_PlayerMessageCount && i < SIM_PLAYER_MESSAGES; i++)
        if (sim_Process.events.sim_PlayerMessages[i].kind == SIM_MSG_TRIGGER)
            trigs.push_back({sim_Process.events.sim_PlayerMessages[i].trigger, sim_Process.events.sim_PlayerMessages[i].value});
    return trigs;
}

// The player message count is cleared on both SetUp and TearDown, so Trigs sees only what this
// test's selections queued and exact counts such as 1u hold.
class WeaponSelect : public OrdEnv {
protected:
    void SetUp() override {
        OrdEnv::SetUp();
        sim_Process.events.sim_PlayerMessageCount = 0;
    }
    void TearDown() override {
        sim_Process.events.sim_PlayerMessageCount = 0;
        OrdEnv::TearDown();
    }
};

TEST_F(WeaponSelect, CopiesTheRowFindsThePanelAndQueuesTheTrigger) {
    Panels({0, 2, 1});
    // Type 2 is the second of the panels {0, 2, 1}, hence panel index 1; the one trigger queued
    // carries the type id 2 as its value.
    weapon_Select(2);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, 2);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentRow, &weapon_Types[2]);
    EXPECT_EQ(memcmp(&sim_Flight.weapon.weapon_Current, &weapon_Types[2], sizeof sim_Flight.weapon.weapon_Current), 0);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentPanelIndex, 1);  // gun, AIM120, AIM9M
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentMount, -1);      // carried without mounts
    ASSERT_EQ(Trigs().size(), 1u);
    EXPECT_EQ(Trigs()[0], std::make_pair(12, 2));

    // Selected again: nothing reruns.
    sim_Flight.weapon.weapon_SeekerHead[0] = 3.0f;
    // Reselecting the current id changes nothing: the seeker value planted just above survives and
    // no second trigger is queued.
    weapon_Select(2);
    EXPECT_EQ(sim_Flight.weapon.weapon_SeekerHead[0], 3.0f);
    EXPECT_EQ(Trigs().size(), 1u);

    // None: an all-zero record with index -1 and no message.
    weapon_Select(77);
    // Id 77 has no row in weapon_Types, so the selection falls to none, which also clears the
    // seeker head and queues nothing.
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, -1);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentRow, nullptr);
    EXPECT_EQ(sim_Flight.weapon.weapon_Current.index, -1);
    EXPECT_EQ(sim_Flight.weapon.weapon_Current.kind, 0u);
    EXPECT_EQ(sim_Flight.weapon.weapon_Current.id, nullptr);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentPanelIndex, -1);
    EXPECT_EQ(sim_Flight.weapon.weapon_SeekerHead[0], 0.0f);
    EXPECT_EQ(Trigs().size(), 1u);

    // A type without a panel is current without panel and mount.
    weapon_Select(30);
    // Type 30 has a row, but none of the panels {0, 2, 1} carries it.
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, 30);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentPanelIndex, -1);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentMount, -1);
}

TEST_F(WeaponSelect, TheMountIsTheOneTheNextReleaseUses) {
    // Panel 1 gets two mounts with arms -2 and 2; ord_Recount runs after both are added and before
    // weapon_Select reads them.
    ASSERT_NE(ord_ManagerCreate(), nullptr);
    ord_PanelAdd(1, 0, 0, -1);
    ord_MountAddByType(69, 1, 1, 1)->arm = -2.0f;
    ord_MountAddByType(80, 1, 1, 1)->arm = 2.0f;
    ord_Recount();
    weapon_Select(1);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentMount, 0);  // balanced: the smallest arm
}

struct StepCase {
    bool next;
    std::vector<int32_t> panels;  // panel index after each step, -1 none
};

TEST_F(WeaponSelect, StepsRunThroughThePanelsWithNoneBetween) {
    // From none, next walks panel 0, 1, 2, then none, then wraps to 0; previous walks the same
    // ring backwards: 2, 1, 0, none, 2.
    const StepCase cases[] = {
        {true, {0, 1, 2, -1, 0}},
        {false, {2, 1, 0, -1, 2}},
    };
    for (const StepCase& c : cases) {
        SCOPED_TRACE(c.next ? "next" : "previous");
        Panels({0, 2, 1});
        // Each case starts from none, so the first step lands on the first or the last panel.
        weapon_Select(-1);
        for (int32_t want : c.panels) {
            c.next ? weapon_SelectNext() : weapon_SelectPrev();
            EXPECT_EQ(sim_Flight.weapon.weapon_CurrentPanelIndex, want);
            // After each step the current id must be that panel's weaponId, or -1 when the step
            // lands on none.
            EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, want < 0 ? -1 : ord_PanelByIndex(want)->weaponId);
        }
    }
}

struct KeyCase {
    const char* what;
    std::vector<int32_t> panels;  // weapon types
    int32_t start;                // current weapon
    int32_t code;                 // key code
    std::vector<int32_t> after;   // current weapon after each press
};

TEST_F(WeaponSelect, WeaponKeys) {
    const KeyCase cases[] = {
        // Panels sort as gun, AIM120, AIM9M, AA8, MK82.
        {"AAM next from a bomb, again, wrapping", {0, 1, 2, 20, 30}, 30, 28, {2, 1, 20, 2}},
        {"AAM previous from a bomb", {0, 1, 2, 20, 30}, 30, 27, {20, 1, 2, 20}},
        {"AAM next with one AAM panel", {0, 2, 30}, 30, 28, {2, 2}},
        {"AAM next without AAM panels", {0, 30}, 30, 28, {30}},
        {"kind next from none, then on to none", {0, 2, 1, 30}, -1, 24, {0, 2, 30, -1}},
        {"kind previous from the last kind", {0, 2, 1, 30}, 30, 23, {2, 0, -1}},
        {"kind previous from none", {0, 2, 1, 30}, -1, 23, {30}},
        {"same next among the air-to-air panels", {0, 2, 1, 30}, 2, 26, {1, 2}},
        {"same next without a weapon", {0, 2, 30}, -1, 26, {-1}},
        {"bomb next", {0, 30, 31, 2}, 2, 32, {30, 31, 30}},
        {"pod previous", {0, 10, 12}, 0, 33, {12, 10, 12}},
        {"weapon 2 selects panel 2", {0, 2, 1}, -1, 14, {1}},
        {"weapon 9 without such a panel", {0, 2, 1}, 2, 21, {2}},
        {"none", {0, 2}, 2, 11, {-1}},
        {"cannon from a missile", {0, 2}, 2, 12, {0}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        Panels(c.panels);
        // Resetting before selecting start keeps any case from inheriting the previous case's
        // current weapon.
        weapon_CurrentReset();
        weapon_Select(c.start);
        for (int32_t want : c.after) {
            // Every press must report 1, handled, and the id is checked after each one, so a list
            // traces the cycle: AAM next from 30 visits 2, 1, 20 and wraps to 2.
            EXPECT_EQ(weapon_KeyCode(c.code), 1);
            EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, want);
        }
    }
    // Codes outside the weapon keys, 35 and 8 here, are reported as 0, not handled.
    EXPECT_EQ(weapon_KeyCode(35), 0);
    EXPECT_EQ(weapon_KeyCode(8), 0);
}

TEST_F(WeaponSelect, CannonOnTheGunPanelTogglesTheGunMode) {
    Panels({0, 2});
    weapon_KeyCode(12);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, 0);
    EXPECT_EQ(sim_Flight.weapon.weapon_GunMode, 0);
    size_t trigs = Trigs().size();
    // The gun panel is already current, so this press flips weapon_GunMode from 0 to 1 without
    // reselecting, and the trigger count stays put; a third press flips it back.
    weapon_KeyCode(12);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, 0);
    EXPECT_EQ(sim_Flight.weapon.weapon_GunMode, 1);
    EXPECT_EQ(Trigs().size(), trigs);
    weapon_KeyCode(12);
    EXPECT_EQ(sim_Flight.weapon.weapon_GunMode, 0);
}

TEST_F(WeaponSelect, NoManagerNoSelection) {
    // No manager or panels exist here, so each entry point, by step, kind, index or mount, leaves
    // the current id at -1.
    weapon_SelectNext();
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, -1);
    weapon_SelectKindNext();
    weapon_SelectNextInKind(WEAPON_AAM);
    weapon_SelectByIndex(0);
    weapon_SelectByMount(0);
    EXPECT_EQ(sim_Flight.weapon.weapon_CurrentId, -1);
}

}  // namespace
