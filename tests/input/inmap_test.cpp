// The input map: records, activation, the watchers and the resolution step.
#include <cmath>
#include <vector>

#include "input/input_state.h"
#include "input_fixture.h"
#include "platform/winmsg.h"

namespace {

// One recorded handler call: the frame count and the value passed to Recorder, kept in call order.
struct Call {
    int32_t frames;
    float value;
};
// Global because Recorder is passed as a plain function pointer with no context. SetUp clears it,
// so each test sees only its own calls.
std::vector<Call> g_rec;
void Recorder(int32_t frames, float value) { g_rec.push_back({frames, value}); }

class InmapTest : public InputTest {
protected:
    // The base setup runs first, then the record is emptied and a fresh map is made. Every test
    // therefore starts with no calls recorded and an empty map.
    void SetUp() override {
        InputTest::SetUp();
        g_rec.clear();
        map_ = NewMap();
        ASSERT_NE(map_, nullptr);
    }
    // Each action made here shares Recorder. Tests that need two of them pass different names,
    // such as RECORD and HELD.
    _INMAP_ACTION* Recording(const char* name = "RECORD") { return inmap_ActionCreate(map_, name, 1, 1, Recorder); }
    void Activate() { ASSERT_EQ(inmap_MapActivate(map_), 0); }
    // Passes 0 as the second argument. HoldRepeatsWithARampingValue calls ekey_KeyDown with
    // KF_REPEAT_BIT there instead, to send an auto-repeat.
    static void Down(int32_t key) { ekey_KeyDown(key, 0); }
    static void Up(int32_t key) { ekey_KeyUp(key); }
    // Freed by ChangingTheActiveMapKeepsEventsSafe, which then sets it to null.
    _INMAP* map_ = nullptr;
};

// A new map has threshold 1024, scale 1 and version 0. Setters clamp their input: the threshold to
// 0..65535 (-5 gives 0, 70000 gives 65535) and the scale to 0..1, with NaN stored as 0.
TEST_F(InmapTest, NewMapAndClampedSettings) {
    EXPECT_EQ(map_->threshold, 1024);
    EXPECT_FLOAT_EQ(map_->scale, 1.0f);
    EXPECT_EQ(map_->version, 0);
    EXPECT_EQ(map_->actionCount + map_->inputCount, 0);

    struct { int32_t in, out; } thresholds[] = {{-5, 0}, {0, 0}, {700, 700}, {65535, 65535}, {70000, 65535}};
    for (auto& t : thresholds) {
        inmap_ThresholdSet(map_, t.in);
        EXPECT_EQ(map_->threshold, t.out) << t.in;
    }
    struct { float in, out; } scales[] = {{2.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}, {NAN, 0.0f}};
    for (auto& s : scales) {
        inmap_ScaleSet(map_, s.in);
        EXPECT_FLOAT_EQ(map_->scale, s.out) << s.in;
    }
    // Setting 56 leaves the stored version at INMAP_VERSION.
    inmap_VersionSet(map_, 56);
    EXPECT_EQ(map_->version, INMAP_VERSION);

    _INMAP_ACTION* a = inmap_ActionCreate(map_, "Fire_Cannon", -1, 0, nullptr);
    // Out-of-range input is reduced rather than refused. Kind 9 becomes INMAP_KIND_NONE, modifiers
    // 0xFF become 7, and hold 5 becomes 1.
    _INMAP_INPUT* in = inmap_InputCreate(a, 9, 2, 'Z', 0xFF, 5);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(in->kind, INMAP_KIND_NONE);
    EXPECT_EQ(in->modifiers, 7);
    EXPECT_EQ(in->hold, 1);
    // Lookup ignores case but needs the whole name, so the prefix FIRE finds nothing.
    EXPECT_EQ(inmap_ActionFind(map_, "FIRE_CANNON"), a);
    EXPECT_EQ(inmap_ActionFind(map_, "FIRE"), nullptr);
    // 11 is the length of Fire_Cannon, the only name in the map.
    EXPECT_EQ(inmap_NameWidth(map_), 11);

    // Null arguments change nothing.
    EXPECT_EQ(inmap_ActionCreate(nullptr, "X", 0, 0, nullptr), nullptr);
    EXPECT_EQ(inmap_ActionCreate(map_, nullptr, 0, 0, nullptr), nullptr);
    EXPECT_EQ(inmap_InputCreate(nullptr, 1, 0, 'A', 0, 0), nullptr);
    EXPECT_EQ(inmap_ActionFind(nullptr, "X"), nullptr);
    EXPECT_EQ(inmap_BindingsAdd(nullptr, nullptr), -1);
    // An unknown action name returns -1.
    EXPECT_EQ(inmap_ActionInputsRemove(map_, "NOPE", 1, 'A'), -1);
    inmap_MapFree(nullptr);
    inmap_ActionDelete(nullptr);
    inmap_InputDelete(nullptr);
    // The counts still match the one action and one input created above, so none of the null calls
    // added or removed anything.
    EXPECT_EQ(map_->actionCount, 1);
    EXPECT_EQ(map_->inputCount, 1);
}

TEST_F(InmapTest, BindingTablesPruneAndSort) {
    // Rows follow inmap_InputCreate's argument order: name, kind, layout, code, modifiers and
    // hold. The row with a null name ends the table.
    const InmapBinding table[] = {
        {"zoom_in", 1, 0, 'S', 0, 1},   {"GEAR", 1, 0, 'G', 0, 0},   {"Bogus", 1, 0, 'B', 0, 0},
        {"GEAR", 3, 0, 33, 0, 0},       {"ALT", 1, 0, VK_MENU, 0, 1}, {nullptr, 0, 0, 0, 0, 0},
    };
    _INMAP* m = NewMap(table);
    ASSERT_NE(m, nullptr);
    // Five rows give four actions, because both GEAR rows join one action. They give five inputs.
    EXPECT_EQ(m->actionCount, 4);
    EXPECT_EQ(m->inputCount, 5);
    _INMAP_ACTION* gear = inmap_ActionFind(m, "gear");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->inputCount, 2);
    // An action built from a table has id -1 and no handler.
    EXPECT_EQ(gear->id, -1);
    EXPECT_EQ(gear->handler, nullptr);

    // Only the rows named GEAR are copied into map_, giving one action with two inputs.
    EXPECT_EQ(inmap_ActionBindFromTable(map_, "GEAR", table), 0);
    EXPECT_EQ(map_->actionCount, 1);
    EXPECT_EQ(map_->inputCount, 2);
    // Arguments are action name, kind and code. This removes the kind 3, code 33 input and leaves
    // one.
    EXPECT_EQ(inmap_ActionInputsRemove(map_, "GEAR", 3, 33), 0);
    EXPECT_EQ(map_->inputCount, 1);

    inmap_ActionsSort(m);
    const char* order[] = {"ALT", "Bogus", "GEAR", "zoom_in"};
    int i = 0;
    for (_INMAP_ACTION* a = m->actionHead; a; a = a->next, i++) {
        // Stops the walk before order is indexed past its four entries if the list holds more
        // nodes than expected.
        ASSERT_LT(i, 4);
        EXPECT_STREQ(a->name, order[i]);
        // Both directions of the list are checked: each next node must point back through prev.
        if (a->next) {
            EXPECT_EQ(a->next->prev, a);
        }
    }
    EXPECT_EQ(m->actionTail->next, nullptr);
    EXPECT_STREQ(m->actionTail->name, "zoom_in");

    // Only actions with a handler survive pruning, with their inputs.
    inmap_ActionFind(m, "GEAR")->handler = Recorder;
    // Bogus, ALT and zoom_in have no handler and go. GEAR stays with both of its inputs: one
    // action, two inputs.
    inmap_ActionsPrune(m);
    EXPECT_EQ(m->actionCount, 1);
    EXPECT_EQ(m->inputCount, 2);
}

TEST_F(InmapTest, PressedKeySetsTheFireBitAfterThePoll) {
    _INMAP_ACTION* fire = BoundAction(map_, "FIRE_CURRENT_WEAPON");
    inmap_InputCreate(fire, INMAP_KIND_KEYBOARD, 0, VK_SPACE, 0, 0);
    Activate();
    // The window procedure's road: key layer, watcher, queued event.
    app_KeyMessageDown(VK_SPACE, 0x00390001);
    inmap_PollBegin();
    // After the poll, bit 0x1000 is set and 0x800 is not.
    EXPECT_EQ(input_Process.actions.inmap_InputCurrent.flags & 0x1000u, 0x1000u);
    EXPECT_EQ(input_Process.actions.inmap_InputCurrent.flags & 0x800u, 0u);
    // A press without HOLD fires once.
    app_KeyMessageUp(VK_SPACE, 0xC0390001);
    // The next poll moves the bit into InputPrevious. Because the binding has no HOLD, it leaves
    // InputCurrent once the key is released.
    inmap_PollBegin();
    EXPECT_EQ(input_Process.actions.inmap_InputCurrent.flags & 0x1000u, 0u);
    EXPECT_EQ(input_Process.actions.inmap_InputPrevious.flags & 0x1000u, 0x1000u);
}

TEST_F(InmapTest, MoreDemandingModifiersWinAndExtraOnesDoNotHurt) {
    _INMAP_ACTION* plain = BoundAction(map_, "FLAPS");
    _INMAP_ACTION* ctrl = BoundAction(map_, "GEAR");
    inmap_InputCreate(plain, INMAP_KIND_KEYBOARD, 0, 'X', 0, 0);
    inmap_InputCreate(ctrl, INMAP_KIND_KEYBOARD, 0, 'X', INMAP_MOD_CTRL, 0);
    Activate();
    // X is bound plainly to FLAPS and with Ctrl to GEAR. While Ctrl is down, only GEAR is set. An
    // extra Shift does not block the plain binding.
    struct { bool ctrl, shift; uint32_t expect; } cases[] = {
        {false, false, INPUT_FLAPS}, {true, false, INPUT_GEAR}, {false, true, INPUT_FLAPS}, {true, true, INPUT_GEAR}};
    for (auto& c : cases) {
        if (c.ctrl) Down(VK_CONTROL);
        if (c.shift) Down(VK_SHIFT);
        // Pressing and releasing X before the poll still registers the press.
        Down('X');
        Up('X');
        inmap_PollBegin();
        uint32_t f = input_Process.actions.inmap_InputCurrent.flags;
        EXPECT_EQ(f & (INPUT_FLAPS | INPUT_GEAR), c.expect) << c.ctrl << c.shift;
        EXPECT_EQ((f & INPUT_CTRL) != 0, c.ctrl);
        EXPECT_EQ((f & INPUT_SHIFT) != 0, c.shift);
        // The modifiers are released at the end of each case, so the next case starts with none
        // held.
        if (c.ctrl) Up(VK_CONTROL);
        if (c.shift) Up(VK_SHIFT);
    }
}

TEST_F(InmapTest, CtrlActionCountsAsCtrl) {
    // A joystick button bound to CTRL makes CTRL+X reachable.
    _INMAP_ACTION* ctrl = BoundAction(map_, "CTRL");
    // A joystick button bound with HOLD to the CTRL action. While it is watched as down,
    // INPUT_CTRL is set and Ctrl bindings can match.
    inmap_InputCreate(ctrl, INMAP_KIND_JOYSTICK, 0, 31, 0, 1);
    _INMAP_ACTION* gear = BoundAction(map_, "GEAR");
    inmap_InputCreate(gear, INMAP_KIND_KEYBOARD, 0, 'X', INMAP_MOD_CTRL, 0);
    Activate();
    inmap_JoystickWatch(31, 1);
    inmap_PollBegin();
    EXPECT_TRUE(input_Process.actions.inmap_InputCurrent.flags & INPUT_CTRL);
    Down('X');
    inmap_PollBegin();
    EXPECT_TRUE(input_Process.actions.inmap_InputCurrent.flags & INPUT_GEAR);
    // Releasing the button clears INPUT_CTRL at the next poll.
    inmap_JoystickWatch(31, 0);
    inmap_PollBegin();
    EXPECT_FALSE(input_Process.actions.inmap_InputCurrent.flags & INPUT_CTRL);
}

TEST_F(InmapTest, HoldRepeatsWithARampingValue) {
    inmap_InputCreate(Recording(), INMAP_KIND_KEYBOARD, 0, VK_UP, 0, 1);
    Activate();
    Down(VK_UP);
    // Each Resolve yields exactly one call. Call i gets frames i and a value of 0.1 + 0.05·i,
    // capped at 1. For example, i = 10 gives 0.6, and from i = 18 on the value is 1.0.
    for (int i = 0; i < 30; i++) {
        ekey_KeyDown(VK_UP, KF_REPEAT_BIT);
        inmap_Resolve();
    }
    ASSERT_EQ(g_rec.size(), 30u);
    for (int i = 0; i < 30; i++) {
        EXPECT_EQ(g_rec[i].frames, i);
        float expect = i >= 18 ? 1.0f : 0.1f + 0.05f * (float)i;
        EXPECT_NEAR(g_rec[i].value, expect, 1e-5f) << i;
        EXPECT_LE(g_rec[i].value, 1.0f);
    }
    // Exact equality: at the cap the value must be exactly 1.0, not a sum that merely rounds near
    // it.
    EXPECT_EQ(g_rec[18].value, 1.0f);
    Up(VK_UP);
    // Once the key is up, a further Resolve adds no call.
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 30u);
}

TEST_F(InmapTest, TapOfAHoldKeyFiresOnceAndModifierReleaseStopsHold) {
    inmap_InputCreate(Recording(), INMAP_KIND_KEYBOARD, 0, 'S', INMAP_MOD_SHIFT, 1);
    Activate();
    // Down and up before the frame: the pressed event still fires once.
    Down(VK_SHIFT);
    Down('S');
    Up('S');
    inmap_Resolve();
    // The second Resolve adds nothing. A tap that is already released does not start repeating.
    inmap_Resolve();
    ASSERT_EQ(g_rec.size(), 1u);
    EXPECT_EQ(g_rec[0].frames, 0);

    // Releasing Shift stops SHIFT+S although S stays down.
    g_rec.clear();
    Down('S');
    inmap_Resolve();
    inmap_Resolve();
    Up(VK_SHIFT);
    // Two frames with Shift+S held give two calls. After Shift is released, the third frame gives
    // none and no held event remains.
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 2u);
    EXPECT_EQ(input_Process.inmap.inmap_HeldEvents.count, 0);
}

TEST_F(InmapTest, TwentyEventsAtMost) {
    _INMAP_ACTION* a = Recording();
    for (int k = 'A'; k <= 'Y'; k++) inmap_InputCreate(a, INMAP_KIND_KEYBOARD, 0, k, 0, 0);
    _INMAP_ACTION* h = Recording("HELD");
    for (int32_t k = (int32_t)VK_F1; k <= (int32_t)VK_F12; k++) inmap_InputCreate(h, INMAP_KIND_KEYBOARD, 0, k, 0, 1);
    Activate();
    // Pressing 25 bound keys empties the free-event pool. Resolve then fires only the 20 that got
    // an event.
    for (int k = 'A'; k <= 'Y'; k++) Down(k);
    EXPECT_EQ(input_Process.inmap.inmap_FreeEvents.count, 0);
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 20u);
    // The events come back after the frame.
    g_rec.clear();
    for (int k = 'A'; k <= 'Y'; k++) Up(k);
    for (int k = 'A'; k <= 'C'; k++) Down(k);
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 3u);
    // A HOLD press takes two events: twelve held keys, ten get in.
    g_rec.clear();
    // Each HOLD press takes two events, so of the twelve held F keys ten get in, using all twenty
    // events.
    for (int32_t k = (int32_t)VK_F1; k <= (int32_t)VK_F12; k++) Down(k);
    EXPECT_EQ(input_Process.inmap.inmap_HeldEvents.count, 10);
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 10u);
    // StateReset returns every event to the free pool.
    inmap_StateReset();
    EXPECT_EQ(input_Process.inmap.inmap_FreeEvents.count, INMAP_EVENT_COUNT);
    // With one event left a HOLD press still fires, once, without repeating.
    for (int32_t k = (int32_t)VK_F1; k <= (int32_t)VK_F12; k++) Up(k);
    // The letters A to S are 19 presses, leaving one free event. F1 then fires once but is not
    // held, so the two Resolves give 19 + 1 = 20 calls.
    for (int k = 'A'; k <= 'S'; k++) Down(k);
    ASSERT_EQ(input_Process.inmap.inmap_FreeEvents.count, 1);
    Down(VK_F1);
    EXPECT_EQ(input_Process.inmap.inmap_HeldEvents.count, 0);
    g_rec.clear();
    inmap_Resolve();
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 20u);
}

TEST_F(InmapTest, KeyTableModes) {
    _INMAP_ACTION* a = Recording();
    const int32_t keys[] = {'A', '5', VK_F1, VK_LEFT, 'C', VK_SPACE, VK_NUMPAD3, VK_OEM_4, VK_SUBTRACT};
    for (int32_t k : keys) inmap_InputCreate(a, INMAP_KIND_KEYBOARD, 0, k, 0, 0);
    Activate();
    // Activation selects mode 1, in which all nine keys fire.
    EXPECT_EQ(input_Process.inmap.inmap_KeyTableMode, 1);
    // Mode 2 lets only F1 and the left arrow through. Mode 3 blocks only the left arrow and C.
    // Mode 0 blocks all nine.
    struct { int32_t mode; int32_t fires[9]; } cases[] = {
        {1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {2, {0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {3, {1, 1, 1, 0, 0, 1, 1, 1, 1}},
        {0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(inmap_KeyTableSelect(c.mode), c.mode);
        for (int i = 0; i < 9; i++) {
            g_rec.clear();
            Down(keys[i]);
            Up(keys[i]);
            inmap_Resolve();
            EXPECT_EQ((int32_t)g_rec.size(), c.fires[i]) << "mode " << c.mode << " key " << keys[i];
        }
    }
    // Selecting 7 or -1 returns 0.
    EXPECT_EQ(inmap_KeyTableSelect(7), 0);
    EXPECT_EQ(inmap_KeyTableSelect(-1), 0);
}

TEST_F(InmapTest, SuspendLayoutAndStrayCodes) {
    inmap_InputCreate(Recording(), INMAP_KIND_KEYBOARD, 1, 'L', 0, 1);
    Activate();
    Down('L');
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 0u);  // layout 1 binding, layout 0 selected
    Up('L');
    inmap_KeyboardLayoutSet(1);
    // With the matching layout selected, a set suspend flag still keeps the binding from firing.
    // Once the flag is cleared, it fires.
    input_Process.inmap.inmap_SuspendFlag = 1;
    Down('L');
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 0u);
    Up('L');
    input_Process.inmap.inmap_SuspendFlag = 0;
    Down('L');
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 1u);
    // Codes outside the tables are ignored.
    EXPECT_EQ(inmap_KeyboardWatch(256, 1), 0);
    EXPECT_EQ(inmap_KeyboardWatch(-3, 0), 0);
    EXPECT_EQ(inmap_JoystickWatch(47, 1), 0);
    EXPECT_EQ(inmap_JoystickWatch(-1, 1), 0);
}

TEST_F(InmapTest, JoystickAxesRudderAndThrottleSwitches) {
    _INMAP_ACTION* a = Recording();
    for (int32_t code : {1, 2, 4, 5, 6, 31}) inmap_InputCreate(a, INMAP_KIND_JOYSTICK, 0, code, 0, 1);
    // At scale 0.5, X 0.8 gives 0.4 and Y -0.6 gives 0.3 (the size of the value, halved). Throttle
    // 0.7 gives 0.7 and rudder -0.9 gives 0.9, so neither is halved. Code 6 gives 0 and button 31
    // gives 0.1.
    inmap_ScaleSet(map_, 0.5f);
    Activate();
    input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_X] = 0.8f;
    input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_Y] = -0.6f;
    input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_THROTTLE] = 0.7f;
    input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_RUDDER] = -0.9f;
    struct { int32_t code; float value; } axes[] = {{1, 0.4f}, {2, 0.3f}, {4, 0.7f}, {5, 0.9f}, {6, 0.0f}, {31, 0.1f}};
    for (auto& x : axes) {
        g_rec.clear();
        inmap_JoystickWatch(x.code, 1);
        inmap_Resolve();
        ASSERT_EQ(g_rec.size(), 1u) << x.code;
        EXPECT_NEAR(g_rec[0].value, x.value, 1e-6f) << x.code;
        inmap_JoystickWatch(x.code, 0);
    }
    // Reversed (the options' 2): the lever's back is full power.
    input_Process.inmap.inmap_UseThrottle = 2;
    g_rec.clear();
    inmap_JoystickWatch(4, 1);
    inmap_Resolve();
    ASSERT_EQ(g_rec.size(), 1u);
    EXPECT_NEAR(g_rec[0].value, 0.3f, 1e-6f);
    inmap_JoystickWatch(4, 0);
    // With use-rudder and use-throttle off those codes never fire.
    input_Process.inmap.inmap_UseRudder = 0;
    input_Process.inmap.inmap_UseThrottle = 0;
    g_rec.clear();
    for (int32_t code : {4, 5, 6}) inmap_JoystickWatch(code, 1);
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 0u);
}

TEST_F(InmapTest, ChangingTheActiveMapKeepsEventsSafe) {
    _INMAP_ACTION* a = Recording();
    _INMAP_INPUT* in = inmap_InputCreate(a, INMAP_KIND_KEYBOARD, 0, 'H', 0, 1);
    Activate();
    Down('H');
    EXPECT_EQ(input_Process.inmap.inmap_HeldEvents.count, 1);
    // Deleting an input that holds an event releases that event at once. The next Resolve fires
    // nothing for it.
    inmap_InputDelete(in);
    EXPECT_EQ(input_Process.inmap.inmap_HeldEvents.count, 0);
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 0u);
    // A binding added while active is found at once.
    inmap_InputCreate(a, INMAP_KIND_KEYBOARD, 0, 'J', 0, 0);
    Down('J');
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 1u);
    // Freeing the active map deactivates it first.
    Down('J');
    inmap_MapFree(map_);
    // The map is already freed, so the fixture's list and map_ are emptied.
    maps_.clear();
    map_ = nullptr;
    EXPECT_EQ(input_Process.inmap.inmap_ActiveMap, nullptr);
    Down('K');
    inmap_Resolve();
    EXPECT_EQ(g_rec.size(), 1u);
}

}  // namespace
