// The per-frame input poll: one consistent snapshot of the input state for
// every reader of the client frame.
#include <cstdint>
#include <cstring>

#include "base/cvar.h"
#include "base/settings.h"
#include "input/ekey.h"
#include "input/inmap.h"
#include "input/keyqueue.h"
#include "input/mouse.h"
#include "input/upcalls.h"
#include "input/vcursor.h"

InputKeyEvent inmap_KeyEvent;

namespace {

// At most one queue's worth of key words per frame, so that a key routine
// that queues keys itself cannot keep the poll going.
constexpr int32_t kKeyWordsPerFrame = APP_KEY_QUEUE_SIZE;

void KeyEventStore(uint32_t word) {
    uint16_t mods = (uint16_t)(word >> 16);
    inmap_KeyEvent.key = (uint8_t)(word & 0xFF);
    inmap_KeyEvent.character = (uint8_t)((word >> 8) & 0xFF);
    inmap_KeyEvent.keyValue = (uint16_t)(inmap_KeyEvent.key + mods);
    inmap_KeyEvent.charValue = (uint16_t)(inmap_KeyEvent.character + mods);
}

void CallKeys(void) {
    if (input_Flight.screenKeys) input_Flight.screenKeys();
}

// The open screen state's flags, -1 when there is none.
int32_t ScreenFlags(void) { return input_Flight.screenFlags ? input_Flight.screenFlags() : -1; }

}  // namespace

void inmap_PollClear(void) {
    memset(&inmap_InputCurrent, 0, INPUT_STATE_COPIED);
    inmap_InputCurrent.cursorItem = -1;
    inmap_InputCurrent.flags = INPUT_CLEARED;
}

void inmap_PollFrame(void) {
    _INPUT_STATE& cur = inmap_InputCurrent;
    memcpy(&inmap_InputPrevious, &cur, INPUT_STATE_COPIED);
    inmap_ScreenStateRequest = 0;
    inmap_PollClear();

    inmap_Resolve();

    const int32_t screen = ScreenFlags();
    if (screen < 0) {
        int32_t key = app_Settings.EKEY_INDEX_END_MISSION;
        if (key >= 0 && key < EKEY_TABLE_SIZE && ekey_PressedTable[key] && cur.command == 0)
            cur.command = INPUT_CMD_END_MISSION;
    } else if (screen & 0x04) {
        inmap_KeyEvent.key = 0;
        inmap_KeyEvent.keyValue = 0;
        CallKeys();
    }

    for (int32_t i = 0; i < kKeyWordsPerFrame; i++) {
        uint32_t word = app_KeyQueuePop();
        if (!word) break;
        KeyEventStore(word);
        CallKeys();
    }

    // The virtual cursor's item and the mouse's left button while the
    // cursor is on.
    if (vcursor_Enabled) {
        cur.cursorItem = vcursor_Item;
        uint32_t bits = 0;
        if (app_MouseTrack.held.left) bits |= 1;
        if (app_MouseTrack.pressed.left) bits |= 2;
        if (app_MouseTrack.released.left) bits |= 4;
        cur.mouseButtons = bits;
    }

    if (input_Flight.debugRequested && input_Flight.debugRequested()) cur.command = INPUT_CMD_DEBUG;

    if (inmap_ScreenStateRequest && input_Flight.screenOpen) input_Flight.screenOpen(inmap_ScreenStateRequest);

    if (input_Flight.cameraAxes) input_Flight.cameraAxes();

    if (input_Flight.playerAbsent && input_Flight.playerAbsent()) inmap_PollClear();
}

void inmap_PollHotKey(void) {
    if (inmap_InputCurrent.command == INPUT_CMD_DEBUG && input_Flight.hotKey) input_Flight.hotKey();
}

void inmap_ScreenKeyClose(void) {
    uint16_t v = inmap_KeyEvent.keyValue;
    if ((v == 13 || v == 27 || v == 89) && input_Flight.screenBack) input_Flight.screenBack();
}

bool inmap_StickDeflected(void) {
    const _INPUT_STATE& s = inmap_InputCurrent;
    bool centred = s.stickX > -0.2f && s.stickX < 0.2f && s.stickY > -0.3f && s.stickY < 0.3f && s.rudder > -0.2f &&
                   s.rudder < 0.2f;
    return !centred;
}

void inmap_TimeCompressionCancel(void) {
    if (cvar_Get(CVAR_TIME_COMPRESSION) != 1 && inmap_StickDeflected() && input_Debug.timeCompression)
        input_Debug.timeCompression(1);
}
