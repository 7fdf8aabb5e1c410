// The dedicated server's status page in a whole-program run: every 32nd
// frame the whole surface is cleared and the page drawn, with the caption
// of the receive-load graph.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bmp.h"
#include "run_util.h"

namespace {

bool Lit(const _EIMAGE2* img, int32_t x, int32_t y) {
    const uint8_t* p = img->rows[y] + x * 3;
    return p[0] || p[1] || p[2];
}

TEST(KrxRun, DedicatedStatusPageClearsTheWholeSurface) {
    std::string dump;
    std::string dir = run_FreshDataDir("status", &dump);
    ASSERT_FALSE(dir.empty());
    std::string log;
    RunResult r = run_Krx(dir, "110 key ESCAPE\n", 130, &log,
                          {"KRX_LAUNCH=dedicated:" + run_FreePort(), "KRX_FRAMEDUMP=" + dump, "KRX_FRAMEDUMP_TICKS=1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The loading pages come first; the server's pages follow its start.
    const long start = run_LogTick(log, "server start mode=dedicated");
    ASSERT_GT(start, 0) << log;
    std::vector<long> pages;
    for (long t = start + 1; t < 110 && pages.size() < 2; t++)
        if (_EIMAGE2* img = run_LoadFrame(dump, t)) {
            img_Free(img);
            pages.push_back(t);
        }
    ASSERT_EQ(pages.size(), 2u) << start;
    for (long tick : pages) {
        _EIMAGE2* img = run_LoadFrame(dump, tick);
        ASSERT_NE(img, nullptr) << tick << r.err;
        ASSERT_EQ(img->bitsPerPixel, 24);
        // The loading picture before it covered every pixel: what is left lit
        // is the page's text and graph, a small part of the surface.
        int32_t caption = 0, lit = 0;
        for (int32_t y = 0; y < img->height; y++)
            for (int32_t x = 0; x < img->width; x++) {
                if (!Lit(img, x, y)) continue;
                lit++;
                if (x >= 202 && x < 400 && y >= 45 && y < 60) caption++;
            }
        EXPECT_GT(caption, 0) << tick;
        EXPECT_LT(lit, img->width * img->height / 5) << tick;
        img_Free(img);
    }
}

}  // namespace
