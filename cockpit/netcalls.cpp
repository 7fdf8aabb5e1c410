// The cockpit's table for the network (net/upcalls.h): the command menu,
// the message repeater, the flight's input poll, the virtual cursor's frame and the mission's texts.
#include "cockpit/netcalls.h"

#include "cockpit/avion.h"
#include "cockpit/frame_passes.h"
#include "cockpit/hud.h"
#include "cockpit/hud_draw.h"
#include "cockpit/inputpoll.h"
#include "cockpit/tacmap.h"
#include "cockpit/vcursor.h"

NetCockpitCalls cockpit_NetCalls(void) {
    NetCockpitCalls c = {};
    c.flightStart = [] {
        hud_CommandMenuReset();
        hud_menu_Flight.hud_EndOfFlightChoice = 0;
    };
    c.repeaterInit = hud_RepeaterInit;
    c.endOfFlightChoice = [] {
        const uint8_t choice = hud_menu_Flight.hud_EndOfFlightChoice;
        hud_menu_Flight.hud_EndOfFlightChoice = 0;
        return choice;
    };
    c.inputPoll = cockpit_InputPoll;
    c.cursorFrameUpdate = vcursor_FrameUpdate;
    c.startTextShow = tacmap_StartTextShow;
    c.missionEnd = tacmap_MissionEnd;
    c.hookReset = avion_HookResetCall;
    c.repeaterClear = hud_RepeaterClear;
    c.viewReset = cockpit_ViewReset;
    return c;
}
