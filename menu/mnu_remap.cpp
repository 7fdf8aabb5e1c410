// The options screen's remap pages: the list of actions with their keyboard
// (page 5) or joystick (page 6) bindings, twelve rows at a time, capture of
// a new key or button through the keyboard and joystick watchers, defaults
// and deletion, and the list's scrolling.
#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/mem.h"
#include "input/inmapfile.h"
#include "input/input_state.h"
#include "menu/camp.h"
#include "menu/option.h"
#include "menu/menu_state.h"
#include "input/keyqueue.h"
#include "base/settings.h"

namespace {

// Key codes handled specially during capture: Escape cancels, and Shift, Ctrl and Alt change the
// held modifiers.
constexpr int32_t kEscape = 27, kShift = 16, kCtrl = 17, kAlt = 18;

// One visible row of the remap list: its button and two text-area names, and the binding text it
// shows.
struct Row {
    char button[MNU_NAME];
    char name[MNU_NAME];     // TxtRemapItem%dA
    char binding[MNU_NAME];  // TxtRemapItem%dB
    char text[MNU_OPT_BINDING];
};
Row g_rows[MNU_OPT_ROWS];
// Backing text of the status area, also written directly by cbOptRemap.
char g_status[256];

MnuContext* Ctx(void) { return menu_Process.mnu_tables.mnu_Context; }

const char* Str(const char* key) { return mnu_OptString(key); }

// The names are numbered from 1 while row indices start at 0, so row 0 is BtnOpt5Item1. Both pages
// use the BtnOpt5 names.
void RowsName(void) {
    for (int32_t r = 0; r < MNU_OPT_ROWS; r++) {
        snprintf(g_rows[r].button, sizeof g_rows[r].button, "BtnOpt5Item%d", (int)r + 1);
        snprintf(g_rows[r].name, sizeof g_rows[r].name, "TxtRemapItem%dA", (int)r + 1);
        snprintf(g_rows[r].binding, sizeof g_rows[r].binding, "TxtRemapItem%dB", (int)r + 1);
    }
}

// The page's device kind and layout.
int32_t Kind(void) { return menu_Process.mnu_option.mnu_Option.page == 6 ? INMAP_KIND_JOYSTICK : INMAP_KIND_KEYBOARD; }
// Keyboard bindings always use layout 0; the joystick page uses the layout chosen in the settings.
int32_t Layout(void) { return menu_Process.mnu_option.mnu_Option.page == 6 ? settings_Process.app_Settings.JOYSTICK_LAYOUT : 0; }

// An input belongs on the current page only when both its kind and its layout match.
bool OfPage(const _INMAP_INPUT* in) { return in->kind == Kind() && in->layout == Layout(); }

const char* ActionName(const _INMAP_ACTION* a) {
    // Actions with no text, or an empty one, have no name and are left out of the list.
    const char* t = a ? inmap_ResourceText(a->id) : nullptr;
    return t && t[0] ? t : nullptr;
}

// Another action holds the same key with the same modifiers.
bool Conflict(const _INMAP_INPUT* input) {
    // Scans every input of the whole map, not just the page. An input without a map never
    // conflicts.
    if (!input || !input->map) return false;
    for (const _INMAP_INPUT* in = input->map->inputHead; in; in = in->next)
        if (in->action != input->action && in->kind == input->kind && in->layout == input->layout &&
            in->code == input->code && in->modifiers == input->modifiers)
            return true;
    return false;
}

void Append(char* out, size_t size, const char* text) {
    // Appends as much as fits and stops silently when the buffer is full or the text is null.
    size_t n = strnlen(out, size);
    if (text && n + 1 < size) snprintf(out + n, size - n, "%s", text);
}

// Shows only the first of the action's inputs on this page, as the modifiers in Alt, Ctrl, Shift
// order followed by the key name. An unknown key shows "?", and a conflict adds the marker. While
// this row is capturing, the modifiers held so far replace the stored ones: holding Ctrl, for
// example, shows the Ctrl prefix before the old key.
void BindingText(int32_t r, const _INMAP_ACTION* a) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    char* out = g_rows[r].text;
    const size_t size = sizeof g_rows[r].text;
    const _INMAP_INPUT* input = nullptr;
    for (const _INMAP_INPUT* in = a->inputHead; in && !input; in = in->actionNext)
        if (OfPage(in)) input = in;
    out[0] = 0;
    if (!input) {
        Append(out, size, Str("OPT_NONE"));
        return;
    }
    int32_t mods = o.capturing && r == o.captureRow ? o.modifiers : input->modifiers;
    const struct {
        int32_t bit;
        const char* key;
    } kMods[] = {{INMAP_MOD_ALT, "OPT_ALT"}, {INMAP_MOD_CTRL, "OPT_CTRL"}, {INMAP_MOD_SHIFT, "OPT_SHIFT"}};
    for (const auto& m : kMods)
        if (mods & m.bit) {
            Append(out, size, Str(m.key));
            Append(out, size, "-");
        }
    const InmapKeyName* key = inmap_KeyNameFind(input->kind, input->code);
    const char* keyText = key ? inmap_ResourceText(key->displayId) : nullptr;
    Append(out, size, keyText ? keyText : "?");
    if (Conflict(input)) {
        Append(out, size, " ");
        Append(out, size, Str("OPT_CONFLICT_MARKER"));
    }
}

void SetStatus(const char* text) {
    snprintf(g_status, sizeof g_status, "%s", text ? text : "");
    if (Ctx()) mnu_TextAreaSetText(Ctx(), "TxtOptP5Status", g_status);
}

// Takes the action's inputs of the page's kind and layout away.
void InputsRemove(_INMAP_ACTION* a) {
    // next is read before each input is deleted, so the walk goes on past deleted inputs.
    for (_INMAP_INPUT *in = a ? a->inputHead : nullptr, *next; in; in = next) {
        next = in->actionNext;
        if (OfPage(in)) inmap_InputDelete(in);
    }
}

// The table ends at the first entry with a null action. Every entry matching the page's kind and
// layout and the action's name (ignoring case) adds an input, so an action can get several
// defaults.
void DefaultsAdd(_INMAP_ACTION* a, const InmapBinding* table) {
    for (const InmapBinding* b = table; b && b->action; b++)
        if (b->kind == Kind() && b->layout == Layout() && strcasecmp(b->action, a->name) == 0)
            inmap_InputCreate(a, b->kind, b->layout, b->code, b->modifiers, b->hold);
}

// Only the page's kind and layout are reset. The built-in table is applied first, then the extra
// bindings.
void Defaults(_INMAP_ACTION* a) {
    if (!a || !a->name) return;
    InputsRemove(a);
    DefaultsAdd(a, inmap_DefaultBindings);
    DefaultsAdd(a, input_Process.inmapdefault.inmap_ExtraBindings);
}

// Ends the capture with fromKey 0, which also clears the key-capture flag, then refreshes the
// status and rows.
void Changed(void) {
    menu_Process.mnu_option.mnu_Option.mapChanged = 1;
    mnu_OptCaptureEnd(0);
    mnu_OptStatusUpdate();
    mnu_OptRowsFill();
}

// Replaces the captured action's inputs on this page with one input: the code plus the modifiers
// held, with hold taken from the action's continuous setting. The capture ends with fromKey 1, so
// the key-capture flag stays until the key goes up.
void Bind(int32_t code) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    _INMAP_ACTION* a = o.captureAction;
    if (!a) return;
    InputsRemove(a);
    inmap_InputCreate(a, Kind(), Layout(), code, o.modifiers, a->continuous);
    if (Ctx()) mnu_WindowRefresh(Ctx(), "WndOptionRemap", nullptr, 1);
    o.mapChanged = 1;
    mnu_OptCaptureEnd(1);
    mnu_OptStatusUpdate();
    mnu_OptRowsFill();
}

// The watchers outside a capture: the key that ended it has gone up, and
// with it the key-capture flag goes, together with that key's word in the
// queue, so the key does not also work the menu.
void CaptureFlagClear(void) {
    // Only acts once, while the key-capture flag is still set.
    if (!menu_Process.mnu_tables.mnu_KeyCapture) return;
    app_KeyQueueClear();
    mnu_KeyCaptureSet(0);
}

void Scroll(int32_t top) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    // Clamps top so the page stays full. With 30 actions and twelve rows, for example, the top
    // runs from 0 to 18.
    int32_t last = o.count - MNU_OPT_ROWS;
    if (last < 0) last = 0;
    if (top > last) top = last;
    if (top < 0) top = 0;
    o.top = top;
}

}  // namespace

// The actions belong to the map; only the array of pointers to them is freed here. The binding
// texts are emptied in the rows but not on screen.
void mnu_OptListFree(void) {
    // The rows name actions of the map about to go.
    RowsName();
    for (Row& r : g_rows) {
        r.text[0] = 0;
        if (Ctx()) mnu_TextAreaSetText(Ctx(), r.name, "");
    }
    if (menu_Process.mnu_option.mnu_Option.actions) mem_Free(menu_Process.mnu_option.mnu_Option.actions);
    menu_Process.mnu_option.mnu_Option.actions = nullptr;
    menu_Process.mnu_option.mnu_Option.count = 0;
}

// With fromKey set, the key-capture flag is left for CaptureFlagClear to clear when the key is
// released.
void mnu_OptCaptureEnd(int32_t fromKey) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    o.capturing = 0;
    o.modifiers = 0;
    if (!fromKey) mnu_KeyCaptureSet(0);
}

// y is clamped even when there is no knob. The size comes from one frame of the knob's image, or
// from its current rectangle when it has none, and x is always reset to MNU_OPT_KNOB_X.
void mnu_OptRemapKnobPlace(int32_t y) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    MnuImageArea* k = o.remapKnob;
    if (y > MNU_OPT_KNOB_BOTTOM) y = MNU_OPT_KNOB_BOTTOM;
    if (y < MNU_OPT_KNOB_TOP) y = MNU_OPT_KNOB_TOP;
    if (!k) return;
    int32_t w = k->right - k->left, h = k->bottom - k->top;
    if (k->image) {
        w = k->image->width;
        h = k->image->height / (k->image->frameCount > 0 ? k->image->frameCount : 1);
    }
    MnuRect old = {k->left, k->top, k->right, k->bottom};
    if (Ctx()) mnu_WindowRefresh(Ctx(), "WndOption", &old, 0);
    k->left = MNU_OPT_KNOB_X;
    k->right = MNU_OPT_KNOB_X + w;
    k->top = y;
    k->bottom = y + h;
    k->flags |= MNU_IMAGE_AREA_REDRAW;
}

int32_t mnu_OptMapWrite(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    // Returns 0 when there is nothing to write or the write succeeds, and -1 when the save report
    // says it failed. In that case mapChanged stays set.
    if (!o.mapChanged || !input_Process.inmapfile.inmap_OpenMap) return 0;
    // A failed write keeps the old file and is told (once while it keeps
    // failing); the changes stay to be written again on leaving.
    errno = 0;
    const int32_t saved = inmap_TextWrite(input_Process.inmapfile.inmap_OpenMap, inmap_FileName()) == 0;
    if (!mnu_FileSaveReport(inmap_FileName(), "key bindings", saved)) return -1;
    o.mapChanged = 0;
    return 0;
}

// Rebuilds the remap list from the map as it is on disk. The joystick and throttle flags are kept
// across the reopen, unnamed actions are left out, and the knob goes back to the top. With a
// 240-pixel track and 42 actions, for example, knobStep is 240 / 30 = 8 and pageStep is 96.
void mnu_OptRemapBuild(int32_t) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    MnuContext* c = Ctx();
    RowsName();
    o.top = 0;
    mnu_OptRemapKnobPlace(MNU_OPT_KNOB_TOP);
    if (c)
        for (const Row& r : g_rows) {
            // Each row's binding area is tied to its button and linked with its name area on every
            // build.
            mnu_ButtonTextAreaSet(c, r.binding, r.button);
            mnu_TextAreaLink(c, r.binding, r.name);
            mnu_ButtonSetFlags(c, r.button, MNU_BUTTON_LATCHING | MNU_BUTTON_RADIO);
        }
    // The map as its file has it: changes not written are dropped. Opening
    // sets the joystick and throttle flags from the settings; this screen
    // keeps its own.
    int32_t joystick = input_Process.ejoy.ejoy_EnableFlag, throttle = input_Process.inmap.inmap_UseThrottle;
    mnu_OptListFree();
    inmap_MapClose();
    _INMAP* map = inmap_MapOpen();
    input_Process.ejoy.ejoy_EnableFlag = joystick;
    input_Process.inmap.inmap_UseThrottle = throttle;
    o.mapChanged = 0;
    o.captureAction = nullptr;
    inmap_ActionsPrune(map);
    int32_t n = 0;
    for (_INMAP_ACTION* a = map ? map->actionHead : nullptr; a; a = a->next) n += ActionName(a) ? 1 : 0;
    // When there are no named actions, or the allocation fails, the list stays empty with a count
    // of 0.
    if (n > 0)
        o.actions = static_cast<_INMAP_ACTION**>(mem_AllocEx((uint32_t)n * sizeof(_INMAP_ACTION*), 4, "mnuOption actions"));
    if (o.actions)
        for (_INMAP_ACTION* a = map->actionHead; a; a = a->next)
            if (ActionName(a)) o.actions[o.count++] = a;
    // With every action on the page there is nothing to scroll.
    o.knobStep = o.count > MNU_OPT_ROWS
                     ? (float)(MNU_OPT_KNOB_BOTTOM - MNU_OPT_KNOB_TOP) / (float)(o.count - MNU_OPT_ROWS)
                     : 0.0f;
    o.pageStep = (int32_t)(MNU_OPT_ROWS * o.knobStep);
    mnu_OptStatusUpdate();
    mnu_OptRowsFill();
    // The capture is ended last, which also clears any key-capture flag.
    mnu_OptCaptureEnd(0);
}

void mnu_OptRowsFill(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    MnuContext* c = Ctx();
    RowsName();
    // Outside a capture, any fill drops the chosen row: latched buttons are released, Default and
    // Delete are disabled, and the captured action is forgotten.
    if (!o.capturing) {
        if (c) {
            for (const Row& r : g_rows)
                if (mnu_ButtonGetState(c, r.button) == MNU_STATE_LATCHED)
                    mnu_ButtonSetState(c, r.button, MNU_STATE_NORMAL);
            mnu_ButtonSetState(c, "BtnOpt5DefaultItem", MNU_STATE_DISABLED);
            mnu_ButtonSetState(c, "BtnOpt5DeleteItem", MNU_STATE_DISABLED);
        }
        o.captureRow = -1;
        o.captureAction = nullptr;
    }
    for (int32_t r = 0; r < MNU_OPT_ROWS; r++) {
        Row& row = g_rows[r];
        int32_t index = o.top + r;
        row.text[0] = 0;
        const char* name = "";
        if (index >= 0 && index < o.count) {
            name = ActionName(o.actions[index]);
            BindingText(r, o.actions[index]);
            // A row with an action is enabled only if it was disabled, so a latched row stays
            // latched during a capture.
            if (c && mnu_ButtonGetState(c, row.button) == MNU_STATE_DISABLED)
                mnu_ButtonSetState(c, row.button, MNU_STATE_NORMAL);
        } else if (c) {
            mnu_ButtonSetState(c, row.button, MNU_STATE_DISABLED);
        }
        if (c) {
            mnu_TextAreaSetText(c, row.name, name);
            mnu_TextAreaSetText(c, row.binding, row.text);
        }
    }
}

// Shows the conflict text when any input on this page conflicts, and the idle prompt otherwise.
void mnu_OptStatusUpdate(void) {
    _INMAP* map = input_Process.inmapfile.inmap_OpenMap;
    bool conflict = false;
    for (const _INMAP_INPUT* in = map ? map->inputHead : nullptr; in && !conflict; in = in->next)
        conflict = OfPage(in) && Conflict(in);
    SetStatus(Str(conflict ? "OPT_CONFLICT" : "OPT_INPUT_OFF"));
}

// Rows outside the page give an empty string.
const char* mnu_OptRowBinding(int32_t row) { return row >= 0 && row < MNU_OPT_ROWS ? g_rows[row].text : ""; }

void mnu_OptScrollButtonsUpdate(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    bool scrolls = o.count > MNU_OPT_ROWS;
    mnu_OptButtonEnable("BtnOpt5Up", scrolls && o.top > 0);
    mnu_OptButtonEnable("BtnOpt5Down", scrolls && o.top + MNU_OPT_ROWS < o.count);
}

// ---------------------------------------------------------------------------
// Capture.

void cbOptRemap(int32_t row) {
    // Starts a capture for the clicked row's action: Default and Delete are enabled, the prompt
    // names the action, and the key-capture flag is set. Rows past the list's end are ignored.
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    int32_t index = o.top + row;
    if (row < 0 || row >= MNU_OPT_ROWS || index < 0 || index >= o.count) return;
    o.captureAction = o.actions[index];
    o.captureRow = row;
    if (Ctx()) {
        mnu_ButtonSetState(Ctx(), "BtnOpt5DefaultItem", MNU_STATE_NORMAL);
        mnu_ButtonSetState(Ctx(), "BtnOpt5DeleteItem", MNU_STATE_NORMAL);
    }
    const char* name = ActionName(o.captureAction);
    if (name)
        mnu_OptFormat(g_status, sizeof g_status, Str("OPT_INPUT_ONFOR"), name);
    else
        snprintf(g_status, sizeof g_status, "%s", Str("OPT_INPUT_ON") ? Str("OPT_INPUT_ON") : "");
    if (Ctx()) mnu_TextAreaSetText(Ctx(), "TxtOptP5Status", g_status);
    o.capturing = 1;
    o.modifiers = 0;
    mnu_KeyCaptureSet(1);
}

// Returns 0 on every path. Outside a capture, any key release clears the key-capture flag. Escape
// cancels on key down only, and Ctrl and Shift set their bits while held and clear them on
// release. Any other key binds on key down, but only on the keyboard page.
int32_t mnu_OptKeyWatch(int32_t key, int32_t down) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    if (!o.capturing) {
        if (!down) CaptureFlagClear();
        return 0;
    }
    switch (key) {
    case kEscape:
        if (!down) return 0;
        SetStatus(Str("OPT_INPUT_OFF"));
        mnu_OptCaptureEnd(1);
        mnu_OptRowsFill();
        return 0;
    case kCtrl:
    case kShift: {
        int32_t bit = key == kCtrl ? INMAP_MOD_CTRL : INMAP_MOD_SHIFT;
        o.modifiers = down ? o.modifiers | bit : o.modifiers & ~bit;
        mnu_OptRowsFill();
        return 0;
    }
    case kAlt:
        if (!down) o.modifiers &= ~INMAP_MOD_ALT;
        mnu_OptRowsFill();
        return 0;
    default: break;
    }
    // Keys bind on the keyboard page only: the joystick page takes buttons.
    if (down && o.page == 5) Bind(key);
    return 0;
}

// Binds only button codes, from EJOY_CODE_BUTTON1 up to but not including EJOY_CODE_COUNT, on key
// down on the joystick page.
int32_t mnu_OptJoyWatch(int32_t code, int32_t down) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    if (!o.capturing) {
        if (!down) CaptureFlagClear();
        return 0;
    }
    if (down && o.page == 6 && code >= EJOY_CODE_BUTTON1 && code < EJOY_CODE_COUNT) Bind(code);
    return 0;
}

void cbOptDefault1(int32_t) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    // Acts only during a capture with an action chosen.
    if (!o.capturing || !o.captureAction) return;
    Defaults(o.captureAction);
    Changed();
}

void cbOptDelete1(int32_t) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    if (!o.capturing || !o.captureAction) return;
    InputsRemove(o.captureAction);
    Changed();
}

// Resets every action in the map, named or not, but only for the current page's kind and layout.
void mnu_OptDefaultsAll(int32_t) {
    _INMAP* map = input_Process.inmapfile.inmap_OpenMap;
    for (_INMAP_ACTION* a = map ? map->actionHead : nullptr; a; a = a->next) Defaults(a);
    Changed();
}

// ---------------------------------------------------------------------------
// Scrolling.

void cbOptRemapPage(int32_t step) {
    // Moves one row in the direction of step's sign, whatever its size. The knob snaps to the new
    // top, and any capture is cancelled.
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    if (o.pageLock) return;
    Scroll(o.top + (step < 0 ? -1 : 1));
    mnu_OptRemapKnobPlace(MNU_OPT_KNOB_TOP + (int32_t)((float)o.top * o.knobStep));
    mnu_OptCaptureEnd(0);
    mnu_OptStatusUpdate();
    mnu_OptRowsFill();
}

// The knob follows the mouse, but at most one pageStep per event. The top is derived from the
// knob's clamped place: with a 240-pixel track and 30 extra actions, for example, a knob 120
// pixels down gives row 15. The rows refresh only when the top changes.
void mnu_OptScrollDrag(chs_Zone*, int32_t) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    MnuImageArea* k = o.remapKnob;
    if (o.pageLock || !k || o.count <= MNU_OPT_ROWS) return;
    int32_t mouse = menu_Process.mnu_tables.mnu_ZoneList.y, y = mouse;
    if (mouse > k->top + o.pageStep)
        y = k->top + o.pageStep;
    else if (mouse < k->top - o.pageStep)
        y = k->top - o.pageStep;
    mnu_OptRemapKnobPlace(y);
    int32_t top = (int32_t)lroundf((float)(k->top - MNU_OPT_KNOB_TOP) / (float)(MNU_OPT_KNOB_BOTTOM - MNU_OPT_KNOB_TOP) *
                                   (float)(o.count - MNU_OPT_ROWS));
    if (top == o.top) return;
    Scroll(top);
    mnu_OptCaptureEnd(0);
    mnu_OptStatusUpdate();
    mnu_OptRowsFill();
}
