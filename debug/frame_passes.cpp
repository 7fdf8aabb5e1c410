// The debug displays' part of the frame: the overlay and readout frames, the
// engine message block and the client's debug texts, the object labels and
// the bomb display, which the flight's frame draws in their order.
#include "debug/frame_passes.h"

#include "base/text.h"
#include "debug/cheat.h"
#include "debug/dbgobj.h"
#include "debug/dbgoverlay.h"
#include "debug/dbgreadout.h"
#include "debug/dbgtext.h"
#include "debug/debug_state.h"
#include "display/font.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// Colour slots of the message block: the shadow slot of the shadowed text
// and the white slot.
constexpr int32_t kShadowSlot = 10, kTextSlot = 15;

// The engine message, a token a line, shadowed.
void MessageBlock(RenderTexts* out) {
    const char* text = debug_Process.cheat.dbg_EngineMessage;
    BitmapFont* font = world_Flight.level.level_Fonts[0];
    if (!text || !font) return;
    char token[255];
    const char* rest = text;
    for (int32_t y = 10; y < 480; y += 16) {
        if (text_TokenNext(rest, &rest, token, sizeof token) < 0) break;
        out->push_back(RenderText{font, 11, y + 1, kShadowSlot, FONT_MODE_ONE_COLOUR, false, token});
        out->push_back(RenderText{font, 10, y, kTextSlot, FONT_MODE_ONE_COLOUR, false, token});
    }
}

}  // namespace

void dbg_ScreenHead(void) {
    dbg_OverlayFrame();
    dbg_ReadoutFrame();
}

void dbg_ScreenTail(void) {
    dbg_DrawObjectLabels();
    dbg_DrawBombDebug();
}

void dbg_OverlayTexts(RenderTexts* out) {
    if (debug_Process.cheat.dbg_EngineMessage) MessageBlock(out);
    if (debug_Process.dbgobj.dbg_DebugKeyTextShown) Client_DebugKeyText(out);
    if (debug_Process.dbgobj.dbg_DebugObjectInputShown) Client_DebugObjectInput(out);
}
