// The 3D-card driver binding with real libraries: the project's card
// (libhw_pexl.so, through OpenGL where it can), its software card
// (libhw_soft.so) and the two faulty ones built for these tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "display/hw3d.h"
#include "display/hw3d_draw.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/vid.h"
#include "fixtures/dirs.h"
#include "platform/display.h"
#include "platform/dynlib.h"
#include "platform/window.h"

#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRX_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define KRX_TEST_ASAN 1
#endif
#if defined(KRX_TEST_ASAN)
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

namespace {

// The bytes the process holds from the heap (the sanitizer's count where
// it owns the heap).
size_t HeapInUse(void) {
#if defined(KRX_TEST_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

struct Presented {
    int32_t count = 0;
    int32_t width = 0, height = 0, pitch = 0, bits = 0;
    std::vector<uint8_t> pixels;
} g_presented;

int32_t TestPresent(const void* pixels, int32_t width, int32_t height, int32_t pitch, int32_t bits) {
    g_presented.count++;
    g_presented.width = width, g_presented.height = height, g_presented.pitch = pitch, g_presented.bits = bits;
    const auto* p = static_cast<const uint8_t*>(pixels);
    g_presented.pixels.assign(p, p + (size_t)pitch * (size_t)height);
    return 0;
}
const _HW3D_HOST kTestHost = {(int32_t)sizeof(_HW3D_HOST), TestPresent};

class Hw3dTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The OpenGL path is what the default library is tested on, also
        // where the only OpenGL is a software one.
        setenv("KRX_HW3D_SOFTGL", "1", 1);
        plat_LibrarySetDir(test_BinDir().c_str());
        g_presented = Presented{};
    }
    void TearDown() override {
        hw3d_Unload();
        plat_LibrarySetDir(nullptr);
        unsetenv("KRX_HW3D_SOFTGL");
    }

    // Loads the software card with the test's present routine, enables it
    // and sets a 16-bit mode.
    void CardOn(int32_t width = 640, int32_t height = 480) {
        ASSERT_EQ(hw3d_Load(reinterpret_cast<uintptr_t>(&kTestHost), 0, "hw_pexl.dll"), 0);
        ASSERT_EQ(hw3d_Enable(), 0);
        ASSERT_EQ(hw3d_Process.hw3d_Descriptor.setMode(width, height, 16, 1), 0);
    }
    static uint16_t PixelAt(int32_t x, int32_t y) {
        uint16_t v;
        memcpy(&v, g_presented.pixels.data() + (size_t)y * g_presented.pitch + (size_t)x * 2, 2);
        return v;
    }
};

// The drawing tests run on both working libraries: the same picture from
// the OpenGL path and the software card.
class Hw3dCardTest : public Hw3dTest, public ::testing::WithParamInterface<const char*> {
protected:
    void CardOn(int32_t width = 640, int32_t height = 480) {
        ASSERT_EQ(hw3d_Load(reinterpret_cast<uintptr_t>(&kTestHost), 0, GetParam()), 0);
        ASSERT_EQ(hw3d_Enable(), 0);
        ASSERT_EQ(hw3d_Process.hw3d_Descriptor.setMode(width, height, 16, 1), 0);
        // The OpenGL path starts at the first mode set; its description
        // says whether it did.
        const char* what = reinterpret_cast<const char*>(hw3d_Process.hw3d_Descriptor.control(HW3D_CTL_DESCRIPTION));
        if (strcmp(GetParam(), "hw_pexl.dll") == 0 && (!what || !strstr(what, "OpenGL")))
            GTEST_SKIP() << "no OpenGL here";
    }
};
INSTANTIATE_TEST_SUITE_P(Libraries, Hw3dCardTest, ::testing::Values("hw_pexl.dll", "hw_soft.dll"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                             return std::string(i.param[3] == 'p' ? "OpenGL" : "Software");
                         });

_HW3D_VERTEX Vertex(int32_t x, int32_t y, uint32_t colour = 0xFF7F7F7F) {
    _HW3D_VERTEX v{};
    v.x = x * 128, v.y = y * 128, v.weight = 256, v.colour = colour;
    return v;
}

TEST_F(Hw3dTest, LoadsTheSoftwareCardAndBindsEveryEntry) {
    // The settings' name, in any case, stands for libhw_pexl.so beside us.
    ASSERT_EQ(hw3d_Load(0, 0, "HW_Pexl.DLL"), 0);
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 1);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 0);
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    EXPECT_EQ(d.size, 132);
    const void* entries[] = {
        d.state, (void*)d.enable, (void*)d.setMode, (void*)d.modeTest, (void*)d.disable, (void*)d.control,
        (void*)d.selectPalette, (void*)d.setColour, (void*)d.setValue, (void*)d.viewWindow, (void*)d.screenRect,
        (void*)d.uploadImage, (void*)d.prepareImage, (void*)d.afterSwap, (void*)d.clear, (void*)d.swap,
        (void*)d.setState, (void*)d.triangle, (void*)d.quad, (void*)d.line, (void*)d.shadedRect, (void*)d.lock,
        (void*)d.unlock, (void*)d.readCounters, (void*)d.colourRegister, (void*)d.option, (void*)d.recordList,
    };
    for (size_t i = 0; i < sizeof entries / sizeof entries[0]; i++) EXPECT_NE(entries[i], nullptr) << "entry " << i;

    EXPECT_EQ(d.control(HW3D_CTL_VERSION), 16);
    EXPECT_EQ(d.control(HW3D_CTL_MODE_COUNT), 3);
    EXPECT_STREQ(reinterpret_cast<const char*>(d.control(HW3D_CTL_MODE_NAME + 2)), "Up to 640x480");
    EXPECT_NE(reinterpret_cast<const char*>(d.control(HW3D_CTL_DESCRIPTION)), nullptr);
    EXPECT_NE(reinterpret_cast<const char*>(d.control(HW3D_CTL_TEXT2)), nullptr);
    EXPECT_EQ(d.control(HW3D_CTL_MODE_NAME + 3), 0);  // past the list
    EXPECT_EQ(d.control(HW3D_CTL_NO_CURSOR_CLIP), 0);

    // The program writes the palette pointer into the library's state.
    uint8_t palette[768] = {};
    hw3d_SetStatePalette(palette);
    EXPECT_EQ(static_cast<_HW3D_STATE*>(d.state)->palette, palette);
    EXPECT_NE(static_cast<_HW3D_STATE*>(d.state)->frameAccess, 0);

    hw3d_Unload();
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 0);
    EXPECT_EQ(hw3d_Process.hw3d_Descriptor.control, nullptr);  // nothing of the freed library stays callable
    hw3d_SetStatePalette(palette);                // and nothing is written through it
}

TEST_F(Hw3dTest, LoadFailuresGiveTheirCodes) {
    struct Case {
        const char* name;
        int32_t result;
    } cases[] = {
        {"hw_missing.dll", -2},  // no such file
        {"hw_broken.dll", -3},   // no hw3d_GetDescriptor
        {"hw_refuse.dll", -4},   // the library's own answer
        {"", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hw3d_Load(0, 0, c.name), c.result);
        EXPECT_EQ(hw3d_Process.hw3d_Loaded, 0);
        EXPECT_EQ(hw3d_Process.hw3d_Descriptor.enable, nullptr);
        EXPECT_EQ(hw3d_Enable(), -1);
    }
    EXPECT_EQ(hw3d_Load(0, 0, nullptr), -2);
}

// The default library starts its look for a GPU (a process that loads EGL)
// only where the device folder holds a node a GPU's driver works through.
TEST_F(Hw3dTest, TheLookForAGpuNeedsAGpusDeviceNode) {
    PlatLibrary* lib = plat_LibraryLoad("hw_pexl.dll");
    ASSERT_NE(lib, nullptr);
    auto seen = reinterpret_cast<bool (*)(const char*)>(plat_LibrarySymbol(lib, "gl_GpuNodeSeen"));
    if (!seen) {
        plat_LibraryFree(lib);
        GTEST_SKIP() << "the library was built without OpenGL";
    }
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("krx_devnodes_" + std::to_string(getpid()));
    struct Case {
        std::vector<const char*> entries;  // files; a name ending in '/' is a folder
        bool gpu;
    } cases[] = {
        {{}, false},
        {{"null", "tty0", "fb0", "kvm", "dri/"}, false},  // no GPU's node, an empty dri/
        {{"dri/", "dri/by-path/"}, false},
        {{"dri"}, false},  // not a folder
        {{"dri/", "dri/renderD128"}, true},
        {{"dri/", "dri/card0"}, true},
        {{"nvidiactl"}, true},
        {{"nvidia0", "null"}, true},
        {{"dxg"}, true},
        {{"dxgkrnl"}, false},
    };
    for (const Case& c : cases) {
        std::string names;
        for (const char* e : c.entries) names += std::string(e) + " ";
        SCOPED_TRACE(names);
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        for (const std::string e : c.entries) {
            if (e.back() == '/')
                std::filesystem::create_directories(root / e);
            else
                std::ofstream(root / e).put('x');
        }
        EXPECT_EQ(seen(root.c_str()), c.gpu);
    }
    std::filesystem::remove_all(root);
    EXPECT_FALSE(seen(root.c_str()));  // no folder, no node
    plat_LibraryFree(lib);
}

TEST_F(Hw3dTest, OptionalEntriesAndTheDescriptorHeader) {
    // Held open here, so its counters outlive hw3d_Unload.
    PlatLibrary* lib = plat_LibraryLoad("hw_refuse.dll");
    ASSERT_NE(lib, nullptr);
    auto setAnswer = reinterpret_cast<void (*)(int32_t)>(plat_LibrarySymbol(lib, "hwtest_SetAnswer"));
    auto seenSize = reinterpret_cast<int32_t (*)(void)>(plat_LibrarySymbol(lib, "hwtest_SeenSize"));
    auto seenVersion = reinterpret_cast<int32_t (*)(void)>(plat_LibrarySymbol(lib, "hwtest_SeenVersion"));
    ASSERT_TRUE(setAnswer && seenSize && seenVersion);

    hw3d_Process.hw3d_Descriptor.size = 0;
    setAnswer(0);
    // Without hw3d_InitOnce the load is 0; without hw3d_UninitOnce it unloads.
    EXPECT_EQ(hw3d_Load(0, 0, "hw_refuse.dll"), 0);
    EXPECT_EQ(seenSize(), 132);
    EXPECT_EQ(seenVersion(), 257);
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 1);
    EXPECT_EQ(hw3d_Enable(), 0);
    hw3d_Unload();
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 0);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 0);

    // A positive code of the library's own is a refusal too.
    setAnswer(7);
    EXPECT_EQ(hw3d_Load(0, 0, "hw_refuse.dll"), 7);
    EXPECT_EQ(hw3d_Process.hw3d_Loaded, 0);
    plat_LibraryFree(lib);
}

TEST_F(Hw3dTest, EnableAndDisableFollowTheCard) {
    vid_Process.vid_State.redMask = 0x7C00, vid_Process.vid_State.greenMask = 0x03E0, vid_Process.vid_State.blueMask = 0x001F;
    EXPECT_EQ(hw3d_Enable(), -1);  // no library: nothing changes
    EXPECT_EQ(vid_Process.vid_State.redMask, 0x7C00u);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 0);

    ASSERT_EQ(hw3d_Load(0, 0, "hw_pexl.dll"), 0);
    EXPECT_EQ(hw3d_Process.hw3d_Descriptor.setMode(640, 480, 16, 1), -1);  // not before it is enabled
    ASSERT_EQ(hw3d_Enable(), 0);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 1);
    EXPECT_EQ(vid_Process.vid_State.redMask, 0xF800u);
    EXPECT_EQ(vid_Process.vid_State.greenMask, 0x07E0u);
    EXPECT_EQ(vid_Process.vid_State.blueMask, 0x001Fu);

    int32_t pitch = 0;
    ASSERT_EQ(hw3d_Process.hw3d_Descriptor.setMode(800, 600, 16, 1), 0);
    uint8_t* frame = hw3d_Process.hw3d_Descriptor.lock(&pitch);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pitch, 1600);
    frame[(size_t)599 * pitch + 1599] = 0xAB;  // the whole frame is ours
    hw3d_Process.hw3d_Descriptor.unlock();

    hw3d_Disable();
    EXPECT_EQ(hw3d_Process.hw3d_Active, 0);
    EXPECT_EQ(hw3d_Process.hw3d_Descriptor.lock(&pitch), nullptr);  // the card let its frame go
    EXPECT_EQ(hw3d_Enable(), 0);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 1);
    hw3d_Unload();  // disables on the way out
    EXPECT_EQ(hw3d_Process.hw3d_Active, 0);
}

TEST_F(Hw3dTest, ModesFollowTheChosenDevice) {
    ASSERT_EQ(hw3d_Load(0, 0, "hw_pexl.dll"), 0);
    ASSERT_EQ(hw3d_Enable(), 0);
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    // Device 0 takes up to 1024x768: the two modes the options screen asks.
    EXPECT_EQ(d.modeTest(1024, 768, 16, 0), 0);
    EXPECT_EQ(d.modeTest(640, 480, 16, 0), 0);
    EXPECT_NE(d.modeTest(640, 480, 8, 0), 0);
    EXPECT_NE(d.modeTest(700, 500, 16, 0), 0);
    // A size off the list or 32-bit drawing: refused exactly, taken inexactly.
    EXPECT_LT(d.setMode(700, 500, 16, 1), 0);
    EXPECT_EQ(d.setMode(700, 500, 16, 0), 0);
    EXPECT_LT(d.setMode(640, 480, 32, 1), 0);
    EXPECT_EQ(d.setMode(640, 480, 32, 0), 0);
    EXPECT_EQ(d.control(HW3D_CTL_RED_MASK), 0xFF0000);
    int32_t pitch = 0;
    ASSERT_NE(d.lock(&pitch), nullptr);
    EXPECT_EQ(pitch, 640 * 4);
    d.unlock();

    EXPECT_EQ(d.control(HW3D_CTL_MODE_SELECT + 2), 0);  // up to 640x480
    EXPECT_NE(d.modeTest(1024, 768, 16, 0), 0);
    EXPECT_LT(d.setMode(1024, 768, 16, 0), 0);
    EXPECT_EQ(d.setMode(640, 480, 16, 1), 0);
    EXPECT_EQ(d.control(HW3D_CTL_RED_MASK), 0xF800);
    EXPECT_LT(d.setMode(0, 480, 16, 0), 0);
}

TEST_P(Hw3dCardTest, CardDrawsAndPresentsThroughTheHost) {
    CardOn();
    if (IsSkipped()) return;
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    d.colourRegister(3, 0, 0, 255);  // the clear colour
    d.clear();
    _HW3D_VERTEX a = Vertex(10, 10), b = Vertex(110, 10), c = Vertex(10, 110);
    d.triangle(&a, &b, &c, 0x00FF00, 0x80000, 0);
    _HW3D_VERTEX l1 = Vertex(200, 300), l2 = Vertex(300, 300);
    d.line(&l1, &l2, 0x0000FF, 4, 0);  // red, as 0x00BBGGRR
    // A line that leaves the screen by millions of pixels is cut, not walked.
    _HW3D_VERTEX far1 = Vertex(0, 400), far2 = Vertex(1 << 23, 400);
    d.line(&far1, &far2, 0xFFFFFF, 4, 0);
    d.swap();
    d.afterSwap();

    ASSERT_EQ(g_presented.count, 1);
    EXPECT_EQ(g_presented.width, 640);
    EXPECT_EQ(g_presented.height, 480);
    EXPECT_EQ(g_presented.bits, 16);
    EXPECT_EQ(PixelAt(600, 20), 0x001F);   // cleared to blue
    EXPECT_EQ(PixelAt(20, 20), 0x07E0);    // inside the triangle
    EXPECT_EQ(PixelAt(100, 100), 0x001F);  // past its long edge
    EXPECT_EQ(PixelAt(250, 300), 0xF800);
    EXPECT_EQ(PixelAt(639, 400), 0xFFFF);

    // The view window clips the primitives.
    d.viewWindow(0, 0, 50, 50);
    // An untextured quad is white under its corners' colours.
    _HW3D_VERTEX q1 = Vertex(0, 0, 0x000080), q2 = Vertex(639, 0, 0x000080), q3 = Vertex(639, 479, 0x000080),
                 q4 = Vertex(0, 479, 0x000080);
    d.quad(&q1, &q2, &q3, &q4, nullptr, 0);
    d.shadedRect(600, 0, 640, 10, 8);  // halves the blue
    d.swap();
    EXPECT_EQ(PixelAt(49, 49), 0xF800);
    EXPECT_EQ(PixelAt(60, 20), 0x07E0);  // outside the window: the triangle stays
    EXPECT_EQ(PixelAt(620, 5), 0x000F);

    int32_t frames = 0, triangles = 0, lines = 0;
    d.readCounters(&frames, &triangles, &lines);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(triangles, 3);
    EXPECT_EQ(lines, 2);
    d.control(HW3D_CTL_RESET);
    d.readCounters(&frames, &triangles, &lines);
    EXPECT_EQ(frames + triangles + lines, 0);
    EXPECT_NE(d.option(HW3D_OPTION_LEVEL, 3), 0);  // level start then sets its colour registers
}

// Textured quads: texels read through the state's palette, shaded by the
// corners (128 as it is), texel 0 left out when transparent, fogged towards
// the colour entry's colour, blended by the word, and mapped in perspective.
TEST_P(Hw3dCardTest, CardTexturesShadeFogAndBlend) {
    CardOn();
    if (IsSkipped()) return;
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    uint8_t palette[768] = {};
    palette[3] = 255;      // 1 red
    palette[7] = 255;      // 2 green
    palette[11] = 255;     // 3 blue
    palette[12] = 255, palette[13] = 255, palette[14] = 255;  // 4 white
    static_cast<_HW3D_STATE*>(d.state)->palette = palette;
    const uint8_t texels[4] = {1, 2, 3, 0};
    _HW3D_TEXTURE tex = {texels, 1, 1, 0};
    // A 100 x 100 quad at (x, 0) with u and v 0..65536 across; each texel
    // covers 50 x 50 pixels.
    auto quad = [&](int32_t x, uint32_t colour, int32_t fog, int32_t word, int32_t zLeft = 0, int32_t zRight = 0) {
        _HW3D_VERTEX v[4] = {Vertex(x, 0, colour), Vertex(x + 100, 0, colour), Vertex(x + 100, 100, colour),
                             Vertex(x, 100, colour)};
        const int32_t u[4] = {0, 65536, 65536, 0}, w[4] = {0, 0, 65536, 65536};
        for (int i = 0; i < 4; i++) {
            v[i].reserved[0] = u[i], v[i].reserved[1] = w[i], v[i].reserved[2] = fog;
            v[i].z = u[i] ? zRight : zLeft;
        }
        d.quad(&v[0], &v[1], &v[2], &v[3], &tex, word);
    };
    d.colourRegister(3, 0, 255, 255);
    d.clear();
    quad(0, 0x808080, 0, 0);
    tex.renderFlags = HW3D_FLAG_TRANSPARENT;
    quad(100, 0x404040, 0, 0);
    d.setColour(0, 0, 255);
    quad(200, 0x808080, 255, 0);
    tex.renderFlags = HW3D_FLAG_ALPHA;
    quad(300, 0xFFFFFF, 0, 128);
    tex.renderFlags = 0;
    quad(400, 0x808080, 0, 0, 0x10000, 0x40000);  // the right edge four times as far
    // A blended intensity texture covers by its texels: 0 leaves the clear
    // colour, 255 blends its white at the triangle's alpha.
    const uint8_t cover[4] = {255, 0, 0, 255};
    _HW3D_TEXTURE cloud = {cover, 1, 1, HW3D_FLAG_INTENSITY | HW3D_FLAG_ALPHA};
    {
        _HW3D_VERTEX v[4] = {Vertex(500, 0, 0xFFFFFF), Vertex(600, 0, 0xFFFFFF), Vertex(600, 100, 0xFFFFFF),
                             Vertex(500, 100, 0xFFFFFF)};
        const int32_t u[4] = {0, 65536, 65536, 0}, w[4] = {0, 0, 65536, 65536};
        for (int i = 0; i < 4; i++) v[i].reserved[0] = u[i], v[i].reserved[1] = w[i];
        d.quad(&v[0], &v[1], &v[2], &v[3], &cloud, 128);
    }
    d.swap();
    struct Case {
        int32_t x, y;
        uint16_t pixel;
    };
    const Case cases[] = {
        {25, 25, 0xF800}, {75, 25, 0x07E0}, {25, 75, 0x001F}, {75, 75, 0x0000},  // texels as they are
        {125, 25, 0xA000}, {175, 75, 0x07FF},  // light level 8 of 16 (63 %); texel 0 left out
        {225, 25, 0x001F},                                                      // all fog
        {325, 25, 0x83EF},                                                      // half blended over the clear
        {460, 25, 0xF800}, {495, 25, 0x07E0},  // perspective: 60% across is still the near texel
        {575, 25, 0x07FF}, {525, 75, 0x07FF},  // no cover: the clear colour
    };
    for (const Case& c : cases) EXPECT_EQ(PixelAt(c.x, c.y), c.pixel) << c.x << "," << c.y;
    // Full cover: white half over the clear colour.
    EXPECT_NE(PixelAt(525, 25), 0x07FF);
    EXPECT_EQ(PixelAt(525, 25) >> 11, 16);  // red 128 of 255
}

// A grey corner below 128 is a light level, taken in linear light as the
// software renderer's light rows take it: a channel keeps (grey / 128) to
// the power 2/3 of itself (level 1 of 16 about 16 %, where a plain product
// would leave 6 %). A coloured corner, and any corner of 128 and more,
// modulates the channel as it is.
TEST_P(Hw3dCardTest, GreyCornersDarkenInLinearLight) {
    CardOn();
    if (IsSkipped()) return;
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    struct Case {
        uint32_t corner;  // 0x00BBGGRR, on a white triangle
        double red;       // the share of full red expected
    } const cases[] = {
        {0x080808, 0.157}, {0x404040, 0.630}, {0x707070, 0.915}, {0x808080, 1.0}, {0x000000, 0.0},
        {0x804040, 0.5},  // not grey: as it is
    };
    for (const Case& k : cases) {
        d.colourRegister(3, 0, 0, 0);
        d.clear();
        const _HW3D_VERTEX a = Vertex(0, 0, k.corner), b = Vertex(100, 0, k.corner), c = Vertex(0, 100, k.corner);
        d.triangle(&a, &b, &c, 0xFFFFFF, 0, 0);
        d.swap();
        EXPECT_NEAR((PixelAt(20, 20) >> 11) / 31.0, k.red, 1.5 / 31) << std::hex << k.corner;
    }
}

// Clouds: an intensity texture blended by its corners' alpha covers by each
// texel too, in the corners' colour (255 as it is), over what lies under it
// channel by channel: a thin texel lays a thin veil of that colour, not of a
// darker one (which gave every cloud a rim darker than the sky about it).
TEST_P(Hw3dCardTest, CloudsCoverByTexelAndCornerAlpha) {
    CardOn();
    if (IsSkipped()) return;
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    const int32_t under[3] = {0, 252, 248};  // 0x07FF
    d.colourRegister(3, under[0], under[1], under[2]);
    d.clear();
    const uint8_t density[4] = {255, 128, 64, 0};
    _HW3D_TEXTURE cloud = {density, 1, 1, HW3D_FLAG_INTENSITY | HW3D_FLAG_ALPHA};
    const uint32_t colours[2] = {0x80FF40A0, 0xC0FFFFFF};  // 0xAABBGGRR
    for (int32_t q = 0; q < 2; q++) {
        const int32_t x = q * 100;
        _HW3D_VERTEX v[4] = {Vertex(x, 0, colours[q]), Vertex(x + 100, 0, colours[q]), Vertex(x + 100, 100, colours[q]),
                             Vertex(x, 100, colours[q])};
        const int32_t u[4] = {0, 65536, 65536, 0}, w[4] = {0, 0, 65536, 65536};
        for (int i = 0; i < 4; i++) v[i].reserved[0] = u[i], v[i].reserved[1] = w[i];
        d.quad(&v[0], &v[1], &v[2], &v[3], &cloud, 0);
    }
    d.swap();
    for (int32_t q = 0; q < 2; q++)
        for (int32_t t = 0; t < 4; t++) {
            const int32_t px = q * 100 + (t % 2) * 50 + 25, py = (t / 2) * 50 + 25;
            const int32_t alpha = (int32_t)(colours[q] >> 24) * density[t] / 255;
            const uint32_t p = PixelAt(px, py);
            const int32_t got[3] = {(int32_t)(p >> 11) << 3, (int32_t)(p >> 5 & 0x3F) << 2, (int32_t)(p & 0x1F) << 3};
            for (int32_t k = 0; k < 3; k++) {
                const int32_t colour = (int32_t)(colours[q] >> (8 * k) & 0xFF);
                const int32_t want = (colour * alpha + under[k] * (255 - alpha)) / 255;
                EXPECT_NEAR(got[k], want, 10) << "quad " << q << " texel " << t << " channel " << k;
            }
        }
    // Beside and below the clouds the frame is as it was.
    int32_t touched = 0;
    for (int32_t y = 0; y < 110; y++)
        for (int32_t x = 0; x < 220; x++)
            if ((x >= 200 || y >= 100) && PixelAt(x, y) != 0x07FF) touched++;
    EXPECT_EQ(touched, 0);
}

// A mesh of triangles sharing their edges, blended at half over black:
// every pixel of the mesh is drawn exactly once (a gap stays black, a pixel
// drawn twice is brighter), whichever way a triangle turns, and pixels
// outside it are left alone. The inner corners sit at odd sub-pixel places,
// some on pixel centres, and their depths differ. The cells are 37 pixels
// wide, then one and two pixels, whose triangles each lie within a few
// pixels (a far model's faces): many of those cover no pixel centre, and
// the others must each keep theirs (no gaps; a pixel where such corners
// meet on its centre may be drawn twice, so doubles are counted on the
// wide cells only).
TEST_P(Hw3dCardTest, SharedEdgesCoverEachPixelOnce) {
    CardOn();
    if (IsSkipped()) return;
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    struct Mesh {
        int kCols, kRows, kCell;
        bool once;
    };
    for (const Mesh m : {Mesh{9, 7, 37, true}, Mesh{120, 90, 2, false}, Mesh{200, 150, 1, false}}) {
        SCOPED_TRACE(m.kCell);
        const int kCols = m.kCols, kRows = m.kRows, kCell = m.kCell;
        constexpr int kLeft = 20, kTop = 20;
        d.colourRegister(3, 0, 0, 0);
        d.clear();
        std::vector<std::vector<_HW3D_VERTEX>> grid(kRows + 1, std::vector<_HW3D_VERTEX>(kCols + 1));
        uint32_t seed = 12345;
        auto next = [&seed](int32_t n) { return (int32_t)((seed = seed * 1103515245u + 12345u) >> 16) % n; };
        for (int r = 0; r <= kRows; r++)
            for (int c = 0; c <= kCols; c++) {
                _HW3D_VERTEX& v = grid[r][c];
                v = Vertex(kLeft + c * kCell, kTop + r * kCell, 0x80FFFFFF);
                if (r > 0 && r < kRows && c > 0 && c < kCols) {
                    // Up to a third of a cell off, every fourth on a pixel centre.
                    const int32_t spread = kCell * 128 / 3;
                    v.x += next(4) == 0 ? 64 : next(2 * spread) - spread;
                    v.y += next(4) == 0 ? 64 : next(2 * spread) - spread;
                }
                v.z = 0x8000 + next(0x40000);
            }
        auto mesh = [&](uint32_t flags) {
            for (int r = 0; r < kRows; r++)
                for (int c = 0; c < kCols; c++) {
                    const _HW3D_VERTEX *a = &grid[r][c], *b = &grid[r][c + 1], *e = &grid[r + 1][c + 1], *f = &grid[r + 1][c];
                    if ((r + c) % 2) {
                        d.triangle(a, b, e, 0xFFFFFF, flags, 0);
                        d.triangle(f, e, a, 0xFFFFFF, flags, 0);  // turned the other way
                    } else {
                        d.triangle(a, b, f, 0xFFFFFF, flags, 0);
                        d.triangle(b, e, f, 0xFFFFFF, flags, 0);
                    }
                }
            d.swap();
        };
        // Red levels (of 31) inside the mesh that are not `want`, and outside
        // it that are not black.
        auto count = [&](int32_t lo, int32_t hi, int32_t* below, int32_t* above, int32_t* outside) {
            *below = *above = *outside = 0;
            for (int32_t y = 0; y < kTop + kRows * kCell + 10; y++)
                for (int32_t x = 0; x < kLeft + kCols * kCell + 10; x++) {
                    const int32_t red = PixelAt(x, y) >> 11;
                    const bool in = x >= kLeft && x < kLeft + kCols * kCell && y >= kTop && y < kTop + kRows * kCell;
                    if (!in) *outside += red != 0;
                    else if (red < lo) ++*below;
                    else if (red > hi) ++*above;
                }
        };
        int32_t gaps, doubles, outside;
        mesh(HW3D_FLAG_ALPHA);
        count(15, 16, &gaps, &doubles, &outside);
        EXPECT_EQ(gaps, 0);
        if (m.once) EXPECT_EQ(doubles, 0);
        EXPECT_EQ(outside, 0);
        // Opaque, the same mesh leaves no pixel of it unpainted.
        d.clear();
        mesh(0);
        count(31, 31, &gaps, &doubles, &outside);
        EXPECT_EQ(gaps, 0);
        EXPECT_EQ(outside, 0);
    }
}

// Corner colours are interpolated in perspective: on a quad whose right
// edge is four times as far, 60% across the screen is only about a quarter
// of the way in depth, so the colour there is still mostly the near one.
// Grey corners (the three channels alike) move every channel so.
TEST_P(Hw3dCardTest, CornerColoursFollowPerspective) {
    CardOn();
    if (IsSkipped()) return;
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    d.colourRegister(3, 0, 0, 0);
    struct Case {
        uint32_t right;          // the right corners' colour (0x00BBGGRR); the left ones are black
        bool green, blue;        // whether those channels follow red
    } const cases[] = {{0x000080, false, false}, {0x808080, true, true}};
    for (const Case& k : cases) {
        d.clear();
        _HW3D_VERTEX v[4] = {Vertex(0, 0, 0x000000), Vertex(200, 0, k.right), Vertex(200, 50, k.right), Vertex(0, 50, 0x000000)};
        v[0].z = v[3].z = 0x10000;
        v[1].z = v[2].z = 0x40000;
        d.quad(&v[0], &v[1], &v[2], &v[3], nullptr, 0);
        d.swap();
        // t = (0.6 / 4) / (0.4 + 0.6 / 4) = 0.27 of the way: about 70 of 255
        // (straight across the screen it would be 153).
        for (const int32_t x : {120, 199}) {
            const uint32_t p = PixelAt(x, 25);
            const int32_t want = x == 120 ? 70 : 248, slack = x == 120 ? 12 : 8;
            EXPECT_NEAR((int32_t)(p >> 11) << 3, want, slack) << std::hex << k.right << std::dec << " at " << x;
            EXPECT_NEAR((int32_t)(p >> 5 & 0x3F) << 2, k.green ? want : 0, slack) << std::hex << k.right << std::dec << " at " << x;
            EXPECT_NEAR((int32_t)(p & 0x1F) << 3, k.blue ? want : 0, slack) << std::hex << k.right << std::dec << " at " << x;
        }
    }
}

// Without depth, corner colours run straight across: every channel at its
// share of the way, and a colour past full (255 is about twice 128) stops
// at full rather than wrapping.
TEST_P(Hw3dCardTest, CornerColoursRunStraightWithoutDepth) {
    CardOn();
    if (IsSkipped()) return;
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    d.colourRegister(3, 0, 0, 0);
    struct Case {
        uint32_t right;  // the right corners' colour (0x00BBGGRR); the left ones are black
        int32_t x;
        int32_t r, g, b;  // of 255
    } const cases[] = {
        {0x808080, 100, 127, 127, 127}, {0x808080, 190, 242, 242, 242},
        {0x406080, 100, 127, 95, 63},   // each channel by its own corner value
        {0xFFFFFF, 150, 255, 255, 255},  // past full
    };
    for (const Case& k : cases) {
        d.clear();
        _HW3D_VERTEX v[4] = {Vertex(0, 0, 0), Vertex(200, 0, k.right), Vertex(200, 50, k.right), Vertex(0, 50, 0)};
        d.quad(&v[0], &v[1], &v[2], &v[3], nullptr, 0);
        d.swap();
        const uint32_t p = PixelAt(k.x, 25);
        const int32_t r = (int32_t)(p >> 11) << 3, g = (int32_t)(p >> 5 & 0x3F) << 2, b = (int32_t)(p & 0x1F) << 3;
        EXPECT_NEAR(r, k.r, 10) << std::hex << k.right << std::dec << " at " << k.x;
        EXPECT_NEAR(g, k.g, 10) << std::hex << k.right << std::dec << " at " << k.x;
        EXPECT_NEAR(b, k.b, 10) << std::hex << k.right << std::dec << " at " << k.x;
    }
}

// Particle records: an active one is a soft round puff about its screen
// position, its alpha at the centre falling evenly to nothing at its radius;
// inactive ones and records of another size draw nothing.
TEST_P(Hw3dCardTest, CardDrawsParticleRecords) {
    CardOn();
    if (IsSkipped()) return;
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    d.colourRegister(3, 0, 0, 0);
    d.clear();
    _HW3D_PARTICLE p[2] = {};
    p[0].active = 1, p[0].alpha = 255, p[0].colour = 0x0000FF, p[0].screenX = 50 * 128, p[0].screenY = 50 * 128;
    p[0].radius = 8;
    p[1] = p[0];
    p[1].active = 0, p[1].screenX = 100 * 128;
    d.recordList(p, 2, (int32_t)sizeof p[0]);
    p[0].screenX = 200 * 128;
    d.recordList(p, 1, 64);
    d.swap();
    auto red = [](uint32_t pixel) { return (int32_t)(pixel >> 11) << 3; };
    EXPECT_EQ(PixelAt(50, 50), 0xF800);
    EXPECT_NEAR(red(PixelAt(54, 50)), 128, 24);  // half way out
    EXPECT_EQ(PixelAt(49, 54) & 0x07FF, 0);      // red alone
    EXPECT_EQ(PixelAt(56, 56), 0x0000);          // round: the square's corner stays
    EXPECT_EQ(PixelAt(59, 50), 0x0000);
    EXPECT_EQ(PixelAt(100, 50), 0x0000);
    EXPECT_EQ(PixelAt(200, 50), 0x0000);
}

// The frame the 2D passes lock holds what was drawn before; what they write
// into it stays, under what is drawn after the unlock.
TEST_P(Hw3dCardTest, LockedFrameHoldsTheDrawingAndKeepsWhatIsWritten) {
    CardOn();
    if (IsSkipped()) return;
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    d.colourRegister(3, 0, 0, 0);
    d.clear();
    _HW3D_VERTEX a = Vertex(0, 0), b = Vertex(100, 0), c = Vertex(0, 100);
    d.triangle(&a, &b, &c, 0x0000FF, 0x80000, 0);  // red
    int32_t pitch = 0;
    uint8_t* frame = d.lock(&pitch);
    ASSERT_NE(frame, nullptr);
    uint16_t v;
    memcpy(&v, frame + (size_t)10 * pitch + 20, 2);
    EXPECT_EQ(v, 0xF800);
    const uint16_t white = 0xFFFF;
    for (int32_t x = 200; x < 210; x++) memcpy(frame + (size_t)50 * pitch + (size_t)x * 2, &white, 2);
    // Drawing while locked goes into the locked frame.
    _HW3D_VERTEX l1 = Vertex(300, 60), l2 = Vertex(320, 60);
    d.line(&l1, &l2, 0x00FF00, 4, 0);
    // So do clouds (white, covering fully), a row of cells sharing their
    // corners, which a card may hold to draw together: under what is drawn
    // after them, a green line across them.
    const uint8_t solid[1] = {255};
    const _HW3D_TEXTURE cloud = {solid, 0, 0, HW3D_FLAG_INTENSITY | HW3D_FLAG_ALPHA};
    _HW3D_VERTEX deck[2][5];
    for (int32_t i = 0; i < 5; i++)
        for (int32_t r = 0; r < 2; r++) deck[r][i] = Vertex(200 + 20 * i, 120 + 20 * r, 0xFFFFFFFFu), deck[r][i].z = 0x10000;
    for (int32_t i = 0; i < 4; i++) d.quad(&deck[0][i], &deck[0][i + 1], &deck[1][i + 1], &deck[1][i], &cloud, 0);
    _HW3D_VERTEX l5 = Vertex(210, 130), l6 = Vertex(230, 130);
    d.line(&l5, &l6, 0x00FF00, 4, 0);
    d.quad(&deck[0][0], &deck[0][1], &deck[1][1], &deck[1][0], &cloud, 0);  // once more, last
    d.unlock();
    // (Its rows are those of the clouds: a card drawing elsewhere reads
    // them back from there.)
    _HW3D_VERTEX e = Vertex(400, 0), f = Vertex(500, 0), g = Vertex(400, 200);
    d.triangle(&e, &f, &g, 0xFF0000, 0x80000, 0);  // blue
    d.swap();
    ASSERT_EQ(g_presented.count, 1);
    EXPECT_EQ(PixelAt(20, 10), 0xF800);
    EXPECT_EQ(PixelAt(205, 50), 0xFFFF);
    EXPECT_EQ(PixelAt(310, 60), 0x07E0);
    EXPECT_EQ(PixelAt(410, 10), 0x001F);
    EXPECT_EQ(PixelAt(205, 51), 0x0000);
    EXPECT_EQ(PixelAt(250, 125), 0xFFFF);
    EXPECT_EQ(PixelAt(225, 130), 0x07E0);
    EXPECT_EQ(PixelAt(215, 130), 0xFFFF);  // the cell drawn again over the line
    EXPECT_EQ(PixelAt(290, 130), 0x0000);
    // A frame without a lock shows the same, drawn once more.
    d.swap();
    EXPECT_EQ(g_presented.count, 2);
    EXPECT_EQ(PixelAt(205, 50), 0xFFFF);
    EXPECT_EQ(PixelAt(410, 10), 0x001F);

    // A second lock holds what was drawn since it, wherever it lies: a quad
    // in perspective low in the frame and a line on the last row, with the
    // earlier drawing and writing kept.
    _HW3D_VERTEX q[4] = {Vertex(100, 300, 0xFF00FF00), Vertex(300, 300, 0xFF00FF00), Vertex(300, 340, 0xFF00FF00),
                         Vertex(100, 340, 0xFF00FF00)};
    q[0].z = q[3].z = 0x10000;
    q[1].z = q[2].z = 0x40000;
    d.quad(&q[0], &q[1], &q[2], &q[3], nullptr, 0);
    _HW3D_VERTEX l3 = Vertex(500, 479), l4 = Vertex(600, 479);
    d.line(&l3, &l4, 0xFF0000, 4, 0);  // blue
    frame = d.lock(&pitch);
    ASSERT_NE(frame, nullptr);
    auto at = [&](int32_t x, int32_t y) {
        uint16_t p;
        memcpy(&p, frame + (size_t)y * pitch + (size_t)x * 2, 2);
        return p;
    };
    EXPECT_NE(at(200, 320), 0x0000);
    EXPECT_EQ(at(550, 479), 0x001F);
    EXPECT_EQ(at(20, 10), 0xF800);
    EXPECT_EQ(at(205, 50), 0xFFFF);
    EXPECT_EQ(at(410, 10), 0x001F);
    EXPECT_EQ(at(200, 200), 0x0000);
    d.unlock();
}

// The frame the software card draws for `scene` over a clear frame of
// kSceneClear, with KRX_SOFTCARD_LANES set to `lanes` (unset for null).
constexpr uint16_t kSceneClear = (40 >> 3) << 11 | (90 >> 2) << 5 | 160 >> 3;
std::vector<uint8_t> SoftCardFrame(const char* lanes, const std::function<void(const _HW3D_DESCRIPTOR&)>& scene) {
    if (lanes) setenv("KRX_SOFTCARD_LANES", lanes, 1);
    else unsetenv("KRX_SOFTCARD_LANES");
    std::vector<uint8_t> frame;
    EXPECT_EQ(hw3d_Load(reinterpret_cast<uintptr_t>(&kTestHost), 0, "hw_soft.dll"), 0);
    EXPECT_EQ(hw3d_Enable(), 0);
    EXPECT_EQ(hw3d_Process.hw3d_Descriptor.setMode(640, 480, 16, 1), 0);
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    if (d.quad) {
        d.colourRegister(3, 40, 90, 160);
        d.clear();
        scene(d);
        int32_t pitch = 0;
        const uint8_t* p = d.lock(&pitch);
        if (p) frame.assign(p, p + (size_t)pitch * 480);
        d.unlock();
    }
    hw3d_Unload();
    unsetenv("KRX_SOFTCARD_LANES");
    return frame;
}

uint16_t Pixel16(const std::vector<uint8_t>& frame, size_t at) {
    uint16_t v;
    memcpy(&v, &frame[at], 2);
    return v;
}

// The whole frame under two triangles shaded between the corners' colours
// (top left, top right, bottom right, bottom left).
void ShadedBackdrop(const _HW3D_DESCRIPTOR& d, const uint32_t (&colours)[4]) {
    _HW3D_VERTEX v[4] = {Vertex(-8, -8, colours[0]), Vertex(660, -8, colours[1]), Vertex(660, 500, colours[2]), Vertex(-8, 500, colours[3])};
    for (auto& corner : v) corner.z = 0x20000;
    d.triangle(&v[0], &v[1], &v[2], 0xFFFFFF, 0, 0);
    d.triangle(&v[0], &v[2], &v[3], 0xFFFFFF, 0, 0);
}

// An active puff centred on pixel x, y.
_HW3D_PARTICLE PuffAt(int32_t x, int32_t y, int32_t radius, int32_t alpha, uint32_t colour) {
    _HW3D_PARTICLE p{};
    p.active = 1, p.alpha = (uint8_t)alpha, p.radius = radius, p.colour = colour;
    p.screenX = x * 128 + 64, p.screenY = y * 128 + 64;
    return p;
}

// The software card's lane loops (clouds, textured opaque runs, texel
// tables, Gouraud runs, blended one-colour runs, 16 bits), eight pixels at
// a time, sixteen where the processor has AVX2 and the texel places sixteen
// at a time where it has AVX-512, give the same pixels as
// its pixel loops, which KRX_SOFTCARD_LANES=0 keeps to: a scatter of
// textured, shaded, fogged, holed, cloud and untextured triangles, in
// perspective and not, some running off the frame's edges and its last
// row, and tinted bands, drawn each way.
TEST_F(Hw3dTest, LaneLoopsDrawThePixelLoopsPixels) {
    uint8_t palette[768];
    uint8_t texels[64 * 32];
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (uint8_t& p : palette) p = (uint8_t)next(256);
    for (uint8_t& t : texels) t = next(8) == 0 ? 0 : (uint8_t)next(256);
    auto scene = [&](const _HW3D_DESCRIPTOR& d) {
        static_cast<_HW3D_STATE*>(d.state)->palette = palette;
        d.setColour(200, 210, 220);  // the fog's colour
        seed = 777;
        for (int32_t i = 0; i < 400; i++) {
            // opaque, holed, fogged, grey cloud, tinted cloud, untextured,
            // untextured blended (one colour: the fog, a tint)
            const int32_t kind = (int32_t)next(7);
            _HW3D_TEXTURE tex = {texels, 6, 5, 0};
            if (kind == 1) tex.renderFlags = HW3D_FLAG_TRANSPARENT;
            if (kind >= 3) tex.renderFlags = HW3D_FLAG_INTENSITY | HW3D_FLAG_ALPHA;
            // Grey corners: one shade for the three channels (the terrain's
            // rows), a corner at full grey now and then, which perspective
            // can carry past it within a row.
            const bool flat = next(3) == 0, far = next(2) == 0, greys = kind <= 2 && next(2) == 0;
            const uint32_t grey = next(256), alpha = next(256), tint = next(1 << 24);
            _HW3D_VERTEX v[3];
            const int32_t cx = (int32_t)next(700) - 30, cy = (int32_t)next(520) - 20, size = 4 + (int32_t)next(i % 7 == 0 ? 300 : 60);
            for (auto& corner : v) {
                corner = Vertex(cx + (int32_t)next(2 * size) - size, cy + (int32_t)next(2 * size) - size);
                corner.x += (int32_t)next(128);  // off the pixel grid
                corner.y += (int32_t)next(128);
                uint32_t colour = kind == 3 || flat ? grey * 0x010101u
                                  : kind == 6 && next(2) ? tint
                                  : greys           ? (next(3) == 0 ? 255 : next(256)) * 0x010101u
                                                    : next(256) | next(256) << 8 | next(256) << 16;
                colour |= (kind >= 3 && next(2) ? next(256) : alpha) << 24;
                corner.colour = colour;
                corner.z = far ? 0x8000 + (int32_t)next(0x80000) : 0x20000;
                corner.reserved[0] = (int32_t)next(1 << 24) - (1 << 23);
                corner.reserved[1] = (int32_t)next(1 << 24) - (1 << 23);
                corner.reserved[2] = kind == 2 ? (int32_t)next(256) : 0;
            }
            if (kind >= 5) d.triangle(&v[0], &v[1], &v[2], 0xFFFFFF, kind == 6 ? HW3D_FLAG_ALPHA : 0, 0);
            else d.quad(&v[0], &v[1], &v[2], &v[2], &tex, 0);
        }
        // Tints over bands of the frame, one colour and alpha at every
        // corner (as the fog's), rows of every length by their slanted ends.
        for (uint32_t colour : {0x80C0A0F0u, 0x1F20E010u, 0xF0FF00FFu}) {
            const int32_t top = (int32_t)next(400);
            _HW3D_VERTEX band[4] = {Vertex(-20, top, colour), Vertex(660, top + 5, colour), Vertex(600, top + 70, colour),
                                    Vertex(3, top + 60, colour)};
            for (auto& corner : band) corner.z = 0x20000;
            d.triangle(&band[0], &band[1], &band[2], 0xFFFFFF, HW3D_FLAG_ALPHA, 0);
            d.triangle(&band[0], &band[2], &band[3], 0xFFFFFF, HW3D_FLAG_ALPHA, 0);
        }
    };
    // The lanes the processor has, AVX2's and eight.
    const std::vector<uint8_t> pixels = SoftCardFrame("0", scene);
    ASSERT_EQ(pixels.size(), 640u * 480u * 2u);
    for (const char* setting : {static_cast<const char*>(nullptr), "16", "8"}) {
        SCOPED_TRACE(setting ? setting : "unset");
        const std::vector<uint8_t> lanes = SoftCardFrame(setting, scene);
        ASSERT_EQ(lanes.size(), pixels.size());
        int32_t differ = 0, drawn = 0;
        for (size_t i = 0; i < lanes.size(); i += 2) {
            differ += Pixel16(lanes, i) != Pixel16(pixels, i);
            drawn += Pixel16(lanes, i) != kSceneClear;
        }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(drawn, 640 * 480 / 2);  // the scene covers most of the frame
    }
}

// Particle puffs drawn sixteen pixels at a time where the processor has AVX2
// give the pixel loop's pixels: puffs of every alpha and of radii from one
// pixel to past the largest, over shaded triangles and over each other,
// some cut by the frame's edges and its last row or by a window's, and rows
// whose pixels end short of a whole sixteen.
TEST_F(Hw3dTest, ParticleLanesDrawThePixelLoopsPixels) {
    uint32_t seed = 4242;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto under = [&](const _HW3D_DESCRIPTOR& d) {
        seed = 99;
        for (int32_t i = 0; i < 20; i++) {
            _HW3D_VERTEX v[3];
            for (auto& corner : v)
                corner = Vertex((int32_t)next(800) - 80, (int32_t)next(600) - 60, next(1 << 24) | 0xFF000000u), corner.z = 0x20000;
            d.triangle(&v[0], &v[1], &v[2], 0xFFFFFF, 0, 0);
        }
    };
    auto scene = [&](const _HW3D_DESCRIPTOR& d) {
        under(d);
        std::vector<_HW3D_PARTICLE> puffs(300);
        for (_HW3D_PARTICLE& p : puffs) {
            p.active = next(8) != 0;
            p.alpha = (uint8_t)(next(4) == 0 ? 255 : next(256));
            p.colour = next(1 << 24);
            p.screenX = (int32_t)next(700 * 128) - 30 * 128, p.screenY = (int32_t)next(540 * 128) - 30 * 128;
            p.radius = next(10) == 0 ? 200 + (int32_t)next(200) : 1 + (int32_t)next(40);
        }
        puffs[0].active = 1, puffs[0].alpha = 200, puffs[0].screenX = 320 * 128, puffs[0].screenY = 479 * 128, puffs[0].radius = 300;
        d.recordList(puffs.data(), (int32_t)puffs.size(), (int32_t)sizeof puffs[0]);
        // Again within a window whose edges cut the puffs' rows short.
        d.viewWindow(101, 57, 419, 333);
        for (_HW3D_PARTICLE& p : puffs) p.screenX += 37 * 128, p.colour ^= 0x00FF00;
        d.recordList(puffs.data(), (int32_t)puffs.size(), (int32_t)sizeof puffs[0]);
        d.viewWindow(0, 0, 640, 480);
    };
    const std::vector<uint8_t> pixels = SoftCardFrame("0", scene), lanes = SoftCardFrame(nullptr, scene);
    const std::vector<uint8_t> bare = SoftCardFrame(nullptr, under);
    ASSERT_EQ(pixels.size(), 640u * 480u * 2u);
    ASSERT_EQ(lanes.size(), pixels.size());
    ASSERT_EQ(bare.size(), pixels.size());
    int32_t differ = 0, puffed = 0;
    for (size_t i = 0; i < lanes.size(); i += 2) {
        differ += Pixel16(lanes, i) != Pixel16(pixels, i);
        puffed += Pixel16(lanes, i) != Pixel16(bare, i);
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(puffed, 640 * 480 / 4);  // the puffs cover much of the frame
}

// The lanes take a puff's weights from rings, the largest squared distance
// of each weight, and so must give the pixel loop's weight on each ring's
// very edge: a radius of twice the alpha puts every change of weight on a
// whole distance from the centre, where the doubles' rounding decides it
// (a (1 - m / 2a) + 1/2 is k exactly for m = 2 (a - k) + 1); puffs of one
// pixel's radius and of the largest, of alpha 1 and 255, and centres off
// each edge of the frame and past its corners, over shades of every
// channel and in colours above and below them.
TEST_F(Hw3dTest, ParticleLanesGiveThePixelLoopsWeightsAtTheRingsEdges) {
    struct Case {
        int32_t x, y, radius, alpha;
    };
    const Case cases[] = {
        // every change of weight on a whole distance
        {100, 100, 2, 1}, {140, 100, 6, 3}, {180, 100, 10, 5}, {240, 100, 20, 10}, {340, 120, 50, 25}, {470, 150, 100, 50},
        {300, 300, 200, 100}, {330, 250, 254, 127}, {320, 240, 256, 128},
        // one pixel, the largest, past the largest
        {30, 30, 1, 255}, {60, 30, 1, 1}, {90, 30, 1, 128}, {320, 240, 256, 255}, {320, 240, 256, 1}, {200, 200, 300, 254},
        {400, 400, 37, 255}, {420, 60, 255, 1},
        // centres off the frame
        {-100, 240, 256, 200}, {740, 240, 256, 200}, {320, -200, 256, 60}, {320, 680, 256, 60}, {-255, -255, 256, 255},
        {-256, 100, 256, 255}, {895, 735, 256, 255}, {1000, 1000, 50, 50}, {639, 479, 17, 200}, {0, 0, 33, 9},
    };
    const uint32_t colours[] = {0xFFFFFF, 0x000000, 0x10E080, 0xF02008};
    bool puffed = true;
    auto scene = [&](const _HW3D_DESCRIPTOR& d) {
        ShadedBackdrop(d, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});  // shades of every channel
        if (!puffed) return;
        std::vector<_HW3D_PARTICLE> puffs;
        for (size_t i = 0; i < std::size(cases); i++)
            puffs.push_back(PuffAt(cases[i].x, cases[i].y, cases[i].radius, cases[i].alpha, colours[i % std::size(colours)]));
        d.recordList(puffs.data(), (int32_t)puffs.size(), (int32_t)sizeof puffs[0]);
    };
    const std::vector<uint8_t> pixels = SoftCardFrame("0", scene), lanes = SoftCardFrame(nullptr, scene);
    puffed = false;
    const std::vector<uint8_t> bare = SoftCardFrame(nullptr, scene);
    ASSERT_EQ(pixels.size(), 640u * 480u * 2u);
    ASSERT_EQ(lanes.size(), pixels.size());
    ASSERT_EQ(bare.size(), pixels.size());
    int32_t differ = 0, changed = 0;
    size_t first = 0;
    for (size_t i = 0; i < lanes.size(); i += 2) {
        changed += Pixel16(lanes, i) != Pixel16(bare, i);
        if (Pixel16(lanes, i) == Pixel16(pixels, i)) continue;
        if (differ++ == 0) first = i / 2;
    }
    EXPECT_EQ(differ, 0) << "first at x " << first % 640 << ", y " << first / 640;
    EXPECT_GT(changed, 640 * 480 / 2);  // the puffs cover most of the frame
}

// Puffs over each other blend each pixel in the list's order, with the
// lanes as with the pixel loop: a big faint puff under a small bright one
// and the other way round, puffs of a pixel or two that cover part of a
// sixteen-pixel block (off the clip's edges too), a row under a hundred
// puffs, and puffs listed after one whose row they start to the left of.
// Drawn in the list's order and again reversed, which must change the
// picture (the case is one the order decides).
TEST_F(Hw3dTest, ParticleLanesBlendOverlappingPuffsInTheListsOrder) {
    struct Case {
        int32_t x, y, radius, alpha;
        uint32_t colour;
    };
    std::vector<Case> cases = {
        // sizes in both orders, on one centre and off it
        {100, 100, 80, 40, 0xFF0000}, {100, 100, 12, 220, 0x00FF00}, {300, 100, 10, 230, 0x0000FF}, {303, 97, 90, 35, 0xFFFF00},
        // part of a block: a pixel or two, on and off the blocks' edges
        {7, 200, 1, 255, 0xFFFFFF}, {16, 200, 2, 255, 0x000000}, {31, 200, 1, 200, 0xFF00FF}, {47, 201, 3, 180, 0x00FFFF},
        {639, 200, 2, 255, 0xFFFFFF}, {0, 200, 2, 255, 0x000000}, {120, 57, 2, 255, 0xFFFFFF}, {418, 300, 3, 255, 0x000000},
        // a later puff starting left of an earlier one on its rows
        {500, 400, 30, 120, 0x20F040}, {470, 405, 45, 90, 0xF02040}, {440, 395, 20, 200, 0x4020F0},
    };
    for (int32_t i = 0; i < 100; i++)  // a hundred on one row
        cases.push_back({(i * 53) % 640, 300 + i % 5, 4 + (i * 7) % 30, 30 + (i * 37) % 200, (uint32_t)i * 0x3A5F17u & 0xFFFFFF});
    bool reversed = false;
    auto scene = [&](const _HW3D_DESCRIPTOR& d) {
        ShadedBackdrop(d, {0xFF804020u, 0xFF208040u, 0xFF402080u, 0xFFC0C0C0u});
        std::vector<_HW3D_PARTICLE> puffs;
        for (const Case& c : cases) puffs.push_back(PuffAt(c.x, c.y, c.radius, c.alpha, c.colour));
        if (reversed) std::reverse(puffs.begin(), puffs.end());
        d.recordList(puffs.data(), (int32_t)puffs.size(), (int32_t)sizeof puffs[0]);
        // Again within a window whose left edge lies off the blocks' edges.
        d.viewWindow(13, 50, 421, 330);
        d.recordList(puffs.data(), (int32_t)puffs.size(), (int32_t)sizeof puffs[0]);
        d.viewWindow(0, 0, 640, 480);
    };
    auto differing = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int32_t n = 0;
        for (size_t i = 0; i < a.size(); i += 2) n += Pixel16(a, i) != Pixel16(b, i);
        return n;
    };
    const std::vector<uint8_t> pixels = SoftCardFrame("0", scene), lanes = SoftCardFrame(nullptr, scene);
    reversed = true;
    const std::vector<uint8_t> otherPixels = SoftCardFrame("0", scene), otherLanes = SoftCardFrame(nullptr, scene);
    ASSERT_EQ(pixels.size(), 640u * 480u * 2u);
    ASSERT_EQ(lanes.size(), pixels.size());
    ASSERT_EQ(otherPixels.size(), pixels.size());
    ASSERT_EQ(otherLanes.size(), pixels.size());
    EXPECT_EQ(differing(lanes, pixels), 0);
    EXPECT_EQ(differing(otherLanes, otherPixels), 0);
    EXPECT_GT(differing(pixels, otherPixels), 1000);  // the order shows
}

// A textured triangle under one colour at every corner reads each texel's
// pixel from a table made from that colour and the palette's colours; a
// table kept from an earlier triangle is not used once the palette's
// colours change, be they changed in place or a new palette given. Big
// quads and small ones, each drawn before and after the change.
TEST_F(Hw3dTest, TexelTablesFollowThePalettesColours) {
    uint8_t palette[768] = {}, other[768] = {};
    palette[3] = 255;  // 1 red
    const uint8_t texels[4] = {1, 1, 1, 1};
    _HW3D_TEXTURE tex = {texels, 1, 1, 0};
    auto scene = [&](const _HW3D_DESCRIPTOR& d) {
        auto state = static_cast<_HW3D_STATE*>(d.state);
        auto quad = [&](int32_t x, int32_t y, int32_t size) {
            _HW3D_VERTEX v[4] = {Vertex(x, y, 0x808080), Vertex(x + size, y, 0x808080), Vertex(x + size, y + size, 0x808080),
                                 Vertex(x, y + size, 0x808080)};
            const int32_t u[4] = {0, 65536, 65536, 0}, w[4] = {0, 0, 65536, 65536};
            for (int i = 0; i < 4; i++) v[i].reserved[0] = u[i], v[i].reserved[1] = w[i];
            d.quad(&v[0], &v[1], &v[2], &v[3], &tex, 0);
        };
        state->palette = palette;
        quad(0, 0, 100), quad(0, 200, 8);
        palette[3] = 0, palette[4] = 255;  // 1 green, in place
        quad(100, 0, 100), quad(100, 200, 8);
        memcpy(other, palette, sizeof other);
        other[4] = 0, other[5] = 255;  // 1 blue, in a new palette
        state->palette = other;
        quad(200, 0, 100), quad(200, 200, 8);
    };
    for (const char* lanes : {(const char*)nullptr, "0"}) {
        palette[3] = 255, palette[4] = 0;
        const std::vector<uint8_t> frame = SoftCardFrame(lanes, scene);
        ASSERT_EQ(frame.size(), 640u * 480u * 2u);
        auto at = [&](int32_t x, int32_t y) { return Pixel16(frame, ((size_t)y * 640 + (size_t)x) * 2); };
        const char* kind = lanes ? "pixel loops" : "lane loops";
        EXPECT_EQ(at(50, 50), 0xF800) << kind;
        EXPECT_EQ(at(4, 204), 0xF800) << kind;
        EXPECT_EQ(at(150, 50), 0x07E0) << kind;
        EXPECT_EQ(at(104, 204), 0x07E0) << kind;
        EXPECT_EQ(at(250, 50), 0x001F) << kind;
        EXPECT_EQ(at(204, 204), 0x001F) << kind;
    }
}

// A triangle with a level edge (the far and near cuts of the terrain in a
// level view, a runway's ends) covers exactly the pixel centres the
// ownership rule gives it: every edge's value dx (py - y0) - dy (px - x0)
// above 0, or 0 on an edge going down or level going right. Level edges
// on top and at the bottom, running either way, on a row of pixel
// centres and just off it, for untextured, shaded and texel-table
// triangles in perspective and straight, with the lanes and without.
TEST_F(Hw3dTest, LevelEdgedTrianglesCoverTheRowsTheirEdgesOwn) {
    uint8_t palette[768];
    for (int32_t i = 0; i < 768; i++) palette[i] = (uint8_t)(i * 7);
    uint8_t texels[32 * 32];
    for (int32_t i = 0; i < 32 * 32; i++) texels[i] = (uint8_t)(1 + i % 200);
    const _HW3D_TEXTURE tex = {texels, 5, 5, 0};
    struct Shape {
        int32_t x[3], y[3];  // 1/128 pixel
    };
    std::vector<Shape> shapes;
    for (const int32_t off : {0, 1, -1, 63}) {
        const int32_t row = 20 * 128 + 64 + off;  // a row of pixel centres, or off it
        shapes.push_back({{10 * 128 + 5, 60 * 128 + 90, 30 * 128 + 17}, {row, row, row + 45 * 128}});          // top, going right
        shapes.push_back({{60 * 128 + 90, 10 * 128 + 5, 30 * 128 + 17}, {row, row, row + 45 * 128}});          // top, going left
        shapes.push_back({{10 * 128 + 5, 60 * 128 + 90, 40 * 128 + 3}, {row + 45 * 128, row + 45 * 128, row}});  // bottom
        shapes.push_back({{60 * 128 + 90, 10 * 128 + 5, 40 * 128 + 3}, {row + 45 * 128, row + 45 * 128, row}});
    }
    // Each shape in a cell of its own, as an untextured, a shaded and a
    // table triangle, in perspective and straight.
    auto place = [](const Shape& s, int32_t cell, int32_t k, int32_t* x, int32_t* y) {
        *x = s.x[k] + (cell % 8) * 76 * 128;
        *y = s.y[k] + (cell / 8) * 78 * 128;
    };
    const int32_t kinds = 3;
    auto scene = [&](const _HW3D_DESCRIPTOR& d) {
        static_cast<_HW3D_STATE*>(d.state)->palette = palette;
        for (size_t i = 0; i < shapes.size(); i++)
            for (int32_t kind = 0; kind < kinds; kind++) {
                const int32_t cell = (int32_t)i + (int32_t)shapes.size() * kind;
                _HW3D_VERTEX v[3];
                for (int32_t k = 0; k < 3; k++) {
                    v[k] = Vertex(0, 0, kind == 1 ? 0xFF000000u | (uint32_t)(60 + 90 * k) * 0x010101u : 0xFF808080u);
                    place(shapes[i], cell, k, &v[k].x, &v[k].y);
                    v[k].z = cell % 2 ? 0x20000 : 0x8000 << k;
                    v[k].reserved[0] = k * 40 << 16, v[k].reserved[1] = (k % 2) * 30 << 16;
                }
                if (kind == 0) d.triangle(&v[0], &v[1], &v[2], 0xFFFFFF, 0, 0);
                else d.quad(&v[0], &v[1], &v[2], &v[2], &tex, 0);
            }
    };
    for (const char* lanes : {(const char*)nullptr, "0"}) {
        SCOPED_TRACE(lanes ? "pixel loops" : "lane loops");
        const std::vector<uint8_t> frame = SoftCardFrame(lanes, scene);
        ASSERT_EQ(frame.size(), 640u * 480u * 2u);
        int32_t wrong = 0, covered = 0;
        for (size_t i = 0; i < shapes.size(); i++)
            for (int32_t kind = 0; kind < kinds; kind++) {
                const int32_t cell = (int32_t)i + (int32_t)shapes.size() * kind;
                int64_t x[3], y[3];
                for (int32_t k = 0; k < 3; k++) {
                    int32_t px, py;
                    place(shapes[i], cell, k, &px, &py);
                    x[k] = px, y[k] = py;
                }
                // Turned to run one way round, as the card turns it.
                if ((x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]) < 0)
                    std::swap(x[1], x[2]), std::swap(y[1], y[2]);
                const int32_t left = (cell % 8) * 76, top = (cell / 8) * 78;
                for (int32_t py = top; py < top + 78; py++)
                    for (int32_t px = left; px < left + 76; px++) {
                        bool in = true;
                        for (int32_t k = 0; k < 3; k++) {
                            const int64_t dx = x[(k + 1) % 3] - x[k], dy = y[(k + 1) % 3] - y[k];
                            const int64_t value = dx * (py * 128 + 64 - y[k]) - dy * (px * 128 + 64 - x[k]);
                            const bool owns = dy > 0 || (dy == 0 && dx > 0);
                            in = in && (value > 0 || (value == 0 && owns));
                        }
                        const bool drawn = Pixel16(frame, ((size_t)py * 640 + (size_t)px) * 2) != kSceneClear;
                        wrong += drawn != in;
                        covered += in;
                    }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(covered, 40000);
    }
}

// A cloud quad whose corners lie in one plane (as the card sky's deck
// cells do) is drawn in one pass: the pixels of its two triangles, each
// blended by its own triangle's alpha, while 1/z and the texel position
// come from one plane, so that a pixel may move by a rounding. Three decks
// of such cells, seen in perspective with an alpha of its own at every
// corner, against the same decks drawn as triangles by the pixel loops:
// level with their corners on pixel centres (level edges, rows through
// corners), turned by 45 degrees (level diagonals), and turned and
// scattered, running off the frame's edges and its last row. Cells whose
// corners lie off one plane keep their triangles' pixels exactly, and the
// sixteen-pixel lanes give the eight-pixel lanes' frame.
TEST_F(Hw3dTest, CloudQuadsDrawTheirTrianglesPixels) {
    // Soft clouds: next texels differ by at most three levels, so a texel
    // position moved by a rounding moves a pixel by less than a level.
    uint8_t puffs[64 * 64];
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++)
            puffs[y * 64 + x] = (uint8_t)(160 + 30 * std::sin(x * 0.0982) * std::cos(y * 0.0982));
    uint32_t seed = 4242;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const uint8_t solid[1] = {255};
    // Bent: every other corner 3% nearer, the others 3% farther, so that
    // no cell's corners lie in one plane.
    // Alpha: 0 random at each corner, 1 opaque, 2 falling smoothly with the
    // distance from a point above the frame (as the deck's does), 3 the same
    // doubled, so opaque (one alpha at every corner) nearer that point.
    auto deck = [&](const _HW3D_DESCRIPTOR& d, const _HW3D_TEXTURE& tex, int alpha, bool bent) {
        struct Deck {
            double x0, y0, angle, cell;
            int32_t cols, rows;
            bool scatter;
        };
        const Deck decks[] = {
            {10.5, 8.5, 0.0, 37.0, 8, 6, false},
            {460.0, 40.0, 0.785398163, 40.0, 5, 5, false},
            {-40.0, 150.0, 0.35, 45.0, 16, 9, true},
        };
        seed = 99;
        for (const Deck& k : decks) {
            std::vector<_HW3D_VERTEX> corner((size_t)(k.cols + 1) * (size_t)(k.rows + 1));
            for (int32_t r = 0; r <= k.rows; r++)
                for (int32_t c = 0; c <= k.cols; c++) {
                    double x = k.x0 + c * k.cell * std::cos(k.angle) - r * k.cell * std::sin(k.angle);
                    double y = k.y0 + c * k.cell * std::sin(k.angle) + r * k.cell * std::cos(k.angle);
                    if (k.scatter) x += (int32_t)next(29) - 14, y += (int32_t)next(29) - 14;
                    // One plane in perspective: 1/z, u/z and v/z straight over the screen.
                    const double w = (0.2 + 0.0012 * y + 0.0003 * x) * (bent ? (r + c) % 2 ? 1.03 : 0.97 : 1.0);
                    _HW3D_VERTEX& v = corner[(size_t)r * (size_t)(k.cols + 1) + (size_t)c];
                    v = _HW3D_VERTEX{};
                    v.x = (int32_t)std::lround(x * 128), v.y = (int32_t)std::lround(y * 128), v.weight = 256;
                    v.z = (int32_t)(65536.0 / w);
                    v.reserved[0] = (int32_t)((30000.0 + 120.0 * x - 40.0 * y) / w);
                    v.reserved[1] = (int32_t)((-8000.0 + 50.0 * x + 140.0 * y) / w);
                    const uint32_t fall = (uint32_t)std::clamp(255.0 * (1.0 - std::hypot(x - 320.0, y + 300.0) / 1000.0), 0.0, 255.0);
                    v.colour = (alpha == 0 ? next(256) : alpha == 1 ? 255u : alpha == 2 ? fall : std::min(255u, 2 * fall)) << 24 | 0xC0C0C0u;
                }
            for (int32_t r = 0; r < k.rows; r++)
                for (int32_t c = 0; c < k.cols; c++) {
                    auto at = [&](int32_t rr, int32_t cc) { return &corner[(size_t)rr * (size_t)(k.cols + 1) + (size_t)cc]; };
                    d.quad(at(r, c), at(r, c + 1), at(r + 1, c + 1), at(r + 1, c), &tex, 0);
                }
        }
    };
    // Under corner alphas: every pixel within one level of each channel,
    // and some not the same (the one pass ran).
    _HW3D_TEXTURE clouds = {puffs, 6, 6, HW3D_FLAG_INTENSITY | HW3D_FLAG_ALPHA};
    auto noisy = [&](const _HW3D_DESCRIPTOR& d) { deck(d, clouds, 0, false); };
    const std::vector<uint8_t> quads = SoftCardFrame(nullptr, noisy), triangles = SoftCardFrame("0", noisy);
    ASSERT_EQ(quads.size(), 640u * 480u * 2u);
    ASSERT_EQ(triangles.size(), quads.size());
    int32_t rounded = 0, drawn = 0;
    // Pixels more than a level of a channel apart.
    auto apart = [](const std::vector<uint8_t>& x, const std::vector<uint8_t>& y) {
        int32_t n = x.size() == y.size() ? 0 : -1;
        for (size_t i = 0; n >= 0 && i < x.size(); i += 2) {
            const uint16_t a = Pixel16(x, i), b = Pixel16(y, i);
            n += std::abs((a >> 11) - (b >> 11)) > 1 || std::abs((a >> 5 & 63) - (b >> 5 & 63)) > 1 || std::abs((a & 31) - (b & 31)) > 1;
        }
        return n;
    };
    for (size_t i = 0; i < quads.size(); i += 2) {
        drawn += Pixel16(triangles, i) != kSceneClear;
        rounded += Pixel16(quads, i) != Pixel16(triangles, i);
    }
    EXPECT_EQ(apart(quads, triangles), 0);
    EXPECT_GT(rounded, 0);
    EXPECT_LT(rounded, drawn / 50);
    EXPECT_GT(drawn, 640 * 480 / 3);
    // One texel at full cover: the same pixels drawn, to the pixel.
    _HW3D_TEXTURE full = {solid, 0, 0, HW3D_FLAG_INTENSITY | HW3D_FLAG_ALPHA};
    auto same = [](const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int32_t moved = a.size() == b.size() ? 0 : -1;
        for (size_t i = 0; moved >= 0 && i < a.size(); i += 2) moved += Pixel16(a, i) != Pixel16(b, i);
        return moved;
    };
    auto covered = [&](const _HW3D_DESCRIPTOR& d) { deck(d, full, 1, false); };
    EXPECT_EQ(same(SoftCardFrame(nullptr, covered), SoftCardFrame("0", covered)), 0);
    // Sixteen lanes at a time (where the processor has AVX2) give the
    // pixels of eight, and AVX-512's (where it has that) those of AVX2.
    EXPECT_EQ(same(quads, SoftCardFrame("8", noisy)), 0);
    EXPECT_EQ(same(quads, SoftCardFrame("16", noisy)), 0);
    // Cells off one plane: each triangle's part of a row as the triangle
    // draws it, to the pixel.
    auto bent = [&](const _HW3D_DESCRIPTOR& d) { deck(d, clouds, 0, true); };
    EXPECT_EQ(same(SoftCardFrame(nullptr, bent), SoftCardFrame("0", bent)), 0);
    // Under an alpha falling smoothly (so that cells next to each other can
    // take it from one plane), and under one that is opaque over part of
    // the decks (cells with one alpha at every corner, whose pixels take
    // that level): within a level of each channel, fewer than one pixel in
    // fifty not the same (an alpha 5 % off moves one in four, an opaque
    // cell's alpha a level off one in five), and eight lanes give the
    // pixels of sixteen.
    for (int alpha : {2, 3}) {
        SCOPED_TRACE(alpha);
        auto smooth = [&](const _HW3D_DESCRIPTOR& d) { deck(d, clouds, alpha, false); };
        const std::vector<uint8_t> falling = SoftCardFrame(nullptr, smooth), fallingTriangles = SoftCardFrame("0", smooth);
        EXPECT_EQ(apart(falling, fallingTriangles), 0);
        int32_t moved = 0, shown = 0;
        for (size_t i = 0; i < falling.size(); i += 2) {
            moved += Pixel16(falling, i) != Pixel16(fallingTriangles, i);
            shown += Pixel16(fallingTriangles, i) != kSceneClear;
        }
        EXPECT_LT(moved, shown / 50);
        EXPECT_GT(shown, 640 * 480 / 3);
        EXPECT_EQ(same(falling, SoftCardFrame("8", smooth)), 0);
        EXPECT_EQ(same(falling, SoftCardFrame("16", smooth)), 0);
    }
    // A clip that ends part way down (the frame's world above the cockpit)
    // leaves every row above it as the whole clip draws it, and nothing
    // below: which cells a row of the deck holds and how they group does not
    // follow how far down the clip reaches.
    auto smooth = [&](const _HW3D_DESCRIPTOR& d) { deck(d, clouds, 2, false); };
    auto cut = [&](const _HW3D_DESCRIPTOR& d) {
        d.viewWindow(0, 0, 640, 200);
        deck(d, clouds, 2, false);
    };
    const std::vector<uint8_t> whole = SoftCardFrame(nullptr, smooth), part = SoftCardFrame(nullptr, cut);
    ASSERT_EQ(part.size(), whole.size());
    int32_t moved = 0, below = 0;
    for (size_t i = 0; i < part.size(); i += 2) {
        if (i < 200u * 640u * 2u) moved += Pixel16(part, i) != Pixel16(whole, i);
        else below += Pixel16(part, i) != kSceneClear;
    }
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(below, 0);
}

// While the view is at rest the deck's strips come again frame after frame,
// and the software card may put back what a strip left the frame before
// rather than draw it again. Two rows of cloud cells in perspective, frame
// after frame on one card: each frame is the one a card loaded afresh draws
// for it, also when what lies under the strips, their texels (changed in
// place) or the clip change, and when they come back to what they were.
// What the card keeps of the strips is given back with its frame, when it
// is disabled for a mode change and when it shuts down, and the card
// started again draws as a fresh one.
TEST_F(Hw3dTest, StripsThatComeAgainDrawAsOnAFreshCard) {
    uint8_t puffs[32 * 32];
    for (int32_t i = 0; i < 32 * 32; i++) puffs[i] = (uint8_t)((i * 37 + (i >> 5) * 11) % 256);
    const _HW3D_TEXTURE clouds = {puffs, 5, 5, HW3D_FLAG_INTENSITY | HW3D_FLAG_ALPHA};
    _HW3D_VERTEX corner[3][9];
    for (int32_t r = 0; r < 3; r++)
        for (int32_t c = 0; c < 9; c++) {
            const double x = 20 + 70 * c + 6 * r, y = 40 + 90 * r + 3 * c, w = 0.2 + 0.001 * y;
            _HW3D_VERTEX& v = corner[r][c];
            v = Vertex(0, 0, (uint32_t)(120 + 15 * r + 5 * c) << 24 | 0xC0C0C0u);
            v.x = (int32_t)std::lround(x * 128), v.y = (int32_t)std::lround(y * 128), v.z = (int32_t)(65536.0 / w);
            v.reserved[0] = (int32_t)((2000.0 + 90.0 * x) / w), v.reserved[1] = (int32_t)((500.0 + 120.0 * y) / w);
        }
    // Kinds of frame: 0 as it first came, 1 a red triangle under the
    // strips, 2 the texels changed, 3 the clip ending part way down.
    auto scene = [&](const _HW3D_DESCRIPTOR& d, int kind) {
        d.colourRegister(3, 40, 90, 160);
        d.clear();
        if (kind == 1) {
            _HW3D_VERTEX a = Vertex(100, 60), b = Vertex(400, 90), c = Vertex(150, 260);
            d.triangle(&a, &b, &c, 0x0000FF, 0x80000, 0);
        }
        for (int32_t i = 0; i < 32 * 32; i++) puffs[i] = (uint8_t)((i * 37 + (i >> 5) * 11 + (kind == 2 ? 90 : 0)) % 256);
        d.viewWindow(0, 0, 640, kind == 3 ? 150 : 480);
        for (int32_t r = 0; r < 2; r++)
            for (int32_t c = 0; c < 8; c++) d.quad(&corner[r][c], &corner[r][c + 1], &corner[r + 1][c + 1], &corner[r + 1][c], &clouds, 0);
    };
    std::vector<uint8_t> fresh[4];
    for (int kind = 0; kind < 4; kind++) fresh[kind] = SoftCardFrame(nullptr, [&](const _HW3D_DESCRIPTOR& d) { scene(d, kind); });
    ASSERT_EQ(fresh[0].size(), 640u * 480u * 2u);
    for (int kind = 1; kind < 4; kind++) EXPECT_NE(fresh[kind], fresh[0]) << kind;
    // A second reference keeps the library loaded when the card shuts
    // down, as it stays where the program loaded it before.
    PlatLibrary* library = plat_LibraryLoad("hw_soft.dll");
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(hw3d_Load(reinterpret_cast<uintptr_t>(&kTestHost), 0, "hw_soft.dll"), 0);
    const _HW3D_DESCRIPTOR& d = hw3d_Process.hw3d_Descriptor;
    auto frames = [&](const std::vector<int>& kinds) {
        ASSERT_EQ(hw3d_Enable(), 0);
        ASSERT_EQ(d.setMode(640, 480, 16, 1), 0);
        for (size_t f = 0; f < kinds.size(); f++) {
            SCOPED_TRACE(f);
            scene(d, kinds[f]);
            int32_t pitch = 0;
            const uint8_t* p = d.lock(&pitch);
            ASSERT_NE(p, nullptr);
            EXPECT_TRUE(std::equal(fresh[kinds[f]].begin(), fresh[kinds[f]].end(), p));
            d.unlock();
            d.swap();
        }
    };
    // What the heap holds once a frame was shown (the first draw builds
    // tables once for all), with no mode.
    frames({0});
    hw3d_Disable();
    const size_t held = HeapInUse();
    frames({0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 2, 2, 0, 0, 3, 3, 3, 0, 0});
    // The frame and the rows kept for the strips over it.
    EXPECT_GT(HeapInUse(), held + fresh[0].size() + 2 * 100 * 640 * 2);
    hw3d_Disable();
    EXPECT_LT(HeapInUse(), held + 16384);
    frames({0, 0, 1, 0, 0});
    hw3d_Unload();
    EXPECT_LT(HeapInUse(), held + 16384);
    ASSERT_EQ(hw3d_Load(reinterpret_cast<uintptr_t>(&kTestHost), 0, "hw_soft.dll"), 0);
    frames({0, 0, 2, 0, 0});
    hw3d_Unload();
    plat_LibraryFree(library);
}

// The display layer's card path on the real library, in a window and full
// screen: the mode change enables it, the screen locks its frame, and the
// swap shows it.
TEST_F(Hw3dTest, DisplayRunsOnTheCard) {
    setenv("KRX_PLATFORM", "headless", 1);
    ASSERT_EQ(plat_Init(), 0);
    ASSERT_EQ(hw3d_Load(reinterpret_cast<uintptr_t>(&hw3d_Host), 0, "hw_pexl.dll"), 0);
    for (int32_t windowed = 1; windowed >= 0; windowed--) {
        SCOPED_TRACE(testing::Message() << "windowed " << windowed);
        ASSERT_EQ(otw_OpenDisplay(640, 480, 2, windowed, 1), 0);
        EXPECT_EQ(hw3d_Process.hw3d_Active, 1);
        EXPECT_EQ(otw_Process.otw_State.screen.hw3d, 1);
        EXPECT_EQ(otw_Process.otw_State.screen.lockMask, 0x10F);
        EXPECT_EQ(vid_Process.vid_State.redMask, 0xF800u);
        EXPECT_EQ(otw_Process.otw_State.windowed, windowed);
        PlatDisplayMode mode;
        plat_DisplayGetMode(&mode);
        EXPECT_EQ(mode.fullScreen, windowed ? 0 : 1);

        uint8_t* p = otw_LockSurface();
        ASSERT_NE(p, nullptr);
        const uint16_t white = 0xFFFF;
        memcpy(p + (size_t)100 * otw_Process.otw_State.screen.bytesPerRow + 200, &white, 2);
        otw_UnlockSurface();
        uint32_t before = plat_DisplayFrameCount();
        hw3d_Process.hw3d_Descriptor.swap();
        EXPECT_EQ(plat_DisplayFrameCount(), before + 1);
        int32_t w = 0, h = 0;
        const uint32_t* frame = plat_DisplayLastFrame(&w, &h);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(w, 640);
        EXPECT_EQ(frame[100 * 640 + 100] & 0xF8F8F8, 0xF8F8F8u);
        EXPECT_EQ(frame[100 * 640 + 101] & 0xFFFFFF, 0u);

        // Back to the software path: the card is disabled.
        ASSERT_EQ(otw_SetDisplayMode(OTW_MODE_USE3D, 0, 0, 0, 0, 0), 0);
        EXPECT_EQ(hw3d_Process.hw3d_Active, 0);
    }
    otw_CloseDisplay();
    hw3d_Unload();
    plat_Shutdown();
}

// A card whose enable entry fails refuses the mode: the screen is not
// marked as a card surface, and a display already open keeps its mode.
TEST_F(Hw3dTest, ACardThatWillNotComeOnRefusesTheMode) {
    setenv("KRX_PLATFORM", "headless", 1);
    ASSERT_EQ(plat_Init(), 0);
    PlatLibrary* lib = plat_LibraryLoad("hw_refuse.dll");  // holds its hooks' state
    ASSERT_NE(lib, nullptr);
    auto setAnswer = reinterpret_cast<void (*)(int32_t)>(plat_LibrarySymbol(lib, "hwtest_SetAnswer"));
    auto setEnable = reinterpret_cast<void (*)(int32_t)>(plat_LibrarySymbol(lib, "hwtest_SetEnableAnswer"));
    auto enables = reinterpret_cast<int32_t (*)(void)>(plat_LibrarySymbol(lib, "hwtest_Enables"));
    ASSERT_TRUE(setAnswer && setEnable && enables);
    setAnswer(0);
    setEnable(-1);
    ASSERT_EQ(hw3d_Load(0, 0, "hw_refuse.dll"), 0);

    ASSERT_EQ(otw_OpenDisplay(640, 480, 2, 1, 0), 0);
    const uint32_t redMask = vid_Process.vid_State.redMask;
    int32_t tries = enables();
    EXPECT_EQ(otw_SetDisplayMode(OTW_MODE_USE3D, 0, 0, 0, 0, 1), -1);
    EXPECT_EQ(enables(), tries + 1);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 0);
    EXPECT_EQ(otw_Process.otw_State.screen.hw3d, 0);
    EXPECT_EQ(otw_Process.otw_State.screen.width, 640);
    EXPECT_EQ(otw_Process.otw_State.screen.lockMask, 0x10F);
    EXPECT_EQ(vid_Process.vid_State.redMask, redMask);
    EXPECT_NE(otw_LockSurface(), nullptr);  // the software screen is still there
    otw_UnlockSurface();

    // Opened straight on the card: refused, and nothing says card.
    EXPECT_EQ(otw_OpenDisplay(640, 480, 2, 1, 1), -1);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 0);
    EXPECT_EQ(otw_Process.otw_State.screen.hw3d, 0);

    // Once the card comes on, the same request runs on it.
    setEnable(0);
    ASSERT_EQ(otw_OpenDisplay(640, 480, 2, 1, 1), 0);
    EXPECT_EQ(hw3d_Process.hw3d_Active, 1);
    EXPECT_EQ(otw_Process.otw_State.screen.hw3d, 1);

    otw_CloseDisplay();
    hw3d_Unload();
    setAnswer(-4);
    plat_LibraryFree(lib);
    plat_Shutdown();
}

}  // namespace
