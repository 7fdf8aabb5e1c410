// The client's in-game screens: the table's setter, and the full-screen map
// closed, with the screen open over it, when the view switches mode.
#include "net/client_screen.h"

#include <gtest/gtest.h>

#include "base/app.h"
#include "fixtures/scoped.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "render/view.h"
#include "sim/sim_state.h"
#include "sim/viewreq.h"
#include "world/objrec.h"

namespace {

// Setting a screen keeps the one before it and closes the goals and keys
// pages; a number off the table changes nothing.
TEST(ClientScreenTest, ScreenStateNumbersOutsideTheTableChangeNothing) {
    // Both pointers start null, so the checks below can show that a refused number neither moves
    // the current screen nor fills in the previous one.
    const ScopedValue keepCurrent(net_Process.client_screen.Client_ScreenStateCurrent, nullptr);
    const ScopedValue keepPrevious(net_Process.client_screen.Client_ScreenStatePrevious, nullptr);
    const ScopedValue keepGoals(frame_hooks_Flight.tacmap_GoalsShown), keepKeys(frame_hooks_Flight.tacmap_KeysShown);
    render_ScreenStateSet(6);
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[6]);
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent->flags, 3u);
    // Both pages are opened here so the refused numbers can be seen to leave them open, while the
    // accepted 13 closes them.
    frame_hooks_Flight.tacmap_GoalsShown = frame_hooks_Flight.tacmap_KeysShown = 1;
    // The refused numbers lie on both sides of the table: 0 and -1 below, 14 and 1000 above; 6 and
    // 13 are the accepted ones.
    for (int32_t n : {14, 0, -1, 1000}) {
        render_ScreenStateSet(n);
        EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[6])
            << n;
        // Previous is still null, so a refused number does not push the current screen back as the
        // previous one.
        EXPECT_EQ(net_Process.client_screen.Client_ScreenStatePrevious, nullptr) << n;
    }
    EXPECT_EQ(frame_hooks_Flight.tacmap_GoalsShown, 1);
    // From 6 to 13: current takes entry 13, previous takes entry 6, and both pages close.
    render_ScreenStateSet(13);
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[13]);
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStatePrevious, &net_Process.client_screen.render_ScreenStateTable[6]);
    EXPECT_EQ(frame_hooks_Flight.tacmap_GoalsShown, 0);
    EXPECT_EQ(frame_hooks_Flight.tacmap_KeysShown, 0);
    // Going back returns to the entry recorded as previous, here 6.
    Client_ScreenStateBack();
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[6]);
}

// A request of the simulation that switches the view's mode closes an open
// map and its screen; one that does not switch leaves both; a switch with
// the map closed leaves the open screen.
TEST(ClientScreenTest, AViewSwitchClosesTheMapAndItsScreen) {
    // Every view field that applying a request may write is kept for the test's end.
    const ScopedValue keepMap(frame_hooks_Flight.tacmap_Shown), keepNear(view_Process.view_NearPlane), keepYaw(view_Process.view_LookYaw),
        keepPitch(view_Process.view_LookPitch), keepDistance(view_Process.view_CameraDistance);
    const ScopedValue keepCurrent(net_Process.client_screen.Client_ScreenStateCurrent),
        keepPrevious(net_Process.client_screen.Client_ScreenStatePrevious);
    const ScopedValue keepWords(view_Process.view_Words);
    const ScopedValue keepModes(view_Process.view_ModeTable);
    const ScopedValue keepFlags(view_Process.ViewFlags);
    const ScopedValue keepViewed(view_Process.ViewedObject);
    const ScopedValue keepFocus(app_Process.app_FocusObject);
    ObjectRecord aircraft{};
    // The map's own entry; the pause entry below stands for another screen open over the map.
    const ScreenStateEntry* const map = &net_Process.client_screen.render_ScreenStateTable[RENDER_SCREEN_MAP_PAN];
    const ScreenStateEntry* const pause = &net_Process.client_screen.render_ScreenStateTable[RENDER_SCREEN_PAUSE];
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
        // Declared inside the loop, so each case's queued request is dropped at the iteration's
        // end and never reaches the next case.
        const ScopedValue keepRequests(sim_ClientLevel.viewreq.viewreq_State);
        // Each case starts from the cockpit view: the death request switches the mode from there,
        // the target request does not.
        view_Process.view_Words.current = &view_Process.view_ModeTable[VIEW_MODE_COCKPIT];
        frame_hooks_Flight.tacmap_Shown = c.mapShown;
        // Previous is set to the map each time, and the last check shows that closing a screen
        // leaves it as it was.
        net_Process.client_screen.Client_ScreenStatePrevious = map;
        net_Process.client_screen.Client_ScreenStateCurrent = c.open;
        // The target request carries no object; the death request names the aircraft.
        viewreq_Add(c.request, c.request == SIM_VIEW_TARGET ? nullptr : &aircraft);
        Client_ViewRequestsApply();
        EXPECT_EQ(frame_hooks_Flight.tacmap_Shown, c.mapAfter) << c.what;
        // In the pause case the pause entry is closed too, so whatever screen is open over the map
        // goes with it.
        EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, c.openAfter) << c.what;
        EXPECT_EQ(net_Process.client_screen.Client_ScreenStatePrevious, map) << c.what;
    }
}

}  // namespace
