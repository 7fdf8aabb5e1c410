// The input room's state: one record per span, whose members are the
// records of the room's modules (each module keeps its record's type in its
// own header and clears its member through the record's name).
#pragma once

#include "input/ejoy.h"
#include "input/ekey.h"
#include "input/ffb.h"
#include "input/inmap.h"
#include "input/inmapfile.h"
#include "input/instate.h"
#include "input/keyqueue.h"
#include "input/mouse.h"
#include "input/upcalls.h"
#include "input/vcursor.h"

// For the program's run.
struct InputProcess {
    ActionsProcess actions;
    EjoyProcess ejoy;
    EkeyProcess ekey;
    FfbProcess ffb;
    InmapProcess inmap;
    InmapdefaultProcess inmapdefault;
    InmapfileProcess inmapfile;
    InmapresProcess inmapres;
    KeyqueueProcess keyqueue;
    MouseProcess mouse;
    PollProcess poll;
    InputUpcallsProcess upcalls;
    VcursorProcess vcursor;
};
extern InputProcess input_Process;

// For one state of the runner: cleared as each state is entered.
struct InputScreen {
    EjoyScreen ejoy;
    EkeyScreen ekey;
    bool operator==(const InputScreen&) const = default;
};
extern InputScreen input_Screen;

// For the client's level: the virtual cursor, cleared when it is freed.
struct InputClientLevel {
    VcursorClientLevel vcursor;
    bool operator==(const InputClientLevel&) const = default;
};
extern InputClientLevel input_ClientLevel;

// The modules' records, and the names the rooms still read by name.
// input/instate.h
inline ActionsProcess& actions_Process = input_Process.actions;
inline _INPUT_STATE& inmap_InputCurrent = actions_Process.inmap_InputCurrent;
inline float (&inmap_ThrottlePresets)[INMAP_THROTTLE_PRESETS] = actions_Process.inmap_ThrottlePresets;
inline int32_t& inmap_InFlight = actions_Process.inmap_InFlight;
inline int32_t& inmap_ScreenStateRequest = actions_Process.inmap_ScreenStateRequest;
inline uint8_t& inmap_NavOverlay = actions_Process.inmap_NavOverlay;
inline InputAction (&inmap_Actions)[INPUT_ACTIONS_MAX] = actions_Process.inmap_Actions;
inline int32_t& inmap_ActionCount = actions_Process.inmap_ActionCount;
// input/ejoy.h
inline EjoyProcess& ejoy_Process = input_Process.ejoy;
inline EjoyScreen& ejoy_Screen = input_Screen.ejoy;
inline int32_t& ejoy_EnableFlag = ejoy_Process.ejoy_EnableFlag;
// input/ekey.h
inline EkeyProcess& ekey_Process = input_Process.ekey;
inline EkeyScreen& ekey_Screen = input_Screen.ekey;
inline int32_t* const ekey_pStateTable = ekey_Screen.ekey_StateTable;
inline int32_t* const ekey_pPressedTable = ekey_Screen.ekey_PressedTable;
inline int32_t* const ekey_pReleasedTable = ekey_Screen.ekey_ReleasedTable;
inline int32_t (&ekey_StateTable)[EKEY_TABLE_SIZE] = ekey_Screen.ekey_StateTable;
inline int32_t (&ekey_PressedTable)[EKEY_TABLE_SIZE] = ekey_Screen.ekey_PressedTable;
inline char (&ekey_Line)[EKEY_LINE_MAX + 1] = ekey_Screen.ekey_Line;
inline int32_t& ekey_LineLength = ekey_Screen.ekey_LineLength;
// input/ffb.h
inline FfbProcess& ffb_Process = input_Process.ffb;
inline int32_t& ffb_FeedbackActive = ffb_Process.ffb_FeedbackActive;
inline float (&ffb_ForceValues)[FFB_CHANNEL_COUNT] = ffb_Process.ffb_ForceValues;
inline FfbEventList& ffb_ActiveList = ffb_Process.ffb_ActiveList;
// input/inmap.h
inline InmapProcess& inmap_Process = input_Process.inmap;
inline PollProcess& poll_Process = input_Process.poll;
inline _INMAP*& inmap_ActiveMap = inmap_Process.inmap_ActiveMap;
inline int32_t& inmap_KeyboardLayout = inmap_Process.inmap_KeyboardLayout;
inline int32_t& inmap_JoystickLayout = inmap_Process.inmap_JoystickLayout;
inline int32_t& inmap_KeyTableMode = inmap_Process.inmap_KeyTableMode;
inline int32_t& inmap_UseThrottle = inmap_Process.inmap_UseThrottle;
inline InputKeyEvent& inmap_KeyEvent = poll_Process.inmap_KeyEvent;
// input/inmapfile.h
inline InmapdefaultProcess& inmapdefault_Process = input_Process.inmapdefault;
inline InmapfileProcess& inmapfile_Process = input_Process.inmapfile;
inline InmapresProcess& inmapres_Process = input_Process.inmapres;
inline const InmapBinding*& inmap_ExtraBindings = inmapdefault_Process.inmap_ExtraBindings;
inline _INMAP*& inmap_OpenMap = inmapfile_Process.inmap_OpenMap;
// input/keyqueue.h
inline KeyqueueProcess& keyqueue_Process = input_Process.keyqueue;
inline AppKeyMessageState& app_KeyState = keyqueue_Process.app_KeyState;
// input/mouse.h
inline MouseProcess& mouse_Process = input_Process.mouse;
inline AppMouseState& app_MouseState = mouse_Process.app_MouseState;
inline AppMouseTrack& app_MouseTrack = mouse_Process.app_MouseTrack;
// input/upcalls.h
inline InputUpcallsProcess& input_upcalls_Process = input_Process.upcalls;
inline InputDebugCalls& input_Debug = input_upcalls_Process.input_Debug;
// input/vcursor.h
inline VcursorProcess& vcursor_Process = input_Process.vcursor;
inline VcursorClientLevel& vcursor_ClientLevel = input_ClientLevel.vcursor;
inline _VCURSOR_DATA*& vcursor_Data = vcursor_ClientLevel.vcursor_Data;
inline int32_t& vcursor_Enabled = vcursor_ClientLevel.vcursor_Enabled;
inline int32_t& vcursor_Image = vcursor_ClientLevel.vcursor_Image;
inline int32_t& vcursor_X = vcursor_ClientLevel.vcursor_X;
inline int32_t& vcursor_Y = vcursor_ClientLevel.vcursor_Y;
inline int32_t& vcursor_Moved = vcursor_ClientLevel.vcursor_Moved;
inline int32_t& vcursor_RenderedX = vcursor_ClientLevel.vcursor_RenderedX;
inline int32_t& vcursor_RenderedY = vcursor_ClientLevel.vcursor_RenderedY;
inline int32_t& vcursor_Ticks = vcursor_ClientLevel.vcursor_Ticks;
inline char (&vcursor_Label)[64] = vcursor_ClientLevel.vcursor_Label;
inline int32_t& vcursor_Item = vcursor_ClientLevel.vcursor_Item;
inline int32_t& vcursor_Counter = vcursor_ClientLevel.vcursor_Counter;
inline int32_t& vcursor_Width = vcursor_Process.vcursor_Width;
inline int32_t& vcursor_Height = vcursor_Process.vcursor_Height;
inline int32_t& vcursor_Bytes = vcursor_Process.vcursor_Bytes;
inline int32_t& vcursor_PanelNumber = vcursor_Process.vcursor_PanelNumber;
inline int32_t& vcursor_PanelU = vcursor_Process.vcursor_PanelU;
inline int32_t& vcursor_PanelV = vcursor_Process.vcursor_PanelV;
