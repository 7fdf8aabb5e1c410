// The menu room's state: one record per span, whose members are the
// modules' records (a member per module, named after its file). Code,
// the screens' included, names the state through the records only
// (menu_Process.mnu_brief). Main thread only.
#pragma once
#include <cstdint>

#include "menu/brief.h"
#include "menu/camp.h"
#include "menu/front.h"
#include "menu/loadout.h"
#include "menu/map.h"
#include "menu/mnu.h"
#include "menu/multi.h"
#include "menu/newcamp.h"
#include "menu/option.h"
#include "menu/quick.h"

// The menus' state for the program's run: each screen's enter sets it anew
// where it uses it.
struct MenuProcess {
    MnuBriefProcess mnu_brief;
    MnuCampProcess mnu_camp;
    MnuContestProcess mnu_contest;
    MnuCreditsProcess mnu_credits;
    MnuDrawProcess mnu_draw;
    MnuLaunchProcess mnu_launch;
    MnuLoadoutProcess mnu_loadout;
    MnuMainProcess mnu_main;
    MnuMapProcess mnu_map;
    MnuMultiProcess mnu_multi;
    MnuNewcampProcess mnu_newcamp;
    MnuOptionProcess mnu_option;
    MnuPilotProcess mnu_pilot;
    MnuPreviewProcess mnu_preview;
    MnuProcessProcess mnu_process;
    MnuQuickProcess mnu_quick;
    MnuScriptProcess mnu_script;
    MnuTablesProcess mnu_tables;
    MnuTeletypeProcess mnu_teletype;
    MnuTransProcess mnu_trans;
    MnuUpdateProcess mnu_update;
};
extern MenuProcess menu_Process;

// The menus' state from their start to their shutdown.
struct MenuMenus {
    MnuHostMenus mnu_host;
    bool operator==(const MenuMenus&) const = default;
};
extern MenuMenus menu_Menus;

// ---- The modules' records -------------------------------------------------------
