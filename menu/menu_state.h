// The menu room's state: one record per span, whose members are the
// modules' records (a member per module, named after its file). The
// modules' record names and the names the screens read stay as references
// to the members. Main thread only.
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

inline MnuBriefProcess& mnu_brief_Process = menu_Process.mnu_brief;
inline MnuBriefState& mnu_Brief = mnu_brief_Process.mnu_Brief;

inline MnuCampProcess& mnu_camp_Process = menu_Process.mnu_camp;
inline MnuCampBlock& mnu_CampLoadout = mnu_camp_Process.mnu_CampLoadout;

inline MnuContestProcess& mnu_contest_Process = menu_Process.mnu_contest;
inline MnuContestState& mnu_Contest = mnu_contest_Process.mnu_Contest;

inline MnuCreditsProcess& mnu_credits_Process = menu_Process.mnu_credits;
inline MnuCreditsState& mnu_Credits = mnu_credits_Process.mnu_Credits;

inline MnuDrawProcess& mnu_draw_Process = menu_Process.mnu_draw;
inline MnuPopup& mnu_Popup = mnu_draw_Process.mnu_Popup;

inline MnuLaunchProcess& mnu_launch_Process = menu_Process.mnu_launch;
inline MnuLaunchTitle& mnu_LaunchPage = mnu_launch_Process.mnu_LaunchPage;

inline MnuLoadoutProcess& mnu_loadout_Process = menu_Process.mnu_loadout;
// Names kept for the rooms that still read them by name.
inline uint32_t& mnu_FlightStartTick = mnu_loadout_Process.mnu_FlightStartTick;
inline int32_t& mnu_StockCheck = mnu_loadout_Process.mnu_StockCheck;
inline int32_t& mnu_AircraftFamily = mnu_loadout_Process.mnu_AircraftFamily;
inline void*& mnu_CampLoadoutList = mnu_loadout_Process.mnu_CampLoadoutList;
inline MnuLoadoutState& mnu_Loadout = mnu_loadout_Process.mnu_Loadout;

inline MnuMainProcess& mnu_main_Process = menu_Process.mnu_main;
// Names kept for the rooms that still read them by name.
inline int32_t& mnu_FirstEntry = mnu_main_Process.mnu_FirstEntry;
inline int32_t& mnu_MusicPlaying = mnu_main_Process.mnu_MusicPlaying;
inline int32_t& mnu_HoverCount = mnu_main_Process.mnu_HoverCount;
inline int32_t& mnu_Allow1024 = mnu_main_Process.mnu_Allow1024;
inline int32_t& mnu_LeaveFlag = mnu_main_Process.mnu_LeaveFlag;
inline int32_t& mnu_TransForward = mnu_main_Process.mnu_TransForward;
inline int32_t& mnu_TransBack = mnu_main_Process.mnu_TransBack;

inline MnuMapProcess& mnu_map_Process = menu_Process.mnu_map;
inline MnuMapState& mnu_Map = mnu_map_Process.mnu_Map;

inline MnuMultiProcess& mnu_multi_Process = menu_Process.mnu_multi;

inline MnuNewcampProcess& mnu_newcamp_Process = menu_Process.mnu_newcamp;
inline MnuNewCampState& mnu_NewCamp = mnu_newcamp_Process.mnu_NewCamp;

inline MnuOptionProcess& mnu_option_Process = menu_Process.mnu_option;
inline MnuOptionState& mnu_Option = mnu_option_Process.mnu_Option;

inline MnuPilotProcess& mnu_pilot_Process = menu_Process.mnu_pilot;
inline MnuPilot& mnu_Pilot = mnu_pilot_Process.mnu_Pilot;

inline MnuPreviewProcess& mnu_preview_Process = menu_Process.mnu_preview;

inline MnuProcessProcess& mnu_process_Process = menu_Process.mnu_process;

inline MnuQuickProcess& mnu_quick_Process = menu_Process.mnu_quick;
// Names kept for the rooms that still read them by name.
inline MnuMissionHeader*& mnu_MissionList = mnu_quick_Process.mnu_MissionList;
inline int32_t& mnu_MissionCount = mnu_quick_Process.mnu_MissionCount;
inline int32_t (&mnu_MissionFileCounts)[MNU_MISSION_FILES] = mnu_quick_Process.mnu_MissionFileCounts;
inline int32_t& mnu_MissionCurrent = mnu_quick_Process.mnu_MissionCurrent;
inline int32_t& mnu_GameMode = mnu_quick_Process.mnu_GameMode;
inline MnuQuickState& mnu_Quick = mnu_quick_Process.mnu_Quick;
inline char (&mnu_UserMissionName)[260] = mnu_quick_Process.mnu_UserMissionName;
inline MnuMissionHeader& mnu_UserMission = mnu_quick_Process.mnu_UserMission;

inline MnuScriptProcess& mnu_script_Process = menu_Process.mnu_script;
inline char*& mnu_TextLineBuffer = mnu_script_Process.mnu_TextLineBuffer;

inline MnuTablesProcess& mnu_tables_Process = menu_Process.mnu_tables;
// Names kept for the rooms that still read them by name.
inline MnuContext*& mnu_Context = mnu_tables_Process.mnu_Context;
inline SndTrigFile& mnu_SoundTable = mnu_tables_Process.mnu_SoundTable;
inline chs_ZoneList& mnu_ZoneList = mnu_tables_Process.mnu_ZoneList;
inline int32_t& mnu_KeyCapture = mnu_tables_Process.mnu_KeyCapture;

inline MnuTeletypeProcess& mnu_teletype_Process = menu_Process.mnu_teletype;

inline MnuTransProcess& mnu_trans_Process = menu_Process.mnu_trans;

inline MnuUpdateProcess& mnu_update_Process = menu_Process.mnu_update;
inline int32_t& mnu_UpdateCount = mnu_update_Process.mnu_UpdateCount;

inline MnuHostMenus& mnu_host_Menus = menu_Menus.mnu_host;
