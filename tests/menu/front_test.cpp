// The front end's shared services: the process runner, the online-service
// launch wait, the hover count and the credits scroller.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "base/app.h"
#include "menu/front.h"
#include "menu/menu_state.h"
#include "menu_fixture.h"
#include "platform/harness.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "base/runner.h"
#include "base/settings.h"
#include "shell/wndproc.h"

namespace {

// Reads the whole file into a string. A file that cannot be opened gives an empty string, which
// the pid poll below turns into 0 and so tries again.
std::string ReadFile(const char* path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Hands every message to the default handler, so the test window acts as a plain platform window
// with no handling of its own.
intptr_t Proc(PlatHwnd h, uint32_t m, uintptr_t w, intptr_t l) { return plat_DefWindowProc(h, m, w, l); }

// A main window of its own, and a timer that acts as the user or another
// program at a given virtual time.
class FrontTest : public MenuTest {
protected:
    // These are static because the timer callback is a lambda with no captures and cannot reach
    // the fixture object. The callback and the test body share them.
    static inline std::function<void(uint32_t)> onTick;
    static inline uint32_t ticks = 0;
    uint32_t timer = 0;

    // The state these globals hold outlives a single test, so each one is reset here before the
    // test runs.
    void SetUp() override {
        MenuTest::SetUp();
        app_Process.app_MainHwnd = plat_WindowCreate("T", "KRX", 640, 480, Proc, 1);
        ASSERT_NE(app_Process.app_MainHwnd, 0u);
        app_Process.app_QuitFlag = 0;
        runner_Process.app_Runner = AppRunnerState{};
        menu_Process.mnu_main.mnu_LeaveFlag = 0;
        menu_Process.mnu_process.mnu_PageWindow = -1;
        menu_Process.mnu_process.mnu_PageSeen = 0;
        ticks = 0;
        onTick = nullptr;
        // Each firing raises ticks and passes the new count to onTick. A case whose action fires
        // at tick 5 therefore acts on the fifth firing, while the code under test is still
        // running.
        timer = plat_TimerSetEvent(10, [](uint32_t, uintptr_t) {
            ticks++;
            if (onTick) onTick(ticks);
        }, 0);
    }
    void TearDown() override {
        // The timer is stopped before the window is destroyed, so no late tick can act on a
        // destroyed window.
        plat_TimerKillEvent(timer);
        onTick = nullptr;
        plat_WindowDestroy(app_Process.app_MainHwnd);
        app_Process.app_MainHwnd = 0;
        app_Process.app_QuitFlag = 0;
        MenuTest::TearDown();
    }
};

TEST_F(FrontTest, RunProcessWaitsAndCapturesOutput) {
    uint32_t code = 0;
    // The child's exit status (3) comes back through code, and its standard output ("x" and a
    // newline) goes to OUT.TXT.
    EXPECT_EQ(mnu_RunProcess("sh -c \"echo x; exit 3\"", 1, &code, "OUT.TXT"), 0);
    EXPECT_EQ(code, 3u);
    EXPECT_EQ(ReadFile("OUT.TXT"), "x\n");
    // Without the wait it returns at once; a missing program or an output
    // file that cannot be made is -1.
    EXPECT_EQ(mnu_RunProcess("sh -c true", 0, nullptr, "OUT2.TXT"), 0);
    EXPECT_EQ(mnu_RunProcess("no_such_program_here /X", 1, &code, "OUT.TXT"), -1);
    EXPECT_EQ(mnu_RunProcess("sh -c true", 1, &code, "NODIR/OUT.TXT"), -1);
}

TEST_F(FrontTest, QuittingWhileWaitingLeavesTheChildRunning) {
    // The program is closing when the wait's first pass looks.
    app_Process.app_QuitFlag = 1;
    // The child writes its pid, then lives on.
    EXPECT_EQ(mnu_RunProcess("sh -c \"echo $$; exec sleep 30\"", 1, nullptr, "PID.TXT"), 2);
    pid_t pid = 0;
    // The poll runs up to 200 times with 10 ms sleeps, giving the shell about two seconds to write
    // its pid.
    for (int i = 0; i < 200 && !pid; i++) {
        pid = (pid_t)atoi(ReadFile("PID.TXT").c_str());
        if (!pid) usleep(10000);
    }
    ASSERT_GT(pid, 0);
    // Signal 0 sends nothing; kill with it only checks that the process still exists.
    EXPECT_EQ(kill(pid, 0), 0);  // still there
    // In a group of its own.
    EXPECT_EQ(getpgid(pid), pid);
    // The child is killed and reaped so that it does not outlive the test.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

TEST_F(FrontTest, ChildrenInheritOnlyTheStandardDescriptors) {
    // Descriptors 0 to 2 are already taken, so this one is 3 or higher. It stays open across exec
    // unless the runner closes it.
    int fd = open("/dev/null", O_RDONLY);  // no close-on-exec
    ASSERT_GE(fd, 3);
    // The child's shell checks its own descriptor table for the same number.
    std::string cmd = "sh -c \"test -e /proc/self/fd/" + std::to_string(fd) + " && echo open || echo closed\"";
    uint32_t code = 0;
    EXPECT_EQ(mnu_RunProcess(cmd.c_str(), 1, &code, "FD.TXT"), 0);
    EXPECT_EQ(ReadFile("FD.TXT"), "closed\n");
    close(fd);
}

// The launch wait of the online service: how it ends.
TEST_F(FrontTest, LaunchWaitEndsByRestoreByPageCloseOrByTheServiceWindow) {
    settings_Process.app_Settings.CONNECT_AGENT = 0;
    test_WriteText("zelvoria.exe", "");  // the launcher is installed
    struct Case {
        const char* name;
        std::function<void(uint32_t)> act;
        bool handsOver;
        // -2 means any page window was recorded; -1 means none was recorded.
        int64_t pageAfter;  // -2: any known page
    } cases[] = {
        {"user restores", [](uint32_t t) {
             if (t == 5) plat_WindowShow(app_Process.app_MainHwnd, PLAT_SW_RESTORE);
         }, false, -1},
        {"page closes", [](uint32_t t) {
             if (t == 3) plat_HarnessToplevelOpen("KVT Zelvoria Page - Lobby");
             if (t == 8) plat_HarnessToplevelClose("KVT Zelvoria Page - Lobby");
         }, false, -1},
        {"service window", [](uint32_t t) {
             if (t == 3) plat_HarnessToplevelOpen("KVT Zelvoria Page");
             if (t == 6) plat_HarnessToplevelOpen("Game [NK=abc CK=def]");
         }, true, -2},
    };
    // The shared fields are reset for each case, so what one case leaves behind cannot decide the
    // next.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ticks = 0;
        menu_Process.mnu_main.mnu_LeaveFlag = 0;
        menu_Process.mnu_process.mnu_PageSeen = 0;
        menu_Process.mnu_process.mnu_PageWindow = -1;
        runner_Process.app_Runner.nextState = nullptr;
        onTick = c.act;
        // Returns only after the case's timer action ends the wait.
        mnu_OnlineServiceLaunch(0);
        onTick = nullptr;
        // In every case the main window ends up not minimized.
        EXPECT_FALSE(plat_WindowIsMinimized(app_Process.app_MainHwnd));
        EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, c.handsOver ? 1 : 0);
        EXPECT_EQ(runner_Process.app_Runner.nextState, c.handsOver ? &WndLaunch : nullptr);
        EXPECT_EQ(menu_Process.mnu_process.mnu_PageSeen, c.handsOver ? 1 : 0);
        if (c.pageAfter == -2)
            EXPECT_NE(menu_Process.mnu_process.mnu_PageWindow, -1);
        else
            EXPECT_EQ(menu_Process.mnu_process.mnu_PageWindow, c.pageAfter);
        // Both windows are closed so the next case starts with no top-level windows open; closing
        // one that is not open is harmless here.
        plat_HarnessToplevelClose("KVT Zelvoria Page");
        plat_HarnessToplevelClose("Game [NK=abc CK=def]");
    }
}

TEST_F(FrontTest, LaunchWithoutLauncherOrWithAnUnknownAgentRunsNothing) {
    // Agent 0 covers the missing launcher, and agent 7 an unknown agent. In both, nothing is
    // handed over and the window stays as it was.
    for (int32_t agent : {0, 7}) {
        SCOPED_TRACE(agent);
        settings_Process.app_Settings.CONNECT_AGENT = agent;
        mnu_OnlineServiceLaunch(-1);
        EXPECT_FALSE(plat_WindowIsMinimized(app_Process.app_MainHwnd));
        EXPECT_EQ(menu_Process.mnu_main.mnu_LeaveFlag, 0);
        EXPECT_EQ(runner_Process.app_Runner.nextState, nullptr);
    }
}

TEST_F(FrontTest, OutHoverAloneStaysAtZero) {
    menu_Process.mnu_main.mnu_HoverCount = 0;
    // A leave with no enter leaves the count at 0 rather than taking it below zero. Two enters and
    // one leave then give 1.
    cbOutHover(0);
    EXPECT_EQ(menu_Process.mnu_main.mnu_HoverCount, 0);
    cbInHover(0);
    cbInHover(0);
    cbOutHover(0);
    EXPECT_EQ(menu_Process.mnu_main.mnu_HoverCount, 1);
}

}  // namespace
