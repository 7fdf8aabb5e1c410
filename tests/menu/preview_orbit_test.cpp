// The front end's aircraft preview: the orbit camera draws into the
// preview surface.
#include <gtest/gtest.h>

#include "display/dsurf.h"
#include "fixtures/scoped.h"
#include "menu/loadout.h"
#include "menu/menu_state.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/net_state.h"
#include "render/view.h"
#include "render/view_fixture.h"
#include "shell/frame_hooks.h"
#include "world/pak.h"

namespace {

// The renderer's view fixture with the player's object the client's, bound
// by the client, and the view and the flight's frame handed down as the
// start-up does.
class ViewEnv : public ViewEnvBase {
protected:
    // Start-up registers the screens' routines in the client's table.
    const ScopedValue<ScreenStateEntry[RENDER_SCREEN_STATES]> keepScreens_{net_Process.client_screen.render_ScreenStateTable};
    const ScopedValue<void (*)(const RenderFrameInput&)> keepFrame_{net_Process.upcalls.net_FrameDraw};
    void PlayerSet(ObjectRecord* player) override {
        if (player) app_FrameHooksRegister();
        net_Process.client.Client_PlayerObject = player;
    }
    void PlayerBind() override { Client_BindPlayerObject(); }
};

TEST_F(ViewEnv, PreviewOrbitDrawsIntoThePreviewSurface) {
    Heights(200);
    _PAK_HEADER model{};
    model.radius = 0x200000;
    plane.model = &model;
    plane.position.y = 0;  // below the terrain: the preview has no terrain step
    menu_Process.mnu_preview.mnu_PreviewSurface.width = 123;
    view_Process.view_ProjectionCentreY = 77;
    view_Process.view_CameraDistance = 0x50000;  // below the radius: no radius step either
    view_Process.view_LookYaw = view_Process.view_LookPitch = 0;
    view_Process.view_Words.cameraPlaced = 0;
    view_OrbitCameraSetC(&plane, &menu_Process.mnu_preview.mnu_PreviewSurface);
    EXPECT_EQ(dsurf_Process.draw_CurrentSurface.width, 123);
    EXPECT_EQ(view_Process.view_ProjectionCentreY, 77);
    EXPECT_EQ(view_Process.view_CameraDistance, 0x50000);
    EXPECT_NEAR((int32_t)(plane.position.z - view_State.position.z), 0x50000, 32);
    EXPECT_LT((int32_t)view_State.position.y, terrain_HeightBilinear(&view_State.position));
    menu_Process.mnu_preview.mnu_PreviewSurface = {};
    plane.model = nullptr;
}

}  // namespace
