// The keyboard layer.
#include "input/ekey.h"

#include <cstring>

#include "base/dlist.h"
#include "base/mem.h"
#include "input/input_state.h"
#include "platform/keyboard.h"
#include "platform/winmsg.h"

namespace {

void Unlink(_EKEY_WATCHDOG* node) {
    dlist_Unlink(ekey_Process.watchHead, ekey_Process.watchTail, ekey_Process.ekey_WatchdogCount, node);
    mem_Free(node);
}

void SweepDead(void) {
    _EKEY_WATCHDOG* n = ekey_Process.watchHead;
    while (n) {
        _EKEY_WATCHDOG* next = n->next;
        if (!n->callback) Unlink(n);
        n = next;
    }
    ekey_Process.deadNodes = 0;
}

void TellWatchers(int32_t key, int32_t down) {
    ekey_Process.dispatchDepth++;
    for (_EKEY_WATCHDOG* n = ekey_Process.watchHead; n; n = n->next)
        if (n->callback) n->callback(key, down);
    ekey_Process.dispatchDepth--;
    if (ekey_Process.dispatchDepth == 0 && ekey_Process.deadNodes) SweepDead();
}

void ReadLocks(void) {
    ekey_Screen.ekey_CapsLock = plat_KeyToggled(VK_CAPITAL);
    ekey_Screen.ekey_NumLock = plat_KeyToggled(VK_NUMLOCK);
    ekey_Screen.ekey_ScrollLock = plat_KeyToggled(VK_SCROLL);
}

}  // namespace

void ekey_ClearAll(void) { ekey_Screen = {}; }

void ekey_Reset(void) {
    ekey_ClearAll();
    ReadLocks();
}

void ekey_ClearEdges(void) {
    ekey_Screen.ekey_CharFlag = 0;
    ekey_Screen.ekey_LineLength = 0;
    ekey_Screen.ekey_Line[0] = 0;
    ekey_Screen.ekey_EventWrite = ekey_Screen.ekey_EventRead = 0;
    memset(ekey_Screen.ekey_PressedTable, 0, sizeof ekey_Screen.ekey_PressedTable);
    memset(ekey_Screen.ekey_ReleasedTable, 0, sizeof ekey_Screen.ekey_ReleasedTable);
}

void ekey_KeyDown(int32_t key, uint32_t keyData) {
    key &= 0xFF;
    ekey_Screen.ekey_StateTable[key] = 1;
    ReadLocks();
    if (keyData & KF_REPEAT_BIT) return;
    ekey_Screen.ekey_PressedTable[key] = 1;
    uint32_t word = (uint32_t)key;
    if (ekey_Screen.ekey_StateTable[VK_MENU]) word += EKEY_EVENT_ALT;
    if (ekey_Screen.ekey_StateTable[VK_CONTROL]) word += EKEY_EVENT_CTRL;
    if (ekey_Screen.ekey_StateTable[VK_SHIFT]) word += EKEY_EVENT_SHIFT;
    // A full ring keeps what it holds and drops the new event, so that
    // unread events are never overwritten.
    int32_t next = (ekey_Screen.ekey_EventWrite + 1) % EKEY_EVENT_RING;
    if (next != ekey_Screen.ekey_EventRead) {
        ekey_Screen.ekey_EventRing[ekey_Screen.ekey_EventWrite] = word;
        ekey_Screen.ekey_EventWrite = next;
    }
    TellWatchers(key, 1);
}

void ekey_KeyUp(int32_t key) {
    key &= 0xFF;
    ekey_Screen.ekey_StateTable[key] = 0;
    ekey_Screen.ekey_ReleasedTable[key] = 1;
    ReadLocks();
    TellWatchers(key, 0);
}

void ekey_CharAdd(int32_t character) {
    EkeyScreen& k = ekey_Screen;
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
    EkeyScreen& k = ekey_Screen;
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
    dlist_AddTail(ekey_Process.watchHead, ekey_Process.watchTail, ekey_Process.ekey_WatchdogCount, node);
    return node;
}

void ekey_WatchdogRemove(_EKEY_WATCHDOG* node) {
    if (!node) return;
    // Only nodes of this list are unlinked; a stray pointer changes nothing.
    _EKEY_WATCHDOG* n = ekey_Process.watchHead;
    while (n && n != node) n = n->next;
    if (!n) return;
    if (ekey_Process.dispatchDepth > 0) {
        node->callback = nullptr;
        ekey_Process.deadNodes++;
        return;
    }
    Unlink(node);
}

void ekey_SetNumLock(int32_t on) {
    uint8_t state[256];
    if (plat_KeyboardStateGet(state) != 0) return;
    if (on)
        state[VK_NUMLOCK] |= PLAT_KEY_TOGGLED;
    else
        state[VK_NUMLOCK] &= (uint8_t)~PLAT_KEY_TOGGLED;
    plat_KeyboardStateSet(state);
    ekey_Screen.ekey_NumLock = plat_KeyToggled(VK_NUMLOCK);
}
