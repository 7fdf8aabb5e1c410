// Pointer zones: hits, enter and leave, disabled zones, handler slots and
// the auto-repeat of held buttons.
#include <string>
#include <vector>

#include "input/input_state.h"
#include "menu/chs.h"
#include "menu/menu_state.h"
#include "menu_fixture.h"
#include "input/mouse.h"
#include "base/runner.h"

namespace {

// Calls made by Record, in order; each test or step clears it before the calls it checks.
std::vector<std::string> g_log;

// Logs "user:argument", where user is the zone's own number and argument the value given when the
// handler was added; Zone() passes each event's mask as that value, so an entry names both the
// zone and the event.
void Record(chs_Zone* zone, int32_t argument) {
    g_log.push_back(std::to_string(zone->user) + ":" + std::to_string(argument));
}

// Every test gets its own zone list and a tick count fixed at 1000, from which the repeat test
// counts.
class ZoneTest : public MenuTest {
protected:
    chs_ZoneList list = {};
    void SetUp() override {
        MenuTest::SetUp();
        g_log.clear();
        runner_Process.app_TickCount = 1000;
        chs_ListInit(&list);
    }
    // Removing from the head until first is null empties the list whatever a test left in it; then
    // the mouse hook is removed in case a test installed it.
    void TearDown() override {
        while (list.first) chs_ZoneRemove(&list, list.first);
        chs_HookRemove();
        MenuTest::TearDown();
    }
    // A zone whose handlers log "user:event" for enter, leave, down and up.
    chs_Zone* Zone(int32_t user, int32_t l, int32_t t, int32_t r, int32_t b) {
        chs_Zone* z = chs_ZoneAdd(&list, l, t, r, b, user);
        EXPECT_NE(z, nullptr);
        // One handler for each of enter, leave, down and up, each taking its own event mask as
        // argument.
        for (int32_t e : {(int32_t)CHS_ENTER, (int32_t)CHS_LEAVE, 2, 4}) chs_ZoneHandlerAdd(z, e, Record, e);
        return z;
    }
};

// Each step gives an event and pointer position and expects the exact handler calls and return
// value; the table returns 1 only where the zone under the pointer had a handler for the event
// itself, while enter and leave calls alone give 0.
TEST_F(ZoneTest, DispatchCases) {
    struct Step {
        int32_t event, x, y;
        std::vector<std::string> log;
        int32_t result;
    };
    const struct Case {
        const char* what;
        std::vector<Step> steps;
    } kCases[] = {
        // Zone 1 at (0,0)-(99,99), zone 2 at (200,0)-(299,99), zone 3 over 1 at (50,50)-(150,150) added last.
        {"enter before leave",
         {{1, 10, 10, {"1:8192"}, 0}, {1, 250, 10, {"2:8192", "1:4096"}, 0}, {2, 250, 10, {"2:2"}, 1}}},
        {"the later zone wins where they overlap", {{2, 60, 60, {"3:8192", "3:2"}, 1}}},
        {"edges are inside", {{4, 99, 99, {"3:8192", "3:4"}, 1}, {4, 0, 0, {"1:8192", "3:4096", "1:4"}, 1}}},
        {"no zone: nothing sent, hover kept", {{2, 500, 400, {}, 0}, {1, 10, 10, {"1:8192"}, 0}}},
        {"events without a handler", {{8, 10, 10, {"1:8192"}, 0}}},
    };
    for (const Case& k : kCases) {
        while (list.first) chs_ZoneRemove(&list, list.first);
        Zone(1, 0, 0, 99, 99);
        Zone(2, 200, 0, 299, 99);
        // Zone 3 overlaps zone 1 over (50,50)-(99,99); at (60,60) it gets the event because it was
        // added later.
        Zone(3, 50, 50, 150, 150);
        for (const Step& s : k.steps) {
            // Cleared per step so each expected log holds only that step's calls.
            g_log.clear();
            EXPECT_EQ(chs_ListDispatch(&list, s.event, s.x, s.y), s.result) << k.what;
            EXPECT_EQ(g_log, s.log) << k.what;
        }
    }
}

// With the top zone disabled, dispatch goes to zone 1 under it, which is entered and gets the down
// event; the top zone never becomes the hovered one.
TEST_F(ZoneTest, ADisabledZoneIsPassedThroughToTheZoneUnderIt) {
    Zone(1, 0, 0, 99, 99);
    chs_Zone* top = Zone(2, 0, 0, 99, 99);
    chs_ZoneDisable(top);
    EXPECT_EQ(chs_ListDispatch(&list, 2, 5, 5), 1);
    EXPECT_EQ(g_log, (std::vector<std::string>{"1:8192", "1:2"}));
    EXPECT_NE(list.hovered, top);
    // Sending straight to a disabled zone runs none of its handlers and returns 0.
    EXPECT_EQ(chs_ZoneSend(top, 2), 0);
    chs_ZoneEnable(top);
    g_log.clear();
    chs_ListDispatch(&list, 2, 5, 5);
    // Once enabled, the top zone wins again: enter on 2 is sent before leave on 1, then the down.
    EXPECT_EQ(g_log, (std::vector<std::string>{"2:8192", "1:4096", "2:2"}));
}

TEST_F(ZoneTest, ANinthHandlerIsRefused) {
    chs_Zone* z = chs_ZoneAdd(&list, 0, 0, 9, 9, 7);
    // These adds fill every slot; the eight log entries expected after the send tie the test to
    // eight slots.
    for (int i = 0; i < CHS_HANDLERS; i++) EXPECT_EQ(chs_ZoneHandlerAdd(z, 2, Record, i), 0);
    // The refused add returns -1 and leaves the handler count unchanged.
    EXPECT_EQ(chs_ZoneHandlerAdd(z, 2, Record, 8), -1);
    EXPECT_EQ(z->handlerCount, CHS_HANDLERS);
    chs_ZoneSend(z, 2);
    EXPECT_EQ(g_log.size(), 8u);
}

TEST_F(ZoneTest, RemovingAZoneClearsTheHoveredZone) {
    chs_Zone* z = Zone(1, 0, 0, 9, 9);
    // An event over the zone makes it the hovered one.
    chs_ListDispatch(&list, 1, 1, 1);
    EXPECT_EQ(list.hovered, z);
    EXPECT_EQ(chs_ZoneRemove(&list, z), 1);
    EXPECT_EQ(list.hovered, nullptr);
    EXPECT_EQ(list.count, 0);
    // A null list or a null zone is rejected with 0.
    EXPECT_EQ(chs_ZoneRemove(nullptr, z), 0);
    EXPECT_EQ(chs_ZoneRemove(&list, nullptr), 0);
}

TEST_F(ZoneTest, AHeldLeftButtonRepeatsEveryIntervalAtTheLastPosition) {
    Zone(1, 0, 0, 99, 99);
    chs_HookInstall();
    input_Process.mouse.app_MouseState.x = 20;
    input_Process.mouse.app_MouseState.y = 30;
    ASSERT_NE(input_Process.mouse.app_MouseState.callback, nullptr);
    // The pointer position set just before the press is where the repeats are sent.
    input_Process.mouse.app_MouseState.callback(2, 1);  // left button down, held
    // With the press at tick 1000 and an interval of 8, repeats come at ticks 1008, 1016 and 1024,
    // each a down event to zone 1.
    chs_RepeatIntervalSet(&list, 8);
    g_log.clear();
    std::vector<uint32_t> repeats;
    for (uint32_t t = 1; t <= 24; t++) {
        runner_Process.app_TickCount = 1000 + t;
        size_t before = g_log.size();
        chs_RepeatTick(&list);
        // A tick counts as a repeat only when it added a log entry.
        if (g_log.size() > before) repeats.push_back(t);
    }
    EXPECT_EQ(repeats, (std::vector<uint32_t>{8, 16, 24}));
    for (const std::string& s : g_log) EXPECT_EQ(s, "1:2");
    // Released: no more repeats.
    input_Process.mouse.app_MouseState.callback(4, 0);
    g_log.clear();
    // Even 100 ticks after the press, several intervals on, nothing fires.
    runner_Process.app_TickCount = 1100;
    chs_RepeatTick(&list);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(ZoneTest, TheMenuResetMakesOneFullScreenZoneAndHooksTheMouse) {
    // Reset builds the menu's own list with one zone covering the 640 x 480 screen, an interval of
    // 1 and chs_MouseEvent as the mouse callback.
    mnu_Reset(&ctx);
    ASSERT_EQ(menu_Process.mnu_tables.mnu_ZoneList.count, 1);
    chs_Zone* z = menu_Process.mnu_tables.mnu_ZoneList.first;
    EXPECT_EQ(z->left, 0);
    EXPECT_EQ(z->bottom, 480);
    EXPECT_EQ(z->right, 640);
    EXPECT_EQ(menu_Process.mnu_tables.mnu_ZoneList.interval, 1);
    EXPECT_EQ(input_Process.mouse.app_MouseState.callback, &chs_MouseEvent);
    // The expected edges fit a 30 x 40 rectangle at (10,20) grown by 2 across and 3 down: 10-2=8,
    // 20-3=17, 10+30+2=42, 20+40+3=63; the zone's user is 9 and its handler takes mask 4 with
    // argument 5.
    chs_Zone* r = mnu_ZoneAddRect(10, 20, 30, 40, 2, 3, Record, 5, 9);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->left, 8);
    EXPECT_EQ(r->top, 17);
    EXPECT_EQ(r->right, 42);
    EXPECT_EQ(r->bottom, 63);
    EXPECT_EQ(r->handlers[0].mask, 4);
    // The mouse hook's events go to the menu's list, not to the one the
    // fixture made before it.
    input_Process.mouse.app_MouseState.x = 20;
    input_Process.mouse.app_MouseState.y = 30;
    g_log.clear();
    // The release at (20,30) falls in the new rectangle, so Record logs user 9 with argument 5.
    input_Process.mouse.app_MouseState.callback(4, 0);
    EXPECT_EQ(g_log, (std::vector<std::string>{"9:5"}));
    // Shutdown unhooks the mouse and empties the menu's list.
    mnu_Shutdown(&ctx);
    EXPECT_EQ(input_Process.mouse.app_MouseState.callback, nullptr);
    EXPECT_EQ(menu_Process.mnu_tables.mnu_ZoneList.count, 0);
    chs_ListInit(&list);
}

}  // namespace
