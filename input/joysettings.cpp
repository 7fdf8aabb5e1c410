// The joystick's words of the settings file: see joysettings.h.
#include "input/joysettings.h"

#include <cstring>

#include "base/settings.h"
#include "input/ejoy.h"
#include "input/inmapfile.h"
#include "input/input_state.h"

namespace {

// Selects the device whose id the settings name; otherwise the settings' id buffer is overwritten
// with the active device's instance id, or cleared when none is active, so the saved id follows
// the device really in use.
void DeviceApply(uint8_t guid[16]) {
    if (_EJOY_INFO* info = ejoy_InfoFindByGuid(guid))
        ejoy_DeviceSelect(info);
    else if (input_Process.ejoy.ejoy_ActiveDevice)
        memcpy(guid, input_Process.ejoy.ejoy_ActiveDevice->instanceGuid, 16);
    else
        memset(guid, 0, 16);
}

// The settings code calls these in place of the input's own functions.
const CfgJoystickHooks kHooks = {inmap_JoystickLayoutByName, inmap_JoystickLayoutName, ejoy_GuidFromText,
                                 ejoy_GuidToText, DeviceApply};

}  // namespace

const CfgJoystickHooks& inmap_JoystickSettingsHooks(void) { return kHooks; }
