// The joystick's words of the settings file, handed to the settings code at
// start-up (cfg_JoystickHooksSet): the layout's name, the device's instance
// id as text, and the device the settings choose.
#pragma once
#include <cstdint>

struct CfgJoystickHooks;
const CfgJoystickHooks& inmap_JoystickSettingsHooks(void);
