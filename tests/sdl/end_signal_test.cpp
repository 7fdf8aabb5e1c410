// A request to end the program (SIGTERM) while a message box waits for its
// answer ends the program: a child process shows a box under the SDL
// backend (its dummy video driver, the box seen through the test hook),
// and the request comes while the box is up.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sdl_module.h"
#include "platform/window.h"

namespace {

// The box is up: the desktop asks the program to end, and the player takes
// his time to answer.
int AskedToEndWhileUp(const void*, int* buttonId) {
    kill(getpid(), SIGTERM);
    usleep(500 * 1000);
    *buttonId = IDOK;
    return 0;
}

TEST(SdlEndSignal, ARequestToEndWhileABoxIsUpEndsTheProgram) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("KRX_PLATFORM", "sdl", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (plat_Init() != 0 || plat_IsHeadless() || !plat_SdlModule()) _exit(77);
        PlatSdlTestHooks hooks{AskedToEndWhileUp, 8};
        plat_SdlModule()->setTestHooks(&hooks);
        plat_MessageBox(0, "Something happened.", "KRX", MB_OK);
        _exit(0);  // the box was answered: the request was lost
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77) GTEST_SKIP() << "SDL did not start";
    ASSERT_TRUE(WIFSIGNALED(status)) << "the program went on after the box";
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
