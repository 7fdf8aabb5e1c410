// Gauge laws, the panel change detector, the sensor image, the radar sweep
// and the stores summary.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "cockpit/avion_gauge.h"
#include "cockpit/avionkrx.h"
#include "cockpit/vcp.h"
#include "sim/ord.h"
#include "sim/sim_state.h"
#include "fixtures/scoped.h"

namespace {

// A law's value just below and just above a joint.
struct Joint {
    // Label streamed after a failed expectation, so the failing joint can be told apart in the
    // loop.
    const char* name;
    // The gauge law under test: it takes the raw quantity and returns a needle position.
    float (*law)(float);
    float at;
    // Expected needle values at 1e-4 under and over `at`. They are equal where the law is
    // continuous at the joint, and differ only where it jumps, as at airspeed 800 (471.46 then
    // 471.76).
    float below, above;
};

// Each joint is probed a hair either side, so a segment boundary moved off its value, or a slope
// wrong next to it, shows up as a miss beyond the 0.1 tolerance.
TEST(GaugeLaws, NeedlesAtEverySegmentJoint) {
    const Joint joints[] = {
        {"airspeed 100", avion_AirspeedNeedle, 100.0f, 80.8f, 80.8f},
        {"airspeed 200", avion_AirspeedNeedle, 200.0f, 208.8f, 208.8f},
        {"airspeed 300", avion_AirspeedNeedle, 300.0f, 276.1f, 276.1f},
        {"airspeed 400", avion_AirspeedNeedle, 400.0f, 309.78f, 309.78f},
        // The stop at 800 knots lies 0.3 units past the last segment's end.
        {"airspeed 800", avion_AirspeedNeedle, 800.0f, 471.46f, 471.76f},
        {"temperature 700", avion_TemperatureNeedle, 700.0f, 304.35f, 304.35f},
        {"rpm 0.6", avion_RpmNeedle, 0.6f, 128.0f, 128.0f},
    };
    for (const Joint& j : joints) {
        // The 1e-4 step is far below the 0.1 tolerance, so for a continuous joint both probes must
        // land on the same value.
        EXPECT_NEAR(j.law(j.at - 1e-4f), j.below, 0.1f) << j.name;
        EXPECT_NEAR(j.law(j.at + 1e-4f), j.above, 0.1f) << j.name;
    }
    // 1000 degrees: the needle passes 512 and goes on from 48.35.
    EXPECT_NEAR(avion_TemperatureNeedle(999.99f), 560.35f, 0.02f);
    EXPECT_NEAR(avion_TemperatureNeedle(1000.01f), 48.35f, 0.02f);
    // 5000 degrees is held at 1200, which is 200 degrees past 1000 at 0.32 units a degree: 48.35 +
    // 64 = 112.35.
    EXPECT_NEAR(avion_TemperatureNeedle(5000.0f), 48.35f + 200.0f * 0.32f, 0.02f) << "capped at 1200";
    // Any airspeed past the 800-knot joint holds at the stop value 471.76.
    EXPECT_NEAR(avion_AirspeedNeedle(2000.0f), 471.76f, 0.01f);
    // With 0.3 at 64 and 0.6 at 128, the segment above 0.6 must climb from 128 to 448 at the 1.1
    // cap, which is 320 units over 0.5.
    EXPECT_NEAR(avion_RpmNeedle(0.3f), 64.0f, 0.01f);
    EXPECT_NEAR(avion_RpmNeedle(2.0f), 448.0f, 0.01f) << "capped at 1.1";
}

TEST(GaugeLaws, MachAltimeterTapesAndIndexer) {
    float mach = -1.0f;
    // Both 1.1 and 1.7 return false. Only values between them, such as 1.2 and 1.5, give a needle.
    EXPECT_FALSE(avion_MachNeedle(1.1f, &mach));
    EXPECT_FALSE(avion_MachNeedle(1.7f, &mach));
    ASSERT_TRUE(avion_MachNeedle(1.2f, &mach));
    // The needle is 462.2222 + (mach - 1.1) x 1.6666666 x 99.5556. At 1.2 that is 462.22 + 16.59 =
    // 478.81.
    EXPECT_NEAR(mach, 462.2222f + 0.1f * 1.6666666f * 99.5556f, 0.01f);
    ASSERT_TRUE(avion_MachNeedle(1.5f, &mach));
    // At 1.5 the sum is 462.22 + 66.37 = 528.59, past 512, so a full turn comes off and leaves
    // 16.59.
    EXPECT_NEAR(mach, 462.2222f + 0.4f * 1.6666666f * 99.5556f - 512.0f, 0.01f) << "less a turn past 512";
    // 12345 feet is expected to read 34 steps of 5.12 units, which is 174.08.
    EXPECT_NEAR(avion_AltimeterPointer(12345), 34 * 5.12f, 0.001f);
    EXPECT_NEAR(avion_PressureSetting(0), 29.92f, 0.001f);
    // A large input must give exactly 0 rather than the NaN that a negative base raised to a
    // fractional power would produce.
    EXPECT_EQ(avion_PressureSetting(200000), 0.0f) << "no negative base under the power";
    // Vertical velocity: v = -word x 7.87392 in its four bands.
    const float w = -1.0f / 7.87392f;
    // The four cases map 0.5 to 1.0, 1.5 to 2.5, -4 to -4, and 9 to 5, one case in each band.
    EXPECT_NEAR(avion_VviTape(0.5f * w), 1.0f, 1e-4f);
    EXPECT_NEAR(avion_VviTape(1.5f * w), 2.5f, 1e-4f);
    EXPECT_NEAR(avion_VviTape(-4.0f * w), -4.0f, 1e-4f);
    EXPECT_NEAR(avion_VviTape(9.0f * w), 5.0f, 1e-4f);
    // With limit 0 the tape is the negated angle. A negative limit pins it at +1 and a positive
    // limit at -1, whatever the angle.
    EXPECT_EQ(avion_AoaTape(0.4f, 0), -0.4f);
    EXPECT_EQ(avion_AoaTape(0.4f, -3), 1.0f);
    EXPECT_EQ(avion_AoaTape(0.4f, 2), -1.0f);
    const struct {
        float aoa;
        int32_t limit, category;
    } lamps[] = {{0.26f, 0, 1}, {0.25f, 0, 2}, {-0.25f, 0, 2}, {-0.26f, 0, 3}, {0.0f, -1, 1}, {0.0f, 1, 3}};
    for (const auto& l : lamps) EXPECT_EQ(avion_AoaCategory(l.aoa, l.limit), l.category) << l.aoa << " " << l.limit;
    // Fuel: 0.5 and 1 of the gauge.
    EXPECT_NEAR(avion_FuelNeedle(0.4f / (2.2f * 0.00022222f)), 320.0f + 153.6f, 0.05f);
    EXPECT_NEAR(avion_FuelNeedle(0.75f / (2.2f * 0.00022222f)), 96.0f, 0.05f);
    // A huge amount is held at x = 1: 704 - 512 = 192.
    EXPECT_EQ(avion_FuelNeedle(1.0e6f), 192.0f);
}

// d[0] is the top drum. The bottom drum turns with the fraction. A drum above it moves by that
// fraction only while every drum below it shows 9.
TEST(GaugeLaws, DrumsRollOnOnlyBelowANine) {
    float d[3];
    avion_DrumDigits(129.5f, 3, d);  // 12950 feet in hundreds
    EXPECT_FLOAT_EQ(d[0], 1.0f);
    EXPECT_FLOAT_EQ(d[1], 2.5f) << "the hundreds show 9: the thousands roll";
    // 129.5: the bottom drum reads 9.5, so the tens roll to 2.5. The tens do not show 9, so the
    // hundreds stay at 1.
    EXPECT_FLOAT_EQ(d[2], 9.5f);
    avion_DrumDigits(199.25f, 3, d);
    // 199.25: both lower drums show 9, so the roll carries up to the top drum as 1.25.
    EXPECT_FLOAT_EQ(d[0], 1.25f);
    EXPECT_FLOAT_EQ(d[1], 9.25f);
    avion_DrumDigits(123.5f, 3, d);
    EXPECT_FLOAT_EQ(d[0], 1.0f);
    EXPECT_FLOAT_EQ(d[1], 2.0f);
    EXPECT_FLOAT_EQ(d[2], 3.5f);
    avion_DrumDigits(-7.0f, 3, d);
    // A negative value leaves the bottom drum at zero.
    EXPECT_FLOAT_EQ(d[2], 0.0f);
}

// Every test starts from an all-zero drawn sample and no dirty flags, so each change is measured
// from zero.
class Detector : public ::testing::Test {
protected:
    AvionGaugeSample now{};
    void SetUp() override {
        avion_gauge_Process.avion_GaugeDrawn = AvionGaugeSample{};
        memset(vcp_Process.vcp_DirtyFlags, 0, sizeof vcp_Process.vcp_DirtyFlags);
    }
    // The groups set by one run in the heading view (no MFD or threat
    // group there), cleared afterwards.
    std::vector<int32_t> Run(int32_t view = 6) {
        // The detector compares `now` with the drawn sample, sets dirty flags, and updates the
        // drawn copy for the groups it dirties.
        avion_GaugeChangeDetectSample(now, view);
        std::vector<int32_t> set;
        for (int32_t g = 0; g < VCP_GROUPS; g++)
            if (vcp_Process.vcp_DirtyFlags[g]) set.push_back(g);
        // Clearing after reading makes each Run report only its own groups. The drawn sample is
        // kept, so repeating a sample reports nothing.
        memset(vcp_Process.vcp_DirtyFlags, 0, sizeof vcp_Process.vcp_DirtyFlags);
        return set;
    }
};

// Airspeed through altitude dirty at the threshold itself (5.0 dirties). Nozzle, rpm and
// temperature need a change strictly above 4, so 4.0 stays quiet and 4.01 dirties.
TEST_F(Detector, EachQuantityDirtiesItsGroupOnlyPastItsThreshold) {
    const struct {
        const char* name;
        float AvionGaugeSample::*field;
        float below, above;
        int32_t group;
    } rows[] = {
        {"airspeed", &AvionGaugeSample::airspeed, 4.99f, 5.0f, VCP_GROUP_AIRSPEED},
        {"vvi", &AvionGaugeSample::vvi, 0.49f, 0.5f, VCP_GROUP_VVI},
        {"fuel flow", &AvionGaugeSample::fuelFlow, 9.99f, 10.0f, VCP_GROUP_ODOMETER},
        {"heading", &AvionGaugeSample::heading, 7.99f, 8.0f, VCP_GROUP_HEADING},
        {"pitch", &AvionGaugeSample::pitch, 7.99f, 8.0f, VCP_GROUP_ATTITUDE},
        {"roll", &AvionGaugeSample::roll, 7.99f, 8.0f, VCP_GROUP_ATTITUDE},
        {"altitude", &AvionGaugeSample::altitude, 9.99f, 10.0f, VCP_GROUP_ALTIMETER},
        {"nozzle", &AvionGaugeSample::nozzle, 4.0f, 4.01f, VCP_GROUP_NOZZLE},
        {"rpm", &AvionGaugeSample::rpm, 4.0f, 4.01f, VCP_GROUP_RPM},
        {"temperature", &AvionGaugeSample::temperature, 4.0f, 4.01f, VCP_GROUP_TEMPERATURE},
    };
    for (const auto& r : rows) {
        // Each row needs its own zero baseline, and the fixture only resets once per test.
        SetUp();
        now = AvionGaugeSample{};
        now.*r.field = r.below;
        // The next run still dirties at 5.0 against 4.99. So a change under the threshold must
        // leave the drawn value at zero, or the step between the two would stay quiet.
        EXPECT_TRUE(Run().empty()) << r.name;
        now.*r.field = r.above;
        EXPECT_EQ(Run(), std::vector<int32_t>{r.group}) << r.name;
        // The dirtying run copied `above` into the drawn sample, so the same sample is now
        // unchanged.
        EXPECT_TRUE(Run().empty()) << r.name << ": the drawn value follows";
    }
}

TEST_F(Detector, MachBandGearIndexerStickAndTheViewGroups) {
    // Headings compare the short way round.
    now.heading = 508.0f;
    // 508 lies 4 units from 0 on a 512-unit circle, which is under the 8-unit heading threshold.
    EXPECT_TRUE(Run().empty());
    // Between Mach 1.09 and 1.71 the Mach number decides, not the speed.
    now.mach = 1.2f;
    now.airspeed = 100.0f;
    EXPECT_EQ(Run(), std::vector<int32_t>{VCP_GROUP_AIRSPEED});
    now.mach = 1.24f;
    now.airspeed = 200.0f;
    // The airspeed jump of 100 is ignored inside the band, and a Mach change of 0.04 is not enough
    // to dirty.
    EXPECT_TRUE(Run().empty());
    now.gearBits = 2;
    EXPECT_EQ(Run(), std::vector<int32_t>{VCP_GROUP_GEAR});
    now.aoa = 0.1f;
    now.category = 1;
    EXPECT_EQ(Run(), (std::vector<int32_t>{VCP_GROUP_AOA, VCP_GROUP_CATEGORY}));
    now.aoa = 0.2f;
    // The angle changed but category 1 did not, so only the tape group is set.
    EXPECT_EQ(Run(), std::vector<int32_t>{VCP_GROUP_AOA}) << "same lamp";
    // The stick panel only in views 2, 7 and 9, with the fuel needle or the
    // heading group.
    now.fuel = 5.0f;
    EXPECT_TRUE(Run(6).empty());
    // The fuel change in view 6 set nothing and left the drawn fuel at zero, so view 9 still sees
    // it and dirties the stick group.
    EXPECT_EQ(Run(9), std::vector<int32_t>{VCP_GROUP_STICK});
    now.heading = 20.0f;
    // Heading moves from 508 to 20, which is 24 units the short way.
    EXPECT_EQ(Run(9), (std::vector<int32_t>{VCP_GROUP_HEADING, VCP_GROUP_STICK}));
    // The MFDs and the threat display on every run outside their views.
    EXPECT_EQ(Run(1), (std::vector<int32_t>{VCP_GROUP_THREAT, VCP_GROUP_MFD_LEFT}));
    EXPECT_EQ(Run(3), (std::vector<int32_t>{VCP_GROUP_THREAT, VCP_GROUP_MFD_LEFT}));
    EXPECT_EQ(Run(5), std::vector<int32_t>{VCP_GROUP_MFD_RIGHT});
    EXPECT_EQ(Run(4), (std::vector<int32_t>{VCP_GROUP_THREAT, VCP_GROUP_MFD_LEFT, VCP_GROUP_MFD_RIGHT}));
}

// With the attitude flag already set, the run sets no other group, not even the view-4 groups. It
// still takes the new sample as drawn.
TEST_F(Detector, ADirtyAttitudeGroupOnlyTakesTheSamples) {
    vcp_Process.vcp_DirtyFlags[VCP_GROUP_ATTITUDE] = 1;
    now.airspeed = 300.0f;
    now.altitude = 5000.0f;
    now.gearBits = 1;
    avion_GaugeChangeDetectSample(now, 4);
    uint8_t expected[VCP_GROUPS] = {};
    expected[VCP_GROUP_ATTITUDE] = 1;
    EXPECT_EQ(memcmp(vcp_Process.vcp_DirtyFlags, expected, sizeof expected), 0);
    EXPECT_EQ(avion_gauge_Process.avion_GaugeDrawn.airspeed, 300.0f);
    EXPECT_EQ(avion_gauge_Process.avion_GaugeDrawn.gearBits, 1);
    vcp_Process.vcp_DirtyFlags[VCP_GROUP_ATTITUDE] = 0;
    // The changes were absorbed, so a clean run has nothing left to report.
    EXPECT_TRUE(Run().empty()) << "nothing left to repaint";
}

TEST(SensorImage, AMarkSetsTheCellAndItsWrappedNeighbours) {
    memset(avionkrx_Process.avion_SensorImage, 0, sizeof avionkrx_Process.avion_SensorImage);
    // (0, 127) sets its own cell to 255 and its four neighbours to 128. x - 1 wraps to 127 and y +
    // 1 wraps to 0.
    avion_SensorMarkCell(0, 127);
    auto at = [](int32_t x, int32_t y) { return avionkrx_Process.avion_SensorImage[y * AVION_SENSOR_SIZE + x]; };
    EXPECT_EQ(at(0, 127), 255);
    EXPECT_EQ(at(1, 127), 128);
    EXPECT_EQ(at(127, 127), 128);
    EXPECT_EQ(at(0, 0), 128);
    EXPECT_EQ(at(0, 126), 128);
    int32_t set = 0;
    for (uint8_t b : avionkrx_Process.avion_SensorImage) set += b != 0;
    EXPECT_EQ(set, 5);
    avion_SensorMarkCell(128, 5);
    avion_SensorMarkCell(-1, 5);
    // The same counter is drained by the new count, so any cell set by the out-of-range marks
    // leaves it non-zero.
    for (uint8_t b : avionkrx_Process.avion_SensorImage) set -= b != 0;
    EXPECT_EQ(set, 0) << "cells outside the image mark nothing";
}

TEST(RadarSweep, TurnsRoundPastFortySeven) {
    avion_DisplayStateReset();
    // last starts at 1. A reset whose direction were not 1 would count a turn on the first step,
    // and the expectation would then require the position to be at ±48.
    int32_t highest = 0, lowest = 0, turns = 0, last = 1;
    for (int32_t i = 0; i < 400; i++) {
        avion_SweepStep();
        highest = std::max(highest, avionkrx_Flight.avion_SweepPosition);
        lowest = std::min(lowest, avionkrx_Flight.avion_SweepPosition);
        if (avionkrx_Flight.avion_SweepDirection != last) {
            // A turn is only allowed at the ends: the position reaches ±48 before the direction
            // flips.
            EXPECT_EQ(std::abs(avionkrx_Flight.avion_SweepPosition), 48);
            turns++;
            last = avionkrx_Flight.avion_SweepDirection;
        }
    }
    EXPECT_EQ(highest, 48);
    EXPECT_EQ(lowest, -48);
    // 400 steps must cover at least three end-to-end passes.
    EXPECT_GE(turns, 3);
}

TEST(ThreatSummary, StationLettersPickTheClassAndTypesTheLevel) {
    const struct {
        int32_t letter, cls;
    } classes[] = {{'C', -1}, {'D', 4}, {'E', 0}, {'F', 1}, {'G', 1}, {'H', 2}, {'K', 2}, {'L', 3}, {'O', 3},
                   {'P', 8},  {'Q', 7}, {'R', 7}, {'S', 6}, {'V', 6}, {'W', 5}, {'Z', 5}, {'[', -1}};
    for (const auto& c : classes) EXPECT_EQ(avion_ThreatClass(c.letter), c.cls) << (char)c.letter;
    _ORDNANCE_MOUNT mounts[4] = {};
    // The mounts are: two E mounts, one of type -1 holding 50, a P mount of type 16, and an A
    // mount, which has no class.
    const int32_t station[4] = {'E', 'E', 'P', 'A'}, type[4] = {1, -1, 16, 1}, amount[4] = {2, 50, 3, 9};
    _ORDNANCE_MANAGER manager{};
    for (int32_t i = 0; i < 4; i++) {
        mounts[i].station = station[i];
        mounts[i].type = type[i];
        mounts[i].amount = amount[i];
        // The list is singly linked, and the null next ends the walk.
        mounts[i].next = i < 3 ? &mounts[i + 1] : nullptr;
    }
    manager.mounts.head = &mounts[0];
    {
        // The manager pointer goes back when the block closes, so no later test walks this stack
        // list.
        const ScopedValue keepManager(sim_ClientLevel.ord.ord_Manager, &manager);
        avion_ThreatSummary();
    }
    // Class 0 counts only the type-1 mount's 2. The 50 on the type -1 mount is not added.
    EXPECT_EQ(avionkrx_Process.avion_ThreatStrength[0], 2) << "type -1 skipped";
    EXPECT_EQ(avionkrx_Process.avion_ThreatLevel[0], 3);
    EXPECT_EQ(avionkrx_Process.avion_ThreatStrength[8], 3);
    EXPECT_EQ(avionkrx_Process.avion_ThreatLevel[8], 4);
    int32_t total = 0;
    for (int32_t v : avionkrx_Process.avion_ThreatStrength) total += v;
    // 2 + 3. The A mount's 9 lands in no class.
    EXPECT_EQ(total, 5) << "station 'A' counts in no class";
}

}  // namespace
