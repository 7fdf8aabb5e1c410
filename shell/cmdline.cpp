// The command line and the single-instance rule.
#include "base/app.h"
#include "shell/cmdline.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/efile.h"
#include "base/file.h"
#include "base/text.h"
#include "platform/window.h"
#include "base/appstr.h"
#include "base/fatal.h"
#include "shell/startup.h"


// Every field is cleared and the action defaults to run, so a null or empty line means a plain
// start with no options. Reading stops at the first switch or unknown word, and no word after it
// is looked at.
void app_CommandLineParse(const char* commandLine, AppCommandLine* out) {
    memset(out, 0, sizeof *out);
    out->action = APP_COMMAND_RUN;
    if (!commandLine) return;
    size_t length = strlen(commandLine);
    // Words are separated by blanks, so there are at most half as many as
    // characters, and each needs its terminator.
    int maxWords = (int)(length / 2 + 2);
    // The buffer holds every character plus one terminator for each possible word. For a
    // 9-character line that is 9 + 6 + 1 = 16 bytes.
    std::vector<char> buffer(length + (size_t)maxWords + 1);
    std::vector<char*> words((size_t)maxWords);
    int count = text_SplitWords(commandLine, buffer.data(), buffer.size(), words.data(), maxWords);

    struct WordBit {
        const char* word;
        uint32_t bit;
    };
    static const WordBit kOptionWords[] = {
        {"HWNOCRUNCH", APP_OPTION_HWNOCRUNCH},
        {"HARDWARE", APP_OPTION_HARDWARE},
        {"SOFTWARE", APP_OPTION_SOFTWARE},
        {"WINDOW", APP_OPTION_WINDOW},
    };

    for (int i = 0; i < count; i++) {
        const char* w = words[(size_t)i];
        // Only the character after the sign counts: "-abc" acts as -a, and "/H" acts as -h. Any
        // switch ends the reading, whether it is known or not.
        if (w[0] == '-' || w[0] == '/') {
            char letter = w[1];
            if (!letter) continue;  // a lone switch sign
            if (letter == 'a' || letter == 'A') {
                out->action = APP_COMMAND_VERSION_BOX;
            } else if (letter == 'h' || letter == 'H') {
                out->action = APP_COMMAND_USAGE_BOX;
            } else {
                out->action = APP_COMMAND_BAD_SWITCH;
                out->badSwitch = letter;
            }
            return;
        }
        if (text_EqualNoCase(w, "VERSION")) {
            out->versionInTitle = 1;
            continue;
        }
        if (text_EqualNoCase(w, "MANY")) {
            out->many = 1;
            continue;
        }
        if (text_EqualNoCase(w, "TRACE")) {
            out->trace = 1;
            continue;
        }
        bool known = false;
        // The loop does not stop at a match, so every entry is compared. A word sets each bit
        // whose name it equals, with case ignored.
        for (const WordBit& o : kOptionWords)
            if (text_EqualNoCase(w, o.word)) {
                out->options |= o.bit;
                known = true;
            }
        if (known) continue;
        out->action = APP_COMMAND_BAD_WORD;
        // The word is cut to fit badWord with its terminator, so at most 127 characters go into
        // the 128-byte field.
        size_t n = strnlen(w, sizeof out->badWord - 1);
        memcpy(out->badWord, w, n);
        out->badWord[n] = 0;
        return;
    }
}

int32_t app_CommandLineRun(const char* commandLine) {
    // These display defaults are set before the line is read. The flags below are applied even
    // when the line ends in a box rather than a run.
    app_Process.app_Record.width = 640;
    app_Process.app_Record.height = 480;
    app_Process.app_Record.depth = 16;
    app_Process.app_Record.word4 = 2;

    AppCommandLine cl;
    app_CommandLineParse(commandLine, &cl);
    if (cl.versionInTitle) app_Process.app_Record.versionInTitle = 1;
    // The option bits are added to whatever start-up options are already set; none are cleared.
    app_Process.app_StartupOptions |= cl.options;
    if (cl.trace) {
        // Any earlier trace file is deleted before the load hook is set.
        file_Delete("_trace.txt");
        file_TraceHookSet(file_TraceLoad);
    }

    char text[512];
    switch (cl.action) {
    case APP_COMMAND_VERSION_BOX: return app_VersionBox();
    case APP_COMMAND_USAGE_BOX: return app_UsageBox();
    case APP_COMMAND_BAD_WORD: {
        // String 55 takes the unknown word as its single argument. String 54 below takes the
        // letter, passed as a one-character string.
        AppFormatArg args[] = {cl.badWord};
        app_StringFormat(text, sizeof text, app_StringGet(55), args, 1);
        plat_MessageBox(0, text, app_Process.app_Title, MB_OK | MB_ICONERROR);
        return -1;
    }
    case APP_COMMAND_BAD_SWITCH: {
        char letter[2] = {cl.badSwitch, 0};
        AppFormatArg args[] = {letter};
        app_StringFormat(text, sizeof text, app_StringGet(54), args, 1);
        plat_MessageBox(0, text, app_Process.app_Title, MB_OK | MB_ICONERROR);
        return -1;
    }
    case APP_COMMAND_RUN: break;
    }

    // MANY skips this check. Without it, any other instance of the main window class stops this
    // start, and the exit code is 0.
    if (!cl.many && plat_InstanceCount(APP_MAIN_CLASS) > 0) {
        // Another copy runs: bring it forward instead, and say so (its window
        // may be on another display, or the copy headless).
        long pid = 0;
        char folder[512] = "";
        // The process id and folder are printed only when the lookup succeeds. The folder part is
        // left out when it comes back empty.
        if (plat_InstanceFindOther(APP_MAIN_CLASS, &pid, folder, sizeof folder) == 0)
            fprintf(stderr, "krx: a copy of the game is already running (process %ld%s%s); it is brought to the front. "
                            "Start with MANY to run another copy.\n",
                    pid, folder[0] ? ", in " : "", folder);
        else
            fprintf(stderr, "krx: a copy of the game is already running; start with MANY to run another copy.\n");
        plat_InstanceRaiseOther(APP_MAIN_CLASS);
        return 0;
    }
    return app_RunStep();
}
