// The in-flight tactical map: a north-up grid of 2^27-unit squares around
// the aircraft, the situation plot and the own-aircraft symbol through the
// cockpit hooks, the grid square readout, zoom and pan.
#include <algorithm>

#include "base/life.h"
#include "base/text.h"
#include "cockpit/avion.h"
#include "cockpit/mfd.h"
#include "cockpit/tacmap.h"
#include "cockpit/vcp.h"
#include "display/draw_line.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "display/otw.h"
#include "input/ekey.h"
#include "input/inmap.h"
#include "input/input_state.h"
#include "net/client.h"
#include "net/net_state.h"
#include "sim/obj.h"
#include "world/level.h"
#include "world/world_state.h"

// Kept from one opening of the map to the next; tacmap_Draw clears it only on its first call.
TacmapMapProcess tacmap_map_Process;
LIFE_PROCESS_RECORD(tacmap_map_Process)

namespace {

// Indexes into the level's font table: 3 for the position readout, 4 for the grid labels.
constexpr int32_t kFontKey16 = 3;
constexpr int32_t kFontKey11 = 4;
// Cockpit colour entries: 3 the grid lines, 0 labels, readout and symbol.
constexpr int32_t kGridColour = 3;
constexpr int32_t kTextColour = 0;
// One terrain tile per frame of an arrow key.
constexpr int32_t kPanStep = 0x800000;
// Lines run from 17 cells before the edge of the square holding the centre to 16 after, so the
// grid covers the screen at every zoom step.
constexpr int32_t kLines = 34;


// The sum is taken in 64 bits and then clamped, e.g. 950000 + 6144 gives 951296.
void ZoomStep(int32_t delta) {
    const int64_t z = (int64_t)tacmap_map_Process.tacmap_Map.zoom + delta;
    tacmap_map_Process.tacmap_Map.zoom = (int32_t)std::clamp<int64_t>(z, TACMAP_ZOOM_MIN, TACMAP_ZOOM_MAX);
}

// F x world distance >> 32, in pixels.
int32_t WorldPixels(int64_t distance) { return (int32_t)((distance * tacmap_map_Process.tacmap_Map.factor) >> 32); }

// Nothing is drawn without the font or a surface to draw into.
void Label(const char* text, int32_t font, int32_t x, int32_t y) {
    const BitmapFont* f = world_Flight.level.level_Fonts[font];
    if (f && dsurf_Process.draw_CurrentSurface.base)
        font_DrawShadowedString(text, f, x, y, mfd_CockpitColourSlot(kTextColour), FONT_MODE_ONE_COLOUR);
}

}  // namespace

void tacmap_ZoomIn(int32_t fast) { ZoomStep(fast ? 6144 : 2048); }
void tacmap_ZoomOut(int32_t fast) { ZoomStep(fast ? -6144 : -2048); }

// The top five bits of x give the column, e.g. 0x18000000 is column 3, "D"; rows use the negated
// z, so 0xF0000000 is row 2.
int32_t tacmap_ColumnOf(uint32_t x) { return ((int32_t)x >> 27) & 31; }
int32_t tacmap_RowOf(uint32_t z) { return ((int32_t)(0u - z) >> 27) & 31; }

// Indices 26..31 print a doubled letter from index + 39: 26 gives "AA", 31 gives "FF".
void tacmap_ColumnLetter(int32_t index, char* out, size_t size) {
    index &= 31;
    if (index < 26)
        text_Format("%c", out, size, 'A' + index);
    else
        text_Format("%c%c", out, size, index + 39, index + 39);
}

void tacmap_GridDraw(void) {
    const int32_t w = tacmap_Scaled(320) - 1, h = tacmap_Scaled(240) - 1;
    const int32_t cx = tacmap_Scaled(160), cy = tacmap_Scaled(120);
    TacmapState& m = tacmap_map_Process.tacmap_Map;
    // Factor is the scaled 256 times the zoom; one 2^27-unit square is factor / 32 pixels, e.g.
    // 256 at zoom 2.0 gives factor 512 and cells of 16 pixels.
    m.factor = (int32_t)(((int64_t)tacmap_Scaled(256) * m.zoom) >> 16);
    m.cell = (int32_t)(((int64_t)m.factor * 2048) >> 16);
    // z is negated so that larger world z draws higher on the screen, matching the row numbers.
    const uint32_t x = tacmap_map_Process.tacmap_MapCentre.x, z = 0u - tacmap_map_Process.tacmap_MapCentre.z;
    m.originX = cx - WorldPixels(x & 0x7FFFFFFu) - 17 * m.cell;
    m.originY = cy - WorldPixels(z & 0x7FFFFFFu) - 17 * m.cell;
    const int32_t slot = mfd_CockpitColourSlot(kGridColour);
    for (int32_t i = 0; i < kLines; i++) {
        const int32_t lx = m.originX + i * m.cell, ly = m.originY + i * m.cell;
        draw_ClipLineC(lx, 0, lx, h, slot);
        draw_ClipLineC(0, ly, w, ly, slot);
    }
    // Labels mask these with 31, so the names wrap around the world.
    m.firstColumn = ((int32_t)x >> 27) - 17;
    m.firstRow = ((int32_t)z >> 27) - 17;
}

void tacmap_GridLabelsDraw(void) {
    const uint32_t w = (uint32_t)tacmap_Scaled(320), h = (uint32_t)tacmap_Scaled(240);
    const int32_t margin = tacmap_Scaled(8);
    const TacmapState& m = tacmap_map_Process.tacmap_Map;
    char text[16];
    for (int32_t i = 0; i < kLines; i++) {
        const int32_t x = m.originX + i * m.cell;
        // The unsigned compare rejects both negative and off-screen x in one test; x 0 is skipped.
        if (x != 0 && (uint32_t)x < w) {
            tacmap_ColumnLetter((m.firstColumn + i) & 31, text, sizeof text);
            Label(text, kFontKey11, x, 0);
        }
        const int32_t y = m.originY + i * m.cell;
        // Row labels start below the margin, clear of the column letters along the top.
        if (y > margin && (uint32_t)y < h) {
            text_Format("%d", text, sizeof text, (m.firstRow + i) & 31);
            Label(text, kFontKey11, 4, y - 4);
        }
    }
}

void tacmap_OwnMarkerDraw(void) {
    // The marker moves opposite to the pan in x, since the map centre moved with it; in y the sign
    // flips because z is negated.
    const int32_t x = tacmap_Scaled(160) - WorldPixels(tacmap_map_Process.tacmap_Map.panX);
    const int32_t y = tacmap_Scaled(120) + WorldPixels(tacmap_map_Process.tacmap_Map.panZ);
    avion_HookTacMapMarkCall(x, y);
}

void tacmap_PositionReadout(void) {
    // This runs after tacmap_Draw has put the player back, so the readout shows the real square.
    const ObjectRecord* player = net_Process.client.Client_PlayerObject;
    if (!player) return;
    char column[4], text[16];
    tacmap_ColumnLetter(tacmap_ColumnOf(player->position.x), column, sizeof column);
    text_Format("%s,%d", text, sizeof text, column, tacmap_RowOf(player->position.z));
    Label(text, kFontKey16, tacmap_Scaled(290), tacmap_Scaled(225));
}

void tacmap_Draw(void) {
    // First call only: the state is cleared with no pan and the zoom set to its start value.
    if (!tacmap_map_Process.tacmap_MapInitialised) {
        tacmap_map_Process.tacmap_Map = TacmapState{};
        tacmap_map_Process.tacmap_Map.zoom = TACMAP_ZOOM_START;
        tacmap_map_Process.tacmap_MapInitialised = 1;
    }
    otw_ClearScreen();
    otw_LockSurface();
    ObjectRecord* player = net_Process.client.Client_PlayerObject;
    // The map is drawn around the panned point: the player object itself is
    // moved by the pan while the grid, the map-content hook (route and
    // objects, plotted about the player) and the marker are drawn, so that
    // all of them move together, then put back for the readout.
    const FixWorldPos real = player ? player->position : FixWorldPos{};
    tacmap_map_Process.tacmap_MapCentre = real;
    tacmap_map_Process.tacmap_MapCentre.x += (uint32_t)tacmap_map_Process.tacmap_Map.panX;
    tacmap_map_Process.tacmap_MapCentre.z += (uint32_t)tacmap_map_Process.tacmap_Map.panZ;
    if (player) player->position = tacmap_map_Process.tacmap_MapCentre;
    tacmap_GridDraw();
    // The map-content hook plots about the moved player at the same zoom as the grid.
    avion_HookTacMapCall(tacmap_map_Process.tacmap_Map.zoom);
    tacmap_OwnMarkerDraw();
    tacmap_GridLabelsDraw();
    if (player) player->position = real;
    tacmap_PositionReadout();
}

void tacmap_PanKeys(void) {
    TacmapState& m = tacmap_map_Process.tacmap_Map;
    const uint16_t key = input_Process.poll.inmap_KeyEvent.keyValue;
    // 'C' brings the map back to the aircraft.
    if (key == 'C') m.panX = m.panZ = 0;
    const uint32_t step = (uint32_t)kPanStep;
    // Held arrows step the pan once per call; the unsigned sums let the pan wrap around the world
    // as positions do.
    if (input_Screen.ekey.ekey_StateTable[0x25]) m.panX = (int32_t)((uint32_t)m.panX - step);  // left arrow
    if (input_Screen.ekey.ekey_StateTable[0x27]) m.panX = (int32_t)((uint32_t)m.panX + step);  // right arrow
    if (input_Screen.ekey.ekey_StateTable[0x26]) m.panZ = (int32_t)((uint32_t)m.panZ + step);  // up arrow
    if (input_Screen.ekey.ekey_StateTable[0x28]) m.panZ = (int32_t)((uint32_t)m.panZ - step);  // down arrow
}
