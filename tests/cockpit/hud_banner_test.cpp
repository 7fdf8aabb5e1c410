// The flight-end banner: nothing while the mission runs, the outcome's text
// in cyan or red over its black shadow at the picture's top left.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "cockpit/game_text_fixture.h"
#include "cockpit/hud.h"
#include "cockpit/tacmap.h"
#include "debug/dbgoverlay.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "fixtures/cockpitcalls.h"
#include "mkdata.h"
#include "sim/sim_state.h"
#include "world/level.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

// Four distinct indices, so each colour can be counted on its own.
constexpr uint8_t kBack = 200, kBlack = 11, kRed = 33, kCyan = 99;

class HudBanner : public ::testing::Test {
protected:
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 240, kBack);
    std::vector<uint8_t> fontImage;
    FontEntry glyphs[FONT_ENTRIES]{};
    BitmapFont font{};
    // Only entries 16 to 18 get text; the rest stay null.
    TestGameTexts texts{20};
    // Slot 1's font pointer is restored after the test. SetUp points it at the local font.
    const ScopedValue<BitmapFont*> keepFont{world_Flight.level.level_Fonts[1]};
    const ScopedValue<_DRAW_SURFACE> keepSurface{dsurf_Process.draw_CurrentSurface};
    const ScopedValue<DrawColourSlot[DRAW_COLOUR_SLOTS]> keepSlots{dsurf_Process.draw_Context.slots};
    void SetUp() override {
        test_CockpitCallsSet();
        int32_t w = 0, h = 0;
        fontImage = mkdata_FontImage(8, false, &w, &h);
        font.image = fontImage.data();
        font.width = w;
        font.height = h;
        font.entries = glyphs;
        ASSERT_EQ(font_ScanGrid(&font), 0);
        world_Flight.level.level_Fonts[1] = &font;
        texts[16] = "WON";
        texts[17] = "FAILED";
        texts[18] = "LEFT";
        _DRAW_SURFACE s;
        draw_InitSurfaceDesc(&s, pixels.data(), 320, 240, 1);
        draw_SelectSurface(&s);
        // Only the black, red and cyan slots get inks, and the slot array is put back afterwards.
        for (auto [slot, index] : {std::pair{DBG_BLACK, kBlack}, {DBG_RED, kRed}, {DBG_CYAN, kCyan}}) {
            dsurf_Process.draw_Context.slots[slot].handle = (uint8_t)slot;
            dsurf_Process.draw_Context.slots[slot].index = index;
        }
    }
    void TearDown() override {
        test_CockpitCallsClear();
        // The outcome is reset so the next test starts with no banner.
        sim_Process.goals.tacmap_MissionOutcome = 0;
    }
    struct Ink {
        // left and top start far past the picture, so the first inked pixel sets them. If count
        // stays 0 they keep that value.
        int32_t count = 0, left = 1 << 30, top = 1 << 30;
    };
    Ink Find(uint8_t index) const {
        Ink ink;
        for (int32_t y = 0; y < 240; y++)
            for (int32_t x = 0; x < 320; x++)
                if (pixels[(size_t)y * 320 + x] == index) {
                    ink.count++;
                    ink.left = std::min(ink.left, x);
                    ink.top = std::min(ink.top, y);
                }
        return ink;
    }
    // Any pixel not left at the background counts, whatever its colour.
    int32_t Drawn() const {
        int32_t n = 0;
        for (uint8_t p : pixels) n += p != kBack;
        return n;
    }
};

TEST_F(HudBanner, OutcomeTextInItsColourOverItsShadow) {
    struct Case {
        int32_t status;
        uint8_t colour, other;
    } cases[] = {{1, kCyan, kRed}, {2, kRed, kCyan}, {3, kRed, kCyan}};
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), kBack);
        sim_Process.goals.tacmap_MissionOutcome = c.status;
        hud_StatusBannerDraw();
        const Ink text = Find(c.colour), shadow = Find(kBlack);
        ASSERT_GT(text.count, 0) << c.status;
        EXPECT_EQ(Find(c.other).count, 0) << c.status;
        // At (10, 6) on a 320-wide picture, the shadow one pixel right and down.
        EXPECT_GE(text.left, 10);
        EXPECT_GE(text.top, 6);
        EXPECT_LT(text.left, 14);
        // The shadow's box is offset by exactly one pixel right and down from the text's box.
        EXPECT_EQ(shadow.left, text.left + 1) << c.status;
        EXPECT_EQ(shadow.top, text.top + 1) << c.status;
    }
    // Status 2 is text 17: a longer word than status 1's.
    std::fill(pixels.begin(), pixels.end(), kBack);
    sim_Process.goals.tacmap_MissionOutcome = 1;
    hud_StatusBannerDraw();
    // Status 2's text is longer than status 1's, so it must cover more pixels.
    const int32_t won = Drawn();
    std::fill(pixels.begin(), pixels.end(), kBack);
    sim_Process.goals.tacmap_MissionOutcome = 2;
    hud_StatusBannerDraw();
    EXPECT_GT(Drawn(), won);
}

TEST_F(HudBanner, NothingWithoutAnOutcomeOrItsText) {
    // Only statuses 1 to 3 have a banner. 0, negatives and values past 3 draw nothing.
    for (int32_t status : {0, -1, 4, 77}) {
        sim_Process.goals.tacmap_MissionOutcome = status;
        hud_StatusBannerDraw();
        EXPECT_EQ(Drawn(), 0) << status;
    }
    // With status 1's text null, and then with no font in slot 1, the banner is skipped instead of
    // drawn. The fixture restores the font pointer afterwards.
    texts[16] = nullptr;
    sim_Process.goals.tacmap_MissionOutcome = 1;
    hud_StatusBannerDraw();
    world_Flight.level.level_Fonts[1] = nullptr;
    sim_Process.goals.tacmap_MissionOutcome = 2;
    hud_StatusBannerDraw();
    EXPECT_EQ(Drawn(), 0);
}

}  // namespace
