// The process service: command lines, program look-up, output files, exit
// codes, and the window titles.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "fixtures/dirs.h"
#include "fixtures/headless.h"
#include "fixtures/workdir.h"
#include "platform/timer.h"
#include "platform/winmsg.h"
#include "platform/process.h"
#include "platform/window.h"
#include "fixtures/scoped.h"

namespace {

// Reads the whole file in binary mode, so the expected text must match the output byte for byte.
std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Polls up to 5000 times with a 2 ms sleep between polls, about ten seconds at most. If the
// process is still running after that, it returns PLAT_STILL_ACTIVE, which then fails the
// exit-code checks.
int64_t WaitFor(int32_t h) {
    int64_t code = PLAT_STILL_ACTIVE;
    for (int i = 0; i < 5000 && code == PLAT_STILL_ACTIVE; i++) {
        code = plat_ProcessPoll(h);
        if (code == PLAT_STILL_ACTIVE) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return code;
}

// Each case gives the expected argument count and the arguments joined by '|'. Runs of blanks
// separate arguments, double quotes keep blanks inside one argument, and backslash-quote gives a
// literal quote.
TEST(Process, CommandLineSplit) {
    struct Case {
        const char* line;
        int count;
        const char* joined;  // arguments joined by '|'
    } cases[] = {
        {"a b  c", 3, "a|b|c"},
        {"  C:\\DIR\\krxres UPDATED.PFF  SRC /WORK ", 4, "C:\\DIR\\krxres|UPDATED.PFF|SRC|/WORK"},
        {"prog \"two words\" x", 3, "prog|two words|x"},
        {"prog a\\\"b", 2, "prog|a\"b"},
        {"", 0, ""},
    };
    for (const Case& c : cases) {
        char buffer[256];
        char* argv[8];
        // The 256-byte buffer and eight argv slots are larger than any case needs, so only the
        // splitting rules decide the result.
        int n = plat_CommandLineSplit(c.line, buffer, sizeof buffer, argv, 8);
        ASSERT_EQ(n, c.count) << c.line;
        std::string joined;
        for (int i = 0; i < n; i++) {
            if (i) joined += '|';
            joined += argv[i];
        }
        EXPECT_EQ(joined, c.joined) << c.line;
    }
    char small[4];
    char* argv[8];
    // The splitter returns -1 when "abcdef" does not fit the four-byte buffer.
    EXPECT_EQ(plat_CommandLineSplit("abcdef", small, sizeof small, argv, 8), -1);
    // Here it returns -1 because there are three arguments but only two argv slots.
    EXPECT_EQ(plat_CommandLineSplit("a b c", small, 64, argv, 2), -1);
}

TEST(Process, OutputToFileAndExitCode) {
    TestWorkDir work;
    ASSERT_TRUE(work.Enter("krx_proc"));
    int32_t error = -1;
    int32_t h = plat_ProcessStart("/bin/sh -c \"echo out; exit 3\"", "OUT.TXT", &error);
    ASSERT_GT(h, 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(WaitFor(h), 3);
    // The exit code stays readable through repeated polls until the handle is closed. After
    // plat_ProcessClose, polling that handle gives -1.
    EXPECT_EQ(plat_ProcessPoll(h), 3);  // stays known until closed
    plat_ProcessClose(h);
    EXPECT_EQ(plat_ProcessPoll(h), -1);
    EXPECT_EQ(ReadText("OUT.TXT"), "out\n");
    // The output file is made anew each time.
    h = plat_ProcessStart("/bin/sh -c true", "out.txt", nullptr);
    ASSERT_GT(h, 0);
    EXPECT_EQ(WaitFor(h), 0);
    plat_ProcessClose(h);
    // The second run names "out.txt" in lower case and prints nothing, yet "OUT.TXT" is now empty.
    // The output name therefore matches the existing file regardless of case, and the file is
    // truncated on each start.
    EXPECT_EQ(ReadText("OUT.TXT"), "");
    work.Leave();
}

TEST(Process, ProgramLookup) {
    TestWorkDir work;
    ASSERT_TRUE(work.Enter("krx_proc"));
    // A program of the current folder, named in another case and with ".exe".
    {
        std::ofstream f("Tool");
        f << "#!/bin/sh\necho tool \"$@\"\n";
    }
    chmod("Tool", 0755);
    int32_t h = plat_ProcessStart("TOOL.EXE one", "O.TXT", nullptr);
    ASSERT_GT(h, 0);
    EXPECT_EQ(WaitFor(h), 0);
    plat_ProcessClose(h);
    EXPECT_EQ(ReadText("O.TXT"), "tool one\n");
    // The same script is found through an absolute path with backslash separators and an
    // upper-case name.
    std::string dir = work.dir + "\\TOOL";
    h = plat_ProcessStart(dir.c_str(), "O.TXT", nullptr);
    ASSERT_GT(h, 0);
    EXPECT_EQ(WaitFor(h), 0);
    plat_ProcessClose(h);
    // A path with blanks, not quoted: the longer runs of the line are tried
    // until one names a program; the rest are its arguments.
    ASSERT_EQ(mkdir("Game  Folder", 0755), 0);
    {
        std::ofstream f("Game  Folder/Tool");
        f << "#!/bin/sh\necho blank \"$@\"\n";
    }
    chmod("Game  Folder/Tool", 0755);
    // Trace of the unquoted path: the run ending at "\\Game" names no program, but the run ending
    // at "Folder\\tool.exe" does. So "two three" become its arguments, and the script prints
    // "blank two three".
    std::string spaced = work.dir + "\\Game  Folder\\tool.exe  two three";
    h = plat_ProcessStart(spaced.c_str(), "O.TXT", nullptr);
    ASSERT_GT(h, 0);
    EXPECT_EQ(WaitFor(h), 0);
    plat_ProcessClose(h);
    EXPECT_EQ(ReadText("O.TXT"), "blank two three\n");

    // "update.exe" is our update program beside the running one.
    char path[1024];
    // Whatever folder the line names, "UPDATE.EXE" resolves to "update" in the test binary's
    // directory.
    ASSERT_EQ(plat_ProcessResolve("C:\\GAME\\UPDATE.EXE", path, sizeof path), 0);
    EXPECT_EQ(std::string(path), test_BinDir() + "/update");

    int32_t error = 0;
    // A program that cannot be found fails with -1 and error code 2, whether it is a bare name or
    // a relative path.
    EXPECT_EQ(plat_ProcessStart("NOSUCH.EXE /X", "O.TXT", &error), -1);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(plat_ProcessStart("sub\\nosuch", "O.TXT", &error), -1);
    EXPECT_EQ(error, 2);
    EXPECT_EQ(plat_ProcessStart("   ", "O.TXT", &error), -1);
    // An output file in a folder that does not exist makes the start fail, with a nonzero error.
    EXPECT_EQ(plat_ProcessStart("/bin/true", "NODIR/O.TXT", &error), -1);
    EXPECT_NE(error, 0);
    work.Leave();
}

intptr_t Proc(PlatHwnd h, uint32_t m, uintptr_t w, intptr_t l) { return plat_DefWindowProc(h, m, w, l); }

// Collects every title it is shown into ctx, and answers 1 only for a title containing "[NK=". The
// enumerator's result shows whether such a window exists.
int Visit(const char* title, void* ctx) {
    std::string* seen = static_cast<std::string*>(ctx);
    *seen += std::string(title) + "|";
    return strstr(title, "[NK=") ? 1 : 0;
}

TEST(Process, WindowTitles) {
    PlatHwnd a = plat_WindowCreate("A", "first window", 10, 10, Proc, 0);
    PlatHwnd b = plat_WindowCreate("B", "Page [NK=1 CK=2]", 10, 10, Proc, 0);
    ASSERT_TRUE(a && b);
    std::string seen;
    EXPECT_EQ(plat_WindowTitlesEnum(Visit, &seen), 1);
    EXPECT_NE(seen.find("first window|"), std::string::npos);
    plat_WindowDestroy(b);
    seen.clear();
    // Once window b is destroyed, no title contains "[NK=", so the enumerator gives 0.
    EXPECT_EQ(plat_WindowTitlesEnum(Visit, &seen), 0);
    EXPECT_EQ(seen.find("[NK="), std::string::npos);
    plat_WindowDestroy(a);
}

// Headless script words: other programs' windows open and close by tick,
// and the user restores the minimised main window.
TEST(Process, ScriptedForeignWindowsAndRestore) {
    TestWorkDir work;
    ASSERT_TRUE(work.Enter("krx_toplevel"));
    // Each script line holds a harness tick, a word, and for window words a title. Foreign windows
    // open at ticks 2 and 3, the lobby closes at 5, and the main window is restored at 6.
    std::ofstream("script.txt") << "2 toplevel KVT Zelvoria Page\n"
                                   "3 toplevel Lobby [NK=7 CK=8]\n"
                                   "5 toplevelclose Lobby [NK=7 CK=8]\n"
                                   "6 restore\n";
    ASSERT_EQ(test_HeadlessStart(), 0);
    const ScopedEnv script("KRX_SCRIPT", "script.txt");
    // The shutdown and reset come after KRX_SCRIPT is set, so the following plat_Init runs with
    // the script in place.
    plat_Shutdown();
    plat_HarnessReset();
    ASSERT_EQ(plat_Init(), 0);
    PlatHwnd main = plat_WindowCreate("M", "KRX", 64, 64, Proc, 1);
    ASSERT_TRUE(main);
    plat_WindowShow(main, PLAT_SW_MINIMIZE);
    uint32_t timer = plat_TimerSetEvent(25, [](uint32_t, uintptr_t) {}, 0);
    struct Seen {
        std::string titles;
        int64_t pageHandle = -1;
    };
    auto look = [] {
        Seen s;
        plat_TopLevelEnum(
            [](int64_t h, const char* title, void* c) {
                Seen* s = static_cast<Seen*>(c);
                s->titles += std::string(title) + "|";
                if (strstr(title, "Zelvoria")) s->pageHandle = h;
                return 0;
            },
            &s);
        return s;
    };
    std::vector<std::string> byTick;
    std::vector<int> minimised;
    int64_t page = -1;
    // Each pass waits for the harness to reach the tick, then dispatches pending messages, then
    // records the top-level titles and the minimised state. byTick[i] therefore belongs to tick i
    // + 1.
    for (uint32_t tick = 1; tick <= 7; tick++) {
        while (plat_HarnessTick() < tick) plat_Sleep(1);
        PlatMsg m;
        while (plat_PeekMessage(&m, 0, 0, 0, PM_REMOVE)) plat_DispatchMessage(&m);
        Seen s = look();
        byTick.push_back(s.titles);
        minimised.push_back(plat_WindowIsMinimized(main));
        if (s.pageHandle != -1) page = s.pageHandle;
    }
    EXPECT_EQ(byTick[0], "KRX|");
    EXPECT_EQ(byTick[1], "KRX|KVT Zelvoria Page|");
    EXPECT_NE(byTick[3].find("Lobby [NK=7 CK=8]|"), std::string::npos);
    EXPECT_EQ(byTick[5], "KRX|KVT Zelvoria Page|");
    // The window stays minimised through tick 5 and shows restored from tick 6, the tick of the
    // "restore" line.
    EXPECT_EQ(minimised, (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
    ASSERT_NE(page, -1);
    EXPECT_TRUE(plat_TopLevelExists(page));
    // Closing the page through the harness makes the handle captured from enumeration stop
    // existing.
    plat_HarnessToplevelClose("KVT Zelvoria Page");
    EXPECT_FALSE(plat_TopLevelExists(page));
    plat_TimerKillEvent(timer);
    plat_WindowDestroy(main);
    script.Restore();
    plat_Shutdown();
    work.Leave();
}

}  // namespace
