// The client's in-game screens: the full-screen map closed, with the screen
// open over it, when the view switches mode.
#include "net/client_screen.h"

#include <gtest/gtest.h>

#include "base/app.h"
#include "fixtures/scoped.h"
#include "net/client.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "render/view.h"
#include "sim/viewreq.h"
#include "world/objrec.h"

namespace {

// A request of the simulation that switches the view's mode closes an open
// map and its screen; one that does not switch leaves both; a switch with
// the map closed leaves the open screen.
TEST(ClientScreenTest, AViewSwitchClosesTheMapAndItsScreen) {
    const ScopedValue keepMap(tacmap_Shown), keepNear(view_NearPlane), keepYaw(view_LookYaw),
        keepPitch(view_LookPitch), keepDistance(view_CameraDistance);
    const ScopedValue keepCurrent(render_ScreenStateCurrent), keepPrevious(render_ScreenStatePrevious);
    const ScopedValue keepWords(view_Words);
    const ScopedValue keepModes(view_ModeTable);
    const ScopedValue keepFlags(ViewFlags);
    const ScopedValue keepViewed(ViewedObject);
    const ScopedValue keepFocus(app_FocusObject);
    ObjectRecord aircraft{};
    const ScreenStateEntry* const map = &render_ScreenStateTable[RENDER_SCREEN_MAP_PAN];
    const ScreenStateEntry* const pause = &render_ScreenStateTable[RENDER_SCREEN_PAUSE];
    struct Case {
        const char* what;
        uint8_t request;
        int32_t mapShown;
        const ScreenStateEntry* open;
        int32_t mapAfter;
        const ScreenStateEntry* openAfter;
    } cases[] = {
        {"no switch", SIM_VIEW_TARGET, 1, map, 1, map},
        {"switch", SIM_VIEW_DEATH, 1, map, 0, nullptr},
        {"switch over the map's pause", SIM_VIEW_DEATH, 1, pause, 0, nullptr},
        {"switch, no map", SIM_VIEW_DEATH, 0, pause, 0, pause},
    };
    for (const Case& c : cases) {
        const ScopedValue keepRequests(viewreq_State);
        view_Words.current = &view_ModeTable[VIEW_MODE_COCKPIT];
        tacmap_Shown = c.mapShown;
        render_ScreenStatePrevious = map;
        render_ScreenStateCurrent = c.open;
        viewreq_Add(c.request, c.request == SIM_VIEW_TARGET ? nullptr : &aircraft);
        Client_ViewRequestsApply();
        EXPECT_EQ(tacmap_Shown, c.mapAfter) << c.what;
        EXPECT_EQ(render_ScreenStateCurrent, c.openAfter) << c.what;
        EXPECT_EQ(render_ScreenStatePrevious, map) << c.what;
    }
}

}  // namespace
