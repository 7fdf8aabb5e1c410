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
int32_t g_keyWords = 0;

void KeyEventStore(uint32_t word) {
    uint16_t mods = (uint16_t)(word >> 16);
    inmap_KeyEvent.key = (uint8_t)(word & 0xFF);
    inmap_KeyEvent.character = (uint8_t)((word >> 8) & 0xFF);
    inmap_KeyEvent.keyValue = (uint16_t)(inmap_KeyEvent.key + mods);
    inmap_KeyEvent.charValue = (uint16_t)(inmap_KeyEvent.character + mods);
}

}  // namespace

void inmap_PollClear(void) {
    memset(&inmap_InputCurrent, 0, INPUT_STATE_COPIED);
    inmap_InputCurrent.cursorItem = -1;
    inmap_InputCurrent.flags = INPUT_CLEARED;
}

void inmap_PollBegin(void) {
    memcpy(&inmap_InputPrevious, &inmap_InputCurrent, INPUT_STATE_COPIED);
    inmap_ScreenStateRequest = 0;
    inmap_ActionCount = 0;
    g_keyWords = 0;
    inmap_PollClear();
    inmap_Resolve();
}

void inmap_EndMissionKeyPoll(void) {
    int32_t key = app_Settings.EKEY_INDEX_END_MISSION;
    if (key >= 0 && key < EKEY_TABLE_SIZE && ekey_PressedTable[key] && inmap_InputCurrent.command == 0)
        inmap_InputCurrent.command = INPUT_CMD_END_MISSION;
}

void inmap_KeyEventNone(void) {
    inmap_KeyEvent.key = 0;
    inmap_KeyEvent.keyValue = 0;
}

bool inmap_KeyWordNext(void) {
    if (g_keyWords >= kKeyWordsPerFrame) return false;
    uint32_t word = app_KeyQueuePop();
    if (!word) return false;
    g_keyWords++;
    KeyEventStore(word);
    return true;
}

void inmap_PollCursor(void) {
    // The virtual cursor's item and the mouse's left button while the
    // cursor is on.
    if (!vcursor_Enabled) return;
    _INPUT_STATE& cur = inmap_InputCurrent;
    cur.cursorItem = vcursor_Item;
    uint32_t bits = 0;
    if (app_MouseTrack.held.left) bits |= 1;
    if (app_MouseTrack.pressed.left) bits |= 2;
    if (app_MouseTrack.released.left) bits |= 4;
    cur.mouseButtons = bits;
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
