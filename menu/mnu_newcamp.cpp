// The campaign screen: ten pilot slots, the pilot's statistics, campaigns
// and medals on three sub-pages, clearing a slot behind a confirmation
// dialog, the campaign choice and the way on to the briefing.
#include <cstdio>
#include <cstring>

#include "base/efile.h"
#include "base/file.h"
#include "base/filetable.h"
#include "base/mem.h"
#include "menu/camp.h"
#include "menu/newcamp.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "base/runner.h"

namespace {

// Group number passed with -1 to mnu_ButtonGroupSetState in SlotsBuild and SlotClear to put that
// group's buttons back to normal.
constexpr int32_t kSlotGroup = 10;
// These seven are switched together by PilotButtons: normal only while the selected slot holds a
// named pilot, disabled otherwise.
const char* const kPilotButtons[] = {"BtnNCAccept", "BtnNCEdit",   "BtnNCClear",  "BtnNCLeft",
                                     "BtnNCRight",  "BtnNCP3Left", "BtnNCP3Right"};
// Indexed by subPage, with titles parallel in kPageTitles. Index 1 opens WndNewCampPage3 and index
// 2 opens WndNewCampPage2, the medals page that SubPageShow fills when page is 2.
const char* const kPages[] = {"WndNewCampPage1", "WndNewCampPage3", "WndNewCampPage2"};
const char* const kPageTitles[] = {"NC_FLIGHT_STATS", "NC_CAMPAIGNS", "NC_MEDALS"};
// Indexed by medal 0 to MNU_MEDALS - 1; these are string keys passed to mnu_TextAreaSetString, not
// the shown text.
const char* const kMedalTitles[MNU_MEDALS] = {"MD_MEDAL1_TITLE", "MD_MEDAL2_TITLE", "MD_MEDAL3_TITLE",
                                              "MD_MEDAL4_TITLE", "MD_MEDAL5_TITLE"};

// File-scope buffer for the missions-left number written by PilotShow; 16 bytes holds any 32-bit
// decimal with its sign and terminator.
char g_leftText[16];
// [0] takes the campaign name and [1] its description, each cut to 511 characters by
// CampaignText's snprintf.
char g_campText[2][512];

// May return null; every helper below checks before touching windows.
MnuContext* Ctx(void) { return menu_Process.mnu_tables.mnu_Context; }

// slot is 0-based here, so slot 3 gives "EntryNCSlot3" and "BtnNCSlot3", names that mnu_needs
// requires of the script.
void EntryName(int32_t slot, char* out, size_t size) { snprintf(out, size, "EntryNCSlot%d", (int)slot); }
void ButtonName(int32_t slot, char* out, size_t size) { snprintf(out, size, "BtnNCSlot%d", (int)slot); }

void PilotButtons(int32_t state) {
    if (MnuContext* c = Ctx())
        for (const char* b : kPilotButtons) mnu_ButtonSetState(c, b, state);
}

void Redraw(void) {
    if (MnuContext* c = Ctx()) mnu_WindowRefresh(c, "WndNewCamp", nullptr, 0);
}

int32_t Campaign(void) { return mnu_PilotGet16(MNU_PILOT_CAMPAIGN); }
int32_t Mission(void) { return mnu_PilotGet16(MNU_PILOT_MISSION); }

// The entry of a slot: its name buffer, showing the empty-slot text while
// the name is empty.
void SlotEntryBind(int32_t slot);

// Shows the slot's name, or the empty-slot text loaded in mnu_NewCampEnter when the name is empty.
// slot is not range-checked here; callers pass 0 to MNU_PILOT_SLOTS - 1.
void SlotEntryShow(int32_t slot) {
    MnuContext* c = Ctx();
    if (!c) return;
    char entry[MNU_NAME];
    EntryName(slot, entry, sizeof entry);
    const char* name = menu_Process.mnu_newcamp.mnu_NewCamp.names[slot];
    mnu_TextAreaSetText(c, entry, name[0] ? name : menu_Process.mnu_newcamp.mnu_NewCamp.emptyText);
}

// Removes each registered medal zone and nulls its pointer, so calling it twice is harmless. The
// hover count is reset too, since a zone removed while hovered never sends its leave event.
void MedalZonesRemove(void) {
    for (chs_Zone*& z : menu_Process.mnu_newcamp.mnu_NewCamp.medalZones) {
        if (z) chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, z);
        z = nullptr;
    }
    menu_Process.mnu_newcamp.mnu_NewCamp.medalHover = 0;
}

// A negative medal clears the text; any other value indexes kMedalTitles, so callers keep it below
// MNU_MEDALS.
void MedalText(int32_t medal) {
    MnuContext* c = Ctx();
    if (!c) return;
    if (medal < 0)
        mnu_TextAreaSetText(c, "TxtNCMedalText", "");
    else
        mnu_TextAreaSetString(c, "TxtNCMedalText", kMedalTitles[medal]);
}

// Medals are 0-based and areas 1-based: medal 0 gives "WndNCMedal1".
void MedalAreaName(int32_t medal, char* out, size_t size) { snprintf(out, size, "WndNCMedal%d", (int)medal + 1); }

// Enter and move events highlight the area with frame 2 and show the title; leave puts back frame
// 1. medalHover counts enters minus leaves and clears the text only at zero. Passing from medal A
// to B as "enter B, leave A" goes 1, 2, 1 and keeps B's title; "leave A, enter B" goes 0, clear,
// 1, B.
void MedalEvent(chs_Zone*, int32_t medal, int32_t event) {
    MnuContext* c = Ctx();
    if (!c || medal < 0 || medal >= MNU_MEDALS) return;
    char area[MNU_NAME];
    MedalAreaName(medal, area, sizeof area);
    if (event == CHS_LEAVE) {
        mnu_ImageAreaSetFrame(c, area, 1);
        // Kept from going below zero, so a stray leave cannot unbalance later enters.
        if (menu_Process.mnu_newcamp.mnu_NewCamp.medalHover > 0) menu_Process.mnu_newcamp.mnu_NewCamp.medalHover--;
        if (menu_Process.mnu_newcamp.mnu_NewCamp.medalHover == 0) MedalText(-1);
        return;
    }
    if (event == CHS_ENTER) menu_Process.mnu_newcamp.mnu_NewCamp.medalHover++;
    mnu_ImageAreaSetFrame(c, area, 2);
    MedalText(medal);
}
void MedalEnter(chs_Zone* z, int32_t medal) { MedalEvent(z, medal, CHS_ENTER); }
void MedalLeave(chs_Zone* z, int32_t medal) { MedalEvent(z, medal, CHS_LEAVE); }
void MedalMove(chs_Zone* z, int32_t medal) { MedalEvent(z, medal, 1); }

// subPage is stored and medal zones removed even without a context, so the state matches the page
// asked for. All three pages are hidden before the chosen one opens, and only the medals page,
// index 2, adds zones again. page must be 0 to 2, since it indexes the arrays unchecked.
void SubPageShow(int32_t page) {
    MnuContext* c = Ctx();
    menu_Process.mnu_newcamp.mnu_NewCamp.subPage = page;
    MedalZonesRemove();
    if (!c) return;
    for (const char* w : kPages) mnu_WindowHide(c, w);
    mnu_WindowOpen(c, "WndNewCamp");
    mnu_WindowShow(c, "WndNewCamp");
    mnu_TextAreaSetString(c, "TxtNCSubPage", kPageTitles[page]);
    mnu_WindowOpen(c, kPages[page]);
    mnu_WindowShow(c, kPages[page]);
    if (page == 2) mnu_NewCampMedalsShow();
    Redraw();
}

// item is a format with one %d: "CC_CAMP%d" with campaign 2 gives key "CC_CAMP2", looked up in the
// CAMPAIGN section of the table loaded from KRX_CC.BIN. With no table or no entry, the area keeps
// whatever text it had.
void CampaignText(const char* item, int32_t campaign, const char* area, char* buffer, size_t size) {
    MnuContext* c = Ctx();
    if (!c || !menu_Process.mnu_newcamp.mnu_NewCamp.strings) return;
    char key[32];
    snprintf(key, sizeof key, item, (int)campaign);
    const FileTableEntry* e = file_TableFindNamed(menu_Process.mnu_newcamp.mnu_NewCamp.strings, "CAMPAIGN", key);
    if (!e || !e->text) return;
    snprintf(buffer, size, "%s", e->text);
    mnu_TextAreaSetText(c, area, buffer);
}

// Fills the pilot's statistics, then lines up the two value areas after the wider of their labels.
// It writes missions left and the current mission's title, then the campaign name and description.
void PilotShow(void) {
    MnuContext* c = Ctx();
    if (!c) return;
    const int32_t campaign = Campaign(), mission = Mission();
    const MnuMissionHeader* h = mnu_MissionFind(campaign, mission);
    mnu_StatsFill(c, "TxtNC");
    MnuTextArea* leftLabel = mnu_TextAreaFind(c, "TxtNCLeftMisLabel");
    MnuTextArea* curLabel = mnu_TextAreaFind(c, "TxtNCCurMisLabel");
    int32_t wl = 0, wc = 0;
    if (leftLabel) mnu_TextMeasure(c, leftLabel->fontName, leftLabel->text, &wl, nullptr);
    if (curLabel) mnu_TextMeasure(c, curLabel->fontName, curLabel->text, &wc, nullptr);
    // E.g. labels 60 and 75 pixels wide give 83, so both values start 83 pixels right of their own
    // label.
    const int32_t wide = (wl > wc ? wl : wc) + 8;
    const struct {
        MnuTextArea* label;
        const char* value;
    } places[] = {{leftLabel, "TxtNCLeftMis"}, {curLabel, "TxtNCCurMis"}};
    for (const auto& p : places) {
        MnuTextArea* v = mnu_TextAreaFind(c, p.value);
        if (!p.label || !v) continue;
        // The value area's width is kept; only its position moves.
        const int32_t width = v->right - v->left;
        v->left = p.label->left + wide;
        v->right = v->left + width;
    }
    // Mission counts for a campaign sit at index campaign + 1, and index 0 holds the number of
    // campaigns found (see mnu_NewCampCampaignStep). E.g. 12 missions in campaign 1 with mission 4
    // current gives "9".
    const int32_t count = campaign >= 1 && campaign + 1 < MNU_MISSION_FILES ? menu_Process.mnu_quick.mnu_MissionFileCounts[campaign + 1] : 0;
    snprintf(g_leftText, sizeof g_leftText, "%d", (int)(count - mission + 1));
    mnu_TextAreaSetText(c, "TxtNCLeftMis", g_leftText);
    mnu_TextAreaSetText(c, "TxtNCCurMis", h ? h->title : "");
    CampaignText("CC_CAMP%d", campaign, "TxtNCCurCamp", g_campText[0], sizeof g_campText[0]);
    CampaignText("CC_CAMPDESC%d", campaign, "TxtNCCampDesc", g_campText[1], sizeof g_campText[1]);
}

// Back to an empty slot: the files gone, the record zeroed.
void SlotClear(int32_t slot) {
    MnuContext* c = Ctx();
    char entry[MNU_NAME];
    EntryName(slot, entry, sizeof entry);
    if (c) mnu_EntryEnd(c, entry);
    menu_Process.mnu_newcamp.mnu_NewCamp.names[slot][0] = 0;
    SlotEntryShow(slot);
    char name[64];
    mnu_PilotFileName(slot + 1, name, sizeof name);
    file_Delete(name);
    mnu_CampLoadoutDelete(slot + 1);
    if (c) mnu_ButtonGroupSetState(c, -1, kSlotGroup, MNU_STATE_NORMAL, 0);
    // Value-initialised, so every field of the pilot record is zeroed before the slot, campaign
    // and mission are set again.
    menu_Process.mnu_pilot.mnu_Pilot = MnuPilot{};
    mnu_PilotSet16(MNU_PILOT_SLOT, (uint16_t)(slot + 1));
    mnu_PilotSet16(MNU_PILOT_CAMPAIGN, 1);
    mnu_PilotSet16(MNU_PILOT_MISSION, 1);
    PilotButtons(MNU_STATE_DISABLED);
    menu_Process.mnu_newcamp.mnu_NewCamp.subPage = 0;
    if (c) {
        SubPageShow(0);
        mnu_StatsClear(c, "TxtNC");
    }
    Redraw();
}

// Does nothing while no slot is selected. The name is saved before it is checked, so an emptied
// name writes the file and SlotClear then deletes it.
void SlotCommit(void) {
    const int32_t slot = menu_Process.mnu_newcamp.mnu_NewCamp.selected;
    if (slot < 0 || slot >= MNU_PILOT_SLOTS) return;
    MnuContext* c = Ctx();
    char entry[MNU_NAME];
    EntryName(slot, entry, sizeof entry);
    if (c) mnu_EntryEnd(c, entry);
    mnu_PilotCallsignSet(menu_Process.mnu_newcamp.mnu_NewCamp.names[slot]);
    mnu_PilotSave();
    if (menu_Process.mnu_newcamp.mnu_NewCamp.names[slot][0]) {
        PilotShow();
        PilotButtons(MNU_STATE_NORMAL);
        SlotEntryShow(slot);
    } else {
        SlotClear(slot);
    }
}

// Fits SlotCommit to the entry's callback signature; the argument is ignored.
void CommitCallback(int32_t) { SlotCommit(); }

// The bound buffer is the slot's name, with room for MNU_PILOT_CALLSIGN_LENGTH characters plus the
// terminator. Finishing the entry calls CommitCallback.
void SlotEntryBind(int32_t slot) {
    MnuContext* c = Ctx();
    if (!c) return;
    char entry[MNU_NAME];
    EntryName(slot, entry, sizeof entry);
    mnu_EntryBind(c, entry, menu_Process.mnu_newcamp.mnu_NewCamp.names[slot], MNU_PILOT_CALLSIGN_LENGTH + 1, CommitCallback, "ARIAL10");
}

// Each slot's name comes from pilot file slot + 1, and only when the read returns more than zero;
// otherwise the slot shows as empty. Each entry is tied to its button, and the buttons are made
// latching and radio.
void SlotsBuild(void) {
    MnuContext* c = Ctx();
    if (!c) return;
    mnu_ButtonGroupSetState(c, -1, kSlotGroup, MNU_STATE_NORMAL, 0);
    // One record is reused for every slot read; only its callsign is kept.
    static MnuPilot scratch;
    for (int32_t slot = 0; slot < MNU_PILOT_SLOTS; slot++) {
        menu_Process.mnu_newcamp.mnu_NewCamp.names[slot][0] = 0;
        if (mnu_PilotFileRead(slot + 1, &scratch) > 0)
            mnu_PilotCallsign(&scratch, menu_Process.mnu_newcamp.mnu_NewCamp.names[slot], MNU_PILOT_CALLSIGN_LENGTH + 1);
        SlotEntryBind(slot);
        SlotEntryShow(slot);
        char entry[MNU_NAME], button[MNU_NAME];
        EntryName(slot, entry, sizeof entry);
        ButtonName(slot, button, sizeof button);
        mnu_ButtonTextAreaSet(c, entry, button);
        mnu_ButtonSetFlags(c, button, MNU_BUTTON_LATCHING | MNU_BUTTON_RADIO);
    }
}

// Undoes cbNCClear: hides the dialog, reopens the main window and the current sub-page, puts back
// this screen's accept and cancel keys, clears the popup and marks the dialog closed.
void SubPageWindowReopen(void) {
    MnuContext* c = Ctx();
    if (!c) return;
    mnu_WindowHide(c, "WndCampDlg");
    mnu_WindowOpen(c, "WndNewCamp");
    mnu_WindowShow(c, "WndNewCamp");
    const char* page = kPages[menu_Process.mnu_newcamp.mnu_NewCamp.subPage];
    mnu_WindowOpen(c, page);
    mnu_WindowShow(c, page);
    mnu_AcceptKeyCallbackSet(cbNCAccept);
    mnu_CancelKeyCallbackSet(cbNCBack);
    mnu_PopupClear();
    menu_Process.mnu_newcamp.mnu_NewCamp.dialogOpen = 0;
}

// Drawn in order: popup, screen, image areas, then the text of the main window, the dialog and the
// current sub-page.
void NewCampPage(void) {
    MnuContext* c = Ctx();
    if (!c) return;
    // The clear dialog's panel covers the screen once, the dialog over it.
    if (mnu_PopupDraw(c)) mnu_WindowRefresh(c, "WndCampDlg", nullptr, 0);
    mnu_Draw(c);
    mnu_ImageAreasDraw(c);
    mnu_WindowTextDraw(c, "WndNewCamp");
    mnu_WindowTextDraw(c, "WndCampDlg");
    mnu_WindowTextDraw(c, kPages[menu_Process.mnu_newcamp.mnu_NewCamp.subPage]);
}

}  // namespace

// Resets the screen's state, reloads the campaign strings and opens the main window with page 1,
// then rebuilds the slots and reselects the slot stored in the pilot record. The transition runs
// backwards when the previous state was the briefing.
void mnu_NewCampEnter(void) {
    MnuContext* c = Ctx();
    menu_Process.mnu_quick.mnu_GameMode = 0;
    menu_Process.mnu_newcamp.mnu_NewCamp.subPage = 0;
    menu_Process.mnu_newcamp.mnu_NewCamp.dialogOpen = 0;
    menu_Process.mnu_newcamp.mnu_NewCamp.medalHover = 0;
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    // The table from an earlier visit is freed before it is loaded again.
    if (menu_Process.mnu_newcamp.mnu_NewCamp.strings) mem_Free(menu_Process.mnu_newcamp.mnu_NewCamp.strings);
    // Left null when the file is absent, and CampaignText then does nothing.
    menu_Process.mnu_newcamp.mnu_NewCamp.strings = file_Exists("KRX_CC.BIN") ? file_TableLoad("KRX_CC.BIN") : nullptr;
    MnuString* empty = c ? mnu_StringFind(c, "CC_EMPTY") : nullptr;
    // Falls back to "?String Failure" when the script lacks CC_EMPTY or the context is null.
    menu_Process.mnu_newcamp.mnu_NewCamp.emptyText = empty && empty->text ? empty->text : "?String Failure";
    mnu_AcceptKeyCallbackSet(cbNCAccept);
    mnu_CancelKeyCallbackSet(cbNCBack);
    if (!c) return;
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, "WndNewCamp");
    mnu_WindowShow(c, "WndNewCamp");
    mnu_WindowOpen(c, "WndNewCampPage1");
    mnu_WindowShow(c, "WndNewCampPage1");
    mnu_CursorSet(c, "Cursor1");
    SlotsBuild();
    const int32_t slot = mnu_PilotGet16(MNU_PILOT_SLOT);
    // The pilot in memory is the record's slot: selecting it again commits
    // it first, so what the briefing changed (a skipped mission) is saved
    // before the file is read back.
    menu_Process.mnu_newcamp.mnu_NewCamp.selected = slot >= 1 && slot <= MNU_PILOT_SLOTS ? slot - 1 : -1;
    if (slot >= 1 && slot <= MNU_PILOT_SLOTS) {
        cbNCSlot(slot - 1);
        char button[MNU_NAME];
        ButtonName(slot - 1, button, sizeof button);
        // Latched here because cbNCSlot was called directly, not by clicking the button.
        mnu_ButtonSetState(c, button, MNU_STATE_LATCHED);
        if (menu_Process.mnu_newcamp.mnu_NewCamp.names[slot - 1][0]) PilotButtons(MNU_STATE_NORMAL);
    } else {
        PilotButtons(MNU_STATE_DISABLED);
    }
    mnu_TextAreaLink(c, "TxtNCSubPage", "BtnNCLeft");
    mnu_TextAreaLink(c, "TxtNCSubPage", "BtnNCRight");
    mnu_TextAreaLink(c, "TxtNCCurCamp", "BtnNCP3Left");
    mnu_TextAreaLink(c, "TxtNCCurCamp", "BtnNCP3Right");
    SubPageShow(0);
    mnu_Update(c);
    // Coming back from the briefing plays the back transition with "TRANSITION_OUT".
    const bool back = runner_Process.app_Runner.prevState == &WndMisBrief;
    mnu_TransitionSet(c, back ? menu_Process.mnu_main.mnu_TransBack : menu_Process.mnu_main.mnu_TransForward, "WndNewCamp", NewCampPage,
                      back ? "TRANSITION_OUT" : "TRANSITION_IN", nullptr);
}

void mnu_NewCampDraw(void) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_ScreenDraw(NewCampPage);
}

// Commits the selected slot so a name still being typed is saved, then frees the strings table.
void mnu_NewCampLeave(void) {
    MedalZonesRemove();
    SlotCommit();
    if (menu_Process.mnu_newcamp.mnu_NewCamp.strings) mem_Free(menu_Process.mnu_newcamp.mnu_NewCamp.strings);
    menu_Process.mnu_newcamp.mnu_NewCamp.strings = nullptr;
    mnu_KeyCaptureSet(0);
}

// Every medal area first gets frame 0. The first CAMPAIGNS_DONE of them, capped at MNU_MEDALS, get
// frame 1 and a hover zone in screen coordinates: the area's rectangle offset by its window's
// position, or by 0,0 when the window is missing. An area that is not found gets no zone, and its
// pointer stays null.
void mnu_NewCampMedalsShow(void) {
    MnuContext* c = Ctx();
    if (!c) return;
    Redraw();
    MedalZonesRemove();
    for (int32_t m = 0; m < MNU_MEDALS; m++) {
        char area[MNU_NAME];
        MedalAreaName(m, area, sizeof area);
        mnu_ImageAreaSetFrame(c, area, 0);
    }
    uint32_t done = mnu_PilotGet32(MNU_PILOT_CAMPAIGNS_DONE);
    // E.g. 7 campaigns done still shows 5 medals.
    if (done > (uint32_t)MNU_MEDALS) done = MNU_MEDALS;
    for (int32_t m = 0; m < (int32_t)done; m++) {
        char area[MNU_NAME];
        MedalAreaName(m, area, sizeof area);
        MnuImageArea* a = mnu_ImageAreaFind(c, area);
        MnuWindow* w = a ? mnu_WindowFind(c, a->window) : nullptr;
        if (!a) continue;
        const int32_t x = w ? w->x : 0, y = w ? w->y : 0;
        // The medal index is the zone's id and is also passed to each handler.
        chs_Zone* z = chs_ZoneAdd(&menu_Process.mnu_tables.mnu_ZoneList, x + a->left, y + a->top, x + a->right, y + a->bottom, m);
        if (z) {
            chs_ZoneHandlerAdd(z, CHS_ENTER, MedalEnter, m);
            chs_ZoneHandlerAdd(z, CHS_LEAVE, MedalLeave, m);
            chs_ZoneHandlerAdd(z, 1, MedalMove, m);
        }
        menu_Process.mnu_newcamp.mnu_NewCamp.medalZones[m] = z;
        mnu_ImageAreaSetFrame(c, area, 1);
    }
}

// Out-of-range slots are ignored. The previously selected slot is committed before the new one is
// loaded. An empty slot starts name editing at once and keeps the pilot buttons disabled until a
// name is committed.
void cbNCSlot(int32_t slot) {
    if (slot < 0 || slot >= MNU_PILOT_SLOTS) return;
    SlotCommit();
    menu_Process.mnu_newcamp.mnu_NewCamp.selected = slot;
    mnu_PilotSet16(MNU_PILOT_SLOT, (uint16_t)(slot + 1));
    mnu_PilotLoad();
    // The medals page is rebuilt for the newly loaded pilot's campaigns.
    if (menu_Process.mnu_newcamp.mnu_NewCamp.subPage == 2) mnu_NewCampMedalsShow();
    MnuContext* c = Ctx();
    if (menu_Process.mnu_newcamp.mnu_NewCamp.names[slot][0]) {
        PilotShow();
        PilotButtons(MNU_STATE_NORMAL);
    } else {
        mnu_StatsClear(c, "TxtNC");
        cbNCEdit(0);
        PilotButtons(MNU_STATE_DISABLED);
    }
    Redraw();
}

// Rebinds before beginning so the entry edits the selected slot's name buffer. Does nothing with
// no slot selected.
void cbNCEdit(int32_t) {
    const int32_t slot = menu_Process.mnu_newcamp.mnu_NewCamp.selected;
    MnuContext* c = Ctx();
    if (slot < 0 || !c) return;
    char entry[MNU_NAME];
    EntryName(slot, entry, sizeof entry);
    SlotEntryBind(slot);
    mnu_EntryBegin(c, entry);
}

// Needs a selected slot. Shows a popup covering 640 by 480, switches accept and cancel to the
// dialog's OK and cancel, and closes every window but the dialog.
void cbNCClear(int32_t) {
    if (menu_Process.mnu_newcamp.mnu_NewCamp.selected < 0) return;
    MnuContext* c = Ctx();
    mnu_PopupShow(c, "", nullptr, -1, nullptr, 0, nullptr, 0, 0);
    mnu_PopupRectSet(0, 0, 640, 480, 0);
    menu_Process.mnu_newcamp.mnu_NewCamp.dialogOpen = 1;
    mnu_AcceptKeyCallbackSet(cbNCOk);
    mnu_CancelKeyCallbackSet(cbNCCancel);
    if (!c) return;
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, "WndCampDlg");
    mnu_WindowShow(c, "WndCampDlg");
    mnu_CursorSet(c, "Cursor1");
}

void cbNCCancel(int32_t) { SubPageWindowReopen(); }

// Windows are restored first so the stats page opened by SlotClear lands on the reopened screen.
void cbNCOk(int32_t) {
    SubPageWindowReopen();
    if (menu_Process.mnu_newcamp.mnu_NewCamp.selected >= 0) SlotClear(menu_Process.mnu_newcamp.mnu_NewCamp.selected);
}

// The double modulo keeps the result in 0 to 2 for a negative step: page 0 with step -1 gives (-1
// % 3 + 3) % 3 = 2.
void cbNCStatTog(int32_t step) { SubPageShow(((menu_Process.mnu_newcamp.mnu_NewCamp.subPage + step) % 3 + 3) % 3); }

// Index 0 of the counts is the number of campaigns found, and stepping wraps around it. With 3
// found, campaign 3 + 1 goes to 1, and campaign 1 - 1 goes to 3. With none found the last check
// makes it 1. The new mission is one past the stored position of the chosen campaign.
void mnu_NewCampCampaignStep(int32_t step) {
    const int32_t found = menu_Process.mnu_quick.mnu_MissionFileCounts[0];
    // Where the campaign stands is kept, so stepping back resumes it.
    mnu_PilotLastReachedSet(Campaign(), Mission() - 1);
    int32_t campaign = Campaign() + step;
    if (campaign < 1) campaign = found;
    if (campaign > found) campaign = 1;
    if (campaign < 1) campaign = 1;
    const int32_t mission = mnu_PilotLastReached(campaign) + 1;
    mnu_PilotSet16(MNU_PILOT_CAMPAIGN, (uint16_t)campaign);
    mnu_PilotSet16(MNU_PILOT_MISSION, (uint16_t)mission);
    mnu_MissionSelect(campaign, mission);
    PilotShow();
    Redraw();
}

void cbNCCampTog(int32_t step) { mnu_NewCampCampaignStep(step); }

void cbNCAccept(int32_t) {
    // Only a named pilot flies: an unnamed one would leave a pilot file
    // with no name behind.
    const int32_t slot = menu_Process.mnu_newcamp.mnu_NewCamp.selected;
    // mnu_LeaveFlag, set below and cleared in mnu_NewCampEnter, stops a second accept from setting
    // the next state again.
    if (slot < 0 || slot >= MNU_PILOT_SLOTS || !menu_Process.mnu_newcamp.mnu_NewCamp.names[slot][0] || menu_Process.mnu_main.mnu_LeaveFlag) return;
    const int32_t campaign = Campaign(), mission = Mission();
    menu_Process.mnu_quick.mnu_UserMissionName[0] = 0;
    mnu_MissionSelect(campaign, mission);
    // The next state is the briefing, with this screen as both follow-ons.
    runner_Process.app_Runner.nextState = &WndMisBrief;
    runner_Process.app_Runner.followOn1 = &WndNewCamp;
    runner_Process.app_Runner.followOn2 = &WndNewCamp;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

// Back shares the credits screen's back handler, with the argument passed on.
void cbNCBack(int32_t argument) { mnu_CreditsBack(argument); }
