// The flight's frame: the frame rate, the world-wanted rule, the one-shot
// screenshot action, the tints and their clamps, the screen shake, the
// overlay's text lines, the screen pass and the card's world clip under the
// 3D cockpit.
#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "display/otw.h"
#include "world/gamemode.h"
#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "input/instate.h"
#include "frame_fixture.h"
#include "base/runner.h"
#include "render/frame_hooks.h"
#include "render/screenshot.h"
#include "debug/debug_state.h"
#include "net/net_state.h"
#include "render/tri.h"
#include "base/cvar.h"
#include "fixtures/scoped.h"
#include "fixtures/font.h"
#include "display/dsurf.h"

namespace {

std::vector<uint8_t> ReadFile(const char* name) {
    std::ifstream f(name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

TEST_F(FrameTest, FirstRateIsZeroAndRatesChangeAtMostOnceASecond) {
    frame_Process.render_RateFrames = -1;
    frame_Process.render_FrameRate = 0;
    runner_Process.app_TickCount = 1000;
    EXPECT_EQ(render_FrameRateMeasure(), 0);  // only starts the sampler
    // 20 frames in 39 ticks: no new rate yet; the 21st at tick 1040 makes one.
    for (int32_t i = 1; i <= 20; i++) {
        runner_Process.app_TickCount = 1000 + (uint32_t)i * 39 / 20;
        EXPECT_EQ(render_FrameRateMeasure(), 0) << i;
    }
    runner_Process.app_TickCount = 1040;
    EXPECT_EQ(render_FrameRateMeasure(), 21 * 0x10000);  // 21 frames in one second
    // Half a second later the rate stands; 80 ticks after the sample it is 5 fps.
    runner_Process.app_TickCount = 1060;
    EXPECT_EQ(render_FrameRateMeasure(), 21 * 0x10000);
    for (uint32_t t = 1061; t < 1120; t += 10) render_FrameRateMeasure();
    runner_Process.app_TickCount = 1120;
    EXPECT_EQ(render_FrameRateMeasure(), (8 * 0x280000 + 40) / 80);
}

TEST_F(FrameTest, PanelViewWithoutCockpitChangeDrawsNoWorld) {
    SampleTerrain terrain;
    Open(1);
    ObjectRecord plane{};
    plane.position = FixWorldPos{(uint32_t)MK_RUNWAY_CELL_X0 << 23, 0x1000000, (uint32_t)MK_RUNWAY_CELL_Z << 23};
    view_Process.ViewedObject = &plane;
    Camera(plane);
    struct Case {
        uint32_t flags;
        uint8_t cockpitToCockpit;
        bool world;
    } cases[] = {{VIEW_OPT_PANEL, 0, false}, {VIEW_OPT_PANEL, 1, true}, {0, 0, true}, {VIEW_OPT_COCKPIT_LAYERS, 0, true}};
    for (const Case& c : cases) {
        FillScreen(0);
        otw_UnlockSurface();
        view_Process.ViewFlags = c.flags;
        view_Process.view_Words.cockpitToCockpit = c.cockpitToCockpit;
        app_FlightFrame({});
        EXPECT_EQ(frame_Process.render_WorldWanted, c.world ? 1 : 0) << c.flags;
        int64_t upper, lower;
        Halves(LastFrame(), &upper, &lower);
        EXPECT_EQ(lower > 640 * 200, c.world) << c.flags << " " << (int)c.cockpitToCockpit;
    }
}

TEST_F(FrameTest, SnapshotRunsOnceAndTakesTheFirstFreeNumber) {
    for (int32_t bytes : {2, 1}) {
        Open(bytes);
        const char* ext = bytes == 2 ? ".RAW" : ".PCX";
        const std::string n0 = std::string("SNAP0000") + ext, n1 = std::string("SNAP0001") + ext,
                          n2 = std::string("SNAP0002") + ext;
        const int32_t counter = screenshot_Process.render_ScreenshotCounter;
        // Looking straight down: no sky is drawn over the filled screen.
        view_State.angles.pitch = 0x1800000;
        FillScreen(bytes == 2 ? 0xF800F800u : 0x2A2A2A2Au);  // red / index 42
        otw_UnlockSurface();
        frame_Flight.render_OneShotAction = 3;
        app_FlightFrame({});
        EXPECT_EQ(frame_Flight.render_OneShotAction, 0);
        app_FlightFrame({});  // the action is not run again
        ASSERT_TRUE(std::filesystem::exists(n0)) << n0;
        EXPECT_FALSE(std::filesystem::exists(n1));
        EXPECT_EQ(screenshot_Process.render_ScreenshotCounter, counter + 1);
        EXPECT_EQ(std::string(screenshot_Process.render_ScreenMessage), "Saved '" + n0 + "'");
        const std::vector<uint8_t> first = ReadFile(n0.c_str());
        if (bytes == 2) {
            // Headerless: 640 x 480 pixels of R, G, B, rows top down.
            ASSERT_EQ(first.size(), 640u * 480u * 3u);
            EXPECT_EQ(first[(size_t)(240 * 640 + 320) * 3 + 0], 0xF8);
            EXPECT_EQ(first[(size_t)(240 * 640 + 320) * 3 + 1], 0);
            EXPECT_EQ(first[(size_t)(240 * 640 + 320) * 3 + 2], 0);
        } else {
            ASSERT_GT(first.size(), 128u + 769u);
            EXPECT_EQ(first[0], 10);
            EXPECT_EQ(first[first.size() - 769], 12);  // the palette follows
        }
        // A second press takes the next number and leaves the first file alone.
        FillScreen(0);
        otw_UnlockSurface();
        frame_Flight.render_OneShotAction = 3;
        app_FlightFrame({});
        EXPECT_TRUE(std::filesystem::exists(n1));
        EXPECT_EQ(ReadFile(n0.c_str()), first);
        EXPECT_EQ(std::string(screenshot_Process.render_ScreenMessage), "Saved '" + n1 + "'");
        // A new run's counter starts again, yet existing files stay.
        screenshot_Process.render_ScreenshotCounter = 0;
        frame_Flight.render_OneShotAction = 3;
        app_FlightFrame({});
        EXPECT_TRUE(std::filesystem::exists(n2));
        EXPECT_EQ(ReadFile(n0.c_str()), first);
        otw_CloseDisplay();
    }
    view_State.angles.pitch = 0;
}

TEST_F(FrameTest, GlareAndVignetteAmountsAndClamps) {
    Open(2);
    // Glare pulls black towards white, the vignette white towards black or red.
    struct Case {
        int32_t glare, kind, level, options;
        bool changes;
        int32_t storedLevel;
    } cases[] = {
        {8 << 8, 0, 0, 0, false, 0},        // glare amount 8: nothing
        {(9 << 8), 0, 0, 0, true, 0},       // 9: tinted
        {-0x7000, 0, 0, 0, false, 0},       // negative: nothing
        {0, 1, 0x8F, 0x100, false, 0x8F},   // vignette amount 8: nothing
        {0, 1, 0x90, 0x100, true, 0x90},    // 9: darkened
        {0, 2, 0x5000, 0x100, true, 0xFFF}, // above 0xFFF: stored back as 0xFFF
        {0, 2, -5, 0x100, false, 0},        // below 0: stored back as 0
        {0, 1, 0x800, 0, false, 0x800},     // without the cockpit layers: untouched
        {0, 0, 0x800, 0x100, false, 0x800}, // no g-effect kind: untouched
    };
    for (const Case& c : cases) {
        const uint32_t fill = c.glare ? 0 : 0xFFFF;
        FillScreen(fill | fill << 16);
        sky_ClientLevel.sky_GlareLevel = c.glare;
        frame_Flight.render_GEffectKind = c.kind;
        frame_Flight.render_GEffectLevel = c.level;
        view_Process.ViewFlags = (uint32_t)c.options;
        render_GlareTint();
        render_VignetteSoft();
        EXPECT_EQ(ScreenAt(320, 240) != fill, c.changes) << c.glare << " " << c.kind << " " << c.level;
        EXPECT_EQ(frame_Flight.render_GEffectLevel, c.storedLevel) << c.level;
        otw_UnlockSurface();
    }
    // In 8 bits neither tint draws.
    otw_CloseDisplay();
    Open(1);
    FillScreen(0x2A2A2A2Au);
    sky_ClientLevel.sky_GlareLevel = 0x7000;
    frame_Flight.render_GEffectKind = 1;
    frame_Flight.render_GEffectLevel = 0xFFF;
    view_Process.ViewFlags = VIEW_OPT_COCKPIT_LAYERS;
    render_GlareTint();
    render_VignetteSoft();
    EXPECT_EQ(ScreenAt(320, 240), 0x2Au);
    otw_UnlockSurface();
}

TEST_F(FrameTest, ShakeMovesTheCentreAndIsUndoneAfterTheFrame) {
    Open(1);
    ASSERT_NE(otw_LockSurface(), nullptr);
    struct Case {
        float request;
        int32_t pixels;
    } cases[] = {{0.5f, 1}, {1.0f, 16}, {3.0f, 16}, {0.75f, 3}, {0.0f, 0}};
    const _DRAW_SURFACE before = dsurf_Process.draw_CurrentSurface, screenBefore = otw_Process.otw_State.screen;
    for (const Case& c : cases) {
        for (int32_t frame = 0; frame < 8; frame++) {
            frame_Process.render_FrameCounter = frame;
            shake_Process.render_ShakeRequest = c.request;
            render_ShakeApply();
            const int32_t dx = dsurf_Process.draw_CurrentSurface.viewX - before.viewX, dy = dsurf_Process.draw_CurrentSurface.viewY - before.viewY;
            EXPECT_EQ(dsurf_Process.draw_CurrentSurface.centreXF - before.centreXF, dx * 128);
            EXPECT_EQ(dsurf_Process.draw_CurrentSurface.centreYF - before.centreYF, dy * 128);
            EXPECT_EQ(otw_Process.otw_State.screen.centreXF - screenBefore.centreXF, dx * 128);
            if (frame == 0) {
                EXPECT_EQ(dx, c.pixels) << c.request;
                EXPECT_EQ(dy, c.pixels) << c.request;
            }
            if (frame == 7) {
                EXPECT_EQ(dx, 0);
                EXPECT_EQ(dy, -c.pixels);
            }
            render_ShakeRemove();
            EXPECT_EQ(shake_Process.render_ShakeRequest, 0.0f);
            EXPECT_EQ(dsurf_Process.draw_CurrentSurface.centreXF, before.centreXF);
            EXPECT_EQ(dsurf_Process.draw_CurrentSurface.centreYF, before.centreYF);
            EXPECT_EQ(dsurf_Process.draw_CurrentSurface.viewX, before.viewX);
            EXPECT_EQ(otw_Process.otw_State.screen.centreYF, screenBefore.centreYF);
            EXPECT_EQ(otw_Process.otw_State.screen.viewY, screenBefore.viewY);
        }
    }
    otw_UnlockSurface();
    // A whole frame shakes as it is handed, puts the centre back and drops
    // the request.
    app_FlightFrame(RenderFrameInput{0, 0, 1.0f, 0});
    EXPECT_EQ(shake_Process.render_ShakeRequest, 0.0f);
    EXPECT_EQ(otw_Process.otw_State.screen.centreXF, screenBefore.centreXF);
    EXPECT_EQ(otw_Process.otw_State.screen.viewX, screenBefore.viewX);
    // So does a shaken frame that first switches between window and full
    // screen (Alt+Enter), which sets the view's window afresh.
    frame_Process.render_FrameCounter = 0;  // the next frame's step moves x
    frame_Flight.render_WindowedToggleRequest = 1;
    app_FlightFrame(RenderFrameInput{0, 0, 1.0f, 0});
    EXPECT_EQ(frame_Flight.render_WindowedToggleRequest, 0);
    EXPECT_EQ(otw_Process.otw_State.screen.centreXF, screenBefore.centreXF);
    EXPECT_EQ(otw_Process.otw_State.screen.viewX, screenBefore.viewX);
}

// The engine message is drawn over the picture where it says, a token a
// line, and only while it is set; without the level's font nothing is drawn.
TEST_F(FrameTest, EngineMessageDrawsOverThePictureWhileSet) {
    Open(1);
    TestFont scanned;
    ASSERT_EQ(scanned.Make(), 0);
    const ScopedValue keepSlots(dsurf_Process.draw_Context.slots);
    for (int32_t slot : {10, 15}) dsurf_Process.draw_Context.slots[slot].index = (uint8_t)(0x40 + slot * 8);
    const ScopedValue keepFont(world_Flight.level.level_Fonts[0], &scanned.font);
    const ScopedValue keepMessage(debug_Process.cheat.dbg_EngineMessage, static_cast<char*>(nullptr));
    static char text[] = "ABC D";
    auto frame = [](char* message) {
        debug_Process.cheat.dbg_EngineMessage = message;
        FillScreen(0);
        otw_UnlockSurface();
        app_FlightFrame({});
        return LastFrame();
    };
    const std::vector<uint32_t> plain = frame(nullptr), lined = frame(text);
    ASSERT_EQ(plain.size(), 640u * 480u);
    ASSERT_EQ(lined.size(), plain.size());
    int32_t changed = 0;
    for (int32_t y = 0; y < 480; y++)
        for (int32_t x = 0; x < 640; x++)
            if (plain[(size_t)y * 640 + x] != lined[(size_t)y * 640 + x]) {
                changed++;
                EXPECT_TRUE(x >= 10 && x < 80 && y >= 10 && y < 48) << x << "," << y;
            }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(frame(nullptr), plain);
    world_Flight.level.level_Fonts[0] = nullptr;
    EXPECT_EQ(frame(text), plain);
}

// Captures the screen: a draw routine marks the frame captured unless the
// entry leaves the hat switch to flight (flag value 2). An entry without a
// routine of its own is the cockpit's to draw, and captures only when the
// cockpit drew it (its player list; the ejection has keys alone).
int g_screenDraws = 0;
void CountingDraw(void) { g_screenDraws++; }

TEST_F(FrameTest, ScreenPassDrawsTheCurrentStateUntilTheFlightEnds) {
    Open(1);
    // The entries as the client's table has them (flags 0, 3 and 1).
    const ScopedValue<ScreenStateEntry[RENDER_SCREEN_STATES]> keepScreens{net_Process.client_screen.render_ScreenStateTable};
    ScreenStateEntry* screens = net_Process.client_screen.render_ScreenStateTable;
    for (int32_t n = 0; n < RENDER_SCREEN_STATES; n++) screens[n] = ScreenStateEntry{};
    screens[7] = ScreenStateEntry{CountingDraw, nullptr, 0};
    screens[6] = ScreenStateEntry{CountingDraw, nullptr, 3};
    screens[RENDER_SCREEN_DEBRIEF] = ScreenStateEntry{CountingDraw, nullptr, 1};
    // The cockpit's: a page it draws, and the ejection's keys alone.
    screens[RENDER_SCREEN_PLAYER_LIST] = ScreenStateEntry{nullptr, nullptr, 0};
    screens[RENDER_SCREEN_EJECT] = ScreenStateEntry{nullptr, nullptr, 1};
    // Over the ending only the debriefing still draws.
    struct Case {
        int32_t state, endOfFlight;
        int draws;
        uint8_t captured;
    } cases[] = {{7, 0, 1, 1}, {6, 0, 1, 0}, {7, 3, 0, 0}, {6, 3, 0, 0}, {RENDER_SCREEN_DEBRIEF, 3, 1, 1}, {0, 0, 0, 0},
                 {RENDER_SCREEN_PLAYER_LIST, 0, 0, 1}, {RENDER_SCREEN_PLAYER_LIST, 3, 0, 0}, {RENDER_SCREEN_EJECT, 0, 0, 0}};
    for (const Case& c : cases) {
        g_screenDraws = 0;
        const ScreenStateEntry* screen = c.state ? &screens[c.state] : nullptr;
        app_FlightFrame(RenderFrameInput{0, 0, 0.0f, c.endOfFlight, screen, c.state == RENDER_SCREEN_DEBRIEF});
        EXPECT_EQ(g_screenDraws, c.draws) << c.state;
        EXPECT_EQ(frame_Process.render_ScreenCaptured, c.captured) << c.state;
    }
    frame_Flight.render_EndOfFlight = 0;
}

// The card path with a card that records its calls: the clear colour
// inside the cloud, the fog colour from the card glare colour, then the
// glare wash's two triangles and the vignette's four.
struct CardTri {
    _HW3D_VERTEX v[3];
    uint32_t colour;
};
std::vector<CardTri> g_cardTris;
std::vector<std::array<int32_t, 4>> g_cardColours;
int g_cardClears = 0;
std::vector<uint8_t> g_cardFrame;
void CardTriangle(const void* a, const void* b, const void* c, uint32_t colour, uint32_t flags, int32_t) {
    if (flags != 0x20000) return;  // the world's triangles are not looked at here
    CardTri t{{*static_cast<const _HW3D_VERTEX*>(a), *static_cast<const _HW3D_VERTEX*>(b),
               *static_cast<const _HW3D_VERTEX*>(c)},
              colour};
    g_cardTris.push_back(t);
}
void CardColour(int32_t reg, int32_t r, int32_t g, int32_t b) { g_cardColours.push_back({reg, r, g, b}); }
void CardClear(void) { g_cardClears++; }
uint8_t* CardLock(int32_t* pitch) {
    *pitch = 640 * 2;
    return g_cardFrame.data();
}
void CardUnlock(void) {}

TEST_F(FrameTest, CardPathClearsWashesAndDarkens) {
    Open(2);
    const ScopedValue keepCard(hw3d_Process.hw3d_Descriptor, _HW3D_DESCRIPTOR{});
    hw3d_Process.hw3d_Descriptor.triangle = CardTriangle;
    hw3d_Process.hw3d_Descriptor.colourRegister = CardColour;
    hw3d_Process.hw3d_Descriptor.clear = CardClear;
    hw3d_Process.hw3d_Descriptor.lock = CardLock;
    hw3d_Process.hw3d_Descriptor.unlock = CardUnlock;
    g_cardFrame.assign(640 * 480 * 2, 0);
    g_cardTris.clear();
    g_cardColours.clear();
    g_cardClears = 0;
    hw3d_Process.hw3d_Active = 1;
    sky_ClientLevel.sky_InsideCloud = 1;
    sky_ClientLevel.sky_ClearColour[0] = 1, sky_ClientLevel.sky_ClearColour[1] = 2, sky_ClientLevel.sky_ClearColour[2] = 3;
    sky_Process.sky_GlareColourCard[0] = 0x10, sky_Process.sky_GlareColourCard[1] = 0x20, sky_Process.sky_GlareColourCard[2] = 0x30;
    sky_ClientLevel.sky_GlareLevel = 0x2000;
    view_Process.ViewFlags = VIEW_OPT_COCKPIT_LAYERS;
    const int32_t frames = frame_Process.render_FrameCounter;
    app_FlightFrame(RenderFrameInput{1, 0x800, 0.0f, 0});
    // Inside the cloud layer the sun clears the glare: no wash in the frame.
    const std::vector<CardTri> frameTris = g_cardTris;
    EXPECT_EQ(sky_ClientLevel.sky_GlareLevel, 0);
    g_cardTris.clear();
    sky_ClientLevel.sky_GlareLevel = 0x2000;
    render_GlareWashCard();
    const std::vector<CardTri> washTris = g_cardTris;
    sky_ClientLevel.sky_GlareLevel = 0;
    hw3d_Process.hw3d_Active = 0;
    sky_ClientLevel.sky_InsideCloud = 0;
    sky_Process.sky_GlareColourCard[0] = sky_Process.sky_GlareColourCard[1] = sky_Process.sky_GlareColourCard[2] = 0xFF;
    EXPECT_EQ(frame_Process.render_FrameCounter, frames + 1);
    EXPECT_EQ(g_cardClears, 1);
    ASSERT_GE(g_cardColours.size(), 2u);
    EXPECT_EQ(g_cardColours[0], (std::array<int32_t, 4>{3, 1, 2, 3}));
    EXPECT_EQ(g_cardColours[1], (std::array<int32_t, 4>{2, 0x10, 0x20, 0x30}));
    ASSERT_EQ(washTris.size(), 2u);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(washTris[i].colour, 0xFFFFFFu);
        for (const _HW3D_VERTEX& v : washTris[i].v) {
            EXPECT_EQ(v.colour, 0x20302010u);
            EXPECT_EQ(v.z, 0x100);
        }
    }
    ASSERT_EQ(frameTris.size(), 4u);
    // Fans from the centre: corners alpha 0x80, the centre 0x40.
    for (int i = 2; i < 6; i++) {
        EXPECT_EQ(frameTris[i - 2].colour, 0u);
        EXPECT_EQ(frameTris[i - 2].v[0].colour, 0x40FFFFFFu);
        EXPECT_EQ(frameTris[i - 2].v[0].x, 320 * 128);
        EXPECT_EQ(frameTris[i - 2].v[1].colour, 0x80FFFFFFu);
        EXPECT_EQ(frameTris[i - 2].v[2].z, 0x1000);
    }
    // The top edge first, the left edge last.
    EXPECT_EQ(frameTris[0].v[1].y, frameTris[0].v[2].y);
    EXPECT_LT(frameTris[0].v[1].y, frameTris[0].v[0].y);
    EXPECT_LT(frameTris[0].v[1].x, frameTris[0].v[2].x);
    EXPECT_EQ(frameTris[3].v[1].x, frameTris[3].v[2].x);
    EXPECT_LT(frameTris[3].v[1].x, frameTris[3].v[0].x);
}

// On the card the world is drawn only above the last rows the 3D cockpit
// takes whole with its opaque triangles (gathered from its model before
// the world, one row left at their top): the card's clip ends there for
// the sky and the terrain and is whole again before the cockpit draws. A
// cockpit that leaves part of a row open, a blended one, or the console's
// blur (which reads the world under the cockpit) keeps the whole clip;
// gathering draws nothing.
std::vector<std::string> g_cardLog;
bool g_inCockpit = false;
int32_t g_cockpitKind = 0;  // 0: covers the rows from 300; 1: blended; 2: short of the last column
void LogWindow(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    g_cardLog.push_back("window " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " + std::to_string(y2));
}
void LogTriangle(const void*, const void*, const void*, uint32_t, uint32_t, int32_t) {
    g_cardLog.push_back(g_inCockpit ? "cockpit" : "world");
}
void LogQuad(const void*, const void*, const void*, const void*, const void*, int32_t) {
    g_cardLog.push_back(g_inCockpit ? "cockpit" : "world");
}
void CockpitTriangles(void) {
    render_Tri.nearPlane = 0x100;
    render_Tri.renderFlags = g_cockpitKind == 1 ? POLY_BLEND : 0;
    const int32_t right = g_cockpitKind == 2 ? 639 * 128 : 700 * 128;
    auto corner = [](int32_t x, int32_t y) {
        RenderVertex v{};
        v.viewZ = 0x10000;
        v.screen.x = x, v.screen.y = y;
        return v;
    };
    RenderVertex a = corner(-60 * 128, 300 * 128), b = corner(right, 300 * 128), c = corner(right, 600 * 128),
                 d = corner(-60 * 128, 600 * 128);
    render_TriangleSubmit(&a, &b, &c, 0x40);
    render_TriangleSubmit(&a, &c, &d, 0x40);
}

// The card's world as the flight's frame draws it, with this test's cockpit
// as the 3D cockpit's model and pass.
void CardWorldUnderCockpit(void) {
    render_FrameStart({});
    render_CardWorldStart();
    render_ViewedObjectHide();
    int32_t coverTop = otw_Process.otw_State.screen.clipY2;
    if (render_CoverWanted()) {
        render_CoverStart();
        CockpitTriangles();
        coverTop = render_CoverFinish();
    }
    render_CardWorld(coverTop);
    if (render_CockpitWanted()) {
        g_inCockpit = true;
        CockpitTriangles();
        g_inCockpit = false;
    }
    render_FrameFinish();
}

TEST_F(FrameTest, CardWorldStopsAboveTheRowsTheCockpitCovers) {
    Open(2);
    const ScopedValue keepCard(hw3d_Process.hw3d_Descriptor, _HW3D_DESCRIPTOR{});
    const ScopedValue keepTri(render_Tri, RenderTriangleState{});
    hw3d_Process.hw3d_Descriptor.viewWindow = LogWindow;
    hw3d_Process.hw3d_Descriptor.triangle = LogTriangle;
    hw3d_Process.hw3d_Descriptor.quad = LogQuad;
    hw3d_Process.hw3d_Descriptor.lock = CardLock;
    hw3d_Process.hw3d_Descriptor.unlock = CardUnlock;
    g_cardFrame.assign(640 * 480 * 2, 0);
    static ObjectRecord player{};
    static ObjectRecord* playerSlot = &player;
    frame_hooks_Process.render_ViewSource.playerObject = &playerSlot;
    view_Process.ViewedObject = &player;
    view_Process.ViewFlags = VIEW_OPT_COCKPIT_LAYERS;
    hw3d_Process.hw3d_Active = 1;
    const struct {
        int32_t kind;
        bool blur;
        int32_t bottom;  // the world's clip; 480: none set (the view's own, rows 2 to 477)
    } cases[] = {{0, false, 301}, {1, false, 480}, {2, false, 480}, {0, true, 480}};
    for (const auto& c : cases) {
        g_cockpitKind = c.kind;
        cvar_Set(CVAR_BLUR, c.blur ? 1 : 0);
        g_cardLog.clear();
        CardWorldUnderCockpit();
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " blur " << c.blur);
        const auto world = std::find(g_cardLog.begin(), g_cardLog.end(), "world");
        const auto first = std::find(g_cardLog.begin(), g_cardLog.end(), "cockpit");
        ASSERT_NE(world, g_cardLog.end());
        ASSERT_NE(first, g_cardLog.end());
        EXPECT_EQ(std::count(g_cardLog.begin(), g_cardLog.end(), "cockpit"), 2);
        if (c.bottom == 480) {
            EXPECT_EQ(std::count_if(g_cardLog.begin(), g_cardLog.end(), [](const std::string& e) { return e.rfind("window", 0) == 0; }), 0);
            continue;
        }
        const _DRAW_SURFACE& view = otw_Process.otw_State.screen;
        const std::string rows = "window 0 " + std::to_string(view.clipY1) + " 640 ";
        const auto cut = std::find(g_cardLog.begin(), g_cardLog.end(), rows + std::to_string(c.bottom));
        const auto whole = std::find(g_cardLog.begin(), g_cardLog.end(), rows + std::to_string(view.clipY2));
        ASSERT_NE(cut, g_cardLog.end());
        ASSERT_NE(whole, g_cardLog.end());
        EXPECT_LT(cut, world);
        EXPECT_LT(world, whole);
        EXPECT_LT(whole, first);
    }
    cvar_Set(CVAR_BLUR, 0);
    hw3d_Process.hw3d_Active = 0;
    frame_hooks_Process.render_ViewSource.playerObject = nullptr;
}

}  // namespace
