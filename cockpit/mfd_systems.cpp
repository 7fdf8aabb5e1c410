// The systems status page: fifteen fixed lines, each a system's label and
// whether it works or has failed.
#include "base/text.h"
#include "cockpit/mfd.h"
#include "cockpit/mfd_sitpage.h"
#include "cockpit/vcp.h"
#include "display/stroke.h"
#include "net/client.h"
#include "net/net_state.h"
#include "sim/plane.h"
#include "sim/sim_state.h"
#include "world/level.h"

namespace {

// Colour index handed to mfd_CockpitColourSlot, which turns it into the slot each row is drawn in.
constexpr int32_t kTextColour = 3;
// Game text numbers for the state column; mfd_SystemsStateText returns one of these, and the page
// maps each number back to its fetched string.
constexpr uint32_t kWorks = 735, kFailed = 736, kNoLink = 748;

// The lines top to bottom: label text and the system shown. Line 1 shows
// the link state first; line 3 stands for systems 2 and 4 together.
struct SystemsLine {
    uint32_t label;
    int32_t system;
};
constexpr SystemsLine kLines[15] = {
    {737, 0},  {738, 1},  {753, 2},  {746, 3},  {745, 5},  {756, 6},  {761, 9},  {741, 10},
    {747, 11}, {755, 12}, {752, 13}, {759, 18}, {760, 17}, {757, 14}, {758, 15},
};

// Shared buffers that each row overwrites before it is drawn.
char g_label[256];
char g_state[256];

// Any nonzero damage value counts as a failure, not only 1.
bool Failed(int32_t system) { return sim_Flight.plane_player.plane_SystemsDamage[system] != 0; }

// A 16.16 pixel position handed over with 7 fractional bits, or 8 in the
// enlarged view.
int32_t Pos(int32_t offset, int32_t scale, int32_t centre, bool enlarged) {
    // Example: offset -50, scale 0x10000 and centre 160 give v = 110 * 65536; shifting by 9 leaves
    // 14080 (110 with 7 fractional bits), and shifting by 8 gives 110 * 256. The 64-bit sum keeps
    // offset times scale from overflowing.
    const int64_t v = (int64_t)offset * scale + (int64_t)centre * 65536;
    return (int32_t)(v >> (enlarged ? 8 : 9));
}

const char* Text(uint32_t n) {
    const char* t = level_GameText(n);
    return t ? t : "";
}

}  // namespace

// An out-of-range line reads as working. The link test comes before any damage test, so row 0
// shows the no-link text whatever system 0's damage is.
uint32_t mfd_SystemsStateText(int32_t line) {
    if (line < 0 || line >= 15) return kWorks;
    const int32_t system = kLines[line].system;
    if (line == 0 && !net_Process.client.avion_LinkFlag) return kNoLink;
    if (system == 2) return Failed(2) || Failed(4) ? kFailed : kWorks;
    return Failed(system) ? kFailed : kWorks;
}

void mfd_DrawSystemsPage(void) {
    const uint8_t colour = mfd_CockpitColourSlot(kTextColour);
    const bool enlarged = mfd_Process.mfd_EnlargedFlag != 0;
    const int32_t sx = vcp_Process.vcp_DisplayScale[0], sy = vcp_Process.vcp_DisplayScale[1];
    const int32_t cx = vcp_Process.vcp_DisplayCentre[0], cy = vcp_Process.vcp_DisplayCentre[1];
    font_SetStrokeRotation(0, mfd_TextSize(5, sx), mfd_TextSize(5, sy), 0);
    const int32_t labelX = Pos(-50, sx, cx, enlarged), stateX = Pos(20, sx, cx, enlarged);
    // Fetched once per frame; a missing text becomes an empty string rather than null.
    const char* works = Text(kWorks);
    const char* failed = Text(kFailed);
    const char* noLink = Text(kNoLink);
    for (int32_t i = 0; i < 15; i++) {
        const SystemsLine& l = kLines[i];
        const uint32_t n = mfd_SystemsStateText(i);
        const char* state = n == kNoLink ? noLink : n == kFailed ? failed : works;
        text_Format("%s", g_label, sizeof g_label, Text(l.label));
        text_Format("%s", g_state, sizeof g_state, state);
        // Rows start 80 units above the centre and step down 10 units each, so row 14 sits 60
        // units below it.
        const int32_t y = Pos(-80 + 10 * i, sy, cy, enlarged);
        // In the enlarged view the positions carry 8 fractional bits and go to the C variant;
        // otherwise they carry 7 bits and go to the plain call.
        if (enlarged) {
            font_DrawStrokeTextC(g_label, labelX, y, colour, FONT_STROKE_LEFT);
            font_DrawStrokeTextC(g_state, stateX, y, colour, FONT_STROKE_LEFT);
        } else {
            font_DrawStrokeText(g_label, labelX, y, colour, FONT_STROKE_LEFT);
            font_DrawStrokeText(g_state, stateX, y, colour, FONT_STROKE_LEFT);
        }
    }
}
