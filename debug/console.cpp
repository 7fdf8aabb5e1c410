// The developer console: typed words looked up in the plain table, then the
// hidden table (names kept scrambled), the overlay toggles and the damage
// word. Most commands answer with a numbered game text on the debug ring.
#include "debug/console.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "base/cvar.h"
#include "base/life.h"
#include "base/text.h"
#include "cockpit/avion.h"
#include "debug/cheat.h"
#include "debug/cheat_local.h"
#include "debug/dbgobj.h"
#include "debug/dbgoverlay.h"
#include "debug/dbgpage.h"
#include "debug/dbgreadout.h"
#include "debug/dbgtext.h"
#include "debug/timecomp.h"
#include "debug/debug_state.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "display/rast.h"
#include "display/vid.h"
#include "input/ejoy.h"
#include "input/ffb.h"
#include "input/inmap.h"
#include "input/inmapfile.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/levelcolours.h"
#include "render/render.h"
#include "base/app.h"
#include "base/settings.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// The player object's model link, switched between its own model and the
// model of the target it had when the switch was made: of the client's
// level, whose objects and models it points into.
struct ModelSwap {
    ObjectRecord* object;
    // The client's level run number at the time of the swap. A swap recorded in an earlier run
    // never counts as current, even if the same object address comes back.
    uint32_t run;
    _PAK_HEADER* own;
    _PAK_HEADER* other;
    bool operator==(const ModelSwap&) const = default;
};
struct DebugConsoleClientLevel {
    ModelSwap swap{};
    bool operator==(const DebugConsoleClientLevel&) const = default;
};
// Lives as long as the client level. The LIFE_RESET below clears it at the level's end, so
// `object` never outlives the level it points into.
DebugConsoleClientLevel debug_console_ClientLevel;
LIFE_RECORD(LIFE_CLIENT_LEVEL, debug_console_ClientLevel)

void ConsoleLevelForget(void) { debug_console_ClientLevel = {}; }
LIFE_RESET(LIFE_CLIENT_LEVEL, ConsoleLevelForget, "console")

struct ConCommand {
    const char* name;
    const char* help;
    void (*handler)(void);
};
struct ConToggle {
    const char* name;
    const char* help;
    ConOverlayRoutine routine;
};
struct ConSubstring {
    const char* text;
    const char* help;
    void (*handler)(const char* text);
};

// Key of the hidden names.
const char kConsoleKey[] = "krx console desk";

// Several switches act only when this is true. When it is false they return without any message.
bool SinglePlayer(void) { return world_Process.level.level_GameMode.singlePlayer != 0; }

// Flips a word of the block, shows on or off and returns the new state.
int32_t Flip(int32_t& word, int32_t on, int32_t off) {
    // Any nonzero value counts as on and becomes 0; zero becomes 1. The on or off text is printed
    // by game text number.
    word = word ? 0 : 1;
    con_PrintString(word ? on : off);
    return word;
}
// Outside single player the word stays as it is and nothing is printed.
void FlipSingle(int32_t& word, int32_t on, int32_t off) {
    if (SinglePlayer()) Flip(word, on, off);
}
// A switch of the registry.
int32_t& Switch(CvarId id) { return cvar_Switches[id].value; }
// Flips the word in the same way as Flip, but prints no message.
void FlipQuiet(int32_t& word) { word = word ? 0 : 1; }

// ---- Plain commands ----

void Blur(void) { Flip(Switch(CVAR_BLUR), 938, 939); }

void Mmx(void) {
    // Without MMX the switch is not touched at all; game text 947 is the only answer.
    if (!app_Process.app_Record.mmxPresent) {
        con_PrintString(947);
        return;
    }
    // Start-up draws with the MMX span loops; the flag set means the
    // integer ones. Only the 8-bit modes have both.
    Flip(Switch(CVAR_MMX_BLITTERS), 948, 949);
    // In any other pixel mode only the switch changes. The span loops are picked again only for
    // the two 8-bit modes.
    if (rast_Process.poly_PixelMode != POLY_MODE_8 && rast_Process.poly_PixelMode != POLY_MODE_8_MMX) return;
    if (cvar_Get(CVAR_MMX_BLITTERS))
        render_PixelMode1C();
    else
        render_PixelMode2C();
}

void GuidOfActive(void) {
    // Saves the active device's instance GUID in the settings. With no active device, the saved
    // GUID is zeroed.
    if (input_Process.ejoy.ejoy_ActiveDevice)
        memcpy(settings_Process.app_Settings.JOYSTICK_INSTANCE, input_Process.ejoy.ejoy_ActiveDevice->instanceGuid, sizeof settings_Process.app_Settings.JOYSTICK_INSTANCE);
    else
        memset(settings_Process.app_Settings.JOYSTICK_INSTANCE, 0, sizeof settings_Process.app_Settings.JOYSTICK_INSTANCE);
}

void JoystickReset(void) {
    // Puts the axis calibration back to its defaults before the devices are restarted.
    memcpy(input_Process.ejoy.ejoy_AxisSettings, ejoy_CalibrationDefaults, sizeof input_Process.ejoy.ejoy_AxisSettings);
    con_PrintString(966);
    // Force feedback is shut down before the joystick layer and started again after it. The
    // joystick layer is brought up first on the way back.
    ffb_Shutdown();
    ejoy_Shutdown();
    ejoy_Init(app_Process.app_Record.instance, app_Process.app_MainHwnd);
    ffb_Init(20);
    // Reselects the device saved in the settings if it is still present. Otherwise it saves
    // whichever device is active now, or zeros when there is none.
    if (_EJOY_INFO* info = ejoy_InfoFindByGuid(settings_Process.app_Settings.JOYSTICK_INSTANCE))
        ejoy_DeviceSelect(info);
    else
        GuidOfActive();
}

void Joystick(void) {
    // The settings word is flipped, and the new 0 or 1 is copied into the input layer's enable
    // flag. The rudder and throttle below work the same way.
    input_Process.ejoy.ejoy_EnableFlag = Flip(settings_Process.app_Settings.JOYSTICK_ENABLE, 967, 968);
}
void Rudder(void) { input_Process.inmap.inmap_UseRudder = Flip(settings_Process.app_Settings.RUDDER_ENABLE, 969, 970); }
void Throttle(void) { input_Process.inmap.inmap_UseThrottle = Flip(settings_Process.app_Settings.THROTTLE_ENABLE, 971, 972); }

void Feedback(void) {
    // Flips the "off" flag, so a value of 0 means feedback is wanted.
    settings_Process.app_Settings.feedbackOff = settings_Process.app_Settings.feedbackOff ? 0 : 1;
    // Effects are computed only when feedback was just turned on and the active device reports
    // force feedback.
    if (!settings_Process.app_Settings.feedbackOff && input_Process.ejoy.ejoy_ActiveDevice && input_Process.ejoy.ejoy_ActiveDevice->forceFeedback) {
        ffb_ActiveCompute(1);
        return;
    }
    // Any other case stops the active device's effects and turns the computation off.
    ejoy_InfoEffectsStop(input_Process.ejoy.ejoy_ActiveDevice);
    ffb_ActiveCompute(0);
}

void JoystickStep(bool next) {
    _EJOY_INFO* d = input_Process.ejoy.ejoy_ActiveDevice;
    // Both ends wrap. "Next" from the tail, or with no active device, goes to the head; "prev"
    // from the head goes to the tail.
    if (next)
        d = d && d->next ? d->next : input_Process.ejoy.ejoy_InfoHead;
    else
        d = d && d->prev ? d->prev : input_Process.ejoy.ejoy_InfoTail;
    if (d) ejoy_DeviceSelect(d);
    // Runs even when the device list is empty, so the saved GUID always follows the active device,
    // or becomes zero.
    GuidOfActive();
}
void JoystickPrev(void) { JoystickStep(false); }
void JoystickNext(void) { JoystickStep(true); }

void LayoutStep(int32_t delta) {
    int32_t n = input_Process.inmap.inmap_JoystickLayout + delta;
    // Wraps both ways. With 4 layouts, stepping back from 0 gives 3 and stepping on from 3 gives
    // 0. The new index is applied, then stored in both the input state and the settings.
    if (n < 0) n = INMAP_JOYSTICK_LAYOUT_COUNT - 1;
    if (n >= INMAP_JOYSTICK_LAYOUT_COUNT) n = 0;
    inmap_JoystickLayoutSet(n);
    input_Process.inmap.inmap_JoystickLayout = n;
    settings_Process.app_Settings.JOYSTICK_LAYOUT = n;
    // The record at that position of the table, as stored.
    if (const char* name = inmap_JoystickLayouts[n].name) dbg_TextPrint(name);
}
void LayoutPrev(void) { LayoutStep(-1); }
void LayoutNext(void) { LayoutStep(1); }

void Blackout(void) { FlipSingle(settings_Process.app_Settings.BLACKOUTS, 985, 986); }
void AutoGear(void) { FlipQuiet(settings_Process.app_Settings.AUTO_GEAR); }
void SoundCue(void) { Flip(settings_Process.app_Settings.AVIONICS_SOUND_CUES, 991, 992); }
void Balance(void) { Flip(settings_Process.app_Settings.UNBALANCED_LOADOUTS, 993, 994); }
void Flatspin(void) { Flip(settings_Process.app_Settings.FLATSPINS, 997, 998); }
void Flameout(void) { Flip(settings_Process.app_Settings.FLAMEOUTS, 995, 996); }

void Resize(int32_t width, int32_t height) {
    // On the 3D card the card's own mode test decides; the mode change then
    // keeps the card.
    const _DRAW_SURFACE& s = otw_Process.otw_State.screen;
    // If the mode test fails, the mode is not changed and nothing is printed.
    if (otw_CheckMode(width, height, s.bytesPerPixel, otw_Process.otw_State.windowed, hw3d_Process.hw3d_Active ? 1 : 0) != 0) return;
    if (otw_SetDisplayMode(OTW_MODE_WIDTH | OTW_MODE_HEIGHT, width, height, 0, 0, 0) != 0) return;
    // The app's width and height change only after the display mode was actually set.
    app_Process.app_Record.width = width;
    app_Process.app_Record.height = height;
    // The colour tables are rebuilt for the new mode. The palette is realized again only for 1
    // byte per pixel, and the viewport is reset last.
    level_ColourTablesBuild();
    if (otw_Process.otw_State.screen.bytesPerPixel == 1) vid_RealizePalette();
    otw_ResetViewport();
}
void Mode640(void) { Resize(640, 480); }
void Mode800(void) { Resize(800, 600); }
void Mode1024(void) { Resize(1024, 768); }

void Greeting1(void) { con_PrintString(950); }
void Greeting2(void) { con_PrintString(951); }
void Greeting3(void) { con_PrintString(952); }
void Greeting4(void) { con_PrintString(953); }

void Fast(void) { FlipSingle(Switch(CVAR_FAST_MODE), 1014, 1015); }
void WeaponOverlay(void) { FlipSingle(Switch(CVAR_WEAPON_OVERLAY), 1006, 1007); }
void BombOverlay(void) {
    if (!SinglePlayer()) return;
    if (Flip(Switch(CVAR_BOMB_OVERLAY), 1008, 1009)) {
        dbg_BombDebugOn();
        dbg_TextPrint("BOMB OVERLAY: ENABLED");
    } else {
        dbg_BombDebugOff();
    }
}
void ObjectOverlay(void) { FlipSingle(Switch(CVAR_OBJECT_OVERLAY), 1010, 1011); }

void ShowThrottle(void) { FlipQuiet(settings_Process.app_Settings.SHOW_THROTTLE); }
void ShowVelocity(void) { FlipQuiet(settings_Process.app_Settings.SHOW_VELOCITY); }
void ShowGroundspeed(void) { FlipQuiet(settings_Process.app_Settings.SHOW_GROUNDSPEED); }
void ShowFuel(void) { FlipQuiet(settings_Process.app_Settings.SHOW_FUEL); }
void ShowFuelUsage(void) { FlipQuiet(settings_Process.app_Settings.SHOW_FUEL_USAGE); }
void ShowAltitude(void) { FlipQuiet(settings_Process.app_Settings.SHOW_ALTITUDE); }
void ShowAoa(void) { FlipQuiet(settings_Process.app_Settings.SHOW_AOA); }
void ShowMach(void) { FlipQuiet(settings_Process.app_Settings.SHOW_MACH); }
void ShowDefault(void) {
    // Default: only the throttle readout is shown.
    settings_Process.app_Settings.SHOW_THROTTLE = 1;
    settings_Process.app_Settings.SHOW_VELOCITY = settings_Process.app_Settings.SHOW_GROUNDSPEED = settings_Process.app_Settings.SHOW_FUEL = 0;
    settings_Process.app_Settings.SHOW_FUEL_USAGE = settings_Process.app_Settings.SHOW_ALTITUDE = settings_Process.app_Settings.SHOW_AOA = settings_Process.app_Settings.SHOW_MACH = 0;
}

void Hw3dReset(void) {
    // Does nothing, not even print, unless the card's driver is loaded. Once it is loaded, message
    // 980 is printed even when there is no control routine to call.
    if (!hw3d_Process.hw3d_Loaded) return;
    if (hw3d_Process.hw3d_Descriptor.control) hw3d_Process.hw3d_Descriptor.control(1);
    con_PrintString(980);
}

void VirtualKeys(void) { FlipQuiet(debug_Process.dbgobj.dbg_DebugKeyTextShown); }

const ConCommand kPlain[] = {
    {"blur", "Turn on/off blur.", Blur},
    {"mmx", "Turn on/off MMX blitters.", Mmx},
    {"joystick reset", "To reset the joystick.", JoystickReset},
    {"joystick", "To enable/disable the joystick.", Joystick},
    {"rudder", "To enable/disable the rudder.", Rudder},
    {"throttle", "To enable/disable the throttle.", Throttle},
    {"feedback", "Enable/Disable force feedback", Feedback},
    {"joystick prev", "To select the prev joystick", JoystickPrev},
    {"joystick next", "To select the next joystick", JoystickNext},
    {"joystick layout prev", "To select the prev joystick layout", LayoutPrev},
    {"joystick layout next", "To select the next joystick layout", LayoutNext},
    {"blackout", "Enable/Disable blackouts", Blackout},
    {"autogear", "Enable/Disable auto gear", AutoGear},
    {"sound cue", "Enable/Disable avionics sound cues", SoundCue},
    {"balance", "Enable/Disable unbalanced loadouts", Balance},
    {"flatspin", "Enable/Disable flatspins", Flatspin},
    {"flameout", "Enable/Disable Flamouts", Flameout},
    {"640", "To go to 640x480 mode.", Mode640},
    {"800", "To go to 800x600 mode.", Mode800},
    {"1024", "To go to 1024x768 mode.", Mode1024},
    {"krx hello", "", Greeting1},
    {"krx about", "", Greeting2},
    {"krx build", "", Greeting3},
    {"krx thanks", "", Greeting4},
    {"fast", "Enable/Disable fast mode", Fast},
    {"weapon overlay", "Enable/Disable weapon overlay", WeaponOverlay},
    {"bomb overlay", "Enable/Disable bomb overlay", BombOverlay},
    {"object overlay", "Enable/Disable object overlay", ObjectOverlay},
    {"show throttle", "To show/hide the throttle.", ShowThrottle},
    {"show velocity", "To show/hide the velocity.", ShowVelocity},
    {"show groundspeed", "To show/hide the groundspeed.", ShowGroundspeed},
    {"show fuel", "To show/hide the fuel.", ShowFuel},
    {"show fuel usage", "To show/hide the fuel usage.", ShowFuelUsage},
    {"show altitude", "To show/hide the altitude.", ShowAltitude},
    {"show aoa", "To show/hide the aoa.", ShowAoa},
    {"show mach", "To show/hide the mach.", ShowMach},
    {"show default", "To reset overlay defaults.", ShowDefault},
    {"hw3dreset", "Reset hw3d cache", Hw3dReset},
    {"virtualkeys", "Virtual Key Debugging", VirtualKeys},
    {nullptr, nullptr, nullptr},
};
// The count includes the null end record, which con_Execute uses to stop. Adding or removing a
// command means changing this number too.
static_assert(sizeof kPlain / sizeof kPlain[0] == 40, "39 plain commands and the end record");

// ---- Hidden commands ----

void HiddenUnlimited(void) { FlipSingle(Switch(CVAR_UNLIMITED_STORES), 960, 961); }
void HiddenReload(void) {
    if (!SinglePlayer()) return;
    cheat_ReloadAction();
    con_PrintString(940);
}
void HiddenRefuel(void) {
    if (!SinglePlayer()) return;
    plane_Refuel();
    con_PrintString(941);
}
void HiddenFlag2(void) { FlipSingle(Switch(CVAR_NO_DAMAGE), 942, 943); }
void HiddenNoCrash(void) {
    if (!SinglePlayer()) return;
    con_PrintString(con_NoCrashToggle() ? 1016 : 1017);
}
void HiddenHeal(void) {
    if (!SinglePlayer()) return;
    cheat_HealAction();
    con_PrintString(944);
}
void HiddenFlag3(void) { FlipSingle(Switch(CVAR_NO_COLLISION), 945, 946); }
void HiddenDebugFlag(void) { Flip(Switch(CVAR_PARTICLE_BOXES), 1018, 1019); }

void HiddenSwap(void) {
    ObjectRecord* o = net_Process.client.Client_PlayerObject;
    if (!o) return;
    ModelSwap& swap = debug_console_ClientLevel.swap;
    const bool swapped =
        swap.object == o && swap.run == net_Process.client.Client_LevelRunNumber && swap.other && o->model == swap.other;
    if (swapped) {
        o->model = swap.own;
        con_PrintString(1019);
        return;
    }
    if (!o->target || !o->target->model) return;
    swap = {o, net_Process.client.Client_LevelRunNumber, o->model, o->target->model};
    o->model = swap.other;
    con_PrintString(1018);
}
void HiddenCockpit(void) { avion_ConsoleHookCall(); }

// These names are not compared as typed. cheat_KeyedCompare matches the input against each stored
// name using kConsoleKey, so a new entry must be stored in that same keyed form.
const ConCommand kHidden[] = {
    {"zrlyadplst", "", HiddenUnlimited},
    {"phkyato", "", HiddenReload},
    {"rrhtrw", "", HiddenRefuel},
    {"euwrxzr", "", HiddenFlag2},
    {"dhsytvv", "", HiddenNoCrash},
    {"ndlhtlt", "", HiddenHeal},
    {"mywwpimce", "", HiddenFlag3},
    {"jdfyqirz", "", HiddenDebugFlag},
    {"qzsuebmu", "", HiddenSwap},
    {"eosxeysbsf", "", HiddenCockpit},
    {nullptr, nullptr, nullptr},
};

// The "off" entry has no routine, so it always clears the overlay hook. The name is matched
// case-sensitively.
const ConToggle kToggles[] = {
    {"off", "Turn off overlay.", nullptr},
    {nullptr, nullptr, nullptr},
};

// "damage N": damages system N of the player's aircraft. Any text with the
// word in it is taken (and not sent as chat); only text that begins with it
// and a number damages anything.
void Damage(const char* text) {
    // The text must begin with the word, in any case. con_Execute still counts any text that
    // contains the word as handled, even when this returns early.
    if (strncasecmp(text, "damage", 6) != 0) return;
    const char* p = text + 6;
    while (*p == ' ' || *p == '\t') p++;
    // A digit is needed, or a sign followed by a digit. "damage 3" and "damage -2" pass; "damage
    // x" and "damage" on its own do not.
    if (!((*p >= '0' && *p <= '9') || ((*p == '-' || *p == '+') && p[1] >= '0' && p[1] <= '9'))) return;
    errno = 0;
    const long v = strtol(p, nullptr, 10);
    // Values that overflow long, or that don't fit in int32_t, are dropped without a message.
    if (errno || v < INT32_MIN || v > INT32_MAX) return;
    const int32_t n = (int32_t)v;
    plane_ApplyDamageC(n);
    char line[64];
    text_Format("Damage %d Set", line, sizeof line, n);
    dbg_TextPrint(line);
}

const ConSubstring kSubstrings[] = {
    {"damage", "Take damage.", Damage},
    {nullptr, nullptr, nullptr},
};

// Developer words: each flips one switch of the developer overlays and names
// its new state on the debug text: the registry's switch of the same name,
// or a word or a byte of the overlays. A switch with a show routine is set
// through it.
struct DevWord {
    const char* name;
    int32_t* word;
    uint8_t* byte;
    void (*show)(int32_t on) = nullptr;
};
// An entry with neither a word nor a byte uses the registry switch of the same name. For example,
// "dev framerate" looks up cvar_Find("dev framerate").
const DevWord kDevWords[] = {
    {"dev framerate", nullptr, nullptr},
    {"dev cardstats", nullptr, nullptr},
    {"dev ai", nullptr, &debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_AI]},
    {"dev counters", nullptr, &debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_COUNTERS]},
    {"dev score", nullptr, &debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_TIME_SCORE]},
    {"dev triggers", nullptr, &debug_Process.dbgoverlay.dbg_OverlaySelect[DBG_SELECT_TRIGGERS], dbg_TriggerPageShow},
    {"dev hitpoints", nullptr, nullptr},
    {"dev signatures", nullptr, nullptr},
    {"dev paths", &debug_Process.dbgobj.dbg_DebugObjectsShown, nullptr},
    {nullptr, nullptr, nullptr},
};

void DevWordRun(const DevWord& d) {
    int32_t on = 0;
    int32_t* word = d.word;
    // The registry is searched only when no word and no byte are given. If no switch has the name,
    // nothing flips and "OFF" is shown.
    if (!word && !d.byte)
        if (CvarSwitch* s = cvar_Find(d.name)) word = &s->value;
    if (word) on = *word = *word ? 0 : 1;
    // For a byte entry, `on` is the inverse of the byte's current value. The byte is not written
    // at this point.
    if (d.byte) on = *d.byte ? 0 : 1;
    // A byte entry with a show routine ("dev triggers") hands the new state to that routine and
    // does not store the byte here. Other byte entries store it directly. Example: a byte of 0
    // gives on = 1, and the line "dev ai: ON".
    if (d.show)
        d.show(on);
    else if (d.byte)
        *d.byte = (uint8_t)on;
    char line[64];
    text_Format("%s: %s", line, sizeof line, d.name, on ? "ON" : "OFF");
    dbg_TextPrint(line);
}

// A format from the game data is used only when its one conversion takes a
// number.
bool OneNumber(const char* format) {
    // Counts the conversions. "Speed %d" gives 1 and passes; "%d %d" gives 2 and fails; "%s %d"
    // fails at the 's'.
    int32_t numbers = 0;
    for (const char* p = format; *p; p++) {
        if (*p != '%') continue;
        p++;
        // "%%" prints a literal percent and is not counted.
        if (*p == '%') continue;
        while (*p && strchr("-+ #0123456789.l", *p)) p++;
        // Only d, x and X take the one int32_t that con_PrintNumber passes. Any other conversion
        // rejects the whole format.
        if (*p == 'd' || *p == 'x' || *p == 'X')
            numbers++;
        else
            return false;
        if (!*p) break;
    }
    return numbers == 1;
}

}  // namespace

// Puts every registry switch of the server-level span back to its reset value.
void con_ClearToggles(void) { cvar_SpanReset(LIFE_SERVER_LEVEL); }

void con_PrintString(int32_t n) {
    // A negative number shows nothing. This lets callers pass -1 for "no message".
    if (n < 0) return;
    if (const char* text = level_GameText((uint32_t)n)) dbg_TextPrint(text);
}

void con_PrintNumber(int32_t n, int32_t value) {
    // The game text works as a printf format, so it is checked before use. An entry that is
    // missing, or whose conversions don't take exactly one number, shows nothing.
    const char* format = n >= 0 ? level_GameText((uint32_t)n) : nullptr;
    if (!format || !OneNumber(format)) return;
    char line[256];
    text_Format(format, line, sizeof line, value);
    dbg_TextLineAdd(line);
}

// Reads the console bit of the start-up options as 0 or 1.
int32_t con_NoCrash(void) { return (app_Process.app_StartupOptions & APP_OPTION_CONSOLE_TOGGLE) ? 1 : 0; }

int32_t con_NoCrashToggle(void) {
    // XOR flips only that one bit; the other start-up options stay as they are.
    app_Process.app_StartupOptions ^= APP_OPTION_CONSOLE_TOGGLE;
    return con_NoCrash();
}

// The tables are tried in a fixed order: plain words (exact, any case), hidden words (keyed),
// overlay toggles (exact, case-sensitive), substrings, developer words, then the readout words.
// The first match runs and returns 1. Null text, or text that matches nothing, returns 0.
int32_t con_Execute(const char* text) {
    if (!text) return 0;
    for (const ConCommand* c = kPlain; c->name; c++) {
        if (strcasecmp(text, c->name) == 0) {
            c->handler();
            return 1;
        }
    }
    // Hidden words are tried only after no plain command matched.
    for (const ConCommand* c = kHidden; c->name; c++) {
        if (cheat_KeyedCompare(text, c->name, kConsoleKey)) {
            c->handler();
            return 1;
        }
    }
    for (const ConToggle* t = kToggles; t->name; t++) {
        if (strcmp(text, t->name) == 0) {
            ConOverlayRoutine& hook = debug_Process.console.con_OverlayHook;
            // Choosing the routine that is already hooked turns it off again. A null routine
            // always clears the hook.
            hook = (t->routine && hook != t->routine) ? t->routine : nullptr;
            return 1;
        }
    }
    // A match anywhere in the text counts, so "take damage" is taken and handled here. Because
    // substrings come before the developer words, a developer word containing a substring would
    // never be reached.
    for (const ConSubstring* s = kSubstrings; s->text; s++) {
        if (strcasestr(text, s->text)) {
            s->handler(text);
            return 1;
        }
    }
    for (const DevWord* d = kDevWords; d->name; d++) {
        if (strcasecmp(text, d->name) == 0) {
            DevWordRun(*d);
            return 1;
        }
    }
    // The readout room gets the text last. Its answer decides whether the text counts as a
    // command.
    if (dbg_ReadoutWord(text)) return 1;
    return 0;
}
