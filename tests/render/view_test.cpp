// View modes, eye routines and camera objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <cstring>
#include <vector>

#include "base/app.h"
#include "base/mem.h"
#include "base/units.h"
#include "display/otw.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "platform/simlog.h"
#include "render/render.h"
#include "render/view.h"
#include "view_fixture.h"
#include "world/pak.h"
#include "world/pak_fixture.h"
#include "world/terrain.h"
#include "render/frame_hooks.h"
#include "fixtures/scoped.h"

namespace {

using ViewEnv = ViewEnvBase;

// Each case starts from HUD, so the first selection enters the mode at sub-view 0 and the next
// three reselect the mode already applied. Cockpit and wingman alternate between 0 and 1, while
// follow and fly-by stay on 0.
TEST_F(ViewEnv, SelectingTheAppliedModeStepsItsSubViews) {
    struct Case {
        int32_t mode;
        int16_t expected[4];  // sub-view after each of four selections
    };
    const Case cases[] = {
        {VIEW_MODE_COCKPIT, {0, 1, 0, 1}},
        {VIEW_MODE_WINGMAN, {0, 1, 0, 1}},
        {VIEW_MODE_FOLLOW, {0, 0, 0, 0}},
        {VIEW_MODE_FLY_BY, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Select(VIEW_MODE_HUD);
        for (int i = 0; i < 4; i++) {
            Select(c.mode);
            EXPECT_EQ(view_Process.view_ModeTable[c.mode].subView, c.expected[i]) << c.mode << " selection " << i;
            // The view flags and the near plane come from the sub-view record that the selection
            // lands on.
            EXPECT_EQ(view_Process.ViewFlags, view_Process.view_ModeTable[c.mode].subViews[c.expected[i]].options) << c.mode;
            EXPECT_EQ(view_Process.view_NearPlane, view_Process.view_ModeTable[c.mode].subViews[c.expected[i]].nearPlane);
        }
    }
    // A sub-view with 0x400 keeps its number when its mode comes back.
    Select(VIEW_MODE_MISSILE);
    // The missile mode gets its viewed object only after it is first selected. Leaving through HUD
    // and coming back then finds it still at sub-view 0.
    view_Process.view_ModeTable[VIEW_MODE_MISSILE].viewedObject = &other;
    Select(VIEW_MODE_HUD);
    Select(VIEW_MODE_MISSILE);
    EXPECT_EQ(view_Process.view_ModeTable[VIEW_MODE_MISSILE].subView, 0);  // fly-by has 0x400
}

// Target lock selected twice returns to the mode before it while that mode still watches an
// object. With the follow mode's object cleared it falls back to VIEW_MODE_DEFAULT, and noReAim is
// cleared in every case.
TEST_F(ViewEnv, TemporaryModeSelectedTwiceReturns) {
    struct Case {
        int32_t before;
        bool keepsObject;
        int32_t expected;
    };
    const Case cases[] = {
        {VIEW_MODE_FOLLOW, true, VIEW_MODE_FOLLOW},
        {VIEW_MODE_HUD, true, VIEW_MODE_HUD},
        {VIEW_MODE_FOLLOW, false, VIEW_MODE_DEFAULT},
    };
    for (const Case& c : cases) {
        // Rebinding restores the viewed objects that the third case clears.
        PlayerBind();
        Select(c.before);
        Select(VIEW_MODE_TARGET_LOCK);
        EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_TARGET_LOCK);
        if (!c.keepsObject) view_Process.view_ModeTable[c.before].viewedObject = nullptr;
        Select(VIEW_MODE_TARGET_LOCK);
        EXPECT_EQ(view_ModeCurrentGet(), c.expected) << c.before;
        EXPECT_EQ(view_Process.view_Words.noReAim, 0);
    }
}

TEST_F(ViewEnv, LosingTheViewedObjectSwitchesToTheCockpitInTheSameFrame) {
    view_Process.view_ModeTable[VIEW_MODE_TARGET].viewedObject = &other;
    Select(VIEW_MODE_TARGET);
    // One frame of tracking copies the target mode's object into ViewedObject.
    view_TrackUpdate(nullptr);
    EXPECT_EQ(view_Process.ViewedObject, &other);
    // Through view_TargetSet (a target change) ...
    view_TargetSet(&view_Process.view_ModeTable[VIEW_MODE_TARGET], nullptr);
    // A null target makes view_TargetSet leave for the cockpit at once.
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_COCKPIT);
    // ... and through the frame's tracking: the cockpit eye places the camera
    // at the aircraft at once.
    view_Process.view_ModeTable[VIEW_MODE_TARGET].viewedObject = &other;
    Select(VIEW_MODE_TARGET);
    view_Process.view_ModeTable[VIEW_MODE_TARGET].viewedObject = nullptr;
    // Tracking with the object gone switches to the cockpit and places the eye on the player's
    // aircraft in that same call, so x and z already match plane.
    view_TrackUpdate(nullptr);
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_COCKPIT);
    EXPECT_EQ(view_Process.ViewedObject, &plane);
    EXPECT_EQ(view_State.position.x, plane.position.x);
    EXPECT_EQ(view_State.position.z, plane.position.z);
}

TEST_F(ViewEnv, AnObjectThatGoesLeavesTheViewsThatWatchIt) {
    // The object followed goes without a replacement: the default view.
    Select(VIEW_MODE_FOLLOW);
    view_Process.ViewedObject = &other;
    // The follow view's object goes with no replacement.
    view_ObjectRemoved(&other, nullptr);
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_DEFAULT);
    // With one, the view and its mode follow the replacement.
    Select(VIEW_MODE_COCKPIT);
    view_Process.ViewedObject = &other;
    // With a replacement, both ViewedObject and the current mode record point at target, and the
    // mode is kept.
    view_ObjectRemoved(&other, &target);
    EXPECT_EQ(view_Process.ViewedObject, &target);
    EXPECT_EQ(view_Process.view_Words.current->viewedObject, &target);
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_COCKPIT);
    // The missile camera watching it, current, gives way to the cockpit; an
    // object no view watches changes nothing.
    view_Process.view_ModeTable[VIEW_MODE_MISSILE].viewedObject = &other;
    Select(VIEW_MODE_MISSILE);
    ObjectRecord stray{};
    // An object that no mode watches leaves the missile view as it is. Removing the object the
    // missile view does watch clears its record and switches to the cockpit.
    view_ObjectRemoved(&stray, nullptr);
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_MISSILE);
    view_ObjectRemoved(&other, nullptr);
    EXPECT_EQ(view_Process.view_ModeTable[VIEW_MODE_MISSILE].viewedObject, nullptr);
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_COCKPIT);
}

TEST_F(ViewEnv, TheDeathViewsFollowTheAircraftOrLookAtItsWreck) {
    Select(VIEW_MODE_COCKPIT);
    // Dying in the cockpit switches to the follow view pulled out to 0x680000, the chase distance
    // limit, looking down at pitch 0x200000.
    view_DeathView(&plane);
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_FOLLOW);
    EXPECT_EQ(view_Process.view_CameraDistance, 0x680000);
    EXPECT_EQ(view_Process.view_LookPitch, 0x200000);
    // The death camera over a wreck looks from its object to the wreck.
    view_DeathCamera(&other, 1);
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_TARGET_FROM_OBJECT);
    EXPECT_EQ(view_Process.view_ModeTable[VIEW_MODE_TARGET_FROM_OBJECT].viewedObject, &other);
}

TEST_F(ViewEnv, TheEjectionCameraCirclesThePilotDown) {
    // ScopedValue puts both globals back when the test ends, since the ejection start changes
    // them.
    const ScopedValue keepSequence(frame_Flight.render_EjectionSequence);
    const ScopedValue keepActive(view_Process.view_ActiveFlag);
    _COMMON_DCB record{};  // the pilot is an effect record
    ObjectRecord& pilot = record.object;
    pilot.position = other.position;
    // The start sets the sequence, clears the active flag and switches to the low chase on the
    // pilot at distance 0x20000, yaw 0xE00000 and pitch 0x6E0000.
    view_EjectCameraStart(&pilot);
    EXPECT_EQ(frame_Flight.render_EjectionSequence, 1);
    EXPECT_EQ(view_Process.view_ActiveFlag, 0);  // the camera keys rest
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_LOW_CHASE);
    EXPECT_EQ(view_Process.view_ModeTable[VIEW_MODE_LOW_CHASE].viewedObject, &pilot);
    EXPECT_EQ(view_Process.view_CameraDistance, 0x20000);
    EXPECT_EQ(view_Process.view_LookYaw, 0xE00000);
    EXPECT_EQ(view_Process.view_LookPitch, 0x6E0000);
    // In the seat it pulls back, circles and looks down until level.
    for (int32_t i = 0; i < 8; i++) view_EjectCameraStep(&pilot, VIEW_EJECT_SEAT);
    EXPECT_EQ(view_Process.view_CameraDistance, 0x20000 + 8 * 0x100);
    EXPECT_EQ(view_Process.view_LookYaw, 0xE00000 - 8 * 0x4000);
    EXPECT_EQ(view_Process.view_LookPitch, 0x6E0000 - 8 * 0x4000);
    // Under the canopy it closes in, a state the camera does not know
    // leaves it.
    view_EjectCameraStep(&pilot, VIEW_EJECT_DESCENT);
    EXPECT_EQ(view_Process.view_CameraDistance, 0x20000 + 7 * 0x100);
    const int32_t yaw = view_Process.view_LookYaw;
    view_EjectCameraStep(&pilot, 0);
    EXPECT_EQ(view_Process.view_LookYaw, yaw);
}

TEST_F(ViewEnv, TrackingWithNothingToViewLeavesTheCamera) {
    // With every mode's object cleared, tracking has nothing to view: it switches to the cockpit,
    // leaves ViewedObject null and leaves the position at (1, 2, 3).
    for (ViewModeRecord& m : view_Process.view_ModeTable) m.viewedObject = nullptr;
    Select(VIEW_MODE_FOLLOW);
    view_State.position = {1, 2, 3};
    view_TrackUpdate(nullptr);
    EXPECT_EQ(view_ModeCurrentGet(), VIEW_MODE_COCKPIT);
    EXPECT_EQ(view_Process.ViewedObject, nullptr);
    EXPECT_EQ(view_State.position.x, 1u);
    EXPECT_EQ(view_State.position.z, 3u);
}

TEST_F(ViewEnv, LookPitchIsClampedExceptInTheDefaultMode) {
    struct Case {
        int32_t mode;
        int32_t yaw, pitch;
        int32_t expectYaw, expectPitch;
    };
    // Follow clamps the pitch to the range -0x400000 to 0x780000 and keeps the yaw. 0x1F00000 is
    // read as the 25-bit angle 0x1F00000 - 0x2000000 = -0x100000, which lies inside the range and
    // comes back in that signed form. HUD keeps both limit values, and the default mode zeroes yaw
    // and pitch.
    const Case cases[] = {
        {VIEW_MODE_FOLLOW, 0x100000, 0x900000, 0x100000, 0x780000},
        {VIEW_MODE_FOLLOW, 0, -0x500000, 0, -0x400000},
        {VIEW_MODE_FOLLOW, 0, 0x1F00000, 0, -0x100000},   // a 25-bit angle just below a turn
        {VIEW_MODE_HUD, 0, 0x780000, 0, 0x780000},
        {VIEW_MODE_HUD, 0, -0x400000, 0, -0x400000},
        {VIEW_MODE_DEFAULT, 0x100000, 0x900000, 0, 0},
        {VIEW_MODE_DEFAULT, 0x100000, -0x500000, 0, 0},
    };
    for (const Case& c : cases) {
        // Selecting wingman first means the default mode is never selected twice in a row across
        // cases, which would make it return.
        Select(VIEW_MODE_WINGMAN);  // the default mode is temporary: selected twice it returns
        Select(c.mode);
        view_Process.view_LookYaw = c.yaw;
        view_Process.view_LookPitch = c.pitch;
        view_TrackUpdate(nullptr);
        EXPECT_EQ(view_Process.view_LookYaw, c.expectYaw) << c.mode << " " << c.pitch;
        EXPECT_EQ(view_Process.view_LookPitch, c.expectPitch) << c.mode << " " << c.pitch;
    }
}

TEST_F(ViewEnv, EachModeKeepsItsOwnLookAnglesAndDistance) {
    // The follow mode starts at yaw -0x280000 and pitch 0x140000.
    Select(VIEW_MODE_FOLLOW);
    EXPECT_EQ(view_Process.view_LookYaw, -0x280000);
    EXPECT_EQ(view_Process.view_LookPitch, 0x140000);
    view_Process.view_LookYaw = 0x300000;
    view_Process.view_LookPitch = 0x100000;
    view_Process.view_CameraDistance = 0x90000;
    // A frame of tracking stores the changed angles and distance with the follow mode, so coming
    // back from wingman restores them.
    view_TrackUpdate(nullptr);
    Select(VIEW_MODE_WINGMAN);
    view_Process.view_LookYaw = 0x11;
    view_Process.view_CameraDistance = 0x60000;
    view_TrackUpdate(nullptr);
    Select(VIEW_MODE_FOLLOW);
    EXPECT_EQ(view_Process.view_LookYaw, 0x300000);
    EXPECT_EQ(view_Process.view_LookPitch, 0x100000);
    EXPECT_EQ(view_Process.view_CameraDistance, 0x90000);
    // With 0x200 the look angles are cleared, the distance stays.
    Select(VIEW_MODE_HUD);
    EXPECT_EQ(view_Process.view_LookYaw, 0);
    EXPECT_EQ(view_Process.view_LookPitch, 0);
    EXPECT_EQ(view_Process.view_CameraDistance, 0x90000);
    // The level-start reset gives every mode the start values.
    view_CamerasReset();
    Select(VIEW_MODE_WINGMAN);
    EXPECT_EQ(view_Process.view_LookYaw, -0x280000);
    EXPECT_EQ(view_Process.view_CameraDistance, 0x50000);
}

TEST_F(ViewEnv, LookAnglesEase) {
    struct Case {
        uint32_t options;
        uint32_t input;        // input word flags held
        int32_t yaw, pitch;    // look angles before
        int32_t targetYaw;     // target look yaw
        int32_t blend;         // padlock blend before
        int32_t expectYaw, expectPitch, expectBlend;
    };
    // Each row sets the options, held input, look angles, target yaw and padlock blend, then
    // checks one easing step. Examples: 0x800000 less 1/8 gives 0x700000; -0x100000 plus 1/8 gives
    // -0xE0000, written 0x1F20000 as a 25-bit angle; with 0x20, 0 plus 1/8 of 0x800000 gives
    // 0x100000. With 0x2 the blend goes from 0 to 0x100000 and holds at 0x800000; without 0x2,
    // 0x800000 drops to 0x700000.
    const Case cases[] = {
        // Back towards 0 by 1/8 without look input.
        {0x2000, 0, 0x800000, -0x800000, 0, 0, 0x700000, -0x700000, 0},
        {0x2000, 0, 0x1F00000, 0, 0, 0, 0x1F20000, 0, 0},   // -0x100000 as a 25-bit angle
        // Held look input (camera keys or Ctrl) keeps them.
        {0x2000, 0x200, 0x800000, 0, 0, 0, 0x800000, 0, 0},
        {0x2000, 0x2, 0x800000, 0, 0, 0, 0x800000, 0, 0},
        // Towards the target look angles by 1/8 of the signed difference.
        {0x20, 0, 0, 0, 0x800000, 0, 0x100000, 0, 0},
        {0x2020, 0, 0, 0, -0x800000, 0, -0x100000, 0, 0},
        // The padlock blend: towards full with 0x2, else down.
        {0x2, 0, 0, 0, 0, 0, 0, 0, 0x100000},
        {0x2, 0, 0, 0, 0, 0x800000, 0, 0, 0x800000},
        {0, 0, 0, 0, 0, 0x800000, 0, 0, 0x700000},
    };
    for (const Case& c : cases) {
        view_Process.ViewFlags = c.options;
        input_Process.actions.inmap_InputCurrent.flags = c.input;
        view_Process.view_LookYaw = c.yaw;
        view_Process.view_LookPitch = c.pitch;
        view_eye_Process.view_CameraBlock.targetYaw = c.targetYaw;
        view_eye_Process.view_CameraBlock.targetPitch = 0;
        view_eye_Process.view_CameraBlock.padlockBlend = c.blend;
        view_LookAnglesEase(0);
        EXPECT_EQ(view_Process.view_LookYaw, c.expectYaw) << std::hex << c.options << " " << c.yaw;
        EXPECT_EQ(view_Process.view_LookPitch, c.expectPitch) << std::hex << c.options << " " << c.pitch;
        EXPECT_EQ(view_eye_Process.view_CameraBlock.padlockBlend, c.expectBlend) << std::hex << c.options;
    }
    // A view that turns with the aircraft does so only on the ground.
    view_Process.ViewFlags = VIEW_OPT_TURN_FOLLOW;
    plane.rates.heading = 0x3000;
    view_Process.view_LookYaw = 0x100000;
    view_LookAnglesEase(0);
    EXPECT_EQ(view_Process.view_LookYaw, 0x100000);
    view_LookAnglesEase(1);
    EXPECT_EQ(view_Process.view_LookYaw, 0x100000 - 0x3000);
    // The rates, input and options are shared globals, so they are cleared for later tests.
    plane.rates.heading = 0;
    input_Process.actions.inmap_InputCurrent.flags = 0;
    view_Process.ViewFlags = 0;
}

TEST_F(ViewEnv, ChaseCameraStaysAboveTheTerrainAndEasesItsHeight) {
    // The ground is set to height 40 everywhere, and the aircraft is put 0x400000 above the
    // bilinear height at its position.
    Heights(40);
    Select(VIEW_MODE_FOLLOW);
    view_Process.view_LookYaw = view_Process.view_LookPitch = 0;
    FixWorldPos probe = plane.position;
    int32_t ground = terrain_HeightBilinear(&probe);
    plane.position.y = (uint32_t)ground + 0x400000;
    // First placement: the eye height is taken directly.
    view_TrackUpdate(nullptr);
    EXPECT_EQ(view_Process.view_Words.cameraPlaced, 1);
    int32_t h0 = (int32_t)view_State.position.y;
    EXPECT_EQ(h0, (int32_t)plane.position.y);
    // Later frames move 1/8 of the way.
    plane.position.y += 0x80000;
    // Raising the aircraft by 0x80000 moves the eye one eighth of that, 0x10000, in one frame.
    view_TrackUpdate(nullptr);
    EXPECT_EQ((int32_t)view_State.position.y - h0, 0x80000 >> 3);
    // A dive into the ground: the camera never goes below terrain + 4.0.
    for (int i = 0; i < 60; i++) {
        plane.position.y -= 0x20000;
        if ((int32_t)plane.position.y < ground) plane.position.y = (uint32_t)ground;
        view_TrackUpdate(nullptr);
        int32_t g = terrain_HeightBilinear(&view_State.position);
        EXPECT_GE((int32_t)view_State.position.y, g + 0x40000) << "frame " << i;
    }
    // A new mode snaps again.
    Select(VIEW_MODE_WINGMAN);
    EXPECT_EQ(view_Process.view_Words.cameraPlaced, 0);
}

TEST_F(ViewEnv, ChaseCameraLooksAtTheObject) {
    // Behind the object along its heading, the look pitch raising the camera
    // so that it looks down at the object.
    struct Case {
        int32_t heading, lookYaw, lookPitch;
        int32_t cameraHeading, cameraPitch;
    };
    // The camera heading is the object's heading less the look yaw. A look pitch of 0x140000 gives
    // a camera pitch of -0x140000, looking down.
    const Case cases[] = {
        {0, 0, 0, 0, 0},
        {0x400000, 0, 0, 0x400000, 0},
        {0x1800000, 0, 0x140000, 0x1800000, -0x140000},
        {0, 0x800000, 0, -0x800000, 0},
    };
    Select(VIEW_MODE_FOLLOW);
    for (const Case& c : cases) {
        plane.angles = {c.heading, 0, 0};
        view_Process.view_LookYaw = c.lookYaw;
        view_Process.view_LookPitch = c.lookPitch;
        // Clearing cameraPlaced makes each case a first placement, so no easing from the previous
        // case shifts the angles.
        view_Process.view_Words.cameraPlaced = 0;
        view_TrackUpdate(nullptr);
        // Shifting left 7 and then arithmetically back sign-extends the 25-bit difference.
        // 0x1FFF000 therefore compares as -0x1000, so errors across the wrap-around stay small.
        int32_t dh = (int32_t)((uint32_t)(view_State.angles.heading - c.cameraHeading) << 7) >> 7;
        int32_t dp = (int32_t)((uint32_t)(view_State.angles.pitch - c.cameraPitch) << 7) >> 7;
        EXPECT_LE(abs(dh), 0x2000) << c.heading << " " << c.lookYaw << " " << c.lookPitch;
        EXPECT_LE(abs(dp), 0x2000) << c.heading << " " << c.lookYaw << " " << c.lookPitch;
        EXPECT_EQ(view_State.angles.roll, 0);
    }
}

TEST_F(ViewEnv, CockpitEyesTakeTheAircraftsAnglesAndTheirPanel) {
    struct Case {
        int32_t mode;
        FixAngles aircraft;
        FixAngles camera;
        int32_t panel, centreFactor;
    };
    // The HUD and default eyes copy the aircraft's angles, the stick eye pitches down 0x240000 to
    // its panel, and the defence eye keeps zero angles. Each row also gives the panel number and
    // the projection centre factor.
    const Case cases[] = {
        {VIEW_MODE_HUD, {0x300000, 0x100000, 0x50000}, {0x300000, 0x100000, 0x50000}, 7, 32},
        {VIEW_MODE_HUD, {0x1C00000, -0x200000, 0}, {0x1C00000, -0x200000, 0}, 7, 32},
        {VIEW_MODE_DEFAULT, {0x300000, 0, -0x80000}, {0x300000, 0, -0x80000}, 8, 64},
        // A 3D panel eye looks down at its panel in the aircraft's axes.
        {VIEW_MODE_STICK, {0x300000, 0x100000, 0}, {0x300000, 0x100000 - 0x240000, 0}, 9, 64},
        {VIEW_MODE_DEFENSE, {0x300000, 0x100000, 0}, {0, 0, 0}, 3, 64},
    };
    // With a height of 480, the projection centre is 480 * 32 = 15360 for HUD and 480 * 64 = 30720
    // for the others.
    otw_Process.otw_State.screen.height = 480;
    for (const Case& c : cases) {
        // Going through follow first enters each cockpit mode fresh rather than reselecting it.
        Select(VIEW_MODE_FOLLOW);
        Select(c.mode);
        plane.angles = c.aircraft;
        view_TrackUpdate(nullptr);
        EXPECT_EQ(frame_hooks_Flight.vcp_CockpitPanel, c.panel) << c.mode;
        EXPECT_EQ(view_Process.view_ProjectionCentreY, otw_Process.otw_State.screen.height * c.centreFactor);
        // Heading, pitch and roll are walked as three consecutive fields of FixAngles.
        const int32_t* got = &view_State.angles.heading;
        const int32_t* want = &c.camera.heading;
        for (int i = 0; i < 3; i++) {
            int32_t d = (int32_t)((uint32_t)(got[i] - want[i]) << 7) >> 7;
            EXPECT_LE(abs(d), 0x4000) << c.mode << " angle " << i << " " << got[i];
        }
        // No cockpit model is loaded, so the eye stays at the aircraft's x.
        EXPECT_EQ(view_State.position.x, plane.position.x);
    }
    otw_Process.otw_State.screen.height = 0;
}

TEST_F(ViewEnv, ChaseDistanceBetweenRadiusAndLimit) {
    _PAK_HEADER model{};
    plane.model = &model;
    struct Case {
        int32_t distance, radius, expected;
    };
    // The distance is raised to the model radius and held to 0x680000; when the radius exceeds
    // 0x680000, the limit wins.
    const Case cases[] = {
        {0x50000, 0x80000, 0x80000},
        {0x50000, 0x10000, 0x50000},
        {0x900000, 0x10000, 0x680000},
        {0x50000, 0x700000, 0x680000},
    };
    Select(VIEW_MODE_FOLLOW);
    for (const Case& c : cases) {
        view_Process.view_CameraDistance = c.distance;
        model.radius = c.radius;
        view_TrackUpdate(nullptr);
        EXPECT_EQ(view_Process.view_CameraDistance, c.expected) << c.distance << " " << c.radius;
    }
    // model lives on the stack, so plane must not keep pointing at it after the test.
    plane.model = nullptr;
}

TEST_F(ViewEnv, FlyByCameraJumpsAheadWhenFarBehind) {
    // The first frame places the fly-by camera, and that position is the reference.
    Select(VIEW_MODE_FLY_BY);
    view_TrackUpdate(nullptr);
    FixWorldPos first = view_State.position;
    // Close passes leave the camera in place.
    plane.position.z += 0x400000;
    view_TrackUpdate(nullptr);
    EXPECT_EQ(view_State.position.x, first.x);
    EXPECT_EQ(view_State.position.z, first.z);
    // Far away: the next frame places it anew near the object.
    plane.position.z += 0x2000000;
    view_TrackUpdate(nullptr);
    EXPECT_EQ(view_Process.view_Words.cameraPlaced, 0);
    view_TrackUpdate(nullptr);
    FixVec3 d = {(int32_t)(plane.position.x - view_State.position.x), 0,
                 (int32_t)(plane.position.z - view_State.position.z)};
    EXPECT_LE(fix_ApproxLength(&d), 0xBB8000);
    EXPECT_NE(view_State.position.z, first.z);
}

TEST(ViewFrame, ViewFromFrameSetsPositionAnglesAndBothTrigBlocks) {
    const FixWorldPos pos = {0x10000000u, 0x00100000u, 0x20000000u};
    const FixAngles angles = {0x800000, 0, 0};
    MathFrame frame;
    fix_WorldAnglesToFrame(&pos, &angles, &frame);
    // view_State is set to a default ViewState for this test and restored afterwards.
    const ScopedValue keepView(view_State, ViewState{});
    fix_ViewFromFrame(&frame);
    // Two calls count two angle changes and make the previous angles equal to the current ones.
    fix_ViewFromFrame(&frame);
    EXPECT_EQ(view_State.angleChanges, 2u);
    EXPECT_EQ(view_State.previousAngles.heading, view_State.angles.heading);
    // 0x800000 is a quarter of a 25-bit turn. The camera's sine is therefore about 65535 in 16.16,
    // and the view matrix, which turns the other way, holds about -65535.
    EXPECT_NEAR(view_State.angles.heading, 0x800000, 64);
    EXPECT_NEAR(view_State.cameraTrig.sinA, 65535, 8);
    EXPECT_NEAR(view_State.viewMatrix.sinA, -65535, 8);
    EXPECT_NEAR((double)view_State.position.z, (double)pos.z, 64.0);
}

TEST_F(ViewEnv, DistanceGainAndBearing) {
    struct Case {
        int32_t distance, gain;
    };
    // The gain is 256 up to 0x7FFF and for negative distances, 255 at 0x8000, 128 at 0x800000 and
    // 1 at 0xFF0000. It is 0 from 0xFFFFFF up, including the largest int32.
    const Case cases[] = {{0, 256}, {-5, 256}, {0x7FFF, 256}, {0x8000, 255}, {0x800000, 128}, {0xFF0000, 1}, {0xFFFFFF, 0},
                          {0x1000000, 0}, {0x7FFFFFFF, 0}};
    for (const Case& c : cases) EXPECT_EQ(view_DistanceGain(c.distance), c.gain) << c.distance;

    view_State.angles = {0, 0, 0};
    fix_SinCosAngles(0, 0, 0, &view_State.viewMatrix);
    EXPECT_EQ(view_TransformToCamera(0x100000, 0, 0, 0xFFFF), 0);
    int32_t ahead = view_TransformToCamera(0, 0, 0x100000, 0x100000);
    int32_t behind = view_TransformToCamera(0, 0, -0x100000, 0x100000);
    int32_t side = view_TransformToCamera(0x100000, 0, 0, 0x100000);
    // Bearings are byte angles: ahead and behind differ by 128, and a point to the side is a
    // quarter turn, 64, either way from ahead.
    EXPECT_EQ((ahead - behind) & 0xFF, 128);
    EXPECT_EQ(((side - ahead) & 0xFF) % 128, 64);
    // Turning the camera half a turn swaps ahead and behind.
    fix_SinCosAngles(-0x1000000, 0, 0, &view_State.viewMatrix);
    EXPECT_EQ(view_TransformToCamera(0, 0, 0x100000, 0x100000), behind);
}

TEST_F(ViewEnv, CameraApproachesAFarTargetWithinItsLimits) {
    _CAM* cam = view_CameraCreate(&view_CameraSettingsSecond);
    ASSERT_NE(cam, nullptr);
    MathFrame goal;
    math_FrameIdentity(&goal);
    goal.pos = {1000.0f, 0.0f, 0.0f};
    view_CameraEyeSet(cam, &goal);
    // previous tracks the camera's x, and speedBefore holds the speed from the frame before.
    float previous = 0.0f, speedBefore = 0.0f;
    for (int i = 0; i < 400; i++) {
        view_CameraModeFrame(cam);
        float moved = cam->current.pos.x - previous;
        previous = cam->current.pos.x;
        // Each frame may move at most 32 units and at most 0.2 more than the previous speed, so
        // the camera builds speed gradually. After 400 frames it must rest within 1 of x = 1000.
        EXPECT_LE(moved, 32.0f + 1e-3f) << i;
        EXPECT_LE(moved, speedBefore + 0.2f + 1e-3f) << i;
        speedBefore = cam->speed;
    }
    EXPECT_NEAR(cam->current.pos.x, 1000.0f, 1.0f);
    view_CameraDestroy(cam);
}

TEST_F(ViewEnv, FollowCameraOrbitsAndTurnsTowardsItsTarget) {
    MathFrame goal;
    // The follow camera starts 22 units from its target and facing it.
    _CAM* cam = FollowCamera(&goal);
    ASSERT_NE(cam, nullptr);
    MathVec3 toTarget = goal.pos;
    math_Vec3Sub(&toTarget, &cam->current.pos);
    MathVec3 forward = {cam->current.rot.m[2][0], cam->current.rot.m[2][1], cam->current.rot.m[2][2]};
    EXPECT_NEAR(math_Vec3Length(&toTarget), 22.0f, 0.01f);
    EXPECT_LT(math_AngleBetween(&forward, &toTarget), 0.5f);
    // The target moves away; the camera follows it, looking at it.
    for (int i = 0; i < 600; i++) {
        goal.pos.x += 0.5f;
        view_CameraEyeSet(cam, &goal);
        view_CameraModeFrame(cam);
    }
    toTarget = goal.pos;
    math_Vec3Sub(&toTarget, &cam->current.pos);
    EXPECT_NEAR(math_Vec3Length(&toTarget), 22.0f, 2.0f);
    forward = {cam->current.rot.m[2][0], cam->current.rot.m[2][1], cam->current.rot.m[2][2]};
    EXPECT_LT(math_AngleBetween(&forward, &toTarget), 5.0f);
    view_CameraDestroy(cam);
}

TEST_F(ViewEnv, CameraWithoutSettingsIsInert) {
    // Without settings the camera takes mode 0, a saved[2] of 20 and a top speed of 2.
    _CAM* cam = view_CameraCreate(nullptr);
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->settings.mode, 0);
    EXPECT_FLOAT_EQ(cam->saved[2], 20.0f);
    EXPECT_FLOAT_EQ(cam->settings.maximumSpeed, 2.0f);
    MathFrame goal;
    math_FrameIdentity(&goal);
    goal.pos = {50.0f, 5.0f, 5.0f};
    view_CameraEyeSet(cam, &goal);
    MathFrame before = cam->current;
    view_CameraModeSetup(cam);
    view_CameraModeFrame(cam);
    // Setup and frame in mode 0 leave the current frame bit for bit, and so do setup and frame in
    // mode 7.
    EXPECT_EQ(memcmp(&before, &cam->current, sizeof before), 0);
    // Modes outside the table do nothing either.
    cam->settings.mode = 7;
    view_CameraModeFrame(cam);
    view_CameraModeSetup(cam);
    EXPECT_EQ(memcmp(&before, &cam->current, sizeof before), 0);
    // Destroying the focus camera clears the focus.
    app_FocusObjectSet(cam);
    EXPECT_EQ(view_CameraCurrentGet(), cam);
    view_CameraDestroy(cam);
    EXPECT_EQ(app_Process.app_FocusObject, nullptr);
    EXPECT_EQ(view_CameraCurrentGet(), nullptr);
}

TEST_F(ViewEnv, CamerasAreListedAndTheFollowCameraZooms) {
    // The client's two cameras are created in list order; the first is external and keeps the
    // follow distance of 22.
    view_CamerasCreate(nullptr);
    ASSERT_NE(view_cam_ClientLevel.view_CameraFirst, nullptr);
    ASSERT_NE(view_cam_ClientLevel.view_CameraSecond, nullptr);
    EXPECT_EQ(view_cam_ClientLevel.view_Cameras.count, 2);
    EXPECT_EQ(view_cam_ClientLevel.view_CameraFirst->listPosition, 0);
    EXPECT_EQ(view_cam_ClientLevel.view_CameraSecond->listPosition, 1);
    EXPECT_TRUE(view_CameraIsExternal(view_cam_ClientLevel.view_CameraFirst));
    EXPECT_FALSE(view_CameraIsExternal(view_cam_ClientLevel.view_CameraSecond));
    EXPECT_FLOAT_EQ(view_CameraDistanceGet(view_cam_ClientLevel.view_CameraFirst), 22.0f);
    // The mission-start reset sets the first camera's gains 1 and 3 to 0.15 and 0.05.
    view_MissionStartReset();
    EXPECT_FLOAT_EQ(view_cam_ClientLevel.view_CameraFirst->settings.gains[1], 0.15f);
    EXPECT_FLOAT_EQ(view_cam_ClientLevel.view_CameraFirst->settings.gains[3], 0.05f);
    // Freeing empties the list and clears the camera pointers.
    view_CamerasFree();
    EXPECT_EQ(view_cam_ClientLevel.view_Cameras.count, 0);
    EXPECT_EQ(view_cam_ClientLevel.view_CameraFirst, nullptr);
}

// Park puts the follow camera back on its resting orbit after zoom and
// spin; the pause hold stops it dead and keeps what it stopped.
TEST_F(ViewEnv, ParkAndPauseHoldOfTheFollowCamera) {
    MathFrame goal;
    _CAM* cam = FollowCamera(&goal);
    ASSERT_NE(cam, nullptr);
    // The camera is zoomed out to 300 and spun with saved[1] set to 90, then the goal moves 400 so
    // that five frames build up speed.
    view_CameraDistanceSet(cam, 300.0f);
    cam->saved[1] = 90.0f;
    goal.pos.x += 400.0f;
    view_CameraEyeSet(cam, &goal);
    for (int i = 0; i < 5; i++) view_CameraModeFrame(cam);
    ASSERT_GT(cam->speed, 0.0f);
    cam->smoothedStep[1] = 0.5f;  // as the cockpit camera's steps move

    const float speed = cam->speed, spinStep = cam->smoothedStep[1];
    // The hold stops the camera: the speed and every smoothed step become 0, and their values are
    // kept in view_CameraHeldMotion.
    view_CameraMotionHold(cam);
    EXPECT_EQ(cam->speed, 0.0f);
    for (float s : cam->smoothedStep) EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(view_cam_ClientLevel.view_CameraHeldMotion[0], speed);
    EXPECT_EQ(view_cam_ClientLevel.view_CameraHeldMotion[2], spinStep);
    // The pause's end gives them back, once.
    view_CameraMotionRestore();
    EXPECT_EQ(cam->speed, speed);
    EXPECT_EQ(cam->smoothedStep[1], spinStep);
    cam->speed = 0.0f;
    // A second restore gives nothing back, so the speed set to 0 stays 0.
    view_CameraMotionRestore();
    EXPECT_EQ(cam->speed, 0.0f);

    // Park puts saved back to view_CameraSettingsFirst.base and returns the camera to 22 units
    // from the goal.
    view_CameraPark(cam);
    for (int i = 0; i < 3; i++) EXPECT_EQ(cam->saved[i], view_CameraSettingsFirst.base[i]) << i;
    MathVec3 toTarget = goal.pos;
    math_Vec3Sub(&toTarget, &cam->current.pos);
    EXPECT_NEAR(math_Vec3Length(&toTarget), 22.0f, 0.01f);

    // A camera that is not (or no longer) listed is left alone.
    view_CameraMotionHold(cam);
    view_CameraDestroy(cam);
    view_CameraMotionRestore();
    view_CameraPark(nullptr);
    view_CameraMotionHold(nullptr);
    EXPECT_EQ(view_cam_ClientLevel.view_CameraHeld, nullptr);
}

TEST_F(ViewEnv, CameraLogShowsTheCockpitEyeThenTheChase) {
    // The log goes to a file in the test's temporary directory, which is read back and then
    // removed.
    const std::string path = testing::TempDir() + "krx_view_simlog.txt";
    setenv("KRX_SIMLOG", path.c_str(), 1);
    plat_SimLogReset();
    view_Reset();
    Select(VIEW_MODE_COCKPIT);
    view_TrackUpdate(nullptr);
    // The second tracking frame in the same mode writes nothing, so the cockpit and follow
    // selections give exactly two lines.
    view_TrackUpdate(nullptr);  // one line per mode change
    Select(VIEW_MODE_FOLLOW);
    view_Process.view_LookYaw = view_Process.view_LookPitch = 0;
    view_TrackUpdate(nullptr);
    plat_SimLogReset();
    unsetenv("KRX_SIMLOG");
    FILE* f = fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char line[2][256] = {};
    ASSERT_NE(fgets(line[0], sizeof line[0], f), nullptr);
    ASSERT_NE(fgets(line[1], sizeof line[1], f), nullptr);
    char extra[256];
    // A third line would mean a frame was logged without a mode change.
    EXPECT_EQ(fgets(extra, sizeof extra, f), nullptr);
    fclose(f);
    remove(path.c_str());
    int mode, sub, dx, dy, dz, distance;
    unsigned x, y, z;
    // Each line holds the mode, sub-view, eye position, eye offset from the object and distance,
    // after a leading number that is skipped.
    ASSERT_EQ(sscanf(line[0], "%*d camera mode=%d sub=%d x=%u y=%u z=%u dx=%d dy=%d dz=%d distance=%d", &mode, &sub,
                     &x, &y, &z, &dx, &dy, &dz, &distance), 9) << line[0];
    // Without a cockpit model the eye is at the aircraft.
    EXPECT_EQ(mode, VIEW_MODE_COCKPIT);
    EXPECT_EQ(x, plane.position.x);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dz, 0);
    ASSERT_EQ(sscanf(line[1], "%*d camera mode=%d sub=%d x=%u y=%u z=%u dx=%d dy=%d dz=%d distance=%d", &mode, &sub,
                     &x, &y, &z, &dx, &dy, &dz, &distance), 9) << line[1];
    // The follow line gives distance 0x50000 and an offset of that length, within 32.
    EXPECT_EQ(mode, VIEW_MODE_FOLLOW);
    EXPECT_EQ(distance, 0x50000);
    double d = sqrt((double)dx * dx + (double)dy * dy + (double)dz * dz);
    EXPECT_NEAR(d, 0x50000, 32);  // the table sine peaks just below 1.0
}

TEST_F(ViewEnv, CockpitEyeOffsetRefusals) {
    _PAK_HEADER model{};
    FixVec3 out = {7, 7, 7};
    const struct {
        const _PAK_HEADER* model;
        int32_t panel;
    } cases[] = {{nullptr, 0}, {&model, -1}, {&model, 11}, {&model, 3}};
    for (const auto& c : cases) {
        out = {7, 7, 7};
        EXPECT_EQ(view_CockpitEyeOffset(c.model, c.panel, &out), -1) << c.panel;
        EXPECT_EQ(out.x, 0);
        EXPECT_EQ(out.z, 0);
    }
    // A null output is refused as well.
    EXPECT_EQ(view_CockpitEyeOffset(&model, 0, nullptr), -1);
}

}  // namespace

namespace {

// The data set's cockpit models carry an eye node for every panel.
TEST_F(PakTest, CockpitModelsHaveAnEyeForEveryPanel) {
    // WriteDataSetModels writes the data set's models, which pak_Load then reads by name.
    WriteDataSetModels();
    for (const char* name : {"krxvrtc.pak", "krxvrtcn.pak"}) {
        _PAK_HEADER* model = pak_Load(name);
        ASSERT_NE(model, nullptr) << name;
        // Panels 0 to 10 each give mkdata_CockpitEye's node exactly, and panel 11 is refused.
        for (int32_t panel = 0; panel <= 10; panel++) {
            FixVec3 out = {1, 1, 1};
            ASSERT_EQ(view_CockpitEyeOffset(model, panel, &out), 0) << name << " " << panel;
            MkPakXyz want = mkdata_CockpitEye(panel);
            EXPECT_EQ(out.x, want.x) << panel;
            EXPECT_EQ(out.y, want.y) << panel;
            EXPECT_EQ(out.z, want.z) << panel;
        }
        FixVec3 out;
        EXPECT_EQ(view_CockpitEyeOffset(model, 11, &out), -1);
    }
    // A model whose part information lacks the eye nodes.
    _PAK_HEADER* crate = pak_Load("crate.pak");
    ASSERT_NE(crate, nullptr);
    FixVec3 out = {1, 1, 1};
    // The crate refuses panel 7 and zeroes the output.
    EXPECT_EQ(view_CockpitEyeOffset(crate, 7, &out), -1);
    EXPECT_EQ(out.x, 0);
}

}  // namespace

namespace {

// The cockpit eye with the player's object handed down as the client does
// at start-up.
class CockpitEyeTest : public PakTest {
protected:
    ObjectRecord* player_ = nullptr;
    void SetUp() override {
        PakTest::SetUp();
        // playerObject points at player_, so a test sets the player by assigning player_ after
        // SetUp.
        frame_hooks_Process.render_ViewSource.playerObject = &player_;
    }
    void TearDown() override {
        // frame_hooks_Process is reset before the base tear-down, so no pointer into this fixture
        // stays behind.
        frame_hooks_Process = {};
        PakTest::TearDown();
    }
};

// A change between cockpit views moves the eye smoothly from the old panel's
// eye to the new one through the second camera object.
TEST_F(CockpitEyeTest, CockpitToCockpitChangeMovesTheEyeSmoothly) {
    WriteDataSetModels();
    _PAK_HEADER* model = pak_Load("krxvrtc.pak");
    ASSERT_NE(model, nullptr);
    ObjectRecord plane{};
    plane.position = {0x40000000u, 0x1000000u, 0x40000000u};
    player_ = &plane;
    view_Process.view_Words = ViewStateWords{};
    view_Process.ViewFlags = 0;
    test_ViewPlayerBind(player_);
    // The cockpit model and vcp_Available let the cockpit views use the model's eye nodes.
    view_eye_Process.view_CockpitModel = model;
    frame_hooks_Flight.vcp_Available = 1;
    // The second camera object carries the eye between panels.
    view_CamerasCreate(nullptr);
    ASSERT_NE(view_cam_ClientLevel.view_CameraSecond, nullptr);

    view_ModeSelectC(&view_Process.view_ModeTable[VIEW_MODE_HUD]);
    EXPECT_EQ(view_Process.view_Words.cockpitToCockpit, 0);  // from outside the cockpit family
    // With no change in progress, the first frame puts the eye on the HUD node, drawn at scale 96.
    view_TrackUpdate(nullptr);
    MkPakXyz hud = mkdata_CockpitEye(7), defence = mkdata_CockpitEye(3);
    // The eye turned by the aircraft's level angles through the fixed-point
    // sines, whose cosine of 0 lies a hair under one: within a few units
    // (4096 a foot) of the node.
    constexpr int32_t kTurned = 4;
    EXPECT_NEAR((int32_t)(view_State.position.y - plane.position.y), hud.y, kTurned);
    EXPECT_EQ(frame_hooks_Flight.vcp_CockpitScale, 96);

    // Going from HUD to defence is a cockpit-to-cockpit change: the flag is set and the near plane
    // is 0x670.
    view_ModeSelectC(&view_Process.view_ModeTable[VIEW_MODE_DEFENSE]);
    EXPECT_EQ(view_Process.view_Words.cockpitToCockpit, 1);
    EXPECT_EQ(view_Process.view_NearPlane, 0x670);
    view_TrackUpdate(nullptr);
    // The first frame still shows the old eye; then it moves without jumps.
    int32_t y = (int32_t)(view_State.position.y - plane.position.y);
    EXPECT_NEAR(y, hud.y, kTurned);
    int frames = 0;
    // Each pass steps the second camera and tracks, and the eye's height may change by at most
    // 0x100 per frame. The loop stops when the flag clears or after 1000 frames.
    while (view_Process.view_Words.cockpitToCockpit && frames < 1000) {
        view_CameraModeFrame(view_cam_ClientLevel.view_CameraSecond);
        view_TrackUpdate(nullptr);
        int32_t ny = (int32_t)(view_State.position.y - plane.position.y);
        EXPECT_LE(abs(ny - y), 0x100) << frames;
        y = ny;
        frames++;
    }
    // The move takes more than 5 frames and ends exactly on the defence node.
    EXPECT_EQ(view_Process.view_Words.cockpitToCockpit, 0);
    EXPECT_GT(frames, 5);
    EXPECT_EQ((int32_t)(view_State.position.x - plane.position.x), defence.x);
    EXPECT_EQ((int32_t)(view_State.position.y - plane.position.y), defence.y);
    EXPECT_EQ((int32_t)(view_State.position.z - plane.position.z), defence.z);
    // Only the frame after the move ends shows the panel view's scale of 120.
    view_TrackUpdate(nullptr);  // at rest: the panel view's scale
    EXPECT_EQ(frame_hooks_Flight.vcp_CockpitScale, 120);
    EXPECT_EQ((int32_t)(view_State.position.y - plane.position.y), defence.y);

    // The globals are put back for later tests.
    view_CamerasFree();
    view_eye_Process.view_CockpitModel = nullptr;
    frame_hooks_Flight.vcp_Available = 0;
    player_ = nullptr;
    for (ViewModeRecord& m : view_Process.view_ModeTable) m.viewedObject = nullptr;
}

}  // namespace
