// The mission list and the quick mission screen.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/file.h"
#include "base/filetable.h"
#include "base/life.h"
#include "base/mem.h"
#include "base/text.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "base/app.h"
#include "base/runner.h"
#include "base/settings.h"
#include "world/orf.h"
#include "platform/window.h"

namespace {

// A startup-option bit that makes every campaign mission available in the list, whatever the
// player has completed.
constexpr uint32_t kUnlockAll = 0x80;
// Index into a mission's copied header; when the low bit of the byte there is set, a campaign
// mission is available before the player reaches it.
constexpr int32_t kAlwaysAvailableByte = 132;

// Looks up one item of the "MISS <mission> HEADERS" group in a loaded mission's text table. It
// returns null when the mission has no text data or the group lacks the item. Every caller copies
// the text it gets before freeing the mission.
const char* GroupItem(const _ORF* m, int32_t mission, const char* item) {
    if (!m || !m->textData) return nullptr;
    char group[32];
    // Mission 3, for example, gives the group name "MISS 3 HEADERS"; 32 bytes hold any int mission
    // number.
    snprintf(group, sizeof group, "MISS %d HEADERS", mission);
    FileTableEntry* e = file_TableFindNamed(m->textData, group, item);
    return e ? e->text : nullptr;
}

// Copies at most MNU_MISSION_HEADER bytes, and fewer when the mission file is smaller. A 100-byte
// file, for example, copies 100 bytes, and the rest keeps the zeros both callers write first.
void HeaderCopy(MnuMissionHeader* h, const _ORF* m) {
    uint32_t n = m->fileSize < (uint32_t)MNU_MISSION_HEADER ? m->fileSize : (uint32_t)MNU_MISSION_HEADER;
    memcpy(h->header, m->header, n);
}

void ListFree(void) {
    // Each node's next pointer is read before the node is freed. The list head is then cleared, so
    // a second call finds an empty list.
    MnuMissionHeader* h = menu_Process.mnu_quick.mnu_MissionList;
    while (h) {
        MnuMissionHeader* next = h->next;
        mem_Free(h);
        h = next;
    }
    menu_Process.mnu_quick.mnu_MissionList = nullptr;
}

// The mission files found but not loadable while the list is built: named
// to the player in one box when the list is done.
struct DamagedMissions {
    // The names collected so far, separated by ", " and always zero-terminated.
    char names[600];
    int32_t named;  // the names that fit into `names`
    // Every damaged file is counted, whether or not its name fitted.
    int32_t count;
};

// Every damaged file is logged to stderr at once. Only the box at the end of the list build is
// limited by the buffer.
void DamagedAdd(DamagedMissions* d, const char* name) {
    fprintf(stderr, "krx: the mission file %s is damaged and could not be read; it is left out of the mission list\n",
            name);
    const size_t used = strnlen(d->names, sizeof d->names);
    // Names that no longer fit are counted only.
    if (used + strlen(name) + 3 < sizeof d->names) {
        // The 3 covers the two-character separator and the terminator. With 590 bytes used, for
        // example, a 7-character name needs 600 bytes and is only counted.
        snprintf(d->names + used, sizeof d->names - used, "%s%s", d->named ? ", " : "", name);
        d->named++;
    }
    d->count++;
}

void DamagedReport(const DamagedMissions& d) {
    // A build with no damaged files shows no box at all.
    if (d.count == 0) return;
    char more[48] = "";
    // Twelve damaged files with ten named, for example, add " and 2 more" to the plural message.
    if (d.named < d.count) snprintf(more, sizeof more, " and %d more", (int)(d.count - d.named));
    char text[800];
    if (d.count == 1)
        snprintf(text, sizeof text, "The mission file %s is damaged and could not be read; it is left out of the "
                 "mission list.", d.names);
    else
        snprintf(text, sizeof text, "The mission files %s%s are damaged and could not be read; they are left out of "
                 "the mission list.", d.names, more);
    plat_MessageBox(app_Process.app_MainHwnd, text, app_Process.app_Title, MB_OK | MB_ICONWARNING);
}

// Tries each mission number of file n in turn, from 1 to MNU_MISSIONS_PER_FILE, naming it with the
// product's pattern (file number first, then mission number). Each listed mission is linked
// through tail, which always points at the last node's next field, so the list keeps load order
// without being walked again. Missions that are absent, that have no TITLE in their header group,
// or whose node cannot be allocated are left out. Only files that exist but fail to load are
// reported.
void LoadFile(int32_t n, MnuMissionHeader*** tail, DamagedMissions* damaged) {
    for (int32_t i = 1; i <= MNU_MISSIONS_PER_FILE; i++) {
        char name[64];
        snprintf(name, sizeof name, app_ProductRecord.missionPattern, (int)n, (int)i);
        _ORF* m = orf_Load(name, 0);
        if (!m) {
            // A missing mission is no fault: the numbers are tried in turn.
            if (file_Exists(name)) DamagedAdd(damaged, name);
            continue;
        }
        const char* title = GroupItem(m, i, "TITLE");
        // A mission with no title is dropped silently; it is not counted as damaged.
        if (!title) {
            orf_Free(m);
            continue;
        }
        MnuMissionHeader* h =
            static_cast<MnuMissionHeader*>(mem_AllocEx(sizeof(MnuMissionHeader), 4, "mnuQuick mission_ptr"));
        if (!h) {
            orf_Free(m);
            continue;
        }
        // Zeroing first leaves next null, so the new node ends the list, and the header bytes past
        // a short file stay zero.
        memset(h, 0, sizeof *h);
        **tail = h;
        *tail = &h->next;
        // Counts every listed mission, available or not.
        menu_Process.mnu_quick.mnu_MissionCount++;
        snprintf(h->title, sizeof h->title, "%s", title);
        const char* description = GroupItem(m, i, "DESCRIPTION");
        snprintf(h->description, sizeof h->description, "%s", description ? description : "");
        HeaderCopy(h, m);
        h->fileNumber = n;
        h->missionNumber = i;
        // Files from MNU_MISSION_FIRST_FREE on hold free missions: these are always available and
        // are left out of the per-file counts.
        if (n >= MNU_MISSION_FIRST_FREE) {
            h->available = 1;
        } else {
            // Campaign file n's mission count is kept at index 1 + n; index 0 holds the number of
            // campaign files found.
            menu_Process.mnu_quick.mnu_MissionFileCounts[1 + n]++;
            // If HIGHEST_COMPLETED_MISSION[2] is 3, for example, missions 1 to 3 of file 2 are
            // available. Mission 4 is available only with the unlock bit or its header flag.
            h->available = (app_Process.app_StartupOptions & kUnlockAll) || settings_Process.app_Settings.HIGHEST_COMPLETED_MISSION[n] >= i ||
                           (h->header[kAlwaysAvailableByte] & 1);
        }
        orf_Free(m);
    }
}

}  // namespace

// Rebuilds the whole mission list from disk and resets the per-file counts. The current mission
// goes back to index 0, the first listed.
void mnu_MissionListReset(void) {
    // file_ReportSet returns the setting it replaces. The old setting is put back once loading is
    // done, before the damaged files are shown.
    int32_t report = file_ReportSet(0);
    ListFree();
    menu_Process.mnu_quick.mnu_MissionCount = 0;
    memset(menu_Process.mnu_quick.mnu_MissionFileCounts, 0, sizeof menu_Process.mnu_quick.mnu_MissionFileCounts);
    menu_Process.mnu_quick.mnu_MissionCurrent = 0;
    MnuMissionHeader** tail = &menu_Process.mnu_quick.mnu_MissionList;
    DamagedMissions damaged = {};
    // The free files first, then the campaigns.
    for (int32_t pass = 0; pass < 2; pass++) {
        // Pass 0 covers MNU_MISSION_FIRST_FREE to MNU_MISSION_LAST_FILE, and pass 1 covers 1 to
        // MNU_MISSION_FIRST_FREE - 1. Free missions therefore head the list.
        int32_t first = pass == 0 ? MNU_MISSION_FIRST_FREE : 1;
        int32_t last = pass == 0 ? MNU_MISSION_LAST_FILE : MNU_MISSION_FIRST_FREE - 1;
        for (int32_t n = first; n <= last; n++) {
            char file[64];
            // File number 7, for example, gives the product's campaign prefix followed by
            // "07.bin".
            snprintf(file, sizeof file, "%s%02d.bin", app_ProductRecord.campaignPrefix, (int)n);
            // Missions are sought only for numbers whose .bin file exists; a gap in the numbering
            // is skipped.
            if (!file_Exists(file)) continue;
            if (n < MNU_MISSION_FIRST_FREE) menu_Process.mnu_quick.mnu_MissionFileCounts[0]++;
            LoadFile(n, &tail, &damaged);
        }
    }
    file_ReportSet(report);
    DamagedReport(damaged);
}

// Linear search over the full list, available or not; returns null when the pair is not listed.
MnuMissionHeader* mnu_MissionFind(int32_t fileNumber, int32_t missionNumber) {
    for (MnuMissionHeader* h = menu_Process.mnu_quick.mnu_MissionList; h; h = h->next)
        if (h->fileNumber == fileNumber && h->missionNumber == missionNumber) return h;
    return nullptr;
}

// Stores the pair's position in the full list. A pair that is not listed leaves the current
// mission unchanged.
void mnu_MissionSelect(int32_t fileNumber, int32_t missionNumber) {
    int32_t index = 0;
    for (MnuMissionHeader* h = menu_Process.mnu_quick.mnu_MissionList; h; h = h->next, index++) {
        if (h->fileNumber == fileNumber && h->missionNumber == missionNumber) {
            menu_Process.mnu_quick.mnu_MissionCurrent = index;
            return;
        }
    }
}

// Walks the full list to the stored position. It returns null for a negative index or one past the
// end, as with an empty list.
MnuMissionHeader* mnu_QuickMissionCurrent(void) {
    if (menu_Process.mnu_quick.mnu_MissionCurrent < 0) return nullptr;
    int32_t index = 0;
    for (MnuMissionHeader* h = menu_Process.mnu_quick.mnu_MissionList; h; h = h->next, index++)
        if (index == menu_Process.mnu_quick.mnu_MissionCurrent) return h;
    return nullptr;
}

// --- The quick mission screen ---

namespace {

// The knob's track runs from y 105 to 389 inside WndQuickMis, with the knob's left edge at x 30.
constexpr int32_t kTrackTop = 105, kTrackBottom = 389, kKnobX = 30;
// The button group of the row buttons, whose states are reset together.
constexpr int32_t kRowGroup = 2;
// Name of the image area created as the scroll knob and looked up again by Knob.
constexpr const char* kKnob = "QuickMis Slider";

// One visible row of the list: its button and text-area names, the text it shows, and the records
// found on first fill. The records stay cached until leave or reset.
struct QuickRow {
    char button[MNU_NAME];
    char area[MNU_NAME];
    char text[260];
    MnuButton* buttonRecord;
    MnuTextArea* areaRecord;
};
QuickRow g_rows[MNU_QM_ROWS];
LIFE_OBJECT(LIFE_PROCESS, g_rows)

const char* StringText(MnuContext* c, const char* key) {
    // Falls back to the key itself when there is no context or string, so a missing text shows its
    // key rather than nothing.
    MnuString* s = c ? mnu_StringFind(c, key) : nullptr;
    return s && s->text ? s->text : key;
}

void RowsName(void) {
    for (int32_t r = 0; r < MNU_QM_ROWS; r++) {
        // Rows are numbered from 0, matching cbQMSel's row argument and the BtnQMSel name latched
        // by mnu_QuickScrollButtonsUpdate.
        snprintf(g_rows[r].button, sizeof g_rows[r].button, "BtnQMSel%d", (int)r);
        snprintf(g_rows[r].area, sizeof g_rows[r].area, "TxtQMSel%d", (int)r);
    }
}

int32_t MaxTop(void) {
    // The largest top that still fills every row. With 20 available missions and 8 rows, for
    // example, the top can go to 12; fewer missions than rows give 0.
    int32_t m = menu_Process.mnu_quick.mnu_Quick.availableCount - MNU_QM_ROWS;
    return m < 0 ? 0 : m;
}

// Position of the current mission among the available copies. It is 0 when there is no current
// mission or when the list does not offer it.
int32_t AvailableIndexOfCurrent(void) {
    MnuMissionHeader* cur = mnu_QuickMissionCurrent();
    if (!cur) return 0;
    for (int32_t i = 0; i < menu_Process.mnu_quick.mnu_Quick.availableCount; i++)
        if (menu_Process.mnu_quick.mnu_Quick.available[i].fileNumber == cur->fileNumber &&
            menu_Process.mnu_quick.mnu_Quick.available[i].missionNumber == cur->missionNumber)
            return i;
    return 0;
}

// Replaces the available array with copies of every available header in list order. The list is
// counted first and copied second. With none available, or when allocation fails, the array stays
// null and the count stays 0.
void AvailableBuild(void) {
    if (menu_Process.mnu_quick.mnu_Quick.available) mem_Free(menu_Process.mnu_quick.mnu_Quick.available);
    menu_Process.mnu_quick.mnu_Quick.available = nullptr;
    menu_Process.mnu_quick.mnu_Quick.availableCount = 0;
    int32_t n = 0;
    for (MnuMissionHeader* h = menu_Process.mnu_quick.mnu_MissionList; h; h = h->next) n += h->available ? 1 : 0;
    if (n == 0) return;
    menu_Process.mnu_quick.mnu_Quick.available =
        static_cast<MnuMissionHeader*>(mem_AllocEx((size_t)n * sizeof(MnuMissionHeader), 4, "QuickMission List"));
    if (!menu_Process.mnu_quick.mnu_Quick.available) return;
    for (MnuMissionHeader* h = menu_Process.mnu_quick.mnu_MissionList; h; h = h->next)
        if (h->available) menu_Process.mnu_quick.mnu_Quick.available[menu_Process.mnu_quick.mnu_Quick.availableCount++] = *h;
}

// The knob is looked up by name on each use rather than kept.
MnuImageArea* Knob(void) { return menu_Process.mnu_tables.mnu_Context ? mnu_ImageAreaFind(menu_Process.mnu_tables.mnu_Context, kKnob) : nullptr; }

int32_t KnobHeight(const MnuImageArea* k) { return k ? k->bottom - k->top : 0; }

// Clamps y so the knob stays on its track. With a height of 20, for example, y 380 becomes 369 and
// y 90 becomes 105. The top clamp is applied last, so it wins when the knob is taller than the
// track. The old rectangle is refreshed before the area moves, so the knob's old place gets
// redrawn.
void KnobPlace(int32_t y) {
    MnuImageArea* k = Knob();
    if (!k) return;
    int32_t h = KnobHeight(k);
    if (y > kTrackBottom - h) y = kTrackBottom - h;
    if (y < kTrackTop) y = kTrackTop;
    MnuRect old = {k->left, k->top, k->right, k->bottom};
    mnu_WindowRefresh(menu_Process.mnu_tables.mnu_Context, "WndQuickMis", &old, 0);
    k->top = y;
    k->bottom = y + h;
    k->flags |= MNU_IMAGE_AREA_REDRAW;
}

// The drag cursor is installed by KnobCreate for the scroll zone's event 1; CursorNormal is
// installed for leaving the zone.
void CursorDrag(chs_Zone*, int32_t) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_CursorSet(menu_Process.mnu_tables.mnu_Context, "Cursor2");
}
void CursorNormal(chs_Zone*, int32_t) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_CursorSet(menu_Process.mnu_tables.mnu_Context, "Cursor1");
}

void RowsChanged(void);

}  // namespace

// Mouse handler for the scroll zone. It does nothing while a list redraw is pending (QuickPage
// clears that flag), when there is no knob, or when every mission fits. When the mouse is more
// than four knob heights away, the knob moves only six steps toward it. With a step of 10, a knob
// at 200 of height 20 and the mouse at 320, for example, the knob goes to 260.
void mnu_QuickKnobDrag(chs_Zone*, int32_t) {
    MnuImageArea* k = Knob();
    if (menu_Process.mnu_quick.mnu_Quick.listRedraw || !k || menu_Process.mnu_quick.mnu_Quick.availableCount <= MNU_QM_ROWS) return;
    int32_t y = menu_Process.mnu_tables.mnu_ZoneList.y, h = KnobHeight(k);
    int32_t knobY = y;
    if (y > k->top + 4 * h || y < k->top - 4 * h) {
        int32_t six = (int32_t)(6.0f * menu_Process.mnu_quick.mnu_Quick.step);
        knobY = y > k->top ? k->top + six : k->top - six;
    }
    // Top row from the knob's place on the track. A knob at 260 with 40 missions, for example,
    // gives round(155 / 284 * 37) = 20, which is then clamped to the range 0 to MaxTop.
    int32_t top = (int32_t)lroundf((float)(knobY - kTrackTop) / (float)(kTrackBottom - kTrackTop) *
                                   (float)(menu_Process.mnu_quick.mnu_Quick.availableCount - 3));
    if (top > MaxTop()) top = MaxTop();
    if (top < 0) top = 0;
    // The knob follows the mouse, or the limited jump; it is not snapped to a row position.
    KnobPlace(knobY);
    if (menu_Process.mnu_tables.mnu_Context) {
        // Both scroll buttons return to normal. mnu_QuickScrollButtonsUpdate disables the end that
        // is reached on the next frame that calls it.
        mnu_ButtonSetState(menu_Process.mnu_tables.mnu_Context, "BtnQMUp", MNU_STATE_NORMAL);
        mnu_ButtonSetState(menu_Process.mnu_tables.mnu_Context, "BtnQMDown", MNU_STATE_NORMAL);
    }
    // Rows are refilled, reset and queued for redraw only when the top row actually changes.
    if (top != menu_Process.mnu_quick.mnu_Quick.top) {
        menu_Process.mnu_quick.mnu_Quick.top = top;
        mnu_QuickRowsFill();
        if (menu_Process.mnu_tables.mnu_Context) mnu_ButtonGroupSetState(menu_Process.mnu_tables.mnu_Context, -1, kRowGroup, MNU_STATE_NORMAL, 1);
        menu_Process.mnu_quick.mnu_Quick.listRedraw = 1;
    }
}

namespace {

// Sets up the scroll knob and its mouse zone for the current available count and top. The step is
// the pixels moved per row scrolled. When every mission fits, step stays 0 and neither knob nor
// zone is made. With 40 missions and 8 rows, for example, the step is 284 / 32 = 8.875.
void KnobCreate(void) {
    menu_Process.mnu_quick.mnu_Quick.step = 0;
    if (menu_Process.mnu_quick.mnu_Quick.availableCount <= MNU_QM_ROWS || !menu_Process.mnu_tables.mnu_Context) return;
    menu_Process.mnu_quick.mnu_Quick.step = (float)(kTrackBottom - kTrackTop) / (float)(menu_Process.mnu_quick.mnu_Quick.availableCount - MNU_QM_ROWS);
    MnuImage* image = mnu_ImageFind(menu_Process.mnu_tables.mnu_Context, "ImageVSlider");
    MnuImageArea a = {};
    snprintf(a.name, sizeof a.name, "%s", kKnob);
    snprintf(a.window, sizeof a.window, "%s", "WndQuickMis");
    snprintf(a.imageName, sizeof a.imageName, "%s", "ImageVSlider");
    // The knob is one frame of ImageVSlider: the image height divided by its frame count, with a
    // count of 0 or less taken as 1. Without the image the knob has no size.
    int32_t w = image ? image->width : 0, h = image ? image->height / (image->frameCount > 0 ? image->frameCount : 1) : 0;
    a.left = kKnobX;
    // A top of 4 with a step of 8.875, for example, starts the knob at 105 + 35 = 140.
    a.top = kTrackTop + (int32_t)((float)menu_Process.mnu_quick.mnu_Quick.top * menu_Process.mnu_quick.mnu_Quick.step);
    a.right = kKnobX + w;
    a.bottom = a.top + h;
    if (MnuImageArea* k = mnu_ImageAreaCreate(menu_Process.mnu_tables.mnu_Context, &a)) {
        mnu_ImageAreaLink(menu_Process.mnu_tables.mnu_Context, k);
        KnobPlace(a.top);
    }
    // Any zone left from an earlier entry is removed first, so the zone list never holds two.
    if (menu_Process.mnu_quick.scrollZone) chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, menu_Process.mnu_quick.scrollZone);
    // The zone spans x 10 to 50 over the whole track height.
    menu_Process.mnu_quick.scrollZone = chs_ZoneAdd(&menu_Process.mnu_tables.mnu_ZoneList, 10, kTrackTop, 50, kTrackBottom, 0);
    if (menu_Process.mnu_quick.scrollZone) {
        chs_ZoneHandlerAdd(menu_Process.mnu_quick.scrollZone, 2, mnu_QuickKnobDrag, 0);
        chs_ZoneHandlerAdd(menu_Process.mnu_quick.scrollZone, 1, CursorDrag, 0);
        chs_ZoneHandlerAdd(menu_Process.mnu_quick.scrollZone, CHS_LEAVE, CursorNormal, 0);
    }
}

// After an up or down step, the rows are refilled and reset, and the knob snaps to the position of
// the new top.
void RowsChanged(void) {
    mnu_QuickRowsFill();
    if (menu_Process.mnu_tables.mnu_Context) mnu_ButtonGroupSetState(menu_Process.mnu_tables.mnu_Context, -1, kRowGroup, MNU_STATE_NORMAL, 1);
    KnobPlace(kTrackTop + (int32_t)((float)menu_Process.mnu_quick.mnu_Quick.top * menu_Process.mnu_quick.mnu_Quick.step));
}

// The screen's draw function, used both by mnu_ScreenDraw and by the transition. The list
// rectangle is refreshed once per pending redraw, and clearing the flag lets knob dragging resume.
void QuickPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_Draw(c);
    mnu_WindowTextDraw(c, "WndQuickMis");
    mnu_ImageAreasDraw(c);
    if (menu_Process.mnu_quick.mnu_Quick.listRedraw) {
        MnuRect r = {20, 74, 322, 418};
        mnu_WindowRefresh(c, "WndQuickMis", &r, 0);
        menu_Process.mnu_quick.mnu_Quick.listRedraw = 0;
    }
}

}  // namespace

// Sets up the quick mission screen from a mission list that mnu_MissionListReset has already
// built. The order of steps matters: the available array is built first, then the selection and
// top are set, then the rows are filled, and only then is the knob created, because the knob reads
// both the count and the top. Without a menu context, the state is still prepared but no window is
// opened.
void mnu_QuickEnter(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    menu_Process.mnu_quick.mnu_UserMissionName[0] = 0;
    memset(&menu_Process.mnu_quick.mnu_UserMission, 0, sizeof menu_Process.mnu_quick.mnu_UserMission);
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    menu_Process.mnu_quick.mnu_GameMode = 1;
    RowsName();
    AvailableBuild();
    if (c) {
        mnu_ButtonSetPressTimes(c, "BtnQMUp", 10, 4);
        mnu_ButtonSetPressTimes(c, "BtnQMDown", 10, 4);
        mnu_ButtonSetState(c, "BtnQMUp", MNU_STATE_NORMAL);
        mnu_ButtonSetState(c, "BtnQMDown", MNU_STATE_NORMAL);
        // Latching radio buttons keep a single row shown as chosen.
        for (const QuickRow& r : g_rows) mnu_ButtonSetFlags(c, r.button, MNU_BUTTON_LATCHING | MNU_BUTTON_RADIO);
    }
    menu_Process.mnu_quick.mnu_Quick.selected = AvailableIndexOfCurrent();
    // The current mission may be one the list does not offer (the campaign
    // screen's): the row shown selected is the one Enter flies.
    if (menu_Process.mnu_quick.mnu_Quick.selected < menu_Process.mnu_quick.mnu_Quick.availableCount) {
        const MnuMissionHeader& h = menu_Process.mnu_quick.mnu_Quick.available[menu_Process.mnu_quick.mnu_Quick.selected];
        mnu_MissionSelect(h.fileNumber, h.missionNumber);
    }
    // The list starts at the selected row, clamped so it stays full. Selecting index 18 of 20 with
    // a MaxTop of 12, for example, gives a top of 12.
    int32_t top = menu_Process.mnu_quick.mnu_Quick.selected;
    if (top > MaxTop()) top = MaxTop();
    menu_Process.mnu_quick.mnu_Quick.top = top < 0 ? 0 : top;
    menu_Process.mnu_quick.mnu_Quick.listRedraw = 0;
    // Every row button is reset to normal before the fill disables the rows beyond the list's end.
    if (c) mnu_ButtonGroupSetState(c, -1, kRowGroup, MNU_STATE_NORMAL, 1);
    mnu_QuickRowsFill();
    KnobCreate();
    if (!c) return;
    // The current mission's row is selected on entry, and a selected row
    // shows its description beside the list.
    if (menu_Process.mnu_quick.mnu_Quick.selected >= 0 && menu_Process.mnu_quick.mnu_Quick.selected < menu_Process.mnu_quick.mnu_Quick.availableCount)
        mnu_TextAreaSetText(c, "TxtQMBriefing", menu_Process.mnu_quick.mnu_Quick.available[menu_Process.mnu_quick.mnu_Quick.selected].description);
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, "WndQuickMis");
    mnu_WindowShow(c, "WndQuickMis");
    mnu_CursorSet(c, "Cursor1");
    // Enter accepts the current mission; cancel goes back through cbQMBack.
    mnu_AcceptKeyCallbackSet(cbQMAccept);
    mnu_CancelKeyCallbackSet(cbQMBack);
    // Latches the selected row's button when that row is on screen.
    mnu_QuickScrollButtonsUpdate();
    mnu_Update(c);
    // Coming back from the briefing plays the back transition with "TRANSITION_OUT"; any other
    // entry plays the forward one with "TRANSITION_IN".
    bool fromBriefing = runner_Process.app_Runner.prevState == &WndMisBrief;
    mnu_TransitionSet(c, fromBriefing ? menu_Process.mnu_main.mnu_TransBack : menu_Process.mnu_main.mnu_TransForward, "WndQuickMis", QuickPage,
                      fromBriefing ? "TRANSITION_OUT" : "TRANSITION_IN", nullptr);
}

int32_t mnu_QuickFrame(void) {
    int32_t r = mnu_StateFrame();
    // The button states are updated only on frames where mnu_StateFrame returns 0.
    if (!r) mnu_QuickScrollButtonsUpdate();
    return r;
}

void mnu_QuickDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    mnu_ScreenDraw(QuickPage);
}

// Detaches each row button's caption, forgets the cached records so the next entry looks them up
// again, and removes the scroll zone. It then frees the available array.
void mnu_QuickLeave(void) {
    for (QuickRow& r : g_rows) {
        if (r.buttonRecord) r.buttonRecord->caption = nullptr;
        r.buttonRecord = nullptr;
        r.areaRecord = nullptr;
    }
    if (menu_Process.mnu_quick.scrollZone) chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, menu_Process.mnu_quick.scrollZone);
    menu_Process.mnu_quick.scrollZone = nullptr;
    if (menu_Process.mnu_quick.mnu_Quick.available) mem_Free(menu_Process.mnu_quick.mnu_Quick.available);
    menu_Process.mnu_quick.mnu_Quick.available = nullptr;
    menu_Process.mnu_quick.mnu_Quick.availableCount = 0;
}

// Unlike mnu_QuickLeave, it only forgets the pointers: nothing is freed, removed or detached.
void mnu_QuickReset(void) {
    for (QuickRow& r : g_rows) {
        r.buttonRecord = nullptr;
        r.areaRecord = nullptr;
    }
    menu_Process.mnu_quick.scrollZone = nullptr;
    menu_Process.mnu_quick.mnu_Quick.available = nullptr;
    menu_Process.mnu_quick.mnu_Quick.availableCount = 0;
}

// Fills each visible row from the available entry at top + r. Records are found on first use and
// cached. A row that is not latched is disabled first and re-enabled only when it has a mission,
// so rows past the end stay disabled with empty text.
void mnu_QuickRowsFill(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    RowsName();
    for (int32_t r = 0; r < MNU_QM_ROWS; r++) {
        QuickRow& row = g_rows[r];
        if (c && !row.buttonRecord) row.buttonRecord = mnu_ButtonFind(c, row.button);
        if (c && !row.areaRecord) row.areaRecord = mnu_TextAreaFind(c, row.area);
        if (row.buttonRecord) {
            if (row.buttonRecord->state != MNU_STATE_LATCHED) mnu_ButtonSetStateRecord(row.buttonRecord, MNU_STATE_DISABLED);
            row.buttonRecord->caption = row.areaRecord;
        }
        row.text[0] = 0;
        int32_t index = menu_Process.mnu_quick.mnu_Quick.top + r;
        if (index >= 0 && index < menu_Process.mnu_quick.mnu_Quick.availableCount) {
            const MnuMissionHeader& h = menu_Process.mnu_quick.mnu_Quick.available[index];
            char tod[32], region[32];
            // Header values are shifted by one for the string keys: a time of day of 0, for
            // example, gives "HO_TOD_1".
            snprintf(tod, sizeof tod, "HO_TOD_%d", (int)h.header[ORF_TIME_OF_DAY] + 1);
            snprintf(region, sizeof region, "HO_REGION_%d", (int)h.header[ORF_REGION] + 1);
            // Three lines, each ending in CR LF: the label, the title, and then the time and
            // region labels with their texts.
            snprintf(row.text, sizeof row.text, "%s%c%c%s%c%c%s %s %s %s%c%c", StringText(c, "QM_LABEL"), '\r', '\n',
                     h.title, '\r', '\n', StringText(c, "QM_TIME"), StringText(c, tod), StringText(c, "QM_REGION"),
                     StringText(c, region), '\r', '\n');
            if (row.buttonRecord && row.buttonRecord->state != MNU_STATE_LATCHED)
                mnu_ButtonSetStateRecord(row.buttonRecord, MNU_STATE_NORMAL);
        }
        if (c) mnu_TextAreaSetText(c, row.area, row.text);
    }
}

// Only disables the end buttons; they are enabled again by the up, down and drag handlers. When
// every mission fits, both are disabled and top is forced to 0. With selected 10 and top 7, for
// example, BtnQMSel3 is latched.
void mnu_QuickScrollButtonsUpdate(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    if (menu_Process.mnu_quick.mnu_Quick.availableCount > MNU_QM_ROWS) {
        if (menu_Process.mnu_quick.mnu_Quick.top + MNU_QM_ROWS >= menu_Process.mnu_quick.mnu_Quick.availableCount) mnu_ButtonSetState(c, "BtnQMDown", MNU_STATE_DISABLED);
        if (menu_Process.mnu_quick.mnu_Quick.top <= 0) mnu_ButtonSetState(c, "BtnQMUp", MNU_STATE_DISABLED);
    } else {
        mnu_ButtonSetState(c, "BtnQMUp", MNU_STATE_DISABLED);
        mnu_ButtonSetState(c, "BtnQMDown", MNU_STATE_DISABLED);
        menu_Process.mnu_quick.mnu_Quick.top = 0;
    }
    int32_t row = menu_Process.mnu_quick.mnu_Quick.selected - menu_Process.mnu_quick.mnu_Quick.top;
    if (row >= 0 && row < MNU_QM_ROWS) {
        char name[MNU_NAME];
        snprintf(name, sizeof name, "BtnQMSel%d", (int)row);
        mnu_ButtonSetState(c, name, MNU_STATE_LATCHED);
    }
}

void cbQMAccept(int32_t) {
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    // There is nothing to fly without a listed current mission or a user mission file name.
    if (!mnu_QuickMissionCurrent() && !menu_Process.mnu_quick.mnu_UserMissionName[0]) return;
    // Goes to the briefing, and both follow-on states come back to this screen.
    runner_Process.app_Runner.nextState = &WndMisBrief;
    runner_Process.app_Runner.followOn1 = &WndQuickMis;
    runner_Process.app_Runner.followOn2 = &WndQuickMis;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbQMSel(int32_t row) {
    // The row is the on-screen row, so the mission index is top + row. Row 2 with top 5, for
    // example, picks available entry 7.
    int32_t index = menu_Process.mnu_quick.mnu_Quick.top + row;
    if (row < 0 || index < 0 || index >= menu_Process.mnu_quick.mnu_Quick.availableCount) return;
    const MnuMissionHeader& h = menu_Process.mnu_quick.mnu_Quick.available[index];
    mnu_MissionSelect(h.fileNumber, h.missionNumber);
    menu_Process.mnu_quick.mnu_Quick.selected = index;
    if (menu_Process.mnu_tables.mnu_Context) mnu_TextAreaSetText(menu_Process.mnu_tables.mnu_Context, "TxtQMBriefing", h.description);
}

// Steps one row. The opposite button is enabled again, since scrolling up always leaves room
// below.
void cbQMUp(int32_t) {
    if (menu_Process.mnu_quick.mnu_Quick.top > 0) menu_Process.mnu_quick.mnu_Quick.top--;
    if (menu_Process.mnu_tables.mnu_Context) mnu_ButtonSetState(menu_Process.mnu_tables.mnu_Context, "BtnQMDown", MNU_STATE_NORMAL);
    RowsChanged();
}

// Steps one row down, at most to MaxTop, and enables the up button again.
void cbQMDown(int32_t) {
    if (menu_Process.mnu_quick.mnu_Quick.top < MaxTop()) menu_Process.mnu_quick.mnu_Quick.top++;
    if (menu_Process.mnu_tables.mnu_Context) mnu_ButtonSetState(menu_Process.mnu_tables.mnu_Context, "BtnQMUp", MNU_STATE_NORMAL);
    RowsChanged();
}

void cbQMBack(int32_t argument) { mnu_CreditsBack(argument); }

namespace {

// The group of a mission file's headers: 0 for a file of the user's own
// (its briefing and goals are group 1's), or, for a listed mission's file
// chosen as a file (the dialog lists them all), the number it keeps its
// texts under, as the list reads them: F2M2.ORF holds "MISS 2 HEADERS",
// "MISS 2 BRIEF" and "MISS 2 GOALS".
int32_t HeadersGroup(const _ORF* m) {
    // Group 0 is checked first. A file with no TITLE in any group also yields 0, and
    // UserMissionRead then uses the dialog caption for the title.
    if (GroupItem(m, 0, "TITLE")) return 0;
    for (int32_t i = 1; i <= MNU_MISSIONS_PER_FILE; i++)
        if (GroupItem(m, i, "TITLE")) return i;
    return 0;
}

// Reads menu_Process.mnu_quick.mnu_UserMissionName as the user's own mission: its title and
// description (the dialog's caption when it has none), its header and the
// group of its briefing and goals (its mission number); false, with the
// name cleared, when the file cannot be read (named to the player in a
// box).
bool UserMissionRead(MnuContext* c) {
    // An empty name loads nothing and returns false without a box. The user mission is cleared
    // before any outcome, so a failure leaves it all zero.
    _ORF* m = menu_Process.mnu_quick.mnu_UserMissionName[0] ? orf_Load(menu_Process.mnu_quick.mnu_UserMissionName, 0) : nullptr;
    memset(&menu_Process.mnu_quick.mnu_UserMission, 0, sizeof menu_Process.mnu_quick.mnu_UserMission);
    if (!m) {
        if (menu_Process.mnu_quick.mnu_UserMissionName[0]) {
            // The file's existence decides the message: a file that is there but unreadable is
            // called damaged, and an absent one not found.
            const bool there = file_Exists(menu_Process.mnu_quick.mnu_UserMissionName) != 0;
            fprintf(stderr, "krx: the mission file %s %s\n", menu_Process.mnu_quick.mnu_UserMissionName,
                    there ? "is damaged and could not be read" : "could not be found");
            char text[400];
            snprintf(text, sizeof text, "The mission file %s %s.", menu_Process.mnu_quick.mnu_UserMissionName,
                     there ? "is damaged and could not be read" : "could not be found");
            plat_MessageBox(app_Process.app_MainHwnd, text, app_Process.app_Title, MB_OK | MB_ICONWARNING);
        }
        menu_Process.mnu_quick.mnu_UserMissionName[0] = 0;
        return false;
    }
    const char* fallback = StringText(c, "USER_DLG_TITLE");
    const int32_t group = HeadersGroup(m);
    // Group 0 takes mission number 1; a file keeping its texts under group 2, for example, takes
    // 2.
    menu_Process.mnu_quick.mnu_UserMission.missionNumber = group ? group : 1;
    const char* title = GroupItem(m, group, "TITLE");
    const char* description = GroupItem(m, group, "DESCRIPTION");
    snprintf(menu_Process.mnu_quick.mnu_UserMission.title, sizeof menu_Process.mnu_quick.mnu_UserMission.title, "%s", title ? title : fallback);
    snprintf(menu_Process.mnu_quick.mnu_UserMission.description, sizeof menu_Process.mnu_quick.mnu_UserMission.description, "%s",
             description ? description : fallback);
    HeaderCopy(&menu_Process.mnu_quick.mnu_UserMission, m);
    menu_Process.mnu_quick.mnu_UserMission.available = 1;
    orf_Free(m);
    return true;
}

}  // namespace

// Opens the file dialog for a mission file of the user's own. The menus are switched to a window
// for the dialog and restored afterwards. A cancelled dialog clears the name, so nothing is read
// and no box appears. A readable file goes straight on to the briefing through cbQMAccept.
void cbQMUser(int32_t) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    // The dialog needs the menus in a window.
    int32_t windowed = settings_Process.app_Settings.menuWindowed;
    if (!windowed) {
        settings_Process.app_Settings.menuWindowed = 1;
        mnu_DisplaySetup();
        if (c) mnu_WindowRefresh(c, "WndQuickMis", nullptr, 0);
    }
    char filter[160] = {};
    const char* f1 = StringText(c, "USER_DLG_FILTER1");
    const char* f2 = StringText(c, "USER_DLG_FILTER2");
    // Each filter string is capped at 70 bytes. The worst case of 70 + 1 + 70 still leaves the
    // zero-filled tail of the 160-byte buffer as terminators.
    size_t n1 = strnlen(f1, 70), n2 = strnlen(f2, 70);
    memcpy(filter, f1, n1);
    memcpy(filter + n1 + 1, f2, n2);  // each NUL-terminated, an empty string after
    char fileTitle[260];
    bool chosen = app_FileOpenDialog(filter, menu_Process.mnu_quick.mnu_UserMissionName, fileTitle, (int32_t)sizeof fileTitle);
    if (!chosen) menu_Process.mnu_quick.mnu_UserMissionName[0] = 0;
    if (UserMissionRead(c)) cbQMAccept(0);
    // The display goes back to full screen only if it was full screen on entry.
    if (!windowed) {
        settings_Process.app_Settings.menuWindowed = 0;
        mnu_DisplaySetup();
    }
    if (c) mnu_WindowRefresh(c, "WndQuickMis", nullptr, 0);
}

int32_t mnu_QuickMissionChoose(const char* file) {
    menu_Process.mnu_quick.mnu_GameMode = 1;
    menu_Process.mnu_quick.mnu_UserMissionName[0] = 0;
    memset(&menu_Process.mnu_quick.mnu_UserMission, 0, sizeof menu_Process.mnu_quick.mnu_UserMission);
    if (!file || !*file) return 0;
    for (MnuMissionHeader* h = menu_Process.mnu_quick.mnu_MissionList; h; h = h->next) {
        char name[32];
        snprintf(name, sizeof name, "F%dM%d.ORF", (int)h->fileNumber, (int)h->missionNumber);
        if (h->available && strcasecmp(name, file) == 0) {
            mnu_MissionSelect(h->fileNumber, h->missionNumber);
            return 1;
        }
    }
    text_CopyZ(menu_Process.mnu_quick.mnu_UserMissionName, file, sizeof menu_Process.mnu_quick.mnu_UserMissionName);
    return UserMissionRead(menu_Process.mnu_tables.mnu_Context) ? 1 : 0;
}
