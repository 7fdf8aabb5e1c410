// The flight's per-frame poll (cockpit_InputPoll) into the current and
// previous input records.
#include <vector>

#include "base/settings.h"
#include "cockpit/hud.h"
#include "cockpit/inputpoll.h"
#include "input/input_state.h"
#include "input/vcursor.h"
#include "fixtures/simcalls.h"
#include "render/view.h"
#include "shell/flight_keys_fixture.h"
#include "platform/winmsg.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "world/objarray.h"
#include "input/mouse.h"
#include "world/world_state.h"
#include "net/net_state.h"

namespace {

// Collects a copy of every key event that screen state 3's key routine receives, so the tests can
// check how many calls arrived and in what order.
std::vector<InputKeyEvent> g_keys;
// Installed as a screen state's key routine; it has no arguments, so it reads the event from
// input_Process.poll.inmap_KeyEvent, where the poll leaves it before each call.
void KeyRoutine(void) { g_keys.push_back(input_Process.poll.inmap_KeyEvent); }

class PollTest : public FlightKeysTest {
protected:
    void SetUp() override {
        FlightKeysTest::SetUp();
        test_SimCallsSet();  // the player object the free look turns
        g_keys.clear();
        map_ = NewMap();
        ASSERT_NE(map_, nullptr);
    }
    void TearDown() override {
        // The virtual cursor and mouse track are process-wide and the debug test sets them, so
        // they are reset here to keep later tests from seeing held buttons or a cursor item.
        input_ClientLevel.vcursor.vcursor_Enabled = 0;
        memset(&input_Process.mouse.app_MouseTrack, 0, sizeof input_Process.mouse.app_MouseTrack);
        test_SimCallsClear();
        FlightKeysTest::TearDown();
    }
    // Reuses the action if the map already has it, otherwise creates one; hold=1 makes the bit
    // stay set for as long as the key is down instead of lasting a single frame.
    void Bind(const char* action, int32_t key, int32_t mods = 0, int32_t hold = 0) {
        _INMAP_ACTION* a = inmap_ActionFind(map_, action);
        if (!a) a = BoundAction(map_, action);
        ASSERT_NE(inmap_InputCreate(a, INMAP_KIND_KEYBOARD, 0, key, mods, hold), nullptr);
    }
    void Activate() { ASSERT_EQ(inmap_MapActivate(map_), 0); }
    _INMAP* map_ = nullptr;
    // References into the global records: the poll rebuilds cur each frame and first moves the
    // last frame into prev.
    _INPUT_STATE& cur = input_Process.actions.inmap_InputCurrent;
    _INPUT_STATE& prev = input_Process.actions.inmap_InputPrevious;
};

TEST_F(PollTest, QuietFrameAndThePreviousRecord) {
    Bind("GEAR", 'G');
    Activate();
    // A marker value that shows the poll skips this word both when copying into prev and when
    // clearing cur.
    cur.word16 = 77;
    ekey_KeyDown('G', 0);
    cockpit_InputPoll();
    EXPECT_EQ(cur.flags, (uint32_t)(INPUT_CLEARED | INPUT_GEAR));
    // No new key press, so this frame keeps only INPUT_CLEARED, while prev now holds the first
    // frame's CLEARED|GEAR.
    cockpit_InputPoll();
    EXPECT_EQ(cur.flags, (uint32_t)INPUT_CLEARED);
    EXPECT_EQ(cur.cursorItem, -1);
    EXPECT_EQ(cur.command + cur.panel, 0);
    EXPECT_EQ(cur.stickX + cur.stickY + cur.rudder + cur.throttle + cur.cameraX + cur.cameraY, 0.0f);
    EXPECT_EQ(cur.mouseButtons, 0u);
    EXPECT_EQ(prev.flags, (uint32_t)(INPUT_CLEARED | INPUT_GEAR));
    // The sixteenth word is neither copied nor cleared.
    EXPECT_EQ(cur.word16, 77);
    EXPECT_EQ(prev.word16, 0);
}

TEST_F(PollTest, EndMissionKeyUntilTheEdgesAreCleared) {
    Bind("CHAFF", 'C');
    Activate();
    // The end-mission key stays in effect across frames; the loop shows three polls in a row
    // report INPUT_CMD_END_MISSION because its edge is not consumed.
    ekey_KeyDown(69, 0);
    for (int i = 0; i < 3; i++) {
        cockpit_InputPoll();
        EXPECT_EQ(cur.command, INPUT_CMD_END_MISSION) << i;
    }
    // A handler's code stands.
    ekey_KeyDown('C', 0);
    cockpit_InputPoll();
    // A bound handler's command code (CHAFF writes 45 here) replaces the end-mission command.
    EXPECT_EQ(cur.command, 45);
    // Not while a screen state is current.
    net_Process.client_screen.Client_ScreenStateCurrent = &net_Process.client_screen.render_ScreenStateTable[3];
    cockpit_InputPoll();
    EXPECT_EQ(cur.command, 0);
    net_Process.client_screen.Client_ScreenStateCurrent = nullptr;
    // Once the edges are cleared, the end-mission key no longer fires, even with no screen state.
    ekey_ClearEdges();
    cockpit_InputPoll();
    EXPECT_EQ(cur.command, 0);
    // A setting outside the key tables is ignored.
    settings_Process.app_Settings.EKEY_INDEX_END_MISSION = 4000;
    cockpit_InputPoll();
    EXPECT_EQ(cur.command, 0);
}

TEST_F(PollTest, NoPlayerObjectClearsTheRecord) {
    Bind("FIRE_CANNON", 'Z', 0, 1);
    Activate();
    // With no player object the poll clears the record even though a held, bound key is down.
    net_Process.client.Client_PlayerObjectIndex = -1;
    ekey_KeyDown('Z', 0);
    cockpit_InputPoll();
    EXPECT_EQ(cur.flags, (uint32_t)INPUT_CLEARED);
    net_Process.client.Client_PlayerObjectIndex = 0;
    // The key is still held (hold=1), so FIRE_CANNON comes back on the first poll after the index
    // is valid again.
    cockpit_InputPoll();
    EXPECT_TRUE(cur.flags & INPUT_FIRE_CANNON);
}

TEST_F(PollTest, StickDeflected) {
    // Each axis has its own band: stickY deflects at magnitude 0.3 but not 0.29, stickX at 0.2 but
    // not 0.19, and rudder at 0.2 but not 0.19, with the same limit on either side.
    struct { float x, y, r; bool deflected; } cases[] = {
        {0, 0, 0, false},      {0, 0.3f, 0, true},   {0, 0.29f, 0, false}, {0, -0.3f, 0, true},
        {0.2f, 0, 0, true},    {-0.19f, 0, 0, false}, {0, 0, -0.2f, true},  {0, 0, 0.19f, false},
    };
    for (auto& c : cases) {
        cur.stickX = c.x;
        cur.stickY = c.y;
        cur.rudder = c.r;
        EXPECT_EQ(inmap_StickDeflected(), c.deflected) << c.x << " " << c.y << " " << c.r;
    }
}

// Compressed time ends when the stick or the rudder leaves its centre band
// (the console's setter then announces real time).
TEST_F(PollTest, TimeCompressionCancelsOnTheControls) {
    struct Case {
        float stickX, rudder;
        int32_t after;
    } cases[] = {{0.0f, 0.0f, 4}, {0.5f, 0.0f, 1}, {0.0f, -0.3f, 1}};
    for (const Case& c : cases) {
        cvar_Set(CVAR_TIME_COMPRESSION, 4);
        // Zeroes the whole record so that only the case's stick and rudder can count as
        // deflection.
        cur = _INPUT_STATE{};
        cur.stickX = c.stickX;
        cur.rudder = c.rudder;
        inmap_TimeCompressionCancel();
        EXPECT_EQ(cvar_Get(CVAR_TIME_COMPRESSION), c.after) << c.stickX << " " << c.rudder;
    }
}

TEST_F(PollTest, ScreenStatesGetTheirKeys) {
    net_Process.client_screen.render_ScreenStateTable[3].keys = KeyRoutine;
    Bind("CHAT_ALL", 'T');
    Activate();
    // Set to 9 to show that switching to a screen state resets this slot to 0.
    hud_frame_Flight.hud_ScreenKeyState[1] = 9;
    app_KeyMessageDown('T', 0x00140001);
    cockpit_InputPoll();
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[3]);
    EXPECT_EQ(hud_frame_Flight.hud_ScreenKeyState[1], 0);
    EXPECT_TRUE(g_keys.empty());  // the queued T came before the switch

    // Queued key words reach the current state's key routine in order.
    app_KeyMessageDown(VK_CONTROL, 0x001D0001);
    // Control is down first, so H arrives with a modifier; in the check below both values carry
    // 1024 added, e.g. 'H' (72) becomes 1096.
    app_KeyMessageDown('H', 0x00230001);
    app_KeyMessageChar('h');
    cockpit_InputPoll();
    ASSERT_EQ(g_keys.size(), 2u);
    EXPECT_EQ(g_keys[1].key, 'H');
    EXPECT_EQ(g_keys[1].character, 'h');
    EXPECT_EQ(g_keys[1].keyValue, 'H' + 1024);
    EXPECT_EQ(g_keys[1].charValue, 'h' + 1024);

    // Flag 0x04: one call per frame, with the key cleared.
    g_keys.clear();
    // With this flag the routine runs once per frame even with no queued key, and it gets a zeroed
    // key and keyValue.
    net_Process.client_screen.render_ScreenStateTable[3].flags = 0x04;
    cockpit_InputPoll();
    ASSERT_EQ(g_keys.size(), 1u);
    EXPECT_EQ(g_keys[0].key, 0);
    EXPECT_EQ(g_keys[0].keyValue, 0);
}

// The repeater page's keys: Enter, Escape or Y go back.
TEST_F(PollTest, ScreenKeyCloseGoesBack) {
    net_Process.client_screen.Client_ScreenStatePrevious = &net_Process.client_screen.render_ScreenStateTable[2];
    net_Process.client_screen.Client_ScreenStateCurrent = &net_Process.client_screen.render_ScreenStateTable[9];
    // Only 27 returns to the previous state; 'X' and 13+256 leave state 9 current.
    struct { uint16_t value; bool closes; } cases[] = {{'X', false}, {13 + 256, false}, {27, true}};
    for (auto& c : cases) {
        // A close switches the current state, so each case starts again from state 9.
        net_Process.client_screen.Client_ScreenStateCurrent = &net_Process.client_screen.render_ScreenStateTable[9];
        input_Process.poll.inmap_KeyEvent.keyValue = c.value;
        hud_RepeaterKeys();
        EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent == &net_Process.client_screen.render_ScreenStateTable[2], c.closes) << c.value;
    }
    input_Process.poll.inmap_KeyEvent.keyValue = 89;
    net_Process.client_screen.Client_ScreenStateCurrent = &net_Process.client_screen.render_ScreenStateTable[9];
    hud_RepeaterKeys();
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[2]);
}

TEST_F(PollTest, DebugRequestHotKeyAndVirtualCursor) {
    hud_frame_Flight.hud_DebugRequest = 1;
    cockpit_InputPoll();
    EXPECT_EQ(cur.command, INPUT_CMD_DEBUG);
    EXPECT_EQ(hud_frame_Flight.hud_HotKeyRequest, 0);
    // The hot-key request is raised only while the client option word has CLIENT_OPTION_HOT_KEY;
    // the debug request alone leaves it at 0.
    net_Process.client.Client_OptionWord = CLIENT_OPTION_HOT_KEY;
    cockpit_InputPoll();
    EXPECT_EQ(hud_frame_Flight.hud_HotKeyRequest, 1);
    hud_frame_Flight.hud_DebugRequest = 0;

    input_ClientLevel.vcursor.vcursor_Enabled = 1;
    input_ClientLevel.vcursor.vcursor_Item = 12;
    input_Process.mouse.app_MouseTrack.held.left = 1;
    input_Process.mouse.app_MouseTrack.released.left = 1;
    cockpit_InputPoll();
    EXPECT_EQ(cur.cursorItem, 12);
    // Held-left and released-left together make mouseButtons 5.
    EXPECT_EQ(cur.mouseButtons, 5u);
}

TEST_F(PollTest, CameraAxesTurnTheView) {
    Bind("CAMERA_RIGHT", VK_RIGHT, 0, 1);
    Bind("CAMERA_UP", VK_UP, 0, 1);
    Activate();
    // Without option 0x10 nothing turns.
    ekey_KeyDown(VK_RIGHT, 0);
    cockpit_InputPoll();
    EXPECT_EQ(view_Process.view_LookYaw, 0);
    // First frame value 0.15 from here on: round(0.15 * 1023) = 153.
    view_Process.ViewFlags = VIEW_OPT_LOOK_KEYS | VIEW_OPT_CHASE;
    ekey_KeyDown(VK_UP, 0);
    cockpit_InputPoll();
    EXPECT_EQ(view_Process.view_LookYaw, 153 * 128);
    // Up is negative camera y; the 0x4000 view negates the pitch step:
    // round(-0.1 * 1023) = -102.
    EXPECT_EQ(view_Process.view_LookPitch, 102 * 64);
}

// In free look the camera axes turn the pilot's head of the viewed player
// object, both angles wrapped into 0..360, and leave the view alone.
TEST_F(PollTest, FreeLookTurnsThePilotsHead) {
    _PLAYER_DCB me{};
    // The pool's size and the object's pool link let plane_PlayerHeadSet and plane_PlayerHeadGet
    // reach the head angles through me.object.
    world_ClientLevel.objarray.level_ClientArrays.player.size = sizeof me;
    me.object.pool = &world_ClientLevel.objarray.level_ClientArrays.player;
    net_Process.client.Client_PlayerObject = view_Process.ViewedObject = &me.object;
    hud_frame_Flight.hud_FreeLook = 1;
    Bind("CAMERA_RIGHT", VK_RIGHT, 0, 1);
    Bind("CAMERA_UP", VK_UP, 0, 1);
    Activate();
    plane_PlayerHeadSet(359.8f, 0.0f);
    view_Process.ViewFlags = VIEW_OPT_LOOK_KEYS | VIEW_OPT_CHASE;
    ekey_KeyDown(VK_RIGHT, 0);
    ekey_KeyDown(VK_UP, 0);
    cockpit_InputPoll();
    ASSERT_GT(cur.cameraX, 0.0f);
    ASSERT_LT(cur.cameraY, 0.0f);
    float yaw, pitch;
    ASSERT_EQ(plane_PlayerHeadGet(&yaw, &pitch), 0);
    // The yaw step is twice cameraX; from 359.8 it goes past 360 and wraps down by 360.
    EXPECT_NEAR(yaw, 359.8f + cur.cameraX * 2.0f - 360.0f, 1e-3);
    // Pitch starts at 0 and moves by -cameraY, so an up key gives a positive pitch.
    EXPECT_NEAR(pitch, -cur.cameraY, 1e-5);
    EXPECT_EQ(view_Process.view_LookYaw, 0);
    EXPECT_EQ(view_Process.view_LookPitch, 0);
    // Without free look the same axes turn the view and not the head.
    hud_frame_Flight.hud_FreeLook = 0;
    cockpit_InputPoll();
    EXPECT_NE(view_Process.view_LookYaw, 0);
    float yaw2, pitch2;
    ASSERT_EQ(plane_PlayerHeadGet(&yaw2, &pitch2), 0);
    EXPECT_EQ(yaw2, yaw);
    EXPECT_EQ(pitch2, pitch);
    // me is a local, so the globals are cleared before it goes out of scope and cannot point at a
    // dead object.
    net_Process.client.Client_PlayerObject = view_Process.ViewedObject = nullptr;
    world_ClientLevel.objarray.level_ClientArrays.player = DcbPool{};
}

}  // namespace
