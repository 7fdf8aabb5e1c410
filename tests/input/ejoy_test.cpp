// The joystick layer: devices, codes, watchers, identifiers and effects.
#include <cmath>
#include <cstring>
#include <string>

#include "input/input_state.h"
#include "joy_fixture.h"
#include "platform/harness.h"

namespace {

// ---- devices ----

TEST_F(JoyTest, PreferredDeviceIsFirstUsableUnlessALaterOneHasForceFeedback) {
    // One device to declare: ffb and the axis count go to Add, and a device marked not attached is
    // detached right after it is added, so it gets a record but cannot be chosen.
    struct Device {
        const char* name;
        bool ffb;
        int32_t axes;
        bool attached;
    };
    struct Case {
        std::vector<Device> devices;
        int32_t active;  // index into the list, -1 none
        // Index of the record ejoy_InfoFirstUsable must return, or -1 for none.
        int32_t firstUsable;
    } cases[] = {
        {{{"A", false, 4, true}, {"B", true, 4, true}}, 1, 0},
        {{{"A", true, 4, true}, {"B", false, 4, true}}, 0, 0},
        {{{"A", false, 4, true}, {"B", false, 4, true}}, 0, 0},
        {{{"A", true, 4, true}, {"B", true, 4, true}}, 0, 0},
        {{{"A", false, 4, true}, {"B", true, 4, false}, {"C", true, 4, true}}, 2, 0},
        {{{"A", false, 1, true}, {"B", false, 2, true}}, 1, 1},  // A has no Y axis
        {{{"A", true, 4, false}}, -1, -1},
        {{}, -1, -1},
    };
    // Every case shuts the layer down and empties the headless list first, so no record or
    // selection carries over from the case before.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        SCOPED_TRACE(i);
        ejoy_Shutdown();
        plat_JoyHeadlessReset();
        for (const Device& d : cases[i].devices) {
            // The number Add returns is the headless device number that the attach call needs.
            int32_t n = Add(d.name, d.ffb, d.axes);
            if (!d.attached) plat_JoyHeadlessAttach(n, 0);
        }
        Start();
        // Every declared device gets a record, even a detached or single-axis one.
        EXPECT_EQ(input_Process.ejoy.ejoy_InfoCount, (int32_t)cases[i].devices.size());
        // Steps n records from the head. The post-decrement leaves n at -1 only when all n steps
        // were taken, so a walk that runs off the list returns nullptr. For n = 2 in a list of
        // three, n goes 2, 1, 0 and then -1, and the third record is returned.
        auto nth = [](int32_t n) {
            _EJOY_INFO* info = input_Process.ejoy.ejoy_InfoHead;
            while (info && n-- > 0) info = info->next;
            return n < 0 ? info : nullptr;
        };
        // Worked through the cases: a later force-feedback device wins over a first usable one
        // without it (case 0, and case 4, where detached B is passed over for C). Otherwise the
        // first usable device is active, and a one-axis device is never usable (case 5).
        EXPECT_EQ(input_Process.ejoy.ejoy_ActiveDevice, cases[i].active < 0 ? nullptr : nth(cases[i].active));
        EXPECT_EQ(ejoy_InfoFirstUsable(), cases[i].firstUsable < 0 ? nullptr : nth(cases[i].firstUsable));
    }
}

TEST_F(JoyTest, DeviceRecordHasNamesControlsAndPresence) {
    // The arguments read as force feedback, axes, hats and buttons, as the checks below bear out:
    // six axes give all four extra axis flags, and four hats set all four hat flags.
    plat_JoyHeadlessAdd("Full Stick", 1, 6, 4, 32);
    plat_JoyHeadlessAdd("Two Axes", 0, 2, 0, 4);
    Start();
    _EJOY_INFO* full = input_Process.ejoy.ejoy_InfoHead;
    _EJOY_INFO* two = full->next;
    EXPECT_STREQ(full->instanceName, "Full Stick");
    EXPECT_STREQ(full->productName, "Full Stick");
    EXPECT_EQ(full->usable, 1);
    EXPECT_EQ(full->throttle + full->rudder + full->u + full->v, 4);
    EXPECT_EQ(full->hat[0] + full->hat[1] + full->hat[2] + full->hat[3], 4);
    EXPECT_EQ(full->forceFeedback, 1);
    EXPECT_EQ(two->usable, 1);
    // The two-axis device has none of throttle, rudder, U, V, hat 1 or force feedback, yet is
    // still usable.
    EXPECT_EQ(two->throttle + two->rudder + two->u + two->v + two->hat[0] + two->forceFeedback, 0);
    // The active device's controls are copied; none when cleared.
    ejoy_DeviceSelect(two);
    // The two-axis stick has xy but no throttle.
    EXPECT_EQ(input_Process.ejoy.ejoy_Present.xy, 1);
    EXPECT_EQ(input_Process.ejoy.ejoy_Present.throttle, 0);
    ejoy_DeviceSelect(full);
    EXPECT_EQ(input_Process.ejoy.ejoy_Present.v, 1);
    EXPECT_EQ(input_Process.ejoy.ejoy_Present.hat[3], 1);
    EXPECT_EQ(input_Process.ejoy.ejoy_Present.forceFeedback, 1);
    ejoy_DeviceSelect(nullptr);
    EXPECT_EQ(input_Process.ejoy.ejoy_Present.xy + input_Process.ejoy.ejoy_Present.forceFeedback, 0);
    // Destroying the active device clears the selection and the list entry.
    ejoy_DeviceSelect(full);
    ejoy_InfoDestroy(full);
    EXPECT_EQ(input_Process.ejoy.ejoy_ActiveDevice, nullptr);
    // The removed head's successor becomes the new head.
    EXPECT_EQ(input_Process.ejoy.ejoy_InfoHead, two);
    EXPECT_EQ(input_Process.ejoy.ejoy_InfoCount, 1);
}

TEST_F(JoyTest, SavedIdentifierFindsTheSameDeviceInTheNextRun) {
    Add("Pad");
    Add("Stick", true);
    Add("Stick", true);
    Start();
    // Records follow declaration order: the pad is the head and the two sticks follow it.
    _EJOY_INFO* first = input_Process.ejoy.ejoy_InfoHead->next;
    _EJOY_INFO* second = first->next;
    // Two sticks of one kind: one product, two instances.
    EXPECT_EQ(memcmp(first->productGuid, second->productGuid, 16), 0);
    EXPECT_NE(memcmp(first->instanceGuid, second->instanceGuid, 16), 0);
    // A second device with a repeated name gets " 2" added to its instance name.
    EXPECT_STREQ(second->instanceName, "Stick 2");
    uint8_t saved[16];
    // Copied out because shutdown empties the record list this identifier lives in.
    memcpy(saved, second->instanceGuid, 16);

    // Next run: another device in front, the same sticks behind it.
    ejoy_Shutdown();
    plat_JoyHeadlessReset();
    Add("Wheel");
    Add("Pad");
    Add("Stick", true);
    Add("Stick", true);
    Start();
    // The stick has moved from third to fourth in the list, yet its saved instance identifier
    // still finds it, with the same instance name.
    _EJOY_INFO* found = ejoy_InfoFindByGuid(saved);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->instanceName, "Stick 2");
    ejoy_DeviceSelect(found);
    EXPECT_EQ(input_Process.ejoy.ejoy_ActiveDevice, found);
    // An identifier no device has, and a null pointer, both find nothing.
    uint8_t unknown[16] = {1, 2, 3};
    EXPECT_EQ(ejoy_InfoFindByGuid(unknown), nullptr);
    EXPECT_EQ(ejoy_InfoFindByGuid(nullptr), nullptr);
}

TEST_F(JoyTest, InitFailsWithoutTheServiceAndDropsDevicesThatCannotOpen) {
    Add("Broken");
    Add("Good");
    // The open of headless device 0, the broken one, is made to fail once, so Start drops it and
    // selects the good one.
    plat_JoyHeadlessFail(0, PLAT_JOYLOG_OPEN, DIERR_DEVICENOTREG, 1);
    Start();
    ASSERT_EQ(input_Process.ejoy.ejoy_InfoCount, 1);
    EXPECT_STREQ(input_Process.ejoy.ejoy_InfoHead->instanceName, "Good");
    EXPECT_EQ(input_Process.ejoy.ejoy_ActiveDevice, input_Process.ejoy.ejoy_InfoHead);
    // A second start replaces the first one's records.
    Start();
    // Two and not three: the armed failure was used up by the first start, and the first start's
    // record for Good was replaced rather than kept.
    EXPECT_EQ(input_Process.ejoy.ejoy_InfoCount, 2);
}

// ---- identifier text ----

TEST_F(JoyTest, GuidTextRoundTrip) {
    // The first three groups are stored low byte first and the last eight bytes in order, as in
    // the usual GUID text form: bytes 78 56 34 12 print as 12345678.
    const uint8_t g[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    char text[EJOY_GUID_TEXT_SIZE];
    ejoy_GuidToText(g, text, sizeof text);
    EXPECT_STREQ(text, "12345678-9ABC-DEF0-0123-456789ABCDEF");
    uint8_t back[16];
    ejoy_GuidFromText(text, back);
    EXPECT_EQ(memcmp(back, g, 16), 0);

    struct Case {
        const char* text;
        const char* expect;  // as written back
    } cases[] = {
        {"12345678-9abc-def0-0123-456789abcdef", "12345678-9ABC-DEF0-0123-456789ABCDEF"},
        {"{12345678-9ABC-DEF0-0123-456789ABCDEF}", "12345678-9ABC-DEF0-0123-456789ABCDEF"},
        {"123456789ABCDEF00123456789ABCDEF", "12345678-9ABC-DEF0-0123-456789ABCDEF"},
        {"12345678", "12345678-0000-0000-0000-000000000000"},
        {"1234--5678", "12340000-0000-0000-0000-000000000000"},  // two separators end it
        {"zz", "00000000-0000-0000-0000-000000000000"},
        {"", "00000000-0000-0000-0000-000000000000"},
        {"123", "12000000-0000-0000-0000-000000000000"},
    };
    // Each parse starts from 0xAA bytes, so the zeros in the expected texts show that the parse
    // clears the whole identifier before filling it. The cases also show that braces and a missing
    // dash are accepted and lower case is written back in upper case. Hex digits are taken in
    // pairs, so the unpaired last digit of "123" is dropped and "12" remains.
    for (const Case& c : cases) {
        uint8_t bytes[16];
        memset(bytes, 0xAA, 16);
        ejoy_GuidFromText(c.text, bytes);
        ejoy_GuidToText(bytes, text, sizeof text);
        EXPECT_STREQ(text, c.expect) << c.text;
    }
    uint8_t zero[16];
    memset(zero, 0xAA, 16);
    // A null text also clears the identifier instead of leaving it unchanged.
    ejoy_GuidFromText(nullptr, zero);
    EXPECT_EQ(zero[0] | zero[15], 0);
    // A short buffer is cut, never overrun.
    char small[9];
    // Nine bytes hold eight characters and the terminator, so the text stops just before the first
    // dash.
    ejoy_GuidToText(g, small, sizeof small);
    EXPECT_STREQ(small, "12345678");
}

// ---- reading ----

class ReadTest : public JoyTest {
protected:
    // Adds a six-axis, two-hat, sixteen-button stick without force feedback and starts the layer,
    // which makes that stick active. The throttle is then primed, so each test starts from a known
    // last throttle move.
    void SetUp() override {
        JoyTest::SetUp();
        dev_ = plat_JoyHeadlessAdd("Stick", 0, 6, 2, 16);
        Start();
        ASSERT_NE(input_Process.ejoy.ejoy_ActiveDevice, nullptr);
        ThrottleBaseline();
    }
    // Headless axis numbers as the tests use them: 0 x, 1 y, 2 throttle, 3 rudder, 4 U, 5 V.
    void Axis(int32_t axis, int32_t value) { plat_JoyHeadlessAxis(dev_, axis, value); }
    void Read() { ejoy_InputRead(); }
    // Leaves the throttle's last move at z = 65535.
    void ThrottleBaseline() {
        // After the jump to 65535, the first read takes it as a move and the second, with nothing
        // changed, releases the throttle code. Tests therefore begin with the throttle up and its
        // last move at 65535.
        Axis(2, 0);
        Read();
        Axis(2, 65535);
        Read();
        Read();
    }
    int32_t dev_ = -1;
};

TEST_F(ReadTest, AxisDeadZonesCodesAndValues) {
    // From the cases: the dead zone is 4096 either side of 32768, with 4096 off centre still up
    // and 4097 down. Values are not zeroed inside the zone. The positive side is divided by 32767
    // and the negative side by 32768, so 65535 gives exactly 1 and 0 gives exactly -1. The code
    // pairs are x 0/1, y 2/3, rudder 5/6, U 7/8 and V 9/10.
    struct Case {
        int32_t axis;  // 0 x, 1 y, 3 rudder, 4 U, 5 V
        int32_t reading;
        int32_t minusCode, plusCode;
        bool minus, plus;
        float value;
    } cases[] = {
        {0, 32768 + 4096, 0, 1, false, false, 4096.0f / 32767.0f},
        {0, 32768 + 4097, 0, 1, false, true, 4097.0f / 32767.0f},
        {0, 32768 - 4096, 0, 1, false, false, -4096.0f / 32768.0f},
        {0, 32768 - 4097, 0, 1, true, false, -4097.0f / 32768.0f},
        {0, 0, 0, 1, true, false, -1.0f},
        {0, 65535, 0, 1, false, true, 1.0f},
        {0, 32768, 0, 1, false, false, 0.0f},
        {1, 0, 2, 3, true, false, -1.0f},
        {1, 65535, 2, 3, false, true, 1.0f},
        {3, 1000, 5, 6, true, false, (1000.0f - 32768.0f) / 32768.0f},
        {4, 60000, 7, 8, false, true, (60000.0f - 32768.0f) / 32767.0f},
        {5, 100, 9, 10, true, false, (100.0f - 32768.0f) / 32768.0f},
    };
    // Maps headless axis numbers to value slots. The throttle, axis 2, has its own test and no
    // case here, hence -1.
    const int kValue[] = {EJOY_AXIS_X, EJOY_AXIS_Y, -1, EJOY_AXIS_RUDDER, EJOY_AXIS_U, EJOY_AXIS_V};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << " at " << c.reading);
        Axis(c.axis, c.reading);
        Read();
        EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[c.minusCode], c.minus ? 1 : 0);
        EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[c.plusCode], c.plus ? 1 : 0);
        EXPECT_FLOAT_EQ(input_Screen.ejoy.ejoy_AxisValue[kValue[c.axis]], c.value);
        // Going back to centre after each case releases its codes, so no case's state reaches the
        // next.
        Axis(c.axis, 32768);
        Read();
    }
    // A wider dead zone from the settings table.
    input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_X] = 10000;
    // 9000 off centre would pass the default 4096 zone but is inside the new 10000 one, so
    // stick-right stays up.
    Axis(0, 32768 + 9000);
    Read();
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[EJOY_CODE_STICK_RIGHT], 0);
}

TEST_F(ReadTest, ThrottleCountsOnlyMovesBeyondTheThreshold) {
    // The fixture's baseline has already released the throttle code.
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[EJOY_CODE_THROTTLE], 0);
    EXPECT_EQ(input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_THROTTLE], 256);
    Axis(2, 65535 - 256);  // exactly the threshold: not a move
    Read();
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[EJOY_CODE_THROTTLE], 0);
    // 257 below the last move, 65535, is one past the 256 threshold. The value is the distance
    // down from 65535 over 65535, so it is 257/65535 here and 1.0 for a reading of 0 further on.
    Axis(2, 65535 - 257);
    Read();
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[EJOY_CODE_THROTTLE], 1);
    EXPECT_FLOAT_EQ(input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_THROTTLE], 257.0f / 65535.0f);
    Read();  // held still: released
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[EJOY_CODE_THROTTLE], 0);
    EXPECT_FLOAT_EQ(input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_THROTTLE], 257.0f / 65535.0f);
    // Small steps that add up: each is measured from the last accepted one.
    ejoy_ThrottleThresholdSet(1024);
    EXPECT_EQ(input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_THROTTLE], 1024);
    int32_t z = 65535 - 257;
    bool moved = false;
    // Worked numbers with the threshold at 1024: the steps leave totals of 300, 600 and 900 below
    // the last move, all under it, and the fourth reaches 1200, which passes.
    for (int i = 0; i < 4; i++) {
        z -= 300;
        Axis(2, z);
        Read();
        moved = moved || input_Screen.ejoy.ejoy_CodeDown[EJOY_CODE_THROTTLE];
        if (i < 3) {
            EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[EJOY_CODE_THROTTLE], 0) << i;
        }
    }
    EXPECT_TRUE(moved);  // 1200 from the last move
    Axis(2, 0);
    Read();
    EXPECT_FLOAT_EQ(input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_THROTTLE], 1.0f);
    // The threshold setter clamps to 0..65535: -5 is stored as 0 and 70000 as 65535.
    ejoy_ThrottleThresholdSet(-5);
    EXPECT_EQ(input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_THROTTLE], 0);
    ejoy_ThrottleThresholdSet(70000);
    EXPECT_EQ(input_Process.ejoy.ejoy_AxisSettings[EJOY_SET_THROTTLE], 65535);
}

TEST_F(ReadTest, HatAnglesBecomeDirectionCodes) {
    // Bit i of a case's mask is the expected state of code base + i; the C bit is down for any
    // pressed angle.
    enum { C = 1, U = 2, D = 4, L = 8, R = 16 };
    struct Case {
        uint32_t angle;
        int bits;
    } cases[] = {
        {0xFFFFFFFFu, 0}, {0, C | U},      {2200, C | U},     {2201, C | U | R}, {4500, C | U | R},
        {6800, C | U | R}, {9000, C | R},  {11200, C | R},    {13500, C | D | R}, {15000, C | D | R},
        {18000, C | D},   {20200, C | D},  {22500, C | D | L}, {24800, C | D | L}, {27000, C | L},
        {29200, C | L},   {31500, C | U | L}, {33800, C | U | L}, {33801, C | U}, {35999, C | U},
        {0xFFFF, 0},
    };
    for (int hat = 0; hat < 2; hat++) {
        // Each hat owns five consecutive codes from EJOY_CODE_HAT1, so hat 2 starts five codes
        // later.
        int32_t base = EJOY_CODE_HAT1 + 5 * hat;
        // Angles are in hundredths of a degree, as POV readings are. At the edges, 2200 is still
        // up alone and 2201 adds right; 33800 is still up-left and 33801 is up alone. Both
        // 0xFFFFFFFF and 0xFFFF read as released.
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "hat " << hat + 1 << " at " << c.angle);
            plat_JoyHeadlessPov(dev_, hat, c.angle);
            Read();
            for (int i = 0; i < 5; i++) EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[base + i], (c.bits >> i) & 1) << i;
        }
        plat_JoyHeadlessPov(dev_, hat, 0xFFFFFFFFu);
        Read();
    }
    // Hats the device lacks never go down.
    plat_JoyHeadlessPov(dev_, 2, 0);
    Read();
    // Hat 3's codes would start at EJOY_CODE_HAT1 + 10, and the fixture stick has only two hats.
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[EJOY_CODE_HAT1 + 10], 0);
}

TEST_F(ReadTest, ButtonsOneToSixteen) {
    plat_JoyHeadlessButton(dev_, 0, 1);
    plat_JoyHeadlessButton(dev_, 15, 1);
    plat_JoyHeadlessButton(dev_, 16, 1);  // button 17 has no code
    Read();
    // Button 1 is code 31 and button 16 is code 46, so button n is code 30 + n. The buttons word
    // keeps one bit per button, 0x8001 for buttons 1 and 16, and nothing for button 17.
    EXPECT_EQ(DownCodes(), (std::vector<int32_t>{31, 46}));
    EXPECT_EQ(input_Process.ejoy.ejoy_ActiveDevice->buttons, 0x8001u);
}

TEST_F(ReadTest, WatchersAreToldOnlyOfChanges) {
    Watch();
    // Button index 2 is button 3, code 33; it is held through all three reads.
    plat_JoyHeadlessButton(dev_, 2, 1);
    Read();
    Read();
    Read();
    EXPECT_EQ(Calls(), (std::vector<Call>{{33, 1}}));
    // The pressed flag is an edge that stays set until ejoy_ClearEdges, while the down flag
    // follows the button.
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodePressed[33], 1);
    ejoy_ClearEdges();
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodePressed[33], 0);
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodeDown[33], 1);
    plat_JoyHeadlessButton(dev_, 2, 0);
    Read();
    Read();
    EXPECT_EQ(Calls(), (std::vector<Call>{{33, 1}, {33, 0}}));
    EXPECT_EQ(input_Screen.ejoy.ejoy_CodeReleased[33], 1);
    // A hat sweeping from up to right lets go of up before right goes down.
    Calls().clear();
    plat_JoyHeadlessPov(dev_, 0, 0);
    Read();
    plat_JoyHeadlessPov(dev_, 0, 9000);
    Read();
    // With EJOY_CODE_HAT1 at 11, hat 1's first code stays down through the sweep, so it is
    // reported only once. Up (12) is released and right (15) pressed within the same read, release
    // first.
    EXPECT_EQ(Calls(), (std::vector<Call>{{11, 1}, {12, 1}, {12, 0}, {15, 1}}));
    // The state clear forgets the codes without telling anyone.
    Calls().clear();
    ejoy_StateClear();
    EXPECT_TRUE(DownCodes().empty());
    EXPECT_TRUE(Calls().empty());
    // A null callback registers nothing.
    EXPECT_EQ(ejoy_WatchdogAdd(nullptr), nullptr);
}

// The remapping screen's watcher takes another watcher (the input map's)
// away while it is being told of a button.
_EJOY_WATCHDOG* g_removed = nullptr;
// The callbacks are captureless lambdas, so they share these counters through file scope.
int32_t g_remover = 0, g_removedCalls = 0;

TEST_F(ReadTest, WatcherMayRemoveAnotherWhileBeingTold) {
    _EJOY_WATCHDOG* first = ejoy_WatchdogAdd([](int32_t, int32_t) {
        g_remover++;
        ejoy_WatchdogRemove(g_removed);
        return 0;
    });
    g_removed = ejoy_WatchdogAdd([](int32_t, int32_t) { return g_removedCalls++; });
    ASSERT_TRUE(first && g_removed);
    g_remover = g_removedCalls = 0;
    plat_JoyHeadlessButton(dev_, 0, 1);
    Read();
    // The removed watcher is never told, not even of the press during which it was removed. On the
    // release the remover runs again and the removed one still hears nothing.
    EXPECT_EQ(g_remover, 1);
    EXPECT_EQ(g_removedCalls, 0);
    plat_JoyHeadlessButton(dev_, 0, 0);
    Read();
    EXPECT_EQ(g_remover, 2);
    EXPECT_EQ(g_removedCalls, 0);
    g_removed = nullptr;
    ejoy_WatchdogRemove(first);
}

TEST_F(ReadTest, DisabledOrMissingDeviceReadsAsAllUpAndLetsGo) {
    Watch();
    plat_JoyHeadlessButton(dev_, 0, 1);
    Axis(0, 0);
    Read();
    // Stick full left is code 0 and button 1 is code 31.
    EXPECT_EQ(DownCodes(), (std::vector<int32_t>{0, 31}));
    // With the enable flag cleared, the next read treats every code as up and the axis values as
    // zero.
    input_Process.ejoy.ejoy_EnableFlag = 0;
    Read();
    EXPECT_TRUE(DownCodes().empty());
    EXPECT_EQ(input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_X], 0.0f);
    // Whatever the watchers hold is let go.
    EXPECT_EQ(Calls(), (std::vector<Call>{{31, 1}, {0, 1}, {0, 0}, {31, 0}}));
    input_Process.ejoy.ejoy_EnableFlag = 1;
    Read();
    EXPECT_EQ(DownCodes(), (std::vector<int32_t>{0, 31}));
    // With no active device, the read also reports everything up.
    ejoy_DeviceSelect(nullptr);
    Read();
    EXPECT_TRUE(DownCodes().empty());
}

TEST_F(ReadTest, LostDeviceReadsCentredAndIsAcquiredAgain) {
    Axis(0, 0);
    plat_JoyHeadlessButton(dev_, 0, 1);
    plat_JoyHeadlessPov(dev_, 0, 9000);
    Read();
    EXPECT_EQ(DownCodes(), (std::vector<int32_t>{0, 11, 15, 31}));
    // Detaching the device makes its reads fail, and the stored raw readings then sit at centre: x
    // 32768, hat 65535.
    plat_JoyHeadlessAttach(dev_, 0);
    Read();
    // Centred: no stick, hat or button; the throttle is not taken as moved.
    EXPECT_TRUE(DownCodes().empty());
    EXPECT_EQ(input_Process.ejoy.ejoy_ActiveDevice->readX, 32768);
    EXPECT_EQ(input_Process.ejoy.ejoy_ActiveDevice->readHat[0], 65535);
    plat_JoyHeadlessAttach(dev_, 1);
    plat_JoyHeadlessLogClear();
    // Reattached, a single read acquires the device again and brings the held controls back.
    Read();
    EXPECT_EQ(DownCodes(), (std::vector<int32_t>{0, 11, 15, 31}));
    auto acquires = Log(PLAT_JOYLOG_ACQUIRE);
    ASSERT_EQ(acquires.size(), 1u);
    EXPECT_EQ(acquires[0].result, DI_OK);
    // A failed state read also leaves the frame centred.
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_STATE, DIERR_INPUTLOST, 1);
    Read();
    EXPECT_TRUE(DownCodes().empty());
    // The failure was armed for one read only, so the following read sees the held controls again.
    Read();
    EXPECT_FALSE(DownCodes().empty());
}

TEST_F(ReadTest, AcquireAnswersNewAlreadyOrFailed) {
    _EJOY_INFO* info = input_Process.ejoy.ejoy_ActiveDevice;
    EXPECT_EQ(ejoy_InfoAcquire(info), 0);  // the reads have it
    // After an explicit unacquire, the first acquire reports 1 (newly taken) and the second
    // reports 0 (already held).
    plat_JoyUnacquire(info->device);
    EXPECT_EQ(ejoy_InfoAcquire(info), 1);
    EXPECT_EQ(ejoy_InfoAcquire(info), 0);
    // An armed acquire failure gives -1, and so does a null record; polling a null record fails
    // the same way.
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_ACQUIRE, DIERR_OTHERAPPHASPRIO, 1);
    EXPECT_EQ(ejoy_InfoAcquire(info), -1);
    EXPECT_EQ(ejoy_InfoAcquire(nullptr), -1);
    EXPECT_EQ(ejoy_InfoPoll(nullptr), -1);
}

// ---- status text ----

TEST_F(JoyTest, ResultNamesAndStatusText) {
    struct Case {
        int32_t result;
        const char* name;
    } cases[] = {
        {DI_OK, "DI_OK"},
        {S_FALSE, "S_FALSE"},
        {DI_TRUNCATEDANDRESTARTED, "DI_TRUNCATEDANDRESTARTED"},
        {DIERR_INPUTLOST, "DIERR_INPUTLOST"},
        {DIERR_EFFECTPLAYING, "DIERR_EFFECTPLAYING"},
        {E_PENDING, "E_PENDING"},
        {123, "<123 ($0000007b)>"},
        {(int32_t)0x80001234u, "<-2147478988 ($80001234)>"},
    };
    char name[48];
    // Unknown results print as signed decimal with eight hex digits in angle brackets: 0x80001234
    // is -2147478988.
    for (const Case& c : cases) {
        ejoy_ResultName(c.result, name, sizeof name);
        EXPECT_STREQ(name, c.name);
    }
    int32_t dev = Add("Stick");
    Start();
    // With the debug flag set, a failed state read stores its text as the function and call, then
    // " : ", then the result name.
    input_Process.ejoy.ejoy_DebugFlag = 1;
    plat_JoyHeadlessFail(dev, PLAT_JOYLOG_STATE, DIERR_INPUTLOST, 1);
    ejoy_InputRead();
    EXPECT_STREQ(input_Process.ejoy.ejoy_LastStatus, "ejoy_InfoPoll::GetDeviceState : DIERR_INPUTLOST");
}

// ---- effects ----

class EffectTest : public JoyTest {
protected:
    // Adds a force-feedback stick, starts the layer and acquires the stick here, so effect sends
    // begin with it held. The log is then cleared, so each test sees only its own platform calls.
    void SetUp() override {
        JoyTest::SetUp();
        dev_ = Add("Force Stick", true);
        Start();
        info_ = input_Process.ejoy.ejoy_ActiveDevice;
        ASSERT_NE(info_, nullptr);
        ASSERT_EQ(ejoy_InfoAcquire(info_), 1);
        plat_JoyHeadlessLogClear();
    }
    template <typename T>
    T* Make(int32_t kind, EjoyEffectRoutine routine, const char* name = "Effect") {
        // The record size passed is T's, and creation checks that size against what the kind
        // needs.
        return (T*)ejoy_EffectCreate(info_, name, kind, sizeof(T), routine);
    }
    // The SetParameters calls since the last clear.
    static std::vector<PlatJoyLogEntry> Params() { return Log(PLAT_JOYLOG_SETPARAMS); }
    int32_t dev_ = -1;
    _EJOY_INFO* info_ = nullptr;
};

TEST_F(EffectTest, CreationNumbersLinksAndNeedsForceFeedback) {
    auto* a = Make<_EJOY_EFFECT_FORCE>(EJOY_EFFECT_FORCE, ejoy_EffectForceFunction, "Force");
    auto* b = Make<_EJOY_EFFECT_SHOCK>(EJOY_EFFECT_SHOCK, ejoy_EffectShockFunction, "Shock");
    ASSERT_TRUE(a && b);
    EXPECT_STREQ(a->head.name, "Force");
    EXPECT_EQ(a->head.index, 0);
    EXPECT_EQ(b->head.index, 1);
    EXPECT_EQ(info_->effectCount, 2);
    EXPECT_EQ(ejoy_EffectFind(info_, EJOY_EFFECT_SHOCK), &b->head);
    EXPECT_EQ(ejoy_EffectFind(info_, EJOY_EFFECT_JOLT), nullptr);
    // One platform create per effect, each logged with its creation parameters.
    auto creates = Log(PLAT_JOYLOG_CREATE);
    ASSERT_EQ(creates.size(), 2u);
    EXPECT_EQ(creates[0].kind, PLAT_EFFECT_CONSTANT);
    EXPECT_EQ(creates[0].params.duration, PLAT_EFFECT_INFINITE);
    EXPECT_EQ(creates[0].params.gain, 10000u);
    EXPECT_EQ(creates[0].params.triggerButton, PLAT_EFFECT_NOTRIGGER);
    EXPECT_EQ(creates[1].kind, PLAT_EFFECT_SQUARE);
    EXPECT_EQ(creates[1].params.periodMagnitude, 10000u);
    EXPECT_EQ(creates[1].params.period, 50000u);
    EXPECT_EQ(creates[1].params.hasEnvelope, 1);
    // Destroying renumbers and releases the device effect.
    ejoy_EffectDestroy(&a->head);
    // The remaining effect moves down to index 0, so indices stay dense.
    EXPECT_EQ(b->head.index, 0);
    EXPECT_EQ(Log(PLAT_JOYLOG_RELEASE).size(), 1u);
    // Bad arguments and a device without force feedback make nothing.
    EXPECT_EQ(ejoy_EffectCreate(info_, "x", 0, 8, ejoy_EffectForceFunction), nullptr);
    EXPECT_EQ(ejoy_EffectCreate(nullptr, "x", 0, sizeof(_EJOY_EFFECT_FORCE), ejoy_EffectForceFunction), nullptr);
    EXPECT_EQ(ejoy_EffectCreate(info_, "x", 0, sizeof(_EJOY_EFFECT_FORCE), nullptr), nullptr);
    // A record too small for its kind's values is refused, and a routine
    // handed one (under another kind) leaves it alone.
    struct { int32_t kind; EjoyEffectRoutine routine; int32_t size; } small[] = {
        {EJOY_EFFECT_FORCE, ejoy_EffectForceFunction, (int32_t)sizeof(_EJOY_EFFECT_FORCE) - 4},
        {EJOY_EFFECT_RESISTENCE, ejoy_EffectResistenceFunction, (int32_t)sizeof(_EJOY_EFFECT)},
        {EJOY_EFFECT_VIBRATE, ejoy_EffectVibrateFunction, (int32_t)sizeof(_EJOY_EFFECT)},
        {EJOY_EFFECT_TWITCH, ejoy_EffectTwitchFunction, (int32_t)sizeof(_EJOY_EFFECT_SHOCK)},
        {EJOY_EFFECT_JOLT, ejoy_EffectJoltFunction, (int32_t)sizeof(_EJOY_EFFECT)},
        {EJOY_EFFECT_SHOCK, ejoy_EffectShockFunction, (int32_t)sizeof(_EJOY_EFFECT)},
    };
    // Each undersized record is tried under its own kind and under an unknown kind 99. Neither
    // attempt makes an effect, so only the one remaining effect is counted.
    for (const auto& c : small) {
        EXPECT_EQ(ejoy_EffectCreate(info_, "x", c.kind, c.size, c.routine), nullptr) << c.kind;
        EXPECT_EQ(ejoy_EffectCreate(info_, "x", 99, c.size, c.routine), nullptr) << c.kind;
    }
    EXPECT_EQ(info_->effectCount, 1);
    // Clearing the device's force-feedback flag alone is enough to refuse creation.
    info_->forceFeedback = 0;
    EXPECT_EQ(Make<_EJOY_EFFECT_FORCE>(EJOY_EFFECT_FORCE, ejoy_EffectForceFunction), nullptr);
    EXPECT_EQ(info_->effectCount, 1);
    EXPECT_EQ(ejoy_EffectSend(nullptr, EJOY_MSG_UPDATE), -1);
}

TEST_F(EffectTest, ForceSendsDirectionAndMagnitudeOnlyWhenChanged) {
    float gain = 0.5f;
    auto* f = Make<_EJOY_EFFECT_FORCE>(EJOY_EFFECT_FORCE, ejoy_EffectForceFunction);
    f->gain = &gain;
    f->x = 0.6f;
    f->y = -1.0f;
    plat_JoyHeadlessLogClear();
    ASSERT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), 0);
    EXPECT_EQ(Ops(), (std::vector<int32_t>{PLAT_JOYLOG_ACQUIRE, PLAT_JOYLOG_DOWNLOAD, PLAT_JOYLOG_COMMAND,
                                           PLAT_JOYLOG_SETPARAMS, PLAT_JOYLOG_START}));
    auto entries = Log();
    EXPECT_EQ(entries[2].flags, (uint32_t)DISFFC_SETACTUATORSON);
    const PlatJoyLogEntry& p = entries[3];
    EXPECT_EQ(p.flags, (uint32_t)(DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_DURATION | DIEP_START));
    // Each component is the negated input times the gain times 10000: x 0.6 gives -3000 and y -1.0
    // gives 5000. The magnitude is the length of (-3000, 5000), 5830.95, truncated to 5830.
    EXPECT_EQ(p.params.direction[0], -3000);
    EXPECT_EQ(p.params.direction[1], 5000);
    EXPECT_EQ(p.params.magnitude, 5830);  // |(-3000, 5000)|
    EXPECT_EQ(p.params.duration, PLAT_EFFECT_INFINITE);
    EXPECT_EQ(entries[4].flags, 1u);  // one iteration
    EXPECT_FLOAT_EQ(f->lastX, -0.3f);
    // The same request again sends nothing.
    plat_JoyHeadlessLogClear();
    ASSERT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), 0);
    // Only the acquire check runs, because the remembered values match the request.
    EXPECT_EQ(Ops(), (std::vector<int32_t>{PLAT_JOYLOG_ACQUIRE}));
    // Clamped to the unit square; a stop forgets what was sent.
    gain = 4.0f;
    f->x = -1.0f;
    f->y = -1.0f;
    ASSERT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), 0);
    // With gain 4, the scaled (4, 4) is clamped to the unit square and comes out as 10000, and the
    // magnitude ends at 10000 as well.
    EXPECT_EQ(Params().back().params.direction[0], 10000);
    EXPECT_EQ(Params().back().params.magnitude, 10000);
    ejoy_EffectSend(&f->head, EJOY_MSG_STOP);
    plat_JoyHeadlessLogClear();
    ASSERT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), 0);
    // After the stop, the same request sends one set of parameters again.
    EXPECT_EQ(Params().size(), 1u);
}

TEST_F(EffectTest, ForceResultCodesDecideWhatIsRemembered) {
    auto* f = Make<_EJOY_EFFECT_FORCE>(EJOY_EFFECT_FORCE, ejoy_EffectForceFunction);
    f->x = 0.5f;
    struct Case {
        int32_t result;
        int32_t expect;
    } cases[] = {
        {DI_OK, 0},
        {DI_DOWNLOADSKIPPED, 0},
        {DI_EFFECTRESTARTED, 0},
        {DI_TRUNCATED, 0},
        {DI_TRUNCATEDANDRESTARTED, 0},
        {S_FALSE, -1},
        {DIERR_NOTINITIALIZED, -1},
        {DIERR_INCOMPLETEEFFECT, -1},
        {DIERR_INPUTLOST, -1},
        {DIERR_INVALIDPARAM, -1},
        {DIERR_EFFECTPLAYING, -1},
        {DIERR_GENERIC, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        // The reset forgets the last sent values, so the update goes out and meets the armed
        // failure.
        ejoy_EffectSend(&f->head, EJOY_MSG_RESET);
        plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_SETPARAMS, c.result, 1);
        plat_JoyHeadlessLogClear();
        // The DI_ success results, including the truncated and restarted ones, count as success;
        // S_FALSE and every error count as failure.
        EXPECT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), c.expect);
        // Started once whatever the parameters answered.
        EXPECT_EQ(Log(PLAT_JOYLOG_START).size(), 1u);
        // A failed update is sent again next time; a good one is not.
        plat_JoyHeadlessLogClear();
        ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE);
        EXPECT_EQ(Params().size(), c.expect == 0 ? 0u : 1u);
    }
}

TEST_F(EffectTest, FailedDownloadReacquiresTheDevice) {
    auto* f = Make<_EJOY_EFFECT_FORCE>(EJOY_EFFECT_FORCE, ejoy_EffectForceFunction);
    f->x = 0.5f;
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_DOWNLOAD, DIERR_NOTEXCLUSIVEACQUIRED, 1);
    plat_JoyHeadlessLogClear();
    // A download refused for lack of exclusive access is answered by unacquiring and acquiring
    // again, after which the send carries on to start and returns 0.
    ASSERT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), 0);
    EXPECT_EQ(Ops(), (std::vector<int32_t>{PLAT_JOYLOG_ACQUIRE, PLAT_JOYLOG_DOWNLOAD, PLAT_JOYLOG_UNACQUIRE,
                                           PLAT_JOYLOG_ACQUIRE, PLAT_JOYLOG_COMMAND, PLAT_JOYLOG_SETPARAMS,
                                           PLAT_JOYLOG_START}));
    EXPECT_EQ(Log(PLAT_JOYLOG_ACQUIRE).back().result, DI_OK);
    // When acquiring again fails too, the update fails and sends nothing.
    ejoy_EffectSend(&f->head, EJOY_MSG_RESET);
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_DOWNLOAD, DIERR_NOTEXCLUSIVEACQUIRED, 1);
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_ACQUIRE, S_FALSE, 1);  // the first acquire: already held
    // The second acquire, the retry after unacquiring, is refused as well.
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_ACQUIRE, DIERR_OTHERAPPHASPRIO, 1);
    plat_JoyHeadlessLogClear();
    EXPECT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), -1);
    EXPECT_TRUE(Params().empty());
    // And an update on a device that cannot be acquired fails at once.
    plat_JoyHeadlessAttach(dev_, 0);
    plat_JoyHeadlessLogClear();
    EXPECT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), -1);
    // Only the failed acquire is logged: nothing is downloaded and no parameters go out.
    EXPECT_EQ(Ops(), (std::vector<int32_t>{PLAT_JOYLOG_ACQUIRE}));
}

TEST_F(EffectTest, NewAcquisitionResetsEveryEffect) {
    auto* f = Make<_EJOY_EFFECT_FORCE>(EJOY_EFFECT_FORCE, ejoy_EffectForceFunction);
    f->x = 0.5f;
    ASSERT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), 0);
    // Unacquiring directly makes the next send's acquire a new one, and the unchanged request is
    // then sent again.
    plat_JoyUnacquire(info_->device);
    plat_JoyHeadlessLogClear();
    // The same request goes out again after the device was lost.
    ASSERT_EQ(ejoy_EffectSend(&f->head, EJOY_MSG_UPDATE), 0);
    EXPECT_EQ(Params().size(), 1u);
}

TEST_F(EffectTest, TwitchAndJoltRampsAndSquares) {
    auto* twitch = Make<_EJOY_EFFECT_TWITCH>(EJOY_EFFECT_TWITCH, ejoy_EffectTwitchFunction);
    auto* jolt = Make<_EJOY_EFFECT_TWITCH>(EJOY_EFFECT_JOLT, ejoy_EffectJoltFunction);
    ASSERT_TRUE(twitch && jolt && twitch->square && jolt->square);
    auto creates = Log(PLAT_JOYLOG_CREATE);
    ASSERT_EQ(creates.size(), 4u);
    EXPECT_EQ(creates[0].kind, PLAT_EFFECT_RAMP);
    EXPECT_EQ(creates[0].params.duration, 1u);
    EXPECT_EQ(creates[0].params.rampEnd, -10000);
    EXPECT_EQ(creates[1].kind, PLAT_EFFECT_SQUARE);
    EXPECT_EQ(creates[1].params.period, 50000u);
    EXPECT_EQ(creates[2].params.rampEnd, 5000);
    EXPECT_EQ(creates[3].params.period, 10000u);

    struct Case {
        _EJOY_EFFECT_TWITCH* effect;
        float x, y;
        int32_t ms, flag;
        int32_t rampStart, rampEnd;
        uint32_t rampDuration;
        bool square;
        // Worked from the cases: the ramp starts at the length of (x, y) times 10000 and ends at
        // its negative for twitch or at half of it for jolt. The ramp lasts half the request, so
        // 500 ms gives 250000 µs, and its direction is the negated input times 10000. The square
        // runs for the whole request at half the start magnitude and fades over the same time. A
        // request of -1 ms gives infinite durations and no fade, and a zero direction flag sends
        // the ramp alone.
        uint32_t squareMagnitude, squareDuration, fade;
    } cases[] = {
        {twitch, 0.0f, 1.0f, 500, 1, 10000, -10000, 250000, true, 5000, 500000, 500000},
        {jolt, 0.0f, 1.0f, 500, 1, 10000, 5000, 250000, true, 5000, 500000, 500000},
        {twitch, 0.0f, 1.0f, 500, 0, 10000, -10000, 250000, false, 0, 0, 0},
        {jolt, 0.0f, 0.5f, -1, 1, 5000, 2500, PLAT_EFFECT_INFINITE, true, 2500, PLAT_EFFECT_INFINITE, 0},
        {twitch, 0.0f, 0.0f, 100, 1, 0, 0, 50000, true, 0, 100000, 100000},
        {jolt, 0.3f, 0.4f, 1000, 1, 5000, 2500, 500000, true, 2500, 1000000, 1000000},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        c.effect->x = c.x;
        c.effect->y = c.y;
        c.effect->milliseconds = c.ms;
        c.effect->directionFlag = c.flag;
        plat_JoyHeadlessLogClear();
        ASSERT_EQ(ejoy_EffectSend(&c.effect->head, EJOY_MSG_UPDATE), 0);
        auto params = Params();
        ASSERT_EQ(params.size(), c.square ? 2u : 1u);
        const PlatJoyLogEntry& ramp = params[0];
        EXPECT_EQ(ramp.effect, c.effect->head.effect);
        EXPECT_EQ(ramp.flags, (uint32_t)(DIEP_DURATION | DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START));
        EXPECT_EQ(ramp.params.rampStart, c.rampStart);
        EXPECT_EQ(ramp.params.rampEnd, c.rampEnd);
        EXPECT_EQ(ramp.params.duration, c.rampDuration);
        EXPECT_EQ(ramp.params.direction[0], (int32_t)(-c.x * 10000.0f));
        EXPECT_EQ(ramp.params.direction[1], (int32_t)(-c.y * 10000.0f));
        EXPECT_EQ(ramp.params.hasEnvelope, 0);
        if (!c.square) continue;
        const PlatJoyLogEntry& sq = params[1];
        EXPECT_EQ(sq.effect, c.effect->square);
        EXPECT_EQ(sq.flags, (uint32_t)(DIEP_DURATION | DIEP_ENVELOPE | DIEP_TYPESPECIFICPARAMS | DIEP_START));
        EXPECT_EQ(sq.params.periodMagnitude, c.squareMagnitude);
        EXPECT_EQ(sq.params.period, 50000u);
        EXPECT_EQ(sq.params.duration, c.squareDuration);
        EXPECT_EQ(sq.params.envelope.attackLevel, c.squareMagnitude);
        EXPECT_EQ(sq.params.envelope.attackTime, 0u);
        EXPECT_EQ(sq.params.envelope.fadeLevel, 0u);
        EXPECT_EQ(sq.params.envelope.fadeTime, c.fade);
        // Twitch and Jolt keep nothing: the same request is sent again.
        plat_JoyHeadlessLogClear();
        ASSERT_EQ(ejoy_EffectSend(&c.effect->head, EJOY_MSG_UPDATE), 0);
        EXPECT_EQ(Params().size(), 2u);
    }
    // Stop and destroy reach both effects of the pair.
    plat_JoyHeadlessLogClear();
    ejoy_EffectSend(&twitch->head, EJOY_MSG_STOP);
    EXPECT_EQ(Log(PLAT_JOYLOG_STOP).size(), 2u);
    plat_JoyHeadlessLogClear();
    ejoy_EffectDestroy(&twitch->head);
    EXPECT_EQ(Log(PLAT_JOYLOG_RELEASE).size(), 2u);
}

TEST_F(EffectTest, TwitchWithoutItsSquarePlaysTheRampAlone) {
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_CREATE, DIERR_DEVICEFULL, 1);
    EXPECT_EQ(Make<_EJOY_EFFECT_TWITCH>(EJOY_EFFECT_TWITCH, ejoy_EffectTwitchFunction), nullptr);  // no ramp
    // The ramp is made, the square is refused.
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_CREATE, DI_OK, 1);
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_CREATE, DIERR_DEVICEFULL, 1);
    auto* t = Make<_EJOY_EFFECT_TWITCH>(EJOY_EFFECT_TWITCH, ejoy_EffectTwitchFunction);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->square, 0);
    t->y = 1.0f;
    t->milliseconds = 500;
    t->directionFlag = 1;
    plat_JoyHeadlessLogClear();
    ASSERT_EQ(ejoy_EffectSend(&t->head, EJOY_MSG_UPDATE), 0);
    // Only the ramp's parameters go out.
    EXPECT_EQ(Params().size(), 1u);
    plat_JoyHeadlessLogClear();
    ejoy_EffectDestroy(&t->head);
    // Only the ramp is released.
    EXPECT_EQ(Log(PLAT_JOYLOG_RELEASE).size(), 1u);
}

TEST_F(EffectTest, ShockSendsASquareFadingOverTheRequest) {
    float gain = 0.5f;
    auto* s = Make<_EJOY_EFFECT_SHOCK>(EJOY_EFFECT_SHOCK, ejoy_EffectShockFunction);
    s->gain = &gain;
    // The magnitude is gain times request times 10000, clamped to 0..10000: 1.0 gives 5000, 4.0
    // gives 10000, -1.0 gives 0 and 0.6 gives 3000. The duration and fade are the request in µs,
    // and -1 gives an infinite duration with no fade.
    struct Case {
        float magnitude;
        int32_t ms;
        uint32_t v, duration, fade;
    } cases[] = {
        {1.0f, 500, 5000, 500000, 500000},
        {4.0f, 400, 10000, 400000, 400000},
        {-1.0f, 100, 0, 100000, 100000},
        {0.6f, -1, 3000, PLAT_EFFECT_INFINITE, 0},
    };
    for (const Case& c : cases) {
        s->magnitude = c.magnitude;
        s->milliseconds = c.ms;
        plat_JoyHeadlessLogClear();
        ASSERT_EQ(ejoy_EffectSend(&s->head, EJOY_MSG_UPDATE), 0);
        auto p = Params();
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(p[0].flags, (uint32_t)(DIEP_DURATION | DIEP_ENVELOPE | DIEP_TYPESPECIFICPARAMS | DIEP_START));
        EXPECT_EQ(p[0].params.periodMagnitude, c.v);
        EXPECT_EQ(p[0].params.period, 50000u);
        EXPECT_EQ(p[0].params.envelope.attackLevel, c.v);
        EXPECT_EQ(p[0].params.envelope.fadeTime, c.fade);
        EXPECT_EQ(p[0].params.duration, c.duration);
    }
}

TEST_F(EffectTest, VibrateSendsOnChangeAndIgnoresTheAnswer) {
    auto* v = Make<_EJOY_EFFECT_VIBRATE>(EJOY_EFFECT_VIBRATE, ejoy_EffectVibrateFunction);
    auto creates = Log(PLAT_JOYLOG_CREATE);
    EXPECT_EQ(creates[0].kind, PLAT_EFFECT_SINE);
    v->magnitude = 0.25f;
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_SETPARAMS, DIERR_INCOMPLETEEFFECT, 1);
    plat_JoyHeadlessLogClear();
    EXPECT_EQ(ejoy_EffectSend(&v->head, EJOY_MSG_UPDATE), 0);
    auto p = Params();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].flags, (uint32_t)(DIEP_DURATION | DIEP_TYPESPECIFICPARAMS | DIEP_START));
    EXPECT_EQ(p[0].params.periodMagnitude, 2500u);
    EXPECT_EQ(p[0].params.period, 50000u);
    EXPECT_EQ(p[0].params.duration, PLAT_EFFECT_INFINITE);
    EXPECT_EQ(Log(PLAT_JOYLOG_START).size(), 1u);
    plat_JoyHeadlessLogClear();
    // The refused parameters still count as sent: the send returned 0 and the values were
    // remembered, so the unchanged request sends nothing.
    EXPECT_EQ(ejoy_EffectSend(&v->head, EJOY_MSG_UPDATE), 0);
    EXPECT_TRUE(Params().empty());
    v->magnitude = 3.0f;
    EXPECT_EQ(ejoy_EffectSend(&v->head, EJOY_MSG_UPDATE), 0);
    // No gain applies here, so 0.25 gave 2500, while 3.0 is capped at 10000.
    EXPECT_EQ(Params().back().params.periodMagnitude, 10000u);
}

TEST_F(EffectTest, ResistenceConditionsAndDirection) {
    auto* r = Make<_EJOY_EFFECT_RESISTENCE>(EJOY_EFFECT_RESISTENCE, ejoy_EffectResistenceFunction);
    auto creates = Log(PLAT_JOYLOG_CREATE);
    EXPECT_EQ(creates[0].kind, PLAT_EFFECT_SPRING);
    EXPECT_EQ(creates[0].params.condition[0].positiveCoefficient, 10000);
    EXPECT_EQ(creates[0].params.condition[1].negativeCoefficient, -10000);
    // a and b become the x negative and positive coefficients and c and d the y ones, each times
    // 10000 and capped, so d 1.5 gives 10000. Each direction component is the mean of its axis's
    // two coefficients.
    r->a = 0.13f;
    r->b = 0.25f;
    r->c = 0.5f;
    r->d = 1.5f;
    plat_JoyHeadlessLogClear();
    ASSERT_EQ(ejoy_EffectSend(&r->head, EJOY_MSG_UPDATE), 0);
    auto p = Params();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].flags, (uint32_t)(DIEP_DURATION | DIEP_DIRECTION | DIEP_TYPESPECIFICPARAMS | DIEP_START));
    const PlatCondition& x = p[0].params.condition[0];
    const PlatCondition& y = p[0].params.condition[1];
    EXPECT_EQ(x.positiveCoefficient, 2500);
    EXPECT_EQ(x.negativeCoefficient, 1300);
    EXPECT_EQ(y.positiveCoefficient, 10000);
    EXPECT_EQ(y.negativeCoefficient, 5000);
    EXPECT_EQ(x.positiveSaturation + x.negativeSaturation + (uint32_t)x.deadBand + (uint32_t)x.offset, 0u);
    EXPECT_EQ(p[0].params.direction[0], (1300 + 2500) / 2);
    EXPECT_EQ(p[0].params.direction[1], (5000 + 10000) / 2);
    plat_JoyHeadlessLogClear();
    ASSERT_EQ(ejoy_EffectSend(&r->head, EJOY_MSG_UPDATE), 0);
    EXPECT_TRUE(Params().empty());
    // A refused update is not remembered.
    r->d = 0.2f;
    plat_JoyHeadlessFail(dev_, PLAT_JOYLOG_SETPARAMS, DIERR_INVALIDPARAM, 1);
    EXPECT_EQ(ejoy_EffectSend(&r->head, EJOY_MSG_UPDATE), -1);
    plat_JoyHeadlessLogClear();
    // Because the refused update was not remembered, the same request goes out again.
    EXPECT_EQ(ejoy_EffectSend(&r->head, EJOY_MSG_UPDATE), 0);
    EXPECT_EQ(Params().size(), 1u);
}

TEST_F(EffectTest, DeviceEffectsStopAndShutdownReleaseEverything) {
    Make<_EJOY_EFFECT_FORCE>(EJOY_EFFECT_FORCE, ejoy_EffectForceFunction);
    Make<_EJOY_EFFECT_TWITCH>(EJOY_EFFECT_JOLT, ejoy_EffectJoltFunction);
    plat_JoyHeadlessLogClear();
    EXPECT_EQ(ejoy_InfoEffectsStop(info_), 0);
    // Three stops: the force effect plus the jolt's ramp and its square.
    EXPECT_EQ(Log(PLAT_JOYLOG_STOP).size(), 3u);
    // A null record fails.
    EXPECT_EQ(ejoy_InfoEffectsStop(nullptr), -1);
    plat_JoyHeadlessLogClear();
    ejoy_Shutdown();
    EXPECT_EQ(Log(PLAT_JOYLOG_RELEASE).size(), 3u);
    EXPECT_EQ(input_Process.ejoy.ejoy_InfoCount, 0);
    EXPECT_EQ(input_Process.ejoy.ejoy_ActiveDevice, nullptr);
}

// ---- script commands ----

TEST_F(JoyTest, ScriptCommandsDeclareAndMoveDevices) {
    // Splits the text on single spaces, dropping empty words, and passes the first word as the
    // command and the rest as arguments. The pointers point into the words vector, which lives
    // until the call returns.
    auto line = [](uint32_t tick, std::string text) {
        std::vector<std::string> words;
        size_t i = 0;
        while (i < text.size()) {
            size_t j = text.find(' ', i);
            if (j == std::string::npos) j = text.size();
            if (j > i) words.push_back(text.substr(i, j - i));
            i = j + 1;
        }
        std::vector<char*> args;
        for (size_t k = 1; k < words.size(); k++) args.push_back(words[k].data());
        return plat_JoyScriptLine(tick, words[0].c_str(), args.data(), (int32_t)args.size(), "test", 1);
    };
    plat_HarnessReset();  // tick 0
    // 0 means not a joystick command, 1 accepted, and -1 refused.
    EXPECT_EQ(line(0, "keydown A"), 0);
    EXPECT_EQ(line(0, "joydevice Pad"), 1);
    EXPECT_EQ(line(0, "joydevice Wheel ffb axes=6 hats=2 buttons=8"), 1);
    EXPECT_EQ(line(0, "joyaxis 1 throttle 1000"), 1);
    EXPECT_EQ(line(0, "joybutton 1 8 down"), 1);
    EXPECT_EQ(line(0, "joyhat 1 2 4500"), 1);
    EXPECT_EQ(line(5, "joyaxis 1 x 0"), 1);  // not yet due
    for (const char* bad : {"joydevice", "joydevice Pad axes=9", "joyaxis 1 w 5", "joyaxis 1 x 70000",
                            "joybutton 1 0 down", "joybutton 1 3 pressed", "joyhat 1 5 0", "joyaxis x 1 1",
                            "joyfail 1 nothing 5", "joywhat 1 2"})
        EXPECT_EQ(line(0, bad), -1) << bad;
    Start();
    ASSERT_EQ(input_Process.ejoy.ejoy_InfoCount, 2);
    _EJOY_INFO* wheel = input_Process.ejoy.ejoy_InfoHead->next;
    // The force-feedback wheel is active even though the pad comes first.
    EXPECT_EQ(input_Process.ejoy.ejoy_ActiveDevice, wheel);
    EXPECT_EQ(wheel->v, 1);
    ejoy_InputRead();
    // Script device numbers count from 0, so 1 is the wheel, while buttons and hats count from 1:
    // button 8 is bit 0x80 and hat 2 is readHat[1].
    EXPECT_EQ(wheel->readThrottle, 1000);
    EXPECT_EQ(wheel->buttons, 0x80u);
    EXPECT_EQ(wheel->readHat[1], 4500);
    // The x command due at tick 5 has not run yet, so x stays centred.
    EXPECT_EQ(wheel->readX, 32768);
}

}  // namespace
