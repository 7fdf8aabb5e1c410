// The main screen and what every front-end screen shares: the menu
// start-up, the menu display mode, the frame and draw routines, the idle
// routine, the menu music and the movies.
#include <cstdio>
#include <cstring>

#include "base/file.h"
#include "base/life.h"
#include "base/mem.h"
#include "display/hw3d.h"
#include "display/otw.h"
#include "display/pal.h"
#include "display/pal_hicolor.h"
#include "input/input_state.h"
#include "menu/callbacks.h"
#include "menu/front.h"
#include "menu/launch.h"
#include "menu/newcamp.h"
#include "menu/menu_state.h"
#include "platform/files.h"
#include "platform/harness.h"
#include "platform/window.h"
#include "input/cursor.h"
#include "base/fatal.h"
#include "input/keyqueue.h"
#include "display/loadwin.h"
#include "input/mouse.h"
#include "base/runner.h"
#include "base/settings.h"
#include "base/app.h"
#include "sound/anim.h"
#include "sound/music.h"
#include "sound/snd.h"
#include "world/level.h"

namespace {

bool Windowed(void) { return otw_Process.otw_State.windowed != 0; }

// The 3D card's answer for 1024 x 768 x 16: 0 when it has the mode, -1
// when it has not, 1 when no card driver is loaded.
int32_t Card1024(void) {
    if (!hw3d_Process.hw3d_Loaded || !hw3d_Process.hw3d_Descriptor.modeTest) return 1;
    return hw3d_Process.hw3d_Descriptor.modeTest(1024, 768, 16, 0) == 0 ? 0 : -1;
}

void CursorsForMode(void) {
    if (Windowed()) {
        mnu_CursorHide();
        app_CursorShowLoop();
    } else {
        mnu_CursorShow();
        app_CursorHideLoop();
    }
}

void MainPage(void) {
    mnu_Draw(menu_Process.mnu_tables.mnu_Context);
    mnu_WindowTextDraw(menu_Process.mnu_tables.mnu_Context, "WndMain");
    mnu_ImageAreasDraw(menu_Process.mnu_tables.mnu_Context);
}

}  // namespace

void mnu_MainEnter(void) {
    if (!runner_Process.app_Runner.prevState) {
        menu_Process.mnu_main.mnu_FirstEntry = 1;
        menu_Process.mnu_main.mnu_MusicPlaying = 0;
    }
    menu_Process.mnu_main.mnu_LeaveFlag = 0;
    mnu_KeyCaptureSet(0);
    app_KeyStateClear();
    // The saved effects volume holds on every road into a game.
    snd_SetMasterVolume(settings_Process.app_Settings.SFX_VOLUME);
    // The launch route of the environment skips the intro and the screen
    // (a single-player flight starts the menus first, as below).
    if (!runner_Process.app_Runner.prevState && mnu_LaunchFromEnvironment()) {
        app_LoadingProgressSet(101);
        menu_Process.mnu_main.mnu_FirstEntry = 0;
        menu_Process.mnu_main.mnu_LeaveFlag = 1;
        return;
    }
    mnu_SystemStart();
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    mnu_WindowsCloseAll(c);
    mnu_WindowOpen(c, "WndMain");
    mnu_WindowShow(c, "WndMain");
    mnu_AcceptKeyCallbackSet(nullptr);
    mnu_CancelKeyCallbackSet(nullptr);
    menu_Process.mnu_main.mnu_HoverCount = 0;
    mnu_CursorSet(c, "Cursor1");
    mnu_PageCallbackSet(nullptr);
    if (Card1024() < 0 && settings_Process.app_Settings.GAME_RESOLUTION == 2) settings_Process.app_Settings.GAME_RESOLUTION = 0;
    if (menu_Process.mnu_main.mnu_FirstEntry) {
        app_LoadingProgressSet(101);
        menu_Process.mnu_main.mnu_FirstEntry = 0;
        mnu_MusicStop();
        if (app_ProductRecord.introMovie && *app_ProductRecord.introMovie)
            mnu_MoviePlay(app_ProductRecord.introMovie, "WndMain", c);
        mnu_CursorSet(c, "Cursor1");
        mnu_MusicStart();
        music_SetVariable(1, 0);
        if (mnu_ScreenFromEnvironment()) menu_Process.mnu_main.mnu_LeaveFlag = 1;
        return;
    }
    mnu_Update(c);
    mnu_TransitionSet(c, menu_Process.mnu_main.mnu_TransBack, "WndMain", MainPage, "TRANSITION_IN", nullptr);
}

void mnu_MainDraw(void) {
    if (!menu_Process.mnu_tables.mnu_Context || !menu_Process.mnu_tables.mnu_Context->callbacks) return;
    mnu_ScreenDraw(MainPage);
}

void mnu_DisplaySetup(void) {
    menu_Process.mnu_main.mnu_Allow1024 = 0;
    int32_t force = menu_Process.mnu_main.movieMode ? OTW_MODE_FORCE : 0;
    if (settings_Process.app_Settings.menuWindowed)
        otw_SetDisplayMode(-33 | force, 640, 480, 2, 1, 0);
    else if (Windowed() || hw3d_Process.hw3d_Active || menu_Process.mnu_main.movieMode)
        // A card flight may now end full screen: the menus still take the
        // software display back from the card, as they did when every card
        // flight ran in a window.
        otw_SetDisplayMode(-33 | force, 640, 480, 2, 0, 0);
    menu_Process.mnu_main.movieMode = false;
    if (Card1024() == 0 || !settings_Process.app_Settings.ENABLE_3D) menu_Process.mnu_main.mnu_Allow1024 = 1;
    if (settings_Process.app_Settings.GAME_RESOLUTION == 2 && !menu_Process.mnu_main.mnu_Allow1024) settings_Process.app_Settings.GAME_RESOLUTION = 1;
    pal_SetRgbMasks(0x7C00, 0x03E0, 0x001F);
    otw_ResetViewportFull();
    pal_DeriveSurfaceMasks();
    pal_BuildHighColourTables();
    level_PaletteApply();
    mnu_ImagesConvertAll(menu_Process.mnu_tables.mnu_Context);
    CursorsForMode();
    if (!Windowed() && menu_Process.mnu_tables.mnu_Context) mnu_CursorSet(menu_Process.mnu_tables.mnu_Context, "Cursor1");
}

// For the headless harness's `wait screen NAME`: the menus run and show
// their window NAME, and take input (no page transition runs: it drops
// presses).
static int ScreenShown(const char* name) {
    MnuContext* c = menu_Process.mnu_tables.mnu_Context;
    if (!c || c->callbacks != mnu_CallbackTable || menu_Process.mnu_trans.mnu_Transition.running) return 0;
    const MnuWindow* w = mnu_WindowFind(c, name);
    return w && (w->flags & MNU_WINDOW_SHOWN) ? 1 : 0;
}

void mnu_SystemStart(void) {
    if (menu_Process.mnu_tables.mnu_Context && menu_Process.mnu_tables.mnu_Context->callbacks == mnu_CallbackTable) return;
    // A press made in the flight (a click on the cockpit) is not the
    // menus' to take.
    input_Process.mouse.app_MouseState.leftPressSeen = 0;
    runner_Process.app_TickIncrement = 1;
    menu_Process.mnu_tables.mnu_Context = &menu_Process.mnu_main.context;
    mnu_DisplaySetup();
    mnu_IdleCallbackSet(mnu_IdleRoutine);
    // A context freed before a flight keeps its table blocks: release them.
    mnu_Shutdown(&menu_Process.mnu_main.context);
    mnu_FontsClear(&menu_Process.mnu_main.context);
    free(menu_Process.mnu_main.context.fonts);
    menu_Process.mnu_main.context = MnuContext{};
    menu_Process.mnu_main.context.callbacks = mnu_CallbackTable;
    plat_HarnessScreenQuerySet(ScreenShown);
    mnu_ScriptLoad(app_ProductRecord.menuScript, &menu_Process.mnu_main.context);
    // A script without a screen's windows or widgets (cut short, damaged)
    // would run on with screens that cannot be used or left: stop as a
    // damaged data file does.
    char missing[160];
    if (mnu_ScriptMissing(&menu_Process.mnu_main.context, missing, sizeof missing)) {
        fprintf(stderr, "mnu_ScriptLoad: %s lacks %s\n", app_ProductRecord.menuScript, missing);
        app_FatalErrorBoxB("mnu_ScriptLoad", app_ProductRecord.menuScript);
    }
    life_Begin(LIFE_MENUS);
    menu_Process.mnu_main.mnu_TransForward = 4;
    menu_Process.mnu_main.mnu_TransBack = 5;
    if (!menu_Process.mnu_main.mnu_FirstEntry) {
        mnu_MusicStop();
        mnu_MusicStart();
    }
    CursorsForMode();
}

int32_t mnu_StateFrame(void) {
    app_PumpMessagesEx();
    if (menu_Process.mnu_main.mnu_LeaveFlag) return 1;
    if (menu_Process.mnu_tables.mnu_Context) mnu_Update(menu_Process.mnu_tables.mnu_Context);
    return 0;
}

void mnu_ScreenDraw(MnuPageRoutine body) {
    if (menu_Process.mnu_trans.mnu_Transition.running) {
        mnu_TransitionFrame();
        return;
    }
    uint8_t* pixels = otw_LockSurface();
    if (pixels && body) body();
    otw_UnlockSurface();
    otw_PresentFrame();
}

void mnu_IdleRoutine(void) {
    if (menu_Process.mnu_main.mnu_FirstEntry) {
        if (Windowed())
            app_LoadingProgressSet(75 + (int32_t)(25.0f * loadwin_Process.app_LoadingFraction));
        else
            app_LoadingProgressSet(101);
    }
    if (menu_Process.mnu_main.mnu_MusicPlaying) music_StreamUpdate();
    app_PumpMessagesEx();
}

void mnu_MusicStart(void) {
    if (!settings_Process.app_Settings.MUSIC_PLAY) {
        mnu_MusicStop();
        return;
    }
    if (menu_Process.mnu_main.mnu_MusicPlaying) return;
    snd_SetBufferLength(5);
    music_StreamOpen(app_ProductRecord.musicStream, app_ProductRecord.musicScript, app_ProductRecord.musicStart);
    music_SetVolume(settings_Process.app_Settings.MUSIC_PLAY ? settings_Process.app_Settings.MUSIC_VOLUME : 0);
    menu_Process.mnu_main.mnu_MusicPlaying = 1;
}

void mnu_MusicStop(void) {
    if (menu_Process.mnu_main.mnu_MusicPlaying) music_StreamClose();
    menu_Process.mnu_main.mnu_MusicPlaying = 0;
}

void mnu_MoviePlay(const char* movie, const char* windowName, MnuContext* c) {
    if (!movie || !*movie) return;
    int32_t savedDiskFirst = file_DiskFirstSet(1);
    char path[300];
    bool found = false;
    if (file_Exists(movie)) {
        snprintf(path, sizeof path, "%s", movie);
        found = true;
    } else if (file_ExistsOnDisk("KRX.CD")) {
        // The install source: its first two bytes name the drive ("D:"),
        // on this platform an ordinary folder name.
        char drive[3] = {};
        int h = plat_FileOpen("KRX.CD", PLAT_OPEN_READ);
        int32_t got = h >= 0 ? plat_FileRead(h, drive, 2) : -1;
        if (h >= 0) plat_FileClose(h);
        if (got == 2 && drive[0] && drive[1]) {
            snprintf(path, sizeof path, "%s/%s/%s", drive, app_ProductRecord.setupName, movie);
            found = file_Exists(path) != 0;
        }
    }
    if (found) {
        mnu_CursorHide();
        if (Windowed()) app_CursorHideLoop();
        app_MouseModeSet(1);
        // The movie's sound plays through the stream at the music's
        // volume: a player who turned the sound down does not hear it at
        // full level.
        snd_SetStreamVolume(settings_Process.app_Settings.MUSIC_VOLUME);
        anim_PlayMovie(path, 1);
        menu_Process.mnu_main.movieMode = true;
        snd_SetStreamVolume(settings_Process.app_Settings.MUSIC_VOLUME);
        mnu_DisplaySetup();
        app_MouseModeSet(0);
        if (Windowed()) {
            app_CursorShowLoop();
            mnu_CursorHide();
        } else {
            if (c) mnu_CursorSet(c, "Cursor1");
            mnu_CursorShow();
        }
    }
    file_DiskFirstSet(savedDiskFirst);
    if (found && c && windowName) mnu_WindowRefresh(c, windowName, nullptr, 0);
}

// --- The main screen's callbacks ---

namespace {

// Leaves the main screen for the state.
void LeaveFor(const AppStateRecord* state) {
    runner_Process.app_Runner.nextState = state;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

}  // namespace

void cbSingle(int32_t) { LeaveFor(&WndQuickMis); }
void cbNewCamp(int32_t) { LeaveFor(&WndNewCamp); }
void cbMulti(int32_t) { LeaveFor(&WndMulti); }
void cbOptions(int32_t) { LeaveFor(&WndOption); }
void cbCredits(int32_t) { LeaveFor(&WndCredits); }

void cbOverview(int32_t) {
    if (!app_ProductRecord.overMovie || !*app_ProductRecord.overMovie) return;
    mnu_MusicStop();
    mnu_MoviePlay(app_ProductRecord.overMovie, "WndMain", menu_Process.mnu_tables.mnu_Context);
    mnu_MusicStart();
}

void cbUpdate(int32_t) {
    const char output[] = "$$TMPEXE.$$";
    snprintf(menu_Process.mnu_process.mnu_CommandBuffer, sizeof menu_Process.mnu_process.mnu_CommandBuffer, "update.exe %lu /FORCE /LOG /WIZ:%s",
             (unsigned long)app_Process.app_MainHwnd, app_ProductRecord.wizardName);
    mnu_RunProcess(menu_Process.mnu_process.mnu_CommandBuffer, 1, nullptr, output);
    plat_FileDelete(output);
    if (app_Process.app_MainHwnd) {
        plat_WindowRaise(app_Process.app_MainHwnd);
        plat_WindowShow(app_Process.app_MainHwnd, PLAT_SW_RESTORE);
    }
}

void cbExit(int32_t) {
    mnu_MusicStop();
    runner_Process.app_Runner.nextState = nullptr;
    menu_Process.mnu_main.mnu_LeaveFlag = 1;
}

void cbInHover(int32_t) {
    mnu_CursorSet(menu_Process.mnu_tables.mnu_Context, "Cursor2");
    menu_Process.mnu_main.mnu_HoverCount++;
}

void cbOutHover(int32_t) {
    if (--menu_Process.mnu_main.mnu_HoverCount <= 0) {
        menu_Process.mnu_main.mnu_HoverCount = 0;
        mnu_CursorSet(menu_Process.mnu_tables.mnu_Context, "Cursor1");
    }
}
