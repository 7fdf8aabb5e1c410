// The input state record and the action table with its handlers.
#include <cstring>

#include "base/cvar.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "input/instate.h"
#include "input/upcalls.h"

namespace {

// Every handler below writes through this one reference, so all of them fill in the same current
// input state record rather than a copy.
_INPUT_STATE& S = input_Process.actions.inmap_InputCurrent;

// The actions the rooms above carry out: queued for the flight's poll.
void Queue(int32_t kind, int32_t parameter = 0, int32_t flag = 0) {
    // Once the queue holds INPUT_ACTIONS_MAX entries, further actions are silently dropped until
    // the count is reset elsewhere; a negative count is also refused, so the index written below
    // is always inside the array.
    if (input_Process.actions.inmap_ActionCount < 0 || input_Process.actions.inmap_ActionCount >= INPUT_ACTIONS_MAX) return;
    // The entry is stored before the count is incremented, so with a count of 3 the action lands
    // in slot 3 and the count becomes 4.
    input_Process.actions.inmap_Actions[input_Process.actions.inmap_ActionCount++] = InputAction{kind, parameter, flag};
}

// Each instantiation is a distinct function pointer that queues its fixed kind with a zero
// parameter and flag; the float value and the first argument are ignored.
template <int32_t Kind>
void Flight(int32_t, float) {
    Queue(Kind);
}

// Sets one direction bit and clears the opposite one.
void Direction(uint32_t set, uint32_t clear) { S.flags = (S.flags | set) & ~clear; }

// Any non-zero byte becomes 0 and zero becomes 1, so a stray value such as 2 is treated as "on"
// and toggles off.
void Toggle(uint8_t& byte) { byte = byte ? 0 : 1; }

// --- modifiers -------------------------------------------------------------
void Ctrl(int32_t, float) { input_Process.actions.inmap_ActionCtrl = 1; }
// Like Ctrl, these only ever set the modifier to 1; nothing here clears it, so it stays set until
// reset outside these handlers.
void Shift(int32_t, float) { input_Process.actions.inmap_ActionShift = 1; }
void Alt(int32_t, float) { input_Process.actions.inmap_ActionAlt = 1; }

// --- stick, camera and rudder axes ------------------------------------------
void StickUp(int32_t, float v) { S.stickY = -v; Direction(INPUT_STICK_UP, INPUT_STICK_DOWN); }
// Stick, camera and rudder values share one sign rule: up and left store the negated input, down
// and right store it as given, so a full left deflection of 1.0 yields stickX = -1.0.
void StickDown(int32_t, float v) { S.stickY = v; Direction(INPUT_STICK_DOWN, INPUT_STICK_UP); }
// Direction() clears the opposite bit, so after StickRight then StickLeft only INPUT_STICK_LEFT
// remains set.
void StickLeft(int32_t, float v) { S.stickX = -v; Direction(INPUT_STICK_LEFT, INPUT_STICK_RIGHT); }
void StickRight(int32_t, float v) { S.stickX = v; Direction(INPUT_STICK_RIGHT, INPUT_STICK_LEFT); }
void CameraUp(int32_t, float v) { S.cameraY = -v; Direction(INPUT_CAMERA_UP, INPUT_CAMERA_DOWN); }
void CameraDown(int32_t, float v) { S.cameraY = v; Direction(INPUT_CAMERA_DOWN, INPUT_CAMERA_UP); }
void CameraLeft(int32_t, float v) { S.cameraX = -v; Direction(INPUT_CAMERA_LEFT, INPUT_CAMERA_RIGHT); }
void CameraRight(int32_t, float v) { S.cameraX = v; Direction(INPUT_CAMERA_RIGHT, INPUT_CAMERA_LEFT); }
// Unlike the stick and camera, the rudder uses a single flag bit for both directions, and the sign
// of rudder alone tells left from right.
void RudderLeft(int32_t, float v) { S.rudder = -v; S.flags |= INPUT_RUDDER; }
void RudderRight(int32_t, float v) { S.rudder = v; S.flags |= INPUT_RUDDER; }

// --- pod slew and the hat -----------------------------------------------------
void PodUp(int32_t, float v) { S.flags |= INPUT_POD_UP; S.podY = v; }
// For the pod the value is stored as given in both directions, and the direction is carried only
// by the flag bit; opposite bits are not cleared, so both can be set in the same state.
void PodDown(int32_t, float v) { S.flags |= INPUT_POD_DOWN; S.podY = v; }
void PodLeft(int32_t, float v) { S.flags |= INPUT_POD_LEFT; S.podX = v; }
void PodRight(int32_t, float v) { S.flags |= INPUT_POD_RIGHT; S.podX = v; }

// Hat mode 1 slews the pod every frame; hat mode 0 looks, once per press.
void Look(int32_t n, float v, InmapHandler pod, uint32_t lookBit) {
    // Mode 1 forwards both arguments to the pod handler on every call, while any other mode sets
    // the look bit only on the call whose first argument is 0, and ignores the value.
    if (input_Process.actions.inmap_HatMode == 1)
        pod(n, v);
    else if (n == 0)
        S.flags |= lookBit;
}
// Each look direction pairs with the pod handler and look bit for the same direction, so forward
// maps to PodUp and backward to PodDown.
void LookForward(int32_t n, float v) { Look(n, v, PodUp, INPUT_LOOK_FORWARD); }
void LookBackward(int32_t n, float v) { Look(n, v, PodDown, INPUT_LOOK_BACKWARD); }
void LookLeft(int32_t n, float v) { Look(n, v, PodLeft, INPUT_LOOK_LEFT); }
void LookRight(int32_t n, float v) { Look(n, v, PodRight, INPUT_LOOK_RIGHT); }

// The number goes to the debug print upcall only when one is installed; with no upcall the call
// does nothing.
void Print(int32_t line) {
    if (input_Process.upcalls.input_Debug.print) input_Process.upcalls.input_Debug.print(line);
}

// Mode 0 becomes 1 and every other mode, not only 1, becomes 0, printing a different message
// number for each case.
void CycleHatModes(int32_t, float) {
    if (input_Process.actions.inmap_HatMode == 0) {
        input_Process.actions.inmap_HatMode = 1;
        Print(486);
    } else {
        input_Process.actions.inmap_HatMode = 0;
        Print(487);
    }
}

// --- throttle -----------------------------------------------------------------
void ThrottleAxis(int32_t, float v) {
    // The afterburner preset is the throttle's full-scale value, so the axis range is scaled up to
    // it.
    float ab = input_Process.actions.inmap_ThrottlePresets[INMAP_THROTTLE_AB];
    // Inputs below 0.1 snap to 0 and inputs above 0.9 snap to the full value; between them the
    // value scales linearly, so with an afterburner preset of 1.0 an input of 0.5 gives 0.5, 0.05
    // gives 0 and 0.95 gives 1.0.
    if (v < 0.1f)
        S.throttle = 0.0f;
    else if (v <= 0.9f)
        S.throttle = v * ab;
    else
        S.throttle = ab;
    // The flag marks that the throttle field holds a value to apply this frame; ThrottlePreset
    // sets it the same way.
    S.flags |= INPUT_THROTTLE_SET;
}

// Each preset key copies one configured throttle value instead of scaling an axis.
template <int32_t Index>
void ThrottlePreset(int32_t, float) {
    // The table uses indices 0 through 16, so INMAP_THROTTLE_PRESETS must be larger than 16 for it
    // to compile.
    static_assert(Index >= 0 && Index < INMAP_THROTTLE_PRESETS);
    S.throttle = input_Process.actions.inmap_ThrottlePresets[Index];
    S.flags |= INPUT_THROTTLE_SET;
}

// --- flag bits, command codes, panel buttons -----------------------------------
template <uint32_t Bit>
void FlagBit(int32_t, float) { S.flags |= Bit; }

// The state holds a single command code, so when two command keys fire before the state is read,
// the later code overwrites the earlier one.
template <int32_t Code>
void Command(int32_t, float) { S.command = Code; }

// Panel codes run from 1 for the HUD through 44 for the last right-MFD button, one per PANEL_
// entry in the table; the assertion rejects any instantiation outside that range.
template <int32_t Code>
void Panel(int32_t, float) {
    static_assert(Code >= 1 && Code <= 44);
    // Like command, panel is a single slot, and the last panel press before the state is read
    // wins.
    S.panel = Code;
}

// The overlay flag lives in the actions block rather than the input state record, and flips once
// on each call.
void NavOverlay(int32_t, float) { Toggle(input_Process.actions.inmap_NavOverlay); }

// --- views, zoom, HUD shade, time compression, chat ---------------------------
template <int32_t Mode, int32_t SinglePlayerOnly>
void ViewMode(int32_t, float) {
    // The flag field carries SinglePlayerOnly; in the table only the target and avionics status
    // views pass 1.
    Queue(INPUT_ACTION_VIEW_MODE, Mode, SinglePlayerOnly);
}

// The step constant travels as the queued parameter, and interpreting it is left to whatever polls
// the queue.
template <int32_t Step>
void Zoom(int32_t, float) {
    Queue(INPUT_ACTION_ZOOM, Step);
}

// In the table, brighten passes -1 and darken passes +1 as the step.
template <int32_t Step>
void HudShade(int32_t, float) {
    Queue(INPUT_ACTION_HUD_SHADE, Step);
}

// The chat target is an unsigned template argument cast to the signed parameter slot; the table
// uses 0, 1 and 4.
template <uint32_t Target>
void Chat(int32_t, float) {
    Queue(INPUT_ACTION_CHAT, (int32_t)Target);
}

// The factor is fixed per key, and the table binds 1, 2, 4 and 6; the call is skipped when no time
// compression upcall is installed.
template <int32_t Factor>
void TimeCompression(int32_t, float) {
    if (input_Process.upcalls.input_Debug.timeCompression) input_Process.upcalls.input_Debug.timeCompression(Factor);
}

// Between real time and the compressed rate, twice as fast in fast mode.
void TimeCompressionToggle(int32_t, float) {
    // Without the upcall there is nothing to drive, so the cvar values are not even read.
    if (!input_Process.upcalls.input_Debug.timeCompression) return;
    // When the compression cvar reads exactly 1, the handler requests 6, or 12 if fast mode is
    // non-zero; any other value requests 1.
    if (cvar_Get(CVAR_TIME_COMPRESSION) == 1)
        input_Process.upcalls.input_Debug.timeCompression(cvar_Get(CVAR_FAST_MODE) ? 12 : 6);
    else
        input_Process.upcalls.input_Debug.timeCompression(1);
}

}  // namespace

// Each entry pairs a name with a number, a 0/1 field and a handler; the field is 1 for the
// modifiers, stick, camera, rudder, look, pod, throttle axis and up/down, fire, brake and zoom
// entries. The array has one slot beyond INMAP_ACTION_TABLE_COUNT for the all-null sentinel row,
// so code that walks the table can stop at the first null name or handler.
const InmapActionDef inmap_ActionTable[INMAP_ACTION_TABLE_COUNT + 1] = {
    {"SNAPSHOT", 315, 0, Flight<INPUT_ACTION_SNAPSHOT>},
    {"PARK_CAMERA", 272, 0, Flight<INPUT_ACTION_PARK_CAMERA>},
    {"AUTO_SPIN_CAMERA", 273, 0, Flight<INPUT_ACTION_AUTO_SPIN_CAMERA>},
    {"CTRL", 209, 1, Ctrl},
    {"SHIFT", 210, 1, Shift},
    {"ALT", 211, 1, Alt},
    {"TOGGLE_WINDOWED", 212, 0, Flight<INPUT_ACTION_TOGGLE_WINDOWED>},
    {"STICK_UP", 213, 1, StickUp},
    {"STICK_DOWN", 214, 1, StickDown},
    {"STICK_LEFT", 215, 1, StickLeft},
    {"STICK_RIGHT", 216, 1, StickRight},
    {"CAMERA_UP", 445, 1, CameraUp},
    {"CAMERA_DOWN", 446, 1, CameraDown},
    {"CAMERA_LEFT", 443, 1, CameraLeft},
    {"CAMERA_RIGHT", 444, 1, CameraRight},
    {"RUDDER_LEFT", 217, 1, RudderLeft},
    {"RUDDER_RIGHT", 218, 1, RudderRight},
    {"LOOK_FORWARD", 219, 1, LookForward},
    {"LOOK_BACKWARD", 220, 1, LookBackward},
    {"LOOK_LEFT", 221, 1, LookLeft},
    {"LOOK_RIGHT", 222, 1, LookRight},
    {"TOGGLE_HUD", 223, 0, Flight<INPUT_ACTION_TOGGLE_HUD>},
    {"NAV_OVERLAY", 224, 0, NavOverlay},
    {"TIME_COMPRESSION", 226, 0, TimeCompressionToggle},
    {"TIME_COMPRESSION1", 480, 0, TimeCompression<1>},
    {"TIME_COMPRESSION2", 481, 0, TimeCompression<2>},
    {"TIME_COMPRESSION4", 482, 0, TimeCompression<4>},
    {"TIME_COMPRESSION6", 483, 0, TimeCompression<6>},
    {"SELECT_WEAPON_PREV", 227, 0, Command<9>},
    {"SELECT_WEAPON_NEXT", 228, 0, Command<10>},
    {"SELECT_WEAPON_NONE", 229, 0, Command<11>},
    {"SELECT_WEAPON_CANNON", 230, 0, Command<12>},
    {"SELECT_WEAPON_1", 231, 0, Command<13>},
    {"SELECT_WEAPON_2", 232, 0, Command<14>},
    {"SELECT_WEAPON_3", 233, 0, Command<15>},
    {"SELECT_WEAPON_4", 234, 0, Command<16>},
    {"SELECT_WEAPON_5", 235, 0, Command<17>},
    {"SELECT_WEAPON_6", 236, 0, Command<18>},
    {"SELECT_WEAPON_7", 426, 0, Command<19>},
    {"SELECT_WEAPON_8", 427, 0, Command<20>},
    {"SELECT_WEAPON_9", 428, 0, Command<21>},
    {"SELECT_WEAPON_10", 429, 0, Command<22>},
    {"SELECT_WEAPON_KIND_PREV", 372, 0, Command<23>},
    {"SELECT_WEAPON_KIND_NEXT", 373, 0, Command<24>},
    {"SELECT_WEAPON_SAME_PREV", 436, 0, Command<25>},
    {"SELECT_WEAPON_SAME_NEXT", 437, 0, Command<26>},
    {"SELECT_WEAPON_AAM_PREV", 374, 0, Command<27>},
    {"SELECT_WEAPON_AAM_NEXT", 375, 0, Command<28>},
    {"SELECT_WEAPON_AGM_PREV", 376, 0, Command<29>},
    {"SELECT_WEAPON_AGM_NEXT", 377, 0, Command<30>},
    {"SELECT_WEAPON_BOMB_PREV", 378, 0, Command<31>},
    {"SELECT_WEAPON_BOMB_NEXT", 379, 0, Command<32>},
    {"SELECT_WEAPON_POD_PREV", 380, 0, Command<33>},
    {"SELECT_WEAPON_POD_NEXT", 381, 0, Command<34>},
    {"THROTTLE", 237, 1, ThrottleAxis},
    {"THROTTLE_OFF", 238, 0, ThrottlePreset<0>},
    {"THROTTLE_IDLE", 239, 0, ThrottlePreset<1>},
    {"THROTTLE_LANDING", 430, 0, ThrottlePreset<2>},
    {"THROTTLE_CRUISE", 431, 0, ThrottlePreset<3>},
    {"THROTTLE_MIL", 243, 0, ThrottlePreset<4>},
    {"THROTTLE_AB", 244, 0, ThrottlePreset<5>},
    {"THROTTLE_10", 348, 0, ThrottlePreset<6>},
    {"THROTTLE_20", 349, 0, ThrottlePreset<7>},
    {"THROTTLE_25", 240, 0, ThrottlePreset<8>},
    {"THROTTLE_30", 350, 0, ThrottlePreset<9>},
    {"THROTTLE_40", 351, 0, ThrottlePreset<10>},
    {"THROTTLE_50", 241, 0, ThrottlePreset<11>},
    {"THROTTLE_60", 352, 0, ThrottlePreset<12>},
    {"THROTTLE_70", 353, 0, ThrottlePreset<13>},
    {"THROTTLE_75", 242, 0, ThrottlePreset<14>},
    {"THROTTLE_80", 354, 0, ThrottlePreset<15>},
    {"THROTTLE_90", 355, 0, ThrottlePreset<16>},
    {"THROTTLE_UP", 245, 1, Command<51>},
    {"THROTTLE_DOWN", 246, 1, Command<52>},
    {"FIRE_CANNON", 293, 1, FlagBit<INPUT_FIRE_CANNON>},
    {"FIRE_CURRENT_WEAPON", 247, 1, FlagBit<INPUT_FIRE_WEAPON>},
    {"SALVO_JETTISON", 294, 0, Command<70>},
    {"JETTISON_CURRENT_WEAPON", 438, 0, Command<69>},
    {"GEAR", 249, 0, FlagBit<INPUT_GEAR>},
    {"FLAPS", 250, 0, FlagBit<INPUT_FLAPS>},
    {"BRAKE", 252, 1, FlagBit<INPUT_BRAKE>},
    {"CHAFF", 254, 0, Command<45>},
    {"FLARE", 255, 0, Command<48>},
    {"AUTO_PILOT", 256, 0, Command<1>},
    {"AUTO_LEVEL", 257, 0, Command<2>},
    {"FLY_HOME", 259, 0, Command<42>},
    {"WAYPOINT_PREV", 260, 0, Command<49>},
    {"WAYPOINT_NEXT", 261, 0, Command<41>},
    {"RADAR_ENABLE", 262, 0, Command<44>},
    {"SHOOT_LIST", 263, 0, Command<37>},
    {"TARGET_PREV", 264, 0, Command<36>},
    {"TARGET_NEXT", 265, 0, Command<35>},
    {"RADAR_ID_PREV", 266, 0, Command<39>},
    {"RADAR_ID_NEXT", 267, 0, Command<40>},
    {"BORESIGHT", 268, 0, Command<38>},
    {"END_MISSION", 270, 0, Command<47>},
    {"EJECT", 271, 0, Command<43>},
    {"CAMERA_COCKPIT", 274, 0, ViewMode<INPUT_VIEW_COCKPIT, 0>},
    {"CAMERA_POV", 275, 0, ViewMode<INPUT_VIEW_DEFAULT, 0>},
    {"CAMERA_FOLLOW", 276, 0, Flight<INPUT_ACTION_CAMERA_FOLLOW>},
    {"CAMERA_FLY_BY", 277, 0, ViewMode<INPUT_VIEW_FLY_BY, 0>},
    {"CAMERA_TARGET_LOCK", 278, 0, ViewMode<INPUT_VIEW_TARGET_LOCK, 0>},
    {"CAMERA_WINGMAN", 279, 0, ViewMode<INPUT_VIEW_WINGMAN, 0>},
    {"CAMERA_MISSILE", 280, 0, ViewMode<INPUT_VIEW_MISSILE, 0>},
    {"CAMERA_TARGET", 281, 0, ViewMode<INPUT_VIEW_TARGET, 1>},
    {"CAMERA_AVION_STATUS", 282, 0, ViewMode<INPUT_VIEW_STATUS, 1>},
    {"CAMERA_AVION_HORIZON", 283, 0, ViewMode<INPUT_VIEW_HORIZON, 0>},
    {"CAMERA_AVION_DEFENSE", 284, 0, ViewMode<INPUT_VIEW_DEFENSE, 0>},
    {"CAMERA_AVION_NAVIGATION", 285, 0, ViewMode<INPUT_VIEW_NAVIGATION, 0>},
    {"CAMERA_AVION_ATTACK", 286, 0, ViewMode<INPUT_VIEW_ATTACK, 0>},
    {"CAMERA_AVION_STORES", 287, 0, ViewMode<INPUT_VIEW_STORES, 0>},
    {"CAMERA_STICK", 288, 0, ViewMode<INPUT_VIEW_STICK, 0>},
    {"CAMERA_THROTTLE", 289, 0, ViewMode<INPUT_VIEW_THROTTLE, 0>},
    {"CAMERA_HUD", 290, 0, ViewMode<INPUT_VIEW_HUD, 0>},
    {"ZOOM_IN", 291, 1, Zoom<INPUT_ZOOM_IN>},
    {"ZOOM_IN_FAST", 447, 1, Zoom<INPUT_ZOOM_IN_FAST>},
    {"ZOOM_OUT", 292, 1, Zoom<INPUT_ZOOM_OUT>},
    {"ZOOM_OUT_FAST", 448, 1, Zoom<INPUT_ZOOM_OUT_FAST>},
    {"CHAT_ALL", 316, 0, Chat<0>},
    {"CHAT_SQUADRON", 317, 0, Chat<1>},
    {"CHAT_COMMANDCODE", 467, 0, Chat<4>},
    {"ABORT_MISSION", 318, 0, Flight<INPUT_ACTION_ABORT_MISSION>},
    {"WINGMAN_COMMANDS", 319, 0, Flight<INPUT_ACTION_WINGMAN_COMMANDS>},
    {"PLAYER_NAMES", 320, 0, Flight<INPUT_ACTION_PLAYER_NAMES>},
    {"SQUADRON_NAMES", 321, 0, Flight<INPUT_ACTION_SQUADRON_NAMES>},
    {"RECENT_MESSAGES", 322, 0, Flight<INPUT_ACTION_RECENT_MESSAGES>},
    {"MISSION_OBJECTIVES", 329, 0, Flight<INPUT_ACTION_MISSION_OBJECTIVES>},
    {"TACTICAL_MAP", 453, 0, Flight<INPUT_ACTION_TACTICAL_MAP>},
    {"SCORE", 330, 0, Flight<INPUT_ACTION_SCORE>},
    {"KEYS", 331, 0, Flight<INPUT_ACTION_KEYS>},
    {"PAUSE", 332, 0, Flight<INPUT_ACTION_PAUSE>},
    {"HUD_BRIGHTEN", 324, 0, HudShade<-1>},
    {"HUD_DARKEN", 325, 0, HudShade<1>},
    {"RADAR_MODE_PREV", 344, 0, Command<61>},
    {"RADAR_MODE_NEXT", 345, 0, Command<62>},
    {"WINGMAN_TIGHT", 454, 0, Command<72>},
    {"WINGMAN_LOOSE", 455, 0, Command<73>},
    {"WINGMAN_ENGAGE", 456, 0, Command<74>},
    {"WINGMAN_ATTACKMYTARGET", 457, 0, Command<75>},
    {"WINGMAN_BREAKRIGHT", 458, 0, Command<76>},
    {"WINGMAN_BREAKLEFT", 459, 0, Command<77>},
    {"WINGMAN_ENGAGEATTACKER", 460, 0, Command<78>},
    {"WINGMAN_ESCORT", 461, 0, Command<79>},
    {"WINGMAN_COVER", 462, 0, Command<80>},
    {"WINGMAN_GOHOME", 463, 0, Command<81>},
    {"CYCLE_HAT_MODES", 464, 0, CycleHatModes},
    {"MFD_LEFT_PREV", 340, 0, Command<57>},
    {"MFD_LEFT_NEXT", 341, 0, Command<58>},
    {"MFD_RIGHT_PREV", 342, 0, Command<59>},
    {"MFD_RIGHT_NEXT", 343, 0, Command<60>},
    {"LANTIRN_ENABLE", 225, 0, Command<63>},
    {"LANTIRN_FIELD_OF_VIEW", 248, 0, Command<64>},
    {"LANTIRN_SLAVE", 346, 0, Command<65>},
    {"LANTIRN_LOCK", 347, 0, Command<66>},
    {"LASER_DESIGNATOR_ENABLE", 451, 0, Command<67>},
    {"LANTIRN_UP", 441, 1, PodUp},
    {"LANTIRN_DOWN", 442, 1, PodDown},
    {"LANTIRN_LEFT", 439, 1, PodLeft},
    {"LANTIRN_RIGHT", 440, 1, PodRight},
    {"LANTIRN_PARK", 452, 0, Command<68>},
    {"PANEL_HUD", 382, 0, Panel<1>},
    {"PANEL_MFD_LEFT", 383, 0, Panel<2>},
    {"PANEL_MFD_RIGHT", 384, 0, Panel<3>},
    {"PANEL_CENTER", 385, 0, Panel<4>},
    {"PANEL_MFD_LEFT_T1", 386, 0, Panel<5>},
    {"PANEL_MFD_LEFT_T2", 387, 0, Panel<6>},
    {"PANEL_MFD_LEFT_T3", 388, 0, Panel<7>},
    {"PANEL_MFD_LEFT_T4", 389, 0, Panel<8>},
    {"PANEL_MFD_LEFT_T5", 390, 0, Panel<9>},
    {"PANEL_MFD_LEFT_L1", 391, 0, Panel<10>},
    {"PANEL_MFD_LEFT_L2", 392, 0, Panel<11>},
    {"PANEL_MFD_LEFT_L3", 393, 0, Panel<12>},
    {"PANEL_MFD_LEFT_L4", 394, 0, Panel<13>},
    {"PANEL_MFD_LEFT_L5", 395, 0, Panel<14>},
    {"PANEL_MFD_LEFT_R1", 396, 0, Panel<15>},
    {"PANEL_MFD_LEFT_R2", 397, 0, Panel<16>},
    {"PANEL_MFD_LEFT_R3", 398, 0, Panel<17>},
    {"PANEL_MFD_LEFT_R4", 399, 0, Panel<18>},
    {"PANEL_MFD_LEFT_R5", 400, 0, Panel<19>},
    {"PANEL_MFD_LEFT_B1", 401, 0, Panel<20>},
    {"PANEL_MFD_LEFT_B2", 402, 0, Panel<21>},
    {"PANEL_MFD_LEFT_B3", 403, 0, Panel<22>},
    {"PANEL_MFD_LEFT_B4", 404, 0, Panel<23>},
    {"PANEL_MFD_LEFT_B5", 405, 0, Panel<24>},
    {"PANEL_MFD_RIGHT_T1", 406, 0, Panel<25>},
    {"PANEL_MFD_RIGHT_T2", 407, 0, Panel<26>},
    {"PANEL_MFD_RIGHT_T3", 408, 0, Panel<27>},
    {"PANEL_MFD_RIGHT_T4", 409, 0, Panel<28>},
    {"PANEL_MFD_RIGHT_T5", 410, 0, Panel<29>},
    {"PANEL_MFD_RIGHT_L1", 411, 0, Panel<30>},
    {"PANEL_MFD_RIGHT_L2", 412, 0, Panel<31>},
    {"PANEL_MFD_RIGHT_L3", 413, 0, Panel<32>},
    {"PANEL_MFD_RIGHT_L4", 414, 0, Panel<33>},
    {"PANEL_MFD_RIGHT_L5", 415, 0, Panel<34>},
    {"PANEL_MFD_RIGHT_R1", 416, 0, Panel<35>},
    {"PANEL_MFD_RIGHT_R2", 417, 0, Panel<36>},
    {"PANEL_MFD_RIGHT_R3", 418, 0, Panel<37>},
    {"PANEL_MFD_RIGHT_R4", 419, 0, Panel<38>},
    {"PANEL_MFD_RIGHT_R5", 420, 0, Panel<39>},
    {"PANEL_MFD_RIGHT_B1", 421, 0, Panel<40>},
    {"PANEL_MFD_RIGHT_B2", 422, 0, Panel<41>},
    {"PANEL_MFD_RIGHT_B3", 423, 0, Panel<42>},
    {"PANEL_MFD_RIGHT_B4", 424, 0, Panel<43>},
    {"PANEL_MFD_RIGHT_B5", 425, 0, Panel<44>},
    {nullptr, 0, 0, nullptr},
};

// This sets the hat's use, which is stored apart from the hat mode toggled by CycleHatModes.
int32_t inmap_HatModeSelect(int32_t mode) {
    // Any value other than the two known uses returns -1 and leaves the stored use unchanged.
    if (mode != INMAP_HAT_FLIGHT && mode != INMAP_HAT_MENU) return -1;
    input_Process.actions.inmap_HatUse = mode;
    // 0 means the mode was accepted and stored.
    return 0;
}
