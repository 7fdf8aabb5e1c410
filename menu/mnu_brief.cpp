// The mission briefing screen: the mission's header and briefing text, the
// map picture, the default loadout, and the campaign bookkeeping after a
// flight.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/filetable.h"
#include "base/life.h"
#include "input/input_state.h"
#include "platform/le.h"
#include "base/mem.h"
#include "base/text.h"
#include "cockpit/tacmap.h"
#include "menu/callbacks.h"
#include "menu/brief.h"
#include "menu/camp.h"
#include "menu/loadout.h"
#include "menu/quick.h"
#include "menu/result.h"
#include "menu/menu_state.h"
#include "net/bridge.h"
#include "net/player.h"
#include "net/server_calls.h"
#include "net/net_state.h"
#include "platform/simlog.h"
#include "platform/winmsg.h"
#include "input/keyqueue.h"
#include "base/runner.h"
#include "base/settings.h"
#include "base/app.h"
#include "sim/loadout.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sound/music.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/pak.h"
#include "world/world_state.h"

namespace {

// The map picture's top-left corner and the click zone laid over it share these bounds: MapCreate
// places the image at kMapX, kMapY, and mnu_BriefEnter adds the zone from (kMapX, kMapY) to
// (kMapRight, kMapBottom), so moving the picture means changing both here.
constexpr int32_t kMapX = 339, kMapY = 85, kMapRight = 614, kMapBottom = 350;
constexpr int32_t kBriefLines = 16;

// Game mode 1 is the quick mission; every other mode is handled as a campaign throughout this
// file.
bool Quick(void) { return menu_Process.mnu_quick.mnu_GameMode == 1; }

// Never returns null: without a context, a matching string or its text, the key itself comes back,
// so it can be handed straight to snprintf.
const char* StringText(MnuContext* c, const char* key) {
    MnuString* s = c ? mnu_StringFind(c, key) : nullptr;
    return s && s->text ? s->text : key;
}

// The campaign, mission and slot numbers are read from the pilot record as 16-bit fields.
int32_t Campaign(void) { return mnu_PilotGet16(MNU_PILOT_CAMPAIGN); }
int32_t Mission(void) { return mnu_PilotGet16(MNU_PILOT_MISSION); }
int32_t Slot(void) { return mnu_PilotGet16(MNU_PILOT_SLOT); }

// Campaign numbers start at 1, so campaign 3 picks lists[2]; campaign 0 or one above
// MNU_CAMP_LISTS gives null, and StoresBook then books nothing.
MnuCampList* CampaignList(void) {
    int32_t c = Campaign();
    return c >= 1 && c <= MNU_CAMP_LISTS ? &menu_Process.mnu_camp.mnu_CampLoadout.lists[c - 1] : nullptr;
}

// A user mission needs both a non-empty name and quick mode, so a name left over from a quick game
// is ignored in a campaign.
bool UserMission(void) { return menu_Process.mnu_quick.mnu_UserMissionName[0] && Quick(); }

// The header of the mission the screen shows: the user's or the current one.
const MnuMissionHeader* Header(void) {
    if (UserMission()) return &menu_Process.mnu_quick.mnu_UserMission;
    return mnu_QuickMissionCurrent();
}

// The group number of the mission's briefing and goals: its number in its
// file (for a user mission the one its file was read with, 1 for a file of
// the user's own).
int32_t GroupNumber(void) {
    // A user mission read without a mission number (0 or less) uses group 1.
    if (UserMission()) return menu_Process.mnu_quick.mnu_UserMission.missionNumber > 0 ? menu_Process.mnu_quick.mnu_UserMission.missionNumber : 1;
    const MnuMissionHeader* h = mnu_QuickMissionCurrent();
    return h ? h->missionNumber : 1;
}

void MissionNameSet(void) {
    const MnuMissionHeader* h = mnu_QuickMissionCurrent();
    world_Process.level.level_UserMission[0] = 0;
    if (UserMission() || !h) {
        text_CopyZ(world_Process.level.level_MissionNames.mission, menu_Process.mnu_quick.mnu_UserMissionName, sizeof world_Process.level.level_MissionNames.mission);
    } else {
        snprintf(world_Process.level.level_MissionNames.mission, sizeof world_Process.level.level_MissionNames.mission, "F%dM%d.ORF", (int)h->fileNumber,
                 (int)h->missionNumber);
    }
}

// Regions count from 0 but the map images from 1: region 0 shows "ImageSMap1", region 4
// "ImageSMap5". A region without its own image, or no header at all, falls back to the first map.
void MapCreate(MnuContext* c) {
    const MnuMissionHeader* h = Header();
    int32_t region = h ? h->header[ORF_REGION] : 0;
    MnuImageArea a = {};
    snprintf(a.name, sizeof a.name, "%s", "ImageMisBriefMap");
    snprintf(a.window, sizeof a.window, "%s", "WndMisBrief");
    snprintf(a.imageName, sizeof a.imageName, "ImageSMap%d", (int)region + 1);
    if (!mnu_ImageFind(c, a.imageName)) snprintf(a.imageName, sizeof a.imageName, "%s", "ImageSMap1");
    a.left = kMapX;
    a.top = kMapY;
    a.firstFrame = 0;
    // First and last frame 0 make the map a single still picture.
    a.lastFrame = 0;
    // The area is linked into the context only when creating it succeeded.
    if (MnuImageArea* made = mnu_ImageAreaCreate(c, &a)) mnu_ImageAreaLink(c, made);
}

// Handler of the map zone: a click acts as the map button, and cbMisMap ignores it once the screen
// is leaving.
void MapPressed(chs_Zone*, int32_t) { cbMisMap(0); }

// Books the stores the flight used and gained into the campaign's stock.
void StoresBook(void) {
    MnuCampList* list = CampaignList();
    if (!list) return;
    // Both counts are capped at the array size, so a bad count in the pilot record cannot index
    // past used or gained.
    int32_t used = menu_Process.mnu_pilot.mnu_Pilot.usedCount < MNU_PILOT_STORES ? menu_Process.mnu_pilot.mnu_Pilot.usedCount : MNU_PILOT_STORES;
    // Used stores go out as negative deltas; mnu_CampLoadoutAdjust stops a count at 0 instead of
    // going below.
    for (int32_t i = 0; i < used; i++)
        mnu_CampLoadoutAdjust(list, menu_Process.mnu_pilot.mnu_Pilot.used[i].key, -(int32_t)menu_Process.mnu_pilot.mnu_Pilot.used[i].count);
    int32_t gained = menu_Process.mnu_pilot.mnu_Pilot.gainedCount < MNU_PILOT_STORES ? menu_Process.mnu_pilot.mnu_Pilot.gainedCount : MNU_PILOT_STORES;
    // Each gained entry is cleared, and the count zeroed below, once it is booked, so a later
    // briefing entry cannot add the same gain twice.
    for (int32_t i = 0; i < gained; i++) {
        mnu_CampLoadoutAdjust(list, menu_Process.mnu_pilot.mnu_Pilot.gained[i].key, menu_Process.mnu_pilot.mnu_Pilot.gained[i].count);
        menu_Process.mnu_pilot.mnu_Pilot.gained[i] = MnuPilotStore{};
    }
    menu_Process.mnu_pilot.mnu_Pilot.gainedCount = 0;
    // The changed stock goes to the slot's campaign file at once.
    mnu_CampLoadoutSave(Slot());
}

// The stores the flight takes from the campaign's stock: the stores the
// accepted loadout hangs on the stations (each one was taken from the stock
// as it was mounted), by store type, as the pilot's used list (booked when
// the briefing is entered after the flight). The panels' own counts (the
// gun's rounds and the like) never came from the stock.
void StoresTaken(void) {
    menu_Process.mnu_pilot.mnu_Pilot.usedCount = 0;
    // At most ORD_MOUNTS_MAX mounts are read, whatever mountCount says.
    const uint32_t n = sim_Process.ord.ord_SavedStoreList.mountCount < (uint32_t)ORD_MOUNTS_MAX ? sim_Process.ord.ord_SavedStoreList.mountCount
                                                                               : (uint32_t)ORD_MOUNTS_MAX;
    for (uint32_t i = 0; i < n; i++) {
        const OrdMountEntry& e = sim_Process.ord.ord_SavedStoreList.mounts[i];
        // Empty stations (negative type) and stations with no amount take nothing from the stock.
        if (e.type < 0 || e.amount <= 0) continue;
        // The amount is capped to fit the 16-bit count of a pilot store.
        const int32_t amount = e.amount > 0xFFFF ? 0xFFFF : e.amount;
        int32_t k = 0;
        while (k < menu_Process.mnu_pilot.mnu_Pilot.usedCount && menu_Process.mnu_pilot.mnu_Pilot.used[k].key != (uint16_t)e.type) k++;
        if (k < menu_Process.mnu_pilot.mnu_Pilot.usedCount) {
            const int32_t sum = menu_Process.mnu_pilot.mnu_Pilot.used[k].count + amount;
            // The merged count saturates at 0xFFFF instead of wrapping.
            menu_Process.mnu_pilot.mnu_Pilot.used[k].count = (uint16_t)(sum > 0xFFFF ? 0xFFFF : sum);
        } else {
            mnu_PilotStoreAdd(0, (uint16_t)e.type, (uint16_t)amount);
        }
    }
    // Saved so the used list is still there when the briefing is entered again after the flight
    // and StoresBook reads it.
    mnu_PilotSave();
}

// Runs on every briefing entry, after the campaign file is loaded, so StoresBook adjusts the stock
// just read. A completed campaign raises the done count, which never goes above the number of
// mission files found: done 4 with 3 files stores 3. A RETURNED value of 2 sends the player to the
// main menu; 1 (back from a flight) books the flight's stores unless the mission was skipped or
// quick, and disables the skip button.
void Bookkeeping(bool menuWasStarted) {
    if (!Quick() && mnu_PilotGet16(MNU_PILOT_COMPLETED)) {
        uint32_t done = mnu_PilotGet32(MNU_PILOT_CAMPAIGNS_DONE) + 1;
        // A negative file count is taken as 0.
        uint32_t found = menu_Process.mnu_quick.mnu_MissionFileCounts[0] > 0 ? (uint32_t)menu_Process.mnu_quick.mnu_MissionFileCounts[0] : 0;
        mnu_PilotSet32(MNU_PILOT_CAMPAIGNS_DONE, done > found ? found : done);
        mnu_PilotSet16(MNU_PILOT_COMPLETED, 0);
        mnu_CampLoadoutSave(Slot());
    }
    uint16_t returned = mnu_PilotGet16(MNU_PILOT_RETURNED);
    if (returned == 2) {
        mnu_PilotSet16(MNU_PILOT_RETURNED, 0);
        runner_Process.app_Runner.nextState = &WndMain;
        menu_Process.mnu_main.mnu_LeaveFlag = 1;
    } else if (returned == 1) {
        music_SetVariable(1, 1);
        if (!menu_Process.mnu_brief.mnu_Brief.skipped && !Quick()) StoresBook();
        mnu_PilotSet16(MNU_PILOT_RETURNED, 0);
        menu_Process.mnu_brief.mnu_Brief.skipState = MNU_STATE_DISABLED;
    } else if (!Quick() && !menuWasStarted) {
        menu_Process.mnu_brief.mnu_Brief.skipState = MNU_STATE_NORMAL;
    }
}

}  // namespace

// The menu counts as started when its context already uses this screen's callback table; only
// otherwise is the menu system started and the music chosen, with rand seeded from the tick count
// so variable 1 gets 2 or 3. Mission preparation runs before the map and the text are built
// because it selects the mission and writes the file name both read.
void mnu_BriefEnter(void) {
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    bool started = menu_Process.mnu_tables.mnu_Context && menu_Process.mnu_tables.mnu_Context->callbacks == mnu_CallbackTable;
    if (!started) {
        mnu_SystemStart();
        srand(runner_Process.app_TickCount.load(std::memory_order_relaxed));
        music_SetVariable(1, 2 + rand() % 2);
    }
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    // Gets whether the menu was already running, which Bookkeeping uses to decide whether to
    // enable the skip button.
    mnu_BriefMissionPrepare(started);
    if (c) {
        MapCreate(c);
        mnu_WindowsCloseAll(c);
        mnu_WindowOpen(c, "WndMisBrief");
        mnu_WindowShow(c, "WndMisBrief");
    }
    mnu_AcceptKeyCallbackSet(cbMisAccept);
    mnu_CancelKeyCallbackSet(cbMisBack);
    // Without a context the screen only keeps its key callbacks; buttons, text, map zone and
    // transition are all skipped.
    menu_Process.mnu_main.mnu_HoverCount = 0;
    if (!c) return;
    mnu_ButtonSetPressTimes(c, "BtnMBUp", 8, 1);
    mnu_ButtonSetPressTimes(c, "BtnMBDown", 8, 1);
    mnu_BriefTextBuild();
    // A zone left from an earlier entry is removed before a new one is added, so zones never pile
    // up over the map.
    if (menu_Process.mnu_brief.mnu_Brief.mapZone) chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, menu_Process.mnu_brief.mnu_Brief.mapZone);
    menu_Process.mnu_brief.mnu_Brief.mapZone = chs_ZoneAdd(&menu_Process.mnu_tables.mnu_ZoneList, kMapX, kMapY, kMapRight, kMapBottom, 0);
    if (menu_Process.mnu_brief.mnu_Brief.mapZone) chs_ZoneHandlerAdd(menu_Process.mnu_brief.mnu_Brief.mapZone, 2, MapPressed, 0);
    // The skip state chosen by Bookkeeping is put on the button; skipped is cleared only now,
    // after Bookkeeping has read it.
    mnu_ButtonSetState(c, "BtnMisSkip", menu_Process.mnu_brief.mnu_Brief.skipState);
    menu_Process.mnu_brief.mnu_Brief.skipped = 0;
    mnu_CursorSet(c, "Cursor1");
    mnu_Update(c);
    const AppStateRecord* from = runner_Process.app_Runner.prevState;
    // Coming back from the map, loadout or animation screen plays the backward transition in; any
    // other way in plays the forward one.
    bool back = from == &WndMap || from == &WndLoadOut || from == &WndAnime;
    mnu_TransitionSet(c, back ? menu_Process.mnu_main.mnu_TransBack : menu_Process.mnu_main.mnu_TransForward, "WndMisBrief", mnu_BriefPage,
                      back ? "TRANSITION_IN" : "TRANSITION_OUT", nullptr);
}

// Returns 1 once a callback has set the leave flag, so the runner moves to nextState; otherwise
// updates the menu and repeats arrow-key presses.
int32_t mnu_BriefFrame(void) {
    app_PumpMessagesEx();
    if (menu_Process.mnu_main.mnu_LeaveFlag) return 1;
    if (menu_Process.mnu_tables.mnu_Context) mnu_Update(menu_Process.mnu_tables.mnu_Context);
    mnu_BriefArrowKeys();
    return 0;
}

void mnu_BriefDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    mnu_ScreenDraw(mnu_BriefPage);
}

void mnu_BriefLeave(void) {
    // Zone and briefing text are dropped and their pointers cleared, so entering again starts from
    // nothing.
    if (menu_Process.mnu_brief.mnu_Brief.mapZone) chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, menu_Process.mnu_brief.mnu_Brief.mapZone);
    menu_Process.mnu_brief.mnu_Brief.mapZone = nullptr;
    if (menu_Process.mnu_brief.mnu_Brief.text) mem_Free(menu_Process.mnu_brief.mnu_Brief.text);
    menu_Process.mnu_brief.mnu_Brief.text = nullptr;
    if (menu_Process.mnu_tables.mnu_Context) {
        mnu_ScrollSetText(menu_Process.mnu_tables.mnu_Context, "ScrollMB", "");
        mnu_ScrollDetach(menu_Process.mnu_tables.mnu_Context, "ScrollMB");
        int32_t state = mnu_ButtonGetState(menu_Process.mnu_tables.mnu_Context, "BtnMisSkip");
        // Only a positive skip button state is kept for the next entry; otherwise the stored state
        // stays as it was.
        if (state > 0) menu_Process.mnu_brief.mnu_Brief.skipState = state;
    }
    // Campaign lists are freed on leaving; the next entry reloads them from the slot file in
    // mnu_BriefMissionPrepare.
    if (!Quick()) mnu_CampLoadoutFree();
}

namespace {

bool Held(uint32_t vk) {
    // A key counts as held when either of the two 128-entry halves of the down table has it set.
    return input_Process.keyqueue.app_KeyState.downTable[vk & 0x7F] || input_Process.keyqueue.app_KeyState.downTable[128 + (vk & 0x7F)];
}

void PressWhileHeld(uint32_t vk, const char* button) {
    if (!Held(vk)) return;
    int32_t s = mnu_ButtonGetState(menu_Process.mnu_tables.mnu_Context, button);
    // A held key presses the button unless it is already pressed or disabled, so a disabled scroll
    // button stays disabled.
    if (s != MNU_STATE_PRESSED && s != MNU_STATE_DISABLED) mnu_ButtonSetState(menu_Process.mnu_tables.mnu_Context, button, MNU_STATE_PRESSED);
}

// Appends src[0..n) to out at *at, bounded.
void Append(char* out, size_t size, size_t* at, const char* src, size_t n) {
    // Nothing is copied when only the terminator fits. With size 10 and *at 7 there is room for 2,
    // so a 5-byte copy is cut to 2, *at becomes 9 and out[9] ends the string.
    if (*at + 1 >= size) return;
    size_t room = size - 1 - *at;
    if (n > room) n = room;
    memcpy(out + *at, src, n);
    *at += n;
    out[*at] = 0;
}

}  // namespace

// Quick missions have no stock: the skip button is disabled, stock checks are off and the loadout
// screen gets no list. A campaign loads its slot file and selects the pilot's mission first, so
// the name, points and bookkeeping that follow see the right mission and stock.
void mnu_BriefMissionPrepare(bool menuWasStarted) {
    if (Quick()) {
        menu_Process.mnu_brief.mnu_Brief.skipState = MNU_STATE_DISABLED;
        menu_Process.mnu_loadout.mnu_StockCheck = 0;
        menu_Process.mnu_loadout.mnu_CampLoadoutList = nullptr;
    } else {
        mnu_CampLoadoutLoad(Slot());
        mnu_MissionSelect(Campaign(), Mission());
        menu_Process.mnu_loadout.mnu_StockCheck = 1;
        menu_Process.mnu_loadout.mnu_CampLoadoutList = CampaignList();
    }
    MissionNameSet();
    mnu_BriefPointsLoad();
    Bookkeeping(menuWasStarted);
    // The default loadout is built once; accepting, going back or skipping clears loadoutBuilt so
    // the next mission rebuilds it, while returns from the map or loadout screens keep the one
    // being edited.
    if (!menu_Process.mnu_brief.mnu_Brief.loadoutBuilt) {
        mnu_BriefLoadoutBuild();
        menu_Process.mnu_brief.mnu_Brief.loadoutBuilt = 1;
    }
    // A campaign starts with its mission counters cleared.
    if (!Quick() && Mission() == 1) memset(menu_Process.mnu_pilot.mnu_Pilot.record + MNU_PILOT_COUNTERS_AT, 0, MNU_PILOT_COUNTERS);
    // Quick missions start with all front-end options zeroed; a campaign takes them from the
    // mission state stored in the pilot record.
    if (Quick())
        memset(world_Process.level.level_MissionOptionsFrontEnd, 0, sizeof world_Process.level.level_MissionOptionsFrontEnd);
    else
        memcpy(world_Process.level.level_MissionOptionsFrontEnd, menu_Process.mnu_pilot.mnu_Pilot.record + MNU_PILOT_MISSION_STATE,
               sizeof world_Process.level.level_MissionOptionsFrontEnd);
}

void mnu_BriefPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    // Images are drawn last so the map lies over the window and its text.
    mnu_Draw(c);
    mnu_WindowTextDraw(c, "WndMisBrief");
    mnu_ImageAreasDraw(c);
}

void mnu_BriefArrowKeys(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    PressWhileHeld(VK_UP, "BtnMBUp");
    PressWhileHeld(VK_DOWN, "BtnMBDown");
}

void mnu_BriefTextFrom(const FileTable* table, int32_t missionNumber, char* out, size_t size) {
    // The output is emptied before the table is checked, so a null table gives an empty string
    // rather than old contents.
    if (!out || size == 0) return;
    out[0] = 0;
    if (!table) return;
    char group[32];
    snprintf(group, sizeof group, "MISS %d BRIEF", (int)missionNumber);
    size_t at = 0;
    for (int32_t n = 1; n <= kBriefLines; n++) {
        char item[16];
        snprintf(item, sizeof item, "LINE %d", (int)n);
        FileTableEntry* e = file_TableFindNamed(table, group, item);
        // Each line goes through tacmap_GoalConditionTest; a line it returns null for, or one
        // missing from the table, is left out.
        const char* line = e ? tacmap_GoalConditionTest(e->text) : nullptr;
        if (!line) continue;
        // Lines are joined with nothing between them; only the tokens break or indent, e.g.
        // "A<CR>B" becomes "A", "\r\n", "B", and "<TAB>" becomes five spaces.
        for (const char* p = line; *p;) {
            if (strncmp(p, "<CR>", 4) == 0) {
                Append(out, size, &at, "\r\n", 2);
                p += 4;
            } else if (strncmp(p, "<TAB>", 5) == 0) {
                Append(out, size, &at, "     ", 5);
                p += 5;
            } else {
                Append(out, size, &at, p, 1);
                p++;
            }
        }
    }
}

// Gives other screens the same group number the briefing text is read with.
int32_t mnu_MissionGroupNumber(void) { return GroupNumber(); }

void mnu_BriefTextBuild(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    const MnuMissionHeader* h = Header();
    // Without a context or a mission header the old text and header stay as they are.
    if (!c || !h) return;
    _ORF* m = orf_Load(world_Process.level.level_MissionNames.mission, 0);
    if (!m) return;
    // The text never grows: "<CR>" becomes two characters, "<TAB>" five.
    size_t sum = 0;
    char group[32];
    snprintf(group, sizeof group, "MISS %d BRIEF", (int)GroupNumber());
    for (int32_t n = 1; n <= kBriefLines; n++) {
        char item[16];
        snprintf(item, sizeof item, "LINE %d", (int)n);
        FileTableEntry* e = m->textData ? file_TableFindNamed(m->textData, group, item) : nullptr;
        const char* line = e ? tacmap_GoalConditionTest(e->text) : nullptr;
        if (line) sum += strlen(line);
    }
    // 64 bytes over the summed line lengths leave room for the terminator.
    size_t scratchSize = sum + 64;
    char* scratch = static_cast<char*>(mem_AllocEx((uint32_t)scratchSize, 4, "mnu MB Temp Briefing"));
    if (!scratch) {
        orf_Free(m);
        return;
    }
    mnu_BriefTextFrom(m->textData, GroupNumber(), scratch, scratchSize);
    if (menu_Process.mnu_brief.mnu_Brief.text) mem_Free(menu_Process.mnu_brief.mnu_Brief.text);
    // A mission with no readable briefing lines shows the "NO_DESC" string.
    const char* body = scratch[0] ? scratch : StringText(c, "NO_DESC");
    // The text buffer is twice the scratch size, or larger when the fallback string needs it, so
    // the body always fits.
    size_t textSize = 2 * scratchSize > strlen(body) + 1 ? 2 * scratchSize : strlen(body) + 1;
    menu_Process.mnu_brief.mnu_Brief.text = static_cast<char*>(mem_AllocEx((uint32_t)textSize, 4, "mnu MB Mission Briefing"));
    if (menu_Process.mnu_brief.mnu_Brief.text) snprintf(menu_Process.mnu_brief.mnu_Brief.text, textSize, "%s", body);

    // The text area keeps the pointer.
    static char header[512];
    char tod[32], region[32];
    // Time of day and region count from 0 but their string keys from 1: time 0 reads "HO_TOD_1".
    snprintf(tod, sizeof tod, "HO_TOD_%d", (int)h->header[ORF_TIME_OF_DAY] + 1);
    snprintf(region, sizeof region, "HO_REGION_%d", (int)h->header[ORF_REGION] + 1);
    // A quick header is the label, the title, then time and region, each on its own line; a
    // campaign header starts with the campaign and mission numbers instead of the label.
    if (Quick()) {
        snprintf(header, sizeof header, "%s%c%c%s%c%c%s %s %s %s%c%c", StringText(c, "QM_LABEL"), '\r', '\n', h->title,
                 '\r', '\n', StringText(c, "QM_TIME"), StringText(c, tod), StringText(c, "QM_REGION"),
                 StringText(c, region), '\r', '\n');
    } else {
        snprintf(header, sizeof header, "%s %d %s %d%c%c%s%c%c%s %s %s %s%c%c", StringText(c, "MB_CAMP"),
                 (int)Campaign(), StringText(c, "MP_MISSION"), (int)Mission(), '\r', '\n', h->title, '\r', '\n',
                 StringText(c, "QM_TIME"), StringText(c, tod), StringText(c, "QM_REGION"), StringText(c, region),
                 '\r', '\n');
    }
    mnu_TextAreaSetText(c, "TxtMBBriefHeader", header);
    mnu_ScrollSetText(c, "ScrollMB", menu_Process.mnu_brief.mnu_Brief.text ? menu_Process.mnu_brief.mnu_Brief.text : "");
    mnu_ScrollAttach(c, "ScrollMB");
    // The mission file and scratch are freed only after the body has been copied into the briefing
    // text, since body may point into scratch.
    orf_Free(m);
    mem_Free(scratch);
}
LIFE_OBJECT(LIFE_PROCESS, mnu_BriefTextBuild::header)

int32_t mnu_MissionStartPoints(const _ORF* m, uint8_t (*points)[MNU_BRIEF_POINT_SIZE], int32_t max) {
    // Returns -1 for bad arguments, for a mission with no player start, or when its start group
    // index is out of range; 0 when the group has no items; otherwise the number of points copied,
    // never more than max.
    if (!m || !points || max <= 0) return -1;
    // The first player start (category 2) brings its start group's points.
    constexpr uint32_t kSide = 23;
    for (uint32_t i = 0; i < m->placed.count; i++) {
        const uint8_t* r = m->placed.records + (size_t)i * ORF_PLACED_SIZE;
        if (r[ORF_PLACED_CATEGORY] != 2) continue;
        // Byte 23 of a placed record indexes the mission's start groups.
        uint32_t side = r[kSide];
        if (side >= m->starts.count) return -1;
        const OrfGroup& group = m->starts.groups[side];
        if (!group.items) return 0;
        uint32_t n = group.itemCount < (uint32_t)max ? group.itemCount : (uint32_t)max;
        if (n > 0) memcpy(points, group.items, (size_t)n * MNU_BRIEF_POINT_SIZE);
        return (int32_t)n;
    }
    return -1;
}

void mnu_BriefPointsLoad(void) {
    // After a flight the points are cleared and not read, so the map shows none until the mission
    // is chosen again.
    if (mnu_PilotGet16(MNU_PILOT_RETURNED)) {
        menu_Process.mnu_brief.mnu_Brief.pointCount = 0;
        return;
    }
    // Points already loaded are kept; only cbMisBack clears the count so the file is read again.
    if (menu_Process.mnu_brief.mnu_Brief.pointCount > 0) return;
    _ORF* m = orf_Load(world_Process.level.level_MissionNames.mission, 0);
    if (!m) return;
    int32_t n = mnu_MissionStartPoints(m, menu_Process.mnu_brief.mnu_Brief.points, MNU_BRIEF_POINTS);
    // A failed read leaves the count unchanged.
    if (n >= 0) menu_Process.mnu_brief.mnu_Brief.pointCount = n;
    orf_Free(m);
}

void mnu_RouteLoad(const char* missionFile) {
    // The route is emptied first, so a missing or unreadable mission flies with no waypoints.
    world_Process.level.level_WaypointList.count = 0;
    _ORF* m = missionFile && *missionFile ? orf_Load(missionFile, 0) : nullptr;
    if (!m) return;
    uint8_t points[MNU_BRIEF_POINTS][MNU_BRIEF_POINT_SIZE];
    int32_t n = mnu_MissionStartPoints(m, points, MNU_BRIEF_POINTS);
    orf_Free(m);
    // A count of -1 runs no loop and leaves the route empty.
    for (int32_t i = 0; i < n; i++) {
        // A point is x, height and z.
        LeReader r(points[i], MNU_BRIEF_POINT_SIZE);
        // Each field is read as an unsigned little-endian 32-bit value and stored signed.
        world_Process.level.level_WaypointList.entries[i].x = (int32_t)r.u32();
        world_Process.level.level_WaypointList.entries[i].y = (int32_t)r.u32();
        world_Process.level.level_WaypointList.entries[i].z = (int32_t)r.u32();
    }
    world_Process.level.level_WaypointList.count = n > 0 ? n : 0;
    plat_SimLog("route", "%s waypoints %d", missionFile, (int)world_Process.level.level_WaypointList.count);
}

// The default loadout is filled between ord_LoadoutBegin and ord_LoadoutEnd; an unreadable mission
// file still ends the loadout, just with no mission stores in it.
void mnu_BriefLoadoutBuild(void) {
    ord_LoadoutBegin();
    _ORF* m = orf_Load(world_Process.level.level_MissionNames.mission, 0);
    pak_UnloadAll();
    if (m) {
        mnu_MissionStoresAdd(m);
        orf_Free(m);
    }
    ord_LoadoutEnd(1);
}

void mnu_MissionStoresAdd(const _ORF* m) {
    if (!m) return;
    // Each stores record holds a 16-bit type, a 16-bit count and a 32-bit value that is skipped;
    // the reader is bounded to count records.
    LeReader r(m->array2.records, (size_t)m->array2.count * ORF_ARRAY2_SIZE);
    for (uint32_t i = 0; i < m->array2.count; i++) {
        int32_t type = r.u16();
        int32_t count = r.u16();
        r.u32();
        ord_LoadoutAddStores(type, count);
    }
}

void cbMisAccept(int32_t) {
    // Ignored while the screen is already leaving, so a second accept cannot start the flight
    // twice.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    // The options copied from the pilot record in preparation are zeroed here before the flight.
    memset(world_Process.level.level_MissionOptionsFrontEnd, 0, sizeof world_Process.level.level_MissionOptionsFrontEnd);
    world_Process.level.level_GameMode.hosting = 1;
    world_Process.level.level_GameMode.sharedProcess = 1;
    world_Process.level.level_GameMode.singlePlayer = 1;
    world_Process.level.level_GameMode.display = 1;
    world_Process.level.level_GameMode.quickMission = Quick() ? 1 : 0;
    // The route the map screen wrote for this mission flies; otherwise the
    // mission's own.
    if (strcmp(menu_Process.mnu_brief.mnu_Brief.routeMission, world_Process.level.level_MissionNames.mission) != 0) mnu_RouteLoad(world_Process.level.level_MissionNames.mission);
    Server_RegisterSessionCallbacks();
    runner_Process.app_Runner.nextState = &WndAnime;
    runner_Process.app_Runner.followOn1 = &WndMisBrief;
    // The flight runs the animation screen, comes back to this briefing, then goes on to the
    // bridge state.
    runner_Process.app_Runner.followOn2 = &net_InFlightStates[NET_STATE_BRIDGE];
    menu_Process.mnu_brief.mnu_Brief.loadoutBuilt = 0;
    // The campaign debit reads the mounts, not the store list doubled below, so it always counts
    // the undoubled amounts.
    if (!Quick()) StoresTaken();
    if (settings_Process.app_Settings.LOADOUT_TYPE == 1) {
        uint32_t n = sim_Process.ord.ord_SavedStoreList.storeCount < (uint32_t)ORD_STORES_MAX ? sim_Process.ord.ord_SavedStoreList.storeCount
                                                                             : (uint32_t)ORD_STORES_MAX;
        for (uint32_t i = 0; i < n; i++) {
            OrdStoreEntry& e = sim_Process.ord.ord_SavedStoreList.stores[i];
            // With loadout type 1 every used store entry carries twice its count and capacity: 4
            // of 6 becomes 8 of 12; entries of type -1 are left alone.
            if (e.type == -1) continue;
            e.count *= 2;
            e.capacity *= 2;
        }
    }
    // The aircraft starts from its own set-up, not from what an earlier
    // flight or game left in its block, and carries the loadout accepted for
    // the mission (in a campaign, stores its stock gave).
    if (const _PLANE_TYPE* krx = plane_TypeFind("KRX")) player_BlockSetup(krx);
    loadout_FromAccepted(&net_Process.player.player_AircraftBlock, &sim_Process.ord.ord_SavedStoreList);
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbMisBack(int32_t) {
    // The flight leaves the briefing as its return state; back from there
    // goes to the screen the mission was chosen on.
    const AppStateRecord* back = runner_Process.app_Runner.followOn1;
    // Without a follow-on state, or when it is this briefing, back goes to the quick mission or
    // new campaign screen.
    if (!back || back == &WndMisBrief) back = Quick() ? &WndQuickMis : &WndNewCamp;
    runner_Process.app_Runner.nextState = back;
    // The points, the map screen's route and the built loadout are dropped, so the next mission
    // chosen starts from its own file.
    menu_Process.mnu_brief.mnu_Brief.pointCount = 0;
    menu_Process.mnu_brief.mnu_Brief.routeMission[0] = 0;
    menu_Process.mnu_brief.mnu_Brief.loadoutBuilt = 0;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbMisLoadOut(int32_t) {
    // Each of these buttons is ignored once leaving, so the first press decides the next screen.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    runner_Process.app_Runner.nextState = &WndLoadOut;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbMisStats(int32_t) {
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    runner_Process.app_Runner.nextState = &WndStats;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbMisMap(int32_t) {
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    runner_Process.app_Runner.nextState = &WndMap;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbMBSkip(int32_t) {
    // Only a campaign can be skipped.
    if (Quick()) return;
    tacmap_MissionResultRecord();
    // The campaign moved on: kept in the pilot file at once.
    mnu_PilotSave();
    menu_Process.mnu_brief.mnu_Brief.loadoutBuilt = 0;
    // skipped stops the re-entered briefing from booking stores for a flight that never flew, and
    // the skip button is disabled for that entry.
    menu_Process.mnu_brief.mnu_Brief.skipped = 1;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
    runner_Process.app_Runner.nextState = &WndMisBrief;
    menu_Process.mnu_brief.mnu_Brief.skipState = MNU_STATE_DISABLED;
}

void cbMisUp(int32_t) {
    // Without a context or the "ScrollMB" scroll the button does nothing.
    if (MnuScroll* s = menu_Process.mnu_tables.mnu_Context ? mnu_ScrollFind(menu_Process.mnu_tables.mnu_Context, "ScrollMB") : nullptr) mnu_ScrollUp(s);
}

void cbMisDown(int32_t) {
    if (MnuScroll* s = menu_Process.mnu_tables.mnu_Context ? mnu_ScrollFind(menu_Process.mnu_tables.mnu_Context, "ScrollMB") : nullptr) mnu_ScrollDown(s);
}
