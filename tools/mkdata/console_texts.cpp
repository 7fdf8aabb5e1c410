// The developer console's, time compression's, hat mode's and follow
// camera's texts in the game data file (items 377, 486, 487, 924 to 926 and
// 938 to 1019), and the scrambled engine message
// file the cheats show.
#include <cstring>

#include "debug/cheat.h"
#include "mkdata.h"

// Returns one entry per text: its item number, its key and the text shown. The item numbers have
// gaps, and most switches take an adjacent ON/OFF pair, but the order varies: 948 is MMX_OFF and
// 949 is MMX_ON. Item 377 holds a %d conversion, so whatever formats it must supply one integer.
// The follow camera keys count from 0 while their texts count from 1; for example, FOLLOW_CAMERA_0
// reads "FOLLOW CAMERA 1".
std::vector<MkGameText> mkdata_ConsoleTexts(void) {
    // The braced list builds the returned vector directly, so the texts keep the order written
    // here.
    return {
        {377, "TIME_COMPRESSION", "TIME COMPRESSION %dX"},
        {486, "HAT_MODE_POD", "HAT: SLEWS THE POD"},
        {487, "HAT_MODE_VIEW", "HAT: TURNS THE VIEW"},
        {924, "FOLLOW_CAMERA_0", "FOLLOW CAMERA 1"},
        {925, "FOLLOW_CAMERA_1", "FOLLOW CAMERA 2"},
        {926, "FOLLOW_CAMERA_2", "FOLLOW CAMERA 3"},
        {938, "CON_BLUR_ON", "BLUR ON"},
        {939, "CON_BLUR_OFF", "BLUR OFF"},
        {940, "CON_RELOADED", "STORES RELOADED"},
        {941, "CON_REFUELED", "FUEL TOPPED UP"},
        {942, "CON_NO_DAMAGE_ON", "NO DAMAGE ON"},
        {943, "CON_NO_DAMAGE_OFF", "NO DAMAGE OFF"},
        {944, "CON_HEALED", "AIRCRAFT REPAIRED"},
        {945, "CON_NO_COLLISIONS_ON", "NO COLLISIONS ON"},
        {946, "CON_NO_COLLISIONS_OFF", "NO COLLISIONS OFF"},
        {947, "CON_NO_MMX", "NO MMX ON THIS PROCESSOR"},
        {948, "CON_MMX_OFF", "MMX BLITTERS OFF"},
        {949, "CON_MMX_ON", "MMX BLITTERS ON"},
        {950, "CON_GREETING_1", "HELLO FROM THE FLIGHT LINE"},
        {951, "CON_GREETING_2", "KRX COMBAT FLIGHT"},
        {952, "CON_GREETING_3", "BUILT WITH CARE"},
        {953, "CON_GREETING_4", "THANKS FOR FLYING"},
        {960, "CON_UNLIMITED_ON", "UNLIMITED STORES ON"},
        {961, "CON_UNLIMITED_OFF", "UNLIMITED STORES OFF"},
        {966, "CON_JOY_RESET", "JOYSTICK RESET"},
        {967, "CON_JOY_ON", "JOYSTICK ENABLED"},
        {968, "CON_JOY_OFF", "JOYSTICK DISABLED"},
        {969, "CON_RUDDER_ON", "RUDDER ENABLED"},
        {970, "CON_RUDDER_OFF", "RUDDER DISABLED"},
        {971, "CON_THROTTLE_ON", "THROTTLE ENABLED"},
        {972, "CON_THROTTLE_OFF", "THROTTLE DISABLED"},
        {980, "CON_HW3D_RESET", "3D CARD CACHE RESET"},
        {985, "CON_BLACKOUT_ON", "BLACKOUTS ENABLED"},
        {986, "CON_BLACKOUT_OFF", "BLACKOUTS DISABLED"},
        {991, "CON_CUES_ON", "AVIONICS SOUND CUES ON"},
        {992, "CON_CUES_OFF", "AVIONICS SOUND CUES OFF"},
        {993, "CON_BALANCE_ON", "UNBALANCED LOADOUTS ALLOWED"},
        {994, "CON_BALANCE_OFF", "UNBALANCED LOADOUTS NOT ALLOWED"},
        {995, "CON_FLAMEOUT_ON", "FLAMEOUTS ENABLED"},
        {996, "CON_FLAMEOUT_OFF", "FLAMEOUTS DISABLED"},
        {997, "CON_FLATSPIN_ON", "FLATSPINS ENABLED"},
        {998, "CON_FLATSPIN_OFF", "FLATSPINS DISABLED"},
        {1006, "CON_WEAPON_OVL_ON", "WEAPON OVERLAY ON"},
        {1007, "CON_WEAPON_OVL_OFF", "WEAPON OVERLAY OFF"},
        {1008, "CON_BOMB_OVL_ON", "BOMB OVERLAY ON"},
        {1009, "CON_BOMB_OVL_OFF", "BOMB OVERLAY OFF"},
        {1010, "CON_OBJECT_OVL_ON", "OBJECT OVERLAY ON"},
        {1011, "CON_OBJECT_OVL_OFF", "OBJECT OVERLAY OFF"},
        {1014, "CON_FAST_ON", "FAST MODE ON"},
        {1015, "CON_FAST_OFF", "FAST MODE OFF"},
        {1016, "CON_NOCRASH_ON", "CRASHES DISABLED"},
        {1017, "CON_NOCRASH_OFF", "CRASHES ENABLED"},
        {1018, "CON_DEBUG_ON", "DEBUG SWITCH ON"},
        {1019, "CON_DEBUG_OFF", "DEBUG SWITCH OFF"},
    };
}

// Blank-separated words, each drawn on its own line: no line ends, which
// the font has no glyphs for.
std::string mkdata_EngineMessagePlain(void) {
    // Punctuation stays inside a word, so a run such as "THRUST-LAPSE:ALTITUDE,MACH" counts as one
    // word and is drawn as one line; only the blanks split it.
    return "KRX-FLIGHT-MODEL TURBOFAN+AFTERBURNER THRUST-LAPSE:ALTITUDE,MACH";
}

// Builds the plain message, scrambles it with the cheat key and writes it as ENGINE.MSG in dir.
// The result is whatever mkdata_WriteText returns, unchanged.
int mkdata_WriteEngineMessage(const std::string& dir) {
    std::string text = mkdata_EngineMessagePlain();
    // The scramble works in place on the string's own buffer, so the text must be a writable local
    // copy. mkdata_EngineMessagePlain returns a fresh string on each call.
    cheat_KeyedScrambleText(text.data(), cheat_Key);
    // The file holds only the scrambled bytes.
    return mkdata_WriteText(dir, "ENGINE.MSG", text);
}
