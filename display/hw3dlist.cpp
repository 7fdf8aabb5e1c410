// The 3D-card driver candidate list.
#include "display/hw3dlist.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "base/dlist.h"
#include "base/efile.h"
#include "base/mem.h"
#include "display/hw3d.h"
#include "platform/dynlib.h"
#include "platform/window.h"
#include "base/appstr.h"
#include "base/app.h"
#include "base/settings.h"
#include "base/life.h"

// Zero-initialised at compile time, so the list, the selection and every copied driver word start
// empty, 0 or null.
constinit Hw3dlistProcess hw3dlist_Process;
LIFE_PROCESS_RECORD(hw3dlist_Process)

namespace {

// The candidates' file name.
constexpr const char* kDriverName = "hw_pexl.dll";
// Texts from a library are taken up to this length.
constexpr size_t kTextMax = 255;

// Block names under which an entry's three texts are allocated, one for each text field.
constexpr const char* kCommonNameBlock = "_APP_HW3D_ENTRY common_name";
constexpr const char* kFileNameBlock = "_APP_HW3D_ENTRY filename";
constexpr const char* kCardNameBlock = "_APP_HW3D_ENTRY card_name";

// Keeps the block when the length is the same, else a new one; null frees.
int32_t SetText(char** slot, const char* text, const char* blockName) {
    // A null text frees the slot and leaves it null. Entries drop their texts this way, and a
    // missing mode name clears cardName this way.
    if (!text) {
        mem_GlobalFreeNamed(*slot);
        *slot = nullptr;
        return 0;
    }
    // Texts are cut at kTextMax bytes: a 300-byte name is stored as its first 255 bytes plus a
    // terminator.
    size_t len = strnlen(text, kTextMax);
    // When the stored text has the same length, it is overwritten in place; its terminator already
    // sits at len, so no new block is needed.
    if (*slot && strlen(*slot) == len) {
        memmove(*slot, text, len);
        return 0;
    }
    // Otherwise a fresh block is filled before the old one is freed. If the allocation fails, the
    // slot still holds its previous text and -1 is returned.
    auto* block = static_cast<char*>(mem_GlobalAllocNamed(blockName, (int32_t)(len + 1)));
    if (!block) return -1;
    memcpy(block, text, len);
    block[len] = 0;
    mem_GlobalFreeNamed(*slot);
    *slot = block;
    return 0;
}

// Answers 0 when no library is bound or the library has no control entry, so the driver words then
// read as 0 or null.
intptr_t Control(int32_t code) {
    if (!hw3d_Process.hw3d_Loaded || !hw3d_Process.hw3d_Descriptor.control) return 0;
    return hw3d_Process.hw3d_Descriptor.control(code);
}

// Clears the words read from the driver; the two texts point into the library and must not outlive
// it.
void ForgetDriverWords(_APP_HW3D_ENTRY* e) {
    e->description = nullptr;
    e->noCursorClip = 0;
    e->text2 = nullptr;
    e->version = 0;
    e->modeCount = 0;
}

// Mirrors the selected entry's fields into the process record; with no selection every copy
// becomes 0 or null.
void CopySelection(void) {
    _APP_HW3D_ENTRY* e = hw3dlist_Process.app_Hw3dSelected;
    hw3dlist_Process.app_Hw3dUsable = e ? e->usable : 0;
    hw3dlist_Process.app_Hw3dLoadResult = e ? e->loadResult : 0;
    hw3dlist_Process.app_Hw3dDescription = e ? e->description : nullptr;
    hw3dlist_Process.app_Hw3dNoCursorClip = e ? e->noCursorClip : 0;
    hw3dlist_Process.app_Hw3dText2 = e ? e->text2 : nullptr;
    hw3dlist_Process.app_Hw3dVersion = e ? e->version : 0;
    hw3dlist_Process.app_Hw3dModeCount = e ? e->modeCount : 0;
}

// Only a load that succeeded left a library bound, so only then is there one to unload.
void Deselect(void) {
    if (_APP_HW3D_ENTRY* e = hw3dlist_Process.app_Hw3dSelected) {
        if (e->loadResult == 0) hw3d_Unload();
        // Its texts lived in the library that is gone now.
        ForgetDriverWords(e);
    }
    hw3dlist_Process.app_Hw3dSelected = nullptr;
    CopySelection();
}

}  // namespace

// Rebuilding starts from an empty list and no selection. built is set even when the SOFTWARE
// option skips the search or no library is found.
void app_Hw3dListBuild(void) {
    app_Hw3dListFree();
    if (!(app_Process.app_StartupOptions & APP_OPTION_SOFTWARE)) {
        char pattern[1024];
        _EDIRLIST* files = nullptr;
        // The platform turns the driver's file name into a search pattern; if that fails, no files
        // are listed and the loop does nothing.
        if (plat_LibraryFileName(kDriverName, pattern, sizeof pattern) == 0) files = dir_ListMake(pattern, 0);
        for (_EDIRLIST_ENTRY* f = files ? files->first : nullptr; f; f = f->next) {
            if (f->attributes & EDIR_ATTR_DIRECTORY) continue;
            char name[256];
            // Directories are skipped, and so is any file whose name does not map back to a
            // library name.
            if (plat_LibraryNameOfFile(f->name, name, sizeof name) != 0) continue;
            PlatLibrary* library = plat_LibraryLoad(name);
            if (!library) continue;
            // A library without hw3d_GetNameStr, or one that answers null for the country code, is
            // not listed.
            auto getName = reinterpret_cast<HW3D_GETNAMESTR>(plat_LibrarySymbol(library, "hw3d_GetNameStr"));
            const char* commonName = getName ? getName(settings_Process.app_Settings.COUNTRY_CODE) : nullptr;
            // The entry copies the name before the library goes.
            if (commonName) app_Hw3dEntryAdd(commonName, name);
            plat_LibraryFree(library);
        }
        if (files) dir_ListFree(files);
    }
    hw3dlist_Process.app_Hw3dList.built = 1;
}

void app_Hw3dListFree(void) {
    // Deselecting first unloads any bound library before the entries are freed.
    Deselect();
    while (hw3dlist_Process.app_Hw3dList.head) app_Hw3dEntryRemove(hw3dlist_Process.app_Hw3dList.head);
}

_APP_HW3D_ENTRY* app_Hw3dEntryAdd(const char* commonName, const char* fileName) {
    auto* e = static_cast<_APP_HW3D_ENTRY*>(
        mem_GlobalAllocNamed(app_ProductRecord.hw3dEntryName, (int32_t)sizeof(_APP_HW3D_ENTRY)));
    if (!e) return nullptr;
    // Linked before its texts are set, so a failure below can use the ordinary removal path to
    // unlink and free it.
    dlist_AddTail(&hw3dlist_Process.app_Hw3dList, e);
    // Both names are required, and cardName starts as an empty text rather than null.
    if (!commonName || !fileName || SetText(&e->commonName, commonName, kCommonNameBlock) != 0 ||
        SetText(&e->fileName, fileName, kFileNameBlock) != 0 || SetText(&e->cardName, "", kCardNameBlock) != 0) {
        app_Hw3dEntryRemove(e);
        return nullptr;
    }
    return e;
}

void app_Hw3dEntryRemove(_APP_HW3D_ENTRY* entry) {
    if (!entry) return;
    // Removing the selected entry unbinds its library first, so the selection never points at a
    // freed entry.
    if (entry == hw3dlist_Process.app_Hw3dSelected) Deselect();
    dlist_Unlink(&hw3dlist_Process.app_Hw3dList, entry);
    SetText(&entry->commonName, nullptr, kCommonNameBlock);
    SetText(&entry->fileName, nullptr, kFileNameBlock);
    SetText(&entry->cardName, nullptr, kCardNameBlock);
    mem_GlobalFreeNamed(entry);
}

_APP_HW3D_ENTRY* app_Hw3dFindByFile(const char* fileName) {
    if (!fileName) return nullptr;
    // Returns the first match in list order, so when file names are duplicated only the earliest
    // entry is found.
    for (_APP_HW3D_ENTRY* e = hw3dlist_Process.app_Hw3dList.head; e; e = e->next)
        if (e->fileName && strcasecmp(e->fileName, fileName) == 0) return e;
    return nullptr;
}

int32_t app_Hw3dSelect(_APP_HW3D_ENTRY* entry) {
    // Choosing the entry that is already selected keeps its library bound and does nothing else.
    if (entry == hw3dlist_Process.app_Hw3dSelected) return 0;
    Deselect();
    // Under the SOFTWARE option, or for null, the previous selection is dropped and nothing new is
    // bound.
    if ((app_Process.app_StartupOptions & APP_OPTION_SOFTWARE) || !entry) return 0;
    hw3dlist_Process.app_Hw3dSelected = entry;
    // Our platform has no instance handle: the library gets the program's
    // host record in its place.
    int32_t result = hw3d_Load(reinterpret_cast<uintptr_t>(&hw3d_Host), (uintptr_t)app_Process.app_MainHwnd, entry->fileName);
    // Stored before the driver is read, because Deselect later unloads only when this is 0.
    entry->loadResult = result;
    ForgetDriverWords(entry);
    // Any refusal leaves the library unloaded, whatever the sign of the
    // library's code.
    entry->usable = result == 0 ? 1 : 0;
    // The driver's words are read only while its library is loaded; otherwise they stay cleared.
    if (entry->usable) {
        entry->description = reinterpret_cast<const char*>(Control(HW3D_CTL_DESCRIPTION));
        entry->noCursorClip = Control(HW3D_CTL_NO_CURSOR_CLIP);
        entry->text2 = reinterpret_cast<const char*>(Control(HW3D_CTL_TEXT2));
        entry->modeCount = (int32_t)Control(HW3D_CTL_MODE_COUNT);
        entry->version = (int32_t)Control(HW3D_CTL_VERSION);
    }
    CopySelection();
    // The mode follows at once, so a usable driver is also switched to its CARD_NUMBER mode.
    app_Hw3dModeApply();
    return 0;
}

int32_t app_Hw3dModeApply(void) {
    _APP_HW3D_ENTRY* e = hw3dlist_Process.app_Hw3dSelected;
    if (!e) return -1;
    int32_t index = settings_Process.app_Settings.CARD_NUMBER;
    // Clamped into 0..modeCount-1. CARD_NUMBER 5 with 3 modes gives 2. With no modes, the upper
    // clamp gives -1 and the lower clamp raises it to 0.
    if (index > e->modeCount - 1) index = e->modeCount - 1;
    if (index < 0) index = 0;
    e->modeIndex = index;
    if (e->usable) {
        // Mode codes are the base code plus the index: index 2 asks code 19 for the name and
        // selects with code 34. A null name, or one that cannot be stored, leaves cardName null.
        const char* name = reinterpret_cast<const char*>(Control(HW3D_CTL_MODE_NAME + index));
        if (SetText(&e->cardName, name, kCardNameBlock) != 0) SetText(&e->cardName, nullptr, kCardNameBlock);
        Control(HW3D_CTL_MODE_SELECT + index);
    } else {
        SetText(&e->cardName, nullptr, kCardNameBlock);
    }
    return 0;
}

int32_t app_Hw3dOrDetailBelow2(void) {
    return (hw3d_Process.hw3d_Active && !(app_Process.app_StartupOptions & APP_OPTION_HWNOCRUNCH)) || settings_Process.app_Settings.MEMORY_USAGE < 2;
}

int32_t app_Hw3dOrDetailZero(void) {
    return (hw3d_Process.hw3d_Active && !(app_Process.app_StartupOptions & APP_OPTION_HWNOCRUNCH)) || settings_Process.app_Settings.MEMORY_USAGE <= 0;
}

int32_t app_BadDriverDialog(void) {
    // The box asks whether to be shown again; once told not to, it isn't.
    if (settings_Process.app_Ini.SKIP_BAD3DFXDLLS_CHECK) return 0;
    // Controls 1019 and 1018 (texts), 1021 (go on), 1022 (stop) and the
    // check box 1020. The answer is the button; 0x10000 added when the box
    // was ticked.
    char text[1024];
    // The message is two stored strings on separate lines.
    snprintf(text, sizeof text, "%s\n%s", app_StringGet(30), app_StringGet(31));
    // The tick box starts in the state of the setting, which is always false here because a set
    // setting returned above.
    PlatDialogSpec dialog = {"BAD3DFXDLLS",     app_Process.app_Title,       text, 1021, app_StringGet(33), 1022,
                             app_StringGet(34), app_StringGet(32), settings_Process.app_Ini.SKIP_BAD3DFXDLLS_CHECK != 0};
    int answer = plat_DialogShow(&dialog);
    // Any answer other than the go-on button, ticked or not, counts as a cancel and leaves the
    // setting untouched.
    if ((answer & 0xFFFF) != 1021) return -1;
    // Going on records the tick, so a ticked box skips the dialog on later calls.
    settings_Process.app_Ini.SKIP_BAD3DFXDLLS_CHECK = (answer & PLAT_DIALOG_TICKED) != 0;
    return 0;
}
