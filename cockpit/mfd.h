// Multi-function displays.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/fix.h"
#include "cockpit/mfd_threat.h"
#include "display/draw_line.h"
#include "sim/sim_state.h"

struct MfdKey;

// MFD map zoom, 16.16, kept between MFD_ZOOM_MIN and MFD_ZOOM_MAX.
constexpr int32_t MFD_ZOOM_MIN = 81920;
constexpr int32_t MFD_ZOOM_MAX = 6553600;
extern int32_t mfd_MapZoom;

// Changes the MFD map zoom by delta: zoom = clamp(zoom - delta).
void mfd_MapZoomAdjust(int32_t delta);

// Draw the current page of the left (view 3) and right (view 5) MFD.
void mfd_LeftDraw(void);
void mfd_RightDraw(void);
// The plot set-up of an MFD page: S from the viewport's text scale, K, a
// zero-angle rotation block and the player's angles kept for the plots.
void mfd_MapFrameSetup(void);
// The pod video page and the situation page of the current MFD.
void mfd_PodVideoDraw(void);
void mfd_SituationPageDraw(void);

// Advances the radar sweep picture twice per game tick since the last step
// (at most 96 ticks).
void mfd_RadarSweepStep(void);

// ---- The MFD page tree: current pages and their state ----

enum : int32_t {
    MFD_PAGE_TEXT_LIST = 0,
    MFD_PAGE_STATUS = 1,
    MFD_PAGE_SITUATION = 2,
    MFD_PAGE_POD_VIDEO = 3,
};
// The situation page's radar sub-mode.
constexpr int32_t MFD_SUBMODE_RADAR = 4;

// A page button handler: (flags, button code), nonzero when it took the press.
typedef int32_t (*MfdButtonHandler)(int32_t flags, int32_t code);
constexpr int32_t MFD_BUTTONS = 20;
constexpr int32_t MFD_PAGE_RECORDS = 41;
// One page of the static page tree. Buttons and ring neighbours are record
// indices into mfd_PageTable, -1 for none. Button indices: 0..4 the left
// column top to bottom, 5..9 the right column, 10..14 the top row and 15..19
// the bottom row, both from right to left.
struct MfdPageRecord {
    int32_t page;      // page number 0..38
    int32_t titleId;   // string id of the title, -1 none
    int32_t buttons[MFD_BUTTONS];
    int32_t previous;
    int32_t next;
    MfdButtonHandler handler;
    int32_t zero;
};
extern MfdPageRecord mfd_PageTable[MFD_PAGE_RECORDS];
// Records by use: the default pages, the stores page, the situation page and
// its two mode menus, the four store pages.
enum : int32_t {
    MFD_REC_STATUS = 2,
    MFD_REC_STORES = 3,
    MFD_REC_SITUATION = 4,
    MFD_REC_STORES_AIR = 9,
    MFD_REC_STORES_GROUND = 10,
    MFD_REC_STORES_OTHER = 11,
    MFD_REC_STORES_MORE = 12,
    MFD_REC_AIR_MENU = 15,
    MFD_REC_GROUND_MENU = 16,
};
// Record index of a page record of the table, -1 for any other pointer.
int32_t mfd_PageIndex(const MfdPageRecord* page);
// True for the four store pages (records 9 to 12).
bool mfd_IsStorePage(const MfdPageRecord* page);

extern MfdPageRecord* mfd_LeftPage;
extern MfdPageRecord* mfd_RightPage;
// The situation display's sub-mode 0..5: 0 and 1 the air modes, 2, 3 and 5
// the ground modes, 4 the radar sweep picture.
extern int32_t mfd_SubMode;
// Per-MFD declutter flags, toggled by button 15 (B5).
extern int32_t mfd_LeftDeclutter;
extern int32_t mfd_RightDeclutter;
// The pages drawn over their panel without its background: the pod video
// page, and the situation page in its radar sub-mode.
bool mfd_PageKeepsPicture(const MfdPageRecord* page);

// Page pointer operations (op's low byte): 0 the MFD's default page, 1 the
// next page, 2 the previous page, 3 the given record (an index into the
// table, ignored when out of range). Returns the new record (ops 1, 2), the
// argument (op 3) or the op.
int32_t mfd_LeftPageSet(int32_t op, int32_t record);
int32_t mfd_RightPageSet(int32_t op, int32_t record);
// Sub-mode operations: 0 reset, 1 next, 2 previous (both wrap 0..5), 3 set to
// value when it lies in 0..5.
void mfd_SubModeSet(int32_t op, int32_t value);
// Button flags: 1 down, 2 pressed this frame, 4 a third mouse button.
enum : int32_t { MFD_BUTTON_DOWN = 1, MFD_BUTTON_PRESSED = 2, MFD_BUTTON_THIRD = 4 };
// The per-frame button dispatcher; nonzero when a handler or the panel-key
// routine took the press.
int32_t mfd_ButtonPress(int32_t flags, int32_t code);
// The codes that are not page buttons (declutter and the view mode codes).
int32_t mfd_PanelKey(int32_t flags, int32_t code);
// Panel input codes 0..44 to button codes.
constexpr int32_t MFD_PANEL_CODES = 45;
extern const int32_t mfd_PanelButtonCodes[MFD_PANEL_CODES];
// The bezel button index 0..19 of a button code of either MFD, -1 for a code
// that is not an MFD button.
int32_t mfd_ButtonIndex(int32_t code);
// The handlers of the store pages and the two mode menus.
int32_t mfd_WeaponSelectHandler(int32_t flags, int32_t code);
int32_t mfd_AirModeHandler(int32_t flags, int32_t code);
int32_t mfd_GroundModeHandler(int32_t flags, int32_t code);
// One button per weapon on board on the store pages.
void mfd_StorePagesSetup(void);
// The situation display's sub-mode after the current weapon changed.
void mfd_SubModeFollowWeapon(void);
// The three resets of an aircraft (re)start and of the avionics art load
// and release: both page pointers and the sub-mode.
void mfd_PagesReset(void);
// The game keys 57..62 (page rings and sub-mode); nonzero when key is one.
int32_t mfd_GameKey(int32_t key);
// The aircraft's control step: the frame's panel code or cursor press.
void mfd_ControlsStep(int32_t panel, int32_t cursorItem, uint32_t mouseButtons);

// The targeting pod as the pages read it: the aircraft's pod (sim/pod.h).
using MfdPodState = PlanePod;
// The MFD pages' words of the program's run: each is set anew where it is
// next used.
struct MfdProcess {
    int32_t mfd_RadarFailed = 0;
    // Set while an MFD is drawn enlarged or over the frame.
    uint8_t mfd_EnlargedFlag = 0;
    // Set while a store page's frame is drawn.
    uint8_t mfd_StoresFrameFlag = 0;
    // The radar picture word, cleared by the radar title draw.
    int32_t mfd_RadarPictureWord = 0;
    // The colour slot of the pod video cross-hair.
    uint8_t mfd_PodColour = 15;
    // The threat instrument's 128 x 128 8-bit image.
    uint8_t mfd_ThreatBuffer[16384]{};
    // The MFD (0 left, 1 right) whose page is being drawn over the frame,
    // -1 none; the part whose lines are being recorded, -1 none.
    int32_t mfd_KeptSide = -1;
    int32_t mfd_RecordedPart = -1;
};
extern MfdProcess mfd_Process;

// ---- Page bodies and page parts ----

// The stroke-font size of MFD text `units` tall at the 16.16 scale: that
// many pixels in 1/256 pixel on a panel, as the HUD gives its own, and
// twice that in the enlarged view's frame (whose positions carry 8
// fractional bits). A size of n draws capitals 1.5 n tall and n wide with
// their spacing; at half that the page texts came out as blots of three or
// four pixels.
int32_t mfd_TextSize(int32_t units, int32_t scale);
// How far the situation page's furniture along the bottom (the range ladder,
// the bearing scale, the height and heading footer and the target readout)
// stands above the frame's bottom edge, in display pixels: in the enlarged
// view the bottom strip holds the bezel's bottom row of button labels
// (centred 8 units up, 7.5 tall), which would otherwise be written across
// the ladder's ticks and numbers; 0 on the cockpit panel, which has no
// button labels.
int32_t mfd_BottomLabelRow(void);
// The window the MFD's texts and marks are placed in: the enlarged view's
// 256-unit frame, else the MFD's clip rectangle (right and bottom inclusive).
struct MfdWindow {
    int32_t left, top, right, bottom;
};
MfdWindow mfd_DisplayWindow(void);
// The title line from a string-table text (nothing when the text is missing).
void mfd_TitleDraw(int32_t stringId);

// ---- Situation display geometry ----
// The colour slot the cockpit colour table entry (a palette index) is drawn
// with: MFD_COLOUR_SLOT, set to that palette colour.
constexpr int32_t MFD_COLOUR_SLOT = 24;
uint8_t mfd_CockpitColourSlot(int32_t entry);
// The geometry's words of the program's run, set anew by each page's draw.
struct MfdGeomProcess {
    // The current point (display pixels) the transform sets and the circle
    // and mark routines draw around; the label point for the next label; the
    // text position (1/128 pixel on the cockpit MFD, 1/256 enlarged).
    int32_t mfd_PointX = 0, mfd_PointY = 0;
    int32_t mfd_LabelX = 0, mfd_LabelY = 0;
    int32_t mfd_TextX = 0, mfd_TextY = 0;
    // Current colour slot of the circle and shape routines; the mark kind
    // kept for the symbol that follows a mark circle.
    uint8_t mfd_Colour = 0;
    uint8_t mfd_MarkKind = 0;
    // Set while the compact situation display (or the tactical map's plot)
    // is drawn: the rings take cockpit colour 0 and marks the small radius.
    int32_t mfd_AltColourFlag = 0;
    int32_t mfd_CompactFlag = 0;
    // The ladders' label text.
    char mfd_LabelText[16]{};
};
extern MfdGeomProcess mfd_geom_Process;

struct FixWorldPos;
struct ObjectRecord;
// The current point from a world position relative to the reference object,
// scaled by K and turned by the rotation block the caller has loaded.
void mfd_WorldToDisplay(const FixWorldPos* point, const ObjectRecord* reference);
void mfd_ObjectToDisplay(const ObjectRecord* object, const ObjectRecord* reference);
// Circles around the current point: radius R x K (a range), R x S (a symbol),
// R x S plus one pixel.
void mfd_CircleWorld(int32_t range);
void mfd_CircleFixed(int32_t radius);
void mfd_CircleFixedWide(int32_t radius);
// Keeps the mark kind, sets the label point and draws the mark circle.
void mfd_MarkCircle(int32_t kind);
void mfd_RangeRingsDraw(void);
void mfd_RangeLadderVertical(void);
void mfd_RangeLadderHorizontal(void);
void mfd_BearingScaleDraw(void);
// The bearing scale caret's offset from the scale's centre (display
// pixels), INT32_MIN when the own aircraft has no target.
int32_t mfd_BearingCaret(void);
struct DrawShapeCommand;

// ---- Situation picture ----
// The picture state beyond the display centre, S and K of the geometry:
// the symbol angle (25-bit) of the next rotated symbol, the style flags and
// the object pass's class and state masks. The MFD page's state is all
// flags clear and both masks 0xFF.
struct MfdPictureProcess {
    int32_t mfd_SymbolAngle = 0;
    uint8_t mfd_ColourPicture = 0;
    uint8_t mfd_TacticalStyle = 0;
    uint8_t mfd_NorthUp = 0;
    uint8_t mfd_ClassMask = 0xFF;
    uint8_t mfd_StateMask = 0xFF;
    // The two 256-byte line buffers of the MFD pages.
    char mfd_LineBuffer[2][256]{};
};
extern MfdPictureProcess mfd_picture_Process;
// The picture state the MFD page expects (flags clear, masks 0xFF).
void mfd_PictureReset(void);
// Picture class bits of an object and its state bits.
enum : uint8_t { MFD_CLASS_AIRCRAFT = 1, MFD_CLASS_GROUND = 2, MFD_CLASS_SITE = 4, MFD_CLASS_MISSILE = 8 };
enum : uint8_t {
    MFD_STATE_FIXED = 0x01,      // a fixed ground object
    MFD_STATE_RANGED = 0x02,     // detected only within range
    MFD_STATE_HOSTILE = 0x04,
    MFD_STATE_FRIENDLY = 0x08,
    MFD_STATE_PILOT = 0x10,      // flown by a player
    MFD_STATE_WINGMAN = 0x20,
};
uint8_t mfd_ObjectClass(const ObjectRecord* object);
uint8_t mfd_ObjectState(const ObjectRecord* object);
// Named colour slots of the picture (the level's colours, violet the
// picture's own).
enum : uint8_t {
    MFD_BLACK = 1, MFD_WHITE = 2, MFD_RED = 3, MFD_GREEN = 4, MFD_YELLOW = 6, MFD_DARK_GREEN = 8, MFD_CYAN = 9,
    MFD_VIOLET = 25,
};
// The symbols: {op, x, y, 0} records (0 move, 1 line, 2 end) in display units.
extern const DrawShapeCommand mfd_ShapeOwnship[], mfd_ShapeStar[], mfd_ShapeSquare[], mfd_ShapeTriangle[],
    mfd_ShapeCrossedBox[], mfd_ShapeHeadingBar[], mfd_ShapeInactive[], mfd_ShapeFixed[], mfd_ShapeHostile[],
    mfd_ShapeFriendly[], mfd_ShapeTactical[];
// A shape scaled by S at (x, y) in the colour slot, unrotated or turned by
// minus the symbol angle.
void mfd_DrawShape(const DrawShapeCommand* shape, int32_t x, int32_t y, uint8_t colour);
void mfd_DrawShapeRotated(const DrawShapeCommand* shape, int32_t x, int32_t y, uint8_t colour);
// The object pass over the client chain, the target last, then the
// category lists of the sub-mode.
void mfd_PlotObjects(const ObjectRecord* own);
void mfd_DrawRoute(const ObjectRecord* own);
// What the route is drawn from, after mfd_PartKey: the waypoints, the own
// aircraft's place and the display's rotation.
MfdKey mfd_RouteKey(const ObjectRecord* own);
void mfd_DrawOwnship(void);
void mfd_PlotAircraft(const ObjectRecord* object, const ObjectRecord* own);
void mfd_PlotGroundObject(const ObjectRecord* object, const ObjectRecord* own);
void mfd_PlotThreatRing(const ObjectRecord* object, const ObjectRecord* own);
void mfd_PlotMissile(const ObjectRecord* object, const ObjectRecord* own);
void mfd_PlotListMarker(const ObjectRecord* object, const ObjectRecord* own);
void mfd_PlotListHeading(const ObjectRecord* object, const ObjectRecord* own);
void mfd_PlotCategoryLists(const ObjectRecord* own);
// The name in a filled box under the current point.
void mfd_DrawNameTag(const ObjectRecord* object);
// Nonzero when the terrain hides the object from the own aircraft or it lies
// outside the radar's search cone.
int32_t mfd_LineOfSightToObject(const ObjectRecord* object, const ObjectRecord* own);

// ---- Labels, title line and readouts ----
// The 15-character title buffer ('#' until first written).
extern char mfd_TitleBuffer[16];
// The twenty button labels of a page (enlarged view), and the text of one:
// the title of the page the button leads to, null for none.
void mfd_DrawButtonLabels(const MfdPageRecord* page);
const char* mfd_ButtonTitle(const MfdPageRecord* page, int32_t button);
// What the labels are drawn from, after mfd_PartKey.
MfdKey mfd_ButtonLabelsKey(const MfdPageRecord* page);
void mfd_SetTitle(const char* text);
void mfd_DrawTitleLine(void);
void mfd_DrawPage3Labels(void);
// The situation page's height and heading footer; the height (feet) and
// heading (degrees) it shows; those and its texts added to a part's key.
void mfd_DrawHeightHeading(void);
void mfd_HeightHeadingValues(int32_t* feet, int32_t* degrees);
void mfd_HeightHeadingKeyAdd(MfdKey& key);
// The enlarged situation view, its range line and view wedge.
void mfd_DrawEnlargedSituation(void);
void mfd_DrawRangeText(void);
void mfd_DrawViewWedge(void);
// Cockpit hooks 10 and 11: the tactical map's picture at its range and the
// ownship symbol at its point.
void avion_MapPictureHook(int32_t range);
void avion_MapOwnshipHook(int32_t x, int32_t y);

// ---- Panel pictures as last drawn ----
// The threat instrument keeps what its panel picture was last drawn from
// (its markers, the panel image and the light table it was shaded through,
// the marker colour) so that a frame that would draw the same picture
// leaves the panel as it is.
struct MfdThreatDrawn {
    AvionThreatPicture picture{};
    const uint8_t* panel = nullptr;  // null: nothing kept
    const uint8_t* shadeTable = nullptr;
    uint8_t colour = 0;
    bool operator==(const MfdThreatDrawn&) const = default;
};
// An MFD's panel as its repaint last left it: in the cockpit panel a page
// shows a plain screen unless it is the pod video, the radar picture or the
// failure bar of a failed display, so a repaint of a plain page into a
// panel left plain by the last one changes nothing.
struct MfdPanelDrawn {
    const uint8_t* plainPanel = nullptr;  // the panel image left plain; null: none
    bool operator==(const MfdPanelDrawn&) const = default;
};
// The MFD pages drawn over the out-the-window frame: the frame is drawn
// anew each frame, so a page is put onto it every frame, but a part of the
// page whose inputs are those it was last drawn from is played back from
// the lines it drew (display/draw_line.h) instead of being worked out
// again. Each part keeps its key (the bytes of everything it is drawn
// from), its lines and the drawing words it leaves behind, which a part
// played back leaves as drawing it would. The contacts change too often to
// be kept: they are drawn each frame between the kept parts (the route,
// ownship and ladders below them, the readouts, attitude, bearing scale,
// footer and title over them).
enum : int32_t { MFD_PART_ROUTE, MFD_PART_LADDERS, MFD_PART_FOOTER, MFD_PART_BODY, MFD_PART_LABELS, MFD_PARTS };
struct MfdKeptPart {
    std::vector<uint8_t> key;
    DrawLineRecord lines;
    std::vector<uint8_t> after;
    bool operator==(const MfdKeptPart&) const = default;
};
struct MfdKeptPage {
    MfdKeptPart parts[MFD_PARTS]{};
    bool operator==(const MfdKeptPage&) const = default;
};
struct MfdFlight {
    MfdPanelDrawn panelDrawn[2]{};  // left, right
    MfdKeptPage kept[2]{};          // left, right, over the frame
    // Parts of the pages over the frame drawn and played back, counted.
    uint32_t partsDrawn = 0;
    uint32_t partsPlayed = 0;
    MfdThreatDrawn threatDrawn{};
    // The picture the panel's repaint found before it decided to draw.
    AvionThreatPicture threatFound{};
    bool threatFoundValid = false;
    // The threat instrument's pictures drawn into its panel, counted.
    uint32_t threatDraws = 0;
    bool operator==(const MfdFlight&) const = default;
};
extern MfdFlight mfd_Flight;
// True when the threat instrument would draw into the current panel (view
// 20, selected) the picture it already shows: its repaint may then be left
// out. The picture found is kept for the draw that follows otherwise.
bool mfd_ThreatPanelUnchanged(void);
// True when the left (right) MFD's repaint into its selected panel would
// leave it as it is, a plain screen; what the page's draw does beside its
// picture (the situation page's menu link, the panel marked drawn over) is
// done all the same.
bool mfd_LeftPanelUnchanged(void);
bool mfd_RightPanelUnchanged(void);
// Forgets every panel picture kept: the panels' images were made anew or
// restored by someone else.
void mfd_PanelPicturesForget(void);

// ---- Parts of a page over the frame ----
// The bytes a part is drawn from, added field by field (no padding); a key
// that outgrew its bytes matches none.
struct MfdKey {
    static constexpr uint32_t kCapacity = 2048;
    uint8_t bytes[kCapacity];
    uint32_t size = 0;
    bool full = false;
    void Bytes(const void* from, size_t n) {
        if (n > kCapacity - size) {
            full = true;
            return;
        }
        memcpy(bytes + size, from, n);
        size += (uint32_t)n;
    }
    template <typename T>
    MfdKey& Add(const T& value) {
        static_assert(std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T>);
        Bytes(&value, sizeof value);
        return *this;
    }
    // Whether there is a text, and the text with its end.
    MfdKey& Text(const char* text) {
        Add((uint8_t)(text != nullptr));
        if (text) Bytes(text, strlen(text) + 1);
        return *this;
    }
};
// The key every part of the page starts with: the page, the sub-mode, the
// scale, centre and zoom factor, the enlarged flag, the light table, the
// level's colour slots and the cockpit colours as they would be set. The
// surface's shape and the panel's place on it are the line record's own.
MfdKey mfd_PartKey(void);
// The part's lines played back when a page over the frame is being drawn
// and the part's key is the one it was drawn from: true. Otherwise false,
// and what is drawn until mfd_PartDrawn is recorded for the part when a
// page over the frame is being drawn.
bool mfd_PartPlayed(int32_t part, const MfdKey& key);
void mfd_PartDrawn(int32_t part);
// True while a page over the frame is being drawn (its parts are kept).
bool mfd_PartsKept(void);
// Draws a part through its kept record; keyOf() gives its key after
// mfd_PartKey (called only while the parts are kept).
template <typename KeyOf, typename Draw>
void mfd_PartDraw(int32_t part, KeyOf keyOf, Draw draw) {
    if (!mfd_PartsKept()) {
        draw();
        return;
    }
    if (mfd_PartPlayed(part, keyOf())) return;
    draw();
    mfd_PartDrawn(part);
}
// Forgets the kept parts of the left (0) or right (1) page over the frame.
void mfd_PartsForget(int32_t side);
