// The menu room's records.
#include "menu/menu_state.h"

#include "base/life.h"

constinit MenuProcess menu_Process;
LIFE_PROCESS_RECORD(menu_Process)

constinit MenuMenus menu_Menus;
LIFE_RECORD(LIFE_MENUS, menu_Menus)
