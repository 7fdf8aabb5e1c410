// MFD texts and the situation picture's other screens: the twenty button
// labels, the title line and its 15-character buffer, the page-3 mode
// labels, the situation page's height and heading footer, the enlarged
// situation view with its range line and view wedge, and the tactical map's
// picture and ownship hooks.
#include <cmath>
#include <cstring>

#include "base/life.h"
#include "base/text.h"
#include "cockpit/mfd.h"
#include "cockpit/vcp.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/stroke.h"
#include "net/client.h"
#include "net/net_state.h"
#include "render/view.h"
#include "sim/flight_jet.h"
#include "sim/obj.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/level.h"
#include "world/world_state.h"

// Holds 15 characters plus the terminator, and is shared: mfd_SetTitle fills it for the title
// line, but each footer Readout also fills it. After mfd_DrawHeightHeading it holds the last
// heading readout until mfd_SetTitle refills it.
char mfd_TitleBuffer[16] = "###############";
LIFE_OBJECT(LIFE_PROCESS, mfd_TitleBuffer)

namespace {

// Cockpit colour entries: the MFD text, the ownship and the heading symbol.
constexpr int32_t kTextColour = 3;
constexpr int32_t kOwnshipColour = 0;
constexpr int32_t kHeadingColour = 0;
// Texts of the game data table.
constexpr uint32_t kTextDeclutter = 842;
constexpr uint32_t kTextHeight = 434;
constexpr uint32_t kTextHeading = 445;
constexpr uint32_t kTextRange = 504;
constexpr uint32_t kTextLaser = 858;
constexpr uint32_t kTextDesignated = 860;
constexpr uint32_t kTextNotDesignated = 861;
// The aircraft record's mode word bits and flag word bit of the page-3 labels.
constexpr uint32_t kModeDesignated = 4;
constexpr uint32_t kModeNotDesignated = 2;
constexpr uint32_t kFlagLaser = 0x100000;

bool Enlarged(void) { return mfd_Process.mfd_EnlargedFlag != 0; }

// A game text; an empty item counts as missing.
const char* GameText(uint32_t item) {
    const char* text = level_GameText(item);
    return text && *text ? text : nullptr;
}

// Into the title buffer, cut to its 15 characters.
void TitleFill(const char* text) {
    // A null text leaves the buffer empty. A 20-character text keeps its first 15 characters, and
    // n = 15 puts the terminator in the last byte.
    size_t n = 0;
    while (text && n < sizeof mfd_TitleBuffer - 1 && text[n]) {
        mfd_TitleBuffer[n] = text[n];
        n++;
    }
    mfd_TitleBuffer[n] = 0;
}
int32_t Sx(void) { return vcp_Process.vcp_DisplayScale[0]; }
int32_t Sy(void) { return vcp_Process.vcp_DisplayScale[1]; }
// The scales are 16.16 fixed point: n = 8 with scale 0x20000 (2.0) gives 16 pixels.
int32_t Times(int32_t n, int32_t scale) { return (int32_t)(((int64_t)n * scale) >> 16); }

MfdWindow View(void) { return mfd_DisplayWindow(); }

// Character size n x sx by n x sy.
void CharSize(int32_t n, int32_t sy) { font_SetStrokeRotation(0, mfd_TextSize(n, Sx()), mfd_TextSize(n, sy), 0); }

// Stroke text at a whole-pixel point: 7 fractional bits on the panel, 8
// through the enlarged view's entry.
void Text(const char* text, int32_t x, int32_t y, int32_t flags) {
    // Reloads the shared MFD_COLOUR_SLOT on every call, replacing any colour another routine put
    // in that slot before this text.
    const uint8_t colour = mfd_CockpitColourSlot(kTextColour);
    if (Enlarged())
        font_DrawStrokeTextC(text, x * 256, y * 256, colour, flags);
    else
        font_DrawStrokeText(text, x * 128, y * 128, colour, flags);
}

// The title of the page a button leads to, into the line buffer; null for
// no label.
const char* ButtonText(const MfdPageRecord* page, int32_t button) {
    const char* text = mfd_ButtonTitle(page, button);
    if (!text) return nullptr;
    // Copies into line buffer 0, so the returned pointer is only good until the next ButtonText or
    // the declutter copy in mfd_DrawButtonLabels; Label draws it at once.
    text_Format("%s", mfd_picture_Process.mfd_LineBuffer[0], sizeof mfd_picture_Process.mfd_LineBuffer[0], text);
    return mfd_picture_Process.mfd_LineBuffer[0];
}

void Label(const MfdPageRecord* page, int32_t button, int32_t x, int32_t y, int32_t flags) {
    if (const char* text = ButtonText(page, button)) Text(text, x, y, flags);
}

// A game text formatted with a number into the title buffer and drawn with
// flags 9 at the point; nothing when the text is missing.
void Readout(uint32_t item, int32_t value, int32_t x, int32_t y) {
    const char* caption = GameText(item);
    if (!caption) return;
    // The caption and number can run past 15 characters, and TitleFill then drops the tail. A
    // 10-character caption with " 12345" is 16 characters and loses its last digit.
    text_Format("%s %d", mfd_picture_Process.mfd_LineBuffer[1], sizeof mfd_picture_Process.mfd_LineBuffer[1], caption, value);
    TitleFill(mfd_picture_Process.mfd_LineBuffer[1]);
    Text(mfd_TitleBuffer, x, y, FONT_STROKE_LEFT | FONT_STROKE_UP);
}

}  // namespace

const char* mfd_ButtonTitle(const MfdPageRecord* page, int32_t button) {
    // Out-of-range buttons, out-of-range page targets and negative title ids all give null, which
    // callers treat as no label.
    if (!page || button < 0 || button >= MFD_BUTTONS) return nullptr;
    const int32_t target = page->buttons[button];
    if (target < 0 || target >= MFD_PAGE_RECORDS) return nullptr;
    const int32_t title = mfd_PageTable[target].titleId;
    return title >= 0 ? GameText((uint32_t)title) : nullptr;
}

MfdKey mfd_ButtonLabelsKey(const MfdPageRecord* page) {
    // Adds each input that mfd_DrawButtonLabels reads beyond mfd_PartKey: the stores flag, the
    // declutter text and each of the twenty button titles.
    MfdKey k = mfd_PartKey();
    k.Add(mfd_Process.mfd_StoresFrameFlag).Text(GameText(kTextDeclutter));
    for (int32_t b = 0; b < MFD_BUTTONS; b++) k.Text(mfd_ButtonTitle(page, b));
    return k;
}

// Only the enlarged view reserves a bottom row of 14 × Sy. The ladders, bearing scale and footer
// subtract it, so on the panel they sit at the edge.
int32_t mfd_BottomLabelRow(void) { return Enlarged() ? Times(14, Sy()) : 0; }

int32_t mfd_TextSize(int32_t units, int32_t scale) {
    // The enlarged view shifts by one bit less, so glyphs are twice as large. Units 4 at scale
    // 0x10000 give 768 on the panel and 1536 enlarged.
    return (int32_t)((3 * (int64_t)units * scale) >> (mfd_Process.mfd_EnlargedFlag ? 9 : 10));
}

void mfd_DrawButtonLabels(const MfdPageRecord* page) {
    if (!page) return;
    const MfdWindow w = View();
    CharSize(5, Sy());
    // Buttons sit at sixths of the window. In a 0–255 window, cw = 42, so the columns fall at 42,
    // 84, 126, 168 and 210.
    const int32_t cw = (w.right - w.left) / 6, rh = (w.bottom - w.top) / 6;
    const bool weapon = mfd_Process.mfd_StoresFrameFlag != 0;
    const int32_t topY = w.top + Times(8, Sy()), bottomY = w.bottom - Times(8, Sy());
    // For k = 1 to 5, the top row takes buttons 14 down to 10 and the bottom row buttons 19 down
    // to 16. The right column takes buttons 5 to 9 and the left column 0 to 4. The fifth bottom
    // place shows the declutter text instead of a button.
    for (int32_t k = 1; k <= 5; k++) {
        const int32_t x = w.left + k * cw;
        Label(page, 15 - k, x, topY, 0);
        if (k < 5) {
            Label(page, 20 - k, x, bottomY, 0);
        } else if (const char* text = GameText(kTextDeclutter)) {
            text_Format("%s", mfd_picture_Process.mfd_LineBuffer[0], sizeof mfd_picture_Process.mfd_LineBuffer[0], text);
            Text(mfd_picture_Process.mfd_LineBuffer[0], x, bottomY, 0);
        }
        const int32_t y = w.top + k * rh;
        // On stores frames the right column is right-aligned except its fifth label; otherwise it
        // uses FONT_STROKE_VERTICAL.
        const int32_t right = k < 5 && weapon ? FONT_STROKE_RIGHT : FONT_STROKE_VERTICAL;
        Label(page, 4 + k, w.right - Times(8, Sx()), y, right);
        // The left column reads across on every page, as on the weapon pages:
        // a stacked word such as the stores page's "GROUND" ran down the
        // edge past its own button.
        Label(page, k - 1, w.left + Times(8, Sx()), y, FONT_STROKE_LEFT);
    }
}

void mfd_DrawTitleLine(void) {
    CharSize(4, Sx());
    const int32_t d = Times(13, Sx());
    const MfdWindow w = View();
    Text(mfd_TitleBuffer, w.left + d, w.top + d, FONT_STROKE_LEFT);
}

void mfd_SetTitle(const char* text) {
    TitleFill(text);
    mfd_DrawTitleLine();
}

void mfd_TitleDraw(int32_t stringId) {
    // Negative ids and missing texts leave the title buffer and screen untouched.
    if (const char* text = stringId >= 0 ? GameText((uint32_t)stringId) : nullptr) mfd_SetTitle(text);
}

void mfd_DrawPage3Labels(void) {
    const _PLANE* plane = sim_Flight.plane.plane_Current;
    if (!plane) return;
    const MfdWindow w = View();
    CharSize(5, Sy());
    const int32_t cw = (w.right - w.left) / 6, y = w.bottom - Times(8, Sy());
    const uint32_t mode = plane->words[0];
    // Designated is tested first, so when both mode bits are set the designated text wins.
    const uint32_t item = (mode & kModeDesignated) ? kTextDesignated : (mode & kModeNotDesignated) ? kTextNotDesignated : 0;
    if (const char* text = item ? GameText(item) : nullptr) Text(text, w.left + cw, y, 0);
    if (plane->flags & kFlagLaser)
        if (const char* text = GameText(kTextLaser)) Text(text, w.left + 2 * cw, y, 0);
}

void mfd_HeightHeadingValues(int32_t* feet, int32_t* degrees) {
    const JetState* jet = sim_Flight.plane.plane_Current ? &jet_Record(sim_Flight.plane.plane_Current)->state : nullptr;
    const double metres = jet ? (double)jet->aboveGround : 0.0;
    *feet = (int32_t)std::nearbyint(metres * 3.281);
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    const double heading = player ? (double)player->angles.heading : 0.0;
    *degrees = (int32_t)std::nearbyint(heading / 512.0 * 360.0 / 65536.0);
}

void mfd_DrawHeightHeading(void) {
    CharSize(4, Sx());
    const MfdWindow w = View();
    int32_t feet = 0, degrees = 0;
    mfd_HeightHeadingValues(&feet, &degrees);
    // Both readouts share one baseline raised by the enlarged bottom row. Each is drawn as soon as
    // it is formatted, because the next one overwrites the title buffer.
    const int32_t y = w.bottom - Times(20, Sx()) - mfd_BottomLabelRow();
    Readout(kTextHeight, feet, w.left + Times(30, Sx()), y);
    Readout(kTextHeading, degrees, w.left + Times(5, Sx()), y);
}

void mfd_HeightHeadingKeyAdd(MfdKey& key) {
    int32_t feet = 0, degrees = 0;
    mfd_HeightHeadingValues(&feet, &degrees);
    // Adds the same numbers and captions that mfd_DrawHeightHeading shows.
    key.Add(feet).Add(degrees).Text(GameText(kTextHeight)).Text(GameText(kTextHeading));
}

void mfd_DrawViewWedge(void) {
    const uint8_t colour = mfd_picture_Process.mfd_ColourPicture ? (uint8_t)MFD_WHITE : (uint8_t)MFD_DARK_GREEN;
    // 1/128 pixel units.
    const int32_t cx = vcp_Process.vcp_DisplayCentre[0] * 128, cy = vcp_Process.vcp_DisplayCentre[1] * 128, d = 400 * 128;
    for (int32_t side = -1; side <= 1; side += 2) {
        // The enlarged view takes 1/256 units, hence the doubling; the panel shifts back to whole
        // pixels.
        if (Enlarged())
            draw_ClipLineF(cx * 2, cy * 2, (cx + side * d) * 2, (cy - d) * 2, colour);
        else
            draw_ClipLineC(cx >> 7, cy >> 7, (cx + side * d) >> 7, (cy - d) >> 7, colour);
    }
}

void mfd_DrawRangeText(void) {
    char scratch[32];
    memset(scratch, 0, sizeof scratch);
    const char* format = GameText(kTextRange);
    const BitmapFont* font = world_Flight.level.level_Fonts[1];
    // The zoom check keeps the division below from dividing by zero.
    if (!format || !font || mfd_MapZoom <= 0) return;
    // A zoom of 65536 gives (100 << 32) / 65536 = 6553600.
    const int32_t value = (int32_t)(((int64_t)100 << 32) / mfd_MapZoom);
    text_Format(format, scratch, sizeof scratch, value);
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    font_DrawShadowedString(scratch, font, s.clipX1, s.clipY1, MFD_CYAN, FONT_MODE_ONE_COLOUR);
}

void mfd_DrawEnlargedSituation(void) {
    const ObjectRecord* own = net_Process.client.Client_PlayerObject;
    const MfdWindow w = View();
    // Puts the ownship a quarter of the height above the bottom, so the wedge and most of the
    // picture lie ahead. The centre is left there on return.
    vcp_Process.vcp_DisplayCentre[1] = w.bottom - (w.bottom - w.top) / 4;
    // Resets the picture state before the colour and tactical flags are set; the reset at the end
    // keeps them from reaching other pages.
    mfd_PictureReset();
    mfd_picture_Process.mfd_ColourPicture = 1;
    mfd_picture_Process.mfd_TacticalStyle = 1;
    mfd_DrawShape(mfd_ShapeOwnship, vcp_Process.vcp_DisplayCentre[0], vcp_Process.vcp_DisplayCentre[1], mfd_CockpitColourSlot(kOwnshipColour));
    mfd_DrawViewWedge();
    // The class and state masks must be in place before mfd_PlotObjects, which runs after the
    // rings.
    mfd_picture_Process.mfd_ClassMask = MFD_CLASS_AIRCRAFT | MFD_CLASS_MISSILE;
    mfd_picture_Process.mfd_StateMask = MFD_STATE_RANGED | MFD_STATE_HOSTILE | MFD_STATE_FRIENDLY;
    mfd_RangeRingsDraw();
    vcp_Process.vcp_DisplayCentre[1] = w.bottom - (w.bottom - w.top) / 4;
    mfd_PlotObjects(own);
    mfd_PictureReset();
    mfd_DrawRangeText();
}

void avion_MapPictureHook(int32_t range) {
    const int32_t zoom = mfd_MapZoom;
    // Zoom, scale and centre are saved and all restored at the end.
    const int32_t scale[2] = {vcp_Process.vcp_DisplayScale[0], vcp_Process.vcp_DisplayScale[1]};
    const int32_t centre[2] = {vcp_Process.vcp_DisplayCentre[0], vcp_Process.vcp_DisplayCentre[1]};
    // The hook's range is installed before mfd_MapFrameSetup runs.
    mfd_MapZoom = range;
    const _DRAW_SURFACE& s = dsurf_Process.draw_CurrentSurface;
    mfd_MapFrameSetup();
    vcp_Process.vcp_DisplayCentre[0] = (s.clipX1 + s.clipX2) / 2;
    vcp_Process.vcp_DisplayCentre[1] = (s.clipY1 + s.clipY2) / 2;
    mfd_picture_Process.mfd_ColourPicture = mfd_picture_Process.mfd_TacticalStyle = mfd_picture_Process.mfd_NorthUp = 1;
    const ObjectRecord* own = net_Process.client.Client_PlayerObject;
    mfd_DrawRoute(own);
    mfd_PlotObjects(own);
    mfd_PictureReset();
    mfd_MapZoom = zoom;
    vcp_Process.vcp_DisplayScale[0] = scale[0];
    vcp_Process.vcp_DisplayScale[1] = scale[1];
    vcp_Process.vcp_DisplayCentre[0] = centre[0];
    vcp_Process.vcp_DisplayCentre[1] = centre[1];
    // Rederives the display factor from the restored zoom and scale, so later panel drawing does
    // not keep the map's factor.
    vcp_DisplayFactorUpdate();
}

void avion_MapOwnshipHook(int32_t x, int32_t y) {
    const ObjectRecord* own = net_Process.client.Client_PlayerObject;
    const uint32_t heading = own ? (uint32_t)own->angles.heading : 0u;
    // The unsigned multiply wraps, and the signed shift sign-extends. The result is 0x40000 minus
    // the heading, wrapped to a signed 25-bit range, with the added 7 lost in the shift. Heading 0
    // gives 262144.
    mfd_picture_Process.mfd_SymbolAngle = (int32_t)(0x2000007u - heading * 128u) >> 7;
    mfd_DrawShapeRotated(mfd_ShapeOwnship, x, y, mfd_CockpitColourSlot(kHeadingColour));
}
