// The update wizard: agreement, progress dialog, configuration pass and
// processing pass.
#include "update/wiz.h"

#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/process.h"
#include "update/wiz_ini.h"
#include "update/wiz_szdd.h"
#include "update/wiz_ui.h"

namespace {

const char kTitle[] = "Tarvesk Local File Update Wizard v1.0.05";
// Size of each name buffer in WizState that holds a name read from the configuration.
constexpr size_t kNameSize = 128;

// The agreement, stored as two texts and shown joined.
const char kAgreement1[] =
    "TARVESK USER AGREEMENT\n\n"
    "Please read this agreement before you install the update. By choosing Accept you agree to its terms; "
    "if you do not agree, choose Cancel and nothing will be changed.\n\n"
    "1. The update replaces data files of the product in its folder with newer ones. Keep a copy of the "
    "folder if you may want the old files back.\n\n";
const char kAgreement2[] =
    "2. The update is provided as it is, without warranty of any kind, to the extent the law allows. "
    "Tarvesk is not liable for any loss that comes from installing it or from being unable to.\n\n"
    "3. You may install the update only on a copy of the product that you are entitled to use.\n";

// The wizard's single shared state, reset by wiz_Main: the working folder, names from the
// configuration, and the flags through which the dialog procedure, both passes and wiz_Main learn
// of a cancel or a failure.
struct WizState {
    char workDir[260];
    char cmd[kNameSize], exe[kNameSize], dst[kNameSize], src[kNameSize], resExe[kNameSize], upd[kNameSize];
    // Set by a quit message, Finish, close or a confirmed cancel; every loop that pumps messages
    // checks it and stops.
    int32_t done;
    // Set when the configuration pass failed other than by a cancel; it makes wiz_Main return 1.
    int32_t configFailed;
    // A step of the processing pass failed (or was skipped): the update is
    // not complete.
    int32_t stepFailed;
    // Why the last expansion failed.
    char expandError[200];
    // The progress dialog, set on WM_CREATE and cleared on WM_DESTROY; boxes use it as their
    // owner.
    PlatHwnd dialog;
};
WizState g;

void Box(const char* text) { plat_MessageBox(g.dialog, text, kTitle, MB_OK | MB_ICONWARNING); }

// With pump true the dialog repaints and can see a cancel before the long step that follows;
// callers then check g.done.
void Status(const char* text, bool pump) {
    wizui_SetText(g.dialog, WIZ_ID_STATUS, text);
    if (pump) wiz_PumpMessages();
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Deletes a file, retrying a little while it refuses, the dialog serviced
// between tries. 0 when it is gone.
int32_t DeleteRetry(const char* name) {
    // Up to 200 tries 5 ms apart, plus the time spent pumping. A file that is gone counts as
    // deleted even when the delete reported failure; a cancel gives -1 at once.
    for (int tries = 0; tries < 200; tries++) {
        if (plat_FileDelete(name) == 0 || !plat_FileExists(name)) return 0;
        wiz_PumpMessages();
        if (g.done) return -1;
        SleepMs(5);
    }
    return -1;
}

// The one box of a failed expansion: the file and why.
void DecompressionFailed(const char* name) {
    char text[512];
    // The reason comes from wiz_ExpandError, which holds what the last wiz_ExpandFile recorded.
    snprintf(text, sizeof text, "An error occured during decompression of file (%s). Skipping.\n\n%s", name,
             wiz_ExpandError());
    Box(text);
}

// Why a write or a rename failed, from errno, as a player reads it.
const char* WriteCause(int error) {
    // 0 means the failing call set no errno, so a general cause is given; other codes use
    // strerror.
    switch (error) {
    case ENOSPC: return "the disk is full";
    case EFBIG: return "the file is larger than the size allowed for files";
    case EDQUOT: return "the disk quota is used up";
    case 0: return "the write failed";
    default: return strerror(error);
    }
}

void ExpandFailedBecause(const char* format, const char* name, const char* why) {
    // The format takes two %s, the name then the cause; callers with no cause pass "" into a
    // trailing %s.
    snprintf(g.expandError, sizeof g.expandError, format, name, why);
}

// A file an entry expands and stamps must be there: a missing one is named
// as such (the expansion would take it for a file that needs none, and the
// stamp would fail). False, with its box shown, when it is not.
bool EntryFileReady(const char* name) {
    // A name wiz_NameSafe refuses passes here so that wiz_ExpandFile reports it with its own
    // reason.
    if (!wiz_NameSafe(name) || plat_FileExists(name)) return true;
    char text[512];
    snprintf(text, sizeof text, "File (%s) could not be located. Skipping.", name);
    Box(text);
    return false;
}

// Checks the time of every repeated `key` of `section` of `file` (the files
// that are stamped with it): 0, or -1 with its box shown for the first that
// is missing or that no file can carry.
int32_t CheckTimes(const char* file, const char* section, const char* key) {
    // A missing section means nothing to check. Only the first bad value is reported, since the
    // box aborts the pass.
    if (!wiz_IniFindSection(section)) return 0;
    char value[WIZ_LINE_MAX];
    while (wiz_IniNextKey(key, value, sizeof value, nullptr)) {
        const WizEntryCheck check = wiz_EntryValueCheck(value);
        if (check == WIZ_ENTRY_VALID) continue;
        char text[512];
        if (check == WIZ_ENTRY_NO_TIME)
            snprintf(text, sizeof text,
                     "Entry (%s=%s) of file (%s) has no time (seconds since 1970, after the file name). Aborting.",
                     key, value, file);
        else
            snprintf(text, sizeof text,
                     "Entry (%s=%s) of file (%s) has a time or number out of range (a time is 0 to 2147483647 "
                     "seconds since 1970). Aborting.",
                     key, value, file);
        Box(text);
        return -1;
    }
    return 0;
}

// Reads the repeated `key` of `section` into entries with `flag`. -1 when an
// entry cannot be made.
int32_t ReadEntries(const char* section, const char* key, uint32_t flag) {
    // Each value becomes an entry marked with flag for the processing pass; a failed create stops
    // reading, and entries made before it stay in the list.
    if (!wiz_IniFindSection(section)) return 0;
    char value[WIZ_LINE_MAX];
    while (wiz_IniNextKey(key, value, sizeof value, nullptr)) {
        WizEntry* e = wiz_EntryCreate(value);
        if (!e) return -1;
        e->flags |= flag;
    }
    return 0;
}

// The resource utility's command line: "DIR\RESEXE DST ARG /MODE".
void UtilityCommand(char* out, size_t size, const char* arg, const char* mode) {
    // With workDir "C:\game", resExe "res.exe", dst "data.pff", arg "upd.src" and "/WORK" this
    // gives "C:\game\res.exe data.pff upd.src /WORK".
    snprintf(out, size, "%s\\%s %s %s %s", g.workDir, g.resExe, g.dst, arg, mode);
}

// Runs the utility for /WORK or /DUMP. 0, or -1 when it could not start
// (both boxes shown).
int32_t RunListCommand(const char* mode, const char* listName) {
    char command[1024];
    UtilityCommand(command, sizeof command, g.src, mode);
    uint32_t exitCode = 0;
    int32_t error = 0;
    // The child's output goes to "!tmpexec.$$$", deleted once the child has run.
    if (wiz_RunProcess(command, 1, &exitCode, "!tmpexec.$$$", &error) != 0) {
        char text[512];
        snprintf(text, sizeof text, "Could not create process (%s)[%d].  Aborting.", listName, error);
        Box(text);
        Box(command);
        return -1;
    }
    plat_FileDelete("!tmpexec.$$$");
    // A child still running after the ten-minute wait leaves PLAT_STILL_ACTIVE here, which is
    // nonzero and so aborts too.
    if (exitCode != 0) {
        // Its list would be missing or stale: nothing has been changed yet.
        char text[1400];
        snprintf(text, sizeof text,
                 "Resource Utility (%s) failed (exit code %u) while writing %s for resource file (%s). Aborting.\n\n%s",
                 g.resExe, exitCode, listName, g.dst, command);
        Box(text);
        return -1;
    }
    return 0;
}

// Shows why a configuration file (`shown` in the box) could not be loaded.
void ConfigLoadFailed(const char* shown) {
    char text[512];
    // line is filled only for the errors tied to a line; the default case covers a file that could
    // not be found.
    int32_t line = 0;
    switch (wiz_IniLoadError(&line)) {
    case WIZ_LOAD_UNREADABLE:
        snprintf(text, sizeof text, "Configuration file (%s) could not be read. Aborting.", shown);
        break;
    case WIZ_LOAD_TOO_LARGE:
        snprintf(text, sizeof text, "Configuration file (%s) is too large to be a configuration file. Aborting.",
                 shown);
        break;
    case WIZ_LOAD_LONG_LINE:
        snprintf(text, sizeof text,
                 "Configuration file (%s) is damaged: line %d is 128 characters or longer. Aborting.", shown, line);
        break;
    case WIZ_LOAD_NOT_TEXT:
        snprintf(text, sizeof text,
                 "Configuration file (%s) is damaged: line %d is not text ending in CR LF. Aborting.", shown, line);
        break;
    default: snprintf(text, sizeof text, "Configuration file (%s) could not be located. Aborting.", shown); break;
    }
    Box(text);
}

// Of the non-directory matches of *.wiz in the current folder, keeps the one that sorts first
// case-insensitively, so the choice does not depend on listing order; null when there is none.
const char* FirstWizFile(char* out, size_t size) {
    PlatFindData fd;
    PlatFind* find = plat_FindFirst("*.wiz", &fd);
    out[0] = 0;
    if (!find) return nullptr;
    do {
        if (fd.isDir) continue;
        if (!out[0] || strcasecmp(fd.name, out) < 0) snprintf(out, size, "%s", fd.name);
    } while (plat_FindNext(find, &fd));
    plat_FindClose(find);
    return out[0] ? out : nullptr;
}

}  // namespace

int32_t wiz_TempFilesRemove(void) {
    // Only names of the form the expansion makes: WIZ_TEMP_PREFIX and the six
    // letters or digits plat_FileCreateUnique adds. Gathered first: the
    // listing is not walked while it changes.
    const size_t prefix = sizeof WIZ_TEMP_PREFIX - 1;
    std::vector<std::string> stale;
    PlatFindData fd;
    if (PlatFind* find = plat_FindFirst("WIZ*", &fd)) {
        do {
            // A stale name is the prefix, a '.', then six letters or digits, prefix + 7 characters
            // in all; anything else matching "WIZ*" is left alone.
            bool ours = !fd.isDir && strncmp(fd.name, WIZ_TEMP_PREFIX, prefix) == 0 && strlen(fd.name) == prefix + 7 &&
                        fd.name[prefix] == '.';
            for (size_t i = prefix + 1; ours && i < prefix + 7; i++) ours = isalnum((unsigned char)fd.name[i]) != 0;
            if (ours) stale.push_back(fd.name);
        } while (plat_FindNext(find, &fd));
        plat_FindClose(find);
    }
    int32_t removed = 0;
    for (const std::string& name : stale)
        if (plat_FileDelete(name.c_str()) == 0) removed++;
    return removed;
}

// Accepts only relative names: null, empty, a leading slash or backslash, any colon or a ".."
// component all give 0. "a/../b" is refused at its second component, while "..x" is accepted, its
// component being three characters long.
int32_t wiz_NameSafe(const char* name) {
    if (!name || !*name) return 0;
    if (name[0] == '/' || name[0] == '\\' || strchr(name, ':')) return 0;
    // No component may be "..".
    const char* p = name;
    while (*p) {
        size_t n = strcspn(p, "/\\");
        if (n == 2 && p[0] == '.' && p[1] == '.') return 0;
        p += n;
        if (*p) p++;
    }
    return 1;
}

void wiz_PumpMessages(void) {
    PlatMsg m;
    while (plat_PeekMessage(&m, 0, 0, 0, PM_REMOVE)) {
        // WM_QUIT is not dispatched; it sets done so every loop that pumps stops and wiz_Main's
        // loop ends.
        if (m.message == WM_QUIT) {
            g.done = 1;
            continue;
        }
        plat_TranslateMessage(&m);
        plat_DispatchMessage(&m);
    }
}

void wiz_CenterWindow(PlatHwnd hwnd) {
    PlatRect r;
    // When the rectangle cannot be read the window is left where it is.
    if (plat_WindowGetRect(hwnd, &r) != 0) return;
    int dw = 0, dh = 0;
    plat_DesktopSize(&dw, &dh, nullptr);
    int w = r.right - r.left, h = r.bottom - r.top;
    // A 400x300 window on a 1024x768 desktop goes to (512 - 200, 384 - 150) = (312, 234).
    plat_WindowMove(hwnd, (dw >> 1) - (w >> 1), (dh >> 1) - (h >> 1), w, h);
    plat_WindowRaise(hwnd);
}

// Returns -1 only when the child could not start; error gets the platform's code either way.
// Without wait, exitCode is left untouched.
int32_t wiz_RunProcess(const char* commandLine, int32_t wait, uint32_t* exitCode, const char* output,
                       int32_t* error) {
    int32_t err = 0;
    int32_t h = plat_ProcessStart(commandLine, output, &err);
    if (error) *error = err;
    if (h < 0) return -1;
    if (wait) {
        // Waited for with the dialog serviced, and not for ever: a child
        // that hangs is left running after ten minutes.
        auto until = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        int64_t code = plat_ProcessPoll(h);
        while (code == PLAT_STILL_ACTIVE && std::chrono::steady_clock::now() < until) {
            wiz_PumpMessages();
            SleepMs(2);
            code = plat_ProcessPoll(h);
        }
        // After a timeout the code is still PLAT_STILL_ACTIVE, which CommandStep reports; the
        // handle is closed without ending the child.
        if (exitCode) *exitCode = (uint32_t)code;
    }
    plat_ProcessClose(h);
    return 0;
}

// Only the header is read; a file that cannot be opened or is shorter than the header counts as
// not compressed.
int32_t wiz_IsSzdd(const char* name) {
    int h = plat_FileOpen(name, PLAT_OPEN_READ);
    if (h < 0) return 0;
    uint8_t head[SZDD_HEADER_SIZE];
    int32_t got = plat_FileRead(h, head, sizeof head);
    plat_FileClose(h);
    return got == (int32_t)sizeof head && szdd_IsHeader(head, sizeof head);
}

const char* wiz_ExpandError(void) { return g.expandError; }

// Returns 1 when the file was expanded and also when there is nothing to do (empty name or not
// SZDD), and 0 on failure with the reason left for wiz_ExpandError.
int32_t wiz_ExpandFile(const char* name) {
    g.expandError[0] = 0;
    if (!name || !*name) return 1;
    if (!wiz_NameSafe(name)) {
        ExpandFailedBecause("File (%s) is outside the update's folder%s.", name, "");
        return 0;
    }
    if (!wiz_IsSzdd(name)) return 1;
    char temp[300];
    errno = 0;
    int out = plat_FileCreateUnique(WIZ_TEMP_PREFIX, temp, sizeof temp);
    // errno is saved right after the create so the open below cannot overwrite its cause.
    const int outError = errno;
    errno = 0;
    int in = plat_FileOpen(name, PLAT_OPEN_READ);
    // On either failure both handles are released and the new temporary file is removed, leaving
    // the compressed file untouched.
    if (out < 0 || in < 0) {
        if (in < 0)
            ExpandFailedBecause("File (%s) could not be opened (%s).", name, strerror(errno ? errno : ENOENT));
        else
            ExpandFailedBecause("No file for the expanded data could be made beside (%s): %s.", name,
                                WriteCause(outError));
        if (out >= 0) {
            plat_FileClose(out);
            plat_FileDelete(temp);
        }
        if (in >= 0) plat_FileClose(in);
        return 0;
    }
    int32_t result = -1;
    int64_t size = plat_FileSizeOf(in);
    std::vector<uint8_t> packed, plain;
    errno = 0;
    // A size of 0, an unknown size or 1 GiB or more leaves result at -1 and fails.
    if (size > 0 && size < (int64_t)1 << 30) {
        packed.resize((size_t)size);
        if (plat_FileRead(in, packed.data(), (uint32_t)size) != (int32_t)size)
            ExpandFailedBecause("File (%s) could not be read (%s).", name, strerror(errno ? errno : EIO));
        else if ((result = szdd_Expand(packed.data(), packed.size(), &plain)) != 0)
            ExpandFailedBecause("File (%s) is damaged: its compressed data does not match its length%s.", name, "");
    } else {
        ExpandFailedBecause("File (%s) could not be read (%s).", name,
                            size > 0 ? "it is too large to be an update file" : "its size is unknown");
    }
    plat_FileClose(in);
    if (result == 0) {
        size_t done = 0;
        errno = 0;
        while (done < plain.size()) {
            // Written in pieces of at most 1 MiB: 2.5 MiB goes as 1, 1 and 0.5 MiB; a short write
            // ends the loop and done then falls short of the size.
            uint32_t chunk = (uint32_t)(plain.size() - done > (1u << 20) ? (1u << 20) : plain.size() - done);
            if (plat_FileWrite(out, plain.data() + done, chunk) != (int32_t)chunk) break;
            done += chunk;
        }
        // Synced before the rename so the expanded data is on disk before it replaces the
        // compressed file.
        if (done != plain.size() || plat_FileSync(out) != 0) {
            result = -2;
            ExpandFailedBecause("The expanded data of file (%s) could not be written: %s.", name, WriteCause(errno));
        }
    }
    plat_FileClose(out);
    // Any failure removes the temporary file, retrying while it refuses, and leaves the compressed
    // file as it was.
    if (result != 0) {
        DeleteRetry(temp);
        return 0;
    }
    // The expanded file takes the compressed one's place in one step, so it
    // is replaced whole or not at all.
    plat_FileModeCopy(name, temp);
    errno = 0;
    if (plat_FileRename(temp, name) != 0) {
        ExpandFailedBecause("The expanded file could not take the place of file (%s): %s.", name, WriteCause(errno));
        DeleteRetry(temp);
        return 0;
    }
    return 1;
}

// Runs before anything is changed: finds the .wiz file, loads the configuration it names, checks
// the utility and resource file, expands the utility and its lists, makes the entries, then runs
// the utility for the resource and delete lists. 0 on success, -1 with its box shown.
int32_t wiz_ReadConfig(void) {
    char text[512];
    char wiz[260];
    // A cancel while the dialog was serviced stops here, before anything
    // is changed.
    Status("Reading configuration file (.WIZ)", true);
    if (g.done) return -1;
    if (!FirstWizFile(wiz, sizeof wiz)) {
        Box("Configuration file (.WIZ) could not be located. Aborting.");
        return -1;
    }
    if (!wiz_IniLoadFile(wiz)) {
        ConfigLoadFailed(wiz);
        return -1;
    }
    // Each configuration is freed before the next is loaded; every path below frees the loaded one
    // before returning.
    wiz_IniGetKey("HEADER", "CMD", g.cmd, sizeof g.cmd, nullptr);
    wiz_IniFree();
    if (!g.cmd[0]) {
        snprintf(text, sizeof text,
                 "Configuration file (%s) names no configuration file (CMD in section [HEADER]). Aborting.", wiz);
        Box(text);
        return -1;
    }
    snprintf(text, sizeof text, "Reading configuration file (%s)", g.cmd);
    Status(text, true);
    if (g.done) return -1;
    // A CMD that wiz_NameSafe refuses is reported as not located.
    if (!wiz_NameSafe(g.cmd)) {
        snprintf(text, sizeof text, "Configuration file (%s) could not be located. Aborting.", g.cmd);
        Box(text);
        return -1;
    }
    if (!wiz_IniLoadFile(g.cmd)) {
        ConfigLoadFailed(g.cmd);
        return -1;
    }
    char value[WIZ_LINE_MAX];
    wiz_IniGetKey("HEADER", "EXE", g.exe, sizeof g.exe, nullptr);
    wiz_IniGetKey("HEADER", "DST", g.dst, sizeof g.dst, nullptr);
    if (wiz_IniGetKey("PRECHECK", "SRC", value, sizeof value, nullptr)) wiz_FirstItem(value, g.src, sizeof g.src);
    if (wiz_IniGetKey("PRECHECK", "RESEXE", value, sizeof value, nullptr))
        wiz_FirstItem(value, g.resExe, sizeof g.resExe);
    if (wiz_IniGetKey("PRECHECK", "UPD", value, sizeof value, nullptr)) wiz_FirstItem(value, g.upd, sizeof g.upd);

    // A configuration that names no utility or no resource file is named
    // itself: there is no file to look for.
    const struct {
        const char* value;
        const char* what;
    } required[] = {{g.resExe, "no resource utility (RESEXE in section [PRECHECK])"},
                    {g.dst, "no resource file (DST in section [HEADER])"}};
    for (const auto& r : required)
        if (!r.value[0]) {
            snprintf(text, sizeof text, "Configuration file (%s) names %s. Aborting.", g.cmd, r.what);
            Box(text);
            wiz_IniFree();
            return -1;
        }
    if (!wiz_NameSafe(g.resExe) || !plat_FileExists(g.resExe)) {
        snprintf(text, sizeof text, "Resource Utility (%s) could not be located. Aborting.", g.resExe);
        Box(text);
        wiz_IniFree();
        return -1;
    }
    if (!wiz_NameSafe(g.dst) || !plat_FileExists(g.dst)) {
        snprintf(text, sizeof text, "Resource file (%s) could not be located. Aborting.", g.dst);
        Box(text);
        wiz_IniFree();
        return -1;
    }
    // Before the first file is expanded.
    if (CheckTimes(g.cmd, "COPY", "COPY") != 0) {
        wiz_IniFree();
        return -1;
    }
    // Expanded in this order before the utility is run; an empty SRC or UPD passes because
    // wiz_ExpandFile returns 1 for an empty name.
    const char* prechecked[] = {g.resExe, g.src, g.upd};
    for (const char* name : prechecked)
        if (!wiz_ExpandFile(name)) {
            DecompressionFailed(name);
            wiz_IniFree();
            return -1;
        }
    if (ReadEntries("COPY", "COPY", WIZ_ENTRY_COPY) != 0 || ReadEntries("EXECUTE", "EXE", WIZ_ENTRY_EXECUTE) != 0 ||
        ReadEntries("REMOVE", "REMOVE", WIZ_ENTRY_REMOVE) != 0) {
        Box("An error occured during memory link. Aborting.");
        wiz_IniFree();
        return -1;
    }
    wiz_IniFree();

    snprintf(text, sizeof text, "Examining resource file. (%s)", g.dst);
    Status(text, true);
    if (g.done) return -1;
    // A list that is missing after the utility exits with 0 is not an error: there are simply no
    // resource entries.
    if (RunListCommand("/WORK", "update.lst") != 0) return -1;
    if (wiz_IniLoadFile("update.lst")) {
        int32_t r = CheckTimes("update.lst", "ADD", "FILE");
        if (r == 0) r = ReadEntries("ADD", "FILE", WIZ_ENTRY_RESOURCE);
        wiz_IniFree();
        if (r != 0) return -1;
        // The list is deleted only after it was read into entries.
        plat_FileDelete("update.lst");
    }
    if (RunListCommand("/DUMP", "update.dmp") != 0) return -1;
    // Without a dump list there are no delete entries, which is still success.
    if (!wiz_IniLoadFile("update.dmp")) return 0;
    int32_t r = ReadEntries("PFF", "ENTRY", WIZ_ENTRY_DELETE);
    wiz_IniFree();
    if (r != 0) {
        Box("An error occured during memory link. Aborting.");
        return -1;
    }
    plat_FileDelete("update.dmp");
    return 0;
}

namespace {

// A step of the processing pass that failed: its box, and the update is not
// complete.
void StepFailed(const char* text) {
    Box(text);
    // stepFailed blocks the cleanup and makes wiz_Main return 2.
    g.stepFailed = 1;
}

// Removes the file of a REMOVE entry. False, with its box shown, when it is
// refused or stays.
bool RemoveStep(const char* name) {
    char text[512];
    if (!wiz_NameSafe(name)) {
        snprintf(text, sizeof text, "File (%s) is outside the update's folder; it was not removed. Aborting.", name);
        StepFailed(text);
        return false;
    }
    errno = 0;
    // A delete that fails but leaves no file counts as removed, so removing a file that is already
    // gone succeeds.
    if (plat_FileDelete(name) != 0 && plat_FileExists(name)) {
        snprintf(text, sizeof text, "File (%s) could not be removed (%s). Aborting.", name,
                 strerror(errno ? errno : EACCES));
        StepFailed(text);
        return false;
    }
    return true;
}

// Runs a command of the update and waits for it. False, with its box naming
// the step (what), the command and its file, when it cannot start or ends
// with an error.
bool CommandStep(const char* command, const char* output, const char* what) {
    char text[1600];
    uint32_t code = 0;
    int32_t error = 0;
    const int32_t started = wiz_RunProcess(command, 1, &code, output, &error);
    // The output file is deleted whether or not the child started.
    plat_FileDelete(output);
    if (started != 0)
        snprintf(text, sizeof text, "%s: could not create process (%s)[%d].  Aborting.", what, command, error);
    else if (code == PLAT_STILL_ACTIVE)
        snprintf(text, sizeof text, "%s: the command (%s) did not end within ten minutes; it is left running.  Aborting.",
                 what, command);
    else if (code != 0)
        snprintf(text, sizeof text, "%s: the command (%s) failed (exit code %u).  Aborting.", what, command, code);
    else
        return true;
    StepFailed(text);
    return false;
}

}  // namespace

// Three stages: remove, run, expand and stamp each entry in list order; then put every installed
// resource into the archive with /ENCODE; then delete the DELETE entries only if nothing failed.
void wiz_ProcessList(void) {
    char text[512];
    g.stepFailed = 0;
    // Only resource and copy entries are counted, and the counter moves only when a file is
    // installed, so REMOVE and EXECUTE entries show the number of the next file.
    int32_t total = wiz_EntryCount(WIZ_ENTRY_RESOURCE) + wiz_EntryCount(WIZ_ENTRY_COPY);
    int32_t expanded = 0;
    // A REMOVE, EXECUTE or resource step that fails stops the pass where it
    // is: what follows may rely on it. A file that cannot be expanded is
    // skipped (it stays as it was). Nothing is cleaned up unless every step
    // was done.
    bool stopped = false;
    for (WizEntry* e = wiz_EntryList; e && !stopped; e = e->next) {
        snprintf(text, sizeof text, "Decompressing file %d of %d.", expanded + 1, total);
        Status(text, true);
        if (e->flags & WIZ_ENTRY_REMOVE) {
            stopped = !RemoveStep(e->name);
        } else if (e->flags & WIZ_ENTRY_EXECUTE) {
            stopped = !CommandStep(e->name, "!tmpexec.tmp", "An update command (EXECUTE) failed");
        } else if (e->flags & (WIZ_ENTRY_COPY | WIZ_ENTRY_RESOURCE)) {
            bool installed = false;
            // EntryFileReady has already shown its box; the entry is only marked failed below.
            if (!EntryFileReady(e->name)) {
            } else if (!wiz_ExpandFile(e->name)) {
                DecompressionFailed(e->name);
            } else if (plat_FileSetTimes(e->name, (int64_t)e->time) != 0) {
                snprintf(text, sizeof text, "Could not set the time of file (%s). Skipping.", e->name);
                Box(text);
            } else {
                installed = true;
                expanded++;
            }
            if (!installed) {
                e->flags |= WIZ_ENTRY_FAILED;
                g.stepFailed = 1;
            }
        }
        // Only the entry that stopped the pass is marked; later entries stay untouched.
        if (stopped) e->flags |= WIZ_ENTRY_FAILED;
        if (g.done) return;
    }

    if (!stopped) {
        Status("Processing resource files.", false);
        wizui_Enable(g.dialog, WIZ_ID_RESOURCE_LABEL, 1);
        wizui_Enable(g.dialog, WIZ_ID_PROGRESS, 1);
    }
    int32_t resources = wiz_EntryCount(WIZ_ENTRY_RESOURCE);
    if (!stopped && resources > 0) {
        snprintf(text, sizeof text, "Processing %d resource files.", resources);
        Status(text, false);
        wizui_ProgressRange(g.dialog, 0, resources);
        int32_t n = 0;
        for (WizEntry* e = wiz_EntryList; e; e = e->next) {
            // Resources that failed in the first pass are not encoded, so their files stay.
            if (!(e->flags & WIZ_ENTRY_RESOURCE) || (e->flags & WIZ_ENTRY_FAILED)) continue;
            wiz_PumpMessages();
            snprintf(text, sizeof text, "Processing resource file %d of %d.", ++n, resources);
            Status(text, false);
            char command[1024];
            UtilityCommand(command, sizeof command, e->name, "/ENCODE");
            char what[400];
            snprintf(what, sizeof what, "File (%s) could not be put into resource file (%s)", e->name, g.dst);
            // The file goes only once the archive holds it.
            if (!CommandStep(command, "!tmpexec.$$$", what)) {
                e->flags |= WIZ_ENTRY_FAILED;
                stopped = true;
                break;
            }
            plat_FileDelete(e->name);
            wizui_ProgressStepIt(g.dialog);
            if (g.done) break;
        }
    }

    // DELETE entries come from update.dmp; they are deleted only when no step failed and no cancel
    // came, and a name wiz_NameSafe refuses is marked failed and kept.
    if (!g.stepFailed && !g.done) {
        Status("Cleaning up.", false);
        for (WizEntry* e = wiz_EntryList; e; e = e->next) {
            if (!(e->flags & WIZ_ENTRY_DELETE)) continue;
            wiz_PumpMessages();
            if (g.done) return;
            if (wiz_NameSafe(e->name)) plat_FileDelete(e->name);
            else e->flags |= WIZ_ENTRY_FAILED;
        }
    }
    if (g.done) return;
    if (g.stepFailed)
        Status(stopped ? "The update stopped: a step failed. Nothing after it was done."
                       : "The update is incomplete: files were skipped.",
               false);
    else
        Status("All done.", false);
}

intptr_t wiz_ProgressDlgProc(PlatHwnd hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    switch (msg) {
    case WM_CREATE:
        g.dialog = hwnd;
        wiz_CenterWindow(hwnd);
        wizui_SetText(hwnd, WIZ_ID_DIRECTORY, g.workDir);
        wizui_ProgressSetStep(hwnd, 1);
        wizui_ProgressSetPos(hwnd, 0);
        // Posted rather than called, so the configuration pass runs once the dialog is created and
        // shown.
        plat_PostMessage(hwnd, WIZ_MSG_READCONFIG, 0, 0);
        plat_WindowRaise(hwnd);
        return 0;
    case WIZ_MSG_READCONFIG:
        if (wiz_ReadConfig() == 0) {
            plat_PostMessage(hwnd, WIZ_MSG_PROCESS, 0, 0);
        } else {
            // A cancel during the configuration pass is not counted as a configuration failure.
            g.configFailed = !g.done;
            plat_PostMessage(hwnd, WM_COMMAND, WIZ_ID_FINISH, 0);
        }
        return 0;
    case WIZ_MSG_PROCESS:
        wiz_ProcessList();
        // A cancel while processing may already have destroyed the dialog.
        if (!plat_WindowIsValid(hwnd)) return 0;
        wizui_Enable(hwnd, WIZ_ID_CANCEL_BUTTON, 0);
        wizui_Enable(hwnd, WIZ_ID_FINISH, 1);
        wizui_ProgressRange(hwnd, 0, 100);
        wizui_ProgressSetPos(hwnd, 100);
        return 0;
    case WM_COMMAND:
        switch (wParam & 0xFFFF) {
        case WIZ_ID_FINISH:
        case IDOK:
            g.done = 1;
            plat_WindowDestroy(hwnd);
            break;
        case WIZ_ID_CANCEL_BUTTON:
        case IDCANCEL:
            // Any answer but No, including a box that could not be shown, cancels.
            if (plat_MessageBox(hwnd,
                                "Are you sure you want to cancel?  Doing so will leave this update incomplete and may "
                                "result in product instability.  If this occurs, you will need to re-install the "
                                "product.",
                                kTitle, MB_YESNO | MB_ICONWARNING) != IDNO) {
                g.done = 1;
                plat_WindowDestroy(hwnd);
            }
            break;
        default: break;
        }
        return 0;
    case WM_CLOSE:
        g.done = 1;
        plat_WindowDestroy(hwnd);
        return 0;
    case WM_DESTROY:
        // Cleared only if it is this dialog, so wiz_Main does not destroy it again.
        if (g.dialog == hwnd) g.dialog = 0;
        return 0;
    default: return plat_DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// Returns 0 when the agreement is declined or everything was done, 31 when the dialog cannot be
// made, 1 when the configuration pass failed, and 2 when any step or entry failed.
int32_t wiz_Main(const char* commandLine) {
    g = WizState{};
    plat_Init();
    const char* dir = commandLine ? strstr(commandLine, "/DIR=") : nullptr;
    // Everything after "/DIR=" is taken as the folder; when it cannot be entered a box warns and
    // the run goes on in the current folder.
    if (dir && plat_SetCwd(dir + 5) != 0) {
        char text[512];
        snprintf(text, sizeof text, "Could not set current directory to (%s).", dir + 5);
        Box(text);
    }
    if (plat_GetCwd(g.workDir, sizeof g.workDir) != 0) g.workDir[0] = 0;

    // The two sizes include both terminators, one byte more than the joined text needs.
    std::vector<char> agreement(sizeof kAgreement1 + sizeof kAgreement2);
    snprintf(agreement.data(), agreement.size(), "%s%s", kAgreement1, kAgreement2);
    if (!wizui_License(agreement.data())) return 0;
    // What a run that was killed in the middle of an expansion left behind.
    wiz_TempFilesRemove();

    PlatHwnd dialog = wizui_ProgressCreate(kTitle, wiz_ProgressDlgProc);
    if (!dialog) return 31;
    PlatMsg m;
    while (!g.done) {
        // plat_GetMessage returns false on a quit message, which also ends the loop.
        if (!plat_GetMessage(&m)) break;
        plat_TranslateMessage(&m);
        plat_DispatchMessage(&m);
    }
    int32_t failed = g.stepFailed;
    // A failed entry counts even when stepFailed is clear, as with a DELETE name that was refused.
    for (WizEntry* e = wiz_EntryList; e; e = e->next)
        if (e->flags & WIZ_ENTRY_FAILED) failed = 1;
    wiz_EntryFreeAll();
    if (g.dialog) plat_WindowDestroy(g.dialog);
    if (g.configFailed) return 1;
    return failed ? 2 : 0;
}
