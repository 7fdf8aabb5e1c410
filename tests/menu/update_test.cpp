// The per-frame update: press timing and repeat, hot keys, latching and
// radio groups, accept and cancel keys, text entries, scroll areas, image
// area animation and the button dump.
#include <cstring>
#include <vector>

#include "platform/le.h"
#include "platform/files.h"
#include "platform/winmsg.h"
#include "widget_page.h"
#include "menu/menu_state.h"

namespace {

// These counters are reset in SetUp, so each test starts from zero.
int32_t g_accepts = 0, g_cancels = 0, g_entryCalls = 0;
// The handlers ignore their argument and only count calls.
void OnAccept(int32_t) { g_accepts++; }
void OnCancel(int32_t) { g_cancels++; }
void OnEntry(int32_t) { g_entryCalls++; }

class UpdateTest : public WidgetPage {
protected:
    void SetUp() override {
        WidgetPage::SetUp();
        // The counters are globals that would otherwise carry over from earlier tests.
        g_accepts = g_cancels = g_entryCalls = 0;
    }
    // The update numbers (from 1) in which the button's action ran while
    // the left button was held over it for `updates` updates.
    std::vector<int32_t> HoldOver(const char* name, int32_t updates) {
        // Each update in the loop holds the left button five pixels inside the button. The
        // update's number is recorded whenever g_widgetActions grows during it. For example,
        // BtnPlain held for 30 updates gives 12, 18, 24 and 30.
        MnuButton* b = mnu_ButtonFind(&ctx, name);
        std::vector<int32_t> fired;
        for (int32_t i = 1; i <= updates; i++) {
            size_t before = g_widgetActions.size();
            UpdateAt(b->x + 5, b->y + 5, true);
            if (g_widgetActions.size() > before) fired.push_back(i);
        }
        return fired;
    }
};

// The press delay is 12 updates and the repeat interval is 6, matching what mnu_ButtonAdd sets.
TEST_F(UpdateTest, APressActsInThe12thUpdateThenEvery6WhileHeld) {
    const struct {
        const char* button;
        int32_t updates;
        std::vector<int32_t> fired;
        int32_t stateAfter;  // after the button is let go
    } kCases[] = {
        {"BtnPlain", 30, {12, 18, 24, 30}, MNU_STATE_NORMAL},
        {"BtnOnce", 40, {12}, MNU_STATE_NORMAL},  // flag 0x1000: once until let go
        {"BtnLatch", 30, {12}, MNU_STATE_LATCHED},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(HoldOver(c.button, c.updates), c.fired) << c.button;
        // An update at (0, 470) with the button up releases it away from the buttons, so each case
        // starts from a button that has been let go.
        UpdateAt(0, 470, false);
        EXPECT_EQ(mnu_ButtonGetState(&ctx, c.button), c.stateAfter) << c.button;
    }
    // Let go and pressed again, the flag-0x1000 button fires again.
    EXPECT_EQ(HoldOver("BtnOnce", 12), std::vector<int32_t>{12});
}

TEST_F(UpdateTest, PressTimesCanBeChanged) {
    // With a press time of 8 and a repeat of 1, the action fires at update 8 and then on every
    // update: 8, 9, 10, 11, 12.
    mnu_ButtonSetPressTimes(&ctx, "BtnPlain", 8, 1);
    EXPECT_EQ(HoldOver("BtnPlain", 12), (std::vector<int32_t>{8, 9, 10, 11, 12}));
}

TEST_F(UpdateTest, HotKeysMatchEitherCaseAndADisabledButtonIgnoresItsOwn) {
    const struct {
        int32_t ch;
        bool disabled;
        bool fires;
    } kCases[] = {{'p', false, true}, {'P', false, true}, {'x', false, false}, {'p', true, false}};
    for (const auto& c : kCases) {
        g_widgetActions.clear();
        mnu_ButtonSetState(&ctx, "BtnPlain", c.disabled ? MNU_STATE_DISABLED : MNU_STATE_NORMAL);
        // The virtual key stays 'P' in every case and only the character changes. Since 'x' does
        // not fire, the match is made on the character.
        Key('P', c.ch);
        // Twelve updates without the pointer pressed let the 12-update press delay run out, so
        // exactly one action is expected when the key matches.
        for (int32_t i = 0; i < 12; i++) UpdateAt(0, 470, false);
        EXPECT_EQ(g_widgetActions.size(), c.fires ? 1u : 0u) << (char)c.ch << c.disabled;
        if (c.fires) {
            EXPECT_EQ(g_widgetActions[0], 0);
        }
    }
    // While an entry takes the keys, hot keys do not reach the buttons.
    mnu_ButtonSetState(&ctx, "BtnPlain", MNU_STATE_NORMAL);
    g_widgetActions.clear();
    // Turning key capture on is enough to block hot keys, even with no entry begun.
    mnu_KeyCaptureSet(1);
    Key('P', 'p');
    for (int32_t i = 0; i < 12; i++) UpdateAt(0, 470, false);
    EXPECT_TRUE(g_widgetActions.empty());
}

TEST_F(UpdateTest, ARadioPressReleasesTheOthersOfItsGroup) {
    mnu_ButtonSetState(&ctx, "BtnRadio1", MNU_STATE_LATCHED);
    // A single update holding Radio2 releases the latched Radio1. Radio2 is then pressed but has
    // not fired yet.
    HoldOver("BtnRadio2", 1);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnRadio1"), MNU_STATE_NORMAL);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnRadio2"), MNU_STATE_PRESSED);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "NoSuchButton"), -1);
    // With these arguments the call returns ctx.buttonCount. Among the buttons checked, BtnRadio1
    // becomes disabled and BtnPlain stays normal.
    EXPECT_EQ(mnu_ButtonGroupSetState(&ctx, -1, 1, MNU_STATE_DISABLED, 0), ctx.buttonCount);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnRadio1"), MNU_STATE_DISABLED);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnPlain"), MNU_STATE_NORMAL);
}

TEST_F(UpdateTest, AcceptAndCancelKeys) {
    mnu_AcceptKeyCallbackSet(OnAccept);
    mnu_CancelKeyCallbackSet(OnCancel);
    const struct {
        uint32_t vk;
        int32_t accepts, cancels;
    } kCases[] = {{VK_RETURN, 1, 0}, {VK_SPACE, 1, 0}, {VK_ESCAPE, 0, 1}, {'Q', 0, 0}};
    for (const auto& c : kCases) {
        g_accepts = g_cancels = 0;
        // Each key is handled within the next update: Return and Space accept, Escape cancels, and
        // 'Q' does neither.
        Key(c.vk);
        UpdateAt(0, 470, false);
        EXPECT_EQ(g_accepts, c.accepts) << c.vk;
        EXPECT_EQ(g_cancels, c.cancels) << c.vk;
    }
    // A closed page forgets keys already queued.
    Key(VK_RETURN);
    // Closing every window drops the Return already queued, so the accept callback never runs.
    mnu_WindowsCloseAll(&ctx);
    g_accepts = 0;
    UpdateAt(0, 470, false);
    EXPECT_EQ(g_accepts, 0);
}

// An 8-byte buffer holds 7 characters plus the terminator. "Ann" has room for only four more, so
// typing "abcdefgh" gives "Annabcd" and drops "efgh".
TEST_F(UpdateTest, AnEntryOfSize8Takes7CharactersAndEscapeRestoresTheText) {
    char name[8] = "Ann";
    mnu_EntryBind(&ctx, "EntName", name, sizeof name, OnEntry, nullptr);
    ASSERT_EQ(mnu_EntryBegin(&ctx, "EntName"), 1);
    // Beginning the entry turns key capture on.
    EXPECT_EQ(menu_Process.mnu_tables.mnu_KeyCapture, 1);
    for (char ch : std::string("abcdefgh")) Key('A', ch);
    UpdateAt(0, 470, false);
    EXPECT_STREQ(name, "Annabcd");
    // Backspace removes one character.
    Key(VK_BACK, 8);
    UpdateAt(0, 470, false);
    EXPECT_STREQ(name, "Annabc");
    // Escape restores the text from the start of the entry, "Ann", and also calls OnEntry once.
    // Return then calls it a second time.
    Key(VK_ESCAPE, 27);
    UpdateAt(0, 470, false);
    EXPECT_STREQ(name, "Ann");
    EXPECT_EQ(g_entryCalls, 1);
    Key(VK_RETURN, 13);
    UpdateAt(0, 470, false);
    EXPECT_EQ(g_entryCalls, 2);
    // Ending the entry turns key capture off.
    mnu_EntryEnd(&ctx, "EntName");
    EXPECT_EQ(menu_Process.mnu_tables.mnu_KeyCapture, 0);
    // Beginning an unknown entry returns 0.
    EXPECT_EQ(mnu_EntryBegin(&ctx, "NoSuchEntry"), 0);
}

TEST_F(UpdateTest, ScrollButtonsFollowTheFirstLine) {
    mnu_ScrollAttach(&ctx, "ScrList");
    MnuScroll* s = mnu_ScrollFind(&ctx, "ScrList");
    // Attaching links the scroll to its text area. Its thumb is the image area with the same name,
    // placed at the top of the track.
    ASSERT_NE(s->area, nullptr);
    MnuImageArea* thumb = mnu_ImageAreaFind(&ctx, "ScrList");
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->top, s->trackTop);
    // Too few lines: both buttons are disabled once the first line is 0.
    s->area->lineCount = 2;
    // The update is what refreshes the up and down button states.
    UpdateAt(0, 470, false);
    EXPECT_EQ(s->up->state, MNU_STATE_DISABLED);
    EXPECT_EQ(s->down->state, MNU_STATE_DISABLED);
    // One line over a step of 1: the thumb stays at the top (no division by 0).
    s->area->lineCount = 1;
    mnu_ScrollDown(s);
    EXPECT_EQ(s->area->firstLine, 0);
    EXPECT_EQ(mnu_ImageAreaFind(&ctx, "ScrList")->top, s->trackTop);
    // Twenty lines: down moves the first line and the thumb, up is enabled.
    s->area->lineCount = 20;
    // Three downs move both the first line and the current step to 3.
    for (int32_t i = 0; i < 3; i++) mnu_ScrollDown(s);
    EXPECT_EQ(s->area->firstLine, 3);
    EXPECT_EQ(s->currentStep, 3);
    // The thumb moves by (track height / 19) per line, where 19 is lineCount - 1. For example, a
    // 190-pixel track puts the thumb 30 pixels below trackTop after three steps.
    const int32_t expected = s->trackTop + static_cast<int32_t>((s->trackBottom - s->trackTop) / 19.0 * 3);
    EXPECT_EQ(mnu_ImageAreaFind(&ctx, "ScrList")->top, expected);
    UpdateAt(0, 470, false);
    EXPECT_EQ(s->up->state, MNU_STATE_NORMAL);
    EXPECT_EQ(s->down->state, MNU_STATE_NORMAL);
    // However many downs are asked for, the first line stops at 18.
    for (int32_t i = 0; i < 40; i++) mnu_ScrollDown(s);
    EXPECT_EQ(s->area->firstLine, 18);  // line count - step - 1
    UpdateAt(0, 470, false);
    EXPECT_EQ(s->down->state, MNU_STATE_DISABLED);
    // The thumb never leaves its track.
    const MnuImageArea* t = mnu_ImageAreaFind(&ctx, "ScrList");
    EXPECT_LE(t->bottom, s->trackBottom);
    for (int32_t i = 0; i < 40; i++) mnu_ScrollUp(s);
    EXPECT_EQ(s->area->firstLine, 0);
    // Detaching the scroll clears its track zone.
    mnu_ScrollDetach(&ctx, "ScrList");
    EXPECT_EQ(s->trackZone, nullptr);
}

TEST_F(UpdateTest, ImageAreasStepEveryDelayPlusOneUpdates) {
    // The area has frames 0 to 3. After the first frame, each frame holds for three updates, and
    // after frame 3 the sequence wraps to 0.
    MnuImageArea* a = mnu_ImageAreaFind(&ctx, "AnimArea");
    ASSERT_NE(a->framePixels, nullptr);
    ASSERT_EQ(a->lastFrame, 3);
    std::vector<int32_t> frames;
    for (int32_t i = 0; i < 12; i++) {
        UpdateAt(0, 470, false);
        frames.push_back(a->frame);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 0}));
    const uint8_t* base = reinterpret_cast<const uint8_t*>(a->frameBase);
    // At frame 0 the pixel pointer sits at frameBase.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a->framePixels), base);
    // firstFrame keeps the value 2, and the pixel pointer moves to frame 2: base + 2 ×
    // bytesPerFrame.
    mnu_ImageAreaSetFrames(&ctx, "AnimArea", 2, 9);  // past the frames: 0
    EXPECT_EQ(a->firstFrame, 2);
    EXPECT_EQ(a->lastFrame, 0);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a->framePixels), base + 2 * a->bytesPerFrame);
    // Frames count from frameBase and not from firstFrame, so frame 1 lands one frame past the
    // base even though firstFrame is 2.
    mnu_ImageAreaSetFrame(&ctx, "AnimArea", 1);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a->framePixels),
              reinterpret_cast<const uint8_t*>(a->frameBase) + a->bytesPerFrame);
}

// Holding Up and F5 in the same update writes "mnudump.bin". The file holds a 9-byte "[BUTTONS]"
// header followed by one 472-byte record per button.
TEST_F(UpdateTest, UpAndF5DumpTheButtonTable) {
    // Bit 24 of a Windows key message's lParam marks an extended key, and the arrow keys are sent
    // that way.
    app_KeyMessageDown(VK_UP, 1 << 24);
    app_KeyMessageDown(VK_F5, 0);
    // The hot key is set before the dump so that byte 192 is checked against a non-zero value.
    mnu_ButtonFind(&ctx, "BtnLatch")->hotKey = 'L';
    UpdateAt(0, 470, false);
    app_KeyMessageUp(VK_UP, 1 << 24);
    app_KeyMessageUp(VK_F5, 0);
    int h = plat_FileOpen("mnudump.bin", PLAT_OPEN_READ);
    ASSERT_GE(h, 0);
    // The buffer is one byte longer than expected, so a longer file would show up in the byte
    // count read.
    std::vector<uint8_t> data(9 + 472 * (size_t)ctx.buttonCount + 1);
    int32_t got = plat_FileRead(h, data.data(), (uint32_t)data.size());
    plat_FileClose(h);
    ASSERT_EQ(got, 9 + 472 * ctx.buttonCount);
    EXPECT_EQ(memcmp(data.data(), "[BUTTONS]", 9), 0);
    for (int32_t i = 0; i < ctx.buttonCount; i++) {
        const uint8_t* r = data.data() + 9 + 472 * (size_t)i;
        const MnuButton& b = ctx.buttons[i];
        // The button's name fills the first 64 bytes of its record.
        EXPECT_EQ(strncmp(reinterpret_cast<const char*>(r), b.name, 64), 0);
        EXPECT_EQ(r[192], (uint8_t)b.hotKey);
        uint32_t x = 0, state = 0, pointer = 1, repeat = 0;
        // Fields are read as little-endian 32-bit words at byte offsets 216, 420, 444 and 464
        // within each record.
        le_Read32At(r, 472, 216, &x);
        // The value is preset to 1, so the check fails unless the dump wrote 0 there.
        le_Read32At(r, 472, 420, &pointer);
        le_Read32At(r, 472, 444, &state);
        le_Read32At(r, 472, 464, &repeat);
        EXPECT_EQ((int32_t)x, b.x) << b.name;
        EXPECT_EQ(pointer, 0u);
        EXPECT_EQ((int32_t)state, b.state);
        EXPECT_EQ((int32_t)repeat, b.repeatTime);
    }
}

TEST_F(UpdateTest, AHiddenWindowReturnsItsButtonsToNormalUnlessDisabledOrLatched) {
    // Hiding the window returns the pressed button to normal, while the latched and disabled
    // buttons keep their states.
    mnu_ButtonSetState(&ctx, "BtnPlain", MNU_STATE_PRESSED);
    mnu_ButtonSetState(&ctx, "BtnLatch", MNU_STATE_LATCHED);
    mnu_ButtonSetState(&ctx, "BtnOnce", MNU_STATE_DISABLED);
    mnu_WindowHide(&ctx, "WndTest");
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnPlain"), MNU_STATE_NORMAL);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnLatch"), MNU_STATE_LATCHED);
    EXPECT_EQ(mnu_ButtonGetState(&ctx, "BtnOnce"), MNU_STATE_DISABLED);
    // Hiding frees the window's pixels, and opening the window loads both its pixels and its
    // buttons' pixels again.
    EXPECT_EQ(mnu_WindowFind(&ctx, "WndTest")->image->pixels, nullptr);
    mnu_WindowOpen(&ctx, "WndTest");
    EXPECT_NE(mnu_WindowFind(&ctx, "WndTest")->image->pixels, nullptr);
    EXPECT_NE(mnu_ButtonFind(&ctx, "BtnPlain")->image->pixels, nullptr);
}

}  // namespace

namespace {

// These hover counters are reset inside the test before use.
int32_t g_hoverIn = 0, g_hoverOut = 0;
void HoverIn(int32_t) { g_hoverIn++; }
void HoverOut(int32_t) { g_hoverOut++; }

TEST_F(UpdateTest, HoverCallbacksAndPixelExactHits) {
    MnuButton* b = mnu_ButtonFind(&ctx, "BtnPlain");
    // The callback records are local and have empty names. The button points at them only for the
    // length of this test.
    const MnuCallback in = {"", HoverIn, 0}, out = {"", HoverOut, 0};
    b->hoverIn = &in;
    b->hoverOut = &out;
    g_hoverIn = g_hoverOut = 0;
    // Two updates inside the button call the hover-in callback once, and the button's picture is 1
    // while the pointer stays over it.
    UpdateAt(b->x + 5, b->y + 5, false);
    UpdateAt(b->x + 6, b->y + 5, false);
    EXPECT_EQ(g_hoverIn, 1);  // once per entry
    EXPECT_EQ(b->picture, 1);
    // Forty pixels down is outside the button, so hover-out runs and the picture returns to 0.
    UpdateAt(b->x + 5, b->y + 40, false);
    EXPECT_EQ(g_hoverOut, 1);
    EXPECT_EQ(b->picture, 0);
    // Pixel-exact: a transparent pixel of the frame is no hit.
    b->image->flags |= MNU_IMAGE_PIXEL_HIT;
    b->image->pixels[(5 - 1) * b->image->width + (5 - 1)] = 0;
    const struct {
        int32_t dx;
        bool hit;
    } kCases[] = {{5, false}, {6, true}};
    for (const auto& c : kCases) {
        g_widgetActions.clear();
        // Twelve held updates reach the press delay, and the update that follows releases the
        // button.
        for (int32_t i = 0; i < 12; i++) UpdateAt(b->x + c.dx, b->y + 5, true);
        UpdateAt(0, 470, false);
        EXPECT_EQ(g_widgetActions.size(), c.hit ? 1u : 0u) << c.dx;
    }
}

TEST_F(UpdateTest, DraggingTheTrackMovesTheThumbAndTheFirstLine) {
    mnu_ScrollAttach(&ctx, "ScrList");
    MnuScroll* s = mnu_ScrollFind(&ctx, "ScrList");
    s->area->lineCount = 20;
    // This update refreshes the button states before the track is used.
    UpdateAt(0, 470, false);
    const int32_t trackHeight = s->trackBottom - s->trackTop;
    // Near the thumb: the thumb follows the pointer.
    const int32_t y = s->trackTop + 40;
    // A point near the thumb moves its top straight to y. The first line becomes 40 × 20 /
    // trackHeight, which is 4 for a 200-pixel track, and the list's repeat interval becomes 1.
    chs_ListDispatch(&menu_Process.mnu_tables.mnu_ZoneList, 2, s->trackLeft + 2, y);
    const MnuImageArea* t = mnu_ImageAreaFind(&ctx, "ScrList");
    EXPECT_EQ(t->top, y);
    EXPECT_EQ(s->area->firstLine, 40 * 20 / trackHeight);
    EXPECT_EQ(menu_Process.mnu_tables.mnu_ZoneList.interval, 1);
    // Far from it: a page at a time, repeated every 8 ticks.
    chs_ListDispatch(&menu_Process.mnu_tables.mnu_ZoneList, 2, s->trackLeft + 2, s->trackBottom - 1);
    EXPECT_GT(t->top, y);
    EXPECT_EQ(menu_Process.mnu_tables.mnu_ZoneList.interval, 8);
    EXPECT_LE(t->bottom, s->trackBottom);
    // With both buttons disabled the track does nothing.
    mnu_ButtonSetStateRecord(s->up, MNU_STATE_DISABLED);
    mnu_ButtonSetStateRecord(s->down, MNU_STATE_DISABLED);
    const int32_t before = t->top;
    chs_ListDispatch(&menu_Process.mnu_tables.mnu_ZoneList, 2, s->trackLeft + 2, s->trackTop);
    EXPECT_EQ(t->top, before);
}

}  // namespace
