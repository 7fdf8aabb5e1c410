// The front-end menus as the shell uses them.
#pragma once

#include "menu/mnu.h"
#include "base/runner.h"

// The screens of the front end: each is a state of the runner, made of its
// routines (enter, frame, draw, leave). The tables are constants; the
// routines live in the files named.
int32_t mnu_StateFrame(void);

// The main menu screen (mnu_main.cpp); the front end's state chain starts
// here.
void mnu_MainEnter(void);
void mnu_MainDraw(void);
inline constexpr AppStateRecord WndMain = {mnu_MainEnter, mnu_StateFrame, mnu_MainDraw, nullptr, 0};

// The credits screen (mnu_credits.cpp)
void mnu_CreditsEnter(void);
void mnu_CreditsScreenDraw(void);
void mnu_CreditsLeave(void);
inline constexpr AppStateRecord WndCredits = {mnu_CreditsEnter, mnu_StateFrame, mnu_CreditsScreenDraw, mnu_CreditsLeave, 0};

// The options screen (mnu_option.cpp)
void mnu_OptionEnter(void);
int32_t mnu_OptionFrame(void);
void mnu_OptionDraw(void);
void mnu_OptionLeave(void);
inline constexpr AppStateRecord WndOption = {mnu_OptionEnter, mnu_OptionFrame, mnu_OptionDraw, mnu_OptionLeave, 0};

// The quick mission screen (mnu_quick.cpp)
void mnu_QuickEnter(void);
int32_t mnu_QuickFrame(void);
void mnu_QuickDraw(void);
void mnu_QuickLeave(void);
inline constexpr AppStateRecord WndQuickMis = {mnu_QuickEnter, mnu_QuickFrame, mnu_QuickDraw, mnu_QuickLeave, 0};

// The briefing and debriefing screen (mnu_brief.cpp)
void mnu_BriefEnter(void);
int32_t mnu_BriefFrame(void);
void mnu_BriefDraw(void);
void mnu_BriefLeave(void);
inline constexpr AppStateRecord WndMisBrief = {mnu_BriefEnter, mnu_BriefFrame, mnu_BriefDraw, mnu_BriefLeave, 0};

// The teletype screen (mnu_teletype.cpp)
void mnu_AnimeEnter(void);
int32_t mnu_AnimeFrame(void);
void mnu_AnimeDraw(void);
void mnu_AnimeLeave(void);
inline constexpr AppStateRecord WndAnime = {mnu_AnimeEnter, mnu_AnimeFrame, mnu_AnimeDraw, mnu_AnimeLeave, 0};

// The loadout screen (mnu_loadout.cpp)
void mnu_LoadoutEnter(void);
int32_t mnu_LoadoutFrame(void);
void mnu_LoadoutDraw(void);
void mnu_LoadoutLeave(void);
inline constexpr AppStateRecord WndLoadOut = {mnu_LoadoutEnter, mnu_LoadoutFrame, mnu_LoadoutDraw, mnu_LoadoutLeave, 0};

// The loading screen before every flight (mnu_loadout.cpp)
void mnu_LoadingEnter(void);
void mnu_LoadingDraw(void);
void mnu_LoadingLeave(void);
inline constexpr AppStateRecord WndLoading = {mnu_LoadingEnter, mnu_StateFrame, mnu_LoadingDraw, mnu_LoadingLeave, 0};

// The map screen (mnu_map.cpp)
void mnu_MapEnter(void);
int32_t mnu_MapFrame(void);
void mnu_MapDraw(void);
void mnu_MapLeave(void);
inline constexpr AppStateRecord WndMap = {mnu_MapEnter, mnu_MapFrame, mnu_MapDraw, mnu_MapLeave, 0};

// The pilot and campaign screen (mnu_newcamp.cpp)
void mnu_NewCampEnter(void);
void mnu_NewCampDraw(void);
void mnu_NewCampLeave(void);
inline constexpr AppStateRecord WndNewCamp = {mnu_NewCampEnter, mnu_StateFrame, mnu_NewCampDraw, mnu_NewCampLeave, 0};

// The statistics screen (mnu_stats.cpp)
void mnu_StatsEnter(void);
void mnu_StatsDraw(void);
inline constexpr AppStateRecord WndStats = {mnu_StatsEnter, mnu_StateFrame, mnu_StatsDraw, nullptr, 0};

// The splash screen (mnu_stats.cpp)
void mnu_SplashEnter(void);
int32_t mnu_SplashFrame(void);
void mnu_SplashDraw(void);
void mnu_SplashLeave(void);
inline constexpr AppStateRecord WndSplash = {mnu_SplashEnter, mnu_SplashFrame, mnu_SplashDraw, mnu_SplashLeave, 0};

// The contest screen (mnu_contest.cpp)
void mnu_ContestEnter(void);
void mnu_ContestDraw(void);
void mnu_ContestLeave(void);
inline constexpr AppStateRecord WndContest = {mnu_ContestEnter, mnu_StateFrame, mnu_ContestDraw, mnu_ContestLeave, 0};

// The multiplayer screen (mnu_multi.cpp)
void mnu_MultiEnter(void);
int32_t mnu_MultiFrame(void);
void mnu_MultiDraw(void);
void mnu_MultiLeave(void);
inline constexpr AppStateRecord WndMulti = {mnu_MultiEnter, mnu_MultiFrame, mnu_MultiDraw, mnu_MultiLeave, 0};

// The multiplayer options screen (mnu_multi.cpp)
void mnu_MultiOptionEnter(void);
void mnu_MultiOptionDraw(void);
void mnu_MultiOptionLeave(void);
inline constexpr AppStateRecord WndMultiOption = {mnu_MultiOptionEnter, mnu_StateFrame, mnu_MultiOptionDraw, mnu_MultiOptionLeave, 0};

// The host screen (mnu_host.cpp)
void mnu_HostEnter(void);
void mnu_HostDraw(void);
void mnu_HostLeave(void);
inline constexpr AppStateRecord WndHost = {mnu_HostEnter, mnu_StateFrame, mnu_HostDraw, mnu_HostLeave, 0};

// The online launch screen (mnu_launch.cpp)
void mnu_LaunchEnter(void);
int32_t mnu_LaunchFrame(void);
void mnu_LaunchDraw(void);
void mnu_LaunchLeave(void);
inline constexpr AppStateRecord WndLaunch = {mnu_LaunchEnter, mnu_LaunchFrame, mnu_LaunchDraw, mnu_LaunchLeave, 0};
// Reloads the mission header list (start-up).
void mnu_MissionListReset(void);
