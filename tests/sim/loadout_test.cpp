// Aircraft set-up and multiplayer loadouts, and the readout page's lines.
#include "sim/loadout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "loadout_fixture.h"
#include "sim/plane.h"

namespace {

// Each case fills an empty loadout for one family and set of host options. test_Mounts renders the
// mounts as "part:type/flagA", or "part:model" for a model. test_Stores renders the stores as
// "type x count/capacity", so the whole loadout compares as one string.
TEST(Loadout, Deathmatch) {
    // The six rmount.pak rails and the three weapons at parts 68, 79 and 90 close every A and B
    // deathmatch case. The leading space lets the constant be appended to other mounts, and
    // substr(1) drops that space when the constant stands alone.
    const std::string kRest = " 70:rmount.pak 72:rmount.pak 76:rmount.pak 81:rmount.pak 83:rmount.pak 87:rmount.pak "
                              "68:10/1 79:12/1 90:12/1";
    // The first two option values are the ones the failure message prints as sw/am. In the A and B
    // families, each option adds pairs of weapon mounts ahead of kRest.
    struct Case {
        LoadoutFamily family;
        LoadoutHostOptions options;
        std::string mounts, stores;
    } cases[] = {
        {LOADOUT_A, {0, 0, 0}, kRest.substr(1), "10x-1/-1 12x-1/-1"},
        {LOADOUT_A, {2, 1, 0}, "69:1/1 80:1/1 71:2/1" + kRest, "1x-1/-1 2x-1/-1 10x-1/-1 12x-1/-1"},
        // More stations asked than the list holds: the list's ten, no more.
        {LOADOUT_A, {8, 8, 0}, "69:1/1 80:1/1 71:1/1 82:1/1 75:1/1 86:1/1 73:1/1 84:1/1 74:2/1 85:2/1" + kRest,
         "1x-1/-1 2x-1/-1 10x-1/-1 12x-1/-1"},
        {LOADOUT_B, {1, 0, 0}, "69:1/1" + kRest, "1x-1/-1 10x-1/-1 12x-1/-1"},
        {LOADOUT_C, {0, 0, 0}, "68:11/1", "11x-1/-1"},
        {LOADOUT_C, {2, 9, 0}, "69:20/0 80:20/0 70:22/0 81:22/0 76:22/0 87:22/0 68:11/1", "20x-1/-1 22x-1/-1 11x-1/-1"},
    };
    for (const Case& c : cases) {
        // Zero-initialising the loadout starts both the mount and store counts at 0, so the
        // loadout holds only what the call adds.
        OrdLoadout l{};
        loadout_Deathmatch(c.family, &l, &c.options);
        EXPECT_EQ(test_Mounts(l), c.mounts) << c.family << " " << c.options.sw << "/" << c.options.am;
        EXPECT_EQ(test_Stores(l), c.stores) << c.family;
    }
}

// loadout_CtfFirst takes no options. In the cases here, the C-family loadouts carry no rail
// models, and setting share2 with the second set changes which weapon types fill the outer
// stations.
TEST(Loadout, CaptureTheFlag) {
    const std::string kRails = "70:rmount.pak 72:rmount.pak 76:rmount.pak 81:rmount.pak 83:rmount.pak 87:rmount.pak";
    struct Case {
        LoadoutFamily family;
        int32_t second, share2;
        std::string mounts;
    } cases[] = {
        {LOADOUT_A, 0, 0, "69:1/1 80:1/1 71:1/1 82:1/1 75:2/1 86:2/1 68:10/1 79:12/1 90:12/1 " + kRails},
        {LOADOUT_A, 1, 1, "69:1/1 80:1/1 75:30/1 86:30/1 79:35/1 90:35/1 68:10/1 " + kRails},
        {LOADOUT_A2, 1, 0, "75:30/1 73:30/1 86:30/1 84:30/1 79:35/1 90:35/1 68:10/1 " + kRails},
        {LOADOUT_C, 0, 0, "69:20/1 80:20/1 70:20/1 81:20/1 76:22/1 87:22/1 68:11/1"},
        {LOADOUT_C, 1, 1, "69:20/1 80:20/1 70:37/1 81:37/1 76:36/1 87:36/1 68:11/1"},
        {LOADOUT_C, 1, 0, "69:26/1 80:26/1 70:37/1 81:37/1 76:36/1 87:36/1 68:11/1"},
    };
    for (const Case& c : cases) {
        OrdLoadout l{};
        // Only share2 is set. Both leading option values stay 0.
        LoadoutHostOptions o = {0, 0, c.share2};
        if (c.second)
            loadout_CtfSecond(c.family, &l, &o);
        else
            loadout_CtfFirst(c.family, &l);
        EXPECT_EQ(test_Mounts(l), c.mounts) << c.family << " second " << c.second << " share " << c.share2;
    }
}

// Three store types are added with count and capacity -1 before the counts are applied. With
// options {3, 5}, team play 1 gives counts 3 and 5, and team play 2 gives 2 and 4. The second set
// gives type 3 a count of 2, and share2 gives type 2 a count of 2, while the other types keep -1.
// Capacity stays -1 throughout.
TEST(Loadout, StoreCounts) {
    struct Case {
        int32_t teamPlay, second, share2;
        std::string stores;
    } cases[] = {
        {1, 0, 0, "1x3/-1 2x5/-1 3x-1/-1"},
        {2, 0, 0, "1x2/-1 2x4/-1 3x-1/-1"},
        {2, 1, 1, "1x2/-1 2x2/-1 3x2/-1"},
        {2, 1, 0, "1x2/-1 2x-1/-1 3x2/-1"},
    };
    for (const Case& c : cases) {
        OrdLoadout l{};
        for (int32_t t : {1, 2, 3}) ord_AddStoreType(&l, t, -1, -1, -1);
        LoadoutHostOptions o = {3, 5, c.share2};
        loadout_StoreCounts(LOADOUT_A2, &l, c.teamPlay, c.second, &o);
        EXPECT_EQ(test_Stores(l), c.stores) << c.teamPlay << c.second << c.share2;
    }
}

TEST(Loadout, ReadoutLines) {
    LoadoutReadout v{};
    v.mass = 1000.0f;
    v.massP = 100.0f;
    v.velocity = 0.25f;
    v.altitude = 1000.0f;
    v.aoa = 2.5f;
    v.throttle = 0.5f;
    v.throttleTarget = 1.0f;
    v.flameStatus = 2;
    v.flameCounter = 7;
    v.flameLevel = 0.25f;
    v.yaw = 90.0f;
    v.pitch = -5.0f;
    LoadoutReadoutLine lines[LOADOUT_READOUT_LINES];
    ASSERT_EQ(loadout_ReadoutFormat(&v, lines), 16);
    struct Want {
        int32_t line, y;
        const char* text;
    } want[] = {
        {0, 10, "MASS: 1000.00kg (P=100.00, O= 0.00, I= 0.00, E= 0.00)"},
        {1, 18, "MASS: 2204.62lb (P=220.46, O= 0.00, I= 0.00, E= 0.00)"},
        {2, 26, "VELOCITY: 0.25000 M/F, 36.000 KM/HR, 22.369 MI/HR, 19.438 NM/HR"},
        {3, 34, "ALTITUDE: 1000.00000 METERS, 3281.00000 FEET"},
        {4, 42, "AOA: 2.50000 degrees"},
        {5, 58, "ENGINE:"},
        {6, 74, "THROTTLE : 50.000% (100.000%)"},
        {10, 106, "FLAME STATUS : STALLED"},
        {11, 114, "FLAME : counter = 7, level = 25.000%, scale = 0.000%, flame = 0.000"},
        {14, 138, "THRUST : 0.000 (PURE = 0.000, EFFECIENCY = 0.000)"},
        {15, 154, "ANGLES: YAW = 90.000, PITCH = -5.000"},
    };
    for (const Want& w : want) {
        EXPECT_EQ(lines[w.line].x, 10);
        EXPECT_EQ(lines[w.line].y, w.y);
        EXPECT_STREQ(lines[w.line].text, w.text);
    }
    // An unknown flame state shows no word.
    v.flameStatus = 9;
    loadout_ReadoutFormat(&v, lines);
    EXPECT_STREQ(lines[10].text, "FLAME STATUS : ");
}

}  // namespace
