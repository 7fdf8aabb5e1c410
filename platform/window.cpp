// The common window layer: registry, message queue and dispatch. Backends
// only create native windows and turn native events into posted messages.
#include "platform/window.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/backend.h"
#include "platform/sdl_module.h"
#include "platform/midi.h"
#include "platform/timer.h"

namespace {

// The backend chosen by plat_Init. It is null before that and after plat_Shutdown, and
// plat_Backend starts it on first use, so any call below may be the one that picks the backend.
const PlatBackend* g_backend = nullptr;

// A fixed table of window slots. A slot is free when its hwnd is 0, so at most eight windows live
// at once, and plat_WindowCreate returns 0 for a ninth.
constexpr int kMaxWindows = 8;
PlatWindow g_windows[kMaxWindows];
// Handles count up from 0x100 and are not handed out again. A stale handle of a destroyed window
// therefore finds no slot rather than a newer window.
PlatHwnd g_nextHwnd = 0x100;

// The lock guards only g_queue, because posting may come from any thread. The window table is read
// and written without it, on the main thread.
std::mutex g_queueLock;
std::deque<PlatMsg> g_queue;

// The last rectangle given to plat_CursorClip, with g_clipOn telling whether one is set. A null
// rectangle clears g_clipOn and leaves g_clip as it was.
PlatRect g_clip;
int g_clipOn = 0;

// The SIGUSR1 handler sets this and ServiceRaiseRequest clears it on the main thread. The handler
// touches nothing else, so the window work happens outside signal context.
std::atomic<int> g_raiseRequested{0};

// Copies at most size-1 bytes and always ends the copy with a NUL. A null src gives an empty
// string, and size 0 writes nothing: size 4 with "hello" gives "hel".
void CopyBounded(char* dst, size_t size, const char* src) {
    if (size == 0) return;
    if (!src) src = "";
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

// The filter for plat_PeekMessage. hwnd 0 matches every window, and the range 0,0 matches every
// message; otherwise the range is inclusive, so min = max = WM_QUIT selects only quit.
bool Matches(const PlatMsg& m, PlatHwnd hwnd, uint32_t minMsg, uint32_t maxMsg) {
    if (hwnd && m.hwnd != hwnd) return false;
    if (minMsg == 0 && maxMsg == 0) return true;
    return m.message >= minMsg && m.message <= maxMsg;
}

void OnRaiseSignal(int) { g_raiseRequested.store(1, std::memory_order_release); }

}  // namespace

// Starts the platform lazily. If plat_Init fails, this returns null.
const PlatBackend* plat_Backend(void) {
    if (!g_backend) plat_Init();
    return g_backend;
}

// A set KRX_PLATFORM decides: "sdl" asks for SDL and any other value means headless. When it is
// unset and SDL is built in, a DISPLAY or WAYLAND_DISPLAY asks for sdl. After one success, later
// calls return 0 and change nothing.
int plat_Init(void) {
    if (g_backend) return 0;
    const char* want = getenv("KRX_PLATFORM");
    const PlatBackend* chosen = &plat_HeadlessBackend;
#ifdef KRX_HAVE_SDL
    bool wantSdl = want ? strcmp(want, "sdl") == 0
                        : (getenv("DISPLAY") != nullptr || getenv("WAYLAND_DISPLAY") != nullptr);
#else
    bool wantSdl = want && strcmp(want, "sdl") == 0;
#endif
    // SDL is mapped only now that it is wanted.
    if (wantSdl) {
        char why[512];
        // On failure `why` holds the reason, and the headless fallback is announced before the
        // headless backend starts.
        if (const PlatSdlModule* sdl = plat_SdlModuleLoad(why, sizeof why)) {
            chosen = sdl->backend;
        } else {
            fprintf(stderr, "krx: the SDL platform cannot be loaded (%s), running headless\n", why);
            plat_HeadlessFallback();
        }
    }
    // A failing headless backend is fatal (-1). A failing sdl backend falls back to headless.
    // PLAT_INIT_FAILED_SAID means the backend already printed its own message, so no second line
    // is written.
    if (int rc = chosen->init(); rc != 0) {
        if (chosen == &plat_HeadlessBackend) return -1;
        if (rc != PLAT_INIT_FAILED_SAID)
            fprintf(stderr, "krx: the %s platform failed to start, running headless\n", chosen->name);
        chosen = &plat_HeadlessBackend;
        plat_HeadlessFallback();
        if (chosen->init() != 0) return -1;
    }
    g_backend = chosen;
    // SIGUSR1 is how plat_InstanceRaiseOther, called in another copy, asks this copy to come to
    // the front.
    signal(SIGUSR1, OnRaiseSignal);
    // Under a file-size limit a write that crosses it fails (EFBIG) and is
    // reported like a full disk, instead of the signal ending the program
    // with the file half written.
    signal(SIGXFSZ, SIG_IGN);
    return 0;
}

namespace {
// One named cursor from plat_CursorDefine. The name stays listed even when the backend made no
// native cursor for it.
struct OwnCursor {
    std::string name;
    void* native;  // the backend's cursor, or null
};
// Kept for the whole run (never destroyed at exit), so a cursor still
// defined when the program ends stays owned.
std::vector<OwnCursor>& OwnCursors(void) {
    static auto* cursors = new std::vector<OwnCursor>;
    return *cursors;
}
}  // namespace

// Cursors are freed and windows destroyed while the backend still runs, then the backend shuts
// down. The windows get no WM_DESTROY. Queued messages are dropped, so a later plat_Init starts
// with an empty queue.
void plat_Shutdown(void) {
    if (!g_backend) return;
    for (const OwnCursor& c : OwnCursors())
        if (c.native && g_backend->cursorFree) g_backend->cursorFree(c.native);
    OwnCursors().clear();
    for (auto& w : g_windows)
        if (w.hwnd) {
            g_backend->windowDestroy(w.hwnd);
            w = PlatWindow{};
        }
    g_backend->shutdown();
    g_backend = nullptr;
    std::lock_guard<std::mutex> lk(g_queueLock);
    g_queue.clear();
}

// Asking initialises the platform if nothing has yet.
int plat_IsHeadless(void) { return plat_Backend() == &plat_HeadlessBackend; }

// Handle 0 is rejected up front, so a free slot (hwnd 0) is never returned.
PlatWindow* plat_WindowGet(PlatHwnd hwnd) {
    if (!hwnd) return nullptr;
    for (auto& w : g_windows)
        if (w.hwnd == hwnd) return &w;
    return nullptr;
}

// Returns the first live slot in table order, not creation order: a window placed in a slot freed
// earlier comes before older windows behind it. RealTimeRunLimit closes this one as the main
// window.
PlatHwnd plat_WindowFirst(void) {
    for (auto& w : g_windows)
        if (w.hwnd) return w.hwnd;
    return 0;
}

// Writes at most `max` handles and returns how many it wrote. Further windows are left out, and a
// max of 0 or less writes nothing.
int plat_WindowList(PlatHwnd* out, int max) {
    int n = 0;
    for (auto& w : g_windows)
        if (w.hwnd && n < max) out[n++] = w.hwnd;
    return n;
}

PlatHwnd plat_WindowFromNative(const void* native) {
    if (!native) return 0;
    for (auto& w : g_windows)
        if (w.hwnd && w.native == native) return w.hwnd;
    return 0;
}

// The slot is claimed and filled before the backend creates the native window, so the backend can
// find it by handle; a backend failure clears the slot again. WM_CREATE answering -1 undoes both
// the native window and the slot.
PlatHwnd plat_WindowCreate(const char* className, const char* title, int clientW, int clientH,
                           PlatWndProc proc, int visible) {
    const PlatBackend* be = plat_Backend();
    PlatWindow* slot = nullptr;
    for (auto& w : g_windows)
        if (!w.hwnd) {
            slot = &w;
            break;
        }
    // A null proc is refused here because sending and dispatching call proc without checking it.
    if (!slot || !proc) return 0;
    *slot = PlatWindow{};
    slot->hwnd = g_nextHwnd++;
    CopyBounded(slot->className, sizeof slot->className, className);
    CopyBounded(slot->title, sizeof slot->title, title);
    slot->proc = proc;
    slot->rect = PlatRect{0, 0, clientW, clientH};
    slot->visible = visible;
    PlatHwnd hwnd = slot->hwnd;
    if (be->windowCreate(hwnd, title, clientW, clientH, visible) != 0) {
        *slot = PlatWindow{};
        return 0;
    }
    // The window procedure may destroy the window during WM_CREATE. The slot is therefore looked
    // up again afterwards instead of trusting `slot`.
    if (proc(hwnd, WM_CREATE, 0, 0) == -1) {
        be->windowDestroy(hwnd);
        if (PlatWindow* w = plat_WindowGet(hwnd)) *w = PlatWindow{};
        return 0;
    }
    if (visible && plat_WindowGet(hwnd)) {
        proc(hwnd, WM_ACTIVATEAPP, 1, 0);
        proc(hwnd, WM_ACTIVATE, WA_ACTIVE, 0);
        proc(hwnd, WM_SETFOCUS, 0, 0);
    }
    return hwnd;
}

int plat_WindowDestroy(PlatHwnd hwnd) {
    PlatWindow* w = plat_WindowGet(hwnd);
    if (!w) return -1;
    // proc is read before the call because the procedure may destroy the window itself, which
    // clears the slot. The second lookup makes the backend destroy and the clearing run only if
    // the window still exists.
    PlatWndProc proc = w->proc;
    proc(hwnd, WM_DESTROY, 0, 0);
    if ((w = plat_WindowGet(hwnd)) != nullptr) {
        plat_Backend()->windowDestroy(hwnd);
        *w = PlatWindow{};
    }
    return 0;
}

int plat_WindowIsValid(PlatHwnd hwnd) { return plat_WindowGet(hwnd) != nullptr; }

// A null className matches nothing; otherwise the first match in slot order wins.
PlatHwnd plat_WindowFind(const char* className) {
    for (auto& w : g_windows)
        if (w.hwnd && className && strcmp(w.className, className) == 0) return w.hwnd;
    return 0;
}

void plat_WindowSetTitle(PlatHwnd hwnd, const char* title) {
    if (PlatWindow* w = plat_WindowGet(hwnd)) {
        CopyBounded(w->title, sizeof w->title, title);
        plat_Backend()->windowSetTitle(hwnd, title);
    }
}

// Returns the stored rectangle: {0,0,w,h} from creation, or the one set by the last
// plat_WindowMove.
int plat_WindowGetRect(PlatHwnd hwnd, PlatRect* window) {
    PlatWindow* w = plat_WindowGet(hwnd);
    if (!w || !window) return -1;
    *window = w->rect;
    return 0;
}

int plat_WindowGetClientRect(PlatHwnd hwnd, PlatRect* client) {
    // Our windows have no frame of their own: the client area is the window.
    return plat_WindowGetRect(hwnd, client);
}

int plat_WindowMove(PlatHwnd hwnd, int x, int y, int w, int h) {
    PlatWindow* win = plat_WindowGet(hwnd);
    if (!win) return -1;
    // Stored as edges: x=10, y=20, w=640, h=480 gives {10,20,650,500}.
    win->rect = PlatRect{x, y, x + w, y + h};
    plat_Backend()->windowMove(hwnd, x, y, w, h);
    return 0;
}

void plat_WindowShow(PlatHwnd hwnd, int cmd) {
    PlatWindow* w = plat_WindowGet(hwnd);
    if (!w) return;
    // Any command but minimise clears `minimized`, and any command but hide sets `visible`.
    // SW_RESTORE (9) gives visible 1 and minimized 0.
    w->minimized = cmd == PLAT_SW_MINIMIZE;
    w->visible = cmd != PLAT_SW_HIDE;
    plat_Backend()->windowShow(hwnd, cmd);
}

void plat_WindowRaise(PlatHwnd hwnd) {
    if (plat_WindowGet(hwnd)) plat_Backend()->windowRaise(hwnd);
}

int plat_WindowIsMinimized(PlatHwnd hwnd) {
    PlatWindow* w = plat_WindowGet(hwnd);
    return w ? w->minimized : 0;
}

// exchange reads and clears the flag in one step, so several signals before one pump give one
// raise. Only the first visible window in slot order is restored and raised; with none visible,
// the request is dropped.
static void ServiceRaiseRequest(void) {
    if (!g_raiseRequested.exchange(0, std::memory_order_acq_rel)) return;
    for (auto& w : g_windows)
        if (w.hwnd && w.visible) {
            plat_WindowShow(w.hwnd, PLAT_SW_RESTORE);
            plat_WindowRaise(w.hwnd);
            break;
        }
}

// KRX_MAXTICKS on a backend of real time, as the headless harness does it:
// after that many game-clock ticks the main window is closed as a user
// would close it, once; a program still running a minute later is ended.
static void RealTimeRunLimit(void) {
    // Read once, on the first call. An unset or non-numeric value gives 0, which turns the limit
    // off.
    static const uint32_t maxTicks = [] {
        const char* m = getenv("KRX_MAXTICKS");
        return m ? (uint32_t)strtoul(m, nullptr, 10) : 0u;
    }();
    static uint32_t closedAt = 0;
    if (!maxTicks || plat_TimerRealTicks() < maxTicks) return;
    const uint32_t now = g_backend->timeMs();
    if (!closedAt) {
        PlatHwnd main = plat_WindowFirst();
        if (!main) return;
        // Time 0 is stored as 1 because closedAt 0 means the window has not been closed yet.
        closedAt = now ? now : 1;
        plat_PostMessage(main, WM_CLOSE, 0, 0);
    } else if (now - closedAt > 60000) {
        fprintf(stderr, "krx: the program did not stop after KRX_MAXTICKS\n");
        plat_Exit(2);
    }
}

// Each peek first pumps native events, the run limit (real time only), MIDI and the raise request,
// so a peek loop drives the whole platform. It then takes the first matching message in posting
// order. Without PM_REMOVE the message stays queued. The return right after erase keeps the
// invalidated iterator unused.
int plat_PeekMessage(PlatMsg* msg, PlatHwnd hwnd, uint32_t minMsg, uint32_t maxMsg, uint32_t flags) {
    plat_Backend()->pumpNative();
    if (!g_backend->virtualTime) RealTimeRunLimit();
    // Played MIDI buffers come back here, on the main thread.
    plat_MidiPump();
    ServiceRaiseRequest();
    std::lock_guard<std::mutex> lk(g_queueLock);
    for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
        if (!Matches(*it, hwnd, minMsg, maxMsg)) continue;
        if (msg) *msg = *it;
        if (flags & PM_REMOVE) g_queue.erase(it);
        return 1;
    }
    return 0;
}

// Waits through plat_IdleWait between peeks. msg must not be null, because its message is read.
// WM_QUIT is removed and answers 0.
int plat_GetMessage(PlatMsg* msg) {
    for (;;) {
        if (plat_PeekMessage(msg, 0, 0, 0, PM_REMOVE)) return msg->message == WM_QUIT ? 0 : 1;
        plat_IdleWait();
    }
}

// The message is stamped with the backend's clock, or 0 before init. When 10000 messages already
// wait, the new one is dropped and 0 returned.
int plat_PostMessage(PlatHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    PlatMsg m{hwnd, msg, wParam, lParam, 0};
    m.time = g_backend ? g_backend->timeMs() : 0;
    std::lock_guard<std::mutex> lk(g_queueLock);
    if (g_queue.size() >= 10000) return 0;  // as a full system queue would
    g_queue.push_back(m);
    return 1;
}

// Calls the procedure at once, past the queue. An unknown handle, including 0, answers 0 without
// any call.
intptr_t plat_SendMessage(PlatHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    PlatWindow* w = plat_WindowGet(hwnd);
    if (!w) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

intptr_t plat_DispatchMessage(const PlatMsg* msg) {
    if (!msg) return 0;
    return plat_SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void plat_TranslateMessage(const PlatMsg*) {
    // Characters arrive from the backends as WM_CHAR already.
}

// The quit message carries hwnd 0, so a peek filtered to one window never sees it.
void plat_PostQuitMessage(int code) { plat_PostMessage(0, WM_QUIT, (uintptr_t)code, 0); }

uint32_t plat_MessageCount(void) {
    std::lock_guard<std::mutex> lk(g_queueLock);
    return (uint32_t)g_queue.size();
}

// Only WM_CLOSE and the minimise/restore system commands act; the mask drops wParam's low four
// bits before comparing. WM_CLOSE destroys the window, which sends WM_DESTROY to its procedure.
intptr_t plat_DefWindowProc(PlatHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t) {
    switch (msg) {
    case WM_CLOSE:
        plat_WindowDestroy(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE: plat_WindowShow(hwnd, PLAT_SW_MINIMIZE); break;
        case SC_RESTORE: plat_WindowShow(hwnd, PLAT_SW_RESTORE); break;
        default: break;
        }
        return 0;
    default:
        return 0;
    }
}

void plat_DesktopSize(int* width, int* height, int* bpp) {
    int w = 0, h = 0, b = 0;
    plat_Backend()->desktopSize(&w, &h, &b);
    if (width) *width = w;
    if (height) *height = h;
    if (bpp) *bpp = b;
}

// The default answer is the style's first button, from its low four bits: MB_YESNO gives IDYES,
// and a plain OK box gives IDOK.
static int FirstButton(uint32_t style) {
    switch (style & 0xF) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
    }
}

// Null text or title reach the backend as empty strings.
int plat_MessageBox(PlatHwnd, const char* text, const char* title, uint32_t style) {
    return plat_Backend()->messageBox(text ? text : "", title ? title : "", style, FirstButton(style));
}

int plat_DialogShow(const PlatDialogSpec* spec) {
    if (!spec) return 0;
    // Name "QUIT", text "Leave?", buttons "Yes"/"No" and a ticked check "Don't ask" give "QUIT:
    // Leave?\n[Yes] [No] [x] Don't ask". snprintf cuts longer text to fit the buffer.
    char line[2048];
    snprintf(line, sizeof line, "%s: %s\n[%s] [%s]", spec->name ? spec->name : "", spec->text ? spec->text : "",
             spec->goOnText ? spec->goOnText : "", spec->stopText ? spec->stopText : "");
    if (spec->checkText) {
        size_t n = strlen(line);
        snprintf(line + n, sizeof line - n, " [%c] %s", spec->checked ? 'x' : ' ', spec->checkText);
    }
    return plat_Backend()->dialog(spec, line);
}

int plat_WindowPaint(PlatHwnd hwnd, const uint32_t* pixels, int32_t width, int32_t height) {
    if (!plat_WindowGet(hwnd) || !pixels || width <= 0 || height <= 0 || width > 4096 || height > 4096) return -1;
    return plat_Backend()->windowPaint(hwnd, pixels, width, height);
}

// Each call returns the next description and pattern pair and moves *pos past both. With
// "Missions\0*.MSN\0\0" and pos 0 it gives "Missions" and "*.MSN" with pos 15; the next call finds
// the empty string there and returns 0. On a 0 return, *pos is left unchanged.
int plat_FilterNext(const char* filter, size_t* pos, const char** description, const char** pattern) {
    if (!filter || !pos) return 0;
    size_t p = *pos;
    const char* parts[2];
    for (int i = 0; i < 2; i++) {
        if (p >= PLAT_FILTER_MAX || filter[p] == 0) return 0;
        parts[i] = filter + p;
        size_t n = strnlen(filter + p, PLAT_FILTER_MAX - p);
        // A string with no NUL before PLAT_FILTER_MAX ends the walk with 0.
        if (p + n >= PLAT_FILTER_MAX) return 0;
        p += n + 1;
    }
    if (description) *description = parts[0];
    if (pattern) *pattern = parts[1];
    *pos = p;
    return 1;
}

int plat_FileOpenDialog(PlatHwnd owner, const char* filter, const char* initialDir, char* file, size_t fileSize,
                        char* fileTitle, size_t titleSize) {
    // Both outputs are emptied first, so every 0 return leaves them empty.
    if (file && fileSize) file[0] = 0;
    if (fileTitle && titleSize) fileTitle[0] = 0;
    if (!filter || !file || !fileSize) return 0;
    char path[4096];
    path[0] = 0;
    // The chooser opens in the folder as a full path (the working folder,
    // the game's, when none is given): a desktop chooser given a relative
    // one shows its recent files instead.
    char* start = realpath(initialDir && *initialDir ? initialDir : ".", nullptr);
    const int chosen = plat_Backend()->fileOpenDialog(filter, start ? start : initialDir, path, sizeof path);
    free(start);
    // The chooser had the focus: the owner, which a full-screen game
    // minimises when it loses it, comes back to the front with the focus.
    if (plat_WindowGet(owner)) {
        plat_WindowShow(owner, PLAT_SW_RESTORE);
        plat_WindowRaise(owner);
    }
    if (!chosen) return 0;
    // Ends path with a NUL even if the backend filled the whole buffer.
    path[sizeof path - 1] = 0;
    struct stat st;
    // Only an existing regular file counts. realpath then makes the path absolute and resolves
    // links.
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    char* full = realpath(path, nullptr);
    if (!full) return 0;
    const char* slash = strrchr(full, '/');
    const char* name = slash ? slash + 1 : full;
    // All or nothing: if the full path or the name does not fit, nothing is copied and 0 is
    // returned. A fileSize of 260 takes paths up to 259 characters.
    int fits = strlen(full) < fileSize && (!fileTitle || strlen(name) < titleSize);
    if (fits) {
        CopyBounded(file, fileSize, full);
        if (fileTitle) CopyBounded(fileTitle, titleSize, name);
    }
    free(full);
    return fits;
}

int plat_CursorShow(int show) { return plat_Backend()->cursorShow(show); }

void plat_CursorClip(const PlatRect* rect) {
    g_clipOn = rect != nullptr;
    if (rect) g_clip = *rect;
    plat_Backend()->cursorClip(rect);
}

void plat_CursorGetPos(int* x, int* y) {
    int a = 0, b = 0;
    plat_Backend()->cursorGetPos(&a, &b);
    if (x) *x = a;
    if (y) *y = b;
}

void plat_CursorSetPos(int x, int y) { plat_Backend()->cursorSetPos(x, y); }

// Adds the stored left and top, so left 100, top 50 turns client (10,10) into (110,60). An unknown
// window leaves the values unchanged.
void plat_ClientToScreen(PlatHwnd hwnd, int* x, int* y) {
    if (PlatWindow* w = plat_WindowGet(hwnd)) {
        if (x) *x += w->rect.left;
        if (y) *y += w->rect.top;
    }
}

void plat_ScreenToClient(PlatHwnd hwnd, int* x, int* y) {
    if (PlatWindow* w = plat_WindowGet(hwnd)) {
        if (x) *x -= w->rect.left;
        if (y) *y -= w->rect.top;
    }
}

void plat_CursorSetShape(int shape) { plat_Backend()->cursorSetShape(shape); }

// Any earlier definition of the name is freed and removed first, so null pixels or a size outside
// 1..256 just forget the name. An entry whose native cursor could not be made is still listed,
// with null.
void plat_CursorDefine(const char* name, const uint32_t* argb, int width, int height, int hotX, int hotY) {
    if (!name) return;
    const PlatBackend* be = plat_Backend();
    std::vector<OwnCursor>& own = OwnCursors();
    for (size_t i = 0; i < own.size(); i++)
        if (own[i].name == name) {
            if (own[i].native && be->cursorFree) be->cursorFree(own[i].native);
            own.erase(own.begin() + (ptrdiff_t)i);
            break;
        }
    if (!argb || width <= 0 || height <= 0 || width > 256 || height > 256) return;
    void* native = be->cursorCreate ? be->cursorCreate(argb, width, height, hotX, hotY) : nullptr;
    own.push_back({name, native});
}

// Uses the first entry of that name that has a native cursor. Otherwise the backend shows its
// PLAT_CURSOR_OWN shape.
void plat_CursorSetOwn(const char* name) {
    const PlatBackend* be = plat_Backend();
    for (const OwnCursor& c : OwnCursors())
        if (name && c.name == name && c.native && be->cursorSet) {
            be->cursorSet(c.native);
            return;
        }
    be->cursorSetShape(PLAT_CURSOR_OWN);
}
// Capture goes to one window; release passes handle 0 with flag 0.
void plat_MouseCapture(PlatHwnd hwnd) { plat_Backend()->mouseCapture(hwnd, 1); }
void plat_MouseReleaseCapture(void) { plat_Backend()->mouseCapture(0, 0); }

// ---- Single instance ------------------------------------------------------

namespace {
// Each copy holds one of 32 numbered lock files "DIR/NAME.i.lock". A copy that finds none free
// still gets the count.
constexpr int kMaxInstances = 32;
// This process's slot, kept open for the whole run, because the flock lasts as long as the file is
// open. g_instancePath lets the scans skip the process's own slot.
int g_instanceFd = -1;
char g_instancePath[512];

// A per-user folder, "krx-UID", under XDG_RUNTIME_DIR or /tmp. The mkdir result is ignored, so an
// existing folder is fine.
void InstanceDir(char* out, size_t size) {
    const char* base = getenv("XDG_RUNTIME_DIR");
    if (!base || !*base) base = "/tmp";
    snprintf(out, size, "%s/krx-%u", base, (unsigned)getuid());
    mkdir(out, 0700);
}

// A slot file is held by a copy when its lock is taken.
bool SlotHeld(const char* path, pid_t* pid) {
    // Tests by trying a non-blocking exclusive lock: failure means some other open file holds it,
    // and success is undone at once. A missing file counts as not held. The pid is read from the
    // file's text, or 0 when it is empty.
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!held) flock(fd, LOCK_UN);
    if (held && pid) {
        char buf[32] = {};
        ssize_t n = read(fd, buf, sizeof buf - 1);
        *pid = n > 0 ? (pid_t)atol(buf) : 0;
    }
    close(fd);
    return held;
}
}  // namespace

// Counts held slots other than this process's own, so the first copy sees 0.
int plat_InstanceCount(const char* name) {
    char dir[256], path[512];
    InstanceDir(dir, sizeof dir);
    int count = 0;
    for (int i = 0; i < kMaxInstances; i++) {
        snprintf(path, sizeof path, "%s/%s.%d.lock", dir, name, i);
        if (g_instanceFd >= 0 && strcmp(path, g_instancePath) == 0) continue;
        if (SlotHeld(path, nullptr)) count++;
    }
    return count;
}

int plat_InstanceRegister(const char* name) {
    // Registering again only counts.
    if (g_instanceFd >= 0) return plat_InstanceCount(name);
    char dir[256], path[512];
    InstanceDir(dir, sizeof dir);
    int retries = 0;
    for (int i = 0; i < kMaxInstances; i++) {
        snprintf(path, sizeof path, "%s/%s.%d.lock", dir, name, i);
        int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        // A copy that ends removes its slot file: a lock taken on a file
        // that was removed meanwhile would be seen by nobody.
        struct stat held, named;
        bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
        // After locking, the path must still name the same file (inode and device). A copy that
        // ended may have unlinked it between this open and the flock.
        if (locked && (fstat(fd, &held) != 0 || stat(path, &named) != 0 || held.st_ino != named.st_ino ||
                       held.st_dev != named.st_dev)) {
            close(fd);
            // Tries the same slot again with a fresh open. The retries are shared across all
            // slots, eight in all, before the loop moves on.
            if (retries++ < 8) i--;  // the same slot again, with a fresh file
            continue;
        }
        if (locked) {
            char buf[32];
            // The pid, as text ending in a newline, replaces the file's contents so other copies
            // can read it through SlotHeld.
            int n = snprintf(buf, sizeof buf, "%ld\n", (long)getpid());
            if (ftruncate(fd, 0) == 0 && write(fd, buf, (size_t)n) == n) {
            }
            g_instanceFd = fd;
            snprintf(g_instancePath, sizeof g_instancePath, "%s", path);
            break;
        }
        close(fd);
    }
    return plat_InstanceCount(name);
}

// Finds the first held slot that is not this process's own and carries another pid. readlink does
// not end its output with a NUL, so it is ended here, and a failed read leaves the folder empty.
int plat_InstanceFindOther(const char* name, long* pid, char* folder, size_t folderSize) {
    if (folder && folderSize) folder[0] = 0;
    char dir[256], path[512];
    InstanceDir(dir, sizeof dir);
    for (int i = 0; i < kMaxInstances; i++) {
        snprintf(path, sizeof path, "%s/%s.%d.lock", dir, name, i);
        if (g_instanceFd >= 0 && strcmp(path, g_instancePath) == 0) continue;
        pid_t other = 0;
        if (!SlotHeld(path, &other) || other <= 0 || other == getpid()) continue;
        if (pid) *pid = (long)other;
        if (folder && folderSize > 1) {
            char link[64];
            snprintf(link, sizeof link, "/proc/%ld/cwd", (long)other);
            ssize_t n = readlink(link, folder, folderSize - 1);
            folder[n > 0 ? n : 0] = 0;
        }
        return 0;
    }
    return -1;
}

// Sends SIGUSR1, which the other copy's handler turns into a raise on its next peek. 0 when the
// signal was sent.
int plat_InstanceRaiseOther(const char* name) {
    char dir[256], path[512];
    InstanceDir(dir, sizeof dir);
    for (int i = 0; i < kMaxInstances; i++) {
        snprintf(path, sizeof path, "%s/%s.%d.lock", dir, name, i);
        if (g_instanceFd >= 0 && strcmp(path, g_instancePath) == 0) continue;
        pid_t pid = 0;
        if (SlotHeld(path, &pid) && pid > 0 && pid != getpid()) return kill(pid, SIGUSR1) == 0 ? 0 : -1;
    }
    return -1;
}

void plat_InstanceUnregister(void) {
    if (g_instanceFd < 0) return;
    // Unlinked while still locked, so a copy that opened the old path fails the inode check in
    // plat_InstanceRegister and takes a fresh file.
    unlink(g_instancePath);
    close(g_instanceFd);
    g_instanceFd = -1;
}

[[noreturn]] void plat_Exit(int code) {
    // Frees the slot and flushes stdio before exit, so the lock file is gone and pending output is
    // written.
    plat_InstanceUnregister();
    fflush(nullptr);
    exit(code);
}
