// The view's tests: a small heap, flat dry ground, the player's aircraft
// and two other objects, the views reset.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "base/mem.h"
#include "base/app.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "render/view.h"
#include "world/objrec.h"
#include "world/terrain.h"
#include "world/world_state.h"

// The player's object bound to every view mode that watches it (all but the
// missile and target views), and the view reset, as the client binds a new
// player's object.
inline void test_ViewPlayerBind(ObjectRecord* player) {
    for (int32_t i = 0; i < VIEW_MODE_COUNT; i++)
        if (i != VIEW_MODE_MISSILE && i != VIEW_MODE_TARGET) view_Process.view_ModeTable[i].viewedObject = player;
    view_Reset();
}

class ViewEnvBase : public ::testing::Test {
protected:
    ObjectRecord plane{}, other{}, target{};
    ObjectRecord* player_ = nullptr;
    std::vector<uint8_t> heights = std::vector<uint8_t>(512 * 512, 0);

    void SetUp() override {
        setenv("KRX_PLATFORM", "headless", 0);
        mem_Process.mem_CurrentHeap = &mem_Process.mem_MainHeap;
        mem_HeapSizesSet(0x100000, 0x1000, 0x1000);
        ASSERT_EQ(mem_HeapInit(), 0);
        world_Process.terrain.depth_Level = DepthLevel{};
        world_Process.terrain.depth_Level.heightMap = depth_FlatHeights();
        world_Process.terrain.depth_Level.waterMap = depth_DryWater();
        plane.position = {0x40000000u, 0x1000000u, 0x40000000u};
        other.position = {0x40100000u, 0x1000000u, 0x40000000u};
        PlayerSet(&plane);
        frame_hooks_Flight.vcp_Available = 0;
        view_Process.view_Words = ViewStateWords{};
        view_Process.ViewFlags = 0;
        view_Process.view_LookYaw = view_Process.view_LookPitch = 0;
        view_Process.view_CameraDistance = 0x50000;
        view_StateReset();
        view_CamerasReset();
        PlayerBind();
        for (ViewModeRecord& m : view_Process.view_ModeTable) m.subView = 0;
    }
    void TearDown() override {
        view_CamerasFree();
        PlayerSet(nullptr);
        frame_hooks_Process = {};
        for (ViewModeRecord& m : view_Process.view_ModeTable) m.viewedObject = nullptr;
        // The flat, dry level the program starts with (the heights were ours).
        world_Process.terrain.depth_Level = DepthLevel{depth_FlatHeights(), depth_DryWater()};
        app_FocusObjectSet(nullptr);
    }
    // The player's object where the client keeps it, as the client hands it
    // to the view at start-up; and bound to the view modes that watch it.
    virtual void PlayerSet(ObjectRecord* player) {
        player_ = player;
        frame_hooks_Process.render_ViewSource.playerObject = &player_;
    }
    virtual void PlayerBind() { test_ViewPlayerBind(player_); }
    // The follow camera set up on a target frame at (100, 50, -30).
    static _CAM* FollowCamera(MathFrame* goal) {
        _CAM* cam = view_CameraCreate(&view_CameraSettingsFirst);
        math_FrameIdentity(goal);
        goal->pos = {100.0f, 50.0f, -30.0f};
        view_CameraEyeSet(cam, goal);
        view_CameraModeSetup(cam);
        return cam;
    }
    static void Select(int32_t mode) {
        view_ModeRequest(mode);
        view_ModeSelect();
    }
    void Heights(uint8_t value) {
        std::fill(heights.begin(), heights.end(), value);
        world_Process.terrain.depth_Level.heightMap = heights.data();
    }
};
