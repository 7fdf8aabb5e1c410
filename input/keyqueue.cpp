// Key-down table and key queue, filled by the main window procedure.
#include "input/keyqueue.h"

#include <cstring>

#include "input/ekey.h"
#include "input/input_state.h"
#include "platform/winmsg.h"

namespace {

// The low seven bits pick the slot and extended keys take the upper half: vk 0x25 extended gives
// 0x25 + 128 = 165. Codes above 0x7F share slots with lower ones (0xA0 lands on 0x20).
int TableIndex(uint32_t vk, bool extended) { return (int)(vk & 0x7F) + (extended ? 128 : 0); }

void MarkDown(uint32_t vk, bool extended, uint8_t value) {
    input_Process.keyqueue.app_KeyState.downTable[TableIndex(vk, extended)] = value;
    // Right Control also counts as Control for the modifier word.
    if (extended && vk == VK_CONTROL) input_Process.keyqueue.app_KeyState.downTable[VK_CONTROL] = value;
}

}  // namespace

uint32_t app_KeyQueuePop(void) {
    AppKeyMessageState& k = input_Process.keyqueue.app_KeyState;
    // Equal indexes mean empty; the index wraps modulo APP_KEY_QUEUE_SIZE.
    if (k.readIndex == k.writeIndex) return 0;
    uint32_t entry = k.queue[k.readIndex];
    k.readIndex = (k.readIndex + 1) % APP_KEY_QUEUE_SIZE;
    return entry;
}

void app_KeyQueueClear(void) {
    // Empties the queue only; the key-down tables and held keys stay as they are.
    input_Process.keyqueue.app_KeyState.readIndex = 0;
    input_Process.keyqueue.app_KeyState.writeIndex = 0;
}

// Clears everything, including queueOff and lastEntry, so queueing is on afterwards.
void app_KeyStateClear(void) { memset(&input_Process.keyqueue.app_KeyState, 0, sizeof input_Process.keyqueue.app_KeyState); }

void app_KeyDownClear(void) {
    memset(input_Process.keyqueue.app_KeyState.downTable, 0, sizeof input_Process.keyqueue.app_KeyState.downTable);
    memset(input_Process.keyqueue.app_KeyState.heldKeys, 0, sizeof input_Process.keyqueue.app_KeyState.heldKeys);
}

void app_KeyMessageDown(uintptr_t wParam, intptr_t lParam) {
    AppKeyMessageState& k = input_Process.keyqueue.app_KeyState;
    uint32_t vk = (uint32_t)(wParam & 0xFF);
    bool extended = ((uint32_t)lParam & KF_EXTENDED_BIT) != 0;
    // The keyboard layer and both down tables are updated before the queueOff test, so keys are
    // tracked even while presses are not queued.
    ekey_KeyDown((int32_t)vk, (uint32_t)lParam);
    k.heldKeys[vk] = 1;
    MarkDown(vk, extended, 1);
    if (k.queueOff) return;
    // One slot always stays unused: with 128 slots at most 127 presses can wait.
    int next = (k.writeIndex + 1) % APP_KEY_QUEUE_SIZE;
    if (next == k.readIndex) {
        // Full: keep the keys already waiting and drop this one, so the
        // queue never wraps onto itself and reads as empty.
        k.lastEntry = nullptr;
        return;
    }
    uint32_t mods = 0;
    // Taken from the down table at the moment of the press, Control and Shift only. Shift held on
    // an extended key gives 256 + 128 = 384 in the high 16 bits.
    if (k.downTable[VK_CONTROL]) mods += APP_KEY_MOD_CONTROL;
    if (k.downTable[VK_SHIFT]) mods += APP_KEY_MOD_SHIFT;
    if (extended) mods += APP_KEY_MOD_EXTENDED;
    uint32_t* entry = &k.queue[k.writeIndex];
    *entry = vk | (mods << 16);
    // Kept so the character message that follows this press can fill byte 1 of the same entry.
    k.lastEntry = entry;
    k.writeIndex = next;
}

void app_KeyMessageUp(uintptr_t wParam, intptr_t lParam) {
    uint32_t vk = (uint32_t)(wParam & 0xFF);
    ekey_KeyUp((int32_t)vk);
    input_Process.keyqueue.app_KeyState.heldKeys[vk] = 0;
    MarkDown(vk, ((uint32_t)lParam & KF_EXTENDED_BIT) != 0, 0);
}

void app_KeyMessageChar(uintptr_t wParam) {
    uint32_t ch = (uint32_t)(wParam & 0xFF);
    ekey_CharAdd((int32_t)ch);
    // Only byte 1 is replaced, the key and modifier word stay. With no entry to fill, the
    // character reaches only the keyboard layer.
    if (uint32_t* entry = input_Process.keyqueue.app_KeyState.lastEntry) *entry = (*entry & 0xFFFF00FFu) | (ch << 8);
}

void app_KeyReleaseAll(void) {
    // Walks heldKeys rather than downTable because heldKeys is indexed by the whole low byte, so
    // each key the keyboard layer saw go down gets exactly one key-up.
    for (int vk = 0; vk < 256; vk++)
        if (input_Process.keyqueue.app_KeyState.heldKeys[vk]) {
            input_Process.keyqueue.app_KeyState.heldKeys[vk] = 0;
            ekey_KeyUp(vk);
        }
    app_KeyDownClear();
}
