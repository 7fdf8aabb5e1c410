// The input map: its records, activation, the two watchers and the
// per-frame resolution step.
#include "input/inmap.h"

#include <cctype>
#include <cstring>

#include "base/dlist.h"
#include "base/mem.h"
#include "input/ejoy.h"
#include "input/ekey.h"
#include "input/input_state.h"
#include "platform/winmsg.h"

namespace {

// Longest action name kept; longer names are cut.
constexpr size_t kNameMax = 1023;

// Compares two strings without regard to case and returns the difference of the first pair of
// lowercased characters that differ, or 0 when both end together. For example, "Fire" against
// "FIRE" gives 0, and "a" against "ab" gives 0 minus 'b', which is negative.
int CompareNoCase(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = tolower((unsigned char)*a), cb = tolower((unsigned char)*b);
        if (ca != cb || !ca) return ca - cb;
    }
}

// ---- event lists ---------------------------------------------------------

void ListPush(_INMAP_EVENT_LIST* list, _INMAP_EVENT* e) {
    // Records the owning list before linking, so ListUnlink can later find it; an event belongs to
    // at most one list at a time.
    e->list = list;
    dlist_AddTail(list, e);
}

// Does nothing for an event in no list, and clears the list pointer afterwards, so unlinking twice
// has no effect.
void ListUnlink(_INMAP_EVENT* e) {
    _INMAP_EVENT_LIST* list = e->list;
    if (!list) return;
    dlist_Unlink(list, e);
    e->list = nullptr;
}

// Takes the head of the free list. Returns null once every event of the pool is pending, or before
// any map was activated, when the free list is empty.
_INMAP_EVENT* TakeFree(void) {
    _INMAP_EVENT* e = input_Process.inmap.inmap_FreeEvents.head;
    if (!e) return nullptr;
    ListUnlink(e);
    return e;
}

// Back to the free list; a partner loses its link.
void Release(_INMAP_EVENT* e) {
    // Clearing both ends of the link matters to inmap_Resolve. When a held event is released
    // before the frame resolves, its pressed partner becomes partnerless and is dispatched once
    // instead of being skipped.
    if (e->partner) e->partner->partner = nullptr;
    e->partner = nullptr;
    e->input = nullptr;
    ListUnlink(e);
    ListPush(&input_Process.inmap.inmap_FreeEvents, e);
}

// Each Release moves the head to the free list, so the head changes on every pass and the loop
// ends when the list is empty.
void ReleaseAll(_INMAP_EVENT_LIST* list) {
    while (list->head) Release(list->head);
}

// Releases the events of a list for which test(input) holds.
template <typename Test>
void ReleaseWhere(_INMAP_EVENT_LIST* list, Test test) {
    // The next pointer is read before Release, because Release relinks the event into the free
    // list and changes its next. Events without an input are never released here.
    _INMAP_EVENT* e = list->head;
    while (e) {
        _INMAP_EVENT* next = e->next;
        if (e->input && test(e->input)) Release(e);
        e = next;
    }
}

// ---- lookup tables --------------------------------------------------------

// Sort key of the map-wide list: kind, code and layout ascending, then more
// modifiers and HOLD first, so that the most demanding binding of a key is
// tried first.
bool InputBefore(const _INMAP_INPUT* a, const _INMAP_INPUT* b) {
    // Modifier masks are compared as numbers. Choose stops at the first input of a run whose
    // modifiers are all held, so this order keeps a plain binding from shadowing a modified one.
    // For example, with F bound both plain and with Shift, the Shift+F input comes first: with
    // Shift held it wins, and without Shift the search falls through to plain F.
    if (a->kind != b->kind) return a->kind < b->kind;
    if (a->code != b->code) return a->code < b->code;
    if (a->layout != b->layout) return a->layout < b->layout;
    if (a->modifiers != b->modifiers) return a->modifiers > b->modifiers;
    return a->hold > b->hold;
}

// Stable sort of the map-wide input list.
void SortInputs(_INMAP* map) { dlist_Sort(map->inputHead, map->inputTail, InputBefore); }

// Codes whose key-table entry is blanked in the no-typing table (mode 2): the named virtual keys,
// digits, capital letters and the listed code ranges.
bool TypingKey(int32_t code) {
    return code == (int32_t)VK_BACK || code == (int32_t)VK_RETURN || code == (int32_t)VK_ESCAPE ||
           code == (int32_t)VK_SPACE ||
           (code >= 0xBA && code <= 0xC0) || (code >= 0xDB && code <= 0xDE) || (code >= '0' && code <= '9') ||
           (code >= 'A' && code <= 'Z') || (code >= 0x60 && code <= 0x6B) || (code >= 0x6D && code <= 0x6F);
}

// VK_LEFT through VK_DOWN is the contiguous range of the four arrow keys. These four and 'C' are
// blanked in mode 3.
bool ArrowOrC(int32_t code) { return (code >= (int32_t)VK_LEFT && code <= (int32_t)VK_DOWN) || code == 'C'; }

// Clears the four tables but not the keyTable pointer, so a selected table then maps every code to
// null.
void TablesClear(void) {
    memset(input_Process.inmap.keyFull, 0, sizeof input_Process.inmap.keyFull);
    memset(input_Process.inmap.keyNoTyping, 0, sizeof input_Process.inmap.keyNoTyping);
    memset(input_Process.inmap.keyNoArrows, 0, sizeof input_Process.inmap.keyNoArrows);
    memset(input_Process.inmap.joyTable, 0, sizeof input_Process.inmap.joyTable);
}

// Sorts the inputs, then stores the first input of each code in sort order. Because the list is
// ordered by kind and then code, all inputs of one kind and code follow that entry contiguously,
// which Choose relies on. Codes outside the table sizes and inputs of kind NONE get no entry and
// can never fire.
void TablesBuild(_INMAP* map) {
    TablesClear();
    SortInputs(map);
    for (_INMAP_INPUT* in = map->inputHead; in; in = in->next) {
        if (in->kind == INMAP_KIND_KEYBOARD && in->code >= 0 && in->code < INMAP_KEY_TABLE_SIZE) {
            // Only the first input in sort order is stored; the others of the same code are
            // reached through next.
            if (!input_Process.inmap.keyFull[in->code]) input_Process.inmap.keyFull[in->code] = in;
        } else if (in->kind == INMAP_KIND_JOYSTICK && in->code >= 0 && in->code < INMAP_JOY_TABLE_SIZE) {
            if (!input_Process.inmap.joyTable[in->code]) input_Process.inmap.joyTable[in->code] = in;
        }
    }
    for (int32_t code = 0; code < INMAP_KEY_TABLE_SIZE; code++) {
        // The filtered tables share the full table's input pointers, so a blanked code does
        // nothing while that mode is selected.
        input_Process.inmap.keyNoTyping[code] = TypingKey(code) ? nullptr : input_Process.inmap.keyFull[code];
        input_Process.inmap.keyNoArrows[code] = ArrowOrC(code) ? nullptr : input_Process.inmap.keyFull[code];
    }
}

// After inputs of the active map were added or removed.
void ActiveMapChanged(_INMAP* map) {
    // Only the active map has tables; any other map gets its tables when inmap_MapActivate builds
    // them.
    if (map && map == input_Process.inmap.inmap_ActiveMap) TablesBuild(map);
}

// ---- watchers ---------------------------------------------------------------

bool CtrlHeld(void) { return input_Process.actions.inmap_ActionCtrl || input_Screen.ekey.ekey_StateTable[VK_CONTROL]; }
// As with Ctrl, a modifier counts as held if either the action flag (cleared at the start of every
// resolve and by inmap_StateReset) or the keyboard state entry is set.
bool ShiftHeld(void) { return input_Process.actions.inmap_ActionShift || input_Screen.ekey.ekey_StateTable[VK_SHIFT]; }
bool AltHeld(void) { return input_Process.actions.inmap_ActionAlt || input_Screen.ekey.ekey_StateTable[VK_MENU]; }

// Only the listed bits are required, so extra held modifiers do not disqualify an input. A mask of
// 0 always matches.
bool ModifiersHeld(int32_t mods) {
    if ((mods & INMAP_MOD_CTRL) && !CtrlHeld()) return false;
    if ((mods & INMAP_MOD_SHIFT) && !ShiftHeld()) return false;
    if ((mods & INMAP_MOD_ALT) && !AltHeld()) return false;
    return true;
}

// Queues one press of an input: a pressed event and, for HOLD, a held
// partner. Without a free event the press is dropped; with only one left a
// HOLD press still fires once.
void Press(_INMAP_INPUT* in) {
    // A new event starts at 0 frames and a value of 0.1. inmap_Resolve raises the value by 0.05
    // per frame up to 1.0, so it reaches 1.0 after 18 frames.
    _INMAP_EVENT* pressed = TakeFree();
    if (!pressed) return;
    pressed->input = in;
    pressed->frames = 0;
    pressed->value = 0.1f;
    pressed->partner = nullptr;
    ListPush(&input_Process.inmap.inmap_PressedEvents, pressed);
    // The partner link makes inmap_Resolve skip the pressed event while the held one is dispatched
    // each frame.
    if (in->hold) {
        _INMAP_EVENT* held = TakeFree();
        // With no event left for the held half, the pressed event keeps no partner and is
        // dispatched a single time.
        if (!held) return;
        held->input = in;
        held->frames = 0;
        held->value = 0.1f;
        held->partner = pressed;
        pressed->partner = held;
        ListPush(&input_Process.inmap.inmap_HeldEvents, held);
    }
}

// The first input of a code, from its table entry on, that fits the layout
// and whose modifiers are all held.
_INMAP_INPUT* Choose(_INMAP_INPUT* first, int32_t kind, int32_t code, int32_t layout) {
    // Follows the contiguous run from the table entry and stops at the first input of another kind
    // or code. The layout must match exactly. A null entry gives null.
    for (_INMAP_INPUT* in = first; in && in->kind == kind && in->code == code; in = in->next)
        if (in->layout == layout && ModifiersHeld(in->modifiers)) return in;
    return nullptr;
}

float Clamp01(float v) {
    // Written as !(v >= 0) so that a NaN also becomes 0.
    if (!(v >= 0.0f)) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

// The value a handler gets: a joystick axis reads the device, everything
// else the event's ramp.
float EventValue(const _INMAP_EVENT* e) {
    const _INMAP_INPUT* in = e->input;
    // Joystick codes 0 to 10 read an axis; other joystick codes and all keys use the ramp value.
    // Each axis is split into two codes, one negated, so that each direction gives a positive
    // value and the opposite direction clamps to 0. For example, X at -0.6 with scale 1 gives 0.6
    // for code 0 and 0 for code 1.
    if (!in || in->kind != INMAP_KIND_JOYSTICK || in->code < 0 || in->code > 10) return Clamp01(e->value);
    // The map's scale applies only to X and Y (codes 0 to 3); without an active map it is taken as
    // 1.
    float scale = input_Process.inmap.inmap_ActiveMap ? input_Process.inmap.inmap_ActiveMap->scale : 1.0f;
    float v;
    switch (in->code) {
    case 0: v = -input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_X] * scale; break;
    case 1: v = input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_X] * scale; break;
    case 2: v = -input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_Y] * scale; break;
    case 3: v = input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_Y] * scale; break;
    case 4:
        // The options' reversed throttle (2): full power at the lever's back.
        v = input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_THROTTLE];
        // For example, a throttle axis reading of 0.2 becomes 0.8.
        if (input_Process.inmap.inmap_UseThrottle == 2) v = 1.0f - v;
        break;
    case 5: v = -input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_RUDDER]; break;
    case 6: v = input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_RUDDER]; break;
    case 7: v = -input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_U]; break;
    case 8: v = input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_U]; break;
    case 9: v = -input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_V]; break;
    // Covers code 10, the positive side of V.
    default: v = input_Screen.ejoy.ejoy_AxisValue[EJOY_AXIS_V]; break;
    }
    return Clamp01(v);
}

void Dispatch(const _INMAP_EVENT* e) {
    const _INMAP_INPUT* in = e->input;
    // Inputs whose action has no handler are dropped silently. The handler receives the frames
    // held and the value from EventValue.
    if (!in || !in->action || !in->action->handler) return;
    in->action->handler(e->frames, EventValue(e));
}

// ---- records ----------------------------------------------------------------

// Gives an action its name; a copy of the same length is reused.
int32_t NameSet(_INMAP_ACTION* action, const char* name) {
    // strnlen caps the length, so a longer name is stored cut to kNameMax characters. A new name
    // of the same length is copied over the old buffer, whose terminator stays; for example,
    // "Fire" renamed to "FIRE". Otherwise the old buffer is freed only after the new copy exists,
    // so a failed allocation keeps the old name.
    size_t len = strnlen(name, kNameMax);
    if (action->name && strlen(action->name) == len) {
        memcpy(action->name, name, len);
        return 0;
    }
    char* copy = (char*)mem_AllocEx((uint32_t)len + 1, 4, "_INMAP_ACTION name");
    if (!copy) return -1;
    memcpy(copy, name, len);
    copy[len] = 0;
    if (action->name) mem_Free(action->name);
    action->name = copy;
    return 0;
}

// An input sits in two lists, the map-wide one and its action's one (linked through actionPrev and
// actionNext), and is unlinked from both. It is not freed here.
void UnlinkInput(_INMAP_INPUT* in) {
    _INMAP* map = in->map;
    _INMAP_ACTION* action = in->action;
    if (map) dlist_Unlink(map->inputHead, map->inputTail, map->inputCount, in);
    if (action)
        dlist_Unlink<_INMAP_INPUT, &_INMAP_INPUT::actionPrev, &_INMAP_INPUT::actionNext>(
            action->inputHead, action->inputTail, action->inputCount, in);
}

int32_t AddBinding(_INMAP* map, const InmapBinding* rec) {
    // The action lookup ignores case, so records naming "Fire" and "FIRE" share one action. A
    // missing action is created with id -1, not continuous and without a handler. If creating the
    // input then fails, an action just created stays in the map.
    _INMAP_ACTION* action = inmap_ActionFind(map, rec->action);
    if (!action) action = inmap_ActionCreate(map, rec->action, -1, 0, nullptr);
    if (!action) return -1;
    return inmap_InputCreate(action, rec->kind, rec->layout, rec->code, rec->modifiers, rec->hold) ? 0 : -1;
}

}  // namespace

// ---- maps, actions, inputs ---------------------------------------------------

_INMAP* inmap_MapCreate(const InmapBinding* bindings) {
    // The map is zero-filled, then given the default threshold and a scale of 1. If adding the
    // bindings fails, the partly built map is freed and null is returned.
    _INMAP* map = (_INMAP*)mem_AllocEx(sizeof(_INMAP), 4, "_INMAP");
    if (!map) return nullptr;
    memset(map, 0, sizeof *map);
    map->threshold = INMAP_THRESHOLD_DEFAULT;
    map->scale = 1.0f;
    if (bindings && inmap_BindingsAdd(map, bindings) != 0) {
        inmap_MapFree(map);
        return nullptr;
    }
    return map;
}

void inmap_MapFree(_INMAP* map) {
    if (!map) return;
    // Deactivating first frees the event pool and clears the tables, so the input deletions below
    // neither search events nor rebuild tables. Inputs go before actions, although deleting an
    // action would also delete its inputs.
    if (map == input_Process.inmap.inmap_ActiveMap) inmap_MapActivate(nullptr);
    while (map->inputHead) inmap_InputDelete(map->inputHead);
    while (map->actionHead) inmap_ActionDelete(map->actionHead);
    mem_Free(map);
}

void inmap_ThresholdSet(_INMAP* map, int32_t n) {
    if (!map) return;
    // For example, -5 becomes 0 and 70000 becomes 65535.
    map->threshold = n < 0 ? 0 : (n > 65535 ? 65535 : n);
}

void inmap_ScaleSet(_INMAP* map, float x) {
    if (!map) return;
    map->scale = Clamp01(x);
}

void inmap_VersionSet(_INMAP* map, int32_t n) {
    if (map) map->version = n;
}

_INMAP_ACTION* inmap_ActionFind(_INMAP* map, const char* name) {
    if (!map || !name) return nullptr;
    // The search is linear and case-insensitive, and the first match wins. An action without a
    // name never matches.
    for (_INMAP_ACTION* a = map->actionHead; a; a = a->next)
        if (a->name && CompareNoCase(a->name, name) == 0) return a;
    return nullptr;
}

_INMAP_ACTION* inmap_ActionCreate(_INMAP* map, const char* name, int32_t id, int32_t continuous, InmapHandler handler) {
    // Does not look for an existing action of the same name; AddBinding makes that check. The new
    // action is appended at the tail.
    if (!map || !name) return nullptr;
    _INMAP_ACTION* a = (_INMAP_ACTION*)mem_AllocEx(sizeof(_INMAP_ACTION), 4, "_INMAP_ACTION");
    if (!a) return nullptr;
    memset(a, 0, sizeof *a);
    if (NameSet(a, name) != 0) {
        mem_Free(a);
        return nullptr;
    }
    a->map = map;
    a->id = id;
    a->continuous = continuous;
    a->handler = handler;
    dlist_AddTail(map->actionHead, map->actionTail, map->actionCount, a);
    return a;
}

void inmap_ActionDelete(_INMAP_ACTION* action) {
    if (!action) return;
    while (action->inputHead) inmap_InputDelete(action->inputHead);
    _INMAP* map = action->map;
    if (map) dlist_Unlink(map->actionHead, map->actionTail, map->actionCount, action);
    if (action->name) mem_Free(action->name);
    mem_Free(action);
}

_INMAP_INPUT* inmap_InputCreate(_INMAP_ACTION* action, int32_t kind, int32_t layout, int32_t code, int32_t modifiers,
                                int32_t hold) {
    // The action must belong to a map. A kind outside keyboard to joystick becomes NONE, which
    // TablesBuild never indexes. hold is reduced to 0 or 1 so that InputBefore's comparison puts
    // HOLD first. On the active map, every call re-sorts the inputs and rebuilds the tables.
    if (!action || !action->map) return nullptr;
    _INMAP_INPUT* in = (_INMAP_INPUT*)mem_AllocEx(sizeof(_INMAP_INPUT), 4, "_INMAP_INPUT");
    if (!in) return nullptr;
    memset(in, 0, sizeof *in);
    _INMAP* map = action->map;
    in->map = map;
    in->action = action;
    in->kind = (kind >= INMAP_KIND_KEYBOARD && kind <= INMAP_KIND_JOYSTICK) ? kind : INMAP_KIND_NONE;
    in->layout = layout;
    in->code = code;
    // Only the three modifier bits mean anything; others would make the
    // input unreachable.
    in->modifiers = modifiers & (INMAP_MOD_CTRL | INMAP_MOD_SHIFT | INMAP_MOD_ALT);
    in->hold = hold ? 1 : 0;
    dlist_AddTail(map->inputHead, map->inputTail, map->inputCount, in);
    dlist_AddTail<_INMAP_INPUT, &_INMAP_INPUT::actionPrev, &_INMAP_INPUT::actionNext>(
        action->inputHead, action->inputTail, action->inputCount, in);
    ActiveMapChanged(map);
    return in;
}

void inmap_InputDelete(_INMAP_INPUT* input) {
    if (!input) return;
    _INMAP* map = input->map;
    // Events of the active map must not keep a freed input.
    if (map && map == input_Process.inmap.inmap_ActiveMap) {
        auto same = [input](const _INMAP_INPUT* in) { return in == input; };
        ReleaseWhere(&input_Process.inmap.inmap_PressedEvents, same);
        ReleaseWhere(&input_Process.inmap.inmap_HeldEvents, same);
    }
    UnlinkInput(input);
    mem_Free(input);
    // The rebuild runs after the free, so no table entry still points at the freed input.
    ActiveMapChanged(map);
}

int32_t inmap_BindingsAdd(_INMAP* map, const InmapBinding* table) {
    // The table ends at the first record whose action is null. Adding stops at the first failure,
    // and the bindings already added stay.
    if (!map || !table) return -1;
    for (const InmapBinding* rec = table; rec->action; rec++)
        if (AddBinding(map, rec) != 0) return -1;
    return 0;
}

int32_t inmap_ActionBindFromTable(_INMAP* map, const char* name, const InmapBinding* table) {
    // Only records whose action name matches, ignoring case, are added. The result is 0 even when
    // no record matches.
    if (!map || !name || !table) return -1;
    for (const InmapBinding* rec = table; rec->action; rec++)
        if (CompareNoCase(rec->action, name) == 0 && AddBinding(map, rec) != 0) return -1;
    return 0;
}

int32_t inmap_ActionInputsRemove(_INMAP* map, const char* name, int32_t kind, int32_t code) {
    // Deletes every input of the action with this kind and code, whatever its layout, modifiers or
    // hold. The result is -1 only when no action of that name exists. next is read first because
    // the input is freed.
    _INMAP_ACTION* action = inmap_ActionFind(map, name);
    if (!action) return -1;
    _INMAP_INPUT* in = action->inputHead;
    while (in) {
        _INMAP_INPUT* next = in->actionNext;
        if (in->kind == kind && in->code == code) inmap_InputDelete(in);
        in = next;
    }
    return 0;
}

void inmap_ActionsPrune(_INMAP* map) {
    if (!map) return;
    _INMAP_ACTION* a = map->actionHead;
    while (a) {
        _INMAP_ACTION* next = a->next;
        // Actions without a handler are removed together with their inputs, including those
        // AddBinding created, unless a handler was set on them later.
        if (!a->handler) inmap_ActionDelete(a);
        a = next;
    }
}

void inmap_ActionsSort(_INMAP* map) {
    if (!map) return;
    auto before = [](const _INMAP_ACTION* a, const _INMAP_ACTION* b) {
        // Nameless actions sort before named ones; two nameless actions compare equal.
        if (!a->name || !b->name) return !a->name && b->name;
        return CompareNoCase(a->name, b->name) < 0;
    };
    dlist_Sort(map->actionHead, map->actionTail, before);
}

int32_t inmap_NameWidth(_INMAP* map) {
    if (!map) return 0;
    // Returns the length in characters of the longest action name, or 0 for a map without named
    // actions.
    size_t width = 0;
    for (_INMAP_ACTION* a = map->actionHead; a; a = a->next)
        if (a->name && strlen(a->name) > width) width = strlen(a->name);
    return (int32_t)width;
}

// ---- activation ----------------------------------------------------------------

int32_t inmap_MapActivate(_INMAP* map) {
    // Tears down whenever a map is active or a pool exists: removes the watchers, clears the
    // tables, unselects the key table and frees the pool. Passing null only deactivates. On
    // allocation failure -1 is returned and no map is active.
    if (input_Process.inmap.inmap_ActiveMap || input_Process.inmap.events) {
        ekey_WatchdogRemove(input_Process.inmap.keyWatch);
        ejoy_WatchdogRemove(input_Process.inmap.joyWatch);
        input_Process.inmap.keyWatch = nullptr;
        input_Process.inmap.joyWatch = nullptr;
        TablesClear();
        input_Process.inmap.keyTable = nullptr;
        input_Process.inmap.inmap_KeyTableMode = 0;
        input_Process.inmap.inmap_ActiveMap = nullptr;
        // The lists are emptied directly rather than released one by one, because the pool their
        // events live in is freed next.
        input_Process.inmap.inmap_FreeEvents = input_Process.inmap.inmap_PressedEvents = input_Process.inmap.inmap_HeldEvents = _INMAP_EVENT_LIST{};
        if (input_Process.inmap.events) mem_Free(input_Process.inmap.events);
        input_Process.inmap.events = nullptr;
    }
    // With the lists already empty, this only clears the action modifier flags.
    inmap_StateReset();
    if (!map) return 0;

    input_Process.inmap.events = (_INMAP_EVENT*)mem_AllocEx(sizeof(_INMAP_EVENT) * INMAP_EVENT_COUNT, 4, "_INMAP_EVENT array");
    if (!input_Process.inmap.events) return -1;
    memset(input_Process.inmap.events, 0, sizeof(_INMAP_EVENT) * INMAP_EVENT_COUNT);
    for (int32_t i = 0; i < INMAP_EVENT_COUNT; i++) ListPush(&input_Process.inmap.inmap_FreeEvents, &input_Process.inmap.events[i]);
    input_Process.inmap.inmap_ActiveMap = map;
    TablesBuild(map);
    // Activation always selects the full table, so a mode chosen earlier is lost.
    inmap_KeyTableSelect(1);
    inmap_StateReset();
    input_Process.inmap.keyWatch = ekey_WatchdogAdd(inmap_KeyboardWatch);
    // The watchers are registered last, so no key or joystick callback runs before the pool and
    // tables exist.
    input_Process.inmap.joyWatch = ejoy_WatchdogAdd(inmap_JoystickWatch);
    return 0;
}

int32_t inmap_KeyTableSelect(int32_t mode) {
    // Any mode outside 0 to 3 becomes 0, which selects no table, so inmap_KeyboardWatch ignores
    // every key-down. The mode actually set is returned; for example, 7 gives 0.
    if (mode < 0 || mode > 3) mode = 0;
    switch (mode) {
    case 1: input_Process.inmap.keyTable = input_Process.inmap.keyFull; break;
    case 2: input_Process.inmap.keyTable = input_Process.inmap.keyNoTyping; break;
    case 3: input_Process.inmap.keyTable = input_Process.inmap.keyNoArrows; break;
    default: input_Process.inmap.keyTable = nullptr; break;
    }
    input_Process.inmap.inmap_KeyTableMode = mode;
    return mode;
}

void inmap_KeyboardLayoutSet(int32_t n) { input_Process.inmap.inmap_KeyboardLayout = n; }
void inmap_JoystickLayoutSet(int32_t n) { input_Process.inmap.inmap_JoystickLayout = n; }

void inmap_StateReset(void) {
    // Drops every pending press and hold, so handlers never see them, and clears the action
    // modifier flags.
    input_Process.actions.inmap_ActionCtrl = input_Process.actions.inmap_ActionShift = input_Process.actions.inmap_ActionAlt = 0;
    ReleaseAll(&input_Process.inmap.inmap_PressedEvents);
    ReleaseAll(&input_Process.inmap.inmap_HeldEvents);
}

// ---- watchers ------------------------------------------------------------------

int32_t inmap_KeyboardWatch(int32_t key, int32_t down) {
    if (key < 0 || key >= INMAP_KEY_TABLE_SIZE) return 0;
    if (down) {
        // A key-down is ignored while suspended or when no table is selected. A key-up is handled
        // even then, so holds still end.
        if (input_Process.inmap.inmap_SuspendFlag || !input_Process.inmap.keyTable) return 0;
        _INMAP_INPUT* in = Choose(input_Process.inmap.keyTable[key], INMAP_KIND_KEYBOARD, key, input_Process.inmap.inmap_KeyboardLayout);
        if (in) Press(in);
        return 0;
    }
    // Releasing a key ends the holds of that key. Releasing Shift, Ctrl or Alt also ends every
    // hold that requires that modifier; for example, releasing Ctrl stops a held Ctrl+F even while
    // F stays down.
    ReleaseWhere(&input_Process.inmap.inmap_HeldEvents,
                 [key](const _INMAP_INPUT* in) { return in->kind == INMAP_KIND_KEYBOARD && in->code == key; });
    int32_t bit = key == (int32_t)VK_SHIFT     ? INMAP_MOD_SHIFT
                  : key == (int32_t)VK_CONTROL ? INMAP_MOD_CTRL
                  : key == (int32_t)VK_MENU    ? INMAP_MOD_ALT
                                               : 0;
    if (bit) ReleaseWhere(&input_Process.inmap.inmap_HeldEvents, [bit](const _INMAP_INPUT* in) { return (in->modifiers & bit) != 0; });
    return 0;
}

int32_t inmap_JoystickWatch(int32_t code, int32_t down) {
    if (code < 0 || code >= INMAP_JOY_TABLE_SIZE) return 0;
    if (down) {
        if (input_Process.inmap.inmap_SuspendFlag || !input_Process.inmap.inmap_ActiveMap) return 0;
        // A down on throttle code 4 or rudder codes 5 and 6 is ignored unless the options enable
        // that axis. The joystick table is always present, so the active map is checked instead of
        // a table pointer.
        if (code == 4 && !input_Process.inmap.inmap_UseThrottle) return 0;
        if ((code == 5 || code == 6) && !input_Process.inmap.inmap_UseRudder) return 0;
        _INMAP_INPUT* in = Choose(input_Process.inmap.joyTable[code], INMAP_KIND_JOYSTICK, code, input_Process.inmap.inmap_JoystickLayout);
        if (in) Press(in);
        return 0;
    }
    ReleaseWhere(&input_Process.inmap.inmap_HeldEvents,
                 [code](const _INMAP_INPUT* in) { return in->kind == INMAP_KIND_JOYSTICK && in->code == code; });
    return 0;
}

// ---- resolution ----------------------------------------------------------------

void inmap_Resolve(void) {
    if (!input_Process.inmap.inmap_ActiveMap) return;
    // Order within a frame: clear the action modifier flags; dispatch held events; dispatch
    // pressed events with no held partner; release every pressed event; age the held ones. For
    // example, a HOLD press is first dispatched through its held event with 0 frames and 0.1, and
    // one frame later with 1 frame and 0.15. A plain press is dispatched once with 0 frames and
    // 0.1.
    input_Process.actions.inmap_ActionCtrl = input_Process.actions.inmap_ActionShift = input_Process.actions.inmap_ActionAlt = 0;
    for (_INMAP_EVENT* e = input_Process.inmap.inmap_HeldEvents.head; e;) {
        _INMAP_EVENT* next = e->next;
        Dispatch(e);
        e = next;
    }
    for (_INMAP_EVENT* e = input_Process.inmap.inmap_PressedEvents.head; e;) {
        _INMAP_EVENT* next = e->next;
        if (!e->partner) Dispatch(e);
        e = next;
    }
    ReleaseAll(&input_Process.inmap.inmap_PressedEvents);
    for (_INMAP_EVENT* e = input_Process.inmap.inmap_HeldEvents.head; e; e = e->next) {
        // The frame count stops at INT32_MAX instead of overflowing.
        if (e->frames < INT32_MAX) e->frames++;
        e->value = Clamp01(e->value + 0.05f);
    }
    // These flags are only set here, never cleared.
    if (CtrlHeld()) input_Process.actions.inmap_InputCurrent.flags |= INPUT_CTRL;
    if (ShiftHeld()) input_Process.actions.inmap_InputCurrent.flags |= INPUT_SHIFT;
    if (AltHeld()) input_Process.actions.inmap_InputCurrent.flags |= INPUT_ALT;
}
