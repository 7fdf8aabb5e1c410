// The MFD page tree: the 41 page records, the two current-page pointers,
// the situation display's sub-mode, the button dispatch with its page
// handlers and the store pages built from the weapons on board.
#include "cockpit/mfd.h"

#include <initializer_list>

#include "base/life.h"
#include "net/client_screen.h"
#include "platform/simlog.h"
#include "render/view.h"
#include "sim/ord.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"

namespace {

// Null marker shared by button slots and previous/next links; PageSet and the button dispatch
// treat any negative value as no link.
constexpr int32_t N = -1;

// One link for Rec: the button slot it fills and the table record that button opens.
struct ButtonLink {
    int32_t index, record;
};
// A page record with the listed buttons (index, record); the rest are null.
constexpr MfdPageRecord Rec(int32_t page, int32_t title, std::initializer_list<ButtonLink> links, int32_t previous,
                            int32_t next, MfdButtonHandler handler = nullptr) {
    // Every slot starts null and only the listed links overwrite it, so Rec(7, 0x352, {{1, 9}, {2,
    // 10}, {3, 11}, {9, 0}}, 2, 4) leaves buttons 1, 2, 3 and 9 on records 9, 10, 11 and 0 and all
    // others at -1; being constexpr, the table is filled before any code runs.
    MfdPageRecord r{page, title, {}, previous, next, handler, 0};
    for (int32_t& b : r.buttons) b = N;
    for (const ButtonLink& l : links) r.buttons[l.index] = l.record;
    return r;
}

// Shared button links of the two air-mode records and the two ground-mode records; their handlers
// claim buttons 1 and 3 (air) or 0 to 3 (ground) on a press, so these links matter only where a
// handler returns 0.
#define AIR_MENU {{1, 19}, {3, 17}, {9, 6}}
#define GROUND_MENU {{0, 18}, {1, 20}, {2, 21}, {3, 22}, {9, 6}}

}  // namespace

// A record's position in this array, not its first field, is its record number: previous, next and
// every button value index the array, so inserting a record shifts every link that points past it.
// Records 23 and 24 have no neighbours, so stepping stops on them.
MfdPageRecord mfd_PageTable[MFD_PAGE_RECORDS] = {
    Rec(6, 0x355, {{0, 3}, {1, 6}, {2, 5}, {3, 1}, {4, 2}}, 5, 1),
    Rec(0, 0x34C, {{9, 0}}, 0, 2),
    Rec(1, 0x34D, {{9, 0}}, 1, 3),
    Rec(7, 0x352, {{1, 9}, {2, 10}, {3, 11}, {9, 0}}, 2, 4),
    Rec(2, 0x350, {{9, 6}}, 3, 5),  // button 9 follows the sub-mode
    Rec(3, 0x34E, {{9, 0}}, 4, 0),
    Rec(14, 0x350, {{1, 13}, {3, 14}, {9, 0}}, 0, 4),
    Rec(5, 0x34E, {{1, 5}, {3, 8}, {9, 0}}, 0, 5),
    Rec(4, 0x34F, {{9, 7}}, 4, 5),
    Rec(8, 0x353, {{9, 3}}, 3, 4, mfd_WeaponSelectHandler),
    Rec(9, 0x354, {{9, 3}}, 3, 4, mfd_WeaponSelectHandler),
    Rec(13, 0x358, {{9, 3}}, 3, 4, mfd_WeaponSelectHandler),
    Rec(12, 0x357, {{9, 10}}, 3, 4, mfd_WeaponSelectHandler),
    Rec(10, 0x353, AIR_MENU, 3, 4, mfd_AirModeHandler),
    Rec(11, 0x354, GROUND_MENU, 3, 4, mfd_GroundModeHandler),
    Rec(10, 0x350, AIR_MENU, 3, 4, mfd_AirModeHandler),
    Rec(11, 0x350, GROUND_MENU, 3, 4, mfd_GroundModeHandler),
    Rec(16, 0x356, {}, 0, 4),
    Rec(17, 0x348, {}, 0, 4),
    Rec(15, 0x348, {}, 0, 4),
    Rec(18, 0x346, {}, 0, 4),
    Rec(19, 0x347, {}, 0, 4),
    Rec(20, 0x349, {}, 0, 4),
    Rec(37, -1, {}, N, N),
    Rec(38, -1, {}, N, N),
    // The weapon pages: their title names the weapon.
    Rec(21, 0x27E, {}, 0, 4),
    Rec(22, 0x27F, {}, 0, 4),
    Rec(23, 0x280, {}, 0, 4),
    Rec(24, 0x281, {}, 0, 4),
    Rec(25, 0x277, {}, 0, 4),
    Rec(26, 0x278, {}, 0, 4),
    Rec(27, 0x28C, {}, 0, 4),
    Rec(28, 0x28D, {}, 0, 4),
    Rec(29, 0x28E, {}, 0, 4),
    Rec(30, 0x28F, {}, 0, 4),
    Rec(31, 0x290, {}, 0, 4),
    Rec(32, 0x291, {}, 0, 4),
    Rec(33, 0x292, {}, 0, 4),
    Rec(34, 0x296, {}, 0, 4),
    Rec(35, 0x27B, {}, 0, 4),
    Rec(36, 0x27D, {}, 0, 4),
};
LIFE_OBJECT(LIFE_PROCESS, mfd_PageTable)

#undef AIR_MENU
#undef GROUND_MENU

namespace {

int32_t RecordOf(const MfdPageRecord* page) { return mfd_PageIndex(page); }

// Bounds-checked lookup: any negative link, N included, or an index past the table gives null,
// which PageSet and the weapon handler treat as no page.
MfdPageRecord* At(int32_t record) {
    return record >= 0 && record < MFD_PAGE_RECORDS ? &mfd_PageTable[record] : nullptr;
}

// The op's low byte picks the action: 0 resets to defaultRecord, 1 follows next, 2 follows
// previous, 3 jumps to record. The result is the new record after a step, the record argument
// after a jump even when it was out of range and nothing moved, and otherwise op itself. Example:
// op 1 on record 0 (next 1) moves to record 1 and returns 1; op 1 on record 23 (next -1) stays and
// returns 1 as the op.
int32_t PageSet(MfdPageRecord*& current, int32_t defaultRecord, int32_t op, int32_t record) {
    switch (op & 0xFF) {
    case 0: current = At(defaultRecord); break;
    case 1:
        if (current && current->next >= 0) {
            current = At(current->next);
            return RecordOf(current);
        }
        break;
    case 2:
        if (current && current->previous >= 0) {
            current = At(current->previous);
            return RecordOf(current);
        }
        break;
    case 3:
        if (MfdPageRecord* r = At(record)) current = r;
        return record;
    default: break;
    }
    return op;
}

// The MFD whose bezel a button code belongs to: 0 left, 1 right, -1 none.
int32_t Side(int32_t code) {
    // Twenty codes per bezel: 3 to 22 and 25 to 44; codes 23, 24 and anything from 45 up belong to
    // neither and are handled only by mfd_PanelKey.
    if (code >= 3 && code <= 22) return 0;
    if (code >= 25 && code <= 44) return 1;
    return -1;
}

// Any code not on the right bezel, including a non-bezel one, changes the left MFD.
void SetPageOf(int32_t code, int32_t record) {
    if (Side(code) == 1) mfd_RightPageSet(3, record);
    else mfd_LeftPageSet(3, record);
}

MfdPageRecord* PageOf(int32_t code) { return Side(code) == 1 ? mfd_RightPage : mfd_LeftPage; }

// Weapon type of a weapon page's title id, -1 for none.
int32_t WeaponOfTitle(int32_t title) {
    // Reverses the mapping mfd_StorePagesSetup uses from weapon to page record: weapon 15 goes to
    // record 25, whose title 0x27E is 638, which maps back to 15. Unknown titles give -1.
    static const int32_t kTitles[16][2] = {
        {631, 1},  {632, 2},  {635, 12}, {637, 14}, {638, 15}, {639, 16}, {640, 17}, {641, 18},
        {652, 29}, {653, 30}, {654, 31}, {655, 32}, {656, 33}, {657, 34}, {658, 35}, {662, 10},
    };
    for (const auto& t : kTitles)
        if (t[0] == title) return t[1];
    return -1;
}

// The cockpit view mode that each panel-key code selects.
ViewModeRecord* PanelViewMode(int32_t code) {
    // Code 0 also selects the HUD view: panel entry 1 sends code 0, which Side rejects, so
    // mfd_ButtonPress hands it straight to mfd_PanelKey and here.
    static const int32_t kModes[][2] = {
        {0, VIEW_MODE_HUD},      {23, VIEW_MODE_STORES},     {24, VIEW_MODE_STICK},
        {45, VIEW_MODE_ATTACK},  {46, VIEW_MODE_HORIZON},    {47, VIEW_MODE_NAVIGATION},
        {48, VIEW_MODE_STATUS},  {49, VIEW_MODE_DEFENSE},    {50, VIEW_MODE_THROTTLE},
    };
    for (const auto& m : kModes)
        if (m[0] == code) return &view_Process.view_ModeTable[m[1]];
    return nullptr;
}

}  // namespace

// These start-up pages are the same ones op 0 of mfd_LeftPageSet and mfd_RightPageSet restores.
MfdPageRecord* mfd_LeftPage = &mfd_PageTable[MFD_REC_SITUATION];
MfdPageRecord* mfd_RightPage = &mfd_PageTable[MFD_REC_STATUS];
// Sub-mode 0 to 5; mfd_SubModeSet keeps that range and mfd_SubModeFollowWeapon writes 0 or 5
// directly.
int32_t mfd_SubMode = 0;
int32_t mfd_LeftDeclutter = 0;
int32_t mfd_RightDeclutter = 0;

// Indexed by panel number in mfd_ControlsStep, which never sends entry 0. Side, not the row label,
// decides the MFD: the row marked "left" holds 25 to 44, which Side gives to the right MFD. Codes
// 18 and 40 here are the declutter toggles of mfd_PanelKey.
const int32_t mfd_PanelButtonCodes[MFD_PANEL_CODES] = {
    0,  0,  45, 23, 47,                  // none, HUD, left MFD, right MFD, centre
    29, 28, 27, 26, 25, 35, 36, 37, 38, 39, 30, 31, 32, 33, 34, 44, 43, 42, 41, 40,  // "left" T, L, R, B
    7,  6,  5,  4,  3,  13, 14, 15, 16, 17, 8,  9,  10, 11, 12, 22, 21, 20, 19, 18,  // "right" T, L, R, B
};

// Null and foreign pointers give -1 before the subtraction, so callers may pass a page pointer
// that could be null.
int32_t mfd_PageIndex(const MfdPageRecord* page) {
    if (!page || page < mfd_PageTable || page >= mfd_PageTable + MFD_PAGE_RECORDS) return -1;
    return (int32_t)(page - mfd_PageTable);
}

// Relies on the store records forming one contiguous block from MFD_REC_STORES_AIR to
// MFD_REC_STORES_MORE; a pointer outside the table gives -1 and fails the range.
bool mfd_IsStorePage(const MfdPageRecord* page) {
    const int32_t r = mfd_PageIndex(page);
    return r >= MFD_REC_STORES_AIR && r <= MFD_REC_STORES_MORE;
}

namespace {
// A page operation on one MFD; a change of its page goes to the simulation
// log.
int32_t SidePageSet(MfdPageRecord*& current, int32_t defaultRecord, const char* side, int32_t op, int32_t record) {
    // The log fires only when the pointer moved, so a failed step, an out-of-range jump or a jump
    // to the page already shown logs nothing.
    const MfdPageRecord* before = current;
    const int32_t result = PageSet(current, defaultRecord, op, record);
    if (current != before)
        plat_SimLog("cockpit", "mfd %s record=%d page=%d", side, mfd_PageIndex(current), current ? current->page : -1);
    return result;
}
}  // namespace

int32_t mfd_LeftPageSet(int32_t op, int32_t record) {
    return SidePageSet(mfd_LeftPage, MFD_REC_SITUATION, "left", op, record);
}
int32_t mfd_RightPageSet(int32_t op, int32_t record) {
    return SidePageSet(mfd_RightPage, MFD_REC_STATUS, "right", op, record);
}

void mfd_SubModeSet(int32_t op, int32_t value) {
    // Steps wrap: op 1 from 5 gives 0 and op 2 from 0 gives 5; op 3 ignores values outside 0 to 5,
    // and only a real change is logged.
    const int32_t was = mfd_SubMode;
    switch (op) {
    case 0: mfd_SubMode = 0; break;
    case 1: mfd_SubMode = mfd_SubMode >= 5 ? 0 : mfd_SubMode + 1; break;
    case 2: mfd_SubMode = mfd_SubMode <= 0 ? 5 : mfd_SubMode - 1; break;
    case 3:
        if (value >= 0 && value <= 5) mfd_SubMode = value;
        break;
    default: break;
    }
    if (mfd_SubMode != was) plat_SimLog("mfd", "submode %d", mfd_SubMode);
}

int32_t mfd_ButtonIndex(int32_t code) {
    // Bezel offsets 0 to 4 become buttons 10 to 14, offsets 10 to 14 become 0 to 4, and 5 to 9 and
    // 15 to 19 keep their number. Example: code 13 is left offset 10, button 0; code 40 is right
    // offset 15, button 15, as is code 18 on the left.
    const int32_t side = Side(code);
    if (side < 0) return -1;
    const int32_t k = code - (side ? 25 : 3);
    if (k < 5) return k + 10;
    if (k < 10) return k;
    if (k < 15) return k - 10;
    return k;
}

int32_t mfd_PanelKey(int32_t flags, int32_t code) {
    if (code > 50) return 0;
    // The declutter codes toggle only on a press and return 0 otherwise; a view key returns 1 for
    // any flags but closes the client map and switches the view only on a press.
    if (code == 18 || code == 40) {
        if (!(flags & MFD_BUTTON_PRESSED)) return 0;
        int32_t& d = code == 18 ? mfd_LeftDeclutter : mfd_RightDeclutter;
        d = !d;
        return 1;
    }
    if (ViewModeRecord* mode = PanelViewMode(code)) {
        if (flags & MFD_BUTTON_PRESSED) {
            Client_MapClose();
            view_ModeSelectC(mode);
        }
        return 1;
    }
    return 0;
}

int32_t mfd_ButtonPress(int32_t flags, int32_t code) {
    // The page handler sees a bezel code first and can claim it, then the declutter and view keys,
    // and only then does a press follow the page's button link. Following a link still returns 0,
    // so 1 means a handler or panel key took the code.
    if (!flags) return 0;
    if (Side(code) < 0) return mfd_PanelKey(flags, code);
    MfdPageRecord* page = PageOf(code);
    if (page && page->handler && page->handler(flags, code)) return 1;
    if (mfd_PanelKey(flags, code)) return 1;
    if (flags & MFD_BUTTON_PRESSED) {
        page = PageOf(code);
        const int32_t index = mfd_ButtonIndex(code);
        if (page && index >= 0 && index < MFD_BUTTONS && page->buttons[index] >= 0)
            SetPageOf(code, page->buttons[index]);
    }
    return 0;
}

int32_t mfd_WeaponSelectHandler(int32_t flags, int32_t code) {
    const int32_t index = mfd_ButtonIndex(code);
    const MfdPageRecord* page = PageOf(code);
    // Only buttons 0 to 8 on a press: the button's link names a weapon page whose title gives the
    // weapon type. A null link or a title with no weapon returns 0, so mfd_ButtonPress follows the
    // link instead, as it does for button 9.
    if (!(flags & MFD_BUTTON_PRESSED) || index < 0 || index > 8 || !page) return 0;
    const MfdPageRecord* target = At(page->buttons[index]);
    const int32_t type = WeaponOfTitle(target ? target->titleId : -1);
    if (type < 0) return 0;
    weapon_Select(type);
    // After selecting, the MFD goes back to the stores record rather than to the weapon page the
    // link names.
    SetPageOf(code, MFD_REC_STORES);
    return 1;
}

int32_t mfd_AirModeHandler(int32_t flags, int32_t code) {
    if (!(flags & MFD_BUTTON_PRESSED)) return 0;
    const int32_t index = mfd_ButtonIndex(code);
    // Button 1 sets sub-mode 0 and button 3 sets sub-mode 1, then the MFD returns to the situation
    // page; other buttons fall through to their links.
    if (index != 1 && index != 3) return 0;
    mfd_SubModeSet(3, index == 1 ? 0 : 1);
    SetPageOf(code, MFD_REC_SITUATION);
    return 1;
}

int32_t mfd_GroundModeHandler(int32_t flags, int32_t code) {
    if (!(flags & MFD_BUTTON_PRESSED)) return 0;
    const int32_t index = mfd_ButtonIndex(code);
    // Buttons 0 to 3 choose sub-modes 5, 3, 2 and 4 in that order, so button 2 selects sub-mode 2.
    static const int32_t kModes[4] = {5, 3, 2, 4};
    if (index < 0 || index > 3) return 0;
    mfd_SubModeSet(3, kModes[index]);
    SetPageOf(code, MFD_REC_SITUATION);
    return 1;
}

void mfd_StorePagesSetup(void) {
    // kOrder gives the slot of the nth weapon placed on a store page: first to slot 1, second to
    // 3, third to 2, fourth to 0, and so on; slot 8 is never used, leaving it for the overflow
    // link.
    static const int32_t kOrder[8] = {1, 3, 2, 0, 4, 7, 6, 5};
    // Slots 0 to 8 of every store record are cleared first so a repeated setup starts empty; slot
    // 9 keeps its table link.
    for (int32_t r = MFD_REC_STORES_AIR; r <= MFD_REC_STORES_MORE; r++)
        for (int32_t b = 0; b < 9; b++) mfd_PageTable[r].buttons[b] = N;
    int32_t placed[MFD_PAGE_RECORDS] = {};
    int32_t ground = 0;
    // A null ordnance manager leaves every store page empty.
    const _ORDNANCE_MANAGER* m = sim_ClientLevel.ord.ord_Manager;
    for (const _ORDNANCE_PANEL* p = m ? m->panels.head : nullptr; p; p = p->next) {
        static const int32_t kGround[11][2] = {{15, 25}, {16, 26}, {17, 27}, {18, 28}, {29, 31}, {30, 32},
                                               {31, 33}, {32, 34}, {33, 35}, {34, 36}, {35, 37}};
        int32_t record = N, target = N;
        switch (p->weaponId) {
        case 1: record = MFD_REC_STORES_AIR, target = 29; break;
        case 2: record = MFD_REC_STORES_AIR, target = 30; break;
        case 10: record = MFD_REC_STORES_OTHER, target = 38; break;
        case 12: record = MFD_REC_STORES_OTHER, target = 39; break;
        case 14: record = MFD_REC_STORES_OTHER, target = 40; break;
        default:
            // Each ground weapon gets its own weapon page record; the first eight go on the ground
            // page and the ninth and later on the overflow page, and reaching the ninth links
            // ground-page button 8 to the overflow page.
            for (const auto& g : kGround)
                if (g[0] == p->weaponId) {
                    ground++;
                    record = ground <= 8 ? MFD_REC_STORES_GROUND : MFD_REC_STORES_MORE;
                    target = g[1];
                    if (ground == 9) mfd_PageTable[MFD_REC_STORES_GROUND].buttons[8] = MFD_REC_STORES_MORE;
                }
            break;
        }
        // Weapons in neither list are skipped; a page holds at most eight, so a ninth on one
        // record is counted but not placed. A weapon id on two panels is placed twice.
        if (record < 0) continue;
        const int32_t n = placed[record]++;
        if (n < 8) mfd_PageTable[record].buttons[kOrder[n]] = target;
    }
}

void mfd_SubModeFollowWeapon(void) {
    const int32_t type = sim_Flight.weapon.weapon_CurrentId;
    // Ground sub-modes are 2, 3 and 5 and air ones 0 and 1; sub-mode 4 is in neither set, so a
    // ground weapon moves it to 5 and an air weapon to 0. Example: sub-mode 1 with type 16 becomes
    // 5. Other types leave it alone, and these direct writes skip mfd_SubModeSet's log.
    const bool groundMode = mfd_SubMode == 2 || mfd_SubMode == 3 || mfd_SubMode == 5;
    bool toGround = false, toAir = false;
    if (type == 0) {
        // The gun in its air-to-ground sight mode.
        if (sim_Flight.weapon.weapon_GunMode != 0) toGround = true;
        else toAir = true;
    } else if (type == 1 || type == 2) {
        toAir = true;
    } else if (type == 3 || (type >= 15 && type <= 18) || (type >= 29 && type <= 35)) {
        toGround = true;
    }
    if (toGround && !groundMode) mfd_SubMode = 5;
    if (toAir && mfd_SubMode != 0 && mfd_SubMode != 1) mfd_SubMode = 0;
}

void mfd_PagesReset(void) {
    // Op 0 ignores the record and value arguments and restores each MFD's default page and
    // sub-mode 0.
    mfd_LeftPageSet(0, 0);
    mfd_RightPageSet(0, 0);
    mfd_SubModeSet(0, 0);
}

int32_t mfd_GameKey(int32_t key) {
    // Keys 57 and 58 step the left MFD back and forward, 59 and 60 the right, 61 and 62 the
    // sub-mode; 1 means the key was consumed.
    switch (key) {
    case 57: mfd_LeftPageSet(2, 0); return 1;
    case 58: mfd_LeftPageSet(1, 0); return 1;
    case 59: mfd_RightPageSet(2, 0); return 1;
    case 60: mfd_RightPageSet(1, 0); return 1;
    case 61: mfd_SubModeSet(2, 0); return 1;
    case 62: mfd_SubModeSet(1, 0); return 1;
    default: return 0;
    }
}

void mfd_ControlsStep(int32_t panel, int32_t cursorItem, uint32_t mouseButtons) {
    // A panel press wins over the cursor and sends down and pressed together with the mapped code.
    // Otherwise the low three mouse button bits are passed as the flags, and with none held
    // nothing is sent.
    if (panel > 0 && panel < MFD_PANEL_CODES)
        mfd_ButtonPress(MFD_BUTTON_DOWN | MFD_BUTTON_PRESSED, mfd_PanelButtonCodes[panel]);
    else if (cursorItem >= 0 && (mouseButtons & 7))
        mfd_ButtonPress((int32_t)(mouseButtons & 7), cursorItem);
}
