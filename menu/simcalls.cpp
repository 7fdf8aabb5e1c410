// The front end's table for the simulation (sim/upcalls.h): the aircraft
// family of the loadout screen and the campaign's stock of stores.
#include "menu/simcalls.h"

#include "menu/loadout.h"
#include "menu/brief.h"
#include "menu/menu_state.h"

namespace {

int32_t AircraftFamily(void) { return menu_Process.mnu_loadout.mnu_AircraftFamily; }

int32_t StockGet(int32_t type) { return menu_Process.mnu_loadout.mnu_StockCheck ? mnu_CampLoadoutCount(menu_Process.mnu_loadout.mnu_CampLoadoutList, type) : 1; }

void StockAdd(int32_t type, int32_t delta) {
    if (menu_Process.mnu_loadout.mnu_StockCheck && type >= 0) mnu_CampLoadoutAdjust(menu_Process.mnu_loadout.mnu_CampLoadoutList, type, delta);
}

}  // namespace

SimMenuCalls mnu_SimMenuCalls(void) {
    SimMenuCalls c = {};
    c.aircraftFamily = AircraftFamily;
    c.stockGet = StockGet;
    c.stockAdd = StockAdd;
    c.missionGroupNumber = mnu_MissionGroupNumber;
    return c;
}
