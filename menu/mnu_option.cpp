// The options screen: the settings pages with their sliders and toggles,
// the page changes, the confirmation and 3D-card dialogs, and the screen's
// state routines. The remap pages are in mnu_remap.cpp.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/mem.h"
#include "display/draw_line.h"
#include "display/hw3d.h"
#include "display/hw3dlist.h"
#include "input/inmapfile.h"
#include "input/input_state.h"
#include "menu/option.h"
#include "menu/menu_state.h"
#include "base/app.h"
#include "base/runner.h"
#include "base/settings.h"
#include "sound/music.h"
#include "sound/snd.h"

namespace {

// Runs the options screen: enter, frame, draw and leave routines open the windows, find the slider
// knobs and add drag zones, and button callbacks change fields of settings_Process.app_Settings.
// Every toggle and page change ends in mnu_OptPageTexts, which rewrites all value areas and button
// states from the settings. Knob positions and setting values convert both ways through
// mnu_OptSliderValue and mnu_OptSliderKnobX, and mnu_OptKnobsRead writes the knobs back into the
// settings. pageLock is set by mnu_OptPageChange and cleared only by the draw routine OptPage, so
// at most one page change happens per drawn frame. Confirmation dialogs store a pending action
// that DialogClose runs with -1 only after OK.
constexpr const char* kError = "!STRING ERROR";
// The list frame's lines take the white colour slot.
constexpr int32_t kHighlightSlot = 15;

// One per slider; KnobPlace uses rowTop as the knob's top, and ZonesCreate spans the drag zone
// from rowTop to rowBottom.
struct Slider {
    const char* knob;  // image area of the knob
    int32_t rowTop, rowBottom;
};
// By slider id - 1.
const Slider kSliders[MNU_OPT_SLIDERS] = {
    {"WndOptPage2Slider1", 203, 220}, {"WndOptPage2Slider2", 167, 184}, {"WndOptPage3Slider1", 355, 374},
    {"WndOptPage2Slider3", 275, 292}, {"WndOptPage2Slider5", 311, 328}, {"WndOptPage2Slider6", 239, 256},
};

// Each value area takes the rectangle of a panel window at the screen's
// start.
const struct {
    const char* area;
    const char* panel;
} kPlacement[] = {
    {"TxtOptScreenSize", "WndOptPage1Panel1"},     {"TxtOptScreenRes", "WndOptPage1Panel2"},
    {"TxtOptScreen3D", "WndOptPage1Panel3"},       {"TxtOptMenusWindowed", "WndOptPage1Panel4"},
    {"TxtOptMusic", "WndOptPage2Panel3"},          {"TxtOptDlg", "WndOptPage2Panel5"},
    {"TxtOptJoy", "WndOptPage3Panel1"},            {"TxtOptJoyType", "WndOptPage3Panel2"},
    {"TxtOptTrig", "WndOptPage3Panel3"},           {"TxtOptThrottle", "WndOptPage3Panel4"},
    {"TxtOptRudder", "WndOptPage3Panel5"},         {"TxtOptSteer", "WndOptPage3Panel6"},
    {"TxtOptMem", "WndOptPage3Panel8"},            {"TxtOptBO", "WndOptPage4Panel1"},
    {"TxtOptShoot", "WndOptPage4Panel2"},          {"TxtOptGear", "WndOptPage4Panel3"},
    {"TxtOptBalance", "WndOptPage4Panel4"},        {"TxtOptFlame", "WndOptPage4Panel5"},
    {"TxtOptFlat", "WndOptPage4Panel6"},           {"TxtOptCock", "WndOptPage4Panel7"},
    {"TxtOptEasy", "WndOptPage4Panel8"},           {"TxtOptCurrentJoy", "WndOptPage3PanelV1"},
    {"TxtOptForceFeedback", "WndOptPage3PanelV2"}, {"TxtOptHardwareAccel", "WndOptPage1Panel5"},
    {"TxtOpt3DDevice", "WndOptPage1Panel6"},       {"TxtOptBitDepth", "WndOptPage1Panel7"},
};

// The buttons beside each value area light it. Rows not named here use
// "BtnOpt<row>Left" and "BtnOpt<row>Right" for the area "TxtOpt<row>".
const struct {
    const char* area;
    const char* left;
    const char* right;
} kLinks[] = {
    {"TxtOptPage", "BtnOptPageLeft", "BtnOptPageRight"},
    {"TxtOptScreenSize", "BtnOptLeft", "BtnOptRight"},
    {"TxtOptScreenRes", "BtnOpt2Left", "BtnOpt2Right"},
    {"TxtOptScreen3D", "BtnOpt3Left", "BtnOpt3Right"},
    {"TxtOptMenusWindowed", "BtnOpt4Left", "BtnOpt4Right"},
    {"TxtOptCurrentJoy", "BtnOpt3V1Left", "BtnOpt3V1Right"},
    {"TxtOptForceFeedback", "BtnOpt3V2Left", "BtnOpt3V2Right"},
    {"TxtOptHardwareAccel", "BtnOpt5Left", "BtnOpt5Right"},
    {"TxtOpt3DDevice", "BtnOpt6Left", "BtnOpt6Right"},
    {"TxtOptBitDepth", "BtnOpt7Left", "BtnOpt7Right"},
};
// Links expands each name with snprintf into MNU_NAME buffers, so a name too long for the prefix
// and suffix is cut short and no longer matches.
const char* const kOtherRows[] = {"Music", "Dlg",  "Joy",  "JoyType", "Trig", "Throttle", "Rudder", "Steer",
                                  "Mem",   "BO",   "Shoot", "Gear",   "Balance", "Flame", "Flat", "Cock",
                                  "Easy"};

// Rewritten by ThreeDRows on each refresh with the hardware or software depth; 16 bytes hold any
// int32 in decimal.
char g_bitDepth[16];
// Filled by Confirm through mnu_OptFormat.
char g_dialogText[256];
// Lines of the 3D-card dialog: 0 the driver, 1 the status, 2 the heading, and 3 to 5 one per
// resolution 640, 800 and 1024.
char g_3dLines[6][160];

// May be null; the helpers below check it before each menu call.
MnuContext* Ctx(void) { return menu_Process.mnu_tables.mnu_Context; }

// Null when there is no context, no such string or a string without text, so callers test the
// result.
const char* Str(const char* key) { return mnu_OptString(key); }

void SetString(const char* area, const char* key) {
    if (Ctx()) mnu_TextAreaSetString(Ctx(), area, key);
}

void SetText(const char* area, const char* text) {
    if (Ctx()) mnu_TextAreaSetText(Ctx(), area, text);
}

void Enable(const char* button, bool on) { mnu_OptButtonEnable(button, on ? 1 : 0); }

void EnablePair(const char* left, const char* right, bool on) {
    Enable(left, on);
    Enable(right, on);
}

// Null for any id outside the six sliders; mnu_OptKnobsRead skips those.
int32_t* SliderSetting(int32_t id) {
    AppSettings& s = settings_Process.app_Settings;
    switch (id) {
    case MNU_OPT_SFX: return &s.SFX_VOLUME;
    case MNU_OPT_MUSIC: return &s.MUSIC_VOLUME;
    case MNU_OPT_TEXTURE: return &s.TEXTURE_DISTANCE;
    case MNU_OPT_DIALOG: return &s.DIALOG_VOLUME;
    case MNU_OPT_WEAPON: return &s.WEAPON_HUM_VOLUME;
    case MNU_OPT_CUES: return &s.AVIONIC_SOUND_VOLUME;
    default: return nullptr;
    }
}

// Distance the knob's left edge can move along the track. For example, a track 100 pixels wide
// with a 10-pixel knob gives 90. The floor of 1 keeps the value maps from dividing by zero when
// the knob is as wide as the track.
int32_t Travel(int32_t knobWidth) {
    int32_t t = MNU_OPT_TRACK_RIGHT - MNU_OPT_TRACK_LEFT - knobWidth;
    return t > 0 ? t : 1;
}

// Ids outside 1..MNU_OPT_SLIDERS and missing knobs are ignored. x is clamped so the whole knob
// stays inside the track. The knob's top always comes from its slider row, never from the caller.
void KnobPlace(int32_t id, int32_t x) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    MnuImageArea* k = id >= 1 && id <= MNU_OPT_SLIDERS ? o.knobs[id - 1] : nullptr;
    if (!k) return;
    if (x > MNU_OPT_TRACK_RIGHT - o.knobWidth) x = MNU_OPT_TRACK_RIGHT - o.knobWidth;
    if (x < MNU_OPT_TRACK_LEFT) x = MNU_OPT_TRACK_LEFT;
    // The old rectangle is taken before the move, so that the refresh repaints where the knob was;
    // otherwise the old image would stay on screen.
    MnuRect old = {k->left, k->top, k->right, k->bottom};
    if (Ctx()) mnu_WindowRefresh(Ctx(), "WndOption", &old, 0);
    k->left = x;
    k->right = x + o.knobWidth;
    k->top = kSliders[id - 1].rowTop;
    k->bottom = k->top + o.knobHeight;
    k->flags |= MNU_IMAGE_AREA_REDRAW;
}

// Steps and wraps within 0..last. With last 2, value 2 and step +1 give 0, and 0 with step -1
// gives 2; step 0 leaves the value.
void Wrap(int32_t* v, int32_t step, int32_t last) {
    int32_t n = *v + step;
    if (n < 0) n = last;
    if (n > last) n = 0;
    *v = n;
}

// Any nonzero value becomes 0 and zero becomes 1.
void Flip(int32_t* v) { *v = *v ? 0 : 1; }

// The 3D layer's start status: the selected driver's load result, -8 (not
// detected) without one.
int32_t StartStatus(void) { return menu_Process.mnu_option.mnu_Option.card ? hw3dlist_Process.app_Hw3dLoadResult : -8; }

// False when no driver is loaded or it has no modeTest; true only when modeTest returns 0 for that
// mode.
bool CardMode(int32_t width, int32_t height, int32_t bits, int32_t depthBuffer) {
    return hw3d_Process.hw3d_Loaded && hw3d_Process.hw3d_Descriptor.modeTest && hw3d_Process.hw3d_Descriptor.modeTest(width, height, bits, depthBuffer) == 0;
}

// Rewrites the 3D rows and their buttons, and clears ENABLE_3D when there is no card or the start
// status is not 0, so the setting cannot stay on without a working driver. It also sets
// mnu_Allow1024: with 3D on, from a 1024x768 test at the hardware depth; otherwise always allowed.
void ThreeDRows(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    AppSettings& s = settings_Process.app_Settings;
    if (!o.card) s.ENABLE_3D = 0;
    int32_t status = StartStatus();
    bool allow1024 = true;
    if (s.ENABLE_3D) {
        EnablePair("BtnOpt7Left", "BtnOpt7Right", true);
        if (status != 0) {
            SetString("TxtOptHardwareAccel", "NOT_AVAIL");
            EnablePair("BtnOpt5Left", "BtnOpt5Right", false);
            s.ENABLE_3D = 0;
        } else {
            SetString("TxtOptHardwareAccel", "ENABLED");
            EnablePair("BtnOpt5Left", "BtnOpt5Right", true);
            allow1024 = CardMode(1024, 768, s.BITDEPTH_HARDWARE, 0);
            snprintf(g_bitDepth, sizeof g_bitDepth, "%d", (int)s.BITDEPTH_HARDWARE);
        }
    }
    // A separate test rather than an else, because the block above may have just cleared
    // ENABLE_3D, and that case must then take the software rows too.
    if (!s.ENABLE_3D) {
        EnablePair("BtnOpt7Left", "BtnOpt7Right", false);
        allow1024 = true;
        SetString("TxtOptHardwareAccel", status != 0 ? "NOT_AVAIL" : "DISABLED");
        EnablePair("BtnOpt5Left", "BtnOpt5Right", status == 0);
        snprintf(g_bitDepth, sizeof g_bitDepth, "%d", (int)s.BITDEPTH_SOFTWARE);
    }
    menu_Process.mnu_main.mnu_Allow1024 = allow1024 ? 1 : 0;
    SetText("TxtOptBitDepth", g_bitDepth);
    // A non-empty cardName is shown as it is. Without one, the row reads UNKNOWN when the card
    // lists modes and NOTAVAIL when it does not. The device buttons work only with a name.
    if (o.card) {
        SetText("TxtOptScreen3D", o.card->commonName ? o.card->commonName : "");
        bool named = o.card->cardName && o.card->cardName[0];
        if (named)
            SetText("TxtOpt3DDevice", o.card->cardName);
        else
            SetString("TxtOpt3DDevice", o.card->modeCount > 0 ? "UNKNOWN" : "NOTAVAIL");
        EnablePair("BtnOpt6Left", "BtnOpt6Right", named);
    } else {
        SetString("TxtOptScreen3D", "NOTAVAIL");
        SetString("TxtOpt3DDevice", "NOTAVAIL");
        EnablePair("BtnOpt3Left", "BtnOpt3Right", false);
        EnablePair("BtnOpt5Left", "BtnOpt5Right", false);
        EnablePair("BtnOpt6Left", "BtnOpt6Right", false);
    }
    // Comes last so the software start option overrides the card name and buttons set above.
    if (app_Process.app_StartupOptions & APP_OPTION_SOFTWARE) {
        SetString("TxtOptScreen3D", "NOT_AVAIL");
        EnablePair("BtnOpt3Left", "BtnOpt3Right", false);
    }
}

// Takes the first usable joystick when none is chosen yet, and keeps it in o.joystick for later
// refreshes.
void JoystickRows(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    if (!o.joystick) o.joystick = ejoy_InfoFirstUsable();
    if (!o.joystick) {
        EnablePair("BtnOpt3V2Left", "BtnOpt3V2Right", false);
        SetString("TxtOptCurrentJoy", "VUNONE");
        SetString("TxtOptForceFeedback", "DISABLED");
        return;
    }
    SetText("TxtOptCurrentJoy", o.joystick->productName ? o.joystick->productName : "");
    if (o.joystick->forceFeedback) {
        // feedbackOff is inverted for display: 0 shows ENABLED.
        SetString("TxtOptForceFeedback", settings_Process.app_Settings.feedbackOff ? "DISABLED" : "ENABLED");
        EnablePair("BtnOpt3V2Left", "BtnOpt3V2Right", true);
    } else {
        SetString("TxtOptForceFeedback", "NOTAVAIL");
        EnablePair("BtnOpt3V2Left", "BtnOpt3V2Right", false);
    }
}

void OnOff(const char* area, int32_t value) { SetString(area, value ? "ENABLED" : "DISABLED"); }

// The layout's name: the menu string named as the record whose layout index
// equals the setting.
void LayoutName(void) {
    // Stops at the first record with a null name. If no record matches, TxtOptJoyType keeps
    // whatever it showed before.
    for (int32_t i = 0; i < INMAP_JOYSTICK_LAYOUT_COUNT && inmap_JoystickLayouts[i].name; i++)
        if (inmap_JoystickLayouts[i].layout == settings_Process.app_Settings.JOYSTICK_LAYOUT) {
            SetString("TxtOptJoyType", inmap_JoystickLayouts[i].name);
            return;
        }
}

// Disables every zone; mnu_OptPageChange then enables only the ones for the new page.
void SliderZonesDisable(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    for (chs_Zone* z : o.sliderZones)
        if (z) chs_ZoneDisable(z);
    if (o.scrollZone) chs_ZoneDisable(o.scrollZone);
}

// Also nulls each pointer, so that later enable and disable calls skip the zones, and a second
// call does nothing.
void ZonesRemove(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    for (chs_Zone*& z : o.sliderZones) {
        if (z) chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, z);
        z = nullptr;
    }
    if (o.scrollZone) chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, o.scrollZone);
    o.scrollZone = nullptr;
}

// Handler for event 1 on the remap scroll zone; CursorNormal restores Cursor1 when the pointer
// leaves.
void CursorDrag(chs_Zone*, int32_t) {
    if (Ctx()) mnu_CursorSet(Ctx(), "Cursor2");
}
void CursorNormal(chs_Zone*, int32_t) {
    if (Ctx()) mnu_CursorSet(Ctx(), "Cursor1");
}

// Removes old zones first so that entering the screen again does not add duplicates. Each slider
// zone spans the whole track across and its own row down, and carries the slider id as its user
// value, which mnu_OptSliderDrag reads back. All zones start disabled.
void ZonesCreate(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    ZonesRemove();
    for (int32_t id = 1; id <= MNU_OPT_SLIDERS; id++) {
        const Slider& s = kSliders[id - 1];
        chs_Zone* z = chs_ZoneAdd(&menu_Process.mnu_tables.mnu_ZoneList, MNU_OPT_TRACK_LEFT, s.rowTop, MNU_OPT_TRACK_RIGHT, s.rowBottom, id);
        if (z) chs_ZoneHandlerAdd(z, 2, mnu_OptSliderDrag, 0);
        o.sliderZones[id - 1] = z;
    }
    // Covers the remap knob's column, x 33 to 61, from the knob's top stop to its bottom stop plus
    // one knob height, with user value 0.
    o.scrollZone = chs_ZoneAdd(&menu_Process.mnu_tables.mnu_ZoneList, 33, MNU_OPT_KNOB_TOP, 61, MNU_OPT_KNOB_BOTTOM + o.knobHeight, 0);
    if (o.scrollZone) {
        chs_ZoneHandlerAdd(o.scrollZone, 2, mnu_OptScrollDrag, 0);
        chs_ZoneHandlerAdd(o.scrollZone, 1, CursorDrag, 0);
        chs_ZoneHandlerAdd(o.scrollZone, CHS_LEAVE, CursorNormal, 0);
    }
    SliderZonesDisable();
}

void OptPage(void);

// Shows a full 640x480 popup behind the dialog. The popup is shown even without a context, but the
// window calls are not. All windows are closed and only the dialog window is opened, and the
// cancel key is pointed at cbOptCancel.
void DialogOpen(const char* window) {
    MnuContext* c = Ctx();
    mnu_PopupShow(c, "", nullptr, -1, nullptr, 0, nullptr, 0, 0);
    mnu_PopupRectSet(0, 0, 640, 480, 0);
    if (!c) return;
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, window);
    mnu_WindowShow(c, window);
    mnu_CancelKeyCallbackSet(cbOptCancel);
    mnu_CursorSet(c, "Cursor1");
    menu_Process.mnu_option.mnu_Option.dialogOpen = 1;
}

// Reopens WndOption and reapplies the current page with step 0, which also rewrites the texts. The
// cancel key goes back to cbOptAccept. The page change does nothing while pageLock is still set
// from an undrawn change.
void DialogClose(bool run) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    MnuContext* c = Ctx();
    if (c) {
        mnu_WindowsCloseAll(c);
        mnu_CursorSet(c, "Cursor1");
        mnu_WindowOpen(c, "WndOption");
        mnu_WindowShow(c, "WndOption");
    }
    // Reverting must not save what it is to throw away on the way.
    if (run && o.pending == mnu_OptRemapBuild) o.mapChanged = 0;
    mnu_OptPageChange(0);
    mnu_CancelKeyCallbackSet(cbOptAccept);
    // Cleared before the call, so the action runs at most once and does not see itself still
    // pending.
    void (*pending)(int32_t) = o.pending;
    o.pending = nullptr;
    if (run && pending) pending(-1);
    // The remap status text is updated after the pending action, so it reflects any rebuild that
    // action made.
    if (o.page >= 5) mnu_OptStatusUpdate();
    mnu_PopupClear();
    o.dialogOpen = 0;
}

// Ignored while a dialog is open. The key's text is formatted with a page title as its %s: page
// 6's on page 6, page 5's on every other page. A missing key makes mnu_OptFormat write "!STRING
// ERROR".
void Confirm(void (*action)(int32_t), const char* key) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    if (o.dialogOpen) return;
    DialogOpen("WndDlg");
    o.pending = action;
    mnu_OptFormat(g_dialogText, sizeof g_dialogText, Str(key), Str(o.page == 6 ? "OPT_PAGE6_TITLE" : "OPT_PAGE5_TITLE"));
    SetText("TxtDlgText", g_dialogText);
}

// One line of the 3D-card dialog; a missing piece or a result that does not
// fit reads "!STRING ERROR".
void DialogLine(int32_t n, bool complete, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Also writes kError when vsnprintf reports an encoding error with a negative result; a line whose
// text would be truncated is replaced whole, never cut.
void DialogLine(int32_t n, bool complete, const char* format, ...) {
    char* out = g_3dLines[n];
    size_t size = sizeof g_3dLines[n];
    int r = -1;
    if (complete) {
        va_list args;
        va_start(args, format);
        r = vsnprintf(out, size, format, args);
        va_end(args);
    }
    if (r < 0 || (size_t)r >= size) snprintf(out, size, "%s", kError);
}

void SetLine(const char* area, int32_t n) { SetText(area, g_3dLines[n]); }

}  // namespace

// Null on a missing context, null key, unknown key or a string with no text.
const char* mnu_OptString(const char* key) {
    MnuString* s = menu_Process.mnu_tables.mnu_Context && key ? mnu_StringFind(menu_Process.mnu_tables.mnu_Context, key) : nullptr;
    return s && s->text ? s->text : nullptr;
}

// Does nothing without a context. When enabling, only a disabled button changes; a pressed or
// highlighted one keeps its state.
void mnu_OptButtonEnable(const char* button, int32_t on) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    // Made active from disabled only, so that a press under way is not cut
    // short.
    int32_t state = mnu_ButtonGetState(c, button);
    if (on && state == MNU_STATE_DISABLED) mnu_ButtonSetState(c, button, MNU_STATE_NORMAL);
    if (!on && state != MNU_STATE_DISABLED) mnu_ButtonSetState(c, button, MNU_STATE_DISABLED);
}

// ---------------------------------------------------------------------------
// Sliders.

int32_t mnu_OptSliderValue(int32_t id, int32_t x, int32_t knobWidth) {
    // Scales the left edge's offset from the track start to 27 steps for the texture slider and
    // 256 for the others, with a 64-bit product against overflow, and clamps to the last step.
    // With a travel of 90, offset 45 gives 45*256/90 = 128, and offset 90 gives 256, clamped to
    // 255. An offset left of the track counts as 0.
    int32_t offset = x - MNU_OPT_TRACK_LEFT;
    if (offset < 0) offset = 0;
    int32_t steps = id == MNU_OPT_TEXTURE ? 27 : 256, last = steps - 1;
    int32_t v = (int32_t)((int64_t)offset * steps / Travel(knobWidth));
    return v > last ? last : v;
}

// The inverse map. The last value is sent to the full step count, so the knob reaches the track's
// right end. With a travel of 90, value 128 gives 128*90/256 = 45 and value 255 gives 90; negative
// values count as 0.
int32_t mnu_OptSliderKnobX(int32_t id, int32_t value, int32_t knobWidth) {
    int32_t steps = id == MNU_OPT_TEXTURE ? 27 : 256, last = steps - 1;
    if (value < 0) value = 0;
    int32_t v = value >= last ? steps : value;
    return MNU_OPT_TRACK_LEFT + (int32_t)((int64_t)v * Travel(knobWidth) / steps);
}

void mnu_OptKnobsRead(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    AppSettings& s = settings_Process.app_Settings;
    // The knob has fewer places than the setting has values: a knob that
    // still stands where its setting puts it leaves the setting as it is,
    // but at either end of the track it gives the end's value.
    for (int32_t id = 1; id <= MNU_OPT_SLIDERS; id++) {
        MnuImageArea* k = o.knobs[id - 1];
        int32_t* setting = SliderSetting(id);
        if (!k || !setting) continue;
        // Tested on the knob's left edge against both clamped stops used by KnobPlace.
        bool end = k->left <= MNU_OPT_TRACK_LEFT || k->left >= MNU_OPT_TRACK_RIGHT - o.knobWidth;
        if (end || k->left != mnu_OptSliderKnobX(id, *setting, o.knobWidth))
            *setting = mnu_OptSliderValue(id, k->left, o.knobWidth);
    }
    // Applied on every read, so a drag is heard at once; music volume is 0 while music is off.
    snd_SetMasterVolume(s.SFX_VOLUME);
    music_SetVolume(s.MUSIC_PLAY ? s.MUSIC_VOLUME : 0);
    // The chosen joystick's instance GUID is saved here too, or zeroed when there is none.
    if (o.joystick)
        memcpy(s.JOYSTICK_INSTANCE, o.joystick->instanceGuid, sizeof s.JOYSTICK_INSTANCE);
    else
        memset(s.JOYSTICK_INSTANCE, 0, sizeof s.JOYSTICK_INSTANCE);
}

// zone->user is the slider id given in ZonesCreate. The knob is centred on the pointer's x from
// the zone list, then the settings are re-read.
void mnu_OptSliderDrag(chs_Zone* zone, int32_t) {
    if (!zone) return;
    KnobPlace(zone->user, menu_Process.mnu_tables.mnu_ZoneList.x - menu_Process.mnu_option.mnu_Option.knobWidth / 2);
    mnu_OptKnobsRead();
}

// Moves the knob 5 pixels. With a travel of 90, that is 5*256/90, about 14 steps of 256.
void cbOptSliderAdd(int32_t id) {
    if (id < 1 || id > MNU_OPT_SLIDERS || !menu_Process.mnu_option.mnu_Option.knobs[id - 1]) return;
    KnobPlace(id, menu_Process.mnu_option.mnu_Option.knobs[id - 1]->left + 5);
    mnu_OptKnobsRead();
}

void cbOptSliderMinus(int32_t id) {
    if (id < 1 || id > MNU_OPT_SLIDERS || !menu_Process.mnu_option.mnu_Option.knobs[id - 1]) return;
    KnobPlace(id, menu_Process.mnu_option.mnu_Option.knobs[id - 1]->left - 5);
    mnu_OptKnobsRead();
}

// ---------------------------------------------------------------------------
// Pages.

void mnu_OptPageTexts(void) {
    // Rewrites every value area from the settings, on all pages and not only the visible one.
    // ThreeDRows runs before the resolution text, but it does not change GAME_RESOLUTION itself.
    const AppSettings& s = settings_Process.app_Settings;
    OnOff("TxtOptEasy", s.EASY_TARGET_CUE);
    OnOff("TxtOptCock", s.SMOOTH_COCKPIT_CAMERA);
    OnOff("TxtOptDlg", s.AUX_VOICE_DIALOG);
    OnOff("TxtOptFlat", s.FLATSPINS);
    OnOff("TxtOptFlame", s.FLAMEOUTS);
    OnOff("TxtOptBalance", s.UNBALANCED_LOADOUTS);
    OnOff("TxtOptJoy", s.JOYSTICK_ENABLE);
    OnOff("TxtOptMusic", s.MUSIC_PLAY);
    SetString("TxtOptTrig", s.TRIGGER_FIRES_CURRENT_WEAPON ? "OPT_WEAPON" : "OPT_CANNON");
    SetString("TxtOptScreenSize", s.GAME_FULLSCREEN ? "YES" : "NO");
    SetString("TxtOptRudder", s.RUDDER_ENABLE ? "YES" : "NO");
    SetString("TxtOptGear", s.AUTO_GEAR ? "OPT_FM_AUTO" : "OPT_FM_MANUAL");
    SetString("TxtOptShoot", s.AUTO_SHOOTLIST ? "OPT_FM_AUTO" : "OPT_FM_MANUAL");
    SetString("TxtOptBO", s.BLACKOUTS ? "ON" : "OFF");
    SetString("TxtOptSteer", s.STEER_WITH_RUDDER ? "OPT_STEERING_THROTTLE" : "OPT_STEERING_STICK");
    // Three values: 2 shows OPT_REVERSE, 1 YES and 0 NO.
    SetString("TxtOptThrottle", s.THROTTLE_ENABLE == 2 ? "OPT_REVERSE" : s.THROTTLE_ENABLE ? "YES" : "NO");
    // Shows YES when menuWindowed is 0.
    SetString("TxtOptMenusWindowed", s.menuWindowed ? "NO" : "YES");
    LayoutName();
    ThreeDRows();
    SetString("TxtOptScreenRes", s.GAME_RESOLUTION == 2 ? "OPT_RES_1024"
                                 : s.GAME_RESOLUTION == 1 ? "OPT_RES_800"
                                                          : "OPT_RES_640");
    SetString("TxtOptMem", s.MEMORY_USAGE == 2 ? "OPT_MEM_HIGH" : s.MEMORY_USAGE == 1 ? "OPT_MEM_MED" : "OPT_MEM_LOW");
    JoystickRows();
}

// The lock refuses a second change until OptPage has drawn. The page then wraps over
// 1..MNU_OPT_PAGES; for example, page 1 with step -1 gives MNU_OPT_PAGES. Pages 5 and above share
// WndOptionRemap.
void mnu_OptPageChange(int32_t step) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    if (o.pageLock) return;
    o.pageLock = 1;
    o.page += step;
    if (o.page < 1) o.page = MNU_OPT_PAGES;
    if (o.page > MNU_OPT_PAGES) o.page = 1;
    MnuContext* c = Ctx();
    if (c) {
        char name[MNU_NAME];
        for (int32_t p = 1; p <= MNU_OPT_PAGES; p++) {
            snprintf(name, sizeof name, "WndOptionPage%d", (int)p);
            mnu_WindowHide(c, name);
        }
        mnu_WindowHide(c, "WndOptionRemap");
        // The title key is built from the page number, e.g. OPT_PAGE3_TITLE.
        snprintf(name, sizeof name, "OPT_PAGE%d_TITLE", (int)o.page);
        SetString("TxtOptPage", name);
        mnu_WindowOpen(c, "WndOption");
        if (o.page >= 5)
            snprintf(name, sizeof name, "%s", "WndOptionRemap");
        else
            snprintf(name, sizeof name, "WndOptionPage%d", (int)o.page);
        mnu_WindowOpen(c, name);
        mnu_WindowShow(c, name);
        mnu_WindowRefresh(c, "WndOption", nullptr, 0);
    }
    // Each change first drops the old page's zones, key capture and joystick reading, and writes
    // the map, before the new page enables its own.
    SliderZonesDisable();
    mnu_OptCaptureEnd(0);
    input_Process.ejoy.ejoy_EnableFlag = 0;
    mnu_OptMapWrite();
    switch (o.page) {
    // Page 1 enables only the texture slider and page 2 the other five; pages 3 and 4 have no
    // enabled zones.
    case 1:
        if (o.sliderZones[MNU_OPT_TEXTURE - 1]) chs_ZoneEnable(o.sliderZones[MNU_OPT_TEXTURE - 1]);
        break;
    case 2:
        for (int32_t id = 1; id <= MNU_OPT_SLIDERS; id++)
            if (id != MNU_OPT_TEXTURE && o.sliderZones[id - 1]) chs_ZoneEnable(o.sliderZones[id - 1]);
        break;
    case 5:
    case 6:
        mnu_OptRemapBuild(0);
        // The joystick is read only where its buttons are bound.
        input_Process.ejoy.ejoy_EnableFlag = o.page == 6 ? 1 : 0;
        if (o.scrollZone) chs_ZoneEnable(o.scrollZone);
        break;
    default: break;
    }
    mnu_OptPageTexts();
}

// Any negative step goes back one page; zero and positive steps go forward one.
void cbOptPageTog(int32_t step) { mnu_OptPageChange(step < 0 ? -1 : 1); }

// Bound to the cancel key while no dialog is open. It sets the next state and the leave flag,
// which mnu_OptionFrame reports by returning 1.
void cbOptAccept(int32_t) {
    runner_Process.app_Runner.nextState = &WndMain;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

// ---------------------------------------------------------------------------
// Toggles: 0..254 a plain action, 255 + n steps setting n down, 65535 + n up.

void cbOptTog(int32_t argument) {
    // Arguments from 65535 up give code argument - 65535 with step +1; arguments from 255 to 65534
    // give code argument - 255 with step -1; smaller ones are the code with step 0. So 259 is code
    // 4 down, and 65539 is code 4 up. Flip cases ignore the step.
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    AppSettings& s = settings_Process.app_Settings;
    int32_t code = argument, step = 0;
    if (argument >= 65535) {
        code = argument - 65535;
        step = 1;
    } else if (argument >= 255) {
        code = argument - 255;
        step = -1;
    }
    switch (code) {
    case 0: Flip(&s.GAME_FULLSCREEN); break;
    case 1:
        Flip(&s.menuWindowed);
        mnu_DisplaySetup();
        if (Ctx()) mnu_WindowRefresh(Ctx(), "WndOption", nullptr, 0);
        break;
    case 2:
        Flip(&s.MUSIC_PLAY);
        mnu_MusicStart();  // stops the music when it is off
        music_SetVolume(s.MUSIC_PLAY ? s.MUSIC_VOLUME : 0);
        break;
    case 3: Wrap(&s.MEMORY_USAGE, step, 2); break;
    case 4:
        Wrap(&s.GAME_RESOLUTION, step, 2);
        // Skips 1024 when it is not allowed: stepping down lands on 1, stepping up or step 0 lands
        // on 0. Resolution 1 with step +1 goes 2, then 0; resolution 0 with step -1 goes 2, then
        // 1.
        if (s.GAME_RESOLUTION == 2 && !menu_Process.mnu_main.mnu_Allow1024) s.GAME_RESOLUTION = step < 0 ? 1 : 0;
        break;
    case 5:
        // Only flips with a card, and ThreeDRows in the final text refresh may turn it off again.
        if (o.card) Flip(&s.ENABLE_3D);
        break;
    case 7: Flip(&s.JOYSTICK_ENABLE); break;
    case 8:
        // Wraps over all layout records and applies the new layout at once.
        Wrap(&s.JOYSTICK_LAYOUT, step, INMAP_JOYSTICK_LAYOUT_COUNT - 1);
        inmap_JoystickLayoutSet(s.JOYSTICK_LAYOUT);
        break;
    case 9: Wrap(&s.THROTTLE_ENABLE, step, 2); break;
    case 10: Flip(&s.RUDDER_ENABLE); break;
    case 11: Flip(&s.STEER_WITH_RUDDER); break;
    case 12: Flip(&s.BLACKOUTS); break;
    case 13: Flip(&s.AUTO_SHOOTLIST); break;
    case 14: Flip(&s.AUTO_GEAR); break;
    case 15: Flip(&s.UNBALANCED_LOADOUTS); break;
    case 16: Flip(&s.FLAMEOUTS); break;
    case 17: Flip(&s.FLATSPINS); break;
    case 19: Flip(&s.AUX_VOICE_DIALOG); break;
    case 20: Flip(&s.TRIGGER_FIRES_CURRENT_WEAPON); break;
    case 21: Flip(&s.SMOOTH_COCKPIT_CAMERA); break;
    case 22: Flip(&s.EASY_TARGET_CUE); break;
    case 25:
    case 26: {
        if (!o.card) break;
        // Code 25 takes the previous card and 26 the next, wrapping to the list's tail or head at
        // either end. The card's file name is saved and the hardware depth is reset to 16.
        _APP_HW3D_ENTRY* e = code == 25 ? o.card->prev : o.card->next;
        if (!e) e = code == 25 ? hw3dlist_Process.app_Hw3dList.tail : hw3dlist_Process.app_Hw3dList.head;
        if (!e) break;
        app_Hw3dSelect(e);
        app_Hw3dModeApply();
        o.card = hw3dlist_Process.app_Hw3dSelected;
        if (e->fileName) snprintf(s.HW3D_DLL_FILENAME, sizeof s.HW3D_DLL_FILENAME, "%s", e->fileName);
        s.BITDEPTH_HARDWARE = 16;
        break;
    }
    case 27:
    case 28:
        // Floored at 0 before the mode is applied.
        s.CARD_NUMBER += code == 27 ? -1 : 1;
        if (s.CARD_NUMBER < 0) s.CARD_NUMBER = 0;
        app_Hw3dModeApply();
        // The mode the card took, so that the setting never runs past it.
        if (o.card) s.CARD_NUMBER = o.card->modeIndex;
        break;
    case 29:
    case 30:
        if (!s.ENABLE_3D) break;
        // Both codes cycle the hardware depth, and only with 3D on. 16 becomes 32 only if the card
        // passes a 640x480 32-bit mode test; any other depth is left alone.
        if (s.BITDEPTH_HARDWARE == 32)
            s.BITDEPTH_HARDWARE = 16;
        else if (s.BITDEPTH_HARDWARE == 16 && CardMode(640, 480, 32, 0))
            s.BITDEPTH_HARDWARE = 32;
        break;
    default: break;  // 18 and the rest: no setting
    }
    // Every toggle ends with a full text and button refresh.
    mnu_OptPageTexts();
}

// 2 flips force feedback, 0 takes the previous joystick, and any other value takes the next. At
// either end of the list the joystick stays, without wrapping. mnu_OptKnobsRead then saves the
// chosen instance GUID.
void cbOptJoy(int32_t which) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    if (which == 2) {
        Flip(&settings_Process.app_Settings.feedbackOff);
    } else if (o.joystick) {
        _EJOY_INFO* next = which == 0 ? o.joystick->prev : o.joystick->next;
        if (next) o.joystick = next;
    }
    ejoy_DeviceSelect(o.joystick);
    mnu_OptKnobsRead();
    mnu_OptPageTexts();
}

// ---------------------------------------------------------------------------
// Dialogs.

void cbOptRevert(int32_t) { Confirm(mnu_OptRemapBuild, "OPT_REVERT_CONFIRM"); }
// The defaults, like the revert above, run only after OK through DialogClose(true), with -1.
void cbOptDefaultAll(int32_t) { Confirm(mnu_OptDefaultsAll, "OPT_DEFAULT_CONFIRM"); }
void cbOptOk(int32_t) { DialogClose(true); }

// Closes without running the pending action, which DialogClose clears.
void cbOptCancel(int32_t) {
    if (Ctx()) mnu_WindowHide(Ctx(), "WndDlg");
    DialogClose(false);
}

// The 3D dialog never has a pending action, so it closes without running one.
void cbOptVidOK(int32_t) {
    if (Ctx()) mnu_WindowHide(Ctx(), "Wnd3DDlg");
    DialogClose(false);
}

void cbOptVidQuestion(int32_t) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    if (o.dialogOpen || o.pageLock) return;
    DialogOpen("Wnd3DDlg");
    o.pending = nullptr;
    int32_t status = StartStatus();
    const char* driver = Str("OPT_3D_DRIVER");
    const char* detected = Str("OPT_3D_DETECTED");
    const char* label = Str("OPT_STATUS");
    if (status == -8) {
        const char* t = Str("OPT_3D_NOTDETECTED");
        DialogLine(0, t != nullptr, "%s", t);
    } else if (hw3d_Process.hw3d_Loaded && hw3d_Process.hw3d_Descriptor.option && hw3d_Process.hw3d_Descriptor.option(4, 0)) {
        const char* sli = Str("OPT_SLI");
        DialogLine(0, driver && detected && sli, "%s: %s (%s)", driver, detected, sli);
    } else {
        DialogLine(0, driver && detected, "%s: %s", driver, detected);
    }
    if (status == 0) {
        const char* working = Str("OPT_3D_WORKING");
        const char* state = Str(settings_Process.app_Settings.ENABLE_3D ? "ENABLED" : "DISABLED");
        DialogLine(1, label && working && state, "%s: %s ( %s )", label, working, state);
    } else if (status == -8) {
        const char* na = Str("NOT_AVAIL");
        DialogLine(1, label && na, "%s: %s", label, na);
    } else {
        char key[32];
        // The error key uses the status's absolute value: status -3 looks up OPT_3D_ERROR3, and
        // OPT_3D_ERROR1 is used when that key is missing.
        snprintf(key, sizeof key, "OPT_3D_ERROR%d", status < 0 ? -status : status);
        const char* error = Str(key) ? Str(key) : Str("OPT_3D_ERROR1");
        DialogLine(1, label && error, "%s: %s ( %d )", label, error, (int)status);
    }
    const char* avail = Str("OPT_3D_AVAILRES");
    DialogLine(2, avail != nullptr, "%s", avail);
    const struct {
        int32_t w, h;
        const char* key;
    } kModes[3] = {{640, 480, "OPT_RES_640"}, {800, 600, "OPT_RES_800"}, {1024, 768, "OPT_RES_1024"}};
    const char* zbuffer = Str("OPT_3D_HASZBUFF");
    for (int32_t i = 0; i < 3; i++) {
        // Cleared first, so a mode the card lacks shows an empty line instead of text from an
        // earlier opening.
        g_3dLines[3 + i][0] = 0;
        if (!CardMode(kModes[i].w, kModes[i].h, 16, 0)) continue;
        const char* res = Str(kModes[i].key);
        if (CardMode(kModes[i].w, kModes[i].h, 16, 1))
            DialogLine(3 + i, res && zbuffer, "%s %s", res, zbuffer);
        else
            DialogLine(3 + i, res != nullptr, "%s", res);
    }
    SetLine("Txt3DDlgLine1", 0);
    SetLine("Txt3DDlgLine2", 1);
    SetLine("Txt3DDlgLine3a", 2);
    SetLine("Txt3DDlgLine3", 3);
    SetLine("Txt3DDlgLine4", 4);
    SetLine("Txt3DDlgLine5", 5);
}

// Copies format, putting argument in place of the first %s (an empty string when argument is null)
// and turning %% into %; any later %s is copied as it stands. "Revert %s?" with "Keys" gives
// "Revert Keys?". A null format or output that does not fit writes kError and returns -1, and a
// null or empty buffer returns -1 untouched.
int32_t mnu_OptFormat(char* out, size_t size, const char* format, const char* argument) {
    if (!out || size == 0) return -1;
    size_t n = 0;
    bool used = false, fits = format != nullptr;
    for (const char* f = format; fits && f && *f; f++) {
        const char* piece = f;
        size_t len = 1;
        if (f[0] == '%' && f[1] == '%') {
            f++;
        } else if (f[0] == '%' && f[1] == 's' && !used) {
            piece = argument ? argument : "";
            len = strlen(piece);
            used = true;
            f++;
        }
        // >= keeps one byte for the terminator: with size 8, seven characters fit.
        if (n + len >= size) {
            fits = false;
            break;
        }
        memcpy(out + n, piece, len);
        n += len;
    }
    if (!fits) {
        snprintf(out, size, "%s", kError);
        return -1;
    }
    out[n] = 0;
    return 0;
}

// ---------------------------------------------------------------------------
// The state.

namespace {

// The screen's draw routine, used both for each frame and as the transition's callback. Clearing
// pageLock at the end permits the next page change only after a frame has drawn. The page texts
// are skipped while a dialog is open.
void OptPage(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    MnuContext* c = Ctx();
    if (!c) return;
    // The dimming panel first, the dialog over it.
    if (mnu_PopupDraw(c)) {
        mnu_WindowRefresh(c, "WndDlg", nullptr, 0);
        mnu_WindowRefresh(c, "Wnd3DDlg", nullptr, 0);
    }
    mnu_Draw(c);
    mnu_WindowTextDraw(c, "WndOption");
    if (o.dialogOpen) {
        mnu_WindowTextDraw(c, "WndDlg");
        mnu_WindowTextDraw(c, "Wnd3DDlg");
    } else if (o.page >= 5) {
        mnu_WindowTextDraw(c, "WndOptionRemap");
        // Outlines the remap list as a box from (63,121) to (480,374).
        draw_ClipLineC(63, 121, 480, 121, kHighlightSlot);
        draw_ClipLineC(480, 121, 480, 374, kHighlightSlot);
        draw_ClipLineC(480, 374, 63, 374, kHighlightSlot);
        draw_ClipLineC(63, 374, 63, 121, kHighlightSlot);
    } else {
        char name[MNU_NAME];
        snprintf(name, sizeof name, "WndOptionPage%d", (int)o.page);
        mnu_WindowTextDraw(c, name);
    }
    mnu_ImageAreasDraw(c);
    o.pageLock = 0;
}

// Ties each value area to its two arrow buttons.
void Links(MnuContext* c) {
    for (const auto& l : kLinks) {
        mnu_ButtonTextAreaSet(c, l.area, l.left);
        mnu_ButtonTextAreaSet(c, l.area, l.right);
    }
    for (const char* row : kOtherRows) {
        char area[MNU_NAME], left[MNU_NAME], right[MNU_NAME];
        snprintf(area, sizeof area, "TxtOpt%s", row);
        snprintf(left, sizeof left, "BtnOpt%sLeft", row);
        snprintf(right, sizeof right, "BtnOpt%sRight", row);
        mnu_ButtonTextAreaSet(c, area, left);
        mnu_ButtonTextAreaSet(c, area, right);
    }
}

// Skips any pair whose text area or panel window is missing.
void Placement(MnuContext* c) {
    for (const auto& p : kPlacement) {
        MnuTextArea* a = mnu_TextAreaFind(c, p.area);
        MnuWindow* w = mnu_WindowFind(c, p.panel);
        if (!a || !w) continue;
        a->left = w->x;
        a->top = w->y;
        a->right = w->x + w->width;
        a->bottom = w->y + w->height;
    }
}

}  // namespace

// Resets the screen state before anything reads it. Throttle use is saved and turned off until
// leave restores it. Knobs, knob size and zones must exist before the page change below, which
// enables zones and places nothing itself.
void mnu_OptionEnter(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    MnuContext* c = Ctx();
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    o.mapChanged = 0;
    o.dialogOpen = 0;
    o.pending = nullptr;
    o.pageLock = 0;
    o.capturing = 0;
    o.captureAction = nullptr;
    o.captureRow = -1;
    inmap_ResourceLoad();
    music_SetVariable(0, 1);
    if (c) {
        mnu_WindowsCloseAll(c);
        mnu_WindowOpen(c, "WndOption");
        mnu_WindowShow(c, "WndOption");
        mnu_CursorSet(c, "Cursor1");
    }
    mnu_AcceptKeyCallbackSet(nullptr);
    mnu_CancelKeyCallbackSet(cbOptAccept);
    inmap_MapOpen();
    o.savedThrottle = input_Process.inmap.inmap_UseThrottle;
    input_Process.inmap.inmap_UseThrottle = 0;

    o.knobWidth = o.knobHeight = 0;
    for (int32_t i = 0; i < MNU_OPT_SLIDERS; i++) o.knobs[i] = c ? mnu_ImageAreaFind(c, kSliders[i].knob) : nullptr;
    // All sliders use the first knob's size: its image's width and the height of one frame.
    if (MnuImageArea* k = o.knobs[0]; k && k->image) {
        o.knobWidth = k->image->width;
        // A frame count of 0 or less counts as 1, so an image 60 high with 3 frames gives a knob
        // 20 high.
        int32_t frames = k->image->frameCount > 0 ? k->image->frameCount : 1;
        o.knobHeight = k->image->height / frames;
    }
    o.remapKnob = c ? mnu_ImageAreaFind(c, "WndOptRemapKnob") : nullptr;
    if (c) Placement(c);
    ZonesCreate();
    // Placed only after the zones and the knob size are known, from each setting's current value.
    for (int32_t id = 1; id <= MNU_OPT_SLIDERS; id++)
        KnobPlace(id, mnu_OptSliderKnobX(id, *SliderSetting(id), o.knobWidth));
    o.top = 0;
    mnu_OptRemapKnobPlace(MNU_OPT_KNOB_TOP);

    // 1024 is turned into 800 when it is not allowed.
    if (settings_Process.app_Settings.GAME_RESOLUTION == 2 && !menu_Process.mnu_main.mnu_Allow1024) settings_Process.app_Settings.GAME_RESOLUTION = 1;
    o.joystick = ejoy_InfoFindByGuid(settings_Process.app_Settings.JOYSTICK_INSTANCE);
    o.card = hw3dlist_Process.app_Hw3dSelected;
    o.page = 1;
    // pageLock was cleared above, so this change always runs and writes the first page's texts.
    mnu_OptPageChange(0);
    o.keyWatch = ekey_WatchdogAdd(mnu_OptKeyWatch);
    o.joyWatch = ejoy_WatchdogAdd(mnu_OptJoyWatch);
    // Without a context, the button links and the transition are skipped.
    if (!c) return;
    Links(c);
    mnu_Update(c);
    mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndOption", OptPage, "TRANSITION_IN", nullptr);
}

// Returns 1 once the leave flag is set, otherwise updates the menu and returns 0; the remap scroll
// buttons are updated only on pages 5 and above.
int32_t mnu_OptionFrame(void) {
    app_PumpMessagesEx();
    if (menu_Process.mnu_main.mnu_LeaveFlag) return 1;
    if (menu_Process.mnu_option.mnu_Option.page >= 5) mnu_OptScrollButtonsUpdate();
    if (menu_Process.mnu_tables.mnu_Context) mnu_Update(menu_Process.mnu_tables.mnu_Context);
    return 0;
}

// Skipped without a context.
void mnu_OptionDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    mnu_ScreenDraw(OptPage);
}

void mnu_OptionLeave(void) {
    MnuOptionState& o = menu_Process.mnu_option.mnu_Option;
    // One last read, so the final knob positions reach the settings before the zones and knobs go.
    mnu_OptKnobsRead();
    ZonesRemove();
    mnu_PopupClear();
    input_Process.inmap.inmap_UseThrottle = o.savedThrottle;
    mnu_OptMapWrite();
    mnu_OptListFree();
    inmap_MapClose();
    ekey_WatchdogRemove(o.keyWatch);
    ejoy_WatchdogRemove(o.joyWatch);
    o.keyWatch = nullptr;
    o.joyWatch = nullptr;
    mnu_OptCaptureEnd(0);
    // Music volume is restored from the settings as they now stand, 0 when music is off.
    music_SetVolume(settings_Process.app_Settings.MUSIC_PLAY ? settings_Process.app_Settings.MUSIC_VOLUME : 0);
    music_SetVariable(0, 0);
    for (MnuImageArea*& k : o.knobs) k = nullptr;
    o.remapKnob = nullptr;
}

