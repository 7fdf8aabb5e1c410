// The goals page: a done goal too long for one line with its "- COMPLETED"
// keeps inside the page, its word on the line under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "cockpit/game_text_fixture.h"
#include "cockpit/tacmap.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "fixtures/cockpitcalls.h"
#include "fixtures/scoped.h"
#include "mkdata.h"
#include "sim/sim_state.h"
#include "world/level.h"
#include "world/world_state.h"

namespace {

// The background is never a slot colour. Only slot 4 draws with index 77, so every 77 pixel
// belongs to the done goal's text.
constexpr uint8_t kGoalsBack = 200, kGoalsDoneInk = 77;

TEST(GoalsPage, ALongDoneGoalKeepsItsWordInsideThePage) {
    test_CockpitCallsSet();
    std::vector<uint8_t> pixels(640 * 480, kGoalsBack);
    int32_t w = 0, h = 0;
    std::vector<uint8_t> image = mkdata_FontImage(8, false, &w, &h);
    FontEntry glyphs[FONT_ENTRIES]{};
    BitmapFont font{};
    font.image = image.data();
    font.width = w;
    font.height = h;
    font.entries = glyphs;
    // The grid scan fills the glyph entries from the generated 8-pixel font image and must return
    // 0.
    ASSERT_EQ(font_ScanGrid(&font), 0);
    // The same font serves font slots 1 and 4. Both pointers go back when the test ends.
    const ScopedValue<BitmapFont*> keepArial{world_Flight.level.level_Fonts[1], &font};
    const ScopedValue<BitmapFont*> keepKey{world_Flight.level.level_Fonts[4], &font};
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    const ScopedValue<DrawColourSlot[DRAW_COLOUR_SLOTS]> keepSlots{dsurf_Process.draw_Context.slots};
    // Only texts 20, 24 and 25 are set; the others stay null.
    TestGameTexts texts(30);
    texts[20] = "PRIMARY";
    texts[24] = "GOALS";
    texts[25] = "COMPLETED";
    _DRAW_SURFACE s;
    draw_InitSurfaceDesc(&s, pixels.data(), 640, 480, 1);
    draw_SelectSurface(&s);
    // The done colour's slot (green) alone draws the done goal's ink.
    for (int32_t slot = 0; slot < DRAW_COLOUR_SLOTS; slot++) {
        dsurf_Process.draw_Context.slots[slot].handle = (uint8_t)slot;
        dsurf_Process.draw_Context.slots[slot].index = slot == 4 ? kGoalsDoneInk : (uint8_t)(slot + 1);
    }
    TacmapGoal goal{1, "Destroy the practice target on the range east of the runway, then fly home by the route."};
    // The list holds the one goal and is restored when the test returns.
    const ScopedValue<TacmapGoalList> keepList{sim_Flight.goals.tacmap_Goals[0], TacmapGoalList{&goal, 1, 1, 0, 0}};
    tacmap_GoalsPageDraw();
    test_CockpitCallsClear();
    // right is the rightmost ink column. rows counts runs of inked rows separated by at least one
    // blank row, so one text line taller than a pixel counts once.
    int32_t right = 0, rows = 0, lastRow = -1;
    for (int32_t y = 0; y < 480; y++) {
        bool any = false;
        for (int32_t x = 0; x < 640; x++)
            if (pixels[(size_t)y * 640 + x] == kGoalsDoneInk) right = std::max(right, x), any = true;
        if (any && y > lastRow + 1) rows++;
        if (any) lastRow = y;
    }
    // Inside the page's inner edge, on two lines.
    EXPECT_GT(right, 300);
    EXPECT_LE(right, 600);
    EXPECT_EQ(rows, 2) << "right " << right << " last row " << lastRow;
}

}  // namespace
