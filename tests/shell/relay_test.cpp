// The renderer's user message relay through the shell's window procedure
// and pumps: a trigger event, or a deferred call.
#include <gtest/gtest.h>

#include "base/app.h"
#include "base/mem.h"
#include "base/runner.h"
#include "fixtures/scoped.h"
#include "net/client_screen.h"
#include "net/net_state.h"
#include "fixtures/headless.h"
#include "platform/window.h"
#include "render/frame_hooks.h"
#include "render/render.h"
#include "shell/frame_hooks.h"
#include "shell/startup.h"
#include "shell/wndproc.h"
#include "sim/sim_state.h"
#include "sim/trig.h"
#include "sim/usermsg.h"
#include "sound/sample_release.h"
#include "sound/snd.h"

namespace {

class RelayTest : public ::testing::Test {
protected:
    // The shell's pump reads nothing once the program quits: not quitting,
    // whatever a window case before this one left.
    const ScopedValue<int32_t> keepQuit_{app_Process.app_QuitFlag, 0};
    // Start-up registers the screens' routines in the client's table.
    const ScopedValue<ScreenStateEntry[RENDER_SCREEN_STATES]> keepScreens_{net_Process.client_screen.render_ScreenStateTable};
    void SetUp() override {
        ASSERT_EQ(test_HeadlessStart(), 0);
        app_FrameHooksRegister();  // as start-up does
        app_Process.app_MainHwnd = plat_WindowCreate("SKARVELCLASS", "KRX", 640, 480, app_MainWndProc, 1);
        ASSERT_NE(app_Process.app_MainHwnd, 0u);
        if (!mem_Process.mem_AltHeap2.base) {
            mem_HeapSizesSet(0, 0x10000, 0);
            ASSERT_EQ(mem_Heap2Init(), 0);
        }
    }
    void TearDown() override {
        app_Process.app_UserMessageHook = nullptr;
        app_PumpsSet({});
        frame_hooks_Process = {};
        net_Process.upcalls.net_FrameDraw = nullptr;
        plat_Shutdown();
        app_Process.app_MainHwnd = 0;
    }
};

uint32_t g_released = 0;
void Released(uint32_t user) { g_released = user; }

TEST_F(RelayTest, ThreeValuePaths) {
    // The shell's pumps, as start-up hands them down.
    app_PumpsSet({app_ShellPumpEx, app_ShellPump});
    trig_UserMessageHookInstall();
    ASSERT_EQ(app_Process.app_UserMessageHook, trig_UserMessageRelay);
    // -1: nothing posted.
    app_RendererMessageValue = 0;
    sim_ServerLevel.trig.trig_Event = TriggerEvent{};
    app_Process.app_UserMessageHook(-1);
    app_PumpMessagesEx();
    EXPECT_EQ(app_RendererMessageValue, 0);
    EXPECT_EQ(sim_ServerLevel.trig.trig_Event.type, 0);
    // Bit 31: the value less bit 31 becomes trigger event (5, value, 0, 0).
    app_Process.app_UserMessageHook((int32_t)0x80000123u);
    EXPECT_EQ(sim_ServerLevel.trig.trig_Event.type, 0);  // only once the message is pumped
    app_PumpMessagesEx();
    EXPECT_EQ(app_RendererMessageValue, 0x123);
    EXPECT_EQ(sim_ServerLevel.trig.trig_Event.type, 5);
    EXPECT_EQ(sim_ServerLevel.trig.trig_Event.id, 0x123);
    EXPECT_EQ(sim_ServerLevel.trig.trig_Event.code, 0);
    EXPECT_EQ(sim_ServerLevel.trig.trig_Event.argument, 0);
    // Without bit 31: a deferred call (the sample owner's release).
    SndSampleOwner owner{1, mem_AllocInHeap2(64), Released, 77};
    const uint32_t handle = snd_OwnerHandleAdd(&owner);
    ASSERT_NE(handle, 0u);
    g_released = 0;
    sim_ServerLevel.trig.trig_Event = TriggerEvent{};
    app_Process.app_UserMessageHook((int32_t)handle);
    app_PumpMessagesEx();
    EXPECT_EQ(g_released, 77u);
    EXPECT_EQ(sim_ServerLevel.trig.trig_Event.type, 0);
    snd_OwnerHandleRemove(handle);
}

}  // namespace
