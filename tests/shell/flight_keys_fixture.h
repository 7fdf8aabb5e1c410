// The input's key actions and frame poll in the whole program: the input
// fixture, the tables the start-up hands down (the player's view and flight frame and
// the input's calls into the view, the cockpit and the network), and the
// words of those rooms the actions set back at their start values.
#pragma once
#include "cockpit/hud.h"
#include "cockpit/tacmap.h"
#include "fixtures/inputcalls.h"
#include "input/input_fixture.h"
#include "net/chat.h"
#include "fixtures/scoped.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/net_state.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "render/view.h"
#include "shell/frame_hooks.h"
#include "world/gamemode.h"
#include "world/world_state.h"

class FlightKeysTest : public InputTest {
protected:
    // A test may change the client's screen table.
    const ScopedValue<ScreenStateEntry[RENDER_SCREEN_STATES]> keepScreens_{net_Process.client_screen.render_ScreenStateTable};
    void SetUp() override {
        InputTest::SetUp();
        app_FrameHooksRegister();  // as start-up does
        test_InputCallsSet();
        net_Process.client_screen.Client_ScreenStateCurrent = net_Process.client_screen.Client_ScreenStatePrevious = nullptr;
        frame_Flight.render_OneShotAction = frame_Flight.render_WindowedToggleRequest = 0;
        view_Process.view_ActiveFlag = 1;
        view_Process.ViewFlags = 0;
        view_Process.view_LookYaw = view_Process.view_LookPitch = 0;
        view_Process.view_CameraDistance = 0x50000;
        view_Process.view_FollowSubMode = 0;
        world_Process.level.level_GameMode = GameModeFlags{};
        world_Process.level.level_GameMode.singlePlayer = 1;
        world_Process.level.level_GameMode.display = 1;
        net_Process.client.Client_PlayerObjectIndex = 0;
        net_Process.client.Client_OptionWord = 0;
        hud_frame_Flight.HudShownFlag = 1;
        hud_frame_Flight.hud_ColourMode = 0;
        hud_frame_Flight.hud_ShadeIndex[0] = 3;
        hud_frame_Flight.hud_ShadeIndex[1] = 3;
        hud_menu_Flight.hud_CommandMenuShown = 0;
        hud_frame_Flight.hud_ListMode = 0;
        hud_menu_Flight.hud_Paused = 0;
        hud_frame_Flight.hud_DebugRequest = hud_frame_Flight.hud_HotKeyRequest = 0;
        frame_hooks_Flight.tacmap_Shown = frame_hooks_Flight.tacmap_KeysShown = frame_hooks_Flight.tacmap_GoalsShown = tacmap_page_Flight.tacmap_RecentShown = 0;
        tacmap_page_Flight.tacmap_KeysScroll = 0;
    }
    void TearDown() override {
        InputTest::TearDown();
        frame_hooks_Process = {};
        net_Process.upcalls.net_FrameDraw = nullptr;
        test_InputCallsClear();
    }
};
