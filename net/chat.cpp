// The in-flight chat line: opening it in one of its modes, typing, macros
// and recall, sending it to the players or to the command interpreters on
// Enter, and drawing the panel it is typed on.
#include "net/chat.h"

#include <cstring>

#include "base/filetable.h"
#include "base/text.h"
#include "display/draw_fill.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "input/ekey.h"
#include "base/life.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/client_screen.h"
#include "render/render.h"
#include "base/appstr.h"
#include "base/settings.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "net/upcalls.h"
#include "net/net_state.h"
#include "sim/upcalls.h"
#include "world/world_state.h"

namespace {

// Returns the whole line to its defaults (closed, mode 0, both texts empty); the LIFE_RESET line
// below hands it over under LIFE_CLIENT_LEVEL with the name "chat".
void ChatLevelForget(void) { net_ClientLevel.chat = {}; }
LIFE_RESET(LIFE_CLIENT_LEVEL, ChatLevelForget, "chat")

constexpr int32_t FONT_CHAT = 1;
constexpr int32_t PANEL_COLOUR = 8;
constexpr uint32_t TEXT_SQUADRON = 495;
constexpr uint8_t KEY_SHIFT = 16, KEY_ALT = 18;

// May be null when the level has no chat font, so every caller checks before measuring or drawing.
const BitmapFont* Font(void) { return world_Flight.level.level_Fonts[FONT_CHAT]; }

// An application string, or null when the file lacks it.
const char* Text(uint32_t n) {
    const FileTableEntry* e = app_StringTable ? file_TableEntryGet(app_StringTable, n) : nullptr;
    // An entry with an empty text counts as missing, so callers fall back to their built-in
    // wording.
    return e && e->text && e->text[0] ? e->text : nullptr;
}

// Layout units are a 640-wide screen.
int32_t Scaled(int32_t v) {
    // widthScale is 16.16 and halved here: with widthScale 0x40000 the scale is 0x20000 and
    // Scaled(300) = 600; a zero widthScale leaves units as they are.
    const int64_t scale = dsurf_Process.draw_CurrentSurface.widthScale ? dsurf_Process.draw_CurrentSurface.widthScale / 2 : 65536;
    return (int32_t)(((int64_t)v * scale) >> 16);
}

// Only closes: the typed text stays until chat_InputClear or a new level empties it.
void Close(void) {
    Client_ScreenStateBack();
    net_ClientLevel.chat.chat_Active = 0;
}

// The first macro whose key is down, or -1.
int32_t MacroKey(void) {
    // Needs Alt held; digits '0' up to APP_CHAT_MACROS - 1 are tried in order, so the lowest digit
    // held wins.
    if (!chat_MacrosOn || !input_Screen.ekey.ekey_StateTable[KEY_ALT]) return -1;
    for (int32_t i = 0; i < APP_CHAT_MACROS; i++)
        if (input_Screen.ekey.ekey_StateTable['0' + i]) return i;
    return -1;
}

void Type(uint8_t c) {
    // Composing first makes chat_Line show the text as it stands, so the width and length limits
    // below are measured on the line other players would see.
    chat_Compose();
    ChatClientLevel& l = net_ClientLevel.chat;
    const BitmapFont* font = Font();
    const int32_t width = font ? font_StringWidth(l.chat_Line, font) : 0;
    const size_t length = strlen(l.chat_Text);
    // Without a font only the two length limits apply; the limits are tested before the character
    // is added, so the last one accepted can carry the line just past them.
    if (width >= CHAT_LINE_WIDTH_MAX || strlen(l.chat_Line) >= CHAT_LINE_CHARS_MAX || length + 1 >= CHAT_TEXT_SIZE)
        return;
    l.chat_Text[length] = (char)c;
    l.chat_Text[length + 1] = 0;
}

// A console command (1 when the text was one; 0 without the console).
int32_t ConsoleCommand(const char* text) { return net_Process.upcalls.net_Debug.consoleCommand ? net_Process.upcalls.net_Debug.consoleCommand(text) : 0; }

void Enter(void) {
    // In modes 0 and 1 the console gets the text first and it is sent only if the console refuses
    // it and it does not begin with ':'; other modes send nothing, passing a ':' text without its
    // colon to the cheat handler and anything else to the console.
    if (net_ClientLevel.chat.chat_Mode == 0 || net_ClientLevel.chat.chat_Mode == 1) {
        // A text the console does not take goes out, unless it looks like a
        // command code.
        if (!ConsoleCommand(net_ClientLevel.chat.chat_Text) && net_ClientLevel.chat.chat_Text[0] != ':') chat_Send();
    } else if (net_ClientLevel.chat.chat_Text[0] == ':') {
        call_IfSet(net_Process.upcalls.net_Debug.cheatCommand, net_ClientLevel.chat.chat_Text + 1);
    } else {
        ConsoleCommand(net_ClientLevel.chat.chat_Text);
    }
    Close();
}

// One pixel down and right in the shadow colour, then in colour 0.
void Shadowed(const char* text, int32_t x, int32_t y) {
    if (const BitmapFont* font = Font()) font_DrawShadowedString(text, font, x, y, 0, FONT_MODE_CODED);
}

const char* Label(void) {
    static const uint32_t entries[] = {477, 478, 494, 490, 492};
    static const char* const defaults[] = {"All:", "Squadron:", "Team:", "Side:", "Code:"};
    // Modes above 4 all map to slot 5: mode 7 reads string 493 and falls back to "Chat:".
    const uint32_t i = net_ClientLevel.chat.chat_Mode < 5 ? net_ClientLevel.chat.chat_Mode : 5;
    const char* text = Text(i < 5 ? entries[i] : 493);
    if (text) return text;
    return i < 5 ? defaults[i] : "Chat:";
}

void Panel(void) {
    const int32_t x = Scaled(10), y = Scaled(90), w = Scaled(300), h = Scaled(23);
    // The card's shaded rectangle is drawn with the surface unlocked and relocked after; without
    // it the same rectangle is filled in software through the draw context.
    if (hw3d_Process.hw3d_Active && hw3d_Process.hw3d_Descriptor.shadedRect) {
        otw_UnlockSurface();
        hw3d_Process.hw3d_Descriptor.shadedRect(x, y, x + w, y + h, PANEL_COLOUR);
        otw_LockSurface();
        return;
    }
    dsurf_Process.draw_Context.destX = x;
    dsurf_Process.draw_Context.destY = y;
    dsurf_Process.draw_Context.width = w;
    dsurf_Process.draw_Context.height = h;
    draw_FillRectSlot(PANEL_COLOUR);
}

}  // namespace

// Leaves the mode and the composed line as they were.
void chat_InputClear(void) {
    net_ClientLevel.chat.chat_Active = 0;
    memset(net_ClientLevel.chat.chat_Text, 0, sizeof net_ClientLevel.chat.chat_Text);
}

void chat_Compose(void) {
    ChatClientLevel& c = net_ClientLevel.chat;
    const char* name = settings_Process.app_Settings.PLAYER_NAME;
    // Mode 0 gives "name ~0- text", mode 1 adds a squadron tag from string 495 or "SQD", and every
    // other mode sends the bare text.
    if (c.chat_Mode == 0) {
        text_Format("%s ~0- %s", c.chat_Line, sizeof c.chat_Line, name, c.chat_Text);
    } else if (c.chat_Mode == 1) {
        if (const char* squadron = Text(TEXT_SQUADRON))
            text_Format("~1[%s] %s ~1- %s", c.chat_Line, sizeof c.chat_Line, squadron, name, c.chat_Text);
        else
            text_Format("~1[SQD] %s ~1- %s", c.chat_Line, sizeof c.chat_Line, name, c.chat_Text);
    } else {
        text_Format("%s", c.chat_Line, sizeof c.chat_Line, c.chat_Text);
    }
}

void chat_Send(void) {
    chat_Compose();
    // The line is still composed in single player, only not queued.
    if (world_Process.level.level_GameMode.singlePlayer) return;
    Client_SendChat((uint16_t)net_ClientLevel.chat.chat_Mode, net_ClientLevel.chat.chat_Line);
}

void chat_LineKeys(void) {
    // Macros are read before the open check, so Alt with a digit acts even on a closed line; Shift
    // as well records the typed text, writes the ini and closes, while Alt alone replaces the
    // text.
    const int32_t macro = MacroKey();
    if (macro >= 0) {
        char* m = settings_Process.app_Ini.chat[macro];
        if (input_Screen.ekey.ekey_StateTable[KEY_SHIFT]) {
            text_CopyZ(m, net_ClientLevel.chat.chat_Text, APP_CHAT_MACRO_SIZE);
            app_IniWrite();
            Close();
        } else {
            // Zeroing first leaves no tail of the longer old text behind the macro.
            memset(net_ClientLevel.chat.chat_Text, 0, sizeof net_ClientLevel.chat.chat_Text);
            text_CopyZ(net_ClientLevel.chat.chat_Text, m, sizeof net_ClientLevel.chat.chat_Text);
        }
        return;
    }
    if (input_Process.poll.inmap_KeyEvent.keyValue == 27) {
        Close();
        return;
    }
    if (!net_ClientLevel.chat.chat_Active) return;
    const uint8_t c = input_Process.poll.inmap_KeyEvent.character;
    // 8 erases the last character, 13 sends, and every other byte from 0x20 up except 0x7F is
    // typed.
    if (c == 8) {
        const size_t length = strlen(net_ClientLevel.chat.chat_Text);
        if (length) net_ClientLevel.chat.chat_Text[length - 1] = 0;
    } else if (c == 13) {
        Enter();
    } else if (c >= 0x20 && c != 0x7F) {
        Type(c);
    }
}

void chat_InputTextFormat(char* out, size_t size) {
    if (!out || size == 0) return;
    if (net_ClientLevel.chat.chat_Text[0] != ':') {
        text_Format("~0]~5 %s_", out, size, net_ClientLevel.chat.chat_Text);
        return;
    }
    // A command code is never shown.
    text_CopyZ(out, "~0]~5 ", size);
    size_t n = strlen(out);
    // n + 2 < size keeps room for the cursor and the terminator: with size 10 the six-character
    // prefix takes two '?', then '_' at 8 and the zero at 9.
    for (size_t i = 0; net_ClientLevel.chat.chat_Text[i] && n + 2 < size; i++) out[n++] = '?';
    if (n + 1 < size) out[n++] = '_';
    out[n] = 0;
}

void chat_LineDraw(void) {
    // Drawing is what opens the line, so the key routine types from the first drawn frame on.
    net_ClientLevel.chat.chat_Active = 1;
    Panel();
    Shadowed(Label(), Scaled(24), Scaled(92));
    // Sixteen spare bytes cover the prefix, the cursor and the terminator around a full typed
    // text.
    char line[CHAT_TEXT_SIZE + 16];
    chat_InputTextFormat(line, sizeof line);
    Shadowed(line, Scaled(15), Scaled(100));
}
