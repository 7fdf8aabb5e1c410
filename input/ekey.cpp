// The keyboard layer.
#include "input/ekey.h"

#include <cstring>

#include "base/dlist.h"
#include "base/mem.h"
#include "input/input_state.h"
#include "platform/keyboard.h"
#include "platform/winmsg.h"

namespace {

// Unlinks the node, which also lowers the watcher count, and then frees it. It must not run while
// watchers are being walked, so it is called only from SweepDead, or from ekey_WatchdogRemove when
// the dispatch depth is 0.
void Unlink(_EKEY_WATCHDOG* node) {
    dlist_Unlink(input_Process.ekey.watchHead, input_Process.ekey.watchTail, input_Process.ekey.ekey_WatchdogCount, node);
    mem_Free(node);
}

// Unlinks every node that ekey_WatchdogRemove emptied during a walk. The next pointer is saved
// first because Unlink frees the node.
void SweepDead(void) {
    _EKEY_WATCHDOG* n = input_Process.ekey.watchHead;
    while (n) {
        _EKEY_WATCHDOG* next = n->next;
        if (!n->callback) Unlink(n);
        n = next;
    }
    input_Process.ekey.deadNodes = 0;
}

// The depth counter lets a callback remove watchers, or feed another key, without freeing nodes
// under the walk. Only the outermost call sweeps out the emptied nodes.
void TellWatchers(int32_t key, int32_t down) {
    input_Process.ekey.dispatchDepth++;
    for (_EKEY_WATCHDOG* n = input_Process.ekey.watchHead; n; n = n->next)
        if (n->callback) n->callback(key, down);
    input_Process.ekey.dispatchDepth--;
    if (input_Process.ekey.dispatchDepth == 0 && input_Process.ekey.deadNodes) SweepDead();
}

// Read again after each key change, because a lock key's toggled state changes with the key
// itself.
void ReadLocks(void) {
    input_Screen.ekey.ekey_CapsLock = plat_KeyToggled(VK_CAPITAL);
    input_Screen.ekey.ekey_NumLock = plat_KeyToggled(VK_NUMLOCK);
    input_Screen.ekey.ekey_ScrollLock = plat_KeyToggled(VK_SCROLL);
}

}  // namespace

// Value-initialises the whole record, so the lock states read 0 until ReadLocks runs.
void ekey_ClearAll(void) { input_Screen.ekey = {}; }

void ekey_Reset(void) {
    ekey_ClearAll();
    ReadLocks();
}

// Setting write and read to the same index empties the ring, so unread events are dropped.
void ekey_ClearEdges(void) {
    input_Screen.ekey.ekey_CharFlag = 0;
    input_Screen.ekey.ekey_LineLength = 0;
    input_Screen.ekey.ekey_Line[0] = 0;
    input_Screen.ekey.ekey_EventWrite = input_Screen.ekey.ekey_EventRead = 0;
    memset(input_Screen.ekey.ekey_PressedTable, 0, sizeof input_Screen.ekey.ekey_PressedTable);
    memset(input_Screen.ekey.ekey_ReleasedTable, 0, sizeof input_Screen.ekey.ekey_ReleasedTable);
}

void ekey_KeyDown(int32_t key, uint32_t keyData) {
    // Keeps the index within 0..255 for the 256-entry tables.
    key &= 0xFF;
    input_Screen.ekey.ekey_StateTable[key] = 1;
    ReadLocks();
    // An auto-repeat still marks the key down and rereads the locks, but it adds no pressed edge,
    // no event and no watcher call.
    if (keyData & KF_REPEAT_BIT) return;
    input_Screen.ekey.ekey_PressedTable[key] = 1;
    // The modifiers come from the key-down table, which was already set for this key. Pressing
    // Shift (16) therefore gives 16 + 0x10000000, and 'A' (0x41) with Ctrl held gives 0x20000041.
    uint32_t word = (uint32_t)key;
    if (input_Screen.ekey.ekey_StateTable[VK_MENU]) word += EKEY_EVENT_ALT;
    if (input_Screen.ekey.ekey_StateTable[VK_CONTROL]) word += EKEY_EVENT_CTRL;
    if (input_Screen.ekey.ekey_StateTable[VK_SHIFT]) word += EKEY_EVENT_SHIFT;
    // A full ring keeps what it holds and drops the new event, so that
    // unread events are never overwritten.
    int32_t next = (input_Screen.ekey.ekey_EventWrite + 1) % EKEY_EVENT_RING;
    // The ring is full when one step past write would reach read, so it holds at most 79 events in
    // its 80 slots.
    if (next != input_Screen.ekey.ekey_EventRead) {
        input_Screen.ekey.ekey_EventRing[input_Screen.ekey.ekey_EventWrite] = word;
        input_Screen.ekey.ekey_EventWrite = next;
    }
    TellWatchers(key, 1);
}

void ekey_KeyUp(int32_t key) {
    key &= 0xFF;
    input_Screen.ekey.ekey_StateTable[key] = 0;
    input_Screen.ekey.ekey_ReleasedTable[key] = 1;
    ReadLocks();
    TellWatchers(key, 0);
}

// The character ring always overwrites its oldest slot. The line stops growing at 79 characters,
// but the flag and the last character are still updated.
void ekey_CharAdd(int32_t character) {
    EkeyScreen& k = input_Screen.ekey;
    k.ekey_CharFlag = 1;
    k.ekey_CharLast = character;
    k.ekey_CharRing[k.ekey_CharRingPos] = (char)character;
    k.ekey_CharRingPos = (k.ekey_CharRingPos + 1) % EKEY_CHAR_RING;
    if (k.ekey_LineLength < EKEY_LINE_MAX) {
        k.ekey_Line[k.ekey_LineLength++] = (char)character;
        k.ekey_Line[k.ekey_LineLength] = 0;
    }
}

uint32_t ekey_EventPop(void) {
    EkeyScreen& k = input_Screen.ekey;
    // Indices outside 0..79 mean the ring is corrupt, so it is reset to empty.
    if (k.ekey_EventRead < 0 || k.ekey_EventRead >= EKEY_EVENT_RING || k.ekey_EventWrite < 0 ||
        k.ekey_EventWrite >= EKEY_EVENT_RING) {
        k.ekey_EventRead = k.ekey_EventWrite = 0;
        return 0;
    }
    if (k.ekey_EventRead == k.ekey_EventWrite) return 0;
    uint32_t word = k.ekey_EventRing[k.ekey_EventRead];
    k.ekey_EventRead = (k.ekey_EventRead + 1) % EKEY_EVENT_RING;
    return word;
}

_EKEY_WATCHDOG* ekey_WatchdogAdd(EkeyWatchRoutine callback) {
    if (!callback) return nullptr;
    _EKEY_WATCHDOG* node = (_EKEY_WATCHDOG*)mem_AllocEx(sizeof(_EKEY_WATCHDOG), 4, "_EKEY_WATCHDOG");
    if (!node) return nullptr;
    node->callback = callback;
    dlist_AddTail(input_Process.ekey.watchHead, input_Process.ekey.watchTail, input_Process.ekey.ekey_WatchdogCount, node);
    return node;
}

// Walks the list so that only a node linked here is touched. During a dispatch the node only loses
// its callback and is counted, and TellWatchers sweeps it out when the walk ends.
void ekey_WatchdogRemove(_EKEY_WATCHDOG* node) {
    if (!node) return;
    // Only nodes of this list are unlinked; a stray pointer changes nothing.
    _EKEY_WATCHDOG* n = input_Process.ekey.watchHead;
    while (n && n != node) n = n->next;
    if (!n) return;
    if (input_Process.ekey.dispatchDepth > 0) {
        node->callback = nullptr;
        input_Process.ekey.deadNodes++;
        return;
    }
    Unlink(node);
}

// Changes only the toggled bit of the Num Lock entry in the full 256-byte keyboard state and
// writes the state back. If the state cannot be read, nothing changes. The screen's Num Lock value
// is then read back from the system.
void ekey_SetNumLock(int32_t on) {
    uint8_t state[256];
    if (plat_KeyboardStateGet(state) != 0) return;
    if (on)
        state[VK_NUMLOCK] |= PLAT_KEY_TOGGLED;
    else
        state[VK_NUMLOCK] &= (uint8_t)~PLAT_KEY_TOGGLED;
    plat_KeyboardStateSet(state);
    input_Screen.ekey.ekey_NumLock = plat_KeyToggled(VK_NUMLOCK);
}
