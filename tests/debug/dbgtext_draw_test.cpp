// The debug text ring on a memory surface: its lines take the HUD colour,
// not the colour code they were formatted with.
#include <gtest/gtest.h>

#include "../display/draw_canvas.h"
#include "../display/image_fixture.h"
#include "cockpit/hud.h"
#include "cockpit/hud_draw.h"
#include "debug/cheat.h"
#include "debug/dbgobj.h"
#include "debug/dbgtext.h"
#include "debug/frame_passes.h"
#include "debug/debug_state.h"
#include "display/dsurf.h"
#include "display/font.h"
#include "mkdata.h"
#include "base/runner.h"
#include "world/level.h"
#include "fixtures/scoped.h"
#include "world/world_state.h"

namespace {

class DbgTextDrawTest : public ImageEnv {};

TEST_F(DbgTextDrawTest, LinesTakeTheHudColourOverTheShadow) {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> image = mkdata_FontImage(8, false, &w, &h);
    uint8_t palette[768];
    mkdata_GamePalette(palette);
    ASSERT_EQ(mkdata_PcxWrite(".", "small.pcx", w, h, image.data(), palette), 0);
    BitmapFont font{};
    ASSERT_EQ(font_Load("small.pcx", &font, FONT_LOAD_SCAN), 0);
    const ScopedValue keepFont(world_Flight.level.level_Fonts[0], &font);
    const ScopedValue keepHud(hud_frame_Flight.HudColour);

    Canvas c(320, 240, 1);
    for (DrawColourSlot& s : dsurf_Process.draw_Context.slots) s = DrawColourSlot{};
    dsurf_Process.draw_Context.slots[5] = {5, 50, 0, 0};     // the formatting colour code
    dsurf_Process.draw_Context.slots[10] = {10, 77, 0, 0};   // shadow
    dsurf_Process.draw_Context.slots[18] = {18, 200, 0, 0};  // HUD colour, level 2
    hud_frame_Flight.HudColour = 18;
    runner_Process.app_TickCount = 1000;
    dbg_TextInit();
    dbg_TextPrint("WARNING");
    ASSERT_EQ(dbg_TextDraw(), 1);

    int hud = 0, shadow = 0, code = 0;
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++) {
            const uint32_t v = c.Get(x, y);
            hud += v == 200;
            shadow += v == 77;
            code += v == 50;
        }
    EXPECT_GT(hud, 20);
    EXPECT_GT(shadow, 0);
    EXPECT_EQ(code, 0);
}

// A ring with no line in it (never written to, its time 0 as fresh as the
// clock at 0) draws nothing, not even the darkened band behind the lines.
TEST_F(DbgTextDrawTest, NoLinesDrawNoBand) {
    const ScopedValue keepRing(debug_ClientLevel.dbgtext.dbg_Text, DbgTextRing{});
    const uint32_t ticks = runner_Process.app_TickCount.load();
    runner_Process.app_TickCount = 0;
    Canvas c(320, 240, 2);
    const int32_t drawn = dbg_TextDraw();
    runner_Process.app_TickCount = ticks;
    EXPECT_EQ(drawn, 0);
    EXPECT_TRUE(c.ChangedPixels().empty());
}

// The lines handed to the frame: the engine message a token a line, each
// drawn shadowed by hand (slot 10 a pixel down and right, then slot 15),
// down to the foot of a 480-line screen; then the command lines, shadowed by
// the font. No font, no lines.
TEST(DbgOverlayTexts, TheEngineMessageThenTheCommandLines) {
    BitmapFont font{};
    const ScopedValue keepFont(world_Flight.level.level_Fonts[0], &font);
    std::string message;
    for (int i = 0; i < 40; i++) message += "T" + std::to_string(i) + " ";
    const ScopedValue keepMessage(debug_Process.cheat.dbg_EngineMessage, message.data());
    _CLIENT_DEBUGCOMMANDLINE line{};
    char typed[] = "GO";
    line.text = typed;
    const ScopedValue keepLines(debug_Process.dbgobj.dbg_CommandLineHead, &line);
    const ScopedValue keepShown(debug_Process.dbgobj.dbg_DebugObjectInputShown, 1);
    const ScopedValue keepKeys(debug_Process.dbgobj.dbg_DebugKeyTextShown, 0);
    RenderTexts texts;
    dbg_OverlayTexts(&texts);
    ASSERT_EQ(texts.size(), 61u);  // 30 tokens fit, two lines each
    for (size_t i = 0; i < 60; i += 2) {
        const int32_t y = 10 + (int32_t)(i / 2) * 16;
        const std::string token = "T" + std::to_string(i / 2);
        EXPECT_EQ(texts[i].text, token);
        EXPECT_EQ(texts[i + 1].text, token);
        EXPECT_TRUE(texts[i].x == 11 && texts[i].y == y + 1 && texts[i].colour == 10 && !texts[i].shadowed) << i;
        EXPECT_TRUE(texts[i + 1].x == 10 && texts[i + 1].y == y && texts[i + 1].colour == 15) << i;
    }
    EXPECT_EQ(texts[60].text, "--> GO");
    EXPECT_TRUE(texts[60].shadowed && texts[60].x == 10 && texts[60].y == 10);
    world_Flight.level.level_Fonts[0] = nullptr;
    texts.clear();
    dbg_OverlayTexts(&texts);
    EXPECT_TRUE(texts.empty());
}

}  // namespace
