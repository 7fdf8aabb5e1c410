// The keyboard layer: tables, event ring, characters, watchers, lock keys.
#include <vector>

#include "input/input_state.h"
#include "input_fixture.h"
#include "platform/winmsg.h"

namespace {

// Fixture that tracks every watcher added through Watch, so TearDown can remove each one and no
// watcher routine leaks into a later test.
class EkeyTest : public InputTest {
protected:
    void TearDown() override {
        // Watchers are removed before the base TearDown runs, while the keyboard layer they are
        // attached to is still set up.
        for (_EKEY_WATCHDOG* n : nodes_) ekey_WatchdogRemove(n);
        InputTest::TearDown();
    }
    _EKEY_WATCHDOG* Watch(EkeyWatchRoutine r) {
        _EKEY_WATCHDOG* n = ekey_WatchdogAdd(r);
        nodes_.push_back(n);
        return n;
    }
    // Nodes still owned by the test; a test that removes a node itself must also erase it here, or
    // TearDown would remove it a second time.
    std::vector<_EKEY_WATCHDOG*> nodes_;
};

// Global because a watcher routine is a plain function pointer with no context argument; each test
// that reads it clears it first.
std::vector<std::pair<int32_t, int32_t>> g_calls;
int32_t Record(int32_t key, int32_t down) {
    g_calls.push_back({key, down});
    return 0;
}
// Adds 1000 to the key so its calls can be told apart from Record's in the shared log.
int32_t RecordSecond(int32_t key, int32_t down) {
    g_calls.push_back({key + 1000, down});
    return 0;
}

TEST_F(EkeyTest, AutoRepeatGivesOnePressOneEventOneWatcherCall) {
    g_calls.clear();
    Watch(Record);
    ekey_KeyDown('A', 0);
    // Repeats flagged with KF_REPEAT_BIT must not add a pressed edge, a second event or another
    // watcher call.
    for (int i = 0; i < 5; i++) ekey_KeyDown('A', KF_REPEAT_BIT);
    EXPECT_EQ(input_Screen.ekey.ekey_StateTable[(uint8_t)'A'], 1);
    EXPECT_EQ(input_Screen.ekey.ekey_PressedTable[(uint8_t)'A'], 1);
    // An empty ring pops as 0, which is how the test proves that exactly one event was written.
    EXPECT_EQ(ekey_EventPop(), (uint32_t)'A');
    EXPECT_EQ(ekey_EventPop(), 0u);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0], std::make_pair((int32_t)'A', 1));

    ekey_KeyUp('A');
    EXPECT_EQ(input_Screen.ekey.ekey_StateTable[(uint8_t)'A'], 0);
    EXPECT_EQ(input_Screen.ekey.ekey_ReleasedTable[(uint8_t)'A'], 1);
    EXPECT_EQ(g_calls.back(), std::make_pair((int32_t)'A', 0));
    // Only the low byte of the code indexes the tables.
    ekey_KeyDown(0x141, 0);
    // 0x141 & 0xFF is 0x41, so the press lands on the slot 'A' uses in the tables.
    EXPECT_EQ(input_Screen.ekey.ekey_StateTable[0x41], 1);
}

// Each event word is the key code plus flags for the modifiers held at that moment; the flag part
// only grows as Ctrl, then Shift, then Alt are pressed, and F2 gets the same flags as Alt.
TEST_F(EkeyTest, EventWordCarriesTheModifiers) {
    ekey_KeyDown(VK_CONTROL, 0);
    ekey_KeyDown(VK_SHIFT, 0);
    ekey_KeyDown('K', 0);
    ekey_KeyDown(VK_MENU, 0);
    ekey_KeyDown(VK_F2, 0);
    // A modifier key is down by the time its own event is written.
    EXPECT_EQ(ekey_EventPop(), VK_CONTROL + EKEY_EVENT_CTRL);
    EXPECT_EQ(ekey_EventPop(), VK_SHIFT + 0x30000000u);
    EXPECT_EQ(ekey_EventPop(), 'K' + 0x30000000u);
    EXPECT_EQ(ekey_EventPop(), VK_MENU + 0x70000000u);
    EXPECT_EQ(ekey_EventPop(), VK_F2 + 0x70000000u);
}

// The ring holds at most 79 unread events: the 80th press finds it full and is the one dropped.
TEST_F(EkeyTest, FullRingDropsTheNewestEvent) {
    // 80 presses without popping: the ring keeps the first 79 in order.
    for (int i = 0; i < 80; i++) ekey_KeyDown(0x20 + i, 0);
    // The index is streamed into the failure message so a broken slot can be pinpointed.
    for (int i = 0; i < 79; i++) ASSERT_EQ(ekey_EventPop(), (uint32_t)(0x20 + i)) << i;
    EXPECT_EQ(ekey_EventPop(), 0u);
    // The key itself still counts as pressed.
    EXPECT_EQ(input_Screen.ekey.ekey_PressedTable[0x20 + 79], 1);
    // After popping, the ring wraps and takes new events again.
    ekey_KeyDown(200, 0);
    // A press written after the ring has been drained must come out first, even though the write
    // position has moved past the end and wrapped.
    EXPECT_EQ(ekey_EventPop(), 200u);
}

// ClearEdges drops the per-frame data (pressed and released edges, queued events, the
// typed-character flag and line) but keeps keys that are held and the last character; ClearAll
// clears those as well.
TEST_F(EkeyTest, EdgeClearKeepsKeysDown) {
    ekey_KeyDown('Q', 0);
    ekey_KeyDown('W', 0);
    ekey_KeyUp('W');
    ekey_CharAdd('q');
    ekey_ClearEdges();
    EXPECT_EQ(input_Screen.ekey.ekey_StateTable[(uint8_t)'Q'], 1);
    EXPECT_EQ(input_Screen.ekey.ekey_PressedTable[(uint8_t)'Q'], 0);
    EXPECT_EQ(input_Screen.ekey.ekey_ReleasedTable[(uint8_t)'W'], 0);
    EXPECT_EQ(ekey_EventPop(), 0u);
    EXPECT_EQ(input_Screen.ekey.ekey_CharFlag, 0);
    EXPECT_EQ(input_Screen.ekey.ekey_LineLength, 0);
    EXPECT_EQ(input_Screen.ekey.ekey_CharLast, 'q');
    ekey_ClearAll();
    EXPECT_EQ(input_Screen.ekey.ekey_StateTable[(uint8_t)'Q'], 0);
    EXPECT_EQ(input_Screen.ekey.ekey_CharLast, 0);
}

// 100 characters overflow both the 79-character line and the 80-slot character ring; the line
// keeps the first 79 plus a terminator, while the ring keeps writing and wraps.
TEST_F(EkeyTest, TypedCharactersAndTheLine) {
    for (int i = 0; i < 100; i++) ekey_CharAdd('a' + i % 26);
    EXPECT_EQ(input_Screen.ekey.ekey_CharFlag, 1);
    EXPECT_EQ(input_Screen.ekey.ekey_LineLength, 79);
    // 78 % 26 is 0, so slot 78 holds 'a'.
    EXPECT_EQ(input_Screen.ekey.ekey_Line[78], 'a' + 78 % 26);
    EXPECT_EQ(input_Screen.ekey.ekey_Line[79], 0);
    EXPECT_EQ(input_Screen.ekey.ekey_CharLast, 'a' + 99 % 26);
    // After 100 writes the ring position is 100 % 80 = 20, so the 100th character (index 99) sits
    // in slot 99 % 80 = 19.
    EXPECT_EQ(input_Screen.ekey.ekey_CharRingPos, 100 % 80);
    EXPECT_EQ(input_Screen.ekey.ekey_CharRing[19], 'a' + 99 % 26);
}

// Watchers are told in the order they were added; adding a null routine returns null and removing
// null is allowed.
TEST_F(EkeyTest, WatchersInOrderAndRemoval) {
    g_calls.clear();
    EXPECT_EQ(ekey_WatchdogAdd(nullptr), nullptr);
    int32_t before = input_Process.ekey.ekey_WatchdogCount;
    _EKEY_WATCHDOG* first = Watch(Record);
    Watch(RecordSecond);
    EXPECT_EQ(input_Process.ekey.ekey_WatchdogCount, before + 2);
    ekey_KeyDown('Z', 0);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].first, 'Z');
    EXPECT_EQ(g_calls[1].first, 'Z' + 1000);

    ekey_WatchdogRemove(first);
    // The node was removed by hand, so it is dropped from nodes_ to keep TearDown from removing it
    // twice.
    nodes_.erase(nodes_.begin());
    ekey_WatchdogRemove(nullptr);
    g_calls.clear();
    ekey_KeyUp('Z');
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].first, 'Z' + 1000);
}

// Globals because the routine below needs both node handles and gets no context argument.
_EKEY_WATCHDOG* g_self = nullptr;
_EKEY_WATCHDOG* g_other = nullptr;
int g_selfCalls = 0, g_otherCalls = 0;
// Removes itself and the watcher added after it while the keyboard layer is still walking the
// watcher list.
int32_t RemovesSelfAndOther(int32_t, int32_t) {
    g_selfCalls++;
    ekey_WatchdogRemove(g_self);
    ekey_WatchdogRemove(g_other);
    return 0;
}
int32_t Other(int32_t, int32_t) {
    g_otherCalls++;
    return 0;
}

TEST_F(EkeyTest, WatcherMayRemoveWatchersWhileBeingTold) {
    int32_t before = input_Process.ekey.ekey_WatchdogCount;
    // Not added through Watch, because the routine removes both nodes on the first key change.
    g_self = ekey_WatchdogAdd(RemovesSelfAndOther);
    g_other = ekey_WatchdogAdd(Other);
    g_selfCalls = g_otherCalls = 0;
    ekey_KeyDown('M', 0);
    EXPECT_EQ(g_selfCalls, 1);
    // The later watcher was removed before its turn came, so it is skipped for this press.
    EXPECT_EQ(g_otherCalls, 0);
    EXPECT_EQ(input_Process.ekey.ekey_WatchdogCount, before);
    ekey_KeyUp('M');
    // Both watchers are gone, so a release calls nothing.
    EXPECT_EQ(g_selfCalls, 1);
}

// Lock flags come from the platform keyboard state, which the test sets directly instead of
// pressing keys.
TEST_F(EkeyTest, LockStatesAndNumLock) {
    uint8_t state[256] = {};
    state[VK_CAPITAL] = PLAT_KEY_TOGGLED;
    ASSERT_EQ(plat_KeyboardStateSet(state), 0);
    ekey_Reset();
    EXPECT_EQ(input_Screen.ekey.ekey_CapsLock, 1);
    EXPECT_EQ(input_Screen.ekey.ekey_NumLock, 0);
    EXPECT_EQ(input_Screen.ekey.ekey_ScrollLock, 0);

    // Start-up: remember, force on, put back at exit.
    int32_t saved = input_Screen.ekey.ekey_NumLock;
    // Setting Num Lock must leave Caps Lock toggled as it was.
    ekey_SetNumLock(1);
    EXPECT_EQ(plat_KeyToggled(VK_NUMLOCK), 1);
    EXPECT_EQ(plat_KeyToggled(VK_CAPITAL), 1);
    ekey_SetNumLock(saved);
    EXPECT_EQ(plat_KeyToggled(VK_NUMLOCK), 0);

    // Every key change reads the lock states again.
    state[VK_SCROLL] = PLAT_KEY_TOGGLED;
    plat_KeyboardStateSet(state);
    ekey_KeyDown(VK_SCROLL, 0);
    EXPECT_EQ(input_Screen.ekey.ekey_ScrollLock, 1);
    ekey_ClearAll();
    // ClearAll zeroes the lock flags even though Caps Lock is still toggled in the platform state.
    EXPECT_EQ(input_Screen.ekey.ekey_CapsLock, 0);
}

}  // namespace
