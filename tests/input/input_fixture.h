// Shared set-up of the input tests: a heap, and every input-side global
// back at its start value. (The key actions and the frame poll with the
// tables the start-up hands down, which reach the view, the cockpit and the
// network: tests/shell/flight_keys_fixture.h.)
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/mem.h"
#include "base/settings.h"
#include "fixtures/cvar.h"
#include "input/ejoy.h"
#include "input/ekey.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "input/keyqueue.h"
#include "platform/keyboard.h"

class InputTest : public ::testing::Test {
protected:
    CvarGuard cvars_;
    void SetUp() override {
        if (!mem_Process.mem_MainHeap.base) {
            ASSERT_EQ(mem_HeapInit(), 0);
        }
        inmap_MapActivate(nullptr);
        plat_KeyboardStateReset();
        ekey_ClearAll();
        app_KeyStateClear();
        input_Process.inmap.inmap_SuspendFlag = 0;
        input_Process.inmap.inmap_KeyboardLayout = 0;
        input_Process.inmap.inmap_JoystickLayout = 0;
        input_Process.inmap.inmap_UseThrottle = 1;
        input_Process.inmap.inmap_UseRudder = 1;
        input_Process.actions.inmap_HatMode = 0;
        input_Process.actions.inmap_HatUse = INMAP_HAT_FLIGHT;
        input_Process.actions.inmap_InFlight = 0;
        input_Process.actions.inmap_NavOverlay = 0;
        input_Process.actions.inmap_ScreenStateRequest = 0;
        memset(input_Process.actions.inmap_ThrottlePresets, 0, sizeof input_Process.actions.inmap_ThrottlePresets);
        memset(&input_Process.actions.inmap_InputCurrent, 0, sizeof input_Process.actions.inmap_InputCurrent);
        memset(&input_Process.actions.inmap_InputPrevious, 0, sizeof input_Process.actions.inmap_InputPrevious);
        memset(input_Screen.ejoy.ejoy_AxisValue, 0, sizeof input_Screen.ejoy.ejoy_AxisValue);
        cvar_Set(CVAR_TIME_COMPRESSION, 1);
        cvar_Set(CVAR_FAST_MODE, 0);
        settings_Process.app_Settings.EKEY_INDEX_END_MISSION = 69;
    }
    void TearDown() override {
        inmap_MapActivate(nullptr);
        for (_INMAP* m : maps_) inmap_MapFree(m);
        maps_.clear();
    }
    // A map freed at the end of the test.
    _INMAP* NewMap(const InmapBinding* bindings = nullptr) {
        _INMAP* m = inmap_MapCreate(bindings);
        if (m) maps_.push_back(m);
        return m;
    }
    // The action table's record of a name.
    static const InmapActionDef* Def(const char* name) {
        for (const InmapActionDef* d = inmap_ActionTable; d->name; d++)
            if (strcmp(d->name, name) == 0) return d;
        return nullptr;
    }
    // Creates the action as the report binds it: id, flag and handler.
    static _INMAP_ACTION* BoundAction(_INMAP* map, const char* name) {
        const InmapActionDef* d = Def(name);
        return inmap_ActionCreate(map, name, d ? d->id : -1, d ? d->continuous : 0, d ? d->handler : nullptr);
    }
    std::vector<_INMAP*> maps_;
};
