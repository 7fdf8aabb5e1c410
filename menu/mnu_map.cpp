// The mission map screen. The view works in picture pixels (one pixel is
// 1 << 22 world units, north up); the screen view is the left 464 x 480 of
// the page. Zoom levels run from -1 (half size) to 4 (16 times).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/filetable.h"
#include "input/input_state.h"
#include "platform/le.h"
#include "base/mem.h"
#include "base/text.h"
#include "cockpit/tacmap.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "menu/brief.h"
#include "menu/map.h"
#include "menu/newcamp.h"
#include "menu/quick.h"
#include "menu/menu_state.h"
#include "platform/simlog.h"
#include "input/keyqueue.h"
#include "input/mouse.h"
#include "base/runner.h"
#include "base/app.h"
#include "sound/music.h"
#include "world/level.h"
#include "world/levelseq.h"
#include "world/orf.h"
#include "world/world_state.h"

namespace {

// The map view is the top-left 464 x 480 of the page. kScreenRow is the frame's row length in
// pixels, and mnu_MapPictureCopy uses it as the row stride when it writes into the surface.
constexpr int32_t kViewWidth = 464, kViewHeight = 480;
constexpr int32_t kScreenRow = 640;
// The dither generator restarts from this state on each picture copy, so the same view and zoom
// always give the same pattern of samples.
constexpr uint32_t kDitherSeed = 305419896u;
// The map's colour slots: threat rings of friends and of hostiles, the route.
constexpr int32_t kSlotRing = 25, kSlotHostileRing = 26, kSlotRoute = 27;
// mnu_MapEnter loads iconSets[i] from the image named kIconNames[i], so the order here must match
// the order of the icon set slots.
const char* const kIconNames[MNU_MAP_ICON_SETS] = {"ImageMapIconsB", "ImageMapIconsBl", "ImageMapIconsR",
                                                   "ImageMapIconsRl"};

// Every routine in this file reads and writes the one shared map state through this reference.
MnuMapState& M(void) { return menu_Process.mnu_map.mnu_Map; }

int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }

// Scales a picture distance to the screen at the current level.
int32_t ToScreen(int32_t d) { return M().level >= 0 ? d * (1 << M().level) : d >> -M().level; }

bool Quick(void) { return menu_Process.mnu_quick.mnu_GameMode == 1; }

// A user mission's header is used only when a user mission name is set and the game is in quick
// mode. Otherwise the current quick mission is used, which may be null; mnu_MapEnter then falls
// back to region 0.
const MnuMissionHeader* Header(void) {
    if (menu_Process.mnu_quick.mnu_UserMissionName[0] && Quick()) return &menu_Process.mnu_quick.mnu_UserMission;
    return mnu_QuickMissionCurrent();
}

// Builds the icon rectangle in picture pixels, centred on the record's point. For example, o.x =
// 100 with an icon 16 wide gives left 92 and right 108.
void IconRect(MnuMapObject* o) {
    o->icon = MnuRect{o->x - M().iconWidth / 2, o->y - M().iconHeight / 2, o->x + M().iconWidth / 2,
                      o->y + M().iconHeight / 2};
}

// Returns null when the screen has no game data table, when the item is negative, or when the
// table has no such entry.
const char* GameText(int32_t item) {
    if (!M().gameData || item < 0) return nullptr;
    FileTableEntry* e = file_TableEntryGet(M().gameData, (uint32_t)item);
    return e ? e->text : nullptr;
}

// Returns null when there is no menu context, when the key is missing, or when the string has no
// text.
const char* MenuText(const char* key) {
    MnuString* s = menu_Process.mnu_tables.mnu_Context ? mnu_StringFind(menu_Process.mnu_tables.mnu_Context, key) : nullptr;
    return s && s->text ? s->text : nullptr;
}

// The origin kept inside the picture; a picture smaller than the view keeps
// the origin at 0.
void ClampOrigin(int32_t bottomMargin) {
    MnuMapState& m = M();
    // Min is applied before Max so that a picture narrower than the view pins the origin at 0. For
    // example, a picture 700 wide with a view 464 wide caps originX at 236; a picture 400 wide
    // gives Max(0, -64), which is 0.
    m.originX = Max(0, Min(m.originX, m.pictureWidth - m.width));
    // The bottom margin narrows the vertical range further. Zoom-out and downward moves pass the
    // current zoom level as this margin.
    m.originY = Max(0, Min(m.originY, m.pictureHeight - m.height - bottomMargin));
}

// Returns the zoom level while zoomed in and 0 otherwise. It is used only as the extra bottom
// margin.
int32_t LevelMargin(void) { return M().level > 0 ? M().level : 0; }

void PopupShow(const char* text) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c || !text) return;
    // mnu_PopupShow sizes the popup from its text. The lines below then move it: the width and
    // height each grow by 16, the popup is centred across the view, and it is raised 24 pixels.
    // For example, a text rectangle 200 wide gives w = 216 and x = (464 - 216) / 2 = 124.
    mnu_PopupShow(c, text, "ARIAL10W", -1, nullptr, 0, nullptr, 0, 32);
    int32_t w = menu_Process.mnu_draw.mnu_Popup.rect.right - menu_Process.mnu_draw.mnu_Popup.rect.left + 16;
    int32_t h = menu_Process.mnu_draw.mnu_Popup.rect.bottom - menu_Process.mnu_draw.mnu_Popup.rect.top + 16;
    mnu_PopupRectSet((kViewWidth - w) / 2, menu_Process.mnu_draw.mnu_Popup.rect.top - 8 - 16, w, h, 512);
    // The popup is drawn over the map: the map comes back under it first.
    M().redraw = 1;
}

// Out-of-range indices are ignored. The name comes from tacmap_ItemNameGetC, applied to a waypoint
// item that carries this index.
void WaypointPopup(int32_t i) {
    MnuMapState& m = M();
    if (i < 0 || i >= m.waypointCount) return;
    LevelMapItem item = {};
    item.kind = (uint8_t)MNU_MAP_WAYPOINT_TYPE;
    item.index = (uint16_t)i;
    PopupShow(tacmap_ItemNameGetC(&item));
}

// Tests the record's picture-pixel point against the picture window the view currently shows, not
// against its screen rectangle.
bool InView(const MnuMapObject& o) {
    const MnuMapState& m = M();
    return o.x >= m.originX && o.x < m.originX + m.width && o.y >= m.originY && o.y < m.originY + m.height;
}

// The test is half-open: a point on the right or bottom edge is outside.
bool Under(const MnuMapObject& o, int32_t x, int32_t y) {
    return x >= o.screen.left && x < o.screen.right && y >= o.screen.top && y < o.screen.bottom;
}

bool InsideView(int32_t x, int32_t y) {
    const MnuRect& v = M().view;
    return x >= v.left && x < v.right && y >= v.top && y < v.bottom;
}

// Stops any pan or drag and clears the selection. The centre goes to the first waypoint; with no
// waypoints it goes to the view's middle, (232, 240).
void StateClear(void) {
    MnuMapState& m = M();
    m.panning = 0;
    m.panSteps = 0;
    m.dragging = 0;
    m.dragged = nullptr;
    m.selectedObject = -1;
    m.selectedWaypoint = -1;
    m.currentWaypoint = 0;
    m.centreX = m.waypointCount > 0 ? m.waypoints[0].x : kViewWidth / 2;
    m.centreY = m.waypointCount > 0 ? m.waypoints[0].y : kViewHeight / 2;
}

// Objects, waypoints and undo copy from the mission and the briefing's
// point list.
void RecordsBuild(void) {
    // A quick mission clears the mission options. Any other mission takes them from the pilot
    // record. Either way, the options are set before the objects are built from the mission.
    _ORF* mission = orf_Load(world_Process.level.level_MissionNames.mission, 0);
    if (Quick())
        memset(world_Process.level.level_MissionOptions, 0, sizeof world_Process.level.level_MissionOptions);
    else
        memcpy(world_Process.level.level_MissionOptions, menu_Process.mnu_pilot.mnu_Pilot.record + MNU_PILOT_MISSION_STATE, sizeof world_Process.level.level_MissionOptions);
    mnu_MapObjectsBuild(mission);
    // The mission can be freed straight away because each map object copies the fields it needs. A
    // mission that fails to load reaches mnu_MapObjectsBuild as null and yields no objects.
    if (mission) orf_Free(mission);
    // Waypoints and their undo copy come from the briefing's point list, not from the mission
    // file.
    mnu_MapWaypointsBuild(&menu_Process.mnu_brief.mnu_Brief.points[0][0], menu_Process.mnu_brief.mnu_Brief.pointCount);
}

void MapCenter(void) {
    while (M().level > 0) mnu_MapZoomOut();
    while (M().level < 0) mnu_MapZoomIn();
    mnu_MapCentreOn(M().centreX, M().centreY);
}

// Buttons pressed while their keys are down.
void KeyPass(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    // Key codes index the 256-entry down table through the & 0xFF mask. A button that is already
    // pressed is skipped, so a held key presses its button only once until the button's state
    // changes.
    static const struct {
        uint32_t code;
        const char* button;
    } kKeys[] = {{107, "BtnMapZoomIn"}, {109, "BtnMapZoomOut"}, {36, "BtnMapCenter"}, {35, "BtnMapReset"},
                 {33, "BtnMapWPR"},     {34, "BtnMapWPL"},     {166, "BtnMapUp"},    {167, "BtnMapRight"},
                 {168, "BtnMapDown"},   {165, "BtnMapLeft"}};
    for (const auto& k : kKeys) {
        if (!input_Process.keyqueue.app_KeyState.downTable[k.code & 0xFF]) continue;
        if (mnu_ButtonGetState(c, k.button) == MNU_STATE_PRESSED) continue;
        mnu_ButtonSetState(c, k.button, MNU_STATE_PRESSED);
        // The centre key also puts the second centre button into hover.
        if (k.code == 36) mnu_ButtonSetState(c, "BtnMapCenter2", MNU_STATE_HOVER);
    }
}

void PointerPass(void) {
    // With no objects and no waypoints, the pan and drag steps are skipped as well. Bit 0 of the
    // button mask is the left button.
    if (M().objectCount + M().waypointCount <= 0) return;
    mnu_MapPointer(input_Process.mouse.app_MouseState.x, input_Process.mouse.app_MouseState.y, input_Process.mouse.app_MouseState.buttons & 1);
}

// Blits one frame of an icon strip at the record's screen rectangle.
void IconDraw(MnuImage* strip, const MnuMapObject& o) {
    // The strip stacks frames vertically, each iconHeight rows tall. A strip with no frames, or a
    // frame index outside the strip, draws nothing.
    if (!strip || strip->frameCount <= 0) return;
    if (o.iconFrame < 0 || o.iconFrame >= strip->frameCount) return;
    // For example, frame 3 with icons 16 high takes source rows 48 to 64.
    MnuRect r = {0, o.iconFrame * M().iconHeight, M().iconWidth, (o.iconFrame + 1) * M().iconHeight};
    // The destination is shifted up by r.top so that the chosen frame's top lands on screen.top.
    mnu_ImageBlitRect(strip, &r, o.screen.left - strip->offsetX, o.screen.top - strip->offsetY - r.top);
}

int32_t CentreX(const MnuMapObject& o) { return (o.screen.left + o.screen.right) / 2; }
int32_t CentreY(const MnuMapObject& o) { return (o.screen.top + o.screen.bottom) / 2; }

void ThreatRings(void) {
    MnuMapState& m = M();
    // The radius is 10 * (pictureWidth / 175) at level 0. It doubles for each zoom-in level and
    // halves at level -1. For example, a picture 700 wide gives 40, then 160 at level 2 and 20 at
    // level -1.
    int32_t radius = 10 * (m.pictureWidth / 175);
    radius = m.level > 0 ? radius << m.level : m.level < 0 ? radius >> -m.level : radius;
    for (int32_t i = 0; i < m.objectCount; i++) {
        const MnuMapObject& o = m.objects[i];
        // A ring is drawn only when the object is both shown and marked as a threat.
        if ((o.flags & (MNU_MAP_SHOWN | MNU_MAP_THREAT)) != (MNU_MAP_SHOWN | MNU_MAP_THREAT)) continue;
        draw_CircleMidpoint(CentreX(o), CentreY(o), radius, o.type == 4 ? kSlotHostileRing : kSlotRing);
    }
}

void IconsAndRoute(void) {
    MnuMapState& m = M();
    for (MnuImage* im : m.iconSets)
        if (!im || !im->pixels) return;
    // The route lines are drawn first so that the icons cover their ends. The selected record is
    // drawn last, from a highlight set, so it sits on top. A selected object takes precedence over
    // a selected waypoint.
    for (int32_t i = 0; i + 1 < m.waypointCount; i++)
        draw_ClipLineC(CentreX(m.waypoints[i]), CentreY(m.waypoints[i]), CentreX(m.waypoints[i + 1]),
                       CentreY(m.waypoints[i + 1]), kSlotRoute);
    for (int32_t i = 0; i < m.objectCount; i++) {
        const MnuMapObject& o = m.objects[i];
        if (o.flags & MNU_MAP_SHOWN)
            IconDraw(m.iconSets[o.type == 4 ? MNU_MAP_ICONS_R : MNU_MAP_ICONS_B], o);
    }
    for (int32_t i = 0; i < m.waypointCount; i++) IconDraw(m.iconSets[MNU_MAP_ICONS_B], m.waypoints[i]);
    const MnuMapObject* sel = nullptr;
    if (m.selectedObject >= 0 && m.selectedObject < m.objectCount) sel = &m.objects[m.selectedObject];
    else if (m.selectedWaypoint >= 0 && m.selectedWaypoint < m.waypointCount) sel = &m.waypoints[m.selectedWaypoint];
    if (sel) IconDraw(m.iconSets[sel->type == 4 ? MNU_MAP_ICONS_RL : MNU_MAP_ICONS_BL], *sel);
}

void MapPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c) return;
    MnuMapState& m = M();
    mnu_Draw(c);
    mnu_WindowTextDraw(c, "WndMap");
    mnu_ImageAreasDraw(c);
    _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    // The picture is copied only for 2- or 4-byte surfaces, and only when redraw is set.
    if (m.redraw && s.base && m.picture && (s.bytesPerPixel == 2 || s.bytesPerPixel == 4)) {
        const uint8_t* px = mnu_ImagePicture(m.picture);
        if (px && m.picture->displayCopy) {
            mnu_MapPictureCopy(reinterpret_cast<const uint16_t*>(px), m.picture->width, m.picture->height, s.base,
                               s.bytesPerPixel, kScreenRow);
        }
        m.redraw = 0;
        // The fresh picture has covered the icons, so they are queued to be drawn again.
        m.icons = 1;
    }
    if (m.icons && s.base) {
        // The clip is narrowed to the view so that rings, lines and icons cannot spill onto the
        // panel. It is restored afterwards for the widgets.
        int32_t x1 = s.clipX1, y1 = s.clipY1, x2 = s.clipX2, y2 = s.clipY2;
        draw_SetClipRect(m.view.left, m.view.top, m.view.right, m.view.bottom);
        // A zoom since the last pointer pass moved every icon.
        mnu_MapScreenRects();
        ThreatRings();
        IconsAndRoute();
        draw_SetClipRect(x1, y1, x2, y2);
        m.icons = 0;
    }
    // The popup is drawn last so it sits over the map.
    mnu_PopupDraw(c);
}

}  // namespace

void mnu_MapEnter(void) {
    MnuMapState& m = M();
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    menu_Process.mnu_main.mnu_HoverCount = 0;
    // The music variable set here is put back to 0 in mnu_MapLeave.
    music_SetVariable(0, 3);
    if (c) {
        mnu_WindowsCloseAll(c);
        mnu_WindowOpen(c, "WndMap");
        mnu_WindowShow(c, "WndMap");
        mnu_CursorSet(c, "Cursor1");
    }
    mnu_AcceptKeyCallbackSet(cbMapAccept);
    mnu_CancelKeyCallbackSet(cbStatsBack);

    const MnuMissionHeader* h = Header();
    char name[32];
    // The picture name comes from the mission's region plus one, so region 0 gives "ImageMap1".
    snprintf(name, sizeof name, "ImageMap%d", (h ? (int)h->header[ORF_REGION] : 0) + 1);
    m.picture = c ? mnu_ImageFind(c, name) : nullptr;
    // A picture that fails to load or convert (a non-zero result) is dropped. The view then resets
    // to a picture of size 0.
    if (m.picture && (mnu_ImageLoad(m.picture) != 0 || mnu_ImageConvert(m.picture) != 0)) m.picture = nullptr;
    for (int32_t i = 0; i < MNU_MAP_ICON_SETS; i++) {
        MnuImage* im = c ? mnu_ImageFind(c, kIconNames[i]) : nullptr;
        if (im && (mnu_ImageLoad(im) != 0 || mnu_ImageConvert(im) != 0)) im = nullptr;
        m.iconSets[i] = im;
    }
    MnuImage* icons = m.iconSets[MNU_MAP_ICONS_B];
    int32_t iw = icons ? icons->width : 0;
    // The frame height is the strip height divided by its frame count. A strip with no frames is
    // treated as having one frame.
    int32_t ih = icons ? icons->height / (icons->frameCount > 0 ? icons->frameCount : 1) : 0;
    mnu_MapViewReset(m.picture ? m.picture->width : 0, m.picture ? m.picture->height : 0, iw, ih);
    draw_SetColourSlot(kSlotRing, 240, 220, 40);
    draw_SetColourSlot(kSlotHostileRing, 230, 40, 30);
    draw_SetColourSlot(kSlotRoute, 250, 250, 250);

    if (c) {
        for (const char* b : {"BtnMapLeft", "BtnMapDown", "BtnMapRight", "BtnMapUp"}) mnu_ButtonSetPressTimes(c, b, 8, 0);
        for (const char* b : {"BtnMapZoomIn", "BtnMapZoomOut", "BtnMapWPR", "BtnMapWPL"})
            mnu_ButtonSetPressTimes(c, b, 8, 8);
    }
    // mnu_MapLeave frees everything allocated after this anchor: the game data table, the records
    // and the transition pages. It must therefore be allocated before all of them.
    m.anchor = mem_AllocEx(4, 4, "mnu Map Anchor");
    m.gameData = file_TableLoad(app_Process.app_Record.gameDataName);
    // The waypoints' popups are named from the game data texts, which the
    // naming reads from the level's table: the front end has no level, so
    // the screen's own table stands in while it is up.
    m.gameDataLent = !world_Flight.level.level_GameData && m.gameData;
    if (m.gameDataLent) world_Flight.level.level_GameData = m.gameData;
    // Records are built first because StateClear centres on waypoint 0, and MapCenter then uses
    // that centre.
    RecordsBuild();
    StateClear();
    MapCenter();
    plat_SimLog("map", "enter objects %d waypoints %d", (int)m.objectCount, (int)m.waypointCount);
    // Without a menu context there is no update, no transition and no popup.
    if (!c) return;
    mnu_Update(c);
    // One key pass and one pointer pass run before the first frame, which also places the icons'
    // screen rectangles.
    KeyPass();
    PointerPass();
    mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransForward, "WndMap", MapPage, "TRANSITION_IN", nullptr);
    // WaypointPopup does nothing when the mission has no waypoints.
    WaypointPopup(0);
}

int32_t mnu_MapFrame(void) {
    app_PumpMessagesEx();
    // A return of 1 tells the caller to leave the screen. No update or input pass runs on that
    // frame.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return 1;
    if (menu_Process.mnu_tables.mnu_Context) mnu_Update(menu_Process.mnu_tables.mnu_Context);
    KeyPass();
    PointerPass();
    return 0;
}

void mnu_MapDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context) return;
    // Redraw is held set while the transition runs, so whenever MapPage draws, it copies the
    // picture again.
    if (menu_Process.mnu_trans.mnu_Transition.running) M().redraw = 1;
    mnu_ScreenDraw(MapPage);
}

void mnu_MapLeave(void) {
    MnuMapState& m = M();
    // The route as the flight will take it.
    char line[512];
    size_t at = (size_t)snprintf(line, sizeof line, "waypoints %d", (int)world_Process.level.level_WaypointList.count);
    // At most 32 points are logged. Since snprintf returns the untruncated length, at < sizeof
    // line stops the loop once the line is full.
    for (int32_t i = 0; i < world_Process.level.level_WaypointList.count && i < 32 && at < sizeof line; i++)
        at += (size_t)snprintf(line + at, sizeof line - at, " %d,%d", (int)world_Process.level.level_WaypointList.entries[i].x,
                               (int)world_Process.level.level_WaypointList.entries[i].z);
    plat_SimLog("map", "%s", line);
    if (m.picture) mnu_ImageUnload(m.picture);
    for (MnuImage* im : m.iconSets)
        if (im) mnu_ImageUnload(im);
    m.picture = nullptr;
    for (MnuImage*& im : m.iconSets) im = nullptr;
    mnu_PopupClear();
    // The transition's pages lie above the anchor too.
    mnu_TransitionFree();
    if (m.gameDataLent && world_Flight.level.level_GameData == m.gameData) world_Flight.level.level_GameData = nullptr;
    m.gameDataLent = false;
    // The records and the game data table were placed after the anchor.
    if (m.anchor) mem_FreeFrom(m.anchor);
    m.anchor = nullptr;
    m.objects = m.waypoints = m.undo = nullptr;
    m.objectCount = m.waypointCount = 0;
    m.gameData = nullptr;
    m.dragged = nullptr;
    music_SetVariable(0, 0);
}

void mnu_MapPixelFromWorld(uint32_t x, uint32_t z, int32_t* px, int32_t* py) {
    *px = (int32_t)(x >> 22);
    *py = (int32_t)(~z >> 22);
}

// Shifts each pixel value back up by 22. z is taken from pictureHeight - py, so the row count of
// the loaded picture matters.
void mnu_MapWorldFromPixel(int32_t px, int32_t py, int32_t pictureHeight, int32_t* x, int32_t* z) {
    *x = (int32_t)((uint32_t)px << 22);
    *z = (int32_t)((uint32_t)(pictureHeight - py) << 22);
}

void mnu_MapViewReset(int32_t pictureWidth, int32_t pictureHeight, int32_t iconWidth, int32_t iconHeight) {
    MnuMapState& m = M();
    m.view = MnuRect{0, 0, kViewWidth, kViewHeight};
    m.pictureWidth = pictureWidth;
    m.pictureHeight = pictureHeight;
    m.level = 0;
    m.originX = m.originY = 0;
    // Level 0 pans 8 picture pixels per move. Each zoom-in halves this step (to no less than 1),
    // and each zoom-out doubles it.
    m.step = 8;
    m.width = kViewWidth;
    m.height = kViewHeight;
    m.iconWidth = iconWidth;
    m.iconHeight = iconHeight;
    m.redraw = 1;
}

void mnu_MapZoomIn(void) {
    MnuMapState& m = M();
    // Level 4 is the closest zoom.
    if (m.level >= 4) return;
    m.level++;
    // Moving the origin a quarter of the old width keeps the view centre fixed. For example, with
    // width 464 the origin moves 116 and the width becomes 232, so the centre stays at originX +
    // 232.
    m.originX += m.width / 4;
    m.originY += m.height / 4;
    m.width /= 2;
    m.height /= 2;
    m.step = Max(1, m.step / 2);
    ClampOrigin(0);
    m.redraw = 1;
}

void mnu_MapZoomOut(void) {
    MnuMapState& m = M();
    // Only level 0 and above may zoom out, so -1 is the farthest level.
    if (m.level < 0) return;
    m.level--;
    // This undoes the zoom-in shift: half of the current width (232 / 2 = 116) is taken off before
    // the width doubles.
    m.originX -= m.width / 2;
    m.originY -= m.height / 2;
    m.width *= 2;
    m.height *= 2;
    m.step *= 2;
    ClampOrigin(LevelMargin());
    m.redraw = 1;
}

void mnu_MapMove(int32_t direction) {
    MnuMapState& m = M();
    // Direction 1 moves the view up, 2 right, 3 down and 4 left. Any other value changes nothing
    // and sets no redraw.
    switch (direction) {
        case 1: m.originY = Max(0, m.originY - m.step); break;
        case 2: m.originX = Max(0, Min(m.originX + m.step, m.pictureWidth - m.width)); break;
        case 3: m.originY = Max(0, Min(m.originY + m.step, m.pictureHeight - m.height - LevelMargin())); break;
        case 4: m.originX = Max(0, m.originX - m.step); break;
        default: return;
    }
    m.redraw = 1;
}

void mnu_MapCentreOn(int32_t x, int32_t y) {
    MnuMapState& m = M();
    m.originX = x - m.width / 2;
    m.originY = y - m.height / 2;
    ClampOrigin(0);
    m.redraw = 1;
    // Unlike a zoom or a move, centring also queues the icons, because their screen positions
    // change.
    m.icons = 1;
}

// Unknown types, and unknown subtypes of type 1, fall back to the MM_HDR_1 key.
const char* mnu_MapLabelKey(int32_t type, int32_t subtype) {
    switch (type) {
        case 0: return "MM_HDR_2";
        case 2: return "MM_HDR_3";
        case 3: return "MM_HDR_4";
        case 1:
            switch (subtype) {
                case 0: return "MM_HDR_5";
                case 1: return "MM_HDR_6";
                case 2: return "MM_HDR_7";
                case 3: return "MM_HDR_8";
                case 4: return "MM_HDR_10";
                case 6: return "MM_HDR_9";
                default: return "MM_HDR_1";
            }
        default: return "MM_HDR_1";
    }
}

void mnu_MapLabelFormat(MnuMapObject* o, const char* header, const char* name, const char* bullseye) {
    // Marker 3 labels show only the bullseye text. Any other marker shows the header followed by
    // the name, with "Load Failure" standing in for a missing header. The label is truncated to
    // its buffer.
    if (o->marker == 3) {
        snprintf(o->label, sizeof o->label, "%s", bullseye ? bullseye : "");
        return;
    }
    snprintf(o->label, sizeof o->label, "%s %s", header ? header : "Load Failure", name ? name : "");
}

int32_t mnu_MapObjectsBuild(const _ORF* mission) {
    MnuMapState& m = M();
    m.objects = nullptr;
    m.objectCount = 0;
    // A null mission returns before the level's mission is swapped, so there is nothing to
    // restore.
    if (!mission || !mission->placed.count) return 0;
    // The mark query answers for the level's mission: this one, meanwhile.
    _ORF* saved = world_ServerLevel.level.level_Mission;
    // The swap is undone on every path below, including a failed allocation.
    world_ServerLevel.level.level_Mission = const_cast<_ORF*>(mission);
    int32_t listed = 0;
    // The first pass counts the listed objects, so one allocation of exactly that size holds them
    // all. The second pass fills them and stops at that count.
    for (uint32_t i = 0; i < mission->placed.count; i++)
        if (level_ObjectMarkQuery(mission->placed.records + (size_t)i * ORF_PLACED_SIZE) == 1) listed++;
    if (listed > 0)
        m.objects = static_cast<MnuMapObject*>(
            mem_AllocEx((uint32_t)(listed * (int32_t)sizeof(MnuMapObject)), 4, "mnu MapObjects"));
    if (m.objects) {
        for (uint32_t i = 0; i < mission->placed.count && m.objectCount < listed; i++) {
            const uint8_t* rec = mission->placed.records + (size_t)i * ORF_PLACED_SIZE;
            if (level_ObjectMarkQuery(rec) != 1) continue;
            OrfPlaced p;
            orf_PlacedGet(mission, i, &p);
            MnuMapObject& o = m.objects[m.objectCount++];
            memset(&o, 0, sizeof o);
            mnu_MapPixelFromWorld(p.x, p.z, &o.x, &o.y);
            o.type = p.map.type;
            o.subtype = p.map.subtype;
            o.nameIndex = p.map.nameIndex;
            o.marker = p.map.marker;
            o.iconFrame = p.map.iconFrame;
            o.flags = p.map.flags;
            // Type 1, subtype 2 objects with control 0 get a threat ring.
            if (o.type == 1 && o.subtype == 2 && p.map.control == 0) o.flags |= MNU_MAP_THREAT;
            // Types 1 to 3 take their names from game data item nameIndex + 177, and the rest from
            // nameIndex + 27. For example, type 2 with nameIndex 5 reads item 182.
            int32_t nameItem = o.nameIndex + (o.type >= 1 && o.type <= 3 ? 177 : 27);
            mnu_MapLabelFormat(&o, MenuText(mnu_MapLabelKey(o.type, o.subtype)), GameText(nameItem),
                               MenuText("MM_BULLSEYE"));
            IconRect(&o);
        }
    }
    world_ServerLevel.level.level_Mission = saved;
    return m.objectCount;
}

int32_t mnu_MapWaypointsBuild(const uint8_t* points, int32_t count) {
    MnuMapState& m = M();
    m.waypoints = m.undo = nullptr;
    m.waypointCount = 0;
    if (!points || count <= 0) return 0;
    // Points past the waypoint limit are dropped.
    if (count > MNU_MAP_WAYPOINTS) count = MNU_MAP_WAYPOINTS;
    uint32_t size = (uint32_t)(count * (int32_t)sizeof(MnuMapObject));
    m.waypoints = static_cast<MnuMapObject*>(mem_AllocEx(size, 4, "mnu WaypointList"));
    if (!m.waypoints) return 0;
    for (int32_t i = 0; i < count; i++) {
        // Each point record holds little-endian x, then a word skipped here, then z.
        // mnu_MapWaypointsWrite reads that skipped word, at offset 4, back as the height.
        LeReader r(points + (size_t)i * MNU_BRIEF_POINT_SIZE, MNU_BRIEF_POINT_SIZE);
        uint32_t x = r.u32();
        r.u32();
        uint32_t z = r.u32();
        MnuMapObject& o = m.waypoints[i];
        memset(&o, 0, sizeof o);
        mnu_MapPixelFromWorld(x, z, &o.x, &o.y);
        o.type = MNU_MAP_WAYPOINT_TYPE;
        // The last two waypoints cannot be dragged. For example, a count of 6 makes waypoints 0 to
        // 3 movable.
        o.flags = i < count - 2 ? MNU_MAP_MOVABLE : 0;
        IconRect(&o);
    }
    m.waypointCount = count;
    m.undo = static_cast<MnuMapObject*>(mem_AllocEx(size, 4, "mnu WaypointListUndo"));
    // The undo copy is taken after every waypoint is filled. If its allocation fails, undo stays
    // null.
    if (m.undo) memcpy(m.undo, m.waypoints, size);
    return count;
}

void mnu_MapRecordsFree(void) {
    MnuMapState& m = M();
    // Each record block is released and its pointer nulled. Counts and the drag target are cleared
    // too, so no later pass touches the freed memory.
    for (MnuMapObject** p : {&m.waypoints, &m.undo, &m.objects}) {
        if (*p) mem_Free(*p);
        *p = nullptr;
    }
    m.waypointCount = m.objectCount = 0;
    m.dragged = nullptr;
}

void mnu_MapPanTo(int32_t i) {
    MnuMapState& m = M();
    if (i < 0 || i >= m.waypointCount) return;
    m.selectedWaypoint = m.currentWaypoint = i;
    m.selectedObject = -1;
    // The pan starts from the current view centre.
    m.panX = m.originX + m.width / 2;
    m.panY = m.originY + m.height / 2;
    m.panTargetX = m.waypoints[i].x;
    m.panTargetY = m.waypoints[i].y;
    int32_t dx = m.panTargetX - m.panX, dy = m.panTargetY - m.panY;
    // The step delta truncates toward zero. The leftover pixels, abs(dx) % MNU_MAP_PAN_STEPS, are
    // handed out one per step toward the target. For example, with 8 steps and dx = -21, the delta
    // is -2 and the remainder is 5: 8 * -2 - 5 = -21.
    m.panDeltaX = dx / MNU_MAP_PAN_STEPS;
    m.panDeltaY = dy / MNU_MAP_PAN_STEPS;
    m.panRemainderX = std::abs(dx) % MNU_MAP_PAN_STEPS;
    m.panRemainderY = std::abs(dy) % MNU_MAP_PAN_STEPS;
    m.panSteps = MNU_MAP_PAN_STEPS;
    m.panning = 1;
}

void mnu_MapPanStep(void) {
    MnuMapState& m = M();
    if (!m.panning) return;
    m.panX += m.panDeltaX;
    m.panY += m.panDeltaY;
    if (m.panRemainderX > 0) {
        m.panX += m.panTargetX > m.panX ? 1 : -1;
        m.panRemainderX--;
    }
    if (m.panRemainderY > 0) {
        m.panY += m.panTargetY > m.panY ? 1 : -1;
        m.panRemainderY--;
    }
    // panX and panY keep their own unclamped path, while centring clamps only the origin.
    mnu_MapCentreOn(m.panX, m.panY);
    if (--m.panSteps <= 0) {
        m.panning = 0;
        // The popup appears only once the last step has been taken.
        WaypointPopup(m.currentWaypoint);
    }
}

void mnu_MapScreenRects(void) {
    MnuMapState& m = M();
    // With these additions, the icon's screen corner at levels 0 and above lands on the record's
    // scaled point. For example, at level 0 with icons 16 wide, (o.x - 8 - originX) + 8 = o.x -
    // originX; at level 1, 2 * (o.x - 8 - originX) + 16 = 2 * (o.x - originX).
    int32_t addX = m.level > 0 ? m.iconWidth << (m.level - 1) : m.level == 0 ? m.iconWidth / 2 : 0;
    int32_t addY = m.level > 0 ? m.iconHeight << (m.level - 1) : m.level == 0 ? m.iconHeight / 2 : 0;
    auto place = [&](MnuMapObject& o) {
        o.screen.left = ToScreen(o.icon.left - m.originX) + addX + m.view.left;
        o.screen.top = ToScreen(o.icon.top - m.originY) + addY + m.view.top;
        // The screen rectangle keeps the icon's unscaled size at every zoom.
        o.screen.right = o.screen.left + m.iconWidth;
        o.screen.bottom = o.screen.top + m.iconHeight;
    };
    for (int32_t i = 0; i < m.objectCount; i++) place(m.objects[i]);
    for (int32_t i = 0; i < m.waypointCount; i++) place(m.waypoints[i]);
}

void mnu_MapDragStep(int32_t x, int32_t y, int32_t leftHeld) {
    MnuMapState& m = M();
    if (!m.dragging || !m.dragged) return;
    MnuMapObject& o = *m.dragged;
    // If the pointer leaves the view, the point goes back to where the drag started and the drag
    // ends.
    if (!InsideView(x, y)) {
        o.x = m.dragFromX;
        o.y = m.dragFromY;
        IconRect(&o);
        m.dragging = 0;
        m.icons = 1;
        m.redraw = 1;
        return;
    }
    // Releasing the button ends the drag and keeps the point where it is.
    if (!leftHeld) {
        m.dragging = 0;
        plat_SimLog("map", "dropped %d at %d %d", (int)(&o - m.waypoints), (int)o.x, (int)o.y);
        return;
    }
    auto scale = [&](int32_t d) { return m.level < 0 ? d * (1 << -m.level) : d >> m.level; };
    // The pointer is converted back to picture pixels at the current zoom, less a scaled part of
    // the icon size. For example, at level 0, with view.left 0, x = 200, originX = 100 and icons
    // 16 wide: nx = 100 + 200 - 8 = 292.
    int32_t nx = m.originX + scale(x - m.view.left) - (m.iconWidth >> (m.level + 1 > 0 ? m.level + 1 : 0));
    int32_t ny = m.originY + scale(y - m.view.top) - (m.iconHeight >> (m.level + 1 > 0 ? m.level + 1 : 0));
    nx = Max(0, Min(nx, m.pictureWidth - m.iconWidth / 2));
    ny = Max(0, Min(ny, m.pictureHeight - m.iconHeight / 2));
    // Only waypoints are ever dragged, so the pointer difference gives the index. A move that
    // would bring the point within the snap distance of either route neighbour is refused. For
    // example, a picture 700 wide gives a snap of 16 pixels.
    int32_t snap = 4 * (m.pictureWidth / 175);
    int32_t i = (int32_t)(&o - m.waypoints);
    auto near = [&](int32_t j) {
        if (j < 0 || j >= m.waypointCount) return false;
        double dx = nx - m.waypoints[j].x, dy = ny - m.waypoints[j].y;
        return (int32_t)std::sqrt(dx * dx + dy * dy) < snap;
    };
    if (!near(i - 1) && !near(i + 1)) {
        o.x = nx;
        o.y = ny;
        IconRect(&o);
    }
    m.icons = 1;
    m.redraw = 1;
}

void mnu_MapPointer(int32_t x, int32_t y, int32_t leftHeld) {
    MnuMapState& m = M();
    // Pan and drag steps run before the hit tests, and the screen rectangles are rebuilt after
    // them. While either is active, hovering changes nothing.
    mnu_MapPanStep();
    mnu_MapDragStep(x, y, leftHeld);
    mnu_MapScreenRects();
    if (m.panning || m.dragging) return;
    // Objects are tested before waypoints, so an object lying over a waypoint wins the hover.
    for (int32_t i = 0; i < m.objectCount; i++) {
        const MnuMapObject& o = m.objects[i];
        if (!(o.flags & MNU_MAP_SHOWN) || !InView(o) || !Under(o, x, y)) continue;
        if (m.selectedObject != i) {
            m.selectedObject = i;
            m.selectedWaypoint = -1;
            m.icons = 1;
            PopupShow(o.label);
        }
        return;
    }
    for (int32_t i = 0; i < m.waypointCount; i++) {
        MnuMapObject& o = m.waypoints[i];
        if (!InView(o) || !Under(o, x, y)) continue;
        if (m.selectedWaypoint != i) {
            m.selectedWaypoint = m.currentWaypoint = i;
            m.selectedObject = -1;
            m.icons = 1;
            WaypointPopup(i);
        }
        // A drag starts whenever the left button is held over a movable waypoint, including a
        // press begun elsewhere.
        if ((o.flags & MNU_MAP_MOVABLE) && leftHeld) {
            m.dragging = 1;
            m.dragged = &o;
            m.dragFromX = o.x;
            m.dragFromY = o.y;
            plat_SimLog("map", "drag %d from %d %d", (int)i, (int)o.x, (int)o.y);
        }
        return;
    }
}

void mnu_MapWaypointsWrite(void) {
    MnuMapState& m = M();
    int32_t n = Min(m.waypointCount, MNU_MAP_WAYPOINTS);
    for (int32_t i = 0; i < n; i++) {
        LevelWaypoint& w = world_Process.level.level_WaypointList.entries[i];
        mnu_MapWorldFromPixel(m.waypoints[i].x, m.waypoints[i].y, m.pictureHeight, &w.x, &w.z);
        // The map moves a point over the ground; its height stays the mission's.
        uint32_t height = 0;
        if (i < menu_Process.mnu_brief.mnu_Brief.pointCount) le_Read32At(menu_Process.mnu_brief.mnu_Brief.points[i], MNU_BRIEF_POINT_SIZE, 4, &height);
        w.y = (int32_t)height;
    }
    world_Process.level.level_WaypointList.count = n;
    // The briefing's accept keeps this route for the mission's flights.
    text_CopyZ(menu_Process.mnu_brief.mnu_Brief.routeMission, world_Process.level.level_MissionNames.mission, sizeof menu_Process.mnu_brief.mnu_Brief.routeMission);
}

void mnu_MapPictureCopy(const uint16_t* picture, int32_t pw, int32_t ph, uint8_t* frame, int32_t bpp,
                        int32_t rowPixels) {
    const MnuMapState& m = M();
    if (!picture || !frame || pw <= 0 || ph <= 0) return;
    const uint8_t* src = reinterpret_cast<const uint8_t*>(picture);
    // 16.16 source step per screen pixel.
    int32_t step = m.level >= 0 ? 65536 >> m.level : 65536 << -m.level;
    uint32_t state = kDitherSeed;
    int32_t rows = m.view.bottom - m.view.top, cols = m.view.right - m.view.left;
    for (int32_t r = 0; r < rows; r++) {
        int64_t sy = (int64_t)m.originY * 65536 + (int64_t)r * step;
        // Four source rows a quarter step apart.
        const uint8_t* rowPtr[4];
        bool any = false;
        for (int32_t k = 0; k < 4; k++) {
            int64_t yy = (sy + (int64_t)k * step / 4) >> 16;
            // Rows outside the picture are left null. A screen row whose four samples all fall
            // outside is skipped, and the frame keeps what it had there.
            rowPtr[k] = yy >= 0 && yy < ph ? src + (size_t)yy * pw * bpp : nullptr;
            any = any || rowPtr[k];
        }
        if (!any) continue;
        // The source rows are pw * bpp bytes long, so the picture must already be in the frame's
        // pixel format.
        uint8_t* out = frame + ((size_t)(m.view.top + r) * rowPixels + m.view.left) * bpp;
        for (int32_t c = 0; c < cols; c++, out += bpp) {
            uint32_t t = (state >> 21) + state * 2049u;
            state += t + 1;
            // The top two bits of the state choose one of the four rows. A missing row falls back
            // to row 0, or failing that to row 3.
            const uint8_t* row = rowPtr[state >> 30];
            if (!row) row = rowPtr[0] ? rowPtr[0] : rowPtr[3];
            int64_t sx = (int64_t)m.originX * 65536 + (int64_t)c * step + (int64_t)((state >> 16) & 3) * step / 4;
            int64_t xx = sx >> 16;
            if (!row || xx < 0 || xx >= pw) continue;
            memcpy(out, row + (size_t)xx * bpp, (size_t)bpp);
        }
    }
}

void cbMapAccept(int32_t) {
    // Once a leave is pending, a second accept does nothing.
    if (menu_Process.mnu_main.mnu_LeaveFlag) return;
    mnu_MapWaypointsWrite();
    runner_Process.app_Runner.nextState = &WndMisBrief;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbMapReset(int32_t) {
    MnuMapState& m = M();
    mnu_MapRecordsFree();
    // The briefing's point count is cleared before mnu_BriefPointsLoad runs, and the records are
    // then rebuilt from the points it loads.
    menu_Process.mnu_brief.mnu_Brief.pointCount = 0;
    mnu_BriefPointsLoad();
    RecordsBuild();
    StateClear();
    MapCenter();
    m.redraw = 1;
    WaypointPopup(0);
}

void cbMapCenter(int32_t) { MapCenter(); }
void cbMapZoomIn(int32_t) { mnu_MapZoomIn(); }
void cbMapZoomOut(int32_t) { mnu_MapZoomOut(); }

void cbMapWPR(int32_t) {
    int32_t n = M().waypointCount;
    if (n <= 0) return;
    int32_t i = M().currentWaypoint + 1;
    // Stepping past the last waypoint wraps round to the first.
    mnu_MapPanTo(i >= n ? 0 : i);
}

void cbMapWPL(int32_t) {
    int32_t n = M().waypointCount;
    if (n <= 0) return;
    int32_t i = M().currentWaypoint - 1;
    // Stepping back past the first waypoint wraps round to the last.
    mnu_MapPanTo(i < 0 ? n - 1 : i);
}

void cbMapMove(int32_t direction) { mnu_MapMove(direction); }
