// The per-frame input poll: one consistent snapshot of the input state for
// every reader of the client frame.
#include <cstdint>
#include <cstring>

#include "base/cvar.h"
#include "base/settings.h"
#include "input/ekey.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "input/keyqueue.h"
#include "input/mouse.h"
#include "input/upcalls.h"
#include "input/vcursor.h"

namespace {

// At most one queue's worth of key words per frame, so that a key routine
// that queues keys itself cannot keep the poll going.
constexpr int32_t kKeyWordsPerFrame = APP_KEY_QUEUE_SIZE;

void KeyEventStore(uint32_t word) {
    // A queue word holds the key in byte 0, the character in byte 1 and the modifier word in the
    // high 16 bits.
    uint16_t mods = (uint16_t)(word >> 16);
    InputKeyEvent& e = input_Process.poll.inmap_KeyEvent;
    e.key = (uint8_t)(word & 0xFF);
    e.character = (uint8_t)((word >> 8) & 0xFF);
    // The modifier word is added to both: key 0x41 with Shift (256) gives keyValue 0x141, that is
    // 321.
    e.keyValue = (uint16_t)(e.key + mods);
    e.charValue = (uint16_t)(e.character + mods);
}

}  // namespace

void inmap_PollClear(void) {
    // Only the first INPUT_STATE_COPIED bytes are cleared, word16 is kept; the cursor item is then
    // set to none and the flags to the centred state.
    memset(&input_Process.actions.inmap_InputCurrent, 0, INPUT_STATE_COPIED);
    input_Process.actions.inmap_InputCurrent.cursorItem = -1;
    input_Process.actions.inmap_InputCurrent.flags = INPUT_CLEARED;
}

void inmap_PollBegin(void) {
    // Saved before the clear, so the previous record holds last frame's values when a press is
    // told from a hold.
    memcpy(&input_Process.actions.inmap_InputPrevious, &input_Process.actions.inmap_InputCurrent, INPUT_STATE_COPIED);
    // The screen request and the action queue are emptied before inmap_Resolve, which fills them
    // for this frame.
    input_Process.actions.inmap_ScreenStateRequest = 0;
    input_Process.actions.inmap_ActionCount = 0;
    input_Process.poll.keyWords = 0;
    inmap_PollClear();
    inmap_Resolve();
}

void inmap_EndMissionKeyPoll(void) {
    int32_t key = settings_Process.app_Settings.EKEY_INDEX_END_MISSION;
    // An index outside the table (for one, a negative unbound key) is ignored, and a command
    // already set this frame wins.
    if (key >= 0 && key < EKEY_TABLE_SIZE && input_Screen.ekey.ekey_PressedTable[key] && input_Process.actions.inmap_InputCurrent.command == 0)
        input_Process.actions.inmap_InputCurrent.command = INPUT_CMD_END_MISSION;
}

void inmap_KeyEventNone(void) {
    // The character and charValue keep the values of the last key word.
    input_Process.poll.inmap_KeyEvent.key = 0;
    input_Process.poll.inmap_KeyEvent.keyValue = 0;
}

bool inmap_KeyWordNext(void) {
    // False at the per-frame cap or on an empty queue; the key event then keeps what was stored
    // last.
    if (input_Process.poll.keyWords >= kKeyWordsPerFrame) return false;
    uint32_t word = app_KeyQueuePop();
    if (!word) return false;
    input_Process.poll.keyWords++;
    KeyEventStore(word);
    return true;
}

void inmap_PollCursor(void) {
    // The virtual cursor's item and the mouse's left button while the
    // cursor is on.
    if (!input_ClientLevel.vcursor.vcursor_Enabled) return;
    _INPUT_STATE& cur = input_Process.actions.inmap_InputCurrent;
    cur.cursorItem = input_ClientLevel.vcursor.vcursor_Item;
    uint32_t bits = 0;
    if (input_Process.mouse.app_MouseTrack.held.left) bits |= 1;
    if (input_Process.mouse.app_MouseTrack.pressed.left) bits |= 2;
    if (input_Process.mouse.app_MouseTrack.released.left) bits |= 4;
    cur.mouseButtons = bits;
}

bool inmap_StickDeflected(void) {
    const _INPUT_STATE& s = input_Process.actions.inmap_InputCurrent;
    // Strictly inside ±0.2 for stick X and rudder and ±0.3 for stick Y: stickY 0.25 with the rest
    // at 0 counts as centred, so this returns false.
    bool centred = s.stickX > -0.2f && s.stickX < 0.2f && s.stickY > -0.3f && s.stickY < 0.3f && s.rudder > -0.2f &&
                   s.rudder < 0.2f;
    return !centred;
}

void inmap_TimeCompressionCancel(void) {
    // Sets the factor back to 1 only when it is not 1 already, the stick or rudder is off centre
    // and the debug setter was handed down.
    if (cvar_Get(CVAR_TIME_COMPRESSION) != 1 && inmap_StickDeflected() && input_Process.upcalls.input_Debug.timeCompression)
        input_Process.upcalls.input_Debug.timeCompression(1);
}
