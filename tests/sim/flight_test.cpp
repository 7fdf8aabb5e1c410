// The player aircraft's flight model, the standard atmosphere and the
// steering controller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "base/filetable.h"
#include "base/math.h"
#include "base/units.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "base/settings.h"
#include "render/render.h"
#include "sim/flight.h"
#include "sim/flight_jet.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sim_fixture.h"
#include "sound/sndtrig.h"
#include "sound/sound_state.h"
#include "mkdata.h"
#include "terrain_write.h"
#include "world/level.h"
#include "world/terrain.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

// ---- Standard atmosphere ----

struct AtmosphereCase {
    float feet, knots;
    double sound, mach, cas;  // < 0: not checked
};

TEST(Atmosphere, StandardValuesToAHundredthOfAPercent) {
    const AtmosphereCase cases[] = {
        {0, 0, 661.48, 0, 0},          // sea level: a = 340.29 m/s
        {0, 300, 661.48, -1, 300},     // calibrated equals true at sea level
        {36089.24f, 0, 573.57, 0, -1}, // tropopause: 216.65 K
        {40000, 0, 573.57, 0, -1},
    };
    for (const AtmosphereCase& c : cases) {
        SCOPED_TRACE(c.feet);
        float a = -1, m = -1, cas = -1;
        flight_StdAtmosphere(c.feet, c.knots, 0, &a, &m, &cas);
        EXPECT_NEAR(a, c.sound, c.sound * 1e-4);
        if (c.mach >= 0) {
            EXPECT_NEAR(m, c.mach, 1e-6);
        }
        if (c.cas >= 0) {
            EXPECT_NEAR(cas, c.cas, c.cas * 1e-4);
        }
    }
    // Sea-level density and the pressures through P / (R T).
    EXPECT_NEAR(flight_AirDensity(0, 0), 1.2250, 1.2250e-4);
    // 11 km: 22631.3 Pa at 216.65 K.
    const double rho11 = 22631.3 / (287.053 * 216.65);
    EXPECT_NEAR(flight_AirDensity(36089.24f, 0), rho11, rho11 * 1e-4);
    // Temperature deviation raises the speed of sound.
    float warm = 0;
    flight_StdAtmosphere(0, 0, 18, &warm, nullptr, nullptr);
    EXPECT_GT(warm, 661.48f);
}

TEST(Atmosphere, MachOneTakesTheSupersonicPitotFormula) {
    float a = 0;
    flight_StdAtmosphere(0, 0, 0, &a, nullptr, nullptr);
    const float v = a / 1.6878f * (float)std::sqrt(518.67 * 2403.182733444113) / a;  // Mach 1 in knots
    float m = 0, cas = 0;
    flight_StdAtmosphere(0, v, 0, nullptr, &m, &cas);
    ASSERT_NEAR(m, 1.0f, 1e-5);
    // Both formulas meet at Mach 1 (ratio 1.8929...), so calibrated equals
    // true here too; just above, the subsonic formula would give more.
    EXPECT_NEAR(cas, v, v * 1e-3);
    float above = 0;
    flight_StdAtmosphere(0, v * 1.2f, 0, nullptr, nullptr, &above);
    const double M = 1.2, sub = std::pow(1 + 0.2 * M * M, 3.5);
    const double sup = std::pow(1.2 * M * M, 3.5) * std::pow(2.4 / (2.8 * M * M - 0.4), 2.5);
    EXPECT_LT(sup, sub);
    EXPECT_LT(above, v * 1.2f);
    // Null result pointers are skipped.
    flight_StdAtmosphere(1000, 200, 0, nullptr, nullptr, nullptr);
}

TEST(Atmosphere, AltitudeFactorBands) {
    struct {
        float metres, factor;
    } cases[] = {{-10, 0.0015f}, {0, 0.0015f}, {25000 / 3.281f, 0.002333f}, {37500 / 3.281f, (0.002333f + 0.003892f) / 2},
                 {100000 / 3.281f, 0.011375f}, {200000, 0.011375f}};
    for (auto& c : cases) EXPECT_NEAR(math_AirTableEvaluate(1.0f, c.metres), 1.0f / c.factor, 1.0f / c.factor * 1e-4);
    // 16.16 in and out, altitude in world units.
    EXPECT_NEAR(math_AirTableLookupInt(0x10000, 0), (int32_t)(65536 / 0.0015f), 2);
}

// ---- Aircraft fixture ----

class FlightTest : public SimEnv {
protected:
    ObjectRecord object = {};
    _PLANE* plane = nullptr;

    void SetUp() override {
        SimEnv::SetUp();
        plane_Shutdown();
        plane_Init();
        test_PlayerObject = nullptr;
        memset(sim_Flight.plane_player.plane_SystemsDamage, 0, sizeof sim_Flight.plane_player.plane_SystemsDamage);
        *plane_PlayerFields(&object) = {};
        input_Process.actions.inmap_InputCurrent = {};
        settings_Process.app_Settings.FLAMEOUTS = 0;
        settings_Process.app_Settings.BLACKOUTS = 0;
        settings_Process.app_Settings.FLATSPINS = 0;
        sim_Flight.flight_jet.jet_Options = 0;
        flight_SteerReset();
        math_RandomReset();
        ord_ManagerCreate();
        plane = plane_Create(plane_TypeFind("KRX"));
        ASSERT_NE(plane, nullptr);
        plane_HookRestart(0);
    }
    void TearDown() override {
        plane_Shutdown();
        input_Process.actions.inmap_InputCurrent = {};
        SimEnv::TearDown();
    }
    JetState& S() { return jet_Record(plane)->state; }
    // A fresh start in the air 3000 m up: air brake in, gear up, off the
    // ground.
    JetState& StartAirborne(void) {
        plane_HookRestart(0);
        JetState& s = S();
        s.actuator[JET_AIRBRAKE] = {0, 0};
        s.gear = {1, 1};
        plane->flags &= ~(uint32_t)JET_ON_GROUND;
        plane_PlayerFields(&object)->onGround = 0;
        plane->position = {0, 3000, 0};
        return s;
    }
    // StartAirborne on a path climbing `climb` degrees at `speed` metres a
    // frame (wings level, nose on the path), the throttle settled at
    // `throttle`, the momentum that of the loaded aircraft.
    JetState& StartOnPath(float speed, float throttle, float climb) {
        JetState& s = StartAirborne();
        plane->orientation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        math_RotateRows12(&plane->orientation, -climb);
        const float rad = climb * 0.0174533f;
        plane->velocity = {0, speed * std::sin(rad), speed * std::cos(rad)};
        s.mass = jet_Record(plane)->params.emptyMass + sim_ClientLevel.ord.ord_Manager->internalFuel + sim_ClientLevel.ord.ord_Manager->storeMass;
        s.momentum = {plane->velocity.x * s.mass, plane->velocity.y * s.mass, plane->velocity.z * s.mass};
        s.engine.throttleCommand = s.engine.throttle = throttle;
        return s;
    }
    const JetEngineParams& Engine() { return jet_Record(plane)->params.engine; }
    // Runs the engine until the throttle has settled.
    void Settle(float throttle) {
        S().engine.throttleCommand = throttle;
        for (int i = 0; i < 2000; i++) flight_EngineModel(&Engine(), &S().engine, 0.0f);
    }
};

TEST_F(FlightTest, RestartSetsTheStartingState) {
    const JetState& s = S();
    EXPECT_EQ(plane->flags, 0x831961u);
    EXPECT_FLOAT_EQ(s.area[0], 15 * 0.06f);
    EXPECT_FLOAT_EQ(s.area[1], 60 * 0.2f);
    EXPECT_FLOAT_EQ(s.area[2], 91.44f * 0.4f);
    EXPECT_EQ(s.actuator[JET_CANOPY].actual, 1.0f);
    EXPECT_EQ(s.actuator[JET_AIRBRAKE].command, 1.0f);
    EXPECT_EQ(s.gear.actual, 0.0f);
    EXPECT_EQ(s.engine.pair, 1.0f);
    EXPECT_EQ(s.authority, 1.0f);
    EXPECT_EQ(s.sight[3], 1u);
    EXPECT_EQ(jet_Record(plane)->params.engine.dryThrust, 85.0f);
    sim_Flight.flight_jet.jet_Options = JET_OPT_THRUST_BORNE;
    plane_HookRestart(0);
    EXPECT_EQ(plane->flags, 0x831961u | 0x8000u);
}

TEST_F(FlightTest, SettledThrustByThrottleAndEnginePair) {
    struct {
        float throttle, pair, thrust, running;
    } cases[] = {{1.5f, 1, 105, 1}, {1, 1, 85, 1}, {0, 1, 0, 0}, {1.5f, 0, 63, 1}, {1, 0, 51, 1}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.throttle);
        S().engine.pairCommand = c.pair;
        Settle(c.throttle);
        EXPECT_NEAR(S().engine.thrust, c.thrust, 1e-3);
        EXPECT_EQ(S().engine.running, c.running);
    }
    // The altitude factor: 1 to 10000 feet, 0.0001 from 75000 feet.
    S().engine.pairCommand = 1;
    Settle(1);
    flight_EngineModel(&Engine(), &S().engine, 80000 / 3.281f);
    EXPECT_NEAR(S().engine.thrust, 85 * 0.0001f, 1e-5);
}

TEST_F(FlightTest, WithoutFuelTheThrottleFallsAQuarterStep) {
    Settle(1);
    sim_ClientLevel.ord.ord_Manager->fuelWithInternal = 0.0005f;
    S().engine.throttleCommand = 1;
    flight_EngineModel(&Engine(), &S().engine, 0);
    EXPECT_EQ(S().engine.throttleCommand, 0.0f);
    EXPECT_NEAR(S().engine.throttle, 1 - 0.00125f, 1e-6);
    // No manager: nothing moves.
    const ScopedValue keepManager(sim_ClientLevel.ord.ord_Manager, nullptr);
    const float before = S().engine.throttle;
    flight_EngineModel(&Engine(), &S().engine, 0);
    EXPECT_EQ(S().engine.throttle, before);
}

TEST_F(FlightTest, EngineSoundsOnStartStopAndAfterburner) {
    plane->position.y = 1000;
    auto runUntil = [&](auto done) {
        for (int i = 0; i < 1000 && !done(); i++) jet_FlightStep(plane, &object);
    };
    sound_Process.sndtrig = {};
    S().engine.throttleCommand = 0.5f;
    runUntil([&] { return S().engine.running != 0.0f; });
    EXPECT_EQ(sound_Process.sndtrig.subtype, 0);   // now running
    EXPECT_EQ(sound_Process.sndtrig.id, 2);
    EXPECT_EQ(sound_Process.sndtrig.volume, 255);
    EXPECT_EQ(sound_Process.sndtrig.type, sim_Process.plane.plane_TypeKrx.aircraftSoundType);
    S().engine.throttleCommand = 1.5f;
    runUntil([&] { return S().engine.afterburnerCopy > 0.1f && S().abSound; });
    jet_FlightStep(plane, &object);
    EXPECT_EQ(sound_Process.sndtrig.subtype, 0);   // afterburner form
    EXPECT_EQ(sound_Process.sndtrig.id, 0x4A);
    S().engine.throttleCommand = 0;
    runUntil([&] { return S().engine.running == 0.0f; });
    EXPECT_EQ(sound_Process.sndtrig.subtype, 0x13);  // now stopped
    EXPECT_EQ(sound_Process.sndtrig.id, 2);
}

TEST_F(FlightTest, FlameOutModes) {
    Settle(1);
    JetEngine& e = S().engine;
    e.flameOutMode = 2;
    e.flameOutTime = 3;
    flight_EngineModel(&Engine(), &e, 0);
    EXPECT_EQ(e.thrust, 0.0f);
    flight_EngineModel(&Engine(), &e, 0);
    EXPECT_EQ(e.thrust, 0.0f);
    flight_EngineModel(&Engine(), &e, 0);  // the time reaches 0: full thrust again
    EXPECT_EQ(e.flameOutMode, 0);
    EXPECT_NEAR(e.thrust, 85, 1e-3);
    // Mode 1 pulses with the phase; mode 3 is halved and never times out.
    e.flameOutMode = 1;
    e.flameOutTime = 100;
    e.flameOutPhase = 0;
    flight_EngineModel(&Engine(), &e, 0);
    EXPECT_NEAR(e.thrust, 85 * std::fabs(std::cos(12 * 0.017453292f)), 1e-3);
    e.flameOutMode = 3;
    e.flameOutPhase = 352;
    for (int i = 0; i < 500; i++) flight_EngineModel(&Engine(), &e, 0);
    EXPECT_EQ(e.flameOutMode, 3);
    e.flameOutPhase = 352;
    flight_EngineModel(&Engine(), &e, 0);
    EXPECT_NEAR(e.thrust, 85 * 0.5f, 1e-3);
    // A repair ends it.
    plane_HookRepair(0);
    EXPECT_EQ(e.flameOutMode, 0);
}

TEST_F(FlightTest, SeededFlameOutRepeats) {
    settings_Process.app_Settings.FLAMEOUTS = 1;
    auto run = [&] {
        math_RandomReset();
        S().engine.flameOutMode = 0;
        S().stress = 700;
        S().g = 6;
        plane->position.y = 1000;
        for (int i = 0; i < 200 && S().engine.flameOutMode == 0; i++) jet_FlameOutCheck(plane);
        return std::make_pair(S().engine.flameOutMode, S().engine.flameOutTime);
    };
    const auto first = run();
    EXPECT_TRUE(first.first == 1 || first.first == 2);
    EXPECT_GE(first.second, 40);
    EXPECT_LE(first.second, 400);
    EXPECT_EQ(run(), first);
    // Stress at 600 or a G within limits never starts one.
    S().engine.flameOutMode = 0;
    S().stress = 600;
    for (int i = 0; i < 200; i++) jet_FlameOutCheck(plane);
    EXPECT_EQ(S().engine.flameOutMode, 0);
    // An engine failure forces mode 3.
    sim_Flight.plane_player.plane_SystemsDamage[PLANE_SYS_ENGINE] = 1;
    jet_FlameOutCheck(plane);
    EXPECT_EQ(S().engine.flameOutMode, 3);
}

TEST_F(FlightTest, GearFlagsOnlyAtTheEnds) {
    struct {
        float actual;
        uint32_t flags;
        uint8_t gearByte;
    } cases[] = {{0, 0x40, 0}, {0.001f, 0x40, 0}, {0.0011f, 0, 0}, {0.5f, 0, 0}, {0.9989f, 0, 0}, {0.999f, 0x80, 64}, {1, 0x80, 64}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.actual);
        S().gear = {c.actual, c.actual};
        plane->flags |= 0xC0;
        jet_FlightStep(plane, &object);
        EXPECT_EQ(plane->flags & 0xC0, c.flags);
        EXPECT_EQ(plane_PlayerFields(&object)->gear, c.gearByte);
    }
}

TEST_F(FlightTest, ActuatorDamageOverrides) {
    JetActuator* a = S().actuator;
    plane->position.y = 1000;
    S().gear.command = 1;
    for (int s : {PLANE_SYS_AIRBRAKE, PLANE_SYS_HYDRAULICS, PLANE_SYS_ELEVATOR, PLANE_SYS_RUDDER, PLANE_SYS_GEAR})
        sim_Flight.plane_player.plane_SystemsDamage[s] = 1;
    // Full stick and rudder: the control law commands 1, the damage cuts it.
    input_Process.actions.inmap_InputCurrent.flags = 0x60 | 0x18 | INPUT_RUDDER;
    input_Process.actions.inmap_InputCurrent.stickX = input_Process.actions.inmap_InputCurrent.stickY = input_Process.actions.inmap_InputCurrent.rudder = 1;
    jet_FlightStep(plane, &object);
    EXPECT_FLOAT_EQ(S().gear.actual, 0.001f);  // a tenth of the rate
    jet_FlightStep(plane, &object);
    EXPECT_FLOAT_EQ(a[JET_AIRBRAKE].command, 0.3f);
    EXPECT_EQ(a[JET_FLAPS].command, 0.0f);
    EXPECT_FLOAT_EQ(a[JET_FLAPS].actual, 1 - 2 * 0.025f);
    // Each actual stops exactly on its cut command.
    EXPECT_FLOAT_EQ(a[JET_AILERON].actual, 0.1f);
    EXPECT_FLOAT_EQ(a[JET_ELEVATOR].actual, 0.1f);
    EXPECT_EQ(a[JET_RUDDER].actual, 0.0f);
    // Undamaged, the aileron follows at its rate.
    jet_Repair(0);
    jet_FlightStep(plane, &object);
    EXPECT_FLOAT_EQ(a[JET_AILERON].actual, 0.2f);
}

TEST_F(FlightTest, RatesDampWithoutInput) {
    S().rate[0] = S().rate[1] = S().rate[2] = 10;
    plane->position.y = 1000;
    jet_FlightStep(plane, &object);
    EXPECT_FLOAT_EQ(S().rate[0], 8.0f);
    EXPECT_FLOAT_EQ(S().rate[1], 9.6f);
    EXPECT_FLOAT_EQ(S().rate[2], 9.4f);
}

TEST_F(FlightTest, StressStaysWithinItsRange) {
    plane->position.y = 1000;
    S().knots = 900;  // above the gear-up limit
    S().g = 1;
    plane->flags |= JET_GEAR_UP;
    S().gear = {1, 1};
    S().stress = 1599;
    for (int i = 0; i < 3; i++) {
        S().mach = 2.5f;
        jet_FlightStep(plane, &object);
        EXPECT_LE(S().stress, 1600);
    }
    EXPECT_EQ(S().stress, 1600);
    EXPECT_FLOAT_EQ(S().vibration, 1.0f);
    // The overstressed airframe shakes the view, but only the player's own.
    sim_Flight.plane_player.plane_FrameAsk.shake = 0.0f;
    S().mach = 2.5f;
    jet_FlightStep(plane, &object);
    EXPECT_EQ(sim_Flight.plane_player.plane_FrameAsk.shake, 0.0f);
    test_PlayerObject = &object;
    S().mach = 2.5f;
    jet_FlightStep(plane, &object);
    test_PlayerObject = nullptr;
    EXPECT_FLOAT_EQ(sim_Flight.plane_player.plane_FrameAsk.shake, 1.0f);
    sim_Flight.plane_player.plane_FrameAsk.shake = 0.0f;
    // Within limits it falls by 5 and never below 0.
    plane->position = {0, 1000, 0};
    plane->velocity = {};
    S().momentum = {};
    S().stress = 3;
    S().mach = 0;
    S().knots = 0;
    jet_FlightStep(plane, &object);
    EXPECT_EQ(S().stress, 0);
    // Not flying: 0.
    S().stress = 100;
    plane->flags &= ~1u;
    jet_FlightStep(plane, &object);
    EXPECT_EQ(S().stress, 0);
}

TEST_F(FlightTest, GroundIdleClearsTheAutopilot) {
    ObjectRecord o = {};
    o.position = {0x1000000, 0, 0x1000000};
    test_PlayerObject = &o;
    plane_PlayerFields(&o)->autopilotMode = 2;
    S().engine.throttleCommand = 1;
    S().engine.pairCommand = 0;
    plane->flags = (plane->flags & ~1u) | JET_WING_BORNE_JET | JET_THRUST_BORNE;
    plane_HookFrame(&o);
    EXPECT_EQ(plane_PlayerFields(&o)->autopilotMode, 0);
    EXPECT_EQ(S().engine.throttleCommand, 0.0f);
    EXPECT_EQ(S().engine.pairCommand, 1.0f);
    EXPECT_EQ(plane->flags & (JET_WING_BORNE_JET | JET_THRUST_BORNE), 0u);
    test_PlayerObject = nullptr;
}

TEST_F(FlightTest, AutopilotKeysToggleModesAndResetTheController) {
    plane->position.y = 3000;
    sim_Flight.flight_steer.flight_Steer.output[0] = 0.7f;
    input_Process.actions.inmap_InputCurrent.command = 2;  // wings level
    jet_Controls(plane, &object);
    EXPECT_EQ(plane_PlayerFields(&object)->autopilotMode, 1);
    EXPECT_EQ(sim_Flight.flight_steer.flight_Steer.output[0], 0.0f);
    jet_Controls(plane, &object);
    EXPECT_EQ(plane_PlayerFields(&object)->autopilotMode, 0);
    // The cannon key selects the gun; with the gun current it switches the
    // gun's sight mode.
    input_Process.actions.inmap_InputCurrent.command = 0x0C;
    jet_Controls(plane, &object);
    EXPECT_EQ(S().gunSightMode, 0);
    ASSERT_NE(ord_PanelAdd(0, 100, 100, -1), nullptr);
    ord_PanelsSort();
    weapon_SelectByIndex(0);
    ASSERT_EQ(sim_Flight.weapon.weapon_CurrentPanelIndex, 0);
    jet_Controls(plane, &object);
    EXPECT_EQ(S().gunSightMode, 1);
    // Engine pair toggle.
    input_Process.actions.inmap_InputCurrent = {};
    input_Process.actions.inmap_InputCurrent.flags = 0x200000;
    jet_Controls(plane, &object);
    EXPECT_EQ(S().engine.pairCommand, 0.0f);
    jet_Controls(plane, &object);
    EXPECT_EQ(S().engine.pairCommand, 1.0f);
}

TEST_F(FlightTest, GearFlapAndAirBrakeKeys) {
    // Gear: up only off the ground, down at any time; flaps toggle; the air
    // brake is out only while its key is held.
    struct Step {
        uint32_t flags;
        bool onGround;
        float gear, flaps, brake;
    } steps[] = {
        {INPUT_GEAR, true, 0.0f, 0.0f, 0.0f},  {INPUT_GEAR, false, 1.0f, 0.0f, 0.0f},
        {0, false, 1.0f, 0.0f, 0.0f},          {INPUT_GEAR, true, 0.0f, 0.0f, 0.0f},
        {INPUT_FLAPS, false, 0.0f, 1.0f, 0.0f}, {INPUT_FLAPS | INPUT_BRAKE, false, 0.0f, 0.0f, 1.0f},
        {0, false, 0.0f, 0.0f, 0.0f},
    };
    S().gear.command = 0.0f;
    S().actuator[JET_FLAPS].command = 0.0f;
    int n = 0;
    for (const Step& st : steps) {
        SCOPED_TRACE(n++);
        input_Process.actions.inmap_InputCurrent = {};
        input_Process.actions.inmap_InputCurrent.flags = st.flags;
        plane->flags = st.onGround ? (plane->flags | JET_ON_GROUND) : (plane->flags & ~(uint32_t)JET_ON_GROUND);
        jet_Controls(plane, &object);
        EXPECT_EQ(S().gear.command, st.gear);
        EXPECT_EQ(S().actuator[JET_FLAPS].command, st.flaps);
        EXPECT_EQ(S().actuator[JET_AIRBRAKE].command, st.brake);
    }
    input_Process.actions.inmap_InputCurrent = {};
}

TEST_F(FlightTest, FuelBurnsWithPowerAndLeaksEightfold) {
    S().engine.dryCopy = S().engine.dry = 1;
    Settle(1);
    const float before = sim_ClientLevel.ord.ord_Manager->fuelWithInternal;
    plane->position.y = 1000;
    jet_FlightStep(plane, &object);
    const float burn = before - sim_ClientLevel.ord.ord_Manager->fuelWithInternal;
    EXPECT_NEAR(burn, 0.043125f, 1e-4);
    sim_Flight.plane_player.plane_SystemsDamage[PLANE_SYS_FUEL_LEAK] = 1;
    const float b2 = sim_ClientLevel.ord.ord_Manager->fuelWithInternal;
    jet_FlightStep(plane, &object);
    EXPECT_NEAR(b2 - sim_ClientLevel.ord.ord_Manager->fuelWithInternal, 8 * 0.043125f, 1e-3);
}

TEST_F(FlightTest, ExternalTankFuelIsWeighedOnce) {
    // An external tank of 1000 kg of fuel on a 150 kg pod: the store mass
    // holds both, the fuel with internal holds the fuel again.
    ASSERT_NE(ord_MountAdd(1, "", 10, 1, 1, 1000, 1000, 150, 0), nullptr);
    ord_Recount();
    ASSERT_FLOAT_EQ(sim_ClientLevel.ord.ord_Manager->storeMass, 1150);
    jet_FlightStep(plane, &object);
    EXPECT_NEAR(S().mass, 7000 + sim_ClientLevel.ord.ord_Manager->internalFuel + 1150, 0.01f);
}

TEST_F(FlightTest, ReadoutsAndStatusLineStayInTheirBuffers) {
    char lines[16][JET_READOUT_LINE];
    EXPECT_EQ(jet_ReadoutLines(plane, 0, lines, 16), 15);
    EXPECT_NE(std::string(lines[0]).find("ALTITUDE"), std::string::npos);
    EXPECT_STREQ(lines[5], "WING-BOURNE MODE (jet)");  // the restart flags
    EXPECT_EQ(jet_ReadoutLines(plane, 1, lines, 16), 11);
    EXPECT_STREQ(lines[5], "NOT IN AUTO PILOT MODE");
    EXPECT_EQ(jet_ReadoutLines(plane, 1, lines, 3), 3);
    sim_Flight.flight_jet.jet_Options = 0xFF0;
    char small[12];
    memset(small, 'x', sizeof small);
    const size_t n = jet_StatusLine(plane, 0, small, sizeof small);
    EXPECT_LT(n, sizeof small);
    EXPECT_EQ(small[n], '\0');
    EXPECT_EQ(jet_AutopilotCaption(1), 0x370);
    EXPECT_EQ(jet_AutopilotCaption(3), 0x374);
    EXPECT_EQ(jet_AutopilotCaption(0), 0);
}

TEST_F(FlightTest, StatusLineFromTheGameDataTexts) {
    MkTableGroup group{"QJGAME", {}};
    for (uint32_t i = 0; i <= 0x374; i++) group.items.push_back({"ITEM" + std::to_string(i), "", 0, 0, 0});
    for (const MkGameText& t : mkdata_FlightTexts()) group.items[t.item].text = t.text;
    const std::vector<uint8_t> image = mkdata_TableBuild({group});
    FileTable* table = file_TableRelocate(image.data(), (uint32_t)image.size());
    ASSERT_NE(table, nullptr);
    world_Flight.level.level_GameData = table;
    S().engine.throttle = 1.5f;
    S().knots = 251.6f;
    S().mach = 0.456f;
    plane->position.y = 1000;
    sim_Flight.flight_jet.jet_Options = JET_OPT_READ_THROTTLE | JET_OPT_READ_TRUE_SPEED | JET_OPT_READ_ALTITUDE | JET_OPT_READ_MACH;
    char line[160];
    jet_StatusLine(plane, 0, line, sizeof line);
    // The restart's states (wing-borne, flag 0x10000) have no text in the
    // sample data: nothing of them shows, not even a space.
    EXPECT_STREQ(line, "150% 251 KTS 3281 FT M 0.46");
    // Cut to the buffer, never past it.
    char small[10];
    EXPECT_EQ(jet_StatusLine(plane, 0, small, sizeof small), 9u);
    EXPECT_STREQ(small, "150% 251 ");
    // A data set that names those states shows them first.
    group.items[0x35F].text = "WING";
    group.items[0x360].text = "R";
    const std::vector<uint8_t> named = mkdata_TableBuild({group});
    world_Flight.level.level_GameData = file_TableRelocate(named.data(), (uint32_t)named.size());
    ASSERT_NE(world_Flight.level.level_GameData, nullptr);
    jet_StatusLine(plane, 0, line, sizeof line);
    EXPECT_STREQ(line, "WING R 150% 251 KTS 3281 FT M 0.46");
    world_Flight.level.level_GameData = nullptr;
}

TEST_F(FlightTest, FlatSpinStartsSlowAndNoseHighAndEndsOnTheGround) {
    settings_Process.app_Settings.FLATSPINS = 1;
    settings_Process.app_Settings.FLAMEOUTS = 1;
    ObjectRecord o = {};
    o.position = {0x1000000, 0x4000000, 0x1000000};  // 16384 ft up
    plane->flags = JET_FLYING | JET_WING_BORNE_JET;
    // Falling flat: the relative wind comes from below the nose.
    auto fall = [&] {
        S().momentum = {0, -1.0f * S().mass, 0.3f * S().mass};
        S().relPitch = 80;
        S().knots = 100;
    };
    S().mass = 10000;
    fall();
    // jet_Frame reads the relative wind of the flight step it runs.
    for (int i = 0; i < 3 && !(plane->flags & JET_FLAT_SPIN); i++) {
        fall();
        plane_HookFrame(&o);
    }
    ASSERT_TRUE(plane->flags & JET_FLAT_SPIN);
    EXPECT_EQ(S().engine.flameOutMode, 3);
    for (int i = 0; i < 2000; i++) {
        fall();
        plane_HookFrame(&o);
    }
    EXPECT_FLOAT_EQ(std::fabs(S().spinRoll), 8.0f);  // clamped to the limit
    EXPECT_EQ(math_FrameCheck(&plane->orientation), 0);  // still a rotation
    EXPECT_EQ(S().stall, 1);
    // On the ground it ends and the engine is back.
    plane->flags |= JET_ON_GROUND;
    plane_PlayerFields(&o)->onGround = 1;
    plane_HookFrame(&o);
    EXPECT_FALSE(plane->flags & JET_FLAT_SPIN);
    EXPECT_EQ(S().engine.flameOutMode, 0);
}

TEST_F(FlightTest, FeedbackStateComesFromTheFlightState) {
    PlaneFeedbackState st;
    S().g = 3;
    S().relYaw = 4;
    S().engine.throttle = 1.2f;
    ASSERT_EQ(plane_FeedbackStateGet(&st), 0);
    EXPECT_EQ(st.gLoad, 3.0f);
    EXPECT_EQ(st.yawForce, 4.0f);
    EXPECT_EQ(st.referenceSpeed, 810.0f);
    EXPECT_EQ(st.groundReferenceSpeed, 280.0f);
    EXPECT_FLOAT_EQ(st.engineOutput, 1.2f);
    EXPECT_EQ(st.hasOrdnanceManager, 1);
    plane_Release();
    EXPECT_EQ(plane_FeedbackStateGet(&st), -1);
}

// ---- Steering controller ----

TEST_F(FlightTest, LookAheadWarnings) {
    struct {
        float drop;  // metres per look-ahead step
        int32_t warning, early;
    } cases[] = {
        {0, 0, 0},                    // level, well above: none
        {(300 - 60.96f) / 2.5f, 1, 1}, // below the clearance at the third step
        {(300 - 60.96f) / 14.5f, 1, 0},// at the fifteenth
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.drop);
        plane->position = {1000, 0, 1000};
        plane->position.y = 300 - fix_HeightAboveTerrain(&plane->position);
        plane->velocity = {0.5f, -c.drop / 40.0f, 0};
        flight_PredictTerrainClearance();
        EXPECT_EQ(sim_Flight.flight_steer.flight_Steer.terrainWarning, c.warning);
        EXPECT_EQ(sim_Flight.flight_steer.flight_Steer.earlyWarning, c.early);
    }
}

TEST_F(FlightTest, SteeringOutputsStayWithinTheirLimits) {
    const float commands[] = {-1000, -50, -3, 0, 2, 40, 1000};
    for (float c : commands) {
        sim_Flight.flight_steer.flight_Steer.command[0] = sim_Flight.flight_steer.flight_Steer.command[1] = sim_Flight.flight_steer.flight_Steer.command[2] = c;
        for (int flag = 0; flag < 2; flag++) {
            flight_SteerOutputs(flag);
            EXPECT_LE(std::fabs(sim_Flight.flight_steer.flight_Steer.output[0]), 1.0f);
            EXPECT_LE(std::fabs(sim_Flight.flight_steer.flight_Steer.output[1]), 1.0f);
            EXPECT_LE(std::fabs(sim_Flight.flight_steer.flight_Steer.output[2]), 0.2f);
        }
    }
    // The gains: elevator 0.0125 without the flag, 0.05 with it.
    sim_Flight.flight_steer.flight_Steer.command[1] = 8;
    flight_SteerOutputs(0);
    EXPECT_FLOAT_EQ(sim_Flight.flight_steer.flight_Steer.output[1], 0.1f);
    flight_SteerOutputs(1);
    EXPECT_FLOAT_EQ(sim_Flight.flight_steer.flight_Steer.output[1], 0.4f);
    // Level flight well above the terrain: no warning, the low gain.
    plane->position = {0, 3000, 0};
    plane->velocity = {0, 0, 5};
    const MathVec3 point = {0, 3000, 20000};
    flight_SteerMode(&point);
    EXPECT_EQ(sim_Flight.flight_steer.flight_Steer.terrainWarning, 0);
    EXPECT_NEAR(sim_Flight.flight_steer.flight_Steer.headingRef, 0, 1e-3);
    EXPECT_LE(std::fabs(sim_Flight.flight_steer.flight_Steer.smoothed[2]), 0.2f);
}

TEST_F(FlightTest, SteeringTargetsAndApproach) {
    FlightSteerState& s = sim_Flight.flight_steer.flight_Steer;
    flight_SteerReset();
    s.modeValue[0] = 80;   // clamped to 50
    s.modeValue[1] = -40;  // clamped to -30
    s.pitchRef = 5;
    s.headingRef = 12;
    flight_SteerTargets(0, 0);
    EXPECT_EQ(s.target[0], 50);
    EXPECT_FLOAT_EQ(s.target[1], -(5 - 2.5f + 30));  // g = 0
    EXPECT_EQ(s.target[2], 12);
    s.command[0] = 4;  // g = -64 clamped to -35
    flight_SteerTargets(1, 100);
    EXPECT_FLOAT_EQ(s.target[2], 12 + 35);
    EXPECT_FLOAT_EQ(s.target[1], 600);  // the warning's climb
    s.command[1] = 0;
    s.target[1] = 200;
    flight_SteerApproach();
    EXPECT_EQ(s.command[1], 90);
    s.target[1] = 100;
    flight_SteerApproach();
    EXPECT_EQ(s.command[1], 100);
}

TEST_F(FlightTest, WingsLevelModeLevelsABankedAircraft) {
    JetState& s = S();
    s.actuator[JET_AIRBRAKE] = {0, 0};
    s.gear = {1, 1};
    plane->flags &= ~(uint32_t)JET_ON_GROUND;
    plane->position = {0, 3000, 0};
    plane->velocity = {0, 0, 4};
    s.engine.throttleCommand = s.engine.throttle = 0.8f;
    for (float bank : {25.0f, -25.0f}) {
        SCOPED_TRACE(bank);
        plane->orientation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        math_RotateRows01(&plane->orientation, bank);
        plane_PlayerFields(&object)->autopilotMode = 1;
        flight_SteerReset();
        for (int f = 0; f < 400; f++) jet_FlightStep(plane, &object);
        EXPECT_LT(std::fabs(plane->orientation.m[0][1]), std::sin(3 * 0.0174533f));
        EXPECT_GT(plane->position.y, 2900.0f);
    }
}

// The flight path's climb angle in degrees.
float PathAngle(const _PLANE* plane) {
    const MathVec3& v = plane->velocity;
    return std::atan2(v.y, std::sqrt(v.x * v.x + v.z * v.z)) * 57.29578f;
}

// The waypoint mode flies to the waypoint in height as in heading, slow or
// fast, climbing or descending to it. (Once the point's height was the
// aircraft's own, and the steering's elevator lost to the weathervane: a
// fast aircraft climbed away without end.)
TEST_F(FlightTest, TheAutopilotHoldsTheHeightItIsAskedFor) {
    const ScopedValue keepRoute(world_Process.level.level_WaypointList);
    struct Case {
        float speed, throttle, rise;  // metres per frame, lever, metres of the point over the start
    } cases[] = {{4.0f, 0.8f, 0}, {7.5f, 1.0f, 0}, {7.5f, 1.0f, 600}, {7.5f, 1.0f, -600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/frame, throttle " << c.throttle << ", point " << c.rise
                                        << " m up");
        JetState& s = StartAirborne();
        plane->position = {0, 1500, 0};
        plane->orientation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        plane->velocity = {0, 0, c.speed};
        s.mass = jet_Record(plane)->params.emptyMass + sim_ClientLevel.ord.ord_Manager->internalFuel + sim_ClientLevel.ord.ord_Manager->storeMass;
        s.momentum = {0, 0, c.speed * s.mass};
        s.engine.throttleCommand = s.engine.throttle = c.throttle;
        const MathVec3 point = {0, 1500 + c.rise, 20000};
        FixWorldPos at;
        fix_FloatToWorld(&point, &at);
        world_Process.level.level_WaypointList = {};
        world_Process.level.level_WaypointList.count = 1;
        world_Process.level.level_WaypointList.entries[0] = {(int32_t)at.x, (int32_t)at.z, (int32_t)at.y};
        PlanePlayerFields* f = plane_PlayerFields(&object);
        f->waypointCount = 1;
        f->waypointIndex = 0;
        f->autopilotMode = 2;
        flight_SteerReset();
        float highest = plane->position.y, lowest = plane->position.y;
        for (int n = 0; n < 40 * 120 && plane->position.z < point.z - 1000; n++) {
            jet_FlightStep(plane, &object);
            highest = std::fmax(highest, plane->position.y);
            lowest = std::fmin(lowest, plane->position.y);
        }
        EXPECT_GT(plane->position.z, point.z - 1500) << "the point not reached";
        EXPECT_NEAR(plane->position.y, point.y, 150.0f);
        EXPECT_LT(highest, std::fmax(1500.0f, point.y) + 400.0f);
        EXPECT_GT(lowest, std::fmin(1500.0f, point.y) - 400.0f);
    }
}

// Waypoint steering reaches a point that lies off the nose, at cruise and
// on full afterburner: the aircraft, settled at the throttle's speed on a
// level path, passes within the waypoint report's reach of the point
// (0x4C0000 world units, some 370 m). A point closer abeam than the
// aircraft turns at its speed once had it circling the point for good, a
// turn's width away.
TEST_F(FlightTest, WaypointSteeringReachesAPointOffTheNoseAtAnySpeed) {
    const ScopedValue keepRoute(world_Process.level.level_WaypointList);
    struct Case {
        float throttle;      // lever
        float right, ahead;  // where the point lies from the settled aircraft, metres
    } cases[] = {
        {0.6f, 1500, 6000}, {0.6f, 3000, 3000}, {0.6f, -1000, 1500},
        {1.0f, 1500, 6000}, {1.0f, 3000, 3000}, {1.0f, -2000, 9000}, {1.0f, 1000, -3000},
    };
    const float reach = 0x4C0000 / (2 * 2048 / 0.3048f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "throttle " << c.throttle << ", point " << c.right << " m right, " << c.ahead
                                        << " m ahead");
        StartOnPath(5.0f, c.throttle, 0);
        plane->position = {60000, 600, 60000};
        PlanePlayerFields* f = plane_PlayerFields(&object);
        f->autopilotMode = 1;
        flight_SteerReset();
        for (int n = 0; n < 40 * 60; n++) jet_FlightStep(plane, &object);
        const MathVec3 u = plane->velocity;
        const float speed = std::hypot(u.x, u.z);
        ASSERT_GT(speed, 1.0f);
        const float ux = u.x / speed, uz = u.z / speed;
        const MathVec3 point = {plane->position.x + ux * c.ahead + uz * c.right, plane->position.y,
                                plane->position.z + uz * c.ahead - ux * c.right};
        FixWorldPos at;
        fix_FloatToWorld(&point, &at);
        world_Process.level.level_WaypointList = {};
        world_Process.level.level_WaypointList.count = 1;
        world_Process.level.level_WaypointList.entries[0] = {(int32_t)at.x, (int32_t)at.z, (int32_t)at.y};
        f->waypointCount = 1;
        f->waypointIndex = 0;
        f->autopilotMode = 2;
        flight_SteerReset();
        float nearest = 1e9f;
        for (int n = 0; n < 40 * 900 && nearest > reach; n++) {
            jet_FlightStep(plane, &object);
            nearest = std::fmin(nearest, std::hypot(plane->position.x - point.x, plane->position.z - point.z));
        }
        EXPECT_LT(nearest, reach) << "the point not reached in fifteen minutes at " << speed << " m/frame";
    }
}

// The landing mode steers toward the point its first frame took, 500 m
// over where the flight began, in height as in heading.
TEST_F(FlightTest, TheLandingModeFliesBackOverItsReferencePoint) {
    JetState& s = StartOnPath(6.0f, 1.0f, 0);
    plane->position = {0, 1000, 0};
    jet_FlightStep(plane, &object);  // the first frame takes the point
    EXPECT_NEAR(s.reference.y, 1500.0f, 10.0f);
    // 20 km short of it, 600 m under it.
    plane->position = {0, 900, -20000};
    plane_PlayerFields(&object)->autopilotMode = 3;
    flight_SteerReset();
    float highest = plane->position.y;
    for (int n = 0; n < 40 * 120 && plane->position.z < s.reference.z - 1000; n++) {
        jet_FlightStep(plane, &object);
        highest = std::fmax(highest, plane->position.y);
    }
    EXPECT_GT(plane->position.z, s.reference.z - 1500) << "the point not reached";
    EXPECT_NEAR(plane->position.x, s.reference.x, 300.0f);
    EXPECT_NEAR(plane->position.y, s.reference.y, 150.0f);
    EXPECT_LT(highest, s.reference.y + 400.0f);
}

// Wings level flies a level path, slow or fast, engaged level, climbing or
// descending: a minute after the path has come level the aircraft is still
// near that height. (It once held the nose 2.5 degrees up whatever the
// speed, and a fast aircraft climbed without end.)
TEST_F(FlightTest, WingsLevelHoldsALevelPath) {
    struct Case {
        float speed, throttle, climb;  // metres per frame, lever, degrees
    } cases[] = {{4.0f, 0.8f, 0}, {7.5f, 1.0f, 0}, {9.0f, 1.5f, 0}, {5.0f, 1.0f, 10}, {6.0f, 1.0f, -8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/frame, throttle " << c.throttle << ", " << c.climb << " deg");
        StartOnPath(c.speed, c.throttle, c.climb);
        plane_PlayerFields(&object)->autopilotMode = 1;
        flight_SteerReset();
        int f = 0;
        for (; f < 40 * 60 && (f < 40 || std::fabs(PathAngle(plane)) > 0.5f); f++) jet_FlightStep(plane, &object);
        ASSERT_LT(f, 40 * 60) << "the path never came level";
        const float levelled = plane->position.y;
        float highest = levelled, lowest = levelled;
        for (int n = 0; n < 40 * 60; n++) {
            jet_FlightStep(plane, &object);
            highest = std::fmax(highest, plane->position.y);
            lowest = std::fmin(lowest, plane->position.y);
        }
        EXPECT_EQ(plane_PlayerFields(&object)->autopilotMode, 1);
        EXPECT_LT(highest - levelled, 150.0f);
        EXPECT_GT(lowest - levelled, -150.0f);
        EXPECT_LT(std::fabs(PathAngle(plane)), 1.0f);
        EXPECT_LT(std::fabs(plane->orientation.m[0][1]), 0.05f) << "the wings not level";
    }
}

// Hands off in the air the aircraft settles on its flight path, level or
// climbing, at any speed and power: it neither loops nor dives into the
// ground.
TEST_F(FlightTest, HandsOffTheAircraftHoldsALevelOrClimbingPath) {
    struct Case {
        float speed, throttle, climb;  // metres per frame, lever, degrees
    } cases[] = {{3.2f, 0.8f, 0}, {4.5f, 1.0f, 0}, {6.5f, 1.5f, 0}, {5.0f, 1.5f, 15}, {4.0f, 1.0f, -5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " m/frame, throttle " << c.throttle << ", " << c.climb << " deg");
        JetState& s = StartOnPath(c.speed, c.throttle, c.climb);
        float lowestUp = 1, lowest = plane->position.y, before = 0;
        for (int f = 0; f < 40 * 90; f++) {
            jet_FlightStep(plane, &object);
            lowestUp = std::fmin(lowestUp, plane->orientation.m[1][1]);
            lowest = std::fmin(lowest, plane->position.y);
            if (f == 40 * 80) before = PathAngle(plane);
        }
        const float path = PathAngle(plane);
        EXPECT_GT(lowestUp, 0.5f) << "the aircraft went over";
        EXPECT_GT(lowest, 2700.0f);
        EXPECT_GT(path, -3.0f);
        EXPECT_LT(path, 45.0f);
        EXPECT_LT(std::fabs(path - before), 1.5f) << "the path still turning after 80 s";
        EXPECT_GT(s.speed, 1.5f);
    }
}

// The stick turns the aircraft by the air's pressure on it: nothing at rest,
// the full rate at speed.
TEST_F(FlightTest, StickRatesGrowWithDynamicPressure) {
    plane->position = {0, 100, 0};
    plane->velocity = {};
    EXPECT_EQ(plane_StickRateScale(plane), 0.0f);
    float last = 0;
    for (float speed : {1.0f, 2.0f, 2.8f}) {
        plane->velocity = {0, 0, speed};
        const float k = plane_StickRateScale(plane);
        EXPECT_GT(k, last) << speed;
        EXPECT_LT(k, 1.0f) << speed;
        last = k;
    }
    plane->velocity = {0, 0, 4};
    EXPECT_EQ(plane_StickRateScale(plane), 1.0f);
    // Thinner air high up takes more speed for the same rate.
    plane->velocity = {0, 0, 2};
    const float low = plane_StickRateScale(plane);
    plane->position.y = 10000;
    EXPECT_LT(plane_StickRateScale(plane), low * 0.5f);
}

// ---- Take-off over flat ground ----

// Stands in for the player object's ground contact: flat ground under the
// aircraft, the nose kept out of it.
void GroundContact(_PLANE* plane, ObjectRecord* object) {
    const float above = fix_HeightAboveTerrain(&plane->position);
    PlanePlayerFields* f = plane_PlayerFields(object);
    if (above <= 0.0f) {
        plane->position.y -= above;
        f->onGround = 1;
        MathMat33& m = plane->orientation;
        if (m.m[2][1] < 0.0f) {
            // Level the nose onto the ground.
            m = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        }
    } else {
        f->onGround = 0;
    }
}

TEST_F(FlightTest, TakesOffWithinTheSampleRunwayAndClimbs) {
    JetState& s = S();
    s.actuator[JET_AIRBRAKE].command = 0;   // the pilot's first action
    plane->position = {0, 0, 0};
    plane->position.y -= fix_HeightAboveTerrain(&plane->position);
    const float groundY = plane->position.y;
    plane_PlayerFields(&object)->onGround = 1;
    const float runway = MK_RUNWAY_CELLS * 2048 * 0.3048f - 512 * 0.3048f;
    float takeOffDistance = -1;
    int32_t takeOffFrame = -1;
    int32_t airborne = 0;
    for (int32_t frame = 0; frame < (takeOffFrame >= 0 ? takeOffFrame + 40 * 60 : 40 * 60); frame++) {
        input_Process.actions.inmap_InputCurrent = {};
        input_Process.actions.inmap_InputCurrent.flags = INPUT_THROTTLE_SET;
        input_Process.actions.inmap_InputCurrent.throttle = 1.5f;
        // Pull back past rotation speed; once up, hold a 12-degree climb.
        const float pitch = std::asin(plane->orientation.m[2][1]) * 57.29578f;
        if (s.knots > 150) {
            input_Process.actions.inmap_InputCurrent.flags |= INPUT_STICK_DOWN;
            input_Process.actions.inmap_InputCurrent.stickY = std::fmax(-1.0f, std::fmin(1.0f, (12 - pitch) * 0.1f - s.rate[1] * 0.5f));
        }
        jet_Controls(plane, &object);
        jet_FlightStep(plane, &object);
        GroundContact(plane, &object);
        airborne = plane_PlayerFields(&object)->onGround ? 0 : airborne + 1;
        if (airborne == 40 && takeOffFrame < 0) {
            takeOffFrame = frame - 40;
            takeOffDistance = plane->position.z;
        }
        if (takeOffFrame >= 0 && frame == takeOffFrame + 40 * 10) s.gear.command = 1;
    }
    ASSERT_GE(takeOffFrame, 0) << "never left the ground";
    EXPECT_GT(takeOffDistance, 100.0f);
    EXPECT_LT(takeOffDistance, runway);
    // Still climbing 60 s after the take-off, well above the runway.
    const float height = plane->position.y - groundY;
    EXPECT_GT(height, 500.0f);
    EXPECT_GT(plane->velocity.y, 0.0f);
    printf("take-off after %d frames, %.0f m; 60+ s later %.0f m up, %.0f kn\n", takeOffFrame, takeOffDistance,
           height, s.knots);
}

// ---- On the wheels ----

// Stands in for the ground under a rolling aircraft: its wheels on flat
// ground, the wings and nose level, the heading kept.
void OnTheWheels(_PLANE* plane, ObjectRecord* object) {
    plane->position.y -= fix_HeightAboveTerrain(&plane->position);
    plane_PlayerFields(object)->onGround = 1;
    MathMat33& m = plane->orientation;
    const float hx = m.m[2][0], hz = m.m[2][2];
    const float len = std::sqrt(hx * hx + hz * hz);
    if (len > 1e-6f) m = {{{hz / len, 0, -hx / len}, {0, 1, 0}, {hx / len, 0, hz / len}}};
}

// Degrees the heading turned from straight along +z.
float HeadingTurned(const _PLANE* plane) {
    return std::fabs(std::atan2(plane->orientation.m[2][0], plane->orientation.m[2][2])) * 57.29578f;
}

// The nose wheel turns the aircraft only while it rolls, and no tighter
// than a wheel can: parked, the stick or the pedals held over turn nothing,
// move nothing and read no speed; creeping or taxiing they turn it on a
// radius of some metres at least.
TEST_F(FlightTest, NoseWheelSteersOnlyWhileRolling) {
    constexpr float kTightest = 8;  // metres of radius
    struct Case {
        int32_t pedals;
        float speed;  // metres per frame
    } cases[] = {{0, 0}, {1, 0}, {0, 0.01f}, {0, 0.15f}, {1, 0.15f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.pedals ? "pedals" : "stick") << ", " << c.speed << " m/frame");
        plane_HookRestart(0);
        settings_Process.app_Settings.RUDDER_ENABLE = c.pedals;
        plane->position = {0, 0, 0};
        plane->velocity = {0, 0, c.speed};
        OnTheWheels(plane, &object);
        const MathVec3 start = plane->position;
        float fastest = 0, rolled = 0;
        for (int32_t frame = 0; frame < 40 * 5; frame++) {
            input_Process.actions.inmap_InputCurrent = {};
            input_Process.actions.inmap_InputCurrent.flags = c.pedals ? INPUT_RUDDER : INPUT_STICK_RIGHT;
            input_Process.actions.inmap_InputCurrent.rudder = 1;
            input_Process.actions.inmap_InputCurrent.stickX = 1;
            jet_Controls(plane, &object);
            jet_FlightStep(plane, &object);
            OnTheWheels(plane, &object);
            fastest = std::fmax(fastest, S().knots);
            rolled += std::hypot(plane->velocity.x, plane->velocity.z);
        }
        const float turned = HeadingTurned(plane);
        if (c.speed == 0) {
            EXPECT_LT(turned, 0.01f);
            EXPECT_EQ(fastest, 0.0f) << "a parked aircraft reads a speed";
            EXPECT_NEAR(plane->position.x, start.x, 1e-3f);
            EXPECT_NEAR(plane->position.z, start.z, 1e-3f);
        } else {
            EXPECT_LE(turned * 0.0174533f * kTightest, rolled) << turned << " degrees in " << rolled << " m";
            if (c.speed > 0.1f) {
                EXPECT_GT(turned, 30.0f);
            }
        }
    }
    settings_Process.app_Settings.RUDDER_ENABLE = 0;
}

// Landed at 140 knots with the throttle at idle, the wheel brakes held
// stop the aircraft well within the runway and hold it there; rolling
// free it is still fast when the braked one stands.
TEST_F(FlightTest, WheelBrakesStopTheAircraftOnTheRunway) {
    const float runway = MK_RUNWAY_CELLS * 2048 * 0.3048f;
    struct Roll {
        int32_t frames;  // to a standstill, or -1
        float distance, speedAt30s;
    };
    auto roll = [&](bool braked) {
        plane_HookRestart(0);
        plane->position = {0, 0, 0};
        plane->velocity = {0, 0, 140 / 77.5765f};
        OnTheWheels(plane, &object);
        Roll r = {-1, 0, 0};
        for (int32_t frame = 0; frame < 40 * 60; frame++) {
            input_Process.actions.inmap_InputCurrent = {};
            input_Process.actions.inmap_InputCurrent.flags = INPUT_THROTTLE_SET | (braked ? INPUT_BRAKE : 0u);
            input_Process.actions.inmap_InputCurrent.throttle = 0.35f;
            jet_Controls(plane, &object);
            jet_FlightStep(plane, &object);
            OnTheWheels(plane, &object);
            if (frame == 40 * 30) r.speedAt30s = S().knots;
            if (r.frames < 0 && S().knots < 0.1f) {
                r.frames = frame;
                r.distance = plane->position.z;
            }
        }
        if (r.frames >= 0) {
            EXPECT_LT(plane->position.z - r.distance, 0.5f) << "crept on against the brakes";
        }
        return r;
    };
    const Roll braked = roll(true);
    ASSERT_GE(braked.frames, 0) << "the brakes never stopped the aircraft";
    EXPECT_LT(braked.frames, 40 * 30);
    EXPECT_LT(braked.distance, runway / 2);
    const Roll free = roll(false);
    EXPECT_GT(free.speedAt30s, 40.0f);
    printf("braked: stopped after %.1f s and %.0f m; rolling free: %.0f kn after 30 s\n", braked.frames / 40.0f,
           braked.distance, free.speedAt30s);
}

// Hands off in a steep bank the automatic trim holds what it had: the
// aircraft does not pull itself round into the ground.
TEST_F(FlightTest, HandsOffInABankTheTrimDoesNotPull) {
    for (float bank : {30.0f, 66.0f, 95.0f, -95.0f, 150.0f}) {
        SCOPED_TRACE(testing::Message() << bank << " degrees of bank");
        JetState& s = StartAirborne();
        plane->velocity = {0, 0, 500 / 77.5765f};
        s.engine.throttleCommand = s.engine.throttle = 1.0f;
        // Level first, long enough for the trim to settle; then rolled into
        // the bank and let go.
        for (int32_t f = 0; f < 40 * 10; f++) jet_FlightStep(plane, &object);
        math_RotateRows01(&plane->orientation, bank);
        const float trim = s.trim[1];
        float most = 0;
        for (int32_t f = 0; f < 40 * 5; f++) {
            jet_FlightStep(plane, &object);
            most = std::fmax(most, std::fabs(s.g));
        }
        EXPECT_LE(most, 2.0f);
        if (std::fabs(bank) > 45) {
            EXPECT_NEAR(s.trim[1], trim, 0.01f);
        }
    }
}

}  // namespace

namespace {

// The gun's sight modes through the weapon-changed hook: air to ground
// gives the gun the target-list bits and routines and the ground sight
// words, air to air takes them away again; another weapon keeps its row.
TEST_F(FlightTest, GunSightModeTurnsTheGunIntoAGroundWeaponAndBack) {
    weapon_Select(0);
    ASSERT_EQ(sim_Flight.weapon.weapon_CurrentId, 0);
    const uint32_t row = weapon_Types[0].kind;
    sim_Flight.weapon.weapon_GunMode = 1;
    plane_HookWeaponChanged(0);
    EXPECT_EQ(sim_Flight.weapon.weapon_Current.kind & 0x580700u, 0x580600u);
    EXPECT_EQ(sim_Flight.weapon.weapon_Current.designation, 1);
    EXPECT_EQ(S().gunSightMode, 1);
    EXPECT_EQ(S().sight[0], 2u);
    EXPECT_EQ(S().sight[2], 2u);

    sim_Flight.weapon.weapon_GunMode = 0;
    plane_HookWeaponChanged(0);
    EXPECT_EQ(sim_Flight.weapon.weapon_Current.kind & 0x580700u, 0x100u);
    EXPECT_EQ(sim_Flight.weapon.weapon_Current.kind & ~0x580700u, row & ~0x580700u);
    EXPECT_EQ(sim_Flight.weapon.weapon_Current.designation, 0);
    EXPECT_EQ(S().gunSightMode, 0);
    EXPECT_EQ(S().sight[0], 1u);

    weapon_Select(2);
    sim_Flight.weapon.weapon_GunMode = 1;
    plane_HookWeaponChanged(0);
    EXPECT_EQ(sim_Flight.weapon.weapon_Current.kind, weapon_Types[2].kind);
    sim_Flight.weapon.weapon_GunMode = 0;
    weapon_Select(-1);
}

}  // namespace
