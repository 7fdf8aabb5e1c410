// The developer words that switch the debug overlays.
#include <gtest/gtest.h>

#include <cstring>

#include "base/app.h"
#include "debug/console.h"
#include "fixtures/cvar.h"
#include "debug/dbgobj.h"
#include "debug/dbgoverlay.h"
#include "debug/dbgtext.h"
#include "debug/debug_state.h"
#include "shell/cmdline.h"

namespace {

// Resets the text ring and the console toggles before each test. Afterwards it clears the toggles,
// overlay selectors, object display switch and startup options, so switches flipped here do not
// reach later tests.
class DevWordsTest : public ::testing::Test {
protected:
    CvarGuard cvars_;
    void SetUp() override {
        dbg_TextInit();
        con_ClearToggles();
    }
    void TearDown() override {
        con_ClearToggles();
        memset(debug_Process.dbgoverlay.dbg_OverlaySelect, 0, sizeof debug_Process.dbgoverlay.dbg_OverlaySelect);
        debug_Process.dbgobj.dbg_DebugObjectsShown = 0;
        app_Process.app_StartupOptions = 0;
    }
};

TEST_F(DevWordsTest, EachWordFlipsItsSwitch) {
    struct Case {
        const char* word;
        int32_t* flag;
        uint8_t* byte;
    } cases[] = {
        // A toggle word, a selector byte (any case) and the client's path switch.
        {"dev framerate", &cvar_Switches[CVAR_FRAME_RATE].value, nullptr},
        {"DEV Triggers", nullptr, &debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_TRIGGERS]},
        {"dev paths", &debug_Process.dbgobj.dbg_DebugObjectsShown, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Reads the switch through whichever pointer the case sets, widening a selector byte so it
        // compares with 1 and 0.
        auto value = [&c] { return c.flag ? *c.flag : (int32_t)*c.byte; };
        // Each word returns 1 and flips its switch on; run a second time, the switch goes back to
        // 0.
        EXPECT_EQ(con_Execute(c.word), 1);
        EXPECT_EQ(value(), 1);
        EXPECT_EQ(con_Execute(c.word), 1);
        EXPECT_EQ(value(), 0);
    }
    // A bare prefix and a word with an extra trailing token are both rejected with 0.
    EXPECT_EQ(con_Execute("dev"), 0);
    EXPECT_EQ(con_Execute("dev framerate please"), 0);
}

}  // namespace
