// The loading screen, which hands the program over to the flight, and the
// loadout screen: five weapon stations with their texts and weights, and the
// aircraft preview's view.
#include <cstdio>
#include <cstring>

#include "base/file.h"
#include "base/filetable.h"
#include "input/input_state.h"
#include "platform/le.h"
#include "base/mem.h"
#include "display/draw_fill.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/rast.h"
#include "input/instate.h"
#include "menu/callbacks.h"
#include "menu/brief.h"
#include "menu/front.h"
#include "menu/camp.h"
#include "menu/loadout.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "render/render.h"
#include "base/runner.h"
#include "base/settings.h"
#include "base/app.h"
#include "input/keyqueue.h"
#include "platform/winmsg.h"
#include "sim/ord.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "sim/weapon.h"
#include "sound/music.h"
#include "world/gamemode.h"
#include "world/level.h"
#include "world/orf.h"
#include "world/pak.h"
#include "world/world_state.h"

// --- The loading screen ---

namespace {

// Draws the loading window over the menu frame; it serves both as the page for the ScreenDraw call
// and as the page handed to the entering transition, so it must stay harmless when the context is
// gone.
void LoadingPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    mnu_Draw(c);
    mnu_WindowTextDraw(c, "WndLoading");
    mnu_ImageAreasDraw(c);
}

}  // namespace

// Clears the leave flag and hover count before anything else, so a leftover flag from the previous
// screen cannot end this one; when the context no longer carries the menu callback table the
// screen is left unopened.
void mnu_LoadingEnter(void) {
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    menu_Process.mnu_main.mnu_HoverCount = 0;
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c || c->callbacks != mnu_CallbackTable) return;
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, "WndLoading");
    mnu_WindowShow(c, "WndLoading");
    mnu_CursorSet(c, "Cursor1");
    mnu_CursorHide();
    mnu_Update(c);
    // The transition takes LoadingPage as its page, so the first visible frames already show the
    // loading window.
    mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndLoading", LoadingPage, "TRANSITION_IN", nullptr);
}

void mnu_LoadingDraw(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    // A context without the menu callbacks cannot draw this page, so the screen asks to be left at
    // once rather than waiting on a transition that will never run.
    if (!c || c->callbacks != mnu_CallbackTable) {
        menu_Process.mnu_main.mnu_LeaveFlag = 1;
        return;
    }
    // Read before drawing, so the frame on which a transition finishes still counts as a
    // transition frame and the plain page gets one more full frame of its own.
    bool transition = menu_Process.mnu_trans.mnu_Transition.running != 0;
    mnu_ScreenDraw(LoadingPage);
    // The page is shown once after its transition.
    if (!transition) menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void mnu_LoadingLeave(void) {
    // Music is stopped before the menus are shut down and the flight state is wiped, so nothing
    // from the menu keeps playing into the flight.
    mnu_MusicStop();
    if (menu_Process.mnu_tables.mnu_Context) {
        mnu_Shutdown(menu_Process.mnu_tables.mnu_Context);
        // The next screen starts the menus again.
        menu_Process.mnu_tables.mnu_Context->callbacks = nullptr;
    }
    memset(world_Process.level.level_FlightState, 0, sizeof world_Process.level.level_FlightState);
    plane_FlightEndClear();
    // Control passes to the runner's follow-on state; the timer tick is switched on (1) only when
    // the game mode is not single player.
    runner_Process.app_Runner.nextState = runner_Process.app_Runner.followOn2;
    app_TimerTickEnable(world_Process.level.level_GameMode.singlePlayer ? 0 : 1);
    input_Process.actions.inmap_InFlight = 1;
    // Records the tick at which the flight begins, read with relaxed ordering since only the value
    // itself is needed.
    menu_Process.mnu_loadout.mnu_FlightStartTick = runner_Process.app_TickCount.load(std::memory_order_relaxed);
}

// --- The loadout screen ---

namespace {

// Angles count in these steps; 512 steps make a whole turn.
constexpr int32_t kStep = 65536;  // 1/512 of a turn
// Masks an angle to 0..511 steps, so yaw wraps: 0 minus 2 steps is -131072, which masks to 510 *
// 65536.
constexpr int32_t kTurnBits = 0x1FF0000;
// Zoom moves the distance by kZoomStep; kZoomNearSet is kZoomNear minus one step (196608 - 4096),
// and kZoomFar caps zooming out.
constexpr int32_t kZoomStep = 4096, kZoomNear = 196608, kZoomNearSet = 192512, kZoomFar = 393216;
// Kilograms to pounds, used for every weight shown.
constexpr float kPounds = 2.2046225f;
constexpr float kNauticalMiles = 0.00016420361f;
// Pitch values for the opening spin, played once in order; the negative last entry ends the table.
constexpr int32_t kSpin[] = {98, 90, 82, 74, 68, 62, 56, 50, 45, 40, 35, 31, 27, 23, 19, 15, 12, 9, 6, 4, 3, 2, 1, 0, -1};
// The strip holding the station marker triangles; repainting it erases them.
constexpr MnuRect kMarkerRect = {60, 271, 222, 310};

bool Quick(void) { return menu_Process.mnu_quick.mnu_GameMode == 1; }

// Falls back to the key itself when there is no context or no text for it, so the caller always
// gets a printable string.
const char* StringText(const char* key) {
    MnuString* s = menu_Process.mnu_tables.mnu_Context ? mnu_StringFind(menu_Process.mnu_tables.mnu_Context, key) : nullptr;
    return s && s->text ? s->text : key;
}

void SetText(const char* area, const char* text) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_TextAreaSetText(menu_Process.mnu_tables.mnu_Context, area, text);
}

// Looks a weapon's text up in the game data table; a negative index or a missing table or entry
// gives null, which callers check.
const char* GameText(int32_t item) {
    if (!menu_Process.mnu_loadout.mnu_Loadout.gameData || item < 0) return nullptr;
    FileTableEntry* e = file_TableEntryGet(menu_Process.mnu_loadout.mnu_Loadout.gameData, (uint32_t)item);
    return e ? e->text : nullptr;
}

// A hardpoint takes no store when it is unknown, has no options, or its only option is an empty
// type.
bool NoStoreAllowed(const char* hardpoint) {
    const OrdHardpoint* h = ord_HardpointFind(hardpoint);
    return !h || !h->options || (h->options->type < 0 && !h->options->next);
}

void Repaint(const MnuRect* r) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_WindowRefresh(menu_Process.mnu_tables.mnu_Context, "WndLoadOut", r, 0);
}

void SimModeShow(void) {
    // The text is copied into the screen's own buffer so the text area keeps pointing at storage
    // that outlives this call; LOADOUT_TYPE 1 shows fun mode, any other value sim mode.
    snprintf(menu_Process.mnu_loadout.simText, sizeof menu_Process.mnu_loadout.simText, "%s", StringText(settings_Process.app_Settings.LOADOUT_TYPE == 1 ? "LO_FUN_MODE" : "LO_SIM_MODE"));
    SetText("TxtLOSimMode", menu_Process.mnu_loadout.simText);
}

void StationsSetUp(void) {
    // Outside quick mode the pilot's campaign loadout is loaded first, so the mounts listed next
    // come from it.
    if (!Quick()) mnu_CampLoadoutLoad(mnu_PilotGet16(MNU_PILOT_SLOT));
    int32_t keys[ORD_MOUNTS_MAX], types[ORD_MOUNTS_MAX];
    // The current mounts are listed before the loadout begins and put back afterwards, one key and
    // type each.
    int32_t n = ord_LoadoutList(keys, types, ORD_MOUNTS_MAX);
    ord_LoadoutBegin();
    // Stations are listed until the first one with no hardpoint name; each is reset to empty so a
    // station that gets no mount below still reads as empty.
    for (MnuLoadoutStation& s : menu_Process.mnu_loadout.mnu_LoadoutStations) {
        if (!s.hardpoint[0]) break;
        snprintf(s.text, sizeof s.text, "%s", StringText("CC_EMPTY"));
        s.type = -1;
        s.count = 0;
    }
    for (int32_t i = 0; i < n; i++) ord_MountSetStore(keys[i], types[i]);
    // Texts are built from the mounts just applied, then the weights are counted from them.
    mnu_LoadoutStationTexts();
    mnu_LoadoutWeights();
}

// The zone's user value is the station index given in ZonesAdd; anything outside the station range
// is ignored.
void AreaEnter(chs_Zone* zone, int32_t) {
    int32_t n = zone ? zone->user : -1;
    if (n < 0 || n >= MNU_LO_STATIONS) return;
    if (MnuTextArea* a = menu_Process.mnu_tables.mnu_Context ? mnu_TextAreaFind(menu_Process.mnu_tables.mnu_Context, menu_Process.mnu_loadout.mnu_LoadoutStations[n].area) : nullptr) {
        a->state = 2;
        a->flags |= 4;
    }
    // areaHovers counts text areas under the pointer, so leaving one of two overlapping areas does
    // not clear the weapon texts.
    menu_Process.mnu_loadout.mnu_Loadout.areaHovers++;
    mnu_LoadoutWeaponTexts(n, menu_Process.mnu_loadout.mnu_LoadoutStations[n].type);
}

void AreaLeave(chs_Zone* zone, int32_t) {
    int32_t n = zone ? zone->user : -1;
    if (n < 0 || n >= MNU_LO_STATIONS) return;
    if (MnuTextArea* a = menu_Process.mnu_tables.mnu_Context ? mnu_TextAreaFind(menu_Process.mnu_tables.mnu_Context, menu_Process.mnu_loadout.mnu_LoadoutStations[n].area) : nullptr) a->state = 1;
    if (menu_Process.mnu_loadout.mnu_Loadout.areaHovers > 0) menu_Process.mnu_loadout.mnu_Loadout.areaHovers--;
    // Texts clear only when neither a text area nor a hovered button is active; passing the
    // station lets a station that takes no store still show its no-weapons lines.
    if (menu_Process.mnu_loadout.mnu_Loadout.areaHovers == 0 && menu_Process.mnu_loadout.mnu_Loadout.hoverDepth == 0) mnu_LoadoutWeaponTexts(n, -1);
}

// Each station's text area becomes a pointer zone of the same rectangle; a missing area or a
// failed add leaves that station without hover handlers.
void ZonesAdd(void) {
    for (int32_t i = 0; i < MNU_LO_STATIONS; i++) {
        MnuTextArea* a = menu_Process.mnu_tables.mnu_Context ? mnu_TextAreaFind(menu_Process.mnu_tables.mnu_Context, menu_Process.mnu_loadout.mnu_LoadoutStations[i].area) : nullptr;
        if (!a) continue;
        menu_Process.mnu_loadout.zones[i] = chs_ZoneAdd(&menu_Process.mnu_tables.mnu_ZoneList, a->left, a->top, a->right, a->bottom, i);
        if (!menu_Process.mnu_loadout.zones[i]) continue;
        chs_ZoneHandlerAdd(menu_Process.mnu_loadout.zones[i], CHS_ENTER, AreaEnter, 0);
        chs_ZoneHandlerAdd(menu_Process.mnu_loadout.zones[i], CHS_LEAVE, AreaLeave, 0);
    }
}

}  // namespace

void mnu_LoadoutEnter(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    // The screen draws in 16-bit pixel mode from here on.
    poly_SetPixelMode(POLY_MODE_16);
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    menu_Process.mnu_main.mnu_HoverCount = 0;
    music_SetVariable(0, 4);
    if (c) {
        mnu_WindowsCloseAll(c);
        mnu_WindowOpen(c, "WndLoadOut");
        mnu_WindowShow(c, "WndLoadOut");
        mnu_CursorSet(c, "Cursor1");
        // The yaw and zoom buttons get press times of 8 and 0 so they keep acting while held.
        for (const char* b : {"BtnLOYawL", "BtnLOYawR", "BtnLOZoomIn", "BtnLOZoomOut"}) mnu_ButtonSetPressTimes(c, b, 8, 0);
        // Stations are numbered from 1 in the window's names; each station's left and right
        // buttons are tied to its selection text.
        for (int32_t i = 1; i <= MNU_LO_STATIONS; i++) {
            char area[32], left[32], right[32];
            snprintf(area, sizeof area, "TxtLOSel%d", (int)i);
            snprintf(left, sizeof left, "BtnLOL%d", (int)i);
            snprintf(right, sizeof right, "BtnLOR%d", (int)i);
            mnu_ButtonTextAreaSet(c, area, left);
            mnu_ButtonTextAreaSet(c, area, right);
        }
        mnu_ButtonTextAreaSet(c, "TxtLODefLoad", "BtnLODef");
        mnu_ButtonTextAreaSet(c, "TxtLOSimMode", "BtnLOSimL");
        mnu_ButtonTextAreaSet(c, "TxtLOSimMode", "BtnLOSimR");
    }
    // Enter and Escape map to Accept and Back.
    mnu_AcceptKeyCallbackSet(cbLOAccept);
    mnu_CancelKeyCallbackSet(cbLOBack);
    // A small allocation taken as an anchor; mnu_LoadoutLeave frees from it, releasing everything
    // allocated after it on this screen.
    menu_Process.mnu_loadout.mnu_Loadout.mark = mem_AllocEx(0, 4, "mnu Loadout anchor");
    menu_Process.mnu_loadout.mnu_Loadout.gameData = file_TableLoad(app_Process.app_Record.gameDataName);
    pak_TextureTableReset();
    world_Process.level.level_GameMode.display = 1;
    // The preview palette is loaded before the models so their colours can be matched to it.
    menu_Process.mnu_preview.mnu_PreviewPalette = pal_LoadPalref("genpak.pcx");
    // The preview model, seen through the game palette; without it the
    // stand-in model; without both the preview stays empty.
    PALREF* levelPalette = world_Process.level.level_Palref;
    // With no preview palette the level's palette stays in place and no remap is applied.
    if (menu_Process.mnu_preview.mnu_PreviewPalette) {
        // The model's colours are matched to it as they load.
        world_Process.level.level_Palref = menu_Process.mnu_preview.mnu_PreviewPalette;
        pal_ApplyRemap(menu_Process.mnu_preview.mnu_PreviewPalette, 1);
    }
    menu_Process.mnu_loadout.mnu_Loadout.modelName = "loadkrx.pak";
    // The menu stays alive (music, messages) while its images load.
    world_Process.pak.pak_ProgressRoutine = mnu_IdleRoutine;
    // The progress routine is cleared right after the load so later pak loads do not call back
    // into the menu.
    menu_Process.mnu_loadout.mnu_Loadout.model = file_Exists("loadkrx.pak") ? pak_Load("loadkrx.pak") : nullptr;
    world_Process.pak.pak_ProgressRoutine = nullptr;
    if (!menu_Process.mnu_loadout.mnu_Loadout.model) {
        menu_Process.mnu_loadout.mnu_Loadout.modelName = "boo.pak";
        menu_Process.mnu_loadout.mnu_Loadout.model = file_Exists("boo.pak") ? pak_Load("boo.pak") : nullptr;
    }
    if (!menu_Process.mnu_loadout.mnu_Loadout.model) menu_Process.mnu_loadout.mnu_Loadout.modelName = nullptr;
    // The level's own palette is put back whether or not a model loaded.
    world_Process.level.level_Palref = levelPalette;
    // A model that carries its own palette is drawn with that one instead of the loaded preview
    // palette.
    if (menu_Process.mnu_loadout.mnu_Loadout.model && menu_Process.mnu_loadout.mnu_Loadout.model->palette) menu_Process.mnu_preview.mnu_PreviewPalette = menu_Process.mnu_loadout.mnu_Loadout.model->palette;
    mnu_LoadoutPreviewSetUp();
    // Starts half a turn round, a quarter turn up and far out; flyIn then pulls the view in over
    // the first frames.
    menu_Process.mnu_loadout.mnu_Loadout.yaw = 256 * kStep;
    menu_Process.mnu_loadout.mnu_Loadout.pitch = 64 * kStep;
    menu_Process.mnu_loadout.mnu_Loadout.distance = 589824;
    menu_Process.mnu_loadout.mnu_Loadout.spin = kSpin;
    menu_Process.mnu_loadout.mnu_Loadout.flyIn = 2048;
    // dirty asks for the first preview draw; marker -1 means no station marker is shown, described
    // -1 means no weapon is described yet.
    menu_Process.mnu_loadout.mnu_Loadout.dirty = 1;
    menu_Process.mnu_loadout.mnu_Loadout.marker = -1;
    menu_Process.mnu_loadout.mnu_Loadout.markerBlink = 0;
    menu_Process.mnu_loadout.mnu_Loadout.hoverDepth = 0;
    menu_Process.mnu_loadout.mnu_Loadout.areaHovers = 0;
    menu_Process.mnu_loadout.mnu_Loadout.described = -1;
    SimModeShow();
    // Zones are added before the stations are set up, so hovering works as soon as the texts
    // appear.
    ZonesAdd();
    StationsSetUp();
    if (!c) return;
    mnu_Update(c);
    mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndLoadOut", nullptr, "TRANSITION_IN", nullptr);
}

namespace {

// A key counts as held when either half of the down table marks it.
bool Held(uint32_t vk) { return input_Process.keyqueue.app_KeyState.downTable[vk & 0x7F] || input_Process.keyqueue.app_KeyState.downTable[128 + (vk & 0x7F)]; }

}  // namespace

int32_t mnu_LoadoutFrame(void) {
    app_PumpMessagesEx();
    // Returns 1 once the screen is to be left, before any input is handled.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return 1;
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (c) {
        const struct {
            uint32_t vk;
            const char* button;
        } kKeys[] = {{VK_LEFT, "BtnLOYawL"}, {VK_RIGHT, "BtnLOYawR"}, {VK_UP, "BtnLOZoomIn"}, {VK_DOWN, "BtnLOZoomOut"}};
        // A held arrow key keeps its view button pressed, setting the state only when the button
        // isn't already pressed.
        for (const auto& k : kKeys)
            if (Held(k.vk) && mnu_ButtonGetState(c, k.button) != MNU_STATE_PRESSED)
                mnu_ButtonSetState(c, k.button, MNU_STATE_PRESSED);
        mnu_Update(c);
    }
    return 0;
}

namespace {

// One triangle of three pixel rows centred at x; pointing down (rows of
// 5, 3, 1 pixels) or up (1, 3, 5).
void Triangle(int32_t x, int32_t y, bool down, int32_t value) {
    // Row r of a down triangle has half-width 2 - r, of an up one r: widths 5, 3, 1 or 1, 3, 5.
    for (int32_t row = 0; row < 3; row++) {
        int32_t half = down ? 2 - row : row;
        draw_FillRectC(x - half, y + row, 2 * half + 1, 1, value);
    }
}

void MarkerDraw(void) {
    // While markerBlink counts down the marker is drawn each frame; a station change or hover sets
    // it to 8.
    if (menu_Process.mnu_loadout.mnu_Loadout.markerBlink > 0) {
        menu_Process.mnu_loadout.mnu_Loadout.markerBlink--;
        static const int32_t kPairs[4][2] = {{126, 173}, {109, 188}, {94, 203}, {78, 218}};
        MnuFont* f = menu_Process.mnu_tables.mnu_Context ? mnu_FontFind(menu_Process.mnu_tables.mnu_Context, "ARIAL12") : nullptr;
        // Uses the font's third colour, or white when the font is missing.
        MnuRgb c = f ? f->colours[2] : MnuRgb{};
        if (!f) c.red = c.green = c.blue = 255;
        const _DRAW_SURFACE& screen = otw_Process.otw_State.screen;
        if (!screen.base) return;
        // On a 2-byte screen the colour packs 5 bits each as red, green, blue; white gives 0x7FFF.
        int32_t value = screen.bytesPerPixel == 2 ? ((c.red >> 3) << 10 | (c.green >> 3) << 5 | (c.blue >> 3))
                                                   : (c.red << 16 | c.green << 8 | c.blue);
        draw_SelectSurface(&screen);
        int32_t m = menu_Process.mnu_loadout.mnu_Loadout.marker;
        // Station 0 gets one downward triangle; each later station has one pair of upward
        // triangles in kPairs, taken at m - 1.
        if (m == 0) {
            Triangle(148, 298, true, value);
        } else if (m >= 1 && m < MNU_LO_STATIONS) {
            Triangle(kPairs[m - 1][0], 296, false, value);
            Triangle(kPairs[m - 1][1], 296, false, value);
        }
        return;
    }
    // Once blinking has ended, the marker is erased by repainting its strip, but not while a
    // button is hovered or the preview is about to redraw.
    if (menu_Process.mnu_loadout.mnu_Loadout.hoverDepth == 0 && !menu_Process.mnu_loadout.mnu_Loadout.dirty && menu_Process.mnu_loadout.mnu_Loadout.marker >= 0) {
        Repaint(&kMarkerRect);
        menu_Process.mnu_loadout.mnu_Loadout.marker = -1;
    }
}

void LoadoutPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    MarkerDraw();
    mnu_Draw(c);
    mnu_ImageAreasDraw(c);
    mnu_WindowTextDraw(c, "WndLoadOut");
    // During a transition the preview neither moves nor draws.
    if (menu_Process.mnu_trans.mnu_Transition.running) return;
    mnu_LoadoutPreviewStep();
    // The model is redrawn only when something changed the view, then the flag is cleared until
    // the next change.
    if (menu_Process.mnu_loadout.mnu_Loadout.dirty) {
        mnu_LoadoutPreviewDraw(menu_Process.mnu_loadout.mnu_Loadout.model, menu_Process.mnu_loadout.mnu_Loadout.yaw, menu_Process.mnu_loadout.mnu_Loadout.pitch, menu_Process.mnu_loadout.mnu_Loadout.distance);
        menu_Process.mnu_loadout.mnu_Loadout.dirty = 0;
    }
}

}  // namespace

void mnu_LoadoutDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    // While the transition runs the preview is marked for redraw, so it appears as soon as the
    // transition ends.
    if (menu_Process.mnu_trans.mnu_Transition.running) {
        mnu_TransitionFrame();
        menu_Process.mnu_loadout.mnu_Loadout.dirty = 1;
        return;
    }
    mnu_ScreenDraw(LoadoutPage);
}

void mnu_LoadoutLeave(void) {
    // The pak is released by the name that actually loaded, which is null when neither model
    // loaded.
    if (menu_Process.mnu_loadout.mnu_Loadout.modelName) pak_Release(menu_Process.mnu_loadout.mnu_Loadout.modelName);
    menu_Process.mnu_loadout.mnu_Loadout.model = nullptr;
    menu_Process.mnu_loadout.mnu_Loadout.modelName = nullptr;
    // Every zone is removed from the menu list and nulled, so a later ZonesAdd starts from empty
    // slots.
    for (chs_Zone*& z : menu_Process.mnu_loadout.zones) {
        if (z) chs_ZoneRemove(&menu_Process.mnu_tables.mnu_ZoneList, z);
        z = nullptr;
    }
    pal_FreeAllPalrefs();
    menu_Process.mnu_loadout.mnu_Loadout.gameData = nullptr;
    // Left without Accept or Back (the program closing, a test): the
    // stations' lists live above the screen's anchor and go with it.
    if (sim_ClientLevel.ord.ord_Manager) ord_LoadoutEnd(0);
    if (menu_Process.mnu_loadout.mnu_Loadout.mark) mem_FreeFrom(menu_Process.mnu_loadout.mnu_Loadout.mark);
    menu_Process.mnu_loadout.mnu_Loadout.mark = nullptr;
    // The six weapon texts are emptied so the text areas pointing at them show nothing if drawn
    // again.
    for (char* t : {menu_Process.mnu_loadout.weaponTexts[0], menu_Process.mnu_loadout.weaponTexts[1], menu_Process.mnu_loadout.weaponTexts[2], menu_Process.mnu_loadout.weaponTexts[3], menu_Process.mnu_loadout.weaponTexts[4],
                    menu_Process.mnu_loadout.weaponTexts[5]})
        t[0] = 0;
    mnu_LoadoutPreviewRestore();
    // The campaign loadout is freed only outside quick mode, matching where StationsSetUp loaded
    // it.
    if (!Quick()) mnu_CampLoadoutFree();
    music_SetVariable(0, 0);
}

namespace {

void StationCycle(int32_t n, int32_t forward) {
    if (n < 0 || n >= MNU_LO_STATIONS || !sim_ClientLevel.ord.ord_Manager) return;
    MnuLoadoutStation& s = menu_Process.mnu_loadout.mnu_LoadoutStations[n];
    // Cycling starts from the current store and count, or count 0 when the station is empty; a
    // null option leaves the station empty.
    const OrdOption* o = ord_HardpointCycleStore(s.hardpoint, s.type, s.type < 0 ? 0 : s.count, forward);
    int32_t type = o ? o->type : -1, count = o ? o->count : 0;
    // The station and its partner are cleared before the new store is set on both, so they always
    // carry the same store.
    ord_HardpointClear(s.hardpoint);
    ord_PartnerHardpointClear(s.hardpoint);
    if (type >= 0) {
        ord_HardpointSetStore(s.hardpoint, type, count);
        ord_PartnerSetStore(s.hardpoint, type, count);
    }
    menu_Process.mnu_loadout.mnu_Loadout.described = type;
    mnu_LoadoutWeaponTexts(n, type);
    mnu_LoadoutStationTexts();
    // The changed station's marker blinks for 8 frames; the whole window is repainted and the
    // weights counted again.
    menu_Process.mnu_loadout.mnu_Loadout.marker = n;
    menu_Process.mnu_loadout.mnu_Loadout.markerBlink = 8;
    menu_Process.mnu_loadout.mnu_Loadout.dirty = 1;
    Repaint(nullptr);
    mnu_LoadoutWeights();
}

void End(int32_t accept) {
    // The leave flag guards against ending twice, so ord_LoadoutEnd runs once even if Accept and
    // Back both fire.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    // Both Accept and Back return to the mission briefing; only the flag passed to ord_LoadoutEnd
    // differs.
    runner_Process.app_Runner.nextState = &WndMisBrief;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
    ord_LoadoutEnd(accept);
}

}  // namespace

void mnu_LoadoutStationTexts(void) {
    for (MnuLoadoutStation& s : menu_Process.mnu_loadout.mnu_LoadoutStations) {
        if (!s.hardpoint[0]) break;
        // Without an ord manager every station reads as having no store.
        const OrdOption* o = sim_ClientLevel.ord.ord_Manager ? ord_HardpointGetStore(s.hardpoint) : nullptr;
        int32_t type = o ? o->type : -1, count = o ? o->count : 0;
        // An empty station shows NOT_AVAIL when it takes no store, otherwise CC_EMPTY.
        if (type < 0) {
            snprintf(s.text, sizeof s.text, "%s", StringText(NoStoreAllowed(s.hardpoint) ? "NOT_AVAIL" : "CC_EMPTY"));
        } else if (type < WEAPON_TYPES) {
            // A store without a name keeps the text it had.
            if (const char* name = GameText(weapon_Types[type].shortText)) {
                // Counts of 0 or 1 show the bare name; 4 shows "name (4)".
                if (count < 2)
                    snprintf(s.text, sizeof s.text, "%s", name);
                else
                    snprintf(s.text, sizeof s.text, "%s (%d)", name, (int)count);
            }
        }
        // Type and count are stored even for a type outside the weapon table, whose text is left
        // as it was.
        s.type = type;
        s.count = count;
        SetText(s.area, s.text);
    }
}

void mnu_LoadoutWeaponTexts(int32_t station, int32_t type) {
    // All six lines are emptied first, so an invalid type shows blank lines except for the
    // no-weapons pair.
    for (char* t : menu_Process.mnu_loadout.weaponTexts) t[0] = 0;
    if (type < 0 || type >= WEAPON_TYPES) {
        if (station >= 0 && station < MNU_LO_STATIONS && NoStoreAllowed(menu_Process.mnu_loadout.mnu_LoadoutStations[station].hardpoint)) {
            snprintf(menu_Process.mnu_loadout.weaponTexts[0], sizeof menu_Process.mnu_loadout.weaponTexts[0], "%s", StringText("LO_NOWEAPS"));
            snprintf(menu_Process.mnu_loadout.weaponTexts[1], sizeof menu_Process.mnu_loadout.weaponTexts[1], "%s", StringText("LO_NOWEAPS2"));
        }
    } else {
        const _WEAPON_TYPE& w = weapon_Types[type];
        const char* name = GameText(w.secondText);
        snprintf(menu_Process.mnu_loadout.weaponTexts[0], sizeof menu_Process.mnu_loadout.weaponTexts[0], "%s", name ? name : "");
        const char* kind = weapon_KindText(type);
        if (kind) snprintf(menu_Process.mnu_loadout.weaponTexts[1], sizeof menu_Process.mnu_loadout.weaponTexts[1], "%s", StringText(kind));
        const char* guide = weapon_GuidanceText(type);
        if (!guide) guide = "NOT_AVAIL";
        snprintf(menu_Process.mnu_loadout.weaponTexts[2], sizeof menu_Process.mnu_loadout.weaponTexts[2], "%s %s", StringText("LO_GUIDE"), StringText(guide));
        // A seeker range of 1000 shows as 1000 * 16 * 0.00016420361 = 2.6, truncated to 2; a range
        // of 0 shows NOT_AVAIL.
        if (w.seekerRange != 0)
            snprintf(menu_Process.mnu_loadout.weaponTexts[3], sizeof menu_Process.mnu_loadout.weaponTexts[3], "%s %d %s", StringText("LO_RANGE"),
                     (int)((float)w.seekerRange * 16.0f * kNauticalMiles), StringText("NM"));
        else
            snprintf(menu_Process.mnu_loadout.weaponTexts[3], sizeof menu_Process.mnu_loadout.weaponTexts[3], "%s %s", StringText("LO_RANGE"), StringText("NOT_AVAIL"));
        // The weight includes the weapon's fuel: 60 plus 40 gives 220 pounds after truncation.
        snprintf(menu_Process.mnu_loadout.weaponTexts[4], sizeof menu_Process.mnu_loadout.weaponTexts[4], "%s %d %s", StringText("LO_WEIGHT"),
                 (int)((w.mass + w.fuel) * kPounds), StringText("LBS"));
        // The sixth line counts this weapon in the campaign loadout list, and stays empty in quick
        // mode.
        if (!Quick())
            snprintf(menu_Process.mnu_loadout.weaponTexts[5], sizeof menu_Process.mnu_loadout.weaponTexts[5], "%s %lu", StringText("LO_QUANTITY"),
                     (unsigned long)mnu_CampLoadoutCount(menu_Process.mnu_loadout.mnu_CampLoadoutList, type));
    }
    // Text areas are numbered from 1: TxtLOWeapText1 to TxtLOWeapText6.
    for (int32_t i = 0; i < 6; i++) {
        char area[32];
        snprintf(area, sizeof area, "TxtLOWeapText%d", (int)i + 1);
        SetText(area, menu_Process.mnu_loadout.weaponTexts[i]);
    }
}

void mnu_LoadoutWeights(void) {
    if (!sim_ClientLevel.ord.ord_Manager) return;
    // Mounting and emptying stations leaves the manager's totals as they
    // were: count them again before showing them.
    ord_Recount();
    // plane_Weights fills all three values; they start at zero in case it leaves any untouched.
    float empty = 0, fuel = 0, third = 0;
    plane_Weights(&empty, &fuel, &third);
    // a is the aircraft plus stores with no fuel, g adds the aircraft's and the stores' fuel, so g
    // - a is the fuel alone.
    float a = (empty + sim_ClientLevel.ord.ord_Manager->storeMass) * kPounds;
    float g = (empty + fuel + sim_ClientLevel.ord.ord_Manager->storeMass + sim_ClientLevel.ord.ord_Manager->fuelTotal) * kPounds;
    float l = third * kPounds;
    // Shown in the order fuel, no-fuel weight, the third plane weight, total.
    const float values[4] = {g - a, a, l, g};
    for (int32_t i = 0; i < 4; i++) {
        // Zero-padded to five digits: 812.4 shows as 00812.
        snprintf(menu_Process.mnu_loadout.weightTexts[i], sizeof menu_Process.mnu_loadout.weightTexts[i], "%05.0f %s", (double)values[i], StringText("LBS"));
        char area[32];
        snprintf(area, sizeof area, "TxtLODescPos%d", (int)i + 1);
        SetText(area, menu_Process.mnu_loadout.weightTexts[i]);
    }
}

void mnu_LoadoutPreviewStep(void) {
    // flyIn shrinks by 64 each step, from 2048 down to 64 over 32 steps, taking 33792 off the
    // distance in all.
    if (menu_Process.mnu_loadout.mnu_Loadout.flyIn > 0) {
        menu_Process.mnu_loadout.mnu_Loadout.distance -= menu_Process.mnu_loadout.mnu_Loadout.flyIn;
        menu_Process.mnu_loadout.mnu_Loadout.flyIn -= 64;
        menu_Process.mnu_loadout.mnu_Loadout.dirty = 1;
    }
    // The spin pointer stops on the negative entry and stays there, so the spin plays once per
    // visit to the screen.
    if (menu_Process.mnu_loadout.mnu_Loadout.spin && *menu_Process.mnu_loadout.mnu_Loadout.spin >= 0) {
        menu_Process.mnu_loadout.mnu_Loadout.pitch = *menu_Process.mnu_loadout.mnu_Loadout.spin++ * kStep;
        menu_Process.mnu_loadout.mnu_Loadout.dirty = 1;
    }
}

void mnu_LoadoutStorePrev(int32_t station) { StationCycle(station, 0); }
void mnu_LoadoutStoreNext(int32_t station) { StationCycle(station, 1); }

// Controls 0 and 1 turn left and right by two steps, 2 zooms in, 3 zooms out; other values change
// nothing and leave the preview clean.
void mnu_LoadoutPreviewControl(int32_t control) {
    switch (control) {
    case 0:
    case 1:
        menu_Process.mnu_loadout.mnu_Loadout.yaw = (menu_Process.mnu_loadout.mnu_Loadout.yaw + (control == 0 ? -2 : 2) * kStep) & kTurnBits;
        break;
    case 2:
        // Zoom is ignored until the fly-in has finished.
        if (menu_Process.mnu_loadout.mnu_Loadout.flyIn > 0) return;
        // Below kZoomNear the distance snaps to one step under it instead of moving further in.
        if (menu_Process.mnu_loadout.mnu_Loadout.distance < kZoomNear)
            menu_Process.mnu_loadout.mnu_Loadout.distance = kZoomNearSet;
        else
            menu_Process.mnu_loadout.mnu_Loadout.distance -= kZoomStep;
        break;
    case 3:
        if (menu_Process.mnu_loadout.mnu_Loadout.flyIn > 0) return;
        // After the fly-in the distance is still above kZoomFar, so the first zoom out snaps it to
        // kZoomFar.
        menu_Process.mnu_loadout.mnu_Loadout.distance += kZoomStep;
        if (menu_Process.mnu_loadout.mnu_Loadout.distance > kZoomFar) menu_Process.mnu_loadout.mnu_Loadout.distance = kZoomFar;
        break;
    default: return;
    }
    menu_Process.mnu_loadout.mnu_Loadout.dirty = 1;
}

// A hovered station button shows its marker and weapon texts; hoverDepth is raised here and
// lowered by cbLOOutHover, so the texts stay while any such button is hovered.
void mnu_LoadoutHover(int32_t station) {
    if (station < 0 || station >= MNU_LO_STATIONS) return;
    menu_Process.mnu_loadout.mnu_Loadout.marker = station;
    menu_Process.mnu_loadout.mnu_Loadout.markerBlink = 8;
    Repaint(&kMarkerRect);
    menu_Process.mnu_loadout.mnu_Loadout.hoverDepth++;
    cbInHover(0);
    mnu_LoadoutWeaponTexts(station, menu_Process.mnu_loadout.mnu_LoadoutStations[station].type);
}

void mnu_LoadoutInfo(int32_t station) {
    if (station < 0 || station >= MNU_LO_STATIONS) return;
    mnu_LoadoutWeaponTexts(station, menu_Process.mnu_loadout.mnu_LoadoutStations[station].type);
}

void cbLOHoverX(int32_t) { cbInHover(0); }

void cbLOOutHover(int32_t) {
    cbOutHover(0);
    if (menu_Process.mnu_loadout.mnu_Loadout.hoverDepth > 0) menu_Process.mnu_loadout.mnu_Loadout.hoverDepth--;
    // Clearing with station -1 leaves all six lines empty, with no no-weapons message.
    if (menu_Process.mnu_loadout.mnu_Loadout.areaHovers == 0 && menu_Process.mnu_loadout.mnu_Loadout.hoverDepth == 0) mnu_LoadoutWeaponTexts(-1, -1);
}

void cbLOSimTog(int32_t) {
    // Any nonzero setting turns to 0, and 0 turns to 1.
    settings_Process.app_Settings.LOADOUT_TYPE = settings_Process.app_Settings.LOADOUT_TYPE ? 0 : 1;
    SimModeShow();
    mnu_LoadoutWeights();
    Repaint(nullptr);
    menu_Process.mnu_loadout.mnu_Loadout.dirty = 1;
}

void cbLODef(int32_t) {
    // A mission that fails to load leaves the stores as they are, though the screen is still
    // refreshed.
    _ORF* m = orf_Load(world_Process.level.level_MissionNames.mission, 0);
    if (m) {
        // Each listed station and its partner are emptied before the mission's own stores are
        // added back.
        for (const MnuLoadoutStation& s : menu_Process.mnu_loadout.mnu_LoadoutStations) {
            if (!s.hardpoint[0]) break;
            ord_HardpointClear(s.hardpoint);
            ord_PartnerHardpointClear(s.hardpoint);
        }
        mnu_MissionStoresAdd(m);
        orf_Free(m);
    }
    Repaint(nullptr);
    menu_Process.mnu_loadout.mnu_Loadout.dirty = 1;
    mnu_LoadoutStationTexts();
    mnu_LoadoutWeights();
}

void cbLOAccept(int32_t) { End(1); }
void cbLOBack(int32_t) { End(0); }
