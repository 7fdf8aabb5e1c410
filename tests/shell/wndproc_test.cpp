// The main window procedure driven with tables of messages on the headless
// backend: key table and queue, posted routines, pumps, mouse, focus.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "base/app.h"
#include "base/mem.h"
#include "input/input_state.h"
#include "render/render.h"
#include "sim/usermsg.h"
#include "sound/sample_release.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "fixtures/headless.h"
#include "input/ekey.h"
#include "input/inmap.h"
#include "platform/backend.h"
#include "platform/harness.h"
#include "sound/snd.h"
#include "platform/window.h"
#include "base/runner.h"
#include "shell/wndproc.h"
#include "shell/shell_state.h"

namespace {

// Builds a key message's lParam: a repeat count of 1 in the low bits, plus the extended and repeat
// bits on request. The value goes through int32_t so that a word with its top bit set becomes a
// negative intptr_t, as a 32-bit lParam would, and not a large positive value on a 64-bit build.
intptr_t KeyL(bool ext, bool repeat = false) {
    uint32_t l = 1;
    if (ext) l |= KF_EXTENDED_BIT;
    if (repeat) l |= KF_REPEAT_BIT;
    return (intptr_t)(int32_t)l;
}

// Each case gets a fresh headless platform and one main window run by app_MainWndProc. Send calls
// the procedure directly and at once, while plat_PostMessage cases go through the platform queue
// and reach the procedure only when one of the pumps runs.
class WndProcTest : public ::testing::Test {
protected:
    PlatHwnd hwnd = 0;

    void SetUp() override {
        // The shell's pumps, as start-up hands them down.
        app_PumpsSet({app_ShellPumpEx, app_ShellPump});
        // The headless backend has to be up before plat_WindowCreate below, or no window handle
        // comes back.
        ASSERT_EQ(test_HeadlessStart(), 0);
        app_Process.app_QuitFlag = 0;
        app_KeyStateClear();
        input_Process.mouse.app_MouseState = AppMouseState{};
        input_Process.mouse.app_MouseTrack = AppMouseTrack{};
        app_Process.app_CaptureWanted = app_Process.app_CaptureHeld = 0;
        // Set again in every case because a WM_CLOSE clears it, as CloseDestroysWindowAndQuits
        // checks.
        shell_Process.wndproc.app_MinimizeOnDeactivate = 1;
        hwnd = plat_WindowCreate("SKARVELCLASS", "KRX", 640, 480, app_MainWndProc, 1);
        ASSERT_NE(hwnd, 0u);
        app_Process.app_MainHwnd = hwnd;
    }
    // Clears the pumps and shuts the platform down so that messages left queued by one case, such
    // as the 'B' the quit cases leave behind, cannot reach the next.
    void TearDown() override {
        app_PumpsSet({});
        plat_Shutdown();
        app_Process.app_MainHwnd = 0;
        app_Process.app_QuitFlag = 0;
    }
    // Returns whatever the window procedure returns, so cases can check which messages it swallows
    // with 0.
    intptr_t Send(uint32_t msg, uintptr_t w = 0, intptr_t l = 0) { return app_MainWndProc(hwnd, msg, w, l); }
    void Down(uint32_t vk, bool ext = false, bool repeat = false) { Send(WM_KEYDOWN, vk, KeyL(ext, repeat)); }
    // A key-up carries KF_UP_BIT in its lParam on top of the usual bits; the procedure uses it
    // together with the message to tell a release.
    void Up(uint32_t vk, bool ext = false) { Send(WM_KEYUP, vk, KeyL(ext) | (intptr_t)(int32_t)KF_UP_BIT); }
    // Drains the key queue in order; app_KeyQueuePop answers 0 when the queue is empty, which ends
    // the loop.
    std::vector<uint32_t> PopAll() {
        std::vector<uint32_t> out;
        while (uint32_t e = app_KeyQueuePop()) out.push_back(e);
        return out;
    }
    // Lists the set slots of the 256-entry down table. Plain codes land in 0..127 and extended
    // keys 128 above their code, as the cases below show.
    std::vector<int> DownEntries() {
        std::vector<int> out;
        for (int i = 0; i < 256; i++)
            if (input_Process.keyqueue.app_KeyState.downTable[i]) out.push_back(i);
        return out;
    }
};

// Each case presses and releases one key and checks which down-table slots it set. For example,
// the grey Up arrow is extended and lands in 128 + 0x26 = 166. VK_OEM_1 is 0xBA, which folds to
// 0xBA - 128 = 0x3A. Right Control sets both 17 and 145.
TEST_F(WndProcTest, KeyDownTableIndexAndExtendedKeys) {
    struct Case {
        uint32_t vk;
        bool ext;
        bool sys;
        std::vector<int> entries;
    } cases[] = {
        {'A', false, false, {65}},
        {VK_CONTROL, false, false, {17}},
        {VK_CONTROL, true, false, {17, 145}},  // right Control
        {VK_UP, true, false, {128 + 0x26}},    // grey arrow
        {VK_UP, false, false, {0x26}},         // keypad arrow
        {VK_OEM_1, false, false, {0x3A}},      // codes above 127 fold onto 0..127
        {VK_MENU, true, true, {128 + 18}},     // right Alt arrives as a system key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vk);
        // Right Alt comes as WM_SYSKEYDOWN and WM_SYSKEYUP, so the case picks the system messages
        // for it.
        Send(c.sys ? WM_SYSKEYDOWN : WM_KEYDOWN, c.vk, KeyL(c.ext));
        EXPECT_EQ(DownEntries(), c.entries);
        Send(c.sys ? WM_SYSKEYUP : WM_KEYUP, c.vk, KeyL(c.ext) | (intptr_t)(int32_t)KF_UP_BIT);
        // Every slot must be clear after the release, so no case leaks its key into the next one's
        // expected list.
        EXPECT_TRUE(DownEntries().empty());
    }
}

// A queue entry holds the key code in its low word and a modifier word in its high word. Shift
// gives 256, Control 1024 and an extended key 128. The modifier's own keydown already carries its
// bit: Shift is entered as 16 | 256 << 16.
TEST_F(WndProcTest, QueueEntriesCarryModifierWords) {
    Down(VK_SHIFT);
    Down(VK_CONTROL);
    // Control pressed while Shift is held gives 256 + 1024 = 1280.
    EXPECT_EQ(PopAll(), (std::vector<uint32_t>{16u | 256u << 16, 17u | 1280u << 16}));
    Down('A');
    Down(VK_DELETE, true);
    Up(VK_CONTROL);
    Down(VK_CONTROL, true);  // right Control counts as Control too
    Down('B');
    Up(VK_SHIFT);
    Down('C');
    // Delete is extended, so it gets 1280 + 128 = 1408. Right Control also gets 1408, the 128
    // coming from its extended bit. Once Shift is up, 'C' keeps only Control's 1024.
    EXPECT_EQ(PopAll(), (std::vector<uint32_t>{'A' | 1280u << 16, VK_DELETE | 1408u << 16,
                                               VK_CONTROL | 1408u << 16, 'B' | 1280u << 16, 'C' | 1024u << 16}));
}

// WM_CHAR writes its character into bits 8..15 of the most recent queue entry. A repeated keydown
// queues a new entry each time, so only the last of the two repeats gets the 'a'.
TEST_F(WndProcTest, RepeatedKeyDownQueuesEachTimeAndCharacterFillsLastEntry) {
    Send(WM_CHAR, 'x');  // nothing queued yet: no entry to fill
    Down('A');
    Send(WM_CHAR, 'a');
    Down('A', false, true);
    Down('A', false, true);
    Send(WM_CHAR, 'a');
    EXPECT_EQ(DownEntries(), std::vector<int>{65});
    EXPECT_EQ(PopAll(), (std::vector<uint32_t>{'A' | 'a' << 8, 'A', 'A' | 'a' << 8}));
    Up('A');
    EXPECT_TRUE(DownEntries().empty());
}

// 130 presses go into a queue that keeps 127 entries. The last three presses are dropped, and the
// first 127 keep their order.
TEST_F(WndProcTest, FullQueueDropsNewestKeys) {
    for (uint32_t i = 0; i < 130; i++) {
        Down(0x30 + i % 40);
        Send(WM_CHAR, 'z');
    }
    std::vector<uint32_t> got = PopAll();
    ASSERT_EQ(got.size(), 127u);
    // Entry i holds key 0x30 + i % 40, for example i = 126 gives 0x30 + 6, with the 'z' its
    // WM_CHAR wrote.
    for (uint32_t i = 0; i < 127; i++) EXPECT_EQ(got[i], (0x30 + i % 40) | 'z' << 8) << i;
    // Once read, the queue takes keys again.
    Down('Q');
    EXPECT_EQ(PopAll(), std::vector<uint32_t>{'Q'});
}

// While queueOff is set, keys still mark the down table but nothing is queued. The two clear calls
// then empty the queue and the down table separately.
TEST_F(WndProcTest, QueueOffWordAndClears) {
    input_Process.keyqueue.app_KeyState.queueOff = 1;
    Down('A');
    EXPECT_TRUE(PopAll().empty());
    EXPECT_EQ(DownEntries(), std::vector<int>{65});
    input_Process.keyqueue.app_KeyState.queueOff = 0;
    Down('B');
    Down('C');
    app_KeyQueueClear();
    EXPECT_TRUE(PopAll().empty());
    app_KeyDownClear();
    EXPECT_TRUE(DownEntries().empty());
}

// Losing the focus clears the down table and also sends releases to the keyboard layer, so a key
// held while switching away is not left stuck down in ekey_StateTable.
TEST_F(WndProcTest, LosingFocusReleasesHeldKeys) {
    Down(VK_CONTROL, true);
    Down('W');
    ASSERT_EQ(runner_Process.app_FocusFlag.load(), 1);
    ASSERT_EQ(input_Screen.ekey.ekey_StateTable[(uint8_t)'W'], 1);
    // FocusFlag is read with load(), so it is an atomic that other threads may also read.
    Send(WM_KILLFOCUS);
    EXPECT_EQ(runner_Process.app_FocusFlag.load(), 0);
    EXPECT_TRUE(DownEntries().empty());
    // The keyboard layer saw both keys go up.
    EXPECT_EQ(input_Screen.ekey.ekey_StateTable[(uint8_t)'W'], 0);
    EXPECT_EQ(input_Screen.ekey.ekey_StateTable[VK_CONTROL], 0);
    EXPECT_EQ(input_Screen.ekey.ekey_ReleasedTable[(uint8_t)'W'], 1);
    Send(WM_SETFOCUS);
    EXPECT_EQ(runner_Process.app_FocusFlag.load(), 1);
}

// The extended pump stops at the WM_QUIT it removes, sets the quit flag and leaves the 'B' posted
// after it in the queue. Its message count grows by 2: the 'A' and the quit.
TEST_F(WndProcTest, QuitEndsPumpAndLeavesLaterMessages) {
    plat_PostMessage(hwnd, WM_KEYDOWN, 'A', KeyL(false));
    plat_PostQuitMessage(0);
    plat_PostMessage(hwnd, WM_KEYDOWN, 'B', KeyL(false));
    uint32_t counted = shell_Process.wndproc.app_MessageCount;
    app_PumpMessagesEx();
    EXPECT_EQ(app_Process.app_QuitFlag, 1);
    EXPECT_EQ(shell_Process.wndproc.app_MessageCount - counted, 2u);
    EXPECT_EQ(PopAll(), std::vector<uint32_t>{'A'});
    EXPECT_EQ(plat_MessageCount(), 1u);
    // Both pumps take nothing while the quit flag is set, so the 'B' stays queued.
    app_PumpMessagesEx();  // the quit flag stays: nothing more is taken
    app_PumpMouseMessages();
    EXPECT_EQ(plat_MessageCount(), 1u);
}

// The plain pump answers 1 when it removed a WM_QUIT but leaves app_QuitFlag alone. A second call
// then takes the 'B' and answers 0.
TEST_F(WndProcTest, PlainPumpReportsQuitWithoutSettingFlag) {
    plat_PostMessage(hwnd, WM_KEYDOWN, 'A', KeyL(false));
    plat_PostQuitMessage(0);
    plat_PostMessage(hwnd, WM_KEYDOWN, 'B', KeyL(false));
    EXPECT_EQ(app_PumpMessages(), 1);
    EXPECT_EQ(app_Process.app_QuitFlag, 0);
    EXPECT_EQ(plat_MessageCount(), 1u);
    EXPECT_EQ(app_PumpMessages(), 0);
    EXPECT_EQ(PopAll(), (std::vector<uint32_t>{'A', 'B'}));
}

}  // namespace

// The MIDI poll as the shell tests link it (see CMakeLists.txt): the
// result a test asks for, counting its calls.
static int32_t g_midiPollResult = 0;
// Counts the calls to the wrapped poll below; PlainPumpResultIsItsOwn resets it.
static int g_midiPollCalls = 0;
// The name is the C++-mangled music_MidiPoll() with the __wrap_ prefix, so the linker's wrap
// option sends the program's calls to this function and not to the real poll.
extern "C" int32_t __wrap__Z14music_MidiPollv(void) {
    g_midiPollCalls++;
    return g_midiPollResult;
}

namespace {

// The plain pump's result means "WM_QUIT was removed"; the MIDI poll runs
// after every pump that saw none, and whatever it answers is no quit.
TEST_F(WndProcTest, PlainPumpResultIsItsOwn) {
    // A nonzero poll answer shows that the pump does not pass the poll's result on as its own.
    g_midiPollResult = 1;
    g_midiPollCalls = 0;
    plat_PostMessage(hwnd, WM_KEYDOWN, 'A', KeyL(false));
    EXPECT_EQ(app_PumpMessages(), 0);
    EXPECT_EQ(app_PumpMessages(), 0);
    EXPECT_EQ(g_midiPollCalls, 2);
    plat_PostQuitMessage(0);
    EXPECT_EQ(app_PumpMessages(), 1);
    EXPECT_EQ(g_midiPollCalls, 2);  // a quit returns at once
    g_midiPollResult = 0;
    EXPECT_EQ(PopAll(), std::vector<uint32_t>{'A'});
}

// The mouse pump removes only mouse messages. The mouse state ends at the last one taken, the
// button-down at x = 5, and the key message stays queued.
TEST_F(WndProcTest, MousePumpTakesOnlyMouseMessages) {
    plat_PostMessage(hwnd, WM_KEYDOWN, 'A', KeyL(false));
    plat_PostMessage(hwnd, WM_MOUSEMOVE, 0, plat_MakeLParam(3, 4));
    plat_PostMessage(hwnd, WM_LBUTTONDOWN, 1, plat_MakeLParam(5, 6));
    EXPECT_EQ(app_PumpMouseMessages(), 1u);
    EXPECT_EQ(input_Process.mouse.app_MouseState.x, 5);
    EXPECT_EQ(plat_MessageCount(), 1u);  // the key stays
    plat_PostMessage(hwnd, WM_MOUSEMOVE, 0, 0);
    plat_PostQuitMessage(0);
    // A WM_QUIT is taken by the mouse pump too and sets the quit flag.
    app_PumpMouseMessages();
    EXPECT_EQ(app_Process.app_QuitFlag, 1);
}

// ---- Posted routines ---------------------------------------------------------

struct Completion {
    uint32_t user;
    std::thread::id thread;
};
std::vector<Completion> g_completions;
void RecordCompletion(uint32_t user) { g_completions.push_back({user, std::this_thread::get_id()}); }

int g_foreignCalls = 0;
void ForeignRoutine(intptr_t) { g_foreignCalls++; }

// Completions posted from another thread wait in the message queue. The pump runs them on the
// calling thread, in the order they were posted. The second heap is set up with 0x10000 bytes only
// when no earlier case has already done so.
TEST_F(WndProcTest, PostedRoutinesRunOnMainThreadInOrder) {
    if (!mem_Process.mem_AltHeap2.base) {
        mem_HeapSizesSet(0, 0x10000, 0);
        ASSERT_EQ(mem_Heap2Init(), 0);
    }
    SndSampleOwner owners[3];
    for (uint32_t i = 0; i < 3; i++) {
        // Each owner gets its own 64-byte sample from the second heap and the user word 100 + i,
        // which identifies it in g_completions.
        owners[i] = SndSampleOwner{1, mem_AllocInHeap2(64), RecordCompletion, 100 + i};
        ASSERT_NE(owners[i].sample, nullptr);
    }
    uint32_t handles[3];
    // A handle of 0 means the owner could not be added, which the 0 posted below relies on meaning
    // "no owner".
    for (uint32_t i = 0; i < 3; i++) ASSERT_NE(handles[i] = snd_OwnerHandleAdd(&owners[i]), 0u);
    g_completions.clear();
    app_RendererMessageValue = 0;
    std::thread poster([&] {
        vid_PostDeferredCall(handles[0]);
        vid_PostDeferredCall(handles[1]);
        // A renderer message posted between the deferred calls must also come through the pump,
        // with its value intact.
        app_PostRendererMessage(0x1234);
        vid_PostDeferredCallReg(handles[2]);
        vid_PostDeferredCall(0);  // no owner: nothing
        vid_PostDeferredCall(handles[0]);  // released already: nothing twice
    });
    poster.join();
    EXPECT_TRUE(g_completions.empty());  // nothing runs until the pump
    app_PumpMessagesEx();
    ASSERT_EQ(g_completions.size(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        EXPECT_EQ(g_completions[i].user, 100 + i);
        EXPECT_EQ(g_completions[i].thread, std::this_thread::get_id());
        // Running the completion leaves the owner with playing at 0 and with its completion and
        // sample both null.
        EXPECT_EQ(owners[i].playing, 0);
        EXPECT_EQ(owners[i].completion, nullptr);
        EXPECT_EQ(owners[i].sample, nullptr);
        // Removing each handle keeps the owner table from keeping entries that point at these
        // stack owners after the case ends.
        snd_OwnerHandleRemove(handles[i]);
    }
    EXPECT_EQ(app_RendererMessageValue, 0x1234);
}

// WM_USER carries a routine address in wParam. A null address, a function of the test's own and an
// arbitrary value are all answered with 0, and none of them is called.
TEST_F(WndProcTest, UserMessageRunsOnlyTheProgramsOwnRoutines) {
    g_foreignCalls = 0;
    EXPECT_EQ(Send(WM_USER, 0, 5), 0);
    EXPECT_EQ(Send(WM_USER, reinterpret_cast<uintptr_t>(&ForeignRoutine), 5), 0);
    EXPECT_EQ(Send(WM_USER, 0xDEADBEEF, 5), 0);
    EXPECT_EQ(g_foreignCalls, 0);
}

// ---- System commands, activation, close ---------------------------------------

TEST_F(WndProcTest, KeyMenuAndScreenSaverAreSwallowed) {
    // SC_KEYMENU (0xF100) and SC_SCREENSAVE (0xF140) are swallowed with their low four bits clear
    // or set, since those bits are left out of the match.
    for (uintptr_t cmd : {0xF100u, 0xF10Fu, 0xF140u, 0xF14Fu}) EXPECT_EQ(Send(WM_SYSCOMMAND, cmd), 0);
    EXPECT_FALSE(plat_WindowIsMinimized(hwnd));
    Send(WM_SYSCOMMAND, SC_MINIMIZE);  // others get the default handling
    EXPECT_TRUE(plat_WindowIsMinimized(hwnd));
}

// Deactivation always sets the inactive and input-suspend flags. It minimises the window only when
// the display is open, full screen, hardware 3D is off and MinimizeOnDeactivate is set; each later
// step removes one of those conditions.
TEST_F(WndProcTest, DeactivationMinimisesFullScreenAndSuspendsInput) {
    otw_Process.otw_DisplayOpen = 1;
    otw_Process.otw_State.windowed = 0;
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(shell_Process.wndproc.app_InactiveFlag, 1);
    EXPECT_EQ(input_Process.inmap.inmap_SuspendFlag, 1);
    EXPECT_TRUE(plat_WindowIsMinimized(hwnd));
    Send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(shell_Process.wndproc.app_InactiveFlag, 0);
    EXPECT_EQ(input_Process.inmap.inmap_SuspendFlag, 0);
    EXPECT_FALSE(plat_WindowIsMinimized(hwnd));
    shell_Process.wndproc.app_MinimizeOnDeactivate = 0;
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(plat_WindowIsMinimized(hwnd));
    otw_Process.otw_State.windowed = 1;
    shell_Process.wndproc.app_MinimizeOnDeactivate = 1;
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(plat_WindowIsMinimized(hwnd));  // a windowed display stays
    // So does a flight drawn by the 3D card in a window.
    hw3d_Process.hw3d_Active = 1;
    Send(WM_ACTIVATEAPP, 1);
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_FALSE(plat_WindowIsMinimized(hwnd));
    hw3d_Process.hw3d_Active = 0;
    // Restores the display globals this case changed, because later cases share them.
    otw_Process.otw_DisplayOpen = 0;
    otw_Process.otw_State = DisplayState{};
}

// Closing destroys the window, clears the main handle and MinimizeOnDeactivate, and sets the quit
// flag. With the flag set, the pump stops before taking the WM_QUIT, which stays queued for the
// peek below.
TEST_F(WndProcTest, CloseDestroysWindowAndQuits) {
    plat_PostMessage(hwnd, WM_CLOSE, 0, 0);
    app_PumpMessagesEx();
    EXPECT_EQ(app_Process.app_QuitFlag, 1);
    EXPECT_EQ(app_Process.app_MainHwnd, 0u);
    EXPECT_EQ(shell_Process.wndproc.app_MinimizeOnDeactivate, 0);
    EXPECT_FALSE(plat_WindowIsValid(hwnd));
    PlatMsg m;
    ASSERT_TRUE(plat_PeekMessage(&m, 0, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_QUIT);
}

// CaptureWanted records the request and CaptureHeld records the actual state. A regained focus
// takes the capture again only while it is wanted, so after app_MouseRelease nothing is retaken.
TEST_F(WndProcTest, CaptureIsTakenAgainWhenFocusReturns) {
    app_MouseCapture();
    EXPECT_EQ(app_Process.app_CaptureWanted, 1);
    EXPECT_EQ(app_Process.app_CaptureHeld, 1);
    Send(WM_CAPTURECHANGED);
    EXPECT_EQ(app_Process.app_CaptureHeld, 0);
    Send(WM_SETFOCUS);
    EXPECT_EQ(app_Process.app_CaptureHeld, 1);
    app_MouseRelease();
    Send(WM_CAPTURECHANGED);
    Send(WM_SETFOCUS);
    EXPECT_EQ(app_Process.app_CaptureHeld, 0);
}

// ---- Mouse ------------------------------------------------------------------------

struct HookCall {
    int32_t code, buttons;
    // The defaulted comparison lets the whole list of calls be compared in one check.
    bool operator==(const HookCall&) const = default;
};
std::vector<HookCall> g_hookCalls;
// The hook answers 0 for every call; the case only records the codes and buttons it gets.
int32_t Hook(int32_t code, int32_t buttons) {
    g_hookCalls.push_back({code, buttons});
    return 0;
}
std::vector<int32_t> g_trackEvents;
void TrackEvent(int32_t code) { g_trackEvents.push_back(code); }

// Hook codes: move 1, left down 2, right down 8, left up 4, right up 16, with the button bits
// taken from wParam. The absolute position adds the client offset: 100 + 10 = 110 and -5 + 20 =
// 15, so a negative y survives plat_MakeLParam.
TEST_F(WndProcTest, MouseMessagesBecomeCallbackCodes) {
    g_hookCalls.clear();
    app_MouseHookSet(Hook);
    otw_Process.otw_ClientOffsetX = 10;
    otw_Process.otw_ClientOffsetY = 20;
    Send(WM_MOUSEMOVE, 0, plat_MakeLParam(100, -5));
    EXPECT_EQ(input_Process.mouse.app_MouseState.x, 100);
    EXPECT_EQ(input_Process.mouse.app_MouseState.y, -5);
    EXPECT_EQ(input_Process.mouse.app_MouseState.absX, 110);
    EXPECT_EQ(input_Process.mouse.app_MouseState.absY, 15);
    Send(WM_LBUTTONDOWN, 1, plat_MakeLParam(1, 2));
    Send(WM_RBUTTONDOWN, 3, plat_MakeLParam(1, 2));
    Send(WM_LBUTTONUP, 2, plat_MakeLParam(1, 2));
    Send(WM_RBUTTONUP, 0, plat_MakeLParam(1, 2));
    // Outside the client area: the button bits follow the message and the
    // position stays.
    Send(WM_NCLBUTTONDOWN, 0, plat_MakeLParam(900, 900));
    Send(WM_NCRBUTTONDOWN, 0, plat_MakeLParam(900, 900));
    Send(WM_NCLBUTTONUP, 0, plat_MakeLParam(900, 900));
    Send(WM_NCRBUTTONUP, 0, plat_MakeLParam(900, 900));
    Send(WM_NCMBUTTONDOWN, 0, 0);  // tracking only
    EXPECT_EQ(input_Process.mouse.app_MouseState.x, 1);
    EXPECT_EQ(g_hookCalls, (std::vector<HookCall>{{1, 0}, {2, 1}, {8, 3}, {4, 2}, {16, 0},
                                                  {2, 1}, {8, 3}, {4, 2}, {16, 0}}));
    // With the mode word set the callback is not called.
    app_MouseModeSet(1);
    Send(WM_MOUSEMOVE, 0, plat_MakeLParam(7, 8));
    EXPECT_EQ(g_hookCalls.size(), 9u);
    EXPECT_EQ(input_Process.mouse.app_MouseState.x, 7);
    EXPECT_EQ(app_MouseTranslate(0, 0, WM_LBUTTONDBLCLK, 0), (int32_t)WM_LBUTTONDBLCLK);
    app_MouseModeSet(0);
    app_MouseHookSet(nullptr);
    otw_Process.otw_ClientOffsetX = otw_Process.otw_ClientOffsetY = 0;
}

// The tracking codes differ from the hook codes: move 1, left down 2, right down 6, middle down 4,
// left up 3, right up 7, middle up 5. The non-client middle button is tracked even though it
// reaches no hook.
TEST_F(WndProcTest, TrackingRecordsHeldAndFrameEdges) {
    g_trackEvents.clear();
    Send(WM_LBUTTONDOWN, 1, 0);  // tracking off: nothing
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.held.left, 0);
    input_Process.mouse.app_MouseTrack.tracking = 1;
    input_Process.mouse.app_MouseTrack.event = TrackEvent;
    Send(WM_MOUSEMOVE, 0, plat_MakeLParam(30, 40));
    Send(WM_LBUTTONDOWN, 1, 0);
    Send(WM_RBUTTONDOWN, 3, 0);
    Send(WM_NCMBUTTONDOWN, 0, 0);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.x, 30);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.y, 40);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.held.left + input_Process.mouse.app_MouseTrack.held.right + input_Process.mouse.app_MouseTrack.held.middle, 3);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.pressed.left + input_Process.mouse.app_MouseTrack.pressed.right + input_Process.mouse.app_MouseTrack.pressed.middle, 3);
    // The frame post clears the pressed edges but not held, so a button held across frames reads
    // pressed only in its first frame.
    app_MouseFramePost();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.pressed.left, 0);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.held.left, 1);
    Send(WM_LBUTTONUP, 0, 0);
    Send(WM_RBUTTONUP, 0, 0);
    Send(WM_NCMBUTTONUP, 0, 0);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.released.left + input_Process.mouse.app_MouseTrack.released.right + input_Process.mouse.app_MouseTrack.released.middle, 3);
    EXPECT_EQ(g_trackEvents, (std::vector<int32_t>{1, 2, 6, 4, 3, 7, 5}));
    Send(WM_LBUTTONDOWN, 1, 0);
    // A reset clears the buttons and the position but keeps the tracking mode.
    app_MouseReset();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.held.left, 0);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.released.left, 0);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.x, 0);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.tracking, 1);  // the mode itself stays
}

// With centring on, a poll compares the cursor with the centre: (100, 300) against (320, 240) is
// left and down. It then warps the cursor back, so the next poll reads the centre and sets no
// direction.
TEST_F(WndProcTest, PollReadsCursorAndCentringWarpsBack) {
    input_Process.mouse.app_MouseTrack.tracking = 1;
    app_CursorWarp(100, 300);
    app_MousePoll();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.x, 100);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.y, 300);
    otw_Process.otw_State.screen.width = 640;
    otw_Process.otw_State.screen.height = 480;
    input_Process.mouse.app_MouseTrack.centring = 1;
    input_Process.mouse.app_MouseTrack.centreX = 320;
    input_Process.mouse.app_MouseTrack.centreY = 240;
    app_MousePoll();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.dirLeft, 1);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.dirRight, 0);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.dirUp, 0);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.dirDown, 1);
    // The frame post also clears the direction flags.
    app_MouseFramePost();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.dirLeft + input_Process.mouse.app_MouseTrack.dirDown, 0);
    app_MousePoll();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.x, 320);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.y, 240);
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.dirLeft + input_Process.mouse.app_MouseTrack.dirRight + input_Process.mouse.app_MouseTrack.dirUp + input_Process.mouse.app_MouseTrack.dirDown, 0);
    otw_Process.otw_State = DisplayState{};
}

TEST_F(WndProcTest, CursorShowAndHideAllReachTheirCount) {
    for (int i = 0; i < 5; i++) plat_CursorShow(1);
    // Hides until the show count is below zero whatever it started at, here 5, and clears
    // cursorVisible.
    app_CursorHideAll();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.cursorVisible, 0);
    EXPECT_EQ(plat_CursorShow(1), 0);  // the count was -1
    plat_CursorShow(0);
    for (int i = 0; i < 7; i++) plat_CursorShow(0);
    // Shows until the count reaches 0, from -8 here.
    app_CursorShowAll();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.cursorVisible, 1);
    EXPECT_EQ(plat_CursorShow(0), -1);  // the count was 0
    app_CursorShowLoop();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.cursorVisible, 1);
    app_CursorHideLoop();
    EXPECT_EQ(input_Process.mouse.app_MouseTrack.cursorVisible, 0);
    EXPECT_EQ(plat_CursorShow(1), 0);  // from 0 to -1, and no further
}

// Any null among the filter, file or title makes the call answer 0 and leaves the title as it was.
// With no scripted answer the chooser picks nothing and empties both buffers.
TEST_F(WndProcTest, FileDialogRejectsNullArgumentsAndChoosesNoneByDefault) {
    char file[APP_FILE_NAME_SIZE] = "old";
    char title[32] = "old";
    const char filter[] = "Missions\0*.MSN\0";
    EXPECT_EQ(app_FileOpenDialog(nullptr, file, title, sizeof title), 0);
    EXPECT_EQ(app_FileOpenDialog(filter, nullptr, title, sizeof title), 0);
    EXPECT_EQ(app_FileOpenDialog(filter, file, nullptr, sizeof title), 0);
    EXPECT_STREQ(title, "old");
    EXPECT_EQ(app_FileOpenDialog(filter, file, title, sizeof title), 0);
    EXPECT_STREQ(title, "");
    EXPECT_STREQ(file, "");
}

// A filter is a run of nul-terminated strings in description and pattern pairs, ended by an empty
// string. Each call returns the next pair and moves pos past it.
TEST(PlatFilter, WalksPairsAndStopsAtTheEnd) {
    const char filter[] = "Missions\0*.MSN;*.msn\0All\0*.*\0";
    size_t pos = 0;
    const char *d = nullptr, *p = nullptr;
    ASSERT_TRUE(plat_FilterNext(filter, &pos, &d, &p));
    EXPECT_STREQ(d, "Missions");
    EXPECT_STREQ(p, "*.MSN;*.msn");
    ASSERT_TRUE(plat_FilterNext(filter, &pos, &d, &p));
    EXPECT_STREQ(d, "All");
    EXPECT_FALSE(plat_FilterNext(filter, &pos, &d, &p));
    // A description without its pattern is no pair.
    const char half[] = "Missions\0";
    pos = 0;
    EXPECT_FALSE(plat_FilterNext(half, &pos, &d, &p));
    // A null filter gives no pair.
    EXPECT_FALSE(plat_FilterNext(nullptr, &pos, &d, &p));
}

}  // namespace
