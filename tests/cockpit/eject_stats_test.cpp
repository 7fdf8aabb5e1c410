// The ejection counted in the flight's statistics that the tactical map's
// pages show.
#include <gtest/gtest.h>

#include "cockpit/tacmap.h"
#include "render/render.h"
#include "fixtures/scoped.h"
#include "fixtures/simcalls.h"
#include "net/client_screen.h"
#include "net/net_state.h"
#include "shell/frame_hooks.h"
#include "sim/fx_fixture.h"
#include "sim/sim_state.h"
#include "world/world_state.h"

namespace {

// The simulation's effect fixture with the rooms above handed down as the
// start-up does.
class EjectStats : public EjectTest {
protected:
    // Start-up registers the screens' routines in the client's table.
    const ScopedValue<ScreenStateEntry[RENDER_SCREEN_STATES]> keepScreens_{net_Process.client_screen.render_ScreenStateTable};
    const ScopedValue<void (*)(const RenderFrameInput&)> keepFrame_{net_Process.upcalls.net_FrameDraw};
    void TablesSet() override {
        test_SimCallsSet();
        app_FrameHooksRegister();
    }
};

TEST_F(EjectStats, EjectingTwiceLaunchesOnePilot) {
    sim_Flight.plane_player.plane_Stats = PlanePlayerStats{};
    view_EjectStart(&aircraft);
    ASSERT_EQ(Taken(&world_ClientLevel.objarray.level_ClientArrays.special), 1);
    ObjectRecord* pilot = sim_ClientLevel.eject.view_EjectPilot;
    ASSERT_NE(pilot, nullptr);
    EXPECT_EQ(pilot->think, view_EjectSeatThink);
    EXPECT_EQ(pilot->frameCounter, 600);
    // The view is asked for the ejection camera on the pilot.
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.ejecting, 1);
    ASSERT_EQ(sim_ClientLevel.viewreq.viewreq_State.count, 1);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.items[0].kind, SIM_VIEW_EJECT_START);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.items[0].object, pilot);
    EXPECT_EQ(sim_Flight.plane_player.plane_FrameAsk.screen, RENDER_SCREEN_EJECT);
    TacmapStatistics stats;
    tacmap_StatisticsGather(&stats);
    EXPECT_EQ(stats.counter[4], 1);  // the flight's statistics count it for the pilot
    view_EjectStart(&aircraft);
    EXPECT_EQ(Taken(&world_ClientLevel.objarray.level_ClientArrays.special), 1);
    EXPECT_EQ(sim_ClientLevel.viewreq.viewreq_State.count, 1);
    EXPECT_EQ(sim_Flight.plane_player.plane_Stats.ejections, 1);
}

}  // namespace
