// The client's debug key and command-line overlays, top left of the flight
// picture.
#include <cstring>

#include "base/text.h"
#include "debug/dbgobj.h"
#include "debug/debug_state.h"
#include "display/font.h"
#include "input/inmap.h"
#include "input/inmapfile.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// Font slot and colour for the overlays; lines start 10 pixels in from the top left and stand 16
// pixels apart.
constexpr int32_t FONT_DEBUG = 0;
constexpr int32_t TEXT_COLOUR = 0;
constexpr int32_t LEFT = 10, TOP = 10, LINE_STEP = 16;

void Line(RenderTexts* out, const char* text, int32_t y) {
    // Without a loaded debug font the line is simply not added.
    if (const BitmapFont* font = world_Flight.level.level_Fonts[FONT_DEBUG])
        out->push_back(RenderText{font, LEFT, y, TEXT_COLOUR, FONT_MODE_ONE_COLOUR, true, text});
}

}  // namespace

void Client_DebugKeyTextFormat(uint32_t key, char* line, size_t size) {
    // The low 16 bits are the key code, and bits 30, 29 and 28 add ALT, CTRL and SHIFT; for
    // example 0x20000041 prints code 65, its name in brackets, then " + CTRL".
    const int32_t code = (int32_t)(key & 0xFFFF);
    const InmapKeyName* name = inmap_KeyNameFind(INMAP_KIND_KEYBOARD, code);
    // A code without a known name shows empty brackets.
    text_Format("%ld : [%s]", line, size, code, name && name->name ? name->name : "");
    if (key & 0x40000000u) text_CatZ(line, " + ALT", size);
    if (key & 0x20000000u) text_CatZ(line, " + CTRL", size);
    if (key & 0x10000000u) text_CatZ(line, " + SHIFT", size);
}

void Client_DebugKeyText(RenderTexts* out) {
    char line[128];
    int32_t y = TOP;
    for (const _CLIENT_DEBUGVIRTUALKEY* k = debug_Process.dbgobj.dbg_VirtualKeyHead; k; k = k->next, y += LINE_STEP) {
        Client_DebugKeyTextFormat(k->key, line, sizeof line);
        Line(out, line, y);
    }
}

void Client_DebugObjectInput(RenderTexts* out) {
    char line[300];
    int32_t y = TOP;
    for (const _CLIENT_DEBUGCOMMANDLINE* c = debug_Process.dbgobj.dbg_CommandLineHead; c; c = c->next, y += LINE_STEP) {
        // A command line without text prints as the bare arrow.
        text_Format("--> %s", line, sizeof line, c->text ? c->text : "");
        Line(out, line, y);
    }
}
