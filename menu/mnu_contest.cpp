// The contest screen: a full-screen picture from the install disc, kept
// there scrambled, under the screen's own widgets; back to the briefing.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/file.h"
#include "base/mem.h"
#include "debug/cheat.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pcx.h"
#include "menu/loadout.h"
#include "menu/newcamp.h"
#include "menu/menu_state.h"
#include "base/runner.h"
#include "base/settings.h"

// Shows one of two pictures from the install disc behind the WndContest window, then hands over to
// the mission briefing. mnu_ContestEnter reads the drive letter from setup.cd and picks contest1
// or contest2. PictureLoad reads that file whole and passes it to mnu_ContestPictureDecode, which
// applies the keyed transform with mnu_ContestKey, decodes the PCX and keeps the pixels in
// g_background, mirrored in menu_Process.mnu_contest. ContestPage blits g_background before the
// widgets on every draw. BackgroundFree releases it on enter, before a decode and on leave, and
// any failure in enter sets the leave flag at once.
const char mnu_ContestKey[] = "Keep the skies clear, ace";

namespace {

// The decoded picture and its display copy. BackgroundFree resets the whole record, so width and
// height return to 0 as well.
MnuImage g_background;

// Can run with nothing loaded: the unload skips null pointers, and the record and the mirrored
// fields are zeroed.
void BackgroundFree(void) {
    mnu_ImageUnload(&g_background);
    g_background = MnuImage{};
    menu_Process.mnu_contest.mnu_Contest.background = nullptr;
    menu_Process.mnu_contest.mnu_Contest.width = menu_Process.mnu_contest.mnu_Contest.height = 0;
}

// The picture file of the disc into the background; false on any failure.
bool PictureLoad(const char* name) {
    const int32_t size = file_SizeOnDisk(name);
    // A size of 0 or less gives up before any allocation.
    if (size <= 0) return false;
    auto* buffer = static_cast<uint8_t*>(mem_AllocEx((uint32_t)size, 4, "mnuContest PCX"));
    if (!buffer) return false;
    // The read is bounded by the size found.
    const bool read = file_LoadRaw(name, buffer, (size_t)size) == size;
    // The decode runs only after a full read. The buffer is freed on both paths, since the decode
    // copies the pixels into an allocation of its own.
    const bool decoded = read && mnu_ContestPictureDecode(buffer, size);
    mem_Free(buffer);
    return decoded;
}

void ContestPage(void) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    // The picture goes down first so the window and widgets drawn after it cover it; with no
    // picture loaded only the widgets are drawn.
    if (g_background.pixels) {
        MnuRect r = {0, 0, g_background.width, g_background.height};
        mnu_ImageBlitRect(&g_background, &r, 0, 0);
    }
    if (!c) return;
    mnu_Draw(c);
    mnu_WindowTextDraw(c, "WndContest");
    mnu_ImageAreasDraw(c);
    // Drawn again over the picture in the next draw.
    mnu_WindowRefresh(c, "WndContest", nullptr, 0);
}

}  // namespace

void mnu_ContestEnter(void) {
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    menu_Process.mnu_contest.mnu_Contest.picture = 0;
    BackgroundFree();
    if (MnuContext* c = menu_Process.mnu_tables.mnu_Context) {
        mnu_WindowsCloseAll(c);
        mnu_WindowOpen(c, "WndContest");
        mnu_WindowShow(c, "WndContest");
        mnu_CursorSet(c, "Cursor1");
    }
    mnu_AcceptKeyCallbackSet(cbCONTESTBack);
    mnu_CancelKeyCallbackSet(cbCONTESTBack);
    char drive[2] = {};
    // The first of the two bytes is the drive letter; the raw file is closed whether or not the
    // open succeeded.
    bool read = file_OpenRaw("setup.cd") >= 0 && file_ReadRaw(drive, 2) == 2;
    file_CloseRaw();
    // Without the disc file the leave flag is raised at once and picture stays 0.
    if (!read) {
        menu_Process.mnu_main.mnu_LeaveFlag = 1;
        return;
    }
    // Unsigned tick difference since the flight start. Past MNU_CONTEST_TICKS, or once CONTEST is
    // set, the second picture is chosen, and setting CONTEST makes that choice stick for later
    // visits.
    const uint32_t since = runner_Process.app_TickCount.load(std::memory_order_relaxed) - menu_Process.mnu_loadout.mnu_FlightStartTick;
    int32_t picture = 1;
    if (since > MNU_CONTEST_TICKS || settings_Process.app_Settings.CONTEST) {
        picture = 2;
        settings_Process.app_Settings.CONTEST = 1;
    }
    char name[64];
    // E.g. drive D and picture 2 give D:\autorun\contest2.pcx.
    snprintf(name, sizeof name, "%c:\\autorun\\contest%d.pcx", drive[0], (int)picture);
    if (!PictureLoad(name)) {
        menu_Process.mnu_main.mnu_LeaveFlag = 1;
        return;
    }
    menu_Process.mnu_contest.mnu_Contest.picture = picture;
}

void mnu_ContestDraw(void) {
    if (menu_Process.mnu_tables.mnu_Context) mnu_ScreenDraw(ContestPage);
}

void mnu_ContestLeave(void) {
    runner_Process.app_Runner.nextState = &WndMisBrief;
    BackgroundFree();
}

int32_t mnu_ContestPictureDecode(uint8_t* buffer, int32_t size) {
    // Any earlier picture is freed first, so a failed decode leaves none; returns 1 with
    // g_background filled, else 0.
    BackgroundFree();
    if (!buffer || size <= 0) return 0;
    cheat_KeyedTransformBytes(buffer, size, mnu_ContestKey);
    // 5-5-5 masks: red in bits 10-14, green in 5-9, blue in 0-4, the 15-bit layout the menu blits
    // read.
    pal_SetRgbMasks(0x7C00, 0x3E0, 0x1F);
    auto* picture = static_cast<uint16_t*>(pcx_LoadIntoBuffer(buffer, size, 16));
    if (!picture) return 0;
    // The decoded size is read back from pal_Second; e.g. 640 x 480 at two bytes a pixel is 614400
    // bytes.
    const int32_t w = pal_Process.pal_Second.width, h = pal_Process.pal_Second.height;
    const uint32_t bytes = (uint32_t)w * (uint32_t)h * 2;
    auto* background = static_cast<uint16_t*>(mem_AllocEx(bytes, 4, "mnu CONTEST BG"));
    if (background) memcpy(background, picture, bytes);
    mem_Free(picture);
    if (!background) return 0;
    snprintf(g_background.name, sizeof g_background.name, "%s", "mnu CONTEST BG");
    g_background.pixels = background;
    g_background.width = w;
    g_background.height = h;
    g_background.bitsPerPixel = 16;
    g_background.byteSize = (int32_t)bytes;
    g_background.frameCount = 1;
    // Builds the copy in the screen's format that blits prefer; if that fails the 5-5-5 pixels are
    // still drawn from.
    mnu_ImageConvert(&g_background);
    menu_Process.mnu_contest.mnu_Contest.background = background;
    menu_Process.mnu_contest.mnu_Contest.width = w;
    menu_Process.mnu_contest.mnu_Contest.height = h;
    return 1;
}

void mnu_ContestFree(void) { BackgroundFree(); }

// Bound to both accept and cancel. It only raises the leave flag; the next state is set in
// mnu_ContestLeave.
void cbCONTESTBack(int32_t) { menu_Process.mnu_main.mnu_LeaveFlag = 1; }

int32_t mnu_ScreenFromEnvironment(void) {
    // Exact, case-sensitive match; returns 1 after setting the next state, and 0 when the variable
    // is unset or unknown, leaving the state as it was.
    const char* name = getenv("KRX_SCREEN");
    if (!name) return 0;
    const struct {
        const char* name;
        const AppStateRecord* state;
    } screens[] = {{"contest", &WndContest}, {"splash", &WndSplash}, {"stats", &WndStats}};
    for (const auto& s : screens)
        if (strcmp(name, s.name) == 0) {
            runner_Process.app_Runner.nextState = s.state;
            return 1;
        }
    return 0;
}
