// The credits scroller: lines from the credits file, their places, the
// scroll steps and the end of the screen.
#include "menu/front.h"
#include "menu/menu_state.h"
#include "widget_page.h"
#include "base/runner.h"

namespace {

// Puts the test page's context where the credits code looks for it and resets the runner, so a
// later nextState check starts from null.
class CreditsTest : public WidgetPage {
protected:
    void SetUp() override {
        WidgetPage::SetUp();
        menu_Process.mnu_tables.mnu_Context = &ctx;
        menu_Process.mnu_main.mnu_LeaveFlag = 0;
        runner_Process.app_Runner = AppRunnerState{};
    }
    void TearDown() override {
        mnu_CreditsFree(&ctx);
        menu_Process.mnu_tables.mnu_Context = nullptr;
        WidgetPage::TearDown();
    }
    void LoadCredits(const std::vector<std::string>& lines, int32_t tickDelay = 0) {
        MkCredits c;
        // The viewport is 400 wide (100 to 500) and its bottom is 300. Each step scrolls 10, a
        // blank line adds 20 and each line adds 5 more.
        c.global = {{"VIEWPORT_ULX", 100}, {"VIEWPORT_ULY", 50},  {"VIEWPORT_LRX", 500}, {"VIEWPORT_LRY", 300},
                    {"SCROLL_RATE", 10},   {"TICK_DELAY", tickDelay}, {"CR_SPACER", 20}, {"LINE_SPACER", 5}};
        c.lines = lines;
        test_WriteText("CRE.TXT", mkdata_CreditsBuild(c));
        mnu_CreditsLoad(&ctx, "CRE.TXT");
        mnu_CreditsStart(&ctx);
    }
    // One drawn frame of the credits page.
    void DrawStep() {
        ASSERT_NE(otw_LockSurface(), nullptr);
        mnu_CreditsDraw(&ctx, "WndTest");
        otw_UnlockSurface();
    }
    // Walks the credit lines in list order, which is also top-to-bottom order.
    static std::vector<MnuCredit*> Lines() {
        std::vector<MnuCredit*> v;
        for (MnuCredit* l = menu_Process.mnu_credits.mnu_Credits.first; l; l = l->next) v.push_back(l);
        return v;
    }
};

TEST_F(CreditsTest, LinesArePlacedByFlagsAndUnknownFontsAreDropped) {
    // "Lost" names an unknown font and is dropped, leaving 5 lines. Flag 1 puts a line on the
    // right, flag 2 centres it, flag 4 adds the blank after it, 16 empties the text and 8 picks
    // the dim colours.
    LoadCredits({"Left, F10, 0", "Right side, F10, 1", "Centred text, F10, 6", "Lost, NOFONT, 0", "<CR>, F10, 16",
                 "Greyed, F10, 8"});
    std::vector<MnuCredit*> l = Lines();
    ASSERT_EQ(l.size(), 5u);
    // Trace: l[0].y = 300 + 20 + 5 + h. With h = 12 that is 337, then 354 and 371 for the next two
    // lines.
    const int32_t h = l[0]->lineHeight;
    ASSERT_GT(h, 0);
    // y = previous + LINE_SPACER + line height, from LRY + CR_SPACER.
    EXPECT_FLOAT_EQ(l[0]->y, 300 + 20 + 5 + h);
    EXPECT_FLOAT_EQ(l[1]->y, l[0]->y + 5 + h);
    EXPECT_FLOAT_EQ(l[2]->y, l[1]->y + 5 + h);
    // Flag 4 adds CR_SPACER after its line; the dropped line takes no room.
    EXPECT_FLOAT_EQ(l[3]->y, l[2]->y + 20 + 5 + h);
    // x is relative to the viewport's left edge. A right-placed line ends 8 short of the 400
    // width.
    EXPECT_EQ(l[0]->x, 0);
    EXPECT_EQ(l[1]->x, 400 - l[1]->width - 8);
    EXPECT_EQ(l[2]->x, (400 - l[2]->width) / 2);
    EXPECT_STREQ(l[3]->text, "");
    EXPECT_EQ(l[3]->width, 0);
    // Colours: normal 1-2, highlighted 3-4, disabled 5-6.
    EXPECT_EQ(l[0]->colours[0].red, 255);  // White
    EXPECT_EQ(l[3]->colours[0].green, 190);  // Amber
    EXPECT_EQ(l[4]->colours[0].red, 90);   // Dim
}

TEST_F(CreditsTest, AStepWaitsForItsDrawAndTheDelay) {
    // With delay 0 or 2: a step moves 10, then holds until a frame is drawn, then holds for delay
    // more steps before the next move.
    for (int32_t delay : {0, 2}) {
        SCOPED_TRACE(delay);
        mnu_CreditsFree(&ctx);
        LoadCredits({"One, F10, 0"}, delay);
        MnuCredit* l = menu_Process.mnu_credits.mnu_Credits.first;
        ASSERT_NE(l, nullptr);
        const float y0 = l->y;
        mnu_CreditsStep(&ctx);
        EXPECT_FLOAT_EQ(l->y, y0 - 10);
        // Not drawn yet: the scroller holds.
        mnu_CreditsStep(&ctx);
        EXPECT_FLOAT_EQ(l->y, y0 - 10);
        DrawStep();
        for (int32_t i = 0; i < delay; i++) {
            mnu_CreditsStep(&ctx);
            EXPECT_FLOAT_EQ(l->y, y0 - 10);
        }
        mnu_CreditsStep(&ctx);
        EXPECT_FLOAT_EQ(l->y, y0 - 20);
    }
}

TEST_F(CreditsTest, ScreenReturnsAfterTheLastLineLeavesTheTop) {
    LoadCredits({"Only line, F10, 2"});
    MnuCredit* l = menu_Process.mnu_credits.mnu_Credits.first;
    ASSERT_NE(l, nullptr);
    int32_t frames = 0;
    // The 200-frame guard stops the loop if the screen never finishes.
    while (!menu_Process.mnu_credits.mnu_Credits.finished && frames < 200) {
        mnu_CreditsStep(&ctx);
        DrawStep();
        frames++;
    }
    EXPECT_TRUE(menu_Process.mnu_credits.mnu_Credits.finished);
    // It finishes as soon as the line is wholly above the top (50), so it is at most one 10-pixel
    // step past that point.
    EXPECT_LT(l->y, 50.0f - l->lineHeight);
    EXPECT_GE(l->y, 50.0f - l->lineHeight - 10);
    mnu_CreditsBack(0);
    EXPECT_EQ(runner_Process.app_Runner.nextState, &WndMain);
    EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 1);
    // A second back does nothing more.
    runner_Process.app_Runner.nextState = nullptr;
    // The first back sets the main screen as next; a second back leaves nextState null.
    mnu_CreditsBack(0);
    EXPECT_EQ(runner_Process.app_Runner.nextState, nullptr);
}

TEST_F(CreditsTest, ViewportNumbersOutsideTheScreenAreKeptOnIt) {
    MkCredits c;
    // Each number out of the 640 x 480 screen is held on it: -5 becomes 0, the huge values become
    // 640 or 480, and the scroll rate is held at 480.
    c.global = {{"VIEWPORT_ULX", -5}, {"VIEWPORT_ULY", 2000000000}, {"VIEWPORT_LRX", 2147483647},
                {"VIEWPORT_LRY", -2147483647}, {"SCROLL_RATE", 999999}};
    c.lines = {"One, F10, 0"};
    test_WriteText("CRE.TXT", mkdata_CreditsBuild(c));
    mnu_CreditsLoad(&ctx, "CRE.TXT");
    EXPECT_EQ(menu_Process.mnu_credits.mnu_Credits.left, 0);
    EXPECT_EQ(menu_Process.mnu_credits.mnu_Credits.top, 480);
    EXPECT_EQ(menu_Process.mnu_credits.mnu_Credits.right, 640);
    EXPECT_EQ(menu_Process.mnu_credits.mnu_Credits.bottom, 480);
    EXPECT_EQ(menu_Process.mnu_credits.mnu_Credits.scrollRate, 480);
    // The scroller then starts, steps and draws with these held numbers.
    mnu_CreditsStart(&ctx);
    mnu_CreditsStep(&ctx);
    DrawStep();
}

TEST_F(CreditsTest, NoCreditLinesKeepTheScreenUp) {
    // With no lines nothing ever leaves the top, so the screen never finishes by itself.
    LoadCredits({});
    for (int i = 0; i < 50; i++) {
        mnu_CreditsStep(&ctx);
        DrawStep();
    }
    EXPECT_EQ(menu_Process.mnu_credits.mnu_Credits.first, nullptr);
    EXPECT_FALSE(menu_Process.mnu_credits.mnu_Credits.finished);
}

}  // namespace
