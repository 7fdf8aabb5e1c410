// The chat input line: typing and its limits, backspace, Enter by mode, the
// macros, and the text as drawn.
#include "input/input_state.h"
#include "net/chat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "display/font.h"
#include "fixtures/heaps.h"
#include "fixtures/workdir.h"
#include "input/ekey.h"
#include "input/inmap.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "net/msg.h"
#include "net/net_state.h"
#include "render/render.h"
#include "base/settings.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// Each test runs in its own work directory with fresh heaps, an 8-message pool behind the send
// queue, a player named "Pilot", a font whose glyphs measure 10 pixels, no keys held, and the line
// opened in mode 0.
class ChatTest : public ::testing::Test {
protected:
    // The fixture's own font, installed as level font 1; TearDown clears that pointer before this
    // storage goes away.
    FontEntry entries[FONT_ENTRIES]{};
    BitmapFont font{};
    // The screen state Open records as previous; Enter and Escape return to it, which the tests
    // check by address.
    const ScreenStateEntry before{nullptr, nullptr, 0};
    TestWorkDir work;  // a recorded macro writes APP.INI

    void SetUp() override {
        ASSERT_TRUE(work.Enter("krx_chat"));
        ASSERT_EQ(test_HeapsFresh(0x100000, 0x1000, 0x1000), 0);
        // An empty send queue means Sent sees only the lines a test queues.
        ASSERT_EQ(list_PoolCreate(sizeof(ClientQueuedMessage), 8, &net_Flight.client.Client.messagePool), 0);
        net_Flight.client.Client.sendQueue = nullptr;
        world_Process.level.level_GameMode = GameModeFlags{1, 1, 0, 1, 0};
        // Every glyph 10 pixels wide.
        for (FontEntry& e : entries) e.width = 9;
        font.entries = entries;
        world_Flight.level.level_Fonts[1] = &font;
        // The name appears in every composed line, as in "Pilot ~0- hello", so it counts against
        // the length limits.
        text("Pilot", settings_Process.app_Settings.PLAYER_NAME, sizeof settings_Process.app_Settings.PLAYER_NAME);
        // No key held, so no modifier from an earlier test turns a keypress into a macro command.
        memset(input_Screen.ekey.ekey_StateTable, 0, sizeof input_Screen.ekey.ekey_StateTable);
        Open(0);
    }
    // Every global the fixture set is reset, including the ini settings that hold recorded macros,
    // so later tests start clear.
    void TearDown() override {
        world_Flight.level.level_Fonts[1] = nullptr;
        net_Flight.client.Client.messagePool = ListPool{};
        net_Flight.client.Client.sendQueue = nullptr;
        world_Process.level.level_GameMode = GameModeFlags{};
        net_Process.client_screen.Client_ScreenStateCurrent = net_Process.client_screen.Client_ScreenStatePrevious = nullptr;
        memset(input_Screen.ekey.ekey_StateTable, 0, sizeof input_Screen.ekey.ekey_StateTable);
        memset(&settings_Process.app_Ini, 0, sizeof settings_Process.app_Ini);
        chat_InputClear();
        work.Leave();
    }
    // Copies at most size - 1 characters and always terminates, cutting a longer name short.
    static void text(const char* s, char* out, size_t size) {
        strncpy(out, s, size - 1);
        out[size - 1] = 0;
    }
    // As the chat action and the first draw do.
    void Open(uint32_t mode) {
        net_ClientLevel.chat.chat_Mode = mode;
        chat_InputClear();
        net_Process.client_screen.Client_ScreenStatePrevious = &before;
        net_Process.client_screen.Client_ScreenStateCurrent = &net_Process.client_screen.render_ScreenStateTable[3];
        chat_LineDraw();
    }
    // The key code and character fill both pairs of the event and one chat_LineKeys call handles
    // it; the tests use character 8 for backspace, 13 for Enter and key 27 for Escape.
    static void Key(uint8_t character, uint8_t key = 0) {
        input_Process.poll.inmap_KeyEvent = InputKeyEvent{key, character, key, character};
        chat_LineKeys();
    }
    static void Type(const char* s) {
        for (; *s; s++) Key((uint8_t)*s);
    }
    // The chat lines queued, oldest first.
    static std::vector<MsgChat> Sent(void) {
        std::vector<MsgChat> out;
        for (ListNode* n = net_Flight.client.Client.sendQueue; n; n = n->next) {
            // The cast relies on the list node lying at the start of ClientQueuedMessage; records
            // that do not decode as chat are skipped.
            const ClientQueuedMessage* q = reinterpret_cast<const ClientQueuedMessage*>(n);
            MsgChat m;
            if (msg_ChatDecode(q->record, q->length, &m) == 0) out.insert(out.begin(), m);
        }
        return out;
    }
};

TEST_F(ChatTest, TypingAndBackspace) {
    // Backspace on an empty line leaves it empty.
    Key(8);  // nothing to delete
    EXPECT_STREQ(net_ClientLevel.chat.chat_Text, "");
    Type("hix");
    Key(8);
    EXPECT_STREQ(net_ClientLevel.chat.chat_Text, "hi");
    Key(1);  // not printable
    EXPECT_STREQ(net_ClientLevel.chat.chat_Text, "hi");
    // Keys before the line is drawn open are not typed.
    Open(0);
    // With chat_Active cleared after Open, typed keys change nothing.
    net_ClientLevel.chat.chat_Active = 0;
    Type("abc");
    EXPECT_STREQ(net_ClientLevel.chat.chat_Text, "");
}

// The composed line stops growing at 620 pixels or 127 characters.
TEST_F(ChatTest, TypingStops) {
    // In mode 0 the composed line begins "Pilot ~0- ", 10 characters, so 127 - 10 leaves 117
    // typed; the case counts 8 of the prefix as glyphs, so 62 - 8 leaves 54 within 620 pixels.
    struct Case {
        const char* what;
        uint32_t mode;
        bool withFont;
        size_t length;
    } cases[] = {
        {"620 pixels: 62 glyphs of 10", 4, true, 62},
        {"mode 0 counts the name: 8 glyphs and 54", 0, true, 54},
        {"127 characters without a font", 4, false, 127},
        {"127 characters of the composed line", 0, false, 117},
    };
    for (const Case& c : cases) {
        // Without font 1 only the 127-character limit applies.
        world_Flight.level.level_Fonts[1] = c.withFont ? &font : nullptr;
        Open(c.mode);
        // 300 presses run past either limit.
        for (int i = 0; i < 300; i++) Key('x');
        EXPECT_EQ(strlen(net_ClientLevel.chat.chat_Text), c.length) << c.what;
    }
}

TEST_F(ChatTest, EnterSendsOrHoldsBack) {
    struct Case {
        const char* what;
        uint32_t mode;
        int32_t singlePlayer;
        const char* typed;
        const char* sent;  // null: nothing
    } cases[] = {
        {"to all", 0, 0, "hello", "Pilot ~0- hello"},
        {"to the squadron without the tag text", 1, 0, "form up", "~1[SQD] Pilot ~1- form up"},
        {"a command code in mode 0", 0, 0, ":code", nullptr},
        {"a command code in mode 1", 1, 0, ":code", nullptr},
        {"mode 4 goes to the interpreters", 4, 0, "hello", nullptr},
        {"single player sends nothing", 0, 1, "hello", nullptr},
    };
    // Mode 1 adds the "~1[SQD] " tag and its own colour code; lines starting with ':' in modes 0
    // and 1, any line in mode 4 and any line in single player queue nothing, and a sent line
    // carries the chat mode.
    for (const Case& c : cases) {
        // Emptied per case so Sent returns only this case's line.
        net_Flight.client.Client.sendQueue = nullptr;
        world_Process.level.level_GameMode.singlePlayer = c.singlePlayer;
        Open(c.mode);
        Type(c.typed);
        Key(13);
        std::vector<MsgChat> sent = Sent();
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u) << c.what;
            EXPECT_STREQ(sent[0].text, c.sent) << c.what;
            EXPECT_EQ(sent[0].mode, c.mode) << c.what;
        } else {
            EXPECT_TRUE(sent.empty()) << c.what;
        }
        // Enter closes the line either way.
        EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &before) << c.what;
        EXPECT_EQ(net_ClientLevel.chat.chat_Active, 0) << c.what;
    }
}

TEST_F(ChatTest, CommandCodesAreMasked) {
    char line[160];
    Open(4);
    Type(":abc");
    chat_InputTextFormat(line, sizeof line);
    // In mode 4 a line starting with ':' shows one '?' per character after the "~0]~5 " prefix,
    // with '_' appended; mode 0 shows the text as typed.
    EXPECT_STREQ(line, "~0]~5 ????_");
    Open(0);
    Type("abc");
    chat_InputTextFormat(line, sizeof line);
    EXPECT_STREQ(line, "~0]~5 abc_");
    // A short buffer stays terminated.
    Open(4);
    Type(":abcdefgh");
    // With a 10-byte buffer the formatted line is cut to 9 characters plus the terminator.
    chat_InputTextFormat(line, 10);
    EXPECT_EQ(strlen(line), 9u);
}

TEST_F(ChatTest, EscapeAndMacros) {
    Type("abc");
    // Escape arrives as key code 27 with no character and returns the screen to before.
    Key(0, 27);
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &before);

    // Alt+Shift+3 records the typed text into macro 3 and closes the line;
    // Alt+3 recalls it into a fresh line.
    Open(0);
    Type("check six");
    // Indices 18 and 16 are the Windows virtual-key codes for Alt and Shift, marked held together
    // with '3'.
    input_Screen.ekey.ekey_StateTable[18] = input_Screen.ekey.ekey_StateTable[16] = input_Screen.ekey.ekey_StateTable[(uint8_t)'3'] = 1;
    Key(0, '3');
    EXPECT_STREQ(settings_Process.app_Ini.chat[3], "check six");
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &before);
    Open(0);
    // Releasing only Shift leaves Alt+3 held, which recalls the macro.
    input_Screen.ekey.ekey_StateTable[16] = 0;
    Key(0, '3');
    EXPECT_STREQ(net_ClientLevel.chat.chat_Text, "check six");
    // Recalling leaves the line open, unlike recording.
    EXPECT_EQ(net_Process.client_screen.Client_ScreenStateCurrent, &net_Process.client_screen.render_ScreenStateTable[3]);
}

}  // namespace
